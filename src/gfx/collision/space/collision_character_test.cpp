// Character bodies: contact planes, projection under the slope and slide limits, push-out,
// sweeps, obstacles of every kind, exclusions and the plane list.
#include "gfx/collision/space/collision_character.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gfx/collision/heightfield/height_field.h"
#include "gfx/collision/mesh/collision_mesh_test_support.h"
#include "gfx/collision/space/collision_space.h"
#include "testing/collision_mesh_writer.h"
#include "testing/collision_world_fixture.h"
#include "testing/expect_vector4.h"
#include "testing/height_field_writer.h"

namespace mgfx {
namespace {

// Checks the character body against a real collision world. The fixture makes one body and a list
// of obstacles, and the tests either append planes by hand and call the projection or resolve part
// alone, or place shapes at known distances and run the gather, the sweep or a whole step.
// Expected values follow from the geometry: the capsule has radius 0.5 and half segment 0.5, so a
// centre at y = 1 stands exactly on a floor at y = 0. Tests that loop over cases release the body,
// and any obstacles they made, before the next case, because the fixture tracks one body at a
// time.
constexpr float kCharTestDegrees = 0.017453292f;

// A world with one character body (upright capsule, half segment 0.5, radius 0.5) and the
// obstacles a test makes; the body's passes visit the obstacle list.
class CollisionCharacterTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(m_world.world(), nullptr); }
    // The body goes first, since it holds a plain pointer into m_obstacles. A test that releases
    // things itself must null m_body and clear the vector, or they would be released twice here.
    void TearDown() override {
        if (m_body != nullptr) m_body->release();
        for (CCollisionProxy* p : m_obstacles) p->release();
    }

    // Overwrites m_body without releasing the old one, so a loop has to release its body before
    // calling this again.
    CCollisionCharacter* body(const Vector4& centre, float radius = 0.5f) {
        SCollisionCapsule capsule;
        capsule.centre = centre;
        capsule.axis = Vector4{0, 1, 0, 0};
        capsule.halfLength = 0.5f;
        capsule.radius = radius;
        m_body = m_world->createCharacter(capsule);
        return m_body;
    }
    CCollisionProxy* add(CCollisionProxy* proxy) {
        EXPECT_NE(proxy, nullptr);
        if (proxy == nullptr) return nullptr;
        m_obstacles.push_back(proxy);
        // The body does not own the array, and push_back may have moved it, so the pointer and
        // count are handed over again after each addition. With no body yet the proxy is only
        // stored.
        if (m_body != nullptr) m_body->setObstacles(m_obstacles.data(), m_obstacles.size());
        return proxy;
    }
    // A box with half extents (2, 1, 2) whose top face passes through (0, top, 0), turned by
    // angle (degrees) about z.
    CCollisionProxy* addSlab(float top, float angle = 0.0f) {
        const float c = std::cos(angle * kCharTestDegrees);
        const float s = std::sin(angle * kCharTestDegrees);
        SCollisionBox box;
        box.axes[0] = Vector4{c, s, 0, 0};
        box.axes[1] = Vector4{-s, c, 0, 0};
        box.axes[2] = Vector4{0, 0, 1, 0};
        box.halfExtents = Vector4{2, 1, 2, 0};
        // The centre lies one half extent below the top point, against the turned normal (-s, c,
        // 0). For angle 30 and top 0.01 that gives about (0.5, -0.856, 0).
        box.centre = Vector4{s, top - c, 0, 0};
        return add(m_world->createBoxProxy(box));
    }
    // A wall box filling x >= face (half extents (1, 2, 4)), its face normal (-1, 0, 0).
    CCollisionProxy* addWall(float face) {
        SCollisionBox box;
        box.halfExtents = Vector4{1, 2, 4, 0};
        // The half extent along x is 1, so a face at 0.6 puts the centre at 1.6; the wall spans y
        // from -1 to 3.
        box.centre = Vector4{face + 1.0f, 1, 0, 0};
        return add(m_world->createBoxProxy(box));
    }
    static SCollisionContactPlane plane(const Vector4& normal, float depth) {
        // seen stays 0: a plane made here survives a gather only if a pass reports it again.
        SCollisionContactPlane p;
        p.normal = normal;
        p.depth = depth;
        return p;
    }

    z64test::ScopedCollisionWorld m_world;
    CCollisionCharacter* m_body = nullptr;
    std::vector<CCollisionProxy*> m_obstacles;
};

