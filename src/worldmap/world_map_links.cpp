// The world map's route gimmick, gimmick key and map-link tables.
#include "worldmap/world_map_links.h"

#include <map>

#include "save/state/event_state.h"

namespace {

// Keeps three independent tables that start empty: gimmick rows per route, gimmick keys, and point
// links. Links share one ordered map under a combined key, which serves both the direct lookup by
// point and link and the reverse search by field map. The lookups answer -1 when nothing is
// stored.
constexpr std::int32_t kLinkPoints = 40;
constexpr std::int32_t kLinksPerPoint = 4;

std::vector<RouteGimmickRow> g_routeGimmickRows;
std::map<std::int32_t, std::int32_t> g_gimmickKeys;
std::map<std::int32_t, std::int32_t> g_pointLinks;  // point x 4 + link -> field map

bool pointLinkValid(std::int32_t point, std::int32_t link) {
    // The link must be checked as well as the point: link 4 of point 5 would give key 24, which
    // belongs to link 0 of point 6.
    return point >= 0 && point < kLinkPoints && link >= 0 && link < kLinksPerPoint;
}

}  // namespace

void collectRouteGimmickCandidates(std::vector<RouteGimmickCandidate>& list, std::int32_t route) {
    for (const RouteGimmickRow& row : g_routeGimmickRows) {
        if (row.route != route) continue;
        if (!isEventWindowOpen(row.beginEvent, row.endEvent, false)) continue;
        // Candidates are added in row order and the list is not cleared, so entries already in it
        // stay.
        list.push_back(row.candidate);
    }
}

std::int32_t gimmickKeyToIndex(std::int32_t key) {
    const auto found = g_gimmickKeys.find(key);
    return found != g_gimmickKeys.end() ? found->second : -1;
}

std::int32_t resolveMapLinkPlace(std::int32_t point, std::int32_t link) {
    if (!pointLinkValid(point, link)) return -1;
    const auto found = g_pointLinks.find(point * kLinksPerPoint + link);
    return found != g_pointLinks.end() ? found->second : -1;
}

std::int32_t findMapLinkTarget(std::int32_t fieldMap) {
    // Negative maps are refused because a link may be stored with -1, and a search for -1 would
    // then match it.
    if (fieldMap < 0) return -1;
    // The map is ordered by point, then link.
    for (const auto& [key, map] : g_pointLinks) {
        // The division drops the link and leaves the point: key 23 is point 5, link 3, and 23 / 4
        // = 5.
        if (map == fieldMap) return key / kLinksPerPoint;
    }
    return -1;
}

void addRouteGimmickRow(const RouteGimmickRow& row) { g_routeGimmickRows.push_back(row); }

void setGimmickKeyIndex(std::int32_t key, std::int32_t index) { g_gimmickKeys[key] = index; }

void setWorldPointLink(std::int32_t point, std::int32_t link, std::int32_t fieldMap) {
    // The field map is stored unchecked, and a second call for the same link replaces the first.
    if (pointLinkValid(point, link)) g_pointLinks[point * kLinksPerPoint + link] = fieldMap;
}

void clearWorldMapLinks() {
    g_routeGimmickRows.clear();
    g_gimmickKeys.clear();
    g_pointLinks.clear();
}
