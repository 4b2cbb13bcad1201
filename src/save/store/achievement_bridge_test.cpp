// Store achievement unlocks: each number once per run, in order.
#include "save/store/achievement_bridge.h"

#include <gtest/gtest.h>

namespace {

// Runs a repeat and a negative number through the bridge and expects the rest in call order, not
// sorted.
TEST(AchievementBridge, UnlocksEachNumberOnceInOrder) {
    // The list lasts for the whole process, so unlocks from earlier tests must go first.
    AchievementBridge::clearUnlocked();
    AchievementBridge::unlock(34);
    AchievementBridge::unlock(33);
    AchievementBridge::unlock(34);
    AchievementBridge::unlock(-1);
    EXPECT_EQ(AchievementBridge::unlocked(), (std::vector<std::int32_t>{34, 33}));
    EXPECT_TRUE(AchievementBridge::isUnlocked(33));
    EXPECT_FALSE(AchievementBridge::isUnlocked(0));
    AchievementBridge::clearUnlocked();
    EXPECT_TRUE(AchievementBridge::unlocked().empty());
}

}  // namespace
