// The event balloon and its manager: the three steps and the draw rule, kind-7 pages, commands
// shared with the letterbox, the acting extra commands, pending faces, co-speakers and the
// balloon without a runner.
#include "widgets/balloon/b3_balloon.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "sound/calls/sound_calls.h"
#include "widgets/balloon/balloon_acting.h"
#include "widgets/balloon/balloon_fixture_test_support.h"
#include "widgets/balloon/balloon_mouth_tracker.h"
#include "widgets/balloon/buc_frame.h"

namespace b3_balloon_test {

using balloon_fixture::kFrame;
using Words = std::vector<std::int32_t>;

constexpr std::int32_t kFaceCmd = BalloonActing::CMD_FACE;
constexpr std::int32_t kEndCmd = BalloonActing::CMD_END;

// B3Balloon only compares the runner with null and passes it on, so the address of a static int
// will do. It must not be dereferenced as an EventRunner.
EventRunner* b3FakeRunner() {
    static int token = 0;
    return reinterpret_cast<EventRunner*>(&token);
}

EventCommand b3Cmd(std::initializer_list<std::int32_t> words) { return EventCommand(words); }

class B3BalloonTest : public balloon_fixture::BalloonWidgetTest {
protected:
    void SetUp() override {
        BalloonWidgetTest::SetUp();
        // A fatal assertion in the base SetUp() returns only from that function, so this one has
        // to check before it goes on.
        if (HasFatalFailure()) return;
        // Has to come before make(), whose manager constructs the BucFrameGp.
        writeLetterboxLayout();
        // Actors 7, 8 and 9 are the ones whose acting the tests below follow.
        services.modelRows = {{7, 0}, {8, 0}, {9, 0}};
    }
    void releaseServices() override {
        // The manager goes first, since ~Balloon() still stops its voice slot and deletes its
        // window.
        manager.reset();
        BalloonWidgetTest::releaseServices();
    }
    void make(EventRunner* runner = b3FakeRunner()) {
        // On a repeated call the new manager is built before the assignment destroys the old one,
        // so two exist for a moment. The balloon pointer is taken again because the old one
        // dangles afterwards.
        manager = std::make_unique<B3BalloonManager>(runner);
        balloon = manager->getBalloon();
    }
    // One frame of the mode: the pad, the manager's update and its draw.
    void step(bool press = false) {
        // The pad is fed before update(), because stepShow() reads the input in that same frame.
        if (press) {
            pad->press();
        } else {
            pad->poll();
        }
        manager->update(kFrame);
        manager->draw();
    }
    // Frames until the balloon waits for the button (at most the limit).
    bool runUntilWaiting(int limit = 60) {
        // The state is checked before each step, so a balloon already waiting costs no frame. At
        // the limit the result is false and the caller's assertion fails instead of the test
        // hanging.
        for (int i = 0; i < limit && !balloon->isWaitingForButton(); ++i) step();
        return balloon->isWaitingForButton();
    }
    static BalloonMessage actingPage(std::int32_t kind, std::int32_t actor, std::int32_t motion,
                                     std::int32_t expression, std::int32_t voice = -1) {
        BalloonMessage p = page(kind, 2, "Line", actor, voice);
        p.talkMotion = motion;
        p.talkExpression = expression;
        return p;
    }
    // Pages given and the range shown by the show command, as a script does.
    void showByCommand(const std::vector<BalloonMessage>& pages, std::int32_t first,
                       std::int32_t last) {
        // The pages have to be there first: a range is clamped to the pages held, and without any
        // it becomes -1.
        balloon->setMessageList(pages);
        manager->execute(b3Cmd({Balloon::CMD_SHOW, first, last}));
    }
    std::size_t countPushed(const Words& words) const {
        std::size_t n = 0;
        // An event counts only if its whole word list matches, end marker included; one event
        // carrying two face changes would count for neither.
        for (const Words& w : services.pushed) n += w == words ? 1 : 0;
        return n;
    }

