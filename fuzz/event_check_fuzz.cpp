// Fuzz target of the event check file (".ecd"): the input is written as the file under a
// temporary "ROOT:", loaded into the event check table and its candidate lists built. The table
// never holds more records than the file declares nor more words than the bytes back; every
// candidate names a record and one of its lists (or list 1 of a record without lists, in group
// -1), carries the record's priority, sits in the group of its list, and each group is ordered
// by priority, highest first, then by record and list. The payload of a file read whole is the
// records and the candidate lists. Against a fake field, world map and shops, without and then
// with running field and world-map modes, every candidate of every group is then tested as its
// group's check tests it (and each group checked and collected), and the input's words after the
// count run as one raw condition list under every group; an evaluation has no side effects, so a
// second one answers the same.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/framework/active_object_registry.h"
#include "event/services/event_area_services.h"
#include "event/trigger/event_check_table.h"
#include "event/trigger/event_condition_evaluator.h"
#include "event/trigger/event_trigger_groups.h"
#include "fuzz_decode.h"
#include "testing/fuzz_engine_folder.h"
#include "testing/fuzz_support.h"

namespace z64fuzz_event_check {

namespace {

constexpr std::size_t kMaxInput = 1 << 14;
constexpr std::size_t kCheckFuzzHeapBytes = 4u << 20;

using z64test::fuzzCheck;

z64test::FuzzEngineFolder& checkFuzzFolder() {
    static z64test::FuzzEngineFolder folder("event-check", kCheckFuzzHeapBytes);
    static const bool made =
        std::filesystem::create_directories(folder.folder() / "Event" / "eventCheck");
    fuzzCheck(made);
    return folder;
}

std::int32_t checkFuzzWord(const std::uint8_t* p) {
    return static_cast<std::int32_t>(std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 |
                                     std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24);
}

// A field world whose answers vary with the map and character asked: area kinds 0..22, so that
// kinds 19..21 occur; the player inside small boxes; a sky preset of weather 2.
class CheckFuzzField : public EventFieldServices {
public:
    bool hasFieldWorld() override { return true; }
    std::int32_t currentFieldMapId() override { return 12; }
    std::int32_t fieldAreaId() override { return 4; }
    std::int32_t areaKindOfMap(std::int32_t map) override {
        return map >= 0 && map < 336 ? map % 23 : -1;
    }
    bool playerPosition(float (&position)[4]) override {
        position[0] = 150.0f;
        position[1] = -50.0f;
        position[2] = 0.0f;
        position[3] = 1.0f;
        return true;
    }
    bool hasCharacter(std::int32_t id) override { return id % 3 == 0; }
    bool hasEnvironment() override { return true; }
    std::int32_t skyPreset() override { return 14; }
};

class CheckFuzzWorldMap : public EventWorldMapServices {
public:
    std::int32_t currentPointId() override { return 7; }
    std::int32_t currentPointArea() override { return 3; }
    std::int32_t currentRouteId() override { return 9; }
    bool isFirstWorldMapPoint(std::int32_t point) override { return point == 0; }
};

// Kinds -1 (unknown) to 7 (past the save's table).
class CheckFuzzShops : public EventShopServices {
public:
    std::int32_t shopKind(std::int32_t shop) override {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(shop) % 9u) - 1;
    }
};

// Stand-in objects on the field-mode and world-map slots while they live.
class CheckFuzzModes {
public:
    CheckFuzzModes() {
        activeObjectRegistry().push(kSlotFieldMode, &m_field);
        activeObjectRegistry().push(kSlotWorldMap, &m_worldMap);
    }
    ~CheckFuzzModes() {
        activeObjectRegistry().remove(kSlotFieldMode, &m_field);
        activeObjectRegistry().remove(kSlotWorldMap, &m_worldMap);
    }
    CheckFuzzModes(const CheckFuzzModes&) = delete;
    CheckFuzzModes& operator=(const CheckFuzzModes&) = delete;

private:
    int m_field = 0;
    int m_worldMap = 0;
};

// Every candidate against the records it names.
void checkFuzzCandidates(const EventCheckTables& tables) {
    const std::vector<EventCheckRecord>& records = tables.records();
    std::size_t expected = 0;
    for (const EventCheckRecord& record : records)
        expected += record.lists.empty() ? 1 : record.lists.size();
    std::size_t seen = 0;
    for (const auto& [group, entries] : tables.candidates()) {
        fuzzCheck(group >= -1 && group <= 40 && !entries.empty());
        fuzzCheck(getTriggerCandidates(group) == &entries);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const EventStartParam& entry = entries[i];
            const EventCheckRecord* record = getEventCheckData(entry.eventIndex);
            fuzzCheck(record != nullptr && entry.priority == record->priority);
            fuzzCheck(entry.postList == 1);
            if (record->lists.empty()) {
                fuzzCheck(group == -1 && entry.variant == 1);
            } else {
                fuzzCheck(entry.variant >= 0 &&
                          static_cast<std::size_t>(entry.variant) < record->lists.size());
                fuzzCheck(triggerGroupOfList(
                              record->lists[static_cast<std::size_t>(entry.variant)]) == group);
            }
            if (i > 0) {
                const EventStartParam& before = entries[i - 1];
                fuzzCheck(
                    before.priority > entry.priority ||
                    (before.priority == entry.priority &&
                     (before.eventIndex < entry.eventIndex ||
                      (before.eventIndex == entry.eventIndex && before.variant < entry.variant))));
            }
        }
        seen += entries.size();
    }
    fuzzCheck(seen == expected);
    fuzzCheck(getTriggerCandidates(-2) == nullptr && getTriggerCandidates(41) == nullptr);
}

