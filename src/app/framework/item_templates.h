// The fixed table of item templates from which events, rewards and field states create
// ready-made items (rows 0..77: item, stack count, quality, size and trait ranges, uses, effects
// and fixed traits), and the item-gain entry they append. Game thread only (the random draws use
// the thread's C runtime generator).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/items/item_instance.h"

// One element of the item lists handed to the field's item states: the item, a count word, a
// word and two flag bytes. A template item is appended with count 1, word 0 and both flags 1.
struct FMCollectEntry {
    vantor::ItemInstance item;
    std::int32_t count = 0;
    std::int32_t word = 0;
    std::uint8_t flags[2] = {0, 0};
};

static_assert(offsetof(FMCollectEntry, count) == vantor::ItemInstance::kSavedSize);
static_assert(offsetof(FMCollectEntry, word) == vantor::ItemInstance::kSavedSize + 4);
static_assert(offsetof(FMCollectEntry, flags) == vantor::ItemInstance::kSavedSize + 8);

namespace vantor {

constexpr std::int32_t kItemTemplateRows = 78;

// The row of template id: a row whose id is the id and whose item is not -1, drawn among such
// rows; -1 when the id is outside 0..77 or no row qualifies.
std::int32_t pickTemplateRow(std::int32_t id);
// Builds the row's item and appends its item-gain entry; false only for a row outside 0..77
// (true with nothing appended for a row whose item is -1).
bool createItemFromTemplate(std::int32_t row, std::vector<FMCollectEntry>& list);
// pickTemplateRow, then createItemFromTemplate; false when no row was picked.
bool giveTemplateItem(std::int32_t id, std::vector<FMCollectEntry>& list);

}  // namespace vantor
