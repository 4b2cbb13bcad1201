// Seeded property checks of the shape queries: support points, closest points, containment and
// bounds, each held against an analytic answer and a sampled surface, before and after a random
// rigid or uniformly scaled move.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "gfx/collision/shape/collision_point.h"
#include "gfx/collision/shape/collision_shape.h"
#include "gfx/collision/shape/collision_support.h"
#include "gfx/collision/shape/collision_transform.h"

namespace mgfx {
namespace shape_property_test {

// runKind adds a per-kind offset to this and runs all of a kind's cases from one generator. Case n
// therefore depends on the draws of the cases before it, and adding or removing one draw changes
// every later case of that kind.
constexpr std::uint32_t kSeed = 0x5eed2024u;
constexpr int kCasesPerKind = 200;
// Float error of the queries relative to the largest coordinate involved.
constexpr double kRelativeTolerance = 2e-5;
// The box kinds count points within this distance outside as inside.
constexpr double kContainMargin = 0.0011920929;
// A cylinder's support snaps to the cap centre when |axis . d| is within this of 1.
constexpr double kAlongAxisBand = 2e-5;

// Double-precision points for the reference answers.
struct PV {
    double x, y, z;
};
PV operator+(PV a, PV b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
PV operator-(PV a, PV b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
PV operator*(PV a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double dot(PV a, PV b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
PV crossOf(PV a, PV b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double len(PV a) { return std::sqrt(dot(a, a)); }
PV unit(PV a) { return a * (1.0 / len(a)); }
PV axisPV(int i, double s) {
    PV v{0, 0, 0};
    (i == 0 ? v.x : i == 1 ? v.y : v.z) = s;
    return v;
}
double coord(PV v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }
PV fromV(const Vector4& v) { return {v.x, v.y, v.z}; }
// Rounding to float happens here. The reference functions read the shape's stored floats back
// through fromV, so they describe the rounded shape and not the doubles it was drawn from.
Vector4 toV(PV p, float w = 0.0f) {
    return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z), w};
}

// Portable uniform draws from the raw generator output.
double uniform(std::mt19937& g, double lo, double hi) {
    // The divisor is 2^32, so the quotient lies in [0, 1): lo can occur, and a raw output of 2^31
    // gives the midpoint. Each call takes exactly one generator output.
    return lo + (hi - lo) * (static_cast<double>(g()) / 4294967296.0);
}
PV uniformPV(std::mt19937& g, double lo, double hi) {
    // The draws happen in the order x, y, z, because declarators are sequenced and a braced list
    // is evaluated left to right. Plain function arguments would not guarantee that order.
    const double x = uniform(g, lo, hi), y = uniform(g, lo, hi);
    return {x, y, uniform(g, lo, hi)};
}
PV unitPV(std::mt19937& g) {
    // Rejection keeps points of the cube that lie in the unit ball, since normalising the whole
    // cube would crowd directions towards its corners. The lower limit of 0.1 avoids dividing by a
    // tiny length. The number of draws varies from call to call.
    for (;;) {
        const PV v = uniformPV(g, -1, 1);
        const double l = len(v);
        if (l > 0.1 && l <= 1.0) return v * (1.0 / l);
    }
}
// A perpendicular pair completing the unit vector a to a frame.
void frameOf(PV a, PV& u, PV& v) {
    // The helper axis is never close to a. With |a.x| < 0.6 the cross product with X has length
    // above 0.8; otherwise |a.y| is at most 0.8 and the cross product with Y has length at least
    // 0.6. The normalisation is thus well conditioned for a unit a.
    u = unit(crossOf(a, std::fabs(a.x) < 0.6 ? PV{1, 0, 0} : PV{0, 1, 0}));
    // Already of unit length, because a and u are perpendicular unit vectors.
    v = crossOf(a, u);
}
// Rows of the rotation of a random unit quaternion.
void randomRotation(std::mt19937& g, PV rows[3]) {
    double q[4];
    for (;;) {
        double n = 0;
        for (double& c : q) {
            c = uniform(g, -1, 1);
            n += c * c;
        }
        // n is the squared length, so the lower limit means a length of 0.1. Accepting only the
        // four-dimensional ball before normalising spreads the rotations evenly.
        if (n > 0.01 && n <= 1.0) {
            for (double& c : q) c /= std::sqrt(n);
            break;
        }
    }
    const double x = q[0], y = q[1], z = q[2], w = q[3];
    // Row i is the image of local axis i, for row vectors. A quarter turn about Z has z = w =
    // 0.7071, which makes rows[0] = (0, 1, 0): X goes to +Y.
    rows[0] = {1 - 2 * y * y - 2 * z * z, 2 * x * y + 2 * w * z, 2 * x * z - 2 * w * y};
    rows[1] = {2 * x * y - 2 * w * z, 1 - 2 * z * z - 2 * x * x, 2 * y * z + 2 * w * x};
    rows[2] = {2 * x * z + 2 * w * y, 2 * y * z - 2 * w * x, 1 - 2 * x * x - 2 * y * y};
}
// Usually a random axis; now and then a world axis, exact or tilted by a few thousandths of a
// radian, where the queries take their along-axis and tie branches.
PV randomAxis(std::mt19937& g) {
    // Above 0.2 the axis is random (about 80 % of cases), below 0.1 it is an exact signed world
    // axis, and between them it is a tilted one.
    const double pick = uniform(g, 0, 1);
    if (pick > 0.2) return unitPV(g);
    const PV a = axisPV(static_cast<int>(g() % 3), (g() & 1) ? 1.0 : -1.0);
    if (pick < 0.1) return a;
    PV u, v;
    frameOf(a, u, v);
    // u is a unit vector perpendicular to a, so the factor is the tangent of the tilt. At 0.004
    // the cosine is about 1 - 8e-6, still inside kAlongAxisBand, so the world-axis directions of
    // checkSupport reach the cylinder's cap-centre case.
    return unit(a + u * uniform(g, 0.0, 0.004));
}

// m is in row-vector form: scale times the rotation in the upper three rows, the translation in
// elements 12 to 14.
struct Move {
    Matrix4 m;
    double scale;
};
Move randomMove(std::mt19937& g) {
    PV rows[3];
    randomRotation(g, rows);
    Move move{};
    // About half the moves are rigid. The scale is the same on all axes because a sphere, capsule
    // or cylinder with a single radius could not represent an uneven one.
    move.scale = (g() & 1) ? 1.0 : uniform(g, 0.5, 2.0);
    const PV t = uniformPV(g, -5, 5);
    for (int r = 0; r < 3; ++r) {
        const PV row = rows[r] * move.scale;
        move.m.m[4 * r] = static_cast<float>(row.x);
        move.m.m[4 * r + 1] = static_cast<float>(row.y);
        move.m.m[4 * r + 2] = static_cast<float>(row.z);
        move.m.m[4 * r + 3] = 0.0f;
    }
    move.m.m[12] = static_cast<float>(t.x);
    move.m.m[13] = static_cast<float>(t.y);
    move.m.m[14] = static_cast<float>(t.z);
    move.m.m[15] = 1.0f;
    return move;
}
// (x, y, z, 1) M of the float matrix, in doubles.
PV movePoint(const Matrix4& m, PV p) {
    // Reads the matrix after its rounding to float, the same values transform receives, so that
    // rounding does not count as an error of the transform.
    PV out{};
    for (int c = 0; c < 3; ++c) {
        const double v = p.x * m.m[c] + p.y * m.m[4 + c] + p.z * m.m[8 + c] + m.m[12 + c];
        (c == 0 ? out.x : c == 1 ? out.y : out.z) = v;
    }
    return out;
}
// The direction whose extent over the original shape gives the moved shape's extent along e:
// e . (x M) = x . (M3 e) + t . e.
PV pullBack(const Matrix4& m, PV e) {
    // Each component is a matrix row dotted with e. The result is not normalised: with scale 2 a
    // unit e comes back with length 2, and the extent functions must scale with it. The
    // translation is left out here and added by the caller.
    return {m.m[0] * e.x + m.m[1] * e.y + m.m[2] * e.z, m.m[4] * e.x + m.m[5] * e.y + m.m[6] * e.z,
            m.m[8] * e.x + m.m[9] * e.y + m.m[10] * e.z};
}

// Failures are counted; the first few are reported with the case that produced them.
struct PropLog {
    std::string where;
    int failures = 0;
    // ok alone decides the outcome; got, want and tol are only printed.
    void check(bool ok, const char* what, double got, double want, double tol) {
        if (ok) return;
        if (++failures <= 10) {
            ADD_FAILURE() << where << ": " << what << ": got " << got << ", want " << want
                          << " within " << tol;
        }
    }
    void near(const char* what, double got, double want, double tol) {
        // A NaN in got or want makes the comparison false and so counts as a failure.
        check(std::fabs(got - want) <= tol, what, got, want, tol);
    }
};

// ---- Per-kind references: a random shape, surface samples, the signed distance to the
// surface (unsigned for the flat kinds), the extent max over the shape of v . x for any v
// (homogeneous in v), and an interior point.

// Box.
SCollisionBox make(std::mt19937& g, SCollisionBox*) {
    PV rows[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // About 15 % of the boxes keep the identity rows and stay aligned with the world axes, where
    // directions along an axis tie between several corners.
    if (uniform(g, 0, 1) > 0.15) randomRotation(g, rows);
    const PV c = uniformPV(g, -5, 5), h = uniformPV(g, 0.2, 3.0);
    SCollisionBox box;
    box.setFromAxes(toV(c), toV(rows[0]), toV(rows[1]), toV(rows[2]), toV(h));
    return box;
}
// Goes from coordinates along the box axes to world space. distance inverts this with dot
// products, which holds only while the axes are orthonormal.
PV boxLocalToWorld(const SCollisionBox& b, PV l) {
    return fromV(b.centre) + fromV(b.axes[0]) * l.x + fromV(b.axes[1]) * l.y +
           fromV(b.axes[2]) * l.z;
}
void samples(const SCollisionBox& b, std::mt19937& g, std::vector<PV>& out) {
    const PV h = fromV(b.halfExtents);
    // The three low bits of k pick the signs, so k = 5 gives the corner (+h.x, -h.y, +h.z). The
    // corners are included exactly because a box reaches its extent in any direction at one of
    // them.
    for (int k = 0; k < 8; ++k) {
        out.push_back(
            boxLocalToWorld(b, {(k & 1) ? h.x : -h.x, (k & 2) ? h.y : -h.y, (k & 4) ? h.z : -h.z}));
    }
    for (int k = 0; k < 40; ++k) {
        PV l{uniform(g, -h.x, h.x), uniform(g, -h.y, h.y), uniform(g, -h.z, h.z)};
        // The point starts anywhere in the box; pushing one coordinate out to plus or minus its
        // half extent puts it on a face.
        const int face = static_cast<int>(g() % 3);
        const double s = (g() & 1) ? 1.0 : -1.0;
        (face == 0 ? l.x : face == 1 ? l.y : l.z) = s * coord(h, face);
        out.push_back(boxLocalToWorld(b, l));
    }
}
// Outside, the positive excesses combine as a Euclidean length; inside, the result is the negative
// distance to the nearest face. With h = (1, 1, 1), l = (4, 5, 0) gives excesses 3 and 4 and so 5,
// while l = (0.5, 0, 0) gives -0.5.
double signedDistanceInFrame(PV l, PV h) {
    const PV q{std::fabs(l.x) - h.x, std::fabs(l.y) - h.y, std::fabs(l.z) - h.z};
    const PV outside{std::max(q.x, 0.0), std::max(q.y, 0.0), std::max(q.z, 0.0)};
    return len(outside) + std::min(std::max(q.x, std::max(q.y, q.z)), 0.0);
}
double distance(const SCollisionBox& b, PV p) {
    const PV d = p - fromV(b.centre);
    const PV l{dot(d, fromV(b.axes[0])), dot(d, fromV(b.axes[1])), dot(d, fromV(b.axes[2]))};
    return signedDistanceInFrame(l, fromV(b.halfExtents));
}
// Each axis contributes its half extent on whichever side faces v, hence the absolute value. v
// need not be of unit length.
double extent(const SCollisionBox& b, PV v) {
    double e = dot(fromV(b.centre), v);
    for (int i = 0; i < 3; ++i)
        e += coord(fromV(b.halfExtents), i) * std::fabs(dot(fromV(b.axes[i]), v));
    return e;
}
PV interior(const SCollisionBox& b) { return fromV(b.centre); }

// Axis-aligned box.
SCollisionAABB make(std::mt19937& g, SCollisionAABB*) {
    const PV lo = uniformPV(g, -5, 5), size = uniformPV(g, 0.4, 6.0);
    SCollisionAABB box;
    box.set(toV(lo + size), toV(lo));
    return box;
}
// Used for sampling only; the distance and extent of an axis-aligned box are worked out directly
// from its two corners.
SCollisionBox asBox(const SCollisionAABB& a) {
    SCollisionBox box;
    box.fromAABB(a);
    return box;
}
void samples(const SCollisionAABB& a, std::mt19937& g, std::vector<PV>& out) {
    samples(asBox(a), g, out);
}
double distance(const SCollisionAABB& a, PV p) {
    const PV c = (fromV(a.max) + fromV(a.min)) * 0.5;
    return signedDistanceInFrame(p - c, (fromV(a.max) - fromV(a.min)) * 0.5);
}
double extent(const SCollisionAABB& a, PV v) {
    double e = 0;
    for (int i = 0; i < 3; ++i) {
        // The larger product picks the right corner for either sign of v. With max 3, min 1 and v
        // = -1 the choice is between -3 and -1, and -1 wins.
        e += std::max(coord(v, i) * coord(fromV(a.max), i), coord(v, i) * coord(fromV(a.min), i));
    }
    return e;
}
PV interior(const SCollisionAABB& a) { return (fromV(a.max) + fromV(a.min)) * 0.5; }

// Sphere.
SCollisionSphere make(std::mt19937& g, SCollisionSphere*) {
    return {toV(uniformPV(g, -5, 5)), static_cast<float>(uniform(g, 0.2, 3.0))};
}
void samples(const SCollisionSphere& s, std::mt19937& g, std::vector<PV>& out) {
    for (int k = 0; k < 48; ++k) out.push_back(fromV(s.centre) + unitPV(g) * s.radius);
}
double distance(const SCollisionSphere& s, PV p) { return len(p - fromV(s.centre)) - s.radius; }
// The farthest point lies at radius along v / |v|, which adds radius |v| to the centre's share;
// this stays correct for the unnormalised v of pullBack.
double extent(const SCollisionSphere& s, PV v) {
    return dot(fromV(s.centre), v) + s.radius * len(v);
}
PV interior(const SCollisionSphere& s) { return fromV(s.centre); }

// Capsule.
SCollisionCapsule make(std::mt19937& g, SCollisionCapsule*) {
    SCollisionCapsule c;
    // The half length is at least 0.1, so the core segment has two distinct ends, as
    // distanceToSegment requires.
    c.set(toV(uniformPV(g, -5, 5)), toV(randomAxis(g)), static_cast<float>(uniform(g, 0.1, 3.0)),
          static_cast<float>(uniform(g, 0.2, 2.0)));
    return c;
}
void samples(const SCollisionCapsule& c, std::mt19937& g, std::vector<PV>& out) {
    const PV a = fromV(c.axis), centre = fromV(c.centre);
    PV u, v;
    frameOf(a, u, v);
    for (int k = 0; k < 24; ++k) {
        const double t = uniform(g, -c.halfLength, c.halfLength), phi = uniform(g, 0, 6.283185307);
        out.push_back(centre + a * t + (u * std::cos(phi) + v * std::sin(phi)) * c.radius);
    }
    for (int k = 0; k < 24; ++k) {
        PV n = unitPV(g);
        const double side = (k & 1) ? 1.0 : -1.0;
        // Reflects n across the plane perpendicular to the axis when it points back towards the
        // middle. Without this, half of the end samples would fall inside the capsule and not on
        // its surface.
        if (dot(n, a) * side < 0) n = n - a * (2 * dot(n, a));
        out.push_back(centre + a * (side * c.halfLength) + n * c.radius);
    }
}
double distanceToSegment(PV p, PV a, PV b) {
    const PV ab = b - a;
    // Clamping the parameter makes the nearer end the answer for points beyond the segment. a and
    // b must differ, or the division is 0 / 0 and the distance becomes NaN.
    const double t = std::clamp(dot(p - a, ab) / dot(ab, ab), 0.0, 1.0);
    return len(p - (a + ab * t));
}
double distance(const SCollisionCapsule& c, PV p) {
    const PV a = fromV(c.axis) * c.halfLength;
    return distanceToSegment(p, fromV(c.centre) - a, fromV(c.centre) + a) - c.radius;
}
// The capsule is its core segment grown by a ball, so the extent is the sum of the two: halfLength
// |axis . v| for the segment and radius |v| for the ball.
double extent(const SCollisionCapsule& c, PV v) {
    return dot(fromV(c.centre), v) + c.halfLength * std::fabs(dot(fromV(c.axis), v)) +
           c.radius * len(v);
}
PV interior(const SCollisionCapsule& c) { return fromV(c.centre); }

// Cylinder.
SCollisionCylinder make(std::mt19937& g, SCollisionCylinder*) {
    SCollisionCylinder c;
    c.set(toV(uniformPV(g, -5, 5)), toV(randomAxis(g)), static_cast<float>(uniform(g, 0.2, 3.0)),
          static_cast<float>(uniform(g, 0.2, 2.0)));
    return c;
}
void samples(const SCollisionCylinder& c, std::mt19937& g, std::vector<PV>& out) {
    const PV a = fromV(c.axis), centre = fromV(c.centre);
    PV u, v;
    frameOf(a, u, v);
    for (int k = 0; k < 48; ++k) {
        const double phi = uniform(g, 0, 6.283185307);
        const PV radial = u * std::cos(phi) + v * std::sin(phi);
        const double side = (k & 1) ? 1.0 : -1.0;
        // side alternates with k, so both caps get the same number of rim samples and of disc
        // samples. The rim has its own group because the cylinder's extent in most directions is
        // reached there.
        if (k < 16) {  // rim
            out.push_back(centre + a * (side * c.halfHeight) + radial * c.radius);
        } else if (k < 32) {  // wall
            out.push_back(centre + a * uniform(g, -c.halfHeight, c.halfHeight) + radial * c.radius);
        } else {  // cap disc
            // The square root spreads the samples evenly over the disc's area: a quarter of the
            // draws fall within half the radius, which holds a quarter of the area. A plain
            // uniform radius would crowd the centre.
            out.push_back(centre + a * (side * c.halfHeight) +
                          radial * (c.radius * std::sqrt(uniform(g, 0, 1))));
        }
    }
}
double distance(const SCollisionCylinder& c, PV p) {
    const PV a = fromV(c.axis), d = p - fromV(c.centre);
    const double along = dot(d, a);
    // dr is the excess over the radius and dh the excess over the half height, each negative
    // inside. dr = 3 and dh = 4 give 5, the distance to the rim; dr = -0.2 and dh = -0.5 give
    // -0.2, the wall being nearer than the cap.
    const double dr = len(d - a * along) - c.radius, dh = std::fabs(along) - c.halfHeight;
    return std::hypot(std::max(dr, 0.0), std::max(dh, 0.0)) + std::min(std::max(dr, dh), 0.0);
}
double extent(const SCollisionCylinder& c, PV v) {
    const double f = dot(fromV(c.axis), v);
    // Splits v into its part along the axis and the part across it, whose length is sqrt(v . v - f
    // f). Rounding can push that difference just below 0 when v is parallel to the axis, so it is
    // held at 0 before the root.
    return dot(fromV(c.centre), v) + c.halfHeight * std::fabs(f) +
           c.radius * std::sqrt(std::max(0.0, dot(v, v) - f * f));
}
PV interior(const SCollisionCylinder& c) { return fromV(c.centre); }
double radialDistance(const SCollisionCylinder& c, PV p) {
    const PV a = fromV(c.axis), d = p - fromV(c.centre);
    return len(d - a * dot(d, a));
}

// Triangle, kept well shaped so that its plane is far from degenerate.
SCollisionTriangle make(std::mt19937& g, SCollisionTriangle*) {
    const PV centre = uniformPV(g, -5, 5);
    for (;;) {
        const PV a = centre + uniformPV(g, -3, 3), b = centre + uniformPV(g, -3, 3),
                 c = centre + uniformPV(g, -3, 3);
        const double longest = std::max(len(b - a), std::max(len(c - b), len(a - c)));
        // The cross product's length is the longest side times the height on it, so the height is
        // at least a fifth of that side. With the side at least 0.3, no triangle is flatter than
        // 0.06.
        if (longest < 0.3 || len(crossOf(b - a, c - a)) < 0.2 * longest * longest) continue;
        SCollisionTriangle t;
        t.vertices[0] = toV(a);
        t.vertices[1] = toV(b);
        t.vertices[2] = toV(c);
        // Must follow the three vertex writes, since the plane is derived from them.
        t.computePlane();
        return t;
    }
}
PV vertex(const SCollisionTriangle& t, int i) { return fromV(t.vertices[i]); }
PV barycentric(const SCollisionTriangle& t, double u, double v) {
    return vertex(t, 0) + (vertex(t, 1) - vertex(t, 0)) * u + (vertex(t, 2) - vertex(t, 0)) * v;
}
PV interiorSample(const SCollisionTriangle& t, std::mt19937& g) {
    for (;;) {
        // The three weights u, v and 1 - u - v are each at least 0.02, so the point keeps clear of
        // all edges. Pairs beyond the diagonal are drawn again.
        const double u = uniform(g, 0.02, 0.96), v = uniform(g, 0.02, 0.96);
        if (u + v <= 0.98) return barycentric(t, u, v);
    }
}
void samples(const SCollisionTriangle& t, std::mt19937& g, std::vector<PV>& out) {
    for (int i = 0; i < 3; ++i) {
        out.push_back(vertex(t, i));
        for (int k = 0; k < 3; ++k) {
            const double s = uniform(g, 0, 1);
            out.push_back(vertex(t, i) + (vertex(t, (i + 1) % 3) - vertex(t, i)) * s);
        }
    }
    for (int k = 0; k < 36; ++k) out.push_back(interiorSample(t, g));
}
// Taken from the vertices in double precision and not from the stored plane, so the reference does
// not inherit an error in that plane.
PV normalOf(const SCollisionTriangle& t) {
    return unit(crossOf(vertex(t, 1) - vertex(t, 0), vertex(t, 2) - vertex(t, 0)));
}
double distance(const SCollisionTriangle& t, PV p) {
    const PV n = normalOf(t);
    bool inside = true;
    for (int i = 0; i < 3; ++i) {
        const PV e = vertex(t, (i + 1) % 3) - vertex(t, i);
        // n x e points from the edge into the triangle, because n comes from the same vertex order
        // as the edges. A point that passes all three tests projects onto the face and its plane
        // distance is the answer; otherwise the nearest edge decides.
        if (dot(crossOf(n, e), p - vertex(t, i)) < 0) inside = false;
    }
    if (inside) return std::fabs(dot(p - vertex(t, 0), n));
    double best = 1e300;
    for (int i = 0; i < 3; ++i)
        best = std::min(best, distanceToSegment(p, vertex(t, i), vertex(t, (i + 1) % 3)));
    return best;
}
double extent(const SCollisionTriangle& t, PV v) {
    return std::max(dot(vertex(t, 0), v), std::max(dot(vertex(t, 1), v), dot(vertex(t, 2), v)));
}
PV interior(const SCollisionTriangle& t) {
    return (vertex(t, 0) + vertex(t, 1) + vertex(t, 2)) * (1.0 / 3.0);
}

// Segment.
SCollisionSegment make(std::mt19937& g, SCollisionSegment*) {
    const PV a = uniformPV(g, -5, 5);
    // The length is at least 0.2, which keeps the division in distanceToSegment away from zero.
    return {toV(a), toV(a + unitPV(g) * uniform(g, 0.2, 6.0))};
}
void samples(const SCollisionSegment& s, std::mt19937& g, std::vector<PV>& out) {
    out.push_back(fromV(s.p0));
    out.push_back(fromV(s.p1));
    for (int k = 0; k < 30; ++k)
        out.push_back(fromV(s.p0) + (fromV(s.p1) - fromV(s.p0)) * uniform(g, 0, 1));
}
double distance(const SCollisionSegment& s, PV p) {
    return distanceToSegment(p, fromV(s.p0), fromV(s.p1));
}
double extent(const SCollisionSegment& s, PV v) {
    return std::max(dot(fromV(s.p0), v), dot(fromV(s.p1), v));
}
PV interior(const SCollisionSegment& s) { return (fromV(s.p0) + fromV(s.p1)) * 0.5; }

// For the flat kinds distance is never negative, so its sign cannot say whether a point is inside.
// This switch keeps the sign-based containment checks to the solids.
template <typename S>
constexpr bool kSolid =
    !std::is_same_v<S, SCollisionTriangle> && !std::is_same_v<S, SCollisionSegment>;

// How far below the true extent the support may stay: the cylinder answers its cap centre for
// directions within about 0.005 rad of its axis, missing the rim by radius sin(angle).
template <typename S>
double supportSlack(const S&, PV) {
    return 0.0;
}
// Overload resolution prefers this to the template for a cylinder. With f = 1 - 1e-5 and radius 2
// the sine is about 0.0045 and the slack about 0.009; outside the band no slack is given.
double supportSlack(const SCollisionCylinder& c, PV d) {
    const double f = std::fabs(dot(fromV(c.axis), d));
    return f >= 1.0 - kAlongAxisBand ? c.radius * std::sqrt(std::max(0.0, 1.0 - f * f)) : 0.0;
}

// Probes too close to where a query replaces a direction by a fixed fallback are left out:
// the cylinder treats points within 0.0012 of its axis as on the axis.
template <typename S>
bool unpromisedProbe(const S&, PV) {
    return false;
}
// The distance is measured from the infinite axis line, so probes beyond the caps but close to
// that line are left out too.
bool unpromisedProbe(const SCollisionCylinder& c, PV p) { return radialDistance(c, p) < 0.005; }

// Three checks complete each other: the answer lies on the surface, no sample reaches farther
// along d, and the value equals the analytic extent. The samples also guard against an error in
// the extent formula itself.
template <typename S>
void checkSupport(const S& shape, const std::vector<PV>& pts, double tol, std::mt19937& g,
                  PropLog& log) {
    std::vector<PV> dirs;
    // i / 2 picks the axis and the low bit the sign, so i = 3 is -Y. These exact directions meet
    // ties on aligned shapes that random ones would hardly ever hit.
    for (int i = 0; i < 6; ++i) dirs.push_back(axisPV(i / 2, (i & 1) ? -1.0 : 1.0));
    for (int k = 0; k < 10; ++k) dirs.push_back(unitPV(g));
    for (const PV& d : dirs) {
        Vector4 out{};
        support(shape, toV(d), out);
        const PV s = fromV(out);
        const double slack = supportSlack(shape, d);
        // No slack is needed here: the cap centre a cylinder may answer is still a point of its
        // surface.
        log.near("support point off the surface", distance(shape, s), 0.0, tol);
        double best = -1e300;
        for (const PV& x : pts) best = std::max(best, dot(x, d));
        log.check(dot(s, d) >= best - tol - slack, "support below a sampled point", dot(s, d), best,
                  tol + slack);
        log.near("support value", dot(s, d), extent(shape, d), tol + slack);
    }
}

template <typename S>
void checkBounds(const S& shape, const std::vector<PV>& pts, double tol, PropLog& log) {
    SCollisionAABB box;
    bounds(shape, box);
    for (int i = 0; i < 3; ++i) {
        const PV up = axisPV(i, 1.0), down = axisPV(i, -1.0);
        const double hi = coord(fromV(box.max), i), lo = coord(fromV(box.min), i);
        log.near("bounds max", hi, extent(shape, up), tol);
        // The lowest coordinate along an axis is minus the extent in the opposite direction, since
        // min(x) = -max(-x).
        log.near("bounds min", lo, -extent(shape, down), tol);
        for (const PV& x : pts) {
            log.check(coord(x, i) <= hi + tol, "sample above bounds max", coord(x, i), hi,
                      tol);
            log.check(coord(x, i) >= lo - tol, "sample below bounds min", coord(x, i),
                      lo, tol);
        }
    }
}

template <typename S>
bool contains(const S& shape, PV p) {
    return containsPoint(shape, toV(p));
}

template <typename S>
void checkClosestAndContains(const S& shape, const std::vector<PV>& pts, double tol,
                             std::mt19937& g, PropLog& log) {
    // Probes: spread over the bounds grown by the shape's size, plus points inside the solids
    // or near the triangle's face.
    PV lo{}, hi{};
    for (int i = 0; i < 3; ++i) {
        (i == 0 ? hi.x : i == 1 ? hi.y : hi.z) = extent(shape, axisPV(i, 1.0));
        (i == 0 ? lo.x : i == 1 ? lo.y : lo.z) = -extent(shape, axisPV(i, -1.0));
    }
    // The probe range comes from the analytic extents and not from bounds, so an error in bounds
    // cannot shift the probes. Growing it by 0.75 of the diagonal on each side puts many probes
    // well outside.
    const double grow = 0.75 * len(hi - lo);
    std::vector<PV> probes;
    for (int k = 0; k < 10; ++k) {
        probes.push_back({uniform(g, lo.x - grow, hi.x + grow),
                          uniform(g, lo.y - grow, hi.y + grow),
                          uniform(g, lo.z - grow, hi.z + grow)});
    }
    for (int k = 0; k < 4; ++k) {
        const PV x = pts[g() % pts.size()];
        if constexpr (std::is_same_v<S, SCollisionTriangle>) {
            probes.push_back(interiorSample(shape, g) + normalOf(shape) * uniform(g, -2, 2));
        } else {
            // The shapes are convex, so a point between an interior point and a surface sample
            // lies inside. The limits 0.05 and 0.95 keep it off both ends.
            probes.push_back(interior(shape) + (x - interior(shape)) * uniform(g, 0.05, 0.95));
        }
    }
    // Within this distance of the surface either containment answer is acceptable, because of the
    // inclusive margin and of rounding.
    const double clear = kContainMargin + tol;
    for (std::size_t k = 0; k < probes.size(); ++k) {
        const PV p = probes[k];
        if (unpromisedProbe(shape, p)) continue;
        Vector4 out{};
        // Half the probes carry w 1, as points handed on from other queries do.
        closestPoint(shape, toV(p, (k & 1) ? 1.0f : 0.0f), out);
        const PV c = fromV(out);
        const double got = len(c - p), want = distance(shape, p);
        log.near("closest point off the surface", distance(shape, c), 0.0, tol);
        // The closest point lies on the surface even when the probe is inside a solid, so the
        // signed distance is compared by its magnitude.
        log.near("closest point distance", got, std::fabs(want), tol);
        double nearest = 1e300;
        for (const PV& x : pts) nearest = std::min(nearest, len(x - p));
        log.check(got <= nearest + tol, "a sampled point is nearer than the closest point", got,
                  nearest, tol);
        if constexpr (kSolid<S>) {
            // Leaving here also protects the step below, which normalises c - p and would divide
            // by almost zero for a probe on the surface.
            if (std::fabs(want) <= clear) continue;
            const bool in = contains(shape, p);
            log.check(in == (want < 0), "containment disagrees with the distance", in, want, clear);
            // A step past the closest point, away from p, crosses the surface.
            const PV q = c + unit(c - p) * 0.02;
            // The expected side is measured and not assumed: near an edge or corner a step of 0.02
            // may graze the shape or leave it again.
            const double across = distance(shape, q);
            if (std::fabs(across) > clear) {
                log.check(contains(shape, q) == (across < 0), "containment past the closest point",
                          contains(shape, q), across, clear);
            }
        } else if constexpr (std::is_same_v<S, SCollisionTriangle>) {
            // One-sided, because the distance is unsigned; the points a triangle must contain are
            // tested separately after the loop.
            if (want > clear)
                log.check(!contains(shape, p), "triangle contains a point off it", 1, want, clear);
        }
    }
    if constexpr (std::is_same_v<S, SCollisionTriangle>) {
        for (int k = 0; k < 4; ++k) {
            // Shifts an interior sample along the normal by at most half the containment margin,
            // about 0.0006 to either side, so the answer must be true whichever face the point is
            // on.
            const PV p =
                interiorSample(shape, g) + normalOf(shape) * uniform(g, -0.5, 0.5) * kContainMargin;
            log.check(contains(shape, p), "triangle misses a point on it", 0, 0, kContainMargin);
        }
    }
}

// The largest coordinate magnitude among the samples, but at least 1, so the tolerance never drops
// below 2e-5. A shape reaching out to 10 gets 2e-4.
double lengthScale(const std::vector<PV>& pts) {
    double l = 1.0;
    for (const PV& x : pts) l = std::max({l, std::fabs(x.x), std::fabs(x.y), std::fabs(x.z)});
    return l;
}

// The checks share g, so their order and the number of draws each one makes are part of what a
// seed reproduces.
template <typename S>
void checkAll(const S& shape, const std::vector<PV>& pts, std::mt19937& g, PropLog& log) {
    const double tol = kRelativeTolerance * lengthScale(pts);
    checkSupport(shape, pts, tol, g, log);
    if constexpr (!std::is_same_v<S, SCollisionAABB>) checkBounds(shape, pts, tol, log);
    checkClosestAndContains(shape, pts, tol, g, log);
}

// The moved description holds the moved samples on its surface, and its bounds are the
// original's extents carried through the matrix.
template <typename S>
void checkMoved(const S& shape, const S& moved, const Matrix4& m, const std::vector<PV>& movedPts,
                PropLog& log) {
    // Scaled by the moved points, since the move can carry the shape farther from the origin and
    // so enlarge the rounding error.
    const double tol = kRelativeTolerance * lengthScale(movedPts);
    for (const PV& x : movedPts)
        log.near("moved sample off the moved surface", distance(moved, x), 0.0, tol);
    SCollisionAABB box;
    bounds(moved, box);
    for (int i = 0; i < 3; ++i) {
        const double t = m.m[12 + i];
        const PV up = axisPV(i, 1.0), down = axisPV(i, -1.0);
        // The extent is taken on the original shape, so this holds transform and bounds together
        // against a value that uses neither. For a sphere of radius 1 at the origin, scale 2 and
        // translation 3 along this axis, the maximum is 2 + 3 = 5.
        log.near("moved bounds max", coord(fromV(box.max), i), extent(shape, pullBack(m, up)) + t,
                 tol + supportSlack(moved, up));
        log.near("moved bounds min", coord(fromV(box.min), i),
                 -extent(shape, pullBack(m, down)) + t, tol + supportSlack(moved, down));
    }
}

template <typename S>
int runKind(const char* name, std::uint32_t seedOffset) {
    std::mt19937 g(kSeed + seedOffset);
    PropLog log;
    for (int n = 0; n < kCasesPerKind; ++n) {
        // The null pointer is only a tag that selects the make overload by type, as functions
        // cannot be overloaded on their return type alone.
        const S shape = make(g, static_cast<S*>(nullptr));
        std::vector<PV> pts;
        samples(shape, g, pts);
        log.where = std::string(name) + " case " + std::to_string(n);
        checkAll(shape, pts, g, log);
        // An axis-aligned box cannot represent a rotated one, so that kind is checked unmoved
        // only.
        if constexpr (!std::is_same_v<S, SCollisionAABB>) {
            const Move move = randomMove(g);
            // transform works in place, so it gets a copy; checkMoved needs the original as well.
            S moved = shape;
            transform(moved, move.m);
            std::vector<PV> movedPts;
            for (const PV& x : pts) movedPts.push_back(movePoint(move.m, x));
            // Marks the reports of the second half of the case; the next case assigns where anew.
            log.where += " moved";
            checkMoved(shape, moved, move.m, movedPts, log);
            checkAll(moved, movedPts, g, log);
        }
    }
    // The full count, including failures beyond the ten that were printed.
    return log.failures;
}

TEST(CollisionShapePropertyTest, BoxQueriesAgreeWithTheSurface) {
    // Each test passes its own offset, so the kinds draw separate sequences and a change to one
    // kind's draws leaves the others' cases as they were.
    EXPECT_EQ(runKind<SCollisionBox>("box", 0), 0);
}
TEST(CollisionShapePropertyTest, AxisAlignedBoxQueriesAgreeWithTheSurface) {
    EXPECT_EQ(runKind<SCollisionAABB>("aabb", 1), 0);
}
TEST(CollisionShapePropertyTest, SphereQueriesAgreeWithTheSurface) {
    EXPECT_EQ(runKind<SCollisionSphere>("sphere", 2), 0);
}
TEST(CollisionShapePropertyTest, CapsuleQueriesAgreeWithTheSurface) {
    EXPECT_EQ(runKind<SCollisionCapsule>("capsule", 3), 0);
}
TEST(CollisionShapePropertyTest, CylinderQueriesAgreeWithTheSurface) {
    EXPECT_EQ(runKind<SCollisionCylinder>("cylinder", 4), 0);
}
TEST(CollisionShapePropertyTest, TriangleQueriesAgreeWithTheSurface) {
    EXPECT_EQ(runKind<SCollisionTriangle>("triangle", 5), 0);
}
TEST(CollisionShapePropertyTest, SegmentQueriesAgreeWithTheSegment) {
    // A segment gets the support, bounds and closest-point checks, before and after the move; both
    // containment branches are compiled out for it.
    EXPECT_EQ(runKind<SCollisionSegment>("segment", 6), 0);
}

}  // namespace shape_property_test
}  // namespace mgfx
