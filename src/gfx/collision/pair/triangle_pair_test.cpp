// Triangle against triangle, and the contacts of the five shapes against a triangle.
#include "gfx/collision/pair/triangle_pair.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "gfx/collision/collision_test_expect.h"
#include "gfx/collision/pair/collision_feature.h"
#include "gfx/collision/pair/triangle_contact.h"
#include "gfx/collision/shape/collision_point.h"
#include "gfx/collision/shape/collision_vector.h"

namespace {

// (0, 0, 0), (s, 0, 0), (0, s, 0): normal +z.
mgfx::SCollisionTriangle triPairTestFloor(float s) {
    // The right angle sits at vertex 0 and edge 1 is the hypotenuse x + y = s. Because the face
    // lies in z = 0, a point's z is its signed distance from this triangle's plane.
    return collisionTestTriangle({0, 0, 0, 0}, {s, 0, 0, 0}, {0, s, 0, 0});
}

// Allowance per component for positions that come out of float arithmetic, such as a crossing
// interpolated along an edge.
constexpr float kTriPairTestNear = 1e-5f;

// Leaves w out, so points with w 1 and directions with w 0 can be mixed freely.
float triPairTestDot3(const Vector4& a, const Vector4& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Needs a non-zero v, as it divides by the length. w is set to 0 whatever v held.
Vector4 triPairTestUnit(const Vector4& v) {
    const float l = std::sqrt(triPairTestDot3(v, v));
    return {v.x / l, v.y / l, v.z / l, 0.0f};
}

// Wraps round, so edge 2 runs from vertex 2 back to vertex 0. The length is kept, because the
// near-parallel limit on edge pairs applies to the cross product before it is normalised.
Vector4 triPairTestEdge(const mgfx::SCollisionTriangle& t, int i) {
    const Vector4& a = t.vertices[i];
    const Vector4& b = t.vertices[(i + 1) % 3];
    return {b.x - a.x, b.y - a.y, b.z - a.z, 0.0f};
}

// w is 0 although this is a position; the tests use the centroids for differences and as arguments
// of the axis measurement.
Vector4 triPairTestCentroid(const mgfx::SCollisionTriangle& t) {
    const Vector4* v = t.vertices;
    return {(v[0].x + v[1].x + v[2].x) / 3.0f, (v[0].y + v[1].y + v[2].y) / 3.0f,
            (v[0].z + v[1].z + v[2].z) / 3.0f, 0.0f};
}

// The gap along axis as the penetration test measures it (oriented from B towards A).
float triPairTestGap(const mgfx::SCollisionTriangle& a, const mgfx::SCollisionTriangle& b,
                     Vector4 axis) {
    // The axis arrives by value because triangleAxisSeparation writes the turned axis back; the
    // caller's copy keeps its direction. Callers pass unit axes, so that gaps along different axes
    // can be compared as distances.
    const Vector4 cA = triPairTestCentroid(a);
    const Vector4 cB = triPairTestCentroid(b);
    const Vector4 d{cA.x - cB.x, cA.y - cB.y, cA.z - cB.z, 0.0f};
    return mgfx::triangleAxisSeparation(a, b, cA, cB, d, axis);
}

// Compares the absolute cosine with 1, so opposite directions count as parallel; a test that cares
// about the sign checks it separately. The allowance of 1e-5 on the cosine is an angle of about
// 0.0045 radians.
bool triPairTestParallel(const Vector4& a, const Vector4& b) {
    return std::fabs(std::fabs(triPairTestDot3(triPairTestUnit(a), triPairTestUnit(b))) - 1.0f) <
           1e-5f;
}

// Byte comparison shows a change in any field, including ones that no expectation names, and is
// stricter than ==: 0.0 and -0.0 differ.
bool triPairTestSameBytes(const mgfx::SCollisionContact& a, const mgfx::SCollisionContact& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

// A lies in z = 0, so the z values of a row are B's distances from A's plane and can be compared
// directly with distancesB.
TEST(CollisionTrianglePairPlanes, RejectsOnlyATriangleStrictlyOnOneSide) {
    const mgfx::SCollisionTriangle a = triPairTestFloor(2.0f);
    struct Row {
        float z0, z1, z2;
        bool kept;
    } rows[] = {
        {1.0f, 1.0f, 1.0f, false},     // all above
        {-1.0f, -2.0f, -0.5f, false},  // all below
        {0.0f, 1.0f, 1.0f, true},      // one vertex on the plane
        {0.0f, 0.0f, 1.0f, true},      // an edge on the plane
        {-1.0f, 1.0f, 1.0f, true},     // crossing
    };
    for (const Row& r : rows) {
        // The x and y values put B over A's interior. In the kept rows A then has vertices on both
        // sides of B's plane, so that second plane does not reject and the row's z values decide.
        const mgfx::SCollisionTriangle b = collisionTestTriangle(
            {0.2f, 0.2f, r.z0, 0}, {0.6f, 0.2f, r.z1, 0}, {0.2f, 0.6f, r.z2, 0});
        // The record keeps the two addresses, so both triangles have to be named objects that live
        // as long as it does.
        mgfx::STrianglePairTest test(&a, &b);
        // The return value reads against the name: true means that the pair was kept.
        EXPECT_EQ(test.rejectByPlanes(), r.kept) << r.z0 << " " << r.z1 << " " << r.z2;
        // The distances are stored for a kept pair alone, so there is nothing to compare after a
        // rejection.
        if (r.kept) {
            EXPECT_FLOAT_EQ(test.distancesB[0], r.z0);
            EXPECT_FLOAT_EQ(test.distancesB[1], r.z1);
            EXPECT_FLOAT_EQ(test.distancesB[2], r.z2);
        }
    }
}

TEST(CollisionTrianglePairPlanes, RejectsByEitherPlaneAndKeepsDistancesOnRejection) {
    // B's vertices are at -1, -1 and 1 from A's plane, which passes. A's vertices have x 0, 2 and
    // 0, so they are 3, 1 and 3 away from x = 3 on the same side, and B's plane rejects.
    const mgfx::SCollisionTriangle a = triPairTestFloor(2.0f);
    // B stands upright in x = 3 and crosses A's plane, but A lies wholly on one side of B's.
    const mgfx::SCollisionTriangle b =
        collisionTestTriangle({3, 0, -1, 0}, {3, 1, -1, 0}, {3, 0, 1, 0});
    mgfx::STrianglePairTest test(&a, &b);
    // 7 is none of the distances in this setup, so a store into either array would show.
    test.distancesA[0] = 7.0f;
    test.distancesB[2] = 7.0f;
    EXPECT_FALSE(test.rejectByPlanes());
    // Both arrays must be untouched, also the one that belongs to the plane that did not reject.
    EXPECT_EQ(test.distancesA[0], 7.0f);
    EXPECT_EQ(test.distancesB[2], 7.0f);
    EXPECT_FALSE(mgfx::overlapTriangleTriangle(a, b));
}

// Side 1 is used throughout: B's edges against A's plane. Points are expected in edge order, so
// swapping two of them fails the row.
TEST(CollisionTrianglePairPlanes, CrossingsAreEdgePointsOrVerticesOnThePlane) {
    const mgfx::SCollisionTriangle a = triPairTestFloor(2.0f);
    struct Row {
        Vector4 b0, b1, b2;
        int count;
        Vector4 points[3];
    } rows[] = {
        // Edges 0 and 2 cross half way; edge 1 stays above.
        {{0.2f, 0.2f, -1, 0},
         {0.6f, 0.2f, 1, 0},
         {0.2f, 0.6f, 1, 0},
         2,
         {{0.4f, 0.2f, 0, 0}, {0.2f, 0.4f, 0, 0}, {}}},
        // Vertex 0 on the plane is emitted once, as stored.
        {{0.2f, 0.2f, 0, 0},
         {0.6f, 0.2f, 1, 0},
         {0.2f, 0.6f, 1, 0},
         1,
         {{0.2f, 0.2f, 0, 0}, {}, {}}},
        // Lying in the plane: the three vertices.
        {{0.2f, 0.2f, 0, 0},
         {0.6f, 0.2f, 0, 0},
         {0.2f, 0.6f, 0, 0},
         3,
         {{0.2f, 0.2f, 0, 0}, {0.6f, 0.2f, 0, 0}, {0.2f, 0.6f, 0, 0}}},
        // Edge 1 crosses a quarter of the way from vertex 1, edge 2 three quarters from vertex 2.
        {{0.2f, 0.2f, 1, 0},
         {0.6f, 0.2f, 1, 0},
         {0.2f, 0.6f, -3, 0},
         2,
         {{0.5f, 0.3f, 0, 0}, {0.2f, 0.3f, 0, 0}, {}}},
    };
    for (const Row& r : rows) {
        const mgfx::SCollisionTriangle b = collisionTestTriangle(r.b0, r.b1, r.b2);
        mgfx::STrianglePairTest test(&a, &b);
        // This call has to come first, because planeCrossings reads the distances it stores. Left
        // at their initial zeros they would describe a triangle lying in the plane, and the count
        // would be 3 for each row.
        ASSERT_TRUE(test.rejectByPlanes());
        Vector4 points[3];
        // An assertion and not an expectation, since the loop below would otherwise read points
        // that were not written. In the last row edge 1 goes from distance 1 to -3, so the
        // fraction is 1 / (1 + 3) = 0.25 and x is 0.6 - 0.25 * 0.4 = 0.5.
        ASSERT_EQ(test.planeCrossings(points, 1), r.count);
        for (int i = 0; i < r.count; ++i) {
            collisionExpectNear3(points[i], r.points[i], kTriPairTestNear);
            // Crossings carry w 0, unlike the witness points of the separation and penetration
            // queries, which carry w 1.
            EXPECT_EQ(points[i].w, 0.0f);
        }
    }
}

// The mirror of the test above: the distances of A's vertices are in use here, not B's.
TEST(CollisionTrianglePairPlanes, SideZeroCrossesAWithBsPlane) {
    const mgfx::SCollisionTriangle a =
        collisionTestTriangle({0, 0, -1, 0}, {0, 0, 1, 0}, {0, 1, 1, 0});  // in x = 0
    const mgfx::SCollisionTriangle b =
        collisionTestTriangle({-1, 0, 0.5f, 0}, {1, 0, 0.5f, 0}, {-1, 1, 0.5f, 0});  // z = 0.5
    mgfx::STrianglePairTest test(&a, &b);
    ASSERT_TRUE(test.rejectByPlanes());
    Vector4 points[3];
    // Against z = 0.5, A's edge 0 crosses at three quarters of its length, at y 0. Edge 1 stays at
    // z 1. Edge 2 comes down from (0, 1, 1) and crosses after a quarter, at y 0.75.
    ASSERT_EQ(test.planeCrossings(points, 0), 2);
    collisionExpectNear3(points[0], {0, 0, 0.5f, 0}, kTriPairTestNear);
    collisionExpectNear3(points[1], {0, 0.75f, 0.5f, 0}, kTriPairTestNear);
}

// A = (0, 0, 0), (2, 0, 0), (0, 2, 0); B in the same plane, so its crossings are its vertices.
TEST(CollisionTrianglePairIntersects, CoplanarTrianglesMeetWhenAnEdgeOrAVertexDoes) {
    // Each row needs a different part of the clipping. In the second row both end points are
    // outside A, yet the edge between them passes through (1.5, 0). In the third the first two
    // vertices lie beyond edge 0 and the last one makes the hit.
    const mgfx::SCollisionTriangle a = triPairTestFloor(2.0f);
    struct Row {
        const char* what;
        Vector4 b0, b1, b2;
        bool hit;
    } rows[] = {
        {"first vertex inside", {0.5f, 0.5f, 0, 0}, {3, 3, 0, 0}, {-1, 3, 0, 0}, true},
        {"first two beyond different edges", {1, -1, 0, 0}, {3, 3, 0, 0}, {4, -1, 0, 0}, true},
        {"first two beyond edge 0, third inside",
         {0.2f, -1, 0, 0},
         {0.3f, -2, 0, 0},
         {0.25f, 0.2f, 0, 0},
         true},
        {"all beyond edge 0", {0.2f, -1, 0, 0}, {0.3f, -2, 0, 0}, {0.25f, -0.2f, 0, 0}, false},
        {"A inside B", {-5, -5, 0, 0}, {10, -5, 0, 0}, {-5, 10, 0, 0}, true},
        {"beyond the hypotenuse", {3, 0.5f, 0, 0}, {4, 0.5f, 0, 0}, {3, 1.5f, 0, 0}, false},
    };
    for (const Row& r : rows) {
        const mgfx::SCollisionTriangle b = collisionTestTriangle(r.b0, r.b1, r.b2);
        mgfx::STrianglePairTest test(&a, &b);
        // Coplanar vertices have distance zero, and zero never rejects, so these pairs must reach
        // the crossing test.
        ASSERT_TRUE(test.rejectByPlanes()) << r.what;
        Vector4 points[3];
        // Confirms that the row really takes the path for a triangle lying in the plane.
        EXPECT_EQ(test.planeCrossings(points, 1), 3) << r.what;
        // For "A inside B" no vertex of B is in A and no edge of B touches it, so looking for a
        // vertex or an edge inside A would not be enough; the enclosed triangle has to be noticed
        // as well.
        EXPECT_EQ(test.intersects(), r.hit) << r.what;
    }
}

TEST(CollisionTrianglePairIntersects, CrossingTrianglesAndMisses) {
    // Here B's crossing of A's plane is a segment and not a whole triangle. "cuts through edge 0"
    // has the crossing from (0.5, -0.5) to (0.5, 0), which merely touches A's edge, so the row
    // depends on edges counting as inside.
    const mgfx::SCollisionTriangle a = triPairTestFloor(2.0f);
    struct Row {
        const char* what;
        Vector4 b0, b1, b2;
        bool hit;
    } rows[] = {
        {"pierces the interior", {0.2f, 0.2f, -1, 0}, {0.6f, 0.2f, 1, 0}, {0.2f, 0.6f, 1, 0}, true},
        {"crosses the plane beyond edge 2",
         {-0.5f, 0.2f, -1, 0},
         {-0.2f, 0.2f, 1, 0},
         {-0.5f, 0.6f, 1, 0},
         false},
        {"crosses the plane beyond the hypotenuse",
         {2, 2, -1, 0},
         {3, 2, 1, 0},
         {2, 3, 1, 0},
         false},
        {"cuts through edge 0",
         {0.5f, -0.5f, -1, 0},
         {0.5f, 0.5f, 1, 0},
         {0.5f, -0.5f, 1, 0},
         true},
        {"wholly above", {0.2f, 0.2f, 1, 0}, {0.6f, 0.2f, 1, 0}, {0.2f, 0.6f, 2, 0}, false},
        // Its crossing runs from beyond edge 0 to beyond edge 1, a unit away from the corner.
        {"crosses the plane beside the corner", {3, -1, -1, 0}, {3, -1, 1, 0}, {3, 2, 1, 0}, false},
        {"crosses the plane through a corner", {2, -1, -1, 0}, {2, -1, 1, 0}, {2, 2, 1, 0}, true},
    };
    for (const Row& r : rows) {
        const mgfx::SCollisionTriangle b = collisionTestTriangle(r.b0, r.b1, r.b2);
        // Goes through the free function, so that the plane rejection, which settles "wholly
        // above", is covered together with the clipping. The corner row's crossing runs along x =
        // 2 from y -1 to 0.5 and meets A at (2, 0) alone.
        EXPECT_EQ(mgfx::overlapTriangleTriangle(a, b), r.hit) << r.what;
    }
}

TEST(CollisionTrianglePairClosest, ApartTrianglesGiveTheNearPoints) {
    const mgfx::SCollisionTriangle a = triPairTestFloor(2.0f);
    // Parallel, one unit above A, shifted so that only A's corner V1 lies under B.
    const mgfx::SCollisionTriangle b =
        collisionTestTriangle({1.5f, -0.5f, 1, 0}, {3.5f, -0.5f, 1, 0}, {1.5f, 1.5f, 1, 0});
    // Filled with 9 so that an output left unwritten fails the checks on w below.
    Vector4 pa{9, 9, 9, 9}, pb{9, 9, 9, 9};
    ASSERT_TRUE(mgfx::separationTriangleTriangle(pa, pb, a, b));
    EXPECT_EQ(pa.w, 1.0f);
    EXPECT_EQ(pb.w, 1.0f);
    // Where the two outlines overlap in x and y, many pairs of points are exactly 1 apart. The
    // test therefore asks that the points belong to their triangles and have the least distance,
    // not that they sit at given coordinates.
    EXPECT_TRUE(mgfx::containsPoint(a, pa));
    EXPECT_TRUE(mgfx::containsPoint(b, pb));
    // The planes are one apart, so the pair is as near as any can be.
    EXPECT_NEAR(std::sqrt(mgfx::distanceSquared3(pa, pb)), 1.0f, 1e-5f);
}

TEST(CollisionTrianglePairClosest, RejectedPairIsApartAndCrossingPairWritesNothing) {
    const mgfx::SCollisionTriangle a = triPairTestFloor(2.0f);
    const mgfx::SCollisionTriangle beside =
        collisionTestTriangle({3, 0, -1, 0}, {3, 1, -1, 0}, {3, 0, 1, 0});
    Vector4 pa, pb;
    // The planes reject this pair, and the query must still go on to find points: A's corner (2,
    // 0, 0) and (3, 0, 0) on B's edge 2 are 1 apart.
    ASSERT_TRUE(mgfx::separationTriangleTriangle(pa, pb, a, beside));
    EXPECT_NEAR(std::sqrt(mgfx::distanceSquared3(pa, pb)), 1.0f, 1e-5f);

    const mgfx::SCollisionTriangle crossing =
        collisionTestTriangle({0.2f, 0.2f, -1, 0}, {0.6f, 0.2f, 1, 0}, {0.2f, 0.6f, 1, 0});
    // Different fill values tell the two outputs apart.
    pa = {9, 9, 9, 9};
    pb = {8, 8, 8, 8};
    EXPECT_FALSE(mgfx::separationTriangleTriangle(pa, pb, a, crossing));
    EXPECT_EQ(pa.x, 9.0f);
    EXPECT_EQ(pb.w, 8.0f);
}

TEST(CollisionTrianglePairAxis, OrientsTheAxisAndMeasuresTheGap) {
    const mgfx::SCollisionTriangle a = triPairTestFloor(2.0f);
    const mgfx::SCollisionTriangle b =
        collisionTestTriangle({0, 0, 3, 0}, {2, 0, 3, 0}, {0, 2, 3, 0});
    const Vector4 cA = triPairTestCentroid(a);
    const Vector4 cB = triPairTestCentroid(b);
    // The reference is centroid A minus centroid B, thus from B towards A.
    const Vector4 d{0, 0, -3, 0};
    Vector4 axis{0, 0, 1, 0};
    // The axis +z has a negative dot product with the reference, so it is turned to -z. Along -z A
    // lies at 0 and B at -3, which leaves a gap of 3.
    EXPECT_NEAR(mgfx::triangleAxisSeparation(a, b, cA, cB, d, axis), 3.0f, 1e-5f);
    collisionExpectNear3(axis, {0, 0, -1, 0}, kTriPairTestNear);
    // Along x both span [0, 2]: they overlap by the whole width.
    axis = {1, 0, 0, 0};
    // The result is signed and not clamped at zero: a negative gap is the depth of the overlap,
    // and the penetration test picks its axis by comparing these.
    EXPECT_NEAR(mgfx::triangleAxisSeparation(a, b, cA, cB, d, axis), -2.0f, 1e-5f);
}

TEST(CollisionTrianglePairPenetration, FaceAxesTakeTheDeepestVertexAndItsFoot) {
    // Large enough that the dipping vertex is over the interior, far from the edges, so that the
    // face axis with depth 0.1 is the shallowest.
    const mgfx::SCollisionTriangle large = triPairTestFloor(4.0f);
    // One vertex dips 0.1 below the large triangle's face.
    const mgfx::SCollisionTriangle small =
        collisionTestTriangle({1, 1, -0.1f, 0}, {1.5f, 1, 1, 0}, {1, 1.5f, 1, 0});
    Vector4 pa, pb, n;
    // The witness on the face side is the vertex's foot on that face, here (1, 1, 0), and the
    // witness on the other side is the vertex itself. Their distance is the depth, 0.1.
    ASSERT_TRUE(mgfx::penetrationTriangleTriangle(pa, pb, large, small, &n));
    collisionExpectNear3(pa, {1, 1, 0, 0}, kTriPairTestNear);
    collisionExpectNear3(pb, {1, 1, -0.1f, 0}, kTriPairTestNear);
    collisionExpectNear3(n, {0, 0, 1, 0}, kTriPairTestNear);
    EXPECT_EQ(pa.w, 1.0f);
    EXPECT_EQ(pb.w, 1.0f);
    EXPECT_EQ(n.w, 0.0f);

    // The same pair the other way round: B's face, A's vertex.
    ASSERT_TRUE(mgfx::penetrationTriangleTriangle(pa, pb, small, large, &n));
    collisionExpectNear3(pa, {1, 1, -0.1f, 0}, kTriPairTestNear);
    collisionExpectNear3(pb, {1, 1, 0, 0}, kTriPairTestNear);
    collisionExpectNear3(n, {0, 0, -1, 0}, kTriPairTestNear);
}

TEST(CollisionTrianglePairPenetration, ApartPairLeavesOutputsAndNullNormalIsFine) {
    const mgfx::SCollisionTriangle a = triPairTestFloor(2.0f);
    const mgfx::SCollisionTriangle above =
        collisionTestTriangle({0.2f, 0.2f, 0.5f, 0}, {0.6f, 0.2f, 1, 0}, {0.2f, 0.6f, 1, 0});
    Vector4 pa{9, 9, 9, 9}, pb{8, 8, 8, 8}, n{7, 7, 7, 7};
    // The lowest vertex of B is 0.5 above A, so A's face axis already separates them.
    EXPECT_FALSE(mgfx::penetrationTriangleTriangle(pa, pb, a, above, &n));
    EXPECT_EQ(pa.x, 9.0f);
    EXPECT_EQ(pb.x, 8.0f);
    EXPECT_EQ(n.x, 7.0f);
    // Each crosses the other's plane beside the other: only A's hypotenuse against B's edge 2
    // separates them, along (1, 1, 0).
    const mgfx::SCollisionTriangle beyond =
        collisionTestTriangle({1, 1.2f, -1, 0}, {1, 3, -1, 0}, {1, 1.2f, 1, 0});
    // Both face axes show an overlap, so a version without the edge pairs would report one. Along
    // (1, 1, 0) normalised A reaches 2 / 1.414 = 1.414 and B starts at 2.2 / 1.414 = 1.556.
    EXPECT_LT(triPairTestGap(a, beyond, a.normal()), 0.0f);
    EXPECT_LT(triPairTestGap(a, beyond, beyond.normal()), 0.0f);
    EXPECT_FALSE(mgfx::penetrationTriangleTriangle(pa, pb, a, beyond, &n));
    // The fill value has to survive both failed calls.
    EXPECT_EQ(n.y, 7.0f);

    const mgfx::SCollisionTriangle crossing =
        collisionTestTriangle({0.2f, 0.2f, -1, 0}, {0.6f, 0.2f, 1, 0}, {0.2f, 0.6f, 1, 0});
    // A null normal means that the axis is not wanted; the points are still written.
    EXPECT_TRUE(mgfx::penetrationTriangleTriangle(pa, pb, a, crossing, nullptr));
    EXPECT_EQ(pa.w, 1.0f);
}

TEST(CollisionTrianglePairPenetration, LaterEdgeAxisWithinATenthReplacesTheEarlier) {
    const mgfx::SCollisionTriangle a = triPairTestFloor(2.0f);
    const mgfx::SCollisionTriangle b =
        collisionTestTriangle({-1.3f, -0.9f, -1, 0}, {0.3f, 0.6f, 1.5f, 0}, {2.1f, 1.4f, -0.3f, 0});
    // A's edge 0 against B's edge 2 is the shallowest axis; A's edge 2 against B's edge 2 comes
    // later, a little deeper but within the tenth.
    const Vector4 early = mgfx::cross(triPairTestEdge(a, 0), triPairTestEdge(b, 2));
    const Vector4 late = mgfx::cross(triPairTestEdge(a, 2), triPairTestEdge(b, 2));
    // The gaps are about -0.695 for the earlier axis and -0.717 for the later one. The limit is
    // 1.1 * -0.695 = -0.764, so the later axis is deeper but still close enough to take over.
    const float sEarly = triPairTestGap(a, b, triPairTestUnit(early));
    const float sLate = triPairTestGap(a, b, triPairTestUnit(late));
    // These assertions check the premises of the case. If a change to the vertices broke one, the
    // test would stop here and not pass for another reason. The gaps are negative, so the smaller
    // value is the deeper overlap.
    ASSERT_LT(sLate, sEarly);
    ASSERT_GT(sLate, 1.1f * sEarly);
    // The face axes are deeper than the earlier edge axis, so neither can be the shallowest.
    ASSERT_LT(triPairTestGap(a, b, a.normal()), sEarly);
    ASSERT_LT(triPairTestGap(a, b, b.normal()), sEarly);

    Vector4 pa, pb, n;
    ASSERT_TRUE(mgfx::penetrationTriangleTriangle(pa, pb, a, b, &n));
    EXPECT_TRUE(triPairTestParallel(n, late));
    EXPECT_NEAR(triPairTestDot3(n, n), 1.0f, 1e-5f);
    // From A towards B.
    const Vector4 cA = triPairTestCentroid(a);
    const Vector4 cB = triPairTestCentroid(b);
    // The parallel check above accepts both signs. With the vector from B to A, a normal from A
    // towards B has a dot product that is not positive.
    EXPECT_LE(triPairTestDot3(n, {cA.x - cB.x, cA.y - cB.y, cA.z - cB.z, 0}), 0.0f);
    // The points lie on the two edges of that axis.
    Vector4 onEdge;
    // A point that equals its own closest point on the edge lies on that edge.
    mgfx::closestPoint(a.edge(2), pa, onEdge);
    collisionExpectNear3(onEdge, pa, kTriPairTestNear);
    mgfx::closestPoint(b.edge(2), pb, onEdge);
    collisionExpectNear3(onEdge, pb, kTriPairTestNear);
}

TEST(CollisionTrianglePairPenetration, NearlyParallelEdgesGiveNoAxis) {
    const mgfx::SCollisionTriangle a = triPairTestFloor(2.0f);
    const Vector4 v0{-1.4f, -0.1f, -0.8f, 0};
    const Vector4 v2{2.3f, 2.3f, 1.7f, 0};
    const float c = 0.70710678f;
    // B's edge 0 runs along A's edge 0 with a sideways lean of skew: the cross product of the
    // two is (0, -2 skew c, 2 skew c), within 0.0011920929 of zero for the smaller skew.
    struct Row {
        // The size of the components is 2 * skew * c: about 0.00057 for the first row, under the
        // limit, and 0.00141 for the second, over it.
        float skew;
        bool chosen;
    } rows[] = {{4e-4f, false}, {1e-3f, true}};
    for (const Row& r : rows) {
        const Vector4 v1{v0.x + 1.5f, v0.y + r.skew * c, v0.z + r.skew * c, 0};
        const mgfx::SCollisionTriangle b = collisionTestTriangle(v0, v1, v2);
        // Normalised, this axis is about (0, -0.707, 0.707) for both skews. The geometry is thus
        // nearly the same in the two rows, and the length of the cross product is what decides.
        const Vector4 axis = mgfx::cross(triPairTestEdge(a, 0), triPairTestEdge(b, 0));
        Vector4 pa, pb, n;
        ASSERT_TRUE(mgfx::penetrationTriangleTriangle(pa, pb, a, b, &n)) << r.skew;
        EXPECT_EQ(triPairTestParallel(n, axis), r.chosen) << r.skew;
        if (!r.chosen) {
            // Measured, the axis would have been the shallowest.
            EXPECT_GT(triPairTestGap(a, b, triPairTestUnit(axis)), triPairTestGap(a, b, n) + 0.05f);
        }
    }
}

namespace {

// Wraps one shape and its contact function behind a common call that returns the number of
// contacts, so the two loops below run the same checks over the whole table.
struct TriContactTestCase {
    const char* what;
    std::function<int(mgfx::SCollisionContact&, float)> contact;  // lift: how far above
};

// The origin is well inside and the normal is +z, so shapes placed over the origin rest on the
// face and not on an edge.
mgfx::SCollisionTriangle triContactTestGround() {
    return collisionTestTriangle({-5, -5, 0, 0}, {5, -5, 0, 0}, {0, 5, 0, 0});
}

// Each shape reaches down to z = -0.01 + lift over the ground triangle.
const TriContactTestCase kTriContactTestCases[] = {
    {"box",
     [](mgfx::SCollisionContact& c, float lift) {
         // The half height is 0.5, so the underside is at 0.49 - 0.5 = -0.01 when lift is 0.
         mgfx::SCollisionBox box;
         box.centre = {0, 0, 0.49f + lift, 0};
         box.halfExtents = {0.5f, 0.5f, 0.5f, 0};
         return mgfx::contactBoxTriangle(c, box, triContactTestGround());
     }},
    {"sphere",
     [](mgfx::SCollisionContact& c, float lift) {
         mgfx::SCollisionSphere sphere;
         sphere.centre = {0, 0, 0.49f + lift, 0};
         sphere.radius = 0.5f;
         return mgfx::contactSphereTriangle(c, sphere, triContactTestGround());
     }},
    {"cylinder",
     [](mgfx::SCollisionContact& c, float lift) {
         mgfx::SCollisionCylinder cylinder;
         // Half height 1 below a centre at 0.99.
         cylinder.set({0, 0, 0.99f + lift, 0}, {0, 0, 1, 0}, 1.0f, 0.5f);
         return mgfx::contactCylinderTriangle(c, cylinder, triContactTestGround());
     }},
    {"capsule",
     [](mgfx::SCollisionContact& c, float lift) {
         mgfx::SCollisionCapsule capsule;
         // Half length 1 and radius 0.5 add up to 1.5 below a centre at 1.49.
         capsule.set({0, 0, 1.49f + lift, 0}, {0, 0, 1, 0}, 1.0f, 0.5f);
         return mgfx::contactCapsuleTriangle(c, capsule, triContactTestGround());
     }},
    {"triangle",
     [](mgfx::SCollisionContact& c, float lift) {
         // One vertex points down and the other two are 1 higher, so the contact is at a single
         // vertex.
         const mgfx::SCollisionTriangle dipping = collisionTestTriangle(
             {0, 0, -0.01f + lift, 0}, {0.5f, 0, 1 + lift, 0}, {0, 0.5f, 1 + lift, 0});
         return mgfx::contactTriangleTriangle(c, dipping, triContactTestGround());
     }},
};

// The values differ from field to field, and the identifiers have many bits set, so that a contact
// which fills in just part of an identifier leaves bits that the checks for 0 find.
mgfx::SCollisionContact triContactTestSentinel() {
    mgfx::SCollisionContact c;
    c.pointA = {11, 12, 13, 14};
    c.pointB = {21, 22, 23, 24};
    c.normal = {31, 32, 33, 34};
    c.featureA = {0xFFFFFFFFu, 0xFFFFFFFFu};
    c.featureB = {0xFFFFFF02u, 0xFFFFFFFFu};
    return c;
}

}  // namespace

TEST(CollisionTriangleContact, RestingShapesGiveOneContactDownwards) {
    const mgfx::SCollisionTriangle ground = triContactTestGround();
    for (const TriContactTestCase& t : kTriContactTestCases) {
        mgfx::SCollisionContact c = triContactTestSentinel();
        ASSERT_EQ(t.contact(c, 0.0f), 1) << t.what;
        // The shape is A and the ground is B, so the normal from A towards B points down.
        collisionExpectNear3(c.normal, {0, 0, -1, 0}, 1e-4f);
        EXPECT_EQ(c.normal.w, 0.0f) << t.what;
        EXPECT_EQ(c.pointA.w, 1.0f) << t.what;
        EXPECT_EQ(c.pointB.w, 1.0f) << t.what;
        EXPECT_NEAR(c.pointA.z, -0.01f, 1e-4f) << t.what;
        EXPECT_TRUE(mgfx::containsPoint(ground, c.pointB)) << t.what;
        // The triangle's side is its face, with nothing left of the sentinel's codes.
        EXPECT_EQ(c.featureB.kind(), mgfx::kFeatureKindFace) << t.what;
        EXPECT_EQ(c.featureB.w0, 0u) << t.what;
        EXPECT_EQ(c.featureB.w1, 0u) << t.what;
    }
}

TEST(CollisionTriangleContact, ShapesShortOfTheTriangleLeaveTheRecord) {
    for (const TriContactTestCase& t : kTriContactTestCases) {
        mgfx::SCollisionContact c = triContactTestSentinel();
        // With a lift of 0.05 the lowest point is at 0.04, clear of the ground.
        EXPECT_EQ(t.contact(c, 0.05f), 0) << t.what;
        // A miss must not touch the record at all, identifiers included.
        EXPECT_TRUE(triPairTestSameBytes(c, triContactTestSentinel())) << t.what;
    }
}

TEST(CollisionTriangleContact, BoxRestingOnTheTriangleHasPointAOnTheBox) {
    mgfx::SCollisionBox box;
    // Set off from the origin, so the box covers x from 0 to 1 and y from -1 to 0.
    box.centre = {0.5f, -0.5f, 0.49f, 0};
    box.halfExtents = {0.5f, 0.5f, 0.5f, 0};
    mgfx::SCollisionContact c;
    ASSERT_EQ(mgfx::contactBoxTriangle(c, box, triContactTestGround()), 1);
    EXPECT_TRUE(mgfx::containsPoint(box, c.pointA));
    EXPECT_NEAR(c.pointB.z, 0.0f, 1e-5f);
    EXPECT_NEAR(c.pointA.z, -0.01f, 1e-5f);
    EXPECT_EQ(c.featureB.kind(), mgfx::kFeatureKindFace);
}

TEST(CollisionTriangleContact, VertexFeaturesKeepOnlyKindAndFirstCode) {
    // A capsule end, and a box standing on its (-, -, -) corner.
    mgfx::SCollisionContact capsuleContact;
    mgfx::SCollisionCapsule capsule;
    capsule.set({0, 0, 1.49f, 0}, {0, 0, 1, 0}, 1.0f, 0.5f);
    ASSERT_EQ(mgfx::contactCapsuleTriangle(capsuleContact, capsule, triContactTestGround()), 1);

    const float r3 = 0.57735027f, r6 = 0.40824829f, r2 = 0.70710678f;
    // The axes are orthonormal and each rises by 0.577, so the (-, -, -) corner is straight below
    // the centre, at z = 0.85 - 3 * 0.5 * 0.577 = -0.016.
    const Vector4 axes[3] = {{2 * r6, 0, r3, 0}, {-r6, r2, r3, 0}, {-r6, -r2, r3, 0}};
    mgfx::SCollisionBox box;
    box.set({0, 0, 0.85f, 0}, axes, {0.5f, 0.5f, 0.5f, 0});
    mgfx::SCollisionContact boxContact;
    ASSERT_EQ(mgfx::contactBoxTriangle(boxContact, box, triContactTestGround()), 1);
    // Untrimmed, the corner's identifier carries a second code.
    mgfx::SCollisionFeatureId raw;
    // Built from the contact's own point and normal, so it names the same corner as the contact's
    // identifier does.
    mgfx::featureIdOfBox(raw, box, boxContact.pointA, boxContact.normal);
    ASSERT_EQ(raw.kind(), mgfx::kFeatureKindVertex);
    // Without this premise the check below for empty upper bits would prove nothing about
    // trimming.
    ASSERT_NE(raw.w0 >> 22, 0u);
    EXPECT_EQ(mgfx::featureIdFirst(boxContact.featureA), 7u);

    // In both identifiers the bits from 22 upwards and the second word must be empty.
    for (const mgfx::SCollisionContact* c : {&capsuleContact, &boxContact}) {
        EXPECT_EQ(c->featureA.kind(), mgfx::kFeatureKindVertex);
        EXPECT_EQ(c->featureA.w0 >> 22, 0u);
        EXPECT_EQ(c->featureA.w1, 0u);
    }
    EXPECT_EQ(mgfx::featureIdFirst(capsuleContact.featureA), 0u);  // the lower end
}
