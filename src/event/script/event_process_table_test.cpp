// The event process table over writer-made files in a folder mounted as "ROOT:": what a load
// keeps of good, damaged and cut files, and lookups into buffers of every size.
#include "event/script/event_process_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "system/files/data/coded_file_test_support.h"
#include "testing/event_process_writer.h"

namespace {

using ProcessWords = std::vector<std::int32_t>;
using ProcessTableContent = std::map<std::int32_t, EventProcessTable::Lists>;
using z64test::eventProcessEntry;
using z64test::EventProcessEntrySpec;
using z64test::eventProcessList;

// Drives the table through its public functions with real files: a fixture writes the bytes into
// the mounted folder, loads them and compares both the stored map and the lookups with what is
// expected. The first test runs a list of good and damaged files, and the others cover a missing
// file, a release, a quit and small buffers. The table outlives a single load, so each load in a
// test also has to clear what the one before it left, and the fixture releases the table after
// each test.
constexpr std::int32_t kProcessEnd = EventProcessTable::kEndWord;
constexpr std::int32_t kProcessEventCount = 1315;

// The seed sits in the second word, so lists made with different seeds never compare equal and a
// mix-up of events or lists shows.
ProcessWords processCommands(std::int32_t seed) {
    return eventProcessList({0x75000002, seed, 0x77000010});
}

// count words, the last the end word.
ProcessWords processListOfLength(std::size_t count) {
    // count must be at least 1: with 0 the subtraction would wrap to a huge size.
    ProcessWords words(count - 1, 0x73000001);
    words.push_back(kProcessEnd);
    return words;
}

class EventProcessTableTest : public z64test::RootFolderTest {
protected:
    void TearDown() override {
        // The table belongs to the process, not to the fixture, so without this its lists would
        // still be there for the next test.
        releaseEventProcessTable();
        z64test::RootFolderTest::TearDown();
    }

