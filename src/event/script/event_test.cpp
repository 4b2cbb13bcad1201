// The event: its opcode table, sequence control over writer-made scripts and process lists, the
// commands it executes itself and the completion tests of its waits, with scripted receiver
// modes on a real game-mode manager.
#include "event/script/event.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/input/input_test_support.h"
#include "app/modes/core/event_query_result.h"
#include "app/modes/core/object_heap.h"
#include "app/modes/game_mode.h"
#include "app/modes/game_mode_manager.h"
#include "camera/time/time_effect.h"
#include "event/script/event_process_table.h"
#include "event/script/event_runner.h"
#include "event/script/scripted_mode_test_support.h"
#include "save/image/save_data_manager.h"
#include "save/state/battle_outcome.h"
#include "save/state/event_bridges.h"
#include "save/state/event_state.h"
#include "testing/coded_file_writer.h"
#include "testing/engine_heaps.h"
#include "testing/event_process_writer.h"
#include "testing/event_script_writer.h"
#include "widgets/screen/button_help.h"

// Named, so that the unity build keeps these names apart from other tests'.
namespace event_interpreter_test {
namespace {

using scripted_modes::ScriptedModes;
using scripted_modes::ScriptedReceiverMode;
using z64test::eventCommand;
using z64test::eventEnd;
using z64test::eventLabel;
using z64test::eventWords;
using Words = std::vector<std::int32_t>;

// A command the event takes and does nothing with; its operand marks where a script went.
constexpr std::int32_t kMarkOp = 0x75000049;
// These codes must match the ones the event sends, since the scripted modes answer by code: the
// first decides whether overlay commands are taken, the second supplies a chosen entry.
constexpr std::int32_t kOverlayQuery = 0x7600001A;
constexpr std::int32_t kChoiceQuery = 0x7600000F;
constexpr std::int32_t kWaitedQuery = 0x7600000E;
constexpr std::int32_t kSaveEnded = 0x75200002;
constexpr std::int32_t kBalloonWait = 0x75000011;

// The mark is exactly an opcode and one operand, which is the shape marks() looks for when it
// rebuilds the path a script took.
Words mark(std::int32_t n) { return eventCommand(kMarkOp, {n}); }
// Ends the current sequence before its end word (labels after an end word would be dropped).
Words endEarly() { return eventCommand(0x75000004); }

EventCommand commandOf(const Words& words) {
    EventCommand cmd;
    cmd.assign(words.begin(), words.end());
    return cmd;
}

// Event bridges routed to one manager of the test.
class ManagerBridge : public EventBridgeServices {
public:
    // Every method copes with a null manager: commands are dropped, nothing counts as waiting and
    // queries come back as the default answer.
    bool hasGameModeManager() override { return manager != nullptr; }
    void runEventCommand(const GameModeCommand& cmd, float dt, bool direct) override {
        if (manager) manager->runEventCommand(cmd, dt, direct);
    }
    bool isCommandWaiting(const GameModeCommand& cmd) override {
        // The two sides ask opposite questions: queryWait is true when the command is done, so its
        // result is negated here.
        return manager != nullptr && !manager->queryWait(cmd);
    }
    GameModeQueryAnswer queryValue(const GameModeCommand& words) override {
        GameModeQueryAnswer answer;
        if (!manager) return answer;
        const EventQueryResult result = manager->queryEvent(words);
        // Whether anybody answered is carried apart from the value, so an answer of zero can be
        // told from no answer.
        answer.found = result.answered();
        answer.value = result.value();
        answer.words = result.words;
        return answer;
    }

    // Not owned. A test can set it to null while the fixture's manager still lives, to act as
    // though there were none.
    GameModeManager* manager = nullptr;
};

// Tests build a script from word lists, load it through a real file, push its sequences and step
// it with runFrame, then compare the marks in fetched with the path they expect.
class EventTest : public vantor::testing::InputTest {
protected:
    // The script and process file helpers write below this folder, so the fixture cannot work
    // without it.
    bool withRootFolder() const override { return true; }

    void SetUp() override {
        InputTest::SetUp();
        setEventBridgeServices(&bridge);
        // Flags and executed marks live in process-wide state that several tests change, so it is
        // copied here and put back in TearDown.
        savedProgress = eventProgress();
        setLastBattleOutcome(-1);
    }
    void TearDown() override {
        // Events go first because they may hold a pointer to the runner of the manager that is
        // destroyed below.
        events.clear();
        modes.reset();
        manager.reset();
        bridge.manager = nullptr;
        setEventBridgeServices(nullptr);
        eventProgress() = savedProgress;
        setLastBattleOutcome(-1);
        releaseEventProcessTable();
        TimeEffect::destroyChannels();
        // Deleting null does nothing, so this also fits tests in which no instance exists.
        delete ButtonHelp::instance();
        InputTest::TearDown();
    }

    // A manager with scripted modes, reached by the bridges; events built afterwards without a
    // runner take its runner.
    void makeManager() {
        manager = std::make_unique<GameModeManager>();
        modes = std::make_unique<ScriptedModes>(*manager);
        bridge.manager = manager.get();
    }

    void writeScript(const std::string& name, const std::vector<Words>& sequences) {
        z64test::EventScript script;
        // A sequence's place in the list becomes its number: the first entry is sequence 0, the
        // next is sequence 1.
        for (const Words& words : sequences) script.sequences.push_back({{}, "", "", words});
        // The name is relative to the Event folder, just as the name given to Event::load is.
        z64test::writeHostFile(root->folder(), "Event/" + name, z64test::eventScriptFile(script));
    }

