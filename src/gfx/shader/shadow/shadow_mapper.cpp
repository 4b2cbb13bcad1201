// The shadow mapper base: its targets, passes, receiver parameters and filter frame.
#include "gfx/shader/shadow/shadow_mapper.h"

#include <cmath>
#include <utility>

#include "gfx/device/device_resources.h"
#include "gfx/device/graphics_device.h"
#include "gfx/shader/shader.h"
#include "gfx/shader/shader_state_manager.h"

namespace mgfx {

namespace shadow_mapper_detail {

constexpr std::uint32_t kColorClearBits = 0xF;
constexpr std::uint32_t kPassClearColor = 0x00FFFFFF;
constexpr std::uint32_t kAlphaTestFunction = 4;
constexpr std::uint32_t kTextureStages = 16;
constexpr std::uint32_t kColorTargets = 4;
// The receiver's table-0 flags bit that asks for its constants to be committed at once.
constexpr std::uint32_t kImmediateCommit = 0x400;
// The same range around 1 that makeLightView uses for its up vector, so computeDepthRows picks the
// same up for the same light. It reaches slightly past 1 because a normalised vector can round to
// just over unit length.
constexpr float kUpSwitchLow = 0.9988079f;
constexpr float kUpSwitchHigh = 1.0011921f;

// Row vector times matrix.
Vector4 rowTimes(const Vector4& v, const Matrix4& m) {
    float out[4];
    for (int c = 0; c < 4; ++c)
        out[c] = v.x * m.m[c] + v.y * m.m[4 + c] + v.z * m.m[8 + c] + v.w * m.m[12 + c];
    return {out[0], out[1], out[2], out[3]};
}

// Works on a local result, so either operand may also be the variable the result is assigned to.
Matrix4 shadowMultiply(const Matrix4& a, const Matrix4& b) {
    Matrix4 out;
    multiplyMatrix(out.m, a.m, b.m);
    return out;
}

// General 4 x 4 inverse by elimination with partial pivoting; false when singular.
bool shadowInvert(Matrix4& out, const Matrix4& in) {
    // Works in doubles on the input with the identity appended. When the left half has been
    // reduced to the identity, the right half is the inverse.
    double a[4][8];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            a[r][c] = in.m[4 * r + c];
            a[r][4 + c] = r == c ? 1.0 : 0.0;
        }
    }
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
        // Written as a negated comparison so that a NaN pivot also counts as singular. out is not
        // touched on this path.
        if (!(std::fabs(a[pivot][col]) > 1e-30)) return false;
        if (pivot != col)
            for (int c = 0; c < 8; ++c) std::swap(a[pivot][c], a[col][c]);
        const double scale = 1.0 / a[col][col];
        for (int c = 0; c < 8; ++c) a[col][c] *= scale;
        // Clears the column above the pivot as well as below it, so no back-substitution pass is
        // needed.
        for (int r = 0; r < 4; ++r) {
            if (r == col || a[r][col] == 0.0) continue;
            const double f = a[r][col];
            for (int c = 0; c < 8; ++c) a[r][c] -= f * a[col][c];
        }
    }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out.m[4 * r + c] = static_cast<float>(a[r][4 + c]);
    return true;
}

// Right-handed look-at: the view looks down -z.
Matrix4 lookAtRightHanded(const Vector4& eye, const Vector4& target, const Vector4& up) {
    // A zero-length vector is left as it is instead of being divided by zero. If up is parallel to
    // the view direction, x and then y stay zero and the matrix is singular, so callers must
    // choose up to avoid that.
    auto normalise = [](float v[3]) {
        const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        if (len > 0.0f)
            for (int i = 0; i < 3; ++i) v[i] /= len;
    };
    // Points from the target back to the eye, so whatever lies ahead of the eye gets a negative z.
    float z[3] = {eye.x - target.x, eye.y - target.y, eye.z - target.z};
    normalise(z);
    float x[3] = {up.y * z[2] - up.z * z[1], up.z * z[0] - up.x * z[2], up.x * z[1] - up.y * z[0]};
    normalise(x);
    const float y[3] = {z[1] * x[2] - z[2] * x[1], z[2] * x[0] - z[0] * x[2],
                        z[0] * x[1] - z[1] * x[0]};
    const float e[3] = {eye.x, eye.y, eye.z};
    auto dot = [&](const float v[3]) { return v[0] * e[0] + v[1] * e[1] + v[2] * e[2]; };
    return Matrix4{{x[0], y[0], z[0], 0.0f, x[1], y[1], z[1], 0.0f, x[2], y[2], z[2], 0.0f, -dot(x),
                    -dot(y), -dot(z), 1.0f}};
}

