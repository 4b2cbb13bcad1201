// Threads: suspended start, exit codes, waits, priorities, ids, names, stacks and handle life.
#include <pthread.h>

#include <atomic>
#include <climits>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win32/kernel_object.h"
#include "platform/win32/win32.h"

namespace win32 {
namespace {

// A thread body that blocks on 'go', then answers 'code'.
struct Gate {
    // Manual reset and initially unsignalled: once set it stays set, so a test may open the gate
    // before the thread reaches its wait and the signal is not lost.
    HANDLE go = CreateEventA(TRUE, FALSE, nullptr);
    std::atomic<int> ran{0};
    DWORD seenId = 0;
    DWORD code = 7;
    // The thread uses the gate by pointer, so a test must see the thread finished before its Gate
    // leaves scope.
    ~Gate() { CloseHandle(go); }
};

// Records the id and counts the run before blocking, so a non-zero 'ran' shows that the body
// started, not that it finished. The return value becomes the thread's exit code.
unsigned gatedProc(void* arg) {
    auto* gate = static_cast<Gate*>(arg);
    gate->seenId = GetCurrentThreadId();
    gate->ran.fetch_add(1);
    WaitForSingleObject(gate->go, INFINITE);
    return gate->code;
}

unsigned quickProc(void* arg) {
    static_cast<std::atomic<int>*>(arg)->fetch_add(1);
    return 0;
}

TEST(Win32Threads, SuspendedThreadRunsOnlyAfterResume) {
    Gate gate;
    // The gate is open from the start, so suspension is the only thing that can hold this thread
    // back.
    SetEvent(gate.go);
    HANDLE thread = BeginThreadEx(0, &gatedProc, &gate, CREATE_SUSPENDED, nullptr);
    ASSERT_NE(thread, nullptr);

    // Another thread created afterwards runs to its end; the suspended one must not have started.
    std::atomic<int> other{0};
    // Waiting for this control thread gives a wrongly started first thread time to show itself in
    // 'ran'.
    HANDLE control = BeginThreadEx(0, &quickProc, &other, 0, nullptr);
    ASSERT_EQ(WaitForSingleObject(control, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(other.load(), 1);
    EXPECT_EQ(gate.ran.load(), 0);
    // A timeout of 0 polls: it answers the present state without blocking.
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, STILL_ACTIVE);

    // ResumeThread answers the suspend count from before the call: 1 for a thread created
    // suspended, then 0 once it runs.
    EXPECT_EQ(ResumeThread(thread), 1u);
    ASSERT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(gate.ran.load(), 1);
    EXPECT_EQ(ResumeThread(thread), 0u);  // already running
    CloseHandle(control);
    CloseHandle(thread);
}

TEST(Win32Threads, ExitCodeIsStillActiveUntilProcReturns) {
    Gate gate;
    gate.code = 42;
    DWORD id = 0;
    HANDLE thread = BeginThreadEx(0, &gatedProc, &gate, 0, &id);
    ASSERT_NE(thread, nullptr);
    DWORD code = 0;
    // No race here: the body cannot return before the gate opens, so the answer is STILL_ACTIVE
    // whether or not the thread has been scheduled yet.
    ASSERT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);

    SetEvent(gate.go);
    ASSERT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);  // stays signalled
    ASSERT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 42u);

    EXPECT_NE(id, 0u);
    EXPECT_EQ(GetThreadId(thread), id);
    // 'seenId' is a plain field; it is read only after the wait has shown that the thread which
    // wrote it has ended.
    EXPECT_EQ(gate.seenId, id);
    EXPECT_NE(GetCurrentThreadId(), id);
    EXPECT_EQ(GetCurrentThreadId(), GetCurrentThreadId());
    EXPECT_TRUE(CloseHandle(thread));
}

