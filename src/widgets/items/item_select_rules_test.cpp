// The item selection window's marking rules: select modes, capacity and per-stack counts, drag
// marking, confirm mode, the bulk operations and the operations on the item boxes.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "data/items/item_box.h"
#include "save/state/user_data_item.h"
#include "save/state/user_data_knowledge.h"
#include "widgets/items/item_select.h"
#include "widgets/items/item_select_test_support.h"

namespace item_select_rules_test {

using item_select_test::kHealItem;
using item_select_test::kImportantItem;
using item_select_test::kMaterialA;
using item_select_test::kMaterialB;
using item_select_test::kMaterialC;
using vantor::ItemRef;

// The boxes are shared objects that outlive a window, so a test that runs several cases calls
// resetItemState() before it fills them again.
class ItemSelectRulesTest : public item_select_test::ItemSelectTest {
protected:
    // Four single pieces in the basket: A, B, C, salve.
    void fillFour() {
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(
            fillBasket({{kMaterialA, 1}, {kMaterialB, 1}, {kMaterialC, 1}, {kHealItem, 1}}));
    }
    // Acquisition serials 100, 101, ... on the basket's stacks.
    static void numberSerials() {
        // Serials follow slot order, so slot i carries 100 + i and tests can pick entries by
        // serial. They are written into the stacks themselves, and entries see them through their
        // item pointers.
        vantor::ItemBasket& basket = vantor::itemBasket();
        for (std::int32_t i = 0; i < basket.usedCount(); ++i)
            basket.slots()[i].serial = static_cast<std::int16_t>(100 + i);
    }
    void cursorTo(std::int32_t position) {
        // Writes the grid fields directly, so no pad input is involved and the move starts no
        // drag.
        window->grid().m_cursorColumn = position % ItemSelect::kColumns;
        window->grid().m_cursorRow = position / ItemSelect::kColumns;
        window->grid().clampCursor();
    }
    // Cursor onto the position, then a toggle there (what a decide in the grid does).
    bool toggle(std::int32_t position) {
        // The cursor goes first because toggleAt refreshes the count input from the cursor stack,
        // and the later confirm and cancel steps also work on that stack.
        cursorTo(position);
        return window->toggleAt(position);
    }
    std::vector<bool> marks() const {
        std::vector<bool> out;
        // In list order, hidden entries included; this is not the grid order once a filter is set.
        for (const ItemRef& entry : window->entries()) out.push_back(entry.selected != 0);
        return out;
    }
    static std::vector<ItemRef> newItemRefs() {
        std::vector<ItemRef> refs;
        // The references point into the box's slots, so they hold only as long as the box is not
        // changed.
        vantor::itemBoxGhost().collectAll(refs);
        return refs;
    }
    // The count controller stepped once left (-1) or right (+1), then editCount.
    void stepCount(int direction) {
        // The first poll records the resting state and the second, after the hat moved, sees the
        // change as a new press. DirectInput gives hat angles in hundredths of a degree, so 27000
        // is left and 9000 is right.
        pad->poll();
        dinput::Hardware::setHat(pad->pad, direction < 0 ? 27000u : 9000u);
        pad->poll();
        // Called directly, so only the count handling runs and not the rest of the window's frame.
        window->editCount(item_select_test::kFrame);
        // Centres the hat again so that the next step is a new press and not a held one.
        dinput::Hardware::setHat(pad->pad, 0xFFFFFFFFu);
    }
};

// With maximum 3 the room left after each mark is 2, 1 and 0, so autoConfirm switches only on the
// third.
TEST_F(ItemSelectRulesTest, SelectModeOneEntersConfirmModeOnTheLastMarkAndCancelFreesTheCursor) {
    fillFour();
    ItemSelect& w = makeWindow(basketRefs());
    w.setSelectMode(1, 3);
    for (std::int32_t p = 0; p < 3; ++p) {
        ASSERT_TRUE(toggle(p)) << p;
        w.autoConfirm();
        EXPECT_EQ(w.isConfirmMode(), p == 2) << p;
    }
    // A fourth mark is refused and changes nothing.
    EXPECT_FALSE(toggle(3));
    EXPECT_EQ(marks(), (std::vector<bool>{true, true, true, false}));

    // The refused toggle left the cursor on entry 3. Leaving confirm mode unmarks a marked cursor
    // stack only, so the cursor has to return to a marked one.
    cursorTo(2);
    EXPECT_TRUE(w.setConfirmMode(false));
    EXPECT_FALSE(w.isConfirmMode());
    EXPECT_EQ(marks(), (std::vector<bool>{true, true, false, false}));
    EXPECT_TRUE(w.grid().isButtonEnabled(9));
    EXPECT_TRUE(w.grid().isButtonEnabled(10));
}

// The maximum of 10 is out of reach with four stacks, so autoConfirm never finds a full selection
// here.
TEST_F(ItemSelectRulesTest, SelectModeTwoEntersConfirmModeOnlyOnRequestAndWithAMark) {
    fillFour();
    ItemSelect& w = makeWindow(basketRefs());
    w.setSelectMode(2, 10);
    // Refused because nothing is marked yet, although mode 2 does not ask for a full selection.
    EXPECT_FALSE(w.canSetConfirmMode(true));
    EXPECT_FALSE(w.setConfirmMode(true));
    ASSERT_TRUE(toggle(0));
    ASSERT_TRUE(toggle(1));
    w.autoConfirm();
    EXPECT_FALSE(w.isConfirmMode());
    EXPECT_TRUE(w.canSetConfirmMode(true));
    EXPECT_TRUE(w.setConfirmMode(true));
    EXPECT_TRUE(w.isConfirmMode());
    EXPECT_FALSE(w.grid().isButtonEnabled(9));
    EXPECT_FALSE(w.grid().isButtonEnabled(10));
    // Leaving a selection that is not full keeps the cursor stack.
    cursorTo(1);
    EXPECT_TRUE(w.setConfirmMode(false));
    EXPECT_EQ(marks(), (std::vector<bool>{true, true, false, false}));
    // Select mode 0 never has a confirm mode.
    w.setSelectMode(0, 1);
    EXPECT_FALSE(w.canSetConfirmMode(true));
}

// The same rules as the two tests above, driven through pad input so that the window's own
// handling is included.
TEST_F(ItemSelectRulesTest, PadMarkingInSelectModeOneAndTwo) {
    fillFour();
    ItemSelect& w = makeWindow(basketRefs());
    w.setSelectMode(1, 3);
    idle();
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(w.isConfirmMode()) << i;
        pressDecide();
        EXPECT_EQ(w.getResult(), ItemSelect::RESULT_HANDLED) << i;
        // No move after the third decide: the cursor stays on entry 2, which is the stack that
        // cancel frees.
        if (i < 2) moveRight();
    }
    EXPECT_TRUE(w.isConfirmMode());
    EXPECT_EQ(marks(), (std::vector<bool>{true, true, true, false}));
    pressCancel();
    EXPECT_FALSE(w.isConfirmMode());
    EXPECT_EQ(w.getResult(), ItemSelect::RESULT_HANDLED);
    // The cancel was used up by leaving confirm mode and does not close the window.
    EXPECT_FALSE(w.isCancelled());
    EXPECT_EQ(marks(), (std::vector<bool>{true, true, false, false}));

