// The event check table over writer-made files in a folder mounted as "ROOT:": the records read
// back, the candidate lists built from them, the quit request, the script-file table, and what a
// load keeps of damaged and cut files.
#include "event/trigger/event_check_table.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "event/script/event_index_tables.h"
#include "event/trigger/event_trigger_groups.h"
#include "save/state/event_state.h"
#include "save/state/game_clock.h"
#include "system/files/data/coded_file_test_support.h"
#include "testing/event_check_writer.h"
#include "testing/known_answer.h"

namespace event_check_table_test {

namespace fs = std::filesystem;
using CheckWords = std::vector<std::int32_t>;
using z64test::eventCheckCondition;
using z64test::eventCheckList;
using z64test::eventCheckRecord;
using z64test::EventCheckRecordSpec;
// (event, list, priority) of a candidate entry.
using CheckEntry = std::tuple<std::int32_t, std::int32_t, std::int32_t>;
using CheckGroups = std::map<std::int32_t, std::vector<CheckEntry>>;

// Writes check files and script files into a temporary root folder, loads them through the real
// load path and compares records, candidate groups and script marks with what the writer was
// given. EventCheckTableTest supplies the file helpers and the comparisons; EventCheckDamageTest
// adds a loop over damaged files, each with the records that must survive. The tables are one
// global object, so each test goes through create or load before it looks inside, and the teardown
// releases them. Where the writer has its own model of a rule, such as the trigger group of a
// list, the tests hold the two against each other.
constexpr std::int32_t kEventEnd = z64test::kCheckTriggerEventEnd;
constexpr std::int32_t kItemGet = z64test::kCheckTriggerItemGet;

// Both arguments become plain operand words, which lets a test place a trigger opcode where a flag
// or a value belongs.
CheckWords flagAtLeast(std::int32_t flag, std::int32_t value) {
    return eventCheckCondition(z64test::kCheckEventFlagMt, {flag, value});
}

CheckWords trigger(std::int32_t opcode, std::int32_t value) {
    return eventCheckCondition(opcode, {value});
}

// Gives each test a fresh root folder and helpers that put files where the load looks for them.
// Tests may load several times; each load replaces what the one before left in the tables.
class EventCheckTableTest : public z64test::RootFolderTest {
protected:
    void TearDown() override {
        // The tables outlive the fixture object, so without this the next test would start with
        // this one's records and script marks.
        releaseEventCheckTables();
        z64test::RootFolderTest::TearDown();
    }

    fs::path filePath() const { return folder / "Event" / "eventCheck" / "EventCheckDataAll.ecd"; }

