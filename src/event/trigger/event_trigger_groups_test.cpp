// The trigger groups' checks over writer-made check tables: the gates of a candidate, the pick
// among the passing candidates of the highest priority, the entry functions and the collect
// variants.
#include "event/trigger/event_trigger_groups.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/framework/active_object_registry.h"
#include "event/services/event_area_services.h"
#include "event/services/running_mode_test_support.h"
#include "event/trigger/event_check_table.h"
#include "platform/win32/win32.h"
#include "save/state/event_bridge_services.h"
#include "save/state/event_state.h"
#include "save/state/game_clock.h"
#include "system/files/data/coded_file_test_support.h"
#include "testing/event_check_writer.h"

namespace event_trigger_groups_test {

using Words = std::vector<std::int32_t>;
using z64test::EventCheckRecordSpec;

// Drives the trigger groups from a real check-table file down to the recorded start requests. The
// fixture writes the records to a file, loads the tables from it and stands in for the game mode
// manager through RecordingBridges. A record's position in the list given to load is its event
// index, which the expectations rely on throughout. Flags, calendar, suppression and random seed
// are global, so they are reset around each test. The last test swaps in field and world-map
// services to see which records get evaluated.
constexpr std::int32_t kEventEnd = 0x700000A7;  // group 11
constexpr std::int32_t kAny = kConditionAnyValue;

// The current manager as the checks see it: whether an event runs, and the starts asked of it.
class RecordingBridges : public EventBridgeServices {
public:
    bool hasGameModeManager() override { return true; }
    bool isEventRunning() override { return running; }
    // Only notes the request: running stays as the test set it, so a start does not block the
    // checks that follow.
    bool startEvent(const EventStartParam& param) override {
        started.push_back(param);
        return true;
    }
    bool running = false;
    std::vector<EventStartParam> started;
};

class TriggerGroupTest : public z64test::RootFolderTest {
protected:
    void SetUp() override {
        RootFolderTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // tested here before going on.
        if (HasFatalFailure()) return;
        resetEventProgress();
        setCalendarDay(0);
        setEventCheckSuppressed(false);
        setEventBridgeServices(&bridges);
        // A fixed seed makes the picks, and so the counts in the distribution test, the same on
        // every run.
        win32::srand(7);
    }
    void TearDown() override {
        // The global pointer must be cleared while bridges still exists; the member dies with the
        // fixture.
        setEventBridgeServices(nullptr);
        setEventCheckSuppressed(false);
        releaseEventCheckTables();
        resetEventProgress();
        setCalendarDay(0);
        RootFolderTest::TearDown();
    }

    // Can be called once the root folder is set up. A failed ASSERT here ends only this helper,
    // not the test that called it.
    void load(const std::vector<EventCheckRecordSpec>& records) {
        const std::filesystem::path file =
            folder / "Event" / "eventCheck" / "EventCheckDataAll.ecd";
        std::filesystem::create_directories(file.parent_path());
        const std::vector<std::uint8_t> bytes = z64test::eventCheckFile(records);
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the tables are read from it.
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        // Drops whatever tables were there, so the checks see only the file just written.
        releaseEventCheckTables();
        ASSERT_TRUE(createEventCheckTables());
        ASSERT_TRUE(loadEventCheckTable());
    }

    // Records 0..n-1, each with the given lists and priority.
    static EventCheckRecordSpec record(std::int32_t priority, std::vector<Words> lists) {
        return z64test::eventCheckRecord(priority, lists);
    }

    // How often each event is picked by the EVENT_END check of event 1 over n picks.
    std::map<std::int32_t, int> picks(int n) {
        std::map<std::int32_t, int> count;
        for (int i = 0; i < n; ++i) ++count[checkEventTriggerEventEnd(1, false).eventIndex];
        return count;
    }

