// The field character's camera fade (too near: hidden within a frame; beyond the far distance:
// faded out and back only well inside it), the alpha floor and the talk check.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "app/input/input_test_support.h"
#include "app/modes/core/object_heap.h"
#include "camera/camera/camera.h"
#include "event/chara/chara.h"
#include "event/chara/chara_data_table.h"
#include "field/chara/fm_camera.h"
#include "field/chara/fm_camera_npc_talk.h"
#include "field/chara/fm_character.h"
#include "field/hud/fm_advertise_core.h"
#include "field/script/fm_brain.h"
#include "field/world/fm_world.h"

namespace fm_character_fade_test {

// One frame at 60 per second, so the 0.2 s far fade takes 12 of them.
constexpr float kDt = 1.0f / 60.0f;
constexpr std::int32_t kChara = 5;
constexpr float kDegrees = 0.017453292f;

// A character that fades with the camera, as the kinds do in their visibility slot.
class FadingCharacter : public FMICharacter {
public:
    FadingCharacter() : FMICharacter(kChara, 3, -1, kBrainKindNpc) {}
    // The base class does not have to fade by itself: this override brings the fade into every
    // update, which is how the tests that count frames reach it.
    bool updateVisibility(float) override {
        updateCameraFade();
        return true;
    }
};

// Sets one character with a near limit of 130 and a far limit of 1000 at the origin, so the
// distance given to eyeAt decides the outcome alone.
class CameraFadeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The table is shared by the whole process. It is dropped before and after each test, so
        // the radius written here neither mixes with older rows nor reaches other tests.
        CharaDataTable::destroy();
        CharaDataTable::instance()->rows[kChara].camR = 100.0f;  // hidden within 130
        world.displayDistances[0] = 1000.0f;
        // A camera has to exist, since the fade returns without a decision when there is none.
        ASSERT_NE(FMCamera::instance(), nullptr);
        ASSERT_TRUE(FMCamera::instance()->createCamera());
        character.chara = &engine;
        ASSERT_TRUE(character.setBrain(kBrainKindNpc, true));
        character.collisionEnabled = 0;
    }
    void TearDown() override {
        // The engine character is only lent, so the pointer is cleared before the members are
        // destroyed.
        character.chara = nullptr;
        CharaDataTable::destroy();
    }
    // The eye that far along z from the character at the origin, the target beside it.
    void eyeAt(float distance) {
        Camera* camera = FMCamera::instance()->camera();
        camera->eye[0] = 0.0f;
        camera->eye[1] = 0.0f;
        camera->eye[2] = distance;
        camera->target[0] = 0.0f;
        camera->target[1] = 0.0f;
        camera->target[2] = 0.0f;
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) character.update(kDt);
    }

    // The fade reads its far distance from the world instance; without one there would be no far
    // limit to test.
    FMWorld world;
    Chara engine{kChara};
    FadingCharacter character;
};

// Follows the near state in and out. The state and the hidden flag change in the frame that
// notices the camera, while the colour shows the new alpha one frame later, hence the extra single
// frames.
TEST_F(CameraFadeTest, TooNearHidesWithinAFrameAndShowsAgainAtOnce) {
    // 500 lies between both limits, so the first look makes the character shown with full alpha.
    eyeAt(500.0f);
    frames(1);
    EXPECT_EQ(character.fadeState, 1);
    EXPECT_FALSE(engine.hidden);
    EXPECT_FLOAT_EQ(engine.color.w, 1.0f);

    eyeAt(120.0f);
    frames(1);
    EXPECT_TRUE(engine.hidden) << "hidden in the frame the camera came near";
    EXPECT_EQ(character.fadeState, 2);
    frames(1);
    // The colour stops at 0.001 although the fade's own alpha, checked next, goes down to 0.
    EXPECT_FLOAT_EQ(engine.color.w, 0.001f) << "faded out, never below 0.001";
    EXPECT_FLOAT_EQ(character.getAlpha(), 0.0f);
    frames(5);
    EXPECT_TRUE(engine.hidden);

    // Just past the limit of 100 + 30, and the near state has no return margin.
    eyeAt(131.0f);
    frames(1);
    EXPECT_FALSE(engine.hidden) << "shown in the frame the camera left";
    EXPECT_EQ(character.fadeState, 1);
    frames(1);
    EXPECT_FLOAT_EQ(engine.color.w, 1.0f);
}

