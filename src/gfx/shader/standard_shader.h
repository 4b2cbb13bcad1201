// The standard material shader: the base shader with no parameters of its own.
#pragma once

#include <cstdint>

#include "gfx/shader/shader.h"

namespace mgfx {

// Both shader stages, for the parameter tables of the material shaders.
inline constexpr std::uint8_t kShaderBothStages = SHADER_PARAM_VERTEX | SHADER_PARAM_PIXEL;

class CStandardShader : public CShader {
public:
    static const SShaderParamTable* ownParameterTable() { return nullptr; }
};

}  // namespace mgfx
