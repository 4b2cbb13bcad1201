// The day-change steps of the save data: the daily friendship gain of the roster, the rumor
// delays, the shops' day advance and the music-intro clear, declared with their groups and
// included here for the clock and the events. Each notes its call in one log that tests read
// (the shops' advance also in the seam call log). Game thread only.
#pragma once

#include <cstdint>

#include "save/state/field_state.h"       // clearBgmIntroPlayed
#include "save/state/shop_state.h"        // advanceShops
#include "save/state/user_data_friend.h"  // gainDailyFriendship
#include "save/state/user_data_rumor.h"   // advanceRumorDelays

struct DayChangeSeamLog {
    std::int64_t friendshipGains = 0;
    std::int64_t shopAdvances = 0;
    std::int32_t lastShopDays = -1;
    std::int64_t rumorDelayAdvances = 0;
    std::int32_t lastRumorDelayDays = -1;
    std::int64_t bgmIntroClears = 0;
};

// The steps note their calls.
enum class DayChangeStep { friendshipGain, shopAdvance, rumorDelayAdvance, bgmIntroClear };
void noteDayChangeStep(DayChangeStep step, std::int32_t days);

const DayChangeSeamLog& dayChangeSeamLog();
// Forgets the calls (tests).
void clearDayChangeSeamLog();
