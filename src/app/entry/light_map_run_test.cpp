// A whole run on a copy of sample-data/: start-up registers the accessory creators and leaves
// the framework's light-map parameter current through the run, and shut-down lets it go.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/entry/sample_data_run_test_support.h"
#include "app/main/tolm_app.h"
#include "gfx/shader/light_map.h"
#include "gfx/shader/shader_accessory.h"

namespace light_map_run_test {

// Each name is compared by its full text with the registered creators, and those not found are
// collected, so a failure prints the absent names. Extra creators and their order are not checked.
const char* const kCreators[] = {"Billboard",
                                 "BillboardShadow",
                                 "TexAnimationColor0",
                                 "TexAnimationOcclusionMap",
                                 "ToneMap",
                                 "AmbientOcc",
                                 "EmiMap",
                                 "PatternMap",
                                 "LightMap",
                                 "cvMaskConstant",
                                 "cvHighLight",
                                 "cvDoubleMask"};

// Looks at the registry and the current parameter once the loading step is done, then ends
// the run.
class LightMapApp : public TolmApp {
public:
    // The base update runs first on every frame. The sampling below happens once, copying what it
    // finds into plain members, because the test reads them after the run, when the parameter is
    // already gone.
    int onUpdate(float frameTime) override {
        TolmApp::onUpdate(frameTime);
        // Testing sawLoaded first keeps the later frames from polling the load step or sampling
        // again.
        if (sawLoaded || !vantor::framework_test::loadStepDone(*this, loadWaits)) return 0;
        sawLoaded = true;
        for (const char* name : kCreators) {
            bool found = false;
            for (mgfx::CShaderAccessoryCreator* c = mgfx::accessoryCreatorHead(); c; c = c->next())
                found = found || std::string(c->name()) == name;
            if (!found) missing.push_back(name);
        }
        // With no current parameter, the fields keep their defaults and current stays false.
        const mgfx::CLightMapParameter* p = vantor::getShaderConstantTable();
        if (p) {
            current = true;
            references = p->getRefCount();
            specular0 = p->specularScaler(0).x;
            specular1 = p->specularScaler(1).x;
            shadow = p->shadowScaler().x;
        }
        // Taken outside the null check, so both are recorded even when no parameter is current.
        live = mgfx::liveLightMapParameters();
        block = mgfx::existingLightMapBlock() != nullptr;
        vantor::requestExit();
        return 0;
    }

    bool sawLoaded = false;
    int loadWaits = 0;
    std::vector<std::string> missing;
    bool current = false;
    std::int32_t references = 0;
    // Starting at -1 keeps an unread value from passing: specular1 is expected to be 0, which a
    // zero default would match.
    float specular0 = -1, specular1 = -1, shadow = -1;
    std::uint32_t live = 0;
    bool block = false;
};

using LightMapRun = vantor::framework_test::SampleDataRun;

TEST_F(LightMapRun, StartUpRegistersTheCreatorsAndKeepsTheParameterCurrent) {
    LightMapApp app;
    EXPECT_EQ(run(app), 0);
    ASSERT_TRUE(app.sawLoaded);
    EXPECT_EQ(app.missing, std::vector<std::string>{});
    // Stops here if no parameter was read, since the values below would only be defaults.
    ASSERT_TRUE(app.current);
    EXPECT_EQ(app.references, 2);
    EXPECT_EQ(app.specular0, 1.0f);
    EXPECT_EQ(app.specular1, 0.0f);
    EXPECT_EQ(app.shadow, 1.0f);
    EXPECT_EQ(app.live, 1u);
    EXPECT_TRUE(app.block);
    // Shut-down let it go.
    EXPECT_EQ(vantor::getShaderConstantTable(), nullptr);
    // The app object still exists at this point, so the zero count does not depend on its
    // destructor.
    EXPECT_EQ(mgfx::liveLightMapParameters(), 0u);
}

}  // namespace light_map_run_test
