// The scene manager's set-up and destruction.
#include <gtest/gtest.h>

#include <cstdint>
#include <typeinfo>

#include "app/memory/memory_allocator.h"
#include "gfx/device/graphics_device.h"
#include "gfx/model/camera.h"
#include "gfx/scene/primset.h"
#include "gfx/scene/scene.h"
#include "platform/d3d9/d3d9.h"
#include "scene/chara/chara_test_support.h"
#include "scene/coordinator/scene_coordinators.h"
#include "scene/manager/scene_manager.h"
#include "testing/engine_heaps.h"

namespace vantor {
namespace {

// Runs VNSceneManager::setup against a real graphics device and real heaps, then checks what it
// built and that destruction gives it all back. The fixture creates the Direct3D factory, the
// device and the dummy light map first. Each test then builds a manager in an inner block, so its
// destructor has run before the heap levels are compared with those read at the start. The slot
// tables list the expected coordinator type and capacity, and expectSetupSlot checks one row of
// them.
class SceneManagerSetupTest : public chara_test::CharaResourceTest {
protected:
    void SetUp() override {
        CharaResourceTest::SetUp();
        // A fatal assertion in the base SetUp leaves only that function, so without this check the
        // device would be created on top of a failed fixture.
        if (HasFatalFailure()) return;
        factory = d3d9::Direct3DCreate9(d3d9::D3D_SDK_VERSION);
        ASSERT_NE(factory, nullptr);
        mgfx::S_DX9_GD_CREATE_PARAM param;
        param.direct3D = factory;
        device = mgfx::createGraphicsDevice(&param, nullptr);
        ASSERT_NE(device, nullptr);
        // The fixture keeps its own reference to this texture, so a test can compare the manager's
        // handle with it and see the count go up and down by one.
        lightMap = textureSetHandle("Shader/texture/lm_dummy_white.v9t");
        ASSERT_NE(lightMap, nullptr);
    }
    // Gives things back in the reverse order of SetUp. The null checks are needed because SetUp
    // can stop at any of its assertions and TearDown still runs. The expected counts of 0 show
    // that nothing else still holds the device or the factory.
    void TearDown() override {
        if (lightMap != nullptr) lightMap->release();
        if (device != nullptr) {
            EXPECT_EQ(device->release(), 0);
        }
        if (factory != nullptr) {
            EXPECT_EQ(factory->Release(), 0u);
        }
        CharaResourceTest::TearDown();
    }

