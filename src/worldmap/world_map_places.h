// The compiled-in place table: where the party arrives at a field map or a world-map point when
// it travels there directly (kind, id, facing, position). Our rows: the workshop (map 0) at its
// entry. The world-map tables that complete it come with the world map. Game thread only.
#pragma once

#include <cstdint>

#include "event/services/event_area_services.h"

// The row of the field map; null when the table has none.
const EventWorldMapServices::Place* findPlaceOfMap(std::int32_t mapIndex);
// The number of rows and row 0 .. count - 1 (null outside).
std::int32_t placeCount();
const EventWorldMapServices::Place* placeAt(std::int32_t index);
