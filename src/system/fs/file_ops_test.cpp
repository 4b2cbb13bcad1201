// Real files through a test drive: transfers, path operations, listings, native paths, the
// block cache on the read path and failing native transfers.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <string>
#include <vector>

#include "system/fs/file_system_records.h"
#include "system/fs/file_test_support.h"

namespace mgfx {
namespace {

using fstest::FileSystemInBlock;
using fstest::TempDrive;
namespace stdfs = std::filesystem;

// The first term repeats after 256 bytes; i >> 9 adds one more for each 512 bytes, so neighbouring
// 512-byte pieces differ too. Two seeds less than 256 apart give different bytes at every
// position, which lets a test tell old contents from new.
std::string pattern(std::size_t size, int seed) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 13 + seed + (i >> 9));
    return bytes;
}

// The drive is declared before fs and so outlives it, which keeps the host folder in place until
// the file system has shut down.
class FileOps : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(fs.result, FS_OK);
        ASSERT_EQ(fs->mount("T:", "T:"), FS_OK);
    }
    // Writes a whole file and returns the first error in order of write, flush, close. Flush and
    // close run even after a failed write, so the record is given back and a caller's next open is
    // not refused because of it.
    int write(const char* path, const std::string& bytes, std::uint32_t flags) {
        FileHandle handle = 0;
        int result = fs->open(path, flags, 2, &handle, 0, false);
        if (result != FS_OK) return result;
        std::uint64_t size = 0;
        result = fs->write(handle, bytes.data(), bytes.size(), &size, false);
        EXPECT_EQ(size, bytes.size());
        const int flushed = fs->flush(handle, false);
        const int closed = fs->close(&handle, false);
        EXPECT_EQ(handle, 0u);
        return result != FS_OK ? result : flushed != FS_OK ? flushed : closed;
    }
    // Takes the size from the open handle and fetches everything with one read. The tests that
    // count native reads rely on this single request per call.
    std::string read(const char* path, std::uint32_t flags = FS_OPEN_READ) {
        FileHandle handle = 0;
        EXPECT_EQ(fs->open(path, flags, 2, &handle, 0, false), FS_OK);
        std::string bytes(fs->getSize(handle), '\0');
        std::uint64_t got = 0;
        EXPECT_EQ(fs->read(handle, bytes.data(), bytes.size(), &got, false), FS_OK);
        EXPECT_EQ(fs->close(&handle, false), FS_OK);
        return bytes;
    }

    TempDrive drive{'T', win32::DRIVE_FIXED};
    // The five records are what the listing test fills completely; its array has to grow or shrink
    // with this number.
    FileSystemInBlock fs{S_FILE_SYSTEM_CONFIG{0x80002, 5, 2, 0, 256 * 1024, 0}};
};

