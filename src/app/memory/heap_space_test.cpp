// Tests of the boundary-tag heap over a fixed block.
#include "app/memory/heap_space.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "app/memory/asan_poison.h"
#include "platform/win32/win32.h"

namespace vantor::heap {
namespace {

// Small enough to fill completely within a test, yet larger than the biggest request the random
// workload makes (64096 bytes).
constexpr std::size_t kCapacity = std::size_t{1} << 20;
// Bytes of a chunk that the caller cannot use. A chunk's size is therefore usableSize(p) + 8, a
// multiple of 16; the arithmetic in the tests below rests on this.
constexpr std::size_t kHeadWord = 8;

// Integers allow remainder and range checks between pointers into different blocks, where
// comparing the pointers themselves is unspecified.
std::uintptr_t addressOf(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }
unsigned char* bytesOf(void* p) { return static_cast<unsigned char*>(p); }

// A caller-owned block for a space.
struct Block {
    // aligned_alloc wants a size that is a multiple of the alignment, so n is rounded up to 64:
    // 100 would become 128. size keeps the unrounded n, which is what a space is told it may use.
    explicit Block(std::size_t n)
        : size(n), bytes(static_cast<unsigned char*>(std::aligned_alloc(64, (n + 63) & ~63))) {}
    ~Block() { std::free(bytes); }
    // The destructor frees bytes, so a copy would free the same memory twice.
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    std::size_t size;
    unsigned char* bytes;
};

void fillBytes(void* p, std::size_t n, unsigned char value) { std::memset(p, value, n); }
// True for n == 0, so blocks requested with size 0 pass through the content checks without a
// special case.
bool holds(const void* p, std::size_t n, unsigned char value) {
    const auto* b = static_cast<const unsigned char*>(p);
    return std::all_of(b, b + n, [value](unsigned char c) { return c == value; });
}

// Gives each test a fresh 1 MiB space and the figures it had while empty. The space lives inside
// block.bytes, so TearDown must destroy it before the block member is destructed. Tests may leave
// blocks allocated, since the whole space is dropped with them.
class HeapSpaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        space = createSpace(block.bytes, block.size);
        // A fatal failure here makes gtest skip the test body, so tests use space without checking
        // it again.
        ASSERT_NE(space, nullptr);
        initial = statistics(space);
    }
    void TearDown() override { destroySpace(space); }

    // Every block freed: one free chunk (the top) holding all the free bytes again.
    void expectFullyCoalesced() {
        // A leaked block lowers fordblks, and a freed chunk that missed a merge raises ordblks
        // above 1. Comparing with initial rather than with constants keeps the check independent
        // of the size of the space's own records.
        const Statistics s = statistics(space);
        EXPECT_EQ(s.ordblks, 1u);
        EXPECT_EQ(s.fordblks, initial.fordblks);
        EXPECT_EQ(s.keepcost, initial.keepcost);
    }

    Block block{kCapacity};
    Space* space = nullptr;
    Statistics initial{};
};

TEST_F(HeapSpaceTest, RequestsRoundToGranulesWithMinimumBlock) {
    struct Case {
        std::size_t request, usable;
    };
    // The chunk is request + 8 rounded up to 16, at least 32, and the usable size is 8 less. For
    // 25: 33 rounds to 48, usable 40. For 1000: 1008 is already a multiple of 16, so nothing is
    // wasted; 1001 needs 1024, usable 1016.
    const Case cases[] = {{0, 24},  {1, 24},    {23, 24},   {24, 24},     {25, 40},    {40, 40},
                          {41, 56}, {232, 232}, {233, 248}, {1000, 1000}, {1001, 1016}};
    for (const Case& c : cases) {
        void* p = allocate(space, c.request);
        ASSERT_NE(p, nullptr) << c.request;
        EXPECT_EQ(usableSize(p), c.usable) << c.request;
        EXPECT_EQ(addressOf(p) % 16, 0u) << c.request;
        free(space, p);
        // The space still holds these bytes, so the query relies on the chunk being marked as
        // free, not on its memory being gone.
        EXPECT_EQ(usableSize(p), 0u) << "freed block of " << c.request;
    }
    EXPECT_EQ(usableSize(nullptr), 0u);
    // Size 0 yields a real minimum block with its own address, which has to be freed like the
    // others.
    void* a = allocate(space, 0);
    void* b = allocate(space, 0);
    EXPECT_NE(a, b);
    free(space, nullptr);  // does nothing
    free(space, a);
    free(space, b);
    expectFullyCoalesced();
}

