// The glow-blade shader: an amplitude that pulses with the owner's clock, drawn with its own
// cull mode from activation until its texture set is let go. Drawing thread only.
#pragma once

#include <cstdint>

#include "gfx/shader/shader.h"

namespace mgfx {

inline constexpr SShaderParamDesc kGlowBladeShaderParams[] = {
    {"g_fAmplitude", SHADER_PARAM_VERTEX, SHADER_PARAM_FLOAT, 0},
    {"alpha_offset", SHADER_PARAM_VERTEX, SHADER_PARAM_FLOAT, 0},
    {"threshold", SHADER_PARAM_VERTEX, SHADER_PARAM_FLOAT, 0},
    {"params", 0, SHADER_PARAM_FLOAT2, 0},  // base and swing of the amplitude
    {"pulse", 0, SHADER_PARAM_INT, 0},      // half-waves per second
};
inline constexpr SShaderParamTable kGlowBladeShaderTable{nullptr, 0, 5, kGlowBladeShaderParams};

enum GlowBladeSlot : std::uint32_t {
    GLOW_AMPLITUDE = 0,
    GLOW_ALPHA_OFFSET = 1,
    GLOW_THRESHOLD = 2,
    GLOW_PARAMS = 3,
    GLOW_PULSE = 4,
};

class CGlowBladeShader : public CShader {
public:
    static const SShaderParamTable* ownParameterTable() { return &kGlowBladeShaderTable; }

    // When culling is on, keeps the device's cull mode and sets the requested one.
    bool activate() override;
    // When culling is on, puts back the mode kept at activation.
    void detachTextureSet() override;
    // "g_fAmplitude" = params.x + params.y sin(frac(t) pulse pi), t the clock; then the base.
    bool commit() override;
    // Clock 0; culling on with the clockwise mode.
    bool isReady() override;

    // The clock the amplitude follows; nothing in the program advances it.
    void setClock(float seconds, std::uint32_t hours) {
        m_clockSeconds = seconds;
        m_clockHours = hours;
    }
    std::int32_t requestedCullMode() const { return m_requestedCullMode; }

private:
    float m_clockSeconds = 0.0f;
    std::uint32_t m_clockHours = 0;
    std::uint8_t m_cull = 0;
    std::int32_t m_requestedCullMode = 0;
    std::int32_t m_savedCullMode = 0;
};

}  // namespace mgfx
