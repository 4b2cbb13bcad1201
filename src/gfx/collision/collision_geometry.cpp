// Vector helpers and distances of the collision library.
#include "gfx/collision/collision_geometry.h"

#include <algorithm>

namespace mgfx {
namespace cgeo {

// Measures how far points and segments lie from segments, boxes and triangles, and turns vectors
// by quaternions. A distance comes from clamping a projection or picking the nearest feature, and
// is zero on contact. Nothing is kept between calls. Quaternions must have unit length, since
// neither rotation normalizes them. Tests written as !(x > 0) also catch NaN.
V3 normalized(V3 a) {
    const float len = length(a);
    if (!(len > 0.0f) || !std::isfinite(len)) return V3{0.0f, 1.0f, 0.0f};
    return a * (1.0f / len);
}

// Uses two cross products instead of a matrix. With q = (0, 0.7071, 0, 0.7071) and v = (1, 0, 0),
// t is (0, 0, -1.4142) and the result (0, 0, -1).
V3 rotate(const float* q, V3 v) {
    const V3 u{q[0], q[1], q[2]};
    const V3 t = cross(u, v) * 2.0f;
    return v + t * q[3] + cross(u, t);
}

V3 rotateInverse(const float* q, V3 v) {
    const float conjugate[4] = {-q[0], -q[1], -q[2], q[3]};
    return rotate(conjugate, v);
}

V3 closestOnSegment(V3 a, V3 b, V3 p) {
    const V3 u = b - a;
    const float uu = dot(u, u);
    if (!(uu > 0.0f)) return a;
    const float s = std::clamp(dot(p - a, u) / uu, 0.0f, 1.0f);
    return a + u * s;
}

float segmentPointDistance(V3 a, V3 b, V3 p) { return length(p - closestOnSegment(a, b, p)); }

float segmentSegmentDistance(V3 a0, V3 a1, V3 b0, V3 b1) {
    const V3 d1 = a1 - a0, d2 = b1 - b0, r = a0 - b0;
    const float aa = dot(d1, d1), ee = dot(d2, d2), ff = dot(d2, r);
    float s = 0.0f, t = 0.0f;
    if (!(aa > 0.0f) && !(ee > 0.0f)) return length(r);
    if (!(aa > 0.0f)) {
        t = std::clamp(ff / ee, 0.0f, 1.0f);
    } else {
        const float cc = dot(d1, r);
        if (!(ee > 0.0f)) {
            s = std::clamp(-cc / aa, 0.0f, 1.0f);
        } else {
            const float bb = dot(d1, d2);
            const float denom = aa * ee - bb * bb;
            // Parallel segments have no single nearest pair, so s starts at 0 and t follows from
            // it.
            s = denom > 0.0f ? std::clamp((bb * ff - cc * ee) / denom, 0.0f, 1.0f) : 0.0f;
            t = (bb * s + ff) / ee;
            if (t < 0.0f) {
                // Clamping t moves the nearest point on the first segment, so s is solved again
                // for that end.
                t = 0.0f;
                s = std::clamp(-cc / aa, 0.0f, 1.0f);
            } else if (t > 1.0f) {
                t = 1.0f;
                s = std::clamp((bb - cc) / aa, 0.0f, 1.0f);
            }
        }
    }
    return length((a0 + d1 * s) - (b0 + d2 * t));
}

float pointBoxDistance(V3 p, V3 centre, const Basis& axes, V3 half) {
    const V3 l = axes.toLocal(p - centre);
    // Each axis counts only the part beyond its face: local (3, 0.5, -2) with half extents of 1
    // gives (2, 0, 1), and a point inside gives 0.
    const V3 outside{std::max(std::fabs(l.x) - half.x, 0.0f),
                     std::max(std::fabs(l.y) - half.y, 0.0f),
                     std::max(std::fabs(l.z) - half.z, 0.0f)};
    return length(outside);
}

float pointTriangleDistance(V3 p, V3 a, V3 b, V3 c) {
    const V3 ab = b - a, ac = c - a, ap = p - a;
    const float d1 = dot(ab, ap), d2 = dot(ac, ap);
    // Corners and edges are ruled out one by one, so the order matters: the face projection at the
    // end holds only once they have all failed.
    if (d1 <= 0.0f && d2 <= 0.0f) return length(ap);
    const V3 bp = p - b;
    const float d3 = dot(ab, bp), d4 = dot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3) return length(bp);
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) return length(p - (a + ab * (d1 / (d1 - d3))));
    const V3 cp = p - c;
    const float d5 = dot(ab, cp), d6 = dot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6) return length(cp);
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) return length(p - (a + ac * (d2 / (d2 - d6))));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && d4 - d3 >= 0.0f && d5 - d6 >= 0.0f) {
        return length(p - (b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)))));
    }
    const float sum = va + vb + vc;
    if (!(sum != 0.0f) || !std::isfinite(1.0f / sum)) {
        // A degenerate triangle: the nearest of its edges.
        return std::min({segmentPointDistance(a, b, p), segmentPointDistance(b, c, p),
                         segmentPointDistance(c, a, p)});
    }
    const float v = vb / sum, w = vc / sum;
    return length(p - (a + ab * v + ac * w));
}

}  // namespace cgeo
}  // namespace mgfx
