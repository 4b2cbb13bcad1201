// The choice-list game mode on the pad: its two commands over choice groups read from a
// writer-made file, the start-selection hold, cancel values, the event filter, the finished test
// that hides the list, and the query of the chosen value.
#include "app/main/game_mode_factory_test_support.h"
#include "widgets/modes/balloon_select_mode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/input/pad_controller.h"
#include "app/modes/core/event_query_result.h"
#include "app/modes/core/object_heap.h"
#include "app/modes/create_data.h"
#include "app/modes/game_mode_manager.h"
#include "platform/dinput/dinput.h"
#include "save/state/event_state.h"
#include "testing/balloon_select_writer.h"
#include "testing/coded_file_writer.h"
#include "widgets/choice/balloon_select.h"
#include "widgets/choice/balloon_select_data.h"
#include "widgets/choice/balloon_select_test_support.h"

namespace {

constexpr float kBsmFrame = 1.0f / 60.0f;

// Word 0 is the command code; the words after it sit at the same indexes the mode reads them from.
EventCommand bsmCommand(std::initializer_list<std::int32_t> words) {
    EventCommand cmd;
    for (std::int32_t w : words) cmd.push_back(w);
    return cmd;
}

// The mode over the list's real menu and a scripted pad, with group 0 "Yes", "No", group 1 five
// texts and group 2 three.
class BalloonSelectModeTest : public ::testing::Test {
protected:
    // The order matters: the scope supplies the folder the group file is written to, and the file
    // must exist before it is loaded. The mode comes last, over the finished input and data. It
    // gets no manager because these tests call it directly.
    void SetUp() override {
        scope = std::make_unique<balloon_select_test::ScopedChoiceListInput>();
        ASSERT_NE(scope->root, nullptr);
        z64test::writeHostFile(
            scope->root->folder(), "Event/balloonsel/balloonseldata.bsb",
            z64test::balloonSelectGroupsFile(
                {{"Yes", "No"}, {"t0", "t1", "t2", "t3", "t4"}, {"a", "b", "c"}}));
        // The group table outlives a single test, so it is reset before this test's file is
        // loaded.
        resetBalloonSelectData();
        ASSERT_TRUE(loadBalloonSelectData());
        clearEvents();
        owned = std::make_unique<BalloonSelectMode>(nullptr);
    }
    // The mode's menu goes before the system under it.
    void TearDown() override {
        owned.reset();
        clearEvents();
        resetBalloonSelectData();
        scope.reset();
    }
    // The execution flags are shared by the whole program. One left set would let an extra option
    // through the event filter in a later test.
    static void clearEvents() {
        for (std::uint8_t& flag : eventProgress().execFlag) flag = 0;
    }
    BalloonSelectMode& mode() { return *owned; }
    // One game frame of the mode after the frame's input.
    void run() {
        // Input first, then the list's own update, the order of a real frame. The finished test is
        // not part of it, so each test chooses when to call isFinished() and thereby hide the
        // list.
        mode().preUpdate(kBsmFrame);
        mode().postUpdate(kBsmFrame);
    }
    // A frame in which the pad is polled but the helper pushes nothing new.
    void idle() {
        scope->poll();
        run();
    }
    void decide() {
        scope->press(scripted_pad::kConfirm);
        run();
    }
    void cancel() {
        scope->press(scripted_pad::kCancel);
        run();
    }
    // A frame with the hat pushed that way (degrees x 100), then a frame with it centred.
    void hat(std::uint32_t direction) {
        dinput::Hardware::setHat(scope->pad->pad, direction);
        scope->poll();
        run();
        // Without the centred frame the hat would stay held, and a second push the same way would
        // not be a new press. Each call therefore takes two frames.
        dinput::Hardware::setHat(scope->pad->pad, 0xFFFFFFFFu);
        idle();
    }
    // Hat angles run clockwise from up, so 18000 is 180 degrees, down, and 9000 is 90 degrees,
    // right.
    void up() { hat(0); }
    void down() { hat(18000); }
    void right() { hat(9000); }
    // Works after the list is hidden too, since the query reads the decision and not whether the
    // list is shown.
    std::int32_t answer() {
        EventQueryResult result;
        EXPECT_TRUE(mode().answerQuery(bsmCommand({BalloonSelectMode::kQuerySelected}), &result));
        EXPECT_TRUE(result.answered());
        return result.words[EventQueryResult::kChosenWord];
    }