TEST_F(FileOps, WriteThenReadBackAcrossChunks) {
    // 1300 KiB is 512 + 512 + 276, so the transfer has two full chunks and a short one, and both
    // joints are compared.
    const std::string bytes = pattern(1300 * 1024, 1);  // three 512 KiB chunks
    EXPECT_EQ(fs->createDirectories("T:/out/new.bin"), FS_OK);
    ASSERT_EQ(write("T:/out/new.bin", bytes, FS_OPEN_WRITE | FS_OPEN_CREATE), FS_OK);
    // The first check reads through the host and bypasses the file system, the second goes through
    // it. An error made the same way in writing and reading would pass the second check alone.
    EXPECT_EQ(drive.read("out/new.bin"), bytes);
    EXPECT_EQ(read("T:/out/new.bin"), bytes);

    // Keep-existing opens without truncating; a write past the end with allow-beyond-end grows.
    FileHandle handle = 0;
    ASSERT_EQ(fs->open("T:/out/new.bin",
                       FS_OPEN_READ | FS_OPEN_WRITE | FS_OPEN_CREATE | FS_OPEN_KEEP_EXISTING, 2,
                       &handle, 0, false),
              FS_OK);
    EXPECT_EQ(fs->getSize(handle), bytes.size());
    S_FILE_INFO info;
    ASSERT_EQ(fs->getHandleInfo(handle, &info), FS_OK);
    EXPECT_EQ(std::string(info.path), "T:/out/new.bin");
    EXPECT_EQ(info.kind, 1u);
    EXPECT_EQ(info.driveKind, FS_DRIVE_LOCAL);
    EXPECT_GE(info.lastWritten.year, 2020);
    // Without permission to go beyond the end, the offset size + 10 is pulled back to the end and
    // the file grows by just the two bytes.
    ASSERT_EQ(fs->writeAt(handle, bytes.size() + 10, "xy", 2, nullptr, false, false), FS_OK);
    EXPECT_EQ(fs->getSize(handle), bytes.size() + 2);  // moved back to the end
    // The same offset is now taken literally. It counts from the original size, so the file,
    // already two bytes longer, gets a gap of 8 zero bytes and ends at size + 12. The expected
    // string needs its explicit length because of those zeros.
    ASSERT_EQ(fs->writeAt(handle, bytes.size() + 10, "zz", 2, nullptr, true, false), FS_OK);
    EXPECT_EQ(fs->getSize(handle), bytes.size() + 12);
    ASSERT_EQ(fs->close(&handle, false), FS_OK);
    EXPECT_EQ(drive.read("out/new.bin").substr(bytes.size()),
              std::string("xy\0\0\0\0\0\0\0\0zz", 12));

    // Create without keep truncates.
    ASSERT_EQ(fs->open("T:/out/new.bin", FS_OPEN_WRITE | FS_OPEN_CREATE, 2, &handle, 0, false),
              FS_OK);
    EXPECT_EQ(fs->getSize(handle), 0u);
    ASSERT_EQ(fs->close(&handle, true), FS_OK);
    int state = 0;
    // A close without waiting may return with the handle still set. getState gives 0 for a handle
    // that is no longer valid, so the loop ends once the close has gone through, and the host can
    // then look at the file.
    while (handle != 0 && fs->getState(handle, nullptr) != 0) {
        fs->waitForCompletion(handle, &state);
    }
    EXPECT_EQ(drive.read("out/new.bin"), "");
}

