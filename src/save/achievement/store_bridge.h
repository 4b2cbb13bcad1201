// The store platform's start, end and per-frame callback pump, and CSteamAchievements: the one
// object that owns the platform's user-stats callback registrations and wraps the user-stats
// calls the achievement bridge makes.
//
// Process-wide state. initStoreApi and shutdownStoreApi run on the entry thread while the game
// thread does not exist (the framework's engine stop repeats the shut-down, which is harmless);
// the object's creation and runStoreCallbacks on the game thread. The loading step starts the
// achievement bridge on the loading thread while frames run, so the pump, creation, shut-down
// and the bridge's operations hold storeBridgeLock. Without the platform (or before it starts)
// every query answers false, 0 or "".
#pragma once

#include <cstdint>
#include <mutex>

// Re-entrant: the hook runs with it held.
std::recursive_mutex& storeBridgeLock();

// Starts the store platform; true on success.
bool initStoreApi();
// Shuts the platform down, then unregisters the object's callbacks and deletes it. A second call
// only repeats the platform's shut-down.
void shutdownStoreApi();
// Runs the platform's callbacks; then, when the object exists and its pollStats answers true, the
// post-stats hook (when one is installed).
void runStoreCallbacks();

// The hook runStoreCallbacks runs after a poll that answered true; null: none.
using StoreBridgeHook = void (*)();
void setStoreBridgeHook(StoreBridgeHook hook);
StoreBridgeHook storeBridgeHook();

struct StoreBridgePlatform;

class CSteamAchievements {
public:
    // Creates the object, registers its three callbacks and makes it the process-wide one
    // (deleting one that exists); null when it cannot be made.
    static CSteamAchievements* create();
    // The process-wide object, or null.
    static CSteamAchievements* instance();

    ~CSteamAchievements();
    CSteamAchievements(const CSteamAchievements&) = delete;
    CSteamAchievements& operator=(const CSteamAchievements&) = delete;

    std::int32_t getNumAchievements();
    // The platform's API name of achievement i; "" without the platform or past its list.
    const char* getAchievementName(std::int32_t i);
    bool isAchieved(const char* name);
    // Sets the achievement, clears stats requested, stores the stats; answers the store's result.
    bool setAchievement(const char* name);
    // Requests the current stats once and reports a completed store once: true on the frame
    // stats are requested (successfully or not) and on the poll after each completed store.
    bool pollStats();
    // Asks for the current stats when the user is logged on; false otherwise.
    bool requestCurrentStats();

    // The low 24 bits of the application id at creation (0 without the platform).
    std::uint64_t gameId() const { return m_gameId; }
    bool statsRequested() const { return m_statsRequested; }
    bool storeFinished() const { return m_storeFinished; }
    // How many of its three registrations are still registered.
    int registeredCallbacks() const;
    void unregisterCallbacks();

    // Platform callbacks: stats received does nothing; either store sets store finished.
    void onUserStatsReceived();
    void onUserStatsStored();
    void onUserAchievementStored();

private:
    CSteamAchievements() = default;

    StoreBridgePlatform* m_platform = nullptr;  // registrations and interfaces
    std::uint64_t m_gameId = 0;
    bool m_statsRequested = false;
    bool m_storeFinished = false;
};