    void writeFile(const std::vector<std::uint8_t>& bytes) {
        fs::create_directories(filePath().parent_path());
        // Truncation matters when one test writes several files: a shorter one must not keep the
        // tail of the longer one before it.
        std::ofstream out(filePath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }

    void writeScript(int event) {
        const fs::path path = folder / "Event" / getEventScriptPath(event);
        fs::create_directories(path.parent_path());
        // The scan asks only whether the file exists, so the content does not matter.
        std::ofstream(path, std::ios::binary) << "script";
    }

    bool loadFile(const std::vector<std::uint8_t>& bytes, bool (*quitting)() = nullptr) {
        writeFile(bytes);
        // Makes sure the tables exist even if the load then fails, because tables() dereferences
        // them without a check.
        EXPECT_TRUE(createEventCheckTables());
        return loadEventCheckTable(quitting);
    }

    // Valid only between a create or load and the release; after releaseEventCheckTables the
    // pointer is null.
    static const EventCheckTables& tables() { return *EventCheckTables::existing(); }

    // Flattens the candidate map into tuples that compare and print easily, in each group's stored
    // order, so a wrong sort shows as a difference. The postList value is the same for every entry
    // and is checked here instead of being carried along.
    static CheckGroups groups() {
        CheckGroups out;
        for (const auto& [group, entries] : tables().candidates()) {
            for (const EventStartParam& entry : entries) {
                EXPECT_EQ(entry.postList, 1);
                out[group].emplace_back(entry.eventIndex, entry.variant, entry.priority);
            }
        }
        return out;
    }

    // The table holds exactly the records of expected, field by field and word by word.
    static void expectRecords(const std::vector<EventCheckRecordSpec>& expected) {
        // A failed ASSERT leaves only this helper, not the calling test, but it does stop the loop
        // from indexing past the shorter vector.
        ASSERT_EQ(tables().records().size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE("record " + std::to_string(i));
            const EventCheckRecord* record = getEventCheckData(static_cast<int>(i));
            // Compares addresses: the lookup must hand out the stored record itself, not an equal
            // one.
            ASSERT_EQ(record, &tables().records()[i]);
            EXPECT_EQ(record->fields(), expected[i].fields());
            std::vector<CheckWords> lists;
            for (const z64test::EventCheckListSpec& list : expected[i].lists)
                lists.push_back(list.words);
            EXPECT_EQ(record->lists, lists);
        }
        // One step outside either end must give null, also when the table is empty and index 0 is
        // the first one outside.
        EXPECT_EQ(getEventCheckData(-1), nullptr);
        EXPECT_EQ(getEventCheckData(static_cast<int>(expected.size())), nullptr);
    }
};

TEST_F(EventCheckTableTest, WriterMadeRecordsReadBackFieldByField) {
    // Neighbouring fields get different values, so two swapped reads would show. The lists cover
    // two conditions, no words at all, and a single word at the int32 maximum.
    EventCheckRecordSpec full = eventCheckRecord(
        -12, {eventCheckList({flagAtLeast(3, 4), trigger(kEventEnd, 7)}), {}, {0x7FFFFFFF}});
    full.kind = 1;
    full.repeatable = 2;
    full.closeFlag = 3;
    full.needsClear = 4;
    full.reserved = {5, -6, 7};
    full.earliest = {1, 4, 1};
    full.latest = {2, 3, 30};
    EventCheckRecordSpec open = eventCheckRecord(8, {});
    open.earliest = {0, 0, 0};
    open.latest = {-1, -1, -1};
    // A record with no list and a record with one empty list are different things, and the read
    // must keep them apart.
    const std::vector<EventCheckRecordSpec> records = {full, open, eventCheckRecord(0, {{}})};
    ASSERT_TRUE(loadFile(z64test::eventCheckFile(records)));
    EXPECT_TRUE(tables().isLoaded());
    expectRecords(records);
    // Year 1 Month 4 Day 1 is day 90; the year of months 1..3 counts one more.
    EXPECT_EQ(getEventCheckData(0)->earliestDayNumber(), 90);
    // Month 3 comes before the turn of the year, so year 2 counts as 3: 30 + 90 + 1080 - 391 =
    // 809.
    EXPECT_EQ(getEventCheckData(0)->latestDayNumber(), 809);
    EXPECT_EQ(getEventCheckData(1)->earliestDayNumber(), -1);
    EXPECT_EQ(getEventCheckData(1)->latestDayNumber(), -1);
}

TEST_F(EventCheckTableTest, DayNumbersFollowTheCalendarAndLeaveDatesBeforeDayZeroOpen) {
    struct DayCase {
        std::int32_t year, month, day;
        std::int32_t expected;
    };
    // The cases sit on the edges: 0/1/1 counts as year 1 and gives 1 + 30 + 360 - 391 = 0, the
    // first day, while 0/5/1 gives 1 + 150 + 0 - 391 = -240 and so -1. Day 0 of month 4 falls on
    // the last day of month 3, and the largest year is held at the int32 maximum.
    const DayCase cases[] = {
        {0, 0, 0, -1},
        {-1, -1, -1, -1},
        {0, 4, 1, -1},
        {0, 5, 1, -1},
        {0, 1, 1, 0},
        {1, 4, 1, 90},
        {1, 1, 1, 360},
        {1, 3, 30, 449},
        {1, 4, 0, 449},
        {3, 12, 30, 1079},
        {0x7FFFFFFF, 12, 30, 0x7FFFFFFF},
    };
    for (const DayCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.year) + "/" + std::to_string(c.month) + "/" +
                     std::to_string(c.day));
        EXPECT_EQ(eventCheckDayNumber(c.year, c.month, c.day), c.expected);
        // The game's own calendar is compared only inside the range both share: it stops at day 0
        // where this function answers -1, and the clamped value is no real day.
        if (c.expected >= 0 && c.expected < 0x7FFFFFFF) {
            GameDate date;
            date.setFromYmd(c.year, c.month, c.day, false);
            EXPECT_EQ(date.day, c.expected);
        }
    }
}

