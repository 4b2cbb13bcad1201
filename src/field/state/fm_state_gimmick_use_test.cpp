// A gimmick's use on the field state stack: the envelope's access events, action and remark, the
// steps the gimmick states share, the barrel's message, the storage container and the discard
// screen, over a bare field world with placed gimmicks, a scripted field mode and event checks.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/input/scripted_pad_test_support.h"
#include "app/modes/core/object_heap.h"
#include "data/tables/system_messages.h"
#include "event/script/event.h"
#include "event/script/event_runner.h"
#include "event/trigger/event_check_table.h"
#include "event/trigger/event_trigger_groups.h"
#include "field/gimmick/fm_gimmick_test_support.h"
#include "field/gimmick/gimmick_core_test_support.h"
#include "field/hud/fm_tweet.h"
#include "field/state/fm_state_core.h"
#include "field/state/fm_state_gimmick_barrels.h"
#include "field/state/fm_state_gimmick_container.h"
#include "field/state/fm_state_gimmick_exec.h"
#include "field/state/fm_state_gimmick_idioms.h"
#include "field/state/fm_state_gimmick_test_support.h"
#include "field/state/fm_state_normal.h"
#include "field/world/field_mode_link.h"
#include "field/world/field_trace.h"
#include "field/world/fm_sound_core.h"
#include "save/state/event_bridge_services.h"
#include "save/state/event_state.h"
#include "save/state/game_clock.h"
#include "sound/calls/sound_calls.h"
#include "system/files/data/coded_file_test_support.h"
#include "testing/event_check_writer.h"
#include "widgets/balloon/talk_message.h"

namespace fm_state_gimmick_use_test {

using fm_state_gimmick_test_support::QuietNormalLink;
using fm_state_gimmick_test_support::RecordingModeLink;
namespace {

using namespace gimmick_core_test_support;
using Lines = std::vector<std::string>;
using Words = std::vector<std::int32_t>;

// Runs the real field state stack against recording fakes: the fixture installs the trace and
// sound hooks, the field mode link and the event bridges as globals, then puts the default state
// at the bottom. A test requests a state, advances it with frame(), and closes screens or ends
// events by changing the fakes between frames. Checks read the stack as type numbers from the top
// down, where 0 is the default state, 8 an event, 15 the barrel, 20 the container, 21 the envelope
// and 43 the discard screen. Because the hooks and links are global, TearDown has to clear them
// before the fixture's members go.
constexpr std::int32_t kFieldMap = fm_gimmick_test::kMap;
constexpr float kFrame = 1.0f / 60.0f;
constexpr std::int32_t kAccessBefore = 0x700000AB;
constexpr std::int32_t kAccessAfter = 0x700000AC;
constexpr std::int32_t kEnd = 0x7f000000;
constexpr std::int32_t kSetBrainMode = 0x71000009;
// Kinds of the tests' gimmicks, with their action types.
constexpr std::int32_t kBarrel = 22;     // action 23
constexpr std::int32_t kContainer = 36;  // action 30
constexpr std::int32_t kWell = 26;       // action 26
// The placed gimmick and the check records both carry this key. If they differed, no access event
// would be found and the event tests would fail.
constexpr std::int32_t kKey = 600;       // the event key of the placed gimmicks
constexpr std::int32_t kMenu = FMStateGimmickContainer::kMenuMode;
constexpr std::int32_t kDiscard = FMStateThrowContainer::kDiscardMode;

// The hooks are plain function pointers and cannot capture the fixture, so their lines go to
// static lists. These outlive a test, which is why SetUp clears them.
Lines& traceLines() {
    static Lines lines;
    return lines;
}
void keepTrace(const std::string& line) {
    // rfind with start 0 matches only at the front of the line, so other field traces stay out of
    // the exact comparisons.
    if (line.rfind("field state", 0) == 0) traceLines().push_back(line);
}
Lines& soundLines() {
    static Lines lines;
    return lines;
}
void keepSound(const char* line) { soundLines().emplace_back(line); }

// The field mode as the states reach it: its runner, the commands it runs, the waits it answers
// and the screens it opens (a screen stays open until the test closes it).
class UseLink : public RecordingModeLink {
public:
    void requestModeNow(const FieldModeRequest& request) override {
        // The whole request is flattened into one string, so a single comparison covers type,
        // layer, caller, variant and group.
        opened.push_back(
            "mode " + std::to_string(request.type) + " layer " + std::to_string(request.layer) +
            " caller " + (request.fieldCaller ? "1" : "0") + " variant " +
            std::to_string(request.variant) + (request.ownGroup ? " own group" : " field group"));
        // With closesAtOnce the request is still recorded, but hasMode then answers false for it,
        // as if the screen had shut before anyone could look.
        if (!closesAtOnce) open.insert(request.type);
    }
    bool hasMode(std::int32_t type) override { return open.count(type) != 0; }

