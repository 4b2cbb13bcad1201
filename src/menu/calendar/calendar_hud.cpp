// The calendar display's shown date, time and time-of-day image.
#include "menu/calendar/calendar_hud.h"

#include "save/state/game_clock.h"

namespace {
// Keeps what the calendar display was last given and counts the calls. The display is a
// function-local static, so this flag stands for its existence: instance() sets it, reset() clears
// it and existing() only reads it.
bool g_calendarHudCreated = false;
}

CalendarHud& CalendarHud::instance() {
    static CalendarHud hud;
    g_calendarHudCreated = true;
    return hud;
}

CalendarHud* CalendarHud::existing() { return g_calendarHudCreated ? &instance() : nullptr; }

void CalendarHud::setDateTime(std::int32_t day, std::int32_t hour, std::int32_t minute) {
    m_day = day;
    m_hour = hour;
    m_minute = minute;
    ++m_dateTimeUpdates;
}

void CalendarHud::setClock(const GameDate& date, const TimeOfDay& time) {
    m_hour = time.hour;
    m_minute = time.minute;
    m_handDate.day = date.day;
    // The caller's weekday is dropped: {7, 4} is kept as day 7, weekday 2.
    m_handDate.weekday = GameDate::weekdayOf(date.day);
    ++m_clockSets;
}

void CalendarHud::setTimeOfDayIcon(std::int32_t period) {
    if (period >= 0 && period <= 3) m_icon = period;
}

void CalendarHud::reset() {
    *this = CalendarHud{};
    // The assignment above works in place, so references taken earlier still reach the display,
    // now with its default values, while existing() gives null until the next instance().
    g_calendarHudCreated = false;
}

void CalendarHud::syncClock() {
    const TimeOfDay time = getClockTime();
    setDateTime(getCalendarDay(), time.hour, time.minute);
}

void CalendarHud::syncAll() {
    syncClock();
    setTimeOfDayIcon(getTimeZone());
    // The week, day and request texts are drawn with the menu; only their refresh is kept.
    ++m_textRefreshes;
}

void CalendarHud::update(float) { ++m_updates; }

void CalendarHud::refreshCalendarNode() { ++m_nodeRefreshes; }
