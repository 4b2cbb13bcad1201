// Tests of the item selection window's own sub-steps: the submenu, discarding several stacks,
// moving stacks between basket and container, the full destination, the basket-full step and the
// bookmark window.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "save/state/event_bridge_services.h"
#include "save/state/event_state.h"
#include "widgets/balloon/balloon.h"
#include "widgets/choice/balloon_select.h"
#include "widgets/items/item_info.h"
#include "widgets/items/item_select.h"
#include "widgets/items/item_select_test_support.h"
#include "widgets/widget_event_services.h"

namespace item_select_steps_test {

using item_select_test::ItemSelectTest;
using item_select_test::kAttackItem;
using item_select_test::kHealItem;
using item_select_test::kImportantItem;
using item_select_test::kMaterialA;
using item_select_test::kMaterialB;
using Options = std::vector<std::string>;

// A window whose steps the test may push directly.
class StepsWindow : public ItemSelect {
public:
    StepsWindow() : ItemSelect(false) {}
    using ItemSelect::pushStep;
};

// A detail window whose state the test drives.
class StepsDetailWindow : public ItemInfo {
public:
    // The base class gets no owner and is enabled by hand, since the tests use it just for the
    // state it reports.
    StepsDetailWindow() : ItemInfo(nullptr, 0, false, ItemInfo::kLayoutPath) { enabled = true; }
    std::int32_t getState() override { return state; }
    bool updateInput() override { return true; }
    // At 0 the steps carry on as usual; setting 1 makes the window under test change to its detail
    // step on the next frame.
    std::int32_t state = 0;
};

// The bookmark window the services hand out, scripted by the test.
struct ClipScript {
    std::vector<std::int32_t> createdFor;  // item ids
    bool closed = false;
    // Set by the test to offer a page, and cleared by the window's close().
    bool chosen = false;
    std::int32_t words[4] = {0, 0, 0, 0};
    int closeCalls = 0;
    int inputCalls = 0;
};

// Holds a reference to the script, not a copy, so a test can change the answers after the window
// has been made. The script has to outlive every call on the window.
class ScriptedClipWindow : public WidgetClipWindow {
public:
    explicit ScriptedClipWindow(ClipScript& script) : m_script(script) {}
    bool handleInput(float) override {
        ++m_script.inputCalls;
        return m_script.closed;
    }
    void update(float) override {}
    void render() override {}
    bool getSelectedEntry(std::int32_t words[4]) override {
        // Without a choice the caller's words are left untouched.
        if (!m_script.chosen) return false;
        std::copy(m_script.words, m_script.words + 4, words);
        return true;
    }
    void close() override {
        ++m_script.closeCalls;
        // Withdraws the choice, so it is reported once. If it stayed set, each further frame would
        // queue the same page again.
        m_script.chosen = false;
    }

private:
    ClipScript& m_script;
};

// Windows made here share one script, and the item id is recorded on creation, which lets a test
// check which stack the window was opened for.
class ClipServices : public WidgetEventServices {
public:
    explicit ClipServices(ClipScript& script) : m_script(script) {}
    std::unique_ptr<WidgetClipWindow> createItemClipWindow(
        const vantor::ItemInstance& item) override {
        m_script.createdFor.push_back(item.itemId);
        return std::make_unique<ScriptedClipWindow>(m_script);
    }

private:
    ClipScript& m_script;
};

// Stands in for the event bridge and keeps a copy of the four words of each request in call order.
class PageRequests : public EventBridgeServices {
public:
    bool requestLibraryPage(const std::int32_t (&words)[4]) override {
        requests.push_back({words[0], words[1], words[2], words[3]});
        return true;
    }
    std::vector<std::array<std::int32_t, 4>> requests;
};

class ItemSelectStepsTest : public ItemSelectTest {
protected:
    // Baskets, event flags and installed services are global and outlive a test, so whatever these
    // tests change is put back here. The window goes before the base class tears down its own
    // state.
    void TearDown() override {
        for (std::uint8_t& flag : eventProgress().execFlag) flag = 0;
        setEventBridgeServices(nullptr);
        window.reset();
        vantor::itemBasket().setCapacity(vantor::kBasketSlots);
        vantor::itemContainer().setCapacity(vantor::kContainerSlots);
        ItemSelectTest::TearDown();
    }

