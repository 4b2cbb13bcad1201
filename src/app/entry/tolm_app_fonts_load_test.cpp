// The application's fonts in a whole run on a copy of sample-data/: the loading step gives both
// fonts their textures; with the files removed they stay untextured, the debug output says so
// and the run still ends with 0.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/entry/entry.h"
#include "app/entry/sample_data_run_test_support.h"
#include "app/framework/framework_test_support.h"
#include "app/main/tolm_app.h"
#include "testing/known_answer.h"
#include "testing/platform_hooks.h"
#include "ui/text/font_manager.h"

namespace {

namespace fs = std::filesystem;
using vantor::framework_test::DebugCapture;
using vantor::framework_test::SampleDataRun;

// Notes at the first frame after loading whether each font has a texture, then ends the run.
class FontsLoadApp : public TolmApp {
public:
    int onUpdate(float frameTime) override {
        TolmApp::onUpdate(frameTime);
        if (!sawLoaded) {
            if (!vantor::framework_test::loadStepDone(*this, loadWaits)) return 0;
            sawLoaded = true;
            if (vantor::JFontManager* manager = vantor::JFontManager::instance()) {
                for (std::int32_t n = 0; n < 2; ++n) {
                    vantor::JFont* font = manager->getFont(n);
                    textured[n] = font != nullptr && font->getTexture() != nullptr;
                }
            }
            vantor::requestExit();
        }
        return 0;
    }

    bool sawLoaded = false;
    int loadWaits = 0;
    bool textured[2] = {false, false};
};

class TolmAppFontsLoadRun : public SampleDataRun {
protected:
    fs::path fontFolder() const { return game / "Data" / "Win32" / "Font"; }
};

TEST_F(TolmAppFontsLoadRun, BothFontsGetTheirTexturesAndMissingFilesAreReported) {
    ASSERT_TRUE(fs::exists(fontFolder() / "MainFontHD720_0.v9t"));
    ASSERT_TRUE(fs::exists(fontFolder() / "SubFont_hd720.v9t"));
    {
        FontsLoadApp app;
        EXPECT_EQ(run(app), 0);
        ASSERT_TRUE(app.sawLoaded);
        EXPECT_TRUE(app.textured[0]);
        EXPECT_TRUE(app.textured[1]);
        EXPECT_EQ(output.find("font texture"), std::string::npos) << output;
        EXPECT_EQ(vantor::JFontManager::instance(), nullptr);  // gone with finalise
    }

    fs::remove_all(fontFolder());
    resetProcessFlags();
    FontsLoadApp app;
    EXPECT_EQ(run(app), 0);
    ASSERT_TRUE(app.sawLoaded);
    EXPECT_FALSE(app.textured[0]);
    EXPECT_FALSE(app.textured[1]);
    for (const char* name : {"MainFontHD720_0.v9t", "SubFont_hd720.v9t"}) {
        const std::string line = std::string("z64: the font texture RES:Font/") + name +
                                 " could not be read (missing)\n";
        EXPECT_NE(output.find(line), std::string::npos) << output;
    }
    EXPECT_EQ(processFlags().finished.load(), 1);
}

}  // namespace
