// The battle camera's hand-over of the battle's characters and field to new controllers.
#include "battle/btl_camera.h"

#include <gtest/gtest.h>

#include "app/modes/core/object_heap.h"
#include "battle/btl_field.h"
#include "battle/chara/btl_chara_mgr.h"
#include "camera/camera/camera_c_battle.h"
#include "battle/btl_test_context.h"
#include "camera/camera/camera_c_preset.h"

namespace btl_camera_test {
namespace {

TEST(BtlCamera, HandsTheCharactersAndTheFieldToNewControllers) {
    TestBtlContext battle;
    BtlCharaMgr& charas = *battle.charas;
    BtlCamera camera(&charas);
    setupBattleCamera(camera);

    // Chosen before the battle start: the field is null.
    camera.setControllerKind(4);
    auto* early = dynamic_cast<CameraCPreset*>(camera.controller());
    ASSERT_NE(early, nullptr);
    EXPECT_EQ(early->scene, &charas);
    EXPECT_EQ(early->battleField, nullptr);

    BtlField* field = BtlField::create(BtlFieldLinks{}, 2, 0);
    ASSERT_NE(field, nullptr);
    camera.setField(field);
    EXPECT_EQ(early->battleField, nullptr) << "a controller made earlier keeps what it was given";

    // 6 reports 4: asking for 6 replaces the preset, asking for 4 then keeps it.
    camera.setControllerKind(6);
    auto* second = dynamic_cast<CameraCBattlePlayer2*>(camera.controller());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->scene, &charas);
    EXPECT_EQ(second->battleField, field);
    camera.setControllerKind(4);
    EXPECT_EQ(camera.controller(), second);
    camera.setControllerKind(6);
    EXPECT_NE(camera.controller(), second);
    EXPECT_EQ(camera.controller()->getKind(), 4);

    camera.setControllerKind(5);
    auto* player = dynamic_cast<CameraCBattlePlayer*>(camera.controller());
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->scene, &charas);

    // Kind 7 changes nothing; kind 1 is not a battle kind and gets nothing.
    camera.setControllerKind(7);
    EXPECT_EQ(camera.controller(), player);
    camera.setControllerKind(1);
    EXPECT_EQ(camera.controller()->getKind(), 1);
    vantor::deleteObject(field);
}

}  // namespace
}  // namespace btl_camera_test
