// The rumors as the clock sees them: a day change on an odd day updates them for the new day
// (expiry, reset, new offers), the gathering points a map gains from taken rumors, and the
// items gathered and monsters defeated that the taken rumours count.
// Provisional: the updates are counted; the rumors come later.
// Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class RumorManager {
public:
    static void updateForNewDay();
    static std::int32_t newDayUpdateCount();
    // Forgets the updates (tests).
    static void clearUpdates();

    // The extra gathering points the taken rumors add to a map. Provisional: a value per map
    // that tests set (0 until set); the rumors' arrangement counts come with the rumors.
    static std::int32_t sumActiveArrangement(std::int32_t map);
    static void setActiveArrangement(std::int32_t map, std::int32_t sum);
    // Every map back to 0.
    static void clearActiveArrangements();

    // Whether a followed rumor points at the field map. Provisional: a mark per map that tests
    // set (none until set); the rumors' targets come with the rumors.
    static bool pointsAtMap(std::int32_t map);
    static void setPointsAtMap(std::int32_t map, bool points);
    // No map marked.
    static void clearPointsAtMaps();

    // An item gathered on the map: every taken item rumour of the map for the item adds delta
    // to its remaining count, never below 0. Provisional: the taken item rumours are entries
    // tests set; the calls are counted.
    static void countGatheredItem(std::int32_t map, std::int32_t item, std::int32_t delta);
    static std::int32_t gatheredItemCallCount();
    static void setTakenItemRumor(std::int32_t map, std::int32_t item, std::int32_t remaining);
    // The first taken item rumour's remaining count; -1 when the map has none for the item.
    static std::int32_t takenItemRumorRemaining(std::int32_t map, std::int32_t item);
    // No taken item rumour, no call counted.
    static void clearTakenItemRumors();

    // A monster defeated in a battle over the map, for the map's monster rumours. Provisional:
    // the last kDefeatedKept (map, monster row) pairs are kept in order (no heap: a fixed
    // record); the rumours come with the rumours.
    static constexpr std::size_t kDefeatedKept = 16;
    static void countDefeatedMonster(std::int32_t map, std::int32_t monsterRow);
    static std::vector<std::pair<std::int32_t, std::int32_t>> defeatedMonsters();
    // Forgets them (tests).
    static void clearDefeatedMonsters();
};
