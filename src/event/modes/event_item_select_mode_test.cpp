// The event item selection mode on a real game-mode manager with the pad: its commands, the list
// it opens from the basket and the container, decisions and their grades, cancel, the removal of
// the picked items, the grade query read by an event, drawing, and a missing detail layout.
#include "app/main/game_mode_factory_test_support.h"
#include "event/modes/event_item_select_mode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/framework/active_object_registry.h"
#include "app/modes/core/event_query_result.h"
#include "app/modes/core/object_heap.h"
#include "app/modes/create_data.h"
#include "app/modes/game_mode_manager.h"
#include "event/screen/event_item_request.h"
#include "event/script/event.h"
#include "event/script/event_runner.h"
#include "event/script/event_runner_test_support.h"
#include "platform/dinput/dinput.h"
#include "save/state/event_bridge_services.h"
#include "testing/event_script_writer.h"
#include "ui/pointer/ui_screen_pointer.h"
#include "widgets/items/item_info.h"
#include "widgets/items/item_select.h"
#include "widgets/items/item_select_test_support.h"

namespace event_item_select_mode_test {

using item_select_test::kMaterialA;
using item_select_test::kMaterialB;
using z64test::eventCommand;

constexpr float kFrame = item_info_test::kFrame;
// Request 0 offers the stacks of item 0 and lets the player pick one.
constexpr std::int32_t kRequestItem = 0;
// Hat positions are in hundredths of a degree clockwise from up, so 9000 is right; all bits set
// means centred.
constexpr std::uint32_t kHatCentred = 0xFFFFFFFFu;
constexpr std::uint32_t kHatRight = 9000;

EventCommand words(std::initializer_list<std::int32_t> list) { return EventCommand(list); }

// Item 0 defined beside the selection window's fixture; a manager whose event bridges reach it.
class EventItemSelectModeTest : public item_select_test::ItemSelectTest {
protected:
    void SetUp() override {
        ItemSelectTest::SetUp();
        // A fatal assertion in the base set-up only leaves that function, so it has to be checked
        // here before building on a half-made fixture.
        if (HasFatalFailure()) return;
        // Requests 0 and 1 both name item 0, which the selection window's own fixture does not
        // provide.
        defineItem(kRequestItem, 0, "Pebble");
        manager = std::make_unique<GameModeManager>();
        bridge = std::make_unique<runner_test::ManagerBridge>(*manager);
        // The bridge refers to the manager, so the manager is built first, and the bridge is
        // published only once it is complete.
        setEventBridgeServices(bridge.get());
    }
    void TearDown() override {
        // The global pointer is cleared before anything is destroyed, so nothing can reach the
        // bridge through it while the manager goes down.
        setEventBridgeServices(nullptr);
        manager.reset();
        bridge.reset();
        ItemSelectTest::TearDown();
    }
    void releaseServices() override {
        // Only the drawing test creates a pointer; it is destroyed while the base's services still
        // exist.
        pointer.reset();
        ItemSelectTest::releaseServices();
    }

    // The mode built by the factory in layer 1, where events open their modes.
    EventItemSelectGameMode* addMode() {
        // The request only queues the mode. Processing the requests builds it, so the lookup below
        // can find it in the same call.
        manager->requestAdd(1, GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_INFO_EVENT_ITEM_SELECT));
        manager->processRequests();
        // Kept for send, which runs this mode's queue directly; addMode must therefore come before
        // the first send.
        added = dynamic_cast<EventItemSelectGameMode*>(
            manager->findMode(GAME_MODE_TYPE_INFO_EVENT_ITEM_SELECT, 1));
        return added;
    }

