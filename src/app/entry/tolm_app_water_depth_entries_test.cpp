// The shader list's calm-water and depth-writing entries in a whole run on a copy of
// sample-data/: both are made as their classes by the loading step, and nothing fails.
#include <gtest/gtest.h>

#include <string>

#include "app/entry/sample_data_run_test_support.h"
#include "app/main/tolm_app.h"
#include "gfx/shader/shader_classes.h"
#include "gfx/shader/write_depth_shader.h"
#include "scene/shader_list/shader_list.h"

namespace tolm_app_water_depth_entries_test {

constexpr std::int32_t kCalmWaterEntry = 30;
constexpr std::int32_t kWriteDepthEntry = 41;

// Looks at both entries once the loading step is done, then ends the run.
class EntriesApp : public TolmApp {
public:
    int onUpdate(float frameTime) override {
        TolmApp::onUpdate(frameTime);
        if (!sawLoaded) {
            if (!vantor::framework_test::loadStepDone(*this, loadWaits)) return 0;
            sawLoaded = true;
            mgfx::CShader* water = vantor::getShaderByNumber(kCalmWaterEntry);
            calmWater = dynamic_cast<mgfx::CCalmWaterShader*>(water);
            calmWaterRange = calmWater ? calmWater->rangeBlock() != nullptr : false;
            writeDepth =
                dynamic_cast<mgfx::CWriteDepthShader*>(vantor::getShaderByNumber(kWriteDepthEntry));
            byName = vantor::getShaderByName("CALM_WATER") == water && water != nullptr;
            vantor::requestExit();
        }
        return 0;
    }

    bool sawLoaded = false;
    int loadWaits = 0;
    mgfx::CCalmWaterShader* calmWater = nullptr;
    bool calmWaterRange = false;
    mgfx::CWriteDepthShader* writeDepth = nullptr;
    bool byName = false;
};

using TolmAppWaterDepthEntriesRun = vantor::framework_test::SampleDataRun;

TEST_F(TolmAppWaterDepthEntriesRun, BothEntriesAreMadeAsTheirClasses) {
    EntriesApp app;
    EXPECT_EQ(run(app), 0);
    ASSERT_TRUE(app.sawLoaded) << output;
    EXPECT_NE(app.calmWater, nullptr);
    EXPECT_TRUE(app.calmWaterRange);  // ready: its depth-range block made
    EXPECT_TRUE(app.byName);
    EXPECT_NE(app.writeDepth, nullptr);
    EXPECT_EQ(output.find("could not"), std::string::npos) << output;
    EXPECT_EQ(output.find("failed"), std::string::npos) << output;
}

}  // namespace tolm_app_water_depth_entries_test
