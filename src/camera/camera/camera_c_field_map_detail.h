// Small vector and angle helpers shared by the field camera controller's files.
#pragma once

#include <cmath>

#include "gfx/model/gfx_math.h"

namespace field_map_detail {

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.28318531f;

// Into [-pi, pi); a value that is not finite gives 0.
float wrapAngle(float a);
// Once: 2 pi off above 2 pi, 2 pi on below -2 pi.
float wrapOnce(float a);

inline Vector4 add(const Vector4& a, const Vector4& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
inline Vector4 sub(const Vector4& a, const Vector4& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
inline float length3(const Vector4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
inline bool finite3(const Vector4& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace field_map_detail
