// The scene manager's render-list build: culling, depth buckets, masks and model records.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "app/memory/memory_allocator.h"
#include "gfx/device/device_resources.h"
#include "gfx/model/camera.h"
#include "gfx/model/model_object.h"
#include "gfx/scene/coordinator.h"
#include "scene/chara/chara_base.h"
#include "scene/coordinator/scene_coordinators.h"
#include "scene/manager/scene_manager.h"
#include "scene/manager/scene_manager_test_support.h"
#include "testing/engine_heaps.h"

namespace vantor {
namespace {

using BuildTestDrawable = scene_test::FrameTestDrawable;

// Adds typed access to the coordinator slots on top of the shared frame fixture.
class SceneManagerBuildTest : public scene_test::SceneFrameTest {
protected:
    // Ordinary coordinators are the default type. Light-map ones start at slot 14 and need their
    // type named, since the cast to the wrong type gives null.
    template <class C = mgfx::CSceneCoordinatorTemplate<mgfx::SPrimSetEntry>>
    C& slot(std::uint32_t j) {
        auto* c = dynamic_cast<C*>(manager->coordinators[j]);
        EXPECT_NE(c, nullptr) << j;
        return *c;
    }
};

// Checks both branches of the bucket choice: a range without width, then one from 12 to 22.
TEST_F(SceneManagerBuildTest, DepthBucketsSpanNearestToFarthest) {
    VNSceneManager& m = makeManager();
    BuildTestDrawable& a = add(0, 2.0f);
    BuildTestDrawable& b = add(0, 2.0f);
    m.buildRenderLists();
    // The drawable placed at 2 is 12 away, so the fixture's eye is 10 units behind the origin
    // along the view axis.
    EXPECT_FLOAT_EQ(a.viewDepth, 12.0f);
    EXPECT_EQ(a.depthBucket, 0u);  // all at one depth
    EXPECT_EQ(b.depthBucket, 0u);

    BuildTestDrawable& c = add(0, 7.0f);
    BuildTestDrawable& d = add(0, 12.0f);
    m.buildRenderLists();
    EXPECT_EQ(a.depthBucket, 0u);
    // Depth 17 lies halfway between 12 and 22: 0.5 * 127 is 63.5, cut to 63.
    EXPECT_EQ(c.depthBucket, 63u);
    EXPECT_EQ(d.depthBucket, 127u);  // exactly at the farthest
    EXPECT_EQ(m.passMask.to_ulong(), 1u);
    EXPECT_EQ(slot(0).primSetCount(), 4u);
    // The frame is released: the buffer is back at its start.
    EXPECT_EQ(m.workBufferUsed, 1u);
}

// Each drawable but the last is placed outside the view and differs in the one property that
// should keep it.
TEST_F(SceneManagerBuildTest, CullingKeepsNeverCulledKindsParentsAndEffects) {
    VNSceneManager& m = makeManager();
    VNCharacterBase anchor;
    auto outside = [&](std::int32_t kind) -> BuildTestDrawable& {
        BuildTestDrawable& d = add(0, 0.0f, kind);
        // Asks for the frustum test; with flags of 0 the drawable would be kept without testing
        // its box.
        d.cullFlags = 1;
        d.bounds.centre = {1000.0f, 0.0f, 0.0f, 0.0f};
        d.bounds.axes[0][0] = d.bounds.axes[1][1] = d.bounds.axes[2][2] = 1.0f;
        d.bounds.halfExtents = {1.0f, 1.0f, 1.0f, 0.0f};
        return d;
    };
    BuildTestDrawable& culled = outside(1);
    // Kind 12 is in the group from 10 upwards that skips the test.
    BuildTestDrawable& never = outside(12);
    BuildTestDrawable& child = outside(2);
    child.parent = &anchor;
    BuildTestDrawable& effect = outside(3);
    effect.forceVisible = 1;
    // The control case: it asks for the test as well, but its box is in view, so it passes on its
    // position alone.
    BuildTestDrawable& inside = add(0, 0.0f, 4);
    inside.cullFlags = 1;
    inside.bounds.axes[0][0] = inside.bounds.axes[1][1] = inside.bounds.axes[2][2] = 1.0f;
    inside.bounds.halfExtents = {1.0f, 1.0f, 1.0f, 0.0f};
    m.buildRenderLists();
    EXPECT_FALSE(culled.inView);
    EXPECT_EQ(culled.bones.load(), 1);  // culled, still animated
    EXPECT_TRUE(never.inView);
    EXPECT_TRUE(child.inView);
    EXPECT_TRUE(effect.inView);
    EXPECT_TRUE(inside.inView);
    // Bit 1 is missing because the culled drawable marks nothing.
    EXPECT_EQ(m.passMask.to_ulong(), (1u << 12) | (1u << 2) | (1u << 3) | (1u << 4));

    // The same drawables again, now kept without a box test.
    m.cullingEnabled = false;
    m.buildRenderLists();
    EXPECT_TRUE(culled.inView);
    EXPECT_TRUE(m.passMask.test(1));
}

// Covers the ways a drawable can drop out and the two ways it can be forced into the second
// partition.
TEST_F(SceneManagerBuildTest, AlphaVisibilityAndKindsChooseSlotsAndPartitions) {
    VNSceneManager& m = makeManager();
    BuildTestDrawable& half = add(0);
    half.color.w = 0.5f;
    BuildTestDrawable& clear = add(0, 0.0f, 1);
    clear.color.w = 0.0f;
    BuildTestDrawable& hidden = add(0, 0.0f, 2);
    hidden.visible = false;
    BuildTestDrawable& away = add(0, 0.0f, 3);
    away.hidden = true;  // hidden by its owner for a while: not drawn either
    BuildTestDrawable& negative = add(0, 0.0f, -3);
    // Kind -3 counts as 0, so this one shares the slot with the half-transparent drawable, and the
    // flag bit sends it to the second partition at full alpha.
    negative.renderFlags = 1u << 27;
    add(0, 0.0f, 20);  // no such kind
    // Light-mapped kinds run from 0 to 4, so 7 marks nothing and gets no record.
    add(1, 0.0f, 7);   // no light-map coordinator of this kind
    hidden.bonesFrozen = false;
    m.buildRenderLists();

    EXPECT_EQ(m.passMask.to_ulong(), 1u);  // only kind 0 (the -3 counts as 0)
    EXPECT_EQ(m.lightMapPassMask.to_ulong(), 0u);
    auto& opaque = slot(0);
    EXPECT_EQ(opaque.mainTotal(), 0u);  // both records all to the second partition
    EXPECT_GT(opaque.secondTotal(), 0u);
    // The two are the half-transparent and the negative-kind drawable; the others fail the draw
    // test or have no valid kind.
    EXPECT_EQ(opaque.primSetCount(), 2u);
    // The invisible drawable is posed all the same.
    EXPECT_EQ(hidden.bones.load(), 1);
    EXPECT_EQ(hidden.worlds.load(), 1);
    EXPECT_EQ(hidden.afters.load(), 1);

    // With full alpha and no flag the mode changes to the split one, so the main partition gets
    // entries again.
    half.color.w = 1.0f;
    negative.renderFlags = 0;
    m.buildRenderLists();
    EXPECT_GT(opaque.mainTotal(), 0u);  // split by the model again
}

// Follows values from the model through the record into the finished primitive set, and checks
// that a part goes to the slot of its own kind.
TEST_F(SceneManagerBuildTest, RecordsCarryTheModelAndPartsInsertWhenVisible) {
    VNSceneManager& m = makeManager();
    BuildTestDrawable& d = add(0);
    d.shaderNumber = 7;
    d.model->materialIndex = 0;
    d.model->materialWords[0] = 0xBEEFu;
    // Both entries must be 1 to get the six bone rows expected below.
    d.model->skinning[0] = d.model->skinning[1] = 1;
    d.model->stateBytes[2] = 9;
    d.model->drawWords.boneMode = 0x1234u;
    CharacterPart shown;
    shown.model = makeObject();
    shown.coordinatorKind = 5;
    CharacterPart hidden;
    hidden.model = makeObject();
    hidden.coordinatorKind = 6;
    hidden.visible = false;
    d.parts = {shown, hidden};
    m.buildRenderLists();
    // Bit 6 stays clear because the invisible part is skipped when the masks are made.
    EXPECT_EQ(m.passMask.to_ulong(), (1u << 0) | (1u << 5));
    ASSERT_EQ(slot(0).primSetCount(), 1u);
    const mgfx::S_SG_PRIMSET_DATA& set = slot(0).primSets()[0];
    EXPECT_EQ(set.model, d.model);
    EXPECT_EQ(set.materialWord, 0xBEEFu);
    EXPECT_EQ(set.boneRows, 6);
    EXPECT_EQ(set.stateBytes[2], 9);
    EXPECT_EQ(set.shaderNumber, 7);
    EXPECT_EQ(set.words.boneMode, 0x1234u);
    EXPECT_EQ(set.color, defaultPrimSetDrawState().color);
    ASSERT_EQ(slot(5).primSetCount(), 1u);
    EXPECT_EQ(slot(5).primSets()[0].model, shown.model);
    EXPECT_EQ(slot(6).primSetCount(), 0u);
}

// Uses list 1 with kind 0, which ends up in slot 14.
TEST_F(SceneManagerBuildTest, LightMappedDrawablesWithoutAMapGetTheWhiteDummy) {
    VNSceneManager& m = makeManager();
    BuildTestDrawable& d = add(1, 0.0f, 0);
    // A value other than 0, so the check at the end shows that the dummy's 0 replaced it.
    d.lightMapValue = 5;
    m.buildRenderLists();
    EXPECT_EQ(m.lightMapPassMask.to_ulong(), 1u);
    EXPECT_EQ(m.passMask.to_ulong(), 0u);
    using LightMapSlot = mgfx::CSceneCoordinatorLightMap<mgfx::SLightMapPrimSetEntry>;
    LightMapSlot& lm = slot<LightMapSlot>(14);
    // Stops the test before the first entry is read if there are none.
    ASSERT_GT(lm.mainTotal() + lm.secondTotal(), 0u);
    const mgfx::SLightMapPrimSetEntry& entry = lm.entries()[0];
    // Without this check, two null textures would count as equal and the next line would prove
    // nothing.
    ASSERT_NE(dynamic_cast<mgfx::CDX9TexContext*>(lightMap->get()), nullptr);
    EXPECT_EQ(entry.lightMap, dynamic_cast<mgfx::CDX9TexContext*>(lightMap->get()));
    EXPECT_EQ(entry.value, 0);
}

// The header fits but no record does, so the frame opens and each insertion is dropped.
TEST_F(SceneManagerBuildTest, RecordsNeverPassTheWorkBuffer) {
    VNSceneManager& m = makeManager(0);  // room for the header only
    add(0);
    add(0);
    m.buildRenderLists();
    // The masks are made before any record is taken, so the bit is set although the slot stays
    // empty.
    EXPECT_TRUE(m.passMask.test(0));
    EXPECT_EQ(slot(0).primSetCount(), 0u);
    EXPECT_EQ(m.workBufferUsed, 1u);
}

// Runs the static jobs directly on one thread and then on four, and compares the results. The 64
// drawables make four chunks of 16.
TEST_F(SceneManagerBuildTest, JobsOnSeveralThreadsMatchOneThread) {
    VNSceneManager& m = makeManager();
    for (int i = 0; i < 64; ++i) {
        // Positions 0 to 12 with the eye at -10 give the depths 10 to 22 expected below.
        BuildTestDrawable& d = add(0, static_cast<float>(i % 13));
        d.cullFlags = (i % 3 == 0) ? 1u : 0u;  // some tested against the frustum
        // Odd indices lie far to the side. Those that are also multiples of 3, such as 3 and 9,
        // ask for the test and are culled.
        d.bounds.centre = {static_cast<float>(i % 2) * 1000.0f, 0.0f, 0.0f, 0.0f};
        d.bounds.axes[0][0] = d.bounds.axes[1][1] = d.bounds.axes[2][2] = 1.0f;
        d.bounds.halfExtents = {1.0f, 1.0f, 1.0f, 0.0f};
    }
    // Sets by hand what buildRenderLists would otherwise prepare, including the list and the
    // counter.
    VNSceneBuildJob& job = m.buildJob;
    job.frustum.setFromMatrix(camera.viewProjection, false, mgfx::CFrustum::kNormalize);
    job.viewDirection[2] = 1.0f;
    job.eye[2] = -10.0f;
    job.culling = true;
    job.list = &m.renderLists[0];
    std::atomic<std::uint32_t> counter{0};
    job.counter = &counter;

    // Runs visibility and then depth with the given number of threads, and returns the flags and
    // the merged range.
    auto runAll = [&](int workers, std::vector<bool>& inView, VNSceneDepthRange& total) {
        counter = 0;
        std::vector<std::thread> threads;
        for (int w = 0; w < workers; ++w) {
            threads.emplace_back([&] { VNSceneManager::runVisibilityJob(job); });
        }
        for (std::thread& t : threads) t.join();
        threads.clear();
        // The first job left the counter past the end of the list; without the reset the depth job
        // would claim nothing.
        counter = 0;
        // One range per thread, so that no two threads write the same one; they are merged after
        // the join.
        std::vector<VNSceneDepthRange> ranges(static_cast<std::size_t>(workers));
        for (int w = 0; w < workers; ++w) {
            threads.emplace_back(
                [&, w] { VNSceneManager::runDepthJob(job, ranges[static_cast<std::size_t>(w)]); });
        }
        for (std::thread& t : threads) t.join();
        for (const VNSceneDepthRange& r : ranges) {
            total.minDepth = std::min(total.minDepth, r.minDepth);
            total.maxDepth = std::max(total.maxDepth, r.maxDepth);
        }
        inView.clear();
        for (auto& d : drawables) inView.push_back(d->inView);
    };
    std::vector<bool> one, many;
    VNSceneDepthRange oneRange, manyRange;
    runAll(1, one, oneRange);
    runAll(4, many, manyRange);
    EXPECT_TRUE(job.finished.load());
    EXPECT_EQ(one, many);
    EXPECT_FLOAT_EQ(oneRange.minDepth, manyRange.minDepth);
    EXPECT_FLOAT_EQ(oneRange.maxDepth, manyRange.maxDepth);
    EXPECT_FLOAT_EQ(manyRange.minDepth, 10.0f);
    EXPECT_FLOAT_EQ(manyRange.maxDepth, 22.0f);
    for (auto& d : drawables) {
        EXPECT_EQ(d->bones.load(), 2);  // once per run: no drawable claimed twice
        EXPECT_EQ(d->afters.load(), 2);
    }
    // Makes sure that something was culled, since two all-true lists would match without testing
    // anything.
    EXPECT_NE(std::count(one.begin(), one.end(), false), 0);
    // The counter is a local of this test, so the job must not keep its address.
    job.list = nullptr;
    job.counter = nullptr;
}

}  // namespace
}  // namespace vantor
