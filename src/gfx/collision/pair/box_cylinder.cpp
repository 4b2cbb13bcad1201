// The box-against-cylinder tests: candidate axes, closest-point refinement and witness points.
#include "gfx/collision/pair/box_cylinder.h"

#include <cmath>

#include "gfx/collision/pair/box_segment.h"
#include "gfx/collision/pair/collision_contact.h"
#include "gfx/collision/pair/collision_feature.h"
#include "gfx/collision/shape/collision_point.h"
#include "gfx/collision/shape/collision_support.h"
#include "gfx/collision/shape/collision_vector.h"

namespace mgfx {

namespace {

// Decides whether a box and a cylinder overlap, and where. A scan measures the signed separation
// along five axes: one positive result settles the pair as apart, otherwise the result nearest
// zero gives the depth. The apart path projects points back and forth between the shapes, while
// the overlap path derives witness points and a normal from the chosen axis. Bounding boxes are
// converted and join the same path, and the cylinder-first functions swap arguments and flip the
// normal.
constexpr float kBoxCylinderLargest = 3.4028235e38f;

Vector4 boxCylinderAdd3(const Vector4& a, const Vector4& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, 0.0f};
}
Vector4 boxCylinderSub3(const Vector4& a, const Vector4& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, 0.0f};
}
Vector4 boxCylinderScale3(const Vector4& v, float s) { return {v.x * s, v.y * s, v.z * s, 0.0f}; }
float boxCylinderDot3(const Vector4& a, const Vector4& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

bool boxCylinderStrictlySmall(float v) {
    return -kCollisionTolerance < v && v < kCollisionTolerance;
}

// Unit over x, y, z; false (v untouched) when v has no length.
bool boxCylinderNormalize3(Vector4& v) {
    const float length = std::sqrt(boxCylinderDot3(v, v));
    // The negated comparison rejects a NaN length as well as zero; the second test catches a sum
    // of squares that overflowed to infinity.
    if (!(length > 0.0f) || !std::isfinite(length)) return false;
    v = {v.x / length, v.y / length, v.z / length, 0.0f};
    return true;
}

// The first candidate axis, from the box against the cylinder's core.
Vector4 boxCylinderInitialDirection(const SCollisionBox& box, const SCollisionCylinder& cylinder) {
    const Vector4 reach = boxCylinderScale3(cylinder.axis, cylinder.halfHeight);
    SCollisionSegment core;
    core.p0 = boxCylinderSub3(cylinder.centre, reach);
    core.p1 = boxCylinderAdd3(cylinder.centre, reach);
    Vector4 onBox{0, 0, 0, 1};
    Vector4 onCore{0, 0, 0, 1};
    CPairTestBoxSegment segmentTest(&box, &core);
    const bool apart = segmentTest.separation(onBox, onCore);

    Vector4 direction = boxCylinderSub3(onBox, onCore);
    // Between nearly coincident points the difference is mostly rounding, so the line of centres
    // is used instead.
    if (boxCylinderStrictlySmall(direction.x) && boxCylinderStrictlySmall(direction.y) &&
        boxCylinderStrictlySmall(direction.z)) {
        direction = boxCylinderSub3(box.centre, cylinder.centre);
        // Coincident centres have no direction between them: the cylinder's axis stands in.
        if (!boxCylinderNormalize3(direction)) direction = cylinder.axis;
        direction.w = 0.0f;
        return direction;
    }
    boxCylinderNormalize3(direction);
    // boxCylinderSeparationAlong turns any axis that points away from the box, so the sign chosen
    // here survives only when the axis is square to the line of centres.
    return apart ? direction : boxCylinderScale3(direction, -1.0f);
}

// Scans the five candidate axes; apart tells which of the two remembered axes answers.
struct SBoxCylinderScan {
    Vector4 separatingAxis{0, 0, 0, 0};
    Vector4 overlapAxis{0, 0, 0, 0};
    // Starts at the largest finite float, and overlap at its negative, so an ordinary first result
    // of either kind replaces it.
    float separating = kBoxCylinderLargest;
    float overlap = -kBoxCylinderLargest;
    bool apart = false;

    void run(const SCollisionBox& box, const SCollisionCylinder& cylinder) {
        Vector4 candidates[5] = {boxCylinderInitialDirection(box, cylinder), cylinder.axis,
                                 box.axes[0], box.axes[1], box.axes[2]};
        // Taken by reference because the separation call turns u in place, and the turned axis is
        // the one to remember.
        for (Vector4& u : candidates) {
            const float sep = boxCylinderSeparationAlong(box, cylinder, u);
            if (sep > 0.0f) {
                apart = true;
                // The smallest positive separation is kept, and a tie leaves the earlier
                // candidate. For a box of half extents 1 and an upright cylinder of radius and
                // half height 1 centred 5 above it, the results are 3, 3, -2, 3, -2: the first 3
                // stays.
                if (sep < separating) {
                    separating = sep;
                    separatingAxis = u;
                }
            } else if (sep > overlap) {
                // Zero lands here, so touching counts as overlap. The greatest value is the
                // shallowest depth: -0.5 replaces -2.
                overlap = sep;
                overlapAxis = u;
            }
        }
    }
};

// Alternating closest points from the cylinder's support along u; returns the passes run.
int boxCylinderRefine(const SCollisionBox& box, const SCollisionCylinder& cylinder,
                      const Vector4& axis, Vector4& outBox, Vector4& outCylinder) {
    Vector4 u = axis;
    // The support has to come from the side facing the box, or the search would start at the
    // cylinder's far end.
    if (boxCylinderDot3(u, boxCylinderSub3(box.centre, cylinder.centre)) < 0.0f) {
        u = boxCylinderScale3(u, -1.0f);
    }
    Vector4 pC;
    Vector4 pB;
    support(cylinder, u, pC);
    closestPoint(box, pC, pB);
    // A gap of exactly zero therefore stops after one pass; any other needs at least two, as each
    // pass is compared with the one before.
    float previous = 0.0f;
    int passes = 0;
    while (passes < kBoxCylinderRefinePasses) {
        ++passes;
        closestPoint(cylinder, pB, pC);
        closestPoint(box, pC, pB);
        const Vector4 gap = boxCylinderSub3(pB, pC);
        const float q = boxCylinderDot3(gap, gap);
        // The comparison is exact: the loop ends when a pass repeats the squared gap, or at the
        // pass limit with the latest points. Faces 3 apart give q 9 twice, so 2 passes.
        if (q == previous) break;
        previous = q;
    }
    outBox = toPoint(pB);
    outCylinder = toPoint(pC);
    return passes;
}

// Witness points along the axis of least overlap u (cylinder towards box), depth -s.
void boxCylinderWitness(const SCollisionBox& box, const SCollisionCylinder& cylinder,
                        const Vector4& u, float s, Vector4& outBox, Vector4& outCylinder,
                        Vector4* normal) {
    SCollisionCylinder moved = cylinder;
    // s is zero or negative and u points at the box, so the copy backs off by three times the
    // depth, leaving a gap of twice the depth along u. With u (0, -1, 0), s -0.5 and centre y 1.5,
    // the centre moves to y 3; a half height of 1 puts the lower cap at y 2, one above a box top
    // at y 1.
    moved.centre = boxCylinderAdd3(cylinder.centre, boxCylinderScale3(u, 3.0f * s));
    moved.centre.w = cylinder.centre.w;
    Vector4 pB;
    Vector4 pC;
    closestPoint(box, moved.centre, pB);
    closestPoint(moved, pB, pC);
    closestPoint(box, pC, pB);
    outBox = toPoint(pB);
    // Placed along u from the box's point rather than projected, so the two points differ by the
    // depth. In the example y is 1 - (-1 * -0.5) = 0.5.
    outCylinder = toPoint(boxCylinderSub3(pB, boxCylinderScale3(u, s)));
    if (normal == nullptr) return;

    Vector4 n{u.x, u.y, u.z, 0.0f};
    const Vector4 gap = boxCylinderSub3(outBox, outCylinder);
    const bool coincide = withinSymmetric(gap.x, kCollisionTolerance) &&
                          withinSymmetric(gap.y, kCollisionTolerance) &&
                          withinSymmetric(gap.z, kCollisionTolerance);
    // The gap is u * s, which vanishes when the shapes just touch and then cannot give a sign, so
    // the centres decide. In the example it is (0, 0.5, 0), which turns n from (0, -1, 0) to (0,
    // 1, 0).
    const Vector4 reference = coincide ? boxCylinderSub3(cylinder.centre, box.centre) : gap;
    if (boxCylinderDot3(n, reference) < 0.0f) n = negate3(n);
    *normal = n;
}

// Both query records end here. Only the witness step receives normal, and passes is zeroed on
// overlap so that no earlier count remains.
bool boxCylinderTest(const SCollisionBox& box, const SCollisionCylinder& cylinder, Vector4& outBox,
                     Vector4& outCylinder, Vector4* normal, int& passes) {
    SBoxCylinderScan scan;
    scan.run(box, cylinder);
    if (scan.apart) {
        passes = boxCylinderRefine(box, cylinder, scan.separatingAxis, outBox, outCylinder);
        return true;
    }
    passes = 0;
    boxCylinderWitness(box, cylinder, scan.overlapAxis, scan.overlap, outBox, outCylinder, normal);
    return false;
}

}  // namespace

