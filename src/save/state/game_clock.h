// The in-game calendar and clock: the current date (day number and weekday), the time of day
// and its four periods, advanceClock with the day change, and the play-time counter. The clock
// moves only through advanceClock and the setters. Days, months and years are counted with C's
// truncating division and remainder: 5-day weeks, 30-day months, 360-day years that begin with
// month 4. Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>

struct GameDate {
    std::int32_t day = 0;      // day number, never below 0
    std::int32_t weekday = 0;  // day mod 5

    // day += n (0 when that is negative); weekday := (weekday + n) mod 5, the remainder taking
    // the sign of the dividend.
    void addDays(std::int32_t n);
    static std::int32_t weekdayOf(std::int32_t d);
    // Year 1 Month 4 Day 1 is day 90, Year 1 Month 1 Day 1 day 360.
    void setFromYmd(std::int32_t year, std::int32_t month, std::int32_t dayOfMonth,
                    bool withWeekday);
    std::int32_t month() const;       // 1..12
    std::int32_t dayOfMonth() const;  // 1..30
    std::int32_t year() const;        // a year starts with month 4
    // Days until the next day of month d (0 when it is today).
    static std::int32_t daysUntilDayOfMonth(const GameDate& date, std::int32_t d);
};

// "%2d Month %2d Day" and "%2d Year %2d Month %2d Day" of the date; the buffer holds at least
// kDateTextSize bytes.
constexpr std::size_t kDateTextSize = 256;
void formatMonthDayText(const GameDate& date, char* out);
void formatYearMonthDayText(const GameDate& date, char* out);

struct TimeOfDay {
    std::int32_t hour = 0;
    std::int32_t minute = 0;

    // How long before 'time' the clock read (h, m), within one day.
    static TimeOfDay difference(const TimeOfDay& time, std::int32_t h, std::int32_t m);
    // time + (h, m), with one carry of the minutes and one wrap of the hours.
    static TimeOfDay sum(const TimeOfDay& time, std::int32_t h, std::int32_t m);
};

// What called advanceClock; only 0 and 5 restore the party at a day change.
enum ClockCause : std::int32_t {
    kClockGeneral = 0,
    kClockBattle = 1,
    kClockFieldMapChange = 2,
    kClockWorldMapTravel = 3,
    kClockGathering = 4,
    kClockEventCommand = 5,
    kClockCalendarMenu = 7,
    kClockTent = 8,
};

constexpr std::int32_t kTimeZones = 4;

// Calendar.
std::int32_t getCalendarDay();
GameDate getCalendarDate();
// day := d, weekday := d mod 5.
void setCalendarDay(std::int32_t d);
void setCalendarDate(std::int32_t year, std::int32_t month, std::int32_t dayOfMonth);

// Clock.
TimeOfDay getClockTime();
// No check and no period update.
void setClockTime(std::int32_t hour, std::int32_t minute);
// 00:00.
void resetClockTime();

// Periods: 0 from 5:01 to 10:00, 1 from 10:01 to 17:00, 2 from 17:01 to 20:00, 3 otherwise.
std::int32_t timeZoneOf(std::int32_t hour, std::int32_t minute);
std::int32_t getTimeZone();
std::int32_t getPreviousTimeZone();
// previous := current, current := p.
void setTimeZone(std::int32_t p);

// Moves the clock by the amounts, runs the daily roll and the day change once per elapsed day
// and tells the field, the world map and the calendar display what changed. A negative minute or
// hour sum is corrected once by +60 or +24; the day number never drops below 0. The daily loop
// counts in full width.
void advanceClock(std::int32_t days, std::int32_t hours, std::int32_t minutes, std::int32_t cause);
// The day change of n elapsed days (nothing for the days when n <= 0), then, when the zone
// changed, the time-of-day reactions of the field.
void applyDayChange(std::int32_t n, bool zoneChanged, std::int32_t cause);

// Play time in whole seconds, measured with the engine's high-resolution timer.
std::int32_t getPlaySeconds();
void setPlaySeconds(std::int32_t seconds);
// playSeconds += whole seconds since the reference; reference := now.
void updatePlayTime();
// playSeconds := 0, reference := now.
void resetPlayTime();
// reference := now (after a load).
void restartPlayClock();

// New game: day 0, weekday 0, 12:00, previous period := current, current := period of 12:00.
void resetCalendar();