    // One manager frame after the frame's input.
    void runFrame() {
        manager->preUpdate(kFrame);
        // The assertion leaves only this helper, not the test that called it.
        ASSERT_TRUE(manager->update(kFrame));
    }
    void idle(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            // Each frame gets its own poll, so a press from the frame before is not read as a new
            // one.
            pad->poll();
            runFrame();
        }
    }
    void pressButton(std::uint32_t logical) {
        pad->poll();
        // The press is set between the poll and the frame that reads it.
        pad->press(logical);
        runFrame();
    }
    void moveRight() {
        // The hat is polled centred and then right, so each call is a fresh push. It is centred
        // again at the end so that the next poll does not see it held.
        dinput::Hardware::setHat(pad->pad, kHatCentred);
        pad->poll();
        dinput::Hardware::setHat(pad->pad, kHatRight);
        pad->poll();
        runFrame();
        dinput::Hardware::setHat(pad->pad, kHatCentred);
    }
    // Marks the stack under the cursor, which fills a pick of one, then decides.
    void pickAndDecide() {
        // The first idle frame separates this from earlier input. Request 0 allows one stack, so
        // the first confirm fills the pick and the second decides. The last idle frame lets the
        // queue notice the decision.
        idle();
        pressButton(scripted_pad::kConfirm);
        pressButton(scripted_pad::kConfirm);
        idle();
    }

    // Offers the command to the manager's modes, then runs the mode's queue as a frame does.
    void send(const EventCommand& cmd) {
        ASSERT_TRUE(manager->dispatchToModes(cmd));
        ASSERT_NE(added, nullptr);
        // Running the queue here makes the command act without a whole frame, so no input is read
        // and the windows do not advance. A decision wait stays queued if the mode is shown and
        // undecided.
        added->runCommandQueue(kFrame);
    }
    void send(std::initializer_list<std::int32_t> list) { send(words(list)); }
    bool queueIdle(EventItemSelectGameMode& mode) {
        return mode.getEventExec().isIdle(words({EventItemSelectGameMode::kWaitIdle}));
    }
    // Asks through the manager, so the test also covers finding the mode that answers.
    EventQueryResult askGrade() { return manager->queryEvent(words({0x7600001B})); }

    static std::vector<vantor::ItemRef> listed(EventItemSelectGameMode& mode) {
        return mode.selectWindow()->entries();
    }

    std::unique_ptr<GameModeManager> manager;
    std::unique_ptr<runner_test::ManagerBridge> bridge;
    std::unique_ptr<vantor::UIScreenPointer> pointer;
    EventItemSelectGameMode* added = nullptr;  // owned by the manager
};

TEST_F(EventItemSelectModeTest, TakesItsCommandsWaitAndQueryAndRegistersWhileItLives) {
    EventItemSelectGameMode* mode = addMode();
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->getType(), GAME_MODE_TYPE_INFO_EVENT_ITEM_SELECT);
    EXPECT_EQ(mode->drawPriority(), 200);
    EXPECT_EQ(activeObjectRegistry().top(kSlotEventItemSelect), mode);
    EXPECT_EQ(mode->requestIndex(), -1);
    EXPECT_EQ(mode->grade(), 0);
    EXPECT_FALSE(mode->isDecided());
    EXPECT_FALSE(mode->isShown());
    ASSERT_NE(mode->selectWindow(), nullptr);
    ASSERT_NE(mode->infoWindow(), nullptr);
    EXPECT_FALSE(mode->selectWindow()->isActive());
    EXPECT_EQ(mode->infoWindow()->layoutPath(), "Saves/ui/z64_item_info/uil_z64_item_info01.xml");
    EXPECT_FALSE(mode->infoWindow()->hasItem());

    // The loop takes one code on either side of the range, so 0x75400003 and 0x75400008 must be
    // refused while the four between are accepted.
    for (std::int32_t code = 0x75400003; code <= 0x75400008; ++code) {
        const EventCommand cmd = words({code});
        const bool own = code >= 0x75400004 && code <= 0x75400007;
        EXPECT_EQ(mode->acceptsCommand(cmd), own) << std::hex << code;
        EXPECT_FALSE(mode->waitsOnCommand(cmd));
        EXPECT_FALSE(mode->answersQuery(cmd));
        EXPECT_FALSE(mode->executeNow(cmd));
    }
    EXPECT_TRUE(mode->waitsOnCommand(words({0x7500004F})));
    EXPECT_FALSE(mode->acceptsCommand(words({0x7500004F})));
    EXPECT_TRUE(mode->answersQuery(words({0x7600001B})));
    EXPECT_FALSE(mode->answersQuery(words({0x7600001C})));
    // With no words the opcode reads as 0, which lies outside the range.
    EXPECT_FALSE(mode->acceptsCommand(EventCommand{}));
    EventQueryResult other;
    // A foreign query must leave the result untouched, so that another mode can still answer it.
    EXPECT_FALSE(mode->answerQuery(words({0x7600001C}), &other));
    EXPECT_FALSE(other.answered());

    // The grade query is answered in its word even before any decision.
    const EventQueryResult answer = askGrade();
    EXPECT_TRUE(answer.answered());
    EXPECT_EQ(answer.words[EventQueryResult::kSecondCountWord], 0);

    // The show command: a missing word hides.
    for (const auto& [cmd, shown] :
         std::vector<std::pair<EventCommand, bool>>{{words({0x75400005, 1}), true},
                                                    {words({0x75400005}), false},
                                                    {words({0x75400005, 7}), true},
                                                    {words({0x75400005, 0}), false}}) {
        send(cmd);
        EXPECT_EQ(mode->isShown(), shown) << cmd.size();
        EXPECT_TRUE(queueIdle(*mode));
    }

    // Removal destroys the mode, and its destructor gives the slot back. The pointer must not be
    // used after this.
    manager->removeMode(1, mode);
    EXPECT_EQ(activeObjectRegistry().top(kSlotEventItemSelect), nullptr);
}

