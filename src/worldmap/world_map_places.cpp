// The place table's rows and lookups.
#include "worldmap/world_map_places.h"

#include <array>

namespace {

// kind, id, facing (degrees), position (metres).
constexpr std::array<EventWorldMapServices::Place, 1> kPlaceRows{{
    {0, 0, 0.0f, {0.0f, 0.0f, 2.5f}},  // the workshop at its entry
}};

}  // namespace

const EventWorldMapServices::Place* findPlaceOfMap(std::int32_t mapIndex) {
    for (const EventWorldMapServices::Place& row : kPlaceRows) {
        if (row.kind == 0 && row.id == mapIndex) return &row;
    }
    return nullptr;
}

std::int32_t placeCount() { return static_cast<std::int32_t>(kPlaceRows.size()); }

const EventWorldMapServices::Place* placeAt(std::int32_t index) {
    if (index < 0 || index >= placeCount()) return nullptr;
    return &kPlaceRows[static_cast<std::size_t>(index)];
}
