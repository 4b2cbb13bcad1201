// The talk message: the system message it shows and how it finishes.
#include "widgets/balloon/talk_message.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "data/tables/system_messages.h"
#include "ui/text/jtext.h"
#include "widgets/balloon/balloon_fixture_test_support.h"

namespace {

class TalkMessageTest : public balloon_fixture::BalloonWidgetTest {
protected:
    // Messages 0..914: only 914 has a text, with speaker 5.
    void SetUp() override {
        BalloonWidgetTest::SetUp();
        if (HasFatalFailure()) return;
        vantor::SystemMessageTables::destroy();
        std::vector<vantor::SystemMessage>& messages =
            vantor::SystemMessageTables::instance()->messages;
        messages.resize(915);
        messages[914].text = "There is no save data.";
        messages[914].chara = 5;
        messages[914].balloonMode = 3;
    }
    void TearDown() override {
        vantor::SystemMessageTables::destroy();
        BalloonWidgetTest::TearDown();
    }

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
    message.setInputEnabled(false);
    message.showSystemMessage(914);
    EXPECT_FALSE(message.balloon().inputEnabled());
    ASSERT_TRUE(runUntilWaiting(message));
    for (int i = 0; i < 3; ++i) frame(message, true);
    EXPECT_EQ(message.getState(), TalkMessage::STATE_SHOWING);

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
    for (const std::int32_t number : {-1, 915, 100000}) {
        SCOPED_TRACE(number);
        TalkMessage message;
        message.showSystemMessage(number);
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
    message.showSystemMessage(1);
    frame(message);
    message.draw();
    EXPECT_EQ(message.messageNumber(), 914);
    EXPECT_EQ(message.getState(), TalkMessage::STATE_SHOWING);
    message.release();
    EXPECT_TRUE(message.isReleased());
}

}  // namespace