TEST_F(FileOps, PathOperations) {
    drive.put("dir/file.bin", "12345");
    S_FILE_INFO info;
    ASSERT_EQ(fs->getFileInfo("T:/dir/file.bin", &info), FS_OK);
    EXPECT_EQ(info.kind, 1u);
    EXPECT_EQ(info.size, 5u);
    EXPECT_EQ(info.driveKind, FS_DRIVE_LOCAL);
    EXPECT_EQ(std::string(info.path), "T:/dir/file.bin");
    ASSERT_EQ(fs->getFileInfo("T:/dir", &info), FS_OK);
    EXPECT_EQ(info.kind, 2u);
    // A missing file comes back as FS_ERR_SYSTEM, the code for a native failure, and not as a bad
    // path: the path itself resolved.
    EXPECT_EQ(fs->getFileInfo("T:/dir/none", &info), FS_ERR_SYSTEM);
    EXPECT_EQ(fs->getFileInfo("T:/dir/file.bin", nullptr), FS_ERR_INVALID_ARGUMENT);

    // createDirectories makes the folders only; the last component names a file.
    ASSERT_EQ(fs->createDirectories("T:/a/b/file.bin"), FS_OK);
    EXPECT_TRUE(stdfs::is_directory(drive.host() / "a" / "b"));
    EXPECT_FALSE(stdfs::exists(drive.host() / "a" / "b" / "file.bin"));
    // With a trailing separator there is no file name at the end, so c itself is made. Without it,
    // c would be taken for a file and left out.
    ASSERT_EQ(fs->createDirectories("T:/a/c/"), FS_OK);
    EXPECT_TRUE(stdfs::is_directory(drive.host() / "a" / "c"));
    EXPECT_EQ(fs->createDirectories("T:/dir/file.bin/x"), FS_ERR_BAD_PATH);  // a file in the way
    // An existing folder counts as success, so callers need not test for it first; an existing
    // file of that name is an error.
    EXPECT_EQ(fs->createDirectory("T:/dir"), FS_OK);
    EXPECT_EQ(fs->createDirectory("T:/dir/file.bin"), FS_ERR_BAD_PATH);
    EXPECT_EQ(fs->createDirectory("T:/new"), FS_OK);
    EXPECT_TRUE(stdfs::is_directory(drive.host() / "new"));
    EXPECT_EQ(fs->removeDirectory("T:/new"), FS_OK);
    EXPECT_FALSE(stdfs::exists(drive.host() / "new"));

    // rename keeps the directory and takes a plain name only.
    drive.put("dir/other.bin", "o");
    // Each of these would leave the directory or name no file: a parent step, both kinds of
    // separator, a colon, an empty name and the two dot names. They are refused before the file is
    // touched, which the later successful rename confirms.
    for (const char* bad : {"../x.bin", "sub/x.bin", "sub\\x.bin", "c:x", "", "..", "."}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(fs->rename("T:/dir/file.bin", bad), FS_ERR_INVALID_ARGUMENT);
    }
    // A rename onto an existing name is refused, so other.bin keeps its contents; replaceFile is
    // the call that may overwrite.
    EXPECT_EQ(fs->rename("T:/dir/file.bin", "other.bin"), FS_ERR_ALREADY_EXISTS);
    EXPECT_EQ(fs->rename("T:/dir/file.bin", std::string(300, 'n').c_str()), FS_ERR_TOO_LONG);
    ASSERT_EQ(fs->rename("T:/dir/file.bin", "renamed.bin"), FS_OK);
    EXPECT_EQ(drive.read("dir/renamed.bin"), "12345");
    EXPECT_FALSE(stdfs::exists(drive.host() / "dir" / "file.bin"));
    EXPECT_EQ(fs->deleteFile("T:/dir/renamed.bin"), FS_OK);
    EXPECT_EQ(fs->deleteFile("T:/dir/renamed.bin"), FS_ERR_SYSTEM);

    // setFileTimes changes the given times only.
    const S_FILE_TIME written{2020, 1, 2, 3, 4, 5, 0};
    // A null pointer means that time is left alone. The date is read back field by field, so a
    // mistake in converting one of them is seen directly.
    ASSERT_EQ(fs->setFileTimes("T:/dir/other.bin", nullptr, &written, nullptr), FS_OK);
    ASSERT_EQ(fs->getFileInfo("T:/dir/other.bin", &info), FS_OK);
    EXPECT_EQ(info.lastWritten.year, 2020);
    EXPECT_EQ(info.lastWritten.month, 1);
    EXPECT_EQ(info.lastWritten.day, 2);
    EXPECT_EQ(info.lastWritten.hour, 3);
    EXPECT_EQ(info.lastWritten.minute, 4);
    EXPECT_EQ(info.lastWritten.second, 5);
    EXPECT_EQ(fs->setFileTimes("T:/dir/none.bin", nullptr, &written, nullptr), FS_ERR_SYSTEM);
}