    Lines opened;
    std::set<std::int32_t> open;
    bool closesAtOnce = false;
};

// The current game mode as the trigger checks start events through it.
class UseBridges : public EventBridgeServices {
public:
    bool hasGameModeManager() override { return true; }
    bool startEvent(const EventStartParam& param) override {
        // The index is kept before the answer is given, so a refused start also counts in started.
        // running follows the answer: a refused event never appears to run.
        started.push_back(param.eventIndex);
        running = starts;
        return starts;
    }
    bool isEventRunning() override { return running; }
    bool starts = true;
    bool running = false;
    std::vector<std::int32_t> started;
};

class GimmickUseTest : public fm_gimmick_test::GimmickFixture<z64test::RootFolderTest> {
protected:
    void SetUp() override {
        GimmickFixture::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so the failure has
        // to be checked here before its objects are used.
        if (HasFatalFailure()) return;
        traceLines().clear();
        soundLines().clear();
        setFieldTraceHook(&keepTrace);
        setSoundCallHook(&keepSound);
        setFMStateNormalLink(&quiet);
        // The link is a fixture member handed over by address, so this pointer must not outlast
        // the test.
        setFieldModeLink(&link);
        resetEventProgress();
        setEventCheckSuppressed(false);
        setEventBridgeServices(&bridges);
        for (std::int32_t i = 0; i < kGatherPointCount; ++i) collect.pointForTest(i)->map = -1;
        // Starts with an empty check table, so a test that loads no records gets no access events.
        loadChecks({});
        states->pushNormal();
        // pushNormal leaves a trace line of its own. Clearing again lets a test compare the full
        // trace from its first request on.
        traceLines().clear();
    }
    void TearDown() override {
        // The states go first, while the links and hooks are still installed, because leaving a
        // state can still issue calls, such as letting the characters run again.
        FMStateCore::destroy();
        // Before the mounted folder's system goes.
        pad.reset();
        states = nullptr;
        setEventBridgeServices(nullptr);
        releaseEventCheckTables();
        resetEventProgress();
        setFieldModeLink(nullptr);
        setFMStateNormalLink(nullptr);
        setSoundCallHook(nullptr);
        setFieldTraceHook(nullptr);
        vantor::SystemMessageTables::destroy();
        GimmickFixture::TearDown();
    }

