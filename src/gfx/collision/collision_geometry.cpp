// Segment tests and distances of the collision library.
#include "gfx/collision/collision_geometry.h"

#include <algorithm>
#include <limits>

namespace mgfx {
namespace cgeo {
namespace {

constexpr float kGeoInfinity = std::numeric_limits<float>::infinity();

bool geoInRange(float t) { return t >= 0.0f && t <= 1.0f; }

// Keeps the earlier of two hits in best; true when candidate was taken.
bool geoKeepEarlier(bool found, const Hit& candidate, Hit& best) {
    if (!found || candidate.t >= best.t) return false;
    best = candidate;
    return true;
}

V3 geoAgainst(V3 delta) { return normalized(-delta); }

// The side of an infinite cylinder around a..b, limited to the part between the two ends.
bool geoRayCylinderSide(V3 origin, V3 delta, V3 a, V3 b, float radius, Hit& hit) {
    const V3 u = b - a;
    const float uu = dot(u, u);
    if (!(uu > 0.0f)) return false;
    const V3 m = origin - a;
    const V3 dp = delta - u * (dot(delta, u) / uu);
    const V3 mp = m - u * (dot(m, u) / uu);
    const float qa = dot(dp, dp);
    if (!(qa > 0.0f)) return false;
    const float qb = dot(mp, dp);
    const float qc = dot(mp, mp) - radius * radius;
    const float disc = qb * qb - qa * qc;
    if (disc < 0.0f) return false;
    const float t = (-qb - std::sqrt(disc)) / qa;
    if (!geoInRange(t)) return false;
    const V3 point = origin + delta * t;
    const float s = dot(point - a, u) / uu;
    if (s < 0.0f || s > 1.0f) return false;
    hit.t = t;
    hit.normal = normalized(point - (a + u * s));
    return true;
}

// A flat disc of the given radius around centre with the outward normal n.
bool geoRayDisc(V3 origin, V3 delta, V3 centre, V3 n, float radius, Hit& hit) {
    const float dn = dot(delta, n);
    if (!(dn < 0.0f)) return false;
    const float t = dot(centre - origin, n) / dn;
    if (!geoInRange(t)) return false;
    const V3 offset = origin + delta * t - centre;
    if (dot(offset, offset) > radius * radius) return false;
    hit.t = t;
    hit.normal = n;
    return true;
}

}  // namespace

V3 normalized(V3 a) {
    const float len = length(a);
    if (!(len > 0.0f) || !std::isfinite(len)) return V3{0.0f, 1.0f, 0.0f};
    return a * (1.0f / len);
}

V3 rotate(const float* q, V3 v) {
    const V3 u{q[0], q[1], q[2]};
    const V3 t = cross(u, v) * 2.0f;
    return v + t * q[3] + cross(u, t);
}

V3 rotateInverse(const float* q, V3 v) {
    const float conjugate[4] = {-q[0], -q[1], -q[2], q[3]};
    return rotate(conjugate, v);
}

bool raySphere(V3 origin, V3 delta, V3 centre, float radius, Hit& hit) {
    const V3 m = origin - centre;
    const float c = dot(m, m) - radius * radius;
    if (c <= 0.0f) {
        hit.t = 0.0f;
        hit.normal = geoAgainst(delta);
        return true;
    }
    const float a = dot(delta, delta);
    const float b = dot(m, delta);
    if (!(a > 0.0f) || b >= 0.0f) return false;
    const float disc = b * b - a * c;
    if (disc < 0.0f) return false;
    const float t = (-b - std::sqrt(disc)) / a;
    if (!geoInRange(t)) return false;
    hit.t = t;
    hit.normal = normalized(origin + delta * t - centre);
    return true;
}

bool rayCapsule(V3 origin, V3 delta, V3 a, V3 b, float radius, Hit& hit) {
    if (segmentPointDistance(a, b, origin) <= radius) {
        hit.t = 0.0f;
        hit.normal = geoAgainst(delta);
        return true;
    }
    Hit best;
    best.t = kGeoInfinity;
    Hit candidate;
    geoKeepEarlier(geoRayCylinderSide(origin, delta, a, b, radius, candidate), candidate, best);
    geoKeepEarlier(raySphere(origin, delta, a, radius, candidate), candidate, best);
    geoKeepEarlier(raySphere(origin, delta, b, radius, candidate), candidate, best);
    if (!(best.t <= 1.0f)) return false;
    hit = best;
    return true;
}

bool rayCylinder(V3 origin, V3 delta, V3 a, V3 b, float radius, Hit& hit) {
    const V3 u = b - a;
    const float uu = dot(u, u);
    if (uu > 0.0f) {
        const V3 m = origin - a;
        const float s = dot(m, u) / uu;
        const V3 perp = m - u * s;
        if (s >= 0.0f && s <= 1.0f && dot(perp, perp) <= radius * radius) {
            hit.t = 0.0f;
            hit.normal = geoAgainst(delta);
            return true;
        }
    }
    const V3 axis = normalized(u);
    Hit best;
    best.t = kGeoInfinity;
    Hit candidate;
    geoKeepEarlier(geoRayCylinderSide(origin, delta, a, b, radius, candidate), candidate, best);
    geoKeepEarlier(geoRayDisc(origin, delta, a, -axis, radius, candidate), candidate, best);
    geoKeepEarlier(geoRayDisc(origin, delta, b, axis, radius, candidate), candidate, best);
    if (!(best.t <= 1.0f)) return false;
    hit = best;
    return true;
}

bool rayBox(V3 origin, V3 delta, V3 centre, const Basis& axes, V3 half, Hit& hit) {
    const V3 o = axes.toLocal(origin - centre);
    const V3 d = axes.toLocal(delta);
    const float ol[3] = {o.x, o.y, o.z};
    const float dl[3] = {d.x, d.y, d.z};
    const float hl[3] = {half.x, half.y, half.z};
    if (std::fabs(ol[0]) <= hl[0] && std::fabs(ol[1]) <= hl[1] && std::fabs(ol[2]) <= hl[2]) {
        hit.t = 0.0f;
        hit.normal = geoAgainst(delta);
        return true;
    }
    float enter = -kGeoInfinity, leave = kGeoInfinity;
    int axis = -1;
    float side = 1.0f;
    for (int i = 0; i < 3; ++i) {
        if (dl[i] == 0.0f) {
            if (std::fabs(ol[i]) > hl[i]) return false;
            continue;
        }
        const float t1 = (-hl[i] - ol[i]) / dl[i];
        const float t2 = (hl[i] - ol[i]) / dl[i];
        const float nearT = std::min(t1, t2), farT = std::max(t1, t2);
        if (nearT > enter) {
            enter = nearT;
            axis = i;
            side = dl[i] > 0.0f ? -1.0f : 1.0f;
        }
        leave = std::min(leave, farT);
    }
    if (axis < 0 || !(enter <= leave) || !geoInRange(enter)) return false;
    hit.t = enter;
    hit.normal = axes.r[axis] * side;
    return true;
}

bool rayTriangle(V3 origin, V3 delta, V3 v0, V3 v1, V3 v2, Hit& hit) {
    const V3 e1 = v1 - v0, e2 = v2 - v0;
    const V3 p = cross(delta, e2);
    const float det = dot(e1, p);
    if (!(det != 0.0f)) return false;
    const float inv = 1.0f / det;
    const V3 s = origin - v0;
    const float u = dot(s, p) * inv;
    if (!(u >= 0.0f && u <= 1.0f)) return false;
    const V3 q = cross(s, e1);
    const float v = dot(delta, q) * inv;
    if (!(v >= 0.0f && u + v <= 1.0f)) return false;
    const float t = dot(e2, q) * inv;
    if (!geoInRange(t)) return false;
    V3 n = normalized(cross(e1, e2));
    if (dot(n, delta) > 0.0f) n = -n;
    hit.t = t;
    hit.normal = n;
    return true;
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
            s = denom > 0.0f ? std::clamp((bb * ff - cc * ee) / denom, 0.0f, 1.0f) : 0.0f;
            t = (bb * s + ff) / ee;
            if (t < 0.0f) {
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
    const V3 outside{std::max(std::fabs(l.x) - half.x, 0.0f),
                     std::max(std::fabs(l.y) - half.y, 0.0f),
                     std::max(std::fabs(l.z) - half.z, 0.0f)};
    return length(outside);
}

float pointTriangleDistance(V3 p, V3 a, V3 b, V3 c) {
    const V3 ab = b - a, ac = c - a, ap = p - a;
    const float d1 = dot(ab, ap), d2 = dot(ac, ap);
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
