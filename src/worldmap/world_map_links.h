// The world map's tables as the game state reads them: the gimmick candidates of each route
// (with the event window that makes them eligible), the gimmick keys of the gimmick table and
// the map links of each world point (up to four, each leading to a field map or nowhere).
// Provisional: the tables start empty and tests set their rows; reading them from the world-map
// data comes with the world map. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "save/state/world_state_records.h"

struct RouteGimmickRow {
    std::int32_t route = -1;
    RouteGimmickCandidate candidate;
    std::int32_t beginEvent = -1;
    std::int32_t endEvent = -1;
};

// Appends the candidates of the route whose event window is open.
void collectRouteGimmickCandidates(std::vector<RouteGimmickCandidate>& list, std::int32_t route);
// The gimmick table index of the key; -1 when the key is unknown.
std::int32_t gimmickKeyToIndex(std::int32_t key);
// The field map that link 0..3 of the point leads to; -1 when none.
std::int32_t resolveMapLinkPlace(std::int32_t point, std::int32_t link);
// The first point (in point and link order) with a link that leads to the field map; -1 when
// none.
std::int32_t findMapLinkTarget(std::int32_t fieldMap);

// Table set-up (tests).
void addRouteGimmickRow(const RouteGimmickRow& row);
void setGimmickKeyIndex(std::int32_t key, std::int32_t index);
// Link 0..3 of point 0..39; other indices are ignored.
void setWorldPointLink(std::int32_t point, std::int32_t link, std::int32_t fieldMap);
// Every table emptied.
void clearWorldMapLinks();