    // Select mode 2: button 11 enters only with a mark.
    w.clearSelection();
    w.setSelectMode(2, 10);
    idle();
    press(ItemSelect::kConfirmModeButton);
    EXPECT_FALSE(w.isConfirmMode());
    pressDecide();
    moveRight();
    pressDecide();
    idle();
    EXPECT_FALSE(w.isConfirmMode());
    press(ItemSelect::kConfirmModeButton);
    EXPECT_TRUE(w.isConfirmMode());
    // In confirm mode a decide is the user's.
    pressDecide();
    EXPECT_EQ(w.getResult(), ItemSelect::RESULT_DECIDED);
    press(ItemSelect::kConfirmModeButton);
    EXPECT_FALSE(w.isConfirmMode());
}

// The maximum of 5 is not reached with three stacks, so only the capacity of 10 can confirm here.
TEST_F(ItemSelectRulesTest, CapacityCutsTheStackThatGoesOverAndConfirms) {
    ASSERT_TRUE(fillBasket({{kMaterialA, 6}, {kMaterialB, 7}, {kMaterialC, 2}}));
    ItemSelect& w = makeWindow(basketRefs());
    w.setSelectMode(1, 5);
    w.setCapacityTotal(10, false);
    idle();
    pressDecide();
    EXPECT_FALSE(w.isConfirmMode());
    // Counted in pieces: 10 - 6 = 4, although only one entry is marked.
    EXPECT_EQ(w.roomLeft(), 4);
    // With counts the pad's left and right edit the count; the shoulders move the cursor.
    EXPECT_TRUE(w.grid().isButtonEnabled(vantor::PAD_HORIZONTAL_SHOULDERS));
    press(7);
    EXPECT_EQ(w.cursorPosition(), 1);
    // Marking the stack of 7 brings the total to 13, and autoConfirm cuts it by 3 to 4.
    pressDecide();
    EXPECT_TRUE(w.isConfirmMode());
    EXPECT_EQ(w.entries()[0].selectedCount, 6);
    EXPECT_EQ(w.entries()[1].selectedCount, 4);
    EXPECT_EQ(w.selectedTotal(), 10);
    EXPECT_TRUE(w.isSelectionFull());
    // Full: no further mark.
    EXPECT_FALSE(toggle(2));
}

TEST_F(ItemSelectRulesTest, MarkingWithoutAMaximumDependsOnTheSource) {
    struct Case {
        std::int32_t source, maximum, marked;
    };
    // Source 0 without a maximum marks nothing, and sources 7 and 9 then mark all four. With a
    // maximum the source no longer matters: toggles beyond 2 or 3 are refused.
    const Case cases[] = {{0, 0, 0}, {7, 0, 4}, {9, 0, 4}, {7, 2, 2}, {9, 3, 3}, {0, 2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "source " << c.source << " maximum " << c.maximum);
        // The stacks of the case before would otherwise still be in the basket.
        resetItemState();
        fillFour();
        ItemSelect& w = makeWindow(basketRefs());
        w.setSource(c.source);
        w.setSelectMode(2, c.maximum);
        // The results are ignored because refused toggles are part of the cases.
        for (std::int32_t p = 0; p < 4; ++p) toggle(p);
        EXPECT_EQ(w.selectedEntryCount(), c.marked);
    }
}

