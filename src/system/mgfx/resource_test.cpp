// Tests of reference counting: single-thread rules and concurrent releases.
#include "system/mgfx/resource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "system/mgfx/system_test_support.h"

namespace mgfx {
namespace {

// Records each final release in a counter and frees nothing, so a test can still inspect the
// object afterwards. The counter is atomic because either of two threads may be the one whose
// release reaches 0.
template <class Base>
class Counted : public Base {
public:
    void onFinalRelease() override { finals.fetch_add(1); }
    std::atomic<int> finals{0};
};

TEST(Resource, CountsAndFinalReleaseOnce) {
    Counted<CResource> plain;
    Counted<CSafeResource> safe;
    EXPECT_FALSE(plain.isSafe());
    EXPECT_TRUE(safe.isSafe());
    // Both objects take the same path through the base pointer; the virtual isSafe decides whether
    // the count changes under a lock.
    for (CResource* r : {static_cast<CResource*>(&plain), static_cast<CResource*>(&safe)}) {
        EXPECT_EQ(r->getRefCount(), 0);
        EXPECT_EQ(r->addRef(), 1);
        EXPECT_EQ(r->addRef(), 2);
        EXPECT_EQ(r->release(), 1);
    }
    EXPECT_EQ(plain.finals, 0);
    EXPECT_EQ(safe.finals, 0);
    EXPECT_EQ(plain.release(), 0);
    EXPECT_EQ(safe.release(), 0);
    EXPECT_EQ(plain.finals, 1);
    EXPECT_EQ(safe.finals, 1);
}

TEST(Resource, SafeReleaseClearsThePointer) {
    Counted<CSafeResource> r;
    r.addRef();
    Counted<CSafeResource>* p = &r;
    // The pointer is cleared before the release runs, so the second call below finds null and
    // leaves finals at 1.
    safeRelease(p);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(r.finals, 1);
    safeRelease(p);  // null: nothing
    EXPECT_EQ(r.finals, 1);
}

// Runs fn on two threads that start together.
template <class Fn>
void onTwoThreads(Fn fn) {
    // A start gate: each thread adds itself and spins until both have arrived, so the two loops
    // overlap rather than run one after the other.
    std::atomic<int> ready{0};
    auto body = [&] {
        ready.fetch_add(1);
        while (ready.load() < 2) {
        }
        fn();
    };
    std::thread a(body);
    std::thread b(body);
    a.join();
    b.join();
}

void releaseFromTwoThreads() {
    constexpr int kObjects = 3000;
    auto objects = std::make_unique<Counted<CSafeResource>[]>(kObjects);
    // One reference for each thread: whichever releases an object second gets 0 and runs its final
    // release.
    for (int i = 0; i < kObjects; ++i) {
        objects[i].addRef();
        objects[i].addRef();
    }
    onTwoThreads([&] {
        for (int i = 0; i < kObjects; ++i) objects[i].release();
    });
    int wrong = 0;
    for (int i = 0; i < kObjects; ++i) {
        if (objects[i].finals != 1 || objects[i].getRefCount() != 0) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
}

void addAndReleaseFromTwoThreads() {
    Counted<CSafeResource> r;
    // This reference outlives both loops, so the count moves between 1 and 3 and cannot reach 0.
    r.addRef();
    onTwoThreads([&] {
        for (int i = 0; i < 20000; ++i) {
            r.addRef();
            r.release();
        }
    });
    EXPECT_EQ(r.getRefCount(), 1);
    EXPECT_EQ(r.finals, 0);
}

TEST(SafeResourceWithoutSystem, ConcurrentReleasesFinishOnce) {
    // With no system object the counts change under the fallback lock, which is the path tested
    // here.
    ASSERT_EQ(getSystem(), nullptr);
    releaseFromTwoThreads();
    addAndReleaseFromTwoThreads();
}

using SafeResourceWithSystem = SystemFixture;

TEST_F(SafeResourceWithSystem, ConcurrentReleasesFinishOnce) {
    releaseFromTwoThreads();
    addAndReleaseFromTwoThreads();
}

// The final release must not hold the system lock: another thread can take it meanwhile.
class ChecksLockIsFree : public CSafeResource {
public:
    void onFinalRelease() override {
        // A critical section can be entered again by the thread that owns it, so only a try from
        // another thread shows whether it is held.
        std::thread other([this] {
            win32::CRITICAL_SECTION* lock = CDX9SystemTestAccess::systemLock(getSystem());
            lockWasFree = win32::TryEnterCriticalSection(lock) != win32::FALSE;
            if (lockWasFree) win32::LeaveCriticalSection(lock);
        });
        other.join();
    }
    bool lockWasFree = false;
};

TEST_F(SafeResourceWithSystem, FinalReleaseRunsOutsideTheSystemLock) {
    ChecksLockIsFree r;
    r.addRef();
    r.release();
    EXPECT_TRUE(r.lockWasFree);
}

}  // namespace
}  // namespace mgfx
