// Small vector and plane functions shared by the collision shapes and queries.
//
// Single precision throughout. A plane is (a, b, c, d): the signed distance of p is
// a p.x + b p.y + c p.z + d. Pure functions: no state, no allocation, no failure.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "gfx/model/gfx_math.h"

namespace mgfx {

struct SCollisionAABB;

// Positions, margins and coincidence; near-zero directions and weights.
inline constexpr float kCollisionTolerance = 0.0011920929f;
inline constexpr float kCollisionSmallTolerance = 0.000011920929f;

inline Vector4 toPoint(const Vector4& v) { return {v.x, v.y, v.z, 1.0f}; }
inline float dot4(const Vector4& a, const Vector4& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
// A plane against a point with w 1: strictly on the normal's side.
inline bool isPositive4(const Vector4& plane, const Vector4& p) { return dot4(plane, p) > 0.0f; }
inline Vector4 normalizePlane(const Vector4& p) {
    const float length = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    return {p.x / length, p.y / length, p.z / length, p.w / length};
}
inline Vector4 cross(const Vector4& a, const Vector4& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}
// The point's w is ignored.
inline float planeDistance(const Vector4& plane, const Vector4& p) {
    return plane.x * p.x + plane.y * p.y + plane.z * p.z + plane.w;
}
inline Vector4 planeFromNormalAndPoint(const Vector4& n, const Vector4& p) {
    return {n.x, n.y, n.z, -(n.x * p.x + n.y * p.y + n.z * p.z)};
}
// Unit normal of (p1 - p0) x (p2 - p0) and d = -n . p0. Collinear points give the zero plane;
// NaN input gives NaN.
Vector4 planeFromPoints(const Vector4& p0, const Vector4& p1, const Vector4& p2);
// p - planeDistance(plane, p) n, w 0.
inline Vector4 projectOntoPlane(const Vector4& p, const Vector4& plane) {
    const float s = planeDistance(plane, p);
    return {p.x - s * plane.x, p.y - s * plane.y, p.z - s * plane.z, 0.0f};
}
// d -= n . t.
inline Vector4 translatePlane(const Vector4& plane, const Vector4& t) {
    return {plane.x, plane.y, plane.z, plane.w - (plane.x * t.x + plane.y * t.y + plane.z * t.z)};
}
inline Vector4 negate3(const Vector4& v) { return {-v.x, -v.y, -v.z, v.w}; }
inline void negate3InPlace(Vector4& v) {
    v.x = -v.x;
    v.y = -v.y;
    v.z = -v.z;
}
inline Vector4 abs4(const Vector4& v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z), std::fabs(v.w)};
}
// Each of x, y and z of a within [b - tol, b + tol].
inline bool nearlyEqual3(const Vector4& a, const Vector4& b, float tol) {
    return b.x - tol <= a.x && a.x <= b.x + tol && b.y - tol <= a.y && a.y <= b.y + tol &&
           b.z - tol <= a.z && a.z <= b.z + tol;
}
inline float distanceSquared3(const Vector4& a, const Vector4& b) {
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}
// All four exactly equal; false when any comparison is unordered.
inline bool equals4(const Vector4& a, const Vector4& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
// Exponent all ones and mantissa not zero, read from the bits.
inline bool isNaN(float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return (bits & 0x7f800000u) == 0x7f800000u && (bits & 0x007fffffu) != 0u;
}
inline bool hasNaN4(const Vector4& v) {
    return isNaN(v.x) || isNaN(v.y) || isNaN(v.z) || isNaN(v.w);
}
inline bool withinTolerance(float a, float b, float tol) { return b - tol <= a && a <= b + tol; }
inline bool withinSymmetric(float x, float tol) { return -tol <= x && x <= tol; }
inline bool insideCube(const Vector4& p, float h) {
    return std::fabs(p.x) <= h && std::fabs(p.y) <= h && std::fabs(p.z) <= h;
}
// min[axis] - tolerance < x < max[axis] + tolerance, both strict; axis 0, 1 or 2.
bool insideSlab(const SCollisionAABB& box, float x, int axis);
inline float maxOf(float a, float b) { return a > b ? a : b; }
inline float minOf(float a, float b) { return a < b ? a : b; }
// Ties go to the later index.
inline int indexOfLargest3(const Vector4& v) {
    const float* x = v.data();
    const int i = x[1] > x[0] ? 1 : 0;
    return x[i] > x[2] ? i : 2;
}
inline int indexOfSmallest3(const Vector4& v) {
    const float* x = v.data();
    const int i = x[0] > x[1] ? 1 : 0;
    return x[2] > x[i] ? i : 2;
}
inline float signOf(bool flag) { return flag ? 1.0f : -1.0f; }
// The length of column 0: the scale of a uniformly scaled matrix.
inline float columnLength(const Matrix4& m) {
    return std::sqrt(m.m[0] * m.m[0] + m.m[4] * m.m[4] + m.m[8] * m.m[8]);
}

}  // namespace mgfx
