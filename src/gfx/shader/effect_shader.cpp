// The effect shader's base part: begin and end of a frame, the technique caches, the depth
// texture and the switch.
#include "gfx/shader/effect_shader.h"

#include <cstring>

#include "gfx/device/graphics_device.h"

namespace mgfx {

namespace effect_shader_detail {

// Sets up and takes down the state an effect frame shares, and lets through only techniques that
// have both programs. refreshTechniqueCaches fills the program bit sets from the technique table,
// setTechnique consults them and marks what it bound, and begin clears those marks for the new
// frame. begin also makes the shader's own light copy the state manager's current view and
// remembers the view it replaced. end, a failed begin and the destructor hand that view back
// through restoreView, so the manager is not left pointing into a dead shader.
constexpr std::uint32_t kPaletteBytes = kEffectConstantTableBytes;
// One register is four floats, 16 bytes. begin copies kPaletteBytes but marks kPaletteRegisters as
// dirty, so the two must describe the same range.
static_assert(kPaletteBytes == CShaderStateManager::kPaletteRegisters * 16);
static_assert(kEffectReadyBlockBytes == 16 * sizeof(float));

// a x b of row-major 4 x 4 matrices (a applied first).
void effectMultiply(float out[16], const float a[16], const float b[16]) {
    // out is written while a and b are still being read, so it must not be the same array as
    // either of them.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += a[r * 4 + k] * b[k * 4 + c];
            out[r * 4 + c] = sum;
        }
}

bool effectBit(const std::uint64_t* words, std::uint32_t t) {
    // Each set is two 64-bit words: technique 70 is bit 6 of word 1. The limit of 128 keeps a
    // lookup inside its own set, since the next set follows directly in the same array.
    return t < CMGFXEffectShaderBase::kCachedTechniques && ((words[t >> 6] >> (t & 63)) & 1) != 0;
}

void effectSetBit(std::uint64_t* words, std::uint32_t t) {
    if (t < CMGFXEffectShaderBase::kCachedTechniques) words[t >> 6] |= std::uint64_t{1} << (t & 63);
}

// Holds a texture with one reference in place of the one held.
void effectHoldTexture(CDX9Texture*& slot, CDX9Texture* texture) {
    // The new reference is taken before the old one is dropped. Setting the texture already held
    // would otherwise destroy it when the slot has the last reference.
    if (texture != nullptr) texture->addRef();
    safeRelease(slot);
    slot = texture;
}

}  // namespace effect_shader_detail

CMGFXEffectShaderBase::~CMGFXEffectShaderBase() {
    // The manager may still point at m_lights, which dies with this object, so the view goes back
    // first.
    restoreView();
    safeRelease(m_depthTexture);
}

// ---- Technique caches --------------------------------------------------------------------------

void CMGFXEffectShaderBase::refreshTechniqueCaches() {
    // Empties all eight words, the marks of this frame included, so the next commit binds the
    // programs of its technique again under the new table.
    for (std::uint64_t& w : m_techniqueCache) w = 0;
    // Leaving here keeps the sets empty, and then techniqueUsable refuses every technique.
    if (!enabled() || m_data == nullptr) return;
    resolveTechniqueTable();
    if (m_techniqueTable == nullptr) return;
    std::uint32_t count = m_data->techniqueCount();
    if (count > kCachedTechniques) count = kCachedTechniques;
    for (std::uint32_t t = 0; t < count; ++t) {
        // Entries are 8 bytes apart, so technique 3 is read at offset 24. A program index that is
        // negative or past the file's count leaves its bit clear, and one missing bit is enough to
        // refuse the technique.
        const S_SHADER_TECHNIQUE tech = CShaderFile::readTechnique(m_techniqueTable + 8 * t);
        if (tech.vertex >= 0 &&
            static_cast<std::uint32_t>(tech.vertex) < m_data->vertexShaderCount())
            effect_shader_detail::effectSetBit(m_techniqueCache, t);
        if (tech.pixel >= 0 && static_cast<std::uint32_t>(tech.pixel) < m_data->pixelShaderCount())
            effect_shader_detail::effectSetBit(m_techniqueCache + 2, t);
    }
}

