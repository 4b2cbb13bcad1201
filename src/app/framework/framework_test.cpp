// Framework memory start-up: the heap set, its routing and a clean failure.
#include "app/framework/framework.h"

#include <gtest/gtest.h>

#include "platform/d3d9/d3d9.h"
#include "system/mgfx/system.h"

// A heap block the C runtime cannot give must come back as null, not end the test process.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
extern "C" const char* __tsan_default_options() { return "allocator_may_return_null=1"; }

namespace {

vantor::HeapSizes frameworkSmallHeaps() { return {1 << 20, 4 << 20, 1 << 20, 2 << 20, 1 << 20}; }

TEST(Framework, MemoryStartUpBuildsTheHeapSet) {
    vantor::VNFramework framework;
    EXPECT_EQ(vantor::getFramework(), &framework);
    ASSERT_TRUE(framework.initializeMemory(frameworkSmallHeaps()));
    ASSERT_NE(framework.getSystem(), nullptr);
    EXPECT_EQ(mgfx::getSystem(), framework.getSystem());

    auto* def = framework.getDefaultAllocator();
    auto* una = framework.getUnalignedAllocator();
    EXPECT_EQ(def->getCapacity(), 1u << 20);
    EXPECT_EQ(una->getCapacity(), 2u << 20);
    // Default and unaligned heaps share one block, default first.
    EXPECT_EQ(static_cast<std::uint8_t*>(def->getHeapBase()) + def->getHeapSize(),
              una->getHeapBase());
    EXPECT_EQ(framework.getMainAllocator()->getCapacity(), 4u << 20);
    EXPECT_EQ(framework.getSoundAllocator()->getCapacity(), 1u << 20);
    EXPECT_EQ(framework.getGrowableAllocator()->getCapacity(), 0u);
    EXPECT_EQ(vantor::stdAllocator, una);
    EXPECT_EQ(vantor::heapForType(vantor::HEAP_SYSTEM), framework.getSystem()->getAllocator());
    EXPECT_EQ(vantor::heapForType(vantor::HEAP_SOUND), framework.getSoundAllocator());

    // The heap objects live in the graphics system's allocator with the framework's tag.
    EXPECT_GE(framework.getSystem()->getAllocator()->getTagUsedSize(mgfx::ALLOC_TAG_FRAMEWORK),
              5 * sizeof(vantor::VNMemoryAllocator));

    framework.finalizeMemory();
    EXPECT_EQ(framework.getMainAllocator(), nullptr);
    EXPECT_EQ(mgfx::getSystem(), nullptr);
    EXPECT_EQ(vantor::stdAllocator, nullptr);
    EXPECT_EQ(vantor::heapForType(vantor::HEAP_MAIN), nullptr);
}

TEST(Framework, AMissingHeapBlockFailsStartUpCleanly) {
    vantor::VNFramework framework;
    vantor::HeapSizes sizes = frameworkSmallHeaps();
    sizes.main = std::size_t{1} << 46;
    EXPECT_FALSE(framework.initializeMemory(sizes));
    EXPECT_EQ(framework.getSystem(), nullptr);
    EXPECT_EQ(mgfx::getSystem(), nullptr);
    EXPECT_EQ(framework.getMainAllocator(), nullptr);
    EXPECT_EQ(vantor::stdAllocator, nullptr);
    // A later start-up with blocks that exist works.
    EXPECT_TRUE(framework.initializeMemory(frameworkSmallHeaps()));
}

TEST(Framework, ScreenSizeAndLayoutSize) {
    vantor::VNFramework framework;
    EXPECT_EQ(vantor::VNFramework::getBaseScreenWidth(), 1280);
    EXPECT_EQ(vantor::VNFramework::getBaseScreenHeight(), 720);
    framework.setScreenSize(1920, 1080);
    EXPECT_EQ(framework.getScreenWidth(), 1920);
    EXPECT_EQ(framework.getScreenHeight(), 1080);
}

}  // namespace

namespace {

// Counts the setups the device is asked for and fails the first n of them.
class DeviceTrials : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(framework.initializeMemory(frameworkSmallHeaps()));
        factory = d3d9::Direct3DCreate9(d3d9::D3D_SDK_VERSION);
        mgfx::S_DX9_GD_CREATE_PARAM param;
        param.direct3D = factory;
        device = mgfx::createGraphicsDevice(&param, nullptr);
        ASSERT_NE(device, nullptr);
    }
    void TearDown() override {
        if (device) device->release();
        factory->Release();
        framework.finalizeMemory();
    }
    vantor::VNFramework framework;
    d3d9::IDirect3D9* factory = nullptr;
    mgfx::CDX9GraphicsDevice* device = nullptr;
};

TEST_F(DeviceTrials, TryWeakerSettingsUntilOneWorks) {
    framework.displaySetting().multiSample = 2;
    framework.presentBlock().quadCount = 16;
    factory->script().failNext(d3d9::Op::CreateDevice, d3d9::D3DERR_NOTAVAILABLE, 3);
    ASSERT_TRUE(framework.createDevice(device));
    // Three trials with the configured multisampling failed; the fourth (mode 3) ran without.
    EXPECT_EQ(framework.displaySetting().modeWord, 3);
    EXPECT_EQ(device->getDisplaySetting().multiSample, 0);
    EXPECT_EQ(device->getDisplaySetting().modeWord, 9);
    EXPECT_EQ(device->getQuadCount(), 16u);  // the presentation block was copied over
}

TEST_F(DeviceTrials, AllSixFailing) {
    factory->script().failNext(d3d9::Op::CreateDevice, d3d9::D3DERR_NOTAVAILABLE, 6);
    EXPECT_FALSE(framework.createDevice(device));
    EXPECT_EQ(framework.displaySetting().modeWord, 0);
    factory->script().failNext(d3d9::Op::CreateDevice, d3d9::D3DERR_NOTAVAILABLE, 5);
    EXPECT_TRUE(framework.createDevice(device));  // the sixth trial works
}

}  // namespace
