// Wide-character opening and full path names.
#include <string>

#include "platform/win32/win32_files_test_support.h"
#include "platform/win32/win32_paths.h"

namespace win32 {
namespace {

// Checks that the wide and narrow forms of opening a file and of asking for a full path agree. The
// tables hold code page 932 text, and wideOf() converts each entry to UTF-16, so one row drives
// both forms. The first test opens real files in the fixture's folder and compares success, error
// and size. The second creates no files: it compares returned text, lengths and file part pointers
// for buffers that fit, fall short or are absent. Both end with input that has to be refused.
std::u16string wideOf(const std::string& text) {
    // Each character takes one or two bytes in code page 932 and one UTF-16 unit, so the byte
    // count plus a terminator is always enough room.
    std::u16string wide(text.size() + 1, u'\0');
    const int n = MultiByteToWideChar(CP_SHIFT_JIS, text.c_str(), -1, wide.data(),
                                      static_cast<int>(wide.size()));
    EXPECT_GT(n, 0) << text;
    // The length -1 makes the conversion include the terminator in its count, which is dropped
    // here: two bytes for one kanji give n = 2 and a string of one unit.
    wide.resize(n > 0 ? static_cast<std::size_t>(n - 1) : 0);
    return wide;
}

class WidePaths : public FilesTest {};

TEST_F(WidePaths, WideAndNarrowOpensFollowTheSameRules) {
    writeHost("Track.bin", "abcdef");
    // "曲" (0x8BC8 in code page 932) as a folder name.
    const std::string kanjiFolder = "\x8B\xC8";
    // Created through the native call because the name is in code page 932 bytes, whereas
    // writeHost takes host names.
    ASSERT_TRUE(CreateDirectoryA(native(kanjiFolder).c_str(), nullptr));
    HANDLE created = CreateFileA((native(kanjiFolder) + "\\x.bin").c_str(), GENERIC_WRITE, 0,
                                 nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(created, INVALID_HANDLE_VALUE);
    CloseHandle(created);

    struct Case {
        std::string path;
        DWORD error;  // ERROR_SUCCESS: opens
    };
    const Case cases[] = {
        {native("Track.bin"), ERROR_SUCCESS},
        {native("tRACK.BIN"), ERROR_SUCCESS},  // case folded
        {"Q:/Track.bin", ERROR_SUCCESS},       // the test drive, forward slash
        {native(kanjiFolder) + "\\x.bin", ERROR_SUCCESS},
        {native("missing.bin"), ERROR_FILE_NOT_FOUND},
        {native("none\\x.bin"), ERROR_PATH_NOT_FOUND},
        {"\\\\server\\share\\x.bin", ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        // Reset before each of the two opens, as rows that succeed expect ERROR_SUCCESS to be
        // still there; each result is saved before another call can change it.
        SetLastError(ERROR_SUCCESS);
        HANDLE narrow = CreateFileA(c.path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
        const DWORD narrowError = GetLastError();
        SetLastError(ERROR_SUCCESS);
        // The narrow handle is still open at this point, so both opens ask for FILE_SHARE_READ.
        HANDLE wide = CreateFileW(wideOf(c.path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        const DWORD wideError = GetLastError();
        EXPECT_EQ(narrow != INVALID_HANDLE_VALUE, c.error == ERROR_SUCCESS) << c.path;
        EXPECT_EQ(wide != INVALID_HANDLE_VALUE, c.error == ERROR_SUCCESS) << c.path;
        EXPECT_EQ(narrowError, c.error) << c.path;
        EXPECT_EQ(wideError, c.error) << c.path;
        if (wide != INVALID_HANDLE_VALUE) {
            LONGLONG size = 0;
            EXPECT_TRUE(GetFileSizeEx(wide, &size));
            // "x.bin" was created and closed without a write, so its size is 0; the other rows
            // that open are the 6 bytes of "Track.bin".
            EXPECT_EQ(size, c.path.find("x.bin") != std::string::npos ? 0 : 6) << c.path;
            CloseHandle(wide);
        }
        if (narrow != INVALID_HANDLE_VALUE) CloseHandle(narrow);
    }
    // A character code page 932 cannot hold, and no path at all.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(
        CreateFileW(u"Z:\\\U0001F600.bin", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
        INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
    EXPECT_EQ(CreateFileW(nullptr, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(WidePaths, FullPathNamesAnswerTheDriveLetterFormAndTheBufferRules) {
    char cwdBuffer[1024];
    // The relative row is completed with the current directory, which depends on where the test
    // runs, so the expected text is built from it.
    const DWORD cwdLength = GetCurrentDirectoryA(sizeof cwdBuffer, cwdBuffer);
    ASSERT_GT(cwdLength, 0u);
    const std::string cwd(cwdBuffer, cwdLength);
    struct Case {
        std::string path;
        std::string full;
        std::string filePart;  // empty: null
    };
    // Dots are resolved in the text alone: "music" need not exist. The drive letter keeps its
    // case, and a path ending in a separator has no file part. In the last row 0x5C is the second
    // byte of a character; taken for a separator, it would leave the file part empty.
    const Case cases[] = {
        {"Q:\\music\\..\\bgm/a.zvs", "Q:\\bgm\\a.zvs", "a.zvs"},
        {"q:/x/./", "q:\\x\\", ""},
        {"a.zvs", cwd + "\\a.zvs", "a.zvs"},
        {"\\\\server\\share\\dir\\b.ogg", "\\\\server\\share\\dir\\b.ogg", "b.ogg"},
        {"Z:\\\x8B\xC8\\c.wav", "Z:\\\x8B\xC8\\c.wav", "c.wav"},
        {"Q:\\a\\\x83\x5C", "Q:\\a\\\x83\x5C", "\x83\x5C"},  // a trail byte 0x5C
    };
    for (const Case& c : cases) {
        // Narrow: exact fit, one short, and a size query with no buffer.
        const DWORD length = static_cast<DWORD>(c.full.size());
        std::string buffer(length + 1, '#');
        // Starts as a non-null value that is never followed, so a null afterwards proves that the
        // call wrote it.
        char* part = reinterpret_cast<char*>(1);
        // Success returns the length without the terminator, a short buffer the size needed with
        // it. "Q:\bgm\a.zvs" has 12 characters: room for 13 returns 12, room for 12 returns 13.
        EXPECT_EQ(GetFullPathNameA(c.path.c_str(), length + 1, buffer.data(), &part), length)
            << c.path;
        EXPECT_EQ(std::string(buffer.c_str()), c.full);
        EXPECT_EQ(part == nullptr ? std::string() : std::string(part), c.filePart) << c.path;
        std::string small(length, '#');
        EXPECT_EQ(GetFullPathNameA(c.path.c_str(), length, small.data(), &part), length + 1);
        // A buffer that is one short is left untouched, not filled with a cut-off path, and the
        // file part is set to null.
        EXPECT_EQ(small, std::string(length, '#'));
        EXPECT_EQ(part, nullptr);
        EXPECT_EQ(GetFullPathNameA(c.path.c_str(), 0, nullptr, nullptr), length + 1);

        // Wide: the same answer in UTF-16 units.
        const std::u16string wideFull = wideOf(c.full);
        // Counted in UTF-16 units, so it can be less than the narrow length: the path with the
        // kanji folder is 11 bytes but 10 units.
        const DWORD wideLength = static_cast<DWORD>(wideFull.size());
        std::u16string wide(wideLength + 1, u'#');
        char16_t* widePart = nullptr;
        EXPECT_EQ(GetFullPathNameW(wideOf(c.path).c_str(), wideLength + 1, wide.data(), &widePart),
                  wideLength)
            << c.path;
        EXPECT_EQ(std::u16string(wide.c_str()), wideFull) << c.path;
        EXPECT_EQ(widePart == nullptr ? std::u16string() : std::u16string(widePart),
                  wideOf(c.filePart));
        EXPECT_EQ(GetFullPathNameW(wideOf(c.path).c_str(), wideLength, wide.data(), nullptr),
                  wideLength + 1);
    }
    SetLastError(ERROR_SUCCESS);
    // A null path and an empty one are told apart by their errors, though both return 0.
    EXPECT_EQ(GetFullPathNameA(nullptr, 10, cwdBuffer, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(GetFullPathNameA("", 10, cwdBuffer, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
    char16_t wideBuffer[16];
    EXPECT_EQ(GetFullPathNameW(u"\U0001F600", 16, wideBuffer, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
}

}  // namespace
}  // namespace win32
