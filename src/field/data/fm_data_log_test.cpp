// The field log's 38 entries as given and the lookups by group and key.
#include "field/data/fm_data_log.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/memory/text.h"

namespace fm_data_log_test {

// Checks the field log table against a reference list and checks its lookups by group and key. The
// fixture holds a table of its own for each test and calls load() on it in SetUp. The reference
// rows are in position order, so a row's index is also the position handed to getEntry. Lookup
// results are turned back into positions, which lets a hit and a miss be compared as plain
// numbers.
struct Row {
    std::int32_t key;
    const char* text;  // UTF-8
};

// Keys start again at 0 in several groups: key 0 stands at positions 0, 13, 23 and 37. A key
// therefore identifies an entry only together with its group, and the order of the rows must not
// change.
const Row kRows[38] = {
    {0, "を採取しました"},
    {1, "を発見しました"},
    {2, "を発見しました"},
    {3, "を発見しました"},
    {4, "を発見しました"},
    {5, "を発見しました"},
    {6, "を発見しました"},
    {7, "を発見しました"},
    {8, "を発見しました"},
    {9, "を発見しました"},
    {10, "を発見しました"},
    {11, "を発見しました"},
    {12, "を発見しました"},
    {0, "拠点のヘルプが追加されました"},
    {1, "カゴ・コンテナのヘルプが追加されました"},
    {2, "探索のヘルプが追加されました"},
    {3, "探索のヘルプが追加されました"},
    {4, "錬金術のヘルプが追加されました"},
    {5, "錬金術のヘルプが追加されました"},
    {6, "戦闘のヘルプが追加されました"},
    {7, "戦闘のヘルプが追加されました"},
    {8, "このヘルプが出たらバグです"},
    {-1, "課題が更新されました"},
    {0, "遺物を発見しました"},
    {1, "強敵に遭遇しました"},
    {2, "採取分担を実行しました"},
    {3, "採取変異が発生しました"},
    {4, "希少材料が手に入りやすくなりました"},
    {5, "遺物変異が発生しました"},
    {6, "戦闘変異が発生しました"},
    {7, "土地変異が発生しました"},
    {8, "報告変異が発生しました"},
    {9, "前時代の資料を発見しました"},
    {-1, "水源を調査しました。"},
    {-1, "全ての水源の調査が完了しました。"},
    {-1, "ランドマークを発見しました"},
    {-1, "ライフタスクを完了しました"},
    {0, "掃除を完了しました"},
};

class FMDataLogTest : public ::testing::Test {
protected:
    void SetUp() override { table.load(); }
    // The position of a found entry, -1 for null.
    std::int32_t positionOf(const FieldLogEntry* entry) const {
        // The subtraction gives a position only for a pointer into this table's own entry array.
        return entry == nullptr ? -1 : static_cast<std::int32_t>(entry - table.getEntry(0));
    }
    FMDataLog table;
};

TEST_F(FMDataLogTest, EntriesAreTheGivenOnesAndLoadingTwiceKeepsThem) {
    EXPECT_EQ(FMDataLog::instance(), &table);
    // The first pass looks at the state after SetUp's load, the second at the state after the load
    // that ends the first pass.
    for (int pass = 0; pass < 2; ++pass) {
        for (std::int32_t n = 0; n < 38; ++n) {
            const FieldLogEntry* entry = table.getEntry(n);
            ASSERT_NE(entry, nullptr) << n;
            // The table's texts are in code page 932 and the rows in UTF-8, so the text is
            // converted before the comparison.
            EXPECT_EQ(vantor::shiftJisToUtf8(entry->text), kRows[n].text) << n;
            EXPECT_EQ(entry->key, kRows[n].key) << n;
            EXPECT_EQ(entry->reserved, -1) << n;
        }
        table.load();
    }
    // 38 is one past the last position and -1 one before the first.
    EXPECT_EQ(table.getEntry(38), nullptr);
    EXPECT_EQ(table.getEntry(-1), nullptr);
}

TEST_F(FMDataLogTest, GroupLookupsTakeTheFirstEntryWithTheKey) {
    struct Case {
        FieldLogGroup group;
        std::int32_t key;
        std::int32_t position;
    };
    // An expected position of -1 means no match. Item key 13 must miss although position 13
    // exists, because the search stays inside the group. Water source key -1 is held by positions
    // 33 and 34, and the first one is expected.
    const Case cases[] = {
        {FieldLogGroup::item, 0, 0},         {FieldLogGroup::item, 12, 12},
        {FieldLogGroup::item, 13, -1},       {FieldLogGroup::item, -1, -1},
        {FieldLogGroup::help, 0, 13},        {FieldLogGroup::help, 3, 16},
        {FieldLogGroup::help, 8, 21},        {FieldLogGroup::help, 9, -1},
        {FieldLogGroup::discovery, 0, 23},   {FieldLogGroup::discovery, 9, 32},
        {FieldLogGroup::discovery, 10, -1},  {FieldLogGroup::waterSource, -1, 33},
        {FieldLogGroup::waterSource, 0, -1}, {FieldLogGroup::lifeTask, -1, 36},
        {FieldLogGroup::lifeTask, 0, -1},    {FieldLogGroup::cleaning, 0, 37},
        {FieldLogGroup::cleaning, -1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(positionOf(table.findInGroup(c.group, c.key)), c.position)
            << static_cast<int>(c.group) << " " << c.key;

    EXPECT_EQ(vantor::shiftJisToUtf8(table.findInGroup(FieldLogGroup::item, 0)->text),
              "を採取しました");
    EXPECT_EQ(vantor::shiftJisToUtf8(table.findInGroup(FieldLogGroup::item, 12)->text),
              "を発見しました");
    // The help pages of keys 2 and 3, 4 and 5, 6 and 7 share their text.
    for (const std::int32_t key : {2, 4, 6})
        EXPECT_STREQ(table.findInGroup(FieldLogGroup::help, key)->text,
                     table.findInGroup(FieldLogGroup::help, key + 1)->text)
            << key;
}

}  // namespace fm_data_log_test
