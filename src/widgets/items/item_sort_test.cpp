// The item list's sort keys: their tie-breaks on the cases that tell them apart, and every key
// against std::stable_sort of an independent comparator on random lists.
#include "widgets/items/item_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <deque>
#include <functional>
#include <random>
#include <unordered_map>
#include <vector>

#include "data/items/item_data.h"

namespace item_sort_test {
namespace {

class ItemSortTest : public ::testing::Test {
protected:
    void SetUp() override {
        vantor::ItemData::destroy();
        vantor::ItemData::create();
        vantor::itemData().items.resize(vantor::ItemData::kItems);
        for (int id = 0; id < 40; ++id) {
            vantor::ItemRecord& record = vantor::itemData().items[static_cast<std::size_t>(id)];
            record.ItemName = "item";
            record.base = id % 14;
            record.cost = (id * 37) % 11 * 10;
            record.equipCost = (id * 13) % 7;
        }
    }
    void TearDown() override { vantor::ItemData::destroy(); }

    // A stack kept alive for the test's references.
    vantor::ItemInstance& stack(std::int32_t id, std::int32_t count, std::int32_t serial = 0,
                                float quality = 50.0f, std::uint16_t mask = 0x8000) {
        vantor::ItemInstance& item = stacks.emplace_back();
        item.clear();
        item.itemId = static_cast<std::int16_t>(id);
        item.count = static_cast<std::int16_t>(count);
        item.serial = static_cast<std::int16_t>(serial);
        item.quality = quality;
        item.shapeMask = mask;
        return item;
    }
    static std::vector<std::int32_t> slotsOf(const std::vector<vantor::ItemRef>& refs) {
        std::vector<std::int32_t> slots;
        for (const vantor::ItemRef& r : refs) slots.push_back(r.slot);
        return slots;
    }

    std::deque<vantor::ItemInstance> stacks;  // stable addresses
};

// "Count" compares the id's total over all its stacks, then the id; stacks of one id keep
// their box order. "Size" counts cells, then takes the larger mask first.
TEST_F(ItemSortTest, CountAndSizeTieBreaks) {
    std::vector<vantor::ItemRef> refs = {{0, 0, &stack(9, 12), false}, {0, 1, &stack(4, 5), false},
                                         {0, 2, &stack(4, 5), false},  {0, 3, &stack(4, 5), false},
                                         {0, 4, &stack(2, 12), false}, {0, 5, &stack(9, 1), false}};
    sortItemEntries(refs, ITEM_SORT_COUNT);
    // Item 4 totals 15, item 9 totals 13, item 2 totals 12.
    EXPECT_EQ(slotsOf(refs), (std::vector<std::int32_t>{1, 2, 3, 0, 5, 4}));

    // Four cells before three; between four-cell shapes the larger mask first; equal masks keep
    // their order.
    std::vector<vantor::ItemRef> sizes = {{0, 0, &stack(1, 1, 0, 50.0f, 0xE000), false},
                                          {0, 1, &stack(1, 1, 0, 50.0f, 0xD800), false},
                                          {0, 2, &stack(1, 1, 0, 50.0f, 0xF000), false},
                                          {0, 3, &stack(1, 1, 0, 50.0f, 0xD800), false},
                                          {0, 4, &stack(1, 1, 0, 50.0f, 0x0001), false}};
    sortItemEntries(sizes, ITEM_SORT_SIZE);
    EXPECT_EQ(slotsOf(sizes), (std::vector<std::int32_t>{2, 1, 3, 0, 4}));
    EXPECT_EQ(itemShapeCells(0xFFFF), 9);
    EXPECT_EQ(itemShapeCells(0x007F), 0);

    // Any other key, and a list of one, leave the order.
    std::vector<vantor::ItemRef> copy = refs;
    for (std::int32_t key : {-1, 9, 100}) {
        sortItemEntries(copy, key);
        EXPECT_EQ(slotsOf(copy), slotsOf(refs)) << key;
    }
    EXPECT_FALSE(isItemSortKey(9));
    EXPECT_TRUE(isItemSortKey(ITEM_SORT_CATEGORY_VALUE));
}

// Every key over random lists of every length around the run and merge edges gives what
// std::stable_sort gives with a comparator written from the key table.
TEST_F(ItemSortTest, EveryKeyMatchesAStableSortOfTheKeyTable) {
    std::mt19937 random(0x50F7u);
    for (std::size_t n : {0u, 1u, 2u, 31u, 32u, 33u, 64u, 65u, 200u, 1000u}) {
        stacks.clear();
        std::vector<vantor::ItemRef> refs;
        for (std::size_t i = 0; i < n; ++i) {
            const auto id = static_cast<std::int32_t>(random() % 40);
            const auto mask = static_cast<std::uint16_t>(random() & 0xFF80u);
            refs.emplace_back(0, static_cast<std::int32_t>(i),
                              &stack(id, 1 + static_cast<std::int32_t>(random() % 20),
                                     static_cast<std::int32_t>(random() % 50),
                                     static_cast<float>(random() % 8) * 12.5f, mask),
                              false);
        }
        std::unordered_map<std::int32_t, std::int64_t> totals;
        for (const vantor::ItemRef& r : refs) totals[r.item->itemId] += r.item->count;
        const std::function<bool(const vantor::ItemInstance&, const vantor::ItemInstance&)>
            table[9] = {
                [](auto& a, auto& b) { return a.serial < b.serial; },
                [](auto& a, auto& b) { return a.itemId < b.itemId; },
                [](auto& a, auto& b) { return a.price() > b.price(); },
                [](auto& a, auto& b) { return a.quality > b.quality; },
                [&](auto& a, auto& b) {
                    const std::int64_t ta = totals[a.itemId], tb = totals[b.itemId];
                    return ta != tb ? ta > tb : a.itemId < b.itemId;
                },
                [](auto& a, auto& b) {
                    const int ca = std::popcount(static_cast<unsigned>(a.shapeMask) & 0xFF80u);
                    const int cb = std::popcount(static_cast<unsigned>(b.shapeMask) & 0xFF80u);
                    return ca != cb ? ca > cb : a.shapeMask > b.shapeMask;
                },
                [](auto& a, auto& b) { return a.equipCost() < b.equipCost(); },
                [](auto& a, auto& b) { return a.serial > b.serial; },
                [](auto& a, auto& b) { return a.categoryValue(3) > b.categoryValue(3); },
            };
        for (std::int32_t key = 0; key < 9; ++key) {
            std::vector<vantor::ItemRef> expected = refs;
            std::stable_sort(expected.begin(), expected.end(),
                             [&](const vantor::ItemRef& a, const vantor::ItemRef& b) {
                                 return table[key](*a.item, *b.item);
                             });
            std::vector<vantor::ItemRef> sorted = refs;
            sortItemEntries(sorted, key, 3);
            EXPECT_EQ(slotsOf(sorted), slotsOf(expected)) << "key " << key << ", " << n;
        }
    }
}

}  // namespace
}  // namespace item_sort_test
