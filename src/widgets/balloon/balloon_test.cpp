// The message balloon: its states under the decide button, auto-advance and hold, the voice and
// the mouth, when its frame window is rebuilt, and where each page kind places its window.
#include "widgets/balloon/balloon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "app/input/input.h"
#include "ui/anim/ui_anim_ctrl.h"
#include "ui/database/ui_database.h"
#include "ui/node/ui_node.h"
#include "ui/text/jtext.h"
#include "ui/text/ui_text.h"
#include "widgets/balloon/balloon_fixture_test_support.h"
#include "widgets/balloon/balloon_frame_window.h"

namespace balloon_widget_test {

using balloon_fixture::BalloonWidgetTest;

// Drives whole balloons frame by frame and reads the outcome from their state, page index, voice
// and window nodes, and from the recorded sound lines. A typical test opens a list of pages, runs
// until a wait state and then passes a press into a frame; a press that comes earlier only ends
// the open animation. Nodes are looked up by name in the current window's layout, with null when
// there is no window or no root. Voice slots and sound lines are kept outside the balloon, so they
// can carry over between balloons within one test.
vantor::UINode* windowNode(Balloon& balloon, const char* name) {
    BalloonFrameWindow* window = balloon.frameWindow();
    if (window == nullptr || window->layout().getRoot() == nullptr) return nullptr;
    return window->layout().getRoot()->findNode(name);
}

vantor::UIAnimCtrl* windowAnim(Balloon& balloon, const char* name) {
    // Null from the lookup is passed on, so callers assert the result before they read the
    // animation's time or length.
    vantor::UINode* node = windowNode(balloon, name);
    return node != nullptr ? node->asAnimCtrl() : nullptr;
}

// The states a balloon passes through, each listed once in order.
void noteState(std::vector<std::int32_t>& seen, const Balloon& balloon) {
    // Only the last entry is compared: a run of frames in one state adds one entry, while a state
    // come back to after another one would be added again.
    if (seen.empty() || seen.back() != balloon.getState()) seen.push_back(balloon.getState());
}

// ---- States ---------------------------------------------------------------------------------

class BalloonStateTest : public BalloonWidgetTest {};

TEST_F(BalloonStateTest, OnePageOpensShowsWaitsAndClosesOnOnePress) {
    Balloon balloon;
    open(balloon, {page(2, 2, "Hello")});
    std::vector<std::int32_t> seen;
    // Taken before the first frame, or the opening state could be missed if that frame already
    // left it.
    noteState(seen, balloon);
    for (int i = 0; i < 40; ++i) {
        frame(balloon);
        noteState(seen, balloon);
    }
    // A lone page is also the last one, so after opening, opened and shown it goes straight to the
    // wait for the close, 5, and the list has no 4.
    EXPECT_EQ(seen, (std::vector<std::int32_t>{1, 2, 3, 5}));
    EXPECT_TRUE(balloon.isWaitingForButton());
    EXPECT_TRUE(soundLines.empty());

    frame(balloon, true);
    EXPECT_EQ(balloon.getState(), Balloon::STATE_CLOSING);
    EXPECT_EQ(soundLines, (std::vector<std::string>{"playSe 259"}));
    // The leave animation runs before the balloon is idle again.
    ASSERT_TRUE(balloon.frameWindow()->isAnimating());
    int frames = 0;
    // The limit of 60 frames turns a close that never ends into a failed check instead of an
    // endless loop.
    while (balloon.getState() != Balloon::STATE_IDLE && frames < 60) {
        frame(balloon);
        ++frames;
    }
    EXPECT_EQ(balloon.getState(), Balloon::STATE_IDLE);
    // A close that skipped the leave animation would be idle sooner, so the lower bound shows that
    // the animation was waited for.
    EXPECT_GE(frames, 6);
    EXPECT_TRUE(balloon.isRangeDone());
}

TEST_F(BalloonStateTest, ThreePagesNeedThreePressesAndTurnWithTheirSound) {
    Balloon balloon;
    open(balloon, {page(2, 2, "one"), page(2, 2, "two"), page(2, 2, "three")});
    int presses = 0;
    for (int i = 0; i < 400 && balloon.getState() != Balloon::STATE_IDLE; ++i) {
        // Read before the frame runs, so a press is given only to a page already seen waiting. If
        // a press did not end its wait, the next round would count another one and the total would
        // pass three.
        const bool waiting = balloon.isWaitingForButton();
        if (waiting) {
            EXPECT_EQ(balloon.getState(), balloon.getCurrentPageIndex() < 2
                                              ? Balloon::STATE_WAIT_NEXT
                                              : Balloon::STATE_WAIT_CLOSE);
            ++presses;
        }
        frame(balloon, waiting);
    }
    EXPECT_EQ(presses, 3);
    EXPECT_EQ(balloon.history(), (std::vector<std::int32_t>{0, 1, 2}));
    // The press that closes the last page makes the same sound as the two that turn a page, hence
    // three and not two.
    EXPECT_EQ(std::count(soundLines.begin(), soundLines.end(), "playSe 259"), 3);
}

TEST_F(BalloonStateTest, APressWhileOpeningOnlyEndsTheOpenAnimation) {
    Balloon balloon;
    open(balloon, {page(2, 2, "one"), page(2, 2, "two")});
    ASSERT_EQ(balloon.getState(), Balloon::STATE_OPENING);
    ASSERT_TRUE(balloon.frameWindow()->isAnimating());
    pad->press();
    // Input is run apart from update here, so that the opened state can be seen before update
    // moves the balloon on to shown.
    balloon.updateInput();
    EXPECT_EQ(balloon.getState(), Balloon::STATE_OPENED);
    vantor::UIAnimCtrl* enter = windowAnim(balloon, "anim_enter");
    ASSERT_NE(enter, nullptr);
    // The press moves the animation to its end instead of stopping it halfway, which leaves the
    // window fully open.
    EXPECT_FLOAT_EQ(enter->time, enter->getLength());
    balloon.update(balloon_fixture::kFrame);
    EXPECT_EQ(balloon.getState(), Balloon::STATE_SHOWN);
    frame(balloon);
    EXPECT_EQ(balloon.getState(), Balloon::STATE_WAIT_NEXT);
    EXPECT_EQ(balloon.getCurrentPageIndex(), 0);
    // The press was used up by the animation: the page did not turn and no page sound was played.
    EXPECT_TRUE(soundLines.empty());
}

TEST_F(BalloonStateTest, AutoAdvanceSkipsTheVoiceAndTurnsAWaitingPageEverySixthFrame) {
    Balloon balloon;
    balloon.setVoiceBase(100);
    // With base 100 the page voices 1, 2 and 3 would ask for 101, 102 and 103, so a voice of -1 on
    // every frame below shows that they are skipped.
    open(balloon, {page(2, 2, "a", -1, 1), page(2, 2, "b", -1, 2), page(2, 2, "c", -1, 3)});
    balloon.setAutoAdvance(true);
    ASSERT_TRUE(balloon.isAutoAdvance());
    std::vector<int> turns;
    std::int32_t current = balloon.getCurrentPageIndex();
    for (int f = 1; f <= 30; ++f) {
        frame(balloon);
        if (balloon.getCurrentPageIndex() != current) {
            turns.push_back(f);
            current = balloon.getCurrentPageIndex();
        }
        EXPECT_EQ(balloon.voice(), -1) << f;
    }
    // Three pages give two changes of index. Only the distance between them is compared, because
    // the frame of the first turn also depends on how long the window takes to open.
    ASSERT_EQ(turns.size(), 2u);
    EXPECT_EQ(turns[1] - turns[0], 6);
    EXPECT_EQ(voiceNumberOnSlot(0), -1);

    // It is not taken while input is off or the balloon holds.
    Balloon off;
    off.setInputEnabled(false);
    off.setAutoAdvance(true);
    EXPECT_FALSE(off.isAutoAdvance());
    Balloon holding;
    // The command's argument switches the hold: 1 sets it, and 0 releases it.
    holding.execute(EventCommand{Balloon::CMD_HOLD, 1});
    holding.setAutoAdvance(true);
    EXPECT_FALSE(holding.isAutoAdvance());
}

TEST_F(BalloonStateTest, KindSevenPagesArePassedAndAsTheLastPageCloseTheBalloonOnce) {
    Balloon balloon;
    open(balloon, {page(2, 2, "a"), page(7, 2, "skipped"), page(2, 2, "c")});
    ASSERT_TRUE(runUntilState(balloon, Balloon::STATE_WAIT_NEXT));
    frame(balloon, true);
    // The press only brings up the page of kind 7; the following frame, without a press, moves
    // past it. The page still enters the history.
    EXPECT_EQ(balloon.getCurrentPageIndex(), 1);
    frame(balloon);
    EXPECT_EQ(balloon.getCurrentPageIndex(), 2);
    EXPECT_EQ(balloon.history(), (std::vector<std::int32_t>{0, 1, 2}));

    // As the range's last page it starts the close, which ends (it is not started again).
    Balloon last;
    open(last, {page(2, 2, "a"), page(7, 2, "end")});
    ASSERT_TRUE(runUntilState(last, Balloon::STATE_WAIT_NEXT));
    frame(last, true);
    EXPECT_EQ(last.getCurrentPageIndex(), 1);
    frame(last);
    EXPECT_EQ(last.getState(), Balloon::STATE_CLOSING);
    EXPECT_TRUE(last.frameWindow()->isAnimating());
    EXPECT_TRUE(runUntilState(last, Balloon::STATE_IDLE, 60));
    // Extra frames after the close would bring the balloon out of idle again if the page of kind 7
    // were handled a second time.
    for (int i = 0; i < 5; ++i) frame(last);
    EXPECT_EQ(last.getState(), Balloon::STATE_IDLE);
    EXPECT_TRUE(last.isRangeDone());
}

TEST_F(BalloonStateTest, UnderHoldAShowCommandEndsOnItsLastPageWhichStaysOpen) {
    Balloon balloon;
    balloon.setMessageList({page(2, 2, "a"), page(2, 2, "b")});
    balloon.setSkipIconShown(true);
    ASSERT_TRUE(
        balloon.dispatchContinue(balloon_fixture::kFrame, EventCommand{Balloon::CMD_HOLD, 1}));
    EXPECT_TRUE(balloon.isHolding());
    ASSERT_TRUE(
        balloon.dispatchContinue(balloon_fixture::kFrame, EventCommand{Balloon::CMD_SHOW, 1, 1}));
    // The show command is still running, so it stays on the queue until the last page of its range
    // is reached.
    EXPECT_FALSE(balloon.rootQueue().isEmpty());
    // Taking the flag also clears it, which is why the second call gives false.
    EXPECT_TRUE(balloon.takeResultFlag());
    EXPECT_FALSE(balloon.takeResultFlag());
    int frames = 0;
    while (!balloon.rootQueue().isEmpty() && frames < 60) {
        // Presses come on the even frames only, with a frame without one in between. The queue
        // runs after each frame, so the command sees the state which that frame left.
        frame(balloon, frames % 2 == 0);
        balloon.runQueue(balloon_fixture::kFrame);
        ++frames;
    }
    EXPECT_TRUE(balloon.rootQueue().isEmpty());
    // Holding changes when the range counts as done: the last page need only reach its close wait,
    // where without the hold the balloon would have to close first.
    EXPECT_EQ(balloon.getState(), Balloon::STATE_WAIT_CLOSE);
    EXPECT_EQ(balloon.getCurrentPageIndex(), 1);
    EXPECT_TRUE(balloon.isRangeDone());

    // It stays open: presses are ignored, the prompt and the skip icon are hidden and the
    // confirm and cancel buttons show no help.
    for (int i = 0; i < 10; ++i) frame(balloon, true);
    EXPECT_EQ(balloon.getState(), Balloon::STATE_WAIT_CLOSE);
    EXPECT_TRUE(soundLines.empty());
    ASSERT_NE(windowNode(balloon, "prompt_icon"), nullptr);
    EXPECT_FALSE(windowNode(balloon, "prompt_icon")->isVisible());
    EXPECT_FALSE(balloon.frameWindow()->isSkipIconShown());
    // No label at all while held; after the release the same call gives a label again, so the two
    // cases can be told apart.
    EXPECT_EQ(vantor::getPadButtonLabel(scripted_pad::kConfirm), nullptr);
    EXPECT_EQ(vantor::getPadButtonLabel(scripted_pad::kCancel), nullptr);

    // Released, the page waits for the button again: the labels come back, so do the icons.
    balloon.execute(EventCommand{Balloon::CMD_HOLD, 0});
    // One frame has to pass after the release before the labels and icons are back; the press that
    // closes the page comes in the frame after it.
    frame(balloon);
    EXPECT_STREQ(vantor::getPadButtonLabel(scripted_pad::kConfirm), "#hidden");
    EXPECT_STREQ(vantor::getPadButtonLabel(scripted_pad::kCancel), "#hidden");
    EXPECT_TRUE(windowNode(balloon, "prompt_icon")->isVisible());
    EXPECT_TRUE(balloon.frameWindow()->isSkipIconShown());
    frame(balloon, true);
    EXPECT_EQ(balloon.getState(), Balloon::STATE_CLOSING);
}

TEST_F(BalloonStateTest, RangeDoneByState) {
    struct Case {
        std::int32_t state;
        std::int32_t current;  // page shown (range 0..2)
        bool hold;
        bool animating;  // the window plays its leave animation
        bool done;
    };
    // Idle counts as done only on the range's last page: page 2 is, page 1 is not. The close wait,
    // 5, counts only under hold, and then on page 0 as well. Closing, 6, needs the last page and a
    // window that has stopped animating.
    const Case cases[] = {
        {0, 2, false, false, true},  {0, 1, false, false, false}, {1, 2, false, false, false},
        {2, 2, false, false, false}, {3, 2, false, false, false}, {4, 2, false, false, false},
        {5, 2, false, false, false}, {5, 2, true, false, true},   {5, 0, true, false, true},
        {6, 2, false, false, true},  {6, 2, false, true, false},  {6, 1, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " page " << c.current);
        Balloon balloon;
        open(balloon, {page(2, 2, "a"), page(2, 2, "b"), page(2, 2, "c")});
        balloon.showPage(c.current, true);
        balloon.execute(EventCommand{Balloon::CMD_HOLD, c.hold ? 1 : 0});
        if (c.animating) {
            // Starts a leave animation that is still running when the state is checked. The other
            // branch ends the enter animation and steps a whole second, so that nothing is left
            // playing.
            balloon.frameWindow()->playLeave(0.25f);
        } else {
            balloon.frameWindow()->finishEnter();
            balloon.frameWindow()->update(1.0f);
        }
        ASSERT_EQ(balloon.frameWindow()->isAnimating(), c.animating);
        // Set last, because showing a page sets a state of its own and would overwrite the one
        // under test.
        balloon.setState(c.state);
        EXPECT_EQ(balloon.isRangeDone(), c.done);
    }
    // A fresh balloon has nothing to show: its range is done.
    Balloon fresh;
    EXPECT_TRUE(fresh.isRangeDone());
}

TEST_F(BalloonStateTest, ResetKeepsTheFirstPageTheVoiceAndTheWindow) {
    Balloon balloon;
    balloon.setVoiceBase(5000);
    balloon.setMessageList({page(2, 2, "a", -1, 1), page(2, 2, "b", -1, 2), page(2, 2, "c")});
    // The range starts at 1 and not 0, so that a first page kept by reset can be told from a
    // default one.
    balloon.setPageRange(1, 2);
    balloon.showPage(1, true);
    ASSERT_TRUE(runUntilState(balloon, Balloon::STATE_WAIT_NEXT));
    // Page 1 carries voice 2, and 5000 + 2 gives 5002.
    ASSERT_EQ(balloon.voice(), 5002);
    // Input off and hold on are the opposite of what reset leaves behind, so the checks below fail
    // if it skips either of them.
    balloon.setInputEnabled(false);
    balloon.execute(EventCommand{Balloon::CMD_HOLD, 1});
    BalloonFrameWindow* window = balloon.frameWindow();

    balloon.reset();
    EXPECT_EQ(balloon.getState(), Balloon::STATE_IDLE);
    EXPECT_EQ(balloon.getCurrentPageIndex(), -1);
    EXPECT_EQ(balloon.getRangeLast(), -1);
    // The range is only half cleared: its last page goes back to -1 while its first page stays 1.
    EXPECT_EQ(balloon.getRangeFirst(), 1);
    EXPECT_TRUE(balloon.inputEnabled());
    EXPECT_FALSE(balloon.isHolding());
    EXPECT_FALSE(balloon.isNextPageRequested());
    EXPECT_EQ(balloon.voice(), 5002);
    EXPECT_EQ(balloon.frameWindow(), window);
    // Idle with no page: nothing is drawn and input does nothing.
    frame(balloon, true);
    EXPECT_EQ(balloon.getState(), Balloon::STATE_IDLE);
    EXPECT_EQ(std::count(soundLines.begin(), soundLines.end(), "playSe 259"), 0);
}

// ---- Voice and mouth -------------------------------------------------------------------------

class BalloonVoiceTest : public BalloonWidgetTest {
protected:
    // Opens one page with the voice base and the page's voice, up to the point it is shown.
    void showVoiced(Balloon& balloon, std::int32_t base, std::int32_t voice) {
        balloon.setVoiceBase(base);
        open(balloon, {page(2, 2, "spoken", -1, voice)});
        // A failed assertion returns from this helper only; the calling test goes on with its next
        // line.
        ASSERT_TRUE(runUntilState(balloon, Balloon::STATE_WAIT_CLOSE));
    }
};

TEST_F(BalloonVoiceTest, TheVoiceIsTheBaseAndThePageVoiceLoweredFromTwentyThousand) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    struct Case {
        std::int32_t base;
        std::int32_t voice;
        std::int32_t asked;  // recorded; -1 none
        bool played;         // held by voice slot 0
    };
    // The sum drops by 10000 once it reaches 20000: 10000 + 9999 stays 19999, 10000 + 10000
    // becomes 10000. A base or voice of -1 asks for none, so -1 and 5 do not give 4. The sum must
    // not wrap: kMax + 1 is lowered to kMax - 9999, and kMax + kMax is held at kMax. Of the
    // numbers asked for, 15999 is played, while 16000 and the negative ones are not.
    const Case cases[] = {
        {10000, 9999, 19999, false},   {10000, 10000, 10000, true}, {5000, 2, 5002, true},
        {0, 15999, 15999, true},       {0, 16000, 16000, false},    {-1, 5, -1, false},
        {300, -1, -1, false},          {kMax, kMax, kMax, false},   {kMin, kMin, kMin, false},
        {kMax, 1, kMax - 9999, false}, {-5, 2, -3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.base << " + " << c.voice);
        // The slots outlive the balloon of the previous row; without this a number left there
        // could be taken for one played by this row.
        clearVoiceSlots();
        soundLines.clear();
        Balloon balloon;
        showVoiced(balloon, c.base, c.voice);
        EXPECT_EQ(balloon.voice(), c.asked);
        EXPECT_EQ(voiceNumberOnSlot(0), c.played ? c.asked : -1);
        const std::string line = "playVoice " + std::to_string(c.asked) + " 0";
        // Looks for the exact line, so a number that is asked for but refused must leave no play
        // call behind.
        EXPECT_EQ(std::count(soundLines.begin(), soundLines.end(), line), c.played ? 1 : 0);
    }
}

