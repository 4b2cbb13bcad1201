// The rumors' counted day-change updates, the per-map gathering bonus and the maps rumors point
// at.
#include "quest/rumor_manager.h"

#include <map>
#include <set>

namespace {
std::int32_t g_rumorNewDayUpdates = 0;
std::map<std::int32_t, std::int32_t> g_activeArrangements;
std::set<std::int32_t> g_rumorMaps;
}  // namespace

void RumorManager::updateForNewDay() { ++g_rumorNewDayUpdates; }

std::int32_t RumorManager::newDayUpdateCount() { return g_rumorNewDayUpdates; }

void RumorManager::clearUpdates() { g_rumorNewDayUpdates = 0; }

std::int32_t RumorManager::sumActiveArrangement(std::int32_t map) {
    const auto found = g_activeArrangements.find(map);
    return found != g_activeArrangements.end() ? found->second : 0;
}

void RumorManager::setActiveArrangement(std::int32_t map, std::int32_t sum) {
    g_activeArrangements[map] = sum;
}

void RumorManager::clearActiveArrangements() { g_activeArrangements.clear(); }

bool RumorManager::pointsAtMap(std::int32_t map) { return g_rumorMaps.count(map) != 0; }

void RumorManager::setPointsAtMap(std::int32_t map, bool points) {
    if (points) {
        g_rumorMaps.insert(map);
    } else {
        g_rumorMaps.erase(map);
    }
}

void RumorManager::clearPointsAtMaps() { g_rumorMaps.clear(); }
