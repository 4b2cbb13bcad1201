// Private profile files: integer reading with defaults, and writing that keeps other lines.
#include <gtest/gtest.h>

#include "platform/win32/win32.h"
#include "platform/win32/win32_files_test_support.h"

namespace win32 {
namespace {

using ProfileTest = FilesTest;

TEST_F(ProfileTest, ReadsIntegersAsTheSettingsFileNeeds) {
    // The byte order mark must not hide the first section header. ScreenType and the APP section
    // both appear twice, to show that the first occurrence wins.
    writeHost("Z64Config.ini",
              "\xEF\xBB\xBF[APP]\r\n"
              "ScreenType=2\r\n"
              "windowmode = 5 \r\n"
              "MultiSample=-1\r\n"
              "ShadowType=+7\r\n"
              "Trailing=12abc\r\n"
              "Garbage=abc\r\n"
              "Empty=\r\n"
              "Quoted=\"3\"\r\n"
              "Sign=-\r\n"
              "Wrap=4294967297\r\n"
              "ScreenType=9\r\n"
              "; comment=8\r\n"
              "[Other]\r\n"
              "Only=4\r\n"
              "[app]\r\n"
              "Later=6\r\n");
    const std::string file = native("z64config.INI");  // names resolve without regard to case
    struct Case {
        const char* section;
        const char* key;
        int defaultValue;
        UINT expected;
    };
    // Parsing stops at the first character that is not a digit, so "12abc" gives 12 and "abc"
    // gives 0. The default applies only when the key is missing or its value empty. Numbers keep
    // their low 32 bits: 4294967297 is 2^32 + 1 and gives 1, and -1 reads as 0xFFFFFFFF.
    const Case cases[] = {
        {"APP", "ScreenType", 0, 2},  // the first of two keys
        {"app", "WindowMode", 1, 5},  // names without regard to case, blanks trimmed
        {"APP", "MultiSample", 0, 0xFFFFFFFFu},
        {"APP", "ShadowType", 2, 7},
        {"APP", "Trailing", 0, 12},
        {"APP", "Garbage", 9, 0},
        {"APP", "Empty", 9, 9},
        {"APP", "Quoted", 0, 3},
        {"APP", "Sign", 9, 0},
        {"APP", "Wrap", 0, 1},
        {"APP", "Missing", 4, 4},
        {"APP", "Only", 4, 4},   // a key of another section
        {"APP", "Later", 1, 1},  // only the first section of a name is read
        {"Other", "Only", 0, 4},
        {"Nowhere", "ScreenType", -3, static_cast<UINT>(-3)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetPrivateProfileIntA(c.section, c.key, c.defaultValue, file.c_str()), c.expected)
            << c.section << "." << c.key;
    }
    // An absent file, a folder in place of a file and a null key all answer the default.
    EXPECT_EQ(GetPrivateProfileIntA("APP", "ScreenType", 7, native("absent.ini").c_str()), 7u);
    EXPECT_EQ(GetPrivateProfileIntA("APP", "ScreenType", 7, native().c_str()), 7u);  // a folder
    EXPECT_EQ(GetPrivateProfileIntA("APP", nullptr, 7, file.c_str()), 7u);
}

TEST_F(ProfileTest, WritingCreatesUpdatesAndKeepsOtherLines) {
    const std::string file = native("cfg.ini");
    ASSERT_TRUE(WritePrivateProfileStringA("APP", "ScreenType", "2", file.c_str()));
    // A file that does not exist is created with CRLF line endings.
    EXPECT_EQ(readHost("cfg.ini"), "[APP]\r\nScreenType=2\r\n");

    // This file uses bare LF and has no newline after its last line. The writer must keep to LF
    // and end "x=1" before adding a line after it.
    writeHost("cfg.ini",
              "; settings\n"
              "[APP]\n"
              "  ScreenType = 2   \n"
              "WindowMode=1\n"
              "\n"
              "[Other]\n"
              "x=1");
    // The whole key line is replaced using the caller's spelling, which drops the old blanks,
    // while the header stays "[APP]".
    ASSERT_TRUE(WritePrivateProfileStringA("app", "screentype", "4", file.c_str()));
    // A new key goes after the section's last non-blank line, so the blank line before "[Other]"
    // remains a divider.
    ASSERT_TRUE(WritePrivateProfileStringA("APP", "ShadowType", "0", file.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("Other", "y", "2", file.c_str()));
    // An unknown section is appended at the end of the file together with its key.
    ASSERT_TRUE(WritePrivateProfileStringA("New", "k", "v", file.c_str()));
    EXPECT_EQ(readHost("cfg.ini"),
              "; settings\n"
              "[APP]\n"
              "screentype=4\n"
              "WindowMode=1\n"
              "ShadowType=0\n"
              "\n"
              "[Other]\n"
              "x=1\n"
              "y=2\n"
              "[New]\n"
              "k=v\n");
    EXPECT_EQ(GetPrivateProfileIntA("APP", "ScreenType", 0, file.c_str()), 4u);

    // A null value removes the key, a null key the section.
    ASSERT_TRUE(WritePrivateProfileStringA("APP", "WindowMode", nullptr, file.c_str()));
    // The header goes along with both of its keys, x and y.
    ASSERT_TRUE(WritePrivateProfileStringA("Other", nullptr, nullptr, file.c_str()));
    // Removing a key from a section that does not exist succeeds and must not create "[Gone]".
    ASSERT_TRUE(WritePrivateProfileStringA("Gone", "k", nullptr, file.c_str()));
    EXPECT_EQ(readHost("cfg.ini"),
              "; settings\n"
              "[APP]\n"
              "screentype=4\n"
              "ShadowType=0\n"
              "\n"
              "[New]\n"
              "k=v\n");
    EXPECT_EQ(GetPrivateProfileIntA("APP", "WindowMode", 1, file.c_str()), 1u);
}

TEST_F(ProfileTest, WritingRefusesWhatWouldNotReadBack) {
    const std::string file = native("cfg.ini");
    writeHost("cfg.ini", "[APP]\r\nA=1\r\n");
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    };
    // Each row would change the file's structure: a line break in the value starts a new section,
    // '=' in the key would end it at "A", and ']' would close the header early. A null section is
    // refused as well.
    const Case cases[] = {
        {"APP", "A", "1\r\n[Evil]"}, {"APP", "A=B", "1"}, {"AP]P", "A", "1"},
        {"APP\n", "A", "1"},         {nullptr, "A", "1"},
    };
    for (const Case& c : cases) {
        // Clearing the last error shows that the code checked below was set by this call and not
        // left by the previous row.
        SetLastError(0);
        EXPECT_FALSE(WritePrivateProfileStringA(c.section, c.key, c.value, file.c_str()));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    // A refusal must come before anything is written.
    EXPECT_EQ(readHost("cfg.ini"), "[APP]\r\nA=1\r\n");

    // The writer creates a missing file but not missing folders.
    EXPECT_FALSE(WritePrivateProfileStringA("APP", "A", "1", native("no\\such\\cfg.ini").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_FALSE(hostExists("no"));
    // The folder is created first, as the settings writer does.
    ASSERT_TRUE(CreateDirectoryA(native("no").c_str(), nullptr));
    EXPECT_TRUE(WritePrivateProfileStringA("APP", "A", "1", native("no\\cfg.ini").c_str()));
    // Reading back through "NO\CFG.ini" shows that folder and file names both resolve without
    // regard to case.
    EXPECT_EQ(GetPrivateProfileIntA("APP", "A", 0, native("NO\\CFG.ini").c_str()), 1u);
}

}  // namespace
}  // namespace win32