TEST_F(BalloonVoiceTest, TheMouthMovesOnlyWhileTheSoundLayerPlaysTheVoice) {
    Balloon balloon;
    showVoiced(balloon, 5000, 2);
    vantor::UIAnimCtrl* play = windowAnim(balloon, "eq_play");
    vantor::UIAnimCtrl* stop = windowAnim(balloon, "eq_stop");
    ASSERT_NE(play, nullptr);
    ASSERT_NE(stop, nullptr);
    // Started but not heard yet: no mouth, however long.
    for (int i = 0; i < 10; ++i) frame(balloon);
    EXPECT_FALSE(balloon.isMouthOn());
    EXPECT_FALSE(play->isPlaying());
    // The slot has reported no playing for ten frames, yet the voice is kept: silence before the
    // first sound is not taken for the end.
    EXPECT_EQ(balloon.voice(), 5002);

    setVoiceSlotPlaying(0, true);
    frame(balloon);
    EXPECT_TRUE(balloon.isMouthOn());
    // The two animations take turns: the one for playing runs while the voice is heard, the other
    // once it has ended.
    EXPECT_TRUE(play->isPlaying());
    EXPECT_FALSE(stop->isPlaying());

    // The voice ends by itself: it is cleared and the mouth closes.
    setVoiceSlotPlaying(0, false);
    frame(balloon);
    // The same silent slot now clears the voice, because it has been heard in the meantime.
    EXPECT_EQ(balloon.voice(), -1);
    EXPECT_FALSE(balloon.isMouthOn());
    EXPECT_FALSE(play->isPlaying());
    EXPECT_TRUE(stop->isPlaying());
}

