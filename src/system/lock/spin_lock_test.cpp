// Spin lock: rounds of tries and sleeps through the Sleep hook, release, the scoped guard.
#include "system/lock/spin_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/win32/win32.h"

namespace vantor {
namespace {

// The Sleep hook records every sleep, advances the manual clock by the time asked, and frees
// the lock on the given call: no test waits for real.
struct SpinLockSleepLog {
    std::vector<win32::DWORD> sleeps;
    SpinLock* lockToFree = nullptr;
    // Counted from 1, because the hook compares it with the log size after adding the current
    // sleep. The default 0 therefore never matches and frees nothing.
    std::size_t freeOnCall = 0;
};
// The hook is a plain function with no context argument, so it reaches the running test's log
// through this pointer. Null turns the hook into a no-op.
SpinLockSleepLog* g_spinLockSleepLog = nullptr;

void spinLockRecordSleep(win32::DWORD ms) {
    SpinLockSleepLog* log = g_spinLockSleepLog;
    if (!log) return;
    log->sleeps.push_back(ms);
    win32::advanceManualClock(static_cast<win32::LONGLONG>(ms));
    // Runs inside the Sleep call of acquire, on the waiting thread itself, so one thread can play
    // both holder and waiter. The next round's first try then succeeds.
    if (log->lockToFree && log->sleeps.size() == log->freeOnCall) log->lockToFree->release();
}

class SpinLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_spinLockSleepLog = &log;
        win32::setSleepHook(&spinLockRecordSleep);
        win32::setManualClock(1000);  // ticks are milliseconds
        win32::setManualClockTicks(0);
    }
    void TearDown() override {
        win32::setSleepHook(nullptr);
        win32::setClock({nullptr, 0});
        g_spinLockSleepLog = nullptr;
    }
    static win32::LONGLONG now() {
        win32::LONGLONG ticks = 0;
        win32::QueryPerformanceCounter(&ticks);
        return ticks;
    }
    SpinLockSleepLog log;
};

TEST_F(SpinLockTest, HeldLockSleepsBetweenRoundsUntilFreed) {
    struct Case {
        std::int32_t spinCount;
        std::uint32_t sleepMs;
        std::size_t freedAfterSleeps;
    };
    // For {3, 7, 4} each failed round makes 4 tries and sleeps 7 ms; the fourth sleep frees the
    // lock, leaving four entries of 7 and the clock at 28.
    const Case cases[] = {{0, 1, 1}, {0, 0, 3}, {10, 0, 2}, {3, 7, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spinCount);
        // The cases share the fixture's log and clock. Entries left from the previous case would
        // shift the call number at which the lock is freed.
        log.sleeps.clear();
        win32::setManualClockTicks(0);
        SpinLock lock(c.spinCount, c.sleepMs);
        ASSERT_TRUE(lock.tryAcquire());
        log.lockToFree = &lock;
        log.freeOnCall = c.freedAfterSleeps;
        lock.acquire();  // wins in the round after the freeing sleep
        EXPECT_TRUE(lock.isHeld());
        EXPECT_EQ(log.sleeps, std::vector<win32::DWORD>(c.freedAfterSleeps, c.sleepMs));
        EXPECT_EQ(now(), static_cast<win32::LONGLONG>(c.freedAfterSleeps * c.sleepMs));
        lock.release();
    }
}

TEST_F(SpinLockTest, FreeLockIsTakenWithoutSleeping) {
    for (std::int32_t spin : {-1, 0, 10}) {
        SpinLock lock(spin, 5);
        lock.acquire();
        EXPECT_TRUE(lock.isHeld());
        // The same thread is refused too: the word is already 1 and no owner is stored.
        EXPECT_FALSE(lock.tryAcquire());  // not recursive
        lock.release();
        EXPECT_FALSE(lock.isHeld());
    }
    EXPECT_TRUE(log.sleeps.empty());
}

TEST_F(SpinLockTest, NegativeSpinCountNeverSleeps) {
    SpinLock lock(-1, 5);
    lock.acquire();
    std::atomic<bool> started{false};
    std::atomic<bool> taken{false};
    // The main thread holds the lock here, so the waiter has to spin in the branch for negative
    // counts until the release below.
    std::thread waiter([&] {
        started = true;
        lock.acquire();
        taken = true;
        lock.release();
    });
    // Waits only until the thread runs. Whether its first try comes before or after the release,
    // the expectations hold.
    while (!started) {
    }
    lock.release();
    waiter.join();
    EXPECT_TRUE(taken);
    // Read after the join, so a sleep of the waiter would already be in the log, which the hook
    // fills from whichever thread sleeps.
    EXPECT_TRUE(log.sleeps.empty());
}

TEST_F(SpinLockTest, ReleaseOfAFreeLockChangesNothing) {
    SpinLock lock(0, 0);
    lock.release();
    EXPECT_FALSE(lock.isHeld());
    EXPECT_TRUE(lock.tryAcquire());
    lock.release();
    // The second release finds 0 where it expects 1, so its exchange fails and the word stays 0.
    lock.release();
    EXPECT_FALSE(lock.isHeld());
}

TEST_F(SpinLockTest, GuardReleasesOnEveryExit) {
    SpinLock lock(0, 0);
    auto early = [&](bool leave) {
        SpinLockGuard guard(&lock);
        EXPECT_TRUE(lock.isHeld());
        if (leave) return 1;
        return 2;
    };
    EXPECT_EQ(early(true), 1);
    EXPECT_FALSE(lock.isHeld());
    EXPECT_EQ(early(false), 2);
    EXPECT_FALSE(lock.isHeld());
    {
        SpinLockGuard none(nullptr);  // no lock, nothing taken
    }
    EXPECT_FALSE(lock.isHeld());
}

// No Sleep hook here: both threads sleep (yield) for real.
TEST(SpinLockThreads, GuardsSerialiseTwoThreads) {
    SpinLock lock(0, 0);
    // Deliberately not atomic: only the lock's acquire and release order the two threads'
    // increments. Without mutual exclusion updates could be lost and the sum fall short of 40000.
    std::int64_t counter = 0;
    auto work = [&] {
        for (int i = 0; i < 20000; ++i) {
            SpinLockGuard guard(lock);
            ++counter;
        }
    };
    std::thread a(work);
    std::thread b(work);
    a.join();
    b.join();
    EXPECT_EQ(counter, 40000);
    EXPECT_FALSE(lock.isHeld());
}

}  // namespace
}  // namespace vantor
