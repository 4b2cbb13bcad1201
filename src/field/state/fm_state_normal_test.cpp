// The default field state: its steps in order (through a recording link), the first poll that
// answers ends the search, the pad commands and when they are not read; and the default link on
// the game's pad, the player's readiness, the town map's unlock, the running event and the
// workshop flag.
#include "field/state/fm_state_normal.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/input/scripted_pad_test_support.h"
#include "app/modes/core/object_heap.h"
#include "camera/camera/camera_controller.h"
#include "event/script/event.h"
#include "event/script/event_runner.h"
#include "field/chara/fm_camera.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_player.h"
#include "field/script/fm_brain.h"
#include "field/script/fm_brain_user.h"
#include "field/state/fm_state_core.h"
#include "field/state/fm_state_event.h"
#include "field/world/current_field_map.h"
#include "field/world/field_mode_link.h"
#include "field/world/fm_world.h"
#include "save/state/event_state.h"
#include "save/state/global_state.h"

namespace fm_state_normal_test {
namespace {

using Steps = std::vector<std::string>;

// Records every step and answers true for the steps named in `yes`.
class RecordingLink : public FMStateNormalLink {
public:
    // Replaces the default link outright: nothing in the field is called, the name is recorded and
    // the answer comes from yes. Steps that do work therefore answer false here, which goes
    // unnoticed because the state ignores their results.
    bool run(FMNormalStep step, float /*dt*/) override {
        const std::string name = fmNormalStepName(step);
        steps.push_back(name);
        return yes.count(name) != 0;
    }
    Steps steps;
    std::set<std::string> yes;
};

// Written out by hand instead of read from the state's own table, so that a change of order in the
// code fails the tests.
const Steps kPollOrder = {"pollEncount",        "pollReadBook",  "pollThrowContainer",
                          "pollShopAutoRep",    "pollUseItem",   "pollPresentReturn",
                          "checkTalk",          "checkGimmicks", "checkEnemyContact",
                          "runProgramEvent",    "pollCalendar",  "pollRecipeIdea",
                          "pollRecipeIdeaState"};

// Each test gets a fresh stack with the default state begun at its bottom and the recording link
// installed, and drives it through the core as a frame would.
class FieldDefaultState : public ::testing::Test {
protected:
    void SetUp() override {
        setFMStateNormalLink(&link);
        core = FMStateCore::create();
        ASSERT_NE(core, nullptr);
        core->pushNormal();
        core->draw();  // begins the default state
        // Throws away the steps of the draw above, so the tests start from an empty record.
        link.steps.clear();
    }
    // The stack goes while the link is still installed. The pointer must then be reset, because
    // link is a member of the fixture and dies with it.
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
    // Pops whatever the commands pushed above the default state.
    void backToDefault() {
        while (core->depth() > 1) core->popTop();
        // A state that leaves the stack sets the flag that skips the next input; without this
        // reset the next inputSteps would come back empty.
        core->skipNormalInput = false;
    }

    RecordingLink link;
    FMStateCore* core = nullptr;
};

// With yes empty all queries answer false: four leading steps, the 13 polls and three closing ones
// make 20 entries.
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
        // For k = 2 only pollThrowContainer answers true: the four leading steps, the first three
        // polls and markAway are expected, eight entries, with neither flushBgm nor enableSound.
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

    // Three answers are ready at once, and the event wins: battleLost is not even asked.
    link.yes = {"hasEventId", "battleLost", "pollEncount"};
    EXPECT_EQ(updateSteps(),
              (Steps{"updateWorld", "isQuitting", "hasEventId", "pendingEvent", "markAway"}));