float charTestLength(const Vector4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
// The gap between a body of radius 0.5 at centre and the face {p : p . axis = face}.
float charTestGap(const Vector4& centre, const Vector4& axis, float face) {
    // Takes off only the radius, not the half segment, so it holds for a horizontal axis with the
    // capsule upright.
    return face - (centre.x * axis.x + centre.y * axis.y + centre.z * axis.z) - 0.5f;
}

// ---------------------------------------------------------------- body and factory

TEST_F(CollisionCharacterTest, CreationPlacesTheBodyAndReleaseGivesBackItsCapsule) {
    CCollisionCharacter* c = body(Vector4{1, 2, 3, 0});
    ASSERT_NE(c, nullptr);
    // The w of 0 given at creation does not come through: the position's w is 1.
    Z64_EXPECT_VEC4_EQ(c->getPosition(), 1.0f, 2.0f, 3.0f, 1.0f);
    EXPECT_EQ(c->proxy()->getShapeKind(), kCollisionShapeCapsule);
    EXPECT_EQ(c->parameter, 90.0f);
    EXPECT_EQ(c->slopeLimit, 90.0f);
    c->translate(Vector4{1, 0, -1, 0});
    Z64_EXPECT_VEC4_EQ(c->proxy()->getPosition(), 2.0f, 2.0f, 2.0f, 1.0f);
    Z64_EXPECT_VEC4_EQ(c->pendingOffset(), 0.0f, 0.0f, 0.0f, 0.0f);
    c->setPosition(Vector4{0, 5, 0, 1});
    Z64_EXPECT_VEC4_EQ(c->proxy()->getPosition(), 0.0f, 5.0f, 0.0f, 1.0f);

    CCollisionProxy* capsule = c->proxy();
    // The test's own reference keeps the capsule alive past the body's release, so its count can
    // still be read: 2 with the body, 1 without.
    capsule->addRef();
    ASSERT_EQ(capsule->getRefCount(), 2);
    m_body->release();
    m_body = nullptr;
    EXPECT_EQ(capsule->getRefCount(), 1);
    capsule->release();
}

TEST_F(CollisionCharacterTest, CreationFailsCleanlyWhenEitherAllocationFails) {
    SCollisionCapsule capsule;
    capsule.halfLength = 0.5f;
    capsule.radius = 0.5f;
    // Fails the k-th request of the call (the body's block, then the capsule's) until the
    // call needs no more than k requests.
    for (long k = 0; k < 8; ++k) {
        const long before = m_world.allocator().live();
        m_world.allocator().failAt(m_world.allocator().requests() + k);
        CCollisionCharacter* c = m_world->createCharacter(capsule);
        // Switches the failure off again, so that releasing the body and the next round's setup
        // run normally.
        m_world.allocator().failAt(-1);
        if (c != nullptr) {
            // Success at k = 0 would mean that the call went through although its first request
            // was set to fail.
            EXPECT_GT(k, 0);
            c->release();
            return;
        }
        // After a failed creation the number of live blocks is back where it was, so a body made
        // before the capsule's failure has been given back.
        EXPECT_EQ(m_world.allocator().live(), before) << k;
    }
    ADD_FAILURE() << "never created";
}

// ---------------------------------------------------------------- projection

TEST_F(CollisionCharacterTest, ProjectionTable) {
    const float c70 = std::cos(70.0f * kCharTestDegrees);
    const float s70 = std::sin(70.0f * kCharTestDegrees);
    struct Case {
        const char* name;
        std::vector<Vector4> normals;
        Vector4 offset;
        Vector4 expected;
        bool ground;
    };
    // Each expected vector is the offset less its part into the plane. For the ground slope that
    // part is -c70, so (0, -1, 0) becomes (s70 x c70, -s70 x s70, 0), about (0.321, -0.883, 0). In
    // the crease case the z plane faces along the motion, while floor and wall both oppose it and
    // leave only z.
    const Case cases[] = {
        {"floor", {{0, 1, 0, 0}}, {1, -1, 0, 0}, {1, 0, 0, 0}, true},
        {"wall head-on", {{-1, 0, 0, 0}}, {1, 0, 0, 0}, {0, 0, 0, 0}, false},
        {"leaving the wall", {{-1, 0, 0, 0}}, {-1, 0, 0.5f, 0}, {-1, 0, 0.5f, 0}, false},
        // Slope limit 85: 70 degrees from up is ground, 88 is not.
        {"ground slope", {{s70, c70, 0, 0}}, {0, -1, 0, 0}, {s70 * c70, -s70 * s70, 0, 0}, true},
        {"steep slope",
         {{std::sin(88 * kCharTestDegrees), std::cos(88 * kCharTestDegrees), 0, 0}},
         {0, 0, 1, 0},
         {0, 0, 1, 0},
         false},
        // Into both floor and wall: along their crease; a third plane never counts.
        {"crease", {{0, 0, 1, 0}, {0, 1, 0, 0}, {-1, 0, 0, 0}}, {1, -1, 1, 0}, {0, 0, 1, 0}, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CCollisionCharacter* c = body(Vector4{0, 0, 0, 0});
        ASSERT_NE(c, nullptr);
        // The default limit of 90 would take the 88 degree slope for ground; 85 puts it and the
        // upright walls clearly outside.
        c->slopeLimit = 85.0f;
        for (const Vector4& n : k.normals) ASSERT_TRUE(c->appendPlane(plane(n, -0.001f)));
        c->pendingOffset() = k.offset;
        const Vector4 p = c->projectMotion();
        EXPECT_NEAR(p.x, k.expected.x, 1e-5f);
        EXPECT_NEAR(p.y, k.expected.y, 1e-5f);
        EXPECT_NEAR(p.z, k.expected.z, 1e-5f);
        EXPECT_EQ(c->onGround(), k.ground);
        m_body->release();
        m_body = nullptr;
    }
}

TEST_F(CollisionCharacterTest, SlideLimitRefusesATurnTooFarFromTheWantedDirectionOnGround) {
    // The wall's normal makes 20 degrees with the reversed motion: the slide turns 70 degrees.
    const float c20 = std::cos(20.0f * kCharTestDegrees);
    const float s20 = std::sin(20.0f * kCharTestDegrees);
    for (const float limit : {60.0f, 90.0f}) {
        for (const bool floor : {true, false}) {
            SCOPED_TRACE(testing::Message() << "limit " << limit << " floor " << floor);
            CCollisionCharacter* c = body(Vector4{0, 1, 0, 0});
            ASSERT_NE(c, nullptr);
            c->parameter = limit;
            c->slopeLimit = 85.0f;
            if (floor) {
                ASSERT_TRUE(c->appendPlane(plane(Vector4{0, 1, 0, 0}, 0.0f)));
            }
            ASSERT_TRUE(c->appendPlane(plane(Vector4{-c20, 0, s20, 0}, 0.0f)));
            // Removing the part along the wall's normal leaves about (0.117, 0, 0.321): length
            // 0.342, turned 70 degrees from x. No obstacles are set, so only the appended planes
            // act on the motion.
            c->pendingOffset() = Vector4{1, 0, 0, 0};
            c->resolveMotion(false);
            const Vector4 m = c->pendingOffset();
            // The limit of 60 refuses the 70 degree turn only while the floor plane makes the body
            // grounded. Without the floor the same turn is accepted, and 90 accepts it in both
            // cases.
            if (limit == 60.0f && floor) {
                EXPECT_EQ(charTestLength(m), 0.0f);
            } else {
                ASSERT_GT(charTestLength(m), 0.1f);
                EXPECT_NEAR(m.x / charTestLength(m), std::cos(70.0f * kCharTestDegrees), 1e-4f);
                EXPECT_GT(m.z, 0.0f);
            }
            EXPECT_EQ(c->onGround(), floor);
            m_body->release();
            m_body = nullptr;
        }
    }
}

TEST_F(CollisionCharacterTest, PushOutCorrectsShallowAndDeepPenetration) {
    struct Case {
        float depth;
        float correction;
    };
    // The push-out leaves a little of the depth: 0.0006 of 0.003 and 0.001 of 0.01. The last
    // depth, 0.001, is below kContactTolerance and stays uncorrected.
    for (const Case k : {Case{-0.003f, 0.0024f}, Case{-0.01f, 0.009f}, Case{-0.001f, 0.0f}}) {
        SCOPED_TRACE(k.depth);
        CCollisionCharacter* c = body(Vector4{0, 1, 0, 0});
        ASSERT_NE(c, nullptr);
        ASSERT_TRUE(c->appendPlane(plane(Vector4{0, 1, 0, 0}, k.depth)));
        c->resolveMotion(false);
        EXPECT_NEAR(c->getPosition().y - 1.0f, k.correction, 1e-6f);
        EXPECT_NEAR(c->proxy()->getPosition().y - 1.0f, k.correction, 1e-6f);
        // The correction goes into the position and the capsule directly; it is not reported as
        // motion, which would otherwise carry over into the next step.
        Z64_EXPECT_VEC4_EQ(c->pendingOffset(), 0.0f, 0.0f, 0.0f, 0.0f);
        m_body->release();
        m_body = nullptr;
    }
}

// ---------------------------------------------------------------- sweeps

TEST_F(CollisionCharacterTest, SweepHitScalesTheMotionAndAnEarlyHitProjectsAgain) {
    // A floor plane is known; the wall's face lies t x 1 ahead of the capsule.
    for (const float t : {0.5f, 0.1f}) {
        SCOPED_TRACE(t);
        CCollisionCharacter* c = body(Vector4{0, 1, 0, 0});
        ASSERT_NE(c, nullptr);
        addWall(0.5f + t);
        ASSERT_TRUE(c->appendPlane(plane(Vector4{0, 1, 0, 0}, 0.0f)));
        c->pendingOffset() = Vector4{1, 0, 0, 0};
        // With the radius at 0.5 the gap to the face is t, and the offset has length 1 straight at
        // it, so the fraction returned equals t.
        EXPECT_NEAR(c->sweepAgainst(m_obstacles.back()), t, 1e-4f);
        // A sweep alone leaves the list as it was: its hit waits as a candidate at most.
        EXPECT_EQ(c->planeCount(), 1u);
        c->resolveMotion(false);
        // Both cases end at the wall. In the early case the second projection removes the x motion
        // left into the wall, so the total is still t.
        Z64_EXPECT_VEC4_NEAR(c->pendingOffset(), t, 0.0f, 0.0f, 0.0f, 1e-4f);
        // Only the early hit puts the wall into the plane list for the second projection.
        ASSERT_EQ(c->planeCount(), t < 0.2f ? 2u : 1u);
        bool wall = false;
        for (std::uint32_t i = 0; i < c->planeCount(); ++i) wall |= c->plane(i).normal.x < -0.999f;
        EXPECT_EQ(wall, t < 0.2f);
        m_body->release();
        m_body = nullptr;
        // Released after the body that pointed at it; clearing the vector keeps TearDown from
        // releasing it again.
        m_obstacles.back()->release();
        m_obstacles.clear();
    }
}

TEST_F(CollisionCharacterTest, AWallMetBySweepTurnsTheMotionAlongItAndStaysOut) {
    CCollisionCharacter* c = body(Vector4{0, 1, 0, 0});
    ASSERT_NE(c, nullptr);
    // A wall whose normal is (-cos 45, 0, sin 45), its face 0.05 ahead along that normal.
    SCollisionBox box;
    const float h = std::sqrt(0.5f);
    box.axes[0] = Vector4{h, 0, -h, 0};
    box.axes[1] = Vector4{0, 1, 0, 0};
    box.axes[2] = Vector4{h, 0, h, 0};
    box.halfExtents = Vector4{1, 2, 4, 0};
    // Distance of the box centre along its first axis: radius 0.5, gap 0.05, then the half extent
    // 1 behind the face.
    const float d = 0.5f + 0.05f + 1.0f;
    box.centre = Vector4{h * d, 1, -h * d, 0};
    add(m_world->createBoxProxy(box));
    // Against the normal (-h, 0, h) the offset has a part of -h; taking it away leaves (0.5, 0,
    // 0.5), which runs parallel to the wall.
    c->pendingOffset() = Vector4{1, 0, 0, 0};
    c->step(false);
    const Vector4 m = c->pendingOffset();
    EXPECT_NEAR(m.x, 0.5f, 1e-4f);  // turned along the wall
    EXPECT_NEAR(m.z, 0.5f, 1e-4f);
    // Brought up to the wall's face, not into it.
    EXPECT_NEAR(charTestGap(c->getPosition(), box.axes[0], 0.55f), 0.0f, 1e-3f);
}

TEST_F(CollisionCharacterTest, GlidingAlongAWallMillimetresAwaySweepsTheWholeMotion) {
    for (const float gap : {0.0015f, 0.003f}) {
        SCOPED_TRACE(gap);
        CCollisionCharacter* c = body(Vector4{0, 1, 0, 0});
        ASSERT_NE(c, nullptr);
        // Both gaps exceed the tolerance of about 0.0012, so the sweep does not count the capsule
        // as touching at the start. The first lies within the 0.0025 by which the contact pass
        // widens the radius, the second outside it.
        addWall(0.5f + gap);
        c->pendingOffset() = Vector4{0, 0, 2, 0};
        // The motion runs square to the gap, so the closing speed is 0, under the bound of 0.04 x
        // 2 plus the tolerance, and the sweep ends in its first round with exactly 1.
        EXPECT_EQ(c->sweepAgainst(m_obstacles[0]), 1.0f);
        c->step(false);
        Z64_EXPECT_VEC4_NEAR(c->getPosition(), 0.0f, 1.0f, 2.0f, 1.0f, 1e-6f);
        Z64_EXPECT_VEC4_NEAR(c->pendingOffset(), 0.0f, 0.0f, 2.0f, 0.0f, 1e-6f);
        m_body->release();
        m_body = nullptr;
        m_obstacles.back()->release();
        m_obstacles.clear();
    }
}

// ---------------------------------------------------------------- contact planes

TEST_F(CollisionCharacterTest, NoPlaneMovesByTheWholeOffsetAndLeavesTheGround) {
    CCollisionCharacter* c = body(Vector4{0, 0.99f, 0, 0});
    ASSERT_NE(c, nullptr);
    addSlab(0.0f);
    c->step(false);
    ASSERT_EQ(c->planeCount(), 1u);
    EXPECT_TRUE(c->onGround());
    c->setObstacles(nullptr, 0);
    c->pendingOffset() = Vector4{1, 2, 3, 0};
    // Read after the first step, because that step has pushed the body up from 0.99.
    const Vector4 before = c->getPosition();
    c->step(false);
    EXPECT_FALSE(c->onGround());
    // With no obstacles nothing reports the floor's plane again, so it is dropped before the
    // projection and cannot hold back the motion.
    EXPECT_EQ(c->planeCount(), 0u);
    Z64_EXPECT_VEC4_EQ(c->getPosition(), before.x + 1, before.y + 2, before.z + 3, 1.0f);
    Z64_EXPECT_VEC4_EQ(c->pendingOffset(), 1.0f, 2.0f, 3.0f, 0.0f);
}

TEST_F(CollisionCharacterTest, EveryObstacleKindGivesAnUpwardPlane) {
    CollisionTestMesh mesh(z64test::collisionMeshFloor(2, 4.0f), {}, false);
    ASSERT_TRUE(mesh.ok());
    CCollisionHeightFieldData* field =
        z64test::makeHeightField(z64test::heightFieldSlope(8, 8, 1.0f, 0.0f, 0.0f, 0.0f));
    ASSERT_NE(field, nullptr);
    SCollisionCapsule lying;
    // Centre -0.5 plus radius 0.5 puts the top of the lying capsule at y = 0, level with the other
    // surfaces.
    lying.centre = Vector4{0, -0.5f, 0, 0};
    lying.axis = Vector4{1, 0, 0, 0};
    lying.halfLength = 1.0f;
    lying.radius = 0.5f;
    SCollisionBox box;
    box.halfExtents = Vector4{2, 1, 2, 0};
    box.centre = Vector4{0, -1, 0, 0};
    // The floor scaled by 2 about the origin: depths are measured in the world.
    SCollisionMeshInstance doubled = mesh.instance();
    doubled.matrix = Matrix4{{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1}};
    // Must agree with the factor in the matrix above. Scaling about the origin leaves a floor at y
    // = 0 where it was.
    doubled.scale = 2.0f;
    struct Case {
        const char* name;
        CCollisionProxy* proxy;
        Vector4 at;
    };
    const Case cases[] = {
        {"mesh", m_world->createMeshProxyFromData(mesh.data()), {0, 0.99f, 0, 0}},
        {"scaled mesh", m_world->createMeshProxy(doubled), {0, 0.99f, 0, 0}},
        {"height field", m_world->createHeightFieldProxyFromData(field), {4, 0.99f, 4, 0}},
        {"box", m_world->createBoxProxy(box), {0, 0.99f, 0, 0}},
        {"capsule", m_world->createCapsuleProxy(lying), {0, 0.99f, 0, 0}},
    };
    field->release();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_NE(k.proxy, nullptr);
        m_obstacles.push_back(k.proxy);
        CCollisionCharacter* c = body(k.at);
        ASSERT_NE(c, nullptr);
        c->slopeLimit = 85.0f;
        // Only the current proxy is visited; the earlier ones still stand at the same height. The
        // pointer reaches into the vector, so it is good until the next push_back, and by then
        // this body has been released.
        c->setObstacles(&m_obstacles.back(), 1);
        c->gatherContacts(false);
        ASSERT_EQ(c->planeCount(), 1u);
        Z64_EXPECT_VEC4_NEAR(c->plane(0).normal, 0.0f, 1.0f, 0.0f, 0.0f, 1e-3f);
        // 0.01 deep, and the skin widens the radius by 0.0025.
        EXPECT_NEAR(c->plane(0).depth, -0.0125f, 1e-3f);
        // Standing still on it: pushed out, on ground, no motion.
        c->step(false);
        EXPECT_TRUE(c->onGround());
        EXPECT_GT(c->getPosition().y, k.at.y);
        EXPECT_NEAR(c->pendingOffset().x, 0.0f, 1e-6f);
        EXPECT_NEAR(c->pendingOffset().z, 0.0f, 1e-6f);
        m_body->release();
        m_body = nullptr;
    }
    // The mesh proxy goes before its data.
    for (CCollisionProxy* p : m_obstacles) p->release();
    // The local mesh is gone by the time TearDown runs, so the proxies cannot be left for it to
    // release.
    m_obstacles.clear();
}

TEST_F(CollisionCharacterTest, EveryObstacleKindStopsTheSweepHalfway) {
    CollisionTestMesh mesh(z64test::collisionMeshFloor(2, 4.0f), {}, false);
    ASSERT_TRUE(mesh.ok());
    CCollisionHeightFieldData* field =
        z64test::makeHeightField(z64test::heightFieldSlope(8, 8, 1.0f, 0.0f, 0.0f, 0.0f));
    ASSERT_NE(field, nullptr);
    SCollisionCapsule lying;
    lying.centre = Vector4{0, -0.5f, 0, 0};
    lying.axis = Vector4{1, 0, 0, 0};
    lying.halfLength = 1.0f;
    lying.radius = 0.5f;
    SCollisionBox box;
    box.halfExtents = Vector4{2, 1, 2, 0};
    box.centre = Vector4{0, -1, 0, 0};
    struct Case {
        const char* name;
        CCollisionProxy* proxy;
        Vector4 at;
    };
    // Each surface is at y = 0 and the capsule's lowest point 0.5 above it, falling by 1.
    const Case cases[] = {
        {"mesh", m_world->createMeshProxyFromData(mesh.data()), {0, 1.5f, 0, 0}},
        {"height field", m_world->createHeightFieldProxyFromData(field), {4, 1.5f, 4, 0}},
        {"box", m_world->createBoxProxy(box), {0, 1.5f, 0, 0}},
        {"capsule", m_world->createCapsuleProxy(lying), {0, 1.5f, 0, 0}},
    };
    field->release();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_NE(k.proxy, nullptr);
        m_obstacles.push_back(k.proxy);
        CCollisionCharacter* c = body(k.at);
        ASSERT_NE(c, nullptr);
        c->setObstacles(&m_obstacles.back(), 1);
        c->pendingOffset() = Vector4{0, -1, 0, 0};
        // The margin of 2e-3 allows for a sweep that stops within the contact tolerance of the
        // surface.
        EXPECT_NEAR(c->sweepAgainst(k.proxy), 0.5f, 2e-3f);
        // Moving away meets nothing.
        c->pendingOffset() = Vector4{0, 1, 0, 0};
        // The offset now points away from the surface, so there is no closing speed and the result
        // is exactly 1, not merely close to it.
        EXPECT_EQ(c->sweepAgainst(k.proxy), 1.0f);
        // The step lands the capsule on the surface, not into it and not short of it.
        c->pendingOffset() = Vector4{0, -1, 0, 0};
        c->step(false);
        EXPECT_NEAR(c->getPosition().y, 1.0f, 2e-3f);
        // The floor started 0.5 below, far beyond the widened radius, so the plane that grounds
        // the body can only have come from the sweep.
        EXPECT_TRUE(c->onGround());
        m_body->release();
        m_body = nullptr;
    }
    for (CCollisionProxy* p : m_obstacles) p->release();
    m_obstacles.clear();
}

