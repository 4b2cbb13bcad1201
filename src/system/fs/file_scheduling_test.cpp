// Scheduling on the device workers, observed through scripted caller-implemented files: chunk
// sizes, bursts, priorities, cancel, stop with work queued and the states a caller sees.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "system/fs/file_system_records.h"
#include "system/fs/file_test_support.h"

namespace mgfx {
namespace {

using fstest::FileSystemInBlock;
using fstest::ScriptedFiles;

constexpr std::uint64_t KiB = 1024;
constexpr std::uint32_t kUserLocal = 2;
constexpr std::uint32_t kUserCd = 4;

// File numbers follow the order of open() calls: the first call registers file 0 and buffer 0, the
// second file 1 and buffer 1. Tests use that number for readAll(), for buffers[] and to recognise
// the recorded calls, so a test that adds a file to 'files' directly breaks the match with
// 'buffers'.
class Scheduling : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(fs.result, FS_OK); }
    // A test that stopped early must not leave the worker held: shut-down waits for it.
    void TearDown() override { files.release(); }

    // A scripted file of 'size' bytes opened for reading; its buffer is kept here.
    FileHandle open(std::uint64_t size, std::uint32_t driveKind = kUserLocal, int priority = 2) {
        const std::string path = files.add(size);
        const S_USER_FILE_OPS ops = files.ops(driveKind);
        FileHandle handle = 0;
        EXPECT_EQ(
            fs->openUser(path.c_str(), FS_OPEN_READ, priority, &ops, files.data(), &handle, false),
            FS_OK);
        // Growth of the outer vector moves the inner ones, which keep their storage, so a pointer
        // already handed to a pending read stays valid when another file is opened.
        buffers.emplace_back(size);
        return handle;
    }
    // Asks for as many bytes as the file's buffer holds. With noWait left at true this only queues
    // the work, and the test has to call waitFor() before it looks at the result.
    void readAll(FileHandle handle, int file, bool noWait = true) {
        EXPECT_EQ(fs->read(handle, buffers[file].data(), buffers[file].size(), nullptr, noWait),
                  FS_OK);
    }
    int waitFor(FileHandle handle) {
        int state = -1;
        EXPECT_EQ(fs->waitForCompletion(handle, &state), FS_OK);
        return state;
    }
    // The files of the read calls, in order.
    std::vector<int> readOrder() {
        std::vector<int> order;
        for (const ScriptedFiles::Call& call : files.calls('r')) order.push_back(call.file);
        return order;
    }
    std::vector<std::uint64_t> readSizes(int file) {
        std::vector<std::uint64_t> sizes;
        for (const ScriptedFiles::Call& call : files.calls('r')) {
            if (call.file == file) sizes.push_back(call.size);
        }
        return sizes;
    }

    ScriptedFiles files;
    std::vector<std::vector<unsigned char>> buffers;
    // Declared last so that it is destroyed first: its requests hold pointers into 'files' and
    // 'buffers', which have to outlive them.
    FileSystemInBlock fs{S_FILE_SYSTEM_CONFIG{0x7, 8, 1, 0, 0, 0}};
};

// Expands run lengths into one entry per chunk: {{0, 2}, {1, 1}} becomes 0, 0, 1.
std::vector<int> runs(std::initializer_list<std::pair<int, int>> pieces) {
    std::vector<int> out;
    for (auto [file, count] : pieces) out.insert(out.end(), count, file);
    return out;
}

TEST_F(Scheduling, LocalRequestsOfOnePriorityTakeTenChunksInTurn) {
    const FileHandle a = open(20 * 512 * KiB);
    const FileHandle b = open(20 * 512 * KiB);
    files.holdNext(0);
    readAll(a, 0);
    ASSERT_TRUE(files.waitHeld());
    readAll(b, 1);  // queued behind A while the worker is inside A's first chunk
    files.release();
    EXPECT_EQ(waitFor(a), FS_STATE_IDLE);
    EXPECT_EQ(waitFor(b), FS_STATE_IDLE);
    // A turn is 10 chunks of 512 KiB, or 5 MiB, so each 10 MiB file needs two turns. A goes back
    // behind B when its turn is used up, although it has work left.
    EXPECT_EQ(readOrder(), runs({{0, 10}, {1, 10}, {0, 10}, {1, 10}}));
    EXPECT_EQ(readSizes(0), std::vector<std::uint64_t>(20, 512 * KiB));
    EXPECT_EQ(readSizes(1), std::vector<std::uint64_t>(20, 512 * KiB));
    EXPECT_TRUE(files.calls('s').empty());  // each file continued where it stopped
}

