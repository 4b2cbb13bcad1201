// The event balloon mode, built by the factory on a real game-mode manager: who may skip, the
// fast-forward toggle and what blocks it, the fast update, the help bar held by commands, the
// overlay's draw rule and the pages a request brings.
#include "app/main/game_mode_factory_test_support.h"
#include "widgets/modes/balloon_buc_mode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "app/input/input.h"
#include "app/modes/core/object_heap.h"
#include "app/modes/create_data.h"
#include "app/modes/game_mode_manager.h"
#include "app/modes/placeholder_modes.h"
#include "event/modes/event_item_select_mode.h"
#include "event/script/event.h"
#include "event/script/event_runner.h"
#include "save/image/system_data.h"
#include "save/state/event_state.h"
#include "testing/engine_heaps.h"
#include "ui/anim/ui_anim_ctrl.h"
#include "widgets/balloon/b3_balloon.h"
#include "widgets/balloon/balloon_fixture_test_support.h"
#include "widgets/balloon/balloon_frame_window.h"
#include "widgets/balloon/buc_frame.h"
#include "widgets/modes/balloon_select_mode.h"
#include "widgets/screen/button_help.h"
#include "widgets/screen/contrast.h"

namespace {

using balloon_fixture::kFrame;

// Used both as the index into eventData and as the id of the running event; the two must match for
// the mode to find the scene already seen.
constexpr std::int32_t kBucModeEvent = 120;

// Gives each test its own mode manager and a zeroed system record. The helpers are meant to be
// called in order: allowSkipping and runEvent first, then addMode, because the mode's constructor
// decides about skipping once.
class BalloonBucModeTest : public balloon_fixture::BalloonWidgetTest {
protected:
    void SetUp() override {
        BalloonWidgetTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so the failure has
        // to be checked before going on.
        if (HasFatalFailure()) return;
        writeLetterboxLayout();
        // The record is shared by the whole process, so a copy is kept and put back in TearDown.
        // Zeroing it means no event counts as executed until a test says so.
        savedSystem = std::make_unique<SystemDataRecord>(systemDataRecord());
        std::memset(&systemDataRecord(), 0, sizeof(SystemDataRecord));
        modes = std::make_unique<GameModeManager>();
    }
    void TearDown() override {
        // The modes are destroyed first, while the record and the base fixture they may use are
        // still in place.
        modes.reset();
        resetEventProgress();  // the runner marks the event executed
        // The copy is null when SetUp stopped early; then the record was not changed and there is
        // nothing to put back.
        if (savedSystem) systemDataRecord() = *savedSystem;
        BalloonWidgetTest::TearDown();
    }

