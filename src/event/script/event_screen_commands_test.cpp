// The event's screen commands run from writer-made scripts on a real game-mode manager's runner:
// portraits spread over the slots, forwarded commands, values asked into event variables and the
// game-mode requests read back from every request record the manager builds.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/modes/core/event_query_result.h"
#include "app/modes/core/object_heap.h"
#include "app/modes/create_data.h"
#include "app/modes/game_mode.h"
#include "app/modes/game_mode_manager.h"
#include "camera/time/time_effect.h"
#include "event/script/event.h"
#include "event/script/event_runner.h"
#include "event/script/event_runner_test_support.h"
#include "event/script/event_world_state.h"
#include "event/script/scripted_mode_test_support.h"
#include "save/state/event_bridges.h"
#include "save/state/game_clock.h"
#include "save/state/world_state.h"
#include "system/files/data/coded_file_test_support.h"
#include "testing/event_script_writer.h"
#include "widgets/screen/button_help.h"

namespace event_screen_commands_test {
namespace {

using runner_test::Words;
using scripted_modes::ScriptedReceiverMode;
using z64test::eventCommand;

// One frame at 60 per second; the frame counts in the tests below rest on it.
constexpr float kFrame = 1.0f / 60.0f;
// The mode that receives what the event sends, in layer 0 (the end of an event period closes
// every mode of layer 1).
constexpr std::int32_t kReceiverType = GAME_MODE_TYPE_INFO_QUEST;
// A mode standing in layer 0 before a request.
constexpr std::int32_t kBaseType = GAME_MODE_TYPE_INFO_EVENT_INFOMATION;
// Takes hundredths of a second. The tests put it at the end of a script to keep the event alive
// while they look at it: 1000 is 10 s, far more than the few frames they run.
constexpr std::int32_t kTimedWait = 0x70000001;
constexpr std::int32_t kOverlayQuery = 0x7600001A;

// A scripted mode that also keeps every value query it is asked, whole.
class QueryLoggingMode : public ScriptedReceiverMode {
public:
    using ScriptedReceiverMode::ScriptedReceiverMode;

    // Logs before delegating, so a query that the scripted mode leaves unanswered is recorded too.
    bool queryValue(const EventCommand& cmd, EventQueryResult* result) override {
        queries.emplace_back(cmd.begin(), cmd.end());
        return ScriptedReceiverMode::queryValue(cmd, result);
    }

    std::vector<Words> queries;
};

// Runs scripts on a real manager whose create hook builds scripted modes and keeps each record. A
// test usually adds a mode, clears the records, starts a script, runs frames, and then compares
// the layouts, the records or what the receiver logged.
class ScreenCommandTest : public z64test::RootFolderTest {
protected:
    void SetUp() override {
        RootFolderTest::SetUp();
        // A fatal failure in the base SetUp returns from that function only; without this check
        // the rest would build on a folder that may not exist.
        if (HasFatalFailure()) return;
        resetEventWorldState();
        resetClockTime();
        // The location has no reset function like the clock and the world state, so its value is
        // kept here and put back in TearDown.
        savedLocation = getWorldMapCharaLocation();
        makeManager();
    }
    // The services pointer is cleared before the bridge is freed, so the event bridges are not
    // left pointing at a dead object. The resets keep process-wide state from reaching the next
    // test.
    void TearDown() override {
        manager.reset();
        created.clear();
        setEventBridgeServices(nullptr);
        bridge.reset();
        resetEventWorldState();
        resetClockTime();
        setWorldMapCharaLocation(savedLocation);
        // The time channels and the button help live outside the manager and are not freed with
        // it. Deleting a null instance does no harm.
        TimeEffect::destroyChannels();
        delete ButtonHelp::instance();
        RootFolderTest::TearDown();
    }

