// The cover terrain shader on a stand-in device: its variations and creation, the per-layer
// transforms and textures of a range, the material texture, alpha states and the shared
// stand-in textures.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <typeinfo>
#include <vector>

#include "gfx/shader/cover_terrain_test_support.h"

namespace mgfx {
namespace cover_terrain_shader_test {

using namespace cover_terrain_test_support;

// Draws ranges through a recording shader and compares what each commit saw with tables of
// expected values. Most tests follow the order a real draw needs: set the layer table and texture
// sets, activate, choose a technique, then setupRange and commit for each range, and detach at the
// end. The fixture supplies the device, allocator, material and the builders for shaders, layers
// and ranges. Because the shared textures are counted across the whole process, tests that check
// the holder count depend on earlier shaders having been dropped.
class CoverTerrainShaderTest : public CoverTerrainTest {};

// ---- Variations ------------------------------------------------------------------------------

TEST_F(CoverTerrainShaderTest, VariationsOfTheFileChooseWhatEachRangeDrawsWith) {
    // 'ordinary' and 'keyed' are the record indices expected after the fallback, so a file with
    // only one of the two keys has the same index in both.
    struct Case {
        const char* what;
        std::vector<std::uint32_t> keys;
        bool created;
        std::int32_t ordinary, keyed;
        bool missingBase;
    };
    // In "only keyed" the unknown key at record 0 pushes the keyed one to record 1, which shows
    // that the fallback takes the index found and not simply 0.
    const Case cases[] = {
        {"both", {z64test::kCoverOrdinaryKey, z64test::kCoverKeyedKey}, true, 0, 1, false},
        {"keyed first", {z64test::kCoverKeyedKey, z64test::kCoverOrdinaryKey}, true, 1, 0, false},
        {"only keyed", {0x12345678u, z64test::kCoverKeyedKey}, true, 1, 1, true},
        {"only ordinary", {z64test::kCoverOrdinaryKey}, true, 0, 0, false},
        {"no records", {}, true, 0, 0, false},
        {"neither", {0x10000000u, 0x30000000u}, false, -1, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        z64test::CoverShaderPlan plan;
        plan.keys = c.keys;
        RecordingCoverShader* s = shader(plan);
        ASSERT_EQ(s != nullptr, c.created);
        if (!s) {
            // Every shader of the earlier cases was dropped, so zero here means that the refused
            // shader gave back its memory and its hold on the shared textures.
            EXPECT_EQ(allocator.live(), 0);
            EXPECT_EQ(CCoverTerrainShader::sharedTextureHolders(), 0u);
            continue;
        }
        EXPECT_EQ(s->ordinaryVariation(), c.ordinary);
        EXPECT_EQ(s->keyedVariation(), c.keyed);
        EXPECT_EQ(s->missingBase(), c.missingBase);
        // Ranges keyed 256 take the keyed variation, all others the ordinary one.
        ASSERT_TRUE(s->activate());
        ASSERT_TRUE(s->setTechnique(0));
        // Key 7 shows that only 256 selects the keyed variation; other non-zero keys draw with the
        // ordinary one. The ranges name no layers, so nothing but the variation matters.
        for (const std::uint16_t key : {std::uint16_t{0}, std::uint16_t{256}, std::uint16_t{7}}) {
            s->setupRange(range(key, 0, {}), material);
            ASSERT_TRUE(s->commit());
        }
        s->detachTextureSet();
        ASSERT_EQ(s->commits.size(), 3u);
        // A file without records has no record index to compare, so for it the successful commits
        // are the whole check.
        if (!c.keys.empty()) {
            EXPECT_EQ(s->commits[0].variation, static_cast<std::uint32_t>(c.ordinary));
            EXPECT_EQ(s->commits[1].variation, static_cast<std::uint32_t>(c.keyed));
            EXPECT_EQ(s->commits[2].variation, static_cast<std::uint32_t>(c.ordinary));
        }
        // Needed before the next pass, since the "neither" case expects no live allocation and no
        // holder.
        drop(s);
    }
}

TEST_F(CoverTerrainShaderTest, FindVariationWithoutRecordsKnowsOnlyTheOrdinaryKey) {
    z64test::CoverShaderPlan plan;
    plan.keys = {};
    RecordingCoverShader* bare = shader(plan);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->findVariation(z64test::kCoverOrdinaryKey), 0);
    // findVariation reports what the file holds, without the fallback that isReady applies to
    // keyedVariation().
    EXPECT_EQ(bare->findVariation(z64test::kCoverKeyedKey), -1);

    // The keyed key appears at records 1 and 2, and the lower index must win. Key 1 is found at
    // record 0, so the search is not limited to the two keys the shader uses.
    plan.keys = {1, z64test::kCoverKeyedKey, z64test::kCoverKeyedKey};
    RecordingCoverShader* repeated = shader(plan);
    ASSERT_NE(repeated, nullptr);
    EXPECT_EQ(repeated->findVariation(z64test::kCoverKeyedKey), 1);
    EXPECT_EQ(repeated->findVariation(1), 0);
    // The stored ordinary index has fallen back to 1 here, yet the search itself still finds no
    // such key.
    EXPECT_EQ(repeated->findVariation(z64test::kCoverOrdinaryKey), -1);
}

TEST_F(CoverTerrainShaderTest, CreationFromAFileAndItsFailures) {
    const std::vector<std::uint8_t> bytes = z64test::coverShaderFile({});
    CByteArrayInputStream stream;
    stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
    CCoverTerrainShader* s = createCoverTerrainShaderFromFile(device, &stream, 0, nullptr,
                                                              &allocator, true, manager, nullptr);
    ASSERT_NE(s, nullptr);
    // The exact type matters: a file that names accessories would give a decorated shader, which
    // is a different class.
    EXPECT_EQ(typeid(*s), typeid(CCoverTerrainShader));
    EXPECT_EQ(s->keyedVariation(), 1);
    EXPECT_EQ(CCoverTerrainShader::sharedTextureHolders(), 1u);
    // A result of 0 shows that the creator handed over the only reference.
    EXPECT_EQ(s->release(), 0);

    // Every allocation failure leaves nothing behind.
    for (long n = 0;; ++n) {
        SCOPED_TRACE(n);
        z64test::FailingAllocator failing(n);
        // Sets the stream back to the start, because the attempt before has already read from it.
        stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
        CCoverTerrainShader* t = createCoverTerrainShaderFromFile(device, &stream, 0, nullptr,
                                                                  &failing, true, manager, nullptr);
        if (t != nullptr) {
            EXPECT_EQ(t->release(), 0);
            EXPECT_EQ(failing.live(), 0);
            break;
        }
        EXPECT_EQ(failing.live(), 0);
        // Covers the failures that come after the constructor has counted itself in: the
        // destructor must have taken that count back.
        EXPECT_EQ(CCoverTerrainShader::sharedTextureHolders(), 0u);
        // Stops the loop if creation never succeeds, which would otherwise run for ever.
        ASSERT_LT(n, 64);
    }
    // A truncated file.
    stream.setBuffer(bytes.data(), 0, 100);
    EXPECT_EQ(createCoverTerrainShaderFromFile(device, &stream, 0, nullptr, &allocator, true,
                                               manager, nullptr),
              nullptr);
}

// ---- Layers ----------------------------------------------------------------------------------

TEST_F(CoverTerrainShaderTest, RotationAndScalesGiveTheTransforms) {
    struct Case {
        std::uint8_t rotation;
        std::vector<float> u, v;
    };
    // With scales 2 and 3 each value shows which axis it came from. Rotation 3 uses the row (0, 1,
    // -1, 0): u = (0, 0, 2, 0), and v = (-3, 0, 0, 1), where the 1 is the shift for the negative
    // factor.
    const Case cases[] = {
        {0, {2, 0, 0, 0}, {0, 0, 3, 0}},
        {1, {0, 0, -2, 1}, {3, 0, 0, 0}},
        {2, {-2, 0, 0, 1}, {0, 0, -3, 1}},
        {3, {0, 0, 2, 0}, {-3, 0, 0, 1}},
    };
    RecordingCoverShader* s = shader();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->activate());
    ASSERT_TRUE(s->setTechnique(0));
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.rotation));
        // Both texture indices are -2, meaning none, so no set or shared texture is involved. The
        // shader keeps only the pointer to this array, so each pass must set its own table before
        // setupRange reads it.
        const S_TERRAIN_LAYER layers[1] = {layer(-2, -2, c.rotation, 2.0f, 3.0f)};
        s->setLayerTable(layers);
        s->setupRange(range(0, 0, {0}), material);
        ASSERT_TRUE(s->commit());
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(s->commits.back().u[i], c.u[i]) << i;
            EXPECT_FLOAT_EQ(s->commits.back().v[i], c.v[i]) << i;
        }
    }
    s->detachTextureSet();
}

