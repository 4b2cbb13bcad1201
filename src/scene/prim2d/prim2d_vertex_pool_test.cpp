// The shared 2D vertex pool: placement of regions, compaction with the bytes it re-uploads,
// failing device locks, and allocation from several threads.
#include "scene/prim2d/prim2d_vertex_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "gfx/device/device_resources.h"
#include "gfx/device/device_test_support.h"
#include "gfx/device/graphics_device.h"
#include "platform/d3d9/d3d9.h"
#include "testing/engine_heaps.h"
#include "testing/platform_hooks.h"

namespace vantor {
namespace {

constexpr std::uint32_t kPoolTestCapacity = VNPrim2DVertexPool::kCapacity;

// Each test gets its own pool on the test device, apart from the engine's pool, which just the
// life cycle test creates.
class Prim2DVertexPoolTest : public mgfx::testing::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        if (HasFatalFailure()) return;
        pool = std::make_unique<VNPrim2DVertexPool>(device);
        ASSERT_NE(pool->buffer(), nullptr);
        ASSERT_NE(pool->declaration(), nullptr);
    }
    void TearDown() override {
        // The pool holds a declaration and a buffer of the device, so it goes before the base
        // class takes the device down. Regions local to a test are destroyed earlier still and can
        // give their vertices back.
        pool.reset();
        DeviceTest::TearDown();
    }

    // The two counts are read under separate locks, so the difference holds only while no other
    // thread uses the pool.
    std::uint32_t freedCount() { return pool->getUsedVertexCount() - pool->getLiveVertexCount(); }

    // The device buffer's bytes of vertex 'first' onwards.
    std::vector<VNPrim2DVertex> deviceVertices(std::uint32_t first, std::uint32_t count) {
        std::vector<VNPrim2DVertex> out(count);
        void* data = pool->buffer()->lock(0);
        if (data == nullptr) {
            ADD_FAILURE() << "the device buffer could not be read";
            return out;
        }
        // The lock gives the start of the buffer, and vertices are 28 bytes apart.
        std::memcpy(out.data(), static_cast<const std::uint8_t*>(data) + first * 28u,
                    count * sizeof(VNPrim2DVertex));
        pool->buffer()->unlock();
        return out;
    }

    // Gives every vertex of the region values that name the region and the vertex.
    static void markRegion(VNPrim2DVertexRegion& region, std::uint32_t tag) {
        // The tag goes into the position and the colour, the index into y, so a vertex of another
        // region or at a wrong place differs. The alpha bits keep the colour from being 0, the
        // value that stands for untouched memory; tag 3 gives 0xFF000003. Tags must stay below
        // 2^24 to leave alpha alone.
        for (std::uint32_t i = 0; i < region.vertexCount(); ++i) {
            region.vertices()[i] = {static_cast<float>(tag),
                                    static_cast<float>(i),
                                    0.5f,
                                    1.0f,
                                    0xFF000000u | tag,
                                    0.25f,
                                    0.75f};
        }
    }

    // Compares the device bytes at the region's present place with its CPU copy, so it also holds
    // after a compaction has moved the region.
    void expectOnDevice(const VNPrim2DVertexRegion& region) {
        const std::vector<VNPrim2DVertex> onDevice =
            deviceVertices(region.firstVertex(), region.vertexCount());
        EXPECT_EQ(std::memcmp(onDevice.data(), region.vertices(),
                              region.vertexCount() * sizeof(VNPrim2DVertex)),
                  0)
            << "region at " << region.firstVertex();
    }

    d3d9::Script& script() { return factory->script(); }

    // 16 MiB has ample room for the copies: even one for the whole capacity takes 100000 * 28 =
    // 2,800,000 bytes. Declared before the pool, so the heaps are destroyed after it.
    z64test::ScopedEngineHeaps heaps{16u << 20};
    std::unique_ptr<VNPrim2DVertexPool> pool;
};

// ---- Placement ----------------------------------------------------------------------------------

enum class PoolOp { Allocate, Free, AssignOutside, Check };

