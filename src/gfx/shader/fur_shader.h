// Shell fur: the fur utility and pore-fur shaders, their shell values and accessories.
#pragma once

#include <cstdint>

#include "gfx/shader/shader.h"

namespace mgfx {

inline constexpr SShaderParamDesc kPoreFurShaderParams[] = {
    {"furEm", kShaderBothStages, SHADER_PARAM_FLOAT4, 0},
    {"furRt", kShaderBothStages, SHADER_PARAM_FLOAT4, 0},
    {"furEnd", kShaderBothStages, SHADER_PARAM_FLOAT4, 0},
    {"PoreSc", kShaderBothStages, SHADER_PARAM_FLOAT4, 0},
    {"PoreIndSR", kShaderBothStages, SHADER_PARAM_FLOAT4, 0},
    {"PoreIndT", kShaderBothStages, SHADER_PARAM_FLOAT4, 0},
    {"mIndPore", kShaderBothStages, SHADER_PARAM_MATRIX, 0},
    {"lLen", kShaderBothStages, SHADER_PARAM_FLOAT4, 0},
    {"nLayer", kShaderBothStages, SHADER_PARAM_INT, 0},
    {"bEqInt", kShaderBothStages, SHADER_PARAM_BOOL, 0},
    {"RoC", kShaderBothStages, SHADER_PARAM_FLOAT4, 0},
    {"vFur", kShaderBothStages, SHADER_PARAM_FLOAT4, 0},
};
inline constexpr SShaderParamTable kPoreFurShaderTable{nullptr, 0, 12, kPoreFurShaderParams};

class CPoreFurShader : public CShader {
public:
    static const SShaderParamTable* ownParameterTable() { return &kPoreFurShaderTable; }
};

// The fur classes' base.
class CFurShader : public CShader {
public:
    static const SShaderParamTable* ownParameterTable() { return nullptr; }
};

class CFurUtilShader : public CFurShader {};

}  // namespace mgfx
