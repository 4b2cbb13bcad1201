// Store achievement unlocks, recorded once per number.
#include "save/store/achievement_bridge.h"

#include <algorithm>

namespace {
// Unlocks go into one function-local list, created on first use and shared by the recording,
// querying and clearing calls, while clearing the requests only raises a separate counter.
std::vector<std::int32_t>& unlockedList() {
    static std::vector<std::int32_t> list;
    return list;
}
int g_clearUnlockRequestsCalls = 0;
}  // namespace

void AchievementBridge::unlock(std::int32_t n) {
    // Negative numbers are dropped silently, and the search keeps the list free of repeats.
    if (n < 0 || isUnlocked(n)) return;
    unlockedList().push_back(n);
}

const std::vector<std::int32_t>& AchievementBridge::unlocked() { return unlockedList(); }

bool AchievementBridge::isUnlocked(std::int32_t n) {
    const std::vector<std::int32_t>& list = unlockedList();
    return std::find(list.begin(), list.end(), n) != list.end();
}

void AchievementBridge::clearUnlocked() { unlockedList().clear(); }

void AchievementBridge::clearUnlockRequests() { ++g_clearUnlockRequestsCalls; }

int AchievementBridge::clearUnlockRequestsCalls() { return g_clearUnlockRequestsCalls; }
