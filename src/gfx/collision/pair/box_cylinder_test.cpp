// Boxes against cylinders: apart and overlapping answers, the bounding-box form, the axis
// separation, the refinement's pass bound, coincident centres, the mirrored forms and the contact.
#include "gfx/collision/pair/box_cylinder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

#include "gfx/collision/collision_test_expect.h"
#include "gfx/collision/pair/collision_contact.h"
#include "gfx/collision/pair/collision_feature.h"
#include "gfx/collision/shape/collision_point.h"

namespace {

// Checks the box and cylinder queries against hand-worked poses and random pairs. Small builders
// make a cube of half extents 1, an upright cylinder at a chosen height, and randomly turned
// pairs. Fixed poses pin down points, normals and pass counts, while random ones check properties
// that do not depend on the pose, such as points lying on their shapes. Outputs are preset to
// marker values where a test must show that a query left them alone.
constexpr float kBoxCylTestEps = 1e-5f;

mgfx::SCollisionBox boxCylTestUnitBox() {
    mgfx::SCollisionBox box;
    box.halfExtents = {1, 1, 1, 0};
    return box;
}

// The corner with the larger coordinates is passed first.
mgfx::SCollisionAABB boxCylTestUnitAABB() {
    mgfx::SCollisionAABB box;
    box.set({1, 1, 1, 0}, {-1, -1, -1, 0});
    return box;
}

// Radius and half height are both 1, so the cylinder spans y - 1 to y + 1 and just touches the
// unit box at y 2 or -2.
mgfx::SCollisionCylinder boxCylTestUpright(float y) {
    mgfx::SCollisionCylinder c;
    c.set({0, y, 0, 0}, {0, 1, 0, 0}, 1.0f, 1.0f);
    return c;
}

// Compares exactly, w included, because it checks markers that must not have changed at all.
bool boxCylTestSame(const Vector4& a, const Vector4& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

float boxCylTestDistance(const Vector4& a, const Vector4& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Gives a unit quaternion for a turn of angle radians. The axis may have any length but zero,
// since the sine is divided by that length.
Vector4 boxCylTestQuat(float ux, float uy, float uz, float angle) {
    const float n = std::sqrt(ux * ux + uy * uy + uz * uz);
    const float s = std::sin(angle * 0.5f) / n;
    return {ux * s, uy * s, uz * s, std::cos(angle * 0.5f)};
}

// A random box and cylinder, turned every way, at a random offset.
struct SBoxCylTestPair {
    mgfx::SCollisionBox box;
    mgfx::SCollisionCylinder cylinder;
};

// Box centres stay within 1 of the origin on each axis and cylinder centres within spread, so
// spread steers how many pairs come out apart.
SBoxCylTestPair boxCylTestRandomPair(std::mt19937& rng, float spread) {
    std::uniform_real_distribution<float> size(0.2f, 2.0f);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_real_distribution<float> angle(0.0f, 6.2831853f);
    SBoxCylTestPair pair;
    pair.box.setFromRotation({unit(rng), unit(rng), unit(rng), 0},
                             boxCylTestQuat(unit(rng), unit(rng), unit(rng) + 0.01f, angle(rng)),
                             {size(rng), size(rng), size(rng), 0});
    pair.cylinder.set({unit(rng) * spread, unit(rng) * spread, unit(rng) * spread, 0}, {0, 1, 0, 0},
                      size(rng), size(rng));
    pair.cylinder.setOrientation(
        boxCylTestQuat(unit(rng), unit(rng) + 0.01f, unit(rng), angle(rng)));
    return pair;
}

float boxCylTestDot3(const Vector4& a, const Vector4& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The exact gap between the two projections on unit u: a lower bound of their distance.
float boxCylTestGapAlong(const SBoxCylTestPair& pair, const Vector4& u) {
    const Vector4 between{pair.box.centre.x - pair.cylinder.centre.x,
                          pair.box.centre.y - pair.cylinder.centre.y,
                          pair.box.centre.z - pair.cylinder.centre.z, 0};
    // The reach along u is the sum of the half extents, each weighted by how far its axis leans
    // into u. For half extents of 1 turned 45 degrees in the plane of u that is 2 * 0.7071 =
    // 1.4142.
    float boxReach = 0.0f;
    for (int i = 0; i < 3; ++i) {
        boxReach += pair.box.halfExtents.data()[i] * std::fabs(boxCylTestDot3(u, pair.box.axes[i]));
    }
    const float along = std::fabs(boxCylTestDot3(u, pair.cylinder.axis));
    // Along its axis the cylinder reaches halfHeight, across it radius, and in between a mix of
    // both. The max guards the square root against a negative argument when rounding lifts along
    // just above 1.
    const float cylReach = pair.cylinder.halfHeight * along +
                           pair.cylinder.radius * std::sqrt(std::max(0.0f, 1.0f - along * along));
    return std::fabs(boxCylTestDot3(u, between)) - boxReach - cylReach;
}

}  // namespace

// Both forms, both cases: (centre y, apart, box point, cylinder point).
TEST(CollisionBoxCylinderUnitBox, OrientedAndBoundingFormsGiveTheSameAnswers) {
    struct Row {
        float y;
        bool apart;
        Vector4 onBox;
        Vector4 onCylinder;
    };
    // At y 1.5 the cylinder spans 0.5 to 2.5 and sinks 0.5 into the top face at 1, so its point is
    // on the lower cap at 0.5. At y 5 that cap is at 4, clear of the box. The negative rows mirror
    // both.
    const Row rows[] = {
        {5.0f, true, {0, 1, 0, 1}, {0, 4, 0, 1}},
        {1.5f, false, {0, 1, 0, 1}, {0, 0.5f, 0, 1}},
        {-5.0f, true, {0, -1, 0, 1}, {0, -4, 0, 1}},
        {-1.5f, false, {0, -1, 0, 1}, {0, -0.5f, 0, 1}},
    };
    const mgfx::SCollisionBox box = boxCylTestUnitBox();
    const mgfx::SCollisionAABB aabb = boxCylTestUnitAABB();
    // No query can return this as a normal, which would be unit with w 0.
    const Vector4 sentinel{7, 7, 7, 7};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.y);
        const mgfx::SCollisionCylinder cyl = boxCylTestUpright(row.y);
        Vector4 a, b, n = sentinel;
        mgfx::CPairTestBoxCylinder oriented(&box, &cyl);
        EXPECT_EQ(oriented.test(a, b, &n), row.apart);
        collisionExpectNear4(a, row.onBox, kBoxCylTestEps);
        collisionExpectNear4(b, row.onCylinder, kBoxCylTestEps);
        if (row.apart) {
            EXPECT_TRUE(boxCylTestSame(n, sentinel));  // apart leaves the normal alone
            EXPECT_EQ(oriented.refinePasses, 2);       // the second pass repeats the first
        } else {
            collisionExpectNear4(n, {0, row.y > 0 ? 1.0f : -1.0f, 0, 0}, kBoxCylTestEps);
        }
        // Called after the pass count is checked, since overlaps runs the query again and rewrites
        // it.
        EXPECT_EQ(oriented.overlaps(), !row.apart);

        Vector4 a2, b2, n2 = sentinel;
        mgfx::CPairTestAABBCylinder bounding(&aabb, &cyl);
        EXPECT_EQ(bounding.test(a2, b2, &n2), row.apart);
        collisionExpectNear4(a2, a, kBoxCylTestEps);
        collisionExpectNear4(b2, b, kBoxCylTestEps);
        // In an apart row both are still the marker, so this also shows that the bounding form
        // leaves the normal alone.
        collisionExpectNear4(n2, n, kBoxCylTestEps);
        // Compares 2 with 2 when apart and 0 with 0 when overlapping.
        EXPECT_EQ(bounding.refinePasses, oriented.refinePasses);
        EXPECT_EQ(bounding.overlaps(), !row.apart);
        // Comes after the comparisons because it writes a2, b2 and n2 again.
        EXPECT_EQ(bounding.penetration(a2, b2, &n2), !row.apart);
    }
}

TEST(CollisionBoxCylinderAxis, SeparationAlongTurnsTheAxisTowardsTheBox) {
    const mgfx::SCollisionBox box = boxCylTestUnitBox();
    const mgfx::SCollisionCylinder cyl = boxCylTestUpright(5.0f);
    Vector4 axis{0, 1, 0, 0};
    // The centres are 5 apart and each shape reaches 1, so 5 - 1 - 1 = 3. The box lies below the
    // cylinder, which turns the axis to -y.
    EXPECT_FLOAT_EQ(mgfx::boxCylinderSeparationAlong(box, cyl, axis), 3.0f);
    collisionExpectNear4(axis, {0, -1, 0, 0}, kBoxCylTestEps);
    // Across the axis both reach 1 from their centres and the centres share x.
    Vector4 across{1, 0, 0, 0};
    // The line of centres has no x part, so the dot product is zero rather than negative and the
    // axis is not turned: 0 - 1 - 1 = -2.
    EXPECT_FLOAT_EQ(mgfx::boxCylinderSeparationAlong(box, cyl, across), -2.0f);
    collisionExpectNear4(across, {1, 0, 0, 0}, kBoxCylTestEps);

    // A box turned 45 degrees about z reaches sqrt(2) along x.
    mgfx::SCollisionBox turned;
    turned.setFromRotation({0, 0, 0, 0}, boxCylTestQuat(0, 0, 1, 0.78539816f), {1, 1, 1, 0});
    mgfx::SCollisionCylinder side;
    // The last argument is the radius, the cylinder's reach along x; its half height runs along y
    // and does not enter the sum below.
    side.set({-4, 0, 0, 0}, {0, 1, 0, 0}, 1.0f, 0.5f);
    Vector4 x{-1, 0, 0, 0};
    // The box lies on the +x side of the cylinder, so the axis given as -x must come back as +x.
    // The separation is 4 - 1.4142 - 0.5 = 2.0858.
    EXPECT_NEAR(mgfx::boxCylinderSeparationAlong(turned, side, x), 4.0f - std::sqrt(2.0f) - 0.5f,
                kBoxCylTestEps);
    collisionExpectNear4(x, {1, 0, 0, 0}, kBoxCylTestEps);
}

// Random pairs that are apart: never more passes than the bound, both points on their
// shapes, and their distance never below the separation along the line between them.
TEST(CollisionBoxCylinderRefine, ApartPairsStayWithinThePassBound) {
    // The fixed seed makes repeated runs with the same standard library draw the same pairs.
    std::mt19937 rng(20261220u);
    int apartPairs = 0;
    int maxPasses = 0;
    for (int i = 0; i < 2000; ++i) {
        const SBoxCylTestPair pair = boxCylTestRandomPair(rng, 6.0f);
        mgfx::CPairTestBoxCylinder test(&pair.box, &pair.cylinder);
        Vector4 a, b;
        // Overlapping pairs are skipped, as their pass count is 0 and their points mean something
        // else.
        if (!test.test(a, b, nullptr)) continue;
        ++apartPairs;
        SCOPED_TRACE(i);
        ASSERT_GE(test.refinePasses, 1);
        ASSERT_LE(test.refinePasses, mgfx::kBoxCylinderRefinePasses);
        maxPasses = std::max(maxPasses, test.refinePasses);
        EXPECT_EQ(a.w, 1.0f);
        EXPECT_EQ(b.w, 1.0f);
        Vector4 back;
        // Projecting a point onto a shape it already lies on gives the point back, so the distance
        // to its projection shows how far it is off the surface or outside.
        mgfx::closestPoint(pair.box, a, back);
        EXPECT_LT(boxCylTestDistance(back, a), 1e-4f);
        mgfx::closestPoint(pair.cylinder, b, back);
        EXPECT_LT(boxCylTestDistance(back, b), 1e-4f);

        const float d = boxCylTestDistance(a, b);
        // Stops the test before d is used as a divisor.
        ASSERT_GT(d, 0.0f);
        Vector4 axis{(a.x - b.x) / d, (a.y - b.y) / d, (a.z - b.z) / d, 0};
        // No separating gap along a unit direction can exceed the distance between a point of each
        // shape. This holds even for pairs that hit the pass limit before settling.
        EXPECT_GE(d, boxCylTestGapAlong(pair, axis) - 1e-4f);
    }
    // Guards against a loop that passes because it checked too few pairs.
    EXPECT_GT(apartPairs, 500);
    EXPECT_EQ(maxPasses, mgfx::kBoxCylinderRefinePasses);  // some pairs do run into the bound
}

// Overlapping random pairs: the normal is unit, points from the box towards the cylinder's
// centre side, and the cylinder's point lies deeper along it than the box's.
TEST(CollisionBoxCylinderOverlap, WitnessPointsAndNormalOfRandomOverlaps) {
    std::mt19937 rng(7u);
    int overlapping = 0;
    for (int i = 0; i < 1000; ++i) {
        // A spread of 1.5 keeps the centres close, so that many pairs overlap.
        const SBoxCylTestPair pair = boxCylTestRandomPair(rng, 1.5f);
        Vector4 a, b, n{0, 0, 0, 0};
        if (!mgfx::penetrationBoxCylinder(a, b, pair.box, pair.cylinder, &n)) continue;
        ++overlapping;
        SCOPED_TRACE(i);
        EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1.0f, 1e-5f);
        EXPECT_EQ(n.w, 0.0f);
        EXPECT_EQ(a.w, 1.0f);
        EXPECT_EQ(b.w, 1.0f);
        // Positive when the box's point lies further along the normal than the cylinder's. With
        // box point y 1, cylinder point y 0.5 and normal +y it is 0.5. The small negative
        // allowance covers pairs that barely touch.
        const float depth = (a.x - b.x) * n.x + (a.y - b.y) * n.y + (a.z - b.z) * n.z;
        EXPECT_GE(depth, -1e-5f);
        // The yes-or-no form must agree with the form that returned the points.
        EXPECT_TRUE(mgfx::overlapBoxCylinder(pair.box, pair.cylinder));
    }
    EXPECT_GT(overlapping, 200);
}