// One operation on one of the four region slots, with the counts expected after it. Fields that an
// operation does not use are left at 0 or true by the helpers below.
struct PoolStep {
    PoolOp op;
    int slot;
    std::uint32_t count;  // Allocate, AssignOutside
    bool ok;              // Allocate: the answer
    std::uint32_t first;  // Allocate and Check: the slot's first vertex afterwards
    std::uint32_t next;   // after the step: next free vertex
    std::uint32_t freed;  // after the step: freed count
};

struct PoolCase {
    const char* name;
    std::vector<PoolStep> steps;
};

PoolStep poolAlloc(int slot, std::uint32_t count, std::uint32_t first, std::uint32_t next,
                   std::uint32_t freed) {
    return {PoolOp::Allocate, slot, count, true, first, next, freed};
}
// The expected counts are those from before the request, since a refused allocation changes
// neither.
PoolStep poolAllocFails(int slot, std::uint32_t count, std::uint32_t next, std::uint32_t freed) {
    return {PoolOp::Allocate, slot, count, false, 0, next, freed};
}
PoolStep poolFree(int slot, std::uint32_t next, std::uint32_t freed) {
    return {PoolOp::Free, slot, 0, true, 0, next, freed};
}
// Assigns a region directly, without the pool, so the pool's counts must not move.
PoolStep poolOutside(int slot, std::uint32_t count, std::uint32_t next, std::uint32_t freed) {
    return {PoolOp::AssignOutside, slot, count, true, 0, next, freed};
}
PoolStep poolAt(int slot, std::uint32_t first, std::uint32_t next, std::uint32_t freed) {
    return {PoolOp::Check, slot, 0, true, first, next, freed};
}

// In the list order case, 60 vertices are handed out and 20 freed when 99960 are asked for: 60 +
// 99960 - 20 is exactly 100000, so the pool compacts and the new region starts at 40. In the too
// big case, 90000 + 80000 - 60000 = 110000 exceeds the capacity, so region 1 stays at 60000 until
// the request for 70000 fits.
TEST_F(Prim2DVertexPoolTest, AllocateAndFreeSequencesPlaceRegions) {
    const std::vector<PoolCase> cases = {
        {"60000, free, 60000 compacts and lands at 0",
         {poolAlloc(0, 60000, 0, 60000, 0), poolFree(0, 60000, 60000),
          poolAlloc(1, 60000, 0, 60000, 0)}},
        {"freeing the only region, a small one lands after it",
         {poolAlloc(0, 100, 0, 100, 0), poolFree(0, 100, 100), poolAlloc(1, 10, 100, 110, 100)}},
        {"a region not in the list is only cleared",
         {poolAlloc(0, 50, 0, 50, 0), poolOutside(1, 7, 50, 0), poolFree(1, 50, 0),
          poolFree(0, 50, 50), poolFree(0, 50, 50)}},
        {"compaction keeps the list order",
         {poolAlloc(0, 10, 0, 10, 0), poolAlloc(1, 20, 10, 30, 0), poolAlloc(2, 30, 30, 60, 0),
          poolFree(1, 60, 20), poolAlloc(3, 99960, 40, 100000, 0), poolAt(0, 0, 100000, 0),
          poolAt(2, 10, 100000, 0)}},
        {"too big even after compaction fails and compacts nothing",
         {poolAlloc(0, 60000, 0, 60000, 0), poolAlloc(1, 30000, 60000, 90000, 0),
          poolFree(0, 90000, 60000), poolAllocFails(2, 80000, 90000, 60000),
          poolAt(1, 60000, 90000, 60000), poolAlloc(3, 70000, 30000, 100000, 0),
          poolAt(1, 0, 100000, 0)}},
        {"the whole capacity, then nothing more",
         {poolAlloc(0, kPoolTestCapacity, 0, kPoolTestCapacity, 0),
          poolAllocFails(1, 1, kPoolTestCapacity, 0)}},
        {"allocating a listed region again gives its old vertices back first",
         {poolAlloc(0, 10, 0, 10, 0), poolAlloc(0, 20, 10, 30, 10), poolFree(0, 30, 30)}},
    };
    for (const PoolCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh pool for each case, as counts left by an earlier one would shift every expected
        // place.
        pool = std::make_unique<VNPrim2DVertexPool>(device);
        std::array<VNPrim2DVertexRegion, 4> regions;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            const PoolStep& step = c.steps[i];
            // Slots persist through the steps of a case, so a slot can be freed twice or allocated
            // while it is still listed.
            VNPrim2DVertexRegion& region = regions[static_cast<std::size_t>(step.slot)];
            switch (step.op) {
                case PoolOp::Allocate:
                    EXPECT_EQ(pool->allocate(&region, step.count), step.ok);
                    if (step.ok) {
                        EXPECT_EQ(region.firstVertex(), step.first);
                        EXPECT_EQ(region.vertexCount(), step.count);
                        EXPECT_EQ(region.buffer(), pool->buffer());
                        ASSERT_NE(region.vertices(), nullptr);
                        // The last vertex is looked at, which shows that the copy reaches the full
                        // count. Successful allocations in the table therefore need a count of at
                        // least 1.
                        EXPECT_EQ(region.vertices()[step.count - 1].color, 0u);  // zeroed
                    } else {
                        EXPECT_EQ(region.vertexCount(), 0u);
                        EXPECT_EQ(region.vertices(), nullptr);
                        EXPECT_EQ(region.buffer(), nullptr);
                    }
                    break;
                case PoolOp::Free:
                    pool->free(&region);
                    EXPECT_EQ(region.vertexCount(), 0u);
                    EXPECT_EQ(region.firstVertex(), 0u);
                    EXPECT_EQ(region.vertices(), nullptr);
                    EXPECT_EQ(region.buffer(), nullptr);
                    break;
                case PoolOp::AssignOutside:
                    // 7 is an arbitrary place other than 0, so the free step that follows can show
                    // that the first vertex is reset.
                    ASSERT_TRUE(region.assign(7, step.count, pool->buffer()));
                    break;
                case PoolOp::Check:
                    EXPECT_EQ(region.firstVertex(), step.first);
                    break;
            }
            // Checked after every step, including refused ones and those on regions outside the
            // list.
            EXPECT_EQ(pool->getUsedVertexCount(), step.next);
            EXPECT_EQ(freedCount(), step.freed);
            EXPECT_EQ(pool->getCapacity(), kPoolTestCapacity);
        }
        // Slots that are empty or were freed already can be passed as well, since free just clears
        // a region that is not listed.
        for (VNPrim2DVertexRegion& region : regions) pool->free(&region);
    }
}