TEST_F(HeapSpaceTest, FreedNeighboursMergeInAnyOrder) {
    // Four 112-byte chunks a, b, c, d before a guard; the freed ones must merge into one.
    const std::vector<std::vector<int>> orders = {{0, 1},    {1, 0},       {0, 2, 1},
                                                  {2, 0, 1}, {1, 3, 2, 0}, {3, 2, 1, 0}};
    for (const auto& order : orders) {
        void* blocks[4];
        for (void*& p : blocks) p = allocate(space, 100);
        // Keeps d away from the top; otherwise freeing d would merge it into the top instead of
        // leaving a separate free chunk.
        void* guard = allocate(space, 100);
        for (int i : order) free(space, blocks[i]);
        // A request of 100 takes a 112-byte chunk. Two merged chunks give 224 bytes, 216 of them
        // usable; four give 448 and 440. Asking for exactly that much fits only if the merge was
        // complete, as a single 112-byte chunk is too small.
        const std::size_t merged = order.size() * 112 - kHeadWord;
        void* whole = allocate(space, merged);
        EXPECT_EQ(whole, blocks[0]) << "freed " << order.size();
        EXPECT_EQ(usableSize(whole), merged);
        free(space, whole);
        // Blocks below order.size() were covered by whole and are free already; freeing them again
        // would abort.
        for (std::size_t i = order.size(); i < 4; ++i) free(space, blocks[i]);
        free(space, guard);
        expectFullyCoalesced();
    }
}

TEST_F(HeapSpaceTest, TopAbsorbsTheLastBlock) {
    void* a = allocate(space, 5000);
    // 5000 + 8 = 5008 is a multiple of 16, so the chunk is 5008 bytes. Being the only block, it
    // borders the top, and keepcost must grow by the full chunk, head word included.
    const std::size_t chunk = usableSize(a) + kHeadWord;
    const std::size_t topBefore = statistics(space).keepcost;
    free(space, a);
    EXPECT_EQ(statistics(space).keepcost, topBefore + chunk);
    expectFullyCoalesced();
    // The top starts at its old place again, so the same request is cut from the same address.
    EXPECT_EQ(allocate(space, 5000), a);
}

TEST_F(HeapSpaceTest, EveryBlockIsAlignedAsAsked) {
    struct Case {
        std::size_t alignment, expected;
    };
    // The alignment is raised to at least 16 and then to a power of two: 8 gives 16, 24 gives 32,
    // 100 gives 128.
    const Case cases[] = {{0, 16},  {1, 16},  {8, 16},    {16, 16},     {24, 32},
                          {32, 32}, {64, 64}, {100, 128}, {4096, 4096}, {65536, 65536}};
    std::vector<void*> held;
    for (const Case& c : cases) {
        for (std::size_t bytes : {1u, 24u, 100u, 3000u}) {
            held.push_back(allocate(space, 40));  // shifts the next block off any alignment
            void* p = allocateAligned(space, c.alignment, bytes);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(addressOf(p) % c.expected, 0u) << c.alignment << " " << bytes;
            EXPECT_GE(usableSize(p), bytes);
            fillBytes(p, bytes, 0x5A);
            held.push_back(p);
        }
    }
    // The filler blocks and the aligned ones go back together. Gaps skipped to reach an alignment
    // must have been returned to the space as free chunks, or the final check would find bytes
    // missing.
    for (void* p : held) free(space, p);
    expectFullyCoalesced();
    // SIZE_MAX / 2 + 2 is one above the largest power of two a size_t can hold, so there is
    // nothing to round up to and the request has to fail.
    EXPECT_EQ(allocateAligned(space, SIZE_MAX / 2 + 2, 16), nullptr);
    EXPECT_EQ(allocateAligned(space, SIZE_MAX, 16), nullptr);
}

TEST(HeapSpaceCreate, WorksOverAnyBaseAndCapacity) {
    // The extra 64 bytes leave room for the largest offset, 16, in front of a full 64 KiB
    // capacity.
    Block block(64 * 1024 + 64);
    // The block is 64-byte aligned, so these offsets are the real misalignments of the base. The
    // space has to find its own 16-byte boundary inside the given range, and the odd capacity
    // 40001 does the same to the end.
    for (std::size_t offset : {1u, 8u, 15u, 16u}) {
        for (std::size_t capacity : {std::size_t{64 * 1024}, std::size_t{40001}}) {
            Space* space = createSpace(block.bytes + offset, capacity);
            ASSERT_NE(space, nullptr);
            const Statistics start = statistics(space);
            std::vector<void*> held;
            // Runs until the space is full, so the bounds below are tested on the very first and
            // the very last block. The same memory serves all eight rounds and is not cleared here
            // in between, so creation cannot count on zeroed bytes.
            while (void* p = allocate(space, 200)) {
                EXPECT_EQ(addressOf(p) % 16, 0u);
                EXPECT_GE(addressOf(p), addressOf(block.bytes + offset));
                EXPECT_LE(addressOf(p) + 200, addressOf(block.bytes + offset + capacity));
                fillBytes(p, 200, 0x11);
                held.push_back(p);
            }
            // Each block costs 208 bytes. Dividing by 256 instead leaves slack for the space's own
            // records: more than 256 blocks for 64 KiB, more than 156 for 40001 bytes.
            EXPECT_GT(held.size(), capacity / 256);
            for (void* p : held) free(space, p);
            EXPECT_EQ(statistics(space).ordblks, 1u);
            EXPECT_EQ(statistics(space).fordblks, start.fordblks);
            EXPECT_EQ(destroySpace(space), 0u);
        }
    }
}

