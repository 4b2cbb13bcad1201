// The application's fonts: created at initialise unless quitting, gone at finalise.
#include <gtest/gtest.h>

#include "app/main/tolm_app.h"
#include "app/input/input.h"
#include "scene/task/task.h"
#include "ui/text/font_manager.h"

namespace {

// Takes the application through initialise and finalise twice, the second time with the exit
// request already set. The font manager has to appear in both passes; only its two fonts depend on
// the request. Each pass builds its own task lists and application, so nothing carries over.
TEST(TolmAppFonts, InitialiseCreatesBothFontsUnlessQuitting) {
    for (bool quitting : {false, true}) {
        SCOPED_TRACE(quitting);
        vantor::setTaskListAllocator(nullptr);
        ASSERT_TRUE(vantor::createTaskLists());
        {
            TolmApp app;
            ASSERT_EQ(vantor::JFontManager::instance(), nullptr);
            // Set before onInitialize, because the fonts are made or skipped inside that call.
            if (quitting) app.exitRequested.store(1);
            EXPECT_EQ(app.onInitialize(), 0);
            vantor::JFontManager* manager = vantor::JFontManager::instance();
            ASSERT_NE(manager, nullptr);
            EXPECT_EQ(app.getFontManager(), manager);
            for (std::int32_t n = 0; n < 2; ++n) {
                vantor::JFont* font = manager->getFont(n);
                // One comparison serves both passes: a font must exist when not quitting and must
                // be null when quitting.
                EXPECT_EQ(font != nullptr, !quitting) << n;
                // Untextured until the load step.
                if (font != nullptr) {
                    EXPECT_EQ(font->getNumber(), n);
                    EXPECT_EQ(font->getTexture(), nullptr);
                }
            }
            vantor::destroyAllTasks();
            EXPECT_EQ(app.onFinalize(), 0);
            EXPECT_EQ(vantor::JFontManager::instance(), nullptr);
            EXPECT_EQ(app.getFontManager(), nullptr);
        }
        vantor::setPadButtonSwap(false);
    }
}

}  // namespace
