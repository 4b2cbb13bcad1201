// The shared Yes/No dialog: one instance, its question, and the answers it reports.
#include "dollmake/costume/yes_no_dialog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "widgets/choice/balloon_select.h"
#include "widgets/choice/balloon_select_data.h"

namespace {

constexpr float kYesNoFrame = 1.0f / 60.0f;

class YesNoDialogTest : public ::testing::Test {
protected:
    void SetUp() override { destroyYesNoDialog(); }
    void TearDown() override { destroyYesNoDialog(); }
};

TEST_F(YesNoDialogTest, ShowCreatesOneDialogWithTheQuestion) {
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
    EXPECT_EQ(list->placement(), 2);
    EXPECT_EQ(list->getCursor(), 0);

    showYesNoDialog(nullptr);
    EXPECT_EQ(yesNoDialogSelect(), list);
    EXPECT_STREQ(yesNoDialogText(), "");
}

TEST_F(YesNoDialogTest, AnsweredOnceDecidedOrCancelled) {
    struct Case {
        std::int32_t result;
        std::int32_t cursor;
        bool yes;
    };
    const Case cases[] = {
        {BalloonSelect::RESULT_DECIDED, 0, true},
        {BalloonSelect::RESULT_DECIDED, 1, false},
        {BalloonSelect::RESULT_CANCELLED, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.result << " at " << c.cursor);
        showYesNoDialog("Save the game?");
        updateYesNoDialog(kYesNoFrame);
        EXPECT_FALSE(isYesNoDialogAnswered());
        EXPECT_TRUE(isYesNoDialogOpen());

        yesNoDialogSelect()->setCursor(c.cursor);
        yesNoDialogSelect()->queueResult(c.result);
        updateYesNoDialog(kYesNoFrame);
        EXPECT_TRUE(isYesNoDialogOpen());
        EXPECT_TRUE(isYesNoDialogAnswered());
        EXPECT_FALSE(isYesNoDialogOpen());
        EXPECT_EQ(yesNoAnsweredYes(), c.yes);

        // The answer stays until the next question; the closed dialog takes no input.
        yesNoDialogSelect()->setCursor(0);
        yesNoDialogSelect()->queueResult(BalloonSelect::RESULT_DECIDED);
        updateYesNoDialog(kYesNoFrame);
        EXPECT_TRUE(isYesNoDialogAnswered());
        EXPECT_EQ(yesNoAnsweredYes(), c.yes);
    }
}

TEST_F(YesNoDialogTest, ANewQuestionForgetsTheLastAnswer) {
    showYesNoDialog("First?");
    yesNoDialogSelect()->queueResult(BalloonSelect::RESULT_DECIDED);
    updateYesNoDialog(kYesNoFrame);
    ASSERT_TRUE(isYesNoDialogAnswered());
    ASSERT_TRUE(yesNoAnsweredYes());

    showYesNoDialog("Second?");
    EXPECT_FALSE(isYesNoDialogAnswered());
    EXPECT_FALSE(yesNoAnsweredYes());
    EXPECT_EQ(yesNoDialogSelect()->getState(), BalloonSelect::STATE_OPENING);
    updateYesNoDialog(kYesNoFrame);
    EXPECT_EQ(yesNoDialogSelect()->getState(), BalloonSelect::STATE_ACTIVE);
    EXPECT_FALSE(isYesNoDialogAnswered());
}

}  // namespace
