// Scoped test set-ups of the platform stand-in: a manual clock and a sleep that never waits for
// its time.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "platform/win32/win32.h"

namespace z64test {

// Installs a manual high-resolution counter for the scope; restores the default clock after.
class ManualClock {
public:
    explicit ManualClock(win32::LONGLONG frequency = 10'000'000);
    ~ManualClock();
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;
    void set(win32::LONGLONG ticks);
    void advance(win32::LONGLONG ticks);
};

// Replaces Sleep for the scope with a wait that never lasts for its time, and counts the
// milliseconds asked for. By default a call only yields. With a rest, a call asking for n ms
// rests min(n, 10) times that long in real time instead (keep it well under 100 us): threads
// that poll then leave the processor to the threads they wait for. Sleep(0) always only yields.
class InstantSleep {
public:
    explicit InstantSleep(std::chrono::microseconds rest = std::chrono::microseconds(0));
    ~InstantSleep();
    InstantSleep(const InstantSleep&) = delete;
    InstantSleep& operator=(const InstantSleep&) = delete;
    std::uint64_t calls() const;
    std::uint64_t totalMilliseconds() const;
};

// Waits for another thread's progress: yields for a while, then rests a few microseconds between
// tries, so that a long wait leaves the processor to the thread it waits for. Gives up after a
// bound of tries (some seconds); answers the condition's last value.
template <typename Condition>
bool eventually(Condition condition) {
    constexpr long kYields = 200;
    constexpr long kRests = 100'000;
    for (long i = 0; i < kYields + kRests; ++i) {
        if (condition()) return true;
        if (i < kYields) {
            std::this_thread::yield();
        } else {
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    }
    return condition();
}

}  // namespace z64test
