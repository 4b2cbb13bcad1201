// The offset sub-allocator: worked examples, descriptor limits, refusals and a random sequence
// checked against a model after every step.
#include "app/memory/sub_offset_allocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "testing/failing_allocator.h"

namespace sub_offset_test {
namespace {

// Drives SubOffsetAllocator over small ranges and compares what it hands out with offsets and
// sizes worked out by hand or kept in a model. Two helpers read the allocator's own lists: one
// returns the free ranges in address order, the other walks the descriptor lists, reports broken
// links, gaps or lost descriptors, and returns what is allocated. The fixture supplies a counting
// heap and one allocator, which a test must set up before it can serve requests. Calling setup
// again within a test starts over with a new range, and the fixture ends by releasing the
// allocator and expecting the heap to be empty.
struct Range {
    std::uint32_t offset;
    std::uint32_t size;
    bool operator==(const Range&) const = default;
    // Orders by offset alone, while equality also compares the size. Free ranges do not overlap,
    // so the offset is enough to sort them.
    bool operator<(const Range& o) const { return offset < o.offset; }
};

// The sentinel has requested 0 as well, so the size test is what keeps it from counting as free.
bool isFree(const SubOffsetBlock* b) { return b->requested == 0 && b->size != 0; }

std::vector<Range> freeRanges(const SubOffsetAllocator& a) {
    std::vector<Range> out;
    for (const SubOffsetBlock* b = a.freeList(); b; b = b->nextFree)
        out.push_back({b->offset, b->size});
    // The free list promises no address order, so sorting lets tests write their expected ranges
    // from low to high.
    std::sort(out.begin(), out.end());
    return out;
}

// Checks every invariant of the lists; answers the allocated ranges by descriptor.
std::map<const SubOffsetBlock*, Range> checkLists(const SubOffsetAllocator& a) {
    // Keyed by descriptor address rather than offset, so a caller can also tell that a range still
    // belongs to the pointer it was handed out with.
    std::map<const SubOffsetBlock*, Range> allocated;
    const SubOffsetBlock* first = a.descriptors();
    const std::int32_t capacity = a.descriptorCapacity();
    // One counter per descriptor: the address list, the spares and the untouched tail each add to
    // it, and the total is judged at the end.
    std::vector<int> seen(static_cast<std::size_t>(capacity), 0);
    auto mark = [&](const SubOffsetBlock* b) {
        const std::ptrdiff_t i = b - first;
        EXPECT_TRUE(i >= 0 && i < capacity) << "foreign descriptor";
        // An index outside the array is reported above but not counted, which keeps the check
        // itself from writing out of bounds.
        if (i >= 0 && i < capacity) ++seen[static_cast<std::size_t>(i)];
    };

    // The address list: the sentinel on top, then ranges tiling down to the base.
    const SubOffsetBlock* top = a.top();
    EXPECT_EQ(top->offset, a.getBase() + a.getSize());
    EXPECT_EQ(top->size, 0u);
    EXPECT_EQ(top->requested, 0u);
    EXPECT_EQ(top->higher, nullptr);
    std::set<const SubOffsetBlock*> inAddressList;
    mark(top);
    const SubOffsetBlock* b = top;
    // Walks down from the sentinel. Each step checks the link back up and that the lower range
    // ends exactly where the one above starts.
    while (b->lower) {
        const SubOffsetBlock* low = b->lower;
        EXPECT_EQ(low->higher, b);
        EXPECT_NE(low->size, 0u);
        // The sum is widened to 64 bits so that an end past the 32-bit range cannot wrap round and
        // match by accident.
        EXPECT_EQ(std::uint64_t{low->offset} + low->size, b->offset) << "gap or overlap";
        // Free must merge neighbours, so two free ranges in a row mean a missed merge. The first
        // pass compares with the sentinel, which is never free.
        EXPECT_FALSE(isFree(low) && isFree(b)) << "two free neighbours at " << low->offset;
        if (low->requested != 0) {
            // The size may exceed the request because alignment padding stays with the range: 100
            // requested can occupy 104.
            EXPECT_GE(low->size, low->requested);
            allocated[low] = {low->offset, low->size};
        }
        inAddressList.insert(low);
        mark(low);
        b = low;
    }
    // The walk ends on the lowest range. With the sentinel at base + size and no gaps between, a
    // start at the base proves the whole area is covered.
    EXPECT_EQ(b->offset, a.getBase());

    // The free list: exactly the free ranges of the address list.
    std::set<const SubOffsetBlock*> inFreeList;
    const SubOffsetBlock* previous = nullptr;
    // The free list is not counted in seen, because its members already were as part of the
    // address list.
    for (const SubOffsetBlock* f = a.freeList(); f; f = f->nextFree) {
        EXPECT_EQ(f->previousFree, previous);
        EXPECT_TRUE(isFree(f));
        EXPECT_TRUE(inAddressList.count(f)) << "free range outside the address list";
        EXPECT_TRUE(inFreeList.insert(f).second) << "free list loops";
        previous = f;
    }
    // The opposite direction: the loop above shows that listed ranges are free, this one that free
    // ranges are listed.
    for (const SubOffsetBlock* r : inAddressList) {
        if (isFree(r)) {
            EXPECT_TRUE(inFreeList.count(r)) << "free range not listed";
        }
    }

    // Spares and the unused tail: every descriptor in exactly one place.
    for (const SubOffsetBlock* s = a.spareList(); s; s = s->nextSpare) mark(s);
    for (std::int32_t i = a.usedDescriptors(); i < capacity; ++i)
        ++seen[static_cast<std::size_t>(i)];
    // A count of 0 is a descriptor that was lost, and 2 or more is one that sits in several places
    // and could be handed out twice.
    for (std::int32_t i = 0; i < capacity; ++i) {
        EXPECT_EQ(seen[static_cast<std::size_t>(i)], 1) << "descriptor " << i;
    }
    return allocated;
}

class SubOffsetAllocatorTest : public ::testing::Test {
protected:
    // Runs after the test body, so a second allocator local to a test has been destroyed by now
    // and its array is covered by this count too.
    void TearDown() override {
        allocator.release();
        EXPECT_EQ(heap.live(), 0);
    }
    // Declared before the allocator so that it is destroyed after it, since the allocator holds
    // memory from this heap.
    z64test::FailingAllocator heap;
    SubOffsetAllocator allocator;
};

TEST_F(SubOffsetAllocatorTest, WorkedExamples) {
    ASSERT_TRUE(allocator.setup(0, 1000, &heap, 8));
    // Taken from the top: 1000 - 100 = 900, rounded down to a multiple of 16 gives 896. The 4
    // units up to 1000 join the range, so its size is 104.
    SubOffsetBlock* high = allocator.allocateHigh(100, 16);
    ASSERT_NE(high, nullptr);
    EXPECT_EQ(high->offset, 896u);
    EXPECT_EQ(high->size, 104u);
    EXPECT_EQ(high->requested, 100u);
    EXPECT_EQ(freeRanges(allocator), (std::vector<Range>{{0, 896}}));
    // Used space counts the padded size, not the 100 requested.
    EXPECT_EQ(allocator.getUsed(), 104u);
    EXPECT_EQ(allocator.getAllocatedCount(), 1);
    checkLists(allocator);

    ASSERT_TRUE(allocator.setup(10, 1000, &heap, 8));
    // Taken from the bottom: the first multiple of 64 at or after 10 is 64. The 54 units skipped
    // stay free as a range of their own instead of padding the allocation, and 164 to 1010 leaves
    // 846.
    SubOffsetBlock* low = allocator.allocateLow(100, 64, 1000);
    ASSERT_NE(low, nullptr);
    EXPECT_EQ(low->offset, 64u);
    EXPECT_EQ(low->size, 100u);
    EXPECT_EQ(freeRanges(allocator), (std::vector<Range>{{10, 54}, {164, 846}}));
    EXPECT_EQ(allocator.getLargestFree(), 846u);
    checkLists(allocator);
}

TEST_F(SubOffsetAllocatorTest, SetUpTakesTheArrayAndResetForgetsEverything) {
    ASSERT_TRUE(allocator.setup(0, 4096, &heap, 7));
    // Seven ranges need eight descriptors, the extra one being the sentinel.
    EXPECT_EQ(allocator.descriptorCapacity(), 8);
    EXPECT_EQ(heap.getTagUsedSize(1), 8 * sizeof(SubOffsetBlock));
    for (int i = 0; i < 4; ++i) ASSERT_NE(allocator.allocateHigh(100, 16), nullptr);
    ASSERT_NE(allocator.allocateLow(10, 1, 4096), nullptr);

    allocator.reset();
    EXPECT_EQ(allocator.getLargestFree(), 4096u);
    EXPECT_EQ(allocator.getUsed(), 0u);
    EXPECT_EQ(allocator.getAllocatedCount(), 0);
    // Back to the sentinel and one free range, the same state as after setup.
    EXPECT_EQ(allocator.usedDescriptors(), 2);
    checkLists(allocator);

    // A second set-up gives the first array back.
    ASSERT_TRUE(allocator.setup(0, 100, &heap, 3));
    EXPECT_EQ(heap.live(), 1);
    EXPECT_EQ(allocator.getLargestFree(), 100u);
    // TearDown releases once more, so release must accept an allocator that holds nothing.
    allocator.release();
    EXPECT_EQ(heap.live(), 0);
    EXPECT_EQ(allocator.getSize(), 0u);
    EXPECT_EQ(allocator.allocateHigh(1, 1), nullptr);
}

TEST_F(SubOffsetAllocatorTest, RefusedSetUpsLeaveNothingToAllocate) {
    z64test::FailingAllocator failing(0);
    struct Case {
        std::uint32_t base, size;
        mgfx::IMemoryAllocator* heap;
        std::int32_t ranges;
    } cases[] = {
        {0, 1000, &heap, 0},             // no room for one range
        {0, 1000, nullptr, 4},           // no allocator
        {0xFFFFFF00u, 0x100, &heap, 4},  // the sentinel would pass the last offset
        {0, 1000, &failing, 4},          // the array cannot be had
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ranges);
        // In the third case 0xFFFFFF00 + 0x100 is 2^32, which wraps to 0 in 32 bits and would put
        // the sentinel below its own ranges.
        EXPECT_FALSE(allocator.setup(c.base, c.size, c.heap, c.ranges));
        EXPECT_EQ(allocator.allocateHigh(1, 1), nullptr);
        EXPECT_EQ(allocator.allocateLow(1, 1, 1000), nullptr);
        EXPECT_EQ(allocator.getLargestFree(), 0u);
        EXPECT_EQ(heap.live(), 0);
    }
}

// n ranges: the sentinel and the first range take two descriptors, n - 1 are left for carving.
// Then a range goes out whole, but only when its start is aligned.
TEST_F(SubOffsetAllocatorTest, NRangesServeAtMostNMinusOneCarvedAllocations) {
    struct Case {
        std::uint32_t base;
        bool wholeRangeGoesOut;
    } cases[] = {{0, true}, {8, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        constexpr std::int32_t kRanges = 5;
        ASSERT_TRUE(allocator.setup(c.base, 1024, &heap, kRanges));
        // Five ranges give six descriptors, two of them in use after setup. Each carve takes one
        // more, so four carves use up the array.
        for (std::int32_t i = 0; i < kRanges - 1; ++i) {
            SubOffsetBlock* b = allocator.allocateHigh(16, 16);
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->offset % 16, 0u);
            EXPECT_EQ(b->requested, 16u);
        }
        EXPECT_EQ(allocator.usedDescriptors(), kRanges + 1);
        SubOffsetBlock* last = allocator.allocateHigh(16, 16);
        if (c.wholeRangeGoesOut) {
            ASSERT_NE(last, nullptr);
            EXPECT_EQ(last->offset, c.base);
            // With base 0 the carves start at 1008, 992, 976 and 960, so [0, 960) is left. It goes
            // out whole, 960 units for a request of 16, because splitting it would need another
            // descriptor.
            EXPECT_EQ(last->size, 1024u - 16 * (kRanges - 1));
            EXPECT_EQ(last->requested, 16u);
            EXPECT_EQ(allocator.allocateHigh(16, 16), nullptr);
        } else {
            // With base 8 the remainder is [8, 960), and 8 is not a multiple of 16.
            EXPECT_EQ(last, nullptr);
            EXPECT_EQ(allocator.getAllocatedCount(), kRanges - 1);
            // An alignment the start meets still gets the whole range.
            last = allocator.allocateHigh(16, 8);
            ASSERT_NE(last, nullptr);
            EXPECT_EQ(last->offset, c.base);
        }
        checkLists(allocator);
        // allocateLow needs two descriptors, and there are none.
        allocator.free(last);
        EXPECT_EQ(allocator.allocateLow(16, 1, c.base + 1024), nullptr);
        checkLists(allocator);
    }
}

TEST_F(SubOffsetAllocatorTest, RequestsThatCannotBeServedAnswerNullAndChangeNothing) {
    ASSERT_TRUE(allocator.setup(200, 800, &heap, 8));
    struct Case {
        const char* what;
        bool low;
        // The limit applies to allocateLow; for the high cases it is a filler 0.
        std::uint32_t size, alignment, limit;
    } cases[] = {
        {"limit below size", true, 100, 16, 50},
        {"no range ends below the limit", true, 100, 16, 250},
        {"larger than the range", true, 801, 1, 2000},
        {"larger than the range", false, 801, 1, 0},
        {"size 0", false, 0, 16, 0},
        {"size 0", true, 0, 16, 1000},
        {"alignment not a power of two", false, 10, 12, 0},
        {"alignment 0", true, 10, 0, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SubOffsetBlock* b = c.low ? allocator.allocateLow(c.size, c.alignment, c.limit)
                                  : allocator.allocateHigh(c.size, c.alignment);
        EXPECT_EQ(b, nullptr);
        EXPECT_EQ(freeRanges(allocator), (std::vector<Range>{{200, 800}}));
        // Still the sentinel and the first range: a refusal must not use up a descriptor.
        EXPECT_EQ(allocator.usedDescriptors(), 2);
    }
    // The limit bounds the end of the range: aligned, [208, 308) is the only fit below 310.
    EXPECT_EQ(allocator.allocateLow(100, 16, 300), nullptr);
    SubOffsetBlock* b = allocator.allocateLow(100, 16, 310);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->offset, 208u);
    EXPECT_EQ(freeRanges(allocator), (std::vector<Range>{{200, 8}, {308, 692}}));
    // Below 310 there are now just [200, 208) and the two units from 308, so the same request
    // fails.
    EXPECT_EQ(allocator.allocateLow(100, 16, 310), nullptr);
}

TEST_F(SubOffsetAllocatorTest, FreeIgnoresWhatItDidNotHandOut) {
    ASSERT_TRUE(allocator.setup(0, 1000, &heap, 8));
    SubOffsetBlock* a = allocator.allocateHigh(100, 1);
    SubOffsetBlock* b = allocator.allocateHigh(100, 1);
    ASSERT_NE(b, nullptr);
    allocator.free(a);  // between the sentinel and b: free, not merged
    SubOffsetAllocator other;
    ASSERT_TRUE(other.setup(0, 1000, &heap, 8));
    // Has the same offset and size as a had, so it can be told apart by its descriptor but not by
    // its range.
    SubOffsetBlock* foreign = other.allocateHigh(100, 1);
    SubOffsetBlock stray{5, 10, 10, nullptr, nullptr, nullptr, nullptr, nullptr};

    const std::vector<Range> before = freeRanges(allocator);
    // The first entry frees a a second time. The const_cast is needed because top() gives a
    // pointer to const, and the sentinel must survive being passed in.
    for (SubOffsetBlock* d : {a, static_cast<SubOffsetBlock*>(nullptr), foreign, &stray,
                              const_cast<SubOffsetBlock*>(allocator.top())}) {
        allocator.free(d);
        EXPECT_EQ(freeRanges(allocator), before);
        EXPECT_EQ(allocator.getAllocatedCount(), 1);
        checkLists(allocator);
    }
    // b lies between two free ranges, so this merges both ways: [0, 800), [800, 900) and [900,
    // 1000) become one.
    allocator.free(b);
    EXPECT_EQ(freeRanges(allocator), (std::vector<Range>{{0, 1000}}));
    other.free(foreign);
}

// Random allocations and frees against a model of what is handed out; every step keeps the
// lists sound, and freeing everything in any order leaves the whole range free.
TEST_F(SubOffsetAllocatorTest, RandomSequenceKeepsTheListsSound) {
    for (std::uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        // 48 is a multiple of 16 but not of 32, so the larger alignments drawn below cannot start
        // at the base.
        constexpr std::uint32_t kBase = 48, kSize = 8192;
        ASSERT_TRUE(allocator.setup(kBase, kSize, &heap, 24));
        std::mt19937 random(seed);
        auto pick = [&](std::uint32_t lo, std::uint32_t hi) {
            return std::uniform_int_distribution<std::uint32_t>(lo, hi)(random);
        };
        std::map<const SubOffsetBlock*, Range> model;
        std::vector<SubOffsetBlock*> live;
        int served = 0, refused = 0;
        for (int step = 0; step < 600; ++step) {
            // Frees in about 40 of 100 steps when something is live, so allocations outnumber
            // frees and the area fills until requests are refused.
            if (!live.empty() && pick(0, 99) < 40) {
                const std::size_t i = pick(0, static_cast<std::uint32_t>(live.size() - 1));
                allocator.free(live[i]);
                // Must come before the erase from live, after which index i would name another
                // block or none.
                model.erase(live[i]);
                live.erase(live.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                const std::uint32_t size = pick(1, 700);
                const std::uint32_t alignment = 1u << pick(0, 7);
                const bool low = pick(0, 1) == 1;
                // Ranges from the base itself, where nothing fits, to 100 past the end, where the
                // limit no longer restricts.
                const std::uint32_t limit = kBase + pick(0, kSize + 100);
                const int count = allocator.getAllocatedCount();
                SubOffsetBlock* b = low ? allocator.allocateLow(size, alignment, limit)
                                        : allocator.allocateHigh(size, alignment);
                if (b) {
                    ++served;
                    EXPECT_EQ(b->requested, size);
                    EXPECT_EQ(b->offset % alignment, 0u);
                    if (low) {
                        // Low allocations are exact, since skipped units stay free. High ones may
                        // be larger, so their size is not compared.
                        EXPECT_EQ(b->size, size);
                        EXPECT_LE(std::uint64_t{b->offset} + size, limit);
                    }
                    // Descriptors are reused after a free, so a pointer seen before is fine as
                    // long as the model no longer holds it.
                    EXPECT_FALSE(model.count(b)) << "handed out twice";
                    model[b] = {b->offset, b->size};
                    live.push_back(b);
                } else {
                    ++refused;
                    EXPECT_EQ(allocator.getAllocatedCount(), count);
                }
            }
            const auto allocated = checkLists(allocator);
            // Compares pointers as well as ranges, so a live allocation that moved or changed size
            // because of a later call shows up at that step.
            ASSERT_EQ(allocated, model) << "step " << step;
            std::uint32_t used = 0;
            for (const auto& [d, r] : model) used += r.size;
            EXPECT_EQ(allocator.getUsed(), used);
            EXPECT_EQ(allocator.getAllocatedCount(), static_cast<std::int32_t>(model.size()));
            // The list checks do not stop the test by themselves; leaving here keeps the first bad
            // step from being buried under later ones.
            if (HasFailure()) return;
        }
        // Guards the test itself: a sequence that hardly allocated, or was hardly ever refused,
        // would prove little.
        EXPECT_GT(served, 100);
        EXPECT_GT(refused, 10);

        std::shuffle(live.begin(), live.end(), random);
        for (SubOffsetBlock* b : live) {
            allocator.free(b);
            checkLists(allocator);
        }
        // One range from the base with the full size shows that the frees merged completely,
        // whatever order the shuffle gave.
        EXPECT_EQ(freeRanges(allocator), (std::vector<Range>{{kBase, kSize}}));
        EXPECT_EQ(allocator.getLargestFree(), kSize);
        EXPECT_EQ(allocator.getAllocatedCount(), 0);
    }
}

}  // namespace
}  // namespace sub_offset_test