TEST_F(FileOps, ListingsWalkAFolder) {
    drive.put("list/a.txt", "a");
    drive.put("list/b.txt", "bb");
    drive.put("list/c.bin", "ccc");
    stdfs::create_directories(drive.host() / "list" / "sub");
    S_FILE_INFO info;
    FileHandle handle = 0;
    ASSERT_EQ(fs->findFirst("T:/list/*", 0, 2, &info, &handle, false), FS_OK);
    // The order of entries in a folder is not promised, so names are collected in a set. Folders
    // get a '/' added, which puts their kind into the same comparison.
    std::set<std::string> seen;
    int result = FS_OK;
    // findFirst has already filled info with an entry, hence a loop that uses it before asking for
    // the next.
    do {
        seen.insert(std::string(info.path) + (info.kind == 2 ? "/" : ""));
        EXPECT_EQ(info.driveKind, FS_DRIVE_LOCAL);
        if (std::string(info.path) == "T:/list/b.txt") {
            EXPECT_EQ(info.size, 2u);
        }
    } while ((result = fs->findNext(handle, &info, false)) == FS_OK);
    EXPECT_EQ(result, FS_ERR_NO_MORE_ENTRIES);
    // The end of a listing is stored in the record, so asking again gives the same answer rather
    // than starting over.
    EXPECT_EQ(fs->findNext(handle, &info, false), FS_ERR_NO_MORE_ENTRIES);
    EXPECT_EQ(seen, (std::set<std::string>{"T:/list/./", "T:/list/../", "T:/list/a.txt",
                                           "T:/list/b.txt", "T:/list/c.bin", "T:/list/sub/"}));
    // A listing handle is refused by close and must go to findClose. The call gets a copy, so the
    // real handle is intact for the checks that follow.
    FileHandle copy = handle;
    EXPECT_EQ(fs->close(&copy, false), FS_ERR_WRONG_KIND);
    char byte;
    // A stored error is reported before the kind of the record is looked at, so the read first
    // returns the end of the listing. Once clearError has removed it, the same read fails for
    // being made on a listing.
    EXPECT_EQ(fs->read(handle, &byte, 1, nullptr, false), FS_ERR_NO_MORE_ENTRIES);  // stored
    EXPECT_EQ(fs->clearError(handle), FS_OK);
    EXPECT_EQ(fs->read(handle, &byte, 1, nullptr, false), FS_ERR_WRONG_KIND);
    EXPECT_EQ(fs->getHandleInfo(handle, &info), FS_ERR_WRONG_KIND);
    EXPECT_EQ(fs->findClose(&handle, false), FS_OK);
    EXPECT_EQ(handle, 0u);

    // A pattern, a relative one, and the failures (no record is kept by them).
    ASSERT_EQ(fs->changeDirectory("T:/list"), FS_OK);
    ASSERT_EQ(fs->findFirst("*.txt", 0, 2, &info, &handle, false), FS_OK);
    std::string first = info.path;
    ASSERT_EQ(fs->findNext(handle, &info, false), FS_OK);
    EXPECT_EQ((std::set<std::string>{first, info.path}),
              (std::set<std::string>{"T:/list/a.txt", "T:/list/b.txt"}));
    // abortFind gives the record back but cannot clear the caller's variable; the old value is
    // refused from then on.
    EXPECT_EQ(fs->abortFind(handle), FS_OK);
    EXPECT_EQ(fs->findNext(handle, &info, false), FS_ERR_INVALID_HANDLE);
    EXPECT_EQ(fs->findFirst("T:/list/", 0, 2, &info, &handle, false), FS_ERR_BAD_PATH);
    EXPECT_EQ(fs->findFirst("T:/none/*", 0, 2, &info, &handle, false), FS_ERR_SYSTEM);
    // A pattern that matches nothing in a folder is FS_ERR_SYSTEM from the device, while a listing
    // of mounts reports FS_ERR_NO_MORE_ENTRIES for the same situation.
    EXPECT_EQ(fs->findFirst("T:/list/*.none", 0, 2, &info, &handle, false), FS_ERR_SYSTEM);
    FileHandle all[5];
    // Five listings at once need every record, so one kept by the failures above would make this
    // loop fail. They start without waiting, and each must be waited for before its state is known
    // to be idle.
    for (FileHandle& h : all) {
        ASSERT_EQ(fs->findFirst("T:/list/a*", 0, 2, &info, &h, true), FS_OK);
    }
    for (FileHandle& h : all) {
        int state = 0;
        EXPECT_EQ(fs->waitForCompletion(h, &state), FS_OK);
        EXPECT_EQ(state, FS_STATE_IDLE);
        EXPECT_EQ(fs->findClose(&h, false), FS_OK);
    }
}

