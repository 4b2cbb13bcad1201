// Tests of the boundary-tag allocator: sizes, splitting, coalescing, alignment, failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "system/mgfx/allocator.h"

namespace mgfx {
namespace {

// Exercises the allocator through its public calls and, after most changes, has checkConsistency
// verify the whole heap. The fixture tests run on a 64 KiB buffer with 16-byte headers and
// granules, so expected sizes and addresses can be worked out by hand. A recording callback turns
// failure notices into strings whose text and order are compared. The workload test at the end
// drives several layouts with random operations and compares the heap with its own map of live
// blocks.
constexpr S_ALLOCATION_INFO kTag2{2, 0};
constexpr S_ALLOCATION_INFO kTag3{3, 7};

// Records what the process-wide callback hears, for the scope of the test.
class RecordingCallBack : public ICMemoryAllocatorCallBack {
public:
    // Keeps what the first call returns, so that the destructor can put the earlier callback back
    // and later tests are not heard by a dead object.
    RecordingCallBack() : previous_(setAllocatorCallBack(nullptr, true)) {
        setAllocatorCallBack(this, false);
    }
    ~RecordingCallBack() override { setAllocatorCallBack(previous_, false); }

    // Each notice becomes the call's name followed by its numbers, such as "allocate 100"; the
    // info and pointer arguments are not recorded.
    void onAllocateFailed(std::size_t size, const S_ALLOCATION_INFO*) override {
        events.push_back("allocate " + std::to_string(size));
    }
    void onAllocateAlignedFailed(std::size_t size, std::size_t alignment,
                                 const S_ALLOCATION_INFO*) override {
        events.push_back("allocateAligned " + std::to_string(size) + " " +
                         std::to_string(alignment));
    }
    void onReallocateFailed(void*, std::size_t size, const S_ALLOCATION_INFO*) override {
        events.push_back("reallocate " + std::to_string(size));
    }
    void onReallocateAlignedFailed(void*, std::size_t size, std::size_t alignment,
                                   const S_ALLOCATION_INFO*) override {
        events.push_back("reallocateAligned " + std::to_string(size) + " " +
                         std::to_string(alignment));
    }

    std::vector<std::string> events;

private:
    ICMemoryAllocatorCallBack* previous_ = nullptr;
};

// Each test gets a fresh heap over its own buffer, so no state passes from one test to the next.
class MemoryAllocatorTest : public ::testing::Test {
protected:
    static constexpr std::size_t kBytes = 64 * 1024;
    static constexpr std::size_t kHeader = 16;

    // Granules and bins are both 16 bytes wide. The 16 bins cover sizes up to 239 one granule at a
    // time, and the last one holds everything from 240 up.
    void SetUp() override { heap.init(buffer.bytes, kBytes, 4, 4, 16); }

    // Allocates the whole of the largest free block.
    void* fillRest() { return heap.allocate(heap.getLargestFreeSize(), &kTag2); }