    // The process file with the lists of each event index, loaded.
    void loadProcessTable(const std::vector<std::vector<Words>>& entries) {
        // The outer index is the event index and the inner one the list number, so an empty entry
        // stands for an event without lists.
        std::vector<z64test::EventProcessEntrySpec> specs;
        for (const auto& lists : entries) specs.push_back(z64test::eventProcessEntry(lists));
        z64test::writeHostFile(root->folder(), "Event/eventprocess/EventProcessDataAll.epd",
                               z64test::eventProcessFile(specs));
        // The table has to be created before it is loaded. A fatal assertion leaves only this
        // helper, so the calling test still goes on.
        ASSERT_TRUE(createEventProcessTable());
        ASSERT_TRUE(loadEventProcessTable());
    }

    // An event whose sequence 0 holds the words, loaded from a script file; null on failure.
    Event* scriptEvent(const Words& seq0, EventStartParam param = {},
                       const std::vector<Words>& more = {}) {
        std::vector<Words> sequences{seq0};
        sequences.insert(sequences.end(), more.begin(), more.end());
        // The count of events held so far makes a separate file for each loaded event:
        // test/script0.ebd, then test/script1.ebd.
        const std::string name = "test/script" + std::to_string(events.size()) + ".ebd";
        writeScript(name, sequences);
        auto event = std::make_unique<Event>(param);
        if (!event->load(name.c_str())) return nullptr;
        // The fixture owns the event. The pointer returned stays valid when the vector grows,
        // because only the unique_ptr moves.
        events.push_back(std::move(event));
        return events.back().get();
    }

    // What the runner does before an event runs: process list 0 as sequence 998, on top of 0.
    static void pushLikeRunner(Event& event) {
        // Sized for the longest list the table allows; only the n words actually looked up are
        // handed on.
        std::vector<std::int32_t> buffer(EventProcessTable::kMaxListWords);
        const std::size_t n =
            lookupProcessList(event.eventIndex(), 0, buffer.data(), buffer.size());
        event.data().setPreEventSequence(std::span<const std::int32_t>(buffer.data(), n));
        // The last sequence found is on top of the stack and runs first, so sequence 0 must be
        // pushed before the pre-event list. Swapped, the list would run after the script.
        event.findSequence(0);
        event.findSequence(kEventPreSequence);
    }

    // One frame of the runner for one event: fetch and offer while a command can be fetched
    // (the refused ones go to the modes), then run the event's queue.
    void runFrame(Event& event, float dt) {
        Words words;
        // The guard ends a frame after 200 commands, so a script that jumps in circles fails its
        // expectations instead of hanging the test run.
        for (int guard = 0; guard < 200 && event.fetchCommand(words, true); ++guard) {
            fetched.push_back(words);
            const EventCommand cmd = commandOf(words);
            // The return value says whether the event took the command. A refused one is recorded
            // and offered to the modes, as long as the test has a manager.
            if (!event.dispatchContinue(dt, cmd)) {
                refused.push_back(words);
                if (manager) manager->continueCommand(dt, cmd);
            }
        }
        // Runs once per frame even when nothing was fetched, because a waiting event gives no
        // commands but its wait must still advance.
        event.runQueue(dt);
    }
    // Frames until the event has no sequence left (at most limit).
    void runToEnd(Event& event, int limit = 20) {
        // The limit keeps a stuck event from looping forever, so callers check isFinished()
        // themselves. Frames take no time here, so timed waits would not end.
        for (int i = 0; i < limit && !event.isFinished(); ++i) runFrame(event, 0.0f);
    }
    // The operands of the marks fetched so far.
    std::vector<std::int32_t> marks() const {
        std::vector<std::int32_t> out;
        for (const Words& w : fetched) {
            // The length check keeps a mark opcode without an operand from being read past its
            // end.
            if (w.size() == 2 && w[0] == kMarkOp) out.push_back(w[1]);
        }
        return out;
    }

