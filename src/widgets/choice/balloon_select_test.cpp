// The choice list's states and results as the screens drive them with the pad, its option
// groups, and the event balloon mode's contrast switch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/input/input_test_support.h"
#include "app/input/pad_controller.h"
#include "app/modes/placeholder_modes.h"
#include "platform/dinput/dinput.h"
#include "sound/se/sound_effect_player.h"
#include "widgets/choice/balloon_select.h"
#include "widgets/choice/balloon_select_data.h"

namespace {

constexpr float kSelectFrame = 1.0f / 60.0f;

// A list filled and opened as every user does it.
void selectOpenYesNo(BalloonSelect& list) {
    list.resetState();
    list.setOptionList(getBalloonSelectGroup(0), "Select", true, -1);
}

// One frame as the screens run it: input, then update.
void selectFrame(BalloonSelect& list) {
    list.updateInput(kSelectFrame);
    list.update(kSelectFrame);
}

// The list driven by the input layer's keyboard: ";" decides, "L" cancels, the arrows move.
class BalloonSelectPadTest : public vantor::testing::InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        vantor::setPadControllerCommand(0, 256);
        vantor::setPadControllerCommand(1, 257);
        vantor::setPadControllerCommand(2, 261);
        getSoundEffectPlayer().clearRequests();
    }
    void TearDown() override {
        for (std::uint32_t kind = 0; kind < 4; ++kind) vantor::setPadControllerCommand(kind, -1);
        getSoundEffectPlayer().clearRequests();
        InputTest::TearDown();
    }
    // A frame with the key just pressed, then a frame with it let go (the list runs in both);
    // the result of the first.
    std::int32_t tap(BalloonSelect& list, dinput::DWORD key) {
        press(key);
        selectFrame(list);
        const std::int32_t got = list.result;
        release(key);
        selectFrame(list);
        return got;
    }
    // A frame without keys.
    void idle(BalloonSelect& list) {
        frame();
        selectFrame(list);
    }
    static std::vector<std::int32_t> sounds() {
        std::vector<std::int32_t> ids;
        for (const auto& request : getSoundEffectPlayer().requests()) ids.push_back(request.id);
        return ids;
    }
};

TEST_F(BalloonSelectPadTest, OpensThenActivatesThenDecidesCancelsOrMoves) {
    struct Case {
        dinput::DWORD key;
        std::int32_t result;
        std::int32_t state;
        bool cancelled;
        std::int32_t sound;
    };
    const Case cases[] = {
        {dinput::DIK_SEMICOLON, BalloonSelect::RESULT_DECIDED, BalloonSelect::STATE_DECIDED, false,
         256},
        {dinput::DIK_L, BalloonSelect::RESULT_CANCELLED, BalloonSelect::STATE_DECIDED, true, 257},
        {dinput::DIK_UP, BalloonSelect::RESULT_OTHER, BalloonSelect::STATE_ACTIVE, false, 261},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        BalloonSelect list(2);
        EXPECT_EQ(list.getState(), BalloonSelect::STATE_HIDDEN);
        EXPECT_EQ(list.getPad(), nullptr);
        selectOpenYesNo(list);
        ASSERT_NE(list.getPad(), nullptr);
        EXPECT_EQ(list.getState(), BalloonSelect::STATE_OPENING);
        idle(list);
        EXPECT_EQ(list.getState(), BalloonSelect::STATE_ACTIVE);
        EXPECT_EQ(list.result, BalloonSelect::RESULT_NONE);

        // Down moves the cursor to "No".
        getSoundEffectPlayer().clearRequests();
        EXPECT_EQ(tap(list, dinput::DIK_DOWN), BalloonSelect::RESULT_OTHER);
        EXPECT_EQ(list.getCursor(), 1);
        EXPECT_EQ(list.getSelectedValue(), 1);
        EXPECT_EQ(sounds(), std::vector<std::int32_t>{261});

        getSoundEffectPlayer().clearRequests();
        press(c.key);
        selectFrame(list);
        EXPECT_EQ(list.result, c.result);
        EXPECT_EQ(list.getState(), c.state);
        EXPECT_EQ(list.wasCancelled(), c.cancelled);
        EXPECT_EQ(sounds(), std::vector<std::int32_t>{c.sound});
        // Up moves back to "Yes"; the others keep the cursor.
        EXPECT_EQ(list.getCursor(), c.key == dinput::DIK_UP ? 0 : 1);

        // Reported once; the state stays.
        release(c.key);
        selectFrame(list);
        EXPECT_EQ(list.result, BalloonSelect::RESULT_NONE);
        EXPECT_EQ(list.getState(), c.state);
    }
}

