// Tests of the collision scene: character capsules, membership, the frame pass, each scene's own
// change flag, collision data loading, and real queries checked against brute force, all on a real
// collision world and space; and the engine's world with the resource service's collision loads.
#include "scene/collision/collision_scene.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "gfx/collision/heightfield/height_field.h"
#include "gfx/collision/mesh/collision_mesh_data.h"
#include "gfx/collision/mesh/collision_mesh_instance.h"
#include "gfx/collision/space/collision_character.h"
#include "gfx/collision/space/collision_space.h"
#include "gfx/collision/world/collision_height_grid.h"
#include "gfx/collision/world/collision_object_set.h"
#include "gfx/collision/world/collision_proxy.h"
#include "gfx/collision/world/collision_world.h"
#include "scene/collision/collision_engine_world.h"
#include "system/files/resource_requests.h"
#include "system/files/resource_service_test_support.h"
#include "system/mgfx/system_test_support.h"
#include "testing/collision_mesh_writer.h"
#include "testing/collision_world_fixture.h"
#include "testing/known_answer.h"
#include "testing/package_writer.h"
#include "testing/resource_archive_writer.h"

namespace vantor {
namespace {

// The same value heightBelow returns for no answer. The tests compare it exactly, as it is passed
// through without arithmetic.
constexpr float kSceneTestNoHeight = 3.4028235e38f;

using SceneBytes = std::vector<std::uint8_t>;

// A flat 10 by 10 square at height lift, from the origin towards positive x and z, cut into two
// triangles. Their winding makes the face normals point down.
SceneBytes sceneTestMesh(float lift) {
    return z64test::collisionMeshFile(
        {{{0, lift, 0}, {10, lift, 0}, {10, lift, 10}, {0, lift, 10}}, {{0, 1, 2}, {0, 2, 3}}});
}

// Holds one data reference for a test.
struct SceneTestData {
    explicit SceneTestData(const SceneBytes& bytes)
        : data(VNCollisionData::create(bytes.data(), static_cast<std::uint32_t>(bytes.size()))) {}
    // Drops the test's reference at the end of the scope. The null check covers data that could
    // not be created.
    ~SceneTestData() {
        if (data != nullptr) data->release();
    }
    VNCollisionData* data;
};

// Members are destroyed in reverse order, so the scene goes before the world that made its proxies
// and space.
class CollisionSceneSpaceTest : public ::testing::Test {
protected:
    z64test::ScopedCollisionWorld world;
    VNCollisionScene scene;
    // Borrowed from the scene, which owns the space; the tests must not release it.
    mgfx::CCollisionSpace* space = nullptr;