// Six regions take 435 vertices, and freeing the second and fifth leaves holes of 40 and 1. The
// tests below follow the other four to their new places and compare the device bytes there.
TEST_F(Prim2DVertexPoolTest, CompactionPutsEveryLiveRegionBackOnTheDeviceInOrder) {
    const std::array<std::uint32_t, 6> sizes = {5, 40, 12, 300, 1, 77};
    std::array<VNPrim2DVertexRegion, 6> regions;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        ASSERT_TRUE(pool->allocate(&regions[i], sizes[i]));
        // Tags start at 1 and differ per region, so a region uploaded to another's place is
        // noticed.
        markRegion(regions[i], static_cast<std::uint32_t>(i + 1));
        ASSERT_TRUE(regions[i].upload());
    }
    pool->free(&regions[1]);
    pool->free(&regions[4]);
    const std::uint32_t live = 5 + 12 + 300 + 77;
    ASSERT_EQ(pool->getLiveVertexCount(), live);

    // Fits only once the holes are gone.
    VNPrim2DVertexRegion big;
    // 394 vertices are live, so this asks for 99606. 435 + 99606 is 41 over the capacity, exactly
    // the size of the holes, so the request needs the compaction and then fills the pool.
    ASSERT_TRUE(pool->allocate(&big, kPoolTestCapacity - live));
    EXPECT_EQ(big.firstVertex(), live);
    std::uint32_t expectedFirst = 0;
    // The surviving regions in list order; with sizes 5, 12, 300 and 77 they must start at 0, 5,
    // 17 and 317.
    for (std::size_t i : {0u, 2u, 3u, 5u}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(regions[i].firstVertex(), expectedFirst);
        EXPECT_FALSE(regions[i].uploadPending());
        expectOnDevice(regions[i]);
        expectedFirst += sizes[i];
    }
    // The new region's copy is not on the device until it uploads itself.
    EXPECT_EQ(deviceVertices(kPoolTestCapacity - 1, 1)[0].color, 0u);
    markRegion(big, 9);
    ASSERT_TRUE(big.upload());
    expectOnDevice(big);
    // This region ends at 394, where the big one begins, so a big upload that started too early
    // would have overwritten it.
    expectOnDevice(regions[5]);
}

