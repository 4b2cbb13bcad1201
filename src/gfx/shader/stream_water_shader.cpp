// The stream water shader: the flow's scroll from the shared timer and its two extra textures.
#include "gfx/shader/stream_water_shader.h"

#include <cmath>

#include "gfx/device/device_resources.h"
#include "gfx/shader/shader_state_manager.h"

namespace mgfx {

namespace stream_water_detail {

// The fraction of v with v's sign, taken in double.
double fraction(double v) {
    double whole = 0.0;
    return std::modf(v, &whole);
}

// frac(frac(z s) y + x s) with the timer split (x within the period, y periods of z seconds):
// frac(t s) without losing the float precision of a large t. Each step is rounded to float.
float phase(const float timer[3], float speed) {
    const double x = timer[0], y = timer[1], z = timer[2], s = speed;
    const float periodPart = static_cast<float>(fraction(z * s));
    return static_cast<float>(fraction(static_cast<double>(periodPart) * y + x * s));
}

}  // namespace stream_water_detail

CStreamWaterShader::~CStreamWaterShader() {
    for (const S_DX9_GD_TEXTURE*& slot : m_textures)
        for (const S_DX9_GD_TEXTURE* handle : m_extraHandle)
            if (handle && slot == handle) slot = nullptr;
    for (std::uint32_t i = 0; i < 2; ++i) {
        if (m_extra[i]) m_extra[i]->release();
        m_extra[i] = nullptr;
        m_extraHandle[i] = nullptr;
    }
}

bool CStreamWaterShader::isReady() {
    if (!CWaterShaderBase::isReady()) return false;
    if (!m_ownBlock) return true;
    static constexpr float kZero[4] = {0, 0, 0, 0};
    m_ownBlock->setValue(STREAM_TRANSLATION, SHADER_PARAM_FLOAT4, kZero);
    m_ownBlock->setValue(STREAM_SPEED, SHADER_PARAM_FLOAT4, kZero);
    return true;
}

bool CStreamWaterShader::commit() {
    CShaderParameterBlock* own = m_ownBlock;
    const SShaderParamSlot* speed = own ? own->slot(STREAM_SPEED) : nullptr;
    if (speed && speed->storage == SHADER_STORAGE_INLINE && (own->m_dirty >> STREAM_SPEED & 1)) {
        // The manager's terms are (x, z, y) of "vTimer"; the phase takes them as x, y, z.
        float terms[3] = {0, 0, 0};
        if (m_stateManager) m_stateManager->frameTimeTerms(terms);
        const float timer[3] = {terms[0], terms[2], terms[1]};
        const float* s = speed->value.f;
        const float translation[4] = {s[0], s[1], stream_water_detail::phase(timer, s[2]),
                                      stream_water_detail::phase(timer, s[3])};
        own->setValue(STREAM_TRANSLATION, SHADER_PARAM_FLOAT4, translation);
    }
    if (m_status & (BINDINGS_CHANGED | STAGE_TEXTURES_STALE)) {
        setExtraStageTexture(2, m_extraHandle[0]);
        setExtraStageTexture(3, m_extraHandle[1]);
    }
    return CWaterShaderBase::commit();
}

void CStreamWaterShader::setExtraTextures(CDX9Texture* first, CDX9Texture* second) {
    CDX9Texture* const given[2] = {first, second};
    for (std::uint32_t i = 0; i < 2; ++i) {
        if (given[i]) given[i]->addRef();
        CDX9Texture* previous = m_extra[i];
        m_extra[i] = given[i];
        m_extraHandle[i] = given[i] ? &given[i]->m_record : nullptr;
        if (previous) previous->release();
    }
}

void CStreamWaterShader::replaceExtraTextures(CDX9Texture* first, CDX9Texture* second) {
    const S_DX9_GD_TEXTURE* old[2] = {m_extraHandle[0], m_extraHandle[1]};
    const S_DX9_GD_TEXTURE* now[2] = {first ? &first->m_record : nullptr,
                                      second ? &second->m_record : nullptr};
    for (const S_DX9_GD_TEXTURE*& slot : m_textures) {
        for (std::uint32_t i = 0; i < 2; ++i) {
            if (old[i] && slot == old[i]) {
                slot = now[i];
                break;
            }
        }
    }
    setExtraTextures(first, second);
}

bool CStreamWaterShader::fitsTexture(const S_DX9_GD_TEXTURE* texture) const {
    if (!texture) return false;
    const std::uint32_t key = currentKey(2);
    return key == 4 || key == static_cast<std::uint32_t>(textureUserInt(texture));
}

bool CStreamWaterShader::fitsTextures(const CDX9TexContext* set, std::uint32_t first,
                                      std::uint32_t second) const {
    if (!set || !set->m_textures || first >= set->m_count || second >= set->m_count) return false;
    return fitsTexture(set->m_textures[first]) && fitsTexture(set->m_textures[second]);
}

}  // namespace mgfx
