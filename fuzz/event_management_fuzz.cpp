// Fuzz target of the event-management ledger's two tables. The input splits at its first NUL
// byte into the XML texts of the entry file and the group file (no NUL: no group file), each
// written as a coded file and read by the loader step. Every kept row must hold converted values
// inside their lists, at most 137 entries and 14 titles are kept, a failed read leaves its list
// as it was, and every lookup over the indices -1..137 and groups -1..14 answers only from rows
// the file had; the announcements name only such rows, once each, in index order.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "event/screen/event_management_data.h"
#include "event/screen/event_management_data_test_support.h"
#include "event/screen/event_management_notices.h"
#include "fuzz_decode.h"
#include "save/state/event_state.h"
#include "save/state/user_data_event_management.h"
#include "save/state/user_data_services.h"
#include "testing/fuzz_data_root.h"
#include "testing/fuzz_support.h"

namespace z64fuzz_event_management {

namespace event_management_fuzz {

constexpr std::size_t kMaxInput = 1 << 16;
constexpr std::int32_t kEntries = EventManagementData::kEntries;
constexpr std::int32_t kGroups = EventManagementData::kGroups;
constexpr std::int32_t kEvents = 1315;
constexpr std::int32_t kAchievements = 1023;

using z64test::fuzzCheck;

using event_management_test::LedgerUserData;
using event_management_test::RecordingNotices;

// The two texts: before the first NUL, and after it (absent without a NUL).
std::vector<std::string_view> splitAtFirstNul(const std::uint8_t* data, std::size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    const void* nul = std::memchr(text, 0, size);
    if (nul == nullptr) return {std::string_view(text, size)};
    const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(nul) - text);
    return {std::string_view(text, at), std::string_view(text + at + 1, size - at - 1)};
}

struct LedgerSnapshot {
    std::vector<std::string> titles;
    std::vector<std::int32_t> indices;
    std::vector<std::string> groups;
    bool operator==(const LedgerSnapshot&) const = default;
};

LedgerSnapshot snapshot(const EventManagementData& data) {
    LedgerSnapshot s;
    for (const EventManagementEntry& e : data.entries()) {
        s.titles.push_back(e.title);
        s.indices.push_back(e.index);
    }
    s.groups = data.groupTitles();
    return s;
}

struct LoadResult {
    bool loaded = false;
    bool entriesRead = false;
    bool groupsRead = false;
};

LoadResult loadLedger(const std::vector<std::string_view>& parts) {
    z64test::fuzzDataRoot();
    z64test::placeCodedPart(EventManagementData::kFiles[0], parts, 0);
    z64test::placeCodedPart(EventManagementData::kFiles[1], parts, 1);
    EventManagementData& data = getEventManagementData();
    const LedgerSnapshot before = snapshot(data);
    LoadResult result;
    result.entriesRead = readEventManagementEntries();
    const LedgerSnapshot middle = snapshot(data);
    if (!result.entriesRead) fuzzCheck(middle == before);
    fuzzCheck(middle.groups == before.groups);
    result.groupsRead = readEventManagementGroups();
    const LedgerSnapshot read = snapshot(data);
    fuzzCheck(read.titles == middle.titles && read.indices == middle.indices);
    if (!result.groupsRead) fuzzCheck(read.groups == middle.groups);
    fuzzCheck(data.isLoaded() == (result.entriesRead && result.groupsRead));
    // The loader step reads the same files again to the same lists.
    result.loaded = loadEventManagementData();
    fuzzCheck(result.loaded == (result.entriesRead && result.groupsRead));
    fuzzCheck(snapshot(data) == read);
    return result;
}

void checkKey(std::int32_t key, std::int32_t count) { fuzzCheck(key >= -1 && key < count); }

void checkRows(const EventManagementData& data) {
    fuzzCheck(data.entries().size() <= static_cast<std::size_t>(kEntries));
    fuzzCheck(data.groupTitles().size() <= static_cast<std::size_t>(kGroups));
    for (const EventManagementEntry& e : data.entries()) {
        checkKey(e.index, kEntries);
        checkKey(e.group, kGroups);
        checkKey(e.startEvent, kEvents);
        for (const std::int32_t end : e.endEvents) checkKey(end, kEvents);
        fuzzCheck(e.retryFlag <= 1);
        for (const EventManagementTarget& t : e.targets) {
            checkKey(t.achievement, kAchievements);
            fuzzCheck(t.countFlag <= 1 && t.parallelFlag <= 1);
        }
    }
}

void checkLookups(const EventManagementData& data) {
    const std::int32_t rows = static_cast<std::int32_t>(data.entries().size());
    for (std::int32_t i = -1; i <= kEntries; ++i) {
        const EventManagementEntry* e = data.entry(i);
        const bool hasRow = i >= 0 && i < rows;
        fuzzCheck((e != nullptr) == hasRow);
        const std::string title = eventManagementTitle(i);
        const std::int32_t status = EMDataManager::entryStatus(i);
        fuzzCheck(status >= 0 && status <= 2);
        if (!hasRow) {
            fuzzCheck(title.empty() && status == 0);
            continue;
        }
        const std::string* group = data.groupTitle(e->group);
        fuzzCheck(title == (group != nullptr ? *group + " " + e->title : e->title));
    }
    for (std::int32_t g = -1; g <= kGroups; ++g) {
        const std::string* title = data.groupTitle(g);
        fuzzCheck((title != nullptr) ==
                  (g >= 0 && g < static_cast<std::int32_t>(data.groupTitles().size())));
    }

    EMDataManager manager;
    manager.buildGroups();
    std::size_t listed = 0;
    std::size_t grouped = 0;
    for (const EventManagementEntry& e : data.entries())
        if (e.group >= 0 && e.group < kGroups) ++grouped;
    for (std::int32_t g = -1; g <= kGroups; ++g) {
        const EMDataManager::EntryList& list = manager.group(g);
        if (g < 0 || g >= kGroups) fuzzCheck(list.empty());
        for (const EventManagementEntry* e : list) fuzzCheck(e->group == g);
        listed += list.size();
        EMDataManager::EntryList running;
        EMDataManager::EntryList finished;
        manager.collectInProgress(g, running);
        manager.collectFinished(g, finished);
        fuzzCheck(running.size() + finished.size() <= list.size());
        fuzzCheck(manager.groupHasInProgress(g) == !running.empty());
        fuzzCheck(manager.groupHasFinished(g) == !finished.empty());
        for (const EventManagementEntry* e : running) fuzzCheck(e->index >= 0 && e->index < rows);
        for (const EventManagementEntry* e : finished) fuzzCheck(e->index >= 0 && e->index < rows);
    }
    fuzzCheck(listed == grouped);
}

// Runs the start events of every other row, then announces: only rows the file had, each once,
// in index order.
void checkAnnouncements(const EventManagementData& data, std::size_t salt) {
    LedgerUserData userData;
    RecordingNotices recorder;
    setUserDataWorldServices(&userData);
    setEventManagementNotices(&recorder);
    userDataEventManagement() = EventManagementRecord{};
    std::memset(eventProgress().execFlag, 0, sizeof eventProgress().execFlag);
    // A state a save may have left for an index without a row.
    setEventManagementState(static_cast<std::int32_t>(salt % kEntries), kEventManagementOpened);
    for (std::size_t i = salt % 2; i < data.entries().size(); i += 2) {
        const std::int32_t start = data.entries()[i].startEvent;
        if (start >= 0 && start < kEvents) eventProgress().execFlag[start] = 1;
    }
    const std::int32_t rows = static_cast<std::int32_t>(data.entries().size());
    const bool running = hasRunningEventManagement();
    collectRunningEventManagement();
    fuzzCheck(running == !recorder.notices.empty());
    std::int32_t last = -1;
    for (const auto& [kind, index] : recorder.notices) {
        fuzzCheck(kind == kEventManagementNoticeKind && index > last && index < rows);
        fuzzCheck(eventManagementState(index) == kEventManagementAnnounced);
        last = index;
    }
    recorder.notices.clear();
    fuzzCheck(!hasRunningEventManagement());
    collectRunningEventManagement();
    fuzzCheck(recorder.notices.empty());
    setEventManagementNotices(nullptr);
    setUserDataWorldServices(nullptr);
    userDataEventManagement() = EventManagementRecord{};
    std::memset(eventProgress().execFlag, 0, sizeof eventProgress().execFlag);
}

void appendLine(std::vector<std::uint8_t>& out, const std::string& line) {
    out.insert(out.end(), line.begin(), line.end());
    out.push_back('\n');
}

}  // namespace event_management_fuzz