TEST_F(BalloonVoiceTest, AVoiceThatNeverStartedIsClearedOnlyByStopVoice) {
    Balloon balloon;
    showVoiced(balloon, 10000, 9999);  // 19999: not played
    for (int i = 0; i < 10; ++i) frame(balloon);
    // The number was never held by a slot, so there is no end to notice and the voice stays as
    // asked.
    EXPECT_FALSE(balloon.checkVoiceEnd());
    EXPECT_EQ(balloon.voice(), 19999);
    // Returns true when there was a voice to drop, even one that never played; the second call
    // finds none and returns false.
    EXPECT_TRUE(balloon.stopVoice());
    EXPECT_EQ(balloon.voice(), -1);
    EXPECT_FALSE(balloon.stopVoice());

    // A press on the last page stops the voice before closing.
    Balloon pressed;
    showVoiced(pressed, 5000, 2);
    ASSERT_EQ(voiceNumberOnSlot(0), 5002);
    // Drops the play call made while opening, so the list below holds just what the press caused,
    // in order: first the stop, then the page sound.
    soundLines.clear();
    frame(pressed, true);
    EXPECT_EQ(pressed.voice(), -1);
    EXPECT_EQ(voiceNumberOnSlot(0), -1);
    EXPECT_EQ(soundLines, (std::vector<std::string>{"stopVoice 0", "playSe 259"}));
}

