// Depth-writing shaders: a material shader class turned into one that draws into the depth
// buffer only, choosing the plain or the alpha-tested variation from the device's alpha
// states. Drawing thread only.
#pragma once

#include <cstdint>

#include "gfx/shader/standard_shader.h"

namespace mgfx {

// One float, "atest" (pixel shader), the alpha-test reference.
inline constexpr SShaderParamDesc kWriteDepthShaderParams[] = {
    {"atest", SHADER_PARAM_PIXEL, SHADER_PARAM_FLOAT, 0},
};
inline constexpr SShaderParamTable kWriteDepthShaderTable{nullptr, 0, 1, kWriteDepthShaderParams};

template <class T>
class CWriteDepthShaderTemplate : public T {
public:
    CWriteDepthShaderTemplate() { this->m_status |= CShader::DEPTH_STAGES; }
};

class CWriteDepthShader : public CWriteDepthShaderTemplate<CStandardShader> {
public:
    static const SShaderParamTable* ownParameterTable() { return &kWriteDepthShaderTable; }
};

}  // namespace mgfx
