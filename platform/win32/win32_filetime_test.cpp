// FILETIME conversions: calendar fields, their checks, and local time in fixed host zones.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "platform/win32/win32.h"

namespace win32 {
namespace {

// Checks the FILETIME conversions against fixed tick counts, calendar dates and time zone strings.
// ticks() and ticksOf() translate between the two 32-bit halves and one 64-bit number, so results
// can be compared and subtracted as integers. The calendar tests run one table out to fields and,
// where allowed, back again, then a second table of dates that must be refused. The local time
// test changes the TZ variable, which the whole process shares, and a scope object puts it back
// after each case.
FILETIME ticks(std::uint64_t value) {
    return FILETIME{static_cast<DWORD>(value), static_cast<DWORD>(value >> 32)};
}
std::uint64_t ticksOf(const FILETIME& time) {
    return std::uint64_t{time.dwHighDateTime} << 32 | time.dwLowDateTime;
}

struct Calendar {
    std::uint64_t ticks;
    SYSTEMTIME fields;  // year, month, weekday, day, hour, minute, second, milliseconds
    bool back;          // SystemTimeToFileTime takes years up to 30827 only
};

// A tick is 100 ns and tick 0 is the start of 1601, so the 1970 row is 134,774 days of
// 864,000,000,000 ticks. The last row is the largest value with the top bit clear.
const Calendar kCalendar[] = {
    {0, {1601, 1, 1, 1, 0, 0, 0, 0}, true},
    {116'444'736'000'000'000, {1970, 1, 4, 1, 0, 0, 0, 0}, true},
    {125'963'012'967'890'000, {2000, 2, 2, 29, 12, 34, 56, 789}, true},
    {0x7FFF'FFFF'FFFF'FFFF, {30828, 9, 4, 14, 2, 48, 5, 477}, false},
};

bool sameFields(const SYSTEMTIME& a, const SYSTEMTIME& b) {
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDayOfWeek == b.wDayOfWeek &&
           a.wDay == b.wDay && a.wHour == b.wHour && a.wMinute == b.wMinute &&
           a.wSecond == b.wSecond && a.wMilliseconds == b.wMilliseconds;
}

TEST(Win32FileTime, CalendarFieldsBothWays) {
    for (const Calendar& c : kCalendar) {
        SCOPED_TRACE(c.ticks);
        const FILETIME time = ticks(c.ticks);
        SYSTEMTIME fields{};
        ASSERT_TRUE(FileTimeToSystemTime(&time, &fields));
        EXPECT_TRUE(sameFields(fields, c.fields)) << fields.wYear << "-" << fields.wMonth << "-"
                                                  << fields.wDay << " " << fields.wDayOfWeek;
        if (!c.back) continue;
        FILETIME back{};
        ASSERT_TRUE(SystemTimeToFileTime(&c.fields, &back));
        EXPECT_EQ(ticksOf(back), c.ticks);
    }
    // The weekday given is ignored on the way in; sub-millisecond ticks are dropped on the way out.
    SYSTEMTIME anyWeekday = kCalendar[2].fields;
    anyWeekday.wDayOfWeek = 6;
    FILETIME time{};
    ASSERT_TRUE(SystemTimeToFileTime(&anyWeekday, &time));
    EXPECT_EQ(ticksOf(time), kCalendar[2].ticks);
    // One tick above the last table row: a value with the top bit set is refused instead of being
    // read as negative or as a later date.
    const FILETIME top = ticks(0x8000'0000'0000'0000);
    SYSTEMTIME fields{};
    EXPECT_FALSE(FileTimeToSystemTime(&top, &fields));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(Win32FileTime, RefusesImpossibleDates) {
    // Rows step just past a limit: the last day of 1600, year 30828, months 0 and 13, 29 February
    // in the common year 2001, 31 April, day 0, hour 24, millisecond 1000. Second 60 is refused as
    // well, so a leap second cannot be given.
    const SYSTEMTIME bad[] = {
        {1600, 12, 0, 31, 0, 0, 0, 0}, {30828, 1, 0, 1, 0, 0, 0, 0}, {2001, 0, 0, 1, 0, 0, 0, 0},
        {2001, 13, 0, 1, 0, 0, 0, 0},  {2001, 2, 0, 29, 0, 0, 0, 0}, {1900, 2, 0, 29, 0, 0, 0, 0},
        {2001, 4, 0, 31, 0, 0, 0, 0},  {2001, 4, 0, 0, 0, 0, 0, 0},  {2001, 4, 0, 1, 24, 0, 0, 0},
        {2001, 4, 0, 1, 0, 60, 0, 0},  {2001, 4, 0, 1, 0, 0, 60, 0}, {2001, 4, 0, 1, 0, 0, 0, 1000},
    };
    for (const SYSTEMTIME& s : bad) {
        SCOPED_TRACE(testing::Message() << s.wYear << "-" << s.wMonth << "-" << s.wDay);
        FILETIME time{1, 1};
        // Without this reset the code left by the previous row would satisfy the check below.
        SetLastError(ERROR_SUCCESS);
        EXPECT_FALSE(SystemTimeToFileTime(&s, &time));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    // 2000 is divisible by 400 and so has a 29 February; the time fields are all at their highest
    // accepted values.
    const SYSTEMTIME leap{2000, 2, 0, 29, 23, 59, 59, 999};
    FILETIME time{};
    EXPECT_TRUE(SystemTimeToFileTime(&leap, &time));
}

// Sets the host's time zone for the scope.
class TimeZone {
public:
    explicit TimeZone(const char* zone) {
        // The old value must be copied before setenv, which may invalidate the pointer from
        // getenv. An empty optional means TZ was not set, which differs from set but empty.
        if (const char* old = std::getenv("TZ")) previous_ = old;
        setenv("TZ", zone, 1);
        // Makes the C library take up the changed TZ; the destructor needs the same call after
        // restoring it.
        tzset();
    }
    ~TimeZone() {
        if (previous_) {
            setenv("TZ", previous_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    std::optional<std::string> previous_;
};

FILETIME utc(WORD year, WORD month, WORD day, WORD hour, WORD minute) {
    // The 7 seconds and 250 milliseconds are there so that a conversion which loses the part below
    // a minute fails the comparison.
    const SYSTEMTIME s{year, month, 0, day, hour, minute, 7, 250};
    FILETIME time{};
    EXPECT_TRUE(SystemTimeToFileTime(&s, &time));
    return time;
}

TEST(Win32FileTime, LocalTimeFollowsTheHostZone) {
    constexpr std::uint64_t kHour = 36'000'000'000;
    // The sign in a POSIX zone string is the reverse of the offset: "JST-9" is nine hours ahead of
    // UTC, hence 9. "EST5EDT" is five behind, but July falls in daylight saving time, hence -4.
    struct Case {
        const char* zone;
        FILETIME time;
        std::int64_t offsetHours;
    } const cases[] = {
        {"JST-9", utc(2001, 2, 3, 4, 5), 9},
        {"UTC0", utc(2001, 2, 3, 4, 5), 0},
        {"CET-1CEST,M3.5.0,M10.5.0/3", utc(2021, 1, 15, 12, 0), 1},
        {"CET-1CEST,M3.5.0,M10.5.0/3", utc(2021, 7, 15, 12, 0), 2},  // daylight saving then
        {"EST5EDT,M3.2.0,M11.1.0", utc(2021, 7, 15, 2, 0), -4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        TimeZone zone(c.zone);
        FILETIME local{};
        ASSERT_TRUE(FileTimeToLocalFileTime(&c.time, &local));
        // The unsigned difference wraps when local time is behind UTC, and the cast turns it into
        // a negative number: -4 hours gives -144,000,000,000 ticks.
        EXPECT_EQ(static_cast<std::int64_t>(ticksOf(local) - ticksOf(c.time)),
                  c.offsetHours * static_cast<std::int64_t>(kHour));
        FILETIME back{};
        ASSERT_TRUE(LocalFileTimeToFileTime(&local, &back));
        EXPECT_EQ(ticksOf(back), ticksOf(c.time));
    }
    const FILETIME top = ticks(0x8000'0000'0000'0000);
    FILETIME out{};
    EXPECT_FALSE(FileTimeToLocalFileTime(&top, &out));
    EXPECT_FALSE(LocalFileTimeToFileTime(&top, &out));
}

}  // namespace
}  // namespace win32
