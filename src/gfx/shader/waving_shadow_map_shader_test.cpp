// The shadow-map form of the waving shader: the wave block it must find, the waving values it
// shares with the colour form, and its variation test.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "gfx/shader/shadow/shadow_mapper.h"
#include "gfx/shader/shader_classes.h"
#include "gfx/shader/shader_fixture_test_support.h"
#include "gfx/shader/shader_kind_factory.h"
#include "gfx/shader/standard_shader.h"
#include "testing/code_blob_writer.h"
#include "testing/shader_file_writer.h"

namespace mgfx {
namespace waving_shadow_map_test {

// One variation per key record; the vertex code declares "waTatt".
z64test::ShaderFilePlan keyedPlan(const std::vector<std::vector<std::uint32_t>>& keys) {
    z64test::ShaderFilePlan plan;
    plan.name = "waving_shadow";
    plan.vertexProfile = 32;
    plan.pixelProfile = 65568;
    plan.techniqueCount = 1;
    plan.vertexCode = {z64test::codeBlob(false, 3, 0, {{"waTatt", 2, 1, 3, 10, 1, 1, 4}})};
    plan.pixelCode = {z64test::codeBlob(true, 3, 0, {})};
    // The record size comes from the first key list alone, so all lists passed in must have the
    // same length: four keys give 16 bytes, two give 8.
    plan.variationBytes = static_cast<std::uint32_t>(4 * keys.front().size());
    for (const std::vector<std::uint32_t>& k : keys) {
        std::vector<std::uint8_t> bytes(4 * k.size());
        std::memcpy(bytes.data(), k.data(), bytes.size());
        plan.variations.push_back(bytes);
    }
    z64test::fillShaderTechniques(plan, std::vector<z64test::ShaderSamplerBinding>{});
    return plan;
}

// Shadow form keys: alpha, mapper kind, waving mode, material.
z64test::ShaderFilePlan shadowPlan() {
    // Each waving mode from 0 to 2 has a record with the material off, so a mode set as pending
    // key 2 finds a record that matches it by value; mode 2 also has one with the material on.
    return keyedPlan({{0, 1, 0, 0}, {0, 1, 1, 0}, {0, 1, 2, 0}, {0, 1, 2, 1}});
}
// Colour form keys: waving mode, material.
z64test::ShaderFilePlan colourPlan() { return keyedPlan({{0, 0}, {1, 0}, {2, 0}}); }

class WavingShadowMapTest : public testing::ShaderFixture {
protected:
    void SetUp() override {
        ShaderFixture::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so the rest has to
        // be skipped here by hand.
        if (HasFatalFailure()) return;
        mapper = createShadowMapper(1, &allocator);
        ASSERT_NE(mapper, nullptr);
        const float timer[4] = {0.25f, 2.5f, 3600.0f, 0.0f};
        manager->block(CShaderStateManager::BLOCK_GLOBAL)
            ->setValue(CShaderStateManager::G_TIMER, SHADER_PARAM_FLOAT4, timer);
    }
    void releaseExtras() override {
        // A count of 0 after release proves that the test held the last reference, so a shader
        // that kept a block without giving it back in its destructor would show up here. The
        // shaders must be gone before this runs.
        for (CShaderParameterBlock* b : blocks) EXPECT_EQ(b->release(), 0);
        if (mapper) {
            EXPECT_EQ(mapper->release(), 0);
        }
    }
    CWavingAnimationShadowMapShader* makeShadow(std::vector<CShaderParameterBlock*> given) {
        // The mapper's block is appended to the test's own, so with an empty list the shader still
        // gets a shadow block and what it lacks is the wave block.
        given.push_back(mapper->parameterBlock());
        return makeShader<CWavingAnimationShadowMapShader>(
            shadowPlan(), static_cast<std::uint32_t>(given.size()), given.data());
    }
    CShaderParameterBlock* keep(CShaderParameterBlock* b) {
        if (b) blocks.push_back(b);
        return b;
    }
    static std::vector<float> trunkTerms(const CShader* s) {
        const float* f = s->ownBlock()->slot(WAVING_TRUNK_TERMS)->value.f;
        return {f[0], f[1], f[2], f[3]};
    }

