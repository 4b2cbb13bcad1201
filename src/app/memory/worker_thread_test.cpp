// Worker threads: kicked runs, stopping, the parallel runner and the bare thread.
#include "app/memory/worker_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "app/framework/framework.h"
#include "platform/win32/win32.h"
#include "system/mgfx/system.h"
#include "testing/platform_hooks.h"

namespace {

using win32::HANDLE;

// Auto-reset and initially unset: a successful wait consumes the signal, so the same event can
// report one run after another.
HANDLE autoEvent() { return win32::CreateEventA(win32::FALSE, win32::FALSE, nullptr); }

bool wait(HANDLE event) {
    return win32::WaitForSingleObject(event, win32::INFINITE) == win32::WAIT_OBJECT_0;
}

// What the worker's callback sees: it counts runs, reports each start and end, and holds the
// first run until released.
struct Probe {
    // Atomic, because the worker's thread writes the counters while the test's thread reads them.
    std::atomic<int> runs{0};
    std::atomic<int> finished{0};
    std::atomic<bool> holdFirstRun{false};
    HANDLE entered = nullptr;
    HANDLE release = nullptr;
    HANDLE ended = nullptr;
};
// The worker's callback takes no argument, so it finds its probe here. SetUp sets it before a test
// can start a worker.
Probe* g_probe = nullptr;

// The run number comes from the increment itself, so only run 1 can be held. finished rises after
// the hold: while runs is ahead of it, a callback is still in progress.
void probeCallback() {
    const int run = ++g_probe->runs;
    win32::SetEvent(g_probe->entered);
    if (run == 1 && g_probe->holdFirstRun) {
        wait(g_probe->release);
    }
    ++g_probe->finished;
    win32::SetEvent(g_probe->ended);
}

// Supplies what VNWorkerThread::start needs: it fails without a graphics system, and the tests
// using this fixture rely on one being there after SetUp. The probe's events are closed in
// TearDown, after the workers local to the test body have been stopped.
class WorkerThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(framework.initializeMemory({1 << 20, 1 << 20, 1 << 20, 1 << 20, 1 << 20}));
        probe.entered = autoEvent();
        probe.release = autoEvent();
        probe.ended = autoEvent();
        g_probe = &probe;
    }
    void TearDown() override {
        g_probe = nullptr;
        win32::CloseHandle(probe.entered);
        win32::CloseHandle(probe.release);
        win32::CloseHandle(probe.ended);
        framework.finalizeMemory();
    }
    bool startWorker(vantor::VNWorkerThread& worker) {
        return worker.start(&probeCallback, "mainBR", 1, 2, 0x10000);
    }

    // Declared first, so it is destroyed after the framework and the probe.
    z64test::InstantSleep sleep;
    vantor::VNFramework framework;
    Probe probe;
};

TEST_F(WorkerThreadTest, EachKickRunsTheCallbackOnce) {
    vantor::VNWorkerThread worker;
    ASSERT_TRUE(startWorker(worker));
    EXPECT_TRUE(worker.isIdle());
    EXPECT_EQ(probe.runs, 0);

    for (int i = 1; i <= 3; ++i) {
        worker.kick();
        // The worker turns idle after its callback has returned, so the exact count can be checked
        // without a further wait.
        worker.waitIdle();
        EXPECT_EQ(probe.finished, i);
        EXPECT_TRUE(worker.isIdle());
    }
    worker.stop();
    EXPECT_EQ(probe.runs, 3);
    EXPECT_FALSE(worker.start(&probeCallback, "again", 1, 2, 0));  // stays stopped
}

// The first run is held while two more kicks arrive. Both set the same pending flag, so one second
// run serves them and the total is 2, not 3.
TEST_F(WorkerThreadTest, KicksDuringARunCollapseIntoOneMoreRun) {
    probe.holdFirstRun = true;
    vantor::VNWorkerThread worker;
    ASSERT_TRUE(startWorker(worker));
    worker.kick();
    // Once the callback has been entered, body has already cleared the first kick. Kicks sent
    // earlier could be merged into the first run.
    ASSERT_TRUE(wait(probe.entered));
    worker.kick();
    worker.kick();
    EXPECT_FALSE(worker.isIdle());
    win32::SetEvent(probe.release);
    ASSERT_TRUE(wait(probe.entered));  // the second run
    worker.waitIdle();                 // idle only once no kick is left unserved
    EXPECT_EQ(probe.finished, 2);
    worker.stop();
    EXPECT_EQ(probe.runs, 2);
}

