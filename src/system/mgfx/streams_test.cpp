// Tests of the byte streams, the file object and the locked stream slot.
#include "system/mgfx/streams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "system/mgfx/file.h"
#include "system/mgfx/system.h"
#include "system/mgfx/system_test_support.h"
#include "testing/data_folder.h"

namespace mgfx {
namespace {

namespace stdfs = std::filesystem;

std::vector<std::uint8_t> sampleBytes(std::size_t length) {
    std::vector<std::uint8_t> bytes(length);
    // The fixed seed gives the same bytes in every run, so a mismatch can be reproduced. A shorter
    // sample is a prefix of a longer one.
    std::mt19937 random(77);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    return bytes;
}

// ---- memory stream and the interface defaults

TEST(ByteArrayStreamTest, ReadsAndSkipsStopAtTheEnd) {
    // The two 0xEE bytes lie before the offset and must never be read. After them each value
    // equals its stream position, which makes the later checks easy to follow.
    const std::uint8_t data[12] = {0xEE, 0xEE, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    CByteArrayInputStream stream;
    ASSERT_TRUE(stream.setBuffer(data, 2, 10));
    std::uint8_t out[16] = {};
    // Ten bytes in requests of 4 give 4, 4 and 2, then 0 at the end. Each request stores at its
    // own offset in out, so the pieces must join without a gap.
    const std::uint32_t expected[] = {4, 4, 2, 0};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(stream.read(out, 4u * i, 4), expected[i]) << i;
    for (std::uint8_t i = 0; i < 10; ++i) EXPECT_EQ(out[i], i);
    EXPECT_EQ(stream.getPosition(), 10u);
    // A marker value: a readByte that fails must leave the caller's byte alone.
    std::uint8_t byte = 0xAA;
    EXPECT_EQ(stream.readByte(byte), 0u);
    EXPECT_EQ(byte, 0xAA);

    EXPECT_EQ(stream.setPosition(3), 3u);
    EXPECT_EQ(stream.readByte(byte), 1u);
    EXPECT_EQ(byte, 3);
    // The byte at 3 was just read, so the position is 4 and only 10 - 4 = 6 bytes remain to be
    // skipped.
    EXPECT_EQ(stream.skip(100), 6u);
    EXPECT_EQ(stream.skip(1), 0u);
    // One past the length clamps to 10, while the length itself is a valid position.
    EXPECT_EQ(stream.setPosition(11), 10u);
}

TEST(ByteArrayStreamTest, NullBufferKeepsThePreviousOneAndResetEmpties) {
    const std::uint8_t data[4] = {9, 8, 7, 6};
    CByteArrayInputStream stream;
    std::uint8_t byte = 0;
    EXPECT_EQ(stream.readByte(byte), 0u);  // nothing set yet
    ASSERT_TRUE(stream.setBuffer(data, 0, 4));
    // Moving off 0 first lets the checks after the refused setBuffer show that position, length
    // and data were all kept: the next byte is 8, the second one.
    ASSERT_EQ(stream.skip(1), 1u);
    EXPECT_FALSE(stream.setBuffer(nullptr, 0, 100));
    EXPECT_EQ(stream.getLength(), 4u);
    EXPECT_EQ(stream.getPosition(), 1u);
    EXPECT_EQ(stream.readByte(byte), 1u);
    EXPECT_EQ(byte, 8);
    stream.reset();
    EXPECT_EQ(stream.getLength(), 0u);
    // An empty stream answers 0 here although the destination is valid and one byte was asked for.
    EXPECT_EQ(stream.read(&byte, 0, 1), 0u);
}

// A stream of 'limit' bytes counting up from 0, through the interface defaults only.
class CountingInput : public IInputStream {
public:
    explicit CountingInput(std::uint32_t limit) : m_limit(limit) {}
    std::uint32_t readByte(std::uint8_t& out) override {
        // The end is permanent: m_next stops at the limit, so every later call answers 0 too.
        if (m_next == m_limit) return 0;
        out = static_cast<std::uint8_t>(m_next++);
        return 1;
    }

private:
    std::uint32_t m_limit;
    std::uint32_t m_next = 0;
};

// Accepts limit bytes in total over all calls, then refuses. It overrides only writeByte, so write
// runs the interface default.
class LimitedOutput : public IOutputStream {
public:
    explicit LimitedOutput(std::size_t limit) : m_limit(limit) {}
    std::uint32_t writeByte(std::uint8_t byte) override {
        if (bytes.size() == m_limit) return 0;
        bytes.push_back(byte);
        return 1;
    }
    std::vector<std::uint8_t> bytes;

private:
    std::size_t m_limit;
};

TEST(StreamDefaultsTest, ReadSkipAndWriteGoByteByByteUntilOneFails) {
    CountingInput input(10);
    std::uint8_t out[8] = {};
    // The skip takes 0, 1 and 2. The read then stores 3 to 6 at out[2] to out[5], and the next
    // request for 8 gets only 7, 8 and 9.
    EXPECT_EQ(input.skip(3), 3u);
    EXPECT_EQ(input.read(out, 2, 4), 4u);
    EXPECT_EQ(out[2], 3);
    EXPECT_EQ(out[5], 6);
    EXPECT_EQ(input.read(out, 0, 8), 3u);
    EXPECT_EQ(input.skip(5), 0u);

    LimitedOutput output(5);
    const std::uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Starting at offset 1 the first write stores 2, 3 and 4. Two places of the five are left, so
    // the second write stores 1 and 2 and answers 2 out of 8.
    EXPECT_EQ(output.write(data, 1, 3), 3u);
    EXPECT_EQ(output.write(data, 0, 8), 2u);
    EXPECT_EQ(output.bytes, (std::vector<std::uint8_t>{2, 3, 4, 1, 2}));
}

// ---- without a file system

using NoFileSystemTest = SystemFixture;

TEST_F(NoFileSystemTest, FileObjectsAnswerNotInitialised) {
    CNormalFile file;
    EXPECT_EQ(file.open("data:/a.bin", FS_OPEN_READ, 2, false, 0), FS_ERR_NOT_INITIALISED);
    EXPECT_EQ(file.setHandle(0x1234), 0);  // a handle with nothing behind it
    // With a handle set, the calls get as far as looking for the file system and answer that it is
    // missing. A closed object answers FS_ERR_NOT_OPEN instead, as a later test shows.
    EXPECT_EQ(file.read(nullptr, 1, nullptr, false), FS_ERR_NOT_INITIALISED);
    EXPECT_EQ(file.seek(0, 0, nullptr), FS_ERR_NOT_INITIALISED);
    EXPECT_EQ(file.getSize(), 0u);
    // The handle set above is not given out again: with no file system behind it, takeHandle
    // answers 0.
    EXPECT_EQ(file.takeHandle(), 0u);

    CSimpleFileInputStream input;
    EXPECT_FALSE(input.open("data:/a.bin", 0, 2, false));
    CSimpleFileOutputStream output;
    EXPECT_FALSE(output.open("data:/a.bin", 0, 2, false));
    // A stream whose open failed stays usable as an object and simply writes nothing.
    EXPECT_EQ(output.writeByte(1), 0u);
}

TEST_F(NoFileSystemTest, LockedSlotWithoutAStreamRefusesRecords) {
    S_LOCKED_STREAM slot;
    ASSERT_TRUE(slot.createLock());
    // A real buffer, so the refusals below come from the missing stream and not from the null
    // check on payload.
    std::uint8_t payload[12] = {};
    EXPECT_FALSE(slot.isAttached());
    EXPECT_FALSE(slot.readRecord(payload));
    EXPECT_FALSE(slot.writeRecord(1, payload));

    // Attached for one direction only: the other stays refused.
    CByteArrayInputStream input;
    slot.attach(&input);
    EXPECT_TRUE(slot.isAttached());
    EXPECT_FALSE(slot.writeRecord(1, payload));
    LimitedOutput output(100);
    // Attaching the output also drops the input, which is why reading is refused next although an
    // input was attached before.
    slot.attach(&output);
    EXPECT_FALSE(slot.readRecord(payload));
    // Picks the nullptr_t overload; with the two pointer overloads alone a bare nullptr would be
    // ambiguous.
    slot.attach(nullptr);
    EXPECT_FALSE(slot.isAttached());
    slot.releaseLock();
    EXPECT_EQ(slot.lock, nullptr);
}

// ---- over the real file system: a temporary folder mounted as "data:"

class StreamFileTest : public z64test::DataFolderTest {
protected:
    // Every handle of the configuration can be opened at once (none leaked).
    void expectAllHandlesFree() {
        writeHost("probe.bin", {1});
        // All five stay open together until the function returns, so a handle leaked earlier
        // leaves too few and one of the opens fails.
        CNormalFile files[5];
        for (auto& f : files) EXPECT_EQ(f.open("data:/probe.bin", FS_OPEN_READ, 2, false, 0), 0);
    }
};

TEST_F(StreamFileTest, FileMemoryAndFileObjectReadTheBytesWritten) {
    const auto bytes = sampleBytes(100000);
    {
        CSimpleFileOutputStream out;
        ASSERT_TRUE(out.open("data:/round.bin", 0, 2, false));
        // The three writes differ in size but together cover the sample without overlap: 1 + 60000
        // + 39999 = 100000.
        EXPECT_EQ(out.writeByte(bytes[0]), 1u);
        EXPECT_EQ(out.write(bytes.data(), 1, 60000), 60000u);
        EXPECT_EQ(out.write(bytes.data(), 60001, 39999), 39999u);
        // Closed by hand rather than by the destructor so that the result can be checked.
        EXPECT_EQ(out.closeHandle(), 0);
        EXPECT_EQ(out.getHandle(), 0u);
    }
    ASSERT_EQ(hostBytes("round.bin"), bytes);

    CSimpleFileInputStream in;
    ASSERT_TRUE(in.open("data:/round.bin", 0, 2, false));
    EXPECT_EQ(in.getSize(), bytes.size());
    std::vector<std::uint8_t> viaStream(bytes.size());
    // A single byte, then 49999, then 50000: the position after the second read must be 1 + 49999
    // = 50000, which shows that readByte and read advance the same position.
    ASSERT_EQ(in.readByte(viaStream[0]), 1u);
    EXPECT_EQ(in.read(viaStream.data(), 1, 49999), 49999u);
    EXPECT_EQ(in.getPosition(), 50000u);
    EXPECT_EQ(in.read(viaStream.data(), 50000, 50000), 50000u);
    EXPECT_EQ(viaStream, bytes);

    CNormalFile file;
    ASSERT_EQ(file.open("data:/round.bin", FS_OPEN_READ, 2, false, 0), 0);
    EXPECT_EQ(file.getSize(), bytes.size());
    std::vector<std::uint8_t> viaFile(bytes.size());
    std::uint64_t count = 0;
    ASSERT_EQ(file.read(viaFile.data(), viaFile.size(), &count, false), 0);
    EXPECT_EQ(count, bytes.size());
    EXPECT_EQ(viaFile, bytes);

    CByteArrayInputStream memory;
    ASSERT_TRUE(memory.setBuffer(viaFile.data(), 0, static_cast<std::uint32_t>(viaFile.size())));
    std::vector<std::uint8_t> viaMemory(bytes.size());
    // Asks for 1048576 bytes where 100000 exist, so the answer must be the clamped count. The
    // stream reads straight from viaFile, which has to outlive it.
    EXPECT_EQ(memory.read(viaMemory.data(), 0, 1u << 20), bytes.size());
    EXPECT_EQ(viaMemory, bytes);
}

TEST_F(StreamFileTest, ReadsAndSkipsBeyondTheEndStopAtIt) {
    const auto bytes = sampleBytes(1000);
    writeHost("short.bin", bytes);
    CSimpleFileInputStream in;
    ASSERT_TRUE(in.open("data:/short.bin", 0, 2, false));
    // Leaves exactly 10 bytes, so the request for 100 below is answered in part and the one after
    // it with 0.
    EXPECT_EQ(in.skip(990), 990u);
    std::uint8_t out[100] = {};
    EXPECT_EQ(in.read(out, 0, 100), 10u);
    EXPECT_TRUE(std::equal(out, out + 10, bytes.begin() + 990));
    EXPECT_EQ(in.read(out, 0, 100), 0u);
    std::uint8_t byte = 0;
    EXPECT_EQ(in.readByte(byte), 0u);
    EXPECT_EQ(in.skip(5), 0u);

    ASSERT_TRUE(in.open("data:/short.bin", 0, 2, false));  // reopening closes the first
    // From position 0 of the reopened file, 5000 is cut to the 1000 bytes that exist.
    EXPECT_EQ(in.skip(5000), 1000u);
    // The failed open has already closed short.bin, so the handle is 0 and the stream reads
    // nothing, not even from the earlier file.
    EXPECT_FALSE(in.open("data:/missing.bin", 0, 2, false));
    EXPECT_EQ(in.getHandle(), 0u);
    EXPECT_EQ(in.read(out, 0, 1), 0u);
    in.close();
    expectAllHandlesFree();
}

TEST_F(StreamFileTest, RegionStreamReadsItsRangeOnly) {
    const auto bytes = sampleBytes(5000);
    writeHost("base.bin", bytes);
    CNormalFile base;
    ASSERT_EQ(base.open("data:/base.bin", FS_OPEN_READ, 2, false, 0), 0);
    CSimpleFileInputStream region;
    // Covers bytes 1000 to 1299 of the base. The request for 400 must stop at 300 although the
    // base file continues to 5000.
    ASSERT_TRUE(region.openRegion(base.getHandle(), 1000, 300, 0, 2));
    EXPECT_EQ(region.getSize(), 300u);
    std::vector<std::uint8_t> out(400);
    EXPECT_EQ(region.read(out.data(), 0, 400), 300u);
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + 300, bytes.begin() + 1000));

