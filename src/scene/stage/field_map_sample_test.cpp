// The first field map's stage of sample-data/ ("S01_PLAIN_01"): its packages load through the
// resource service with the graphics library's loaders and the engine's collision world, the
// stage builds its props and torches from them, and the map's collision mesh holds the ground
// and the wall along its edges on a real collision space.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "gfx/collision/mesh/collision_mesh_data.h"
#include "gfx/collision/world/collision_object_set.h"
#include "scene/collision/collision_scene.h"
#include "scene/stage/field_stage_test_support.h"
#include "scene/stage/sample_stage_test_support.h"
#include "system/files/resource_objects.h"
#include "system/files/resource_opl2.h"

namespace vantor::plain_sample_test {

using stage_test::SampleGroundStageTest;

constexpr const char* kPlain = "S01_PLAIN_01";
// Centimetres: the map's entry position (its entry row: 20, 0, 10 m) and the ground's square.
constexpr float kEntryX = 2000.0f, kEntryZ = 1000.0f;
constexpr float kGroundLow = -6400.0f, kGroundHigh = 44800.0f;
constexpr std::size_t kTrees = 8, kRocks = 4, kFences = 4;
constexpr std::uint32_t kGroupMap = 2;

class PlainSampleStageTest : public SampleGroundStageTest {
protected:
    PlainSampleStageTest() : SampleGroundStageTest(kPlain) {}

