// Item tables built into the program: category names and display order, kind names, rank
// letters, the shape thresholds of the 3x3 grid, the item combination pairs and the per-item
// effect replacements, with a few lookups over the loaded item table and two index wrappers.
// All are constant; every accessor answers a neutral value outside its table (null, -1, 0),
// never an error. Any thread may read them; the combination seam is for tests only.
#pragma once

#include <cstdint>

namespace vantor {

constexpr std::int32_t kItemCategoryCount = 30;
constexpr std::int32_t kItemKindCount = 14;
constexpr std::int32_t kItemRankCount = 6;
constexpr std::int32_t kShapeTypeCount = 29;
constexpr std::int32_t kShapeCells = 9;

// One row of the combination table: the unordered pair (first, second) makes result.
struct ItemCombinationRow {
    std::int32_t first;
    std::int32_t second;
    std::int32_t result;
};

// One row of the effect replacement table (28 bytes, as stored).
struct ItemEffectReplacementRow {
    std::int32_t item;         // the item the row belongs to; -1 ends the table
    std::int32_t variant;      // the variant key the caller gives
    std::int32_t effect;       // effect used instead of the replaced one
    std::int32_t targetRange;  // target range used instead of the recipe's
    std::int32_t word4;        // 100 in every row
    float word5;               // 1.0 in every row
    std::int32_t replaced;     // effect to replace; -1 the item's first effect slot
};
static_assert(sizeof(ItemEffectReplacementRow) == 28);

// Category 0..29: its name text ("(Plant)" ...) and its display order; null / -1 outside.
const char* itemCategoryName(std::int32_t category);
std::int32_t itemCategoryOrder(std::int32_t category);
// Item kind 0..13: its name text; null outside.
const char* itemKindName(std::int32_t kind);
// Item rank 0..5: its letter ("S" .. "E"); null outside.
const char* rankLetter(std::int32_t rank);
// Shape type 0..28: its nine cell thresholds in row-major order; a cell belongs to the shape
// when the item's size is at least its value. Null outside.
const std::int32_t* shapeThresholds(std::int32_t shapeType);

// The result of the row holding the unordered pair (a, b), scanning from the first row, or
// from the last with fromEnd set; -1 when no row does.
std::int32_t itemCombination(std::int32_t a, std::int32_t b, bool fromEnd);
// The combination rows in use and their number.
const ItemCombinationRow* itemCombinationRows(std::int32_t* count);
// Replaces the combination rows (tests); null restores the built-in table. The rows must
// outlive their use.
void setItemCombinationRowsForTest(const ItemCombinationRow* rows, std::int32_t count);

// The first replacement row of the item and variant, or null.
const ItemEffectReplacementRow* itemEffectReplacement(std::int32_t item, std::int32_t variant);
// Its target range, or -1 when there is no such row.
std::int32_t itemEffectReplacementRange(std::int32_t item, std::int32_t variant);

// The value of the first of the item's four category slots that holds the category, or 0 when
// none does, the item has no row read or the category is negative.
std::int32_t itemCategoryValue(std::int32_t category, std::int32_t item);

// Over count (key, value) pairs: the value of the first pair with the key, or 0.
std::int32_t findPairValue(const std::int32_t* pairs, std::int32_t count, std::int32_t key);
// Whether one of count (key, value) pairs has the key; false for a negative key.
bool pairListContains(const std::int32_t* pairs, std::int32_t count, std::int32_t key);

// Brings the value into low..high by wrapping around (low - 1 becomes high, high + 1 low).
// A range with high not above low gives low.
void wrapIndex(std::int32_t& value, std::int32_t low, std::int32_t high);
std::int32_t wrapValue(std::int32_t value, std::int32_t low, std::int32_t high);

}  // namespace vantor