// Takes the distance between centres along the axis and subtracts each shape's reach from its own
// centre. All three terms scale with the axis, so it must be unit for the result to be a distance.
float boxCylinderSeparationAlong(const SCollisionBox& box, const SCollisionCylinder& cylinder,
                                 Vector4& axis) {
    const Vector4 between = boxCylinderSub3(box.centre, cylinder.centre);
    if (boxCylinderDot3(axis, between) < 0.0f) {
        negate3InPlace(axis);
    }
    const Vector4 back{-axis.x, -axis.y, -axis.z, 0.0f};
    const Vector4 along{axis.x, axis.y, axis.z, 0.0f};
    Vector4 pB;
    Vector4 pC;
    // The axis points at the box, so the box is sampled backwards and the cylinder forwards to get
    // the sides that face each other.
    support(box, back, pB);
    support(cylinder, along, pC);
    return std::fabs(boxCylinderDot3(along, between)) -
           std::fabs(boxCylinderDot3(along, boxCylinderSub3(pB, box.centre))) -
           std::fabs(boxCylinderDot3(along, boxCylinderSub3(pC, cylinder.centre)));
}

// Keeps addresses, not copies: both shapes must outlive the record and be set before a query.
CPairTestBoxCylinder::CPairTestBoxCylinder(const SCollisionBox* orientedBox,
                                           const SCollisionCylinder* cyl)
    : box(orientedBox), cylinder(cyl) {}

