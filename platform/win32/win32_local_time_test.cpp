// GetLocalTime: a time tests set, the stepped clock's calendar and the host's wall clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>

#include "platform/win32/win32.h"

namespace win32 {
namespace {

class LocalTimeTest : public ::testing::Test {
protected:
    void TearDown() override {
        setLocalTime(nullptr);
        setSteppedClock(false);
    }
};

SYSTEMTIME localNow() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return now;
}

bool sameTime(const SYSTEMTIME& a, const SYSTEMTIME& b) {
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDayOfWeek == b.wDayOfWeek &&
           a.wDay == b.wDay && a.wHour == b.wHour && a.wMinute == b.wMinute &&
           a.wSecond == b.wSecond && a.wMilliseconds == b.wMilliseconds;
}

LONGLONG ticksOfLocal(const SYSTEMTIME& time) {
    FILETIME file{};
    EXPECT_TRUE(SystemTimeToFileTime(&time, &file));
    return static_cast<LONGLONG>(std::uint64_t{file.dwHighDateTime} << 32 | file.dwLowDateTime);
}

// The host's local time now, as ticks of a local file time.
LONGLONG hostLocalTicks() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const std::time_t seconds = now.tv_sec;
    std::tm local{};
    localtime_r(&seconds, &local);
    const SYSTEMTIME fields{static_cast<WORD>(local.tm_year + 1900),
                            static_cast<WORD>(local.tm_mon + 1),
                            0,
                            static_cast<WORD>(local.tm_mday),
                            static_cast<WORD>(local.tm_hour),
                            static_cast<WORD>(local.tm_min),
                            static_cast<WORD>(local.tm_sec),
                            static_cast<WORD>(now.tv_nsec / 1'000'000)};
    return ticksOfLocal(fields);
}

TEST_F(LocalTimeTest, AnswersTheSetTimeWithItsWeekdayUntilCleared) {
    const SYSTEMTIME leapDay{2024, 2, 0, 29, 23, 59, 59, 999};  // weekday left wrong
    ASSERT_TRUE(setLocalTime(&leapDay));
    SYSTEMTIME expected = leapDay;
    expected.wDayOfWeek = 4;  // a Thursday
    EXPECT_TRUE(sameTime(localNow(), expected));
    setManualClock(1000);  // the set time does not run with the counter
    advanceManualClock(5000);
    EXPECT_TRUE(sameTime(localNow(), expected));
    setClock({nullptr, 0});

    // What SystemTimeToFileTime refuses is refused and changes nothing.
    const SYSTEMTIME refused[] = {
        {2023, 2, 0, 29, 0, 0, 0, 0}, {2024, 13, 0, 1, 0, 0, 0, 0}, {1600, 12, 0, 31, 0, 0, 0, 0},
        {2024, 1, 0, 1, 24, 0, 0, 0}, {2024, 1, 0, 1, 0, 60, 0, 0}, {2024, 1, 0, 0, 0, 0, 0, 1000},
    };
    for (const SYSTEMTIME& bad : refused) {
        EXPECT_FALSE(setLocalTime(&bad)) << bad.wYear << "-" << bad.wMonth << "-" << bad.wDay;
        EXPECT_TRUE(sameTime(localNow(), expected));
    }
    GetLocalTime(nullptr);

    // The earliest time the calendar holds is a time like any other.
    const SYSTEMTIME earliest{1601, 1, 0, 1, 0, 0, 0, 0};
    ASSERT_TRUE(setLocalTime(&earliest));
    SYSTEMTIME monday = earliest;
    monday.wDayOfWeek = 1;
    EXPECT_TRUE(sameTime(localNow(), monday));

    // Cleared: the host's clock again.
    ASSERT_TRUE(setLocalTime(nullptr));
    EXPECT_GT(localNow().wYear, 2000);
}

TEST_F(LocalTimeTest, FollowsTheHostClockInTheHostZone) {
    // Read between two host readings (1 ms of slack for their truncation).
    const LONGLONG before = hostLocalTicks();
    const SYSTEMTIME now = localNow();
    const LONGLONG after = hostLocalTicks();
    const LONGLONG ticks = ticksOfLocal(now);
    EXPECT_GE(ticks, before - 10'000);
    EXPECT_LE(ticks, after + 10'000);
    FILETIME file{};
    ASSERT_TRUE(SystemTimeToFileTime(&now, &file));
    SYSTEMTIME withWeekday{};
    ASSERT_TRUE(FileTimeToSystemTime(&file, &withWeekday));
    EXPECT_EQ(now.wDayOfWeek, withWeekday.wDayOfWeek);
}

TEST_F(LocalTimeTest, SteppedClockRunsAFixedCalendar) {
    setSteppedClock(true);
    EXPECT_TRUE(sameTime(localNow(), LOCAL_TIME_STEPPED_START));
    for (int i = 0; i < 61; ++i) stepClock();  // one second and one frame
    SYSTEMTIME expected = LOCAL_TIME_STEPPED_START;
    expected.wSecond = 1;
    expected.wMilliseconds = 16;
    EXPECT_TRUE(sameTime(localNow(), expected));

    const SYSTEMTIME set{2019, 12, 0, 31, 23, 30, 0, 0};
    ASSERT_TRUE(setLocalTime(&set));
    stepClock();
    EXPECT_EQ(localNow().wYear, 2019);  // a set time wins over the stepped calendar

    setLocalTime(nullptr);
    setSteppedClock(false);
    setSteppedClock(true);  // starts again from the start
    EXPECT_TRUE(sameTime(localNow(), LOCAL_TIME_STEPPED_START));
}

}  // namespace
}  // namespace win32
