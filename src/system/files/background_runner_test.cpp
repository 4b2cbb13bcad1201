// The background runner: order of jobs, collection, removal, reset and the region reader.
#include "system/files/background_runner.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/win32/win32.h"
#include "system/mgfx/system.h"
#include "testing/data_folder.h"
#include "testing/platform_hooks.h"

namespace vantor {
namespace {

// Drives the runner with small jobs that append a number to a shared log, so the order of
// execution can be compared as a list. One job blocks on an event, which holds the worker at a
// known point while a test queues, removes or resets. Setting the event lets the worker go on, and
// the polling helpers then wait for the result, with or without advancing the table. The last test
// leaves the runner aside and checks the region reader on a small file.
std::mutex g_logLock;
std::vector<int> g_log;
win32::HANDLE g_gate = nullptr;  // manual-reset: the gated job waits until it is set
// Shows that the worker is already inside the gated job, which a running slot alone does not
// prove.
std::atomic<bool> g_gatedStarted{false};

// Each N gives a function with its own address, and the table tells jobs apart by address.
template <int N>
void job() {
    std::lock_guard<std::mutex> hold(g_logLock);
    g_log.push_back(N);
}

// Logs 100 only after the gate opens, so the entry marks the end of the job, not its start.
void gated() {
    g_gatedStarted = true;
    win32::WaitForSingleObject(g_gate, win32::INFINITE);
    job<100>();
}

// Answers a copy made under the lock, because the worker may still be appending.
std::vector<int> log() {
    std::lock_guard<std::mutex> hold(g_logLock);
    return g_log;
}

class BackgroundRunner : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(mgfx::getSystem(), nullptr);
        mgfx::S_SYSTEM_CONFIG config = mgfx::defaultSystemConfig();
        system = mgfx::createSystemInBlock(block.data(), block.size(), &config);
        ASSERT_NE(system, nullptr);
        g_log.clear();
        g_gatedStarted = false;
        g_gate = win32::CreateEventA(win32::TRUE, win32::FALSE, nullptr);
        // Needs the system created above, since the runner's lock is made from it.
        ASSERT_TRUE(initBackgroundRunner());
    }
    void TearDown() override {
        // The gate opens before the shutdown, which waits for the worker; a test that failed early
        // would otherwise hang here. The event is closed only after the worker can no longer be
        // waiting on it.
        win32::SetEvent(g_gate);
        shutdownBackgroundRunner();
        win32::CloseHandle(g_gate);
        if (system != nullptr) {
            EXPECT_EQ(system->release(), 0);
        }
    }

    // Advances until the job has been collected as finished (the worker runs meanwhile).
    static void collect(BackgroundJob j) {
        while (!isBackgroundJobInState(j, BACKGROUND_FINISHED)) std::this_thread::yield();
    }
    // Waits until the worker is idle without advancing the table.
    static void waitIdle() {
        while (!finishBackgroundJob(false)) std::this_thread::yield();
    }

    // The memory the system is built in, 1 MiB, so it has to outlive the release in TearDown.
    std::vector<unsigned char> block = std::vector<unsigned char>(1 << 20);
    mgfx::CDX9System* system = nullptr;
    z64test::InstantSleep instantSleep;
};