TEST_F(EventCheckTableTest, CandidatesGoToTheirListsGroupsOrderedByPriorityThenFileOrder) {
    // Event 1 is spread over three groups: list 0 has no trigger and goes to -1, lists 1 and 3 to
    // group 11, list 2 to group 6. Events 1 and 3 share priority 5, which puts the stable order to
    // the test.
    const std::vector<EventCheckRecordSpec> records = {
        eventCheckRecord(7, {}),
        eventCheckRecord(5, {eventCheckList({flagAtLeast(0, 1)}), trigger(kEventEnd, 1),
                             trigger(kItemGet, z64test::kCheckAnyValue), trigger(kEventEnd, 2)}),
        eventCheckRecord(3, {trigger(kEventEnd, 4)}),
        eventCheckRecord(5, {trigger(kEventEnd, 1)}),
        eventCheckRecord(9, {eventCheckList({flagAtLeast(2, 0), trigger(kEventEnd, 3)})}),
        // A trigger word as an operand still names the group.
        eventCheckRecord(5, {flagAtLeast(kItemGet, 1)}),
        eventCheckRecord(0, {{}, {}}),
    };
    ASSERT_TRUE(loadFile(z64test::eventCheckFile(records)));
    // In group 11 the priorities run 9, 5, 5, 5, 3, so event 4 leads although it comes later in
    // the file, and the three entries of priority 5 keep file order. Event 0 has no list and shows
    // the default variant 1; event 6 has two empty lists and appears twice.
    const CheckGroups expected = {
        {-1, {{0, 1, 7}, {1, 0, 5}, {6, 0, 0}, {6, 1, 0}}},
        {6, {{1, 2, 5}, {5, 0, 5}}},
        {11, {{4, 0, 9}, {1, 1, 5}, {1, 3, 5}, {3, 0, 5}, {2, 0, 3}}},
    };
    EXPECT_EQ(groups(), expected);
    // The same address shows that the lookup returns the stored list rather than a copy.
    EXPECT_EQ(getTriggerCandidates(11), &tables().candidates().at(11));
    EXPECT_NE(getTriggerCandidates(-1), nullptr);
    for (int group = 0; group <= 40; ++group) {
        SCOPED_TRACE(group);
        if (group != 6 && group != 11) {
            EXPECT_EQ(getTriggerCandidates(group), nullptr);
        }
        // A record without lists is a candidate of no trigger group.
        if (const EventCheckTables::Candidates* entries = getTriggerCandidates(group)) {
            for (const EventStartParam& entry : *entries) EXPECT_NE(entry.eventIndex, 0);
        }
    }
    // The list without a trigger word stays the record's list 0.
    EXPECT_EQ(getEventCheckData(1)->lists.at(0), flagAtLeast(0, 1));
    // The writer's model of the same building agrees.
    const std::string payload = z64test::eventCheckPayload(records);
    EXPECT_NE(payload.find("group 11: 4/0/9 1/1/5 1/3/5 3/0/5 2/0/3\n"), std::string::npos);
}

