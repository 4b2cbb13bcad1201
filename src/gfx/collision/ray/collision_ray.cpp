// Ray tests against the primitive shapes, and the closest approach of rays and segments.
#include "gfx/collision/ray/collision_ray.h"

#include <cfloat>
#include <cmath>

#include "gfx/collision/shape/collision_vector.h"

namespace mgfx {
namespace {

// w takes part in the sum, the difference and the scaling below, while the dot product and the
// length ignore it. A point moved along a direction with w 0 therefore keeps its own w.
Vector4 rayAdd(const Vector4& a, const Vector4& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
Vector4 raySub(const Vector4& a, const Vector4& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
Vector4 rayScale(const Vector4& v, float s) { return {v.x * s, v.y * s, v.z * s, v.w * s}; }
float rayDot3(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float rayLengthSq3(const Vector4& v) { return rayDot3(v, v); }
// o + d t on all four components.
Vector4 rayPointAt(const SCollisionRay& ray, float t) {
    return rayAdd(ray.origin, rayScale(ray.direction, t));
}
// x, y, z normalised, w 0.
Vector4 rayUnitDirection(const Vector4& v) {
    // Needs a v of non-zero length, as it divides by it.
    const float inv = 1.0f / std::sqrt(rayLengthSq3(v));
    return {v.x * inv, v.y * inv, v.z * inv, 0.0f};
}
// w is included, so a point whose fourth component has overflowed is refused too.
bool rayFinite4(const Vector4& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}
bool rayWithinTolerance3(const Vector4& a, const Vector4& b) {
    return withinTolerance(a.x, b.x, kCollisionTolerance) &&
           withinTolerance(a.y, b.y, kCollisionTolerance) &&
           withinTolerance(a.z, b.z, kCollisionTolerance);
}
// A NaN fails the comparison and comes out as 0.
float rayClampLow(float x) { return x > 0.0f ? x : 0.0f; }

// One axis of the slab tests: keeps the largest entry and the smallest exit.
struct SRaySlabState {
    // The widest interval there is, so the first axis that is crossed replaces both ends and sets
    // both normals.
    float entry = -FLT_MAX;
    float exit = FLT_MAX;
    Vector4 entryNormal{0, 0, 0, 0};
    Vector4 exitNormal{0, 0, 0, 0};
    // Stays false while the direction is parallel to the slabs seen so far; entry and exit then
    // still hold their starting values and no normal is set.
    bool crossed = false;
};

// t1 with normal n1, t2 with normal n2; false when the kept interval becomes empty.
bool raySlabAxis(SRaySlabState& state, float t1, const Vector4& n1, float t2, const Vector4& n2) {
    // A negative direction component swaps the order in which the two faces are met, so the pair
    // is sorted here and each normal follows its own parameter.
    const bool firstNearer = !(t2 < t1);
    const float near = firstNearer ? t1 : t2;
    const float far = firstNearer ? t2 : t1;
    // Strict comparison: when two axes are entered at the same parameter, as at an edge of the
    // box, the axis handled first keeps the normal.
    if (near > state.entry) {
        state.entry = near;
        state.entryNormal = firstNearer ? n1 : n2;
    }
    if (far < state.exit) {
        state.exit = far;
        state.exitNormal = firstNearer ? n2 : n1;
    }
    state.crossed = true;
    // An interval shrunk to a single point still counts, so a ray that just touches an edge is a
    // hit.
    return !(state.exit < state.entry);
}

// The entry when it lies ahead, else the exit. An origin inside every slab with the direction
// parallel to all of them has no face to report.
bool raySlabResult(SCollisionSlabHit& hit, const SRaySlabState& state) {
    if (!state.crossed) return false;
    // For a slab from -1 to 1, a ray along +x from x = -3 has entry 2 and exit 4 and reports 2
    // with normal -x. From x = 0 the entry is -1, so the exit 1 is reported with normal +x.
    if (state.entry > 0.0f) {
        hit.t = state.entry;
        hit.normal = state.entryNormal;
    } else {
        hit.t = state.exit;
        hit.normal = state.exitNormal;
    }
    return true;
}

// The sphere's yes-or-no test without the usability check.
bool raySphereReached(const SCollisionSphere& sphere, const SCollisionRay& ray) {
    const Vector4 toCentre = raySub(sphere.centre, ray.origin);
    const float r2 = sphere.radius * sphere.radius;
    // An origin inside or on the sphere is a hit whichever way the ray points.
    if (r2 >= rayLengthSq3(toCentre)) return true;
    // The parameter of the ray's nearest point to the centre, which holds for a direction of unit
    // length. When it is negative the centre lies behind an origin that is already known to be
    // outside.
    const float t0 = rayDot3(ray.direction, toCentre);
    if (t0 < -kCollisionSmallTolerance) return false;
    return rayLengthSq3(raySub(rayScale(ray.direction, t0), toCentre)) - r2 <= 0.0f;
}

// The sphere cast without the usability check.
bool raySphereCast(Vector4& point, Vector4& normal, const SCollisionSphere& sphere,
                   const SCollisionRay& ray) {
    const Vector4 toCentre = raySub(sphere.centre, ray.origin);
    const float r2 = sphere.radius * sphere.radius;
    const float originDistSq = rayLengthSq3(toCentre);
    const float t0 = rayDot3(ray.direction, toCentre);
    // Here the inside test has to be part of the condition: a ray from inside still leaves the
    // sphere even when the centre is behind it.
    if (t0 < -kCollisionSmallTolerance && originDistSq > r2) return false;
    const Vector4 m = rayScale(ray.direction, t0);
    // Squared distance of the nearest point from the centre, less the squared radius. It is
    // negative when the line passes through the sphere, and sqrt(-q) is then half the chord.
    const float q = rayLengthSq3(raySub(m, toCentre)) - r2;
    // Written as a negated test so that a NaN ends in a miss and does not reach the square root.
    if (!(q <= 0.0f)) return false;
    // From outside, step back from the nearest point to the entry; from inside or on the surface,
    // step forward to the exit. With radius 1, the centre 5 ahead and the ray straight at it, t0
    // is 5, q is -1 and the hit is at 4.
    const float sign = r2 >= originDistSq ? 1.0f : -1.0f;
    const Vector4 p = rayAdd(rayAdd(ray.origin, m), rayScale(ray.direction, std::sqrt(-q) * sign));
    if (!rayFinite4(p)) return false;
    point = p;
    // Points out of the sphere for an exit as well as for an entry.
    normal = rayUnitDirection(raySub(p, sphere.centre));
    return true;
}

// h = the origin's distance from the plane, w = the plane against the direction.
bool rayPlaneParameter(float& t, const Vector4& plane, const SCollisionRay& ray) {
    const float h = planeDistance(plane, ray.origin);
    // An origin practically on the plane is a hit at 0 in whatever direction the ray goes, even
    // along the plane. This has to be settled first, since the test below would refuse a parallel
    // ray.
    if (withinSymmetric(h, kCollisionTolerance)) {
        t = 0.0f;
        return true;
    }
    const float w = dot4(plane, ray.direction);
    // Opposite signs mean that the ray approaches the plane, from either side. With h = 3 and w =
    // -0.5 the parameter is 6; with w = 0.5 the ray moves away and misses.
    if (std::fabs(w) > kCollisionTolerance && w * h < 0.0f) {
        t = std::fabs(h / w);
        return true;
    }
    return false;
}

// The working values that the capsule and cylinder tests share.
struct SRayTubeState {
    // The point at axial position 0; positions along the axis run from here up to length.
    Vector4 bottom{0, 0, 0, 0};
    float length = 0.0f;  // L = 2h
    float u = 0.0f;       // axial position of the origin
    float rho = 0.0f;     // distance of the origin from the axis
    float k = 0.0f;       // d . axis
    // a, b and disc belong to the quadratic a t^2 + b t + (rho^2 - radius^2) = 0, whose roots are
    // where the ray's line is at the radius from the axis, the tube being taken as endless.
    float a = 0.0f;
    float b = 0.0f;
    float disc = 0.0f;
    // Within the radius and between the two ends, with a small tolerance. The round ends of a
    // capsule are not included.
    bool originInside = false;
};

// Splits origin and direction into parts along the axis and away from it. Both axis and direction
// are taken as unit length; k and a lose their meaning otherwise.
SRayTubeState rayTubeSetUp(const Vector4& centre, const Vector4& axis, float half, float radius,
                           const SCollisionRay& ray) {
    SRayTubeState s;
    s.length = 2.0f * half;
    s.bottom = raySub(centre, rayScale(axis, half));
    s.u = rayDot3(raySub(ray.origin, s.bottom), axis);
    const Vector4 foot = rayAdd(s.bottom, rayScale(axis, s.u));
    // Radial offset of the origin from the axis, with w forced to 0.
    const Vector4 q{ray.origin.x - foot.x, ray.origin.y - foot.y, ray.origin.z - foot.z, 0.0f};
    s.rho = std::sqrt(rayLengthSq3(q));
    if (s.rho <= radius + kCollisionSmallTolerance && s.u > -kCollisionSmallTolerance)
        s.originInside = s.u < s.length + kCollisionSmallTolerance;
    // An origin on the axis has no radial direction: its radial part of d is then 0.
    const float m = s.rho > 0.0f ? rayDot3(rayScale(q, 1.0f / s.rho), ray.direction) : 0.0f;
    s.k = rayDot3(ray.direction, axis);
    // For a unit direction this equals 1 - k^2, the squared speed at right angles to the axis. It
    // falls to 0 when the ray runs along the axis.
    s.a = (1.0f - (s.k * s.k + m * m)) + m * m;
    s.b = 2.0f * s.rho * m;
    // With radius 1 and an origin 3 from the axis heading straight at it, k is 0 and m is -1, so a
    // = 1, b = -6 and disc = 36 - 8 * 4 = 4.
    s.disc = s.b * s.b - (s.rho * s.rho - radius * radius) * s.a * 4.0f;
    return s;
}

// The two shapes treat kEnds differently: both crossings of the endless tube are then beyond the
// same end, which is a miss for the flat cylinder but may still touch a round end of the capsule.
enum class ERayTubeStep { kMiss, kParallel, kEnds, kFinish };

// Steps up to the axial positions; on kEnds or kFinish t1, t2, z1, z2 are set (z not clamped).
ERayTubeStep rayTubeRoots(const SRayTubeState& s, float radius, float& t1, float& t2, float& z1,
                          float& z2) {
    // With a near 0 the division below would blow up, and with a negative disc there is no root.
    // The ray then cannot be judged by side crossings, and the origin's distance from the axis
    // decides.
    if (withinSymmetric(s.a, kCollisionTolerance) || s.disc < 0.0f)
        return s.rho <= radius ? ERayTubeStep::kParallel : ERayTubeStep::kMiss;
    // Carrying on the example with disc 4: root is 2 and scale is -0.5, so t1 = (2 - 6) * -0.5 = 2
    // and t2 = (-6 - 2) * -0.5 = 4. With a positive, t1 is the nearer crossing.
    const float root = std::sqrt(s.disc);
    const float scale = -0.5f / s.a;
    t1 = (root + s.b) * scale;
    t2 = (s.b - root) * scale;
    if (t1 < -kCollisionSmallTolerance && t2 < -kCollisionSmallTolerance)
        return ERayTubeStep::kMiss;
    z1 = t1 * s.k + s.u;
    z2 = t2 * s.k + s.u;
    const float top = s.length + kCollisionSmallTolerance;
    // Crossings beyond opposite ends, or with one of them between the ends, do not count here:
    // such a line does pass through the body and goes on to kFinish.
    if ((z1 > top && z2 > top) ||
        (z1 < -kCollisionSmallTolerance && z2 < -kCollisionSmallTolerance))
        return ERayTubeStep::kEnds;
    return ERayTubeStep::kFinish;
}

// Returns exactly 0 or exactly length at the ends. The callers compare with == to tell an end from
// the side, so the clamped values must not be altered afterwards.
float rayClampAxial(float z, float length) {
    if (z < 0.0f) return 0.0f;
    if (z >= length) return length;
    return z;
}

// Clamps z1, z2, recomputes the parameters and picks one: the nearer ahead, else the other.
void rayTubeChoose(const SRayTubeState& s, float t1, float t2, float z1, float z2, float& t,
                   float& z) {
    z1 = rayClampAxial(z1, s.length);
    z2 = rayClampAxial(z2, s.length);
    // Moves a clamped crossing from the tube to the plane of the end. With length 2, radius 1, an
    // origin on the axis at u = -1 and k = 0.8, t1 = -1.67 gives z1 = -2.33, which becomes z 0 and
    // t 1.25: the ray enters through the bottom. When k is near 0 the axial position hardly
    // changes along the ray, and t1 and t2 stay as they are.
    if (std::fabs(s.k) > kCollisionTolerance) {
        const float inv = 1.0f / s.k;
        t1 = (z1 - s.u) * inv;
        t2 = (z2 - s.u) * inv;
    }
    // From inside, t1 is behind and t2, the way out, is taken. When both are behind, t1 is
    // returned with its negative value, and the callers turn that into a miss.
    if ((t1 >= -kCollisionSmallTolerance && t2 > t1) || t2 <= -kCollisionSmallTolerance) {
        t = t1;
        z = z1;
    } else {
        t = t2;
        z = z2;
    }
}

// p's direction away from the axis, w 0.
Vector4 rayRadialNormal(const Vector4& p, const Vector4& bottom, const Vector4& axis) {
    // p must not lie on the axis, where there is no direction away from it.
    const Vector4 foot = rayAdd(bottom, rayScale(axis, rayDot3(raySub(p, bottom), axis)));
    return rayUnitDirection(raySub(p, foot));
}

// From inside the capsule the ray is turned round from a point beyond it, so that the sphere
// test finds where the given ray leaves.
bool rayCapsuleEndHit(SCollisionRayHit& out, const SCollisionCapsule& capsule, bool top,
                      bool fromInside, const SCollisionRay& ray) {
    SCollisionRay probe = ray;
    // The origin may be inside the tube yet outside the end sphere, and the given ray would then
    // stop where it enters that sphere, in the middle of the capsule. With half length 2 and
    // radius 1, from the centre along the axis, that is at 1. The reversed ray starts at 6 and
    // meets the sphere at 3, the true way out.
    if (fromInside) {
        probe.origin = rayPointAt(ray, 2.0f * capsule.halfLength + 2.0f * capsule.radius);
        probe.direction = negate3(ray.direction);
    }
    Vector4 point;
    Vector4 normal;
    if (!raySphereCast(point, normal, capsule.endSphere(top), probe)) return false;
    out.point = toPoint(point);
    out.normal = normal;
    return true;
}

bool rayInsideSphere(const SCollisionSphere& sphere, const Vector4& p) {
    // The surface counts as inside.
    return sphere.radius * sphere.radius >= rayLengthSq3(raySub(p, sphere.centre));
}

// Declared ahead because the three functions call one another: the steps lead to the parallel
// case, that one to the exit, and the exit back to the steps for the reversed ray.
bool rayCapsuleSteps(SCollisionRayHit& out, const SCollisionCapsule& capsule,
                     const SRayTubeState& s, const SCollisionRay& ray);

// Where a ray from inside the capsule leaves it: the entry of the reversed ray from a point
// beyond the capsule.
bool rayCapsuleExit(SCollisionRayHit& out, const SCollisionCapsule& capsule,
                    const SCollisionRay& ray) {
    SCollisionRay probe;
    // The capsule is 2 * (halfLength + radius) long, so twice that length along the ray from an
    // origin inside is beyond it.
    probe.origin = rayPointAt(ray, 4.0f * (capsule.halfLength + capsule.radius));
    probe.direction = negate3(ray.direction);
    const SRayTubeState s =
        rayTubeSetUp(capsule.centre, capsule.axis, capsule.halfLength, capsule.radius, probe);
    // Keeps the recursion to one round: the parallel case comes back here just for an origin
    // inside, and such a probe is turned away.
    if (s.originInside) return false;
    return rayCapsuleSteps(out, capsule, s, probe);
}

// A ray along the axis within the radius from outside meets the end on the origin's side or
// nothing; from inside it leaves through the end it travels towards.
bool rayCapsuleParallel(SCollisionRayHit& out, const SCollisionCapsule& capsule,
                        const SRayTubeState& s, const SCollisionRay& ray) {
    if (s.originInside) return rayCapsuleExit(out, capsule, ray);
    // An origin beyond the top has u above the tolerance and gets the top sphere. If the ray heads
    // away, the sphere cast itself reports the miss.
    return rayCapsuleEndHit(out, capsule, s.u > kCollisionSmallTolerance, false, ray);
}

bool rayCapsuleSteps(SCollisionRayHit& out, const SCollisionCapsule& capsule,
                     const SRayTubeState& s, const SCollisionRay& ray) {
    float t1 = 0.0f, t2 = 0.0f, z1 = 0.0f, z2 = 0.0f;
    switch (rayTubeRoots(s, capsule.radius, t1, t2, z1, z2)) {
        case ERayTubeStep::kMiss:
            return false;
        case ERayTubeStep::kParallel:
            return rayCapsuleParallel(out, capsule, s, ray);
        case ERayTubeStep::kEnds:
            // Both crossings of the endless tube are past one end, so a round end is the last
            // chance. If one is reached, both axial positions are clamped to the same end below
            // and that sphere gives the point.
            if (!raySphereReached(capsule.endSphere(false), ray) &&
                !raySphereReached(capsule.endSphere(true), ray))
                return false;
            break;
        case ERayTubeStep::kFinish:
            break;
    }
    float t = 0.0f, z = 0.0f;
    rayTubeChoose(s, t1, t2, z1, z2, t, z);
    // Both crossings behind the origin: the ray moves away.
    if (t < -kCollisionSmallTolerance) return false;
    // The chosen end sphere decides; its miss is a miss of the capsule.
    if (z == 0.0f || z == s.length)
        return rayCapsuleEndHit(out, capsule, z != 0.0f, s.originInside, ray);
    // Neither end was chosen, so the point is on the straight side and its normal is at right
    // angles to the axis.
    const Vector4 p = rayPointAt(ray, t);
    if (!rayFinite4(p)) return false;
    out.point = toPoint(p);
    out.normal = rayRadialNormal(p, s.bottom, capsule.axis);
    return true;
}

// The cap ahead of an origin inside; else the cap on the origin's side.
bool rayCylinderCap(SCollisionRayHit& out, const SCollisionCylinder& cylinder,
                    const SRayTubeState& s, const SCollisionRay& ray) {
    // Reached for rays along the axis within the radius. From inside the direction picks the cap;
    // from outside it is the side the origin is on, and a ray heading away is refused by the plane
    // test.
    const bool top = s.originInside ? s.k > 0.0f : s.u > 0.0f;
    const Vector4 plane = cylinder.capPlane(top);
    float t = 0.0f;
    if (!rayPlaneParameter(t, plane, ray)) return false;
    const Vector4 p = rayPointAt(ray, t);
    if (!rayFinite4(p)) return false;
    out.point = toPoint(p);
    out.normal = {plane.x, plane.y, plane.z, 0.0f};
    return true;
}

}  // namespace

bool isRayUsable(const SCollisionRay& ray) {
    // Keeps NaN and infinity out of the tests that follow.
    if (!rayFinite4(ray.origin) || !rayFinite4(ray.direction)) return false;
    // The length is merely required to be above 0. The sphere, capsule and cylinder tests take the
    // direction as unit length, which is up to the caller.
    return rayLengthSq3(ray.direction) > 0.0f;
}

bool intersectRayTriangle(Vector4& point, const SCollisionTriangle& triangle,
                          const SCollisionRay& ray) {
    if (!isRayUsable(ray)) return false;
    const Vector4& v0 = triangle.vertices[0];
    const Vector4 e1 = raySub(triangle.vertices[1], v0);
    const Vector4 e2 = raySub(triangle.vertices[2], v0);
    // Not normalised; its length cancels in the divisions by r below.
    const Vector4 n = cross(e1, e2);
    // Positive when the ray comes from the side that n points to. The test below uses the absolute
    // value, so both faces can be hit and just a ray nearly parallel to the plane is dropped.
    const float r = -rayDot3(n, ray.direction);
    // Negated tests: a NaN from the triangle ends in a miss.
    if (!(std::fabs(r) > kCollisionSmallTolerance)) return false;
    const float inv = 1.0f / r;
    const Vector4 w0 = raySub(ray.origin, v0);
    // For (0, 0, 0), (2, 0, 0), (0, 2, 0) and a ray down from (0.5, 0.5, 3), n is (0, 0, 4), r is
    // 4 and t is 12 / 4 = 3.
    const float t = rayDot3(n, w0) * inv;
    if (!(t >= 0.0f)) return false;
    const Vector4 q = cross(w0, ray.direction);
    // b1 and b2 are the weights of vertices 1 and 2 at the hit, both 0.25 in that example. The hit
    // is inside when neither is negative and their sum is at most 1; edges and vertices count.
    const float b1 = rayDot3(q, e2) * inv;
    const float b2 = -rayDot3(q, e1) * inv;
    if (!(b1 >= 0.0f) || !(b2 >= 0.0f) || !(b1 + b2 <= 1.0f)) return false;
    const Vector4 p = rayPointAt(ray, t);
    if (!rayFinite4(p)) return false;
    point = p;
    return true;
}

bool intersectRayAABB(SCollisionSlabHit& hit, const SCollisionAABB& box, const SCollisionRay& ray) {
    if (!isRayUsable(ray)) return false;
    SRaySlabState state;
    for (int i = 0; i < 3; ++i) {
        const float o = ray.origin.data()[i];
        const float d = ray.direction.data()[i];
        const float mn = box.min.data()[i];
        const float mx = box.max.data()[i];
        // Outside this slab and not moving towards it. These two tests have to precede the skip
        // below, which would otherwise drop the axis without looking at the origin.
        if (o >= mn && o > mx && d > -kCollisionTolerance) return false;
        if (o < mn && d < kCollisionTolerance) return false;
        // Dividing by a component this small would give useless parameters, so the axis sets no
        // limit on the interval.
        if (!(std::fabs(d) > kCollisionTolerance)) continue;
        const float inv = 1.0f / d;
        Vector4 plus{0, 0, 0, 0};
        plus.data()[i] = 1.0f;
        // The min face has its normal against the axis and the max face along it; raySlabAxis
        // sorts out which of them is met first.
        if (!raySlabAxis(state, (mn - o) * inv, negate3(plus), (mx - o) * inv, plus)) return false;
    }
    return raySlabResult(hit, state);
}

bool intersectRayBox(SCollisionSlabHit& hit, const SCollisionBox& box, const SCollisionRay& ray) {
    if (!isRayUsable(ray)) return false;
    // Works in the box's own frame: p and v are the origin and the direction measured along one
    // box axis, which reduces the test to the same slabs.
    const Vector4 rel = raySub(ray.origin, box.centre);
    SRaySlabState state;
    for (int i = 0; i < 3; ++i) {
        const Vector4& axis = box.axes[i];
        const float h = box.halfExtents.data()[i];
        const float p = rayDot3(rel, axis);
        const float v = rayDot3(ray.direction, axis);
        if (p < -h && v < kCollisionTolerance) return false;
        if (p > h && v > -kCollisionTolerance) return false;
        if (!(std::fabs(v) > kCollisionTolerance)) continue;
        const float inv = 1.0f / v;
        const Vector4 minus{-axis.x, -axis.y, -axis.z, -axis.w};
        // The order of the two faces is free as long as each parameter goes with its own normal.
        if (!raySlabAxis(state, (h - p) * inv, axis, (-p - h) * inv, minus)) return false;
        // Later axes can only lower the exit, so a box that is already behind the origin stays
        // behind.
        if (state.exit < 0.0f) return false;
    }
    return raySlabResult(hit, state);
}

bool castRayCapsule(SCollisionRayHit& hit, const SCollisionCapsule& capsule,
                    const SCollisionRay& ray) {
    if (!isRayUsable(ray)) return false;
    const SRayTubeState s =
        rayTubeSetUp(capsule.centre, capsule.axis, capsule.halfLength, capsule.radius, ray);
    // Works on a copy, so that the caller's record is unchanged after a miss.
    SCollisionRayHit out = hit;
    // Tells of the core cylinder alone: an origin in a round end leaves this at 0 even though the
    // ray is then handled as one leaving the capsule.
    out.originInside = s.originInside ? 1 : 0;
    // An origin in an end sphere but outside the core cylinder also leaves the capsule.
    const bool inEnd = !s.originInside && (rayInsideSphere(capsule.endSphere(false), ray.origin) ||
                                           rayInsideSphere(capsule.endSphere(true), ray.origin));
    // The ordinary steps could report a surface inside the capsule for an origin in a round end,
    // so that case goes straight to the exit.
    if (!(inEnd ? rayCapsuleExit(out, capsule, ray) : rayCapsuleSteps(out, capsule, s, ray)))
        return false;
    hit = out;
    return true;
}

bool castRayCylinder(SCollisionRayHit& hit, const SCollisionCylinder& cylinder,
                     const SCollisionRay& ray) {
    if (!isRayUsable(ray)) return false;
    const SRayTubeState s =
        rayTubeSetUp(cylinder.centre, cylinder.axis, cylinder.halfHeight, cylinder.radius, ray);
    SCollisionRayHit out = hit;
    out.originInside = s.originInside ? 1 : 0;
    float t1 = 0.0f, t2 = 0.0f, z1 = 0.0f, z2 = 0.0f;
    switch (rayTubeRoots(s, cylinder.radius, t1, t2, z1, z2)) {
        // Past a flat end there is no surface left to hit, so both crossings beyond one end are a
        // miss.
        case ERayTubeStep::kMiss:
        case ERayTubeStep::kEnds:
            return false;
        case ERayTubeStep::kParallel:
            if (!rayCylinderCap(out, cylinder, s, ray)) return false;
            hit = out;
            return true;
        case ERayTubeStep::kFinish:
            break;
    }
    float t = 0.0f, z = 0.0f;
    rayTubeChoose(s, t1, t2, z1, z2, t, z);
    if (t < -kCollisionSmallTolerance) return false;
    const Vector4 p = rayPointAt(ray, t);
    if (!rayFinite4(p)) return false;
    out.point = toPoint(p);
    // The exact comparisons rely on the clamping in rayTubeChoose. A ray from inside gets the
    // outward normal of the surface it leaves through.
    if (z == 0.0f)
        out.normal = rayScale(cylinder.axis, -1.0f);
    else if (z == s.length)
        out.normal = cylinder.axis;
    else
        out.normal = rayRadialNormal(p, s.bottom, cylinder.axis);
    hit = out;
    return true;
}

// The yes-or-no forms run the casts: a ray that starts within the radius of the axis line but
// heads away from the shape is no hit.
bool rayHitsCapsule(SCollisionRayHit& flags, const SCollisionCapsule& capsule,
                    const SCollisionRay& ray) {
    // An unusable ray leaves flags as it was.
    if (!isRayUsable(ray)) return false;
    const SRayTubeState s =
        rayTubeSetUp(capsule.centre, capsule.axis, capsule.halfLength, capsule.radius, ray);
    // Written before the cast, so the flag is set for a miss as well. The point and the normal go
    // to scratch and are dropped; no other field of flags changes.
    flags.originInside = s.originInside ? 1 : 0;
    SCollisionRayHit scratch;
    return castRayCapsule(scratch, capsule, ray);
}

bool rayHitsCylinder(SCollisionRayHit& flags, const SCollisionCylinder& cylinder,
                     const SCollisionRay& ray) {
    if (!isRayUsable(ray)) return false;
    const SRayTubeState s =
        rayTubeSetUp(cylinder.centre, cylinder.axis, cylinder.halfHeight, cylinder.radius, ray);
    // As for the capsule: the flag is valid for hit and miss alike, and the rest of flags is left
    // alone.
    flags.originInside = s.originInside ? 1 : 0;
    SCollisionRayHit scratch;
    return castRayCylinder(scratch, cylinder, ray);
}

bool castRaySphere(Vector4& point, Vector4& normal, const SCollisionSphere& sphere,
                   const SCollisionRay& ray) {
    if (!isRayUsable(ray)) return false;
    return raySphereCast(point, normal, sphere, ray);
}

bool rayHitsSphere(const SCollisionSphere& sphere, const SCollisionRay& ray) {
    if (!isRayUsable(ray)) return false;
    return raySphereReached(sphere, ray);
}

bool castRayPlane(Vector4& point, Vector4& normal, const Vector4& plane, const SCollisionRay& ray) {
    if (!isRayUsable(ray)) return false;
    float t = 0.0f;
    if (!rayPlaneParameter(t, plane, ray)) return false;
    const Vector4 p = rayPointAt(ray, t);
    if (!rayFinite4(p)) return false;
    point = toPoint(p);
    // The plane's own normal, not turned to face the ray, although hits from both sides are
    // accepted.
    normal = {plane.x, plane.y, plane.z, 0.0f};
    return true;
}

bool rayHitsPlane(const Vector4& plane, const SCollisionRay& ray) {
    if (!isRayUsable(ray)) return false;
    float t = 0.0f;
    return rayPlaneParameter(t, plane, ray);
}

// planes must point to six entries. Each is tested by itself as an endless plane, and the first
// one the ray does not reach ends the test.
bool rayHitsPlanes(const Vector4* planes, const SCollisionRay& ray) {
    if (!isRayUsable(ray)) return false;
    float t = 0.0f;
    for (int i = 0; i < 6; ++i)
        if (!rayPlaneParameter(t, planes[i], ray)) return false;
    return true;
}

bool castRaySegment(Vector4& point, Vector4& normal, const SCollisionSegment& segment,
                    const SCollisionRay& ray) {
    if (!isRayUsable(ray)) return false;
    // Finds the nearest pair of points first; it is a hit when the two coincide within the
    // tolerance on each axis.
    float s = 0.0f, t = 0.0f;
    closestSegmentRayParameters(s, t, segment, ray);
    // s is a fraction from 0 to 1 of the segment, whereas t is a multiple of the ray's direction.
    const Vector4 p = rayAdd(rayScale(segment.p0, 1.0f - s), rayScale(segment.p1, s));
    if (!rayWithinTolerance3(p, rayPointAt(ray, t))) return false;
    point = toPoint(p);
    // A segment has no surface, so the normal faces straight back along the ray.
    normal = {-ray.direction.x, -ray.direction.y, -ray.direction.z, 0.0f};
    return true;
}

bool rayHitsSegment(const SCollisionSegment& segment, const SCollisionRay& ray) {
    Vector4 point;
    Vector4 normal;
    return castRaySegment(point, normal, segment, ray);
}

// s and t are distances along the two rays and are not negative. The parallel case and the clamped
// cases project onto a direction, which needs unit length.
void closestRayRayParameters(float& s, float& t, const SCollisionRay& a, const SCollisionRay& b) {
    const Vector4& da = a.direction;
    const Vector4& db = b.direction;
    const Vector4 w = raySub(b.origin, a.origin);
    const Vector4 n = cross(da, db);
    // The cross product is practically zero for parallel rays, and the division by its squared
    // length below would fail.
    if (withinSymmetric(n.x, kCollisionTolerance) && withinSymmetric(n.y, kCollisionTolerance) &&
        withinSymmetric(n.z, kCollisionTolerance)) {
        s = rayDot3(w, da);
        t = 0.0f;
        if (s < 0.0f) {
            // b starts behind a. With a at the origin and b at (-3, 1, 0), both along +x, s is -3,
            // so b has to travel 3 to draw level: t = 3 and s = 0. If the rays point opposite
            // ways, both origins are the nearest points.
            if (rayDot3(da, db) > 0.0f) t = -s;
            s = 0.0f;
        }
        return;
    }
    // Nearest points of the two endless lines. For a from the origin along +x and b from (2, -3,
    // 0) along +y, n is +z, s is 2 and t is 3, where the lines meet.
    const float invLengthSq = 1.0f / rayLengthSq3(n);
    s = rayDot3(cross(w, db), n) * invLengthSq;
    t = rayDot3(cross(w, da), n) * invLengthSq;
    // When both are negative, the lower one is pinned to its origin. The other is then found again
    // by projecting that origin onto its ray, since its old value belonged to a point that is no
    // longer in use.
    if (s < 0.0f && t > s) {
        s = 0.0f;
        t = rayClampLow(-rayDot3(w, db));
    } else if (t < 0.0f) {
        t = 0.0f;
        s = rayClampLow(rayDot3(w, da));
    }
}

void closestSegmentRayParameters(float& s, float& t, const SCollisionSegment& segment,
                                 const SCollisionRay& ray) {
    const Vector4 along = raySub(segment.p1, segment.p0);
    const float length = std::sqrt(rayLengthSq3(along));
    // A segment of zero length is its one point.
    if (!(length > 0.0f)) {
        s = 0.0f;
        // The point's projection onto the ray, held at the origin when it falls behind.
        t = rayClampLow(rayDot3(raySub(segment.p0, ray.origin), ray.direction));
        return;
    }
    SCollisionRay line;
    line.origin = segment.p0;
    // Unit length, as the ray-to-ray step needs; s then comes back as a distance.
    line.direction = rayScale(along, 1.0f / length);
    // The end points' w values must not leak into the direction.
    line.direction.w = 0.0f;
    closestRayRayParameters(s, t, line, ray);
    // From distance to fraction: on a segment of length 4, a distance of 6 becomes 1.5, which is
    // beyond p1 and is cut back to 1.
    s /= length;
    if (s > 1.0f) {
        s = 1.0f;
        // t belonged to the point beyond the end, so it is taken again from p1.
        t = rayClampLow(rayDot3(raySub(segment.p1, ray.origin), ray.direction));
    } else if (s == 0.0f) {
        // The nearest point is p0 itself, so t is its projection onto the ray.
        t = rayClampLow(rayDot3(raySub(segment.p0, ray.origin), ray.direction));
    }
}

}  // namespace mgfx
