// Whole runs on a copy of sample-data/: the loading step builds the effect pack table from the
// sample index with its two packs resident, effects are made from it, and shut-down destroys
// it; a missing or damaged index or pack is reported on the debug output and the run still
// ends with 0.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/entry/entry.h"
#include "app/entry/sample_data_run_test_support.h"
#include "app/main/tolm_app.h"
#include "gfx/effect/effect_system.h"
#include "scene/effect/numbered_resource_table.h"
#include "system/files/resource_service.h"
#include "testing/platform_hooks.h"

namespace {

namespace fs = std::filesystem;
using EffectPackTable = vantor::VNNumberedResourceTable;
using vantor::framework_test::SampleDataRun;

constexpr char kEffectIndexFailureLine[] =
    "z64: the effect pack index Saves/effect/eff_pack_list.xml could not be read\n";

// Waits in the first frame for the loading step, looks at the table and ends the run.
class EffectTableRunApp : public TolmApp {
public:
    int onUpdate(float frameTime) override {
        TolmApp::onUpdate(frameTime);
        if (!sawLoaded) {
            if (!vantor::framework_test::loadStepDone(*this, loadWaits)) return 0;
            sawLoaded = true;
            for (const EffectPackTable::PackState& pack : EffectPackTable::packs()) {
                ++packs;
                if (pack.handle != nullptr && pack.handle->state() == vantor::RESOURCE_LOADED)
                    ++residentPacks;
            }
            torch = EffectPackTable::findEffectNumber("torch");
            mgfx::CEffectObject* effect = EffectPackTable::createEffect(100);
            effectMade = effect != nullptr;
            vantor::releaseEffectInstance(effect);
            vantor::requestExit();
        }
        return 0;
    }

    bool sawLoaded = false;
    int loadWaits = 0;
    int packs = 0;
    int residentPacks = 0;
    int torch = -1;
    bool effectMade = false;
};

using TolmAppEffectTableRun = SampleDataRun;

TEST_F(TolmAppEffectTableRun, TheSampleIndexBuildsTheTableAndShutDownDestroysIt) {
    EffectTableRunApp app;
    EXPECT_EQ(run(app), 0);
    ASSERT_TRUE(app.sawLoaded);
    EXPECT_EQ(app.packs, 2);
    EXPECT_EQ(app.residentPacks, 2);
    EXPECT_EQ(app.torch, 100);  // "100_torch_fire", the town stage's torch
    EXPECT_TRUE(app.effectMade);
    EXPECT_EQ(output.find("z64: the effect pack"), std::string::npos) << output;
    EXPECT_FALSE(EffectPackTable::exists());
}

TEST_F(TolmAppEffectTableRun, AMissingOrDamagedIndexOrPackIsReportedAndTheRunGoesOn) {
    const fs::path index = game / "Saves" / "effect" / "eff_pack_list.xml";
    const fs::path field = game / "Data" / "Win32" / "Effect" / "001_field.vantor.gz";
    struct Case {
        const char* what;
        void (*damage)(const fs::path& index, const fs::path& field);
        const char* line;
        int resident;
    };
    const Case cases[] = {
        {"index missing", [](const fs::path& i, const fs::path&) { fs::remove(i); },
         kEffectIndexFailureLine, 0},
        {"index cut short", [](const fs::path& i, const fs::path&) { fs::resize_file(i, 60); },
         kEffectIndexFailureLine, 0},
        {"pack cut short", [](const fs::path&, const fs::path& f) { fs::resize_file(f, 40); },
         "z64: the effect pack Effect/001_field.vantor.gz could not be loaded\n", 1},
    };
    const fs::path saved = folder / "saved";
    fs::create_directories(saved);
    fs::copy_file(index, saved / "index.xml");
    fs::copy_file(field, saved / "field.gz");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::copy_file(saved / "index.xml", index, fs::copy_options::overwrite_existing);
        fs::copy_file(saved / "field.gz", field, fs::copy_options::overwrite_existing);
        c.damage(index, field);
        resetProcessFlags();
        EffectTableRunApp app;
        EXPECT_EQ(run(app), 0);
        ASSERT_TRUE(app.sawLoaded);
        EXPECT_EQ(app.residentPacks, c.resident);
        EXPECT_NE(output.find(c.line), std::string::npos) << output;
        EXPECT_FALSE(EffectPackTable::exists());
    }
}

}  // namespace
