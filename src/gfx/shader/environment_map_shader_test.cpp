// The environment-map shaders: Fresnel terms from the refractive index, the environment texture
// with its scale key and stage, and the acceptance rules over both bases.
#include "gfx/shader/environment_map_shader.h"

#include <gtest/gtest.h>

#include <bit>

#include "gfx/shader/map_shader_test_support.h"

namespace mgfx::environment_map_shader_test {

using map_shader_test::expectAcceptance;
using map_shader_test::float4Constant;
using map_shader_test::Keys;
using map_shader_test::kSwitch;
using map_shader_test::mapPlan;
using map_shader_test::Vec4;
using Env = CStandardEnvMapShader;

class EnvironmentMapShaderTest : public map_shader_test::MapShaderTest {
protected:
    static void expectNear(const Vec4& got, const Vec4& want) {
        // The expected values are rounded to four decimals, so the tolerance covers that rounding:
        // 1/6 against 0.1667 is off by about 3.3e-5.
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 5e-5) << "component " << i;
    }
    // Goes through the public setter by name, so the block itself decides whether the index counts
    // as changed.
    void setIndex(CShader* s, const Vec4& n) {
        ASSERT_TRUE(s->setParameterByName("cRefIdx", SHADER_PARAM_FLOAT4, 1, n.data()));
    }
};

// What a technique declares here decides which slots count as used. "cRefl" and "cRefIdx" are left
// out, because the class reads them itself to work out "cRl", "cF0" and "rRefIdx".
const std::vector<z64test::BlobConstant> kFresnelConstants = {
    float4Constant("cF0", 0), float4Constant("rRefIdx", 1), float4Constant("cRl", 2),
    float4Constant("mW2E", 3, 3)};

// No test code calls isReady: the defaults must already be there when creation returns.
TEST_F(EnvironmentMapShaderTest, ReadyWritesTheDefaults) {
    Env* s = make<Env>(mapPlan({{0, 0, 0, 0}}, kFresnelConstants));
    ASSERT_NE(s, nullptr);
    const CShaderParameterBlock* b = s->ownBlock();
    EXPECT_EQ(vec(b, Env::kReflectionSlot), (Vec4{1, 1, 1, 1}));
    EXPECT_EQ(vec(b, Env::kRefractionSlot), (Vec4{1, 1, 1, 1}));
    EXPECT_EQ(vec(b, Env::kIndexSlot), (Vec4{1.4f, 1.4f, 1.4f, 1.0f}));
    EXPECT_EQ(vec(b, Env::kReflectivitySlot), (Vec4{1, 1, 1, 1}));
    // The addresses are compared, not the contents: the slot has to point at the shader's own
    // matrix, as three rows of four floats.
    EXPECT_EQ(b->slot(Env::kEnvMatrixSlot)->value.ref.data, s->envMatrix);
    EXPECT_EQ(b->slot(Env::kEnvMatrixSlot)->elementCount, 3);
    EXPECT_EQ(s->reflectivityScale, 1.0f);
    EXPECT_EQ(s->envTexture, nullptr);
}

TEST_F(EnvironmentMapShaderTest, FresnelTermsFromTheRefractiveIndex) {
    struct Case {
        const char* name;
        bool set;
        Vec4 index, f0, inverse;
    };
    // The w term for the per-channel case: three over the sum 1.5 + 2.0 + 1.2.
    const float w = 3.0f / 4.7f;
    // The cases run in order on one shader, so the default index must come first, before any other
    // is set. The last case has channels of 1.0, which alone would give 0 in "cF0"; the expected
    // 0.1667 = 0.4 / 2.4 shows that w was used, while the inverse still comes from the channels.
    const Case cases[] = {
        {"the default index",
         false,
         {},
         {0.1667f, 0.1667f, 0.1667f, 0.7143f},
         {0.7143f, 0.7143f, 0.7143f, 0.7143f}},
        {"w = 2",
         true,
         {1.4f, 1.4f, 1.4f, 2.0f},
         {1 / 3.0f, 1 / 3.0f, 1 / 3.0f, 0.5f},
         {0.7143f, 0.7143f, 0.7143f, 0.5f}},
        {"per channel",
         true,
         {1.5f, 2.0f, 1.2f, 1.0f},
         {0.2f, 1 / 3.0f, 0.2f / 2.2f, w},
         {1 / 1.5f, 0.5f, 1 / 1.2f, w}},
        {"w = 1.4",
         true,
         {1.0f, 1.0f, 1.0f, 1.4f},
         {0.1667f, 0.1667f, 0.1667f, 0.7143f},
         {1, 1, 1, 0.7143f}},
    };
    Env* s = make<Env>(mapPlan({{0, 0, 0, 0}}, kFresnelConstants));
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->activate());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.set) setIndex(s, c.index);
        EXPECT_TRUE(s->commit());
        expectNear(vec(s->ownBlock(), Env::kF0Slot), c.f0);
        expectNear(vec(s->ownBlock(), Env::kInverseIndexSlot), c.inverse);
    }
}

