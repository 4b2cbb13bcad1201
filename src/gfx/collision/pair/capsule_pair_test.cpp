// Capsules against capsules, boxes, triangles and segments: surface points, normals and their
// direction, degenerate directions, cores of no length and the mirrored forms.
#include "gfx/collision/pair/capsule_pair.h"

#include <gtest/gtest.h>

#include <cmath>

#include "gfx/collision/collision_test_expect.h"
#include "gfx/collision/pair/collision_feature.h"
#include "gfx/collision/shape/collision_point.h"

namespace {

constexpr float kCapPairTestEps = 1e-5f;

// Here h is half the length of the core, not of the whole capsule: h = 1 and r = 0.5 along y reach
// from -1.5 to 1.5. The axis is passed as a unit vector by the tests.
mgfx::SCollisionCapsule capPairTestCapsule(const Vector4& centre, const Vector4& axis, float h,
                                           float r) {
    mgfx::SCollisionCapsule c;
    c.set(centre, axis, h, r);
    return c;
}

mgfx::SCollisionSegment capPairTestSegment(const Vector4& a, const Vector4& b) {
    mgfx::SCollisionSegment s;
    s.p0 = a;
    s.p1 = b;
    return s;
}

// The maximum corner goes in first and the minimum second, giving a cube from -1 to 1 with its
// faces one unit from the origin.
mgfx::SCollisionAABB capPairTestUnitAABB() {
    mgfx::SCollisionAABB box;
    box.set({1, 1, 1, 0}, {-1, -1, -1, 0});
    return box;
}

// A triangle flat in the plane y = 0. At z = 0 it spans x from -1 to 1, and its centroid is (0, 0,
// -2/3), not the origin.
mgfx::SCollisionTriangle capPairTestFloor() {
    mgfx::SCollisionTriangle t;
    t.setFromPoints({-2, 0, -2, 0}, {0, 0, 2, 0}, {2, 0, -2, 0});
    return t;
}

float capPairTestDot3(const Vector4& a, const Vector4& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Unit, w 0, finite.
void capPairTestIsDirection(const Vector4& n) {
    // Finiteness is asserted apart from the length so that a NaN or infinity from a division by
    // zero is reported as such. The w is compared exactly, because it is assigned and not
    // computed.
    EXPECT_TRUE(std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z));
    EXPECT_NEAR(capPairTestDot3(n, n), 1.0f, 1e-5f);
    EXPECT_EQ(n.w, 0.0f);
}

// Distance of p from the capsule's core.
float capPairTestCoreDistance(const mgfx::SCollisionCapsule& c, const Vector4& p) {
    // A point on the capsule's surface must give back the radius, which lets tests check a witness
    // point without knowing where along the core it lies.
    Vector4 q;
    mgfx::closestPoint(c.coreSegment(), p, q);
    const Vector4 d{p.x - q.x, p.y - q.y, p.z - q.z, 0};
    return std::sqrt(capPairTestDot3(d, d));
}

}  // namespace

TEST(CollisionCapsulePairCapsule, ParallelCapsulesApartAndOverlapping) {
    // Both cores are parallel to y. At a spacing of 3 the unit radii leave a gap of 1, between x =
    // 1 and x = 2.
    const auto a = capPairTestCapsule({0, 0, 0, 0}, {0, 1, 0, 0}, 1.0f, 1.0f);
    const auto far = capPairTestCapsule({3, 0, 0, 0}, {0, 1, 0, 0}, 1.0f, 1.0f);
    Vector4 outA, outB;
    // The sevens are a marker: if the test wrote a normal although the capsules are apart, the
    // check further down would see another value.
    Vector4 normal{7, 7, 7, 7};
    EXPECT_TRUE(mgfx::CPairTestCapsuleCapsule(&a, &far).test(outA, outB, &normal));
    EXPECT_NEAR(outA.x, 1.0f, kCapPairTestEps);
    EXPECT_NEAR(outB.x, 2.0f, kCapPairTestEps);
    // Parallel cores have a whole range of equally near pairs, so no particular y can be expected,
    // only the same y on both sides.
    EXPECT_NEAR(outA.y, outB.y, kCapPairTestEps);
    EXPECT_NEAR(capPairTestCoreDistance(a, outA), 1.0f, kCapPairTestEps);
    EXPECT_NEAR(capPairTestCoreDistance(far, outB), 1.0f, kCapPairTestEps);
    EXPECT_EQ(outA.w, 1.0f);
    EXPECT_EQ(outB.w, 1.0f);
    EXPECT_EQ(normal.x, 7.0f);  // apart: the normal is left alone
    EXPECT_TRUE(mgfx::separationCapsuleCapsule(outA, outB, a, far));
    EXPECT_FALSE(mgfx::overlapCapsuleCapsule(a, far));

    const auto near = capPairTestCapsule({1.5f, 0, 0, 0}, {0, 1, 0, 0}, 1.0f, 1.0f);
    // Passing the pair in the other order has to turn the normal, since it runs from the first
    // capsule to the second; the next call gives the opposite sign.
    EXPECT_FALSE(mgfx::CPairTestCapsuleCapsule(&near, &a).test(outA, outB, &normal));
    collisionExpectNear3(normal, {-1, 0, 0, 0}, kCapPairTestEps);
    EXPECT_TRUE(mgfx::CPairTestCapsuleCapsule(&a, &near).penetration(outA, outB, &normal));
    collisionExpectNear3(normal, {1, 0, 0, 0}, kCapPairTestEps);
    EXPECT_EQ(normal.w, 0.0f);
    // The surfaces have passed each other: A reaches to x = 1 and B back to 1.5 - 1 = 0.5, an
    // overlap of half a unit.
    EXPECT_NEAR(outA.x, 1.0f, kCapPairTestEps);
    EXPECT_NEAR(outB.x, 0.5f, kCapPairTestEps);
    EXPECT_TRUE(mgfx::overlapCapsuleCapsule(a, near));
    EXPECT_FALSE(mgfx::separationCapsuleCapsule(outA, outB, a, near));
}

