// File handles: dispositions, sharing, transfers with and without offsets, times, faults.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "platform/win32/win32_files_test_support.h"

namespace win32 {
namespace {

// Runs the Win32 file calls on real host files and checks many results from both sides, through
// the handle and through the host's own view of the same file. Tables drive the dispositions,
// refused opens and sharing rules, while the other tests follow a handle through transfers, faults
// and time changes. GetLastError has to be read right after the call it belongs to, because a
// later call may replace it. The fault test and its hook share g_plan, which must be filled in
// before each transfer.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr DWORD kReadWrite = GENERIC_READ | GENERIC_WRITE;

// Failure comes back as INVALID_HANDLE_VALUE, not null, so callers compare with that. The name
// hides the host's open inside this namespace.
HANDLE open(const std::string& path, DWORD access, DWORD share, DWORD disposition) {
    return CreateFileA(path.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

// Splits a 64-bit offset into its two halves: 5 GiB, 0x140000000, becomes Offset 0x40000000 and
// OffsetHigh 1.
OVERLAPPED at(std::uint64_t offset) {
    return OVERLAPPED{static_cast<DWORD>(offset), static_cast<DWORD>(offset >> 32), nullptr};
}

// Reads at the file pointer when where is null. A short read counts as success, and the string is
// cut to the bytes delivered. The odd starting count makes a call that never sets it show up as a
// wrong length.
std::string readAll(HANDLE file, DWORD size, OVERLAPPED* where = nullptr) {
    std::string bytes(size, '\0');
    DWORD read = 0xDEAD;
    EXPECT_TRUE(ReadFile(file, bytes.data(), size, &read, where));
    bytes.resize(read);
    return bytes;
}

using FileHandles = FilesTest;

// The last error is checked for successful opens too, since ERROR_ALREADY_EXISTS is how
// CREATE_ALWAYS and OPEN_ALWAYS say that the file was there before.
struct DispositionCase {
    DWORD disposition;
    bool exists;
    bool opens;
    DWORD lastError;
    const char* contentsAfter;  // null: no file
};

TEST_F(FileHandles, DispositionsFollowThePlatform) {
    // Each of the five dispositions appears twice, first without the file and then with it holding
    // "old".
    const DispositionCase cases[] = {
        {CREATE_NEW, false, true, ERROR_SUCCESS, ""},
        {CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
        {CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
        {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
        {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
        {OPEN_EXISTING, true, true, ERROR_SUCCESS, "old"},
        {OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
        {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
        {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
        {TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""},
    };
    int n = 0;
    for (const DispositionCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "disposition " << c.disposition << " exists " << c.exists);
        // A new name for each row, so a file left by an earlier row cannot change what exists
        // means.
        const std::string name = "f" + std::to_string(n++) + ".bin";
        if (c.exists) writeHost(name, "old");
        // A value no row expects, so the ERROR_SUCCESS rows prove that a plain successful open
        // resets the error.
        SetLastError(12345);
        HANDLE file = open(native(name), GENERIC_WRITE, 0, c.disposition);
        EXPECT_EQ(file != INVALID_HANDLE_VALUE, c.opens);
        EXPECT_EQ(GetLastError(), c.lastError);
        if (file != INVALID_HANDLE_VALUE) {
            EXPECT_TRUE(CloseHandle(file));
        }
        EXPECT_EQ(hostExists(name), c.contentsAfter != nullptr);
        if (c.contentsAfter != nullptr) {
            EXPECT_EQ(readHost(name), c.contentsAfter);
        }
    }
}

TEST_F(FileHandles, RefusedOpens) {
    writeHost("a.txt", "abc");
    std::filesystem::create_directory(host("dir"));
    // The rows group by cause. Truncating needs write access, and 0 and 6 lie just outside the
    // valid dispositions 1 to 5. A missing parent, or a file used as one, is a path error, while
    // opening a directory as a file is an access error. Wildcards are not valid in a name.
    struct Case {
        std::string path;
        DWORD access;
        DWORD disposition;
        DWORD error;
    } const cases[] = {
        {native("a.txt"), GENERIC_READ, TRUNCATE_EXISTING, ERROR_INVALID_PARAMETER},
        {native("a.txt"), GENERIC_READ, 0, ERROR_INVALID_PARAMETER},
        {native("a.txt"), GENERIC_READ, 6, ERROR_INVALID_PARAMETER},
        {native("missing\\a.txt"), GENERIC_WRITE, CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
        {native("a.txt\\b.txt"), GENERIC_WRITE, CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
        {native("dir"), GENERIC_READ, OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {native("dir"), GENERIC_WRITE, CREATE_ALWAYS, ERROR_ACCESS_DENIED},
        {native("x*.txt"), GENERIC_WRITE, CREATE_ALWAYS, ERROR_INVALID_NAME},
        {"R:\\a.txt", GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
        {"\\\\server\\share\\a.txt", GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
        {"", GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Clears the previous row's error, so a match can only come from this open.
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(open(c.path, c.access, 0, c.disposition), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), c.error);
    }
    // None of the refused opens, the truncating one included, touched the contents.
    EXPECT_EQ(readHost("a.txt"), "abc");
    EXPECT_EQ(CreateFileA(nullptr, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
}

TEST_F(FileHandles, PointerAndOffsetTransfers) {
    HANDLE file = open(native("t.bin"), kReadWrite, 0, CREATE_NEW);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(file, "hello ", 6, &written, nullptr));
    EXPECT_EQ(written, 6u);
    EXPECT_TRUE(WriteFile(file, "world", 5, &written, nullptr));  // continues at the pointer
    EXPECT_EQ(readHost("t.bin"), "hello world");

    OVERLAPPED start = at(0);
    // The pointer stood at 11 after the two writes. This read takes bytes 0 to 4 and leaves it at
    // 5, so the next ones take 5 to 7 and then 8 to 10.
    EXPECT_EQ(readAll(file, 5, &start), "hello");
    EXPECT_EQ(readAll(file, 3), " wo");    // the pointer ends after the bytes an offset read moved
    EXPECT_EQ(readAll(file, 100), "rld");  // past the end: fewer bytes, still success
    EXPECT_EQ(readAll(file, 100), "");     // at the end: none

    OVERLAPPED middle = at(6);
    EXPECT_TRUE(WriteFile(file, "W", 1, &written, &middle));
    OVERLAPPED beyond = at(20);
    EXPECT_EQ(readAll(file, 4, &beyond), "");
    EXPECT_TRUE(WriteFile(file, "!", 1, &written, &beyond));  // a gap reads as zeros
    // The 11 bytes of text, zeros at offsets 11 to 19, then the mark at 20, which makes 21 bytes.
    EXPECT_EQ(readHost("t.bin"), std::string("hello World") + std::string(9, '\0') + "!");
    LONGLONG size = 0;
    EXPECT_TRUE(GetFileSizeEx(file, &size));
    EXPECT_EQ(size, 21);
    // A null buffer is accepted when the length is 0; the count is still written, going from 1 to
    // 0.
    EXPECT_TRUE(WriteFile(file, nullptr, 0, &written, nullptr));
    EXPECT_EQ(written, 0u);
    EXPECT_TRUE(CloseHandle(file));
}

TEST_F(FileHandles, OffsetsBeyondFourGigabytes) {
    HANDLE file = open(native("sparse.bin"), kReadWrite, 0, CREATE_NEW);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // The ull suffix matters, as 5 << 30 overflows a 32-bit int.
    const std::uint64_t fiveGiB = 5ull << 30;
    OVERLAPPED where = at(fiveGiB);
    EXPECT_EQ(where.OffsetHigh, 1u);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file, "x", 1, &written, &where));
    EXPECT_EQ(written, 1u);
    LONGLONG size = 0;
    EXPECT_TRUE(GetFileSizeEx(file, &size));
    EXPECT_EQ(static_cast<std::uint64_t>(size), fiveGiB + 1);
    OVERLAPPED before = at(fiveGiB - 1);
    // Four bytes are asked for but two remain, the last zero of the gap and the x. The explicit
    // length 2 keeps the string from ending at its leading zero.
    EXPECT_EQ(readAll(file, 4, &before), std::string("\0x", 2));
    // This is offset 1 GiB, where the x would have landed had the high half been dropped.
    OVERLAPPED low = at(fiveGiB & 0xFFFFFFFFu);  // the offset cut to 32 bits holds nothing
    EXPECT_EQ(readAll(file, 1, &low), std::string(1, '\0'));
    EXPECT_TRUE(CloseHandle(file));

    EXPECT_EQ(std::filesystem::file_size(host("sparse.bin")), fiveGiB + 1);
    // Reads the byte back without the Win32 calls, so a mistake made alike in writing and reading
    // would still show. The leading :: is needed to get past the helper named open.
    const int fd = ::open(host("sparse.bin").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    char byte = 0;
    EXPECT_EQ(::pread(fd, &byte, 1, static_cast<off_t>(fiveGiB)), 1);
    EXPECT_EQ(byte, 'x');
    ::close(fd);
}

TEST_F(FileHandles, TransfersNeedTheRightAccessAndALiveHandle) {
    writeHost("a.txt", "abc");
    // Both handles share reading and writing, otherwise the second open would be refused.
    HANDLE reader = open(native("a.txt"), GENERIC_READ, kShareAll, OPEN_EXISTING);
    HANDLE writer = open(native("a.txt"), GENERIC_WRITE, kShareAll, OPEN_EXISTING);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    char buffer[4];
    // Not zero, so the check below proves that a refused transfer resets the count.
    DWORD moved = 7;
    EXPECT_FALSE(WriteFile(reader, "z", 1, &moved, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(moved, 0u);
    EXPECT_FALSE(ReadFile(writer, buffer, 1, &moved, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // Flushing needs write access, like WriteFile.
    EXPECT_FALSE(FlushFileBuffers(reader));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(FlushFileBuffers(writer));
    EXPECT_EQ(readHost("a.txt"), "abc");

    HANDLE event = CreateEventA(TRUE, FALSE, nullptr);
    // The event is a live handle of the wrong kind, and must be refused just like the two values
    // that are no handle at all.
    for (HANDLE bad : {INVALID_HANDLE_VALUE, static_cast<HANDLE>(nullptr), event}) {
        SetLastError(ERROR_SUCCESS);
        EXPECT_FALSE(ReadFile(bad, buffer, 1, &moved, nullptr));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        LONGLONG size;
        EXPECT_FALSE(GetFileSizeEx(bad, &size));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    }
    EXPECT_TRUE(CloseHandle(event));
    EXPECT_TRUE(CloseHandle(reader));
    EXPECT_TRUE(CloseHandle(writer));
    // Nothing has been opened since the close, so the old value cannot belong to a new handle.
    EXPECT_FALSE(ReadFile(reader, buffer, 1, &moved, nullptr));  // closed
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(CloseHandle(reader));
}

// Two opens are compatible only if each one's share mode permits the other's access. In the third
// row the first handle lets others write, but the second does not let others read, so it is
// refused.
struct SharingCase {
    DWORD firstAccess, firstShare, secondAccess, secondShare;
    bool allowed;
};

TEST_F(FileHandles, SharingBetweenHandlesOfTheProcess) {
    writeHost("Shared.dat", "data");
    const SharingCase cases[] = {
        {GENERIC_READ, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ, true},
        {GENERIC_READ, FILE_SHARE_READ, GENERIC_WRITE, kShareAll, false},
        {GENERIC_READ, kShareAll, GENERIC_WRITE, FILE_SHARE_WRITE, false},  // first reads
        {GENERIC_READ, kShareAll, GENERIC_WRITE, kShareAll, true},
        {GENERIC_WRITE, 0, GENERIC_READ, kShareAll, false},
        {GENERIC_WRITE, FILE_SHARE_WRITE, GENERIC_WRITE, FILE_SHARE_WRITE, true},
        {kReadWrite, kShareAll, kReadWrite, kShareAll, true},
        {kReadWrite, kShareAll, GENERIC_READ, FILE_SHARE_READ, false},  // first writes
        {GENERIC_WRITE, 0, 0, 0, true},  // no access: attribute queries never conflict
        {0, 0, kReadWrite, 0, true},
    };
    // The same file under three spellings: exact, other case, and through drive Q:.
    const std::string names[] = {native("Shared.dat"), native("SHARED.DAT"), "q:/shared.dat"};
    int n = 0;
    for (const SharingCase& c : cases) {
        SCOPED_TRACE(n);
        // The two opens always use different spellings; row 2, for example, pairs the drive path
        // with the exact name. Conflicts must therefore be found by file and not by path text.
        HANDLE first = open(names[n % 3], c.firstAccess, c.firstShare, OPEN_EXISTING);
        ASSERT_NE(first, INVALID_HANDLE_VALUE);
        SetLastError(ERROR_SUCCESS);
        HANDLE second = open(names[(n + 1) % 3], c.secondAccess, c.secondShare, OPEN_EXISTING);
        EXPECT_EQ(second != INVALID_HANDLE_VALUE, c.allowed);
        if (second != INVALID_HANDLE_VALUE) {
            EXPECT_TRUE(CloseHandle(second));
        } else {
            EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
        }
        EXPECT_TRUE(CloseHandle(first));
        // Closed: the file is free again.
        HANDLE exclusive = open(names[0], kReadWrite, 0, OPEN_EXISTING);
        // Sharing nothing while asking for both accesses works only if neither earlier handle left
        // a claim behind.
        EXPECT_NE(exclusive, INVALID_HANDLE_VALUE);
        EXPECT_TRUE(CloseHandle(exclusive));
        ++n;
    }
    EXPECT_EQ(readHost("Shared.dat"), "data");
}

TEST_F(FileHandles, ReplacingAHeldFileCountsAsWriting) {
    writeHost("held.txt", "keep");
    HANDLE reader = open(native("held.txt"), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    // This open asks only to read and shares both reading and writing, so the refusal comes from
    // CREATE_ALWAYS itself: emptying the file is a write, which the reader does not share.
    EXPECT_EQ(open(native("held.txt"), GENERIC_READ, kShareAll, CREATE_ALWAYS),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    EXPECT_EQ(readHost("held.txt"), "keep");

    // Deleting and moving need FILE_SHARE_DELETE from every holder.
    EXPECT_FALSE(DeleteFileA(native("held.txt").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    EXPECT_FALSE(MoveFileA(native("held.txt").c_str(), native("moved.txt").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    EXPECT_TRUE(CloseHandle(reader));

    // kShareAll has no FILE_SHARE_DELETE in it, so the flag is given here by name.
    HANDLE lenient =
        open(native("held.txt"), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, OPEN_EXISTING);
    ASSERT_NE(lenient, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(MoveFileA(native("held.txt").c_str(), native("moved.txt").c_str()));
    EXPECT_EQ(readAll(lenient, 10), "keep");  // the handle follows the file
    EXPECT_TRUE(DeleteFileA(native("moved.txt").c_str()));
    EXPECT_TRUE(CloseHandle(lenient));
    // Checked after the close because on Windows a deleted file's name can last until its last
    // handle is gone.
    EXPECT_FALSE(hostExists("moved.txt"));
}

// error and allow are what the hook answers; the saw fields record what it was called with. Where
// a test checks sawWrite, it presets the opposite value.
struct FaultPlan {
    DWORD error;
    DWORD allow;
    bool sawWrite;
    DWORD sawBytes;
    HANDLE sawFile;
};
// The hook gets no context argument, so the plan reaches it through this global.
FaultPlan g_plan;

// A result other than ERROR_SUCCESS makes the transfer fail after at most *allow bytes.
DWORD faultAfter(bool write, HANDLE file, DWORD bytes, DWORD* allow) {
    g_plan.sawWrite = write;
    g_plan.sawBytes = bytes;
    g_plan.sawFile = file;
    *allow = g_plan.allow;
    return g_plan.error;
}

TEST_F(FileHandles, FaultHookCutsATransferShort) {
    HANDLE file = open(native("f.bin"), kReadWrite, 0, CREATE_NEW);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    setFileFaultHook(&faultAfter);

    g_plan = FaultPlan{ERROR_DISK_FULL, 4, false, 0, nullptr};
    DWORD moved = 0;
    EXPECT_FALSE(WriteFile(file, "0123456789", 10, &moved, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
    // Four of the ten bytes were written before the failure, so the count is meaningful even when
    // the call returns false.
    EXPECT_EQ(moved, 4u);
    EXPECT_TRUE(g_plan.sawWrite);
    EXPECT_EQ(g_plan.sawBytes, 10u);
    EXPECT_EQ(g_plan.sawFile, file);
    EXPECT_EQ(readHost("f.bin"), "0123");

    // With ERROR_SUCCESS the allowance of 0 is ignored and all six bytes go through.
    g_plan = FaultPlan{ERROR_SUCCESS, 0, false, 0, nullptr};  // no fault: the whole transfer
    OVERLAPPED end = at(4);
    EXPECT_TRUE(WriteFile(file, "456789", 6, &moved, &end));
    EXPECT_EQ(moved, 6u);

    g_plan = FaultPlan{ERROR_READ_FAULT, 3, true, 0, nullptr};
    char buffer[10] = {};
    OVERLAPPED start = at(0);
    EXPECT_FALSE(ReadFile(file, buffer, 10, &moved, &start));
    EXPECT_EQ(GetLastError(), ERROR_READ_FAULT);
    EXPECT_EQ(moved, 3u);
    EXPECT_FALSE(g_plan.sawWrite);
    EXPECT_EQ(std::string(buffer, 3), "012");

    // An allowance above the request is cut to the request: 1000 becomes 10, and the call still
    // fails.
    g_plan = FaultPlan{ERROR_READ_FAULT, 1000, true, 0, nullptr};  // more than asked for
    EXPECT_FALSE(ReadFile(file, buffer, 10, &moved, &start));
    EXPECT_EQ(moved, 10u);
    // The hook would otherwise go on answering transfers after this test.
    setFileFaultHook(nullptr);
    EXPECT_TRUE(CloseHandle(file));
}

TEST_F(FileHandles, TimesComeFromTheHostAndCanBeSet) {
    writeHost("t.txt", "x");
    HANDLE file = open(native("t.txt"), kReadWrite, 0, OPEN_EXISTING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // Made and written at once: creation (birth or change time) and last write agree.
    FILETIME created{}, firstWrite{};
    ASSERT_TRUE(GetFileTime(file, &created, nullptr, &firstWrite));
    // Joins the two halves into one count of 100 ns steps. It is signed so that the difference
    // below may be negative; 600,000,000 steps are 60 seconds.
    const auto ticks = [](const FILETIME& t) {
        return static_cast<LONGLONG>(std::uint64_t{t.dwHighDateTime} << 32 | t.dwLowDateTime);
    };
    EXPECT_GT(ticks(created), 0);
    EXPECT_LT(std::abs(ticks(created) - ticks(firstWrite)), 600'000'000);  // a minute

    // The third field is the day of the week, which the conversion ignores, so the 0 there need
    // not match the date.
    SYSTEMTIME when{2001, 2, 0, 3, 4, 5, 6, 789};
    FILETIME written{}, accessed{};
    ASSERT_TRUE(SystemTimeToFileTime(&when, &written));
    written.dwLowDateTime += 1234;  // 100 ns steps survive the host's nanoseconds
    // A different year for the access time, so that mixing up the two times would be noticed.
    when.wYear = 1999;
    ASSERT_TRUE(SystemTimeToFileTime(&when, &accessed));
    EXPECT_TRUE(SetFileTime(file, nullptr, &accessed, &written));

    FILETIME seenAccess{}, seenWrite{};
    EXPECT_TRUE(GetFileTime(file, nullptr, &seenAccess, &seenWrite));
    EXPECT_EQ(seenWrite.dwLowDateTime, written.dwLowDateTime);
    EXPECT_EQ(seenWrite.dwHighDateTime, written.dwHighDateTime);
    EXPECT_EQ(seenAccess.dwHighDateTime, accessed.dwHighDateTime);
    EXPECT_EQ(seenAccess.dwLowDateTime, accessed.dwLowDateTime);
    struct stat st {};
    ASSERT_EQ(::stat(host("t.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 981173106);  // 2001-02-03 04:05:06 UTC
    // 789 ms is 789,000,000 ns, and the 1234 added steps of 100 ns bring 123,400 more.
    EXPECT_EQ(st.st_mtim.tv_nsec, 789'123'400);

    // Null and zero times leave the times alone.
    const FILETIME zero{0, 0};
    EXPECT_TRUE(SetFileTime(file, &zero, nullptr, &zero));
    FILETIME again{};
    EXPECT_TRUE(GetFileTime(file, nullptr, nullptr, &again));
    EXPECT_EQ(again.dwLowDateTime, written.dwLowDateTime);
    EXPECT_TRUE(CloseHandle(file));

    HANDLE reader = open(native("t.txt"), GENERIC_READ, 0, OPEN_EXISTING);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    // Setting times needs write access, even on a file nobody else holds.
    EXPECT_FALSE(SetFileTime(reader, nullptr, nullptr, &written));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(CloseHandle(reader));

    // A handle without access still answers size and times.
    HANDLE query = open(native("t.txt"), 0, 0, OPEN_EXISTING);
    ASSERT_NE(query, INVALID_HANDLE_VALUE);
    LONGLONG size = 0;
    EXPECT_TRUE(GetFileSizeEx(query, &size));
    EXPECT_EQ(size, 1);
    EXPECT_TRUE(GetFileTime(query, nullptr, nullptr, &again));
    EXPECT_EQ(again.dwLowDateTime, written.dwLowDateTime);
    char byte;
    DWORD moved;
    // Asking for no access gives no right to the contents, though size and times were answered.
    EXPECT_FALSE(ReadFile(query, &byte, 1, &moved, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(CloseHandle(query));
}

TEST(Win32LastError, IsKeptPerThread) {
    SetLastError(ERROR_DISK_FULL);
    DWORD seen = 0;
    std::thread other([&seen] {
        seen = GetLastError();
        SetLastError(ERROR_SHARING_VIOLATION);
    });
    other.join();
    // A new thread starts with no error and does not inherit the one set before it was started.
    EXPECT_EQ(seen, ERROR_SUCCESS);
    // The value the other thread set stayed with that thread.
    EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
}

}  // namespace
}  // namespace win32