// ---- Failing device locks -------------------------------------------------------------------

TEST_F(Prim2DVertexPoolTest, AnUploadGivesUpAfterThreeFailedLocksAndTheNextOneSucceeds) {
    // Replaces the real sleep and counts the calls, so the retries can be checked without waiting.
    z64test::InstantSleep sleep;
    VNPrim2DVertexRegion region;
    ASSERT_TRUE(pool->allocate(&region, 4));
    markRegion(region, 3);

    // Three failures use up exactly the tries of one upload, so the lock that reads the buffer
    // back below works again.
    script().failNext(d3d9::Op::Lock, d3d9::D3DERR_INVALIDCALL, 3);
    EXPECT_FALSE(region.upload());
    EXPECT_TRUE(region.uploadPending());
    EXPECT_EQ(sleep.calls(), 2u);  // between the three tries
    EXPECT_EQ(sleep.totalMilliseconds(), 2u);
    // The marked vertices have a colour other than 0, so 0 shows that nothing was written.
    EXPECT_EQ(deviceVertices(0, 1)[0].color, 0u);

    // Two failures are within the tries.
    script().failNext(d3d9::Op::Lock, d3d9::D3DERR_INVALIDCALL, 2);
    // The third try gets the lock, and success also takes away the mark that the failed upload
    // left.
    EXPECT_TRUE(region.upload());
    EXPECT_FALSE(region.uploadPending());
    // The count runs on from the first upload: two sleeps there and two more here.
    EXPECT_EQ(sleep.calls(), 4u);
    expectOnDevice(region);
    pool->free(&region);
}

TEST_F(Prim2DVertexPoolTest, ACompactionWhoseUploadFailsLeavesTheRegionMarked) {
    z64test::InstantSleep sleep;
    VNPrim2DVertexRegion gone;
    VNPrim2DVertexRegion kept;
    // Leaves a large hole in front of the region that is kept, which starts at 50000. This region
    // is not uploaded, so the device still has zeros at vertex 0.
    ASSERT_TRUE(pool->allocate(&gone, 50000));
    ASSERT_TRUE(pool->allocate(&kept, 10));
    markRegion(kept, 5);
    ASSERT_TRUE(kept.upload());
    pool->free(&gone);

    // All three failures fall on the compaction's upload of the kept region, the one live region
    // at that time.
    script().failNext(d3d9::Op::Lock, d3d9::D3DERR_INVALIDCALL, 3);
    VNPrim2DVertexRegion next;
    // 50010 + 60000 is over the capacity, but less the 50000 freed it is 60010. The allocation
    // succeeds although the upload inside it fails.
    ASSERT_TRUE(pool->allocate(&next, 60000));  // compacts: kept moves to 0
    EXPECT_EQ(kept.firstVertex(), 0u);
    EXPECT_EQ(next.firstVertex(), 10u);
    EXPECT_TRUE(kept.uploadPending());
    EXPECT_EQ(sleep.calls(), 2u);
    EXPECT_EQ(deviceVertices(0, 1)[0].color, 0u);  // nothing reached its new place

    // The upload uses the place the compaction gave the region, so a plain repeat puts the
    // vertices at 0.
    EXPECT_TRUE(kept.upload());
    EXPECT_FALSE(kept.uploadPending());
    expectOnDevice(kept);
}

// ---- Life cycle -----------------------------------------------------------------------------