TEST(HeapSpaceCreate, RefusesBlocksTooSmallOrTooLarge) {
    Block block(4096);
    // 520 is the largest capacity checked here as refused; the search below goes on from 521.
    for (std::size_t capacity : {0u, 1u, 100u, 520u}) {
        EXPECT_EQ(createSpace(block.bytes, capacity), nullptr) << capacity;
    }
    EXPECT_EQ(createSpace(nullptr, 4096), nullptr);
    // A little above the state record and the top foot a space is made, and it works.
    std::size_t smallest = 0;
    // Stops at the first capacity that is accepted. The exact value is left open; only the bound
    // of 2048 below limits how much the space may need for itself.
    for (std::size_t c = 521; c <= 4096 && smallest == 0; ++c) {
        if (Space* s = createSpace(block.bytes, c)) {
            smallest = c;
            EXPECT_EQ(allocate(s, 4096), nullptr);
            EXPECT_EQ(statistics(s).ordblks, 1u);
            destroySpace(s);
        }
    }
    EXPECT_NE(smallest, 0u);
    EXPECT_LT(smallest, 2048u);
    // Sizes the heaps' 32-bit bookkeeping cannot hold are refused before the block is touched.
    win32::SYSTEM_INFO info{};
    win32::GetSystemInfo(&info);
    // With 4096-byte pages this is 4294962680, just under 4 GiB. The real block has only 4096
    // bytes, so a space that accepted the figure would work far beyond its end.
    const std::size_t limit = (std::size_t{1} << 32) - 520 - info.dwPageSize;
    EXPECT_EQ(createSpace(block.bytes, limit), nullptr);
    EXPECT_EQ(createSpace(block.bytes, SIZE_MAX), nullptr);
}

TEST_F(HeapSpaceTest, FullSpaceAnswersNullAndStaysUsable) {
    EXPECT_EQ(allocate(space, kCapacity), nullptr);
    std::vector<void*> held;
    // Large blocks take most of the space, then smaller ones use up what is left, until not even a
    // minimum chunk can be cut.
    for (std::size_t size : {4096u, 256u, 0u}) {
        while (void* p = allocate(space, size)) held.push_back(p);
    }
    EXPECT_EQ(allocate(space, 0), nullptr);
    EXPECT_EQ(allocateAligned(space, 64, 0), nullptr);
    // Chunk sizes are multiples of 16 and the smallest is 32. With 48 bytes or more left in the
    // top, another empty request could still have been served.
    EXPECT_LT(statistics(space).keepcost, 48u);
    // A freed block is reused at once.
    void* victim = held[held.size() / 2];
    const std::size_t usable = usableSize(victim);
    free(space, victim);
    // usable + 8 is exactly the victim's chunk size, and no other hole is large enough, so the
    // same address must come back. That also keeps held valid: the loop below frees the victim
    // once, as the new block.
    EXPECT_EQ(allocate(space, usable), victim);
    for (void* p : held) free(space, p);
    expectFullyCoalesced();
}

TEST_F(HeapSpaceTest, LargestRequestIsALittleBelowTheBlock) {
    std::size_t low = 0;
    std::size_t high = kCapacity;  // fails
    // Bisection: low is a size that works, high one that fails, and they end one apart, after 20
    // halvings from 1 MiB. Each successful probe is freed at once, so every probe meets an empty
    // space.
    while (high - low > 1) {
        const std::size_t mid = (low + high) / 2;
        void* p = allocate(space, mid);
        if (p != nullptr) {
            free(space, p);
            low = mid;
        } else {
            high = mid;
        }
    }
    EXPECT_LT(low, kCapacity - 520);  // the state record and the top foot stay out
    EXPECT_GT(low, kCapacity - 2048);
    void* p = allocate(space, low);
    ASSERT_NE(p, nullptr);
    // The largest block leaves no room for even a minimum one.
    EXPECT_EQ(allocate(space, 0), nullptr);
    free(space, p);
    expectFullyCoalesced();
}

