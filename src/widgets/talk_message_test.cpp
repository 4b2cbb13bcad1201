// The talk message: the system message it shows and how it finishes.
#include "widgets/talk_message.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "data/tables/system_messages.h"

namespace {

// Runs a talk message through showing, closing and release on a message table with a single text.
// Each test frame passes input first and then the update. Closing is asked for in two ways:
// queueInputState() goes through the message's input step, while setState() changes the balloon
// directly, as an owner would.
constexpr float kTalkFrame = 1.0f / 60.0f;

class TalkMessageTest : public ::testing::Test {
protected:
    // Messages 0..914: only 914 has a text, with speaker 5.
    void SetUp() override {
        // Drops tables another test may have left, so that instance() below starts from new ones.
        vantor::SystemMessageTables::destroy();
        std::vector<vantor::SystemMessage>& messages =
            vantor::SystemMessageTables::instance()->messages;
        // The valid numbers end at 914, which makes 915 the first one outside the table.
        messages.resize(915);
        messages[914].text = "There is no save data.";
        messages[914].chara = 5;
    }
    void TearDown() override { vantor::SystemMessageTables::destroy(); }

    // Input comes before the update, so a close queued before the frame has finished the message
    // by its end.
    static void frame(TalkMessage& message) {
        message.updateInput(kTalkFrame);
        message.update(kTalkFrame);
    }
};

TEST_F(TalkMessageTest, ShowsTheSystemMessageAndFinishesWhenClosed) {
    TalkMessage message;
    EXPECT_EQ(message.messageNumber(), -1);
    message.showSystemMessage(914);
    EXPECT_EQ(message.messageNumber(), 914);
    EXPECT_EQ(message.getState(), TalkMessage::STATE_SHOWING);
    // Fatal on failure, since the lines below index page 0.
    ASSERT_EQ(message.balloon().pages().size(), 1u);
    EXPECT_EQ(message.balloon().pages()[0].text, "There is no save data.");
    EXPECT_EQ(message.balloon().pages()[0].characterId, 5);
    EXPECT_EQ(message.balloon().getState(), Balloon::STATE_OPEN);

    // A frame without a request must not close the message by itself.
    frame(message);
    EXPECT_EQ(message.getState(), TalkMessage::STATE_SHOWING);
    message.balloon().queueInputState(Balloon::STATE_CLOSING);
    frame(message);
    EXPECT_EQ(message.getState(), TalkMessage::STATE_FINISHED);

    // Showing again starts over.
    message.showSystemMessage(914);
    EXPECT_EQ(message.getState(), TalkMessage::STATE_SHOWING);
    EXPECT_EQ(message.balloon().getState(), Balloon::STATE_OPEN);
}

TEST_F(TalkMessageTest, WithoutItsDecideReactionOnlyTheOwnerClosesIt) {
    TalkMessage message;
    message.showSystemMessage(914);
    message.setInputEnabled(false);
    message.balloon().queueInputState(Balloon::STATE_CLOSING);
    // Several frames, so that a close merely delayed by the disabled input would show up too.
    for (int i = 0; i < 3; ++i) frame(message);
    EXPECT_EQ(message.getState(), TalkMessage::STATE_SHOWING);

    // Set directly on the balloon, this close does not depend on the input being enabled.
    message.balloon().setState(Balloon::STATE_CLOSING);
    frame(message);
    EXPECT_EQ(message.getState(), TalkMessage::STATE_FINISHED);

    // Enabled again, a decide closes the next message.
    message.setInputEnabled(true);
    message.showSystemMessage(914);
    message.balloon().queueInputState(Balloon::STATE_CLOSING);
    frame(message);
    EXPECT_EQ(message.getState(), TalkMessage::STATE_FINISHED);
}

TEST_F(TalkMessageTest, ANumberWithoutAMessageShowsAnEmptyPageThatStillCloses) {
    // One number below the table, the first one past its end and one far outside.
    for (const std::int32_t number : {-1, 915, 100000}) {
        // Names the number in a failure, as all three share the same checks.
        SCOPED_TRACE(number);
        TalkMessage message;
        message.showSystemMessage(number);
        ASSERT_EQ(message.balloon().pages().size(), 1u);
        EXPECT_TRUE(message.balloon().pages()[0].text.empty());
        message.balloon().queueInputState(Balloon::STATE_CLOSING);
        frame(message);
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
    // Number 1 is inside the table, so only the release can keep messageNumber() at 914.
    message.showSystemMessage(1);
    frame(message);
    message.draw();
    EXPECT_EQ(message.messageNumber(), 914);
    // The state from before the release remains; it does not turn to finished, so isReleased() has
    // to be asked separately.
    EXPECT_EQ(message.getState(), TalkMessage::STATE_SHOWING);
    // A second release must not delete the balloon again.
    message.release();
    EXPECT_TRUE(message.isReleased());
}

}  // namespace
