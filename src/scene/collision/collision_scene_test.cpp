// Tests of the collision scene: character capsules, membership and call shapes on a recording
// space, each scene's own change flag, collision data loading, and real queries, all on a real
// collision world; and the engine's world with the resource service's collision loads.
#include "scene/collision/collision_scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "gfx/collision/collision_character.h"
#include "gfx/collision/heightfield/height_field.h"
#include "gfx/collision/mesh/collision_mesh_data.h"
#include "gfx/collision/mesh/collision_mesh_instance.h"
#include "gfx/collision/world/collision_height_grid.h"
#include "gfx/collision/world/collision_object_set.h"
#include "gfx/collision/world/collision_world.h"
#include "scene/collision/collision_engine_world.h"
#include "system/files/resource_requests.h"
#include "system/files/resource_service_test_support.h"
#include "system/mgfx/system_test_support.h"
#include "testing/collision_mesh_writer.h"
#include "testing/collision_space_fake.h"
#include "testing/collision_world_fixture.h"
#include "testing/known_answer.h"
#include "testing/package_writer.h"
#include "testing/resource_archive_writer.h"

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
    z64test::ScopedCollisionWorld world;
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
    z64test::ScopedCollisionWorld world;
    ASSERT_NE(world.world(), nullptr);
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
    z64test::ScopedCollisionWorld world;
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
    z64test::ScopedCollisionWorld world;
    VNCollisionScene scene;
    scene.createWorld();
    const float quarter = 1.5707964f;
    VNCollisionObject* box = scene.addBox({0, -1, 0, 0}, {0, quarter, 0, 0}, {2, 1, 5, 0}, 2);
    SceneTestData data(sceneTestMesh(3.0f));
    VNCollisionObject* mesh = scene.loadCollision(data.data, 4);
    ASSERT_NE(mesh, nullptr);
    mesh->setPosition({20, 0, 0, 0});
    // 2 x 2 cells of 10, the middle sample raised to 6; moved so that its first corner is at
    // world (-40, 0).
    const float heights[9] = {0, 0, 0, 0, 6, 0, 0, 0, 0};
    mgfx::SCollisionHeightGrid grid;
    grid.samplesPerRow = 3;
    grid.rows = 3;
    grid.cellSize = 10.0f;
    grid.heights = heights;
    scene.addModel(grid);
    ASSERT_EQ(scene.objects().size(), 3u);
    VNCollisionObject* ground = scene.objects()[2];
    EXPECT_EQ(ground->getShapeKind(), mgfx::kCollisionShapeHeightField);
    EXPECT_EQ(ground->getGroup(), 1u);
    EXPECT_EQ(ground->proxy()->getMask(), 135u);
    // The proxy holds the only reference on its data.
    const auto* built = ground->proxy()->description<mgfx::SCollisionHeightField>().data;
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->getRefCount(), 1);
    ground->setPosition({-30, 3, 10, 0});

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
    z64test::ScopedCollisionWorld world;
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
    z64test::ScopedCollisionWorld world;
    VNCollisionScene scene;
    scene.createWorld();
    const long live = world.allocator().live();
    EXPECT_EQ(scene.loadCollision(nullptr, 1), nullptr);
    SceneBytes bad = sceneTestMesh(0.0f);
    bad[z64test::kCollisionBlockTriangleCountAt] = 0xFF;
    bad[z64test::kCollisionBlockTriangleCountAt + 3] = 0x7F;
    SceneTestData damaged(bad);
    EXPECT_EQ(scene.loadCollision(damaged.data, 1), nullptr);
    EXPECT_EQ(damaged.data->objectSet(), nullptr);
    EXPECT_EQ(damaged.data->mesh(), nullptr);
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
    EXPECT_EQ(world.allocator().live(), live);
}

TEST(CollisionScene, WithoutAWorldNothingIsMade) {
    ASSERT_EQ(mgfx::getCollisionWorld(), nullptr);
    VNCollisionScene scene;
    scene.createWorld();
    EXPECT_EQ(scene.space(), nullptr);
    EXPECT_EQ(scene.addSphere({0, 0, 0, 0}, 1, 1), nullptr);
    EXPECT_EQ(scene.addCharacter({0, 0, 0, 0}, 180, 30, 0, 16), nullptr);
    SceneTestData data(sceneTestMesh(1.0f));
    EXPECT_EQ(scene.loadCollision(data.data, 2), nullptr);
    EXPECT_EQ(data.data->objectSet(), nullptr);
    EXPECT_TRUE(scene.objects().empty());
}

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
    EXPECT_EQ(one->proxy()->getMask(), 7u);
    // The data keeps the world's set; the scene's proxy is its own, over the set's mesh, and
    // only it is in the space.
    const mgfx::CCollisionObjectSet* set = single.data->objectSet();
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->getProxyCount(), 1u);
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
    EXPECT_EQ(mesh->getRefCount(), 2);
}

