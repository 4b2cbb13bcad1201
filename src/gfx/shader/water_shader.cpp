// The water shaders: textures, keys, lighting and reflectance terms, calm-water sequences and
// the mirror and refraction cameras.
#include "gfx/shader/water_shader.h"

#include <cmath>
#include <cstring>

#include "gfx/device/device_resources.h"
#include "gfx/device/graphics_device.h"
#include "gfx/model/camera.h"
#include "gfx/shader/shader_state_manager.h"

namespace mgfx {

namespace water_shader_detail {

// Divisors whose magnitude is not above this count as zero, and a fallback value is used instead
// of the quotient.
constexpr float kNearZero = 1.1920929e-05f;
// The base-2 logarithm of e: exp2(kLog2E * x) equals e to the x, so natural exponents can be
// handed on as powers of two.
constexpr float kLog2E = 1.442695f;
constexpr float kAmbientShare = 0.8267001f;
// Added to the scattering term of each channel. Being above zero, it keeps the later division by
// their sum defined when there is no scattering.
constexpr float kAbsorption[3] = {0.001842068f, 0.0011512926f, 0.000921034f};

// Also wraps negative input upwards: -0.25 gives 0.75. A tiny negative x can round to exactly 1.0,
// so callers that index with the result need an upper bound check.
float frac(float x) { return x - std::floor(x); }

// Signed distance of p from the plane (n, d).
float planeDistance(const float plane[4], const float* p) {
    // A true distance only for a unit normal; otherwise the result is scaled by the normal's
    // length.
    return plane[0] * p[0] + plane[1] * p[1] + plane[2] * p[2] + plane[3];
}

// p + scale (n.p + d) n, w kept.
void movePoint(float out[4], const float* p, const float plane[4], float scale) {
    // Scale -2 mirrors the point: for the plane (0, 1, 0, 0) and y = 3, t is -6 and y becomes -3.
    // A normal that is not of unit length would put the point elsewhere.
    const float t = scale * planeDistance(plane, p);
    for (int i = 0; i < 3; ++i) out[i] = p[i] + t * plane[i];
    out[3] = p[3];
}

// Takes the up vector, distances, aspect and extra value from the source unchanged; only eye,
// target, roll and field of view can differ.
void setupFrom(CCamera& camera, const S_CAMERA& source, const float eye[4], const float target[4],
               float roll, float fovScale) {
    camera.setup(eye, target, source.up, roll, source.fovY * fovScale, source.nearDistance,
                 source.farDistance, source.aspect, source.extra);
}

template <class T>
void replaceReference(T*& field, T* value) {
    // The new reference is taken before the old one is dropped, so passing the object already held
    // cannot destroy it. The field is updated before the release, and a null value just empties
    // it.
    if (value) value->addRef();
    T* previous = field;
    field = value;
    if (previous) previous->release();
}

}  // namespace water_shader_detail

namespace wsd = water_shader_detail;

float waterFresnelTransmission(float y) {
    // Written as a negated comparison so that NaN also returns 0.
    if (!(y > 0.0f)) return 0.0f;
    // Unpolarised Fresnel reflection, with 1.7768625 as the squared refractive index. The root's
    // argument stays above 0.77. For y = 1, g is 1.33299, r is 1 and f about 0.0204, so about 0.98
    // of the light enters.
    const float g = std::sqrt(y * y + 1.7768625f - 1.0f);
    const float gm = g - y;
    const float gp = g + y;
    const float r = (y * gp - 1.0f) / (y * gm + 1.0f);
    const float f = gm * gm / (2.0f * gp * gp) * (1.0f + r * r);
    return 1.0f - f;
}

// ---- Water base -------------------------------------------------------------------------------

CWaterShaderBase::~CWaterShaderBase() {
    if (m_rangeBlock) m_rangeBlock->release();
    m_rangeBlock = nullptr;
    if (m_normalTextureObject) m_normalTextureObject->release();
    m_normalTextureObject = nullptr;
    // The frame pointer carries no reference of its own; it depends on the object released above,
    // so it is only cleared.
    m_normalTexture = nullptr;
    if (m_secondTexture) m_secondTexture->release();
    m_secondTexture = nullptr;
}

void CWaterShaderBase::detachTextureSet() {
    // Empties the first two device stages when there is a device, then lets the base drop its own
    // state.
    if (m_device) {
        m_device->setTextureStage(0, nullptr);
        m_device->setTextureStage(1, nullptr);
    }
    CShader::detachTextureSet();
}

CShaderParameterBlock* CWaterShaderBase::createRangeBlock(IMemoryAllocator* allocator) {
    // The caller owns the returned reference and has to release it or keep it.
    CShaderParameterBlock* block = createParameterBlock(allocator, &kWaterDepthRangeTable, 0);
    if (!block) return nullptr;
    static constexpr float kDefault[4] = {0, 0, 0, 0};
    setCachedShaderVector(block, 0, kDefault);
    return block;
}

bool CWaterShaderBase::isReady() {
    // The base must succeed first, as the own block filled in below is used only after it.
    if (!CShader::isReady()) return false;
    if (!m_rangeBlock) {
        if (CShaderParameterBlock* shared = findParameterBlockOf(&kWaterDepthRangeTable)) {
            // The destructor releases m_rangeBlock whether the block was found or made, so a
            // shared one needs a reference of its own.
            shared->addRef();
            m_rangeBlock = shared;
        } else {
            CShaderParameterBlock* made = createRangeBlock(m_allocator);
            if (!made) return false;
            // On success the reference from creation stays with m_rangeBlock. On failure it is
            // released and the field stays null, so a later call tries again.
            if (!addParameterBlock(made)) {
                made->release();
                return false;
            }
            m_rangeBlock = made;
        }
    }
    // Each successful pass through here sets the scale back to 1.0, so a scale chosen earlier has
    // to be set again.
    m_textureScale = 1.0f;
    CShaderParameterBlock* own = m_ownBlock;
    // A shader without an own block is still ready; the later steps that write water parameters
    // check for it.
    if (!own) return true;
    // The slots point into this object's arrays, so later changes to the rows must be marked dirty
    // by hand, as the two setters do.
    own->setDataPointer(WATER_W2T, m_waterToTexture, sizeof m_waterToTexture);
    own->setDataPointer(WATER_W2E, m_waterToEye, sizeof m_waterToEye);
    const float amplitude = 0.1f;
    own->setValue(WATER_AMP, SHADER_PARAM_FLOAT, &amplitude);
    const float index[4] = {kWaterRefractiveIndex, kWaterRefractiveIndex, kWaterRefractiveIndex,
                            1.0f};
    own->setValue(WATER_RFIDX, SHADER_PARAM_FLOAT4, index);
    const float depth = 1.0f;
    own->setValue(WATER_DEP, SHADER_PARAM_FLOAT, &depth);
    own->setValue(WATER_RGBS, SHADER_PARAM_FLOAT, &m_textureScale);
    const float white[3] = {1, 1, 1};
    own->setValue(WATER_RFCOL, SHADER_PARAM_FLOAT3, white);
    return true;
}

bool CWaterShaderBase::acceptVariation(const std::uint8_t* record, const std::uint8_t* pending) {
    if (!CShader::acceptVariation(record, pending)) return false;
    // Keys 0 to 2 must match exactly, while key 3 counts only as zero or not zero: 1 and 2 match
    // each other, 0 and 1 do not.
    for (std::uint32_t k = 0; k < 3; ++k)
        if (keyOf(record, k) != keyOf(pending, k)) return false;
    return (keyOf(record, 3) != 0) == (keyOf(pending, 3) != 0);
}

void CWaterShaderBase::setNormalTexture(const S_DX9_GD_TEXTURE* frame, CResource* object) {
    if (m_normalTexture && m_normalTexture != frame) {
        // No stage may keep a frame whose owner may be about to go.
        for (const S_DX9_GD_TEXTURE*& slot : m_textures)
            if (slot == m_normalTexture) slot = nullptr;
    }
    m_normalTexture = frame;
    // Done after the old frame has left the stage slots, since this can drop the last reference to
    // its owner.
    wsd::replaceReference(m_normalTextureObject, object);
    if (frame) {
        // A null frame leaves the scale and key 3 as they were. A texture without the user value
        // yields 1.0 and so key 3 = 0.
        m_textureScale = textureUserFloat(frame);
        setPendingKey(3, m_textureScale != 1.0f ? 1u : 0u);
    }
}

void CWaterShaderBase::onSetParameter(std::uint32_t id, const void* value, void* resource) {
    if (id != kWaterNormalTextureKind) {
        CShader::onSetParameter(id, value, resource);
        return;
    }
    // A cast from void* adjusts nothing, so the caller must have passed exactly a frame pointer
    // and a CResource pointer, not a pointer to some other base or derived type.
    setNormalTexture(static_cast<const S_DX9_GD_TEXTURE*>(value),
                     static_cast<CResource*>(resource));
}

void CWaterShaderBase::setNormalTextureFromSet(CDX9TexContext* set, std::uint32_t index) {
    // A null set, a set without a texture array or an index past its count gives a null frame; the
    // set is still kept as the owner.
    const S_DX9_GD_TEXTURE* frame =
        set && set->m_textures && index < set->m_count ? set->m_textures[index] : nullptr;
    setNormalTexture(frame, set);
}

void CWaterShaderBase::setNormalTextureFromList(const SWaterNormalTextureList* list,
                                                std::uint32_t index) {
    if (!list || index >= list->count) return;
    const float scale = list->scales ? list->scales[index] : 0.0f;
    setPendingKey(3, scale > 0.0f ? 1u : 0u);
    m_textureScale = scale > 0.0f ? scale : 1.0f;
    setPendingKey(0, list->kinds ? static_cast<std::uint32_t>(list->kinds[index]) : 0u);
    setNormalTextureFromSet(list->textures, index);
}

void CWaterShaderBase::setExtraStageTexture(std::uint32_t index, const S_DX9_GD_TEXTURE* texture) {
    // Added in 64 bits so that a huge index cannot wrap to a valid stage: 2 + 4294967295 stays
    // 4294967297 and is ignored.
    const std::uint64_t stage = std::uint64_t{firstExtraStage()} + index;
    if (stage < kTextureSlots) setTextureSlot(static_cast<std::uint32_t>(stage), texture);
}

void CWaterShaderBase::setSecondTexture(CDX9Texture* texture) {
    if (m_secondTexture && m_secondTexture != texture) {
        // The slots hold the address of a record inside the texture object, so they are emptied
        // before the reference that keeps it alive is dropped.
        for (const S_DX9_GD_TEXTURE*& slot : m_textures)
            if (slot == &m_secondTexture->m_record) slot = nullptr;
    }
    wsd::replaceReference(m_secondTexture, texture);
}

void CWaterShaderBase::setWaterToTexture(const float rows[12]) {
    std::memcpy(m_waterToTexture, rows, sizeof m_waterToTexture);
    // The slot stores only a pointer and cannot notice new contents, so the three rows are marked
    // here, even when they equal the old ones.
    if (m_ownBlock) markShaderConstantsDirty(m_ownBlock, WATER_W2T, 0, 3);
}

void CWaterShaderBase::setWaterToEye(const float rows[12]) {
    std::memcpy(m_waterToEye, rows, sizeof m_waterToEye);
    if (m_ownBlock) markShaderConstantsDirty(m_ownBlock, WATER_W2E, 0, 3);
}

std::int32_t CWaterShaderBase::textureUserInt(const S_DX9_GD_TEXTURE* texture) {
    return getTextureUserInt(texture, nullptr, 3, 0);
}

float CWaterShaderBase::textureUserFloat(const S_DX9_GD_TEXTURE* texture) {
    return getTextureUserFloat(texture, nullptr, 0, 1.0f);
}

const void* CWaterShaderBase::textureUserRecord(const S_DX9_GD_TEXTURE* texture, std::uint32_t kind,
                                                std::uint32_t* size) {
    return getTextureUserData(texture, nullptr, kind, size);
}

float CWaterShaderBase::phase(float speed) const {
    // Without a state manager the terms stay zero and the phase is 0.
    float t[3] = {0, 0, 0};
    if (m_stateManager) m_stateManager->frameTimeTerms(t);
    // With terms {0.25, 1, 3} and speed 0.5: frac(1.5) is 0.5, times 1 plus 0.125 gives 0.625.
    return wsd::frac(wsd::frac(t[2] * speed) * t[1] + t[0] * speed);
}

float CWaterShaderBase::ownFloat(std::uint32_t slot, std::uint32_t component) const {
    const SShaderParamSlot* s = m_ownBlock ? m_ownBlock->slot(slot) : nullptr;
    // Only inline slots hold floats directly; reading a pointer slot this way would return the
    // bits of an address. Callers get 0 for a missing value and must cope with it.
    if (!s || s->storage != SHADER_STORAGE_INLINE || component > 3) return 0.0f;
    return s->value.f[component];
}

// ---- Commit -----------------------------------------------------------------------------------

void CWaterShaderBase::gatherLightingInputs(LightingInputs& in) const {
    // The commit compares this record byte by byte with the last one, so fields that an early
    // return leaves unfilled need a fixed value too.
    std::memset(&in, 0, sizeof in);
    in.mode = currentKey(1) != 0 ? 1u : 0u;
    if (!m_stateManager) return;
    std::memcpy(in.sceneColor, m_stateManager->sceneColorFactor(), sizeof in.sceneColor);
    const SViewRecord* view = m_stateManager->view();
    if (!view) return;
    std::memcpy(in.ambient, view->ambient, sizeof in.ambient);
    bool sunFound = false;
    if (const float* lights = view->lights[LIGHT_DIRECTIONAL]) {
        for (std::uint32_t i = 0; i < view->lightCounts[LIGHT_DIRECTIONAL]; ++i) {
            // Directional records are eight floats long: the direction, then the colour at offset
            // 4.
            const float* direction = lights + 8 * std::size_t{i};
            const float* color = direction + 4;
            for (int c = 0; c < 4; ++c) in.light[c] += color[c];
            // The first light with a vertical part supplies the cosine, while the colours of all
            // of them are summed. A direction of (0, -0.8, 0.6) gives 0.8; it is not normalised
            // here, so a unit vector is expected.
            if (!sunFound && direction[1] != 0.0f) {
                in.sunCosine = -direction[1];
                sunFound = true;
            }
        }
    }
    if (const float* lights = view->lights[LIGHT_POINT]) {
        for (std::uint32_t i = 0; i < view->lightCounts[LIGHT_POINT]; ++i) {
            // Point records are sixteen floats long with colours at offsets 4 and 8. Both are
            // added in full, with no regard to distance.
            const float* record = lights + 16 * std::size_t{i};
            for (int c = 0; c < 4; ++c) in.light[c] += record[4 + c] + record[8 + c];
        }
    }
    if (const S_CAMERA* camera = view->camera) {
        // The vector runs from target to eye, so the result is positive when the eye is higher:
        // eye (0, 3, 4) over a target at the origin gives 0.6. Coinciding points give 0.
        const float v[3] = {camera->eye[0] - camera->target[0], camera->eye[1] - camera->target[1],
                            camera->eye[2] - camera->target[2]};
        const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        in.viewVertical = length > 0.0f ? v[1] / length : 0.0f;
    }
}

void CWaterShaderBase::computeReflectance(std::uint32_t mode) {
    float n[3], f0[3], color[3];
    for (std::uint32_t i = 0; i < 3; ++i) {
        n[i] = ownFloat(WATER_RFIDX, i);
        color[i] = ownFloat(WATER_RFCOL, i);
        const float denominator = n[i] + 1.0f;
        // Reflectance at normal incidence, ((n - 1) / (n + 1)) squared: 1.33299 gives about
        // 0.1427, squared about 0.0204. The check covers an index of -1.
        const float r = denominator != 0.0f ? (n[i] - 1.0f) / denominator : 0.0f;
        f0[i] = r * r;
    }
    float w0 = 1.0f, w1 = 0.0f;
    if (mode != 0) {
        const float sum = n[0] + n[1] + n[2];
        // The inverse of the mean index: three times 1.33299 gives w0 of about 0.75 and w1 of
        // about 0.25. In mode 0 the pair stays 1 and 0.
        w0 = std::fabs(sum) > wsd::kNearZero ? 3.0f / sum : 1.0f;
        w1 = 1.0f - w0;
    }
    const float fresnel0[4] = {color[0] * f0[0], color[1] * f0[1], color[2] * f0[2], w0};
    const float fresnel1[4] = {color[0] * (1.0f - f0[0]), color[1] * (1.0f - f0[1]),
                               color[2] * (1.0f - f0[2]), w1};
    // The own block is used without a check here and in computeLighting; commit calls both only
    // when it exists.
    m_ownBlock->setValue(WATER_F0, SHADER_PARAM_FLOAT4, fresnel0);
    m_ownBlock->setValue(WATER_F1, SHADER_PARAM_FLOAT4, fresnel1);
}

void CWaterShaderBase::computeLighting(const LightingInputs& in) {
    const float depth = ownFloat(WATER_DEP, 0);
    const float* c = in.sceneColor;
    // Scattering derived from the fourth scene colour component: 0.5 at depth 1 gives 0.5 * 0.693,
    // about 0.347. The cap at 0.9999 keeps the logarithm finite, and a depth near zero gives no
    // scattering.
    const float k = std::fabs(depth) > wsd::kNearZero
                        ? -0.5f * std::log(1.0f - std::fmin(c[3], 0.9999f)) / depth
                        : 0.0f;
    float a[3], s[3];
    for (int i = 0; i < 3; ++i) {
        // Total loss is scattering plus absorption, and s is the scene colour times the scattered
        // part of it. With k = 0 the result is 0; with k = 0.347 the red factor is about 0.995.
        a[i] = k + wsd::kAbsorption[i];
        s[i] = c[i] * k / a[i];
    }
    float y = in.sunCosine;
    // Taken from the cosine before it is raised below: a sun at or under the horizon must give 0
    // here, while 1 / y further down needs a positive y and then becomes 10000.
    const float transmission = waterFresnelTransmission(y);
    if (!(y > 0.0f)) y = 0.0001f;
    const float* light = in.light;
    const float* ambient = in.ambient;
    float scaledAmbient[3];
    for (int i = 0; i < 3; ++i) scaledAmbient[i] = ambient[i] * wsd::kAmbientShare;

    const float col0[4] = {light[0] * transmission * s[0], light[1] * transmission * s[1],
                           light[2] * transmission * s[2], 0.0f};
    m_ownBlock->setValue(WATER_COL0, SHADER_PARAM_FLOAT4, col0);
    if (in.mode == 0) {
        // Looking straight down gives 0.5, a level view 1. An eye below its target is treated like
        // a level view.
        const float v = in.viewVertical > 0.0f ? 1.0f / (1.0f + in.viewVertical) : 1.0f;
        const float m = -wsd::kLog2E * depth;
        float e[3];
        // Equals e to the power of -depth * a * (1 / y + 1). For depth 1, a = 0.348 and y = 1 that
        // is about 0.5, and a lower sun makes it smaller.
        for (int i = 0; i < 3; ++i) e[i] = std::exp2(m * a[i] * (1.0f / y + 1.0f));
        const float col1[4] = {scaledAmbient[0] * v * s[0], scaledAmbient[1] * v * s[1],
                               scaledAmbient[2] * v * s[2], 1.0f};
        const float total = ambient[0] + light[0];
        // Without any light in the first channel the division is skipped and -1 is used.
        const float w =
            total > 0.0f ? -(scaledAmbient[0] * e[0] + light[0] * transmission) / total : -1.0f;
        const float col2[4] = {col1[0] * e[0], col1[1] * e[1], col1[2] * e[2], w};
        // In this mode the depth is already part of the factors, through m; the other mode's
        // factors leave it out.
        const float fade[4] = {m * a[0], m * a[1], m * a[2], 1.0f / y};
        m_ownBlock->setValue(WATER_COL1, SHADER_PARAM_FLOAT4, col1);
        m_ownBlock->setValue(WATER_COL2, SHADER_PARAM_FLOAT4, col2);
        m_ownBlock->setValue(WATER_FAD, SHADER_PARAM_FLOAT4, fade);
        // The two logarithmic fade parameters are not written in this mode and keep their earlier
        // values.
        return;
    }
    float sum[3];
    for (int i = 0; i < 3; ++i) sum[i] = ambient[i] + light[i];
    // A channel without light gives log2(0): never a 0 / 0.
    auto logRatio = [](float x, float total) { return std::log2(total > 0.0f ? x / total : 0.0f); };
    const float col1[4] = {scaledAmbient[0] * s[0], scaledAmbient[1] * s[1],
                           scaledAmbient[2] * s[2], 0.0f};
    const float col2[4] = {sum[0] * s[0], sum[1] * s[1], sum[2] * s[2], 0.0f};
    float diffuse[3], ambientFade[3];
    for (int i = 0; i < 3; ++i) {
        // Each channel gets the share of direct and of ambient light in the total that col2
        // carries, as base-2 logarithms.
        diffuse[i] = logRatio(light[i] * transmission, sum[i]);
        ambientFade[i] = logRatio(scaledAmbient[i], sum[i]);
    }
    const float fade[4] = {-wsd::kLog2E * a[0], -wsd::kLog2E * a[1], -wsd::kLog2E * a[2], 1.0f / y};
    m_ownBlock->setValue(WATER_COL1, SHADER_PARAM_FLOAT4, col1);
    m_ownBlock->setValue(WATER_COL2, SHADER_PARAM_FLOAT4, col2);
    m_ownBlock->setValue(WATER_FDIF, SHADER_PARAM_FLOAT3, diffuse);
    m_ownBlock->setValue(WATER_FAMB, SHADER_PARAM_FLOAT3, ambientFade);
    m_ownBlock->setValue(WATER_FAD, SHADER_PARAM_FLOAT4, fade);
}

bool CWaterShaderBase::commit() {
    // A pending variation is settled before currentKey(1) is read below, since that key chooses
    // the formulas for both groups of terms.
    if (m_status & VARIATION_PENDING) selectBestVariation();
    // Bound again on each commit, because the setters only empty the slots of the old texture and
    // leave the new one to this step.
    setExtraStageTexture(0, m_normalTexture);
    setExtraStageTexture(1, m_secondTexture ? &m_secondTexture->m_record : nullptr);
    if (CShaderParameterBlock* own = m_ownBlock) {
        const std::uint32_t mode = currentKey(1) != 0 ? 1u : 0u;
        // The outputs are in the mask next to the input, so a computed term that was overwritten
        // from outside is marked dirty and calculated again.
        constexpr std::uint64_t kReflectanceInputs = (std::uint64_t{1} << WATER_F0) |
                                                     (std::uint64_t{1} << WATER_F1) |
                                                     (std::uint64_t{1} << WATER_RFIDX);
        if ((own->m_dirty & kReflectanceInputs) || !m_reflectanceValid ||
            mode != m_lastReflectanceMode) {
            computeReflectance(mode);
            m_lastReflectanceMode = mode;
            m_reflectanceValid = true;
        }
        // WATER_FAMB is 5, so the mask is (1 << 6) - 1 = 63, the six lighting outputs in slots 0
        // to 5. This needs them to stay first in the enum.
        constexpr std::uint64_t kLightingOutputs = (std::uint64_t{1} << (WATER_FAMB + 1)) - 1;
        constexpr std::uint64_t kLightingInputs =
            kLightingOutputs | (std::uint64_t{1} << WATER_DEP);
        LightingInputs in;
        gatherLightingInputs(in);
        // Comparing bits means that an unchanged NaN counts as equal and does not force a new
        // calculation each time.
        if ((own->m_dirty & kLightingInputs) || !m_lightingValid ||
            std::memcmp(&in, &m_lastLighting, sizeof in) != 0) {
            computeLighting(in);
            m_lastLighting = in;
            m_lightingValid = true;
        }
        const SShaderParamSlot* scale = own->slot(WATER_RGBS);
        if (scale && scale->storage != SHADER_STORAGE_NONE)
            own->setValue(WATER_RGBS, SHADER_PARAM_FLOAT, &m_textureScale);
    }
    // Comes last so that the terms and stage textures set above are part of what the base commits.
    return CShader::commit();
}

// ---- Cameras ----------------------------------------------------------------------------------

void CWaterShaderBase::setupReflectionCamera(CCamera& camera, const S_CAMERA& source,
                                             const float plane[4], float fovScale) {
    float eye[4], target[4];
    wsd::movePoint(eye, source.eye, plane, -2.0f);
    wsd::movePoint(target, source.target, plane, -2.0f);
    // A mirror image reverses the sense of rotation, so the roll changes sign.
    wsd::setupFrom(camera, source, eye, target, -source.roll, fovScale);
}

void CWaterShaderBase::setupReflectionCameraAtHeight(CCamera& camera, const S_CAMERA& source,
                                                     float height, float fovScale) {
    float eye[4], target[4];
    std::memcpy(eye, source.eye, sizeof eye);
    std::memcpy(target, source.target, sizeof target);
    // The mirror for a horizontal plane: with height 2, y = 5 becomes -1. The other components
    // stay.
    eye[1] = 2.0f * height - eye[1];
    target[1] = 2.0f * height - target[1];
    wsd::setupFrom(camera, source, eye, target, -source.roll, fovScale);
}

void CWaterShaderBase::setupRefractionCamera(CCamera& camera, const S_CAMERA& source,
                                             const float plane[4], float fovScale) {
    float eye[4], target[4];
    // The refractive index minus one: a point 3 above the plane moves to about 4 above it, since 3
    // * 1.33299 = 3.99897. Nothing is mirrored, so the roll is kept.
    wsd::movePoint(eye, source.eye, plane, 0.33299005f);
    wsd::movePoint(target, source.target, plane, 0.33299005f);
    wsd::setupFrom(camera, source, eye, target, source.roll, fovScale);
}

void CWaterShaderBase::setupRefractionCameraAtHeight(CCamera& camera, const S_CAMERA& source,
                                                     float height, float fovScale) {
    float eye[4], target[4];
    std::memcpy(eye, source.eye, sizeof eye);
    std::memcpy(target, source.target, sizeof target);
    // The same stretch for a horizontal plane: with height 2, y = 5 becomes 3 * 1.33299 + 2 =
    // 5.99897.
    eye[1] = (eye[1] - height) * kWaterRefractiveIndex + height;
    target[1] = (target[1] - height) * kWaterRefractiveIndex + height;
    wsd::setupFrom(camera, source, eye, target, source.roll, fovScale);
}

// ---- Calm water -------------------------------------------------------------------------------

CCalmWaterShader::~CCalmWaterShader() {
    // Drops only the sequence; the base destructor, which runs afterwards, releases the shared
    // members.
    if (m_frameSequence) m_frameSequence->release();
    m_frameSequence = nullptr;
}

void CCalmWaterShader::setFrameSequence(CDX9TexContext* frames) {
    // Frames of the old sequence leave the stage slots while the sequence is still alive. Setting
    // the same sequence again keeps them.
    if (m_frameSequence && m_frameSequence != frames) clearSlotsOf(m_frameSequence);
    wsd::replaceReference(m_frameSequence, frames);
}

bool CCalmWaterShader::isReady() {
    if (!CWaterShaderBase::isReady()) return false;
    static constexpr float kScale[4] = {0, 0, 0, 0};
    // Slot 15 is the first after the shared water set, so it means something different in each
    // derived class.
    if (m_ownBlock) m_ownBlock->setValue(15, SHADER_PARAM_FLOAT4, kScale);
    return true;
}

bool CCalmWaterShader::commit() {
    const S_DX9_GD_TEXTURE* frame = nullptr;
    if (const CDX9TexContext* frames = m_frameSequence) {
        // Eight frames at phase 0.4 give 3.2, so frame 3.
        const float position = static_cast<float>(frames->m_count) * phase(m_sequenceSpeed);
        // Out of range (a negative or too large phase, or no frames at all) binds nothing.
        if (position >= 0.0f && position < static_cast<float>(frames->m_count) &&
            frames->m_textures)
            frame = frames->m_textures[static_cast<std::uint32_t>(position)];
    }
    // Extra stages 0 and 1 belong to the base, hence index 2. A null frame is passed on too, so no
    // frame of an earlier commit is chosen again.
    setExtraStageTexture(2, frame);
    return CWaterShaderBase::commit();
}

CCalmWaterShader2::~CCalmWaterShader2() {
    if (m_calmTexture1) m_calmTexture1->release();
    if (m_calmTexture2) m_calmTexture2->release();
    m_calmTexture1 = m_calmTexture2 = nullptr;
    // The handles point into the textures just released and own nothing.
    m_calmHandle1 = m_calmHandle2 = nullptr;
}

void CCalmWaterShader2::setCalmTextures(CDX9Texture* first, CDX9Texture* second) {
    // Uses the old handles, so it must run before they are replaced and before the textures are
    // released. Empty slots are skipped, as a null handle would match them.
    for (const S_DX9_GD_TEXTURE*& slot : m_textures)
        if (slot && (slot == m_calmHandle1 || slot == m_calmHandle2)) slot = nullptr;
    // Each field takes its own reference, so passing one texture twice is balanced by the two
    // releases in the destructor.
    wsd::replaceReference(m_calmTexture1, first);
    wsd::replaceReference(m_calmTexture2, second);
    m_calmHandle1 = first ? &first->m_record : nullptr;
    m_calmHandle2 = second ? &second->m_record : nullptr;
    // Without this flag the commit could skip binding, and the slots emptied above would stay
    // empty.
    m_status |= STAGE_TEXTURES_STALE;
}

bool CCalmWaterShader2::isReady() {
    if (!CWaterShaderBase::isReady()) return false;
    if (!m_ownBlock) return true;
    // Agrees with the default cycle: 1 / 100 is 0.01, and a second component of 0 gives phase 0.
    static constexpr float kTranslation[4] = {0.01f, 0, 0, 0};
    static constexpr float kCycle[2] = {100.0f, 0};
    m_ownBlock->setValue(15, SHADER_PARAM_FLOAT4, kTranslation);
    m_ownBlock->setValue(16, SHADER_PARAM_FLOAT2, kCycle);
    return true;
}

bool CCalmWaterShader2::commit() {
    CShaderParameterBlock* own = m_ownBlock;
    const SShaderParamSlot* cycle = own ? own->slot(16) : nullptr;
    if (cycle && (own->m_dirty & (std::uint64_t{1} << 16))) {
        const float x = cycle->value.f[0];
        const float y = cycle->value.f[1];
        // A cycle of {50, 4} gives s = 0.02 and a speed of 0.25. A component near zero falls back
        // to speed 0 or to 0.001, so neither division can blow up.
        const float p = std::fabs(y) > wsd::kNearZero ? 1.0f / y : 0.0f;
        const float s = std::fabs(x) > wsd::kNearZero ? 1.0f / x : 0.001f;
        const float ph = phase(p);
        const float translation[4] = {s, ph, -ph, 0.0f};
        own->setValue(15, SHADER_PARAM_FLOAT4, translation);
    }
    // Extra stages 2 and 3 follow the base's two. They are filled again when the bindings or the
    // textures have changed, since either can leave the slots out of date.
    if (m_status & (BINDINGS_CHANGED | STAGE_TEXTURES_STALE)) {
        setExtraStageTexture(2, m_calmHandle1);
        setExtraStageTexture(3, m_calmHandle2);
    }
    return CWaterShaderBase::commit();
}

}  // namespace mgfx
