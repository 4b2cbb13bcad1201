// The built-in item tables: names and orders, shape thresholds, combination pairs, effect
// replacements, the category value of a loaded item, pair lists and index wrapping.
#include "data/items/item_builtin_tables.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "data/items/item_data.h"

namespace {

using vantor::ItemCombinationRow;

// The cells of a shape type that an item of the given size occupies, as a 9-bit mask (bit i
// for cell i); -1 for a missing row.
std::int32_t builtinTestShapeMask(std::int32_t shapeType, std::int32_t size) {
    const std::int32_t* row = vantor::shapeThresholds(shapeType);
    if (row == nullptr) return -1;
    std::int32_t mask = 0;
    for (std::int32_t cell = 0; cell < vantor::kShapeCells; ++cell) {
        // Row 0 at size 2 sets bits 0, 3 and 4, a mask of 25. Thresholds start at 0, so a negative
        // size would set none.
        if (size >= row[cell]) mask |= 1 << cell;
    }
    return mask;
}

std::int32_t builtinTestWrapped(std::int32_t value, std::int32_t low, std::int32_t high) {
    // Works on this function's own copy, so the in-place form can be used as an expression in the
    // case tables.
    vantor::wrapIndex(value, low, high);
    return value;
}

// Holding a callable rather than a value delays each lookup until the loop runs it, and one table
// can mix different accessors. Null checks are turned into 1 or 0 to fit the integer result.
struct BuiltinTableCase {
    const char* what;
    std::function<std::int32_t()> got;
    std::int32_t expected;
};

TEST(ItemBuiltinTablesTest, LookupsAnswerTheirCases) {
    // The same pair is asked in both orders and both directions, since none of these may change
    // the answer while pairs are unique. The pair (0, 3) uses a known result as an ingredient and
    // must stay unknown. Out-of-range ids sit directly beside the valid range, such as 28 and 29
    // for shapes.
    const BuiltinTableCase cases[] = {
        {"combination (1, 0)", [] { return vantor::itemCombination(1, 0, false); }, 3},
        {"combination (0, 1)", [] { return vantor::itemCombination(0, 1, false); }, 3},
        {"combination (1, 0) from end", [] { return vantor::itemCombination(1, 0, true); }, 3},
        {"combination (0, 1) from end", [] { return vantor::itemCombination(0, 1, true); }, 3},
        {"combination (2, 1)", [] { return vantor::itemCombination(2, 1, false); }, 4},
        {"combination (4, 3) from end", [] { return vantor::itemCombination(4, 3, true); }, 5},
        {"combination (580, 579)", [] { return vantor::itemCombination(580, 579, true); }, 581},
        {"combination unknown pair", [] { return vantor::itemCombination(0, 2, false); }, -1},
        {"combination unknown pair from end", [] { return vantor::itemCombination(0, 2, true); },
         -1},
        {"combination of a result", [] { return vantor::itemCombination(0, 3, false); }, -1},
        {"wrap 5 in 0..4", [] { return builtinTestWrapped(5, 0, 4); }, 0},
        {"wrap -1 in 0..4", [] { return builtinTestWrapped(-1, 0, 4); }, 4},
        {"wrap 7 in 3..3", [] { return builtinTestWrapped(7, 3, 3); }, 3},
        {"shape row 0 size 2", [] { return builtinTestShapeMask(0, 2); },
         (1 << 0) | (1 << 3) | (1 << 4)},
        {"shape row 28 size 1", [] { return builtinTestShapeMask(28, 1); },
         (1 << 0) | (1 << 1) | (1 << 3) | (1 << 4)},
        {"shape row 28 size 0", [] { return builtinTestShapeMask(28, 0); }, 1},
        {"shape row 28 size 2", [] { return builtinTestShapeMask(28, 2); }, 0x1FF},
        {"shape row 29", [] { return builtinTestShapeMask(29, 2); }, -1},
        {"shape row -1", [] { return builtinTestShapeMask(-1, 2); }, -1},
        {"replacement range (152, 3)", [] { return vantor::itemEffectReplacementRange(152, 3); },
         0},
        {"replacement range (151, 3)", [] { return vantor::itemEffectReplacementRange(151, 3); },
         -1},
        {"replacement range (152, 8)", [] { return vantor::itemEffectReplacementRange(152, 8); },
         -1},
        {"replacement range of the end row",
         [] { return vantor::itemEffectReplacementRange(-1, 0); }, -1},
        {"category name 30 is null", [] { return vantor::itemCategoryName(30) == nullptr ? 1 : 0; },
         1},
        {"category name -1 is null", [] { return vantor::itemCategoryName(-1) == nullptr ? 1 : 0; },
         1},
        {"category order 17", [] { return vantor::itemCategoryOrder(17); }, 0},
        {"category order 1", [] { return vantor::itemCategoryOrder(1); }, 22},
        {"category order 30", [] { return vantor::itemCategoryOrder(30); }, -1},
        {"kind name 14 is null", [] { return vantor::itemKindName(14) == nullptr ? 1 : 0; }, 1},
        {"rank letter 6 is null", [] { return vantor::rankLetter(6) == nullptr ? 1 : 0; }, 1},
    };
    // EXPECT lets the remaining cases run after a mismatch, and the label tells which one failed.
    for (const BuiltinTableCase& c : cases) EXPECT_EQ(c.got(), c.expected) << c.what;
}

TEST(ItemBuiltinTablesTest, NamesAndOrders) {
    EXPECT_STREQ(vantor::itemCategoryName(0), "(Plant)");
    EXPECT_STREQ(vantor::itemCategoryName(12), "(Medicine Mat)");
    EXPECT_STREQ(vantor::itemCategoryName(16), "(Vantor)");
    EXPECT_STREQ(vantor::itemCategoryName(29), "(Important)");
    EXPECT_STREQ(vantor::itemKindName(0), "Material");
    EXPECT_STREQ(vantor::itemKindName(5), "Exploration");
    EXPECT_STREQ(vantor::itemKindName(13), "Machine");
    EXPECT_EQ(vantor::itemKindName(-1), nullptr);
    EXPECT_STREQ(vantor::rankLetter(0), "S");
    EXPECT_STREQ(vantor::rankLetter(5), "E");
    EXPECT_EQ(vantor::rankLetter(-1), nullptr);

    // The display order is a permutation of the categories.
    std::set<std::int32_t> orders;
    for (std::int32_t c = 0; c < vantor::kItemCategoryCount; ++c) {
        // Also proves that no entry was left out of the name array, as that would read as null.
        ASSERT_NE(vantor::itemCategoryName(c), nullptr) << c;
        orders.insert(vantor::itemCategoryOrder(c));
    }
    // The set drops duplicates, so 30 distinct values with 0 as the lowest and 29 as the highest
    // can only be 0..29, each once.
    EXPECT_EQ(orders.size(), 30u);
    EXPECT_EQ(*orders.begin(), 0);
    EXPECT_EQ(*orders.rbegin(), 29);
}

TEST(ItemBuiltinTablesTest, ShapeRowsGiveOneMoreCellPerSize) {
    // Stops before row 28, whose repeated thresholds add several cells at one size.
    for (std::int32_t type = 0; type < 28; ++type) {
        const std::int32_t* row = vantor::shapeThresholds(type);
        // Must be ASSERT, because the row is dereferenced just below.
        ASSERT_NE(row, nullptr) << type;
        std::int32_t seen = 0;
        // Each threshold sets its own bit. Nine cells can fill all nine bits of 0x1FF only if no
        // value repeats.
        for (std::int32_t cell = 0; cell < vantor::kShapeCells; ++cell) seen |= 1 << row[cell];
        EXPECT_EQ(seen, 0x1FF) << "row " << type << " is not a permutation";
        for (std::int32_t size = 0; size <= 8; ++size) {
            // Size 0 must cover one cell and size 8 all nine. The cast is needed because
            // std::popcount accepts unsigned types only.
            EXPECT_EQ(std::popcount(static_cast<unsigned>(builtinTestShapeMask(type, size))),
                      size + 1)
                << type << " " << size;
        }
    }
    // The permutation checks would still pass if two rows or two cells were swapped, so one row is
    // compared value by value.
    const std::int32_t* row15 = vantor::shapeThresholds(15);
    const std::int32_t expected15[] = {2, 1, 0, 8, 3, 7, 6, 4, 5};
    EXPECT_EQ(std::memcmp(row15, expected15, sizeof expected15), 0);
}

TEST(ItemBuiltinTablesTest, CombinationContentHoldsUniquePairs) {
    std::int32_t count = 0;
    const ItemCombinationRow* rows = vantor::itemCombinationRows(&count);
    ASSERT_NE(rows, nullptr);
    // Both checks stop the test on failure, since the loop and the last-row checks index the rows
    // by this count.
    ASSERT_EQ(count, 94);
    std::set<std::pair<std::int32_t, std::int32_t>> pairs;
    for (std::int32_t i = 0; i < count; ++i) {
        const ItemCombinationRow& r = rows[i];
        // The result is checked along with the two ingredients, as all three are item ids and must
        // lie below the store's item limit.
        for (std::int32_t id : {r.first, r.second, r.result}) {
            EXPECT_GE(id, 0) << i;
            EXPECT_LT(id, vantor::ItemData::kItems) << i;
        }
        // minmax puts the smaller id first, so (1, 0) and (0, 1) become the same key and a pair
        // repeated in reverse is caught too. Unique pairs are what make the scan direction
        // irrelevant for the built-in rows.
        EXPECT_TRUE(pairs.insert(std::minmax(r.first, r.second)).second) << "pair twice: " << i;
    }
    EXPECT_EQ(rows[0].result, 3);
    // Together with the first row's result, this pins both ends of the table, so lost or reordered
    // rows at either end show up.
    EXPECT_EQ(rows[count - 1].first, 579);
    EXPECT_EQ(rows[count - 1].result, 581);
}

// A table that holds a pair twice shows the scan direction; the built-in rows come back after.
TEST(ItemBuiltinTablesTest, CombinationScanDirectionThroughTheSeam) {
    // Static because the setter keeps the pointer instead of copying the rows. Rows 0 and 2 hold
    // the same pair in opposite order with different results, so the result tells which row was
    // reached.
    static const ItemCombinationRow kRows[] = {{900, 901, 20}, {902, 903, 30}, {901, 900, 21}};
    vantor::setItemCombinationRowsForTest(kRows, 3);
    EXPECT_EQ(vantor::itemCombination(900, 901, false), 20);
    // Scanning from the end meets row 2 first and gives 21, while the forward scan stops at row 0
    // with 20.
    EXPECT_EQ(vantor::itemCombination(900, 901, true), 21);
    EXPECT_EQ(vantor::itemCombination(901, 900, true), 21);
    EXPECT_EQ(vantor::itemCombination(903, 902, true), 30);
    // The override replaces the built-in rows rather than adding to them, so a pair known there is
    // now missing.
    EXPECT_EQ(vantor::itemCombination(0, 1, false), -1);
    // A non-null pointer with no rows is an empty table, not a return to the built-in one.
    vantor::setItemCombinationRowsForTest(kRows, 0);
    EXPECT_EQ(vantor::itemCombination(900, 901, false), -1);
    // The override lasts for the whole process, so it must be removed before other tests run. The
    // checks above are EXPECT, so a failing one does not skip this call.
    vantor::setItemCombinationRowsForTest(nullptr, 0);
    EXPECT_EQ(vantor::itemCombination(0, 1, false), 3);
    EXPECT_EQ(vantor::itemCombination(900, 901, true), -1);
}

TEST(ItemBuiltinTablesTest, EffectReplacementRowsOfItem152) {
    for (std::int32_t v = 0; v < 8; ++v) {
        const vantor::ItemEffectReplacementRow* row = vantor::itemEffectReplacement(152, v);
        ASSERT_NE(row, nullptr) << v;
        EXPECT_EQ(row->item, 152);
        EXPECT_EQ(row->variant, v);
        // Variant v maps to effect 30 + v, so variant 3 gives 33.
        EXPECT_EQ(row->effect, 30 + v);
        EXPECT_EQ(row->targetRange, 0);
        EXPECT_EQ(row->word4, 100);
        EXPECT_EQ(row->word5, 1.0f);
        EXPECT_EQ(row->replaced, -1);
    }
    EXPECT_EQ(vantor::itemEffectReplacement(152, -1), nullptr);
    EXPECT_EQ(vantor::itemEffectReplacement(152, 8), nullptr);
    // Item -1 and variant 0 equal the end row's own fields, so only the stop at that row keeps it
    // from being returned.
    EXPECT_EQ(vantor::itemEffectReplacement(-1, 0), nullptr);
    EXPECT_EQ(vantor::itemEffectReplacement(0, 0), nullptr);
}

TEST(ItemBuiltinTablesTest, WrappingFoldsAnyValueIntoTheRange) {
    struct WrapCase {
        std::int32_t value, low, high, expected;
    };
    // Covers values inside, just outside and several lengths outside the range, with positive and
    // negative bounds. For -6 in 0..4 the remainder of -5 by 5 is 0, giving 4. INT_MIN in 0..9
    // leaves -7, and 9 - 7 is 2. The full integer range has 2^32 values, which fits only in the
    // 64-bit size.
    const WrapCase cases[] = {
        {-1, 0, 4, 4},
        {-2, 0, 4, 3},
        {-5, 0, 4, 0},
        {-6, 0, 4, 4},
        {5, 0, 4, 0},
        {9, 0, 4, 4},
        {10, 0, 4, 0},
        {2, 0, 4, 2},
        {0, 0, 4, 0},
        {4, 0, 4, 4},
        {2, 3, 5, 5},
        {6, 3, 5, 3},
        {-4, -3, -1, -1},
        {0, -3, -1, -3},
        {7, 3, 3, 3},
        {-9, 3, 3, 3},
        // A reversed range has nothing to wrap into.
        {1, 5, 2, 5},
        // Values at the ends of the integer range wrap without overflow.
        {INT_MIN, 0, 9, 2},
        {INT_MAX, 0, 9, 7},
        {INT_MAX, INT_MIN, INT_MAX, INT_MAX},
        {5, INT_MIN, INT_MAX, 5},
    };
    for (const WrapCase& c : cases) {
        EXPECT_EQ(vantor::wrapValue(c.value, c.low, c.high), c.expected)
            << c.value << " in " << c.low << ".." << c.high;
        // The in-place form must agree with the returning one on every case.
        EXPECT_EQ(builtinTestWrapped(c.value, c.low, c.high), c.expected)
            << c.value << " in " << c.low << ".." << c.high;
    }
}

TEST(ItemBuiltinTablesTest, PairListsFindTheFirstKey) {
    // Four pairs, with key 5 present twice: a search must give 50, the value of the first, and not
    // 51.
    const std::int32_t pairs[] = {5, 50, 7, 70, 5, 51, -3, 30};
    EXPECT_EQ(vantor::findPairValue(pairs, 4, 5), 50);
    EXPECT_EQ(vantor::findPairValue(pairs, 4, 7), 70);
    // This lookup accepts negative keys, whereas pairListContains below rejects the same -3.
    EXPECT_EQ(vantor::findPairValue(pairs, 4, -3), 30);
    EXPECT_EQ(vantor::findPairValue(pairs, 4, 50), 0);  // values are not keys
    EXPECT_EQ(vantor::findPairValue(pairs, 1, 7), 0);   // past the count
    EXPECT_EQ(vantor::findPairValue(nullptr, 4, 5), 0);

    EXPECT_TRUE(vantor::pairListContains(pairs, 4, 5));
    // The count is in pairs, not integers: 2 reaches key 7 in the second pair, while 1 does not.
    EXPECT_TRUE(vantor::pairListContains(pairs, 2, 7));
    EXPECT_FALSE(vantor::pairListContains(pairs, 1, 7));
    EXPECT_FALSE(vantor::pairListContains(pairs, 4, 70));
    EXPECT_FALSE(vantor::pairListContains(pairs, 4, -3));  // negative keys are never held
    EXPECT_FALSE(vantor::pairListContains(pairs, 0, 5));
    EXPECT_FALSE(vantor::pairListContains(nullptr, 4, 5));
}

// The item store is shared by the whole process, and getters create it on demand, so each test
// starts and ends without one.
class BuiltinCategoryValueTest : public ::testing::Test {
protected:
    // Calling destroy with no store present does nothing, so this needs no check for whether an
    // earlier test made one.
    void SetUp() override { vantor::ItemData::destroy(); }
    void TearDown() override { vantor::ItemData::destroy(); }
};

TEST_F(BuiltinCategoryValueTest, FirstMatchingSlotGivesTheValue) {
    vantor::ItemData::create();
    std::vector<vantor::ItemRecord>& items = vantor::itemData().items;
    // Resizing comes before taking the reference to row 2, since growing the vector may move its
    // rows. The valid ids are now 0..2.
    items.resize(3);
    vantor::ItemRecord& item = items[2];
    item.category_00 = 4;
    item.category_01 = 7;
    // Category 4 is in slots 0 and 2 with values 10 and 30, so the expected 10 shows that the
    // first slot wins.
    item.category_02 = 4;
    item.category_03 = -1;
    item.reasonable_00 = 10;
    item.reasonable_01 = 20;
    item.reasonable_02 = 30;
    // A non-zero value on the unused slot means that a query for -1 which wrongly matched it would
    // return 40 instead of 0.
    item.reasonable_03 = 40;

    EXPECT_EQ(vantor::itemCategoryValue(4, 2), 10);
    EXPECT_EQ(vantor::itemCategoryValue(7, 2), 20);
    EXPECT_EQ(vantor::itemCategoryValue(5, 2), 0);
    // An empty slot is no category.
    EXPECT_EQ(vantor::itemCategoryValue(-1, 2), 0);
    // Ids outside the table or past the rows read.
    EXPECT_EQ(vantor::itemCategoryValue(4, 3), 0);
    EXPECT_EQ(vantor::itemCategoryValue(4, 947), 0);
    EXPECT_EQ(vantor::itemCategoryValue(4, -1), 0);
}

}  // namespace
