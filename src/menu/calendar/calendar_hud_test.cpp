// The calendar display's syncs with the game clock.
#include "menu/calendar/calendar_hud.h"

#include <gtest/gtest.h>

#include "save/state/game_clock.h"

namespace {

// Checks which values each call of the display moves: syncClock the date and time, syncAll also
// the image and the texts, setClock the time and the hand's date. Display and game clock are
// shared by the whole process, so the display is reset before and after each test and the calendar
// after it.
class CalendarHudSyncTest : public ::testing::Test {
protected:
    void SetUp() override { CalendarHud::instance().reset(); }
    void TearDown() override {
        CalendarHud::instance().reset();
        resetCalendar();
    }
};

TEST_F(CalendarHudSyncTest, SyncClockReadsDateAndTimeOnly) {
    setCalendarDay(123);
    setClockTime(18, 45);
    // Set so that the -1 expected below shows syncClock leaving the image alone although a period
    // was there to read.
    setTimeZone(2);
    CalendarHud& hud = CalendarHud::instance();
    hud.syncClock();
    EXPECT_EQ(hud.day(), 123);
    EXPECT_EQ(hud.hour(), 18);
    EXPECT_EQ(hud.minute(), 45);
    EXPECT_EQ(hud.dateTimeUpdates(), 1);
    EXPECT_EQ(hud.timeOfDayIcon(), -1);
    EXPECT_EQ(hud.textRefreshes(), 0);
}

TEST_F(CalendarHudSyncTest, SyncAllAlsoSetsThePeriodImageAndRefreshesTheTexts) {
    CalendarHud& hud = CalendarHud::instance();
    setCalendarDay(7);
    setClockTime(6, 5);
    // Period 0 is the lowest that is accepted and differs from the initial -1, so the check below
    // proves the image was set.
    setTimeZone(0);
    hud.syncAll();
    EXPECT_EQ(hud.day(), 7);
    EXPECT_EQ(hud.hour(), 6);
    EXPECT_EQ(hud.minute(), 5);
    EXPECT_EQ(hud.timeOfDayIcon(), 0);
    EXPECT_EQ(hud.textRefreshes(), 1);

    setCalendarDay(8);
    setClockTime(22, 0);
    setTimeZone(3);
    hud.syncAll();
    EXPECT_EQ(hud.day(), 8);
    EXPECT_EQ(hud.hour(), 22);
    EXPECT_EQ(hud.timeOfDayIcon(), 3);
    // The counts run on: one date update and one text refresh for each of the two syncAll calls.
    EXPECT_EQ(hud.dateTimeUpdates(), 2);
    EXPECT_EQ(hud.textRefreshes(), 2);
}

TEST_F(CalendarHudSyncTest, SetClockPutsTheTimeAndTheHandsDateButNotTheDayShown) {
    CalendarHud& hud = CalendarHud::instance();
    // Day 40 is in none of the cases, so it would show if setClock changed the day.
    setCalendarDay(40);
    setClockTime(18, 45);
    hud.syncClock();
    struct Case {
        GameDate date;
        TimeOfDay time;
        std::int32_t weekday;
    };
    const Case cases[] = {
        {{0, 0}, {10, 1}, 0},   // the title's new game
        {{7, 4}, {23, 59}, 2},  // a stale weekday is taken from the day
        {{12, 2}, {0, 0}, 2},
    };
    for (const Case& c : cases) {
        hud.setClock(c.date, c.time);
        EXPECT_EQ(hud.hour(), c.time.hour);
        EXPECT_EQ(hud.minute(), c.time.minute);
        EXPECT_EQ(hud.handDate().day, c.date.day);
        EXPECT_EQ(hud.handDate().weekday, c.weekday);
        EXPECT_EQ(hud.day(), 40);
    }
    EXPECT_EQ(hud.clockSets(), 3);
    // The overload with four numbers forwards to the other one, which takes the count from 3 to 4.
    hud.setClock(0, 0, 10, 1);
    EXPECT_EQ(hud.hour(), 10);
    EXPECT_EQ(hud.minute(), 1);
    EXPECT_EQ(hud.handDate().day, 0);
    EXPECT_EQ(hud.clockSets(), 4);
    // Neither the game clock nor the period image moves.
    EXPECT_EQ(getClockTime().hour, 18);
    EXPECT_EQ(getClockTime().minute, 45);
    EXPECT_EQ(hud.timeOfDayIcon(), -1);
    // A sync shows the game clock again.
    hud.syncClock();
    EXPECT_EQ(hud.hour(), 18);
}

}  // namespace
