// Segment against segment, triangle against segment, and a sphere penetrating a triangle.
#include "gfx/collision/pair/segment_triangle.h"

#include <gtest/gtest.h>

#include <cmath>

#include "gfx/collision/collision_test_expect.h"

namespace {

// Runs the pair queries on small shapes whose answers can be worked out by hand, and checks return
// values, closest points, w and normals. Builders supply the segments and one right triangle in
// the z = 0 plane, and the tests call either the query structs or the free functions over the same
// shapes. Separation and penetration give opposite results for the same pair, so many tests ask
// both. Outputs are often seeded with 9s, which no computed answer here contains, so a value left
// alone can be told from one that was written. The tests share no state and can run in any order.
mgfx::SCollisionSegment segTriTestSegment(const Vector4& a, const Vector4& b) {
    mgfx::SCollisionSegment s;
    s.p0 = a;
    s.p1 = b;
    return s;
}

// (0, 0, 0), (1, 0, 0), (0, 1, 0): normal +z.
mgfx::SCollisionTriangle segTriTestTriangle() {
    // The legs give (1, 0, 0) x (0, 1, 0) = (0, 0, 1), the normal that the sign checks below
    // depend on; swapping two points would turn it. The slanted edge lies on x + y = 1, so a point
    // in the plane is inside when x and y are not negative and their sum is at most 1.
    mgfx::SCollisionTriangle t;
    t.setFromPoints({0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0});
    return t;
}

// Absolute tolerance for computed points and normals, sized for shapes a few units across. The w
// checks use exact equality instead, since w must be exactly 0 or 1.
constexpr float kSegTriTestNear = 1e-5f;

// Leaves w out, so the tests check a normal's w on its own.
float segTriTestLength(const Vector4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

}  // namespace

TEST(CollisionSegmentTriangleSegments, CrossingSegmentsTouchWithTheCrossNormal) {
    const mgfx::SCollisionSegment a = segTriTestSegment({0, 0, 0, 0}, {2, 0, 0, 0});
    const mgfx::SCollisionSegment b = segTriTestSegment({1, -1, 0, 0}, {1, 1, 0, 0});
    Vector4 pa, pb, n{9, 9, 9, 9};
    EXPECT_FALSE(mgfx::CPairTestSegmentSegment(&a, &b).separation(pa, pb, &n));
    // A runs along +x and B along +y, so A x B is +z; crossing them in the other order would give
    // -z.
    collisionExpectNear3(n, {0, 0, 1, 0}, kSegTriTestNear);
    EXPECT_EQ(n.w, 0.0f);
    collisionExpectNear3(pa, {1, 0, 0, 0}, kSegTriTestNear);
    collisionExpectNear3(pb, {1, 0, 0, 0}, kSegTriTestNear);
    EXPECT_EQ(pa.w, 1.0f);
    EXPECT_EQ(pb.w, 1.0f);
    // Same pair, opposite sense: penetration is true where separation was false.
    EXPECT_TRUE(mgfx::penetrationSegmentSegment(pa, pb, a, b, &n));
    EXPECT_TRUE(mgfx::overlapSegmentSegment(a, b));
}

TEST(CollisionSegmentTriangleSegments, ApartSegmentsLeaveTheNormalAlone) {
    const mgfx::SCollisionSegment a = segTriTestSegment({0, 0, 0, 0}, {1, 0, 0, 0});
    const mgfx::SCollisionSegment b = segTriTestSegment({0, 1, 0, 0}, {1, 1, 0, 0});
    Vector4 pa, pb, n{9, 9, 9, 9};
    EXPECT_TRUE(mgfx::CPairTestSegmentSegment(&a, &b).separation(pa, pb, &n));
    collisionExpectSame4(n, {9, 9, 9, 9});
    // The segments are parallel and side by side, so any x from 0 to 1 gives an equally near pair.
    // The test therefore pins the offset between the points, not the points themselves.
    EXPECT_NEAR(pb.y - pa.y, 1.0f, 1e-6f);
    EXPECT_NEAR(pb.x, pa.x, 1e-6f);
    EXPECT_EQ(pa.w, 1.0f);
    EXPECT_EQ(pb.w, 1.0f);
    EXPECT_FALSE(mgfx::overlapSegmentSegment(a, b));
    EXPECT_FALSE(mgfx::penetrationSegmentSegment(pa, pb, a, b, &n));
}

TEST(CollisionSegmentTriangleSegments, RayPastTheEndOfBTakesItsEndPoint) {
    // B's ray reaches A beyond B's end: B's end, and A's point nearest to it.
    const mgfx::SCollisionSegment a = segTriTestSegment({0, 0, 0, 0}, {0, 2, 0, 0});
    // B is 2 long and its line meets A at x = 0, which is 3 from B's start, or 1.5 times its
    // length. The hit is past the end, so B's point is held at (-1, 1.5, 0).
    const mgfx::SCollisionSegment b = segTriTestSegment({-3, 1.5f, 0, 0}, {-1, 1.5f, 0, 0});
    Vector4 pa, pb;
    ASSERT_TRUE(mgfx::separationSegmentSegment(pa, pb, a, b));
    collisionExpectNear3(pb, {-1, 1.5f, 0, 0}, kSegTriTestNear);
    collisionExpectNear3(pa, {0, 1.5f, 0, 0}, kSegTriTestNear);
}

TEST(CollisionSegmentTriangleSegments, ParallelTouchingSegmentsGetAPerpendicularNormal) {
    const mgfx::SCollisionSegment a = segTriTestSegment({0, 0, 0, 0}, {2, 0, 0, 0});
    const mgfx::SCollisionSegment b = segTriTestSegment({1, 0, 0, 0}, {3, 0, 0, 0});
    Vector4 pa, pb, n;
    ASSERT_TRUE(mgfx::penetrationSegmentSegment(pa, pb, a, b, &n));
    // Both directions are along x, so their cross product is zero and cannot be normalised; a unit
    // length shows that another perpendicular was chosen. Which one is left open: x must be 0,
    // while y and z are free.
    EXPECT_NEAR(segTriTestLength(n), 1.0f, 1e-6f);
    EXPECT_NEAR(n.x, 0.0f, 1e-6f);
    EXPECT_EQ(n.w, 0.0f);
}

TEST(CollisionSegmentTriangleSegments, ZeroLengthSegmentsArePoints) {
    const mgfx::SCollisionSegment line = segTriTestSegment({0, 0, 0, 0}, {2, 0, 0, 0});
    const mgfx::SCollisionSegment onLine = segTriTestSegment({1, 0, 0, 0}, {1, 0, 0, 0});
    const mgfx::SCollisionSegment offLine = segTriTestSegment({1, 2, 0, 0}, {1, 2, 0, 0});
    struct Case {
        const mgfx::SCollisionSegment* a;
        const mgfx::SCollisionSegment* b;
        bool apart;
        Vector4 wantA, wantB;
    };
    // Covers a point as A, as B and as both, on and off the line. The mirrored rows matter because
    // A and B are handled differently, B being walked as a ray, which has no direction when its
    // length is zero.
    const Case cases[] = {
        {&line, &onLine, false, {1, 0, 0, 1}, {1, 0, 0, 1}},
        {&line, &offLine, true, {1, 0, 0, 1}, {1, 2, 0, 1}},
        {&onLine, &line, false, {1, 0, 0, 1}, {1, 0, 0, 1}},
        {&offLine, &line, true, {1, 2, 0, 1}, {1, 0, 0, 1}},
        {&onLine, &onLine, false, {1, 0, 0, 1}, {1, 0, 0, 1}},
        {&onLine, &offLine, true, {1, 0, 0, 1}, {1, 2, 0, 1}},
    };
    for (const Case& c : cases) {
        Vector4 pa, pb, n{9, 9, 9, 9};
        EXPECT_EQ(mgfx::CPairTestSegmentSegment(c.a, c.b).separation(pa, pb, &n), c.apart);
        collisionExpectNear3(pa, c.wantA, kSegTriTestNear);
        collisionExpectNear3(pb, c.wantB, kSegTriTestNear);
        EXPECT_EQ(pa.w, 1.0f);
        EXPECT_EQ(pb.w, 1.0f);
        // With a zero direction the normal's heading is not fixed, so the unit length is all that
        // is asked of it.
        if (!c.apart) {
            EXPECT_NEAR(segTriTestLength(n), 1.0f, 1e-6f);
        }
    }
}

TEST(CollisionSegmentTriangleTriangle, SegmentAboveTheTriangleIsApart) {
    const mgfx::SCollisionTriangle tri = segTriTestTriangle();
    // The line through this segment would pierce the triangle at (0.2, 0.2, 0), but the segment
    // stops at z = 1, so it must count as apart.
    const mgfx::SCollisionSegment seg = segTriTestSegment({0.2f, 0.2f, 1, 0}, {0.2f, 0.2f, 3, 0});
    Vector4 onTri, onSeg, n{9, 9, 9, 9};
    EXPECT_TRUE(mgfx::CPairTestTriangleSegment(&tri, &seg).separation(onTri, onSeg, &n));
    collisionExpectNear3(onTri, {0.2f, 0.2f, 0, 0}, kSegTriTestNear);
    collisionExpectNear3(onSeg, {0.2f, 0.2f, 1, 0}, kSegTriTestNear);
    // A projected point and a stored end point keep their own w.
    EXPECT_EQ(onTri.w, 0.0f);
    // The point is the segment's own start, which was built with w 0, whereas an edge test would
    // have given w 1.
    EXPECT_EQ(onSeg.w, 0.0f);
    collisionExpectSame4(n, {9, 9, 9, 9});
    EXPECT_FALSE(mgfx::overlapTriangleSegment(tri, seg));
}

TEST(CollisionSegmentTriangleTriangle, SegmentBesideTheTriangleIsApartAtItsNearestEdge) {
    const mgfx::SCollisionTriangle tri = segTriTestTriangle();
    // This segment does cross the plane z = 0, at (2, 2, 0), but there x + y = 4, well outside the
    // triangle. Crossing the plane alone must not count as a hit; the nearest point is the middle
    // of the slanted edge.
    const mgfx::SCollisionSegment seg = segTriTestSegment({2, 2, -1, 0}, {2, 2, 1, 0});
    Vector4 onTri, onSeg, n{9, 9, 9, 9};
    EXPECT_TRUE(mgfx::separationTriangleSegment(onTri, onSeg, tri, seg));
    collisionExpectNear3(onTri, {0.5f, 0.5f, 0, 0}, kSegTriTestNear);
    collisionExpectNear3(onSeg, {2, 2, 0, 0}, kSegTriTestNear);
    EXPECT_EQ(onTri.w, 1.0f);  // from an edge test
    EXPECT_FALSE(mgfx::overlapTriangleSegment(tri, seg));
    EXPECT_FALSE(mgfx::penetrationTriangleSegment(onTri, onSeg, tri, seg, &n));
    collisionExpectSame4(n, {9, 9, 9, 9});
}

TEST(CollisionSegmentTriangleTriangle, CrossingNormalFacesTheSegmentMidpoint) {
    const mgfx::SCollisionTriangle tri = segTriTestTriangle();
    struct Case {
        Vector4 p0, p1, want;
    };
    // The sign follows the height of the midpoint: (-1 + 3) / 2 = 1 gives +z, (-3 + 1) / 2 = -1
    // gives -z. The slanted third row has its midpoint at z = -0.75 and crosses at (0.14, 0.12,
    // 0), inside the triangle, so it gives -z although it starts above.
    const Case cases[] = {
        {{0.2f, 0.2f, -1, 0}, {0.2f, 0.2f, 3, 0}, {0, 0, 1, 0}},   // mostly above
        {{0.2f, 0.2f, -3, 0}, {0.2f, 0.2f, 1, 0}, {0, 0, -1, 0}},  // mostly below
        {{0.1f, 0.1f, 0.5f, 0}, {0.3f, 0.2f, -2, 0}, {0, 0, -1, 0}},
        {{0.3f, 0.3f, 0, 0}, {0.3f, 0.3f, 2, 0}, {0, 0, 1, 0}},  // starts on the plane
    };
    for (const Case& c : cases) {
        const mgfx::SCollisionSegment seg = segTriTestSegment(c.p0, c.p1);
        Vector4 onTri, onSeg, n{9, 9, 9, 9};
        EXPECT_FALSE(mgfx::separationTriangleSegment(onTri, onSeg, tri, seg));
        ASSERT_TRUE(mgfx::penetrationTriangleSegment(onTri, onSeg, tri, seg, &n));
        collisionExpectSame4(n, c.want);
        EXPECT_TRUE(mgfx::overlapTriangleSegment(tri, seg));
        EXPECT_TRUE(mgfx::overlapSegmentTriangle(seg, tri));

        Vector4 mTri, mSeg, mn;
        // Swapping the shapes must keep the point of each shape and reverse the normal, because
        // the normal is relative to which shape comes first.
        ASSERT_TRUE(mgfx::penetrationSegmentTriangle(mSeg, mTri, seg, tri, &mn));
        collisionExpectSame4(mTri, onTri);
        collisionExpectSame4(mSeg, onSeg);
        collisionExpectSame4(mn, {-c.want.x, -c.want.y, -c.want.z, 0});
    }
}

TEST(CollisionSegmentTriangleTriangle, SegmentsInThePlaneMeetTheTriangleWhenTheyTouchIt) {
    const mgfx::SCollisionTriangle tri = segTriTestTriangle();
    struct Case {
        Vector4 p0, p1;
        bool meets;
    };
    // A segment lying in the plane has no single crossing point, so these rows are decided by
    // whether it reaches the triangle's area or edges. The zero-length rows do the same for a
    // point.
    const Case cases[] = {
        {{-1, 0.25f, 0, 0}, {2, 0.25f, 0, 0}, true},            // across both legs
        {{0.1f, 0.1f, 0, 0}, {0.3f, 0.2f, 0, 0}, true},         // inside
        {{0.2f, 0.2f, 0, 0}, {0.2f, 0.2f, 0, 0}, true},         // a point inside
        {{-1, 2, 0, 0}, {2, 2, 0, 0}, false},                   // beside
        {{2, 2, 0, 0}, {2, 2, 0, 0}, false},                    // a point beside
        {{0.2f, 0.2f, 0.5f, 0}, {0.2f, 0.2f, 0.5f, 0}, false},  // a point above
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.p0.x);
        const mgfx::SCollisionSegment seg = segTriTestSegment(c.p0, c.p1);
        Vector4 onTri, onSeg, n{9, 9, 9, 9};
        EXPECT_EQ(mgfx::separationTriangleSegment(onTri, onSeg, tri, seg), !c.meets);
        EXPECT_EQ(mgfx::overlapTriangleSegment(tri, seg), c.meets);
        EXPECT_EQ(mgfx::penetrationTriangleSegment(onTri, onSeg, tri, seg, &n), c.meets);
        if (c.meets) {
            // The midpoint is in the plane, at height 0, so neither side is favoured and the plane
            // normal is expected unturned.
            collisionExpectSame4(n, {0, 0, 1, 0});
        }
    }
}

