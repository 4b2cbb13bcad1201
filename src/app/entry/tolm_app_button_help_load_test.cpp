// The button-help bar in whole runs on a copy of sample-data/: the application creates it, the
// loading step reads the sample shade, and shut-down deletes it; a missing shade is reported on
// the debug output and the run still ends with 0.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/entry/sample_data_run_test_support.h"
#include "app/framework/framework_test_support.h"
#include "app/main/tolm_app.h"
#include "ui/database/ui_database.h"
#include "ui/image/ui_image.h"
#include "ui/node/ui_node.h"
#include "widgets/screen/button_help.h"

namespace tolm_app_button_help_load_test {
namespace {

namespace fs = std::filesystem;
using vantor::framework_test::SampleDataRun;

constexpr char kShadeFailureLine[] =
    "z64: the button-help shade Saves/ui/z64_button_help/uil_z64_shade.xml could not be read\n";

// Notes the bar's shade once the loading step is done and ends the run.
class ShadeLoadApp : public TolmApp {
public:
    int onUpdate(float frameTime) override {
        TolmApp::onUpdate(frameTime);
        if (!sawLoaded) {
            if (!vantor::framework_test::loadStepDone(*this, loadWaits)) return 0;
            sawLoaded = true;
            ButtonHelp* help = ButtonHelp::instance();
            owned = help != nullptr && help == getButtonHelp();
            vantor::UINode* root = help != nullptr ? help->shadeLayout()->getRoot() : nullptr;
            if (root != nullptr) {
                rootShown = root->isVisible();
                vantor::UINode* shade = root->findNode("shade");
                shadeFound = shade != nullptr;
                vantor::UINode* base = root->findNode("base");
                baseIsImage = base != nullptr && base->asImage() != nullptr;
            }
            vantor::requestExit();
        }
        return 0;
    }

    bool sawLoaded = false;
    int loadWaits = 0;
    bool owned = false;
    bool rootShown = false;
    bool shadeFound = false;
    bool baseIsImage = false;
};

class TolmAppButtonHelpRun : public SampleDataRun {
protected:
    fs::path shadeFile() const { return game / ButtonHelp::kShadeLayout; }
};

TEST_F(TolmAppButtonHelpRun, TheSampleShadeIsReadAtBoot) {
    ShadeLoadApp app;
    EXPECT_EQ(run(app), 0);
    ASSERT_TRUE(app.sawLoaded);
    EXPECT_TRUE(app.owned);
    EXPECT_TRUE(app.rootShown);
    EXPECT_TRUE(app.shadeFound);
    EXPECT_TRUE(app.baseIsImage);
    EXPECT_EQ(output.find("button-help shade"), std::string::npos) << output;
    // Shut-down deleted the bar.
    EXPECT_EQ(ButtonHelp::instance(), nullptr);
    EXPECT_EQ(app.getButtonHelp(), nullptr);
}

TEST_F(TolmAppButtonHelpRun, AMissingShadeIsReportedAndTheRunGoesOn) {
    ASSERT_TRUE(fs::remove(shadeFile()));
    ShadeLoadApp app;
    EXPECT_EQ(run(app), 0);
    ASSERT_TRUE(app.sawLoaded);
    EXPECT_TRUE(app.owned);
    EXPECT_FALSE(app.shadeFound);
    EXPECT_NE(output.find(kShadeFailureLine), std::string::npos) << output;
    EXPECT_EQ(processFlags().finished.load(), 1);
}

}  // namespace
}  // namespace tolm_app_button_help_load_test
