// Balloon pages from system messages, and the balloon driven to its closing state.
#include "widgets/balloon.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "data/tables/system_messages.h"

namespace {

// Checks how a system message becomes a balloon page and when a queued state reaches the balloon.
// The fixture fills the shared table with ten messages whose index equals their balloon mode, so
// the number given to fromSystemMessage picks both the row and the mode. The tests convert onto a
// page full of old values, where a field that still holds its old value was left alone.
class BalloonPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        vantor::SystemMessageTables::destroy();
        std::vector<vantor::SystemMessage>& messages =
            vantor::SystemMessageTables::instance()->messages;
        messages.resize(10);
        for (std::int32_t mode = 0; mode < 10; ++mode) {
            vantor::SystemMessage& m = messages[static_cast<std::size_t>(mode)];
            m.chara = 40 + mode;
            m.name = 7;
            m.buc = 99;
            m.balloonMode = mode;
            m.voiceNo = 300 + mode;
            m.text = "text";
            // One character holds the digit, which works because the modes stop at 9.
            m.text += static_cast<char>('0' + mode);
        }
    }
    void TearDown() override { vantor::SystemMessageTables::destroy(); }

    // A page with every field set to something a system message does not give.
    static BalloonMessage stalePage() {
        BalloonMessage page;
        page.kind = 9;
        page.characterId = 1;
        page.speakerNameId = 2;
        page.voice = 3;
        page.reserved = 4;
        page.talkMotion = 5;
        page.talkExpression = 6;
        page.windowKind = 4;
        page.text = "old";
        return page;
    }
};

TEST_F(BalloonPageTest, SystemMessagesFillThePageByTheirBalloonMode) {
    struct Case {
        std::int32_t mode;
        std::int32_t kind;
        std::int32_t windowKind;
    };
    // Modes 4, 5, 7 and 9 keep the page's kind and window kind.
    const Case cases[] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 9, 4},
                          {5, 9, 4}, {6, 6, 2}, {7, 9, 4}, {8, 8, 2}, {9, 9, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        BalloonMessage page = stalePage();
        // For mode 4 the kind stays 9 and the window kind 4, while the character becomes 44, the
        // voice 304 and the text "text4".
        BalloonMessage::fromSystemMessage(page, c.mode);
        EXPECT_EQ(page.kind, c.kind);
        EXPECT_EQ(page.windowKind, c.windowKind);
        EXPECT_EQ(page.characterId, 40 + c.mode);
        EXPECT_EQ(page.speakerNameId, 7);
        EXPECT_EQ(page.voice, 300 + c.mode);
        // The old 4 is cleared in every mode, unlike the motion and expression below, which keep
        // their values.
        EXPECT_EQ(page.reserved, 0);
        EXPECT_EQ(page.talkMotion, 5);
        EXPECT_EQ(page.talkExpression, 6);
        EXPECT_EQ(page.text, std::string("text") + static_cast<char>('0' + c.mode));
    }
}

TEST_F(BalloonPageTest, AnIndexWithoutAMessageLeavesThePage) {
    // Index 10 is the first past the ten rows. Since the page is left untouched, a caller that
    // wants an empty page must pass a fresh one.
    for (const std::int32_t index : {-1, 10, 694}) {
        SCOPED_TRACE(index);
        BalloonMessage page = stalePage();
        BalloonMessage::fromSystemMessage(page, index);
        EXPECT_EQ(page.kind, 9);
        EXPECT_EQ(page.characterId, 1);
        EXPECT_EQ(page.reserved, 4);
        EXPECT_EQ(page.text, "old");
    }
}

TEST(BalloonInputTest, AQueuedStateArrivesWithTheNextInputOnly) {
    Balloon balloon;
    BalloonMessage page;
    balloon.setMessages(page, true);
    balloon.showPage(0, true);
    balloon.queueInputState(Balloon::STATE_CLOSING);
    // Time alone does not deliver the queued state: this update only opens the balloon, and the
    // next updateInput closes it.
    balloon.update(0.1f);
    EXPECT_EQ(balloon.getState(), Balloon::STATE_OPEN);
    balloon.updateInput();
    EXPECT_EQ(balloon.getState(), Balloon::STATE_CLOSING);
    // Forcing the state back to open shows that the first updateInput emptied the queue, as the
    // second changes nothing.
    balloon.setState(Balloon::STATE_OPEN);
    balloon.updateInput();
    EXPECT_EQ(balloon.getState(), Balloon::STATE_OPEN);

    // A reset drops what was queued.
    balloon.queueInputState(Balloon::STATE_CLOSING);
    balloon.reset();
    balloon.updateInput();
    EXPECT_EQ(balloon.getState(), Balloon::STATE_IDLE);
}

}  // namespace
