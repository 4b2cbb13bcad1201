// The menu's event services over the calendar display.
#include "menu/calendar/calendar_event_services.h"

#include "menu/calendar/calendar_hud.h"
#include "save/state/game_clock.h"

namespace {
// Passes the calls of events and the field on to the calendar display. Each call looks the display
// up again through existing(), so none of them creates it and no pointer to it is kept here.
CalendarEventServices g_calendarEventServices;
}  // namespace

bool CalendarEventServices::setCalendarHudShown(bool shown) {
    CalendarHud* hud = CalendarHud::existing();
    if (hud == nullptr) return false;
    hud->setShown(shown);
    return true;
}

bool CalendarEventServices::hasCalendarHud() { return CalendarHud::existing() != nullptr; }

void CalendarEventServices::updateCalendarHud(float dt) {
    if (CalendarHud* hud = CalendarHud::existing()) hud->update(dt);
}

void CalendarEventServices::setCalendarHudStyle(bool) {}

void CalendarEventServices::syncCalendarHudClock() {
    if (CalendarHud* hud = CalendarHud::existing()) hud->syncClock();
}

void CalendarEventServices::refreshCalendarHudNode() {
    if (CalendarHud* hud = CalendarHud::existing()) hud->refreshCalendarNode();
}

void CalendarEventServices::setCalendarHudClock(std::int32_t hour, std::int32_t minute,
                                                std::int32_t period) {
    CalendarHud* hud = CalendarHud::existing();
    if (hud == nullptr) return;
    // The date comes from the game clock but the time from the arguments, so (10, 0, 1) shows
    // 10:00 whatever time the game clock holds.
    hud->setClock(getCalendarDate(), TimeOfDay{hour, minute});
    // The time is already set when the period is checked: (23, 30, 9) shows 23:30 with the earlier
    // image.
    hud->setTimeOfDayIcon(period);
}

EventMenuServices& calendarEventServices() { return g_calendarEventServices; }
