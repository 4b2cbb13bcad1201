// The replaceable clock (counter, frequency, tick count) and the sleep hook.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

#include "platform/win32/win32.h"
#include "testing/platform_hooks.h"

namespace win32 {
namespace {

TEST(Win32Clock, DefaultIsASteadyTenMegahertzCounter) {
    setClock({nullptr, 0});
    LONGLONG frequency = 0;
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    EXPECT_EQ(frequency, 10'000'000);
    LONGLONG a = 0, b = 0;
    ASSERT_TRUE(QueryPerformanceCounter(&a));
    ASSERT_TRUE(QueryPerformanceCounter(&b));
    EXPECT_GT(a, 0);
    EXPECT_GE(b, a);
    EXPECT_FALSE(QueryPerformanceCounter(nullptr));
    EXPECT_FALSE(QueryPerformanceFrequency(nullptr));
}

TEST(Win32Clock, ManualClockDrivesCounterAndTickCount) {
    z64test::ManualClock clock(1'000'000);
    LONGLONG frequency = 0, count = -1;
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    EXPECT_EQ(frequency, 1'000'000);
    ASSERT_TRUE(QueryPerformanceCounter(&count));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(GetTickCount(), 0u);

    clock.set(2'500'999);
    ASSERT_TRUE(QueryPerformanceCounter(&count));
    EXPECT_EQ(count, 2'500'999);
    EXPECT_EQ(GetTickCount(), 2500u);  // truncated, not rounded
    clock.advance(1);
    EXPECT_EQ(GetTickCount(), 2501u);
}

TEST(Win32Clock, OnlyTheDefaultClockIsRealTime) {
    setClock({nullptr, 0});
    EXPECT_TRUE(isDefaultClockOn());
    {
        z64test::ManualClock clock(1000);
        EXPECT_FALSE(isDefaultClockOn());
    }
    EXPECT_TRUE(isDefaultClockOn());
    setClock({[] { return LONGLONG{7}; }, 1000});
    EXPECT_FALSE(isDefaultClockOn());
    setSteppedClock(true);
    EXPECT_FALSE(isDefaultClockOn());
    setSteppedClock(false);
    EXPECT_TRUE(isDefaultClockOn());
}

// Each step calls the step hooks after moving the clock, in the order added; a removed hook
// is not called, and the hooks run only while the stepped clock is on.
TEST(Win32Clock, StepHooksRunAfterEachStepInTheOrderAdded) {
    struct Seen {
        std::vector<std::pair<int, LONGLONG>> calls;
    } seen;
    struct Hook {
        Seen* seen;
        int id;
        static void call(void* context) {
            auto* self = static_cast<Hook*>(context);
            LONGLONG now = 0;
            QueryPerformanceCounter(&now);
            self->seen->calls.emplace_back(self->id, now);
        }
    };
    Hook a{&seen, 1};
    Hook b{&seen, 2};
    addClockStepHook(&Hook::call, &a);
    addClockStepHook(&Hook::call, &b);
    stepClock();  // off: no step, no hook
    EXPECT_TRUE(seen.calls.empty());
    setSteppedClock(true);
    stepClock();
    removeClockStepHook(&Hook::call, &a);
    stepClock();
    removeClockStepHook(&Hook::call, &b);
    stepClock();
    setSteppedClock(false);
    const std::vector<std::pair<int, LONGLONG>> want = {
        {1, STEPPED_CLOCK_STEP}, {2, STEPPED_CLOCK_STEP}, {2, 2 * STEPPED_CLOCK_STEP}};
    EXPECT_EQ(seen.calls, want);
}

TEST(Win32Clock, TickCountConvertsAtAnyFrequencyAndWrapsAt32Bits) {
    struct Case {
        LONGLONG frequency, ticks;
        DWORD ms;
    };
    const Case cases[] = {
        {10'000'000, 123'456'789, 12'345},
        {1000, (LONGLONG{1} << 32) + 5, 5},  // 32-bit wrap, as after 49.7 days
        {3, 7, 2333},
        {1, (LONGLONG{1} << 40) + 1, 1000},                  // 2^40 s is a whole number of 2^32 ms
        {LONGLONG{1} << 50, LONGLONG{1} << 62, 4'096'000u},  // no overflow in between
    };
    for (const Case& c : cases) {
        z64test::ManualClock clock(c.frequency);
        clock.set(c.ticks);
        EXPECT_EQ(GetTickCount(), c.ms) << c.frequency << " " << c.ticks;
    }
}

TEST(Win32Clock, FrequencyZeroMeansNoHighResolutionCounter) {
    z64test::ManualClock clock(0);
    clock.set(1234);
    LONGLONG value = -1;
    EXPECT_FALSE(QueryPerformanceFrequency(&value));
    EXPECT_EQ(value, 0);
    value = -1;
    EXPECT_FALSE(QueryPerformanceCounter(&value));
    EXPECT_EQ(value, 0);
    EXPECT_EQ(GetTickCount(), 1234u);  // the fallback timer still runs, in milliseconds
}

LONGLONG oneSecondAtOneKilohertz() { return 1000; }
LONGLONG oneSecondAtFiveKilohertz() { return 5000; }

// Readers on other threads never see the function of one clock with the frequency of another.
TEST(Win32Clock, ClockSwapsAreSeenWhole) {
    setClock({&oneSecondAtOneKilohertz, 1000});
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i) {
        readers.emplace_back([&] {
            while (!stop.load()) {
                if (GetTickCount() != 1000u) wrong.fetch_add(1);
            }
        });
    }
    for (int i = 0; i < 20'000; ++i) {
        setClock(
            {i % 2 ? &oneSecondAtOneKilohertz : &oneSecondAtFiveKilohertz, i % 2 ? 1000 : 5000});
    }
    stop = true;
    for (auto& t : readers) t.join();
    setClock({nullptr, 0});
    EXPECT_EQ(wrong.load(), 0);
}

TEST(Win32Sleep, HookReplacesSleepAndSeesEveryCall) {
    {
        z64test::InstantSleep sleep;
        Sleep(16);
        Sleep(0);
        Sleep(1000 * 60 * 60);  // an hour, instantly
        EXPECT_EQ(sleep.calls(), 3u);
        EXPECT_EQ(sleep.totalMilliseconds(), 16u + 3'600'000u);
    }
    Sleep(0);  // default: a yield, back at once
}

}  // namespace
}  // namespace win32