TEST_F(Scheduling, CdRomChunksDependOnWhatWasReadBefore) {
    const FileHandle a = open(2048 * KiB, kUserCd);
    readAll(a, 0, false);  // would read all 2 MiB; cut below
    EXPECT_EQ(readSizes(0), std::vector<std::uint64_t>(8, 256 * KiB));  // right after the open

    const FileHandle b = open(1024 * KiB, kUserCd);
    const FileHandle c = open(256 * KiB, kUserCd);
    std::uint64_t got = 0;
    ASSERT_EQ(fs->read(b, buffers[1].data(), 512 * KiB, &got, false), FS_OK);
    ASSERT_EQ(fs->read(c, buffers[2].data(), 256 * KiB, &got, false), FS_OK);
    // C was opened before B was read, and B again after C: each starts with the short chunk.
    ASSERT_EQ(fs->read(b, buffers[1].data(), 512 * KiB, &got, false), FS_OK);
    // Each 512 KiB read splits into 128 + 256 + 128: the short start, one full chunk and the
    // remainder. The second read gets the short start again because C's read came between, even
    // though it continues where B stopped.
    EXPECT_EQ(readSizes(1), (std::vector<std::uint64_t>{128 * KiB, 256 * KiB, 128 * KiB, 128 * KiB,
                                                        256 * KiB, 128 * KiB}));
    EXPECT_EQ(readSizes(2), (std::vector<std::uint64_t>{128 * KiB, 128 * KiB}));
}

TEST_F(Scheduling, CdRomBurstIsThirtyChunks) {
    const FileHandle a = open(40 * 256 * KiB, kUserCd);
    const FileHandle b = open(40 * 256 * KiB, kUserCd);
    files.holdNext(0);
    readAll(a, 0);
    ASSERT_TRUE(files.waitHeld());
    readAll(b, 1);
    files.release();
    EXPECT_EQ(waitFor(a), FS_STATE_IDLE);
    EXPECT_EQ(waitFor(b), FS_STATE_IDLE);
    const std::vector<int> order = readOrder();
    // Guards the iterator arithmetic below, which would run past the end of a shorter list. Just
    // the first two turns are compared, since what follows also depends on where short chunks
    // fall.
    ASSERT_GE(order.size(), 60u);
    EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + 60), runs({{0, 30}, {1, 30}}));
}

TEST_F(Scheduling, PriorityOverridesAtTheNextChunk) {
    const FileHandle a = open(4 * 512 * KiB);
    const FileHandle urgent = open(512 * KiB, kUserLocal, 7);
    files.holdNext(0);
    readAll(a, 0);
    // Without this wait the urgent request could be queued before the worker has picked A, and the
    // order would start with file 1.
    ASSERT_TRUE(files.waitHeld());
    readAll(urgent, 1);
    files.release();
    EXPECT_EQ(waitFor(a), FS_STATE_IDLE);
    EXPECT_EQ(waitFor(urgent), FS_STATE_IDLE);
    // Priority 7 beats the default 2, but the chunk in progress is not interrupted: A finishes its
    // first chunk, the urgent file takes its single chunk, and A then does its remaining three.
    EXPECT_EQ(readOrder(), (std::vector<int>{0, 1, 0, 0, 0}));
}

