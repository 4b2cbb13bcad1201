// The item list's sort over 5000 container stacks, key by key, beside std::stable_sort of the
// same references with a comparator written from the key table.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "bench_pairs.h"
#include "data/items/item_data.h"
#include "data/items/item_instance.h"
#include "widgets/items/item_sort.h"

namespace {

// Times the item list's own sort against std::stable_sort for nine sort keys over the same 5000
// stacks. The input is built once, on first use, from a fixed seed, and is shared by both
// benchmarks. Each iteration sorts a fresh copy of the reference list, with the key taken from the
// benchmark argument. The reference comparator spells out the order for each key, so a change to
// the order of a key has to be made there too for the pair to stay comparable.
constexpr std::int32_t kSortBenchStacks = 5000;
constexpr std::int32_t kSortBenchItems = 400;
constexpr std::int32_t kSortBenchCategory = 3;

// Owns the stacks and a list of references that point into them. The stacks vector gets its full
// size before the first reference is taken and must not be resized afterwards, or the pointers
// would dangle. Building it also replaces the global item store.
struct SortBenchData {
    std::vector<vantor::ItemInstance> stacks;
    std::vector<vantor::ItemRef> refs;
    SortBenchData() {
        vantor::ItemData::destroy();
        vantor::ItemData::create();
        std::vector<vantor::ItemRecord>& items = vantor::itemData().items;
        // The store gets its full size, but only the first 400 records are given values; the
        // stacks below use no other ids.
        items.resize(vantor::ItemData::kItems);
        for (std::int32_t i = 0; i < kSortBenchItems; ++i) {
            vantor::ItemRecord& r = items[static_cast<std::size_t>(i)];
            r.base = i % 14;
            // Item 3 costs 111 % 101 * 10 = 100. Costs run from 0 to 1000 and repeat every 101
            // items, so different items tie on cost.
            r.cost = (i * 37) % 101 * 10;
            r.equipCost = (i * 13) % 17;
            r.category_00 = i % 30;
        }
        stacks.resize(kSortBenchStacks);
        std::uint32_t seed = 0x1234567u;
        const auto next = [&seed] {
            // A linear congruential generator that relies on unsigned wrap-around. The low bits of
            // such a sequence repeat after very short periods, so the lowest eight are shifted out
            // before the callers take remainders.
            seed = seed * 1103515245u + 12345u;
            return seed >> 8;
        };
        for (std::int32_t n = 0; n < kSortBenchStacks; ++n) {
            vantor::ItemInstance& item = stacks[static_cast<std::size_t>(n)];
            item.clear();
            // 5000 stacks over 400 ids make about 12 stacks per item, which gives the count key
            // real totals to add up.
            item.itemId = static_cast<std::int16_t>(next() % kSortBenchItems);
            // Staying below 30000 keeps the serial inside a signed 16-bit value.
            item.serial = static_cast<std::int16_t>(next() % 30000);
            item.count = static_cast<std::int16_t>(1 + next() % 20);
            item.quality = static_cast<float>(next() % 1000);
            // Keeps bits 7 to 15, so a shape has from 0 to 9 cells set.
            item.shapeMask = static_cast<std::uint16_t>(next() & 0xFF80u);
            refs.emplace_back(1, n, &item, false);
        }
    }
};

SortBenchData& sortBenchData() {
    static SortBenchData data;
    return data;
}

void BM_ItemSort(benchmark::State& state) {
    SortBenchData& data = sortBenchData();
    const auto key = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) {
        // The sort works in place, so without a fresh copy every pass after the first would get
        // sorted input. The copy is timed in both benchmarks alike.
        std::vector<vantor::ItemRef> refs = data.refs;
        sortItemEntries(refs, key, kSortBenchCategory);
        benchmark::DoNotOptimize(refs.data());
    }
    state.SetItemsProcessed(state.iterations() * kSortBenchStacks);
}

