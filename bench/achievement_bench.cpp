// The achievement manager over a full table of 1023 rows spread over the condition types:
// evaluating every achievement, and one dispatch of each event kind, beside a plain loop that
// computes the same progress figures over 1023 records in a vector.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bench_pairs.h"
#include "data/items/item_data.h"
#include "data/items/item_instance.h"
#include "save/achievement/achievement_event.h"
#include "save/achievement/achievement_manager.h"
#include "save/achievement/achievement_records.h"
#include "save/achievement/achievement_table.h"
#include "save/state/event_state.h"
#include "testing/engine_heaps.h"

namespace {

constexpr std::int32_t kAchievementBenchKinds = 38;

// Rows over all 100 condition types with goals far enough away that nothing unlocks, a third of
// them free rows, a few with start events.
void achievementBenchTable() {
    AchievementManager::destroy();
    AchievementTable::destroy();
    AchievementTable* table = AchievementTable::instance();
    for (std::int32_t id = 0; id < kAchievementCount; ++id) {
        AchievementRow row;
        row.isMain = id < 682 ? 1 : 0;
        row.workCond = (id * 37) % 100;
        row.prm[0] = 2000000000;
        row.prm[1] = 2000000000;
        if (id % 7 == 0) row.startEv = id % 50;
        table->appendRow(row);
    }
    clearAchievementRecords();
    resetEventProgress();
    setEventFlagSilently(kEventFlagIsMainMission, 0);
    vantor::ItemData::destroy();
    vantor::ItemData::create();
    vantor::itemData().items.resize(8);
}

void achievementBenchRelease() {
    AchievementManager::destroy();
    AchievementTable::destroy();
    vantor::ItemData::destroy();
    clearAchievementRecords();
}

void BM_AchievementEvaluateAll(benchmark::State& state) {
    z64test::ScopedEngineHeaps heaps;
    achievementBenchTable();
    AchievementManager& manager = AchievementManager::instance();
    for (auto _ : state) {
        manager.evaluateAll();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kAchievementCount);
    achievementBenchRelease();
}

// The same progress rule over plain records: current work0 capped at a goal, x 10000 / goal.
void BM_AchievementPlainLoop(benchmark::State& state) {
    struct PlainRecord {
        std::int32_t work0, goal, state, progress;
    };
    std::vector<PlainRecord> records(static_cast<std::size_t>(kAchievementCount));
    for (std::size_t i = 0; i < records.size(); ++i)
        records[i] = {static_cast<std::int32_t>(i % 13), 1000000, 0, 0};
    for (auto _ : state) {
        for (PlainRecord& r : records) {
            if (r.state != 0 && r.state != 3) continue;
            const std::int32_t current = r.work0 < r.goal ? r.work0 : r.goal;
            const std::int32_t maximum = r.goal > 0 ? r.goal : 1;
            r.progress =
                static_cast<std::int32_t>(static_cast<std::int64_t>(current) * 10000 / maximum);
            if (r.progress > 9999) r.state = 2;
        }
        benchmark::DoNotOptimize(records.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kAchievementCount);
}

// One event of each kind 0..37 per iteration (items and lists small and valid).
void BM_AchievementDispatchEveryKind(benchmark::State& state) {
    z64test::ScopedEngineHeaps heaps;
    achievementBenchTable();
    AchievementManager& manager = AchievementManager::instance();
    vantor::ItemInstance item(3);
    const vantor::ItemInstance* sold[1] = {&item};
    const AchievementSoldItems soldItems{sold, 1};
    const std::int32_t targets[2] = {0, -1};
    std::vector<AchievementEvent> events(kAchievementBenchKinds);
    for (std::int32_t kind = 0; kind < kAchievementBenchKinds; ++kind)
        events[static_cast<std::size_t>(kind)].kind = kind;
    events[2].setMonsterDefeated(4, 1, 0);
    events[3].setBattleEnd(0, 0, 5);
    events[8].setDamage(120, 0);
    events[9].setItemUsed(&item, targets);
    events[10].setItemAdded(3, 2);
    events[11].setMixFinished(&item);
    events[15].setItemObtained(&item);
    events[27].setQuestEnded(1, 4, 300);
    events[28].setItemBought(&item, 1, 80, 2);
    events[29].setItemsSold(&soldItems, 40, 2);
    events[31].setPartyParamChanged(0, 2, 10, 9);
    events[32].setRumorBought(3, 100);
    events[35].setDaysPassed(1);
    for (auto _ : state) {
        for (const AchievementEvent& event : events) manager.dispatchEvent(event);
        // Counters grow; the goals stay out of reach.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kAchievementBenchKinds);
    achievementBenchRelease();
}

}  // namespace

BENCHMARK(BM_AchievementEvaluateAll)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AchievementPlainLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AchievementDispatchEveryKind)->Unit(benchmark::kMicrosecond);

Z64_BENCH_PAIR("evaluate 1023 achievements: manager vs plain loop", "BM_AchievementEvaluateAll",
               "BM_AchievementPlainLoop");
