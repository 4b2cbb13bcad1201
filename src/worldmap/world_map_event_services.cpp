// The world map's event services over the mode's record, the point records and the map links.
#include "worldmap/world_map_event_services.h"

#include "worldmap/world_map_links.h"
#include "worldmap/world_map_places.h"

namespace {
// Answers event queries from file-wide state: the mode's record kept here, the point records, the
// link table and the place table. The service object holds no data of its own, so a second
// instance gives the same answers and adds to the same battle counters. Queries read whatever was
// set last, and the id lookups give -1 for nothing found.
WorldMapModeRecord g_worldMapModeRecord;
WorldMapEventServices g_worldMapEventServices;
}  // namespace

const WorldMapModeRecord& worldMapModeRecord() { return g_worldMapModeRecord; }

void setWorldMapModePosition(std::int32_t pointId, std::int32_t pointArea, std::int32_t routeId) {
    // The record is replaced whole, so a new point is never paired with the area or route of an
    // earlier position.
    g_worldMapModeRecord = WorldMapModeRecord{pointId, pointArea, routeId};
}

void clearWorldMapModeRecord() { g_worldMapModeRecord = WorldMapModeRecord{}; }

const WorldPlaceRecord* getWorldMapPointRecord(std::int32_t pointId) {
    return worldPlaceRecord(pointId);
}

bool isFirstWorldMapPoint(const WorldPlaceRecord* record) {
    // This compares addresses, so a copy of record 0 does not count. The null test is needed
    // because an empty slot 0 also gives null, and the two nulls would match.
    return record != nullptr && record == worldPlaceRecord(0);
}

std::int32_t WorldMapEventServices::currentPointId() { return g_worldMapModeRecord.pointId; }

std::int32_t WorldMapEventServices::currentPointArea() { return g_worldMapModeRecord.pointArea; }

std::int32_t WorldMapEventServices::currentRouteId() { return g_worldMapModeRecord.routeId; }

bool WorldMapEventServices::isFirstWorldMapPoint(std::int32_t pointId) {
    // The :: picks the free function that takes a record; the bare name would find this member,
    // which takes an id.
    return ::isFirstWorldMapPoint(getWorldMapPointRecord(pointId));
}

std::int32_t WorldMapEventServices::linkedFieldMap(std::int32_t pointId) {
    return resolveMapLinkPlace(pointId, 0);
}

bool WorldMapEventServices::placeOfMap(std::int32_t mapIndex, Place& out) {
    const Place* place = findPlaceOfMap(mapIndex);
    if (place == nullptr) return false;
    // The row is copied out only on success, so a failed lookup leaves the caller's value as it
    // was.
    out = *place;
    return true;
}

bool WorldMapEventServices::placeAt(std::int32_t index, Place& out) {
    const Place* place = ::placeAt(index);
    if (place == nullptr) return false;
    out = *place;
    return true;
}

std::int32_t WorldMapEventServices::findMapLinkTarget(std::int32_t mapIndex) {
    return ::findMapLinkTarget(mapIndex);
}

EventWorldMapServices& worldMapEventServices() { return g_worldMapEventServices; }

namespace {

std::int32_t g_battleStarts = 0;
std::int32_t g_battleEnds = 0;

}  // namespace

void WorldMapEventServices::onBattleStart() {
    // A start with no running mode is not counted, so starts and ends can differ when the mode
    // comes or goes during a battle.
    if (getRunningWorldMapMode() != nullptr) ++g_battleStarts;
}

void WorldMapEventServices::onBattleEnd() {
    if (getRunningWorldMapMode() != nullptr) ++g_battleEnds;
}

std::int32_t worldMapBattleStarts() { return g_battleStarts; }
std::int32_t worldMapBattleEnds() { return g_battleEnds; }

void clearWorldMapBattleCalls() {
    g_battleStarts = 0;
    g_battleEnds = 0;
}
