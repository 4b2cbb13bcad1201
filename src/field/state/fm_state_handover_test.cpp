// The states that open another screen over the field: the request each makes, the field sounds
// around it, the frame each leaves in, the main menu's party reload, the cauldron's and
// training's steps, the save point and doll making.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/framework/framework.h"
#include "app/framework/now_loading.h"
#include "app/input/scripted_pad_test_support.h"
#include "data/party/party_services.h"
#include "event/chara/chara_registry.h"
#include "event/services/event_area_services.h"
#include "event/trigger/event_check_table.h"
#include "event/trigger/event_trigger_groups.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_npc.h"
#include "field/chara/fm_player.h"
#include "field/data/fm_data_infomation.h"
#include "field/element/fm_element_core.h"
#include "field/element/fm_people_data_test_support.h"
#include "field/hud/fm_advertise_core.h"
#include "field/state/fm_state_core.h"
#include "field/state/fm_state_dollmake.h"
#include "field/state/fm_state_gimmick_test_support.h"
#include "field/state/fm_state_menu_main.h"
#include "field/state/fm_state_mix.h"
#include "field/state/fm_state_save_load.h"
#include "field/world/fm_world_test_support.h"
#include "save/state/event_bridge_services.h"
#include "save/state/event_state.h"
#include "save/state/game_clock.h"
#include "save/state/global_state.h"
#include "testing/event_check_writer.h"
#include "ui/text/jtext_test_support.h"
#include "widgets/choice/balloon_select.h"
#include "widgets/choice/balloon_select_test_support.h"

namespace fm_state_handover_test {
namespace {

using Lines = std::vector<std::string>;
using fm_state_gimmick_test_support::BottomState;
using fm_state_gimmick_test_support::QuietIndicator;
using fm_state_gimmick_test_support::StartingBridges;

constexpr float kFrame = 1.0f / 60.0f;
// Trigger codes for the check records of triggerAnswers. A state gets event 2 only when it asks
// with the code written there.
constexpr std::int32_t kMixAccess = 0x700000A6;
constexpr std::int32_t kTalkAfter = 0x700000A9;
constexpr std::int32_t kSleepMix = 0x700000BB;
// Mode types as they stand in FieldModeRequest::type. They are also the keys of
// HandOverLink::open.
constexpr std::int32_t kModeMenu = 16;
constexpr std::int32_t kModeTownMap = 19;
constexpr std::int32_t kModeMix = 21;
constexpr std::int32_t kModeSaveLoad = 22;
constexpr std::int32_t kModeDollmake = 38;

// The field mode as the states see it: each request recorded with whether the field sounds
// were on when it came; its screen stays open until the test closes it.
class HandOverLink : public fm_world_test::RecordingLink {
public:
    // Takes its samples inside the call, because openFieldScreen turns the sounds off only after
    // the request returns. A look after the call could not tell sounds switched off early from
    // sounds switched off on time. A missing sound core is kept as off.
    void requestModeNow(const FieldModeRequest& request) override {
        requests.push_back(request);
        const FMSoundCore* sound = FMSoundCore::instance();
        soundsOnAtRequest.push_back(sound != nullptr && sound->isEnabled());
        savePointMapAtRequest.push_back(loadSavePoint().words[1]);
        if (opens) open.insert(request.type);
    }
    bool hasMode(std::int32_t type) override { return open.count(type) != 0; }

    // When false, requests are still recorded but hasMode stays false, as for a screen that could
    // not be made.
    bool opens = true;
    std::set<std::int32_t> open;
    std::vector<FieldModeRequest> requests;
    std::vector<bool> soundsOnAtRequest;
    // The save point's map word at the moment of the request. A position stored only after the
    // request would show here as the old map.
    std::vector<std::int32_t> savePointMapAtRequest;
};

class RecordingMenu : public EventMenuServices {
public:
    bool setCalendarHudShown(bool shown) override {
        calls.push_back(shown ? "shown" : "hidden");
        return true;
    }
    Lines calls;
};

class TestParty : public vantor::PartySaveServices {
public:
    vantor::RosterWords* rosterWords() override { return &words; }
    // Slots past the given ids become -1, so no member of a longer earlier roster is left. Six ids
    // fill slots 0 to 5 and empty the rest.
    void setRoster(const std::vector<std::int32_t>& ids) {
        for (std::int32_t i = 0; i < vantor::kRosterSlots; ++i)
            words.roster[i] = i < static_cast<std::int32_t>(ids.size()) ? ids[i] : -1;
    }
    // Handed out by pointer, so a later setRoster is seen by the code under test without any
    // further call.
    vantor::RosterWords words{};
};

class HandOverTest : public fm_world_test::WorldTest {
protected:
    // Before any graphics system exists, so that no indicator thread starts.
    HandOverTest() { framework.setNowLoadingDrawer(indicator); }
    // Runs while the framework member is still alive, so the drawer can be taken off it.
    ~HandOverTest() override { framework.setNowLoadingDrawer(nullptr); }

