// The calendar, the clock's periods, advanceClock with the day change and the field's reactions,
// and the play time from the injected timer.
#include "save/state/game_clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "data/party/party_member.h"
#include "data/party/party_services.h"
#include "save/achievement/achievement_manager.h"
#include "save/state/clock_services.h"
#include "save/state/day_change_seams.h"
#include "save/state/event_state.h"
#include "save/state/user_data_party.h"
#include "testing/platform_hooks.h"

namespace {

// Records the clock's calls in order; its answers are set by the test.
class ClockRecordingServices : public ClockWorldServices {
public:
    // Most tests compare this whole vector, so an expected list pins the order of the calls and
    // also the absence of further ones. The query methods below log nothing and never show up in
    // it.
    std::vector<std::string> calls;
    bool environment = false;
    std::int32_t weather = -1;
    // Becomes the current weather once the environment is advanced. A test that sets it apart from
    // weather makes the clock see a change across one advance; left equal, as with the defaults of
    // -1, there is none.
    std::int32_t weatherAfterAdvance = -1;
    bool environmentState = false;
    bool fieldWorld = false;
    std::int32_t mapId = -1;
    bool kind19to21 = false;
    bool mapZero = false;
    bool eventRunning = false;
    bool weatherHandlerChanges = false;
    bool remarkLog = false;
    bool worldMap = false;

    void showCalendarDateTime(std::int32_t d, std::int32_t h, std::int32_t m) override {
        log("date " + std::to_string(d) + " " + std::to_string(h) + ":" + std::to_string(m));
    }
    void showTimeOfDayIcon(std::int32_t p) override { log("icon " + std::to_string(p)); }
    bool environmentExists() override { return environment; }
    std::int32_t environmentWeather() override { return weather; }
    void advanceEnvironmentTime(bool zone, std::int32_t d, std::int32_t h, std::int32_t m,
                                std::int32_t cause) override {
        // std::to_string turns a bool into 0 or 1, so "environment 0 0 1 0 4" reads as zone false,
        // 0 days, 1 hour, 0 minutes, cause 4.
        log("environment " + std::to_string(zone) + " " + std::to_string(d) + " " +
            std::to_string(h) + " " + std::to_string(m) + " " + std::to_string(cause));
        // The switch happens inside the call, so a weather read before it gives the old value and
        // a read after it the new one.
        weather = weatherAfterAdvance;
    }
    void setEnvironmentChanged() override { log("environment changed"); }
    void setEnvironmentTimeOfDay(std::int32_t p, bool now) override {
        log("environment period " + std::to_string(p) + " " + std::to_string(now));
    }
    bool environmentStateExists() override { return environmentState; }
    bool fieldWorldExists() override { return fieldWorld; }
    std::int32_t currentFieldMapId() override { return mapId; }
    bool isCurrentFieldMapKind19to21() override { return kind19to21; }
    bool isCurrentFieldMapZero() override { return mapZero; }
    bool isEventRunning() override { return eventRunning; }
    void refreshEnemySymbols() override { log("enemy symbols"); }
    bool onFieldWeatherChange(std::int32_t map, std::int32_t from, std::int32_t to) override {
        log("weather " + std::to_string(map) + " " + std::to_string(from) + " " +
            std::to_string(to));
        return weatherHandlerChanges;
    }
    void updateMinimapSymbols() override { log("minimap"); }
    void refreshFieldTimeOfDayObjects() override { log("time objects"); }
    void selectMapBgm() override { log("select bgm"); }
    void flushPendingBgm() override { log("flush bgm"); }
    void refreshMusicObjects() override { log("music objects"); }
    bool remarkLogExists() override { return remarkLog; }
    void pickTimeOfDayTweet(std::int32_t kind, std::int32_t p) override {
        log("tweet " + std::to_string(kind) + " " + std::to_string(p));
    }
    bool isWorldMapActive() override { return worldMap; }
    void refreshWorldMapTimeOfDay() override { log("world map"); }
    void refreshQuestBoardForNewDay() override { log("quest board"); }
    void updateRumorsForNewDay() override { log("rumors"); }
    void resetLastLocation() override { log("last location"); }

