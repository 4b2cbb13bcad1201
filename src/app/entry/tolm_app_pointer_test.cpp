// The screen pointer in whole runs on a copy of sample-data/: initialise creates it, the loading
// step binds its node, and a missing layout or node is reported on the debug output while the
// run still ends with 0.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/entry/entry.h"
#include "app/entry/sample_data_run_test_support.h"
#include "app/framework/framework_test_support.h"
#include "app/main/tolm_app.h"
#include "testing/known_answer.h"
#include "testing/platform_hooks.h"
#include "ui/pointer/ui_screen_pointer.h"

namespace {

namespace fs = std::filesystem;
using vantor::framework_test::DebugCapture;
using vantor::framework_test::SampleDataRun;

// Holds the first frame until the loading step is done, notes the pointer and ends the run.
class PtrRunApp : public TolmApp {
public:
    int onUpdate(float frameTime) override {
        TolmApp::onUpdate(frameTime);
        if (!sawLoaded) {
            if (!vantor::framework_test::loadStepDone(*this, loadWaits)) return 0;
            sawLoaded = true;
            vantor::UIScreenPointer* pointer = vantor::UIScreenPointer::instance();
            existed = pointer != nullptr && pointer == getScreenPointer();
            bound = pointer != nullptr && pointer->hasPointer();
            vantor::requestExit();
        }
        return 0;
    }

    bool sawLoaded = false;
    int loadWaits = 0;
    bool existed = false;
    bool bound = false;
};

class TolmAppPointerRun : public SampleDataRun {
protected:
    fs::path layoutFile() const {
        return game / "Saves" / "ui" / "screen_pointer" / "uil_screen_pointer.xml";
    }
};

TEST_F(TolmAppPointerRun, TheSampleLayoutBindsThePointer) {
    PtrRunApp app;
    EXPECT_EQ(run(app), 0);
    ASSERT_TRUE(app.sawLoaded);
    EXPECT_TRUE(app.existed);
    EXPECT_TRUE(app.bound);
    EXPECT_EQ(output.find("screen pointer"), std::string::npos) << output;
    // Shut-down deleted it.
    EXPECT_EQ(vantor::UIScreenPointer::instance(), nullptr);
}

TEST_F(TolmAppPointerRun, AMissingLayoutOrNodeIsReportedAndTheRunGoesOn) {
    struct Case {
        const char* what;
        const char* text;  // null: the file is removed
        const char* line;
    };
    const Case cases[] = {
        {"removed", nullptr,
         "z64: the screen pointer layout Saves/ui/screen_pointer/uil_screen_pointer.xml could "
         "not be loaded\n"},
        {"no node", "<root><sprite name=\"elsewhere\"/></root>",
         "z64: the screen pointer layout Saves/ui/screen_pointer/uil_screen_pointer.xml has no "
         "node screen_pointer\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(layoutFile());
        if (c.text) std::ofstream(layoutFile(), std::ios::binary) << c.text;
        resetProcessFlags();
        PtrRunApp app;
        EXPECT_EQ(run(app), 0);
        ASSERT_TRUE(app.sawLoaded);
        EXPECT_TRUE(app.existed);
        EXPECT_FALSE(app.bound);
        EXPECT_NE(output.find(c.line), std::string::npos) << output;
        EXPECT_EQ(processFlags().finished.load(), 1);
    }
}

// With the application's pointer-disable byte set the layout loads but nothing is bound, and
// that is no fault to report.
TEST_F(TolmAppPointerRun, ThePointerDisableByteLeavesThePointerUnbound) {
    PtrRunApp app;
    EXPECT_FALSE(app.isPointerDisabled());
    app.setPointerDisabled(true);
    EXPECT_EQ(run(app), 0);
    ASSERT_TRUE(app.sawLoaded);
    EXPECT_TRUE(app.existed);
    EXPECT_FALSE(app.bound);
    EXPECT_EQ(output.find("screen pointer"), std::string::npos) << output;
}

}  // namespace
