// Shape transforms by a matrix, bounding boxes and box face planes.
#include "gfx/collision/shape/collision_transform.h"

#include <cmath>

#include "gfx/collision/shape/collision_support.h"
#include "gfx/collision/shape/collision_vector.h"

namespace mgfx {

namespace {

// Moves collision shapes through a matrix in place, computes their axis-aligned bounds, and reads
// or rebuilds the rotation and scale of a placement matrix. Points are multiplied as row vectors
// with w 1, axes are turned and renormalised, and sizes are multiplied by one column length, so a
// placement is expected to scale uniformly. Box bounds come from support points, while the other
// shapes use direct formulas. Nothing is kept between calls.
float xformDot3(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vector4 xformAdd(const Vector4& a, const Vector4& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
Vector4 xformSub(const Vector4& a, const Vector4& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
Vector4 xformScale(const Vector4& v, float s) { return {v.x * s, v.y * s, v.z * s, v.w * s}; }

// (x, y, z, 1) M, all four components.
Vector4 xformPoint(const Vector4& p, const Matrix4& m) { return m.transform(toPoint(p)); }

// (x, y, z) R, renormalised over x, y, z; w kept.
Vector4 xformTurnedAxis(const Vector4& v, const Matrix4& m) {
    // The scale must leave the axis because the callers apply it to the half lengths; keeping it
    // in both would count it twice. A vector turned to zero length would divide by zero.
    const Vector4 r = m.rotateVector(v);
    const float length = std::sqrt(xformDot3(r, r));
    return {r.x / length, r.y / length, r.z / length, v.w};
}

// Writes x, y and z only; the w of both corners stays as the caller had it.
void xformSetCorners(SCollisionAABB& out, const Vector4& maxCorner, const Vector4& minCorner) {
    out.max.x = maxCorner.x;
    out.max.y = maxCorner.y;
    out.max.z = maxCorner.z;
    out.min.x = minCorner.x;
    out.min.y = minCorner.y;
    out.min.z = minCorner.z;
}

// Per axis the support points in +axis and -axis.
template <typename Shape>
void xformBoundsBySupport(const Shape& shape, SCollisionAABB& out) {
    Vector4 maxCorner{0, 0, 0, 0};
    Vector4 minCorner{0, 0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        Vector4 d{0, 0, 0, 0};
        Vector4 p;
        // Only component i of each support point is kept, so ties on the other two axes do not
        // matter. Overwriting the same component with -1 below keeps d a unit vector along one
        // axis.
        d.data()[i] = 1.0f;
        support(shape, d, p);
        maxCorner.data()[i] = p.data()[i];
        d.data()[i] = -1.0f;
        support(shape, d, p);
        minCorner.data()[i] = p.data()[i];
    }
    xformSetCorners(out, maxCorner, minCorner);
}

}  // namespace

void transform(SCollisionBox& box, const Matrix4& m) {
    // The centre keeps the w that the matrix yields, whereas triangle, segment and ray points are
    // set back to w 0.
    box.centre = xformPoint(box.centre, m);
    for (Vector4& axis : box.axes) axis = xformTurnedAxis(axis, m);
    const float scale = columnLength(m);
    box.halfExtents.x *= scale;
    box.halfExtents.y *= scale;
    box.halfExtents.z *= scale;
}

void transform(SCollisionCapsule& capsule, const Matrix4& m) {
    capsule.centre = xformPoint(capsule.centre, m);
    capsule.axis = xformTurnedAxis(capsule.axis, m);
    const float scale = columnLength(m);
    capsule.halfLength *= scale;
    capsule.radius *= scale;
}

void transform(SCollisionCylinder& cylinder, const Matrix4& m) {
    cylinder.centre = xformPoint(cylinder.centre, m);
    cylinder.axis = xformTurnedAxis(cylinder.axis, m);
    const float scale = columnLength(m);
    cylinder.halfHeight *= scale;
    cylinder.radius *= scale;
}

void transform(SCollisionSphere& sphere, const Matrix4& m) {
    sphere.centre = xformPoint(sphere.centre, m);
    sphere.radius *= columnLength(m);
}

void transform(SCollisionTriangle& triangle, const Matrix4& m) {
    for (Vector4& v : triangle.vertices) {
        v = xformPoint(v, m);
        v.w = 0.0f;
    }
    // Has to follow the loop, since the plane depends on all three moved vertices.
    triangle.computePlane();
}

void transform(SCollisionSegment& segment, const Matrix4& m) {
    segment.p0 = xformPoint(segment.p0, m);
    segment.p0.w = 0.0f;
    segment.p1 = xformPoint(segment.p1, m);
    segment.p1.w = 0.0f;
}

void transform(SCollisionRay& ray, const Matrix4& m) {
    ray.origin = xformPoint(ray.origin, m);
    ray.origin.w = 0.0f;
    ray.direction = xformTurnedAxis(ray.direction, m);
}

void transform(SCollisionAABB& box, const Matrix4& m) {
    // Each corner is multiplied with its own stored w, so the translation counts only as far as w
    // says. Rotated placements go through placedBounds, which uses an oriented box.
    box.max = m.transform(box.max);
    box.min = m.transform(box.min);
}

void bounds(const SCollisionBox& box, SCollisionAABB& out) { xformBoundsBySupport(box, out); }

void bounds(const SCollisionCapsule& capsule, SCollisionAABB& out) {
    const Vector4 e0 = capsule.endPoint(false);
    const Vector4 e1 = capsule.endPoint(true);
    const float r = capsule.radius;
    xformSetCorners(out,
                    {maxOf(e0.x, e1.x) + r, maxOf(e0.y, e1.y) + r, maxOf(e0.z, e1.z) + r, 0.0f},
                    {minOf(e0.x, e1.x) - r, minOf(e0.y, e1.y) - r, minOf(e0.z, e1.z) - r, 0.0f});
}

// Exact, not through support: support answers the cap centre for a direction within its
// along-axis band, which would leave the rim of a nearly upright cylinder outside.
void bounds(const SCollisionCylinder& cylinder, SCollisionAABB& out) {
    Vector4 maxCorner{0, 0, 0, 0};
    Vector4 minCorner{0, 0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        const float a = cylinder.axis.data()[i];
        // With a unit axis, the rim reaches radius * sqrt(1 - a * a) along world axis i. Rounding
        // can push a * a just over 1, and the clamp keeps the root from giving NaN. Axis (0.6,
        // 0.8, 0), half height 2 and radius 0.5 give reaches 1.6, 1.9 and 0.5.
        const float across = std::sqrt(maxOf(0.0f, 1.0f - a * a));
        const float e = cylinder.halfHeight * std::fabs(a) + cylinder.radius * across;
        maxCorner.data()[i] = cylinder.centre.data()[i] + e;
        minCorner.data()[i] = cylinder.centre.data()[i] - e;
    }
    xformSetCorners(out, maxCorner, minCorner);
}

void bounds(const SCollisionSphere& sphere, SCollisionAABB& out) {
    const Vector4& c = sphere.centre;
    const float r = sphere.radius;
    xformSetCorners(out, {c.x + r, c.y + r, c.z + r, 0.0f}, {c.x - r, c.y - r, c.z - r, 0.0f});
}

void bounds(const SCollisionTriangle& triangle, SCollisionAABB& out) {
    const Vector4* v = triangle.vertices;
    Vector4 maxCorner{0, 0, 0, 0};
    Vector4 minCorner{0, 0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        const float a = v[0].data()[i], b = v[1].data()[i], c = v[2].data()[i];
        maxCorner.data()[i] = maxOf(a, maxOf(b, c));
        minCorner.data()[i] = minOf(a, minOf(b, c));
    }
    xformSetCorners(out, maxCorner, minCorner);
}

void bounds(const SCollisionSegment& segment, SCollisionAABB& out) {
    for (int i = 0; i < 3; ++i) {
        const float a = segment.p0.data()[i], b = segment.p1.data()[i];
        out.max.data()[i] = a < b ? b : a;
        out.min.data()[i] = a < b ? a : b;
    }
    // A segment along a world axis has no extent on the other two, so this runs once both corners
    // are complete.
    out.makeNonDegenerate();
}

void placedBounds(const SCollisionAABB& local, const Matrix4& m, SCollisionAABB& out) {
    SCollisionBox box;
    // local is read only here, before out is written. The result encloses the turned box and can
    // be larger than the original: a cube of half extent 1 turned 45 degrees about z reaches 1.414
    // in x and y.
    box.fromAABB(local);
    transform(box, m);
    bounds(box, out);
}

Vector4 placementOrientation(const Matrix4& m, float scale) {
    Matrix4 r = m;
    // scale must be nonzero. Dividing it out leaves unit rows for the quaternion conversion: with
    // scale 2, a row (0, 2, 0) becomes (0, 1, 0).
    const float inverseScale = 1.0f / scale;
    for (int row = 0; row < 4; ++row) {
        for (int c = 0; c < 3; ++c) r(row, c) *= inverseScale;
    }
    Vector4 q;
    quaternionFromRotationMatrix(q.data(), r.data());
    return q;
}

void setPlacementOrientation(Matrix4& m, float scale, const Vector4& q) {
    const float s[3] = {scale, scale, scale};
    // Copied first because the composition overwrites m; the translation is all that survives of
    // the old matrix.
    const float t[3] = {m(3, 0), m(3, 1), m(3, 2)};
    composeScaleRotationTranslation(m.data(), s, q.data(), t);
}

void scalePlacement(Matrix4& m, float& scale, const Vector4& s) {
    // Follows s.x alone, so it matches the matrix only when the three factors are equal: 2 scaled
    // by (3, 3, 3) gives 6.
    scale *= s.x;
    Matrix4 scaling;
    matrix4Scale(scaling.data(), s.data());
    multiplyMatrix(m.data(), scaling.data(), m.data());
}

void facePlanes(const SCollisionBox& box, Vector4 out[6]) {
    Vector4 reach{0, 0, 0, 0};
    for (int j = 0; j < 3; ++j) {
        reach = xformAdd(reach, xformScale(box.axes[j], box.halfExtents.data()[j]));
    }
    // high lies on all three + faces and low on all three - faces, so two points fix six planes.
    // Normals point outwards and inside points give negative values: half extents (1, 2, 3) at the
    // origin yield (1, 0, 0, -1) and (-1, 0, 0, -1) for the first axis.
    const Vector4 high = xformAdd(box.centre, reach);
    const Vector4 low = xformSub(box.centre, reach);
    for (int i = 0; i < 3; ++i) {
        const Vector4& a = box.axes[i];
        out[2 * i] = Vector4{a.x, a.y, a.z, -xformDot3(a, high)};
        out[2 * i + 1] = Vector4{-a.x, -a.y, -a.z, xformDot3(a, low)};
    }
}

}  // namespace mgfx
