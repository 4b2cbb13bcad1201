// The event state: what its begin runs (the start only with startIt), its destructor's repairs in
// their order, the party's recomputation after the listed events, no pad while it is on top, and
// the default link's steps on the field's parts.
#include "field/state/fm_state_event.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/input/scripted_pad_test_support.h"
#include "app/modes/core/object_heap.h"
#include "data/party/party_member.h"
#include "event/chara/chara.h"
#include "event/script/event.h"
#include "event/script/event_data.h"
#include "event/script/event_index_tables.h"
#include "event/script/event_runner.h"
#include "field/chara/fm_animation_core.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_object.h"
#include "field/chara/fm_player.h"
#include "field/hud/fm_advertise_core.h"
#include "field/hud/fm_change_info.h"
#include "field/script/fm_brain.h"
#include "field/state/fm_state_core.h"
#include "field/state/fm_state_normal.h"
#include "field/world/field_mode_link.h"
#include "mix/recipeidea/recipe_idea_state.h"
#include "save/state/event_state.h"
#include "save/state/user_data_party.h"
#include "scene/curve/curve_file.h"
#include "system/files/data/coded_file_test_support.h"
#include "testing/event_script_writer.h"

namespace fm_state_event_test {
namespace {

using Steps = std::vector<std::string>;
constexpr float kFrame = 1.0f / 60.0f;

// Overrides run without calling the base, so no field part is touched and the tests that use it
// see only which steps were asked for, and in what order.
class RecordingLink : public FMStateEventLink {
public:
    void run(FMEventStep step, const FMStateEvent& state) override {
        std::string line = fmEventStepName(step);
        // Only the start depends on the id and the parameter, so only its line carries them: event
        // 12 with parameter 5 gives "startEvent 12 5".
        if (step == FMEventStep::kStartEvent)
            line += " " + std::to_string(state.eventId) + " " + std::to_string(state.parameter());
        steps.push_back(line);
    }
    Steps steps;
};

// The repairs common to every event. recalcParams is left out because it depends on the id; tests
// append it where it is due.
const Steps kRepairs = {"hidePromptIcon", "resetGuide", "refreshGimmicks", "recipeIdeas",
                        "eventManagement"};

class FieldEventState : public ::testing::Test {
protected:
    void SetUp() override {
        // Installed before the core exists, so every state the core makes reports here.
        setFMStateEventLink(&link);
        core = FMStateCore::create();
        ASSERT_NE(core, nullptr);
    }
    void TearDown() override {
        // The core goes while the link is still installed, because destroying it deletes the
        // remaining event states and their destructors run steps. The link is a member of the
        // fixture and has to be uninstalled before it dies. One test has already destroyed the
        // core by now, so this can be a second call.
        FMStateCore::destroy();
        setFMStateEventLink(nullptr);
    }
    // Empties the record as it returns it, so each expectation covers only what happened since the
    // last take.
    Steps take() {
        Steps taken = link.steps;
        link.steps.clear();
        return taken;
    }
    void frame() {
        core->input(kFrame);
        core->update(kFrame);
        core->draw();
    }