// The alpha-test reference for an "sbias".w in 0..1: clamped to 0..255, 0 when not finite.
std::uint32_t alphaReference(float w) {
    const float scaled = w * 255.0f;
    // Has to come before the cast, since converting a NaN or out-of-range float to an integer is
    // undefined. In-range values are truncated: 0.5 gives 127.5 and so 127. An infinite w gives 0,
    // not 255.
    if (!std::isfinite(scaled) || scaled <= 0.0f) return 0;
    if (scaled >= 255.0f) return 255;
    return static_cast<std::uint32_t>(scaled);
}

}  // namespace shadow_mapper_detail

// Returns a reference to the pointer itself, so callers can both read and replace the current
// mapper. It starts null, and storing a mapper here takes no ownership of it.
CShadowMapper*& currentShadowMapperSlot() {
    static CShadowMapper* slot = nullptr;
    return slot;
}

CShadowMapper::CShadowMapper(IMemoryAllocator* allocator, CShaderParameterBlock* block)
    : m_allocator(allocator), m_block(block) {
    // Writes the defaults into slot 0 of the block. Without a block this does nothing, and bias()
    // returns the same defaults by itself.
    setBias({kDefaultBias[0], kDefaultBias[1], kDefaultBias[2], kDefaultBias[3]});
}

CShadowMapper::~CShadowMapper() {
    // shadowTextures and receiverTextures may hold the same texture, but each slot owns its own
    // reference, so both are released. The sampler pointers refer into a texture's record and own
    // nothing, so they are only cleared.
    for (std::uint32_t i = 0; i < kMaxShadowTextures; ++i) {
        if (companionSurfaces[i]) companionSurfaces[i]->release();
        if (shadowTextures[i]) shadowTextures[i]->release();
        if (receiverTextures[i]) receiverTextures[i]->release();
        companionSurfaces[i] = nullptr;
        shadowTextures[i] = nullptr;
        receiverTextures[i] = nullptr;
        samplers[i] = nullptr;
    }
}

// Swaps the objects in slot 0 without touching the pass masks; setShadowTarget adds that. A null
// texture empties the slot but leaves formatClass and depthTextureMode as the last texture set
// them.
bool CShadowMapper::replaceShadowTarget(CDX9Texture* texture, CDX9Surface* companion,
                                        std::int32_t) {
    if (texture) {
        S_DX9_GD_TEXTURE& record = texture->m_record;
        formatClass = getFormatClass(&record);
        depthTextureMode = formatClass == kShadowFormatDepth;
        // Filters: mag and min linear for depth textures, point otherwise; no mip filter.
        const std::uint16_t filter = depthTextureMode ? 0x011 : 0x000;
        // Keeps the top four bits and replaces the lower twelve: with a depth texture, 0xF222
        // becomes 0xF011.
        record.sampler.filter =
            static_cast<std::uint16_t>((record.sampler.filter & 0xF000) | filter);
        // U and V clamp.
        record.sampler.addressing =
            static_cast<std::uint16_t>((record.sampler.addressing & 0xFF00) | 0x11);
    }
    // References first, so that binding the held objects again keeps them alive.
    if (texture) {
        // Two references, one for shadowTextures[0] and one for receiverTextures[0], matching the
        // two releases below and in the destructor.
        texture->addRef();
        texture->addRef();
    }
    if (companion) companion->addRef();
    if (shadowTextures[0]) shadowTextures[0]->release();
    if (receiverTextures[0]) receiverTextures[0]->release();
    if (companionSurfaces[0]) companionSurfaces[0]->release();
    shadowTextures[0] = texture;
    receiverTextures[0] = texture;
    companionSurfaces[0] = companion;
    // Points into the texture's own record, so it stays valid only while the references taken
    // above are held.
    samplers[0] = texture ? &texture->m_record.sampler : nullptr;
    return true;
}

