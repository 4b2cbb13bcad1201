// GetLocalTime: the host's wall clock, the stepped clock's calendar, or a time tests set.
#include <cstdint>
#include <ctime>
#include <mutex>

#include "platform/win32/native_path.h"
#include "platform/win32/win32.h"

namespace win32 {
namespace {

// Guards the flag and the time as a pair, so a reader never sees a new flag with an old time.
std::mutex g_localTimeLock;
bool g_localTimeSet = false;
FILETIME g_localTime{};  // the set time, as local file time

// The stepped start plus the stepped clock's time, as local file time.
FILETIME steppedLocalTime() {
    FILETIME start{};
    SystemTimeToFileTime(&LOCAL_TIME_STEPPED_START, &start);
    LONGLONG ticks = 0;
    LONGLONG frequency = 0;
    // If the clock cannot be read or its values make no sense, the time stands still at the start.
    if (!QueryPerformanceCounter(&ticks) || !QueryPerformanceFrequency(&frequency) ||
        frequency <= 0 || ticks < 0) {
        return start;
    }
    // The product needs 128 bits: times 10,000,000, a 64-bit count would overflow from about
    // 9.2e11 ticks. For example, 3 ticks at frequency 2 give 15,000,000 units of 100 ns, or 1.5 s.
    __extension__ using Wide = __int128;
    const Wide elapsed = static_cast<Wide>(ticks) * 10'000'000 / frequency;
    constexpr LONGLONG kCenturyOfTicks = 10'000'000LL * 86'400 * 36'525;
    // Bounded to 36,525 days before narrowing, so the cast cannot lose bits.
    const LONGLONG bounded =
        elapsed > kCenturyOfTicks ? kCenturyOfTicks : static_cast<LONGLONG>(elapsed);
    return detail::fileTimeOf(detail::ticksOf(start) + bounded);
}

FILETIME hostLocalTime() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const FILETIME utc =
        detail::fileTimeFromHost(now.tv_sec, static_cast<std::uint32_t>(now.tv_nsec));
    FILETIME local = utc;
    FileTimeToLocalFileTime(&utc, &local);
    return local;
}

}  // namespace

void GetLocalTime(SYSTEMTIME* systemTime) {
    if (systemTime == nullptr) return;
    FILETIME local{};
    bool set = false;
    {
        std::lock_guard guard(g_localTimeLock);
        set = g_localTimeSet;
        local = g_localTime;
    }
    if (!set) local = isSteppedClockOn() ? steppedLocalTime() : hostLocalTime();
    if (!FileTimeToSystemTime(&local, systemTime)) *systemTime = LOCAL_TIME_STEPPED_START;
}

bool setLocalTime(const SYSTEMTIME* time) {
    FILETIME local{};
    // Converted before the lock is taken: a time that does not convert returns false and leaves
    // the earlier setting in force. Null clears it.
    if (time != nullptr && !SystemTimeToFileTime(time, &local)) return false;
    std::lock_guard guard(g_localTimeLock);
    g_localTimeSet = time != nullptr;
    g_localTime = local;
    return true;
}

}  // namespace win32
