// Tests of the item selection window's life cycle, configuration, browse and detail steps, frame
// order and reads.
#include "widgets/items/item_select.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "save/state/event_state.h"
#include "ui/anim/ui_anim_ctrl.h"
#include "widgets/balloon/balloon.h"
#include "widgets/choice/balloon_select.h"
#include "widgets/items/item_info.h"
#include "widgets/items/item_select_test_support.h"

namespace item_select_core_test {

using item_select_test::ItemSelectTest;
using item_select_test::kAttackItem;
using item_select_test::kBook;
using item_select_test::kHealItem;
using item_select_test::kImportantItem;
using item_select_test::kMaterialA;
using item_select_test::kMaterialB;
using item_select_test::kMaterialC;

// A detail window whose state the test drives.
class DrivenItemInfo : public ItemInfo {
public:
    // The base constructor runs with fixed arguments, and `enabled` is set by hand so the detail
    // window counts as usable from the start of each test.
    DrivenItemInfo() : ItemInfo(nullptr, 0, false, ItemInfo::kLayoutPath) { enabled = true; }
    // Returns the plain field, so one assignment makes the detail window busy (nonzero) or free
    // (0) from the next frame on.
    std::int32_t getState() override { return state; }
    // Replaces the base class's input handling with a counter, so the pad cannot change this
    // detail window and a test can tell how often the selection window passed input on.
    bool updateInput() override {
        ++inputCalls;
        return true;
    }
    std::int32_t state = 0;
    // Runs on for the life of the object; a test that wants the calls of one frame sets it to 0
    // first.
    int inputCalls = 0;
};

// Exposes the box table.
class BoxTableSelect : public ItemSelect {
public:
    BoxTableSelect() : ItemSelect(false) {}
    // Static, so the table can be checked without building a window.
    static vantor::ItemBox* box(std::int32_t kind) { return boxOfKind(kind); }
};

// Adds a driven detail window and cleared event flags to the item fixture. The base owns the
// selection window and this class owns `info`; the selection window gets only a raw pointer to it,
// which sets the order in TearDown.
class ItemSelectCoreTest : public ItemSelectTest {
protected:
    void SetUp() override {
        ItemSelectTest::SetUp();
        // An ASSERT that fails in the base SetUp returns only from that function, so the failure
        // has to be checked here before going on.
        if (HasFatalFailure()) return;
        // The flags are global event state, so each test starts with all of them at 0, and a test
        // that needs an event sets its flag itself.
        for (std::uint8_t& flag : eventProgress().execFlag) flag = 0;
    }
    void TearDown() override {
        for (std::uint8_t& flag : eventProgress().execFlag) flag = 0;
        // The selection window goes before `info` because attachItemInfo gave it a raw pointer.
        // The base TearDown resets the window too, but that would come after `info` is gone; here
        // its second reset finds an empty pointer.
        window.reset();
        info.reset();
        ItemSelectTest::TearDown();
    }

    // Matches a whole recorded line, not a part of it. The record keeps growing, so tests clear
    // `sounds` just before the step they check.
    bool played(const std::string& line) const {
        return std::find(sounds.begin(), sounds.end(), line) != sounds.end();
    }
    // A window over three basket stacks (Material A 5, Material B 3, Bomb 2).
    ItemSelect& basketWindow() {
        // EXPECT and not ASSERT: ASSERT returns without a value, which does not compile in a
        // function that returns a reference.
        EXPECT_TRUE(fillBasket({{kMaterialA, 5}, {kMaterialB, 3}, {kAttackItem, 2}}));
        // The entries point at the basket's own stacks, so a later change to a slot is seen
        // through the window without a new setItems.
        return makeWindow(basketRefs());
    }

