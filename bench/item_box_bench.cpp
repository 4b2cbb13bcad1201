// A 5000-slot item container: compaction, a filtered list and adds, beside a std::vector of the
// same records with std::remove_if and a filtered copy.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "bench_pairs.h"
#include "data/items/item_box.h"
#include "data/items/item_data.h"
#include "data/items/item_instance.h"

namespace {

// Times a slot container against a plain std::vector on the same 5000 records, in three pairs:
// compaction, a filtered list and single adds. Records come from one deterministic generator, so
// both sides of a pair work on equal input. The container side first rebuilds the global item
// store and then hands the box arrays owned by local vectors, which are declared before the box
// and so outlive it. The pairs at the end refer to the benchmarks by their registered names.
constexpr std::int32_t kBoxBenchSlots = 5000;
constexpr std::int32_t kBoxBenchItems = 8;

// A small store: items 0..7 of kind 4 with one category each.
void boxBenchStore() {
    // The store is global, so whatever an earlier benchmark left there is dropped first and each
    // caller starts from the same eight records.
    vantor::ItemData::destroy();
    vantor::ItemData::create();
    std::vector<vantor::ItemRecord>& items = vantor::itemData().items;
    items.resize(kBoxBenchItems);
    for (std::int32_t i = 0; i < kBoxBenchItems; ++i) {
        items[static_cast<std::size_t>(i)].base = 4;
        items[static_cast<std::size_t>(i)].category_00 = 10 + i;
    }
}

// Record n of the fill: item n % 8, every third one emptied (count 0), a quality spread.
vantor::ItemInstance boxBenchRecord(std::int32_t n) {
    // For example, n = 115 gives item 115 % 8 = 3, count 1, quality 115 and, as a multiple of 5,
    // effect 12. The largest n, 4999, still fits the 16-bit serial.
    vantor::ItemInstance item;
    item.itemId = static_cast<std::int16_t>(n % kBoxBenchItems);
    item.serial = static_cast<std::int16_t>(n);
    item.count = static_cast<std::int16_t>(n % 3 == 0 ? 0 : 1);
    item.quality = static_cast<float>(n % 1000);
    if (n % 5 == 0) item.effects[0] = 12;
    return item;
}

void boxBenchFill(vantor::ItemInstance* slots) {
    for (std::int32_t n = 0; n < kBoxBenchSlots; ++n) slots[n] = boxBenchRecord(n);
}

void BM_BoxCompact(benchmark::State& state) {
    boxBenchStore();
    std::vector<vantor::ItemInstance> own(kBoxBenchSlots), important(100), material(200);
    vantor::ItemContainer box;
    box.init(1, kBoxBenchSlots, own.data());
    box.important.init(3, 100, important.data());
    box.material.init(4, 200, material.data());
    for (auto _ : state) {
        // Each pass needs the emptied slots back, because the pass before has already compacted
        // them away. The refill goes straight into the box's array and is kept off the clock.
        state.PauseTiming();
        boxBenchFill(own.data());
        state.ResumeTiming();
        box.compact();
        benchmark::DoNotOptimize(own.data());
    }
    // Counts all 5000 slots, the empty ones included, so the rate is per slot and not per record
    // kept.
    state.SetItemsProcessed(state.iterations() * kBoxBenchSlots);
}

void BM_VectorRemoveIf(benchmark::State& state) {
    std::vector<vantor::ItemInstance> records(kBoxBenchSlots);
    for (auto _ : state) {
        state.PauseTiming();
        // The erase below leaves 3333 records, since 1667 of the 5000 have count 0. The size must
        // go back to 5000 before the fill, which writes that many through a raw pointer. The
        // capacity stays, so this does not allocate again.
        records.resize(kBoxBenchSlots);
        boxBenchFill(records.data());
        state.ResumeTiming();
        records.erase(std::remove_if(records.begin(), records.end(),
                                     [](const vantor::ItemInstance& r) { return r.count < 1; }),
                      records.end());
        benchmark::DoNotOptimize(records.data());
    }
    state.SetItemsProcessed(state.iterations() * kBoxBenchSlots);
}

void BM_BoxCollectFiltered(benchmark::State& state) {
    boxBenchStore();
    std::vector<vantor::ItemInstance> own(kBoxBenchSlots), important(100), material(200);
    vantor::ItemContainer box;
    box.init(1, kBoxBenchSlots, own.data());
    box.important.init(3, 100, important.data());
    box.material.init(4, 200, material.data());
    boxBenchFill(own.data());
    std::vector<vantor::ItemRef> refs;
    // Room for one entry per slot is reserved up front, so that growing the list is not part of
    // what is timed.
    refs.reserve(kBoxBenchSlots);
    for (auto _ : state) {
        refs.clear();
        // 3, 12, 100 and 900 are the same item, effect and quality bounds that the vector version
        // tests.
        benchmark::DoNotOptimize(box.collectFiltered(refs, 3, 12, -1, 100.0f, 900.0f));
    }
    state.SetItemsProcessed(state.iterations() * kBoxBenchSlots);
}

void BM_VectorFilteredCopy(benchmark::State& state) {
    std::vector<vantor::ItemInstance> records(kBoxBenchSlots);
    boxBenchFill(records.data());
    std::vector<const vantor::ItemInstance*> out;
    out.reserve(kBoxBenchSlots);
    for (auto _ : state) {
        out.clear();
        for (const vantor::ItemInstance& r : records) {
            // Item 3 with effect 12 needs n % 8 = 3 and n % 5 = 0, so n = 35, 75, 115 and on in
            // steps of 40. Record 35 fails on its quality of 35 and record 115 passes; the whole
            // fill gives 100 matches. Count is not tested here, so emptied records are among them.
            if (r.itemId == 3 && r.hasEffect(12) && r.quality >= 100.0f && r.quality <= 900.0f) {
                out.push_back(&r);
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kBoxBenchSlots);
}

// Fills an empty container with single adds (the box keeps no statistics to report).
void BM_BoxAdd(benchmark::State& state) {
    boxBenchStore();
    std::vector<vantor::ItemInstance> own(kBoxBenchSlots), important(100), material(200);
    vantor::ItemContainer box;
    box.init(1, kBoxBenchSlots, own.data());
    box.important.init(3, 100, important.data());
    box.material.init(4, 200, material.data());
    const std::int32_t adds = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        // Emptying the box is off the clock, so that each pass times the adds alone, from the same
        // start.
        box.clear();
        state.ResumeTiming();
        for (std::int32_t n = 0; n < adds; ++n) box.add(boxBenchRecord(n), 1, true);
        benchmark::DoNotOptimize(own.data());
    }
    state.SetItemsProcessed(state.iterations() * adds);
}

void BM_VectorPushBack(benchmark::State& state) {
    std::vector<vantor::ItemInstance> records;
    // Covers the registered 5000 adds, so no push_back reallocates. Building each record is inside
    // the timed loop here, as it is in the container version.
    records.reserve(kBoxBenchSlots);
    const std::int32_t adds = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) {
        records.clear();
        for (std::int32_t n = 0; n < adds; ++n) records.push_back(boxBenchRecord(n));
        benchmark::DoNotOptimize(records.data());
    }
    state.SetItemsProcessed(state.iterations() * adds);
}

BENCHMARK(BM_BoxCompact)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VectorRemoveIf)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BoxCollectFiltered)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VectorFilteredCopy)->Unit(benchmark::kMicrosecond);
// Arg becomes part of the registered name, as in BM_BoxAdd/5000. The pair strings below spell that
// suffix out, so they have to change along with kBoxBenchSlots.
BENCHMARK(BM_BoxAdd)->Arg(kBoxBenchSlots)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VectorPushBack)->Arg(kBoxBenchSlots)->Unit(benchmark::kMicrosecond);

}  // namespace

Z64_BENCH_PAIR("compact 5000 slots: container vs vector remove_if", "BM_BoxCompact",
               "BM_VectorRemoveIf");
Z64_BENCH_PAIR("filtered list of 5000 slots: container vs vector copy", "BM_BoxCollectFiltered",
               "BM_VectorFilteredCopy");
Z64_BENCH_PAIR("5000 adds: container vs vector push_back", "BM_BoxAdd/5000",
               "BM_VectorPushBack/5000");