    std::unique_ptr<balloon_select_test::ScopedChoiceListInput> scope;
    std::unique_ptr<BalloonSelectMode> owned;
};

TEST_F(BalloonSelectModeTest, TakesItsTwoCommandsAndItsQuery) {
    EXPECT_EQ(mode().getType(), GAME_MODE_TYPE_INFO_BALLOON_SELECT);
    EXPECT_EQ(mode().drawPriority(), 200);
    EXPECT_FALSE(mode().getList().isShown());
    EXPECT_EQ(mode().getList().placement(), BalloonSelect::PLACE_BALLOON);
    // The codes are written as numbers and not as the class constants, so a changed constant fails
    // here.
    for (std::int32_t code : {0x7500001a, 0x75000091}) {
        const EventCommand cmd = bsmCommand({code});
        EXPECT_TRUE(mode().acceptsEventCommand(cmd));
        EXPECT_TRUE(mode().waitsOnCommand(cmd));
        EXPECT_FALSE(mode().answersQuery(cmd));
        EXPECT_FALSE(mode().executeNow(cmd));
    }
    const EventCommand query = bsmCommand({0x7600000f});
    EXPECT_TRUE(mode().answersQuery(query));
    EXPECT_FALSE(mode().acceptsEventCommand(query));
    // A neighbouring code and an empty command: the mode takes neither, does not hold up the queue
    // for them and leaves the query result unanswered.
    for (const EventCommand& other : {bsmCommand({0x7500001b}), EventCommand{}}) {
        EventQueryResult result;
        EXPECT_FALSE(mode().acceptsEventCommand(other));
        EXPECT_FALSE(mode().waitsOnCommand(other));
        EXPECT_FALSE(mode().answersQuery(other));
        EXPECT_TRUE(mode().isFinished(kBsmFrame, other));
        EXPECT_FALSE(mode().answerQuery(other, &result));
        EXPECT_FALSE(result.answered());
    }
}

// The list ignores every button until the first up or down press, which only starts selecting.
TEST_F(BalloonSelectModeTest, AGroupWaitsForTheStartPressThenCancelsToZero) {
    // Words 3 and 4 are left out, so the cancel value falls back to 0 and cancelling is allowed.
    const EventCommand cmd = bsmCommand({0x7500001a, 0, 0});
    EXPECT_TRUE(mode().execute(cmd));
    BalloonSelect& list = mode().getList();
    EXPECT_EQ(list.options(), (std::vector<std::string>{"Yes", "No"}));
    EXPECT_TRUE(list.isShown());
    EXPECT_TRUE(list.cancelEnabled());
    ASSERT_NE(list.getPad(), nullptr);
    EXPECT_TRUE(list.getPad()->isButtonEnabled(BalloonSelectMode::kStartSelectionButton));
    EXPECT_TRUE(mode().isListOpen());

    idle();
    EXPECT_EQ(list.getState(), BalloonSelect::STATE_ACTIVE);
    // Confirm, cancel and right are each tried while the start button still holds the list; none
    // of them may decide it.
    decide();
    cancel();
    right();
    EXPECT_EQ(list.getState(), BalloonSelect::STATE_ACTIVE);
    EXPECT_FALSE(mode().isFinished(kBsmFrame, cmd));
    down();  // starts the selection only
    EXPECT_FALSE(list.getPad()->isButtonEnabled(BalloonSelectMode::kStartSelectionButton));
    // The press that starts the selection is used up by that: the cursor stays at 0, where a
    // second down would move it to 1.
    EXPECT_EQ(list.getCursor(), 0);
    EXPECT_TRUE(mode().isListOpen());

    cancel();
    EXPECT_EQ(list.getState(), BalloonSelect::STATE_DECIDED);
    EXPECT_FALSE(mode().isListOpen());
    // Must come before the check that the list is hidden, because this call is what hides it.
    EXPECT_TRUE(mode().isFinished(kBsmFrame, cmd));
    EXPECT_FALSE(list.isShown());
    EXPECT_EQ(answer(), 0);
}

TEST_F(BalloonSelectModeTest, CancelValueAndPositionsAnswerTheQuery) {
    enum Step { kDown, kDecide, kCancel };
    struct Case {
        const char* name;
        EventCommand cmd;
        std::vector<Step> steps;  // after the start press
        std::int32_t answer;      // -1: never decided
    };
    // Group 2 holds three texts. In the second case the two downs move the cursor from 0 to 2, and
    // confirm answers 2. With word 4 at 0 the cancel press is ignored, so the list stays open.
    // Group 15 and the missing group word, read as -1, both lie outside the groups and give one
    // error text, whose position is 0.
    const std::vector<Case> cases = {
        {"cancel answers word 3", bsmCommand({0x7500001a, 0, 2, 7, 1}), {kCancel}, 7},
        {"third option", bsmCommand({0x7500001a, 0, 2, 7, 1}), {kDown, kDown, kDecide}, 2},
        {"cancel off", bsmCommand({0x7500001a, 0, 2, 7, 0}), {kCancel}, -1},
        {"outside the groups", bsmCommand({0x7500001a, 0, 15}), {kDecide}, 0},
        {"no group word", bsmCommand({0x7500001a}), {kDecide}, 0},
    };
    // One mode serves all cases, so every execute must fully replace the last list, including the
    // one the cancel-off case leaves open and undecided.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(mode().execute(c.cmd));
        idle();
        // The start press. Without it the first step of each case would be spent on lifting the
        // hold.
        up();
        for (Step step : c.steps) {
            // Checked before every step, so a list that decides too early fails here and not only
            // at the final answer.
            EXPECT_FALSE(mode().isFinished(kBsmFrame, c.cmd));
            if (step == kDown) down();
            if (step == kDecide) decide();
            if (step == kCancel) cancel();
        }
        // A list that cannot be cancelled must still be waiting and visible after the cancel
        // press.
        if (c.answer < 0) {
            EXPECT_FALSE(mode().isFinished(kBsmFrame, c.cmd));
            EXPECT_TRUE(mode().getList().isShown());
        } else {
            EXPECT_TRUE(mode().isFinished(kBsmFrame, c.cmd));
            EXPECT_EQ(answer(), c.answer);
        }
    }
    // Outside the groups: the error text alone.
    mode().execute(bsmCommand({0x7500001a, 0, 15}));
    EXPECT_EQ(mode().getList().options(), std::vector<std::string>{balloonSelectErrorText()});
}

