// Tests of the event-management tables: the ledger's tags, the two coded files' reads and their
// failures, short and long tables, the status of an entry, the grouping, the titles and the
// announcements through a recording notice sink.
#include "event/screen/event_management_data.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "data/tables/tag_converters.h"
#include "data/tables/tag_tables.h"
#include "event/screen/event_management_data_test_support.h"
#include "event/screen/event_management_notices.h"
#include "save/state/event_state.h"
#include "save/state/user_data_event_management.h"
#include "save/state/user_data_services.h"
#include "system/files/data/coded_file_test_support.h"
#include "testing/coded_file_writer.h"

namespace event_management_data_test {

using z64test::XmlRow;

const char* const kEntryFile = EventManagementData::kFiles[0];
const char* const kGroupFile = EventManagementData::kFiles[1];

using event_management_test::LedgerUserData;
using event_management_test::RecordingNotices;

// Searches the tag tables backwards, from index to tag: a table holds the indices base to base +
// count - 1. An index outside the tables, or one whose row is null in each table covering it,
// gives an empty string.
std::string emTag(std::int32_t i) {
    const vantor::TagEnumeration& tags = vantor::tagEnumeration(vantor::TagList::EmEvent);
    for (std::int32_t t = 0; t < tags.tableCount; ++t) {
        const vantor::TagTable& table = tags.tables[t];
        // The range test must come first, since i - table.base is then used as the row number. A
        // null row does not end the search; the next table is tried.
        if (i >= table.base && i - table.base < table.count && table.rows[i - table.base])
            return table.rows[i - table.base];
    }
    return {};
}

// An entry as tests set it: its index, group, title and events.
EventManagementEntry entry(std::int32_t index, std::int32_t group, const char* title,
                           std::int32_t start, std::int32_t end0 = -1, std::int32_t end1 = -1,
                           std::int32_t end2 = -1) {
    EventManagementEntry e;
    e.index = index;
    e.group = group;
    e.title = title;
    e.startEvent = start;
    e.endEvents[0] = end0;
    e.endEvents[1] = end1;
    e.endEvents[2] = end2;
    return e;
}

// n entries in tag order, each started by its own event 100 + i.
std::vector<EventManagementEntry> entriesInOrder(std::int32_t n) {
    std::vector<EventManagementEntry> out;
    // Groups go round 0..13 and the events differ, so one event starts one entry: entry 15 has
    // group 1 and event 115, entry 136 has event 236.
    for (std::int32_t i = 0; i < n; ++i) out.push_back(entry(i, i % 14, "E", 100 + i));
    return out;
}

// Only three columns are written, so an entry read from this row has no start event and keeps
// status 0.
XmlRow entryRow(std::int32_t i, const std::string& title) {
    return {{"em_event_tag", emTag(i)}, {"em_group_tag", "EM_GROUP_MAIN"}, {"title", title}};
}

// The tables, the event flags, the save record and the two installed services are global, so the
// fixture resets them both before and after a test; otherwise one test's flags would start the
// next one's entries.
class EventManagementDataTest : public z64test::RootFolderTest {
protected:
    void SetUp() override {
        z64test::RootFolderTest::SetUp();
        // Drops tables left by earlier code, so the first access in the test makes empty ones with
        // neither file counted as read.
        EventManagementData::destroy();
        resetEventProgress();
        userDataEventManagement() = EventManagementRecord{};
        setUserDataWorldServices(&userData);
        setEventManagementNotices(&recorder);
    }
    void TearDown() override {
        // Both pointers are withdrawn before the fixture and its two doubles are destroyed; left
        // installed, they would dangle.
        setEventManagementNotices(nullptr);
        setUserDataWorldServices(nullptr);
        userDataEventManagement() = EventManagementRecord{};
        resetEventProgress();
        EventManagementData::destroy();
        z64test::RootFolderTest::TearDown();
    }
    // Changes only the file on disk. The entries in memory stay as they are until a read is
    // called, which the failure tests depend on.
    void writeEntries(const std::vector<XmlRow>& rows) {
        z64test::writeCodedFile(folder, kEntryFile,
                                z64test::xmlTableText(rows, "EventManagementData", "Row"));
    }
    void writeGroups(const std::vector<std::string>& titles) {
        std::vector<XmlRow> rows;
        for (const std::string& t : titles) rows.push_back({{"title", t}});
        z64test::writeCodedFile(folder, kGroupFile,
                                z64test::xmlTableText(rows, "EventManagementGroup", "Row"));
    }
    // Writes the flag directly with no range check, so the event must exist. The status cases put
    // 1315, 5000 and -7 in an entry's columns but never pass them here.
    static void run(std::int32_t event) { eventProgress().execFlag[event] = 1; }

