// Traits on items, quality and size names, name parts and their layout, mix names, the book
// lookups and the material property condition.
#include "data/items/item_names.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "data/items/item_data.h"
#include "data/items/item_data_test_support.h"
#include "data/tables/tag_tables.h"
#include "testing/coded_file_writer.h"

namespace {

using vantor::ItemData;
using z64test::XmlRow;

// The item tag of id n from the content list ("" when the list is missing).
std::string namesTestItemTag(std::int32_t id) {
    // Without a list the result is an empty string, which the callers take as the sign to skip
    // their test.
    const vantor::TagEnumeration* ids = vantor::contentTags(vantor::TagList::Item);
    if (ids == nullptr) return "";
    for (std::int32_t t = 0; t < ids->tableCount; ++t) {
        const vantor::TagTable& table = ids->tables[t];
        // The lower bound is tested first, so the difference is a valid, non-negative row index.
        // Each table covers the ids from base up to, but not including, base + count.
        if (id >= table.base && id - table.base < table.count) return table.rows[id - table.base];
    }
    return "";
}

// Adds nothing to its base and only gives the suite its name. The tests share one pattern: write
// the XML tables needed, load them by number, then query. Number 0 is items, 3 traits, 4 material
// properties, 5 books, 6 mix names, and 7 to 9 the other naming tables.
class ItemNamesTest : public item_data_test::ItemStoreTest {};

TEST_F(ItemNamesTest, TraitsSitOnTheKindsTheirFlagsStandFor) {
    // Items of kinds 0..13 in id order, then one without a kind.
    std::vector<XmlRow> items;
    // Each kind is written at the row of its own number, so the item ids below can be read as kind
    // numbers. Reordering this list would break kindOfFlag.
    const char* kinds[] = {"ITEM_KIND_MATERIAL",  "ITEM_KIND_MIX",       "ITEM_KIND_ATTACK",
                           "ITEM_KIND_HEAL",      "ITEM_KIND_SUPPORT",   "ITEM_KIND_FIELD",
                           "ITEM_KIND_EQUIPMENT", "ITEM_KIND_IMPORTANT", "ITEM_KIND_BOOK",
                           "ITEM_KIND_ITEM",      "ITEM_KIND_WEAPON",    "ITEM_KIND_ARMOR",
                           "ITEM_KIND_ACCESSORY", "ITEM_KIND_MACHINE"};
    for (const char* kind : kinds) items.push_back({{"base", kind}});
    items.push_back({});
    writeTable(item_data_test::kItemFile, items);
    // Trait n has only flag n set; trait 10 none; trait 11 supEne and wep.
    const char* flags[] = {"mix", "atk", "heal", "supEne", "supPar",
                           "wep", "arm", "acc",  "mat",    "etc"};
    std::vector<XmlRow> traits;
    for (const char* flag : flags) traits.push_back({{flag, "true"}});
    traits.push_back({});
    traits.push_back({{"supEne", "true"}, {"wep", "true"}});
    writeTable("Saves/item/item_potential.xml", traits);
    ASSERT_TRUE(ItemData::loadTable(0));
    ASSERT_TRUE(ItemData::loadTable(3));

    // Entry n is the one kind that trait n accepts: trait 5 (wep) goes with kind 10, trait 8 (mat)
    // with kind 0. The flags atk and supEne both lead to kind 2.
    const std::int32_t kindOfFlag[10] = {1, 2, 3, 2, 4, 10, 11, 12, 0, 5};
    for (std::int32_t trait = 0; trait < 10; ++trait) {
        for (std::int32_t item = 0; item <= 14; ++item) {
            // Compares the answer for all 150 pairs, so a trait that accepts too much fails just
            // like one that accepts too little.
            EXPECT_EQ(vantor::traitAllowedForItem(trait, item), item == kindOfFlag[trait])
                << "trait " << trait << " item " << item;
        }
    }
    // Only supEne: attack yes, support no.
    EXPECT_TRUE(vantor::traitAllowedForItem(3, 2));
    EXPECT_FALSE(vantor::traitAllowedForItem(3, 4));
    for (std::int32_t item = 0; item <= 14; ++item) {
        EXPECT_FALSE(vantor::traitAllowedForItem(10, item));
        // Several flags widen the choice: with supEne and wep, either kind is enough. A trait
        // without flags fits no item at all.
        EXPECT_EQ(vantor::traitAllowedForItem(11, item), item == 2 || item == 10);
    }
    // Ids outside the tables or past the rows read.
    for (const auto& [trait, item] : std::vector<std::pair<std::int32_t, std::int32_t>>{
             {-1, 2}, {733, 2}, {12, 2}, {3, -1}, {3, 15}, {3, 947}}) {
        // Traits 0..11 and items 0..14 were written, so 12 and 15 are the first ids without a row.
        EXPECT_FALSE(vantor::traitAllowedForItem(trait, item)) << trait << " " << item;
    }
}

TEST_F(ItemNamesTest, QualityNamePairFollowsThresholdsInOrder) {
    vantor::ItemQualityNameType rising;
    // Evenly ordered thresholds for the boundary cases: 40 already reaches pair 1, while 39.9
    // stays at 0, and 199.99 stays at 3.
    rising.Th0 = 0, rising.Th1 = 40, rising.Th2 = 80, rising.Th3 = 120, rising.Th4 = 200;
    vantor::ItemQualityNameType falling;
    // Later thresholds lie below the first, which shows that the search stops at the first miss. A
    // quality of 20 stays at pair 0 although it exceeds 10, while 50 passes all five and ends at
    // 4.
    falling.Th0 = 50, falling.Th1 = 10, falling.Th2 = 10, falling.Th3 = 10, falling.Th4 = 10;
    // Every ordered comparison with NaN is false, so the search ends before the first pair is
    // passed and 0 is expected.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const vantor::ItemQualityNameType* type;
        float quality;
        std::int32_t pair;
    } cases[] = {
        {&rising, 80.0f, 2},  {&rising, 39.9f, 0},   {&rising, 999.0f, 4}, {&rising, 0.0f, 0},
        {&rising, 40.0f, 1},  {&rising, 199.99f, 3}, {&rising, 200.0f, 4}, {&rising, -5.0f, 0},
        {&falling, 20.0f, 0}, {&falling, 50.0f, 4},  {&rising, nan, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quality);
        EXPECT_EQ(vantor::qualityNamePair(*c.type, c.quality), c.pair);
    }
}