bool CShadowMapper::setShadowTarget(CDX9Texture* texture, CDX9Surface* companion,
                                    std::int32_t unused) {
    replaceShadowTarget(texture, companion, unused);
    // No pass is due to render into the new target yet, but each one is marked for clearing, so
    // beginShadowPass clears it once even if no caster is ever drawn.
    renderMask = 0;
    // Shifting a 32-bit value by 32 is undefined, hence the separate case. A passCount of 6 gives
    // 63, and 0 gives no passes.
    dirtyMask = passCount >= 32 ? 0xFFFFFFFFu : (1u << passCount) - 1;
    return true;
}

// Returns true only when casters should be drawn, and the caller must then finish with
// endShadowPass. On false no target is left pushed, so endShadowPass must not be called, even
// though the pass may have been cleared.
bool CShadowMapper::beginShadowPass(CDX9GraphicsDevice* device, std::uint32_t pass) {
    using namespace shadow_mapper_detail;
    if (!device || pass >= passCount || pass >= 32) return false;
    CDX9Texture* texture = shadowTextures[0];
    CShaderStateManager* state = CShaderStateManager::instance();
    CDX9Surface* surface = texture ? texture->surface(0) : nullptr;
    if (!texture || !state || !surface) return false;

    const std::uint32_t mask = 1u << pass;
    const bool clear = (dirtyMask & mask) != 0;
    const bool render = (renderMask & mask) != 0;
    // A pass that renders now is dirty for the next time; one that is only cleared becomes clean.
    // For pass 0 after setShadowTarget: the first call clears and sets the bit to 0, further calls
    // return early, and once its render bit is set the next call draws without clearing and sets
    // the bit to 1, so the one after that clears first.
    dirtyMask = (dirtyMask & ~mask) | (renderMask & mask);
    if (!clear && !render) return false;

    // The shadow texture may still be bound for sampling from an earlier receiver, and Direct3D 9
    // does not allow a texture to be read while it is the render target.
    for (std::uint32_t stage = 0; stage < kTextureStages; ++stage)
        device->setTextureStage(stage, nullptr);

    // The far end of the viewport's depth range, so a cleared texel counts as farthest away.
    const float clearDepth = device->getCachedViewportMaxZ();
    CDX9Surface* companion = companionSurfaces[0];
    // Packs the write enables with one bit per colour target, for endShadowPass to unpack. Targets
    // 0 and 2 enabled give 5.
    auto recordWrites = [&] {
        savedColorWrite = 0;
        savedAlphaWrite = 0;
        for (std::uint32_t i = 0; i < kColorTargets; ++i) {
            if (device->getCachedColorWriteRGB(i)) savedColorWrite |= std::uint8_t(1u << i);
            if (device->getCachedColorWriteAlpha(i)) savedAlphaWrite |= std::uint8_t(1u << i);
        }
    };

    if (!depthTextureMode) {
        // Here the shadow texture is the colour target and the companion serves as its depth
        // surface. The depth texture branch below swaps the two roles.
        CDX9Surface* targets[1] = {surface};
        if (!device->pushRenderTargets(targets, companion, 1, true, clear ? clearFlags : 0,
                                       kPassClearColor, clearDepth, 0))
            return false;
        recordWrites();
        device->setColorWriteEnable(0, true, true);
        if (!render) {
            device->popRenderTargets();
            return false;
        }
    } else {
        bool pushed;
        if (companion) {
            CDX9Surface* targets[1] = {companion};
            pushed = device->pushRenderTargets(targets, surface, 1, true, clear ? clearFlags : 0, 0,
                                               clearDepth, 0);
        } else {
            // Without a companion there is no colour target, so the colour bits are taken out of
            // the clear flags: 0x3F becomes 0x30.
            pushed = device->pushDepthTarget(
                surface, true, clear ? clearFlags & ~kColorClearBits : 0, clearDepth, 0);
        }
        if (!pushed) return false;
        if (!render) {
            device->popRenderTargets();
            return false;
        }
        // These must be read before the overrides below, because endShadowPass writes them back.
        savedSlopeScaleBias = device->getCachedSlopeScaleDepthBias();
        savedDepthBias = device->getCachedDepthBias();
        savedAlphaFunction = static_cast<std::int32_t>(device->getCachedAlphaFunc());
        savedAlphaReference = static_cast<std::int32_t>(device->getCachedAlphaRef());
        savedDepthBiasEnable = device->getCachedDepthBiasEnable() != 0;
        const Vector4 b = bias();
        device->setDepthBiasEnable(true);
        // The x component, doubled, is the slope-scaled part and y the constant part.
        // endShadowPass restores the pair in the same argument order.
        device->setDepthBias(b.x * 2.0f, b.y);
        device->setAlphaTest(kAlphaTestFunction, alphaReference(b.w));
        recordWrites();
        // Only depth is wanted from the casters, so a companion colour target keeps its cleared
        // contents.
        device->setColorWriteEnable(0, false, false);
    }

    // A one-texel border that casters never reach keeps the clear value.
    const std::int32_t w = texture->m_record.width;
    const std::int32_t h = texture->m_record.height;
    // The viewport takes a size while the scissor takes its right and bottom edges: for a 1024
    // texture they are 1022 and 1023, and both cover texels 1 to 1022. Textures of two texels or
    // less get an empty area instead of a negative size.
    device->setViewportRect(1, 1, w > 2 ? w - 2 : 0, h > 2 ? h - 2 : 0);
    device->setScissorTestEnable(true);
    device->setScissorRect(1, 1, w > 1 ? w - 1 : 1, h > 1 ? h - 1 : 1);

    // Casters are now projected from the light. endShadowPass puts the viewer's matrix back.
    state->setWorldToProjection(lightViewProjection.m);
    return true;
}

