// Whole runs on a copy of sample-data/: engine start makes the render targets, the loading step
// loads the post-effect pack whose two base effects a post-effect manager made after it finds,
// and shut-down releases both; without the pack the base objects draw nothing, the debug output
// says so and the run still ends with 0.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/entry/sample_data_run_test_support.h"
#include "app/main/tolm_app.h"
#include "scene/posteffect/post_effect_manager.h"
#include "scene/posteffect/post_effect_pack.h"
#include "scene/posteffect/render_targets.h"
#include "testing/platform_hooks.h"

namespace {

namespace fs = std::filesystem;
using vantor::framework_test::SampleDataRun;

constexpr char kPackFailureLine[] =
    "z64: the post-effect pack PostEffect/pe_pack.vantor.gz could not be loaded\n";

// Waits in the first frame for the loading step, then looks at the pack through a manager made
// after it and ends the run.
class PackRunApp : public TolmApp {
public:
    int onUpdate(float frameTime) override {
        TolmApp::onUpdate(frameTime);
        if (!sawLoaded) {
            if (!vantor::framework_test::loadStepDone(*this, loadWaits)) return 0;
            sawLoaded = true;
            renderTargets = vantor::getRenderTargetTexture(0) != nullptr &&
                            vantor::getSharedRenderTexture() != nullptr;
            renderHeight = vantor::getRenderTargetHeight();
            vantor::VNPostEffectManager manager;
            manager.initialize();
            baseFound =
                manager.baseObject() != nullptr && manager.baseObject()->postEffect() != nullptr &&
                manager.baseObject()->postEffect() == vantor::findPostEffect("PostEffectBase.zps");
            alphaBlendFound = manager.alphaBlendObject() != nullptr &&
                              manager.alphaBlendObject()->postEffect() != nullptr &&
                              manager.alphaBlendObject()->postEffect() ==
                                  vantor::findPostEffect("PostEffectAlphaBlendCsCd.zps");
            baseDraws = manager.drawBase();
            vantor::requestExit();
        }
        return 0;
    }

    bool sawLoaded = false;
    int loadWaits = 0;
    bool renderTargets = false;
    std::int32_t renderHeight = 0;
    bool baseFound = false;
    bool alphaBlendFound = false;
    bool baseDraws = true;
};

using TolmAppPackRun = SampleDataRun;

TEST_F(TolmAppPackRun, TheSamplePackLoadsAndShutDownReleasesIt) {
    PackRunApp app;
    EXPECT_EQ(run(app), 0);
    ASSERT_TRUE(app.sawLoaded);
    EXPECT_TRUE(app.renderTargets);
    EXPECT_EQ(app.renderHeight, 720);  // screen type 0
    EXPECT_TRUE(app.baseFound);
    EXPECT_TRUE(app.alphaBlendFound);
    EXPECT_EQ(output.find(kPackFailureLine), std::string::npos) << output;
    EXPECT_EQ(vantor::findPostEffect("PostEffectBase.zps"), nullptr);
    EXPECT_EQ(vantor::getRenderTargetTexture(0), nullptr);
}

TEST_F(TolmAppPackRun, AMissingPackIsReportedAndTheRunGoesOn) {
    fs::remove(game / "Data" / "Win32" / "PostEffect" / "pe_pack.vantor.gz");
    PackRunApp app;
    EXPECT_EQ(run(app), 0);
    ASSERT_TRUE(app.sawLoaded);
    EXPECT_FALSE(app.baseFound);
    EXPECT_FALSE(app.alphaBlendFound);
    EXPECT_FALSE(app.baseDraws);
    EXPECT_NE(output.find(kPackFailureLine), std::string::npos) << output;
}

}  // namespace
