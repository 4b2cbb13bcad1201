// The graphics library's one string hash: over the bytes taken as signed values c0, c1, ...,
// h = c0 + c0 x 31 + c1 x 31^2 + c2 x 31^3 + ... with 32-bit wrap-around, stopping after the
// terminator (which adds nothing). Null and empty texts hash to 0.
#pragma once

#include <cstdint>

namespace mgfx {

// At most limit characters enter the sum; a limit of 0 gives c0 alone.
std::uint32_t hashString31(const char* text, std::uint32_t limit);
// Up to the terminator.
std::uint32_t hashString31(const char* text);
// The post-effect names (functors, parameters, textures, samplers, techniques, passes,
// semantics): the same rule without a limit.
inline std::uint32_t hashPostEffectName(const char* text) { return hashString31(text); }

}  // namespace mgfx