    RecordingLink link;
    FMStateCore* core = nullptr;
};

TEST_F(FieldEventState, BeginStartsTheEventOnlyWithStartItThenStopsThePlayerAndTheFades) {
    // The arguments are the event, startIt and the parameter. begin has run by the time the
    // request returns, with no frame needed.
    core->requestEvent(12, 1, 5);
    EXPECT_EQ(take(), (Steps{"startEvent 12 5", "clearPlayerMotion", "finishColorFades"}));
    EXPECT_EQ(core->getCurrentStateType(), FMStateCore::kTypeEvent);
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_TRUE(take().empty()) << "started once, at begin";
    EXPECT_EQ(core->depth(), 1u) << "it never ends by itself";

    core->requestEvent(13, 0, 7);
    EXPECT_EQ(take(), (Steps{"clearPlayerMotion", "finishColorFades"}))
        << "startIt 0: the event already runs";
}

TEST_F(FieldEventState, ItsDestructorRepairsTheFieldInItsOrder) {
    core->requestEvent(42, 0, 0);
    // Drops the steps of begin, so the next take holds the destructor's alone.
    take();
    core->popTop();
    EXPECT_EQ(take(), kRepairs) << "popped by the field mode";

    core->requestEvent(41, 0, 0);
    take();
    // No pop comes first: the state is still on the stack, and its deletion with the core has to
    // give the same repairs. Event 41 is a listed one, so recalcParams follows them.
    FMStateCore::destroy();
    core = nullptr;
    Steps expected = kRepairs;
    expected.push_back("recalcParams");
    EXPECT_EQ(take(), expected) << "deleted with the core";
}

TEST_F(FieldEventState, ThePartyIsRecomputedAfterEachOfThe37EventsAndNoOther) {
    // Written out again instead of read from the code under test, so a wrong id in either list
    // shows up as a failure.
    const std::int32_t listed[] = {41,  53,  85,  91,  94,  95,  117, 189, 190, 296, 299, 304, 315,
                                   330, 335, 344, 356, 358, 361, 363, 378, 386, 395, 398, 402, 411,
                                   413, 415, 425, 434, 439, 442, 447, 455, 461, 468, 470};
    ASSERT_EQ(std::size(listed), 37u);
    for (const std::int32_t event : listed) {
        core->requestEvent(event, 0, 0);
        take();
        core->popTop();
        const Steps steps = take();
        ASSERT_FALSE(steps.empty());
        // The last position matters as well as the presence: the recomputation comes after all the
        // other repairs.
        EXPECT_EQ(steps.back(), "recalcParams") << event;
    }
    // Mostly near misses: 40 and 42 around 41, 54 after 53, 469 and 471 around 470. Then 0, -1 and
    // 921, which lies beyond the largest listed id.
    const std::int32_t others[] = {42, 40, 0, -1, 54, 469, 471, 921};
    for (const std::int32_t event : others) {
        core->requestEvent(event, 0, 0);
        take();
        core->popTop();
        // Compares the whole list, so a missing repair fails here just as an extra recalcParams
        // would.
        EXPECT_EQ(take(), kRepairs) << event;
    }
}

// No recording link here: begin and the repairs go through the default one and meet the real
// character core.
TEST(FieldEventStatePad, WhileTheEventStateIsOnTopThePadOpensNothing) {
    scripted_pad::ScopedScriptedPad pad;
    FMStateCore* core = FMStateCore::create();
    ASSERT_NE(core, nullptr);
    FMCharacterCore characters;
    ASSERT_NE(characters.createPlayer(5), nullptr);
    // The normal state lies under the event state, so it could open the menu if input reached it.
    core->pushNormal();
    core->requestEvent(50, 0, 0);
    for (int i = 0; i < 3; ++i) {
        pad.poll();
        pad.press(3);
        core->input(kFrame);
        core->update(kFrame);
    }
    EXPECT_EQ(core->requestCount("requestMenuMain"), 0);
    core->popTop();
    pad.poll();
    pad.press(3);
    core->input(kFrame);
    // The counterpart to the zero above: the same button now opens the menu, so the earlier
    // silence came from the event state and not from a pad or player that was set up wrongly.
    EXPECT_EQ(core->requestCount("requestMenuMain"), 1) << "the default state on top reads it";
    FMStateCore::destroy();
}

// ---- The default link's steps -------------------------------------------------------------

TEST(FieldEventStateLink, ThePlayersPendingMotionWordsAreCleared) {
    // Built directly and never begun; it serves as the argument of run. Being declared first it is
    // destroyed last, so its own repairs run after the characters and the player are gone.
    FMStateEvent state(1, false, 0);
    FMStateEventLink& link = fmStateEventLink();
    link.run(FMEventStep::kClearPlayerMotion, state);  // no characters: nothing
    FMCharacterCore characters;
    FMPlayer player;
    characters.player = &player;                       // lent
    link.run(FMEventStep::kClearPlayerMotion, state);  // no brain: nothing
    auto* brain = vantor::newObject<FMIBrain>(&player);
    ASSERT_NE(brain, nullptr);
    // The player takes the brain over, so the test does not free it.
    player.adoptBrain(brain);
    // Each of x, y and z starts away from zero, so a word left uncleared cannot pass.
    brain->moveDelta = {2.0f, 1.0f, -4.0f, 0.0f};
    link.run(FMEventStep::kClearPlayerMotion, state);
    EXPECT_EQ(brain->moveDelta.x, 0.0f);
    EXPECT_EQ(brain->moveDelta.y, 0.0f);
    EXPECT_EQ(brain->moveDelta.z, 0.0f);
    // The player is a local declared after the characters and dies before them; without this they
    // would be left holding a dangling pointer.
    characters.player = nullptr;
}

TEST(FieldEventStateLink, ThePromptIconGoesForcedAndTheGuideIsReset) {
    FMStateEvent state(1, false, 0);
    FMStateEventLink& link = fmStateEventLink();
    FMAdvertiseCore advertise;
    advertise.initialize();
    ASSERT_NE(advertise.changeInfo(), nullptr);
    advertise.setPromptIcon(FMAdvertiseCore::kTalkPromptId, 1, -1);
    advertise.showGuide(4, "Change Map");
    link.run(FMEventStep::kHidePromptIcon, state);
    EXPECT_EQ(advertise.promptIconId(), -1) << "even the talk prompt";
    // Hiding the icon leaves the guide alone: its owner is still 4, and only the reset step brings
    // it to -1.
    EXPECT_EQ(advertise.changeInfo()->ownerKey(), 4);
    link.run(FMEventStep::kResetGuide, state);
    EXPECT_EQ(advertise.changeInfo()->ownerKey(), -1);
}

TEST(FieldEventStateLink, TheRecipeIdeasAreEvaluatedAgain) {
    FMStateEvent state(1, false, 0);
    // The counter is shared by the whole process, so only the difference counts. The state's own
    // destructor evaluates once more, but after the comparison.
    const std::int32_t before = recipeIdeaEvaluations();
    fmStateEventLink().run(FMEventStep::kRecipeIdeas, state);
    EXPECT_EQ(recipeIdeaEvaluations(), before + 1);
}

TEST(FieldEventStateLink, EveryPresentRosterMemberIsRecomputedAndNoOther) {
    resetPartyState();
    vantor::RosterWords& words = userDataParty().words;
    // Roster slots 0 and 4 hold members 1 and 3. The empty slots between them show that the
    // collection does not stop at the first gap.
    words.roster[0] = 1;
    words.roster[4] = 3;
    const std::int32_t stat = vantor::partyFinalParam(0);
    vantor::PartyMember expected[vantor::kPartyMembers];
    for (std::int32_t i = 0; i < vantor::kPartyMembers; ++i) {
        vantor::PartyMember* member = getPartyData(i);
        ASSERT_NE(member, nullptr);
        member->initMember(i);
        // The expected value is computed on a copy. The real member then gets 7777, so a
        // recomputed one shows the expected value and an untouched one still shows 7777.
        expected[i] = *member;
        expected[i].recalcParams();
        member->setParam(stat, 7777);
    }
    // Event 41 is a listed one, so this state's destructor recomputes again at the end of the
    // test, after the party has been reset.
    FMStateEvent state(41, false, 0);
    fmStateEventLink().run(FMEventStep::kRecalcParams, state);
    for (std::int32_t i = 0; i < vantor::kPartyMembers; ++i) {
        const bool present = i == 1 || i == 3;
        EXPECT_EQ(getPartyData(i)->getParam(stat), present ? expected[i].getParam(stat) : 7777)
            << i;
    }
    // If the true value happened to be 7777, member 1 would look the same recomputed or not, and
    // the loop above would prove nothing for it.
    ASSERT_NE(expected[1].getParam(stat), 7777);
    resetPartyState();
}

TEST(FieldEventStateLink, RunningColourFadesEndAtOnce) {
    // No curve table and no easing base left by others: curve 0 is then a plain tween.
    static_cast<void>(vantor::loadCurveDocument(nullptr, 0));
    vantor::releaseCurveFile();
    FMCharacterCore characters;
    FMAnimationCore animation;
    FMObject* object = vantor::newObject<FMObject>(400, 0, -1, true);
    ASSERT_NE(object, nullptr);
    characters.objects.push_back(object);
    Chara* chara = object->chara;
    ASSERT_NE(chara, nullptr);
    chara->renderFlags = 0x400u;  // an object that loops with the map
    // The fade runs from 0.8 to 1.25 over 2 seconds. Neither end is 1, so the 1.0 expected below
    // can come neither from the start colour nor from the fade's own target.
    chara->setColor({0.8f, 0.8f, 0.8f, 0.6f});
    chara->fadeColor({1.25f, 1.25f, 1.25f, 0.6f}, 2.0f, 0);
    // Without a running fade the later check that it has stopped would pass for nothing.
    ASSERT_TRUE(chara->colorCurve.isRunning());
    FMStateEvent state(1, false, 0);
    fmStateEventLink().run(FMEventStep::kFinishColorFades, state);
    EXPECT_FALSE(chara->colorCurve.isRunning()) << "at once";
    EXPECT_EQ(chara->color.x, 1.0f) << "back to white";
    EXPECT_EQ(chara->color.z, 1.0f);
    EXPECT_EQ(chara->color.w, 0.6f) << "its alpha kept";
}

// The event is started through the field mode's runner with its parameter.
class FieldEventStateStart : public z64test::RootFolderTest {
protected:
    class Mode : public FieldModeLink {
    public:
        // Gives the default link its runner. It is null until SetUp assigns one, and a start
        // without a runner does nothing.
        EventRunner* eventRunner() override { return runner; }
        EventRunner* runner = nullptr;
    };
    void SetUp() override {
        RootFolderTest::SetUp();
        // A fatal failure in the base's SetUp only returns from that function, so it has to be
        // tested here before going on without a folder.
        if (HasFatalFailure()) return;
        resetEventProgress();
        runner = std::make_unique<EventRunner>(nullptr);
        mode.runner = runner.get();
        setFieldModeLink(&mode);
        core = FMStateCore::create();
        ASSERT_NE(core, nullptr);
    }
    void TearDown() override {
        // The reverse of SetUp: the core first, so the last repairs run while the runner and the
        // link still exist; then the link, which must not hand out a freed runner; the folder
        // last.
        FMStateCore::destroy();
        setFieldModeLink(nullptr);
        runner.reset();
        resetEventProgress();
        RootFolderTest::TearDown();
    }
    Mode mode;
    std::unique_ptr<EventRunner> runner;
    FMStateCore* core = nullptr;
};

TEST_F(FieldEventStateStart, WithStartItTheRunnerStartsTheEventOnceWithItsParameter) {
    z64test::EventScript script;
    z64test::EventScriptSequence sequence;
    sequence.commands = {0x73100001, kEventEndWord};  // a command for the modes, then the end
    script.sequences.push_back(sequence);
    // The script is written where event 6 is looked up, under the test's own folder, so no game
    // data is needed.
    const std::filesystem::path file = folder / "Event" / getEventScriptPath(6);
    std::filesystem::create_directories(file.parent_path());
    const std::vector<std::uint8_t> bytes = z64test::eventScriptFile(script);
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before the event is requested.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    // The file is already in place, so a runner that stays idle here is due to startIt and not to
    // a missing script.
    core->requestEvent(6, 0, 3);
    EXPECT_FALSE(runner->isRunning()) << "startIt 0 starts nothing";
    core->requestEvent(6, 1, 3);
    ASSERT_TRUE(runner->isRunning());
    // Two event states for event 6 are now on the stack, yet only the second one started it.
    EXPECT_EQ(runner->eventCount(), 1u) << "once";
    EXPECT_EQ(runner->currentEvent()->eventIndex(), 6);
    EXPECT_EQ(getEventExtra(6), 3) << "its parameter";
    for (int i = 0; i < 3; ++i) {
        core->update(kFrame);
        core->draw();
    }
    // At most one, not exactly one: the event may have ended during these frames, and only a
    // second start would be wrong.
    EXPECT_LE(runner->eventCount(), 1u) << "not started again";
}

}  // namespace
}  // namespace fm_state_event_test