// Equal centres have no direction between them: the answer stays finite.
TEST(CollisionBoxCylinderOverlap, CoincidentCentresGiveAFiniteNormal) {
    const mgfx::SCollisionBox box = boxCylTestUnitBox();
    // Both shapes span -1 to 1 along x, y and z, so parting them along any of these takes the full
    // 2.
    const mgfx::SCollisionCylinder cyl = boxCylTestUpright(0.0f);
    Vector4 a, b, n;
    ASSERT_TRUE(mgfx::penetrationBoxCylinder(a, b, box, cyl, &n));
    for (float v : {a.x, a.y, a.z, b.x, b.y, b.z, n.x, n.y, n.z}) EXPECT_TRUE(std::isfinite(v));
    EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1.0f, 1e-5f);
    // Depth 2 along whichever axis answered.
    EXPECT_NEAR((a.x - b.x) * n.x + (a.y - b.y) * n.y + (a.z - b.z) * n.z, 2.0f, 1e-5f);
}

TEST(CollisionBoxCylinderMirror, MirroredFormsExchangePointsAndNegateTheNormal) {
    const mgfx::SCollisionBox box = boxCylTestUnitBox();
    const mgfx::SCollisionAABB aabb = boxCylTestUnitAABB();
    // One height for each case: at 5 the pair is apart, at 1.5 it overlaps by 0.5.
    for (float y : {5.0f, 1.5f}) {
        SCOPED_TRACE(y);
        const mgfx::SCollisionCylinder cyl = boxCylTestUpright(y);
        const bool apart = y > 3.0f;
        Vector4 a, b, n{0, 0, 0, 0}, ma, mb, mn{0, 0, 0, 0};

        EXPECT_EQ(mgfx::separationBoxCylinder(a, b, box, cyl), apart);
        // The mirrored forms write the cylinder's point first, hence mb before ma. Points are
        // compared in both cases, because an overlapping pair also fills them.
        EXPECT_EQ(mgfx::separationCylinderBox(mb, ma, cyl, box), apart);
        collisionExpectNear4(ma, a, kBoxCylTestEps);
        collisionExpectNear4(mb, b, kBoxCylTestEps);
        EXPECT_EQ(mgfx::separationCylinderAABB(mb, ma, cyl, aabb), apart);
        collisionExpectNear4(ma, a, kBoxCylTestEps);
        collisionExpectNear4(mb, b, kBoxCylTestEps);

        EXPECT_EQ(mgfx::penetrationBoxCylinder(a, b, box, cyl, &n), !apart);
        EXPECT_EQ(mgfx::penetrationCylinderBox(mb, ma, cyl, box, &mn), !apart);
        // Normals are written only on overlap, so there is nothing to compare for the apart
        // height.
        if (!apart) {
            collisionExpectNear4(ma, a, kBoxCylTestEps);
            collisionExpectNear4(mb, b, kBoxCylTestEps);
            collisionExpectNear4(mn, {-n.x, -n.y, -n.z, 0}, kBoxCylTestEps);
        }
        // Cleared so that the normal left by the previous call cannot satisfy the next check.
        mn = {0, 0, 0, 0};
        EXPECT_EQ(mgfx::penetrationCylinderAABB(mb, ma, cyl, aabb, &mn), !apart);
        if (!apart) collisionExpectNear4(mn, {-n.x, -n.y, -n.z, 0}, kBoxCylTestEps);
        // A null normal must be accepted, with the points still written.
        EXPECT_EQ(mgfx::penetrationAABBCylinder(a, b, aabb, cyl, nullptr), !apart);
        collisionExpectNear4(a, ma, kBoxCylTestEps);

        EXPECT_EQ(mgfx::overlapCylinderBox(cyl, box), !apart);
        EXPECT_EQ(mgfx::overlapAABBCylinder(aabb, cyl), !apart);
        EXPECT_EQ(mgfx::overlapCylinderAABB(cyl, aabb), !apart);
    }
}

