// Tests of the locking allocator wrappers and the process-wide allocator settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "system/mgfx/allocator.h"
#include "system/mgfx/system_test_support.h"

namespace mgfx {
namespace {

// Runs the locking wrappers under four threads and checks the settings functions. hammer is the
// shared stress test: it takes any thread-safe allocator and looks for overlapping blocks, lost
// memory and a damaged heap. It is run on the three lock arrangements: the fallback lock without a
// system, the system's allocator, and a critical section owned by the test. The remaining tests
// use one thread and compare the wrapper with its base allocator, and the settings with what was
// stored.
constexpr S_ALLOCATION_INFO kInfo{ALLOC_TAG_SYSTEM, 0};

// Four threads allocate, check and free their own blocks on one allocator.
void hammer(IMemoryAllocator& heap) {
    ASSERT_TRUE(heap.isThreadSafe());
    CMemoryAllocator* base = heap.getBaseAllocator();
    ASSERT_NE(base, nullptr);
    // The system's allocator already has blocks in use, so the end is compared with this value and
    // not with 0.
    const std::size_t usedBefore = heap.getUsedSize();
    std::atomic<int> ready{0};
    std::atomic<int> corrupted{0};
    auto worker = [&](unsigned seed) {
        std::mt19937 random(seed);
        std::vector<std::pair<unsigned char*, std::size_t>> mine;
        // The seeds 1 to 4 double as fill bytes, so a block overwritten by another thread shows a
        // foreign value.
        const auto mark = static_cast<unsigned char>(seed);
        ready.fetch_add(1);
        // Spins until all four workers have arrived, so that they start together.
        while (ready.load() < 4) {
        }
        for (int step = 0; step < 3000; ++step) {
            // Allocates in about two of three steps, so each list grows by roughly 1000 blocks of
            // 256 bytes on average. Four threads would need about 1 MB, more than the 512 KB and
            // 256 KB heaps have, so allocation under a full heap is exercised too.
            if (mine.empty() || random() % 3 != 0) {
                const std::size_t size = random() % 512;
                void* p = random() % 4 == 0 ? heap.allocateAligned(size, 64, &kInfo)
                                            : heap.allocate(size, &kInfo);
                // A full heap is expected here and is no failure.
                if (p == nullptr) continue;
                std::memset(p, mark, size);
                mine.emplace_back(static_cast<unsigned char*>(p), size);
            } else {
                const std::size_t i = random() % mine.size();
                auto [p, size] = mine[i];
                // Checked before the free, because afterwards the memory may already belong to
                // another thread.
                if (!std::all_of(p, p + size, [&](unsigned char b) { return b == mark; })) {
                    corrupted.fetch_add(1);
                }
                heap.free(p);
                // Fills the gap with the last entry, since the order of the list does not matter.
                mine[i] = mine.back();
                mine.pop_back();
            }
        }
        // Returns what is left, without which the used size could not come back to its starting
        // value.
        for (auto [p, size] : mine) heap.free(p);
    };
    std::vector<std::thread> threads;
    for (unsigned i = 1; i <= 4; ++i) threads.emplace_back(worker, i);
    for (auto& t : threads) t.join();
    EXPECT_EQ(corrupted.load(), 0);
    EXPECT_EQ(heap.getUsedSize(), usedBefore);
    // All workers have been joined, so calling the base allocator without the lock is fine.
    EXPECT_TRUE(base->checkConsistency());
}

TEST(SafeMemoryAllocator, ConcurrentUseWithoutSystem) {
    // With a system present the wrapper would take the system's lock, and the fallback mutex would
    // go untested.
    ASSERT_EQ(getSystem(), nullptr);
    std::vector<unsigned char> block(512 * 1024);
    CSafeMemoryAllocator heap;
    heap.init(block.data(), block.size(), 4, 4, 16);
    hammer(heap);
    heap.detach();
    EXPECT_EQ(heap.getCapacity(), 0u);
}

using LockedAllocatorWithSystem = SystemFixture;

TEST_F(LockedAllocatorWithSystem, SystemAllocatorConcurrentUse) { hammer(*system->getAllocator()); }

TEST_F(LockedAllocatorWithSystem, ExclusiveAllocatorConcurrentUseAndItsReference) {
    CDX9CriticalSection* section = createCriticalSection(system);
    ASSERT_NE(section, nullptr);
    std::vector<unsigned char> block(256 * 1024);
    {
        CExclusiveSafeMemoryAllocator heap(section);
        // One reference is the test's, the other the wrapper's. The inner scope ends the wrapper,
        // so the count is back to 1 below.
        EXPECT_EQ(section->getRefCount(), 2);
        heap.init(block.data(), block.size(), 4, 4, 16);
        hammer(heap);
    }
    EXPECT_EQ(section->getRefCount(), 1);
    section->release();
}

TEST_F(LockedAllocatorWithSystem, WrapperForwardsEveryCall) {
    std::vector<unsigned char> block(64 * 1024);
    CSafeMemoryAllocator heap;
    heap.init(block.data(), block.size(), 4, 4, 16);
    CMemoryAllocator& base = *heap.getBaseAllocator();
    EXPECT_EQ(heap.getCapacity(), base.getCapacity());
    void* p = heap.allocateZeroed(40, &kInfo);
    ASSERT_NE(p, nullptr);
    // Index 39 is the last of the 40 bytes asked for.
    EXPECT_EQ(static_cast<unsigned char*>(p)[39], 0);
    void* q = heap.allocateAlignedZeroed(100, 256, &kInfo);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(q) % 256, 0u);
    EXPECT_EQ(heap.getBlockCount(), 2);
    // 40 rounded up to the next multiple of 16, the granule that a shift of 4 gives.
    EXPECT_EQ(heap.getBlockSize(p), 48u);
    EXPECT_EQ(heap.getUsedSize(), base.getUsedSize());
    EXPECT_EQ(heap.getTagUsedSize(ALLOC_TAG_SYSTEM), heap.getUsedSize());
    EXPECT_EQ(heap.getBlockHeader(p), base.getBlockHeader(p));
    // Shrinking keeps the block in place, so p stays valid for the next call; after that, just r
    // may be used.
    EXPECT_EQ(heap.reallocate(p, 8, &kInfo), p);
    void* r = heap.reallocateAligned(p, 500, 128, &kInfo);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(r) % 128, 0u);
    heap.free(q);
    heap.free(r);
    EXPECT_EQ(heap.getPeakUsedSize(), base.getPeakUsedSize());
    heap.resetPeakUsedSize();
    // Both blocks have been freed, so the peak restarts from a used size of 0.
    EXPECT_EQ(heap.getPeakUsedSize(), 0u);
    // Holds only when the freed blocks have merged back into one piece; 16 bytes of the capacity
    // are not available to a request.
    EXPECT_EQ(heap.getLargestFreeSize(), heap.getCapacity() - 16);
    // Left allocated on purpose, so that reset has something to drop.
    heap.allocate(16, &kInfo);
    heap.reset();
    EXPECT_EQ(heap.getUsedSize(), 0u);
}

