// The least map-link rows and their lookup.
#include "worldmap/world_map_link_resolver.h"

#include <array>

#include "app/framework/last_location.h"
#include "worldmap/world_map_places.h"

namespace world_map_link_resolver {

// Resolves a destination by looking for a link row whose near side matches kind, id and point
// exactly, then takes the facing and position from the place table's row for the far map. The last
// location changes only after a full resolution, and only when the caller asks for it.
struct LinkSide {
    std::int32_t kind;
    std::int32_t id;
    std::int32_t point;
};
struct LinkRow {
    LinkSide from;
    LinkSide to;
};

constexpr std::int32_t kWorkshopMap = 0;
// World-map point 0, reached by any of its four route slots, leads into the workshop.
constexpr std::array<LinkRow, 4> kLinkRows{{
    {{1, 0, 0}, {0, kWorkshopMap, 0}},
    {{1, 0, 1}, {0, kWorkshopMap, 0}},
    {{1, 0, 2}, {0, kWorkshopMap, 0}},
    {{1, 0, 3}, {0, kWorkshopMap, 0}},
}};

}  // namespace world_map_link_resolver

bool resolveWorldMapLink(WorldMapLinkPlace& place, std::int32_t kind, std::int32_t id,
                         std::int32_t point, bool apply) {
    using namespace world_map_link_resolver;
    // Clearing first means that each false return leaves kind -1, whatever the caller passed in.
    place = WorldMapLinkPlace{};
    for (const LinkRow& row : kLinkRows) {
        if (row.from.kind != kind || row.from.id != id || row.from.point != point) continue;
        const EventWorldMapServices::Place* target = findPlaceOfMap(row.to.id);
        // This test comes before the first write to place, so a row without a usable far end also
        // leaves the result blank.
        if (row.to.kind != 0 || target == nullptr) return false;
        place.kind = 0;
        place.mapIndex = row.to.id;
        place.facing = target->facing;
        for (int i = 0; i < 3; ++i) place.position[i] = target->position[i];
        place.point = row.to.point;
        // What is stored is the destination asked for, not its far end: (1, 0, 2) is kept as such
        // although place now names map 0.
        if (apply) setLastLocation(kind, id, point);
        return true;
    }
    return false;
}
