// The talk message: the system message it shows and how it finishes.
#include "widgets/balloon/talk_message.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "data/tables/system_messages.h"
#include "ui/text/jtext.h"
#include "widgets/balloon/balloon_fixture_test_support.h"
#include "widgets/balloon/buc_manager.h"

namespace {

// Drives a TalkMessage through the balloon fixture and checks which page it shows, when it reports
// its end and what a release leaves behind. The system message table is shared state, so it is
// destroyed before and after each test and filled with a single text. Most tests step the message
// with frame, which feeds the pad, then the input, then the update; the test of the closing steps
// calls update itself to read the step after each one.
class TalkMessageTest : public balloon_fixture::BalloonWidgetTest {
protected:
    // Messages 0..914: only 914 has a text, with speaker 5.
    void SetUp() override {
        BalloonWidgetTest::SetUp();
        // A fatal failure in the base's SetUp only returns from that call, so without this check
        // the rest would run on a half-made fixture.
        if (HasFatalFailure()) return;
        // The old table has to go first because resize keeps rows that already exist, and a text
        // left by an earlier test would survive it.
        vantor::SystemMessageTables::destroy();
        std::vector<vantor::SystemMessage>& messages =
            vantor::SystemMessageTables::instance()->messages;
        // With 915 rows the last valid number is 914, which makes 915 the first one past the
        // table.
        messages.resize(915);
        messages[914].text = "There is no save data.";
        messages[914].chara = 5;
        messages[914].balloonMode = 3;
    }
    void TearDown() override {
        vantor::SystemMessageTables::destroy();
        BalloonWidgetTest::TearDown();
    }