TEST_F(BackgroundRunner, JobsRunOneAtATimeInOrderAndFinishBehindTheFreeSlots) {
    // The submit itself advances, so this job goes to the worker at once and the following ones
    // stay queued.
    submitBackgroundJob(&gated);  // holds the worker while the others queue
    submitBackgroundJob(&job<1>);
    submitBackgroundJob(&job<2>);
    submitBackgroundJob(&job<1>);  // queued already: no second slot
    EXPECT_EQ(countBackgroundJobs(), 3);
    EXPECT_EQ(getBackgroundJobState(&job<1>), BACKGROUND_QUEUED);
    win32::SetEvent(g_gate);
    collect(&job<2>);
    EXPECT_EQ(log(), (std::vector<int>{100, 1, 2}));
    // Three finished jobs leave 8 - 3 = 5 free slots at the front.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(getBackgroundSlot(i).state, BACKGROUND_FREE) << i;
    // The tail is reversed at each collection: gated; then gated, 1; then 1, gated, 2. The job
    // that ended last is in slot 7.
    const BackgroundJob finished[] = {&job<1>, &gated, &job<2>};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(getBackgroundSlot(5 + i).state, BACKGROUND_FINISHED);
        EXPECT_EQ(getBackgroundSlot(5 + i).job, finished[i]);
    }
    EXPECT_FALSE(isBackgroundBusy());

    // The owner removes a finished job; one left in the table gets a second slot when submitted.
    removeBackgroundJob(&job<2>);
    EXPECT_FALSE(hasBackgroundJob(&job<2>));
    EXPECT_EQ(countBackgroundJobs(), 2);
    // The finished slot of job 1 is number 5, but the scan meets free slot 0 first and queues it
    // there, giving 2 + 1 = 3 slots.
    submitBackgroundJob(&job<1>);
    // Waits for the second run, not the old result: the lookup finds the new slot at the front
    // before the finished one.
    collect(&job<1>);
    EXPECT_EQ(countBackgroundJobs(), 3);
    EXPECT_EQ(log(), (std::vector<int>{100, 1, 2, 1}));
}

TEST_F(BackgroundRunner, AFinishedJobIsCollectedByTheNextAdvancingCall) {
    submitBackgroundJob(&gated);
    EXPECT_EQ(getBackgroundJobState(&gated), BACKGROUND_RUNNING);
    EXPECT_FALSE(isBackgroundJobInState(&gated, BACKGROUND_FINISHED));
    removeBackgroundJob(&gated);  // running: stays
    EXPECT_TRUE(hasBackgroundJob(&gated));
    EXPECT_FALSE(finishBackgroundJob(false));

    win32::SetEvent(g_gate);
    // Clears busy but leaves the slot alone, so the state query after it still reports running.
    waitIdle();
    EXPECT_EQ(getBackgroundJobState(&gated), BACKGROUND_RUNNING);  // no advance yet
    // This query advances first: the worker is idle and current is still set, so the slot turns to
    // finished.
    EXPECT_TRUE(isBackgroundJobInState(&gated, BACKGROUND_FINISHED));
    EXPECT_EQ(log(), (std::vector<int>{100}));
    removeBackgroundJob(&gated);
    EXPECT_FALSE(hasBackgroundJob(&gated));
    EXPECT_EQ(countBackgroundJobs(), 0);
    EXPECT_EQ(getBackgroundJobState(&gated), BACKGROUND_FREE);
}

TEST_F(BackgroundRunner, AJobRemovedWhileQueuedNeverRunsAndANinthIsDropped) {
    submitBackgroundJob(&gated);
    submitBackgroundJob(&job<1>);
    submitBackgroundJob(&job<2>);
    submitBackgroundJob(&job<3>);
    submitBackgroundJob(&job<4>);
    submitBackgroundJob(&job<5>);
    submitBackgroundJob(&job<6>);
    submitBackgroundJob(&job<7>);
    // The gated job and jobs 1 to 7 fill all eight slots, so the scan ends without a place for
    // this one.
    submitBackgroundJob(&job<8>);  // the ninth
    EXPECT_EQ(countBackgroundJobs(), kBackgroundSlots);
    EXPECT_FALSE(hasBackgroundJob(&job<8>));

    removeBackgroundJob(&job<2>);
    // Slots 2 to 7 moved down by one: job 3 took the place of job 2, and the last slot became
    // free.
    EXPECT_EQ(getBackgroundSlot(1).job, &job<1>);
    EXPECT_EQ(getBackgroundSlot(2).job, &job<3>);
    EXPECT_EQ(getBackgroundSlot(7).state, BACKGROUND_FREE);
    removeBackgroundJob(&job<8>);  // absent: nothing changes
    EXPECT_EQ(countBackgroundJobs(), 7);

    win32::SetEvent(g_gate);
    collect(&job<7>);
    EXPECT_EQ(log(), (std::vector<int>{100, 1, 3, 4, 5, 6, 7}));
}

