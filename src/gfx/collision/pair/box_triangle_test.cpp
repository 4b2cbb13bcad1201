// Triangles against boxes: the axis tests and their recorded gaps, the deepest axis, the edge
// casts, the contact per kind of axis, the closest points, and the oriented and mirrored forms.
#include "gfx/collision/pair/box_triangle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gfx/collision/collision_test_expect.h"

namespace {

// The largest finite float. Negated, it equals kBoxTriangleSkipped, the value the tests expect in
// the pair of a cross axis whose edge runs parallel to a box axis.
constexpr float kBoxTriTestMax = 3.4028235e38f;
// Slack for points and unit normals whose components are around 1, where neighbouring floats lie
// about 1e-7 apart. Comparisons after a trip through a placed box use wider values, because larger
// coordinates and the rotation add rounding.
constexpr float kBoxTriTestNear = 2e-5f;

// set is given the upper corner first and the lower one second. The result has half extents of 1,
// so the faces sit at plus and minus 1 and a gap can be read straight off a triangle's
// coordinates.
mgfx::SCollisionAABB boxTriTestUnitBox() {
    mgfx::SCollisionAABB box;
    box.set({1, 1, 1, 0}, {-1, -1, -1, 0});
    return box;
}

// Quaternion in x, y, z, w order for a turn of angle radians about (ux, uy, uz). The axis may have
// any length except 0, since the sine is divided by that length. For (0, 0, 1) and 1.5707964 the
// result is about (0, 0, 0.7071, 0.7071).
Vector4 boxTriTestQuat(float ux, float uy, float uz, float angle) {
    const float n = std::sqrt(ux * ux + uy * uy + uz * uz);
    const float s = std::sin(angle * 0.5f) / n;
    return {ux * s, uy * s, uz * s, std::cos(angle * 0.5f)};
}

// A point moved by the box's placement (w 1).
Vector4 boxTriTestPlace(const mgfx::SCollisionBox& box, const Vector4& local) {
    // w is overwritten with 1 whatever the transform returns, so a placed point can be compared in
    // all four components with a point from the penetration and separation queries.
    Vector4 p = box.localToWorldPoint(local);
    p.w = 1.0f;
    return p;
}

// (x, y, z) -> (z, x, y) applied `times` times; a cyclic relabelling keeps cross products.
Vector4 boxTriTestCycle(const Vector4& v, int times) {
    // One step carries the x component to y, y to z and z to x, and leaves w alone: (0, 1.5, 0.4)
    // becomes (0.4, 0, 1.5). With times 0 the vector comes back as given.
    Vector4 r = v;
    for (int i = 0; i < times; ++i) r = {r.z, r.x, r.y, r.w};
    return r;
}

// A triangle in x = 0 whose edge V0-V1 (y + z = 1.9) crosses the box edge y = z = 1.
constexpr Vector4 kBoxTriTestEdgeTri[3] = {{0, 1.5f, 0.4f, 0}, {0, 0.4f, 1.5f, 0}, {0, 3, 3, 0}};

}  // namespace

// Slides a triangle parallel to the top face through the box. Its cross-section at y = 1 still
// reaches from x = -1 to 1, so it covers the whole face and z alone decides the outcome.
TEST(CollisionBoxTriangleAxes, PlaneHeightDecidesOverlap) {
    const mgfx::SCollisionAABB box = boxTriTestUnitBox();
    struct Case {
        float z;
        bool overlap;
    };
    // Heights of exactly 1 and -1 touch a face and must count as overlap; a gap of 0.01 must
    // already separate.
    const Case cases[] = {
        {0.0f, true}, {1.0f, true}, {-1.0f, true}, {1.01f, false}, {-1.01f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z);
        const mgfx::SCollisionTriangle tri =
            collisionTestTriangle({-3, -3, c.z, 0}, {3, -3, c.z, 0}, {0, 3, c.z, 0});
        EXPECT_EQ(mgfx::overlapAABBTriangle(box, tri), c.overlap);
        EXPECT_EQ(mgfx::overlapTriangleAABB(tri, box), c.overlap);
        // The recording test runs the same axes as the early-out test, so the two must agree on
        // touching and on the small gap as well.
        mgfx::SBoxTriangleTest test(&box, &tri);
        EXPECT_EQ(test.test(), c.overlap);
        // The sevens are a marker that a correct result would not contain; finding them afterwards
        // shows that a call returning false wrote nothing.
        Vector4 onBox{7, 7, 7, 7}, onTri{7, 7, 7, 7};
        EXPECT_EQ(mgfx::separationAABBTriangle(onBox, onTri, box, tri), !c.overlap);
        if (!c.overlap) {
            // The gap lies along z: the face point under the triangle's.
            const float side = c.z > 0 ? 1.0f : -1.0f;
            collisionExpectNear4(onBox, {0, 0, side, 1}, kBoxTriTestNear);
            collisionExpectNear4(onTri, {0, 0, c.z, 1}, kBoxTriTestNear);
        } else {
            collisionExpectSame4(onBox, {7, 7, 7, 7});
        }
    }
}

