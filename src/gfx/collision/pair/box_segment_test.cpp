// Segments against bounding and oriented boxes: the axis test and its early stop, the axis
// choice, witness and closest points, points as segments, and the mirrored forms.
#include "gfx/collision/pair/box_segment.h"

#include <gtest/gtest.h>

#include <cmath>

#include "gfx/collision/collision_test_expect.h"

namespace {

// Checks the box and segment queries against worked answers, chiefly on a box from -1 to 1. Tests
// that look at separations or depth build the record themselves, and those that want witness
// points from it call testAxes before penetrationPoints. Outputs that must stay untouched are
// preset to marker values. The mirrored forms are compared with the direct ones, and the oriented
// box with an axis-aligned box in its own frame.
constexpr float kBoxSegTestMax = 3.4028235e38f;
constexpr float kBoxSegTestEps = 1e-5f;

mgfx::SCollisionAABB boxSegTestUnitBox() {
    mgfx::SCollisionAABB box;
    // The maximum corner goes first, then the minimum.
    box.set({1, 1, 1, 0}, {-1, -1, -1, 0});
    return box;
}

mgfx::SCollisionSegment boxSegTestSegment(const Vector4& a, const Vector4& b) {
    mgfx::SCollisionSegment s;
    s.p0 = a;
    s.p1 = b;
    return s;
}

// Builds a rotation as x, y, z, w from an axis of any non-zero length: dividing by n normalises
// it, and a zero axis would divide by zero. Angle 0.3 about z gives (0, 0, sin 0.15, cos 0.15).
Vector4 boxSegTestQuat(float ux, float uy, float uz, float angle) {
    const float n = std::sqrt(ux * ux + uy * uy + uz * uz);
    const float s = std::sin(angle * 0.5f) / n;
    return {ux * s, uy * s, uz * s, std::cos(angle * 0.5f)};
}

}  // namespace

// The segment's midpoint is at x 4 and its half length is 1, so the x entry is 4 - (1 + 1) = 2 and
// the search ends there.
TEST(CollisionBoxSegmentAxes, OverlapStopsAtTheFirstSeparatingAxis) {
    const mgfx::SCollisionAABB box = boxSegTestUnitBox();
    const mgfx::SCollisionSegment seg = boxSegTestSegment({3, 0, 0, 0}, {5, 0, 0, 0});
    mgfx::CPairTestAABBSegment test(&box, &seg);
    // Marker values show which entries overlaps writes; any later axis it went on to compute would
    // replace its 123.
    for (float& s : test.separations) s = 123.0f;
    EXPECT_FALSE(test.overlaps());
    EXPECT_FLOAT_EQ(test.separations[0], 2.0f);
    for (int i = 1; i < 6; ++i) EXPECT_EQ(test.separations[i], 123.0f) << i;

    Vector4 onBox, onSeg;
    EXPECT_TRUE(mgfx::separationAABBSegment(onBox, onSeg, box, seg));
    collisionExpectNear4(onBox, {1, 0, 0, 1}, kBoxSegTestEps);
    collisionExpectNear4(onSeg, {3, 0, 0, 1}, kBoxSegTestEps);
    // The same marker goes into the points and the normal, so a write on the miss path would show.
    Vector4 n{7, 7, 7, 7};
    onBox = onSeg = n;
    EXPECT_FALSE(mgfx::penetrationAABBSegment(onBox, onSeg, box, seg, &n));
    collisionExpectNear4(onBox, {7, 7, 7, 7}, 0);
    collisionExpectNear4(n, {7, 7, 7, 7}, 0);
}

// Midpoint x 2 and half length 1 give 2 - (1 + 1) = 0, which is not above 0 and so counts as
// overlap.
TEST(CollisionBoxSegmentAxes, TouchingCountsAsOverlapping) {
    const mgfx::SCollisionAABB box = boxSegTestUnitBox();
    const mgfx::SCollisionSegment seg = boxSegTestSegment({1, 0, 0, 0}, {3, 0, 0, 0});
    mgfx::CPairTestAABBSegment test(&box, &seg);
    EXPECT_TRUE(test.testAxes());
    EXPECT_EQ(test.separations[0], 0.0f);
    // The offset and the half segment both lie along x, so the distance and the extents in this
    // cross entry are all 0.
    EXPECT_EQ(test.separations[3], 0.0f);
    EXPECT_TRUE(mgfx::overlapAABBSegment(box, seg));
    EXPECT_TRUE(mgfx::overlapSegmentAABB(seg, box));
}

