// The menu's answers to event commands (installed by the program's entry): showing and hiding
// the calendar display when it exists.
#pragma once

#include "event/services/event_area_services.h"

class CalendarEventServices : public EventMenuServices {
public:
    bool setCalendarHudShown(bool shown) override;
};

// Lives for the whole run.
EventMenuServices& calendarEventServices();
