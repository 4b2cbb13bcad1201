// The menu's event services over the calendar display.
#include "menu/calendar/calendar_event_services.h"

#include "menu/calendar/calendar_hud.h"

namespace {
CalendarEventServices g_calendarEventServices;
}  // namespace

bool CalendarEventServices::setCalendarHudShown(bool shown) {
    CalendarHud* hud = CalendarHud::existing();
    if (hud == nullptr) return false;
    hud->setShown(shown);
    return true;
}

EventMenuServices& calendarEventServices() { return g_calendarEventServices; }