TEST_F(CollisionCharacterTest, ContactsTwoDegreesApartMergeAndThreeStayTwo) {
    for (const float angle : {2.0f, 3.0f}) {
        SCOPED_TRACE(angle);
        // The flat slab is met 0.0125 deep, the turned one about 0.023.
        CCollisionCharacter* c = body(Vector4{0, 0.99f, 0, 0});
        ASSERT_NE(c, nullptr);
        addSlab(0.0f);
        // The lower core end is 0.48 above this slab's top point. At 2 degrees the depth is 0.5 -
        // 0.48 x cos 2, about 0.020, plus 0.0025 of widening.
        addSlab(0.01f, angle);
        // Gives the flat contact a plane to match, which leaves the turned slab to decide whether
        // there is one plane or two.
        ASSERT_TRUE(c->appendPlane(plane(Vector4{0, 1, 0, 0}, -0.01f)));
        c->gatherContacts(false);
        // The two angles stand on either side of kSamePlaneCos, 0.99881: cos 2 is about 0.99939
        // and merges, cos 3 about 0.99863 and stays apart.
        const float cosine = std::cos(angle * kCharTestDegrees);
        if (angle == 2.0f) {
            // The deeper record replaced the merged plane's normal and depth.
            ASSERT_EQ(c->planeCount(), 1u);
            EXPECT_NEAR(c->plane(0).normal.y, cosine, 1e-4f);
            EXPECT_LT(c->plane(0).depth, -0.02f);
        } else {
            ASSERT_EQ(c->planeCount(), 2u);
            EXPECT_NEAR(c->plane(0).normal.y, 1.0f, 1e-5f);
            EXPECT_NEAR(c->plane(1).normal.y, cosine, 1e-4f);
        }
        m_body->release();
        m_body = nullptr;
        for (CCollisionProxy* p : m_obstacles) p->release();
        m_obstacles.clear();
    }
}

