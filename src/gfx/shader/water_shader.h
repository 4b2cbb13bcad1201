// The water shaders: lighting through absorption and scattering, reflectance from refractive
// indices, the water textures and the mirror and refraction cameras. Drawing thread only.
#pragma once

#include <cstdint>

#include "gfx/shader/standard_shader.h"

namespace mgfx {

// The water set: a shared table at indices 0 to 14; each water class adds its own after it.
inline constexpr SShaderParamDesc kWaterShaderParams[] = {
    {"wtCol0", kShaderBothStages, SHADER_PARAM_FLOAT4, 0},
    {"wtCol1", kShaderBothStages, SHADER_PARAM_FLOAT4, 0},
    {"wtCol2", kShaderBothStages, SHADER_PARAM_FLOAT4, 0},
    {"wtFad", kShaderBothStages, SHADER_PARAM_FLOAT4, 0},
    {"wtFDif", kShaderBothStages, SHADER_PARAM_FLOAT4, 0},
    {"wtFAmb", kShaderBothStages, SHADER_PARAM_FLOAT4, 0},
    {"wtF0", kShaderBothStages, SHADER_PARAM_FLOAT4, 0},
    {"wtF1", kShaderBothStages, SHADER_PARAM_FLOAT4, 0},
    {"wtW2T", kShaderBothStages, SHADER_PARAM_MATRIX, 0},
    {"wtW2E", kShaderBothStages, SHADER_PARAM_MATRIX, 0},
    {"wtAmp", kShaderBothStages, SHADER_PARAM_FLOAT4, 0},
    {"wtRGBS", kShaderBothStages, SHADER_PARAM_FLOAT4, 0},
    {"wtRfIdx", kShaderBothStages, SHADER_PARAM_FLOAT4, 0},
    {"wtDep", kShaderBothStages, SHADER_PARAM_FLOAT4, 0},
    {"wtRfCol", kShaderBothStages, SHADER_PARAM_FLOAT4, 0},
};
inline constexpr SShaderParamTable kWaterShaderTable{nullptr, 0, 15, kWaterShaderParams};

inline constexpr SShaderParamDesc kCalmWaterShaderParams[] = {
    {"cwScl", kShaderBothStages, SHADER_PARAM_FLOAT4, 0},
};
inline constexpr SShaderParamTable kCalmWaterShaderTable{&kWaterShaderTable, 15, 1,
                                                         kCalmWaterShaderParams};

inline constexpr SShaderParamDesc kCalmWaterShader2Params[] = {
    {"cwTrs", kShaderBothStages, SHADER_PARAM_FLOAT4, 0},
    {"cwCyc", kShaderBothStages, SHADER_PARAM_FLOAT4, 0},
};
inline constexpr SShaderParamTable kCalmWaterShader2Table{&kWaterShaderTable, 15, 2,
                                                          kCalmWaterShader2Params};

inline constexpr SShaderParamDesc kStreamWaterShaderParams[] = {
    {"swTrs", kShaderBothStages, SHADER_PARAM_FLOAT4, 0},
    {"swSpd", kShaderBothStages, SHADER_PARAM_FLOAT4, 0},
};
inline constexpr SShaderParamTable kStreamWaterShaderTable{&kWaterShaderTable, 15, 2,
                                                           kStreamWaterShaderParams};

inline constexpr SShaderParamDesc kWaterDepthRangeParams[] = {
    {"wtDRange", kShaderBothStages, SHADER_PARAM_FLOAT4, 0},
};
inline constexpr SShaderParamTable kWaterDepthRangeTable{nullptr, 0, 1, kWaterDepthRangeParams};

// The water classes' base: the shared water set.
class CWaterShaderBase : public CShader {
public:
    static const SShaderParamTable* ownParameterTable() { return &kWaterShaderTable; }
};

class CCalmWaterShader : public CWaterShaderBase {
public:
    static const SShaderParamTable* ownParameterTable() { return &kCalmWaterShaderTable; }
};

class CCalmWaterShader2 : public CWaterShaderBase {
public:
    static const SShaderParamTable* ownParameterTable() { return &kCalmWaterShader2Table; }
};

class CStreamWaterShader : public CWaterShaderBase {
public:
    static const SShaderParamTable* ownParameterTable() { return &kStreamWaterShaderTable; }
};

}  // namespace mgfx
