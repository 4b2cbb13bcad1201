// The day-change steps of the save data: the daily friendship gain of the roster and the rumor
// delays are still provisional (each keeps a count and its last argument for tests to read);
// the shops' day advance and the music-intro clear are the real ones of the shop and field-map
// groups, declared here for the clock and the events and noted in the same log (the shops'
// advance also in the seam call log). Game thread only.
#pragma once

#include <cstdint>

#include "save/state/field_state.h"  // clearBgmIntroPlayed
#include "save/state/shop_state.h"   // advanceShops

// Every roster member other than the player character gains 0.5 friendship points.
void gainDailyFriendship();
// Every positive rumor delay lowered by the days, not below 0.
void advanceRumorDelays(std::int32_t days);

struct DayChangeSeamLog {
    std::int64_t friendshipGains = 0;
    std::int64_t shopAdvances = 0;
    std::int32_t lastShopDays = -1;
    std::int64_t rumorDelayAdvances = 0;
    std::int32_t lastRumorDelayDays = -1;
    std::int64_t bgmIntroClears = 0;
};

// The real steps note their calls.
enum class DayChangeStep { shopAdvance, bgmIntroClear };
void noteDayChangeStep(DayChangeStep step, std::int32_t days);

const DayChangeSeamLog& dayChangeSeamLog();
// Forgets the calls (tests).
void clearDayChangeSeamLog();
