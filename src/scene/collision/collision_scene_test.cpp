// Tests of the collision scene: character capsules, membership and call shapes on a recording
// space, each scene's own change flag, collision data loading, and real queries.
#include "scene/collision/collision_scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "gfx/collision/collision_world.h"
#include "gfx/collision/heightfield/height_field.h"
#include "system/mgfx/system_test_support.h"
#include "testing/collision_mesh_writer.h"
#include "testing/collision_space_fake.h"
#include "testing/height_field_writer.h"
#include "testing/package_writer.h"

namespace vantor {
namespace {

constexpr float kSceneTestNoHeight = 3.4028235e38f;

using SceneBytes = std::vector<std::uint8_t>;

SceneBytes sceneTestMesh(float lift) {
    return z64test::collisionMeshFile(
        {{{0, lift, 0}, {10, lift, 0}, {10, lift, 10}, {0, lift, 10}}, {{0, 1, 2}, {0, 2, 3}}});
}

// Holds one data reference for a test.
struct SceneTestData {
    explicit SceneTestData(const SceneBytes& bytes)
        : data(VNCollisionData::create(bytes.data(), static_cast<std::uint32_t>(bytes.size()))) {}
    ~SceneTestData() {
        if (data != nullptr) data->release();
    }
    VNCollisionData* data;
};

class CollisionSceneFakeTest : public ::testing::Test {
protected:
    z64test::ScopedRecordingSpaces spaces;
    VNCollisionScene scene;
    z64test::RecordingCollisionSpace* fake = nullptr;

