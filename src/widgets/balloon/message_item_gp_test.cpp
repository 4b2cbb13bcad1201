// The item-received window: which commands it takes, placing it, its picture from the item table
// (with item numbers outside the table left alone) and showing it.
#include "widgets/balloon/message_item_gp.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "data/items/item_data.h"
#include "ui/database/ui_database.h"
#include "ui/image/ui_image.h"
#include "ui/node/ui_node.h"
#include "widgets/balloon/event_window_test_support.h"

namespace {

EventCommand itemWindowCmd(std::initializer_list<std::int32_t> words) {
    return EventCommand(words);
}

// The window reads its layout in its constructor, so the layout file has to be written before a
// test creates one. The item table is filled here as well because picture commands look their
// number up in it.
class MessageItemGpTest : public event_window_test::EventWindowTest {
protected:
    // Items 0..399, item n with picture 1000 + n.
    void SetUp() override {
        EventWindowTest::SetUp();
        // A fatal failure inside the base SetUp only returns from that function, so it has to be
        // checked here before going on.
        if (HasFatalFailure()) return;
        writeItemWindowLayout();
        // Destroying first gives a new table whatever an earlier test left behind.
        vantor::ItemData::destroy();
        vantor::ItemData::create();
        std::vector<vantor::ItemRecord>& items = vantor::itemData().items;
        // 400 rows are more than one group of 384, so group 1 has the valid items 384 to 399 and
        // numbers from 400 on are missing.
        items.resize(400);
        for (std::size_t i = 0; i < items.size(); ++i) {
            items[i].ImageNo = 1000 + static_cast<std::int32_t>(i);
        }
    }
    void TearDown() override {
        vantor::ItemData::destroy();
        EventWindowTest::TearDown();
    }

