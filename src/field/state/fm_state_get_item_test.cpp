// The get-item state over the item selection window's fixture: storing into the basket or the
// workshop container, the basket-full message and choice, what the choice keeps and drops, the
// item-get log and the three out-parameters.
#include "field/state/fm_state_get_item.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "data/items/item_box.h"
#include "data/tables/system_messages.h"
#include "field/hud/fm_item_log.h"
#include "field/state/fm_state_core.h"
#include "field/world/current_field_map.h"
#include "widgets/balloon/talk_message.h"
#include "widgets/items/item_select.h"
#include "widgets/items/item_select_test_support.h"

namespace fm_state_get_item_test {
namespace {

using namespace item_select_test;
using Ids = std::vector<std::int32_t>;

// Drives the get-item state frame by frame through the real state stack, with a scripted pad for
// the player's presses. The fixture sets up the message table, map, state core and log, and owns
// the three out-parameters that a request points at. Most tests fill the basket to a chosen
// capacity, request items, go through the message with openChoice, then mark and decide or cancel.
// Results are read from the boxes, from obtained and from the log's pending entries. The boxes are
// global, so tests that loop over cases reset them for each one.
constexpr std::int32_t kPlainMap = 5;
constexpr std::int32_t kWorkshopMap = 6;
constexpr const char* kNoRoom = "No room in the basket.";

class GetItemTest : public ItemSelectTest {
protected:
    void SetUp() override {
        ItemSelectTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so it has to be
        // checked here before going on.
        if (HasFatalFailure()) return;
        // Dropping the tables first makes instance() start from a new one, without messages of an
        // earlier test.
        vantor::SystemMessageTables::destroy();
        std::vector<vantor::SystemMessage>& messages =
            vantor::SystemMessageTables::instance()->messages;
        // The message number is used as an index, so the table needs 566 entries for index 565 to
        // exist.
        messages.resize(FMStateGetItem::kFullMessage + 1);
        messages[FMStateGetItem::kFullMessage].text = kNoRoom;
        // Area kind 3 lies outside 19 to 21, so items go to the basket unless a test sets another
        // map.
        setCurrentFieldMap(kPlainMap, 3);
        states = FMStateCore::create();
        ASSERT_NE(states, nullptr);
        // The state does not get this object passed in; enterLog reaches it through
        // FMItemLog::instance().
        log = std::make_unique<FMItemLog>();
    }
    // Takes down this fixture's own objects before the base fixture's, which they were built on.
    void TearDown() override {
        log.reset();
        FMStateCore::destroy();
        vantor::SystemMessageTables::destroy();
        clearCurrentFieldMap();
        ItemSelectTest::TearDown();
    }

    // Each id becomes a stack of one, so the tests can compare plain id lists.
    static std::vector<vantor::ItemInstance> itemsOf(const Ids& ids) {
        std::vector<vantor::ItemInstance> list;
        for (std::int32_t id : ids) list.push_back(stack(id, 1));
        return list;
    }
    static Ids idsOf(const std::vector<vantor::ItemInstance>& items) {
        Ids ids;
        for (const vantor::ItemInstance& item : items) ids.push_back(item.itemId);
        return ids;
    }
    // Reads the used slots in order, so a comparison checks the order of the stacks as well as
    // their presence.
    static Ids idsOf(const vantor::ItemBox& box) {
        Ids ids;
        for (std::int32_t i = 0; i < box.usedCount(); ++i) ids.push_back(box.slots()[i].itemId);
        return ids;
    }
    Ids loggedIds() const {
        Ids ids;
        for (const FMItemLogEntry& entry : log->pending()) ids.push_back(entry.itemId);
        return ids;
    }
    // The basket holding the stacks, with room for `room` more.
    static void basketWith(const Ids& ids, std::int32_t room) {
        // ASSERT needs a void function and leaves only this helper when it fails; the calling test
        // goes on.
        for (std::int32_t id : ids) ASSERT_GE(vantor::itemBasket().add(stack(id, 1), 1, false), 0);
        // Set after the adds and counted from the ids: two ids and room 3 give a capacity of 5.
        // This relies on each id taking a stack of its own.
        vantor::itemBasket().setCapacity(static_cast<std::int32_t>(ids.size()) + room);
    }