    // A fresh manager reached by the bridges; every request record it builds from is kept, and
    // every type but -1 builds a scripted mode (the receiver type one scripted by receiverSetup).
    void makeManager() {
        // The old manager goes first, along with its modes and any running event, and only then
        // are the records cleared for the new one.
        manager.reset();
        created.clear();
        manager = std::make_unique<GameModeManager>();
        manager->setCreateHook([this](GameModeManager& m, const GAMEMODE_CREATE_DATA& data) {
            return build(m, data);
        });
        // The bridge holds a reference to its manager, so a new manager needs a new bridge. The
        // assignment frees the bridge registered before, which is why the new one is registered
        // straight away.
        bridge = std::make_unique<runner_test::ManagerBridge>(*manager);
        setEventBridgeServices(bridge.get());
    }
    IGameMode* build(GameModeManager& m, const GAMEMODE_CREATE_DATA& data) {
        // Recorded before the type is looked at, so a request of type -1 leaves a record even
        // though it builds no mode.
        created.push_back(data);
        if (data.type < 0) return nullptr;
        auto* mode = vantor::newObject<QueryLoggingMode>(&m, data.type, log);
        // The answers are scripted before the manager gets the mode, so they are in place for the
        // first thing that reaches it.
        if (data.type == kReceiverType && receiverSetup) receiverSetup(*mode);
        return mode;
    }
    // requestAdd only queues; the mode exists after processRequests, and only then is it the top
    // mode. The result is null when the top mode is missing or of another class, so callers assert
    // on it.
    QueryLoggingMode* addMode(int layer, std::int32_t type) {
        manager->requestAdd(layer, GAMEMODE_CREATE_DATA(type));
        manager->processRequests();
        return dynamic_cast<QueryLoggingMode*>(manager->topMode(layer));
    }
    QueryLoggingMode* addReceiver(std::function<void(ScriptedReceiverMode&)> setup) {
        // The setup must be stored before the mode is added, because build() reads it while the
        // request is processed. Clearing the records afterwards leaves only those that a script
        // causes.
        receiverSetup = std::move(setup);
        QueryLoggingMode* mode = addMode(0, kReceiverType);
        created.clear();
        return mode;
    }

    // Types of a layer's groups, bottom first, as "[a b][c]".
    std::string layout(int layer) const {
        // An empty group shows as "[]": "[][40 29]" is an empty bottom group under a group of two
        // modes, the last of them on top.
        std::string out;
        for (const auto& group : manager->groups(layer)) {
            out += "[";
            for (std::size_t i = 0; i < group.size(); ++i) {
                if (i) out += " ";
                out += std::to_string(group[i]->getType());
            }
            out += "]";
        }
        return out;
    }

    // Writes a script of the commands (the end word added) under "ROOT:Event/".
    void writeCommands(const char* path, const std::vector<Words>& commands) {
        runner_test::writeCommandScript(folder, path, commands);
    }
    // Starts a script of the commands on the manager's runner.
    void start(const std::vector<Words>& commands) {
        // Each start overwrites the same file, so a test can run many scripts in a row, each after
        // the one before has ended or on a fresh manager.
        writeCommands("test/screen.ebd", commands);
        ASSERT_TRUE(runner().startScriptFile(-1, "test/screen.ebd", 0));
    }
    // Frames until the runner is idle (at most limit); answers the frames run.
    int runToEnd(int limit = 10) {
        // Gives 0 when the runner is already idle and limit when it is still running at the end.
        // The count alone can't tell a finish on the last frame from a timeout, so callers also
        // check isRunning().
        int frames = 0;
        for (; frames < limit && runner().isRunning(); ++frames) update();
        return frames;
    }
    void update() { ASSERT_TRUE(manager->update(kFrame)); }
    EventRunner& runner() { return *manager->getEventRunner(); }

