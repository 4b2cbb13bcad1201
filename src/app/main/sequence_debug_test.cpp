// The debug item-container sequence: its sixty items, the container screen it runs (over the
// sample data's layout), and the end by button 9 or by leaving the screen's menu.
#include "app/main/sequence_debug.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/input/scripted_pad_test_support.h"
#include "app/modes/core/util_mode.h"
#include "data/items/item_box.h"
#include "data/items/item_data.h"
#include "platform/win32/win32.h"
#include "save/state/save_item_services.h"
#include "save/state/user_data_item.h"
#include "testing/known_answer.h"
#include "ui/database/ui_layout_test_support.h"
#include "ui/menu/ui_menu.h"
#include "ui/text/jtext.h"
#include "ui/text/ui_text.h"
#include "widgets/choice/balloon_select.h"
#include "widgets/items/container_select.h"
#include "widgets/screen/button_help.h"

namespace {

class ItemContainerSequenceTest : public vantor::testing::UILayoutTest {
protected:
    void SetUp() override {
        UILayoutTest::SetUp();
        if (HasFatalFailure()) return;
        const std::string layout = ContainerSelect::kLayoutPath;
        const std::vector<std::uint8_t> bytes = z64test::readKnownAnswer("sample-data/" + layout);
        ASSERT_FALSE(bytes.empty()) << layout;
        writeHost(layout, bytes);
        pad = std::make_unique<scripted_pad::ScopedScriptedPad>();
        installSaveItemServices();
        setupItemBoxes();
        // Every item usable, so that every stored type has a row on the first tab.
        vantor::ItemData::destroy();
        vantor::ItemData::create();
        vantor::itemData().items.resize(vantor::ItemData::kItems);
        for (vantor::ItemRecord& record : vantor::itemData().items) record.base = 2;
        help = new ButtonHelp();
        setBalloonCallLog(&calls);
    }
    void TearDown() override {
        setBalloonCallLog(nullptr);
        delete help;
        vantor::itemContainer().clear();
        vantor::ItemData::destroy();
        uninstallSaveItemServices();
        pad.reset();
        UILayoutTest::TearDown();
    }
    // One frame as the sequence manager runs it when asked for the pre-update too; a screen
    // asks for the decide button with a help label on the way.
    void step(SequenceItemContainerTest& sequence) {
        pad->poll();
        sequence.preUpdate(1.0f / 60.0f);
        vantor::isPadButton(1, vantor::PAD_QUERY_HELD, "Decide");
        sequence.update(1.0f / 60.0f);
        sequence.draw();
    }
    // The screen's sort list is driven with it: its calls count the screen's.
    int callCount(const char* call) const {
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }
    void setCancel(bool down) {
        dinput::Hardware::setButton(pad->pad, scripted_pad::kDeviceButton[scripted_pad::kCancel],
                                    down);
    }

    std::unique_ptr<scripted_pad::ScopedScriptedPad> pad;
    ButtonHelp* help = nullptr;
    std::vector<std::string> calls;
};

TEST_F(ItemContainerSequenceTest, SixtyItemsGoIntoTheContainerAndTheScreenRuns) {
    win32::srand(7);
    SequenceItemContainerTest sequence;
    EXPECT_EQ(vantor::itemContainer().usedCount(), SequenceItemContainerTest::kItemCount);
    std::set<std::int32_t> types;
    for (std::int32_t slot = 0; slot < vantor::itemContainer().usedCount(); ++slot) {
        const std::int32_t id = vantor::itemContainer().slots()[slot].itemId;
        EXPECT_GE(id, 0);
        EXPECT_LE(id, SequenceItemContainerTest::kLastItemId);
        types.insert(id);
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
    // The screen took input and ran each frame, and shows its menu: a row per stored type.
    EXPECT_EQ(callCount("BalloonSelect::updateInput"), 2);
    EXPECT_EQ(callCount("BalloonSelect::update"), 2);
    EXPECT_EQ(screen->currentStep(), ContainerSelect::STEP_MENU);
    EXPECT_TRUE(screen->isShown());
    ASSERT_NE(screen->menu(), nullptr);
    EXPECT_TRUE(screen->menu()->isActive());
    EXPECT_EQ(screen->menu()->getItemCount(), static_cast<std::int32_t>(types.size()));
    EXPECT_EQ(screen->entries().size(), types.size());
    // The menu's labels joined the line in the second frame; with the line settled, the third
    // frame slides the text in. Each frame drew the bar once.
    step(sequence);
    EXPECT_LT(decide->position.x, 1280.0f);
    EXPECT_EQ(help->drawnFrames(), 3u);
    EXPECT_EQ(sequence.request(), vantor::VNSequenceBase::REQUEST_NONE);
}

TEST_F(ItemContainerSequenceTest, ButtonNineOrLeavingTheMenuEndsIt) {
    for (const bool byButton : {true, false}) {
        SCOPED_TRACE(byButton ? "button 9" : "menu cancelled");
        SequenceItemContainerTest sequence;
        ContainerSelect* screen = sequence.getContainerSelect();
        step(sequence);
        ASSERT_FALSE(sequence.isDone());
        if (byButton) {
            dinput::Hardware::keyDown(pad->keyboard, dinput::DIK_NUMPAD5);
        } else {
            // The cancel reaches the menu in one frame; the sequence sees it in the next.
            setCancel(true);
            step(sequence);
            setCancel(false);
            EXPECT_TRUE(screen->isMenuCancelled());
            EXPECT_FALSE(sequence.isDone());
        }
        const int updates = callCount("BalloonSelect::update");
        step(sequence);
        EXPECT_TRUE(sequence.isDone());
        EXPECT_EQ(sequence.request(), vantor::VNSequenceBase::REQUEST_POP);
        // Once done, the screen is no longer updated.
        EXPECT_EQ(callCount("BalloonSelect::update"), updates);
        if (byButton) dinput::Hardware::keyUp(pad->keyboard, dinput::DIK_NUMPAD5);
        vantor::itemContainer().clear();
        calls.clear();
    }
}

}  // namespace