TEST_F(CollisionCharacterTest, UnseenPlanesGoAndOnlyTheDeepestNewContactComesIn) {
    CCollisionCharacter* c = body(Vector4{0, 0.99f, 0, 0});
    ASSERT_NE(c, nullptr);
    addSlab(0.0f);
    addSlab(0.01f, 30.0f);
    // No obstacle gives this normal, so the plane goes despite its large depth.
    ASSERT_TRUE(c->appendPlane(plane(Vector4{1, 0, 0, 0}, -0.5f)));
    c->gatherContacts(false);
    // Both slabs are new contacts, but there is one candidate for the contact pass. The turned
    // slab takes it, about 0.087 deep against 0.0125 for the flat one.
    ASSERT_EQ(c->planeCount(), 1u);
    EXPECT_NEAR(c->plane(0).normal.y, std::cos(30.0f * kCharTestDegrees), 1e-3f);
    c->gatherContacts(false);
    // Now matched, the deeper one hides the flat contact, which never enters.
    EXPECT_EQ(c->planeCount(), 1u);
}

TEST_F(CollisionCharacterTest, ExcludedProxiesAndTheOwnCapsuleAreSkipped) {
    CCollisionCharacter* c = body(Vector4{0, 0.99f, 0, 0});
    ASSERT_NE(c, nullptr);
    c->setGroup(1u << 4);
    // A mask names groups to leave out: bit 10 here matches the wall's group below, so the pair is
    // skipped.
    c->setMask(1u << 10);
    CCollisionProxy* floor = addSlab(0.0f);
    CCollisionProxy* wall = addWall(0.6f);
    wall->setGroup(1u << 10);
    add(c->proxy());
    // TearDown releases whatever is in m_obstacles, and the capsule is now among them, so it needs
    // a reference besides the body's.
    c->proxy()->addRef();
    c->pendingOffset() = Vector4{1, 0, 0, 0};
    // Without the exclusion the wall would be met at 0.1, as its face is at 0.6 and the radius is
    // 0.5.
    EXPECT_EQ(c->sweepAgainst(wall), 1.0f);
    EXPECT_EQ(c->sweepAgainst(c->proxy()), 1.0f);
    c->step(false);
    // Only the floor: the body walks through the excluded wall.
    ASSERT_EQ(c->planeCount(), 1u);
    EXPECT_NEAR(c->pendingOffset().x, 1.0f, 1e-5f);
    // The exclusion works from the other side too.
    floor->setMask(1u << 4);
    // The floor's mask now names the body's group, although the body's own mask does not name the
    // floor's; one side is enough to exclude the pair.
    c->gatherContacts(false);
    EXPECT_EQ(c->planeCount(), 0u);
}

