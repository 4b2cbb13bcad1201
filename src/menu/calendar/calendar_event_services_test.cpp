// The menu's event services: the calendar display is shown or hidden only when it exists, and
// the neutral services leave it alone.
#include "menu/calendar/calendar_event_services.h"

#include <gtest/gtest.h>

#include "menu/calendar/calendar_hud.h"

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

}  // namespace calendar_event_services_test