    d3d9::IDirect3D9* factory = nullptr;
    mgfx::CDX9GraphicsDevice* device = nullptr;
    VNResourceHandle* lightMap = nullptr;
};

struct SetupSlotRow {
    std::uint32_t slot;
    // std::type_info cannot be copied, so the row holds a reference. That is sound because the
    // objects typeid yields live until the program ends.
    const std::type_info& kind;
    // Expected for both the entry capacity and the prim set capacity of the slot.
    std::uint32_t capacity;
};

template <class Coordinator>
void expectSetupSlot(const mgfx::ISceneCoordinator* slot, const SetupSlotRow& row,
                     mgfx::IMemoryAllocator* heap) {
    // The cast also accepts derived classes, so it only gives access to the getters; the caller
    // has already compared the exact type. A failed assertion here leaves this helper, and the
    // caller's loop goes on with the next row.
    const auto* coordinator = dynamic_cast<const Coordinator*>(slot);
    ASSERT_NE(coordinator, nullptr) << row.slot;
    EXPECT_EQ(coordinator->bucketCount(), 128u) << row.slot;
    EXPECT_EQ(coordinator->entryCapacity(), row.capacity) << row.slot;
    EXPECT_EQ(coordinator->primSetCapacity(), row.capacity) << row.slot;
    EXPECT_EQ(coordinator->allocator(), heap) << row.slot;
}

TEST_F(SceneManagerSetupTest, BuildsTheSlotTableWorkBufferAndLightMapAndFreesThemAll) {
    z64test::ScopedEngineHeaps heaps{16u << 20};
    mgfx::IMemoryAllocator* mainHeap = heapForType(HEAP_MAIN);
    // These levels are read before the manager exists and compared again after its block ends.
    const std::size_t mainUsed = heaps.main().getUsedSize();
    const std::size_t defaultUsed = heaps.defaultHeap().getUsedSize();
    const int lightMapRefs = lightMap->references();
    // Declared outside the block so that it outlives the manager, which keeps a pointer to it.
    mgfx::CCamera camera;
    {
        VNSceneManager manager;
        manager.setup(&camera, 1024);
        EXPECT_EQ(manager.camera, &camera);
        ASSERT_NE(manager.scene, nullptr);
        ASSERT_NE(manager.sceneContext, nullptr);
        EXPECT_EQ(manager.lightList.sceneContext(), manager.sceneContext);
        // A vector may reserve more than it was asked for, hence at least 1024 and not exactly
        // 1024.
        EXPECT_GE(manager.renderLists[0].capacity(), 1024u);
        EXPECT_GE(manager.renderLists[1].capacity(), 1024u);

        // Records (widened here to the record's own size), 32 bytes, caster bounds.
        const std::size_t bytes = 1024 * sizeof(mgfx::S_SG_MODEL_RECORD) + 32 + 1024 * 768 + 16;
        EXPECT_EQ(manager.recordCapacity, 1024);
        EXPECT_EQ(manager.shadowCasterCapacity, 1024);
        ASSERT_NE(manager.workBuffer, nullptr);
        EXPECT_EQ(manager.workBufferUsed, 1u);
        // The capacity counts units of four bytes. Apart from the records, the sum is 786432 + 32
        // + 16 = 786480 bytes, or 196620 units.
        EXPECT_EQ(manager.workBufferCapacity, bytes / 4);
        // Reading index -1 is valid only because workBuffer points past the start of its block,
        // which agrees with a used count of 1 in a fresh buffer.
        EXPECT_EQ(manager.workBuffer[-1], 0u);
        EXPECT_EQ(manager.workBuffer[0], 0u);

        // Light-mapped slots have a table of their own because they are read through another
        // coordinator class. A type can occur more than once with different capacities: the opaque
        // one has 64 in slot 0 and 1024 in slot 5.
        const SetupSlotRow plain[] = {
            {0, typeid(VNSceneCoordinatorOpaque), 64},
            {1, typeid(VNSceneCoordinatorAlphaTest), 64},
            {2, typeid(VNSceneCoordinatorTransparent), 64},
            {3, typeid(VNSceneCoordinatorAlphaAdd), 64},
            {4, typeid(VNSceneCoordinatorAlphaSub), 32},
            {5, typeid(VNSceneCoordinatorOpaque), 1024},
            {6, typeid(VNSceneCoordinatorAlphaTest), 1024},
            {7, typeid(VNSceneCoordinatorTransparent), 128},
            {8, typeid(VNSceneCoordinatorAlphaAdd), 64},
            {9, typeid(VNSceneCoordinatorAlphaSub), 32},
            {10, typeid(VNSceneCoordinatorNormal), 32},
            {11, typeid(VNSceneCoordinatorAlphaTest), 32},
            {12, typeid(VNSceneCoordinatorAlphaAdd), 32},
            {13, typeid(VNSceneCoordinatorNormal), 32},
        };
        for (const SetupSlotRow& row : plain) {
            // Must come before typeid, which throws std::bad_typeid when it is given a
            // dereferenced null pointer.
            ASSERT_NE(manager.coordinators[row.slot], nullptr) << row.slot;
            EXPECT_EQ(typeid(*manager.coordinators[row.slot]), row.kind) << row.slot;
            expectSetupSlot<VNSceneCoordinator>(manager.coordinators[row.slot], row, mainHeap);
        }
        const SetupSlotRow lightMapped[] = {
            {14, typeid(VNSceneCoordinatorOpaqueLM), 1024},
            {15, typeid(VNSceneCoordinatorAlphaTestLM), 512},
            {16, typeid(VNSceneCoordinatorTransparentLM), 128},
            {17, typeid(VNSceneCoordinatorAlphaAddLM), 64},
            {18, typeid(VNSceneCoordinatorAlphaSubLM), 32},
        };
        for (const SetupSlotRow& row : lightMapped) {
            ASSERT_NE(manager.coordinators[row.slot], nullptr) << row.slot;
            EXPECT_EQ(typeid(*manager.coordinators[row.slot]), row.kind) << row.slot;
            expectSetupSlot<VNSceneCoordinatorLM>(manager.coordinators[row.slot], row, mainHeap);
        }
        // Slots 19 to 27 stay null, so code that walks the table has to test each pointer.
        for (std::uint32_t j = 19; j < VNSceneManager::kShadowSlot; ++j) {
            EXPECT_EQ(manager.coordinators[j], nullptr) << j;
        }
        const auto* shadow = dynamic_cast<const VNSceneCoordinatorNormal*>(
            manager.coordinators[VNSceneManager::kShadowSlot]);
        ASSERT_NE(shadow, nullptr);
        EXPECT_FALSE(shadow->flag);
        EXPECT_EQ(shadow->bucketCount(), 128u);
        // The shadow slot takes its capacity from the count given to setup, here 1024.
        EXPECT_EQ(shadow->entryCapacity(), 1024u);
        EXPECT_EQ(shadow->primSetCapacity(), 1024u);
        EXPECT_EQ(shadow->allocator(), mainHeap);

        // The dummy light map is the loaded handle, held once more.
        EXPECT_EQ(manager.dummyLightMap, lightMap);
        EXPECT_EQ(lightMap->state(), RESOURCE_LOADED);
        EXPECT_EQ(lightMap->references(), lightMapRefs + 1);
        // Strictly more than the work buffer, because the coordinators allocate from the main heap
        // as well.
        EXPECT_GT(heaps.main().getUsedSize(), mainUsed + bytes);
        EXPECT_GT(heaps.defaultHeap().getUsedSize(), defaultUsed);
    }
    EXPECT_EQ(heaps.main().getUsedSize(), mainUsed);
    EXPECT_EQ(heaps.defaultHeap().getUsedSize(), defaultUsed);
    EXPECT_EQ(lightMap->references(), lightMapRefs);
}

TEST_F(SceneManagerSetupTest, AWorkBufferTooLargeLeavesItEmpty) {
    z64test::ScopedEngineHeaps heaps{16u << 20};
    const std::size_t mainUsed = heaps.main().getUsedSize();
    {
        VNSceneManager manager;
        // 1 << 20 casters need 1048576 * 768 = 805306368 bytes for their bounds alone, against a
        // heap of 16777216.
        manager.setup(nullptr, 1 << 20);  // far beyond the heap
        EXPECT_EQ(manager.camera, nullptr);
        EXPECT_EQ(manager.workBuffer, nullptr);
        EXPECT_EQ(manager.workBufferUsed, 0u);
        EXPECT_EQ(manager.workBufferCapacity, 0u);
        // A failed work buffer does not stop setup: the coordinators and the light map are still
        // there, while the buffer's pointer and both its counters are zero.
        EXPECT_NE(manager.coordinators[0], nullptr);
        EXPECT_EQ(manager.dummyLightMap, lightMap);
    }
    EXPECT_EQ(heaps.main().getUsedSize(), mainUsed);
}

}  // namespace
}  // namespace vantor
