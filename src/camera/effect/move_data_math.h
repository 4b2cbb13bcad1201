// Small 4-float helpers shared by the camera area's sources (motion curves and controllers).
#pragma once

#include <cmath>

#include "gfx/model/gfx_math.h"

namespace move_data_math {

inline Vector4 add(const Vector4& a, const Vector4& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}

inline Vector4 sub(const Vector4& a, const Vector4& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}

inline Vector4 scale(const Vector4& v, float k) { return {v.x * k, v.y * k, v.z * k, v.w * k}; }

inline float lengthSq3(const Vector4& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }

inline float length3(const Vector4& v) { return std::sqrt(lengthSq3(v)); }

// The unit vector from `from` to `to` over x, y, z (w 0); zero when the points coincide.
inline Vector4 unitFromTo(const Vector4& from, const Vector4& to) {
    const Vector4 d{to.x - from.x, to.y - from.y, to.z - from.z, 0.0f};
    const float length = length3(d);
    if (!(length > 0.0f)) return {0.0f, 0.0f, 0.0f, 0.0f};
    return {d.x / length, d.y / length, d.z / length, 0.0f};
}

inline bool isZero(const Vector4& v) {
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f && v.w == 0.0f;
}

}  // namespace move_data_math
