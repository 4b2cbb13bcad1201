// The caption receiver: its command table, showing and hiding captions, the tweens and how they
// reach the caption shown, the part animations, the waits, and layouts that are missing or
// damaged.
#include "event/screen/event_telop.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>

#include "app/modes/core/object_heap.h"
#include "event/screen/event_telop_test_support.h"
#include "ui/anim/ui_anim_ctrl.h"
#include "ui/node/ui_node.h"

namespace event_telop_test {

// Sends command words to a real receiver over a layout written into the test folder, then reads
// back its tweens, node visibility, part colours and queue. The layout files must be on disk
// before the receiver is created, so the fixture writes them first. Commands go through the queue,
// which is run once on dispatch; time then passes in two separate calls, one for tweens and part
// animations and one for the queue. Tests of a wait advance the tweens first and the queue second
// with the same time, so that the wait sees the finished state in that frame.
EventCommand telopCmd(std::initializer_list<std::int32_t> words) { return EventCommand(words); }

// The receiver comes from vantor::newObject, so the unique_ptr must hand it back through
// vantor::deleteObject; the default delete would not match that allocation.
struct TelopDeleter {
    void operator()(EventTelop* telop) const { vantor::deleteObject(telop); }
};

// Gives each test a fresh receiver over the intact layout, with every caption hidden at its own
// place.
class EventTelopTest : public TelopLayoutTest {
protected:
    void SetUp() override {
        TelopLayoutTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so the failure is checked
        // here before files are written and the receiver is built on top of it.
        if (HasFatalFailure()) return;
        writeTelopLayout();
        make();
    }
    // The receiver goes first, while the services of the base fixture still exist; the base call
    // then takes those down.
    void releaseServices() override {
        telop.reset();
        TelopLayoutTest::releaseServices();
    }
    // May be called again within a test: the new receiver is built before reset destroys the old
    // one, so for a moment both exist. It returns void because ASSERT_NE needs that.
    void make() {
        telop.reset(vantor::newObject<EventTelop>());
        ASSERT_NE(telop, nullptr);
    }
    // Queues the command and runs the queue once (as a manager frame does).
    void run(std::initializer_list<std::int32_t> words, float dt = 0.0f) {
        // With the default time of 0 a wait is started but does not advance. A failed assertion
        // leaves only this helper, not the calling test.
        ASSERT_TRUE(telop->dispatchContinue(dt, telopCmd(words)));
    }
    // An empty queue means that every queued command has finished, including any wait.
    bool idle() { return telop->rootQueue().isEmpty(); }
    // Searches the layout by name and does not use currentCaption(), so tests can compare the two
    // and look at captions that are no longer shown. The index must be 0 to 24, because others
    // have no name.
    vantor::UINode* caption(int index) {
        return telop->layout().getRoot()->findNode(telopCaptionName(index));
    }
    // Gives null when the part or the controller is missing, but the caption itself must exist.
    // Each part owns controllers of the same names, so the search starts at the part and not at
    // the caption.
    vantor::UIAnimCtrl* anim(int index, int part, const char* name) {
        vantor::UINode* p = caption(index)->getChildAt(part);
        vantor::UINode* a = p != nullptr ? p->findNode(name) : nullptr;
        return a != nullptr ? a->asAnimCtrl() : nullptr;
    }
    // Reads the part's own colour, which the alpha tween writes. The part animations write
    // animColor instead, so a running fade does not disturb this value.
    std::uint8_t partAlpha(int index, int part) {
        return caption(index)->getChildAt(part)->color.a;
    }

