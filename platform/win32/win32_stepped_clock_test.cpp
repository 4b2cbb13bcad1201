// The stepped clock of headless runs: exact 1/60 s steps, short sleeps, and its setting in the
// window stand-in, which steps it once per pump pass of the game window's thread.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>

#include "platform/win32/win32.h"
#include "platform/win32/win32_window_test_support.h"

namespace win32 {
namespace {

using test::WindowTest;

LONGLONG counter() {
    LONGLONG count = -1;
    EXPECT_TRUE(QueryPerformanceCounter(&count));
    return count;
}

LONGLONG frequency() {
    LONGLONG value = -1;
    EXPECT_TRUE(QueryPerformanceFrequency(&value));
    return value;
}

// Ends one pump pass of the calling thread.
void endPumpPass() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
}

// Restores the environment setting and the clock whatever the test did.
class SteppedClockTest : public WindowTest {
protected:
    void TearDown() override {
        ::unsetenv("Z64_STEPPED_CLOCK");
        WindowTest::TearDown();
        setSteppedClock(false);
    }
};

TEST_F(SteppedClockTest, MovesOnlyByExactSixtiethsAndSleepsStayShort) {
    setSteppedClock(true);
    EXPECT_TRUE(isSteppedClockOn());
    EXPECT_EQ(frequency(), STEPPED_CLOCK_FREQUENCY);
    EXPECT_EQ(counter(), 0);
    EXPECT_EQ(counter(), 0);  // no wall time passes on it
    for (int i = 0; i < 3; ++i) stepClock();
    EXPECT_EQ(counter(), 3 * STEPPED_CLOCK_FREQUENCY / 60);
    EXPECT_EQ(GetTickCount(), 50u);
    setSteppedClock(true);  // already on: the time is kept
    EXPECT_EQ(counter(), 3 * STEPPED_CLOCK_STEP);

    // A long sleep returns at once and leaves the clock where it was.
    const auto start = std::chrono::steady_clock::now();
    Sleep(2000);
    Sleep(1000);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
    EXPECT_EQ(counter(), 3 * STEPPED_CLOCK_STEP);

    setSteppedClock(false);
    EXPECT_FALSE(isSteppedClockOn());
    EXPECT_EQ(frequency(), 10'000'000);  // the default clock again
    EXPECT_GT(counter(), 0);
    const LONGLONG before = counter();
    stepClock();  // off: nothing to step
    EXPECT_GE(counter(), before);
}

TEST_F(SteppedClockTest, TheSettingStepsOnePassOfTheWindowsThreadAtATime) {
    ::setenv("Z64_STEPPED_CLOCK", "1", 1);
    resetWindowSystem();
    registerRecording("Rec");
    std::promise<HWND> created;
    std::promise<void> go;
    std::promise<void> passed;
    std::thread owner([&] {
        created.set_value(create("Rec"));
        go.get_future().wait();
        endPumpPass();
        endPumpPass();
        passed.set_value();
    });
    created.get_future().get();
    EXPECT_TRUE(isSteppedClockOn());
    EXPECT_EQ(frequency(), STEPPED_CLOCK_FREQUENCY);
    EXPECT_EQ(counter(), 0);
    for (int i = 0; i < 4; ++i) endPumpPass();  // passes of another thread do not count
    EXPECT_EQ(counter(), 0);
    go.set_value();
    passed.get_future().wait();
    EXPECT_EQ(counter(), 2 * STEPPED_CLOCK_STEP);
    owner.join();

    resetWindowSystem();  // the window system turned it on, so it turns it off
    EXPECT_FALSE(isSteppedClockOn());
}

TEST_F(SteppedClockTest, OnlyTheValueOneTurnsItOn) {
    for (const char* value : {"0", "", "11", "yes", " 1"}) {
        ::setenv("Z64_STEPPED_CLOCK", value, 1);
        resetWindowSystem();
        registerRecording("Rec");
        HWND w = create("Rec");
        EXPECT_FALSE(isSteppedClockOn()) << "'" << value << "'";
        DestroyWindow(w);
    }
    ::unsetenv("Z64_STEPPED_CLOCK");
    resetWindowSystem();
    registerRecording("Rec");
    HWND w = create("Rec");
    EXPECT_FALSE(isSteppedClockOn());
    DestroyWindow(w);
}

}  // namespace
}  // namespace win32
