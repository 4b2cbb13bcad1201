// The debug item-container sequence: its sixty items, the container screen's calls, and the end
// by button 9 or by the screen's menu.
#include "app/framework/sequence_debug.h"

#include <gtest/gtest.h>

#include "app/input/input_test_support.h"
#include "data/items/item_box.h"
#include "platform/win32/win32.h"
#include "save/state/save_item_services.h"
#include "save/state/user_data_item.h"
#include "ui/text/jtext.h"
#include "ui/text/ui_text.h"
#include "widgets/container_select.h"
#include "widgets/screen/button_help.h"

namespace {

class ItemContainerSequenceTest : public vantor::testing::InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        installSaveItemServices();
        setupItemBoxes();
        help = new ButtonHelp();
    }
    void TearDown() override {
        delete help;
        vantor::itemContainer().clear();
        uninstallSaveItemServices();
        InputTest::TearDown();
    }
    // A pad beside the keyboard, so that help labels are kept.
    void addHardware() override {
        pad = dinput::Hardware::addPad(0x333111FF, 32);
        InputTest::addHardware();
    }
    // One frame as the sequence manager runs it when asked for the pre-update too; a screen
    // asks for the decide button with a help label on the way.
    void step(SequenceItemContainerTest& sequence) {
        frame();
        sequence.preUpdate(1.0f / 60.0f);
        vantor::isPadButton(1, vantor::PAD_QUERY_HELD, "Decide");
        sequence.update(1.0f / 60.0f);
        sequence.draw();
    }
    ButtonHelp* help = nullptr;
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

    step(sequence);
    // The first update shows the label's text at the screen's edge.
    vantor::UIText* decide = help->textNode(13);
    ASSERT_TRUE(decide->isVisible());
    EXPECT_EQ(decide->getJText()->text(), "<IM00>Decide");
    EXPECT_EQ(decide->position.x, 1280.0f);
    step(sequence);
    EXPECT_EQ(screen->inputUpdates(), 2);
    EXPECT_EQ(screen->updates(), 2);
    EXPECT_EQ(screen->draws(), 2);
    // The second one slides it in; each frame drew the bar once.
    EXPECT_LT(decide->position.x, 1280.0f);
    EXPECT_EQ(help->drawnFrames(), 2u);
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
