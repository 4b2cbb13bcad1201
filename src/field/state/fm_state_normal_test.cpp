// The default field state: its steps in order (through a recording link), the first poll that
// answers ends the search, the pad commands and when they are not read; and the default link on
// the game's pad.
#include "field/state/fm_state_normal.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/input/scripted_pad_test_support.h"
#include "app/modes/core/object_heap.h"
#include "camera/camera/camera_controller.h"
#include "field/chara/fm_camera.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_player.h"
#include "field/script/fm_brain.h"
#include "field/state/fm_state_core.h"

namespace {

using Steps = std::vector<std::string>;

// Records every step and answers true for the steps named in `yes`.
class RecordingLink : public FMStateNormalLink {
public:
    bool run(FMNormalStep step, float /*dt*/) override {
        const std::string name = fmNormalStepName(step);
        steps.push_back(name);
        return yes.count(name) != 0;
    }
    Steps steps;
    std::set<std::string> yes;
};

const Steps kPollOrder = {"pollEncount",        "pollReadBook",  "pollThrowContainer",
                          "pollShopAutoRep",    "pollUseItem",   "pollPresentReturn",
                          "checkTalk",          "checkGimmicks", "checkEnemyContact",
                          "runProgramEvent",    "pollCalendar",  "pollRecipeIdea",
                          "pollRecipeIdeaState"};

class FieldDefaultState : public ::testing::Test {
protected:
    void SetUp() override {
        setFMStateNormalLink(&link);
        core = FMStateCore::create();
        ASSERT_NE(core, nullptr);
        core->pushNormal();
        core->draw();  // begins the default state
        link.steps.clear();
    }
    void TearDown() override {
        FMStateCore::destroy();
        setFMStateNormalLink(nullptr);
    }
    Steps updateSteps() {
        link.steps.clear();
        core->update(1.0f / 60.0f);
        return link.steps;
    }
    Steps inputSteps() {
        link.steps.clear();
        core->input(1.0f / 60.0f);
        return link.steps;
    }