// The half segment is (0, 3, 0), so entry 4 comes out as 0 and would beat the real overlaps if it
// were kept. With it dropped, entries 0, 2, 3 and 5 tie at -1 and the x face wins as the first.
TEST(CollisionBoxSegmentAxes, SegmentAlongAnAxisDropsItsCrossAxis) {
    const mgfx::SCollisionAABB box = boxSegTestUnitBox();
    const mgfx::SCollisionSegment seg = boxSegTestSegment({0, -3, 0, 0}, {0, 3, 0, 0});
    mgfx::CPairTestAABBSegment test(&box, &seg);
    ASSERT_TRUE(test.testAxes());
    Vector4 onBox, onSeg, n;
    test.penetrationPoints(onBox, onSeg, &n);
    EXPECT_EQ(test.separations[4], -kBoxSegTestMax);
    EXPECT_FLOAT_EQ(test.depth, 1.0f);
    // The midpoint coincides with the box centre, so the offset is 0 and the normal falls to the
    // negative side.
    collisionExpectNear4(n, {-1, 0, 0, 0}, 0);
    // The end point is outside the box: the segment point is the box's closest point to it.
    collisionExpectNear4(onSeg, {0, -1, 0, 1}, kBoxSegTestEps);
    collisionExpectNear4(onBox, {-1, -1, 0, 1}, kBoxSegTestEps);
}

// separation and penetration share penetrationPoints, so on an overlapping pair their points must
// agree exactly, hence the tolerance of 0. The x face and the z cross axis both give -0.5 here,
// and the tie goes to the face.
TEST(CollisionBoxSegmentAxes, SeparationOfAnOverlappingPairWritesTheWitnessPoints) {
    const mgfx::SCollisionAABB box = boxSegTestUnitBox();
    const mgfx::SCollisionSegment seg = boxSegTestSegment({0.5f, -4, 0.2f, 0}, {0.5f, 4, 0.2f, 0});
    Vector4 sepBox{9, 9, 9, 0}, sepSeg{9, 9, 9, 0};
    EXPECT_FALSE(mgfx::separationAABBSegment(sepBox, sepSeg, box, seg));
    Vector4 penBox, penSeg, n;
    ASSERT_TRUE(mgfx::penetrationAABBSegment(penBox, penSeg, box, seg, &n));
    EXPECT_EQ(sepBox.w, 1.0f);
    EXPECT_EQ(sepSeg.w, 1.0f);
    collisionExpectNear4(sepBox, penBox, 0);
    collisionExpectNear4(sepSeg, penSeg, 0);
    // Nearest face +x, half a unit deep: the box point lies on that face.
    collisionExpectNear4(n, {1, 0, 0, 0}, 0);
    collisionExpectNear4(penSeg, {0.5f, -1, 0.2f, 1}, kBoxSegTestEps);
    collisionExpectNear4(penBox, {1, -1, 0.2f, 1}, kBoxSegTestEps);
}

TEST(CollisionBoxSegmentAxes, EdgeAxisWitnessPointsLieOnTheEdgeAndTheSegment) {
    // The line x + y = 1.8 cuts the edge x = y = 1 by 0.2 / sqrt(2).
    const mgfx::SCollisionAABB box = boxSegTestUnitBox();
    // The midpoint is (0.9, 0.9, 0) and the half segment (1.1, -1.1, 0). Entry 5 is 1.98 - 2.2 =
    // -0.22, and divided by the half length 1.556 it becomes -0.141, shallower than the x and y
    // faces at -1.2.
    const mgfx::SCollisionSegment seg = boxSegTestSegment({-0.2f, 2, 0, 0}, {2, -0.2f, 0, 0});
    mgfx::CPairTestAABBSegment test(&box, &seg);
    ASSERT_TRUE(test.testAxes());
    Vector4 onBox, onSeg, n;
    test.penetrationPoints(onBox, onSeg, &n);
    const float r = std::sqrt(0.5f);
    collisionExpectNear4(n, {r, r, 0, 0}, kBoxSegTestEps);
    EXPECT_NEAR(test.depth, 0.2f * r, 1e-5f);
    collisionExpectNear4(onBox, {1, 1, 0, 1}, 1e-4f);
    collisionExpectNear4(onSeg, {0.9f, 0.9f, 0, 1}, 1e-4f);
}

