// Small vector helpers shared by the character body's sources (x, y, z unless stated).
#pragma once

#include <cmath>

#include "gfx/collision/shape/collision_shape.h"
#include "gfx/model/gfx_math.h"

namespace mgfx::character_math {

// Normals closer than about 2.8 degrees name one plane.
inline constexpr float kSamePlaneCos = 0.9988079f;
// A hundredth of the contact tolerance: shorter motions count as none.
inline constexpr float kSmallLength = 1.1920929e-05f;

inline float dot3(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float length3(const Vector4& a) { return std::sqrt(dot3(a, a)); }
inline Vector4 sub3(const Vector4& a, const Vector4& b) {
    return Vector4{a.x - b.x, a.y - b.y, a.z - b.z, 0.0f};
}
inline Vector4 scale4(const Vector4& a, float s) {
    return Vector4{a.x * s, a.y * s, a.z * s, a.w * s};
}
inline Vector4 add4(const Vector4& a, const Vector4& b) {
    return Vector4{a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
// a / |a| with w 0; zero when |a| is 0.
inline Vector4 unit3(const Vector4& a) {
    const float n = length3(a);
    if (!(n > 0.0f)) return Vector4{0, 0, 0, 0};
    return Vector4{a.x / n, a.y / n, a.z / n, 0.0f};
}

// The point of the capsule's inner segment (centre +- axis x half length) nearest to p.
inline Vector4 nearestOnCore(const SCollisionCapsule& c, const Vector4& p) {
    float s = dot3(sub3(p, c.centre), c.axis);
    if (s > c.halfLength) s = c.halfLength;
    if (s < -c.halfLength) s = -c.halfLength;
    return Vector4{c.centre.x + c.axis.x * s, c.centre.y + c.axis.y * s, c.centre.z + c.axis.z * s,
                   0.0f};
}

}  // namespace mgfx::character_math
