// The shaders' shared timer ("vTimer") set by every frame from the run's time: the sum of the
// clamped frame times, split into whole hours and the rest, without drift over many frames.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "app/entry/frame_test_support.h"
#include "gfx/shader/shader_state_manager.h"

namespace frame_timer_test {

using SM = mgfx::CShaderStateManager;

struct Timer {
    float x, y, z, w;
};

Timer timerOf(const SM* states) {
    const float* f = states->block(SM::BLOCK_GLOBAL)->slot(SM::G_TIMER)->value.f;
    return {f[0], f[1], f[2], f[3]};
}

class FrameTimerTest : public z64test::FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        if (HasFatalFailure()) return;
        states = SM::getInstance(device, nullptr);
        ASSERT_NE(states, nullptr);
    }
    void TearDown() override {
        if (states) {
            EXPECT_EQ(states->release(), 0);
        }
        FrameTest::TearDown();
    }
    SM* states = nullptr;
};

TEST_F(FrameTimerTest, EachFrameSetsTheTimerFromTheRunsTime) {
    struct Step {
        double advance;
        double elapsed;  // the run's time after the frame
    };
    const double clamp = framework.maxFrameTime;
    const Step steps[] = {
        {0.5, 0.0},            // the first frame measures nothing
        {0.02, 0.02},          //
        {0.2, 0.02 + clamp},   // a long frame counts as the clamped time
        {0.01, 0.03 + clamp},  //
        {0.0, 0.03 + clamp},   // no time, no change
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.advance);
        advance(s.advance);
        vantor::doFrame();
        framework.take();
        EXPECT_NEAR(framework.elapsedTime, s.elapsed, 1e-12);
        const Timer t = timerOf(states);
        EXPECT_EQ(t.x, static_cast<float>(framework.elapsedTime));
        EXPECT_EQ(t.y, 0.0f);
        EXPECT_EQ(t.z, 3600.0f);
    }
    // Across the hour: y counts it, x starts again.
    framework.elapsedTime = 3599.99;
    advance(0.02);
    vantor::doFrame();
    const Timer t = timerOf(states);
    EXPECT_EQ(t.y, 1.0f);
    EXPECT_FLOAT_EQ(t.x, 0.01f);
    EXPECT_NEAR(double{t.y} * t.z + t.x, 3600.01, 1e-6);
}

TEST(ShaderTimer, SplitsTheTimeIntoHoursAndTheRest) {
    z64test::BareSystem system{4u << 20};
    SM* states = SM::getInstance(nullptr, nullptr);
    ASSERT_NE(states, nullptr);
    mgfx::CShaderParameterBlock* global = states->block(SM::BLOCK_GLOBAL);
    const float start[4] = {0, 0, 3600.0f, 7.0f};
    mgfx::setCachedShaderVector(global, SM::G_TIMER, start);
    struct Case {
        double seconds;
        float x, y;
    };
    const Case cases[] = {
        {0.0, 0.0f, 0.0f},
        {3.0, 3.0f, 0.0f},
        {3599.75, 3599.75f, 0.0f},
        {3600.0, 0.0f, 1.0f},
        {7201.5, 1.5f, 2.0f},
        {1e6 + 0.25, 2800.25f, 277.0f},
        // After 100 hours the rest keeps the precision of a small time.
        {360000.0 + 1.0 / 60.0, static_cast<float>(1.0 / 60.0), 100.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        states->setElapsedTime(c.seconds);
        const Timer t = timerOf(states);
        EXPECT_EQ(t.x, c.x);
        EXPECT_EQ(t.y, c.y);
        EXPECT_EQ(t.z, 3600.0f);
        EXPECT_EQ(t.w, 7.0f);  // kept
        // The same time again marks nothing.
        global->m_dirty = 0;
        states->setElapsedTime(c.seconds);
        EXPECT_EQ(global->m_dirty, 0u);
    }
    // A time that is not finite writes nothing.
    for (double bad :
         {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        states->setElapsedTime(bad);
        EXPECT_EQ(global->m_dirty, 0u);
        EXPECT_EQ(timerOf(states).y, 100.0f);
    }
    EXPECT_EQ(states->release(), 0);
}

// Ten thousand frames of exactly 1/60 s on the stepped clock: the run's time is their sum, and
// "vTimer" gives it back to the precision of its float x.
TEST(SteppedFrameTimer, TenThousandFramesLoseNothing) {
    struct SteppedClock {
        SteppedClock() { win32::setSteppedClock(true); }
        ~SteppedClock() { win32::setSteppedClock(false); }
    } clock;
    z64test::InstantSleep sleep;
    z64test::BareSystem system{8u << 20};
    ASSERT_TRUE(vantor::createRenderLock());
    ASSERT_TRUE(vantor::createDeviceLock());
    {
        z64test::RecordingFramework framework;
        SM* states = SM::getInstance(nullptr, nullptr);
        ASSERT_NE(states, nullptr);
        vantor::doFrame();  // the first frame measures nothing
        for (int frame = 0; frame < 10000; ++frame) {
            win32::stepClock();
            vantor::doFrame();
            if (frame % 1000 == 0) framework.take();
        }
        EXPECT_NEAR(framework.elapsedTime, 10000.0 / 60.0, 1e-9);
        const Timer t = timerOf(states);
        EXPECT_EQ(t.y, 0.0f);
        EXPECT_EQ(double{t.y} * t.z + t.x, static_cast<double>(static_cast<float>(10000.0 / 60.0)));
        EXPECT_EQ(states->release(), 0);
    }
    vantor::releaseDeviceLock();
    vantor::releaseRenderLock();
}

}  // namespace frame_timer_test
