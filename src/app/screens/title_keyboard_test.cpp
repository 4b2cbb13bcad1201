// The title under keyboard keys that read as pressed at every read of a frame: a key pressed in
// the same poll as a later key keeps its first count while it is held, as only the last key's
// count advances.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/input/input.h"
#include "app/input/input_test_support.h"
#include "app/screens/title.h"
#include "app/screens/title_test_support.h"
#include "platform/dinput/dinput.h"

namespace {

using title_test::kTitleConfirm;

class TitleKeyboardTest : public title_test::TitleTest {
protected:
    void SetUp() override {
        TitleTest::SetUp();
        if (HasFatalFailure()) return;
        keyboard = dinput::Hardware::addKeyboard();
        // The input layer looks for the missing keyboard every 60 polls.
        for (int i = 0; i < vantor::testing::kPollsUntilScan; ++i) vantor::pollInput();
        ASSERT_NE(vantor::getInputKeyboard(), nullptr);
    }

    // Space (a cancel key) and then Q (no button's key) in one poll: Space stays pressed.
    void holdCancelUnderAnotherKey() {
        dinput::Hardware::keyDown(keyboard, dinput::DIK_SPACE);
        dinput::Hardware::keyDown(keyboard, dinput::DIK_Q);
    }
    void releaseKeys() {
        dinput::Hardware::keyUp(keyboard, dinput::DIK_Q);
        dinput::Hardware::keyUp(keyboard, dinput::DIK_SPACE);
    }

    int keyboard = -1;
};

TEST_F(TitleKeyboardTest, AHeldCancelKeyTakesTheMenuBackToPressStartOnce) {
    Title* title = startInMenu();
    ASSERT_NE(title, nullptr);
    trace.clear();
    sounds.clear();
    holdCancelUnderAnotherKey();
    runFrame();
    // The cancel that closed the menu does not open it again, in this frame or while it is held.
    EXPECT_EQ(trace, std::vector<std::string>{"step 3"});
    for (int frame = 0; frame < 30; ++frame) runFrame();
    EXPECT_EQ(trace, std::vector<std::string>{"step 3"});
    EXPECT_EQ(title->currentStep(), Title::STEP_PRESS_START);
    EXPECT_TRUE(sounds.empty()) << sounds.front();

    // Once the keys are up, press start takes a press again.
    releaseKeys();
    runFrame();
    press(kTitleConfirm);
    EXPECT_EQ(title->currentStep(), Title::STEP_MENU);
    EXPECT_EQ(trace, (std::vector<std::string>{"step 3", "step 4"}));
    EXPECT_EQ(sounds, std::vector<std::string>{"playSe 271"});
}

TEST_F(TitleKeyboardTest, AHeldKeyAtPressStartOpensTheMenuAndClosesItOnce) {
    Title* title = startAtPressStart();
    ASSERT_NE(title, nullptr);
    trace.clear();
    // Space opens the menu as a press-start button, then cancels it in the same frame.
    holdCancelUnderAnotherKey();
    runFrame();
    EXPECT_EQ(trace, (std::vector<std::string>{"step 4", "step 3"}));
    runFrame();
    EXPECT_EQ(trace, (std::vector<std::string>{"step 4", "step 3"}));
    EXPECT_EQ(title->currentStep(), Title::STEP_PRESS_START);
    releaseKeys();
}

}  // namespace
