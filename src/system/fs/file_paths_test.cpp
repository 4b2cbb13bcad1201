// Path resolution, mounts and the current directory as one table of cases per naming scheme.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "system/fs/file_system_records.h"
#include "system/fs/file_test_support.h"

namespace mgfx {
namespace {

using fstest::FileSystemInBlock;
using fstest::TempDrive;

// The operation decides which fields of PathCase a row uses; the others stay empty.
enum class PathOp {
    Native,       // toNativePath(a) -> text
    ChangeDir,    // changeDirectory(a)
    CurrentDir,   // getCurrentDirectory with a buffer of 'size' bytes (0: large) -> text
    Mount,        // mount(a = root, b = name)
    Unmount,      // unmount(a)
    UnmountBusy,  // unmount(a) while the file b is open on it; the mount stays
    MountCount,   // getMountCount() == result
    // Four bytes hold a name of three characters and its terminator, so the four-character name
    // data, at index 1 in ColonNames, is refused with FS_ERR_TOO_LONG.
    MountName,    // getMountName(index = size) into 4 bytes -> text
    CreateDirs,   // createDirectories(a): folder b made on the drive, text not made
};

// One row of a table. The field result is the exact return value expected: a status, a length or a
// count, depending on op. The field text is compared only when the row expects success; CreateDirs
// uses it as a path that must not exist.
struct PathCase {
    const char* what;
    PathOp op;
    std::string a;
    std::string b;
    int result;
    std::string text;
    // Doubles as buffer size for CurrentDir and as index for MountName. Rows that leave it out get
    // the large buffer in the first case and the newest mount in the second.
    std::size_t size = 0;
};

// Plays the rows in order on one file system, so a row can't be moved or removed without checking
// the rows after it: a mount, an unmount or a change of directory decides what later paths resolve
// to. A failed EXPECT lets the remaining rows run, so one wrong step early in the table can show
// up as several failures.
void run(CFileSystem* fs, const TempDrive& drive, const std::vector<PathCase>& cases) {
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied for each row, so text from an earlier row can't make a later comparison pass.
        char buffer[2048] = "";
        switch (c.op) {
            case PathOp::Native:
                EXPECT_EQ(fs->toNativePath(c.a.c_str(), buffer, sizeof buffer), c.result);
                if (c.result == FS_OK) {
                    EXPECT_EQ(std::string(buffer), c.text);
                }
                break;
            case PathOp::ChangeDir:
                EXPECT_EQ(fs->changeDirectory(c.a.c_str()), c.result);
                break;
            case PathOp::CurrentDir: {
                // The terminator needs a byte of its own: with T:/sub/dir, ten characters, a size
                // of 10 is refused and 11 is accepted.
                const std::size_t size = c.size != 0 ? c.size : sizeof buffer;
                EXPECT_EQ(fs->getCurrentDirectory(buffer, size), c.result);
                // Success is a length here, 3 for T:/ or 1 for a lone slash, so a comparison with
                // FS_OK would not select these rows.
                if (c.result >= 0) {
                    EXPECT_EQ(std::string(buffer), c.text);
                }
                break;
            }
            case PathOp::Mount:
                EXPECT_EQ(fs->mount(c.a.c_str(), c.b.c_str()), c.result);
                break;
            case PathOp::Unmount:
                EXPECT_EQ(fs->unmount(c.a.c_str()), c.result);
                break;
            case PathOp::UnmountBusy: {
                FileHandle file = 0;
                // The open waits for the device, so the file is really open when the unmount is
                // tried. ASSERT_EQ leaves run on failure and drops the remaining rows, because
                // without an open file the refusal can't be tested.
                ASSERT_EQ(fs->open(c.b.c_str(), FS_OPEN_READ, 2, &file, 0, false), FS_OK);
                const int count = fs->getMountCount();
                EXPECT_EQ(fs->unmount(c.a.c_str()), c.result);
                EXPECT_EQ(fs->getMountCount(), count);
                EXPECT_EQ(fs->close(&file, false), FS_OK);
                break;
            }
            case PathOp::MountCount:
                EXPECT_EQ(fs->getMountCount(), c.result);
                break;
            case PathOp::CreateDirs:
                EXPECT_EQ(fs->createDirectories(c.a.c_str()), c.result);
                if (c.result == FS_OK) {
                    EXPECT_TRUE(std::filesystem::is_directory(drive.host() / c.b));
                    // A row that expects success has to fill text: joined with an empty path,
                    // host() would name the drive's directory itself, which exists. For
                    // T:/a/b/file.bin the last part counts as a file name and isn't made; for
                    // T:/a/c/ nothing follows the separator, so c is made as well.
                    EXPECT_FALSE(std::filesystem::exists(drive.host() / c.text));
                }
                break;
            case PathOp::MountName:
                EXPECT_EQ(fs->getMountName(static_cast<int>(c.size), buffer, 4), c.result);
                if (c.result == FS_OK) {
                    EXPECT_EQ(std::string(buffer), c.text);
                }
                break;
        }
    }
}

// Colon names are found without regard to case, and the first mount becomes the current one. The
// rows fill the mount slots, resolve paths, then move the current directory and unmount.
TEST(FilePaths, ColonNames) {
    TempDrive drive('T', win32::DRIVE_FIXED);
    // Declared as a drive so that mounting R: gets past the drive lookup and fails with
    // FS_ERR_NO_DEVICE; the undeclared Q: fails with FS_ERR_BAD_PATH instead.
    TempDrive cd('R', win32::DRIVE_CDROM);
    drive.put("data/x.bin", "x");
    // Local and remote devices only: the CD-ROM drive has no device here.
    FileSystemInBlock fs(S_FILE_SYSTEM_CONFIG{FS_FLAG_LOCAL | FS_FLAG_REMOTE, 2, 4, 0, 0, 0});
    ASSERT_EQ(fs.result, FS_OK);
    const std::string longName(300, 'a');
    const std::string longPath = "T:/" + std::string(1100, 'a');
    // Together with T: the native path is 1022 bytes long and still accepted. The res: row has a
    // shorter path, 1016 bytes with its separator, but the root T:\game\data adds 12, and the
    // resulting 1028 are refused.
    const std::string almostLong = "T:/" + std::string(1019, 'a');  // "\aaa..." is 1020 bytes
    // The current directory is T:/ after the first mount, T:/sub/dir after the first change, RES:/
    // after the second, in the spelling used when mounting, and none once res: is unmounted. From
    // T:/sub/dir, T:z resolves inside the current directory while T:\z starts at the root. The
    // mount named data uses a slot and is counted, although data:x doesn't reach it. The bytes 83
    // 5C form one character, so the dot-dot after them removes that character together with the a
    // before it.
    const std::vector<PathCase> cases = {
        {"no current directory before a mount", PathOp::CurrentDir, "", "", FS_ERR_NO_CURRENT_DIRECTORY,
         ""},
        {"a path before any mount", PathOp::Native, "T:/a", "", FS_ERR_BAD_PATH, ""},
        {"first mount", PathOp::Mount, "T:", "T:", FS_OK, ""},
        {"first mount becomes current", PathOp::CurrentDir, "", "", 3, "T:/"},
        {"mount on a directory", PathOp::Mount, "T:\\game\\data", "RES:", FS_OK, ""},
        {"name mounted again", PathOp::Mount, "T:\\x", "res:", FS_ERR_ALREADY_MOUNTED, ""},
        {"one character", PathOp::Mount, "T:\\x", "C", FS_ERR_INVALID_ARGUMENT, ""},
        {"two backslashes as root", PathOp::Mount, "\\\\server\\share", "net:", FS_ERR_BAD_PATH, ""},
        {"two backslashes as name", PathOp::Mount, "T:\\x", "\\\\", FS_ERR_INVALID_ARGUMENT, ""},
        {"':' not last", PathOp::Mount, "T:\\x", "a:b:", FS_ERR_INVALID_ARGUMENT, ""},
        {"space in name", PathOp::Mount, "T:\\x", "a b:", FS_ERR_INVALID_ARGUMENT, ""},
        {"name too long", PathOp::Mount, "T:\\x", longName, FS_ERR_TOO_LONG, ""},
        {"no ':' in root", PathOp::Mount, "T", "tt:", FS_ERR_BAD_PATH, ""},
        {"two letters before ':'", PathOp::Mount, "TT:\\x", "tt:", FS_ERR_BAD_PATH, ""},
        {"undeclared drive", PathOp::Mount, "Q:\\x", "q:", FS_ERR_BAD_PATH, ""},
        {"no CD-ROM device", PathOp::Mount, "R:", "cd:", FS_ERR_NO_DEVICE, ""},
        {"name without a colon", PathOp::Mount, "T:\\d", "data", FS_OK, ""},
        {"slots used up", PathOp::Mount, "T:\\e", "e:", FS_OK, ""},
        {"no free slot", PathOp::Mount, "T:\\f", "f:", FS_ERR_NO_MOUNT_SLOT, ""},
        {"four mounts", PathOp::MountCount, "", "", 4, ""},
        {"newest first", PathOp::MountName, "", "", FS_OK, "e:", 0},
        {"oldest last", PathOp::MountName, "", "", FS_OK, "T:", 3},
        {"index past the end", PathOp::MountName, "", "", FS_ERR_INVALID_ARGUMENT, "", 4},
        {"name as long as the buffer", PathOp::MountName, "", "", FS_ERR_TOO_LONG, "", 1},
        {"slash path", PathOp::Native, "T:/Data/x.bin", "", FS_OK, "T:\\Data\\x.bin"},
        {"backslashes, other case", PathOp::Native, "t:\\Data\\x.bin", "", FS_OK, "T:\\Data\\x.bin"},
        {"dot-dot from the root", PathOp::Native, "T:a/../b", "", FS_OK, "T:\\b"},
        {"dot skipped", PathOp::Native, "T:/a/./b", "", FS_OK, "T:\\a\\b"},
        {"above the root", PathOp::Native, "T:/..", "", FS_ERR_BAD_PATH, ""},
        {"doubled separator", PathOp::Native, "T:/a//b", "", FS_ERR_BAD_PATH, ""},
        {"trailing separator kept", PathOp::Native, "T:/a/", "", FS_OK, "T:\\a\\"},
        {"mount root", PathOp::Native, "T:/", "", FS_OK, "T:"},
        {"mounted directory", PathOp::Native, "res:ui/a.xml", "", FS_OK, "T:\\game\\data\\ui\\a.xml"},
        {"name without ':' is not a path", PathOp::Native, "data:x", "", FS_ERR_BAD_PATH, ""},
        {"unknown mount", PathOp::Native, "nomount:x", "", FS_ERR_BAD_PATH, ""},
        {"two backslashes", PathOp::Native, "\\\\server\\x", "", FS_ERR_BAD_PATH, ""},
        {"control character", PathOp::Native,
         "T:/a\x01"
         "b",
         "", FS_ERR_BAD_PATH, ""},
        {"double-byte trail is no separator", PathOp::Native, "T:/a\x83\x5C/..", "", FS_OK, "T:"},
        {"too long", PathOp::Native, longPath, "", FS_ERR_TOO_LONG, ""},
        {"longest that fits", PathOp::Native, almostLong, "", FS_OK, "T:\\" + std::string(1019, 'a')},
        {"native path too long for the root", PathOp::Native, "res:" + std::string(1015, 'a'), "",
         FS_ERR_TOO_LONG, ""},
        {"folders only", PathOp::CreateDirs, "T:/a/b/file.bin", "a/b", FS_OK, "a/b/file.bin"},
        {"trailing separator: all folders", PathOp::CreateDirs, "T:/a/c/", "a/c", FS_OK, "a/c/x"},
        {"directories of a bad path", PathOp::CreateDirs, "T:/a//b/", "", FS_ERR_BAD_PATH, ""},
        {"relative without a directory", PathOp::Native, "x.bin", "", FS_OK, "T:\\x.bin"},
        {"change directory", PathOp::ChangeDir, "T:/sub/dir/", "", FS_OK, ""},
        {"one trailing '/' removed", PathOp::CurrentDir, "", "", 10, "T:/sub/dir"},
        {"buffer as long as the text", PathOp::CurrentDir, "", "", FS_ERR_TOO_LONG, "", 10},
        {"buffer one longer", PathOp::CurrentDir, "", "", 10, "T:/sub/dir", 11},
        {"relative to the current directory", PathOp::Native, "x.bin", "", FS_OK,
         "T:\\sub\\dir\\x.bin"},
        {"up from it", PathOp::Native, "../y", "", FS_OK, "T:\\sub\\y"},
        {"mount name alone keeps its directory", PathOp::Native, "T:z", "", FS_OK, "T:\\sub\\dir\\z"},
        {"separator after the name starts at the root", PathOp::Native, "T:\\z", "", FS_OK, "T:\\z"},
        {"change to another mount", PathOp::ChangeDir, "res:", "", FS_OK, ""},
        {"its root", PathOp::CurrentDir, "", "", 5, "RES:/"},
        {"bad path changes nothing", PathOp::ChangeDir, "res:/..", "", FS_ERR_BAD_PATH, ""},
        {"still there", PathOp::CurrentDir, "", "", 5, "RES:/"},
        {"busy mount", PathOp::UnmountBusy, "t:", "T:/data/x.bin", FS_ERR_BUSY, ""},
        {"unknown name", PathOp::Unmount, "nothere:", "", FS_OK, ""},
        {"unmount the current mount", PathOp::Unmount, "res:", "", FS_OK, ""},
        {"no current directory after it", PathOp::CurrentDir, "", "", FS_ERR_NO_CURRENT_DIRECTORY, ""},
        {"relative path without a current mount", PathOp::Native, "x", "", FS_ERR_BAD_PATH, ""},
        {"gone", PathOp::Native, "res:x", "", FS_ERR_BAD_PATH, ""},
        {"slot free again", PathOp::Mount, "T:\\f", "f:", FS_OK, ""},
    };
    run(fs.fs, drive, cases);
}

// Slash names form one tree: dot-dot is resolved across mounts, and names match by whole
// components and exact case. Thus /a/../ab/q becomes /ab/q and lands in T:\ab, while /abc/x finds
// no mount although /ab exists.
TEST(FilePaths, SlashNames) {
    TempDrive drive('T', win32::DRIVE_FIXED);
    FileSystemInBlock fs(S_FILE_SYSTEM_CONFIG{FS_FLAG_LOCAL | FS_FLAG_SLASH_NAMES, 2, 5, 0, 0, 0});
    ASSERT_EQ(fs.result, FS_OK);
    EXPECT_TRUE(fs->isPosixNames());
    // Unlike colon names, a slash mount doesn't become current by itself; the current directory
    // stays at the root until changeDirectory selects a mount. From /a/sub, ../../ab/z climbs to
    // the root and goes down into another mount, giving T:\ab\z, while ../.. alone stops at the
    // root, which no mount backs. Unmounting /AB reports FS_OK without touching /ab, so the row
    // after it checks that /ab still resolves.
    const std::vector<PathCase> cases = {
        {"root without a current mount", PathOp::CurrentDir, "", "", 1, "/"},
        {"one character", PathOp::Mount, "T:\\x", "/", FS_ERR_INVALID_ARGUMENT, ""},
        {"no slash", PathOp::Mount, "T:\\x", "ab", FS_ERR_INVALID_ARGUMENT, ""},
        {"trailing slash", PathOp::Mount, "T:\\x", "/ab/", FS_ERR_INVALID_ARGUMENT, ""},
        {"doubled slash", PathOp::Mount, "T:\\x", "/a//b", FS_ERR_INVALID_ARGUMENT, ""},
        {"colon in name", PathOp::Mount, "T:\\x", "/a:", FS_ERR_INVALID_ARGUMENT, ""},
        {"mount /a", PathOp::Mount, "T:\\a", "/a", FS_OK, ""},
        {"mount /ab", PathOp::Mount, "T:\\ab", "/ab", FS_OK, ""},
        {"nested name", PathOp::Mount, "T:\\n", "/x_1/y2", FS_OK, ""},
        {"names compare exactly", PathOp::Mount, "T:\\A", "/A", FS_OK, ""},
        {"same name again", PathOp::Mount, "T:\\z", "/a", FS_ERR_ALREADY_MOUNTED, ""},
        {"no current mount from a slash mount", PathOp::CurrentDir, "", "", 1, "/"},
        {"/a", PathOp::Native, "/a/x", "", FS_OK, "T:\\a\\x"},
        {"/ab is not /a", PathOp::Native, "/ab/x", "", FS_OK, "T:\\ab\\x"},
        {"/A", PathOp::Native, "/A/x", "", FS_OK, "T:\\A\\x"},
        {"nested", PathOp::Native, "/x_1/y2/f", "", FS_OK, "T:\\n\\f"},
        {"/abc matches nothing", PathOp::Native, "/abc/x", "", FS_ERR_BAD_PATH, ""},
        {"mount alone", PathOp::Native, "/ab", "", FS_OK, "T:\\ab"},
        {"trailing separator", PathOp::Native, "/ab/", "", FS_OK, "T:\\ab\\"},
        {"backslashes inside", PathOp::Native, "/a\\b\\c", "", FS_OK, "T:\\a\\b\\c"},
        {"dot-dot between mounts", PathOp::Native, "/a/../ab/q", "", FS_OK, "T:\\ab\\q"},
        {"root holds no file", PathOp::Native, "/", "", FS_ERR_BAD_PATH, ""},
        {"empty path is the root", PathOp::Native, "", "", FS_ERR_BAD_PATH, ""},
        {"above the root", PathOp::Native, "/..", "", FS_ERR_BAD_PATH, ""},
        {"doubled separator", PathOp::Native, "/a//x", "", FS_ERR_BAD_PATH, ""},
        {"two backslashes", PathOp::Native, "\\\\srv\\a", "", FS_ERR_BAD_PATH, ""},
        {"relative without a current mount", PathOp::Native, "a/x", "", FS_OK, "T:\\a\\x"},
        {"change into /a", PathOp::ChangeDir, "/a/sub/", "", FS_OK, ""},
        {"name and directory", PathOp::CurrentDir, "", "", 6, "/a/sub"},
        {"exactly as long", PathOp::CurrentDir, "", "", FS_ERR_TOO_LONG, "", 6},
        {"relative", PathOp::Native, "y", "", FS_OK, "T:\\a\\sub\\y"},
        {"empty is the current directory", PathOp::Native, "", "", FS_OK, "T:\\a\\sub"},
        {"up and over", PathOp::Native, "../../ab/z", "", FS_OK, "T:\\ab\\z"},
        {"up to the root", PathOp::Native, "../..", "", FS_ERR_BAD_PATH, ""},
        {"mount root as directory", PathOp::ChangeDir, "/ab", "", FS_OK, ""},
        {"name alone", PathOp::CurrentDir, "", "", 3, "/ab"},
        {"root makes no mount current", PathOp::ChangeDir, "/", "", FS_OK, ""},
        {"root again", PathOp::CurrentDir, "", "", 1, "/"},
        {"unmount exact name only", PathOp::Unmount, "/AB", "", FS_OK, ""},
        {"still mounted", PathOp::Native, "/ab/x", "", FS_OK, "T:\\ab\\x"},
        {"unmount /a", PathOp::Unmount, "/a", "", FS_OK, ""},
        {"/a gone", PathOp::Native, "/a/x", "", FS_ERR_BAD_PATH, ""},
        {"/ab stays", PathOp::Native, "/ab/x", "", FS_OK, "T:\\ab\\x"},
    };
    run(fs.fs, drive, cases);
}

// Walking whole characters: a trail byte equal to '\' or '/' values is never a separator.
TEST(FilePaths, TextWalkingKeepsDoubleByteCharacters) {
    char out[16];
    // The bytes 83 5C are one character whose second byte equals a backslash, so only the
    // separator between b and c is converted. The literal is split because a hex escape takes in
    // each hex digit that follows, and b is one.
    ASSERT_TRUE(fs_text::copyConverted(out, sizeof out,
                                       "a\x83\x5C"
                                       "b\\c",
                                       '/'));
    EXPECT_STREQ(out,
                 "a\x83\x5C"
                 "b/c");
    // Four characters and a terminator need five bytes, one more than the size given.
    EXPECT_FALSE(fs_text::copyConverted(out, 4, "abcd", '/'));
    // Counting stops at the control character, which leaves ab. Here too the literal is split,
    // since c and d are hex digits.
    EXPECT_EQ(fs_text::length("ab\x01"
                              "cd"),
              2u);
    // Letters match in either case; the star takes file and the question mark takes i.
    EXPECT_TRUE(matchPattern("*.B?N", "file.bin"));
    EXPECT_TRUE(matchPattern("a*b*c", "axxbyyc"));
    EXPECT_FALSE(matchPattern("a*b*c", "axxbyy"));
    EXPECT_TRUE(matchPattern("?", "\x83\x5C"));  // one double-byte character
    // The lead bytes are equal and only the trail bytes differ, so a comparison that stopped at
    // the lead byte would wrongly accept this.
    EXPECT_FALSE(matchPattern("\x83\x5D", "\x83\x5C"));
    EXPECT_FALSE(matchPattern("a\x01", "a\x01"));  // control characters never match
    EXPECT_TRUE(matchPattern("*", ""));
}

}  // namespace
}  // namespace mgfx