TEST_F(BackgroundRunner, ResetEmptiesTheTableAndHoldsItUntilTheNextSubmit) {
    submitBackgroundJob(&gated);
    submitBackgroundJob(&job<1>);
    while (!g_gatedStarted) std::this_thread::yield();
    // The test has waited for the gated job to start. A reset before the worker loads the pointer
    // would keep that job from running, and 100 would be absent from the log.
    resetBackgroundRunner();
    EXPECT_FALSE(hasBackgroundJob(&gated));
    EXPECT_FALSE(hasBackgroundJob(&job<1>));
    EXPECT_EQ(countBackgroundJobs(), 0);
    // The reset empties the table but cannot stop the running job, so the runner stays busy.
    EXPECT_TRUE(isBackgroundBusy());
    EXPECT_TRUE(wasBackgroundReset());

    win32::SetEvent(g_gate);
    waitIdle();  // the worker ends the job it had
    pumpBackgroundJobs();
    EXPECT_EQ(countBackgroundJobs(), 0);

    // Ends the hold: submitting clears the cancelled flag, which waiting for the worker had left
    // set.
    submitBackgroundJob(&job<2>);
    EXPECT_FALSE(wasBackgroundReset());
    collect(&job<2>);
    EXPECT_EQ(log(), (std::vector<int>{100, 2}));  // job 1 never ran

    resetBackgroundRunner();  // not busy: no mark
    EXPECT_FALSE(wasBackgroundReset());
    EXPECT_EQ(countBackgroundJobs(), 0);
}

TEST_F(BackgroundRunner, RunNowUsesTheWorkerWithoutTheTable) {
    runBackgroundJobNow(&gated);
    EXPECT_TRUE(isBackgroundBusy());
    runBackgroundJobNow(&job<1>);  // busy: ignored
    EXPECT_EQ(countBackgroundJobs(), 0);
    win32::SetEvent(g_gate);
    // Blocks until the gated job has ended, so the log can be read straight away without polling.
    EXPECT_TRUE(finishBackgroundJob(true));
    EXPECT_FALSE(isBackgroundBusy());
    EXPECT_EQ(log(), (std::vector<int>{100}));
    EXPECT_TRUE(finishBackgroundJob(false));

    // Accepted without any advance in between, because finishing has cleared busy.
    runBackgroundJobNow(&job<1>);
    EXPECT_TRUE(finishBackgroundJob(true));
    EXPECT_EQ(log(), (std::vector<int>{100, 1}));
}

using ReadFileRegion = z64test::DataFolderTest;

TEST_F(ReadFileRegion, OpensTheFileOnceAndReadsTheRange) {
    writeHost("sound.bin", {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'});
    mgfx::FileHandle handle = 0;
    char buffer[8] = "-------";
    EXPECT_EQ(readFileRegion(&handle, buffer, 3, 4, "data:sound.bin"), buffer);
    EXPECT_NE(handle, 0u);
    // Bytes 3 to 6 of the file replace the first four characters; the dashes show that nothing was
    // written past the size.
    EXPECT_EQ(std::string(buffer), "3456---");
    const mgfx::FileHandle kept = handle;
    // The second path names a file that was not written, so success proves that the open handle
    // was used. Two bytes, 01, replace 34 in the buffer.
    EXPECT_EQ(readFileRegion(&handle, buffer, 0, 2, "data:other.bin"), buffer);  // path unused
    EXPECT_EQ(handle, kept);
    EXPECT_EQ(std::string(buffer), "0156---");
    // The reader closes only its region; the file handle is the caller's to close.
    EXPECT_EQ(fs->close(&handle, false), 0);

    mgfx::FileHandle none = 0;
    char untouched[4] = "abc";
    EXPECT_EQ(readFileRegion(&none, untouched, 0, 3, "data:absent.bin"), untouched);
    EXPECT_EQ(none, 0u);
    EXPECT_EQ(std::string(untouched), "abc");
}

}  // namespace
}  // namespace vantor