TEST_F(HeapSpaceTest, ReallocateKeepsOrMovesAsRoomAllows) {
    void* a = allocate(space, 300);
    void* b = allocate(space, 300);
    void* guard = allocate(space, 300);
    fillBytes(a, 300, 0xA1);

    // Shrinking keeps the address and the prefix.
    EXPECT_EQ(reallocate(space, a, 100), a);
    EXPECT_TRUE(holds(a, 100, 0xA1));
    EXPECT_EQ(usableSize(a), 104u);
    // Growing into the freed neighbour keeps the address.
    free(space, b);
    // The 208-byte tail and b's 320 bytes form 528 free bytes. 600 needs a chunk of 608, 496 more
    // than a's 112, so it fits in place and leaves 32. Only the first 100 bytes are checked, since
    // the shrink gave up the rest.
    void* grown = reallocate(space, a, 600);
    EXPECT_EQ(grown, a);
    EXPECT_TRUE(holds(a, 100, 0xA1));
    // Growing into the top keeps the address.
    void* last = allocate(space, 64);
    fillBytes(last, 64, 0xB2);
    EXPECT_EQ(reallocate(space, last, 50000), last);
    EXPECT_TRUE(holds(last, 64, 0xB2));
    // Hemmed in: the contents move and the old block is freed.
    fillBytes(a, 600, 0xC3);
    // Behind a lie only 32 free bytes and then the guard, far short of a 4008-byte chunk, so the
    // block has to move.
    void* moved = reallocate(space, a, 4000);
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, a);
    EXPECT_TRUE(holds(moved, 600, 0xC3));
    EXPECT_EQ(usableSize(a), 0u);
    // A failed reallocation leaves the block as it was.
    EXPECT_EQ(reallocate(space, moved, kCapacity), nullptr);
    EXPECT_TRUE(holds(moved, 600, 0xC3));
    EXPECT_GE(usableSize(moved), 4000u);
    // Size 0 keeps a minimum block; a null block allocates.
    void* tiny = reallocate(space, moved, 0);
    EXPECT_EQ(tiny, moved);
    EXPECT_EQ(usableSize(tiny), 24u);
    void* fresh = reallocate(space, nullptr, 77);
    ASSERT_NE(fresh, nullptr);
    EXPECT_GE(usableSize(fresh), 77u);

    // a and b are absent because the space has them back already: b was freed above, and a was
    // freed by the move.
    for (void* p : {tiny, fresh, guard, last}) free(space, p);
    expectFullyCoalesced();
}

TEST_F(HeapSpaceTest, ReallocateInPlaceNeverMoves) {
    void* a = allocate(space, 200);
    void* b = allocate(space, 200);
    void* guard = allocate(space, 200);
    fillBytes(a, 200, 0x3C);
    EXPECT_EQ(reallocateInPlace(space, nullptr, 10), nullptr);
    // Unlike reallocate, a lack of room behind the block gives null and no copy is made; a stays
    // 200 bytes long.
    EXPECT_EQ(reallocateInPlace(space, a, 1000), nullptr);  // b is in the way
    EXPECT_EQ(usableSize(a), 200u);
    EXPECT_EQ(reallocateInPlace(space, a, 40), a);
    EXPECT_TRUE(holds(a, 40, 0x3C));
    free(space, b);
    // The shrink left a at 48 bytes with 160 free behind it, and b adds 208: 416 in all, exactly
    // the chunk that 400 needs. It works only if the tail was released and merged with b.
    EXPECT_EQ(reallocateInPlace(space, a, 400), a);
    EXPECT_GE(usableSize(a), 400u);
    EXPECT_TRUE(holds(a, 40, 0x3C));
    free(space, a);
    free(space, guard);
    expectFullyCoalesced();
}

TEST_F(HeapSpaceTest, IndependentCallocGivesZeroedSeparateBlocks) {
    // Dirty the memory first so that zeroing is visible.
    void* dirty = allocate(space, 8192);
    fillBytes(dirty, 8192, 0xEE);
    free(space, dirty);

    // With a null array argument the pointer array is allocated from the space as well, so it is
    // freed separately at the end. The blocks come from the bytes dirtied above, which makes
    // missing zeroing show.
    void** blocks = independentCalloc(space, 5, 40, nullptr);
    ASSERT_NE(blocks, nullptr);
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(holds(blocks[i], 40, 0)) << i;
        EXPECT_GE(usableSize(blocks[i]), 40u);
        if (i > 0) {
            // 40 bytes take a 48-byte chunk, so the blocks lie back to back. Each is still a chunk
            // of its own, which is why they can be freed one by one in any order.
            EXPECT_EQ(addressOf(blocks[i]) - addressOf(blocks[i - 1]), 48u);
        }
        fillBytes(blocks[i], 40, 0x77);
    }
    free(space, blocks[2]);
    free(space, blocks[0]);
    for (int i : {4, 1, 3}) EXPECT_TRUE(holds(blocks[i], 40, 0x77)) << i;
    for (int i : {4, 1, 3}) free(space, blocks[i]);
    free(space, blocks);

    void* given[3] = {};
    // A caller's array is filled and returned, so only its elements are freed afterwards.
    EXPECT_EQ(independentCalloc(space, 3, 1000, given), given);
    for (void* p : given) EXPECT_TRUE(holds(p, 1000, 0));
    for (void* p : given) free(space, p);

    EXPECT_EQ(independentCalloc(space, 0, 8, given), given);
    // A count of 0 without an array still returns an allocated pointer, which must be freed.
    void** empty = independentCalloc(space, 0, 8, nullptr);
    ASSERT_NE(empty, nullptr);
    free(space, empty);
    // In these three calls count times size does not fit in size_t. The overflow must be noticed
    // before the wrapped product is used as a size.
    EXPECT_EQ(independentCalloc(space, SIZE_MAX / 8, 64, nullptr), nullptr);
    EXPECT_EQ(independentCalloc(space, 3, SIZE_MAX / 2, given), nullptr);
    EXPECT_EQ(allocateZeroed(space, SIZE_MAX / 2, 4), nullptr);
    expectFullyCoalesced();
}

