// Whole runs of the program on a copy of sample-data/ as the current directory, with the debug
// output kept.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "app/entry/entry.h"
#include "app/framework/framework_test_support.h"
#include "app/main/tolm_app.h"
#include "testing/known_answer.h"
#include "testing/platform_hooks.h"

namespace vantor::framework_test {

// Inside a frame of a whole run: waits until the application's load step is done, or until it
// waits for the boot sequence, which goes on only with the game thread's frames. True once
// loaded; after 5000 frames without it the run is ended (and the answer stays false).
inline bool loadStepDone(TolmApp& app, int& framesWaited) {
    z64test::eventually([&app] {
        return app.loaded.load() != 0 || app.currentLoadStep() == TolmApp::kBootWaitStep;
    });
    if (app.loaded.load() != 0) return true;
    if (++framesWaited >= 5000) requestExit();
    return false;
}

class SampleDataRun : public FrameworkFixture {
protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        std::filesystem::create_directories(folder / "lock");
        win32::setInstanceLockFolder((folder / "lock").c_str());
        resetProcessFlags();
        game = folder / "game";
        std::error_code error;
        std::filesystem::copy(z64test::sourceRoot() / "sample-data", game,
                              std::filesystem::copy_options::recursive, error);
        ASSERT_FALSE(error) << error.message();
        char previous[4096];
        ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
        oldDirectory = previous;
        ASSERT_EQ(::chdir(game.c_str()), 0);
    }
    void TearDown() override {
        if (!oldDirectory.empty()) {
            EXPECT_EQ(::chdir(oldDirectory.c_str()), 0);
        }
        win32::setInstanceLockFolder(nullptr);
        FrameworkFixture::TearDown();
    }

    // One whole run; answers the run's code and keeps the debug output. The main heap takes the
    // whole main font texture file while it loads; the unaligned heap the script machine's stack.
    int run(VNFramework& app) {
        DebugCapture capture;
        prepare(app);
        HeapSizes sizes = smallHeapSizes();
        sizes.main = 40u << 20;
        sizes.unaligned = 12u << 20;
        app.setHeapSizes(sizes);
        const int code = winMain(app);
        output = capture.take();
        return code;
    }

    std::filesystem::path game;
    std::string oldDirectory;
    std::string output;
};

}  // namespace vantor::framework_test