TEST_F(EventCheckTableTest, TheTriggerGroupIsThatOfTheFirstTriggerWordAnywhereInTheList) {
    struct GroupCase {
        const char* what;
        CheckWords words;
        std::int32_t group;
    };
    // Position in the list decides, not the size of the opcode or group: 0x700000AD stands before
    // 0x700000A2, so the answer is 17. The first and last trigger words, 0x7000009A and
    // 0x700000C9, give groups 0 and 40, and 0x70000099 and 0x700000CA just outside them give -1.
    const GroupCase cases[] = {
        {"empty", {}, -1},
        {"conditions only", eventCheckList({flagAtLeast(1, 2), trigger(0x70000099, 0)}), -1},
        {"past the last trigger", {0x700000CA, 0x7FFFFFFF, 0x6FFFFFFF}, -1},
        {"the first trigger", {0x7000009A, 0, 0, 0, 0}, 0},
        {"the last trigger", {0x700000C9}, 40},
        {"a trigger after a condition", eventCheckList({flagAtLeast(1, 2), trigger(kEventEnd, 1)}),
         11},
        {"a trigger word as an operand", flagAtLeast(0x700000AD, 0x700000A2), 17},
        {"the first of two triggers", {kItemGet, kEventEnd}, 6},
        {"sleep dates", {0x700000B0, 1, 2}, 17},
        {"world-map pointer", {0x700000C1}, 33},
    };
    for (const GroupCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(triggerGroupOfList(c.words), c.group);
        EXPECT_EQ(z64test::eventCheckListGroup(c.words), c.group);
    }
    // Every opcode alone, against the writer's own table of groups.
    for (std::int32_t word = 0x6FFFFFF0; word <= 0x700000D0; ++word) {
        const CheckWords alone = {word};
        EXPECT_EQ(triggerGroupOfList(alone), z64test::eventCheckListGroup(alone))
            << std::hex << word;
    }
}

// The load takes a plain function pointer, which cannot carry state, so the count of questions and
// the answer's turning point live in globals that a test sets before loading.
int g_checkQuitAsks = 0;
int g_checkQuitFrom = 0;
// Answers true from the chosen question onwards, so a load that asked again after a yes would show
// up in the count.
bool checkQuitting() { return ++g_checkQuitAsks >= g_checkQuitFrom; }

TEST_F(EventCheckTableTest, AQuitRequestEndsTheReadAfterTheRecordInHandAndBuildsNoLists) {
    // With this script on disk, a false answer for event 1 proves that the scan did not run, not
    // that there was nothing to find.
    writeScript(1);
    const std::vector<EventCheckRecordSpec> records = {
        eventCheckRecord(1, {trigger(kEventEnd, 1)}), eventCheckRecord(2, {trigger(kEventEnd, 2)}),
        eventCheckRecord(3, {trigger(kEventEnd, 3)}), eventCheckRecord(4, {trigger(kEventEnd, 4)})};
    g_checkQuitAsks = 0;
    // The second question comes after the second record is stored, so records 0 and 1 stay and the
    // other two are not read.
    g_checkQuitFrom = 2;
    EXPECT_FALSE(loadFile(z64test::eventCheckFile(records), &checkQuitting));
    EXPECT_EQ(g_checkQuitAsks, 2);
    EXPECT_FALSE(tables().isLoaded());
    expectRecords({records[0], records[1]});
    EXPECT_TRUE(tables().candidates().empty());
    EXPECT_FALSE(eventScriptFileExists(1));

    // Asked once more after the map is filled: the lists stay in file order and no script is
    // looked for.
    g_checkQuitAsks = 0;
    // Four records use up four questions, and the fifth is the one asked between filling the map
    // and sorting it. The read was whole by then, so the load still reports success, with the
    // priorities left rising from 1 to 4.
    g_checkQuitFrom = 5;
    EXPECT_TRUE(loadFile(z64test::eventCheckFile(records), &checkQuitting));
    EXPECT_EQ(g_checkQuitAsks, 5);
    EXPECT_EQ(groups(), (CheckGroups{{11, {{0, 0, 1}, {1, 0, 2}, {2, 0, 3}, {3, 0, 4}}}}));
    EXPECT_FALSE(eventScriptFileExists(1));

    // Without a quit the same file is sorted and scanned.
    g_checkQuitFrom = 1000;
    // The count is not reset here; it goes on from 5 and stays far below 1000, so no question is
    // answered with yes.
    EXPECT_TRUE(loadFile(z64test::eventCheckFile(records), &checkQuitting));
    EXPECT_EQ(groups(), (CheckGroups{{11, {{3, 0, 4}, {2, 0, 3}, {1, 0, 2}, {0, 0, 1}}}}));
    EXPECT_TRUE(eventScriptFileExists(1));
}