    std::unique_ptr<B3BalloonManager> manager;
    B3Balloon* balloon = nullptr;
};

TEST_F(B3BalloonTest, StepsAndTheDrawRule) {
    make();
    EXPECT_EQ(manager->currentStep(), B3BalloonManager::STEP_START);
    EXPECT_EQ(manager->lastStep(), -1);
    // Without a current page the steps do not run.
    step();
    EXPECT_EQ(manager->lastStep(), -1);
    EXPECT_FALSE(manager->drewBalloon());

    showByCommand({page(2, 2, "One"), page(2, 2, "Two"), page(2, 2, "Three")}, 0, 1);
    std::vector<std::int32_t> ran;
    std::vector<bool> drawn;
    for (int i = 0; i < 4; ++i) {
        step();
        ran.push_back(manager->lastStep());
        drawn.push_back(manager->drewBalloon());
    }
    // Start, then show notices the new range and starts again.
    EXPECT_EQ(ran, (std::vector<std::int32_t>{0, 1, 0, 1}));
    // Frame by frame: start runs, show runs but requests start, start runs again, and show runs
    // with no restart pending, which is the first frame that draws.
    EXPECT_EQ(drawn, (std::vector<bool>{false, false, false, true}));

    ASSERT_TRUE(runUntilWaiting());
    ran.clear();
    step(true);
    ran.push_back(manager->lastStep());
    step();
    ran.push_back(manager->lastStep());
    step();
    ran.push_back(manager->lastStep());
    // The press frame still runs show, which requests the advance; the second frame runs the
    // advance, and the third is back in show.
    EXPECT_EQ(ran, (std::vector<std::int32_t>{1, 2, 1}));
    EXPECT_EQ(balloon->getCurrentPageIndex(), 1);

    // A new range: hidden for two frames while the letterbox still draws.
    manager->execute(b3Cmd({Balloon::CMD_SHOW, 2, 2}));
    drawn.clear();
    ran.clear();
    for (int i = 0; i < 3; ++i) {
        step();
        ran.push_back(manager->lastStep());
        drawn.push_back(manager->drewBalloon());
    }
    // Show finds the flag of the new range and requests start, start requests show, and only the
    // third frame has neither a last nor a pending start.
    EXPECT_EQ(ran, (std::vector<std::int32_t>{1, 0, 1}));
    EXPECT_EQ(drawn, (std::vector<bool>{false, false, true}));
    ASSERT_NE(manager->frame(), nullptr);
    EXPECT_EQ(currentBucFrame(), manager->frame());
}

TEST_F(B3BalloonTest, KindSevenPageIsLaidOutAndAdvancedButNotDrawn) {
    make();
    showByCommand({page(7, 2, "Silent"), page(2, 2, "Shown")}, 0, 1);
    EXPECT_EQ(balloon->getCurrentPageIndex(), 0);
    EXPECT_TRUE(balloon->isHidden());
    // Hidden is not the same as absent: the kind-7 page has a window like any other.
    ASSERT_NE(balloon->frameWindow(), nullptr);
    step();
    // No button was pressed; a single frame is enough to move past the kind-7 page.
    EXPECT_EQ(balloon->getCurrentPageIndex(), 1);
    EXPECT_FALSE(balloon->isHidden());
    // Page 0 is recorded although it was never drawn, because the base onPageShown() adds it to
    // the history before the balloon is hidden.
    EXPECT_EQ(balloon->history(), (std::vector<std::int32_t>{0, 1}));
}

TEST_F(B3BalloonTest, CommandsGoToBothBalloonAndLetterbox) {
    make();
    const EventCommand waitAnim = b3Cmd({BucFrameGp::kCmdWaitAnim});
    EXPECT_TRUE(manager->acceptsCommand(waitAnim));
    EXPECT_TRUE(manager->acceptsCommand(b3Cmd({Balloon::CMD_SHOW, 0, 0})));
    EXPECT_TRUE(manager->acceptsCommand(b3Cmd({B3Balloon::CMD_QUEUE_FACE, 1})));
    // A code that neither the balloon nor the letterbox knows is refused.
    EXPECT_FALSE(manager->acceptsCommand(b3Cmd({0x75000099})));
    EXPECT_TRUE(manager->waitsOnCommand(b3Cmd({BucFrameGp::kCmdWait})));
    EXPECT_TRUE(manager->waitsOnCommand(b3Cmd({Balloon::CMD_WAIT})));

    // The letterbox starts closed; opened over half a second, its wait finishes only when the
    // animation ends.
    step();
    EXPECT_FALSE(manager->frame()->isShown());
    manager->execute(b3Cmd({BucFrameGp::kCmdOpen, 50}));
    EXPECT_FALSE(manager->isFinished(kFrame, waitAnim));
    // The limit keeps an animation that never ends from hanging the test; the check after the loop
    // then fails.
    for (int i = 0; i < 40 && !manager->isFinished(kFrame, waitAnim); ++i) step();
    EXPECT_TRUE(manager->isFinished(kFrame, waitAnim));
    EXPECT_TRUE(manager->frame()->isShown());

    // A show is finished only once the balloon's range is done, although the letterbox is.
    const EventCommand show = b3Cmd({Balloon::CMD_SHOW_WAIT, 0, 0});
    showByCommand({page(2, 2, "One")}, 0, 0);
    EXPECT_FALSE(manager->isFinished(kFrame, show));
    ASSERT_TRUE(runUntilWaiting());
    step(true);
    // The press ends the one-page range, and closing gets up to 40 frames to reach STATE_IDLE,
    // where isRangeDone() compares the current page with the last.
    for (int i = 0; i < 40 && balloon->getState() != Balloon::STATE_IDLE; ++i) step();
    EXPECT_TRUE(manager->isFinished(kFrame, show));
}

TEST_F(B3BalloonTest, ExtraCommandsSetFlagsAndQueueFaces) {
    make();
    BalloonActing* acting = manager->acting();
    // Only the actor is given, so brow, eye and blend fall back to -1.
    manager->execute(b3Cmd({B3Balloon::CMD_QUEUE_FACE, 5}));
    manager->execute(b3Cmd({B3Balloon::CMD_QUEUE_FACE, 6, 1, 2, 3}));
    ASSERT_EQ(balloon->pendingFaces().size(), 2u);
    const B3Balloon::FaceChange& first = balloon->pendingFaces()[0];
    EXPECT_EQ((Words{first.actor, first.brow, first.eye, first.blend}), (Words{5, -1, -1, -1}));
    const B3Balloon::FaceChange& second = balloon->pendingFaces()[1];
    EXPECT_EQ((Words{second.actor, second.brow, second.eye, second.blend}), (Words{6, 1, 2, 3}));

    manager->execute(b3Cmd({B3Balloon::CMD_SUPPRESS_MOTIONS, 1}));
    EXPECT_TRUE(acting->suppressMotions());
    // The motions command leaves the expression flag alone; the acting command further down sets
    // both.
    EXPECT_FALSE(acting->suppressExpressions());
    manager->execute(b3Cmd({B3Balloon::CMD_SUPPRESS_ACTING, 1}));
    EXPECT_TRUE(acting->suppressExpressions());

    // Both suppressed: a page with acting pushes nothing.
    showByCommand({actingPage(2, 7, 1, 3), actingPage(2, 8, 2, 4)}, 0, 1);
    EXPECT_TRUE(services.pushed.empty());

    // Without a flag word the argument reads as 0, so this clears both flags.
    manager->execute(b3Cmd({B3Balloon::CMD_SUPPRESS_ACTING}));
    EXPECT_FALSE(acting->suppressMotions());
    EXPECT_FALSE(acting->suppressExpressions());
    // CMD_HOLD is a command of the plain balloon and none of the three extra ones, so it is
    // refused here.
    EXPECT_FALSE(balloon->executeExtraCommand(b3Cmd({Balloon::CMD_HOLD, 1})));
}

TEST_F(B3BalloonTest, PendingFacesBeyondOneEventAreDropped) {
    make();
    // Actors 0 to 198 are queued; the 51 commands after them are still executed but add nothing.
    for (int i = 0; i < 250; ++i) manager->execute(b3Cmd({B3Balloon::CMD_QUEUE_FACE, i, 0, 0, 0}));
    EXPECT_EQ(balloon->pendingFaces().size(), B3Balloon::kMaxPendingFaces);
    balloon->flushPendingFaces();
    ASSERT_EQ(services.pushed.size(), 1u);
    // 199 changes of five words and one end marker: 199 * 5 + 1 = 996.
    EXPECT_EQ(services.pushed[0].size(), 996u);
    EXPECT_EQ(services.pushed[0].back(), kEndCmd);
    EXPECT_TRUE(balloon->pendingFaces().empty());
}

TEST_F(B3BalloonTest, TurningThePageSendsPendingFacesAndEndsTheActing) {
    make();
    showByCommand({actingPage(2, 7, 1, 3), actingPage(2, 8, 2, 4)}, 0, 1);
    ASSERT_EQ(services.pushed.size(), 1u);  // motion 1 of actor 7
    EXPECT_EQ(balloon->actingActor(), 7);
    EXPECT_EQ(balloon->actingMotion(), 1);
    EXPECT_EQ(balloon->actingExpression(), 3);
    ASSERT_TRUE(runUntilWaiting());
    manager->execute(b3Cmd({B3Balloon::CMD_QUEUE_FACE, 9, 1, 2, 3}));
    // Drops what showing the first page pushed, so that indices 0 and 1 below are the first events
    // of the turn.
    services.pushed.clear();
    step(true);
    // The acting end (motion 1 has no end half, expression 3 ends), then the faces.
    ASSERT_GE(services.pushed.size(), 2u);
    // Only the first two events are pinned down; whatever the turn pushes after them is left open.
    EXPECT_EQ(services.pushed[0], (Words{kFaceCmd, 7, -1, -1, 5, kEndCmd}));
    EXPECT_EQ(services.pushed[1], (Words{kFaceCmd, 9, 1, 2, 3, kEndCmd}));
    EXPECT_TRUE(balloon->pendingFaces().empty());
}

TEST_F(B3BalloonTest, AVoiceEndingByItselfKeepsThePendingFaces) {
    make();
    balloon->setVoiceBase(1000);
    showByCommand({actingPage(2, 7, 0, 0, 5), actingPage(2, 7, 0, 0, 6)}, 0, 1);
    ASSERT_TRUE(runUntilWaiting());
    // The voice number is the base plus the page's own voice: 1000 + 5 = 1005. The mouth channel
    // has to carry the same number to follow that voice.
    EXPECT_EQ(voiceNumberOnSlot(0), 1005);
    EXPECT_EQ(balloon->mouthTracker()->channel(0).voice, 1005);
    // The slot's playing state and level are set by hand, so the mouth opens and the voice ends
    // exactly in the frames the test picks.
    setVoiceSlotPlaying(0, true);
    setVoiceSlotLevel(0, 1.0f);
    step();
    EXPECT_TRUE(balloon->isMouthOn());
    EXPECT_EQ(countPushed({kFaceCmd, 7, -1, -1, 0, kEndCmd}), 2u);  // voice start and mouth
    manager->execute(b3Cmd({B3Balloon::CMD_QUEUE_FACE, 9}));
    setVoiceSlotPlaying(0, false);
    step();
    step();
    EXPECT_EQ(balloon->voice(), -1);
    // The face is still queued, which shows that this end did not go through stopVoice(): its
    // resetSpeakerMouth() would have sent it. The press below does send it.
    EXPECT_EQ(balloon->pendingFaces().size(), 1u);
    step(true);
    EXPECT_TRUE(balloon->pendingFaces().empty());
    EXPECT_EQ(countPushed({kFaceCmd, 9, -1, -1, -1, kEndCmd}), 1u);
}

TEST_F(B3BalloonTest, CoSpeakersActWithThePageAndAreEmptiedAtTheEnd) {
    make();
    // Has to be set before the show, because startPageActing() reads the list at the moment the
    // page appears.
    services.coSpeakers = {8, 9};
    showByCommand({actingPage(2, 7, 0, 10), actingPage(2, 7, 0, 10)}, 0, 1);
    // For expression 10 the start carries 12 in the last field and the end, checked below, carries
    // 13, so the two halves can be counted apart.
    EXPECT_EQ(countPushed({kFaceCmd, 8, 6, 6, 12, kEndCmd}), 1u);
    EXPECT_EQ(countPushed({kFaceCmd, 9, 6, 6, 12, kEndCmd}), 1u);
    ASSERT_TRUE(runUntilWaiting());
    step(true);
    EXPECT_EQ(countPushed({kFaceCmd, 8, 6, 6, 13, kEndCmd}), 1u);
    EXPECT_EQ(countPushed({kFaceCmd, 9, 6, 6, 13, kEndCmd}), 1u);
    // The list lasts for one page: the second page has the same acting but no co-speakers left to
    // play it.
    EXPECT_TRUE(services.coSpeakers.empty());
}

TEST_F(B3BalloonTest, NarrationKindsClearTheActingIds) {
    for (const std::int32_t kind : {3, 4, 5, 9}) {
        make();
        showByCommand({actingPage(2, 7, 1, 3), actingPage(kind, 8, 2, 4)}, 0, 1);
        // Confirms that the ids were set, so the -1 values below come from the narration page and
        // not from the initial state.
        EXPECT_EQ(balloon->actingActor(), 7);
        // showPage() calls onPageShown() directly, so no frames have to run before the ids are
        // checked.
        balloon->showPage(1, false);
        EXPECT_EQ(balloon->actingActor(), -1) << kind;
        EXPECT_EQ(balloon->actingMotion(), -1) << kind;
        EXPECT_EQ(balloon->actingExpression(), -1) << kind;
    }
    // A page without an actor keeps the ids of the page before.
    make();
    showByCommand({actingPage(2, 7, 1, 3), actingPage(2, -1, 2, 4)}, 0, 1);
    balloon->showPage(1, false);
    EXPECT_EQ(balloon->actingActor(), 7);
}

TEST_F(B3BalloonTest, WithoutARunnerTheBalloonIsPlain) {
    make(nullptr);
    // The co-speaker, the voice and the queued face could each push an event if there were a
    // runner; together they make the empty list at the end meaningful.
    services.coSpeakers = {8};
    balloon->setVoiceBase(1000);
    showByCommand({actingPage(2, 7, 1, 3, 5), actingPage(2, 8, 2, 4)}, 0, 1);
    manager->execute(b3Cmd({B3Balloon::CMD_QUEUE_FACE, 9}));
    ASSERT_TRUE(runUntilWaiting());
    // The ids keep their initial -1 because onPageShown() skips startPageActing() without a
    // runner.
    EXPECT_EQ(balloon->actingActor(), -1);
    step(true);
    step();
    step();
    EXPECT_EQ(balloon->getCurrentPageIndex(), 1);
    EXPECT_TRUE(services.pushed.empty());
}

}  // namespace b3_balloon_test