TEST_F(Prim2DVertexPoolTest, EnginePoolHasTheDeclarationAndBufferAndComesFromTheDefaultHeap) {
    // The fixture's pool is not needed here. The default heap must start without blocks, so that
    // the later checks of it speak of this test's pool and copies alone.
    pool.reset();
    ASSERT_FALSE(heaps.defaultHeap().holdsBlocks());
    createPrim2DVertexPool();
    VNPrim2DVertexPool* engine = getPrim2DVertexPool();
    ASSERT_NE(engine, nullptr);
    EXPECT_TRUE(heaps.defaultHeap().owns(engine));
    ASSERT_NE(engine->buffer(), nullptr);
    // 100000 vertices of 28 bytes.
    EXPECT_EQ(engine->buffer()->m_size, 2800000u);
    EXPECT_EQ(engine->buffer()->m_usage, 0u);

    mgfx::S_DX9_GD_VERTEX_ELEMENT elements[16] = {};
    // The array has more room than needed, so the answer 3 shows the real number of elements.
    ASSERT_EQ(engine->declaration()->getElements(elements), 3);
    const mgfx::S_DX9_GD_VERTEX_ELEMENT expected[3] = {
        {0, 0, 3, 0, 0, 0}, {0, 16, 13, 0, 10, 0}, {0, 20, 1, 0, 5, 0}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(elements[i].stream, expected[i].stream);
        EXPECT_EQ(elements[i].offset, expected[i].offset);
        EXPECT_EQ(elements[i].type, expected[i].type);
        EXPECT_EQ(elements[i].usage, expected[i].usage);
        EXPECT_EQ(elements[i].usageIndex, expected[i].usageIndex);
    }

    {
        // A region destroyed while listed gives its vertices back.
        VNPrim2DVertexRegion region;
        ASSERT_TRUE(engine->allocate(&region, 25));
        EXPECT_TRUE(heaps.defaultHeap().owns(region.vertices()));
        EXPECT_EQ(engine->getLiveVertexCount(), 25u);
    }
    EXPECT_EQ(engine->getLiveVertexCount(), 0u);
    // The vertices given back remain a hole: the next free vertex goes down only when an
    // allocation compacts.
    EXPECT_EQ(engine->getUsedVertexCount(), 25u);

    // A region that outlives the pool keeps its copy but can no longer upload.
    VNPrim2DVertexRegion late;
    // Still listed when the pool is destroyed, which makes the pool cut its links to the region.
    ASSERT_TRUE(engine->allocate(&late, 3));
    destroyPrim2DVertexPool();
    EXPECT_EQ(getPrim2DVertexPool(), nullptr);
    EXPECT_TRUE(heaps.defaultHeap().holdsBlocks());  // late's copy
    EXPECT_EQ(late.buffer(), nullptr);
    // Fails at once for want of a buffer, without trying a lock.
    EXPECT_FALSE(late.upload());
    // Has to work without the pool: the region itself knows which heap its copy came from.
    late.clear();
    EXPECT_FALSE(heaps.defaultHeap().holdsBlocks());  // the pool went back to its heap
    destroyPrim2DVertexPool();                        // none: nothing happens
}

// ---- Threads --------------------------------------------------------------------------------