// Each candidate of the group as the check tests it, then the check and its collect variant: the
// collected entries pass, share the first one's priority and name each event once, and the
// check picks one of them (or nothing when none is collected).
void checkFuzzGroup(const EventTriggerParam& param) {
    const EventCheckTables::Candidates* entries = getTriggerCandidates(param.group);
    if (entries == nullptr) return;
    for (const EventStartParam& entry : *entries) {
        const EventCheckRecord* record = getEventCheckData(entry.eventIndex);
        const bool passes = evaluateEventCheck(param, entry.eventIndex, entry.variant);
        fuzzCheck(evaluateEventCheck(param, entry.eventIndex, entry.variant) == passes);
        if (record->lists.empty()) {
            fuzzCheck(!passes);
            continue;
        }
        const bool general = evaluateConditionList(param, record->lists.front(), entry.eventIndex);
        const bool own = evaluateConditionList(
            param, record->lists[static_cast<std::size_t>(entry.variant)], entry.eventIndex);
        fuzzCheck(evaluateConditionList(param, record->lists.front(), entry.eventIndex) == general);
        fuzzCheck(own == general || entry.variant != 0);
        fuzzCheck(!passes || (general && own));
    }
    std::vector<EventStartParam> collected;
    collectEventTriggerCandidates(collected, param);
    for (std::size_t i = 0; i < collected.size(); ++i) {
        fuzzCheck(evaluateEventCheck(param, collected[i].eventIndex, collected[i].variant));
        fuzzCheck(collected[i].priority == collected.front().priority);
        for (std::size_t j = 0; j < i; ++j)
            fuzzCheck(collected[j].eventIndex != collected[i].eventIndex);
    }
    const EventStartParam chosen = checkEventTriggerGroup(param);
    if (collected.empty()) {
        fuzzCheck(chosen.eventIndex == -1);
        return;
    }
    bool found = false;
    for (const EventStartParam& entry : collected)
        found = found || (entry.eventIndex == chosen.eventIndex && entry.variant == chosen.variant);
    fuzzCheck(found);
}

// The input's words as one list, evaluated for each group and for no group, and every group's
// candidates.
void checkFuzzEvaluate(const std::uint8_t* data, std::size_t size) {
    std::vector<std::int32_t> words;
    for (std::size_t at = 4; at + 4 <= size; at += 4) words.push_back(checkFuzzWord(data + at));
    EventTriggerParam param;
    param.values.assign(words.begin(),
                        words.begin() + std::min<std::ptrdiff_t>(4, std::ssize(words)));
    param.positions.push_back({150.0f, -50.0f, 0.0f, 1.0f});
    for (std::int32_t group = -1; group <= 40; ++group) {
        param.group = group;
        const bool raw = evaluateConditionList(param, words, -1);
        fuzzCheck(evaluateConditionList(param, words, -1) == raw);
        checkFuzzGroup(param);
    }
}