// The fifth stack is never reached and shows that the drag does not run past the cursor.
TEST_F(ItemSelectRulesTest, DragWithDecideHeldMarksEveryCellAndUnmarksFromAMarkedStart) {
    ASSERT_TRUE(fillBasket(
        {{kMaterialA, 1}, {kMaterialB, 1}, {kMaterialC, 1}, {kHealItem, 1}, {kMaterialA, 1}}));
    ItemSelect& w = makeWindow(basketRefs());
    w.setSelectMode(2, 10);
    idle();

    // Decide held on cell 0 past the drag delay, then three moves right.
    hold(scripted_pad::kConfirm, 20);
    for (int i = 0; i < 3; ++i) moveRight();
    release(scripted_pad::kConfirm);
    EXPECT_EQ(marks(), (std::vector<bool>{true, true, true, true, false}));
    EXPECT_EQ(w.cursorPosition(), 3);
    EXPECT_FALSE(w.isConfirmMode());

    // Moving back without decide changes nothing.
    for (int i = 0; i < 2; ++i) moveLeft();
    EXPECT_EQ(w.cursorPosition(), 1);
    EXPECT_EQ(marks(), (std::vector<bool>{true, true, true, true, false}));

    // Starting on a marked cell unmarks along the way.
    hold(scripted_pad::kConfirm, 20);
    // The decide on cell 1 unmarked it and the two moves unmark 2 and 3. Cell 0 was not visited
    // and keeps its mark.
    moveRight();
    moveRight();
    release(scripted_pad::kConfirm);
    EXPECT_EQ(marks(), (std::vector<bool>{true, false, false, false, false}));
}

// Calls dragSelect directly with a limit of 2. The window's maximum is 10, so only the limit
// passed in can stop the walk.
TEST_F(ItemSelectRulesTest, DragWithALimitStopsOnTheCellThatFillsIt) {
    ASSERT_TRUE(fillBasket(
        {{kMaterialA, 1}, {kMaterialB, 1}, {kMaterialC, 1}, {kHealItem, 1}, {kMaterialA, 1}}));
    ItemSelect& w = makeWindow(basketRefs());
    w.setSelectMode(2, 10);
    idle();
    hold(scripted_pad::kConfirm, 20);
    ASSERT_TRUE(w.entries()[0].selected);
    // A page move to cell 3 with room for two.
    cursorTo(3);
    // The walk would take cells 1, 2 and 3. Cell 1 makes the second mark, so it stops there, pulls
    // the cursor back from 3 to 1 and returns false.
    EXPECT_FALSE(w.dragSelect(0, 2));
    EXPECT_EQ(marks(), (std::vector<bool>{true, true, false, false, false}));
    EXPECT_EQ(w.cursorPosition(), 1);
    EXPECT_TRUE(w.isConfirmMode());
    // Already at the limit: nothing.
    ASSERT_TRUE(w.setConfirmMode(false));
    cursorTo(4);
    EXPECT_FALSE(w.dragSelect(1, 2));
    EXPECT_EQ(marks(), (std::vector<bool>{true, true, false, false, false}));
    release(scripted_pad::kConfirm);
    // Without decide held a move marks nothing.
    cursorTo(4);
    // The limit is off with -1, so the released button alone makes this call refuse.
    EXPECT_FALSE(w.dragSelect(3, -1));
    EXPECT_FALSE(w.entries()[4].selected);
}

