// The curve file and the common styles in whole runs on a copy of sample-data/: the loading step
// reads the 72-entry curve table and the common styles, and a missing file is reported on the
// debug output while the run still ends with 0.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/entry/sample_data_run_test_support.h"
#include "app/main/tolm_app.h"
#include "scene/curve/curve_file.h"
#include "scene/curve/envelope.h"
#include "testing/platform_hooks.h"
#include "ui/database/ui_database.h"
#include "ui/image/ui_image.h"
#include "ui/style/ui_style_library.h"

namespace {

namespace fs = std::filesystem;
using vantor::framework_test::SampleDataRun;

constexpr const char kStyleProbeLayout[] = "Saves/ui/uil_style_probe.xml";

// Holds the first frame until the loading step is done, then looks at what it loaded and ends
// the run.
class StylesRunApp : public TolmApp {
public:
    int onUpdate(float frameTime) override {
        TolmApp::onUpdate(frameTime);
        if (!sawLoaded) {
            if (!vantor::framework_test::loadStepDone(*this, loadWaits)) return 0;
            sawLoaded = true;
            curveEntries = vantor::getCurveFileEntryCount();
            vantor::VNCurve<float> keyed;
            keyed.start(0, 0.0f, 1.0f, 1.0f);
            keyed.advance(frameTime);
            keyedRuns = keyed.isRunning();
            vantor::VNCurve<float> tween;
            tween.start(72, 0.0f, 1.0f, 1.0f);
            tween.advance(0.5f);
            tweenValue = tween.evaluate();
            if (vantor::UICommonStyleMgr* common = vantor::UICommonStyleMgr::instance())
                defaultImage = common->getLibrary()->findImage("default_image") != nullptr;
            vantor::UIDataBase db;
            if (db.load(kStyleProbeLayout) && db.getRoot() != nullptr) {
                vantor::UINode* node = db.getRoot()->findNode("probe", -1);
                vantor::UIImage* image = node != nullptr ? node->asImage() : nullptr;
                if (image != nullptr) {
                    styled = image->getStyle() != nullptr;
                    image->rebuildPrimitive();
                    drawable = image->getTextureRef().isReady() && image->getPrimitive() != nullptr;
                }
            }
            vantor::requestExit();
        }
        return 0;
    }

    bool sawLoaded = false;
    int loadWaits = 0;
    std::size_t curveEntries = 0;
    bool keyedRuns = false;
    float tweenValue = -1.0f;
    bool defaultImage = false;
    bool styled = false;
    bool drawable = false;
};

class TolmAppStylesRun : public SampleDataRun {
protected:
    void SetUp() override {
        SampleDataRun::SetUp();
        std::ofstream(game / kStyleProbeLayout, std::ios::binary)
            << "<root><image name=\"probe\"/></root>";
    }
};

TEST_F(TolmAppStylesRun, TheSampleCurvesAndStylesLoad) {
    StylesRunApp app;
    EXPECT_EQ(run(app), 0);
    ASSERT_TRUE(app.sawLoaded);
    EXPECT_EQ(app.curveEntries, 72u);
    EXPECT_TRUE(app.keyedRuns);
    EXPECT_FLOAT_EQ(app.tweenValue, 0.5f);
    EXPECT_TRUE(app.defaultImage);
    // An image without a style of its layout takes the common "default_image" and draws.
    EXPECT_TRUE(app.styled);
    EXPECT_TRUE(app.drawable);
    EXPECT_EQ(output.find("could not be loaded"), std::string::npos) << output;
    // Shut-down released the table and the common library.
    EXPECT_EQ(vantor::getCurveFileEntryCount(), 0u);
    EXPECT_EQ(vantor::UICommonStyleMgr::instance(), nullptr);
}

TEST_F(TolmAppStylesRun, AMissingCurveOrStyleFileIsReportedAndTheRunGoesOn) {
    fs::remove(game / "Saves" / "curve" / "curve_data.xml");
    fs::remove(game / "Saves" / "ui" / "uis_common.xml");
    StylesRunApp app;
    EXPECT_EQ(run(app), 0);
    ASSERT_TRUE(app.sawLoaded);
    // No table: the curve ids below the easing base never run; ids from it start tweens.
    EXPECT_EQ(app.curveEntries, 0u);
    EXPECT_FALSE(app.keyedRuns);
    EXPECT_FLOAT_EQ(app.tweenValue, 0.5f);
    // An empty common library: the image has no style and skips its draw.
    EXPECT_FALSE(app.defaultImage);
    EXPECT_FALSE(app.styled);
    EXPECT_FALSE(app.drawable);
    EXPECT_NE(
        output.find(
            "z64: the curve file ROOT:Saves/curve/curve_data.xml could not be read (missing)\n"),
        std::string::npos)
        << output;
    EXPECT_NE(output.find("z64: the common styles Saves/ui/uis_common.xml could not be loaded\n"),
              std::string::npos)
        << output;
    EXPECT_EQ(processFlags().finished.load(), 1);
}

}  // namespace