extern "C" int Z64_FUZZ_ENTRY(event_management)(const std::uint8_t* data, std::size_t size) {
    using namespace event_management_fuzz;
    if (size > kMaxInput) return 0;
    const std::vector<std::string_view> parts = splitAtFirstNul(data, size);
    loadLedger(parts);
    const EventManagementData& tables = getEventManagementData();
    checkRows(tables);
    checkLookups(tables);
    checkAnnouncements(tables, size);
    // One input in eight drops the tables: the next load makes new ones.
    if (size % 8 == 7) {
        EventManagementData::destroy();
        fuzzCheck(EventManagementData::existing() == nullptr);
    }
    return 0;
}

// What an input reads: the load's result, then each entry's columns and each group title.
bool decodeForReplay(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
    using namespace event_management_fuzz;
    if (size > kMaxInput) return false;
    EventManagementData::destroy();
    const LoadResult result = loadLedger(splitAtFirstNul(data, size));
    const EventManagementData& tables = getEventManagementData();
    out.clear();
    appendLine(out, "loaded " + std::to_string(result.loaded) + " entries " +
                        std::to_string(tables.entries().size()) + " groups " +
                        std::to_string(tables.groupTitles().size()));
    for (const EventManagementEntry& e : tables.entries()) {
        std::string line = "entry " + std::to_string(e.index) + " " + std::to_string(e.group) +
                           " " + std::to_string(e.startEvent);
        for (const std::int32_t end : e.endEvents) line += " " + std::to_string(end);
        for (const EventManagementTarget& t : e.targets)
            line += " " + std::to_string(t.achievement);
        line += " " + std::to_string(e.imageNo) + " " + e.title;
        appendLine(out, line);
    }
    for (const std::string& title : tables.groupTitles()) appendLine(out, "group " + title);
    return true;
}

}  // namespace z64fuzz_event_management
