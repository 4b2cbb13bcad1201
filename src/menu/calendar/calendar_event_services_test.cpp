// The menu's event services: the calendar display is shown or hidden only when it exists, and
// the neutral services leave it alone.
#include "menu/calendar/calendar_event_services.h"

#include <gtest/gtest.h>

#include "menu/calendar/calendar_hud.h"
#include "save/state/game_clock.h"

namespace calendar_event_services_test {

TEST(CalendarEventServices, ShowsOrHidesAnExistingDisplayOnly) {
    CalendarHud::instance().reset();
    {
        const ScopedEventMenuServices installed(&calendarEventServices());
        // Not created: nothing to show, and asking does not create it.
        EXPECT_FALSE(eventMenuServices().setCalendarHudShown(false));
        EXPECT_EQ(CalendarHud::existing(), nullptr);

        EXPECT_TRUE(CalendarHud::instance().isShown());
        EXPECT_TRUE(eventMenuServices().setCalendarHudShown(false));
        EXPECT_FALSE(CalendarHud::instance().isShown());
        EXPECT_TRUE(eventMenuServices().setCalendarHudShown(true));
        EXPECT_TRUE(CalendarHud::instance().isShown());
        EXPECT_TRUE(eventMenuServices().setCalendarHudShown(false));
    }
    EXPECT_NE(&eventMenuServices(), &calendarEventServices());
    EXPECT_FALSE(eventMenuServices().setCalendarHudShown(true));
    EXPECT_FALSE(CalendarHud::instance().isShown());
    CalendarHud::instance().reset();
    EXPECT_TRUE(CalendarHud::instance().isShown());
    CalendarHud::instance().reset();
}

// The field's calls: nothing happens, and nothing is created, while the display does not exist;
// once it does, each reaches it.
TEST(CalendarEventServices, TheFieldsCallsReachAnExistingDisplayOnly) {
    CalendarHud::instance().reset();
    resetCalendar();
    setCalendarDay(7);
    setClockTime(14, 25);
    const ScopedEventMenuServices installed(&calendarEventServices());
    EventMenuServices& menu = eventMenuServices();

    EXPECT_FALSE(menu.hasCalendarHud());
    menu.updateCalendarHud(0.5f);
    menu.setCalendarHudStyle(true);
    menu.syncCalendarHudClock();
    menu.refreshCalendarHudNode();
    menu.setCalendarHudClock(10, 0, 1);
    EXPECT_EQ(CalendarHud::existing(), nullptr);

    CalendarHud& hud = CalendarHud::instance();
    EXPECT_TRUE(menu.hasCalendarHud());
    menu.updateCalendarHud(0.5f);
    menu.updateCalendarHud(0.5f);
    EXPECT_EQ(hud.updates(), 2);
    menu.refreshCalendarHudNode();
    EXPECT_EQ(hud.nodeRefreshes(), 1);
    menu.syncCalendarHudClock();
    EXPECT_EQ(hud.day(), 7);
    EXPECT_EQ(hud.hour(), 14);
    EXPECT_EQ(hud.minute(), 25);

    // A new game's clock: the time and the period's image, the hand on today's date.
    menu.setCalendarHudClock(10, 0, 1);
    EXPECT_EQ(hud.hour(), 10);
    EXPECT_EQ(hud.minute(), 0);
    EXPECT_EQ(hud.timeOfDayIcon(), 1);
    EXPECT_EQ(hud.handDate().day, 7);
    EXPECT_EQ(hud.handDate().weekday, 2);
    EXPECT_EQ(hud.clockSets(), 1);
    // A period outside 0..3 keeps the image.
    menu.setCalendarHudClock(23, 30, 9);
    EXPECT_EQ(hud.hour(), 23);
    EXPECT_EQ(hud.timeOfDayIcon(), 1);

    CalendarHud::instance().reset();
    resetCalendar();
}

}  // namespace calendar_event_services_test
