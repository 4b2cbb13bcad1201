// Handle life on real files: validation of stale and foreign handles, the handle limit, open
// refusals, reads at the end, seeks, regions, cancel on an idle handle and suspended files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "system/fs/file_system_records.h"
#include "system/fs/file_test_support.h"

namespace mgfx {
namespace {

using fstest::FileSystemInBlock;
using fstest::TempDrive;

// Byte i is i * 7 + 3 cut to a char, so the start is 3, 10, 17. As 7 is odd, 256 neighbouring
// bytes all differ and then the run repeats: a read from a wrong offset shows up unless it is off
// by a multiple of 256.
std::string pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + 3);
    return bytes;
}

// Each test gets new drives, a new file system and the same 1000 bytes on both drives. Members are
// destroyed in reverse order, so fs goes first, while the folders behind its mounts still exist;
// keep it declared last.
class FileHandles : public ::testing::Test {
protected:
    // The ASSERT lines matter here: a fatal failure in SetUp makes gtest skip the test body, so no
    // test runs on a file system that did not start or lacks a mount.
    void SetUp() override {
        ASSERT_EQ(fs.result, FS_OK);
        ASSERT_EQ(fs->mount("T:", "T:"), FS_OK);
        ASSERT_EQ(fs->mount("R:", "R:"), FS_OK);
        drive.put("data.bin", data);
        disc.put("disc.bin", data);
    }
    // EXPECT is used because ASSERT cannot return from a function that yields a value. A refused
    // open is therefore reported as a failure, and the caller goes on with whatever open left in
    // the handle, which starts as 0.
    FileHandle openData(std::uint32_t flags = FS_OPEN_READ) {
        FileHandle handle = 0;
        EXPECT_EQ(fs->open("T:/data.bin", flags, 2, &handle, 0, false), FS_OK);
        return handle;
    }

    const std::string data = pattern(1000);
    TempDrive drive{'T', win32::DRIVE_FIXED};
    TempDrive disc{'R', win32::DRIVE_CDROM};
    // The 5 is the handle limit that the limit test and the leak check in OpenRefusals count on;
    // changing it means changing their arrays.
    FileSystemInBlock fs{S_FILE_SYSTEM_CONFIG{FS_FLAG_LOCAL | FS_FLAG_CDROM, 5, 2, 0, 0, 0}};
};

TEST_F(FileHandles, StaleAndForeignHandlesAreRefused) {
    // A file system with a single record forces the second open to take the record the first one
    // gave back. With more records the stale handle might name a record that is simply free, which
    // is an easier case to refuse.
    FileSystemInBlock one(S_FILE_SYSTEM_CONFIG{FS_FLAG_LOCAL, 1, 1, 0, 0, 0});
    ASSERT_EQ(one->mount("T:", "T:"), FS_OK);
    FileHandle first = 0;
    ASSERT_EQ(one->open("T:/data.bin", FS_OPEN_READ, 2, &first, 0, false), FS_OK);
    const FileHandle stale = first;
    ASSERT_EQ(one->close(&first, false), FS_OK);
    EXPECT_EQ(first, 0u);
    FileHandle second = 0;
    ASSERT_EQ(one->open("T:/data.bin", FS_OPEN_READ, 2, &second, 0, false), FS_OK);
    // The only record is reused; the old handle names it but is no longer its handle.
    EXPECT_EQ((stale >> 3) & ~FileHandle{7}, (second >> 3) & ~FileHandle{7});
    // Shifting right by 3 and masking with ~7 leaves the record address, so equal results above
    // mean the same record. The handles must still differ in the bits that were dropped, since
    // that difference is what exposes a stale handle.
    EXPECT_NE(stale, second);

    char byte;
    FileHandle copy = stale;
    const FileHandle foreign = openData();
    // The address of the first record lets the test build handles whose decoded address is a whole
    // record outside the table, on either side. A check of the alignment alone would let these two
    // through.
    const FileHandle table = reinterpret_cast<std::uintptr_t>(FileSystemAccess::requests(one.fs));
    const FileHandle garbage[] = {
        stale,
        0,
        12345,
        ~FileHandle{0},
        second ^ 1,                           // other sequence number
        second + (1 << 3),                    // decodes one byte into the record
        (table + sizeof(CFileRequest)) << 3,  // one past the table
        (table - sizeof(CFileRequest)) << 3,  // before it
        foreign,                              // a record of another file system
    };
    // The queries have no error code to give, so they answer with neutral values: state 0,
    // priority 2, size 0. Priority 2 is also what the live handle was opened with, so that value
    // alone does not tell a good handle from a bad one.
    for (FileHandle handle : garbage) {
        SCOPED_TRACE(handle);
        EXPECT_EQ(one->read(handle, &byte, 1, nullptr, false), FS_ERR_INVALID_HANDLE);
        EXPECT_EQ(one->getState(handle, nullptr), 0);
        EXPECT_EQ(one->getPriority(handle), 2);
        EXPECT_EQ(one->getSize(handle), 0u);
        EXPECT_EQ(one->seek(handle, 0, 0, nullptr, false), FS_ERR_INVALID_HANDLE);
        EXPECT_EQ(one->deviceIndexOf(handle), -1);
        // A successful close writes 0 through its pointer, so the call gets a copy and the
        // constant table stays as it is.
        copy = handle;
        EXPECT_EQ(one->close(&copy, false), FS_ERR_INVALID_HANDLE);
    }
    // The live handle shares its record with the stale one. Reading the first byte shows that none
    // of the refused reads, seeks and closes moved its position or closed it.
    EXPECT_EQ(one->read(second, &byte, 1, nullptr, false), FS_OK);
    EXPECT_EQ(byte, data[0]);
    EXPECT_EQ(one->deviceIndexOf(second), DEVICE_LOCAL);
    EXPECT_EQ(one->close(&second, false), FS_OK);
}

