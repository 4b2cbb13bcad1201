// Events (auto/manual reset, named, waits with time-outs), handle closing and critical sections.
#include <gtest/gtest.h>

#include <atomic>

#include "platform/win32/kernel_object.h"
#include "platform/win32/win32.h"
#include "testing/platform_hooks.h"

namespace win32 {
namespace {

// Checks events, handle lifetime and critical sections, first on one thread with polling waits and
// then with threads that block. The threaded event tests share a struct on the test's stack: a
// thread waits on its event, raises the count, then sets a second event that tells the test it got
// through. Each of these tests waits for its threads to end before the struct closes the events.
// The pulse tests also look inside the event object to learn how many threads are blocked, because
// a pulse with no waiter is lost.
TEST(Win32Events, AutoResetReleasesOneWaitPerSignal) {
    HANDLE event = CreateEventA(FALSE, FALSE, nullptr);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(SetEvent(event));
    EXPECT_TRUE(SetEvent(event));  // signals do not add up
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);

    // A reset before any wait discards the signal.
    EXPECT_TRUE(SetEvent(event));
    EXPECT_TRUE(ResetEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    CloseHandle(event);

    HANDLE initiallySet = CreateEventA(FALSE, TRUE, nullptr);
    // The event is created signalled, so the unlimited wait returns at once; if the initial state
    // were ignored, it would hang.
    EXPECT_EQ(WaitForSingleObject(initiallySet, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(initiallySet, 0), WAIT_TIMEOUT);
    CloseHandle(initiallySet);
}

TEST(Win32Events, ManualResetStaysSignalledUntilReset) {
    HANDLE event = CreateEventA(TRUE, TRUE, nullptr);
    // Three waits with different time-outs all pass on one signal, because a wait does not clear a
    // manual-reset event.
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event, 5000), WAIT_OBJECT_0);
    EXPECT_TRUE(ResetEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    CloseHandle(event);
}

TEST(Win32Events, FiniteTimeoutExpiresWhenNobodySignals) {
    HANDLE event = CreateEventA(TRUE, FALSE, nullptr);
    EXPECT_EQ(WaitForSingleObject(event, 1), WAIT_TIMEOUT);  // the one real millisecond
    CloseHandle(event);
}

// State shared between a test and its threads. The threads hold a plain pointer to it, so they
// must have ended before the destructor closes the two events.
struct Waiters {
    HANDLE event = CreateEventA(FALSE, FALSE, nullptr);
    HANDLE passed = CreateEventA(FALSE, FALSE, nullptr);
    std::atomic<int> count{0};
    // Read by the thread without a lock, so a test must change it before starting the thread.
    DWORD timeout = INFINITE;
    ~Waiters() {
        CloseHandle(event);
        CloseHandle(passed);
    }
};

// Passes the wait's result on as the thread's exit code, where the test can read it. The count
// goes up before the event is set, so a test that has seen the event also sees the new count.
unsigned waitThenReport(void* arg) {
    auto* w = static_cast<Waiters*>(arg);
    DWORD result = WaitForSingleObject(w->event, w->timeout);
    w->count.fetch_add(1);
    SetEvent(w->passed);
    return result;
}

// Two threads block on one auto-reset event: each SetEvent lets exactly one through and is
// consumed by it.
TEST(Win32Events, AutoResetSignalWakesOneOfSeveralWaiters) {
    Waiters w;
    HANDLE a = BeginThreadEx(0, &waitThenReport, &w, 0, nullptr);
    HANDLE b = BeginThreadEx(0, &waitThenReport, &w, 0, nullptr);

    SetEvent(w.event);
    // Whichever thread got the signal reports here. The other is still blocked or has yet to wait,
    // so the count must be 1.
    ASSERT_EQ(WaitForSingleObject(w.passed, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(w.count.load(), 1);
    EXPECT_EQ(WaitForSingleObject(w.event, 0), WAIT_TIMEOUT);  // consumed by the waiter

    // The second signal frees the remaining thread. Both handles are then waited for, as the test
    // cannot know which thread went first.
    SetEvent(w.event);
    ASSERT_EQ(WaitForSingleObject(a, INFINITE), WAIT_OBJECT_0);
    ASSERT_EQ(WaitForSingleObject(b, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(w.count.load(), 2);
    // Starts at a value other than WAIT_OBJECT_0, so a call that wrote nothing would be noticed.
    DWORD code = 1;
    GetExitCodeThread(a, &code);
    EXPECT_EQ(code, WAIT_OBJECT_0);
    CloseHandle(a);
    CloseHandle(b);
}

TEST(Win32Events, FiniteWaitEndsWhenAnotherThreadSignals) {
    Waiters w;
    // Far longer than the test needs. If the signal were missed, the thread would end with
    // WAIT_TIMEOUT and fail the check below instead of hanging.
    w.timeout = 60'000;
    HANDLE t = BeginThreadEx(0, &waitThenReport, &w, 0, nullptr);
    // The thread may not be waiting yet; the event stays set until a wait takes it, so both orders
    // pass.
    SetEvent(w.event);
    ASSERT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
    DWORD code = 1;
    GetExitCodeThread(t, &code);
    EXPECT_EQ(code, WAIT_OBJECT_0);
    CloseHandle(t);
}

TEST(Win32Events, NamedEventIsSharedAndGoesWithItsLastHandle) {
    HANDLE first = CreateEventA(TRUE, FALSE, "frame-done");
    HANDLE second = CreateEventA(FALSE, TRUE, "frame-done");  // mode and state of the first kept
    HANDLE other = CreateEventA(TRUE, FALSE, "another");
    // Both creations return the same handle value, yet each counts as an open handle and needs its
    // own close.
    EXPECT_EQ(first, second);
    EXPECT_NE(first, other);

    EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_TIMEOUT);
    SetEvent(first);
    EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_OBJECT_0);  // manual, as first created
    EXPECT_EQ(WaitForSingleObject(other, 0), WAIT_TIMEOUT);

    EXPECT_TRUE(CloseHandle(first));
    EXPECT_TRUE(detail::isLive(second));  // one handle left
    EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(CloseHandle(second));
    EXPECT_FALSE(detail::isLive(second));

    // The old event was manual-reset and signalled when its last handle closed. The time-outs
    // below show that neither property survived under the name.
    HANDLE again = CreateEventA(FALSE, FALSE, "frame-done");  // a new event
    EXPECT_EQ(WaitForSingleObject(again, 0), WAIT_TIMEOUT);
    SetEvent(again);
    EXPECT_EQ(WaitForSingleObject(again, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(again, 0), WAIT_TIMEOUT);  // auto-reset this time
    CloseHandle(again);
    CloseHandle(other);
}

// As the struct above, but the test chooses the reset mode and can ask how many threads are
// blocked on the event.
struct PulseWaiters {
    HANDLE event;
    HANDLE passed = CreateEventA(FALSE, FALSE, nullptr);
    std::atomic<int> count{0};
    explicit PulseWaiters(BOOL manualReset) : event(CreateEventA(manualReset, FALSE, nullptr)) {}
    ~PulseWaiters() {
        CloseHandle(event);
        CloseHandle(passed);
    }
    // The waiter count changes on other threads, so it is read under the event's own mutex.
    int waiting() const {
        std::lock_guard lock(event->mutex);
        return event->waiters;
    }
};

// Waits without limit, so a thread that no pulse releases would keep the test waiting for its end.
unsigned waitForPulse(void* arg) {
    auto* w = static_cast<PulseWaiters*>(arg);
    const DWORD result = WaitForSingleObject(w->event, INFINITE);
    w->count.fetch_add(1);
    SetEvent(w->passed);
    return result;
}

TEST(Win32Events, PulseReleasesEveryWaiterOfAManualEventAndLeavesItClear) {
    PulseWaiters w(TRUE);
    HANDLE a = BeginThreadEx(0, &waitForPulse, &w, 0, nullptr);
    HANDLE b = BeginThreadEx(0, &waitForPulse, &w, 0, nullptr);
    // Both threads must be blocked before the pulse. One that began to wait later would miss it
    // and never end.
    ASSERT_TRUE(z64test::eventually([&] { return w.waiting() == 2; }));

    EXPECT_TRUE(PulseEvent(w.event));
    for (HANDLE t : {a, b}) {
        ASSERT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
        DWORD code = 1;
        GetExitCodeThread(t, &code);
        EXPECT_EQ(code, WAIT_OBJECT_0);
        CloseHandle(t);
    }
    EXPECT_EQ(w.count.load(), 2);
    EXPECT_EQ(WaitForSingleObject(w.event, 0), WAIT_TIMEOUT);
}

TEST(Win32Events, PulseReleasesOneWaiterOfAnAutoEvent) {
    PulseWaiters w(FALSE);
    HANDLE a = BeginThreadEx(0, &waitForPulse, &w, 0, nullptr);
    HANDLE b = BeginThreadEx(0, &waitForPulse, &w, 0, nullptr);
    ASSERT_TRUE(z64test::eventually([&] { return w.waiting() == 2; }));

    EXPECT_TRUE(PulseEvent(w.event));
    // One thread reports, and the count of 1 shows that the same pulse did not let the second one
    // through.
    ASSERT_EQ(WaitForSingleObject(w.passed, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(w.count.load(), 1);
    // The other thread must still be blocked, both to prove that one pulse frees one waiter and to
    // give the next pulse someone to release.
    EXPECT_TRUE(z64test::eventually([&] { return w.waiting() == 1; }));
    {
        // The inner block gives the mutex back before PulseEvent is called on the same event.
        std::lock_guard lock(w.event->mutex);
        EXPECT_FALSE(w.event->signalled);
        EXPECT_EQ(w.event->pulseReleases, 0);  // nothing left to let the other one through
    }
    EXPECT_TRUE(PulseEvent(w.event));
    for (HANDLE t : {a, b}) {
        ASSERT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
        CloseHandle(t);
    }
    EXPECT_EQ(w.count.load(), 2);
    EXPECT_EQ(WaitForSingleObject(w.event, 0), WAIT_TIMEOUT);
}

TEST(Win32Events, PulseWithoutWaitersLeavesTheEventClear) {
    for (BOOL manual : {TRUE, FALSE}) {
        HANDLE event = CreateEventA(manual, FALSE, nullptr);
        EXPECT_TRUE(PulseEvent(event));
        EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT) << manual;  // not remembered
        // This time the event is already set, so the pulse has a standing signal to clear.
        SetEvent(event);
        EXPECT_TRUE(PulseEvent(event));
        EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT) << manual;  // and cleared
        CloseHandle(event);
    }
    EXPECT_FALSE(PulseEvent(nullptr));
}

TEST(Win32Handles, NullClosedAndForeignHandlesFail) {
    EXPECT_FALSE(CloseHandle(nullptr));
    EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
    EXPECT_FALSE(SetEvent(nullptr));
    EXPECT_FALSE(ResetEvent(nullptr));

    int notAnObject = 0;
    // A non-null pointer to readable memory that was never a handle, so a null check alone would
    // not refuse it.
    auto foreign = reinterpret_cast<HANDLE>(&notAnObject);
    EXPECT_FALSE(CloseHandle(foreign));
    EXPECT_EQ(WaitForSingleObject(foreign, 0), WAIT_FAILED);
    EXPECT_FALSE(SetEvent(foreign));

    HANDLE event = CreateEventA(TRUE, TRUE, nullptr);
    // No object is created between this close and the checks below, so the old value cannot become
    // live again through reuse.
    EXPECT_TRUE(CloseHandle(event));
    EXPECT_FALSE(detail::isLive(event));
    EXPECT_FALSE(CloseHandle(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_FAILED);
    EXPECT_FALSE(SetEvent(event));
}

TEST(Win32CriticalSection, IsRecursiveAndExcludesOtherThreads) {
    // A thread procedure gets one pointer, so the section and the result travel together.
    struct Shared {
        CRITICAL_SECTION section;
        BOOL tried = TRUE;
    } shared;
    InitializeCriticalSection(&shared.section);
    // The attempt needs a thread of its own, since the owner would succeed by recursion. Waiting
    // for that thread before reading the result lets the flag be a plain BOOL.
    auto tryFromAnotherThread = [&shared] {
        auto proc = [](void* arg) -> unsigned {
            auto* s = static_cast<Shared*>(arg);
            s->tried = TryEnterCriticalSection(&s->section);
            // A successful attempt is undone on the thread that made it, which leaves the section
            // free for the deletion at the end.
            if (s->tried) LeaveCriticalSection(&s->section);
            return 0;
        };
        HANDLE t = BeginThreadEx(0, proc, &shared, 0, nullptr);
        WaitForSingleObject(t, INFINITE);
        CloseHandle(t);
        return shared.tried;
    };

    // The owner enters twice, so the depth goes 2, 1, 0 over the two leaves, and another thread
    // gets in only at 0.
    EnterCriticalSection(&shared.section);
    EXPECT_TRUE(TryEnterCriticalSection(&shared.section));  // recursive on the owner
    EXPECT_FALSE(tryFromAnotherThread());
    LeaveCriticalSection(&shared.section);
    EXPECT_FALSE(tryFromAnotherThread());  // still held once
    LeaveCriticalSection(&shared.section);
    EXPECT_TRUE(tryFromAnotherThread());
    DeleteCriticalSection(&shared.section);
}

}  // namespace
}  // namespace win32