    void SetUp() override {
        scene.createWorld();
        fake = spaces.lastSpace();
        ASSERT_NE(fake, nullptr);
        ASSERT_EQ(scene.space(), fake);
    }
};

TEST(CollisionScene, CharacterCapsulesFollowTheHalfSegmentRule) {
    struct Case {
        float height, radius, halfSegment, offsetY;
    };
    for (const Case& c : {Case{180, 30, 60, -90}, Case{2, 0.5f, 1, -1.5f}}) {
        SCOPED_TRACE(c.height);
        VNCollisionScene scene;
        scene.createWorld();
        VNCollisionObject* body = scene.addCharacter({10, 5, -3, 0}, c.height, c.radius, 0.25f, 16);
        ASSERT_NE(body, nullptr);
        mgfx::CCollisionCharacter* character = body->character();
        ASSERT_NE(character, nullptr);
        EXPECT_EQ(body->proxy(), nullptr);
        EXPECT_FLOAT_EQ(character->proxy()->halfLength(), c.halfSegment);
        EXPECT_FLOAT_EQ(character->proxy()->radius(), c.radius);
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

        body->setPosition({1, 20, 2, 7});
        const Vector4 placed = character->getPosition();
        EXPECT_FLOAT_EQ(placed.y, 20 - c.offsetY);
        EXPECT_EQ(placed.x, 1.0f);
        EXPECT_EQ(placed.z, 2.0f);
        EXPECT_EQ(placed.w, 1.0f);
        EXPECT_EQ(body->getPosition().w, 0.0f);
        EXPECT_TRUE(scene.space()->containsCharacter(character));
    }
}

TEST_F(CollisionSceneFakeTest, SetUpAndFrameCallsHaveTheirShapes) {
    ASSERT_EQ(fake->callbackCalls.size(), 2u);
    for (std::uint32_t kind = 0; kind < 2; ++kind) {
        const auto& call = fake->callbackCalls[kind];
        EXPECT_EQ(call.group, 0u);
        EXPECT_EQ(call.kind, kind);
        EXPECT_EQ(call.mode, 1u);
        ASSERT_NE(call.callback, nullptr);
        EXPECT_EQ(call.callback->invoke(), 1u);
    }
    collisionThreading = true;
    scene.step();
    collisionThreading = false;
    scene.step();
    ASSERT_EQ(fake->detects.size(), 2u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(fake->detects[0].parallel[i]);
        EXPECT_FALSE(fake->detects[1].parallel[i]);
    }
    EXPECT_EQ(fake->detects[0].flag, 1u);
    EXPECT_EQ(fake->finishes, 2);
    scene.update();
    EXPECT_EQ(fake->updateFlags, std::vector<std::uint32_t>{1});

    // Without a space nothing runs and queries answer nothing.
    VNCollisionScene bare;
    bare.step();
    bare.update();
    EXPECT_FALSE(bare.castRay({0, 0, 0, 0}, {0, -1, 0, 0}, 0, 7).hit);
    EXPECT_EQ(bare.heightBelow(0, 0, 0, -1, 1), kSceneTestNoHeight);
    EXPECT_EQ(bare.addSphere({0, 0, 0, 0}, 1, 1)->proxy()->space(), nullptr);
}

TEST_F(CollisionSceneFakeTest, ObjectsJoinTheSpaceOnceAndLeaveOnlyWhenPresent) {
    VNCollisionObject* ball = scene.addSphere({0, 0, 0, 0}, 1, 2);
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(fake->count("addProxy"), 1);
    EXPECT_EQ(fake->count("insertBroadPhase"), 1);
    scene.addObject(ball);
    scene.addAllObjects();
    EXPECT_EQ(fake->count("addProxy"), 1);
    EXPECT_EQ(fake->proxyCount(), 1u);

    scene.removeObject(ball);
    ASSERT_EQ(fake->calls.size(), 4u);
    EXPECT_EQ(fake->calls[2].first, "removeBroadPhase");
    EXPECT_EQ(fake->calls[3].first, "removeProxy");
    EXPECT_EQ(fake->calls[3].second, ball->proxy());
    scene.removeObject(ball);
    EXPECT_EQ(fake->calls.size(), 4u);
    EXPECT_EQ(ball->proxy()->getRefCount(), 1);

    VNCollisionObject* body = scene.addCharacter({0, 0, 0, 0}, 180, 30, 0, 16);
    EXPECT_EQ(fake->count("addCharacter"), 1);
    scene.removeObject(body);
    EXPECT_EQ(fake->count("removeCharacter"), 1);

    // Clearing keeps the objects; adding all puts them back.
    scene.addAllObjects();
    EXPECT_EQ(fake->proxyCount(), 1u);
    EXPECT_EQ(fake->characterCount(), 1u);
    scene.clearSpace();
    EXPECT_EQ(fake->proxyCount(), 0u);
    EXPECT_EQ(scene.objects().size(), 2u);
}

TEST_F(CollisionSceneFakeTest, QueriesPassTheirArgumentsAndRefreshOnlyAfterAChange) {
    scene.heightBelow(0, 0, 0, -1, 1);
    EXPECT_FALSE(scene.changed());
    const std::size_t before = fake->updateFlags.size();
    VNCollisionObject* ball = scene.addSphere({0, 0, 0, 0}, 1, 2);
    EXPECT_TRUE(scene.changed());

    fake->heightAnswer = 12.5f;
    EXPECT_EQ(scene.heightBelow(3, 4, 9, -10, 20), 12.5f);
    fake->rayHits = true;
    fake->rayProxy = ball->proxy();
    fake->rayPoint = {1, 2, 3, 0};
    fake->rayNormal = {0, 0, 1, 0};
    const VNCollisionHit hit = scene.castRay({1, 2, 3, 4}, {5, 6, 7, 8}, 0.5f, 6);
    EXPECT_EQ(fake->updateFlags.size(), before + 1);
    EXPECT_FALSE(scene.changed());

    ASSERT_EQ(fake->heights.size(), 2u);
    EXPECT_EQ(fake->heights[1].x, 3.0f);
    EXPECT_EQ(fake->heights[1].z, 4.0f);
    EXPECT_EQ(fake->heights[1].mask, 9u);
    EXPECT_EQ(fake->heights[1].bottom, -10.0f);
    EXPECT_EQ(fake->heights[1].top, 20.0f);
    ASSERT_EQ(fake->rays.size(), 1u);
    EXPECT_EQ(fake->rays[0].start.x, 1.0f);
    EXPECT_EQ(fake->rays[0].start.w, 0.0f);
    EXPECT_EQ(fake->rays[0].end.z, 7.0f);
    EXPECT_EQ(fake->rays[0].end.w, 0.0f);
    EXPECT_EQ(fake->rays[0].radius, 0.5f);
    EXPECT_EQ(fake->rays[0].mask, 6u);
    EXPECT_EQ(fake->rays[0].filterMode, 1);
    EXPECT_TRUE(hit.hit);
    EXPECT_EQ(hit.object, ball);
    EXPECT_EQ(hit.position.y, 2.0f);
    EXPECT_EQ(hit.normal.z, 1.0f);

    fake->rayHits = false;
    const VNCollisionHit miss = scene.castRay({0, 0, 0, 0}, {0, -1, 0, 0}, 0, 7);
    EXPECT_FALSE(miss.hit);
    EXPECT_EQ(miss.object, nullptr);

    // Top not above bottom answers the largest float without asking the space.
    for (float top : {-10.0f, -10.5f, std::nanf("")}) {
        EXPECT_EQ(scene.heightBelow(0, 0, 0, -10, top), kSceneTestNoHeight);
    }
    EXPECT_EQ(fake->heights.size(), 2u);

    // Moves of every kind set the flag again.
    ball->setPosition({0, 1, 0, 0});
    EXPECT_TRUE(scene.changed());
    scene.heightBelow(0, 0, 0, -1, 1);
    ball->setOrientation({0, 0, 0, 1});
    EXPECT_TRUE(scene.changed());
    scene.heightBelow(0, 0, 0, -1, 1);
    ball->setGroup(3);
    EXPECT_TRUE(scene.changed());
    EXPECT_EQ(fake->updateFlags.size(), before + 3);

    // The sweep passes the body and motion and returns the space's answer.
    VNCollisionObject* body = scene.addCharacter({0, 0, 0, 0}, 180, 30, 0, 16);
    fake->sweepAnswer = 0.25f;
    float fraction = 0.0f;
    scene.sweepFraction(fraction, body, {0, 0, 5, 0});
    EXPECT_EQ(fraction, 0.25f);
    ASSERT_EQ(fake->sweeps.size(), 1u);
    EXPECT_EQ(fake->sweeps[0].character, body->character());
    EXPECT_EQ(fake->sweeps[0].motion.z, 5.0f);
    scene.sweepFraction(fraction, ball, {0, 0, 5, 0});
    EXPECT_EQ(fraction, 1.0f);
    EXPECT_EQ(fake->sweeps.size(), 1u);
}

TEST(CollisionScene, EachSceneHasItsOwnChangeFlag) {
    z64test::ScopedRecordingSpaces spaces;
    VNCollisionScene field;
    field.createWorld();
    z64test::RecordingCollisionSpace* fieldSpace = spaces.lastSpace();
    VNCollisionScene synthesis;
    synthesis.createWorld();
    z64test::RecordingCollisionSpace* synthesisSpace = spaces.lastSpace();
    ASSERT_NE(fieldSpace, synthesisSpace);

    field.addSphere({0, 0, 0, 0}, 1, 1);
    synthesis.addSphere({0, 0, 0, 0}, 1, 1);
    field.heightBelow(0, 0, 0, -1, 1);
    field.castRay({0, 1, 0, 0}, {0, -1, 0, 0}, 0, 7);
    EXPECT_EQ(fieldSpace->updateFlags.size(), 1u);
    EXPECT_TRUE(synthesisSpace->updateFlags.empty());
    EXPECT_FALSE(field.changed());
    EXPECT_TRUE(synthesis.changed());

    synthesis.castRay({0, 1, 0, 0}, {0, -1, 0, 0}, 0, 7);
    synthesis.castRay({0, 1, 0, 0}, {0, -1, 0, 0}, 0, 7);
    EXPECT_EQ(synthesisSpace->updateFlags.size(), 1u);
    EXPECT_EQ(fieldSpace->updateFlags.size(), 1u);
}

TEST(CollisionScene, ObjectsOfEveryKindAnswerRealQueries) {
    VNCollisionScene scene;
    scene.createWorld();
    const float quarter = 1.5707964f;
    VNCollisionObject* box = scene.addBox({0, -1, 0, 0}, {0, quarter, 0, 0}, {2, 1, 5, 0}, 2);
    SceneTestData data(sceneTestMesh(3.0f));
    VNCollisionObject* mesh = scene.loadCollision(data.data, 4);
    ASSERT_NE(mesh, nullptr);
    mesh->setPosition({20, 0, 0, 0});
    // 2 x 2 cells of 10 from world (-40, 0), the middle sample raised to 6.
    mgfx::CCollisionHeightFieldData* field =
        z64test::makeHeightField(2, 2, 10.0f, {0, 0, 0, 0, 6, 0, 0, 0, 0});
    ASSERT_NE(field, nullptr);
    field->setOffset(40.0f, 0.0f, 0.0f);
    scene.addModel(field);
    field->release();
    ASSERT_EQ(scene.objects().size(), 3u);
    VNCollisionObject* ground = scene.objects()[2];
    EXPECT_EQ(ground->getShapeKind(), mgfx::kCollisionShapeHeightField);
    EXPECT_EQ(ground->getGroup(), 1u);
    EXPECT_EQ(ground->proxy()->getMask(), 135u);

    // The turned box reaches 5 along x and 2 along z.
    EXPECT_FLOAT_EQ(scene.heightBelow(4.5f, 0, 0, -50, 50), 0.0f);
    EXPECT_EQ(scene.heightBelow(0, 3, 0, -50, 50), kSceneTestNoHeight);
    EXPECT_FLOAT_EQ(scene.heightBelow(25, 5, 0, -50, 50), 3.0f);
    EXPECT_FLOAT_EQ(scene.heightBelow(-30, 10, 0, -50, 50), 6.0f);
    EXPECT_FLOAT_EQ(scene.heightBelow(-35, 10, 0, -50, 50), 3.0f);
    // A mask skips the groups it names.
    EXPECT_EQ(scene.heightBelow(25, 5, 4, -50, 50), kSceneTestNoHeight);

    VNCollisionHit hit = scene.castRay({25, 50, 5, 1}, {25, -50, 5, 1}, 0, 7);
    ASSERT_TRUE(hit.hit);
    EXPECT_EQ(hit.object, mesh);
    EXPECT_FLOAT_EQ(hit.position.y, 3.0f);
    EXPECT_FLOAT_EQ(hit.normal.y, 1.0f);
    hit = scene.castRay({-20, 0.5f, 0, 0}, {20, 0.5f, 0, 0}, 0, 7);
    EXPECT_FALSE(hit.hit);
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
    EXPECT_FLOAT_EQ(scene.heightBelow(101, 1, 0, -50, 50), 0.0f);
    EXPECT_EQ(scene.heightBelow(106, 6, 0, -50, 50), kSceneTestNoHeight);
    // A capsule and a cylinder stand on their centres; the capsule's offset lifts it.
    VNCollisionObject* capsule = scene.addCapsule({200, 0, 0, 0}, {0, 0, 0, 0}, 10, 1, 8);
    EXPECT_FLOAT_EQ(scene.heightBelow(200, 0, 0, -50, 50), 5.0f);
    capsule->setPosition({200, 0, 0, 0});
    EXPECT_FLOAT_EQ(scene.heightBelow(200, 0, 0, -50, 50), 10.0f);
    scene.addCylinder({300, 0, 0, 0}, {quarter, 0, 0, 0}, 10, 1, 8);
    EXPECT_FLOAT_EQ(scene.heightBelow(300, 0, 0, -50, 50), 1.0f);
    EXPECT_FLOAT_EQ(scene.heightBelow(300, 4.5f, 0, -50, 50), 1.0f);

    // Destroying keeps the others in order and takes the object out of the space.
    scene.destroyObject(triangle);
    EXPECT_EQ(scene.heightBelow(101, 1, 0, -50, 50), kSceneTestNoHeight);
    ASSERT_EQ(scene.objects().size(), 5u);
    EXPECT_EQ(scene.objects()[2], ground);
    EXPECT_EQ(scene.objects()[3], capsule);
    scene.destroyObject(triangle);  // no longer listed: nothing happens
    EXPECT_EQ(scene.objects().size(), 5u);
}

TEST(CollisionScene, CharactersMoveAndSweepThroughTheScene) {
    VNCollisionScene scene;
    scene.createWorld();
    VNCollisionObject* body = scene.addCharacter({0, 0, 0, 0}, 4, 1, 0, 16);
    scene.addBox({10, 2, 0, 0}, {0, 0, 0, 0}, {1, 5, 5, 0}, 2);
    float fraction = 0.0f;
    scene.sweepFraction(fraction, body, {20, 0, 0, 0});
    EXPECT_NEAR(fraction, 8.0f / 20.0f, 2e-3f);
    body->moveCharacter({3, 0, 0, 0});
    body->stepCharacter(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(body->getPosition().x, 3.0f);
    EXPECT_FLOAT_EQ(body->getPosition().y, 2.0f);
    EXPECT_TRUE(scene.changed());
}

TEST(CollisionScene, DamagedOrMissingDataAddsNothing) {
    VNCollisionScene scene;
    scene.createWorld();
    EXPECT_EQ(scene.loadCollision(nullptr, 1), nullptr);
    SceneBytes bad = sceneTestMesh(0.0f);
    bad[z64test::kCollisionBlockTriangleCountAt] = 0xFF;
    bad[z64test::kCollisionBlockTriangleCountAt + 3] = 0x7F;
    SceneTestData damaged(bad);
    EXPECT_EQ(scene.loadCollision(damaged.data, 1), nullptr);
    EXPECT_EQ(damaged.data->mesh(), nullptr);
    SceneTestData shortData(SceneBytes{'O', 'C'});
    EXPECT_EQ(scene.loadCollision(shortData.data, 1), nullptr);
    EXPECT_TRUE(scene.objects().empty());
    EXPECT_EQ(scene.space()->proxyCount(), 0u);
}

class CollisionScenePackageTest : public mgfx::SystemFixture {};

TEST_F(CollisionScenePackageTest, DataAddsOneMeshAndAPackageOneMeshPerChunk) {
    VNCollisionScene scene;
    scene.createWorld();
    SceneTestData single(sceneTestMesh(1.0f));
    VNCollisionObject* one = scene.loadCollision(single.data, 6);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(scene.objects().size(), 1u);
    EXPECT_EQ(one->getShapeKind(), mgfx::kCollisionShapeMesh);
    EXPECT_EQ(one->getGroup(), 6u);
    EXPECT_EQ(one->proxy()->getMask(), 7u);
    ASSERT_NE(single.data->mesh(), nullptr);
    EXPECT_EQ(single.data->mesh()->triangleCount(), 2u);

    const SceneBytes package = z64test::compressedPackage({{"a.oc9", sceneTestMesh(10.0f)},
                                                           {"none", {}},
                                                           {"b.oc9", sceneTestMesh(20.0f)},
                                                           {"c.oc9", sceneTestMesh(30.0f)}});
    SceneTestData packed(package);
    VNCollisionObject* third = scene.loadCollision(packed.data, 2);
    ASSERT_EQ(scene.objects().size(), 4u);
    EXPECT_EQ(third, scene.objects()[3]);
    EXPECT_EQ(packed.data->mesh(), nullptr);
    EXPECT_FLOAT_EQ(scene.heightBelow(5, 5, 0, -100, 100), 30.0f);
    EXPECT_EQ(scene.castRay({5, 100, 5, 0}, {5, -100, 5, 0}, 0, 2).object, third);

    const SceneBytes empty = z64test::compressedPackage({});
    SceneTestData nothing(empty);
    EXPECT_EQ(scene.loadCollision(nothing.data, 2), nullptr);
    EXPECT_EQ(scene.objects().size(), 4u);

    scene.release();
    EXPECT_EQ(scene.space(), nullptr);
    EXPECT_TRUE(scene.objects().empty());
}

}  // namespace
}  // namespace vantor