    std::unique_ptr<EventTelop, TelopDeleter> telop;
};

// The indices sit at the edges of the two name groups: 18 is the last "name" entry, 19 starts
// "telop" again at 00, and -1 and 25 lie just outside the table.
TEST_F(EventTelopTest, NameTableAndTheCodesItTakes) {
    const struct {
        std::int32_t index;
        const char* name;
    } names[] = {{0, "name00"},   {9, "name09"}, {18, "name18"}, {19, "telop00"},
                 {24, "telop05"}, {-1, nullptr}, {25, nullptr}};
    for (const auto& n : names) {
        SCOPED_TRACE(n.index);
        if (n.name == nullptr) {
            EXPECT_EQ(telopCaptionName(n.index), nullptr);
        } else {
            EXPECT_STREQ(telopCaptionName(n.index), n.name);
        }
    }

    // Codes inside and just outside the accepted ranges. 0x7500003D is the odd one: the receiver
    // answers for it as a wait but does not accept it as a command.
    const struct {
        std::int32_t code;
        bool accepted;
        bool waits;
    } codes[] = {{0x75000036, false, false}, {0x75000037, true, false}, {0x75000039, true, false},
                 {0x7500003C, true, false},  {0x7500003D, false, true}, {0x7500003E, false, false},
                 {0x75000060, false, false}, {0x75000061, true, false}, {0x75000062, true, false},
                 {0x75000063, false, false}};
    for (const auto& c : codes) {
        SCOPED_TRACE(c.code);
        const EventCommand cmd = telopCmd({c.code, 1});
        EXPECT_EQ(telop->acceptsCommand(cmd), c.accepted);
        EXPECT_EQ(telop->waitsOnCommand(cmd), c.waits);
        EXPECT_FALSE(telop->answersQuery(cmd));
        EXPECT_FALSE(telop->executeNow(cmd));
        EXPECT_FALSE(telop->queryValue(cmd, nullptr));
        // One parameter is enough here even for commands that take more, so execute has to cope
        // with missing words and still report the command as its own.
        EXPECT_EQ(telop->execute(cmd), c.accepted);
    }
    // A command without any word has no code to compare and is refused.
    EXPECT_FALSE(telop->acceptsCommand(EventCommand{}));
}

TEST_F(EventTelopTest, StartsWithoutCaptionAtFullAlphaAndDirty) {
    EXPECT_EQ(telop->currentCaption(), nullptr);
    EXPECT_TRUE(telop->drawFlag());
    // Both flags start set so that the first caption shown takes over the tween values.
    EXPECT_TRUE(telop->positionDirty());
    EXPECT_TRUE(telop->alphaDirty());
    EXPECT_EQ(telop->alphaTween().current, 1.0f);
    EXPECT_EQ(telop->alphaTween().target, 1.0f);
    EXPECT_EQ(telop->positionTween().current.x, 0.0f);
    EXPECT_EQ(telop->positionTween().remaining, 0.0f);
    ASSERT_NE(telop->layout().getRoot(), nullptr);
    // The layout hides its captions itself; creating the receiver shows none of them.
    EXPECT_FALSE(caption(19)->isVisible());
}

TEST_F(EventTelopTest, ShowsOneCaptionAtATimeAndHidesOnIndicesWithoutName) {
    run({EventTelop::kCmdSetCaption, 19});
    EXPECT_TRUE(idle());
    EXPECT_EQ(telop->currentCaption(), caption(19));
    EXPECT_TRUE(caption(19)->isVisible());
    run({EventTelop::kCmdSetCaption, 3});
    EXPECT_EQ(telop->currentCaption(), caption(3));
    EXPECT_FALSE(caption(19)->isVisible());
    EXPECT_TRUE(caption(3)->isVisible());

    // Three ways to name no caption: an index below the table, one just past it, and a command
    // without an index word.
    for (const EventCommand& hide :
         {telopCmd({EventTelop::kCmdSetCaption, -1}), telopCmd({EventTelop::kCmdSetCaption, 25}),
          telopCmd({EventTelop::kCmdSetCaption})}) {
        // The third command has no second word to read, so 1000 marks it in the trace.
        SCOPED_TRACE(hide.size() > 1 ? hide[1] : 1000);
        // Shown anew in each round, since otherwise the second and third command would find
        // nothing to hide.
        run({EventTelop::kCmdSetCaption, 20});
        ASSERT_EQ(telop->currentCaption(), caption(20));
        ASSERT_TRUE(telop->dispatchContinue(0.0f, hide));
        EXPECT_EQ(telop->currentCaption(), nullptr);
        EXPECT_FALSE(caption(20)->isVisible());
    }
}

TEST_F(EventTelopTest, TheCaptionAlreadyShownIsNotRestarted) {
    run({EventTelop::kCmdSetCaption, 19});
    telop->step(0.1f);  // both tweens idle: the dirty flags clear
    ASSERT_FALSE(telop->alphaDirty());
    const std::uint8_t before = partAlpha(19, 0);
    // A restart would show the node again and hand it the new alpha at once.
    caption(19)->setVisible(false);
    // Marks the alpha as changed while the part still holds the old byte, so any write by the next
    // command would be visible.
    telop->setAlphaNow(0.5f);
    run({EventTelop::kCmdSetCaption, 19});
    EXPECT_EQ(telop->currentCaption(), caption(19));
    EXPECT_FALSE(caption(19)->isVisible());
    EXPECT_EQ(partAlpha(19, 0), before);
    // Even a step of no time carries the pending alpha to the parts: 0.5 x 255 = 127.5, cut to
    // 127.
    telop->step(0.0f);
    EXPECT_EQ(partAlpha(19, 0), 127);
}

// The words after the code are start, target and time. Time 0 does not mean a fade of no length
// but a different path, through the controllers of the parts.
TEST_F(EventTelopTest, TimeZeroPlaysTheAlphaAnimationsAndLeavesTheTween) {
    run({EventTelop::kCmdSetCaption, 19});
    telop->setAlphaNow(0.75f);
    // Target 0 plays "a0"; target 50 plays "a255", so the target only selects the animation and is
    // not used as a percentage here.
    const struct {
        std::int32_t to;
        const char* played;
        const char* idle;
    } cases[] = {{0, "a0", "a255"}, {50, "a255", "a0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.played);
        // The first case leaves "a0" playing, as no step ends it. Without this reset the second
        // case would find it still running.
        for (int p = 0; p < kPartsPerCaption; ++p) {
            for (const char* name : {"a0", "a255"}) anim(19, p, name)->playing = false;
        }
        run({EventTelop::kCmdAlphaFade, 100, c.to, 0});
        EXPECT_TRUE(idle());
        for (int p = 0; p < kPartsPerCaption; ++p) {
            EXPECT_TRUE(anim(19, p, c.played)->isPlaying());
            EXPECT_FALSE(anim(19, p, c.idle)->isPlaying());
            EXPECT_FALSE(anim(19, p, "fadeIn")->isPlaying());
        }
        // Still the 0.75 set above: neither the start of 100 nor the target of the command has
        // reached the tween.
        EXPECT_EQ(telop->alphaTween().start, 0.75f);
        EXPECT_EQ(telop->alphaTween().current, 0.75f);
        EXPECT_EQ(telop->alphaTween().target, 0.75f);
        EXPECT_EQ(telop->alphaTween().remaining, 0.0f);
    }
}

TEST_F(EventTelopTest, NegativeTimeSetsTheAlphaAtOnceAndTheWaitEndsAtOnce) {
    run({EventTelop::kCmdSetCaption, 19});
    // A negative time ignores the start of 100 and sets the target directly: 20 hundredths give
    // 0.2.
    run({EventTelop::kCmdAlphaFade, 100, 20, -1});
    EXPECT_EQ(telop->alphaTween().current, 0.2f);
    run({EventTelop::kCmdWaitAlpha});
    EXPECT_TRUE(idle());
    // The tween already holds the value, but the part's colour gets it only in a step.
    telop->step(1.0f / 60.0f);
    EXPECT_EQ(partAlpha(19, 1), 51);  // 0.2 x 255
}

TEST_F(EventTelopTest, AlphaFadeIsLinearAndTheWaitHoldsUntilItEnds) {
    run({EventTelop::kCmdSetCaption, 19});
    // The time is in hundredths of a second, so 50 lasts 0.5 s and each step of 0.125 s adds a
    // quarter of the way.
    run({EventTelop::kCmdAlphaFade, 0, 100, 50});
    run({EventTelop::kCmdWaitAlpha});
    EXPECT_FALSE(idle());
    const float expected[] = {0.25f, 0.5f, 0.75f, 1.0f};
    for (float e : expected) {
        SCOPED_TRACE(e);
        // Checked before each step, so the wait must still hold after 0.375 s and may end only
        // with the fourth step.
        EXPECT_FALSE(idle());
        // The step comes before the queue: in the last round the tween finishes first and the
        // wait, run after it, ends in the same frame.
        telop->step(0.125f);
        telop->runQueue(0.125f);
        EXPECT_NEAR(telop->alphaTween().current, e, 1e-5f);
    }
    EXPECT_EQ(telop->alphaTween().current, 1.0f);  // lands exactly
    EXPECT_EQ(telop->alphaTween().remaining, 0.0f);
    EXPECT_TRUE(idle());
    EXPECT_EQ(partAlpha(19, 0), 255);
}

TEST_F(EventTelopTest, TheAlphaByteIsTruncated) {
    run({EventTelop::kCmdSetCaption, 19});
    // 0.999 x 255 = 254.7 tells cutting from rounding: it must give 254, where rounding would give
    // 255.
    const struct {
        float alpha;
        std::uint8_t byte;
    } cases[] = {{0.999f, 254}, {0.5f, 127}, {0.0f, 0}, {1.0f, 255}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alpha);
        telop->setAlphaNow(c.alpha);
        telop->step(0.0f);
        for (int p = 0; p < kPartsPerCaption; ++p) {
            const vantor::UIColor& color = caption(19)->getChildAt(p)->color;
            EXPECT_EQ(color.a, c.byte);
            // Only the alpha byte is replaced; the colour of the part stays white.
            EXPECT_EQ(color.r, 255);
            EXPECT_EQ(color.g, 255);
            EXPECT_EQ(color.b, 255);
        }
    }
}

TEST_F(EventTelopTest, MovesLinearlyOrAtOnceWithoutTimeWord) {
    run({EventTelop::kCmdSetCaption, 19});
    // Two triples and a time, all in hundredths: from (0, 0, 0) to (100, 200, 4) in 1 s.
    run({EventTelop::kCmdMove, 0, 0, 0, 10000, 20000, 400, 100});
    run({EventTelop::kCmdWaitMove});
    for (float f : {0.25f, 0.5f, 0.75f, 1.0f}) {
        SCOPED_TRACE(f);
        EXPECT_FALSE(idle());
        telop->step(0.25f);
        telop->runQueue(0.25f);
        EXPECT_NEAR(caption(19)->position.x, 100.0f * f, 1e-3f);
        EXPECT_NEAR(caption(19)->position.y, 200.0f * f, 1e-3f);
        EXPECT_NEAR(caption(19)->position.z, 4.0f * f, 1e-4f);
    }
    // The loop allows a tolerance, but the end of the move must be the exact target.
    EXPECT_EQ(caption(19)->position.x, 100.0f);
    EXPECT_EQ(caption(19)->position.y, 200.0f);
    EXPECT_TRUE(idle());

    // Seven words: no time word, so the move is done at once.
    run({EventTelop::kCmdMove, 0, 0, 0, 3000, 4000, 0});
    EXPECT_EQ(telop->positionTween().current.x, 30.0f);
    EXPECT_EQ(telop->positionTween().current.y, 40.0f);
    EXPECT_EQ(telop->positionTween().remaining, 0.0f);
    EXPECT_EQ(caption(19)->position.x, 100.0f);  // reaches the node on the next step
    telop->step(0.0f);
    EXPECT_EQ(caption(19)->position.x, 30.0f);

    // A triple with a word missing reads as zeros.
    run({EventTelop::kCmdMove, 500, 600, 700, 800, 900});
    // The start triple is complete and is used as 5, 6, 7. The target has only two of its words,
    // so 800 and 900 are dropped too and the whole triple is zero.
    EXPECT_EQ(telop->positionTween().start.x, 5.0f);
    EXPECT_EQ(telop->positionTween().start.z, 7.0f);
    EXPECT_EQ(telop->positionTween().target.x, 0.0f);
    EXPECT_EQ(telop->positionTween().target.y, 0.0f);
}

TEST_F(EventTelopTest, PartFadesPlayOverTheirTimeAndTheWaitFollowsThem) {
    run({EventTelop::kCmdSetCaption, 19});
    // The words are part, direction and time: part 1, 1 for in, 0.5 s.
    run({EventTelop::kCmdCaptionFade, 1, 1, 50});
    vantor::UIAnimCtrl* in = anim(19, 1, "fadeIn");
    EXPECT_TRUE(in->isPlaying());
    EXPECT_FALSE(anim(19, 0, "fadeIn")->isPlaying());
    // The animation is one second long, so it must run at 1 / 0.5 = 2 times its speed to fit the
    // time asked for.
    EXPECT_FLOAT_EQ(in->speed, 2.0f);
    EXPECT_TRUE(telop->isCaptionFadePlaying());
    run({EventTelop::kCmdWaitCaptionFade});
    EXPECT_FALSE(idle());
    // Four frames make 0.4 s, which is 0.8 of the animation, so the wait must still hold.
    for (int frame = 0; frame < 4; ++frame) {
        telop->step(0.1f);
        telop->runQueue(0.1f);
    }
    EXPECT_FALSE(idle());
    telop->step(0.1f);  // 0.5 s: the animation's end
    telop->runQueue(0.1f);
    EXPECT_FALSE(in->isPlaying());
    EXPECT_TRUE(idle());

    // Time 0: at the end at once, over on the next frame.
    run({EventTelop::kCmdCaptionFade, 0, 0, 0});
    vantor::UIAnimCtrl* out = anim(19, 0, "fadeOut");
    EXPECT_TRUE(out->isPlaying());
    EXPECT_EQ(out->time, out->getLength());
    // The end value of the fade-out is applied by the command itself, before any step, although
    // the controller still counts as playing.
    EXPECT_EQ(caption(19)->getChildAt(0)->animColor.a, 0);
    telop->step(1.0f / 60.0f);
    EXPECT_FALSE(out->isPlaying());
    EXPECT_FALSE(telop->isCaptionFadePlaying());
}

TEST_F(EventTelopTest, PartFadeWithoutPartOrCaptionDoesNothingAndItsWaitEndsAtOnce) {
    // The first round has no caption to search for parts; the second has one, and there only part
    // 0 can start.
    for (int withCaption = 0; withCaption < 2; ++withCaption) {
        SCOPED_TRACE(withCaption);
        if (withCaption != 0) run({EventTelop::kCmdSetCaption, 19});
        // Parts are counted from 0, so kPartsPerCaption is the first index without a part.
        run({EventTelop::kCmdCaptionFade, kPartsPerCaption, 1, 100});
        run({EventTelop::kCmdCaptionFade, 0, 1, 100});  // part 0: only with a caption
        EXPECT_EQ(telop->isCaptionFadePlaying(), withCaption != 0);
        // In the second round the fade of part 0 is still running, and a wait queued now would
        // stay in the queue for the checks below.
        if (withCaption == 0) {
            run({EventTelop::kCmdWaitCaptionFade});
            EXPECT_TRUE(idle());
        }
    }
    // Past the children: nothing more plays.
    anim(19, 0, "fadeIn")->playing = false;
    // With the running fade stopped by hand, an index past the children and a negative one must
    // leave nothing playing.
    run({EventTelop::kCmdCaptionFade, 5, 1, 100});
    run({EventTelop::kCmdCaptionFade, -1, 0, 100});
    EXPECT_FALSE(telop->isCaptionFadePlaying());
    run({EventTelop::kCmdWaitCaptionFade});
    EXPECT_TRUE(idle());
}

TEST_F(EventTelopTest, WaitTimerAndTheIdleWait) {
    const EventCommand idleWait = telopCmd({EventTelop::kCmdWaitIdle});
    bool done = false;
    // The return value says that the receiver answers this wait; the result itself comes through
    // done, which starts false so that the true must come from the call.
    EXPECT_TRUE(telop->queryWait(idleWait, done));
    EXPECT_TRUE(done);

    // The run that queues the timer already counts its 0.25 s. The two rounds below bring it to
    // 0.75 s, still short of the 1 s asked for.
    run({EventTelop::kCmdWaitTime, 100}, 0.25f);
    for (int frame = 0; frame < 2; ++frame) {
        done = false;
        EXPECT_TRUE(telop->queryWait(idleWait, done));
        EXPECT_FALSE(done);
        telop->runQueue(0.25f);
    }
    EXPECT_FALSE(idle());
    telop->runQueue(0.25f);  // one second in all
    EXPECT_TRUE(idle());
    done = false;
    EXPECT_TRUE(telop->queryWait(idleWait, done));
    EXPECT_TRUE(done);
    // Not a command of the receiver: never queued.
    EXPECT_FALSE(telop->dispatchContinue(0.0f, idleWait));
}

TEST_F(EventTelopTest, TweensSetWithoutCaptionReachTheNextOne) {
    // Time 0 puts the move at its target of (300, 400) at once, so only a caption to receive it is
    // missing.
    run({EventTelop::kCmdMove, 0, 0, 0, 30000, 40000, 0, 0});
    run({EventTelop::kCmdAlphaFade, 0, 50, -1});
    telop->step(0.5f);  // no caption: the flags stay set
    EXPECT_TRUE(telop->positionDirty());
    EXPECT_TRUE(telop->alphaDirty());
    // Showing a caption writes the pending values and clears both flags by itself; no step follows
    // before the checks.
    run({EventTelop::kCmdSetCaption, 21});
    EXPECT_EQ(caption(21)->position.x, 300.0f);
    EXPECT_EQ(caption(21)->position.y, 400.0f);
    EXPECT_EQ(partAlpha(21, 0), 127);
    EXPECT_FALSE(telop->positionDirty());
    EXPECT_FALSE(telop->alphaDirty());
}

TEST_F(EventTelopTest, AfterAFinishedMoveTheNextCaptionKeepsItsLayoutPlace) {
    run({EventTelop::kCmdSetCaption, 19});
    run({EventTelop::kCmdMove, 0, 0, 0, 5000, 6000, 0, 50});
    // The move takes 0.5 s and ends with the fourth step; a fifth follows it, after which the
    // position no longer counts as changed.
    for (int frame = 0; frame < 5; ++frame) telop->step(0.125f);
    EXPECT_EQ(caption(19)->position.x, 50.0f);
    EXPECT_FALSE(telop->positionDirty());

    // With the flag clear the old target of (50, 60) is not handed on, so caption 22 stays at its
    // layout place of (220, 445).
    run({EventTelop::kCmdSetCaption, 22});
    EXPECT_EQ(caption(22)->position.x, captionX(22));
    EXPECT_EQ(caption(22)->position.y, captionY(22));
    run({EventTelop::kCmdMove, 0, 0, 0, 100, 200, 0, 0});
    telop->step(0.0f);
    EXPECT_EQ(caption(22)->position.x, 1.0f);
    EXPECT_EQ(caption(22)->position.y, 2.0f);
}

TEST_F(EventTelopTest, DirectSettersAndTheDrawFlag) {
    run({EventTelop::kCmdSetCaption, 19});
    // Sets start, current value and target together, so no move is left to run; the node still
    // follows only in the next step.
    telop->setPositionNow({7.0f, 8.0f, 9.0f, 0.0f});
    EXPECT_EQ(telop->positionTween().start.x, 7.0f);
    EXPECT_EQ(telop->positionTween().target.y, 8.0f);
    telop->step(0.0f);
    EXPECT_EQ(caption(19)->position.z, 9.0f);
    telop->hideCaption();
    EXPECT_EQ(telop->currentCaption(), nullptr);
    EXPECT_FALSE(caption(19)->isVisible());
    telop->setDrawFlag(false);
    EXPECT_FALSE(telop->drawFlag());
    // Draws once with the flag off and once with it on; the test asks only that both calls return.
    telop->draw();
    telop->setDrawFlag(true);
    telop->draw();
}

// A missing or damaged layout: no captions, and every command runs and finishes.
TEST_F(EventTelopTest, WithoutUsableLayoutEveryCommandStillFinishes) {
    // The three layouts are a file that is absent, one cut off in the middle of a tag, and one
    // that is complete but has a different root element.
    for (const char* text : {"", "<root><node name=\"telop00\"", "<other/>"}) {
        SCOPED_TRACE(text);
        // SetUp has already written a good layout, so it has to be deleted or overwritten here.
        if (text[0] == '\0') {
            std::filesystem::remove(folder / EventTelop::kLayoutPath);
        } else {
            writeFile(EventTelop::kLayoutPath, text);
        }
        // A new receiver is needed, as the one from SetUp was built over the good layout.
        make();
        for (const EventCommand& cmd :
             {telopCmd({EventTelop::kCmdSetCaption, 19}),
              telopCmd({EventTelop::kCmdAlphaFade, 0, 100, 0}),
              telopCmd({EventTelop::kCmdAlphaFade, 0, 100, -1}),
              telopCmd({EventTelop::kCmdWaitAlpha}),
              telopCmd({EventTelop::kCmdMove, 1, 2, 3, 4, 5, 6}),
              telopCmd({EventTelop::kCmdWaitMove}), telopCmd({EventTelop::kCmdWaitTime, 0}),
              telopCmd({EventTelop::kCmdCaptionFade, 0, 1, 10}),
              telopCmd({EventTelop::kCmdWaitCaptionFade})}) {
            // Every command gets a single run of one frame. The waits must end in it as well, or
            // an event script would hang on a caption that cannot be shown.
            EXPECT_TRUE(telop->dispatchContinue(1.0f / 60.0f, cmd));
            // Checked after each command, so a wait that stays queued is reported under its own
            // code.
            EXPECT_TRUE(idle()) << cmd[0];
        }
        EXPECT_EQ(telop->currentCaption(), nullptr);
        // Stepping and drawing must also work while there is no caption to write to.
        telop->step(1.0f / 60.0f);
        telop->draw();
    }
}

}  // namespace event_telop_test