TEST_F(CameraFadeTest, BeyondFarFadesOutOverAFifthAndBackOnlyWellInside) {
    eyeAt(500.0f);
    frames(1);
    eyeAt(1100.0f);
    frames(1);
    EXPECT_EQ(character.fadeState, 3);
    // 0.1 / 0.2 leaves half the alpha. The frame that began the fade is not among these six.
    frames(6);  // 0.1 s of the 0.2 s fade
    EXPECT_NEAR(engine.color.w, 0.5f, 0.02f);
    // Thirteen steps in all, one more than the twelve needed, so rounding cannot leave a rest.
    frames(7);
    EXPECT_FLOAT_EQ(engine.color.w, 0.001f);
    EXPECT_NEAR(character.getAlpha(), 0.0f, 1e-4f);

    // Between far - 300 and far it stays out.
    eyeAt(800.0f);
    // 800 is inside the far distance of 1000 but not within 1000 - 300, and half a second would be
    // enough for a wrongly started return to show.
    frames(30);
    EXPECT_EQ(character.fadeState, 3);
    EXPECT_FLOAT_EQ(engine.color.w, 0.001f);
    EXPECT_TRUE(engine.hidden);

    // Exactly 700, as the return limit itself counts as inside.
    eyeAt(700.0f);
    frames(1);
    EXPECT_EQ(character.fadeState, 1);
    EXPECT_FALSE(engine.hidden);
    frames(6);
    EXPECT_NEAR(engine.color.w, 0.5f, 0.02f);
    frames(7);
    EXPECT_NEAR(engine.color.w, 1.0f, 1e-4f);
}

// Each case starts again from state 0 and calls the fade directly, without a frame update, so the
// colour is what the first look itself wrote and not yet the floored 0.001.
TEST_F(CameraFadeTest, TheFirstLookDecidesAtOnceAndKeepsSpecialModelsColours) {
    struct Case {
        float eye;
        std::int32_t model;
        std::int32_t state;
        bool hidden;
        float alpha;
    };
    // The engine's alpha starts at 0.25 in each case. A shown character is raised to 1, a hidden
    // one drops to 0, and the two special models stay at 0.25.
    const Case cases[] = {
        {500.0f, 3, 1, false, 1.0f},    {100.0f, 3, 2, true, 0.0f}, {2000.0f, 3, 3, true, 0.0f},
        {100.0f, 657, 2, true, 0.25f},  // model 657 keeps its colour
        {2000.0f, 669, 3, true, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.eye);
        character.fadeState = 0;
        // The starting value differs from the 0 expected for hidden characters, so a skipped
        // assignment would be noticed.
        character.alphaMove.set(1.0f);
        engine.hidden = false;
        engine.modelId = c.model;
        engine.setColor({1.0f, 1.0f, 1.0f, 0.25f});
        eyeAt(c.eye);
        character.updateCameraFade();
        EXPECT_EQ(character.fadeState, c.state);
        EXPECT_EQ(engine.hidden, c.hidden);
        EXPECT_FLOAT_EQ(engine.color.w, c.alpha);
        // The fade's own alpha goes to 0 for the special models as well; only the engine
        // character's colour is spared.
        EXPECT_FLOAT_EQ(character.getAlpha(), c.state == 1 ? 1.0f : 0.0f);
    }
}

TEST_F(CameraFadeTest, ThePlayerHidesItsPartsInstead) {
    class FadingPlayer : public FadingCharacter {
    public:
        bool isPlayer() const override { return true; }
    };
    FadingPlayer player;
    // Shares the fixture's engine character, but only the player is updated here, so the hidden
    // flag can have been changed by nobody else.
    player.chara = &engine;
    eyeAt(100.0f);
    player.updateCameraFade();
    EXPECT_EQ(player.fadeState, 2);
    EXPECT_FALSE(engine.hidden) << "the player's hidden byte is left alone";
    player.chara = nullptr;
}

// While the shop talk camera moves back, the player stays hidden however far the camera is; a
// person does not; once the return is over the player shows again.
TEST_F(CameraFadeTest, TheTalkCamerasReturnKeepsOnlyThePlayerHidden) {
    class FadingPlayer : public FadingCharacter {
    public:
        bool isPlayer() const override { return true; }
    };
    FadingPlayer player;
    player.chara = &engine;
    // Well between both limits, so that only the talk camera can be the reason for hiding.
    eyeAt(500.0f);
    player.updateCameraFade();
    character.updateCameraFade();
    ASSERT_EQ(player.fadeState, 1);
    ASSERT_EQ(character.fadeState, 1);

    FMCameraNpcTalk talk;
    talk.returning = true;
    player.updateCameraFade();
    character.updateCameraFade();
    // The return is treated like a near camera and leads to state 2, not to the far state.
    EXPECT_EQ(player.fadeState, 2) << "the player shown during the return";
    EXPECT_EQ(character.fadeState, 1);

    talk.returning = false;
    // One call is enough to leave state 2, because 500 is beyond the near limit of 130.
    player.updateCameraFade();
    EXPECT_EQ(player.fadeState, 1) << "the player not shown again after the return";
    player.chara = nullptr;
}

TEST_F(CameraFadeTest, NothingFadesWithoutACameraOrWhileItLooksFromItsTarget) {
    // A distance of 0 would count as too near, so a state still at 0 proves that the check came
    // before any decision.
    eyeAt(0.0f);  // the eye on its target
    character.updateCameraFade();
    EXPECT_EQ(character.fadeState, 0);
    FMCamera::instance()->destroyCamera();
    character.updateCameraFade();
    EXPECT_EQ(character.fadeState, 0);
}

// ---- talk check