    // A derived class's members are destroyed before those of its base, so without the resets in
    // TearDown this object would go before the window that points at it.
    std::unique_ptr<DrivenItemInfo> info;
};

TEST_F(ItemSelectCoreTest, ANewWindowStartsBrowsingWithItsDefaults) {
    // Any value other than -1 will do: it shows that the constructor resets this static member,
    // which would otherwise carry over from an earlier window.
    ItemSelect::sortCategory = 12;
    // Built directly, since makeWindow also sets a list, shows the window and sets `drawn`, which
    // would hide the defaults checked here.
    ItemSelect w(false);
    EXPECT_EQ(w.currentStep(), ItemSelect::STEP_BROWSE);
    EXPECT_EQ(w.getResult(), ItemSelect::RESULT_NONE);
    EXPECT_EQ(w.cursorPosition(), 0);
    EXPECT_EQ(w.grid().m_cursorColumn, 0);
    EXPECT_EQ(w.grid().m_cursorRow, 0);
    EXPECT_EQ(w.grid().m_columns, ItemSelect::kColumns);
    EXPECT_EQ(w.grid().m_pageSize, ItemSelect::kVisibleRows);
    EXPECT_EQ(w.selectMode(), 0);
    EXPECT_EQ(w.maximum(), 1);
    EXPECT_EQ(w.capacity(), 0);
    EXPECT_EQ(w.listKind(), 0);
    EXPECT_EQ(w.sourceKind(), 0);
    EXPECT_EQ(w.likedBy, -1);
    EXPECT_EQ(w.x(), ItemSelect::kStartX);
    EXPECT_EQ(w.y(), ItemSelect::kStartY);
    EXPECT_EQ(ItemSelect::sortCategory, -1);
    EXPECT_TRUE(w.cursorHighlight);
    EXPECT_TRUE(w.decideSound);
    EXPECT_FALSE(w.isActive());
    EXPECT_FALSE(w.drawn);
    EXPECT_EQ(w.cursorItem(), nullptr);
    EXPECT_EQ(w.cursorItem2(), nullptr);
    EXPECT_EQ(w.cursorListIndex(), -1);

    // Grid buttons: 1 and 2 with their labels, 7 and 26 on, 20 and 0 off; tab bar button 0 off.
    const vantor::VNPadController& grid = w.grid();
    EXPECT_TRUE(grid.isButtonEnabled(1));
    EXPECT_TRUE(grid.isButtonEnabled(2));
    EXPECT_TRUE(grid.isButtonEnabled(7));
    EXPECT_TRUE(grid.isButtonEnabled(26));
    EXPECT_FALSE(grid.isButtonEnabled(20));
    EXPECT_FALSE(grid.isButtonEnabled(0));
    EXPECT_FALSE(w.tabBar().isButtonEnabled(0));

    // The layout, "top" placed, "tab_top" handed to the tab bar.
    ASSERT_NE(w.layout(), nullptr);
    vantor::UINode* top = w.layout()->getRoot()->findNode("top");
    ASSERT_NE(top, nullptr);
    EXPECT_FLOAT_EQ(top->position.x, 75.0f);
    EXPECT_FLOAT_EQ(top->position.y, 216.0f);
    EXPECT_NE(w.tabBar().tabTop, nullptr);
    EXPECT_EQ(w.tabBar().tabTop, w.layout()->getRoot()->findNode("tab_top"));

    // The sort list: six options valued 0..5, six rows, opened, inactive and hidden.
    BalloonSelect* sort = w.sortList();
    ASSERT_NE(sort, nullptr);
    EXPECT_EQ(sort->options(), (std::vector<std::string>{"Obtained", "Encyclopedia", "Value",
                                                         "Quality", "Count", "Size"}));
    EXPECT_TRUE(sort->isOpen());
    EXPECT_FALSE(sort->isActive());
    EXPECT_FALSE(sort->isShown());
    EXPECT_EQ(sort->visibleRows(), 6);
    // The values equal the row numbers, so row 4 ("Count") has to give 4.
    sort->setCursor(4);
    EXPECT_EQ(sort->getSelectedValue(), 4);
    ASSERT_NE(w.confirmList(), nullptr);
    // The confirm list exists from the start but stays empty until someone calls setOptions on it.
    EXPECT_EQ(w.confirmList()->getOptionCount(), 0u);
    EXPECT_EQ(w.submenuList(), nullptr);
    ASSERT_NE(w.balloon(), nullptr);
    EXPECT_EQ(w.balloon()->getState(), Balloon::STATE_IDLE);
    EXPECT_EQ(w.filterLayout(), nullptr);
    EXPECT_EQ(w.clipWindow(), nullptr);
}

TEST_F(ItemSelectCoreTest, ConstructionFadesInOnlyWhenAsked) {
    ItemSelect still(false);
    EXPECT_FALSE(still.isFading());
    EXPECT_TRUE(still.isHidden());
    EXPECT_FALSE(still.isFadedIn());

    ItemSelect fading(true);
    EXPECT_TRUE(fading.isFading());
    EXPECT_FALSE(fading.isHidden());
    EXPECT_TRUE(fading.isFadedIn());
}

TEST_F(ItemSelectCoreTest, FadesPlayForwardAndBackAndFollowTheDetailWindow) {
    ItemSelect& w = makeWindow();
    info = std::make_unique<DrivenItemInfo>();
    // From here on fadeIn and fadeOut also show and hide the detail window.
    w.attachItemInfo(info.get());
    EXPECT_EQ(w.itemInfo(), info.get());

    w.fadeIn();
    EXPECT_TRUE(w.isFading());
    EXPECT_FALSE(w.isHidden());
    EXPECT_TRUE(info->isShown());
    // One controller serves both directions: fadeIn plays it forward and fadeOut plays the same
    // one with `reverse` set, so this pointer is used again below.
    vantor::UIAnimCtrl* ctrl = w.layout()->findAnimCtrl("fade_in");
    ASSERT_NE(ctrl, nullptr);
    EXPECT_FALSE(ctrl->reverse);
    // Twenty frames are enough for the fade to run to its end.
    idle(20);
    EXPECT_FALSE(w.isFading());
    EXPECT_FALSE(w.isHidden());

    w.fadeOut();
    EXPECT_TRUE(ctrl->reverse);
    EXPECT_TRUE(w.isFading());
    EXPECT_FALSE(w.isHidden()) << "still playing";
    // The detail window is hidden as soon as fadeOut is called, while the selection window counts
    // as hidden only once the reversed animation has ended.
    EXPECT_FALSE(info->isShown());
    idle(20);
    EXPECT_FALSE(w.isFading());
    EXPECT_TRUE(w.isHidden());
}

TEST_F(ItemSelectCoreTest, DecideInSelectMode0GivesTheStackUnderTheCursor) {
    ItemSelect& w = basketWindow();
    ASSERT_EQ(w.shownList().size(), 3u);
    idle();
    moveRight();
    // A cursor move is reported as handled, so a caller must compare with RESULT_DECIDED and not
    // just test for a result other than RESULT_NONE.
    EXPECT_EQ(w.getResult(), ItemSelect::RESULT_HANDLED);
    EXPECT_EQ(w.cursorPosition(), 1);
    sounds.clear();
    pressDecide();
    EXPECT_EQ(w.getResult(), ItemSelect::RESULT_DECIDED);
    // Compares addresses: the window hands out the basket's own stack, not a copy, so writing
    // through this pointer changes the basket.
    EXPECT_EQ(w.cursorItem2(), &vantor::itemBasket().slots()[1]);
    EXPECT_EQ(w.cursorItem2()->itemId, kMaterialB);
    EXPECT_EQ(w.cursorListIndex(), 1);
    EXPECT_EQ(w.selectedEntryCount(), 0) << "select mode 0 marks nothing";
    EXPECT_TRUE(played("playSe 256"));
    EXPECT_FALSE(w.isCancelled());

    // Without the decide sound the same decide is silent.
    w.decideSound = false;
    // Drops the sound of the first decide, which would otherwise still be found.
    sounds.clear();
    pressDecide();
    EXPECT_EQ(w.getResult(), ItemSelect::RESULT_DECIDED);
    EXPECT_FALSE(played("playSe 256"));
}

TEST_F(ItemSelectCoreTest, SetShownOnAnActiveWindowOnlyResetsTheResult) {
    ItemSelect& w = basketWindow();
    idle();
    pressDecide();
    ASSERT_EQ(w.getResult(), ItemSelect::RESULT_DECIDED);
    idle();
    ASSERT_FALSE(w.isDirty());
    vantor::UINode* feed = cabinetNode("top/feed");
    ASSERT_NE(feed, nullptr);
    EXPECT_TRUE(feed->isVisible());
    // Decides once more so that setShown meets a window that is clean and has a result to reset;
    // the two assertions below hold that starting point.
    pressDecide();
    ASSERT_EQ(w.getResult(), ItemSelect::RESULT_DECIDED);
    ASSERT_FALSE(w.isDirty());

    w.setShown(true);
    EXPECT_EQ(w.getResult(), ItemSelect::RESULT_NONE);
    EXPECT_TRUE(w.isActive());
    EXPECT_FALSE(w.isDirty()) << "unchanged: nothing more";

    w.setShown(false);
    EXPECT_FALSE(w.isActive());
    EXPECT_TRUE(w.isDirty());
    // The feed node is hidden within setShown itself, with no frame in between.
    EXPECT_FALSE(feed->isVisible());
    // An inactive window takes no input: decide leaves the result at -1.
    pressDecide();
    EXPECT_EQ(w.getResult(), ItemSelect::RESULT_NONE);

    // Forced: the same value still marks the window dirty.
    idle();
    ASSERT_FALSE(w.isDirty());
    // The second argument forces the work even though the value is the same; without it, as the
    // setShown(true) above shows, an unchanged value leaves the window clean.
    w.setShown(false, true);
    EXPECT_TRUE(w.isDirty());
}

TEST_F(ItemSelectCoreTest, SetItemsTurnsConfirmOnOnlyForAShownList) {
    ASSERT_TRUE(fillBasket({{kMaterialA, 5}, {kHealItem, 1}}));
    ItemSelect& w = makeWindow();
    EXPECT_EQ(w.listKind(), 4);
    EXPECT_FALSE(w.tabMode());
    EXPECT_TRUE(w.shownList().empty());
    EXPECT_FALSE(w.grid().isButtonEnabled(1));
    idle();
    EXPECT_FALSE(w.grid().isButtonEnabled(1)) << "browsing an empty list";
    EXPECT_EQ(w.cursorItem(), nullptr);
    pressDecide();
    EXPECT_EQ(w.getResult(), ItemSelect::RESULT_NONE);

    // The list is replaced on a window already in use, and the buttons follow at once, without
    // waiting for a frame.
    w.setItems(basketRefs());
    EXPECT_EQ(w.entries().size(), 2u);
    EXPECT_EQ(w.shownList().size(), 2u);
    EXPECT_TRUE(w.grid().isButtonEnabled(1));
    EXPECT_TRUE(w.grid().isButtonEnabled(0));
    ASSERT_NE(w.cursorItem2(), nullptr);
    EXPECT_EQ(w.cursorItem2()->itemId, kMaterialA);

    // A new list puts the cursor back at (0, 0).
    moveRight();
    ASSERT_EQ(w.cursorPosition(), 1);
    w.setItems(basketRefs());
    EXPECT_EQ(w.cursorPosition(), 0);
    EXPECT_FALSE(w.isConfirmMode());

    w.setItems({});
    EXPECT_FALSE(w.grid().isButtonEnabled(1));
}

TEST_F(ItemSelectCoreTest, ANewListLeavesConfirmModeWithoutUnmarkingIt) {
    ItemSelect& w = basketWindow();
    // With a maximum of 1 in select mode 1, a single decide leads straight into confirm mode;
    // select mode 2 below needs its own button for that.
    w.setSelectMode(1, 1);
    idle();
    pressDecide();
    ASSERT_TRUE(w.isConfirmMode());

    std::vector<vantor::ItemRef> marked = basketRefs();
    // The mark is set on the copied entry, before the window gets the list.
    marked[0].setSelected(true);
    w.setItems(marked);
    EXPECT_FALSE(w.isConfirmMode());
    EXPECT_EQ(w.cursorPosition(), 0);
    // The cursor is back on entry 0, so if leaving confirm mode unmarked the entry under the
    // cursor it would hit exactly this mark, and the count below would be 0.
    EXPECT_TRUE(w.entries()[0].selected) << "the list's own mark under the cursor stays";
    EXPECT_EQ(w.selectedEntryCount(), 1);
}

TEST_F(ItemSelectCoreTest, FillFromBoxesListsBasketThenContainerPerId) {
    // Material B is stored first on purpose: the expected order A, B can then come only from the
    // id list passed in, not from the slot order.
    ASSERT_TRUE(fillBasket({{kMaterialB, 1}, {kMaterialA, 2}}));
    ASSERT_TRUE(fillContainer({{kMaterialA, 3}, {kMaterialB, 4}, {kHealItem, 5}}));
    ItemSelect& w = makeWindow();
    struct Case {
        bool basket, container;
        std::vector<std::pair<std::int32_t, std::int32_t>> expected;  // (box kind, count)
    };
    // With both boxes on, Material A gives basket 2 then container 3, and Material B gives basket
    // 1 then container 4. The heal item is in the container but not in the id list, so it does not
    // appear.
    const Case cases[] = {
        {true, true, {{0, 2}, {1, 3}, {0, 1}, {1, 4}}},
        {true, false, {{0, 2}, {0, 1}}},
        {false, true, {{1, 3}, {1, 4}}},
        {false, false, {}},
    };
    for (const Case& c : cases) {
        // Each call replaces the entries of the one before, which is why a single window can run
        // all cases; the return value is the number of entries listed.
        const std::int32_t n = w.fillFromBoxes({kMaterialA, kMaterialB}, c.basket, c.container);
        std::vector<std::pair<std::int32_t, std::int32_t>> got;
        for (const vantor::ItemRef& e : w.entries()) got.emplace_back(e.boxKind, e.item->count);
        EXPECT_EQ(got, c.expected) << c.basket << c.container;
        EXPECT_EQ(n, static_cast<std::int32_t>(c.expected.size()));
        EXPECT_EQ(w.listKind(), 4);
        EXPECT_EQ(w.cursorPosition(), 0);
    }
}

TEST_F(ItemSelectCoreTest, CancelEndsBrowsingButOnlyLeavesConfirmMode) {
    ItemSelect& w = basketWindow();
    idle();
    pressCancel();
    EXPECT_EQ(w.getResult(), ItemSelect::RESULT_CANCELLED);
    EXPECT_TRUE(w.isCancelled());
    // Cancel is only reported: the step stays at browse, and what happens to the window is left to
    // the caller.
    EXPECT_EQ(w.currentStep(), ItemSelect::STEP_BROWSE);

    // Select mode 2: mark one, enter confirm mode by button 11, then cancel.
    w.setSelectMode(2, 3);
    // The window is still active, so this call just clears the cancelled result of the first part.
    w.setShown(true);
    idle();
    pressDecide();
    ASSERT_EQ(w.selectedEntryCount(), 1);
    idle();
    press(ItemSelect::kConfirmModeButton);
    ASSERT_TRUE(w.isConfirmMode());
    pressCancel();
    EXPECT_EQ(w.getResult(), ItemSelect::RESULT_HANDLED);
    EXPECT_FALSE(w.isConfirmMode());
    EXPECT_FALSE(w.isCancelled());
    EXPECT_EQ(w.currentStep(), ItemSelect::STEP_BROWSE);
}

TEST_F(ItemSelectCoreTest, ButtonThreeOpensTheSubmenuOrTheSortList) {
    struct Case {
        bool submenu, sort;
        std::int32_t step;
    };
    // The submenu wins when both are enabled; with neither, the button leaves the step alone and
    // makes no sound.
    const Case cases[] = {
        {false, false, ItemSelect::STEP_BROWSE},
        {false, true, ItemSelect::STEP_SORT},
        {true, false, ItemSelect::STEP_SUBMENU},
        {true, true, ItemSelect::STEP_SUBMENU},
    };
    EXPECT_TRUE(fillBasket({{kMaterialA, 5}, {kMaterialB, 3}}));
    for (const Case& c : cases) {
        // Each case needs a new window because the one before may be left in its sort or submenu
        // step. makeWindow destroys the old window, so a reference to it must not be used
        // afterwards.
        ItemSelect& w = makeWindow(basketRefs());
        w.submenuEnabled = c.submenu;
        w.sortEnabled = c.sort;
        idle();
        sounds.clear();
        press(ItemSelect::kSortButton);
        EXPECT_EQ(w.currentStep(), c.step) << c.submenu << c.sort;
        EXPECT_EQ(played("playSe 260"), c.step != ItemSelect::STEP_BROWSE) << c.submenu << c.sort;
    }

    // Nothing shown and no filter: the button does nothing.
    ItemSelect& empty = makeWindow();
    // Sorting is enabled here, so the empty list is the one thing that keeps the button from
    // working.
    empty.sortEnabled = true;
    idle();
    press(ItemSelect::kSortButton);
    EXPECT_EQ(empty.currentStep(), ItemSelect::STEP_BROWSE);
}

TEST_F(ItemSelectCoreTest, ABusyDetailWindowTakesTheInputUntilItsStateIsZero) {
    ItemSelect& w = basketWindow();
    info = std::make_unique<DrivenItemInfo>();
    w.attachItemInfo(info.get());
    idle();
    ASSERT_EQ(w.currentStep(), ItemSelect::STEP_BROWSE);
    EXPECT_EQ(info->item().itemId, kMaterialA) << "the detail window follows the cursor";
    EXPECT_EQ(info->mode(), 1);

    info->state = 1;
    // The idle frame above may already have passed input on, so the count restarts here.
    info->inputCalls = 0;
    // The push arrives in the first frame in which the detail window is busy, so the state has to
    // be looked at before the grid reads the pad.
    moveRight();
    EXPECT_EQ(w.currentStep(), ItemSelect::STEP_DETAIL);
    EXPECT_EQ(w.cursorPosition(), 0) << "the grid takes no input";
    EXPECT_EQ(info->inputCalls, 1) << "only the detail window's input runs";
    moveRight();
    pressDecide();
    EXPECT_EQ(w.currentStep(), ItemSelect::STEP_DETAIL);
    EXPECT_EQ(w.cursorPosition(), 0);
    EXPECT_EQ(info->mode(), 1) << "page turning in step 7";

    info->state = 0;
    // This frame only returns to browsing; the next push is the first one the grid gets again.
    idle();
    EXPECT_EQ(w.currentStep(), ItemSelect::STEP_BROWSE);
    moveRight();
    EXPECT_EQ(w.cursorPosition(), 1);
    EXPECT_EQ(info->item().itemId, kMaterialB);
}

TEST_F(ItemSelectCoreTest, TheDetailWindowsPageModeFollowsTheWindow) {
    ItemSelect& w = basketWindow();
    info = std::make_unique<DrivenItemInfo>();
    w.attachItemInfo(info.get());
    idle();
    EXPECT_EQ(info->mode(), 1);
    w.cursorHighlight = false;
    idle();
    EXPECT_EQ(info->mode(), 0);
    w.cursorHighlight = true;
    idle();
    EXPECT_EQ(info->mode(), 1);
    // A marked stack of 5 under a capacity keeps the page button for its count.
    w.setSelectMode(2, 3);
    w.setCapacityTotal(20, false);
    // Marks the entry directly, without a decide. It is the Material A stack of 5, which is what
    // makes its count adjustable here.
    w.entries()[0].setSelected(true);
    idle();
    EXPECT_EQ(info->mode(), 0);
    // The entry stays marked; taking the capacity away is enough to bring page turning back.
    w.setCapacityTotal(0, false);
    idle();
    EXPECT_EQ(info->mode(), 1);
    w.setShown(false);
    idle();
    EXPECT_EQ(info->mode(), 0);
}

TEST_F(ItemSelectCoreTest, TheConfirmListAnswersUnlessTheDetailWindowIsBusy) {
    ItemSelect& w = basketWindow();
    BalloonSelect* list = w.confirmList();
    list->setOptions({"Yes", "No"}, "", true);
    idle(3);
    // No detail window attached: the dialog still takes its answer.
    pressDecide();
    EXPECT_EQ(list->result, BalloonSelect::RESULT_DECIDED);

    info = std::make_unique<DrivenItemInfo>();
    w.attachItemInfo(info.get());
    // New options must also clear the earlier answer, or the RESULT_NONE check below would still
    // see the decide from the first part.
    list->setOptions({"Yes", "No"}, "", true);
    idle(3);
    // The value is 2 here and 1 in the busy window test: any state but 0 blocks the answer.
    info->state = 2;
    pressDecide();
    EXPECT_EQ(list->result, BalloonSelect::RESULT_NONE);
    info->state = 0;
    idle();
    pressDecide();
    EXPECT_EQ(list->result, BalloonSelect::RESULT_DECIDED);
}

TEST_F(ItemSelectCoreTest, EncyclopediaEntryIsOfferedOnlyAfterItsEvent) {
    ItemSelect& w = basketWindow();
    idle();
    press(ItemSelect::kBookmarkButton);
    EXPECT_EQ(w.currentStep(), ItemSelect::STEP_BROWSE);

    eventProgress().execFlag[ItemSelect::kEncyclopediaEvent] = 1;
    // An item the player has not yet identified is not offered either.
    vantor::itemBasket().slots()[0].mark = 1;
    idle();
    press(ItemSelect::kBookmarkButton);
    EXPECT_EQ(w.currentStep(), ItemSelect::STEP_BROWSE);

    vantor::itemBasket().slots()[0].mark = 0;
    idle();
    press(ItemSelect::kBookmarkButton);
    EXPECT_EQ(w.currentStep(), ItemSelect::STEP_BOOKMARK);
    // Entering the step is not yet a result, so the caller sees nothing to act on.
    EXPECT_EQ(w.getResult(), ItemSelect::RESULT_NONE);
}

TEST_F(ItemSelectCoreTest, CapacityTotalWithANegativeLimitSumsTheEntries) {
    ASSERT_TRUE(fillBasket({{kMaterialA, 5}, {kBook, 3}, {kImportantItem, 2}, {kHealItem, 4}}));
    std::vector<vantor::ItemRef> refs;
    vantor::itemBasket().collectAll(refs);
    ASSERT_EQ(refs.size(), 4u);
    ItemSelect& w = makeWindow(refs);
    struct Case {
        std::int32_t limit;
        bool exclude;
        std::int32_t capacity;
    };
    // A negative limit is replaced by the sum of the counts, 5 + 3 + 2 + 4 = 14, or 5 + 4 = 9 when
    // the book and the important item are excluded. Its size does not matter, as -5 gives the same
    // 9. Zero and above are taken as they are.
    const Case cases[] = {
        {-1, false, 14}, {-1, true, 9}, {-5, true, 9}, {0, true, 0}, {7, false, 7},
    };
    for (const Case& c : cases) {
        w.setCapacityTotal(c.limit, c.exclude);
        EXPECT_EQ(w.capacity(), c.capacity) << c.limit << c.exclude;
        EXPECT_EQ(w.excludeImportant(), c.exclude);
    }
}

TEST_F(ItemSelectCoreTest, TotalsLeaveOutContainerImportantItemsAndBooks) {
    ItemSelect& w = makeWindow();
    // Five stacks outside any box: the entries below point into this array, and their box kind
    // alone says where each one counts as lying.
    vantor::ItemInstance items[5] = {stack(kMaterialA, 5), stack(kImportantItem, 2),
                                     stack(kBook, 3), stack(kBook, 4), stack(kMaterialC, 6)};
    std::vector<vantor::ItemRef>& e = w.entries();
    e.assign({vantor::ItemRef(0, 0, &items[0], false), vantor::ItemRef(3, 0, &items[1], false),
              vantor::ItemRef(1, 1, &items[2], false), vantor::ItemRef(0, 1, &items[3], false),
              vantor::ItemRef(1, 2, &items[4], false)});
    // Box kind 3 is the container's Important sub-box, not box kind 1.
    e[1].boxKind = 1;
    // Marking an entry selects its whole stack, so the count of 2 has to be written after this
    // loop. Entry 4 stays unmarked and must be missing from every result below.
    for (int i = 0; i < 4; ++i) e[static_cast<std::size_t>(i)].setSelected(true);
    e[0].selectedCount = 2;

    EXPECT_EQ(w.selectedEntryCount(), 4);
    // Counts entries, not pieces: the basket's Material A and the basket's book make 2, where
    // pieces would make 2 + 4 = 6.
    EXPECT_EQ(w.selectedCount(), 2) << "container important item and book left out";
    w.setCapacityTotal(10, false);
    EXPECT_EQ(w.selectedTotal(), 2 + 2 + 3 + 4);
    w.setCapacityTotal(10, true);
    // The exclusion drops the container's important item (2) and book (3) but keeps the basket's
    // book (4). The capacity sum is stricter: it leaves out a book in the basket as well.
    EXPECT_EQ(w.selectedTotal(), 2 + 4);

    // Starts with three entries to show that the output is replaced and not appended to: the
    // result is 4 long, not 7.
    std::vector<vantor::ItemRef> refs(3);
    EXPECT_EQ(w.collectSelected(refs), 4);
    ASSERT_EQ(refs.size(), 4u);
    EXPECT_EQ(refs[0].item, &items[0]);
    EXPECT_EQ(refs[3].item, &items[3]);

    // Starts longer than the result, so the vector has to shrink as well.
    std::vector<vantor::ItemInstance> copies(7);
    EXPECT_EQ(w.collectSelectedItems(copies), 4);
    ASSERT_EQ(copies.size(), 4u);
    // A copy carries the selected count, not the stack's 5, so it can be handed on as the amount
    // to move.
    EXPECT_EQ(copies[0].count, 2) << "the selected count";
    EXPECT_EQ(copies[0].itemId, kMaterialA);
    EXPECT_EQ(copies[2].count, 3);
    EXPECT_EQ(items[0].count, 5) << "the box's stack is untouched";
}

TEST_F(ItemSelectCoreTest, PositionsMapThroughTheShownList) {
    ItemSelect& w = basketWindow();
    // Covers the value below the range, the first one past three entries, and two far beyond it;
    // both directions answer -1 for them.
    for (const std::int32_t bad : {-1, 3, 25, 1000}) {
        EXPECT_EQ(w.entryAtPosition(bad), -1) << bad;
        EXPECT_EQ(w.positionOfEntry(bad), -1) << bad;
    }
    for (std::int32_t i = 0; i < 3; ++i) {
        const std::int32_t entry = w.entryAtPosition(i);
        ASSERT_GE(entry, 0);
        EXPECT_EQ(w.positionOfEntry(entry), i);
    }
    // The cursor beyond the shown list reads nothing.
    w.grid().m_cursorRow = 4;
    EXPECT_EQ(w.cursorItem(), nullptr);
    EXPECT_EQ(w.cursorItem2(), nullptr);
    EXPECT_EQ(w.cursorListIndex(), -1);
}

TEST_F(ItemSelectCoreTest, BoxKindsNameTheirBoxes) {
    struct Case {
        std::int32_t kind;
        vantor::ItemBox* box;
    };
    // Kinds 7 and 9 share one box, so a box cannot be turned back into a single kind. Kinds
    // without a box, and those outside 0 to 10, give null, which callers have to check.
    const Case cases[] = {
        {0, &vantor::itemBasket()},
        {1, &vantor::itemContainer()},
        {2, &vantor::itemBasket().important},
        {3, &vantor::itemContainer().important},
        {4, &vantor::itemContainer().material},
        {5, nullptr},
        {6, nullptr},
        {7, &vantor::itemBoxGhost()},
        {8, nullptr},
        {9, &vantor::itemBoxGhost()},
        {10, &vantor::itemTempContainer()},
        {-1, nullptr},
        {11, nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(BoxTableSelect::box(c.kind), c.box) << c.kind;
}

TEST_F(ItemSelectCoreTest, ConfigurationSetters) {
    ASSERT_TRUE(fillNewItems({{kMaterialA, 1}, {kMaterialB, 2}, {kHealItem, 1}}));
    ItemSelect& w = makeWindow();
    w.setSelectModeForNewItems(2);
    EXPECT_EQ(w.selectMode(), 2);
    // The maximum is the number of stacks in the new-item box, 3, not the number of pieces, 1 + 2
    // + 1 = 4.
    EXPECT_EQ(w.maximum(), 3);
    w.setSelectMode(1, 7);
    EXPECT_EQ(w.maximum(), 7);
    EXPECT_TRUE(w.grid().isButtonEnabled(0));
    EXPECT_TRUE(w.tabBar().isButtonEnabled(0));

    w.setSource(1);
    EXPECT_EQ(w.sourceKind(), 1);
    EXPECT_EQ(w.tabContext(), 2);
    // Also the starting point for the next step, which has to find a redraw pending.
    EXPECT_TRUE(w.isDirty());

    // No frame runs in between, so the redraw is done by setPosition itself.
    w.setPosition(40, 210);
    EXPECT_FALSE(w.isDirty()) << "a pending redraw is flushed";
    vantor::UINode* top = cabinetNode("top");
    ASSERT_NE(top, nullptr);
    EXPECT_FLOAT_EQ(top->position.x, 40.0f);
    EXPECT_FLOAT_EQ(top->position.y, 210.0f);

    w.setShownAndDrawn(false);
    EXPECT_FALSE(w.isActive());
    EXPECT_FALSE(w.drawn);
    w.setShownAndDrawn(true);
    EXPECT_TRUE(w.isActive());
    EXPECT_TRUE(w.drawn);
}

TEST_F(ItemSelectCoreTest, ShowMessageOpensOnePage) {
    ItemSelect& w = makeWindow();
    w.showMessage(ItemSelect::kMoveQuestion);
    // The second message takes the place of the first, so the balloon holds one page with the
    // later text.
    w.showMessage(ItemSelect::kNoSpaceText);
    Balloon* balloon = w.balloon();
    ASSERT_EQ(balloon->pageCount(), 1);
    const BalloonMessage* page = balloon->getPage(0);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->text, ItemSelect::kNoSpaceText);
    EXPECT_EQ(page->kind, 3);
    EXPECT_EQ(page->windowKind, 3);
    EXPECT_EQ(page->characterId, -1);
    EXPECT_EQ(page->speakerNameId, -1);
    EXPECT_EQ(page->voice, -1);
    // The balloon leaves its idle state within the call, before any frame has run.
    EXPECT_NE(balloon->getState(), Balloon::STATE_IDLE);
}

}  // namespace item_select_core_test