TEST_F(EventCheckTableTest, TheScriptFileTableMarksTheEventsWhoseScriptExists) {
    // Holds both ends of the table, 0 and 1314, and lone events inside it, so an index shifted by
    // one would show.
    const std::set<int> present = {0, 1, 2, 3, 700, 1313, 1314};
    for (const int event : present) writeScript(event);
    // The table is scanned whether or not the check file is there.
    ASSERT_TRUE(createEventCheckTables());
    // False because there is no check file, yet the script marks tested next must be filled.
    EXPECT_FALSE(loadEventCheckTable());
    // Starts below 0 and ends above 1314 so that the range test of the lookup is covered along
    // with the table.
    for (int event = -2; event <= 1316; ++event)
        ASSERT_EQ(eventScriptFileExists(event), present.count(event) != 0) << event;
    // A reload after a script went forgets it.
    fs::remove(folder / "Event" / getEventScriptPath(700));
    EXPECT_FALSE(loadEventCheckTable());
    EXPECT_FALSE(eventScriptFileExists(700));
    EXPECT_TRUE(eventScriptFileExists(1314));
    // After the release each lookup must cope with missing tables: false for the script, null for
    // the record and the group.
    releaseEventCheckTables();
    EXPECT_FALSE(eventScriptFileExists(1));
    EXPECT_EQ(getEventCheckData(0), nullptr);
    EXPECT_EQ(getTriggerCandidates(11), nullptr);
}

TEST_F(EventCheckTableTest, TheSampleDataTableAndItsScripts) {
    const fs::path sample = z64test::sourceRoot() / "sample-data";
    // The load reads from the test's mounted root, so the sample files are copied there rather
    // than read in place.
    fs::copy(sample / "Event", folder / "Event", fs::copy_options::recursive);
    ASSERT_TRUE(createEventCheckTables());
    ASSERT_TRUE(loadEventCheckTable());
    // Events 0 to 5, empty records up to the workshop's welcome, event 921.
    ASSERT_EQ(tables().records().size(), 922u);
    EXPECT_EQ(getEventCheckData(3)->lists, (std::vector<CheckWords>{{kEventEnd, 1}}));
    // The welcome answers the return to the workshop, once.
    ASSERT_NE(getTriggerCandidates(26), nullptr);
    // A single entry means that none of the filler records before event 921 has ended up in this
    // group.
    EXPECT_EQ(groups().at(26).size(), 1u);
    EXPECT_EQ(std::get<0>(groups().at(26).front()), 921);
    EXPECT_EQ(getEventCheckData(921)->repeatable, 0);
    EXPECT_EQ(getEventCheckData(920)->lists, std::vector<CheckWords>{});
    ASSERT_NE(getTriggerCandidates(11), nullptr);
    EXPECT_EQ(groups().at(11), (std::vector<CheckEntry>{{3, 0, 50}}));
    // Events 4 and 5 start once each from their 4 m squares of map 20 round (31, 21) m and
    // (-2, -6) m: the field's positions arrive in centimetres.
    EXPECT_EQ(groups().at(2), (std::vector<CheckEntry>{{4, 0, 30}, {5, 0, 30}}));
    // Half of 4 m is 200 cm, so event 4 covers x 2900 to 3300 and z 1900 to 2300: (2901, 2299) is
    // just inside, while x 3350 is outside. For event 5, (-399, -401) is just inside and z -350 is
    // outside. The row with 31 and 21 would match only if metres were taken for centimetres, and
    // the rows of map 21 show that the position alone is not enough.
    const struct {
        std::int32_t map;
        float x, y, z;
        std::int32_t executed;  // the event marked as run, -1 none
        std::int32_t event;
    } kFieldCases[] = {
        {20, 3100.0f, 0.0f, 2100.0f, -1, 4},  {20, 2901.0f, 30.0f, 2299.0f, -1, 4},
        {20, 2000.0f, 0.0f, 1000.0f, -1, -1}, {20, 3350.0f, 0.0f, 2100.0f, -1, -1},
        {20, 31.0f, 0.0f, 21.0f, -1, -1},     {21, 3100.0f, 0.0f, 2100.0f, -1, -1},
        {20, 3100.0f, 0.0f, 2100.0f, 4, -1},  {20, -200.0f, 0.0f, -600.0f, -1, 5},
        {20, -399.0f, 0.0f, -401.0f, -1, 5},  {20, 10.0f, 0.0f, -600.0f, -1, -1},
        {20, -200.0f, 0.0f, -350.0f, -1, -1}, {20, -200.0f, 0.0f, -600.0f, 5, -1},
        {21, -200.0f, 0.0f, -600.0f, -1, -1},
    };
    for (const auto& c : kFieldCases) {
        // Sets both events in each round, so a mark from the row before is cleared and at most one
        // event counts as run.
        for (const std::int32_t event : {4, 5}) setEventExecuted(event, c.executed == event);
        EXPECT_EQ(checkEventTriggerField(c.map, {c.x, c.y, c.z, 0.0f}, false).eventIndex, c.event)
            << c.map << " " << c.x << " " << c.z << " " << c.executed;
    }
    for (const std::int32_t event : {4, 5}) setEventExecuted(event, false);
    EXPECT_TRUE(eventScriptFileExists(1));
    EXPECT_TRUE(eventScriptFileExists(5));
    // Takes the sample folder itself as the answer for each index, so the test holds when scripts
    // are added there.
    for (int event = 0; event < EventCheckTables::kScriptFileCount; ++event) {
        ASSERT_EQ(eventScriptFileExists(event),
                  fs::exists(sample / "Event" / getEventScriptPath(event)))
            << event;
    }
}