    FMStateGetItem* request(const Ids& ids) {
        states->requestGetItem(itemsOf(ids), &obtained, &anyObtained, &overflowShown);
        // The cast gives null when no get-item state is on top, so callers assert on it first. The
        // pointer belongs to the stack; the tests use it only while the state is still there.
        return dynamic_cast<FMStateGetItem*>(states->top());
    }
    // One frame of the stack; pressed: a logical button newly down.
    void frame(int pressed = -1) {
        pad->poll();
        if (pressed >= 0) pad->press(static_cast<std::uint32_t>(pressed));
        states->update(kFrame);
    }
    // Frames until the state is gone (bounded); whether it went.
    bool runToEnd() {
        // The bound of 240 frames turns a state that never finishes into a failed expectation
        // instead of a hanging test.
        for (int i = 0; i < 240 && states->top() != nullptr; ++i) frame();
        return states->top() == nullptr;
    }
    // Through the basket-full message into the choice (bounded).
    bool openChoice(FMStateGetItem& state) {
        // The storing frame, then the frame that shows the message.
        for (int i = 0; i < 2 && state.step() != FMStateGetItem::kStepFull; ++i) frame();
        // When everything fitted there is no message, and the helper reports false before it
        // touches the balloon.
        if (state.step() != FMStateGetItem::kStepFull) return false;
        Balloon& balloon = state.talk()->balloon();
        // The confirm press is held back until the balloon waits for a button.
        for (int i = 0; i < 240 && !balloon.isWaitingForButton(); ++i) frame();
        if (!balloon.isWaitingForButton()) return false;
        frame(static_cast<int>(scripted_pad::kConfirm));
        for (int i = 0; i < 240 && state.step() != FMStateGetItem::kStepChoose; ++i) frame();
        return state.step() == FMStateGetItem::kStepChoose;
    }
    // Marks the listed entries of these indices (entry order: new items, then the basket).
    static void mark(ItemSelect& select, const std::vector<std::size_t>& entries) {
        for (std::size_t index : entries)
            ASSERT_TRUE(select.toggleAt(select.positionOfEntry(static_cast<std::int32_t>(index))))
                << index;
    }
    // A frame for the window to reach confirm mode with the marks, then the decide press.
    void decide(ItemSelect& select) {
        frame();
        // If the window is not in confirm mode, the press below is not sent and the checks in the
        // test fail as well.
        ASSERT_TRUE(select.isConfirmMode());
        frame(static_cast<int>(scripted_pad::kConfirm));
    }