TEST(FileOpsSlashNames, ListingOfTheMounts) {
    TempDrive drive('T', win32::DRIVE_FIXED);
    FileSystemInBlock fs(S_FILE_SYSTEM_CONFIG{0x10006, 3, 4, 0, 0, 0});
    ASSERT_EQ(fs.result, FS_OK);
    for (const char* name : {"/alpha", "/beta", "/al/x"}) ASSERT_EQ(fs->mount("T:", name), FS_OK);
    // Collects the names in the order returned, because for mounts the order is part of what is
    // tested.
    auto list = [&](const char* pattern) {
        std::vector<std::string> names;
        S_FILE_INFO info;
        FileHandle handle = 0;
        int result = fs->findFirst(pattern, 0, 2, &info, &handle, false);
        while (result == FS_OK) {
            EXPECT_EQ(info.kind, 2u);
            EXPECT_EQ(info.driveKind, 0u);
            names.push_back(info.path);
            result = fs->findNext(handle, &info, false);
        }
        EXPECT_EQ(result, FS_ERR_NO_MORE_ENTRIES);
        // When no mount matches, findFirst fails before it gives out a handle, so there is nothing
        // to close. After one match or more the handle is still open even though the listing has
        // ended.
        if (handle != 0) {
            EXPECT_EQ(fs->findClose(&handle, false), FS_OK);
        }
        return names;
    };
    // The most recently mounted name comes first: /al/x was mounted last and /alpha first.
    EXPECT_EQ(list("/*"), (std::vector<std::string>{"/al/x", "/beta", "/alpha"}));
    EXPECT_EQ(list("/AL*"), (std::vector<std::string>{"/al/x", "/alpha"}));
    EXPECT_EQ(list("?eta"), (std::vector<std::string>{"/beta"}));  // relative to the root
    EXPECT_EQ(list("/gamma"), std::vector<std::string>{});
    S_FILE_INFO info;
    FileHandle handle = 0;
    EXPECT_EQ(fs->findFirst("/", 0, 2, &info, &handle, false), FS_ERR_BAD_PATH);
}

TEST_F(FileOps, NativePathsOutsideTheMounts) {
    drive.put("native/n.bin", "native");
    FileHandle handle = 0;
    // Without permission an unmounted path is refused; flag 0x1000 takes it as native.
    EXPECT_EQ(fs->open("Q:/x", FS_OPEN_READ, 2, &handle, 0, false), FS_ERR_BAD_PATH);
    EXPECT_EQ(
        fs->open("T:\\native\\n.bin", FS_OPEN_READ | FS_OPEN_NATIVE_PATH, 2, &handle, 0, false),
        FS_OK);
    S_FILE_INFO info;
    ASSERT_EQ(fs->getHandleInfo(handle, &info), FS_OK);
    // The path was opened with backslashes and is reported with forward slashes, in the same form
    // as a path under a mount.
    EXPECT_EQ(std::string(info.path), "T:/native/n.bin");
    EXPECT_EQ(fs->getSize(handle), 6u);
    // The mount is not busy with a native file.
    EXPECT_EQ(fs->unmount("T:"), FS_OK);
    EXPECT_EQ(fs->close(&handle, false), FS_OK);

    // With the native-paths flag the fallback is automatic, unless 0x2000 forbids it.
    FileSystemInBlock open(S_FILE_SYSTEM_CONFIG{0x40002, 2, 1, 0, 0, 0});
    ASSERT_EQ(open.result, FS_OK);
    ASSERT_EQ(open->open("T:/native/n.bin", FS_OPEN_READ, 2, &handle, 0, false), FS_OK);
    EXPECT_EQ(open->close(&handle, false), FS_OK);
    EXPECT_EQ(open->open("T:/native/n.bin", FS_OPEN_READ | FS_OPEN_NO_NATIVE_FALLBACK, 2, &handle,
                         0, false),
              FS_ERR_BAD_PATH);
    ASSERT_EQ(open->findFirst("T:\\native\\*", 0, 2, &info, &handle, false), FS_OK);
    // Only the first 10 characters, "T:/native/", are compared, because the first entry may be any
    // of the folder's, the dot entries included.
    EXPECT_EQ(std::string(info.path).substr(0, 10), "T:/native/");
    EXPECT_EQ(open->abortFind(handle), FS_OK);
    EXPECT_EQ(open->open("\\\\server\\share\\x", FS_OPEN_READ, 2, &handle, 0, false),
              FS_ERR_BAD_PATH);  // no remote device
}