    LedgerUserData userData;
    RecordingNotices recorder;
};

TEST(EventManagementTags, TheLedgerTagsSitAtTheirPositions) {
    // The position cannot be worked out from the number in the tag: MAIN_48 comes after MAIN_51,
    // MAIN_07 sits at 58, and the _01 and _02 variants push later tags up.
    const std::pair<const char*, std::int32_t> named[] = {
        {"EM_EVENT_MAIN_00", 0},     {"EM_EVENT_MAIN_04", 4},     {"EM_EVENT_MAIN_04_01", 5},
        {"EM_EVENT_MAIN_05", 6},     {"EM_EVENT_MAIN_05_01", 7},  {"EM_EVENT_MAIN_06", 8},
        {"EM_EVENT_MAIN_09", 9},     {"EM_EVENT_MAIN_10", 10},    {"EM_EVENT_MAIN_20", 20},
        {"EM_EVENT_MAIN_20_01", 23}, {"EM_EVENT_MAIN_21", 24},    {"EM_EVENT_MAIN_21_01", 25},
        {"EM_EVENT_MAIN_22", 26},    {"EM_EVENT_MAIN_47", 51},    {"EM_EVENT_MAIN_47_01", 52},
        {"EM_EVENT_MAIN_47_02", 53}, {"EM_EVENT_MAIN_49", 54},    {"EM_EVENT_MAIN_51", 56},
        {"EM_EVENT_MAIN_48", 57},    {"EM_EVENT_MAIN_07", 58},    {"EM_EVENT_MAIN_52", 59},
        {"EM_EVENT_MAIN_61", 68},    {"EM_EVENT_MAIN_08", 69},    {"EM_EVENT_MAIN_62", 70},
        {"EM_EVENT_MAIN_63", 71},    {"EM_EVENT_MAIN_63_01", 72}, {"EM_EVENT_MAIN_64", 73},
        {"EM_EVENT_MAIN_69", 78},    {"EM_EVENT_RECIPE_01", 127}, {"EM_EVENT_RECIPE_10", 136},
    };
    for (const auto& [tag, index] : named) EXPECT_EQ(vantor::emEventTagToIndex(tag), index) << tag;
    // Recipe numbers start at 01 and the main ones stop at 69, so the numbers just outside those
    // runs must be unknown.
    EXPECT_EQ(vantor::emEventTagToIndex("EM_EVENT_RECIPE_00"), -1);
    EXPECT_EQ(vantor::emEventTagToIndex("EM_EVENT_MAIN_70"), -1);

    // 137 distinct tags; 21-22 and 79-126 are cast members' "EM_EVENT_" + four letters + "_NN",
    // each member numbered from 01 without a gap, the member of 21-22 going on at 03.
    std::set<std::string> seen;
    // Tags per cast member, in table order. They add up to 48, which carries the position from 79
    // to 127, where the recipes begin.
    const std::vector<int> counts = {4, 13, 6, 3, 2, 2, 7, 3, 2, 5, 1};
    std::vector<std::string> members;
    std::int32_t at = 79;
    for (std::size_t m = 0; m < counts.size(); ++m) {
        const std::string first = emTag(at);
        // Asserted because the cut below starts at character 9, the length of "EM_EVENT_"; on an
        // empty tag substr would throw instead of reporting a failed check.
        ASSERT_EQ(first.size(), std::strlen("EM_EVENT_ABCD_01")) << first;
        const std::string member = first.substr(9, 4);
        members.push_back(member);
        // The fourth member starts at position 79 + 4 + 13 + 6 = 102 with number 03, since its 01
        // and 02 sit at 21 and 22.
        const int from = m == 3 ? 3 : 1;
        for (int k = 0; k < counts[m]; ++k, ++at) {
            // Numbers below 10 get a leading zero: the second member runs from 01 to 13.
            const std::string number =
                std::string(k + from < 10 ? "0" : "") + std::to_string(k + from);
            EXPECT_EQ(emTag(at), "EM_EVENT_" + member + "_" + number) << at;
        }
    }
    EXPECT_EQ(at, 127);
    // The set drops repeats, so a size of 11 proves that no member's tags are split over two of
    // the blocks.
    EXPECT_EQ(std::set<std::string>(members.begin(), members.end()).size(), 11u);
    EXPECT_EQ(emTag(21), "EM_EVENT_" + members[3] + "_01");
    EXPECT_EQ(emTag(22), "EM_EVENT_" + members[3] + "_02");
    for (std::int32_t i = 0; i < 137; ++i) {
        const std::string tag = emTag(i);
        // The round trip must return the same position; two positions sharing one tag would also
        // fail the insert below.
        EXPECT_EQ(vantor::emEventTagToIndex(tag.c_str()), i) << tag;
        EXPECT_TRUE(seen.insert(tag).second) << tag;
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        if (i <= 78 && i != 21 && i != 22) {
            EXPECT_EQ(tag.rfind("EM_EVENT_MAIN_", 0), 0u) << i;
        }
    }
    EXPECT_EQ(emTag(137), "");

    // The recipe group takes position 1, so SUBn sits at n + 1 and SUB12 at 13, the last group.
    EXPECT_EQ(vantor::emGroupTagToIndex("EM_GROUP_MAIN"), 0);
    EXPECT_EQ(vantor::emGroupTagToIndex("EM_GROUP_RECIPE"), 1);
    EXPECT_EQ(vantor::emGroupTagToIndex("EM_GROUP_SUB1"), 2);
    EXPECT_EQ(vantor::emGroupTagToIndex("EM_GROUP_SUB12"), 13);
}

// The first row fills the columns with good, blank and unknown values; the second has unknown tags
// and no other columns, which shows the defaults.
TEST_F(EventManagementDataTest, TheReadsConvertEveryColumn) {
    const std::string event7 = "EVENT_MM01_020";
    // Without this check an unknown tag would make the later comparison of endEvents[1] hold as -1
    // against -1 and prove nothing.
    ASSERT_GE(vantor::eventTagToIndex(event7.c_str()), 0);
    writeEntries({
        {{"em_event_tag", "EM_EVENT_MAIN_01"},
         {"em_group_tag", "EM_GROUP_SUB12"},
         {"title", "Bridge & <gate>"},
         {"start_event", "EVENT_AA01_010"},
         {"end_event_0", ""},
         {"end_event_1", event7},
         {"end_event_2", "EVENT_NOT_A_TAG"},
         {"retry_flag", "true"},
         {"achievement_0", "ACHIEVEMENT_MAIN_MM00_OP2A_010"},
         {"count_flag_0", "TRUE"},
         {"parallel_flag_0", "false"},
         {"achievement_2", "ACHIEVEMENT_FREE_CP02_FREE_A"},
         {"parallel_flag_2", "1"},
         {"image_no", "12"},
         {"desc", "Two lines\nof text"}},
        {{"em_event_tag", "EM_EVENT_NOPE"}, {"em_group_tag", "EM_GROUP_SUB13"}},
    });
    // Two titles for 14 groups: a short group file still counts as read, and the groups past it
    // have a null title.
    writeGroups({"Main story", "Recipes"});
    ASSERT_TRUE(loadEventManagementData());
    const EventManagementData& data = getEventManagementData();
    EXPECT_TRUE(data.isLoaded());
    // The row with the unknown tags is kept, because entries are addressed by row; dropping it
    // would shift the rows after it.
    ASSERT_EQ(data.entries().size(), 2u);

    const EventManagementEntry& a = data.entries()[0];
    EXPECT_EQ(a.index, 1);
    EXPECT_EQ(a.group, 13);
    EXPECT_EQ(a.title, "Bridge & <gate>");
    // 0 is a real event, the first one, which is why an absent event has to be -1.
    EXPECT_EQ(a.startEvent, 0);
    EXPECT_EQ(a.endEvents[0], -1);
    EXPECT_EQ(a.endEvents[1], vantor::eventTagToIndex(event7.c_str()));
    EXPECT_EQ(a.endEvents[2], -1);
    EXPECT_EQ(a.retryFlag, 1);
    EXPECT_EQ(a.targets[0].achievement, 0);
    EXPECT_EQ(a.targets[0].countFlag, 1);
    EXPECT_EQ(a.targets[0].parallelFlag, 0);
    // The columns of the middle target are absent, and the third target still lands in slot 2
    // instead of moving up.
    EXPECT_EQ(a.targets[1].achievement, -1);
    EXPECT_EQ(a.targets[1].countFlag, 0);
    EXPECT_EQ(a.targets[2].achievement, 1022);
    EXPECT_EQ(a.targets[2].parallelFlag, 1);
    EXPECT_EQ(a.imageNo, 12);
    EXPECT_EQ(a.desc, "Two lines\nof text");

    const EventManagementEntry& b = data.entries()[1];
    EXPECT_EQ(b.index, -1);
    EXPECT_EQ(b.group, -1);
    EXPECT_EQ(b.title, "");
    EXPECT_EQ(b.startEvent, -1);
    EXPECT_EQ(b.retryFlag, 0);
    EXPECT_EQ(b.imageNo, 0);

    ASSERT_EQ(data.groupTitles().size(), 2u);
    EXPECT_EQ(*data.groupTitle(1), "Recipes");
    EXPECT_EQ(data.groupTitle(2), nullptr);
    EXPECT_EQ(data.groupTitle(-1), nullptr);
}

TEST_F(EventManagementDataTest, AReadThatFailsLeavesItsListUnchanged) {
    writeEntries({entryRow(0, "first"), entryRow(1, "second")});
    writeGroups({"G0"});
    ASSERT_TRUE(loadEventManagementData());

    // These bytes are written as they are, without the coding step, so they test a file that
    // cannot be decoded. The damaged texts below are coded properly and fail only as XML.
    const std::vector<std::uint8_t> junk(48, 0x5A);
    const std::vector<std::pair<const char*, std::string>> damaged = {
        {"no root element", "<?xml version=\"1.0\"?>\n"},
        {"cut short", "<Table><Row title=\"x"},
    };
    // The groups are read after the entries: a failed entry file keeps the old groups too.
    writeGroups({"other"});
    for (const auto& [what, text] : damaged) {
        SCOPED_TRACE(what);
        z64test::writeCodedFile(folder, kEntryFile, text);
        EXPECT_FALSE(loadEventManagementData());
        // The flag tells how the last reads went, not whether there is data: it is false here
        // while both old lists are still in place.
        EXPECT_FALSE(getEventManagementData().isLoaded());
        ASSERT_EQ(getEventManagementData().entries().size(), 2u);
        EXPECT_EQ(getEventManagementData().entries()[1].title, "second");
        // Had the loader gone on to the group file after the failure, this title would now be
        // "other".
        EXPECT_EQ(*getEventManagementData().groupTitle(0), "G0");
    }
    z64test::writeHostFile(folder, std::string(kEntryFile) + ".e", junk);
    EXPECT_FALSE(readEventManagementEntries());
    EXPECT_EQ(getEventManagementData().entries().size(), 2u);

    writeEntries({entryRow(5, "only")});
    z64test::writeHostFile(folder, std::string(kGroupFile) + ".e", junk);
    // A failed load is not undone as a whole: the new entry list has already replaced the old one
    // when the group file fails, so new entries stand beside old group titles.
    EXPECT_FALSE(loadEventManagementData());
    ASSERT_EQ(getEventManagementData().entries().size(), 1u);  // the entries were read
    EXPECT_EQ(*getEventManagementData().groupTitle(0), "G0");
    EXPECT_FALSE(getEventManagementData().isLoaded());

    writeGroups({"again"});
    EXPECT_TRUE(loadEventManagementData());
    EXPECT_TRUE(getEventManagementData().isLoaded());
    // The row's tag means index 5, but the title is looked up by row, so it is found at 0; its
    // group is 0, titled "again".
    EXPECT_EQ(eventManagementTitle(0), "again only");
}

TEST_F(EventManagementDataTest, OnlyTheAddressedRowsAreKept) {
    std::vector<XmlRow> rows;
    // The title is the row number and the tag wraps round at 137, so row 137 carries the tag of
    // index 0 and the title "137". A read that kept the last rows, or matched them by tag, would
    // show in the titles.
    for (std::int32_t i = 0; i < 140; ++i) rows.push_back(entryRow(i % 137, std::to_string(i)));
    writeEntries(rows);
    writeGroups(std::vector<std::string>(16, "G"));
    ASSERT_TRUE(loadEventManagementData());
    const EventManagementData& data = getEventManagementData();
    ASSERT_EQ(data.entries().size(), 137u);
    EXPECT_EQ(data.entry(136)->title, "136");
    EXPECT_EQ(data.entry(137), nullptr);
    EXPECT_EQ(data.groupTitles().size(), 14u);
}

// A table shorter than the ledger: the missing indices have no title, status 0, and are never
// announced, whatever the event flags and the saved states say.
TEST_F(EventManagementDataTest, IndicesPastAShortTableAreEmptyAndNeverAnnounced) {
    writeEntries({entryRow(0, "a"), entryRow(1, "b"), entryRow(2, "c")});
    writeGroups({"Main"});
    ASSERT_TRUE(loadEventManagementData());
    EXPECT_EQ(eventManagementTitle(2), "Main c");
    // 3 is the first index without a row and 136 the last one addressed.
    for (const std::int32_t i : {3, 4, 100, 136}) {
        EXPECT_EQ(getEventManagementData().entry(i), nullptr);
        EXPECT_EQ(eventManagementTitle(i), "");
        EXPECT_EQ(EMDataManager::entryStatus(i), 0);
    }
    // A state a save left at 1 for an index without a row.
    setEventManagementState(50, kEventManagementOpened);
    // State 1 is not enough, the index needs a row too. The collecting step leaves the state at 1
    // instead of marking as announced something it never showed.
    EXPECT_FALSE(hasRunningEventManagement());
    collectRunningEventManagement();
    EXPECT_TRUE(recorder.notices.empty());
    EXPECT_EQ(eventManagementState(50), kEventManagementOpened);

    // An entry whose tag names an index past the rows has status 0 and is in its group's list
    // but in neither the running nor the finished one.
    getEventManagementData().setEntries({entry(120, 0, "far", 10)});
    // With the start event run, only the missing row 120 can explain status 0: the entry itself
    // sits in row 0, and status goes by index.
    run(10);
    EXPECT_EQ(EMDataManager::entryStatus(120), 0);
    EMDataManager manager;
    manager.buildGroups();
    EXPECT_EQ(manager.group(0).size(), 1u);
    EXPECT_FALSE(manager.groupHasInProgress(0));
    EXPECT_FALSE(manager.groupHasFinished(0));
}

TEST_F(EventManagementDataTest, TheStatusFollowsTheStartAndEndEvents) {
    struct StatusCase {
        const char* what;
        EventManagementEntry row;
        std::vector<std::int32_t> run;
        std::int32_t status;
    };
    // One end event out of three is enough to finish an entry, but not without its start. Events
    // run from 0 to 1314; a number outside counts as not run, so 1315 never starts an entry and
    // 5000 or -7 never ends one. The last case ends on event 0, a real event that has not run.
    const StatusCase cases[] = {
        {"nothing run", entry(0, 0, "", 10, 11), {}, 0},
        {"started, no end events", entry(0, 0, "", 10), {10}, 1},
        {"started, ends not run", entry(0, 0, "", 10, 11, 12, 13), {10}, 1},
        {"started, third end run", entry(0, 0, "", 10, 11, 12, 13), {10, 13}, 2},
        {"started, first end run", entry(0, 0, "", 10, 11), {10, 11}, 2},
        {"end run without start", entry(0, 0, "", 10, 11), {11}, 0},
        {"no start event", entry(0, 0, "", -1, 11), {11}, 0},
        {"start past the events", entry(0, 0, "", 1315, 11), {11}, 0},
        {"end past the events", entry(0, 0, "", 10, 5000, -7), {10}, 1},
        {"last event", entry(0, 0, "", 1314, 0), {1314}, 1},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Flags left from an earlier case would change later ones: with event 10 still set, "end
        // run without start" would give 2.
        resetEventProgress();
        getEventManagementData().setEntries({c.row});
        for (const std::int32_t e : c.run) run(e);
        EXPECT_EQ(EMDataManager::entryStatus(0), c.status);
    }
    EXPECT_EQ(EMDataManager::entryStatus(-1), 0);
    EXPECT_EQ(EMDataManager::entryStatus(137), 0);
}

TEST_F(EventManagementDataTest, GroupsListTheirEntriesInRowOrderByStatus) {
    // Each index equals its row, as the status is looked up by row. The rows with groups -1 and 14
    // belong to no list, which leaves five of the seven.
    getEventManagementData().setEntries({
        entry(0, 3, "running A", 10),
        entry(1, -1, "no group", 10),
        entry(2, 3, "finished", 10, 11),
        entry(3, 14, "group 14", 10),
        entry(4, 3, "not started", 12),
        entry(5, 3, "running B", 10),
        entry(6, 13, "last group", 10, 11),
    });
    // Events 10 and 11 make rows 0 and 5 under way and rows 2 and 6 finished; row 4 waits for
    // event 12.
    run(10);
    run(11);
    EMDataManager manager;
    EXPECT_EQ(EMDataManager::instance(), &manager);
    manager.buildGroups();
    std::size_t listed = 0;
    for (std::int32_t g = 0; g < 14; ++g) listed += manager.group(g).size();
    EXPECT_EQ(listed, 5u);
    ASSERT_EQ(manager.group(3).size(), 4u);
    // A group's list holds its entries whatever their status, here rows 0, 2, 4 and 5; the status
    // is applied only when collecting.
    EXPECT_EQ(manager.group(3)[1]->title, "finished");
    EXPECT_TRUE(manager.group(-1).empty());
    EXPECT_TRUE(manager.group(14).empty());

    // The list starts with an entry of its own to show that collecting appends and does not clear.
    const EventManagementEntry sentinel = entry(99, 0, "kept", -1);
    EMDataManager::EntryList running{&sentinel};
    manager.collectInProgress(3, running);
    ASSERT_EQ(running.size(), 3u);
    EXPECT_EQ(running[0], &sentinel);
    EXPECT_EQ(running[1]->title, "running A");
    EXPECT_EQ(running[2]->title, "running B");
    EMDataManager::EntryList finished;
    manager.collectFinished(3, finished);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0]->title, "finished");
    manager.collectFinished(-1, finished);
    manager.collectInProgress(14, finished);
    EXPECT_EQ(finished.size(), 1u);

    EXPECT_TRUE(manager.groupHasInProgress(3));
    EXPECT_TRUE(manager.groupHasFinished(13));
    EXPECT_FALSE(manager.groupHasInProgress(13));
    EXPECT_FALSE(manager.groupHasFinished(0));
    EXPECT_FALSE(manager.groupHasInProgress(-1));

    // Computed anew: the status follows the flags without a rebuild.
    eventProgress().execFlag[11] = 0;
    // Without event 11, rows 2 and 6 fall back from finished to under way.
    EXPECT_FALSE(manager.groupHasFinished(3));
    EXPECT_TRUE(manager.groupHasInProgress(13));

    // A rebuild starts the lists over.
    getEventManagementData().setEntries({entry(0, 1, "alone", 10)});
    // The lists hold pointers to the entries that were just replaced, so they must be rebuilt
    // before they are used again.
    manager.buildGroups();
    EXPECT_TRUE(manager.group(3).empty());
    EXPECT_EQ(manager.group(1).size(), 1u);
}

