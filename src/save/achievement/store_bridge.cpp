// The store platform's start, end and callback pump, and the user-stats wrapper object.
#include "save/achievement/store_bridge.h"

#include <new>

#include "platform/steam/steam.h"

// The object's three registrations and the platform interfaces taken at its creation (null
// when the platform has no pipe).
struct StoreBridgePlatform {
    // The interfaces are fetched once, so an object created without the platform keeps answering
    // 0, "" or false even if the platform starts later.
    explicit StoreBridgePlatform(CSteamAchievements* owner)
        : received(this, &StoreBridgePlatform::onReceived),
          stored(this, &StoreBridgePlatform::onStored),
          achievement(this, &StoreBridgePlatform::onAchievement),
          bridge(owner),
          user(steam::SteamUser()),
          stats(steam::SteamUserStats()) {}

    void onReceived(steam::UserStatsReceived_t*) { bridge->onUserStatsReceived(); }
    void onStored(steam::UserStatsStored_t*) { bridge->onUserStatsStored(); }
    void onAchievement(steam::UserAchievementStored_t*) { bridge->onUserAchievementStored(); }

    steam::MemberCallback<StoreBridgePlatform, steam::UserStatsReceived_t> received;
    steam::MemberCallback<StoreBridgePlatform, steam::UserStatsStored_t> stored;
    steam::MemberCallback<StoreBridgePlatform, steam::UserAchievementStored_t> achievement;
    CSteamAchievements* bridge;
    steam::User* user;
    steam::UserStats* stats;
};

namespace {
// create() and shutdownStoreApi() change it under storeBridgeLock. The destructor resets it
// without taking the lock, so any other delete needs the lock held around it.
CSteamAchievements* g_storeObject = nullptr;
StoreBridgeHook g_storeHook = nullptr;
}  // namespace

std::recursive_mutex& storeBridgeLock() {
    // Built on first use, which C++ makes thread-safe, so the lock does not depend on the order of
    // static initialisation.
    static std::recursive_mutex lock;
    return lock;
}

bool initStoreApi() { return steam::SteamAPI_Init(); }

void shutdownStoreApi() {
    const std::lock_guard lock(storeBridgeLock());
    steam::SteamAPI_Shutdown();
    if (g_storeObject) {
        g_storeObject->unregisterCallbacks();
        delete g_storeObject;  // clears the pointer
    }
}

void runStoreCallbacks() {
    const std::lock_guard lock(storeBridgeLock());
    // Comes before the poll, so a store that completes in these callbacks is reported in the same
    // frame.
    steam::SteamAPI_RunCallbacks();
    // The hook is tested last because pollStats must run even without one: it sends the stats
    // request and uses up the finished flag.
    if (g_storeObject && g_storeObject->pollStats() && g_storeHook) g_storeHook();
}

void setStoreBridgeHook(StoreBridgeHook hook) {
    const std::lock_guard lock(storeBridgeLock());
    g_storeHook = hook;
}

StoreBridgeHook storeBridgeHook() {
    const std::lock_guard lock(storeBridgeLock());
    return g_storeHook;
}

CSteamAchievements* CSteamAchievements::create() {
    const std::lock_guard lock(storeBridgeLock());
    auto* object = new (std::nothrow) CSteamAchievements();
    if (!object) return nullptr;
    object->m_platform = new (std::nothrow) StoreBridgePlatform(object);
    if (!object->m_platform) {
        // The object is not installed yet, so its destructor leaves g_storeObject alone and an
        // earlier object stays in place.
        delete object;
        return nullptr;
    }
    // For example, application id 0x12345678 gives 0x345678.
    if (steam::Utils* utils = steam::SteamUtils()) object->m_gameId = utils->GetAppID() & 0xFFFFFFu;
    // Must precede the assignment: the old object's destructor nulls g_storeObject. Pointers taken
    // earlier from instance() dangle from here on.
    delete g_storeObject;
    g_storeObject = object;
    return object;
}

CSteamAchievements* CSteamAchievements::instance() {
    const std::lock_guard lock(storeBridgeLock());
    return g_storeObject;
}

CSteamAchievements::~CSteamAchievements() {
    delete m_platform;  // unregisters what is still registered
    // The test matters for an object that was not installed, as on the failure path of create().
    if (g_storeObject == this) g_storeObject = nullptr;
}

std::int32_t CSteamAchievements::getNumAchievements() {
    steam::UserStats* stats = m_platform ? m_platform->stats : nullptr;
    if (!stats) return 0;
    const std::uint32_t count = stats->GetNumAchievements();
    // Clamped so that a count such as 0x80000000 does not turn negative.
    return count > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<std::int32_t>(count);
}

const char* CSteamAchievements::getAchievementName(std::int32_t i) {
    steam::UserStats* stats = m_platform ? m_platform->stats : nullptr;
    // A negative index is refused before the cast, which would turn -1 into 0xFFFFFFFF.
    if (!stats || i < 0) return "";
    const char* name = stats->GetAchievementName(static_cast<std::uint32_t>(i));
    return name ? name : "";
}

bool CSteamAchievements::isAchieved(const char* name) {
    steam::UserStats* stats = m_platform ? m_platform->stats : nullptr;
    if (!stats || !name) return false;
    // Starts false because the result of the platform's call is not looked at.
    bool achieved = false;
    stats->GetAchievement(name, &achieved);
    return achieved;
}

bool CSteamAchievements::setAchievement(const char* name) {
    steam::UserStats* stats = m_platform ? m_platform->stats : nullptr;
    if (!stats) return false;
    stats->SetAchievement(name ? name : "");
    // Makes the next pollStats request the stats again and answer true, even before the store has
    // completed.
    m_statsRequested = false;
    // True means only that the store was started; its completion arrives later through the
    // callbacks.
    return stats->StoreStats();
}

bool CSteamAchievements::pollStats() {
    // The request goes first: while it keeps failing, each poll retries it and answers true, and a
    // finished store stays pending in m_storeFinished.
    if (!m_statsRequested) {
        m_statsRequested = requestCurrentStats();
        return true;
    }
    if (m_storeFinished) {
        // Both store callbacks set this one flag, so a stats store and an achievement store
        // finished in the same pump are reported once.
        m_storeFinished = false;
        return true;
    }
    return false;
}

bool CSteamAchievements::requestCurrentStats() {
    if (!m_platform || !m_platform->user || !m_platform->stats) return false;
    if (!m_platform->user->BLoggedOn()) return false;
    return m_platform->stats->RequestCurrentStats();
}

int CSteamAchievements::registeredCallbacks() const {
    if (!m_platform) return 0;
    return (m_platform->received.isRegistered() ? 1 : 0) +
           (m_platform->stored.isRegistered() ? 1 : 0) +
           (m_platform->achievement.isRegistered() ? 1 : 0);
}

// The interfaces stay, so queries still work, but completed stores no longer reach
// m_storeFinished.
void CSteamAchievements::unregisterCallbacks() {
    if (!m_platform) return;
    m_platform->received.unregister();
    m_platform->stored.unregister();
    m_platform->achievement.unregister();
}

void CSteamAchievements::onUserStatsReceived() {}

void CSteamAchievements::onUserStatsStored() { m_storeFinished = true; }

void CSteamAchievements::onUserAchievementStored() { m_storeFinished = true; }