// These are shared by the whole test program and are atomic because the hook runs wherever the
// native transfer does, which need not be the test's thread. A test has to set or reset what it
// uses.
std::atomic<int> g_reads{0};
std::atomic<bool> g_failReads{false};
std::atomic<bool> g_failWrites{false};

// Called for each native transfer while installed. The return value is the error to inject, 0 for
// none, and allow is how many bytes still get through before a failing transfer stops: 100 for a
// write, none for a read.
win32::DWORD countReads(bool write, win32::HANDLE, win32::DWORD, win32::DWORD* allow) {
    if (write) {
        *allow = 100;
        return g_failWrites ? win32::ERROR_WRITE_FAULT : 0;
    }
    ++g_reads;
    *allow = 0;
    return g_failReads ? win32::ERROR_READ_FAULT : 0;
}

TEST_F(FileOps, BlockCacheServesARepeatedRead) {
    const std::string bytes = pattern(64 * 1024, 7);
    drive.put("cached.bin", bytes);
    ASSERT_NE(fs->blockCache(), nullptr);
    // The hook goes in after the file has been put on the drive, and the counter is reset next,
    // since an earlier test may have left it above zero.
    win32::setFileFaultHook(&countReads);
    g_reads = 0;
    EXPECT_EQ(read("T:/cached.bin", FS_OPEN_READ | FS_OPEN_BLOCK_CACHE), bytes);
    EXPECT_EQ(g_reads, 1);
    EXPECT_EQ(read("T:/cached.bin", FS_OPEN_READ | FS_OPEN_BLOCK_CACHE), bytes);
    EXPECT_EQ(g_reads, 1);  // served from the cache
    // The file's blocks are in the cache by now, but a handle opened without the flag does not use
    // them, so the count rises to 2.
    EXPECT_EQ(read("T:/cached.bin"), bytes);
    EXPECT_EQ(g_reads, 2);  // without the flag the file is read
    // Renaming drops the file's blocks.
    ASSERT_EQ(fs->rename("T:/cached.bin", "moved.bin"), FS_OK);
    // The new file has the old name and the old size, so neither could reveal stale blocks. Only
    // the seed differs, and the third native read proves that the blocks were dropped by the
    // rename.
    drive.put("cached.bin", pattern(64 * 1024, 9));
    EXPECT_EQ(read("T:/cached.bin", FS_OPEN_READ | FS_OPEN_BLOCK_CACHE), pattern(64 * 1024, 9));
    EXPECT_EQ(g_reads, 3);
    // The hook is global; left in place it would act on the files of the tests that run after this
    // one.
    win32::setFileFaultHook(nullptr);
}

