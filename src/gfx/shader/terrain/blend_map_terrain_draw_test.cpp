// The blend-map terrain's shader attachment, its variation keys, and its draws through the
// blend-map terrain shader on a stand-in device: the offset projection, the layer pass's
// per-range states, the texture slots and their samplers, the per-range parameters, the
// register tables of each pass and what a draw leaves behind.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "gfx/device/device_resources.h"
#include "gfx/device/device_test_support.h"
#include "gfx/model/camera.h"
#include "gfx/model/gfx_math.h"
#include "gfx/shader/terrain/terrain.h"
#include "gfx/shader/terrain/terrain_display_list.h"
#include "gfx/shader/blend_map_terrain_shader.h"
#include "gfx/shader/shader_create_internal.h"
#include "gfx/shader/shader_register_table.h"
#include "gfx/shader/shader_state_manager.h"
#include "system/mgfx/streams.h"
#include "testing/failing_allocator.h"
#include "testing/terrain_shader_writer.h"
#include "testing/terrain_writer.h"
#include "testing/v9t_writer.h"

namespace mgfx {
namespace blend_map_terrain_draw_test {

using Shader = CBlendMapTerrainShader;

// What a commit saw.
struct CommitRecord {
    std::uint32_t pass;
    bool depthWrite, alphaBlend, alphaTest, biased;
    const SShaderRegisterLayout* layout;
};

// The blend-map shader with a commit log, a class answer and direct slot access.
class ProbeShader : public CBlendMapTerrainShader {
public:
    // The record is taken before the base commit, so it shows the state that the draw steps had
    // set up by then. The biased flag needs two comparisons: with a zero offset the biased and
    // plain projections are equal, and matching the first would prove nothing.
    bool commit() override {
        CDX9GraphicsDevice* d = device();
        log.push_back(
            {passIndex(), d->getCachedZWriteEnable() != 0, d->getCachedAlphaBlendEnable(0) != 0,
             d->getCachedAlphaTestEnable() != 0,
             std::memcmp(stateManager()->worldToProjection(), biasedViewProjection(), 64) == 0 &&
                 std::memcmp(biasedViewProjection(), plainViewProjection(), 64) != 0,
             stateManager()->registerLayout()});
        return CBlendMapTerrainShader::commit();
    }
    // Answers from a plain member, so a test can choose the class after creating the shader and
    // one type serves both kinds of terrain.
    bool isPhysicallyBasedClass() const override { return physicallyBasedClass; }
    using CBlendMapTerrainShader::setSlot;