// Each case builds a shader that declares other constants. A slot that was not written still reads
// as zero, so a non-zero value shows that commit computed it.
TEST_F(EnvironmentMapShaderTest, TermsAreWrittenOnlyWhereTheTechniqueUsesThem) {
    struct Case {
        const char* name;
        std::vector<z64test::BlobConstant> constants;
        bool f0, inverse;
    };
    // The last case gets neither term, because the whole calculation depends on "cF0" being used.
    const Case cases[] = {
        {"both", {float4Constant("cF0", 0), float4Constant("rRefIdx", 1)}, true, true},
        {"cF0 alone", {float4Constant("cF0", 0)}, true, false},
        {"rRefIdx without cF0", {float4Constant("rRefIdx", 1)}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Env* s = make<Env>(mapPlan({{0, 0, 0, 0}}, c.constants));
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(s->activate());
        EXPECT_TRUE(s->commit());
        EXPECT_EQ(nonZero(s->ownBlock(), Env::kF0Slot), c.f0);
        EXPECT_EQ(nonZero(s->ownBlock(), Env::kInverseIndexSlot), c.inverse);
    }
}

// Plants a value in "cF0" that the formula would not give; as long as it survives a commit, the
// terms were not recomputed.
TEST_F(EnvironmentMapShaderTest, TheTermsAreRecomputedOnlyAfterTheIndexChanged) {
    Env* s = make<Env>(mapPlan({{0, 0, 0, 0}}, kFresnelConstants));
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->activate());
    EXPECT_TRUE(s->commit());
    const Vec4 mine = {9, 9, 9, 9};
    ASSERT_TRUE(s->setParameterByName("cF0", SHADER_PARAM_FLOAT4, 1, mine.data()));
    EXPECT_TRUE(s->commit());
    EXPECT_EQ(vec(s->ownBlock(), Env::kF0Slot), mine);
    // The same index again is no change either.
    setIndex(s, {1.4f, 1.4f, 1.4f, 1.0f});
    EXPECT_TRUE(s->commit());
    EXPECT_EQ(vec(s->ownBlock(), Env::kF0Slot), mine);
    // Only w differs from the stored index, which is enough to replace the planted value with 1/3
    // and 0.5.
    setIndex(s, {1.4f, 1.4f, 1.4f, 2.0f});
    EXPECT_TRUE(s->commit());
    expectNear(vec(s->ownBlock(), Env::kF0Slot), {1 / 3.0f, 1 / 3.0f, 1 / 3.0f, 0.5f});
}

// User values are stored as 32-bit words, so the float's bit pattern is stored and not its rounded
// number. The kind is the number under which the value is looked up.
z64test::V9tTagged userFloat(std::uint16_t kind, float value) {
    return {kind, {std::bit_cast<std::uint32_t>(value)}, 0};
}

