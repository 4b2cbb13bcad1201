// Scoped platform hooks for tests.
#include "testing/platform_hooks.h"

#include <thread>

namespace z64test {
namespace {
// The hook is a plain function without an object, so its counts and rest live here. All
// InstantSleep objects share them, which allows for one at a time.
std::atomic<std::uint64_t> g_sleepCalls{0};
std::atomic<std::uint64_t> g_sleepMs{0};
std::atomic<std::int64_t> g_restMicroseconds{0};

void instantSleep(win32::DWORD ms) {
    g_sleepCalls.fetch_add(1, std::memory_order_relaxed);
    g_sleepMs.fetch_add(ms, std::memory_order_relaxed);
    const std::int64_t rest = g_restMicroseconds.load(std::memory_order_relaxed);
    if (ms > 0 && rest > 0) {
        // Longer polls rest longer, up to ten times the rest.
        const std::int64_t scale = ms < 10 ? static_cast<std::int64_t>(ms) : 10;
        // With a rest of 20 us, a call for 3 ms rests 60 us and one for 50 ms rests 200 us.
        std::this_thread::sleep_for(std::chrono::microseconds(rest * scale));
    } else {
        std::this_thread::yield();
    }
}
}  // namespace

ManualClock::ManualClock(win32::LONGLONG frequency) { win32::setManualClock(frequency); }
ManualClock::~ManualClock() { win32::setClock({nullptr, 0}); }
void ManualClock::set(win32::LONGLONG ticks) { win32::setManualClockTicks(ticks); }
void ManualClock::advance(win32::LONGLONG ticks) { win32::advanceManualClock(ticks); }

InstantSleep::InstantSleep(std::chrono::microseconds rest) {
    // Counts and rest are set before the hook goes in, so the first hooked call already finds them
    // ready. The destructor takes the hook out before it clears the rest.
    g_sleepCalls = 0;
    g_sleepMs = 0;
    g_restMicroseconds = rest.count();
    win32::setSleepHook(&instantSleep);
}
InstantSleep::~InstantSleep() {
    win32::setSleepHook(nullptr);
    g_restMicroseconds = 0;
}
std::uint64_t InstantSleep::calls() const { return g_sleepCalls.load(); }
std::uint64_t InstantSleep::totalMilliseconds() const { return g_sleepMs.load(); }

}  // namespace z64test