TEST_F(FileOps, AFailedReadLosesTheNativeFile) {
    drive.put("f.bin", pattern(1000, 3));
    FileHandle handle = 0;
    ASSERT_EQ(fs->open("T:/f.bin", FS_OPEN_READ, 2, &handle, 0, false), FS_OK);
    char buffer[100];
    g_failReads = true;
    win32::setFileFaultHook(&countReads);
    EXPECT_EQ(fs->read(handle, buffer, 100, nullptr, false), FS_ERR_SYSTEM);
    // The hook is removed before the next reads, so their failures come from the state of the
    // handle and not from a new injected error.
    win32::setFileFaultHook(nullptr);
    g_failReads = false;
    EXPECT_EQ(fs->getState(handle, nullptr), FS_STATE_FAILED);
    EXPECT_EQ(fs->read(handle, buffer, 100, nullptr, false), FS_ERR_SYSTEM);  // stored
    EXPECT_EQ(fs->clearError(handle), FS_OK);
    // Clearing the error makes the record usable again but does not bring back the native file, so
    // the read still fails. Closing the handle and opening the path again is the way to recover.
    EXPECT_EQ(fs->read(handle, buffer, 100, nullptr, false), FS_ERR_SYSTEM);  // file lost
    FileHandle region = 0;
    // The range 0 to 10 would fit the 1000 bytes; the refusal comes from the base having lost its
    // file.
    EXPECT_EQ(fs->openRegion(handle, 0, 10, FS_OPEN_READ, 2, &region), FS_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(fs->close(&handle, false), FS_OK);
    EXPECT_EQ(fs->deleteFile("T:/f.bin"), FS_OK);  // nothing holds it any more

    // A failing write keeps what reached the file and counts it in the position.
    ASSERT_EQ(fs->open("T:/w.bin", FS_OPEN_WRITE | FS_OPEN_CREATE, 2, &handle, 0, false), FS_OK);
    const std::string bytes = pattern(1000, 5);
    g_failWrites = true;
    win32::setFileFaultHook(&countReads);
    // The hook lets 100 of the 1000 bytes through before the error, so position and size both come
    // to 100 even though the call fails.
    EXPECT_EQ(fs->write(handle, bytes.data(), bytes.size(), nullptr, false), FS_ERR_SYSTEM);
    win32::setFileFaultHook(nullptr);
    g_failWrites = false;
    EXPECT_EQ(fs->getPosition(handle), 100u);
    EXPECT_EQ(fs->getSize(handle), 100u);
    EXPECT_EQ(fs->clearError(handle), FS_OK);
    EXPECT_EQ(fs->write(handle, bytes.data(), 10, nullptr, false), FS_ERR_SYSTEM);  // lost
    EXPECT_EQ(fs->close(&handle, false), FS_OK);
    // The second write, made after clearError, must not have added anything: the file holds
    // exactly the first 100 bytes.
    EXPECT_EQ(drive.read("w.bin"), bytes.substr(0, 100));
}

// A save written under a temporary name and moved over the old file: the old file survives
// every failure before the move, and the move leaves no second file and no stale cache.
TEST_F(FileOps, ReplaceFileMovesAWrittenFileOverTheOldOne) {
    const std::string old = pattern(3000, 11);
    drive.put("save/SYSTEM.DAT", old);
    // Looks at the host folder and is true for exactly one entry spelled SYSTEM.DAT, so a leftover
    // temporary file or a target renamed to another letter case both count as failures.
    const auto onlyTheTarget = [&] {
        std::vector<std::string> names;
        for (const auto& e : stdfs::directory_iterator(drive.host() / "save")) {
            names.push_back(e.path().filename().string());
        }
        return names == std::vector<std::string>{"SYSTEM.DAT"};
    };

    // A write failing part-way: the caller drops the temporary file; the old file is whole.
    FileHandle temp = 0;
    ASSERT_EQ(fs->open("T:/save/SYSTEM.tmp", FS_OPEN_WRITE | FS_OPEN_CREATE, 2, &temp, 0, false),
              FS_OK);
    const std::string partial = pattern(3000, 12);
    win32::setFileFaultHook(&countReads);
    g_failWrites = true;
    // The target has not been opened up to here, so a half-written save damages the temporary file
    // and nothing else. That is why a save is written under another name first.
    EXPECT_EQ(fs->write(temp, partial.data(), partial.size(), nullptr, false), FS_ERR_SYSTEM);
    g_failWrites = false;
    win32::setFileFaultHook(nullptr);
    EXPECT_EQ(fs->close(&temp, false), FS_OK);
    EXPECT_EQ(fs->deleteFile("T:/save/SYSTEM.tmp"), FS_OK);
    EXPECT_EQ(drive.read("save/SYSTEM.DAT"), old);
    EXPECT_TRUE(onlyTheTarget());

    // Moves that fail change neither file: no source, a held target, a folder as target.
    EXPECT_EQ(fs->replaceFile("T:/save/none.tmp", "T:/save/SYSTEM.DAT"), FS_ERR_SYSTEM);
    const std::string fresh = pattern(2000, 13);
    ASSERT_EQ(write("T:/save/SYSTEM.tmp", fresh, FS_OPEN_WRITE | FS_OPEN_CREATE), FS_OK);
    FileHandle held = 0;
    // The open handle on the target makes the move fail. A program that replaces a save must close
    // its own handles on the old file before it calls replaceFile.
    ASSERT_EQ(fs->open("T:/save/SYSTEM.DAT", FS_OPEN_READ, 2, &held, 0, false), FS_OK);
    EXPECT_EQ(fs->replaceFile("T:/save/SYSTEM.tmp", "T:/save/SYSTEM.DAT"), FS_ERR_SYSTEM);
    EXPECT_EQ(fs->close(&held, false), FS_OK);
    stdfs::create_directories(drive.host() / "save" / "dir");
    EXPECT_EQ(fs->replaceFile("T:/save/SYSTEM.tmp", "T:/save/dir"), FS_ERR_SYSTEM);
    stdfs::remove(drive.host() / "save" / "dir");
    // Three moves have failed by now. Both files must be whole, as the caller still needs the
    // temporary one to try the move again.
    EXPECT_EQ(drive.read("save/SYSTEM.DAT"), old);
    EXPECT_EQ(drive.read("save/SYSTEM.tmp"), fresh);

    // The plain rename never replaces; replaceFile does, and a cached read of the target sees
    // the new bytes.
    EXPECT_EQ(read("T:/save/SYSTEM.DAT", FS_OPEN_READ | FS_OPEN_BLOCK_CACHE), old);
    EXPECT_EQ(fs->rename("T:/save/SYSTEM.tmp", "SYSTEM.DAT"), FS_ERR_ALREADY_EXISTS);
    ASSERT_EQ(fs->replaceFile("T:/save/SYSTEM.tmp", "T:/save/SYSTEM.DAT"), FS_OK);
    EXPECT_TRUE(onlyTheTarget());
    EXPECT_EQ(drive.read("save/SYSTEM.DAT"), fresh);
    EXPECT_EQ(read("T:/save/SYSTEM.DAT", FS_OPEN_READ | FS_OPEN_BLOCK_CACHE), fresh);

    // A target named in another letter case is the same file, not a second one.
    ASSERT_EQ(write("T:/save/SYSTEM.tmp", old, FS_OPEN_WRITE | FS_OPEN_CREATE), FS_OK);
    // The target is spelled in lower case, yet the folder must still hold one entry, with its
    // original spelling SYSTEM.DAT and the bytes just moved.
    ASSERT_EQ(fs->replaceFile("T:/save/SYSTEM.tmp", "T:/save/system.dat"), FS_OK);
    EXPECT_TRUE(onlyTheTarget());
    EXPECT_EQ(drive.read("save/SYSTEM.DAT"), old);

    // With nothing to replace it is a plain move.
    ASSERT_EQ(write("T:/save/USER.tmp", "user", FS_OPEN_WRITE | FS_OPEN_CREATE), FS_OK);
    // A first save has no old file, so callers can use the same call without checking whether the
    // target exists.
    ASSERT_EQ(fs->replaceFile("T:/save/USER.tmp", "T:/save/USER.DAT"), FS_OK);
    EXPECT_EQ(drive.read("save/USER.DAT"), "user");
    EXPECT_FALSE(stdfs::exists(drive.host() / "save" / "USER.tmp"));
}

}  // namespace
}  // namespace mgfx
