// The now-loading indicator: when its thread draws, its timer, show, pause, replacement and exit.
#include "app/framework/now_loading.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "app/framework/framework.h"
#include "app/framework/locks.h"
#include "gfx/device/device_test_support.h"
#include "gfx/device/graphics_device.h"
#include "platform/d3d9/d3d9.h"
#include "system/mgfx/system.h"
#include "testing/fuzz_support.h"
#include "testing/platform_hooks.h"

namespace {

std::atomic<int> g_deleted{0};

class TestIndicator : public vantor::VNNowLoading {
public:
    ~TestIndicator() override { g_deleted.fetch_add(1); }
    void update(float) override { updates.fetch_add(1); }
    void draw(mgfx::CDX9GraphicsDevice*) override {
        inDraw.store(true);
        while (holdDraw.load()) std::this_thread::yield();
        draws.fetch_add(1);
        inDraw.store(false);
    }
    void onShown() override { shows.fetch_add(1); }
    void onHidden() override { hides.fetch_add(1); }

    std::atomic<int> updates{0};
    std::atomic<int> draws{0};
    std::atomic<int> shows{0};
    std::atomic<int> hides{0};
    std::atomic<bool> holdDraw{false};
    std::atomic<bool> inDraw{false};
};

using z64test::eventually;

// Yields a while and answers whether the condition held throughout.
template <typename Condition>
bool holdsFor(Condition condition, int yields = 20'000) {
    for (int i = 0; i < yields; ++i) {
        if (!condition()) return false;
        std::this_thread::yield();
    }
    return true;
}

class NowLoadingTest : public ::testing::Test {
protected:
    static constexpr win32::LONGLONG kFrequency = 10'000'000;