TEST_F(EventItemSelectModeTest, OpenListsEveryStackOfTheIdsFromBothBoxesBasketFirst) {
    ASSERT_TRUE(fillBasket({{kRequestItem, 2}, {kMaterialA, 1}, {kRequestItem, 1}}));
    ASSERT_TRUE(fillContainer({{kMaterialB, 1}, {kRequestItem, 4}}));
    // The stacks share one item id, so different qualities are what tells them apart in the list.
    vantor::itemBasket().slots()[0].quality = 40.0f;
    vantor::itemBasket().slots()[2].quality = 60.0f;
    vantor::itemContainer().slots()[1].quality = 70.0f;
    EventItemSelectGameMode* mode = addMode();
    ASSERT_NE(mode, nullptr);
    // Set by hand so that the check after the open proves the flag was cleared, not merely never
    // set.
    mode->setDecidedForTest(true);

    send({0x75400004, 0});
    EXPECT_EQ(mode->requestIndex(), 0);
    EXPECT_FALSE(mode->isDecided());
    ItemSelect& window = *mode->selectWindow();
    EXPECT_EQ(window.listKind(), 4);
    EXPECT_TRUE(window.isActive());
    EXPECT_FALSE(window.tabMode());
    EXPECT_EQ(window.selectMode(), 1);
    EXPECT_EQ(window.maximum(), 1);
    const std::vector<vantor::ItemRef> entries = listed(*mode);
    ASSERT_EQ(entries.size(), 3u);
    // Pairs of box kind and quality: kind 0 is the basket and 1 the container. The two materials
    // are left out, and each box keeps its slot order.
    const std::pair<std::int32_t, float> expected[] = {{0, 40.0f}, {0, 60.0f}, {1, 70.0f}};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        ASSERT_NE(entries[i].item, nullptr);
        EXPECT_EQ(entries[i].item->itemId, kRequestItem) << i;
        EXPECT_EQ(entries[i].boxKind, expected[i].first) << i;
        EXPECT_EQ(entries[i].item->quality, expected[i].second) << i;
    }
    // The detail window is on and shows the stack under the cursor, then follows the cursor.
    ItemInfo& info = *mode->infoWindow();
    EXPECT_TRUE(info.enabled);
    EXPECT_EQ(info.item().quality, 40.0f);
    // A frame without input comes first; then one step right moves the cursor from 0 to 1, and the
    // detail window must change from quality 40 to 60.
    idle();
    moveRight();
    EXPECT_EQ(window.cursorPosition(), 1);
    EXPECT_EQ(info.item().quality, 60.0f);

    // Indices without a record store only the index.
    mode->setDecidedForTest(true);
    // Set again so that the loop can show the opposite: an index without a record leaves the
    // decision standing.
    for (const EventCommand& cmd :
         {words({0x75400004, 3}), words({0x75400004, -1}), words({0x75400004})}) {
        // Mirrors the mode's fallback, where a command without an index word counts as -1.
        const std::int32_t index = cmd.size() > 1 ? cmd[1] : -1;
        send(cmd);
        EXPECT_EQ(mode->requestIndex(), index);
        EXPECT_TRUE(mode->isDecided());
        // The old list of three, the cursor at 1 and the item of quality 60 must all survive.
        EXPECT_EQ(listed(*mode).size(), 3u);
        EXPECT_EQ(window.cursorPosition(), 1);
        EXPECT_EQ(info.item().quality, 60.0f);
    }

    // Request 1 names item 0 three times, with no room to pick.
    send({0x75400004, 1});
    // Three ids times three matching stacks make nine entries. The record's count of 0 becomes the
    // window's maximum, and refilling puts the cursor back at 0.
    EXPECT_EQ(listed(*mode).size(), 9u);
    EXPECT_EQ(window.maximum(), 0);
    EXPECT_EQ(window.cursorPosition(), 0);
}

