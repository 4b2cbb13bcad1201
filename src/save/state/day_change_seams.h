// Provisional day-change steps of the save data that later work fills in: the daily friendship
// gain of the roster, the shops' day advance, the rumor delays and the music-intro flags. For now
// each keeps a count and its last argument for tests to read; the shops' advance is also noted
// in the seam call log. Game thread only.
#pragma once

#include <cstdint>

// Every roster member other than the player character gains 0.5 friendship points.
void gainDailyFriendship();
// The shops' stock and retail shelf advance by the days (0 when an event ran).
void advanceShops(std::int32_t days);
// Every positive rumor delay lowered by the days, not below 0.
void advanceRumorDelays(std::int32_t days);
// Every music-intro flag cleared.
void clearBgmIntroPlayed();

struct DayChangeSeamLog {
    std::int64_t friendshipGains = 0;
    std::int64_t shopAdvances = 0;
    std::int32_t lastShopDays = -1;
    std::int64_t rumorDelayAdvances = 0;
    std::int32_t lastRumorDelayDays = -1;
    std::int64_t bgmIntroClears = 0;
};

const DayChangeSeamLog& dayChangeSeamLog();
// Forgets the calls (tests).
void clearDayChangeSeamLog();
