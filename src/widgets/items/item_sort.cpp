// The sort keys and the stable merge sort of the item selection window.
#include "widgets/items/item_sort.h"

#include <bit>
#include <cstddef>
#include <unordered_map>

namespace {

constexpr std::size_t kItemSortRun = 32;

// An entry's key, worked out once: for every key but Quality one integer in which "before" is
// "less", the tie-breaks packed below the first value; Quality keeps its float compare.
struct ItemSortEntry {
    std::int64_t order = 0;
    float quality = 0.0f;
    std::uint32_t index = 0;
    bool hasItem = false;
};

// a before b for the key.
bool itemSortBefore(std::int32_t key, const ItemSortEntry& a, const ItemSortEntry& b) {
    if (!a.hasItem || !b.hasItem) return false;
    if (key == ITEM_SORT_QUALITY) return a.quality > b.quality;
    return a.order < b.order;
}

// Stable insertion sort of [first, last).
void itemInsertionSort(std::int32_t key, ItemSortEntry* first, ItemSortEntry* last) {
    for (ItemSortEntry* i = first + (first != last ? 1 : 0); i < last; ++i) {
        ItemSortEntry moving = *i;
        ItemSortEntry* j = i;
        while (j > first && itemSortBefore(key, moving, *(j - 1))) {
            *j = *(j - 1);
            --j;
        }
        *j = moving;
    }
}

// Sorts [first, last), using buffer (room for half of it, rounded up).
void itemMergeSort(std::int32_t key, ItemSortEntry* first, ItemSortEntry* last,
                   ItemSortEntry* buffer) {
    const std::size_t n = static_cast<std::size_t>(last - first);
    if (n <= kItemSortRun) {
        itemInsertionSort(key, first, last);
        return;
    }
    ItemSortEntry* mid = first + n / 2;
    itemMergeSort(key, first, mid, buffer);
    itemMergeSort(key, mid, last, buffer);
    // Already in order across the halves: nothing to merge.
    if (!itemSortBefore(key, *mid, *(mid - 1))) return;
    const std::size_t left = static_cast<std::size_t>(mid - first);
    for (std::size_t i = 0; i < left; ++i) buffer[i] = first[i];
    const ItemSortEntry* a = buffer;
    const ItemSortEntry* aEnd = buffer + left;
    const ItemSortEntry* b = mid;
    ItemSortEntry* out = first;
    // The right run's entry goes first only when it is strictly before: equal entries keep
    // their order.
    while (a < aEnd && b < last) *out++ = itemSortBefore(key, *b, *a) ? *b++ : *a++;
    while (a < aEnd) *out++ = *a++;
}

}  // namespace

bool isItemSortKey(std::int32_t key) {
    return key >= ITEM_SORT_OBTAINED && key <= ITEM_SORT_CATEGORY_VALUE;
}

std::int32_t itemShapeCells(std::uint16_t mask) {
    return std::popcount(static_cast<unsigned>(mask & 0xFF80u));
}

void sortItemEntries(std::vector<vantor::ItemRef>& entries, std::int32_t key,
                     std::int32_t category) {
    if (!isItemSortKey(key) || entries.size() < 2) return;
    std::unordered_map<std::int32_t, std::int64_t> totals;
    if (key == ITEM_SORT_COUNT) {
        for (const vantor::ItemRef& ref : entries)
            if (ref.item != nullptr) totals[ref.item->itemId] += ref.item->count;
    }
    // The working lists keep their room between sorts: the window sorts up to 5000 stacks on
    // every tab switch, and fresh lists of that size cost more than the sort.
    thread_local std::vector<ItemSortEntry> keyed;
    thread_local std::vector<ItemSortEntry> buffer;
    thread_local std::vector<vantor::ItemRef> order;
    keyed.resize(entries.size());
    buffer.resize(entries.size() / 2 + 1);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        ItemSortEntry& e = keyed[i];
        e.index = static_cast<std::uint32_t>(i);
        const vantor::ItemInstance* item = entries[i].item;
        e.hasItem = item != nullptr;
        if (item == nullptr) continue;
        // Ids and masks are 16-bit: they fit below a first value moved up 16 bits.
        const std::int64_t id = std::int64_t{item->itemId} + 32768;
        switch (key) {
            case ITEM_SORT_OBTAINED:
                e.order = item->serial;
                break;
            case ITEM_SORT_NEWEST:
                e.order = -std::int64_t{item->serial};
                break;
            case ITEM_SORT_ENCYCLOPEDIA:
                e.order = item->itemId;
                break;
            case ITEM_SORT_VALUE:
                e.order = -std::int64_t{item->price()};
                break;
            case ITEM_SORT_QUALITY:
                e.quality = item->quality;
                break;
            case ITEM_SORT_COUNT:
                e.order = -totals[item->itemId] * 65536 + id;
                break;
            case ITEM_SORT_SIZE:
                e.order =
                    -(std::int64_t{itemShapeCells(item->shapeMask)} * 65536 + item->shapeMask);
                break;
            case ITEM_SORT_EQUIP_COST:
                e.order = item->equipCost();
                break;
            case ITEM_SORT_CATEGORY_VALUE:
                e.order = -std::int64_t{item->categoryValue(category)};
                break;
            default:
                break;
        }
    }
    itemMergeSort(key, keyed.data(), keyed.data() + keyed.size(), buffer.data());
    order.assign(entries.begin(), entries.end());
    for (std::size_t i = 0; i < entries.size(); ++i) entries[i] = order[keyed[i].index];
}
