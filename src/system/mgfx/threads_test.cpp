// Tests of the system's thread and critical-section objects.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "system/mgfx/system.h"
#include "system/mgfx/system_test_support.h"

namespace mgfx {
namespace {

// Runs real threads through createThread on the system that SystemFixture sets up. Each thread
// function reports through user data that is a local of the test, so the test must not return
// before the function is done: it joins the thread, or waits until the thread has given its memory
// back. TearDown then compares the allocator's used size with the baseline, so an object that was
// never fully released fails the test.
struct ThreadRun {
    std::atomic<bool> ran{false};
    CDX9SimpleThread* seenThread = nullptr;
    win32::HANDLE go = nullptr;  // when set, the function waits for it
};

// The 42 becomes the thread's exit code, which is how join can be checked against it.
std::uint32_t recordRun(CDX9SimpleThread* thread, void* userData) {
    auto* run = static_cast<ThreadRun*>(userData);
    if (run->go != nullptr) win32::WaitForSingleObject(run->go, win32::INFINITE);
    // A plain pointer is enough here, since the test reads it only after join.
    run->seenThread = thread;
    run->ran = true;
    return 42;
}

using ThreadTest = SystemFixture;

TEST_F(ThreadTest, NamedThreadWaitsForStart) {
    ThreadRun run;
    char name[] = "loader";
    CDX9SimpleThread* thread = system->createThread(&recordRun, &run, 0, 3, name);
    ASSERT_NE(thread, nullptr);
    std::strcpy(name, "xxxxxx");  // the object keeps its own copy
    EXPECT_STREQ(thread->getName(), "loader");
    EXPECT_EQ(thread->getRefCount(), 2);  // the caller's and the running thread's
    EXPECT_EQ(thread->getUserData(), &run);
    EXPECT_EQ(thread->getThreadId(), win32::GetThreadId(thread->getHandle()));
    EXPECT_NE(thread->getThreadId(), 0u);

    win32::DWORD code = 0;
    ASSERT_TRUE(win32::GetExitCodeThread(thread->getHandle(), &code));
    EXPECT_EQ(code, win32::STILL_ACTIVE);
    // The thread has been resumed by now but sits in entry, waiting for the start event, so the
    // function has not been reached.
    EXPECT_FALSE(run.ran);

    thread->start();
    EXPECT_EQ(thread->join(), 42u);
    EXPECT_TRUE(run.ran);
    EXPECT_EQ(run.seenThread, thread);
    EXPECT_EQ(thread->getRefCount(), 1);  // the thread dropped its own reference
    EXPECT_EQ(thread->release(), 0);
}

TEST_F(ThreadTest, UnnamedThreadHasNoName) {
    ThreadRun run;
    // Asks for a stack of 128 * 1024 = 131,072 bytes, where the other tests pass 0 for the default
    // size.
    CDX9SimpleThread* thread = system->createThread(&recordRun, &run, 128 * 1024, 3, nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(thread->getName(), nullptr);
    thread->start();
    EXPECT_EQ(thread->join(), 42u);
    thread->release();
}

TEST_F(ThreadTest, PriorityTable) {
    const int expected[] = {
        win32::THREAD_PRIORITY_IDLE,          win32::THREAD_PRIORITY_LOWEST,
        win32::THREAD_PRIORITY_BELOW_NORMAL,  win32::THREAD_PRIORITY_NORMAL,
        win32::THREAD_PRIORITY_ABOVE_NORMAL,  win32::THREAD_PRIORITY_HIGHEST,
        win32::THREAD_PRIORITY_TIME_CRITICAL,
    };
    // Covers the valid indexes 0 to 6, each with a thread of its own that is released before the
    // next one is made.
    for (int index = 0; index < 7; ++index) {
        SCOPED_TRACE(index);
        ThreadRun run;
        CDX9SimpleThread* thread = system->createThread(&recordRun, &run, 0, index, "p");
        ASSERT_NE(thread, nullptr);
        EXPECT_EQ(win32::GetThreadPriority(thread->getHandle()), expected[index]);
        thread->start();
        thread->join();
        thread->release();
    }
}

TEST_F(ThreadTest, RefusedCreationLeavesNothing) {
    ThreadRun run;
    // -1 and 7 lie just outside the table's range of 0 to 6.
    EXPECT_EQ(system->createThread(&recordRun, &run, 0, -1, "bad"), nullptr);
    EXPECT_EQ(system->createThread(&recordRun, &run, 0, 7, "bad"), nullptr);
    EXPECT_EQ(system->createThread(nullptr, &run, 0, 3, "bad"), nullptr);
    EXPECT_EQ(system->getAllocator()->getUsedSize(), baseline);

    // No memory left: null, and nothing allocated behind.
    IMemoryAllocator* heap = system->getAllocator();
    // Taking the largest free piece in one go leaves too little for either object, so both
    // creations fail at their first allocation.
    void* filler = heap->allocate(heap->getLargestFreeSize(), nullptr);
    ASSERT_NE(filler, nullptr);
    const std::size_t full = heap->getUsedSize();
    EXPECT_EQ(system->createThread(&recordRun, &run, 0, 3, "name"), nullptr);
    EXPECT_EQ(createCriticalSection(system), nullptr);
    EXPECT_EQ(heap->getUsedSize(), full);
    heap->free(filler);
    EXPECT_FALSE(run.ran);
}

TEST_F(ThreadTest, TheThreadMayReleaseLast) {
    ThreadRun run;
    // Manual-reset and initially unset: it holds recordRun at its wait, so the creator's release
    // is sure to come before the function ends.
    run.go = win32::CreateEventA(win32::TRUE, win32::FALSE, nullptr);
    CDX9SimpleThread* thread = system->createThread(&recordRun, &run, 0, 3, "last");
    ASSERT_NE(thread, nullptr);
    thread->start();
    // The thread still has its own reference, so the object outlives this call. After it the test
    // must not touch the thread pointer, as the object goes away on the other thread.
    EXPECT_GE(thread->release(), 0);  // the creator lets go while the thread still runs
    win32::SetEvent(run.go);
    // The thread's own final release hands the memory back.
    while (system->getAllocator()->getUsedSize() != baseline) std::this_thread::yield();
    // The memory comes back only after the function has returned, so the flag must be set by now
    // and the event is no longer waited on.
    EXPECT_TRUE(run.ran);
    win32::CloseHandle(run.go);
}

std::uint32_t wakeTwice(CDX9SimpleThread* thread, void* userData) {
    auto* count = static_cast<std::atomic<int>*>(userData);
    count->fetch_add(1);
    // entry's wait has used up the first signal, so this one blocks until start is called a second
    // time.
    win32::WaitForSingleObject(thread->getStartEvent(), win32::INFINITE);
    count->fetch_add(1);
    return 7;
}

TEST_F(ThreadTest, AFunctionCanWaitOnTheStartEventAgain) {
    std::atomic<int> count{0};
    CDX9SimpleThread* thread = system->createThread(&wakeTwice, &count, 0, 3, nullptr);
    ASSERT_NE(thread, nullptr);
    thread->start();
    while (count.load() != 1) std::this_thread::yield();
    // The count of 1 shows that the function is past entry's wait. Two starts in a row could
    // merge, since an auto-reset event holds at most one signal, and the second wait would then
    // never end.
    thread->start();
    EXPECT_EQ(thread->join(), 7u);
    EXPECT_EQ(count.load(), 2);
    thread->release();
}

TEST_F(ThreadTest, CriticalSectionObject) {
    CDX9CriticalSection* section = createCriticalSection(system);
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->getRefCount(), 1);
    EXPECT_GT(system->getAllocator()->getTagUsedSize(ALLOC_TAG_SYSTEM), 0u);
    // Tried from another thread, because the section's owner could enter it again and the check
    // would pass even while it is held.
    auto freeElsewhere = [&] {
        bool free = false;
        std::thread other([&] {
            free = win32::TryEnterCriticalSection(section->get()) != win32::FALSE;
            if (free) section->leave();
        });
        other.join();
        return free;
    };
    section->enter();
    EXPECT_FALSE(freeElsewhere());
    section->leave();
    EXPECT_TRUE(freeElsewhere());
    EXPECT_EQ(createCriticalSection(nullptr), nullptr);
    // Creation gave the caller the single reference, so this release destroys the section and
    // returns its memory before TearDown measures.
    EXPECT_EQ(section->release(), 0);
}

}  // namespace
}  // namespace mgfx