TEST_F(EventItemSelectModeTest, ADecisionGradesThePickAndANewOpenKeepsTheGradeUntilTheNext) {
    ASSERT_TRUE(fillBasket({{kRequestItem, 1}}));
    EventItemSelectGameMode* mode = addMode();
    ASSERT_NE(mode, nullptr);
    send({0x75400004, 0});
    send({0x75400005, 1});
    send({0x75400006});
    // Several frames without input show that the wait is really held and does not just end one
    // frame late.
    idle(3);
    EXPECT_FALSE(queueIdle(*mode));
    EXPECT_FALSE(manager->queryWait(words({0x7500004F})));

    idle();
    pressButton(scripted_pad::kConfirm);  // marks the one stack
    // One stack fills the pick, so the window turns to asking for confirmation; marking alone is
    // not a decision.
    EXPECT_FALSE(mode->isDecided());
    EXPECT_TRUE(mode->selectWindow()->isConfirmMode());
    pressButton(scripted_pad::kConfirm);
    EXPECT_TRUE(mode->isDecided());
    EXPECT_EQ(mode->grade(), 1);
    // The decision falls within the frame of the press; one more frame lets the queue test the
    // wait again and empty itself.
    idle();
    EXPECT_TRUE(queueIdle(*mode));
    EXPECT_TRUE(manager->queryWait(words({0x7500004F})));
    EXPECT_EQ(askGrade().words[EventQueryResult::kSecondCountWord], 1);

    // A new open clears the decision, not the grade; a decision without a record grades 0.
    send({0x75400004, 0});
    EXPECT_FALSE(mode->isDecided());
    EXPECT_EQ(mode->grade(), 1);
    // Index 3 has no record, so the list from the open before it stays and can still be picked
    // from. The grade is looked up by index 3 and comes out as 0, replacing the 1.
    send({0x75400004, 3});
    pickAndDecide();
    EXPECT_TRUE(mode->isDecided());
    EXPECT_EQ(mode->grade(), 0);
    EXPECT_EQ(askGrade().words[EventQueryResult::kSecondCountWord], 0);
}

TEST_F(EventItemSelectModeTest, TheDecisionWaitEndsAtOnceWhileHiddenAndWhenHidden) {
    ASSERT_TRUE(fillBasket({{kRequestItem, 1}}));
    EventItemSelectGameMode* mode = addMode();
    ASSERT_NE(mode, nullptr);
    send({0x75400004, 0});
    send({0x75400006});
    // The mode was never shown, so the wait is over within the queue run made by send, with no
    // frame needed.
    EXPECT_TRUE(queueIdle(*mode));
    EXPECT_FALSE(mode->isDecided());

    send({0x75400005, 1});
    send({0x75400006});
    // Now that the mode is shown, the same wait must hold.
    idle(2);
    EXPECT_FALSE(queueIdle(*mode));
    // Hiding lets the wait go without a decision.
    mode->execute(words({0x75400005, 0}));
    // The hide went straight to execute because a queued one would sit behind the wait it is meant
    // to release. This frame lets the queue check again and find the mode hidden.
    idle();
    EXPECT_TRUE(queueIdle(*mode));
    EXPECT_FALSE(mode->isDecided());
}

