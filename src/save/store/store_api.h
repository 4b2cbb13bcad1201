// The store platform's start and end, its per-frame callbacks, and the store bridge that the
// achievement code talks through.
//
// Process-wide state. initStoreApi and shutdownStoreApi run on the entry thread (and shut-down
// once more from the framework); runStoreCallbacks and the bridge's creation on the game thread.
#pragma once

#include <cstdint>

// Starts the store platform; true on success.
bool initStoreApi();
// Shuts the platform down; unregisters the bridge's callbacks, deletes it and clears its pointer.
// A second call only repeats the platform shut-down.
void shutdownStoreApi();
// Runs the platform's callbacks; when the bridge has just become ready or reports changed
// statistics (the report is cleared here), calls the bridge hook.
void runStoreCallbacks();

struct StoreBridgeCallbacks;

// The store bridge: the platform callbacks the achievement code needs (statistics received,
// statistics stored, achievement stored) and what they reported.
class CSteamAchievements {
public:
    // Creates the bridge with its callback registrations and stores it in the process-wide
    // pointer (replacing one that exists); null when it cannot be made.
    static CSteamAchievements* create();
    // The bridge, or null.
    static CSteamAchievements* instance();

    ~CSteamAchievements();
    CSteamAchievements(const CSteamAchievements&) = delete;
    CSteamAchievements& operator=(const CSteamAchievements&) = delete;

    bool isReady() const { return m_ready; }
    bool isReportPending() const { return m_report; }
    // True once for a newly ready bridge or changed statistics (the report is cleared).
    bool takeReport();
    // The number of its callback registrations still registered (3 after create).
    int registeredCallbacks() const;
    void unregisterCallbacks();

    // Platform callbacks (also called by tests through the platform stand-in).
    void onStatsReceived(std::int32_t result);
    void onStatsStored(std::int32_t result);
    void onAchievementStored();

private:
    CSteamAchievements() = default;

    bool m_ready = false;
    bool m_report = false;
    StoreBridgeCallbacks* m_callbacks = nullptr;
};

// The hook runStoreCallbacks calls on a bridge report (installed by the achievement bridge);
// null: none.
using StoreBridgeHook = void (*)();
void setStoreBridgeHook(StoreBridgeHook hook);
