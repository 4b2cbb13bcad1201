// The provisional day-change steps: counted calls.
#include "save/state/day_change_seams.h"

namespace {
DayChangeSeamLog g_dayChangeSeamLog;
}  // namespace

void rollEventDailyValues() { ++g_dayChangeSeamLog.dailyRolls; }

void gainDailyFriendship() { ++g_dayChangeSeamLog.friendshipGains; }

void advanceShops(std::int32_t days) {
    ++g_dayChangeSeamLog.shopAdvances;
    g_dayChangeSeamLog.lastShopDays = days;
}

void advanceRumorDelays(std::int32_t days) {
    ++g_dayChangeSeamLog.rumorDelayAdvances;
    g_dayChangeSeamLog.lastRumorDelayDays = days;
}

void clearBgmIntroPlayed() { ++g_dayChangeSeamLog.bgmIntroClears; }

const DayChangeSeamLog& dayChangeSeamLog() { return g_dayChangeSeamLog; }

void clearDayChangeSeamLog() { g_dayChangeSeamLog = DayChangeSeamLog{}; }