    // Matches a whole logged string, for tests that care whether a call happened but not where it
    // stands in the sequence.
    bool called(const std::string& call) const {
        for (const std::string& c : calls) {
            if (c == call) return true;
        }
        return false;
    }

private:
    void log(const std::string& call) { calls.push_back(call); }
};

// The calendar, the seam log, the achievement events and the services pointer outlive a single
// test, so the fixture clears them on both sides of each one.
class GameClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetCalendar();
        clearDayChangeSeamLog();
        AchievementManager::instance().clearEvents();
        setClockWorldServices(&services);
    }
    void TearDown() override {
        // The pointer is taken back here because services is a member of the fixture and is
        // destroyed soon after TearDown.
        setClockWorldServices(nullptr);
        resetCalendar();
        clearDayChangeSeamLog();
        AchievementManager::instance().clearEvents();
    }
    // The clock at (day, hour, minute) with its current period, the previous one equal.
    static void startAt(std::int32_t day, std::int32_t hour, std::int32_t minute) {
        setCalendarDay(day);
        setClockTime(hour, minute);
        // Setting the period moves the old one into the previous slot, so it takes two calls to
        // make both equal. From period 1, a start at 23:45 gives previous 1 and current 3 after
        // the first call, then 3 and 3 after the second.
        setTimeZone(timeZoneOf(hour, minute));
        setTimeZone(timeZoneOf(hour, minute));
    }

    ClockRecordingServices services;
};

TEST(GameClockCalendar, PeriodsIncludeBothEndsOfTheirBoundaries) {
    // The boundary minute still belongs to the period that ends there: 5:00 is period 3 and 5:01
    // is period 0. Period 3 runs over midnight, from 20:01 to 5:00, which is why 0:00 and 23:59
    // are both listed.
    const struct {
        std::int32_t hour, minute, period;
    } cases[] = {{5, 0, 3},  {5, 1, 0},  {10, 0, 0}, {10, 1, 1}, {17, 0, 1}, {17, 1, 2},
                 {20, 0, 2}, {20, 1, 3}, {0, 0, 3},  {12, 0, 1}, {23, 59, 3}};
    for (const auto& c : cases) {
        EXPECT_EQ(timeZoneOf(c.hour, c.minute), c.period) << c.hour << ":" << c.minute;
    }
}

TEST(GameClockCalendar, DayNumbersGiveYearsThatBeginWithMonthFour) {
    // Months have 30 days and a year 360, but the year number steps at day 90 and not at month 1.
    // Day 359 is month 12 of year 1, and day 360 is month 1 of the same year.
    const struct {
        std::int32_t day, year, month, dayOfMonth;
    } cases[] = {{0, 0, 1, 1},   {89, 0, 3, 30},  {90, 1, 4, 1}, {359, 1, 12, 30},
                 {360, 1, 1, 1}, {449, 1, 3, 30}, {450, 2, 4, 1}};
    for (const auto& c : cases) {
        GameDate date;
        date.day = c.day;
        EXPECT_EQ(date.year(), c.year) << c.day;
        EXPECT_EQ(date.month(), c.month) << c.day;
        EXPECT_EQ(date.dayOfMonth(), c.dayOfMonth) << c.day;
        // Days from 90 on, where year 1 begins, are also converted back, so both directions must
        // agree. Day 449 goes to (1, 3, 30) and returns as 449 with weekday 449 % 5 = 4.
        if (c.day >= 90) {
            GameDate back;
            back.setFromYmd(c.year, c.month, c.dayOfMonth, true);
            EXPECT_EQ(back.day, c.day);
            EXPECT_EQ(back.weekday, c.day % 5);
        }
    }
    // The weekday 3 is chosen to differ from 90 % 5 = 0, so a recomputation would be noticed.
    GameDate date{0, 3};
    date.setFromYmd(1, 4, 1, false);
    EXPECT_EQ(date.day, 90);
    EXPECT_EQ(date.weekday, 3);  // not recomputed
    // Month 1 comes nine months after month 4 in the same year, so the day is 90 + 9 * 30 = 360.
    date.setFromYmd(1, 1, 1, true);
    EXPECT_EQ(date.day, 360);
    date.setFromYmd(1, 4, 0, true);  // day 0 of month 4 counts into the next year
    EXPECT_EQ(date.day, 449);
    // Year 0, month 4 would lie 360 days before day 90, at -270, and is held at 0.
    date.setFromYmd(0, 4, 1, true);  // before day 0
    EXPECT_EQ(date.day, 0);

    // The buffer is reused for both formats. Single-digit numbers are padded with a space to two
    // places, so the strings begin with a blank.
    char text[kDateTextSize];
    date.day = 450;
    formatMonthDayText(date, text);
    EXPECT_STREQ(text, " 4 Month  1 Day");
    formatYearMonthDayText(date, text);
    EXPECT_STREQ(text, " 2 Year  4 Month  1 Day");
}