// Swaps three textures on one shader and follows each through the whole chain: user value, scale,
// scale key, chosen variation, "cRl" and the bound stage.
TEST_F(EnvironmentMapShaderTest, TheTexturesUserValueGivesTheScaleAndItsKey) {
    // Texture 0 carries user value 0, texture 1 none, texture 2 only user value 3.
    CDX9TexContext* env = loadUserTextures({{userFloat(0, 0.25f)}, {}, {{3, {7}, 0}}});
    ASSERT_NE(env, nullptr);
    ASSERT_EQ(env->m_count, 3u);
    // The two variations differ in key 3 alone, the scale key over the standard shader, so the
    // index chosen tells directly whether the key was on.
    const std::vector<Keys> variations = {{0, 0, 0, 0}, {0, 0, 0, 1}};
    Env* s = make<Env>(mapPlan(variations, kFresnelConstants, {{6, 0, 2, -1, "sEnv"}}));
    ASSERT_NE(s, nullptr);
    // The 9.0 in w must never show up in "cRl", where the scale takes its place.
    const Vec4 reflection = {0.5f, 0.6f, 0.7f, 9.0f};
    ASSERT_TRUE(s->setParameterByName("cRefl", SHADER_PARAM_FLOAT4, 1, reflection.data()));
    ASSERT_TRUE(s->activate());
    struct Step {
        std::uint32_t texture;
        float scale;
        std::uint32_t variation;
    };
    // In order on one shader: each texture replaces the one before.
    const Step steps[] = {{0, 0.25f, 1}, {1, 1.0f, 0}, {0, 0.25f, 1}, {2, 1.0f, 0}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.texture);
        const S_DX9_GD_TEXTURE* texture = env->m_textures[step.texture];
        s->onSetParameter(6, texture, env);
        EXPECT_EQ(s->envTexture, texture);
        EXPECT_EQ(s->reflectivityScale, step.scale);
        EXPECT_EQ(s->envScaleKeyOn(), step.variation == 1);
        // The new variation is chosen at the commit and not when the texture is set, so the checks
        // on the block, the variation and the slot come after it.
        EXPECT_TRUE(s->commit());
        EXPECT_EQ(vec(s->ownBlock(), Env::kReflectivitySlot), (Vec4{0.5f, 0.6f, 0.7f, step.scale}));
        EXPECT_EQ(s->selectedIndex(6), step.variation);
        EXPECT_EQ(s->textureSlot(2), texture);
        // All three textures belong to one counted object. The shader adds a single reference to
        // the one already there, and replacing a texture must not let the count grow.
        EXPECT_EQ(env->getRefCount(), 2);
    }
    // An explicit scale lasts until the next texture.
    s->setReflectivityScale(0.75f);
    // No texture is set in between, so nothing overwrites the scale given by hand.
    EXPECT_TRUE(s->commit());
    EXPECT_EQ(vec(s->ownBlock(), Env::kReflectivitySlot)[3], 0.75f);
}

TEST_F(EnvironmentMapShaderTest, OtherTextureKindsChangeNothing) {
    // The second texture carries 2.0, so taking it by mistake would show in the scale.
    CDX9TexContext* env = loadUserTextures({{userFloat(0, 0.5f)}, {userFloat(0, 2.0f)}});
    ASSERT_NE(env, nullptr);
    Env* s = make<Env>(mapPlan({{0, 0, 0, 0}, {0, 0, 0, 1}}, kFresnelConstants,
                               {{6, 0, 2, -1, "sEnv"}, {5, 0, 3, -1, "sOther"}}));
    ASSERT_NE(s, nullptr);
    s->onSetParameter(6, env->m_textures[0], env);
    ASSERT_TRUE(s->activate());
    EXPECT_TRUE(s->commit());
    const Keys keys = current(s, 4);
    // Kind 5 has a sampler in this plan and kind 7 has none; both must be ignored, with no change
    // to the reference count and no variation asked for.
    s->onSetParameter(5, env->m_textures[1], env);
    s->onSetParameter(7, env->m_textures[1], env);
    EXPECT_EQ(s->envTexture, env->m_textures[0]);
    EXPECT_EQ(s->reflectivityScale, 0.5f);
    EXPECT_EQ(env->getRefCount(), 2);
    EXPECT_FALSE(s->status() & CShader::VARIATION_PENDING);
    EXPECT_TRUE(s->commit());
    EXPECT_EQ(current(s, 4), keys);
    EXPECT_EQ(s->textureSlot(2), env->m_textures[0]);
}

