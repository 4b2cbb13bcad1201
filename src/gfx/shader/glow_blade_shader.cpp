// The glow-blade shader: its pulsing amplitude and the cull mode it draws with.
#include "gfx/shader/glow_blade_shader.h"

#include <cmath>

#include "gfx/device/graphics_device.h"
#include "gfx/model/gfx_math.h"

namespace mgfx {

namespace glow_blade_detail {

constexpr std::int32_t kClockwise = 2;

// Gives null for a missing block, a missing slot or a value not stored inline, so a non-null
// result can be read straight from its value member.
const SShaderParamSlot* inlineSlot(const CShaderParameterBlock* block, std::uint32_t n) {
    const SShaderParamSlot* s = block ? block->slot(n) : nullptr;
    return s && s->storage == SHADER_STORAGE_INLINE ? s : nullptr;
}

}  // namespace glow_blade_detail

bool CGlowBladeShader::isReady() {
    if (!CShader::isReady()) return false;
    m_clockSeconds = 0.0f;
    m_clockHours = 0;
    m_cull = 1;
    m_requestedCullMode = glow_blade_detail::kClockwise;
    return true;
}

bool CGlowBladeShader::activate() {
    if (!CShader::activate()) return false;
    if (m_cull && m_device) {
        // The mode is kept even when it already equals the requested one, because detachTextureSet
        // compares against it later.
        m_savedCullMode = static_cast<std::int32_t>(m_device->getCachedCullMode());
        if (m_requestedCullMode != m_savedCullMode)
            m_device->setCullMode(static_cast<std::uint32_t>(m_requestedCullMode));
    }
    return true;
}

// The device is touched only if its mode differs from the kept one.
void CGlowBladeShader::detachTextureSet() {
    if (m_cull && m_device &&
        static_cast<std::int32_t>(m_device->getCachedCullMode()) != m_savedCullMode)
        m_device->setCullMode(static_cast<std::uint32_t>(m_savedCullMode));
    CShader::detachTextureSet();
}

bool CGlowBladeShader::commit() {
    using glow_blade_detail::inlineSlot;
    if (CShaderParameterBlock* own = m_ownBlock) {
        const SShaderParamSlot* params = inlineSlot(own, GLOW_PARAMS);
        const SShaderParamSlot* pulse = inlineSlot(own, GLOW_PULSE);
        // A missing slot counts as 0: without the pulse the amplitude is the base, and without
        // params it is 0.
        const float base = params ? params->value.f[0] : 0.0f;
        const float swing = params ? params->value.f[1] : 0.0f;
        const float halfWaves = pulse ? static_cast<float>(pulse->value.i[0]) : 0.0f;
        // Whole hours add whole seconds: only the fraction of the seconds moves the pulse.
        double whole = 0.0;
        // The sum is made in double. At 40 hours it is near 144000, where neighbouring floats lie
        // 1/64 apart and the fraction would move in steps.
        const double t = static_cast<double>(m_clockHours) * 3600.0 + m_clockSeconds;
        const float f = static_cast<float>(std::modf(t, &whole));
        // With base 1, swing 0.5, pulse 2 and t = 3.25, f is 0.25, the sine is taken at pi/2 and
        // the amplitude is 1.5.
        const float amplitude = base + swing * fastSin(f * halfWaves * 3.1415927f);
        // Written before the base commit, so that the same commit uploads the new amplitude.
        own->setValue(GLOW_AMPLITUDE, SHADER_PARAM_FLOAT, &amplitude);
    }
    return CShader::commit();
}

}  // namespace mgfx
