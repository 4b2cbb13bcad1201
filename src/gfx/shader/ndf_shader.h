// The NDF shader with its normal-map form, and the hair shader's settings. Drawing thread
// only.
#pragma once

#include <cstdint>

#include "gfx/shader/normal_map_shader.h"
#include "gfx/shader/standard_shader.h"

namespace mgfx {

inline constexpr SShaderParamDesc kNDFShaderParams[] = {
    {"Nsc", kShaderBothStages, SHADER_PARAM_FLOAT4, 0},
    {"NDFNum", kShaderBothStages, SHADER_PARAM_INT, 0},
};
inline constexpr SShaderParamTable kNDFShaderTable{nullptr, 0, 2, kNDFShaderParams};

inline constexpr SShaderParamDesc kHairShaderParams[] = {
    {"clSp2", kShaderBothStages, SHADER_PARAM_FLOAT4, 0},
    {"spShif", kShaderBothStages, SHADER_PARAM_FLOAT4, 0},
};
inline constexpr SShaderParamTable kHairShaderTable{nullptr, 0, 2, kHairShaderParams};

class CNDFShader : public CShader {
public:
    static const SShaderParamTable* ownParameterTable() { return &kNDFShaderTable; }
};

class CNDFNormalMapShader : public CNormalMapShaderTemplate<CNDFShader> {};

class CHairShader : public CShader {
public:
    static const SShaderParamTable* ownParameterTable() { return &kHairShaderTable; }
};

}  // namespace mgfx
