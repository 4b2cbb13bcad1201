// The achievement side of the store bridge: unlocking a store achievement. For now an unlock is
// recorded (each number at most once per run) in a list that tests read, and clearing the
// unlock-requested flags after a load is a counted call. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

class AchievementBridge {
public:
    // Unlocks achievement n (0 or more); a repeat in the same run does nothing.
    static void unlock(std::int32_t n);
    // The numbers unlocked this run, in order.
    static const std::vector<std::int32_t>& unlocked();
    static bool isUnlocked(std::int32_t n);
    // Forgets the unlocks (tests).
    static void clearUnlocked();
    // Clears the unlock-requested flags (after a user image was applied).
    static void clearUnlockRequests();
    // How often clearUnlockRequests ran (tests).
    static int clearUnlockRequestsCalls();
};