    // Check records 0..n-1: event i is record i.
    void loadChecks(const std::vector<z64test::EventCheckRecordSpec>& records) {
        const std::filesystem::path file =
            folder / "Event" / "eventCheck" / "EventCheckDataAll.ecd";
        std::filesystem::create_directories(file.parent_path());
        const std::vector<std::uint8_t> bytes = z64test::eventCheckFile(records);
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete on disk before the table is loaded below.
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        // Dropping the old tables first makes a second call in the same test replace the records
        // instead of keeping the earlier set.
        releaseEventCheckTables();
        ASSERT_TRUE(createEventCheckTables());
        ASSERT_TRUE(loadEventCheckTable());
    }
    static z64test::EventCheckRecordSpec check(std::int32_t trigger, std::int32_t closeFlag = 0) {
        // The record answers one trigger for kKey. A nonzero closeFlag makes the envelope give up
        // the action after the event, which the abandoned check in the first test confirms.
        z64test::EventCheckRecordSpec spec = z64test::eventCheckRecord(5, {{trigger, kKey}});
        spec.closeFlag = closeFlag;
        spec.repeatable = 1;
        return spec;
    }
    // One gimmick of the kind on the field map, with the event key; its id (0).
    std::int32_t placeOne(std::int32_t kind, const std::vector<std::int32_t>& params = {}) {
        // Starting from an empty list keeps the new gimmick at id 0 however often a test calls
        // this, so the fixed return value holds.
        placements = PlacementList{};
        placements.add(kind, 0.0f, 0.0f, params).event = kKey;
        placements.commit(info, kFieldMap);
        enterMap(core(), kFieldMap);
        EXPECT_NE(core().findGimmick(0), nullptr);
        return 0;
    }
    void frame(bool press = false, bool withInput = true) {
        // Only tests that create a pad have one. It must be read before the states' input call, so
        // that a press counts in the same frame.
        if (pad) {
            if (press) {
                pad->press();
            } else {
                pad->poll();
            }
        }
        // Without this call the pad still advances, but no state is given the input. The barrel
        // test uses that to show where its button press comes from.
        if (withInput) states->input(kFrame);
        states->update(kFrame);
        states->draw();
    }
    // The field mode's end of the events: the event state popped.
    void endEvent() {
        bridges.running = false;
        // Pops only when an event is really on top, so a call at the wrong moment does not remove
        // the gimmick state or the envelope.
        if (states->getCurrentStateType() == FMStateCore::kTypeEvent) states->popTop();
    }
    std::vector<std::int32_t> stackTypes() const {
        std::vector<std::int32_t> types;
        // Index 0 is the top of the stack, so {8, 21, 0} reads as an event over the envelope over
        // the default state.
        for (std::size_t i = 0; i < states->depth(); ++i) types.push_back(states->at(i)->type());
        return types;
    }
    FMTweet& tweet() { return *world->tweet(); }
    // The character core's pause calls.
    Lines pauseCalls() {
        Lines kept;
        // Keeps the pause calls in order and drops the rest, so a test can see both how often and
        // in which sequence the characters were stopped and released.
        for (const std::string& line : characters().calls.lines())
            if (line.rfind("setBrainsPaused", 0) == 0) kept.push_back(line);
        return kept;
    }