    void SetUp() override {
        WorldTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function. Without this test the
        // code below would go on with a half-built world.
        if (HasFatalFailure()) return;
        setFieldModeLink(&link);
        link.runner = runner.get();
        setEventBridgeServices(&bridges);
        setEventMenuServices(&menu);
        vantor::setPartySaveServices(&party);
        resetEventProgress();
        setEventCheckSuppressed(false);
        // Day 3 is the starting day. Tests of a day change set day 4 while a screen is open.
        setCalendarDay(3);
        party.setRoster({0, 1, 2, 3, 4, 5});
        // An empty table: no trigger answers unless a test loads records of its own.
        loadChecks({});
        makeWorld();
        // Raised so that a test can see the menu take it down.
        world->pendingNewItems = true;
        sound->setEnabled(true);
        // The bottom state makes the resting depth 1. Depth 2 then means the state under test is
        // there, and depth 1 again that it has left.
        states->pushBegun(new BottomState());
        // Building the world makes calls of its own. The logs are emptied so that a test finds
        // only what it caused.
        forget();
        clearCharaRegistryLog();
    }
    void TearDown() override {
        // The states go first, while the world and the services they may use are still in place.
        // The new core leaves states valid for the base TearDown.
        FMStateCore::destroy();
        states = FMStateCore::create();
        releaseEventCheckTables();
        resetEventProgress();
        // These three services are members of this fixture, so the global pointers to them must
        // not outlive it.
        vantor::setPartySaveServices(nullptr);
        setEventMenuServices(nullptr);
        setEventBridgeServices(nullptr);
        WorldTest::TearDown();
    }

    // Check records 0..n-1: event i is record i.
    void loadChecks(const std::vector<z64test::EventCheckRecordSpec>& records) {
        // Writes the records as a file into the test's folder, then drops the old tables and reads
        // the new ones through the normal loader. Calling it with an empty list takes earlier
        // answers away again.
        const std::filesystem::path file =
            folder / "Event" / "eventCheck" / "EventCheckDataAll.ecd";
        std::filesystem::create_directories(file.parent_path());
        const std::vector<std::uint8_t> bytes = z64test::eventCheckFile(records);
        // The stream is a temporary that closes at the end of this statement, so the bytes are in
        // the file before the table is loaded.
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        releaseEventCheckTables();
        // A failed ASSERT leaves only this helper; the calling test goes on and its own checks
        // show the missing events.
        ASSERT_TRUE(createEventCheckTables());
        ASSERT_TRUE(loadEventCheckTable());
    }
    // Events 0 and 1 never answer; event 2 answers the trigger, ending its state when asked.
    void triggerAnswers(const std::vector<std::int32_t>& trigger, bool endsState = false) {
        z64test::EventCheckRecordSpec answering = z64test::eventCheckRecord(5, {trigger});
        // The close flag asks for the state that ran the event to end after it. runHandOverTrigger
        // can override that with keepGoing.
        answering.closeFlag = endsState ? 1 : 0;
        const z64test::EventCheckRecordSpec idle = z64test::eventCheckRecord(5, {{0x700000C9}});
        // The place in the list is the event's id, so the answering record comes third to become
        // event 2. That keeps it apart from a zeroed id and from -1, which means no event.
        loadChecks({idle, idle, answering});
    }

    void frame() {
        states->input(kFrame);
        states->update(kFrame);
        states->draw();
    }
    std::int32_t top() const { return states->getCurrentStateType(); }
    // The screen closes; then the frames until the state has left (at most 5).
    int framesToLeave(std::size_t depth = 1) {
        // The closing is seen by the first frame counted, so a state that leaves at its first look
        // gives 1. The save point needs one frame to notice and one to leave, which gives 2. A
        // state still there after five frames gives -1.
        link.open.clear();
        for (int n = 1; n <= 5; ++n) {
            frame();
            if (states->depth() == depth) return n;
        }
        return -1;
    }
    // A map index of a town (area kind 19..21) or of elsewhere.
    static std::int32_t mapOfKind(bool town) {
        // The search starts at map 1, so map 0 is never handed out. A result of -1 means there is
        // no such map, which the callers assert against.
        for (std::int32_t map = 1; map < FMWorld::kMapCount; ++map)
            if (FMDataInfomation::isFieldMapKind19to21(map) == town) return map;
        return -1;
    }

