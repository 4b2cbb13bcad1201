// The item selection window's sort keys and its stable merge sort (insertion sort on runs of at
// most 32 entries, merging through a buffer of half the list): entries that compare equal keep
// their order. Each entry's key values are worked out once per sort. Entries without an item
// record compare as coming before nothing and after nothing. Any thread; each thread keeps the
// room of its working lists between sorts.
#pragma once

#include <cstdint>
#include <vector>

#include "data/items/item_instance.h"

enum ItemSortKey : std::int32_t {
    ITEM_SORT_OBTAINED = 0,        // acquisition serial, oldest first
    ITEM_SORT_ENCYCLOPEDIA = 1,    // item id, lowest first
    ITEM_SORT_VALUE = 2,           // price, highest first
    ITEM_SORT_QUALITY = 3,         // quality, highest first
    ITEM_SORT_COUNT = 4,           // the id's total stack count, highest first; then id
    ITEM_SORT_SIZE = 5,            // shape cells, most first; then the larger mask
    ITEM_SORT_EQUIP_COST = 6,      // equipment cost, lowest first
    ITEM_SORT_NEWEST = 7,          // acquisition serial, newest first
    ITEM_SORT_CATEGORY_VALUE = 8,  // the value in the sort category, highest first
};

// Whether the key is one of the nine.
bool isItemSortKey(std::int32_t key);

// Sorts the entries by the key (the category is the one key 8 compares); any other key leaves
// the order unchanged.
void sortItemEntries(std::vector<vantor::ItemRef>& entries, std::int32_t key,
                     std::int32_t category = 0);

// The number of shape cells: the set bits among bits 7..15 of the 3 x 3 mask.
std::int32_t itemShapeCells(std::uint16_t mask);