TEST_F(CollisionCharacterTest, TheContactPassWidensTheRadiusAndPutsItBack) {
    // 0.002 above the floor: only the widened capsule (+0.0025) touches it.
    CCollisionCharacter* c = body(Vector4{0, 1.002f, 0, 0}, 0.5f);
    ASSERT_NE(c, nullptr);
    addSlab(0.0f);
    c->gatherContacts(false);
    EXPECT_EQ(c->planeCount(), 1u);
    // Compared exactly, so even a rounding remainder from widening and narrowing the radius would
    // show.
    EXPECT_EQ(c->proxy()->description<SCollisionCapsule>().radius, 0.5f);
    c->step(false);
    EXPECT_EQ(c->proxy()->description<SCollisionCapsule>().radius, 0.5f);
}

TEST_F(CollisionCharacterTest, PlaneListGrowsBy64AndAFailedGrowthLeavesTheStepGoing) {
    CCollisionCharacter* c = body(Vector4{0, 0.99f, 0, 0});
    ASSERT_NE(c, nullptr);
    for (int i = 0; i < 65; ++i) {
        ASSERT_TRUE(c->appendPlane(plane(Vector4{0, 1, 0, 0}, 0.0f)));
        // Equal normals are not merged by appendPlane, so the 65th call is the one that outgrows
        // the first block of 64.
        EXPECT_EQ(c->planeCapacity(), i < 64 ? 64u : 128u) << i;
    }
    // m_body is not nulled here because the next line gives it the new body.
    m_body->release();

    c = body(Vector4{0, 0.99f, 0, 0});
    ASSERT_NE(c, nullptr);
    m_world.failNextAllocation();
    EXPECT_FALSE(c->appendPlane(plane(Vector4{0, 1, 0, 0}, 0.0f)));
    // A failed growth leaves both count and capacity at 0, so a later append can try again.
    EXPECT_EQ(c->planeCount(), 0u);
    EXPECT_EQ(c->planeCapacity(), 0u);
    // The floor's plane cannot be stored: the body moves as if it met nothing.
    addSlab(0.0f);
    m_world.failNextAllocation();
    c->pendingOffset() = Vector4{0.5f, 0, 0, 0};
    c->step(false);
    EXPECT_EQ(c->planeCount(), 0u);
    EXPECT_NEAR(c->getPosition().x, 0.5f, 1e-6f);
    // The next step stores it.
    c->step(false);
    // The pending offset still holds the 0.5 just made, so this step goes on to about x = 1, where
    // the slab, reaching to x = 2, is still underneath.
    EXPECT_EQ(c->planeCount(), 1u);
}