// Three records of two, two and one lists, and what a damaged file of them keeps.
struct DamageCase {
    const char* what;
    std::vector<EventCheckRecordSpec> records;
    // The first value replaces the record count written to the file, the second cuts the file to
    // that many bytes; an empty value leaves that part as it is.
    z64test::EventCheckFileOptions options;
    // Expected both as the load's result and as isLoaded afterwards.
    bool whole;
    // The records that must remain, as the reader sees them: a negative count in the file appears
    // here as an empty list or no list.
    std::vector<EventCheckRecordSpec> kept;
};

struct DamageRecords {
    EventCheckRecordSpec a = eventCheckRecord(1, {trigger(kEventEnd, 1), {}});
    // The date is set inside a lambda that runs at once, because a member initialiser has room for
    // one expression only.
    EventCheckRecordSpec b = [] {
        EventCheckRecordSpec r =
            eventCheckRecord(2, {eventCheckList({flagAtLeast(4, 5)}), trigger(kItemGet, 9)});
        r.earliest = {1, 5, 2};
        return r;
    }();
    EventCheckRecordSpec c = eventCheckRecord(3, {trigger(kEventEnd, 3)});
    // Members are initialised in the order declared, so this must stay below a, b and c, which it
    // copies.
    std::vector<EventCheckRecordSpec> three = {a, b, c};
};

class EventCheckDamageTest : public EventCheckTableTest {
protected:
    void run(const std::vector<DamageCase>& cases) {
        for (const DamageCase& d : cases) {
            SCOPED_TRACE(d.what);
            // The cases run one after another on the same tables, so each also checks that nothing
            // of the case before is left.
            EXPECT_EQ(loadFile(z64test::eventCheckFile(d.records, d.options)), d.whole);
            EXPECT_EQ(tables().isLoaded(), d.whole);
            expectRecords(d.kept);
            // The records kept have their lists built.
            std::size_t entries = 0;
            for (const auto& [group, list] : tables().candidates()) entries += list.size();
            // Expects one entry for each list and one for a record without lists, which is filed
            // under group -1.
            std::size_t expectedEntries = 0;
            for (const EventCheckRecordSpec& r : d.kept)
                expectedEntries += r.lists.empty() ? 1 : r.lists.size();
            EXPECT_EQ(entries, expectedEntries);
        }
    }

    // The loop in run names its own variable r, which hides this member there.
    DamageRecords r;
};

