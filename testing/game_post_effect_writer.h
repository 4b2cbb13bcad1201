// Writer of the game's post effects for sample-data/: a shader file for every post-effect kind
// with the parameters the kind writes, packed with the engine's two base effects, and the
// overlay texture of the texture filter. Functions keep no state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace z64test {

inline constexpr const char kGamePostEffectOverlayPath[] = "PostEffect/texture/overlay.v9t";

// The shader file names of the kinds, in name order.
std::vector<std::string> gamePostEffectNames();
// The post-effect pack: the base effects and every kind's file, sorted by name.
std::vector<std::uint8_t> gamePostEffectSamplePack();
// The overlay texture: 64 x 64, a soft grey grid at half alpha.
std::vector<std::uint8_t> gamePostEffectOverlayTexture();

}  // namespace z64test
