// Small vector and angle helpers shared by the field camera controller's files.
#pragma once

#include <cmath>

#include "camera/effect/move_data_math.h"
#include "gfx/model/gfx_math.h"

namespace field_map_detail {

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.28318531f;

// Into [-pi, pi); a value that is not finite gives 0.
float wrapAngle(float a);
// Once: 2 pi off above 2 pi, 2 pi on below -2 pi.
float wrapOnce(float a);

using move_data_math::add;
using move_data_math::length3;
using move_data_math::sub;
inline bool finite3(const Vector4& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace field_map_detail
