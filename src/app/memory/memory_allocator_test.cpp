// Engine heaps: alignment, fills, probes, failures, marks and routing.
#include "app/memory/memory_allocator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "app/framework/framework.h"
#include "app/memory/std_allocator.h"
#include "system/mgfx/system.h"
#include "testing/memory_peek.h"

namespace {

using vantor::VNMemoryAllocator;

// Exercises the heaps of a VNFramework through the allocator interface, the usage marks and the
// global routing functions. The fixture sets the heaps up before a case and ends them after it, so
// no block of one case reaches the next. Marks, hooks and routing are reached through free
// functions instead, so cases that use them clean up or tolerate repeated calls. Some cases end
// the heaps early to see what becomes of blocks that outlive them. The container case has a
// framework of its own, because it needs a container built before the heaps exist.
constexpr mgfx::S_ALLOCATION_INFO kInfo{mgfx::ALLOC_TAG_OBJECT, 0};

// The largest single size here is 4 MiB. The container case at the end relies on that: its 8 MiB
// request must be too big for each of these heaps.
vantor::HeapSizes smallHeaps() { return {1 << 20, 4 << 20, 1 << 20, 2 << 20, 1 << 20}; }

class EngineHeaps : public ::testing::Test {
protected:
    // A fatal assertion in SetUp makes GoogleTest skip the test body, so no case runs on heaps
    // that failed to set up.
    void SetUp() override { ASSERT_TRUE(framework.initializeMemory(smallHeaps())); }
    // Some cases have already called finalizeMemory when this runs, so a second call on ended
    // heaps has to be harmless.
    void TearDown() override { framework.finalizeMemory(); }

    // The heaps that can serve requests. The growable allocator is left out because it has no heap
    // behind it and answers null, which would fail the loops that use this list.
    std::vector<VNMemoryAllocator*> heaps() const {
        return {framework.getMainAllocator(), framework.getDefaultAllocator(),
                framework.getUnalignedAllocator(), framework.getSoundAllocator()};
    }

    vantor::VNFramework framework;
};

TEST_F(EngineHeaps, BlocksAre16AlignedAndFilledWithAB) {
    for (VNMemoryAllocator* heap : heaps()) {
        // The sizes include zero, which must still give a block, and both sides of the 16-byte
        // step (15, 16, 17), where rounding errors would show.
        for (std::size_t size : {0, 1, 15, 16, 17, 100, 1000, 4096, 65536}) {
            SCOPED_TRACE(size);
            void* p = heap->allocate(size, &kInfo);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u);
            EXPECT_TRUE(heap->owns(p));
            // The fill reaches over the usable size, which may exceed the request, so the check
            // uses getBlockSize and not size. It needs the fill switch on.
            const std::size_t usable = heap->getBlockSize(p);
            EXPECT_GE(usable, size);
            EXPECT_TRUE(z64test::bytesAre(p, usable, 0xAB));
            heap->free(p);
        }
    }
}

TEST_F(EngineHeaps, LargerAlignmentsAndZeroedForms) {
    VNMemoryAllocator* heap = framework.getMainAllocator();
    for (std::size_t alignment : {1, 8, 16, 32, 64, 256, 4096}) {
        SCOPED_TRACE(alignment);
        auto* p = static_cast<std::uint8_t*>(heap->allocateAlignedZeroed(100, alignment, &kInfo));
        ASSERT_NE(p, nullptr);
        // An alignment below 16 is raised to the heap's own 16: a request for 1 is checked against
        // 16, one for 4096 against 4096.
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % std::max<std::size_t>(alignment, 16), 0u);
        EXPECT_TRUE(z64test::bytesAre(p, 100, 0));
        heap->free(p);
    }
    auto* q = static_cast<std::uint8_t*>(heap->allocateZeroed(33, &kInfo));
    ASSERT_NE(q, nullptr);
    EXPECT_TRUE(z64test::bytesAre(q, 33, 0));
    heap->free(q);
}

TEST_F(EngineHeaps, ZeroByteRequestsAreDistinctBlocks) {
    VNMemoryAllocator* heap = framework.getDefaultAllocator();
    void* a = heap->allocate(0, &kInfo);
    void* b = heap->allocate(0, &kInfo);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Both blocks are live at this point, so equal addresses would mean that one block was handed
    // out twice.
    EXPECT_NE(a, b);
    EXPECT_GT(heap->getBlockSize(a), 0u);
    heap->free(a);
    heap->free(b);
}

