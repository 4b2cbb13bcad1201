// The rumors' counted day-change updates, the per-map gathering bonus, the maps rumors point
// at, the taken item rumours' counts and the defeated monsters.
#include "quest/rumor_manager.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <map>
#include <set>
#include <vector>

namespace {
std::int32_t g_rumorNewDayUpdates = 0;
std::map<std::int32_t, std::int32_t> g_activeArrangements;
std::set<std::int32_t> g_rumorMaps;

// One taken rumour that waits for an item on a map. Nothing prevents two entries with the same map
// and item.
struct TakenItemRumor {
    std::int32_t map;
    std::int32_t item;
    std::int32_t remaining;
};
std::vector<TakenItemRumor> g_takenItemRumors;
std::int32_t g_gatheredItemCalls = 0;
// Entries 0 to g_rumorDefeatedCount - 1 are valid, oldest first; what lies beyond the count is
// stale and is not read.
std::array<std::pair<std::int32_t, std::int32_t>, RumorManager::kDefeatedKept> g_rumorDefeated{};
std::size_t g_rumorDefeatedCount = 0;
}  // namespace

void RumorManager::updateForNewDay() { ++g_rumorNewDayUpdates; }

std::int32_t RumorManager::newDayUpdateCount() { return g_rumorNewDayUpdates; }

void RumorManager::clearUpdates() { g_rumorNewDayUpdates = 0; }

std::int32_t RumorManager::sumActiveArrangement(std::int32_t map) {
    // Uses find and not the index operator, so asking about an unknown map adds no entry.
    const auto found = g_activeArrangements.find(map);
    return found != g_activeArrangements.end() ? found->second : 0;
}

void RumorManager::setActiveArrangement(std::int32_t map, std::int32_t sum) {
    g_activeArrangements[map] = sum;
}

void RumorManager::clearActiveArrangements() { g_activeArrangements.clear(); }

bool RumorManager::pointsAtMap(std::int32_t map) { return g_rumorMaps.count(map) != 0; }

// Marking a marked map or unmarking an unmarked one changes nothing, because the set holds each
// map once.
void RumorManager::setPointsAtMap(std::int32_t map, bool points) {
    if (points) {
        g_rumorMaps.insert(map);
    } else {
        g_rumorMaps.erase(map);
    }
}

void RumorManager::clearPointsAtMaps() { g_rumorMaps.clear(); }

// The call is counted before the search, so it counts even when no rumour matches. A remaining
// count of 3 with a delta of -2 becomes 1, and the same call again gives 0. A positive delta
// raises the count.
void RumorManager::countGatheredItem(std::int32_t map, std::int32_t item, std::int32_t delta) {
    ++g_gatheredItemCalls;
    for (TakenItemRumor& rumor : g_takenItemRumors) {
        if (rumor.map == map && rumor.item == item)
            rumor.remaining = std::max(0, rumor.remaining + delta);
    }
}

std::int32_t RumorManager::gatheredItemCallCount() { return g_gatheredItemCalls; }

void RumorManager::setTakenItemRumor(std::int32_t map, std::int32_t item, std::int32_t remaining) {
    g_takenItemRumors.push_back({map, item, remaining});
}

// With duplicate entries the earliest one set answers, although countGatheredItem changes them
// all.
std::int32_t RumorManager::takenItemRumorRemaining(std::int32_t map, std::int32_t item) {
    for (const TakenItemRumor& rumor : g_takenItemRumors) {
        if (rumor.map == map && rumor.item == item) return rumor.remaining;
    }
    return -1;
}

void RumorManager::clearTakenItemRumors() {
    g_takenItemRumors.clear();
    g_gatheredItemCalls = 0;
}

void RumorManager::countDefeatedMonster(std::int32_t map, std::int32_t monsterRow) {
    if (g_rumorDefeatedCount == kDefeatedKept) {
        // When full, moves each pair one place down over the oldest, which frees the last slot.
        // The forward copy is right for this overlap because the target starts before the source.
        std::copy(g_rumorDefeated.begin() + 1, g_rumorDefeated.end(), g_rumorDefeated.begin());
        --g_rumorDefeatedCount;
    }
    g_rumorDefeated[g_rumorDefeatedCount++] = {map, monsterRow};
}

std::vector<std::pair<std::int32_t, std::int32_t>> RumorManager::defeatedMonsters() {
    return {g_rumorDefeated.begin(),
            g_rumorDefeated.begin() + static_cast<std::ptrdiff_t>(g_rumorDefeatedCount)};
}

// Resetting the count is enough: old pairs stay in the array but are overwritten before they can
// be read again.
void RumorManager::clearDefeatedMonsters() { g_rumorDefeatedCount = 0; }