bool CPairTestBoxCylinder::test(Vector4& outBox, Vector4& outCylinder, Vector4* normal) {
    return boxCylinderTest(*box, *cylinder, outBox, outCylinder, normal, refinePasses);
}

// On false the pair is apart, and the outputs hold closest points instead of witness points.
bool CPairTestBoxCylinder::penetration(Vector4& outBox, Vector4& outCylinder, Vector4* normal) {
    return !test(outBox, outCylinder, normal);
}

// Runs the full query and drops the points, so refinePasses is rewritten here too.
bool CPairTestBoxCylinder::overlaps() {
    Vector4 a;
    Vector4 b;
    return !test(a, b, nullptr);
}

CPairTestAABBCylinder::CPairTestAABBCylinder(const SCollisionAABB* aabb,
                                             const SCollisionCylinder* cyl)
    : box(aabb), cylinder(cyl) {}

bool CPairTestAABBCylinder::test(Vector4& outBox, Vector4& outCylinder, Vector4* normal) {
    SCollisionBox oriented;
    // Converted on each call, so changes to the bounding box between queries are seen.
    oriented.fromAABB(*box);
    return boxCylinderTest(oriented, *cylinder, outBox, outCylinder, normal, refinePasses);
}

bool CPairTestAABBCylinder::penetration(Vector4& outBox, Vector4& outCylinder, Vector4* normal) {
    return !test(outBox, outCylinder, normal);
}

bool CPairTestAABBCylinder::overlaps() {
    Vector4 a;
    Vector4 b;
    return !test(a, b, nullptr);
}

