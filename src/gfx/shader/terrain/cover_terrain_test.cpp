// The cover terrain's draw on a stand-in device: a writer-made terrain drawn through a
// writer-made cover shader, a terrain without one, and the variation keys.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gfx/shader/cover_terrain_test_support.h"

namespace mgfx {
namespace cover_terrain_test {

using namespace cover_terrain_test_support;

// ---- The terrain -------------------------------------------------------------------------------

// A cover terrain of one leaf whose patch has three ranges (the cover draw takes the second and
// the third), two layers, three layer textures and two material textures.
z64test::TerrainPlan coverTerrainPlan() {
    z64test::TerrainPlan plan;
    plan.cover = true;
    // The index size of 2 bytes must agree with the size passed to appendTerrainIndex below.
    plan.parameters.setLevelCount(1).setCellSize(4.0f).setIndexSize(2);
    z64test::TerrainLayerRecord first;
    first.baseTexture = 0;
    // An index of -1 means no second texture; the draw test expects the shared flat normal in its
    // place.
    first.secondTexture = -1;
    z64test::TerrainLayerRecord second;
    second.baseTexture = 1;
    second.secondTexture = 2;
    // The half turn and the unequal scales show up in the committed texture rows: u becomes -2 and
    // v becomes -3, so a swapped axis or a lost sign would be noticed.
    second.rotation = 2;
    second.uScale = 2.0f;
    second.vScale = 3.0f;
    plan.layers = {first, second};
    z64test::TerrainMaterialRecord material;
    // Picks the second of the two material textures, so binding the first by mistake would fail
    // the draw test.
    material.secondBlendIndex = 1;
    material.texsizeFar = {1, 2, 3, 4};
    plan.materials = {material};
    z64test::TerrainNodeRecord node;
    node.halfExtent = {2, 1, 2};
    plan.nodes = {node};
    z64test::TerrainPatchRecord patch;
    patch.rangeCount = 3;
    plan.patches = {patch};
    z64test::TerrainRangeRecord plain;
    plain.layers = {0, 0, 0};
    z64test::TerrainRangeRecord blended;
    blended.key = 256;
    blended.flags = 0x20;
    blended.layerCount = 2;
    // With a layerCount of 2 the last layer in use is entry 1, which names layer 1; the trailing 0
    // is not reached.
    blended.layers = {0, 1, 0};
    // The first plain range is there to be skipped. The second tests a single layer, and the third
    // tests two layers with blending.
    plan.ranges = {plain, plain, blended};
    // Builds the corners of a unit square from the bits of i: 0 gives (0, 0), 1 gives (1, 0), 2
    // gives (0, 1) and 3 gives (1, 1).
    for (int i = 0; i < 4; ++i) {
        z64test::appendTerrainVertex(plan.vertexData, static_cast<float>(i & 1), 0.0f,
                                     static_cast<float>(i >> 1), 0.0f, 0.0f);
        z64test::appendTerrainIndex(plan.indexData, static_cast<std::uint32_t>(i), 2);
    }
    // Three textures cover the layers' indices 0 to 2, and two cover the material's index 1.
    plan.layerTextures = textureFile(3);
    plan.materialTextures = textureFile(2);
    return plan;
}

// Loads the terrain and a display list but attaches no shader; each test brings its own. The
// objects go into held instead of being released by this class.
class CoverTerrainDrawTest : public CoverTerrainTest {
protected:
    void SetUp() override {
        CoverTerrainTest::SetUp();
        if (HasFatalFailure()) return;
        const std::vector<std::uint8_t> bytes = z64test::terrainFile(coverTerrainPlan());
        CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
        terrain = loadCoverTerrainData(&stream, device, &allocator, nullptr);
        ASSERT_NE(terrain, nullptr);
        held.push_back(terrain);
        list = CTerrainDisplayList::create(terrain->getLeafCount(), &allocator);
        ASSERT_NE(list, nullptr);
        held.push_back(list);
        // The entry is added by hand from the root's first patch, so no camera or level choice
        // affects these tests.
        ASSERT_TRUE(list->addEntry(terrain->root(), &terrain->patches()[0], 0.0f, 0.0f));
    }
    void TearDown() override {
        // The terrain goes before the shaders it holds.
        if (terrain) {
            // Drops the reference that setShader took. The null check above covers a SetUp that
            // failed before the terrain was loaded.
            terrain->setShader(nullptr);
            terrain->setSecondShader(nullptr);
        }
        CoverTerrainTest::TearDown();
    }
    // Counts the calls logged since the last clearLog, so the number adds up over several draws in
    // one test.
    std::size_t draws() const { return calls("DrawIndexedPrimitive").size(); }

