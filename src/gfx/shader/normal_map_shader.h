// Normal-map switching for a material shader class: the variation with or without normal
// mapping follows the material's textures at every commit. Drawing thread only.
#pragma once

#include <cstdint>

#include "gfx/shader/standard_shader.h"

namespace mgfx {

// T whose normal-map variation follows the material's normal map.
template <class T>
class CNormalMapShaderTemplate : public T {};

class CNormalMapShader : public CNormalMapShaderTemplate<CStandardShader> {};

}  // namespace mgfx
