// The living cart over the item selection window's fixture: the limit and its warning, the early
// ends, the quit question, what a send moves and announces, and what the state gives back when
// it leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/framework/game_globals.h"
#include "data/items/item_box.h"
#include "data/items/item_data.h"
#include "field/chara/fm_character_core.h"
#include "field/state/fm_state_core.h"
#include "field/state/fm_state_gimmick_test_support.h"
#include "field/state/fm_state_use_item.h"
#include "field/world/field_mode_link.h"
#include "field/world/field_trace.h"
#include "widgets/balloon/balloon.h"
#include "widgets/choice/balloon_select.h"
#include "widgets/items/item_info.h"
#include "widgets/items/item_select.h"
#include "widgets/items/item_select_test_support.h"

namespace fm_state_use_item_cart_test {

using fm_state_gimmick_test_support::RecordingModeLink;
namespace {

using namespace item_select_test;
using Lines = std::vector<std::string>;
using Stacks = std::vector<std::pair<std::int32_t, std::int32_t>>;
using Cart = FMStateUseItemAliveCart;

constexpr std::int32_t kCartItem = 359;
// Index into the effect table. SetUp() resizes the table to one more than this, so the entry
// exists before cartOf() writes to it.
constexpr std::int32_t kCartEffect = 3;
constexpr std::int32_t kSetBrainMode = 0x71000009;
constexpr std::int32_t kEnd = 0x7f000000;

// The trace hook is a plain function and cannot reach the fixture, so the lines are kept in a
// static. It outlives each test, hence the clear() in SetUp().
Lines& traceLines() {
    static Lines lines;
    return lines;
}
void keepTrace(const std::string& line) { traceLines().push_back(line); }

bool has(const Lines& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Runs the cart on the real state stack: prepare() fills the boxes, request() opens the cart,
// frame() advances it with an optional button, and expectLeftCleanly() checks what it gave back.
// The trace hook and the mode link record the effects that cannot be read from the cart itself.
class CartTest : public ItemSelectTest {
protected:
    void SetUp() override {
        ItemSelectTest::SetUp();
        // A fatal assertion in the base SetUp() only returns from that function, so this has to be
        // asked before anything is built on top of it.
        if (HasFatalFailure()) return;
        traceLines().clear();
        setFieldTraceHook(&keepTrace);
        setFieldModeLink(&link);
        vantor::itemData().effects.resize(kCartEffect + 1);
        characters = std::make_unique<FMCharacterCore>();
        states = FMStateCore::create();
        ASSERT_NE(states, nullptr);
    }
    void TearDown() override {
        // The stack goes first: a cart that leaves sends commands through the link and calls the
        // characters, so both must still be there. The global pointers are cleared before the
        // fixture that owns their targets goes away.
        FMStateCore::destroy();
        states = nullptr;
        characters.reset();
        setFieldModeLink(nullptr);
        setFieldTraceHook(nullptr);
        ItemSelectTest::TearDown();
    }

    // The used cart's record: its effect carries the power (0: the item has no effect).
    static FMUseItemRecord cartOf(std::int32_t power) {
        // The entry is shared and rewritten by each call; the record only refers to it by index.
        // Equal bounds leave a single possible power. For power 0 the index is -1 instead, so the
        // item carries no effect to sum.
        vantor::ItemEffectRecord& effect = vantor::itemData().effects[kCartEffect];
        effect.actTag = Cart::kCapacityAction;
        effect.min_1 = effect.max_1 = power;
        FMUseItemRecord record;
        record.item = instance(kCartItem);
        record.item.effects[0] = static_cast<std::int16_t>(power > 0 ? kCartEffect : -1);
        return record;
    }
    // The basket holding the stacks and room free slots in the temporary container.
    static void prepare(const Stacks& basket, std::int32_t room) {
        vantor::itemBasket().clear();
        vantor::ItemTempContainer& container = vantor::itemTempContainer();
        container.clear();
        // The container has just been emptied, so its capacity is exactly the number of free slots
        // begin() will see.
        container.setCapacity(room);
        ASSERT_TRUE(fillBasket(basket));
    }
    // Id and count of each used slot in slot order, so comparing two results also checks the order
    // of the stacks.
    static Stacks stacksOf(vantor::ItemBox& box) {
        Stacks stacks;
        for (std::int32_t i = 0; i < box.usedCount(); ++i)
            stacks.emplace_back(box.slots()[i].itemId, box.slots()[i].count);
        return stacks;
    }
    // Clearing the sounds lets expectLeftCleanly() take the first and last entry as this cart's
    // own. begin() has run by the time this returns, so limit() and select() can be read without a
    // frame. The result is null if the top state is not a cart.
    Cart* request(std::int32_t power) {
        sounds.clear();
        states->requestUseItemAliveCart(cartOf(power));
        return dynamic_cast<Cart*>(states->top());
    }
    // One frame of the stack; pressed: a logical button newly down.
    void frame(int pressed = -1) {
        pad->poll();
        if (pressed >= 0) pad->press(static_cast<std::uint32_t>(pressed));
        // The cart reads the list's buttons in input() and those of the balloon and question in
        // update(), so one press has to be followed by both calls.
        states->input(kFrame);
        states->update(kFrame);
        states->draw();
    }
    // Frames until the condition holds (bounded); whether it did.
    template <class Condition>
    bool runUntil(Condition condition) {
        // The condition is tested before each frame, so one that already holds costs none, and
        // once more after the last. Conditions that wait for an empty stack must not touch the
        // cart, which is gone by then.
        for (int i = 0; i < 240; ++i) {
            if (condition()) return true;
            frame();
        }
        return condition();
    }
    // The shown balloon read to its end and closed with the decide button; false when it never
    // waited for the button.
    bool closeBalloon(Cart& cart) {
        if (!runUntil(
                [&] { return cart.balloon() != nullptr && cart.balloon()->isWaitingForButton(); }))
            return false;
        // Only presses the button: the balloon may still be closing when this returns, so callers
        // follow with runUntil() for the step or the end they expect.
        frame(static_cast<int>(scripted_pad::kConfirm));
        return true;
    }
    std::string balloonText(const Cart& cart) const {
        if (cart.balloon() == nullptr || cart.balloon()->pages().size() != 1) return "<none>";
        return cart.balloon()->pages()[0].text;
    }
    // The stack gone, the player handed back to the pad and the brains resumed, and the cart's
    // voice played after every balloon stopped slot 0.
    void expectLeftCleanly() {
        EXPECT_EQ(states->top(), nullptr);
        // The whole command is compared, from the opcode to the end mark, but it may stand
        // anywhere among those executed. A test that runs several carts must clear the link
        // between them.
        const std::vector<std::int32_t> back{kSetBrainMode, getPlayerCharaId(), 5, kEnd};
        EXPECT_TRUE(std::find(link.executed.begin(), link.executed.end(), back) !=
                    link.executed.end());
        EXPECT_TRUE(characters->calls.has("setBrainsPaused 1"));
        EXPECT_TRUE(characters->calls.has("setBrainsPaused 0"));
        // front() and back() need at least one entry. Together they fix the order: a voice stop
        // comes first and the cart's own voice is the very last sound.
        ASSERT_FALSE(sounds.empty());
        EXPECT_EQ(sounds.front(), "stopVoice 1");
        EXPECT_EQ(sounds.back(), "playVoice 11880 0");
    }
    // Marks the entries of these indices in the list.
    static void mark(ItemSelect& select, const std::vector<std::int32_t>& entries) {
        // Tests name entries by their index, while toggleAt() takes a position in the list, so
        // each index is converted first. A refused mark fails at once and prints the index.
        for (std::int32_t index : entries)
            ASSERT_TRUE(select.toggleAt(select.positionOfEntry(index))) << index;
    }

    RecordingModeLink link;
    std::unique_ptr<FMCharacterCore> characters;
    FMStateCore* states = nullptr;
};

// Opens one cart per case and follows it up to marking, then tries to mark every entry to see that
// the limit holds.
TEST_F(CartTest, TheLimitIsThePowerUnlessTheRoomIsBelowBothPowerAndBasket) {
    struct Case {
        std::int32_t room, power, entries;
        bool warning;
        std::int32_t limit;
    };
    const Case cases[] = {
        {5, 10, 3, false, 10},  // fewer entries than room
        {2, 10, 6, true, 2},    // less room than power and entries
        {10, 4, 6, false, 4},   // the power is the smaller
        {6, 10, 6, false, 10},  // room for every entry
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.room << " " << c.power << " " << c.entries);
        // Counts alternate between 1 and 2, so six stacks hold 9 pieces. The last case has room 6
        // and still expects no warning: stacks are compared with the room, not pieces.
        Stacks basket;
        for (std::int32_t i = 0; i < c.entries; ++i)
            basket.emplace_back(kFixtureItems[i % 7], 1 + i % 2);
        prepare(basket, c.room);
        Cart* cart = request(c.power);
        ASSERT_NE(cart, nullptr);
        EXPECT_EQ(cart->type(), FMStateCore::kTypeUseItemAliveCart);
        EXPECT_EQ(cart->limit(), c.limit);
        ASSERT_NE(cart->select(), nullptr);
        ItemSelect& select = *cart->select();
        EXPECT_EQ(select.selectMode(), Cart::kMarkMode);
        EXPECT_EQ(select.maximum(), c.limit);
        EXPECT_EQ(select.listKind(), Cart::kListKind);
        EXPECT_EQ(select.entries().size(), static_cast<std::size_t>(c.entries));
        EXPECT_EQ(select.itemInfo(), cart->info());
        EXPECT_EQ(select.x(), Cart::kListX);
        EXPECT_EQ(select.y(), Cart::kListY);
        // begin() has only chosen the step; this frame runs it, which brings up the warning's
        // balloon or makes the list active.
        frame();
        if (c.warning) {
            EXPECT_EQ(cart->step(), Cart::kWarning);
            EXPECT_EQ(balloonText(*cart), Cart::kWarningText);
            EXPECT_FALSE(select.isActive()) << "the list waits for the warning";
            ASSERT_TRUE(closeBalloon(*cart));
            ASSERT_TRUE(runUntil([&] { return cart->step() == Cart::kChoose; }));
            frame();
            EXPECT_EQ(cart->balloon(), nullptr);
        } else {
            EXPECT_EQ(cart->step(), Cart::kChoose);
            EXPECT_EQ(cart->balloon(), nullptr);
        }
        EXPECT_TRUE(select.isActive());
        // One mark past the limit is refused.
        for (std::int32_t i = 0; i < c.entries; ++i)
            static_cast<void>(select.toggleAt(select.positionOfEntry(i)));
        // The four cases give 3, 2, 4 and 6 marks. The toggles' results are ignored above because
        // refusals are expected in the second and third case.
        EXPECT_EQ(select.selectedEntryCount(), std::min(c.limit, c.entries));
        // The cart is still at the list, so it is removed by hand; the next request then starts
        // from an empty stack. The list reference ends with it.
        states->popTop();
    }
    EXPECT_TRUE(has(traceLines(), "field cart limit 2 (power 10, room 2, 6 stacks)"));
}

TEST_F(CartTest, NothingToSendOrNoRoomEndsAfterOneMessageWithoutAList) {
    struct Case {
        const char* what;
        Stacks basket;
        std::int32_t power, room;
        const char* text;
        std::int32_t step;
    };
    // Each case stops at a different test in begin(): no stacks, then a stack but power 0, then
    // stacks and power but no free slot.
    const Case cases[] = {
        {"an empty basket", {}, 10, 100, Cart::kNothingText, Cart::kNothing},
        {"a cart without power", {{kMaterialA, 1}}, 0, 100, Cart::kNothingText, Cart::kNothing},
        {"a full container", {{kWeapon, 2}}, 10, 0, Cart::kNoRoomText, Cart::kNoRoom},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // expectLeftCleanly() searches these records as a whole, so what an earlier case left
        // would make a later one pass.
        link.executed.clear();
        characters->calls.clear();
        prepare(c.basket, c.room);
        Cart* cart = request(c.power);
        ASSERT_NE(cart, nullptr);
        // Both early ends return before begin() sets the type or creates the list and its panel.
        EXPECT_EQ(cart->type(), 0);
        EXPECT_EQ(cart->select(), nullptr);
        EXPECT_EQ(cart->info(), nullptr);
        frame();
        EXPECT_EQ(cart->step(), c.step);
        EXPECT_EQ(states->getCurrentStateType(), 0) << "while the message is shown";
        EXPECT_EQ(balloonText(*cart), c.text);
        ASSERT_NE(cart->balloon(), nullptr);
        // The page belongs to the balloon, which the step deletes after closing, so its fields are
        // read before the button is pressed.
        const BalloonMessage& page = cart->balloon()->pages()[0];
        EXPECT_EQ(page.kind, 3);
        EXPECT_EQ(page.windowKind, 3);
        EXPECT_EQ(page.characterId, -1);
        EXPECT_EQ(page.speakerNameId, -1);
        EXPECT_EQ(page.voice, -1);
        ASSERT_TRUE(closeBalloon(*cart));
        ASSERT_TRUE(runUntil([&] { return states->top() == nullptr; }));
        expectLeftCleanly();
        EXPECT_EQ(stacksOf(vantor::itemBasket()), c.basket);
        EXPECT_EQ(vantor::itemTempContainer().usedCount(), 0);
    }
}

TEST_F(CartTest, CancellingAsksToQuitNoOrCancelReturnsToTheListYesSendsNothing) {
    const Stacks basket{{kMaterialA, 1}, {kHealItem, 2}, {kWeapon, 1}};
    // Room 100 against three stacks gives no warning, so the first frame already stands at the
    // list.
    prepare(basket, 100);
    Cart* cart = request(10);
    ASSERT_NE(cart, nullptr);
    frame();
    ASSERT_EQ(cart->step(), Cart::kChoose);
    ItemSelect& select = *cart->select();
    // One mark is set before the first cancel to show that it survives each round trip through the
    // question.
    mark(select, {1});

    // Cancel the list, then answer: "No", cancel the question, "Yes".
    struct Answer {
        const char* what;
        std::int32_t cursor;
        std::uint32_t button;
        bool quits;
    };
    // The cancel case leaves the cursor on "Yes", so it fails if updateQuit() looks at the row
    // alone. "Yes" has to stay last, as it ends the cart.
    const Answer answers[] = {{"No", 1, scripted_pad::kConfirm, false},
                              {"cancel", 0, scripted_pad::kCancel, false},
                              {"Yes", 0, scripted_pad::kConfirm, true}};
    for (const Answer& a : answers) {
        SCOPED_TRACE(a.what);
        frame(static_cast<int>(scripted_pad::kCancel));
        ASSERT_TRUE(runUntil([&] { return cart->step() == Cart::kQuit; }));
        frame();
        EXPECT_EQ(balloonText(*cart), Cart::kQuitText);
        EXPECT_FALSE(select.isActive());
        ASSERT_NE(cart->choice(), nullptr);
        EXPECT_EQ(cart->choice()->options(), (std::vector<std::string>{"Yes", "No"}));
        EXPECT_EQ(cart->choice()->helpLabel(), "Select");
        EXPECT_TRUE(cart->choice()->isShown());
        cart->choice()->setCursor(a.cursor);
        frame(static_cast<int>(a.button));
        // After "Yes" the cart may be gone, so the checks below, which read it and its list, are
        // left out.
        if (a.quits) break;
        ASSERT_TRUE(runUntil([&] { return cart->step() == Cart::kChoose; }));
        frame();
        // The question is deleted with each answer, while the same list, still held by the
        // reference taken before the loop, becomes active again.
        EXPECT_EQ(cart->choice(), nullptr);
        EXPECT_EQ(cart->balloon(), nullptr);
        EXPECT_TRUE(select.isActive()) << "back at the list";
        EXPECT_EQ(select.selectedEntryCount(), 1) << "the mark kept";
    }
    ASSERT_TRUE(runUntil([&] { return states->top() == nullptr; }));
    expectLeftCleanly();
    EXPECT_EQ(stacksOf(vantor::itemBasket()), basket);
    EXPECT_EQ(vantor::itemTempContainer().usedCount(), 0);
    EXPECT_TRUE(has(traceLines(), "field cart quit without sending"));
}

TEST_F(CartTest, SendingTwelveEntriesAnnouncesTwelveAndMovesEachStackWhole) {
    // Thirteen stacks, some of several pieces; the first twelve are marked.
    Stacks basket;
    // Counts run 1, 2, 3 and repeat, so the first twelve stacks hold 4 x 6 = 24 pieces and the
    // thirteenth a single one. Items repeat after seven, so equal ids also occur in separate
    // stacks.
    for (std::int32_t i = 0; i < 13; ++i) basket.emplace_back(kFixtureItems[i % 7], 1 + i % 3);
    prepare(basket, 100);
    // The power equals the number of marks to come. Reaching it puts the list in confirm mode,
    // where one press of the button decides.
    Cart* cart = request(12);
    ASSERT_NE(cart, nullptr);
    frame();
    ASSERT_EQ(cart->step(), Cart::kChoose);
    ItemSelect& select = *cart->select();
    std::vector<std::int32_t> marks;
    for (std::int32_t i = 0; i < 12; ++i) marks.push_back(i);
    mark(select, marks);
    frame();
    ASSERT_TRUE(select.isConfirmMode()) << "the limit reached";
    frame(static_cast<int>(scripted_pad::kConfirm));
    ASSERT_TRUE(runUntil([&] { return cart->step() == Cart::kSend; }));
    frame();
    // "１２ items sent．": the entries counted, not their 24 pieces.
    EXPECT_EQ(balloonText(*cart), "\x82\x50\x82\x51 items sent\x81\x44");
    // Closed while the list still fades out: the send waits for the fade.
    ASSERT_TRUE(select.isFading());
    ASSERT_TRUE(closeBalloon(*cart));
    // With the button already pressed and the fade still running, the only thing left to hold the
    // send back is the isHidden() test in updateSend().
    ASSERT_TRUE(select.isFading());
    ASSERT_TRUE(runUntil([&] { return states->top() == nullptr; }));
    expectLeftCleanly();

    // Each piece of a stack takes a slot of its own in the container.
    Stacks sent;
    std::string traced = "field cart sent 12:";
    for (std::int32_t i = 0; i < 12; ++i) {
        const auto [id, count] = basket[static_cast<std::size_t>(i)];
        // A stack of 3 is expected as three neighbouring slots of 1, in the order of the marked
        // stacks. The trace line beside it is built per stack instead, with the full count.
        for (std::int32_t k = 0; k < count; ++k) sent.emplace_back(id, 1);
        traced += " " + std::to_string(id) + " x" + std::to_string(count);
    }
    EXPECT_EQ(sent.size(), 24u);
    EXPECT_EQ(stacksOf(vantor::itemTempContainer()), sent);
    // Only the unmarked thirteenth stack is left, so the twelve marked ones went completely, not
    // one piece each.
    EXPECT_EQ(stacksOf(vantor::itemBasket()), (Stacks{basket.back()}));
    EXPECT_TRUE(has(traceLines(), traced));
}

TEST_F(CartTest, AStackTheContainerCannotTakeWholeStaysInTheBasketUnmarked) {
    // Room 2 limits the marks to two; the three-piece stack does not fit beside the single.
    const Stacks basket{{kMaterialA, 1}, {kMaterialB, 1}, {kHealItem, 3},
                        {kWeapon, 1},    {kArmor, 1},     {kAttackItem, 1}};
    prepare(basket, 2);
    Cart* cart = request(10);
    ASSERT_NE(cart, nullptr);
    frame();
    // Room 2 is below both power 10 and the six stacks, so the warning comes first and must be
    // closed before anything can be marked.
    ASSERT_TRUE(closeBalloon(*cart));
    ASSERT_TRUE(runUntil([&] { return cart->step() == Cart::kChoose; }));
    frame();
    ItemSelect& select = *cart->select();
    // The stack of 3 comes before the single weapon. It is refused at 2 free slots, and the weapon
    // must still be sent after it, which shows that the loop goes on.
    mark(select, {2, 3});
    frame();
    ASSERT_TRUE(select.isConfirmMode());
    frame(static_cast<int>(scripted_pad::kConfirm));
    ASSERT_TRUE(runUntil([&] { return cart->step() == Cart::kSend; }));
    frame();
    EXPECT_EQ(balloonText(*cart), "\x82\x51 items sent\x81\x44") << "the marks, before sending";
    ASSERT_TRUE(closeBalloon(*cart));
    ASSERT_TRUE(runUntil([&] { return states->top() == nullptr; }));
    expectLeftCleanly();
    EXPECT_EQ(stacksOf(vantor::itemTempContainer()), (Stacks{{kWeapon, 1}}));
    EXPECT_EQ(
        stacksOf(vantor::itemBasket()),
        (Stacks{{kMaterialA, 1}, {kMaterialB, 1}, {kHealItem, 3}, {kArmor, 1}, {kAttackItem, 1}}))
        << "the three pieces all kept";
    // The trace counts what really moved, 1, while the balloon above announced the 2 marks.
    EXPECT_TRUE(has(traceLines(), "field cart sent 1: " + std::to_string(kWeapon) + " x1"));
}

}  // namespace
}  // namespace fm_state_use_item_cart_test
