// Orientations of the cylinder and capsule descriptions, read from and written to their axis.
#include <cmath>

#include "gfx/collision/collision_proxy.h"

namespace mgfx {
namespace {

constexpr float kOrientParallelBound = 0.000011920929f;
constexpr float kOrientHalfTurnDot = -0.9988079f;

// The shortest-arc rotation from +Y onto the unit direction d.
Vector4 orientFromUp(const cgeo::V3& d) {
    // (0, 1, 0) x d and (0, 1, 0) . d.
    const float cx = d.z, cy = 0.0f, cz = -d.x;
    const float dot = d.y;
    if (dot > 1.0f) return Vector4{0.0f, 0.0f, 0.0f, 1.0f};
    const bool parallel = std::fabs(cx) <= kOrientParallelBound &&
                          std::fabs(cy) <= kOrientParallelBound &&
                          std::fabs(cz) <= kOrientParallelBound;
    if (parallel && dot >= 0.0f) return Vector4{0.0f, 0.0f, 0.0f, 1.0f};
    if (!parallel && !(dot < kOrientHalfTurnDot)) {
        const float w = std::sqrt((dot + 1.0f) * 0.5f);
        const float w2 = 2.0f * w;
        return Vector4{cx / w2, cy / w2, cz / w2, w};
    }
    // Opposite: a half turn about -X, which is perpendicular to +Y.
    return Vector4{-1.0f, 0.0f, 0.0f, 0.0f};
}

Vector4 orientAxisQuaternion(const Vector4& axis) {
    Vector4 q = orientFromUp(cgeo::normalized(cgeo::v3(axis.data())));
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    q.x /= length;
    q.y /= length;
    q.z /= length;
    q.w /= length;
    return q;
}

// Row 1 of the rotation of q: the image of +Y.
Vector4 orientUpImage(const Vector4& q) {
    return Vector4{2.0f * q.x * q.y - 2.0f * q.w * q.z, 1.0f - 2.0f * q.z * q.z - 2.0f * q.x * q.x,
                   2.0f * q.y * q.z + 2.0f * q.w * q.x, 0.0f};
}

}  // namespace

Vector4 SCollisionCylinder::orientation() const { return orientAxisQuaternion(axis); }

void SCollisionCylinder::setOrientation(const Vector4& q) { axis = orientUpImage(q); }

Vector4 SCollisionCapsule::orientation() const { return orientAxisQuaternion(axis); }

void SCollisionCapsule::setOrientation(const Vector4& q) { axis = orientUpImage(q); }

}  // namespace mgfx
