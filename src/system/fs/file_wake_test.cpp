// Waking the device worker and the waiting callers: requests reach a worker that has gone to
// sleep, callers on several threads all get their answers, and the spin before a wait adapts.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "system/fs/file_system_records.h"
#include "system/fs/file_test_support.h"
#include "system/fs/spin_wait.h"

namespace mgfx {
namespace {

using fstest::FileSystemInBlock;
using fstest::TempDrive;

std::string wakeBytes(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 13 + 5);
    return bytes;
}

class WorkerWake : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(fs.result, FS_OK);
        ASSERT_EQ(fs->mount("W:", "W:"), FS_OK);
        drive.put("data.bin", data);
    }
    FileHandle openData() {
        FileHandle handle = 0;
        EXPECT_EQ(fs->open("W:/data.bin", FS_OPEN_READ, 2, &handle, 0, false), FS_OK);
        return handle;
    }
    // Reads 'size' bytes at 'offset' and compares them with the file.
    void expectRead(FileHandle handle, std::uint64_t offset, std::size_t size) {
        std::string got(size, '\0');
        std::uint64_t count = 0;
        ASSERT_EQ(fs->readAt(handle, offset, got.data(), size, &count, false), FS_OK);
        ASSERT_EQ(count, size);
        EXPECT_EQ(got, data.substr(offset, size));
    }

    const std::string data = wakeBytes(64 * 1024);
    TempDrive drive{'W', win32::DRIVE_FIXED};
    FileSystemInBlock fs{S_FILE_SYSTEM_CONFIG{FS_FLAG_LOCAL, 8, 1, 0, 0, 0}};
};

// Bounded: a lost wake-up shows as a failure, not as a hung test run.
template <class Done>
bool wakeWithin(std::chrono::seconds limit, Done done) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::yield();
    }
    return true;
}

TEST_F(WorkerWake, RequestsReachAWorkerThatWentToSleep) {
    CFileDevice* device = FileSystemAccess::device(fs.fs, DEVICE_LOCAL);
    ASSERT_NE(device, nullptr);
    FileHandle handle = openData();
    for (std::uint64_t offset : {0u, 4096u, 60000u}) {
        ASSERT_TRUE(wakeWithin(std::chrono::seconds(10), [&] {
            return device->m_sleeping.load(std::memory_order_acquire);
        })) << "the idle worker never went to sleep";
        std::string got(1000, '\0');
        ASSERT_EQ(fs->readAt(handle, offset, got.data(), got.size(), nullptr, true), FS_OK);
        if (!wakeWithin(std::chrono::seconds(10),
                        [&] { return fs->getState(handle, nullptr) == FS_STATE_IDLE; })) {
            ADD_FAILURE() << "the sleeping worker was not woken";
            std::abort();  // shut-down would wait for the worker forever
        }
        EXPECT_EQ(got, data.substr(offset, got.size()));
    }
    EXPECT_EQ(fs->close(&handle, false), FS_OK);
}

TEST_F(WorkerWake, CallersOnSeveralThreadsAllGetTheirAnswers) {
    constexpr int kThreads = 4;
    constexpr int kReads = 300;
    std::vector<std::future<void>> callers;
    for (int t = 0; t < kThreads; ++t) {
        callers.push_back(std::async(std::launch::async, [this, t] {
            FileHandle handle = openData();
            for (int i = 0; i < kReads; ++i) {
                const auto offset = static_cast<std::uint64_t>((t * 7919 + i * 104729) % 60000);
                expectRead(handle, offset, 1 + static_cast<std::size_t>(i % 4096));
            }
            EXPECT_EQ(fs->close(&handle, false), FS_OK);
        }));
    }
    for (auto& caller : callers) {
        if (caller.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
            ADD_FAILURE() << "a caller never got its answer";
            std::abort();  // its thread still waits on the file system
        }
        caller.get();
    }
}

// A clock that moves only when a test moves it.
std::uint64_t g_spinTestNow = 0;
std::uint64_t spinTestClock() { return g_spinTestNow; }

// One wait: each poll of the flag takes a microsecond and the answer comes 'answerAfter'
// microseconds after the start; 'block' returns 'wokenLate' microseconds after the answer.
// Answers whether it blocked.
bool spinTestWait(FsSpinBudget& budget, std::uint64_t answerAfter, std::uint64_t wokenLate = 0) {
    const std::uint64_t answer = g_spinTestNow + answerAfter;
    bool blocked = false;
    budget.wait([&] { return g_spinTestNow++ < answer; },
                [&] {
                    blocked = true;
                    g_spinTestNow = std::max(g_spinTestNow, answer) + wokenLate;
                },
                [&] { return answer; });
    return blocked;
}

TEST(FsSpinBudget, SpinsAboutTwiceTheLastShortAnswerAndBacksOffFromLongOnes) {
    FsSpinBudget budget(&spinTestClock);
    EXPECT_EQ(budget.micros(), kFsSpinMax);
    EXPECT_FALSE(spinTestWait(budget, 20)) << "answered within the spin";
    EXPECT_EQ(budget.micros(), 2 * 21u);
    EXPECT_TRUE(spinTestWait(budget, 5000)) << "the spin runs out, then the wait blocks";
    EXPECT_EQ(budget.micros(), 21u);
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(spinTestWait(budget, 5000));
    EXPECT_EQ(budget.micros(), kFsSpinMin) << "never below the least spin";
    // An answer just past the spin makes the next spin cover it, however late the waiter woke.
    EXPECT_TRUE(spinTestWait(budget, 10, 500));
    EXPECT_EQ(budget.micros(), 2 * 10u);
    EXPECT_FALSE(spinTestWait(budget, 10));
    EXPECT_FALSE(spinTestWait(budget, 0));
    EXPECT_EQ(budget.micros(), kFsSpinMin);
    EXPECT_FALSE(spinTestWait(budget, 3));
    EXPECT_TRUE(spinTestWait(budget, 60));
    EXPECT_EQ(budget.micros(), kFsSpinMax) << "never above the longest spin";
}

}  // namespace
}  // namespace mgfx