    CNormalFile file;
    // This region ends exactly at the end of the file, 4000 + 1000 = 5000, the largest that fits
    // from that offset.
    ASSERT_EQ(file.openRegion(base, 4000, 1000, FS_OPEN_READ, 2, 0), 0);
    EXPECT_EQ(file.getSize(), 1000u);
}

// Absolute seeks answer the position reached and the next read starts there, in a whole file
// and in a region (positions relative to its start).
TEST_F(StreamFileTest, AbsoluteSeekAnswersThePositionReached) {
    const auto bytes = sampleBytes(1000);
    writeHost("seek.bin", bytes);
    CSimpleFileInputStream unopened;
    // Without a handle there is no position to report, so the answer is 0 and not the target.
    EXPECT_EQ(unopened.setPosition(10), 0u);

    CNormalFile base;
    ASSERT_EQ(base.open("data:/seek.bin", FS_OPEN_READ, 2, false, 0), 0);
    struct Case {
        std::uint64_t target;
        std::uint64_t reached;  // within the stream
    };
    struct Stream {
        const char* what;
        std::uint64_t start;  // of the stream within the file
        std::uint64_t size;
        std::vector<Case> cases;
    };
    // The order of the cases matters, as each seek starts where the one before it ended. 700 twice
    // is a seek to the current place, 5 and 0 go backwards, and 1000 is the end itself. 5000 and
    // UINT64_MAX clamp to it, and 12 shows that the stream reads again after standing at the end.
    // In the region, 301 clamps to 300.
    const std::vector<Stream> streams = {
        {"whole file",
         0,
         1000,
         {{700, 700},
          {700, 700},
          {5, 5},
          {0, 0},
          {999, 999},
          {1000, 1000},
          {5000, 1000},
          {UINT64_MAX, 1000},
          {12, 12}}},
        {"region", 200, 300, {{0, 0}, {299, 299}, {300, 300}, {301, 300}, {150, 150}, {1, 1}}},
    };
    for (const Stream& s : streams) {
        SCOPED_TRACE(s.what);
        CSimpleFileInputStream in;
        // A start of 0 marks the whole file, opened by path; the region goes through the base
        // handle instead.
        if (s.start == 0) {
            ASSERT_TRUE(in.open("data:/seek.bin", 0, 2, false));
        } else {
            ASSERT_TRUE(in.openRegion(base.getHandle(), s.start, s.size, 0, 2));
        }
        std::uint8_t skipped[3];
        ASSERT_EQ(in.read(skipped, 0, 3), 3u);  // seeks start away from the beginning
        for (const Case& c : s.cases) {
            SCOPED_TRACE(c.target);
            EXPECT_EQ(in.setPosition(c.target), c.reached);
            EXPECT_EQ(in.getPosition(), c.reached);
            std::uint8_t byte = 0;
            // Below the end, the next byte must be the one at that place in the file: position 150
            // of the region is file byte 200 + 150 = 350. At the end there is none to read.
            if (c.reached < s.size) {
                ASSERT_EQ(in.readByte(byte), 1u);
                EXPECT_EQ(byte, bytes[s.start + c.reached]);
            } else {
                EXPECT_EQ(in.readByte(byte), 0u);
            }
        }
    }

    // A handle whose read failed refuses seeks: the answer is where it still stands.
    CSimpleFileInputStream failed;
    ASSERT_TRUE(failed.open("data:/seek.bin", 0, 2, false));
    ASSERT_EQ(failed.setPosition(40), 40u);
    // A nonzero answer makes the transfer fail with that error and 0 lets it go ahead, so only
    // reads fail here.
    win32::setFileFaultHook([](bool write, win32::HANDLE, win32::DWORD, win32::DWORD*) {
        return write ? win32::DWORD{0} : win32::DWORD{win32::ERROR_READ_FAULT};
    });
    std::uint8_t byte = 0;
    const std::uint32_t got = failed.readByte(byte);
    // Removed before the checks, so the refused seek below comes from the handle's own failed
    // state and not from the hook.
    win32::setFileFaultHook(nullptr);
    EXPECT_EQ(got, 0u);
    // The seek answers the unchanged position. The next check rules out that the handle really
    // moved to 5, in which case both sides would agree as well.
    EXPECT_EQ(failed.setPosition(5), failed.getPosition());
    EXPECT_NE(failed.getPosition(), 5u);
}

TEST_F(StreamFileTest, NormalFileRefusesASecondOpenUntilClosed) {
    writeHost("a.bin", sampleBytes(64));
    writeHost("b.bin", sampleBytes(32));
    CNormalFile file;
    ASSERT_EQ(file.open("data:/a.bin", FS_OPEN_READ, 2, false, 0), 0);
    // Kept to serve as the stale handle further down, after this file has been closed.
    const FileHandle first = file.getHandle();
    ASSERT_NE(first, 0u);
    // Unlike the streams, which close and reopen, CNormalFile refuses a second open and keeps its
    // first file: the size is still 64, not the 32 of b.bin.
    EXPECT_EQ(file.open("data:/b.bin", FS_OPEN_READ, 2, false, 0), FS_ERR_ALREADY_OPEN);
    EXPECT_EQ(file.getHandle(), first);
    EXPECT_EQ(file.getSize(), 64u);
    EXPECT_EQ(file.setHandle(12345), FS_ERR_ALREADY_OPEN);
    EXPECT_EQ(file.close(false), 0);
    EXPECT_EQ(file.getHandle(), 0u);
    ASSERT_EQ(file.open("data:/b.bin", FS_OPEN_READ, 2, false, 0), 0);
    EXPECT_EQ(file.getSize(), 32u);

    // A stale handle (closed elsewhere) is dropped: operations see -16, open succeeds.
    CNormalFile other;
    // setHandle accepts the stale number without an error. Only the close reports it, and the
    // object is empty afterwards in spite of that error.
    ASSERT_EQ(other.setHandle(first), 0);
    EXPECT_EQ(other.getPriority(), 2);
    EXPECT_EQ(other.close(false), FS_ERR_INVALID_HANDLE);
    EXPECT_EQ(other.getHandle(), 0u);
    ASSERT_EQ(other.setHandle(first), 0);
    EXPECT_EQ(other.open("data:/a.bin", FS_OPEN_READ, 2, false, 0), 0);
    // The new handle has a different value, so the old number does not come to mean the new file.
    EXPECT_NE(other.getHandle(), first);
}

TEST_F(StreamFileTest, NormalFilePassesOperationsThrough) {
    writeHost("ops.bin", sampleBytes(1000));
    CNormalFile file;
    // Every operation runs while this table is being built, on a file that was never opened; the
    // loop below only compares the stored results.
    const struct {
        const char* name;
        int result;
    } closed[] = {
        {"close", file.close(false)},
        {"abortClose", file.abortClose()},
        {"read", file.read(nullptr, 1, nullptr, false)},
        {"write", file.write(nullptr, 1, nullptr, false)},
        {"cancel", file.cancel(false)},
        {"clearError", file.clearError()},
        {"waitForCompletion", file.waitForCompletion(nullptr)},
        {"seek", file.seek(1, 0, nullptr)},
        {"rewind", file.rewind()},
        {"seekToEnd", file.seekToEnd()},
        {"setPriority", file.setPriority(3)},
        {"flush", file.flush(false)},
        {"getHandleInfo", file.getHandleInfo(nullptr)},
        {"queryDiscCache", file.queryDiscCache(nullptr, false)},
    };
    for (const auto& c : closed) EXPECT_EQ(c.result, FS_ERR_NOT_OPEN) << c.name;
    // These calls return a value rather than an error code, so a closed file answers with
    // defaults: state 0, priority 2, size and position 0.
    EXPECT_EQ(file.getState(nullptr), 0);
    EXPECT_EQ(file.getPriority(), 2);
    EXPECT_EQ(file.getSize(), 0u);
    EXPECT_EQ(file.getPosition(), 0u);

    ASSERT_EQ(file.open("data:/ops.bin", FS_OPEN_READ | FS_OPEN_WRITE, 2, false, 0), 0);
    std::uint64_t position = 0;
    EXPECT_EQ(file.seekToEnd(), 0);
    EXPECT_EQ(file.getPosition(), 1000u);
    // Origin 1 counts from the current position: 1000 - 10 = 990. The write of 20 bytes then
    // replaces the last 10 and adds 10, which gives the size of 1010.
    EXPECT_EQ(file.seek(-10, 1, &position), 0);
    EXPECT_EQ(position, 990u);
    const std::uint8_t tail[20] = {1, 2, 3};
    std::uint64_t count = 0;
    EXPECT_EQ(file.write(tail, sizeof tail, &count, false), 0);
    EXPECT_EQ(count, sizeof tail);
    EXPECT_EQ(file.getSize(), 1010u);
    EXPECT_EQ(file.flush(false), 0);
    EXPECT_EQ(file.rewind(), 0);
    EXPECT_EQ(file.getPosition(), 0u);
    // 7 is not a valid origin, and the call must say so rather than move the handle.
    EXPECT_EQ(file.seek(0, 7, nullptr), FS_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(file.setPriority(5), 0);
    EXPECT_EQ(file.getPriority(), 5);
    int error = 0;
    EXPECT_EQ(file.getState(&error), FS_STATE_IDLE);
    int state = 0;
    EXPECT_EQ(file.waitForCompletion(&state), 0);
    EXPECT_EQ(state, FS_STATE_IDLE);
    // Each transfer above was waited for, so nothing is pending and cancel reports that as an
    // error.
    EXPECT_EQ(file.cancel(false), FS_ERR_NOTHING_TO_CANCEL);
    S_FILE_INFO info{};
    ASSERT_EQ(file.getHandleInfo(&info), 0);
    EXPECT_EQ(info.kind, 1u);
    EXPECT_EQ(info.size, 1010u);
    EXPECT_EQ(file.abortClose(), 0);
    EXPECT_EQ(file.getHandle(), 0u);
    // The bytes written before abortClose are all in the file: aborting does not take back
    // finished writes.
    EXPECT_EQ(hostBytes("ops.bin").size(), 1010u);
}

TEST_F(StreamFileTest, HandlesMoveBetweenObjectsAndAreClosedWithThem) {
    writeHost("h.bin", sampleBytes(10));
    FileHandle taken = 0;
    {
        CNormalFile file;
        ASSERT_EQ(file.open("data:/h.bin", FS_OPEN_READ, 2, false, 0), 0);
        // Taking the handle gives up ownership, so the destructor at the end of this block must
        // not close it.
        taken = file.takeHandle();
        EXPECT_NE(taken, 0u);
        EXPECT_EQ(file.getHandle(), 0u);
    }
    {
        CNormalFile file;
        // The second object now owns the handle and closes it when the block ends, as the two
        // streams do with theirs.
        ASSERT_EQ(file.setHandle(taken), 0);
        EXPECT_EQ(file.getSize(), 10u);  // still open after the first object went
        CSimpleFileInputStream in;
        ASSERT_TRUE(in.open("data:/h.bin", 0, 2, false));
        CSimpleFileOutputStream out;
        ASSERT_TRUE(out.open("data:/o.bin", 0, 2, false));
    }
    CNormalFile closedOne;
    EXPECT_EQ(closedOne.setHandle(taken), 0);
    // The number was accepted by setHandle, but takeHandle finds it closed and answers 0 instead
    // of passing on a dead handle.
    EXPECT_EQ(closedOne.takeHandle(), 0u);  // the destructor closed it
    expectAllHandlesFree();
}

// A write that fails in the platform leaves the handle usable: its failed state is cleared.
win32::DWORD failNextWrite(bool write, win32::HANDLE, win32::DWORD, win32::DWORD*) {
    // Fails each write for as long as the hook is set, and lets reads through.
    return write ? win32::ERROR_DISK_FULL : 0;
}

TEST_F(StreamFileTest, FailedWriteClearsTheErrorState) {
    CSimpleFileOutputStream out;
    ASSERT_TRUE(out.open("data:/fail.bin", 0, 2, false));
    const std::uint8_t data[4] = {1, 2, 3, 4};
    win32::setFileFaultHook(&failNextWrite);
    const std::uint32_t written = out.write(data, 0, 4);
    // A second failure in a row, this time through writeByte, which must clear the state in the
    // same way.
    const std::uint32_t writtenByte = out.writeByte(5);
    win32::setFileFaultHook(nullptr);
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(writtenByte, 0u);
    int error = 0;
    // Both writes answer 0 whether or not the state was cleared, so the idle state is the real
    // proof.
    EXPECT_EQ(fs->getState(out.getHandle(), &error), FS_STATE_IDLE);
}

TEST_F(StreamFileTest, LockedSlotRecordsRoundTripThroughAFile) {
    S_LOCKED_STREAM slot;
    ASSERT_TRUE(slot.createLock());
    // The second payload is 0xFF followed by zeros and the third has only its last byte set, so a
    // record shifted by one byte would not compare equal.
    const std::uint8_t payloads[3][12] = {
        {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {0xFF}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80}};
    {
        CSimpleFileOutputStream out;
        ASSERT_TRUE(out.open("data:/keys.log", 0, 2, false));
        slot.attach(&out);
        for (std::uint32_t i = 0; i < 3; ++i)
            EXPECT_TRUE(slot.writeRecord(0x11223300 + i, payloads[i]));
        // The slot only borrows the stream, so it is detached before out is destroyed at the end
        // of the block.
        slot.attach(nullptr);
    }
    const auto file = hostBytes("keys.log");
    // Three records of 4 + 12 bytes. The second starts at 16 with the word 0x11223301, so byte 16
    // is 0x01, byte 19 is 0x11 and its payload fills 20 to 31.
    ASSERT_EQ(file.size(), 48u);
    EXPECT_EQ(file[16], 0x01);  // little-endian word
    EXPECT_EQ(file[19], 0x11);
    EXPECT_TRUE(std::equal(file.begin() + 20, file.begin() + 32, payloads[1]));

    CSimpleFileInputStream in;
    ASSERT_TRUE(in.open("data:/keys.log", 0, 2, false));
    // 1 + 15 = 16 bytes, one whole record, in two uneven steps that must add up for the next
    // record to line up.
    ASSERT_TRUE(in.skip(1) == 1 && in.skip(15) == 15);  // past the first record
    slot.attach(&in);
    std::uint8_t payload[12] = {};
    for (int i = 1; i < 3; ++i) {
        ASSERT_TRUE(slot.readRecord(payload)) << i;
        EXPECT_TRUE(std::equal(payload, payload + 12, payloads[i])) << i;
    }
    EXPECT_FALSE(slot.readRecord(payload));  // at the end

    CByteArrayInputStream partial;  // 15 bytes: one short of a record
    // The word takes 4 bytes and leaves 11 of the 12 payload bytes, so the total is 15 and the
    // record is refused.
    ASSERT_TRUE(partial.setBuffer(file.data(), 0, 15));
    slot.attach(&partial);
    EXPECT_FALSE(slot.readRecord(payload));
    slot.releaseLock();
    // The slot can still be asked after its lock is gone, and it answers that nothing is attached.
    EXPECT_FALSE(slot.isAttached());
}

}  // namespace
}  // namespace mgfx