// ---- Window building ---------------------------------------------------------------------------

class BalloonWindowBuildTest : public BalloonWidgetTest {};

TEST_F(BalloonWindowBuildTest, ARebuildPlaysTheOpenAnimation) {
    Balloon balloon;
    open(balloon, {page(2, 2, "a")});
    ASSERT_NE(balloon.frameWindow(), nullptr);
    EXPECT_EQ(balloon.getState(), Balloon::STATE_OPENING);
    vantor::UIAnimCtrl* enter = windowAnim(balloon, "anim_enter");
    ASSERT_NE(enter, nullptr);
    EXPECT_TRUE(enter->isPlaying());
    // Running forward and short of its end, so this is an opening in progress and not a leave
    // animation or a finished one.
    EXPECT_FALSE(enter->reverse);
    EXPECT_LT(enter->time, enter->getLength());
    EXPECT_EQ(balloon.frameWindow()->layoutPath(), BalloonFrameWindow::kBox20x03);
    // It opens over several frames.
    frame(balloon);
    EXPECT_EQ(balloon.getState(), Balloon::STATE_OPENING);
    EXPECT_TRUE(runUntilState(balloon, Balloon::STATE_OPENED, 30));
}

TEST_F(BalloonWindowBuildTest, WithoutAnimationTheKindAndTheSpeakerDecideBetweenRebuildAndKeep) {
    struct Case {
        std::int32_t fromKind, fromChara, toKind, toChara;
        bool rebuilt;
    };
    // A change of kind rebuilds the window, as in 2 to 3 and 0 to 2. With the kind unchanged, a
    // new speaker matters to kinds 0 and 1 only: 0/1 to 0/9 rebuilds, while 2/1 to 2/9 and 6/1 to
    // 6/2 keep the window.
    const Case cases[] = {
        {2, 1, 2, 1, false}, {2, 1, 2, 9, false}, {2, 1, 3, 1, true},
        {0, 1, 0, 1, false}, {0, 1, 0, 9, true},  {1, 1, 1, 9, true},
        {1, 1, 1, 1, false}, {6, 1, 6, 2, false}, {0, 1, 2, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.fromKind << "/" << c.fromChara << " -> " << c.toKind << "/" << c.toChara);
        Balloon balloon;
        // Pages of kind 1 are given window kind 1 and the others 0, on both sides of the change.
        open(balloon, {page(c.fromKind, c.fromKind == 1 ? 1 : 0, "first", c.fromChara),
                       page(c.toKind, c.toKind == 1 ? 1 : 0, "second", c.toChara)});
        ASSERT_TRUE(runUntilState(balloon, Balloon::STATE_WAIT_NEXT));
        balloon.showPage(1, false);
        // The state tells the two paths apart, as the window looks the same after both: a rebuilt
        // one reports opening although its enter animation is no longer playing.
        EXPECT_EQ(balloon.getState(), c.rebuilt ? Balloon::STATE_OPENING : Balloon::STATE_OPENED);
        vantor::UIAnimCtrl* enter = windowAnim(balloon, "anim_enter");
        ASSERT_NE(enter, nullptr);
        // Either way the window is fully open at once.
        EXPECT_FALSE(enter->isPlaying());
        ASSERT_NE(windowNode(balloon, "window"), nullptr);
        EXPECT_EQ(windowNode(balloon, "window")->animColor.a, 255);
        // A kept window must still take the new page's text.
        EXPECT_EQ(balloon.frameWindow()->getText().text(), "second");
    }
    // Without a previous page the window is built with the open animation.
    Balloon fresh;
    fresh.setMessageList({page(2, 2, "only")});
    // The same false that skips the animation above has no effect here, because no page was shown
    // before.
    fresh.showPage(0, false);
    vantor::UIAnimCtrl* enter = windowAnim(fresh, "anim_enter");
    ASSERT_NE(enter, nullptr);
    EXPECT_TRUE(enter->isPlaying());
    EXPECT_LT(enter->time, enter->getLength());
    EXPECT_EQ(fresh.getState(), Balloon::STATE_OPENING);
}