    void writeFile(const std::vector<std::uint8_t>& bytes) {
        const std::filesystem::path path =
            folder / "Event" / "eventprocess" / "EventProcessDataAll.epd";
        std::filesystem::create_directories(path.parent_path());
        // Truncation matters when a later case is shorter than the one before: old bytes would
        // otherwise follow the new ones. The stream closes at the end of this function, so the
        // bytes are written out before the load opens the file.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }

    bool loadFile(const std::vector<std::uint8_t>& bytes, bool (*quitting)() = nullptr) {
        writeFile(bytes);
        EXPECT_TRUE(createEventProcessTable());
        return loadEventProcessTable(quitting);
    }

    // A lookup into a buffer of exactly 1000 words; the words written.
    static ProcessWords lookup(std::int32_t event, std::int32_t list) {
        // The filler differs from the end word, so a lookup that claims a word it did not write is
        // seen. Every list that a load keeps fits in this size.
        std::vector<std::int32_t> buffer(EventProcessTable::kMaxListWords, 0x55);
        const std::size_t written = lookupProcessList(event, list, buffer.data(), buffer.size());
        return ProcessWords(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(written));
    }

    // The table holds exactly expected, and lookups around it agree.
    static void expectTable(const ProcessTableContent& expected) {
        const EventProcessTable* table = EventProcessTable::existing();
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->events(), expected);
        // The ranges reach past both ends of what the cases expect, events 0 to 2 and lists 0 to
        // 2, so negative and too large indexes are looked up as well.
        for (std::int32_t event = -1; event <= 6; ++event) {
            for (std::int32_t list = -1; list <= 3; ++list) {
                SCOPED_TRACE("event " + std::to_string(event) + " list " + std::to_string(list));
                const auto lists = expected.find(event);
                const bool has = lists != expected.end() && lists->second.count(list) != 0;
                EXPECT_EQ(lookup(event, list),
                          has ? lists->second.at(list) : ProcessWords{kProcessEnd});
            }
        }
        // Index 1314 lies far beyond the few entries any case writes.
        EXPECT_EQ(lookup(kProcessEventCount - 1, 0), ProcessWords{kProcessEnd});
    }
};

TEST_F(EventProcessTableTest, ALoadKeepsTheWholeEntriesAndTheListsThatHoldWords) {
    const ProcessWords pre = processCommands(1), post = processCommands(2),
                       other = processCommands(3);
    const EventProcessEntrySpec none = eventProcessEntry({});
    const EventProcessEntrySpec preOnly = eventProcessEntry({pre});
    const EventProcessEntrySpec gap = eventProcessEntry({pre, {}, post});
    const std::vector<EventProcessEntrySpec> three = {preOnly, gap, eventProcessEntry({other})};
    // By the file's layout the count N takes 4 bytes, the entries with one four-word list 24 each
    // and the gap entry 48, so three entries make 100 bytes and two make 76. The cuts below are
    // measured from these ends.
    const std::size_t wholeThree = z64test::eventProcessFile(three).size();
    const std::size_t wholeTwo = z64test::eventProcessFile({preOnly, gap}).size();

    EventProcessEntrySpec negativeLists = none;
    // The loop over the lists does not run, so event 0 is read whole and gets no entry.
    negativeLists.listCount = -3;
    EventProcessEntrySpec negativeWords = eventProcessEntry({pre});
    // A word count of -7 with no words behind it reads as an empty list, and the list after it
    // must still be found at index 2, not 1.
    negativeWords.lists.push_back({{}, -7});
    negativeWords.lists.push_back({post, {}});
    EventProcessEntrySpec hugeWords = gap;
    // List 0 has been read by the time this count fails, yet it must not reach the table: an entry
    // is stored only when it is whole.
    hugeWords.lists[1].wordCount = 0x7FFFFFFF;
    EventProcessEntrySpec hugeLists = gap;
    // As the last entry of its file, this one reads its three real lists and then finds no bytes
    // for a fourth word count.
    hugeLists.listCount = 0x7FFFFFFF;
    // The word 4 taken as list 3 is no end word, so that list is dropped and event 1 stays whole.
    // Event 2 then reads 0x75000002 as its list count and the seed 3 as a word count with only two
    // words left, and is refused.
    EventProcessEntrySpec listsPast = gap;
    // One list more than written: it takes the next entry's list count as its word count and
    // its word count as its word, so the next entry starts inside the words and is cut.
    listsPast.listCount = 4;

    // Event 1 keeps list indexes 0 and 2: the empty list between them leaves a gap and does not
    // renumber the last one.
    const ProcessTableContent firstTwo = {{0, {{0, pre}}}, {1, {{0, pre}, {2, post}}}};
    // The options override the entry count N and then the file's size in bytes; an empty one
    // leaves the writer's own value. whole is expected both from the load and from isLoaded.
    struct ProcessLoadCase {
        const char* what;
        std::vector<EventProcessEntrySpec> entries;
        z64test::EventProcessFileOptions options;
        bool whole;
        ProcessTableContent expected;
    };
    // The cut at wholeThree - 6 leaves 94 bytes: the last list asks for four words where only two
    // whole ones remain. The cut at wholeTwo + 2 leaves half of a list count. In both the first
    // two events survive.
    const ProcessLoadCase cases[] = {
        {"no entry", {}, {}, true, {}},
        {"M = 0 and all-empty lists have no entry",
         {none, eventProcessEntry({{}, {}}), preOnly},
         {},
         true,
         {{2, {{0, pre}}}}},
        {"an empty list 1 between lists 0 and 2", {gap}, {}, true, {{0, {{0, pre}, {2, post}}}}},
        {"N below the entries written leaves the rest out", three, {2, {}}, true, firstTwo},
        {"negative counts are empty",
         {negativeLists, negativeWords},
         {},
         true,
         {{1, {{0, pre}, {2, post}}}}},
        {"a negative N reads nothing", three, {-1, {}}, true, {}},
        {"lists without an end word or over 1000 words are dropped",
         {eventProcessEntry(
              {{0x75000002, 4}, processListOfLength(1001), processListOfLength(1000)}),
          eventProcessEntry({{0x75000002, kProcessEnd, 9, 9}})},
         {},
         true,
         {{0, {{2, processListOfLength(1000)}}}, {1, {{0, {0x75000002, kProcessEnd, 9, 9}}}}}},
        {"N past the entries written",
         three,
         {5, {}},
         false,
         {{0, {{0, pre}}}, {1, {{0, pre}, {2, post}}}, {2, {{0, other}}}}},
        {"N past the bytes of a huge count",
         three,
         {0x7FFFFFFF, {}},
         false,
         {{0, {{0, pre}}}, {1, {{0, pre}, {2, post}}}, {2, {{0, other}}}}},
        {"a K past the bytes drops its entry and ends the read",
         {preOnly, hugeWords, preOnly},
         {},
         false,
         {{0, {{0, pre}}}}},
        {"an M past the bytes drops its entry", {preOnly, hugeLists}, {}, false, {{0, {{0, pre}}}}},
        {"an M one past the lists written",
         {preOnly, listsPast, eventProcessEntry({other})},
         {},
         false,
         firstTwo},
        {"cut inside the last entry's words", three, {{}, wholeThree - 6}, false, firstTwo},
        {"cut inside the last entry's list count", three, {{}, wholeTwo + 2}, false, firstTwo},
        {"cut inside N", three, {{}, 3}, false, {}},
        {"an empty file", three, {{}, 0}, false, {}},
    };
    // The table is not released between cases, so entries left over from an earlier file would
    // fail the comparison.
    for (const ProcessLoadCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(loadFile(z64test::eventProcessFile(c.entries, c.options)), c.whole);
        EXPECT_EQ(EventProcessTable::existing()->isLoaded(), c.whole);
        expectTable(c.expected);
    }
}

TEST_F(EventProcessTableTest, AMissingFileOrAReleasedTableGivesTheEndWordAlone) {
    ASSERT_TRUE(loadFile(z64test::eventProcessFile({eventProcessEntry({processCommands(1)})})));
    expectTable({{0, {{0, processCommands(1)}}}});
    // A second load of a missing file empties the table.
    std::filesystem::remove(folder / "Event" / "eventprocess" / "EventProcessDataAll.epd");
    // The open fails after the table has been emptied, so the table still exists but holds no
    // event.
    EXPECT_FALSE(loadEventProcessTable());
    expectTable({});
    releaseEventProcessTable();
    releaseEventProcessTable();
    EXPECT_EQ(EventProcessTable::existing(), nullptr);
    // With no table at all, the lookup still has to give a list that its reader can end on.
    EXPECT_EQ(lookup(0, 0), ProcessWords{kProcessEnd});
}

// The quit callback is a plain function pointer and cannot carry state, so its count lives here.
int g_processQuitAsks = 0;
// Answers false to the first ask and true from the second on.
bool quitAfterTwoEntries() { return ++g_processQuitAsks >= 2; }

TEST_F(EventProcessTableTest, AQuitRequestStopsTheReadAfterTheEntryInHand) {
    const std::vector<EventProcessEntrySpec> entries = {
        eventProcessEntry({processCommands(1)}), eventProcessEntry({processCommands(2)}),
        eventProcessEntry({processCommands(3)}), eventProcessEntry({processCommands(4)})};
    // Reset so that a repeated run in the same process starts from the first ask again.
    g_processQuitAsks = 0;
    EXPECT_FALSE(loadFile(z64test::eventProcessFile(entries), &quitAfterTwoEntries));
    // Four entries read to the end would ask three times, so a count of two shows that the reading
    // stopped at once after entry 1.
    EXPECT_EQ(g_processQuitAsks, 2);
    // The load answered false, but the entries read before the quit stay and can be looked up.
    expectTable({{0, {{0, processCommands(1)}}}, {1, {{0, processCommands(2)}}}});
}

TEST_F(EventProcessTableTest, ALookupNeverWritesPastTheCallersCapacity) {
    const ProcessWords list = processCommands(5);  // four words
    ASSERT_TRUE(loadFile(z64test::eventProcessFile({eventProcessEntry({list})})));
    // Differs from the end word and from the list's words, so a stray write changes it.
    constexpr std::int32_t kGuard = 0x12345678;
    constexpr std::size_t kGuardWords = 8;
    struct ProcessCapacityCase {
        std::int32_t event;
        std::size_t capacity;
        ProcessWords written;
    };
    // Event 0 has the four-word list, so 3 and 4 are the capacities on either side of a fit. Event
    // 1 has no entry and gives the end word whenever there is room for one.
    const ProcessCapacityCase cases[] = {
        {0, 0, {}}, {0, 1, {kProcessEnd}}, {0, 3, {kProcessEnd}},    {0, 4, list}, {0, 1000, list},
        {1, 0, {}}, {1, 1, {kProcessEnd}}, {1, 1000, {kProcessEnd}},
    };
    for (const ProcessCapacityCase& c : cases) {
        SCOPED_TRACE("event " + std::to_string(c.event) + " capacity " +
                     std::to_string(c.capacity));
        // The extra words keep an overrun inside the vector, where it can be seen, and give a real
        // address even when the capacity is 0.
        std::vector<std::int32_t> buffer(c.capacity + kGuardWords, kGuard);
        const std::size_t written = lookupProcessList(c.event, 0, buffer.data(), c.capacity);
        // Stops the test on a mismatch, since the range below is built from this count.
        ASSERT_EQ(written, c.written.size());
        EXPECT_EQ(
            ProcessWords(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(written)),
            c.written);
        // Starting at written also covers unused room inside the capacity: with 1000 words and a
        // list of four, the other 996 must stay untouched too.
        for (std::size_t i = written; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], kGuard) << i;
        // The same into a buffer of exactly the capacity, for the address checker.
        std::vector<std::int32_t> exact(c.capacity);
        EXPECT_EQ(lookupProcessList(c.event, 0, exact.data(), exact.size()), written);
    }
    // A null buffer gives 0 whatever the capacity, even for a list that exists.
    EXPECT_EQ(lookupProcessList(0, 0, nullptr, 1000), 0u);
}

}  // namespace