TEST(CollisionSegmentTriangleSphere, PenetrationIntoATriangle) {
    const mgfx::SCollisionTriangle tri = segTriTestTriangle();
    struct Case {
        Vector4 centre;
        float radius;
        bool hit;
        Vector4 wantTri, wantSphere, wantNormal;
    };
    // In the third row the nearest point is (0.5, 0, 0), at a distance of sqrt(0.09 + 0.16) = 0.5,
    // so the normal is (0, -0.3, -0.4) / 0.5 and the deepest point is the centre minus that normal
    // times the radius. In the fourth the distance is sqrt(0.81 + 0.25), about 1.03, just over the
    // radius.
    const Case cases[] = {
        // Centred on the interior: the deepest point is c - n and the normal n.
        {{0.2f, 0.2f, 0, 0}, 1, true, {0.2f, 0.2f, 0, 1}, {0.2f, 0.2f, -1, 1}, {0, 0, 1, 0}},
        // Half a unit above the interior.
        {{0.2f, 0.2f, 0.5f, 0}, 1, true, {0.2f, 0.2f, 0, 1}, {0.2f, 0.2f, -0.5f, 1}, {0, 0, 1, 0}},
        // Below, beyond the first edge: the normal leans out of the triangle.
        {{0.5f, -0.3f, -0.4f, 0},
         1,
         true,
         {0.5f, 0, 0, 1},
         {0.5f, 0.3f, 0.4f, 1},
         {0, -0.6f, -0.8f, 0}},
        // 0.5 in front and 0.9 beyond an edge: the plane is reached, the triangle is not.
        {{0.5f, -0.9f, 0.5f, 0}, 1, false, {}, {}, {}},
        // Too far from the plane.
        {{0.2f, 0.2f, 1.5f, 0}, 1, false, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.centre.y);
        mgfx::SCollisionSphere sphere;
        sphere.centre = c.centre;
        sphere.radius = c.radius;
        Vector4 onTri{9, 9, 9, 9}, onSphere{9, 9, 9, 9}, n{9, 9, 9, 9};
        ASSERT_EQ(mgfx::penetrationTriangleSphere(onTri, onSphere, tri, sphere, &n), c.hit);
        if (!c.hit) {
            // A miss must leave the three outputs as they were, so the seeds have to survive.
            collisionExpectSame4(onTri, {9, 9, 9, 9});
            collisionExpectSame4(onSphere, {9, 9, 9, 9});
            collisionExpectSame4(n, {9, 9, 9, 9});
            // The expected values of a miss are left empty in the table and must not be compared.
            continue;
        }
        collisionExpectNear3(onTri, c.wantTri, kSegTriTestNear);
        collisionExpectNear3(onSphere, c.wantSphere, kSegTriTestNear);
        collisionExpectNear3(n, c.wantNormal, kSegTriTestNear);
        EXPECT_EQ(onTri.w, 1.0f);
        EXPECT_EQ(onSphere.w, 1.0f);
        EXPECT_EQ(n.w, 0.0f);
        // Without a normal the points are the same.
        Vector4 t2, s2;
        ASSERT_TRUE(mgfx::penetrationTriangleSphere(t2, s2, tri, sphere, nullptr));
        collisionExpectSame4(t2, onTri);
        collisionExpectSame4(s2, onSphere);
    }
}
