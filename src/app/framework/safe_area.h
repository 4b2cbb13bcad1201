// The title-safe bounds of the 1280 x 720 layout space: 2.5 % in from every edge.
#pragma once

namespace vantor {

inline constexpr int getSafeAreaMinX() { return static_cast<int>(1280 * 0.025); }
inline constexpr int getSafeAreaMaxX() { return static_cast<int>(1280 * 0.975); }
inline constexpr int getSafeAreaMinY() { return static_cast<int>(720 * 0.025); }
inline constexpr int getSafeAreaMaxY() { return static_cast<int>(720 * 0.975); }

static_assert(getSafeAreaMinX() == 32 && getSafeAreaMaxX() == 1248);
static_assert(getSafeAreaMinY() == 18 && getSafeAreaMaxY() == 702);

}  // namespace vantor