TEST(CollisionCapsulePairCapsule, CrossingCoresTakeADirectionAcrossTheAxes) {
    // The flag useCross says which expectation applies: the exact cross product, or the
    // perpendicular fallback for axes that lie on one line.
    struct Case {
        Vector4 axisB;
        bool useCross;
    };
    const Case cases[] = {
        {{1, 0, 0, 0}, true},    // crossing: A's axis x B's axis
        {{0, 1, 0, 0}, false},   // equal axes: perpendicular to A's axis
        {{0, -1, 0, 0}, false},  // opposite axes cross to nothing: still across A's axis
    };
    const Vector4 axisA{0, 1, 0, 0};
    for (const Case& c : cases) {
        // The y of B's axis is 0, 1 or -1 over the rows, so it identifies the failing one in the
        // output.
        SCOPED_TRACE(c.axisB.y);
        // Both capsules share a centre, so the cores always have a point in common and their
        // difference gives no direction. The unequal radii show whether each point was moved by
        // its own radius.
        const auto a = capPairTestCapsule({0, 0, 0, 0}, axisA, 1.0f, 0.5f);
        const auto b = capPairTestCapsule({0, 0, 0, 0}, c.axisB, 1.0f, 0.25f);
        Vector4 outA, outB, normal;
        EXPECT_FALSE(mgfx::CPairTestCapsuleCapsule(&a, &b).test(outA, outB, &normal));
        capPairTestIsDirection(normal);
        if (c.useCross) {
            // The axis y crossed with x is -z. The code uses that as its unit and returns the
            // negated direction, hence +z.
            collisionExpectNear3(normal, {0, 0, 1, 0}, kCapPairTestEps);  // -(y x x)
        } else {
            EXPECT_NEAR(capPairTestDot3(normal, axisA), 0.0f, kCapPairTestEps);
            // The expected vector is built with the same function the code falls back on, so the
            // check holds whichever perpendicular that function picks.
            const Vector4 p = mgfx::perpendicularTo(axisA);
            collisionExpectNear3(normal, {-p.x, -p.y, -p.z, 0}, kCapPairTestEps);
        }
        // The cores meet, so the points lie both radii apart against the normal.
        collisionExpectNear3({outB.x - outA.x, outB.y - outA.y, outB.z - outA.z, 0},
                             {-normal.x * 0.75f, -normal.y * 0.75f, -normal.z * 0.75f, 0},
                             kCapPairTestEps);
        EXPECT_NEAR(capPairTestCoreDistance(a, outA), 0.5f, kCapPairTestEps);
        EXPECT_NEAR(capPairTestCoreDistance(b, outB), 0.25f, kCapPairTestEps);
    }
}

TEST(CollisionCapsulePairCapsule, CoresOfNoLengthAreSpheres) {
    // With no core length the axes play no part in the shape, and the second sphere has a
    // different one to show it. Centres 3 apart with unit radii put the surface points at z = 1
    // and z = 2.
    const auto a = capPairTestCapsule({0, 0, 0, 0}, {0, 1, 0, 0}, 0.0f, 1.0f);
    const auto apart = capPairTestCapsule({0, 0, 3, 0}, {1, 0, 0, 0}, 0.0f, 1.0f);
    const auto touching = capPairTestCapsule({0, 0, 1.5f, 0}, {1, 0, 0, 0}, 0.0f, 1.0f);
    Vector4 outA, outB, normal;
    EXPECT_TRUE(mgfx::separationCapsuleCapsule(outA, outB, a, apart));
    collisionExpectNear3(outA, {0, 0, 1, 0}, kCapPairTestEps);
    collisionExpectNear3(outB, {0, 0, 2, 0}, kCapPairTestEps);
    EXPECT_TRUE(mgfx::penetrationCapsuleCapsule(outA, outB, a, touching, &normal));
    collisionExpectNear3(normal, {0, 0, 1, 0}, kCapPairTestEps);
    // The same sphere twice: there is no offset between the centres, so only a finite unit normal
    // can be asked for, not a given direction.
    EXPECT_TRUE(mgfx::penetrationCapsuleCapsule(outA, outB, a, a, &normal));
    capPairTestIsDirection(normal);
}