TEST(AllocatorSettings, ModeOptionAndCallBack) {
    struct Case {
        bool a, b, c;
        std::uint32_t word;
    };
    const Case cases[] = {{false, false, false, 0}, {true, false, false, 4},
                          {false, true, false, 2},  {false, false, true, 1},
                          {true, true, true, 7},    {true, false, true, 5}};
    for (const Case& c : cases) {
        EXPECT_EQ(setAllocatorMode(c.a, c.b, c.c, false), c.word);
        // The false arguments would store 0 if query did not make the call ignore them.
        EXPECT_EQ(setAllocatorMode(false, false, false, true), c.word);  // query keeps it
    }
    setAllocatorMode(false, false, false, false);

    EXPECT_EQ(setAllocatorOption(0x1234, false), 0x1234u);
    EXPECT_EQ(setAllocatorOption(0, true), 0x1234u);
    setAllocatorOption(0, false);

    // Does nothing when called; the test needs just its address. It is a local, so the last step
    // has to take it out of the global setting before it is destroyed.
    class Quiet : public ICMemoryAllocatorCallBack {
        void onAllocateFailed(std::size_t, const S_ALLOCATION_INFO*) override {}
        void onAllocateAlignedFailed(std::size_t, std::size_t, const S_ALLOCATION_INFO*) override {}
        void onReallocateFailed(void*, std::size_t, const S_ALLOCATION_INFO*) override {}
        void onReallocateAlignedFailed(void*, std::size_t, std::size_t,
                                       const S_ALLOCATION_INFO*) override {}
    } quiet;
    // Queried first, because the setter answers the new callback and the old one would be lost.
    ICMemoryAllocatorCallBack* previous = setAllocatorCallBack(nullptr, true);
    EXPECT_EQ(setAllocatorCallBack(&quiet, false), &quiet);
    EXPECT_EQ(setAllocatorCallBack(nullptr, true), &quiet);
    EXPECT_EQ(setAllocatorCallBack(previous, false), previous);
}

}  // namespace
}  // namespace mgfx