// ---- Placement and panel by kind ---------------------------------------------------------------

class BalloonPlacementTest : public BalloonWidgetTest {};

TEST_F(BalloonPlacementTest, TalkPagesFollowTheSpeakerLiftedByThePanelHeight) {
    projection.actors[7] = {640.0f, 500.0f};
    Balloon balloon;
    // Four lines make the panel taller than the least height of 85, so the lift comes from the
    // text and not from the lower limit.
    BalloonMessage talk = page(0, 0, "Line one\nline two\nline three\nline four", 7);
    open(balloon, {talk});
    BalloonFrameWindow* window = balloon.frameWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->settings().anchorMode, 1);
    // Built at the speaker's point without lift: the bottom centre hangs there.
    EXPECT_EQ(window->settings().alignment, 2);
    const float h = window->getPanelSize().y;
    const float w = window->getPanelSize().x;
    ASSERT_GT(h, 85.0f);

    // Leaves only the queries of the coming frame, so the last one cannot stem from the setup.
    projection.queries.clear();
    frame(balloon);
    ASSERT_FALSE(projection.queries.empty());
    const std::vector<std::int32_t> q = projection.queries.back();
    // Must hold before the entries are read by index below.
    ASSERT_EQ(q.size(), 6u);
    EXPECT_EQ(q[1], 7);
    EXPECT_EQ(q[2], 4);
    // The panel height travels as a whole number of hundredths: a height of 120 goes out as 12000.
    EXPECT_EQ(q[4], eventBridgeHundredths(h));
    // Computed from the value in the query rather than from h, so both sides carry the same
    // rounding. With a height of 120 the speaker's 500 is lifted to 380.
    const float lifted = 500.0f - static_cast<float>(q[4]) / 100.0f;
    const Vector4 expected = balloonAnchoredPosition(Vector4{640.0f, lifted, 0.0f, 0.0f}, 2, w, h);
    EXPECT_FLOAT_EQ(window->position().x, expected.x);
    EXPECT_FLOAT_EQ(window->position().y, expected.y);
    EXPECT_FLOAT_EQ(window->position().z, 0.0f);

    // The window follows the speaker.
    projection.actors[7] = {300.0f, 600.0f};
    frame(balloon);
    // The panel has not changed, so the earlier lift still applies to the new point.
    const float movedY = 600.0f - static_cast<float>(q[4]) / 100.0f;
    const Vector4 moved = balloonAnchoredPosition(Vector4{300.0f, movedY, 0.0f, 0.0f}, 2, w, h);
    EXPECT_FLOAT_EQ(window->position().x, moved.x);
    EXPECT_FLOAT_EQ(window->position().y, moved.y);
}