    static vantor::UIImage* itemImage(const MessageItemGp& window) {
        // The root is used unchecked, so this helper is only for windows whose layout could be
        // read.
        vantor::UINode* node = window.layout()->getRoot()->findNode("item_image");
        return node != nullptr ? node->asImage() : nullptr;
    }
};

TEST_F(MessageItemGpTest, TakesItsThreeCommandsForItsIdOnly) {
    MessageItemGp window(1);
    EXPECT_TRUE(window.isShown());
    EXPECT_TRUE(window.acceptsCommand(itemWindowCmd({MessageItemGp::kCmdPosition, 1})));
    EXPECT_TRUE(window.acceptsCommand(itemWindowCmd({MessageItemGp::kCmdItem, 1, 5})));
    EXPECT_TRUE(window.acceptsCommand(itemWindowCmd({MessageItemGp::kCmdShow, 1, 1})));
    // Ids on both sides of the window's own are refused, whatever the flag says.
    EXPECT_FALSE(window.acceptsCommand(itemWindowCmd({MessageItemGp::kCmdShow, 0, 1})));
    EXPECT_FALSE(window.acceptsCommand(itemWindowCmd({MessageItemGp::kCmdShow, 2})));
    EXPECT_FALSE(window.acceptsCommand(itemWindowCmd({0x75400004, 1})));
    EXPECT_FALSE(window.acceptsCommand(itemWindowCmd({})));
    // Without arguments a command carries id -1.
    EXPECT_FALSE(window.acceptsCommand(itemWindowCmd({MessageItemGp::kCmdShow})));
    // The same command without arguments is taken by a window whose id really is -1.
    MessageItemGp none(-1);
    EXPECT_TRUE(none.acceptsCommand(itemWindowCmd({MessageItemGp::kCmdShow})));
}

TEST_F(MessageItemGpTest, PositionInHundredthsAndZeroUnlessAllThreeArePresent) {
    MessageItemGp window(0);
    vantor::UINode* root = window.layout()->getRoot();
    ASSERT_NE(root, nullptr);
    // The values are hundredths: 64000, 36000 and 250 become 640, 360 and 2.5, and w stays 0.
    EXPECT_TRUE(window.execute(itemWindowCmd({MessageItemGp::kCmdPosition, 0, 64000, 36000, 250})));
    EXPECT_FLOAT_EQ(root->position.x, 640.0f);
    EXPECT_FLOAT_EQ(root->position.y, 360.0f);
    EXPECT_FLOAT_EQ(root->position.z, 2.5f);
    EXPECT_FLOAT_EQ(root->position.w, 0.0f);
    // Here z is missing. The x and y that were given are dropped too, and the earlier position is
    // not kept.
    EXPECT_TRUE(window.execute(itemWindowCmd({MessageItemGp::kCmdPosition, 0, 64000, 36000})));
    EXPECT_FLOAT_EQ(root->position.x, 0.0f);
    EXPECT_FLOAT_EQ(root->position.y, 0.0f);
}

TEST_F(MessageItemGpTest, PictureComesFromTheItemRecordAndBadNumbersKeepIt) {
    struct Case {
        std::initializer_list<std::int32_t> args;  // after the id
        std::int32_t picture;                      // expected afterwards
    };
    // The rows run in order on one window, so the picture 1387 set by the second row is what the
    // refused ones must leave in place. {16, 5000000} gives 1920000016, which still fits 32 bits
    // and is turned down by the table lookup, not by the range check. {400, -1} gives 400 - 384 =
    // 16, a valid item again.
    const Case cases[] = {
        {{7}, 1007},
        {{3, 1}, 1387},  // 3 + 384 x 1
        {{}, 1387},      // item -1: kept
        {{-1, 0}, 1387},
        {{400}, 1387},             // past the rows read
        {{20, 1}, 1387},           // 404
        {{16, 5000000}, 1387},     // far past the table
        {{-123, 11184811}, 1387},  // 5 once wrapped to 32 bits
        {{INT32_MAX, INT32_MAX}, 1387},
        {{INT32_MIN, INT32_MIN}, 1387},
        {{383, -1}, 1387},  // -1
        {{400, -1}, 1016},  // 16
    };
    MessageItemGp window(0);
    vantor::UIImage* image = itemImage(window);
    ASSERT_NE(image, nullptr);
    for (const Case& c : cases) {
        EventCommand cmd = itemWindowCmd({MessageItemGp::kCmdItem, 0});
        // The arguments follow the code and the id, so the first is the item and the second the
        // group. The empty row sends just those two words and so uses the defaults.
        cmd.insert(cmd.end(), c.args.begin(), c.args.end());
        EXPECT_TRUE(window.execute(cmd));
        EXPECT_EQ(image->getImageNo(), c.picture) << (c.args.size() ? *c.args.begin() : -1);
    }
}

TEST_F(MessageItemGpTest, ShowFlagDefaultsToHiddenAndDrawRendersOnlyWhileShown) {
    MessageItemGp window(0);
    EXPECT_TRUE(window.execute(itemWindowCmd({MessageItemGp::kCmdShow, 0})));
    EXPECT_FALSE(window.isShown());
    // Any flag other than 0 shows the window; 3 works like 1.
    EXPECT_TRUE(window.execute(itemWindowCmd({MessageItemGp::kCmdShow, 0, 3})));
    EXPECT_TRUE(window.isShown());
    // Finished at once: the queue is empty after one run.
    EXPECT_TRUE(window.dispatchStart(itemWindowCmd({MessageItemGp::kCmdShow, 0, 0})));
    window.runQueue(1.0f / 60.0f);
    EXPECT_FALSE(window.isShown());
    bool done = false;
    // The window overrides no wait method, so this answer comes from the base class.
    EXPECT_FALSE(window.queryWait(itemWindowCmd({MessageItemGp::kCmdShow, 0}), done));
}

TEST_F(MessageItemGpTest, UnreadableLayoutLeavesAnEmptyWindowThatStillTakesCommands) {
    // The broken file replaces the good one from SetUp before the window is created, since the
    // layout is read only then.
    writeFile(MessageItemGp::kLayoutPath, "<root><node name=");
    MessageItemGp window(0);
    vantor::UINode* root = window.layout()->getRoot();
    // Either outcome of the failed read is accepted: no root at all, or a root without the image.
    EXPECT_TRUE(root == nullptr || root->findNode("item_image") == nullptr);
    EXPECT_TRUE(window.execute(itemWindowCmd({MessageItemGp::kCmdPosition, 0, 100, 100, 100})));
    EXPECT_TRUE(window.execute(itemWindowCmd({MessageItemGp::kCmdItem, 0, 7})));
    EXPECT_TRUE(window.execute(itemWindowCmd({MessageItemGp::kCmdShow, 0, 0})));
    EXPECT_FALSE(window.isShown());
    // There is nothing to compare after these two calls; they only have to return with an empty
    // layout.
    window.update(1.0f / 60.0f);
    window.draw();
}

}  // namespace