    link.yes = {"battleLost", "pollEncount"};
    EXPECT_EQ(updateSteps(),
              (Steps{"updateWorld", "isQuitting", "hasEventId", "battleLost", "markAway"}));
    EXPECT_EQ(core->requestCount("requestCollapse"), 1);
}

TEST_F(FieldDefaultState, PadCommandsOpenTheMenuTheTownMapAndTheClipList) {
    // Everything the commands need answers true, to show what is left out as well: the town map
    // hangs on the menu button's else branch, while the clip list has a branch of its own.
    link.yes = {"canAct",        "menuButton",    "townMapUnlocked",
                "townMapButton", "clipAvailable", "clipButton"};
    EXPECT_EQ(inputSteps(), (Steps{"isFading", "cameraInput", "playerInput", "canAct", "menuButton",
                                   "clipAvailable", "clipButton"}))
        << "the menu and the clip list in one frame; the town map is not asked";
    EXPECT_EQ(core->requestCount("requestMenuMain"), 1);
    EXPECT_EQ(core->lastRequest("requestMenuMain")->args, (std::vector<std::int32_t>{0}));
    EXPECT_EQ(core->requestCount("requestClip"), 1);
    EXPECT_EQ(core->requestCount("requestTownMap"), 0);
    backToDefault();

    // Without the menu button the else branch is reached; clipAvailable answers false, so
    // clipButton is not asked.
    link.yes = {"canAct", "townMapUnlocked", "townMapButton"};
    EXPECT_EQ(inputSteps(), (Steps{"isFading", "cameraInput", "playerInput", "canAct", "menuButton",
                                   "townMapUnlocked", "townMapButton", "clipAvailable"}));
    EXPECT_EQ(core->requestCount("requestTownMap"), 1);
    backToDefault();

    link.yes = {"canAct", "townMapButton"};
    inputSteps();
    // The count covers the whole test, so 1 means that nothing was added to the request above.
    EXPECT_EQ(core->requestCount("requestTownMap"), 1) << "locked: the button is not read";
}

TEST_F(FieldDefaultState, NoCommandWhileFadingOrUnableToActAndNoPadOnceAfterAStateLeft) {
    // canAct and menuButton would answer true, so the missing steps show that the fade alone holds
    // them back.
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
    // Asked twice because input clears skipNormalInput but not talkCameraReturning.
    EXPECT_TRUE(inputSteps().empty()) << "for as long as the talk camera returns";
    EXPECT_EQ(core->requestCount("requestMenuMain"), 0);
}

// A state that finishes in its first update.
class OneFrameState : public FMIState {
public:
    OneFrameState() : FMIState("OneFrameState") {}
    void begin() override { stateType = FMStateCore::kTypeMenuMain; }
    bool update(float /*dt*/) override {
        finished = true;
        return true;
    }
};

TEST_F(FieldDefaultState, AfterAStateLeftTheNextInputReadsNothingAndOnlyClearsTheFlag) {
    link.yes = {"canAct", "menuButton"};
    core->push(new OneFrameState());
    EXPECT_TRUE(inputSteps().empty()) << "covered, the default state sees nothing";
    link.steps.clear();
    // The state on top finishes in this update and leaves the stack, which sets skipNormalInput;
    // menuButton stays true throughout, like a button still down.
    core->update(1.0f / 60.0f);
    ASSERT_EQ(core->depth(), 1u) << "finished after its update";
    ASSERT_TRUE(core->skipNormalInput);
    EXPECT_TRUE(inputSteps().empty()) << "no camera, no walking, no command";
    EXPECT_FALSE(core->skipNormalInput);
    EXPECT_EQ(core->requestCount("requestMenuMain"), 0) << "the press that closed it";
    EXPECT_EQ(inputSteps(), (Steps{"isFading", "cameraInput", "playerInput", "canAct", "menuButton",
                                   "clipAvailable"}));
    EXPECT_EQ(core->requestCount("requestMenuMain"), 1) << "the next frame reads the pad again";
}

// The default link without a test link: the player's readiness for a pad command.
TEST(FieldDefaultStateLink, PadCommandsNeedAPlayerThatCanActIsNotJumpingAndTakesCommands) {
    // No recording link is installed in the tests of this suite, so this is the default one,
    // working on the objects built below.
    FMStateNormalLink& link = fmStateNormalLink();
    // Constructing the core makes it the instance that the default link looks up; it has no player
    // yet.
    FMCharacterCore characters;
    EXPECT_FALSE(link.run(FMNormalStep::kCanAct, 0.0f)) << "no player";
    FMPlayer player;
    characters.player = &player;  // lent
    auto* brain = vantor::newObject<FMBrainUser>(&player);
    ASSERT_NE(brain, nullptr);
    player.adoptBrain(brain);

    struct Case {
        const char* what;
        std::uint8_t canAct;
        std::uint8_t busy;  // the character's jump flag
        std::uint8_t jumping;
        std::int32_t actionState;
        bool expected;
    };
    // Each refusing row changes one value from the ready row, so each condition is shown to refuse
    // by itself. The action states 1 and 2 mark the border: 1 is accepted, 2 is not.
    const Case cases[] = {
        {"ready", 1, 0, 0, 0, true},
        {"action state 1 still takes commands", 1, 0, 0, 1, true},
        {"cannot act", 0, 0, 0, 0, false},
        {"the character's jump flag", 1, 1, 0, 0, false},
        {"the brain's jump flag", 1, 0, 1, 0, false},
        {"swinging: action state 2", 1, 0, 0, 2, false},
        {"action state 3", 1, 0, 0, 3, false},
    };
    for (const Case& c : cases) {
        player.canActFlag = c.canAct;
        player.brainBusy = c.busy;
        brain->jumping = c.jumping;
        brain->actionState = c.actionState;
        EXPECT_EQ(link.run(FMNormalStep::kCanAct, 0.0f), c.expected) << c.what;
    }
    player.canActFlag = 1;
    player.brainBusy = 0;
    player.adoptBrain(nullptr);
    EXPECT_TRUE(link.run(FMNormalStep::kCanAct, 0.0f)) << "no brain to refuse";
    // player is declared after characters and so is destroyed first; clearing the lent pointer
    // keeps the core from holding a dead one.
    characters.player = nullptr;
}

TEST(FieldDefaultStateLink, TheTownMapIsUnlockedByEvent921OnAreaKinds19To21) {
    FMStateNormalLink& link = fmStateNormalLink();
    resetEventProgress();
    struct Case {
        bool executed;
        std::int32_t areaKind;
        bool unlocked;
    };
    // Kinds 18 and 22 sit just outside the range and kinds 19 and 21 on its ends; the last two
    // rows show that the right area is not enough without the event.
    const Case cases[] = {{true, 19, true},   {true, 20, true},  {true, 21, true},
                          {true, 18, false},  {true, 22, false}, {true, 0, false},
                          {false, 20, false}, {false, 19, false}};
    for (const Case& c : cases) {
        setEventExecuted(921, c.executed);
        setCurrentFieldMap(0, c.areaKind);
        EXPECT_EQ(link.run(FMNormalStep::kTownMapUnlocked, 0.0f), c.unlocked)
            << c.executed << " " << c.areaKind;
    }
    // Event 921 is marked executed again here, so the missing map is the one reason left for the
    // refusal.
    clearCurrentFieldMap();
    setEventExecuted(921, true);
    EXPECT_FALSE(link.run(FMNormalStep::kTownMapUnlocked, 0.0f)) << "no field world";
    // Event progress is global and would carry over into other tests.
    resetEventProgress();
}

// The field mode's runner, running the events pushed into it.
class RunnerLink : public FieldModeLink {
public:
    // Gives the default link a runner of the test's own, so an event can be made current without a
    // field mode.
    EventRunner* eventRunner() override { return &runner; }
    EventRunner runner{nullptr};
};

TEST(FieldDefaultStateLink, ARunningEventStopsThePlayerAndPutsTheEventStateOnTop) {
    RunnerLink mode;
    setFieldModeLink(&mode);
    FMStateCore* core = FMStateCore::create();
    ASSERT_NE(core, nullptr);
    core->pushNormal();
    FMCharacterCore characters;
    FMPlayer player;
    characters.player = &player;  // lent
    auto* brain = vantor::newObject<FMIBrain>(&player);
    ASSERT_NE(brain, nullptr);
    player.adoptBrain(brain);
    // Values other than zero in x and z, so that the later checks can tell that the wait motion
    // cleared them.
    brain->moveDelta = {3.0f, 0.0f, 1.0f, 0.0f};
    FMStateNormalLink& link = fmStateNormalLink();

    EXPECT_FALSE(link.run(FMNormalStep::kHasEventId, 0.0f)) << "no event runs";
    core->update(1.0f / 60.0f);
    EXPECT_EQ(core->depth(), 1u);
    EXPECT_NE(player.motionTag, kMotionFWait);

    EventStartParam param;
    param.eventIndex = 77;
    // From here the runner has a current event with id 77, which is what both the query and the
    // pushed state's eventId show.
    ASSERT_TRUE(mode.runner.pushEvent(vantor::newObject<Event>(param, &mode.runner), 0));
    EXPECT_TRUE(link.run(FMNormalStep::kHasEventId, 0.0f));
    core->update(1.0f / 60.0f);
    ASSERT_EQ(core->depth(), 2u);
    EXPECT_EQ(core->getCurrentStateType(), FMStateCore::kTypeEvent);
    EXPECT_EQ(core->top()->eventId, 77);
    EXPECT_EQ(player.motionTag, kMotionFWait);
    EXPECT_EQ(player.motionVariant, 0);
    EXPECT_EQ(player.motionBlend, 0.3f);
    EXPECT_TRUE(player.motionLoop);
    EXPECT_EQ(brain->moveDelta.x, 0.0f) << "the pending motion words cleared";
    EXPECT_EQ(brain->moveDelta.z, 0.0f);

    // Repeats the step while the event is still current; depth 2 shows that the request does not
    // stack a second event state.
    link.run(FMNormalStep::kPendingEvent, 0.0f);
    EXPECT_EQ(core->depth(), 2u) << "an event state on top: nothing more";
    FMStateCore::destroy();
    characters.player = nullptr;
    // mode is a local, so the global link must let go of it before the test returns.
    setFieldModeLink(nullptr);
}

TEST(FieldDefaultStateLink, TheWorkshopFlagFollowsTheMap) {
    FMStateNormalLink& link = fmStateNormalLink();
    // The flag is global save state, so its old value is put back at the end.
    const bool before = isAwayFromCorvell();
    FMWorld world;
    // Map 0 returns after 20 and after 228, so the flag must be cleared as well as set.
    const std::int32_t maps[] = {0, 20, 0, 1, 228, 0};
    for (const std::int32_t map : maps) {
        world.currentMap = map;
        EXPECT_TRUE(link.run(FMNormalStep::kMarkAway, 0.0f));
        EXPECT_EQ(isAwayFromCorvell(), map != 0) << map;
    }
    setAwayFromCorvell(before);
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

    // Button 3 is the menu's, but with no player kCanAct answers false and the button is not read.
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
    // Takes the place of the brain's own input, so the yaw argument can be read back without any
    // walking.
    bool input(float /*dt*/, float value) override {
        ++inputs;
        yaw = value;
        return true;
    }
    std::int32_t inputs = 0;
    // A start value that neither expected yaw, 0 nor 2.25, equals, so a call that did not come
    // would show.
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
}  // namespace fm_state_normal_test