// Undoes a beginShadowPass that returned true. The target must not be replaced in between, since
// depthTextureMode decides which saved states are restored. The viewer's projection comes back
// even when device is null.
void CShadowMapper::endShadowPass(CDX9GraphicsDevice* device) {
    using namespace shadow_mapper_detail;
    if (CShaderStateManager* state = CShaderStateManager::instance())
        state->setWorldToProjection(viewCamera.viewProjection);
    if (!device) return;
    // The masks were recorded with the shadow targets already pushed, so they are written back
    // before the pop.
    for (std::uint32_t i = 0; i < kColorTargets; ++i) {
        device->setColorWriteEnable(i, (savedColorWrite >> i) & 1, (savedAlphaWrite >> i) & 1);
    }
    if (depthTextureMode) {
        device->setDepthBias(savedSlopeScaleBias, savedDepthBias);
        device->setDepthBiasEnable(savedDepthBiasEnable);
        device->setAlphaTest(static_cast<std::uint32_t>(savedAlphaFunction),
                             static_cast<std::uint32_t>(savedAlphaReference));
    }
    if (device->getCachedScissorTestEnable()) device->setScissorTestEnable(false);
    device->popRenderTargets();
}

// Publishes the shadow matrix and texture size, then the extra constants the receiver's mode
// needs. A null receiver still gets the shared part through the global state manager.
void CShadowMapper::applyToReceiver(CShader* receiver) {
    using namespace shadow_mapper_detail;
    CShaderStateManager* state = receiver && receiver->stateManager()
                                     ? receiver->stateManager()
                                     : CShaderStateManager::instance();
    if (!state) return;
    CShaderParameterBlock* global = state->block(CShaderStateManager::BLOCK_GLOBAL);

    float ox = 0.0f;
    float oy = 0.0f;
    const CDX9Texture* texture = receiverTextures[0];
    // A missing or zero-sized texture would lead to a division by zero; the half-texel offsets
    // then stay 0 and the size constants keep their earlier values.
    if (texture && texture->m_record.width != 0 && texture->m_record.height != 0) {
        const float w = texture->m_record.width;
        const float h = texture->m_record.height;
        const float size[4] = {1.0f / w, 1.0f / h, w, h};
        // Offsets measured in texels: at width 1024, -1.5 texels is about -0.00146 and 2 texels
        // about 0.00195.
        const float taps[4] = {-1.5f / w, -1.5f / h, 2.0f / w, 2.0f / h};
        setCachedShaderVector(global, CShaderStateManager::G_SCSM, size);
        setCachedShaderVector(global, CShaderStateManager::G_SCSM2, taps);
        ox = 0.5f / w;
        oy = 0.5f / h;
    }
    // Takes clip space to texture space, flipping y because v runs downwards. The half texel lines
    // texel centres up with Direct3D 9 pixel centres: at width 1024, clip x = -1 gives u = 0.5 /
    // 1024. Depth passes through unchanged.
    const Matrix4 scaleBias{
        {0.5f, 0, 0, 0, 0, -0.5f, 0, 0, 0, 0, 1, 0, 0.5f + ox, 0.5f + oy, 0, 1}};
    const Matrix4 shadow = shadowMultiply(lightViewProjection, scaleBias);
    state->setShadowMatrices(shadow.m, 1);

    if (!receiver) return;
    const std::uint32_t mode = receiver->state0().v9;
    if ((receiver->state0().v8 & 1) && mode > 3) {
        if (mode == 9) {
            // The rows need a matrix inverse, so they are kept between receivers and recomputed
            // only after depthRowsDirty has been set again.
            if (depthRowsDirty) {
                computeDepthRows(shadow);
                depthRowsDirty = 0;
            }
            // depthRow0 and depthRow1 lie next to each other.
            global->setDataPointer(CShaderStateManager::G_S2LZ, &depthRow0, 2 * sizeof(Vector4));
            markShaderConstantsDirty(global, CShaderStateManager::G_S2LZ, 0, 2);
            state->setShadowDepthScale(getDepthScale());
        } else {
            // filterU and filterV have w = 0, so the matrix's translation drops out and the
            // results are offsets in shadow texture space, not positions.
            filterOffsets[0] = rowTimes(filterU, shadow);
            filterOffsets[1] = rowTimes(filterV, shadow);
            global->setDataPointer(CShaderStateManager::G_LPLANE, filterOffsets,
                                   sizeof filterOffsets);
            markShaderConstantsDirty(global, CShaderStateManager::G_LPLANE, 0, 2);
            // Starts from the value already held, so a mode that changes nothing below writes the
            // same vector back.
            const float* held = global->slot(CShaderStateManager::G_JITTER)->value.f;
            Vector4 v24{held[0], held[1], held[2], held[3]};
            // Holds for modes 4 to 7, among others, but not for 8. A filterTexels of 16 gives 0.5
            // in x and y, while z keeps its held value.
            if (mode & 4) v24 = {filterTexels / 32.0f, filterTexels / 32.0f, v24.z, 1.0f};
            if (mode == 8) {
                Matrix4 inverse;
                // A matrix that cannot be inverted gives a zero vector instead of stale data. This
                // third row is filled and marked only in mode 8; other modes mark just the first
                // two.
                filterOffsets[2] = shadowInvert(inverse, shadow)
                                       ? rowTimes(lightDirectionCopy, inverse)
                                       : Vector4{0, 0, 0, 0};
                markShaderConstantsDirty(global, CShaderStateManager::G_LPLANE, 2, 1);
                state->setShadowSampleCount(sampleCount);
                v24 = rowTimes(lightDirectionCopy, shadow);
            }
            setCachedShaderVector(global, CShaderStateManager::G_JITTER, v24.data());
        }
    }
    if (receiver->state0().flags & kImmediateCommit) state->commit();
}