    bool physicallyBasedClass = false;
    std::vector<CommitRecord> log;
};

// One leaf patch over a unit quad, one range per key, every range the same strip with layers 0
// and 1. Patch flags 3: variant 0 draws ranges o6..o10 (2 to the last), variant 1 range 1.
z64test::TerrainPlan quadTerrain(const std::vector<std::uint16_t>& keys, bool physicallyBased) {
    z64test::TerrainPlan plan;
    plan.parameters.setLevelCount(1).setCellSize(4).setIndexSize(2).setMaterialValue(0.5f);
    plan.parameters.setPhysicallyBased(physicallyBased);
    plan.layers.resize(3);
    // Each layer gets its own texture and scales (u 1, 2, 3 and v 10, 11, 12), so a value taken
    // from the wrong layer or component shows up.
    for (std::size_t i = 0; i < 3; ++i) {
        plan.layers[i].baseTexture = static_cast<std::int16_t>(i);
        plan.layers[i].uScale = 1.0f + static_cast<float>(i);
        plan.layers[i].vScale = 10.0f + static_cast<float>(i);
    }
    plan.materials.resize(1);
    plan.materials[0].bmsize = {1, 2, 3, 4};
    plan.materials[0].texsizeFar = {5, 6, 7, 8};
    z64test::TerrainNodeRecord root;
    root.centre = {0.5f, 0, 0.5f, 1};
    root.halfExtent = {0.5f, 1, 0.5f};
    plan.nodes = {root};
    z64test::TerrainPatchRecord patch;
    patch.rangeCount = static_cast<std::uint16_t>(keys.size());
    const auto n = static_cast<std::uint16_t>(keys.size());
    // The ends are clamped to the number of keys, so a short list never names a range past the
    // last. Five keys give ends 2, 3 and 5, which leaves ranges 2 to 4 for variant 0; a single key
    // gives 1, 1 and 1.
    patch.endB = n < 2 ? n : 2;
    patch.endC = n < 3 ? n : 3;
    patch.endD = n;
    patch.flags = 0x3;
    plan.patches = {patch};
    for (std::uint16_t key : keys) {
        z64test::TerrainRangeRecord r;
        r.key = key;
        // Two layers count, so the third entry of the layer list lies beyond the range's own.
        r.layerCount = 2;
        r.layers = {0, 1, 2};
        plan.ranges.push_back(r);
    }
    // Bit 0 of v gives x and u, bit 1 gives z and the other texture coordinate, so the corners
    // come in strip order: (0,0), (1,0), (0,1), (1,1).
    for (int v = 0; v < 4; ++v)
        z64test::appendTerrainVertex(plan.vertexData, static_cast<float>(v & 1), 0,
                                     static_cast<float>(v >> 1), static_cast<float>(v & 1),
                                     static_cast<float>(v >> 1));
    // Two bytes per index, matching the index size set in the parameters above.
    for (std::uint32_t i = 0; i < 4; ++i) z64test::appendTerrainIndex(plan.indexData, i, 2);
    z64test::V9tFile textures;
    // Six textures cover the base textures 0 to 2 of the layers and the second textures 4 and 5
    // that one test assigns.
    textures.textures.resize(6);
    plan.layerTextures = z64test::v9tFile(textures);
    return plan;
}

class BlendMapTerrainDrawTest : public testing::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        // A fatal failure in the base set-up returns only from that function, so it has to be
        // asked for here before the device is used.
        if (HasFatalFailure()) return;
        manager = CShaderStateManager::getInstance(device, nullptr);
        ASSERT_NE(manager, nullptr);
        const float eye[4] = {0.5f, 10, 0.5f, 1}, target[4] = {0.5f, 0, 0.6f, 1},
                    up[4] = {0, 1, 0, 0};
        // The distances 1 and 101 return in the expected depth shift of the offset projection
        // test.
        camera.setup(eye, target, up, 0, 1.0f, 1.0f, 101.0f, 1.0f, 1.0f);
        view.camera = &camera;
        manager->setView(&view);
        manager->setWorldToProjection(camera.viewProjection);
    }
    void TearDown() override {
        // Each object must be down to the fixture's single reference here, which is why a test
        // that attaches a shader detaches it again before it ends.
        for (CResource* r : held) EXPECT_EQ(r->release(), 0);
        // Checked once the held objects are gone, as the terrains, shaders and lists were all
        // created with this allocator.
        EXPECT_EQ(allocator.live(), 0);
        // The manager is null when SetUp stopped early.
        if (manager) {
            EXPECT_EQ(manager->release(), 0);
        }
        DeviceTest::TearDown();
    }

    // Returns null when loading fails, so callers assert the result. On success the fixture owns
    // the reference, and the test must not release it.
    CBlendMapTerrain* terrain(const z64test::TerrainPlan& plan) {
        const std::vector<std::uint8_t> bytes = z64test::terrainFile(plan);
        CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
        CBlendMapTerrain* t = loadBlendMapTerrainData(&stream, device, &allocator, nullptr);
        if (t) held.push_back(t);
        return t;
    }
    template <class T = ProbeShader>
    T* shader(const z64test::TerrainShaderPlan& plan) {
        const std::vector<std::uint8_t> bytes = z64test::terrainShaderFile(plan);
        CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
        CShaderFile* data = loadShaderFile(&stream, &allocator, &allocator);
        if (data == nullptr) return nullptr;
        T* s = createFromData<T>(device, data, 0, nullptr, &allocator, true, manager);
        if (s) held.push_back(s);
        return s;
    }
    CTerrainDisplayList* listOf(const CTerrain& t) {
        CTerrainDisplayList* list = CTerrainDisplayList::create(1, &allocator);
        if (list == nullptr) return nullptr;
        held.push_back(list);
        // One entry, the root node with the first patch, is enough for each pass to visit the
        // terrain's single patch once.
        list->addEntry(t.root(), &t.patches()[0], 0.0f, 1.0f);
        return list;
    }
    // Reads the key fields as they stand: variation keys without a shader, variation indices with
    // one attached.
    std::vector<std::uint16_t> keysOf(const CTerrain& t) const {
        std::vector<std::uint16_t> keys;
        for (std::uint32_t i = 0; i < t.counts().ranges; ++i) keys.push_back(t.ranges()[i].key);
        return keys;
    }

