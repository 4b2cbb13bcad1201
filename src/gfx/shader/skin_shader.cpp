// The skin shader's passes, blur and weights.
#include "gfx/shader/skin_shader.h"

#include <cmath>

#include "gfx/device/device_resources.h"
#include "gfx/device/graphics_device.h"
#include "platform/d3d9/d3d9.h"

namespace mgfx {

namespace skin_shader_detail {

// Widths and weight sums up to this size count as zero in computeWeights, which keeps it from
// dividing by a width of 0.
constexpr float kNearZero = 0.0011920929f;
constexpr std::uint32_t kClearTarget = 15;
constexpr std::uint32_t kCullNone = 1;
constexpr std::uint32_t kTriangleStrip = 4;
// Five floats of four bytes, one row of kQuadVertices; it has to change together with the rows and
// the elements.
constexpr std::uint32_t kQuadStride = 20;
// Starting widths for three channels. The 0 leaves the third one unblurred, with its whole weight
// on the centre.
constexpr float kDefaultWidths[3] = {25.0f, 5.0f, 0.0f};

// Position (three floats) and texture coordinate set 0 (two floats).
constexpr S_DX9_GD_VERTEX_ELEMENT kQuadElements[2] = {{0, 0, 2, 0, 0, 0}, {0, 12, 1, 0, 5, 0}};
// Covers the whole target, in strip order. V runs from 0 at the top to 1 at the bottom, against Y.
constexpr float kQuadVertices[4][5] = {
    {-1, 1, 0.5f, 0, 0}, {1, 1, 0.5f, 1, 0}, {-1, -1, 0.5f, 0, 1}, {1, -1, 0.5f, 1, 1}};

// Point filtering (mip filter kept), U and V clamped, W 0.
void pointClamp(CDX9Texture* texture) {
    // The edit goes into the texture's own record, so it stays with the texture after this shader
    // lets it go.
    S_DX9_GD_SAMPLER& s = texture->m_record.sampler;
    s.addressing = static_cast<std::uint16_t>((s.addressing & 0xF000) | 0x011);
    s.filter = static_cast<std::uint16_t>(s.filter & ~0xFFu);
}

// The field is null before the release runs, so a second call finds nothing to release. That lets
// destroy and the destructor both go through releaseObjects.
template <class T>
void releaseField(T*& field) {
    T* old = field;
    field = nullptr;
    if (old) old->release();
}

CDX9Surface* colorSurface(CDX9Texture* texture) { return texture ? texture->surface(0) : nullptr; }

}  // namespace skin_shader_detail

namespace ssd = skin_shader_detail;

// ---- Life ---------------------------------------------------------------------------------------

CSkinShader::~CSkinShader() { releaseObjects(); }

// The stage slots point into a texture's record and hold no reference, so they are cleared while
// the texture still exists. When two fields name the same texture, each releases its own
// reference.
void CSkinShader::releaseObjects() {
    ssd::releaseField(m_quadDeclaration);
    ssd::releaseField(m_quadVertices);
    forgetSlotsOf(m_irradianceTarget);
    forgetSlotsOf(m_blurTarget);
    forgetSlotsOf(m_resultTexture);
    ssd::releaseField(m_irradianceTarget);
    ssd::releaseField(m_blurTarget);
    ssd::releaseField(m_resultTexture);
}

void CSkinShader::destroy() {
    releaseObjects();
    CShader::destroy();
}

// One texture may sit in several slots, so the loop goes on after a match.
void CSkinShader::forgetSlotsOf(const CDX9Texture* texture) {
    if (!texture) return;
    for (const S_DX9_GD_TEXTURE*& slot : m_textures)
        if (slot == &texture->m_record) slot = nullptr;
}

// Does setup as well as answering. The block is given pointers to the offset and weight arrays, so
// later changes to them must be marked dirty. A repeated call keeps an existing declaration and
// stream but puts GB_DIS back to the default widths.
bool CSkinShader::isReady() {
    if (!CShader::isReady()) return false;
    if (CShaderParameterBlock* own = m_ownBlock) {
        own->setDataPointer(GB_OFF, m_horizontalOffsets, sizeof m_horizontalOffsets);
        own->setDataPointer(GB_W, m_tapWeights, sizeof m_tapWeights);
        own->setValue(GB_DIS, SHADER_PARAM_FLOAT3, ssd::kDefaultWidths);
    }
    // No drawable texture has size 0, so the next blurPass computes offsets and weights afresh.
    m_cachedWidth = m_cachedHeight = 0;
    m_bilinearTaps = false;
    if (m_device && !m_quadDeclaration)
        m_quadDeclaration = m_device->getVertexDeclaration(ssd::kQuadElements, 2);
    if (m_device && !m_quadVertices)
        m_quadVertices =
            m_device->createVertexStream(ssd::kQuadVertices, sizeof ssd::kQuadVertices, 0);
    return m_quadDeclaration && m_quadVertices;
}

// ---- Settings -----------------------------------------------------------------------------------

bool CSkinShader::setTargets(CDX9Texture* irradiance, CDX9Texture* blur, CDX9Texture* result) {
    // The blur target is written in one pass and read in the next, so it cannot share a texture
    // with either neighbour. Irradiance and result may be the same texture.
    if (blur == irradiance || blur == result) return false;
    for (CDX9Texture* t : {irradiance, blur, result}) {
        if (!t) continue;
        // The new targets gain their references before the old ones are released below, so passing
        // in a texture that is already held cannot destroy it in between.
        t->addRef();
        ssd::pointClamp(t);
    }
    if (result && m_ownBlock && result->m_record.width && result->m_record.height) {
        // Half a texel of the result: 512 by 256 gives about 0.00098 and 0.00195. A zero size is
        // skipped because it would divide by zero.
        const float half[2] = {0.5f / result->m_record.width, 0.5f / result->m_record.height};
        m_ownBlock->setValue(V_LMOF, SHADER_PARAM_FLOAT2, half);
    }
    // No stage binding may keep a target that is about to go.
    for (CDX9Texture* old : {m_irradianceTarget, m_blurTarget, m_resultTexture})
        if (old && old != irradiance && old != blur && old != result) forgetSlotsOf(old);
    ssd::releaseField(m_irradianceTarget);
    ssd::releaseField(m_blurTarget);
    ssd::releaseField(m_resultTexture);
    m_irradianceTarget = irradiance;
    m_blurTarget = blur;
    m_resultTexture = result;
    return true;
}

// Tap spacing affects offsets and weights alike. The dirty GB_DIS bit makes commit recompute the
// weights, and the zeroed size makes the next blurPass recompute both.
void CSkinShader::setBilinearTaps(bool on) {
    if (on == m_bilinearTaps) return;
    m_bilinearTaps = on;
    if (m_ownBlock) m_ownBlock->m_dirty |= std::uint64_t{1} << GB_DIS;
    m_cachedWidth = m_cachedHeight = 0;
}

// This changes the pending key, while tapCount reads the current one, so the new count shows only
// once a variation with it is selected. A request for 0 becomes 1.
void CSkinShader::setTapCount(std::uint32_t n) {
    setPendingKey(0, n < 1 ? 1u : (n > kMaxTaps ? kMaxTaps : n));
}

std::uint32_t CSkinShader::tapCount() const {
    const std::uint32_t n = currentKey(0);
    return n > kMaxTaps ? kMaxTaps : n;
}

// ---- Offsets and weights ------------------------------------------------------------------------

void CSkinShader::computeOffsets(std::uint32_t w, std::uint32_t h) {
    if (w == 0 || h == 0) return;
    const std::uint32_t n = tapCount();
    const float dx = 1.0f / static_cast<float>(w);
    const float dy = 1.0f / static_cast<float>(h);
    if (m_ownBlock) {
        const float pixel[2] = {0.5f * dx, 0.5f * dy};
        m_ownBlock->setValue(GB_PIX, SHADER_PARAM_FLOAT2, pixel);
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        const float f = static_cast<float>(i);
        // Plain taps lie 1, 2, 3 texels from the centre, bilinear ones 1.5, 3.5, 5.5. At width 256
        // the third bilinear tap is at 5.5 / 256, about 0.0215. computeWeights must use the same
        // spacing.
        const float step = m_bilinearTaps ? 2.0f * f + 1.5f : f + 1.0f;
        m_horizontalOffsets[i][0] = step * dx;
        m_horizontalOffsets[i][1] = 0.0f;
        m_verticalOffsets[i][0] = 0.0f;
        m_verticalOffsets[i][1] = step * dy;
    }
    // Two taps of two floats share a four-float register, so 5 taps need (5 + 1) / 2 = 3
    // registers.
    if (m_ownBlock) markShaderConstantsDirty(m_ownBlock, GB_OFF, 0, (n + 1) / 2);
}

// Each column holds one channel's half of a Gaussian: row 0 is the centre and row j the tap at
// step j on either side. Dividing by 1 + 2 * sum makes the centre and both sides add up to 1. With
// one plain tap, width value 25 and a 256-texel source, the tap is exp(-0.02) = 0.980 and the norm
// 2.960, which gives 0.338 and 0.331.
void CSkinShader::computeWeights() {
    const std::uint32_t n = tapCount();
    const SShaderParamSlot* dis = m_ownBlock ? m_ownBlock->slot(GB_DIS) : nullptr;
    float sigma[4] = {0, 0, 0, 0};
    if (dis && dis->storage == SHADER_STORAGE_INLINE)
        for (int c = 0; c < 3; ++c) sigma[c] = dis->value.f[c];
    // The fourth column follows the widest of the three channels.
    sigma[3] = std::fmax(sigma[0], std::fmax(sigma[1], sigma[2]));
    // Distances are measured as on a 256-texel image: at 512 texels a step counts half, so the
    // blur spans the same share of the picture. Before the first blur the size is 0 and so is the
    // scale, which gives blurred channels equal taps until blurPass recomputes them.
    const float scale = m_cachedWidth ? 256.0f / static_cast<float>(m_cachedWidth) : 0.0f;
    for (std::uint32_t c = 0; c < 4; ++c) {
        for (auto& row : m_tapWeights) row[c] = 0.0f;
        m_tapWeights[0][c] = 1.0f;
        if (std::fabs(sigma[c]) <= ssd::kNearZero) continue;
        float sum = 0.0f;
        for (std::uint32_t j = 1; j <= n; ++j) {
            const float step =
                m_bilinearTaps ? 2.0f * static_cast<float>(j - 1) + 1.5f : static_cast<float>(j);
            const float d = step * scale;
            m_tapWeights[j][c] = std::exp(-0.5f * d * d / sigma[c]);
            sum += m_tapWeights[j][c];
        }
        if (std::fabs(sum) <= ssd::kNearZero) continue;
        const float norm = 1.0f + 2.0f * sum;
        for (std::uint32_t j = 0; j <= n; ++j) m_tapWeights[j][c] /= norm;
    }
    if (m_ownBlock) markShaderConstantsDirty(m_ownBlock, GB_W, 0, 8);
}

// ---- Passes -------------------------------------------------------------------------------------

std::uint32_t CSkinShader::getTechniqueCount() const {
    // A target texture left on a stage by an earlier draw would otherwise be bound while it is
    // being rendered to.
    if (m_device)
        for (std::uint32_t i = 0; i < kTextureSlots; ++i) m_device->setTextureStage(i, nullptr);
    return 2;
}

// Callers see two passes: 0 draws the irradiance and 1 becomes technique 3. Techniques 1 and 2 are
// the blurs, which blurPass selects through the base class.
bool CSkinShader::setTechnique(std::int32_t t) {
    if (t == 1) return CShader::setTechnique(3);
    if (t != 0 || !m_device) return false;
    CDX9Surface* surface = ssd::colorSurface(m_irradianceTarget);
    if (!surface || !m_device->pushColorTarget(&surface, 1, true, ssd::kClearTarget, 0))
        return false;
    // The target is already pushed here, so a failure has to pop it. After success, clearTechnique
    // leads to the matching pop, so a caller must end pass 0 with it.
    if (!CShader::setTechnique(0)) {
        m_device->popRenderTargets();
        return false;
    }
    CDX9GraphicsDevice* d = m_device;
    // Read before the settings below overwrite them; blurAfterIrradiance puts them back.
    m_savedAlphaTest = d->getCachedAlphaTestEnable();
    m_savedAlphaBlend = d->getCachedAlphaBlendEnable(0);
    m_savedDepthWrite = d->getCachedZWriteEnable();
    m_savedDepth = d->getCachedZEnable();
    m_savedCullMode = d->getCachedCullMode();
    m_savedColorWrite = d->getCachedColorWriteRGB(0);
    m_savedAlphaWrite = d->getCachedColorWriteAlpha(0);
    d->setZWriteEnable(false);
    setZEnableCached(d, false);
    setAlphaBlendEnableCached(d, 0, false);
    d->setAlphaTestEnable(false);
    d->setCullMode(ssd::kCullNone);
    d->setColorWriteEnable(0, true, true);
    return true;
}

// The old value is kept in a local because the blur passes set and reset m_technique themselves.
void CSkinShader::clearTechnique() {
    const bool irradiance = m_technique == 0;
    m_technique = -1;
    if (irradiance && m_device) blurAfterIrradiance();
}

void CSkinShader::blurAfterIrradiance() {
    CDX9GraphicsDevice* d = m_device;
    d->popRenderTargets();
    // The added references keep the caller's stream and declaration alive while the quad takes
    // their place on the device.
    CDX9VertexStream* stream = d->getCachedVertexStream(0);
    if (stream) stream->addRef();
    const std::uint32_t stride = d->getCachedStreamStride(0);
    const std::uint32_t offset = d->getCachedStreamOffset(0);
    CDX9VertexDeclaration* declaration = d->getCachedVertexDeclaration();
    if (declaration) declaration->addRef();
    const S_DX9_GD_TEXTURE* stage0 = d->getCachedTextureStage(0);

    d->setVertexStream(0, m_quadVertices, ssd::kQuadStride, 0);
    d->setVertexDeclaration(m_quadDeclaration);
    blurPass(1, m_irradianceTarget, m_blurTarget);
    // Stage 0 still holds the irradiance texture, which may also be the result that the second
    // pass renders to.
    d->setTextureStage(0, nullptr);
    blurPass(2, m_blurTarget, m_resultTexture);

    d->setVertexStream(0, stream, stride, offset);
    d->setVertexDeclaration(declaration);
    d->setTextureStage(0, stage0);
    if (stream) stream->release();
    if (declaration) declaration->release();
    // These undo the changes of both setTechnique and blurPass. Comparing first saves a device
    // call where the state already matches.
    if (d->getCachedZWriteEnable() != m_savedDepthWrite) d->setZWriteEnable(m_savedDepthWrite != 0);
    if (d->getCachedZEnable() != m_savedDepth) setZEnableCached(d, m_savedDepth != 0);
    if (d->getCachedAlphaBlendEnable(0) != m_savedAlphaBlend)
        setAlphaBlendEnableCached(d, 0, m_savedAlphaBlend != 0);
    if (d->getCachedAlphaTestEnable() != m_savedAlphaTest)
        d->setAlphaTestEnable(m_savedAlphaTest != 0);
    if (d->getCachedCullMode() != m_savedCullMode) d->setCullMode(m_savedCullMode);
    if (d->getCachedColorWriteRGB(0) != m_savedColorWrite ||
        d->getCachedColorWriteAlpha(0) != m_savedAlphaWrite)
        d->setColorWriteEnable(0, m_savedColorWrite != 0, m_savedAlphaWrite != 0);
}

bool CSkinShader::blurPass(std::int32_t technique, CDX9Texture* source, CDX9Texture* target) {
    CDX9GraphicsDevice* d = m_device;
    CDX9Surface* surface = ssd::colorSurface(target);
    // The base version is named explicitly, because this class's setTechnique would turn 1 into
    // technique 3.
    if (!source || !surface || !CShader::setTechnique(technique)) return false;
    if (!d->pushColorTarget(&surface, 1, true, 0, 0)) {
        m_technique = -1;
        return false;
    }
    const S_DX9_GD_TEXTURE* texture = &source->m_record;
    d->setTextureStage(0, texture);
    const std::uint32_t n = tapCount();
    // Two passes over textures of equal size share one computation. It has to come before the
    // upload below, which sends the results.
    if (texture->width != m_cachedWidth || texture->height != m_cachedHeight || n != m_cachedTaps) {
        m_cachedWidth = texture->width;
        m_cachedHeight = texture->height;
        m_cachedTaps = n;
        computeOffsets(texture->width, texture->height);
        computeWeights();
    }
    if (firstExtraStage() < kTextureSlots) d->setTextureStage(firstExtraStage(), texture);
    d->setZWriteEnable(false);
    setZEnableCached(d, false);
    setAlphaBlendEnableCached(d, 0, false);
    d->setAlphaTestEnable(false);
    d->setCullMode(ssd::kCullNone);
    if (m_ownBlock) {
        // The upload comes first because its slot points at the horizontal offsets; technique 2
        // then overwrites the same registers with the vertical ones.
        m_ownBlock->upload(*d);
        const SShaderParamSlot* offsets = m_ownBlock->slot(GB_OFF);
        if (technique == 2 && offsets->vertexRegister != kNoShaderRegister) {
            const std::uint32_t registers = (n + 1) / 2;
            if (registers)
                d->getD3DDevice()->SetVertexShaderConstantF(offsets->vertexRegister & 0xFFF,
                                                            &m_verticalOffsets[0][0], registers);
            // The registers no longer hold the horizontal offsets the slot points at.
            markShaderConstantsDirty(m_ownBlock, GB_OFF, 0, registers);
        }
    }
    d->drawPrimitive(ssd::kTriangleStrip, 0, 4);
    m_technique = -1;
    d->popRenderTargets();
    return true;
}

// ---- Commit and variations ----------------------------------------------------------------------

bool CSkinShader::commit() {
    if (materialSwitchesByTextures()) {
        settleVariation();
        const SMaterialTexture blurred = materialTexture(kBlurredKind);
        const std::int32_t value = blurred.record >= 0 ? blurred.index : 0;
        // A blurred texture with a nonzero index sets key 2 to 1. Without one the key goes to 0,
        // unless option bit 8 is on, in which case it keeps its value. The key may have changed,
        // so the variation is settled once more.
        if (value != 0)
            setPendingKey(2, 1);
        else if (!materialOptionBit8())
            setPendingKey(2, 0);
        settleVariation();
    }
    // Done ahead of the base commit, so that GB_W is already marked dirty when it runs.
    if (m_ownBlock && (m_ownBlock->m_dirty & (std::uint64_t{1} << GB_DIS))) computeWeights();
    const bool result = CShader::commit();
    if (m_technique == 3 && m_device) {
        const std::int32_t stage = stageOfKind(kBlurredKind);
        if (stage < static_cast<std::int32_t>(kTextureSlots)) {
            const S_DX9_GD_TEXTURE* texture =
                m_resultTexture ? &m_resultTexture->m_record : nullptr;
            // Set after the base commit, so this binding is the one that stays. The slot keeps a
            // bare pointer into the texture's record, which forgetSlotsOf must clear before the
            // texture goes.
            m_textures[stage] = texture;
            m_device->setTextureStage(static_cast<std::uint32_t>(stage), texture);
        }
    }
    return result;
}

// Key 0, the tap count, must be equal, and key 1 is compared as zero or not zero. For key 2 a
// candidate with 1 also serves a request for 0, but not the reverse: record 5, 1, 1 fits pending
// 5, 3, 0.
bool CSkinShader::acceptVariation(const std::uint8_t* record, const std::uint8_t* pending) {
    if (!CShader::acceptVariation(record, pending)) return false;
    if ((keyOf(record, 1) != 0) != (keyOf(pending, 1) != 0)) return false;
    if (keyOf(record, 0) != keyOf(pending, 0)) return false;
    const std::uint32_t candidate = keyOf(record, 2);
    const std::uint32_t required = keyOf(pending, 2);
    return candidate == required || (candidate == 1 && required == 0);
}

}  // namespace mgfx