TEST_F(EngineHeaps, FreedBlocksReadCD) {
    VNMemoryAllocator* heap = framework.getMainAllocator();
    // Live neighbours on both sides keep the freed block from merging with other free space, so
    // the heap's own words stay at the two ends that the check leaves out. For 512 bytes at least
    // 512 - 64 - 8 = 440 are compared.
    void* keepBefore = heap->allocate(64, &kInfo);
    auto* p = static_cast<std::uint8_t*>(heap->allocate(512, &kInfo));
    void* keepAfter = heap->allocate(64, &kInfo);
    ASSERT_NE(p, nullptr);
    const std::size_t usable = heap->getBlockSize(p);
    heap->free(p);
    // The heap keeps its list links in the first words of a free block and its size in the last.
    EXPECT_TRUE(z64test::bytesAre(p + 64, usable - 64 - 8, 0xCD));
    heap->free(keepBefore);
    heap->free(keepAfter);
}

TEST_F(EngineHeaps, NullFreesDoNothing) {
    framework.getDefaultAllocator()->free(nullptr);
    vantor::globalFree(nullptr);
    EXPECT_EQ(framework.getDefaultAllocator()->getBlockSize(nullptr), 0u);
}

TEST_F(EngineHeaps, LargestFreeIsCloseToTheRealLargestBlock) {
    VNMemoryAllocator* heap = framework.getMainAllocator();
    const std::size_t largest = heap->getLargestFreeSize();
    // The answer must stay below the capacity, since the heap's record and the block header take
    // room as well.
    EXPECT_LT(largest, heap->getCapacity());
    EXPECT_GT(largest, heap->getCapacity() - 64 * 1024);
    void* p = heap->allocate(largest, &kInfo);
    ASSERT_NE(p, nullptr);
    // The probe may miss the true largest block, but by less than 16384 bytes: with the probed
    // size taken, neither a request above it fits nor does a free piece of 16384 remain.
    EXPECT_EQ(heap->allocate(largest + 16384, &kInfo), nullptr);
    EXPECT_LT(heap->getLargestFreeSize(), 16384u);
    heap->free(p);
    // The freed block has to merge back into the free space, or the same probe would now find
    // less.
    EXPECT_EQ(heap->getLargestFreeSize(), largest);
}

TEST_F(EngineHeaps, AFullHeapAnswersNullAndRecovers) {
    VNMemoryAllocator* heap = framework.getSoundAllocator();
    std::vector<void*> blocks;
    while (void* p = heap->allocate(64 * 1024, &kInfo)) blocks.push_back(p);
    EXPECT_FALSE(blocks.empty());
    // Headers and the heap's record leave no room for more blocks than the plain quotient: a
    // capacity of 1 MiB gives 16, so the count must be below 17.
    EXPECT_LT(blocks.size(), heap->getCapacity() / (64 * 1024) + 1);
    // A failed reallocate leaves the old block allocated with its contents, which is why the loop
    // below still frees blocks.front() along with the others.
    EXPECT_EQ(heap->reallocate(blocks.front(), heap->getCapacity(), &kInfo), nullptr);
    EXPECT_TRUE(z64test::bytesAre(blocks.front(), 64 * 1024, 0xAB));  // untouched
    for (void* p : blocks) heap->free(p);
    // Shows that the freed blocks merged into usable space again. This block is not freed here; it
    // goes when TearDown ends the heap.
    EXPECT_NE(heap->allocate(64 * 1024, &kInfo), nullptr);
}

TEST_F(EngineHeaps, UsedSizeAndUsageMarks) {
    VNMemoryAllocator* heap = framework.getUnalignedAllocator();
    // The probes find free blocks to the nearest 8 KiB, so use is known to that precision.
    constexpr std::size_t kPrecision = 8192;
    const std::size_t before = heap->getUsedSize();
    ASSERT_GE(vantor::pushHeapUsageMark(vantor::HEAP_UNALIGNED), 0);
    void* p = heap->allocate(100000, &kInfo);
    ASSERT_NE(p, nullptr);
    // The precision is added on the left to keep the comparison in unsigned arithmetic without a
    // subtraction that could wrap.
    EXPECT_GE(heap->getUsedSize() + kPrecision, before + 100000);
    const std::int32_t grown = vantor::popHeapUsageMark();
    EXPECT_GE(grown + kPrecision, 100000u);
    // Growth is the difference between the push and the pop, and each end may be off by the
    // precision, so up to 100000 + 16384 = 116384 is accepted.
    EXPECT_LE(grown, 100000 + 2 * kPrecision);
    heap->free(p);
    EXPECT_EQ(heap->getUsedSize(), before);
}