TEST(CollisionCapsulePairBox, GapsAgainstBoundingAndOrientedBoxes) {
    struct Case {
        float gap;  // from the box face x = 1 to the core, radius 1
        bool apart;
        bool penetrates;
    };
    // The capsule's near side lies at x = gap in the box's frame, against the face at x = 1. So
    // 0.5 sinks in by half a unit, 0.9995 by only 0.0005, and 2 leaves a clear unit between them.
    const Case cases[] = {{0.5f, false, true}, {0.9995f, false, true}, {2.0f, true, false}};
    mgfx::SCollisionBox turned;
    const float half = 0.2617994f;  // a 30 degree turn about y
    // The rotation is a quaternion, the axis scaled by the sine of half the angle and then the
    // cosine; that is why the constant is 15 degrees in radians.
    turned.setFromRotation({0.5f, -2, 1, 0}, {0, std::sin(half), 0, std::cos(half)}, {1, 1, 1, 0});
    const mgfx::SCollisionAABB aabb = capPairTestUnitAABB();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gap);
        // The same rows run against the bounding box first and the turned box second, with one set
        // of expected numbers in the local frame.
        for (int oriented = 0; oriented < 2; ++oriented) {
            SCOPED_TRACE(oriented);
            // Work in the box's frame; the bounding box is its own frame.
            auto toWorld = [&](const Vector4& v) {
                return oriented ? turned.localToWorldPoint(v) : v;
            };
            auto toLocal = [&](const Vector4& v) {
                return oriented ? turned.worldToLocalPoint(v) : v;
            };
            const Vector4 axis = oriented ? turned.axes[1] : Vector4{0, 1, 0, 0};
            const auto cap = capPairTestCapsule(toWorld({1 + c.gap, 0, 0, 0}), axis, 1.0f, 1.0f);
            // Nines in all components, w included, so that an output which was never written
            // cannot pass for a result.
            Vector4 onBox{9, 9, 9, 9}, onCapsule{9, 9, 9, 9}, normal{9, 9, 9, 9};
            const bool separated = oriented
                                       ? mgfx::separationBoxCapsule(onBox, onCapsule, turned, cap)
                                       : mgfx::separationAABBCapsule(onBox, onCapsule, aabb, cap);
            EXPECT_EQ(separated, c.apart);
            // The separation points are looked at only when the shapes are apart, since nothing is
            // promised about them on overlap.
            if (separated) {
                const Vector4 lb = toLocal(onBox);
                const Vector4 lc = toLocal(onCapsule);
                EXPECT_NEAR(lb.x, 1.0f, kCapPairTestEps);
                EXPECT_NEAR(lc.x, c.gap, kCapPairTestEps);
                // The core runs parallel to the face, so the position along it is open; the two
                // points only have to lie straight across from each other.
                EXPECT_NEAR(lb.y, lc.y, kCapPairTestEps);
                EXPECT_NEAR(lb.z, lc.z, kCapPairTestEps);
                EXPECT_EQ(onBox.w, 1.0f);
                EXPECT_EQ(onCapsule.w, 1.0f);
            }
            // Cleared again so that points left over from the separation call cannot satisfy the
            // penetration checks.
            onBox = onCapsule = {9, 9, 9, 9};
            const bool hit =
                oriented ? mgfx::penetrationBoxCapsule(onBox, onCapsule, turned, cap, &normal)
                         : mgfx::penetrationAABBCapsule(onBox, onCapsule, aabb, cap, &normal);
            EXPECT_EQ(hit, c.penetrates);
            // Both points are written whatever the answer.
            const Vector4 lb = toLocal(onBox);
            const Vector4 lc = toLocal(onCapsule);
            EXPECT_NEAR(lb.x, 1.0f, kCapPairTestEps);
            EXPECT_NEAR(lc.x, c.gap, kCapPairTestEps);
            EXPECT_EQ(onBox.w, 1.0f);
            EXPECT_EQ(onCapsule.w, 1.0f);
            if (hit) {
                // The face normal is the box's own first axis in world space, as the capsule
                // stands off its +x side.
                const Vector4 want = oriented ? turned.axes[0] : Vector4{1, 0, 0, 0};
                collisionExpectNear3(normal, want, kCapPairTestEps);
                EXPECT_EQ(normal.w, 0.0f);
            }
            const bool overlap = oriented ? mgfx::overlapBoxCapsule(turned, cap)
                                          : mgfx::overlapAABBCapsule(aabb, cap);
            EXPECT_EQ(overlap, !c.apart);
        }
    }
}

TEST(CollisionCapsulePairBox, CoreThroughTheBoxTouchesAtOnce) {
    const mgfx::SCollisionAABB box = capPairTestUnitAABB();
    // No radius: the box's witness point is not inside the capsule, so only the core step
    // can make these answers.
    const auto cap = capPairTestCapsule({0.2f, 0, 0.1f, 0}, {0, 1, 0, 0}, 3.0f, 0.0f);
    Vector4 onBox, onCapsule, normal;
    EXPECT_FALSE(mgfx::separationAABBCapsule(onBox, onCapsule, box, cap));
    EXPECT_TRUE(mgfx::overlapAABBCapsule(box, cap));
    EXPECT_TRUE(mgfx::penetrationAABBCapsule(onBox, onCapsule, box, cap, &normal));
    // Only a unit direction is asked for; which face the capsule should leave by is left open
    // here.
    capPairTestIsDirection(normal);
}

TEST(CollisionCapsulePairBox, CoincidentWitnessPointsMeasureFromTheCentre) {
    const mgfx::SCollisionAABB box = capPairTestUnitAABB();
    // The core stands on the top face: the witness points coincide at (0, 1, 0).
    const auto cap = capPairTestCapsule({0, 2, 0, 0}, {0, 1, 0, 0}, 1.0f, 0.5f);
    Vector4 onBox, onCapsule, normal;
    ASSERT_TRUE(mgfx::penetrationAABBCapsule(onBox, onCapsule, box, cap, &normal));
    collisionExpectNear3(onBox, {0, 1, 0, 0}, kCapPairTestEps);
    collisionExpectNear3(onCapsule, {0, 0.5f, 0, 0}, kCapPairTestEps);
    collisionExpectNear3(normal, {0, 1, 0, 0}, kCapPairTestEps);
}

