// The world-map group, its accessors and the route gimmick draw.
#include "save/state/world_state.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "app/memory/random.h"
#include "data/items/item_instance.h"
#include "save/achievement/achievement_event.h"
#include "save/achievement/achievement_manager.h"
#include "save/state/clock_services.h"
#include "save/state/user_data_item.h"
#include "save/state/user_data_knowledge.h"

namespace {

// Keeps the world-map group in one static block and puts range-checked accessors in front of its
// tables. The point setters share one store step, which respects -1 and sends the achievement
// event. The spawn refresh runs per route: it collects candidates from the clock services, draws
// one by weight and writes the result into the route's spawn words. The same services supply map
// links and turn gimmick keys into table indices.
WorldMapBlock g_worldMap{};

bool worldPointValid(std::int32_t point) { return point >= 0 && point < kWorldPoints; }
bool worldRouteValid(std::int32_t route) { return route >= 0 && route < kWorldRoutes; }
bool respawnIndexValid(std::int32_t i) { return i >= 0 && i < kRespawnGimmickDates; }

void reportWorldPointChanged() {
    AchievementEvent event;
    event.setWorldPointerChanged();
    AchievementManager::instance().dispatchEvent(event);
}

// Unless the state is -1: state := value; reported when value >= 10. True when stored.
bool storeWorldPointState(std::int32_t point, std::int32_t value) {
    // Indexes without a check; both callers have tested the point already.
    std::int32_t& state = g_worldMap.knowledgePointer[point];
    if (state == -1) return false;
    state = value;
    // Reported on every store, changed or not: storing 12 twice sends two events.
    if (value >= kWorldPointReached) reportWorldPointChanged();
    return true;
}

// Whether a link of the point leads to a field map the player knows.
bool worldPointMapKnown(std::int32_t point) {
    ClockWorldServices& services = clockWorldServices();
    for (std::int32_t link = 0; link < kWorldPointLinks; ++link) {
        const std::int32_t map = services.mapLinkFieldMap(point, link);
        if (map != -1 && getFieldMapKnowledge(map) != 0) return true;
    }
    return false;
}

}  // namespace

// Hands out the live block, so writes through it bypass the range checks and the -1 rule.
WorldMapBlock& worldMapBlock() { return g_worldMap; }

WorldMapCharaLocation getWorldMapCharaLocation() {
    return WorldMapCharaLocation{g_worldMap.charaPoint, g_worldMap.charaRoute};
}

void setWorldMapCharaLocation(const WorldMapCharaLocation& location) {
    g_worldMap.charaPoint = location.point;
    g_worldMap.charaRoute = location.route;
}

std::int32_t getWorldPointerState(std::int32_t point) {
    return worldPointValid(point) ? g_worldMap.knowledgePointer[point] : 0;
}

void setWorldPointerKnowledge(std::int32_t point, std::int32_t value) {
    if (worldPointValid(point)) storeWorldPointState(point, value);
}

void reachWorldPointer(std::int32_t point, std::int32_t value) {
    if (!worldPointValid(point)) return;
    if (!storeWorldPointState(point, value)) return;
    // An exact match, not a threshold: 12 is stored as it is and the links are not looked at.
    if (value != kWorldPointReached) return;
    if (worldPointMapKnown(point)) storeWorldPointState(point, kWorldPointMapKnown);
}

std::int32_t getRouteKnowledge(std::int32_t route) {
    return worldRouteValid(route) ? g_worldMap.knowledgeRoute[route] : 0;
}

void setRouteKnowledge(std::int32_t route, std::int32_t value) {
    if (!worldRouteValid(route) || g_worldMap.knowledgeRoute[route] == -1) return;
    g_worldMap.knowledgeRoute[route] = value;
}

bool openRoute(std::int32_t route) {
    if (!worldRouteValid(route)) return false;
    std::int32_t& state = g_worldMap.knowledgeRoute[route];
    // Opening a route in state 4 gives 5 and true; a second call finds 5 and gives false.
    if (state > 4) return false;
    if (state != -1) state = kRouteOpen;
    return true;
}

// The pointer leads into the live block, so a later refresh or set changes the words the caller
// sees.
const std::int32_t* getRouteSpawnRecord(std::int32_t route) {
    return worldRouteValid(route) ? g_worldMap.routeSpawnGimmicks[route] : nullptr;
}

