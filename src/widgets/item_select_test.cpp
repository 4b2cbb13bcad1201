// The provisional item list: selection limits, taking selected pieces out of their stacks, and
// adding to a box with refused entries unselected.
#include "widgets/item_select.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "data/items/item_box.h"
#include "data/items/item_data.h"
#include "save/state/save_item_services.h"

namespace {

// Checks the list model against the real global boxes, with each test starting from reset item
// state and a two-entry item table. Stacks are put into the basket or temporary container, listed
// as references, selected, and then consumed or added to another box, after which the boxes
// themselves are inspected. Entry indices in the tests follow the order in which listAll gathers
// the boxes. The last test needs no stacks and drives only results and fading through update.
class ItemSelectTest : public ::testing::Test {
protected:
    void SetUp() override {
        vantor::ItemData::destroy();
        vantor::ItemData::create();
        // Two entries make id 1, the one putStack uses, a valid index.
        vantor::itemData().items.resize(2);
        resetItemState();
        installSaveItemServices();
    }
    void TearDown() override {
        uninstallSaveItemServices();
        resetItemState();
        vantor::ItemData::destroy();
    }
    // Adds a single piece and then writes the wanted count straight into the last used slot, which
    // relies on the new record landing there. The fatal assertion is allowed because the function
    // returns void.
    static void putStack(vantor::ItemBox& box, std::int16_t count) {
        vantor::ItemInstance record;
        record.itemId = 1;
        ASSERT_GE(box.add(record, 1, false), 0);
        box.slots()[box.usedCount() - 1].count = count;
    }
    static std::vector<vantor::ItemRef> listAll() {
        std::vector<vantor::ItemRef> list;
        // The basket comes first, so with three basket stacks the temporary container's stack is
        // entry 3.
        vantor::itemBasket().collectAll(list);
        vantor::itemTempContainer().collectAll(list);
        return list;
    }
};

TEST_F(ItemSelectTest, ConsumeTakesSelectedPiecesAndRemovesWholeStacks) {
    vantor::ItemBasket& basket = vantor::itemBasket();
    putStack(basket, 3);
    putStack(basket, 2);
    putStack(basket, 1);
    putStack(vantor::itemTempContainer(), 4);
    ItemSelect list(0);
    list.setItems(listAll());
    list.setSelectMode(1, 3);
    EXPECT_TRUE(list.selectEntry(0, 3));   // whole
    EXPECT_TRUE(list.selectEntry(1, 1));   // part
    EXPECT_TRUE(list.selectEntry(3, 9));   // clamped to the stack: whole
    // Entries 0, 1 and 3 already fill the maximum of three, so entry 2 stays unselected and its
    // stack untouched.
    EXPECT_FALSE(list.selectEntry(2, 1));  // the maximum is reached
    std::vector<vantor::ItemRef> selected;
    EXPECT_EQ(list.collectSelected(selected), 3);
    list.consumeSelected();
    EXPECT_TRUE(list.entries().empty());
    // The stack of 3 is gone, the stack of 2 has lost one piece, and the unselected stack of 1 has
    // moved up into slot 1.
    ASSERT_EQ(basket.usedCount(), 2);
    EXPECT_EQ(basket.slots()[0].count, 1);
    EXPECT_EQ(basket.slots()[1].count, 1);
    EXPECT_EQ(vantor::itemTempContainer().usedCount(), 0);
}

TEST_F(ItemSelectTest, AddToBoxKeepsStoredCountsAndUnselectsRefusals) {
    putStack(vantor::itemBasket(), 3);
    putStack(vantor::itemBasket(), 1);
    vantor::ItemContainer& container = vantor::itemContainer();
    container.setCapacity(2);
    ItemSelect list(0);
    list.setItems(listAll());
    list.setAllSelected(true);
    EXPECT_EQ(list.addSelectedToBox(5, false), -2);
    EXPECT_EQ(container.ItemBox::usedCount(), 0);
    EXPECT_EQ(list.addSelectedToBox(1, false), 0);
    EXPECT_EQ(container.ItemBox::usedCount(), 2);
    // The capacity of 2 takes two of the first stack's three pieces, which leaves no room for the
    // second entry.
    EXPECT_EQ(list.storedCount(0), 2);
    EXPECT_EQ(list.storedCount(1), 0);
    EXPECT_TRUE(list.entries()[0].selected);
    EXPECT_FALSE(list.entries()[1].selected);
    // Only the stored pieces leave the basket.
    list.selectStored();
    list.consumeSelected();
    ASSERT_EQ(vantor::itemBasket().usedCount(), 2);
    EXPECT_EQ(vantor::itemBasket().slots()[0].count, 1);
    EXPECT_EQ(vantor::itemBasket().slots()[1].count, 1);
}

TEST_F(ItemSelectTest, ResultsArriveOnceAndFadeOutHidesAfterItsTime) {
    ItemSelect list(1);
    EXPECT_TRUE(list.isHidden());
    list.setShown(true, false);
    EXPECT_FALSE(list.isHidden());
    list.queueResult(ItemSelect::RESULT_BACK);
    // Queuing alone changes nothing; the result waits for the next update.
    EXPECT_EQ(list.getResult(), ItemSelect::RESULT_NONE);
    list.fadeOut();
    list.update(ItemSelect::kFadeSeconds / 2);
    EXPECT_EQ(list.getResult(), ItemSelect::RESULT_BACK);
    EXPECT_FALSE(list.isHidden());
    // This update ends the fade and, with nothing queued, also replaces the delivered result with
    // none.
    list.update(ItemSelect::kFadeSeconds);
    EXPECT_EQ(list.getResult(), ItemSelect::RESULT_NONE);
    EXPECT_TRUE(list.isHidden());
}

}  // namespace
