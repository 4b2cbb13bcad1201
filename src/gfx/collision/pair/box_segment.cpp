// The box-against-segment tests: separating axes, closest points and witness points.
#include "gfx/collision/pair/box_segment.h"

#include <cmath>

#include "gfx/collision/ray/collision_ray_cast.h"
#include "gfx/collision/shape/collision_point.h"
#include "gfx/collision/shape/collision_vector.h"

namespace mgfx {

namespace {

// Answers whether a box and a segment overlap, how far apart they are, or how deep they overlap.
// One record serves one query: testAxes fills the offset, half segment and six separations, and
// penetrationPoints then turns these into a normal, a depth and two points, so the order matters.
// Pairs found apart go to closestPointsAABBSegment, which treats the segment as a ray cut off at
// its length. Oriented boxes move the segment into the box frame, run the same code there and map
// the answers back. The segment-first functions swap the outputs and flip the normal.
constexpr float kBoxSegmentLargest = 3.4028235e38f;
// A segment this close to a box axis has a vanishing cross axis.
constexpr float kBoxSegmentAlongLow = 0.9f;
// The range reaches past 1 to leave room for rounding in a unit vector's component; a NaN
// component falls outside it.
constexpr float kBoxSegmentAlongHigh = 1.1f;

Vector4 boxSegmentAdd(const Vector4& a, const Vector4& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
Vector4 boxSegmentSub(const Vector4& a, const Vector4& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
Vector4 boxSegmentScale(const Vector4& v, float s) { return {v.x * s, v.y * s, v.z * s, v.w * s}; }
float boxSegmentDot3(const Vector4& a, const Vector4& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
float boxSegmentLength3(const Vector4& v) { return std::sqrt(boxSegmentDot3(v, v)); }
Vector4 boxSegmentWithW(const Vector4& v, float w) { return {v.x, v.y, v.z, w}; }

// A segment without direction is tested as its start point.
bool boxSegmentIsPoint(const SCollisionSegment& segment) { return !(segment.length() > 0.0f); }

}  // namespace

// Keeps both pointers without copying the shapes, so they must outlive the record. The depth means
// nothing until penetrationPoints sets it.
CPairTestAABBSegment::CPairTestAABBSegment(const SCollisionAABB* aabb, const SCollisionSegment* seg)
    : box(aabb), segment(seg), depth(kBoxSegmentLargest) {}

// Stores centre distance minus the summed half extents for each axis, so above 0 means a gap. For
// the box -1..1 and a segment from x 3 to 5, entry 0 is 4 - (1 + 1) = 2. Unlike overlaps it fills
// every entry, since penetrationPoints compares them.
bool CPairTestAABBSegment::testAxes() {
    const Vector4 c = box->centre();
    const Vector4 e = boxSegmentSub(box->max, c);
    const Vector4 m = segment->midpoint();
    halfSegment = boxSegmentSub(segment->p1, m);
    offset = boxSegmentSub(m, c);
    const Vector4& d = offset;
    const Vector4& h = halfSegment;
    const float ahx = std::fabs(h.x), ahy = std::fabs(h.y), ahz = std::fabs(h.z);

    separations[0] = std::fabs(d.x) - (e.x + ahx);
    separations[1] = std::fabs(d.y) - (e.y + ahy);
    separations[2] = std::fabs(d.z) - (e.z + ahz);
    // Entries 3 to 5 cross a box axis with the unnormalised half segment, so they carry its length
    // as a factor. The sign is still right, but they can't be compared with the face entries until
    // penetrationPoints divides that length out.
    separations[3] = std::fabs(d.y * h.z - d.z * h.y) - (e.z * ahy + e.y * ahz);
    separations[4] = std::fabs(d.z * h.x - d.x * h.z) - (e.x * ahz + e.z * ahx);
    separations[5] = std::fabs(d.x * h.y - d.y * h.x) - (e.x * ahy + e.y * ahx);

    // The face entries are stored before this return because penetrationPoints reads them for
    // points too.
    if (boxSegmentIsPoint(*segment)) return containsPoint(*box, segment->p0);
    for (float s : separations) {
        // Strictly above 0, so a NaN separation fails the comparison and counts as overlap.
        if (s > 0.0f) return false;
    }
    return true;
}

// Repeats the arithmetic of testAxes with an exit after each axis. Entries past the exit keep
// their old values, and the point branch writes nothing into the record, so penetrationPoints must
// not be run on what this leaves behind.
bool CPairTestAABBSegment::overlaps() {
    if (boxSegmentIsPoint(*segment)) return containsPoint(*box, segment->p0);
    const Vector4 c = box->centre();
    const Vector4 e = boxSegmentSub(box->max, c);
    const Vector4 m = segment->midpoint();
    halfSegment = boxSegmentSub(segment->p1, m);
    offset = boxSegmentSub(m, c);
    const Vector4& d = offset;
    const Vector4& h = halfSegment;
    const float ahx = std::fabs(h.x), ahy = std::fabs(h.y), ahz = std::fabs(h.z);

    separations[0] = std::fabs(d.x) - (e.x + ahx);
    if (separations[0] > 0.0f) return false;
    separations[1] = std::fabs(d.y) - (e.y + ahy);
    if (separations[1] > 0.0f) return false;
    separations[2] = std::fabs(d.z) - (e.z + ahz);
    if (separations[2] > 0.0f) return false;
    separations[3] = std::fabs(d.y * h.z - d.z * h.y) - (e.z * ahy + e.y * ahz);
    if (separations[3] > 0.0f) return false;
    separations[4] = std::fabs(d.z * h.x - d.x * h.z) - (e.x * ahz + e.z * ahx);
    if (separations[4] > 0.0f) return false;
    separations[5] = std::fabs(d.x * h.y - d.y * h.x) - (e.x * ahy + e.y * ahx);
    return !(separations[5] > 0.0f);
}

// Takes the largest separation, which is the shallowest overlap, as the contact axis. It rescales
// the edge entries in place, so a second call needs a fresh testAxes first.
void CPairTestAABBSegment::penetrationPoints(Vector4& outBox, Vector4& outSegment,
                                             Vector4* normal) {
    const bool isPoint = boxSegmentIsPoint(*segment);
    const Vector4& d = offset;
    Vector4 unitHalf{0, 0, 0, 0};
    int axisCount = 3;  // a point has no direction: only the faces
    // For a point the edge entries are 0 and would beat the negative face entries of a point
    // inside, so the count stays at 3.
    if (!isPoint) {
        axisCount = 6;
        const float inverse = 1.0f / boxSegmentLength3(halfSegment);
        unitHalf = {halfSegment.x * inverse, halfSegment.y * inverse, halfSegment.z * inverse,
                    0.0f};
        // With half segment (0, 3, 0) at the centre of the box -1..1, entry 3 goes from -3 to -1,
        // on a par with the x face.
        for (int i = 3; i < 6; ++i) separations[i] *= inverse;
        // A vanishing cross axis has a separation near 0, so it would win and then give a normal
        // of almost no length. A unit vector can have just one component of 0.9 or more, as 0.81 +
        // 0.81 exceeds 1, so one branch is enough.
        if (std::fabs(unitHalf.x) >= kBoxSegmentAlongLow &&
            std::fabs(unitHalf.x) <= kBoxSegmentAlongHigh) {
            separations[3] = -kBoxSegmentLargest;
        } else if (std::fabs(unitHalf.y) >= kBoxSegmentAlongLow &&
                   std::fabs(unitHalf.y) <= kBoxSegmentAlongHigh) {
            separations[4] = -kBoxSegmentLargest;
        } else if (std::fabs(unitHalf.z) >= kBoxSegmentAlongLow &&
                   std::fabs(unitHalf.z) <= kBoxSegmentAlongHigh) {
            separations[5] = -kBoxSegmentLargest;
        }
    }
    float best = -kBoxSegmentLargest;
    int k = 6;
    for (int i = 0; i < axisCount; ++i) {
        // Strict comparison keeps the earlier axis on a tie, so faces win over edges. Dropped
        // entries equal the starting value and can't be picked.
        if (separations[i] > best) {
            best = separations[i];
            k = i;
        }
    }
    if (k == 6) {  // only with NaN input: fall back to the first face
        k = 0;
        best = separations[0];
    }
    depth = -best;

    Vector4 n{0, 0, 0, 0};
    if (k < 3) {
        // The normal takes the side on which the segment midpoint lies; an offset of exactly 0
        // gives the negative side.
        n.data()[k] = signOf(d.data()[k] > 0.0f);
    } else {
        const Vector4& u = unitHalf;
        if (k == 3) n = {0.0f, u.z, -u.y, 0.0f};
        if (k == 4) n = {-u.z, 0.0f, u.x, 0.0f};
        if (k == 5) n = {u.y, -u.x, 0.0f, 0.0f};
        // The cross product's sign is arbitrary, so it is turned to point from the box centre to
        // the segment midpoint.
        if (!(boxSegmentDot3(n, d) > 0.0f)) n = negate3(n);
        const float inverse = 1.0f / boxSegmentLength3(n);
        n = {n.x * inverse, n.y * inverse, n.z * inverse, 0.0f};
    }

    if (k >= 3) {
        // Move the segment clear of the box along the edge axis, find the box point, then the
        // point of the real segment nearest to it.
        const float diagonal = boxSegmentLength3(boxSegmentSub(box->max, box->min));
        // The normal is perpendicular to the segment, so the whole shifted segment lies at least
        // one diagonal from the box centre along it, while the box reaches at most half a
        // diagonal. That gives the gap closestPointsAABBSegment assumes.
        const Vector4 shift = boxSegmentScale(n, diagonal);
        SCollisionSegment shifted;
        shifted.p0 = boxSegmentAdd(segment->p0, shift);
        shifted.p1 = boxSegmentAdd(segment->p1, shift);
        Vector4 ignored;
        closestPointsAABBSegment(outBox, ignored, *box, shifted);
        outSegment = segment->pointAtClamped(segment->parameterOf(outBox));
    } else {
        // Picks the end that lies further against the normal, p0 on a tie.
        const Vector4& q = boxSegmentDot3(n, segment->p0) > boxSegmentDot3(n, segment->p1)
                               ? segment->p1
                               : segment->p0;
        if (containsPoint(*box, q)) {
            outSegment = q;
        } else {
            closestPoint(*box, q, outSegment);
        }
        // From a segment point at x 0.5, depth 0.5 and normal +x put the box point on the face at
        // x 1.
        outBox = {outSegment.x + n.x * depth, outSegment.y + n.y * depth,
                  outSegment.z + n.z * depth, outSegment.w};
    }
    outBox.w = 1.0f;
    outSegment.w = 1.0f;
    if (normal != nullptr) *normal = n;
}

bool CPairTestAABBSegment::separation(Vector4& outBox, Vector4& outSegment) {
    if (testAxes()) {
        penetrationPoints(outBox, outSegment, nullptr);
        return false;
    }
    closestPointsAABBSegment(outBox, outSegment, *box, *segment);
    outBox.w = 1.0f;
    outSegment.w = 1.0f;
    return true;
}

bool CPairTestAABBSegment::penetration(Vector4& outBox, Vector4& outSegment, Vector4* normal) {
    if (!testAxes()) return false;
    penetrationPoints(outBox, outSegment, normal);
    return true;
}

void closestPointsAABBSegment(Vector4& outBox, Vector4& outSegment, const SCollisionAABB& box,
                              const SCollisionSegment& segment) {
    const Vector4 start = boxSegmentWithW(segment.p0, 0.0f);
    const float length = segment.length();
    if (!(length > 0.0f)) {
        outSegment = segment.p0;
        closestPoint(box, start, outBox);
        return;
    }
    // The parameter is compared with the length below, so t must measure distance from p0.
    const SCollisionRay ray = segment.toRay();
    Vector4 onBox;
    float t = 0.0f;
    closestAABBRay(onBox, t, box, ray);
    if (t == 0.0f) {
        outSegment = segment.p0;
        closestPoint(box, start, outBox);
    } else if (t > length) {
        // onBox belongs to a ray point beyond the segment, so the box point is computed afresh for
        // p1. From (4, 0, 0) to (2, 0, 0) the ray reaches the box -1..1 at t 3, past the length 2.
        outSegment = segment.p1;
        closestPoint(box, boxSegmentWithW(segment.p1, 0.0f), outBox);
    } else {
        outSegment = ray.pointAt(t);
        outBox = onBox;
    }
}

// The bounds and end points are converted once, here, while the way back reads the box again.
// Changing the box between construction and a query would mix two frames.
CPairTestBoxSegment::CPairTestBoxSegment(const SCollisionBox* orientedBox,
                                         const SCollisionSegment* seg)
    : localBox(orientedBox->localBounds()), box(orientedBox), segment(seg) {
    localSegment.p0 = boxSegmentWithW(orientedBox->worldToLocalPoint(seg->p0), 0.0f);
    localSegment.p1 = boxSegmentWithW(orientedBox->worldToLocalPoint(seg->p1), 0.0f);
}

bool CPairTestBoxSegment::separation(Vector4& outBox, Vector4& outSegment) {
    CPairTestAABBSegment local(&localBox, &localSegment);
    Vector4 onBox, onSegment;
    const bool apart = local.separation(onBox, onSegment);
    outBox = boxSegmentWithW(box->localToWorldPoint(onBox), 1.0f);
    outSegment = boxSegmentWithW(box->localToWorldPoint(onSegment), 1.0f);
    return apart;
}

bool CPairTestBoxSegment::penetration(Vector4& outBox, Vector4& outSegment, Vector4* normal) {
    CPairTestAABBSegment local(&localBox, &localSegment);
    Vector4 onBox, onSegment, n;
    // Returning before any output is written keeps the promise that a miss leaves the caller's
    // values alone.
    if (!local.penetration(onBox, onSegment, &n)) return false;
    outBox = boxSegmentWithW(box->localToWorldPoint(onBox), 1.0f);
    outSegment = boxSegmentWithW(box->localToWorldPoint(onSegment), 1.0f);
    // The normal is mapped as a direction, so the box's position doesn't enter into it.
    if (normal != nullptr) *normal = boxSegmentWithW(box->localToWorldDirection(n), 0.0f);
    return true;
}

bool CPairTestBoxSegment::overlaps() {
    CPairTestAABBSegment local(&localBox, &localSegment);
    return local.overlaps();
}

bool separationAABBSegment(Vector4& outBox, Vector4& outSegment, const SCollisionAABB& box,
                           const SCollisionSegment& segment) {
    return CPairTestAABBSegment(&box, &segment).separation(outBox, outSegment);
}

bool penetrationAABBSegment(Vector4& outBox, Vector4& outSegment, const SCollisionAABB& box,
                            const SCollisionSegment& segment, Vector4* normal) {
    return CPairTestAABBSegment(&box, &segment).penetration(outBox, outSegment, normal);
}

bool overlapAABBSegment(const SCollisionAABB& box, const SCollisionSegment& segment) {
    return CPairTestAABBSegment(&box, &segment).overlaps();
}

bool separationSegmentAABB(Vector4& outSegment, Vector4& outBox, const SCollisionSegment& segment,
                           const SCollisionAABB& box) {
    return separationAABBSegment(outBox, outSegment, box, segment);
}

bool penetrationSegmentAABB(Vector4& outSegment, Vector4& outBox, const SCollisionSegment& segment,
                            const SCollisionAABB& box, Vector4* normal) {
    const bool hit = penetrationAABBSegment(outBox, outSegment, box, segment, normal);
    // The guard matters: without the hit test a miss would negate whatever the caller had stored
    // in normal.
    if (hit && normal != nullptr) *normal = negate3(*normal);
    return hit;
}

bool overlapSegmentAABB(const SCollisionSegment& segment, const SCollisionAABB& box) {
    return overlapAABBSegment(box, segment);
}

bool separationBoxSegment(Vector4& outBox, Vector4& outSegment, const SCollisionBox& box,
                          const SCollisionSegment& segment) {
    return CPairTestBoxSegment(&box, &segment).separation(outBox, outSegment);
}

bool penetrationBoxSegment(Vector4& outBox, Vector4& outSegment, const SCollisionBox& box,
                           const SCollisionSegment& segment, Vector4* normal) {
    return CPairTestBoxSegment(&box, &segment).penetration(outBox, outSegment, normal);
}

bool overlapBoxSegment(const SCollisionBox& box, const SCollisionSegment& segment) {
    return CPairTestBoxSegment(&box, &segment).overlaps();
}

bool separationSegmentBox(Vector4& outSegment, Vector4& outBox, const SCollisionSegment& segment,
                          const SCollisionBox& box) {
    return separationBoxSegment(outBox, outSegment, box, segment);
}

bool penetrationSegmentBox(Vector4& outSegment, Vector4& outBox, const SCollisionSegment& segment,
                           const SCollisionBox& box, Vector4* normal) {
    const bool hit = penetrationBoxSegment(outBox, outSegment, box, segment, normal);
    if (hit && normal != nullptr) *normal = negate3(*normal);
    return hit;
}

bool overlapSegmentBox(const SCollisionSegment& segment, const SCollisionBox& box) {
    return overlapBoxSegment(box, segment);
}

}  // namespace mgfx
