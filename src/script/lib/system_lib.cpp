// The system library: the seconds since the process started, the time and the date from the
// platform layer's replaceable clock and local time, and the refused shell, environment and file
// functions.
#include <cstdint>

#include "platform/win32/win32.h"
#include "script/api.h"
#include "script/native.h"
#include "script/table.h"
#include "script/value.h"
#include "script/vm.h"
#include "std_libs.h"

namespace sq {

namespace {

constexpr std::int64_t kSystemLibTicksPerSecond = 10'000'000;
constexpr std::int64_t kSystemLibUnixEpochTicks = 116'444'736'000'000'000;  // 1970 since 1601

std::int64_t systemLibFloorDiv(std::int64_t a, std::int64_t b) {
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

std::int64_t systemLibTicks(const win32::FILETIME& t) {
    return static_cast<std::int64_t>(std::uint64_t{t.dwHighDateTime} << 32 | t.dwLowDateTime);
}

win32::FILETIME systemLibFileTime(std::int64_t ticks) {
    const auto bits = static_cast<std::uint64_t>(ticks);
    return win32::FILETIME{static_cast<win32::DWORD>(bits), static_cast<win32::DWORD>(bits >> 32)};
}

// The counter's reading when the process started (static initialisation), a process-wide
// constant. Only the real clock needs it: a test clock and the stepped clock start at 0 when
// installed, so they already count from their own start.
win32::LONGLONG systemLibCounterNow() {
    win32::LONGLONG ticks = 0;
    return win32::QueryPerformanceCounter(&ticks) ? ticks : 0;
}
const win32::LONGLONG kSystemLibProcessStart = systemLibCounterNow();

// Seconds since the process started, wall time: the high-resolution counter over its frequency
// (milliseconds of the same clock on a machine without the counter). Kept in double until it
// becomes the script's float; counting from the process start keeps that float fine (below a
// millisecond for the first two hours), where the machine's uptime would make it coarse.
bool systemLibClock(VM& /*vm*/, const Value* /*args*/, int /*count*/, Value& result) {
    win32::LONGLONG ticks = 0;
    win32::LONGLONG frequency = 0;
    double seconds = 0.0;
    if (win32::QueryPerformanceCounter(&ticks) && win32::QueryPerformanceFrequency(&frequency) &&
        frequency > 0) {
        if (win32::isDefaultClockOn()) ticks -= kSystemLibProcessStart;
        seconds = static_cast<double>(ticks) / static_cast<double>(frequency);
    } else {
        seconds = static_cast<double>(win32::GetTickCount()) / 1000.0;
    }
    result = Value::number(static_cast<float>(seconds));
    return true;
}

// Seconds since 1970-01-01 UTC of the platform's local time.
std::int64_t systemLibNow() {
    win32::SYSTEMTIME local{};
    win32::GetLocalTime(&local);
    win32::FILETIME localTime{};
    win32::FILETIME utc{};
    if (!win32::SystemTimeToFileTime(&local, &localTime) ||
        !win32::LocalFileTimeToFileTime(&localTime, &utc)) {
        return 0;
    }
    return systemLibFloorDiv(systemLibTicks(utc) - kSystemLibUnixEpochTicks,
                             kSystemLibTicksPerSecond);
}

bool systemLibTime(VM& /*vm*/, const Value* /*args*/, int /*count*/, Value& result) {
    result = Value::integer(static_cast<std::int32_t>(static_cast<std::uint32_t>(systemLibNow())));
    return true;
}

bool systemLibSet(VM& vm, Table* table, const char* name, int value) {
    const Value key = vm.makeString(name);
    return !key.isNull() && table->newSlot(key, Value::integer(value));
}

// Day of the year, 0 for January 1st.
int systemLibYearDay(int year, int month, int day) {
    static constexpr int kBefore[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return kBefore[month - 1] + (leap && month > 2 ? 1 : 0) + day - 1;
}

// date([time], [format]): format 'l' (local, the default) or 'u' (UTC).
bool systemLibDate(VM& vm, const Value* args, int count, Value& result) {
    if (count > 3) {
        raiseError(vm, "wrong number of parameters");
        return false;
    }
    const std::int64_t seconds =
        count >= 2 && !args[1].isNull() ? args[1].asInteger() : systemLibNow();
    const std::int32_t format = count >= 3 ? args[2].asInteger() : 'l';
    if (format != 'l' && format != 'u') {
        raiseError(vm, "invalid format");
        return false;
    }
    win32::FILETIME utc =
        systemLibFileTime(seconds * kSystemLibTicksPerSecond + kSystemLibUnixEpochTicks);
    win32::FILETIME shown = utc;
    win32::SYSTEMTIME st{};
    if ((format == 'l' && !win32::FileTimeToLocalFileTime(&utc, &shown)) ||
        !win32::FileTimeToSystemTime(&shown, &st)) {
        raiseError(vm, "invalid format");
        return false;
    }
    Table* table = Table::create(vm);
    if (table == nullptr) {
        raiseError(vm, "out of memory");
        return false;
    }
    Value held(table);
    const bool ok =
        systemLibSet(vm, table, "sec", st.wSecond) && systemLibSet(vm, table, "min", st.wMinute) &&
        systemLibSet(vm, table, "hour", st.wHour) && systemLibSet(vm, table, "day", st.wDay) &&
        systemLibSet(vm, table, "month", st.wMonth - 1) &&
        systemLibSet(vm, table, "year", st.wYear) &&
        systemLibSet(vm, table, "wday", st.wDayOfWeek) &&
        systemLibSet(vm, table, "yday", systemLibYearDay(st.wYear, st.wMonth, st.wDay));
    if (!ok) {
        raiseError(vm, "out of memory");
        return false;
    }
    result = held;
    return true;
}

// Data scripts get no shell, environment or file changes.
bool systemLibRefused(VM& vm, const Value* /*args*/, int /*count*/, Value& /*result*/) {
    raiseError(vm, "not available");
    return false;
}

constexpr NativeEntry kSystemLibEntries[] = {
    {"clock", &systemLibClock, 1, nullptr},
    {"time", &systemLibTime, 1, nullptr},
    {"date", &systemLibDate, -1, "any integer|null integer"},
    {"getenv", &systemLibRefused, 0, nullptr},
    {"system", &systemLibRefused, 0, nullptr},
    {"remove", &systemLibRefused, 0, nullptr},
    {"rename", &systemLibRefused, 0, nullptr},
};

}  // namespace

bool registerSystemLibrary(VM& vm, Table* into) {
    return registerNatives(vm, into, kSystemLibEntries);
}

}  // namespace sq
