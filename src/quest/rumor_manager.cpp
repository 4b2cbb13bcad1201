// The rumors' counted day-change updates.
#include "quest/rumor_manager.h"

namespace {
std::int32_t g_rumorNewDayUpdates = 0;
}  // namespace

void RumorManager::updateForNewDay() { ++g_rumorNewDayUpdates; }

std::int32_t RumorManager::newDayUpdateCount() { return g_rumorNewDayUpdates; }

void RumorManager::clearUpdates() { g_rumorNewDayUpdates = 0; }
