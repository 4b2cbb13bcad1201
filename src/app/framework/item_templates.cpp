// The item template table and the items built from it.
#include "app/framework/item_templates.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/memory/random.h"
#include "data/items/item_data.h"
#include "data/items/item_instance.h"

namespace vantor {

namespace {

// Turns a row of a fixed table into a finished item and appends it to the caller's list. A
// template id is first resolved to a row, then the row's ranges are drawn into one quality, one
// size and a number of traits, while effects and fixed traits are copied as they stand. Trait
// candidates come from the item data, so that must be loaded before an item is built. The table is
// constant; the only state that changes between calls is the random generator's.
struct ItemTemplateRow {
    // -1 marks an empty row: the pick passes over it, and the build accepts it without appending
    // anything.
    std::int32_t item;
    // Goes into the item's own count; the count of the list entry is 1 whatever this says.
    std::int32_t stack;
    // With different ends the minimum itself is not drawn: 60 and 70 give 61 to 70. Equal ends
    // give exactly that value.
    std::int32_t qualityMin, qualityMax;
    // The number of traits wanted, lowered later when there are fewer candidates or slots.
    std::int32_t picksMin, picksMax;
    std::int32_t traitLevelMin, traitLevelMax;
    std::int32_t sizeMin, sizeMax;
    std::int32_t uses;  // 0: the item's own
    // -1 leaves a slot unused. 0 is a real effect id, as in row 5.
    std::int32_t effects[4];
    // Slot i is read only when pick i takes place, so a fixed trait also needs a pick count that
    // reaches its slot.
    std::int32_t fixedTraits[3];  // -1: drawn
};

// Row n has id n.
constexpr ItemTemplateRow kItemTemplates[kItemTemplateRows] = {
    {42, 1, 20, 20, 0, 0, 1, 1, 2, 2, 1, {-1, -1, -1, -1}, {-1, -1, -1}},
    {0, 2, 10, 10, 0, 0, 1, 1, 2, 2, 1, {-1, -1, -1, -1}, {-1, -1, -1}},
    {34, 1, 10, 10, 0, 0, 1, 1, 2, 2, 1, {-1, -1, -1, -1}, {-1, -1, -1}},
    {42, 5, 30, 30, 0, 0, 1, 1, 2, 2, 1, {-1, -1, -1, -1}, {-1, -1, -1}},
    {509, 1, 10, 10, 0, 0, 1, 1, 2, 2, 1, {1264, 1257, 1261, -1}, {-1, -1, -1}},
    {142, 2, 30, 30, 0, 0, 1, 1, 2, 2, 1, {0, -1, -1, -1}, {-1, -1, -1}},
    {827, 1, 50, 50, 0, 0, 1, 1, 2, 2, 1, {-1, -1, -1, -1}, {-1, -1, -1}},
    {91, 1, 50, 50, 0, 0, 1, 1, 2, 2, 1, {-1, -1, -1, -1}, {-1, -1, -1}},
    {828, 3, 60, 60, 0, 0, 1, 1, 2, 2, 1, {-1, -1, -1, -1}, {-1, -1, -1}},
    {90, 1, 50, 50, 0, 0, 1, 1, 2, 2, 1, {-1, -1, -1, -1}, {-1, -1, -1}},
    {62, 3, 50, 50, 1, 1, 1, 10, 2, 2, 1, {-1, -1, -1, -1}, {-1, -1, -1}},
    {59, 3, 50, 50, 1, 1, 1, 10, 2, 2, 1, {-1, -1, -1, -1}, {-1, -1, -1}},
    {56, 3, 50, 50, 1, 1, 1, 10, 2, 2, 1, {-1, -1, -1, -1}, {-1, -1, -1}},
    {63, 3, 50, 50, 1, 1, 10, 20, 2, 2, 1, {-1, -1, -1, -1}, {-1, -1, -1}},
    {62, 3, 50, 50, 1, 1, 10, 20, 2, 2, 1, {-1, -1, -1, -1}, {-1, -1, -1}},
    {44, 3, 50, 50, 1, 1, 10, 20, 2, 2, 1, {-1, -1, -1, -1}, {-1, -1, -1}},
    {82, 1, 100, 100, 1, 1, 30, 40, 2, 2, 1, {-1, -1, -1, -1}, {-1, -1, -1}},
    {0, 1, 10, 10, 0, 0, 1, 1, 2, 2, 1, {-1, -1, -1, -1}, {-1, -1, -1}},
    {0, 1, 10, 10, 0, 0, 1, 1, 2, 2, 1, {-1, -1, -1, -1}, {-1, -1, -1}},
    {84, 1, 100, 100, 1, 1, 30, 40, 2, 2, 1, {-1, -1, -1, -1}, {-1, -1, -1}},
    {64, 3, 60, 60, 1, 1, 1, 10, 2, 2, 1, {-1, -1, -1, -1}, {-1, -1, -1}},
    {22, 3, 60, 60, 1, 1, 1, 10, 2, 2, 1, {-1, -1, -1, -1}, {-1, -1, -1}},
    {77, 3, 60, 60, 1, 1, 1, 10, 2, 2, 1, {-1, -1, -1, -1}, {-1, -1, -1}},
    {64, 3, 70, 70, 1, 1, 10, 20, 2, 2, 1, {-1, -1, -1, -1}, {-1, -1, -1}},
    {43, 3, 70, 70, 1, 1, 10, 20, 2, 2, 1, {-1, -1, -1, -1}, {-1, -1, -1}},
    {53, 1, 70, 70, 1, 1, 10, 20, 2, 2, 1, {-1, -1, -1, -1}, {-1, -1, -1}},
    {81, 1, 100, 100, 1, 1, 30, 40, 2, 2, 1, {-1, -1, -1, -1}, {-1, -1, -1}},
    {83, 1, 100, 100, 1, 1, 30, 40, 2, 2, 1, {-1, -1, -1, -1}, {-1, -1, -1}},
    {142, 1, 50, 50, 0, 0, 1, 1, 2, 2, 10, {0, 110, -1, -1}, {-1, -1, -1}},
    {221, 1, 50, 50, 0, 0, 1, 1, 2, 2, 5, {278, 294, -1, -1}, {-1, -1, -1}},
    {222, 1, 50, 50, 0, 0, 1, 1, 2, 2, 5, {201, 297, -1, -1}, {-1, -1, -1}},
    {145, 1, 60, 60, 1, 1, 1, 10, 2, 2, 3, {18, 126, -1, -1}, {-1, -1, -1}},
    {421, 1, 60, 70, 1, 1, 1, 10, 2, 2, 1, {-1, -1, -1, -1}, {-1, -1, -1}},
    {423, 1, 60, 70, 1, 1, 1, 10, 2, 2, 1, {-1, -1, -1, -1}, {-1, -1, -1}},
    {0, 1, 60, 70, 1, 1, 1, 10, 2, 2, 1, {-1, -1, -1, -1}, {-1, -1, -1}},
    {44, 1, 60, 70, 1, 1, 1, 10, 2, 2, 1, {-1, -1, -1, -1}, {-1, -1, -1}},
    {143, 1, 60, 60, 1, 1, 1, 10, 2, 2, 5, {6, 120, -1, -1}, {-1, -1, -1}},
    {420, 1, 60, 70, 1, 1, 1, 10, 2, 2, 1, {-1, -1, -1, -1}, {-1, -1, -1}},
    {426, 1, 60, 70, 1, 1, 1, 10, 2, 2, 1, {-1, -1, -1, -1}, {-1, -1, -1}},
    {42, 1, 60, 70, 1, 1, 1, 10, 2, 2, 1, {-1, -1, -1, -1}, {-1, -1, -1}},
    {56, 1, 60, 70, 1, 1, 1, 10, 2, 2, 1, {-1, -1, -1, -1}, {-1, -1, -1}},
    {144, 1, 60, 60, 1, 1, 1, 10, 2, 2, 4, {12, 706, -1, -1}, {-1, -1, -1}},
    {422, 1, 60, 70, 1, 1, 1, 10, 2, 2, 1, {-1, -1, -1, -1}, {-1, -1, -1}},
    {427, 1, 60, 70, 1, 1, 1, 10, 2, 2, 1, {-1, -1, -1, -1}, {-1, -1, -1}},
    {52, 1, 60, 70, 1, 1, 1, 10, 2, 2, 1, {-1, -1, -1, -1}, {-1, -1, -1}},
    {67, 1, 60, 70, 1, 1, 1, 10, 2, 2, 1, {-1, -1, -1, -1}, {-1, -1, -1}},
    {143, 1, 100, 100, 0, 0, 1, 1, 2, 2, 1, {-1, -1, -1, -1}, {-1, -1, -1}},
    {143, 1, 100, 100, 0, 0, 1, 1, 2, 2, 1, {-1, -1, -1, -1}, {-1, -1, -1}},
    {445, 2, 60, 60, 0, 0, 1, 1, 2, 2, 1, {-1, -1, -1, -1}, {-1, -1, -1}},
    {34, 1, 60, 60, 1, 1, 1, 1, 2, 2, 1, {-1, -1, -1, -1}, {190, -1, -1}},
    {887, 1, 100, 100, 0, 0, 1, 1, 2, 2, 1, {-1, -1, -1, -1}, {-1, -1, -1}},
    {888, 1, 100, 100, 0, 0, 1, 1, 2, 2, 1, {-1, -1, -1, -1}, {-1, -1, -1}},
    {889, 1, 100, 100, 0, 0, 1, 1, 2, 2, 1, {-1, -1, -1, -1}, {-1, -1, -1}},
    {890, 1, 100, 100, 0, 0, 1, 1, 2, 2, 1, {-1, -1, -1, -1}, {-1, -1, -1}},
    {891, 1, 100, 100, 0, 0, 1, 1, 2, 2, 1, {-1, -1, -1, -1}, {-1, -1, -1}},
    {892, 1, 100, 100, 0, 0, 1, 1, 2, 2, 1, {-1, -1, -1, -1}, {-1, -1, -1}},
    {893, 1, 100, 100, 0, 0, 1, 1, 2, 2, 1, {-1, -1, -1, -1}, {-1, -1, -1}},
    {894, 1, 100, 100, 0, 0, 1, 1, 2, 2, 1, {-1, -1, -1, -1}, {-1, -1, -1}},
    {838, 1, 50, 50, 0, 0, 1, 1, 2, 2, 1, {-1, -1, -1, -1}, {-1, -1, -1}},
    {143, 1, 100, 100, 0, 0, 1, 1, 2, 2, 1, {-1, -1, -1, -1}, {-1, -1, -1}},
    {143, 1, 100, 100, 0, 0, 1, 1, 2, 2, 1, {-1, -1, -1, -1}, {-1, -1, -1}},
    {143, 1, 100, 100, 0, 0, 1, 1, 2, 2, 1, {-1, -1, -1, -1}, {-1, -1, -1}},
    {143, 1, 100, 100, 0, 0, 1, 1, 2, 2, 1, {-1, -1, -1, -1}, {-1, -1, -1}},
    {143, 1, 100, 100, 0, 0, 1, 1, 2, 2, 1, {-1, -1, -1, -1}, {-1, -1, -1}},
    {143, 1, 100, 100, 0, 0, 1, 1, 2, 2, 1, {-1, -1, -1, -1}, {-1, -1, -1}},
    {143, 1, 100, 100, 0, 0, 1, 1, 2, 2, 1, {-1, -1, -1, -1}, {-1, -1, -1}},
    {143, 1, 100, 100, 0, 0, 1, 1, 2, 2, 1, {-1, -1, -1, -1}, {-1, -1, -1}},
    {143, 1, 100, 100, 0, 0, 1, 1, 2, 2, 1, {-1, -1, -1, -1}, {-1, -1, -1}},
    {143, 1, 100, 100, 0, 0, 1, 1, 2, 2, 1, {-1, -1, -1, -1}, {-1, -1, -1}},
    {143, 1, 100, 100, 0, 0, 1, 1, 2, 2, 1, {-1, -1, -1, -1}, {-1, -1, -1}},
    {143, 1, 100, 100, 0, 0, 1, 1, 2, 2, 1, {-1, -1, -1, -1}, {-1, -1, -1}},
    {143, 1, 100, 100, 0, 0, 1, 1, 2, 2, 1, {-1, -1, -1, -1}, {-1, -1, -1}},
    {143, 1, 100, 100, 0, 0, 1, 1, 2, 2, 1, {-1, -1, -1, -1}, {-1, -1, -1}},
    {143, 1, 100, 100, 0, 0, 1, 1, 2, 2, 1, {-1, -1, -1, -1}, {-1, -1, -1}},
    {143, 1, 100, 100, 0, 0, 1, 1, 2, 2, 1, {-1, -1, -1, -1}, {-1, -1, -1}},
    {143, 1, 100, 100, 0, 0, 1, 1, 2, 2, 1, {-1, -1, -1, -1}, {-1, -1, -1}},
    {143, 1, 100, 100, 0, 0, 1, 1, 2, 2, 1, {-1, -1, -1, -1}, {-1, -1, -1}},
    {143, 1, 100, 100, 0, 0, 1, 1, 2, 2, 1, {-1, -1, -1, -1}, {-1, -1, -1}},
};

// Also bounds the index into fixedTraits, so it must not exceed that array's length.
constexpr std::int32_t kItemTemplateTraitSlots = 3;
constexpr std::int32_t kItemTemplateQualityMax = 999;

}  // namespace

// Since a row's id is its index, the scan finds at most one row: id 5 gives the list {5}, last is
// 0 and the draw over 0..0 returns row 5. The draw would matter only if several rows could share
// an id.
std::int32_t pickTemplateRow(std::int32_t id) {
    if (id < 0 || id >= kItemTemplateRows) return -1;
    std::vector<std::int32_t> rows;
    for (std::int32_t row = 0; row < kItemTemplateRows; ++row) {
        if (row == id && kItemTemplates[row].item != -1) rows.push_back(row);
    }
    // Without this check, last would be -1 and the draw would index an empty vector.
    if (rows.empty()) return -1;
    const auto last = static_cast<std::int32_t>(rows.size()) - 1;
    return rows[static_cast<std::size_t>(randomIntRange(0, last))];
}

// The random steps run in the order quality, size, pick count, traits. Changing that order can
// change which items a given seed produces.
bool createItemFromTemplate(std::int32_t r, std::vector<FMCollectEntry>& list) {
    if (r < 0 || r >= kItemTemplateRows) return false;
    const ItemTemplateRow& row = kItemTemplates[r];
    // True here means only that the row number was valid, so a caller that needs an item has to
    // look at the list as well.
    if (row.item == -1) return true;
    ItemInstance item;
    item.clear();
    item.setItem(row.item);
    // Row 32 has 60 and 70, so a draw of 1 to 10 is added to 60. Row 0 has 20 twice, the width is
    // 0 and the quality is 20.
    const std::int32_t quality = row.qualityMin + randomIntFrom1(row.qualityMax - row.qualityMin);
    item.quality = static_cast<float>(std::clamp(quality, 0, kItemTemplateQualityMax));
    item.size = static_cast<std::int16_t>(row.sizeMin + randomIntFrom1(row.sizeMax - row.sizeMin));
    item.updateShape();
    // A 0 would keep the uses the item already has. Each row of the table gives at least 1, so the
    // row's value is written before recalcUses runs at the end.
    if (row.uses > 0) item.uses = static_cast<std::int16_t>(row.uses);

    std::vector<std::int32_t> candidates;
    ItemData::collectTraitsByLevel(candidates, row.item, row.traitLevelMin, row.traitLevelMax,
                                   true);
    std::int32_t picks = row.picksMin + randomIntFrom1(row.picksMax - row.picksMin);
    // The smallest of the three wins: one pick wanted with no candidate in the level range becomes
    // 0. This holds for fixed traits too, so row 49 gets its trait 190 only when the item has at
    // least one candidate of level 1.
    picks =
        std::min({picks, static_cast<std::int32_t>(candidates.size()), kItemTemplateTraitSlots});
    for (std::int32_t i = 0; i < picks; ++i) {
        // Drawn before the slot is checked, so a fixed slot uses up a draw as well; moving this
        // into the drawn branch would shift the later results for a seed. The list cannot be empty
        // here, because picks never exceeds its starting size and each pass removes at most one
        // entry.
        const std::int32_t drawn = randomInt(static_cast<std::int32_t>(candidates.size()));
        // A fixed trait replaces the drawn one and leaves the candidates as they were.
        if (row.fixedTraits[i] != -1) {
            item.addTraitKnown(row.fixedTraits[i]);
        } else if (drawn >= 0 && drawn < static_cast<std::int32_t>(candidates.size())) {
            item.addTraitKnown(candidates[static_cast<std::size_t>(drawn)]);
            // Removing the entry keeps a later pick from drawing it again: with three candidates,
            // the second pick draws among two. It must follow the add, which still reads that
            // position.
            candidates.erase(candidates.begin() + drawn);
        }
    }
    // An unused slot is skipped and does not end the list, so effects after a gap would still be
    // added.
    for (const std::int32_t effect : row.effects) {
        if (effect != -1) item.addEffect(effect);
    }
    // Row 3 gives an item with count 5 inside an entry with count 1.
    item.count = static_cast<std::int16_t>(row.stack);
    item.recalcUses();
    FMCollectEntry entry;
    // The entry takes a copy, so the item has to be complete by now; later changes to the local
    // one would not reach the list.
    entry.item = item;
    entry.count = 1;
    entry.word = 0;
    entry.flags[0] = 1;
    entry.flags[1] = 1;
    list.push_back(entry);
    return true;
}

// A pick of -1 stops the expression before the build, and the list stays untouched.
bool giveTemplateItem(std::int32_t id, std::vector<FMCollectEntry>& list) {
    const std::int32_t row = pickTemplateRow(id);
    return row >= 0 && createItemFromTemplate(row, list);
}

}  // namespace vantor