TEST_F(EventItemSelectModeTest, CancelNeverEndsTheSelection) {
    ASSERT_TRUE(fillBasket({{kRequestItem, 1}}));
    EventItemSelectGameMode* mode = addMode();
    ASSERT_NE(mode, nullptr);
    send({0x75400004, 0});
    send({0x75400005, 1});
    send({0x75400006});
    idle();
    // Repeated because each cancel has to be undone afresh: the window must be active again, no
    // decision may be noted and the wait must still hold.
    for (int i = 0; i < 3; ++i) {
        pressButton(scripted_pad::kCancel);
        EXPECT_TRUE(mode->selectWindow()->isActive()) << i;
        EXPECT_FALSE(mode->selectWindow()->isCancelled()) << i;
        EXPECT_FALSE(mode->isDecided()) << i;
        EXPECT_FALSE(queueIdle(*mode)) << i;
    }
    // The window still takes the pick.
    pickAndDecide();
    EXPECT_TRUE(mode->isDecided());
    EXPECT_EQ(mode->grade(), 1);
    EXPECT_TRUE(queueIdle(*mode));
}

TEST(EventItemSelectGradeTest, GradesCountTheFittingPicks) {
    // Only id and quality matter to the grade; the count of 1 is never read by it. The id is
    // narrowed to the 16-bit type of the item's field.
    auto stackOf = [](std::int32_t id, float quality) {
        vantor::ItemInstance item;
        item.itemId = static_cast<std::int16_t>(id);
        item.quality = quality;
        item.count = 1;
        return item;
    };
    const vantor::ItemInstance a50 = stackOf(10, 50.0f);
    const vantor::ItemInstance a80 = stackOf(10, 80.0f);
    const vantor::ItemInstance b90 = stackOf(11, 90.0f);
    const vantor::ItemInstance b49 = stackOf(11, 49.5f);
    struct Case {
        const char* name;
        EventItemRequest request;
        std::vector<vantor::ItemInstance> picked;
        std::int32_t grade;
    };
    // Each request reads kind, count, three ids, value. For example {1, 2, {10, 11, -1}, 10} asks
    // for two stacks of item 10: a50 with a80 fits twice and grades 2, while a50 with b90 fits
    // once and grades 1. The id list itself does not enter the grade.
    const Case cases[] = {
        {"any pick, even none", {0, 1, {0, -1, -1}, -1}, {}, 1},
        {"any pick", {0, 3, {0, -1, -1}, -1}, {b49}, 1},
        {"id: one of one fits", {1, 1, {10, -1, -1}, 10}, {a50}, 1},
        {"id: two of two fit", {1, 2, {10, 11, -1}, 10}, {a50, a80}, 2},
        {"id: two fit, one asked", {1, 1, {10, 11, -1}, 10}, {a50, a80}, 1},
        {"id: one of two fits", {1, 2, {10, 11, -1}, 10}, {a50, b90}, 1},
        {"id: none fits", {1, 1, {10, 11, -1}, 10}, {b90}, 0},
        {"id: nothing picked", {1, 1, {10, -1, -1}, 10}, {}, 0},
        {"quality: at the bound", {2, 1, {10, 11, -1}, 50}, {a50}, 1},
        {"quality: three of three", {2, 3, {10, 11, -1}, 50}, {a50, a80, b90}, 2},
        {"quality: just below", {2, 2, {10, 11, -1}, 50}, {b49, a80}, 1},
        {"quality: none", {2, 1, {10, 11, -1}, 50}, {b49}, 0},
    };
    for (const Case& c : cases) {
        // Grading is static and reads only its arguments, so no manager, pad or item box is needed
        // here.
        EXPECT_EQ(EventItemSelectGameMode::gradeSelection(&c.request, c.picked), c.grade) << c.name;
    }
    EXPECT_EQ(EventItemSelectGameMode::gradeSelection(nullptr, {a50}), 0);
    // Request 0 takes any pick, so even an empty one grades 1.
    EXPECT_EQ(EventItemSelectGameMode::gradeSelection(getEventItemRequest(0), {}), 1);
}

