// The world map's answers to event commands and conditions (installed by the program's entry):
// the running world-map mode's current point, that point's area and its route, kept in a record
// the mode sets (tests set it); the point records; the field map a point's first map link opens;
// the place table's records and the point whose link leads to a field map.
// Game thread only.
#pragma once

#include <cstdint>

#include "event/services/event_area_services.h"
#include "worldmap/world_place.h"

struct WorldMapModeRecord {
    std::int32_t pointId = -1;
    std::int32_t pointArea = -1;
    std::int32_t routeId = -1;
};

const WorldMapModeRecord& worldMapModeRecord();
void setWorldMapModePosition(std::int32_t pointId, std::int32_t pointArea, std::int32_t routeId);
// Back to no point, area and route.
void clearWorldMapModeRecord();

// The record of a world-map point; null for -1, outside the table or without a record.
const WorldPlaceRecord* getWorldMapPointRecord(std::int32_t pointId);
// The record is record 0 of the point table.
bool isFirstWorldMapPoint(const WorldPlaceRecord* record);

class WorldMapEventServices : public EventWorldMapServices {
public:
    std::int32_t currentPointId() override;
    std::int32_t currentPointArea() override;
    std::int32_t currentRouteId() override;
    bool isFirstWorldMapPoint(std::int32_t pointId) override;
    std::int32_t linkedFieldMap(std::int32_t pointId) override;
    bool placeOfMap(std::int32_t mapIndex, Place& out) override;
    bool placeAt(std::int32_t index, Place& out) override;
    std::int32_t findMapLinkTarget(std::int32_t mapIndex) override;
    // Provisional until the world-map mode lands: recorded when a world-map mode is in the
    // registry, else nothing.
    void onBattleStart() override;
    void onBattleEnd() override;
};

// The battle starts and ends the world map was told of (tests).
std::int32_t worldMapBattleStarts();
std::int32_t worldMapBattleEnds();
void clearWorldMapBattleCalls();

// Lives for the whole run.
EventWorldMapServices& worldMapEventServices();