void setRouteSpawnRecord(std::int32_t route, WorldWordPair a, WorldWordPair b, WorldWordPair c,
                         std::int32_t last) {
    if (!worldRouteValid(route)) return;
    std::int32_t* words = g_worldMap.routeSpawnGimmicks[route];
    words[0] = a.first;
    words[1] = a.second;
    words[2] = b.first;
    words[3] = b.second;
    words[4] = c.first;
    words[5] = c.second;
    words[6] = last;
}

void refreshRouteSpawnGimmicks() {
    std::vector<RouteGimmickCandidate> candidates;
    for (std::int32_t route = 0; route < kWorldRoutes; ++route) {
        std::int32_t* words = g_worldMap.routeSpawnGimmicks[route];
        // Cleared before the early exits below, so a route that is skipped or draws nothing ends
        // up as not spawned. Words 1 and 2 keep their old values then and mean something only
        // while word 0 is 1.
        words[0] = 0;
        // Leaves out 0 and -1; states 1 to 4 take part as well as open routes.
        if (g_worldMap.knowledgeRoute[route] <= 0) continue;
        candidates.clear();
        clockWorldServices().collectRouteGimmickCandidates(candidates, route);
        const std::optional<RouteGimmickCandidate> drawn = drawSpawnGimmick(candidates);
        if (!drawn) continue;
        words[0] = 1;
        words[1] = drawn->tableIndex;
        words[2] = 1;
    }
}

std::int32_t spawnWeightReduction() {
    // Units do not add up: sums of 20 and 30 give 30. Starting at 0 keeps a negative sum from
    // making candidates heavier.
    std::int32_t best = 0;
    for (std::int32_t i = 0; i < kExploreUnits; ++i) {
        const vantor::ItemInstance* unit = getExploreUnit(i);
        if (unit == nullptr || unit->itemId == -1) continue;
        best = std::max(best, unit->sumEffectParam(kGimmickWeightReductionAction, 0));
    }
    return best;
}

std::optional<RouteGimmickCandidate> drawSpawnGimmick(std::vector<RouteGimmickCandidate>& list) {
    if (list.empty()) return std::nullopt;
    const std::int32_t reduction = spawnWeightReduction();
    std::vector<std::int64_t> weights;
    weights.reserve(list.size());
    // Summed in 64 bits, so several large 32-bit weights cannot overflow before the clamp.
    std::int64_t sum = 0;
    for (const RouteGimmickCandidate& candidate : list) {
        std::int64_t weight = candidate.weight;
        if (candidate.kind == kReducibleGimmickKind)
            weight = std::max<std::int64_t>(0, weight - reduction);
        weights.push_back(weight);
        sum += weight;
    }
    // The floor of 100 leaves room for drawing nothing: a lone weight of 30 wins for x from 0 to
    // 29 and loses for 30 to 99. The ceiling lets total - 1 fit the 32-bit argument.
    const std::int64_t total = std::clamp<std::int64_t>(sum, 100, 0x7FFFFFFF);
    const std::int64_t x = vantor::randomIntRange(0, static_cast<std::int32_t>(total - 1));
    std::int64_t running = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        running += weights[i];
        // Strictly greater, so weights 80 and 70 split at x = 80, which falls to the second, and a
        // weight of 0 can never be drawn.
        if (running > x) {
            // Copied first, because the erase below destroys or overwrites the element.
            const RouteGimmickCandidate drawn = list[i];
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            return drawn;
        }
    }
    return std::nullopt;
}

std::uint8_t getWorldGimmick() { return g_worldMap.worldGimmick; }

void setWorldGimmick(std::uint8_t value) { g_worldMap.worldGimmick = value; }

std::int32_t getRespawnGimmickDate(std::int32_t index) {
    return respawnIndexValid(index) ? g_worldMap.respawnGimmickDateTbl[index] : 0;
}

void setRespawnGimmickDate(std::int32_t index, std::int32_t day) {
    if (respawnIndexValid(index)) g_worldMap.respawnGimmickDateTbl[index] = day;
}

std::int32_t getRespawnGimmickDateByKey(std::int32_t key) {
    // A key whose index falls outside the table reads as 0, and the matching setter ignores it.
    return getRespawnGimmickDate(clockWorldServices().gimmickKeyToIndex(key));
}

void setRespawnGimmickDateByKey(std::int32_t key, std::int32_t day) {
    setRespawnGimmickDate(clockWorldServices().gimmickKeyToIndex(key), day);
}

void resetWorldMap() {
    // Has to precede the setter below: a point 0 still at -1 would refuse the 15.
    std::memset(&g_worldMap, 0, sizeof g_worldMap);
    setWorldPointerKnowledge(0, kWorldPointMapKnown);
    g_worldMap.worldGimmick = 1;
}