    // The scene was seen in an earlier playthrough and clear data was saved.
    void allowSkipping() {
        systemDataRecord().eventData[kBucModeEvent] = 1;
        setClearDataSaved(true);
    }
    // The event runs: built in code, handed to the manager's runner.
    void runEvent() {
        EventRunner& runner = *modes->getEventRunner();
        EventStartParam param;
        param.eventIndex = kBucModeEvent;
        auto* event = vantor::newObject<Event>(param, &runner);
        event->prepare();
        const std::int32_t words[] = {0x70000001, 100000, 0x7F000000};
        event->addSequence(0, words);
        event->findSequence(0);
        // A failed assertion here leaves only this helper, not the calling test, which would go on
        // without the event.
        ASSERT_TRUE(runner.pushEvent(event, 0));
        ASSERT_EQ(runner.currentEventId(), kBucModeEvent);
    }
    // The mode from a type-2 request in layer 1, with two pages.
    BalloonBucMode* addMode() {
        GAMEMODE_CREATE_DATA data(GAME_MODE_TYPE_INFO_BALLOON_BUC);
        data.balloonLines.push_back(page(0, 0, "first"));
        data.balloonLines.push_back(page(0, 0, "second"));
        data.voiceBase = 300;
        modes->requestAdd(1, data);
        // The request is carried out here, so the lookup below has to come after it. The manager
        // owns the mode; callers check the returned pointer, which is null if the mode is not
        // found or has another type.
        modes->processRequests();
        return dynamic_cast<BalloonBucMode*>(modes->findMode(GAME_MODE_TYPE_INFO_BALLOON_BUC, 1));
    }
    // The first page shown and the balloon run until it is shown.
    bool showFirstPage(BalloonBucMode& mode) {
        B3Balloon& balloon = *mode.getBalloon();
        balloon.setPageRange(0, 1);
        balloon.showPage(0, true);
        // The limit of 120 frames turns a balloon that never reaches the shown state into a false
        // result instead of an endless loop.
        for (int i = 0; i < 120 && balloon.getState() != Balloon::STATE_SHOWN; ++i) step(mode);
        return balloon.getState() == Balloon::STATE_SHOWN;
    }
    // One frame of the mode as the manager runs it: input, toggle, command queue, update.
    void step(BalloonBucMode& mode, bool pressSkip = false) {
        if (pressSkip) {
            pad->poll();  // the button up first, so that each press is a new one
            pad->press(BalloonBucMode::kSkipButton);
        } else {
            pad->poll();
        }
        // The pad is polled before this call, which reads the button. The queue runs before
        // postUpdate, so a command started in this frame is also updated in it.
        mode.preUpdate(kFrame);
        mode.runCommandQueue(kFrame);
        mode.postUpdate(kFrame);
    }
    // Just the toggle, with or without a press of button 0.
    void toggleFrame(BalloonBucMode& mode, bool pressSkip) {
        // The command queue and postUpdate are left out, so the balloon stays in its state and a
        // test can press repeatedly on the same shown page.
        if (pressSkip) {
            pad->poll();  // the button up first, so that each press is a new one
            pad->press(BalloonBucMode::kSkipButton);
        } else {
            pad->poll();
        }
        mode.preUpdate(kFrame);
    }
    // The tests take null to mean that the last frame registered no label, which shows that
    // preUpdate returned before asking for the button.
    static const char* skipLabel() {
        return vantor::getPadButtonLabel(BalloonBucMode::kSkipButton);
    }

    // Declared before the modes so that it is built earlier and destroyed later than they are.
    z64test::ScopedEngineHeaps heaps;
    std::unique_ptr<GameModeManager> modes;
    std::unique_ptr<SystemDataRecord> savedSystem;
};

// The words go in unchanged and in order, with the command's id first.
EventCommand bucModeWords(std::initializer_list<std::int32_t> words) {
    EventCommand cmd;
    for (std::int32_t w : words) cmd.push_back(w);
    return cmd;
}

// Checks that all three conditions are needed, and that the icon, the toggle and the label agree
// with the decision.
TEST_F(BalloonBucModeTest, OnlyASceneSeenWithClearDataMaySkip) {
    struct Case {
        bool executedBefore;
        bool clearSaved;
        bool running;
        bool allowed;
    };
    // The first row meets every condition and each other row drops exactly one. In the last, the
    // record still says event 120 was executed, but no event runs, so the mode has no matching id
    // to look up.
    const Case cases[] = {{true, true, true, true},
                          {false, true, true, false},
                          {true, false, true, false},
                          {true, true, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.executedBefore << c.clearSaved << c.running);
        // A fresh manager brings a fresh runner, so the event started for one row is not still
        // running in the next. The old manager goes away with its modes.
        modes = std::make_unique<GameModeManager>();
        // Both settings have to be in place before addMode, since the mode does not read them
        // again.
        systemDataRecord().eventData[kBucModeEvent] = c.executedBefore ? 1 : 0;
        setClearDataSaved(c.clearSaved);
        if (c.running) runEvent();
        BalloonBucMode* mode = addMode();
        ASSERT_NE(mode, nullptr);
        EXPECT_EQ(mode->skipAllowed(), c.allowed);
        EXPECT_EQ(mode->drawPriority(), 200);
        // The button is ignored while the balloon is idle, so without a shown page the row that
        // allows skipping would fail as well.
        ASSERT_TRUE(showFirstPage(*mode));
        const BalloonFrameWindow* window = mode->getBalloon()->frameWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->isSkipIconShown(), c.allowed);
        toggleFrame(*mode, true);
        EXPECT_EQ(mode->isFast(), c.allowed);
        EXPECT_EQ(mode->getBalloon()->isAutoAdvance(), c.allowed);
        // Without skipping the button is not even registered for the help bar.
        if (!c.allowed) {
            EXPECT_EQ(skipLabel(), nullptr);
        }
    }
}

