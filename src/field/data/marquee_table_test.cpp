// The marquee table's read: short kind names, full event names, the last row of a kind
// winning, unknown and over-long kinds, entries made by a lookup, a missing table.
#include "field/data/marquee_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/tables/tag_converters.h"
#include "data/tables/tag_tables.h"
#include "system/files/data/coded_file_test_support.h"
#include "testing/coded_file_writer.h"
#include "testing/known_answer.h"

namespace fm_marquee_table_test {

// The name of the n-th event.
std::string eventName(int n) {
    // The name comes from the event list itself, so the tests need not spell one out. The index is
    // not checked: n must be a row of the list's first table.
    return vantor::tagEnumeration(vantor::TagList::Event).tables[0].rows[n];
}

// Writes marquee files under the test's root folder for the shared MarqueeTable to read. TearDown
// frees that table so that entries and the loaded flag do not carry over into the next test.
class MarqueeTableTest : public z64test::RootFolderTest {
protected:
    void TearDown() override {
        MarqueeTable::destroy();
        z64test::RootFolderTest::TearDown();
    }
    void writeTable(const std::vector<z64test::XmlRow>& rows) {
        z64test::writeCodedFile(folder, MarqueeTable::kFile,
                                z64test::xmlTableText(rows, "Marquee", "Data"));
    }
};

TEST(MarqueeShortTag, ConvertsShortNamesOnly) {
    // The five kinds come first, then names that must give -1. The 52 letters pass the length
    // check and fail only as an unknown name, while the 4000 are stopped by their length.
    const struct {
        std::string name;
        std::int32_t kind;
    } cases[] = {
        {"EV_CLEAR", 0},
        {"QUEST_CLEAR", 1},
        {"RUMOR_END", 2},
        {"LEARN_RECIPE", 3},
        {"EM_EVENT_START", 4},
        {"FM_MARQUEE_EV_CLEAR", -1},  // the full name gets the prefix twice
        {"ev_clear", -1},
        {"", -1},
        {std::string(52, 'A'), -1},
        {std::string(4000, 'A'), -1},
    };
    for (const auto& c : cases) EXPECT_EQ(marqueeShortTagToIndex(c.name.c_str()), c.kind) << c.name;
    // Tested apart from the list, whose names are std::string and cannot hold a null.
    EXPECT_EQ(marqueeShortTagToIndex(nullptr), -1);
}

TEST_F(MarqueeTableTest, ReadsRowsByKindTheLastOfAKindWinning) {
    // Two different events, so that a mix-up of the start and end columns, or of the first and
    // second row, shows in the indices.
    const std::string start = eventName(3);
    const std::string end = eventName(7);
    writeTable({
        {{"FM_MARQUEE_TAG", "EV_CLEAR"}, {"Message", "Cleared %s"}, {"Num", "5"}},
        {{"FM_MARQUEE_TAG", "QUEST_CLEAR"},
         {"sEventTag", start},
         {"fEventTag", end},
         {"Message", "first"},
         {"Num", "1"}},
        {{"FM_MARQUEE_TAG", "QUEST_CLEAR"},
         {"sEventTag", end},
         {"Message", "second"},
         {"Num", "9"}},
        {{"FM_MARQUEE_TAG", "NOT_A_KIND"}, {"Message", "a"}, {"Num", "3"}},
        {{"FM_MARQUEE_TAG", "FM_MARQUEE_RUMOR_END"}, {"Message", "b"}, {"Num", "4"}},
        {{"FM_MARQUEE_TAG", "LEARN_RECIPE"}, {"sEventTag", "EVENT_NOT_THERE"}, {"Message", "c"}},
        // Too long for the kind's format: dropped, not landed on -1.
        {{"FM_MARQUEE_TAG", std::string(53, 'Q')}, {"Message", "long"}, {"Num", "8"}},
    });
    MarqueeTable* table = MarqueeTable::instance();
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(table->load());
    EXPECT_TRUE(table->isLoaded());
    // Seven rows leave four entries: kind 0, kind 1 from two rows, -1 from two rows, and kind 3.
    // The over-long name adds none.
    ASSERT_EQ(table->entries().size(), 4u);

    const MarqueeEntry* clear = table->find(0);
    ASSERT_NE(clear, nullptr);
    // The row has no event columns, and an absent name converts to -1 like an unknown one.
    EXPECT_EQ(clear->startEvent, -1);
    EXPECT_EQ(clear->endEvent, -1);
    EXPECT_EQ(clear->message, "Cleared %s");
    EXPECT_EQ(clear->num, 5);

    const MarqueeEntry* quest = table->find(1);
    ASSERT_NE(quest, nullptr);
    // The second row gives as its start the event that was the first row's end, so this index can
    // only come from the second row.
    EXPECT_EQ(quest->startEvent, vantor::eventTagToIndex(end.c_str()));
    EXPECT_EQ(quest->endEvent, -1);  // the second row had none
    EXPECT_EQ(quest->message, "second");
    EXPECT_EQ(quest->num, 9);

    // Both unknown kinds share -1; the later row is kept.
    const MarqueeEntry* unknown = table->find(-1);
    ASSERT_NE(unknown, nullptr);
    // The over-long row comes later in the file with the message "long"; had it landed on -1, it
    // would have replaced this one.
    EXPECT_EQ(unknown->message, "b");
    EXPECT_EQ(unknown->num, 4);

    const MarqueeEntry* recipe = table->find(3);
    ASSERT_NE(recipe, nullptr);
    // The event name in this row is unknown, which gives -1 without dropping the row.
    EXPECT_EQ(recipe->startEvent, -1);
    EXPECT_EQ(recipe->num, 0);
    // The row with the full name FM_MARQUEE_RUMOR_END did not reach kind 2, and asking with find()
    // does not make an entry.
    EXPECT_EQ(table->find(2), nullptr);
}

TEST_F(MarqueeTableTest, ALookupWithoutARowMakesAZeroedEntry) {
    writeTable({{{"FM_MARQUEE_TAG", "EV_CLEAR"}, {"Message", "x"}, {"Num", "5"}}});
    MarqueeTable* table = MarqueeTable::instance();
    ASSERT_TRUE(table->load());
    // Asked before entryOf() so that the entry seen below is known to be made by that call.
    EXPECT_EQ(table->find(4), nullptr);
    MarqueeEntry& made = table->entryOf(4);
    EXPECT_EQ(made.startEvent, -1);
    EXPECT_EQ(made.endEvent, -1);
    EXPECT_TRUE(made.message.empty());
    EXPECT_EQ(made.num, 0);
    // The same address shows that entryOf() put the entry into the table and did not return a
    // temporary one.
    EXPECT_EQ(table->find(4), &made);
    EXPECT_EQ(&table->entryOf(0), table->find(0));
}

TEST_F(MarqueeTableTest, AMissingOrDamagedTableLeavesNoEntries) {
    MarqueeTable* table = MarqueeTable::instance();
    // No file has been written yet, so this is the missing table.
    EXPECT_FALSE(table->load());
    EXPECT_TRUE(table->entries().empty());
    // The kind column alone is enough for a row to make an entry.
    writeTable({{{"FM_MARQUEE_TAG", "EV_CLEAR"}}});
    ASSERT_TRUE(table->load());
    EXPECT_EQ(table->entries().size(), 1u);
    for (const char* text : {"<?xml version=\"1.0\"?>\n", "<Marquee><Data Num="}) {
        // One text lacks a root element and the other ends inside an attribute; each must also
        // clear what the good load above left.
        z64test::writeCodedFile(folder, MarqueeTable::kFile, std::string(text));
        EXPECT_FALSE(table->load()) << text;
        EXPECT_FALSE(table->isLoaded());
        EXPECT_TRUE(table->entries().empty());
    }
}

TEST_F(MarqueeTableTest, TheSampleFileHoldsTheFiveKindsAlwaysPosted) {
    std::filesystem::path name(MarqueeTable::kFile);
    // Appends to the file name itself, giving Marquee.xml.e in the same folder.
    name += ".e";
    std::filesystem::create_directories((folder / name).parent_path());
    std::filesystem::copy_file(z64test::sourceRoot() / "sample-data" / name, folder / name);
    MarqueeTable* table = MarqueeTable::instance();
    ASSERT_TRUE(table->load());
    // Together with the lookups of kinds 0 to 4 below, a size of five rules out any other key,
    // including -1 for a name that does not convert.
    ASSERT_EQ(table->entries().size(), 5u);
    for (std::int32_t kind = 0; kind < 5; ++kind) {
        const MarqueeEntry* entry = table->find(kind);
        ASSERT_NE(entry, nullptr) << kind;
        // With neither event set, the kind has no window bound to events.
        EXPECT_EQ(entry->startEvent, -1);
        EXPECT_EQ(entry->endEvent, -1);
        EXPECT_NE(entry->message.find("%s"), std::string::npos) << kind;
    }
}

}  // namespace fm_marquee_table_test
