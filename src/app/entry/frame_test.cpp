// The frame: its time, the order of its calls, an exit inside it, the device-lost watch and the
// indicator held off while it draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "app/entry/frame_test_support.h"
#include "gfx/services/device_lost_resolver.h"
#include "sound/mgfx/sound_device.h"
#include "sound/msnd/msnd_device_core.h"
#include "sound/system/sound_system.h"
#include "testing/present_watch.h"

namespace {

using Log = std::vector<std::string>;
using z64test::FrameTest;

TEST_F(FrameTest, FrameTimeStartsAtZeroAndIsClamped) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(framework.maxFrameTime), 0x3D4D0148u);
    struct Step {
        double advanceSeconds;
        bool resetTimer;
        float clamped;
        float unclamped;
    };
    const Step steps[] = {
        {0.5, false, 0.0f, 0.0f},  // the first frame of the run measures nothing
        {0.2, false, framework.maxFrameTime, 0.2f},
        {0.01, false, 0.01f, 0.01f},
        {1.0, true, 0.0f, 0.0f},  // nor does the first frame after a reset
        {0.03, false, 0.03f, 0.03f},
    };
    for (const Step& step : steps) {
        advance(step.advanceSeconds);
        if (step.resetTimer) framework.resetFrameTimer = 1;
        EXPECT_EQ(vantor::doFrame(), 0);
        EXPECT_EQ(framework.frameTime, step.clamped) << step.advanceSeconds;
        EXPECT_EQ(framework.unclampedFrameTime, step.unclamped) << step.advanceSeconds;
        EXPECT_EQ(framework.resetFrameTimer.load(), 0);
    }
}

TEST_F(FrameTest, OneFrameRunsItsCallsInOrder) {
    struct Case {
        const char* name;
        bool exitInUpdate;
        bool failBeginScene;
        Log expected;
    };
    const Case cases[] = {
        {"plain",
         false,
         false,
         {"onUpdate", "onLateUpdate", "onPreDraw", "BeginScene", "onDraw", "EndScene", "Present"}},
        // An exit asked for in the update skips the late update and the draw, not the present.
        {"exit", true, false, {"onUpdate", "onPreDraw", "BeginScene", "EndScene", "Present"}},
        // A scene that does not begin is neither drawn nor ended; present is still tried.
        {"no scene",
         false,
         true,
         {"onUpdate", "onLateUpdate", "onPreDraw", "BeginScene", "Present"}},
    };
    for (const Case& c : cases) {
        framework.exitRequested = 0;
        framework.frameDrawn = 0;
        framework.exitInUpdate = c.exitInUpdate;
        if (c.failBeginScene) factory->script().failNext(d3d9::Op::BeginScene);
        framework.take();
        vantor::doFrame();
        EXPECT_EQ(framework.take(), c.expected) << c.name;
        EXPECT_TRUE(framework.frameLockHeldInPreDraw) << c.name;
        EXPECT_FALSE(framework.frameLock.isHeld()) << c.name;
        EXPECT_EQ(framework.frameDrawn.load(), 1) << c.name;
        EXPECT_FALSE(device->isInScene()) << c.name;
    }
    // Once the exit is set a frame runs no update at all, but still presents.
    framework.exitRequested = 1;
    vantor::doFrame();
    EXPECT_EQ(framework.take(), (Log{"onPreDraw", "BeginScene", "EndScene", "Present"}));
}

TEST_F(FrameTest, AFrameClearsWithTheBackgroundColour) {
    framework.d3d = nullptr;  // the hooks leave the device's log for this test to read
    framework.setBackgroundColor(0xFF102030u);
    vantor::doFrame();
    bool cleared = false;
    for (const std::string& line : device->getD3DDevice()->callLog()) {
        if (line.rfind("Clear(", 0) == 0) cleared = true;
    }
    EXPECT_TRUE(cleared);
    EXPECT_EQ(framework.clearColor, 0xFF102030u);
}

using z64test::PresentWatch;

TEST_F(FrameTest, EachFrameUpdatesSlotZerosSoundDeviceBeforeItPresents) {
    ASSERT_EQ(vantor::getSoundDeviceEntry(0), nullptr);
    framework.take();
    vantor::doFrame();  // no sound system: nothing to update, the frame still presents
    EXPECT_EQ(framework.take().back(), "Present");
    ASSERT_TRUE(vantor::initSoundSystem(mgfx::getSystem()->getAllocator()));
    mgfx::CSoundDevice* sound = vantor::getSoundDeviceEntry(0);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound, mgfx::getSoundDevice(0));
    PresentWatch watch(device->getD3DDevice());
    // The sound-effect slot is the system's effect manager's; a stream player's slot is free.
    const std::int32_t slot = sound->getCore()->registerStreamPlayer(&watch);
    ASSERT_GE(slot, 0);
    for (int i = 0; i < 3; ++i) {
        framework.take();  // empties the device's call log
        vantor::doFrame();
        EXPECT_EQ(framework.take().back(), "Present");
    }
    EXPECT_EQ(watch.updates, 3);
    EXPECT_EQ(watch.afterPresent, 0);
    EXPECT_EQ(sound->getCore()->unregisterStreamPlayer(&watch), slot);
    vantor::finalizeSoundSystem();
    EXPECT_EQ(vantor::getSoundDeviceEntry(0), nullptr);
}

