// The world-map place records and their text choice.
#include "worldmap/world_place.h"

#include <optional>
#include <vector>

#include "save/state/event_state.h"

namespace {
// Holds one optional record per place in a table built on first use, so a place with no record
// differs from one holding a default record. Setting, clearing and lookup share this table, while
// the text choice works on any record given and asks the event state.
std::vector<std::optional<WorldPlaceRecord>>& worldPlaces() {
    static std::vector<std::optional<WorldPlaceRecord>> records(kWorldPlaceCount);
    return records;
}
}  // namespace

const WorldPlaceRecord* worldPlaceRecord(std::int32_t placeIndex) {
    if (placeIndex < 0 || placeIndex >= kWorldPlaceCount) return nullptr;
    const auto& record = worldPlaces()[static_cast<std::size_t>(placeIndex)];
    // The pointer leads into the table, which is never resized. It serves until the place is
    // cleared, and storing to the place again changes the record behind it.
    return record ? &*record : nullptr;
}

const char* pickTextByEventFlag(const WorldPlaceRecord& record) {
    // The range is tested first, so -1 or an index past the events never reaches isEventExecuted
    // and picks the first text.
    const bool run = record.eventIndex >= 0 && record.eventIndex < kEventCount &&
                     isEventExecuted(record.eventIndex);
    // The characters belong to the record, so the pointer must not outlive it or a change to its
    // text.
    return record.texts[run ? 1 : 0].c_str();
}

void setWorldPlaceRecord(std::int32_t placeIndex, const WorldPlaceRecord& record) {
    if (placeIndex < 0 || placeIndex >= kWorldPlaceCount) return;
    worldPlaces()[static_cast<std::size_t>(placeIndex)] = record;
}

void clearWorldPlaceRecords() {
    for (auto& record : worldPlaces()) record.reset();
}