// The ray's nearest parameter can be 0, beyond the segment's length, or in between, and each row
// reaches one of these branches. In the last row the length is about 4.24 and the nearest point
// lies halfway, at t 2.12.
TEST(CollisionBoxSegmentClosest, TheThreeCasesOfTheRayParameter) {
    const mgfx::SCollisionAABB box = boxSegTestUnitBox();
    struct Case {
        Vector4 p0, p1, wantBox, wantSeg;
    };
    const Case cases[] = {
        // Pointing away: the start.
        {{2, 0, 0, 0}, {4, 0, 0, 0}, {1, 0, 0, 0}, {2, 0, 0, 0}},
        // Ending short of the box: the end.
        {{4, 0, 0, 0}, {2, 0, 0, 0}, {1, 0, 0, 0}, {2, 0, 0, 0}},
        // Passing over the corner edge: a point inside the segment.
        {{3, 0, 2, 0}, {0, 3, 2, 0}, {1, 1, 1, 0}, {1.5f, 1.5f, 2, 0}},
    };
    for (const Case& c : cases) {
        const mgfx::SCollisionSegment seg = boxSegTestSegment(c.p0, c.p1);
        Vector4 onBox, onSeg;
        mgfx::closestPointsAABBSegment(onBox, onSeg, box, seg);
        // Components are compared one by one because closestPointsAABBSegment doesn't force w; the
        // separation call below does, and its w is checked there.
        EXPECT_NEAR(onBox.x, c.wantBox.x, 1e-4f);
        EXPECT_NEAR(onBox.y, c.wantBox.y, 1e-4f);
        EXPECT_NEAR(onBox.z, c.wantBox.z, 1e-4f);
        EXPECT_NEAR(onSeg.x, c.wantSeg.x, 1e-4f);
        EXPECT_NEAR(onSeg.y, c.wantSeg.y, 1e-4f);
        EXPECT_NEAR(onSeg.z, c.wantSeg.z, 1e-4f);

        Vector4 a, b;
        EXPECT_TRUE(mgfx::separationAABBSegment(a, b, box, seg));
        EXPECT_EQ(a.w, 1.0f);
        EXPECT_EQ(b.w, 1.0f);
    }
}

// With no direction to cross, just the three faces compete: for the inside point they give -0.5,
// -0.9 and -1, so +x wins with depth 0.5.
TEST(CollisionBoxSegmentPoint, ZeroLengthSegmentIsAPoint) {
    const mgfx::SCollisionAABB box = boxSegTestUnitBox();
    // Inside, nearest the +x face.
    const mgfx::SCollisionSegment inside =
        boxSegTestSegment({0.5f, 0.1f, 0, 0}, {0.5f, 0.1f, 0, 0});
    EXPECT_TRUE(mgfx::overlapAABBSegment(box, inside));
    Vector4 onBox, onSeg, n;
    ASSERT_TRUE(mgfx::penetrationAABBSegment(onBox, onSeg, box, inside, &n));
    collisionExpectNear4(n, {1, 0, 0, 0}, 0);
    collisionExpectNear4(onSeg, {0.5f, 0.1f, 0, 1}, kBoxSegTestEps);
    collisionExpectNear4(onBox, {1, 0.1f, 0, 1}, kBoxSegTestEps);

    // Outside: apart, with the box's closest point and the point itself.
    const mgfx::SCollisionSegment outside = boxSegTestSegment({2, 0.5f, 0, 0}, {2, 0.5f, 0, 0});
    EXPECT_FALSE(mgfx::overlapAABBSegment(box, outside));
    EXPECT_FALSE(mgfx::penetrationAABBSegment(onBox, onSeg, box, outside, &n));
    ASSERT_TRUE(mgfx::separationAABBSegment(onBox, onSeg, box, outside));
    collisionExpectNear4(onBox, {1, 0.5f, 0, 1}, kBoxSegTestEps);
    collisionExpectNear4(onSeg, {2, 0.5f, 0, 1}, kBoxSegTestEps);
}

