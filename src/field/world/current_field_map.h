// The current map of the field world, as the rules outside the field ask about it: whether a
// field world exists, its map index, that map's area kind and the world's current area. A small
// record the field world sets while it runs (tests set it directly). Game thread only.
#pragma once

#include <cstdint>

struct CurrentFieldMap {
    bool exists = false;
    std::int32_t mapIndex = -1;
    std::int32_t areaKind = -1;
    std::int32_t areaIndex = -1;  // the field world's current area 0..24
};

const CurrentFieldMap& currentFieldMap();
// A field world is on the given map of the given area kind.
void setCurrentFieldMap(std::int32_t mapIndex, std::int32_t areaKind);
// The field world's current area (while one exists).
void setCurrentFieldArea(std::int32_t areaIndex);
// No field world.
void clearCurrentFieldMap();

// True when a field world exists and its current map's area kind is 19, 20 or 21.
bool isCurrentFieldMapKind19to21();
// True when a field world exists and its current map index is 0.
bool isCurrentFieldMapZero();

// The picture the layer shows for command 0x75300009: 5 when no field world exists or its
// current map is number 228, otherwise -1.
std::int32_t getDefaultPictureForMap();
