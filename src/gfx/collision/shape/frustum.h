// The view volume of a camera as six outward planes taken from its view-projection matrix, and
// conservative tests of every support-mapped shape, axis-aligned boxes, planes and points
// against it.
//
// A point p is inside plane i when a p.x + b p.y + c p.z + d <= 0; every normal is of unit
// length. A shape reported outside is outside; one reported inside may still lie just outside
// near an edge or a corner. A NaN distance never rejects a shape. Plain data; the tests only
// read, so several threads may test against one frustum at once.
#pragma once

#include <cstdint>

#include "gfx/collision/shape/collision_shape.h"

namespace mgfx {

struct SCollisionConvex;
struct SCollisionMeshInstance;

class CFrustum {
public:
    enum : std::uint32_t { kLeft, kRight, kBottom, kTop, kNear, kFar, kPlaneCount };
    // flags bit: the depth plane opposite z = w is z = 0 (the 0 <= z <= w range); without it,
    // z = -w.
    static constexpr std::uint32_t kZeroToOneDepth = 1u << 1;
    // The same bit under the name its first callers used.
    static constexpr std::uint32_t kNormalize = kZeroToOneDepth;

    // Left, right, bottom, top, near, far: (a, b, c, d), normal outward and of unit length. A
    // plane whose normal has no length is all NaN.
    Vector4 planes[kPlaneCount] = {};
    // Per plane, per axis x, y, z: the normal's component is below 0.
    bool negativeAxes[kPlaneCount][3] = {};

    // Planes from a row-vector view-projection matrix (16 floats). reversedDepth: the camera's
    // reversed-depth flag; the plane z = w is the near plane under it and the far one without.
    void setFromMatrix(const float* viewProjection, bool reversedDepth, std::uint32_t flags);
    // The same, with reversedDepth read from the matrix: the sign of its depth column along the
    // view axis.
    void setFromMatrixAutoDepth(const float* viewProjection, std::uint32_t flags);

    // True unless the shape's deepest point along some inward normal lies strictly outside
    // that plane (touching counts as inside). Each form exists in both argument orders.
    static bool intersectsShape(const CFrustum& frustum, const SCollisionBox& shape);
    static bool intersectsShape(const SCollisionBox& shape, const CFrustum& frustum);
    static bool intersectsShape(const CFrustum& frustum, const SCollisionCapsule& shape);
    static bool intersectsShape(const SCollisionCapsule& shape, const CFrustum& frustum);
    static bool intersectsShape(const CFrustum& frustum, const SCollisionCylinder& shape);
    static bool intersectsShape(const SCollisionCylinder& shape, const CFrustum& frustum);
    static bool intersectsShape(const CFrustum& frustum, const SCollisionSegment& shape);
    static bool intersectsShape(const SCollisionSegment& shape, const CFrustum& frustum);
    static bool intersectsShape(const CFrustum& frustum, const SCollisionSphere& shape);
    static bool intersectsShape(const SCollisionSphere& shape, const CFrustum& frustum);
    static bool intersectsShape(const CFrustum& frustum, const SCollisionTriangle& shape);
    static bool intersectsShape(const SCollisionTriangle& shape, const CFrustum& frustum);
    static bool intersectsShape(const CFrustum& frustum, const SCollisionConvex& shape);
    static bool intersectsShape(const SCollisionConvex& shape, const CFrustum& frustum);
    static bool intersectsShape(const CFrustum& frustum, const SCollisionMeshInstance& shape);
    static bool intersectsShape(const SCollisionMeshInstance& shape, const CFrustum& frustum);

    // The box's vertex most inside each plane must lie strictly inside it: a box that only
    // touches a plane from outside is outside.
    static bool intersectsAABB(const CFrustum& frustum, const SCollisionAABB& box);
    static bool intersectsAABB(const SCollisionAABB& box, const CFrustum& frustum);

    // True when the plane (a, b, c, d) has corners strictly on both sides; one that only
    // touches a corner, an edge or a face does not cross. True when the corners are unknown.
    static bool crossesPlane(const CFrustum& frustum, const Vector4& plane);
    static bool crossesPlane(const Vector4& plane, const CFrustum& frustum);

    // Inside or on all six planes (x, y, z of p).
    static bool containsPoint(const CFrustum& frustum, const Vector4& p);

    // The eight corners (w 1): near-left-top, near-right-top, far-right-top, far-left-top, then
    // the same four at the bottom. False, and out untouched, when three of the planes do not
    // meet in one finite point.
    static bool corners(const CFrustum& frustum, Vector4 out[8]);
};

// The axis-aligned box of the frustum's corners (w 0, made non-degenerate), and the corners
// themselves when cornersOut is given. False, and nothing written, when the corners are unknown.
bool bounds(const CFrustum& frustum, SCollisionAABB& out, Vector4* cornersOut = nullptr);

}  // namespace mgfx