    // Input runs before update, so a press that closes the balloon is seen by the message's update
    // in the same frame. That is why the tests expect STATE_FINISHED after a single pressed frame.
    void frame(TalkMessage& message, bool press = false) {
        if (press) {
            pad->press();
        } else {
            pad->poll();
        }
        message.updateInput(balloon_fixture::kFrame);
        message.update(balloon_fixture::kFrame);
    }
    // Frames until the balloon waits for the button; whether it does.
    bool runUntilWaiting(TalkMessage& message) {
        // The limit of 120 frames keeps a balloon that never waits from hanging the test; the
        // callers assert the returned value.
        for (int i = 0; i < 120 && !message.balloon().isWaitingForButton(); ++i) frame(message);
        return message.balloon().isWaitingForButton();
    }
};

TEST_F(TalkMessageTest, ShowsTheSystemMessageAndFinishesWhenClosed) {
    TalkMessage message;
    EXPECT_EQ(message.messageNumber(), -1);
    message.showSystemMessage(914);
    EXPECT_EQ(message.messageNumber(), 914);
    EXPECT_EQ(message.getState(), TalkMessage::STATE_SHOWING);
    ASSERT_EQ(message.balloon().pages().size(), 1u);
    EXPECT_EQ(message.balloon().pages()[0].text, "There is no save data.");
    EXPECT_EQ(message.balloon().pages()[0].characterId, 5);
    EXPECT_EQ(message.balloon().getState(), Balloon::STATE_OPENING);
    ASSERT_NE(message.balloon().frameWindow(), nullptr);
    EXPECT_EQ(message.balloon().frameWindow()->getText().text(), "There is no save data.");

    ASSERT_TRUE(runUntilWaiting(message));
    EXPECT_EQ(message.getState(), TalkMessage::STATE_SHOWING);
    frame(message, true);
    EXPECT_EQ(message.getState(), TalkMessage::STATE_FINISHED);

    // Showing again starts over.
    message.showSystemMessage(914);
    EXPECT_EQ(message.getState(), TalkMessage::STATE_SHOWING);
    EXPECT_EQ(message.balloon().getState(), Balloon::STATE_OPENING);
}

TEST_F(TalkMessageTest, WithoutItsDecideReactionOnlyTheOwnerClosesIt) {
    TalkMessage message;
    // Set before the show on purpose: the show resets the balloon, and the flag survives only
    // because showOnly saves it and puts it back.
    message.setInputEnabled(false);
    message.showSystemMessage(914);
    EXPECT_FALSE(message.balloon().inputEnabled());
    ASSERT_TRUE(runUntilWaiting(message));
    // Several presses in a row show that the button is ignored and not merely answered a frame
    // late.
    for (int i = 0; i < 3; ++i) frame(message, true);
    EXPECT_EQ(message.getState(), TalkMessage::STATE_SHOWING);

    // Closing through the balloon bypasses the input, so the next frame needs no press to finish
    // the message.
    message.balloon().startClose();
    frame(message);
    EXPECT_EQ(message.getState(), TalkMessage::STATE_FINISHED);

    // Enabled again, a press closes the next message.
    message.setInputEnabled(true);
    message.showSystemMessage(914);
    ASSERT_TRUE(runUntilWaiting(message));
    frame(message, true);
    EXPECT_EQ(message.getState(), TalkMessage::STATE_FINISHED);
}

TEST_F(TalkMessageTest, ANumberWithoutAMessageShowsAnEmptyPageThatStillCloses) {
    // One number below the table, the first past its end and one far beyond it.
    for (const std::int32_t number : {-1, 915, 100000}) {
        SCOPED_TRACE(number);
        TalkMessage message;
        message.showSystemMessage(number);
        // The page exists even without a text, which gives the balloon something to open, wait on
        // and close.
        ASSERT_EQ(message.balloon().pages().size(), 1u);
        EXPECT_TRUE(message.balloon().pages()[0].text.empty());
        ASSERT_TRUE(runUntilWaiting(message));
        frame(message, true);
        EXPECT_EQ(message.getState(), TalkMessage::STATE_FINISHED);
    }
}

TEST_F(TalkMessageTest, ReleaseDeletesTheBalloonAndLeavesTheMessageInert) {
    TalkMessage message;
    message.showSystemMessage(914);
    ASSERT_NE(message.getBalloon(), nullptr);
    EXPECT_EQ(message.getBalloon(), &message.balloon());
    message.release();
    EXPECT_TRUE(message.isReleased());
    EXPECT_EQ(message.getBalloon(), nullptr);
    // Everything after the release leaves it as it was (the sanitiser sees any use of the
    // deleted balloon).
    message.setInputEnabled(false);
    // The number differs from 914, so the unchanged messageNumber below proves that the call
    // returned before storing it.
    message.showSystemMessage(1);
    frame(message);
    message.draw();
    EXPECT_EQ(message.messageNumber(), 914);
    // The frame after the release cannot finish the message either, as update returns before it
    // reaches the state.
    EXPECT_EQ(message.getState(), TalkMessage::STATE_SHOWING);
    message.release();
    EXPECT_TRUE(message.isReleased());
}

TEST_F(TalkMessageTest, OnlyAKindTwoPageRunsThePortraitPass) {
    struct Case {
        std::int32_t kind;
        bool portraits;
    };
    // Kinds 3 and 7 share a bit with 2, and 1 and 3 are its neighbours, so only a test for exactly
    // 2 passes all five rows.
    const Case cases[] = {{0, false}, {1, false}, {2, true}, {3, false}, {7, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        TalkMessage message;
        ASSERT_NE(message.portraits(), nullptr);
        // The pass is on in a new message, so the kinds that expect false prove that show turned
        // it off.
        EXPECT_TRUE(message.drawsPortraits());
        BalloonMessage page;
        page.kind = c.kind;
        page.text = "Hello.";
        message.show(page);
        EXPECT_EQ(message.drawsPortraits(), c.portraits);
        EXPECT_TRUE(message.draw());
        // The portrait pass orders the slots (2 before 1); without it the order stays as made.
        EXPECT_EQ(message.portraits()->drawOrder()[1], c.portraits ? 2 : 1);
    }
    // Any other kind through show turns the pass off again; showMessage always does, and
    // appending keeps it.
    TalkMessage message;
    BalloonMessage portrait;
    portrait.kind = 2;
    BalloonMessage plain;
    message.show(portrait);
    // The appended page is not of kind 2, yet the pass stays on because appendAndShow never looks
    // at the kind.
    message.appendAndShow(plain);
    EXPECT_TRUE(message.drawsPortraits());
    EXPECT_EQ(message.balloon().pages().size(), 2u);
    message.show(plain);
    EXPECT_FALSE(message.drawsPortraits());
    message.show(portrait);
    // The same kind 2 page that turned the pass on through show turns it off here, since
    // showMessage ignores the kind.
    message.showMessage(portrait);
    EXPECT_FALSE(message.drawsPortraits());
}

TEST_F(TalkMessageTest, ASystemMessagePastTheTableShowsAnEmptyKindZeroPage) {
    for (const std::int32_t number : {915, 100000, -5}) {
        SCOPED_TRACE(number);
        TalkMessage message;
        // Showing 914 first puts a text and kind 3 in the balloon, so the empty kind 0 page
        // checked below cannot be a leftover: each show builds its page afresh.
        message.showSystemMessage2(914);
        message.showSystemMessage(number);
        ASSERT_EQ(message.balloon().pages().size(), 1u);
        EXPECT_EQ(message.balloon().pages()[0].kind, 0);
        EXPECT_TRUE(message.balloon().pages()[0].text.empty());
        EXPECT_FALSE(message.drawsPortraits());
    }
    // The table's message 914 has balloon mode 3: kind 3.
    TalkMessage message;
    message.showSystemMessage2(914);
    ASSERT_EQ(message.balloon().pages().size(), 1u);
    EXPECT_EQ(message.balloon().pages()[0].kind, 3);
    EXPECT_EQ(message.balloon().pages()[0].text, "There is no save data.");
}

TEST_F(TalkMessageTest, UpdateReportsTheEndThreeUpdatesAfterTheBalloonCloses) {
    TalkMessage message;
    message.setInputEnabled(false);
    message.showSystemMessage(914);
    // With the decide reaction off and no press, 300 frames must pass without the message ending
    // by itself.
    for (int i = 0; i < 300; ++i) {
        pad->poll();
        message.updateInput();
        ASSERT_FALSE(message.update(balloon_fixture::kFrame)) << i;
    }
    ASSERT_TRUE(message.balloon().isWaitingForButton());
    EXPECT_EQ(message.closeStep(), TalkMessage::CLOSE_WAIT_BALLOON);

    message.balloon().startClose();
    const bool ends[] = {false, false, false, true, true};
    // Entry 2 pairs step 3 with a false result: the update that reaches CLOSE_DONE does not yet
    // report the end, the one after it does. The fifth update shows that the finished step then
    // holds.
    const std::int32_t steps[] = {1, 2, 3, 3, 3};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(message.update(balloon_fixture::kFrame), ends[i]) << i;
        EXPECT_EQ(message.closeStep(), steps[i]) << i;
    }
    // A page shown with showMessage keeps the finished steps: it ends at the next update.
    BalloonMessage page;
    page.text = "Again.";
    message.showMessage(page);
    EXPECT_TRUE(message.update(balloon_fixture::kFrame));
    // show starts the steps over.
    message.show(page);
    EXPECT_EQ(message.closeStep(), TalkMessage::CLOSE_WAIT_BALLOON);
    EXPECT_FALSE(message.update(balloon_fixture::kFrame));
}

}  // namespace