class TalkCheckTest : public vantor::testing::InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        // A fatal assertion in the base only leaves the base's own function, so the failure has to
        // be asked for here before going on.
        if (HasFatalFailure()) return;
        // The facing is read from the player's brain, so the player needs one before any check.
        ASSERT_TRUE(player.setBrain(kBrainKindNpc, true));
    }
    // The person at the distance along the player's facing turned by the angle.
    void personAt(float distance, float degrees, float height = 0.0f) {
        // Sine on x and cosine on z match a yaw measured from +z: 50 at 90 degrees gives (50, 0,
        // 0).
        person.setPosition({distance * std::sin(degrees * kDegrees), height,
                            distance * std::cos(degrees * kDegrees), 0.0f});
    }

    FMAdvertiseCore advertise;
    FMICharacter player{0, -1, -1, kBrainKindUser};
    FMICharacter person{7, -1, -1, kBrainKindNpc};
};

TEST_F(TalkCheckTest, ThePlayerMustFaceThePersonWithinReach) {
    struct Case {
        const char* what;
        float distance;
        float degrees;
        float height;
        std::int32_t kind;
        bool force;
        std::int32_t help;  // the prompt shown after the check (-1 none)
    };
    // The cases sit on both sides of each limit: 100 itself is out of reach, 75 degrees is still
    // faced and 76 is not. Height counts only in the angle: 50 ahead and 200 above is about 76
    // degrees.
    const Case cases[] = {
        {"straight ahead", 99.0f, 0.0f, 0.0f, 0, false, 999},
        {"exactly 100 away", 100.0f, 0.0f, 0.0f, 0, false, -1},
        {"75 degrees to the side", 50.0f, 75.0f, 0.0f, 0, false, 999},
        {"76 degrees to the side", 50.0f, 76.0f, 0.0f, 0, false, -1},
        {"behind, forced", 50.0f, 180.0f, 0.0f, 0, true, 999},
        {"high above counts in the angle", 50.0f, 0.0f, 200.0f, 0, false, -1},
        {"a present", 50.0f, 0.0f, 0.0f, 1, false, 999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A prompt is put up first, so that -1 afterwards means the check took it away and not
        // that there was none.
        advertise.setPromptIcon(FMAdvertiseCore::kTalkPromptId, 7, -1);
        personAt(c.distance, c.degrees, c.height);
        EXPECT_FALSE(person.checkTalk(player, c.kind, c.force)) << "nothing pressed";
        EXPECT_EQ(advertise.promptIconId(), c.help);
    }
    // The player's facing comes from its brain's yaw.
    player.setRotationY(90.0f * kDegrees);
    // With a yaw of 90 degrees the player faces +x, so the person at 90 is straight ahead and the
    // one at 0 below is out of the angle.
    personAt(50.0f, 90.0f);
    EXPECT_FALSE(person.checkTalk(player, 0, false));
    EXPECT_EQ(advertise.promptIconId(), 999);
    personAt(50.0f, 0.0f);
    person.checkTalk(player, 0, false);
    EXPECT_EQ(advertise.promptIconId(), -1);
}

// Talk and present listen to different buttons, so each key is tried with both kinds and released
// before the next one is pressed.
TEST_F(TalkCheckTest, AnswersTheTalkOrPresentButtonPressedThisFrame) {
    personAt(50.0f, 0.0f);
    press(dinput::DIK_SEMICOLON);  // logical button 2
    EXPECT_TRUE(person.checkTalk(player, 0, false));
    EXPECT_FALSE(person.checkTalk(player, 1, false));
    release(dinput::DIK_SEMICOLON);
    press(dinput::DIK_K);  // logical button 0
    EXPECT_TRUE(person.checkTalk(player, 1, false));
    EXPECT_FALSE(person.checkTalk(player, 0, false));
    release(dinput::DIK_K);
    // Not facing: no answer even while pressed.
    personAt(50.0f, 180.0f);
    press(dinput::DIK_SEMICOLON);
    // The facing is judged before the button is asked for, so the press alone is not enough.
    EXPECT_FALSE(person.checkTalk(player, 0, false));
    release(dinput::DIK_SEMICOLON);
}

// Either flag is enough to refuse the person, so they are tried one at a time.
TEST_F(TalkCheckTest, AHiddenPersonCannotBeFaced) {
    Chara engine(7);
    person.chara = &engine;
    personAt(50.0f, 0.0f);
    engine.hidden = true;
    person.checkTalk(player, 0, false);
    EXPECT_EQ(advertise.promptIconId(), -1);
    engine.hidden = false;
    engine.visible = false;
    person.checkTalk(player, 0, false);
    EXPECT_EQ(advertise.promptIconId(), -1);
    engine.visible = true;
    // With both flags back the same place is accepted again, which shows that the flags and not
    // the distance or angle caused the refusals.
    person.checkTalk(player, 0, false);
    EXPECT_EQ(advertise.promptIconId(), 999);
    person.chara = nullptr;
}

}  // namespace fm_character_fade_test