TEST_F(FileHandles, TheSixthOpenOfFiveHandlesIsRefused) {
    FileHandle handles[5];
    for (FileHandle& handle : handles) handle = openData();
    FileHandle sixth = 0;
    EXPECT_EQ(fs->open("T:/data.bin", FS_OPEN_READ, 2, &sixth, 0, false), FS_ERR_NO_HANDLE);
    S_FILE_INFO info;
    // A listing takes its record from the same pool as files, so findFirst is refused as well once
    // five files are open.
    EXPECT_EQ(fs->findFirst("T:/*", 0, 2, &info, &sixth, false), FS_ERR_NO_HANDLE);
    EXPECT_EQ(sixth, 0u);
    // Giving back a handle from the middle shows that the freed record is found wherever it lies.
    // The close also sets handles[2] to 0, which is why the last loop skips zero entries.
    ASSERT_EQ(fs->close(&handles[2], false), FS_OK);
    EXPECT_EQ(fs->open("T:/data.bin", FS_OPEN_READ, 2, &sixth, 0, false), FS_OK);
    EXPECT_EQ(fs->close(&sixth, false), FS_OK);
    for (FileHandle& handle : handles) {
        if (handle != 0) {
            EXPECT_EQ(fs->close(&handle, false), FS_OK);
        }
    }
}