// Builds two perpendicular filter axes of length radius across the light. Kinds other than 1 and 3
// count as shining straight down, where a radius of 2 gives filterU (0, 0, 2) and filterV (-2, 0,
// 0). The light vector is copied, so call this again after the light or its kind changes.
void CShadowMapper::setFilterRadius(float radius) {
    filterRadius = radius;
    Vector4 light{0, -1, 0, 0};
    if (lightKind == 1) light = lightVectorA;
    if (lightKind == 3) light = lightVectorB;
    Vector4 t;
    Vector4 b;
    makeTangentFrame(light, t, b);
    filterU = {radius * t.x, radius * t.y, radius * t.z, 0.0f};
    filterV = {radius * b.x, radius * b.y, radius * b.z, 0.0f};
    lightDirectionCopy = light;
}

// Gives unit vectors t and b = n x t, both perpendicular to n, which need not be unit length
// itself. t is built from the two components of n left after dropping the smallest, so the lengths
// divided by cannot vanish for an ordinary nonzero n.
void CShadowMapper::makeTangentFrame(const Vector4& n, Vector4& t, Vector4& b) {
    const float x = n.x;
    const float y = n.y;
    const float z = n.z;
    const float ax = std::fabs(x);
    const float ay = std::fabs(y);
    const float az = std::fabs(z);
    // A zero vector has no frame: the default filter axes.
    if (ax == 0.0f && ay == 0.0f && az == 0.0f) {
        t = {1, 0, 0, 0};
        b = {0, 0, 1, 0};
        return;
    }
    // x is the smallest. For n = (0, -1, 0), s is 1, so t is (0, 0, 1) and b is (-1, 0, 0).
    if (ax < ay && ax <= az) {
        const float s = y * y + z * z;
        const float tl = std::sqrt(s);
        const float bl = std::sqrt(x * x * s + s * s);
        t = {0.0f, z / tl, -y / tl, 0.0f};
        b = {-s / bl, x * y / bl, x * z / bl, 0.0f};
    } else if (ax >= ay && ay < az) {
        const float s = x * x + z * z;
        const float tl = std::sqrt(s);
        const float bl = std::sqrt(y * y * s + s * s);
        t = {-z / tl, 0.0f, x / tl, 0.0f};
        b = {x * y / bl, -s / bl, y * z / bl, 0.0f};
    } else {
        // Reached when z is the smallest or ties for it, including when all three are equal, so x
        // and y are not both zero.
        const float s = x * x + y * y;
        const float tl = std::sqrt(s);
        const float bl = std::sqrt(z * z * s + s * s);
        t = {y / tl, -x / tl, 0.0f, 0.0f};
        b = {x * z / bl, y * z / bl, -s / bl, 0.0f};
    }
}

