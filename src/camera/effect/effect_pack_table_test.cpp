// The effect pack table over writer-made coded tables in a temporary "ROOT:" folder.
#include "camera/effect/effect_pack_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "data/tables/tag_converters.h"
#include "data/tables/tag_tables.h"
#include "system/files/data/coded_file_test_support.h"
#include "testing/coded_file_writer.h"

namespace effect_pack_table_test {
namespace {

using z64test::XmlRow;

// The n-th row text of a tag list's first table.
std::string listTag(vantor::TagList list, int n) {
    const vantor::TagEnumeration& e = vantor::tagEnumeration(list);
    // The result is empty when the list has no table, when n reaches the first table's row count,
    // or when the row itself is null. n must not be negative.
    if (e.tableCount < 1 || n >= e.tables[0].count || e.tables[0].rows[n] == nullptr) return {};
    return e.tables[0].rows[n];
}

XmlRow packRow(const std::string& pack, const std::string& type, const std::string& tag) {
    return {{"pack_no", pack}, {"tag_type", type}, {"tag", tag}};
}

class EffectPackTableTest : public z64test::RootFolderTest {
protected:
    void SetUp() override {
        z64test::RootFolderTest::SetUp();
        // The tags come from the program's own lists, so the tests do not depend on fixed names.
        // Each must convert to 0 or more, because -1 is the key that unknown tags share.
        for (int n = 0; n < 3; ++n) {
            charaTags.push_back(listTag(vantor::TagList::Chara, n));
            eventTags.push_back(listTag(vantor::TagList::Event, n));
            ASSERT_GE(vantor::charaTagToIndex(charaTags.back().c_str()), 0);
            ASSERT_GE(vantor::eventTagToIndex(eventTags.back().c_str()), 0);
        }
    }
    void writeTable(const std::vector<XmlRow>& rows) {
        // The file name is the same on each call, so a second call within a test replaces the
        // table that the next load() reads.
        z64test::writeCodedFile(folder, kEffectPackTableFile,
                                z64test::xmlTableText(rows, "EffPackData", "Data"));
    }
    // n must be 0 to 2, the tags collected in SetUp.
    std::int32_t chara(int n) const { return vantor::charaTagToIndex(charaTags[n].c_str()); }
    std::int32_t event(int n) const { return vantor::eventTagToIndex(eventTags[n].c_str()); }

    std::vector<std::string> charaTags;
    std::vector<std::string> eventTags;
};

TEST_F(EffectPackTableTest, RowsFillTheCharacterAndEventMaps) {
    writeTable({
        packRow("4", "0", charaTags[0]),
        packRow("7", "1", eventTags[0]),
        packRow("9", "0", charaTags[0]),  // the later row wins
        packRow("5", "2", charaTags[1]),  // other tag types are ignored
        packRow("6", "2", eventTags[1]),
        packRow("3", "0", "CHARA_NOBODY_AT_ALL"),  // unknown: stored under -1
        packRow("8", "0", "CHARA_STILL_NOBODY"),
        packRow("2", "1", "EVENT_NEVER_WRITTEN"),
        {{"tag", charaTags[2]}},  // pack 0, a character row
    });
    // A table of its own starts with empty maps and leaves the run's shared table unread for the
    // last test.
    EffectPackTable table;
    ASSERT_TRUE(table.load());

    struct Case {
        bool isChara;
        std::int32_t key;
        std::int32_t pack;
    };
    // Here -1 has two meanings: as a key it finds the last row with an unknown tag, as a result it
    // means that the index has no pack.
    const Case cases[] = {
        {true, chara(0), 9},
        {true, chara(1), -1},
        {true, chara(2), 0},
        {true, -1, 8},
        {false, event(0), 7},
        {false, event(1), -1},
        {false, -1, 2},
        // A character index is not an event index and the other way round.
        {false, event(2), -1},
    };
    for (const Case& c : cases) {
        const std::int32_t pack = c.isChara ? table.packForChara(c.key) : table.packForEvent(c.key);
        EXPECT_EQ(pack, c.pack) << (c.isChara ? "chara " : "event ") << c.key;
    }
    // The character keys are chara(0), chara(2) and -1; the event keys are event(0) and -1. Rows
    // that share a key count once, and rows of type 2 add nothing.
    EXPECT_EQ(table.charaPacks().size(), 3u);
    EXPECT_EQ(table.eventPacks().size(), 2u);
}

TEST_F(EffectPackTableTest, AMissingFileAnswersMinusOneEverywhere) {
    EffectPackTable table;
    EXPECT_FALSE(table.load());
    // The key -1 is included because it could hold a pack if a row with an unknown tag had been
    // read.
    for (const std::int32_t key : {-1, 0, 1, chara(0), event(0), 100000}) {
        EXPECT_EQ(table.packForChara(key), -1) << key;
        EXPECT_EQ(table.packForEvent(key), -1) << key;
    }
}

TEST_F(EffectPackTableTest, AFailedReadKeepsTheMapsAndALaterReadReplacesThem) {
    writeTable({packRow("4", "0", charaTags[0]), packRow("5", "1", eventTags[0])});
    EffectPackTable table;
    ASSERT_TRUE(table.load());

    // A file that decodes but is no XML, then no file at all.
    z64test::writeCodedFile(folder, kEffectPackTableFile, std::string("<Data pack_no=\"1\""));
    EXPECT_FALSE(table.load());
    // The coded table lies on disk under its plain name plus ".e", so that is the file to remove.
    std::string coded = kEffectPackTableFile;
    coded += ".e";
    std::filesystem::remove(folder / coded);
    EXPECT_FALSE(table.load());
    // Both failed reads returned before the maps were cleared, so 4 and 5 from the first table are
    // still there.
    EXPECT_EQ(table.packForChara(chara(0)), 4);
    EXPECT_EQ(table.packForEvent(event(0)), 5);

    writeTable({packRow("6", "0", charaTags[1])});
    ASSERT_TRUE(table.load());
    EXPECT_EQ(table.packForChara(chara(0)), -1);
    // The new file has no event row at all, yet the old event is gone: a good read clears both
    // maps before filling them.
    EXPECT_EQ(table.packForEvent(event(0)), -1);
    EXPECT_EQ(table.packForChara(chara(1)), 6);
}

// The run's table reads the file when first asked for. No other test of this program asks for it.
TEST_F(EffectPackTableTest, TheRunsTableLoadsOnFirstUse) {
    // The table must be on disk before the first instance() call, because that call alone triggers
    // the read.
    writeTable({packRow("1", "0", charaTags[1])});
    const EffectPackTable& table = EffectPackTable::instance();
    EXPECT_EQ(&table, &EffectPackTable::instance());
    EXPECT_EQ(table.packForChara(chara(1)), 1);
    EXPECT_EQ(table.packForChara(chara(0)), -1);
}

}  // namespace
}  // namespace effect_pack_table_test