TEST_F(EventCheckDamageTest, AWrongRecordCountKeepsTheRecordsReadWhole) {
    // With N = 2 the third record is simply not read and the load is whole. With N = 5 or
    // 0x7FFFFFFF the bytes end after three records, so the load fails but keeps all three; the
    // huge value also shows that the count is not reserved as it stands.
    run({
        {"no record", {}, {}, true, {}},
        {"N below the records written", r.three, {2, {}}, true, {r.a, r.b}},
        {"a negative N", r.three, {-1, {}}, true, {}},
        {"N past the records written", r.three, {5, {}}, false, r.three},
        {"a huge N", r.three, {0x7FFFFFFF, {}}, false, r.three},
    });
}

TEST_F(EventCheckDamageTest, WrongListAndWordCountsKeepTheRecordsReadWhole) {
    EventCheckRecordSpec negativeLists = eventCheckRecord(2, {});
    negativeLists.listCount = -3;
    EventCheckRecordSpec negativeWords = eventCheckRecord(4, {{}, trigger(kEventEnd, 1)});
    negativeWords.lists[0].wordCount = -2;
    EventCheckRecordSpec hugeWords = r.b;
    // The first list of this record is sound and is read before the bad count is met, yet the
    // record must go as a whole.
    hugeWords.lists[1].wordCount = 0x7FFFFFFF;
    EventCheckRecordSpec hugeLists = r.b;
    hugeLists.listCount = 0x7FFFFFFF;
    // After a count that cannot be true, the start of the next record is unknown, so r.c is lost
    // although its bytes are intact. Negative counts are different: they read as empty, the
    // position stays right and the following record is read as usual.
    run({
        {"a negative L is no list", {negativeLists, r.c}, {}, true, {eventCheckRecord(2, {}), r.c}},
        {"a negative K is an empty list",
         {negativeWords, r.a},
         {},
         true,
         {eventCheckRecord(4, {{}, trigger(kEventEnd, 1)}), r.a}},
        {"a K past the bytes drops its record and ends the read",
         {r.a, hugeWords, r.c},
         {},
         false,
         {r.a}},
        {"an L past the bytes drops its record", {r.a, hugeLists, r.c}, {}, false, {r.a}},
    });
}

TEST_F(EventCheckDamageTest, CutFilesKeepTheRecordsReadWhole) {
    // The two sizes serve as marks: wholeTwo is also the offset at which the third record begins.
    const std::size_t wholeThree = z64test::eventCheckFile(r.three).size();
    const std::size_t wholeTwo = z64test::eventCheckFile({r.a, r.b}).size();
    // Cutting at wholeTwo + 30 leaves seven whole fields and half of the eighth. At wholeTwo + 58
    // all fourteen fields are there, 56 bytes, with half of the list count. Three bytes do not
    // make up N, so the read fails before any record.
    run({
        {"cut inside the last record's words", r.three, {{}, wholeThree - 6}, false, {r.a, r.b}},
        {"cut inside the last record's fields", r.three, {{}, wholeTwo + 30}, false, {r.a, r.b}},
        {"cut inside the last record's list count",
         r.three,
         {{}, wholeTwo + 58},
         false,
         {r.a, r.b}},
        {"cut inside N", r.three, {{}, 3}, false, {}},
        {"an empty file", r.three, {{}, 0}, false, {}},
    });
    // Bytes after the declared records are not read.
    std::vector<std::uint8_t> trailing = z64test::eventCheckFile({r.a});
    // Five bytes are one word and a part of another; they must neither become a record nor make
    // the load fail.
    trailing.insert(trailing.end(), {1, 2, 3, 4, 5});
    EXPECT_TRUE(loadFile(trailing));
    expectRecords({r.a});
    // A missing file empties what a previous load kept.
    fs::remove(filePath());
    // The table still holds r.a from the load above, so empty records here show that the reset
    // does not depend on opening the file.
    EXPECT_FALSE(loadEventCheckTable());
    expectRecords({});
    EXPECT_TRUE(tables().candidates().empty());
}

}  // namespace event_check_table_test