TEST_F(EventItemSelectModeTest, TheTakenItemsLeaveTheBasketFirstThenTheContainer) {
    ASSERT_TRUE(fillBasket({{kMaterialA, 1}, {kRequestItem, 1}}));
    ASSERT_TRUE(fillContainer({{kRequestItem, 1}, {kRequestItem, 1}}));
    // The container's second stack now differs from the other two, which are equal. Which box
    // gives up an item can therefore be told from what is left.
    vantor::itemContainer().slots()[1].quality = 65.0f;
    EventItemSelectGameMode* mode = addMode();
    ASSERT_NE(mode, nullptr);

    // The container's first stack equals the basket's: the basket gives it.
    send({0x75400004, 0});
    send({0x75400005, 1});
    // The basket's stack comes first, then the container's two; one step right puts the cursor on
    // the container's stack that equals the basket's.
    ASSERT_EQ(listed(*mode).size(), 3u);
    idle();
    moveRight();
    pickAndDecide();
    ASSERT_TRUE(mode->isDecided());
    ASSERT_EQ(mode->selectWindow()->selectedEntryCount(), 1);
    // Proves that the pick came from the container, so the basket's loss below is due to the order
    // of removal and not to the pick.
    EXPECT_EQ(mode->selectWindow()->entries()[1].boxKind, 1);
    send({0x75400007});
    EXPECT_FALSE(mode->selectWindow()->isActive());
    EXPECT_EQ(vantor::itemBasket().countItemId(kRequestItem), 0);
    EXPECT_EQ(vantor::itemBasket().countItemId(kMaterialA), 1);
    // The container keeps both of its stacks, though one of them was picked.
    EXPECT_EQ(vantor::itemContainer().countItemId(kRequestItem), 2);

    // Then a stack only the container holds.
    send({0x75400004, 0});
    // Only the container's stacks are left, so one step right reaches the one of quality 65. The
    // basket has nothing like it, and the container must give it up.
    ASSERT_EQ(listed(*mode).size(), 2u);
    idle();
    moveRight();
    pickAndDecide();
    ASSERT_TRUE(mode->isDecided());
    send({0x75400007});
    EXPECT_EQ(vantor::itemContainer().countItemId(kRequestItem), 1);
    // The remaining stack has quality 50, so the one that left is the one picked and not simply
    // the first.
    EXPECT_EQ(vantor::itemContainer().slots()[0].quality, 50.0f);
}

// The script an event runs: open request 0, show, wait for the decision, store the grade in
// variable 5, take the picked items, and stay.
TEST_F(EventItemSelectModeTest, AnEventReadsTheGradeIntoItsVariableAndTakesThePick) {
    ASSERT_TRUE(fillBasket({{kRequestItem, 3}}));
    EventItemSelectGameMode* mode = addMode();
    ASSERT_NE(mode, nullptr);
    EventRunner& runner = *manager->getEventRunner();
    auto* event = vantor::newObject<Event>(&runner);
    ASSERT_NE(event, nullptr);
    event->prepare();
    // The wait 0x7500004F stands between the decision wait and the reading of the grade. The
    // mode's commands sit in its own queue, so without it the event could read the grade before
    // the player has decided. The long timed wait at the end keeps the event alive for the checks
    // on its variable.
    const std::vector<std::int32_t> script = z64test::eventWords(
        {eventCommand(0x75400004, {0}), eventCommand(0x75400005, {1}), eventCommand(0x75400006),
         eventCommand(0x7500004F), eventCommand(0x75000050, {5}), eventCommand(0x75400007),
         eventCommand(0x70000001, {100000}), z64test::eventEnd()});
    event->addSequence(0, script);
    event->findSequence(0);
    ASSERT_TRUE(runner.pushEvent(event, 1));
    // Gives the script time to open the list and reach its wait.
    idle(3);
    ASSERT_TRUE(runner.isRunning());
    EXPECT_TRUE(mode->isShown());
    EXPECT_EQ(listed(*mode).size(), 1u);
    Event* running = runner.currentEvent();
    ASSERT_NE(running, nullptr);
    // Nothing may be stored or taken before the decision, so the variable is still 0 and all three
    // pieces are in the basket.
    EXPECT_EQ(running->data().variable(5), 0);
    EXPECT_EQ(vantor::itemBasket().countItemId(kRequestItem), 3);

    pickAndDecide();
    // The event needs frames after the decision to leave its wait, store the grade and send the
    // consume command.
    idle(3);
    ASSERT_TRUE(runner.isRunning());
    EXPECT_EQ(runner.currentEvent()->data().variable(5), 1);
    // The whole stack of three goes, not a single piece: the request's count of 1 limits entries,
    // not pieces.
    EXPECT_EQ(vantor::itemBasket().countItemId(kRequestItem), 0);
    EXPECT_FALSE(mode->selectWindow()->isActive());
}