TEST_F(FileHandles, OpenRefusals) {
    struct Case {
        const char* path;
        std::uint32_t flags;
        int result;
    } cases[] = {
        {"T:/data.bin", 0, FS_ERR_INVALID_ARGUMENT},          // no access bits
        {"R:/disc.bin", FS_OPEN_WRITE, FS_ERR_NOT_WRITABLE},  // CD-ROM
        {"R:/new.bin", FS_OPEN_WRITE | FS_OPEN_CREATE, FS_ERR_NOT_WRITABLE},
        {"T:/missing.bin", FS_OPEN_READ, FS_ERR_SYSTEM},
        {"zz:/x", FS_OPEN_READ, FS_ERR_BAD_PATH},  // no such mount
        {"T:/a//b", FS_OPEN_READ | FS_OPEN_NO_NATIVE_FALLBACK, FS_ERR_BAD_PATH},
        {"Q:\\x.bin", FS_OPEN_READ | FS_OPEN_NATIVE_PATH, FS_ERR_BAD_PATH},  // no such drive
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        FileHandle handle = 0;
        EXPECT_EQ(fs->open(c.path, c.flags, 2, &handle, 0, false), c.result);
        // A refused open leaves the caller's handle at 0, so a later test for a non-zero handle is
        // enough to know whether there is something to close.
        EXPECT_EQ(handle, 0u);
    }
    // The path has 1103 characters. The same path gives two errors below: FS_ERR_TOO_LONG when the
    // native fallback is forbidden, and FS_ERR_BAD_PATH when it is not.
    const std::string tooLong = "T:/" + std::string(1100, 'a');
    FileHandle handle = 0;
    EXPECT_EQ(fs->open(tooLong.c_str(), FS_OPEN_READ, 2, &handle, 0, false), FS_ERR_BAD_PATH);
    EXPECT_EQ(
        fs->open(tooLong.c_str(), FS_OPEN_READ | FS_OPEN_NO_NATIVE_FALLBACK, 2, &handle, 0, false),
        FS_ERR_TOO_LONG);
    // Reading from the CD-ROM works; its close is immediate.
    ASSERT_EQ(fs->open("R:/disc.bin", FS_OPEN_READ, 2, &handle, 0, false), FS_OK);
    EXPECT_EQ(fs->deviceIndexOf(handle), DEVICE_CDROM);
    S_FILE_INFO info;
    ASSERT_EQ(fs->getHandleInfo(handle, &info), FS_OK);
    EXPECT_EQ(info.driveKind, FS_DRIVE_CDROM);
    EXPECT_EQ(std::string(info.path), "R:/disc.bin");
    EXPECT_EQ(info.size, 1000u);
    EXPECT_EQ(fs->close(&handle, true), FS_OK);
    EXPECT_EQ(handle, 0u);
    // A failed open leaves every record free.
    FileHandle handles[5];
    // Opening as many files as there are records is the leak check: had one refusal above kept its
    // record, the fifth open would fail inside openData.
    for (FileHandle& h : handles) h = openData();
    for (FileHandle& h : handles) EXPECT_EQ(fs->close(&h, false), FS_OK);
}

TEST_F(FileHandles, ReadsStopAtTheEnd) {
    FileHandle handle = openData();
    char buffer[400];
    // The odd start value shows whether the call writes the count even when it reads nothing.
    std::uint64_t got = 99;
    // At offset 990 a request for 100 bytes gets 1000 - 990 = 10. Starting at the end or past it
    // is a success with 0 bytes, not an error.
    struct Case {
        std::uint64_t offset;
        std::uint64_t size;
        std::uint64_t expected;
    } cases[] = {{1000, 100, 0}, {5000, 100, 0}, {990, 100, 10}, {0, 0, 0}, {100, 300, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        ASSERT_EQ(fs->readAt(handle, c.offset, buffer, c.size, &got, false), FS_OK);
        EXPECT_EQ(got, c.expected);
        // substr throws for a start past the end, so an offset such as 5000 is replaced by 0; got
        // is 0 there and both sides are empty strings.
        EXPECT_EQ(std::string(buffer, got), data.substr(c.offset < 1000 ? c.offset : 0, got));
        // readAt moves the handle's position too, and does not clamp it: after the read at 5000
        // the position is 5000.
        EXPECT_EQ(fs->getPosition(handle), c.offset + got);
    }
    // Consecutive partial reads continue where the last one ended.
    ASSERT_EQ(fs->seek(handle, 0, 0, nullptr, false), FS_OK);
    std::string whole;
    // The four reads return 300, 300, 300 and 100 bytes, so the last one is cut short by the end
    // of the file and got is left at 100.
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(fs->read(handle, buffer, 300, &got, false), FS_OK);
        whole.append(buffer, got);
    }
    EXPECT_EQ(whole, data);
    EXPECT_EQ(got, 100u);
    EXPECT_EQ(fs->read(handle, buffer, 1, nullptr, false), FS_OK);
    EXPECT_EQ(fs->write(handle, buffer, 1, nullptr, false), FS_ERR_NOT_WRITABLE);
    EXPECT_EQ(fs->flush(handle, false), FS_ERR_NOT_WRITABLE);
    EXPECT_EQ(fs->close(&handle, false), FS_OK);
}