TEST_F(CoverTerrainShaderTest, TheLastLayerOfARangeDecidesTexturesAndTransforms) {
    RecordingCoverShader* s = shader();
    CDX9TexContext* set = textures(3);
    ASSERT_TRUE(s && set);
    // The two layers differ in textures, rotation and scales, so anything left over from the first
    // one would show in the checks below.
    const S_TERRAIN_LAYER layers[2] = {layer(0, 1, 0, 5.0f, 5.0f), layer(2, 0, 2, 2.0f, 3.0f)};
    s->setLayerTable(layers);
    s->setLayerTextures(set);
    ASSERT_TRUE(s->activate());
    ASSERT_TRUE(s->setTechnique(0));
    s->setupRange(range(0, 0, {0, 1}), material);
    ASSERT_TRUE(s->commit());
    const CommitRecord& r = s->commits.back();
    EXPECT_EQ(r.base, set->m_textures[2]);
    EXPECT_EQ(r.second, set->m_textures[0]);
    // Layer 1 has rotation 2, which negates both axes: 2 becomes -2 in x for u, 3 becomes -3 in z
    // for v, and both are shifted by 1.
    EXPECT_EQ(four(r.u), (std::vector<float>{-2, 0, 0, 1}));
    EXPECT_EQ(four(r.v), (std::vector<float>{0, 0, -3, 1}));
    // The commit put them into the samplers of their usages (registers 0 and 1).
    EXPECT_EQ(s->textureSlot(0), set->m_textures[2]);
    EXPECT_EQ(s->textureSlot(1), set->m_textures[0]);
    // Detaching must clear both the shader's own pointers and the sampler slots, while the set
    // itself stays attached until it is replaced.
    s->detachTextureSet();
    EXPECT_EQ(s->baseTexture(), nullptr);
    EXPECT_EQ(s->textureSlot(0), nullptr);
    EXPECT_EQ(s->textureSlot(1), nullptr);
    s->setLayerTextures(nullptr);
}

