// The store achievements the game reports, by number 0..44 (0 is the completion achievement):
// unlock each number at most once per loaded game, grant the completion achievement when all
// the others are held, and start and stop the bridge to the store object.
//
// Process-wide state: the bound store object, 45 unlock-requested flags, completion done (kept
// for the rest of the process once set) and unlocks suspended. Without a bound object, or
// without the platform, unlocks are remembered as requested and nothing is sent. Every operation
// holds the store bridge's lock, so the loading step may start the bridge while frames run.
#pragma once

#include <cstdint>
#include <vector>

class AchievementBridge {
public:
    static constexpr std::int32_t kCount = 45;

    // Binds the store object, installs checkAllButOne as the post-stats hook, clears unlocks
    // suspended and runs the completion rule once; nothing when the application is ending.
    static void init();
    // Unbinds the object and removes the hook.
    static void shutdown();
    // Requests store achievement n once: ignored while suspended, when already requested since
    // the last clearUnlockRequests, or when n is outside 0..44.
    static void unlock(std::int32_t n);
    // Forgets the requests (after a load and at the title).
    static void clearUnlockRequests();
    // Forgets which achievements were reported to the store in this run (the same 45 markers,
    // for a new game).
    static void resetReported();
    static void setUnlocksSuspended(bool suspended);
    static bool unlocksSuspended();
    // Grants achievement 0 when exactly all but one of the store's achievements are held; done
    // for the process once all are held.
    static void checkAllButOne();
    static bool completionDone();

    // Whether n was requested since the last clear, and the requested numbers in order (a copy:
    // the bridge itself holds no memory).
    static bool isUnlocked(std::int32_t n);
    static std::vector<std::int32_t> unlocked();
    // Forgets the requests without counting a clear (tests).
    static void clearUnlocked();
    // How often clearUnlockRequests and resetReported ran (tests).
    static int clearUnlockRequestsCalls();
    static int resetReportedCalls();
    // Back to the state of a fresh process: unbound, no hook, nothing requested, not done, not
    // suspended (tests).
    static void resetForTests();
};
