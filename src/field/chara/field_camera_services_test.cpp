// The field's camera services: the map's settings, characters, player, talk camera, state.
#include "field/chara/field_camera_services.h"

#include <gtest/gtest.h>

#include "app/modes/core/object_heap.h"
#include "camera/camera/camera_c_field_map.h"
#include "camera/camera/camera_controller.h"
#include "camera/camera_field_services.h"
#include "field/chara/fm_camera_npc_talk.h"
#include "field/chara/fm_character.h"
#include "field/chara/fm_player.h"
#include "field/env/field_camera_settings.h"
#include "field/script/fm_brain.h"
#include "field/state/fm_state_core.h"
#include "field/world/current_field_map.h"

namespace field_camera_services_test {
namespace {

// A brain that reports jumping (the camera's ground flag).
class JumpingBrain : public FMIBrain {
public:
    using FMIBrain::FMIBrain;
    // Fixed at true, so the ground flag read through the camera interface can differ from false
    // only while this brain is adopted.
    bool isJumping() const override { return true; }
};

// Every test here calls the services through cameraFieldServices(), the way the cameras do, and
// the fixture decides who answers.
class FieldCameraServicesTest : public ::testing::Test {
protected:
    // The character registry, the current map and the state core outlive a test body, so they are
    // emptied here. The registry was given the address of a stack object, and that entry must not
    // reach the next test.
    void TearDown() override {
        clearFieldCharacters();
        clearCurrentFieldMap();
        FMStateCore::destroy();
    }
    // Built with the fixture before the test body and destroyed after TearDown, so the field's
    // services answer for the whole test.
    const ScopedCameraFieldServices installed{&fieldCameraServices()};
};

TEST_F(FieldCameraServicesTest, SettingsAreTheMapsOwnAndAMapWithoutAFileHasNoArea) {
    CameraMapSettings* made = cameraFieldServices().createCameraSettings(13);
    ASSERT_NE(made, nullptr);
    const auto* settings = dynamic_cast<const FieldCameraSettings*>(made);
    ASSERT_NE(settings, nullptr) << "the field's settings, loaded for the map";
    EXPECT_EQ(made->mapId(), 13);
    EXPECT_EQ(made->areaCount(), 0);
    EXPECT_FALSE(made->freeCamera()) << "free only where a file says so";
    EXPECT_FALSE(made->trackingY());
    EXPECT_FLOAT_EQ(made->userZoomLimit(), 0.1431170f);
    // With an area count of 0, the position cannot fall in an area, so the lookup gives the empty
    // point: distance 0 with a 22.5 field of view.
    const FieldCameraRecord outside = made->lookup({0.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_FLOAT_EQ(outside.distance, 0.0f) << "the empty camera point";
    EXPECT_FLOAT_EQ(outside.fov, 22.5f);
    // The caller owns the settings it had created and hands them back through deleteObject.
    vantor::deleteObject(made);
}

TEST_F(FieldCameraServicesTest, CharactersPlayerStateAndMapId) {
    EXPECT_EQ(cameraFieldServices().currentFieldMapId(), -1);
    setCurrentFieldMap(7, 1);
    EXPECT_EQ(cameraFieldServices().currentFieldMapId(), 7);

    FMICharacter npc;
    // The two anchors differ in the components checked below (z 3 against 0, y 9 against 2), so
    // swapping them would fail.
    npc.anchor1 = {1.0f, 2.0f, 3.0f, 1.0f};
    npc.anchor2 = {0.0f, 9.0f, 0.0f, 1.0f};
    npc.adoptBrain(vantor::newObject<JumpingBrain>(&npc));
    npc.setRotation({0.0f, 1.5f, 0.0f, 0.0f});
    registerFieldCharacter(40, &npc);
    CameraFieldChara* found = cameraFieldServices().findFieldCharacter(40);
    ASSERT_EQ(found, &npc);
    EXPECT_FLOAT_EQ(found->getAnchorPosition(1).z, 3.0f);
    EXPECT_FLOAT_EQ(found->getAnchorPosition(2).y, 9.0f);
    EXPECT_FLOAT_EQ(found->getModelVector().y, 1.5f);
    EXPECT_TRUE(found->brainGroundFlag());
    // Dropping the brain leaves the registration alone: found still points at npc, but its
    // rotation and ground flag now read as zero and false.
    npc.adoptBrain(nullptr);
    EXPECT_FLOAT_EQ(found->getModelVector().y, 0.0f) << "no brain: zero rotation";
    EXPECT_FALSE(found->brainGroundFlag());
    EXPECT_EQ(cameraFieldServices().findFieldCharacter(41), nullptr);
    EXPECT_EQ(cameraFieldServices().findFieldCharacter(-1), nullptr);

    EXPECT_EQ(cameraFieldServices().player(), nullptr);
    {
        // The inner scope ends the player's life mid-test, so the lookup after it shows that a
        // dead player is no longer handed out.
        FMPlayer player;
        ASSERT_TRUE(player.setBrain(kBrainKindUser, true));
        player.setYaw(0.75f);
        ASSERT_EQ(cameraFieldServices().player(), &player);
        EXPECT_FLOAT_EQ(cameraFieldServices().player()->getModelVector().y, 0.75f);
    }
    EXPECT_EQ(cameraFieldServices().player(), nullptr);

    // Starts at 99 so that the 0 expected at the end can only have been written by the successful
    // call.
    std::int32_t type = 99;
    EXPECT_FALSE(cameraFieldServices().currentStateType(type)) << "no state core";
    FMStateCore::create()->setCurrentStateType(0);
    ASSERT_TRUE(cameraFieldServices().currentStateType(type));
    EXPECT_EQ(type, 0);
}

TEST_F(FieldCameraServicesTest, TalkCameraForgetsAFieldControllerThatDies) {
    FMCameraNpcTalk talk;
    // Two controllers of the same kind, of which only the first is set up for a map; that setup is
    // what makes the talk camera hold it.
    CameraC* first = createCameraController(8);
    CameraC* second = createCameraController(8);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    first->setupForMap(3);
    EXPECT_EQ(talk.controller(), first);
    // The bystander dies first, while the held controller is still alive, so the two outcomes can
    // be told apart.
    vantor::deleteObject(second);
    EXPECT_EQ(talk.controller(), first) << "another controller's death changes nothing";
    vantor::deleteObject(first);
    EXPECT_EQ(talk.controller(), nullptr);
}

}  // namespace
}  // namespace field_camera_services_test