TEST_F(FrameTest, ALostDeviceIsWatchedUntilTheFieldHasRunTwoSeconds) {
    // The application's resolver reports the device layer's loss and reset to the watch.
    CDeviceLostResolver& resolver = getDeviceLostResolver();
    resolver.setCallback(CDeviceLostResolver::CALLBACK_LOST,
                         [](CDeviceLostResolver*) { vantor::onDeviceLostCallback(); });
    resolver.setCallback(CDeviceLostResolver::CALLBACK_RESET,
                         [](CDeviceLostResolver*) { vantor::onDeviceResetCallback(); });
    device->setSecondaryLostResolver(&resolver);
    advance(0.25);  // every frame below measures 0.25 s, clamped to the maximum
    vantor::doFrame();
    EXPECT_FALSE(vantor::isDeviceLost());

    // Present finds the device lost and the watch's cooperative-level test confirms it.
    device->getD3DDevice()->scriptLoss(2);
    advance(0.25);
    vantor::doFrame();
    EXPECT_TRUE(vantor::isDeviceLost());
    EXPECT_FALSE(vantor::isDeviceRecovering());

    // The next present resets the device.
    framework.take();
    advance(0.25);
    vantor::doFrame();
    const Log calls = framework.take();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "Reset"), calls.end());
    EXPECT_FALSE(vantor::isDeviceLost());
    EXPECT_TRUE(vantor::isDeviceRecovering());

    auto frames = [&](int count, bool field) {
        framework.inField = field;
        for (int i = 0; i < count; ++i) {
            advance(0.25);
            vantor::doFrame();
        }
    };
    // Frames outside the field never count; field frames count their clamped time.
    frames(100, false);
    EXPECT_TRUE(vantor::isDeviceRecovering());
    frames(20, true);
    frames(30, false);
    frames(19, true);
    EXPECT_TRUE(vantor::isDeviceRecovering());  // 39 x 0.05005005 s
    frames(1, true);
    EXPECT_FALSE(vantor::isDeviceRecovering());  // 40 x 0.05005005 s >= 2.0 s
    EXPECT_FALSE(vantor::isDeviceLost());
    device->setSecondaryLostResolver(nullptr);
}

TEST_F(FrameTest, DeviceLostCallbacksDriveTheWatch) {
    vantor::onDeviceLostCallback();
    EXPECT_TRUE(vantor::isDeviceLost());
    vantor::onDeviceResetCallback();
    EXPECT_FALSE(vantor::isDeviceLost());
    EXPECT_TRUE(vantor::isDeviceRecovering());
    vantor::watchDeviceLost(nullptr, 5.0f);  // not a field frame
    vantor::markFieldRunning();
    vantor::watchDeviceLost(nullptr, 1.5f);
    vantor::watchDeviceLost(nullptr, 1.0f);  // the mark was for one frame only
    EXPECT_TRUE(vantor::isDeviceRecovering());
    vantor::markFieldRunning();
    vantor::watchDeviceLost(nullptr, 0.5f);
    EXPECT_FALSE(vantor::isDeviceRecovering());
}

// Counts its draws; the game thread's frames keep it from drawing while they come often enough.
class CountingIndicator : public vantor::VNNowLoading {
public:
    void update(float) override {}
    void draw(mgfx::CDX9GraphicsDevice*) override { draws.fetch_add(1); }
    std::atomic<int> draws{0};
};

TEST_F(FrameTest, FramesWithinASecondKeepTheIndicatorHidden) {
    framework.d3d = nullptr;  // the device's log is not read while two threads draw
    auto* indicator = new CountingIndicator;
    framework.setNowLoadingDrawer(indicator);
    // The thread takes its start time before its first sleep.
    ASSERT_TRUE(z64test::eventually([&] { return sleep.calls() > 0; }));
    for (int i = 0; i < 6; ++i) {
        advance(0.6);
        // Let the indicator's thread count the time before the frame comes.
        ASSERT_TRUE(z64test::eventually([&] { return indicator->getIdleTime() >= 0.6f; }));
        vantor::doFrame();
        EXPECT_TRUE(framework.indicatorPausedInPreDraw);
        EXPECT_FALSE(indicator->isPaused());
        EXPECT_EQ(indicator->getIdleTime(), 0.0f);
    }
    EXPECT_EQ(indicator->draws.load(), 0);
    EXPECT_FALSE(indicator->isShown());
    // A stall of more than a second brings it up, and the next frame takes the screen back.
    advance(1.2);
    ASSERT_TRUE(z64test::eventually([&] { return indicator->draws.load() > 0; }));
    EXPECT_TRUE(indicator->isShown());
    vantor::doFrame();
    ASSERT_TRUE(z64test::eventually([&] { return !indicator->isShown(); }));
}

}  // namespace