TEST_F(CoverTerrainShaderTest, TextureIndicesPickFromTheSetOrTheSharedTextures) {
    struct Case {
        const char* what;
        std::int16_t base, second;
        bool onlyKeyed;  // the file lacks the ordinary variation: missing-base flag set
        int wantBase;    // index into the set; -1 none; -2 white
        int wantSecond;  // index into the set; -1 none; -3 flat normal
    };
    // The set holds two textures, so 3 and 5 lie past its end and must give none, not a shared
    // texture. The rows with second index -1 differ in the missing-base flag, which alone decides
    // between none and the flat normal.
    const Case cases[] = {
        {"both from the set", 1, 0, false, 1, 0},
        {"base past the set", 3, -1, false, -1, -1},
        {"base -1 is white", -1, -1, false, -2, -1},
        {"base -2 is none", -2, -2, false, -1, -1},
        {"second -1 with the missing-base flag", 0, -1, true, 0, -3},
        {"second -2 with the missing-base flag", 0, -2, true, 0, -1},
        {"second past the set", 0, 5, true, 0, -1},
    };
    CDX9TexContext* set = textures(2);
    ASSERT_NE(set, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        z64test::CoverShaderPlan plan;
        // Leaving out the ordinary key is what makes isReady set the missing-base flag; the other
        // cases use the plan's default keys.
        if (c.onlyKeyed) plan.keys = {z64test::kCoverKeyedKey};
        RecordingCoverShader* s = shader(plan);
        ASSERT_NE(s, nullptr);
        const S_TERRAIN_LAYER layers[1] = {layer(c.base, c.second)};
        s->setLayerTable(layers);
        s->setLayerTextures(set);
        ASSERT_TRUE(s->activate());
        ASSERT_TRUE(s->setTechnique(0));
        s->setupRange(range(0, 0, {0}), material);
        ASSERT_TRUE(s->commit());
        const CommitRecord& r = s->commits.back();
        // The expected pointers are fetched after the range was set up, because the shared
        // textures do not exist until a range has asked for them.
        const S_DX9_GD_TEXTURE* base = c.wantBase >= 0 ? set->m_textures[c.wantBase]
                                       : c.wantBase == -2
                                           ? CCoverTerrainShader::sharedWhiteTexture()
                                           : nullptr;
        const S_DX9_GD_TEXTURE* second = c.wantSecond >= 0 ? set->m_textures[c.wantSecond]
                                         : c.wantSecond == -3
                                             ? CCoverTerrainShader::sharedFlatNormalTexture()
                                             : nullptr;
        // Without this check, a white texture that could not be made would compare as null against
        // null and pass.
        if (c.wantBase == -2) {
            EXPECT_NE(base, nullptr);
        }
        if (c.wantSecond == -3) {
            EXPECT_NE(second, nullptr);
        }
        EXPECT_EQ(r.base, base);
        EXPECT_EQ(r.second, second);
        s->detachTextureSet();
        // Gives back the shader's reference to the set, which the following cases go on using.
        s->setLayerTextures(nullptr);
        drop(s);
    }
}