    QuietIndicator* indicator = new QuietIndicator();  // the framework's
    vantor::VNFramework framework;
    HandOverLink link;
    StartingBridges bridges;
    RecordingMenu menu;
    TestParty party;
};

// ---- The requests --------------------------------------------------------------------------

TEST_F(HandOverTest, EachRequestOpensItsScreenAtOnceWithTheFieldSoundsOffAndNoneTurnsThemOn) {
    struct Case {
        const char* name;
        std::function<void(FMStateCore&)> request;
        std::int32_t map;
        std::int32_t stateType;
        // The request.
        std::int32_t modeType;
        std::int32_t layer;
        FieldModeRequest::Form form;
        bool fieldCaller;
        std::int32_t variant;
        // b is a flag kept as 0 or 1 and compared with the bool mixB. The rows without a mix form
        // expect {-1, 0, -1, -1}, the values of a request whose mix fields were left alone.
        std::int32_t mix[4];  // a, b, c, d
        bool soundsOnAtRequest;
        // Frames from the screen's closing until the state has left.
        int framesToLeave;
    };
    // Neighbouring rows differ in one thing. The two menu rows differ in the variant, and the
    // cauldron rows show mixB set only on map 228. Training on that same map has mixA 1 and mixB
    // off, so the flag belongs to the cauldron and not to the map alone.
    const Case cases[] = {
        {"menu",
         [](FMStateCore& s) { s.requestMenuMain(0); },
         20,
         32,
         kModeMenu,
         0,
         FieldModeRequest::kTypeConstructor,
         true,
         0,
         {-1, 0, -1, -1},
         true,
         1},
        {"menu from the container",
         [](FMStateCore& s) { s.requestMenuMain(1); },
         20,
         32,
         kModeMenu,
         0,
         FieldModeRequest::kTypeConstructor,
         true,
         1,
         {-1, 0, -1, -1},
         true,
         1},
        {"town map",
         [](FMStateCore& s) { s.requestTownMap(); },
         20,
         0,
         kModeTownMap,
         0,
         FieldModeRequest::kTypeConstructor,
         false,
         0,
         {-1, 0, -1, -1},
         true,
         1},
        {"cauldron",
         [](FMStateCore& s) { s.requestMix(); },
         20,
         34,
         kModeMix,
         FieldModeRequest::kOwnLayer,
         FieldModeRequest::kSetMix,
         false,
         0,
         {0, 0, -1, -1},
         true,
         1},
        {"cauldron on map 228",
         [](FMStateCore& s) { s.requestMix(); },
         FMStateMix::kFlagMap,
         34,
         kModeMix,
         FieldModeRequest::kOwnLayer,
         FieldModeRequest::kSetMix,
         false,
         0,
         {0, 1, -1, -1},
         true,
         1},
        {"training on map 228",
         [](FMStateCore& s) { s.requestTrain(); },
         FMStateMix::kFlagMap,
         44,
         kModeMix,
         FieldModeRequest::kOwnLayer,
         FieldModeRequest::kSetMix,
         false,
         0,
         {1, 0, -1, -1},
         true,
         1},
        // Its sounds go off at begin, before the request; it leaves a frame after its step.
        {"save point",
         [](FMStateCore& s) { s.requestSaveLoad(); },
         20,
         37,
         kModeSaveLoad,
         0,
         FieldModeRequest::kSetSaveLoad,
         false,
         0,
         {-1, 0, -1, -1},
         false,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the request, so the state finds the row's map from its begin on.
        world->overrideMap = c.map;
        // The rows share one link and one sound core. Old requests are dropped so that front() is
        // this row's, and the sounds go on again because the row before left them off.
        link.requests.clear();
        link.soundsOnAtRequest.clear();
        sound->setEnabled(true);

        c.request(*states);
        ASSERT_EQ(states->depth(), 2u);
        EXPECT_EQ(top(), c.stateType);
        // The save point asks at its request; the others at their first update.
        for (int i = 0; i < 3 && link.requests.empty(); ++i) frame();
        // The loop above stops at the first request, so a state that asked twice in one frame
        // would show up here as 2.
        ASSERT_EQ(link.requests.size(), 1u);
        const FieldModeRequest& r = link.requests.front();
        EXPECT_EQ(r.type, c.modeType);
        EXPECT_EQ(r.layer, c.layer);
        EXPECT_EQ(r.form, c.form);
        // Only the save screen, which leaves by popping its group, does not join the field's.
        EXPECT_EQ(r.ownGroup, c.modeType == kModeSaveLoad);
        EXPECT_EQ(r.fieldCaller, c.fieldCaller);
        EXPECT_EQ(r.variant, c.variant);
        EXPECT_EQ(r.mixA, c.mix[0]);
        EXPECT_EQ(r.mixB, c.mix[1] != 0);
        EXPECT_EQ(r.mixC, c.mix[2]);
        EXPECT_EQ(r.mixD, c.mix[3]);
        EXPECT_EQ(link.soundsOnAtRequest.front(), c.soundsOnAtRequest);
        EXPECT_FALSE(sound->isEnabled());

        // Open, it waits (and asks for nothing more).
        for (int i = 0; i < 3; ++i) frame();
        // Depth 2 shows the state still waiting, and the single request shows that it polls
        // without asking again.
        EXPECT_EQ(states->depth(), 2u);
        EXPECT_EQ(link.requests.size(), 1u);
        EXPECT_EQ(framesToLeave(), c.framesToLeave);
        // The states leave the sounds off when they go, so turning them on again is not their
        // part.
        EXPECT_FALSE(sound->isEnabled());
    }
}

TEST_F(HandOverTest, AScreenThatCannotBeMadeEndsTheWaitAtItsFirstLook) {
    link.opens = false;
    states->requestTownMap();
    // One frame covers both the request and the first look for the screen. The look finds none, so
    // the state has already left when the frame ends.
    frame();
    EXPECT_EQ(link.requests.size(), 1u);
    EXPECT_EQ(states->depth(), 1u);
    EXPECT_FALSE(sound->isEnabled());
}

// ---- The main menu ---------------------------------------------------------------------------

TEST_F(HandOverTest, TheMenuBeginsWithItsSoundThenStopsTheVoiceAndKeepsTheRoster) {
    // No frame is run in this test, so the sounds, the cleared flag and the kept roster all come
    // from the state's begin.
    states->requestMenuMain(0);
    EXPECT_EQ(fm_world_test::linesWith(fm_world_test::soundLines(), "Voice"), Lines{"stopVoice 1"});
    const Lines sounds = fm_world_test::soundLines();
    ASSERT_GE(sounds.size(), 2u);
    // Only the order is at stake here: the menu's own sound has to come before the voice is
    // stopped.
    EXPECT_EQ(sounds.front(), "playSe 260");
    EXPECT_FALSE(world->pendingNewItems);
    const auto* menuState = dynamic_cast<const FMStateMenuMain*>(states->top());
    ASSERT_NE(menuState, nullptr);
    // The kept copy has twelve slots, with -1 behind the six members that SetUp put in.
    const std::int32_t before[12] = {0, 1, 2, 3, 4, 5, -1, -1, -1, -1, -1, -1};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(menuState->rosterBefore()[i], before[i]) << i;
}

TEST_F(HandOverTest, OnlyAChangeAmongTheFirstFourMembersReloadsTheParty) {
    const std::int32_t town = mapOfKind(true);
    const std::int32_t field = mapOfKind(false);
    ASSERT_NE(town, -1);
    ASSERT_NE(field, -1);
    struct Case {
        const char* name;
        std::vector<std::int32_t> after;
        std::int32_t map;
        Lines registry;  // the character registry's calls
        bool reload;     // characters, people, the talk prompt and the loading indicator
    };
    // The first four are compared as a group without their order: {3, 2, 1, 0} counts as
    // unchanged, while {0, 1, 2, 5} has 5 in place of 3 and counts as changed. A change in a town
    // only prepares the registry; elsewhere the characters and people are made again too.
    const Case cases[] = {
        {"unchanged", {0, 1, 2, 3, 4, 5}, field, {}, false},
        {"the first four in another order", {3, 2, 1, 0, 4, 5}, field, {}, false},
        {"a change behind the first four", {0, 1, 2, 3, 5, 4}, field, {}, false},
        {"a member swapped in, in a town", {0, 1, 2, 5, 4, 3}, town, {"prepare 1 1"}, false},
        {"a member swapped in, elsewhere", {0, 5, 2, 3, 4, 1}, field, {"prepare 1 0"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world->overrideMap = c.map;
        // Must come before requestMenuMain, which keeps the roster it finds for the later
        // comparison.
        party.setRoster({0, 1, 2, 3, 4, 5});
        indicator->setActive(false, false);
        menu.calls.clear();
        states->requestMenuMain(0);
        frame();
        // Emptied with the screen open, so the lines checked below come from the closing alone.
        forget();
        clearCharaRegistryLog();
        // The talk prompt is put up by hand so that a reload can be seen to take it away: the id
        // becomes -1 after a reload and stays as it is otherwise.
        if (FMAdvertiseCore* shown = FMAdvertiseCore::instance())
            shown->setPromptIcon(FMAdvertiseCore::kTalkPromptId, 0, -1);
        // Changed while the screen is open, in place of what a player would do in the menu.
        party.setRoster(c.after);
        EXPECT_EQ(framesToLeave(), 1);

        EXPECT_EQ(charaRegistryLog(), c.registry);
        Lines reloads;
        // The world records many other calls. Only the two reload lines are picked out; rfind with
        // position 0 tests how a line begins, as rebuildPeople carries the map behind its name.
        for (const std::string& line : world->calls.lines())
            if (line == "reloadCharacters" || line.rfind("rebuildPeople", 0) == 0)
                reloads.push_back(line);
        const Lines expected =
            c.reload ? Lines{"reloadCharacters", "rebuildPeople " + std::to_string(c.map)}
                     : Lines{};
        EXPECT_EQ(reloads, expected);
        FMAdvertiseCore* advertise = FMAdvertiseCore::instance();
        ASSERT_NE(advertise, nullptr);
        EXPECT_EQ(advertise->promptIconId(), c.reload ? -1 : FMAdvertiseCore::kTalkPromptId);
        EXPECT_EQ(indicator->isActive(), c.reload);
        // Every time: the calendar HUD of the map is shown again.
        EXPECT_EQ(menu.calls, Lines{"shown"});
    }
}

// The menu's people rebuild: people made during it wait for their first frame, as the global
// rebuild flag makes them.
TEST_F(HandOverTest, ThePeopleRebuildRaisesTheRebuildFlagForItsCall) {
    fm_people_data_test::ScopedPeopleData data;
    constexpr std::int32_t kPerson = 40;
    data.addPerson(fm_people_data_test::ScopedPeopleData::person(kPerson));
    data.apply();
    // With an event of an id running, a person made outside the rebuild is activated at once.
    startEvent(500);
    FMElementCore* elements = world->elementCore();
    ASSERT_NE(elements, nullptr);
    FMCharacterCore* characters = elements->characterCore();
    ASSERT_NE(characters, nullptr);
    // The person is removed and placed again while the event is running, so that the placement
    // below is the first one under that condition.
    characters->clearPeople();
    elements->placePeople(world->getFieldMapId());
    ASSERT_NE(characters->findPerson(kPerson), nullptr);
    // The counterpart to the rebuild below: under the same event a plain placement activates the
    // person, so a 0 afterwards can only come from the rebuild.
    EXPECT_NE(characters->findPerson(kPerson)->activated, 0);

    world->rebuildPeople(world->getFieldMapId());
    // Looked up anew, since the rebuild replaces the people and an earlier pointer would no longer
    // be good.
    const FMNpc* rebuilt = characters->findPerson(kPerson);
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(rebuilt->activated, 0) << "made again while the rebuild flag was up";
    // The flag must be down again after the call, or people placed later would wait for their
    // first frame as well.
    EXPECT_FALSE(world->isReloadingCharacters());
}

// A player without an engine character that keeps every motion asked of it.
class MotionPlayer : public FMPlayer {
public:
    // Writes down tag, variant and blend, then lets the base class act, so the player behaves as
    // usual.
    bool setMotion(std::int32_t tag, std::int32_t variant, float blend, bool loop,
                   bool force) override {
        motions.push_back(std::to_string(tag) + "/" + std::to_string(variant) + "/" +
                          std::to_string(blend));
        return FMPlayer::setMotion(tag, variant, blend, loop, force);
    }
    std::vector<std::string> motions;
};

TEST_F(HandOverTest, ThePlayerStandsForTheSavePointAndTheMenuRefreshesItsCostume) {
    MotionPlayer player;
    // Constructing a player makes it the instance, which is how the states come to use this one.
    ASSERT_EQ(FMPlayer::instance(), &player);
    ASSERT_TRUE(player.setBrain(kBrainKindUser, true));
    // Drops motions that setting the brain may have asked for.
    player.motions.clear();

    states->requestSaveLoad();
    // The motion is there before any frame has run, so it belongs to the save point's begin. The
    // blend goes through std::to_string on both sides and so compares as the same text.
    EXPECT_EQ(player.motions, Lines{"47/0/" + std::to_string(0.3f)});
    // Takes the state off by hand; its screen does not have to close first.
    states->popTop();
    player.motions.clear();

    states->requestMenuMain(0);
    frame();
    // With the screen open nothing is refreshed yet. The single refresh comes in the frame that
    // sees the screen closed.
    EXPECT_EQ(player.costumeRefreshes, 0);
    EXPECT_EQ(framesToLeave(), 1);
    EXPECT_EQ(player.costumeRefreshes, 1);
    EXPECT_TRUE(player.motions.empty()) << "the menu leaves the motion alone";

    states->requestMix();
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(framesToLeave(), 1);
    // The count is still the one from the menu, so the cauldron added none.
    EXPECT_EQ(player.costumeRefreshes, 1) << "the cauldron sets only the attachments";
}

// ---- The cauldron and training ------------------------------------------------------------

TEST_F(HandOverTest, TheCauldronRunsItsAccessEventFirstAndLeavesLaterAfterADayChange) {
    struct Case {
        const char* name;
        bool answers;    // MIX_ACCESS answers with event 2
        bool endsState;  // its check record ends the state
        std::int32_t days;
        int framesToLeave;  // after the screen closes
    };
    // Going from day 3 to day 4 while the screen is open costs the cauldron one more frame before
    // it leaves, 2 in place of 1. An access event without the close flag does not change the
    // count.
    const Case cases[] = {
        {"no event, same day", false, false, 0, 1},
        {"no event, a day later", false, false, 1, 2},
        {"an event, same day", true, false, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.answers) triggerAnswers({kMixAccess}, c.endsState);
        bridges.started.clear();
        link.requests.clear();
        setCalendarDay(3);
        states->requestMix();
        // The first frame asks the access trigger. With an answer the event's state lies on top,
        // and the cauldron gets no further until that state is gone.
        frame();
        if (c.answers) {
            EXPECT_EQ(bridges.started, std::vector<std::int32_t>{2});
            EXPECT_EQ(top(), FMStateCore::kTypeEvent);
            EXPECT_TRUE(link.requests.empty()) << "the screen waits for the event";
            // Ends the event by hand and brings the cauldron back on top, so that the next frame
            // can open the screen.
            states->popTop();
            EXPECT_EQ(top(), FMStateCore::kTypeMix);
        } else {
            EXPECT_TRUE(bridges.started.empty());
        }
        frame();
        ASSERT_EQ(link.requests.size(), 1u);
        // Set after the screen has opened and before it closes, as the day passes while the
        // cauldron is in use.
        setCalendarDay(3 + c.days);
        EXPECT_EQ(framesToLeave(), c.framesToLeave);
        // Back to the empty table, so that the answer of this row does not reach the next one.
        loadChecks({});
    }
}

TEST_F(HandOverTest, AnAccessEventThatEndsTheStateLeavesBeforeTheScreenOpens) {
    // The same event with the close flag set. The cauldron does not ask to keep going, so the flag
    // takes effect: one frame after the event the state has left and no screen was requested.
    triggerAnswers({kMixAccess}, true);
    states->requestMix();
    frame();
    ASSERT_EQ(top(), FMStateCore::kTypeEvent);
    states->popTop();
    frame();
    EXPECT_EQ(states->depth(), 1u);
    EXPECT_TRUE(link.requests.empty());
}

TEST_F(HandOverTest, TrainingHandsTheEventsOfTheOpenScreenToTheField) {
    states->requestTrain();
    // One frame for the access step and one for the request, after which the screen counts as
    // open.
    frame();
    frame();
    ASSERT_EQ(link.requests.size(), 1u);
    frame();
    EXPECT_EQ(states->depth(), 2u) << "no event: nothing asked";
    EXPECT_EQ(states->requestCount("requestPendingModeEvent"), 0);

    // An event starts while the training screen is open. The next frame must pass its id, 600, to
    // the field, which puts an event state above training.
    startEvent(600);
    frame();
    EXPECT_EQ(top(), FMStateCore::kTypeEvent);
    EXPECT_EQ(states->requestCount("requestPendingModeEvent"), 1);
    ASSERT_NE(states->lastRequest("requestPendingModeEvent"), nullptr);
    EXPECT_EQ(states->lastRequest("requestPendingModeEvent")->args, std::vector<std::int32_t>{600});
    // The event's state holds the field; training is below it.
    states->popTop();
    // Training is still there once the event state is gone, so handing the event on did not end
    // it.
    EXPECT_EQ(top(), FMStateCore::kTypeTrain);
}

// ---- The save point ---------------------------------------------------------------------------

TEST_F(HandOverTest, TheSavePointRunsTheFieldWhileItsScreenIsOpenAndChoosesTheMusicAfter) {
    world->currentMap = fm_world_test::kPlainMap;
    states->requestSaveLoad();
    EXPECT_EQ(top(), FMStateCore::kTypeSaveLoad);
    EXPECT_EQ(fm_world_test::linesWith(fm_world_test::soundLines(), "playSe"), Lines{"playSe 260"});
    // The first frame runs the field world even when the screen is gone already.
    link.open.clear();
    // -1 marks that no music has been chosen, so any other value later shows a new choice.
    world->pendingMusic = -1;
    // The world records its calls, so a growing total shows that it ran. Only update is called for
    // these two steps; input and draw could add calls of their own.
    const std::uint64_t before = world->calls.total();
    states->update(kFrame);
    EXPECT_GT(world->calls.total(), before) << "the field world ran in the first frame";
    EXPECT_EQ(menu.calls, Lines{"hidden"});
    // The music waits until the state has looked for its screen, which this first frame does not
    // do.
    EXPECT_EQ(world->pendingMusic, -1);

    // The next frame sees no screen: no field world, the music chosen again.
    const std::uint64_t second = world->calls.total();
    states->update(kFrame);
    // An unchanged total means the field world did not run in the frame that found the screen
    // closed.
    EXPECT_EQ(world->calls.total(), second);
    EXPECT_NE(world->pendingMusic, -1);
    EXPECT_EQ(states->depth(), 2u);
    // The third frame lets the state leave. The request table counts only 2 for the save point,
    // because there the first frame had passed while the screen was open.
    frame();
    EXPECT_EQ(states->depth(), 1u);
    // The extra parentheses keep the comma in the braces from splitting the macro's arguments.
    EXPECT_EQ(menu.calls, (Lines{"hidden", "shown"}));
}

TEST_F(HandOverTest, TheSavePointStoresWhereThePartyStandsBeforeItsScreen) {
    SavePointPosition elsewhere{};
    // A value other than the expected 0, so that the check at the end can tell a fresh store from
    // one that never happened.
    elsewhere.words[0] = 5;
    storeFieldSavePoint(elsewhere);
    world->currentMap = fm_world_test::kPlainMap;
    states->requestSaveLoad();
    // No frame has run: the save point makes its request within requestSaveLoad, and the position
    // has to be stored before that.
    ASSERT_EQ(link.savePointMapAtRequest.size(), 1u);
    // A load of the save puts the party on this map.
    EXPECT_EQ(link.savePointMapAtRequest.front(), fm_world_test::kPlainMap);
    EXPECT_EQ(loadSavePoint().words[0], 0) << "a field save point";
}

TEST_F(HandOverTest, TheSleepEventRunsOnlyAfterADayChangeAndNeverEndsTheSavePoint) {
    // The close flag is set on purpose. The save point has to go on after the event in spite of
    // it.
    triggerAnswers({kSleepMix}, true);
    for (const std::int32_t days : {0, 1}) {
        SCOPED_TRACE("days " + std::to_string(days));
        bridges.started.clear();
        // Put back before the request, since the state measures the day change from the day it
        // began on.
        setCalendarDay(3);
        states->requestSaveLoad();
        frame();
        setCalendarDay(3 + days);
        // The first frame after the closing notices it, and the second asks for the sleep event or
        // leaves. With no day passed the state is gone after these two frames.
        link.open.clear();
        frame();
        frame();
        if (days == 0) {
            EXPECT_TRUE(bridges.started.empty());
            EXPECT_EQ(states->depth(), 1u);
        } else {
            EXPECT_EQ(bridges.started, std::vector<std::int32_t>{2});
            ASSERT_EQ(top(), FMStateCore::kTypeEvent);
            // Index 0 is the bottom state and 2 the event, so the save point lies at 1.
            const FMIState* saveState = states->at(1);
            ASSERT_NE(saveState, nullptr);
            EXPECT_EQ(saveState->type(), FMStateCore::kTypeSaveLoad);
            // The event is kept as the state's own, yet abandoned stays false, although the check
            // record asks for the state to end.
            EXPECT_EQ(saveState->eventId, 2);
            EXPECT_FALSE(saveState->abandoned);
            states->popTop();
            // With the event gone the save point leaves in its next frame by its normal way.
            frame();
            EXPECT_EQ(states->depth(), 1u);
        }
    }
}

// ---- Doll making ------------------------------------------------------------------------------

class DollmakeTest : public HandOverTest {
protected:
    void SetUp() override {
        HandOverTest::SetUp();
        if (HasFatalFailure()) return;
        // The choice list needs its interface files in the test's folder before the first doll
        // making state is made.
        balloon_select_test::copyChoiceListUi(folder);
        pad = std::make_unique<scripted_pad::ScopedScriptedPad>();
        // The after-talk trigger is written with the doll maker's character id behind it, so it
        // answers for a talk with that character.
        triggerAnswers({kTalkAfter, FMStateDollmake::kTalkCharacter});
    }
    void TearDown() override {
        // The states go before the pad, because a choice list still open may read it.
        // HandOverTest::TearDown then does the same with the fresh core.
        FMStateCore::destroy();
        states = FMStateCore::create();
        pad.reset();
        HandOverTest::TearDown();
    }
    // A frame with the logical button pressed (0: none).
    void frameWith(std::uint32_t button) {
        // The pad is read before the frame runs, so the list sees the button in this very frame.
        // The poll without a button also lets go of the one pressed before.
        if (button != 0)
            pad->press(button);
        else
            pad->poll();
        frame();
    }
    vantor::jtext_test::ScopedAsciiFontTables fonts;
    std::unique_ptr<scripted_pad::ScopedScriptedPad> pad;
};

TEST_F(DollmakeTest, OnlyDollMakingOpensItsScreenAndTheAfterTalkEventFollows) {
    struct Case {
        const char* name;
        bool down;             // the cursor moved to "Quit" first
        std::uint32_t button;  // decide or cancel
        bool opens;
    };
    const Case cases[] = {
        {"Doll Making", false, scripted_pad::kConfirm, true},
        {"Quit", true, scripted_pad::kConfirm, false},
        {"cancel", false, scripted_pad::kCancel, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bridges.started.clear();
        link.requests.clear();
        states->requestDollmake();
        ASSERT_EQ(top(), FMStateCore::kTypeDollmake);
        const auto* doll = dynamic_cast<const FMStateDollmake*>(states->top());
        ASSERT_NE(doll, nullptr);
        ASSERT_NE(doll->choiceList(), nullptr);
        // Three frames without a button give the list time to open and fill before it is used.
        for (int i = 0; i < 3; ++i) frameWith(0);
        EXPECT_EQ(doll->choiceList()->options(), (Lines{"Doll Making", "Quit"}));
        if (c.down) {
            // A hat position counts in hundredths of a degree, so 18000 is down, and all bits set
            // means centred. The poll takes in the down position and the hat is centred right
            // after, yet frame still works with the polled value. frameWith(0) then reads the
            // released hat, so the cursor moves one step.
            dinput::Hardware::setHat(pad->pad, 18000);
            pad->poll();
            dinput::Hardware::setHat(pad->pad, 0xFFFFFFFFu);
            frame();
            frameWith(0);
        }
        frameWith(c.button);
        // Waits at most four frames and stops early once the state has left or asked for its
        // screen, so both outcomes end here.
        for (int i = 0; i < 4 && states->depth() == 2 && link.requests.empty(); ++i) frameWith(0);
        if (!c.opens) {
            EXPECT_EQ(states->depth(), 1u);
            EXPECT_TRUE(link.requests.empty());
            // Leaving by Quit or cancel must not start the after-talk event, although the table
            // would answer it.
            EXPECT_TRUE(bridges.started.empty());
            continue;
        }
        ASSERT_EQ(link.requests.size(), 1u);
        EXPECT_EQ(link.requests.front().type, kModeDollmake);
        EXPECT_EQ(link.requests.front().layer, 0);
        EXPECT_EQ(link.requests.front().form, FieldModeRequest::kTypeConstructor);
        EXPECT_FALSE(link.requests.front().ownGroup);
        EXPECT_FALSE(sound->isEnabled());
        // A frame with the screen open comes first, to show that the event waits for the closing
        // and not just for the request.
        frameWith(0);
        EXPECT_TRUE(bridges.started.empty()) << "not while the screen is open";
        // Two frames are allowed from the closing until the event has started and its state lies
        // on top.
        link.open.clear();
        frameWith(0);
        frameWith(0);
        EXPECT_EQ(bridges.started, std::vector<std::int32_t>{2});
        EXPECT_EQ(top(), FMStateCore::kTypeEvent);
        states->popTop();
        frameWith(0);
        // Back at the bottom state, so the next row starts from the same depth.
        EXPECT_EQ(states->depth(), 1u);
    }
}

}  // namespace
}  // namespace fm_state_handover_test