TEST(GameClockCalendar, AddDaysStopsAtDayZeroAndKeepsTheRemaindersSign) {
    // The weekday moves by the requested count, not by the days left after the floor: (3 - 10) % 5
    // is -2, as C++ keeps the sign of the dividend.
    GameDate date{3, 3};
    date.addDays(-10);
    EXPECT_EQ(date.day, 0);
    EXPECT_EQ(date.weekday, -2);
    // The day stops at the largest 32-bit value, while the weekday still takes the full 100 days:
    // (0 + 100) % 5 = 0. Derived from the stopped day it would be 2.
    date = GameDate{2147483640, 0};
    date.addDays(100);
    EXPECT_EQ(date.day, 2147483647);
    EXPECT_EQ(date.weekday, 0);
    date = GameDate{7, 2};
    date.addDays(4);
    EXPECT_EQ(date.day, 11);
    EXPECT_EQ(date.weekday, 1);

    EXPECT_EQ(GameDate::daysUntilDayOfMonth(GameDate{0, 0}, 1), 0);
    EXPECT_EQ(GameDate::daysUntilDayOfMonth(GameDate{0, 0}, 5), 4);
    // Day 10 is the 11th of its month, so the 5th has passed and the next one is day 34, 24 days
    // ahead. When today is already the wanted day, as in the first check, the answer is 0.
    EXPECT_EQ(GameDate::daysUntilDayOfMonth(GameDate{10, 0}, 5), 24);

    setCalendarDay(7);
    EXPECT_EQ(getCalendarDate().weekday, 2);
    setCalendarDate(1, 1, 1);
    EXPECT_EQ(getCalendarDay(), 360);
    EXPECT_EQ(getCalendarDate().weekday, 0);
    resetCalendar();
}

TEST(GameClockCalendar, TimeSumCarriesOnceAndDifferenceStaysWithinADay) {
    const TimeOfDay t{23, 50};
    // 50 + 20 gives 70 minutes, which carries to 24:10 and wraps to 0:10. TimeOfDay has no day, so
    // the result does not tell that midnight was crossed.
    TimeOfDay s = TimeOfDay::sum(t, 0, 20);
    EXPECT_EQ(s.hour, 0);
    EXPECT_EQ(s.minute, 10);
    s = TimeOfDay::sum(TimeOfDay{10, 5}, 2, 30);
    EXPECT_EQ(s.hour, 12);
    EXPECT_EQ(s.minute, 35);
    // 10 - 40 borrows an hour: the minutes become 30 and the hours 12 - 9 - 1 = 2.
    TimeOfDay d = TimeOfDay::difference(TimeOfDay{12, 10}, 9, 40);
    EXPECT_EQ(d.hour, 2);
    EXPECT_EQ(d.minute, 30);
    d = TimeOfDay::difference(TimeOfDay{1, 0}, 23, 0);  // read the evening before
    EXPECT_EQ(d.hour, 2);
    EXPECT_EQ(d.minute, 0);
}

TEST(GameClockCalendar, NewGameIsDayZeroAtNoonInPeriodOne) {
    // Day, time and period are first moved off their new-game values, so the checks cannot pass on
    // state that was already right.
    setCalendarDay(33);
    setClockTime(22, 0);
    setTimeZone(3);
    resetCalendar();
    EXPECT_EQ(getCalendarDay(), 0);
    EXPECT_EQ(getCalendarDate().weekday, 0);
    EXPECT_EQ(getClockTime().hour, 12);
    EXPECT_EQ(getClockTime().minute, 0);
    EXPECT_EQ(getTimeZone(), 1);
    // The reset does not clear the previous period: the 3 that was current moves there. startAt
    // sets both for this reason.
    EXPECT_EQ(getPreviousTimeZone(), 3);
    // Resets the time to hour 0, unlike resetCalendar, which sets noon. The calendar reset that
    // follows restores noon for later tests.
    resetClockTime();
    EXPECT_EQ(getClockTime().hour, 0);
    resetCalendar();
}