TEST_F(ItemNamesTest, ItemsNameTheirQualitySizeAndParts) {
    // Item 0 points at type 1, not 0, so a lookup that ignored the type number would return the
    // texts "a" or "x" of the first rows. Item 1 names no types and covers the empty answers.
    writeTable(item_data_test::kItemFile, {{{"ItemName", "Stone"},
                                            {"qualityName", "ITEM_QUALITY_NAME_TYPE_1"},
                                            {"sizeName", "ITEM_SIZE_NAME_TYPE_1"}},
                                           {{"ItemName", "Leaf"}}});
    writeTable("Saves/item/item_quality_name_type.xml", {{{"ptn00", "a"}, {"Th0", "0"}},
                                                         {{"ptn00", "poor"},
                                                          {"Th0", "0"},
                                                          {"ptn01", "fair"},
                                                          {"Th1", "40"},
                                                          {"ptn02", "good"},
                                                          {"Th2", "80"},
                                                          {"ptn03", "great"},
                                                          {"Th3", "120"},
                                                          {"ptn04", "best"},
                                                          {"Th4", "200"}}});
    writeTable("Saves/item/item_size_name_type.xml",
               {{{"size0", "x"}}, {{"size0", "tiny"}, {"size8", "huge"}}});
    // The trailing spaces are part of the texts, as composing adds none. The suffix "unused" and
    // the prefix "no" must not turn up in a composed name, because each row is used for one side
    // only.
    writeTable("Saves/item/nameConvention.xml", {{{"prefix", "Big "}, {"suffix", "unused"}},
                                                 {{"prefix", "no"}, {"suffix", "Red "}}});
    for (std::int32_t n : {0, 7, 8, 9}) ASSERT_TRUE(ItemData::loadTable(n)) << n;

    // 80 equals the third threshold exactly, so this also checks that reaching a threshold is
    // enough.
    EXPECT_STREQ(vantor::itemQualityName(0, 80.0f), "good");
    EXPECT_STREQ(vantor::itemQualityName(0, 999.0f), "best");
    EXPECT_STREQ(vantor::itemQualityName(1, 80.0f), "");  // no type
    EXPECT_STREQ(vantor::itemQualityName(2, 80.0f), "");  // no item row
    EXPECT_STREQ(vantor::itemQualityName(-1, 80.0f), "");
    EXPECT_STREQ(vantor::itemSizeName(0, 0), "tiny");
    EXPECT_STREQ(vantor::itemSizeName(0, 8), "huge");
    // Size 4 is in range but has no text in the row, and size 9 is out of range; both read as
    // empty.
    EXPECT_STREQ(vantor::itemSizeName(0, 4), "");
    EXPECT_STREQ(vantor::itemSizeName(0, 9), "");
    EXPECT_STREQ(vantor::itemSizeName(1, 0), "");
    EXPECT_STREQ(vantor::itemSizeName(947, 0), "");

    EXPECT_EQ(vantor::composedItemName(0, 1, 0), "Big Red Stone");
    EXPECT_EQ(vantor::composedItemName(-1, 1, 1), "Red Leaf");
    EXPECT_EQ(vantor::composedItemName(0, -1, 1), "Big Leaf");
    EXPECT_EQ(vantor::composedItemName(-1, -1, 0), "Stone");
    // None of the three numbers has a row here, so every part falls away and an empty name
    // remains.
    EXPECT_EQ(vantor::composedItemName(456, 2, 5), "");
    EXPECT_STREQ(vantor::nameConventionPrefix(1), "no");
    EXPECT_STREQ(vantor::nameConventionSuffix(0), "unused");
}

