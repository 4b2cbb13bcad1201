// The rumors' counted day-change updates and the per-map gathering bonus.
#include "quest/rumor_manager.h"

#include <map>

namespace {
std::int32_t g_rumorNewDayUpdates = 0;
std::map<std::int32_t, std::int32_t> g_activeArrangements;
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