    CShaderStateManager* manager = nullptr;
    CCamera camera;
    SViewRecord view{};
    z64test::FailingAllocator allocator;
    std::vector<CResource*> held;
};

z64test::TerrainShaderPlan shaderPlan(const std::vector<std::uint32_t>& keys) {
    z64test::TerrainShaderPlan plan;
    // The written file puts two fixed variations first, the base key at index 0, so the keys given
    // here start at index 2.
    plan.ranges = z64test::terrainShaderRanges(keys);
    return plan;
}

TEST_F(BlendMapTerrainDrawTest, SetShaderChecksTheClassAndTurnsKeysIntoIndicesAndBack) {
    const std::vector<std::uint16_t> keys = {0, 0x1000, 0x2110, 0x1000};
    CBlendMapTerrain* plain = terrain(quadTerrain(keys, false));
    CBlendMapTerrain* based = terrain(quadTerrain(keys, true));
    ASSERT_TRUE(plain && based);
    // The same keys stand at different positions in a and b, so indices carried over from one
    // shader to the other without going back to keys would be wrong.
    ProbeShader* a = shader(shaderPlan({0x1000, 0x2110}));
    ProbeShader* b = shader(shaderPlan({0x2110, 0x4000, 0x1000}));
    ProbeShader* pb = shader(shaderPlan({0x1000, 0x2110}));
    ASSERT_TRUE(a && b && pb);
    pb->physicallyBasedClass = true;

    // The class must match the terrain's physically based flag.
    EXPECT_FALSE(based->setShader(a));
    EXPECT_EQ(based->shader(), nullptr);
    EXPECT_FALSE(plain->setShader(pb));
    // The reference that setShader takes at its start is given back when the class does not match.
    EXPECT_EQ(pb->getRefCount(), 1);
    EXPECT_TRUE(based->setShader(pb));
    EXPECT_EQ(pb->getRefCount(), 2);

    // Key 0 stands for the base variation (index 0); range keys become their indices.
    ASSERT_TRUE(plain->setShader(a));
    // Key 0 finds the base variation at 0, 0x1000 is the first listed key and gets 2, and 0x2110
    // gets 3.
    EXPECT_EQ(keysOf(*plain), (std::vector<std::uint16_t>{0, 2, 3, 2}));
    EXPECT_EQ(a->getRefCount(), 2);
    // Setting the same shader again keeps it alive and gives the same indices.
    ASSERT_TRUE(plain->setShader(a));
    EXPECT_EQ(keysOf(*plain), (std::vector<std::uint16_t>{0, 2, 3, 2}));
    ASSERT_TRUE(plain->setShader(b));
    EXPECT_EQ(a->getRefCount(), 1);
    // Index 2 of the old shader goes back to 0x1000, which is the third listed key of b and
    // becomes 4; 0x2110 goes from 3 to 2.
    EXPECT_EQ(keysOf(*plain), (std::vector<std::uint16_t>{0, 4, 2, 4}));
    ASSERT_TRUE(plain->setShader(nullptr));
    // Index 0 goes back to 0 because the base key's low 16 bits are zero, so the terrain has
    // exactly the keys it was loaded with.
    EXPECT_EQ(keysOf(*plain), keys);
    EXPECT_EQ(b->getRefCount(), 1);
    EXPECT_TRUE(based->setShader(nullptr));
}

TEST_F(BlendMapTerrainDrawTest, AMissingKeyFailsAndLeavesEveryRangeWithItsKey) {
    const std::vector<std::uint16_t> keys = {0x1000, 0x2110, 0x4000};
    CBlendMapTerrain* t = terrain(quadTerrain(keys, false));
    ASSERT_NE(t, nullptr);
    ProbeShader* full = shader(shaderPlan({0x1000, 0x2110, 0x4000}));
    ProbeShader* lacking = shader(shaderPlan({0x1000, 0x2110}));
    ASSERT_TRUE(full && lacking);
    ASSERT_TRUE(t->setShader(full));
    // The full shader is detached first and its indices 2, 3, 4 become keys again. Two ranges then
    // find their variation in the lacking shader, the third finds none, and the two already
    // converted are turned back.
    EXPECT_FALSE(t->setShader(lacking));
    EXPECT_EQ(t->shader(), nullptr);
    EXPECT_EQ(keysOf(*t), keys);
    EXPECT_EQ(full->getRefCount(), 1);
    EXPECT_EQ(lacking->getRefCount(), 1);
    // Without a shader the draws draw nothing.
    CTerrainDisplayList* list = listOf(*t);
    ASSERT_NE(list, nullptr);
    // Drops the device calls made so far, so the check below sees those of the two draws.
    clearLog();
    t->draw(device, list, nullptr, nullptr);
    t->drawOffsetPass(device, list);
    EXPECT_TRUE(calls("DrawIndexedPrimitive").empty());
}

