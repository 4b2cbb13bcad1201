// A view frustum as six world-space planes taken from a view-projection matrix, and the test
// of an oriented box against it.
//
// Planes face inward: a point p is inside plane i when dot(normal, p) + d >= 0. The frustum is
// the clip volume of the device (-w <= x, y <= w, 0 <= z <= w). Plain data; no locks; the
// tests only read, so several threads may test against one frustum at once.
#pragma once

#include <cstdint>

#include "gfx/collision/shape/collision_shape.h"

namespace mgfx {

struct SFrustumPlane {
    float normal[3];
    float d;
    // Bit 0, 1, 2: the normal's x, y, z is negative.
    std::uint32_t signBits;
};

class CFrustum {
public:
    enum : std::uint32_t { kLeft, kRight, kBottom, kTop, kNear, kFar, kPlaneCount };
    // Option bit: scale every plane to a unit normal (distances in world units).
    static constexpr std::uint32_t kNormalize = 1u << 1;

    // Six planes from a row-vector view-projection matrix (16 floats). reversedDepth: the
    // projection puts the near plane at depth 1 (the camera's reversed-depth flag); it decides
    // which of the two depth planes is kNear. A plane whose normal has length 0 is left as
    // the matrix gives it, whatever the option.
    void setFromMatrix(const float* viewProjection, bool reversedDepth, std::uint32_t option);

    // True when the box reaches the inner side of all six planes (a box that straddles planes
    // near a corner may pass: the test errs toward drawing). A NaN distance never culls.
    bool intersectsShape(const SCollisionBox& box) const;

    const SFrustumPlane& plane(std::uint32_t index) const { return m_planes[index]; }

private:
    SFrustumPlane m_planes[kPlaneCount]{};
};

}  // namespace mgfx