TEST_F(ItemSelectRulesTest, CountInputFollowsTheCursorStackWithTheCapAt99) {
    struct Case {
        std::int32_t stack, selected;
        float value, maximum;
    };
    // Both numbers matter for the cap: 150 with 50 selected keeps its 50, while 150 with 120
    // selected is shown as 99. A stack of 99 needs no cap.
    const Case cases[] = {{150, 150, 99.0f, 99.0f}, {150, 120, 99.0f, 99.0f},
                          {150, 50, 50.0f, 99.0f},  {100, 100, 99.0f, 99.0f},
                          {99, 99, 99.0f, 99.0f},   {5, 3, 3.0f, 5.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stack " << c.stack << " selected " << c.selected);
        resetItemState();
        ASSERT_TRUE(fillBasket({{kMaterialA, c.stack}}));
        ItemSelect& w = makeWindow(basketRefs());
        w.setSelectMode(1, 1);
        // Any capacity other than 0 lets the count input run; -1 does so without limiting the
        // total.
        w.setCapacityTotal(-1, false);
        cursorTo(0);
        // The value 7 fits none of the cases, so the checks below can pass only if
        // updateCountInput wrote the range.
        w.countPad().setRange(7.0f, 0.0f, 7.0f, 1.0f, "");
        // Mark and count are written directly so that the case's count reaches the function
        // unchanged.
        w.entries()[0].selected = 1;
        w.entries()[0].selectedCount = c.selected;
        w.updateCountInput();
        EXPECT_EQ(w.countPad().m_value, c.value);
        EXPECT_EQ(w.countPad().m_maximumValue, c.maximum);
        EXPECT_EQ(w.countPad().m_minimumValue, 0.0f);
        EXPECT_TRUE(w.grid().isButtonEnabled(ItemSelect::kConfirmModeButton));
        EXPECT_FALSE(w.grid().isButtonEnabled(17));
    }
    // No capacity, or a single piece: the controller is left alone.
    for (const auto& [stack, capacity] : {std::pair{5, 0}, std::pair{1, 3}}) {
        resetItemState();
        ASSERT_TRUE(fillBasket({{kMaterialA, stack}}));
        ItemSelect& w = makeWindow(basketRefs());
        w.setCapacityTotal(capacity, false);
        cursorTo(0);
        w.countPad().setRange(7.0f, 0.0f, 7.0f, 1.0f, "");
        w.updateCountInput();
        EXPECT_EQ(w.countPad().m_value, 7.0f) << stack << " " << capacity;
    }
}

// Each pad step changes the count of the stack of 3 by one, and the expected counts follow from
// that.
TEST_F(ItemSelectRulesTest, EditedCountsSetTheSelectedCountAndZeroUnmarks) {
    ASSERT_TRUE(fillBasket({{kMaterialA, 3}, {kMaterialB, 1}}));
    ItemSelect& w = makeWindow(basketRefs());
    w.setSelectMode(1, 2);
    w.setCapacityTotal(-1, false);
    idle();
    pressDecide();
    ASSERT_TRUE(w.entries()[0].selected);
    EXPECT_EQ(w.entries()[0].selectedCount, 3);
    moveLeft();
    // Left changed the count and not the cursor, since counts are in use.
    EXPECT_EQ(w.cursorPosition(), 0);
    EXPECT_TRUE(w.entries()[0].selected);
    EXPECT_EQ(w.entries()[0].selectedCount, 2);
    EXPECT_EQ(w.selectedTotal(), 2);
    // From 2 the count goes to 1 and then to 0, which unmarks the stack and sets its count back to
    // 3.
    moveLeft();
    moveLeft();
    EXPECT_FALSE(w.entries()[0].selected);
    EXPECT_EQ(w.entries()[0].selectedCount, 3);
    // The count wraps past the stack to 0: still unmarked, its count the whole stack.
    moveRight();
    EXPECT_FALSE(w.entries()[0].selected);
    EXPECT_EQ(w.entries()[0].selectedCount, 3);
    // Lowering the count of an unmarked stack marks that many.
    moveLeft();
    EXPECT_TRUE(w.entries()[0].selected);
    EXPECT_EQ(w.entries()[0].selectedCount, 2);
    // A single piece has no count to edit.
    cursorTo(1);
    // editCount returns before it reads the controller, because the stack has only one piece.
    stepCount(+1);
    EXPECT_FALSE(w.entries()[1].selected);
}

TEST_F(ItemSelectRulesTest, EnforceLimitsUnselectsPastTheMaximumThenPastTheCapacity) {
    ASSERT_TRUE(fillBasket({{kMaterialA, 4}, {kMaterialB, 4}, {kMaterialC, 4}, {kHealItem, 4}}));
    ItemSelect& w = makeWindow(basketRefs());
    w.setSelectMode(2, 3);
    // Marks all four despite the maximum of 3, which gives enforceLimits something to trim.
    w.setAllSelected(true);
    w.enforceLimits();
    EXPECT_EQ(marks(), (std::vector<bool>{true, true, true, false}));

    // The maximum is raised above the number of stacks so that only the capacity can remove marks
    // in this half.
    w.setSelectMode(2, 10);
    w.setAllSelected(true);
    w.setCapacityTotal(6, false);
    w.enforceLimits();
    // The stack that crosses the capacity stays; those after it go.
    EXPECT_EQ(marks(), (std::vector<bool>{true, true, false, false}));
    // The unmarked stack still counts whole, as nothing cuts selected counts here.
    EXPECT_EQ(w.entries()[2].selectedCount, 4);
}

TEST_F(ItemSelectRulesTest, BulkOperationsSwitchIntoConfirmModeWhenTheSelectionIsDone) {
    // The trace prints these as numbers: 0 for BY_SERIAL up to 3 for NEW.
    enum Op { BY_SERIAL, PRESELECT, DISABLE, NEW };
    struct Case {
        Op op;
        std::int32_t mode, maximum;
        bool confirm;
    };
    // Mode 1 confirms only when the marks fill the maximum: one mark fills 1 but not 2 or 3, and
    // NEW makes two marks, which fill 2 but not 3. Mode 2 confirms with any mark and mode 0 never
    // does.
    const Case cases[] = {
        {BY_SERIAL, 1, 1, true},  {BY_SERIAL, 1, 2, false}, {BY_SERIAL, 2, 4, true},
        {BY_SERIAL, 0, 1, false}, {PRESELECT, 1, 1, true},  {PRESELECT, 1, 3, false},
        {DISABLE, 2, 4, true},    {DISABLE, 1, 2, false},   {NEW, 1, 2, true},
        {NEW, 1, 3, false},       {NEW, 2, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "op " << c.op << " mode " << c.mode << " max " << c.maximum);
        resetItemState();
        fillFour();
        numberSerials();
        ItemSelect& w = makeWindow(basketRefs());
        w.setSelectMode(c.mode, c.maximum);
        const std::vector<ItemRef> refs = basketRefs();
        switch (c.op) {
            case BY_SERIAL:
                w.selectBySerial({refs[2]});
                if (c.mode != 0) {
                    EXPECT_EQ(marks(), (std::vector<bool>{false, false, true, false}));
                    EXPECT_EQ(w.cursorPosition(), 2);
                }
                break;
            case PRESELECT:
                // Passes a copy of the record, so a match by address would fail; only the serial
                // can find the entry.
                w.preselectItems({*refs[1].item});
                EXPECT_EQ(marks(), (std::vector<bool>{false, true, false, false}));
                break;
            case DISABLE:
                // Disabling marks nothing itself, and confirm mode needs at least one marked
                // entry.
                w.entries()[0].setSelected(true);
                w.disableBySerial({refs[3]});
                EXPECT_EQ(w.entries()[3].valid, 0);
                // Only the selectable bit is left: the cursor may stand on the cell, but it cannot
                // be confirmed.
                EXPECT_EQ(w.grid().getCell(3, 0),
                          static_cast<std::uint8_t>(vantor::PAD_CELL_SELECTABLE));
                break;
            case NEW:
                // The stacks carry 100 to 103, so the last two count as new, the threshold itself
                // included.
                setNewItemThreshold(102);
                w.selectNew();
                EXPECT_EQ(marks(), (std::vector<bool>{false, false, true, true}));
                break;
        }
        EXPECT_EQ(w.isConfirmMode(), c.confirm);
        if (c.confirm) {
            EXPECT_FALSE(w.grid().isButtonEnabled(9));
            EXPECT_FALSE(w.grid().isButtonEnabled(10));
        }
    }
}

// Follows the valid flag through its whole cycle: disableBySerial sets it to 0, and clearSelection
// and selectBySerial each set it back to 1.
TEST_F(ItemSelectRulesTest, DisabledEntriesCannotBeMarkedUntilTheSelectionIsCleared) {
    fillFour();
    numberSerials();
    ItemSelect& w = makeWindow(basketRefs());
    w.setSelectMode(2, 4);
    const std::vector<ItemRef> refs = basketRefs();
    w.disableBySerial({refs[1]});
    // The bulk mark passes over entry 1, whose valid flag is 0.
    w.setAllSelected(true);
    EXPECT_EQ(marks(), (std::vector<bool>{true, false, true, true}));
    w.clearSelection();
    EXPECT_EQ(marks(), (std::vector<bool>{false, false, false, false}));
    EXPECT_EQ(w.entries()[1].valid, 1);
    // selectBySerial enables what it selects.
    w.disableBySerial({refs[1]});
    w.selectBySerial({refs[1]});
    EXPECT_TRUE(w.entries()[1].selected);
    EXPECT_EQ(w.entries()[1].valid, 1);
}

// With a filter the grid shows entries 0 and 2 only: positions map through the shown list.
TEST_F(ItemSelectRulesTest, CursorOperationsMapGridPositionsThroughTheShownList) {
    fillFour();
    numberSerials();
    ItemSelect& w = makeWindow(basketRefs());
    w.setSelectMode(2, 4);
    w.filter().category = 3;  // materials A and C
    w.applyFilter();
    ASSERT_EQ(w.shownList(), (std::vector<std::int32_t>{0, 2}));
    const std::vector<ItemRef> refs = basketRefs();

    // Material C is at grid position 1.
    w.selectBySerial({refs[2]});
    EXPECT_EQ(w.cursorPosition(), 1);
    EXPECT_EQ(w.cursorListIndex(), 2);
    EXPECT_EQ(marks(), (std::vector<bool>{false, false, true, false}));

    // The cursor is on grid position 1, which stands for entry 2. Using the position as an index
    // would have unmarked entry 1 instead.
    w.unselectCursor();
    EXPECT_EQ(marks(), (std::vector<bool>{false, false, false, false}));

    // Entry 1 is hidden by the filter, so it is marked directly; its index equals the cursor
    // position on purpose.
    w.entries()[1].setSelected(true);
    cursorTo(1);
    w.unselectCursor();
    EXPECT_TRUE(w.entries()[1].selected);  // not shown, not touched

    w.disableBySerial({refs[2]});
    // The changed cell is that of the grid position, 1, and not that of the entry index, 2.
    EXPECT_EQ(w.grid().getCell(1, 0), static_cast<std::uint8_t>(vantor::PAD_CELL_SELECTABLE));
    EXPECT_EQ(w.grid().getCell(2, 0) & vantor::PAD_CELL_CONFIRMABLE, 0);  // beyond the list

    // A hidden entry is marked but the cursor stays.
    cursorTo(0);
    // The hidden entry has no grid position, so placing the cursor does nothing.
    w.selectBySerial({refs[3]});
    EXPECT_TRUE(w.entries()[3].selected);
    EXPECT_EQ(w.cursorPosition(), 0);

    // toggleAt marks what the cell shows.
    w.clearSelection();
    EXPECT_TRUE(toggle(1));
    EXPECT_EQ(marks(), (std::vector<bool>{false, false, true, false}));
}

// Two of five pieces are taken: the stack keeps 3, and the entry's count follows to 3 with the
// mark still set.
TEST_F(ItemSelectRulesTest, ConsumeLeavesTheRestOfAPartlyTakenStackSelected) {
    ASSERT_TRUE(fillBasket({{kMaterialA, 5}}));
    ItemSelect& w = makeWindow(basketRefs());
    w.setSelectMode(1, 1);
    w.entries()[0].setSelected(true);
    w.entries()[0].selectedCount = 2;
    w.consumeSelected();
    ASSERT_EQ(w.entries().size(), 1u);
    EXPECT_EQ(vantor::itemBasket().slots()[0].count, 3);
    EXPECT_TRUE(w.entries()[0].selected);
    EXPECT_EQ(w.entries()[0].selectedCount, 3);
}

// The stack of 3 goes whole, the stack of 2 gives one piece, the third is unmarked, and the stack
// of 4 goes whole from a second box.
TEST_F(ItemSelectRulesTest, ConsumeTakesSelectedPiecesAndRemovesWholeStacks) {
    ASSERT_TRUE(fillBasket({{kMaterialA, 3}, {kMaterialB, 2}, {kMaterialC, 1}}));
    ASSERT_TRUE(fillBox(vantor::itemTempContainer(), {{kHealItem, 4}}));
    std::vector<ItemRef> refs = basketRefs();
    vantor::itemTempContainer().collectAll(refs);
    ItemSelect& w = makeWindow(refs);
    w.setSelectMode(2, 4);
    for (std::size_t i : {0u, 1u, 3u}) w.entries()[i].setSelected(true);
    w.entries()[1].selectedCount = 1;
    w.consumeSelected();

    vantor::ItemBasket& basket = vantor::itemBasket();
    ASSERT_EQ(basket.usedCount(), 2);
    // Removing slot 0 moved this stack down from slot 1. It is then found at the same list index,
    // so the loop must not skip it.
    EXPECT_EQ(basket.slots()[0].itemId, kMaterialB);
    EXPECT_EQ(basket.slots()[0].count, 1);
    EXPECT_EQ(basket.slots()[1].count, 1);
    EXPECT_EQ(vantor::itemTempContainer().usedCount(), 0);
    // The remaining entries name the stacks' new slots.
    ASSERT_EQ(w.entries().size(), 2u);
    EXPECT_EQ(w.entries()[0].slot, 0);
    // Compares addresses: the entry's pointer must have moved with its slot, or it would name the
    // neighbouring stack.
    EXPECT_EQ(w.entries()[0].item, &basket.slots()[0]);
    EXPECT_TRUE(w.entries()[0].selected);
    EXPECT_EQ(w.entries()[1].slot, 1);
    EXPECT_EQ(w.entries()[1].item, &basket.slots()[1]);
    EXPECT_EQ(w.shownList().size(), 2u);
}

TEST_F(ItemSelectRulesTest, AddToBoxUnselectsRefusals) {
    ASSERT_TRUE(fillBasket({{kMaterialA, 3}, {kMaterialB, 1}}));
    vantor::ItemContainer& container = vantor::itemContainer();
    // Small enough that the second stack finds no place after the first.
    container.setCapacity(2);
    ItemSelect& w = makeWindow(basketRefs());
    w.setSelectMode(2, 2);
    w.setAllSelected(true);
    // Kind 5 is no target, so the call returns before it touches an entry, and all marks are still
    // there for the next call.
    EXPECT_EQ(w.addSelectedToBox(5, false), -2);
    EXPECT_EQ(container.ItemBox::usedCount(), 0);
    // Still 0 although one stack is refused; only the cleared mark on entry 1 shows it.
    EXPECT_EQ(w.addSelectedToBox(1, false), 0);
    EXPECT_EQ(container.ItemBox::usedCount(), 2);
    EXPECT_TRUE(w.entries()[0].selected);
    EXPECT_FALSE(w.entries()[1].selected);
    // The basket is not changed by the add.
    EXPECT_EQ(vantor::itemBasket().usedCount(), 2);
}

TEST_F(ItemSelectRulesTest, RemoveEntryLeavesBattleItemsAndUnknownKindsAlone) {
    for (std::int32_t kind : {5, 6, 8}) {
        SCOPED_TRACE(kind);
        vantor::ItemInstance record = stack(kMaterialA, 2);
        ItemSelect& w = makeWindow({ItemRef(kind, 0, &record, false)});
        w.removeEntry(0);
        EXPECT_EQ(w.entries().size(), 1u);
        EXPECT_EQ(record.itemId, kMaterialA);
        // A marked entry makes both walks below ask for its removal again and again unless they
        // notice that the list did not shrink.
        w.entries()[0].setSelected(true);
        w.consumeSelected();  // stays, and the walk ends
        w.removeSelectedEntries();
        EXPECT_EQ(w.entries().size(), 1u);
    }
    // An entry over a record outside its box erases only itself.
    ASSERT_TRUE(fillNewItems({{kMaterialB, 1}, {kMaterialC, 1}}));
    vantor::ItemInstance product = stack(kHealItem, 1);
    std::vector<ItemRef> refs = newItemRefs();
    // Kind 7 and slot 0 match the first stack of the new-item box, but the pointer leads to the
    // local record. Only the pointer test in removeEntry tells them apart.
    refs.insert(refs.begin(), ItemRef(7, 0, &product, false));
    ItemSelect& mixed = makeWindow(refs);
    mixed.removeEntry(0);
    ASSERT_EQ(mixed.entries().size(), 2u);
    EXPECT_EQ(vantor::itemBoxGhost().usedCount(), 2);
    // No stack left the box, so the other entries must not step down a slot.
    EXPECT_EQ(mixed.entries()[0].slot, 0);
    EXPECT_EQ(mixed.entries()[0].item->itemId, kMaterialB);
    // A new item that is in the box leaves it; the one after moves down.
    mixed.removeEntry(0);
    ASSERT_EQ(mixed.entries().size(), 1u);
    EXPECT_EQ(vantor::itemBoxGhost().usedCount(), 1);
    EXPECT_EQ(mixed.entries()[0].slot, 0);
    EXPECT_EQ(mixed.entries()[0].item, &vantor::itemBoxGhost().slots()[0]);
    EXPECT_EQ(mixed.entries()[0].item->itemId, kMaterialC);

    // Out of range: nothing.
    fillFour();
    ItemSelect& w = makeWindow(basketRefs());
    w.removeEntry(-1);
    // The first index past the end, with four entries.
    w.removeEntry(4);
    EXPECT_EQ(w.entries().size(), 4u);
    EXPECT_EQ(vantor::itemBasket().usedCount(), 4);
}

// Two marked single pieces fit into the free slots, so the stacks are stored at once and the
// window keeps its step and source.
TEST_F(ItemSelectRulesTest, TakeNewItemsWithRoomStoresWholeStacks) {
    ASSERT_TRUE(fillNewItems({{kMaterialA, 1}, {kMaterialB, 1}, {kMaterialC, 1}}));
    ItemSelect& w = makeWindow(newItemRefs());
    w.setSource(9);
    w.setSelectMode(2, 3);
    w.entries()[0].setSelected(true);
    w.entries()[2].setSelected(true);
    w.takeNewItems();
    vantor::ItemBasket& basket = vantor::itemBasket();
    ASSERT_EQ(basket.usedCount(), 2);
    EXPECT_EQ(basket.slots()[0].itemId, kMaterialA);
    EXPECT_EQ(basket.slots()[1].itemId, kMaterialC);
    EXPECT_EQ(w.currentStep(), ItemSelect::STEP_BROWSE);
    EXPECT_EQ(w.sourceKind(), 9);

    // Only source 9 takes anything.
    resetItemState();
    ASSERT_TRUE(fillNewItems({{kMaterialA, 1}}));
    ItemSelect& other = makeWindow(newItemRefs());
    other.setSource(7);
    other.setSelectMode(2, 1);
    other.entries()[0].setSelected(true);
    other.takeNewItems();
    EXPECT_EQ(vantor::itemBasket().usedCount(), 0);
}

TEST_F(ItemSelectRulesTest, TakeNewItemsWithoutRoomListsBasketAndNewItemsNewestFirst) {
    vantor::ItemBasket& basket = vantor::itemBasket();
    // Two of three slots are filled, so one is free for the three marked pieces.
    basket.setCapacity(3);
    ASSERT_TRUE(fillBasket({{kMaterialA, 1}, {kMaterialB, 1}}));
    ASSERT_TRUE(fillNewItems({{kMaterialC, 1}, {kHealItem, 1}, {kMaterialA, 1}, {kMaterialB, 1}}));
    ItemSelect& w = makeWindow(newItemRefs());
    w.setSource(9);
    w.setSelectMode(2, 4);
    for (std::size_t i : {0u, 1u, 2u}) w.entries()[i].setSelected(true);
    // Copied before the call, because takeNewItems empties the box and rebuilds the entries these
    // values come from.
    const std::int16_t serials[] = {w.entries()[0].item->serial, w.entries()[1].item->serial,
                                    w.entries()[2].item->serial};
    // Puts the window into confirm mode first, so that the check below shows takeNewItems leaving
    // it.
    ASSERT_TRUE(w.setConfirmMode(true));
    w.takeNewItems();

    EXPECT_EQ(basket.usedCount(), 2);  // nothing stored yet
    EXPECT_EQ(w.sourceKind(), 0);
    EXPECT_EQ(w.selectMode(), 1);
    EXPECT_EQ(w.maximum(), 2);  // three taken, one free slot
    EXPECT_EQ(w.capacity(), -1);
    EXPECT_FALSE(w.isConfirmMode());
    EXPECT_EQ(w.getResult(), ItemSelect::RESULT_NONE);
    EXPECT_EQ(w.currentStep(), ItemSelect::STEP_BASKET_FULL);

    // The new-item box now holds exactly the taken stacks; newest first, then the basket.
    ASSERT_EQ(vantor::itemBoxGhost().usedCount(), 3);
    ASSERT_EQ(w.entries().size(), 5u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(w.entries()[i].boxKind, 7) << i;
        // Later items carry higher serials, so newest first reverses the order: index 0 holds the
        // third serial.
        EXPECT_EQ(w.entries()[i].item->serial, serials[2 - i]) << i;
        EXPECT_FALSE(w.entries()[i].selected);
    }
    EXPECT_EQ(w.entries()[3].boxKind, 0);
    EXPECT_EQ(w.entries()[4].boxKind, 0);
    EXPECT_EQ(w.shownList().size(), 5u);
}

TEST_F(ItemSelectRulesTest, RegisterKnowledgeCoversTheShownEntries) {
    ASSERT_TRUE(fillBasket({{kMaterialA, 1}, {kMaterialB, 1}, {kMaterialC, 1}}));
    vantor::ItemBasket& basket = vantor::itemBasket();
    // Gives the shown stack a trait, to see that knowledge is recorded for traits as well as for
    // the item.
    basket.slots()[0].traits[0] = 3;
    // Both marks start at 1, so clearing the first and keeping the second separates shown from
    // hidden.
    basket.slots()[0].mark = 1;
    basket.slots()[1].mark = 1;
    ItemSelect& w = makeWindow(basketRefs());
    w.filter().category = 3;  // materials A and C shown
    w.applyFilter();
    w.registerKnowledge();
    // The final value is 10 and not 5, because the record step runs after the first raise.
    EXPECT_EQ(getItemKnowledge(kMaterialA), 10);
    EXPECT_EQ(getItemKnowledge(kMaterialC), 10);
    EXPECT_EQ(getPotentialKnowledge(3), 10);
    EXPECT_EQ(basket.slots()[0].mark, 0);
    // Not shown: untouched.
    EXPECT_EQ(getItemKnowledge(kMaterialB), 0);
    EXPECT_EQ(basket.slots()[1].mark, 1);
}

TEST_F(ItemSelectRulesTest, SwapIntoBasketReplacesTheMarkedBasketStacks) {
    vantor::ItemBasket& basket = vantor::itemBasket();
    ASSERT_TRUE(fillBasket({{kMaterialA, 1}, {kMaterialB, 1}, {kMaterialC, 1}}));
    ASSERT_TRUE(fillNewItems({{kHealItem, 1}}));
    std::vector<ItemRef> refs = basketRefs();
    const std::vector<ItemRef> fresh = newItemRefs();
    refs.insert(refs.end(), fresh.begin(), fresh.end());
    ItemSelect& w = makeWindow(refs);
    w.setSelectMode(1, 1);
    w.entries()[1].setSelected(true);
    w.entries()[3].setSelected(true);  // a new item: not a basket slot
    // The references lead into the new-item box, so removing stacks from the basket does not move
    // what they point to.
    w.swapIntoBasket(fresh);
    ASSERT_EQ(basket.usedCount(), 3);
    EXPECT_EQ(basket.slots()[0].itemId, kMaterialA);
    // The third stack moved down into the freed slot before the new item was added behind it.
    EXPECT_EQ(basket.slots()[1].itemId, kMaterialC);
    EXPECT_EQ(basket.slots()[2].itemId, kHealItem);
}

TEST_F(ItemSelectRulesTest, CollectUnselectedNewLeavesOutTheMarkedNewItems) {
    ASSERT_TRUE(fillBasket({{kMaterialA, 1}}));
    ASSERT_TRUE(fillNewItems({{kMaterialA, 1}, {kMaterialB, 1}, {kMaterialC, 1}}));
    std::vector<ItemRef> refs = basketRefs();
    const std::vector<ItemRef> fresh = newItemRefs();
    refs.insert(refs.end(), fresh.begin(), fresh.end());
    ItemSelect& w = makeWindow(refs);
    w.setSelectMode(2, 4);
    // Shares slot 0 with the first new item, so a comparison without the box kind would wrongly
    // leave that item out.
    w.entries()[0].setSelected(true);  // basket slot 0: not a new item
    w.entries()[2].setSelected(true);  // new item slot 1
    // Filled beforehand to show that the function replaces the contents instead of adding to them.
    std::vector<ItemRef> out(5);
    EXPECT_EQ(w.collectUnselectedNew(out), 2);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].slot, 0);
    EXPECT_EQ(out[1].slot, 2);
    EXPECT_EQ(out[1].item->itemId, kMaterialC);
}