    RecordingBridges bridges;
};

TEST_F(TriggerGroupTest, OnlyTheHighestPassingPriorityIsPickedEachEventOnce) {
    load({
        record(5, {{kEventEnd, 1}}),
        record(3, {{kEventEnd, 1}}),
        // Two passing lists of one event: it counts once.
        record(5, {{kEventEnd, kAny}, {kEventEnd, 1}}),
        // Higher, but it does not pass.
        record(9, {{kEventEnd, 2}}),
    });
    // Events 0 and 2 tie at priority 5, so each expects half of the 2000 picks. The spread of such
    // a count is about 22, so 120 is generous, yet counting event 2 twice would give about 667 to
    // 1333 and fail.
    const std::map<std::int32_t, int> count = picks(2000);
    EXPECT_EQ(count.count(1), 0u);
    EXPECT_EQ(count.count(3), 0u);
    // Asserted rather than expected, because at() below throws on a missing key.
    ASSERT_EQ(count.count(0), 1u);
    ASSERT_EQ(count.count(2), 1u);
    EXPECT_NEAR(count.at(0), 1000, 120);
    EXPECT_NEAR(count.at(2), 1000, 120);
    // The chosen entry is the candidate: its list, post list 1 and priority.
    const EventStartParam chosen = checkEventTriggerEventEnd(1, false);
    // Holds whichever of the two events is drawn: list 0 of event 2 accepts any value, so its
    // variant 0 passes first as well.
    EXPECT_EQ(chosen.variant, 0);
    EXPECT_EQ(chosen.postList, 1);
    EXPECT_EQ(chosen.priority, 5);
}

TEST_F(TriggerGroupTest, TheGatesOfACandidate) {
    EventCheckRecordSpec mainStory = record(1, {{kEventEnd, 1}});
    mainStory.kind = 1;
    EventCheckRecordSpec needsClear = record(1, {{kEventEnd, 1}});
    needsClear.needsClear = 1;
    EventCheckRecordSpec repeatable = record(1, {{kEventEnd, 1}});
    repeatable.repeatable = 1;
    EventCheckRecordSpec window = record(1, {{kEventEnd, 1}});
    // Seven days wide, so the cases can test both edges and the day just outside each.
    window.earliest = {1, 4, 5};  // day 94
    window.latest = {1, 4, 11};   // day 100
    EventCheckRecordSpec openWindow = record(1, {{kEventEnd, 1}});
    openWindow.earliest = {0, 0, 0};
    openWindow.latest = {-1, -1, -1};
    load({
        record(1, {{kEventEnd, 1}}),                  // 0: once, not after it ran
        mainStory,                                    // 1
        needsClear,                                   // 2
        repeatable,                                   // 3
        window,                                       // 4
        openWindow,                                   // 5
        record(1, {{kEventEnd, 2}, {kEventEnd, 1}}),  // 6: list 0 fails
        record(1, {}),                                // 7: no list
    });
    // Built by hand because evaluateEventCheck is called directly here, without an entry function,
    // a walk or a pick.
    EventTriggerParam param;
    param.group = 11;
    param.values = {1};
    struct Case {
        const char* name;
        // Run after the reset, so it states only what differs from a new game on day 0.
        std::function<void()> set;
        std::int32_t event;
        std::int32_t variant;
        bool passes;
    };
    const Case cases[] = {
        {"plain", [] {}, 0, 0, true},
        {"run before, not repeatable", [] { setEventExecuted(0, true); }, 0, 0, false},
        {"run before, repeatable", [] { setEventExecuted(3, true); }, 3, 0, true},
        // A new game's progress sets flag 7.
        {"main story", [] { setEventFlagSilently(7, 0); }, 1, 0, true},
        {"main story while flag 7", [] { setEventFlagSilently(7, 1); }, 1, 0, false},
        {"needs clear", [] {}, 2, 0, false},
        {"needs clear with flag 1", [] { setEventFlagSilently(1, 1); }, 2, 0, true},
        {"before the window", [] { setCalendarDay(93); }, 4, 0, false},
        {"first day", [] { setCalendarDay(94); }, 4, 0, true},
        {"last day", [] { setCalendarDay(100); }, 4, 0, true},
        {"after the window", [] { setCalendarDay(101); }, 4, 0, false},
        {"open window", [] { setCalendarDay(5000); }, 5, 0, true},
        {"list 0 fails", [] {}, 6, 1, false},
        {"list out of range", [] {}, 0, 1, false},
        {"negative list", [] {}, 0, -1, false},
        {"no list", [] {}, 7, 1, false},
        {"no record", [] {}, 8, 0, false},
        {"negative index", [] {}, -1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from the same progress and day; otherwise the executed mark of one
        // case would decide the next. The reset sets flag 7, which is why the passing main story
        // case has to clear it.
        resetEventProgress();
        setCalendarDay(0);
        c.set();
        EXPECT_EQ(evaluateEventCheck(param, c.event, c.variant), c.passes);
    }
}

TEST_F(TriggerGroupTest, NothingIsChosenWhileSuppressedOrWhileAnEventRuns) {
    load({record(1, {{kEventEnd, 1}})});
    // Shows that the record passes when nothing blocks it, so each -1 below comes from the block
    // and not from the conditions.
    EXPECT_EQ(checkEventTriggerEventEnd(1, false).eventIndex, 0);
    std::vector<EventStartParam> collected;
    setEventCheckSuppressed(true);
    EXPECT_TRUE(isEventCheckSuppressed());
    EXPECT_EQ(checkEventTriggerEventEnd(1, true).eventIndex, -1);
    EventTriggerParam param;
    param.group = 11;
    param.values = {1};
    // The collectors go through the same gate, so the vector stays empty.
    collectEventTriggerCandidates(collected, param);
    EXPECT_TRUE(collected.empty());
    setEventCheckSuppressed(false);
    bridges.running = true;
    EXPECT_EQ(checkEventTriggerEventEnd(1, true).eventIndex, -1);
    // Covers both blocked checks above, which were asked to start.
    EXPECT_TRUE(bridges.started.empty());
    // A group without candidates.
    bridges.running = false;
    // Running and suppression are both off again, so only the lack of candidates can explain the
    // result.
    param.group = 23;
    EXPECT_EQ(checkEventTriggerGroup(param).eventIndex, -1);
}

TEST_F(TriggerGroupTest, TheEntryFunctionsPassTheirValuesAndStartOnlyWhenAsked) {
    struct Case {
        const char* name;
        // The first word selects the trigger, and the rest are its operands in the order the entry
        // function packs its values.
        Words list;
        std::function<EventStartParam(bool)> check;
    };
    const std::int32_t kBefore = 0x7000009A;
    const std::int32_t kAfter = 0x7000009B;
    const Case cases[] = {
        {"map change before",
         {kBefore, 1, 2, 0, 4},
         [](bool s) { return checkEventTriggerMapChangeBefore(1, 2, 0, 4, s); }},
        {"map change after",
         {kAfter, 0, 7, 1, 9},
         [](bool s) { return checkEventTriggerMapChangeAfter(0, 7, 1, 9, s); }},
        {"collect", {0x700000A0, 6}, [](bool s) { return checkEventTriggerCollect(6, s); }},
        {"item get", {0x700000A2, 300}, [](bool s) { return checkEventTriggerItemGet(300, s); }},
        {"mix success",
         {0x700000A3, 12},
         [](bool s) { return checkEventTriggerMixSuccess(12, s); }},
        {"mix failed", {0x700000A4, 3}, [](bool s) { return checkEventTriggerMixFailed(3, s); }},
        {"mix hp empty", {0x700000A5}, [](bool s) { return checkEventTriggerMixHpEmpty(s); }},
        {"mix access", {0x700000A6}, [](bool s) { return checkEventTriggerMixAccess(s); }},
        {"event end", {kEventEnd, 40}, [](bool s) { return checkEventTriggerEventEnd(40, s); }},
        {"talk before",
         {0x700000A8, 8},
         [](bool s) { return checkEventTriggerCharaTalkBefore(8, s); }},
        {"talk after",
         {0x700000A9, 8},
         [](bool s) { return checkEventTriggerCharaTalkAfter(8, s); }},
        {"chara action",
         {0x700000AA, 2},
         [](bool s) { return checkEventTriggerCharaAction(2, s); }},
        {"gimmick before",
         {0x700000AB, 5},
         [](bool s) { return checkEventTriggerGimmickAccessBefore(5, s); }},
        {"gimmick after",
         {0x700000AC, 5},
         [](bool s) { return checkEventTriggerGimmickAccessAfter(5, s); }},
        {"sleep date over",
         {0x700000AD, 1, 4, 1},
         [](bool s) {
             // The operands 1, 4, 1 hold for day 91. Day 90, tried at the end of this test, does
             // not satisfy them.
             return checkEventTriggerSleepDateOver(GameDate{91, 1}, s);
         }},
        {"mix date over",
         {0x700000AE, 1, 4, 1},
         [](bool s) {
             return checkEventTriggerMixDateOver(GameDate{91, 1}, s);
         }},
        {"world date over",
         {0x700000AF, 1, 4, 1},
         [](bool s) {
             return checkEventTriggerWorldDateOver(GameDate{91, 1}, s);
         }},
        {"annihilation", {0x700000B3}, [](bool s) { return checkEventTriggerAnnihilation(s); }},
        {"annihilation return",
         {0x700000B4},
         [](bool s) { return checkEventTriggerAnnihilationReturn(s); }},
        {"enemy kill", {0x700000B5, 77}, [](bool s) { return checkEventTriggerEnemyKill(77, s); }},
        {"corvell return", {0x700000B9}, [](bool s) { return checkEventTriggerCorvellReturn(s); }},
        {"corvell sleep mix",
         {0x700000BB},
         [](bool s) { return checkEventTriggerCorvellSleepMix(s); }},
        {"program", {0x700000BC}, [](bool s) { return checkEventTriggerProgram(22, s); }},
        {"world route", {0x700000BD}, [](bool s) { return checkEventTriggerWorldRoute(s); }},
        {"lifetask", {0x700000C6, 4}, [](bool s) { return checkEventTriggerLifetaskClear(4, s); }},
        {"battle lose", {0x700000C7, 9}, [](bool s) { return checkEventTriggerBattleLose(9, s); }},
        {"battle draw", {0x700000C8, 9}, [](bool s) { return checkEventTriggerBattleDraw(9, s); }},
        {"after recipe idea",
         {0x700000C9},
         [](bool s) { return checkEventTriggerAfterRecipeIdeaResult(s); }},
    };
    // Event i holds case i's trigger with the values passed; each case's group is its own.
    std::vector<EventCheckRecordSpec> records;
    // One record per case in the same order makes the case index the expected event index.
    for (const Case& c : cases) records.push_back(record(1, {c.list}));
    load(records);
    // The program trigger has no operand; its case passes 22 and expects its own index back.
    // Adding or removing a case before it moves that index, and then the argument and this
    // assertion must change together.
    ASSERT_EQ(cases[22].list.front(), 0x700000BC);  // the program check asks for event 22
    std::int32_t index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bridges.started.clear();
        // Each list passes for one case only, so there is a single candidate and the random pick
        // cannot change the answer.
        EXPECT_EQ(c.check(false).eventIndex, index);
        EXPECT_TRUE(bridges.started.empty());
        EXPECT_EQ(c.check(true).eventIndex, index);
        // Asserted, because the next line reads element 0.
        ASSERT_EQ(bridges.started.size(), 1u);
        EXPECT_EQ(bridges.started[0].eventIndex, index);
        ++index;
    }
    // Values the trigger does not hold choose nothing, so nothing starts.
    bridges.started.clear();
    // Differs from the first case only in the last value, 5 instead of 4, so one wrong operand is
    // enough to fail.
    EXPECT_EQ(checkEventTriggerMapChangeBefore(1, 2, 0, 5, true).eventIndex, -1);
    // The same numbers as the first case with each pair swapped, which catches a check that
    // ignores their order.
    EXPECT_EQ(checkEventTriggerMapChangeBefore(2, 1, 4, 0, true).eventIndex, -1);
    EXPECT_EQ(checkEventTriggerSleepDateOver(GameDate{90, 0}, true).eventIndex, -1);
    EXPECT_TRUE(bridges.started.empty());
}

TEST_F(TriggerGroupTest, TheCollectVariantsAppendEveryChosenCandidateInListOrder) {
    load({
        record(2, {{0x700000A8, 8}}),
        record(1, {{0x700000A8, 8}}),  // a lower priority joins no choice
        record(2, {{0x700000A8, kAny}}),
        record(2, {{0x700000A9, 8}}),
        record(4, {{0x7000009A, 0, 1, 0, 2}}),
        record(4, {{0x7000009B, 0, 1, 0, 2}}),
        record(3, {{0x700000BB}}),
    });
    // Starts with one default record, so the size of 3 below is that record plus events 0 and 2.
    std::vector<EventStartParam> out(1);  // appended to, not replaced
    collectEventTriggerCharaTalkBefore(out, 8);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[1].eventIndex, 0);
    EXPECT_EQ(out[2].eventIndex, 2);
    out.clear();
    // Four collects into one vector: the entries follow the order of the calls. Their priorities
    // 2, 4, 4 and 3 do not compete, because each call settles its own group.
    collectEventTriggerCharaTalkAfter(out, 8);
    collectEventTriggerMapChangeBefore(out, 0, 1, 0, 2);
    collectEventTriggerMapChangeAfter(out, 0, 1, 0, 2);
    collectEventTriggerCorvellSleepMix(out);
    std::vector<std::int32_t> events;
    for (const EventStartParam& p : out) events.push_back(p.eventIndex);
    EXPECT_EQ(events, (std::vector<std::int32_t>{3, 4, 5, 6}));
    EXPECT_TRUE(bridges.started.empty());
}