TEST_F(ItemNamesTest, DetailLinesCountUtf8Characters) {
    // "\xe5\xa4\xa7" is one character of three bytes.
    const std::string big = "\xe5\xa4\xa7";
    // Four of the three-byte characters with "efghi" are 9 characters but 17 bytes; counting bytes
    // would give three lines instead of two. The other cases sit on the limit: 2 + 2 + 6 is 10 and
    // fits one line, one more character needs two. For the last two texts 5 + 5 stay together and
    // 5 + 6 split.
    struct Case {
        std::string first, second, name;
        std::vector<std::string> lines;
    } cases[] = {
        {"abcd", "efghi", "jklmno", {"abcdefghi", "jklmno"}},
        {big + big + big + big, "efghi", "jklmno", {big + big + big + big + "efghi", "jklmno"}},
        {"ab", "cd", "efghij", {"abcdefghij"}},
        {big + big, "cd", "efghij", {big + big + "cdefghij"}},
        {"ab", "cd", "efghijk", {"abcd", "efghijk"}},
        {"abcdef", "ghijk", "lmnopq", {"abcdef", "ghijk", "lmnopq"}},
        {"abcdef", "ghijk", "lmnop", {"abcdef", "ghijklmnop"}},
        {"abcdef", "ghijk", "lmn", {"abcdef", "ghijklmn"}},
        {"abcdef", "ghijk", "lmnopqrstu", {"abcdef", "ghijk", "lmnopqrstu"}},
        {"", "", "", {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first + "|" + c.second + "|" + c.name);
        // Comparing whole vectors checks the number of lines too: three empty texts still give one
        // empty line, not none.
        EXPECT_EQ(vantor::itemNameLines(c.first, c.second, c.name), c.lines);
    }
    // Seven bytes, of which three start a character.
    EXPECT_EQ(vantor::utf8CharacterCount(big + "a" + big), 3);
    EXPECT_EQ(vantor::utf8CharacterCount(""), 0);
}

TEST_F(ItemNamesTest, MixNamesFindTheFirstRowAndNeedBothItems) {
    // The file refers to items by tag while the lookups take ids, so the tags for ids 3 and 4 come
    // from the same content list.
    const std::string a = namesTestItemTag(3);
    const std::string b = namesTestItemTag(4);
    if (a.empty()) GTEST_SKIP() << "no item content list";
    // Row 0 has a tag that names no item, and item 3 has two rows, of which the first has to win.
    writeTable("Saves/item/item_mixname.xml",
               {{{"itemTag", "ITEM_NOPE"}, {"name1", "U"}},
                {{"itemTag", a}, {"name1", "Fire"}, {"name2", "fire"}},
                {{"itemTag", a}, {"name1", "Late"}, {"name2", "late"}},
                {{"itemTag", b}, {"name1", "Ice"}, {"name2", "storm"}}});
    ASSERT_TRUE(ItemData::loadTable(6));
    ASSERT_NE(ItemData::findMixName(3), nullptr);
    EXPECT_EQ(ItemData::findMixName(3)->name1, "Fire");
    // Comparing addresses shows that the row with the unknown tag still takes position 0, so the
    // match is row 1 itself.
    EXPECT_EQ(ItemData::findMixName(3), &vantor::itemData().mixNames()[1]);
    EXPECT_EQ(ItemData::findMixName(4)->name2, "storm");
    EXPECT_EQ(ItemData::findMixName(5), nullptr);
    EXPECT_EQ(ItemData::findMixName(-1), nullptr);  // the unknown-tag row is never found
    EXPECT_EQ(ItemData::findMixName(947), nullptr);

    // Starts filled, so the first success must replace the text instead of adding to it.
    std::string text = "stale";
    EXPECT_TRUE(vantor::mixNameOfPair(3, 4, text));
    EXPECT_EQ(text, "Firestorm");
    // The same pair in the other order takes name1 from item 4 and name2 from item 3.
    EXPECT_TRUE(vantor::mixNameOfPair(4, 3, text));
    EXPECT_EQ(text, "Icefire");
    EXPECT_FALSE(vantor::mixNameOfPair(3, 5, text));
    // The text held "Icefire" before the failed call, so an empty result shows that failure clears
    // it.
    EXPECT_EQ(text, "");
    EXPECT_FALSE(vantor::mixNameOfPair(5, 4, text));
    EXPECT_FALSE(vantor::mixNameOfPair(-1, 4, text));
}

TEST_F(ItemNamesTest, BooksAreFoundByTheirItemAndByWhatTheyTeach) {
    const std::string book1 = namesTestItemTag(887);
    const std::string book2 = namesTestItemTag(888);
    const std::string a = namesTestItemTag(10);
    const std::string b = namesTestItemTag(200);
    if (book1.empty()) GTEST_SKIP() << "no item content list";
    // Book 888 has rows 1 and 3, and item 200 is taught by rows 1 and 2 through different columns.
    // The first matching row counts, so 888, 10 and 200 all lead to row 1.
    writeTable("Saves/item/item_book.xml", {{{"BookTag", "ITEM_NOPE"}, {"ItemTag", "ITEM_NOPE"}},
                                            {{"BookTag", book2}, {"ItemTag", a}, {"ItemTag2", b}},
                                            {{"BookTag", book1}, {"ItemTag6", b}},
                                            {{"BookTag", book2}, {"ItemTag3", a}}});
    ASSERT_TRUE(ItemData::loadTable(5));
    // Columns are the item id, the row whose book is that item, and the row that teaches it; -1
    // means none. The id -1 must match neither the unresolved tags of row 0 nor the columns left
    // out.
    struct Case {
        std::int32_t item, byItem, teaching;
    } cases[] = {
        {888, 1, -1}, {887, 2, -1}, {10, -1, 1},   {200, -1, 1},
        {11, -1, -1}, {-1, -1, -1}, {947, -1, -1}, {INT32_MAX, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(ItemData::findBookByItem(c.item), c.byItem);
        EXPECT_EQ(ItemData::findBookTeachingItem(c.item), c.teaching);
    }
}

TEST_F(ItemNamesTest, MaterialPropertiesApplyByCondition) {
    // Items 0 and 1 share their first category, so only the later slots tell them apart. Item 2
    // has no category and stands for empty slots.
    writeTable(item_data_test::kItemFile,
               {{{"category_00", "ITEM_CATEGORY_PLANT"}, {"category_01", "ITEM_CATEGORY_ORE"}},
                {{"category_00", "ITEM_CATEGORY_PLANT"}, {"category_03", "ITEM_CATEGORY_LIQUID"}},
                {}});
    // The position of each entry is the row number used in the cases. Row 1 carries the value 4,
    // which item 0 has as a category, so it can only be refused because of its condition tag.
    writeTable("Saves/item/item_mat_pot.xml",
               {{{"condTag", "ITEM_PROP_COND_CATEGORY_MATCH"}, {"prm", "4"}, {"prm2", "-1"}},
                {{"condTag", "ITEM_PROP_COND_ATT_MATCH"}, {"prm", "4"}, {"prm2", "4"}},
                {{"condTag", "ITEM_PROP_COND_ALWAYS"}},
                {{"condTag", "ITEM_PROP_COND_CATEGORY_MATCH"}, {"prm", "-1"}, {"prm2", "5"}},
                {{"condTag", "ITEM_PROP_COND_CATEGORY_MATCH"}, {"prm", "-1"}, {"prm2", "-1"}},
                {}});
    ASSERT_TRUE(ItemData::loadTable(0));
    ASSERT_TRUE(ItemData::loadTable(4));
    // Expected answers for items 0, 1 and 2 and for an id without a record.
    struct Case {
        std::int32_t row;
        bool item0, item1, item2, noItem;
    } cases[] = {
        {0, true, false, false, false},   // category 4 in the second slot only
        {1, false, false, false, false},  // condition 2 never applies
        {2, true, true, true, true},      // always
        {3, false, true, false, false},   // prm2 against the fourth slot
        {4, false, false, false, false},  // -1 matches no empty slot
        {5, false, false, false, false},  // no condition
        {6, false, false, false, false},  // past the rows read
        {90, false, false, false, false}, {-1, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(vantor::espAppliesToItem(c.row, 0), c.item0);
        EXPECT_EQ(vantor::espAppliesToItem(c.row, 1), c.item1);
        EXPECT_EQ(vantor::espAppliesToItem(c.row, 2), c.item2);
        // There is no item 947, yet the unconditional row still applies to it; only the category
        // rows depend on a record.
        EXPECT_EQ(vantor::espAppliesToItem(c.row, 947), c.noItem);
    }
}

}  // namespace