bool separationBoxCylinder(Vector4& outBox, Vector4& outCylinder, const SCollisionBox& box,
                           const SCollisionCylinder& cylinder) {
    return CPairTestBoxCylinder(&box, &cylinder).test(outBox, outCylinder, nullptr);
}
bool penetrationBoxCylinder(Vector4& outBox, Vector4& outCylinder, const SCollisionBox& box,
                            const SCollisionCylinder& cylinder, Vector4* normal) {
    return CPairTestBoxCylinder(&box, &cylinder).penetration(outBox, outCylinder, normal);
}
bool overlapBoxCylinder(const SCollisionBox& box, const SCollisionCylinder& cylinder) {
    return CPairTestBoxCylinder(&box, &cylinder).overlaps();
}
bool separationCylinderBox(Vector4& outCylinder, Vector4& outBox,
                           const SCollisionCylinder& cylinder, const SCollisionBox& box) {
    return separationBoxCylinder(outBox, outCylinder, box, cylinder);
}
bool penetrationCylinderBox(Vector4& outCylinder, Vector4& outBox,
                            const SCollisionCylinder& cylinder, const SCollisionBox& box,
                            Vector4* normal) {
    const bool hit = penetrationBoxCylinder(outBox, outCylinder, box, cylinder, normal);
    // An apart answer never wrote the normal, so flipping it then would alter the caller's own
    // value.
    if (hit && normal != nullptr) *normal = negate3(*normal);
    return hit;
}
bool overlapCylinderBox(const SCollisionCylinder& cylinder, const SCollisionBox& box) {
    return overlapBoxCylinder(box, cylinder);
}

int contactBoxCylinder(SCollisionContact& contact, const SCollisionBox& box,
                       const SCollisionCylinder& cylinder) {
    Vector4 onBox;
    Vector4 onCylinder;
    Vector4 normal{0, 0, 0, 0};
    // Returns before the record is touched, which keeps the promise that an apart pair leaves it
    // as it was.
    if (CPairTestBoxCylinder(&box, &cylinder).test(onBox, onCylinder, &normal)) return 0;
    SCollisionFeatureId featureA;
    SCollisionFeatureId featureB;
    featureIdOfBox(featureA, box, toPoint(onBox), normal);
    // Each feature is looked up with the normal leaving its own shape, hence the reversed one for
    // the cylinder.
    featureIdOfCylinder(featureB, cylinder, toPoint(onCylinder), negate3(normal));
    return fillPairContact(contact, onBox, onCylinder, normal, featureA, featureB);
}

bool separationAABBCylinder(Vector4& outBox, Vector4& outCylinder, const SCollisionAABB& box,
                            const SCollisionCylinder& cylinder) {
    return CPairTestAABBCylinder(&box, &cylinder).test(outBox, outCylinder, nullptr);
}
bool penetrationAABBCylinder(Vector4& outBox, Vector4& outCylinder, const SCollisionAABB& box,
                             const SCollisionCylinder& cylinder, Vector4* normal) {
    return CPairTestAABBCylinder(&box, &cylinder).penetration(outBox, outCylinder, normal);
}
bool overlapAABBCylinder(const SCollisionAABB& box, const SCollisionCylinder& cylinder) {
    return CPairTestAABBCylinder(&box, &cylinder).overlaps();
}
bool separationCylinderAABB(Vector4& outCylinder, Vector4& outBox,
                            const SCollisionCylinder& cylinder, const SCollisionAABB& box) {
    return separationAABBCylinder(outBox, outCylinder, box, cylinder);
}
bool penetrationCylinderAABB(Vector4& outCylinder, Vector4& outBox,
                             const SCollisionCylinder& cylinder, const SCollisionAABB& box,
                             Vector4* normal) {
    const bool hit = penetrationAABBCylinder(outBox, outCylinder, box, cylinder, normal);
    if (hit && normal != nullptr) *normal = negate3(*normal);
    return hit;
}
bool overlapCylinderAABB(const SCollisionCylinder& cylinder, const SCollisionAABB& box) {
    return overlapAABBCylinder(box, cylinder);
}

}  // namespace mgfx