// Follows the toggle through one full cycle, then through the states on both sides of the accepted
// range.
TEST_F(BalloonBucModeTest, TwoPressesOnAShownPageTurnFastOnAndOff) {
    allowSkipping();
    runEvent();
    BalloonBucMode* mode = addMode();
    ASSERT_NE(mode, nullptr);
    ASSERT_TRUE(mode->skipAllowed());
    B3Balloon& balloon = *mode->getBalloon();

    // Idle: nothing, and no label.
    toggleFrame(*mode, true);
    EXPECT_FALSE(mode->isFast());
    EXPECT_EQ(skipLabel(), nullptr);

    ASSERT_TRUE(showFirstPage(*mode));
    toggleFrame(*mode, false);
    ASSERT_NE(skipLabel(), nullptr);
    EXPECT_STREQ(skipLabel(), "Skip");
    toggleFrame(*mode, true);
    EXPECT_TRUE(mode->isFast());
    EXPECT_TRUE(balloon.isAutoAdvance());
    // The press frame registered its label before the flip, so it takes one more frame without a
    // press to see the new word.
    toggleFrame(*mode, false);
    EXPECT_STREQ(skipLabel(), "Stop");
    toggleFrame(*mode, true);
    EXPECT_FALSE(mode->isFast());
    EXPECT_FALSE(balloon.isAutoAdvance());

    // States 0 and 6 ignore the button.
    for (std::int32_t state : {Balloon::STATE_IDLE, Balloon::STATE_CLOSING}) {
        // The state is forced, and fast is off at this point, so a press wrongly accepted would
        // show up as true.
        balloon.setState(state);
        toggleFrame(*mode, true);
        EXPECT_FALSE(mode->isFast()) << state;
    }
}

TEST_F(BalloonBucModeTest, AnUndecidedItemSelectionBlocksTheToggle) {
    allowSkipping();
    runEvent();
    BalloonBucMode* mode = addMode();
    ASSERT_NE(mode, nullptr);
    ASSERT_TRUE(showFirstPage(*mode));
    // Layer 1 is where toggleBlocked looks; in another layer the selection would not block
    // anything.
    modes->requestAdd(1, GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_INFO_EVENT_ITEM_SELECT));
    modes->processRequests();
    auto* select = dynamic_cast<EventItemSelectGameMode*>(
        modes->findMode(GAME_MODE_TYPE_INFO_EVENT_ITEM_SELECT, 1));
    ASSERT_NE(select, nullptr);
    toggleFrame(*mode, true);
    EXPECT_FALSE(mode->isFast());
    // The selection mode stays in the layer, so this shows that its undecided state blocks, not
    // its mere presence.
    select->setDecidedForTest(true);
    toggleFrame(*mode, true);
    EXPECT_TRUE(mode->isFast());
}

TEST_F(BalloonBucModeTest, AnOpenChoiceListBlocksTheToggle) {
    allowSkipping();
    runEvent();
    BalloonBucMode* mode = addMode();
    ASSERT_NE(mode, nullptr);
    ASSERT_TRUE(showFirstPage(*mode));
    modes->requestAdd(1, GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_INFO_BALLOON_SELECT));
    modes->processRequests();
    auto* choice =
        dynamic_cast<BalloonSelectMode*>(modes->findMode(GAME_MODE_TYPE_INFO_BALLOON_SELECT, 1));
    ASSERT_NE(choice, nullptr);
    // The mode alone does not block; its list has to be open, which this command brings about and
    // the next line confirms.
    ASSERT_TRUE(choice->execute(bucModeWords({BalloonSelectMode::kCommandShowGroup, 0, 0})));
    ASSERT_TRUE(choice->isListOpen());
    // The presses are also not remembered: after three blocked ones, the single press at the end
    // still turns fast on.
    for (int i = 0; i < 3; ++i) {
        toggleFrame(*mode, true);
        EXPECT_FALSE(mode->isFast()) << i;
    }
    // Without the list the same press toggles.
    modes->removeMode(1, choice);
    ASSERT_EQ(modes->findMode(GAME_MODE_TYPE_INFO_BALLOON_SELECT, 1), nullptr);
    toggleFrame(*mode, true);
    EXPECT_TRUE(mode->isFast());
}