TEST_F(ItemSelectRulesTest, ImportantItemsCannotBeMarkedInTheBasketFullStep) {
    // The single slot is taken by the stack below, so nothing is free and takeNewItems has to ask.
    vantor::itemBasket().setCapacity(1);
    ASSERT_TRUE(fillBasket({{kMaterialA, 1}}));
    ASSERT_TRUE(fillNewItems({{kImportantItem, 1}, {kMaterialB, 1}, {kMaterialC, 1}}));
    ItemSelect& w = makeWindow(newItemRefs());
    w.setSource(9);
    w.setSelectMode(2, 3);
    // Outside the discard and basket-full steps the important item takes a mark.
    EXPECT_TRUE(toggle(0));
    EXPECT_TRUE(toggle(1));
    EXPECT_TRUE(toggle(2));
    w.takeNewItems();
    // The key needs no basket slot: two pieces are over.
    EXPECT_EQ(w.maximum(), 2);
    ASSERT_EQ(w.currentStep(), ItemSelect::STEP_BASKET_FULL);
    for (std::size_t i = 0; i < w.entries().size(); ++i) {
        // The list was sorted by takeNewItems, so the grid position is looked up for each entry
        // rather than assumed.
        const std::int32_t position = w.positionOfEntry(static_cast<std::int32_t>(i));
        ASSERT_GE(position, 0);
        const bool important = w.entries()[i].item->itemId == kImportantItem;
        EXPECT_EQ(toggle(position), !important) << i;
        EXPECT_EQ(w.entries()[i].selected != 0, !important) << i;
        // Without this the two allowed marks would be used up and a third ordinary stack would be
        // refused for the wrong reason.
        w.entries()[i].setSelected(false);
    }
}

