// The battle field of map 20 in sample-data/ ("BF_POINT02"): its packages load through the
// resource service with the graphics library's loaders, the stage builds its props from them,
// and the ground under the fighters' places is level and clear of props.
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

namespace vantor::battle_field_sample_test {

using stage_test::SampleGroundStageTest;

constexpr const char* kBattleField = "BF_POINT02";
constexpr std::uint32_t kGroupMap = 2;
// Centimetres: the party's four formation homes and the monsters' row (x 200 apart round 0, up
// to five of them, at z -300).
constexpr float kHomes[][2] = {{0.0f, 550.0f},   {-200.0f, 400.0f},  {0.0f, 300.0f},
                               {200.0f, 400.0f}, {-400.0f, -300.0f}, {-200.0f, -300.0f},
                               {0.0f, -300.0f},  {200.0f, -300.0f},  {400.0f, -300.0f}};

class BattleFieldSampleTest : public SampleGroundStageTest {
protected:
    BattleFieldSampleTest() : SampleGroundStageTest(kBattleField) {}
};

TEST_F(BattleFieldSampleTest, TheStageLoadsItsGroundAndPropsClearOfTheFighters) {
    VNCollisionScene scene;
    scene.createWorld();
    makeManager();
    stage = std::make_unique<VNFieldStage>();
    ASSERT_TRUE(stage->load(kBattleField, manager.get(), &camera, device, &scene, true));
    VNResourceHandle* package = stage->mapPackage();
    ASSERT_NE(package, nullptr);
    ASSERT_EQ(package->subHandles().size(), 8u);
    mgfx::CBlendMapTerrain* terrain = stage->terrain();
    ASSERT_NE(terrain, nullptr);
    EXPECT_EQ(terrain->getLeafCount(), 4u);
    ASSERT_NE(terrain->heightField(), nullptr);
    EXPECT_EQ(terrain->shader(), stage->stageShader());
    EXPECT_EQ(terrain->layerTextures(), stage->terrainTexture());

    // The map's collision mesh holds the ground: level under every fighter's place, low hills
    // towards the edges.
    ASSERT_NE(package->subHandles()[5], nullptr);
    const auto* ground =
        dynamic_cast<const mgfx::CCollisionObjectSet*>(package->subHandles()[5]->get());
    ASSERT_NE(ground, nullptr);
    ASSERT_NE(scene.addMeshData(ground->getMeshData(), kGroupMap), nullptr);
    for (const auto& [x, z] : kHomes)
        EXPECT_NEAR(scene.heightBelow(x, z, kGroupMap, -2000.0f, 5000.0f), 0.0f, 0.01f)
            << x << " " << z;
    const float edge = scene.heightBelow(14000.0f, 14000.0f, kGroupMap, -2000.0f, 5000.0f);
    EXPECT_GT(edge, 300.0f);
    EXPECT_NEAR(stage->getHeightAt({14000.0f, 0.0f, 14000.0f, 0.0f}), edge, 1.0f);

    // Trees, rocks and fence sections, each a model of the object package, none within 5 m of
    // a fighter.
    const std::vector<VNFieldObject*>& props = stage->parts().parts();
    ASSERT_EQ(props.size(), 14u);
    for (const VNFieldObject* prop : props) {
        EXPECT_NE(prop->model, nullptr);
        const Vector4& at = prop->transforms[0].translation;
        for (const auto& [x, z] : kHomes)
            EXPECT_GT(std::hypot(at.x - x, at.z - z), 500.0f) << at.x << " " << at.z;
    }

    stage->removePartsFromScene(manager.get());
    stage.reset();
    scene.release();
}

}  // namespace vantor::battle_field_sample_test
