// Frame tests: a manual clock, instant sleeps, a graphics system, a small stand-in device and a
// framework whose hooks write into one log together with the device's frame calls.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#include "app/entry/frame.h"
#include "app/framework/framework.h"
#include "app/framework/now_loading.h"
#include "app/framework/locks.h"
#include "gfx/device/device_test_support.h"
#include "gfx/device/graphics_device.h"
#include "platform/d3d9/d3d9.h"
#include "system/mgfx/system.h"
#include "testing/fuzz_support.h"
#include "testing/platform_hooks.h"

namespace z64test {

// The hooks log their names; the device's scene and present calls are merged in call order.
// Each merge empties the device's call log, so the log holds only the calls since the last
// hook; should it ever fill up, lines may have been dropped and the merge fails the test.
class RecordingFramework : public vantor::VNFramework {
public:
    // Lines the device's call log keeps, set by the fixture.
    static constexpr std::size_t kCallLogLines = 4096;

    int initialize(int, int) override { return 0; }
    int finalize() override { return 0; }
    int onUpdate(float) override {
        note("onUpdate");
        if (exitInUpdate) vantor::requestExit();
        return 0;
    }
    int onLateUpdate(float) override {
        note("onLateUpdate");
        if (inField) vantor::markFieldRunning();
        return 0;
    }
    void onPreDraw() override {
        note("onPreDraw");
        frameLockHeldInPreDraw = frameLock.isHeld();
        const vantor::VNNowLoading* indicator = getNowLoading();
        indicatorPausedInPreDraw = indicator != nullptr && indicator->isPaused();
    }
    void onDraw(mgfx::CDX9GraphicsDevice*) override { note("onDraw"); }

    // The merged log since the last take.
    std::vector<std::string> take() {
        sync();
        std::vector<std::string> out;
        out.swap(events);
        return out;
    }

    d3d9::IDirect3DDevice9* d3d = nullptr;
    bool exitInUpdate = false;
    bool inField = false;
    bool frameLockHeldInPreDraw = false;
    bool indicatorPausedInPreDraw = false;

private:
    void sync() {
        if (d3d == nullptr) return;
        const std::vector<std::string> lines = d3d->callLog();
        if (lines.size() >= kCallLogLines) {
            ADD_FAILURE() << "the device's call log filled up between two hooks: calls may be lost";
        }
        for (const std::string& line : lines) {
            if (line == "BeginScene" || line == "EndScene" || line == "Present" ||
                line == "Reset") {
                events.push_back(line);
            }
        }
        d3d->clearCallLog();
    }
    void note(const char* hook) {
        sync();
        events.push_back(hook);
    }

    std::vector<std::string> events;
};

// A 64 x 32 windowed device on the stand-in, the two framework locks and the recording
// framework. The clock runs at kFrequency ticks per second and starts at 1000 ticks.
class FrameTest : public ::testing::Test {
protected:
    static constexpr win32::LONGLONG kFrequency = 3'000'000;

    void SetUp() override {
        clock.set(1000);
        vantor::resetDeviceLostWatch();
        factory = d3d9::Direct3DCreate9(d3d9::D3D_SDK_VERSION);
        ASSERT_NE(factory, nullptr);
        mgfx::S_DX9_GD_CREATE_PARAM param;
        param.direct3D = factory;
        device = mgfx::createGraphicsDevice(&param, nullptr);
        ASSERT_NE(device, nullptr);
        ASSERT_TRUE(device->setupDevice(mgfx::testing::smallDisplay(), true));
        ASSERT_TRUE(vantor::createRenderLock());
        ASSERT_TRUE(vantor::createDeviceLock());
        device->getD3DDevice()->enableCallLog(RecordingFramework::kCallLogLines);
        framework.d3d = device->getD3DDevice();
    }

    void TearDown() override {
        framework.setNowLoadingDrawer(nullptr);
        vantor::releaseDeviceLock();
        vantor::releaseRenderLock();
        if (device != nullptr) {
            EXPECT_EQ(device->release(), 0);
        }
        if (factory != nullptr) {
            EXPECT_EQ(factory->Release(), 0u);
        }
    }

    // Advances the clock by seconds (exact in ticks for the values the tests use).
    void advance(double seconds) {
        clock.advance(std::llround(seconds * static_cast<double>(kFrequency)));
    }

    ManualClock clock{kFrequency};
    InstantSleep sleep;
    BareSystem system{8u << 20};
    d3d9::IDirect3D9* factory = nullptr;
    mgfx::CDX9GraphicsDevice* device = nullptr;
    RecordingFramework framework;
};

// Spins (yielding) until the condition holds; false when it never did.
using z64test::eventually;

}  // namespace z64test