TEST_F(GameClockTest, MidnightRunsOneDayChangeWithoutAZoneChange) {
    startAt(4, 23, 45);
    // 500 lies outside the range checked below, so a roll of at most 100 shows that the day change
    // drew it again.
    for (EventRecord& record : eventProgress().eventRecords) record.dailyRoll = 500;
    // 23:45 plus 30 minutes passes midnight, so the day becomes 5 while both times lie in period
    // 3.
    advanceClock(0, 0, 30, kClockGeneral);
    EXPECT_EQ(getClockTime().hour, 0);
    EXPECT_EQ(getClockTime().minute, 15);
    EXPECT_EQ(getCalendarDay(), 5);
    EXPECT_EQ(getCalendarDate().weekday, 0);
    EXPECT_EQ(getPreviousTimeZone(), 3);
    EXPECT_EQ(getTimeZone(), 3);

    const DayChangeSeamLog& seams = dayChangeSeamLog();
    // The daily roll was drawn again.
    EXPECT_LE(getEventDailyRoll(0), 100);
    EXPECT_LE(getEventDailyRoll(1314), 100);
    EXPECT_EQ(seams.friendshipGains, 1);
    EXPECT_EQ(seams.shopAdvances, 1);
    EXPECT_EQ(seams.lastShopDays, 1);
    EXPECT_EQ(seams.lastRumorDelayDays, 1);
    EXPECT_EQ(seams.bgmIntroClears, 1);  // weekday 0
    EXPECT_EQ(AchievementManager::instance().dispatchedCount(), 1);
    EXPECT_EQ(AchievementManager::instance().lastEvent().kind, AchievementEvent::kDaysPassed);
    EXPECT_EQ(AchievementManager::instance().lastEvent().p1, 1);
    // Day 5 is odd; no zone change, so no field reaction.
    EXPECT_EQ(services.calls, (std::vector<std::string>{"date 5 0:15", "rumors"}));
}

TEST_F(GameClockTest, AnHourAtHalfPastNineChangesPeriodZeroToOne) {
    startAt(0, 9, 30);
    services.fieldWorld = true;
    // 9:30 plus one hour crosses the 10:00 boundary but not midnight, so the field reacts while
    // the shop and achievement counts stay at 0. With environment left false, no environment
    // advance is logged either.
    advanceClock(0, 1, 0, kClockBattle);
    EXPECT_EQ(getClockTime().hour, 10);
    EXPECT_EQ(getClockTime().minute, 30);
    EXPECT_EQ(getPreviousTimeZone(), 0);
    EXPECT_EQ(getTimeZone(), 1);
    EXPECT_EQ(getCalendarDay(), 0);
    EXPECT_EQ(dayChangeSeamLog().shopAdvances, 0);
    EXPECT_EQ(AchievementManager::instance().dispatchedCount(), 0);
    EXPECT_EQ(services.calls,
              (std::vector<std::string>{"date 0 10:30", "environment period 1 1", "icon 1",
                                        "time objects", "enemy symbols"}));
}

TEST_F(GameClockTest, OddDaysUpdateTheRumorsAndEvenDaysTheQuestBoard) {
    startAt(6, 12, 0);
    // The parity is taken from the day that is reached: 6 + 1 = 7 is odd. The log is emptied
    // before the next step, or "rumors" from day 7 would spoil the check for day 8.
    advanceClock(1, 0, 0, kClockBattle);
    EXPECT_EQ(getCalendarDay(), 7);
    EXPECT_TRUE(services.called("rumors"));
    EXPECT_FALSE(services.called("quest board"));
    services.calls.clear();
    advanceClock(1, 0, 0, kClockBattle);
    EXPECT_EQ(getCalendarDay(), 8);
    EXPECT_TRUE(services.called("quest board"));
    EXPECT_FALSE(services.called("rumors"));
    EXPECT_EQ(dayChangeSeamLog().bgmIntroClears, 0);  // weekdays 2 and 3
}

