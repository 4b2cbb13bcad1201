// The engine's 31 easing functions.
#pragma once

#include <cstdint>

namespace vantor {

inline constexpr std::int32_t kEasingKinds = 31;

// Easing function kind (0..30; callers test the range) at time t of duration, moving from
// 'from' to 'to' (the end value, not the change). Single precision throughout; sine, cosine,
// power and square root are taken in double and converted.
float evaluateEasing(std::int32_t kind, float t, float from, float to, float duration);

}  // namespace vantor
