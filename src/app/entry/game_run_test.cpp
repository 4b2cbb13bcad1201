// The entry and the frame on a framework that really starts: the loading thread's join and a
// whole run from the instance lock to the last shut-down step.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "app/entry/entry.h"
#include "app/entry/frame.h"
#include "app/framework/framework.h"
#include "app/framework/framework_test_support.h"
#include "gfx/device/graphics_device.h"
#include "testing/platform_hooks.h"

namespace {

using vantor::framework_test::FrameworkFixture;

using z64test::eventually;

// Whether the text holds prefix, a count without leading zero and " KiB\n".
bool gameRunNotesKiB(const std::string& text, const std::string& prefix) {
    for (std::size_t at = text.find(prefix); at != std::string::npos;
         at = text.find(prefix, at + 1)) {
        std::size_t end = at + prefix.size();
        if (end >= text.size() || text[end] < '1' || text[end] > '9') continue;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
        if (text.compare(end, 5, " KiB\n") == 0) return true;
    }
    return false;
}

// Its load step waits for the test; its update ends the run after a few frames.
class GameFramework : public vantor::VNFramework {
public:
    int onLoad() override {
        while (!releaseLoad.load()) std::this_thread::yield();
        return 0;
    }
    int onUpdate(float) override {
        if (++frames == exitAfterFrames) vantor::requestExit();
        return 0;
    }
    void onDraw(mgfx::CDX9GraphicsDevice*) override { ++draws; }

    std::atomic<bool> releaseLoad{true};
    int exitAfterFrames = -1;
    std::atomic<int> frames{0};
    std::atomic<int> draws{0};
};

class GameRunTest : public FrameworkFixture {
protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        std::filesystem::create_directories(folder / "lock");
        win32::setInstanceLockFolder((folder / "lock").c_str());
        resetProcessFlags();
    }
    void TearDown() override {
        win32::setInstanceLockFolder(nullptr);
        FrameworkFixture::TearDown();
    }
};

TEST_F(GameRunTest, TheLoadingThreadIsJoinedOnTheFirstFrameThatSeesLoaded) {
    GameFramework framework;
    prepare(framework);
    framework.releaseLoad = false;
    ASSERT_EQ(framework.initialize(0, 0), 0);
    ASSERT_NE(framework.getLoadingThread(), nullptr);

    vantor::doFrame();
    EXPECT_NE(framework.getLoadingThread(), nullptr);
    framework.releaseLoad = true;
    ASSERT_TRUE(eventually([&] { return framework.loaded.load() != 0; }));
    EXPECT_NE(framework.getLoadingThread(), nullptr);  // loaded, not joined before a frame
    vantor::doFrame();
    EXPECT_EQ(framework.getLoadingThread(), nullptr);
    EXPECT_EQ(framework.draws.load(), 2);
    EXPECT_EQ(framework.finalize(), 0);
}

TEST_F(GameRunTest, AWholeRunEndsWithCodeZero) {
    GameFramework framework;
    prepare(framework);
    framework.exitAfterFrames = 4;
    EXPECT_EQ(winMain(framework), 0);
    EXPECT_EQ(framework.frames.load(), 4);
    EXPECT_EQ(framework.draws.load(), 3);  // the exiting frame presents without drawing
    EXPECT_EQ(processFlags().started.load(), 1);
    EXPECT_EQ(processFlags().initFailed.load(), 0);
    EXPECT_EQ(processFlags().finished.load(), 1);
    EXPECT_EQ(framework.getDevice(), nullptr);  // finalised on the entry thread
    EXPECT_EQ(mgfx::CDX9GraphicsDevice::instance(), nullptr);
}

TEST_F(GameRunTest, TheDebugOutputNotesResidentMemoryOnceLoadedFromFrameHundredAndAtTheEnd) {
    vantor::framework_test::DebugCapture capture;
    GameFramework framework;
    prepare(framework);
    framework.exitAfterFrames = 101;
    EXPECT_EQ(winMain(framework), 0);
    const std::string text = capture.take();
    // At frame 100, or later when the loading step is not done yet.
    EXPECT_TRUE(gameRunNotesKiB(text, "z64: resident memory after 100 frames: ") ||
                gameRunNotesKiB(text, "z64: resident memory after 101 frames: "))
        << text;
    EXPECT_TRUE(gameRunNotesKiB(text, "z64: resident memory at the end, after 101 frames: "))
        << text;
    // The end comes before shut-down.
    EXPECT_LT(text.find("resident memory at the end"), text.find("z64: waitLoaded"));
}

TEST_F(GameRunTest, NoDeviceEndsWithCodeOne) {
    GameFramework framework;
    prepare(framework);
    factory->script().failNext(d3d9::Op::CreateDevice, d3d9::D3DERR_NOTAVAILABLE, 6);
    EXPECT_EQ(winMain(framework), 1);
    EXPECT_EQ(framework.frames.load(), 0);
    EXPECT_EQ(processFlags().initFailed.load(), 1);
    EXPECT_EQ(mgfx::CDX9GraphicsDevice::instance(), nullptr);
}

}  // namespace