TEST(CollisionCapsulePairTriangle, AboveShallowAndThrough) {
    const mgfx::SCollisionTriangle floor = capPairTestFloor();
    Vector4 onTri, onCapsule, normal;

    // A core at height 3 with radius 1 has its underside at y = 2. The penetration call on the
    // same pair must answer false, although it fills in points as well.
    const auto high = capPairTestCapsule({0, 3, 0, 0}, {1, 0, 0, 0}, 1.0f, 1.0f);
    EXPECT_TRUE(mgfx::separationTriangleCapsule(onTri, onCapsule, floor, high));
    EXPECT_NEAR(onTri.y, 0.0f, kCapPairTestEps);
    EXPECT_NEAR(onCapsule.y, 2.0f, kCapPairTestEps);
    EXPECT_NEAR(onTri.x, onCapsule.x, kCapPairTestEps);
    EXPECT_FALSE(mgfx::penetrationTriangleCapsule(onTri, onCapsule, floor, high, &normal));
    EXPECT_FALSE(mgfx::overlapCapsuleTriangle(high, floor));

    // The core is clear of the plane by 0.5 but the radius is 1, so the overlap comes from the
    // radius alone and the capsule's point dips to y = -0.5.
    const auto shallow = capPairTestCapsule({0, 0.5f, 0, 0}, {1, 0, 0, 0}, 1.0f, 1.0f);
    EXPECT_FALSE(mgfx::separationTriangleCapsule(onTri, onCapsule, floor, shallow));
    ASSERT_TRUE(mgfx::penetrationTriangleCapsule(onTri, onCapsule, floor, shallow, &normal));
    collisionExpectNear3(normal, {0, 1, 0, 0}, kCapPairTestEps);
    EXPECT_NEAR(onTri.y, 0.0f, kCapPairTestEps);
    EXPECT_NEAR(onCapsule.y, -0.5f, kCapPairTestEps);
    EXPECT_TRUE(mgfx::overlapTriangleCapsule(floor, shallow));

    // Here the core itself pierces the plane, from y = -0.5 to 1.5. The smaller part is below, so
    // up is the shorter way out and the normal expected.
    const auto through = capPairTestCapsule({0, 0.5f, 0, 0}, {0, 1, 0, 0}, 1.0f, 0.25f);
    ASSERT_TRUE(mgfx::penetrationTriangleCapsule(onTri, onCapsule, floor, through, &normal));
    collisionExpectNear3(normal, {0, 1, 0, 0}, kCapPairTestEps);
    EXPECT_TRUE(mgfx::overlapTriangleCapsule(floor, through));
}

TEST(CollisionCapsulePairTriangle, CoreThroughTheCentroidInThePlaneStaysFinite) {
    const mgfx::SCollisionTriangle floor = capPairTestFloor();
    const Vector4 c = floor.centroid();
    // The core lies in the triangle's plane and passes through its centroid. If the witness points
    // coincide, the centre they are measured from is on the core as well, and no difference is
    // left to normalise; the perpendicular to the capsule's axis has to step in.
    const auto cap = capPairTestCapsule({c.x, c.y, c.z, 0}, {1, 0, 0, 0}, 3.0f, 1.0f);
    Vector4 onTri, onCapsule, normal;
    ASSERT_TRUE(mgfx::penetrationTriangleCapsule(onTri, onCapsule, floor, cap, &normal));
    capPairTestIsDirection(normal);
    // The axis is x, so a normal across the axis has no x component. Its sign and its turn about
    // the axis are left open.
    EXPECT_NEAR(normal.x, 0.0f, kCapPairTestEps);
    EXPECT_TRUE(std::isfinite(onCapsule.x) && std::isfinite(onCapsule.y) &&
                std::isfinite(onCapsule.z));
    EXPECT_NEAR(capPairTestCoreDistance(cap, onCapsule), 1.0f, kCapPairTestEps);
}

TEST(CollisionCapsulePairSegment, CrossingParallelApartAndPoints) {
    const auto cap = capPairTestCapsule({0, 0, 0, 0}, {0, 1, 0, 0}, 1.0f, 0.5f);
    Vector4 onCap, onSeg, normal;

    // The segment cuts the core at right angles. The core's y crossed with the segment's x is -z,
    // so the capsule's point moves to z = 0.5 and the normal is +z.
    const auto crossing = capPairTestSegment({-2, 0, 0, 0}, {2, 0, 0, 0});
    EXPECT_FALSE(mgfx::CPairTestCapsuleSegment(&cap, &crossing).test(onCap, onSeg, &normal));
    collisionExpectNear3(normal, {0, 0, 1, 0}, kCapPairTestEps);  // -(core x segment)
    collisionExpectNear3(onCap, {0, 0, 0.5f, 0}, kCapPairTestEps);
    EXPECT_EQ(onSeg.w, 1.0f);

    struct Case {
        Vector4 p0, p1;
    };
    // Both rows make the cross product of the two directions vanish, the first because they are
    // parallel, the second because the segment has none.
    const Case degenerate[] = {
        {{0, -3, 0, 0}, {0, 3, 0, 0}},       // along the core
        {{0, 0.2f, 0, 0}, {0, 0.2f, 0, 0}},  // a point on the core
    };
    for (const Case& c : degenerate) {
        const auto seg = capPairTestSegment(c.p0, c.p1);
        EXPECT_TRUE(mgfx::penetrationCapsuleSegment(onCap, onSeg, cap, seg, &normal));
        capPairTestIsDirection(normal);
        EXPECT_NEAR(normal.y, 0.0f, kCapPairTestEps);
        // The point must lie on the curved side, one radius from the core, whichever perpendicular
        // was chosen.
        EXPECT_NEAR(capPairTestCoreDistance(cap, onCap), 0.5f, kCapPairTestEps);
    }

    const auto far = capPairTestSegment({2, -3, 0, 0}, {2, 3, 0, 0});
    normal = {7, 7, 7, 7};
    EXPECT_TRUE(mgfx::separationCapsuleSegment(onCap, onSeg, cap, far));
    EXPECT_NEAR(onCap.x, 0.5f, kCapPairTestEps);
    EXPECT_NEAR(onSeg.x, 2.0f, kCapPairTestEps);
    EXPECT_FALSE(mgfx::penetrationCapsuleSegment(onCap, onSeg, cap, far, &normal));
    EXPECT_EQ(normal.x, 7.0f);

    // At x = 0.4 the segment misses the core but lies inside the radius of 0.5. The direction then
    // comes from the points and not from a cross product, and runs from the capsule to the
    // segment.
    const auto grazing = capPairTestSegment({0.4f, -3, 0, 0}, {0.4f, 3, 0, 0});
    EXPECT_TRUE(mgfx::penetrationCapsuleSegment(onCap, onSeg, cap, grazing, &normal));
    collisionExpectNear3(normal, {1, 0, 0, 0}, kCapPairTestEps);
    EXPECT_TRUE(mgfx::overlapSegmentCapsule(grazing, cap));
    EXPECT_FALSE(mgfx::overlapSegmentCapsule(far, cap));
}

