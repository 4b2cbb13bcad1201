// The rumors as the clock sees them: a day change on an odd day updates them for the new day
// (expiry, reset, new offers). Provisional: the updates are counted; the rumors come later.
// Game thread only.
#pragma once

#include <cstdint>

class RumorManager {
public:
    static void updateForNewDay();
    static std::int32_t newDayUpdateCount();
    // Forgets the updates (tests).
    static void clearUpdates();
};