TEST_F(Scheduling, SetPriorityMovesAQueuedRequest) {
    const FileHandle a = open(3 * 512 * KiB);
    const FileHandle b = open(512 * KiB);
    const FileHandle c = open(512 * KiB);
    files.holdNext(0);
    readAll(a, 0);
    ASSERT_TRUE(files.waitHeld());
    readAll(b, 1);
    readAll(c, 2);
    EXPECT_EQ(fs->setPriority(c, 8), FS_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(fs->getPriority(c), 2);
    EXPECT_EQ(fs->setPriority(c, 5), FS_OK);
    files.release();
    for (FileHandle h : {a, b, c}) EXPECT_EQ(waitFor(h), FS_STATE_IDLE);
    // C, raised to 5, overtakes after A's first chunk. A then resumes ahead of B although both
    // have priority 2: it has used one of its ten chunks, and being overtaken does not end its
    // turn.
    EXPECT_EQ(readOrder(), (std::vector<int>{0, 2, 0, 0, 1}));
}

TEST_F(Scheduling, CancelledQueuedReadFailsWithoutTouchingTheFile) {
    const FileHandle a = open(2 * 512 * KiB);
    const FileHandle b = open(512 * KiB);
    EXPECT_EQ(fs->cancel(b, false), FS_ERR_NOTHING_TO_CANCEL);
    files.holdNext(0);
    readAll(a, 0);
    ASSERT_TRUE(files.waitHeld());
    readAll(b, 1);
    EXPECT_EQ(fs->cancel(b, true), FS_OK);
    // The cancel only marks the request. The worker, still held in A's chunk, has to take B up and
    // fail it, so until then the handle counts as busy and refuses a new read.
    EXPECT_EQ(fs->getState(b, nullptr), FS_STATE_CANCEL_REQUESTED);
    std::uint64_t got = 0;
    EXPECT_EQ(fs->read(b, buffers[1].data(), 1, &got, false), FS_ERR_BUSY);
    files.release();
    EXPECT_EQ(waitFor(a), FS_STATE_IDLE);
    EXPECT_EQ(waitFor(b), FS_STATE_FAILED);
    int error = 0;
    EXPECT_EQ(fs->getState(b, &error), FS_STATE_FAILED);
    EXPECT_EQ(error, FS_ERR_CANCELLED);
    EXPECT_EQ(fs->read(b, buffers[1].data(), 1, &got, false), FS_ERR_CANCELLED);  // stored
    EXPECT_EQ(readOrder(), (std::vector<int>{0, 0}));
    // The stored error blocks reads until it is cleared; the handle itself stays open, and a read
    // of the same file then succeeds.
    EXPECT_EQ(fs->clearError(b), FS_OK);
    EXPECT_EQ(fs->getState(b, nullptr), FS_STATE_IDLE);
    EXPECT_EQ(fs->cancel(b, false), FS_ERR_NOTHING_TO_CANCEL);
    EXPECT_EQ(fs->read(b, buffers[1].data(), 512 * KiB, &got, false), FS_OK);
    EXPECT_EQ(readOrder(), (std::vector<int>{0, 0, 1}));
}

TEST_F(Scheduling, CancelStopsATransferAtItsNextChunk) {
    const FileHandle a = open(4 * 512 * KiB);
    files.holdNext(0);
    readAll(a, 0);
    ASSERT_TRUE(files.waitHeld());
    // The cancel arrives in the middle of the first chunk. That chunk completes and counts, and
    // the other three are not issued, which leaves the position at 512 KiB of 2 MiB.
    EXPECT_EQ(fs->cancel(a, true), FS_OK);
    files.release();
    EXPECT_EQ(waitFor(a), FS_STATE_FAILED);
    int error = 0;
    EXPECT_EQ(fs->getState(a, &error), FS_STATE_FAILED);
    EXPECT_EQ(error, FS_ERR_CANCELLED);
    EXPECT_EQ(readOrder(), std::vector<int>{0});
    EXPECT_EQ(fs->getPosition(a), 512 * KiB);  // what was transferred
}

TEST_F(Scheduling, StopWithWorkQueuedIsRefusedAndTheWorkerKeepsRunning) {
    const FileHandle a = open(2 * 512 * KiB);
    const FileHandle b = open(512 * KiB);
    files.holdNext(0);
    readAll(a, 0);
    ASSERT_TRUE(files.waitHeld());
    readAll(b, 1);
    // B is in the queue while the worker is inside A's chunk, so the stop is refused. The refusal
    // must have no lasting effect: both requests still have to finish in order after the release.
    EXPECT_EQ(FileSystemAccess::stopDevice(fs.fs, DEVICE_LOCAL), FS_ERR_BUSY);
    files.release();
    EXPECT_EQ(waitFor(a), FS_STATE_IDLE);
    EXPECT_EQ(waitFor(b), FS_STATE_IDLE);
    EXPECT_EQ(readOrder(), (std::vector<int>{0, 0, 1}));
}

TEST_F(Scheduling, NoWaitReadIsReadingUntilTheWorkerFinishes) {
    const FileHandle a = open(3 * 512 * KiB);
    ASSERT_EQ(fs->seek(a, 8192, 0, nullptr, false), FS_OK);
    files.holdNext(0);
    std::uint64_t got = 0;
    ASSERT_EQ(fs->read(a, buffers[0].data(), 512 * KiB, &got, true), FS_OK);
    // With noWait the byte count is filled in before the transfer has finished, so it is no proof
    // that the data is there.
    EXPECT_EQ(got, 512 * KiB);
    EXPECT_EQ(fs->getState(a, nullptr), FS_STATE_READING);
    ASSERT_TRUE(files.waitHeld());
    EXPECT_EQ(fs->getState(a, nullptr), FS_STATE_READING);
    // 8192 + 524288 gives 532480 while the worker is still held, so the position already counts
    // bytes that have not arrived.
    EXPECT_EQ(fs->getPosition(a), 8192 + 512 * KiB);  // the position after the read
    EXPECT_EQ(fs->seek(a, 0, 0, nullptr, false), FS_ERR_BUSY);
    // close() takes the handle by address, so it is given a copy and 'a' stays usable for the wait
    // whatever happens to the argument.
    FileHandle copy = a;
    EXPECT_EQ(fs->close(&copy, false), FS_ERR_BUSY);
    files.release();
    EXPECT_EQ(waitFor(a), FS_STATE_IDLE);
    EXPECT_EQ(fs->getState(a, nullptr), FS_STATE_IDLE);
    // The worker moved the caller's file to the handle's position first.
    const std::vector<ScriptedFiles::Call> seeks = files.calls('s');
    ASSERT_EQ(seeks.size(), 1u);
    EXPECT_EQ(seeks[0].offset, 8192u);
    EXPECT_EQ(buffers[0][0], 2);  // the chunk started at byte 8192 of the file
}

// A short read closes the caller's file once; later transfers find it closed.
TEST_F(Scheduling, ShortReadClosesTheCallerFile) {
    FileHandle a = open(512 * KiB);
    files.failNextRead(0, 100);
    std::uint64_t got = 0;
    EXPECT_EQ(fs->read(a, buffers[0].data(), 1000, &got, false), FS_ERR_SHORT_TRANSFER);
    EXPECT_EQ(fs->getPosition(a), 100u);
    EXPECT_EQ(files.openCount(), 0);
    EXPECT_EQ(fs->clearError(a), FS_OK);
    // Clearing the error makes the handle accept calls again but does not reopen the caller's
    // file, so the transfer fails anew and leaves another error to clear.
    EXPECT_EQ(fs->read(a, buffers[0].data(), 1000, &got, false), FS_ERR_SYSTEM);
    EXPECT_EQ(fs->clearError(a), FS_OK);
    EXPECT_EQ(fs->close(&a, false), FS_OK);
    EXPECT_EQ(files.calls('c').size(), 1u);  // not closed a second time

    FileHandle b = open(512 * KiB);
    files.failNextRead(-33, 0);
    EXPECT_EQ(fs->read(b, buffers[1].data(), 1000, &got, false), -33);  // passed on unchanged
    EXPECT_EQ(fs->close(&b, false), FS_OK);
    EXPECT_EQ(files.openCount(), 0);
}

TEST_F(Scheduling, UserFileTablesAreChecked) {
    S_USER_FILE_OPS ops = files.ops(kUserLocal);
    const std::string path = files.add(10);
    FileHandle handle = 0;
    ops.flush = nullptr;
    EXPECT_EQ(fs->openUser(path.c_str(), FS_OPEN_READ, 2, &ops, files.data(), &handle, false),
              FS_ERR_INVALID_ARGUMENT);
    // The table is built afresh for each refusal, so that a defect put in for one case, such as
    // the missing flush, does not cause the refusal in the next.
    ops = files.ops(5);
    EXPECT_EQ(fs->openUser(path.c_str(), FS_OPEN_READ, 2, &ops, files.data(), &handle, false),
              FS_ERR_INVALID_ARGUMENT);
    ops = files.ops(kUserCd);
    EXPECT_EQ(fs->openUser(path.c_str(), FS_OPEN_WRITE, 2, &ops, files.data(), &handle, false),
              FS_ERR_NOT_WRITABLE);
    ops.writeFirstChunk = ops.writeNextChunk = 4;  // a table may give the CD-ROM device writes
    ASSERT_EQ(fs->openUser(path.c_str(), FS_OPEN_READ | FS_OPEN_WRITE, 2, &ops, files.data(),
                           &handle, false),
              FS_OK);
    EXPECT_EQ(fs->writeAt(handle, 0, "abcdefghij", 10, nullptr, false, false), FS_OK);
    EXPECT_EQ(files.calls('w').size(), 3u);  // 4 + 4 + 2
    EXPECT_EQ(fs->getSize(handle), 10u);
    EXPECT_EQ(fs->flush(handle, false), FS_OK);
    S_FILE_INFO info;
    ASSERT_EQ(fs->getHandleInfo(handle, &info), FS_OK);
    EXPECT_EQ(info.driveKind, kUserCd);
    EXPECT_EQ(std::string(info.path), path);
    EXPECT_EQ(info.lastWritten.year, 2024);
    EXPECT_EQ(fs->close(&handle, false), FS_OK);
    // Zero also shows that the three refused opens left no file open.
    EXPECT_EQ(files.openCount(), 0);
}

}  // namespace
}  // namespace mgfx