TEST_F(BalloonSelectModeTest, ExecutedEventsPickTheOptionsWithoutCancel) {
    // Words 3 to 7 below are 5, 100, 200, 300 and 400, for t0 to t4. Only 100 and 300 have run, so
    // t1 and t3 remain, with values 1 and 3.
    eventProgress().execFlag[100] = 1;
    eventProgress().execFlag[300] = 1;
    const EventCommand cmd = bsmCommand({0x75000091, 0, 1, 5, 100, 200, 300, 400});
    ASSERT_TRUE(mode().execute(cmd));
    BalloonSelect& list = mode().getList();
    EXPECT_EQ(list.options(), (std::vector<std::string>{"t1", "t3"}));
    EXPECT_FALSE(list.cancelEnabled());
    EXPECT_TRUE(mode().isListOpen());

    // No start press needed; cancel does nothing.
    idle();
    cancel();
    EXPECT_EQ(list.getState(), BalloonSelect::STATE_ACTIVE);
    EXPECT_FALSE(mode().isFinished(kBsmFrame, cmd));
    // The filtered list has no start hold, so this one press already moves the cursor from t1 to
    // t3. The answer is then 3, t3's place in the group, and not 1, its row in the list.
    down();
    decide();
    EXPECT_TRUE(mode().isFinished(kBsmFrame, cmd));
    EXPECT_EQ(answer(), 3);

    // The same command again: the cursor is back on the first row, so confirming at once answers 1
    // for t1.
    ASSERT_TRUE(mode().execute(cmd));
    idle();
    decide();
    EXPECT_TRUE(mode().isFinished(kBsmFrame, cmd));
    EXPECT_EQ(answer(), 1);
}

