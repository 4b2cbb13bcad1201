// The button-help bar's shade layout and the resting place of its help texts.
#include "widgets/button_help.h"

#include <gtest/gtest.h>

#include "ui/database/ui_database.h"
#include "ui/database/ui_layout_test_support.h"
#include "ui/node/ui_node.h"

namespace {

// Ties the singleton's life to the fixture, so each load test starts with a bar that holds no
// layout.
class ButtonHelpLoadTest : public vantor::testing::UILayoutTest {
protected:
    void SetUp() override {
        UILayoutTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be
        // checked here before going on.
        if (HasFatalFailure()) return;
        help = ButtonHelp::create();
    }
    void releaseServices() override {
        // The bar goes first, so its layout database is deleted before the base fixture releases
        // its services.
        ButtonHelp::release();
        UILayoutTest::releaseServices();
    }
    ButtonHelp* help = nullptr;
};

TEST_F(ButtonHelpLoadTest, LoadReadsTheShadeLayoutOrNothing) {
    ASSERT_NE(help, nullptr);
    // No layout has been written yet, so load fails and must leave no half-built database behind.
    EXPECT_FALSE(help->load());
    EXPECT_FALSE(help->isLoaded());
    EXPECT_EQ(help->shadeLayout(), nullptr);

    // The root is written hidden, so the visibility check below passes only if load itself shows
    // it.
    writeLayout(
        "z64_button_help/uil_z64_shade.xml",
        "<root visible=\"false\"><node name=\"shade\"><image name=\"base\"/></node></root>");
    ASSERT_TRUE(help->load());
    vantor::UIDataBase* shade = help->shadeLayout();
    ASSERT_NE(shade, nullptr);
    ASSERT_NE(shade->getRoot(), nullptr);
    EXPECT_TRUE(shade->getRoot()->isVisible());
    EXPECT_NE(shade->getRoot()->findNode("shade"), nullptr);
    EXPECT_NE(shade->getRoot()->findNode("shade/base"), nullptr);

    // A layout that no longer reads drops the one held.
    writeLayout("z64_button_help/uil_z64_shade.xml", "<root><node name=");
    // The failed load deletes the database that shade points to, so shade must not be used from
    // here on.
    EXPECT_FALSE(help->load());
    EXPECT_FALSE(help->isLoaded());
}

TEST(ButtonHelpEntries, ResetPutsEveryEntryAtTheRightEdge) {
    ButtonHelp* help = ButtonHelp::create();
    ASSERT_NE(help, nullptr);
    for (int i = 0; i < ButtonHelp::kEntryCount; ++i) {
        EXPECT_FLOAT_EQ(help->entryPosition(i).x, 1280.0f) << i;
        EXPECT_FLOAT_EQ(help->entryPosition(i).y, 666.0f) << i;
        // Each entry gets its own x, 100 for entry 0 up to 114 for entry 14, so a mixed-up index
        // would show.
        help->setEntryPosition(i, 100.0f + static_cast<float>(i), 600.0f);
    }
    help->setEntryPosition(ButtonHelp::kEntryCount, 1.0f, 1.0f);  // ignored
    EXPECT_FLOAT_EQ(help->entryPosition(14).x, 114.0f);
    help->resetEntryPositions();
    for (int i = 0; i < ButtonHelp::kEntryCount; ++i) {
        EXPECT_FLOAT_EQ(help->entryPosition(i).x, 1280.0f) << i;
        EXPECT_FLOAT_EQ(help->entryPosition(i).y, 666.0f) << i;
    }
    ButtonHelp::release();
    EXPECT_EQ(ButtonHelp::get(), nullptr);
}

}  // namespace