TEST_F(EnvironmentMapShaderTest, OverTheNormalMapShaderTheScaleIsKey6) {
    CDX9TexContext* env = loadUserTextures({{userFloat(0, 0.25f)}});
    ASSERT_NE(env, nullptr);
    // The four variations cover each combination of key 1 and key 6. Only the last has both, so
    // choosing it shows that the normal map and the environment scale were both taken into
    // account.
    const std::vector<Keys> variations = {
        {0, 0, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 1}, {0, 1, 0, 0, 0, 0, 1}};
    auto* s = make<CNormalMapEnvMapShader>(
        mapPlan(variations, kFresnelConstants, {{6, 0, 2, -1, "sEnv"}, {3, 0, 1, -1, "sNormal"}}));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(CNormalMapEnvMapShader::kScaleKey, 6u);
    s->onSetParameter(6, env->m_textures[0], env);
    hand(s, kSwitch, {{3, 0, 0}});
    ASSERT_TRUE(s->activate());
    EXPECT_TRUE(s->commit());
    EXPECT_EQ(current(s, 7), variations[3]);
    EXPECT_EQ(s->textureSlot(2), env->m_textures[0]);
    EXPECT_EQ(s->textureSlot(1), &records[0]);
}

// Each row gives two key lists and whether they may go together. The four refused rows each break
// a single key, 0 to 3 in turn, so a dropped comparison makes exactly one row fail.
TEST_F(EnvironmentMapShaderTest, AcceptanceOverTheStandardShader) {
    Env* s = make<Env>(mapPlan({{0, 0, 0, 0}}));
    ASSERT_NE(s, nullptr);
    expectAcceptance(s, {
                            {{1, 2, 0, 0}, {1, 2, 0, 0}, true},
                            {{1, 2, 3, 4}, {1, 2, 1, 1}, true},  // keys 2 and 3 by truth
                            {{0, 2, 0, 0}, {1, 2, 0, 0}, false},
                            {{1, 1, 0, 0}, {1, 2, 0, 0}, false},
                            {{1, 2, 1, 0}, {1, 2, 0, 0}, false},
                            {{1, 2, 0, 0}, {1, 2, 0, 1}, false},
                        });
}

TEST_F(EnvironmentMapShaderTest, AcceptanceOverTheNormalMapShader) {
    auto* s = make<CNormalMapEnvMapShader>(mapPlan({{0, 0, 0, 0, 0, 0, 0}}));
    ASSERT_NE(s, nullptr);
    // Key 1 is not symmetrical: the second row passes and the third, with the same lists swapped,
    // is refused. In the fourth row keys 2, 5 and 6 differ in value but agree on being non-zero.
    // The rows with 2 against 3 and 1 against 4 are refused although both sides are non-zero,
    // because keys 3 and 4 must be equal.
    expectAcceptance(s, {
                            {{1, 0, 0, 3, 4, 0, 0}, {1, 0, 0, 3, 4, 0, 0}, true},
                            {{1, 1, 0, 3, 4, 0, 0}, {1, 0, 0, 3, 4, 0, 0}, true},
                            {{1, 0, 0, 3, 4, 0, 0}, {1, 1, 0, 3, 4, 0, 0}, false},
                            {{1, 1, 2, 3, 4, 5, 6}, {1, 1, 1, 3, 4, 1, 1}, true},
                            {{2, 0, 0, 3, 4, 0, 0}, {1, 0, 0, 3, 4, 0, 0}, false},
                            {{1, 0, 1, 3, 4, 0, 0}, {1, 0, 0, 3, 4, 0, 0}, false},
                            {{1, 0, 0, 2, 4, 0, 0}, {1, 0, 0, 3, 4, 0, 0}, false},
                            {{1, 0, 0, 3, 1, 0, 0}, {1, 0, 0, 3, 4, 0, 0}, false},
                            {{1, 0, 0, 3, 4, 1, 0}, {1, 0, 0, 3, 4, 0, 0}, false},
                            {{1, 0, 0, 3, 4, 0, 0}, {1, 0, 0, 3, 4, 0, 1}, false},
                        });
}

}  // namespace mgfx::environment_map_shader_test
