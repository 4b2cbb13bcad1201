// The least terrain: the block grid, display lists built for a camera, the references it holds
// and the memory of its lists.
#include "gfx/model/terrain.h"

#include <gtest/gtest.h>

#include <vector>

#include "gfx/device/device_resources.h"
#include "gfx/model/camera.h"
#include "testing/failing_allocator.h"

namespace {

// Counts its final release instead of deleting itself, because the tests place it on the stack.
class TerrainTestResource : public mgfx::CResource {
public:
    void onFinalRelease() override { ++finalReleases; }
    int finalReleases = 0;
};

// The same for the texture type that setDefaultTexture takes.
class TerrainTestTextureSet : public mgfx::CDX9TexContext {
public:
    void onFinalRelease() override { ++finalReleases; }
    int finalReleases = 0;
};

// Keeps the list's order, so a comparison checks which blocks are visible and also their sequence.
std::vector<std::uint32_t> terrainVisibleIndices(const mgfx::CTerrainDisplayList& list) {
    std::vector<std::uint32_t> out;
    for (std::uint32_t i = 0; i < list.visibleCount(); ++i)
        out.push_back(list.visibleBlock(i).index);
    return out;
}

// Four blocks of 100 along x from -200 to 200, z from 0 to 100, y from 0 to 20.
mgfx::CBlendMapTerrain* terrainTestRow() {
    // Block i starts at x = -200 + 100 * i, so blocks 0 and 1 lie at negative x and 2 and 3 at
    // positive x. The caller owns the one reference.
    return mgfx::CBlendMapTerrain::create(4, 1, 100.0f, -200.0f, 0.0f, 0.0f, 20.0f);
}

TEST(Terrain, BlocksRunRowByRowFromTheOrigin) {
    mgfx::CBlendMapTerrain* terrain =
        mgfx::CBlendMapTerrain::create(3, 2, 10.0f, -15.0f, -10.0f, 5.0f, 0.0f);
    ASSERT_NE(terrain, nullptr);
    EXPECT_EQ(terrain->blockCount(), 6u);
    float lo[4];
    float hi[4];
    ASSERT_TRUE(terrain->blockBounds(4, lo, hi));  // column 1, row 1; y range given reversed
    // x starts at -15 + 1 * 10 = -5 and z at -10 + 1 * 10 = 0; the heights 5 and 0 come out sorted
    // as 0 to 5.
    const float expectLo[4] = {-5.0f, 0.0f, 0.0f, 0.0f};
    const float expectHi[4] = {5.0f, 5.0f, 10.0f, 0.0f};
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(lo[k], expectLo[k]) << k;
        EXPECT_FLOAT_EQ(hi[k], expectHi[k]) << k;
    }
    // A marker value: index 6 is the first past the 3 by 2 grid, and the refused call must leave
    // the outputs as they were.
    lo[0] = 77.0f;
    EXPECT_FALSE(terrain->blockBounds(6, lo, hi));
    EXPECT_EQ(lo[0], 77.0f);
    // release() returns the count that is left, so 0 means the terrain is gone and must not be
    // used again.
    EXPECT_EQ(terrain->release(), 0);