// Chains shadow texture space back to world space and on into a view along lightVectorA, keeping
// only what yields depth. A singular matrix leaves the previous rows in place.
void CShadowMapper::computeDepthRows(const Matrix4& shadowMatrix) {
    using namespace shadow_mapper_detail;
    Matrix4 inverse;
    if (!shadowInvert(inverse, shadowMatrix)) return;
    const Vector4 eye{viewCamera.eye[0], viewCamera.eye[1] + 1000.0f, viewCamera.eye[2], 1.0f};
    const Vector4 target{eye.x + lightVectorA.x, eye.y + lightVectorA.y, eye.z + lightVectorA.z,
                         1.0f};
    // A light close to vertical is nearly parallel to (0, 1, 0), which would make the look-at's
    // cross product collapse, so z serves as up there.
    const float ay = std::fabs(lightVectorA.y);
    const Vector4 up =
        ay >= kUpSwitchLow && ay <= kUpSwitchHigh ? Vector4{0, 0, 1, 0} : Vector4{0, 1, 0, 0};
    const Matrix4 rows = shadowMultiply(inverse, lookAtRightHanded(eye, target, up));
    // Columns 2 and 3 of the product, stored as vectors: the dot product of a homogeneous
    // shadow-space point with depthRow0 gives view z and with depthRow1 gives w. Depth is their
    // quotient, negative ahead of the eye.
    depthRow0 = {rows(0, 2), rows(1, 2), rows(2, 2), rows(3, 2)};
    depthRow1 = {rows(0, 3), rows(1, 3), rows(2, 3), rows(3, 3)};
}

// Sorts format codes into classes. In this code only kShadowFormatDepth changes behaviour: it
// switches depthTextureMode on, and with it the filter and the way passes bind their targets. A
// null texture and an unlisted code give the same result.
std::int32_t CShadowMapper::getFormatClass(const S_DX9_GD_TEXTURE* texture) {
    if (!texture) return kShadowFormatNone;
    switch (texture->formatCode()) {
        case 0:
        case 1:
        case 9:
        case 10:
        case 33:
        case 34:
            return 0;
        case 25:
        case 28:
        case 52:
        case 59:
            return 1;
        case 26:
        case 29:
        case 53:
        case 60:
            return 2;
        case 2:
        case 3:
        case 4:
        case 11:
        case 12:
        case 13:
        case 14:
        case 22:
        case 23:
        case 35:
        case 36:
        case 42:
        case 70:
        case 76:
        case 77:
            return 3;
        case 5:
        case 19:
        case 20:
        case 21:
        case 31:
        case 32:
        case 78:
        case 79:
        case 108:
        case 109:
        case 110:
            return kShadowFormatDepth;
        default:
            return kShadowFormatNone;
    }
}

Vector4 CShadowMapper::bias() const {
    const SShaderParamSlot* slot = m_block ? m_block->slot(0) : nullptr;
    // The float values are read only when the slot stores its data inline; any other storage kind
    // falls back to the defaults.
    if (!slot || slot->storage != SHADER_STORAGE_INLINE)
        return {kDefaultBias[0], kDefaultBias[1], kDefaultBias[2], kDefaultBias[3]};
    return {slot->value.f[0], slot->value.f[1], slot->value.f[2], slot->value.f[3]};
}

void CShadowMapper::setBias(const Vector4& value) {
    // Without a block the value is dropped, and bias() goes on returning the defaults.
    if (m_block) setCachedShaderVector(m_block, 0, value.data());
}

}  // namespace mgfx
