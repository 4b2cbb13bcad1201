// The effect-base table in a whole run on a copy of sample-data/: the loading step reads the
// sample's rows, a row plays, and the table goes with the registry when the run ends with 0.
#include <gtest/gtest.h>

#include <cstdint>

#include "app/entry/sample_data_run_test_support.h"
#include "app/framework/active_object_registry.h"
#include "app/framework/framework_test_support.h"
#include "app/main/tolm_app.h"
#include "camera/effect/effect_base.h"

namespace tolm_app_effect_base_load_test {
namespace {

using vantor::framework_test::SampleDataRun;

// Notes the table once the loading step is done and ends the run.
class EffectBaseLoadApp : public TolmApp {
public:
    int onUpdate(float frameTime) override {
        TolmApp::onUpdate(frameTime);
        if (!sawLoaded) {
            if (!vantor::framework_test::loadStepDone(*this, loadWaits)) return 0;
            sawLoaded = true;
            rows = effectBaseRowCount();
            EffectBase spin(1, 0);
            played = spin.hasRow() && spin.update(0.5f);
            vantor::requestExit();
        }
        return 0;
    }

    bool sawLoaded = false;
    int loadWaits = 0;
    std::int32_t rows = -1;
    bool played = false;
};

using TolmAppEffectBaseLoadRun = SampleDataRun;

TEST_F(TolmAppEffectBaseLoadRun, TheSampleTableIsLoadedAndGoesWithTheRegistry) {
    EffectBaseLoadApp app;
    EXPECT_EQ(run(app), 0);
    ASSERT_TRUE(app.sawLoaded);
    EXPECT_EQ(app.rows, 4);
    EXPECT_TRUE(app.played);
    EXPECT_EQ(effectBaseRowCount(), 0);
}

}  // namespace
}  // namespace tolm_app_effect_base_load_test