TEST(CollisionCapsulePairMirror, MirroredFormsExchangePointsAndNegateTheNormal) {
    const mgfx::SCollisionAABB aabb = capPairTestUnitAABB();
    mgfx::SCollisionBox box;
    box.fromAABB(aabb);
    const mgfx::SCollisionTriangle floor = capPairTestFloor();
    const auto seg = capPairTestSegment({-2, 0.3f, 0.2f, 0}, {2, 0.3f, 0.2f, 0});
    // The core's lower end lies 0.8 below the centre. A shift of 1.5 puts it at y = 0.7: inside
    // the cube, 0.7 above the triangle and 0.4 above the segment, all overlaps at radius 0.75. A
    // shift of 5 leaves the capsule's lowest point at 3.45, above all of them.
    const float shifts[] = {1.5f, 5.0f};  // overlapping, then apart
    for (float shift : shifts) {
        SCOPED_TRACE(shift);
        const auto cap =
            capPairTestCapsule({0.3f, shift, 0.2f, 0}, {0.6f, 0.8f, 0, 0}, 1.0f, 0.75f);
        struct Row {
            const char* name;
            bool forward, mirrored;
            Vector4 a, b, n, ma, mb, mn;
        };
        // One routine for the four shapes, fed with the direct and the swapped form of each query
        // as lambdas, so that each shape is held to the same rules.
        auto run = [shift](Row& r, auto fwd, auto mir, auto fwdSep, auto mirSep, auto fwdOv,
                           auto mirOv) {
            // The row is reused for each shape, so the marker has to be renewed in both normals
            // before the calls.
            r.n = r.mn = {7, 7, 7, 7};
            r.forward = fwd(r.a, r.b, &r.n);
            // The swapped form returns its points in the order of its own arguments. Passing mb
            // before ma puts each point back beside its partner from the direct call.
            r.mirrored = mir(r.mb, r.ma, &r.mn);
            EXPECT_EQ(r.forward, r.mirrored) << r.name;
            EXPECT_EQ(r.forward, shift < 2.0f) << r.name;
            // Compared on a miss too, because the penetration forms write their points whatever
            // they answer.
            collisionExpectNear3(r.ma, r.a, kCapPairTestEps);
            collisionExpectNear3(r.mb, r.b, kCapPairTestEps);
            if (r.forward) {
                collisionExpectNear3(r.mn, {-r.n.x, -r.n.y, -r.n.z, 0}, kCapPairTestEps);
            } else {
                EXPECT_EQ(r.mn.x, 7.0f) << r.name;  // apart: the normal is left alone
            }
            Vector4 a, b, ma, mb;
            const bool s = fwdSep(a, b);
            EXPECT_EQ(s, mirSep(mb, ma)) << r.name;
            // The separation points count only when both forms call the shapes apart.
            if (s) {
                collisionExpectNear3(ma, a, kCapPairTestEps);
                collisionExpectNear3(mb, b, kCapPairTestEps);
            }
            EXPECT_EQ(fwdOv(), mirOv()) << r.name;
        };
        Row r{"aabb", false, false, {}, {}, {}, {}, {}, {}};
        run(
            r,
            [&](Vector4& a, Vector4& b, Vector4* n) {
                return mgfx::penetrationAABBCapsule(a, b, aabb, cap, n);
            },
            [&](Vector4& a, Vector4& b, Vector4* n) {
                return mgfx::penetrationCapsuleAABB(a, b, cap, aabb, n);
            },
            [&](Vector4& a, Vector4& b) { return mgfx::separationAABBCapsule(a, b, aabb, cap); },
            [&](Vector4& a, Vector4& b) { return mgfx::separationCapsuleAABB(a, b, cap, aabb); },
            [&] { return mgfx::overlapAABBCapsule(aabb, cap); },
            [&] { return mgfx::overlapCapsuleAABB(cap, aabb); });
        r.name = "box";
        run(
            r,
            [&](Vector4& a, Vector4& b, Vector4* n) {
                return mgfx::penetrationBoxCapsule(a, b, box, cap, n);
            },
            [&](Vector4& a, Vector4& b, Vector4* n) {
                return mgfx::penetrationCapsuleBox(a, b, cap, box, n);
            },
            [&](Vector4& a, Vector4& b) { return mgfx::separationBoxCapsule(a, b, box, cap); },
            [&](Vector4& a, Vector4& b) { return mgfx::separationCapsuleBox(a, b, cap, box); },
            [&] { return mgfx::overlapBoxCapsule(box, cap); },
            [&] { return mgfx::overlapCapsuleBox(cap, box); });
        r.name = "triangle";
        run(
            r,
            [&](Vector4& a, Vector4& b, Vector4* n) {
                return mgfx::penetrationTriangleCapsule(a, b, floor, cap, n);
            },
            [&](Vector4& a, Vector4& b, Vector4* n) {
                return mgfx::penetrationCapsuleTriangle(a, b, cap, floor, n);
            },
            [&](Vector4& a, Vector4& b) {
                return mgfx::separationTriangleCapsule(a, b, floor, cap);
            },
            [&](Vector4& a, Vector4& b) {
                return mgfx::separationCapsuleTriangle(a, b, cap, floor);
            },
            [&] { return mgfx::overlapTriangleCapsule(floor, cap); },
            [&] { return mgfx::overlapCapsuleTriangle(cap, floor); });
        // For the segment the capsule-first form is the direct one, so forward and mirrored are
        // the other way round than in the rows above.
        r.name = "segment";
        run(
            r,
            [&](Vector4& a, Vector4& b, Vector4* n) {
                return mgfx::penetrationCapsuleSegment(a, b, cap, seg, n);
            },
            [&](Vector4& a, Vector4& b, Vector4* n) {
                return mgfx::penetrationSegmentCapsule(a, b, seg, cap, n);
            },
            [&](Vector4& a, Vector4& b) { return mgfx::separationCapsuleSegment(a, b, cap, seg); },
            [&](Vector4& a, Vector4& b) { return mgfx::separationSegmentCapsule(a, b, seg, cap); },
            [&] { return mgfx::overlapCapsuleSegment(cap, seg); },
            [&] { return mgfx::overlapSegmentCapsule(seg, cap); });
    }
}