TEST_F(HeapSpaceTest, IndependentComallocAndBulkFree) {
    const std::size_t sizes[] = {10, 100, 1000, 3, 300};
    void** blocks = independentComalloc(space, 5, sizes, nullptr);
    ASSERT_NE(blocks, nullptr);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(addressOf(blocks[i]) % 16, 0u);
        EXPECT_GE(usableSize(blocks[i]), sizes[i]);
        if (i > 0) {
            EXPECT_GE(addressOf(blocks[i]), addressOf(blocks[i - 1]) + sizes[i - 1]);
        }
        fillBytes(blocks[i], sizes[i], static_cast<unsigned char>(i + 1));
    }
    // Checked only after all blocks are written, so an overlap would show as a byte overwritten by
    // a later block.
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(holds(blocks[i], sizes[i], i + 1)) << i;
    // The result counts the entries that were not freed, and freed entries are set to null. The
    // array is itself a heap block, so it can be read until it is freed below.
    EXPECT_EQ(bulkFree(space, blocks, 5), 0u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(blocks[i], nullptr);
    free(space, blocks);
    expectFullyCoalesced();

    // Separate blocks, some adjacent, with a null and a pointer of another space.
    Block otherBlock(64 * 1024);
    Space* other = createSpace(otherBlock.bytes, otherBlock.size);
    ASSERT_NE(other, nullptr);
    void* foreign = allocate(other, 32);
    std::vector<void*> array;
    for (int i = 0; i < 12; ++i) array.push_back(allocate(space, 20 + 50 * i));
    // Breaks the address order at two places, so that not all neighbours in memory are neighbours
    // in the array.
    std::swap(array[3], array[7]);
    void* skipped = array[5];
    array[5] = nullptr;
    array.push_back(foreign);
    // The 1 is the foreign pointer, which stays in the array; the null entry is passed over and
    // not counted.
    EXPECT_EQ(bulkFree(space, array.data(), array.size()), 1u);
    EXPECT_EQ(array.back(), foreign);
    for (std::size_t i = 0; i + 1 < array.size(); ++i) EXPECT_EQ(array[i], nullptr);
    // 40 usable bytes instead of 0 show that the other space's block is still in use.
    EXPECT_EQ(usableSize(foreign), 40u);
    free(space, skipped);
    expectFullyCoalesced();
    destroySpace(other);
}

TEST_F(HeapSpaceTest, BulkFreeLeavesNothingBehind) {
    std::vector<void*> array;
    for (int i = 0; i < 30; ++i) array.push_back(allocate(space, 16 + 37 * i));
    std::mt19937 rng(7);
    // The first ten blocks stay in address order and the other twenty are shuffled, so both
    // adjacent runs and scattered entries occur. The fixed seed repeats the same order on each run
    // with a given standard library.
    std::shuffle(array.begin() + 10, array.end(), rng);
    EXPECT_EQ(bulkFree(space, array.data(), array.size()), 0u);
    expectFullyCoalesced();
}

TEST_F(HeapSpaceTest, ParametersFollowTheirRules) {
    win32::SYSTEM_INFO info{};
    win32::GetSystemInfo(&info);
    const std::size_t page = info.dwPageSize;
    const std::size_t granularity = info.dwAllocationGranularity;
    struct Case {
        int number, value, taken;
        std::size_t granularityAfter;
    };
    // The rows depend on their order, because an accepted granularity stays in force for the rows
    // after it. A granularity must be a power of two and at least one page: page / 2 is too small,
    // page * 3 is no power of two. Refused values leave the old one in place.
    const Case cases[] = {
        {PARAM_TRIM_THRESHOLD, 12345, 1, granularity},
        {PARAM_TRIM_THRESHOLD, -1, 1, granularity},
        {PARAM_MMAP_THRESHOLD, 0, 1, granularity},
        {PARAM_GRANULARITY, 3, 0, granularity},
        {PARAM_GRANULARITY, static_cast<int>(page / 2), 0, granularity},
        {PARAM_GRANULARITY, static_cast<int>(page * 3), 0, granularity},
        {PARAM_GRANULARITY, -1, 0, granularity},
        {PARAM_GRANULARITY, static_cast<int>(page * 2), 1, page * 2},
        {PARAM_GRANULARITY, static_cast<int>(page), 1, page},
        {0, 1, 0, page},
        {1, 1, 0, page},
        {-4, 1, 0, page},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(setParameter(c.number, c.value), c.taken) << c.number << " " << c.value;
        // A limit of 1 is rounded up to one granule, so the returned limit reveals the granularity
        // in force.
        EXPECT_EQ(setFootprintLimit(space, 1), c.granularityAfter) << c.number << " " << c.value;
    }
    // setParameter takes no space, so its effect outlives this test. Others, such as the footprint
    // test, expect the granularity the system reports.
    EXPECT_EQ(setParameter(PARAM_GRANULARITY, static_cast<int>(granularity)), 1);
    EXPECT_EQ(setParameter(PARAM_TRIM_THRESHOLD, 2 << 20), 1);
}

