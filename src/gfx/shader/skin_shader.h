// The skin shader: irradiance drawn off screen, blurred per colour channel and read back.
#pragma once

#include <cstdint>

#include "gfx/shader/normal_map_shader.h"
#include "gfx/shader/shader.h"

namespace mgfx {

inline constexpr SShaderParamDesc kSkinShaderParams[] = {
    {"gbDis", kShaderBothStages, SHADER_PARAM_FLOAT4, 0},
    {"gbPix", kShaderBothStages, SHADER_PARAM_FLOAT4, 0},
    {"gbOff", kShaderBothStages, SHADER_PARAM_FLOAT4, 0},
    {"gbW", kShaderBothStages, SHADER_PARAM_FLOAT4, 0},
    {"vLMOf", kShaderBothStages, SHADER_PARAM_FLOAT4, 0},
};
inline constexpr SShaderParamTable kSkinShaderTable{nullptr, 0, 5, kSkinShaderParams};

class CSkinShader : public CShader {
public:
    static const SShaderParamTable* ownParameterTable() { return &kSkinShaderTable; }
};

template <>
struct SNormalMapKeys<CSkinShader> {
    static constexpr std::uint32_t use = 4;
    static constexpr std::uint32_t type = 5;
};

// Walks its techniques item by item.
class CSkinNormalMapShader : public CNormalMapShaderTemplate<CSkinShader> {
public:
    CSkinNormalMapShader() { m_status |= CShader::ITEM_MAJOR; }
};

}  // namespace mgfx