    void SetUp() override {
        scene.createWorld();
        space = scene.space();
        // A fatal failure in SetUp keeps the test body from running with a null space.
        ASSERT_NE(space, nullptr);
    }
};

TEST(CollisionScene, CharacterCapsulesFollowTheHalfSegmentRule) {
    struct Case {
        // The inputs, then the half segment and the y offset expected of them.
        float height, radius, halfSegment, offsetY;
    };
    z64test::ScopedCollisionWorld world;
    ASSERT_NE(world.world(), nullptr);
    // The first case takes the plain path, 90 - 30 = 60 with offset -(60 + 30) = -90. The second
    // leaves 1 - 0.5 = 0.5, not above 1, so the half segment is the full half height 1 and the
    // offset -1.5.
    for (const Case& c : {Case{180, 30, 60, -90}, Case{2, 0.5f, 1, -1.5f}}) {
        SCOPED_TRACE(c.height);
        VNCollisionScene scene;
        scene.createWorld();
        VNCollisionObject* body = scene.addCharacter({10, 5, -3, 0}, c.height, c.radius, 0.25f, 16);
        ASSERT_NE(body, nullptr);
        mgfx::CCollisionCharacter* character = body->character();
        ASSERT_NE(character, nullptr);
        EXPECT_EQ(body->proxy(), nullptr);
        const auto& capsule = character->proxy()->description<mgfx::SCollisionCapsule>();
        EXPECT_FLOAT_EQ(capsule.halfLength, c.halfSegment);
        EXPECT_FLOAT_EQ(capsule.radius, c.radius);
        // The centre stands half the height above the feet at y 5, so at 95 and at 6. It uses the
        // height and not the half segment, so the second case's longer capsule does not raise it.
        EXPECT_FLOAT_EQ(character->getPosition().y, 5 + c.height / 2);
        EXPECT_FLOAT_EQ(character->getPosition().x, 10);
        EXPECT_EQ(body->offset().x, 0.0f);
        EXPECT_FLOAT_EQ(body->offset().y, c.offsetY);
        EXPECT_EQ(body->offset().z, 0.0f);
        EXPECT_EQ(body->offset().w, 0.0f);
        EXPECT_EQ(body->getGroup(), 16u);
        EXPECT_EQ(character->getMask(), 0x3fffc00u);
        EXPECT_EQ(character->parameter, 0.25f);
        EXPECT_EQ(character->slopeLimit, 85.0f);
        EXPECT_EQ(body->getShapeKind(), 3);
        const Vector4 q = body->getOrientation();
        EXPECT_EQ(q.w, 1.0f);

        // The w of 7 is there to be dropped: the character's position reads back with w 1, and the
        // object's with w 0.
        body->setPosition({1, 20, 2, 7});
        const Vector4 placed = character->getPosition();
        // Placing at y 20 lifts the centre by the offset, to 110 in the first case and 21.5 in the
        // second.
        EXPECT_FLOAT_EQ(placed.y, 20 - c.offsetY);
        EXPECT_EQ(placed.x, 1.0f);
        EXPECT_EQ(placed.z, 2.0f);
        EXPECT_EQ(placed.w, 1.0f);
        EXPECT_EQ(body->getPosition().w, 0.0f);
        EXPECT_TRUE(scene.space()->contains(character->proxy()));
    }
}

TEST(CollisionScene, StepRunsThePassWithTheThreadingSwitch) {
    // A parallel world, so that the switch reaches the broad phase.
    z64test::ScopedCollisionWorld world(256, 1, true);
    VNCollisionScene scene;
    scene.createWorld();
    mgfx::CCollisionSpace* space = scene.space();
    ASSERT_NE(space, nullptr);
    // createWorld has installed a callback for both kinds on slot 0, and each must answer 1 when
    // invoked.
    for (std::uint32_t kind = 0; kind < 2; ++kind) {
        const mgfx::SCollisionCallbackEntry entry = space->callback(0, kind);
        EXPECT_EQ(entry.mode, 1u);
        ASSERT_NE(entry.callback, nullptr);
        EXPECT_EQ(entry.callback->invoke(), 1u);
    }
    // Spheres a and b have their centres 1 apart and radii adding up to 2, so they overlap. The
    // third sphere is 4 from b and touches neither, which leaves a single pair to test.
    VNCollisionObject* a = scene.addSphere({0, 0, 0, 0}, 1, 2);
    VNCollisionObject* b = scene.addSphere({1, 0, 0, 0}, 1, 2);
    scene.addSphere({5, 0, 0, 0}, 1, 2);
    for (const bool threading : {true, false}) {
        SCOPED_TRACE(threading);
        // The switch is a variable outside the scene, read when step runs, so it has to be set
        // before the step and is put back to false after the loop.
        collisionThreading = threading;
        // A step tests pairs only for what moved, so a is moved in both passes: to 0.1 with
        // threading on, then back to 0.
        a->setPosition({threading ? 0.1f : 0.0f, 0, 0, 0});
        scene.step();
        EXPECT_EQ(space->broadPhase().isParallel(), threading);
        // The touching pair was tested, and every mark is cleared.
        ASSERT_EQ(space->pairJobs().jobCount(), 1u);
        const auto* job =
            static_cast<const mgfx::SCollisionPairJob*>(space->pairJobs().recordAt(0));
        EXPECT_EQ(job->input.a, b->proxy());
        EXPECT_EQ(job->input.b, a->proxy());
        EXPECT_EQ(job->input.testKind, 1);
        EXPECT_EQ(job->output.hit, 1u);
        EXPECT_FALSE(a->proxy()->isDirty());
        EXPECT_EQ(space->broadPhase().movedCount(), 0u);
    }
    collisionThreading = false;
    // No position has been set since the loop's last step, so this step must create no pair job.
    scene.step();
    EXPECT_EQ(space->pairJobs().jobCount(), 0u) << "nothing moved";

    // Without a space nothing runs and queries answer nothing.
    VNCollisionScene bare;
    bare.step();
    bare.update();
    EXPECT_FALSE(bare.castRay({0, 0, 0, 0}, {0, -1, 0, 0}, 0, 7).hit);
    EXPECT_EQ(bare.heightBelow(0, 0, 0, -1, 1), kSceneTestNoHeight);
    // The object is still made and returned without a space; only its membership is missing.
    EXPECT_EQ(bare.addSphere({0, 0, 0, 0}, 1, 1)->proxy()->space(), nullptr);
}

TEST_F(CollisionSceneSpaceTest, ObjectsJoinTheSpaceOnceAndLeaveOnlyWhenPresent) {
    VNCollisionObject* ball = scene.addSphere({0, 0, 0, 0}, 1, 2);
    ASSERT_NE(ball, nullptr);
    EXPECT_TRUE(space->contains(ball->proxy()));
    // One reference is held by the scene's object and one by the space.
    EXPECT_EQ(ball->proxy()->getRefCount(), 2);
    // Both calls offer a proxy that is already inside. A second entry would show up as a higher
    // proxy count or a third reference.
    scene.addObject(ball);
    scene.addAllObjects();
    EXPECT_EQ(space->proxyCount(), 1u);
    EXPECT_EQ(ball->proxy()->getRefCount(), 2);

    scene.removeObject(ball);
    EXPECT_FALSE(space->contains(ball->proxy()));
    // Removing twice must not take the scene's own reference, so the count stays at 1.
    scene.removeObject(ball);
    EXPECT_EQ(ball->proxy()->getRefCount(), 1);
    EXPECT_EQ(space->proxyCount(), 0u);

    VNCollisionObject* body = scene.addCharacter({0, 0, 0, 0}, 180, 30, 0, 16);
    ASSERT_NE(body, nullptr);
    // A character joins through its capsule's proxy, so the same contains check works for it.
    EXPECT_TRUE(space->contains(body->character()->proxy()));
    EXPECT_EQ(space->proxyCount(), 1u) << "the capsule is an ordinary member";
    scene.removeObject(body);
    EXPECT_FALSE(space->contains(body->character()->proxy()));

    // Clearing keeps the objects; adding all puts them back.
    scene.addAllObjects();
    // Both objects had been taken out, yet both come back, because removal leaves them in the
    // scene's list.
    EXPECT_EQ(space->proxyCount(), 2u);
    scene.clearSpace();
    EXPECT_EQ(space->proxyCount(), 0u);
    EXPECT_EQ(scene.objects().size(), 2u);
}

TEST_F(CollisionSceneSpaceTest, QueriesRefreshTheGridOnlyAfterAChange) {
    VNCollisionObject* ball = scene.addSphere({0, 0, 0, 0}, 1, 2);
    EXPECT_TRUE(scene.changed());
    // Mask 0 does not filter by group. The unit sphere at the origin has its top at y 1, and the
    // probe performs the update that the add had left pending.
    EXPECT_FLOAT_EQ(scene.heightBelow(0, 0, 0, -10, 20), 1.0f);
    EXPECT_FALSE(scene.changed());
    // The space keeps a change flag besides the scene's, and the refresh must clear both.
    EXPECT_FALSE(space->changed());
    // Moved behind the scene's back: the grid keeps the old box, so the new place is not seen
    // until the scene learns of a change.
    ball->proxy()->setPosition({50, 0, 0, 0});
    EXPECT_EQ(scene.heightBelow(50, 0, 0, -10, 20), kSceneTestNoHeight);
    EXPECT_FALSE(scene.castRay({50, 20, 0, 0}, {50, -10, 0, 0}, 0, 0).hit);
    // Moving through the scene's object marks the scene, unlike the direct move on the proxy
    // above, so the next probe sees the sphere at x 50.
    ball->setPosition({50, 0, 0, 0});
    EXPECT_TRUE(scene.changed());
    EXPECT_FLOAT_EQ(scene.heightBelow(50, 0, 0, -10, 20), 1.0f);
    ball->setOrientation({0, 0, 0, 1});
    EXPECT_TRUE(scene.changed());
    // The height itself does not matter here. The probe clears the flag, so the mark seen after
    // setGroup can only come from setGroup.
    scene.heightBelow(0, 0, 0, -1, 1);
    ball->setGroup(3);
    EXPECT_TRUE(scene.changed());

    // Top not above bottom answers the largest float.
    for (float top : {-10.0f, -10.5f, std::nanf("")}) {
        // Covers a top equal to the bottom, one below it and a NaN top, which fails the comparison
        // as well.
        EXPECT_EQ(scene.heightBelow(50, 0, 0, -10, top), kSceneTestNoHeight);
    }
}

TEST_F(CollisionSceneSpaceTest, RaysMapTheirSegmentMaskAndSwitchAndIgnoreTheRadius) {
    VNCollisionObject* ball = scene.addSphere({0, 0, 0, 0}, 1, 2);
    struct Case {
        const char* name;
        Vector4 start, end;
        float radius;
        std::uint32_t mask;
        bool hits;
    };
    // The sphere is in group 2: mask 6 holds that bit, mask 5 does not, and mask 0 lets all groups
    // through. The ray at y 1.2 misses the radius of 1 but would hit if its own 0.5 were added.
    // The w values 3 and 9 in the first case must not change the length.
    const Case cases[] = {
        {"across", {-5, 0, 0, 3}, {5, 0, 0, 9}, 0, 0, true},
        {"kept group", {-5, 0, 0, 0}, {5, 0, 0, 0}, 0, 6, true},
        {"other groups", {-5, 0, 0, 0}, {5, 0, 0, 0}, 0, 5, false},
        {"short of it", {-5, 0, 0, 0}, {-1.5f, 0, 0, 0}, 0, 0, false},
        {"passing, radius unused", {-5, 1.2f, 0, 0}, {5, 1.2f, 0, 0}, 0.5f, 0, false},
        {"no length", {-1, 0, 0, 0}, {-1, 0, 0, 0}, 0, 0, false},
        {"not finite", {-5, 0, 0, 0}, {INFINITY, 0, 0, 0}, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VNCollisionHit hit = scene.castRay(c.start, c.end, c.radius, c.mask);
        EXPECT_EQ(hit.hit, c.hits);
        // A miss has to leave the object null, not only the hit flag false.
        EXPECT_EQ(hit.object, c.hits ? ball : nullptr);
        if (c.hits) {
            // The ray comes from negative x and meets the unit sphere at x -1, where the normal
            // points back along the ray.
            EXPECT_NEAR(hit.position.x, -1.0f, 1e-4f);
            EXPECT_NEAR(hit.normal.x, -1.0f, 1e-4f);
        }
    }
    // The height probe keeps the groups of its mask as the ray does.
    EXPECT_FLOAT_EQ(scene.heightBelow(0, 0, 2, -10, 20), 1.0f);
    // Group 2 is not in mask 1, so the sphere right below the point is passed over.
    EXPECT_EQ(scene.heightBelow(0, 0, 1, -10, 20), kSceneTestNoHeight);
}

TEST_F(CollisionSceneSpaceTest, SweepsUseTheMotionAndKeepThePendingOffset) {
    VNCollisionObject* body = scene.addCharacter({0, 0, 0, 0}, 4, 1, 0, 16);
    VNCollisionObject* ball = scene.addSphere({0, 0, 0, 0}, 1, 2);
    scene.addBox({10, 2, 0, 0}, {0, 0, 0, 0}, {1, 5, 5, 0}, 2);
    // A queued movement along z, different from the sweep's motion along x, so that a missing
    // restore would show in either component.
    body->character()->pendingOffset() = {0, 0, 3, 0};
    float fraction = 0.0f;
    scene.sweepFraction(fraction, body, {20, 0, 0, 0});
    EXPECT_LT(fraction, 1.0f);
    EXPECT_EQ(body->character()->pendingOffset().z, 3.0f);
    EXPECT_EQ(body->character()->pendingOffset().x, 0.0f);
    // The ball has no character. The fraction still holds a value below 1 from the sweep before,
    // so reading 1 proves that the call wrote it.
    scene.sweepFraction(fraction, ball, {20, 0, 0, 0});
    EXPECT_EQ(fraction, 1.0f);
    scene.sweepFraction(fraction, nullptr, {20, 0, 0, 0});
    EXPECT_EQ(fraction, 1.0f);
}

// A body word of -1 lets rays and characters pass through a box; any other word gives the box
// back the group and mask it had, even after a second -1.
TEST_F(CollisionSceneSpaceTest, BodyWordMinusOneTakesABoxOutOfRaysAndCharacterPairs) {
    VNCollisionObject* body = scene.addCharacter({0, 0, 0, 0}, 4, 1, 0, 16);
    VNCollisionObject* box = scene.addBox({10, 2, 0, 0}, {0, 0, 0, 0}, {1, 5, 5, 0}, 2);
    ASSERT_NE(body, nullptr);
    ASSERT_NE(box, nullptr);
    box->setMask(0x100);  // excludes nothing here; it must come back
    // Sweeps the capsule 20 along x towards the box, whose near face is at x 9. A fraction below 1
    // means that the box stopped it.
    const auto characterMeetsBox = [&] {
        float fraction = 1.0f;
        scene.sweepFraction(fraction, body, {20, 0, 0, 0});
        return fraction < 1.0f;
    };
    // The ray starts inside the character's capsule. Mask 7 leaves out the character's group 16,
    // so only the box, in group 2, can answer.
    const auto rayMeetsBox = [&] {
        return scene.castRay({0, 2, 0, 0}, {20, 2, 0, 0}, 0, 7).object == box;
    };

    EXPECT_TRUE(characterMeetsBox());
    EXPECT_TRUE(rayMeetsBox());
    scene.setBodyWord(box, 0);
    // The ray just before this refreshed the scene, so the flag was clear and any mark would have
    // to come from setBodyWord.
    EXPECT_FALSE(scene.changed()) << "word 0 on a body in the tests changes nothing";
    EXPECT_TRUE(characterMeetsBox());
    EXPECT_TRUE(rayMeetsBox());

    scene.setBodyWord(box, -1);
    EXPECT_TRUE(scene.changed());
    EXPECT_FALSE(characterMeetsBox());
    EXPECT_FALSE(rayMeetsBox());
    EXPECT_EQ(box->getGroup(), 0u);
    // A repeat while the box is already out. If it stored the current group 0 and full mask as the
    // values to keep, the checks for group 2 and mask 0x100 below would fail.
    scene.setBodyWord(box, -1);

    scene.setBodyWord(box, 0);
    // The ray cast after the first -1 cleared the flag, and the repeated -1 changes nothing, so
    // this mark comes from putting the box back.
    EXPECT_TRUE(scene.changed());
    EXPECT_EQ(box->getGroup(), 2u);
    EXPECT_EQ(box->proxy()->getMask(), 0x100u);
    EXPECT_TRUE(characterMeetsBox());
    EXPECT_TRUE(rayMeetsBox());
    // A null object is ignored.
    scene.setBodyWord(nullptr, -1);
}

TEST(CollisionScene, EachSceneHasItsOwnChangeFlag) {
    z64test::ScopedCollisionWorld world(256, 2);
    VNCollisionScene field;
    field.createWorld();
    VNCollisionScene synthesis;
    synthesis.createWorld();
    // The remaining checks mean something only if the two scenes have separate spaces.
    ASSERT_NE(field.space(), synthesis.space());

    field.addSphere({0, 0, 0, 0}, 1, 1);
    synthesis.addSphere({0, 0, 0, 0}, 1, 1);
    // Queries on one scene update that scene alone; the other must still have its update pending
    // afterwards.
    field.heightBelow(0, 0, 0, -1, 1);
    field.castRay({0, 1, 0, 0}, {0, -1, 0, 0}, 0, 7);
    EXPECT_FALSE(field.changed());
    EXPECT_FALSE(field.space()->changed());
    EXPECT_TRUE(synthesis.changed());
    EXPECT_TRUE(synthesis.space()->changed());

    synthesis.castRay({0, 1, 0, 0}, {0, -1, 0, 0}, 0, 7);
    EXPECT_FALSE(synthesis.changed());
    EXPECT_FALSE(synthesis.space()->changed());
}

TEST(CollisionScene, ObjectsOfEveryKindAnswerRealQueries) {
    z64test::ScopedCollisionWorld world;
    VNCollisionScene scene;
    scene.createWorld();
    const float quarter = 1.5707964f;
    // Centre y -1 and half height 1 put the box's top at y 0. The quarter turn about y swaps its
    // reach of 2 along x with its reach of 5 along z.
    VNCollisionObject* box = scene.addBox({0, -1, 0, 0}, {0, quarter, 0, 0}, {2, 1, 5, 0}, 2);
    SceneTestData data(sceneTestMesh(3.0f));
    VNCollisionObject* mesh = scene.loadCollision(data.data, 4);
    ASSERT_NE(mesh, nullptr);
    // The square's data spans 0 to 10 in x and z, so it now covers x 20 to 30 at height 3.
    mesh->setPosition({20, 0, 0, 0});
    // 2 x 2 cells of 10, the middle sample raised to 6; moved so that its first corner is at
    // world (-40, 0).
    const float heights[9] = {0, 0, 0, 0, 6, 0, 0, 0, 0};
    // Nine samples in three rows make two cells each way, 20 by 20 in all.
    mgfx::SCollisionHeightGrid grid;
    grid.samplesPerRow = 3;
    grid.rows = 3;
    grid.cellSize = 10.0f;
    grid.heights = heights;
    scene.addModel(grid);
    ASSERT_EQ(scene.objects().size(), 3u);
    // addModel returns nothing, so the ground is taken from the list, where it follows the box and
    // the mesh.
    VNCollisionObject* ground = scene.objects()[2];
    EXPECT_EQ(ground->getShapeKind(), mgfx::kCollisionShapeHeightField);
    EXPECT_EQ(ground->getGroup(), 1u);
    EXPECT_EQ(ground->proxy()->getMask(), 135u);
    // The proxy holds the only reference on its data.
    const auto* built = ground->proxy()->description<mgfx::SCollisionHeightField>().data;
    ASSERT_NE(built, nullptr);
    // The creation reference must have been released inside addModel; a count of 2 would be a
    // leak.
    EXPECT_EQ(built->getRefCount(), 1);
    // The position is that of the field's middle: x -30 less half the width of 20 gives the corner
    // at -40. In height the middle of the range 0 to 6 goes to y 3, so the low samples lie at 0
    // and the peak at 6.
    ground->setPosition({-30, 3, 10, 0});

    // The turned box reaches 5 along x and 2 along z.
    EXPECT_FLOAT_EQ(scene.heightBelow(4.5f, 0, 0, -50, 50), 0.0f);
    // At z 3 the point is past the box's reach of 2, and neither the mesh nor the ground lies
    // there.
    EXPECT_EQ(scene.heightBelow(0, 3, 0, -50, 50), kSceneTestNoHeight);
    EXPECT_FLOAT_EQ(scene.heightBelow(25, 5, 0, -50, 50), 3.0f);
    // Right on the raised middle sample; the next point is halfway down to the edge and reads 3.
    EXPECT_FLOAT_EQ(scene.heightBelow(-30, 10, 0, -50, 50), 6.0f);
    EXPECT_FLOAT_EQ(scene.heightBelow(-35, 10, 0, -50, 50), 3.0f);
    // A mask keeps only the groups it names.
    EXPECT_FLOAT_EQ(scene.heightBelow(25, 5, 4, -50, 50), 3.0f);
    // The mesh is in group 4. Mask 2 names the box's group, and the box is nowhere near x 25.
    EXPECT_EQ(scene.heightBelow(25, 5, 2, -50, 50), kSceneTestNoHeight);

    VNCollisionHit hit = scene.castRay({25, 50, 5, 1}, {25, -50, 5, 1}, 0, 7);
    ASSERT_TRUE(hit.hit);
    EXPECT_EQ(hit.object, mesh);
    EXPECT_FLOAT_EQ(hit.position.y, 3.0f);
    // The face's own normal: the quad's triangles are wound facing down.
    EXPECT_FLOAT_EQ(hit.normal.y, -1.0f);
    // At y 0.5 the ray runs above the box's top at 0 and below the mesh at 3, so it meets nothing
    // even with all three groups allowed.
    hit = scene.castRay({-20, 0.5f, 0, 0}, {20, 0.5f, 0, 0}, 0, 7);
    EXPECT_FALSE(hit.hit);
    // One unit lower the ray enters the box's turned side, at x -5.
    hit = scene.castRay({-20, -0.5f, 0, 0}, {20, -0.5f, 0, 0}, 0, 2);
    ASSERT_TRUE(hit.hit);
    EXPECT_EQ(hit.object, box);
    EXPECT_NEAR(hit.position.x, -5.0f, 1e-4f);
    // Mode 1 keeps only the named groups: the ground alone.
    hit = scene.castRay({-30, 50, 10, 0}, {-30, -50, 10, 0}, 0, 1);
    ASSERT_TRUE(hit.hit);
    EXPECT_EQ(hit.object, ground);

    // A triangle turned by its angle: P, P + (10, 0, 0), P + (0, 0, 10).
    VNCollisionObject* triangle = scene.addTriangle({100, 0, 0, 0}, {0, 0, 0, 0}, quarter, 10, 8);
    // The point is 1 along both edges from the corner, inside the slanted side where the two
    // distances add up to 10. The next point has 6 + 6 = 12 and lies outside.
    EXPECT_FLOAT_EQ(scene.heightBelow(101, 1, 0, -50, 50), 0.0f);
    EXPECT_EQ(scene.heightBelow(106, 6, 0, -50, 50), kSceneTestNoHeight);
    // A capsule and a cylinder stand on their centres; the capsule's offset lifts it.
    VNCollisionObject* capsule = scene.addCapsule({200, 0, 0, 0}, {0, 0, 0, 0}, 10, 1, 8);
    // Half segment 5 - 1 = 4 and radius 1 put the top 5 above the centre.
    EXPECT_FLOAT_EQ(scene.heightBelow(200, 0, 0, -50, 50), 5.0f);
    // The same coordinates as when it was added, but setPosition applies the offset of -5, so the
    // centre rises to y 5 and the top to 10.
    capsule->setPosition({200, 0, 0, 0});
    EXPECT_FLOAT_EQ(scene.heightBelow(200, 0, 0, -50, 50), 10.0f);
    // The quarter turn about x lays the cylinder along z. Its top is then the radius, 1, and it is
    // still found at z 4.5, as half its height is 5.
    scene.addCylinder({300, 0, 0, 0}, {quarter, 0, 0, 0}, 10, 1, 8);
    EXPECT_NEAR(scene.heightBelow(300, 0, 0, -50, 50), 1.0f, 1e-5f);
    EXPECT_NEAR(scene.heightBelow(300, 4.5f, 0, -50, 50), 1.0f, 1e-5f);

    // Destroying keeps the others in order and takes the object out of the space.
    scene.destroyObject(triangle);
    EXPECT_EQ(scene.heightBelow(101, 1, 0, -50, 50), kSceneTestNoHeight);
    // Six objects were added and the triangle was the fourth, so the capsule moves up into its
    // place.
    ASSERT_EQ(scene.objects().size(), 5u);
    EXPECT_EQ(scene.objects()[2], ground);
    EXPECT_EQ(scene.objects()[3], capsule);
    scene.destroyObject(triangle);  // no longer listed: nothing happens
    EXPECT_EQ(scene.objects().size(), 5u);
}

// Brute force over the floor's triangles: the first crossing of start..end (t in [0, 1]).
bool sceneTestSegmentTriangles(const std::vector<std::array<float, 3>>& v,
                               const std::vector<std::array<int, 3>>& tris, const Vector4& s,
                               const Vector4& e, float& best) {
    // Each triangle is solved for the point where the segment meets its plane, as two edge weights
    // u and w and a fraction tt of the segment. The direction is not scaled to unit length, so tt
    // can be compared with 0 and 1 directly. best is written only when a crossing is found.
    bool found = false;
    const float d[3] = {e.x - s.x, e.y - s.y, e.z - s.z};
    const float o[3] = {s.x, s.y, s.z};
    for (const auto& t : tris) {
        const auto& a = v[static_cast<std::size_t>(t[0])];
        const auto& b = v[static_cast<std::size_t>(t[1])];
        const auto& c = v[static_cast<std::size_t>(t[2])];
        // The products are done in double, so the reference is more exact than the float results
        // it judges.
        double e1[3], e2[3], p[3], q[3], r[3];
        for (int k = 0; k < 3; ++k) {
            e1[k] = b[k] - a[k];
            e2[k] = c[k] - a[k];
            r[k] = o[k] - a[k];
        }
        p[0] = d[1] * e2[2] - d[2] * e2[1];
        p[1] = d[2] * e2[0] - d[0] * e2[2];
        p[2] = d[0] * e2[1] - d[1] * e2[0];
        const double det = e1[0] * p[0] + e1[1] * p[1] + e1[2] * p[2];
        // A determinant near 0 means that the segment runs parallel to the triangle or the
        // triangle has no area, and the divisions below would be meaningless.
        if (std::fabs(det) < 1e-12) continue;
        const double u = (r[0] * p[0] + r[1] * p[1] + r[2] * p[2]) / det;
        q[0] = r[1] * e1[2] - r[2] * e1[1];
        q[1] = r[2] * e1[0] - r[0] * e1[2];
        q[2] = r[0] * e1[1] - r[1] * e1[0];
        const double w = (d[0] * q[0] + d[1] * q[1] + d[2] * q[2]) / det;
        const double tt = (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) / det;
        // The limits are inclusive, so a segment through an edge shared by two triangles counts as
        // a hit and cannot slip between them.
        if (u < 0 || w < 0 || u + w > 1 || tt < 0 || tt > 1) continue;
        // The triangles come in no order along the segment, so the smallest fraction is kept.
        if (!found || tt < best) best = static_cast<float>(tt);
        found = true;
    }
    return found;
}

TEST(CollisionScene, RaysAndHeightsOverAMeshFloorAndAHeightFieldMatchBruteForce) {
    z64test::ScopedCollisionWorld world;
    VNCollisionScene scene;
    scene.createWorld();
    // A 6 x 6 floor of cells of 4 at x, z in [0, 24], heights from a fixed pattern.
    std::vector<std::array<float, 3>> vertices;
    std::vector<std::array<int, 3>> triangles;
    // Seven points each way bound the six cells, 49 vertices in all. The pattern gives heights
    // from 0 to 2 in steps of 0.5.
    for (int j = 0; j <= 6; ++j) {
        for (int i = 0; i <= 6; ++i) {
            vertices.push_back({4.0f * static_cast<float>(i),
                                static_cast<float>((i * 7 + j * 3) % 5) * 0.5f,
                                4.0f * static_cast<float>(j)});
        }
    }
    for (int j = 0; j < 6; ++j) {
        for (int i = 0; i < 6; ++i) {
            // The first corner of the cell. With seven points to a row, k + 1 is the next along x,
            // k + 7 the next along z and k + 8 the opposite corner. The two triangles share the
            // diagonal from k to k + 8, which decides the height inside an uneven cell.
            const int k = j * 7 + i;
            triangles.push_back({k, k + 1, k + 8});
            triangles.push_back({k, k + 8, k + 7});
        }
    }
    z64test::CollisionMeshSource source;
    source.vertices = vertices;
    for (const auto& t : triangles) {
        // The file source takes 16-bit indices; the highest here is 48. File and brute force use
        // the same list, so both see the same diagonals.
        source.triangles.push_back({static_cast<std::uint16_t>(t[0]),
                                    static_cast<std::uint16_t>(t[1]),
                                    static_cast<std::uint16_t>(t[2])});
    }
    SceneTestData data(z64test::collisionMeshFile(source));
    VNCollisionObject* floor = scene.loadCollision(data.data, 4);
    ASSERT_NE(floor, nullptr);
    // A hill of 5 x 5 samples, cells of 5, moved away from the floor.
    float heights[25];
    // Heights from 0 to 4.5, in steps of 0.75.
    for (int k = 0; k < 25; ++k) heights[k] = static_cast<float>((k * 11) % 7) * 0.75f;
    mgfx::SCollisionHeightGrid grid;
    grid.samplesPerRow = 5;
    grid.rows = 5;
    grid.cellSize = 5.0f;
    grid.heights = heights;
    scene.addModel(grid);
    VNCollisionObject* hill = scene.objects().back();
    ASSERT_EQ(hill->getShapeKind(), mgfx::kCollisionShapeHeightField);
    hill->setPosition({100, 0, 0, 0});
    const auto* field = hill->proxy()->description<mgfx::SCollisionHeightField>().data;
    ASSERT_NE(field, nullptr);
    // Takes world x and z, since the field's offsets follow the pose set above, and returns the
    // world height by taking the y offset off again.
    const auto fieldHeight = [&](float x, float z) {
        return field->heightAt(x, z) - field->offsetY();
    };
    // The hill's lowest world x and z. The check on x0 keeps it clear of the floor, which ends at
    // x 24.
    const float x0 = -field->offsetX(), z0 = -field->offsetZ();
    ASSERT_GT(x0, 30.0f);
    // Five samples to a row make four cells of 5.
    ASSERT_EQ(field->width(), 20.0f);

    std::uint32_t seed = 12345;
    // A generator with a fixed seed that wraps at 32 bits, so each run checks the same points. The
    // top 24 bits over 2 to the 24th give a float from 0 up to but not including 1. Calls inside a
    // braced list run from left to right, which keeps the sequence the same with any compiler.
    const auto random = [&](float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(seed >> 8) / 16777216.0f;
    };
    for (int n = 0; n < 100; ++n) {
        // Height below a point of the floor.
        const float x = random(0.1f, 23.9f), z = random(0.1f, 23.9f);
        float t = 0.0f;
        ASSERT_TRUE(
            sceneTestSegmentTriangles(vertices, triangles, {x, 50, z, 0}, {x, -50, z, 0}, t));
        // The vertical segment runs from y 50 down to -50, so a crossing at fraction t lies at 50
        // - 100t; a t of 0.49 means height 1.
        EXPECT_NEAR(scene.heightBelow(x, z, 0, -50, 50), 50.0f - 100.0f * t, 2e-3f)
            << x << " " << z;
        // A slanted segment down onto the floor.
        const Vector4 s{random(0, 24), 10, random(0, 24), 0};
        // The start at y 10 is above the highest floor point, 2, and the end at y -5 is below the
        // lowest, 0. Both ends are within the floor's outline, so a crossing must exist.
        const Vector4 e{random(0, 24), -5, random(0, 24), 0};
        const VNCollisionHit hit = scene.castRay(s, e, 0, 4);
        ASSERT_TRUE(sceneTestSegmentTriangles(vertices, triangles, s, e, t));
        ASSERT_TRUE(hit.hit);
        EXPECT_EQ(hit.object, floor);
        EXPECT_NEAR(hit.position.x, s.x + (e.x - s.x) * t, 2e-3f);
        EXPECT_NEAR(hit.position.y, s.y + (e.y - s.y) * t, 2e-3f);
        EXPECT_NEAR(hit.position.z, s.z + (e.z - s.z) * t, 2e-3f);

        // The hill: its surface under a point, and the first crossing of a slanted segment
        // (marched finely, then halved down).
        const float hx = x0 + random(0.1f, 19.9f), hz = z0 + random(0.1f, 19.9f);
        EXPECT_NEAR(scene.heightBelow(hx, hz, 1, -50, 50), fieldHeight(hx, hz), 2e-3f);
        // Starts above the hill's highest sample, 4.5, and ends below its lowest, 0, at least 1
        // inside the rim, so the segment has to pass through the surface.
        const Vector4 hs{x0 + random(1, 19), 8, z0 + random(1, 19), 0};
        const Vector4 he{x0 + random(1, 19), -2, z0 + random(1, 19), 0};
        // Tells whether the segment's point at fraction u is still over the surface.
        const auto above = [&](float u) {
            return hs.y + (he.y - hs.y) * u >
                   fieldHeight(hs.x + (he.x - hs.x) * u, hs.z + (he.z - hs.z) * u);
        };
        // Both loops keep the point at lo above the surface and the point at hi on or under it, so
        // the crossing lies between them.
        float lo = 0.0f, hi = 1.0f;
        // Stops at the first step that is no longer above. The ray reports the nearest hit, so a
        // later crossing behind another slope would be the wrong one to compare with.
        for (int k = 1; k <= 4000; ++k) {
            const float u = static_cast<float>(k) / 4000.0f;
            if (!above(u)) {
                hi = u;
                break;
            }
            lo = u;
        }
        // Thirty halvings shrink the gap of 1/4000 to the limit of float precision, far below the
        // tolerance of the checks.
        for (int k = 0; k < 30; ++k) {
            const float mid = 0.5f * (lo + hi);
            (above(mid) ? lo : hi) = mid;
        }
        // Mask 1 is the group addModel gives to terrain, so only the hill can answer.
        const VNCollisionHit hillHit = scene.castRay(hs, he, 0, 1);
        ASSERT_TRUE(hillHit.hit);
        EXPECT_EQ(hillHit.object, hill);
        EXPECT_NEAR(hillHit.position.x, hs.x + (he.x - hs.x) * lo, 2e-3f);
        EXPECT_NEAR(hillHit.position.y, hs.y + (he.y - hs.y) * lo, 2e-3f);
    }
}

TEST(CollisionScene, CharactersMoveAndSweepThroughTheScene) {
    z64test::ScopedCollisionWorld world;
    VNCollisionScene scene;
    scene.createWorld();
    VNCollisionObject* body = scene.addCharacter({0, 0, 0, 0}, 4, 1, 0, 16);
    scene.addBox({10, 2, 0, 0}, {0, 0, 0, 0}, {1, 5, 5, 0}, 2);
    float fraction = 0.0f;
    scene.sweepFraction(fraction, body, {20, 0, 0, 0});
    // The box's near face is at 10 - 1 = 9 and the capsule's side at x 1, which leaves 8 of the 20
    // asked for.
    EXPECT_NEAR(fraction, 8.0f / 20.0f, 2e-3f);
    // moveCharacter only queues the movement; the step after it carries it out.
    body->moveCharacter({3, 0, 0, 0});
    body->stepCharacter(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(body->getPosition().x, 3.0f);
    // The object's position is the capsule's centre, half the height of 4 above the feet, with no
    // offset taken off.
    EXPECT_FLOAT_EQ(body->getPosition().y, 2.0f);
    EXPECT_TRUE(scene.changed());
}

TEST(CollisionScene, DamagedOrMissingDataAddsNothing) {
    z64test::ScopedCollisionWorld world;
    VNCollisionScene scene;
    scene.createWorld();
    // Counted after createWorld, so the space's own memory is part of the baseline.
    const long live = world.allocator().live();
    EXPECT_EQ(scene.loadCollision(nullptr, 1), nullptr);
    SceneBytes bad = sceneTestMesh(0.0f);
    // Sets the lowest and highest bytes of the triangle count, turning 2 into 0x7F0000FF, far more
    // triangles than the file has room for.
    bad[z64test::kCollisionBlockTriangleCountAt] = 0xFF;
    bad[z64test::kCollisionBlockTriangleCountAt + 3] = 0x7F;
    SceneTestData damaged(bad);
    EXPECT_EQ(scene.loadCollision(damaged.data, 1), nullptr);
    // A failed load must leave no half-built set on the data.
    EXPECT_EQ(damaged.data->objectSet(), nullptr);
    EXPECT_EQ(damaged.data->mesh(), nullptr);
    // Two bytes are too few for the tag, so this runs the path that falls through to the package
    // reader and fails there.
    SceneTestData shortData(SceneBytes{'O', 'C'});
    EXPECT_EQ(scene.loadCollision(shortData.data, 1), nullptr);
    // A grid of one row makes no height field.
    const float row[2] = {0, 1};
    mgfx::SCollisionHeightGrid flat;
    flat.samplesPerRow = 2;
    flat.rows = 1;
    flat.cellSize = 1.0f;
    flat.heights = row;
    scene.addModel(flat);
    EXPECT_TRUE(scene.objects().empty());
    EXPECT_EQ(scene.space()->proxyCount(), 0u);
    // Each failed load has to give back whatever it took from the world's heap on the way.
    EXPECT_EQ(world.allocator().live(), live);
}

TEST(CollisionScene, WithoutAWorldNothingIsMade) {
    // The test holds only if no world is registered, so that is checked first.
    ASSERT_EQ(mgfx::getCollisionWorld(), nullptr);
    VNCollisionScene scene;
    scene.createWorld();
    // createWorld does nothing harmful without a world; it leaves the scene without a space.
    EXPECT_EQ(scene.space(), nullptr);
    EXPECT_EQ(scene.addSphere({0, 0, 0, 0}, 1, 1), nullptr);
    EXPECT_EQ(scene.addCharacter({0, 0, 0, 0}, 180, 30, 0, 16), nullptr);
    SceneTestData data(sceneTestMesh(1.0f));
    EXPECT_EQ(scene.loadCollision(data.data, 2), nullptr);
    // The set is built by the world, so the data must not have gained one.
    EXPECT_EQ(data.data->objectSet(), nullptr);
    EXPECT_TRUE(scene.objects().empty());
}

// Adds nothing to the base fixture but a suite name for the package test.
class CollisionScenePackageTest : public mgfx::SystemFixture {};

TEST_F(CollisionScenePackageTest, DataAddsOneMeshAndAPackageOneMeshPerChunk) {
    z64test::ScopedCollisionWorld world;
    VNCollisionScene scene;
    scene.createWorld();
    SceneTestData single(sceneTestMesh(1.0f));
    VNCollisionObject* one = scene.loadCollision(single.data, 6);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(scene.objects().size(), 1u);
    EXPECT_EQ(one->getShapeKind(), mgfx::kCollisionShapeMesh);
    EXPECT_EQ(one->getGroup(), 6u);
    // The mask is fixed for meshes and does not follow the group of 6.
    EXPECT_EQ(one->proxy()->getMask(), 7u);
    // The data keeps the world's set; the scene's proxy is its own, over the set's mesh, and
    // only it is in the space.
    const mgfx::CCollisionObjectSet* set = single.data->objectSet();
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->getProxyCount(), 1u);
    // The same surface exists as two proxies. Were both in the space, each query would meet it
    // twice, and the set's proxy belongs to no object of the scene.
    EXPECT_NE(set->getProxy(0), one->proxy());
    EXPECT_EQ(set->getProxy(0)->space(), nullptr);
    EXPECT_EQ(scene.space()->proxyCount(), 1u);
    mgfx::CCollisionMeshData* mesh = single.data->mesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh, set->getMeshData());
    EXPECT_EQ(mesh->triangleCount(), 2u);
    EXPECT_EQ(one->proxy()->description<mgfx::SCollisionMeshInstance>().meshData, mesh);
    // The set, its proxy and the scene's proxy.
    EXPECT_EQ(mesh->getRefCount(), 3);
    EXPECT_FLOAT_EQ(scene.heightBelow(5, 5, 0, -100, 100), 1.0f);

    // Three meshes at heights 10, 20 and 30 with an empty chunk among them, which must be skipped
    // without ending the load.
    const SceneBytes package = z64test::compressedPackage({{"a.oc9", sceneTestMesh(10.0f)},
                                                           {"none", {}},
                                                           {"b.oc9", sceneTestMesh(20.0f)},
                                                           {"c.oc9", sceneTestMesh(30.0f)}});
    SceneTestData packed(package);
    VNCollisionObject* third = scene.loadCollision(packed.data, 2);
    ASSERT_EQ(scene.objects().size(), 4u);
    // The single mesh comes first in the list, then the package's meshes in chunk order, so the
    // returned last one has index 3.
    EXPECT_EQ(third, scene.objects()[3]);
    // The sets made from a package's chunks are released after use and not kept on the data,
    // unlike the set of a single file.
    EXPECT_EQ(packed.data->mesh(), nullptr);
    // Four surfaces lie over each other at 1, 10, 20 and 30, and the probe answers the highest.
    EXPECT_FLOAT_EQ(scene.heightBelow(5, 5, 0, -100, 100), 30.0f);
    EXPECT_EQ(scene.castRay({5, 100, 5, 0}, {5, -100, 5, 0}, 0, 2).object, third);

    const SceneBytes empty = z64test::compressedPackage({});
    SceneTestData nothing(empty);
    // With no chunk to load there is no last object to return.
    EXPECT_EQ(scene.loadCollision(nothing.data, 2), nullptr);
    EXPECT_EQ(scene.objects().size(), 4u);

    scene.release();
    EXPECT_EQ(scene.space(), nullptr);
    EXPECT_TRUE(scene.objects().empty());
    // The scene's proxy is gone, which leaves the set and the set's own proxy. single still holds
    // the set, so the mesh pointer stays valid here.
    EXPECT_EQ(mesh->getRefCount(), 2);
}

// The engine's world on a heap of the test's own, with the resource service running. The world
// goes before the service stops, as it holds a reference on the service's graphics system.
class EngineCollisionWorldTest : public resource_test::ResourceServiceTest {
protected:
    void SetUp() override {
        ResourceServiceTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it is checked
        // before a world is built on a service that did not start.
        if (HasFatalFailure()) return;
        world = acquireEngineCollisionWorld(&heap);
        ASSERT_NE(world, nullptr);
    }
    void TearDown() override {
        releaseEngineCollisionWorld();
        // Runs after the world's release, so whatever is still allocated is a leak of the world or
        // of a resource made on its heap.
        EXPECT_EQ(heap.live(), 0);
        ResourceServiceTest::TearDown();
    }