TEST_F(HeapSpaceTest, FootprintIsTheWholeBlockAndNeverMoves) {
    win32::SYSTEM_INFO info{};
    win32::GetSystemInfo(&info);
    const std::size_t g = info.dwAllocationGranularity;
    EXPECT_EQ(footprint(space), kCapacity);
    EXPECT_EQ(peakFootprint(space), kCapacity);
    EXPECT_EQ(peakFootprintOf(space), kCapacity);
    EXPECT_EQ(footprintLimit(space), SIZE_MAX);
    struct Case {
        std::size_t asked, limit;
    };
    // Limits round up to whole granules, and 0 still gives one. SIZE_MAX is kept as it is, the
    // same value as before any limit was set.
    const Case cases[] = {{1, g}, {g, g}, {g + 1, 2 * g}, {0, g}, {SIZE_MAX, SIZE_MAX}};
    for (const Case& c : cases) {
        EXPECT_EQ(setFootprintLimit(space, c.asked), c.limit) << c.asked;
        EXPECT_EQ(footprintLimit(space), c.limit) << c.asked;
    }
    // The block is held already: a limit below it changes no allocation.
    setFootprintLimit(space, 1);
    void* p = allocate(space, kCapacity / 2);
    EXPECT_NE(p, nullptr);
    EXPECT_EQ(trim(space, 0), 0);
    free(space, p);
    // Even with the whole top free, trim reports 0 and the footprint stays: the memory is the
    // caller's and cannot be given back piecemeal.
    EXPECT_EQ(trim(space, 0), 0);
    EXPECT_EQ(footprint(space), kCapacity);
    expectFullyCoalesced();
}

TEST_F(HeapSpaceTest, StatisticsFollowARandomWorkload) {
    struct Live {
        void* p;
        std::size_t n;
        unsigned char tag;
    };
    std::mt19937 rng(20240613);
    std::vector<Live> live;
    // Not assumed to be 0: bytes counted as in use before any block exists are taken out of the
    // sums below.
    const std::size_t baseline = bytesInUse(space);
    // Out of 20 draws about 14 give 0 to 256 bytes, 5 give 257 to 4256 and 1 gives 4097 to 64096,
    // so small, middling and large chunks mix.
    const auto pickSize = [&rng]() -> std::size_t {
        const unsigned r = rng() % 20;
        if (r < 14) return rng() % 257;
        if (r < 19) return 257 + rng() % 4000;
        return 4097 + rng() % 60000;
    };
    // Compares the space's own totals with sums kept outside it: in use is the baseline plus each
    // live chunk with its head word, and free is the rest of the capacity.
    const auto checkAll = [&]() {
        std::size_t chunks = 0;
        for (const Live& l : live) {
            ASSERT_TRUE(holds(l.p, l.n, l.tag));
            chunks += usableSize(l.p) + kHeadWord;
        }
        ASSERT_EQ(bytesInUse(space), baseline + chunks);
        ASSERT_EQ(totalFree(space), kCapacity - baseline - chunks);
    };
    for (int op = 0; op < 4000; ++op) {
        const unsigned kind = rng() % 10;
        // The factor 7 is odd, so the tags of 256 consecutive operations all differ, and a stray
        // write from a recent block is recognised.
        const auto tag = static_cast<unsigned char>(op * 7 + 1);
        // Half of the operations allocate, three in ten free and two in ten reallocate. An empty
        // list always allocates, which also keeps rng() % live.size() from dividing by zero.
        if (kind < 5 || live.empty()) {
            const std::size_t n = pickSize();
            // One block in eight asks for 32 to 4096 bytes of alignment, the others for the normal
            // 16.
            const std::size_t alignment = rng() % 8 == 0 ? std::size_t{32} << (rng() % 8) : 16;
            void* p = allocateAligned(space, alignment, n);
            if (p == nullptr) continue;
            ASSERT_EQ(addressOf(p) % alignment, 0u);
            fillBytes(p, n, tag);
            live.push_back({p, n, tag});
        } else if (kind < 8) {
            const std::size_t i = rng() % live.size();
            ASSERT_TRUE(holds(live[i].p, live[i].n, live[i].tag));
            free(space, live[i].p);
            // The last entry fills the gap, as the order of the list does not matter.
            live[i] = live.back();
            live.pop_back();
        } else {
            Live& l = live[rng() % live.size()];
            const std::size_t n = pickSize();
            void* p = reallocate(space, l.p, n);
            // Size 0 keeps a block, so null can only mean failure. The entry then stays unchanged
            // and its old contents must be intact.
            if (p == nullptr) {
                ASSERT_TRUE(holds(l.p, l.n, l.tag));
                continue;
            }
            // Only the common prefix survives a change of size: from 300 to 100 that is 100 bytes,
            // from 100 to 300 also 100. The whole new length is then refilled so that its contents
            // are known again.
            ASSERT_TRUE(holds(p, std::min(n, l.n), l.tag));
            fillBytes(p, n, tag);
            l = {p, n, tag};
        }
        if (op % 500 == 499) checkAll();
    }
    checkAll();
    const Statistics s = statistics(space);
    EXPECT_EQ(s.arena, kCapacity);
    EXPECT_EQ(s.smblks + s.hblks + s.hblkhd + s.fsmblks, 0u);
    EXPECT_EQ(s.usmblks, kCapacity);
    EXPECT_LE(s.keepcost, s.fordblks);
    for (const Live& l : live) free(space, l.p);
    expectFullyCoalesced();
}