void CMGFXEffectShaderBase::clearFrameCaches() {
    for (std::uint32_t i = 4; i < 8; ++i) m_techniqueCache[i] = 0;
}

bool CMGFXEffectShaderBase::techniqueUsable(std::uint32_t t) const {
    return effect_shader_detail::effectBit(m_techniqueCache, t) &&
           effect_shader_detail::effectBit(m_techniqueCache + 2, t);
}

bool CMGFXEffectShaderBase::techniqueBoundThisFrame(std::uint32_t t) const {
    return effect_shader_detail::effectBit(m_techniqueCache + 4, t) &&
           effect_shader_detail::effectBit(m_techniqueCache + 6, t);
}

void CMGFXEffectShaderBase::markTechniqueBound(std::uint32_t t) {
    effect_shader_detail::effectSetBit(m_techniqueCache + 4, t);
    effect_shader_detail::effectSetBit(m_techniqueCache + 6, t);
}

bool CMGFXEffectShaderBase::setTechnique(std::int32_t t) {
    // The sign is tested before the cast to the unsigned index.
    if (t < 0 || !techniqueUsable(static_cast<std::uint32_t>(t))) return false;
    // A refusal by the base leaves m_currentTechnique and the frame marks as they were, so the
    // previous technique stays the current one.
    if (!CGeneralShader::setTechnique(t)) return false;
    m_currentTechnique = t;
    markTechniqueBound(static_cast<std::uint32_t>(t));
    return true;
}

bool CMGFXEffectShaderBase::applyStateSet0(std::uint32_t n) {
    const bool result = CGeneralShader::applyStateSet0(n);
    // Runs after the base call, because the sets must describe the technique table selected by
    // then, and whatever the base returned.
    refreshTechniqueCaches();
    return result;
}

bool CMGFXEffectShaderBase::applyStateSet5(std::uint32_t n) {
    const bool result = CGeneralShader::applyStateSet5(n);
    refreshTechniqueCaches();
    return result;
}

void CMGFXEffectShaderBase::setEnabled(bool on) {
    if (on) {
        m_flags |= ENABLED;
        refreshTechniqueCaches();
    } else {
        m_flags &= ~std::uint32_t{ENABLED};
        // Only the program sets are emptied. The marks in words 4 to 7 and m_currentTechnique
        // stay, but setTechnique now refuses everything.
        for (std::uint32_t i = 0; i < 4; ++i) m_techniqueCache[i] = 0;
    }
}

// ---- Depth texture ----------------------------------------------------------------------------

void CMGFXEffectShaderBase::setDepthTexture(CDX9Texture* texture, std::uint32_t encoding,
                                            const S_DX9_GD_RECT* rect, bool fullTexture,
                                            bool rangeScaled) {
    effect_shader_detail::effectHoldTexture(m_depthTexture, texture);
    m_depthEncoding = encoding;
    if (rect != nullptr)
        m_depthRect = *rect;
    else if (texture != nullptr)
        m_depthRect = {0, 0, texture->m_record.width, texture->m_record.height};
    else
        m_depthRect = {0, 0, 1, 1};
    // Both flags are cleared first, so passing false turns off what an earlier call turned on.
    m_flags &= ~std::uint32_t{DEPTH_FULL_TEXTURE | DEPTH_RANGE_SCALED};
    if (fullTexture) m_flags |= DEPTH_FULL_TEXTURE;
    if (rangeScaled) m_flags |= DEPTH_RANGE_SCALED;
}

// ---- Begin and end ------------------------------------------------------------------------------

void CMGFXEffectShaderBase::restoreView() {
    // The view is replaced only while it is still this shader's copy, so a view set by someone
    // else in between survives. That also makes a second call harmless.
    if (m_stateManager != nullptr && m_stateManager->view() == &m_lights)
        m_stateManager->setView(m_savedView);
    m_savedView = nullptr;
}