TEST_F(CoverTerrainShaderTest, TheMaterialTextureGoesToTheShaderAsKind17) {
    // Records each parameter notification, so the test sees the id, the texture and the set
    // exactly as a derived shader would receive them.
    struct Kind17Shader : RecordingCoverShader {
        void onSetParameter(std::uint32_t id, const void* value, void* resource) override {
            calls.push_back({id, value, resource});
        }
        struct Call {
            std::uint32_t id;
            const void* value;
            void* resource;
        };
        std::vector<Call> calls;
    };
    Kind17Shader* s = shader<Kind17Shader>();
    CDX9TexContext* set = textures(2);
    ASSERT_TRUE(s && set);
    ASSERT_TRUE(s->activate());
    ASSERT_TRUE(s->setTechnique(0));
    material.secondBlendIndex = 1;
    s->setupRange(range(0, 0, {}), material);  // no set attached: nothing passed
    EXPECT_TRUE(s->calls.empty());
    s->setMaterialTextures(set);
    s->setupRange(range(0, 0, {}), material);
    material.secondBlendIndex = -1;
    s->setupRange(range(0, 0, {}), material);  // a negative index: nothing passed
    // Three ranges were set up, but only the one with both a set and a non-negative index may
    // notify.
    ASSERT_EQ(s->calls.size(), 1u);
    EXPECT_EQ(s->calls[0].id, 17u);
    EXPECT_EQ(s->calls[0].value, set->m_textures[1]);
    EXPECT_EQ(s->calls[0].resource, set);
    // The last range had index -1, which leaves the texture chosen before it in place.
    EXPECT_EQ(s->materialTexture(), set->m_textures[1]);
    s->detachTextureSet();
    s->setMaterialTextures(nullptr);
}

// ---- Device states -------------------------------------------------------------------------

