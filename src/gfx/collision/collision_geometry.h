// Small vector geometry of the collision library: rotations, frames and the distances between
// segments and convex shapes. Private to src/gfx/collision. Pure functions.
#pragma once

#include <cmath>

namespace mgfx {
namespace cgeo {

struct V3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

inline V3 v3(float x, float y, float z) { return V3{x, y, z}; }
inline V3 v3(const float* p) { return V3{p[0], p[1], p[2]}; }
inline V3 operator+(V3 a, V3 b) { return V3{a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3 operator-(V3 a, V3 b) { return V3{a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 operator-(V3 a) { return V3{-a.x, -a.y, -a.z}; }
inline V3 operator*(V3 a, float s) { return V3{a.x * s, a.y * s, a.z * s}; }
inline float dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline V3 cross(V3 a, V3 b) {
    return V3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float length(V3 a) { return std::sqrt(dot(a, a)); }
// a / |a|, or (0, 1, 0) for a zero or non-finite vector.
V3 normalized(V3 a);

// q (x, y, z, w) applied to v, and its inverse.
V3 rotate(const float* q, V3 v);
V3 rotateInverse(const float* q, V3 v);

// Rows of a 3 x 3 rotation in the row-vector convention: local v becomes v.x r0 + v.y r1 + v.z r2.
struct Basis {
    V3 r[3] = {V3{1, 0, 0}, V3{0, 1, 0}, V3{0, 0, 1}};
    V3 toWorld(V3 v) const { return r[0] * v.x + r[1] * v.y + r[2] * v.z; }
    V3 toLocal(V3 v) const { return V3{dot(v, r[0]), dot(v, r[1]), dot(v, r[2])}; }
};

// A segment's hit: t in [0, 1] along it, the unit normal facing its start, the point.
struct Hit {
    float t = 0.0f;
    V3 normal;
    V3 point;
};

V3 closestOnSegment(V3 a, V3 b, V3 p);
float segmentPointDistance(V3 a, V3 b, V3 p);
float segmentSegmentDistance(V3 a0, V3 a1, V3 b0, V3 b1);
float pointBoxDistance(V3 p, V3 centre, const Basis& axes, V3 half);
float pointTriangleDistance(V3 p, V3 v0, V3 v1, V3 v2);

// The least of a convex function of t over [0, 1] (golden-section search).
template <class F>
float minimumOverSegment(F f) {
    constexpr float kRatio = 0.618034f;
    float lo = 0.0f, hi = 1.0f;
    float m1 = hi - kRatio * (hi - lo), m2 = lo + kRatio * (hi - lo);
    float f1 = f(m1), f2 = f(m2);
    for (int i = 0; i < 40; ++i) {
        if (f1 <= f2) {
            hi = m2;
            m2 = m1;
            f2 = f1;
            m1 = hi - kRatio * (hi - lo);
            f1 = f(m1);
        } else {
            lo = m1;
            m1 = m2;
            f1 = f2;
            m2 = lo + kRatio * (hi - lo);
            f2 = f(m2);
        }
    }
    float best = f1 < f2 ? f1 : f2;
    const float e0 = f(0.0f), e1 = f(1.0f);
    if (e0 < best) best = e0;
    if (e1 < best) best = e1;
    return best;
}

}  // namespace cgeo
}  // namespace mgfx