TEST(CollisionBoxCylinderContact, FillsTheRecordOnlyWhenOverlapping) {
    const mgfx::SCollisionBox box = boxCylTestUnitBox();
    mgfx::SCollisionContact contact;
    // Marks the record so that both a wrong write and a missing one show up.
    contact.pointA = {9, 9, 9, 9};
    contact.pointB = {8, 8, 8, 8};
    contact.featureA = {0xFFFFFFFFu, 0xFFFFFFFFu};
    contact.featureB = {0xFFFFFFFFu, 0xFFFFFFFFu};

    const mgfx::SCollisionCylinder apart = boxCylTestUpright(5.0f);
    EXPECT_EQ(mgfx::contactBoxCylinder(contact, box, apart), 0);
    EXPECT_TRUE(boxCylTestSame(contact.pointA, {9, 9, 9, 9}));
    EXPECT_TRUE(boxCylTestSame(contact.pointB, {8, 8, 8, 8}));
    EXPECT_EQ(contact.featureA.w0, 0xFFFFFFFFu);
    EXPECT_EQ(contact.featureB.w1, 0xFFFFFFFFu);

    const mgfx::SCollisionCylinder cyl = boxCylTestUpright(1.5f);
    // The record still holds the markers here, so the checks that follow also prove that the old
    // contents are replaced.
    ASSERT_EQ(mgfx::contactBoxCylinder(contact, box, cyl), 1);
    collisionExpectNear4(contact.pointA, {0, 1, 0, 1}, kBoxCylTestEps);
    collisionExpectNear4(contact.pointB, {0, 0.5f, 0, 1}, kBoxCylTestEps);
    collisionExpectNear4(contact.normal, {0, 1, 0, 0}, kBoxCylTestEps);
    // The box's +y face; stale bits of the record do not survive.
    EXPECT_EQ(contact.featureA.kind(), mgfx::kFeatureKindFace);
    EXPECT_EQ(mgfx::featureIdFace(contact.featureA), mgfx::kBoxFacePosY);
    // The cylinder's lower cap, which decodes into the plane y = 0.5.
    EXPECT_EQ(contact.featureB.kind(), mgfx::kFeatureKindCap);
    Vector4 points[4];
    std::uint16_t codes[4];
    Vector4 capNormal;
    float margin = 0.0f;
    // Turns the stored feature back into points on the cylinder, which checks that the id names
    // the right cap and not merely some cap.
    const int count = mgfx::featureGeometry<mgfx::kCollisionShapeCylinder>(
        points, codes, capNormal, margin, cyl, contact.featureB);
    // With no points the loop below would pass without checking anything.
    ASSERT_GT(count, 0);
    for (int i = 0; i < count; ++i) EXPECT_NEAR(points[i].y, 0.5f, kBoxCylTestEps) << i;
}

