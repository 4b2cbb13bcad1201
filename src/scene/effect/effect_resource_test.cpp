// Effect data through the resource service: single effect data files that load or fail, and
// effect packs whose entries each get their effect data, a damaged entry alone going without.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/memory/memory_allocator.h"
#include "gfx/effect/effect_data.h"
#include "gfx/effect/effect_system.h"
#include "scene/effect/effect_system.h"
#include "scene/effect/effect_test_support.h"
#include "scene/effect/numbered_resource_table.h"
#include "system/files/resource_requests.h"
#include "system/files/resource_service.h"
#include "system/mgfx/allocator.h"
#include "testing/effect_data_writer.h"

namespace vantor {
namespace effect_resource_test {

// The allocation tag of effect data images.
constexpr std::int32_t kEffectImageTag = 9;

// Adds a heap reading to the pack fixture, so a test can compare the bytes held before, during and
// after its loads.
class EffectResourceTest : public effect_test::EffectPackTest {
protected:
    // Bytes held by the heap a request loads into: the main heap (which keeps no tags) when the
    // program has one, else the graphics system's effect data.
    std::size_t effectDataBytes() const {
        // With a main heap the figure covers everything allocated there, not effect data alone, so
        // only the difference between two readings means anything.
        if (auto* main = dynamic_cast<VNMemoryAllocator*>(heapForType(HEAP_MAIN)))
            return main->getExactUsedSize();
        return system->getAllocator()->getTagUsedSize(kEffectImageTag);
    }
};

// Good and damaged files go through the same request call. A damaged one must end as failed with
// no object behind its handle, and the heap must return to its starting figure in both cases.
TEST_F(EffectResourceTest, EffectDataRequestsLoadGoodFilesAndFailBadOnes) {
    z64test::EffectDataPlan pair;
    // The default plan yields one container, as the expectation for one.eff shows; this one yields
    // two.
    pair.containers.resize(2);
    struct Good {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::uint32_t containers;
    };
    const Good good[] = {
        {"Effect/one.eff", z64test::effectData(z64test::EffectDataPlan{}), 1},
        {"Effect/pair.eff", z64test::effectData(pair), 2},
        {"Effect/timed.eff", timedEffectData(1.0f), 1},
    };
    z64test::EffectDataPlan version;
    version.version = 0x30303135u;  // "5100"
    z64test::EffectDataPlan tag;
    tag.tag = 0x56394659u;
    z64test::EffectDataPlan cut;
    cut.cutAt = 60;
    z64test::EffectDataPlan offset;
    offset.offsets = {4096u};
    z64test::EffectDataPlan block;
    block.containers[0].effects[0].block = {2, 0, 0, 0};  // a kind block below its size word
    z64test::EffectDataPlan count;
    // Only the stated count changes; the container list keeps its default length, so the two
    // disagree.
    count.containerCount = 40;
    struct Bad {
        const char* name;
        z64test::EffectDataPlan plan;
    };
    const Bad bad[] = {
        {"Effect/version.eff", version}, {"Effect/tag.eff", tag},     {"Effect/cut.eff", cut},
        {"Effect/offset.eff", offset},   {"Effect/block.eff", block}, {"Effect/count.eff", count},
    };
    for (const Good& g : good) writeResource(g.name, g.bytes);
    for (const Bad& b : bad) writeResource(b.name, z64test::effectData(b.plan));

    // Read after all files are written and before the first request, so only the loads lie between
    // this figure and the later ones.
    const std::size_t before = effectDataBytes();
    std::vector<VNResourceHandle*> failed;
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        VNResourceHandle* handle = requestEffectData(b.name, 1);
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(handle->wait(), RESOURCE_FAILED);
        EXPECT_EQ(handle->get(), nullptr);
        // The failed handles stay unreleased until the end. The reading after this loop therefore
        // shows that the failed load itself gave its memory back, not the release of the handle.
        failed.push_back(handle);
    }
    EXPECT_EQ(effectDataBytes(), before);  // nothing kept of a refused file