    // The object set a loaded slot holds, or null.
    static mgfx::CCollisionObjectSet* engineSetOf(const VNResourceHandle* slot) {
        // An empty slot yields null from get, and the cast passes that on; a resource of another
        // type gives null as well.
        return slot != nullptr ? dynamic_cast<mgfx::CCollisionObjectSet*>(slot->get()) : nullptr;
    }
    // A set of one mesh proxy over mesh data of the given triangle count.
    static void engineExpectMeshSet(const mgfx::CCollisionObjectSet* set, std::uint32_t triangles) {
        // A fatal check here leaves only this helper, not the test that called it, so callers must
        // guard their own later use of the set.
        ASSERT_NE(set, nullptr);
        ASSERT_NE(set->getMeshData(), nullptr);
        EXPECT_EQ(set->getMeshData()->triangleCount(), triangles);
        ASSERT_EQ(set->getProxyCount(), 1u);
        EXPECT_EQ(set->getProxy(0)->getShapeKind(), mgfx::kCollisionShapeMesh);
    }

    // A member of the fixture, so it outlives the world that TearDown releases.
    z64test::FailingAllocator heap;
    mgfx::CCollisionWorld* world = nullptr;
};

TEST_F(EngineCollisionWorldTest, TheWorldIsMadeOnceWithTheEngineSettings) {
    EXPECT_EQ(mgfx::getCollisionWorld(), world);
    EXPECT_EQ(getEngineCollisionWorld(), world);
    EXPECT_EQ(world->getAllocator(), &heap);
    EXPECT_TRUE(world->isParallel());
    EXPECT_EQ(world->spaceCapacity(), 1u);
    EXPECT_EQ(world->proxyPool().elementsPerBlock(), 32768u);
    EXPECT_EQ(currentCollisionWorld(), world);
    // A second acquire answers the held world and takes no reference.
    EXPECT_EQ(acquireEngineCollisionWorld(&heap), world);
    // Acquiring does not count its callers, so the single release below ends the world however
    // often it was acquired.
    EXPECT_EQ(world->getRefCount(), 1);

    releaseEngineCollisionWorld();
    EXPECT_EQ(mgfx::getCollisionWorld(), nullptr);
    EXPECT_EQ(getEngineCollisionWorld(), nullptr);
    EXPECT_EQ(getCollisionLoader(), nullptr);
    EXPECT_EQ(heap.live(), 0);
    // Releasing with no world held does nothing. TearDown relies on that, as it releases once more
    // after this test.
    releaseEngineCollisionWorld();

    // Another world in the way: nothing is kept and no loader is registered.
    {
        z64test::ScopedCollisionWorld other;
        ASSERT_NE(other.world(), nullptr);
        // The world already registered is not taken over, and the new one is given up, which the
        // heap check after the block confirms.
        EXPECT_EQ(acquireEngineCollisionWorld(&heap), nullptr);
        EXPECT_EQ(getEngineCollisionWorld(), nullptr);
        EXPECT_EQ(getCollisionLoader(), nullptr);
        EXPECT_EQ(mgfx::getCollisionWorld(), other.world());
    }
    EXPECT_EQ(heap.live(), 0);
}

TEST_F(EngineCollisionWorldTest, CollisionMeshRequestsLoadThroughTheWorld) {
    writeResource("col/floor.oc9", sceneTestMesh(2.0f));
    SceneBytes bad = sceneTestMesh(2.0f);
    bad[z64test::kCollisionBlockTriangleCountAt] = 0xFF;
    bad[z64test::kCollisionBlockTriangleCountAt + 3] = 0x7F;
    writeResource("col/damaged.oc9", bad);
    SceneBytes cut = sceneTestMesh(2.0f);
    // Drops the last eight bytes, so the file ends before the data its header describes.
    cut.resize(cut.size() - 8);
    writeResource("col/cut.oc9", cut);

    VNResourceHandle* floor = requestCollisionMesh("col/floor.oc9", 1);
    ASSERT_NE(floor, nullptr);
    ASSERT_EQ(floor->wait(), RESOURCE_LOADED);
    engineExpectMeshSet(engineSetOf(floor), 2);
    // The slot holds the only reference, so releasing the slot frees the set.
    EXPECT_EQ(engineSetOf(floor)->getRefCount(), 1);
    floor->release();

    // Taken after the first load was released, so each failure below is measured against an idle
    // world.
    const long live = heap.live();
    for (const char* name : {"col/damaged.oc9", "col/cut.oc9"}) {
        for (auto request : {&requestCollisionMesh, &requestCollisionMeshFromResource}) {
            // All three arguments are written out, because default arguments do not apply through
            // a function pointer.
            VNResourceHandle* handle = request(name, 1, 0);
            ASSERT_NE(handle, nullptr);
            EXPECT_EQ(handle->wait(), RESOURCE_FAILED) << name;
            EXPECT_EQ(handle->get(), nullptr);
            handle->release();
            // Compared after each handle, so a leak shows up at the request that caused it.
            EXPECT_EQ(heap.live(), live) << name;
        }
    }
    // A sound file still loads after the failures, through the other request function.
    VNResourceHandle* again = requestCollisionMeshFromResource("col/floor.oc9", 2);
    ASSERT_EQ(again->wait(), RESOURCE_LOADED);
    engineExpectMeshSet(engineSetOf(again), 2);
    again->release();
}

TEST_F(EngineCollisionWorldTest, PackageCollisionEntriesGetTheirSets) {
    // A stage package of nine entries (the collision mesh is entry 5) and two groups of six
    // (entry 3 of each; the second's is damaged).
    std::vector<z64test::ResourceItem> stage;
    // The filler entries hold three bytes, too few for a collision file, and must come out without
    // a set.
    for (int i = 0; i < 9; ++i) stage.push_back({"st" + std::to_string(i), SceneBytes{1, 2, 3}});
    stage[5].data = sceneTestMesh(4.0f);
    writeResource("col/stage.vantor", z64test::resourceArchive(stage));
    std::vector<z64test::ResourceItem> groups;
    for (int i = 0; i < 12; ++i) groups.push_back({"gr" + std::to_string(i), SceneBytes{1, 2}});
    // Two cells each way with two triangles apiece make the eight expected below.
    groups[3].data = z64test::collisionMeshFile(z64test::collisionMeshFloor(2, 5.0f));
    // Forty zero bytes do not start with the tag. The index is 6 + 3, the collision entry of the
    // second group.
    groups[9].data = SceneBytes(40, 0);
    writeResource("col/groups.vantor", z64test::resourceArchive(groups));

    VNResourceHandle* package = requestPackage("col/stage.vantor", 1);
    VNResourceHandle* grouped = requestPackageGroups("col/groups.vantor", 1);
    ASSERT_EQ(package->wait(), RESOURCE_LOADED);
    ASSERT_EQ(grouped->wait(), RESOURCE_LOADED);
    ASSERT_EQ(package->subHandles().size(), 9u);
    ASSERT_EQ(grouped->subHandles().size(), 12u);
    engineExpectMeshSet(engineSetOf(package->subHandles()[5]), 2);
    engineExpectMeshSet(engineSetOf(grouped->subHandles()[3]), 8);
    // One unreadable entry leaves its own slot without a set, while the whole package still counts
    // as loaded.
    EXPECT_EQ(engineSetOf(grouped->subHandles()[9]), nullptr);
    for (std::size_t i : {4u, 6u}) EXPECT_EQ(engineSetOf(package->subHandles()[i]), nullptr);
    package->release();
    grouped->release();

    // The title's town: its map collision and its first prop's (a house's box of twelve
    // triangles).
    const std::string folder = "Field/T01_TOWN_04/";
    for (const char* file : {"T01_TOWN_04.vantor.gz", "T01_TOWN_04_Obj.vantor.gz"}) {
        const SceneBytes bytes =
            z64test::readKnownAnswer("sample-data/Data/Win32/" + folder + file);
        ASSERT_FALSE(bytes.empty()) << file;
        writeResource(folder + file, bytes);
    }
    VNResourceHandle* town = requestPackage((folder + "T01_TOWN_04.vantor.gz").c_str(), 1);
    VNResourceHandle* houses =
        requestPackageGroups((folder + "T01_TOWN_04_Obj.vantor.gz").c_str(), 1);
    ASSERT_EQ(town->wait(), RESOURCE_LOADED);
    ASSERT_EQ(houses->wait(), RESOURCE_LOADED);
    // Fatal checks, since the lines below index these lists.
    ASSERT_GT(town->subHandles().size(), 5u);
    ASSERT_GT(houses->subHandles().size(), 3u);
    const mgfx::CCollisionObjectSet* ground = engineSetOf(town->subHandles()[5]);
    engineExpectMeshSet(ground, 2);
    // A box has six faces of two triangles each.
    engineExpectMeshSet(engineSetOf(houses->subHandles()[3]), 12);
    // The ground lies at the terrain's height over the whole town.
    mgfx::SCollisionAABB bounds;
    // Repeats what the helper checked, because a failure inside the helper does not stop this test
    // before the proxy is read.
    if (ground != nullptr && ground->getProxyCount() == 1) {
        ground->getProxy(0)->computeBounds(bounds);
        EXPECT_FLOAT_EQ(bounds.max.y, 6.0f);
        EXPECT_FLOAT_EQ(bounds.max.x, 8192.0f);
        EXPECT_FLOAT_EQ(bounds.min.z, 0.0f);
    }
    town->release();
    houses->release();
}

// A stage's collision entries reach a scene as the service built them: the object set of an
// "OC9V" entry as one mesh object over its mesh data, collision data as loadCollision does;
// another resource, or none, adds nothing.
TEST_F(EngineCollisionWorldTest, CollisionEntriesOfEitherFormJoinTheScene) {
    writeResource("col/floor.oc9", sceneTestMesh(2.0f));
    VNResourceHandle* floor = requestCollisionMesh("col/floor.oc9", 1);
    ASSERT_NE(floor, nullptr);
    ASSERT_EQ(floor->wait(), RESOURCE_LOADED);
    SceneTestData data(sceneTestMesh(7.0f));

    VNCollisionScene scene;
    scene.createWorld();
    // The resource stays owned by the slot. The scene's proxy takes its own reference on the mesh.
    VNCollisionObject* fromSet = scene.loadCollisionEntry(floor->get(), 2);
    ASSERT_NE(fromSet, nullptr);
    EXPECT_EQ(scene.objects().size(), 1u);
    VNCollisionObject* fromData = scene.loadCollisionEntry(data.data, 4);
    ASSERT_NE(fromData, nullptr);
    EXPECT_EQ(scene.objects().size(), 2u);
    EXPECT_EQ(scene.loadCollisionEntry(nullptr, 2), nullptr);
    // A world is also a resource, so it passes as an argument but matches neither type.
    EXPECT_EQ(scene.loadCollisionEntry(world, 2), nullptr) << "not a collision entry";
    EXPECT_EQ(scene.objects().size(), 2u);

    // Each answers in its own group: the set's mesh is the lower floor.
    EXPECT_EQ(scene.castRay({5, 100, 5, 0}, {5, -100, 5, 0}, 0, 2).object, fromSet);
    EXPECT_EQ(scene.castRay({5, 100, 5, 0}, {5, -100, 5, 0}, 0, 4).object, fromData);
    // The other floor lies higher, at 7, but is in group 4, so mask 2 leaves it out and the lower
    // one answers.
    EXPECT_FLOAT_EQ(scene.heightBelow(5, 5, 2, -100, 100), 2.0f);
    // The scene's proxies come from the fixture's world and heap, so they are gone before TearDown
    // releases the world and counts what is left.
    scene.release();
    floor->release();
}

}  // namespace
}  // namespace vantor