    void SetUp() override {
        g_deleted = 0;
        factory = d3d9::Direct3DCreate9(d3d9::D3D_SDK_VERSION);
        ASSERT_NE(factory, nullptr);
        mgfx::S_DX9_GD_CREATE_PARAM param;
        param.direct3D = factory;
        device = mgfx::createGraphicsDevice(&param, nullptr);
        ASSERT_NE(device, nullptr);
        ASSERT_TRUE(device->setupDevice(mgfx::testing::smallDisplay(), true));
        ASSERT_TRUE(vantor::createRenderLock());
        ASSERT_TRUE(vantor::createDeviceLock());
        device->getD3DDevice()->clearCallLog();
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

    // Installs a new indicator and waits until its thread has taken its start time and made
    // its first pass (the thread is the only one that sleeps here).
    TestIndicator* install() {
        auto* indicator = new TestIndicator;
        const std::uint64_t sleeps = sleep.calls();
        framework.setNowLoadingDrawer(indicator);
        EXPECT_TRUE(eventually([&] { return sleep.calls() > sleeps; }));
        return indicator;
    }
    void advance(double seconds) {
        clock.advance(std::llround(seconds * static_cast<double>(kFrequency)));
    }
    // Lets the indicator's thread see the time advanced so far.
    bool idleReaches(TestIndicator* indicator, float seconds) {
        return eventually([&] { return indicator->getIdleTime() >= seconds; });
    }
    std::vector<std::string> deviceCalls() const { return device->getD3DDevice()->callLog(); }

    z64test::ManualClock clock{kFrequency};
    z64test::InstantSleep sleep;
    z64test::BareSystem system{8u << 20};
    d3d9::IDirect3D9* factory = nullptr;
    mgfx::CDX9GraphicsDevice* device = nullptr;
    vantor::VNFramework framework;
};

TEST_F(NowLoadingTest, DrawsWholeFramesOnlyAfterASecondWithoutAFrame) {
    TestIndicator* indicator = install();
    EXPECT_TRUE(indicator->isActive());
    EXPECT_EQ(vantor::getNowLoading(), indicator);
    ASSERT_NE(framework.getNowLoadingThread(), nullptr);
    EXPECT_STREQ(framework.getNowLoadingThread()->getName(), "m_pNowLoadingThread");

    advance(0.9);
    ASSERT_TRUE(idleReaches(indicator, 0.9f));
    EXPECT_TRUE(holdsFor([&] { return indicator->draws.load() == 0; }));
    EXPECT_FALSE(indicator->isShown());

    advance(0.2);
    ASSERT_TRUE(eventually([&] { return indicator->draws.load() >= 2; }));
    EXPECT_TRUE(indicator->isShown());
    EXPECT_EQ(indicator->shows.load(), 1);
    EXPECT_GE(indicator->updates.load(), 2);

    // A game frame's pause resets the idle time: the indicator hides and stops drawing.
    framework.frameLock.acquire();
    indicator->pause();
    EXPECT_EQ(indicator->getIdleTime(), 0.0f);
    EXPECT_FALSE(indicator->isDrawing());
    indicator->resume();
    framework.frameLock.release();
    ASSERT_TRUE(eventually([&] { return !indicator->isShown(); }));
    EXPECT_EQ(indicator->hides.load(), 1);
    const int drawn = indicator->draws.load();
    EXPECT_TRUE(holdsFor([&] { return indicator->draws.load() == drawn; }));

    // Each drawn frame: a scene without clearing, cleared to opaque black, then presented.
    // The device keeps only its latest calls, so the log may start inside a frame.
    const std::vector<std::string> calls = deviceCalls();
    std::vector<std::string> frame;
    for (const std::string& line : calls) {
        if (frame.empty() && line != "BeginScene") continue;
        if (line == "BeginScene" || line == "EndScene" || line == "Present" ||
            line.rfind("Clear(", 0) == 0) {
            frame.push_back(line);
        }
    }
    ASSERT_GE(frame.size(), 4u);
    for (std::size_t i = 0; i + 4 <= frame.size(); i += 4) {
        EXPECT_EQ(frame[i], "BeginScene") << i;
        EXPECT_EQ(frame[i + 1], "Clear(0,0x7,0xff000000,1,0)") << i;
        EXPECT_EQ(frame[i + 2], "EndScene") << i;
        EXPECT_EQ(frame[i + 3], "Present") << i;
    }
}

TEST_F(NowLoadingTest, ActivatingAnActiveIndicatorKeepsItsTimer) {
    TestIndicator* indicator = install();
    advance(0.5);
    ASSERT_TRUE(idleReaches(indicator, 0.5f));
    indicator->setActive(true, true);
    EXPECT_EQ(indicator->getIdleTime(), 0.5f);

    // Deactivating keeps the time unless asked to restart; activating again restarts it.
    indicator->setActive(false, false);
    EXPECT_FALSE(indicator->isActive());
    EXPECT_EQ(indicator->getIdleTime(), 0.5f);
    advance(5.0);  // an inactive indicator counts nothing and never draws
    indicator->setActive(true, true);
    EXPECT_EQ(indicator->getIdleTime(), 0.0f);
    EXPECT_TRUE(holdsFor([&] { return indicator->getIdleTime() == 0.0f; }));
    EXPECT_EQ(indicator->draws.load(), 0);

    // A kick of an active indicator restarts its timer too.
    advance(0.7);
    ASSERT_TRUE(idleReaches(indicator, 0.7f));
    indicator->kick();
    EXPECT_TRUE(indicator->isActive());
    EXPECT_EQ(indicator->getIdleTime(), 0.0f);
}

TEST_F(NowLoadingTest, ShowMakesItDrawOnItsNextPass) {
    TestIndicator* indicator = install();
    indicator->show();  // returns once a frame is being drawn, with no time passed
    EXPECT_TRUE(eventually([&] { return indicator->draws.load() >= 1; }));
    EXPECT_TRUE(indicator->isShown());
}

// An indicator whose thread never started (or has ended) cannot draw: show does not wait.
TEST_F(NowLoadingTest, WithoutItsThreadShowOnlyActivates) {
    TestIndicator idle;
    idle.show();
    EXPECT_TRUE(idle.isActive());
    EXPECT_FALSE(idle.isShown());
    EXPECT_EQ(idle.draws.load(), 0);
}

TEST_F(NowLoadingTest, PauseWaitsForTheDrawingToEnd) {
    TestIndicator* indicator = install();
    indicator->holdDraw = true;
    indicator->show();
    ASSERT_TRUE(eventually([&] { return indicator->inDraw.load(); }));

    std::atomic<bool> paused{false};
    std::thread game([&] {
        indicator->pause();
        paused = true;
    });
    ASSERT_TRUE(eventually([&] { return indicator->isPaused(); }));
    EXPECT_TRUE(holdsFor([&] { return !paused.load(); }));
    EXPECT_TRUE(indicator->isDrawing());

    indicator->holdDraw = false;
    game.join();
    EXPECT_TRUE(paused.load());
    EXPECT_FALSE(indicator->isDrawing());
    EXPECT_EQ(indicator->getIdleTime(), 0.0f);
    // Paused, it does not draw again even when the time is long past.
    const int drawn = indicator->draws.load();
    advance(3.0);
    EXPECT_TRUE(holdsFor([&] { return indicator->draws.load() == drawn; }));
    indicator->resume();
    ASSERT_TRUE(eventually([&] { return indicator->draws.load() > drawn; }));
}

TEST_F(NowLoadingTest, ReplacingStopsAndDeletesTheOldIndicator) {
    install();
    TestIndicator* second = install();
    EXPECT_EQ(g_deleted.load(), 1);
    EXPECT_EQ(framework.getNowLoading(), second);
    EXPECT_NE(framework.getNowLoadingThread(), nullptr);

    // An exit request stops the thread and sets the framework's flag.
    vantor::requestExit();
    EXPECT_EQ(framework.exitRequested.load(), 1);
    EXPECT_EQ(framework.getNowLoadingThread()->join(), 0u);

    framework.setNowLoadingDrawer(nullptr);
    EXPECT_EQ(g_deleted.load(), 2);
    EXPECT_EQ(vantor::getNowLoading(), nullptr);
    EXPECT_EQ(framework.getNowLoadingThread(), nullptr);
}

TEST_F(NowLoadingTest, WaitsGiveUpWhileTheFrameworkIsExiting) {
    TestIndicator* indicator = install();
    indicator->holdDraw = true;
    indicator->show();
    ASSERT_TRUE(eventually([&] { return indicator->inDraw.load(); }));
    framework.exitRequested = 1;
    const std::uint64_t before = sleep.calls();
    indicator->setActive(false, true);  // gives up on the drawing frame
    EXPECT_FALSE(indicator->isActive());
    EXPECT_GT(sleep.calls() - before, 3000u);
    indicator->holdDraw = false;
}

}  // namespace
