// The shared Yes/No dialog: one instance, its question, and the answers the player gives on the
// pad.
#include "dollmake/costume/yes_no_dialog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/input/scripted_pad_test_support.h"
#include "ui/database/ui_layout_test_support.h"
#include "ui/text/jtext_test_support.h"
#include "widgets/choice/balloon_select.h"
#include "widgets/choice/balloon_select_data.h"
#include "widgets/choice/balloon_select_test_support.h"

namespace {

// Handed to the dialog as the time step of one frame at 60 frames a second.
constexpr float kYesNoFrame = 1.0f / 60.0f;

// The dialog's list over the sample data's menu files, answered with a scripted pad.
class YesNoDialogTest : public vantor::testing::UILayoutTest {
protected:
    void SetUp() override {
        UILayoutTest::SetUp();
        // A fatal failure in the base set-up only returns from that function, so this one has to
        // stop by itself.
        if (HasFatalFailure()) return;
        balloon_select_test::copyChoiceListUi(folder);
        pad = std::make_unique<scripted_pad::ScopedScriptedPad>();
        // The dialog outlives a single test, and the first test expects that none exists yet.
        destroyYesNoDialog();
    }
    void TearDown() override {
        // The dialog goes first, while the layout set-up its balloon and list were built on is
        // still there.
        destroyYesNoDialog();
        pad.reset();
        UILayoutTest::TearDown();
    }
    // A frame of the dialog with the button pressed.
    void pressAndUpdate(std::uint32_t button) {
        pad->press(button);
        updateYesNoDialog(kYesNoFrame);
    }
    // A frame of the dialog without input.
    void idleUpdate() {
        pad->poll();
        updateYesNoDialog(kYesNoFrame);
    }

    // A plain member, so it is in place before SetUp and lasts until after TearDown; the pad is
    // held by pointer so that it can start and end inside them.
    vantor::jtext_test::ScopedAsciiFontTables tables;
    std::unique_ptr<scripted_pad::ScopedScriptedPad> pad;
};

TEST_F(YesNoDialogTest, ShowCreatesOneDialogWithTheQuestion) {
    // Before the first show every call meets a missing dialog: the questions answer null or false,
    // and update and draw simply return.
    EXPECT_EQ(yesNoDialogSelect(), nullptr);
    EXPECT_FALSE(isYesNoDialogOpen());
    EXPECT_FALSE(isYesNoDialogAnswered());
    updateYesNoDialog(kYesNoFrame);
    drawYesNoDialog();

    showYesNoDialog("Change clothes?");
    BalloonSelect* list = yesNoDialogSelect();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(isYesNoDialogOpen());
    EXPECT_STREQ(yesNoDialogText(), "Change clothes?");
    EXPECT_EQ(list->options(), (std::vector<std::string>{"Yes", "No"}));
    // The value YesNoDialog gives its list's constructor.
    EXPECT_EQ(list->placement(), 2);
    EXPECT_EQ(list->getCursor(), 0);

    // A second show, here with the first still open, reuses the same list object and turns null
    // text into an empty question.
    showYesNoDialog(nullptr);
    EXPECT_EQ(yesNoDialogSelect(), list);
    EXPECT_STREQ(yesNoDialogText(), "");
}

TEST_F(YesNoDialogTest, AnsweredOnceDecidedOrCancelled) {
    struct Case {
        std::uint32_t button;
        std::int32_t cursor;
        bool yes;
    };
    // The last case cancels with the cursor on "Yes", which must still count as "No".
    const Case cases[] = {
        {scripted_pad::kConfirm, 0, true},
        {scripted_pad::kConfirm, 1, false},
        {scripted_pad::kCancel, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.button << " at " << c.cursor);
        showYesNoDialog("Save the game?");
        // One frame without input takes the list from opening to active, so the press below meets
        // a list that listens.
        idleUpdate();
        EXPECT_FALSE(isYesNoDialogAnswered());
        EXPECT_TRUE(isYesNoDialogOpen());

        yesNoDialogSelect()->setCursor(c.cursor);
        pressAndUpdate(c.button);
        // This has to be checked before isYesNoDialogAnswered, because that call is what closes
        // the dialog.
        EXPECT_TRUE(isYesNoDialogOpen());
        EXPECT_TRUE(isYesNoDialogAnswered());
        EXPECT_FALSE(isYesNoDialogOpen());
        EXPECT_EQ(yesNoAnsweredYes(), c.yes);

        // The answer stays until the next question; the closed dialog takes no input.
        yesNoDialogSelect()->setCursor(0);
        // The cursor is on "Yes" here, so if the closed dialog still took the press, the two "No"
        // cases would turn into "Yes".
        pressAndUpdate(scripted_pad::kConfirm);
        EXPECT_TRUE(isYesNoDialogAnswered());
        EXPECT_EQ(yesNoAnsweredYes(), c.yes);
    }
}

TEST_F(YesNoDialogTest, ANewQuestionForgetsTheLastAnswer) {
    showYesNoDialog("First?");
    idleUpdate();
    pressAndUpdate(scripted_pad::kConfirm);
    // This poll also closes the dialog, so the second question reopens a closed one.
    ASSERT_TRUE(isYesNoDialogAnswered());
    ASSERT_TRUE(yesNoAnsweredYes());

    showYesNoDialog("Second?");
    EXPECT_FALSE(isYesNoDialogAnswered());
    EXPECT_FALSE(yesNoAnsweredYes());
    // No frame has run since the show, so it is the show itself that took the list out of its
    // decided state.
    EXPECT_EQ(yesNoDialogSelect()->getState(), BalloonSelect::STATE_OPENING);
    idleUpdate();
    EXPECT_EQ(yesNoDialogSelect()->getState(), BalloonSelect::STATE_ACTIVE);
    EXPECT_FALSE(isYesNoDialogAnswered());
}

}  // namespace