    FMStateCore* states = nullptr;
    std::unique_ptr<FMItemLog> log;
    std::vector<vantor::ItemInstance> obtained;
    // The state only ever sets these two flags to true, so a test that reuses them has to reset
    // them itself.
    bool anyObtained = false;
    bool overflowShown = false;
};

TEST_F(GetItemTest, AFullBasketShowsMessage565AndOffersTheRestWithTheBasket) {
    // Capacity 5 with two places taken: of the five requested items three fit and two overflow.
    basketWith({kWeapon, kArmor}, 3);
    FMStateGetItem* state = request({kMaterialA, kMaterialB, kMaterialC, kAttackItem, kHealItem});
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(states->getCurrentStateType(), FMStateCore::kTypeGetItem);
    ASSERT_NE(states->lastRequest("requestGetItem"), nullptr);
    // The recorded arguments begin with 1 for each out-parameter that was given, then the item
    // count 5, then the ids. The last test shows zeros for null pointers.
    EXPECT_EQ(states->lastRequest("requestGetItem")->args,
              (Ids{1, 1, 1, 5, kMaterialA, kMaterialB, kMaterialC, kAttackItem, kHealItem}));

    // A single frame stores all three items that fit, and the message appears only in the next
    // one.
    frame();
    EXPECT_EQ(state->stored(), 3);
    EXPECT_EQ(idsOf(obtained), (Ids{kMaterialA, kMaterialB, kMaterialC}));
    EXPECT_TRUE(anyObtained);
    EXPECT_FALSE(overflowShown) << "not before the choice";
    frame();
    ASSERT_EQ(state->step(), FMStateGetItem::kStepFull);
    EXPECT_EQ(state->talk()->messageNumber(), 565);
    ASSERT_EQ(state->talk()->balloon().pages().size(), 1u);
    EXPECT_EQ(state->talk()->balloon().pages()[0].text, kNoRoom);

    ASSERT_TRUE(openChoice(*state));
    EXPECT_TRUE(overflowShown);
    EXPECT_EQ(idsOf(vantor::itemBoxGhost()), (Ids{kAttackItem, kHealItem}));
    ItemSelect& select = *state->select();
    EXPECT_EQ(select.selectMode(), 1);
    // Five items less the three stored leaves two new ones, which is also the number of marks
    // allowed.
    EXPECT_EQ(select.maximum(), 2) << "at most two marks";
    EXPECT_TRUE(select.newMarks);
    // Two new items and the five basket stacks, among them the three stored a moment ago.
    ASSERT_EQ(select.entries().size(), 7u);
    Ids listed;
    for (std::size_t i = 0; i < select.entries().size(); ++i) {
        const vantor::ItemRef& entry = select.entries()[i];
        listed.push_back(entry.item->itemId);
        // Box kind 7 is the ghost box and 0 the basket, so the new items must come first.
        EXPECT_EQ(entry.boxKind, i < 2 ? 7 : 0) << i;
        EXPECT_EQ(entry.item->newSign, i < 2 ? 1 : 0) << "new: " << i;
    }
    EXPECT_EQ(listed,
              (Ids{kAttackItem, kHealItem, kWeapon, kArmor, kMaterialA, kMaterialB, kMaterialC}));
    EXPECT_EQ(select.itemInfo(), state->info());
    // A third mark is refused.
    mark(select, {2, 3});
    EXPECT_FALSE(select.toggleAt(select.positionOfEntry(4)));
    EXPECT_EQ(select.selectedEntryCount(), 2);
}

TEST_F(GetItemTest, TheDecidedChoiceSettlesTheBasketAndLogsWhatWasKept) {
    // kept is the whole expected obtained vector: the three materials from step 0, followed by
    // whatever the choice adds.
    struct Case {
        const char* what;
        std::vector<std::size_t> marks;  // entries: 0, 1 new; 2 weapon, 3 armor, 4.. stored
        Ids basket;
        Ids kept;
    };
    const Case cases[] = {
        {"two basket stacks",
         {2, 3},
         {kMaterialA, kMaterialB, kMaterialC, kAttackItem, kHealItem},
         {kMaterialA, kMaterialB, kMaterialC, kAttackItem, kHealItem}},
        {"one new item and one basket stack",
         {0, 3},
         {kWeapon, kMaterialA, kMaterialB, kMaterialC, kHealItem},
         {kMaterialA, kMaterialB, kMaterialC, kHealItem}},
        {"both new items",
         {0, 1},
         {kWeapon, kArmor, kMaterialA, kMaterialB, kMaterialC},
         {kMaterialA, kMaterialB, kMaterialC}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Basket, obtained and log would carry over from the case before. The ghost box needs no
        // reset, as the choice clears it on opening.
        vantor::itemBasket().clear();
        obtained.clear();
        log->clear();
        basketWith({kWeapon, kArmor}, 3);
        FMStateGetItem* state =
            request({kMaterialA, kMaterialB, kMaterialC, kAttackItem, kHealItem});
        ASSERT_NE(state, nullptr);
        ASSERT_TRUE(openChoice(*state));
        // In the second case attack item and armor are marked: the basket goes from five stacks to
        // four, then takes the heal item as its last one. With both new items marked nothing is
        // removed or added.
        mark(*state->select(), c.marks);
        decide(*state->select());
        EXPECT_EQ(idsOf(vantor::itemBasket()), c.basket);
        EXPECT_EQ(idsOf(obtained), c.kept);
        // The ghost box stays filled after the decision, so its first slot can still be read. In
        // the last two cases that slot holds an item left behind, whose sign is cleared too.
        EXPECT_EQ(vantor::itemBoxGhost().slots()[0].newSign, 0) << "the new marks cleared";
        EXPECT_TRUE(runToEnd());
        EXPECT_EQ(loggedIds(), c.kept) << "the log has every item kept";
    }
}

TEST_F(GetItemTest, KeptItemsTheBasketRefusesAreNeitherKeptNorLogged) {
    // Room 0 makes the first item overflow, so step 0 stores nothing and both materials go to the
    // choice.
    basketWith({kWeapon, kArmor}, 0);
    FMStateGetItem* state = request({kMaterialA, kMaterialB});
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(openChoice(*state));
    EXPECT_FALSE(anyObtained);
    mark(*state->select(), {2, 3});
    // Room for one only by the time the player decides.
    vantor::itemBasket().setCapacity(1);
    decide(*state->select());
    EXPECT_EQ(idsOf(vantor::itemBasket()), (Ids{kMaterialA}));
    EXPECT_EQ(idsOf(obtained), (Ids{kMaterialA}));
    EXPECT_TRUE(anyObtained);
    EXPECT_TRUE(runToEnd());
    EXPECT_EQ(loggedIds(), (Ids{kMaterialA}));
}

TEST_F(GetItemTest, ACancelDropsTheRestAndLogsNothing) {
    // Capacity 2 with one place free: A is stored, B and C overflow.
    basketWith({kWeapon}, 1);
    FMStateGetItem* state = request({kMaterialA, kMaterialB, kMaterialC});
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(openChoice(*state));
    frame();
    frame(static_cast<int>(scripted_pad::kCancel));
    // Read before runToEnd, while the state and its window still exist.
    EXPECT_EQ(state->select()->getResult(), ItemSelect::RESULT_CANCELLED);
    EXPECT_TRUE(runToEnd());
    EXPECT_EQ(idsOf(vantor::itemBasket()), (Ids{kWeapon, kMaterialA}));
    EXPECT_EQ(idsOf(obtained), (Ids{kMaterialA})) << "the stored item is still reported";
    EXPECT_TRUE(anyObtained);
    EXPECT_TRUE(overflowShown);
    EXPECT_TRUE(log->pending().empty()) << "as written: none of the stored items is logged";
    EXPECT_EQ(idsOf(vantor::itemBoxGhost()), (Ids{kMaterialB, kMaterialC})) << "left there";
}

TEST_F(GetItemTest, ImportantItemsNeverAppearInTheChoice) {
    basketWith({kWeapon, kArmor}, 0);
    // The capacity of 2 is already reached here, yet this add, with false as its last argument,
    // must succeed. The filter is thus tried on a basket stack as well as on a new item.
    ASSERT_GE(vantor::itemBasket().add(stack(kImportantItem, 1), 1, false), 0);
    FMStateGetItem* state = request({kMaterialA, kImportantItem, kMaterialB});
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(openChoice(*state));
    // Storing stops at the very first item, so all three are staged, the important one included.
    // Only the list built from the boxes leaves it out.
    EXPECT_EQ(idsOf(vantor::itemBoxGhost()), (Ids{kMaterialA, kImportantItem, kMaterialB}));
    Ids listed;
    for (const vantor::ItemRef& entry : state->select()->entries())
        listed.push_back(entry.item->itemId);
    EXPECT_EQ(listed, (Ids{kMaterialA, kMaterialB, kWeapon, kArmor}));
}

TEST_F(GetItemTest, StoringByMapKindAndTheOutParameters) {
    // The basket starts empty in each case, so basketRoom is its whole capacity. choice tells
    // whether the items are expected to overflow.
    struct Case {
        const char* what;
        std::int32_t areaKind;
        std::int32_t containerRoom;  // -1: as it is
        std::int32_t basketRoom;
        Ids container;
        Ids basket;
        bool choice;
    };
    const Case cases[] = {
        {"a plain map: the basket", 3, -1, 5, {}, {kMaterialA, kMaterialB}, false},
        {"kind 19: the container", 19, -1, 5, {kMaterialA, kMaterialB}, {}, false},
        {"kind 21, container full: the basket", 21, 0, 5, {}, {kMaterialA, kMaterialB}, false},
        {"kind 20, one container slot: the rest to the basket",
         20,
         1,
         5,
         {kMaterialA},
         {kMaterialB},
         false},
        {"kind 20, both full: the choice", 20, 0, 0, {}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vantor::itemBasket().clear();
        vantor::itemContainer().clear();
        obtained.clear();
        // Needed because an earlier case has set it to true, which would hide a failure in the
        // last case, where nothing may be stored.
        anyObtained = false;
        overflowShown = false;
        // The map number stays the same and only the area kind varies between cases.
        setCurrentFieldMap(kWorkshopMap, c.areaKind);
        vantor::itemBasket().setCapacity(c.basketRoom);
        if (c.containerRoom >= 0) vantor::itemContainer().setCapacity(c.containerRoom);
        FMStateGetItem* state = request({kMaterialA, kMaterialB});
        ASSERT_NE(state, nullptr);
        frame();
        EXPECT_EQ(idsOf(vantor::itemContainer()), c.container);
        EXPECT_EQ(idsOf(vantor::itemBasket()), c.basket);
        EXPECT_EQ(anyObtained, !c.choice);
        // The order is that of the request even when A went to the container and B to the basket.
        EXPECT_EQ(idsOf(obtained), c.choice ? Ids{} : (Ids{kMaterialA, kMaterialB}));
        if (c.choice) {
            ASSERT_TRUE(openChoice(*state));
            EXPECT_TRUE(overflowShown);
            // An open choice would wait for the player, so the state is taken off by hand before
            // the loop ends.
            states->popTop();
        } else {
            EXPECT_TRUE(runToEnd());
            EXPECT_FALSE(overflowShown);
            EXPECT_EQ(loggedIds(), (Ids{kMaterialA, kMaterialB}));
        }
        log->clear();
        // Undoes the capacity of 0 or 1 that some cases set, which would otherwise limit whatever
        // uses the container next.
        vantor::itemContainer().setCapacity(vantor::kContainerSlots);
    }
}

TEST_F(GetItemTest, WithoutOutParametersTheItemsStillGoToTheBasket) {
    // One place for two items, so the null pointers are met both while storing and when the choice
    // opens.
    vantor::itemBasket().setCapacity(1);
    states->requestGetItem(itemsOf({kMaterialA, kMaterialB}), nullptr, nullptr, nullptr);
    ASSERT_NE(states->lastRequest("requestGetItem"), nullptr);
    EXPECT_EQ(states->lastRequest("requestGetItem")->args,
              (Ids{0, 0, 0, 2, kMaterialA, kMaterialB}));
    auto* state = dynamic_cast<FMStateGetItem*>(states->top());
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(openChoice(*state));
    EXPECT_EQ(idsOf(vantor::itemBasket()), (Ids{kMaterialA}));
    // Entry 0 is material B, the only new item; marking it leaves the basket as it is.
    mark(*state->select(), {0});
    decide(*state->select());
    EXPECT_TRUE(runToEnd());
    // Material A was stored, but the log step has only the caller's vector to read from.
    EXPECT_TRUE(log->pending().empty()) << "nothing to log without the obtained vector";
}

}  // namespace
}  // namespace fm_state_get_item_test
