// Tests of the height field's capsule sweep: falls, rests, lifts and slides over flat and sloped
// ground, the approach limit on grazing motions, the choice among triangles and the normal that
// comes back without a hit.
#include "gfx/collision/heightfield/height_field_sweep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "gfx/collision/collision_test_expect.h"
#include "gfx/collision/heightfield/height_field.h"
#include "gfx/collision/shape/collision_shape.h"
#include "testing/height_field_writer.h"

namespace hf_sweep_test {

using mgfx::CCollisionHeightFieldData;
using mgfx::SCollisionCapsule;
using mgfx::SCollisionHeightField;
using mgfx::SCollisionTriangle;

// Holds one reference on a writer-made field.
struct HfswField {
    CCollisionHeightFieldData* data = nullptr;
    explicit HfswField(const z64test::HeightFieldSource& source)
        : data(z64test::makeHeightField(source)) {}
    ~HfswField() {
        if (data != nullptr) data->release();
    }
    HfswField(const HfswField&) = delete;
    HfswField& operator=(const HfswField&) = delete;
};

// A capsule of the given core half length and radius along axis, centred at (x, y, z).
SCollisionCapsule hfswCapsule(float x, float y, float z, float halfLength, float radius,
                              const Vector4& axis = {0, 1, 0, 0}) {
    SCollisionCapsule c;
    c.centre = {x, y, z, 0.0f};
    c.axis = axis;
    c.halfLength = halfLength;
    c.radius = radius;
    return c;
}

// World height of the surface under (x, z).
float hfswSurface(const CCollisionHeightFieldData* data, float x, float z) {
    return data->heightAt(x, z) - data->offsetY();
}

struct HfswResult {
    bool hit = false;
    float time = -1.0f;
    Vector4 normal{0, 0, 0, 0};
};

HfswResult hfswSweep(const CCollisionHeightFieldData* data, const SCollisionCapsule& capsule,
                     const Vector4& m, const Vector4& normalIn = {0, 0, 0, 0}) {
    HfswResult r;
    r.normal = normalIn;
    r.hit = data->sweepCapsule(r.time, r.normal, capsule, m);
    return r;
}

// A vertical capsule (core half length 0.5, radius 0.3) whose bottom is gap above flat ground of
// height 2 at (x, z); a negative gap sinks it in.
SCollisionCapsule hfswStanding(const CCollisionHeightFieldData* data, float gap, float x = 3.3f,
                               float z = 4.6f) {
    return hfswCapsule(x, hfswSurface(data, x, z) + gap + 0.8f, z, 0.5f, 0.3f);
}

TEST(CollisionHeightFieldSweepFlat, FallFromHeightStopsHalfWayOnTheGround) {
    HfswField field(z64test::heightFieldFlat(8, 8, 1.0f, 2.0f));
    ASSERT_NE(field.data, nullptr);
    for (const float h : {0.25f, 1.0f, 3.0f}) {
        const SCollisionCapsule capsule = hfswStanding(field.data, h);
        const HfswResult r = hfswSweep(field.data, capsule, {0.0f, -2.0f * h, 0.0f, 0.0f});
        EXPECT_TRUE(r.hit) << h;
        EXPECT_NEAR(r.time, 0.5f, 0.002f) << h;
        collisionExpectNear4(r.normal, {0, 1, 0, 0}, 1e-5f, "normal");
        // The capsule at the time found touches the ground and does not sink into it.
        const float bottom = capsule.centre.y - 2.0f * h * r.time - 0.8f;
        EXPECT_NEAR(bottom, 2.0f, 0.0013f) << h;
        EXPECT_GE(bottom, 2.0f - 1e-4f) << h;
    }
}

TEST(CollisionHeightFieldSweepFlat, MotionsThatDoNotReachOrFaceTheGroundMissIt) {
    HfswField field(z64test::heightFieldFlat(8, 8, 1.0f, 2.0f));
    ASSERT_NE(field.data, nullptr);
    struct Case {
        const char* what;
        float gap;
        Vector4 m;
    };
    const Case cases[] = {
        {"horizontal, just above", 0.0005f, {0.6f, 0.0f, -0.4f, 0.0f}},
        {"horizontal, sunk in", -0.1f, {0.6f, 0.0f, 0.0f, 0.0f}},
        {"up and away", 0.5f, {0.0f, 1.0f, 0.0f, 0.0f}},
        {"up from inside", -0.1f, {0.1f, 0.5f, 0.0f, 0.0f}},
        {"down, falls short", 1.0f, {0.0f, -0.9f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        const HfswResult r = hfswSweep(field.data, hfswStanding(field.data, c.gap), c.m);
        EXPECT_FALSE(r.hit) << c.what;
        EXPECT_EQ(r.time, 1.0f) << c.what;
    }
}

TEST(CollisionHeightFieldSweepFlat, CapsuleRestingInTheGroundIsHitAtOnceWhenMovingDown) {
    HfswField field(z64test::heightFieldFlat(8, 8, 1.0f, 2.0f));
    ASSERT_NE(field.data, nullptr);
    for (const Vector4& m : {Vector4{0, -0.5f, 0, 0}, Vector4{0.3f, -0.2f, 0.1f, 0}}) {
        const HfswResult r = hfswSweep(field.data, hfswStanding(field.data, -0.1f), m);
        EXPECT_TRUE(r.hit);
        EXPECT_EQ(r.time, 0.0f);
        collisionExpectNear4(r.normal, {0, 1, 0, 0}, 1e-5f, "normal");
    }
}

TEST(CollisionHeightFieldSweepFlat, GrazingMotionBelowTheApproachLimitPassesThrough) {
    // Cells of 10 keep the whole motion over the triangle under the capsule. Each motion drops
    // 0.05, deeper than the 0.01 gap: the capsule reaches the ground, but only a drop above 4% of
    // the length (plus the tolerance) counts as approaching.
    HfswField field(z64test::heightFieldFlat(8, 8, 10.0f, 2.0f));
    ASSERT_NE(field.data, nullptr);
    struct Case {
        float run;
        bool hit;
    };
    const Case cases[] = {{0.5f, true}, {1.0f, true}, {1.3f, false}, {2.0f, false}};
    for (const Case& c : cases) {
        const Vector4 m{-c.run, -0.05f, 0.0f, 0.0f};
        const HfswResult r =
            hfswSweep(field.data, hfswStanding(field.data, 0.01f, 33.0f, 46.0f), m);
        EXPECT_EQ(r.hit, c.hit) << c.run;
        if (c.hit) {
            EXPECT_NEAR(r.time, 0.2f, 0.002f) << c.run;
            collisionExpectNear4(r.normal, {0, 1, 0, 0}, 1e-5f, "normal");
        } else {
            EXPECT_EQ(r.time, 1.0f) << c.run;
        }
    }
}

TEST(CollisionHeightFieldSweepSlope, FallOntoASlopeStopsAtTheTouchWithTheSlopeNormal) {
    // Ground h = 1 + 0.5 x under a ball (a capsule without core length) of radius 0.4; offsets
    // move the grid, and the description answers as its data object does.
    HfswField field(z64test::heightFieldSlope(8, 8, 1.0f, 1.0f, 0.5f, 0.0f));
    ASSERT_NE(field.data, nullptr);
    field.data->setOffset(2.0f, 0.5f, -1.0f);
    SCollisionHeightField description;
    description.data = field.data;
    description.refresh();

    const float x = 2.3f, z = 4.4f, radius = 0.4f;
    const float lift = 1.0f;  // centre above the surface straight below it
    const SCollisionCapsule ball =
        hfswCapsule(x, hfswSurface(field.data, x, z) + lift, z, 0.0f, radius, {1, 0, 0, 0});
    const Vector4 m{0.0f, -2.0f, 0.0f, 0.0f};
    const float ny = 1.0f / std::sqrt(1.25f);
    // The ball's distance from the plane is lift * ny; it closes at |m| ny per unit of time.
    const float expected = (lift * ny - radius) / (2.0f * ny);

    HfswResult r;
    r.hit = description.sweepCapsule(r.time, r.normal, ball, m);
    EXPECT_TRUE(r.hit);
    EXPECT_NEAR(r.time, expected, 0.001f);
    collisionExpectNear4(r.normal, {-0.5f * ny, ny, 0.0f, 0.0f}, 1e-4f, "normal");

    const HfswResult direct = hfswSweep(field.data, ball, m);
    EXPECT_EQ(direct.hit, r.hit);
    EXPECT_EQ(direct.time, r.time);
    collisionExpectSame4(direct.normal, r.normal);
}

TEST(CollisionHeightFieldSweepSlope, CapsuleWithoutRadiusTakesTheFaceNormal) {
    HfswField field(z64test::heightFieldSlope(8, 8, 1.0f, 1.0f, 0.5f, 0.0f));
    ASSERT_NE(field.data, nullptr);
    const float x = 3.6f, z = 2.2f;
    // A vertical segment whose lower end is 0.5 above the surface, falling by 1.
    const SCollisionCapsule segment =
        hfswCapsule(x, hfswSurface(field.data, x, z) + 0.75f, z, 0.25f, 0.0f);
    const HfswResult r = hfswSweep(field.data, segment, {0.0f, -1.0f, 0.0f, 0.0f});
    EXPECT_TRUE(r.hit);
    EXPECT_NEAR(r.time, 0.5f, 0.002f);
    const float ny = 1.0f / std::sqrt(1.25f);
    collisionExpectNear4(r.normal, {-0.5f * ny, ny, 0.0f, 0.0f}, 1e-4f, "normal");
}

TEST(CollisionHeightFieldSweepChoice, EarliestTouchWinsAndTheFirstOnATie) {
    const SCollisionCapsule ball = hfswCapsule(0.0f, 0.0f, 0.0f, 0.0f, 0.5f);
    const Vector4 down{0.0f, -1.0f, 0.0f, 0.0f};
    // Floors facing up under the ball: flat at -2 and tilted towards +x at about -1.
    const SCollisionTriangle flat =
        collisionTestTriangle({-3, -2, -3, 0}, {-3, -2, 3, 0}, {3, -2, -3, 0});
    const SCollisionTriangle tilted =
        collisionTestTriangle({-3, -2, -3, 0}, {-3, -2, 3, 0}, {3, 0, 0, 0});
    ASSERT_GT(tilted.plane.y, 0.0f);
    ASSERT_LT(tilted.plane.x, 0.0f);
    for (const bool tiltedFirst : {false, true}) {
        const SCollisionTriangle set[2] = {tiltedFirst ? tilted : flat,
                                           tiltedFirst ? flat : tilted};
        float t = -1.0f;
        Vector4 n{0, 0, 0, 0};
        EXPECT_TRUE(mgfx::sweepCapsuleTriangles(t, n, set, 2, ball, {0.0f, -2.0f, 0.0f, 0.0f}));
        float alone = -1.0f;
        Vector4 aloneNormal{0, 0, 0, 0};
        ASSERT_TRUE(mgfx::sweepCapsuleTriangles(alone, aloneNormal, &tilted, 1, ball,
                                                {0.0f, -2.0f, 0.0f, 0.0f}));
        EXPECT_EQ(t, alone) << tiltedFirst;
        collisionExpectSame4(n, aloneNormal);
        EXPECT_LT(alone, 0.75f);  // the flat floor is reached at 0.75
    }

    // Two faces of a valley the ball already sinks into: both touch at time 0, and the first in
    // order keeps the hit whichever it is.
    const SCollisionTriangle left =
        collisionTestTriangle({-2, 1, -2, 0}, {-2, 1, 2, 0}, {0.5f, -0.6f, 0, 0});
    const SCollisionTriangle right =
        collisionTestTriangle({2, 1, 2, 0}, {2, 1, -2, 0}, {-0.5f, -0.6f, 0, 0});
    ASSERT_GT(left.plane.x, 0.0f);
    ASSERT_LT(right.plane.x, 0.0f);
    for (const bool leftFirst : {false, true}) {
        const SCollisionTriangle set[2] = {leftFirst ? left : right, leftFirst ? right : left};
        float t = -1.0f;
        Vector4 n{0, 0, 0, 0};
        EXPECT_TRUE(mgfx::sweepCapsuleTriangles(t, n, set, 2, ball, down));
        EXPECT_EQ(t, 0.0f);
        EXPECT_GT(n.y, 0.0f);
        if (leftFirst) {
            EXPECT_GT(n.x, 0.1f);
        } else {
            EXPECT_LT(n.x, -0.1f);
        }
    }
}

TEST(CollisionHeightFieldSweepNoHit, NormalIsTheCallersNormalisedAndTimeIsOne) {
    HfswField field(z64test::heightFieldFlat(8, 8, 1.0f, 2.0f));
    ASSERT_NE(field.data, nullptr);
    const SCollisionCapsule capsule = hfswStanding(field.data, 0.5f);
    struct Case {
        const char* what;
        Vector4 m;
    };
    const Case cases[] = {{"up", {0, 1, 0, 0}},
                          {"zero", {0, 0, 0, 0}},
                          {"not finite", {NAN, -1, 0, 0}},
                          {"endless", {0, -INFINITY, 0, 0}}};
    for (const Case& c : cases) {
        const HfswResult r = hfswSweep(field.data, capsule, c.m, {3.0f, 0.0f, -4.0f, 7.0f});
        EXPECT_FALSE(r.hit) << c.what;
        EXPECT_EQ(r.time, 1.0f) << c.what;
        collisionExpectNear4(r.normal, {0.6f, 0.0f, -0.8f, 7.0f}, 1e-6f, c.what);
    }
    // A zero vector has no direction and stays zero; a description without data hits nothing.
    const HfswResult zero = hfswSweep(field.data, capsule, {0, 1, 0, 0});
    collisionExpectSame4(zero.normal, {0, 0, 0, 0});
    SCollisionHeightField empty;
    float t = -1.0f;
    Vector4 n{0, 2, 0, 0};
    EXPECT_FALSE(empty.sweepCapsule(t, n, capsule, {0, -5, 0, 0}));
    EXPECT_EQ(t, 1.0f);
    collisionExpectSame4(n, {0, 1, 0, 0});
}

}  // namespace hf_sweep_test