TEST(CollisionCapsulePairContact, BoxAndCapsuleContactsCarryTheirFeatures) {
    mgfx::SCollisionBox box;
    box.fromAABB(capPairTestUnitAABB());
    // The capsule stands beside the +x face with its core at x = 1.5 and radius 1, so it reaches
    // back to x = 0.5. Its core covers y from -0.3 to 0.7, well within the face.
    const auto side = capPairTestCapsule({1.5f, 0.2f, 0.1f, 0}, {0, 1, 0, 0}, 0.5f, 1.0f);
    mgfx::SCollisionContact contact;
    ASSERT_EQ(mgfx::contactBoxCapsule(contact, box, side), 1);
    collisionExpectNear3(contact.normal, {1, 0, 0, 0}, kCapPairTestEps);
    EXPECT_NEAR(contact.pointA.x, 1.0f, kCapPairTestEps);
    EXPECT_NEAR(contact.pointB.x, 0.5f, kCapPairTestEps);
    EXPECT_EQ(contact.pointA.w, 1.0f);
    EXPECT_EQ(contact.pointB.w, 1.0f);
    EXPECT_EQ(contact.featureA.kind(), mgfx::kFeatureKindFace);
    EXPECT_EQ(mgfx::featureIdFace(contact.featureA), mgfx::kBoxFacePosX);
    EXPECT_EQ(contact.featureB.kind(), mgfx::kFeatureKindEdge);  // the capsule's side

    // Capsules end to end: each touches with the end facing the other, a vertex with no
    // second code.
    const auto a = capPairTestCapsule({0, 0, 0, 0}, {0, 1, 0, 0}, 1.0f, 0.5f);
    // The cores end at y = 1 and begin at y = 1.5, so the gap of 0.5 is smaller than the two radii
    // together. The tips are at 1.5 for the lower capsule and 1.0 for the upper one.
    const auto b = capPairTestCapsule({0, 2.5f, 0, 0}, {0, 1, 0, 0}, 1.0f, 0.5f);
    // All bits are set beforehand, so a second word that the feature code failed to clear would
    // show up below.
    contact.featureA = {0xFFFFFFFFu, 0xFFFFFFFFu};
    ASSERT_EQ(mgfx::contactCapsuleCapsule(contact, a, b), 1);
    collisionExpectNear3(contact.normal, {0, 1, 0, 0}, kCapPairTestEps);
    collisionExpectNear3(contact.pointA, {0, 1.5f, 0, 0}, kCapPairTestEps);
    collisionExpectNear3(contact.pointB, {0, 1.0f, 0, 0}, kCapPairTestEps);
    EXPECT_EQ(contact.featureA.kind(), mgfx::kFeatureKindVertex);
    // The lower capsule touches with the end along its axis, coded 1, and the upper one with the
    // opposite end, coded 0.
    EXPECT_EQ(mgfx::featureIdFirst(contact.featureA), 1u);
    EXPECT_EQ(contact.featureA.w1, 0u);
    EXPECT_EQ(contact.featureB.kind(), mgfx::kFeatureKindVertex);
    EXPECT_EQ(mgfx::featureIdFirst(contact.featureB), 0u);
    EXPECT_EQ(contact.featureB.w0 >> 22, 0u);

    // Apart: 0 and the record as it was.
    const auto far = capPairTestCapsule({0, 5, 0, 0}, {0, 1, 0, 0}, 1.0f, 0.5f);
    mgfx::SCollisionContact before;
    before.pointA = {7, 7, 7, 7};
    before.normal = {7, 7, 7, 7};
    before.featureA = {123, 456};
    // A copy with recognisable values is passed to both contact functions in turn; if either wrote
    // to it before giving up, the checks would differ.
    mgfx::SCollisionContact after = before;
    EXPECT_EQ(mgfx::contactCapsuleCapsule(after, a, far), 0);
    EXPECT_EQ(mgfx::contactBoxCapsule(after, box, far), 0);
    EXPECT_EQ(after.pointA.x, 7.0f);
    EXPECT_EQ(after.normal.x, 7.0f);
    EXPECT_EQ(after.featureA.w0, 123u);
    EXPECT_EQ(after.featureA.w1, 456u);
}