    CShadowMapper* mapper = nullptr;
    std::vector<CShaderParameterBlock*> blocks;
};

TEST_F(WavingShadowMapTest, NeverReadyWithoutAWaveBlockAmongItsBlocks) {
    EXPECT_EQ(makeShadow({}), nullptr);
    // A block built on another table does not count: isReady searches by the address of
    // kWavingWindTable.
    CShaderParameterBlock* other = keep(createParameterBlock(&allocator, &kHairShaderTable, 0));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(makeShadow({other}), nullptr);
    // A wave block anywhere among the blocks is found and kept.
    CShaderParameterBlock* wave = keep(createWaveBlock(&allocator));
    ASSERT_NE(wave, nullptr);
    CWavingAnimationShadowMapShader* s = makeShadow({other, wave});
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->waveBlock(), wave);
    EXPECT_EQ(wave->m_refCount, 3);  // the test's, the block slot's and the kept one
    // The waving defaults are written as in the colour form.
    const float* trunk = s->ownBlock()->slot(WAVING_TRUNK)->value.f;
    EXPECT_EQ(trunk[0], 1.0f);
    EXPECT_EQ(trunk[1], 0.3f);
    EXPECT_EQ(trunk[2], 0.01f);
    EXPECT_EQ(trunk[3], 1.0f);
}

TEST_F(WavingShadowMapTest, WritesTheColourFormsTrunkTermsFromTheSharedBlock) {
    CShaderParameterBlock* wave = keep(createWaveBlock(&allocator));
    ASSERT_NE(wave, nullptr);
    CWavingAnimationShader* colour = makeShader<CWavingAnimationShader>(colourPlan(), 1, &wave);
    CWavingAnimationShadowMapShader* shadow = makeShadow({wave});
    ASSERT_TRUE(colour && shadow);
    ASSERT_EQ(colour->waveBlock(), wave);
    const float cycle = 4.0f;
    ASSERT_TRUE(wave->setValue(WAVE_CYCLE, SHADER_PARAM_FLOAT, &cycle));
    const float trunk[4] = {2.0f, 0.3f, 0.02f, 1.5f};
    // The trunk setting lives in each shader's own block, not in the shared one, so both forms
    // must be given the same values before their terms can be compared.
    for (CShader* s : {static_cast<CShader*>(colour), static_cast<CShader*>(shadow)})
        ASSERT_TRUE(s->setParameterByName("waTrnk", SHADER_PARAM_FLOAT4, 1, trunk));
    // The same mode sits at key 0 in the colour form and at key 2 in the shadow form, after alpha
    // and mapper kind.
    colour->setPendingKey(0, WAVING_BOTH);
    shadow->setPendingKey(2, WAVING_BOTH);
    ASSERT_TRUE(colour->activate());
    colour->commit();  // advances the shared phase
    const float phase = wave->slot(WAVE_PHASE)->value.f[0];
    // Another time: the shadow form does not advance the phase, it reads the kept terms.
    const float later[4] = {0.75f, 9.0f, 3600.0f, 0.0f};
    // Terms worked out afresh from this timer would begin with frac(9 / 2) x 3600 + 0.75 / 2 =
    // 1800.375, so the 900.125 expected below shows that the earlier result was reused.
    manager->block(CShaderStateManager::BLOCK_GLOBAL)
        ->setValue(CShaderStateManager::G_TIMER, SHADER_PARAM_FLOAT4, later);
    shadow->commit();
    EXPECT_EQ(shadow->currentKey(2), WAVING_BOTH);
    EXPECT_EQ(wave->slot(WAVE_PHASE)->value.f[0], phase);
    EXPECT_EQ(trunkTerms(shadow), trunkTerms(colour));
    // frac(2.5 / 2) x 3600 + 0.25 / 2, 0.3, 0.02 / (2 x 1.5^2), 0.02 / (6 x 1.5^3)
    const std::vector<float> want = {900.125f, 0.3f, 0.02f / 4.5f, 0.02f / 20.25f};
    // Floats near 900 lie about 0.00006 apart, so a tolerance of 0.0001 allows little more than
    // one rounding step in the first term.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(trunkTerms(shadow)[i], want[i], 1e-4f) << i;
}

TEST_F(WavingShadowMapTest, ModeComesFromKeyTwo) {
    CShaderParameterBlock* wave = keep(createWaveBlock(&allocator));
    ASSERT_NE(wave, nullptr);
    CWavingAnimationShadowMapShader* s = makeShadow({wave});
    ASSERT_NE(s, nullptr);
    s->setPendingKey(2, WAVING_LEAVES_ONLY);
    // commit settles the pending variation before it computes the waves, so currentKey(2) already
    // holds the new mode when the trunk terms are written.
    s->commit();
    EXPECT_EQ(s->currentKey(2), WAVING_LEAVES_ONLY);
    EXPECT_EQ(trunkTerms(s), (std::vector<float>{0, 0, 0, 0}));
    s->setPendingKey(2, WAVING_TRUNK_ONLY);
    s->commit();
    // The second term is the trunk setting's own second value and does not depend on the timer, so
    // it tells reliably that the trunk is on.
    EXPECT_NE(trunkTerms(s)[1], 0.0f);  // the trunk default's 0.3
}

TEST_F(WavingShadowMapTest, AcceptsVariationsByTheShadowAndWavingKeys) {
    CShaderParameterBlock* wave = keep(createWaveBlock(&allocator));
    ASSERT_NE(wave, nullptr);
    CWavingAnimationShadowMapShader* s = makeShadow({wave});
    ASSERT_NE(s, nullptr);
    struct Case {
        const char* what;
        std::uint32_t record[4], pending[4];
        bool accepted;
    };
    // Keys 0 and 1 are judged by the base class, keys 2 and 3 by the override. Alpha and material
    // count only as zero or non-zero, so 1 matches 5 and 3 matches 1, while the mode compares by
    // value: 2 and 1 are both non-zero and still differ.
    const Case cases[] = {
        {"equal", {0, 1, 2, 0}, {0, 1, 2, 0}, true},
        {"alpha by truth", {1, 1, 2, 0}, {5, 1, 2, 0}, true},
        {"alpha off and on", {0, 1, 2, 0}, {1, 1, 2, 0}, false},
        {"mapper kinds differ", {0, 1, 2, 0}, {0, 2, 2, 0}, false},
        {"modes differ", {0, 1, 2, 0}, {0, 1, 1, 0}, false},
        {"material by truth", {0, 1, 2, 3}, {0, 1, 2, 1}, true},
        {"material off and on", {0, 1, 2, 0}, {0, 1, 2, 1}, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::uint8_t record[16], pending[16];
        std::memcpy(record, k.record, 16);
        std::memcpy(pending, k.pending, 16);
        EXPECT_EQ(s->acceptVariation(record, pending), k.accepted);
    }
}

}  // namespace waving_shadow_map_test
}  // namespace mgfx