TEST_F(HeapSpaceTest, PrintsThreeFigures) {
    void* p = allocate(space, 1000);
    char expected[200];
    std::snprintf(expected, sizeof expected,
                  "max system bytes = %10lu\nsystem bytes     = %10lu\nin use bytes     = %10lu\n",
                  static_cast<unsigned long>(kCapacity), static_cast<unsigned long>(kCapacity),
                  static_cast<unsigned long>(initial.uordblks + 1008));
    testing::internal::CaptureStderr();
    printStatistics(space);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), expected);
    free(space, p);
}

TEST_F(HeapSpaceTest, CallerMayWriteTheWholeUsableSize) {
    // What the engine heaps do: fill the usable bytes, then hide the slack behind the request.
    std::vector<void*> held;
    for (std::size_t n : {1u, 24u, 25u, 200u, 240u, 1000u, 5000u}) {
        for (int i = 0; i < 3; ++i) {
            void* p = allocate(space, n);
            const std::size_t usable = usableSize(p);
            asan::unpoison(p, usable);
            fillBytes(p, usable, 0xAB);
            // For n = 1 the usable size is 24, so 23 bytes are poisoned; for n = 24 there are
            // none. The slack must be made addressable again before it is written, as the next
            // loop does.
            asan::poison(bytesOf(p) + n, usable - n);
            held.push_back(p);
        }
    }
    for (std::size_t i = 0; i < held.size(); i += 2) {
        const std::size_t usable = usableSize(held[i]);
        asan::unpoison(held[i], usable);
        fillBytes(held[i], usable, 0xCD);
        free(space, held[i]);
    }
    // These blocks go back with their slack still poisoned, so free itself has to cope with that
    // while merging them with the holes on both sides.
    for (std::size_t i = 1; i < held.size(); i += 2) free(space, held[i]);
    expectFullyCoalesced();
}

TEST_F(HeapSpaceTest, SpacesAreIndependent) {
    Block otherBlock(128 * 1024);
    Space* other = createSpace(otherBlock.bytes, otherBlock.size);
    ASSERT_NE(other, nullptr);
    void* a = allocate(space, 1000);
    void* b = allocate(other, 1000);
    ASSERT_NE(b, nullptr);
    EXPECT_GE(addressOf(b), addressOf(otherBlock.bytes));
    EXPECT_LT(addressOf(b), addressOf(otherBlock.bytes) + otherBlock.size);
    EXPECT_EQ(allocate(other, 200 * 1024), nullptr);
    EXPECT_NE(allocate(space, 200 * 1024), nullptr);
    free(other, b);
    EXPECT_EQ(destroySpace(other), 0u);
    // The block is the caller's again.
    fillBytes(otherBlock.bytes, otherBlock.size, 0);
    free(space, a);
}

using HeapSpaceDeathTest = HeapSpaceTest;

TEST_F(HeapSpaceDeathTest, DoubleFreeAborts) {
    struct Case {
        const char* name;
        int firstFreed[2];  // indexes into {a, b}, -1: none
        int twice;
    };
    // a and b lie before a guard.
    const Case cases[] = {
        {"plain", {0, -1}, 0},
        {"merged backward", {0, 1}, 1},
        {"merged forward", {1, 0}, 0},
    };
    for (const Case& c : cases) {
        void* blocks[2] = {allocate(space, 64), allocate(space, 64)};
        void* guard = allocate(space, 64);
        for (int i : c.firstFreed) {
            if (i >= 0) free(space, blocks[i]);
        }
        // EXPECT_DEATH runs the call in a child process, so the abort leaves this process and its
        // space as they were. That is why the loop can go on and free the remaining blocks.
        EXPECT_DEATH(free(space, blocks[c.twice]), "heap: block is not in use") << c.name;
        for (int i = 0; i < 2; ++i) {
            if (c.firstFreed[0] != i && c.firstFreed[1] != i) free(space, blocks[i]);
        }
        free(space, guard);
    }
}

