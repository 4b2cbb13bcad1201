// The effect shader's parameters: its own table, readiness, the effect constants of begin, the
// scene texture and the textures commit binds.
#include <cstring>
#include <iterator>
#include <utility>

#include "gfx/device/graphics_device.h"
#include "gfx/shader/effect_shader.h"

namespace mgfx {

namespace effect_shader_detail {

// Turns the camera, viewport and textures of a frame into effect constants and picks the textures
// that each commit binds. begin lets the base part copy the frame data and activate the shader,
// and only then writes camera, depth and viewport constants from those copies into m_ownBlock. The
// setters for the scene and depth textures therefore have to run before begin if their rectangles
// are to reach the constants of that frame. commit later binds the programs again if needed and
// puts the depth and scene textures at samplers derived from the current technique.
constexpr std::uint8_t kV = SHADER_PARAM_VERTEX;
constexpr std::uint8_t kP = SHADER_PARAM_PIXEL;

// The rows must stand in the order of EffectConstant, because the code addresses the slots of
// m_ownBlock by those numbers.
const SShaderParamDesc kEffectShaderParams[] = {
    {"mV2W", kP, SHADER_PARAM_MATRIX, 0},
    {"envscale", kP, SHADER_PARAM_FLOAT, 0},
    {"vDDot", kP, SHADER_PARAM_FLOAT4, 0},
    {"zbias", kV, SHADER_PARAM_FLOAT, 0},
    {"bZReverse", kV, SHADER_PARAM_BOOL, 0},
    {"vDPort", kV, SHADER_PARAM_FLOAT4, 0},
    {"vSPort", kV | kP, SHADER_PARAM_FLOAT4, 0},
    {"fxdof", kP, SHADER_PARAM_FLOAT2, 0},
    {"bShadingCorrection", kV | kP, SHADER_PARAM_BOOL, 0},
    {"vColorScale", kP, SHADER_PARAM_FLOAT4, 0},
};
// Catches a missing or extra row only; two swapped rows would still compile and write values into
// the wrong constants.
static_assert(std::size(kEffectShaderParams) == CMGFXEffectShader::EFFECT_CONSTANT_COUNT);

// Techniques that sample the depth texture, and the scene copy.
bool effectSamplesDepth(std::uint32_t t) {
    // Ranges 35 to 42 and 88 to 92 are also in effectSamplesScene, so those techniques get both
    // textures. A technique missing from a list keeps whatever is bound at that sampler.
    return (t >= 17 && t <= 28) || (t >= 35 && t <= 42) || (t >= 45 && t <= 48) ||
           (t >= 51 && t <= 54) || (t >= 77 && t <= 80) || (t >= 83 && t <= 84) ||
           (t >= 88 && t <= 92);
}
bool effectSamplesScene(std::uint32_t t) {
    return (t >= 29 && t <= 42) || (t >= 73 && t <= 76) || (t >= 85 && t <= 92);
}

// Viewport-to-texture terms of constants 5 and 6 for a texture of tw x th texels and the
// rectangle inside it; zeros without a texture.
void effectPortTerms(float out[4], const CDX9Texture* texture, const S_DX9_GD_RECT& rect, bool full,
                     const S_DX9_GD_RECT& viewport, float W, float H) {
    // The zeros are the result for a missing or empty texture, whose size could not be divided by
    // below.
    for (int i = 0; i < 4; ++i) out[i] = 0.0f;
    if (texture == nullptr || texture->m_record.width == 0 || texture->m_record.height == 0) return;
    const float tw = texture->m_record.width;
    const float th = texture->m_record.height;
    const float x = static_cast<float>(viewport.x);
    const float y = static_cast<float>(viewport.y);
    const float w = static_cast<float>(viewport.width);
    const float h = static_cast<float>(viewport.height);
    // q is the centre of the viewport and s its half width, both as fractions of the target. A
    // viewport with x 0 and width 640 on a target 1280 wide gives 0.25 for each, so q - s and q +
    // s are its edges, 0 and 0.5.
    const float q = (x + w / 2) / W;
    const float s = (w / 2) / W;
    const float r = h;
    // With full set the centre and half extent become 0.5, so the terms span the whole rectangle
    // wherever the viewport lies.
    const float sx = full ? 0.5f : s;
    const float qx = full ? 0.5f : q;
    // The vertical scale is negative because clip space y points up while texture rows run down.
    const float ty = full ? -0.5f : -r / 2 / H;
    const float uy = full ? 0.5f : (r / 2 + y) / H;
    const float rx = static_cast<float>(rect.x);
    const float ry = static_cast<float>(rect.y);
    const float rw = static_cast<float>(rect.width);
    const float rh = static_cast<float>(rect.height);
    out[0] = 1 / tw * rw * sx;
    // The half texel accounts for Direct3D 9 placing pixel centres on whole coordinates and texel
    // centres between them. With qx 0.25 and a rectangle of 1024 texels at 0 in a texture as wide,
    // this is 256.5 / 1024, about 0.2505, next to a scale of 0.25.
    out[1] = ((qx * rw) + rx + 0.5f) / tw;
    out[2] = 1 / th * rh * ty;
    out[3] = ((uy * rh) + ry + 0.5f) / th;
}

}  // namespace effect_shader_detail

const SShaderParamTable kEffectShaderParameterTable{nullptr, 0,
                                                    CMGFXEffectShader::EFFECT_CONSTANT_COUNT,
                                                    effect_shader_detail::kEffectShaderParams};

const SShaderParamTable* CMGFXEffectShader::ownParameterTable() {
    return &kEffectShaderParameterTable;
}

// Drops only the scene texture; the base destructor runs afterwards, gives the view back and
// releases the depth texture.
CMGFXEffectShader::~CMGFXEffectShader() { safeRelease(m_sceneTexture); }

bool CMGFXEffectShader::isReady() {
    if (m_data == nullptr || m_data->headerWord(4) < kMinimumVersion) return false;
    if (!CGeneralShader::isReady()) return false;
    // The camera's world matrix lives in the shader; the block points at it.
    if (m_ownBlock != nullptr) {
        const SShaderParamSlot* slot = m_ownBlock->slot(C_VIEW_TO_WORLD);
        // The pointer is set only while the slot has none, so repeated calls change nothing. The
        // storage is a member and lives as long as the shader.
        if (slot != nullptr && slot->type == SHADER_PARAM_MATRIX && slot->value.ref.data == nullptr)
            m_ownBlock->setDataPointer(C_VIEW_TO_WORLD, m_cameraWorld, sizeof m_cameraWorld);
    }
    return true;
}

void CMGFXEffectShader::setSceneTexture(CDX9Texture* texture, std::uint32_t mode,
                                        const S_DX9_GD_RECT* rect, bool fullTexture) {
    // Taken before the old reference is dropped, so that setting the same texture again cannot
    // destroy it.
    if (texture != nullptr) texture->addRef();
    safeRelease(m_sceneTexture);
    m_sceneTexture = texture;
    m_sceneMode = mode;
    if (rect != nullptr)
        m_sceneRect = *rect;
    else if (texture != nullptr)
        m_sceneRect = {0, 0, texture->m_record.width, texture->m_record.height};
    else
        m_sceneRect = {0, 0, 1, 1};
    m_flags &= ~std::uint32_t{SCENE_FULL_TEXTURE};
    if (fullTexture) m_flags |= SCENE_FULL_TEXTURE;
}

void CMGFXEffectShader::onSetParameter(std::uint32_t id, const void* value, void* resource) {
    if (id != kTextureParameter) {
        CMGFXEffectShaderBase::onSetParameter(id, value, resource);
        return;
    }
    // A void pointer may only be cast back to the type it was made from, so it becomes CResource
    // first and the texture type second. The caller must pass a CResource pointer to a
    // CDX9Texture, or null.
    auto* texture = static_cast<CDX9Texture*>(static_cast<CResource*>(resource));
    if (texture != nullptr) texture->addRef();
    safeRelease(m_sceneTexture);
    m_sceneTexture = texture;
    // Only the address is kept. The copy mode, rectangle and flag of setSceneTexture stay in
    // force, so a texture of another size does not adjust m_sceneRect.
    m_textureParameter = value;
}

// ---- Samplers and commit ----------------------------------------------------------------------

std::uint32_t CMGFXEffectShader::depthSampler() const {
    // A stage outside the texture slots, such as a negative one, falls back to 1. Without either
    // binding the depth, scene, second and third samplers are 1, 2, 3 and 4; a depth binding at 5
    // moves the scene to 6 and the third to 8.
    const std::int32_t stage = stageOfKind(128);
    return stage >= 0 && stage < static_cast<std::int32_t>(kTextureSlots)
               ? static_cast<std::uint32_t>(stage)
               : 1u;
}

std::uint32_t CMGFXEffectShader::secondSampler() const {
    const std::int32_t stage = stageOfKind(129);
    return stage >= 0 && stage < static_cast<std::int32_t>(kTextureSlots)
               ? static_cast<std::uint32_t>(stage)
               : sceneSampler() + 1;
}

bool CMGFXEffectShader::commit() {
    // Before the first accepted setTechnique the value is -1, and only the base commit runs.
    if (m_currentTechnique >= 0) {
        const auto t = static_cast<std::uint32_t>(m_currentTechnique);
        // Programs and their constant tables again when something changed them in this frame.
        if (!techniqueBoundThisFrame(t) && bindTechniqueShaders(m_currentTechnique))
            markTechniqueBound(t);
        if (m_device != nullptr) {
            const S_DX9_GD_TEXTURE* fallback =
                m_defaultTexture != nullptr ? &m_defaultTexture->m_record : nullptr;
            // Technique 36 is in both lists: with no sampler bindings its depth texture goes to
            // stage 1 and the scene to stage 2. Where a texture is missing the default one takes
            // its place, or null if the context gave none.
            if (effect_shader_detail::effectSamplesDepth(t))
                m_device->setTextureStage(depthSampler(), m_depthTexture != nullptr
                                                              ? &m_depthTexture->m_record
                                                              : fallback);
            if (effect_shader_detail::effectSamplesScene(t))
                m_device->setTextureStage(sceneSampler(), m_sceneTexture != nullptr
                                                              ? &m_sceneTexture->m_record
                                                              : fallback);
        }
    }
    return CMGFXEffectShaderBase::commit();
}

// ---- The effect constants of begin --------------------------------------------------------------

void CMGFXEffectShader::writeCameraWorld() {
    // The inverse of the rigid view: transposed rotation, translation -t R^T.
    const float* v = m_camera.view;
    float world[16] = {};
    // Transposing inverts the 3 x 3 part only when it is a pure rotation, so a view with scale
    // would give a wrong matrix.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) world[r * 4 + c] = v[c * 4 + r];
    // Each term is the dot product of the view's translation with row c of its rotation, negated.
    // With no rotation and a translation of (0, 0, 10) the camera stands at (0, 0, -10).
    for (int c = 0; c < 3; ++c)
        world[12 + c] = -(v[12] * v[c * 4 + 0] + v[13] * v[c * 4 + 1] + v[14] * v[c * 4 + 2]);
    world[15] = 1.0f;
    // Compare-and-set: an unchanged camera marks nothing.
    if (m_ownBlock != nullptr) m_ownBlock->setValue(C_VIEW_TO_WORLD, SHADER_PARAM_MATRIX, world);
}

void CMGFXEffectShader::writeDepthConstants() {
    if (m_ownBlock == nullptr) return;
    const bool reversed = (m_camera.flags & S_CAMERA::kReversedDepth) != 0;
    // Without a depth texture the decode constant is not written and keeps its last value; the
    // bias and the reversed flag below are still updated.
    if (m_depthTexture != nullptr) {
        float n = m_camera.nearDistance;
        float f = m_camera.farDistance;
        // Swapping the distances lets the same formulas serve a reversed depth range.
        if (reversed) std::swap(n, f);
        float J = f - n;
        const float K = 1 / f;
        float L = 1 / n;
        // M and L make reciprocal distance linear in depth. For n = 1 and f = 5, M is -0.8 and L
        // is 1, so depth 0 gives 1 / n = 1 and depth 1 gives 1 / f = 0.2.
        float M = K - L;
        if ((m_flags & DEPTH_RANGE_SCALED) && m_device != nullptr) {
            const float a = m_device->getCachedViewportMinZ();
            const float b = m_device->getCachedViewportMaxZ();
            const float s = 1 / (b - a);
            J = s * J;
            M = s * M;
            // Uses J after its scaling, so the order matters. With n = 1, f = 5 and a viewport
            // range of 0.5 to 1, s is 2, J 8, M -1.6 and L 1.8: depth 0.5 gives 1 and depth 1
            // gives 0.2, the same ends as before.
            L = L * (a * J * K + 1);
        }
        float c[4] = {0, 0, 0, 0};
        switch (m_depthEncoding) {
            case 1:
            case 2:
                c[0] = M * 255 / 256;
                c[1] = M * 255 / 65536;
                c[2] = M * 256 / 16777216;
                c[3] = L;
                break;
            case 3:
            case 4:
                c[0] = M;
                c[3] = L;
                break;
            case 5:
            case 6:
                c[0] = J * 255 / 256;
                c[1] = J * 255 / 65536;
                c[2] = J * 256 / 16777216;
                c[3] = K;
                break;
            case 7:
            case 8:
                c[0] = J;
                c[3] = K;
                break;
            // An encoding outside 1 to 8 leaves c at zero, and the zeros are written.
            default:
                break;
        }
        setCachedShaderVector(m_ownBlock, C_DEPTH_DECODE, c);
    }
    // Read from the camera again, because the bias uses the distances in their own order even when
    // the depth is reversed. For n = 1 and f = 5 it is 1.25, or 1.5 when m_projectionKind is 0.
    const float n = m_camera.nearDistance;
    const float f = m_camera.farDistance;
    const float bias = m_projectionKind != 0 ? f / (f - n) : (n + f) / (f - n);
    m_ownBlock->setValue(C_DEPTH_BIAS, SHADER_PARAM_FLOAT, &bias);
    const std::int32_t reversedWord = reversed ? 1 : 0;
    m_ownBlock->setValue(C_REVERSED_DEPTH, SHADER_PARAM_BOOL, &reversedWord);
}

bool CMGFXEffectShader::writeViewportConstants() {
    if (m_device == nullptr || !m_device->hasRenderTargets()) return false;
    const CDX9Surface* target = m_device->getColorTarget(0);
    const S_DX9_GD_RECT* viewport = m_device->getViewportRect();
    // Without a colour target of some size the terms have no meaning.
    if (target == nullptr || viewport == nullptr || target->m_width <= 0 || target->m_height <= 0)
        return false;
    // Without an own block there is nothing to write, but the target is usable, so the frame may
    // still be drawn.
    if (m_ownBlock == nullptr) return true;
    const auto W = static_cast<float>(target->m_width);
    const auto H = static_cast<float>(target->m_height);
    float port[4];
    effect_shader_detail::effectPortTerms(port, m_depthTexture, m_depthRect,
                                          (m_flags & DEPTH_FULL_TEXTURE) != 0, *viewport, W, H);
    setCachedShaderVector(m_ownBlock, C_DEPTH_PORT, port);
    effect_shader_detail::effectPortTerms(port, m_sceneTexture, m_sceneRect,
                                          (m_flags & SCENE_FULL_TEXTURE) != 0, *viewport, W, H);
    setCachedShaderVector(m_ownBlock, C_SCENE_PORT, port);
    const std::int32_t option = m_stencilOption;
    m_ownBlock->setValue(C_SHADING_CORRECTION, SHADER_PARAM_BOOL, &option);
    setCachedShaderVector(m_ownBlock, C_COLOR_SCALE, m_colorScale);
    return true;
}

bool CMGFXEffectShader::begin(S_EFFECT_SHADER_CONTEXT& context,
                              const S_EFFECT_SHADER_BEGIN& frame) {
    if (m_device != nullptr) {
        m_device->setAlphaTest(6, 0);  // greater or equal
        m_device->setAlphaTestEnable(false);
    }
    // Forgets the copy of the last frame, so it does not count as this frame's scene.
    m_flags &= ~std::uint32_t{SCENE_COPIED};
    // Must come before the writers below: it copies the camera they read and activates the shader.
    // When it fails it has already given the view back.
    if (!CMGFXEffectShaderBase::begin(context, frame)) return false;
    m_beginFlags = frame.flags;
    // The unsigned negation keeps just the lowest set bit: flags 12 give 4, and 0 stays 0.
    m_stencilReference = frame.flags & (0u - frame.flags);  // the lowest set bit
    writeCameraWorld();
    writeDepthConstants();
    if (!writeViewportConstants()) {
        // end is not called for a frame that is not drawn.
        endItem();
        restoreView();
        return false;
    }
    return true;
}

void CMGFXEffectShader::end(S_EFFECT_SHADER_CONTEXT& context) {
    CMGFXEffectShaderBase::end(context);
}

}  // namespace mgfx
