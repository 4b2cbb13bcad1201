// FILETIME: host time stamps, file status, and conversions to local and calendar time.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdint>
#include <ctime>
#include <mutex>

#include "platform/win32/native_path.h"

namespace win32 {
namespace detail {
namespace {

// Converts between FILETIME ticks (100 ns units since 1601), Unix seconds and nanoseconds, local
// time and calendar fields, and turns a statx result into the status the file calls use. Public
// calls validate through signedTicks, which keeps ticks in 0 to INT64_MAX, then work on that
// signed count and write the result only after the last check. Calendar conversions go through a
// day number relative to 1970, shifted to or from 1601. Local conversions share the C library's
// zone state, so each takes zoneMutex, calls tzset and then asks offsetAt, in that order.
constexpr LONGLONG kTicksPerSecond = 10'000'000;
constexpr LONGLONG kTicksPerDay = kTicksPerSecond * 86'400;
constexpr LONGLONG kUnixEpochTicks = 116'444'736'000'000'000;  // 1970-01-01 since 1601-01-01
constexpr LONGLONG kDaysFrom1601To1970 = 134'774;

// Rounds towards negative infinity where plain division rounds towards zero, so instants before
// 1970 fall in the right second: -1 tick over 10,000,000 gives -1, not 0.
LONGLONG floorDiv(LONGLONG a, LONGLONG b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

// Ticks of a FILETIME as a signed count; false for the upper half the platform refuses too.
bool signedTicks(const FILETIME* time, LONGLONG& ticks) {
    if (time == nullptr || (time->dwHighDateTime & 0x80000000u) != 0) return false;
    ticks = ticksOf(*time);
    return true;
}

// Guards the C library's time-zone state, which tzset rebuilds.
std::mutex& zoneMutex() {
    static std::mutex mutex;
    return mutex;
}

// Seconds east of UTC of the host's local time zone at that instant (caller holds zoneMutex).
LONGLONG offsetAt(LONGLONG unixSeconds) {
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    // An instant the C library cannot break down counts as UTC, offset 0. localtime_r need not
    // read the zone settings itself, so callers run tzset first.
    if (localtime_r(&t, &local) == nullptr) return 0;
    return local.tm_gmtoff;
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's algorithms).
LONGLONG daysFromCivil(LONGLONG y, unsigned m, unsigned d) {
    // The year is taken to start in March, which puts the leap day last: January and February
    // become months 10 and 11 of the year before. For 1970-01-01, y = 1969, era = 4, yoe = 369,
    // doy = 306 and doe = 135080, so the result is 584388 + 135080 - 719468 = 0.
    y -= m <= 2;
    const LONGLONG era = floorDiv(y, 400);
    const LONGLONG yoe = y - era * 400;
    const LONGLONG doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const LONGLONG doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civilFromDays(LONGLONG z, LONGLONG& y, unsigned& m, unsigned& d) {
    z += 719468;
    const LONGLONG era = floorDiv(z, 146097);
    const LONGLONG doe = z - era * 146097;
    // The corrections take out the leap days so that 365 divides evenly into years. The last term
    // matters only on the final day of a 400-year era: doe = 146096 gives 145999 / 365 = 399,
    // where 400 would run into the next era.
    const LONGLONG yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const LONGLONG doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const LONGLONG mp = (5 * doy + 2) / 153;
    d = static_cast<unsigned>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
    y = yoe + era * 400 + (m <= 2);
}

// The month must be 1 to 12, as it indexes the table unchecked. Century years need the 400 rule:
// February has 28 days in 1900 and 29 in 2000.
unsigned daysInMonth(unsigned year, unsigned month) {
    static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

LONGLONG ticksOf(const FILETIME& time) {
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // The top bit is not checked here; signedTicks does that.
    return static_cast<LONGLONG>(std::uint64_t{time.dwHighDateTime} << 32 | time.dwLowDateTime);
}

FILETIME fileTimeOf(LONGLONG ticks) {
    const auto bits = static_cast<std::uint64_t>(ticks);
    return FILETIME{static_cast<DWORD>(bits), static_cast<DWORD>(bits >> 32)};
}

FILETIME fileTimeFromHost(std::int64_t seconds, std::uint32_t nanoseconds) {
    // Stopping one second short of the largest count leaves room for the fraction added below, at
    // most 9,999,999 ticks, so the sum cannot overflow.
    constexpr LONGLONG kLimit = (INT64_MAX - kUnixEpochTicks) / kTicksPerSecond - 1;
    if (seconds < -kUnixEpochTicks / kTicksPerSecond) return FILETIME{0, 0};  // before 1601
    if (seconds > kLimit) seconds = kLimit;
    return fileTimeOf(kUnixEpochTicks + seconds * kTicksPerSecond + nanoseconds / 100);
}

// Gives the form timespec expects, with nanoseconds from 0 to 999,999,900 even before 1970: one
// tick before the epoch becomes second -1 and 999,999,900 ns. On false the outputs are left alone.
bool hostFromFileTime(const FILETIME& time, std::int64_t& seconds, long& nanoseconds) {
    LONGLONG ticks;
    if (!signedTicks(&time, ticks)) return false;
    const LONGLONG sinceEpoch = ticks - kUnixEpochTicks;
    seconds = floorDiv(sinceEpoch, kTicksPerSecond);
    nanoseconds = static_cast<long>((sinceEpoch - seconds * kTicksPerSecond) * 100);
    return true;
}

bool hostStat(int fd, const char* path, HostStat& out) {
    struct statx sx {};
    const bool byDescriptor = fd >= 0;
    // With a descriptor the path is ignored: an empty name plus AT_EMPTY_PATH asks about the open
    // file itself. Otherwise the path is resolved, symbolic links followed. On failure errno tells
    // why and 'out' is unchanged.
    if (statx(byDescriptor ? fd : AT_FDCWD, byDescriptor ? "" : path,
              byDescriptor ? AT_EMPTY_PATH : 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) {
        return false;
    }
    out.directory = S_ISDIR(sx.stx_mode);
    // Read-only means no write bit for owner, group or others, whoever is asking: 0444 is
    // read-only, 0644 is not. Directories never count as read-only.
    out.readOnly = !out.directory && (sx.stx_mode & 0222) == 0;
    out.size = out.directory ? 0 : sx.stx_size;
    out.device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    out.inode = static_cast<ino_t>(sx.stx_ino);
    // Linux keeps a birth time only on some file systems; the change time stands in for it.
    const struct statx_timestamp& birth =
        (sx.stx_mask & STATX_BTIME) != 0 ? sx.stx_btime : sx.stx_ctime;
    out.created = fileTimeFromHost(birth.tv_sec, birth.tv_nsec);
    out.accessed = fileTimeFromHost(sx.stx_atime.tv_sec, sx.stx_atime.tv_nsec);
    out.written = fileTimeFromHost(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec);
    return true;
}

DWORD attributesOf(const HostStat& stat) {
    if (stat.directory) return FILE_ATTRIBUTE_DIRECTORY;
    return stat.readOnly ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
}

}  // namespace detail

// Local time is the host zone's offset at the instant converted (not today's offset, as the
// original platform takes), so that dates on the other side of a daylight-saving change show
// the local time they had.
BOOL FileTimeToLocalFileTime(const FILETIME* fileTime, FILETIME* localFileTime) {
    LONGLONG ticks;
    if (localFileTime == nullptr || !detail::signedTicks(fileTime, ticks)) {
        return detail::fail(ERROR_INVALID_PARAMETER);
    }
    // Floored so that an instant before 1970 with a fraction looks up the offset of its own
    // second.
    const LONGLONG seconds =
        detail::floorDiv(ticks - detail::kUnixEpochTicks, detail::kTicksPerSecond);
    LONGLONG offset;
    {
        // The C library's time-zone state is rebuilt by tzset; one caller at a time.
        const std::lock_guard<std::mutex> lock(detail::zoneMutex());
        tzset();
        offset = detail::offsetAt(seconds);
    }
    // Only whole seconds are added, so the fraction survives. An offset of 32400 s (UTC+9) adds
    // 324,000,000,000 ticks; a negative offset close to 1601 can take the sum below zero, which is
    // refused.
    const LONGLONG local = ticks + offset * detail::kTicksPerSecond;
    if (local < 0) return detail::fail(ERROR_INVALID_PARAMETER);
    *localFileTime = detail::fileTimeOf(local);
    return TRUE;
}

BOOL LocalFileTimeToFileTime(const FILETIME* localFileTime, FILETIME* fileTime) {
    LONGLONG ticks;
    if (fileTime == nullptr || !detail::signedTicks(localFileTime, ticks)) {
        return detail::fail(ERROR_INVALID_PARAMETER);
    }
    const LONGLONG local =
        detail::floorDiv(ticks - detail::kUnixEpochTicks, detail::kTicksPerSecond);
    LONGLONG offset;
    {
        // One hold covers tzset and all the lookups, so they agree on the same zone rules.
        const std::lock_guard<std::mutex> lock(detail::zoneMutex());
        tzset();
        // The offset in force at the UTC instant that shows this local time.
        const LONGLONG first = detail::offsetAt(local);
        // The first guess reads the local time as if it were UTC; the second looks at the instant
        // that guess leads to. With -5 h changing to -4 h at 07:00 UTC, local 05:00 first gives
        // -5, then 10:00 UTC gives -4, and 09:00 UTC confirms it.
        offset = detail::offsetAt(local - first);
        // A local time skipped by the clock change has no matching instant, so the check fails and
        // the first guess stands: 02:30 on that same day uses -5 and becomes 07:30 UTC, shown as
        // 03:30.
        if (detail::offsetAt(local - offset) != offset) offset = first;
    }
    const LONGLONG utc = ticks - offset * detail::kTicksPerSecond;
    if (utc < 0) return detail::fail(ERROR_INVALID_PARAMETER);
    *fileTime = detail::fileTimeOf(utc);
    return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* systemTime) {
    LONGLONG ticks;
    if (systemTime == nullptr || !detail::signedTicks(fileTime, ticks)) {
        return detail::fail(ERROR_INVALID_PARAMETER);
    }
    // Ticks are not negative here, so plain division and remainder split them into whole days
    // since 1601 and the time within the day.
    const LONGLONG days = ticks / detail::kTicksPerDay;
    LONGLONG rest = ticks % detail::kTicksPerDay;
    LONGLONG year;
    unsigned month, day;
    detail::civilFromDays(days - detail::kDaysFrom1601To1970, year, month, day);
    // Fits a WORD: the largest accepted tick count falls in the year 30828.
    systemTime->wYear = static_cast<WORD>(year);
    systemTime->wMonth = static_cast<WORD>(month);
    systemTime->wDay = static_cast<WORD>(day);
    systemTime->wDayOfWeek = static_cast<WORD>((days + 1) % 7);  // 1601-01-01 was a Monday
    systemTime->wHour = static_cast<WORD>(rest / (detail::kTicksPerSecond * 3600));
    rest %= detail::kTicksPerSecond * 3600;
    systemTime->wMinute = static_cast<WORD>(rest / (detail::kTicksPerSecond * 60));
    rest %= detail::kTicksPerSecond * 60;
    systemTime->wSecond = static_cast<WORD>(rest / detail::kTicksPerSecond);
    // 10,000 ticks make a millisecond; anything finer is dropped, so a trip through SYSTEMTIME and
    // back can lose up to 9,999 ticks.
    systemTime->wMilliseconds = static_cast<WORD>(rest % detail::kTicksPerSecond / 10'000);
    return TRUE;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* systemTime, FILETIME* fileTime) {
    if (systemTime == nullptr || fileTime == nullptr) return detail::fail(ERROR_INVALID_PARAMETER);
    const SYSTEMTIME& s = *systemTime;
    // The order matters: the month is checked before daysInMonth indexes its table with it. The
    // year limits keep the tick count from going negative or overflowing. wDayOfWeek is not looked
    // at.
    if (s.wYear < 1601 || s.wYear > 30827 || s.wMonth < 1 || s.wMonth > 12 || s.wDay < 1 ||
        s.wDay > detail::daysInMonth(s.wYear, s.wMonth) || s.wHour > 23 || s.wMinute > 59 ||
        s.wSecond > 59 || s.wMilliseconds > 999) {
        return detail::fail(ERROR_INVALID_PARAMETER);
    }
    // Day 0 is 1601-01-01: daysFromCivil gives -134774 for it, and the constant brings that to
    // zero.
    const LONGLONG days =
        detail::daysFromCivil(s.wYear, s.wMonth, s.wDay) + detail::kDaysFrom1601To1970;
    const LONGLONG seconds = (LONGLONG{s.wHour} * 60 + s.wMinute) * 60 + s.wSecond;
    *fileTime = detail::fileTimeOf(days * detail::kTicksPerDay + seconds * detail::kTicksPerSecond +
                                   LONGLONG{s.wMilliseconds} * 10'000);
    return TRUE;
}

}  // namespace win32
