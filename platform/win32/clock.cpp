// The replaceable clock behind the high-resolution counter and GetTickCount, the stepped clock
// of headless runs, and Sleep.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <thread>

#include "platform/win32/win32.h"

namespace win32 {
namespace {

constexpr LONGLONG kDefaultFrequency = 10'000'000;

LONGLONG steadyNow() {
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return ns.count() / 100;
}

std::atomic<LONGLONG> g_manualTicks{0};
LONGLONG manualNow() { return g_manualTicks.load(); }

// The clock is a pair read together: a sequence lock keeps readers from mixing the function
// of one clock with the frequency of another.
std::mutex g_clockWriter;
std::atomic<unsigned> g_clockSequence{0};
std::atomic<LONGLONG (*)()> g_clockNow{&steadyNow};
std::atomic<LONGLONG> g_clockFrequency{kDefaultFrequency};

Clock currentClock() {
    for (;;) {
        unsigned before = g_clockSequence.load();
        if (before & 1u) {
            std::this_thread::yield();
            continue;
        }
        Clock clock{g_clockNow.load(), g_clockFrequency.load()};
        if (g_clockSequence.load() == before) return clock;
    }
}

std::atomic<SleepHook> g_sleepHook{nullptr};

// The stepped clock: its ticks, and whether it is the installed clock.
std::atomic<LONGLONG> g_steppedTicks{0};
std::atomic<bool> g_stepped{false};
LONGLONG steppedNow() { return g_steppedTicks.load(); }

// Under the stepped clock a sleep only lets other threads run: polls keep working, but nothing
// waits for the time it names.
constexpr DWORD kSteppedSleepLimit = 1;

}  // namespace

void setClock(Clock clock) {
    if (clock.now == nullptr) clock = {&steadyNow, kDefaultFrequency};
    std::lock_guard lock(g_clockWriter);
    g_clockSequence.fetch_add(1);
    g_clockNow.store(clock.now);
    g_clockFrequency.store(clock.frequency);
    g_clockSequence.fetch_add(1);
}

void setManualClock(LONGLONG frequency) {
    g_manualTicks.store(0);
    setClock({&manualNow, frequency});
}
void setManualClockTicks(LONGLONG ticks) { g_manualTicks.store(ticks); }
void advanceManualClock(LONGLONG ticks) { g_manualTicks.fetch_add(ticks); }

bool isDefaultClockOn() { return currentClock().now == &steadyNow; }

BOOL QueryPerformanceCounter(LONGLONG* count) {
    if (count == nullptr) return FALSE;
    Clock clock = currentClock();
    if (clock.frequency <= 0) {
        *count = 0;
        return FALSE;
    }
    *count = clock.now();
    return TRUE;
}

BOOL QueryPerformanceFrequency(LONGLONG* frequency) {
    if (frequency == nullptr) return FALSE;
    Clock clock = currentClock();
    if (clock.frequency <= 0) {
        *frequency = 0;
        return FALSE;
    }
    *frequency = clock.frequency;
    return TRUE;
}

DWORD GetTickCount() {
    Clock clock = currentClock();
    LONGLONG ticks = clock.now();
    if (clock.frequency <= 0) return static_cast<DWORD>(ticks);  // no counter: ticks are ms
    __extension__ using Wide = __int128;
    return static_cast<DWORD>(static_cast<Wide>(ticks) * 1000 / clock.frequency);
}

void setSteppedClock(bool on) {
    if (on) {
        if (g_stepped.exchange(true)) return;
        g_steppedTicks.store(0);
        setClock({&steppedNow, STEPPED_CLOCK_FREQUENCY});
    } else if (g_stepped.exchange(false)) {
        setClock({nullptr, 0});
    }
}

bool isSteppedClockOn() { return g_stepped.load(); }

namespace {
struct StepHook {
    ClockStepHook hook;
    void* context;
};
constexpr std::size_t kStepHooks = 8;
std::recursive_mutex g_stepHookLock;
StepHook g_stepHooks[kStepHooks] = {};
}  // namespace

void stepClock() {
    if (!g_stepped.load()) return;
    g_steppedTicks.fetch_add(STEPPED_CLOCK_STEP);
    std::lock_guard<std::recursive_mutex> guard(g_stepHookLock);
    for (const StepHook& entry : g_stepHooks) {
        if (entry.hook != nullptr) entry.hook(entry.context);
    }
}

void addClockStepHook(ClockStepHook hook, void* context) {
    if (hook == nullptr) return;
    std::lock_guard<std::recursive_mutex> guard(g_stepHookLock);
    for (StepHook& entry : g_stepHooks) {
        if (entry.hook == nullptr) {
            entry = {hook, context};
            return;
        }
    }
}

void removeClockStepHook(ClockStepHook hook, void* context) {
    std::lock_guard<std::recursive_mutex> guard(g_stepHookLock);
    for (StepHook& entry : g_stepHooks) {
        if (entry.hook == hook && entry.context == context) entry = {};
    }
}

void setSleepHook(SleepHook hook) { g_sleepHook.store(hook); }

void Sleep(DWORD milliseconds) {
    if (SleepHook hook = g_sleepHook.load()) {
        hook(milliseconds);
        return;
    }
    if (g_stepped.load() && milliseconds > kSteppedSleepLimit) milliseconds = kSteppedSleepLimit;
    if (milliseconds == 0) {
        std::this_thread::yield();
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
}

}  // namespace win32
