// Message boxes: the line on standard error and the answer for each kind of box.
#include <gtest/gtest.h>

#include "platform/win32/win32.h"

namespace win32 {
namespace {

class MessageBoxTest : public ::testing::Test {
protected:
    void TearDown() override { setMessageBoxAnswer(0); }
};

TEST_F(MessageBoxTest, WritesCaptionAndTextToStandardError) {
    const std::size_t before = messageBoxCount();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxA(nullptr, "Could not save.", "Z64", MB_OK | MB_ICONERROR), IDOK);
    MessageBoxA(nullptr, nullptr, nullptr, MB_OK);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Z64: Could not save.\nError: \n");
    EXPECT_EQ(messageBoxCount(), before + 2);
}

TEST_F(MessageBoxTest, AnswersTheSetAnswerWhenTheBoxHasThatButton) {
    struct Case {
        int configured;  // 0: the default setting
        UINT type;
        int expected;
    };
    const Case cases[] = {
        {0, MB_OK, IDOK},
        {0, MB_YESNO, IDYES},  // not a button of the box: its default button
        {0, MB_YESNO | MB_DEFBUTTON2, IDNO},
        {0, MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {0, MB_OKCANCEL | MB_DEFBUTTON3, IDOK},  // no third button: the first
        {IDNO, MB_YESNO, IDNO},
        {IDNO, MB_OKCANCEL, IDOK},
        {IDCANCEL, MB_OKCANCEL, IDCANCEL},
        {IDRETRY, MB_ABORTRETRYIGNORE, IDRETRY},
        {IDRETRY, MB_RETRYCANCEL | MB_ICONWARNING, IDRETRY},
        {IDYES, MB_OK, IDOK},
    };
    ::testing::internal::CaptureStderr();
    for (const Case& c : cases) {
        setMessageBoxAnswer(c.configured);
        EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", c.type), c.expected)
            << "answer " << c.configured << " type " << c.type;
    }
    ::testing::internal::GetCapturedStderr();
}

}  // namespace
}  // namespace win32