    // 8u << 20 is 8 MiB. Members are destroyed in reverse order, so being declared first keeps
    // these heaps alive until the events, modes and manager below are gone.
    z64test::ScopedEngineHeaps heaps{8u << 20};
    EventProgress savedProgress{};
    ManagerBridge bridge;
    std::unique_ptr<GameModeManager> manager;
    std::unique_ptr<ScriptedModes> modes;
    std::vector<std::unique_ptr<Event>> events;
    // Grows across events within a test; a loop over cases has to clear it before each run or it
    // would see the marks of earlier cases.
    std::vector<Words> fetched;
    std::vector<Words> refused;
};

// ---- Building and loading
// ------------------------------------------------------------------------

TEST_F(EventTest, LoadFailsForAMissingOrCutFileAndKeepsTheData) {
    Event event;
    EXPECT_FALSE(event.load("test/none.ebd"));
    EXPECT_FALSE(event.load(nullptr));

    z64test::EventScript script;
    script.sequences.push_back({{}, "", "", eventWords({mark(1), mark(2), eventEnd()})});
    const std::vector<std::uint8_t> whole = z64test::eventScriptFile(script);
    z64test::EventScriptOptions cut;
    // Six bytes short of the whole file, so the header is there but the last command words are
    // not.
    cut.keepBytes = whole.size() - 6;
    z64test::writeHostFile(root->folder(), "Event/test/cut.ebd",
                           z64test::eventScriptFile(script, cut));
    EXPECT_FALSE(event.load("test/cut.ebd"));
    // After the failed loads the event holds one sequence, the post-event one, with nothing but an
    // end word: no part of the cut file was kept.
    ASSERT_EQ(event.data().sequences().size(), 1u);
    EXPECT_EQ(event.data().sequence(kEventPostSequence)->commandWords(), eventEnd());

    z64test::writeHostFile(root->folder(), "Event/test/whole.ebd", whole);
    // The same event object takes the whole file afterwards, so a failed load does not spoil it
    // for a later one.
    ASSERT_TRUE(event.load("test/whole.ebd"));
    EXPECT_EQ(event.data().sequence(0)->commandWords(), eventWords({mark(1), mark(2), eventEnd()}));
}

TEST_F(EventTest, AddSequenceEndsAtTheFirstEndWordOrAddsOne) {
    Event event;
    const Words withEnd = eventWords({mark(1), eventEnd(), mark(2)});
    const Words withoutEnd = mark(3);
    // The words after the first end word are dropped: mark(2) must not show up in sequence 0. An
    // empty list still becomes a valid sequence made of the end word alone.
    event.addSequence(0, withEnd);
    event.addSequence(1, withoutEnd);
    event.addSequence(2, {});
    EXPECT_EQ(event.data().sequence(0)->commandWords(), eventWords({mark(1), eventEnd()}));
    EXPECT_EQ(event.data().sequence(1)->commandWords(), eventWords({mark(3), eventEnd()}));
    EXPECT_EQ(event.data().sequence(2)->commandWords(), eventEnd());
    // The start record's defaults, and no runner while none lives.
    EXPECT_EQ(event.eventIndex(), -1);
    EXPECT_EQ(event.variant(), 1);
    EXPECT_EQ(event.postList(), 1);
    EXPECT_EQ(event.runner(), nullptr);
}

TEST_F(EventTest, BuiltWithoutARunnerTakesTheLatestAndDeletesItsSaveManager) {
    makeManager();
    // A local of the test body, so it is destroyed before TearDown releases the manager whose
    // runner it took.
    Event event;
    EXPECT_EQ(event.runner(), manager->getEventRunner());
    // A save manager left over is the event's to delete (the leak check sees it otherwise).
    event.setSaveManager(vantor::newObject<SaveDataManager>(nullptr));
    // Replacing a manager must delete the first one, and the event's destructor the second, so
    // both paths are covered by the leak check.
    event.setSaveManager(vantor::newObject<SaveDataManager>(nullptr));
    EXPECT_NE(event.saveManager(), nullptr);
}

// ---- Acceptance
// ----------------------------------------------------------------------------------

// The opcodes the event takes, both ends included.
struct Range {
    std::uint32_t first;
    std::uint32_t last;
};
// The gaps at 0x75000016 and 0x75000085 are deliberate: those two depend on the overlay and have
// their own test. Being neighbours of listed ranges, they are probed as refused here, where no
// manager exists.
constexpr Range kTaken[] = {
    {0x70000001, 0x70000005}, {0x71000024, 0x71000024}, {0x7200000F, 0x7200000F},
    {0x72000013, 0x72000013}, {0x72000017, 0x72000017}, {0x7200001A, 0x7200001A},
    {0x7420000E, 0x7420000E}, {0x7420000F, 0x7420000F}, {0x74200018, 0x74200018},
    {0x74200019, 0x74200019}, {0x75000001, 0x7500000A}, {0x7500000C, 0x7500000C},
    {0x7500000E, 0x7500000E}, {0x7500000F, 0x7500000F}, {0x75000011, 0x75000015},
    {0x75000017, 0x75000017}, {0x75000018, 0x75000018}, {0x7500001A, 0x75000020},
    {0x75000022, 0x75000026}, {0x75000029, 0x75000030}, {0x75000035, 0x75000035},
    {0x7500003E, 0x7500003E}, {0x7500003F, 0x7500003F}, {0x75000041, 0x75000041},
    {0x75000042, 0x75000042}, {0x75000045, 0x75000045}, {0x75000047, 0x7500004A},
    {0x7500004C, 0x75000059}, {0x7500005D, 0x75000060}, {0x75000063, 0x75000066},
    {0x75000069, 0x7500006B}, {0x7500006D, 0x7500006D}, {0x7500006E, 0x7500006E},
    {0x75000070, 0x75000070}, {0x75000073, 0x7500007A}, {0x75000082, 0x75000082},
    {0x75000084, 0x75000084}, {0x75000086, 0x7500008A}, {0x7500008D, 0x7500008F},
    {0x75000091, 0x75000095}, {0x75000098, 0x7500009E}, {0x75100001, 0x7510000A},
    {0x75350004, 0x75350004}, {0x75350005, 0x75350005}, {0x75400008, 0x7540000A},
    {0x75F10001, 0x75F10001}, {0x77000001, 0x77000001}, {0x77000003, 0x77000003},
    {0x77000004, 0x77000004}, {0x77100000, 0x77400000}, {0x7F000000, 0x7F000000},
};

bool listed(std::uint32_t opcode) {
    for (const Range& r : kTaken) {
        // Both ends count, so a single opcode is written as a range with equal ends.
        if (opcode >= r.first && opcode <= r.last) return true;
    }
    return false;
}

TEST_F(EventTest, TakesExactlyTheListedOpcodesAtEveryEdge) {
    Event event;
    for (const Range& r : kTaken) {
        // The opcodes just outside a range may belong to the next one: 0x7420000E + 1 is
        // 0x7420000F, which is listed itself. That is why the expectation comes from listed() and
        // not from the position of the probe.
        for (std::uint32_t opcode : {r.first, r.last, r.first - 1, r.last + 1}) {
            const auto code = static_cast<std::int32_t>(opcode);
            EXPECT_EQ(event.acceptsCommand(commandOf({code, 1})), listed(opcode))
                << std::hex << opcode;
        }
    }
    struct Case {
        std::int32_t opcode;
        bool taken;
    };
    // These expectations are written out by hand and do not go through listed(), so they also
    // check the table itself, for instance that the wide range stops at 0x77400000.
    const Case cases[] = {
        {0x7500000B, false}, {0x77100000, true},  {0x77400000, true},  {0x77400001, false},
        {0x770FFFFF, false}, {0x77000002, false}, {0x7F000001, false}, {0x73000001, false},
        {0x78000001, false}, {0x75200001, false}, {0x75300001, false}, {0x75350001, false},
        {0x75350003, false}, {0x74200004, false}, {0x75F10002, false}, {0x76000001, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(event.acceptsCommand(commandOf({c.opcode})), c.taken) << std::hex << c.opcode;
    }
    // An empty command has no opcode word to look at and must be refused, not read.
    EXPECT_FALSE(event.acceptsCommand(EventCommand{}));
}

TEST_F(EventTest, OverlayCommandsAreTakenOnlyWhileTheOverlayAnswers) {
    const std::int32_t overlayCommands[] = {0x75000016, 0x75000085};
    // Built before the manager exists, so it has no runner and nobody to ask about the overlay.
    Event lonely;
    for (std::int32_t op : overlayCommands) {
        EXPECT_FALSE(lonely.acceptsCommand(commandOf({op, 3}))) << std::hex << op;
    }

    makeManager();
    // Defining a type only says how such a mode will behave; until one is added below, the query
    // stays unanswered. The answer is a default record, so being answered is what counts.
    modes->define(40, [](ScriptedReceiverMode& m) { m.answerValue(kOverlayQuery, {}); });
    Event event;
    for (std::int32_t op : overlayCommands) {
        EXPECT_FALSE(event.acceptsCommand(commandOf({op, 3}))) << std::hex << op;
    }
    ASSERT_NE(modes->add(1, 40), nullptr);
    // Empties the log, so that the last check sees only queries made from here on.
    modes->take();
    for (std::int32_t op : overlayCommands) {
        EXPECT_TRUE(event.acceptsCommand(commandOf({op, 3}))) << std::hex << op;
        // Without the overlay operand there is nothing to ask.
        EXPECT_FALSE(event.acceptsCommand(commandOf({op}))) << std::hex << op;
    }
    // One query for each opcode: the forms with an operand ask, the bare ones are refused without
    // asking.
    EXPECT_EQ(modes->take(), (scripted_modes::ScriptedLog{"query 0x7600001a", "query 0x7600001a"}));
}

// ---- Sequence control
// ------------------------------------------------------------------------------

TEST_F(EventTest, RunsPreListThenSequenceZeroThenPostListOnce) {
    // Event 2: list 0 before, list 1 after, list 2 another post list.
    loadProcessTable({{},
                      {},
                      {eventWords({mark(998), eventEnd()}), eventWords({mark(999), eventEnd()}),
                       eventWords({mark(997), eventEnd()})}});
    struct Case {
        const char* name;
        std::int32_t eventIndex;
        Words seq0;
        std::vector<std::int32_t> marks;
    };
    // The default post list is 1, which gives 999. Command 0x75000086 replaces that number while
    // the script runs: operand 2 leads to 997, and no operand means list 0, so the pre-event list
    // runs a second time and 998 comes twice.
    const Case cases[] = {
        {"story event", 2, eventWords({mark(0), eventEnd()}), {998, 0, 999}},
        {"only the end word", 2, eventEnd(), {998, 999}},
        {"no index: no process lists", -1, eventWords({mark(0), eventEnd()}), {0}},
        {"early end",
         2,
         eventWords({mark(0), eventCommand(0x75000004), mark(5), eventEnd()}),
         {998, 0, 999}},
        {"post list changed",
         2,
         eventWords({eventCommand(0x75000086, {2}), mark(0), eventEnd()}),
         {998, 0, 997}},
        {"post list without operand is list 0",
         2,
         eventWords({eventCommand(0x75000086), mark(0), eventEnd()}),
         {998, 0, 998}},
        {"index without lists", 1, eventWords({mark(0), eventEnd()}), {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventStartParam param;
        param.eventIndex = c.eventIndex;
        Event* event = scriptEvent(c.seq0, param);
        ASSERT_NE(event, nullptr);
        fetched.clear();
        // Without an event index there is no process list to look up, so sequence 0 is pushed
        // alone.
        if (c.eventIndex >= 0) {
            pushLikeRunner(*event);
        } else {
            event->findSequence(0);
        }
        runToEnd(*event);
        EXPECT_TRUE(event->isFinished());
        EXPECT_EQ(marks(), c.marks);
        // This tells whether the post list's turn came, not whether it had words: index 1 has no
        // lists, yet the flag is set for it.
        EXPECT_EQ(event->postEventQueued(), c.eventIndex >= 0);
        // Nothing more comes once the stack is empty.
        Words words;
        // Fetching from an empty stack must fail cleanly, or the event would start over or repeat
        // its post list.
        EXPECT_FALSE(event->fetchCommand(words, true));
    }
}

TEST_F(EventTest, CancelAnywhereDropsThePostListAndClearsTheExecutedMark) {
    loadProcessTable(
        {{}, {}, {eventWords({mark(998), eventEnd()}), eventWords({mark(999), eventEnd()})}});
    EventStartParam param;
    param.eventIndex = 2;
    Event* event =
        scriptEvent(eventWords({mark(0), eventCommand(0x77000001, {1}), mark(2), eventEnd()}),
                    param, {eventWords({eventCommand(0x7500003F), mark(1), eventEnd()})});
    ASSERT_NE(event, nullptr);
    // Set beforehand and checked, so the false at the end can only come from the cancel.
    setEventExecuted(2, true);
    ASSERT_TRUE(isEventExecuted(2));
    pushLikeRunner(*event);
    runToEnd(*event);
    EXPECT_TRUE(event->isFinished());
    // Cancelling does not stop the script: the rest of the called sequence and of sequence 0 still
    // run, and only mark 999 of the post list is missing.
    EXPECT_EQ(marks(), (std::vector<std::int32_t>{998, 0, 1, 2}));
    EXPECT_TRUE(event->isCancelled());
    EXPECT_FALSE(event->postEventQueued());
    EXPECT_FALSE(isEventExecuted(2));
}

TEST_F(EventTest, JumpsGoWhereTheirOperandsSay) {
    // Flag 7 with an added 1 gives label 11; flag 0 with nothing added gives label 12. Different
    // values keep the two work flag cases from passing by accident.
    setEventFlag(7, 10);
    setEventFlag(0, 12);
    struct Case {
        const char* name;
        Words jump;
        std::int32_t variant;
        std::int32_t expected;  // the label reached, -1: the command after the jump
    };
    // Most targets are a base plus something read at run time. With variable 3 holding 4, {8, 3}
    // gives 8 + 4 = 12. In the comparisons the third operand is x: 3 is below 4, so base 10
    // becomes 11, while 4 and 5 stay at 10.
    const Case cases[] = {
        {"jump", eventCommand(0x75000005, {11}), 1, 11},
        {"jump to an undefined label goes on", eventCommand(0x75000005, {77}), 1, -1},
        {"jump without its label goes on", eventCommand(0x75000005), 1, -1},
        {"sum", eventCommand(0x75000006, {10, 2}), 1, 12},
        {"sum without its second operand", eventCommand(0x75000006, {10}), 1, -1},
        {"variant", eventCommand(0x75000007, {1}), 10, 11},
        {"variant 0", eventCommand(0x75000007, {12}), 0, 12},
        {"negative variant is ignored", eventCommand(0x75000007, {11}), -1, -1},
        {"variable", eventCommand(0x75000008, {8, 3}), 1, 12},  // variable 3 is 4
        {"variable outside 0..19 reads 0", eventCommand(0x75000008, {11, 25}), 1, 11},
        {"below: x equal goes to base", eventCommand(0x75000009, {10, 3, 4}), 1, 10},
        {"below: x smaller goes to base + 1", eventCommand(0x75000009, {10, 3, 3}), 1, 11},
        {"below: x larger goes to base", eventCommand(0x75000009, {10, 3, 5}), 1, 10},
        {"below without x", eventCommand(0x75000009, {10, 3}), 1, -1},
        {"differs: equal goes to base", eventCommand(0x7500000A, {10, 3, 4}), 1, 10},
        {"differs: other goes to base + 1", eventCommand(0x7500000A, {10, 3, 9}), 1, 11},
        {"work flag plus add", eventCommand(0x75000092, {7, 1}), 1, 11},
        {"work flag defaults: flag 0, add 0", eventCommand(0x75000092), 1, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventStartParam param;
        param.variant = c.variant;
        // The -1 mark sits right behind the jump, so it shows that no jump was made. Every mark
        // but the last is followed by an early end, so exactly one is fetched whichever way the
        // script goes.
        Event* event = scriptEvent(eventWords({c.jump, mark(-1), endEarly(), eventLabel(10),
                                               mark(10), endEarly(), eventLabel(11), mark(11),
                                               endEarly(), eventLabel(12), mark(12), eventEnd()}),
                                   param);
        ASSERT_NE(event, nullptr);
        // Has to be set before the sequence starts, since the jump reads it in the first frame.
        event->data().setVariable(3, 4);
        fetched.clear();
        event->findSequence(0);
        runToEnd(*event);
        EXPECT_EQ(marks(), std::vector<std::int32_t>{c.expected});
        // When no jump succeeds the last label stays -1, which is why the same expected number
        // serves both checks.
        EXPECT_EQ(event->lastLabel(), c.expected);
    }
}

TEST_F(EventTest, CallsReturnAndThePermittedCallNeedsThePermission) {
    struct Case {
        const char* name;
        Words call;
        bool permission;
        std::vector<std::int32_t> marks;
    };
    // A call that works returns behind the call word, so 2 always follows 1. A call that cannot be
    // made is skipped and the script goes on with 2.
    const Case cases[] = {
        {"call", eventCommand(0x77000001, {1}), false, {0, 1, 2}},
        {"call without its id", eventCommand(0x77000001), false, {0, 2}},
        {"call of a sequence the event lacks", eventCommand(0x77000001, {6}), false, {0, 2}},
        {"permitted call without permission", eventCommand(0x77000004, {1}), false, {0, 2}},
        {"permitted call", eventCommand(0x77000004, {1}), true, {0, 1, 2}},
        {"parts script without a runner", eventCommand(0x77000003, {0}), false, {0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Event* event = scriptEvent(eventWords({mark(0), c.call, mark(2), eventEnd()}), {},
                                   {eventWords({mark(1), eventEnd()})});
        ASSERT_NE(event, nullptr);
        // Matters to 0x77000004 alone: the plain call works with the permission off.
        event->setCallPermission(c.permission);
        fetched.clear();
        event->findSequence(0);
        runToEnd(*event);
        EXPECT_TRUE(event->isFinished());
        EXPECT_EQ(marks(), c.marks);
    }
}

TEST_F(EventTest, PartsScriptStartsInFrontOfTheEvent) {
    writeScript("parts/BSP_TEST.ebd", {eventWords({mark(50), eventEnd()})});
    EventRunner runner(nullptr);
    // The event is pushed into the runner below and not deleted by the test, unlike those kept in
    // the fixture's list.
    Event* event = vantor::newObject<Event>(EventStartParam{}, &runner);
    ASSERT_NE(event, nullptr);
    event->addSequence(0, eventWords({mark(1), eventEnd()}));
    event->findSequence(0);
    ASSERT_TRUE(runner.pushEvent(event, 0));

    // Parts script 1 has no file: nothing is started.
    EXPECT_TRUE(event->dispatchContinue(0.0f, commandOf(eventCommand(0x77000003, {1}))));
    // The command counts as taken even when there was nothing to start, so it is not passed on to
    // the modes.
    EXPECT_EQ(runner.eventCount(), 1u);

    EXPECT_TRUE(event->dispatchContinue(0.0f, commandOf(eventCommand(0x77000003, {0}))));
    ASSERT_EQ(runner.eventCount(), 2u);
    Event* parts = runner.currentEvent();
    // The new event stands at the front and the caller moves behind it, so the parts script runs
    // to its end before the caller goes on.
    ASSERT_NE(parts, event);
    EXPECT_EQ(parts->data().sequence(0)->commandWords(), eventWords({mark(50), eventEnd()}));
    EXPECT_EQ(runner.events().back(), event);
    // The caller does not wait for the parts script; its place in the runner's list alone holds it
    // back.
    EXPECT_FALSE(event->data().isWaiting());
}

// ---- Completion tests
// ------------------------------------------------------------------------------

TEST_F(EventTest, ModeTypeWaitsFinishWithoutAManager) {
    // An event without a runner, and one of a runner without a manager.
    for (bool withRunner : {false, true}) {
        // Lives outside the inner loop, so each event built on it is destroyed before the runner
        // is.
        std::unique_ptr<EventRunner> runner;
        if (withRunner) runner = std::make_unique<EventRunner>(nullptr);
        for (const Words& command :
             {eventCommand(0x7500001E, {11}), eventCommand(0x7500002F), eventCommand(0x75000056),
              eventCommand(0x75000065), eventCommand(0x7500006A), eventCommand(0x75000087),
              eventCommand(0x7500008A), eventCommand(0x75000073)}) {
            SCOPED_TRACE(std::to_string(command[0]));
            Event event(EventStartParam{}, runner.get());
            // In the first round no runner lives anywhere, so an event built with null has none to
            // pick up.
            EXPECT_EQ(event.runner(), runner.get());
            event.addSequence(0, eventWords({command, mark(1), eventEnd()}));
            event.findSequence(0);
            fetched.clear();
            runFrame(event, 0.0f);
            // The wait must be over within the frame that starts it: the mark behind the command
            // is fetched in that same frame.
            EXPECT_FALSE(event.data().isWaiting());
            EXPECT_EQ(marks(), std::vector<std::int32_t>{1});
        }
    }
}

// One frame of a completion case: what to do before it, its length, and whether the event waits
// after it.
struct Step {
    // Called ahead of the frame to press keys, change the modes or prepare a save; an empty
    // function means nothing is done.
    std::function<void()> before;
    float dt;
    bool waiting;
};

// Each test gives a waiting command and a list of frames; runSteps checks after every frame both
// the waiting flag and that no later command slipped through.
class EventWaitTest : public EventTest {
protected:
    void SetUp() override {
        EventTest::SetUp();
        makeManager();
    }

    // Runs the command (a mark after it, labels 20..22 further on) through the steps, the first
    // of which starts it: after each the waiting flag must be as given, and nothing after the
    // command is fetched while it is set; once it is clear the script goes on.
    void runSteps(const Words& command, const std::vector<Step>& steps,
                  const std::vector<Words>& more = {}) {
        Event* event = scriptEvent(eventWords({command, mark(1), endEarly(), eventLabel(20),
                                               mark(20), endEarly(), eventLabel(21), mark(21),
                                               endEarly(), eventLabel(22), mark(22), eventEnd()}),
                                   {}, more);
        ASSERT_NE(event, nullptr);
        // Set before the steps run, because a step's function may need the event, which does not
        // exist until this call has built it.
        current = event;
        event->findSequence(0);
        fetched.clear();
        for (std::size_t i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            if (steps[i].before) steps[i].before();
            runFrame(*event, steps[i].dt);
            EXPECT_EQ(event->data().isWaiting(), steps[i].waiting);
            if (steps[i].waiting) {
                // A mark here would mean that the script ran on past a command that is still
                // waiting.
                EXPECT_TRUE(marks().empty());
            }
        }
        // Once the wait is over the script goes on.
        if (!steps.empty() && !steps.back().waiting) {
            // A wait that ends while the queue runs ends after that frame's fetching is over, so
            // one more frame is needed before the next command appears.
            runFrame(*event, 0.0f);
            EXPECT_FALSE(marks().empty());
        }
    }
    void pressConfirm() { press(dinput::DIK_BACK); }
    void noPress() { frame(); }

    Event* current = nullptr;
};

TEST_F(EventWaitTest, TimedWaitRunsItsTime) {
    // The first frame starts the wait; 0.5 s then run in frames of 0.25 s.
    runSteps(eventCommand(0x70000001, {50}),
             {{{}, 0.0f, true}, {{}, 0.25f, true}, {{}, 0.25f, false}});
    // -1 is the idle state. A leftover time here would be taken over by the next timed command.
    EXPECT_EQ(current->queue.waitTime, -1.0f);
}

TEST_F(EventWaitTest, NextWaitFinishesOnConfirmAndShowsNextOnlyAfterTwoSeconds) {
    // Read through a function because the label is looked up several times, and its value changes
    // as the wait goes on.
    auto label = [] { return vantor::getPadButtonLabel(2); };
    // Pressed early: finished, and no label was shown.
    runSteps(eventCommand(0x7500000F), {{{}, 0.0f, true},
                                        {[&] { noPress(); }, 0.75f, true},
                                        {[&] { pressConfirm(); }, 0.75f, false}});
    EXPECT_EQ(label(), nullptr);
    // The timer was left idle for the next timed command.
    EXPECT_EQ(current->queue.waitTime, -1.0f);
    // The key must be up again, or the second run could not make a fresh press.
    release(dinput::DIK_BACK);

    // Starts as a non-null text, so finding null later proves that the step ran and read the
    // label. It is read after 0.75 + 0.75 = 1.5 s, and the frame that follows brings the time to
    // 2.25 s and shows the label.
    const char* seen = "unset";
    runSteps(eventCommand(0x7500000F), {{{}, 0.0f, true},
                                        {[&] { noPress(); }, 0.75f, true},
                                        {[&] { noPress(); }, 0.75f, true},
                                        {[&] {
                                             seen = label();
                                             noPress();
                                         },
                                         0.75f, true},
                                        {[&] { pressConfirm(); }, 0.25f, false}});
    EXPECT_EQ(seen, nullptr);
    // The press ends the wait but does not take the label away.
    EXPECT_STREQ(label(), "Next");
}

TEST_F(EventWaitTest, ConfirmWaitNeedsItsTimeThenRemovesTheSkipIcon) {
    // The mode of type 9 in layer 1 is what the command has to remove when it finishes.
    modes->define(9);
    ASSERT_NE(modes->add(1, 9), nullptr);
    // The press at 0.25 s comes too early and is ignored. After the key is released, a new press
    // at 0.75 s in total ends the wait.
    runSteps(eventCommand(0x75000001), {{{}, 0.0f, true},
                                        {[&] { pressConfirm(); }, 0.25f, true},
                                        {[&] { release(dinput::DIK_BACK); }, 0.25f, true},
                                        {[&] { pressConfirm(); }, 0.25f, false}});
    EXPECT_EQ(modes->find(1, 9), nullptr);
    EXPECT_EQ(vantor::getPadButtonLabel(2), nullptr);
}

TEST_F(EventWaitTest, ChoicesStoreTheChosenWord) {
    for (std::int32_t op : {0x7500001A, 0x75000091}) {
        SCOPED_TRACE(std::to_string(op));
        EventQueryResult chosen;
        // The chosen entry is one word of the query answer, under a fixed index; 2 differs from
        // the default of -1, so a stored default would be noticed.
        chosen.words[EventQueryResult::kChosenWord] = 2;
        // The opcode and the answer are captured by value, because the function is kept and run
        // later, when a mode of this type is added.
        modes->define(2, [op, chosen](ScriptedReceiverMode& m) {
            m.takeCommand(op);
            // The first frame asks twice: once when the command runs, once with the queue.
            m.answerWait(op, 2);
            m.answerValue(kChoiceQuery, chosen);
        });
        ScriptedReceiverMode* mode = modes->add(1, 2);
        ASSERT_NE(mode, nullptr);
        modes->take();
        runSteps(eventCommand(op, {4}), {{{}, 0.0f, true}, {{}, 0.0f, false}});
        // The operand names the variable that receives the choice, and the event remembers it
        // until the wait is over.
        EXPECT_EQ(current->data().choiceVariable(), 4);
        EXPECT_EQ(current->data().variable(4), 2);
        // The command itself went on to the modes.
        const scripted_modes::ScriptedLog log = modes->take();
        // Searched for anywhere in the log, since the wait and value queries are logged around it.
        EXPECT_NE(std::find(log.begin(), log.end(), "accept " + scripted_modes::codeText(op)),
                  log.end());
        // Removes this round's mode, so the next opcode is not answered by one that was set up for
        // the other.
        manager->popGroup(1);
    }
    // Nobody answers the query: its default, -1, is stored.
    modes->define(2, [](ScriptedReceiverMode& m) { m.answerWait(0x75000091); });
    ASSERT_NE(modes->add(1, 2), nullptr);
    runSteps(eventCommand(0x75000091, {5}), {{{}, 0.0f, false}});
    // The variable is written even without an answer, so a script can branch on -1.
    EXPECT_EQ(current->data().variable(5), -1);
}

TEST_F(EventWaitTest, BattleBranchJumpsByTheLastOutcome) {
    struct Case {
        std::int32_t outcome;
        std::int32_t label;
    };
    // The label is not simply base plus outcome: 0 leads to 20, 1 to 22, and both 2 and -1 to 21.
    const Case cases[] = {{0, 20}, {1, 22}, {2, 21}, {-1, 21}};
    modes->define(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outcome);
        setLastBattleOutcome(c.outcome);
        // While this mode is in layer 0 the branch is held back; the last step pops it, and only
        // then is the outcome turned into a label.
        ASSERT_NE(modes->add(0, 1), nullptr);
        runSteps(
            eventCommand(0x75000073, {20}),
            {{{}, 0.0f, true}, {{}, 0.0f, true}, {[&] { manager->popGroup(0); }, 0.0f, false}});
        EXPECT_EQ(marks(), std::vector<std::int32_t>{c.label});
    }
    // Without its label it only finishes.
    runSteps(eventCommand(0x75000073), {{{}, 0.0f, false}});
    // The mark right behind the command shows that no jump was tried, although an outcome is still
    // set from the last case.
    EXPECT_EQ(marks(), std::vector<std::int32_t>{1});
}

TEST_F(EventWaitTest, ModeTypeWaitsHoldWhileTheirModeIsThere) {
    struct Case {
        const char* name;
        Words command;
        int layer;
        std::int32_t type;
        bool waits;
    };
    // The layer is part of each condition: the same type holds the wait in one layer and is
    // ignored in the other. Types 47 and 54 hold 0x7500001E although its operand asks for 5.
    const Case cases[] = {
        {"type in layer 0", eventCommand(0x7500001E, {5}), 0, 5, true},
        {"type in layer 1", eventCommand(0x7500001E, {5}), 1, 5, false},
        {"debug mode in layer 0", eventCommand(0x7500001E, {5}), 0, 47, true},
        {"last debug type", eventCommand(0x7500001E, {5}), 0, 54, true},
        {"movie in layer 1", eventCommand(0x7500002F), 1, 11, true},
        {"calendar menu", eventCommand(0x75000056), 0, 17, true},
        {"container", eventCommand(0x75000065), 1, 29, true},
        {"type 35 in layer 1", eventCommand(0x7500006A), 1, 35, true},
        {"type 35 in layer 0", eventCommand(0x7500006A), 0, 35, false},
        {"world map in layer 0", eventCommand(0x75000087), 0, 12, true},
        {"world map in layer 1", eventCommand(0x7500008A), 1, 12, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        modes->define(c.type);
        ASSERT_NE(modes->add(c.layer, c.type), nullptr);
        if (c.waits) {
            runSteps(c.command,
                     {{{}, 0.0f, true}, {[&] { manager->popGroup(c.layer); }, 0.0f, false}});
        } else {
            // The mode is present, but of no concern to this command, so the wait ends in its
            // first frame.
            runSteps(c.command, {{{}, 0.0f, false}});
            // The layer has to be empty again before the next case; in the waiting branch the last
            // step already did this.
            manager->popGroup(c.layer);
        }
    }
}

TEST_F(EventWaitTest, ModeSetOpensItsTypesInOrderOnLayerOne) {
    modes->define(2);
    modes->define(4);
    // Without its set it opens nothing; set 12 has no types.
    runSteps(eventCommand(0x75000002), {{{}, 0.0f, false}});
    runSteps(eventCommand(0x75000002, {12}), {{{}, 0.0f, false}});
    // Checked before the real set is opened, so that modes from a failed form cannot be mistaken
    // for its result.
    EXPECT_TRUE(manager->groups(1).empty());

    runSteps(eventCommand(0x75000002, {2}), {{{}, 0.0f, false}});
    // Both in the layer's one group, in the set's order.
    std::vector<std::vector<std::int32_t>> types;
    // Collected as one list per group, so two groups of one mode each would not pass for one group
    // of two.
    for (const GameModeManager::Group& group : manager->groups(1)) {
        types.emplace_back();
        for (IGameMode* mode : group) types.back().push_back(mode->getType());
    }
    EXPECT_EQ(types, (std::vector<std::vector<std::int32_t>>{{2, 4}}));
}

TEST_F(EventWaitTest, ModeWaitsEndWhenTheModesSaySoAndHoldWithoutAManager) {
    // Not done on the first frame's two asks nor on the next frame's.
    modes->define(2, [](ScriptedReceiverMode& m) { m.answerWait(kBalloonWait, 3); });
    ASSERT_NE(modes->add(1, 2), nullptr);
    // Three refusals are used up by two asks in the first frame and one in the second; the ask in
    // the third frame is the first to be told it is done.
    runSteps(eventCommand(kBalloonWait), {{{}, 0.0f, true}, {{}, 0.0f, true}, {{}, 0.0f, false}});

    // So does the portrait fade (its time starts with the portrait commands).
    modes->define(3, [](ScriptedReceiverMode& m) { m.answerWait(0x7420000E); });
    ASSERT_NE(modes->add(1, 3), nullptr);
    // The mode reports the fade as done from the first ask, yet the frame without time still
    // waits. A frame of 0.4 s, matching the operand 40, ends it.
    runSteps(eventCommand(0x7420000E, {1, 0, 0, 0, 40}), {{{}, 0.0f, true}, {{}, 0.4f, false}});

    // No manager: the wait holds.
    bridge.manager = nullptr;
    // The opposite of the waits on a mode's type: those finish when there is no manager, this one
    // stays until somebody says it is done.
    runSteps(eventCommand(kBalloonWait), {{{}, 0.0f, true}, {{}, 0.0f, true}});
}

TEST_F(EventWaitTest, SaveWaitEndsOnWrittenCancelledOrErrorAndTellsTheModes) {
    modes->define(10, [](ScriptedReceiverMode& m) { m.takeCommand(kSaveEnded); });
    ScriptedReceiverMode* mode = modes->add(1, 10);
    ASSERT_NE(mode, nullptr);
    // Three different endings, written, cancelled and failed, must all end the wait in the same
    // way.
    for (std::int32_t result : {kSavePollWritten, kSavePollSaveCancelled, kSavePollApplyFailed}) {
        SCOPED_TRACE(result);
        SaveDataManager* save = nullptr;
        runSteps(eventCommand(0x7500009D),
                 {{[&] {
                       save = vantor::newObject<SaveDataManager>(nullptr);
                       save->scriptNextPoll(kSavePollIdle);
                       // Handed to the event, which is why the test does not delete it. This has
                       // to happen inside the step, ahead of the first frame, because a wait
                       // without a save manager ends at once.
                       current->setSaveManager(save);
                   },
                   0.0f, true},
                  {[&] { save->scriptNextPoll(kSavePollUserLoaded); }, 0.0f, true},
                  {[&] { save->scriptNextPoll(result); }, 0.0f, false}});
        // The event lets go of its save manager when the wait ends, so the next save starts
        // without one.
        EXPECT_EQ(current->saveManager(), nullptr);
        // The mode only queued the command, so its queue is run here by hand before looking at
        // what was executed.
        mode->runCommandQueue(0.0f);
        ASSERT_FALSE(mode->executed().empty());
        EXPECT_EQ(Words(mode->executed().back().begin(), mode->executed().back().end()),
                  (Words{kSaveEnded, 1}));
        // Emptied, so the next round cannot pass on the command left from this one.
        mode->clearExecuted();
    }
    // Without a save manager it is over at once.
    runSteps(eventCommand(0x7500009D), {{{}, 0.0f, false}});
}

TEST_F(EventWaitTest, OnlyTheWaitedCommandQueryIsAnsweredAndOnlyWhileWaiting) {
    // 100 stands for one second, and the frame takes none, so the event is still waiting when the
    // queries below come.
    runSteps(eventCommand(0x70000001, {100}), {{{}, 0.0f, true}});
    EventQueryResult result;
    EXPECT_TRUE(current->answerQuery(commandOf({kWaitedQuery}), &result));
    // The answer is the opcode of the command being waited for, placed in the first word.
    EXPECT_EQ(result.words[0], 0x70000001);
    EventQueryResult other;
    EXPECT_FALSE(current->answerQuery(commandOf({kChoiceQuery}), &other));
    // A refused query must leave the caller's record as it was, so an answer from elsewhere would
    // not be overwritten.
    EXPECT_EQ(other.words[0], 0);

    // Two seconds are more than the one asked for, so this ends the wait; the same query is
    // refused from then on.
    runFrame(*current, 2.0f);
    ASSERT_FALSE(current->data().isWaiting());
    EventQueryResult after;
    EXPECT_FALSE(current->answerQuery(commandOf({kWaitedQuery}), &after));
    EXPECT_EQ(after.words[0], 0);
}

}  // namespace
}  // namespace event_interpreter_test