TEST_F(BlendMapTerrainDrawTest, CollectVariationKeysSortsWithinTheArray) {
    const std::vector<std::uint16_t> keys = {0x4000, 0, 0x1000, 0x4000, 0x2110, 0x1000};
    CBlendMapTerrain* t = terrain(quadTerrain(keys, false));
    ASSERT_NE(t, nullptr);
    struct Case {
        std::uint32_t bytes;
        std::vector<std::uint32_t> expected;
    };
    // The size is in bytes and is rounded down to whole keys, so 7 bytes hold one. With 12 bytes
    // the only free place goes to 0x4000, the key of the first range. With 16 bytes 0x1000 is
    // inserted before it, and 0x2110 comes too late. With 64 bytes everything fits and repeated
    // keys appear once.
    const Case cases[] = {
        {0, {}},
        {7, {0x10000000}},
        {8, {0x10000000, 0x30000000}},
        {12, {0x10000000, 0x30000000, 0x4000}},
        {16, {0x10000000, 0x30000000, 0x1000, 0x4000}},
        {64, {0x10000000, 0x30000000, 0x1000, 0x2110, 0x4000}},
    };
    ProbeShader* s = shader(shaderPlan({0x2110, 0x1000, 0x4000}));
    ASSERT_NE(s, nullptr);
    // The expected keys are the same in both rounds, because with a shader attached the stored
    // indices are turned back into keys before they are sorted.
    for (const bool attached : {false, true}) {
        if (attached) {
            ASSERT_TRUE(t->setShader(s));
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.bytes << " bytes, shader " << attached);
            // The fill value marks untouched entries. There is one entry more than the largest
            // case may use, so the entry after the result can be read in every case.
            std::vector<std::uint32_t> out(17, 0xEEEEEEEE);
            const std::uint32_t n = t->collectVariationKeys(out.data(), c.bytes);
            ASSERT_EQ(n, c.expected.size());
            EXPECT_EQ(std::vector<std::uint32_t>(out.begin(), out.begin() + n), c.expected);
            EXPECT_EQ(out[n], 0xEEEEEEEEu);
        }
    }
    ASSERT_TRUE(t->setShader(nullptr));
}

TEST_F(BlendMapTerrainDrawTest, OffsetProjectionBiasesTheProjectionsDepthRow) {
    ProbeShader* s = shader(shaderPlan({}));
    ASSERT_NE(s, nullptr);
    // With no offset the biased projection must equal the plain one to the bit.
    s->setOffsetProjection(0.0f);
    EXPECT_EQ(0, std::memcmp(s->plainViewProjection(), camera.viewProjection, 64));
    EXPECT_EQ(0, std::memcmp(s->biasedViewProjection(), camera.viewProjection, 64));
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "reversed depth" : "plain depth");
        camera.flags = reversed ? S_CAMERA::kReversedDepth : 0;
        s->setOffsetProjection(0.01f);
        float projection[16];
        std::memcpy(projection, camera.projection, 64);
        // 2 * 0.01 * 101 * 1 / 100 = 0.0202, added to element 14 of the projection and subtracted
        // when depth is reversed. The view is multiplied in afterwards, so the offset applies to
        // the projection and not to the finished product.
        const float shift = 2.0f * 0.01f * 101.0f * 1.0f / 100.0f;
        projection[14] += reversed ? -shift : shift;
        float expected[16];
        multiplyMatrix(expected, camera.view, projection);
        for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(s->biasedViewProjection()[i], expected[i]);
    }
}

