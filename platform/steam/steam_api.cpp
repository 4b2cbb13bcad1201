// Start, stop, callback registrations and the callback pump.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "platform/steam/steam_state.h"

namespace steam {
namespace detail {

State& state() {
    static State* s = [] {
        auto* fresh = new State;  // never destroyed: callbacks may be unregistered at exit
        fresh->names = defaultNames();
        return fresh;
    }();
    return *s;
}

platform::CrtVector<platform::CrtString> defaultNames() {
    platform::CrtVector<platform::CrtString> names;
    for (int i = 0; i < 45; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "ACH_%02d", i);
        names.emplace_back(name);
    }
    return names;
}

std::uint64_t gameIdOf(const State& s) { return s.appId & 0xFFFFFFu; }

}  // namespace detail

namespace {

using detail::State;

bool absentNow(const State& s) {
    if (s.absentOverridden) return s.absent;
    const char* mode = std::getenv("Z64_STEAM");
    return mode != nullptr && std::strcmp(mode, "absent") == 0;
}

// Caller holds the lock.
void unregisterLocked(State& s, CallbackBase* callback) {
    s.callbacks.erase(std::remove(s.callbacks.begin(), s.callbacks.end(), callback),
                      s.callbacks.end());
}

UserStats g_userStats;
User g_user;
Utils g_utils;

}  // namespace

CallbackBase::~CallbackBase() {
    if (m_registered) SteamAPI_UnregisterCallback(this);
}

void SteamAPI_RegisterCallback(CallbackBase* callback, int callbackId) {
    if (callback == nullptr) return;
    State& s = detail::state();
    std::lock_guard lock(s.mutex);
    unregisterLocked(s, callback);
    s.callbacks.push_back(callback);
    callback->m_callbackId = callbackId;
    callback->m_registered = true;
}

void SteamAPI_UnregisterCallback(CallbackBase* callback) {
    if (callback == nullptr) return;
    State& s = detail::state();
    std::lock_guard lock(s.mutex);
    unregisterLocked(s, callback);
    callback->m_registered = false;
}

bool SteamAPI_Init() {
    State& s = detail::state();
    std::lock_guard lock(s.mutex);
    if (s.initialised) return true;
    if (absentNow(s)) return false;
    s.initialised = true;
    s.achieved.assign(s.names.size(), false);
    s.achievedUnstored.assign(s.names.size(), false);
    detail::loadAchievements(s);
    return true;
}

void SteamAPI_Shutdown() {
    State& s = detail::state();
    std::lock_guard lock(s.mutex);
    s.initialised = false;
    s.achieved.clear();
    s.achievedUnstored.clear();
    s.pending.clear();
}

void SteamAPI_RunCallbacks() {
    State& s = detail::state();
    {
        // Most frames deliver nothing: they allocate nothing either.
        std::lock_guard lock(s.mutex);
        if (!s.initialised || s.pending.empty()) return;
    }
    platform::CrtDeque<detail::Result> due;
    {
        std::lock_guard lock(s.mutex);
        if (!s.initialised) return;
        due.swap(s.pending);  // results queued by the handlers wait for the next run
    }
    for (detail::Result& result : due) {
        std::visit(
            [&s](auto& data) {
                using Data = std::decay_t<decltype(data)>;
                platform::CrtVector<CallbackBase*> targets;
                {
                    std::lock_guard lock(s.mutex);
                    for (CallbackBase* c : s.callbacks) {
                        if (c->callbackId() == Data::kCallbackId) targets.push_back(c);
                    }
                }
                for (CallbackBase* target : targets) {
                    {
                        // A handler may have unregistered (or deleted) a later target.
                        std::lock_guard lock(s.mutex);
                        if (std::find(s.callbacks.begin(), s.callbacks.end(), target) ==
                            s.callbacks.end()) {
                            continue;
                        }
                    }
                    target->run(&data);
                }
            },
            result);
    }
}

bool User::BLoggedOn() {
    State& s = detail::state();
    std::lock_guard lock(s.mutex);
    return !s.loggedOff;
}

std::uint32_t Utils::GetAppID() {
    State& s = detail::state();
    std::lock_guard lock(s.mutex);
    return s.appId;
}

UserStats* SteamUserStats() {
    State& s = detail::state();
    std::lock_guard lock(s.mutex);
    return s.initialised ? &g_userStats : nullptr;
}

User* SteamUser() {
    State& s = detail::state();
    std::lock_guard lock(s.mutex);
    return s.initialised ? &g_user : nullptr;
}

Utils* SteamUtils() {
    State& s = detail::state();
    std::lock_guard lock(s.mutex);
    return s.initialised ? &g_utils : nullptr;
}

void setAbsent(bool absent) {
    State& s = detail::state();
    std::lock_guard lock(s.mutex);
    s.absentOverridden = true;
    s.absent = absent;
}

void setStatsFolder(const char* folder) {
    State& s = detail::state();
    std::lock_guard lock(s.mutex);
    s.folder = folder != nullptr ? folder : "";
}

void setAchievementNames(const char* const* names, std::size_t count) {
    State& s = detail::state();
    std::lock_guard lock(s.mutex);
    if (names == nullptr) {
        s.names = detail::defaultNames();
    } else {
        s.names.clear();
        for (std::size_t i = 0; i < count; ++i) s.names.emplace_back(names[i] ? names[i] : "");
    }
    s.achieved.assign(s.initialised ? s.names.size() : 0, false);
    s.achievedUnstored.assign(s.achieved.size(), false);
    if (s.initialised) detail::loadAchievements(s);
}

void setAppId(std::uint32_t appId) {
    State& s = detail::state();
    std::lock_guard lock(s.mutex);
    s.appId = appId;
}

void setLoggedOn(bool loggedOn) {
    State& s = detail::state();
    std::lock_guard lock(s.mutex);
    s.loggedOff = !loggedOn;
}

void resetSteam() {
    SteamAPI_Shutdown();
    State& s = detail::state();
    std::lock_guard lock(s.mutex);
    for (CallbackBase* c : s.callbacks) c->m_registered = false;
    s.callbacks.clear();
    s.absentOverridden = false;
    s.absent = false;
    s.folder.clear();
    s.names = detail::defaultNames();
    s.appId = 1;
    s.loggedOff = false;
}

}  // namespace steam