TEST_F(BalloonPlacementTest, EachKindOpensWhereItsKindSays) {
    struct Case {
        std::int32_t kind;
        float x, y;            // after setup
        float laterX, laterY;  // after the next update
    };
    // Page 0 is given (50, 60) by the position command; kind 1's speaker stands at (400, 300).
    const Case cases[] = {
        {2, 325, 370, 325, 370}, {3, 325, 370, 325, 370}, {4, 325, 370, 325, 370},
        {5, 325, 370, 325, 370}, {8, 325, 370, 325, 370}, {6, 50, 60, 50, 60},
        {7, 50, 60, 50, 60},     {9, 50, 60, 0, 0},       {12, 50, 60, 50, 60},
        {1, 400, 300, 400, 325},
    };
    projection.actors[3] = {400.0f, 300.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Balloon balloon;
        balloon.setMessageList(
            {page(c.kind, c.kind == 1 ? 1 : 2, "placed", 3), page(2, 2, "next")});
        // The command takes hundredths: 5000 and 6000 stand for 50 and 60.
        balloon.execute(EventCommand{Balloon::CMD_SET_POSITION, 0, 5000, 6000, 0});
        balloon.setPageRange(0, 1);
        balloon.showPage(0, true);
        BalloonFrameWindow* window = balloon.frameWindow();
        ASSERT_NE(window, nullptr);
        // Holds for kind 1 too, although it starts at its speaker; the kind 0 page in the test
        // above has mode 1.
        EXPECT_EQ(window->settings().anchorMode, -1);
        EXPECT_FLOAT_EQ(window->position().x, c.x);
        EXPECT_FLOAT_EQ(window->position().y, c.y);
        if (c.kind == 7) continue;  // passed at the next update
        balloon.update(balloon_fixture::kFrame);
        EXPECT_FLOAT_EQ(window->position().x, c.laterX);
        EXPECT_FLOAT_EQ(window->position().y, c.laterY);
    }
}