TEST_F(CollisionCharacterTest, InASpaceThePassesVisitItsMembers) {
    CCollisionCharacter* c = body(Vector4{0, 0.99f, 0, 0});
    ASSERT_NE(c, nullptr);
    c->slopeLimit = 85.0f;
    CCollisionSpace* space = m_world->createSpace(8, nullptr);
    ASSERT_NE(space, nullptr);
    // The floor, then a wall turned 45 degrees whose face is 0.05 ahead along its normal.
    ASSERT_TRUE(space->addProxy(addSlab(0.0f)));
    SCollisionBox box;
    const float h = std::sqrt(0.5f);
    box.axes[0] = Vector4{h, 0, -h, 0};
    box.axes[1] = Vector4{0, 1, 0, 0};
    box.axes[2] = Vector4{h, 0, h, 0};
    box.halfExtents = Vector4{1, 2, 4, 0};
    // 1.55 is radius 0.5, gap 0.05 and half extent 1, measured along the box's first axis.
    box.centre = Vector4{h * 1.55f, 1, -h * 1.55f, 0};
    ASSERT_TRUE(space->addProxy(add(m_world->createBoxProxy(box))));
    ASSERT_TRUE(space->addCharacter(c));
    EXPECT_EQ(c->space(), space);
    // add() gave the body this same obstacle list. Emptying it makes sure that the planes found
    // below come from the space's members.
    c->setObstacles(nullptr, 0);
    c->pendingOffset() = Vector4{1, 0, 0, 0};
    c->step(true);
    EXPECT_TRUE(c->onGround());
    // The floor is found by the contact pass; the wall, 0.05 away and out of reach of the widened
    // radius, by the sweep.
    EXPECT_EQ(c->planeCount(), 2u);
    EXPECT_NEAR(c->pendingOffset().x, 0.5f, 1e-3f);
    EXPECT_NEAR(c->pendingOffset().z, 0.5f, 1e-3f);
    EXPECT_NEAR(charTestGap(c->getPosition(), box.axes[0], 0.55f), 0.0f, 1e-3f);
    // Takes the body out before the space is released, and checks that both the recorded space and
    // the capsule's membership are gone.
    space->removeCharacter(c);
    EXPECT_EQ(c->space(), nullptr);
    EXPECT_FALSE(space->contains(c->proxy()));
    space->release();
}

}  // namespace
}  // namespace mgfx
