// The battle camera's hand-over of its scene to new controllers, and the scene context's answers.
#include "battle/btl_camera.h"

#include <gtest/gtest.h>

#include "battle/btl_scene_context.h"
#include "camera/camera/camera_c_battle.h"
#include "camera/camera/camera_c_preset.h"
#include "camera/camera/camera_chara.h"

namespace btl_camera_test {

class StillActor : public CameraChara {
public:
    Vector4 getReferencePoint(std::int32_t /*kind*/) const override { return {1, 2, 3, 1}; }
    Vector4 getRotation() const override { return {0, 0, 0, 0}; }
    float getHeading() const override { return 0.0f; }
    std::int32_t getDataRow() const override { return 4; }
};

TEST(BtlCamera, HandsTheSceneToNewControllers) {
    BtlSceneContext scene;
    BtlCamera camera(&scene, 17);
    setupBattleCamera(camera);

    camera.setControllerKind(4);
    auto* preset = dynamic_cast<CameraCPreset*>(camera.controller());
    ASSERT_NE(preset, nullptr);
    EXPECT_EQ(preset->scene, &scene);
    EXPECT_EQ(preset->sceneValue, 17);

    // 6 reports 4: asking for 6 replaces the preset, asking for 4 then keeps it.
    camera.setControllerKind(6);
    auto* second = dynamic_cast<CameraCBattlePlayer2*>(camera.controller());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->scene, &scene);
    EXPECT_EQ(second->sceneValue, 17);
    second->sceneValue = 99;  // a kept controller is not handed the scene again
    camera.setControllerKind(4);
    EXPECT_EQ(camera.controller(), second);
    EXPECT_EQ(second->sceneValue, 99);
    camera.setControllerKind(6);
    EXPECT_NE(camera.controller(), second);
    EXPECT_EQ(camera.controller()->getKind(), 4);

    camera.setControllerKind(5);
    auto* player = dynamic_cast<CameraCBattlePlayer*>(camera.controller());
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->scene, &scene);

    // Kind 7 changes nothing; kind 1 is not a battle kind and gets nothing.
    camera.setControllerKind(7);
    EXPECT_EQ(camera.controller(), player);
    camera.setControllerKind(1);
    EXPECT_EQ(camera.controller()->getKind(), 1);
}

TEST(BtlCamera, PresetFramesThroughTheSceneContext) {
    StillActor actor;
    BtlSceneContext scene;
    scene.firstActors[1] = &actor;
    BtlCamera camera(&scene, 0);
    setupBattleCamera(camera);
    camera.setControllerKind(4);
    camera.controller()->executeCommand({0x74000015, 10});  // side 1's first actor
    EXPECT_TRUE(camera.update(0.1f));
    auto* preset = dynamic_cast<CameraCPreset*>(camera.controller());
    ASSERT_NE(preset, nullptr);
    EXPECT_TRUE(preset->extents.measured);
    EXPECT_FLOAT_EQ(preset->extents.rightPoint.x, 1.0f);
}

TEST(BtlSceneContext, AnswersSidesGroupsAndInfo) {
    StillActor a, b, c;
    BtlSceneContext scene;
    EXPECT_EQ(scene.sceneInfo(), nullptr);
    EXPECT_EQ(scene.firstActor(0), nullptr);
    scene.firstActors = {&a, &b};
    scene.group5 = {&a};
    scene.group6 = {&b, &c};
    scene.group20 = {&c};
    scene.chosenGroups = {7, 6};
    scene.hasInfo = true;
    scene.info.lock = 1;
    EXPECT_EQ(scene.firstActor(1), &b);
    EXPECT_EQ(scene.firstActor(2), nullptr);
    EXPECT_EQ(scene.firstActor(-1), nullptr);
    struct Case {
        std::int32_t group;
        std::int32_t size;
    };
    for (const Case g : {Case{5, 1}, Case{6, 2}, Case{7, 0}, Case{20, 1}, Case{8, 0}}) {
        EXPECT_EQ(scene.groupSize(g.group), g.size) << g.group;
    }
    EXPECT_EQ(scene.groupActor(6, 1), &c);
    EXPECT_EQ(scene.groupActor(6, 2), nullptr);
    EXPECT_EQ(scene.groupActor(6, -1), nullptr);
    EXPECT_EQ(scene.groupActor(9, 0), nullptr);
    EXPECT_EQ(scene.sideGroup(0), 7);
    EXPECT_EQ(scene.sideGroup(1), 6);
    EXPECT_EQ(scene.sideGroup(3), 0);
    ASSERT_NE(scene.sceneInfo(), nullptr);
    EXPECT_EQ(scene.sceneInfo()->lock, 1);
}

}  // namespace btl_camera_test