TEST_F(BlendMapTerrainDrawTest, LayerPassDrawsTheFirstRangeBiasedWithDepthAndTheRestBlended) {
    CBlendMapTerrain* t = terrain(quadTerrain({0, 0x1000, 0x2000, 0x2000, 0x1000}, false));
    ProbeShader* s = shader(shaderPlan({0x1000, 0x2000}));
    ASSERT_TRUE(t && s);
    ASSERT_TRUE(t->setShader(s));
    CTerrainDisplayList* list = listOf(*t);
    ASSERT_NE(list, nullptr);
    // The offset pass sets the biased projection up (with the terrain's depth offset).
    t->drawOffsetPass(device, list);
    // The offset pass commits too, so its records are dropped to make the log start with the first
    // range of the main draw.
    s->log.clear();
    clearLog();
    t->draw(device, list, nullptr, nullptr);
    // Two passes of three ranges (variant 0: ranges o6..o10, 2 to 4).
    EXPECT_EQ(calls("DrawIndexedPrimitive").size(), 6u);
    ASSERT_EQ(s->log.size(), 6u);
    // Records 0 to 2 belong to the first pass and 3 to 5 to the layer pass, in the same range
    // order. In the layer pass range 0 writes depth with the biased projection and no blending;
    // the later ones blend with alpha test, without depth writes and with the plain projection.
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const CommitRecord& base = s->log[k];
        EXPECT_EQ(base.pass, 0u);
        EXPECT_FALSE(base.alphaTest);
        EXPECT_FALSE(base.biased);
        const CommitRecord& layer = s->log[3 + k];
        EXPECT_EQ(layer.pass, 1u);
        EXPECT_EQ(layer.depthWrite, k == 0);
        EXPECT_EQ(layer.alphaBlend, k != 0);
        EXPECT_EQ(layer.alphaTest, k != 0);
        EXPECT_EQ(layer.biased, k == 0);
        // Each pass's register table is the state manager's.
        EXPECT_EQ(base.layout, s->registerTable(0)->layout());
        EXPECT_EQ(layer.layout, s->registerTable(1)->layout());
    }
    EXPECT_TRUE(s->registerTableBuilt(0));
    EXPECT_TRUE(s->registerTableBuilt(1));
    // The draw takes its register table off the manager again when it ends.
    EXPECT_EQ(manager->registerLayout(), nullptr);

    // A main draw without an offset pass before it (the pre-pass target could not be pushed)
    // biases this frame's projection, not the last pass's.
    float moved[16];
    std::memcpy(moved, camera.viewProjection, sizeof moved);
    // One changed element is enough to tell this projection from the one the earlier passes used.
    moved[12] += 1.0f;
    manager->setWorldToProjection(moved);
    s->log.clear();
    t->draw(device, list, nullptr, nullptr);
    ASSERT_EQ(s->log.size(), 6u);
    // Record 3 is again the first range of the layer pass. The comparisons after it show that the
    // bias started from the moved projection and that the draw put that projection back on the
    // manager.
    EXPECT_TRUE(s->log[3].biased);
    EXPECT_EQ(0, std::memcmp(s->plainViewProjection(), moved, sizeof moved));
    EXPECT_EQ(0, std::memcmp(manager->worldToProjection(), moved, sizeof moved));
    manager->setWorldToProjection(camera.viewProjection);
    ASSERT_TRUE(t->setShader(nullptr));
}

