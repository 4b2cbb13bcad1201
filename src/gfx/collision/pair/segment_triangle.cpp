// Segment-against-segment and triangle-against-segment tests, and a sphere into a triangle.
#include "gfx/collision/pair/segment_triangle.h"

#include <cmath>
#include <initializer_list>

#include "gfx/collision/ray/collision_ray.h"
#include "gfx/collision/ray/collision_ray_cast.h"
#include "gfx/collision/shape/collision_point.h"
#include "gfx/collision/shape/collision_vector.h"

namespace mgfx {

namespace {

// Largest finite float, used as the starting best distance so that the first finite candidate
// replaces it.
constexpr float kSegTriLargest = 3.4028235e38f;

// Subtracts w as well; the three-component helpers below ignore it.
Vector4 segTriSub(const Vector4& a, const Vector4& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
float segTriDot3(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float segTriLength3(const Vector4& v) { return std::sqrt(segTriDot3(v, v)); }
Vector4 segTriDirection(const Vector4& v) { return {v.x, v.y, v.z, 0.0f}; }
// The vector must not have zero length, as nothing here guards the division. The callers handle
// nearly zero vectors before they get here.
Vector4 segTriUnit3(const Vector4& v) {
    const float inverse = 1.0f / segTriLength3(v);
    return {v.x * inverse, v.y * inverse, v.z * inverse, 0.0f};
}
// Both bounds are strict, so a tolerance of zero accepts nothing, not even the zero vector.
bool segTriStrictlyNearZero3(const Vector4& v, float tol) {
    return -tol < v.x && v.x < tol && -tol < v.y && v.y < tol && -tol < v.z && v.z < tol;
}

// The point of the segment nearest p; a segment of zero length is its start.
Vector4 segTriClosestOnSegment(const SCollisionSegment& segment, float length, const Vector4& p) {
    // Written as a negation so that a NaN length also takes this branch.
    if (!(length > 0.0f)) return segment.p0;
    Vector4 out;
    closestPoint(segment, p, out);
    return out;
}

bool segTriInPlane(float s0, float s1) {
    return withinSymmetric(s0, kCollisionTolerance) && withinSymmetric(s1, kCollisionTolerance);
}

// Whether a segment whose end points do not lie strictly on one side of the plane meets the
// triangle. A segment lying in the plane (or of zero length) has no usable crossing ray: it
// meets the triangle when the nearest pair found is within the tolerance.
bool segTriCrosses(const SCollisionTriangle& triangle, const SCollisionSegment& segment, float s0,
                   float s1, float bestSquared) {
    const SCollisionRay ray = segment.toRay();
    Vector4 point;
    // The usability check must come first, since a segment of zero length gives no direction to
    // cast along.
    if (isRayUsable(ray) && intersectRayTriangle(point, triangle, ray)) return true;
    return segTriInPlane(s0, s1) && bestSquared <= kCollisionTolerance * kCollisionTolerance;
}

}  // namespace

// Treats b as a ray from its start, finds the nearest pair between that ray and a, then pulls the
// point on b back if it lies past b's end. Returns true when the points are apart. Both points are
// written either way, but the normal only when the segments touch.
bool CPairTestSegmentSegment::separation(Vector4& outA, Vector4& outB, Vector4* normal) {
    const SCollisionSegment& a = *segmentA;
    const SCollisionSegment& b = *segmentB;
    const Vector4 dA = segTriSub(a.p1, a.p0);
    const Vector4 dB = segTriSub(b.p1, b.p0);
    const float lengthA = segTriLength3(dA);
    const float lengthB = segTriLength3(dB);
    const bool bIsPoint = !(lengthB > 0.0f);
    Vector4 uB{0, 0, 0, 0};
    float tol = 0.0f;

    if (bIsPoint) {
        outB = b.p0;
        outA = segTriClosestOnSegment(a, lengthA, b.p0);
        // The tolerance grows with the length of the segment used, so long segments are not held
        // to a precision their coordinates cannot give.
        tol = lengthA * kCollisionSmallTolerance;
    } else {
        // With a unit direction, t is a distance along b and can be compared directly with
        // lengthB.
        uB = {dB.x / lengthB, dB.y / lengthB, dB.z / lengthB, 0.0f};
        SCollisionRay ray;
        ray.origin = segTriDirection(b.p0);
        ray.direction = uB;
        float t = 0.0f;
        if (lengthA > 0.0f) {
            closestSegmentRay(outA, t, a, ray);
        } else {
            outA = a.p0;
            // When a is a single point, t is its projection onto b, held at zero because a ray has
            // no points behind its origin.
            t = maxOf(0.0f, segTriDot3(uB, segTriSub(a.p0, b.p0)));
        }
        if (t == 0.0f) {
            // Copies the stored end point instead of computing it, which avoids rounding.
            outB = b.p0;
        } else if (t > lengthB) {
            // The ray runs on past the end of b, so the pair found may not lie on b. For b from
            // (0, 0, 0) to (2, 0, 0) and t = 5, the point on b becomes (2, 0, 0), and the point on
            // a must be searched again because it was nearest to (5, 0, 0).
            outB = b.p1;
            outA = segTriClosestOnSegment(a, lengthA, b.p1);
        } else {
            outB = ray.pointAt(t);
        }
        tol = lengthB * kCollisionSmallTolerance;
    }
    outA.w = 1.0f;
    outB.w = 1.0f;

    if (!nearlyEqual3(outA, outB, tol)) return true;
    if (normal != nullptr) {
        if (bIsPoint) {
            *normal = lengthA > 0.0f ? perpendicularTo(dA) : Vector4{0, 1, 0, 0};
        } else {
            // The normal is perpendicular to both segments. Parallel segments, or an a of zero
            // length, give a cross product near zero that cannot be normalised, so any direction
            // perpendicular to b is used instead.
            const Vector4 n = cross(dA, uB);
            *normal = segTriStrictlyNearZero3(n, tol) ? perpendicularTo(uB) : segTriUnit3(n);
        }
    }
    return false;
}

bool CPairTestSegmentSegment::penetration(Vector4& outA, Vector4& outB, Vector4* normal) {
    // Segments have no thickness, so penetrating is simply not being separated. The points are
    // therefore written even when this returns false.
    return !separation(outA, outB, normal);
}

bool CPairTestSegmentSegment::overlaps() {
    Vector4 a, b;
    return !separation(a, b, nullptr);
}

// Collects the nearest pair from two sources, the three edges against the segment and the
// segment's ends above the triangle's face, and only then decides whether the two meet. If they
// do, the outputs still hold this nearest pair and not the crossing point.
bool CPairTestTriangleSegment::separation(Vector4& outTriangle, Vector4& outSegment,
                                          Vector4* normal) {
    const SCollisionTriangle& tri = *triangle;
    const SCollisionSegment& seg = *segment;
    float best = kSegTriLargest;

    // Visits the edges 1 to 0, 2 to 1 and 0 to 2; the modulo closes the loop at i = 2.
    for (int i = 0; i < 3; ++i) {
        SCollisionSegment edge;
        edge.p0 = segTriDirection(tri.vertices[(i + 1) % 3]);
        edge.p1 = segTriDirection(tri.vertices[i]);
        Vector4 onEdge, onSegment;
        Vector4 scratch{0, 0, 0, 0};
        // The return value is ignored, as only the two points matter for the distance.
        CPairTestSegmentSegment(&edge, &seg).separation(onEdge, onSegment, &scratch);
        const float d2 = distanceSquared3(onEdge, onSegment);
        // The strict comparison keeps the earlier pair on a tie, so an edge wins over an end point
        // at the same distance.
        if (d2 < best) {
            outTriangle = onEdge;
            outSegment = onSegment;
            best = d2;
        }
    }
    // An end point counts here only if its projection falls inside the triangle; otherwise the
    // nearest place is on an edge, which the loop above has covered. For a triangle in the plane z
    // = 0 and an end 2 above its inside, the squared distance is 4.
    for (const Vector4* p : {&seg.p0, &seg.p1}) {
        const Vector4 q = projectOntoPlane(*p, tri.plane);
        const float d2 = distanceSquared3(q, *p);
        if (containsProjectedPoint(tri, q) && d2 < best) {
            outTriangle = q;
            outSegment = *p;
            best = d2;
        }
    }

    const float s0 = planeDistance(tri.plane, seg.p0);
    const float s1 = planeDistance(tri.plane, seg.p1);
    // Distances of the same sign mean both ends are on one side: 0.5 and 2 give 1, while 0.5 and
    // -2 give -1 and go on. An end exactly on the plane gives 0 and also goes on. This must stay
    // below the searches, because a true result promises the nearest points.
    if (s0 * s1 > 0.0f) return true;
    if (!segTriCrosses(tri, seg, s0, s1, best)) return true;

    if (normal != nullptr) {
        // The triangle's normal may face either way, so it is flipped when needed to point towards
        // the middle of the segment.
        Vector4 n = tri.normal();
        const Vector4 towards = segTriSub(seg.midpoint(), tri.centroid());
        if (segTriDot3(n, towards) < 0.0f) n = negate3(n);
        *normal = segTriDirection(n);
    }
    return false;
}

bool CPairTestTriangleSegment::penetration(Vector4& outTriangle, Vector4& outSegment,
                                           Vector4* normal) {
    return !separation(outTriangle, outSegment, normal);
}

// Reaches the same answer as separation but tries the cheap plane and ray tests first. The full
// search runs only for a segment lying in the plane.
bool CPairTestTriangleSegment::overlaps() {
    const float s0 = planeDistance(triangle->plane, segment->p0);
    const float s1 = planeDistance(triangle->plane, segment->p1);
    if (s0 * s1 > 0.0f) return false;
    const SCollisionRay ray = segment->toRay();
    Vector4 point;
    if (isRayUsable(ray) && intersectRayTriangle(point, *triangle, ray)) return true;
    if (!segTriInPlane(s0, s1)) return false;
    Vector4 onTriangle, onSegment;
    return !separation(onTriangle, onSegment, nullptr);
}

bool separationSegmentSegment(Vector4& outA, Vector4& outB, const SCollisionSegment& a,
                              const SCollisionSegment& b) {
    return CPairTestSegmentSegment(&a, &b).separation(outA, outB, nullptr);
}

bool penetrationSegmentSegment(Vector4& outA, Vector4& outB, const SCollisionSegment& a,
                               const SCollisionSegment& b, Vector4* normal) {
    return CPairTestSegmentSegment(&a, &b).penetration(outA, outB, normal);
}

bool overlapSegmentSegment(const SCollisionSegment& a, const SCollisionSegment& b) {
    return CPairTestSegmentSegment(&a, &b).overlaps();
}

bool separationTriangleSegment(Vector4& outTriangle, Vector4& outSegment,
                               const SCollisionTriangle& triangle,
                               const SCollisionSegment& segment) {
    return CPairTestTriangleSegment(&triangle, &segment)
        .separation(outTriangle, outSegment, nullptr);
}

bool separationSegmentTriangle(Vector4& outSegment, Vector4& outTriangle,
                               const SCollisionSegment& segment,
                               const SCollisionTriangle& triangle) {
    // The outputs are swapped along with the shapes, so each point stays with its own shape.
    return separationTriangleSegment(outTriangle, outSegment, triangle, segment);
}

bool penetrationTriangleSegment(Vector4& outTriangle, Vector4& outSegment,
                                const SCollisionTriangle& triangle,
                                const SCollisionSegment& segment, Vector4* normal) {
    return CPairTestTriangleSegment(&triangle, &segment)
        .penetration(outTriangle, outSegment, normal);
}

bool penetrationSegmentTriangle(Vector4& outSegment, Vector4& outTriangle,
                                const SCollisionSegment& segment,
                                const SCollisionTriangle& triangle, Vector4* normal) {
    const bool hit = penetrationTriangleSegment(outTriangle, outSegment, triangle, segment, normal);
    // Negated only on a hit, because a miss leaves the caller's normal unwritten.
    if (hit && normal != nullptr) *normal = negate3(*normal);
    return hit;
}

bool overlapTriangleSegment(const SCollisionTriangle& triangle, const SCollisionSegment& segment) {
    return CPairTestTriangleSegment(&triangle, &segment).overlaps();
}

bool overlapSegmentTriangle(const SCollisionSegment& segment, const SCollisionTriangle& triangle) {
    return overlapTriangleSegment(triangle, segment);
}

// Finds the triangle point nearest the centre, then goes from the centre through it to the
// sphere's surface. Nothing is written on a miss.
bool penetrationTriangleSphere(Vector4& outTriangle, Vector4& outSphere,
                               const SCollisionTriangle& triangle, const SCollisionSphere& sphere,
                               Vector4* normal) {
    const Vector4& c = sphere.centre;
    const float r2 = sphere.radius * sphere.radius;
    const float s = planeDistance(triangle.plane, c);
    // Squaring covers both sides of the plane and rejects distant spheres before the costlier
    // nearest point search.
    if (s * s > r2) return false;
    Vector4 q;
    closestPoint(triangle, c, q);
    const Vector4 delta = segTriSub(q, c);
    // Exact touching is no hit: with radius 1 and the nearest point at distance 1, 1 > 1 is false.
    // The negated form also rejects NaN.
    if (!(r2 > segTriDot3(delta, delta))) return false;
    // With the centre practically on the triangle, delta has no usable direction, so the sphere is
    // pushed out along the triangle's own normal.
    const Vector4 u = withinSymmetric(delta.x, kCollisionTolerance) &&
                              withinSymmetric(delta.y, kCollisionTolerance) &&
                              withinSymmetric(delta.z, kCollisionTolerance)
                          ? negate3(triangle.normal())
                          : segTriUnit3(delta);
    outTriangle = {q.x, q.y, q.z, 1.0f};
    // For a triangle in the plane z = 0 and a sphere of radius 1 centred 0.5 above its inside, u
    // is (0, 0, -1). The sphere's point is then at z = 0.5 - 1 = -0.5, and the normal, the
    // opposite of u, points up towards the sphere.
    outSphere = {c.x + u.x * sphere.radius, c.y + u.y * sphere.radius, c.z + u.z * sphere.radius,
                 1.0f};
    if (normal != nullptr) *normal = {-u.x, -u.y, -u.z, 0.0f};
    return true;
}

}  // namespace mgfx
