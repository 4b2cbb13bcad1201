// The provisional day-change steps: counted calls.
#include "save/state/day_change_seams.h"

#include "save/state/seam_call_log.h"

namespace {
DayChangeSeamLog g_dayChangeSeamLog;
}  // namespace

void gainDailyFriendship() { ++g_dayChangeSeamLog.friendshipGains; }

void advanceShops(std::int32_t days) {
    ++g_dayChangeSeamLog.shopAdvances;
    g_dayChangeSeamLog.lastShopDays = days;
    recordSeamCall("advanceShops", days);
}

void advanceRumorDelays(std::int32_t days) {
    ++g_dayChangeSeamLog.rumorDelayAdvances;
    g_dayChangeSeamLog.lastRumorDelayDays = days;
}

void clearBgmIntroPlayed() { ++g_dayChangeSeamLog.bgmIntroClears; }

const DayChangeSeamLog& dayChangeSeamLog() { return g_dayChangeSeamLog; }

void clearDayChangeSeamLog() { g_dayChangeSeamLog = DayChangeSeamLog{}; }
