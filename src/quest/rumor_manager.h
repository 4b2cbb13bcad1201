// The rumors as the clock sees them: a day change on an odd day updates them for the new day
// (expiry, reset, new offers), and the gathering points a map gains from taken rumors.
// Provisional: the updates are counted; the rumors come later.
// Game thread only.
#pragma once

#include <cstdint>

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
};
