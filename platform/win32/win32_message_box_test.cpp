// Message boxes: the line on standard error, the boxes kept for tests and the answer for each
// kind of box.
#include <gtest/gtest.h>

#include <string>

#include "platform/win32/win32.h"

namespace win32 {
namespace {

class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override { clearMessageBoxRecords(); }
    void TearDown() override {
        setMessageBoxAnswer(0);
        clearMessageBoxRecords();
    }
};

TEST_F(MessageBoxTest, WritesCaptionAndTextToStandardError) {
    const std::size_t before = messageBoxCount();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxA(nullptr, "Could not save.", "Z64", MB_OK | MB_ICONERROR), IDOK);
    MessageBoxA(nullptr, nullptr, nullptr, MB_OK);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Z64: Could not save.\nError: \n");
    EXPECT_EQ(messageBoxCount(), before + 2);
}

TEST_F(MessageBoxTest, KeepsTheLastBoxesAsGivenNewestFirst) {
    const std::string save = "\x83\x5A\x81\x5B\x83\x75";  // code page 932
    const std::string broken = "bad\x83";                 // a lead byte without its trail
    ::testing::internal::CaptureStderr();
    MessageBoxA(nullptr, "err -3", save.c_str(), MB_OK | MB_ICONERROR);
    MessageBoxA(nullptr, broken.c_str(), nullptr, MB_YESNO);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "\xE3\x82\xBB\xE3\x83\xBC\xE3\x83\x96: err -3\nError: bad\x83\n");

    ASSERT_EQ(messageBoxRecordCount(), 2u);
    const MessageBoxRecord newest = messageBoxRecord(0);
    EXPECT_EQ(newest.caption, "Error");
    EXPECT_EQ(newest.text, broken);
    EXPECT_EQ(newest.type, MB_YESNO);
    const MessageBoxRecord older = messageBoxRecord(1);
    EXPECT_EQ(older.caption, save);  // the bytes given, not the terminal's UTF-8
    EXPECT_EQ(older.text, "err -3");
    EXPECT_EQ(older.type, MB_OK | MB_ICONERROR);
    const MessageBoxRecord none = messageBoxRecord(2);
    EXPECT_TRUE(none.caption.empty() && none.text.empty());
    EXPECT_EQ(none.type, 0u);

    // Only the last few stay; clearing empties the list but not the count.
    ::testing::internal::CaptureStderr();
    for (std::size_t i = 0; i < MESSAGE_BOX_RECORDS_KEPT + 3; ++i) {
        MessageBoxA(nullptr, std::to_string(i).c_str(), "n", MB_OK);
    }
    ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(messageBoxRecordCount(), MESSAGE_BOX_RECORDS_KEPT);
    EXPECT_EQ(messageBoxRecord(0).text, std::to_string(MESSAGE_BOX_RECORDS_KEPT + 2));
    EXPECT_EQ(messageBoxRecord(MESSAGE_BOX_RECORDS_KEPT - 1).text, "3");
    const std::size_t shown = messageBoxCount();
    clearMessageBoxRecords();
    EXPECT_EQ(messageBoxRecordCount(), 0u);
    EXPECT_EQ(messageBoxCount(), shown);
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