TEST_F(BalloonSelectPadTest, CancelAnswersOnlyWhileEnabled) {
    // On from construction.
    BalloonSelect list(0);
    EXPECT_TRUE(list.cancelEnabled());
    selectOpenYesNo(list);
    EXPECT_STREQ(list.getPad()->m_labels[1], "Return");
    idle(list);
    EXPECT_EQ(tap(list, dinput::DIK_L), BalloonSelect::RESULT_CANCELLED);
    EXPECT_TRUE(list.wasCancelled());

    // Switched off on the open list it stops answering at once, and later opens keep it off.
    selectOpenYesNo(list);
    idle(list);
    list.setCancelButton(false, nullptr);
    EXPECT_FALSE(list.cancelEnabled());
    EXPECT_EQ(tap(list, dinput::DIK_L), BalloonSelect::RESULT_NONE);
    EXPECT_EQ(list.getState(), BalloonSelect::STATE_ACTIVE);
    selectOpenYesNo(list);
    idle(list);
    EXPECT_EQ(tap(list, dinput::DIK_L), BalloonSelect::RESULT_NONE);

    list.setCancelButton(true, "Back");
    EXPECT_EQ(tap(list, dinput::DIK_L), BalloonSelect::RESULT_CANCELLED);
    EXPECT_EQ(list.getState(), BalloonSelect::STATE_DECIDED);
}

TEST_F(BalloonSelectPadTest, ADecisionInTheOpeningFrameCountsOnceActiveWithoutItsSound) {
    BalloonSelect list(0);
    selectOpenYesNo(list);
    EXPECT_EQ(tap(list, dinput::DIK_SEMICOLON), BalloonSelect::RESULT_DECIDED);
    EXPECT_EQ(list.getState(), BalloonSelect::STATE_DECIDED);
    EXPECT_TRUE(sounds().empty());
}

TEST_F(BalloonSelectPadTest, ReactivatingADecidedListAndDeactivating) {
    BalloonSelect list(2);
    selectOpenYesNo(list);
    idle(list);
    EXPECT_EQ(tap(list, dinput::DIK_SEMICOLON), BalloonSelect::RESULT_DECIDED);
    ASSERT_EQ(list.getState(), BalloonSelect::STATE_DECIDED);

    // Disabling clears the result; an inactive list takes no input.
    press(dinput::DIK_SEMICOLON);
    list.setActive(false);
    EXPECT_FALSE(list.isActive());
    EXPECT_EQ(list.result, BalloonSelect::RESULT_NONE);
    selectFrame(list);
    EXPECT_EQ(list.result, BalloonSelect::RESULT_NONE);
    EXPECT_EQ(list.getState(), BalloonSelect::STATE_DECIDED);
    release(dinput::DIK_SEMICOLON);

    list.setActive(true);
    EXPECT_EQ(list.getState(), BalloonSelect::STATE_ACTIVE);
    EXPECT_EQ(tap(list, dinput::DIK_L), BalloonSelect::RESULT_CANCELLED);
    EXPECT_EQ(list.getState(), BalloonSelect::STATE_DECIDED);
    EXPECT_TRUE(list.wasCancelled());

    // A new fill starts over, the cursor on the first option.
    tap(list, dinput::DIK_DOWN);
    selectOpenYesNo(list);
    EXPECT_EQ(list.getState(), BalloonSelect::STATE_OPENING);
    EXPECT_FALSE(list.wasCancelled());
    EXPECT_EQ(list.result, BalloonSelect::RESULT_NONE);
    EXPECT_EQ(list.getCursor(), 0);
}

TEST_F(BalloonSelectPadTest, AListWithoutOptionsOrHiddenNeverMoves) {
    BalloonSelect empty(0);
    empty.resetState();
    empty.setOptionList(getBalloonSelectGroup(3), "Select", true, -1);
    for (int i = 0; i < 3; ++i) tap(empty, dinput::DIK_SEMICOLON);
    EXPECT_EQ(empty.getState(), BalloonSelect::STATE_OPENING);
    EXPECT_EQ(empty.result, BalloonSelect::RESULT_NONE);
    EXPECT_EQ(empty.getCursor(), 0);

    // Faded out: hidden, so a later input is not taken.
    BalloonSelect faded(0);
    selectOpenYesNo(faded);
    idle(faded);
    faded.fadeOut();
    for (int i = 0; i < 20 && faded.isFading(); ++i) idle(faded);
    ASSERT_FALSE(faded.isOpen());
    EXPECT_EQ(tap(faded, dinput::DIK_SEMICOLON), BalloonSelect::RESULT_NONE);
    EXPECT_EQ(faded.getState(), BalloonSelect::STATE_ACTIVE);
}

