// MoveFileExA, and replacing small host files (the settings file) without losing the old one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>

#include "platform/win32/win32.h"
#include "platform/win32/win32_files_test_support.h"

namespace win32 {
namespace {

using MoveFileExTest = FilesTest;

TEST_F(MoveFileExTest, ReplacesOnlyWhatMayBeReplaced) {
    struct Case {
        const char* what;
        const char* target;  // beside "from.txt"; "dir" is a folder, "held" held open
        DWORD flags;
        DWORD error;  // ERROR_SUCCESS: "from.txt" now holds the bytes under the given target
    } cases[] = {
        {"replaces", "old.txt", MOVEFILE_REPLACE_EXISTING, ERROR_SUCCESS},
        {"replaces durably", "old.txt", MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH,
         ERROR_SUCCESS},
        {"other case of the target", "OLD.TXT", MOVEFILE_REPLACE_EXISTING, ERROR_SUCCESS},
        {"a new name", "new.txt", MOVEFILE_REPLACE_EXISTING, ERROR_SUCCESS},
        {"a new name, no flags", "new.txt", 0, ERROR_SUCCESS},
        {"no replace flag", "old.txt", 0, ERROR_ALREADY_EXISTS},
        {"a folder", "dir", MOVEFILE_REPLACE_EXISTING, ERROR_ACCESS_DENIED},
        {"held without delete sharing", "held", MOVEFILE_REPLACE_EXISTING, ERROR_SHARING_VIOLATION},
        {"unknown flag", "old.txt", MOVEFILE_REPLACE_EXISTING | 0x2, ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts from a rebuilt folder, because a successful move consumes "from.txt" and
        // may change "old.txt".
        std::filesystem::remove_all(host());
        std::filesystem::create_directories(host("dir"));
        writeHost("from.txt", "new bytes");
        // The old content is longer than the new (17 bytes against 9), so a replacement that only
        // overwrote the start would leave a tail and fail the comparison below.
        writeHost("old.txt", "old bytes, longer");
        writeHost("held", "held bytes");
        // Sharing is limited to reading, so the open handle forbids deleting or replacing "held".
        // It stays open during the move in each row, but matters only to the row that targets it.
        HANDLE held = CreateFileA(native("held").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        const BOOL moved =
            MoveFileExA(native("from.txt").c_str(), native(c.target).c_str(), c.flags);
        // The error is read before CloseHandle, which may set a last error of its own.
        const DWORD error = GetLastError();
        CloseHandle(held);
        if (c.error == ERROR_SUCCESS) {
            EXPECT_TRUE(moved);
            EXPECT_FALSE(hostExists("from.txt"));
            // "OLD.TXT" must resolve to the existing "old.txt", so the bytes are looked for under
            // the old spelling. With "new.txt" nothing is replaced, and "old.txt" has to survive.
            const bool replaced = std::string(c.target) != "new.txt";
            EXPECT_EQ(readHost(replaced ? "old.txt" : "new.txt"), "new bytes");
            if (!replaced) {
                EXPECT_EQ(readHost("old.txt"), "old bytes, longer");
            }
            continue;
        }
        // A refused move must have no side effects: the source, both possible targets and the
        // folder are all as they were set up.
        EXPECT_FALSE(moved);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(readHost("from.txt"), "new bytes");
        EXPECT_EQ(readHost("old.txt"), "old bytes, longer");
        EXPECT_EQ(readHost("held"), "held bytes");
        EXPECT_TRUE(std::filesystem::is_directory(host("dir")));
    }
    // A missing source, and a read-only target.
    EXPECT_FALSE(
        MoveFileExA(native("none").c_str(), native("old.txt").c_str(), MOVEFILE_REPLACE_EXISTING));
    // The last table row failed, so its "old.txt" is still present and the error can only concern
    // the missing source.
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    writeHost("from.txt", "new bytes");
    // A plain Linux rename needs write permission on the folder, not on the target, so it would
    // succeed here. The refusal has to come from a check of the target's own mode.
    std::filesystem::permissions(host("old.txt"), std::filesystem::perms(0444));
    EXPECT_FALSE(MoveFileExA(native("from.txt").c_str(), native("old.txt").c_str(),
                             MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(readHost("old.txt"), "old bytes, longer");
}

// Fails every write after half its bytes.
DWORD failHostWritesHalfWay(bool write, HANDLE, DWORD bytes, DWORD* allow) {
    // The hook is consulted for reads too, and these pass, so the old settings can still be loaded
    // before the rewrite fails.
    if (!write) return ERROR_SUCCESS;
    *allow = bytes / 2;
    return ERROR_DISK_FULL;
}

// A settings write that fails half way, or in a folder that cannot be written, reports the
// failure and keeps the old file byte for byte, with nothing left beside it.
TEST_F(MoveFileExTest, FailedSettingsWritesKeepTheOldFile) {
    // The byte order mark, CRLF endings and comment line are details that a partial or reformatted
    // rewrite would lose.
    const std::string old = "\xEF\xBB\xBF[APP]\r\nScreenType=2\r\n; kept\r\nWindowMode=1\r\n";
    std::filesystem::create_directories(host("cfg"));
    writeHost("cfg/Z64Config.ini", old);
    const std::string file = native("cfg\\Z64Config.ini");
    // Counting entries catches a leftover temporary file whatever its name.
    const auto onlyTheFile = [&] {
        std::size_t n = 0;
        for (const auto& e : std::filesystem::directory_iterator(host("cfg"))) {
            (void)e;
            ++n;
        }
        return n == 1;
    };

    setFileFaultHook(&failHostWritesHalfWay);
    EXPECT_FALSE(WritePrivateProfileStringA("APP", "ScreenType", "3", file.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
    // The checks before this line are EXPECT, not ASSERT, so the hook is removed even if one fails
    // and cannot leak into later writes.
    setFileFaultHook(nullptr);
    EXPECT_EQ(readHost("cfg/Z64Config.ini"), old);
    EXPECT_TRUE(onlyTheFile());

    // Mode 0500 still lets the folder be listed and its file read, but no entry can be created or
    // renamed in it.
    std::filesystem::permissions(host("cfg"), std::filesystem::perms(0500));
    if (::access(host("cfg").c_str(), W_OK) != 0) {  // root may write anyway
        EXPECT_FALSE(WritePrivateProfileStringA("APP", "ScreenType", "3", file.c_str()));
        EXPECT_EQ(readHost("cfg/Z64Config.ini"), old);
        EXPECT_TRUE(onlyTheFile());
    }
    // Write permission returns before the final write, and before anything has to delete the
    // folder's contents.
    std::filesystem::permissions(host("cfg"), std::filesystem::perms(0700));

    // The same call now succeeds, which shows that the earlier failures came from the hook and the
    // folder mode, not from the arguments.
    ASSERT_TRUE(WritePrivateProfileStringA("APP", "ScreenType", "3", file.c_str()));
    EXPECT_EQ(GetPrivateProfileIntA("APP", "ScreenType", 0, file.c_str()), 3u);
    EXPECT_EQ(GetPrivateProfileIntA("APP", "WindowMode", 0, file.c_str()), 1u);
    EXPECT_TRUE(onlyTheFile());
}

}  // namespace
}  // namespace win32
