// Semaphores and waits on several objects.
#include <gtest/gtest.h>

#include <thread>

#include "platform/win32/win32.h"
#include "platform/win32/win32_sync.h"

namespace win32 {
namespace {

// Drives counting semaphores and the wait for any one of several objects as a caller would. Most
// waits use a time-out of 0, which turns them into polls that report a signal and take it without
// blocking, so the order of calls matters: a successful wait on a semaphore or auto-reset event
// changes what the next one sees. The tests with a second thread wait without limit, since the
// release or the thread's end is certain to come. Where a failure's error code is checked in a
// loop, the last error is cleared first so that a leftover code cannot pass.
TEST(Win32Semaphores, WaitsTakeCountsAndReleasesStopAtTheMaximum) {
    HANDLE semaphore = CreateSemaphoreA(nullptr, 2, 3, nullptr);
    ASSERT_NE(semaphore, nullptr);
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_TIMEOUT);

    // A count is never negative, so reading 0 afterwards proves that the call wrote the value.
    LONG previous = -1;
    // Two waits brought the count from 2 to 0, so a release of 3 lands exactly on the maximum of 3
    // and must still be accepted.
    EXPECT_TRUE(ReleaseSemaphore(semaphore, 3, &previous));
    EXPECT_EQ(previous, 0);
    // Past the maximum: refused, the count and the out value untouched.
    previous = -1;
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(ReleaseSemaphore(semaphore, 1, &previous));
    EXPECT_EQ(GetLastError(), ERROR_TOO_MANY_POSTS);
    EXPECT_EQ(previous, -1);
    EXPECT_FALSE(ReleaseSemaphore(semaphore, 0, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // Three waits pass and the fourth times out, which shows that the refused releases left the
    // count at 3.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_OBJECT_0) << i;
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(ReleaseSemaphore(semaphore, 1, &previous));
    EXPECT_EQ(previous, 0);
    EXPECT_TRUE(CloseHandle(semaphore));
    EXPECT_FALSE(ReleaseSemaphore(semaphore, 1, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(Win32Semaphores, BadCountsAndNamesAreRefused) {
    struct Case {
        LONG initial, maximum;
        const char* name;
    };
    // Each row breaks one rule: a maximum below 1, a negative initial count, an initial count of 5
    // over a maximum of 4, and a name beside counts that are valid.
    const Case cases[] = {{0, 0, nullptr}, {-1, 4, nullptr}, {5, 4, nullptr}, {0, 4, "named"}};
    for (const Case& c : cases) {
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(CreateSemaphoreA(nullptr, c.initial, c.maximum, c.name), nullptr)
            << c.initial << " " << c.maximum;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    // The event is live and signalled, so the refusal can come only from its kind.
    HANDLE event = CreateEventA(TRUE, TRUE, nullptr);
    EXPECT_FALSE(ReleaseSemaphore(event, 1, nullptr));  // not a semaphore
    CloseHandle(event);
}

TEST(Win32MultipleWaits, AnswerTheFirstSignalledObjectAndTakeOnlyItsSignal) {
    HANDLE autoEvent = CreateEventA(FALSE, FALSE, nullptr);
    HANDLE manualEvent = CreateEventA(TRUE, FALSE, nullptr);
    HANDLE semaphore = CreateSemaphoreA(nullptr, 0, 5, nullptr);
    // The position in this array decides which object wins when several are signalled.
    const HANDLE all[] = {autoEvent, manualEvent, semaphore};

    EXPECT_EQ(WaitForMultipleObjects(3, all, FALSE, 0), WAIT_TIMEOUT);

    // The two counts serve the two answers of index 2 below: 2 to 1, then 1 to 0, after which the
    // wait times out.
    ReleaseSemaphore(semaphore, 2, nullptr);
    SetEvent(manualEvent);
    // The manual event comes first in the array and stays set.
    EXPECT_EQ(WaitForMultipleObjects(3, all, FALSE, 0), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(WaitForMultipleObjects(3, all, FALSE, 0), WAIT_OBJECT_0 + 1);
    ResetEvent(manualEvent);
    // Then the semaphore, one count a wait.
    EXPECT_EQ(WaitForMultipleObjects(3, all, FALSE, 0), WAIT_OBJECT_0 + 2);
    // The auto event and the semaphore are both signalled now. Index 0 wins, and the semaphore
    // keeps its last count for the wait after it.
    SetEvent(autoEvent);
    EXPECT_EQ(WaitForMultipleObjects(3, all, FALSE, 0), WAIT_OBJECT_0 + 0);
    EXPECT_EQ(WaitForMultipleObjects(3, all, FALSE, 0), WAIT_OBJECT_0 + 2);
    EXPECT_EQ(WaitForMultipleObjects(3, all, FALSE, 0), WAIT_TIMEOUT);
    // The auto event was reset by the wait that took it; the others were left alone.
    EXPECT_EQ(WaitForSingleObject(autoEvent, 0), WAIT_TIMEOUT);

    for (HANDLE h : all) CloseHandle(h);
}

TEST(Win32MultipleWaits, BadArgumentsFail) {
    HANDLE event = CreateEventA(TRUE, TRUE, nullptr);
    HANDLE closed = CreateEventA(TRUE, TRUE, nullptr);
    CloseHandle(closed);
    // One slot more than the limit, so the row with too many handles still describes a real array.
    HANDLE many[MAXIMUM_WAIT_OBJECTS + 1];
    for (HANDLE& h : many) h = event;
    struct Case {
        DWORD count;
        const HANDLE* handles;
        BOOL waitAll;
        DWORD error;
    };
    const HANDLE withNull[] = {event, nullptr};
    // The first handle is signalled in both arrays, so a bad handle must fail the call even behind
    // an object that could satisfy it.
    const HANDLE withClosed[] = {event, closed};
    const Case cases[] = {
        {0, many, FALSE, ERROR_INVALID_PARAMETER},
        {MAXIMUM_WAIT_OBJECTS + 1, many, FALSE, ERROR_INVALID_PARAMETER},
        {1, nullptr, FALSE, ERROR_INVALID_PARAMETER},
        {1, many, TRUE, ERROR_INVALID_PARAMETER},  // waiting for all is not offered
        {2, withNull, FALSE, ERROR_INVALID_HANDLE},
        {2, withClosed, FALSE, ERROR_INVALID_HANDLE},
    };
    for (const Case& c : cases) {
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(WaitForMultipleObjects(c.count, c.handles, c.waitAll, 0), WAIT_FAILED) << c.count;
        EXPECT_EQ(GetLastError(), c.error) << c.count;
    }
    // Exactly the maximum is accepted, and the same handle may fill every slot; the first index is
    // the answer.
    EXPECT_EQ(WaitForMultipleObjects(MAXIMUM_WAIT_OBJECTS, many, FALSE, 0), WAIT_OBJECT_0);
    CloseHandle(event);
}

TEST(Win32MultipleWaits, AWaitEndsWhenAnotherThreadReleasesASemaphore) {
    HANDLE event = CreateEventA(FALSE, FALSE, nullptr);
    HANDLE semaphore = CreateSemaphoreA(nullptr, 0, 1, nullptr);
    const HANDLE both[] = {event, semaphore};
    // The release may come before or during the wait. The count keeps it either way, so the test
    // needs no further ordering.
    std::thread releaser([semaphore] { ReleaseSemaphore(semaphore, 1, nullptr); });
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, INFINITE), WAIT_OBJECT_0 + 1);
    releaser.join();
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_TIMEOUT);
    CloseHandle(event);
    CloseHandle(semaphore);
}

TEST(Win32MultipleWaits, AnEndedThreadIsSignalled) {
    // The exit code 7 must not show up in the wait's answer, which is an index into the array.
    HANDLE thread = BeginThreadEx(
        0, [](void*) -> unsigned { return 7; }, nullptr, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    const HANDLE one[] = {thread};
    EXPECT_EQ(WaitForMultipleObjects(1, one, FALSE, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForMultipleObjects(1, one, FALSE, 0), WAIT_OBJECT_0);  // stays signalled
    CloseHandle(thread);
}

}  // namespace
}  // namespace win32
