// The frame watchdog: an overrun calls the handler once with the frame; a watch stopped in time
// or never armed calls nothing.
#include "app/entry/frame_watchdog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace {

std::mutex g_expiredMutex;
std::condition_variable g_expiredSignal;
int g_expiredCalls = 0;
std::uint64_t g_expiredFrame = 0;

void noteExpiry(std::uint64_t frame, std::chrono::milliseconds) {
    std::lock_guard lock(g_expiredMutex);
    ++g_expiredCalls;
    g_expiredFrame = frame;
    g_expiredSignal.notify_all();
}

class FrameWatchdogTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::lock_guard lock(g_expiredMutex);
        g_expiredCalls = 0;
        g_expiredFrame = 0;
    }
    int calls() {
        std::lock_guard lock(g_expiredMutex);
        return g_expiredCalls;
    }
};

TEST_F(FrameWatchdogTest, AFrameOverItsLimitCallsTheHandlerOnceWithItsNumber) {
    FrameWatchdog watchdog(std::chrono::milliseconds(20), &noteExpiry);
    watchdog.beat();
    watchdog.beat();
    watchdog.beat();  // frame 3 never ends
    {
        std::unique_lock lock(g_expiredMutex);
        ASSERT_TRUE(g_expiredSignal.wait_for(lock, std::chrono::seconds(60),
                                             [] { return g_expiredCalls > 0; }));
        EXPECT_EQ(g_expiredFrame, 3u);
    }
    watchdog.stop();
    EXPECT_EQ(calls(), 1);
    EXPECT_EQ(watchdog.frames(), 3u);
}

TEST_F(FrameWatchdogTest, AWatchStoppedInTimeOrNeverArmedCallsNothing) {
    {
        FrameWatchdog armed(std::chrono::hours(1), &noteExpiry);
        armed.beat();
        armed.beat();
        armed.stop();
        EXPECT_EQ(armed.frames(), 2u);
    }
    {
        // Without a beat nothing is watched, however short the limit.
        FrameWatchdog idle(std::chrono::milliseconds(1), &noteExpiry);
    }
    EXPECT_EQ(calls(), 0);
}

}  // namespace
