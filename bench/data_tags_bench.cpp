// Tag converters over every row of the three longest lists (item effects, events, achievements),
// the work a table load does for each tag cell, beside a std::unordered_map of the same names.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench_pairs.h"
#include "data/tables/tag_converters.h"
#include "data/tables/tag_tables.h"

namespace {

using TagsBenchConverter = std::int32_t (*)(const char*);

// The list's rows in lookup order.
std::vector<std::string> tagsBenchRows(vantor::TagList list) {
    // The rows are copied into owned strings, so both benchmarks hold ready-made names and build
    // none inside their timed loops.
    std::vector<std::string> rows;
    const vantor::TagEnumeration& enumeration = vantor::tagEnumeration(list);
    // Tables are appended one after another in index order, and the rows of each table likewise. A
    // repeated name therefore stays in the vector, with its earliest row first.
    for (std::int32_t t = 0; t < enumeration.tableCount; ++t) {
        const vantor::TagTable& table = enumeration.tables[t];
        for (std::int32_t r = 0; r < table.count; ++r) rows.emplace_back(table.rows[r]);
    }
    return rows;
}

// One iteration is a full pass over the list: every row is converted once, and the copying of the
// rows stays outside the timing.
void tagsBenchConvert(benchmark::State& state, vantor::TagList list, TagsBenchConverter converter) {
    const std::vector<std::string> rows = tagsBenchRows(list);
    // SkipWithError has to come before the timed loop and be followed by a return. It also keeps a
    // rate of zero items from being reported.
    if (rows.empty()) {
        state.SkipWithError("the list has no rows");
        return;
    }
    for (auto _ : state) {
        // The sum gives each result a use, and DoNotOptimize below then keeps the compiler from
        // dropping the calls.
        std::int64_t sum = 0;
        for (const std::string& row : rows) sum += converter(row.c_str());
        benchmark::DoNotOptimize(sum);
    }
    // Items are rows, repeats included, so the rate reads as lookups per second and compares
    // across lists of different lengths.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(rows.size()));
}

// The peer: a hash map from each name to its value (the first row of a repeated name wins, as
// in the converters).
void tagsBenchMap(benchmark::State& state, vantor::TagList list, TagsBenchConverter converter) {
    const std::vector<std::string> rows = tagsBenchRows(list);
    if (rows.empty()) {
        state.SkipWithError("the list has no rows");
        return;
    }
    std::unordered_map<std::string, std::int32_t> map;
    // emplace leaves an existing key alone, which is what makes the first row win. Filling the map
    // is not timed, so the peer shows lookup cost only.
    for (const std::string& row : rows) map.emplace(row, converter(row.c_str()));
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (const std::string& row : rows) {
            // The key is already a std::string, so find makes no temporary. Every row was inserted
            // above, so the -1 branch is not taken and only its comparison is paid.
            const auto it = map.find(row);
            sum += it == map.end() ? -1 : it->second;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(rows.size()));
}

void BM_TagsEffectConverter(benchmark::State& state) {
    tagsBenchConvert(state, vantor::TagList::ItemEffect, &vantor::itemEffectTagToIndex);
}
void BM_TagsEffectMap(benchmark::State& state) {
    tagsBenchMap(state, vantor::TagList::ItemEffect, &vantor::itemEffectTagToIndex);
}
void BM_TagsEventConverter(benchmark::State& state) {
    tagsBenchConvert(state, vantor::TagList::Event, &vantor::eventTagToIndex);
}
void BM_TagsEventMap(benchmark::State& state) {
    tagsBenchMap(state, vantor::TagList::Event, &vantor::eventTagToIndex);
}
void BM_TagsAchievementConverter(benchmark::State& state) {
    tagsBenchConvert(state, vantor::TagList::Achievement, &vantor::achievementTagToIndex);
}
void BM_TagsAchievementMap(benchmark::State& state) {
    tagsBenchMap(state, vantor::TagList::Achievement, &vantor::achievementTagToIndex);
}

// The time shown is for a whole list, not for one tag.
BENCHMARK(BM_TagsEffectConverter)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TagsEffectMap)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TagsEventConverter)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TagsEventMap)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TagsAchievementConverter)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TagsAchievementMap)->Unit(benchmark::kMicrosecond);

}  // namespace

// The last two strings repeat the registered function names, so renaming a benchmark means
// changing them too. The row count in the label is plain text and does not follow the tables.
Z64_BENCH_PAIR("effect tags (1481): converter vs unordered_map", "BM_TagsEffectConverter",
               "BM_TagsEffectMap");
Z64_BENCH_PAIR("event tags (1315): converter vs unordered_map", "BM_TagsEventConverter",
               "BM_TagsEventMap");
Z64_BENCH_PAIR("achievement tags (1023): converter vs unordered_map", "BM_TagsAchievementConverter",
               "BM_TagsAchievementMap");
