// Frustum planes from a view-projection matrix, the per-plane support-point tests, corners and
// bounds.
#include "gfx/collision/shape/frustum.h"

#include <cmath>
#include <limits>

#include "gfx/collision/convex/collision_convex.h"
#include "gfx/collision/mesh/collision_mesh_instance.h"
#include "gfx/collision/shape/collision_support.h"
#include "platform/d3d9/d3dx9.h"

namespace mgfx {

namespace {

// The order in which every test visits the planes; the first that rejects ends it.
constexpr std::uint32_t kFrustumTestOrder[CFrustum::kPlaneCount] = {
    CFrustum::kLeft,   CFrustum::kRight, CFrustum::kNear,
    CFrustum::kBottom, CFrustum::kTop,   CFrustum::kFar};

// The three planes that meet in each corner.
constexpr std::uint32_t kFrustumCornerPlanes[8][3] = {
    {CFrustum::kNear, CFrustum::kLeft, CFrustum::kTop},
    {CFrustum::kNear, CFrustum::kRight, CFrustum::kTop},
    {CFrustum::kFar, CFrustum::kRight, CFrustum::kTop},
    {CFrustum::kFar, CFrustum::kLeft, CFrustum::kTop},
    {CFrustum::kNear, CFrustum::kLeft, CFrustum::kBottom},
    {CFrustum::kNear, CFrustum::kRight, CFrustum::kBottom},
    {CFrustum::kFar, CFrustum::kRight, CFrustum::kBottom},
    {CFrustum::kFar, CFrustum::kLeft, CFrustum::kBottom},
};

// Column c of a row-vector matrix: the clip coordinate c of a point is dot(point, column).
Vector4 frustumColumn(const float* m, int c) { return {m[c], m[4 + c], m[8 + c], m[12 + c]}; }

// sign is +1 for a + b and -1 for a - b, d included.
Vector4 frustumSum(const Vector4& a, const Vector4& b, float sign) {
    return {a.x + sign * b.x, a.y + sign * b.y, a.z + sign * b.z, a.w + sign * b.w};
}

// Flips d along with the normal, which swaps the plane's two sides but leaves it in place.
// Negating x, y and z alone would describe a different plane.
Vector4 frustumNegated(const Vector4& v) { return {-v.x, -v.y, -v.z, -v.w}; }

// d is divided along with the normal, so plane distances become true lengths. The negated
// comparison catches a NaN length as well as a zero one, and both give an all-NaN plane. Such a
// plane rejects nothing in the shape and box tests, but makes containsPoint and corners return
// false.
Vector4 frustumUnitPlane(const Vector4& p) {
    const float length = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    if (!(length > 0.0f)) {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        return {nan, nan, nan, nan};
    }
    return {p.x / length, p.y / length, p.z / length, p.w / length};
}

// Positive means outside, since the stored normals point out of the volume. p.w is ignored and
// taken as 1.
float frustumDistance(const Vector4& plane, const Vector4& p) {
    return plane.x * p.x + plane.y * p.y + plane.z * p.z + plane.w;
}

// The shape's point deepest on the inner side of a plane: its support point along -normal.
template <class Shape>
Vector4 frustumDeepest(const Shape& shape, const Vector4& plane) {
    // Going against the outward normal gives the point with the smallest distance to the plane. If
    // even that one is outside, the whole shape is.
    Vector4 s;
    support(shape, Vector4{-plane.x, -plane.y, -plane.z, 0.0f}, s);
    return s;
}
// Convexes and mesh instances have support as a member that takes the output first. These
// non-template overloads win over the template for their exact types.
Vector4 frustumDeepest(const SCollisionConvex& shape, const Vector4& plane) {
    Vector4 s;
    shape.support(s, Vector4{-plane.x, -plane.y, -plane.z, 0.0f});
    return s;
}
Vector4 frustumDeepest(const SCollisionMeshInstance& shape, const Vector4& plane) {
    Vector4 s;
    shape.support(s, Vector4{-plane.x, -plane.y, -plane.z, 0.0f});
    return s;
}

// A shape fails a plane only when its deepest point lies strictly outside it (a NaN does not).
template <class Shape>
bool frustumSupportTest(const CFrustum& frustum, const Shape& shape) {
    // Conservative: true means no single plane separates the shape, not that they overlap. A
    // sphere of radius 1 centred 0.9 beyond two perpendicular planes has a deepest distance of
    // -0.1 to each and passes, though their common edge is about 1.27 away. Merely touching also
    // passes.
    for (const std::uint32_t i : kFrustumTestOrder) {
        const Vector4& plane = frustum.planes[i];
        if (frustumDistance(plane, frustumDeepest(shape, plane)) > 0.0f) return false;
    }
    return true;
}

// Returns zero for a zero or NaN length, where frustumUnitPlane returns NaN, so the cross product
// in setFromMatrixAutoDepth stays defined.
Vector4 frustumUnit3(const Vector4& v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (!(length > 0.0f)) return {0.0f, 0.0f, 0.0f, 0.0f};
    return {v.x / length, v.y / length, v.z / length, 0.0f};
}

}  // namespace

void CFrustum::setFromMatrix(const float* viewProjection, bool reversedDepth, std::uint32_t flags) {
    // A point is inside when -w <= x <= w, -w <= y <= w and its depth is in range, all in clip
    // coordinates. Each inequality is a sum or difference of two columns, hence a plane in the
    // space the matrix maps from.
    const Vector4 x = frustumColumn(viewProjection, 0);
    const Vector4 y = frustumColumn(viewProjection, 1);
    const Vector4 z = frustumColumn(viewProjection, 2);
    const Vector4 w = frustumColumn(viewProjection, 3);
    // Stored negated where needed, so that each normal points out of the volume.
    const Vector4 depthW = frustumSum(z, w, -1.0f);  // z <= w
    // The flag picks the depth range, 0 to w or -w to w; just the bound that is not z <= w depends
    // on it.
    const Vector4 depthOther = (flags & kZeroToOneDepth) != 0
                                   ? frustumNegated(z)                        // z >= 0
                                   : frustumNegated(frustumSum(w, z, 1.0f));  // z >= -w
    // With an identity matrix this is (-1, 0, 0, -1): x = -2 gives distance 1, outside, and x = 0
    // gives -1, inside.
    planes[kLeft] = frustumNegated(frustumSum(w, x, 1.0f));
    planes[kRight] = frustumSum(x, w, -1.0f);
    planes[kBottom] = frustumNegated(frustumSum(w, y, 1.0f));
    planes[kTop] = frustumSum(y, w, -1.0f);
    // Reversed depth only swaps which plane is called near and which far. The volume is the same,
    // but the order of corners follows the names.
    planes[kNear] = reversedDepth ? depthW : depthOther;
    planes[kFar] = reversedDepth ? depthOther : depthW;
    for (std::uint32_t i = 0; i < kPlaneCount; ++i) {
        planes[i] = frustumUnitPlane(planes[i]);
        // intersectsAABB picks its box vertex from these signs, so they must be refreshed whenever
        // the planes change. Zero and NaN components count as not negative.
        negativeAxes[i][0] = 0.0f > planes[i].x;
        negativeAxes[i][1] = 0.0f > planes[i].y;
        negativeAxes[i][2] = 0.0f > planes[i].z;
    }
}

void CFrustum::setFromMatrixAutoDepth(const float* viewProjection, std::uint32_t flags) {
    const float* m = viewProjection;
    // u x v is the view axis seen from the matrix; the depth column's sign along it tells the
    // direction of depth.
    const Vector4 u = frustumUnit3(Vector4{m[0], m[4], m[8], 0.0f});
    // Unit columns free the axis from the projection's horizontal and vertical scale, so the 0.001
    // thresholds below do not depend on the field of view.
    const Vector4 v = frustumUnit3(Vector4{m[1], m[5], m[9], 0.0f});
    const Vector4 axis{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x, 0.0f};
    float sign;
    // One component is enough to read the sign when the depth column is parallel to the axis; the
    // threshold avoids judging by a component that is mostly rounding noise.
    if (std::fabs(axis.x) > 0.001f) {
        sign = axis.x * m[2];
    } else if (std::fabs(axis.y) > 0.001f) {
        sign = axis.y * m[6];
    } else {
        // A view along z: neither x nor y tells anything.
        sign = axis.z * m[10];
    }
    // A sign of exactly zero counts as reversed; a NaN fails the comparison and counts as ordinary
    // depth.
    setFromMatrix(viewProjection, sign >= 0.0f, flags);
}

// Each shape has an overload for both argument orders, running the same conservative test, so the
// order does not affect the result.
bool CFrustum::intersectsShape(const CFrustum& frustum, const SCollisionBox& shape) {
    return frustumSupportTest(frustum, shape);
}
bool CFrustum::intersectsShape(const SCollisionBox& shape, const CFrustum& frustum) {
    return frustumSupportTest(frustum, shape);
}
bool CFrustum::intersectsShape(const CFrustum& frustum, const SCollisionCapsule& shape) {
    return frustumSupportTest(frustum, shape);
}
bool CFrustum::intersectsShape(const SCollisionCapsule& shape, const CFrustum& frustum) {
    return frustumSupportTest(frustum, shape);
}
bool CFrustum::intersectsShape(const CFrustum& frustum, const SCollisionCylinder& shape) {
    return frustumSupportTest(frustum, shape);
}
bool CFrustum::intersectsShape(const SCollisionCylinder& shape, const CFrustum& frustum) {
    return frustumSupportTest(frustum, shape);
}
bool CFrustum::intersectsShape(const CFrustum& frustum, const SCollisionSegment& shape) {
    return frustumSupportTest(frustum, shape);
}
bool CFrustum::intersectsShape(const SCollisionSegment& shape, const CFrustum& frustum) {
    return frustumSupportTest(frustum, shape);
}
bool CFrustum::intersectsShape(const CFrustum& frustum, const SCollisionSphere& shape) {
    return frustumSupportTest(frustum, shape);
}
bool CFrustum::intersectsShape(const SCollisionSphere& shape, const CFrustum& frustum) {
    return frustumSupportTest(frustum, shape);
}
bool CFrustum::intersectsShape(const CFrustum& frustum, const SCollisionTriangle& shape) {
    return frustumSupportTest(frustum, shape);
}
bool CFrustum::intersectsShape(const SCollisionTriangle& shape, const CFrustum& frustum) {
    return frustumSupportTest(frustum, shape);
}
// Here the deepest point comes from the shape's own support member, through the overload of
// frustumDeepest.
bool CFrustum::intersectsShape(const CFrustum& frustum, const SCollisionConvex& shape) {
    return frustumSupportTest(frustum, shape);
}
bool CFrustum::intersectsShape(const SCollisionConvex& shape, const CFrustum& frustum) {
    return frustumSupportTest(frustum, shape);
}
bool CFrustum::intersectsShape(const CFrustum& frustum, const SCollisionMeshInstance& shape) {
    return frustumSupportTest(frustum, shape);
}
bool CFrustum::intersectsShape(const SCollisionMeshInstance& shape, const CFrustum& frustum) {
    return frustumSupportTest(frustum, shape);
}

bool CFrustum::intersectsAABB(const CFrustum& frustum, const SCollisionAABB& box) {
    // Index 1 takes the max corner: the vertex most inside a plane whose normal is negative.
    const Vector4* sides[2] = {&box.min, &box.max};
    for (const std::uint32_t i : kFrustumTestOrder) {
        const bool* negative = frustum.negativeAxes[i];
        const Vector4 p{sides[negative[0]]->x, sides[negative[1]]->y, sides[negative[2]]->z, 0.0f};
        // Stricter than the support test: a box that only touches a plane is rejected. With the
        // plane (1, 0, 0, -1) and min.x = 1 the distance is 0, so the result is false.
        if (frustumDistance(frustum.planes[i], p) >= 0.0f) return false;
    }
    return true;
}
bool CFrustum::intersectsAABB(const SCollisionAABB& box, const CFrustum& frustum) {
    return intersectsAABB(frustum, box);
}

bool CFrustum::crossesPlane(const CFrustum& frustum, const Vector4& plane) {
    Vector4 points[8];
    // Without corners nothing can be ruled out, so the answer is the cautious one.
    if (!corners(frustum, points)) return true;
    int above = 0;
    int below = 0;
    for (const Vector4& p : points) {
        const float s = plane.x * p.x + plane.y * p.y + plane.z * p.z + plane.w * p.w;
        // A corner exactly on the plane counts on both sides. Seven corners above and one on the
        // plane give above = 8, so touching from one side is not a crossing.
        if (s >= 0.0f) ++above;
        if (s <= 0.0f) ++below;
    }
    return above != 8 && below != 8;
}
bool CFrustum::crossesPlane(const Vector4& plane, const CFrustum& frustum) {
    return crossesPlane(frustum, plane);
}

bool CFrustum::containsPoint(const CFrustum& frustum, const Vector4& p) {
    for (const Vector4& plane : frustum.planes) {
        // Points on a plane are inside. The negated form makes a NaN distance fail, the opposite
        // of the support test.
        if (!(frustumDistance(plane, p) <= 0.0f)) return false;
    }
    return true;
}

bool CFrustum::corners(const CFrustum& frustum, Vector4 out[8]) {
    // Solved into a local array first, so a failure at a later corner leaves out untouched.
    Vector4 solved[8];
    for (int k = 0; k < 8; ++k) {
        const Vector4& a = frustum.planes[kFrustumCornerPlanes[k][0]];
        const Vector4& b = frustum.planes[kFrustumCornerPlanes[k][1]];
        const Vector4& c = frustum.planes[kFrustumCornerPlanes[k][2]];
        // p N = (-d_a, -d_b, -d_c, 1) with the three normals as N's first columns.
        const d3d9::D3DXMATRIX n{{{a.x, b.x, c.x, 0.0f},
                                  {a.y, b.y, c.y, 0.0f},
                                  {a.z, b.z, c.z, 0.0f},
                                  {0.0f, 0.0f, 0.0f, 1.0f}}};
        d3d9::D3DXMATRIX inverse;
        // The inverse does not exist when the three normals are linearly dependent, for example
        // when two planes are parallel.
        if (d3d9::D3DXMatrixInverse(&inverse, nullptr, &n) == nullptr) return false;
        // Each normal must satisfy n . p = -d. The trailing 1 meets the identity last row and
        // column, so p comes out with w 1.
        const float r[4] = {-a.w, -b.w, -c.w, 1.0f};
        float p[4];
        for (int col = 0; col < 4; ++col) {
            p[col] = r[0] * inverse.m[0][col] + r[1] * inverse.m[1][col] +
                     r[2] * inverse.m[2][col] + r[3] * inverse.m[3][col];
            // Catches planes made of NaN and overflow from nearly parallel planes, so callers get
            // finite corners or false.
            if (!std::isfinite(p[col])) return false;
        }
        solved[k] = {p[0], p[1], p[2], p[3]};
    }
    for (int k = 0; k < 8; ++k) out[k] = solved[k];
    return true;
}

bool bounds(const CFrustum& frustum, SCollisionAABB& out, Vector4* cornersOut) {
    Vector4 points[8];
    if (!CFrustum::corners(frustum, points)) return false;
    // Seeded with a real corner instead of the origin, which would wrongly stretch the box of a
    // frustum far from it. The loop then leaves w at 0.
    Vector4 hi = points[0];
    Vector4 lo = points[0];
    for (const Vector4& p : points) {
        hi = {std::fmax(hi.x, p.x), std::fmax(hi.y, p.y), std::fmax(hi.z, p.z), 0.0f};
        lo = {std::fmin(lo.x, p.x), std::fmin(lo.y, p.y), std::fmin(lo.z, p.z), 0.0f};
    }
    // Reached only after every corner was solved, so on failure neither out nor cornersOut is
    // written.
    out.set(hi, lo);
    // Optional, sparing a caller that needs both a second solve; the order is that of
    // kFrustumCornerPlanes.
    if (cornersOut != nullptr) {
        for (int k = 0; k < 8; ++k) cornersOut[k] = points[k];
    }
    return true;
}

}  // namespace mgfx