TEST(Win32Threads, PrioritiesAreRecordedAndAnsweredBack) {
    Gate gate;
    SetEvent(gate.go);
    HANDLE thread = BeginThreadEx(0, &gatedProc, &gate, CREATE_SUSPENDED, nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(GetThreadPriority(thread), THREAD_PRIORITY_NORMAL);
    for (int priority : {THREAD_PRIORITY_IDLE, THREAD_PRIORITY_LOWEST,
                         THREAD_PRIORITY_BELOW_NORMAL, THREAD_PRIORITY_NORMAL,
                         THREAD_PRIORITY_ABOVE_NORMAL, THREAD_PRIORITY_HIGHEST,
                         THREAD_PRIORITY_TIME_CRITICAL}) {
        EXPECT_TRUE(SetThreadPriority(thread, priority)) << priority;
        EXPECT_EQ(GetThreadPriority(thread), priority);
    }
    // 3 lies between THREAD_PRIORITY_HIGHEST (2) and THREAD_PRIORITY_TIME_CRITICAL (15) and is no
    // valid level. A refused call must leave the last value set by the loop in place.
    EXPECT_FALSE(SetThreadPriority(thread, 3));
    EXPECT_FALSE(SetThreadPriority(thread, THREAD_PRIORITY_ERROR_RETURN));
    EXPECT_EQ(GetThreadPriority(thread), THREAD_PRIORITY_TIME_CRITICAL);

    // The suspended thread still has to run to its end, because it holds a pointer to the gate on
    // this stack.
    ResumeThread(thread);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
}

TEST(Win32Threads, BadHandlesAreRefused) {
    HANDLE event = CreateEventA(FALSE, FALSE, nullptr);
    DWORD code = 0;
    // Two kinds of bad handle: null, and a live handle to an object that is not a thread.
    for (HANDLE bad : {static_cast<HANDLE>(nullptr), event}) {
        // Failure is all bits set because 0 is a valid answer, the previous count of a running
        // thread.
        EXPECT_EQ(ResumeThread(bad), 0xFFFFFFFFu);
        EXPECT_FALSE(SetThreadPriority(bad, THREAD_PRIORITY_NORMAL));
        EXPECT_EQ(GetThreadPriority(bad), THREAD_PRIORITY_ERROR_RETURN);
        EXPECT_FALSE(GetExitCodeThread(bad, &code));
        EXPECT_EQ(GetThreadId(bad), 0u);
    }
    EXPECT_EQ(BeginThreadEx(0, nullptr, nullptr, 0, nullptr), nullptr);
    CloseHandle(event);
}

// Closing the creator's handle detaches: the thread runs on, and its object goes when it ends.
TEST(Win32Threads, ClosingTheHandleOfARunningThreadDetachesIt) {
    Gate gate;
    // With the thread's handle closed there is nothing left to wait on, so the body reports its
    // end through this event.
    HANDLE done = CreateEventA(TRUE, FALSE, nullptr);
    struct Work {
        Gate* gate;
        HANDLE done;
    } work{&gate, done};
    auto proc = [](void* arg) -> unsigned {
        auto* w = static_cast<Work*>(arg);
        // Blocks until the gate opens, which keeps the thread running across both CloseHandle
        // calls below.
        gatedProc(w->gate);
        SetEvent(w->done);
        return 0;
    };
    HANDLE thread = BeginThreadEx(0, proc, &work, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_TRUE(CloseHandle(thread));
    EXPECT_FALSE(CloseHandle(thread));  // a second close must not drop the thread's own reference
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_FAILED);

    SetEvent(gate.go);
    ASSERT_EQ(WaitForSingleObject(done, INFINITE), WAIT_OBJECT_0);
    CloseHandle(done);
    // The thread drops its reference right after its body; wait for that without a clock.
    while (detail::isLive(thread)) std::this_thread::yield();
    EXPECT_EQ(gate.ran.load(), 1);
}

// The size stays 0 if the query fails, which then fails the minimum check in the test.
struct StackProbe {
    std::size_t size = 0;
};

unsigned probeStack(void* arg) {
    pthread_attr_t attr;
    // Asks for the attributes of the running thread, so the size is what it really got rather than
    // what was requested.
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        pthread_attr_getstacksize(&attr, &static_cast<StackProbe*>(arg)->size);
        pthread_attr_destroy(&attr);
    }
    return 0;
}

