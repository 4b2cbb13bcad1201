// The item tables built into the program and the small lookups that go with them.
#include "data/items/item_builtin_tables.h"

#include <cstdint>

#include "data/items/item_data.h"
#include "data/items/recipe_content.h"

namespace vantor {

namespace {

// Turns small ids into fixed names, display positions and grid thresholds, and searches short row
// lists for pairs and keys. The id lookups check both bounds and then index arrays sized by the
// header's constants. Combination searches go through one accessor, which picks either the content
// rows or an override kept in two file-level variables, so both scan directions see the same rows.
// The category value lookup reads an item record from the item store instead, while the pair and
// wrapping helpers work only on what the caller passes in.
constexpr const char* kBuiltinCategoryNames[kItemCategoryCount] = {
    "(Plant)",        "(Ingredient)", "(Animal)",       "(Clay)",       "(Ore)",
    "(Water)",        "(Paper)",      "(Fuel)",         "(Gunpowder)",  "(Wood)",
    "(Gem)",          "(Thread)",     "(Medicine Mat)", "(Poison Mat)", "(Magic Item)",
    "(Secret Power)", "(Vantor)",     "(Neutralizer)",  "(Cloth)",      "(Bomb)",
    "(Medicine)",     "(Metal)",      "(Sweets)",       "(Food)",       "(Weapon Mat)",
    "(Armor Mat)",    "(Weapon)",     "(Armor)",        "(Accessory)",  "(Important)",
};

// Indexed by category and holding the position, not the other way round: entry 17 is 0, so
// category 17 comes first, and entry 1 is 22. The values must stay a permutation of 0..29, or two
// categories would share a place.
constexpr std::int32_t kBuiltinCategoryOrder[kItemCategoryCount] = {
    3,  22, 7, 13, 14, 1, 16, 17, 18, 4,  15, 5,  8,  9,  12,
    10, 11, 0, 6,  19, 2, 20, 21, 23, 24, 25, 26, 27, 28, 29,
};

// The size comes from the header's count, so an extra name fails to compile, but a missing one
// would silently leave a null at the end.
constexpr const char* kBuiltinKindNames[kItemKindCount] = {
    "Material",  "Synthesis", "Attack", "Recovery", "Support", "Exploration", "Equipment",
    "Important", "Book",      "Tool",   "Weapon",   "Armor",   "Accessory",   "Machine",
};

constexpr const char* kBuiltinRankLetters[kItemRankCount] = {"S", "A", "B", "C", "D", "E"};

// Rows 0..27 hold each of 0..8 once, so every step in size adds one cell. Row 0 at size 2 covers
// cells 0, 3 and 4, whose thresholds are 2, 0 and 1. The last row repeats values and grows as a
// square instead: 1, 4, then all 9 cells.
constexpr std::int32_t kBuiltinShapeThresholds[kShapeTypeCount][kShapeCells] = {
    {2, 3, 5, 0, 1, 4, 6, 7, 8}, {5, 3, 2, 4, 1, 0, 8, 7, 6}, {0, 2, 3, 1, 4, 5, 6, 7, 8},
    {3, 2, 0, 5, 4, 1, 8, 7, 6}, {0, 3, 6, 1, 4, 7, 2, 5, 8}, {6, 3, 0, 7, 4, 1, 8, 5, 2},
    {0, 5, 8, 1, 4, 7, 2, 3, 6}, {8, 5, 0, 7, 4, 1, 6, 3, 2}, {7, 3, 8, 1, 0, 2, 5, 4, 6},
    {6, 4, 5, 1, 0, 2, 7, 3, 8}, {5, 1, 7, 4, 0, 3, 6, 2, 8}, {7, 1, 6, 3, 0, 4, 8, 2, 5},
    {0, 7, 5, 1, 3, 4, 2, 8, 6}, {6, 8, 0, 4, 3, 1, 5, 7, 2}, {5, 4, 6, 7, 3, 8, 0, 1, 2},
    {2, 1, 0, 8, 3, 7, 6, 4, 5}, {7, 0, 4, 3, 8, 1, 6, 2, 5}, {6, 3, 7, 2, 8, 0, 5, 1, 4},
    {5, 2, 6, 1, 8, 3, 4, 0, 7}, {4, 1, 5, 0, 8, 2, 7, 3, 6}, {4, 0, 6, 7, 3, 1, 5, 8, 2},
    {5, 7, 2, 8, 3, 1, 4, 0, 6}, {5, 8, 4, 7, 3, 0, 2, 1, 6}, {6, 1, 2, 0, 3, 8, 4, 7, 5},
    {0, 1, 6, 4, 8, 2, 7, 3, 5}, {6, 1, 0, 2, 8, 4, 5, 3, 7}, {5, 3, 7, 2, 8, 4, 6, 1, 0},
    {7, 3, 5, 4, 8, 2, 0, 1, 6}, {0, 1, 2, 1, 1, 2, 2, 2, 2},
};

// Item 152's eight variants, then the end row.
constexpr ItemEffectReplacementRow kBuiltinEffectReplacements[] = {
    {152, 0, 30, 0, 100, 1.0f, -1}, {152, 1, 31, 0, 100, 1.0f, -1}, {152, 2, 32, 0, 100, 1.0f, -1},
    {152, 3, 33, 0, 100, 1.0f, -1}, {152, 4, 34, 0, 100, 1.0f, -1}, {152, 5, 35, 0, 100, 1.0f, -1},
    {152, 6, 36, 0, 100, 1.0f, -1}, {152, 7, 37, 0, 100, 1.0f, -1}, {-1, 0, 0, 0, 0, 0.0f, 0},
};

// The combination rows replaced by a test, when set.
const ItemCombinationRow* g_builtinCombinationOverride = nullptr;
// Read only while the override pointer is set; the two are written together.
std::int32_t g_builtinCombinationOverrideCount = 0;

}  // namespace

const char* itemCategoryName(std::int32_t category) {
    // The parameter is signed, so the lower bound needs its own test; without it -1 would read
    // before the array.
    if (category < 0 || category >= kItemCategoryCount) return nullptr;
    return kBuiltinCategoryNames[category];
}

std::int32_t itemCategoryOrder(std::int32_t category) {
    if (category < 0 || category >= kItemCategoryCount) return -1;
    return kBuiltinCategoryOrder[category];
}

const char* itemKindName(std::int32_t kind) {
    if (kind < 0 || kind >= kItemKindCount) return nullptr;
    return kBuiltinKindNames[kind];
}

const char* rankLetter(std::int32_t rank) {
    if (rank < 0 || rank >= kItemRankCount) return nullptr;
    return kBuiltinRankLetters[rank];
}

const std::int32_t* shapeThresholds(std::int32_t shapeType) {
    if (shapeType < 0 || shapeType >= kShapeTypeCount) return nullptr;
    // Points into constant storage, so it stays valid for the whole run and the caller may read
    // kShapeCells values from it.
    return kBuiltinShapeThresholds[shapeType];
}

const ItemCombinationRow* itemCombinationRows(std::int32_t* count) {
    // The pointer decides, not the count: an override with zero rows hides the content rows and
    // makes every pair unknown.
    if (g_builtinCombinationOverride != nullptr) {
        if (count != nullptr) *count = g_builtinCombinationOverrideCount;
        return g_builtinCombinationOverride;
    }
    return itemCombinationContent(count);
}

void setItemCombinationRowsForTest(const ItemCombinationRow* rows, std::int32_t count) {
    g_builtinCombinationOverride = rows;
    // A null table or a negative count is stored as 0, so the scan loop never sees a negative
    // size.
    g_builtinCombinationOverrideCount = rows != nullptr && count > 0 ? count : 0;
}

std::int32_t itemCombination(std::int32_t a, std::int32_t b, bool fromEnd) {
    std::int32_t count = 0;
    const ItemCombinationRow* rows = itemCombinationRows(&count);
    if (rows == nullptr) return -1;
    for (std::int32_t i = 0; i < count; ++i) {
        // The loop always counts up and only the index is mirrored: with three rows and fromEnd
        // set, i = 0 reads row 2. The direction matters only when a pair occurs more than once.
        const ItemCombinationRow& row = rows[fromEnd ? count - 1 - i : i];
        // Both orders are compared because a row stores its pair in one order only.
        if ((row.first == a && row.second == b) || (row.first == b && row.second == a)) {
            return row.result;
        }
    }
    return -1;
}

const ItemEffectReplacementRow* itemEffectReplacement(std::int32_t item, std::int32_t variant) {
    for (const ItemEffectReplacementRow& row : kBuiltinEffectReplacements) {
        // Stops before the comparison, so asking for item -1 with variant 0 cannot return the end
        // row itself.
        if (row.item == -1) break;
        if (row.item == item && row.variant == variant) return &row;
    }
    return nullptr;
}

std::int32_t itemEffectReplacementRange(std::int32_t item, std::int32_t variant) {
    const ItemEffectReplacementRow* row = itemEffectReplacement(item, variant);
    return row != nullptr ? row->targetRange : -1;
}

std::int32_t itemCategoryValue(std::int32_t category, std::int32_t item) {
    // An unused slot may hold -1, and a negative category would match it and return that slot's
    // value.
    if (category < 0) return 0;
    const ItemRecord* record = ItemData::getItem(item);
    if (record == nullptr) return 0;
    for (std::int32_t slot = 0; slot < 4; ++slot) {
        // Category and value share the slot number. If two slots hold the category, the lower one
        // wins.
        if (record->category(slot) == category) return record->reasonable(slot);
    }
    return 0;
}

std::int32_t findPairValue(const std::int32_t* pairs, std::int32_t count, std::int32_t key) {
    if (pairs == nullptr) return 0;
    for (std::int32_t i = 0; i < count; ++i) {
        // Pairs lie flat, so the array needs 2 * count integers. In {5, 50, 7, 70} key 7 matches
        // at i = 1 and gives element 3, which is 70. A stored 0 cannot be told from a missing key.
        if (pairs[2 * i] == key) return pairs[2 * i + 1];
    }
    return 0;
}

bool pairListContains(const std::int32_t* pairs, std::int32_t count, std::int32_t key) {
    if (key < 0 || pairs == nullptr) return false;
    for (std::int32_t i = 0; i < count; ++i) {
        if (pairs[2 * i] == key) return true;
    }
    return false;
}

std::int32_t wrapValue(std::int32_t value, std::int32_t low, std::int32_t high) {
    // An empty or reversed range has no size to wrap by.
    if (high <= low) return low;
    // 64-bit so that values far outside the range cannot overflow.
    const std::int64_t n = static_cast<std::int64_t>(high) - low + 1;
    if (value < low) {
        // The remainder takes the sign of the dividend, so it lies in -(n - 1)..0 and the sum
        // stays in range. For -2 in 0..4, n is 5, (-2 + 1) % 5 is -1, and the result is 3.
        return static_cast<std::int32_t>(high + (static_cast<std::int64_t>(value) - low + 1) % n);
    }
    if (value > high) {
        // The mirror case counts up from low: 9 in 0..4 gives (9 - 4 - 1) % 5 = 4, and 10 gives 0.
        return static_cast<std::int32_t>(low + (static_cast<std::int64_t>(value) - high - 1) % n);
    }
    return value;
}

void wrapIndex(std::int32_t& value, std::int32_t low, std::int32_t high) {
    value = wrapValue(value, low, high);
}

}  // namespace vantor