TEST(BalloonSelectState, CursorAndValues) {
    BalloonSelect list(0);
    // No cursor before the first open.
    list.setCursor(2);
    EXPECT_EQ(list.getCursor(), 0);
    EXPECT_EQ(list.getSelectedValue(), 0);
    list.setOptions({"a", "b", "c"}, "Select", true);
    for (const auto& [asked, row] : {std::pair{2, 2}, std::pair{7, 2}, std::pair{-3, 0}}) {
        list.setCursor(asked);
        EXPECT_EQ(list.getCursor(), row) << asked;
    }
    // Values stand for the rows they cover; past them, the row itself.
    list.setValueList({10, 20});
    list.setCursor(1);
    EXPECT_EQ(list.getSelectedValue(), 20);
    list.setCursor(2);
    EXPECT_EQ(list.getSelectedValue(), 2);
    // An initial cursor given with the options.
    list.setOptionList(getBalloonSelectGroup(0), "Select", true, 1);
    EXPECT_EQ(list.getCursor(), 1);
}

// The queued result that the modes' tests use in place of the pad.
TEST(BalloonSelectState, AQueuedResultIsDeliveredOnceWhileActive) {
    BalloonSelect list(0);
    selectOpenYesNo(list);
    list.queueResult(BalloonSelect::RESULT_DECIDED);
    list.update(kSelectFrame);  // without an input step
    EXPECT_EQ(list.result, BalloonSelect::RESULT_DECIDED);
    EXPECT_EQ(list.getState(), BalloonSelect::STATE_DECIDED);

    list.setActive(false);
    list.queueResult(BalloonSelect::RESULT_CANCELLED);
    selectFrame(list);
    EXPECT_EQ(list.result, BalloonSelect::RESULT_NONE);
    list.setActive(true);
    selectFrame(list);
    EXPECT_EQ(list.result, BalloonSelect::RESULT_CANCELLED);
    EXPECT_TRUE(list.wasCancelled());
    selectFrame(list);
    EXPECT_EQ(list.result, BalloonSelect::RESULT_NONE);
}

TEST(BalloonSelectState, DrawsOnlyWhenShownWithOptions) {
    std::vector<std::string> calls;
    setBalloonCallLog(&calls);
    BalloonSelect list(0);
    list.draw();
    selectOpenYesNo(list);
    list.draw();
    setBalloonCallLog(nullptr);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "BalloonSelect::draw"), 1);
}

TEST(BalloonSelectLayout, VisibleRowsAndPosition) {
    const std::vector<std::string> seven = {"a", "b", "c", "d", "e", "f", "g"};
    BalloonSelect list(1);
    list.resetState();
    EXPECT_EQ(list.visibleRows(), BalloonSelect::kDefaultVisibleRows);
    list.setOptions(seven, "Select", true);
    EXPECT_EQ(list.visibleRows(), 5);

    // More rows take effect with the next open, limited to the options.
    list.setVisibleRows(9);
    list.open();
    EXPECT_EQ(list.visibleRows(), 7);
    EXPECT_EQ(list.getState(), BalloonSelect::STATE_OPENING);
    list.setOptions({"x", "y"}, "Select", true);
    EXPECT_EQ(list.visibleRows(), 2);

    list.setMenuPosition(70.0f, 225.0f);
    list.open();
    EXPECT_EQ(list.placement(), -1);
    EXPECT_FLOAT_EQ(list.menuX(), 70.0f);
    EXPECT_FLOAT_EQ(list.menuY(), 225.0f);
}

TEST(BalloonSelectGroups, GroupZeroIsYesNoAndOthersAreFixed) {
    const auto texts = [](std::int32_t group) {
        std::vector<std::string> out;
        for (const char* const* list = getBalloonSelectGroup(group); *list; ++list) {
            out.emplace_back(*list);
        }
        return out;
    };
    EXPECT_EQ(texts(0), (std::vector<std::string>{"Yes", "No"}));
    for (std::int32_t group = 1; group <= 14; ++group) EXPECT_TRUE(texts(group).empty()) << group;
    for (std::int32_t group : {-1, 15, 1000}) {
        SCOPED_TRACE(group);
        EXPECT_EQ(texts(group).size(), 1u);
        EXPECT_EQ(getBalloonSelectGroup(group), getBalloonSelectGroup(-1));
    }
}

TEST(BalloonContrast, TheEventBalloonModeSkipsItsContrastLayerWhileTheByteIsSet) {
    BalloonBucMode mode(nullptr);
    const std::uint8_t saved = balloonContrastHidden;
    for (const std::uint8_t value : {1, 0, 7}) {
        SCOPED_TRACE(static_cast<int>(value));
        balloonContrastHidden = value;
        EXPECT_TRUE(mode.draw());
        EXPECT_EQ(mode.contrastSkipped(), value != 0);
    }
    EXPECT_EQ(mode.draws(), 3);
    balloonContrastHidden = saved;
}

}  // namespace