TEST(CollisionBoxTriangleAxes, RecordedPairsFollowTheAxisDirection) {
    const mgfx::SCollisionAABB box = boxTriTestUnitBox();
    // Counter-clockwise from +z: the plane normal is +z.
    const mgfx::SCollisionTriangle tri =
        collisionTestTriangle({-3, -3, 0.5f, 0}, {3, -3, 0.5f, 0}, {0, 3, 0.5f, 0});
    mgfx::SBoxTriangleTest test(&box, &tri);
    // The edges are filled with nines so that the checks below can pass only if test stores them
    // itself once the axes have passed.
    for (Vector4& e : test.edges) e = {9, 9, 9, 9};
    ASSERT_TRUE(test.test());
    // Box z: the triangle sits on the positive side, 0.5 deep.
    EXPECT_FLOAT_EQ(test.separations[2][0], -1.5f);
    // The positive entry is the triangle's smallest z minus the box's largest, 0.5 - 1; the
    // negative entry is the box's smallest z minus the triangle's largest, -1 - 0.5. Swapping the
    // two would turn a resulting normal the wrong way.
    EXPECT_FLOAT_EQ(test.separations[2][1], -0.5f);
    // Box x: the triangle spans [-3, 3].
    EXPECT_FLOAT_EQ(test.separations[0][0], -4.0f);
    EXPECT_FLOAT_EQ(test.separations[0][1], -4.0f);
    // Plane: the corner at z = -1 lies 1.5 below, the one at z = 1 0.5 above.
    EXPECT_FLOAT_EQ(test.separations[12][0], -1.5f);
    EXPECT_FLOAT_EQ(test.separations[12][1], -0.5f);
    // The edges run round the triangle, V1 - V0, V2 - V1, V0 - V2, so they add up to zero. The
    // coordinates are small whole numbers, so the differences are exact and no tolerance is
    // needed.
    collisionExpectSame4(test.edges[0], {6, 0, 0, 0});
    collisionExpectSame4(test.edges[1], {-3, 6, 0, 0});
    collisionExpectSame4(test.edges[2], {-3, -6, 0, 0});
}

TEST(CollisionBoxTriangleAxes, SeparatedTestLeavesLaterPairsAlone) {
    const mgfx::SCollisionAABB box = boxTriTestUnitBox();
    const mgfx::SCollisionTriangle tri =
        collisionTestTriangle({-3, -3, 1.01f, 0}, {3, -3, 1.01f, 0}, {0, 3, 1.01f, 0});
    mgfx::SBoxTriangleTest test(&box, &tri);
    // A positive filler stands out, since a stored pair holds values of 0 or less.
    for (auto& pair : test.separations) pair[0] = pair[1] = 123.0f;
    // e0 is (6, 0, 0), so x crossed with it vanishes and axis 3 is skipped. e1 is (-3, 6, 0), and
    // x crossed with it is (0, 0, 6), a scaled z axis; the 0.01 gap shows there on axis 4 and ends
    // the test.
    EXPECT_FALSE(test.test());
    // The edge axes run first; the box axes and the plane are never reached.
    for (int axis : {0, 1, 2, 12}) {
        EXPECT_EQ(test.separations[axis][0], 123.0f) << axis;
        EXPECT_EQ(test.separations[axis][1], 123.0f) << axis;
    }
    // The constructor leaves only the edges' w defined.
    for (const Vector4& e : test.edges) EXPECT_EQ(e.w, 0.0f);
}

TEST(CollisionBoxTriangleAxes, EdgeAlongXIsSkippedAndNeverChosen) {
    const mgfx::SCollisionAABB box = boxTriTestUnitBox();
    const mgfx::SCollisionTriangle tri =
        collisionTestTriangle({-2, 0, 0.5f, 0}, {2, 0, 0.5f, 0}, {0, 0.5f, 3, 0});
    mgfx::SBoxTriangleTest test(&box, &tri);
    ASSERT_TRUE(test.test());
    // e0 is (4, 0, 0), parallel to the box's x axis, so the cross product is the zero vector and
    // gives no direction to measure along. Both entries hold the marker, which loses to every real
    // gap.
    EXPECT_EQ(test.separations[3][0], -kBoxTriTestMax);
    EXPECT_EQ(test.separations[3][1], -kBoxTriTestMax);
    // The same edge against y is a real axis.
    EXPECT_GT(test.separations[6][0], -kBoxTriTestMax);
    EXPECT_GT(test.separations[6][1], -kBoxTriTestMax);
    Vector4 n;
    float s = 0.0f;
    int axis = -1;
    test.deepestAxis(n, s, axis);
    EXPECT_NE(axis, 3);
    // The marker has to come through deepestAxis unchanged. Dividing it by the axis length of 0
    // would have left minus infinity here.
    EXPECT_EQ(test.separations[3][0], -kBoxTriTestMax);
    EXPECT_LE(s, 0.0f);
}

