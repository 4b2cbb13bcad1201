// The log of the day-change steps.
#include "save/state/day_change_seams.h"

#include "save/state/seam_call_log.h"

namespace {
// Tallies the day-change steps in one log, with a counter per step. Only the rumor and shop steps
// keep the day count; for the other two it is ignored.
DayChangeSeamLog g_dayChangeSeamLog;
}  // namespace

void noteDayChangeStep(DayChangeStep step, std::int32_t days) {
    switch (step) {
        case DayChangeStep::friendshipGain:
            ++g_dayChangeSeamLog.friendshipGains;
            break;
        case DayChangeStep::rumorDelayAdvance:
            ++g_dayChangeSeamLog.rumorDelayAdvances;
            g_dayChangeSeamLog.lastRumorDelayDays = days;
            break;
        case DayChangeStep::shopAdvance:
            ++g_dayChangeSeamLog.shopAdvances;
            g_dayChangeSeamLog.lastShopDays = days;
            // The shop step alone is also written to the shared seam call log, with its days as
            // the value.
            recordSeamCall("advanceShops", days);
            break;
        case DayChangeStep::bgmIntroClear:
            ++g_dayChangeSeamLog.bgmIntroClears;
            break;
    }
}

const DayChangeSeamLog& dayChangeSeamLog() { return g_dayChangeSeamLog; }

// Assigning a fresh log returns the counters to 0 and both day values to -1, not 0.
void clearDayChangeSeamLog() { g_dayChangeSeamLog = DayChangeSeamLog{}; }