TEST_F(HeapSpaceDeathTest, DoubleFreeAfterMergeIntoTopAborts) {
    void* a = allocate(space, 64);
    void* b = allocate(space, 64);
    free(space, b);  // into the top
    // Without a guard b borders the top, so its old head now lies inside the top. The shorter
    // pattern accepts any of the messages that begin this way.
    EXPECT_DEATH(free(space, b), "heap: block");
    free(space, a);  // b merges backward into a, both into the top
    EXPECT_DEATH(free(space, a), "heap: block");
    EXPECT_DEATH(free(space, b), "heap: block");
    EXPECT_DEATH(reallocate(space, a, 10), "heap: block");
}

TEST_F(HeapSpaceDeathTest, ForeignBlocksAbort) {
    Block otherBlock(64 * 1024);
    Space* other = createSpace(otherBlock.bytes, otherBlock.size);
    ASSERT_NE(other, nullptr);
    void* theirs = allocate(other, 64);
    EXPECT_DEATH(free(space, theirs), "heap: block does not belong");
    EXPECT_DEATH(reallocate(space, theirs, 100), "heap: block does not belong");
    // Aligned to 16 like a real block, so its alignment alone cannot give it away; it has to be
    // refused by its address.
    void* outside = std::aligned_alloc(16, 64);
    EXPECT_DEATH(free(space, outside), "heap: block does not belong");
    std::free(outside);
    void* mine = allocate(space, 64);
    // Inside the space but 8 bytes off the 16-byte grid, hence a different message from the
    // foreign pointers above.
    EXPECT_DEATH(free(space, bytesOf(mine) + 8), "heap: block is not a heap block");
    EXPECT_DEATH(free(space, block.bytes), "heap: block does not belong");  // the state record
    destroySpace(other);
    // otherBlock still holds the memory, so the call reads valid bytes and must notice that no
    // live space is recorded there.
    EXPECT_DEATH(allocate(other, 8), "heap: not a live heap space");
}

TEST_F(HeapSpaceDeathTest, CorruptedNeighbourAborts) {
    void* a = allocate(space, 40);
    void* b = allocate(space, 40);
    (void)b;
    // Overwrite b's head word, just behind a's usable bytes.
    unsigned char* head = bytesOf(a) + usableSize(a);
    // In a sanitizer build the head word may be poisoned, and the test's own write would then be
    // reported in place of the heap's check.
    asan::unpoison(head, kHeadWord);
    std::memset(head, 0, kHeadWord);
    // Freeing a looks at the following chunk to decide on a merge and meets the zeroed head. This
    // process keeps the damaged head too, so nothing more is freed in this test.
    EXPECT_DEATH(free(space, a), "heap: corrupted");
}

#if defined(Z64_ASAN)
// Each report costs a symbolised stack trace: a few cases per test.
TEST_F(HeapSpaceDeathTest, SanitizerSeesAWritePastABlock) {
    for (std::size_t n : {13u, 24u}) {  // inside the last granule; right at the next head
        void* p = allocate(space, n);
        fillBytes(p, n, 1);  // the block itself is addressable
        // volatile keeps the compiler from dropping a store whose result is never used.
        EXPECT_DEATH(static_cast<volatile unsigned char*>(p)[n] = 1, "AddressSanitizer") << n;
    }
}

TEST_F(HeapSpaceDeathTest, SanitizerSeesAWritePastAnAlignedOrGrownBlock) {
    void* aligned = allocateAligned(space, 256, 40);
    fillBytes(aligned, 40, 1);
    EXPECT_DEATH(static_cast<volatile unsigned char*>(aligned)[40] = 1, "AddressSanitizer");
    // The addressable range has to follow the new size: bytes 10 to 2999 become writable, while
    // byte 3000 stays out of bounds.
    void* grown = reallocate(space, allocate(space, 10), 3000);
    fillBytes(grown, 3000, 2);
    EXPECT_DEATH(static_cast<volatile unsigned char*>(grown)[3000] = 1, "AddressSanitizer");
}

TEST_F(HeapSpaceDeathTest, SanitizerSeesAReadOfAFreedBlock) {
    void* p = allocate(space, 64);
    void* guard = allocate(space, 64);
    fillBytes(p, 64, 3);
    free(space, p);
    EXPECT_DEATH((void)static_cast<volatile unsigned char*>(p)[10], "AddressSanitizer");
    // The old place of a moved block is freed too.
    void* old = allocate(space, 40);
    // With neighbours in use there is no room for 5000 bytes in place, so the reallocation has to
    // move the block.
    void* blocker = allocate(space, 40);
    void* moved = reallocate(space, old, 5000);
    ASSERT_NE(moved, old);
    EXPECT_DEATH((void)static_cast<volatile unsigned char*>(old)[0], "AddressSanitizer");
    // p and old are left out: p was freed directly and old by the move.
    for (void* q : {guard, blocker, moved}) free(space, q);
}
#endif

}  // namespace
}  // namespace vantor::heap