    RecordingLink link;
    FMStateCore* core = nullptr;
};

TEST_F(FieldDefaultState, WithNothingPendingEveryPollRunsThenTheMusicAndTheSounds) {
    Steps expected = {"updateWorld", "isQuitting", "hasEventId", "battleLost"};
    expected.insert(expected.end(), kPollOrder.begin(), kPollOrder.end());
    expected.insert(expected.end(), {"flushBgm", "enableSound", "markAway"});
    EXPECT_EQ(updateSteps(), expected);
    EXPECT_EQ(updateSteps(), expected) << "and again every frame";
    core->draw();
    EXPECT_EQ(link.steps.back(), "drawWorld");
}

TEST_F(FieldDefaultState, TheFirstPollThatAnswersEndsTheSearch) {
    for (std::size_t k = 0; k < kPollOrder.size(); ++k) {
        link.yes = {kPollOrder[k]};
        Steps expected = {"updateWorld", "isQuitting", "hasEventId", "battleLost"};
        expected.insert(expected.end(), kPollOrder.begin(),
                        kPollOrder.begin() + static_cast<std::ptrdiff_t>(k) + 1);
        expected.push_back("markAway");
        EXPECT_EQ(updateSteps(), expected) << kPollOrder[k];
    }
}

TEST_F(FieldDefaultState, QuittingARunningEventAndALostBattleComeBeforeThePolls) {
    link.yes = {"isQuitting"};
    EXPECT_EQ(updateSteps(), (Steps{"updateWorld", "isQuitting"}));

    link.yes = {"hasEventId", "battleLost", "pollEncount"};
    EXPECT_EQ(updateSteps(),
              (Steps{"updateWorld", "isQuitting", "hasEventId", "pendingEvent", "markAway"}));

    link.yes = {"battleLost", "pollEncount"};
    EXPECT_EQ(updateSteps(),
              (Steps{"updateWorld", "isQuitting", "hasEventId", "battleLost", "markAway"}));
    EXPECT_EQ(core->requestCount("requestCollapse"), 1);
}

TEST_F(FieldDefaultState, PadCommandsOpenTheMenuTheTownMapAndTheClipList) {
    link.yes = {"canAct",        "menuButton",    "townMapUnlocked",
                "townMapButton", "clipAvailable", "clipButton"};
    EXPECT_EQ(inputSteps(), (Steps{"isFading", "cameraInput", "playerInput", "canAct", "menuButton",
                                   "clipAvailable", "clipButton"}))
        << "the menu and the clip list in one frame; the town map is not asked";
    EXPECT_EQ(core->requestCount("requestMenuMain"), 1);
    EXPECT_EQ(core->lastRequest("requestMenuMain")->args, (std::vector<std::int32_t>{0}));
    EXPECT_EQ(core->requestCount("requestClip"), 1);
    EXPECT_EQ(core->requestCount("requestTownMap"), 0);

    link.yes = {"canAct", "townMapUnlocked", "townMapButton"};
    EXPECT_EQ(inputSteps(), (Steps{"isFading", "cameraInput", "playerInput", "canAct", "menuButton",
                                   "townMapUnlocked", "townMapButton", "clipAvailable"}));
    EXPECT_EQ(core->requestCount("requestTownMap"), 1);

    link.yes = {"canAct", "townMapButton"};
    inputSteps();
    EXPECT_EQ(core->requestCount("requestTownMap"), 1) << "locked: the button is not read";
}

TEST_F(FieldDefaultState, NoCommandWhileFadingOrUnableToActAndNoPadOnceAfterAStateLeft) {
    link.yes = {"isFading", "canAct", "menuButton"};
    EXPECT_EQ(inputSteps(), (Steps{"isFading", "cameraInput", "playerInput"}))
        << "the camera and the player still read the pad";

    link.yes = {"menuButton"};
    EXPECT_EQ(inputSteps(), (Steps{"isFading", "cameraInput", "playerInput", "canAct"}));

    link.yes = {"canAct", "menuButton"};
    core->skipNormalInput = true;
    EXPECT_TRUE(inputSteps().empty());
    EXPECT_FALSE(core->skipNormalInput) << "skipped once";
    core->talkCameraReturning = true;
    EXPECT_TRUE(inputSteps().empty());
    EXPECT_TRUE(inputSteps().empty()) << "for as long as the talk camera returns";
    EXPECT_EQ(core->requestCount("requestMenuMain"), 0);
}

TEST(FieldDefaultStatePad, TheDefaultLinkReadsTheMenuButtonOfTheGamesPad) {
    scripted_pad::ScopedScriptedPad pad;
    FMStateCore* core = FMStateCore::create();
    ASSERT_NE(core, nullptr);
    core->pushNormal();
    FMCharacterCore characters;

    pad.press(1);  // cancel: no command
    core->input(1.0f / 60.0f);
    EXPECT_EQ(core->requestCount("requestMenuMain"), 0);

    pad.press(3);  // no player to act: no command
    core->input(1.0f / 60.0f);
    EXPECT_EQ(core->requestCount("requestMenuMain"), 0);

    characters.createPlayer(5);
    pad.poll();  // a new press needs a frame with the button up
    pad.press(3);
    core->input(1.0f / 60.0f);
    EXPECT_EQ(core->requestCount("requestMenuMain"), 1);
    pad.poll();  // released
    core->input(1.0f / 60.0f);
    EXPECT_EQ(core->requestCount("requestMenuMain"), 1);

    core->update(1.0f / 60.0f);  // no world: nothing is pending
    core->draw();
    FMStateCore::destroy();
}

// A brain that keeps the yaw its character's input hands it.
class YawBrain : public FMIBrain {
public:
    using FMIBrain::FMIBrain;
    bool input(float /*dt*/, float value) override {
        ++inputs;
        yaw = value;
        return true;
    }
    std::int32_t inputs = 0;
    float yaw = -100.0f;
};

TEST(FieldDefaultStatePad, ThePlayerReadsThePadRelativeToTheFieldCamerasYaw) {
    FMCharacterCore characters;
    FMPlayer player;
    characters.player = &player;  // lent
    auto* brain = vantor::newObject<YawBrain>(&player);
    player.adoptBrain(brain);
    FMStateNormalLink& link = fmStateNormalLink();

    EXPECT_TRUE(link.run(FMNormalStep::kPlayerInput, 1.0f / 60.0f));
    EXPECT_EQ(brain->inputs, 1);
    EXPECT_EQ(brain->yaw, 0.0f) << "no field camera: yaw 0";
    {
        FMCamera holder;
        ASSERT_TRUE(holder.createCamera());
        holder.setControllerKind(FMCamera::kFieldMapController);
        ASSERT_NE(holder.getController(), nullptr);
        holder.getController()->setYaw(2.25f);
        link.run(FMNormalStep::kPlayerInput, 1.0f / 60.0f);
        EXPECT_EQ(brain->yaw, 2.25f);
    }
    characters.player = nullptr;
}

}  // namespace
