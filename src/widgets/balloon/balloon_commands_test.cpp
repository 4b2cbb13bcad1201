// The balloon's event commands: what it takes, argument defaults, the waits it claims, the
// selected range, co-speakers, the reset query and the message-set load.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "widgets/balloon/balloon.h"
#include "widgets/balloon/balloon_fixture_test_support.h"

namespace balloon_command_test {

using balloon_fixture::BalloonWidgetTest;
using balloon_fixture::kFrame;

// Runs each event command on a Balloon and checks what changes in it and in the scripted services.
// Commands go in by one of several doors: execute and executeNow act directly, dispatchContinue
// goes through the balloon's root queue, and queryWait and isFinished are asked whether an event
// still has to wait. The fixture installs the services before a test body runs, so a test sets
// selectors and message sets on the services member and then reads back what the balloon did with
// them.
class BalloonCommandTest : public BalloonWidgetTest {
protected:
    // Runs the balloon and its queue until the queue is empty (at most the limit), pressing the
    // button whenever a page waits for it; the frames it took.
    int runQueueToEnd(Balloon& balloon, int limit = 200) {
        // A result equal to the limit doesn't tell whether the queue emptied, so a caller that
        // cares checks isEmpty afterwards.
        int frames = 0;
        while (!balloon.rootQueue().isEmpty() && frames < limit) {
            // The balloon is updated before its queue, so the queued command judges the state this
            // frame has just produced. The button is pressed only when a page was already waiting
            // as the frame began; on other frames the pad is merely polled.
            frame(balloon, balloon.isWaitingForButton());
            balloon.runQueue(kFrame);
            ++frames;
        }
        return frames;
    }
    std::vector<BalloonMessage> threePages() const {
        return {page(2, 2, "zero"), page(2, 2, "one"), page(2, 2, "two")};
    }
};

TEST_F(BalloonCommandTest, TakesItsOwnCodesOnly) {
    Balloon balloon;
    for (const std::int32_t code : {0x75000010, 0x75000012, 0x75000019, 0x75000027, 0x75000043,
                                    0x75000044, 0x75000095, 0x75000096, 0x78000009}) {
        EXPECT_TRUE(balloon.acceptsCommand(EventCommand{code})) << std::hex << code;
    }
    // The refused codes include close neighbours of accepted ones, such as 0x75000011 between
    // 0x75000010 and 0x75000012, so a test by numeric range would fail here.
    for (const std::int32_t code :
         {0x75000011, 0x75f00006, 0x7500008c, 0x75000018, 0x7f000000, 0}) {
        EXPECT_FALSE(balloon.acceptsCommand(EventCommand{code})) << std::hex << code;
    }
    // A command without any words is not accepted and claims no wait, yet execute and isFinished
    // answer true for it, so it counts as done instead of holding up whoever runs it.
    EXPECT_FALSE(balloon.acceptsCommand(EventCommand{}));
    EXPECT_FALSE(balloon.waitsOnCommand(EventCommand{}));
    EXPECT_FALSE(balloon.executeNow(EventCommand{}));
    EXPECT_TRUE(balloon.execute(EventCommand{}));
    EXPECT_TRUE(balloon.isFinished(kFrame, EventCommand{}));
}

TEST_F(BalloonCommandTest, ArgumentsTakeTheirDefaults) {
    Balloon balloon;
    balloon.setMessageList(threePages());
    // A show with no words shows page 0 as a range of one.
    EXPECT_TRUE(balloon.execute(EventCommand{Balloon::CMD_SHOW}));
    EXPECT_EQ(balloon.getCurrentPageIndex(), 0);
    EXPECT_EQ(balloon.getRangeFirst(), 0);
    EXPECT_EQ(balloon.getRangeLast(), 0);
    EXPECT_EQ(balloon.getState(), Balloon::STATE_OPENING);
    EXPECT_TRUE(balloon.takeResultFlag());
    // The page is still opening, so the show is not finished although execute has already returned
    // true.
    EXPECT_FALSE(balloon.isFinished(kFrame, EventCommand{Balloon::CMD_SHOW}));

    // The kind command sets page 0 to kind 0.
    balloon.getPage(0)->kind = 5;
    // Both pages start at 5, so page 1 keeping its 5 proves that the defaults wrote page 0 alone.
    balloon.getPage(1)->kind = 5;
    balloon.execute(EventCommand{Balloon::CMD_SET_KIND});
    EXPECT_EQ(balloon.getPage(0)->kind, 0);
    EXPECT_EQ(balloon.getPage(1)->kind, 5);
    // Page 2 was built with kind and window kind both 2. Kind 8 is expected to come with window
    // kind 4, so the two fields must not be assumed equal.
    balloon.execute(EventCommand{Balloon::CMD_SET_KIND, 1, 2, 8});
    EXPECT_EQ(balloon.getPage(2)->kind, 8);
    EXPECT_EQ(balloon.getPage(2)->windowKind, 4);

    // The position is zero unless x, y and z are all there; page -1 (the default) is ignored.
    balloon.execute(EventCommand{Balloon::CMD_SET_POSITION, 1, 12345, -600, 50});
    // A page without a position answers null, so this has to stop the test before the lines below
    // dereference it.
    ASSERT_NE(balloon.pagePosition(1), nullptr);
    // The words are hundredths: 12345 becomes 123.45, -600 becomes -6.0 and 50 becomes 0.5.
    EXPECT_FLOAT_EQ(balloon.pagePosition(1)->x, 123.45f);
    EXPECT_FLOAT_EQ(balloon.pagePosition(1)->y, -6.0f);
    EXPECT_FLOAT_EQ(balloon.pagePosition(1)->z, 0.5f);
    EXPECT_FLOAT_EQ(balloon.pagePosition(1)->w, 0.0f);
    // With z missing, x and y are dropped too and the position set above is overwritten with
    // zeros, not left as it was.
    balloon.execute(EventCommand{Balloon::CMD_SET_POSITION, 1, 100, 200});
    EXPECT_FLOAT_EQ(balloon.pagePosition(1)->x, 0.0f);
    EXPECT_FLOAT_EQ(balloon.pagePosition(1)->y, 0.0f);
    balloon.execute(EventCommand{Balloon::CMD_SET_POSITION});
    balloon.execute(EventCommand{Balloon::CMD_SET_POSITION, -1, 100, 200, 300});
    // Three pages have the indices 0 to 2, so 3 is the first one past the end.
    balloon.execute(EventCommand{Balloon::CMD_SET_POSITION, 3, 100, 200, 300});
    EXPECT_EQ(balloon.pagePosition(-1), nullptr);
    EXPECT_EQ(balloon.pagePosition(3), nullptr);
    // Page 0 has no position because the command without words fell back to page -1, unlike the
    // show and kind commands, which fall back to page 0.
    EXPECT_EQ(balloon.pagePosition(0), nullptr);

    // Hold defaults to off.
    balloon.execute(EventCommand{Balloon::CMD_HOLD, 7});
    // The word 7 switches holding on, so it is not compared with 1 alone.
    EXPECT_TRUE(balloon.isHolding());
    balloon.execute(EventCommand{Balloon::CMD_HOLD});
    EXPECT_FALSE(balloon.isHolding());
    // The co-speaker is -1 without a word.
    balloon.execute(EventCommand{Balloon::CMD_ADD_CO_SPEAKER, 12});
    balloon.execute(EventCommand{Balloon::CMD_ADD_CO_SPEAKER});
    EXPECT_EQ(services.coSpeakers, (std::vector<std::int32_t>{12, -1}));
}

TEST_F(BalloonCommandTest, AShowCommandRunsUntilItsRangeHasClosed) {
    Balloon balloon;
    balloon.setMessageList(threePages());
    // The range 1 to 2 leaves out page 0, which is why the history below holds only 1 and 2.
    ASSERT_TRUE(balloon.dispatchContinue(kFrame, EventCommand{Balloon::CMD_SHOW_WAIT, 1, 2}));
    EXPECT_EQ(balloon.getCurrentPageIndex(), 1);
    // The command stays in the queue while its pages are up; dispatching it only starts the first
    // one.
    EXPECT_FALSE(balloon.rootQueue().isEmpty());
    runQueueToEnd(balloon);
    EXPECT_TRUE(balloon.rootQueue().isEmpty());
    EXPECT_EQ(balloon.getCurrentPageIndex(), 2);
    EXPECT_EQ(balloon.history(), (std::vector<std::int32_t>{1, 2}));
    // The queue may empty on a frame where the balloon has not yet returned to idle, so both
    // states pass. What must hold is that the window's animation has stopped, which is checked
    // next.
    EXPECT_TRUE(balloon.getState() == Balloon::STATE_IDLE ||
                balloon.getState() == Balloon::STATE_CLOSING);
    EXPECT_FALSE(balloon.frameWindow()->isAnimating());
}

TEST_F(BalloonCommandTest, WaitsAreClaimedUntilTheQueueIsEmpty) {
    Balloon balloon;
    balloon.setMessageList(threePages());
    // 0x75000011 is claimed as a wait although acceptsCommand refuses it: the two questions have
    // separate code lists.
    for (const std::int32_t code : {0x75000011, 0x75000012, 0x75000095}) {
        // Starting from false shows that queryWait itself writes the true.
        bool done = false;
        EXPECT_TRUE(balloon.queryWait(EventCommand{code}, done)) << std::hex << code;
        EXPECT_TRUE(done);
    }
    // A false return means the code is no wait of the balloon's. 0x75000010 and 0x75000044 are
    // accepted commands and still not claimed.
    for (const std::int32_t code : {0x75000010, 0x75000044, 0x78000009, 0x75000017}) {
        bool done = false;
        EXPECT_FALSE(balloon.queryWait(EventCommand{code}, done)) << std::hex << code;
    }

    ASSERT_TRUE(balloon.dispatchContinue(kFrame, EventCommand{Balloon::CMD_SHOW, 0, 0}));
    bool done = false;
    EXPECT_TRUE(balloon.queryWait(EventCommand{Balloon::CMD_WAIT}, done));
    EXPECT_FALSE(done);
    // The queued command is a plain show, yet this wait is unfinished too: the answer depends on
    // the queue, not on which command is in it.
    EXPECT_TRUE(balloon.queryWait(EventCommand{Balloon::CMD_SHOW_SELECTED}, done));
    EXPECT_FALSE(done);
    runQueueToEnd(balloon);
    done = false;
    EXPECT_TRUE(balloon.queryWait(EventCommand{Balloon::CMD_WAIT}, done));
    EXPECT_TRUE(done);
}

TEST_F(BalloonCommandTest, TheSelectedShowTakesTheRangeOfTheEventsSelector) {
    struct Case {
        std::int32_t selector;
        std::int32_t first;  // -1: nothing shown
        std::int32_t last;
    };
    // The words 0, 1, 2, 2 are two pairs of first and last page. Selector 1 takes the pair 0 to 1
    // and selector 2 the pair 2 to 2. Selectors 0 and 3 show nothing, so 3 is not treated as a
    // third pair of missing words.
    const Case cases[] = {{1, 0, 1}, {2, 2, 2}, {3, -1, -1}, {0, -1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selector);
        services.selector = c.selector;
        // A new balloon for each case keeps the page index and result flag of the last one out of
        // the check.
        Balloon balloon;
        balloon.setMessageList(threePages());
        const EventCommand cmd{Balloon::CMD_SHOW_SELECTED, 0, 1, 2, 2};
        EXPECT_TRUE(balloon.execute(cmd));
        if (c.first < 0) {
            // Nothing shown: idle past the range's end, so the command is over at once.
            EXPECT_EQ(balloon.getCurrentPageIndex(), -1);
            EXPECT_EQ(balloon.frameWindow(), nullptr);
            EXPECT_FALSE(balloon.takeResultFlag());
            EXPECT_TRUE(balloon.isFinished(kFrame, cmd));
            continue;
        }
        EXPECT_EQ(balloon.getCurrentPageIndex(), c.first);
        EXPECT_EQ(balloon.getRangeFirst(), c.first);
        EXPECT_EQ(balloon.getRangeLast(), c.last);
        EXPECT_TRUE(balloon.takeResultFlag());
        EXPECT_FALSE(balloon.isFinished(kFrame, cmd));
    }
    // Missing words are 0.
    services.selector = 2;
    Balloon balloon;
    balloon.setMessageList(threePages());
    // The words 1 and 2 form the pair of selector 1. Selector 2 finds its pair missing, reads 0
    // and 0, and so shows page 0 alone.
    balloon.execute(EventCommand{Balloon::CMD_SHOW_SELECTED, 1, 2});
    EXPECT_EQ(balloon.getCurrentPageIndex(), 0);
    EXPECT_EQ(balloon.getRangeLast(), 0);
}

TEST_F(BalloonCommandTest, ResetsByCommandAndByTheResetQuery) {
    Balloon balloon;
    balloon.setVoiceBase(5000);
    // The page's voice 2 is added to the base 5000, which gives the 5002 expected below.
    balloon.setMessageList({page(2, 2, "spoken", -1, 2)});
    balloon.execute(EventCommand{Balloon::CMD_SHOW, 0, 0});
    ASSERT_TRUE(runUntilState(balloon, Balloon::STATE_WAIT_CLOSE));
    ASSERT_EQ(balloon.voice(), 5002);
    balloon.execute(EventCommand{Balloon::CMD_RESET});
    EXPECT_EQ(balloon.getState(), Balloon::STATE_IDLE);
    EXPECT_EQ(balloon.getCurrentPageIndex(), -1);
    EXPECT_EQ(balloon.voice(), -1);
    // The reset must free the voice slot as well as the balloon's own record of the voice.
    EXPECT_EQ(voiceNumberOnSlot(0), -1);

    balloon.execute(EventCommand{Balloon::CMD_SHOW, 0, 0});
    balloon.execute(EventCommand{Balloon::CMD_HOLD, 1});
    ASSERT_EQ(balloon.getState(), Balloon::STATE_OPENING);
    bool done = false;
    // The query returns false and leaves done alone, so it reads as unclaimed, but it resets the
    // balloon on the way. Calling queryWait with this code is therefore not a harmless question.
    EXPECT_FALSE(balloon.queryWait(EventCommand{Balloon::CMD_RESET_QUERY}, done));
    EXPECT_FALSE(done);
    EXPECT_EQ(balloon.getState(), Balloon::STATE_IDLE);
    EXPECT_EQ(balloon.getCurrentPageIndex(), -1);
    // Holding is cleared by the reset too, or the next page shown would inherit it.
    EXPECT_FALSE(balloon.isHolding());
}

TEST_F(BalloonCommandTest, TheMessageSetLoadsAtOnceAndOnlyOnceWhilePagesExist) {
    services.addSet(12, {page(2, 2, "event twelve"), page(2, 2, "second")}, 3000);
    Balloon balloon;
    const EventCommand load{Balloon::CMD_LOAD_MESSAGES, 12};
    EXPECT_TRUE(balloon.dispatchContinue(kFrame, load));
    // The load never stays in the queue, so a show that follows it can already find the pages.
    EXPECT_TRUE(balloon.rootQueue().isEmpty());
    EXPECT_EQ(services.loads, 1);
    ASSERT_EQ(balloon.pageCount(), 2);
    EXPECT_EQ(balloon.voiceBase(), 3000);
    EXPECT_EQ(balloon.messageSetId(), 12);

    // Shown pages are kept when the same set is asked for again.
    balloon.execute(EventCommand{Balloon::CMD_SHOW, 1, 1});
    // The set is already loaded, so the command reports success without reading again. A second
    // read would replace the pages under the one being shown.
    EXPECT_TRUE(balloon.executeNow(load));
    balloon.execute(load);
    EXPECT_EQ(services.loads, 1);
    EXPECT_EQ(balloon.getCurrentPageIndex(), 1);
    // Without an event index nothing loads.
    EXPECT_TRUE(balloon.executeNow(EventCommand{Balloon::CMD_LOAD_MESSAGES}));
    EXPECT_EQ(services.loads, 1);
    // Another event replaces the pages (this one has no message file).
    EXPECT_TRUE(balloon.executeNow(EventCommand{Balloon::CMD_LOAD_MESSAGES, 13}));
    // The new id is taken even though no file is found, and the old pages and voice base go with
    // the old set.
    EXPECT_EQ(balloon.messageSetId(), 13);
    EXPECT_EQ(balloon.pageCount(), 0);
    EXPECT_EQ(balloon.voiceBase(), -1);
    // A show is not run by executeNow, unlike the load.
    EXPECT_FALSE(balloon.executeNow(EventCommand{Balloon::CMD_SHOW}));
}

}  // namespace balloon_command_test