TEST_F(BalloonPlacementTest, ThePanelGrowsAroundTheTextByKind) {
    struct Case {
        std::int32_t kind;
        std::int32_t windowKind;
        const char* text;
    };
    const Case cases[] = {
        {0, 0, "A rather long line of text, wider than the least panel"},
        {9, 1, "Kind nine\nover two lines"},
        {1, 1, "Call out"},
        {1, 1, "Call\nout\nthree"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Balloon balloon;
        open(balloon, {page(c.kind, c.windowKind, c.text)});
        BalloonFrameWindow* window = balloon.frameWindow();
        ASSERT_NE(window, nullptr);
        vantor::JText& text = window->getText();
        EXPECT_EQ(text.text(), c.text);
        const float w = text.getWidth();
        const float h = text.getHeight();
        // A text that measured nothing would leave only the margins to compare and prove little
        // about growth.
        ASSERT_GT(w, 0.0f);
        float expectedW = w + 70.0f + 25.0f;
        float expectedH = h + 23.0f;
        if (c.kind == 1) {
            expectedW = w + 31.0f + 25.0f;
            // Kind 1 adds one line step for each line after the first instead of the fixed 23: a
            // last line index of 2 adds two steps, a single line none.
            expectedH = h + static_cast<float>(text.lastLineIndex()) *
                                (text.getFontSize() + text.getLineSpace());
        }
        // The lower limit belongs to window kind 0: a text 200 wide gives 295 and is raised to
        // 350. The rows with window kind 1 may be smaller.
        if (c.windowKind == 0) {
            expectedW = std::max(expectedW, 350.0f);
            expectedH = std::max(expectedH, 85.0f);
        }
        EXPECT_FLOAT_EQ(window->getPanelSize().x, expectedW);
        EXPECT_FLOAT_EQ(window->getPanelSize().y, expectedH);
    }
    // Boxed kinds keep the layout's own panel (800 x 120 in the 20x03 fixture).
    Balloon boxed;
    open(boxed, {page(2, 2, "A rather long line of text, wider than the least panel")});
    EXPECT_FLOAT_EQ(boxed.frameWindow()->getPanelSize().x, 800.0f);
    EXPECT_FLOAT_EQ(boxed.frameWindow()->getPanelSize().y, 120.0f);
    // An empty text measures nothing: the panel is the margin, not a huge negative size.
    Balloon empty;
    open(empty, {page(1, 1, "")});
    // Zero text width leaves 31 + 25 = 56, well under 350, since window kind 1 has no least size.
    // A single empty line adds no height.
    EXPECT_FLOAT_EQ(empty.frameWindow()->getPanelSize().x, 31.0f + 25.0f);
    EXPECT_FLOAT_EQ(empty.frameWindow()->getPanelSize().y, 0.0f);
}

TEST_F(BalloonPlacementTest, TheSpeakerNameLeadsTheTextAtItsFirstGlyph) {
    struct Case {
        std::int32_t nameId;
        const char* shown;
    };
    // Ids 3 and 95 give a name with its separator; 96 and -1 give an empty string, though the node
    // itself is still there.
    const Case cases[] = {{3, "Speaker3 : "}, {95, "Speaker95 : "}, {96, ""}, {-1, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nameId);
        Balloon balloon;
        // The leading spaces set the first glyph apart from the left edge of the text, which is
        // what the position check below relies on.
        BalloonMessage p = page(2, 2, "  Indented text");
        p.speakerNameId = c.nameId;
        open(balloon, {p});
        vantor::UIText* name = balloon.frameWindow()->getSpeakerName();
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->getJText()->text(), c.shown);
        // Without a name there is nothing to place, so the position is compared only for the rows
        // that show one.
        if (c.shown[0] != '\0') {
            float first[4];
            balloon.frameWindow()->getText().getPosition(first);
            EXPECT_FLOAT_EQ(name->position.x, first[0]);
        }
    }
    // A layout without the node shows the text alone.
    writeFrameLayout(BalloonFrameWindow::kBox20x03, [] {
        balloon_test::FrameLayoutOptions o;
        o.speakerName = false;
        return o;
    }());
    // Opened after the layout is written again, with an id that shows a name in the loop above, so
    // only the absent node can explain the null below.
    Balloon bare;
    BalloonMessage p = page(2, 2, "text");
    p.speakerNameId = 3;
    open(bare, {p});
    EXPECT_EQ(bare.frameWindow()->getSpeakerName(), nullptr);
    EXPECT_EQ(bare.frameWindow()->getText().text(), "text");
}