TEST_F(GameClockTest, DayChangeRestoresAQuarterOfMaximumHpAndMpPerDayForCausesZeroAndFive) {
    // The gain is a quarter of the maximum, rounded up, for each day, and the result is capped at
    // the maximum. With maxima 100 and 60 a day gives 25 and 15, so 80 becomes 105 and is held at
    // 100. A start of 120 shows that a value above the maximum comes down to it.
    const struct {
        std::int32_t cause, days, hp, mp, hpAfter, mpAfter;
    } cases[] = {
        {kClockGeneral, 1, 80, 40, 100, 55},
        {kClockGeneral, 2, 10, 0, 60, 30},
        {kClockBattle, 1, 80, 40, 80, 40},
        {kClockEventCommand, 1, 1, 1, 26, 16},  // 1 + (60 * 25 + 99) / 100
        {kClockGeneral, 1, 120, 10, 100, 25},
        {kClockGeneral, 300, 0, 0, 100, 60},
        {kClockWorldMapTravel, 3, 10, 10, 10, 10},
        {kClockTent, 1, 10, 10, 10, 10},
    };
    for (const auto& c : cases) {
        for (std::int32_t i = 0; i < vantor::kPartyMembers; ++i) {
            vantor::PartyMember* member = getPartyData(i);
            // An assertion, not an expectation, so that a null member ends the test before it is
            // dereferenced.
            ASSERT_NE(member, nullptr);
            // Entries 73 and 74 hold the maxima for entries 0 and 1. All four are written anew for
            // each case, so no case builds on the result of the one before.
            member->params[73] = 100;
            member->params[74] = 60;
            member->params[0] = c.hp;
            member->params[1] = c.mp;
        }
        startAt(10, 12, 0);
        advanceClock(c.days, 0, 0, c.cause);
        for (std::int32_t i = 0; i < vantor::kPartyMembers; ++i) {
            EXPECT_EQ(getPartyData(i)->params[0], c.hpAfter) << c.cause << " " << c.days;
            EXPECT_EQ(getPartyData(i)->params[1], c.mpAfter) << c.cause << " " << c.days;
        }
    }
    // The fixture does not reset the party, so the changed parameters are removed here.
    resetPartyState();
}

TEST_F(GameClockTest, TheDailyLoopCountsEveryDayBeyondAnEightBitCounter) {
    startAt(0, 12, 0);
    // 300 would wrap to 44 in eight bits. Friendship is gained once per day, while the shops
    // advance once per call and receive the whole count.
    advanceClock(300, 0, 0, kClockBattle);
    EXPECT_EQ(getCalendarDay(), 300);
    EXPECT_EQ(dayChangeSeamLog().friendshipGains, 300);
    EXPECT_EQ(dayChangeSeamLog().shopAdvances, 1);
    EXPECT_EQ(dayChangeSeamLog().lastShopDays, 300);
    EXPECT_EQ(AchievementManager::instance().lastEvent().p1, 300);

    // A count far past the caps runs a bounded number of daily steps, the calendar still moves
    // by the whole count, and the shops see it whole.
    startAt(0, 12, 0);
    clearDayChangeSeamLog();
    // The daily steps stop at 3600, which keeps the loop short, but the calendar and the shops do
    // not depend on that loop for their count.
    advanceClock(2000000000, 0, 0, kClockBattle);
    EXPECT_EQ(getCalendarDay(), 2000000000);
    EXPECT_EQ(dayChangeSeamLog().friendshipGains, 3600);
    EXPECT_EQ(dayChangeSeamLog().lastShopDays, 2000000000);
    startAt(300, 12, 0);

    // 49 hours: two days and one hour.
    advanceClock(0, 49, 0, kClockBattle);
    EXPECT_EQ(getCalendarDay(), 302);
    EXPECT_EQ(getClockTime().hour, 13);
    // A negative sum is corrected once: 12:10 less 30 minutes reads 12:40 on the same day.
    startAt(20, 12, 10);
    advanceClock(0, 0, -30, kClockBattle);
    EXPECT_EQ(getClockTime().hour, 12);
    EXPECT_EQ(getClockTime().minute, 40);
    EXPECT_EQ(getCalendarDay(), 20);
}

TEST_F(GameClockTest, ZoneChangeInTheEveningRestartsTheFieldMusicAndPicksARemark) {
    // 19:00 plus two hours goes from period 2 to 3. The second case changes three inputs together,
    // so it pins what their combination drops (the music flush, the tweet and the enemy symbols)
    // and not which input drops which.
    const struct {
        bool eventRunning;
        std::int32_t cause;
        bool kind19to21;
        std::vector<std::string> expected;
    } cases[] = {
        {false,
         kClockGeneral,
         false,
         {"date 0 21:0", "environment period 3 1", "icon 3", "time objects", "environment changed",
          "select bgm", "flush bgm", "music objects", "tweet 7 3", "last location",
          "enemy symbols"}},
        {true,
         kClockFieldMapChange,
         true,
         {"date 0 21:0", "environment period 3 0", "icon 3", "time objects", "environment changed",
          "select bgm", "music objects", "last location"}},
    };
    for (const auto& c : cases) {
        startAt(0, 19, 0);
        // The recorder is shared by both cases, so the calls of the first must go before the
        // second is compared.
        services.calls.clear();
        services.fieldWorld = true;
        services.environmentState = true;
        services.eventRunning = c.eventRunning;
        services.kind19to21 = c.kind19to21;
        // Stays true in both cases, so the missing tweet in the second does not come from a
        // missing log.
        services.remarkLog = true;
        services.mapZero = true;
        advanceClock(0, 2, 0, c.cause);
        EXPECT_EQ(services.calls, c.expected) << c.cause;
    }
}