TEST_F(BlendMapTerrainDrawTest, SecondMapsGoToT3AndT4ByWhichLayersHaveThem) {
    struct Case {
        const char* what;
        std::uint8_t flags0, flags1;
        bool physicallyBased;
        std::int32_t t3, t4;  // second texture index, -1 none
    };
    // Slot 3 is filled before slot 4: when only layer 1 has a second map, it goes to slot 3 and
    // slot 4 stays empty. A physically based shader takes both second textures even though neither
    // layer has the flag.
    const Case cases[] = {
        {"neither", 0, 0, false, -1, -1},       {"only layer 0", 1, 0, false, 4, -1},
        {"only layer 1", 0, 1, false, 5, -1},   {"both", 1, 1, false, 4, 5},
        {"physically based", 0, 0, true, 4, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        z64test::TerrainPlan plan = quadTerrain({0x1000}, false);
        plan.layers[0].flags = c.flags0;
        plan.layers[0].secondTexture = 4;
        plan.layers[1].flags = c.flags1;
        plan.layers[1].secondTexture = 5;
        CBlendMapTerrain* t = terrain(plan);
        ProbeShader* s = shader(shaderPlan({0x1000}));
        ASSERT_TRUE(t && s);
        const CDX9TexContext* set = t->layerTextures();
        ASSERT_TRUE(set && set->m_count == 6);
        s->setLayerTextures(t->layerTextures());
        s->setLayerTable(t->layers());
        // The terrain itself is plain in each case; the flag is set on the shader directly, since
        // no draw loop runs here to pass it on.
        s->setPhysicallyBased(c.physicallyBased);
        s->beginPass(0);
        s->setupRange(t->ranges()[0], t->materials()[0]);
        EXPECT_EQ(s->slot(0), set->m_textures[0]);
        EXPECT_EQ(s->slot(1), set->m_textures[1]);
        EXPECT_EQ(s->slot(3), c.t3 < 0 ? nullptr : set->m_textures[c.t3]);
        EXPECT_EQ(s->slot(4), c.t4 < 0 ? nullptr : set->m_textures[c.t4]);
        // The shader lives until TearDown, so it must not keep the texture set of this case's
        // terrain.
        s->setLayerTextures(nullptr);
    }
}

TEST_F(BlendMapTerrainDrawTest, CommitRoutesSlotsToUsagesByKindAndFlags) {
    // Each case's variation flags word; expected slot per usage sampler (-1 unbound).
    struct Case {
        std::uint32_t flags;
        bool physicallyBased;
        std::vector<std::int32_t> bound;  // slots routed, in slot order
    };
    const Case cases[] = {
        {0x0000, false, {0, 1, 5}},          {0x1000, false, {0, 1, 2, 5}},
        {0x1010, false, {0, 1, 2, 3, 5}},    {0x1110, false, {0, 1, 2, 3, 4, 5}},
        {0x2000, false, {0, 1, 5, 6}},       {0x2000, true, {0, 1, 3, 4, 5, 6, 7}},
        {0x3100, false, {0, 1, 3, 5, 6, 8}}, {0x4000, false, {0, 1, 5, 8}},
    };
    std::vector<std::uint32_t> keys;
    for (const Case& c : cases) keys.push_back(c.flags | 0x8);  // distinct keys, same flags
    ProbeShader* s = shader(shaderPlan(keys));
    ASSERT_NE(s, nullptr);
    S_DX9_GD_TEXTURE records[Shader::kSlots] = {};
    // Sampler of each slot's usage in the written file (slot 2 and 6 share usage 3).
    const std::int32_t samplerOfSlot[Shader::kSlots] = {0, 1, 2, 3, 4, 5, 2, 7, 8, -1};
    for (std::size_t n = 0; n < std::size(cases); ++n) {
        const Case& c = cases[n];
        SCOPED_TRACE(::testing::Message() << std::hex << c.flags << " pb " << c.physicallyBased);
        // Variations are chosen by index, which keeps the two cases with flags 0x2000 apart. The
        // offset of 2 skips the fixed variations at the start of the file.
        ASSERT_TRUE(s->selectVariationIndex(static_cast<std::uint32_t>(n + 2)));
        // The mask drops the extra bit 0x8 that was added to the keys.
        ASSERT_EQ(s->variationFlags(static_cast<std::uint32_t>(n + 2)) & 0x7110, c.flags);
        s->setPhysicallyBased(c.physicallyBased);
        // Bindings of the case before would otherwise be counted, as a slot that is not routed
        // leaves its sampler alone.
        for (std::uint32_t i = 0; i < 16; ++i) s->setTextureSlot(i, nullptr);
        // Every slot is filled, so the flags and the shader kind alone decide which ones are
        // bound.
        for (std::uint32_t i = 0; i < Shader::kSlots; ++i) s->setSlot(i, &records[i]);
        s->routeSlots();
        std::vector<std::int32_t> bound;
        for (std::int32_t slot = 0; slot < static_cast<std::int32_t>(Shader::kSlots); ++slot) {
            const std::int32_t sampler = samplerOfSlot[slot];
            if (sampler >= 0 &&
                s->textureSlot(static_cast<std::uint32_t>(sampler)) == &records[slot])
                bound.push_back(slot);
        }
        EXPECT_EQ(bound, c.bound);
    }
    // A usage the technique lacks is skipped.
    z64test::TerrainShaderPlan lacking = shaderPlan({0x1000});
    // Slot 0 is looked up by usage 1 and slot 1 by usage 2. Without usage 1, slot 0 stays unbound
    // while slot 1 still reaches sampler 1.
    lacking.usageSamplers[1] = -1;
    ProbeShader* without = shader(lacking);
    ASSERT_NE(without, nullptr);
    EXPECT_EQ(without->usageSampler(1), -1);
    EXPECT_EQ(without->usageSampler(2), 1);
    for (std::uint32_t i = 0; i < 16; ++i) without->setTextureSlot(i, nullptr);
    for (std::uint32_t i = 0; i < Shader::kSlots; ++i) without->setSlot(i, &records[i]);
    without->routeSlots();
    EXPECT_EQ(without->textureSlot(0), nullptr);
    EXPECT_EQ(without->textureSlot(1), &records[1]);
    // The records are locals and the shaders outlive them, so both the slots and the bindings are
    // emptied before the test ends.
    for (std::uint32_t i = 0; i < Shader::kSlots; ++i) {
        s->setSlot(i, nullptr);
        without->setSlot(i, nullptr);
    }
    for (std::uint32_t i = 0; i < 16; ++i) {
        s->setTextureSlot(i, nullptr);
        without->setTextureSlot(i, nullptr);
    }
}

TEST_F(BlendMapTerrainDrawTest, TexsizeSwapsLayerOnesScalesAndTheNormalMatrixIsOncePerDraw) {
    CBlendMapTerrain* t = terrain(quadTerrain({0x1000}, false));
    z64test::TerrainShaderPlan plan = shaderPlan({0x1000});
    plan.withNormalMatrix = true;
    ProbeShader* s = shader(plan);
    ASSERT_TRUE(t && s);
    // A scale by 2 with a translation, so that neither the matrix nor its inverse is the identity.
    const float matrix[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1};
    // Starts a new draw, after which the next commit computes the normal matrix; later commits of
    // the same draw reuse it.
    s->beginDraw(matrix);
    ASSERT_TRUE(s->activate());
    ASSERT_TRUE(s->setTechnique(0));
    s->setLayerTable(t->layers());
    s->beginPass(0);
    s->setupMaterial(t->materials()[0]);
    s->setupRange(t->ranges()[0], t->materials()[0]);
    ASSERT_TRUE(s->commit());
    const SShaderParamSlot* texsize0 = s->ownBlock()->slot(Shader::P_TEXSIZE0);
    // Layer 0 has scales 1 and 10, layer 1 has 2 and 11. The second pair is stored with v before
    // u, so the last two values are 11 and 2.
    const float expected0[4] = {1, 10, 11, 2};  // u0, v0, v1, u1
    for (int i = 0; i < 4; ++i) EXPECT_EQ(texsize0->value.f[i], expected0[i]);
    const SShaderParamSlot* bmsize = s->ownBlock()->slot(Shader::P_BMSIZE);
    EXPECT_EQ(bmsize->value.f[3], 4.0f);

    // Reads the camera at the time of the call, so the second call, made after the camera moved,
    // gives a different matrix.
    auto expectedNormal = [&](float* out) {
        float inverseView[16], inverseTerrain[16];
        invertAffine(inverseView, camera.view);
        invertAffine(inverseTerrain, matrix);
        multiplyMatrix(out, inverseView, inverseTerrain);
    };
    float first[16];
    expectedNormal(first);
    for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(s->normalMatrix()[i], first[i]);
    // A moved camera changes nothing until the next draw.
    const float eye[4] = {3, 8, 1, 1}, target[4] = {0, 0, 0, 1}, up[4] = {0, 1, 0, 0};
    camera.setup(eye, target, up, 0, 1.0f, 1.0f, 101.0f, 1.0f, 1.0f);
    // Commits again without beginDraw: the matrix must still be the one from the old camera
    // position.
    ASSERT_TRUE(s->commit());
    for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(s->normalMatrix()[i], first[i]);
    s->beginDraw(matrix);
    ASSERT_TRUE(s->commit());
    float second[16];
    expectedNormal(second);
    for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(s->normalMatrix()[i], second[i]);
    s->detachTextureSet();
}

TEST_F(BlendMapTerrainDrawTest, ADrawLeavesDeviceStatesAndReferencesAsItFoundThem) {
    z64test::TerrainPlan plan = quadTerrain({0, 0x1000, 0x2000, 0x2000}, false);
    plan.firstBlendTextures = z64test::v9tSingleTexture(1, 1);
    plan.secondBlendTextures = z64test::v9tSingleTexture(1, 1);
    plan.materialTextures = z64test::v9tSingleTexture(1, 1);
    for (z64test::TerrainRangeRecord& r : plan.ranges) r.flags = 0x0E;
    CBlendMapTerrain* t = terrain(plan);
    z64test::TerrainShaderPlan sp = shaderPlan({0x1000, 0x2000});
    // The name makes rtt2() true, as the assertion on the created shader confirms, so both passes
    // run with that kind of shader.
    sp.name = "TERRAIN_Rtt2";
    ProbeShader* s = shader(sp);
    ASSERT_TRUE(t && s);
    ASSERT_TRUE(s->rtt2());
    ASSERT_TRUE(t->setShader(s));
    CDX9Texture* caller = device->createTexture(4, 4, 1, 1, 0, 0);
    ASSERT_NE(caller, nullptr);
    CTerrainDisplayList* list = listOf(*t);
    ASSERT_NE(list, nullptr);

    // The states are set to distinctive values, and the two alpha blend switches differ from each
    // other, so a draw that falls back to fixed values or restores one switch from the other is
    // noticed.
    device->setAlphaTest(6, 77);
    device->setBlendMode(0x222200);
    setAlphaBlendEnableCached(device, 0, false);
    setAlphaBlendEnableCached(device, 1, true);
    device->setAlphaTestEnable(true);
    device->setZWriteEnable(false);
    // A copy, to be compared with the eye position in the manager's view block after each pass.
    const float eye[4] = {camera.eye[0], camera.eye[1], camera.eye[2], camera.eye[3]};
    // Counted after the shader is attached and before the first pass, so that a reference kept or
    // lost by a draw shows as a difference.
    const std::int32_t counts[] = {t->layerTextures()->getRefCount(),
                                   t->firstBlendTextures()->getRefCount(),
                                   t->secondBlendTextures()->getRefCount(),
                                   t->materialTextures()->getRefCount(), caller->getRefCount()};
    // Every check runs after each pass on its own, so a state left behind by the offset pass is
    // not hidden by the main draw.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        clearLog();
        // The frame's order: the offset pass (which takes the plain projection), then the draw.
        if (round == 0)
            t->drawOffsetPass(device, list);
        else
            t->draw(device, list, caller, caller);
        EXPECT_FALSE(calls("DrawIndexedPrimitive").empty());
        EXPECT_EQ(device->getCachedAlphaFunc(), 6u);
        EXPECT_EQ(device->getCachedAlphaRef(), 77u);
        EXPECT_EQ(device->getCachedBlend(), 0x222200u);
        EXPECT_EQ(device->getCachedAlphaBlendEnable(0), 0);
        EXPECT_EQ(device->getCachedAlphaBlendEnable(1), 1);
        EXPECT_EQ(device->getCachedAlphaTestEnable(), 1);
        EXPECT_EQ(device->getCachedZWriteEnable(), 0);
        EXPECT_EQ(0, std::memcmp(manager->worldToProjection(), camera.viewProjection, 64));
        const float* sceneEye = manager->block(CShaderStateManager::BLOCK_VIEW)
                                    ->slot(CShaderStateManager::V_EYE)
                                    ->value.f;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(sceneEye[i], eye[i]);
        EXPECT_EQ(manager->registerLayout(), nullptr);
        const std::int32_t after[] = {t->layerTextures()->getRefCount(),
                                      t->firstBlendTextures()->getRefCount(),
                                      t->secondBlendTextures()->getRefCount(),
                                      t->materialTextures()->getRefCount(), caller->getRefCount()};
        for (std::size_t i = 0; i < std::size(counts); ++i) EXPECT_EQ(after[i], counts[i]);
        // The shader was lent these sets for the pass; none of the pointers or texture slots may
        // remain once it returns.
        EXPECT_EQ(s->layerTextures(), nullptr);
        EXPECT_EQ(s->firstBlendTextures(), nullptr);
        EXPECT_EQ(s->materialTextures(), nullptr);
        EXPECT_EQ(s->callerTexture(0), nullptr);
        for (std::uint32_t i = 0; i < Shader::kSlots; ++i) EXPECT_EQ(s->slot(i), nullptr);
    }
    // This texture came straight from the device and is not in the held list, so the test releases
    // it.
    caller->release();
    ASSERT_TRUE(t->setShader(nullptr));
}

}  // namespace blend_map_terrain_draw_test
}  // namespace mgfx