namespace {

struct CapPairTestRandom {
    std::uint32_t state;
    float next(float lo, float hi) {
        // The unsigned product wraps by definition, so a seed gives the same run of states on any
        // platform.
        state = state * 1664525u + 1013904223u;
        // Dropping the low 8 bits leaves 24, which a float holds exactly, and 16777216 is 2 to the
        // 24th, so the fraction stays below 1. A shifted state of 8388608 gives 0.5, which maps
        // the range -2 to 2 onto 0.
        return lo + (hi - lo) * static_cast<float>(state >> 8) / 16777216.0f;
    }
    Vector4 point(float extent) {
        return {next(-extent, extent), next(-extent, extent), next(-extent, extent), 0};
    }
    // Draws from a cube and keeps only points inside the unit ball, so that the cube's corners are
    // not favoured as directions. Points close to the centre are drawn again, which keeps the
    // division well away from zero.
    Vector4 unit() {
        for (;;) {
            const Vector4 v = point(1.0f);
            const float l2 = capPairTestDot3(v, v);
            if (l2 > 0.01f && l2 <= 1.0f) {
                const float l = std::sqrt(l2);
                return {v.x / l, v.y / l, v.z / l, 0};
            }
        }
    }
};

float capPairTestLength3(const Vector4& v) { return std::sqrt(capPairTestDot3(v, v)); }

// The least distance from the capsule's core to a shape, over dense samples of the core.
template <typename TDistance>
float capPairTestCoreToShape(const mgfx::SCollisionCapsule& c, TDistance distanceOf) {
    // The 201 samples include both ends. The cores drawn here are at most 3 long, so samples lie
    // no more than 0.015 apart and the true nearest point is within 0.0075 of one; the result can
    // exceed the real distance by no more than that.
    const mgfx::SCollisionSegment core = c.coreSegment();
    float best = 3.4e38f;
    for (int i = 0; i <= 200; ++i) best = std::fmin(best, distanceOf(core.lerp(i / 200.0f)));
    return best;
}

template <typename TShape>
float capPairTestSolidDistance(const TShape& shape, const Vector4& p) {
    // Inside the solid the distance is 0 by definition here; the closest-point query is asked only
    // for points outside.
    if (mgfx::containsPoint(shape, p)) return 0.0f;
    Vector4 q;
    mgfx::closestPoint(shape, p, q);
    return capPairTestLength3({p.x - q.x, p.y - q.y, p.z - q.z, 0});
}

// Random pairs against the sampled core distance: the verdict, the separation's gap and the
// capsule point on its surface, and a penetration normal that leads out.
template <typename TMake, typename TSep, typename TPen, typename TOverlap, typename TDist>
void capPairTestRandomPairs(std::uint32_t seed, TMake make, TSep sep, TPen pen, TOverlap overlap,
                            TDist dist) {
    // Counts of both verdicts are kept, so that the loop can show at the end that it has exercised
    // each branch.
    CapPairTestRandom rng{seed};
    int apartSeen = 0;
    int overlapSeen = 0;
    for (int i = 0; i < 300; ++i) {
        const auto other = make(rng);
        const auto cap = capPairTestCapsule(rng.point(2.2f), rng.unit(), rng.next(0.0f, 1.5f),
                                            rng.next(0.05f, 1.0f));
        const float coreDistance =
            capPairTestCoreToShape(cap, [&](const Vector4& p) { return dist(other, p); });
        // The capsule is its core grown by the radius, so the sign of this one number predicts all
        // three queries: positive for apart, negative for overlap.
        const float gap = coreDistance - cap.radius;
        SCOPED_TRACE(testing::Message() << "seed " << seed << " pair " << i << " gap " << gap);
        const bool overlaps = overlap(other, cap);
        // Near zero the sampling error could turn the expected verdict, so such pairs are not
        // judged. Overlap has already run on them, but its answer is not compared.
        if (std::fabs(gap) < 0.02f) continue;
        EXPECT_EQ(overlaps, gap < 0.0f);
        Vector4 onOther, onCapsule;
        const bool apart = sep(onOther, onCapsule, other, cap);
        EXPECT_EQ(apart, gap > 0.0f);
        if (apart) {
            ++apartSeen;
            const Vector4 d{onOther.x - onCapsule.x, onOther.y - onCapsule.y,
                            onOther.z - onCapsule.z, 0};
            // The two points must be as far apart as the shapes are. The tolerance equals the band
            // skipped above and covers the sampling error.
            EXPECT_NEAR(capPairTestLength3(d), gap, 0.02f);
            EXPECT_NEAR(capPairTestCoreDistance(cap, onCapsule), cap.radius, 1e-3f);
            // Together with the radius check this pins each point to its own shape; the right
            // distance alone could also come from two points that are both misplaced.
            EXPECT_LT(dist(other, onOther), 1e-3f);
        }
        Vector4 normal{0, 0, 0, 0};
        const bool hit = pen(onOther, onCapsule, other, cap, &normal);
        EXPECT_EQ(hit, gap < 0.0f);
        if (hit) {
            ++overlapSeen;
            capPairTestIsDirection(normal);
            // Far enough along the normal the capsule is clear of the shape.
            mgfx::SCollisionCapsule moved = cap;
            // The distance grows with the capsule's own reach: radius 0.5 and half length 1 give 2
            // * 1.5 + 8 = 11.
            const float away = 2.0f * (cap.radius + cap.halfLength) + 8.0f;
            moved.centre = {cap.centre.x + normal.x * away, cap.centre.y + normal.y * away,
                            cap.centre.z + normal.z * away, 0};
            EXPECT_FALSE(overlap(other, moved));
        }
    }
    // Without these floors a generator that produced only one kind of pair would let the loop pass
    // while half of its checks never ran.
    EXPECT_GT(apartSeen, 30) << seed;
    EXPECT_GT(overlapSeen, 20) << seed;
}

}  // namespace

