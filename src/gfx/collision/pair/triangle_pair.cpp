// Triangle against triangle: plane rejection, crossing test, closest points and penetration.
#include "gfx/collision/pair/triangle_pair.h"

#include <cmath>

#include "gfx/collision/pair/segment_triangle.h"
#include "gfx/collision/shape/collision_point.h"
#include "gfx/collision/shape/collision_support.h"
#include "gfx/collision/shape/collision_vector.h"

namespace mgfx {

namespace {

// Decides whether two triangles meet, finds near points on them when they are apart, and finds a
// contact axis with points when they overlap. STrianglePairTest works from plane distances:
// rejectByPlanes stores them, planeCrossings reads them, and intersects runs the two in that order
// before closestPoints goes any further. penetrationTriangleTriangle uses none of that state; it
// scores the two face normals and the edge cross products with triangleAxisSeparation and builds
// the points from the winning axis.
constexpr int kTriPairNext[3] = {1, 2, 0};
// An edge axis once chosen is kept at this multiple of its (non-positive) separation, so a
// later edge axis up to a tenth deeper still replaces it.
constexpr float kTriPairEdgeBias = 1.1f;

inline Vector4 triPairSub(const Vector4& a, const Vector4& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
inline float triPairDot3(const Vector4& a, const Vector4& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vector4 triPairCentroid(const SCollisionTriangle& t) {
    const Vector4* v = t.vertices;
    const float third = 0.33333334f;
    return {(v[0].x + v[1].x + v[2].x) * third, (v[0].y + v[1].y + v[2].y) * third,
            (v[0].z + v[1].z + v[2].z) * third, (v[0].w + v[1].w + v[2].w) * third};
}
// All three strictly on one side; a zero distance never rejects.
inline bool triPairOneSide(const float d[3]) { return d[0] * d[1] > 0.0f && d[0] * d[2] > 0.0f; }

// 1 when inside edge 0, 2 when also inside edge 1, 3 when also inside edge 2 (3: inside).
int triPairInsideCount(const Vector4& p, const Vector4* v, const Vector4 m[3]) {
    int count = 0;
    for (int k = 0; k < 3; ++k) {
        // Written as a negated >= so that a NaN distance also stops the count and the point is
        // treated as outside.
        if (!(triPairDot3(triPairSub(p, v[k]), m[k]) >= 0.0f)) break;
        ++count;
    }
    return count;
}

// Whether the segment p..q (in the triangle's plane) meets the triangle v with inward edge
// normals m: the segment clipped by the three edges' half-planes (the edges count as inside).
bool triPairSegmentMeetsTriangle(const Vector4& p, const Vector4& q, const Vector4* v,
                                 const Vector4 m[3]) {
    float low = 0.0f, high = 1.0f;
    for (int k = 0; k < 3; ++k) {
        const float fp = triPairDot3(triPairSub(p, v[k]), m[k]);
        const float fq = triPairDot3(triPairSub(q, v[k]), m[k]);
        if (fp < 0.0f && fq < 0.0f) return false;
        // The edge normals need no unit length, because their scale cancels in the ratio. With fp
        // = -1 and fq = 3 the segment enters at -1 / -4 = 0.25; with fp = 3 and fq = -1 it leaves
        // at 3 / 4 = 0.75. The signs differ whenever a division runs, so the divisor is not zero.
        if (fp < 0.0f) low = std::fmax(low, fp / (fp - fq));
        if (fq < 0.0f) high = std::fmin(high, fp / (fp - fq));
        // Equal bounds leave a single shared point, which still counts as meeting.
        if (!(low <= high)) return false;
    }
    return true;
}

SCollisionSegment triPairEdge(const SCollisionTriangle& t, int i) {
    SCollisionSegment s;
    s.p0 = t.vertices[i];
    s.p1 = t.vertices[kTriPairNext[i]];
    return s;
}

}  // namespace

// True means the planes could not separate the pair; false means one triangle lies strictly on one
// side of the other's plane. The distances are stored only on true, so planeCrossings may be used
// only after that answer.
bool STrianglePairTest::rejectByPlanes() {
    const SCollisionTriangle& a = *triangleA;
    const SCollisionTriangle& b = *triangleB;
    float da[3];
    for (int i = 0; i < 3; ++i) da[i] = planeDistance(b.plane, a.vertices[i]);
    if (triPairOneSide(da)) return false;
    float db[3];
    for (int i = 0; i < 3; ++i) db[i] = planeDistance(a.plane, b.vertices[i]);
    if (triPairOneSide(db)) return false;
    for (int i = 0; i < 3; ++i) {
        distancesA[i] = da[i];
        distancesB[i] = db[i];
    }
    return true;
}

// Collects where one triangle's outline meets the other's plane: side 0 takes A's edges against
// B's plane, any other value B's edges against A's. A vertex on the plane is reported only by the
// edge that starts there, so its two edges do not yield it twice. Three points come back only when
// all three distances are zero.
int STrianglePairTest::planeCrossings(Vector4 points[3], int side) const {
    const SCollisionTriangle& t = side == 0 ? *triangleA : *triangleB;
    const float* d = side == 0 ? distancesA : distancesB;
    int count = 0;
    for (int i = 0; i < 3; ++i) {
        const int j = kTriPairNext[i];
        if (d[i] * d[j] < 0.0f) {
            // Distances of 2 and -1 give s = -2 / -3, so the crossing lies two thirds of the way
            // from vertex i to vertex j.
            const float s = -d[i] / (d[j] - d[i]);
            const Vector4& vi = t.vertices[i];
            const Vector4& vj = t.vertices[j];
            points[count++] = {vi.x + s * (vj.x - vi.x), vi.y + s * (vj.y - vi.y),
                               vi.z + s * (vj.z - vi.z), 0.0f};
        } else if (d[i] == 0.0f) {
            points[count++] = t.vertices[i];
        }
    }
    return count;
}

bool STrianglePairTest::intersects() {
    if (!rejectByPlanes()) return false;
    const SCollisionTriangle& a = *triangleA;
    const Vector4 n = a.normal();
    const Vector4* v = a.vertices;
    Vector4 m[3];
    // Normal cross edge points into the triangle when the normal follows the vertex winding. The
    // results stay unnormalized, since only their signs and ratios are used.
    for (int k = 0; k < 3; ++k) m[k] = cross(n, triPairSub(v[kTriPairNext[k]], v[k]));

    Vector4 points[3];
    // B's part within A's plane is a point, a segment or all of B, so testing that part against A
    // settles the whole question.
    const int count = planeCrossings(points, 1);
    if (count == 0) return false;
    if (count == 1) return triPairInsideCount(points[0], v, m) == 3;
    if (count == 2) return triPairSegmentMeetsTriangle(points[0], points[1], v, m);
    // B lies in A's plane: one of B's edges meets A, or A lies inside B.
    for (int i = 0; i < 3; ++i) {
        if (triPairSegmentMeetsTriangle(points[i], points[kTriPairNext[i]], v, m)) return true;
    }
    const SCollisionTriangle& b = *triangleB;
    Vector4 mb[3];
    for (int k = 0; k < 3; ++k) {
        mb[k] = cross(b.normal(), triPairSub(b.vertices[kTriPairNext[k]], b.vertices[k]));
    }
    // With no edge of B meeting A, A is either wholly inside B or wholly outside, so one vertex
    // decides. B inside A was already caught above, as its edges survive the clipping.
    return triPairInsideCount(v[0], b.vertices, mb) == 3;
}

bool STrianglePairTest::closestPoints(Vector4& outA, Vector4& outB) {
    if (intersects()) return false;
    const SCollisionTriangle& a = *triangleA;
    const SCollisionTriangle& b = *triangleB;
    const Vector4 towardsB = triPairSub(triPairCentroid(b), triPairCentroid(a));
    Vector4 start;
    // Starts at A's vertex furthest towards B, then projects onto B, back onto A and onto B again.
    // b2 is the nearest point of B to a1, so the two returned points belong together.
    support(a, towardsB, start);
    Vector4 b1, a1, b2;
    closestPoint(b, start, b1);
    closestPoint(a, b1, a1);
    closestPoint(b, a1, b2);
    outA = toPoint(a1);
    outB = toPoint(b2);
    return true;
}

float triangleAxisSeparation(const SCollisionTriangle& a, const SCollisionTriangle& b,
                             const Vector4& centroidA, const Vector4& centroidB,
                             const Vector4& reference, Vector4& axis) {
    // Turns the caller's axis to agree with the reference, and the caller keeps that orientation.
    // The axis must be unit length for the result to be a distance.
    if (triPairDot3(axis, reference) < 0.0f) negate3InPlace(axis);
    Vector4 sA, sB;
    support(a, negate3(axis), sA);
    support(b, axis, sB);
    const float apart = std::fabs(triPairDot3(axis, triPairSub(centroidA, centroidB)));
    const float reachA = std::fabs(triPairDot3(axis, triPairSub(sA, centroidA)));
    const float reachB = std::fabs(triPairDot3(axis, triPairSub(sB, centroidB)));
    // Positive is a gap, negative an overlap: centroids 5 apart with reaches of 2 and 2 give 1,
    // and 3 apart give -1.
    return apart - (reachA + reachB);
}

bool penetrationTriangleTriangle(Vector4& outA, Vector4& outB, const SCollisionTriangle& a,
                                 const SCollisionTriangle& b, Vector4* normal) {
    const Vector4 cA = triPairCentroid(a);
    const Vector4 cB = triPairCentroid(b);
    const Vector4 d = triPairSub(cA, cB);

    // Index 0 and 1 the faces of A and B, 2 + k the edge pair (k / 3, k % 3).
    Vector4 bestAxis = a.normal();
    float best = triangleAxisSeparation(a, b, cA, cB, d, bestAxis);
    // One axis with a gap proves the triangles apart. This and the later early returns come before
    // any output is written.
    if (best > 0.0f) return false;
    int bestIndex = 0;

    Vector4 axis = b.normal();
    float s = triangleAxisSeparation(a, b, cA, cB, d, axis);
    if (s > 0.0f) return false;
    // Scores here are zero or negative, so the greater one is the shallower overlap. A tie keeps
    // the earlier axis.
    if (s > best) {
        best = s;
        bestAxis = axis;
        bestIndex = 1;
    }

    for (int k = 0; k < 9; ++k) {
        const Vector4 edgeA = triPairSub(a.vertices[kTriPairNext[k / 3]], a.vertices[k / 3]);
        const Vector4 edgeB = triPairSub(b.vertices[kTriPairNext[k % 3]], b.vertices[k % 3]);
        axis = cross(edgeA, edgeB);
        // Parallel edges give a product near zero, whose direction means nothing and whose length
        // would be a bad divisor. The product is not yet normalized, so very short edges can be
        // skipped too.
        if (withinSymmetric(axis.x, kCollisionTolerance) &&
            withinSymmetric(axis.y, kCollisionTolerance) &&
            withinSymmetric(axis.z, kCollisionTolerance)) {
            continue;
        }
        const float length = std::sqrt(triPairDot3(axis, axis));
        axis = {axis.x / length, axis.y / length, axis.z / length, 0.0f};
        s = triangleAxisSeparation(a, b, cA, cB, d, axis);
        if (s > 0.0f) return false;
        if (s > best) {
            // An edge axis scoring -0.10 is stored as -0.11, so a later one at -0.105 replaces it
            // and one at -0.12 does not.
            best = kTriPairEdgeBias * s;
            bestAxis = axis;
            // For k = 5 this stores 7, which is decoded below as edge 1 of A and edge 2 of B.
            bestIndex = k + 2;
        }
    }

    // The axis points from B towards A; the deepest vertex of the other triangle against the
    // face, then its foot on the face's plane.
    Vector4 onA, onB;
    if (bestIndex == 0) {
        support(b, bestAxis, onB);
        onA = projectOntoPlane(onB, a.plane);
    } else if (bestIndex == 1) {
        // Negated to point from A towards B, which picks A's vertex deepest into B.
        support(a, negate3(bestAxis), onA);
        onB = projectOntoPlane(onA, b.plane);
    } else {
        const SCollisionSegment edgeA = triPairEdge(a, (bestIndex - 2) / 3);
        const SCollisionSegment edgeB = triPairEdge(b, (bestIndex - 2) % 3);
        CPairTestSegmentSegment(&edgeA, &edgeB).separation(onA, onB, nullptr);
    }

    outA = toPoint(onA);
    outB = toPoint(onB);
    if (normal != nullptr) {
        Vector4 n{bestAxis.x, bestAxis.y, bestAxis.z, 0.0f};
        // d runs from B to A, as does the chosen axis, so the flip makes the normal leave A
        // towards B, the direction triContactBuild relies on.
        if (triPairDot3(n, d) > 0.0f) negate3InPlace(n);
        *normal = n;
    }
    return true;
}

bool separationTriangleTriangle(Vector4& outA, Vector4& outB, const SCollisionTriangle& a,
                                const SCollisionTriangle& b) {
    return STrianglePairTest(&a, &b).closestPoints(outA, outB);
}

bool overlapTriangleTriangle(const SCollisionTriangle& a, const SCollisionTriangle& b) {
    // Zero plane distances and points on an edge are accepted by the tests, so triangles that
    // merely touch count as overlapping.
    return STrianglePairTest(&a, &b).intersects();
}

}  // namespace mgfx