TEST_F(BalloonBucModeTest, FastRunsTheManagerAtThreeTimesTheFrameUnlessHolding) {
    allowSkipping();
    runEvent();
    BalloonBucMode* mode = addMode();
    ASSERT_NE(mode, nullptr);
    ASSERT_TRUE(showFirstPage(*mode));
    BucFrameGp* frame = mode->manager()->frame();
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->enterAnim(), nullptr);

    // How far the letterbox's open animation moves in one frame of the mode.
    const auto advance = [&] {
        // Started again for each measurement, with the time read afterwards, so only the distance
        // moved in one frame counts and not where the animation stood before.
        frame->playEnter(100.0f);
        const float before = frame->enterAnim()->time;
        pad->poll();
        // Called alone, so a measurement cannot change the toggle or run commands.
        mode->postUpdate(kFrame);
        return frame->enterAnim()->time - before;
    };
    const float normal = advance();
    // With no movement at all, the comparison with three times the distance would hold as zero
    // against zero.
    ASSERT_GT(normal, 0.0f);
    toggleFrame(*mode, true);
    ASSERT_TRUE(mode->isFast());
    // The tolerance is a thousandth of the normal step, so it fits whatever size that step has.
    EXPECT_NEAR(advance(), normal * 3.0f, normal * 1e-3f);
    // The hold command: normal speed again while fast stays set.
    ASSERT_TRUE(mode->dispatchCommand(bucModeWords({0x75000043, 1})));
    // Dispatching only queues the command; the hold begins when the queue runs.
    mode->runCommandQueue(kFrame);
    ASSERT_TRUE(mode->getBalloon()->isHolding());
    EXPECT_TRUE(mode->isFast());
    EXPECT_NEAR(advance(), normal, normal * 1e-3f);
}

// Adds a real help bar, which the mode reaches through ButtonHelp::instance(). It starts hidden,
// so a visible bar in a test can be traced to the mode or to the test itself.
class BalloonBucModeHelpTest : public BalloonBucModeTest {
protected:
    void SetUp() override {
        BalloonBucModeTest::SetUp();
        if (HasFatalFailure()) return;
        help = new ButtonHelp();
        help->setVisible(false);
    }
    void TearDown() override {
        // The mode's destructor may still write to the help bar, so the modes have to go before it
        // is deleted. The base TearDown then finds nothing left to reset.
        modes.reset();
        delete help;
        BalloonBucModeTest::TearDown();
    }
    ButtonHelp* help = nullptr;
};

TEST_F(BalloonBucModeHelpTest, ACommandOnlyTheOverlayTakesHoldsTheHelpBarUntilBothFinish) {
    BalloonBucMode* mode = addMode();
    ASSERT_NE(mode, nullptr);
    // A black-out of overlay 1 over 0.1 s; the letterbox and the balloon do not take it.
    const EventCommand blackOut = bucModeWords({ECT_CONTRAST_SET_MIX, 1, 2, 10});
    // These two checks establish that the overlay alone accepts the command, so the hold seen
    // below cannot depend on the balloon manager taking it.
    ASSERT_FALSE(mode->manager()->acceptsCommand(blackOut));
    ASSERT_TRUE(mode->contrast()->acceptsCommand(blackOut));
    ASSERT_TRUE(mode->dispatchCommand(blackOut));
    // The command is only queued so far; the bar is forced when execute runs in the first step.
    EXPECT_FALSE(help->isVisible());

    int frames = 0;
    bool seenForced = false;
    // The limit ends the loop if the command never finishes, and the check against 60 below then
    // fails.
    while (!mode->getEventExec().rootQueue().isEmpty() && frames < 60) {
        step(*mode);
        ++frames;
        // In the step that empties the queue, isFinished has already released the bar, so the hold
        // is checked only while the command remains.
        if (!mode->getEventExec().rootQueue().isEmpty()) {
            EXPECT_TRUE(help->isVisible()) << frames;
            EXPECT_TRUE(mode->helpForced());
            seenForced = true;
        }
    }
    EXPECT_TRUE(seenForced);
    // At sixty frames a second, 0.1 s is six frames, so fewer would mean that the command ended
    // before its fade.
    EXPECT_GE(frames, 6);  // the tween's frames and the settle poll
    EXPECT_LT(frames, 60);
    EXPECT_FALSE(mode->helpForced());
    EXPECT_FALSE(help->isVisible());
    // A command of id 0 is nobody's.
    EXPECT_FALSE(mode->dispatchCommand(bucModeWords({ECT_CONTRAST_SET_MIX, 0, 2, 10})));
}