TEST_F(FileHandles, SeekClampsToTheFile) {
    FileHandle handle = openData();
    ASSERT_EQ(fs->seek(handle, 600, 0, nullptr, false), FS_OK);
    // The rows depend on their order, because origin 1 counts from the position the row before
    // left behind. From 0, {610, 1} gives 610 and {10, 1} then gives 620; origin 2 counts from the
    // size, so -5 gives 995. Without beyond, 50 past the end is cut to 1000.
    struct Case {
        std::int64_t offset;
        int origin;
        bool beyond;
        int result;
        std::uint64_t position;
    } cases[] = {
        {-10, 0, false, FS_OK, 0},
        {610, 1, false, FS_OK, 610},
        {10, 1, false, FS_OK, 620},
        {-5, 2, false, FS_OK, 995},
        {50, 2, false, FS_OK, 1000},
        {50, 2, true, FS_OK, 1050},
        {-2000, 1, false, FS_OK, 0},
        {INT64_MAX, 0, true, FS_OK, INT64_MAX},
        {INT64_MAX, 1, true, FS_OK, ~std::uint64_t{0} - 1},
        {0, 3, false, FS_ERR_INVALID_ARGUMENT, ~std::uint64_t{0} - 1},
        {0, -1, false, FS_ERR_INVALID_ARGUMENT, ~std::uint64_t{0} - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        // Twice INT64_MAX is 2^64 - 2, the ~0 - 1 of the table, so the position is unsigned and
        // that sum does not wrap. The two bad origins after it must leave this position alone; the
        // output value is checked for successful seeks only.
        std::uint64_t position = 12345;
        EXPECT_EQ(fs->seek(handle, c.offset, c.origin, &position, c.beyond), c.result);
        EXPECT_EQ(fs->getPosition(handle), c.position);
        if (c.result == FS_OK) {
            EXPECT_EQ(position, c.position);
        }
    }
    char byte;
    std::uint64_t got = 7;
    EXPECT_EQ(fs->read(handle, &byte, 1, &got, false), FS_OK);  // far past the end: nothing
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(fs->cancel(handle, false), FS_ERR_NOTHING_TO_CANCEL);
    // Values on both sides of the range are refused, and the accepted 6 differs from the 2 given
    // at open, so getPriority must return the new value.
    EXPECT_EQ(fs->setPriority(handle, 8), FS_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(fs->setPriority(handle, -1), FS_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(fs->setPriority(handle, 6), FS_OK);
    EXPECT_EQ(fs->getPriority(handle), 6);
    EXPECT_EQ(fs->close(&handle, false), FS_OK);
}

TEST_F(FileHandles, ARegionKeepsTheFileOpenAfterItsBaseCloses) {
    FileHandle base = openData();
    FileHandle region = 0, inner = 0, refused = 0;
    // The range is checked against the size of the base: 900 + 101 is 1001, one byte more than the
    // 1000 there are. The last two rows have a good range and fail by their access flags.
    struct Case {
        std::uint64_t offset, size;
        std::uint32_t flags;
        int result;
    } cases[] = {
        {1000, 1, FS_OPEN_READ, FS_ERR_INVALID_ARGUMENT},   // starts at the end
        {900, 101, FS_OPEN_READ, FS_ERR_INVALID_ARGUMENT},  // ends past it
        {100, 50, 0, FS_ERR_INVALID_ARGUMENT},              // no access
        {100, 50, FS_OPEN_READ | FS_OPEN_WRITE, FS_ERR_NOT_WRITABLE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fs->openRegion(base, c.offset, c.size, c.flags, 2, &refused), c.result);
    }
    EXPECT_EQ(fs->openRegion(base + 1, 0, 1, FS_OPEN_READ, 2, &refused), FS_ERR_INVALID_HANDLE);
    ASSERT_EQ(fs->openRegion(base, 100, 50, FS_OPEN_READ, 2, &region), FS_OK);
    // Inside a region offsets and limits are the region's own: 40 + 11 exceeds its 50 bytes
    // although the file goes on. With size 10 it fits exactly, and inner begins at 100 + 40 = 140
    // of the file.
    EXPECT_EQ(fs->openRegion(region, 40, 11, FS_OPEN_READ, 2, &inner), FS_ERR_INVALID_ARGUMENT);
    ASSERT_EQ(fs->openRegion(region, 40, 10, FS_OPEN_READ, 2, &inner), FS_OK);
    EXPECT_EQ(fs->getSize(region), 50u);

    ASSERT_EQ(fs->close(&base, false), FS_OK);
    // The native file is still open: deleting it fails while the regions hold it.
    EXPECT_EQ(fs->deleteFile("T:/data.bin"), FS_ERR_SYSTEM);
    char buffer[64];
    std::uint64_t got = 0;
    // The buffer takes 64 bytes but the region ends after 50, so a region stops a read just as the
    // end of a file does.
    ASSERT_EQ(fs->read(region, buffer, 64, &got, false), FS_OK);
    EXPECT_EQ(std::string(buffer, got), data.substr(100, 50));
    ASSERT_EQ(fs->readAt(inner, 0, buffer, 64, &got, false), FS_OK);
    EXPECT_EQ(std::string(buffer, got), data.substr(140, 10));
    S_FILE_INFO info;
    ASSERT_EQ(fs->getHandleInfo(region, &info), FS_OK);
    // A region reports an empty path, so code that shows names has to keep the path of the base
    // itself.
    EXPECT_EQ(info.path[0], '\0');
    EXPECT_EQ(fs->write(region, buffer, 1, nullptr, false), FS_ERR_NOT_WRITABLE);
    ASSERT_EQ(fs->close(&region, false), FS_OK);
    ASSERT_EQ(fs->close(&inner, false), FS_OK);
    // The same delete that failed before succeeds once the last region is closed: the native file
    // lives as long as its last user, whichever handle that is.
    EXPECT_EQ(fs->deleteFile("T:/data.bin"), FS_OK);

    // A base opened for writing gives no region.
    FileHandle writable = 0;
    ASSERT_EQ(
        fs->open("T:/w.bin", FS_OPEN_READ | FS_OPEN_WRITE | FS_OPEN_CREATE, 2, &writable, 0, false),
        FS_OK);
    ASSERT_EQ(fs->write(writable, "abc", 3, nullptr, false), FS_OK);
    // The range lies within the three written bytes and the base may be read, so write access to
    // the base is what causes this refusal.
    EXPECT_EQ(fs->openRegion(writable, 0, 1, FS_OPEN_READ, 2, &refused), FS_ERR_NOT_READABLE);
    EXPECT_EQ(fs->close(&writable, false), FS_OK);
}

TEST_F(FileHandles, ASuspendedFileIsReopenedByPath) {
    FileHandle handle = openData();
    FileHandle region = 0;
    ASSERT_EQ(fs->openRegion(handle, 100, 50, FS_OPEN_READ, 2, &region), FS_OK);
    EXPECT_EQ(fs->getOpenState(handle), 0);
    ASSERT_EQ(fs->suspend(handle), FS_OK);
    // The file and its regions wait for a reopen; the native file is closed meanwhile.
    EXPECT_EQ(fs->getOpenState(handle), FS_OPEN_STATE_SUSPENDED);
    EXPECT_EQ(fs->getOpenState(region), FS_OPEN_STATE_SUSPENDED);
    ASSERT_EQ(fs->deleteFile("T:/data.bin"), FS_OK);
    // The reopen goes by path and the file is gone. The failure leaves the handle suspended rather
    // than failed, so the caller can try again once the file is back.
    EXPECT_EQ(fs->reopen(region), FS_ERR_SYSTEM);
    EXPECT_EQ(fs->getOpenState(handle), FS_OPEN_STATE_SUSPENDED);

    drive.put("data.bin", data);
    // Reopening through the region brings back the base as well, since both share one native file.
    // Offset 10 of the region is again byte 110 of the file.
    ASSERT_EQ(fs->reopen(region), FS_OK);
    EXPECT_EQ(fs->getOpenState(handle), 0);
    EXPECT_EQ(fs->reopen(handle), FS_OK);  // nothing to do
    char buffer[64];
    std::uint64_t got = 0;
    ASSERT_EQ(fs->readAt(region, 10, buffer, 20, &got, false), FS_OK);
    EXPECT_EQ(std::string(buffer, got), data.substr(110, 20));

    EXPECT_EQ(fs->getOpenState(handle + 1), FS_ERR_INVALID_HANDLE);
    EXPECT_EQ(fs->suspend(handle + 1), FS_ERR_INVALID_HANDLE);
    FileHandle writable = 0;
    ASSERT_EQ(
        fs->open("T:/w.bin", FS_OPEN_READ | FS_OPEN_WRITE | FS_OPEN_CREATE, 2, &writable, 0, false),
        FS_OK);
    // A file opened for writing cannot be suspended; the refusal has the same code as asking such
    // a file for a region, and the handle can still be closed normally.
    EXPECT_EQ(fs->suspend(writable), FS_ERR_NOT_READABLE);
    EXPECT_EQ(fs->close(&writable, false), FS_OK);
    EXPECT_EQ(fs->close(&region, false), FS_OK);
    EXPECT_EQ(fs->close(&handle, false), FS_OK);
}

}  // namespace
}  // namespace mgfx
