// The stand-in's shared state (private to the steam platform library).
#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "platform/steam/steam.h"

namespace steam::detail {

using Result = std::variant<UserStatsReceived_t, UserStatsStored_t, UserAchievementStored_t>;

struct State {
    std::mutex mutex;
    bool initialised = false;
    bool absentOverridden = false;
    bool absent = false;
    std::string folder;                  // as given: host or native
    std::vector<std::string> names;      // the configured achievements
    std::vector<bool> achieved;          // per name
    std::vector<bool> achievedUnstored;  // achieved since the last store
    std::uint32_t appId = 1;
    std::vector<CallbackBase*> callbacks;  // in registration order
    std::deque<Result> pending;
};

State& state();
std::vector<std::string> defaultNames();
std::uint64_t gameIdOf(const State& s);

// The achievements file (host path); empty when no folder is set or it cannot be mapped.
std::string achievementsFile(const State& s);
// Reads the achieved names into s.achieved; a malformed or missing file gives none.
void loadAchievements(State& s);
// Writes the achieved names; false when the file cannot be written.
bool saveAchievements(const State& s);

}  // namespace steam::detail
