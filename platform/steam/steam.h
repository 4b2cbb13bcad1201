// Our stand-in for the store platform's client library: start and stop, the callback pump,
// and the user-stats calls of achievements, kept in a small file in the save folder.
//
// Contract, in brief:
// - SteamAPI_Init fails in the absent mode (Z64_STEAM=absent, or setAbsent); the interface
//   getters answer null until it has succeeded and again after SteamAPI_Shutdown.
// - Calls that complete later (RequestCurrentStats, StoreStats, ResetAllStats) queue a result;
//   SteamAPI_RunCallbacks delivers the queued results in order to every callback registered for
//   the result's id, on the calling thread. Shutdown drops undelivered results.
// - Achievements are the configured names (setAchievementNames); unknown names are refused.
//   StoreStats writes the achieved names, one per line, to "store_achievements.txt" in the
//   stats folder (temporary file, then rename); Init reads it back. An unreadable or malformed
//   file reads as no achievements. Without a stats folder they live in memory until Shutdown.
// - The stand-in's state, names and queued results live in C-runtime memory
//   (platform/crt/crt_alloc.h).
// Every function may be called from any thread; callbacks run with no lock held.
#pragma once

#include <cstddef>
#include <cstdint>

namespace steam {

constexpr int kResultOK = 1;
constexpr int kResultFail = 2;

struct UserStatsReceived_t {
    static constexpr int kCallbackId = 1101;
    std::uint64_t gameId;
    int result;
};
struct UserStatsStored_t {
    static constexpr int kCallbackId = 1102;
    std::uint64_t gameId;
    int result;
};
struct UserAchievementStored_t {
    static constexpr int kCallbackId = 1103;
    std::uint64_t gameId;
    int result;
    char achievementName[128];
};

// A callback registration: run(data) receives a pointer to the result struct of its id.
// Destroying a registered callback unregisters it.
class CallbackBase {
public:
    CallbackBase() = default;
    virtual ~CallbackBase();
    CallbackBase(const CallbackBase&) = delete;
    CallbackBase& operator=(const CallbackBase&) = delete;

    virtual void run(void* data) = 0;
    int callbackId() const { return m_callbackId; }
    bool isRegistered() const { return m_registered; }

private:
    friend void SteamAPI_RegisterCallback(CallbackBase*, int);
    friend void SteamAPI_UnregisterCallback(CallbackBase*);
    friend void resetSteam();
    int m_callbackId = 0;
    bool m_registered = false;
};

// Registering again moves the callback to the new id (and to the end of the delivery order).
void SteamAPI_RegisterCallback(CallbackBase* callback, int callbackId);
void SteamAPI_UnregisterCallback(CallbackBase* callback);

// A registration bound to a member function of its owner, registered from construction for
// Data::kCallbackId.
template <class Owner, class Data>
class MemberCallback final : public CallbackBase {
public:
    using Handler = void (Owner::*)(Data*);
    MemberCallback(Owner* owner, Handler handler) : m_owner(owner), m_handler(handler) {
        SteamAPI_RegisterCallback(this, Data::kCallbackId);
    }
    void unregister() { SteamAPI_UnregisterCallback(this); }
    void run(void* data) override { (m_owner->*m_handler)(static_cast<Data*>(data)); }

private:
    Owner* m_owner;
    Handler m_handler;
};

// True when the platform is there (not in the absent mode); a second call answers true.
bool SteamAPI_Init();
void SteamAPI_Shutdown();
void SteamAPI_RunCallbacks();

class UserStats {
public:
    // Queues UserStatsReceived_t (result OK); false while the user is logged off.
    bool RequestCurrentStats();
    // False for an unknown name or a null out value.
    bool GetAchievement(const char* name, bool* achieved);
    bool SetAchievement(const char* name);
    bool ClearAchievement(const char* name);
    // Writes the file and queues UserAchievementStored_t for every name achieved since the last
    // store, then UserStatsStored_t (result Fail when the file could not be written).
    bool StoreStats();
    // Clears every achievement when asked, then stores as StoreStats does.
    bool ResetAllStats(bool achievementsToo);
    std::uint32_t GetNumAchievements();
    // The configured name of achievement i; "" past the end.
    const char* GetAchievementName(std::uint32_t index);
};

class User {
public:
    bool BLoggedOn();  // true unless logged off with setLoggedOn
};

class Utils {
public:
    std::uint32_t GetAppID();
};

// Null unless the platform has been started.
UserStats* SteamUserStats();
User* SteamUser();
Utils* SteamUtils();

// Test and set-up hooks.
// Absent mode on or off; overrides Z64_STEAM until resetSteam.
void setAbsent(bool absent);
// The folder of the achievements file: a host path ("/...") or a native one ("Z:\...");
// null or "" keeps them in memory only. Read at Init, written at every store.
void setStatsFolder(const char* folder);
// The achievement names (copied); null restores the default: "ACH_00" to "ACH_44".
void setAchievementNames(const char* const* names, std::size_t count);
// The application id (default 1); results carry its low 24 bits as the game id.
void setAppId(std::uint32_t appId);
// Logs the user on (the default) or off; logged off, stats requests fail.
void setLoggedOn(bool loggedOn);
// Shuts down and forgets every setting, queued result and registration.
void resetSteam();

}  // namespace steam