// Missing event words count as -1, which never ran; texts past a group's end are skipped.
TEST_F(BalloonSelectModeTest, MissingEventWordsAndShortGroupsShowNothingMore) {
    eventProgress().execFlag[10] = 1;
    eventProgress().execFlag[11] = 1;
    struct Case {
        EventCommand cmd;
        std::vector<std::string> options;
    };
    // In the second case event 20 has not run and 11 has, which leaves t1 alone. In the third,
    // group 0 ends after two texts, so the three further 10s add nothing and only "No" is left.
    // The last has no event words at all and gives an empty list.
    const Case cases[] = {
        {bsmCommand({0x75000091, 0, 1, 10, 11}), {"t0", "t1"}},
        {bsmCommand({0x75000091, 0, 1, 20, 11, -1}), {"t1"}},
        {bsmCommand({0x75000091, 0, 0, 20, 11, 10, 10, 10}), {"No"}},
        {bsmCommand({0x75000091, 0, 2, 10, 10, 10, 10, 10}), {"a", "b", "c"}},
        {bsmCommand({0x75000091, 0, 1}), {}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(mode().execute(c.cmd));
        EXPECT_EQ(mode().getList().options(), c.options);
    }
    // An empty list never decides: the wait stays.
    idle();
    decide();
    // The empty case ran last, so its command is the one still waiting.
    EXPECT_FALSE(mode().isFinished(kBsmFrame, cases[4].cmd));
    EXPECT_TRUE(mode().isListOpen());
}

// Not finished in any frame while shown and undecided; finished in the frame the list decides,
// which hides it.
TEST_F(BalloonSelectModeTest, TheWaitEndsInTheFrameOfTheDecision) {
    const EventCommand cmd = bsmCommand({0x7500001a, 0, 0});
    ASSERT_TRUE(mode().execute(cmd));
    // Idle frames alone must never end the wait, however many pass.
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_FALSE(mode().isFinished(kBsmFrame, cmd));
        idle();
    }
    // The first down lifts the start hold, the second moves the cursor from 0 to 1.
    down();
    EXPECT_FALSE(mode().isFinished(kBsmFrame, cmd));
    down();
    EXPECT_FALSE(mode().isFinished(kBsmFrame, cmd));
    EXPECT_EQ(mode().getList().getCursor(), 1);
    decide();
    // No frame runs between the decision and this call, so the wait ends without an extra frame of
    // delay.
    EXPECT_TRUE(mode().isFinished(kBsmFrame, cmd));
    EXPECT_FALSE(mode().getList().isShown());
    EXPECT_FALSE(mode().isListOpen());
    // Read after the list was hidden: the answer has to outlast the wait, since a script asks for
    // it afterwards.
    EXPECT_EQ(answer(), 1);
    // Hidden: no further input reaches the list.
    up();
    // The cursor would have gone back to 0 if the hidden list still took the up press.
    EXPECT_EQ(mode().getList().getCursor(), 1);
}

// The manager's path: the factory builds the mode, the receiver queue runs the command until
// the player decides, and the query reaches the mode.
TEST_F(BalloonSelectModeTest, TheFactoryBuildsItAndTheQueueWaitsOnIt) {
    // Declared before the mode is made, and the mode is deleted by hand at the end, so the manager
    // outlives it.
    GameModeManager manager;
    GAMEMODE_CREATE_DATA data;
    data.type = GAME_MODE_TYPE_INFO_BALLOON_SELECT;
    IGameMode* created = manager.createMode(data);
    auto* built = dynamic_cast<BalloonSelectMode*>(created);
    ASSERT_NE(built, nullptr);
    const EventCommand cmd = bsmCommand({0x7500001a, 0, 2});
    ASSERT_TRUE(built->acceptsCommand(cmd));
    // Dispatching only queues the command. The first queue run below executes it, which opens the
    // list, and keeps it queued because it is not finished.
    ASSERT_TRUE(built->dispatchCommand(cmd));
    built->runCommandQueue(kBsmFrame);
    EXPECT_TRUE(built->isListOpen());
    EXPECT_EQ(built->getList().options(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_FALSE(built->getEventExec().queue.isEmpty());
    // The queue runs last, so it sees a decision made by the same frame's input.
    const auto frame = [&] {
        built->preUpdate(kBsmFrame);
        built->postUpdate(kBsmFrame);
        built->runCommandQueue(kBsmFrame);
    };
    scope->poll();
    frame();
    dinput::Hardware::setHat(scope->pad->pad, 0);
    scope->poll();
    // The hat is centred after the poll, so the coming frame still works on the polled push; the
    // centring shows at a later poll.
    dinput::Hardware::setHat(scope->pad->pad, 0xFFFFFFFFu);
    frame();
    // The start press opens the selection but decides nothing, so the command is still queued.
    EXPECT_FALSE(built->getEventExec().queue.isEmpty());
    scope->press(scripted_pad::kConfirm);
    frame();
    EXPECT_TRUE(built->getEventExec().queue.isEmpty());
    EXPECT_FALSE(built->getList().isShown());
    EventQueryResult result;
    EXPECT_TRUE(built->queryValue(bsmCommand({0x7600000f}), &result));
    // Confirmed on the first row, "a", which is position 0.
    EXPECT_EQ(result.words[EventQueryResult::kChosenWord], 0);
    // The test owns the created mode. It is freed with deleteObject, the counterpart of the object
    // heap's newObject, and not with plain delete.
    vantor::deleteObject(created);
}

}  // namespace
