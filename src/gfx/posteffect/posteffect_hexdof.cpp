// The hexagonal depth of field's six passes and the lens flare's ghosts.
#include "gfx/posteffect/posteffect_hexdof.h"

#include <bit>
#include <cstring>

#include "gfx/device/device_resources.h"
#include "gfx/device/graphics_device.h"
#include "gfx/posteffect/device/texture_creator.h"
#include "gfx/model/gfx_math.h"
#include "gfx/posteffect/posteffect.h"
#include "gfx/posteffect/posteffect_shader.h"
#include "gfx/posteffect/posteffect_system.h"
#include "gfx/posteffect/posteffect_vertex_shader.h"

namespace mgfx {
namespace hexdof_detail {

constexpr std::uint32_t kClearColorBuffer = 15;
constexpr std::uint32_t kAddBlend = 0x111100;
// Both nibbles of the low sampler addressing byte are set to 3 by this, so 0xA511 becomes 0xA533
// in the lens flare.
constexpr std::uint16_t kBorderUV = 0x33;
constexpr std::uint32_t kTextureTimesColor = 3;  // immediate mode: modulate colour and alpha
// Eight taps of two floats fill sixteen floats, which is four registers of four. This is also the
// upper limit for what may be read from the offsets array in render.
constexpr std::uint32_t kTapRegisters = 4;

// Keys arrive as floats and lose their fraction, so 2.9 names key 2. A negative value wraps to a
// large unsigned key, and the cast back to signed in the lookups turns it negative again.
std::uint32_t argumentKey(float value) {
    return static_cast<std::uint32_t>(postEffectArgumentToInt(value));
}

// The device passed in wins and the shader's own is the fallback. The result is null when neither
// gives one, so each caller checks it.
CDX9GraphicsDevice* deviceOf(CDX9GraphicsDevice* device, CPostEffectShader* shader) {
    return device ? device : (shader ? shader->getDevice() : nullptr);
}

}  // namespace hexdof_detail

// ---- Hexagonal depth of field -----------------------------------------------------------------

float hexDofPassAngle(std::uint32_t direction, std::uint32_t step, float inclinationRadians) {
    // Step 1 of one direction runs along the same line as step 0 of the next. With 15 degrees the
    // pairs are 15/135, 135/255 and 255/375, and the last angle is not reduced because sine and
    // cosine repeat after a full turn.
    const float base = static_cast<float>(direction) * kHexDofThird + inclinationRadians;
    return static_cast<float>(step) * kHexDofThird + base;
}

// The angle is measured from the y axis: 0 steps along y and 90 degrees along x. All taps lie on
// one side of the centre, so the blur is one-sided. Width and height must not be zero, as both are
// divisors.
void hexDofTapOffsets(float angle, float width, float height, float scale, float out[16]) {
    float sn = 0.0f;
    float cs = 0.0f;
    fastSinCos(angle, &sn, &cs);
    // Dividing by the input size turns a step of one texel into texture coordinates. At 90
    // degrees, width 128 and scale 1, the last tap lies at 7.5 / 128, about 0.0586.
    const float ux = sn / width;
    const float uy = cs / height;
    for (std::uint32_t k = 0; k < 8; ++k) {
        const float steps = static_cast<float>(k) + 0.5f;
        out[k * 2] = steps * ux * scale;
        out[k * 2 + 1] = steps * uy * scale;
    }
}

CPostEffectFunctorRenderHexDOFBase::~CPostEffectFunctorRenderHexDOFBase() {
    // The whole array is walked rather than the first workTextureCount slots, so textures kept by
    // a prepare that failed halfway are released too.
    for (CDX9Texture*& t : workTextures) safeRelease(t);
}

// The array must hold at least three floats. A null pointer leaves the keys as they were.
void CPostEffectFunctorRenderHexDOFBase::setArguments(const float* arguments) {
    if (arguments == nullptr) return;
    secondOutputKey = hexdof_detail::argumentKey(arguments[0]);
    inputKey1 = hexdof_detail::argumentKey(arguments[1]);
    inputKey2 = hexdof_detail::argumentKey(arguments[2]);
}

CDX9Texture* CPostEffectFunctorRenderHexDOFBase::keyTexture(std::uint32_t key) const {
    return textureList ? textureList->getTexture(static_cast<std::int32_t>(key)) : nullptr;
}

CDX9Texture* CPostEffectFunctorRenderHexDOFBase::getOutputTexture(CPostEffectShader* shader) {
    if (shader == nullptr || textureList == nullptr) return nullptr;
    // A negative key means that the pass has no output, which render then refuses like a key
    // without a texture.
    const std::int32_t key = shader->getOutputKey(technique, pass);
    return key >= 0 ? textureList->getTexture(key) : nullptr;
}

CDX9Texture* CPostEffectFunctorRenderHexDOFBase::getSecondOutputTexture() {
    return keyTexture(secondOutputKey);
}

// Virtual, and called by render before each of the six passes begins. The second steps of
// directions 1 and 2 depend on it, because they add to what the outputs already hold.
void CPostEffectFunctorRenderHexDOFBase::setBlend(CPostEffectShader* shader) {
    shader->setBlendOverride(1, hexdof_detail::kAddBlend);
}

bool CPostEffectFunctorRenderHexDOFBase::prepare(CPostEffect*, CPostEffectShader*,
                                                 IPostEffectTextureCreator* creator,
                                                 CDX9GraphicsDevice*) {
    // The earlier textures go first, so that preparing again for another input size does not leak
    // them.
    for (CDX9Texture*& t : workTextures) safeRelease(t);
    workTextureCount = 0;
    CDX9Texture* input = keyTexture(inputKey1);
    if (input == nullptr || creator == nullptr) return false;
    const S_DX9_GD_TEXTURE& r = input->m_record;
    // An override of getWorkTextureCount may return at most kWorkSlots. It must return at least 2
    // for render to run, since render uses slots 0 and 1.
    for (std::uint32_t i = 0; i < getWorkTextureCount(); ++i) {
        workTextures[i] =
            creator->obtainTexture(r.width, r.height, r.formatCode(), 1, false, false, 3);
        if (workTextures[i] == nullptr) return false;
        // The count grows only after a slot is filled, so it stays at 1 if the second texture
        // cannot be obtained. The first one is then held until the next prepare or the destructor.
        workTextureCount = i + 1;
    }
    return true;
}

// An absent container or semantic counts as success and leaves the output untouched, so the member
// keeps its start value or the one read by an earlier run. Only a value of another type or of too
// few bytes fails.
bool CPostEffectFunctorRenderHexDOFBase::readParameter(CPostEffectParamContainer* container,
                                                       const char* semantic, float* out) {
    if (container == nullptr) return true;
    std::uint32_t size = 0;
    std::uint32_t type = 0;
    const void* value = container->getParameterBySemantic(semantic, &size, &type, nullptr);
    if (value == nullptr) return true;
    if (type != kFloatType || size < sizeof(float)) return false;
    // The value comes as untyped bytes, and copying them needs no alignment of the source.
    std::memcpy(out, value, sizeof(float));
    return true;
}

bool CPostEffectFunctorRenderHexDOFBase::execute(CPostEffectParamContainer* container,
                                                 CDX9GraphicsDevice* device,
                                                 CPostEffectShader* shader) {
    if (!preRender(container, device, shader)) return false;
    // The result is held rather than returned at once, because postRender has to run first.
    const bool rendered = render(container, device, shader);
    // Target 1's flags go back even when a pass fails.
    const bool restored = postRender(container, device, shader);
    return rendered && restored;
}

bool CPostEffectFunctorRenderHexDOFBase::preRender(CPostEffectParamContainer*,
                                                   CDX9GraphicsDevice* device,
                                                   CPostEffectShader* shader) {
    device = hexdof_detail::deviceOf(device, shader);
    if (device == nullptr) return true;
    for (std::uint32_t i = 0; i < 2; ++i) {
        // Slots 0 and 1 hold target 0's colour and alpha flags, slots 2 and 3 those of target 1.
        // Later code relies on this layout.
        savedColorWrite[i * 2] = device->getCachedColorWriteRGB(i) ? 1 : 0;
        savedColorWrite[i * 2 + 1] = device->getCachedColorWriteAlpha(i) ? 1 : 0;
    }
    // Each pass draws into both targets at once, so differing flags would let different channels
    // through to the two outputs. The device is touched only when a flag differs.
    if (savedColorWrite[2] != savedColorWrite[0] || savedColorWrite[3] != savedColorWrite[1])
        device->setColorWriteEnable(1, savedColorWrite[0] != 0, savedColorWrite[1] != 0);
    return true;
}

bool CPostEffectFunctorRenderHexDOFBase::postRender(CPostEffectParamContainer*,
                                                    CDX9GraphicsDevice* device,
                                                    CPostEffectShader* shader) {
    device = hexdof_detail::deviceOf(device, shader);
    if (device == nullptr) return true;
    // The flags are compared as they stand now, not as preRender left them, so a change made to
    // target 1 by a pass is undone as well.
    const std::uint8_t color = device->getCachedColorWriteRGB(1) ? 1 : 0;
    const std::uint8_t alpha = device->getCachedColorWriteAlpha(1) ? 1 : 0;
    if (color != savedColorWrite[2] || alpha != savedColorWrite[3])
        device->setColorWriteEnable(1, savedColorWrite[2] != 0, savedColorWrite[3] != 0);
    return true;
}

bool CPostEffectFunctorRenderHexDOFBase::render(CPostEffectParamContainer* container,
                                                CDX9GraphicsDevice*, CPostEffectShader* shader) {
    if (shader == nullptr || textureList == nullptr) return false;
    // Both are read before any pass begins, so a parameter of the wrong type fails with no target
    // changed.
    if (!readParameter(container, "HEX_DOF_PARAM_INCLINATION", &inclination) ||
        !readParameter(container, "HEX_DOF_PARAM_SCALE", &scale)) {
        return false;
    }
    CPostEffectTextureList::Entry* entry1 = textureList->find(static_cast<std::int32_t>(inputKey1));
    CPostEffectTextureList::Entry* entry2 = textureList->find(static_cast<std::int32_t>(inputKey2));
    CDX9Texture* in1 = entry1 ? entry1->texture : nullptr;
    CDX9Texture* in2 = entry2 ? entry2->texture : nullptr;
    CDX9Texture* out1 = getOutputTexture(shader);
    CDX9Texture* out2 = getSecondOutputTexture();
    // A key naming no texture would draw from or into nothing.
    if (!in1 || !in2 || !out1 || !out2 || !workTextures[0] || !workTextures[1]) return false;

    // The steps are measured in texels of the first input. The work textures share its size, so
    // the same width and height serve both steps of a direction.
    const float width = static_cast<float>(in1->m_record.width);
    const float height = static_cast<float>(in1->m_record.height);
    const float radians = inclination * kHexDofDegree;
    const float firstWeight = 1.0f;
    // The bit pattern is the float nearest to one third. Three second steps add into each output,
    // so their weights sum to one, while a first step writes to a cleared work texture and keeps
    // weight one.
    const float secondWeight = std::bit_cast<float>(0x3EAAAAABu);
    for (std::uint32_t d = 0; d < 3; ++d) {
        // Each direction starts again from the original inputs, so the three blurs are independent
        // of each other and only their results are summed.
        CDX9Texture* inputs[2] = {in1, in2};
        for (std::uint32_t e = 0; e < 2; ++e) {
            float offsets[16];
            hexDofTapOffsets(hexDofPassAngle(d, e, radians), width, height, scale, offsets);
            // Step 0 writes to the work textures and step 1 reads those and writes to the outputs.
            // No pass therefore reads a work texture that it is also drawing into.
            CDX9Texture* targets[2] = {e == 0 ? workTextures[0] : out1,
                                       e == 0 ? workTextures[1] : out2};
            setBlend(shader);
            // The last argument asks for a clear. The work textures need one for every direction,
            // but the outputs only for direction 0, since a later clear would wipe the sum so far.
            // That gives four clears in six passes.
            if (!shader->beginPassToTarget(this, technique, pass, targets, 2, e == 0 || d == 0))
                return false;
            const std::int32_t k = shader->getCurrentPass();
            const SPostEffectRuntimePass* rp =
                k >= 0 ? shader->getRuntimePass(static_cast<std::uint32_t>(k)) : nullptr;
            if (rp && rp->vertexShader) {
                const std::uint32_t registers = rp->vertexShader->getOffsetRegisterCount();
                // The count is capped at four registers because the offsets array holds no more,
                // while a shader with fewer gets only as many as it declares.
                rp->vertexShader->setSampleOffsets(offsets, registers < hexdof_detail::kTapRegisters
                                                                ? registers
                                                                : hexdof_detail::kTapRegisters);
            }
            const float weight = e == 0 ? firstWeight : secondWeight;
            if (!shader->setValueBySemantic("HEX_DOF_PARAM_RENDER_WEIGHT", &weight,
                                            sizeof(weight))) {
                // The pass has already begun here, so it must be closed before leaving, otherwise
                // its targets would stay pushed.
                shader->endPass();
                return false;
            }
            shader->setParameters(container);
            // The texture-pointer entries of the two input keys take the current inputs.
            shader->bindTextures(textureList);
            // These follow bindTextures so that the two keys end up on the current inputs. In step
            // 1 those are the work textures, although the texture list still names the original
            // ones under the same keys.
            shader->setTexturePointer(inputKey1, &inputs[0]->m_record);
            shader->setTexturePointer(inputKey2, &inputs[1]->m_record);
            shader->commitRects(nullptr, nullptr);
            shader->applyConstants();
            shader->drawQuad();
            if (!shader->endPass()) return false;
            // What this step drew becomes the input of the next. After step 1 the array is rebuilt
            // from in1 and in2.
            inputs[0] = targets[0];
            inputs[1] = targets[1];
        }
    }
    // Reached only once all six passes have ended well, so an override can rely on complete
    // outputs.
    return finish();
}

// ---- Lens flare -------------------------------------------------------------------------------

const SLensFlareGhost kLensFlareGhosts[kLensFlareGhostCount] = {
    {0.7f, {96, 96, 255, 255}},   {0.4f, {96, 255, 96, 255}},   {0.325f, {255, 96, 96, 255}},
    {0.25f, {96, 96, 255, 255}},  {0.13f, {96, 255, 96, 255}},  {0.1f, {255, 96, 96, 255}},
    {-0.7f, {96, 96, 255, 128}},  {-0.4f, {96, 255, 96, 128}},  {-0.325f, {255, 96, 96, 128}},
    {-0.25f, {96, 96, 255, 128}}, {-0.13f, {96, 255, 96, 128}}, {-0.1f, {255, 96, 96, 128}},
    {-6.0f, {164, 164, 255, 96}},
};

std::uint32_t lensFlareColorWord(const SLensFlareGhost& ghost) {
    std::uint32_t word = 0;
    // Copying the bytes keeps their order in memory. On a little-endian machine {164, 164, 255,
    // 96} reads as 0x60FFA4A4.
    std::memcpy(&word, ghost.color, sizeof(word));
    return word;
}

// A scale of 1 covers the target exactly, as the centre is half its size. A negative scale swaps
// left with right and top with bottom, which mirrors the picture through the centre: for cx = 64
// and f = -0.7, left is 108.8 and right is 19.2.
void lensFlareGhostRect(float cx, float cy, float f, float rect[4]) {
    rect[0] = cx - f * cx;
    rect[1] = cy - f * cy;
    rect[2] = cx + f * cx;
    rect[3] = cy + f * cy;
}

void CPostEffectFunctorRenderLensFlare::setArguments(const float* arguments) {
    if (arguments == nullptr) return;
    sourceKey = hexdof_detail::argumentKey(arguments[0]);
}

bool CPostEffectFunctorRenderLensFlare::execute(CPostEffectParamContainer*,
                                                CDX9GraphicsDevice* device,
                                                CPostEffectShader* shader) {
    device = hexdof_detail::deviceOf(device, shader);
    if (shader == nullptr || device == nullptr || textureList == nullptr) return false;
    CDX9Texture* source = textureList->getTexture(static_cast<std::int32_t>(sourceKey));
    const std::int32_t key = shader->getOutputKey(technique, pass);
    CDX9Texture* output = key >= 0 ? textureList->getTexture(key) : nullptr;
    // Both textures are checked before any device state changes, so a refusal here leaves the
    // device as it was.
    if (source == nullptr || output == nullptr) return false;
    CDX9Surface* surface = output->surface(0);
    if (surface == nullptr ||
        !device->pushColorTarget(&surface, 1, true, hexdof_detail::kClearColorBuffer, 0)) {
        return false;
    }
    S_DX9_GD_TEXTURE* record = &source->m_record;
    // Only the low byte is replaced and the high byte is kept. The change is made in the source's
    // own record and stays there after the run.
    record->sampler.addressing = static_cast<std::uint16_t>((record->sampler.addressing & 0xFF00u) |
                                                            hexdof_detail::kBorderUV);
    const float cx = static_cast<float>(output->m_record.width) * 0.5f;
    const float cy = static_cast<float>(output->m_record.height) * 0.5f;
    if (!device->begin2D()) {
        // The target was pushed above, so it has to be popped on this way out too.
        device->popRenderTargets();
        return false;
    }
    for (std::uint32_t i = 0; i < 4; ++i) {
        // Only targets whose cached state differs are switched. The blend and alpha test states
        // set here are left in place when the method returns.
        if (device->getCachedAlphaBlendEnable(i) != 1) setAlphaBlendEnableCached(device, i, true);
    }
    device->setBlendMode(kBlendWord);
    device->setAlphaTestEnable(false);
    device->setPixelShader(nullptr);
    // The quads read stage 0 (the immediate mode may be the untextured one).
    device->setImmediatePixelMode(hexdof_detail::kTextureTimesColor, nullptr);
    // The record is bound after its addressing byte was changed, so the stage is given the new
    // value.
    device->setTextureStage(0, record);
    const float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    for (const SLensFlareGhost& ghost : kLensFlareGhosts) {
        float rect[4];
        lensFlareGhostRect(cx, cy, ghost.scale, rect);
        const std::uint32_t color = lensFlareColorWord(ghost);
        const std::uint32_t colors[4] = {color, color, color, color};
        // The texture coordinates stay the same for every ghost, so position, size and mirroring
        // come from the rectangle alone.
        device->addQuadRect(rect, uv, colors, 0.0f);
    }
    // The quads are gathered into a batch, so the source and the target must stay in place until
    // this call has run. Unbinding or popping earlier would take them away from the draw.
    device->end2D();
    // The source stays bound to no stage once the target is gone.
    device->setTextureStage(0, nullptr);
    device->popRenderTargets();
    return true;
}

}  // namespace mgfx