    // Looks for the exact line anywhere in the sound record, so tests clear the record just before
    // the press they want to check.
    bool played(const std::string& line) const {
        return std::find(sounds.begin(), sounds.end(), line) != sounds.end();
    }
    static std::vector<vantor::ItemRef> containerRefs() {
        std::vector<vantor::ItemRef> refs;
        vantor::itemContainer().collectAllCount(refs);
        return refs;
    }
    // A window whose steps the test may push, over the items.
    StepsWindow& makeStepsWindow(const std::vector<vantor::ItemRef>& items) {
        auto made = std::make_unique<StepsWindow>();
        // The reference is taken before the pointer moves into the fixture, which owns the window
        // from then on; callers keep the StepsWindow type and its public pushStep.
        StepsWindow& w = *made;
        window = std::move(made);
        w.setItems(items);
        w.setShown(true);
        w.drawn = true;
        return w;
    }
    // Opens the submenu with button 3 and lets it enter.
    void openSubmenu() {
        // The sort button leads to the submenu once this is enabled. The idle after the press
        // gives the pushed step a frame to enter and build its list.
        window->submenuEnabled = true;
        idle();
        press(ItemSelect::kSortButton);
        idle();
    }
    Options submenuLabels() const {
        Options labels;
        for (const auto& option : window->submenuOptions()) labels.push_back(option.first);
        return labels;
    }
    // Chooses the submenu's option and lets the chosen step enter.
    void chooseSubmenu(const std::string& label) {
        // The row is found by label, because conditions add and remove options and shift the rows
        // below them.
        const Options labels = submenuLabels();
        const auto at = std::find(labels.begin(), labels.end(), label);
        ASSERT_NE(at, labels.end()) << label;
        ASSERT_NE(window->submenuList(), nullptr);
        window->submenuList()->setCursor(static_cast<std::int32_t>(at - labels.begin()));
        pressDecide();
        idle();
    }
    // Answers an open question on the confirm list (row 0 "Yes", row 1 "No").
    void answer(bool yes) {
        ASSERT_TRUE(window->isDialogOpen());
        ASSERT_NE(window->confirmList(), nullptr);
        // The cursor is put on the row directly, without pad movement; the decide press then goes
        // through the list as a player's would.
        window->confirmList()->setCursor(yes ? 0 : 1);
        pressDecide();
    }
    // Presses decide until the window's message has closed (bounded).
    void readMessage(std::int32_t step) {
        // Two loops, since the steps show an open message differently: basket-full keeps
        // isDialogOpen true until it is read, while no-space doesn't set that flag and is finished
        // when the current step changes. Both stop after 60 presses, so a message that never
        // closes fails the test instead of hanging it.
        for (int i = 0; i < 60 && window->currentStep() == step && window->isDialogOpen(); ++i)
            pressDecide();
        for (int i = 0;
             i < 60 && window->currentStep() == step && step == ItemSelect::STEP_NO_SPACE; ++i)
            pressDecide();
    }
    std::string balloonText() const {
        const BalloonMessage* page = window->balloon()->getPage(0);
        // A missing page gives an empty text, which makes the comparison fail without
        // dereferencing null.
        return page != nullptr ? page->text : std::string();
    }
    // The grid position showing the first entry of the item (and box kind, when given).
    std::int32_t positionOf(std::int32_t itemId, std::int32_t boxKind = -1) const {
        const auto& entries = window->entries();
        for (std::size_t i = 0; i < entries.size(); ++i) {
            // The box kind matters when basket stacks and new items are listed together, as in the
            // basket-full step, where one item id could turn up in both.
            if (entries[i].item != nullptr && entries[i].item->itemId == itemId &&
                (boxKind < 0 || entries[i].boxKind == boxKind))
                return window->positionOfEntry(static_cast<std::int32_t>(i));
        }
        return -1;
    }
    void moveTo(std::int32_t position) {
        // Limited to 30 moves each way, so a cursor that is stuck ends in the failed assertion
        // below, not in an endless loop.
        for (int i = 0; i < 30 && window->cursorPosition() < position; ++i) moveRight();
        for (int i = 0; i < 30 && window->cursorPosition() > position; ++i) moveLeft();
        ASSERT_EQ(window->cursorPosition(), position);
    }
};

TEST_F(ItemSelectStepsTest, TheSubmenuOffersItsOptionsByTheirConditions) {
    struct Case {
        const char* name;
        bool important;  // only an important item is listed
        bool noTransfers;
        std::int32_t source;
        bool containerFull;
        bool filteredOut;  // an active filter that shows nothing
        Options expected;
    };
    const Case cases[] = {
        {"basket",
         false,
         false,
         0,
         false,
         false,
         {"Send to Container", "Discard Multiple", "Sort", "Filter"}},
        {"no transfers", false, true, 0, false, false, {"Sort", "Filter"}},
        {"container source", false, false, 1, false, false, {"Discard Multiple", "Sort", "Filter"}},
        {"container full", false, false, 0, true, false, {"Discard Multiple", "Sort", "Filter"}},
        {"important only", true, false, 0, false, false, {"Send to Container", "Sort", "Filter"}},
        {"filtered out", false, false, 0, false, true, {"Filter"}},
    };
    for (const Case& c : cases) {
        // The cases share one test body, so each begins from an empty item state and the normal
        // container capacity.
        resetItemState();
        vantor::itemContainer().setCapacity(vantor::kContainerSlots);
        // One stack goes into the container so that the full case can lower the capacity to the
        // slots in use, leaving none free.
        ASSERT_TRUE(fillContainer({{kMaterialB, 2}}));
        if (c.important) {
            // An important stack kept in the basket's own slots (box kind 0).
            vantor::itemBasket().slots()[0] = stack(kImportantItem, 1);
        } else {
            ASSERT_TRUE(fillBasket({{kMaterialA, 5}}));
        }
        if (c.containerFull)
            vantor::itemContainer().setCapacity(vantor::itemContainer().usedCount());
        ItemSelect& w = makeWindow(basketRefs());
        w.noTransfers = c.noTransfers;
        w.setSource(c.source);
        if (c.filteredOut) {
            // The basket holds no heal item in these cases, so the filter matches nothing and the
            // shown list is empty.
            w.filter().item = kHealItem;
            w.applyFilter();
            ASSERT_TRUE(w.shownList().empty()) << c.name;
        }
        openSubmenu();
        ASSERT_EQ(w.currentStep(), ItemSelect::STEP_SUBMENU) << c.name;
        EXPECT_EQ(submenuLabels(), c.expected) << c.name;
        ASSERT_NE(w.submenuList(), nullptr) << c.name;
        // Checked twice: the window's own label and step pairs, and what the visible list was
        // given. The two must agree, as the chosen row of one indexes the other.
        EXPECT_EQ(w.submenuList()->options(), c.expected) << c.name;
        EXPECT_FALSE(w.cursorHighlight) << c.name;
    }
}

TEST_F(ItemSelectStepsTest, TheSubmenuCancelsBackToBrowsingOrPushesTheChosenStep) {
    ASSERT_TRUE(fillBasket({{kMaterialA, 5}, {kMaterialB, 3}}));
    ItemSelect& w = makeWindow(basketRefs());
    openSubmenu();
    ASSERT_EQ(w.currentStep(), ItemSelect::STEP_SUBMENU);
    // enterSubmenu leaves the list hidden, so one more frame has to pass before it can be seen.
    idle();
    EXPECT_TRUE(w.submenuList()->isShown()) << "shown from the frame after it opened";
    pressCancel();
    EXPECT_EQ(w.currentStep(), ItemSelect::STEP_BROWSE);
    EXPECT_EQ(w.submenuList(), nullptr);
    EXPECT_TRUE(w.cursorHighlight);

    // Opening again after a cancel also shows that the freed list is rebuilt with its options.
    openSubmenu();
    chooseSubmenu("Sort");
    EXPECT_EQ(w.currentStep(), ItemSelect::STEP_SORT);
    EXPECT_EQ(w.submenuList(), nullptr);
    EXPECT_FALSE(w.cursorHighlight) << "the sort list keeps the highlight off";
}

TEST_F(ItemSelectStepsTest, DiscardRefusesImportantItemsAsksAndDiscardsOnYes) {
    ASSERT_TRUE(fillBasket({{kMaterialA, 5}, {kMaterialB, 3}}));
    vantor::itemBasket().slots()[2] = stack(kImportantItem, 1);
    ItemSelect& w = makeWindow(basketRefs());
    // Mode 0 with maximum 1 differs from what the step sets, so the checks after "Yes" can tell a
    // real restore from values left alone.
    w.setSelectMode(0, 1);
    openSubmenu();
    chooseSubmenu("Discard Multiple");
    ASSERT_EQ(w.currentStep(), ItemSelect::STEP_DISCARD);
    EXPECT_EQ(w.selectMode(), 2);
    // Three stacks are shown, the important one included: it counts towards the maximum even
    // though it can't be marked.
    EXPECT_EQ(w.maximum(), 3);
    EXPECT_EQ(w.capacity(), 0);

    // The important item cannot be marked.
    moveTo(2);
    sounds.clear();
    pressDecide();
    EXPECT_FALSE(w.entries()[2].selected);
    EXPECT_TRUE(played("playSe 258"));
    // The grid reported a confirm, but the step has to reset it before the window's user can read
    // it.
    EXPECT_EQ(w.getResult(), ItemSelect::RESULT_NONE) << "a decide inside the step is no result";

    moveTo(0);
    sounds.clear();
    pressDecide();
    EXPECT_TRUE(w.entries()[0].selected);
    EXPECT_TRUE(played("playSe 268"));
    idle();
    press(ItemSelect::kConfirmModeButton);
    ASSERT_TRUE(w.isConfirmMode());

    // "No" closes the question and keeps the step.
    pressDecide();
    ASSERT_TRUE(w.isDialogOpen());
    EXPECT_EQ(balloonText(), ItemSelect::kDiscardQuestion);
    EXPECT_FALSE(w.balloon()->inputEnabled()) << "answered on the list, not the balloon";
    EXPECT_TRUE(w.confirmList()->isShown());
    idle();
    answer(false);
    EXPECT_FALSE(w.isDialogOpen());
    EXPECT_TRUE(w.balloon()->inputEnabled()) << "later messages close by the player's button";
    EXPECT_FALSE(w.confirmList()->isShown());
    EXPECT_EQ(w.currentStep(), ItemSelect::STEP_DISCARD);
    // The basket still holds all five pieces, so asking alone removes nothing.
    EXPECT_EQ(vantor::itemBasket().countItemId(kMaterialA), 5);

    // "Yes" discards the marked stack and returns to browsing with the limits restored.
    pressDecide();
    // "No" left confirm mode on and the stack marked, so a single decide was enough to ask again.
    idle();
    answer(true);
    EXPECT_EQ(w.currentStep(), ItemSelect::STEP_BROWSE);
    EXPECT_EQ(w.getResult(), ItemSelect::RESULT_HANDLED);
    EXPECT_FALSE(w.isDialogOpen());
    // The whole stack of five goes with one mark, and the unmarked stack beside it keeps its three
    // pieces.
    EXPECT_EQ(vantor::itemBasket().countItemId(kMaterialA), 0);
    EXPECT_EQ(vantor::itemBasket().countItemId(kMaterialB), 3);
    EXPECT_EQ(w.selectedEntryCount(), 0);
    EXPECT_FALSE(w.isConfirmMode());
    EXPECT_EQ(w.selectMode(), 0);
    EXPECT_EQ(w.maximum(), 1);
    EXPECT_EQ(w.stepDepth(), 1u) << "the submenu below the finished step is dropped";
}

TEST_F(ItemSelectStepsTest, CancellingTheDiscardStepLeavesEverythingAsItWas) {
    ASSERT_TRUE(fillBasket({{kMaterialA, 5}, {kMaterialB, 3}}));
    ItemSelect& w = makeWindow(basketRefs());
    // Mode 1 and maximum 4 differ from the step's own mode 2 and maximum 2, so a missing restore
    // would show.
    w.setSelectMode(1, 4);
    openSubmenu();
    chooseSubmenu("Discard Multiple");
    pressDecide();
    press(ItemSelect::kConfirmModeButton);
    ASSERT_TRUE(w.isConfirmMode());
    // Confirm mode takes the first cancel; the second one below is needed to leave the step.
    pressCancel();  // leaves confirm mode only
    EXPECT_FALSE(w.isConfirmMode());
    EXPECT_EQ(w.currentStep(), ItemSelect::STEP_DISCARD);
    pressCancel();
    EXPECT_EQ(w.currentStep(), ItemSelect::STEP_BROWSE);
    EXPECT_EQ(w.selectedEntryCount(), 0);
    EXPECT_EQ(w.selectMode(), 1);
    EXPECT_EQ(w.maximum(), 4);
    EXPECT_EQ(vantor::itemBasket().countItemId(kMaterialA), 5);
}

TEST_F(ItemSelectStepsTest, TheDetailWindowReturnsToTheDiscardStepWithoutEnteringIt) {
    ASSERT_TRUE(fillBasket({{kMaterialA, 5}, {kMaterialB, 3}}));
    ItemSelect& w = makeWindow(basketRefs());
    StepsDetailWindow detail;
    // With the detail window attached, its state alone moves the item window in and out of the
    // detail step.
    w.attachItemInfo(&detail);
    w.setSelectMode(1, 4);
    openSubmenu();
    chooseSubmenu("Discard Multiple");
    pressDecide();
    ASSERT_TRUE(w.entries()[0].selected);

    detail.state = 1;
    idle();
    EXPECT_EQ(w.currentStep(), ItemSelect::STEP_DETAIL);
    detail.state = 0;
    // Two frames: the detail step has to see the closed state before the discard step is current
    // again.
    idle(2);
    ASSERT_EQ(w.currentStep(), ItemSelect::STEP_DISCARD);
    EXPECT_EQ(w.selectMode(), 2);
    // Still the two shown stacks and still marked, which shows that coming back skipped the
    // set-up.
    EXPECT_EQ(w.maximum(), 2);
    EXPECT_TRUE(w.entries()[0].selected);

    // The limits saved on the way in are the ones restored.
    pressCancel();
    EXPECT_EQ(w.currentStep(), ItemSelect::STEP_BROWSE);
    EXPECT_EQ(w.selectMode(), 1);
    EXPECT_EQ(w.maximum(), 4);
    // The detail window is a local object and is destroyed before TearDown frees the item window,
    // so it is detached here to leave no dangling pointer.
    w.attachItemInfo(nullptr);
}

TEST_F(ItemSelectStepsTest, MoveSendsMarkedBasketStacksToTheContainer) {
    ASSERT_TRUE(fillBasket({{kMaterialA, 5}, {kMaterialB, 3}}));
    ItemSelect& w = makeWindow(basketRefs());
    openSubmenu();
    chooseSubmenu("Send to Container");
    ASSERT_EQ(w.currentStep(), ItemSelect::STEP_MOVE);
    EXPECT_EQ(w.selectMode(), 2);
    // Both shown stacks fit into the container's free slots, so the maximum isn't lowered.
    EXPECT_EQ(w.maximum(), 2);

    // The second stack is marked, not the one under the cursor at the start, so moving the wrong
    // stack would be noticed.
    moveTo(1);
    pressDecide();
    ASSERT_TRUE(w.entries()[1].selected);
    idle();
    press(ItemSelect::kConfirmModeButton);
    ASSERT_TRUE(w.isConfirmMode());
    pressDecide();
    EXPECT_EQ(balloonText(), ItemSelect::kMoveQuestion);
    idle();
    answer(true);
    EXPECT_EQ(w.currentStep(), ItemSelect::STEP_BROWSE);
    EXPECT_EQ(w.getResult(), ItemSelect::RESULT_HANDLED);
    EXPECT_EQ(vantor::itemBasket().countItemId(kMaterialB), 0);
    // All three pieces arrive in the container and are gone from the basket, so the move neither
    // doubles nor loses any.
    EXPECT_EQ(vantor::itemContainer().countItemId(kMaterialB), 3);
    EXPECT_EQ(vantor::itemBasket().countItemId(kMaterialA), 5);
    EXPECT_EQ(w.selectMode(), 0);
    EXPECT_EQ(w.maximum(), 1);
}

TEST_F(ItemSelectStepsTest, MoveFromTheContainerFillsTheBasketWithinItsFreeSlots) {
    ASSERT_TRUE(fillContainer({{kMaterialB, 4}, {kAttackItem, 2}}));
    // Five slots against 4 + 2 = 6 pieces in the container: the room, not the stock, has to decide
    // the capacity.
    vantor::itemBasket().setCapacity(5);
    StepsWindow& w = makeStepsWindow(containerRefs());
    w.setSource(1);
    idle();
    // The submenu offers sending just for a basket source, so from the container the step has to
    // be pushed directly.
    w.pushStep(ItemSelect::STEP_MOVE);
    idle();
    ASSERT_EQ(w.currentStep(), ItemSelect::STEP_MOVE);
    EXPECT_TRUE(w.excludeImportant());
    EXPECT_EQ(w.capacity(), 5) << "the container's 6 pieces, lowered to the basket's room";
    // The maximum counts stacks, not pieces, and two are listed.
    EXPECT_EQ(w.maximum(), 2);

    pressDecide();  // Material B, 4 pieces
    ASSERT_TRUE(w.entries()[0].selected);
    idle();
    press(ItemSelect::kConfirmModeButton);
    ASSERT_TRUE(w.isConfirmMode());
    pressDecide();
    idle();
    answer(true);
    EXPECT_EQ(w.currentStep(), ItemSelect::STEP_BROWSE);
    EXPECT_EQ(vantor::itemBasket().countItemId(kMaterialB), 4);
    EXPECT_EQ(vantor::itemContainer().countItemId(kMaterialB), 0);
    // The exclusion belongs to the move alone; if it stayed on, browsing would go on without
    // important items.
    EXPECT_FALSE(w.excludeImportant());
    EXPECT_EQ(w.capacity(), 0);
}

TEST_F(ItemSelectStepsTest, AFullDestinationShowsNoSpaceAndLeavesTheStep) {
    ASSERT_TRUE(fillBasket({{kMaterialA, 5}, {kMaterialB, 3}}));
    ASSERT_TRUE(fillContainer({{kAttackItem, 1}}));
    // One slot, already taken by the attack item, leaves no room. The submenu would then leave out
    // "Send to Container", which is why the step is pushed by hand.
    vantor::itemContainer().setCapacity(1);
    StepsWindow& w = makeStepsWindow(basketRefs());
    w.setSelectMode(1, 3);
    idle();
    w.pushStep(ItemSelect::STEP_MOVE);
    idle();
    EXPECT_EQ(w.currentStep(), ItemSelect::STEP_NO_SPACE);
    idle();
    EXPECT_EQ(balloonText(), ItemSelect::kNoSpaceText);
    readMessage(ItemSelect::STEP_NO_SPACE);
    ASSERT_EQ(w.currentStep(), ItemSelect::STEP_MOVE) << "back without entering again";
    // This is the update that finds m_fromNoSpace set and turns the still full destination into a
    // cancel.
    idle();
    EXPECT_EQ(w.currentStep(), ItemSelect::STEP_BROWSE);
    // The values from before the step are back, although it ended through the message and not by
    // the player's cancel.
    EXPECT_EQ(w.selectMode(), 1);
    EXPECT_EQ(w.maximum(), 3);
    EXPECT_EQ(w.selectedEntryCount(), 0);
    EXPECT_EQ(vantor::itemBasket().countItemId(kMaterialA), 5);
}

TEST_F(ItemSelectStepsTest, TheBasketFullStepSettlesTheOverflow) {
    // One free basket slot; two new items taken.
    vantor::itemBasket().setCapacity(3);
    ASSERT_TRUE(fillBasket({{kMaterialA, 1}, {kMaterialB, 1}}));
    // The new items sit in a box of their own and aren't in the basket yet; the window lists them
    // from there.
    ASSERT_TRUE(fillNewItems({{kAttackItem, 1}, {kHealItem, 1}}));
    std::vector<vantor::ItemRef> fresh;
    vantor::itemBoxGhost().collectAll(fresh);
    ItemSelect& w = makeWindow(fresh);
    w.setSource(9);
    w.setSelectModeForNewItems(2);
    idle();
    pressDecide();
    moveRight();
    pressDecide();
    ASSERT_EQ(w.selectedEntryCount(), 2);
    // Marking the second item may already have started confirm mode through autoConfirm, and
    // another press would switch it off again.
    if (!w.isConfirmMode()) press(ItemSelect::kConfirmModeButton);
    ASSERT_TRUE(w.isConfirmMode());
    pressDecide();  // takes the new items: one too many
    ASSERT_EQ(w.currentStep(), ItemSelect::STEP_BASKET_FULL);
    idle();
    EXPECT_EQ(balloonText(), ItemSelect::kBasketFullText);
    EXPECT_TRUE(w.isDialogOpen());
    readMessage(ItemSelect::STEP_BASKET_FULL);
    ASSERT_FALSE(w.isDialogOpen());
    // Two held stacks and two new items make four for three slots, so exactly one has to go.
    EXPECT_EQ(w.maximum(), 1);

    // Cancel cannot leave the step.
    pressCancel();
    EXPECT_EQ(w.currentStep(), ItemSelect::STEP_BASKET_FULL);

    // Material A goes to make room: the maximum is reached and confirm mode starts.
    moveTo(positionOf(kMaterialA, 0));
    pressDecide();
    ASSERT_TRUE(w.isConfirmMode());
    EXPECT_EQ(w.getResult(), ItemSelect::RESULT_NONE);
    pressDecide();
    EXPECT_EQ(w.getResult(), ItemSelect::RESULT_DECIDED);
    // The result is reported while the step stays current; the step doesn't remove itself.
    EXPECT_EQ(w.currentStep(), ItemSelect::STEP_BASKET_FULL);
    const vantor::ItemBasket& basket = vantor::itemBasket();
    // One held stack left and both new items came in: 2 - 1 + 2 = 3, which fills the basket
    // exactly.
    EXPECT_EQ(basket.countItemId(kMaterialA), 0);
    EXPECT_EQ(basket.countItemId(kMaterialB), 1);
    EXPECT_EQ(basket.countItemId(kAttackItem), 1);
    EXPECT_EQ(basket.countItemId(kHealItem), 1);
    // Basket stacks have been taken off the list, so what remains are the new items, which carry
    // box kind 7.
    for (const vantor::ItemRef& entry : w.entries()) EXPECT_EQ(entry.boxKind, 7);
}

TEST_F(ItemSelectStepsTest, TheBookmarkWindowQueuesTheChosenPageAndEndsWhenClosed) {
    // The script is declared before the services that refer to it, so it is destroyed after them.
    ClipScript script;
    ClipServices services(script);
    const ScopedWidgetEventServices installed(&services);
    PageRequests requests;
    setEventBridgeServices(&requests);
    eventProgress().execFlag[ItemSelect::kEncyclopediaEvent] = 1;
    ASSERT_TRUE(fillBasket({{kMaterialA, 5}, {kMaterialB, 3}}));
    ItemSelect& w = makeWindow(basketRefs());
    idle();
    // Moves to the second stack, so the recorded id proves that the window was made for the item
    // under the cursor.
    moveRight();
    sounds.clear();
    press(ItemSelect::kBookmarkButton);
    ASSERT_EQ(w.currentStep(), ItemSelect::STEP_BOOKMARK);
    idle();
    EXPECT_EQ(script.createdFor, std::vector<std::int32_t>{kMaterialB});
    EXPECT_TRUE(played("playSe 260"));
    ASSERT_NE(w.clipWindow(), nullptr);
    idle();
    // An open window without a choice must not queue anything.
    EXPECT_TRUE(requests.requests.empty());

    script.chosen = true;
    // The values matter here just as a pattern: the four words must reach the request unchanged
    // and in order.
    const std::int32_t page[4] = {0x000BFF06, -1, -1, -1};
    std::copy(page, page + 4, script.words);
    idle();
    ASSERT_EQ(requests.requests.size(), 1u);
    EXPECT_EQ(requests.requests[0], (std::array<std::int32_t, 4>{0x000BFF06, -1, -1, -1}));
    EXPECT_EQ(script.closeCalls, 1);
    EXPECT_EQ(w.currentStep(), ItemSelect::STEP_BOOKMARK) << "the window stays for another page";
    // The scripted close() has withdrawn the choice, so this further frame must not add a second
    // request.
    idle();
    EXPECT_EQ(requests.requests.size(), 1u) << "one request per choice";

    // Choosing a page didn't end the step; this is what makes handleInput report closed, after
    // which the step frees the window and returns to browsing.
    script.closed = true;
    idle();
    EXPECT_EQ(w.currentStep(), ItemSelect::STEP_BROWSE);
    EXPECT_EQ(w.clipWindow(), nullptr);
    EXPECT_EQ(w.getResult(), ItemSelect::RESULT_NONE);
}

TEST_F(ItemSelectStepsTest, WithoutAnEncyclopediaTheBookmarkStepEndsAtOnce) {
    // The event flag is set as in the test above, but no clip services are installed, so the
    // button still opens the step and there is no window for it to run.
    eventProgress().execFlag[ItemSelect::kEncyclopediaEvent] = 1;
    ASSERT_TRUE(fillBasket({{kMaterialA, 5}}));
    ItemSelect& w = makeWindow(basketRefs());
    idle();
    press(ItemSelect::kBookmarkButton);
    ASSERT_EQ(w.currentStep(), ItemSelect::STEP_BOOKMARK);
    idle();
    // One frame is enough, because updateBookmark returns 2 as soon as it finds no window.
    EXPECT_EQ(w.currentStep(), ItemSelect::STEP_BROWSE);
}

}  // namespace item_select_steps_test