// Releases the held run from inside the first sleep of waitIdle: stop is then waiting.
std::atomic<int> g_sleepsWhileHeld{0};
void releaseOnFirstSleep(win32::DWORD) {
    // fetch_add answers the count before the addition, so just the first sleep sets the event.
    if (g_sleepsWhileHeld.fetch_add(1) == 0) {
        win32::SetEvent(g_probe->release);
    }
}

TEST_F(WorkerThreadTest, StopWaitsForTheRunningCallback) {
    probe.holdFirstRun = true;
    vantor::VNWorkerThread worker;
    ASSERT_TRUE(startWorker(worker));
    worker.kick();
    ASSERT_TRUE(wait(probe.entered));
    g_sleepsWhileHeld = 0;
    // Installed once the callback is known to be held, so the first sleep counted comes from
    // waitIdle inside stop. The run can't finish before that sleep, which proves that stop waited.
    win32::setSleepHook(&releaseOnFirstSleep);
    worker.stop();
    win32::setSleepHook(nullptr);
    EXPECT_GE(g_sleepsWhileHeld, 1);
    EXPECT_EQ(probe.finished, 1);
    EXPECT_EQ(probe.runs, 1);
}

// Here stop sends the thread its first start signal. body finds m_quit set and leaves without
// reaching the callback.
TEST_F(WorkerThreadTest, StopBeforeAnyKickRunsNothing) {
    {
        vantor::VNWorkerThread worker;
        ASSERT_TRUE(startWorker(worker));
        worker.stop();
        worker.stop();  // a no-op
    }
    {
        vantor::VNWorkerThread worker;
        ASSERT_TRUE(startWorker(worker));
    }  // the destructor stops it
    EXPECT_EQ(probe.runs, 0);
}

// runParallel arguments that wait for each other: neither finishes unless both run at once.
struct Pair {
    // Each thread sets mine and then waits for other. The test wires two of these crosswise.
    HANDLE mine = nullptr;
    HANDLE other = nullptr;
    std::atomic<bool> sawOther{false};
    std::atomic<bool> done{false};
    std::atomic<bool> hadThreadObject{false};
    std::atomic<win32::DWORD> threadId{0};
};

// Runs on a thread of runParallel and records what it sees in its Pair. The test reads the results
// after runParallel has joined the threads.
std::uint32_t meetOther(mgfx::CDX9SimpleThread* thread, void* argument) {
    auto* pair = static_cast<Pair*>(argument);
    pair->hadThreadObject = thread != nullptr;
    pair->threadId = win32::GetCurrentThreadId();
    win32::SetEvent(pair->mine);
    // Bounded only so that a sequential runner fails instead of hanging.
    pair->sawOther = win32::WaitForSingleObject(pair->other, 10000) == win32::WAIT_OBJECT_0;
    pair->done = true;
    return 0;
}

TEST_F(WorkerThreadTest, RunParallelRunsTheArgumentsConcurrently) {
    // Manual-reset, so a signal stays set until it is waited for, whichever thread arrives first.
    HANDLE first = win32::CreateEventA(win32::TRUE, win32::FALSE, nullptr);
    HANDLE second = win32::CreateEventA(win32::TRUE, win32::FALSE, nullptr);
    Pair a;
    Pair b;
    a.mine = first;
    a.other = second;
    b.mine = second;
    b.other = first;
    void* const arguments[] = {&a, &b};
    vantor::runParallel(&meetOther, arguments);
    for (const Pair* p : {&a, &b}) {
        EXPECT_TRUE(p->done);
        EXPECT_TRUE(p->sawOther);
        EXPECT_TRUE(p->hadThreadObject);
        EXPECT_NE(p->threadId, win32::GetCurrentThreadId());
    }
    EXPECT_NE(a.threadId, b.threadId);
    // The 10 ms are the fixed sleep that runParallel makes before joining.
    EXPECT_EQ(sleep.totalMilliseconds(), 10u);
    win32::CloseHandle(first);
    win32::CloseHandle(second);
}

std::atomic<int> g_parallelCalls{0};
std::uint32_t countCall(mgfx::CDX9SimpleThread*, void*) {
    ++g_parallelCalls;
    return 0;
}

