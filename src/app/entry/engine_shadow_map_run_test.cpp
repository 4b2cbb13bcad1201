// The engine shadow map in whole runs on a copy of sample-data/: the shader list's shadow-map
// entry is made with the engine's mapper when shadows are on, and has no shader when they are
// off.
#include <gtest/gtest.h>

#include <string>

#include "app/entry/sample_data_run_test_support.h"
#include "app/framework/engine_shadow_map.h"
#include "app/main/tolm_app.h"
#include "gfx/services/shadow_map.h"
#include "gfx/shader/shader_classes.h"
#include "scene/shader_list/shader_list.h"

namespace engine_shadow_map_run_test {

// The shader list's first shadow-map entry the sample data fills.
constexpr std::int32_t kShadowMapEntry = 32;

// Looks at the shadow-map entry once the loading step is done, then ends the run.
class ShadowEntryApp : public TolmApp {
public:
    int onUpdate(float frameTime) override {
        TolmApp::onUpdate(frameTime);
        if (!sawLoaded) {
            if (!vantor::framework_test::loadStepDone(*this, loadWaits)) return 0;
            sawLoaded = true;
            engineMapper = vantor::getShadowMapper();
            engineTexture = vantor::getEngineShadowTexture() != nullptr;
            const vantor::VNShaderListEntry* entry = vantor::getShaderListEntry(kShadowMapEntry);
            entryListed = entry != nullptr;
            mgfx::CShader* shader = vantor::getShaderByNumber(kShadowMapEntry);
            entryHasShader = shader != nullptr;
            if (auto* shadow = dynamic_cast<mgfx::CShadowMapShader*>(shader)) {
                entryMapper = shadow->shadowMapper();
                entryIsShadowMap = true;
            }
            vantor::requestExit();
        }
        return 0;
    }

    bool sawLoaded = false;
    int loadWaits = 0;
    mgfx::CShadowMapper* engineMapper = nullptr;
    bool engineTexture = false;
    bool entryListed = false;
    bool entryHasShader = false;
    bool entryIsShadowMap = false;
    mgfx::CShadowMapper* entryMapper = nullptr;
};

using EngineShadowMapRun = vantor::framework_test::SampleDataRun;

TEST_F(EngineShadowMapRun, TheShadowMapEntryHoldsTheEngineMapper) {
    ShadowEntryApp app;
    EXPECT_EQ(run(app), 0);
    ASSERT_TRUE(app.sawLoaded);
    ASSERT_NE(app.engineMapper, nullptr);  // no settings file: shadow type 2
    EXPECT_TRUE(app.engineTexture);
    EXPECT_TRUE(app.entryIsShadowMap);
    EXPECT_EQ(app.entryMapper, app.engineMapper);
    EXPECT_EQ(vantor::getShadowMapper(), nullptr);
}

TEST_F(EngineShadowMapRun, WithoutShadowsTheEntryHasNoShaderAndTheRunEndsWell) {
    writeSettings("[APP]\nShadowType=0\n");
    ShadowEntryApp app;
    EXPECT_EQ(run(app), 0);
    ASSERT_TRUE(app.sawLoaded);
    EXPECT_EQ(app.engineMapper, nullptr);
    EXPECT_FALSE(app.engineTexture);
    EXPECT_TRUE(app.entryListed);
    EXPECT_FALSE(app.entryHasShader);
}

}  // namespace engine_shadow_map_run_test