// The exact count sees every block at its real cost: its usable size and the header word.
TEST_F(EngineHeaps, ExactUsedSizeMovesByEachBlock) {
    // Each block costs its usable size plus this header: one with 24 usable bytes moves the count
    // by 32.
    constexpr std::size_t kHeader = 8;
    VNMemoryAllocator* heap = framework.getDefaultAllocator();
    const std::size_t empty = heap->getExactUsedSize();
    EXPECT_GT(empty, 0u);  // the heap's own record
    EXPECT_FALSE(heap->holdsBlocks());
    std::vector<void*> blocks;
    std::size_t used = empty;
    for (std::size_t size : {1, 24, 40, 100, 200, 3000}) {
        SCOPED_TRACE(size);
        void* p = heap->allocate(size, &kInfo);
        ASSERT_NE(p, nullptr);
        used += heap->getBlockSize(p) + kHeader;
        EXPECT_EQ(heap->getExactUsedSize(), used);
        blocks.push_back(p);
    }
    EXPECT_TRUE(heap->holdsBlocks());
    // Freed out of order, with neighbours merging: the count still falls by each block.
    for (std::size_t i : {2u, 0u, 5u, 1u, 4u}) {
        // Block 1 is freed after 0 and 2, so it can merge on both sides at once. Block 3 is not in
        // the list, so that holdsBlocks still has a live block to report after the loop.
        used -= heap->getBlockSize(blocks[i]) + kHeader;
        heap->free(blocks[i]);
        EXPECT_EQ(heap->getExactUsedSize(), used);
    }
    EXPECT_TRUE(heap->holdsBlocks());
    heap->free(blocks[3]);
    EXPECT_EQ(heap->getExactUsedSize(), empty);
    EXPECT_FALSE(heap->holdsBlocks());
    EXPECT_EQ(framework.getGrowableAllocator()->getExactUsedSize(), 0u);  // no heap at all
    EXPECT_FALSE(framework.getGrowableAllocator()->holdsBlocks());
}

TEST_F(EngineHeaps, UsageMarkLimitsAndUnknownTypes) {
    EXPECT_EQ(vantor::popHeapUsageMark(), -1);
    EXPECT_EQ(vantor::pushHeapUsageMark(5), -1);
    EXPECT_EQ(vantor::pushHeapUsageMark(-1), -1);
    for (int i = 0; i < 8; ++i) EXPECT_GE(vantor::pushHeapUsageMark(vantor::HEAP_SOUND), 0);
    // The refused ninth push must not take a slot: exactly eight pops succeed afterwards, and
    // popping them all leaves no mark for a later case.
    EXPECT_EQ(vantor::pushHeapUsageMark(vantor::HEAP_SOUND), -1);
    // Nothing was allocated since the marks were set, so the growth is 0, which differs from the
    // -1 of a pop without a mark.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(vantor::popHeapUsageMark(), 0);
    EXPECT_EQ(vantor::popHeapUsageMark(), -1);
    EXPECT_EQ(vantor::getHeapBlockCount(vantor::HEAP_MAIN), 0);
    EXPECT_GT(vantor::getHeapLargestFree(vantor::HEAP_MAIN), 0);
}

TEST_F(EngineHeaps, GrowableHeapRefusesEverything) {
    VNMemoryAllocator* heap = framework.getGrowableAllocator();
    EXPECT_EQ(heap->allocate(1, &kInfo), nullptr);
    EXPECT_EQ(heap->allocateAligned(16, 64, &kInfo), nullptr);
    // Reallocating null is a plain request, so it has to fail here like allocate does.
    EXPECT_EQ(heap->reallocate(nullptr, 16, &kInfo), nullptr);
    EXPECT_EQ(heap->getLargestFreeSize(), 0u);
    EXPECT_EQ(heap->getCapacity(), 0u);
    EXPECT_EQ(heap->getUsedSize(), 0u);
}

