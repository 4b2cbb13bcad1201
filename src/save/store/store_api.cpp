// The store platform's start, end and callback pump, and the store bridge.
#include "save/store/store_api.h"

#include <new>

#include "platform/steam/steam.h"

// The bridge's three registrations with the platform.
struct StoreBridgeCallbacks {
    // The three registrations are given this object's address, so it must stay where it was
    // allocated. The bridge pointer is declared first and is therefore set before they are built.
    explicit StoreBridgeCallbacks(CSteamAchievements* owner)
        : bridge(owner),
          received(this, &StoreBridgeCallbacks::onReceived),
          stored(this, &StoreBridgeCallbacks::onStored),
          achievement(this, &StoreBridgeCallbacks::onAchievement) {}

    void onReceived(steam::UserStatsReceived_t* data) { bridge->onStatsReceived(data->result); }
    void onStored(steam::UserStatsStored_t* data) { bridge->onStatsStored(data->result); }
    void onAchievement(steam::UserAchievementStored_t*) { bridge->onAchievementStored(); }

    CSteamAchievements* bridge;
    steam::MemberCallback<StoreBridgeCallbacks, steam::UserStatsReceived_t> received;
    steam::MemberCallback<StoreBridgeCallbacks, steam::UserStatsStored_t> stored;
    steam::MemberCallback<StoreBridgeCallbacks, steam::UserAchievementStored_t> achievement;
};

namespace {
CSteamAchievements* g_bridge = nullptr;
StoreBridgeHook g_hook = nullptr;
}  // namespace

bool initStoreApi() { return steam::SteamAPI_Init(); }

void shutdownStoreApi() {
    steam::SteamAPI_Shutdown();
    // There is no bridge if create was never called or failed.
    if (g_bridge) {
        g_bridge->unregisterCallbacks();
        delete g_bridge;
        g_bridge = nullptr;
    }
}

void runStoreCallbacks() {
    steam::SteamAPI_RunCallbacks();
    // The report is taken before the hook is looked at, so without a hook it is used up and not
    // kept for later. Several callbacks in one pump lead to a single hook call.
    if (g_bridge && g_bridge->takeReport() && g_hook) g_hook();
}

void setStoreBridgeHook(StoreBridgeHook hook) { g_hook = hook; }

CSteamAchievements* CSteamAchievements::create() {
    auto* bridge = new (std::nothrow) CSteamAchievements();
    if (!bridge) return nullptr;
    bridge->m_callbacks = new (std::nothrow) StoreBridgeCallbacks(bridge);
    if (!bridge->m_callbacks) {
        // The new bridge is not installed yet, so deleting it leaves an earlier one in place.
        delete bridge;
        return nullptr;
    }
    // Replaces an earlier bridge only once the new one is complete. Its destructor sets g_bridge
    // to null, so the assignment has to come after.
    delete g_bridge;
    g_bridge = bridge;
    // Requested last, when the handlers that take the answer exist. Without a stats interface the
    // bridge is still returned, but nothing is requested.
    if (steam::UserStats* stats = steam::SteamUserStats()) stats->RequestCurrentStats();
    return bridge;
}

CSteamAchievements* CSteamAchievements::instance() { return g_bridge; }

CSteamAchievements::~CSteamAchievements() {
    delete m_callbacks;  // unregisters what is still registered
    // The check matters in create, where a bridge that was never installed may be deleted.
    if (g_bridge == this) g_bridge = nullptr;
}

bool CSteamAchievements::takeReport() {
    // Reads and clears in one step, so each report is seen once.
    const bool report = m_report;
    m_report = false;
    return report;
}

int CSteamAchievements::registeredCallbacks() const {
    if (!m_callbacks) return 0;
    return (m_callbacks->received.isRegistered() ? 1 : 0) +
           (m_callbacks->stored.isRegistered() ? 1 : 0) +
           (m_callbacks->achievement.isRegistered() ? 1 : 0);
}

void CSteamAchievements::unregisterCallbacks() {
    if (!m_callbacks) return;
    // Testing each registration lets this run twice, or ahead of the destructor, without
    // unregistering anything again.
    if (m_callbacks->received.isRegistered()) m_callbacks->received.unregister();
    if (m_callbacks->stored.isRegistered()) m_callbacks->stored.unregister();
    if (m_callbacks->achievement.isRegistered()) m_callbacks->achievement.unregister();
}

void CSteamAchievements::onStatsReceived(std::int32_t result) {
    if (result != steam::kResultOK) return;
    // Only the first successful answer reports; later ones leave the flag as it is, and a failed
    // one changes nothing.
    if (!m_ready) m_report = true;
    m_ready = true;
}

// Reports whatever the result, so a failed store reaches the hook as well.
void CSteamAchievements::onStatsStored(std::int32_t) { m_report = true; }

void CSteamAchievements::onAchievementStored() { m_report = true; }
