// The menu's answers to event commands and to the field (installed by the program's entry):
// the calendar display shown or hidden, updated, its node refreshed and its clock set, each only
// when the display exists. The display has one look, so its style call changes nothing.
#pragma once

#include "event/services/event_area_services.h"

class CalendarEventServices : public EventMenuServices {
public:
    bool setCalendarHudShown(bool shown) override;
    bool hasCalendarHud() override;
    void updateCalendarHud(float dt) override;
    void setCalendarHudStyle(bool town) override;
    void syncCalendarHudClock() override;
    void refreshCalendarHudNode() override;
    // The display's clock on the time, its date today's, and its time-of-day image the period.
    void setCalendarHudClock(std::int32_t hour, std::int32_t minute, std::int32_t period) override;
};

// Lives for the whole run.
EventMenuServices& calendarEventServices();
