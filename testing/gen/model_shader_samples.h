// Writer of the sample model shaders of the shader list: the general shader for props, the sky
// shader, the character toon shader (all three carrying the lit and skinned programs) and the
// models' shadow-caster shader. Deterministic.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace z64test {

// (path under the data folder, bytes) of every model shader file.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> modelShaderSampleFiles();

}  // namespace z64test
