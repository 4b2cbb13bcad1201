// The user data's calendar: the current day number and the time-of-day period 0..3.
// Provisional: both are set directly; the clock that advances them comes later. Game thread
// only.
#pragma once

#include <cstdint>

constexpr std::int32_t kTimeZones = 4;

std::int32_t getCalendarDay();
void setCalendarDay(std::int32_t day);
// The period 0..3.
std::int32_t getTimeZone();
// A period outside 0..3 is ignored.
void setTimeZone(std::int32_t zone);

// New game: day 0, period 0.
void resetCalendar();