// A box standing on its (+, +, +) corner under a cylinder: a vertex keeps no second code.
TEST(CollisionBoxCylinderContact, VertexFeatureCarriesNoSecondCode) {
    mgfx::SCollisionBox box;
    // The angle is the arc cosine of 1 / sqrt(3), the angle between the cube's diagonal and y.
    // Turning about (-1, 0, 1) by it brings the corner (1, 1, 1) to (0, sqrt(3), 0).
    box.setFromRotation({0, 0, 0, 0}, boxCylTestQuat(-1, 0, 1, 0.95531662f), {1, 1, 1, 0});
    const Vector4 corner = box.localToWorldPoint({1, 1, 1, 1});
    ASSERT_NEAR(corner.y, std::sqrt(3.0f), 1e-4f);
    mgfx::SCollisionCylinder cyl;
    // The lower cap sits at corner.y + 0.9 - 1, so the corner pokes 0.1 into the cylinder at the
    // middle of the cap.
    cyl.set({corner.x, corner.y + 0.9f, corner.z, 0}, {0, 1, 0, 0}, 1.0f, 1.0f);

    mgfx::SCollisionContact contact;
    // All bits start set, so any that the query failed to clear would appear in the last two
    // checks.
    contact.featureA = {0xFFFFFFFFu, 0xFFFFFFFFu};
    ASSERT_EQ(mgfx::contactBoxCylinder(contact, box, cyl), 1);
    collisionExpectNear4(contact.normal, {0, 1, 0, 0}, 1e-4f);
    EXPECT_EQ(contact.featureA.kind(), mgfx::kFeatureKindVertex);
    EXPECT_EQ(mgfx::featureIdFirst(contact.featureA), 56u);
    // The top ten bits of the first word and the whole second word must be zero for a vertex.
    EXPECT_EQ(contact.featureA.w0 >> 22, 0u);
    EXPECT_EQ(contact.featureA.w1, 0u);
}