// Tolerance 0 holds because the mirrored forms run the same computation and then swap the outputs
// and flip the normal's sign. Argument order differs too: the mirrored calls take the segment's
// output first, so mb comes before ma.
TEST(CollisionBoxSegmentMirror, MirroredFormsExchangePointsAndNegateTheNormal) {
    const mgfx::SCollisionAABB aabb = boxSegTestUnitBox();
    mgfx::SCollisionBox box;
    box.setFromRotation({0.5f, 0, 0, 0}, boxSegTestQuat(0, 0, 1, 0.3f), {1, 1, 1, 0});
    const mgfx::SCollisionSegment seg = boxSegTestSegment({0.5f, -3, 0.2f, 0}, {0.7f, 3, 0.1f, 0});

    Vector4 a, b, n, ma, mb, mn;
    ASSERT_TRUE(mgfx::penetrationAABBSegment(a, b, aabb, seg, &n));
    ASSERT_TRUE(mgfx::penetrationSegmentAABB(mb, ma, seg, aabb, &mn));
    collisionExpectNear4(ma, a, 0);
    collisionExpectNear4(mb, b, 0);
    collisionExpectNear4(mn, {-n.x, -n.y, -n.z, n.w}, 0);

    ASSERT_TRUE(mgfx::penetrationBoxSegment(a, b, box, seg, &n));
    ASSERT_TRUE(mgfx::penetrationSegmentBox(mb, ma, seg, box, &mn));
    collisionExpectNear4(ma, a, 0);
    collisionExpectNear4(mb, b, 0);
    collisionExpectNear4(mn, {-n.x, -n.y, -n.z, n.w}, 0);
    EXPECT_TRUE(mgfx::overlapSegmentBox(seg, box));

    // This segment is far from both boxes, which reaches the closest-point path and, further down,
    // the miss path.
    const mgfx::SCollisionSegment far = boxSegTestSegment({5, 5, 5, 0}, {6, 5, 5, 0});
    ASSERT_TRUE(mgfx::separationBoxSegment(a, b, box, far));
    ASSERT_TRUE(mgfx::separationSegmentBox(mb, ma, far, box));
    collisionExpectNear4(ma, a, 0);
    collisionExpectNear4(mb, b, 0);
    // A mirrored call that finds no overlap leaves the normal alone.
    mn = {7, 7, 7, 7};
    EXPECT_FALSE(mgfx::penetrationSegmentBox(mb, ma, far, box, &mn));
    collisionExpectNear4(mn, {7, 7, 7, 7}, 0);
}

// The axis-aligned box has the same half extents as the oriented one but sits at the origin, so
// each local segment has a known answer to compare with its world copy.
TEST(CollisionBoxSegmentOriented, AnswersAsTheBoundingBoxInItsOwnFrame) {
    mgfx::SCollisionBox box;
    box.setFromRotation({1, 2, 3, 0}, boxSegTestQuat(1, 2, -1, 0.7f), {1, 0.5f, 2, 0});
    mgfx::SCollisionAABB local;
    local.set({1, 0.5f, 2, 0}, {-1, -0.5f, -2, 0});
    // Local end points: apart, face overlap, edge overlap, a point inside, a point outside.
    const mgfx::SCollisionSegment locals[] = {
        boxSegTestSegment({3, 0, 0, 0}, {5, 1, 0, 0}),
        boxSegTestSegment({0.3f, -2, 0.5f, 0}, {0.4f, 2, 0.2f, 0}),
        boxSegTestSegment({-0.2f, 1.4f, 0, 0}, {1.4f, -0.2f, 0.1f, 0}),
        boxSegTestSegment({0.2f, 0.1f, 1.5f, 0}, {0.2f, 0.1f, 1.5f, 0}),
        boxSegTestSegment({0.2f, 2, 1.5f, 0}, {0.2f, 2, 1.5f, 0}),
    };
    for (const mgfx::SCollisionSegment& l : locals) {
        SCOPED_TRACE(l.p0.x);
        // Mapping the ends to world space and letting the query map them back adds rounding, so
        // points are compared within 1e-4 and not exactly.
        const mgfx::SCollisionSegment world =
            boxSegTestSegment(box.localToWorldPoint(l.p0), box.localToWorldPoint(l.p1));
        EXPECT_EQ(mgfx::overlapBoxSegment(box, world), mgfx::overlapAABBSegment(local, l));

        Vector4 wa, wb, la, lb;
        const bool apart = mgfx::separationBoxSegment(wa, wb, box, world);
        EXPECT_EQ(apart, mgfx::separationAABBSegment(la, lb, local, l));
        collisionExpectNear4(wa,
                             {box.localToWorldPoint(la).x, box.localToWorldPoint(la).y,
                              box.localToWorldPoint(la).z, 1},
                             1e-4f);
        collisionExpectNear4(wb,
                             {box.localToWorldPoint(lb).x, box.localToWorldPoint(lb).y,
                              box.localToWorldPoint(lb).z, 1},
                             1e-4f);

        Vector4 wn, ln;
        const bool hit = mgfx::penetrationBoxSegment(wa, wb, box, world, &wn);
        ASSERT_EQ(hit, mgfx::penetrationAABBSegment(la, lb, local, l, &ln));
        // separation and penetration must give opposite verdicts for the same pair.
        ASSERT_EQ(hit, !apart);
        // On a miss the normals were never written, so there is nothing to compare.
        if (!hit) continue;
        collisionExpectNear4(wn, box.localToWorldDirection(ln), 1e-4f);
        EXPECT_EQ(wa.w, 1.0f);
        EXPECT_EQ(wb.w, 1.0f);
        EXPECT_NEAR(std::sqrt(wn.x * wn.x + wn.y * wn.y + wn.z * wn.z), 1.0f, 1e-5f);
    }
}
