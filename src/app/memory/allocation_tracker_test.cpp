// The offset pool and the allocation tracker: pool set-up and routing, the paired set-up, ids,
// the debugger stops, and the map's end in the framework's finalize.
#include "app/memory/allocation_tracker.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/framework/framework.h"
#include "app/memory/sub_offset_allocator.h"
#include "platform/win32/win32.h"
#include "testing/failing_allocator.h"

namespace allocation_tracker_test {
namespace {

// Checks the offset pool and the allocation tracker together, since pool allocations and frees are
// what feed the tracker. The fixture builds one pool on a counting heap and replaces the two
// debugger calls with hooks, so a stop becomes an increment of a counter. Tests then compare
// offsets, live heap blocks, ids and stops with figures worked out from the pool table. The
// tracker, the hooks and the paired set-up tables are process-wide, so each change to them has to
// be put back. The last test leaves the fixture and uses a real framework, to see its finalize
// remove the map.
int g_breaks = 0;
bool g_debuggerAttached = true;
void countBreak() { ++g_breaks; }
bool debuggerAttached() { return g_debuggerAttached; }

// A pool of three sub-allocators ({1000, 500, 2000} offsets), a tracker with its map, and a
// debugger the stops reach; the tracker's global state comes back afterwards.
class PoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_breaks = 0;
        g_debuggerAttached = true;
        win32::setDebuggerPresentHook(&debuggerAttached);
        win32::setDebugBreakHook(&countBreak);
        // createMap keeps a map that already exists, so clear goes first to drop old entries and
        // to start the ids at 0.
        tracker().clear();
        ASSERT_TRUE(tracker().createMap());
        const OffsetPoolTable table{3, {{1000, 8, 0}, {500, 8, 0}, {2000, 8, 0}}};
        ASSERT_TRUE(pool.setup(table, &heap, 77));
    }
    void TearDown() override {
        // The pool gives its arrays back before the heap is checked; otherwise they would count as
        // live.
        pool.release();
        EXPECT_EQ(heap.live(), 0);
        tracker().destroyMap();
        // destroyMap does not touch the id counter, so clear is still needed after it, even with
        // no map left.
        tracker().clear();
        tracker().setEnabled(true);
        tracker().setStopOnFailure(true);
        tracker().setBreakId(0);
        setAllocationBreakOnId(false);
        win32::setDebugBreakHook(nullptr);
        win32::setDebuggerPresentHook(nullptr);
    }
    static AllocationTracker& tracker() { return allocationTracker(); }

    z64test::FailingAllocator heap;
    OffsetPool pool;
};

TEST_F(PoolTest, SubAllocatorsTakeConsecutiveRangesAndAllocationsComeFromTheFirst) {
    EXPECT_TRUE(pool.isValid());
    EXPECT_EQ(pool.getCount(), 3);
    EXPECT_EQ(pool.getValue(), 77u);
    EXPECT_EQ(pool.getBase(0), 0u);
    // Each base is the sum of the sizes before it: 0, then 1000, then 1000 + 500 = 1500. The pool
    // therefore covers offsets 0 to 3499.
    EXPECT_EQ(pool.getBase(1), 1000u);
    EXPECT_EQ(pool.getBase(2), 1500u);
    EXPECT_EQ(pool.getAllocator(2)->getSize(), 2000u);
    // An index outside the table is answered with 0 for a base and null for an allocator. A base
    // of 0 alone does not tell a bad index from the first range.
    EXPECT_EQ(pool.getBase(3), 0u);
    EXPECT_EQ(pool.getAllocator(-1), nullptr);
    // The sub-allocator array and each descriptor array, all with {1, 0}.
    EXPECT_EQ(heap.live(), 4);
    EXPECT_EQ(heap.getTagUsedSize(1), heap.getUsedSize());

    SubOffsetBlock* high = pool.allocateHigh(100, 16);
    SubOffsetBlock* low = pool.allocateLow(100, 16, 2000);
    ASSERT_NE(high, nullptr);
    ASSERT_NE(low, nullptr);
    // The highest start that fits is 1000 - 100 = 900, rounded down to a multiple of 16, which
    // gives 896.
    EXPECT_EQ(high->offset, 896u);
    EXPECT_EQ(low->offset, 0u);
    EXPECT_EQ(pool.getAllocator(0)->getAllocatedCount(), 2);
    // One more than the first range holds. The third has 2000 offsets free, but a pool allocation
    // does not fall back to it.
    EXPECT_EQ(pool.allocateHigh(1001, 1), nullptr);  // only the first is asked

    pool.release();
    EXPECT_FALSE(pool.isValid());
    EXPECT_EQ(pool.getCount(), 0);
    EXPECT_EQ(heap.live(), 0);
    EXPECT_EQ(pool.allocateHigh(1, 1), nullptr);
}

