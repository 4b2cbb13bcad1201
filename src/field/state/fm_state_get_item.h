// Provisional: the least get-item step of the gimmick states. Each found item goes once into the
// basket; an item the basket has no room for is recorded in the state core's droppedItems and
// lost. There is no basket-full message, no choice of what to leave behind and no item-get log
// yet. Game thread only.
#pragma once

#include <vector>

#include "data/items/item_instance.h"

// Adds every item, in order, to the basket with count 1 and appends each stored one to obtained.
// The state core's droppedItems (when a core exists) is emptied first and then holds the items
// that did not fit. True when at least one item was stored.
bool fmGetItemStep(const std::vector<vantor::ItemInstance>& items,
                   std::vector<vantor::ItemInstance>& obtained);
