// Tests of the terrain loader the terrain library registers with the resource service: each
// kind reads its own files on the graphics device and refuses the other's, leaving nothing.
#include "gfx/shader/terrain/terrain_loader.h"

#include <gtest/gtest.h>

#include <vector>

#include "gfx/collision/heightfield/height_field.h"
#include "gfx/device/device_test_support.h"
#include "gfx/shader/terrain/terrain.h"
#include "platform/d3d9/d3d9.h"
#include "system/files/resource_objects.h"
#include "system/mgfx/streams.h"
#include "testing/failing_allocator.h"
#include "testing/height_field_writer.h"
#include "testing/terrain_writer.h"

namespace terrain_loader_test {

std::vector<std::uint8_t> terrainLoaderFile(bool cover, bool withHeightField) {
    z64test::TerrainGridOptions grid;
    grid.levels = 2;
    grid.cover = cover;
    z64test::TerrainPlan plan = z64test::regularTerrainPlan(grid);
    if (withHeightField) {
        z64test::HeightFieldSource source;
        source.cellsX = 2;
        source.cellsZ = 2;
        source.cellSize = 4.0f;
        source.heights = {0, 1, 2, 3, 4, 5, 6, 7, 8};
        plan.heightField = z64test::heightFieldFile(source);
    }
    return z64test::terrainFile(plan);
}

class TerrainLoaderTest : public mgfx::testing::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        if (HasFatalFailure()) return;
        previous = vantor::getTerrainLoader();
        mgfx::registerTerrainLoader();
        mgfx::CTerrain::setHeightFieldReader(&mgfx::CCollisionHeightFieldData::load);
        liveBefore = d3d9::liveObjectCount();
    }
    void TearDown() override {
        mgfx::CTerrain::setHeightFieldReader(nullptr);
        vantor::setTerrainLoader(previous);
        EXPECT_EQ(d3d9::liveObjectCount(), liveBefore);
        DeviceTest::TearDown();
    }

    using Load = mgfx::CResource* (*)(void*, mgfx::IInputStream*, mgfx::IMemoryAllocator*);
    mgfx::CResource* load(Load loadFile, const std::vector<std::uint8_t>& file, void* onDevice,
                          mgfx::IMemoryAllocator* allocator) {
        mgfx::CByteArrayInputStream stream;
        stream.setBuffer(file.data(), 0, static_cast<std::uint32_t>(file.size()));
        return loadFile(onDevice, &stream, allocator);
    }

    const vantor::VNTerrainLoader* previous = nullptr;
    std::size_t liveBefore = 0;
};

TEST_F(TerrainLoaderTest, EachKindLoadsItsOwnFilesOnTheGraphicsDevice) {
    const vantor::VNTerrainLoader* loader = vantor::getTerrainLoader();
    ASSERT_NE(loader, nullptr);
    const std::vector<std::uint8_t> blendMap = terrainLoaderFile(false, true);
    const std::vector<std::uint8_t> cover = terrainLoaderFile(true, false);
    z64test::FailingAllocator allocator;

    // No device given: the graphics device.
    mgfx::CResource* made = load(loader->loadBlendMap, blendMap, nullptr, &allocator);
    auto* terrain = dynamic_cast<mgfx::CBlendMapTerrain*>(made);
    ASSERT_NE(terrain, nullptr);
    EXPECT_EQ(terrain->getRefCount(), 1);
    EXPECT_NE(terrain->heightField(), nullptr);
    EXPECT_GT(allocator.getTagUsedSize(mgfx::CTerrain::kAllocationTag), 0u);
    EXPECT_EQ(made->release(), 0);

    made = load(loader->loadCover, cover, device, &allocator);
    EXPECT_NE(dynamic_cast<mgfx::CCoverTerrain*>(made), nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->release(), 0);

    // Each kind refuses the other's file.
    EXPECT_EQ(load(loader->loadBlendMap, cover, nullptr, &allocator), nullptr);
    EXPECT_EQ(load(loader->loadCover, blendMap, nullptr, &allocator), nullptr);
    EXPECT_EQ(allocator.live(), 0);
}

TEST_F(TerrainLoaderTest, AFailingAllocationLeavesNothing) {
    const vantor::VNTerrainLoader* loader = vantor::getTerrainLoader();
    ASSERT_NE(loader, nullptr);
    const std::vector<std::uint8_t> blendMap = terrainLoaderFile(false, true);
    // Count the requests of a good load, then fail each in turn.
    z64test::FailingAllocator counting;
    mgfx::CResource* made = load(loader->loadBlendMap, blendMap, nullptr, &counting);
    ASSERT_NE(made, nullptr);
    made->release();
    const long requests = counting.requests();
    ASSERT_GT(requests, 0);
    for (long n = 0; n < requests; ++n) {
        SCOPED_TRACE(n);
        z64test::FailingAllocator failing(n);
        EXPECT_EQ(load(loader->loadBlendMap, blendMap, nullptr, &failing), nullptr);
        EXPECT_EQ(failing.live(), 0);
        EXPECT_EQ(d3d9::liveObjectCount(), liveBefore);
    }
}

}  // namespace terrain_loader_test
