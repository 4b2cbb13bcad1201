// The least map-link resolver: where a map-link destination (kind, id, point) leads, over our own
// link rows. So far one far end is known: a world-map return to point 0 (kind 1, id 0, any route
// slot), the party's way home after a collapse, leads into the workshop (field map 0) at its
// place row. Every other destination, field exits to world-map points among them, resolves to
// nothing until the world map's tables come. The program installs it as the destination
// constructor's resolver. Game thread only.
#pragma once

#include <cstdint>

// The far end of a destination: kind 0 a field map (mapIndex, facing in degrees and position in
// metres from its place row), -1 nothing; point is the far end's entrance or route slot.
struct WorldMapLinkPlace {
    std::int32_t kind = -1;
    std::int32_t mapIndex = -1;
    float facing = 0.0f;
    float position[3] = {0.0f, 0.0f, 0.0f};
    std::int32_t point = 0;
};

// Fills place for the destination; false (kind -1) when no row leads anywhere from it. With
// apply, a destination that resolves becomes the game's last location.
bool resolveWorldMapLink(WorldMapLinkPlace& place, std::int32_t kind, std::int32_t id,
                         std::int32_t point, bool apply);