TEST_F(GameClockTest, MorningZoneChangeLeavesTheMusicAndNeedsAFieldWorldForTheEnvironment) {
    startAt(0, 4, 0);
    services.environmentState = true;
    services.worldMap = true;
    // 4:00 plus two hours goes from period 3 to 0. fieldWorld stays false, so no "environment
    // period" entry appears although the environment state exists, while the enemy symbols are
    // still refreshed.
    advanceClock(0, 2, 0, kClockWorldMapTravel);
    EXPECT_EQ(services.calls, (std::vector<std::string>{"date 0 6:0", "icon 0", "time objects",
                                                        "world map", "enemy symbols"}));
}

TEST_F(GameClockTest, AWeatherChangeRunsTheWeatherHandlerAndTheMinimap) {
    startAt(0, 12, 0);
    services.environment = true;
    services.weather = 1;
    services.weatherAfterAdvance = 2;
    services.mapId = 40;
    services.weatherHandlerChanges = true;
    services.worldMap = true;  // no zone change: no world-map refresh
    // 13:00 is still in period 1, so what follows the advance comes from the weather going from 1
    // to 2. The minimap entry follows a handler that answered true.
    advanceClock(0, 1, 0, kClockGathering);
    EXPECT_EQ(services.calls, (std::vector<std::string>{"date 0 13:0", "environment 0 0 1 0 4",
                                                        "environment changed", "enemy symbols",
                                                        "weather 40 1 2", "minimap"}));

    // Same weather, same period: the environment advances and nothing else reacts.
    services.calls.clear();
    services.weatherHandlerChanges = false;
    // The weather is already 2 from the previous step and the advance sets 2 again, so there is no
    // difference to react to.
    advanceClock(0, 0, 10, kClockGathering);
    EXPECT_EQ(services.calls, (std::vector<std::string>{"date 0 13:10", "environment 0 0 0 10 4"}));

    // On a map of area kind 19..21 the weather changes the flag only.
    services.calls.clear();
    services.kind19to21 = true;
    // The weather goes from 2 to 5, a real change, so the missing handler and enemy symbol calls
    // are due to the map kind.
    services.weatherAfterAdvance = 5;
    advanceClock(0, 0, 10, kClockGathering);
    EXPECT_EQ(services.calls, (std::vector<std::string>{"date 0 13:20", "environment 0 0 0 10 4",
                                                        "environment changed"}));
}

TEST(GameClockPlayTime, PlayTimeCountsWholeSecondsOfTheInjectedTimer) {
    // The argument is the number of ticks per second, so 905,000,000 ticks are 90.5 seconds.
    z64test::ManualClock clock(10'000'000);
    // The timer starts at a value other than 0, so the checks hold only if play time is measured
    // from the reset and not from the timer's zero.
    clock.set(50'000'000);
    setPlaySeconds(7);
    resetPlayTime();
    EXPECT_EQ(getPlaySeconds(), 0);
    clock.advance(905'000'000);  // 90.5 s
    updatePlayTime();
    EXPECT_EQ(getPlaySeconds(), 90);
    clock.advance(20'000'000);  // 2 s; the half second before is not carried
    updatePlayTime();
    EXPECT_EQ(getPlaySeconds(), 92);
    clock.advance(1'000'000'000);  // time while no game ran (a load)
    // Moves the starting point to now without adding the 100 seconds that went by. The next 5
    // seconds then give 92 + 5 = 97.
    restartPlayClock();
    clock.advance(50'000'000);
    updatePlayTime();
    EXPECT_EQ(getPlaySeconds(), 97);
    clock.set(0);  // a timer that went back adds nothing
    updatePlayTime();
    EXPECT_EQ(getPlaySeconds(), 97);
    setPlaySeconds(0);
}

}  // namespace