// The evaluation with the fakes installed, without and then with the running modes.
void checkFuzzEvaluateWithFakes(const std::uint8_t* data, std::size_t size) {
    CheckFuzzField field;
    CheckFuzzWorldMap worldMap;
    CheckFuzzShops shops;
    const ScopedEventFieldServices scopedField(&field);
    const ScopedEventWorldMapServices scopedWorldMap(&worldMap);
    const ScopedEventShopServices scopedShops(&shops);
    checkFuzzEvaluate(data, size);
    const CheckFuzzModes modes;
    fuzzCheck(getRunningFieldMode() != nullptr && getRunningWorldMapMode() != nullptr);
    checkFuzzEvaluate(data, size);
}

// Loads the bytes as the file and checks the tables against them; answers whether it read whole.
bool checkFuzzLoad(const std::uint8_t* data, std::size_t size) {
    z64test::FuzzEngineFolder& folder = checkFuzzFolder();
    folder.write("Event/eventCheck/EventCheckDataAll.ecd", data, size);
    const bool whole = loadEventCheckTable();
    const EventCheckTables* tables = EventCheckTables::existing();
    fuzzCheck(tables != nullptr && tables->isLoaded() == whole);
    const std::vector<EventCheckRecord>& records = tables->records();
    if (size < 4) fuzzCheck(!whole && records.empty());
    const std::int64_t declared = size < 4 ? 0 : checkFuzzWord(data);
    fuzzCheck(static_cast<std::int64_t>(records.size()) <= std::max<std::int64_t>(declared, 0));
    if (whole)
        fuzzCheck(static_cast<std::int64_t>(records.size()) == std::max<std::int64_t>(declared, 0));
    // The record count, each record's fields and list count, each list's count and words.
    std::size_t backed = 4;
    for (const EventCheckRecord& record : records) {
        backed += 4 * (EventCheckRecord::kFieldCount + 1);
        for (const EventCheckRecord::List& list : record.lists) backed += 4 * (list.size() + 1);
    }
    fuzzCheck(records.empty() || backed <= size);
    fuzzCheck(getEventCheckData(-1) == nullptr);
    fuzzCheck(getEventCheckData(static_cast<int>(records.size())) == nullptr);
    fuzzCheck(!eventScriptFileExists(-1) && !eventScriptFileExists(1315));
    checkFuzzCandidates(*tables);
    checkFuzzEvaluateWithFakes(data, size);
    return whole;
}

std::string checkFuzzPayload(const EventCheckTables& tables) {
    std::string text = "records " + std::to_string(tables.records().size()) + "\n";
    for (std::size_t i = 0; i < tables.records().size(); ++i) {
        const EventCheckRecord& record = tables.records()[i];
        text += "record " + std::to_string(i) + ":";
        for (const std::int32_t field : record.fields()) text += " " + std::to_string(field);
        text += "\n";
        for (std::size_t j = 0; j < record.lists.size(); ++j) {
            text += "list " + std::to_string(j) + ":";
            for (const std::int32_t word : record.lists[j]) {
                char hex[12];
                std::snprintf(hex, sizeof hex, " %08x", static_cast<unsigned>(word));
                text += hex;
            }
            text += "\n";
        }
    }
    for (const auto& [group, entries] : tables.candidates()) {
        text += "group " + std::to_string(group) + ":";
        for (const EventStartParam& entry : entries) {
            text += " " + std::to_string(entry.eventIndex) + "/" + std::to_string(entry.variant) +
                    "/" + std::to_string(entry.priority);
        }
        text += "\n";
    }
    return text;
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(event_check)(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    // Copied at its exact size, so a read past the file is caught.
    const std::vector<std::uint8_t> bytes(data, data + size);
    checkFuzzLoad(bytes.data(), bytes.size());
    releaseEventCheckTables();
    return 0;
}

bool decodeForReplay(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
    if (size > kMaxInput) return false;
    const std::vector<std::uint8_t> bytes(data, data + size);
    const bool whole = checkFuzzLoad(bytes.data(), bytes.size());
    const std::string text = whole ? checkFuzzPayload(*EventCheckTables::existing()) : "";
    releaseEventCheckTables();
    out.assign(text.begin(), text.end());
    return whole;
}

}  // namespace z64fuzz_event_check