void BM_StdStableSort(benchmark::State& state) {
    SortBenchData& data = sortBenchData();
    const auto key = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) {
        std::vector<vantor::ItemRef> refs = data.refs;
        std::unordered_map<std::int32_t, std::int64_t> totals;
        // The count key orders by the total over all stacks of an item, not by the single stack:
        // stacks of 5 and 12 of one item both sort as 17. Building the totals is part of the timed
        // work.
        if (key == ITEM_SORT_COUNT)
            for (const vantor::ItemRef& r : refs) totals[r.item->itemId] += r.item->count;
        const auto cells = [](const vantor::ItemInstance& i) {
            // Counts the cells of a shape: 0x0380 has bits 7, 8 and 9 set and gives 3.
            return std::popcount(static_cast<unsigned>(i.shapeMask) & 0xFF80u);
        };
        std::stable_sort(refs.begin(), refs.end(),
                         [&](const vantor::ItemRef& x, const vantor::ItemRef& y) {
                             const vantor::ItemInstance& a = *x.item;
                             const vantor::ItemInstance& b = *y.item;
                             // Each case must return false for equal stacks, as std::stable_sort
                             // requires; such stacks then keep their input order. Serial, id and
                             // equipment cost rise, while the newest key reverses the serial and
                             // the others put the largest first.
                             switch (key) {
                                 case ITEM_SORT_OBTAINED:
                                     return a.serial < b.serial;
                                 case ITEM_SORT_ENCYCLOPEDIA:
                                     return a.itemId < b.itemId;
                                 case ITEM_SORT_VALUE:
                                     return a.price() > b.price();
                                 case ITEM_SORT_QUALITY:
                                     return a.quality > b.quality;
                                 case ITEM_SORT_COUNT: {
                                     const std::int64_t ta = totals[a.itemId];
                                     const std::int64_t tb = totals[b.itemId];
                                     // Equal totals fall back to the id, which keeps the stacks of
                                     // one item together. With items 5 and 9 both at 40, all
                                     // stacks of 5 come first.
                                     return ta != tb ? ta > tb : a.itemId < b.itemId;
                                 }
                                 case ITEM_SORT_SIZE:
                                     // With equal cell counts the larger mask wins: 0x8080 and
                                     // 0x0180 both have 2 cells, and 0x8080 comes first.
                                     return cells(a) != cells(b) ? cells(a) > cells(b)
                                                                 : a.shapeMask > b.shapeMask;
                                 case ITEM_SORT_EQUIP_COST:
                                     return a.equipCost() < b.equipCost();
                                 case ITEM_SORT_NEWEST:
                                     return a.serial > b.serial;
                                 default:
                                     return a.categoryValue(kSortBenchCategory) >
                                            b.categoryValue(kSortBenchCategory);
                             }
                         });
        benchmark::DoNotOptimize(refs.data());
    }
    state.SetItemsProcessed(state.iterations() * kSortBenchStacks);
}

// DenseRange includes both ends, so this registers nine runs, /0 to /8, and the pairs below name
// each one by that suffix.
BENCHMARK(BM_ItemSort)->DenseRange(0, 8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StdStableSort)->DenseRange(0, 8)->Unit(benchmark::kMicrosecond);

}  // namespace

Z64_BENCH_PAIR("sort 5000 stacks, Obtained: merge sort vs std::stable_sort", "BM_ItemSort/0",
               "BM_StdStableSort/0");
Z64_BENCH_PAIR("sort 5000 stacks, Encyclopedia: merge sort vs std::stable_sort", "BM_ItemSort/1",
               "BM_StdStableSort/1");
Z64_BENCH_PAIR("sort 5000 stacks, Value: merge sort vs std::stable_sort", "BM_ItemSort/2",
               "BM_StdStableSort/2");
Z64_BENCH_PAIR("sort 5000 stacks, Quality: merge sort vs std::stable_sort", "BM_ItemSort/3",
               "BM_StdStableSort/3");
Z64_BENCH_PAIR("sort 5000 stacks, Count: merge sort vs std::stable_sort", "BM_ItemSort/4",
               "BM_StdStableSort/4");
Z64_BENCH_PAIR("sort 5000 stacks, Size: merge sort vs std::stable_sort", "BM_ItemSort/5",
               "BM_StdStableSort/5");
Z64_BENCH_PAIR("sort 5000 stacks, equipment cost: merge sort vs std::stable_sort", "BM_ItemSort/6",
               "BM_StdStableSort/6");
Z64_BENCH_PAIR("sort 5000 stacks, newest: merge sort vs std::stable_sort", "BM_ItemSort/7",
               "BM_StdStableSort/7");
Z64_BENCH_PAIR("sort 5000 stacks, Category Value: merge sort vs std::stable_sort", "BM_ItemSort/8",
               "BM_StdStableSort/8");