TEST(Win32Threads, StackSizeIsHonouredWithASaneMinimum) {
    struct Case {
        unsigned requested;
        std::size_t atLeast;
    };
    // A request of 1 byte must be raised to the platform minimum. 300000 is no multiple of a
    // 4096-byte page (73.2 pages), so rounding down to 73 pages, 299008 bytes, would fail.
    for (Case c : {Case{1, static_cast<std::size_t>(PTHREAD_STACK_MIN)},
                   Case{1024 * 1024, 1024 * 1024}, Case{300 * 1000, 300 * 1000}}) {
        StackProbe probe;
        HANDLE thread = BeginThreadEx(c.requested, &probeStack, &probe, 0, nullptr);
        ASSERT_NE(thread, nullptr) << c.requested;
        ASSERT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
        EXPECT_GE(probe.size, c.atLeast) << c.requested;
        CloseHandle(thread);
    }
}

TEST(Win32Threads, CurrentThreadNameIsTruncatedTo15Characters) {
    struct Names {
        std::string shortName, longName;
    } names;
    // Runs on a thread of its own because the calls rename the calling thread; the test runner
    // keeps its name.
    auto proc = [](void* arg) -> unsigned {
        auto* n = static_cast<Names*>(arg);
        char buffer[64] = {};
        SetCurrentThreadName("render");
        pthread_getname_np(pthread_self(), buffer, sizeof buffer);
        n->shortName = buffer;
        // 23 characters, while Linux holds 16 bytes with the terminator and pthread_setname_np
        // refuses longer names instead of cutting them. The expected result is the first 15.
        SetCurrentThreadName("streaming-loader-thread");
        pthread_getname_np(pthread_self(), buffer, sizeof buffer);
        n->longName = buffer;
        SetCurrentThreadName(nullptr);
        return 0;
    };
    HANDLE thread = BeginThreadEx(0, proc, &names, 0, nullptr);
    ASSERT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    CloseHandle(thread);
    EXPECT_EQ(names.shortName, "render");
    EXPECT_EQ(names.longName, "streaming-loade");
}

// Many threads hammer a critical section and the interlocked operations together.
TEST(Win32Threads, CriticalSectionAndInterlockedKeepCountsExact) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 2000;
    struct Shared {
        CRITICAL_SECTION section;
        // Guarded by the section alone: a lost update would leave it below 8 * 2000 = 16000.
        long plain = 0;
        volatile LONG atomic = 0;
        // Starts at 16000, so one decrement per round from all threads brings it to exactly 0.
        volatile LONG down = kThreads * kRounds;
    } shared;
    InitializeCriticalSection(&shared.section);
    auto proc = [](void* arg) -> unsigned {
        auto* s = static_cast<Shared*>(arg);
        for (int i = 0; i < kRounds; ++i) {
            EnterCriticalSection(&s->section);
            // The owner may enter again without deadlock; each entry needs its own leave before
            // another thread can get in.
            EnterCriticalSection(&s->section);  // recursive
            ++s->plain;
            LeaveCriticalSection(&s->section);
            LeaveCriticalSection(&s->section);
            InterlockedIncrement(&s->atomic);
            InterlockedDecrement(&s->down);
        }
        return 0;
    };
    std::vector<HANDLE> threads;
    for (int i = 0; i < kThreads; ++i) threads.push_back(BeginThreadEx(0, proc, &shared, 0, nullptr));
    for (HANDLE t : threads) {
        ASSERT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
        CloseHandle(t);
    }
    // Deleted only after every thread has been waited for, so none can still be inside it.
    DeleteCriticalSection(&shared.section);
    EXPECT_EQ(shared.plain, kThreads * kRounds);
    EXPECT_EQ(shared.atomic, kThreads * kRounds);
    EXPECT_EQ(shared.down, 0);
}

TEST(Win32Threads, InterlockedResultsFollowWin32) {
    volatile LONG v = 5;
    EXPECT_EQ(InterlockedExchange(&v, 9), 5);
    // Answers the value before the addition: 9 comes back and 12 is stored.
    EXPECT_EQ(InterlockedExchangeAdd(&v, 3), 9);
    EXPECT_EQ(v, 12);
    // The new value comes before the comparand: 12 differs from 4, so 1 is not stored.
    EXPECT_EQ(InterlockedCompareExchange(&v, 1, 4), 12);  // no swap
    EXPECT_EQ(v, 12);
    // The old value comes back whether or not it swaps; a caller detects success by comparing it
    // with the comparand, here 12 and 12.
    EXPECT_EQ(InterlockedCompareExchange(&v, 1, 12), 12);
    EXPECT_EQ(v, 1);
}

}  // namespace
}  // namespace win32
