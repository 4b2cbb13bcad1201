// The provisional day-change steps and the log of every step.
#include "save/state/day_change_seams.h"

#include "save/state/seam_call_log.h"

namespace {
DayChangeSeamLog g_dayChangeSeamLog;
}  // namespace

void gainDailyFriendship() { ++g_dayChangeSeamLog.friendshipGains; }

void advanceRumorDelays(std::int32_t days) {
    ++g_dayChangeSeamLog.rumorDelayAdvances;
    g_dayChangeSeamLog.lastRumorDelayDays = days;
}

void noteDayChangeStep(DayChangeStep step, std::int32_t days) {
    switch (step) {
        case DayChangeStep::shopAdvance:
            ++g_dayChangeSeamLog.shopAdvances;
            g_dayChangeSeamLog.lastShopDays = days;
            recordSeamCall("advanceShops", days);
            break;
        case DayChangeStep::bgmIntroClear:
            ++g_dayChangeSeamLog.bgmIntroClears;
            break;
    }
}

const DayChangeSeamLog& dayChangeSeamLog() { return g_dayChangeSeamLog; }

void clearDayChangeSeamLog() { g_dayChangeSeamLog = DayChangeSeamLog{}; }
