// Native paths: _fullpath, drives, case-insensitive lookup, Shift-JIS names and time conversions.
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win32/win32_files_test_support.h"

namespace win32 {
namespace {

// Failure becomes the text "<null>", so callers can compare strings in either case. The size is
// passed on unchanged, although the vector has one spare byte.
std::string fullPath(const char* relative, std::size_t size = 1024) {
    std::vector<char> buffer(size + 1, '#');  // never a null buffer, even for size 0
    const char* answer = FullPath(buffer.data(), relative, size);
    if (answer == nullptr) return "<null>";
    // With a caller's buffer the answer must be that buffer, not an allocated one, which nobody
    // here would free.
    EXPECT_EQ(answer, buffer.data());
    return answer;
}

// Builds the expected native form independently of FullPath: "/a/b" becomes "Z:\a\b", and the root
// "/" becomes "Z:\". Other bytes are copied without conversion to code page 932.
std::string nativeCwd() {
    char cwd[PATH_MAX];
    EXPECT_NE(getcwd(cwd, sizeof cwd), nullptr);
    std::string native = "Z:";
    for (const char* p = cwd; *p != '\0'; ++p) native += *p == '/' ? '\\' : *p;
    return native;
}

// Makes the process's current directory the given host folder for the scope.
class InDirectory {
public:
    // The old directory is captured in the initializer, before the body changes it.
    explicit InDirectory(const std::string& folder) : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    // The current directory belongs to the whole process, so without this later tests would
    // resolve relative paths in the wrong folder. Nested objects unwind in reverse order.
    ~InDirectory() { std::filesystem::current_path(previous_); }

private:
    std::filesystem::path previous_;
};

using Paths = FilesTest;

// These are text transformations: the test creates none of the named folders. In "Z:\a\..\..\.."
// the first ".." removes "a" and the others stop at the root. Doubled separators collapse, but a
// trailing one is kept.
TEST_F(Paths, FullPathOfAbsolutePaths) {
    struct Case {
        const char* in;
        const char* out;
    } const cases[] = {
        {"Z:\\a\\b\\..\\c", "Z:\\a\\c"},
        {"Z:/a//b/./c/", "Z:\\a\\b\\c\\"},
        {"Z:\\a\\..\\..\\..", "Z:\\"},
        {"Z:\\", "Z:\\"},
        {"q:\\x\\..\\y", "q:\\y"},
        {"C:a\\b", "C:\\a\\b"},  // another drive's current directory is its root
        {"\\a\\b", "Z:\\a\\b"},  // the current drive
        {"\\\\server\\share\\a\\..\\b", "\\\\server\\share\\b"},
        // Shift-JIS: the trail byte 0x5C of 0x95 0x5C is not a separator.
        {"Z:\\x\\\x95\x5C\\\x95\x5C\\..", "Z:\\x\\\x95\x5C"},
        {"Z:/\x95\x5C/", "Z:\\\x95\x5C\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(fullPath(c.in), c.out);
    }
}

TEST_F(Paths, FullPathOfRelativePathsAndSmallBuffers) {
    std::filesystem::create_directory(host("sub"));
    InDirectory inside(host("sub"));
    const std::string cwd = native("sub");
    // The later expectations are built from cwd, so it must first match what getcwd reports; a
    // test folder reached through a symbolic link would differ here.
    EXPECT_EQ(nativeCwd(), cwd);
    EXPECT_EQ(fullPath("f.txt"), cwd + "\\f.txt");
    // From "sub" the ".." steps up to the test folder, and the "." drops out, leaving "x\y"
    // beneath it.
    EXPECT_EQ(fullPath("..\\x\\.\\y"), native("x\\y"));
    // A drive letter without a separator is relative to the current directory on Z:, unlike
    // "\rel", which would start at the drive's root.
    EXPECT_EQ(fullPath("Z:rel"), cwd + "\\rel");
    EXPECT_EQ(fullPath(""), cwd);
    EXPECT_EQ(fullPath(nullptr), cwd);

    const std::string expected = cwd + "\\f.txt";
    EXPECT_EQ(fullPath("f.txt", expected.size() + 1), expected);  // exactly fits
    EXPECT_EQ(fullPath("f.txt", expected.size()), "<null>");      // no room for the terminator
    EXPECT_EQ(fullPath("f.txt", 0), "<null>");
    // A null buffer makes FullPath allocate one, so the size of 0 is no limit here, and the caller
    // releases the result with std::free.
    char* own = FullPath(nullptr, "f.txt", 0);  // a buffer of its own
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(std::string(own), expected);
    std::free(own);

    // The file calls take relative paths against the same directory.
    HANDLE file = CreateFileA("rel.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(CloseHandle(file));
    EXPECT_TRUE(hostExists("sub/rel.txt"));
}

TEST_F(Paths, CurrentDirectoryIsNative) {
    InDirectory inside(host());
    char buffer[PATH_MAX];
    // The returned length leaves out the terminator, so the string built from it must equal the
    // path exactly.
    const DWORD length = GetCurrentDirectoryA(sizeof buffer, buffer);
    EXPECT_EQ(std::string(buffer, length), native());
    // The root is the one folder whose path keeps its trailing separator, hence 3 characters. This
    // object is destroyed first, returning to host(), then the outer one restores the original
    // directory.
    InDirectory root("/");
    EXPECT_EQ(GetCurrentDirectoryA(sizeof buffer, buffer), 3u);
    EXPECT_STREQ(buffer, "Z:\\");
}

TEST_F(Paths, DriveTypes) {
    struct Case {
        const char* root;
        UINT type;
    } const cases[] = {
        {"Z:\\", DRIVE_FIXED},   {"z:", DRIVE_FIXED},         {"Q:\\", DRIVE_CDROM},
        {"q:/", DRIVE_CDROM},    {"R:\\", DRIVE_NO_ROOT_DIR}, {"Z:\\tmp", DRIVE_NO_ROOT_DIR},
        {"", DRIVE_NO_ROOT_DIR}, {"1:\\", DRIVE_NO_ROOT_DIR}, {nullptr, DRIVE_FIXED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.root == nullptr ? "null" : c.root);
        // Only a bare drive root names a drive, so "Z:\tmp" has no root even though it is a
        // folder. A null root stands for the current directory's drive.
        EXPECT_EQ(GetDriveTypeA(c.root), c.type);
    }
    // Drive letters are registered without regard to case: 'r' here is found as "R:\" and removed
    // below as 'R'.
    setDrive('r', host().c_str(), DRIVE_REMOTE);
    EXPECT_EQ(GetDriveTypeA("R:\\"), DRIVE_REMOTE);
    // A null host folder removes the drive, whatever type is passed with it.
    setDrive('R', nullptr, DRIVE_UNKNOWN);
    EXPECT_EQ(GetDriveTypeA("R:\\"), DRIVE_NO_ROOT_DIR);
    setDrive('Z', host().c_str(), DRIVE_CDROM);  // Z: stays the Linux root
    EXPECT_EQ(GetDriveTypeA("Z:\\"), DRIVE_FIXED);
    // If Z: had been remapped to the test folder, "tmp" would not be found there.
    EXPECT_EQ(GetFileAttributesA("Z:\\tmp"), FILE_ATTRIBUTE_DIRECTORY);
}

TEST_F(Paths, HostPathsAndCaseInsensitiveLookup) {
    std::filesystem::create_directories(host("Data/Maps"));
    writeHost("Data/Maps/Field.bin", "field");
    // Two names that differ only in case make lookups ambiguous. "x.TXT" matches neither exactly,
    // and 'X' (0x58) sorts before 'x' (0x78), so "X.txt" is chosen.
    writeHost("Data/x.txt", "lower");
    writeHost("Data/X.txt", "upper");
    char buffer[PATH_MAX];
    struct Case {
        std::string native;
        std::string host;
    } const cases[] = {
        {"Z:\\usr\\..\\etc", "/etc"},
        {native("DATA\\maps\\FIELD.BIN"), host("Data/Maps/Field.bin")},
        {"q:/data/MAPS/new.bin", host("Data/Maps/new.bin")},  // a new last name as given
        {"Q:\\", host()},
        {"Q:\\Missing\\Deeper", host("Missing/Deeper")},
        {"Q:\\data\\x.txt", host("Data/x.txt")},  // the exact name wins
        {"Q:\\data\\X.txt", host("Data/X.txt")},
        {"Q:\\data\\x.TXT", host("Data/X.txt")},  // else the first in byte order
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.native);
        // Translation does not require the path to exist: existing folders take their host
        // spelling, and missing names are passed through as given.
        ASSERT_TRUE(toHostPath(c.native.c_str(), buffer, sizeof buffer));
        EXPECT_EQ(std::string(buffer), c.host);
    }
    // R: has no host folder, a server share has no host counterpart, and "/etc" needs 5 bytes with
    // its terminator, one more than the 4 offered.
    EXPECT_FALSE(toHostPath("R:\\x", buffer, sizeof buffer));
    EXPECT_FALSE(toHostPath("\\\\server\\share", buffer, sizeof buffer));
    EXPECT_FALSE(toHostPath("Z:\\etc", buffer, 4));

    // Opening and creating through a case-insensitive folder.
    HANDLE file = CreateFileA("Q:\\DATA\\MAPS\\FIELD.BIN", GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    char bytes[8] = {};
    DWORD read = 0;
    EXPECT_TRUE(ReadFile(file, bytes, sizeof bytes, &read, nullptr));
    EXPECT_EQ(std::string(bytes, read), "field");
    EXPECT_TRUE(CloseHandle(file));
    file =
        CreateFileA("Q:\\DATA\\maps\\New.Bin", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(CloseHandle(file));
    // The folders resolve to their existing spelling, while the new file keeps the case it was
    // created with.
    EXPECT_TRUE(hostExists("Data/Maps/New.Bin"));
    // CREATE_ALWAYS on another case of an existing name replaces that file.
    file = CreateFileA("Q:\\data\\maps\\NEW.BIN", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                       nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // CREATE_ALWAYS reports an existing file through the last error even though it succeeds, so
    // the error is read before another call can change it.
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(CloseHandle(file));
    EXPECT_FALSE(hostExists("Data/Maps/NEW.BIN"));
}

// Lead bytes are 0x81 to 0x9F and 0xE0 to 0xFC; the cases sit on both sides of each boundary.
TEST(Win32Ansi, LeadBytesOfCodePage932) {
    struct Case {
        unsigned char byte;
        bool lead;
    } const cases[] = {{0x00, false}, {0x5C, false}, {0x80, false}, {0x81, true},
                       {0x9F, true},  {0xA0, false}, {0xDF, false}, {0xE0, true},
                       {0xFC, true},  {0xFD, false}, {0xFF, false}};
    // The unary plus prints the byte as a number instead of a character.
    for (const auto& c : cases) EXPECT_EQ(IsDBCSLeadByte(c.byte) != FALSE, c.lead) << +c.byte;
}

TEST(Win32Ansi, CharNextWalksWholeCharacters) {
    const char text[] = "\x95\x5C\\a\x81";  // a kanji whose trail is 0x5C, '\', 'a', a lone lead
    std::vector<long> steps;
    const char* p = text;
    for (int i = 0; i < 6; ++i) {
        const char* next = CharNextA(p);
        steps.push_back(next - text);
        p = next;
    }
    // The bytes are 95 5C, 5C, 61, 81, 00. The kanji advances by 2 and the rest by 1; the lone
    // lead byte must not take the terminator as its trail, or the walk would run past the end.
    EXPECT_EQ(steps, (std::vector<long>{2, 3, 4, 5, 5, 5}));  // the terminator stays put
    EXPECT_EQ(CharNextA(nullptr), nullptr);
}

TEST_F(Paths, ShiftJisNamesAreUtf8OnTheHost) {
    const std::string kanji = "\x95\x5C";  // trail byte '\'; U+8868 on the host
    const std::string folder = native(kanji);
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    HANDLE file = CreateFileA((folder + "\\" + kanji + ".txt").c_str(), GENERIC_WRITE, 0, nullptr,
                              CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(CloseHandle(file));
    // Treating the trail byte as a separator would have split the name; instead one folder and one
    // file appear under the UTF-8 name.
    EXPECT_TRUE(hostExists("\xE8\xA1\xA8/\xE8\xA1\xA8.txt"));

    WIN32_FIND_DATAA data{};
    HANDLE find = FindFirstFileA((folder + "\\*.TXT").c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    // Names found on the host come back converted to Shift-JIS, and the pattern's ".TXT" matches
    // ".txt".
    EXPECT_EQ(std::string(data.cFileName), kanji + ".txt");
    EXPECT_TRUE(FindClose(find));

    // Only single-byte letters fold: 0x83 0x41 and 0x83 0x61 are different characters.
    writeHost("\xE3\x82\xA2", "");  // U+30A2, 0x83 0x41
    EXPECT_EQ(GetFileAttributesA(native("\x83\x41").c_str()), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(GetFileAttributesA(native("\x83\x61").c_str()), INVALID_FILE_ATTRIBUTES);
    writeHost("\xE3\x82\xA2x", "");
    // Folding resumes after a two-byte character: the final 'X' finds the host's 'x'.
    EXPECT_EQ(GetFileAttributesA(native("\x83\x41X").c_str()), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace
}  // namespace win32