TEST_F(CoverTerrainShaderTest, RangesBlendByTheirFlagAndTheStatesComeBack) {
    struct Case {
        bool blend, test;
    };
    for (const Case c :
         {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        SCOPED_TRACE(::testing::Message() << c.blend << c.test);
        RecordingCoverShader* s = shader();
        ASSERT_NE(s, nullptr);
        // Set before activate, because these are the states it saves and detachTextureSet must
        // bring back.
        setAlphaBlendEnableCached(device, 0, c.blend);
        device->setAlphaTestEnable(c.test);
        ASSERT_TRUE(s->activate());
        EXPECT_EQ(device->getCachedAlphaBlendEnable(0), 0);
        EXPECT_EQ(device->getCachedAlphaTestEnable(), 0);
        ASSERT_TRUE(s->setTechnique(0));
        // 0x20 is the blend flag alone and 0xDF is every other bit, so the pair shows that no
        // other flag turns blending on.
        for (const std::uint8_t flags : {std::uint8_t{0x20}, std::uint8_t{0xDF}}) {
            // Switched on before each range to show that setupRange turns the alpha test off every
            // time and does not rely on activate having done so.
            device->setAlphaTestEnable(true);
            s->setupRange(range(0, flags, {}), material);
            ASSERT_TRUE(s->commit());
        }
        ASSERT_EQ(s->commits.size(), 2u);
        EXPECT_TRUE(s->commits[0].blend);
        EXPECT_EQ(s->commits[1].blend, c.blend);  // every flag but bit 5: the saved state
        EXPECT_FALSE(s->commits[0].alphaTest);
        EXPECT_FALSE(s->commits[1].alphaTest);
        s->detachTextureSet();
        // The ranges have changed both states since activate, so a match here comes from the
        // restore.
        EXPECT_EQ(device->getCachedAlphaBlendEnable(0) != 0, c.blend);
        EXPECT_EQ(device->getCachedAlphaTestEnable() != 0, c.test);
        drop(s);
    }
}

// ---- Shared textures ---------------------------------------------------------------------------

TEST_F(CoverTerrainShaderTest, SharedTexturesLiveWhileAnyCoverShaderHoldsThem) {
    auto pixelOf = [](const S_DX9_GD_TEXTURE* record) {
        auto* texture = static_cast<d3d9::IDirect3DTexture9*>(record->texture);
        d3d9::D3DLOCKED_RECT locked{};
        // Stays 0 if the lock fails, which matches neither expected pixel, so a failed read cannot
        // pass.
        std::uint32_t pixel = 0;
        if (d3d9::SUCCEEDED(texture->LockRect(0, &locked, nullptr, d3d9::D3DLOCK_READONLY)) &&
            locked.pBits) {
            std::memcpy(&pixel, locked.pBits, 4);
            texture->UnlockRect(0);
        }
        return pixel;
    };
    z64test::CoverShaderPlan onlyKeyed;
    // The flat normal is used only when the ordinary variation is missing, so every shader in this
    // test is built from such a file.
    onlyKeyed.keys = {z64test::kCoverKeyedKey};
    RecordingCoverShader* a = shader(onlyKeyed);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(CCoverTerrainShader::sharedTextureHolders(), 1u);
    EXPECT_EQ(CCoverTerrainShader::sharedWhiteTexture(), nullptr);  // made on first use
    // Index -1 for both textures asks for the white and the flat-normal one in a single range.
    const S_TERRAIN_LAYER layers[1] = {layer(-1, -1)};
    a->setLayerTable(layers);
    ASSERT_TRUE(a->activate());
    ASSERT_TRUE(a->setTechnique(0));
    a->setupRange(range(0, 0, {0}), material);
    ASSERT_TRUE(a->commit());
    const S_DX9_GD_TEXTURE* white = CCoverTerrainShader::sharedWhiteTexture();
    const S_DX9_GD_TEXTURE* flat = CCoverTerrainShader::sharedFlatNormalTexture();
    ASSERT_TRUE(white && flat);
    EXPECT_EQ(white->formatCode(), 1);
    EXPECT_EQ(white->width, 1);
    EXPECT_EQ(pixelOf(white), 0xFFFFFFFFu);
    EXPECT_EQ(pixelOf(flat), 0xFF8080FFu);
    a->detachTextureSet();

    // A second shader binds them; destroying the first leaves them alive.
    RecordingCoverShader* b = shader(onlyKeyed);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(CCoverTerrainShader::sharedTextureHolders(), 2u);
    b->setLayerTable(layers);
    ASSERT_TRUE(b->activate());
    ASSERT_TRUE(b->setTechnique(0));
    b->setupRange(range(0, 0, {0}), material);
    // Dropped after the second shader has picked up the shared textures but before it commits, so
    // its borrowed pointers must outlive the shader that first made them.
    drop(a);
    EXPECT_EQ(CCoverTerrainShader::sharedTextureHolders(), 1u);
    // The same address shows that the texture was kept, not freed and made again.
    EXPECT_EQ(CCoverTerrainShader::sharedWhiteTexture(), white);
    EXPECT_EQ(b->baseTexture(), white);
    ASSERT_TRUE(b->commit());
    EXPECT_EQ(pixelOf(b->secondTexture()), 0xFF8080FFu);
    b->detachTextureSet();

    // The last holder frees them; the next shader makes them again.
    d3d9::IDirect3DBaseTexture9* whiteObject = white->texture;
    d3d9::IDirect3DBaseTexture9* flatObject = flat->texture;
    whiteObject->AddRef();
    flatObject->AddRef();
    // The device holds a reference to each texture bound to a stage, which would keep the final
    // counts above zero.
    unbindStages();
    drop(b);
    EXPECT_EQ(CCoverTerrainShader::sharedTextureHolders(), 0u);
    EXPECT_EQ(CCoverTerrainShader::sharedWhiteTexture(), nullptr);
    EXPECT_EQ(CCoverTerrainShader::sharedFlatNormalTexture(), nullptr);
    // Only the test's own references are left.
    EXPECT_EQ(whiteObject->Release(), 0u);
    EXPECT_EQ(flatObject->Release(), 0u);
    RecordingCoverShader* c = shader(onlyKeyed);
    ASSERT_NE(c, nullptr);
    c->setLayerTable(layers);
    ASSERT_TRUE(c->activate());
    ASSERT_TRUE(c->setTechnique(0));
    c->setupRange(range(0, 0, {0}), material);
    // The pointers were reset when the textures were freed, so a new first use makes them again.
    EXPECT_NE(CCoverTerrainShader::sharedWhiteTexture(), nullptr);
    c->detachTextureSet();
}

}  // namespace cover_terrain_shader_test
}  // namespace mgfx
