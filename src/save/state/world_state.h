// The world-map group of the play-through: the state of every route and point, where the marker
// stands, the gimmicks spawned on the routes, the world gimmick flag and the gimmick respawn
// days, with their accessors, the route gimmick draw and the new-game reset. A point state of -1
// (unavailable) is never changed by the setters; a point reaching 10 or more is reported to the
// achievements. Indices outside their range are ignored by setters and answered with 0 by
// getters. Game thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "save/state/world_state_records.h"

constexpr std::int32_t kWorldRoutes = 43;
constexpr std::int32_t kWorldPoints = 40;
constexpr std::int32_t kRouteSpawnWords = 7;
constexpr std::int32_t kRespawnGimmickDates = 1024;
// A world point has this many map links.
constexpr std::int32_t kWorldPointLinks = 4;

// Point states: below 10 not reached yet, 10 reached, 15 reached with its field map known.
constexpr std::int32_t kWorldPointReached = 10;
constexpr std::int32_t kWorldPointMapKnown = 15;
// Route states: 0..4 closed, 5 open.
constexpr std::int32_t kRouteOpen = 5;
// Candidates of this kind weigh less with the explore equipment's reduction.
constexpr std::int32_t kReducibleGimmickKind = 2;
// The explore equipment's effect parameter that lowers those weights.
constexpr std::int32_t kGimmickWeightReductionAction = 320;

// The "worldmap" group as the save kind writes and reads it.
struct WorldMapBlock {
    std::int32_t knowledgeRoute[kWorldRoutes];
    std::int32_t knowledgePointer[kWorldPoints];
    std::int32_t charaPoint;
    std::int32_t charaRoute;
    // Per route: word 0 spawned, words 1 and 2 the drawn gimmick's table index and 1, words 3..6
    // further spawn values.
    std::int32_t routeSpawnGimmicks[kWorldRoutes][kRouteSpawnWords];
    std::uint8_t worldGimmick;
    std::int32_t respawnGimmickDateTbl[kRespawnGimmickDates];
};

struct WorldMapCharaLocation {
    std::int32_t point;
    std::int32_t route;
};

// Two words of a route's spawn record.
struct WorldWordPair {
    std::int32_t first;
    std::int32_t second;
};

WorldMapBlock& worldMapBlock();

WorldMapCharaLocation getWorldMapCharaLocation();
void setWorldMapCharaLocation(const WorldMapCharaLocation& location);

std::int32_t getWorldPointerState(std::int32_t point);
// Unless the state is -1: state := value, reported when value >= 10.
void setWorldPointerKnowledge(std::int32_t point, std::int32_t value);
// As setWorldPointerKnowledge; a value of 10 further tries the point's map links in order and,
// at the first that leads to a field map of non-zero knowledge, makes the state 15 and reports
// again.
void reachWorldPointer(std::int32_t point, std::int32_t value);

std::int32_t getRouteKnowledge(std::int32_t route);
// Unless the state is -1.
void setRouteKnowledge(std::int32_t route, std::int32_t value);
// False when the state is above 4; otherwise the state becomes 5 (unless -1) and true.
bool openRoute(std::int32_t route);

// The route's seven spawn words; null outside.
const std::int32_t* getRouteSpawnRecord(std::int32_t route);
// Words 0..1, 2..3, 4..5 and 6.
void setRouteSpawnRecord(std::int32_t route, WorldWordPair a, WorldWordPair b, WorldWordPair c,
                         std::int32_t last);
// Every route in a state above 0 draws one of its gimmick candidates: word 0 := 1 and words 1..2
// := (table index, 1) when one is drawn; word 0 := 0 otherwise and for the other routes.
void refreshRouteSpawnGimmicks();
// The highest sum of the reduction parameter over the five explore-equipment units.
std::int32_t spawnWeightReduction();
// Draws one candidate: a kind-2 candidate weighs max(0, weight - reduction); the total is at
// least 100; the draw falls on the first candidate whose running sum exceeds it, else on nothing.
// The drawn candidate is removed from the list.
std::optional<RouteGimmickCandidate> drawSpawnGimmick(std::vector<RouteGimmickCandidate>& list);

std::uint8_t getWorldGimmick();
void setWorldGimmick(std::uint8_t value);

std::int32_t getRespawnGimmickDate(std::int32_t index);
void setRespawnGimmickDate(std::int32_t index, std::int32_t day);
// The same by world-map gimmick key, through the gimmick table's index.
std::int32_t getRespawnGimmickDateByKey(std::int32_t key);
void setRespawnGimmickDateByKey(std::int32_t key, std::int32_t day);

// New game: everything 0, then point 0 := 15 (reported) and the world gimmick flag 1.
void resetWorldMap();