// Records who asks: list 0 of each record below asks for character 100 + its index. Field maps 30
// and 31 are of area kind 20, every other map of kind 5.
class TouchedRecords : public EventFieldServices {
public:
    bool hasCharacter(std::int32_t id) override {
        // Taking off the 100 gives back the index of the record that asked. Answering true lets
        // list 0 pass, so the evaluation goes on to the variant's list.
        touched.push_back(id - 100);
        return true;
    }
    std::int32_t areaKindOfMap(std::int32_t map) override {
        return map == 30 || map == 31 ? 20 : 5;
    }
    // Keeps order and repeats, so it shows how often a record was evaluated as well as which one.
    std::vector<std::int32_t> touched;
};

class OnPoint7 : public EventWorldMapServices {
public:
    std::int32_t currentPointId() override { return 7; }
};

TEST_F(TriggerGroupTest, ACheckEvaluatesOnlyItsGroupsCandidates) {
    constexpr std::int32_t kCharaOnMap = 0x70000073;
    constexpr std::int32_t kFieldMapBe = 0x7000009C;
    constexpr std::int32_t kFieldMapRect = 0x7000009D;
    // Puts a traceable question in list 0, which is evaluated before any variant. A record whose
    // lists are reached at all therefore leaves its index behind.
    const auto asks = [](std::int32_t event) { return Words{kCharaOnMap, 100 + event}; };
    load({
        record(5, {asks(0), {kFieldMapBe, kConditionOrdinaryFieldMap}}),
        record(5, {asks(1), {kEventEnd, 1}}),
        record(3, {asks(2), {kFieldMapBe, 30}, {kFieldMapRect, kAny, 0, 0, 0, 0, 0, 0}}),
        record(5, {asks(3), {0x7000009F, 7}}),
        record(5, {asks(4), {0x7000009A, kAny, kAny, kAny, kAny}}),
        record(5, {asks(5)}),
    });
    // The two services are declared before the scoped objects that point to them. Locals are
    // destroyed in reverse order, so the registrations end first.
    TouchedRecords field;
    OnPoint7 worldMap;
    ScopedEventFieldServices scopedField(&field);
    ScopedEventWorldMapServices scopedWorldMap(&worldMap);
    const ScopedRunningMode fieldMode(kSlotFieldMode);
    // Outside the rectangle of record 2, whose bounds are all 0, while the origin used further
    // down is inside it.
    const EventTriggerParam::Position far{500.0f, 0.0f, 0.0f, 0.0f};
    // Record 0 has one field trigger and record 2 has two, so list 0 is asked once and twice.
    // Records 1, 3 and 4 belong to other groups and record 5 has no trigger, so none of them
    // appears.
    const std::vector<std::int32_t> groupTwo = {0, 2, 2};

    // Map 12 is an ordinary map: record 0 is chosen over record 2's lower priority.
    EXPECT_EQ(checkEventTriggerField(12, far, false).eventIndex, 0);
    // Record 2 is asked both times although record 0 has already fixed a higher priority: the walk
    // evaluates before it compares.
    EXPECT_EQ(field.touched, groupTwo);
    // Map 30 is of area kind 20: the ordinary-map trigger does not hold there.
    field.touched.clear();
    // Record 0 fails here, so the lower priority 3 becomes the highest passing one, through the
    // list that names map 30.
    EXPECT_EQ(checkEventTriggerField(30, far, false).eventIndex, 2);
    EXPECT_EQ(field.touched, groupTwo);
    field.touched.clear();
    const EventStartParam inBox =
        checkEventTriggerField(31, EventTriggerParam::Position{0.0f, 0.0f, 0.0f, 0.0f}, false);
    EXPECT_EQ(inBox.eventIndex, 2);
    // On map 31 the list naming map 30 fails, so the rectangle list is the first variant to pass.
    EXPECT_EQ(inBox.variant, 2);
    EXPECT_EQ(field.touched, groupTwo);
    field.touched.clear();
    // The same map with the position outside the rectangle leaves no passing list.
    EXPECT_EQ(checkEventTriggerField(31, far, false).eventIndex, -1);
    EXPECT_EQ(field.touched, groupTwo);

    // The world-map point trigger holds only while a world-map mode runs.
    field.touched.clear();
    // The argument 7 equals the trigger's operand, yet nothing is chosen, because the field mode
    // is the running one.
    EXPECT_EQ(checkEventTriggerWorld(7, false).eventIndex, -1);
    EXPECT_EQ(field.touched, std::vector<std::int32_t>{3});
    {
        const ScopedRunningMode worldMapMode(kSlotWorldMap);
        field.touched.clear();
        // Passes 1 although the trigger names 7. It still holds because the world-map service
        // reports point 7, so the service's point decides and not the argument.
        EXPECT_EQ(checkEventTriggerWorld(1, false).eventIndex, 3);
        EXPECT_EQ(field.touched, std::vector<std::int32_t>{3});
    }
    // A group without candidates touches nothing.
    field.touched.clear();
    EXPECT_EQ(checkEventTriggerMixAccess(false).eventIndex, -1);
    EXPECT_TRUE(field.touched.empty());
}

}  // namespace event_trigger_groups_test