    // A grid whose count does not fit stays empty.
    mgfx::CBlendMapTerrain* huge =
        mgfx::CBlendMapTerrain::create(0x10000, 0x10000, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    // 0x10000 * 0x10000 is 2^32, one more than 32 bits hold. Creation still succeeds; only the
    // grid is empty.
    ASSERT_NE(huge, nullptr);
    EXPECT_EQ(huge->blockCount(), 0u);
    EXPECT_EQ(huge->release(), 0);
}

TEST(Terrain, WithoutACameraEveryBlockIsVisibleAsFarAsTheListHasRoom) {
    mgfx::CBlendMapTerrain* terrain = terrainTestRow();
    ASSERT_NE(terrain, nullptr);
    mgfx::CTerrainDisplayList* list = terrain->createDisplayList(4, nullptr);
    // One block short of the grid, to show where the build stops.
    mgfx::CTerrainDisplayList* small = terrain->createDisplayList(3, nullptr);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(small, nullptr);
    float moved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Element 12 is the x translation of a row-major, row-vector matrix.
    moved[12] = 7.0f;

    terrain->buildDrawList(list, nullptr, moved, 3);
    EXPECT_EQ(terrainVisibleIndices(*list), (std::vector<std::uint32_t>{0, 1, 2, 3}));
    EXPECT_EQ(list->baseMatrix()[12], 7.0f);
    EXPECT_EQ(list->value(), 3u);
    // Block 1 starts at -200 + 100 = -100; with the matrix applied it would read -93.
    EXPECT_FLOAT_EQ(list->visibleBlock(1).minCorner[0], -100.0f);  // boxes stay in block space
    EXPECT_FLOAT_EQ(list->visibleBlock(1).maxCorner[1], 20.0f);

    terrain->buildDrawList(small, nullptr, nullptr, 0);
    EXPECT_EQ(terrainVisibleIndices(*small), (std::vector<std::uint32_t>{0, 1, 2}));
    // The null matrix was stored as the identity, so there is no translation.
    EXPECT_EQ(small->baseMatrix()[12], 0.0f);

    terrain->buildDrawList(nullptr, nullptr, nullptr, 0);  // nothing to fill
    EXPECT_EQ(list->release(), 0);
    EXPECT_EQ(small->release(), 0);
    EXPECT_EQ(terrain->release(), 0);
}

TEST(Terrain, ACameraKeepsTheBlocksInItsFrustumPlacedByTheMatrix) {
    mgfx::CBlendMapTerrain* terrain = terrainTestRow();
    ASSERT_NE(terrain, nullptr);
    // Has room for the whole grid, so only the frustum can leave a block out.
    mgfx::CTerrainDisplayList* list = terrain->createDisplayList(terrain->blockCount(), nullptr);
    ASSERT_NE(list, nullptr);
    // At x = 50 looking along +x: the two blocks at negative x are behind it.
    mgfx::CCamera camera;
    // Height 10 and z 50 are the middle of the row's box, so the view runs straight along the
    // blocks.
    const float eye[4] = {50.0f, 10.0f, 50.0f, 1.0f};
    const float target[4] = {150.0f, 10.0f, 50.0f, 1.0f};
    camera.setup(eye, target, mgfx::getDefaultUpVector(), 0.0f, 1.0f, 0.1f, 1000.0f, 1.0f, 1.0f);

    terrain->buildDrawList(list, &camera, nullptr, 0);
    // Block 2 spans x 0 to 100 and holds the eye, and block 3 lies ahead of it. Blocks 0 and 1 end
    // at x = 0, behind the eye at 50.
    EXPECT_EQ(terrainVisibleIndices(*list), (std::vector<std::uint32_t>{2, 3}));

    // Moved 400 along -x, every block is behind the camera; rebuilding starts empty.
    float moved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The row now spans x -600 to -200.
    moved[12] = -400.0f;
    terrain->buildDrawList(list, &camera, moved, 0);
    EXPECT_EQ(list->visibleCount(), 0u);

    // Moved 200 along +x, the first two come into view.
    moved[12] = 200.0f;
    // The row now spans x 0 to 400: block 0 holds the eye and the others follow ahead of it.
    terrain->buildDrawList(list, &camera, moved, 0);
    EXPECT_EQ(terrainVisibleIndices(*list), (std::vector<std::uint32_t>{0, 1, 2, 3}));

    EXPECT_EQ(list->release(), 0);
    EXPECT_EQ(terrain->release(), 0);
}

TEST(Terrain, HoldsOneReferenceOnEachShaderAndOnTheFirstDefaultTexture) {
    TerrainTestResource first;
    TerrainTestResource second;
    TerrainTestResource shadow;
    TerrainTestTextureSet texture;
    TerrainTestTextureSet other;
    // The test holds one reference on each object, so the terrain's releases never bring a count
    // to zero. A count of 2 below means the test and the terrain, 1 the test alone.
    for (mgfx::CResource* r :
         std::vector<mgfx::CResource*>{&first, &second, &shadow, &texture, &other})
        r->addRef();

    mgfx::CBlendMapTerrain* terrain = terrainTestRow();
    ASSERT_NE(terrain, nullptr);
    EXPECT_FALSE(terrain->setShader(nullptr));
    EXPECT_TRUE(terrain->setShader(&first));
    EXPECT_EQ(first.getRefCount(), 2);
    EXPECT_TRUE(terrain->setShader(&second));  // the previous one is dropped
    EXPECT_EQ(first.getRefCount(), 1);
    EXPECT_FALSE(terrain->setShader(nullptr));  // refused: the shader stays
    EXPECT_EQ(terrain->shader(), &second);
    terrain->setShadowShader(&shadow);
    EXPECT_EQ(shadow.getRefCount(), 2);

    EXPECT_FALSE(terrain->setDefaultTexture(nullptr));
    EXPECT_TRUE(terrain->setDefaultTexture(&texture));
    EXPECT_FALSE(terrain->setDefaultTexture(&other));  // only while it has none
    EXPECT_EQ(terrain->defaultTexture(), &texture);
    EXPECT_EQ(texture.getRefCount(), 2);
    EXPECT_EQ(other.getRefCount(), 1);

    // The last release runs the terrain's destructor, which must drop the shader, shadow shader
    // and texture it still holds.
    EXPECT_EQ(terrain->release(), 0);
    EXPECT_EQ(second.getRefCount(), 1);
    EXPECT_EQ(shadow.getRefCount(), 1);
    EXPECT_EQ(texture.getRefCount(), 1);
    for (mgfx::CResource* r :
         std::vector<mgfx::CResource*>{&first, &second, &shadow, &texture, &other})
        EXPECT_EQ(r->release(), 0);
}

TEST(Terrain, DisplayListsComeFromTheGivenAllocatorAndGoBackToIt) {
    mgfx::CBlendMapTerrain* terrain = terrainTestRow();
    ASSERT_NE(terrain, nullptr);
    z64test::FailingAllocator heap;
    mgfx::CTerrainDisplayList* list = terrain->createDisplayList(4, &heap);
    ASSERT_NE(list, nullptr);
    // One allocation, as the object and its four blocks share a single piece of memory.
    EXPECT_EQ(heap.live(), 1);
    EXPECT_EQ(list->blockCount(), 4u);
    EXPECT_EQ(list->visibleCount(), 0u);
    terrain->buildDrawList(list, nullptr, nullptr, 0);
    EXPECT_EQ(list->visibleCount(), 4u);
    EXPECT_EQ(list->release(), 0);
    // The list remembered its allocator and returned the memory there.
    EXPECT_EQ(heap.live(), 0);

    // Makes the next allocation fail; createDisplayList must then return null and leave nothing
    // allocated.
    heap.failAt(heap.requests());
    EXPECT_EQ(terrain->createDisplayList(4, &heap), nullptr);
    EXPECT_EQ(heap.live(), 0);

    // Room for no blocks still gives a valid list: the memory holds just the object, and a build
    // stops before the first block.
    mgfx::CTerrainDisplayList* empty = terrain->createDisplayList(0, nullptr);
    ASSERT_NE(empty, nullptr);
    terrain->buildDrawList(empty, nullptr, nullptr, 0);
    EXPECT_EQ(empty->visibleCount(), 0u);
    EXPECT_EQ(empty->release(), 0);
    EXPECT_EQ(terrain->release(), 0);
}

}  // namespace