    for (const Good& g : good) {
        SCOPED_TRACE(g.name);
        VNResourceHandle* handle = requestEffectData(g.name, 1);
        ASSERT_NE(handle, nullptr);
        ASSERT_EQ(handle->wait(), RESOURCE_LOADED);
        const auto* data = dynamic_cast<const mgfx::CEffectData*>(handle->get());
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->getContainerCount(), g.containers);
        // The object reports the size of the whole file, not just of its containers.
        EXPECT_EQ(data->getTotalSize(), g.bytes.size());
        EXPECT_GT(effectDataBytes(), before) << "the image is held";
        // Zero means this was the last reference, so neither the request nor the wait left another
        // one behind.
        EXPECT_EQ(handle->release(), 0);
    }
    for (VNResourceHandle* handle : failed) EXPECT_EQ(handle->release(), 0);
    // The drain comes before the last reading and names the same number, 1, that every request
    // above was given.
    drainResourceChannel(1);
    EXPECT_EQ(effectDataBytes(), before);
}

// Entries 1 and 3 of a four-effect pack are damaged. The pack must still load, and entries 0 and 2
// must work both through their sub-handles and by effect number.
TEST_F(EffectResourceTest, PackEntriesGetTheirEffectDataAndADamagedEntryOnlyItself) {
    z64test::EffectDataPlan damaged;
    damaged.version = 0x30303135u;
    z64test::EffectPackPlan plan;
    plan.effects = {"000_first", "001_damaged", "002_pair", "003_cut"};
    z64test::EffectDataPlan cut;
    cut.cutAt = 30;
    // The first effect is given no bytes of its own and is still expected to load with one
    // container.
    plan.data = {
        {}, z64test::effectData(damaged), effectDataOfContainers(2), z64test::effectData(cut)};
    plan.stem = "mixed";
    writePack("Effect/000_mixed.vantor.gz", plan);
    // The numbers follow the pack's entry order: effect 12 is entry 2, the one with two
    // containers.
    writeIndex({{"Effect/000_mixed.vantor.gz", {10, 11, 12, 13}}});
    ASSERT_TRUE(VNNumberedResourceTable::create(effect_test::kEffectIndexPath));
    const VNResourceHandle* pack = packState(0).handle;
    ASSERT_NE(pack, nullptr);
    ASSERT_EQ(pack->wait(), RESOURCE_LOADED);
    // Four effects, then the texture set at 4 and the mesh container at 5.
    ASSERT_EQ(pack->subHandles().size(), 6u);

    struct Entry {
        int number;
        bool loads;
        std::uint32_t containers;
    };
    // Kept in pack order, because the loop uses one index for this table, the sub-handles and the
    // planned names.
    const Entry entries[] = {{10, true, 1}, {11, false, 0}, {12, true, 2}, {13, false, 0}};
    initializeEffectSystem();
    ASSERT_TRUE(isEffectSystemRunning());
    for (std::size_t i = 0; i < std::size(entries); ++i) {
        SCOPED_TRACE(i);
        const Entry& e = entries[i];
        ASSERT_NE(pack->subHandles()[i], nullptr);
        EXPECT_EQ(pack->subHandles()[i]->name(), plan.effects[i]);
        const mgfx::CEffectData* data = effectData(0, i);
        EXPECT_EQ(data != nullptr, e.loads);
        EXPECT_EQ(pack->subHandles()[i]->get() != nullptr, e.loads);
        // Looks the effect up by number through the index, a second route that must agree with the
        // sub-handle about which entries loaded.
        mgfx::CEffectObject* effect = VNNumberedResourceTable::createEffect(e.number);
        EXPECT_EQ(effect != nullptr, e.loads);
        if (data != nullptr) {
            EXPECT_EQ(data->getContainerCount(), e.containers);
        }
        if (effect != nullptr) {
            EXPECT_EQ(effect->getContainerCount(), e.containers);
        }
        // Also reached with null, for the damaged entries.
        releaseEffectInstance(effect);
    }
    // The texture set and the mesh container load as before.
    EXPECT_NE(pack->subHandles()[4]->get(), nullptr);
    EXPECT_NE(dynamic_cast<mgfx::CEffectMeshContainer*>(pack->subHandles()[5]->get()), nullptr);
}

}  // namespace effect_resource_test
}  // namespace vantor