    // The 64-byte alignment fixes the layout: the bin table fills the first 64 bytes, the first
    // header follows at 64 and the first payload at 80.
    struct alignas(64) Buffer {
        unsigned char bytes[kBytes];
    };
    Buffer buffer{};
    CMemoryAllocator heap;
};

// Capacity counts headers, the largest free size does not: 65536 - 64 = 65472, less one header
// leaves 65456.
TEST_F(MemoryAllocatorTest, InitLaysOutOneFreeBlock) {
    ASSERT_TRUE(heap.isInitialised());
    EXPECT_EQ(heap.getHeaderSize(), kHeader);
    EXPECT_EQ(heap.getGranule(), 16u);
    // 16 bin words in front of the first block.
    EXPECT_EQ(heap.getCapacity(), kBytes - 64);
    EXPECT_EQ(heap.getLargestFreeSize(), heap.getCapacity() - kHeader);
    EXPECT_EQ(heap.getUsedSize(), 0u);
    EXPECT_EQ(heap.getBlockCount(), 0);
    EXPECT_TRUE(heap.checkConsistency());
}

// A request for 0 bytes still gets a granule, so its pointer is distinct and usable as a block.
TEST_F(MemoryAllocatorTest, SizesRoundUpToTheGranule) {
    const std::pair<std::size_t, std::size_t> cases[] = {
        {0, 16}, {1, 16}, {15, 16}, {16, 16}, {17, 32}, {100, 112}, {240, 240},
    };
    for (auto [request, expected] : cases) {
        SCOPED_TRACE(request);
        heap.reset();
        void* p = heap.allocate(request, &kTag2);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u);
        EXPECT_EQ(heap.getBlockSize(p), expected);
        EXPECT_EQ(heap.getUsedSize(), expected);
        // Two headers are gone, one for the block and one for the free rest. A request of 100
        // leaves 65472 - 32 - 112 = 65328.
        EXPECT_EQ(heap.getLargestFreeSize(), heap.getCapacity() - 2 * kHeader - expected);
        EXPECT_TRUE(heap.checkConsistency());
    }
}

// Pins down when a hole is split. The remainder is the hole less the need less one 16-byte header,
// and it must be at least a granule: 512 - 256 - 16 = 240.
TEST_F(MemoryAllocatorTest, FreeBlockIsTakenWholeOrSplit) {
    struct Case {
        std::size_t freeSize, request, blockSize, remainder;
    };
    const Case cases[] = {
        {256, 256, 256, 0},   // exactly need
        {272, 256, 272, 0},   // need + one header: no room for a block behind
        {256, 241, 256, 0},   // need after rounding
        {288, 256, 256, 16},  // split: the rest keeps one granule
        {512, 256, 256, 240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.freeSize);
        heap.reset();
        void* hole = heap.allocate(c.freeSize, &kTag2);
        ASSERT_NE(heap.allocate(16, &kTag2), nullptr);  // keeps the hole apart from the rest
        // With the rest used up, the hole is the only free block, so the largest free size reads
        // first the hole and later its remainder.
        ASSERT_NE(fillRest(), nullptr);
        heap.free(hole);
        ASSERT_EQ(heap.getLargestFreeSize(), c.freeSize);
        const std::int32_t blocks = heap.getBlockCount();

        void* p = heap.allocate(c.request, &kTag3);
        EXPECT_EQ(p, hole);
        EXPECT_EQ(heap.getBlockSize(p), c.blockSize);
        EXPECT_EQ(heap.getLargestFreeSize(), c.remainder);
        // Only allocated blocks are counted, so a split adds one here, not two.
        EXPECT_EQ(heap.getBlockCount(), blocks + 1);
        EXPECT_EQ(heap.getTagUsedSize(3), c.blockSize);
        EXPECT_TRUE(heap.checkConsistency());
    }
}

// The orders cover a free with no free neighbour, with one before, with one behind and with both.
// Starting from sorted order makes next_permutation go through all six.
TEST_F(MemoryAllocatorTest, NeighboursCoalesceInAnyFreeOrder) {
    std::array<int, 3> order{0, 1, 2};
    do {
        SCOPED_TRACE(::testing::PrintToString(order));
        heap.reset();
        std::array<void*, 3> blocks{};
        for (auto& b : blocks) b = heap.allocate(64, &kTag2);
        // Separates the three blocks from the rest of the heap, so they can merge only with each
        // other.
        ASSERT_NE(heap.allocate(16, &kTag2), nullptr);
        ASSERT_NE(fillRest(), nullptr);
        for (int i : order) {
            heap.free(blocks[i]);
            ASSERT_TRUE(heap.checkConsistency());
        }
        // One free block covering all three, headers included.
        EXPECT_EQ(heap.getLargestFreeSize(), 3 * 64 + 2 * kHeader);
        // The merged 224 bytes are already a granule multiple, so the request takes the block
        // whole and leaves nothing free.
        EXPECT_EQ(heap.allocate(3 * 64 + 2 * kHeader, &kTag2), blocks[0]);
        EXPECT_EQ(heap.getLargestFreeSize(), 0u);
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(MemoryAllocatorTest, FreeingEverythingRestoresOneBlock) {
    std::vector<void*> blocks;
    for (std::size_t size : {40, 300, 16, 1000, 64, 5})
        blocks.push_back(heap.allocate(size, &kTag2));
    // The order mixes the merge cases: 5 joins the free tail, 1 joins 0 before it, 4 closes the
    // gap between 3 and the tail, and 2 finally joins both halves.
    for (std::size_t i : {3, 0, 5, 1, 4, 2}) heap.free(blocks[i]);
    EXPECT_EQ(heap.getLargestFreeSize(), heap.getCapacity() - kHeader);
    EXPECT_EQ(heap.getUsedSize(), 0u);
    EXPECT_EQ(heap.getBlockCount(), 0);
    EXPECT_TRUE(heap.checkConsistency());
}

// Leaves live blocks with a hole between them, so reset has links, counters and a peak to discard.
TEST_F(MemoryAllocatorTest, ResetForgetsEverything) {
    heap.allocate(100, &kTag2);
    void* p = heap.allocate(500, &kTag2);
    heap.allocate(30, &kTag2);
    heap.free(p);
    heap.reset();
    EXPECT_EQ(heap.getUsedSize(), 0u);
    EXPECT_EQ(heap.getPeakUsedSize(), 0u);
    EXPECT_EQ(heap.getBlockCount(), 0);
    EXPECT_EQ(heap.getLargestFreeSize(), heap.getCapacity() - kHeader);
    EXPECT_TRUE(heap.checkConsistency());
}

TEST_F(MemoryAllocatorTest, PeakFollowsUseUntilReset) {
    void* a = heap.allocate(100, &kTag2);
    void* b = heap.allocate(200, &kTag2);
    heap.free(a);
    heap.free(b);
    EXPECT_EQ(heap.getUsedSize(), 0u);
    // Payloads count in their rounded sizes, 100 as 112 and 200 as 208, and freeing does not lower
    // the peak.
    EXPECT_EQ(heap.getPeakUsedSize(), 112u + 208u);
    heap.allocate(16, &kTag2);
    heap.resetPeakUsedSize();
    // The peak falls to the 16 bytes still in use, not to 0.
    EXPECT_EQ(heap.getPeakUsedSize(), 16u);
}

// Shrinking to 20 keeps the pointer and all 112 bytes, yet the block moves from tag 2 to tag 3,
// which both tag sums show.
TEST_F(MemoryAllocatorTest, ReallocateNeverShrinksAndReplacesTheInfo) {
    void* p = heap.allocate(100, &kTag2);
    std::memset(p, 0x5A, 100);
    EXPECT_EQ(heap.reallocate(p, 20, &kTag3), p);
    EXPECT_EQ(heap.getBlockSize(p), 112u);
    EXPECT_EQ(heap.getTagUsedSize(2), 0u);
    EXPECT_EQ(heap.getTagUsedSize(3), 112u);
    const auto* info = static_cast<const S_ALLOCATION_INFO*>(heap.getBlockHeader(p));
    EXPECT_EQ(info->tag, 3);
    EXPECT_EQ(info->flags, 7);

    // 1000 exceeds the 112 available, so the block has to move; it rounds up to 63 granules, 1008
    // bytes.
    void* q = heap.reallocate(p, 1000, &kTag2);
    ASSERT_NE(q, nullptr);
    EXPECT_NE(q, p);
    EXPECT_EQ(heap.getBlockSize(q), 1008u);
    EXPECT_EQ(heap.getUsedSize(), 1008u);  // the old block was freed
    const auto* bytes = static_cast<const unsigned char*>(q);
    EXPECT_TRUE(std::all_of(bytes, bytes + 100, [](unsigned char b) { return b == 0x5A; }));
    EXPECT_TRUE(heap.checkConsistency());

    // A null pointer makes reallocate a plain allocation.
    void* fresh = heap.reallocate(nullptr, 50, &kTag2);
    EXPECT_EQ(heap.getBlockSize(fresh), 64u);
}

TEST_F(MemoryAllocatorTest, ReallocateAlignedMovesAMisalignedBlock) {
    heap.allocate(16, &kTag2);
    void* p = heap.allocate(48, &kTag2);
    // The payload lies 112 bytes into a buffer aligned to 64, so it cannot be a multiple of 256.
    ASSERT_NE(reinterpret_cast<std::uintptr_t>(p) % 256, 0u);
    std::memset(p, 0x33, 48);
    // 32 bytes would fit in the existing 48, so the alignment alone forces the move, and into a
    // smaller block.
    void* q = heap.reallocateAligned(p, 32, 256, &kTag3);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(q) % 256, 0u);
    const auto* bytes = static_cast<const unsigned char*>(q);
    EXPECT_TRUE(std::all_of(bytes, bytes + 32, [](unsigned char b) { return b == 0x33; }));
    // The leading block and q remain; a count of 3 would mean that the old block was not freed.
    EXPECT_EQ(heap.getBlockCount(), 2);
    // Aligned and large enough: stays.
    EXPECT_EQ(heap.reallocateAligned(q, 16, 256, &kTag2), q);
    EXPECT_TRUE(heap.checkConsistency());
}

// With lead 0 and alignment 32 the first payload would be at 80 and the next boundary is 96. The
// gap of 16 equals one header, which leaves an empty free block in front.
TEST_F(MemoryAllocatorTest, AlignedAllocationsFromAnyStartingOffset) {
    // Leading allocations shift where the free block starts, so every gap case comes up:
    // none, smaller than a header (payload moves one header further) and larger.
    for (std::size_t alignment : {32, 64, 128, 256, 4096}) {
        for (std::size_t lead : {0, 16, 32, 48, 96, 208}) {
            SCOPED_TRACE(::testing::Message() << "alignment " << alignment << " lead " << lead);
            heap.reset();
            void* first = lead != 0 ? heap.allocate(lead, &kTag2) : nullptr;
            void* p = heap.allocateAligned(100, alignment, &kTag3);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignment, 0u);
            EXPECT_GE(heap.getBlockSize(p), 100u);
            EXPECT_EQ(heap.getTagUsedSize(3), heap.getBlockSize(p));
            ASSERT_TRUE(heap.checkConsistency());
            // Must absorb both the gap block in front and the free rest behind, or the final check
            // for one whole block fails.
            heap.free(p);
            ASSERT_TRUE(heap.checkConsistency());
            // first is null when lead is 0, and free ignores null.
            heap.free(first);
            EXPECT_EQ(heap.getLargestFreeSize(), heap.getCapacity() - kHeader);
        }
    }
}

// An alignment no larger than the granule holds for every payload, so no gap is made and the block
// sits at the first payload, 64 + 16 = 80.
TEST_F(MemoryAllocatorTest, SmallAlignmentIsAPlainAllocation) {
    void* p = heap.allocateAligned(10, 16, &kTag2);
    EXPECT_EQ(p, static_cast<void*>(buffer.bytes + 64 + kHeader));
    EXPECT_EQ(heap.getBlockSize(p), 16u);
}

// Tags match on their low 16 bits, so 0x50002 is summed with tag 2 and 0x70002 asks for the same
// sum: 100 rounds to 112 and 20 to 32. The freed 300 bytes no longer count.
TEST_F(MemoryAllocatorTest, TagUsedSizeCountsOnlyItsTag) {
    const S_ALLOCATION_INFO highBits{0x50002, 0};
    heap.allocate(100, &kTag2);
    heap.allocate(50, &kTag3);
    heap.allocate(20, &highBits);
    void* freed = heap.allocate(300, &kTag2);
    heap.free(freed);
    EXPECT_EQ(heap.getTagUsedSize(2), 112u + 32u);
    EXPECT_EQ(heap.getTagUsedSize(0x70002), 112u + 32u);
    EXPECT_EQ(heap.getTagUsedSize(3), 64u);
    EXPECT_EQ(heap.getTagUsedSize(44), 0u);
}

TEST_F(MemoryAllocatorTest, ZeroedFormsClearTheBytes) {
    void* p = heap.allocate(64, &kTag2);
    std::memset(p, 0xAB, 64);
    heap.free(p);
    void* z = heap.allocateZeroed(64, &kTag2);
    // Getting the same address back proves that the bytes were dirty before the zeroed call;
    // otherwise the check below could pass by luck.
    ASSERT_EQ(z, p);
    const auto* bytes = static_cast<const unsigned char*>(z);
    EXPECT_TRUE(std::all_of(bytes, bytes + 64, [](unsigned char b) { return b == 0; }));

    void* q = heap.allocateAligned(128, 128, &kTag2);
    std::memset(q, 0xCD, 128);
    heap.free(q);
    void* za = heap.allocateAlignedZeroed(128, 128, &kTag2);
    ASSERT_NE(za, nullptr);
    bytes = static_cast<const unsigned char*>(za);
    EXPECT_TRUE(std::all_of(bytes, bytes + 128, [](unsigned char b) { return b == 0; }));
}

// Each case must return null, send exactly the listed notices in order, and leave the one live
// block and the counters as they were.
TEST_F(MemoryAllocatorTest, FailuresTellTheCallBackAndChangeNothing) {
    RecordingCallBack callBack;
    void* kept = heap.allocate(100, &kTag2);
    std::memset(kept, 0x77, 100);
    // The capacity includes a header, so no block can hold this much, yet it passes the size >
    // m_capacity test and makes the search itself fail. SIZE_MAX below covers the early rejection.
    const std::size_t tooBig = heap.getCapacity();
    const std::string big = std::to_string(tooBig);
    struct Case {
        const char* name;
        std::function<void*()> call;
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {"allocate", [&] { return heap.allocate(tooBig, &kTag2); }, {"allocate " + big}},
        {"huge",
         [&] { return heap.allocate(SIZE_MAX, &kTag2); },
         {"allocate " + std::to_string(SIZE_MAX)}},
        {"aligned",
         [&] { return heap.allocateAligned(tooBig, 64, &kTag2); },
         {"allocateAligned " + big + " 64"}},
        {"aligned plain",
         [&] { return heap.allocateAligned(tooBig, 16, &kTag2); },
         {"allocate " + big, "allocateAligned " + big + " 16"}},
        {"huge alignment",
         [&] { return heap.allocateAligned(16, std::size_t{1} << 40, &kTag2); },
         {"allocateAligned 16 " + std::to_string(std::size_t{1} << 40)}},
        {"odd alignment",
         [&] { return heap.allocateAligned(16, 48, &kTag2); },
         {"allocateAligned 16 48"}},
        {"reallocate",
         [&] { return heap.reallocate(kept, tooBig, &kTag3); },
         {"allocate " + big, "reallocate " + big}},
        {"reallocate null",
         [&] { return heap.reallocate(nullptr, tooBig, &kTag3); },
         {"allocate " + big, "reallocate " + big}},
        {"reallocateAligned",
         [&] { return heap.reallocateAligned(kept, tooBig, 64, &kTag3); },
         {"allocateAligned " + big + " 64", "reallocateAligned " + big + " 64"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one callback, so each starts with an empty record.
        callBack.events.clear();
        const std::size_t used = heap.getUsedSize();
        const std::size_t largest = heap.getLargestFreeSize();
        EXPECT_EQ(c.call(), nullptr);
        EXPECT_EQ(callBack.events, c.heard);
        EXPECT_EQ(heap.getUsedSize(), used);
        EXPECT_EQ(heap.getLargestFreeSize(), largest);
        EXPECT_EQ(heap.getBlockCount(), 1);
        // The failed reallocations pass kTag3, so tag 2 here shows that the info is replaced only
        // on success.
        EXPECT_EQ(static_cast<const S_ALLOCATION_INFO*>(heap.getBlockHeader(kept))->tag, 2);
        EXPECT_TRUE(heap.checkConsistency());
    }
    const auto* bytes = static_cast<const unsigned char*>(kept);
    EXPECT_TRUE(std::all_of(bytes, bytes + 100, [](unsigned char b) { return b == 0x77; }));
}

// The freed hole of 32 goes to bin 2 while the large rest is in bin 15, and allocate starts from
// the top bin. Once fillRest has emptied that, the search drops to bin 2 and finds the hole.
TEST_F(MemoryAllocatorTest, SmallHolesAreReusedOnlyWhenNothingLargerIsLeft) {
    void* hole = heap.allocate(32, &kTag2);
    heap.allocate(16, &kTag2);
    heap.free(hole);
    void* carved = heap.allocate(32, &kTag2);
    EXPECT_NE(carved, hole);  // taken from the large block of the top bin
    ASSERT_NE(fillRest(), nullptr);
    EXPECT_EQ(heap.allocate(32, &kTag2), hole);
    EXPECT_TRUE(heap.checkConsistency());
}

// Three ways to have no area: never initialised, rejected by init, and detached after use. All
// must answer alike.
TEST(MemoryAllocatorUninitialised, AnswersNothingAndTellsTheCallBack) {
    RecordingCallBack callBack;
    // Exactly enough: 64 bytes of bins, a 16-byte header and a 16-byte granule make 96. One byte
    // less is refused.
    alignas(16) unsigned char tiny[96];
    CMemoryAllocator fresh;
    CMemoryAllocator tooSmall;
    // 64 bytes of bins, then room for one header and one granule at least.
    tooSmall.init(tiny, sizeof tiny, 4, 4, 16);
    ASSERT_TRUE(tooSmall.isInitialised());
    EXPECT_EQ(tooSmall.getLargestFreeSize(), 16u);
    // A refused init also drops the area set up by the earlier successful one.
    tooSmall.init(tiny, sizeof tiny - 1, 4, 4, 16);
    CMemoryAllocator detached;
    alignas(16) static unsigned char block[4096];
    detached.init(block, sizeof block, 4, 4, 16);
    void* stale = detached.allocate(32, &kTag2);
    detached.detach();

    for (CMemoryAllocator* heap : {&fresh, &tooSmall, &detached}) {
        callBack.events.clear();
        EXPECT_FALSE(heap->isInitialised());
        EXPECT_EQ(heap->allocate(16, &kTag2), nullptr);
        EXPECT_EQ(heap->allocateAligned(16, 64, &kTag2), nullptr);
        EXPECT_EQ(heap->reallocate(nullptr, 16, &kTag2), nullptr);
        EXPECT_EQ(heap->reallocateAligned(nullptr, 16, 64, &kTag2), nullptr);
        // Each call tests for the area before passing the work on, so one notice comes per call
        // instead of the nested pairs of an initialised heap.
        EXPECT_EQ(callBack.events,
                  (std::vector<std::string>{"allocate 16", "allocateAligned 16 64", "reallocate 16",
                                            "reallocateAligned 16 64"}));
        // stale points into the detached block; without an area, free returns before looking at
        // any header.
        heap->free(stale);
        EXPECT_EQ(heap->getUsedSize(), 0u);
        EXPECT_EQ(heap->getCapacity(), 0u);
        EXPECT_EQ(heap->getLargestFreeSize(), 0u);
        EXPECT_EQ(heap->getPeakUsedSize(), 0u);
        EXPECT_EQ(heap->getTagUsedSize(2), 0u);
        // -1 tells a heap without an area from an empty one, which gives 0.
        EXPECT_EQ(heap->getBlockCount(), -1);
        EXPECT_TRUE(heap->checkConsistency());
    }
}

// Random operations on several layouts; every invariant and every payload checked as it goes.
struct Layout {
    // Passed unchanged to init, which may raise binShift to the granule's.
    unsigned granuleShift, binShift, binCount;
};

class MemoryAllocatorWorkload : public ::testing::TestWithParam<Layout> {};

// Mirrors the heap in a map of live blocks, each filled with its own byte value. A block that
// overlaps another, or a copy that loses bytes, then shows up as a wrong pattern.
TEST_P(MemoryAllocatorWorkload, KeepsInvariantsAndData) {
    const Layout layout = GetParam();
    std::vector<unsigned char> block(256 * 1024 + 8);
    CMemoryAllocator heap;
    // The 8-byte shift normally puts the start off a 16-byte boundary, so init has to round up to
    // find the first header.
    heap.init(block.data() + 8, block.size() - 8, layout.granuleShift, layout.binShift,
              layout.binCount);
    ASSERT_TRUE(heap.isInitialised());

    // size is the number of bytes asked for and filled, not the rounded block size, so the bytes
    // beyond it are never checked.
    struct Live {
        std::size_t size;
        unsigned char pattern;
        std::int32_t tag;
    };
    std::map<unsigned char*, Live> live;
    // A fixed seed makes a failing step repeatable; adding the bin count varies the sequence
    // between layouts that differ in it.
    std::mt19937 random(20240611u + layout.binCount);
    // 0 selects the plain calls. 8 is within a 16-byte granule but above a 4-byte one, so it takes
    // a different path depending on the layout.
    const std::size_t alignments[] = {0, 8, 32, 64, 128, 512};
    unsigned char nextPattern = 1;

    // Must follow every successful call, since the map entry it writes is what later checks rely
    // on. A size of 0 writes no bytes but still records the block.
    auto fill = [&](void* p, std::size_t size, std::int32_t tag) {
        auto* bytes = static_cast<unsigned char*>(p);
        std::memset(bytes, nextPattern, size);
        live[bytes] = {size, nextPattern, tag};
        // Cycles through 1 to 250 and never gives 0, so zeroed memory cannot pass for a filled
        // block.
        nextPattern = static_cast<unsigned char>(nextPattern % 250 + 1);
    };
    auto intact = [&](unsigned char* p) {
        const Live& l = live.at(p);
        return std::all_of(p, p + l.size, [&](unsigned char b) { return b == l.pattern; });
    };
    // Needs a non-empty map, as size() - 1 would wrap round otherwise; the loop allocates whenever
    // nothing is live.
    auto pick = [&] {
        auto it = live.begin();
        std::advance(it, std::uniform_int_distribution<std::size_t>(0, live.size() - 1)(random));
        return it->first;
    };

    for (int step = 0; step < 4000; ++step) {
        // Of the ten values, 0 to 3 allocate, 4 and 5 reallocate and 6 to 9 free, so the heap
        // fills and drains by turns.
        const int op = std::uniform_int_distribution<int>(0, 9)(random);
        std::size_t size = std::uniform_int_distribution<std::size_t>(0, 3000)(random);
        // Half of the allocations shrink to at most 3000 / 50 = 60 bytes, which gives small blocks
        // and small holes among the large ones.
        if (op < 2) size /= 50;
        const S_ALLOCATION_INFO info{std::uniform_int_distribution<std::int32_t>(1, 3)(random), 0};
        const std::size_t alignment = alignments[random() % std::size(alignments)];
        const std::size_t usedBefore = heap.getUsedSize();
        if (op < 4 || live.empty()) {
            void* p = alignment == 0 ? heap.allocate(size, &info)
                                     : heap.allocateAligned(size, alignment, &info);
            if (p == nullptr) {
                // Running out of room is allowed here, but a failed call must not change the bytes
                // in use.
                EXPECT_EQ(heap.getUsedSize(), usedBefore);
            } else {
                if (alignment != 0) {
                    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignment, 0u);
                }
                EXPECT_GE(heap.getBlockSize(p), size);
                fill(p, size, info.tag);
            }
        } else if (op < 6) {
            unsigned char* p = pick();
            ASSERT_TRUE(intact(p)) << "step " << step;
            // Copied, because the map entry is erased before the last use of these values would be
            // safe to rely on it.
            const Live old = live.at(p);
            void* q = alignment == 0 ? heap.reallocate(p, size, &info)
                                     : heap.reallocateAligned(p, size, alignment, &info);
            if (q == nullptr) {
                EXPECT_EQ(heap.getUsedSize(), usedBefore);
                live[p].tag = old.tag;
            } else {
                auto* bytes = static_cast<unsigned char*>(q);
                // Only the bytes that were filled before and are still asked for must survive the
                // move.
                const std::size_t kept = std::min(old.size, size);
                EXPECT_TRUE(std::all_of(bytes, bytes + kept,
                                        [&](unsigned char b) { return b == old.pattern; }));
                // Erased before fill, because q can equal p when the block stays in place, and
                // erasing afterwards would drop the new entry.
                live.erase(p);
                fill(q, size, info.tag);
            }
        } else {
            unsigned char* p = pick();
            ASSERT_TRUE(intact(p)) << "step " << step;
            heap.free(p);
            live.erase(p);
        }
        // Checked after every step, so damage is reported at the operation that caused it.
        ASSERT_TRUE(heap.checkConsistency()) << "step " << step;

        std::size_t used = 0;
        // Sums the sizes the blocks report, which include rounding and tails too small to split
        // off.
        for (const auto& [p, l] : live) used += heap.getBlockSize(p);
        ASSERT_EQ(heap.getUsedSize(), used);
        ASSERT_EQ(heap.getBlockCount(), static_cast<std::int32_t>(live.size()));
        // Comparing every payload and tag sum is costly, so it is done every 200 steps; in
        // between, only the picked block is compared.
        if (step % 200 == 0) {
            // Tags run from 1 to 3 and index this directly; entry 0 stays unused.
            std::size_t byTag[4] = {};
            for (const auto& [p, l] : live) {
                ASSERT_TRUE(intact(p)) << "step " << step;
                byTag[l.tag] += heap.getBlockSize(p);
            }
            for (std::int32_t tag = 1; tag <= 3; ++tag) {
                EXPECT_EQ(heap.getTagUsedSize(tag), byTag[tag]);
            }
        }
    }
    for (const auto& [p, l] : live) {
        EXPECT_TRUE(intact(p));
        // Leaves the map alone, since erasing the current entry would invalidate the loop's
        // iterator.
        heap.free(p);
    }
    // Whatever holes the run left, freeing the last block must merge all of them into the single
    // block init made.
    EXPECT_EQ(heap.getLargestFreeSize(), heap.getCapacity() - heap.getHeaderSize());
    EXPECT_TRUE(heap.checkConsistency());
}

// The single-bin layout puts all sizes in one list. Granule shift 5 stretches the header to 32
// bytes and raises bin shift 3 to 5. Granule shift 2 allows gaps smaller than a header, which the
// 16-byte granule cannot produce.
INSTANTIATE_TEST_SUITE_P(Layouts, MemoryAllocatorWorkload,
                         ::testing::Values(Layout{4, 4, 16}, Layout{4, 6, 8}, Layout{4, 4, 1},
                                           Layout{5, 3, 32}, Layout{2, 4, 16}),
                         [](const ::testing::TestParamInfo<Layout>& param) {
                             // Names must be unique and use only letters, digits and underscores.
                             // Layout{5, 3, 32} becomes granule32_shift3_bins32, showing the shift
                             // as requested, not as raised by init.
                             const Layout& l = param.param;
                             return "granule" + std::to_string(1u << l.granuleShift) + "_shift" +
                                    std::to_string(l.binShift) + "_bins" +
                                    std::to_string(l.binCount);
                         });

}  // namespace
}  // namespace mgfx