TEST_F(BalloonPlacementTest, ThePromptShowsWhileThePageWaitsUnlessTurnedOff) {
    Balloon balloon;
    open(balloon, {page(2, 2, "a")});
    // The pointer is used to the end of the test, which works because the balloon has one page and
    // its window is not rebuilt.
    vantor::UINode* prompt = windowNode(balloon, "prompt_icon");
    ASSERT_NE(prompt, nullptr);
    frame(balloon);
    EXPECT_FALSE(prompt->isVisible());  // still opening
    ASSERT_TRUE(runUntilState(balloon, Balloon::STATE_WAIT_CLOSE));
    frame(balloon);
    EXPECT_TRUE(prompt->isVisible());
    balloon.setPromptIconEnabled(false);
    frame(balloon);
    EXPECT_FALSE(prompt->isVisible());
    // The icon is turned on again first, so that input being off is the only thing left to hide
    // it.
    balloon.setPromptIconEnabled(true);
    balloon.setInputEnabled(false);
    frame(balloon);
    EXPECT_FALSE(prompt->isVisible());
    // Without input the page is never closed by the button.
    frame(balloon, true);
    EXPECT_EQ(balloon.getState(), Balloon::STATE_WAIT_CLOSE);
    // Closing from code does not depend on input, unlike the press just before, which left the
    // page waiting.
    balloon.startClose();
    EXPECT_EQ(balloon.getState(), Balloon::STATE_CLOSING);
}

}  // namespace balloon_widget_test
