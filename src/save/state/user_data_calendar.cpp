// The user data's calendar day and time-of-day period.
#include "save/state/user_data_calendar.h"

namespace {

std::int32_t g_calendarDay = 0;
std::int32_t g_timeZone = 0;

}  // namespace

std::int32_t getCalendarDay() { return g_calendarDay; }

// Any day is stored unchecked, negative ones included.
void setCalendarDay(std::int32_t day) { g_calendarDay = day; }

std::int32_t getTimeZone() { return g_timeZone; }

void setTimeZone(std::int32_t zone) {
    // This guard and the reset to 0 are the only writes, which keeps getTimeZone() within 0..3.
    if (zone >= 0 && zone < kTimeZones) g_timeZone = zone;
}

void resetCalendar() {
    g_calendarDay = 0;
    g_timeZone = 0;
}
