// The multi-BRDF shader with its normal-map form, and the BRDF table its shader file carries.
// Drawing thread only.
#pragma once

#include <cstdint>

#include "gfx/shader/normal_map_shader.h"
#include "gfx/shader/standard_shader.h"

namespace mgfx {

inline constexpr SShaderParamDesc kMultiBRDFShaderParams[] = {
    {"MBNum", kShaderBothStages, SHADER_PARAM_INT, 0},
    {"MBIdx", kShaderBothStages, SHADER_PARAM_FLOAT4, 0},
    {"rDirt", kShaderBothStages, SHADER_PARAM_FLOAT4, 0},
    {"MBOff", kShaderBothStages, SHADER_PARAM_FLOAT4, 0},
    {"MBSiz", kShaderBothStages, SHADER_PARAM_FLOAT4, 0},
    {"MBsc", kShaderBothStages, SHADER_PARAM_FLOAT4, 0},
    {"MBAmb", kShaderBothStages, SHADER_PARAM_FLOAT4, 0},
};
inline constexpr SShaderParamTable kMultiBRDFShaderTable{nullptr, 0, 7, kMultiBRDFShaderParams};

class CMultiBRDFShader : public CShader {
public:
    static const SShaderParamTable* ownParameterTable() { return &kMultiBRDFShaderTable; }
};

class CMultiBRDFNormalMapShader : public CNormalMapShaderTemplate<CMultiBRDFShader> {};

}  // namespace mgfx