TEST_F(EventItemSelectModeTest, TheDrawHidesThePointerOnlyWhileShown) {
    pointer = std::make_unique<vantor::UIScreenPointer>();
    // The layout has to be on disk before the pointer loads it.
    writeLayout("screen_pointer/uil_screen_pointer.xml",
                "<root><sprite name=\"screen_pointer\" scale=\"16,16,1\"/></root>");
    ASSERT_TRUE(pointer->load(false));
    ASSERT_TRUE(fillBasket({{kRequestItem, 1}}));
    EventItemSelectGameMode* mode = addMode();
    ASSERT_NE(mode, nullptr);
    send({0x75400004, 0});
    idle();
    // Drawn directly while the mode is still hidden: the call succeeds and must leave the pointer
    // visible, although a list is open.
    EXPECT_TRUE(mode->draw());
    EXPECT_TRUE(pointer->isVisible());
    send({0x75400005, 1});
    // This time the drawing goes through the manager, so the mode must also be reached in its
    // layer.
    EXPECT_TRUE(manager->draw());
    EXPECT_FALSE(pointer->isVisible());
}

// A detail layout that is missing or cannot be read leaves the detail window without nodes; the
// selection goes on.
TEST_F(EventItemSelectModeTest, AMissingOrDamagedDetailLayoutDoesNotStopTheSelection) {
    const std::filesystem::path layout = folder / ItemInfo::kLayoutPath;
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"missing", ""}, {"damaged", "<root><node name=\"top\"><image"}, {"not xml", "\x01\x02"}};
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        // Each round starts without the file, so a layout written by the round before cannot leak
        // into this one.
        std::filesystem::remove(layout);
        if (!text.empty()) writeText(ItemInfo::kLayoutPath, text);
        // The rounds share one fixture, and the pick is never consumed here, so the stack of the
        // last round has to be cleared.
        vantor::itemBasket().clear();
        ASSERT_TRUE(fillBasket({{kRequestItem, 1}}));
        EventItemSelectGameMode* mode = addMode();
        ASSERT_NE(mode, nullptr);
        ASSERT_NE(mode->infoWindow(), nullptr);
        vantor::UIDataBase* db = mode->infoWindow()->layout();
        // Any of three states will do: no layout, a layout without a root, or a root without the
        // node "upside". The test does not tie itself to how far the loading got.
        EXPECT_TRUE(db == nullptr || db->getRoot() == nullptr ||
                    db->getRoot()->findNode("upside") == nullptr);
        send({0x75400004, 0});
        send({0x75400005, 1});
        pickAndDecide();
        // Drawing must cope with a detail window that has no nodes, and the decision made before
        // it must be graded as usual.
        EXPECT_TRUE(mode->draw());
        EXPECT_TRUE(mode->isDecided());
        EXPECT_EQ(mode->grade(), 1);
        // The layout is read when the mode builds its detail window, so the next round needs a new
        // mode to meet its own file.
        manager->removeMode(1, mode);
    }
}

}  // namespace event_item_select_mode_test
