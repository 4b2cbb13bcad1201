// The stand-in's shared state (private to the steam platform library).
#pragma once

#include <mutex>
#include <string>
#include <variant>

#include "platform/crt/crt_alloc.h"
#include "platform/steam/steam.h"

namespace steam::detail {

using Result = std::variant<UserStatsReceived_t, UserStatsStored_t, UserAchievementStored_t>;

struct State : platform::CrtObject {
    std::mutex mutex;
    bool initialised = false;
    bool absentOverridden = false;
    bool absent = false;
    platform::CrtString folder;                      // as given: host or native
    platform::CrtVector<platform::CrtString> names;  // the configured achievements
    platform::CrtVector<bool> achieved;              // per name
    platform::CrtVector<bool> achievedUnstored;      // achieved since the last store
    std::uint32_t appId = 1;
    bool loggedOff = false;
    platform::CrtVector<CallbackBase*> callbacks;  // in registration order
    platform::CrtDeque<Result> pending;
};

State& state();
platform::CrtVector<platform::CrtString> defaultNames();
std::uint64_t gameIdOf(const State& s);

// The achievements file (host path); empty when no folder is set or it cannot be mapped.
std::string achievementsFile(const State& s);
// Reads the achieved names into s.achieved; a malformed or missing file gives none.
void loadAchievements(State& s);
// Writes the achieved names; false when the file cannot be written.
bool saveAchievements(const State& s);

}  // namespace steam::detail