bool CMGFXEffectShaderBase::begin(S_EFFECT_SHADER_CONTEXT& context,
                                  const S_EFFECT_SHADER_BEGIN& frame) {
    if (m_stateManager == nullptr || m_data == nullptr) return false;
    CShaderStateManager* m = m_stateManager;
    const SViewRecord* current = m->view();
    // The current view is then the copy itself. Saving it as the view to restore would lose the
    // real one, so the view saved earlier is used again.
    if (current == &m_lights) current = m_savedView;  // a begin without its end
    const SViewRecord* lights = frame.lights != nullptr ? frame.lights : current;
    m_flags &= ~std::uint32_t{NO_LIGHT_CONTEXT};
    if (lights != nullptr) {
        m_lights = *lights;
    } else {
        // Without lights the copy is zeroed and ambient set to 1, which replaces whatever the last
        // frame left there.
        m_flags |= NO_LIGHT_CONTEXT;
        m_lights = SViewRecord{};
        for (float& a : m_lights.ambient) a = 1.0f;
    }
    if (frame.sceneParameters != nullptr) {
        // The frame's scene parameters override the fog that came with the lights. Without them
        // m_sceneParameters keeps its earlier values, while the fog stays that of the light
        // context.
        m_sceneParameters = *frame.sceneParameters;
        m_lights.fog = m_sceneParameters;
    }
    // Without a camera the copy of an earlier frame stays, and the matrix fallback further down
    // uses it.
    if (frame.camera != nullptr) m_camera = *frame.camera;
    // The old view is saved before it is replaced, and activate runs with the new one in place; a
    // failure therefore has to give it back.
    m_savedView = current;
    m->setView(&m_lights);
    if (!activate()) {
        restoreView();
        return false;
    }

    // The palette: the render context's table, compared first so that an unchanged frame
    // uploads nothing.
    float* palette = m->paletteStorage();
    static const std::uint8_t kZeros[effect_shader_detail::kPaletteBytes] = {};
    const std::uint8_t* table = context.constantTable != nullptr ? context.constantTable : kZeros;
    if (std::memcmp(palette, table, effect_shader_detail::kPaletteBytes) != 0) {
        std::memcpy(palette, table, effect_shader_detail::kPaletteBytes);
        markShaderConstantsDirty(m->block(CShaderStateManager::BLOCK_TRANSFORM),
                                 CShaderStateManager::T_L2W, 0,
                                 CShaderStateManager::kPaletteRegisters);
    }
    // World to projection: the render context's block, else the frame's camera.
    float w2p[16];
    if (context.readyBlock != nullptr)
        std::memcpy(w2p, context.readyBlock, sizeof w2p);
    else if (frame.view != nullptr && frame.projection != nullptr)
        effect_shader_detail::effectMultiply(w2p, frame.view, frame.projection);
    else
        std::memcpy(w2p, m_camera.viewProjection, sizeof w2p);
    m->setWorldToProjection(w2p);

    // No reference is taken, so the texture must live through the commits of this frame.
    m_defaultTexture = context.defaultTexture;
    bindConstantTables();
    clearFrameCaches();
    return true;
}

void CMGFXEffectShaderBase::end(S_EFFECT_SHADER_CONTEXT& context) {
    endItem();
    detachTextureSet();
    restoreView();
    // Cleared before the device test, so the mesh pointer does not outlast the frame even without
    // a device.
    m_boundMesh = nullptr;
    if (m_device == nullptr) return;
    // Only slots that still carry the context's stream are unbound; a stream that someone else
    // bound since is left alone.
    for (std::uint32_t slot = 0; slot < 2; ++slot)
        if (context.vertexStream != nullptr &&
            m_device->getCachedVertexStream(slot) == context.vertexStream)
            m_device->setVertexStream(slot, nullptr, 0, 0);
    m_device->setVertexShader(nullptr);
    m_device->setPixelShader(nullptr);
}

}  // namespace mgfx