    QuietNormalLink quiet;
    UseLink link;
    UseBridges bridges;
    PlacementList placements;
    std::unique_ptr<scripted_pad::ScopedScriptedPad> pad;
};

// ---- The envelope -------------------------------------------------------------------------------

TEST_F(GimmickUseTest, ABeforeAccessEventRunsFirstAndTheActionComesWhenTheEnvelopeResumes) {
    struct Case {
        const char* what;
        std::int32_t closeFlag;
        bool starts;
        bool pushed;
        bool acts;
    };
    // The rows differ in two inputs, closeFlag and whether the bridge accepts the event. Only an
    // accepted event is pushed, and only an accepted event with a closeFlag cancels the action; a
    // refused one lets the container open as if there had been no event.
    const Case cases[] = {
        {"the event, then the container", 0, true, true, true},
        {"an event that ends the use", 1, true, true, false},
        {"an event that does not start is dropped", 0, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        loadChecks({check(kAccessBefore, c.closeFlag)});
        const std::int32_t id = placeOne(kContainer);
        // Each row needs a new state core, since the request counts below are expected to start
        // from zero.
        freshStates();
        states->pushNormal();
        // Assigning over the member resets its contents but keeps its address, so the installed
        // bridge pointer stays valid.
        bridges = UseBridges{};
        bridges.starts = c.starts;
        link.opened.clear();
        link.open.clear();

        states->requestGimmickExec(id);
        EXPECT_EQ(states->getCurrentStateType(), FMStateCore::kTypeGimmickExec);
        EXPECT_TRUE(bridges.started.empty()) << "nothing before the first update";
        frame();
        EXPECT_EQ(bridges.started, std::vector<std::int32_t>{0}) << "started by the check";
        // A pushed event state takes index 0 and moves the envelope to index 1; with a refused
        // event the envelope is still on top.
        auto* envelope = dynamic_cast<FMStateGimmickExec*>(states->at(c.pushed ? 1 : 0));
        ASSERT_NE(envelope, nullptr);
        EXPECT_EQ(envelope->eventKey(), kKey);
        EXPECT_EQ(states->requestCount("requestEvent"), c.pushed ? 1 : 0);
        if (c.pushed) {
            EXPECT_EQ(states->lastRequest("requestEvent")->args, (Words{0, 0, 0}))
                << "the event state does not start it again";
            EXPECT_EQ(stackTypes(), (std::vector<std::int32_t>{8, 21, 0}));
            EXPECT_EQ(envelope->eventId, 0);
            EXPECT_EQ(envelope->abandoned, c.closeFlag != 0);
            // Three frames are run because one would not show that the envelope keeps waiting for
            // as long as the event state covers it.
            for (int i = 0; i < 3; ++i) frame();
            EXPECT_EQ(states->requestCount("requestGimmickContainer"), 0)
                << "no action while the event runs";
            endEvent();
        }
        // The envelope's next update decides: it requests the container, or an abandoned use
        // leaves the stack with only the default state.
        frame();
        EXPECT_EQ(states->requestCount("requestGimmickContainer"), c.acts ? 1 : 0);
        EXPECT_EQ(bridges.started.size(), 1u) << "started once";
        if (c.acts) {
            EXPECT_EQ(stackTypes(), (std::vector<std::int32_t>{20, 21, 0}));
            // The container is pushed in one frame and opens its screen in its own first update,
            // hence the extra frame.
            frame();
            EXPECT_EQ(link.opened, Lines{"mode 16 layer 0 caller 1 variant 3 field group"});
        } else {
            EXPECT_EQ(stackTypes(), (std::vector<std::int32_t>{0}));
            EXPECT_TRUE(link.opened.empty());
        }
    }
}

TEST_F(GimmickUseTest, AnAfterAccessEventSuppressesTheRemarkAndWithoutOneTheRemarkHasTheType) {
    struct Case {
        const char* what;
        bool afterEvent;
    };
    const Case cases[] = {
        {"an after-access event", true},
        {"no event: the remark", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The row without an event loads an empty table, so the envelope finds nothing after the
        // action and falls through to the remark.
        loadChecks(c.afterEvent ? std::vector<z64test::EventCheckRecordSpec>{check(kAccessAfter)}
                                : std::vector<z64test::EventCheckRecordSpec>{});
        const std::int32_t id = placeOne(kContainer);
        freshStates();
        states->pushNormal();
        bridges = UseBridges{};
        tweet().calls.clear();
        link.open.clear();
        link.opened.clear();

        states->requestGimmickExec(id);
        // The first frame covers the before-access step, which finds no record here, and the
        // second requests the container.
        frame();
        frame();
        ASSERT_EQ(states->getCurrentStateType(), FMStateCore::kTypeGimmickContainer);
        EXPECT_TRUE(bridges.started.empty()) << "no event before the action";
        frame();  // the container opens its screen
        ASSERT_EQ(link.opened.size(), 1u);
        // Emptying the set makes hasMode false, which the container takes as its screen having
        // closed.
        link.open.clear();
        frame();  // the container ends
        EXPECT_EQ(states->getCurrentStateType(), FMStateCore::kTypeGimmickExec);
        EXPECT_FALSE(tweet().calls.has("tweetGimmickUse 30")) << "not before step 2";
        frame();  // step 2
        // The remark carries the gimmick's action type, 30 for the container. An after-access
        // event takes its place, so the count is then 0.
        EXPECT_EQ(tweet().calls.countOf("tweetGimmickUse 30"), c.afterEvent ? 0u : 1u);
        if (c.afterEvent) {
            EXPECT_EQ(bridges.started, std::vector<std::int32_t>{0});
            EXPECT_EQ(stackTypes(), (std::vector<std::int32_t>{8, 21, 0}));
            // With the event popped, the envelope is on top again and needs one more frame to
            // finish.
            endEvent();
            frame();
        }
        EXPECT_EQ(stackTypes(), (std::vector<std::int32_t>{0}));
    }
    EXPECT_EQ(traceLines().back(), "field state finished FMStateGimmickExec 21");
}

TEST_F(GimmickUseTest, AGimmickThatNoLongerExistsGivesKeyMinusOneNoActionAndNoRemark) {
    // Both triggers have a record, so the lack of events below comes from the lost key and not
    // from an empty table.
    loadChecks({check(kAccessBefore), check(kAccessAfter)});
    const std::int32_t id = placeOne(kContainer);
    states->requestGimmickExec(id);
    // The gimmick is removed after the request, so the envelope holds an id that no longer
    // resolves when its first step runs.
    core().deactivateAll(true);
    core().clearAll();
    ASSERT_EQ(core().findGimmick(id), nullptr);
    tweet().calls.clear();
    // One frame for each of the envelope's steps: before-access, action and after-access. None of
    // them may stall when the lookup gives nothing.
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(stackTypes(), (std::vector<std::int32_t>{0})) << "three steps, then gone";
    EXPECT_TRUE(bridges.started.empty()) << "key -1 finds no event";
    EXPECT_EQ(states->requestCount("requestGimmickContainer"), 0);
    EXPECT_TRUE(link.opened.empty());
    EXPECT_FALSE(tweet().calls.has("tweetGimmickUse 30"));
    // The exact trace also proves that no gimmick or event state was pushed and removed again in
    // between.
    EXPECT_EQ(traceLines(), (Lines{"field state push FMStateGimmickExec 21",
                                   "field state finished FMStateGimmickExec 21"}));
}

TEST_F(GimmickUseTest, DuringOneUseTheStackHoldsEventGimmickStateEnvelopeAndDefault) {
    const std::int32_t id = placeOne(kBarrel);
    states->requestGimmickExec(id);
    frame();
    // Two frames bring the envelope past its before-access step and put the barrel state on top.
    frame();
    ASSERT_EQ(stackTypes(), (std::vector<std::int32_t>{15, 21, 0}));
    // The gimmick state runs an event of its own.
    ASSERT_TRUE(gimmickBuiltEvent({kEnd}));
    EXPECT_EQ(stackTypes(), (std::vector<std::int32_t>{8, 15, 21, 0}));
    EXPECT_EQ(traceLines(), (Lines{"field state push FMStateGimmickExec 21",
                                   "field state push FMStateGimmickBarrels 15",
                                   "field state push FMStateEvent 8"}));
}

// ---- The shared steps ---------------------------------------------------------------------------

// A gimmick state whose step runs a built event and waits for the runner.
class BuiltEventProbe : public FMIState {
public:
    // The first update starts the built event and the later ones only ask whether the runner is
    // still busy. built is set before the attempt, so a failed push is not repeated, while pushed
    // keeps its result.
    BuiltEventProbe() : FMIState("BuiltEventProbe") {}
    // 99 is just a number that none of the other states in these stacks use, which makes the probe
    // easy to pick out.
    void begin() override { stateType = 99; }
    bool update(float) override {
        ++updates;
        if (!built) {
            built = true;
            pushed = gimmickBuiltEvent({0x7800000c, 3, kEnd});
            return true;
        }
        if (!gimmickEventRunning()) finished = true;
        return true;
    }
    bool built = false;
    bool pushed = false;
    int updates = 0;
};

TEST_F(GimmickUseTest, ABuiltEventSetsTheFlagGoesFirstOnTheRunnerAndItsStepWaitsWhileItRuns) {
    EventStartParam queued;
    queued.eventIndex = 5;
    // Event 5 is already on the runner, so the test can tell whether the built event goes in front
    // of it or behind it.
    ASSERT_TRUE(link.runner.pushEvent(vantor::newObject<Event>(queued, &link.runner), 0));
    auto* probe = new BuiltEventProbe();
    ASSERT_NE(probe, nullptr);
    // The stack takes the probe over: the test never deletes it and does not read it after the
    // last frame that could finish it.
    states->push(probe);
    EXPECT_FALSE(states->eventHandledByState);
    frame();
    ASSERT_TRUE(probe->pushed);
    EXPECT_TRUE(states->eventHandledByState);
    ASSERT_NE(link.runner.currentEvent(), nullptr);
    // A built event has no table index and reports -1, so seeing -1 rather than 5 here proves the
    // order.
    EXPECT_EQ(link.runner.currentEvent()->eventIndex(), -1) << "flag 1: in front of event 5";
    std::vector<std::int32_t> command;
    ASSERT_TRUE(link.runner.currentEvent()->fetchCommand(command, false));
    EXPECT_EQ(command.front(), 0x7800000c) << "the list is sequence 0";
    EXPECT_EQ(states->lastRequest("requestPendingModeEvent")->args, Words{-1});
    EXPECT_EQ(stackTypes(), (std::vector<std::int32_t>{8, 99, 0}));

    // The runner's event and the event state are separate, so both have to be ended by hand before
    // the probe is on top again.
    link.runner.finishCurrentEvent();
    states->popTop();
    frame();
    // One update pushed the event and one found the runner busy with event 5. The probe waits for
    // the runner as a whole, not just for its own event.
    EXPECT_EQ(probe->updates, 2);
    EXPECT_EQ(stackTypes(), (std::vector<std::int32_t>{99, 0})) << "event 5 still runs";
    link.runner.finishCurrentEvent();
    frame();
    EXPECT_EQ(stackTypes(), (std::vector<std::int32_t>{0}));

    // Without a runner nothing is pushed.
    setFieldModeLink(nullptr);
    states->eventHandledByState = false;
    EXPECT_FALSE(gimmickBuiltEvent({kEnd}));
    EXPECT_FALSE(states->eventHandledByState);
    // The count is still 1 from the probe's event, so the call without a runner made no request
    // and left the handled flag alone.
    EXPECT_EQ(states->requestCount("requestPendingModeEvent"), 1);
    setFieldModeLink(&link);
}

TEST_F(GimmickUseTest, ImmediateCommandsRunAtOnceAndAWaitIsPolled) {
    gimmickImmediateCommand({0x73000005, 0, 47, kEnd});
    ASSERT_EQ(link.executed.size(), 1u) << "no frame needed";
    EXPECT_EQ(link.executed[0], (Words{0x73000005, 0, 47, kEnd}));
    gimmickPlayerControlBack();
    // Giving control back is itself one immediate command, which sets the player's brain mode to 5
    // and ends with the terminator.
    EXPECT_EQ(link.executed.back(), (Words{kSetBrainMode, getPlayerCharaId(), 5, kEnd}));

    struct Case {
        bool held;
        bool done;
        bool answer;
    };
    for (const Case c :
         {Case{false, false, true}, Case{true, false, false}, Case{true, true, true}}) {
        SCOPED_TRACE(std::to_string(c.held) + std::to_string(c.done));
        link.waitHeld = c.held;
        link.waitDone = c.done;
        link.asked.clear();
        EXPECT_EQ(gimmickWaitDone({0x73000013, 4, kEnd}), c.answer);
        EXPECT_EQ(link.asked, (std::vector<Words>{{0x73000013, 4, kEnd}}));
    }
}

TEST_F(GimmickUseTest, AUsedGimmickIsHiddenAndDisabledAndARespawnDayIsSetOnlyWhenAsked) {
    // The calendar day is global, so it is saved here and put back at the end for the tests that
    // follow.
    const std::int32_t savedDay = getCalendarDay();
    setCalendarDay(40);
    for (const bool respawn : {false, true}) {
        SCOPED_TRACE(respawn);
        // The gimmick is placed anew in each pass, so the second does not start from one already
        // hidden and disabled. The third parameter is the number of days: used on day 40 with 3,
        // it gets day 43.
        const std::int32_t id = placeOne(kWell, {0, 0, 3, 0, 0});
        FMGimmick* well = core().findGimmick(id);
        ASSERT_NE(well, nullptr);
        // Taken before the call, because the pass without a respawn has to leave whatever day was
        // there.
        const std::int32_t dayBefore = well->day;
        gimmickUsed(id, respawn);
        EXPECT_EQ(well->visible, 0);
        EXPECT_FALSE(well->isEnabled());
        EXPECT_EQ(well->day, respawn ? 43 : dayBefore);
    }
    setCalendarDay(savedDay);
}

// ---- The barrel ---------------------------------------------------------------------------------

TEST_F(GimmickUseTest, TheBarrelPausesTheCharactersShowsMessage31AndTakesItsInput) {
    // Destroying the tables first makes instance() build new ones, so no earlier messages are
    // left. Size 32 makes 31 the last valid index.
    vantor::SystemMessageTables::destroy();
    std::vector<vantor::SystemMessage>& messages =
        vantor::SystemMessageTables::instance()->messages;
    messages.resize(32);
    messages[31].text = "Only rainwater in this barrel.";
    pad = std::make_unique<scripted_pad::ScopedScriptedPad>();
    const std::int32_t id = placeOne(kBarrel);
    characters().calls.clear();
    states->requestGimmickExec(id);
    frame();
    frame();
    EXPECT_EQ(states->lastRequest("requestGimmickBarrels")->args, (Words{id, 31}))
        << "no parameter record: message 31";
    auto* barrel = dynamic_cast<FMStateGimmickBarrels*>(states->top());
    ASSERT_NE(barrel, nullptr);
    EXPECT_EQ(barrel->gimmickId, id);
    EXPECT_EQ(barrel->messageId, 31);
    ASSERT_NE(barrel->talk(), nullptr);
    EXPECT_EQ(barrel->talk()->messageNumber(), 31);
    // Must be fatal, since the next line reads page 0.
    ASSERT_EQ(barrel->talk()->balloon().pages().size(), 1u);
    EXPECT_EQ(barrel->talk()->balloon().pages()[0].text, "Only rainwater in this barrel.");
    EXPECT_EQ(pauseCalls(), Lines{"setBrainsPaused 1"});
    EXPECT_EQ(player->motionTag, 47) << "the player at rest";
    EXPECT_TRUE(player->motionLoop);
    EXPECT_FLOAT_EQ(player->motionBlend, 0.3f);

    int frames = 0;
    // The limit of 240 frames, 4 seconds at 1/60, turns a balloon that never waits into a failed
    // assertion instead of an endless loop.
    while (!barrel->talk()->balloon().isWaitingForButton() && frames < 240) {
        frame();
        ++frames;
    }
    ASSERT_TRUE(barrel->talk()->balloon().isWaitingForButton());
    // The pad goes down, but the states' input call is left out, so the balloon must go on
    // waiting.
    frame(true, false);
    EXPECT_TRUE(barrel->talk()->balloon().isWaitingForButton())
        << "a press the state's input does not forward is not seen";
    // The button has to be released for a frame, so that the next press counts as a new one and
    // not as the same one held.
    frame();  // the button up again
    frame(true);
    EXPECT_EQ(barrel->talk()->getState(), TalkMessage::STATE_FINISHED) << "closing";
    EXPECT_EQ(pauseCalls(), Lines{"setBrainsPaused 1"}) << "paused till the end";
    // The finished message still takes some frames to close, and 15 stays on top until then. The
    // limit of 60 keeps the loop finite.
    for (frames = 0; frames < 60 && states->getCurrentStateType() == 15; ++frames) frame();
    EXPECT_EQ(states->getCurrentStateType(), FMStateCore::kTypeGimmickExec);
    // The characters run again only once the barrel state has gone, so nothing moves behind the
    // closing balloon.
    EXPECT_EQ(pauseCalls(), (Lines{"setBrainsPaused 1", "setBrainsPaused 0"}));
    frame();
    EXPECT_TRUE(tweet().calls.has("tweetGimmickUse 23"));
    EXPECT_EQ(stackTypes(), (std::vector<std::int32_t>{0}));
}

// ---- The storage container and the discard screen -----------------------------------------------

TEST_F(GimmickUseTest, TheContainerAndTheDiscardScreenEndTheFrameAfterTheirModeCloses) {
    struct Case {
        const char* what;
        bool discard;
        int openFrames;  // frames the screen stays open after the first; -1 closes at once
    };
    // The first two rows hold the screen open for two more frames. The last uses -1, which sets
    // closesAtOnce so that hasMode is never true.
    const Case cases[] = {
        {"the container", false, 2},
        {"the discard screen", true, 2},
        {"an empty temporary container: the discard screen ends at once", true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshStates();
        states->pushNormal();
        link.opened.clear();
        link.open.clear();
        link.closesAtOnce = c.openFrames < 0;
        if (c.discard) {
            states->requestThrowContainer();
        } else {
            states->requestGimmickContainer(9);
            auto* container = dynamic_cast<FMStateGimmickContainer*>(states->top());
            ASSERT_NE(container, nullptr);
            EXPECT_EQ(container->gimmickId, 9);
        }
        const std::int32_t type = c.discard ? 43 : 20;
        EXPECT_EQ(states->getCurrentStateType(), type);
        EXPECT_TRUE(link.opened.empty()) << "the screen opens at the first update";
        frame();
        // The discard screen pops its own group when it ends: it must not take the field's.
        EXPECT_EQ(link.opened,
                  (Lines{c.discard ? "mode 29 layer 0 caller 1 variant 0 own group"
                                   : "mode 16 layer 0 caller 1 variant 3 field group"}));
        // Opening and the first look at hasMode happen in the same update, so a screen that never
        // shows as open lets the state end within its first frame.
        if (c.openFrames < 0) {
            EXPECT_EQ(stackTypes(), (std::vector<std::int32_t>{0}));
            continue;
        }
        for (int i = 0; i < c.openFrames; ++i) {
            frame();
            EXPECT_EQ(states->getCurrentStateType(), type) << "still open";
        }
        link.open.clear();  // the screen closes between frames
        frame();
        EXPECT_EQ(stackTypes(), (std::vector<std::int32_t>{0}));
        // Still one entry: the state asked for its screen once and did not open it again while
        // waiting.
        EXPECT_EQ(link.opened.size(), 1u);
    }
}

TEST_F(GimmickUseTest, TheDiscardStateAppliesTheMusicAndSwitchesTheSoundsOnAtBegin) {
    FMSoundCore sound;
    sound.setEnabled(false);
    world->pendingMusic = 20;
    soundLines().clear();
    // Given a value other than 47 beforehand, so the check below shows that this request put the
    // player at rest.
    player->motionTag = -1;
    // No frame is run before the checks, so everything they see must come from the state's begin
    // and not from an update.
    states->requestThrowContainer();
    EXPECT_TRUE(sound.isEnabled());
    EXPECT_EQ(world->pendingMusic, -1) << "the queued music applied";
    bool played = false;
    for (const std::string& line : soundLines())
        if (line.find("Bgm 20") != std::string::npos) played = true;
    EXPECT_TRUE(played);
    EXPECT_EQ(player->motionTag, 47);
    EXPECT_TRUE(link.opened.empty());

    // The container leaves the sounds as they are.
    sound.setEnabled(false);
    states->requestGimmickContainer(1);
    frame();
    EXPECT_FALSE(sound.isEnabled());
}

}  // namespace
}  // namespace fm_state_gimmick_use_test
