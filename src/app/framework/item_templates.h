// The fixed table of item templates from which events and rewards create ready-made items
// (rows 0..77: item, stack count, quality, size and trait ranges, uses, effects and fixed
// traits). Provisional: the items a template gives as plain records; the item-gain list of the
// event screens comes with them. Game thread only (the random draws use the thread's C runtime
// generator).
#pragma once

#include <cstdint>
#include <vector>

#include "data/items/item_instance.h"

namespace vantor {

constexpr std::int32_t kItemTemplateRows = 78;

// The row of template id: a row whose id is the id and whose item is not -1, drawn among such
// rows; -1 when the id is outside 0..77 or no row qualifies.
std::int32_t pickTemplateRow(std::int32_t id);
// Builds the row's item and appends it; false only for a row outside 0..77.
bool createItemFromTemplate(std::int32_t row, std::vector<ItemInstance>& list);
// pickTemplateRow, then createItemFromTemplate; false when no row was picked.
bool giveTemplateItem(std::int32_t id, std::vector<ItemInstance>& list);

}  // namespace vantor