    // The collision object set a loaded entry holds, or null.
    static const mgfx::CCollisionObjectSet* setOf(const VNResourceHandle* entry) {
        return entry != nullptr ? dynamic_cast<const mgfx::CCollisionObjectSet*>(entry->get())
                                : nullptr;
    }
    // The parts whose names hold the text.
    std::vector<VNFieldObject*> partsNamed(const char* text) {
        std::vector<VNFieldObject*> found;
        stage->parts().selectParts(text, found, 0);
        return found;
    }
};

TEST_F(PlainSampleStageTest, TheMapLoadsItsTerrainPropsAndTorches) {
    makeManager();
    stage = std::make_unique<VNFieldStage>();
    ASSERT_TRUE(stage->load(kPlain, manager.get(), &camera, device, nullptr, true));
    VNResourceHandle* package = stage->mapPackage();
    ASSERT_NE(package, nullptr);
    ASSERT_EQ(package->subHandles().size(), 8u);
    // A blend-map terrain of three levels and sixteen leaves with its height field, its shader
    // and its texture handed to it.
    mgfx::CBlendMapTerrain* terrain = stage->terrain();
    ASSERT_NE(terrain, nullptr);
    EXPECT_EQ(terrain->getLeafCount(), 16u);
    EXPECT_EQ(terrain->parameters().levelCount(), 3);
    ASSERT_NE(terrain->heightField(), nullptr);
    ASSERT_NE(stage->stageShader(), nullptr);
    EXPECT_EQ(terrain->shader(), stage->stageShader());
    ASSERT_NE(stage->terrainTexture(), nullptr);
    EXPECT_EQ(terrain->layerTextures(), stage->terrainTexture());
    EXPECT_NE(stage->patternTextureSet(), nullptr);
    // Level at the entry and around the origin, hills far out, never deep.
    EXPECT_NEAR(stage->getHeightAt({kEntryX, 0.0f, kEntryZ, 0.0f}), 0.0f, 0.01f);
    EXPECT_NEAR(stage->getHeightAt({1000.0f, 0.0f, 3000.0f, 0.0f}), 0.0f, 0.01f);
    float highest = 0.0f;
    for (float x = 0.0f; x < kGroundHigh; x += 1600.0f) {
        for (float z = 0.0f; z < kGroundHigh; z += 1600.0f) {
            const float h = stage->getHeightAt({x, 0.0f, z, 0.0f});
            EXPECT_GE(h, -1.0f);
            highest = std::max(highest, h);
        }
    }
    EXPECT_GT(highest, 300.0f);
    EXPECT_LT(highest, 2500.0f);

    ASSERT_NE(package->subHandles()[4], nullptr);
    const auto* placement = dynamic_cast<VNResourceOpl2*>(package->subHandles()[4]->get());
    ASSERT_NE(placement, nullptr);
    EXPECT_EQ(placement->objectGroupCount(), 3u);
    EXPECT_EQ(placement->effectGroupCount(), 1u);
    // Entry 5: the map's collision mesh, the ground's two triangles a cell and two a wall.
    const mgfx::CCollisionObjectSet* ground = setOf(package->subHandles()[5]);
    ASSERT_NE(ground, nullptr);
    ASSERT_NE(ground->getMeshData(), nullptr);
    EXPECT_EQ(ground->getMeshData()->triangleCount(), 2u * 32u * 32u + 8u);

    // Every prop is a model of the object package; the trees, and only they, sway.
    ASSERT_EQ(stage->parts().parts().size(), kTrees + kRocks + kFences);
    for (const VNFieldObject* prop : stage->parts().parts()) {
        ASSERT_NE(prop->resources.models[0], nullptr);
        EXPECT_NE(prop->model, nullptr);
    }
    EXPECT_EQ(partsNamed("xN1_").size(), kTrees);
    EXPECT_EQ(partsNamed("S01_tree").size(), kTrees);
    EXPECT_EQ(partsNamed("S01_rock").size(), kRocks);
    EXPECT_EQ(partsNamed("S01_fence").size(), kFences);

    // A rock stands a few metres ahead of the entry (facing 0 looks along +z).
    const VNFieldObject* rock = stage->parts().findPartByPattern("S01_rockA");
    ASSERT_NE(rock, nullptr);
    const Vector4& at = rock->transforms[0].translation;
    const float ahead = at.z - kEntryZ;
    EXPECT_GT(ahead, 300.0f);
    EXPECT_LT(ahead, 800.0f);
    EXPECT_LT(std::fabs(at.x - kEntryX), 100.0f);
    // Two torches; no effect pack is loaded, so they have no effect number.
    ASSERT_EQ(stage->parts().locators().size(), 2u);
    for (const VNLocator& torch : stage->parts().locators()) {
        EXPECT_EQ(torch.name.rfind("S01_torch", 0), 0u) << torch.name;
        EXPECT_GT(torch.position.y, 100.0f);
    }

    stage->update(1.0f / 60.0f);
    stage->removePartsFromScene(manager.get());
}

TEST_F(PlainSampleStageTest, TheCollisionMeshHoldsTheGroundAndTheWall) {
    VNCollisionScene scene;
    scene.createWorld();
    makeManager();
    stage = std::make_unique<VNFieldStage>();
    ASSERT_TRUE(stage->load(kPlain, manager.get(), &camera, device, &scene, true));
    ASSERT_GT(stage->mapPackage()->subHandles().size(), 5u);
    const mgfx::CCollisionObjectSet* ground = setOf(stage->mapPackage()->subHandles()[5]);
    ASSERT_NE(ground, nullptr);
    ASSERT_NE(scene.addMeshData(ground->getMeshData(), kGroupMap), nullptr);
    // Each prop keeps its kind's collision mesh of the object package: a box.
    for (const VNFieldObject* prop : stage->parts().parts()) {
        const mgfx::CCollisionObjectSet* box = setOf(prop->collisionData);
        ASSERT_NE(box, nullptr);
        ASSERT_NE(box->getMeshData(), nullptr);
        EXPECT_EQ(box->getMeshData()->triangleCount(), 12u);
    }

    // The ground under the entry is level; elsewhere it follows the terrain's height field.
    EXPECT_NEAR(scene.heightBelow(kEntryX, kEntryZ, kGroupMap, -2000.0f, 5000.0f), 0.0f, 0.5f);
    for (const auto& [x, z] : {std::pair{30000.0f, 20000.0f}, std::pair{39113.0f, 32246.0f},
                               std::pair{12000.0f, 40000.0f}, std::pair{800.0f, 43000.0f}}) {
        SCOPED_TRACE(x);
        EXPECT_NEAR(scene.heightBelow(x, z, kGroupMap, -2000.0f, 8000.0f),
                    stage->getHeightAt({x, 0.0f, z, 0.0f}), 1.0f);
    }

    // Going out from the entry in any direction ends at the wall on the square's edge, high
    // above the hills.
    struct Way {
        const char* name;
        Vector4 end;
        bool alongX;
        float edge;
    };
    const Way ways[] = {
        {"east", {kGroundHigh + 1000.0f, 3000.0f, kEntryZ, 0.0f}, true, kGroundHigh},
        {"west", {kGroundLow - 1000.0f, 3000.0f, kEntryZ, 0.0f}, true, kGroundLow},
        {"north", {kEntryX, 3000.0f, kGroundHigh + 1000.0f, 0.0f}, false, kGroundHigh},
        {"south", {kEntryX, 3000.0f, kGroundLow - 1000.0f, 0.0f}, false, kGroundLow}};
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        const VNCollisionHit hit =
            scene.castRay({kEntryX, 3000.0f, kEntryZ, 0.0f}, way.end, 0.0f, kGroupMap);
        ASSERT_TRUE(hit.hit);
        EXPECT_NEAR(way.alongX ? hit.position.x : hit.position.z, way.edge, 1.0f);
        // The wall faces in.
        EXPECT_LT((way.alongX ? hit.normal.x : hit.normal.z) * way.edge, 0.0f);
    }

    stage->removePartsFromScene(manager.get());
    stage.reset();
    scene.release();
}

}  // namespace vantor::plain_sample_test
