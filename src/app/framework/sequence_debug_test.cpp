// The debug item-container sequence: its sixty items, the container screen's calls, and the end
// by button 9 or by the screen's menu.
#include "app/framework/sequence_debug.h"

#include <gtest/gtest.h>

#include "app/input/input_test_support.h"
#include "data/items/item_box.h"
#include "platform/win32/win32.h"
#include "save/state/save_item_services.h"
#include "save/state/user_data_item.h"
#include "widgets/button_help.h"
#include "widgets/container_select.h"

namespace {

class ItemContainerSequenceTest : public vantor::testing::InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        installSaveItemServices();
        setupItemBoxes();
        ButtonHelp::create();
    }
    void TearDown() override {
        ButtonHelp::release();
        vantor::itemContainer().clear();
        uninstallSaveItemServices();
        InputTest::TearDown();
    }
    // One frame as the sequence manager runs it when asked for the pre-update too.
    void step(SequenceItemContainerTest& sequence) {
        frame();
        sequence.preUpdate(1.0f / 60.0f);
        sequence.update(1.0f / 60.0f);
        sequence.draw();
    }
};

TEST_F(ItemContainerSequenceTest, SixtyItemsGoIntoTheContainerAndTheScreenRuns) {
    win32::srand(7);
    SequenceItemContainerTest sequence;
    EXPECT_EQ(vantor::itemContainer().usedCount(), SequenceItemContainerTest::kItemCount);
    for (std::int32_t slot = 0; slot < vantor::itemContainer().usedCount(); ++slot) {
        const std::int32_t id = vantor::itemContainer().slots()[slot].itemId;
        EXPECT_GE(id, 0);
        EXPECT_LE(id, SequenceItemContainerTest::kLastItemId);
    }
    ContainerSelect* screen = sequence.getContainerSelect();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->x(), 60);
    EXPECT_EQ(screen->y(), 80);

    const int helpUpdates = ButtonHelp::get()->updates;
    step(sequence);
    step(sequence);
    EXPECT_EQ(screen->inputUpdates(), 2);
    EXPECT_EQ(screen->updates(), 2);
    EXPECT_EQ(screen->draws(), 2);
    EXPECT_EQ(ButtonHelp::get()->updates, helpUpdates + 2);
    EXPECT_EQ(sequence.request(), vantor::VNSequenceBase::REQUEST_NONE);
}

TEST_F(ItemContainerSequenceTest, ButtonNineOrTheDecidedMenuEndsIt) {
    for (const bool byButton : {true, false}) {
        SCOPED_TRACE(byButton ? "button 9" : "menu decided");
        SequenceItemContainerTest sequence;
        step(sequence);
        ASSERT_FALSE(sequence.isDone());
        if (byButton)
            dinput::Hardware::keyDown(keyboard, dinput::DIK_NUMPAD5);
        else
            sequence.getContainerSelect()->decideMenu();
        const int updates = sequence.getContainerSelect()->updates();
        step(sequence);
        EXPECT_TRUE(sequence.isDone());
        EXPECT_EQ(sequence.request(), vantor::VNSequenceBase::REQUEST_POP);
        // Once done, the screen is no longer updated.
        EXPECT_EQ(sequence.getContainerSelect()->updates(), updates);
        if (byButton) dinput::Hardware::keyUp(keyboard, dinput::DIK_NUMPAD5);
        vantor::itemContainer().clear();
    }
}

}  // namespace