TEST_F(BalloonBucModeHelpTest, DestroyingTheModeRestoresTheHelpBar) {
    BalloonBucMode* mode = addMode();
    ASSERT_NE(mode, nullptr);
    // The last word is ten times that of the black-out above, making the fade 1 s long; one step
    // cannot finish it, so the bar is still held when the mode is destroyed.
    ASSERT_TRUE(mode->dispatchCommand(bucModeWords({ECT_CONTRAST_SET_MIX, 1, 2, 100})));
    step(*mode);
    ASSERT_TRUE(mode->helpForced());
    ASSERT_TRUE(help->isVisible());
    // Destroys the mode in mid-command, so the restore comes from the destructor and not from
    // isFinished.
    modes->popGroup(1);
    EXPECT_EQ(modes->findMode(GAME_MODE_TYPE_INFO_BALLOON_BUC, 1), nullptr);
    EXPECT_FALSE(help->isVisible());

    // Shown before: shown after.
    help->setVisible(true);
    mode = addMode();
    ASSERT_NE(mode, nullptr);
    ASSERT_TRUE(mode->dispatchCommand(bucModeWords({ECT_CONTRAST_SET_MIX, 1, 2, 100})));
    step(*mode);
    // The destructor writes the visibility saved when the hold began, whatever happened to the bar
    // since, so it ends up visible.
    help->setVisible(false);  // someone else hides it meanwhile
    modes->popGroup(1);
    EXPECT_TRUE(help->isVisible());
}

TEST_F(BalloonBucModeTest, TheRequestsPagesAndVoiceBaseReachTheBalloon) {
    BalloonBucMode* mode = addMode();
    ASSERT_NE(mode, nullptr);
    B3Balloon* balloon = mode->getBalloon();
    ASSERT_NE(balloon, nullptr);
    // Fatal on a mismatch, because the next line indexes the second page.
    ASSERT_EQ(balloon->pageCount(), 2);
    EXPECT_EQ(balloon->pages()[1].text, "second");
    EXPECT_EQ(balloon->voiceBase(), 300);
    EXPECT_EQ(balloon->getState(), Balloon::STATE_IDLE);
    EXPECT_TRUE(mode->coSpeakers().empty());
    EXPECT_FALSE(mode->isFast());
}

TEST_F(BalloonBucModeTest, TheOverlayIsNotDrawnWhileTheByteIsSet) {
    BalloonBucMode* mode = addMode();
    ASSERT_NE(mode, nullptr);
    // The byte is global, so its value is put back at the end for the tests that follow.
    const std::uint8_t saved = balloonContrastHidden;
    // The 7 shows that any value other than zero hides the overlay, not just 1. The 0 between the
    // two shows that each draw sets the recorded flag anew.
    for (const std::uint8_t value : {1, 0, 7}) {
        SCOPED_TRACE(static_cast<int>(value));
        balloonContrastHidden = value;
        EXPECT_TRUE(mode->draw());
        EXPECT_EQ(mode->contrastSkipped(), value != 0);
    }
    balloonContrastHidden = saved;
}

}  // namespace