// The engine's world on a heap of the test's own, with the resource service running. The world
// goes before the service stops, as it holds a reference on the service's graphics system.
class EngineCollisionWorldTest : public resource_test::ResourceServiceTest {
protected:
    void SetUp() override {
        ResourceServiceTest::SetUp();
        if (HasFatalFailure()) return;
        world = acquireEngineCollisionWorld(&heap);
        ASSERT_NE(world, nullptr);
    }
    void TearDown() override {
        releaseEngineCollisionWorld();
        EXPECT_EQ(heap.live(), 0);
        ResourceServiceTest::TearDown();
    }

    // The object set a loaded slot holds, or null.
    static mgfx::CCollisionObjectSet* engineSetOf(const VNResourceHandle* slot) {
        return slot != nullptr ? dynamic_cast<mgfx::CCollisionObjectSet*>(slot->get()) : nullptr;
    }
    // A set of one mesh proxy over mesh data of the given triangle count.
    static void engineExpectMeshSet(const mgfx::CCollisionObjectSet* set, std::uint32_t triangles) {
        ASSERT_NE(set, nullptr);
        ASSERT_NE(set->getMeshData(), nullptr);
        EXPECT_EQ(set->getMeshData()->triangleCount(), triangles);
        ASSERT_EQ(set->getProxyCount(), 1u);
        EXPECT_EQ(set->getProxy(0)->getShapeKind(), mgfx::kCollisionShapeMesh);
    }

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
    EXPECT_EQ(world->getRefCount(), 1);

    releaseEngineCollisionWorld();
    EXPECT_EQ(mgfx::getCollisionWorld(), nullptr);
    EXPECT_EQ(getEngineCollisionWorld(), nullptr);
    EXPECT_EQ(getCollisionLoader(), nullptr);
    EXPECT_EQ(heap.live(), 0);
    releaseEngineCollisionWorld();

    // Another world in the way: nothing is kept and no loader is registered.
    {
        z64test::ScopedCollisionWorld other;
        ASSERT_NE(other.world(), nullptr);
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
    cut.resize(cut.size() - 8);
    writeResource("col/cut.oc9", cut);

    VNResourceHandle* floor = requestCollisionMesh("col/floor.oc9", 1);
    ASSERT_NE(floor, nullptr);
    ASSERT_EQ(floor->wait(), RESOURCE_LOADED);
    engineExpectMeshSet(engineSetOf(floor), 2);
    EXPECT_EQ(engineSetOf(floor)->getRefCount(), 1);
    floor->release();

    const long live = heap.live();
    for (const char* name : {"col/damaged.oc9", "col/cut.oc9"}) {
        for (auto request : {&requestCollisionMesh, &requestCollisionMeshFromResource}) {
            VNResourceHandle* handle = request(name, 1, 0);
            ASSERT_NE(handle, nullptr);
            EXPECT_EQ(handle->wait(), RESOURCE_FAILED) << name;
            EXPECT_EQ(handle->get(), nullptr);
            handle->release();
            EXPECT_EQ(heap.live(), live) << name;
        }
    }
    VNResourceHandle* again = requestCollisionMeshFromResource("col/floor.oc9", 2);
    ASSERT_EQ(again->wait(), RESOURCE_LOADED);
    engineExpectMeshSet(engineSetOf(again), 2);
    again->release();
}

TEST_F(EngineCollisionWorldTest, PackageCollisionEntriesGetTheirSets) {
    // A stage package of nine entries (the collision mesh is entry 5) and two groups of six
    // (entry 3 of each; the second's is damaged).
    std::vector<z64test::ResourceItem> stage;
    for (int i = 0; i < 9; ++i) stage.push_back({"st" + std::to_string(i), SceneBytes{1, 2, 3}});
    stage[5].data = sceneTestMesh(4.0f);
    writeResource("col/stage.vantor", z64test::resourceArchive(stage));
    std::vector<z64test::ResourceItem> groups;
    for (int i = 0; i < 12; ++i) groups.push_back({"gr" + std::to_string(i), SceneBytes{1, 2}});
    groups[3].data = z64test::collisionMeshFile(z64test::collisionMeshFloor(2, 5.0f));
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
    EXPECT_EQ(engineSetOf(grouped->subHandles()[9]), nullptr);
    for (std::size_t i : {4u, 6u}) EXPECT_EQ(engineSetOf(package->subHandles()[i]), nullptr);
    package->release();
    grouped->release();

    // The title's town: its map collision and its house's collision.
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
    ASSERT_GT(town->subHandles().size(), 5u);
    ASSERT_GT(houses->subHandles().size(), 3u);
    const mgfx::CCollisionObjectSet* ground = engineSetOf(town->subHandles()[5]);
    engineExpectMeshSet(ground, 2);
    engineExpectMeshSet(engineSetOf(houses->subHandles()[3]), 2);
    // The ground lies at the terrain's height over the whole town.
    mgfx::SCollisionAABB bounds;
    if (ground != nullptr && ground->getProxyCount() == 1) {
        ground->getProxy(0)->computeBounds(bounds);
        EXPECT_FLOAT_EQ(bounds.max.y, 6.0f);
        EXPECT_FLOAT_EQ(bounds.max.x, 8192.0f);
        EXPECT_FLOAT_EQ(bounds.min.z, 0.0f);
    }
    town->release();
    houses->release();
}

}  // namespace
}  // namespace vantor
