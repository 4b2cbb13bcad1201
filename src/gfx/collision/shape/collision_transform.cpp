// Shape transforms by a matrix, bounding boxes and box face planes.
#include "gfx/collision/shape/collision_transform.h"

#include <cmath>

#include "gfx/collision/shape/collision_vector.h"

namespace mgfx {

namespace {

constexpr float kXformAlongAxisLow = 1.0f - kCollisionSmallTolerance;
constexpr float kXformAlongAxisHigh = 1.0f + kCollisionSmallTolerance;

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
    const Vector4 r = m.rotateVector(v);
    const float length = std::sqrt(xformDot3(r, r));
    return {r.x / length, r.y / length, r.z / length, v.w};
}

// centre + sum s_i halfExtent_i axis_i, s_i the sign of d . axis_i (-1 for 0).
Vector4 xformBoxSupport(const SCollisionBox& box, const Vector4& d) {
    Vector4 p = box.centre;
    for (int i = 0; i < 3; ++i) {
        const float s = signOf(xformDot3(d, box.axes[i]) > 0.0f);
        p = xformAdd(p, xformScale(box.axes[i], s * box.halfExtents.data()[i]));
    }
    return p;
}

// A point on the rim of the cap on d's side, or the cap centre when d runs along the axis.
Vector4 xformCylinderSupport(const SCollisionCylinder& cylinder, const Vector4& d) {
    const float f = xformDot3(cylinder.axis, d);
    const Vector4 cap = xformScale(cylinder.axis, signOf(f > 0.0f) * cylinder.halfHeight);
    const float along = std::fabs(f);
    if (along >= kXformAlongAxisLow && along <= kXformAlongAxisHigh) {
        return xformAdd(cylinder.centre, cap);
    }
    const Vector4 q = xformSub(xformAdd(cylinder.centre, d), xformScale(cylinder.axis, f));
    if (equals4(q, cylinder.centre)) return xformAdd(cylinder.centre, cap);
    const Vector4 across = xformSub(q, cylinder.centre);
    const float length = std::sqrt(xformDot3(across, across));
    const Vector4 u{across.x / length, across.y / length, across.z / length, 0.0f};
    return xformAdd(xformAdd(cylinder.centre, xformScale(u, cylinder.radius)), cap);
}

void xformSetCorners(SCollisionAABB& out, const Vector4& maxCorner, const Vector4& minCorner) {
    out.max.x = maxCorner.x;
    out.max.y = maxCorner.y;
    out.max.z = maxCorner.z;
    out.min.x = minCorner.x;
    out.min.y = minCorner.y;
    out.min.z = minCorner.z;
}

// Per axis the support points in +axis and -axis.
template <typename Shape, typename Support>
void xformBoundsBySupport(const Shape& shape, Support support, SCollisionAABB& out) {
    Vector4 maxCorner{0, 0, 0, 0};
    Vector4 minCorner{0, 0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        Vector4 d{0, 0, 0, 0};
        d.data()[i] = 1.0f;
        maxCorner.data()[i] = support(shape, d).data()[i];
        d.data()[i] = -1.0f;
        minCorner.data()[i] = support(shape, d).data()[i];
    }
    xformSetCorners(out, maxCorner, minCorner);
}

}  // namespace

void transform(SCollisionBox& box, const Matrix4& m) {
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
    box.max = m.transform(box.max);
    box.min = m.transform(box.min);
}

void bounds(const SCollisionBox& box, SCollisionAABB& out) {
    xformBoundsBySupport(box, xformBoxSupport, out);
}

void bounds(const SCollisionCapsule& capsule, SCollisionAABB& out) {
    const Vector4 e0 = capsule.endPoint(false);
    const Vector4 e1 = capsule.endPoint(true);
    const float r = capsule.radius;
    xformSetCorners(out,
                    {maxOf(e0.x, e1.x) + r, maxOf(e0.y, e1.y) + r, maxOf(e0.z, e1.z) + r, 0.0f},
                    {minOf(e0.x, e1.x) - r, minOf(e0.y, e1.y) - r, minOf(e0.z, e1.z) - r, 0.0f});
}

void bounds(const SCollisionCylinder& cylinder, SCollisionAABB& out) {
    xformBoundsBySupport(cylinder, xformCylinderSupport, out);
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
    out.makeNonDegenerate();
}

void facePlanes(const SCollisionBox& box, Vector4 out[6]) {
    Vector4 reach{0, 0, 0, 0};
    for (int j = 0; j < 3; ++j) {
        reach = xformAdd(reach, xformScale(box.axes[j], box.halfExtents.data()[j]));
    }
    const Vector4 high = xformAdd(box.centre, reach);
    const Vector4 low = xformSub(box.centre, reach);
    for (int i = 0; i < 3; ++i) {
        const Vector4& a = box.axes[i];
        out[2 * i] = Vector4{a.x, a.y, a.z, -xformDot3(a, high)};
        out[2 * i + 1] = Vector4{-a.x, -a.y, -a.z, xformDot3(a, low)};
    }
}

}  // namespace mgfx
