// Stream files: opens by path and memory with their kinds, reads, use counting, and the held
// stream file of the tests.
#include "sound/msnd/msnd_str_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/win32.h"
#include "testing/held_str_file.h"
#include "testing/tone_synth.h"

namespace msnd {
namespace {

// The bytes of a noise tone: content every read can be checked against.
std::vector<std::uint8_t> strFileBytes(std::uint32_t frames) {
    // The noise samples are copied as raw 16-bit values, two bytes each in the host's byte order,
    // so the byte offsets of the tests can fall anywhere in a sample.
    const std::vector<std::int16_t> noise = z64test::seededNoise(frames, 75, 30000);
    std::vector<std::uint8_t> bytes(noise.size() * 2);
    std::memcpy(bytes.data(), noise.data(), bytes.size());
    return bytes;
}

// Turns code page 932 text into UTF-16 for openW. The buffer has one unit per byte plus the
// terminator, which is enough because a character never takes more UTF-16 units than bytes. Length
// -1 converts the terminator too, so it is taken off the count again: "Q:\" with the two-byte name
// and ".zvs" is 9 bytes, gives n = 9 and leaves 8 units. A failed conversion gives an empty
// string.
std::u16string strFileWide(const std::string& text) {
    std::u16string wide(text.size() + 1, u'\0');
    const int n = win32::MultiByteToWideChar(win32::CP_SHIFT_JIS, text.c_str(), -1, wide.data(),
                                             static_cast<int>(wide.size()));
    wide.resize(n > 0 ? static_cast<std::size_t>(n - 1) : 0);
    return wide;
}

// A folder reached as Z:\... and as the test drives Q: (CD-ROM) and R: (network drive).
class StrFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and a counter together keep the folders of parallel test processes and of
        // several tests in one process apart.
        static std::atomic<int> counter{0};
        root_ =
            std::filesystem::temp_directory_path() / ("z64-str-file-" + std::to_string(::getpid()) +
                                                      "-" + std::to_string(counter.fetch_add(1)));
        // Removing a leftover folder comes first, because create_directories answers false when
        // the folder already exists and the assertion would then stop the test.
        std::filesystem::remove_all(root_);
        ASSERT_TRUE(std::filesystem::create_directories(root_));
        // Both letters lead to the same folder, so one file on the host can be opened as different
        // kinds and only the drive type makes the difference.
        win32::setDrive('Q', root_.c_str(), win32::DRIVE_CDROM);
        win32::setDrive('R', root_.c_str(), win32::DRIVE_REMOTE);
        bytes_ = strFileBytes(3000);
        write("music.zvs", bytes_);
        write("\x8B\xC8.zvs", bytes_);  // a code page 932 name
    }
    void TearDown() override {
        // The hook and the drives outlive a single test. Resetting them here also covers a test
        // that a failed ASSERT ended early.
        win32::setFileFaultHook(nullptr);
        win32::setDrive('Q', nullptr, win32::DRIVE_UNKNOWN);
        win32::setDrive('R', nullptr, win32::DRIVE_UNKNOWN);
        std::filesystem::remove_all(root_);
    }
    // Writes a file below the root under its host name and creates the folders on the way,
    // replacing what an earlier call wrote there.
    void write(const std::string& relative, const std::vector<std::uint8_t>& bytes) {
        std::string hostName;
        for (char c : relative) hostName += c == '\\' ? '/' : c;
        // A name with this byte is replaced as a whole, folders included, so a code page 932 name
        // works only directly in the root.
        if (relative.find('\x8B') != std::string::npos) hostName = "\xE6\x9B\xB2.zvs";  // UTF-8
        const std::filesystem::path path = root_ / hostName;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    // Gives the Z: form of a path below the root: root /tmp/x and "music.zvs" become
    // Z:\tmp\x\music.zvs. The relative part is appended unchanged and must already use
    // backslashes.
    std::string native(const std::string& relative) const {
        std::string path = "Z:";
        for (char c : root_.string()) path += c == '/' ? '\\' : c;
        return path + '\\' + relative;
    }

    std::filesystem::path root_;
    std::vector<std::uint8_t> bytes_;
};

// Runs each way of opening through one table and checks result, kind and last error; the cases
// that open go on through refused opens, a read, a close and a second open.
TEST_F(StrFile, OpensGiveTheirKindsAndResults) {
    // A folder chain that takes the full path past 259 characters.
    std::string deep;
    while (native(deep).size() < 270) deep += "deep_folder_name\\";
    // Each round of the loop adds 17 characters, so the folder path ends at 270 or a little more,
    // and the file name puts the full path further past the 260 characters used for finding the
    // drive.
    write(deep + "music.zvs", bytes_);
    const std::uint64_t size = bytes_.size();

    struct Case {
        const char* what;
        // The file is a parameter and not a capture, since the loop makes a new one for each case
        // and calls this a second time after the close.
        std::function<std::int32_t(CMsndStrFile&, std::uint32_t*)> open;
        std::int32_t result;
        std::int32_t kind;
        std::uint32_t lastError;
    };
    const std::string fixed = native("music.zvs");
    const std::string longPath = native(deep + "music.zvs");
    const std::u16string wideFixed = strFileWide(native("\x8B\xC8.zvs"));
    const std::u16string wideCd = strFileWide("Q:\\\x8B\xC8.zvs");
    // The CD-ROM case also takes a lower-case letter, a forward slash and a name in another case,
    // so it depends on the lookup ignoring all three. The missing file and the missing folder
    // differ only in the expected last error.
    const Case cases[] = {
        {"memory block",
         [&](CMsndStrFile& f, std::uint32_t* e) {
             return f.openFromMemory(bytes_.data(), static_cast<std::uint32_t>(size), e);
         },
         0, MSND_STRFILE_MEMORY, 0},
        {"fixed drive",
         [&](CMsndStrFile& f, std::uint32_t* e) { return f.openA(fixed.c_str(), e); }, 0,
         MSND_STRFILE_FIXED, 0},
        {"CD-ROM drive",
         [](CMsndStrFile& f, std::uint32_t* e) { return f.openA("q:/MUSIC.zvs", e); }, 0,
         MSND_STRFILE_CDROM, 0},
        {"network drive",
         [](CMsndStrFile& f, std::uint32_t* e) { return f.openA("R:\\music.zvs", e); }, 0,
         MSND_STRFILE_OTHER, 0},
        {"full path too long for a drive letter form",
         [&](CMsndStrFile& f, std::uint32_t* e) { return f.openA(longPath.c_str(), e); }, 0,
         MSND_STRFILE_OTHER, 0},
        {"UTF-16 path, fixed drive",
         [&](CMsndStrFile& f, std::uint32_t* e) { return f.openW(wideFixed.c_str(), e); }, 0,
         MSND_STRFILE_FIXED, 0},
        {"UTF-16 path, CD-ROM drive",
         [&](CMsndStrFile& f, std::uint32_t* e) { return f.openW(wideCd.c_str(), e); }, 0,
         MSND_STRFILE_CDROM, 0},
        {"null path", [](CMsndStrFile& f, std::uint32_t* e) { return f.openA(nullptr, e); },
         MSND_STRFILE_E_INVALID_ARG, MSND_STRFILE_CLOSED, 0},
        {"null UTF-16 path", [](CMsndStrFile& f, std::uint32_t* e) { return f.openW(nullptr, e); },
         MSND_STRFILE_E_INVALID_ARG, MSND_STRFILE_CLOSED, 0},
        {"null memory",
         [](CMsndStrFile& f, std::uint32_t* e) { return f.openFromMemory(nullptr, 4, e); },
         MSND_STRFILE_E_INVALID_ARG, MSND_STRFILE_CLOSED, 0},
        {"missing file",
         [](CMsndStrFile& f, std::uint32_t* e) { return f.openA("Q:\\none.zvs", e); },
         MSND_STRFILE_E_OPEN_FAILED, MSND_STRFILE_CLOSED, win32::ERROR_FILE_NOT_FOUND},
        {"missing folder, UTF-16",
         [](CMsndStrFile& f, std::uint32_t* e) { return f.openW(u"Q:\\none\\a.zvs", e); },
         MSND_STRFILE_E_OPEN_FAILED, MSND_STRFILE_CLOSED, win32::ERROR_PATH_NOT_FOUND},
        {"a folder", [](CMsndStrFile& f, std::uint32_t* e) { return f.openA("Q:\\", e); },
         MSND_STRFILE_E_OPEN_FAILED, MSND_STRFILE_CLOSED, win32::ERROR_ACCESS_DENIED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMsndStrFile file;
        // Starting from a value no case expects shows that every open writes the last error,
        // including those refused for a null argument, which must leave 0.
        std::uint32_t lastError = 12345;
        EXPECT_EQ(c.open(file, &lastError), c.result);
        EXPECT_EQ(lastError, c.lastError);
        EXPECT_EQ(file.getKind(), c.kind);
        EXPECT_EQ(file.isOpen(), c.kind != MSND_STRFILE_CLOSED);
        EXPECT_EQ(file.isMemory(), c.kind == MSND_STRFILE_MEMORY);
        // A failed open must leave no size behind, just as it leaves the kind closed.
        EXPECT_EQ(file.getSize(), c.result == 0 ? size : 0);
        if (c.result != 0) continue;
        // Open: every further open is refused and leaves the file as it is.
        EXPECT_EQ(file.openA(fixed.c_str(), &lastError), MSND_STRFILE_E_ALREADY_OPEN);
        EXPECT_EQ(file.openW(wideFixed.c_str(), nullptr), MSND_STRFILE_E_ALREADY_OPEN);
        EXPECT_EQ(file.openFromMemory(bytes_.data(), 4, nullptr), MSND_STRFILE_E_ALREADY_OPEN);
        EXPECT_EQ(file.getKind(), c.kind);
        std::vector<std::uint8_t> tail(16);
        // Ends exactly on the last byte, so a size or range check that is off by one would fail
        // here.
        EXPECT_EQ(file.read(tail.data(), 16, size - 16, nullptr), 0);
        EXPECT_TRUE(std::equal(tail.begin(), tail.end(), bytes_.end() - 16));
        EXPECT_EQ(file.getPointer(8) != nullptr, c.kind == MSND_STRFILE_MEMORY);
        EXPECT_EQ(file.close(&lastError), 0);
        EXPECT_EQ(lastError, 0u);
        EXPECT_FALSE(file.isOpen());
        EXPECT_EQ(file.getSize(), 0u);
        // The range is valid for the file that was open, so only the closed state can cause this
        // result.
        EXPECT_EQ(file.read(tail.data(), 16, 0, nullptr), MSND_STRFILE_E_NOT_OPEN);
        // Succeeds only if the close put everything back that the already-open check looks at. It
        // also passes a null last error.
        EXPECT_EQ(c.open(file, nullptr), 0);  // open again after the close
    }
}

// Reads the same bytes through a memory file and a disc file, because the two answer differently
// at the end: memory checks the range first, the disc reports what the platform delivered.
TEST_F(StrFile, ReadsCheckTheirRangeAndReportShortAndFailedReads) {
    const std::uint32_t size = static_cast<std::uint32_t>(bytes_.size());
    CMsndStrFile memory, disc;
    ASSERT_EQ(memory.openFromMemory(bytes_.data(), size, nullptr), 0);
    ASSERT_EQ(disc.openA(native("music.zvs").c_str(), nullptr), 0);

    struct Case {
        const char* what;
        CMsndStrFile* file;
        bool nullBuffer;
        std::uint32_t count;
        std::uint64_t offset;
        std::int32_t result;
    };
    // With 100 bytes at size - 99 the last byte lies outside: memory refuses with -5, the disc
    // gets 99 bytes and answers -10. The wrapping offset is 2^64 - 5; adding 16 gives 11, which a
    // plain check of offset plus count would accept. The offset 2^33 has 32 low zero bits, so a
    // read that dropped the high half would wrongly succeed at the start of the file.
    const Case cases[] = {
        {"memory, whole", &memory, false, size, 0, 0},
        {"memory, up to the end", &memory, false, 100, size - 100u, 0},
        {"memory, 0 bytes past the end", &memory, false, 0, size + 1000u, 0},
        {"memory, one byte past the end", &memory, false, 100, size - 99u, -5},
        {"memory, offset past the end", &memory, false, 1, size + 1u, -5},
        {"memory, offset that wraps", &memory, false, 16, ~std::uint64_t{0} - 4, -5},
        {"memory, null buffer", &memory, true, 4, 0, -5},
        {"disc, whole", &disc, false, size, 0, 0},
        {"disc, up to the end", &disc, false, 100, size - 100u, 0},
        {"disc, 0 bytes", &disc, false, 0, 0, 0},
        {"disc, short read", &disc, false, 100, size - 99u, -10},
        {"disc, beyond 32 bits", &disc, false, 4, std::uint64_t{1} << 33, -10},
        {"disc, null buffer", &disc, true, 4, 0, -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The 16 extra bytes leave room behind even a whole read, so the first byte after the
        // requested count can be checked for an overrun.
        std::vector<std::uint8_t> buffer(size + 16, 0xA5);
        std::uint32_t lastError = 777;
        EXPECT_EQ(
            c.file->read(c.nullBuffer ? nullptr : buffer.data(), c.count, c.offset, &lastError),
            c.result);
        // Even the short reads expect 0: the platform call itself did not fail, so there is no
        // error to pass on.
        EXPECT_EQ(lastError, 0u);
        if (c.result == 0 && c.count > 0) {
            EXPECT_EQ(std::memcmp(buffer.data(), bytes_.data() + c.offset, c.count), 0);
            EXPECT_EQ(buffer[c.count], 0xA5);
        } else if (c.result == -5 || c.count == 0) {
            // A short disc read is left out of both checks, since part of the buffer may have been
            // filled before the end was found.
            EXPECT_EQ(buffer, std::vector<std::uint8_t>(size + 16, 0xA5));  // untouched
        }
    }
    // The memory file points into its block, never past its end.
    EXPECT_EQ(memory.getPointer(10), bytes_.data() + 10);
    // The offset just at the end still gives a pointer, one past the last byte, which may be
    // compared but not read.
    EXPECT_EQ(memory.getPointer(size), bytes_.data() + size);
    EXPECT_EQ(memory.getPointer(size + 1u), nullptr);

    // A failing host read gives -10 with the platform's error.
    win32::setFileFaultHook([](bool, win32::HANDLE, win32::DWORD, win32::DWORD* allow) {
        *allow = 0;
        return win32::ERROR_READ_FAULT;
    });
    std::vector<std::uint8_t> buffer(8);
    std::uint32_t lastError = 0;
    EXPECT_EQ(disc.read(buffer.data(), 8, 0, &lastError), MSND_STRFILE_E_READ_FAILED);
    EXPECT_EQ(lastError, win32::ERROR_READ_FAULT);
    win32::setFileFaultHook(nullptr);

    // The fixed answers of the plain file.
    EXPECT_EQ(disc.getStatus(), 2);
    EXPECT_FALSE(disc.reservedQuery());
    EXPECT_EQ(disc.setPriority(1), MSND_STRFILE_E_NOT_SUPPORTED);
    EXPECT_EQ(disc.reservedOperation(0), MSND_STRFILE_E_NOT_SUPPORTED);
}

TEST(StrFileUse, HooksRunOnTheFirstUseAndTheLastRelease) {
    // Plain counters are enough, since the hooks run only when the count leaves or reaches 0 and
    // the test reads them while no thread is changing that.
    struct Counted : CMsndStrFile {
        int first = 0, last = 0;
        void onFirstUse() override { ++first; }
        void onLastRelease() override { ++last; }
    } file;
    EXPECT_FALSE(file.isInUse());
    EXPECT_EQ(file.addUse(), 1);
    EXPECT_EQ(file.addUse(), 2);
    EXPECT_EQ(file.first, 1);
    EXPECT_TRUE(file.isInUse());
    EXPECT_EQ(file.releaseUse(), 1);
    EXPECT_EQ(file.last, 0);
    EXPECT_EQ(file.releaseUse(), 0);
    EXPECT_EQ(file.last, 1);
    EXPECT_FALSE(file.isInUse());
    // A second round calls both again.
    file.addUse();
    file.releaseUse();
    EXPECT_EQ(file.first, 2);
    EXPECT_EQ(file.last, 2);

    // From several threads at once: one first use and one last release in all.
    Counted shared;
    // This use is held while the threads run, so the count moves between 1 and 5 and never reaches
    // 0. Without it the hooks would run a number of times that depends on the scheduling.
    shared.addUse();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&shared] {
            for (int i = 0; i < 1000; ++i) {
                shared.addUse();
                shared.releaseUse();
            }
        });
    }
    // The threads refer to the local object, so they must have ended before the counters are read
    // and the object goes away.
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(shared.first, 1);
    EXPECT_EQ(shared.last, 0);
    // Reaching exactly 0 after 4000 pairs of calls shows that no change to the count was lost.
    EXPECT_EQ(shared.releaseUse(), 0);
    EXPECT_EQ(shared.last, 1);
}

