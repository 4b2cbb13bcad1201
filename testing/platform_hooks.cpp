// Scoped platform hooks for tests.
#include "testing/platform_hooks.h"

#include <thread>

namespace z64test {
namespace {
std::atomic<std::uint64_t> g_sleepCalls{0};
std::atomic<std::uint64_t> g_sleepMs{0};

void instantSleep(win32::DWORD ms) {
    g_sleepCalls.fetch_add(1, std::memory_order_relaxed);
    g_sleepMs.fetch_add(ms, std::memory_order_relaxed);
    std::this_thread::yield();
}
}  // namespace

ManualClock::ManualClock(win32::LONGLONG frequency) { win32::setManualClock(frequency); }
ManualClock::~ManualClock() { win32::setClock({nullptr, 0}); }
void ManualClock::set(win32::LONGLONG ticks) { win32::setManualClockTicks(ticks); }
void ManualClock::advance(win32::LONGLONG ticks) { win32::advanceManualClock(ticks); }

InstantSleep::InstantSleep() {
    g_sleepCalls = 0;
    g_sleepMs = 0;
    win32::setSleepHook(&instantSleep);
}
InstantSleep::~InstantSleep() { win32::setSleepHook(nullptr); }
std::uint64_t InstantSleep::calls() const { return g_sleepCalls.load(); }
std::uint64_t InstantSleep::totalMilliseconds() const { return g_sleepMs.load(); }

}  // namespace z64test