TEST(CollisionCapsulePairRandom, AgreesWithTheSampledCoreDistance) {
    auto makeAABB = [](CapPairTestRandom& rng) {
        const Vector4 c = rng.point(0.5f);
        // The half extents start at 0.1, so the box always has volume and the maximum corner lies
        // above the minimum on each axis.
        const Vector4 h{rng.next(0.1f, 1.5f), rng.next(0.1f, 1.5f), rng.next(0.1f, 1.5f), 0};
        mgfx::SCollisionAABB box;
        box.set({c.x + h.x, c.y + h.y, c.z + h.z, 0}, {c.x - h.x, c.y - h.y, c.z - h.z, 0});
        return box;
    };
    auto makeBox = [](CapPairTestRandom& rng) {
        const Vector4 axis = rng.unit();
        const float angle = rng.next(0.0f, 3.14159f);
        // Half the angle goes into both the sine and the cosine, as a unit quaternion for a turn
        // about a unit axis requires.
        const float s = std::sin(angle * 0.5f);
        mgfx::SCollisionBox box;
        box.setFromRotation(rng.point(0.5f),
                            {axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f)},
                            {rng.next(0.1f, 1.5f), rng.next(0.1f, 1.5f), rng.next(0.1f, 1.5f), 0});
        return box;
    };
    auto makeTriangle = [](CapPairTestRandom& rng) {
        for (;;) {
            const Vector4 a = rng.point(2.0f), b = rng.point(2.0f), c = rng.point(2.0f);
            // Three random points can be nearly in line; such triples are drawn again until the
            // triangle type accepts them.
            if (!mgfx::SCollisionTriangle::isValidTriangle(a, b, c)) continue;
            mgfx::SCollisionTriangle t;
            t.setFromPoints(a, b, c);
            return t;
        }
    };
    auto makeCapsule = [](CapPairTestRandom& rng) {
        return capPairTestCapsule(rng.point(0.5f), rng.unit(), rng.next(0.0f, 1.5f),
                                  rng.next(0.05f, 1.0f));
    };
    auto makeSegment = [](CapPairTestRandom& rng) {
        return capPairTestSegment(rng.point(1.5f), rng.point(1.5f));
    };
    auto solid = [](const auto& shape, const Vector4& p) {
        return capPairTestSolidDistance(shape, p);
    };
    // A flat triangle has no inside to test for, so the distance to its closest point serves in
    // all cases, and becomes 0 on the surface.
    auto toTriangle = [](const mgfx::SCollisionTriangle& t, const Vector4& p) {
        Vector4 q;
        mgfx::closestPoint(t, p, q);
        return capPairTestLength3({p.x - q.x, p.y - q.y, p.z - q.z, 0});
    };
    // A capsule partner: the distance from its surface, 0 inside.
    auto toCapsule = [](const mgfx::SCollisionCapsule& c, const Vector4& p) {
        // The core distance minus the radius is negative inside the capsule, and the clamp turns
        // that into 0, in line with the solid shapes.
        return std::fmax(0.0f, capPairTestCoreDistance(c, p) - c.radius);
    };
    auto toSegment = [](const mgfx::SCollisionSegment& s, const Vector4& p) {
        Vector4 q;
        // Two equal random end points would leave no direction to project on, so the single point
        // is used directly.
        if (s.length() > 0.0f) {
            mgfx::closestPoint(s, p, q);
        } else {
            q = s.p0;
        }
        return capPairTestLength3({p.x - q.x, p.y - q.y, p.z - q.z, 0});
    };

    // Each call fixes its own seed, so a failure can be repeated, and the trace prints the seed
    // with the number of the pair. The lambdas put the other shape first and the capsule second,
    // the order the shared loop expects.
    capPairTestRandomPairs(
        11u, makeAABB,
        [](Vector4& a, Vector4& b, const auto& o, const auto& c) {
            return mgfx::separationAABBCapsule(a, b, o, c);
        },
        [](Vector4& a, Vector4& b, const auto& o, const auto& c, Vector4* n) {
            return mgfx::penetrationAABBCapsule(a, b, o, c, n);
        },
        [](const auto& o, const auto& c) { return mgfx::overlapAABBCapsule(o, c); }, solid);
    capPairTestRandomPairs(
        12u, makeBox,
        [](Vector4& a, Vector4& b, const auto& o, const auto& c) {
            return mgfx::separationBoxCapsule(a, b, o, c);
        },
        [](Vector4& a, Vector4& b, const auto& o, const auto& c, Vector4* n) {
            return mgfx::penetrationBoxCapsule(a, b, o, c, n);
        },
        [](const auto& o, const auto& c) { return mgfx::overlapBoxCapsule(o, c); }, solid);
    capPairTestRandomPairs(
        13u, makeTriangle,
        [](Vector4& a, Vector4& b, const auto& o, const auto& c) {
            return mgfx::separationTriangleCapsule(a, b, o, c);
        },
        [](Vector4& a, Vector4& b, const auto& o, const auto& c, Vector4* n) {
            return mgfx::penetrationTriangleCapsule(a, b, o, c, n);
        },
        [](const auto& o, const auto& c) { return mgfx::overlapTriangleCapsule(o, c); },
        toTriangle);
    // Two capsules: the sampled core belongs to the second one, while toCapsule takes the first
    // one's radius into account, so that both radii enter the gap.
    capPairTestRandomPairs(
        14u, makeCapsule,
        [](Vector4& a, Vector4& b, const auto& o, const auto& c) {
            return mgfx::separationCapsuleCapsule(a, b, o, c);
        },
        [](Vector4& a, Vector4& b, const auto& o, const auto& c, Vector4* n) {
            return mgfx::penetrationCapsuleCapsule(a, b, o, c, n);
        },
        [](const auto& o, const auto& c) { return mgfx::overlapCapsuleCapsule(o, c); }, toCapsule);
    // The segment-first forms are used to fit the loop's argument order, so this run also goes
    // through the swapped points and the negated normal.
    capPairTestRandomPairs(
        15u, makeSegment,
        [](Vector4& a, Vector4& b, const auto& o, const auto& c) {
            return mgfx::separationSegmentCapsule(a, b, o, c);
        },
        [](Vector4& a, Vector4& b, const auto& o, const auto& c, Vector4* n) {
            return mgfx::penetrationSegmentCapsule(a, b, o, c, n);
        },
        [](const auto& o, const auto& c) { return mgfx::overlapSegmentCapsule(o, c); }, toSegment);
}
