// Capsule pair tests: the core segment against the other shape, then the radius.
#include "gfx/collision/pair/capsule_pair.h"

#include <cmath>

#include "gfx/collision/pair/box_segment.h"
#include "gfx/collision/pair/collision_feature.h"
#include "gfx/collision/pair/segment_triangle.h"
#include "gfx/collision/shape/collision_point.h"
#include "gfx/collision/shape/collision_vector.h"

namespace mgfx {

namespace {

// The sums here carry w along with x, y and z: a point minus a point, both with w 1, comes out as
// a direction with w 0. Results that must be points go through toPoint before they leave the pair
// tests.
Vector4 capsulePairSub(const Vector4& a, const Vector4& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
Vector4 capsulePairAdd(const Vector4& a, const Vector4& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
Vector4 capsulePairScale(const Vector4& v, float s) { return {v.x * s, v.y * s, v.z * s, v.w * s}; }
float capsulePairDot3(const Vector4& a, const Vector4& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
float capsulePairLength3(const Vector4& v) { return std::sqrt(capsulePairDot3(v, v)); }
// Each component is held strictly inside the tolerance on its own, so this bounds a small cube,
// not a length. A component equal to tol fails, and so does a NaN, because its comparisons are
// false.
bool capsulePairStrictlyNearZero3(const Vector4& v, float tol) {
    return -tol < v.x && v.x < tol && -tol < v.y && v.y < tol && -tol < v.z && v.z < tol;
}

// v / |v| over x, y, z (w scaled alike); a direction of no length falls back to a unit vector
// perpendicular to the capsule's axis.
Vector4 capsulePairUnitOr(const Vector4& v, const SCollisionCapsule& capsule) {
    const float length = capsulePairLength3(v);
    // Written as a negated comparison so that a NaN length takes the fallback as well as a zero
    // one; neither reaches the division below.
    if (!(length > 0.0f)) return perpendicularTo(capsule.axis);
    return capsulePairScale(v, 1.0f / length);
}

// The core point nearest p; a core of no length is its single point.
Vector4 capsulePairClampedOnCore(const SCollisionSegment& core, const Vector4& p) {
    // The parameter along the core has no meaning without a length, so that case is answered
    // before parameterOf is asked.
    if (!(core.length() > 0.0f)) return core.p0;
    return core.pointAtClamped(core.parameterOf(p));
}

// The core's unit direction; a core of no length runs along the capsule's axis.
Vector4 capsulePairCoreDirection(const SCollisionSegment& core, const SCollisionCapsule& capsule) {
    const Vector4 d = capsulePairSub(core.p1, core.p0);
    const float length = capsulePairLength3(d);
    // The axis is copied component by component to force w to 0, matching the direction built from
    // the end points below.
    if (!(length > 0.0f)) return {capsule.axis.x, capsule.axis.y, capsule.axis.z, 0.0f};
    return {d.x / length, d.y / length, d.z / length, 0.0f};
}

// What the core's test against the other shape found.
struct SCapsulePairStep {
    // The flag apart speaks of the core alone. A core that stands apart can still belong to an
    // overlapping capsule, so callers must bring in the radius before they answer.
    Vector4 onOther{0, 0, 0, 1};
    Vector4 onCore{0, 0, 0, 1};
    bool apart = false;
};

// The axis test decides which routine supplies the points: witness points when the core meets the
// box, closest points when it does not. The closest points get w 1 by hand here, so that later
// subtractions yield directions with w 0.
SCapsulePairStep capsulePairStep(const SCollisionAABB& box, const SCollisionSegment& core) {
    SCapsulePairStep step;
    CPairTestAABBSegment test(&box, &core);
    if (test.testAxes()) {
        test.penetrationPoints(step.onOther, step.onCore, nullptr);
        step.apart = false;
    } else {
        closestPointsAABBSegment(step.onOther, step.onCore, box, core);
        step.onOther.w = 1.0f;
        step.onCore.w = 1.0f;
        step.apart = true;
    }
    return step;
}

// One call gives both the verdict and the points, unlike the bounding box version with its two
// routes. The overloads share a name so that the templates below can pick one by shape type.
SCapsulePairStep capsulePairStep(const SCollisionBox& box, const SCollisionSegment& core) {
    SCapsulePairStep step;
    step.apart = CPairTestBoxSegment(&box, &core).separation(step.onOther, step.onCore);
    return step;
}

SCapsulePairStep capsulePairStep(const SCollisionTriangle& triangle,
                                 const SCollisionSegment& core) {
    SCapsulePairStep step;
    step.apart =
        CPairTestTriangleSegment(&triangle, &core).separation(step.onOther, step.onCore, nullptr);
    return step;
}

Vector4 capsulePairReference(const SCollisionAABB& box) {
    return capsulePairScale(capsulePairAdd(box.max, box.min), 0.5f);
}
Vector4 capsulePairReference(const SCollisionBox& box) { return box.centre; }
Vector4 capsulePairReference(const SCollisionTriangle& triangle) { return triangle.centroid(); }

// Shared by the box, bounding box and triangle tests. Both out points stay untouched on a false
// return, since they are written only after the two overlap checks have passed.
template <typename TShape>
bool capsulePairSeparation(Vector4& outOther, Vector4& outCapsule, const TShape& other,
                           const SCollisionCapsule& capsule, const SCollisionSegment& core) {
    const SCapsulePairStep step = capsulePairStep(other, core);
    if (!step.apart) return false;
    // The core is clear of the shape, but the nearest point of the shape may still lie within the
    // radius; that is an overlap too.
    if (containsPoint(capsule, step.onOther)) return false;
    const Vector4 d = capsulePairSub(step.onOther, step.onCore);
    outOther = toPoint(step.onOther);
    // Walks from the core towards the other shape by exactly the radius. With the shape's point at
    // x = 1, the core at x = 3 and radius 1, d is -2, the factor 1/2, and the capsule point lands
    // at x = 2. The division needs a distance above zero, so it must stay behind the two returns.
    outCapsule = toPoint(
        capsulePairAdd(step.onCore, capsulePairScale(d, capsule.radius / capsulePairLength3(d))));
    return true;
}

// Three situations meet here: the core is apart but the radius reaches the shape, the core itself
// is inside, or the two witness points coincide. Each settles a unit direction and a sign, and
// from those the capsule point and the normal follow by one formula.
template <typename TShape>
bool capsulePairPenetration(Vector4& outOther, Vector4& outCapsule, const TShape& other,
                            const SCollisionCapsule& capsule, const SCollisionSegment& core,
                            Vector4* normal) {
    const SCapsulePairStep step = capsulePairStep(other, core);
    // A local copy, because the coincident case below overrides the verdict of the core step.
    bool apart = step.apart;
    Vector4 d;
    if (nearlyEqual3(step.onOther, step.onCore, kCollisionTolerance)) {
        // No direction between the points: measure from the other shape's centre instead.
        const Vector4 r = capsulePairReference(other);
        // The direction now runs from the shape's centre to the nearest core point, which is the
        // way out for the capsule. For a box centred on the origin and a core starting at (0, 1,
        // 0) it is (0, 1, 0). Clearing apart makes the sign below fit this outward direction and
        // counts the touch as a hit.
        d = capsulePairSub(capsulePairClampedOnCore(core, r), r);
        apart = false;
    } else {
        d = capsulePairSub(step.onOther, step.onCore);
    }
    const Vector4 unit = capsulePairUnitOr(d, capsule);
    // When the core is apart, unit points at the shape and the capsule's deepest point lies that
    // way. When the core is inside, unit points out of the shape, so the deepest point lies the
    // opposite way and the sign turns.
    const float sigma = signOf(apart);
    // Both points are written before any return, because callers are promised them even when the
    // answer is false.
    outOther = toPoint(step.onOther);
    outCapsule =
        toPoint(capsulePairAdd(step.onCore, capsulePairScale(unit, sigma * capsule.radius)));

    // Only a core that is apart needs the radius check; a core that meets the shape is already a
    // hit.
    if (apart && !containsPoint(capsule, step.onOther)) return false;
    if (normal == nullptr) return true;

    // The surfaces barely touch, so the difference between the two out points is too small to give
    // a direction. The line from the capsule point back to its core is a full radius long and is
    // used instead.
    if (nearlyEqual3(outOther, outCapsule, kCollisionTolerance)) {
        Vector4 e;
        if (!(core.length() > 0.0f)) {
            e = core.p0;
        } else {
            // Beyond either end of the core the cap's own centre is nearest; in between it is the
            // foot on the segment. With the capsule point at x = 1 and the core at x = 2, the
            // normal becomes +x, away from the shape.
            const float k = core.parameterOf(outCapsule);
            if (k > 1.0f) {
                e = capsule.endPoint(true);
            } else if (k < 0.0f) {
                e = capsule.endPoint(false);
            } else {
                closestPoint(core, outCapsule, e);
            }
        }
        const Vector4 towardsCore = capsulePairSub(e, outCapsule);
        const float length = capsulePairLength3(towardsCore);
        if (length > 0.0f) {
            *normal = {towardsCore.x / length, towardsCore.y / length, towardsCore.z / length,
                       0.0f};
            return true;
        }
        // A capsule of no radius: the point is on the core, use the direction below.
    }
    // Undoes the sign above: with the core apart the normal is -unit, with the core inside it is
    // +unit, and in both cases it points the way the capsule leaves.
    Vector4 n{-sigma * unit.x, -sigma * unit.y, -sigma * unit.z, 0.0f};
    // The normal has to agree with the step from the capsule point to the shape's point. A result
    // that opposes it is turned round; a dot product of zero leaves it alone.
    if (capsulePairDot3(n, capsulePairSub(outOther, outCapsule)) < 0.0f) n = negate3(n);
    *normal = n;
    return true;
}

// Same decision as the penetration test without the surface points or the normal: a core that
// meets the shape is enough, otherwise the shape's nearest point has to lie inside the capsule.
template <typename TShape>
bool capsulePairOverlaps(const TShape& other, const SCollisionCapsule& capsule,
                         const SCollisionSegment& core) {
    const SCapsulePairStep step = capsulePairStep(other, core);
    if (!step.apart) return true;
    return containsPoint(capsule, step.onOther);
}

}  // namespace

// The core is worked out once here and reused by each query, so a capsule changed after
// construction would no longer match it. The capsule is dereferenced at this moment and must not
// be null; both shapes have to outlive the record.
CPairTestAABBCapsule::CPairTestAABBCapsule(const SCollisionAABB* box, const SCollisionCapsule* cap)
    : other(box), capsule(cap), core(cap->coreSegment()) {}

bool CPairTestAABBCapsule::separation(Vector4& outBox, Vector4& outCapsule) {
    return capsulePairSeparation(outBox, outCapsule, *other, *capsule, core);
}

bool CPairTestAABBCapsule::penetration(Vector4& outBox, Vector4& outCapsule, Vector4* normal) {
    return capsulePairPenetration(outBox, outCapsule, *other, *capsule, core, normal);
}

bool CPairTestAABBCapsule::overlaps() { return capsulePairOverlaps(*other, *capsule, core); }

// The same layout as the bounding box record; the type of the stored shape is what selects the
// core step inside the shared templates.
CPairTestBoxCapsule::CPairTestBoxCapsule(const SCollisionBox* box, const SCollisionCapsule* cap)
    : other(box), capsule(cap), core(cap->coreSegment()) {}

bool CPairTestBoxCapsule::separation(Vector4& outBox, Vector4& outCapsule) {
    return capsulePairSeparation(outBox, outCapsule, *other, *capsule, core);
}

bool CPairTestBoxCapsule::penetration(Vector4& outBox, Vector4& outCapsule, Vector4* normal) {
    return capsulePairPenetration(outBox, outCapsule, *other, *capsule, core, normal);
}

bool CPairTestBoxCapsule::overlaps() { return capsulePairOverlaps(*other, *capsule, core); }

// The triangle has no interior volume, so a core counts as meeting it only where the segment test
// says so; the radius is handled by the same templates as for boxes.
CPairTestTriangleCapsule::CPairTestTriangleCapsule(const SCollisionTriangle* triangle,
                                                   const SCollisionCapsule* cap)
    : other(triangle), capsule(cap), core(cap->coreSegment()) {}

bool CPairTestTriangleCapsule::separation(Vector4& outTriangle, Vector4& outCapsule) {
    return capsulePairSeparation(outTriangle, outCapsule, *other, *capsule, core);
}

bool CPairTestTriangleCapsule::penetration(Vector4& outTriangle, Vector4& outCapsule,
                                           Vector4* normal) {
    return capsulePairPenetration(outTriangle, outCapsule, *other, *capsule, core, normal);
}

bool CPairTestTriangleCapsule::overlaps() { return capsulePairOverlaps(*other, *capsule, core); }

// Reduces the pair to the closest points of two segments. Cores at x = 0 and x = 3 with radius 1
// give d = -3 and unit = -1, hence surface points at x = 1 and x = 2, and 3 > 2 reports them
// apart.
bool CPairTestCapsuleCapsule::test(Vector4& outA, Vector4& outB, Vector4* normal) {
    const SCollisionCapsule& a = *capsuleA;
    const SCollisionCapsule& b = *capsuleB;
    const SCollisionSegment coreA = a.coreSegment();
    const SCollisionSegment coreB = b.coreSegment();
    Vector4 pA, pB;
    // The verdict is dropped on purpose of the later distance check: whether the cores touch
    // matters less than whether their distance exceeds both radii.
    CPairTestSegmentSegment(&coreA, &coreB).separation(pA, pB, nullptr);
    const Vector4 d = capsulePairSub(pA, pB);
    const float dist = capsulePairLength3(d);

    Vector4 n = d;
    // A difference this small cannot be normalised into a dependable direction, so one is taken
    // from the axes. Crossing axes offer their common perpendicular; equal ones have no cross
    // product worth using.
    if (capsulePairStrictlyNearZero3(d, kCollisionSmallTolerance)) {
        // The cores cross: no direction between the points.
        n = nearlyEqual3(a.axis, b.axis, kCollisionTolerance) ? perpendicularTo(a.axis)
                                                              : cross(a.axis, b.axis);
        // Opposite axes cross to nothing as well.
        if (capsulePairStrictlyNearZero3(n, kCollisionSmallTolerance)) n = perpendicularTo(a.axis);
    }
    // The cross product of two unit axes is only as long as the sine of their angle, so it is
    // normalised here together with the plain difference.
    const Vector4 unit = capsulePairUnitOr(n, a);
    outA = toPoint(capsulePairSub(pA, capsulePairScale(unit, a.radius)));
    outB = toPoint(capsulePairAdd(pB, capsulePairScale(unit, b.radius)));

    // The comparison is strict, so capsules whose surfaces just touch count as overlapping. The
    // normal is left alone on this return, while both points have already been written.
    if (dist > a.radius + b.radius) return true;
    if (normal != nullptr) *normal = {-unit.x, -unit.y, -unit.z, 0.0f};
    return false;
}

bool CPairTestCapsuleCapsule::penetration(Vector4& outA, Vector4& outB, Vector4* normal) {
    return !test(outA, outB, normal);
}

bool CPairTestCapsuleCapsule::overlaps() {
    Vector4 a, b;
    return !test(a, b, nullptr);
}

// Only the capsule has thickness here, so the segment's point is passed on as found and the radius
// shifts the capsule's point alone.
bool CPairTestCapsuleSegment::test(Vector4& outCapsule, Vector4& outSegment, Vector4* normal) {
    const SCollisionSegment core = capsule->coreSegment();
    Vector4 pA, pS;
    // Unlike the capsule pair, the segment test's own verdict chooses the direction: the
    // difference of the points when apart, an axis across both lines when they meet.
    const bool apart = CPairTestSegmentSegment(&core, segment).separation(pA, pS, nullptr);

    Vector4 n;
    if (apart) {
        n = capsulePairSub(pA, pS);
    } else {
        const Vector4 uCore = capsulePairCoreDirection(core, *capsule);
        const Vector4 s = capsulePairSub(segment->p1, segment->p0);
        const float length = capsulePairLength3(s);
        // A segment of no length becomes a zero vector instead of being divided by zero. Its cross
        // product is then zero, which leads into the perpendicular fallback below.
        const Vector4 uSegment = length > 0.0f
                                     ? Vector4{s.x / length, s.y / length, s.z / length, 0.0f}
                                     : Vector4{0, 0, 0, 0};
        n = cross(uCore, uSegment);
        // Parallel to the core (or a point): any direction across the axis.
        if (capsulePairStrictlyNearZero3(n, kCollisionSmallTolerance)) {
            n = perpendicularTo(capsule->axis);
        }
    }
    const Vector4 unit = capsulePairUnitOr(n, *capsule);
    outCapsule = toPoint(capsulePairSub(pA, capsulePairScale(unit, capsule->radius)));
    outSegment = toPoint(pS);

    // Both conditions are needed: a segment at distance 0.4 from a core of radius 0.5 is apart
    // from the core yet inside the capsule. A distance equal to the radius counts as overlap.
    if (apart && capsulePairLength3(capsulePairSub(pA, pS)) > capsule->radius) return true;
    if (normal != nullptr) *normal = {-unit.x, -unit.y, -unit.z, 0.0f};
    return false;
}

bool CPairTestCapsuleSegment::penetration(Vector4& outCapsule, Vector4& outSegment,
                                          Vector4* normal) {
    return !test(outCapsule, outSegment, normal);
}

bool CPairTestCapsuleSegment::overlaps() {
    Vector4 a, b;
    return !test(a, b, nullptr);
}

namespace {

// Mirrored penetration: the normal was written only when the pair overlaps.
bool capsulePairMirror(bool hit, Vector4* normal) {
    // Swapping the order of the shapes reverses what "first towards second" means, hence the sign
    // change. On a miss the caller's normal keeps its old value and must not be negated.
    if (hit && normal != nullptr) *normal = negate3(*normal);
    return hit;
}

}  // namespace

bool separationAABBCapsule(Vector4& outBox, Vector4& outCapsule, const SCollisionAABB& box,
                           const SCollisionCapsule& capsule) {
    return CPairTestAABBCapsule(&box, &capsule).separation(outBox, outCapsule);
}
bool penetrationAABBCapsule(Vector4& outBox, Vector4& outCapsule, const SCollisionAABB& box,
                            const SCollisionCapsule& capsule, Vector4* normal) {
    return CPairTestAABBCapsule(&box, &capsule).penetration(outBox, outCapsule, normal);
}
bool overlapAABBCapsule(const SCollisionAABB& box, const SCollisionCapsule& capsule) {
    return CPairTestAABBCapsule(&box, &capsule).overlaps();
}
// The capsule-first forms swap only the arguments, including the out points, so each result still
// lands in the variable of its own shape.
bool separationCapsuleAABB(Vector4& outCapsule, Vector4& outBox, const SCollisionCapsule& capsule,
                           const SCollisionAABB& box) {
    return separationAABBCapsule(outBox, outCapsule, box, capsule);
}
bool penetrationCapsuleAABB(Vector4& outCapsule, Vector4& outBox, const SCollisionCapsule& capsule,
                            const SCollisionAABB& box, Vector4* normal) {
    // The penetration call is an argument, so it has finished and written through the pointer
    // before the mirror's body reads the normal.
    return capsulePairMirror(penetrationAABBCapsule(outBox, outCapsule, box, capsule, normal),
                             normal);
}
bool overlapCapsuleAABB(const SCollisionCapsule& capsule, const SCollisionAABB& box) {
    return overlapAABBCapsule(box, capsule);
}

bool separationBoxCapsule(Vector4& outBox, Vector4& outCapsule, const SCollisionBox& box,
                          const SCollisionCapsule& capsule) {
    return CPairTestBoxCapsule(&box, &capsule).separation(outBox, outCapsule);
}
bool penetrationBoxCapsule(Vector4& outBox, Vector4& outCapsule, const SCollisionBox& box,
                           const SCollisionCapsule& capsule, Vector4* normal) {
    return CPairTestBoxCapsule(&box, &capsule).penetration(outBox, outCapsule, normal);
}
bool overlapBoxCapsule(const SCollisionBox& box, const SCollisionCapsule& capsule) {
    return CPairTestBoxCapsule(&box, &capsule).overlaps();
}
bool separationCapsuleBox(Vector4& outCapsule, Vector4& outBox, const SCollisionCapsule& capsule,
                          const SCollisionBox& box) {
    return separationBoxCapsule(outBox, outCapsule, box, capsule);
}
bool penetrationCapsuleBox(Vector4& outCapsule, Vector4& outBox, const SCollisionCapsule& capsule,
                           const SCollisionBox& box, Vector4* normal) {
    return capsulePairMirror(penetrationBoxCapsule(outBox, outCapsule, box, capsule, normal),
                             normal);
}
bool overlapCapsuleBox(const SCollisionCapsule& capsule, const SCollisionBox& box) {
    return overlapBoxCapsule(box, capsule);
}

int contactBoxCapsule(SCollisionContact& contact, const SCollisionBox& box,
                      const SCollisionCapsule& capsule) {
    Vector4 onBox, onCapsule;
    Vector4 normal{0, 0, 0, 0};
    // Returning here, before the record is touched, keeps the contact as it was when the shapes
    // are apart.
    if (!CPairTestBoxCapsule(&box, &capsule).penetration(onBox, onCapsule, &normal)) return 0;
    SCollisionFeatureId featureA;
    SCollisionFeatureId featureB;
    featureIdOfBox(featureA, box, toPoint(onBox), normal);
    // The normal points from the box to the capsule. The capsule touches with the side facing the
    // box, so its feature is looked up with the opposite direction.
    featureIdOfCapsule(featureB, capsule, toPoint(onCapsule), negate3(normal));
    return fillPairContact(contact, onBox, onCapsule, normal, featureA, featureB);
}

bool separationTriangleCapsule(Vector4& outTriangle, Vector4& outCapsule,
                               const SCollisionTriangle& triangle,
                               const SCollisionCapsule& capsule) {
    return CPairTestTriangleCapsule(&triangle, &capsule).separation(outTriangle, outCapsule);
}
bool penetrationTriangleCapsule(Vector4& outTriangle, Vector4& outCapsule,
                                const SCollisionTriangle& triangle,
                                const SCollisionCapsule& capsule, Vector4* normal) {
    return CPairTestTriangleCapsule(&triangle, &capsule)
        .penetration(outTriangle, outCapsule, normal);
}
bool overlapTriangleCapsule(const SCollisionTriangle& triangle, const SCollisionCapsule& capsule) {
    return CPairTestTriangleCapsule(&triangle, &capsule).overlaps();
}
bool separationCapsuleTriangle(Vector4& outCapsule, Vector4& outTriangle,
                               const SCollisionCapsule& capsule,
                               const SCollisionTriangle& triangle) {
    return separationTriangleCapsule(outTriangle, outCapsule, triangle, capsule);
}
bool penetrationCapsuleTriangle(Vector4& outCapsule, Vector4& outTriangle,
                                const SCollisionCapsule& capsule,
                                const SCollisionTriangle& triangle, Vector4* normal) {
    return capsulePairMirror(
        penetrationTriangleCapsule(outTriangle, outCapsule, triangle, capsule, normal), normal);
}
bool overlapCapsuleTriangle(const SCollisionCapsule& capsule, const SCollisionTriangle& triangle) {
    return overlapTriangleCapsule(triangle, capsule);
}

bool separationCapsuleCapsule(Vector4& outA, Vector4& outB, const SCollisionCapsule& a,
                              const SCollisionCapsule& b) {
    // Calls the test directly, so the two points are written on overlap as well, which the box and
    // triangle separations do not do.
    return CPairTestCapsuleCapsule(&a, &b).test(outA, outB, nullptr);
}
bool penetrationCapsuleCapsule(Vector4& outA, Vector4& outB, const SCollisionCapsule& a,
                               const SCollisionCapsule& b, Vector4* normal) {
    return CPairTestCapsuleCapsule(&a, &b).penetration(outA, outB, normal);
}
bool overlapCapsuleCapsule(const SCollisionCapsule& a, const SCollisionCapsule& b) {
    return CPairTestCapsuleCapsule(&a, &b).overlaps();
}

int contactCapsuleCapsule(SCollisionContact& contact, const SCollisionCapsule& a,
                          const SCollisionCapsule& b) {
    Vector4 onA, onB;
    Vector4 normal{0, 0, 0, 0};
    // The polarity is the reverse of the box version: test answers true when the capsules are
    // apart, and that is the case with no contact.
    if (CPairTestCapsuleCapsule(&a, &b).test(onA, onB, &normal)) return 0;
    SCollisionFeatureId featureA;
    SCollisionFeatureId featureB;
    featureIdOfCapsule(featureA, a, onA, normal);
    featureIdOfCapsule(featureB, b, onB, negate3(normal));
    return fillPairContact(contact, onA, onB, normal, featureA, featureB);
}

bool separationCapsuleSegment(Vector4& outCapsule, Vector4& outSegment,
                              const SCollisionCapsule& capsule, const SCollisionSegment& segment) {
    return CPairTestCapsuleSegment(&capsule, &segment).test(outCapsule, outSegment, nullptr);
}
bool penetrationCapsuleSegment(Vector4& outCapsule, Vector4& outSegment,
                               const SCollisionCapsule& capsule, const SCollisionSegment& segment,
                               Vector4* normal) {
    return CPairTestCapsuleSegment(&capsule, &segment).penetration(outCapsule, outSegment, normal);
}
bool overlapCapsuleSegment(const SCollisionCapsule& capsule, const SCollisionSegment& segment) {
    return CPairTestCapsuleSegment(&capsule, &segment).overlaps();
}
bool separationSegmentCapsule(Vector4& outSegment, Vector4& outCapsule,
                              const SCollisionSegment& segment, const SCollisionCapsule& capsule) {
    return separationCapsuleSegment(outCapsule, outSegment, capsule, segment);
}
bool penetrationSegmentCapsule(Vector4& outSegment, Vector4& outCapsule,
                               const SCollisionSegment& segment, const SCollisionCapsule& capsule,
                               Vector4* normal) {
    // The capsule-first form is the direct one for segments, so here it is the segment-first form
    // that negates the normal.
    return capsulePairMirror(
        penetrationCapsuleSegment(outCapsule, outSegment, capsule, segment, normal), normal);
}
bool overlapSegmentCapsule(const SCollisionSegment& segment, const SCollisionCapsule& capsule) {
    return overlapCapsuleSegment(capsule, segment);
}

}  // namespace mgfx