TEST_F(EngineHeaps, ReallocateFromNullAndInPlaceGrowth) {
    VNMemoryAllocator* heap = framework.getMainAllocator();
    auto* p = static_cast<std::uint8_t*>(heap->reallocate(nullptr, 100, &kInfo));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(heap->owns(p));
    // The pattern differs from the 0xAB fill, so the check after the growth can tell kept contents
    // from freshly filled memory.
    std::memset(p, 0x5A, 100);
    // The newest block borders the free top, so it grows where it is.
    auto* q = static_cast<std::uint8_t*>(heap->reallocate(p, 5000, &kInfo));
    EXPECT_EQ(q, p);
    EXPECT_TRUE(z64test::bytesAre(q, 100, 0x5A));
    heap->free(q);
}

TEST_F(EngineHeaps, ConcurrentUseFromFourThreads) {
    VNMemoryAllocator* heap = framework.getDefaultAllocator();
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([heap, t, &failures] {
            std::vector<std::uint8_t*> mine;
            for (int i = 0; i < 2000; ++i) {
                // Sizes run from 16 to 715 and differ between threads: t = 1, i = 20 gives 16 +
                // 751 % 700 = 67. The minimum of 16 also guarantees that the bytes 0 and 1 used
                // below exist.
                const std::size_t size = 16 + (i * 37 + t * 11) % 700;
                auto* p = static_cast<std::uint8_t*>(heap->allocate(size, &kInfo));
                // A refused request is not counted as a failure; the case looks for overlapping
                // blocks only.
                if (!p) continue;
                std::memset(p, t + 1, size);
                p[0] = static_cast<std::uint8_t>(size);
                mine.push_back(p);
                // Freeing the oldest block once 33 are held mixes frees with the other threads'
                // requests. At most 4 x 33 blocks of 715 bytes, 94380 bytes, are live at a time.
                if (mine.size() > 32) {
                    std::uint8_t* old = mine.front();
                    mine.erase(mine.begin());
                    // Byte 0 was overwritten with the size, so the thread's mark is read from byte
                    // 1. Another value means that someone else wrote into this block while it was
                    // live.
                    if (old[1] != t + 1) ++failures;
                    heap->free(old);
                }
            }
            for (std::uint8_t* p : mine) heap->free(p);
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(failures.load(), 0);
}

// The heap's lock is an ordinary critical section: a thread that already holds it may still
// use the heap, and others wait for it.
TEST_F(EngineHeaps, HeapLockIsReentrantAndExclusive) {
    mgfx::CDX9CriticalSection* lock = mgfx::createCriticalSection(framework.getSystem());
    ASSERT_NE(lock, nullptr);
    std::vector<std::uint8_t> block(64 << 10);
    {
        // The allocator takes over the creator's reference to the lock, so the test does not
        // release it and uses it only inside this scope.
        VNMemoryAllocator heap(lock);
        heap.setupHeap(block.data(), block.size(), 16);
        lock->enter();
        // The heap enters the lock again on the thread that already holds it; a lock that is not
        // reentrant would hang here.
        void* p = heap.allocate(100, &kInfo);
        ASSERT_NE(p, nullptr);
        heap.free(p);

        // Held here, the lock keeps another thread's request waiting until it is left.
        std::atomic<bool> done{false};
        std::thread other([&] {
            heap.free(heap.allocate(64, &kInfo));
            done = true;
        });
        // The yields only give the other thread a chance to reach the lock. If it has not started
        // yet, the check below passes all the same, so slow scheduling cannot make the case fail.
        for (int i = 0; i < 20; ++i) std::this_thread::yield();
        EXPECT_FALSE(done.load());
        // The lock must be left before the join, or this thread would wait for one that is waiting
        // for the lock.
        lock->leave();
        other.join();
        EXPECT_TRUE(done.load());
        heap.releaseHeap();
    }
}

TEST_F(EngineHeaps, ObjectsNameTheirHeap) {
    struct Object {
        int value = 7;
    };
    VNMemoryAllocator* heap = framework.getDefaultAllocator();
    // This operator new is noexcept, so when it returns null the language skips the constructor
    // and object is null.
    auto* object = new (heap, &kInfo) Object();
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(heap->owns(object));
    EXPECT_EQ(object->value, 7);
    vantor::allocatorDestroy(object, heap);
    auto* aligned = static_cast<std::uint8_t*>(vantor::allocatorNewAligned(10, heap, 128, &kInfo));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(aligned) % 128, 0u);
    vantor::allocatorDelete(aligned, heap);
}

TEST_F(EngineHeaps, DefaultHeapObjectsReturnWhereTheyCameFrom) {
    struct Counted {
        explicit Counted(int* live) : live(live) { ++*live; }
        ~Counted() { --*live; }
        int* live;
    };
    int live = 0;
    mgfx::IMemoryAllocator* heap = nullptr;
    // heap is an out parameter: it records where the memory came from and must be handed unchanged
    // to defaultHeapDestroy.
    Counted* inHeap = vantor::defaultHeapNew<Counted>(heap, &live);
    ASSERT_NE(inHeap, nullptr);
    EXPECT_EQ(heap, framework.getDefaultAllocator());
    EXPECT_TRUE(framework.getDefaultAllocator()->owns(inHeap));
    // A block freed anywhere but its heap stops the process or trips the sanitiser.
    vantor::defaultHeapDestroy(inHeap, heap);
    EXPECT_EQ(live, 0);

    framework.finalizeMemory();
    mgfx::IMemoryAllocator* none = framework.getDefaultAllocator();
    Counted* inRuntime = vantor::defaultHeapNew<Counted>(none, &live);
    ASSERT_NE(inRuntime, nullptr);
    // Whatever the variable held on entry, it must now read null, since that is how
    // defaultHeapDestroy learns that the memory belongs to the C runtime.
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(live, 1);
    vantor::defaultHeapDestroy(inRuntime, none);
    EXPECT_EQ(live, 0);
    // T is named explicitly because it cannot be deduced from nullptr.
    vantor::defaultHeapDestroy<Counted>(nullptr, nullptr);
}

// What a retire hook saw: the heap and whether it was still registered and intact then.
struct RetireSeen {
    mgfx::IMemoryAllocator* heap = nullptr;
    bool stillRegistered = false;
    bool freedItsObject = false;
};
// A retire hook is a plain function pointer and cannot capture anything, so the case and its hook
// share these globals.
RetireSeen g_retireSeen;
void* g_retireObject = nullptr;

void noteRetiredHeap(mgfx::IMemoryAllocator* heap) {
    // The lookup does two jobs: it passes over heaps of other types, and it proves that the
    // retiring heap is still registered while the hook runs.
    if (heap != vantor::heapForType(vantor::HEAP_DEFAULT)) return;
    g_retireSeen.heap = heap;
    g_retireSeen.stillRegistered = true;
    if (g_retireObject != nullptr) {
        vantor::allocatorDelete(g_retireObject, heap);
        // Cleared so that a later run of the hook, for the heap of another case, does not free the
        // same block twice.
        g_retireObject = nullptr;
        g_retireSeen.freedItsObject = true;
    }
}

TEST_F(EngineHeaps, RetireHooksReleaseTheirObjectsBeforeTheHeapGoes) {
    g_retireSeen = RetireSeen{};
    vantor::addHeapRetireHook(&noteRetiredHeap);
    vantor::addHeapRetireHook(&noteRetiredHeap);  // kept once
    mgfx::IMemoryAllocator* heap = framework.getDefaultAllocator();
    g_retireObject = vantor::allocatorNew(32, heap, &kInfo);
    ASSERT_NE(g_retireObject, nullptr);

    // Registering the same heap again retires nothing.
    vantor::setHeapForType(vantor::HEAP_DEFAULT, heap);
    // If registering the same heap had called the hook, the object would already be freed and the
    // checks after finalizeMemory would prove nothing.
    EXPECT_EQ(g_retireSeen.heap, nullptr);

    framework.finalizeMemory();
    EXPECT_EQ(g_retireSeen.heap, heap);
    EXPECT_TRUE(g_retireSeen.stillRegistered);
    EXPECT_TRUE(g_retireSeen.freedItsObject);
    EXPECT_EQ(vantor::heapForType(vantor::HEAP_DEFAULT), nullptr);
}

TEST_F(EngineHeaps, GlobalRoutingUsesTheDefaultHeapWhileItLives) {
    void* p = vantor::globalAllocate(24);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(framework.getDefaultAllocator()->owns(p));
    EXPECT_EQ(vantor::stdAllocator, framework.getUnalignedAllocator());
    // Kept past the end of the heap on purpose: its address then lies in a released range, and the
    // C runtime, which never made it, must not be given it.
    void* leftBehind = vantor::globalAllocate(24);
    vantor::globalFree(p);
    framework.finalizeMemory();
    // Blocks abandoned in a released heap are ignored; new requests go to the C runtime.
    vantor::globalFree(leftBehind);
    void* q = vantor::globalAllocate(24);
    ASSERT_NE(q, nullptr);
    vantor::globalFree(q);
    EXPECT_EQ(vantor::stdAllocator, nullptr);
}

using EngineHeapsDeathTest = EngineHeaps;

// GoogleTest runs suites whose names end in DeathTest before the others, which is the purpose of
// the fixture's second name.
TEST_F(EngineHeapsDeathTest, DoubleFreeStopsTheProcess) {
    VNMemoryAllocator* heap = framework.getDefaultAllocator();
    void* a = heap->allocate(64, &kInfo);
    void* b = heap->allocate(64, &kInfo);
    heap->free(a);
    // The second free runs in a child process, so the heap in this process stays intact and b can
    // still be freed normally.
    EXPECT_DEATH(heap->free(a), "");
    heap->free(b);
}

#if defined(Z64_ASAN)
TEST_F(EngineHeapsDeathTest, SanitiserSeesWritesPastABlock) {
    VNMemoryAllocator* heap = framework.getMainAllocator();
    // volatile keeps the compiler from dropping stores whose result is not used, which would leave
    // the sanitiser nothing to see.
    auto* p = static_cast<volatile std::uint8_t*>(heap->allocate(40, &kInfo));
    p[39] = 1;
    // Index 40 is the first byte past the request. It lies within the heap's own block, so the
    // sanitiser can object only if the heap marks its block limits for it.
    EXPECT_DEATH(p[40] = 1, "AddressSanitizer");
    heap->free(const_cast<std::uint8_t*>(p));
}

TEST_F(EngineHeapsDeathTest, SanitiserSeesReadsOfFreedBlocks) {
    VNMemoryAllocator* heap = framework.getMainAllocator();
    auto* p = static_cast<volatile std::uint8_t*>(heap->allocate(40, &kInfo));
    heap->free(const_cast<std::uint8_t*>(p));
    EXPECT_DEATH((void)p[8], "AddressSanitizer");
}
#endif

}  // namespace