    CCoverTerrain* terrain = nullptr;
    CTerrainDisplayList* list = nullptr;
};

TEST_F(CoverTerrainDrawTest, AFileWithOnlyTheKeyedVariationDrawsEveryRangeWithIt) {
    z64test::CoverShaderPlan plan;
    // The keyed variation sits at index 1, behind a key that no range here asks for, so the
    // expected variation below is 1 and not 0.
    plan.keys = {0x11111111u, z64test::kCoverKeyedKey};
    RecordingCoverShader* s = shader(plan);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(terrain->setShader(s));
    // Both states start opposite to what the draw needs: blending off though the last range
    // blends, and alpha test on though the commits must show it off. The checks at the end can
    // then tell a restored state from one never touched.
    setAlphaBlendEnableCached(device, 0, false);
    device->setAlphaTestEnable(true);
    clearLog();
    terrain->draw(device, list, nullptr, nullptr);

    EXPECT_EQ(draws(), 2u);
    ASSERT_EQ(s->commits.size(), 2u);
    // Taken from the terrain, because the shader's own pointers to these sets are null again once
    // the draw returns.
    const CDX9TexContext* layerSet = terrain->layerTextures();
    const CDX9TexContext* materialSet = terrain->materialTextures();
    ASSERT_TRUE(layerSet && materialSet);
    for (const CommitRecord& r : s->commits) {
        EXPECT_EQ(r.variation, 1u);
        EXPECT_FALSE(r.alphaTest);
        EXPECT_EQ(r.material, materialSet->m_textures[1]);
    }
    // The second range: layer 0 alone; its second index -1 takes the flat normal.
    EXPECT_EQ(s->commits[0].base, layerSet->m_textures[0]);
    EXPECT_EQ(s->commits[0].second, CCoverTerrainShader::sharedFlatNormalTexture());
    // Needed beside the comparison above, which would also pass if both textures were null.
    EXPECT_NE(s->commits[0].second, nullptr);
    EXPECT_FALSE(s->commits[0].blend);
    // The third: two layers, the second binds; flag bit 5 blends.
    EXPECT_EQ(s->commits[1].base, layerSet->m_textures[1]);
    EXPECT_EQ(s->commits[1].second, layerSet->m_textures[2]);
    // A rotation of 2 is a half turn, so the scales 2 and 3 stay on their own axes and change
    // sign.
    EXPECT_EQ(four(s->commits[1].u), (std::vector<float>{-2, 0, 0, 1}));
    EXPECT_EQ(four(s->commits[1].v), (std::vector<float>{0, 0, -3, 1}));
    EXPECT_TRUE(s->commits[1].blend);

    // States and attachments come back.
    EXPECT_EQ(device->getCachedAlphaBlendEnable(0), 0);
    EXPECT_NE(device->getCachedAlphaTestEnable(), 0);
    // endTechniques clears the layer textures and the table, and draw clears the material set
    // after the loop, so the shader keeps no pointer into a terrain that may go first.
    EXPECT_EQ(s->layerTextures(), nullptr);
    EXPECT_EQ(s->materialTextures(), nullptr);
    EXPECT_EQ(s->layerTable(), nullptr);
    EXPECT_EQ(s->baseTexture(), nullptr);
}

TEST_F(CoverTerrainDrawTest, WithoutACoverShaderNothingIsDrawn) {
    clearLog();
    terrain->draw(device, list, nullptr, nullptr);
    EXPECT_EQ(draws(), 0u);

    // A shader of another class is held but not drawn with.
    RecordingCoverShader* cover = shader();
    ASSERT_NE(cover, nullptr);
    SShaderCreateInfo info;
    info.device = device;
    info.allocator = &allocator;
    info.stateManager = manager;
    CShader* plain = createShader<CShader>(info);
    ASSERT_NE(plain, nullptr);
    held.push_back(plain);
    // setShader takes a shader of any class and returns true; the cast inside draw decides whether
    // it can be used.
    EXPECT_TRUE(terrain->setShader(plain));
    EXPECT_EQ(terrain->shader(), plain);
    terrain->draw(device, list, nullptr, nullptr);
    EXPECT_EQ(draws(), 0u);

    EXPECT_TRUE(terrain->setShader(cover));
    terrain->draw(device, list, nullptr, nullptr);
    // The log has not been cleared since the start, so these two are the first draws of the whole
    // test.
    EXPECT_EQ(draws(), 2u);
    EXPECT_TRUE(terrain->setShader(nullptr));
    EXPECT_EQ(terrain->shader(), nullptr);
    terrain->drawOffsetPass(device, list);
    // Still two: with no shader attached, the offset pass adds no draw.
    EXPECT_EQ(draws(), 2u);
}

TEST_F(CoverTerrainDrawTest, TexsizeFarComesFromTheMaterialOnlyWhenTheTechniqueUsesIt) {
    for (const bool used : {true, false}) {
        SCOPED_TRACE(used);
        z64test::CoverShaderPlan plan;
        plan.withTexsizeFar = used;
        RecordingCoverShader* s = shader(plan);
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(terrain->setShader(s));
        terrain->draw(device, list, nullptr, nullptr);
        ASSERT_EQ(s->commits.size(), 2u);
        const SShaderParamSlot* slot = s->ownBlock()->slot(CCoverTerrainShader::TEXSIZE_FAR);
        // The slot holds the material's 1, 2, 3, 4 when the technique uses the parameter, and
        // stays at zero when it does not.
        EXPECT_EQ(four(slot->value.f),
                  used ? (std::vector<float>{1, 2, 3, 4}) : (std::vector<float>{0, 0, 0, 0}));
        // Lets go of this round's shader before the next one is made.
        ASSERT_TRUE(terrain->setShader(nullptr));
    }
}

TEST_F(CoverTerrainDrawTest, KeyArraysTakeOneNoneOrThreeKeys) {
    struct Case {
        std::uint32_t bytes;
        std::vector<std::uint32_t> keys;
    };
    // The size is in bytes and rounds down to whole keys: 3 bytes hold none, 8 hold two, which is
    // neither one nor three and so gives nothing, and 20 hold five, of which three are filled.
    const Case cases[] = {
        {0, {}},
        {3, {}},
        {4, {0x70000000u}},
        {8, {}},
        {12, {0x70000000u, 0x10000000u, 0x30000000u}},
        {20, {0x70000000u, 0x10000000u, 0x30000000u}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        // Six slots are one more than the largest case can hold, and the filler value exposes any
        // write past the returned count.
        std::vector<std::uint32_t> keys(6, 0xEEEEEEEEu);
        const std::uint32_t n = terrain->collectVariationKeys(keys.data(), c.bytes);
        // Must be fatal, because the loop below indexes c.keys with every i below n.
        ASSERT_EQ(n, c.keys.size());
        for (std::size_t i = 0; i < keys.size(); ++i)
            EXPECT_EQ(keys[i], i < n ? c.keys[i] : 0xEEEEEEEEu) << i;
    }
    EXPECT_EQ(terrain->getMaxKeyCount(), 3u);
    EXPECT_EQ(terrain->getKind(), 1u);
    EXPECT_FALSE(terrain->usesTransitionBands());
    EXPECT_FALSE(terrain->getConstantFlag());
}

}  // namespace cover_terrain_test
}  // namespace mgfx