TEST_F(Prim2DVertexPoolTest, AllocationAndReleaseFromSeveralThreadsKeepTheInvariant) {
    // Each thread frees and allocates at random in its own slots. While they run, a thread checks
    // the counts of its own regions; places are compared after the join, since a compaction by one
    // thread moves the regions of the others.
    constexpr int kThreads = 4;
#if defined(Z64_TSAN)
    // The lock spins without sleeping; under the race detector every spin is slow.
    constexpr int kOps = 600;
#else
    constexpr int kOps = 3000;
#endif
    // Small regions per thread. Four threads with 8 slots of at most 500 vertices hold up to
    // 16000, which together with two anchors of 34000 makes 84000, so the small requests still fit
    // after a compaction.
    constexpr std::size_t kSlots = 8;
    // Each thread first takes an anchor region that it keeps to the end; no three anchors fit
    // together, so at least two requests are refused whatever the order, and the others leave
    // room enough that the pool compacts now and then rather than at every request.
    constexpr std::uint32_t kAnchor = 34000;
    using Slots = std::array<VNPrim2DVertexRegion, kSlots + 1>;
    // Built at its final size, since regions can be neither copied nor moved and the pool keeps
    // their addresses.
    std::vector<Slots> slots(kThreads);
    // One counter per thread, so no two threads write the same element. The counters are checked
    // in the main thread after the join.
    std::vector<int> wrongAnswers(kThreads, 0);
    std::atomic<int> refused{0};
    std::atomic<int> compactions{0};  // seen as the next free vertex going down
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // A fixed seed per thread repeats its sequence of random numbers, though the order in
            // which the threads reach the pool still varies.
            std::mt19937 random(static_cast<std::uint32_t>(t + 1));
            Slots& mine = slots[static_cast<std::size_t>(t)];
            // Three anchors would take 102000 vertices. The anchor lies in the slot after the
            // random ones, so the loop below does not free it.
            if (!pool->allocate(&mine[kSlots], kAnchor)) ++refused;
            for (int op = 0; op < kOps; ++op) {
                VNPrim2DVertexRegion& region = mine[random() % kSlots];
                // A filled slot is freed and an empty one is filled, so the load settles instead
                // of growing.
                if (region.vertexCount() != 0) {
                    pool->free(&region);
                    if (region.vertexCount() != 0) ++wrongAnswers[static_cast<std::size_t>(t)];
                    continue;
                }
                // From 1 to 500, since a count of 0 would make a filled slot look empty.
                const std::uint32_t count = 1 + random() % 500;
                const std::uint32_t usedBefore = pool->getUsedVertexCount();
                const bool ok = pool->allocate(&region, count);
                // Other threads may allocate or compact between the two readings, so a compaction
                // can be missed or seen by several threads. The number is a sign that some
                // happened, not an exact count.
                if (pool->getUsedVertexCount() < usedBefore) ++compactions;
                if (!ok) ++refused;
                // The region must have the full count after success and none after a refusal.
                if (region.vertexCount() != (ok ? count : 0u)) {
                    ++wrongAnswers[static_cast<std::size_t>(t)];
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(wrongAnswers[static_cast<std::size_t>(t)], 0);
    // At most two of the four anchors fit, so two requests at least must have been refused.
    EXPECT_GE(refused.load(), 2);
    EXPECT_GT(compactions.load(), 0);

    // Live regions never overlap and lie below the next free vertex.
    struct Span {
        std::uint32_t first, count;
    };
    std::vector<Span> live;
    std::uint32_t liveVertices = 0;
    for (auto& mine : slots) {
        for (VNPrim2DVertexRegion& region : mine) {
            if (region.vertexCount() == 0) continue;
            live.push_back({region.firstVertex(), region.vertexCount()});
            liveVertices += region.vertexCount();
        }
    }
    // The pool works this out from its next free and freed counts; the regions give the same sum
    // independently.
    EXPECT_EQ(pool->getLiveVertexCount(), liveVertices);
    ASSERT_LE(pool->getUsedVertexCount(), kPoolTestCapacity);
    std::sort(live.begin(), live.end(), [](Span a, Span b) { return a.first < b.first; });
    for (std::size_t i = 1; i < live.size(); ++i) {
        // After sorting by first vertex, comparing neighbours is enough to rule out any overlap. A
        // region may end exactly where the next begins, as with one of 34000 at 0 and the next at
        // 34000.
        EXPECT_LE(live[i - 1].first + live[i - 1].count, live[i].first);
    }
    if (!live.empty()) {
        EXPECT_LE(live.back().first + live.back().count, pool->getUsedVertexCount());
    }

    // Filling the rest compacts (when anything was freed): the live regions then lie back to
    // back from vertex 0.
    VNPrim2DVertexRegion rest;
    // Asks for exactly what is not live, so it fits without a compaction only if there are no
    // holes.
    ASSERT_TRUE(pool->allocate(&rest, kPoolTestCapacity - liveVertices));
    EXPECT_EQ(rest.firstVertex(), liveVertices);
    // The places are collected again, since the allocation above may have moved the regions.
    live.clear();
    for (auto& mine : slots) {
        for (VNPrim2DVertexRegion& region : mine) {
            if (region.vertexCount() == 0) continue;
            live.push_back({region.firstVertex(), region.vertexCount()});
        }
    }
    std::sort(live.begin(), live.end(), [](Span a, Span b) { return a.first < b.first; });
    std::uint32_t expectedFirst = 0;
    for (const Span& span : live) {
        // Stricter than the overlap check before: not even one vertex may lie unused between two
        // regions.
        EXPECT_EQ(span.first, expectedFirst);
        expectedFirst += span.count;
    }
    EXPECT_EQ(pool->getUsedVertexCount(), kPoolTestCapacity);
    // Equal to the used count, so no freed vertices are left after the pool has been filled.
    EXPECT_EQ(pool->getLiveVertexCount(), kPoolTestCapacity);
}

}  // namespace
}  // namespace vantor