TEST(CollisionBoxTriangleAxes, InsideAndCornerCases) {
    const mgfx::SCollisionAABB box = boxTriTestUnitBox();
    struct Case {
        const char* name;
        Vector4 v[3];
        bool overlap;
    };
    // The last two cases differ in one intercept. At the corner (1, 1, 1) the sum x/3 + y/3 +
    // z/3.1 is about 0.989, so the corner stays short of the plane; with 2.9 in place of 3.1 it is
    // about 1.011 and the corner pokes through.
    const Case cases[] = {
        {"small inside",
         {{-0.1f, -0.1f, 0.2f, 0}, {0.1f, -0.1f, 0.3f, 0}, {0, 0.1f, 0.1f, 0}},
         true},
        {"vertex on corner", {{1, 1, 1, 0}, {3, 2, 2, 0}, {2, 3, 2, 0}}, true},
        {"vertex past corner",
         {{1.01f, 1.01f, 1.01f, 0}, {3.01f, 2.01f, 2.01f, 0}, {2.01f, 3.01f, 2.01f, 0}},
         false},
        {"plane misses corner", {{3, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 3.1f, 0}}, false},
        {"plane cuts corner", {{3, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 2.9f, 0}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const mgfx::SCollisionTriangle tri = collisionTestTriangle(c.v[0], c.v[1], c.v[2]);
        EXPECT_EQ(mgfx::STriangleAABBPair(&box, &tri).overlaps(), c.overlap);
        EXPECT_EQ(mgfx::SBoxTriangleTest(&box, &tri).test(), c.overlap);
        Vector4 onBox{7, 7, 7, 7}, onTri{7, 7, 7, 7}, n{7, 7, 7, 7};
        EXPECT_EQ(mgfx::separationAABBTriangle(onBox, onTri, box, tri), !c.overlap);
        if (c.overlap) {
            collisionExpectSame4(onBox, {7, 7, 7, 7});
            collisionExpectSame4(onTri, {7, 7, 7, 7});
        } else {
            // The successful separation query has just written both points, so the markers must be
            // put back before the penetration query can be shown to leave them alone. n has not
            // been passed to anything yet and still holds its sevens.
            onBox = onTri = {7, 7, 7, 7};
            EXPECT_FALSE(mgfx::penetrationAABBTriangle(onBox, onTri, box, tri, &n));
            collisionExpectSame4(onBox, {7, 7, 7, 7});
            collisionExpectSame4(n, {7, 7, 7, 7});
        }
    }
}

// Feeds hand-made gaps to deepestAxis without running test, so ties can be set up exactly. The
// winner is the largest value, i.e. the shallowest overlap, and a later candidate has to be
// strictly greater to replace an earlier one.
TEST(CollisionBoxTriangleDeepest, TiesKeepTheEarlierAxisAndThePositiveSide) {
    const mgfx::SCollisionAABB box = boxTriTestUnitBox();
    const mgfx::SCollisionTriangle tri =
        collisionTestTriangle({0, 2, 0, 0}, {1, 2, 0, 0}, {0, 2, 1, 0});
    struct Case {
        const char* name;
        std::vector<std::vector<float>> values;  // axis, which, value
        int axis;
        Vector4 normal;
        float separation;
    };
    const Case cases[] = {
        {"equal pair: positive", {{0, 0, -0.5f}, {0, 1, -0.5f}}, 0, {1, 0, 0, 0}, -0.5f},
        {"only the negative", {{1, 0, -0.3f}}, 1, {0, -1, 0, 0}, -0.3f},
        {"equal axes: earlier", {{1, 1, -0.5f}, {2, 0, -0.5f}}, 1, {0, 1, 0, 0}, -0.5f},
        {"greater later wins", {{0, 0, -0.5f}, {2, 1, -0.4f}}, 2, {0, 0, 1, 0}, -0.4f},
        {"edge ties a face", {{0, 1, -0.5f}, {4, 0, -0.5f}}, 0, {1, 0, 0, 0}, -0.5f},
        {"equal positives: earlier", {{1, 1, -0.5f}, {2, 1, -0.5f}}, 1, {0, 1, 0, 0}, -0.5f},
        {"equal negatives: earlier", {{0, 0, -0.5f}, {1, 0, -0.5f}}, 0, {-1, 0, 0, 0}, -0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mgfx::SBoxTriangleTest test(&box, &tri);
        for (int i = 0; i < 13; ++i) {
            // Every entry starts at -5, well below the values the cases put in, so an entry that a
            // case does not mention cannot win.
            test.setSeparation(-5.0f, i, 0);
            test.setSeparation(-5.0f, i, 1);
        }
        // Unit lengths for the x and y cross axes, so the edge values stay as set.
        for (Vector4& e : test.edges) e = {0, 0, 1, 0};
        // The table keeps axis, which and value together as floats. The first two are small whole
        // numbers, which a float holds exactly, so the casts back to int lose nothing.
        for (const auto& v : c.values)
            test.setSeparation(v[2], static_cast<int>(v[0]), static_cast<int>(v[1]));
        Vector4 n;
        float s = 0.0f;
        int axis = -1;
        test.deepestAxis(n, s, axis);
        EXPECT_EQ(axis, c.axis);
        // Exact equality is fair here: a face value is not divided, and the edge value that takes
        // part in a tie is divided by a length of 1.
        EXPECT_EQ(s, c.separation);
        collisionExpectSame4(n, c.normal);
    }
}

TEST(CollisionBoxTriangleDeepest, EdgeValuesAreDividedByTheAxisLength) {
    const mgfx::SCollisionAABB box = boxTriTestUnitBox();
    const mgfx::SCollisionTriangle tri =
        collisionTestTriangle({0, 2, 0, 0}, {1, 2, 0, 0}, {0, 2, 1, 0});
    mgfx::SBoxTriangleTest test(&box, &tri);
    for (auto& pair : test.separations) pair[0] = pair[1] = -5.0f;
    test.edges[0] = {0, 3, 4, 0};  // x cross e0 has length 5
    test.edges[1] = test.edges[2] = {0, 0, 1, 0};
    // The raw -1 is below the -0.25 of axis 0, so comparing before the division would pick the box
    // face. After it, -1 / 5 = -0.2 is the larger and the edge axis wins.
    test.setSeparation(-1.0f, 3, 1);   // -0.2 once divided
    test.setSeparation(-0.25f, 0, 1);  // loses to it
    Vector4 n;
    float s = 0.0f;
    int axis = -1;
    test.deepestAxis(n, s, axis);
    EXPECT_EQ(axis, 3);
    EXPECT_FLOAT_EQ(s, -0.2f);
    // The side that did not win is divided as well, -5 / 5, and stored back. A second call would
    // divide the pair again, so the values are good for one deepestAxis call per test.
    EXPECT_FLOAT_EQ(test.separations[3][0], -1.0f);
    // (0, -4, 3), turned towards the centroid at +y, unnormalised.
    collisionExpectSame4(n, {0, 4, -3, 0});
}

// When a winning edge or plane normal is almost a box axis, both the normal and the reported axis
// change to that face. The large component of 0.7 becomes exactly 1 while the small ones keep
// their values, so the result is not a rescaled normal.
TEST(CollisionBoxTriangleDeepest, NearlyAxisNormalsSnapToTheFace) {
    const mgfx::SCollisionAABB box = boxTriTestUnitBox();
    struct Case {
        const char* name;
        int axis;              // the one set to win
        int which;             // its winning side
        Vector4 edge;          // edge 0
        Vector4 plane;         // the triangle's plane, set directly
        Vector4 centroidSide;  // where the triangle sits
        int wantAxis;
        Vector4 wantNormal;
    };
    const Case cases[] = {
        {"plane normal snaps to +x",
         12,
         1,
         {0, 0, 1, 0},
         {0.7f, 1e-4f, -1e-4f, 0},
         {2, 0, 0, 0},
         0,
         {1, 1e-4f, -1e-4f, 0}},
        {"negative side turned to -x",
         12,
         0,
         {0, 0, 1, 0},
         {0.7f, 1e-4f, -1e-4f, 0},
         {-2, 0, 0, 0},
         0,
         {-1, -1e-4f, 1e-4f, 0}},
        {"plane normal off axis",
         12,
         1,
         {0, 0, 1, 0},
         {0.7f, 0.7f, 0, 0},
         {2, 2, 0, 0},
         12,
         {0.7f, 0.7f, 0, 0}},
        // z cross (0.7, -1e-4, 0) is (1e-4, 0.7, 0): both other components within tolerance.
        {"edge normal snaps to +y",
         9,
         1,
         {0.7f, -1e-4f, 0, 0},
         {0, 0, 1, 0},
         {0, 2, 0, 0},
         1,
         {1e-4f, 1, 0, 0}},
        // x cross (0, 0.002, 0.7) is (0, -0.7, 0.002): z just past the tolerance.
        {"edge normal off axis",
         3,
         0,
         {0, 0.002f, 0.7f, 0},
         {0, 0, 1, 0},
         {0, -2, 0, 0},
         3,
         {0, -0.7f, 0.002f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Vector4& p = c.centroidSide;
        mgfx::SCollisionTriangle tri;
        // Builds a small triangle around p. Its centroid is p with y and z raised by about 0.033,
        // so p decides the side of the box, and with it the direction the normal is turned.
        tri.vertices[0] = {p.x - 0.1f, p.y, p.z, 0};
        tri.vertices[1] = {p.x + 0.1f, p.y, p.z, 0};
        tri.vertices[2] = {p.x, p.y + 0.1f, p.z + 0.1f, 0};
        // The plane is assigned by hand and need not fit the vertices. Calling setFromPoints here
        // would compute one from them and lose the near-axis normal the case is about.
        tri.plane = c.plane;
        mgfx::SBoxTriangleTest test(&box, &tri);
        for (auto& pair : test.separations) pair[0] = pair[1] = -5.0f;
        test.edges[0] = c.edge;
        test.edges[1] = test.edges[2] = {0, 0, 1, 0};
        // The edge cases divide this by a length of about 0.7, giving roughly -0.143, which is
        // still far above anything the -5 entries can become.
        test.setSeparation(-0.1f, c.axis, c.which);
        Vector4 n;
        float s = 0.0f;
        int axis = -1;
        test.deepestAxis(n, s, axis);
        EXPECT_EQ(axis, c.wantAxis);
        // The tolerance is far below the small components, so a normal scaled to unit length, with
        // 1e-4 grown to about 1.43e-4, would fail.
        collisionExpectNear4(n, c.wantNormal, 1e-7f);
    }
}

TEST(CollisionBoxTriangleEdgeHit, CastsInOrder) {
    const mgfx::SCollisionAABB box = boxTriTestUnitBox();
    struct Case {
        const char* name;
        Vector4 v[3];
        bool hit;
        Vector4 point;
    };
    // The vertices are chosen so that the hit point reveals which edge was cast. In the first case
    // V0 to V1 enters at (1, 0, 0), while V0 to V2 would enter at (1, 0.2, 0). In the third, both
    // edges from V0 miss, and the hit at x = -1 shows the last cast starts at V1; from V2 it would
    // enter at x = 1.
    const Case cases[] = {
        // Both edges from V0 reach the box; towards V1 is cast first.
        {"towards next", {{3, 0, 0, 0}, {-3, 0, 0, 0}, {-3, 0.6f, 0, 0}}, true, {1, 0, 0, 0}},
        {"towards previous", {{3, 0, 0, 0}, {3, 5, 0, 0}, {-3, 0.6f, 0, 0}}, true, {1, 0.2f, 0, 0}},
        {"next to previous",
         {{3, 3, 0, 0}, {-3, 0.5f, 0, 0}, {3, 0.5f, 0, 0}},
         true,
         {-1, 0.5f, 0, 0}},
        {"none", {{3, 3, 0, 0}, {5, 3, 0, 0}, {3, 5, 0, 0}}, false, {7, 7, 7, 7}},
        // V0 -> V1 points at the box but stops 1 short of it.
        {"short of the box", {{5, 0, 0, 0}, {2, 0, 0, 0}, {5, 1, 0, 0}}, false, {7, 7, 7, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const mgfx::SCollisionTriangle tri = collisionTestTriangle(c.v[0], c.v[1], c.v[2]);
        // test is not run on this object, so its edges hold no usable x, y and z; edgeHit has to
        // work from the triangle's vertices.
        const mgfx::SBoxTriangleTest test(&box, &tri);
        Vector4 point{7, 7, 7, 7};
        EXPECT_EQ(test.edgeHit(point, 0), c.hit);
        collisionExpectNear4(point, c.point, kBoxTriTestNear);
    }
    // The start vertex picks the order: from V1, V1 -> V2 comes first.
    const mgfx::SCollisionTriangle tri =
        collisionTestTriangle({-3, 0.6f, 0, 0}, {3, 0, 0, 0}, {-3, 0, 0, 0});
    Vector4 point;
    // V1 to V2 enters at (1, 0, 0). Casting towards the previous vertex first would give (1, 0.2,
    // 0), and starting from V0 would give (-1, 0.4, 0).
    EXPECT_TRUE(mgfx::SBoxTriangleTest(&box, &tri).edgeHit(point, 1));
    collisionExpectNear4(point, {1, 0, 0, 0}, kBoxTriTestNear);
}

TEST(CollisionBoxTriangleContact, FaceEdgeAndPlaneAxes) {
    const mgfx::SCollisionAABB box = boxTriTestUnitBox();
    const float r = 0.70710677f;
    // The corner (1, 1, 1) has a coordinate sum of 3 and the plane has 2.9. Moving the corner back
    // along (1, 1, 1) takes a third of the 0.1 excess off each coordinate, about 0.96667.
    const float third = 1.0f - 0.1f / 3.0f;
    struct Case {
        const char* name;
        Vector4 v[3];
        Vector4 onBox, onTri, normal;
    };
    // One case for each way a contact is built. In the edge case the triangle's edge lies on y + z
    // = 1.9, whose nearest point to the box edge y = z = 1 is (0.95, 0.95). In the case where an
    // edge enters, V2 to V0 reaches x = 1 a third of the way along, at y = 0.5 / 3.
    const Case cases[] = {
        // V0 pokes 0.1 into the top face.
        {"face, vertex inside",
         {{0, 0, 0.9f, 0}, {-1.5f, -1, 3, 0}, {1.5f, -1.2f, 3, 0}},
         {0, 0, 1, 1},
         {0, 0, 0.9f, 1},
         {0, 0, 1, 0}},
        // Flat at z = 0.9: the support tie goes to V2, which lies outside; its edge to V0
        // enters the box at x = 1.
        {"face, edge enters",
         {{-3, 0.5f, 0.9f, 0}, {-3, -0.5f, 0.9f, 0}, {3, 0, 0.9f, 0}},
         {1, 0.5f / 3.0f, 1, 1},
         {1, 0.5f / 3.0f, 0.9f, 1},
         {0, 0, 1, 0}},
        {"edge on edge",
         {kBoxTriTestEdgeTri[0], kBoxTriTestEdgeTri[1], kBoxTriTestEdgeTri[2]},
         {0, 1, 1, 1},
         {0, 0.95f, 0.95f, 1},
         {0, r, r, 0}},
        // The plane x + y + z = 2.9 cuts off the corner (1, 1, 1).
        {"triangle face",
         {{5, -1.05f, -1.05f, 0}, {-1.05f, 5, -1.05f, 0}, {-1.05f, -1.05f, 5, 0}},
         {1, 1, 1, 1},
         {third, third, third, 1},
         {0.57735026f, 0.57735026f, 0.57735026f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const mgfx::SCollisionTriangle tri = collisionTestTriangle(c.v[0], c.v[1], c.v[2]);
        Vector4 onBox, onTri, n;
        ASSERT_TRUE(mgfx::penetrationAABBTriangle(onBox, onTri, box, tri, &n));
        collisionExpectNear4(onBox, c.onBox, kBoxTriTestNear);
        collisionExpectNear4(onTri, c.onTri, kBoxTriTestNear);
        collisionExpectNear4(n, c.normal, kBoxTriTestNear);
        Vector4 onBox2, onTri2;
        // The normal is optional, and leaving it out must not alter the points, hence the exact
        // comparison with the first call.
        ASSERT_TRUE(mgfx::penetrationAABBTriangle(onBox2, onTri2, box, tri, nullptr));
        collisionExpectSame4(onBox2, onBox);
        collisionExpectSame4(onTri2, onTri);
    }
}

TEST(CollisionBoxTriangleContact, EdgeAxesInTheirOrder) {
    const mgfx::SCollisionAABB box = boxTriTestUnitBox();
    // The same crossing relabelled onto y and z, with the crossing edge as e1 and e2.
    struct Case {
        int cycle;  // coordinate relabelling
        int edge;   // which edge index carries V0 -> V1 of the base triangle
        int axis;
    };
    // The axis index is 3 + 3 * cycle + edge: cycle picks the box axis that is crossed and edge
    // the triangle's edge. Cycle 1 with edge 1 gives 7, y crossed with e1.
    const Case cases[] = {{0, 0, 3}, {1, 1, 7}, {2, 2, 11}, {0, 2, 5}, {2, 0, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.axis);
        mgfx::SCollisionTriangle tri;
        Vector4 v[3];
        for (int i = 0; i < 3; ++i) {
            // Shifting the slots by edge makes the base triangle's V0 -> V1 the edge of that
            // index. The vertices keep their cyclic order, so the winding and the plane normal's
            // direction stay the same.
            v[(c.edge + i) % 3] = boxTriTestCycle(kBoxTriTestEdgeTri[i], c.cycle);
        }
        tri.setFromPoints(v[0], v[1], v[2]);
        mgfx::SBoxTriangleTest test(&box, &tri);
        ASSERT_TRUE(test.test());
        // The axis points away from the triangle: the negative side holds the small gap,
        // 0.1 along an axis of length 1.1 sqrt(2), before the division.
        EXPECT_NEAR(test.separations[c.axis][0], -0.11f, 1e-5f);
        // The stored axis for the base triangle is (0, -1.1, -1.1). Along it the box reaches 1.1 *
        // 2 = 2.2 either way and the triangle spans 1.1 * 1.9 = 2.09 to 1.1 * 6 = 6.6 on the
        // negative side. That gives 2.09 - 2.2 = -0.11 and -(6.6 + 2.2) = -8.8.
        EXPECT_NEAR(test.separations[c.axis][1], -8.8f, 1e-5f);
        Vector4 n;
        float s = 0.0f;
        int axis = -1;
        test.deepestAxis(n, s, axis);
        EXPECT_EQ(axis, c.axis);
        EXPECT_NEAR(s, -0.1f / std::sqrt(2.0f), 1e-6f);
        collisionExpectNear4(n, boxTriTestCycle({0, 1.1f, 1.1f, 0}, c.cycle), 1e-6f);
        Vector4 onBox, onTri, unit;
        // The three steps must run in this order: test fills the pairs and edges, deepestAxis
        // picks from them, and contact takes its answer. The normal goes in unnormalised, with
        // length 1.1 sqrt(2), and comes out as a unit vector.
        test.contact(onBox, onTri, &unit, n, s, axis);
        collisionExpectNear4(onBox, boxTriTestCycle({0, 1, 1, 1}, c.cycle), kBoxTriTestNear);
        collisionExpectNear4(onTri, boxTriTestCycle({0, 0.95f, 0.95f, 1}, c.cycle),
                             kBoxTriTestNear);
    }
}

TEST(CollisionBoxTriangleContact, TouchingFaceTurnsTheNormalAwayFromTheBox) {
    const mgfx::SCollisionAABB box = boxTriTestUnitBox();
    for (float z : {1.0f, -1.0f}) {
        SCOPED_TRACE(z);
        const mgfx::SCollisionTriangle tri =
            collisionTestTriangle({-3, -3, z, 0}, {3, -3, z, 0}, {0, 3, z, 0});
        Vector4 onBox, onTri, n;
        ASSERT_TRUE(mgfx::penetrationAABBTriangle(onBox, onTri, box, tri, &n));
        // With the triangle flat on the face, many points are equally deep. z is what the touching
        // fixes, so x and y are left unchecked.
        EXPECT_NEAR(onBox.z, z, kBoxTriTestNear);
        EXPECT_NEAR(onTri.z, z, kBoxTriTestNear);
        collisionExpectNear4(n, {0, 0, z, 0}, kBoxTriTestNear);
    }
    // Coincident points: a normal handed in towards the box is turned by the centres.
    const mgfx::SCollisionTriangle onTop =
        collisionTestTriangle({-0.5f, -0.5f, 1, 0}, {0.5f, -0.5f, 1, 0}, {0, 0.5f, 1, 0});
    const mgfx::SBoxTriangleTest test(&box, &onTop);
    Vector4 onBox, onTri, n;
    // Separation 0 puts both contact points in the same place, so the difference between them has
    // no direction to take the normal from.
    test.contact(onBox, onTri, &n, {0, 0, -1, 0}, 0.0f, 2);
    // The three vertices tie at z = 1, and the answer is V2, which lies within the face and serves
    // as the contact for both shapes. w is 0 because contact is called directly here; the
    // penetration queries return points with w 1.
    collisionExpectNear4(onBox, {0, 0.5f, 1, 0}, kBoxTriTestNear);
    collisionExpectNear4(onTri, {0, 0.5f, 1, 0}, kBoxTriTestNear);
    collisionExpectNear4(n, {0, 0, 1, 0}, kBoxTriTestNear);
}

TEST(CollisionBoxTriangleClosest, AlternateProjectionFromTheCentre) {
    const mgfx::SCollisionAABB box = boxTriTestUnitBox();
    // The edge 2x - y = 4 runs past the corner (1, -1): centre -> (1.6, -0.8) -> (1, -0.8)
    // -> (1.48, -1.04) -> (1, -1).
    const mgfx::SCollisionTriangle tri =
        collisionTestTriangle({1, -2, 0, 0}, {3, 2, 0, 0}, {6, -1, 0, 0});
    Vector4 onBox, onTri;
    mgfx::closestPointsBoundsTriangle(onBox, onTri, box, tri);
    collisionExpectNear4(onBox, {1, -1, 0, 0}, kBoxTriTestNear);
    // The triangle's point is the projection of the earlier box point (1, -0.8), not of the final
    // (1, -1), which would give (1.4, -1.2). The pair is therefore about 0.482 apart where the
    // true distance is about 0.447; callers get an approximation.
    EXPECT_NEAR(onTri.x, 1.48f, kBoxTriTestNear);
    EXPECT_NEAR(onTri.y, -1.04f, kBoxTriTestNear);
    EXPECT_NEAR(onTri.z, 0.0f, kBoxTriTestNear);

    Vector4 sepBox, sepTri;
    ASSERT_TRUE(mgfx::separationAABBTriangle(sepBox, sepTri, box, tri));
    // The query returns the same points as the direct call above, except that w is now 1.
    collisionExpectNear4(sepBox, {1, -1, 0, 1}, kBoxTriTestNear);
    collisionExpectNear4(sepTri, {onTri.x, onTri.y, onTri.z, 1}, kBoxTriTestNear);
    Vector4 mirTri, mirBox;
    ASSERT_TRUE(mgfx::separationTriangleAABB(mirTri, mirBox, tri, box));
    // The triangle-first form must give the very same points with the outputs exchanged, so they
    // are compared without a tolerance.
    collisionExpectSame4(mirBox, sepBox);
    collisionExpectSame4(mirTri, sepTri);
}

TEST(CollisionBoxTriangleFrame, TriangleToBoxFrame) {
    mgfx::SCollisionBox box;
    // A quarter turn about z maps local x to world y and local y to world -x. The vertex (9, 0, 0)
    // is offset from the centre by (-1, 0, 0) and so becomes (0, 1, 0) in the box's frame.
    box.setFromRotation({10, 0, 0, 0}, boxTriTestQuat(0, 0, 1, 1.5707964f), {1, 2, 3, 0});
    // The box's local x is world y.
    mgfx::SCollisionTriangle tri =
        collisionTestTriangle({10, 1, 0, 0}, {10, 0, 1, 0}, {9, 0, 0, 0});
    mgfx::SCollisionAABB bounds;
    // tri is changed in place, so a caller that still needs the world triangle has to pass a copy.
    mgfx::triangleToBoxFrame(tri, bounds, box);
    collisionExpectSame4(bounds.max, {1, 2, 3, 0});
    collisionExpectSame4(bounds.min, {-1, -2, -3, 0});
    collisionExpectNear4(tri.vertices[0], {1, 0, 0, 0}, 1e-6f);
    collisionExpectNear4(tri.vertices[1], {0, 0, 1, 0}, 1e-6f);
    collisionExpectNear4(tri.vertices[2], {0, 1, 0, 0}, 1e-6f);
    const float k = 0.57735026f;
    // The plane must be rebuilt from the moved vertices. In the order (1, 0, 0), (0, 0, 1), (0, 1,
    // 0) the edges' cross product points along (-1, -1, -1), and w = k makes normal . point + w
    // zero at each vertex.
    collisionExpectNear4(tri.plane, {-k, -k, -k, k}, 1e-6f);
}

TEST(CollisionBoxTriangleFrame, BoxFormsMatchTheBoundsFormInTheBoxFrame) {
    mgfx::SCollisionBox box;
    // Half extents of 1 make this box, seen in its own frame, identical to the unit bounds, so
    // both forms solve the same problem and their answers differ by the placement alone.
    box.setFromRotation({4, -2, 7, 0}, boxTriTestQuat(1, 2, 3, 0.7f), {1, 1, 1, 0});
    const mgfx::SCollisionAABB local = boxTriTestUnitBox();
    // The first three triangles overlap the box through a face, an edge and the triangle's plane;
    // the fourth lies apart, so the separation branch runs as well.
    const Vector4 cases[][3] = {
        {{0, 0, 0.9f, 0}, {-1.5f, -1, 3, 0}, {1.5f, -1.2f, 3, 0}},
        {kBoxTriTestEdgeTri[0], kBoxTriTestEdgeTri[1], kBoxTriTestEdgeTri[2]},
        {{5, -1.05f, -1.05f, 0}, {-1.05f, 5, -1.05f, 0}, {-1.05f, -1.05f, 5, 0}},
        {{1, -2, 0, 0}, {3, 2, 0, 0}, {6, -1, 0, 0}},
    };
    for (const auto& v : cases) {
        const mgfx::SCollisionTriangle inBox = collisionTestTriangle(v[0], v[1], v[2]);
        const mgfx::SCollisionTriangle world = collisionTestTriangle(
            boxTriTestPlace(box, v[0]), boxTriTestPlace(box, v[1]), boxTriTestPlace(box, v[2]));
        SCOPED_TRACE(v[0].x);
        const bool overlap = mgfx::overlapAABBTriangle(local, inBox);
        EXPECT_EQ(mgfx::overlapBoxTriangle(box, world), overlap);
        EXPECT_EQ(mgfx::overlapTriangleBox(world, box), overlap);

        Vector4 a, t, n, wa, wt, wn;
        EXPECT_EQ(mgfx::penetrationAABBTriangle(a, t, local, inBox, &n), overlap);
        EXPECT_EQ(mgfx::penetrationBoxTriangle(wa, wt, box, world, &wn), overlap);
        if (overlap) {
            collisionExpectNear4(wa, boxTriTestPlace(box, a), 1e-4f);
            collisionExpectNear4(wt, boxTriTestPlace(box, t), 1e-4f);
            // The normal is turned with the direction transform, without the box's position;
            // moving it as a point would add the centre (4, -2, 7).
            collisionExpectNear4(wn, box.localToWorldDirection(n), 1e-5f);
        }
        EXPECT_EQ(mgfx::separationAABBTriangle(a, t, local, inBox), !overlap);
        EXPECT_EQ(mgfx::separationBoxTriangle(wa, wt, box, world), !overlap);
        if (!overlap) {
            collisionExpectNear4(wa, boxTriTestPlace(box, a), 1e-4f);
            collisionExpectNear4(wt, boxTriTestPlace(box, t), 1e-4f);
        }
    }
}

TEST(CollisionBoxTriangleMirror, TriangleFirstFormsSwapAndNegate) {
    mgfx::SCollisionBox box;
    box.setFromRotation({1, 2, 3, 0}, boxTriTestQuat(0, 1, 1, 0.4f), {1, 0.5f, 2, 0});
    // The triangle is laid out in the box's frame and then placed. Its second vertex, (0, 0.4,
    // 1.5), lies inside the half extents (1, 0.5, 2), so the shapes are certain to overlap.
    const mgfx::SCollisionTriangle tri = collisionTestTriangle(
        boxTriTestPlace(box, kBoxTriTestEdgeTri[0]), boxTriTestPlace(box, kBoxTriTestEdgeTri[1]),
        boxTriTestPlace(box, {0, 1.2f, 0.3f, 0}));
    Vector4 onBox, onTri, n;
    ASSERT_TRUE(mgfx::penetrationBoxTriangle(onBox, onTri, box, tri, &n));
    EXPECT_EQ(onBox.w, 1.0f);
    EXPECT_EQ(onTri.w, 1.0f);
    EXPECT_EQ(n.w, 0.0f);
    EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1.0f, 1e-5f);
    Vector4 mTri, mBox, mn;
    ASSERT_TRUE(mgfx::penetrationTriangleBox(mTri, mBox, tri, box, &mn));
    collisionExpectSame4(mBox, onBox);
    collisionExpectSame4(mTri, onTri);
    // The normal points from the first shape to the second, so exchanging the shapes reverses x, y
    // and z, while w stays as it was.
    collisionExpectSame4(mn, {-n.x, -n.y, -n.z, n.w});
    ASSERT_TRUE(mgfx::penetrationTriangleBox(mTri, mBox, tri, box, nullptr));
    collisionExpectSame4(mBox, onBox);

    const mgfx::SCollisionAABB unit = boxTriTestUnitBox();
    const mgfx::SCollisionTriangle local =
        collisionTestTriangle(kBoxTriTestEdgeTri[0], kBoxTriTestEdgeTri[1], kBoxTriTestEdgeTri[2]);
    ASSERT_TRUE(mgfx::penetrationAABBTriangle(onBox, onTri, unit, local, &n));
    ASSERT_TRUE(mgfx::penetrationTriangleAABB(mTri, mBox, local, unit, &mn));
    collisionExpectSame4(mBox, onBox);
    collisionExpectSame4(mTri, onTri);
    collisionExpectSame4(mn, {-n.x, -n.y, -n.z, n.w});

    // Apart: nothing is written, the normal included.
    mgfx::SCollisionTriangle far = tri;
    // Fifty units along z clears both the placed box and the unit box used below, so one triangle
    // serves both calls that must fail.
    far.translate({0, 0, 50, 0});
    Vector4 keep{7, 7, 7, 7};
    mTri = mBox = mn = keep;
    EXPECT_FALSE(mgfx::penetrationTriangleBox(mTri, mBox, far, box, &mn));
    collisionExpectSame4(mn, keep);
    collisionExpectSame4(mTri, keep);
    EXPECT_FALSE(mgfx::penetrationTriangleAABB(mTri, mBox, far, boxTriTestUnitBox(), &mn));
    collisionExpectSame4(mn, keep);
    // The same triangle now takes the success path, which overwrites the markers in mTri and mBox.
    EXPECT_TRUE(mgfx::separationTriangleBox(mTri, mBox, far, box));
    Vector4 sBox, sTri;
    ASSERT_TRUE(mgfx::separationBoxTriangle(sBox, sTri, box, far));
    collisionExpectSame4(mBox, sBox);
    collisionExpectSame4(mTri, sTri);
}

TEST(CollisionBoxTriangleMinMax, LargestAndSmallestOfThree) {
    // The first four rows put the largest and the smallest value in each of the three positions at
    // least once. The last two cover ties, including one between the two larger values, and a
    // negative smallest value.
    const float v[][3] = {{1, 2, 3}, {3, 2, 1}, {2, 3, 1}, {2, 1, 3}, {1, 1, 1}, {-1, 5, 5}};
    for (const auto& x : v) {
        EXPECT_EQ(mgfx::max3(x[0], x[1], x[2]), std::fmax(x[0], std::fmax(x[1], x[2])));
        EXPECT_EQ(mgfx::min3(x[0], x[1], x[2]), std::fmin(x[0], std::fmin(x[1], x[2])));
    }
}