    std::unique_ptr<GameModeManager> manager;
    std::unique_ptr<runner_test::ManagerBridge> bridge;
    // Shared by the modes built in one test; each gets a copy of the pointer.
    std::shared_ptr<scripted_modes::ScriptedLog> log =
        std::make_shared<scripted_modes::ScriptedLog>();
    std::function<void(ScriptedReceiverMode&)> receiverSetup;
    // Records in the order they were built. Tests clear it after setting up their base mode, so
    // that its own record isn't counted.
    std::vector<GAMEMODE_CREATE_DATA> created;
    WorldMapCharaLocation savedLocation{};
};

// Turns the commands into plain vectors, which compare directly with the expected word lists.
std::vector<Words> wordsOf(const std::vector<EventCommand>& commands) {
    std::vector<Words> out;
    for (const EventCommand& c : commands) out.emplace_back(c.begin(), c.end());
    return out;
}

// ---- Portraits ----------------------------------------------------------------------------------

TEST_F(ScreenCommandTest, PortraitCommandsReachTheSlotsWhoseOperandIsSet) {
    struct Case {
        const char* name;
        Words command;
        // The slot commands expected, in slot order; an empty list means that none may arrive.
        std::vector<Words> sent;
    };
    // The last operand of {0, 0, 3, 0} matters: an explicit 0 ends the repeating, so slot 3 stays
    // untouched. With {0, 0, 3} slot 3 would be hidden as well.
    const Case cases[] = {
        {"show slot 0 only", eventCommand(0x7420000E, {5, 0, 0, 0, 40}), {{0x74200004, 0, 40}}},
        {"missing slots repeat the last",
         eventCommand(0x74200018, {0, 2}),
         {{0x74200004, 1, 0}, {0x74200004, 2, 0}, {0x74200004, 3, 0}}},
        {"hide: one operand reaches all four",
         eventCommand(0x7420000F, {1}),
         {{0x74200006, 0}, {0x74200006, 1}, {0x74200006, 2}, {0x74200006, 3}}},
        {"hide slot 2", eventCommand(0x74200019, {0, 0, 3, 0}), {{0x74200006, 2}}},
        {"no operands reach no slot", eventCommand(0x7420000F), {}},
    };
    // The slot codes are taken so that they appear in executed(). The show opcodes also need an
    // answer to their wait, or the event would stay on them.
    QueryLoggingMode* receiver = addReceiver([](ScriptedReceiverMode& m) {
        m.takeCommand(0x74200004);
        m.takeCommand(0x74200006);
        m.answerWait(0x7420000E);
        m.answerWait(0x74200018);
    });
    ASSERT_NE(receiver, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        receiver->clearExecuted();
        start({c.command});
        // The longest case waits 0.4 s, about 24 frames, so 60 leaves room.
        runToEnd(60);
        EXPECT_FALSE(runner().isRunning());
        EXPECT_EQ(wordsOf(receiver->executed()), c.sent);
    }
}

TEST_F(ScreenCommandTest, PortraitShowWaitsItsTimeAndForTheModes) {
    QueryLoggingMode* receiver = addReceiver([](ScriptedReceiverMode& m) {
        m.takeCommand(0x74200004);
        m.answerWait(0x7420000E);
    });
    ASSERT_NE(receiver, nullptr);
    // t/100 s are 0.6 t frames' time. The frame that starts the command counts its time twice
    // (once as the command runs, once with the queue), and float sums may need one more frame.
    for (std::int32_t t : {40, 80}) {
        SCOPED_TRACE(t);
        start({eventCommand(0x7420000E, {5, 0, 0, 0, t})});
        const int frames = runToEnd(100);
        EXPECT_FALSE(runner().isRunning());
        // For 40 the bounds are 23 and 24 frames, for 80 they are 47 and 48. Both times divide
        // evenly, so the integer arithmetic loses nothing.
        EXPECT_GE(frames, t * 6 / 10 - 1);
        EXPECT_LE(frames, t * 6 / 10);
    }

    // Without time it still waits until the modes report it finished.
    receiver->answerWaitDone(0x7420000E, false);
    // The missing time is 0, so the timer can't be what holds the event here; only the modes'
    // answer can.
    start({eventCommand(0x7420000E, {1})});
    for (int i = 0; i < 5; ++i) update();
    EXPECT_TRUE(runner().isRunning());
    // The answer changes while the event is waiting, so this also shows that the wait is asked
    // again on later frames.
    receiver->answerWaitDone(0x7420000E, true);
    runToEnd(3);
    EXPECT_FALSE(runner().isRunning());
}

// ---- Forwarded commands -------------------------------------------------------------------------

TEST_F(ScreenCommandTest, ForwardedCommandsReachTheModesWholeAndHoldOnlyWhereTheyWait) {
    struct Case {
        std::int32_t opcode;
        // Whether the event is still on the command after four frames while the receiver refuses
        // to finish it.
        bool holds;
    };
    const Case cases[] = {
        {0x75000012, true},  {0x75000016, true},  {0x75000051, true},  {0x75000079, true},
        {0x7500007A, true},  {0x75000095, true},  {0x75350004, true},  {0x75350005, true},
        {0x75000066, false}, {0x77160002, false}, {0x77160019, false},
    };
    // Every opcode, also those that shouldn't wait, is scripted to stay unfinished. An at-once
    // command that wrongly asked its wait would then hang and fail the check. The setup borrows
    // cases by reference, which works because addReceiver runs it before returning.
    QueryLoggingMode* receiver = addReceiver([&cases](ScriptedReceiverMode& m) {
        for (const Case& c : cases) {
            m.takeCommand(c.opcode);
            m.answerWait(c.opcode, ScriptedReceiverMode::kWaitNever);
        }
        // The overlay 0x75000016 names exists.
        m.answerValue(kOverlayQuery, EventQueryResult());
    });
    ASSERT_NE(receiver, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(scripted_modes::codeText(c.opcode));
        receiver->clearExecuted();
        start({eventCommand(c.opcode, {1, 2})});
        for (int i = 0; i < 4; ++i) update();
        // Four frames are enough for a command that doesn't hold to reach the end word.
        EXPECT_EQ(runner().isRunning(), c.holds);
        // Exactly one entry, with both operands: a held command is sent once and not again on each
        // frame it waits.
        EXPECT_EQ(wordsOf(receiver->executed()), (std::vector<Words>{{c.opcode, 1, 2}}));
        // Lets the wait finish, so a held script ends before the next case starts its own.
        receiver->answerWait(c.opcode);
        runToEnd(3);
        EXPECT_FALSE(runner().isRunning());
        receiver->answerWait(c.opcode, ScriptedReceiverMode::kWaitNever);
    }
}

// ---- Values into event variables ----------------------------------------------------------------

TEST_F(ScreenCommandTest, ValuesLandInTheirVariablesAndUnansweredQueriesStoreTheDefaults) {
    // Each result sets one word only, to a number of its own. Reading the wrong word would store
    // the default, and mixing up two queries would store another's number.
    EventQueryResult first;
    first.words[EventQueryResult::kFirstCountWord] = 8;
    EventQueryResult second;
    second.words[EventQueryResult::kSecondCountWord] = 7;
    EventQueryResult third;
    third.words[EventQueryResult::kThirdCountWord] = 9;
    QueryLoggingMode* receiver = addReceiver([&](ScriptedReceiverMode& m) {
        m.answerValue(0x7600001C, first);
        m.answerValue(0x7600001B, second);
        m.answerValue(0x7600001D, third);
    });
    ASSERT_NE(receiver, nullptr);
    // Covers the default variable 10, named variables, an index just past the end and a missing
    // one. The 6 in {4, 6} is the argument passed on to the modes, not a variable.
    const std::vector<Words> values = {eventCommand(0x75000050), eventCommand(0x75000052, {3}),
                                       eventCommand(0x75000082, {4, 6}),
                                       // Out of range: stores nothing.
                                       eventCommand(0x75000050, {20}),
                                       // Its variable has no other default than -1.
                                       eventCommand(0x75000082)};
    // The same five commands run twice with a 0.05 s wait between them, during which the test
    // withdraws the answers. The last wait keeps the event alive to be read.
    std::vector<Words> script = values;
    script.push_back(eventCommand(kTimedWait, {5}));
    script.insert(script.end(), values.begin(), values.end());
    script.push_back(eventCommand(kTimedWait, {1000}));
    start(script);
    update();
    ASSERT_TRUE(runner().isRunning());
    // This refers to data inside the running event, so it may be used only while that event
    // exists; hence the fatal checks that the runner is still running.
    const EventData& data = runner().currentEvent()->data();
    EXPECT_EQ(data.variable(10), 7);
    EXPECT_EQ(data.variable(3), 8);
    EXPECT_EQ(data.variable(4), 9);
    // Spot checks on variables no command names, 19 being the neighbour of the rejected index 20.
    for (std::int32_t v : {0, 1, 2, 5, 19}) EXPECT_EQ(data.variable(v), 0) << v;
    // Five commands make five queries, including the two whose answers are not stored. The last
    // one carries 0 because its argument was missing.
    EXPECT_EQ(receiver->queries,
              (std::vector<Words>{
                  {0x7600001B}, {0x7600001C}, {0x7600001D, 6}, {0x7600001B}, {0x7600001D, 0}}));

    // Nobody answers now: the default words (0) are stored.
    for (std::int32_t code : {0x7600001B, 0x7600001C, 0x7600001D}) receiver->forget(code);
    // The wait of 0.05 s is three frames long, so five frames get past it and into the second
    // round.
    for (int i = 0; i < 5; ++i) update();
    ASSERT_TRUE(runner().isRunning());
    // Five from each round; the unanswered ones are logged too.
    EXPECT_EQ(receiver->queries.size(), 10u);
    // These held 7, 8 and 9, so a 0 here shows that the default was really written over them.
    for (std::int32_t v : {10, 3, 4}) EXPECT_EQ(data.variable(v), 0) << v;
}

// ---- Requests -----------------------------------------------------------------------------------

// What one request command leaves: the layouts of both layers (layer 0 held one base mode) and
// the record built (type -2 when none is).
struct RequestCase {
    const char* name;
    Words command;
    // Before the command the layout is "[][40]", 40 being the base mode in a group over an empty
    // one. An add puts a group on top, a replace swaps the top group and a pop removes it.
    const char* layer0;
    const char* layer1;
    // With -1 a record was made but no mode built from it; with -2 there must be no record at all.
    std::int32_t type;
    // Looks at the record's fields; left empty where the type and the layouts say enough.
    std::function<void(const GAMEMODE_CREATE_DATA&)> check;
};

TEST_F(ScreenCommandTest, EveryRequestGoesToItsLayerWithItsTypeAndFields) {
    // Fixes the clock at 10:30 for the "until" cases. makeManager doesn't touch the clock, so the
    // time holds for the whole loop.
    setClockTime(10, 30);
    const RequestCase cases[] = {
        {"main menu with its parameter", eventCommand(0x7500001B, {16, 7}), "[][40][16]", "", 16,
         [](const GAMEMODE_CREATE_DATA& d) {
             // The menu parameter arrives as variant and the mix parameter as mixValueA. Checking
             // both shows that the one not meant keeps its default of 0 or -1.
             EXPECT_EQ(d.variant, 7);
             EXPECT_EQ(d.mixValueA, -1);
         }},
        {"synthesis with its parameter", eventCommand(0x7500001B, {21, 9}), "[][40][21]", "", 21,
         [](const GAMEMODE_CREATE_DATA& d) {
             EXPECT_EQ(d.mixValueA, 9);
             EXPECT_EQ(d.variant, 0);
         }},
        {"other types take no parameter", eventCommand(0x7500001B, {5, 9}), "[][40][5]", "", 5,
         [](const GAMEMODE_CREATE_DATA& d) {
             EXPECT_EQ(d.mixValueA, -1);
             EXPECT_EQ(d.variant, 0);
         }},
        {"add without a type builds nothing", eventCommand(0x7500001B), "[][40]", "", -1, {}},
        {"pop", eventCommand(0x7500001C), "[]", "", -2, {}},
        {"replace", eventCommand(0x7500001D, {5}), "[][5]", "", 5, {}},
        {"movie", eventCommand(0x7500002E, {42, 1}), "[][40][11]", "", 11,
         [](const GAMEMODE_CREATE_DATA& d) {
             EXPECT_EQ(d.movieId, 42);
             EXPECT_TRUE(d.movieFlag);
         }},
        {"movie by default", eventCommand(0x7500002E), "[][40][11]", "", 11,
         [](const GAMEMODE_CREATE_DATA& d) {
             EXPECT_EQ(d.movieId, -1);
             EXPECT_FALSE(d.movieFlag);
         }},
        {"calendar", eventCommand(0x75000054, {1, 2, 3}), "[][40][17]", "", 17,
         [](const GAMEMODE_CREATE_DATA& d) {
             EXPECT_EQ(d.variant, 2);
             EXPECT_EQ((Words{d.calendarA, d.calendarB, d.calendarC}), (Words{1, 2, 3}));
         }},
        {"calendar until now", eventCommand(0x75000055, {10, 30}), "[][40][17]", "", 17,
         [](const GAMEMODE_CREATE_DATA& d) {
             EXPECT_EQ(d.variant, 2);
             EXPECT_EQ((Words{d.calendarA, d.calendarB, d.calendarC}), (Words{1, 0, 0}));
         }},
        {"calendar until 10:15 tomorrow", eventCommand(0x75000055, {10, 15}), "[][40][17]", "", 17,
         [](const GAMEMODE_CREATE_DATA& d) {
             // From 10:30 to 10:15 is 0 h and -15 min; borrowing gives -1 h and 45 min, and the
             // added day makes it 23 h and 45 min.
             EXPECT_EQ((Words{d.calendarA, d.calendarB, d.calendarC}), (Words{0, 23, 45}));
         }},
        {"calendar until 12:45", eventCommand(0x75000055, {12, 45}), "[][40][17]", "", 17,
         [](const GAMEMODE_CREATE_DATA& d) {
             // No borrow is needed: 12 - 10 is 2 h and 45 - 30 is 15 min.
             EXPECT_EQ((Words{d.calendarA, d.calendarB, d.calendarC}), (Words{0, 2, 15}));
         }},
        {"container keeping", eventCommand(0x75000064), "[][40 29]", "", 29,
         [](const GAMEMODE_CREATE_DATA& d) {
             // Only throwFlagA follows the operand; throwFlagB is set in both container cases.
             EXPECT_FALSE(d.throwFlagA);
             EXPECT_TRUE(d.throwFlagB);
         }},
        {"container discarding", eventCommand(0x75000064, {1}), "[][40 29]", "", 29,
         [](const GAMEMODE_CREATE_DATA& d) {
             EXPECT_TRUE(d.throwFlagA);
             EXPECT_TRUE(d.throwFlagB);
         }},
        {"type 35 on layer 1", eventCommand(0x75000069), "[][40]", "[35]", 35, {}},
        {"world map at a position", eventCommand(0x75000098, {5, 6}), "[][12]", "", 12,
         [](const GAMEMODE_CREATE_DATA& d) {
             EXPECT_EQ(d.worldPoint, (IntPair{5, 6}));
             EXPECT_EQ(d.worldValueA, -1);
             EXPECT_EQ(d.worldValueB, -1);
         }},
        {"world map at position 0", eventCommand(0x75000098), "[][12]", "", 12,
         [](const GAMEMODE_CREATE_DATA& d) {
             // Missing operands become 0 and are stored, so the point is (0, 0) and not the (-1,
             // -1) of a record without a position.
             EXPECT_EQ(d.worldPoint, (IntPair{0, 0}));
         }},
    };
    for (const RequestCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A request changes the layers and the long wait leaves its event running, so each case
        // gets a manager of its own.
        makeManager();
        ASSERT_NE(addMode(0, kBaseType), nullptr);
        created.clear();
        // The event stays so that the modes of layer 1 are still there.
        start({c.command, eventCommand(kTimedWait, {1000})});
        // Two frames give the command time to run and its request time to be carried out; the 10 s
        // wait is still going.
        update();
        update();
        EXPECT_TRUE(runner().isRunning());
        EXPECT_EQ(layout(0), c.layer0);
        EXPECT_EQ(layout(1), c.layer1);
        if (c.type == -2) {
            EXPECT_TRUE(created.empty());
            // Without a record there is no created[0] to look at.
            continue;
        }
        ASSERT_EQ(created.size(), 1u);
        EXPECT_EQ(created[0].type, c.type);
        if (c.check) c.check(created[0]);
    }
    // None of the commands in the table may set the flag, not even the two that open the world map
    // at a position.
    EXPECT_FALSE(isEventFieldChangeRequested());
}

TEST_F(ScreenCommandTest, WorldMapEntrySetsTheFieldEntryFlagAndTheSavedPositionComesBack) {
    ASSERT_NE(addMode(0, kBaseType), nullptr);
    created.clear();
    start({eventCommand(0x75000089, {3, 4})});
    runToEnd();
    // Mode 12 has taken the place of base mode 40, which shows a replace and not an add.
    EXPECT_EQ(layout(0), "[][12]");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].type, 12);
    // The entry pair arrives in worldValueA and worldValueB, and the point keeps its default; a
    // saved position fills the point instead.
    EXPECT_EQ(created[0].worldValueA, 3);
    EXPECT_EQ(created[0].worldValueB, 4);
    EXPECT_EQ(created[0].worldPoint, (IntPair{-1, -1}));
    EXPECT_TRUE(isEventFieldChangeRequested());