TEST_F(PoolTest, FreeGoesToTheSubAllocatorHoldingTheOffset) {
    // Taken from the sub-allocators directly, because the pool's own calls use just the first and
    // could not place blocks in the other two.
    SubOffsetBlock* inSecond = pool.getAllocator(1)->allocateHigh(50, 1);
    SubOffsetBlock* inThird = pool.getAllocator(2)->allocateLow(50, 1, 3500);
    SubOffsetBlock* inFirst = pool.allocateHigh(50, 1);
    ASSERT_NE(inSecond, nullptr);
    ASSERT_NE(inThird, nullptr);
    EXPECT_EQ(pool.findAllocatorIndex(inSecond), 1);
    EXPECT_EQ(pool.findAllocatorIndex(inThird), 2);
    EXPECT_EQ(pool.findAllocatorIndex(inFirst), 0);

    // The pool finds the owner from the block's offset alone, so the counts of the other
    // sub-allocators must not move.
    pool.free(inThird);
    EXPECT_EQ(pool.getAllocator(2)->getAllocatedCount(), 0);
    EXPECT_EQ(pool.getAllocator(1)->getAllocatedCount(), 1);
    pool.free(inSecond);
    EXPECT_EQ(pool.getAllocator(1)->getAllocatedCount(), 0);
    EXPECT_EQ(pool.getAllocator(1)->getLargestFree(), 500u);

    // An offset no range holds goes to the first, which ignores a block it never handed out.
    SubOffsetBlock stray{3600, 10, 10, nullptr, nullptr, nullptr, nullptr, nullptr};
    EXPECT_EQ(pool.findAllocatorIndex(&stray), 0);
    pool.free(&stray);
    // The one left is inFirst: the stray block has not lowered the count.
    EXPECT_EQ(pool.getAllocator(0)->getAllocatedCount(), 1);
    pool.free(inFirst);
    EXPECT_EQ(pool.getAllocator(0)->getLargestFree(), 1000u);
}

