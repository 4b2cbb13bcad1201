// Tests of the support points and facing features of the primitive shapes.
#include "gfx/collision/shape/collision_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "gfx/collision/collision_test_expect.h"
#include "gfx/collision/shape/collision_vector.h"

namespace mgfx {
namespace {

// Checks the support points, facing features, box face choice and level-axis rule of the primitive
// shapes against points worked out by hand. Small builders make the shapes, and most tests walk a
// table of directions with the expected result beside each. One test instead compares the box and
// cylinder answers with corners and rim points it generates itself. Exact comparisons use a
// tolerance of 0, while results that pass through square roots or decimal fractions get the small
// tolerance declared here. The tests share no mutable state, so their order does not matter.
constexpr float kSuppTestNear = 1e-5f;

float suppTestDot3(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Divides by the length without a zero check, so (0, 0, 0) would give NaN components; callers pass
// at least one nonzero component. (1, 1, 0) becomes about (0.7071, 0.7071, 0).
Vector4 suppTestUnit(float x, float y, float z) {
    const float length = std::sqrt(x * x + y * y + z * z);
    return {x / length, y / length, z / length, 0.0f};
}

// Identity axes, half extents (1, 2, 3), at the origin.
SCollisionBox suppTestBox() {
    // Only the half extents are written. The centre and axes stay at the type's defaults, and the
    // expected corners in the tests depend on those being the origin and the world axes.
    SCollisionBox box;
    box.halfExtents = {1, 2, 3, 0};
    return box;
}

// Turned a quarter about z (x onto y), centred at (1, 1, 1).
SCollisionBox suppTestTurnedBox() {
    SCollisionBox box = suppTestBox();
    box.centre = {1, 1, 1, 0};
    // A local offset (a, b, c) lands at (1 - b, 1 + a, 1 + c). With half extents 1, 2, 3 the box
    // therefore spans x -1 to 3, y 0 to 2 and z -2 to 4, which is where the expected corners come
    // from.
    box.axes[0] = {0, 1, 0, 0};
    box.axes[1] = {-1, 0, 0, 0};
    box.axes[2] = {0, 0, 1, 0};
    return box;
}

SCollisionCylinder suppTestCylinder(const Vector4& centre, const Vector4& axis, float h, float r) {
    SCollisionCylinder cylinder;
    cylinder.set(centre, axis, h, r);
    return cylinder;
}

// With the default half length 1 and radius 0.5 the level limit is 0.5 * 0.034899 / 2, about
// 0.0087. The edge tests choose their slopes around that figure, so changing a default moves which
// side they fall on.
SCollisionCapsule suppTestCapsule(const Vector4& axis, float h = 1.0f, float r = 0.5f) {
    SCollisionCapsule capsule;
    capsule.set({0, 0, 0, 0}, axis, h, r);
    return capsule;
}

const Vector4 kSuppTestZero{0, 0, 0, 0};

// The sign is taken from d's dot product with each box axis, not from its world components. For
// the turned box and d (1, 0, 0) the products are 0, -1 and 0, so all three axes go to the minus
// side: (1, 1, 1) - (0, 1, 0) + (2, 0, 0) - (0, 0, 3) = (3, 0, -2).
TEST(CollisionSupportTest, BoxAndBoundingBoxPickEachAxisBySign) {
    const struct {
        SCollisionBox box;
        Vector4 d, want;
    } cases[] = {
        {suppTestBox(), {0, 0, 1, 0}, {-1, -2, 3, 0}},  // zero components take the minus side
        {suppTestBox(), {1, 1, 1, 0}, {1, 2, 3, 0}},
        {suppTestBox(), {-0.1f, 5, -2, 0}, {-1, 2, -3, 0}},
        {suppTestTurnedBox(), {1, 0, 0, 0}, {3, 0, -2, 0}},
        {suppTestTurnedBox(), {0, 1, 1, 0}, {3, 2, 4, 0}},
    };
    for (const auto& c : cases) {
        Vector4 p;
        support(c.box, c.d, p);
        collisionExpectNear4(p, c.want, 0.0f);
    }

    SCollisionAABB aabb;
    aabb.max = {1, 2, 3, 1};
    aabb.min = {-1, -2, -3, 1};
    Vector4 p;
    // The zero y component falls to the minimum corner, so the result mixes max.x with min.y and
    // min.z.
    support(aabb, {1, 0, -1, 0}, p);
    collisionExpectNear4(p, {1, -2, -3, 0}, 0.0f);  // w is 0 whatever the corners hold
    support(aabb, {0, 0.5f, 0, 0}, p);
    collisionExpectNear4(p, {-1, 2, -3, 0}, 0.0f);
}

TEST(CollisionSupportTest, CylinderGivesCapCentreOrRimPoint) {
    const Vector4 up{0, 1, 0, 0};
    const SCollisionCylinder upright = suppTestCylinder(kSuppTestZero, up, 1, 1);
    const SCollisionCylinder flipped = suppTestCylinder(kSuppTestZero, {0, -1, 0, 0}, 1, 1);
    // For d (0, 1, 0) the axis product is 0.8, so the + cap at (2.2, 3.6, 3) is chosen. What
    // remains of d across the axis is (-0.48, 0.36, 0), of length 0.6; scaled to the radius it is
    // (-0.4, 0.3, 0), giving (1.8, 3.9, 3).
    const SCollisionCylinder tilted = suppTestCylinder({1, 2, 3, 0}, {0.6f, 0.8f, 0, 0}, 2, 0.5f);
    const struct {
        const SCollisionCylinder* cylinder;
        Vector4 d, want;
    } cases[] = {
        {&upright, up, {0, 1, 0, 0}},
        {&upright, {1, 0, 0, 0}, {1, -1, 0, 0}},  // across the axis counts as not positive
        {&upright, {0, -1, 0, 0}, {0, -1, 0, 0}},
        {&upright, suppTestUnit(1, 1, 0), {1, 1, 0, 0}},
        {&upright, {0.001f, 1, 0, 0}, {0, 1, 0, 0}},  // within the along-axis tolerance
        {&upright, {0, 2, 0, 0}, {0, 1, 0, 0}},       // nothing across the axis: the cap centre
        {&upright, {0, -3, 0, 0}, {0, -1, 0, 0}},
        {&flipped, up, {0, 1, 0, 0}},
        {&flipped, {1, 0, 0, 0}, {1, 1, 0, 0}},  // the rim at -axis, which is world +y
        {&flipped, suppTestUnit(0, -1, 1), {0, -1, 1, 0}},
        {&tilted, up, {1.8f, 3.9f, 3, 0}},
        {&tilted, {0, 0, -1, 0}, {-0.2f, 0.4f, 2.5f, 0}},
    };
    for (const auto& c : cases) {
        Vector4 p;
        support(*c.cylinder, c.d, p);
        collisionExpectNear4(p, c.want, kSuppTestNear);
    }
}

// The capsule takes an end by the sign of axis . d and then adds radius * d. For the diagonal
// direction that is 1 + 0.5 * 0.7071 = 1.3536 in x and 0.3536 in z.
TEST(CollisionSupportTest, CapsuleSegmentAndSphere) {
    SCollisionCapsule capsule = suppTestCapsule({1, 0, 0, 0});
    const struct {
        Vector4 d, want;
    } capsuleCases[] = {
        {{1, 0, 0, 0}, {1.5f, 0, 0, 0}},
        {{-1, 0, 0, 0}, {-1.5f, 0, 0, 0}},
        {{0, 1, 0, 0}, {-1, 0.5f, 0, 0}},  // level: the tie goes to e0
        {suppTestUnit(1, 0, 1), {1.35355339f, 0, 0.35355339f, 0}},
    };
    for (const auto& c : capsuleCases) {
        Vector4 p;
        support(capsule, c.d, p);
        collisionExpectNear4(p, c.want, kSuppTestNear);
    }
    capsule.centre.w = 1.0f;  // the ends are taken with w 0
    Vector4 p;
    support(capsule, {1, 0, 0, 0}, p);
    EXPECT_EQ(p.w, 0.0f);

    SCollisionSegment segment;
    segment.p0 = {0, 0, 0, 0};
    segment.p1 = {1, 1, 0, 0};
    support(segment, {1, 0, 0, 0}, p);
    collisionExpectNear4(p, segment.p1, 0.0f);
    // This direction and (1, -1, 0) below are both perpendicular to the segment, so the two ends
    // have equal dot products and the tie goes to p0.
    support(segment, {0, 0, 1, 0}, p);
    collisionExpectNear4(p, segment.p0, 0.0f);
    support(segment, {1, -1, 0, 0}, p);
    collisionExpectNear4(p, segment.p0, 0.0f);

    const SCollisionSphere sphere{{1, 2, 3, 0}, 2.0f};
    support(sphere, {0, 0, 1, 0}, p);
    collisionExpectNear4(p, {1, 2, 5, 0}, 0.0f);
    support(sphere, {0, 0.5f, 0, 0}, p);  // not normalised: radius d as given
    collisionExpectNear4(p, {1, 3, 3, 0}, 0.0f);
}

TEST(CollisionSupportTest, TriangleTiesGoToV0OverV1AndV2OverEither) {
    SCollisionTriangle triangle;
    // The vertices are the unit points on x, y and z, so their dot products are simply d.x, d.y
    // and d.z and each row can be read as a comparison of its own components. (-1, 0, -1) picks V1
    // because 0 is largest; (0, -1, 0) ties V0 with V2 and goes to V2.
    triangle.set({1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 1, 0});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        Vector4 d;
        int want;
    } cases[] = {
        {{1, 0, 0, 0}, 0},  {{0, 1, 0, 0}, 1},  {{0, 0, 1, 0}, 2},       {{1, 1, 0, 0}, 0},
        {{1, 0, 1, 0}, 2},  {{0, 1, 1, 0}, 2},  {{1, 1, 1, 0}, 2},       {{-1, 0, -1, 0}, 1},
        {{0, -1, 0, 0}, 2}, {kSuppTestZero, 2}, {{nan, nan, nan, 0}, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(supportIndex(triangle, c.d), c.want) << c.d.x << " " << c.d.y << " " << c.d.z;
        Vector4 p;
        support(triangle, c.d, p);
        collisionExpectNear4(p, triangle.vertices[c.want], 0.0f);
    }
}

// Against sampled points of each shape: nothing of the shape lies further along d.
TEST(CollisionSupportTest, SupportPointIsTheFarthestAlongEveryDirection) {
    SCollisionBox box = suppTestBox();
    box.centre = {0.5f, -1, 2, 0};
    // These are 1, 2, 3 and 4 divided by the square root of 30, a unit quaternion. It turns the
    // box off the world axes, so the directions below are tested against tilted faces.
    box.setOrientation({0.18257419f, 0.36514837f, 0.54772256f, 0.73029674f});
    const SCollisionCylinder cylinder =
        suppTestCylinder({1, 2, 3, 0}, suppTestUnit(1, 2, 2), 1.5f, 0.75f);
    constexpr int kSuppTestRim = 720;
    for (int i = 0; i < 27; ++i) {
        // Reads i as three base-3 digits shifted to -1..1, which covers the 26 neighbours of the
        // origin; i = 13 is the centre and is skipped because it cannot be normalised.
        const int a = i % 3 - 1, b = i / 3 % 3 - 1, c = i / 9 - 1;
        if (a == 0 && b == 0 && c == 0) continue;
        // The small cross terms skew directions that have an x or z part, so they are not all
        // plain axes and diagonals. They cannot cancel a nonzero a or c, so the length stays above
        // zero.
        const Vector4 d = suppTestUnit(a + 0.1f * c, b, c - 0.2f * a);

        Vector4 p;
        support(box, d, p);
        float farthest = -1e30f;
        for (int corner = 0; corner < 8; ++corner) {
            Vector4 q = box.centre;
            for (int k = 0; k < 3; ++k) {
                // Bit k of the corner number chooses the side on axis k; corner 5, binary 101, is
                // plus, minus, plus.
                const float s = (corner >> k & 1) ? 1.0f : -1.0f;
                const float h = box.halfExtents.data()[k] * s;
                q = {q.x + box.axes[k].x * h, q.y + box.axes[k].y * h, q.z + box.axes[k].z * h, 0};
            }
            farthest = std::fmax(farthest, suppTestDot3(q, d));
        }
        // All eight corners were tried, so the maximum is exact up to rounding and can be compared
        // in both directions.
        EXPECT_NEAR(suppTestDot3(p, d), farthest, 1e-5f);

        support(cylinder, d, p);
        const Vector4 n = cylinder.axis;
        // (n.y, -n.x, 0) is perpendicular to n by construction. It would have zero length for an
        // axis along z, so a different cylinder axis here must keep an x or y part.
        const Vector4 e1 = suppTestUnit(n.y, -n.x, 0);
        const Vector4 e2 = cross(n, e1);
        farthest = -1e30f;
        for (int step = 0; step < kSuppTestRim; ++step) {
            const float angle = 6.2831853f * static_cast<float>(step) / kSuppTestRim;
            const float u = std::cos(angle) * cylinder.radius,
                        v = std::sin(angle) * cylinder.radius;
            for (float s : {-1.0f, 1.0f}) {
                const float h = s * cylinder.halfHeight;
                const Vector4 q{cylinder.centre.x + n.x * h + e1.x * u + e2.x * v,
                                cylinder.centre.y + n.y * h + e1.y * u + e2.y * v,
                                cylinder.centre.z + n.z * h + e1.z * u + e2.z * v, 0};
                farthest = std::fmax(farthest, suppTestDot3(q, d));
            }
        }
        // The rim is only sampled, every half degree, and can miss the true maximum by up to about
        // 0.75 * (1 - cos 0.25 deg) = 7e-6. Hence the check is in two parts: the point must lie
        // within the cylinder, and it must reach at least as far along d as the samples. Without
        // the first part a point beyond the surface would pass.
        const Vector4 rel{p.x - cylinder.centre.x, p.y - cylinder.centre.y, p.z - cylinder.centre.z,
                          0};
        const float along = suppTestDot3(rel, n);
        // Pythagoras: the squared distance from the axis is the squared length less the squared
        // part along it.
        const float radial2 = suppTestDot3(rel, rel) - along * along;
        EXPECT_LE(std::fabs(along), cylinder.halfHeight + 1e-5f);
        EXPECT_LE(radial2, cylinder.radius * cylinder.radius + 1e-4f);
        EXPECT_GE(suppTestDot3(p, d), farthest - 1e-5f);
    }
}

TEST(CollisionSupportTest, ZeroDirectionTakesTheNegativeSide) {
    Vector4 p;
    SCollisionBox box = suppTestTurnedBox();
    support(box, kSuppTestZero, p);
    collisionExpectNear4(p, {3, 0, -2, 0}, 0.0f);  // centre - sum halfExtent_i axis_i

    SCollisionSegment segment;
    segment.p0 = {1, 2, 3, 0};
    segment.p1 = {4, 5, 6, 0};
    support(segment, kSuppTestZero, p);
    collisionExpectNear4(p, segment.p0, 0.0f);

    // With d zero the added radius * d vanishes too, so the answer is the bare end e0 of the core,
    // not a point on the surface.
    support(suppTestCapsule({1, 0, 0, 0}), kSuppTestZero, p);
    collisionExpectNear4(p, {-1, 0, 0, 0}, 0.0f);

    support(SCollisionSphere{{1, 2, 3, 0}, 2.0f}, kSuppTestZero, p);
    collisionExpectNear4(p, {1, 2, 3, 0}, 0.0f);

    support(suppTestCylinder(kSuppTestZero, {0, 1, 0, 0}, 1, 1), kSuppTestZero, p);
    collisionExpectNear4(p, {0, -1, 0, 0}, 0.0f);

    SCollisionAABB aabb;
    // The maximum corner is the first argument and the minimum the second; the bounding box face
    // test below relies on the same order.
    aabb.set({1, 2, 3, 0}, {-1, -2, -3, 0});
    support(aabb, kSuppTestZero, p);
    collisionExpectNear4(p, aabb.min, 0.0f);

    // Neither start value is a valid answer, so an output left unwritten would fail the checks.
    int axis = -1;
    float sign = 0.0f;
    boxFaceInDirection(box.axes, kSuppTestZero, axis, sign);
    EXPECT_EQ(axis, 0);
    // Zero gives sign -1, whereas the all-NaN direction in the next test gives +1. The two
    // degenerate inputs share axis 0 but not the sign.
    EXPECT_EQ(sign, -1.0f);
}

// In the last row only d.x is NaN, yet NaN times 0 is NaN as well, so the dot products with all
// three axes are NaN and the 1 in z has no influence.
TEST(CollisionSupportFeatureTest, BoxFaceChoiceTiesAndNaN) {
    const SCollisionBox box = suppTestBox();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        Vector4 d;
        int axis;
        float sign;
    } cases[] = {
        {{0.5f, 0.5f, 0, 0}, 0, 1.0f},    // tie: the earlier axis
        {{-0.5f, 0.5f, 0, 0}, 0, -1.0f},  // tie of magnitudes across signs
        {{0, 0.5f, -0.5f, 0}, 1, 1.0f},     {{0.1f, -0.2f, 0.3f, 0}, 2, 1.0f},
        {{0.1f, -0.4f, 0.3f, 0}, 1, -1.0f}, {{0, 0, -1, 0}, 2, -1.0f},
        {{nan, nan, nan, 0}, 0, 1.0f},      {{nan, 0, 1, 0}, 0, 1.0f},
    };
    for (const auto& c : cases) {
        int axis = -1;
        float sign = 0.0f;
        boxFaceInDirection(box.axes, c.d, axis, sign);
        EXPECT_EQ(axis, c.axis) << c.d.x << " " << c.d.y << " " << c.d.z;
        EXPECT_EQ(sign, c.sign) << c.d.x << " " << c.d.y << " " << c.d.z;
    }
    // A NaN in the first dot product alone is replaced by the lowest float, so a later axis wins.
    const Vector4 axes[3] = {{nan, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    int axis = -1;
    float sign = 0.0f;
    // Here d itself holds no NaN, so only the first product is spoiled; the others are -0.25 and
    // 0.5, and axis 2 has the larger magnitude.
    boxFaceInDirection(axes, {0, -0.25f, 0.5f, 0}, axis, sign);
    EXPECT_EQ(axis, 2);
    EXPECT_EQ(sign, 1.0f);
}

TEST(CollisionSupportFeatureTest, BoxFaceCornersGoRoundTheFace) {
    const struct {
        SCollisionBox box;
        Vector4 d;
        Vector4 corners[4];
    } cases[] = {
        // base (1, 0, 0); then +-y 2 and +-z 3 in the order (+,+), (+,-), (-,-), (-,+).
        {suppTestBox(),
         {0.5f, 0.5f, 0, 0},
         {{1, 2, 3, 0}, {1, 2, -3, 0}, {1, -2, -3, 0}, {1, -2, 3, 0}}},
        // base (0, 0, -3); then +-x 1 and +-y 2.
        {suppTestBox(),
         {0, 0, -1, 0},
         {{1, 2, -3, 0}, {1, -2, -3, 0}, {-1, -2, -3, 0}, {-1, 2, -3, 0}}},
        // base (1, 2, 1); axis 1 is world -x (reach 2), axis 2 world z (reach 3).
        {suppTestTurnedBox(),
         {0, 1, 0, 0},
         {{-1, 2, 4, 0}, {-1, 2, -2, 0}, {3, 2, -2, 0}, {3, 2, 4, 0}}},
    };
    for (const auto& c : cases) {
        SCollisionFeature feature;
        featureInDirection(c.box, c.d, feature);
        ASSERT_EQ(feature.count, 4);
        // Comparing index by index fixes the order as well as the set of corners. Neighbours
        // differ in one sign only, which keeps the quadrilateral from crossing itself.
        for (int i = 0; i < 4; ++i) collisionExpectNear4(feature.points[i], c.corners[i], 0.0f);
    }
}

// Opposite faces list their corners in the same order: both x faces go through (y, z) as (1, 1),
// (3, 1), (3, 4), (1, 4). The winding therefore does not tell which way a face points. A zero
// direction gives the -x face.
TEST(CollisionSupportFeatureTest, BoundingBoxFaceForEachAxisAndSign) {
    SCollisionAABB aabb;
    aabb.set({2, 3, 4, 0}, {1, 1, 1, 0});
    const struct {
        Vector4 d;
        Vector4 corners[4];
    } cases[] = {
        {{1, 0, 0, 0}, {{2, 1, 1, 0}, {2, 3, 1, 0}, {2, 3, 4, 0}, {2, 1, 4, 0}}},
        {{-1, 0, 0, 0}, {{1, 1, 1, 0}, {1, 3, 1, 0}, {1, 3, 4, 0}, {1, 1, 4, 0}}},
        {{0, 1, 0, 0}, {{1, 3, 1, 0}, {2, 3, 1, 0}, {2, 3, 4, 0}, {1, 3, 4, 0}}},
        {{0, -1, 0, 0}, {{1, 1, 1, 0}, {2, 1, 1, 0}, {2, 1, 4, 0}, {1, 1, 4, 0}}},
        {{0, 0, 1, 0}, {{1, 1, 4, 0}, {1, 3, 4, 0}, {2, 3, 4, 0}, {2, 1, 4, 0}}},
        {{0, 0, -1, 0}, {{1, 1, 1, 0}, {1, 3, 1, 0}, {2, 3, 1, 0}, {2, 1, 1, 0}}},
        {kSuppTestZero, {{1, 1, 1, 0}, {1, 3, 1, 0}, {1, 3, 4, 0}, {1, 1, 4, 0}}},
    };
    for (const auto& c : cases) {
        SCollisionFeature feature;
        featureInDirection(aabb, c.d, feature);
        ASSERT_EQ(feature.count, 4);
        for (int i = 0; i < 4; ++i) collisionExpectNear4(feature.points[i], c.corners[i], 0.0f);
    }
}

TEST(CollisionSupportFeatureTest, CapsuleEdgeWhenLevelElseEndPoint) {
    const SCollisionCapsule level = suppTestCapsule({1, 0, 0, 0});
    SCollisionFeature feature;
    featureInDirection(level, {0, 1, 0, 0}, feature);
    ASSERT_EQ(feature.count, 2);
    collisionExpectNear4(feature.points[0], {-1, 0.5f, 0, 0}, kSuppTestNear);
    collisionExpectNear4(feature.points[1], {1, 0.5f, 0, 0}, kSuppTestNear);

    // 0.5 * 0.034899 / 2 is about 0.0087: a slope of 0.01 is not level, 0.008 is.
    const float c01 = std::sqrt(1.0f - 0.01f * 0.01f);
    // The x part is computed from the slope so that the axis stays of unit length, and axis . d
    // for d (0, 1, 0) is then the slope itself.
    const SCollisionCapsule steep = suppTestCapsule({c01, 0.01f, 0, 0});
    float m = 0.0f;
    EXPECT_FALSE(isAxisLevel(steep.axis, steep.halfLength, steep.radius, {0, 1, 0, 0}, m));
    EXPECT_FLOAT_EQ(m, 0.01f);
    featureInDirection(steep, {0, 1, 0, 0}, feature);
    ASSERT_EQ(feature.count, 1);
    collisionExpectNear4(feature.points[0], {c01, 0.51f, 0, 0}, kSuppTestNear);
    featureInDirection(steep, {0, -1, 0, 0}, feature);
    ASSERT_EQ(feature.count, 1);
    collisionExpectNear4(feature.points[0], {-c01, -0.51f, 0, 0}, kSuppTestNear);

    const float c008 = std::sqrt(1.0f - 0.008f * 0.008f);
    const SCollisionCapsule shallow = suppTestCapsule({c008, 0.008f, 0, 0});
    EXPECT_TRUE(isAxisLevel(shallow.axis, shallow.halfLength, shallow.radius, {0, 1, 0, 0}, m));
    featureInDirection(shallow, {0, 1, 0, 0}, feature);
    ASSERT_EQ(feature.count, 2);
    // The core shifted by the radius straight across the axis, towards d.
    const Vector4 mid{(feature.points[0].x + feature.points[1].x) * 0.5f,
                      (feature.points[0].y + feature.points[1].y) * 0.5f,
                      (feature.points[0].z + feature.points[1].z) * 0.5f, 0};
    // The capsule is centred on the origin, so the midpoint of the edge is just the offset from
    // the core: length 0.5, perpendicular to the axis, and on the side of d.
    EXPECT_NEAR(std::sqrt(suppTestDot3(mid, mid)), 0.5f, 1e-6f);
    EXPECT_NEAR(suppTestDot3(mid, shallow.axis), 0.0f, 1e-6f);
    EXPECT_GT(mid.y, 0.49f);
    collisionExpectNear4(feature.points[1], {mid.x + c008, mid.y + 0.008f, 0, 0}, 1e-6f);
}

// With no part of d across the axis the edge is undefined; the end point stands in for it.
TEST(CollisionSupportFeatureTest, CapsuleAndCylinderWithNothingAcrossTheAxisGiveOnePoint) {
    SCollisionFeature feature;
    featureInDirection(suppTestCapsule({1, 0, 0, 0}), kSuppTestZero, feature);
    ASSERT_EQ(feature.count, 1);
    collisionExpectNear4(feature.points[0], {-1, 0, 0, 0}, 0.0f);

    // Short and wide enough to count as level even along its own axis.
    featureInDirection(suppTestCapsule({0, 1, 0, 0}, 0.01f, 1.0f), {0, 1, 0, 0}, feature);
    ASSERT_EQ(feature.count, 1);
    collisionExpectNear4(feature.points[0], {0, 1.01f, 0, 0}, kSuppTestNear);

    featureInDirection(suppTestCylinder(kSuppTestZero, {0, 1, 0, 0}, 0.01f, 1.0f), {0, -1, 0, 0},
                       feature);
    ASSERT_EQ(feature.count, 1);
    collisionExpectNear4(feature.points[0], {0, -0.01f, 0, 0}, kSuppTestNear);

    featureInDirection(suppTestCylinder(kSuppTestZero, {0, 1, 0, 0}, 1, 1), kSuppTestZero, feature);
    ASSERT_EQ(feature.count, 1);
    collisionExpectNear4(feature.points[0], {0, -1, 0, 0}, 0.0f);
}

TEST(CollisionSupportFeatureTest, CylinderSideLineOrSupportPoint) {
    const SCollisionCylinder upright = suppTestCylinder({0, 0, 0, 0}, {0, 1, 0, 0}, 1, 1);
    SCollisionFeature feature;
    // The side line starts at the -axis end and finishes at the +axis end.
    featureInDirection(upright, {1, 0, 0, 0}, feature);
    ASSERT_EQ(feature.count, 2);
    collisionExpectNear4(feature.points[0], {1, -1, 0, 0}, kSuppTestNear);
    collisionExpectNear4(feature.points[1], {1, 1, 0, 0}, kSuppTestNear);

    const SCollisionCylinder moved = suppTestCylinder({1, 2, 3, 0}, {0, 0, 1, 0}, 2, 0.5f);
    featureInDirection(moved, suppTestUnit(-1, -1, 0), feature);
    ASSERT_EQ(feature.count, 2);
    const float r = 0.5f / std::sqrt(2.0f);
    collisionExpectNear4(feature.points[0], {1 - r, 2 - r, 1, 0}, kSuppTestNear);
    collisionExpectNear4(feature.points[1], {1 - r, 2 - r, 5, 0}, kSuppTestNear);

    featureInDirection(upright, {0, 1, 0, 0}, feature);
    ASSERT_EQ(feature.count, 1);
    collisionExpectNear4(feature.points[0], {0, 1, 0, 0}, kSuppTestNear);
    // Normalised, the slope along the axis is about 0.0995, well over the limit of 0.0174 for this
    // cylinder, so the single rim point of the + cap is returned.
    featureInDirection(upright, suppTestUnit(1, 0.1f, 0), feature);
    ASSERT_EQ(feature.count, 1);
    collisionExpectNear4(feature.points[0], {1, 1, 0, 0}, kSuppTestNear);
}

TEST(CollisionSupportFeatureTest, SegmentBothEndsWithinTheBoundInclusive) {
    SCollisionSegment segment;
    segment.p0 = {0, 0, 0, 0};
    segment.p1 = {2, 0, 0, 0};
    const float bound = kCollisionSmallTolerance;
    // The next float above the bound; paired with the bound itself it pins the comparison as
    // inclusive. The ends are 2 apart, so at the bound their dot products differ by twice that
    // value and both ends are still expected: the limit is not applied to the raw difference.
    const float over = std::nextafter(bound, 1.0f);
    const struct {
        Vector4 d;
        int count;
        const Vector4* first;
    } cases[] = {
        {{0, 1, 0, 0}, 2, &segment.p0},      {{bound, 1, 0, 0}, 2, &segment.p0},
        {{-bound, 1, 0, 0}, 2, &segment.p0}, {{over, 1, 0, 0}, 1, &segment.p1},
        {{-over, 1, 0, 0}, 1, &segment.p0},  {kSuppTestZero, 2, &segment.p0},
    };
    for (const auto& c : cases) {
        SCollisionFeature feature;
        featureInDirection(segment, c.d, feature);
        ASSERT_EQ(feature.count, c.count) << c.d.x;
        collisionExpectNear4(feature.points[0], *c.first, 0.0f);
        // The second point is part of the answer only when count is 2.
        if (c.count == 2) collisionExpectNear4(feature.points[1], segment.p1, 0.0f);
    }

    SCollisionFeature feature;
    featureInDirection(SCollisionSphere{{1, 2, 3, 0}, 2.0f}, {0, -1, 0, 0}, feature);
    ASSERT_EQ(feature.count, 1);
    collisionExpectNear4(feature.points[0], {1, 0, 3, 0}, 0.0f);
}

}  // namespace
}  // namespace mgfx