TEST_F(WorkerThreadTest, RunParallelWithNoArgumentsOnlySleeps) {
    g_parallelCalls = 0;
    vantor::runParallel(&countCall, {});
    EXPECT_EQ(g_parallelCalls, 0);
    // The sleep is not tied to the number of threads, so an empty list still costs one call of 10
    // ms.
    EXPECT_EQ(sleep.calls(), 1u);
    EXPECT_EQ(sleep.totalMilliseconds(), 10u);
}

// Records 1 when called with no thread object, as happens on the caller's thread, and 0 otherwise.
std::uint32_t recordOnCaller(mgfx::CDX9SimpleThread* thread, void* argument) {
    auto* order = static_cast<std::vector<int>*>(argument);
    order->push_back(thread == nullptr ? 1 : 0);
    return 0;
}

// Uses no fixture, so no framework sets up a graphics system. One entry of 1 in each vector shows
// that each argument ran exactly once and on the caller's path.
TEST(RunParallel, WithoutThreadsEachArgumentRunsOnTheCaller) {
    z64test::InstantSleep sleep;
    ASSERT_EQ(mgfx::getSystem(), nullptr);  // no graphics system: no thread can be made
    std::vector<int> first;
    std::vector<int> second;
    void* const arguments[] = {&first, &second};
    vantor::runParallel(&recordOnCaller, arguments);
    EXPECT_EQ(first, std::vector<int>{1});
    EXPECT_EQ(second, std::vector<int>{1});
}

// ---------------------------------------------------------------------------------------------
// The bare thread

struct BareProbe {
    std::atomic<int> calls{0};
    // Not atomic: the tests read it after join, when the thread that wrote it has ended.
    void* seen = nullptr;
};

std::uint8_t bareCallback(void* user) {
    auto* probe = static_cast<BareProbe*>(user);
    probe->seen = user;
    ++probe->calls;
    return 1;
}

TEST(BareWorkerThread, HandshakeOnlyWithAnInterval) {
    // Hold the named event open so that its state outlives each handshake.
    HANDLE exitEvent = win32::CreateEventA(win32::TRUE, win32::FALSE, "EVENT_FOR_EXIT");
    ASSERT_NE(exitEvent, nullptr);
    struct Case {
        float interval;
        bool handshake;
    } cases[] = {{0.0f, false}, {0.5f, true}};
    for (const Case& c : cases) {
        // Clears the signal left by the previous case, which would otherwise pass for a handshake
        // of this one.
        win32::ResetEvent(exitEvent);
        BareProbe probe;
        {
            WorkerThread thread;
            ASSERT_TRUE(thread.create(&bareCallback, &probe, c.interval));
            // A timeout of 0 reads the event's state without waiting. That is enough because
            // create performs the handshake on the calling thread before it returns.
            EXPECT_EQ(win32::WaitForSingleObject(exitEvent, 0) == win32::WAIT_OBJECT_0, c.handshake)
                << c.interval;
            thread.join();
            EXPECT_FALSE(thread.isRunning());
            EXPECT_EQ(thread.getInterval(), c.interval);
        }
        EXPECT_EQ(probe.calls, 1);
        EXPECT_EQ(probe.seen, &probe);
    }
    win32::ResetEvent(exitEvent);
    BareProbe probe;
    WorkerThread thread;
    ASSERT_TRUE(thread.create(&bareCallback, &probe, 0.0f));
    thread.join();
    // join has cleared the handle, so a new thread can start. The callback and its argument are
    // still those given to create, which is why calls reaches 2. The zero interval left the event
    // unset until here.
    ASSERT_TRUE(thread.startWithHandshake());  // runs the callback again, then shakes hands
    EXPECT_EQ(win32::WaitForSingleObject(exitEvent, 0), win32::WAIT_OBJECT_0);
    thread.join();
    EXPECT_EQ(probe.calls, 2);
    win32::CloseHandle(exitEvent);
}

TEST(BareWorkerThread, SleepsGoThroughTheSleepHook) {
    z64test::InstantSleep sleep;
    WorkerThread::sleepSeconds(0.0125f);
    // 0.0125 s is 12.5 ms, and the fraction is cut off.
    EXPECT_EQ(sleep.totalMilliseconds(), 12u);
    WorkerThread::sleepSeconds(-1.0f);
    WorkerThread::yield();
    // The negative time and yield both end in Sleep(0), so the number of calls grows to 3 while
    // the total stays at 12 ms.
    EXPECT_EQ(sleep.calls(), 3u);
    EXPECT_EQ(sleep.totalMilliseconds(), 12u);
}

}  // namespace