TEST_F(EventManagementDataTest, TitlesJoinTheGroupTitleWithOneBlank) {
    getEventManagementData().setEntries({entry(0, 1, "Crossing", -1), entry(1, -1, "Loose", -1),
                                         entry(2, 2, "No title row", -1), entry(3, 0, "", -1)});
    getEventManagementData().setGroupTitles({"Main", "Side  tale ", ""});
    // Blanks inside the group title are kept and the joining one is added: the title ends in a
    // blank, so two stand before "Crossing".
    EXPECT_EQ(eventManagementTitle(0), "Side  tale  Crossing");
    EXPECT_EQ(eventManagementTitle(1), "Loose");
    // Group 2 has a row with an empty title, which still brings the joining blank. Once the row
    // itself is gone, as below, the blank goes too.
    EXPECT_EQ(eventManagementTitle(2), " No title row");
    EXPECT_EQ(eventManagementTitle(3), "Main ");
    EXPECT_EQ(eventManagementTitle(-1), "");
    EXPECT_EQ(eventManagementTitle(137), "");
    getEventManagementData().setGroupTitles({"Main"});
    EXPECT_EQ(eventManagementTitle(2), "No title row");
}

TEST_F(EventManagementDataTest, NewlyStartedEntriesAreAnnouncedOnceInIndexOrder) {
    std::vector<EventManagementEntry> rows = entriesInOrder(137);
    // Two entries share event 7 and are set here in reverse, so the order of the notices must come
    // from the index. Entry 90 has no start event.
    rows[40].startEvent = 7;
    rows[5].startEvent = 7;
    rows[90].startEvent = -1;
    getEventManagementData().setEntries(rows);
    EXPECT_FALSE(hasRunningEventManagement());
    collectRunningEventManagement();
    EXPECT_TRUE(recorder.notices.empty());

    run(7);
    // Running the event does not move the state. The query on the next line does that, so it has
    // to be called before collecting.
    EXPECT_EQ(eventManagementState(5), kEventManagementLocked);
    EXPECT_TRUE(hasRunningEventManagement());
    EXPECT_EQ(eventManagementState(5), kEventManagementOpened);
    EXPECT_EQ(eventManagementState(40), kEventManagementOpened);
    EXPECT_EQ(eventManagementState(6), kEventManagementLocked);
    collectRunningEventManagement();
    const std::vector<std::pair<std::int32_t, std::int32_t>> expected = {{4, 5}, {4, 40}};
    EXPECT_EQ(recorder.notices, expected);
    EXPECT_EQ(eventManagementState(5), kEventManagementAnnounced);
    EXPECT_EQ(eventManagementState(40), kEventManagementAnnounced);

    recorder.notices.clear();
    // The start event is still run, but an announced entry is not opened again.
    EXPECT_FALSE(hasRunningEventManagement());
    collectRunningEventManagement();
    EXPECT_TRUE(recorder.notices.empty());

    // The last index, started later, comes alone.
    run(236);
    // Event 236 is 100 + 136, the start of the last entry.
    EXPECT_TRUE(hasRunningEventManagement());
    collectRunningEventManagement();
    const std::vector<std::pair<std::int32_t, std::int32_t>> last = {{4, 136}};
    EXPECT_EQ(recorder.notices, last);

    // Without a sink installed the notices go nowhere, and the states still advance.
    setEventManagementNotices(nullptr);
    recorder.notices.clear();
    run(100);
    EXPECT_TRUE(hasRunningEventManagement());
    collectRunningEventManagement();
    EXPECT_TRUE(recorder.notices.empty());
    // The entry counts as announced although no one received its notice, so a sink installed later
    // will not get it.
    EXPECT_EQ(eventManagementState(0), kEventManagementAnnounced);
}

}  // namespace event_management_data_test
