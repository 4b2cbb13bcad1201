// Scoped test set-ups of the platform stand-in: a manual clock and a sleep that never waits.
#pragma once

#include <atomic>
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

// Replaces Sleep with a yield for the scope and counts the milliseconds asked for.
class InstantSleep {
public:
    InstantSleep();
    ~InstantSleep();
    InstantSleep(const InstantSleep&) = delete;
    InstantSleep& operator=(const InstantSleep&) = delete;
    std::uint64_t calls() const;
    std::uint64_t totalMilliseconds() const;
};

// Waits for another thread's progress without sleeping: yields until the condition holds or
// a bound of tries is spent; answers the condition's last value.
template <typename Condition>
bool eventually(Condition condition) {
    for (long i = 0; i < 5'000'000; ++i) {
        if (condition()) return true;
        std::this_thread::yield();
    }
    return condition();
}

}  // namespace z64test