namespace {

TEST(StdContainers, LiveInTheUnalignedHeapAndReturnWhereTheyCameFrom) {
    vantor::VNFramework framework;
    vantor::Vector<int> early = {1, 2, 3};  // made before the heaps: global new
    ASSERT_TRUE(framework.initializeMemory(smallHeaps()));
    {
        vantor::Vector<int> numbers(1000, 7);
        // 300 characters are too many for the buffer inside the string object, so data() points to
        // allocated storage.
        vantor::String text(300, 'q');
        EXPECT_TRUE(framework.getUnalignedAllocator()->owns(numbers.data()));
        EXPECT_TRUE(framework.getUnalignedAllocator()->owns(text.data()));
        EXPECT_FALSE(framework.getUnalignedAllocator()->owns(early.data()));
        // The old block goes back to global new, the new one comes from the heap.
        early.assign(500, 9);
        EXPECT_TRUE(framework.getUnalignedAllocator()->owns(early.data()));
        // Swapping with an empty temporary really returns the storage when the temporary dies;
        // clear would keep the capacity.
        vantor::Vector<int>().swap(early);
        // 8 MiB exceeds the largest size in smallHeaps, and a container request that its heap
        // cannot serve must throw.
        EXPECT_THROW(vantor::Vector<char>(8u << 20), std::bad_alloc);
    }
    // A container that outlives the heaps leaves its block behind with them.
    vantor::Vector<int> late(100, 3);
    EXPECT_TRUE(framework.getUnalignedAllocator()->owns(late.data()));
    framework.finalizeMemory();
    // The dying temporary frees a block of the released heap, which must be ignored. It also
    // leaves late without capacity, so the assign below has to allocate anew.
    vantor::Vector<int>().swap(late);
    late.assign(10, 4);  // global new again
    EXPECT_EQ(late[9], 4);
}

}  // namespace
