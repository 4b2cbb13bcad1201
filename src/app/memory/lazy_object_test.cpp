// The lazily made object: made once whichever thread asks first, freed and made again.
#include "app/memory/lazy_object.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "testing/engine_heaps.h"

namespace {

// Checks the lazily made object by counting constructions and destructions of a small payload
// type. The two counters are shared by the tests in the file, so a test sets the ones it checks
// back to zero before it starts. One test walks through make, free and make again on one thread,
// one ties an object's life to the heap it came from, and one lets several threads ask for the
// first object at once.
std::atomic<int> g_lazyMade{0};
std::atomic<int> g_lazyFreed{0};

struct LazyCounted {
    LazyCounted() { ++g_lazyMade; }
    ~LazyCounted() { ++g_lazyFreed; }
    int value = 7;
};

TEST(LazyObjectTest, MadeOnFirstUseAndAgainAfterDestroy) {
    g_lazyMade = 0;
    g_lazyFreed = 0;
    vantor::LazyObject<LazyCounted> lazy;
    EXPECT_EQ(lazy.existing(), nullptr);
    lazy.destroy();  // nothing to free
    EXPECT_EQ(g_lazyFreed.load(), 0);

    LazyCounted* first = lazy.get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->value, 7);
    EXPECT_EQ(lazy.get(), first);
    EXPECT_EQ(lazy.existing(), first);
    EXPECT_EQ(g_lazyMade.load(), 1);

    lazy.destroy();
    EXPECT_EQ(lazy.existing(), nullptr);
    EXPECT_EQ(g_lazyFreed.load(), 1);
    ASSERT_NE(lazy.get(), nullptr);
    EXPECT_EQ(g_lazyMade.load(), 2);
    lazy.destroy();
    EXPECT_EQ(g_lazyFreed.load(), 2);
}

TEST(LazyObjectTest, AnObjectOnARetiringHeapIsFreedFirst) {
    g_lazyFreed = 0;
    // Both holders are declared outside the inner scope, so they outlive the heaps and can be
    // asked afterwards what became of their objects.
    vantor::LazyObject<LazyCounted> onHeap;
    vantor::LazyObject<LazyCounted> onRuntime;
    ASSERT_NE(onRuntime.get(), nullptr);  // no heap registered: the C runtime
    {
        z64test::ScopedEngineHeaps heaps(1u << 20);
        LazyCounted* object = onHeap.get();
        ASSERT_NE(object, nullptr);
        const auto* base = static_cast<const unsigned char*>(heaps.defaultHeap().getHeapBase());
        const auto* at = reinterpret_cast<const unsigned char*>(object);
        // The address must lie in the half-open range of the default heap; otherwise the object
        // came from the C runtime and the check after the scope would prove nothing about
        // retiring.
        EXPECT_TRUE(at >= base && at < base + heaps.defaultHeap().getHeapSize());
    }
    // Leaving the scope takes the default heap out of registration, which runs the retire hook and
    // frees this object. The other holder recorded a null heap, which matches no retiring heap, so
    // its object stays.
    EXPECT_EQ(onHeap.existing(), nullptr);
    EXPECT_NE(onRuntime.existing(), nullptr);
    EXPECT_EQ(g_lazyFreed.load(), 1);
    onRuntime.destroy();
    EXPECT_EQ(g_lazyFreed.load(), 2);
}

TEST(LazyObjectTest, ThreadsRacingForTheFirstUseShareOneObject) {
    constexpr int kThreads = 6;
    constexpr int kRounds = 40;
    vantor::LazyObject<LazyCounted> lazy;
    for (int round = 0; round < kRounds; ++round) {
        // destroy() at the end of each round leaves the holder empty, so every round is a new race
        // for a first use and must count exactly one construction.
        g_lazyMade = 0;
        std::atomic<bool> go{false};
        std::vector<LazyCounted*> seen(kThreads, nullptr);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                while (!go.load(std::memory_order_acquire)) std::this_thread::yield();
                seen[static_cast<std::size_t>(t)] = lazy.get();
            });
        }
        // The threads spin on this flag, so that they reach get() close together instead of one
        // after another as they are created.
        go.store(true, std::memory_order_release);
        for (std::thread& thread : threads) thread.join();
        ASSERT_EQ(g_lazyMade.load(), 1) << "round " << round;
        for (LazyCounted* object : seen) EXPECT_EQ(object, lazy.existing());
        lazy.destroy();
    }
}

}  // namespace
