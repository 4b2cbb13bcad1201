// The capsule sweep of a height field by conservative advancement over the triangles around it.
#include "gfx/collision/heightfield/height_field_sweep.h"

#include <cmath>

#include "gfx/collision/heightfield/height_field.h"
#include "gfx/collision/heightfield/height_field_query.h"
#include "gfx/collision/pair/capsule_pair.h"
#include "gfx/collision/shape/collision_shape.h"
#include "gfx/collision/shape/collision_vector.h"

namespace mgfx {

namespace {

// Leaves w out, so a plane can be passed for its normal alone, without its distance term.
float hfSweepDot3(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vector4 hfSweepSub3(const Vector4& a, const Vector4& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, 0.0f};
}

// The point of the capsule's core nearest p, its parameter clamped to the segment.
Vector4 hfSweepNearestOnCore(const SCollisionCapsule& capsule, const Vector4& p) {
    // The end of the core at minus halfLength along the axis; d reaches from there to the other
    // end, so s runs from 0 to 1.
    const Vector4 a{capsule.centre.x - capsule.halfLength * capsule.axis.x,
                    capsule.centre.y - capsule.halfLength * capsule.axis.y,
                    capsule.centre.z - capsule.halfLength * capsule.axis.z, 0.0f};
    const Vector4 d{2.0f * capsule.halfLength * capsule.axis.x,
                    2.0f * capsule.halfLength * capsule.axis.y,
                    2.0f * capsule.halfLength * capsule.axis.z, 0.0f};
    const float dd = hfSweepDot3(d, d);
    float s = 0.0f;
    // A core without length gives dd 0; skipping the division keeps s at 0 and returns the centre.
    if (dd > 0.0f) {
        s = hfSweepDot3(hfSweepSub3(p, a), d) / dd;
        // The negated comparison also turns a NaN parameter into 0.
        if (!(s > 0.0f)) s = 0.0f;
        if (s > 1.0f) s = 1.0f;
    }
    return {a.x + s * d.x, a.y + s * d.y, a.z + s * d.z, 0.0f};
}

// The earliest touch of one triangle: true with the time and the contact normal, false when the
// capsule does not reach it within the displacement and the step limit.
bool hfSweepOneTriangle(float& time, Vector4& contactNormal, const SCollisionTriangle& triangle,
                        const SCollisionCapsule& start, const Vector4& m, float length) {
    float t = 0.0f;
    SCollisionCapsule moving = start;
    int steps = 0;
    Vector4 onCapsule{0, 0, 0, 1};
    Vector4 onTriangle{0, 0, 0, 1};
    for (;;) {
        // No separation means that the shapes already touch or overlap, so the contact points come
        // from the penetration query instead. The time stands as it is: 0 when the capsule starts
        // inside the surface.
        if (!separationCapsuleTriangle(onCapsule, onTriangle, moving, triangle)) {
            penetrationCapsuleTriangle(onCapsule, onTriangle, moving, triangle, nullptr);
            break;
        }
        const Vector4 gap = hfSweepSub3(onTriangle, onCapsule);
        const float dist = std::sqrt(hfSweepDot3(gap, gap));
        // Ends the approach within the tolerance, which also keeps a zero distance out of the
        // division below.
        if (dist < kCollisionTolerance) break;
        // The speed at which the motion closes the gap: the displacement projected on the unit
        // vector from capsule to triangle. It is negative when the capsule moves away.
        const float proj = hfSweepDot3(m, gap) / dist;
        // A displacement of length 2 must close more than 0.08 per unit of time. The limit also
        // keeps proj above zero, so t can only grow.
        if (proj < length * kHeightFieldSweepApproach + kCollisionTolerance) return false;
        // Both shapes are convex, so this step cannot pass the first touch. A gap of 1 straight
        // below with a displacement of (0, -2, 0) gives proj 2 and t 0.5; the next test then finds
        // the touch.
        t = t + dist / proj;
        if (t > 1.0f) return false;
        ++steps;
        // Placed from the start by the total time, so rounding errors do not add up in the centre.
        moving.centre = {start.centre.x + m.x * t, start.centre.y + m.y * t,
                         start.centre.z + m.z * t, start.centre.w + m.w * t};
        // A triangle still out of reach at the fifth test counts as a miss, not as a late hit.
        if (steps > kHeightFieldSweepMaxAdvances) return false;
    }
    // From the capsule's surface point towards its axis, away from the triangle. A capsule of no
    // radius touches with a point on its axis and takes the triangle's face normal instead.
    const Vector4 towardsAxis = hfSweepSub3(hfSweepNearestOnCore(moving, onCapsule), onCapsule);
    const float axisDistance = std::sqrt(hfSweepDot3(towardsAxis, towardsAxis));
    if (axisDistance > kCollisionSmallTolerance) {
        contactNormal = {towardsAxis.x / axisDistance, towardsAxis.y / axisDistance,
                         towardsAxis.z / axisDistance, 0.0f};
    } else {
        contactNormal = triangle.normal();
    }
    time = t;
    return true;
}

void hfSweepNormalise3(Vector4& v) {
    const float length = std::sqrt(hfSweepDot3(v, v));
    if (!(length > 0.0f)) return;
    v.x /= length;
    v.y /= length;
    v.z /= length;
}

}  // namespace

bool sweepCapsuleTriangles(float& timeOfImpact, Vector4& normal,
                           const SCollisionTriangle* triangles, int count,
                           const SCollisionCapsule& start, const Vector4& displacement) {
    timeOfImpact = 1.0f;
    bool hit = false;
    const float length = std::sqrt(hfSweepDot3(displacement, displacement));
    // A NaN length fails the first comparison and an infinite one the second, so the division
    // below gets a usable length.
    if (length > 0.0f && std::isfinite(length)) {
        const Vector4 direction{displacement.x / length, displacement.y / length,
                                displacement.z / length, 0.0f};
        for (int i = 0; i < count; ++i) {
            const SCollisionTriangle& triangle = triangles[i];
            // Skips faces that the motion runs along or leaves through, even when the capsule is
            // sunk into them.
            if (hfSweepDot3(triangle.plane, direction) > -kCollisionTolerance) continue;
            float t = 0.0f;
            Vector4 n{0, 0, 0, 0};
            if (!hfSweepOneTriangle(t, n, triangle, start, displacement, length)) continue;
            // The strict comparison keeps the first of equal times and drops a touch at exactly 1.
            // The contact normal is tested as well as the face, because a touch on an edge or
            // corner can have a normal far from the face's.
            if (t < timeOfImpact && hfSweepDot3(direction, n) < -kCollisionTolerance) {
                timeOfImpact = t;
                normal = {n.x, n.y, n.z, 0.0f};
                hit = true;
            }
        }
    }
    hfSweepNormalise3(normal);
    return hit;
}

bool CCollisionHeightFieldData::sweepCapsule(float& timeOfImpact, Vector4& normal,
                                             const SCollisionCapsule& capsule,
                                             const Vector4& displacement) const {
    const Vector4& c = capsule.centre;
    SCollisionCapsule start = capsule;
    // Working around the origin keeps the coordinates small and their rounding fine. Time and
    // normal do not change under a translation, so the result needs no conversion back.
    start.centre = {0.0f, 0.0f, 0.0f, c.w};
    SCollisionTriangle triangles[SHeightFieldQuery::kTriangleCount];
    trianglesAround(triangles, c.x, c.z);
    const Vector4 shift{-c.x, -c.y, -c.z, 0.0f};
    for (SCollisionTriangle& triangle : triangles) triangle.translate(shift);
    return sweepCapsuleTriangles(timeOfImpact, normal, triangles, SHeightFieldQuery::kTriangleCount,
                                 start, displacement);
}

bool SCollisionHeightField::sweepCapsule(float& timeOfImpact, Vector4& normal,
                                         const SCollisionCapsule& capsule,
                                         const Vector4& displacement) const {
    // An empty triangle list gives the caller the same outputs as a miss: time 1 and its own
    // normal normalised.
    if (data == nullptr)
        return sweepCapsuleTriangles(timeOfImpact, normal, nullptr, 0, capsule, displacement);
    return data->sweepCapsule(timeOfImpact, normal, capsule, displacement);
}

}  // namespace mgfx