TEST(HeldStrFileTest, AWaitingReadEndsOnlyWhenReleased) {
    const std::vector<std::uint8_t> bytes = strFileBytes(256);
    z64test::HeldStrFile file;
    ASSERT_EQ(file.openFromMemory(bytes.data(), static_cast<std::uint32_t>(bytes.size()), nullptr),
              0);
    file.hold();
    std::vector<std::uint8_t> first(32, 0), second(32, 0);
    // 99 is none of the result codes, so a read that never returned could not pass for a success.
    std::int32_t firstResult = 99, secondResult = 99;
    // One thread makes both reads, so the second cannot begin before the first has returned.
    std::thread reader([&] {
        firstResult = file.read(first.data(), 32, 0, nullptr);
        secondResult = file.read(second.data(), 32, 64, nullptr);
    });
    // Waiting until the reader is known to be held makes the next check certain; without it, zero
    // finished reads could just mean that the thread had not started.
    ASSERT_TRUE(file.waitUntilWaiting(1));
    EXPECT_EQ(file.finishedReads(), 0);
    file.allowReads(1);  // the first read passes; the second waits in its turn
    ASSERT_TRUE(file.waitUntilFinished(1));
    ASSERT_TRUE(file.waitUntilWaiting(1));
    EXPECT_EQ(file.finishedReads(), 1);
    // The buffer can be looked at here because the reader is held inside its second read, and the
    // zeros show that nothing is copied before the release.
    EXPECT_TRUE(std::all_of(second.begin(), second.end(), [](std::uint8_t b) { return b == 0; }));
    // Has to come before the join, which would otherwise wait forever for the held read.
    file.releaseAll();
    reader.join();
    EXPECT_EQ(firstResult, 0);
    EXPECT_EQ(secondResult, 0);
    EXPECT_EQ(std::memcmp(first.data(), bytes.data(), 32), 0);
    EXPECT_EQ(std::memcmp(second.data(), bytes.data() + 64, 32), 0);
    EXPECT_EQ(file.finishedReads(), 2);
    EXPECT_EQ(file.waitingReads(), 0);
    // Not holding: reads pass at once.
    EXPECT_EQ(file.read(first.data(), 8, 8, nullptr), 0);
}

}  // namespace
}  // namespace msnd