// The lock outlives a trip through confirm mode, which switches the same two buttons.
TEST_F(ItemSelectRulesTest, PageAndConfirmButtonLocks) {
    fillFour();
    ItemSelect& w = makeWindow(basketRefs());
    w.setPageButtonsDisabled(true);
    EXPECT_TRUE(w.pageButtonsLocked());
    EXPECT_FALSE(w.grid().isButtonEnabled(9));
    EXPECT_FALSE(w.grid().isButtonEnabled(10));
    // Leaving confirm mode keeps locked page buttons off.
    w.setSelectMode(2, 4);
    // Confirm mode needs at least one marked entry.
    ASSERT_TRUE(toggle(0));
    ASSERT_TRUE(w.setConfirmMode(true));
    ASSERT_TRUE(w.setConfirmMode(false));
    EXPECT_FALSE(w.grid().isButtonEnabled(9));
    w.setPageButtonsDisabled(false);
    // Lifting the lock enables the buttons directly, without another change of confirm mode.
    EXPECT_TRUE(w.grid().isButtonEnabled(10));

    w.setConfirmButtonDisabled(true);
    EXPECT_TRUE(w.decideLocked());
    EXPECT_FALSE(w.grid().isButtonEnabled(vantor::PAD_CONFIRM));
    w.setConfirmButtonDisabled(false);
    EXPECT_TRUE(w.grid().isButtonEnabled(vantor::PAD_CONFIRM));
}

}  // namespace item_select_rules_test