    // The user data's position is saved, then requested after it changed.
    setWorldMapCharaLocation({7, 8});
    created.clear();
    start({eventCommand(0x75000093)});
    runToEnd();
    // Saving the position stores it without asking for a mode.
    EXPECT_TRUE(created.empty());
    EXPECT_EQ(eventReturnPoint().worldMapPosition[0], 7);
    EXPECT_EQ(eventReturnPoint().worldMapPosition[1], 8);
    // Moves the current location away from the saved one, so that (7, 8) in the record below can
    // only have come from the saved pair.
    setWorldMapCharaLocation({1, 2});
    start({eventCommand(0x75000094)});
    runToEnd();
    EXPECT_FALSE(runner().isRunning());
    EXPECT_EQ(layout(0), "[][12]");
    // The layout reads the same as before, so the single new record is what shows that mode 12 was
    // built again.
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].type, 12);
    EXPECT_EQ(created[0].worldPoint, (IntPair{7, 8}));
    EXPECT_EQ(created[0].worldValueA, -1);
}

TEST_F(ScreenCommandTest, RequestsAreSkippedWithoutAManager) {
    // Holds every opcode that executeRequest handles, including the position save, which makes no
    // request.
    const std::vector<Words> script = {
        eventCommand(0x7500001B, {16, 1}), eventCommand(0x7500001C),
        eventCommand(0x7500001D, {5}),     eventCommand(0x7500002E, {1}),
        eventCommand(0x75000054, {1}),     eventCommand(0x75000055, {1}),
        eventCommand(0x75000064, {1}),     eventCommand(0x75000069),
        eventCommand(0x75000089, {1, 2}),  eventCommand(0x75000093),
        eventCommand(0x75000094),          eventCommand(0x75000098, {1, 2})};
    writeCommands("test/requests.ebd", script);
    ASSERT_NE(addMode(0, kBaseType), nullptr);
    created.clear();
    setWorldMapCharaLocation({7, 8});

    // Executes the script's commands one by one; answers how many ran.
    auto executeAll = [](Event& event) {
        // Places the event at its first command. The loop then fetches and executes without a
        // runner, so no waits are asked and the commands run straight through.
        event.findSequence(0);
        Words words;
        int commands = 0;
        // The fetch must come first: words is filled only when it succeeds, and front() on an
        // empty vector is undefined.
        while (event.fetchCommand(words, true) && words.front() != kEventEndWord) {
            EventCommand cmd;
            cmd.assign(words.begin(), words.end());
            event.executeCommand(cmd);
            ++commands;
        }
        return commands;
    };

    {
        // A runner that no manager owns: the manager the bridges reach sees nothing.
        EventRunner orphan(nullptr);
        // Declared after the runner it points to, so it is destroyed before it.
        Event event(EventStartParam{}, &orphan);
        ASSERT_TRUE(event.load("test/requests.ebd"));
        // The count matches only if no command stopped the script early.
        EXPECT_EQ(executeAll(event), static_cast<int>(script.size()));
        EXPECT_TRUE(created.empty());
        EXPECT_EQ(layout(0), "[][40]");
        EXPECT_EQ(layout(1), "");
        // What is no request still happens.
        EXPECT_TRUE(isEventFieldChangeRequested());
        // The save command reads the location set above and needs no manager.
        EXPECT_EQ(eventReturnPoint().worldMapPosition[0], 7);
    }

    // An event without any runner.
    manager.reset();
    // The bridge still refers to the manager just destroyed, so it is taken out of use before any
    // more commands run.
    setEventBridgeServices(nullptr);
    // Clears the flag and the saved position left by the first half; otherwise the last two checks
    // would pass without the second run doing anything.
    resetEventWorldState();
    Event alone;
    // Here the runner itself is null, while the block above had a runner with a null owner; the
    // two halves cover both null checks in request().
    ASSERT_EQ(alone.runner(), nullptr);
    ASSERT_TRUE(alone.load("test/requests.ebd"));
    EXPECT_EQ(executeAll(alone), static_cast<int>(script.size()));
    EXPECT_TRUE(isEventFieldChangeRequested());
    EXPECT_EQ(eventReturnPoint().worldMapPosition[1], 8);
}

}  // namespace
}  // namespace event_screen_commands_test
