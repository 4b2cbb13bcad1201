// The item and effect records as read from coded tables: columns, tag conversions, defaults,
// slots and lines.
#include "data/items/item_records.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "data/items/item_data.h"
#include "data/items/item_data_test_support.h"
#include "data/tables/tag_converters.h"
#include "data/tables/tag_tables.h"

namespace {

using item_data_test::kEffectFile;
using item_data_test::kItemFile;
using vantor::ItemData;
using vantor::ItemEffectEntry;
using vantor::ItemEffectRecord;
using vantor::ItemRecord;

// Writes small item and effect tables, loads them through the store and compares the resulting
// records with hand-worked values. Each test writes its file first, then loads that one table by
// number, then fetches rows by id, where the id is the row's position in the written list. Tags
// whose numbering belongs to the content are looked up at run time, so those expectations follow
// the content list or fall back to -1. The two fetch helpers report a missing row as a failure and
// hand back a default record, which lets the remaining checks run.
class ItemRecordsTest : public item_data_test::ItemStoreTest {
protected:
    // Uses EXPECT because googletest's ASSERT macros return without a value and so cannot stand in
    // a function that returns one.
    const ItemRecord& item(std::int32_t id) {
        const ItemRecord* record = ItemData::getItem(id);
        EXPECT_NE(record, nullptr) << id;
        // Static, because the function returns a reference that must outlive the call.
        static const ItemRecord none;
        return record != nullptr ? *record : none;
    }
    const ItemEffectRecord& effect(std::int32_t id) {
        const ItemEffectRecord* record = ItemData::getEffect(id);
        EXPECT_NE(record, nullptr) << id;
        static const ItemEffectRecord none;
        return record != nullptr ? *record : none;
    }
};

// The content's name-convention tag of a row, or a tag of no row when there is no content.
const char* nameConventionTagOfRow(std::int32_t row) {
    const vantor::TagEnumeration* list = vantor::contentTags(vantor::TagList::NameConvention);
    // The order of the tests matters: the list pointer is checked before tableCount, and
    // tableCount before the first table is read. A count equal to row is too small as well, since
    // rows are numbered from 0.
    if (list == nullptr || list->tableCount == 0 || list->tables[0].count <= row) {
        return "ITEM_NAME_CONVENTION_UNKNOWN";
    }
    return list->tables[0].rows[row];
}

// Compares field by field, so a failure names the field that differs. Expected entries are written
// in the order kind, attribute, min, max, min2, max2.
void expectLine(const ItemEffectEntry& line, const ItemEffectEntry& expected) {
    EXPECT_EQ(line.kind, expected.kind);
    EXPECT_EQ(line.attribute, expected.attribute);
    EXPECT_EQ(line.min, expected.min);
    EXPECT_EQ(line.max, expected.max);
    EXPECT_EQ(line.min2, expected.min2);
    EXPECT_EQ(line.max2, expected.max2);
}

// Row 0 fills nearly every column, mostly with differing values, so two swapped bindings would
// show. The later rows each isolate one case: a single category, tags that must not match, a
// single member flag and no columns at all.
TEST_F(ItemRecordsTest, ItemColumnsAndTagsBecomeTheRecord) {
    const char* const kNameConventionTag = nameConventionTagOfRow(3);
    writeTable(kItemFile, {
                              // 0: every column
                              {{"ItemName", "Crimson Ore"},
                               {"ImageNo", "17"},
                               {"AbcOrder", "230"},
                               {"cost", "1200"},
                               {"indeterminacyName", "Red Stone?"},
                               {"UseType", "ITEM_USE_CATALYST"},
                               {"base", "ITEM_KIND_MIX"},
                               {"level", "31"},
                               {"equipCost", "4"},
                               {"rarity", "ITEM_RARITY_NORMAl"},
                               {"potentialCount", "2"},
                               {"shapeType", "ITEM_SHAPE_TYPE_2_1"},
                               {"baseSize", "5"},
                               {"qualityName", "ITEM_QUALITY_NAME_TYPE_17"},
                               {"sizeName", "ITEM_SIZE_NAME_TYPE_1"},
                               {"nameConventionTag", kNameConventionTag},
                               {"color", "ITEM_MAT_COLOR_GREEN"},
                               {"category_00", "ITEM_CATEGORY_ORE"},
                               {"category_01", "ITEM_CATEGORY_KEY"},
                               {"category_02", "ITEM_CATEGORY_PLANT"},
                               {"category_03", "ITEM_CATEGORY_BOGUS"},
                               {"reasonable_00", "10"},
                               {"reasonable_01", "-20"},
                               {"reasonable_02", "30"},
                               {"reasonable_03", "40"},
                               {"PC00", "true"},
                               {"PC01", "false"},
                               {"PC02", "FALSE"},
                               {"PC08", "1"},
                               {"strengthening", "6"},
                               {"HP", "1"},
                               {"MP", "2"},
                               {"LP", "3"},
                               {"ATK", "4"},
                               {"DEF", "5"},
                               {"SPD", "6"},
                               {"DamageMin", "7"},
                               {"DamageMax", "8"},
                               {"DOLL_TENDENCY_WISE", "9"},
                               {"DOLL_TENDENCY_CUTE", "10"},
                               {"DOLL_TENDENCY_BRAVE", "11"},
                               {"DOLL_TENDENCY_FOOL", "-12"}},
                              // 1: one category only
                              {{"category_00", "ITEM_CATEGORY_LIQUID"}, {"reasonable_00", "15"}},
                              // 2: rarity spelled in capitals throughout, use "ITEM_USE_NONE"
                              {{"rarity", "ITEM_RARITY_NORMAL"}, {"UseType", "ITEM_USE_NONE"}},
                              // 3: PC03 alone
                              {{"PC03", "true"}},
                              // 4: nothing at all
                              {},
                          });
    // Table 0 is the item table. These are ASSERTs because every later check reads the loaded
    // rows.
    ASSERT_TRUE(ItemData::loadTable(0));
    // The row without any column counts too; if it were dropped, ids after such a row would shift.
    ASSERT_EQ(vantor::itemData().items.size(), 5u);

    const ItemRecord& full = item(0);
    EXPECT_EQ(full.ItemName, "Crimson Ore");
    EXPECT_EQ(full.indeterminacyName, "Red Stone?");
    EXPECT_EQ(full.ImageNo, 17);
    EXPECT_EQ(full.AbcOrder, 230);
    EXPECT_EQ(full.cost, 1200);
    EXPECT_EQ(full.UseType, 10);
    EXPECT_EQ(full.level, 31);
    EXPECT_EQ(full.equipCost, 4);
    EXPECT_EQ(full.potentialCount, 2);
    EXPECT_EQ(full.baseSize, 5);
    // The tag columns go through their own converters.
    EXPECT_EQ(full.base, 1);
    // The tag in row 0 ends in a lower-case letter and converts to 0, while row 2 spells it in
    // capitals throughout and gets -1: matching depends on case.
    EXPECT_EQ(full.rarity, 0);
    EXPECT_EQ(full.shapeType, 8);
    EXPECT_EQ(full.qualityName, 17);
    EXPECT_EQ(full.sizeName, 1);
    EXPECT_EQ(full.color, 2);
    // Name conventions are content: whatever row the content list gives the tag.
    const vantor::TagEnumeration* conventions =
        vantor::contentTags(vantor::TagList::NameConvention);
    // Row 3 of the content's first table has the number base + 3. With the fallback tag the
    // converter finds no row and -1 is expected. Wrapping the tag in std::string makes this a
    // comparison of text, not of pointers.
    EXPECT_EQ(full.nameConventionTag,
              std::string(kNameConventionTag) != "ITEM_NAME_CONVENTION_UNKNOWN"
                  ? conventions->tables[0].base + 3
                  : -1);
    // The last slot holds "ITEM_CATEGORY_BOGUS", which converts to -1, yet its value 40 below is
    // still read: an unknown category does not clear the number beside it.
    const std::int32_t categories[] = {4, 29, 0, -1};
    const std::int32_t values[] = {10, -20, 30, 40};
    for (std::int32_t slot = 0; slot < 4; ++slot) {
        EXPECT_EQ(full.category(slot), categories[slot]) << slot;
        EXPECT_EQ(full.reasonable(slot), values[slot]) << slot;
    }
    EXPECT_EQ(full.category_00, 4);
    EXPECT_EQ(full.category_03, -1);
    EXPECT_EQ(full.reasonable_01, -20);
    // One step past either end of the slot range gives the defaults, -1 for the category and 0 for
    // its value.
    EXPECT_EQ(full.category(-1), -1);
    EXPECT_EQ(full.category(4), -1);
    EXPECT_EQ(full.reasonable(-1), 0);
    EXPECT_EQ(full.reasonable(4), 0);
    // Member 0 is set by "true" and member 8 by "1". Members 1 and 2 are written as "false" and
    // "FALSE", and members 3 to 7 have no column and keep their default.
    const bool equip[] = {true, false, false, false, false, false, false, false, true};
    for (std::int32_t m = 0; m < 9; ++m) EXPECT_EQ(full.equippableBy(m), equip[m]) << m;
    EXPECT_EQ(full.strengthening, 6);
    // The file gives these eight columns the values 1 to 8 in this order, so index i must hold i +
    // 1; DEF at index 4 holds 5.
    const std::int32_t params[] = {full.HP,  full.MP,  full.LP,        full.ATK,
                                   full.DEF, full.SPD, full.DamageMin, full.DamageMax};
    for (std::int32_t i = 0; i < 8; ++i) EXPECT_EQ(params[i], i + 1) << i;
    EXPECT_EQ(full.DOLL_TENDENCY_WISE, 9);
    EXPECT_EQ(full.DOLL_TENDENCY_CUTE, 10);
    EXPECT_EQ(full.DOLL_TENDENCY_BRAVE, 11);
    EXPECT_EQ(full.DOLL_TENDENCY_FOOL, -12);

    const ItemRecord& single = item(1);
    EXPECT_EQ(single.category_00, 5);
    // Slots without columns keep both defaults and are not filled from slot 0.
    for (std::int32_t slot = 1; slot < 4; ++slot) {
        EXPECT_EQ(single.category(slot), -1) << slot;
        EXPECT_EQ(single.reasonable(slot), 0) << slot;
    }
    EXPECT_EQ(single.reasonable_00, 15);

    EXPECT_EQ(item(2).rarity, -1);
    // "ITEM_USE_NONE" has no number of its own and ends up like an empty cell.
    EXPECT_EQ(item(2).UseType, -1);

    // Runs from -1 to 9, so both out-of-range neighbours are checked along with the nine members.
    for (std::int32_t m = -1; m <= 9; ++m) EXPECT_EQ(item(3).equippableBy(m), m == 3) << m;

    const ItemRecord& empty = item(4);
    EXPECT_EQ(empty.ItemName, "");
    EXPECT_EQ(empty.indeterminacyName, "");
    EXPECT_EQ(empty.cost, 0);
    EXPECT_EQ(empty.level, 0);
    EXPECT_EQ(empty.DamageMax, 0);
    // All twelve tag columns must come out as -1, unlike the plain numbers above, which stay 0. A
    // 0 here would name a real entry of the tag's family.
    for (std::int32_t tag :
         {empty.UseType, empty.base, empty.rarity, empty.shapeType, empty.qualityName,
          empty.sizeName, empty.nameConventionTag, empty.color, empty.category_00,
          empty.category_01, empty.category_02, empty.category_03}) {
        EXPECT_EQ(tag, -1);
    }
    for (std::int32_t m = 0; m < 9; ++m) EXPECT_FALSE(empty.equippableBy(m)) << m;
}

// Covers the parameter cells, which accept either a number or a tag, and the way line() gathers
// one half of the record's columns.
TEST_F(ItemRecordsTest, EffectColumnsParameterCellsAndLines) {
    // Sound effects are content: take the tag of row 5 of the list, whatever it is named.
    const vantor::TagEnumeration* ses = vantor::contentTags(vantor::TagList::Se);
    // The count must exceed 5 before row 5 is read. The std::string keeps the tag alive while the
    // table is written from its c_str().
    const std::string seTag = ses != nullptr && ses->tableCount > 0 && ses->tables[0].count > 5
                                  ? ses->tables[0].rows[5]
                                  : "SE_UNKNOWN";
    const std::int32_t seValue =
        ses != nullptr && seTag != "SE_UNKNOWN" ? ses->tables[0].base + 5 : -1;
    writeTable(kEffectFile, {
                                // 0: both lines, every kind of parameter cell
                                {{"ItemEffectName", "Flame Burst"},
                                 {"HitSE", seTag.c_str()},
                                 {"g_tag", "ITEM_EFF_GROUP_INCREASE_DAMAGE"},
                                 {"value", "35"},
                                 {"actTag", "ACT_MIX_ADD_CATEGORY"},
                                 {"attributeTag", "ATT_A_FIRE"},
                                 {"min_1", "ITEM_CATEGORY_ORE"},
                                 {"max_1", "12"},
                                 {"min_2", ""},
                                 {"actTag2", "ACT_MIX_PLUS_CATEGORY_VALUE"},
                                 {"attributeTag2", "ATT_A_ICE"},
                                 {"min_3", "-3"},
                                 {"max_3", "ITEM_USE_CATALYST"},
                                 {"min_4", "NOT_A_TAG"},
                                 {"max_4", "7abc"}},
                                // 1: no action tags, parameters only
                                {{"ItemEffectName", "Quiet"},
                                 {"min_1", "5"},
                                 {"max_1", "9"},
                                 {"min_3", "ITEM_CATEGORY_KEY"}},
                                // 2: nothing at all
                                {},
                            });
    // Effects are table 2 of the store.
    ASSERT_TRUE(ItemData::loadTable(2));
    ASSERT_EQ(vantor::itemData().effects.size(), 3u);

    const ItemEffectRecord& full = effect(0);
    EXPECT_EQ(full.ItemEffectName, "Flame Burst");
    EXPECT_EQ(full.value, 35);
    EXPECT_EQ(full.HitSE, seValue);
    EXPECT_EQ(full.g_tag, 2);
    // A parameter cell may hold a tag, here "ITEM_CATEGORY_ORE" for 4, or plain digits, as "12"
    // does in the next one.
    EXPECT_EQ(full.min_1, 4);
    EXPECT_EQ(full.max_1, 12);
    // An empty cell (min_2) and a column that is not there (max_2) both give -1.
    EXPECT_EQ(full.min_2, -1);
    EXPECT_EQ(full.max_2, -1);
    // Negative numbers are kept as written, so a value below 0 does not by itself mean an empty
    // cell.
    EXPECT_EQ(full.min_3, -3);
    // Parameter tags are not limited to categories: "ITEM_USE_CATALYST" gives 10, the same number
    // the item table's use column gets.
    EXPECT_EQ(full.max_3, 10);
    // Text that is neither a known tag nor begins with a number gives -1, whereas "7abc" in max_4
    // keeps its leading digits and gives 7.
    EXPECT_EQ(full.min_4, -1);
    EXPECT_EQ(full.max_4, 7);
    EXPECT_EQ(full.actTag, 338);
    EXPECT_EQ(full.actTag2, 339);
    // The first 4 is the attribute from "ATT_A_FIRE"; the second is min_1, the number of the ore
    // category. The two closing -1 values are the empty min_2 and the absent max_2.
    expectLine(full.line(0), {338, 4, 4, 12, -1, -1});
    expectLine(full.line(1), {339, 5, -3, 10, -1, 7});
    expectLine(full.line(2), {});
    expectLine(full.line(-1), {});

    // Without "actTag" a row has no line 1, whatever its parameters hold.
    const ItemEffectRecord& quiet = effect(1);
    EXPECT_EQ(quiet.actTag, -1);
    EXPECT_EQ(quiet.actTag2, -1);
    // line() does not blank the parameters of such a row: 5 and 9 still come through, and only the
    // kind of -1 marks the line as absent. Code that uses a line has to look at its kind first.
    expectLine(quiet.line(0), {-1, -1, 5, 9, -1, -1});
    // The 29 comes from "ITEM_CATEGORY_KEY" in min_3, converted although the row has no second
    // action.
    expectLine(quiet.line(1), {-1, -1, 29, -1, -1, -1});

    const ItemEffectRecord& empty = effect(2);
    EXPECT_EQ(empty.ItemEffectName, "");
    EXPECT_EQ(empty.value, 0);
    EXPECT_EQ(empty.HitSE, -1);
    EXPECT_EQ(empty.g_tag, -1);
    // With no columns at all, both lines equal a default entry, the same result an out-of-range
    // line number gives.
    expectLine(empty.line(0), {});
    expectLine(empty.line(1), {});
}

}  // namespace
