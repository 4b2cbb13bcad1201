// The waving animation shaders and their shared wave block (wind, phase and tables). Drawing
// thread only.
#pragma once

#include <cstdint>

#include "gfx/shader/standard_shader.h"

namespace mgfx {

// The shared wave block; the kind factory tells it apart by this table.
inline constexpr SShaderParamDesc kWavingWindParams[] = {
    {"waWind", kShaderBothStages, SHADER_PARAM_FLOAT4, 0},
    {"waPhs", kShaderBothStages, SHADER_PARAM_FLOAT4, 0},
    {"animF", kShaderBothStages, SHADER_PARAM_FLOAT4, 0},
    {"osciF", kShaderBothStages, SHADER_PARAM_FLOAT4, 0},
    {"waMask", kShaderBothStages, SHADER_PARAM_FLOAT4, 0},
    {"waCycle", kShaderBothStages, SHADER_PARAM_FLOAT4, 0},
};
inline constexpr SShaderParamTable kWavingWindTable{nullptr, 0, 6, kWavingWindParams};

inline constexpr SShaderParamDesc kWavingAnimationShaderParams[] = {
    {"waTatt", kShaderBothStages, SHADER_PARAM_FLOAT4, 0},
    {"waLatt", kShaderBothStages, SHADER_PARAM_FLOAT4, 0},
    {"waUV", kShaderBothStages, SHADER_PARAM_FLOAT4, 0},
    {"waMrg", kShaderBothStages, SHADER_PARAM_FLOAT4, 0},
    {"waWNum", kShaderBothStages, SHADER_PARAM_INT, 0},
    {"waTrnk", kShaderBothStages, SHADER_PARAM_FLOAT4, 0},
    {"waLeaf", kShaderBothStages, SHADER_PARAM_FLOAT4, 0},
    {"waTex", kShaderBothStages, SHADER_PARAM_FLOAT4, 0},
};
inline constexpr SShaderParamTable kWavingAnimationShaderTable{nullptr, 0, 8,
                                                               kWavingAnimationShaderParams};

class CWavingAnimationShader : public CShader {
public:
    static const SShaderParamTable* ownParameterTable() { return &kWavingAnimationShaderTable; }
};

}  // namespace mgfx