TEST_F(PoolTest, RefusedSetUpsKeepNothing) {
    z64test::FailingAllocator failing;
    struct Case {
        const char* what;
        OffsetPoolTable table;
        long failAt;
    } cases[] = {
        {"no entries", {0, {}}, -1},
        {"too many entries", {kOffsetPoolMaxEntries + 1, {}}, -1},
        {"past the last offset", {2, {{0x80000000u, 4, 0}, {0x80000000u, 4, 0}}}, -1},
        {"no room for a range", {2, {{100, 4, 0}, {100, 0, 0}}}, -1},
        {"array refused", {1, {{100, 4, 0}}}, 0},
        {"descriptors refused", {2, {{100, 4, 0}, {100, 4, 0}}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OffsetPool refused;
        // The allocator is shared by the cases and counts requests across them, so the case's
        // number is added to those already made. -1 means no failure.
        failing.failAt(c.failAt < 0 ? -1 : failing.requests() + c.failAt);
        EXPECT_FALSE(refused.setup(c.table, &failing, 1));
        EXPECT_FALSE(refused.isValid());
        EXPECT_EQ(refused.allocateHigh(1, 1), nullptr);
        EXPECT_EQ(failing.live(), 0);
    }
}

TEST_F(PoolTest, PairedSetUpGivesTheFirstEntriesWhatIsLeft) {
    // The tables are global and the set-up writes the computed first entries into them, so copies
    // are kept to restore at the end.
    const OffsetPoolTable saved[2] = {offsetPoolTable(0), offsetPoolTable(1)};
    offsetPoolTable(0) = {3, {{0, 0, 5}, {100, 2, 6}, {200, 3, 7}}};
    offsetPoolTable(1) = {2, {{0, 0, 8}, {50, 1, 9}}};
    z64test::FailingAllocator other;
    OffsetPool pools[2];

    // Totals the other entries exceed: nothing changes.
    OffsetPoolPairConfig tooSmall{{{&heap, 1, 1000, 10}, {&other, 2, 40, 5}}};
    // The second total is 40 and its other entry needs 50. The first table would have fitted, yet
    // its entry stays 0, so both are checked before either is written.
    EXPECT_FALSE(setupOffsetPoolPair(tooSmall, pools));
    EXPECT_EQ(offsetPoolTable(0).entries[0].size, 0u);
    EXPECT_FALSE(pools[0].isValid());

    OffsetPoolPairConfig config{{{&heap, 11, 1000, 10}, {&other, 22, 400, 5}}};
    ASSERT_TRUE(setupOffsetPoolPair(config, pools));
    // What the other entries leave: 1000 - 100 - 200 = 700 offsets and 10 - 2 - 3 = 5 ranges. The
    // second table gets 400 - 50 = 350 and 5 - 1 = 4.
    EXPECT_EQ(offsetPoolTable(0).entries[0].size, 700u);
    EXPECT_EQ(offsetPoolTable(0).entries[0].maxRanges, 5u);
    EXPECT_EQ(offsetPoolTable(0).entries[0].word, 5u);
    EXPECT_EQ(offsetPoolTable(1).entries[0].size, 350u);
    EXPECT_EQ(offsetPoolTable(1).entries[0].maxRanges, 4u);
    EXPECT_EQ(pools[0].getAllocator(0)->getSize(), 700u);
    // One descriptor more than the 5 ranges of the entry.
    EXPECT_EQ(pools[0].getAllocator(0)->descriptorCapacity(), 6);
    EXPECT_EQ(pools[0].getBase(1), 700u);
    EXPECT_EQ(pools[0].getBase(2), 800u);
    EXPECT_EQ(pools[1].getBase(1), 350u);
    EXPECT_EQ(pools[0].getValue(), 11u);
    EXPECT_EQ(pools[1].getValue(), 22u);
    EXPECT_GT(other.live(), 0);  // each pool from its own allocator

    pools[0].release();
    pools[1].release();
    EXPECT_EQ(other.live(), 0);
    offsetPoolTable(0) = saved[0];
    offsetPoolTable(1) = saved[1];
}

TEST_F(PoolTest, IdsCountFromZeroAndClearRestartsThem) {
    std::vector<SubOffsetBlock*> blocks;
    for (int i = 0; i < 3; ++i) blocks.push_back(pool.allocateHigh(10, 1));
    for (std::uint32_t i = 0; i < 3; ++i) {
        const TrackedAllocation* entry = tracker().find(blocks[i]);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->id, i);
        EXPECT_EQ(entry->pool, &pool);
    }
    EXPECT_EQ(tracker().getNextId(), 3u);
    pool.free(blocks[1]);
    EXPECT_EQ(tracker().find(blocks[1]), nullptr);
    EXPECT_EQ(tracker().trackedCount(), 2u);

    // A failed allocation takes no id; a disabled tracker records nothing.
    tracker().setStopOnFailure(false);
    // 5000 is more than the first range's 1000, so this fails. The stop on failure is off for it,
    // which keeps the break count at 0 for the check at the end.
    EXPECT_EQ(pool.allocateHigh(5000, 1), nullptr);
    tracker().setEnabled(false);
    SubOffsetBlock* unrecorded = pool.allocateLow(10, 1, 1000);
    EXPECT_EQ(tracker().find(unrecorded), nullptr);
    EXPECT_EQ(tracker().getNextId(), 3u);
    tracker().setEnabled(true);

    // The blocks stay allocated in the pool; only their records go. The next allocation is
    // therefore number 0 again although older blocks are still live.
    tracker().clear();
    EXPECT_EQ(tracker().trackedCount(), 0u);
    EXPECT_EQ(tracker().getNextId(), 0u);
    SubOffsetBlock* again = pool.allocateHigh(10, 1);
    ASSERT_NE(tracker().find(again), nullptr);
    EXPECT_EQ(tracker().find(again)->id, 0u);

    // Without a map nothing is recorded and no id is used.
    tracker().destroyMap();
    EXPECT_FALSE(tracker().hasMap());
    SubOffsetBlock* mapless = pool.allocateHigh(10, 1);
    EXPECT_NE(mapless, nullptr);
    // The 1 is left over from the allocation made after clear: neither destroyMap nor the
    // unrecorded allocation changed it.
    EXPECT_EQ(tracker().getNextId(), 1u);
    pool.free(mapless);
    EXPECT_EQ(g_breaks, 0);
}

TEST_F(PoolTest, DebuggerStopsOnTheChosenIdAndOnFailure) {
    struct Case {
        const char* what;
        bool attached;
        bool breakOnId;
        // With the switch on, allocating id 1, freeing it and one failure give 3. With it off the
        // failure alone remains, and with no debugger attached none of them stops.
        int expected;  // stops: the allocation and the free of id 1, and one failure
    } cases[] = {
        {"switch on", true, true, 3},
        {"switch off", true, false, 1},
        {"no debugger", false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs an empty first range and ids from 0, so that the second allocation is
        // the one with id 1.
        pool.getAllocator(0)->reset();
        tracker().clear();
        g_breaks = 0;
        g_debuggerAttached = c.attached;
        setAllocationBreakOnId(c.breakOnId);
        tracker().setBreakId(1);
        EXPECT_EQ(tracker().getBreakId(), 1u);
        EXPECT_EQ(getAllocationBreakOnId(), c.breakOnId);

        SubOffsetBlock* id0 = pool.allocateHigh(10, 1);
        EXPECT_EQ(g_breaks, 0);
        SubOffsetBlock* id1 = pool.allocateHigh(10, 1);
        SubOffsetBlock* id2 = pool.allocateHigh(10, 1);
        pool.free(id0);
        pool.free(id2);
        // Taken after the other two frees. With the switch on and a debugger attached it is
        // already 1 from the allocation, so the difference shows the free of id 1 by itself.
        const int afterAllocation = g_breaks;
        pool.free(id1);
        EXPECT_EQ(g_breaks - afterAllocation, c.breakOnId && c.attached ? 1 : 0);

        // A failing pool allocation stops while the stop-on-failure switch is on.
        EXPECT_EQ(pool.allocateHigh(5000, 1), nullptr);
        // The second failure must add nothing, which is why the expected totals hold one failure
        // and not two.
        tracker().setStopOnFailure(false);
        EXPECT_EQ(pool.allocateHigh(5000, 1), nullptr);
        tracker().setStopOnFailure(true);
        EXPECT_EQ(g_breaks, c.expected);
    }
}

TEST_F(PoolTest, UntrackingAnUnknownAllocationDoesNothing) {
    SubOffsetBlock* known = pool.allocateHigh(10, 1);
    setAllocationBreakOnId(true);
    // Id 0 belongs to the known block. The break is armed, so a lookup that wrongly matched the
    // stranger or the null pointer would be counted.
    tracker().setBreakId(0);
    SubOffsetBlock stranger{};
    tracker().untrack(&stranger, &pool);
    tracker().untrack(nullptr, &pool);
    EXPECT_EQ(tracker().trackedCount(), 1u);
    EXPECT_NE(tracker().find(known), nullptr);
    EXPECT_EQ(g_breaks, 0);
    // An untracked free of a known allocation still reaches the debugger for its id.
    tracker().untrack(known, &pool);
    EXPECT_EQ(tracker().trackedCount(), 0u);
    EXPECT_EQ(g_breaks, 1);
}

TEST(AllocationTrackerFramework, FinalizeDeletesTheMap) {
    vantor::VNFramework framework;
    // The tracker's entries live in the standard-container heap, so the framework's memory has to
    // be set up before anything is recorded.
    ASSERT_TRUE(framework.initializeMemory({1 << 20, 1 << 20, 1 << 20, 1 << 20, 1 << 20}));
    ASSERT_TRUE(allocationTracker().createMap());
    OffsetPool pool;
    const OffsetPoolTable table{1, {{4096, 16, 0}}};
    ASSERT_TRUE(pool.setup(table, framework.getMainAllocator(), 0));
    // Entries in the container heap of the framework.
    for (int i = 0; i < 4; ++i) ASSERT_NE(pool.allocateHigh(64, 16), nullptr);
    EXPECT_EQ(allocationTracker().trackedCount(), 4u);
    // The pool's arrays come from the framework's main allocator, so they are returned while that
    // allocator still exists.
    pool.release();

    EXPECT_EQ(framework.finalize(), 0);
    EXPECT_FALSE(allocationTracker().hasMap());
    EXPECT_EQ(allocationTracker().trackedCount(), 0u);
    // Works without a map and sets the next id back to 0, so later tests do not inherit the count.
    allocationTracker().clear();
}

}  // namespace
}  // namespace allocation_tracker_test
