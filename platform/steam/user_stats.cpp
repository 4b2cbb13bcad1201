// Achievements: the user-stats calls and the achievements file in the stats folder.
#include <cstring>
#include <optional>
#include <string>

#include "platform/steam/steam_state.h"
#include "platform/win32/host_file.h"
#include "platform/win32/win32.h"

namespace steam {
namespace detail {
namespace {

constexpr const char* kFileName = "store_achievements.txt";
// Larger files, and names longer than the result's name field, are not ours.
constexpr std::size_t kMaxFileSize = 64 * 1024;
constexpr std::size_t kMaxName = sizeof(UserAchievementStored_t::achievementName) - 1;

}  // namespace

std::string achievementsFile(const State& s) {
    if (s.folder.empty()) return {};
    std::string folder;
    if (s.folder[0] == '/') {
        folder = s.folder.c_str();
    } else {
        char host[4096];
        if (!win32::toHostPath(s.folder.c_str(), host, sizeof host)) return {};
        folder = host;
    }
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder + "/" + kFileName;
}

void loadAchievements(State& s) {
    std::fill(s.achieved.begin(), s.achieved.end(), false);
    const std::string path = achievementsFile(s);
    if (path.empty()) return;
    const std::optional<std::string> read = win32::detail::readHostFile(path, kMaxFileSize);
    if (!read) return;
    const std::string& bytes = *read;
    platform::CrtVector<bool> found(s.names.size(), false);
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (line.size() > kMaxName) return;  // malformed: nothing is read
        for (unsigned char c : line) {
            if (c < 0x21 || c > 0x7E) return;
        }
        for (std::size_t i = 0; i < s.names.size(); ++i) {
            if (s.names[i].compare(line.c_str()) == 0) found[i] = true;
        }
    }
    s.achieved = found;
}

bool saveAchievements(const State& s) {
    const std::string path = achievementsFile(s);
    if (path.empty()) return s.folder.empty();
    std::string bytes;
    for (std::size_t i = 0; i < s.names.size(); ++i) {
        if (s.achieved[i]) bytes.append(s.names[i].c_str()).append("\n");
    }
    return win32::detail::replaceHostFile(path, bytes, 0600) == win32::ERROR_SUCCESS;
}

}  // namespace detail

namespace {

using detail::State;

// The index of a configured name, or -1. Caller holds the lock.
long indexOf(const State& s, const char* name) {
    if (name == nullptr || !s.initialised) return -1;
    for (std::size_t i = 0; i < s.names.size(); ++i) {
        if (s.names[i] == name) return static_cast<long>(i);
    }
    return -1;
}

// Caller holds the lock.
bool store(State& s) {
    if (!s.initialised) return false;
    const bool written = detail::saveAchievements(s);
    const std::uint64_t gameId = detail::gameIdOf(s);
    const int result = written ? kResultOK : kResultFail;
    if (written) {
        for (std::size_t i = 0; i < s.names.size(); ++i) {
            if (!s.achievedUnstored[i]) continue;
            s.achievedUnstored[i] = false;
            UserAchievementStored_t stored{gameId, result, {}};
            std::strncpy(stored.achievementName, s.names[i].c_str(),
                         sizeof stored.achievementName - 1);
            s.pending.emplace_back(stored);
        }
    }
    s.pending.emplace_back(UserStatsStored_t{gameId, result});
    return true;
}

}  // namespace

bool UserStats::RequestCurrentStats() {
    State& s = detail::state();
    std::lock_guard lock(s.mutex);
    if (!s.initialised || s.loggedOff) return false;
    s.pending.emplace_back(UserStatsReceived_t{detail::gameIdOf(s), kResultOK});
    return true;
}

bool UserStats::GetAchievement(const char* name, bool* achieved) {
    State& s = detail::state();
    std::lock_guard lock(s.mutex);
    const long i = indexOf(s, name);
    if (i < 0 || achieved == nullptr) return false;
    *achieved = s.achieved[static_cast<std::size_t>(i)];
    return true;
}

bool UserStats::SetAchievement(const char* name) {
    State& s = detail::state();
    std::lock_guard lock(s.mutex);
    const long i = indexOf(s, name);
    if (i < 0) return false;
    const auto at = static_cast<std::size_t>(i);
    if (!s.achieved[at]) s.achievedUnstored[at] = true;
    s.achieved[at] = true;
    return true;
}

bool UserStats::ClearAchievement(const char* name) {
    State& s = detail::state();
    std::lock_guard lock(s.mutex);
    const long i = indexOf(s, name);
    if (i < 0) return false;
    s.achieved[static_cast<std::size_t>(i)] = false;
    s.achievedUnstored[static_cast<std::size_t>(i)] = false;
    return true;
}

bool UserStats::StoreStats() {
    State& s = detail::state();
    std::lock_guard lock(s.mutex);
    return store(s);
}

bool UserStats::ResetAllStats(bool achievementsToo) {
    State& s = detail::state();
    std::lock_guard lock(s.mutex);
    if (!s.initialised) return false;
    if (achievementsToo) {
        std::fill(s.achieved.begin(), s.achieved.end(), false);
        std::fill(s.achievedUnstored.begin(), s.achievedUnstored.end(), false);
    }
    return store(s);
}

std::uint32_t UserStats::GetNumAchievements() {
    State& s = detail::state();
    std::lock_guard lock(s.mutex);
    return s.initialised ? static_cast<std::uint32_t>(s.names.size()) : 0;
}

const char* UserStats::GetAchievementName(std::uint32_t index) {
    State& s = detail::state();
    std::lock_guard lock(s.mutex);
    if (!s.initialised || index >= s.names.size()) return "";
    return s.names[index].c_str();  // stable until the names are configured again
}

}  // namespace steam
