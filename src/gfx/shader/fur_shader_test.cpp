// Shell fur: the shell values between root and tip, the fur utility shader's layer loop, its
// "Dir" and "BlendColor" accessories, the alpha threshold and the direction ring.
#include "gfx/shader/fur_shader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "gfx/device/device_resources.h"
#include "gfx/shader/shader_classes.h"
#include "gfx/shader/shader_fixture_test_support.h"
#include "testing/code_blob_writer.h"
#include "testing/shader_file_writer.h"

namespace mgfx {
namespace fur_shader_test {

// ---- Shell values ---------------------------------------------------------------------------

SFurParameterRecord furRecord(std::uint32_t shells, float k1, float k2) {
    // Zeroed first, so that fields the helper does not set have a known value. Biases k1 and k2 of
    // 0 leave both curves linear, and each colour component differs so that swapped components
    // would be noticed.
    SFurParameterRecord r{};
    const float a[4] = {0.2f, 0.4f, 0.6f, 0.8f}, b[4] = {1.0f, 0.8f, 0.6f, 0.4f};
    const float d[4] = {1, 2, 3, 4}, g[4] = {2, -1, 4, 8};
    for (int k = 0; k < 4; ++k) {
        r.baseColor[k] = a[k];
        r.tipColor[k] = b[k];
        r.tipSecondColor[k] = d[k];
        r.droop[k] = g[k];
    }
    r.shellCount = shells;
    r.length = 0.5f;
    r.firstBias = k1;
    r.secondBias = k2;
    return r;
}

TEST(FurShell, InterpolatesFromRootToTip) {
    struct Case {
        const char* what;
        std::uint32_t index;
        float color[4], second[4], offset[4];
    };
    // t = 0.25: colour 0.75 A + 0.25 B, second colour t D with alpha t; u = -(4 t^2 + 8 t) 0.5.
    // t = 1: the tip values; u = -6.
    const Case cases[] = {
        {"innermost of four",
         0,
         {0.4f, 0.5f, 0.6f, 0.7f},
         {0.25f, 0.5f, 0.75f, 0.25f},
         {-2.25f, 1.125f, 0.125f, 0.25f}},
        {"outermost of four", 3, {1.0f, 0.8f, 0.6f, 0.4f}, {1, 2, 3, 1}, {-12, 6, 0.5f, 1}},
    };
    // A shell's position is t = (index + 1) / count, so index 0 of 4 lies at 0.25 and not at the
    // root, and index 3 lies at exactly 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SFurShellRecord out{};
        ASSERT_TRUE(computeFurShell(out, c.index, furRecord(4, 0, 0)));
        for (int k = 0; k < 4; ++k) {
            EXPECT_FLOAT_EQ(out.color[k], c.color[k]) << k;
            EXPECT_FLOAT_EQ(out.secondColor[k], c.second[k]) << k;
            // The droop's last two values, 4 and 8, weigh t squared and t, and its first two scale
            // the result: at t = 0.25, u = -(0.25 + 2) * 0.5 = -1.125, so x = 2u = -2.25 and y =
            // -u = 1.125. The third component is t times the length, and the fourth is t itself.
            EXPECT_FLOAT_EQ(out.offset[k], c.offset[k]) << k;
        }
    }
}

TEST(FurShell, BiasesBendTheAlphaCurves) {
    // Alpha 0 at the root and 1 at the tip: the colour's alpha is the first bias curve.
    SFurParameterRecord fur = furRecord(100, 1.0f, -1.0f);
    // With these two ends the blend 0 * (1 - f) + 1 * f returns the curve value f itself, so the
    // bias can be read straight from the result.
    fur.baseColor[3] = 0.0f;
    fur.tipColor[3] = 1.0f;
    SFurShellRecord out{};
    ASSERT_TRUE(computeFurShell(out, 98, fur));  // t = 0.99
    // The curve is a power of t, so the ratio of the logarithms gives back its exponent. Bias 1
    // yields about 244.7, a very steep curve: 0.99 to that power is about 0.0855.
    EXPECT_NEAR(std::log(out.color[3]) / std::log(0.99f), 244.7f, 0.1f);
    EXPECT_NEAR(out.color[3], 0.0855f, 1e-4f);
    ASSERT_TRUE(computeFurShell(out, 49, fur));        // t = 0.5
    EXPECT_LT(out.color[3], 1e-30f);                   // the tip alpha only at the outermost shells
    // The opposite bias uses about the reciprocal exponent: 0.5 to the power 1 / 244.7 is about
    // 0.9972, so the value is close to 1 over nearly the whole length.
    EXPECT_NEAR(out.secondColor[3], 0.99717f, 1e-5f);  // k2 = -1 bends towards 1
    ASSERT_TRUE(computeFurShell(out, 99, fur));
    // One to any power is one, so the outermost shell meets the tip exactly whatever the bias.
    EXPECT_EQ(out.color[3], 1.0f);
    EXPECT_EQ(out.secondColor[3], 1.0f);
}

TEST(FurShell, OffsetWeightNeverFallsBelowTheFloorAndNoShellsWriteNothing) {
    const std::uint32_t counts[] = {50000, 200000, 1000000, 0xFFFFFFFFu};
    // 1 / 50000 is 2e-5 and stays as computed. 1 / 200000 would be 5e-6 and is raised to the floor
    // of 1e-5, as are the two larger counts.
    const float weights[] = {2e-5f, 1e-5f, 1e-5f, 1e-5f};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(counts[i]);
        SFurShellRecord out{};
        ASSERT_TRUE(computeFurShell(out, 0, furRecord(counts[i], 0, 0)));
        EXPECT_FLOAT_EQ(out.offset[3], weights[i]);
        // The floor applies to the weight alone. The distance along the fur keeps the unrounded t:
        // 0.5 / 200000 = 2.5e-6 for the second count.
        EXPECT_FLOAT_EQ(out.offset[2], 0.5f / static_cast<float>(counts[i]));
    }
    // Filling the record with 7 makes any write visible. A zeroed record could not tell "left
    // alone" from "set to zero".
    SFurShellRecord out;
    for (float& f : out.color) f = 7.0f;
    for (float& f : out.secondColor) f = 7.0f;
    for (float& f : out.offset) f = 7.0f;
    // A count of zero has no valid t, since it would be a division by zero. The function reports
    // failure and leaves the caller's record as it was, so callers must check the result before
    // using it.
    EXPECT_FALSE(computeFurShell(out, 0, furRecord(0, 0, 0)));
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(out.color[k], 7.0f);
        EXPECT_EQ(out.secondColor[k], 7.0f);
        EXPECT_EQ(out.offset[k], 7.0f);
    }
}

TEST(FurShaderTables, NamesTypesAndStages) {
    struct Row {
        const char* name;
        std::uint8_t flags, type;
        std::uint16_t count;
    };
    constexpr std::uint8_t V = SHADER_PARAM_VERTEX, P = SHADER_PARAM_PIXEL, VP = V | P;
    // The position of a row is the parameter index it must have, so the rows cannot be reordered
    // freely. Flags of 0 mark a value that neither stage receives directly; the end colours, for
    // instance, feed the per-layer values instead.
    const std::vector<Row> fur = {
        {"vTF", V, SHADER_PARAM_FLOAT3, 0},     {"vOmega", V, SHADER_PARAM_FLOAT4, 0},
        {"vASp", VP, SHADER_PARAM_FLOAT2, 0},   {"FurUV", P, SHADER_PARAM_FLOAT, 0},
        {"EndDif", 0, SHADER_PARAM_FLOAT4, 0},  {"EndAmb", 0, SHADER_PARAM_FLOAT4, 0},
        {"lLen", 0, SHADER_PARAM_FLOAT, 0},     {"nLayer", 0, SHADER_PARAM_INT, 0},
        {"RoC", 0, SHADER_PARAM_FLOAT2, 0},     {"Offset", 0, SHADER_PARAM_FLOAT4, 0},
        {"vOfSc", VP, SHADER_PARAM_FLOAT4, 0},  {"curDif", VP, SHADER_PARAM_FLOAT4, 0},
        {"curSpc", VP, SHADER_PARAM_FLOAT4, 0}, {"curAmb", VP, SHADER_PARAM_FLOAT4, 0},
    };
    const std::vector<Row> pore = {
        {"furEm", P, SHADER_PARAM_FLOAT, 0},      {"furRt", 0, SHADER_PARAM_FLOAT4, 0},
        {"furEnd", 0, SHADER_PARAM_FLOAT4, 0},    {"PoreSc", 0, SHADER_PARAM_FLOAT, 0},
        {"PoreIndSR", 0, SHADER_PARAM_FLOAT3, 0}, {"PoreIndT", 0, SHADER_PARAM_FLOAT2, 0},
        {"mIndPore", P, SHADER_PARAM_FLOAT3, 2},  {"lLen", 0, SHADER_PARAM_FLOAT, 0},
        {"nLayer", 0, SHADER_PARAM_INT, 0},       {"bEqInt", 0, SHADER_PARAM_INT, 0},
        {"RoC", 0, SHADER_PARAM_FLOAT2, 0},       {"vFur", V, SHADER_PARAM_FLOAT2, 0},
    };
    const struct {
        const SShaderParamTable* table;
        const std::vector<Row>* rows;
    } tables[] = {{CFurUtilShader::ownParameterTable(), &fur},
                  {CPoreFurShader::ownParameterTable(), &pore}};
    for (const auto& t : tables) {
        for (std::size_t i = 0; i < t.rows->size(); ++i) {
            const Row& row = (*t.rows)[i];
            SCOPED_TRACE(row.name);
            // The index counts through the whole chain of tables, base class first. A name
            // inserted into the base table would shift all the indices of the derived one.
            ASSERT_EQ(findShaderParameterIndex(t.table, row.name), static_cast<std::int32_t>(i));
            const SShaderParamTable* owner = t.table;
            while (owner->base > i) owner = owner->parent;
            // The walk above stops at the table that holds the index, and subtracting its base
            // gives the local position. With four inherited names, index 6 is entry 2 of the
            // utility table, "lLen", while index 2 is found in the parent.
            const SShaderParamDesc& d = owner->params[i - owner->base];
            EXPECT_EQ(d.flags, row.flags);
            EXPECT_EQ(d.type, row.type);
            EXPECT_EQ(d.count, row.count);
        }
    }
    // The utility shader's ten names follow its base's four.
    EXPECT_EQ(kFurUtilShaderTable.parent, CFurShader::ownParameterTable());
    // The size of a block includes the slots of the parent tables, so the two sizes differ by
    // exactly the ten slots the derived class adds.
    EXPECT_EQ(CShaderParameterBlock::bytesFor(&kFurUtilShaderTable),
              CShaderParameterBlock::bytesFor(&kFurShaderTable) + 10 * sizeof(SShaderParamSlot));
}

// ---- The fur utility shader -----------------------------------------------------------------

constexpr std::int16_t kDirectionSampler = 3;

// Techniques over one vertex code declaring the per-layer values at c20..c23; every technique
// binds texture kind 129 to sampler 3.
z64test::ShaderFilePlan furPlan(std::uint32_t techniques,
                                const std::vector<z64test::ShaderAccessory>& accessories = {}) {
    z64test::ShaderFilePlan plan;
    plan.name = "fur";
    plan.vertexProfile = 32;
    plan.pixelProfile = 65568;
    plan.techniqueCount = techniques;
    plan.vertexCode = {z64test::codeBlob(false, 3, 0,
                                         {{"vOfSc", 2, 1, 3, 20, 1, 1, 4},
                                          {"curDif", 2, 1, 3, 21, 1, 1, 4},
                                          {"curSpc", 2, 1, 3, 22, 1, 1, 4},
                                          {"curAmb", 2, 1, 3, 23, 1, 1, 4}})};
    // The pixel code declares no constants, so the register checks in these tests look at the
    // vertex side alone.
    plan.pixelCode = {z64test::codeBlob(true, 3, 0, {})};
    plan.accessories = accessories;
    z64test::fillShaderTechniques(
        plan, std::vector<z64test::ShaderSamplerBinding>{{129, 0, kDirectionSampler, -1, "sDir"}});
    return plan;
}

// The settings are found by name and not by position: one of the cases below lists "DrawBase"
// before "Type" and works the same way.
z64test::ShaderAccessory dirAccessory(std::vector<std::pair<std::string, std::uint32_t>> settings) {
    return {"Dir", 0, std::move(settings)};
}

class FurUtilTest : public testing::ShaderFixture {
protected:
    void SetUp() override {
        ShaderFixture::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so it has to be
        // asked for here before going on with a half-built fixture.
        if (HasFatalFailure()) return;
        // This has to come before a test makes its shader, because the accessory records are
        // evaluated during creation.
        registerFurAccessories();
    }
    void releaseExtras() override {
        // The threshold is set through a free function and not on a shader, so it would outlive
        // the test and change the depth and stencil writes of later ones.
        setFurAlphaThreshold(0.0f);
        if (ring) {
            // A count of 0 proves that the test held the last reference, so no shader has kept the
            // ring.
            EXPECT_EQ(ring->release(), 0);
        }
        ring = nullptr;
        // The textures go after the ring, because a ring holds a reference to each of its entries.
        // In the reverse order these releases would not return 0.
        for (CDX9Texture* t : textures) EXPECT_EQ(t->release(), 0);
        textures.clear();
    }

    CFurUtilShader* make(std::uint32_t techniques,
                         const std::vector<z64test::ShaderAccessory>& accessories = {}) {
        return makeShader<CFurUtilShader>(furPlan(techniques, accessories));
    }
    // The pointer leads into the live block, so what it shows changes with the next commit.
    // Comparisons belong between the commit of a layer and that of the next.
    static const float* value(const CShader* s, std::uint32_t slot) {
        return s->ownBlock()->slot(slot)->value.f;
    }
    static void set4(CShaderParameterBlock* block, std::uint32_t slot, float x, float y, float z,
                     float w) {
        const float v[4] = {x, y, z, w};
        ASSERT_TRUE(block->setValue(slot, SHADER_PARAM_FLOAT4, v));
    }
    CShaderParameterBlock* material() const {
        return manager->block(CShaderStateManager::BLOCK_MATERIAL);
    }
    // Sets the layer and commits it; false when the layer is refused.
    static bool drawLayer(CShader* s, std::int32_t layer) {
        if (!s->setTechnique(layer)) return false;
        EXPECT_TRUE(s->commit());
        s->clearTechnique();
        return true;
    }

    std::vector<CDX9Texture*> textures;
    // The test's own reference, released in releaseExtras. A shader given the ring takes a second
    // one of its own.
    CFurDirectionRing* ring = nullptr;
};

TEST_F(FurUtilTest, StartValuesDrawTwelveShellsFromRootToTip) {
    CFurUtilShader* s = make(1);
    ASSERT_NE(s, nullptr);
    EXPECT_NE(s->status() & CShader::ITEM_MAJOR, 0u);
    EXPECT_TRUE(s->query());
    EXPECT_EQ(s->directionPass(), -1);
    EXPECT_EQ(s->basePass(), -1);
    EXPECT_EQ(s->firstShell(), 0);
    EXPECT_FALSE(s->blendColorEnabled());
    const float tf[3] = {0.0f, -0.4f, 0.0f}, omega[4] = {0, 0, 0, 1};
    const float endDif[4] = {1, 1, 1, 0}, endAmb[4] = {1, 1, 1, 1};
    const float offset[4] = {0.405105f, 0.868689f, 1.0f, 0.4f};
    for (int k = 0; k < 4; ++k) {
        // FUR_TF is a three-float value, so its fourth float is not part of the comparison.
        if (k < 3) {
            EXPECT_EQ(value(s, CFurShader::FUR_TF)[k], tf[k]);
        }
        EXPECT_EQ(value(s, CFurShader::FUR_OMEGA)[k], omega[k]);
        EXPECT_EQ(value(s, CFurUtilShader::FUR_END_DIF)[k], endDif[k]);
        EXPECT_EQ(value(s, CFurUtilShader::FUR_END_AMB)[k], endAmb[k]);
        EXPECT_EQ(value(s, CFurUtilShader::FUR_OFFSET)[k], offset[k]);
    }
    EXPECT_EQ(value(s, CFurUtilShader::FUR_LENGTH)[0], 1.0f);
    EXPECT_EQ(s->ownBlock()->slot(CFurUtilShader::FUR_LAYERS)->value.i[0], 12);
    EXPECT_EQ(value(s, CFurUtilShader::FUR_ROC)[0], 0.44f);
    EXPECT_EQ(value(s, CFurUtilShader::FUR_ROC)[1], 0.0f);

    // The alpha of 0.7 has no match among the other components, which shows below that the shells
    // scale the colour but pass this alpha through.
    set4(material(), CShaderStateManager::M_SPEC, 0.5f, 0.5f, 0.5f, 0.7f);
    const std::uint64_t layersBit = std::uint64_t{1} << CFurUtilShader::FUR_LAYERS;
    ASSERT_NE(s->ownBlock()->m_dirty & layersBit, 0u);
    EXPECT_EQ(s->getTechniqueCount(), 65535u);
    EXPECT_EQ(s->ownBlock()->m_dirty & layersBit, 0u);
    ASSERT_TRUE(s->activate());
    std::int32_t layer = 0;
    for (; layer < 100 && s->setTechnique(layer); ++layer) {
        SCOPED_TRACE(layer);
        EXPECT_EQ(s->technique(), 0);
        ASSERT_TRUE(s->commit());
        const float* o = value(s, CFurUtilShader::FUR_OFFSET_SCALE);
        // Layer 0 is already one step away from the root, at 1/12, and layer 11 lies at the tip.
        // Layer 5, with t = 0.5, gets half of the specular colour: 0.25.
        const float t = static_cast<float>(layer + 1) / 12.0f;
        EXPECT_FLOAT_EQ(o[2], t);  // length 1
        EXPECT_FLOAT_EQ(o[3], t);
        // The second colour's alpha (t with k2 = 0) scales the specular colour.
        EXPECT_FLOAT_EQ(value(s, CFurUtilShader::FUR_CUR_SPC)[0], 0.5f * t);
        EXPECT_EQ(value(s, CFurUtilShader::FUR_CUR_SPC)[3], 0.7f);
        s->clearTechnique();
    }
    EXPECT_EQ(layer, 12);
    EXPECT_FALSE(s->setTechnique(-1));
    // The outermost shell took the tip values, and they reached the vertex registers.
    const float* regs = d3d()->vertexConstantsF();
    // The start offset's last two values are 1 and 0.4, so at t = 1 and length 1 the droop factor
    // is -(1 + 0.4) = -1.4. It multiplies the first two values, and the remaining two components
    // are both t.
    const float tipOffset[4] = {-0.405105f * 1.4f, -0.868689f * 1.4f, 1, 1};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(value(s, CFurUtilShader::FUR_CUR_DIF)[k], endDif[k]);
        EXPECT_EQ(value(s, CFurUtilShader::FUR_CUR_AMB)[k], endAmb[k]);
        EXPECT_FLOAT_EQ(regs[20 * 4 + k], tipOffset[k]);
        // The diffuse and ambient registers are compared exactly, since the blend at t = 1 has to
        // deliver the tip colours without rounding.
        EXPECT_EQ(regs[21 * 4 + k], endDif[k]);
        EXPECT_EQ(regs[23 * 4 + k], endAmb[k]);
    }
    s->endItem();
}

TEST_F(FurUtilTest, DirectionAccessoryPlacesPassesInFrontOfTheShells) {
    struct Case {
        const char* what;
        std::vector<z64test::ShaderAccessory> accessories;
        std::int32_t direction, base, first;
    };
    // The expected numbers follow from counting: Type 2 claims layer 0 for the direction pass, a
    // non-zero DrawBase claims the next free layer, and the shells start after them. With Type 1
    // there is no direction pass, so the base pass moves up to layer 0.
    const Case cases[] = {
        {"no Dir", {}, -1, -1, 0},
        {"Type 2 with DrawBase", {dirAccessory({{"Type", 2}, {"DrawBase", 1}})}, 0, 1, 2},
        {"Type 2 without DrawBase", {dirAccessory({{"Type", 2}, {"DrawBase", 0}})}, 0, -1, 1},
        {"Type 1 with DrawBase", {dirAccessory({{"DrawBase", 3}, {"Type", 1}})}, -1, 0, 1},
        {"Type 0 without DrawBase", {dirAccessory({{"Type", 0}, {"DrawBase", 0}})}, -1, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFurUtilShader* s = make(3, c.accessories);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->directionPass(), c.direction);
        EXPECT_EQ(s->basePass(), c.base);
        EXPECT_EQ(s->firstShell(), c.first);
        ASSERT_TRUE(s->activate());
        s->getTechniqueCount();
        std::int32_t layer = 0;
        for (; layer < 100 && s->setTechnique(layer); ++layer) {
            // The passes in front use the technique with their own number and all shells share the
            // one after them. With first = 2, layers 0, 1, 2, 3 use techniques 0, 1, 2, 2, which
            // is why the shader is made with three techniques.
            EXPECT_EQ(s->technique(), layer < c.first ? layer : c.first) << layer;
            EXPECT_EQ(s->requestedLayer(), layer);
            ASSERT_TRUE(s->commit());
            // The first shell layer is shell 0, the last one the outermost.
            const float w = value(s, CFurUtilShader::FUR_OFFSET_SCALE)[3];
            // The weight is still at its start value of 0 while the passes in front are drawn, as
            // they compute no shell. The first shell then has to give 1/12 whatever its layer
            // number, so the passes must be subtracted first.
            if (layer == c.first) {
                EXPECT_FLOAT_EQ(w, 1.0f / 12.0f);
            } else if (layer < c.first) {
                EXPECT_EQ(w, 0.0f);
            }
            s->clearTechnique();
        }
        // The passes come on top of the shells and do not use up any: with first = 2, layers 0 to
        // 13 are accepted.
        EXPECT_EQ(layer, c.first + 12);
        EXPECT_EQ(value(s, CFurUtilShader::FUR_OFFSET_SCALE)[3], 1.0f);
        s->endItem();
    }
    // A record without either setting fails the creation.
    EXPECT_EQ(make(3, {dirAccessory({{"Type", 2}})}), nullptr);
    EXPECT_EQ(make(3, {dirAccessory({{"DrawBase", 1}})}), nullptr);
    // Both settings are required, so an empty record fails just as one with a single setting does.
    EXPECT_EQ(make(3, {dirAccessory({})}), nullptr);
}

TEST_F(FurUtilTest, BelowOneLayerNoShellIsDrawn) {
    for (std::int32_t layers : {0, -5}) {
        for (std::int32_t first : {0, 2}) {
            SCOPED_TRACE(std::to_string(layers) + " layers, first shell " + std::to_string(first));
            CFurUtilShader* s =
                first ? make(3, {dirAccessory({{"Type", 2}, {"DrawBase", 1}})}) : make(1);
            ASSERT_NE(s, nullptr);
            ASSERT_TRUE(
                s->ownBlock()->setValue(CFurUtilShader::FUR_LAYERS, SHADER_PARAM_INT, &layers));
            ASSERT_TRUE(s->activate());
            s->getTechniqueCount();
            std::int32_t layer = 0;
            while (layer < 100 && drawLayer(s, layer)) ++layer;
            EXPECT_EQ(layer, first);  // the direction and base passes only
            // The offset weight still has its start value of 0, which shows that neither of the
            // passes in front computed a shell.
            EXPECT_EQ(value(s, CFurUtilShader::FUR_OFFSET_SCALE)[3], 0.0f);
            s->endItem();
        }
    }
    // "nLayer" dropping to 0 between the layer and its commit: still no shell computed.
    CFurUtilShader* s = make(1);
    ASSERT_NE(s, nullptr);
    // Blending is off beforehand, so the last check can tell whether the commit touched it. A
    // commit that does draw a shell turns it on.
    setAlphaBlendEnableCached(device, 0, false);
    ASSERT_TRUE(s->activate());
    // The layer is accepted here because the count is still the default 12. The value set
    // afterwards is what the commit finds.
    ASSERT_TRUE(s->setTechnique(0));
    const std::int32_t zero = 0;
    ASSERT_TRUE(s->ownBlock()->setValue(CFurUtilShader::FUR_LAYERS, SHADER_PARAM_INT, &zero));
    // The commit still succeeds; it skips the shell computation and the blending change, and the
    // per-layer values stay at zero.
    ASSERT_TRUE(s->commit());
    for (int k = 0; k < 4; ++k) EXPECT_EQ(value(s, CFurUtilShader::FUR_OFFSET_SCALE)[k], 0.0f);
    EXPECT_EQ(device->getCachedAlphaBlendEnable(0), 0u);  // no shell: blending untouched
}

TEST_F(FurUtilTest, BlendColorMultipliesTheTipColours) {
    const float blend[4] = {0.5f, 0.25f, 1.0f, 0.5f};
    manager->setDrawStateColor(blend);
    for (bool withBlend : {false, true}) {
        SCOPED_TRACE(withBlend);
        // An accessory with another name is accepted by the creation and has no effect on
        // blending, so the first round serves as the comparison.
        CFurUtilShader* s =
            withBlend ? make(1, {{"BlendColor", 0, {}}}) : make(1, {{"Other", 0, {}}});
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->blendColorEnabled(), withBlend);
        set4(s->ownBlock(), CFurUtilShader::FUR_END_DIF, 0.8f, 0.4f, 0.2f, 1.0f);
        set4(s->ownBlock(), CFurUtilShader::FUR_END_AMB, 0.2f, 0.4f, 0.6f, 0.8f);
        ASSERT_TRUE(s->activate());
        s->getTechniqueCount();
        ASSERT_TRUE(drawLayer(s, 0));
        // Drawing layer 0 first shows that the blend colour does not pile up: each layer has to
        // start again from the unblended end colours. At layer 11, t is 1 and the result is the
        // end colour times the blend, for example 0.8 * 0.5 = 0.4 for diffuse red.
        ASSERT_TRUE(drawLayer(s, 11));
        // The last ambient value is 1.0 although 0.8 was set above, because that component carries
        // the second bias curve, which is 1 at the tip.
        const float dif[4] = {0.8f, 0.4f, 0.2f, 1.0f}, amb[4] = {0.2f, 0.4f, 0.6f, 1.0f};
        for (int k = 0; k < 4; ++k) {
            const float f = withBlend ? blend[k] : 1.0f;
            EXPECT_FLOAT_EQ(value(s, CFurUtilShader::FUR_CUR_DIF)[k], dif[k] * f) << k;
            // The second colour's alpha is the bias curve, not a colour.
            EXPECT_FLOAT_EQ(value(s, CFurUtilShader::FUR_CUR_AMB)[k], k < 3 ? amb[k] * f : 1.0f)
                << k;
        }
        s->endItem();
    }
}

TEST_F(FurUtilTest, AlphaThresholdHidesFaintShellsFromDepthAndStencil) {
    CFurUtilShader* s = make(1);
    ASSERT_NE(s, nullptr);
    // Root alpha 0, tip alpha 1: the shells' alpha grows from about 0 to 1.
    set4(material(), CShaderStateManager::M_DIFF, 1, 1, 1, 0);
    set4(s->ownBlock(), CFurUtilShader::FUR_END_DIF, 1, 1, 1, 1);
    setAlphaBlendEnableCached(device, 0, false);
    device->setZWriteEnable(true);
    // A mask other than full or zero shows that the shader brings back the caller's value and does
    // not write a default of its own.
    device->setStencilWriteMask(0x0F);
    // The mask is asked from the Direct3D device itself, so a skipped or missing state change
    // cannot hide behind a cached value.
    const auto stencilMask = [this] {
        d3d9::DWORD mask = 0;
        d3d()->GetRenderState(d3d9::D3DRS_STENCILWRITEMASK, &mask);
        return mask;
    };
    ASSERT_TRUE(s->activate());
    for (float threshold : {0.0f, 0.5f}) {
        SCOPED_TRACE(threshold);
        setFurAlphaThreshold(threshold);
        // The log is emptied in each round, so the count at the end covers the state changes of
        // this run alone.
        clearLog();
        s->getTechniqueCount();
        int visible = 0;
        for (std::int32_t layer = 0; s->setTechnique(layer); ++layer) {
            ASSERT_TRUE(s->commit());
            EXPECT_EQ(device->getCachedAlphaBlendEnable(0), 1u);
            // The comparison includes equality, so a threshold of 0 shows even a shell with alpha
            // 0 and in effect turns the test off.
            const bool shown = value(s, CFurUtilShader::FUR_CUR_DIF)[3] >= threshold;
            visible += shown ? 1 : 0;
            EXPECT_EQ(device->getCachedZWriteEnable(), shown ? 1u : 0u) << layer;
            EXPECT_EQ(stencilMask(), shown ? 0x0Fu : 0u) << layer;
            s->clearTechnique();
        }
        // The end of the run restores blending, which was on for hidden and visible shells alike.
        // Depth and stencil writes must also be back, or later draws would lose them.
        s->endItem();
        EXPECT_EQ(device->getCachedAlphaBlendEnable(0), 0u);
        EXPECT_EQ(device->getCachedZWriteEnable(), 1u);
        EXPECT_EQ(stencilMask(), 0x0Fu);
        int touched = 0;
        // In Direct3D 9, states 14 and 59 are the depth write switch and the stencil write mask.
        // Searching backwards from position 0 tests whether the line begins with the text.
        for (const std::string& line : calls("SetRenderState("))
            if (line.rfind("SetRenderState(14,", 0) == 0 ||
                line.rfind("SetRenderState(59,", 0) == 0)
                ++touched;
        if (threshold == 0.0f) {
            EXPECT_EQ(visible, 12);
            EXPECT_EQ(touched, 0);
        } else {
            // At layer 8, t is 0.75 and the alpha about 0.43, so it is hidden. At layer 9, t is
            // 10/12 and the alpha about 0.59, so layers 9, 10 and 11 are visible.
            EXPECT_EQ(visible, 3);  // t^2.9 >= 0.5 from t = 10/12 on
            // The states change when visibility flips and not for each layer, which makes two
            // changes for each of the two states.
            EXPECT_EQ(touched, 4);  // off at layer 0, on at layer 9, for depth and stencil
        }
    }
}

// ---- The direction ring -----------------------------------------------------------------------

TEST_F(FurUtilTest, DirectionPassDrawsIntoTheRingAndShellsReadIt) {
    for (int i = 0; i < 4; ++i) {
        textures.push_back(device->createTexture(8, 8, 1, 1, 0, 0));
        ASSERT_NE(textures.back(), nullptr);
    }
    ring = CFurDirectionRing::create(&allocator, textures.data(), 4);
    ASSERT_NE(ring, nullptr);
    CFurUtilShader* s = make(3, {dirAccessory({{"Type", 2}, {"DrawBase", 1}})});
    ASSERT_NE(s, nullptr);
    // A surface identifies the drawing target and a texture record what the sampler reads, so the
    // two helpers let the test follow both ends of the ring.
    const auto surface = [this](int i) { return textures[i]->surface(0); };
    const auto bound = [s] { return s->textureSlot(kDirectionSampler); };
    ASSERT_EQ(s->stageOfKind(CFurShader::kDirectionKind), kDirectionSampler);
    ASSERT_TRUE(device->beginScene(15, 0, 1.0f, 0));
    // Kept for comparison, because the direction pass switches the target and clearTechnique has
    // to switch back to this one.
    CDX9Surface* screen = device->getColorTarget(0);
    ASSERT_TRUE(s->activate());

    s->setDirectionRing(ring);
    EXPECT_EQ(ring->getRefCount(), 2);
    s->getTechniqueCount();
    // Direction pass: one step back round the ring (0 to 3), drawn into entry 3, entry 2 read.
    ASSERT_TRUE(s->setTechnique(0));
    // The step already happens in setTechnique, together with the change of target. The ring must
    // therefore be set before the direction layer is chosen.
    EXPECT_EQ(ring->currentIndex(), 3u);
    EXPECT_EQ(device->getColorTarget(0), surface(3));
    ASSERT_TRUE(s->commit());
    // The entry read is the one before the current, never the one being drawn into, since Direct3D
    // 9 does not define reading a texture that is also the render target.
    EXPECT_EQ(bound(), &textures[2]->m_record);
    s->clearTechnique();
    EXPECT_EQ(device->getColorTarget(0), screen);
    // The base pass changes nothing; the shells read entry 1.
    ASSERT_TRUE(s->setTechnique(1));
    ASSERT_TRUE(s->commit());
    EXPECT_EQ(bound(), &textures[2]->m_record);
    s->clearTechnique();
    EXPECT_EQ(device->getColorTarget(0), screen);
    ASSERT_TRUE(s->setTechnique(5));
    ASSERT_TRUE(s->commit());
    // Layer 5 is shell 3 here, as two passes stand in front. Shells read the entry two steps
    // before the current one: from entry 3 that is entry 1.
    EXPECT_EQ(bound(), &textures[1]->m_record);
    s->clearTechnique();
    // The run's end lets the ring go, and no stage keeps its textures.
    s->endItem();
    EXPECT_EQ(s->directionRing(), nullptr);
    EXPECT_EQ(ring->getRefCount(), 1);
    EXPECT_EQ(bound(), nullptr);

    // A target that is already the current entry is used as it is and stays after the pass.
    s->setDirectionRing(ring);
    // The ring still stands at entry 3 after the first run, because neither endItem nor setting it
    // again resets its position.
    CDX9Surface* own = surface(3);
    ASSERT_TRUE(device->pushColorTarget(&own, 1, true, 0, 0));
    ASSERT_TRUE(s->setTechnique(0));
    EXPECT_EQ(ring->currentIndex(), 3u);
    ASSERT_TRUE(s->commit());
    EXPECT_EQ(bound(), &textures[2]->m_record);
    s->clearTechnique();
    // The direction pass pushed no target of its own this time, so clearTechnique must not pop
    // one. Popping here would remove the caller's target.
    EXPECT_EQ(device->getColorTarget(0), own);
    // This undoes the test's own push, so the next direction pass again finds a target that is not
    // a ring entry.
    device->popRenderTargets();
    // Otherwise the next step back: entry 2.
    ASSERT_TRUE(s->setTechnique(0));
    EXPECT_EQ(device->getColorTarget(0), surface(2));
    s->clearTechnique();
    s->endItem();
    device->endScene();

    // Outside a scene the target cannot be pushed: the direction pass is refused.
    s->setDirectionRing(ring);
    EXPECT_FALSE(s->setTechnique(0));
    // The refused pass leaves the shader holding the ring, so the run is still ended. This drops
    // that reference, and the fixture's final release can return 0.
    s->endItem();
}

TEST_F(FurUtilTest, EmptyRingBindsNothingAndTheShaderLetsItsRingGo) {
    // A ring without entries is valid and may be created from a null list. It has no current
    // surface, and the passes have to cope with that.
    ring = CFurDirectionRing::create(&allocator, nullptr, 0);
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->currentSurface(), nullptr);
    CFurUtilShader* s = make(3, {dirAccessory({{"Type", 2}, {"DrawBase", 0}})});
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(device->beginScene(15, 0, 1.0f, 0));
    CDX9Surface* screen = device->getColorTarget(0);
    ASSERT_TRUE(s->activate());
    s->setDirectionRing(ring);
    s->getTechniqueCount();
    // The slot is compared with its earlier value and not with null, since what counts is that an
    // empty ring leaves the binding alone.
    const S_DX9_GD_TEXTURE* before = s->textureSlot(kDirectionSampler);
    // Without DrawBase the layers are the direction pass at 0 and shells from 1 on, so this covers
    // the pass, the innermost shell and a later one.
    for (std::int32_t layer : {0, 1, 4}) {
        SCOPED_TRACE(layer);
        ASSERT_TRUE(s->setTechnique(layer));
        EXPECT_EQ(device->getColorTarget(0), screen);
        ASSERT_TRUE(s->commit());
        EXPECT_EQ(s->textureSlot(kDirectionSampler), before);
        s->clearTechnique();
    }
    device->endScene();
    // Destroying the shader releases a ring it still holds.
    textures.push_back(device->createTexture(8, 8, 1, 1, 0, 0));
    ASSERT_NE(textures.back(), nullptr);
    CFurDirectionRing* full = CFurDirectionRing::create(&allocator, textures.data(), 1);
    ASSERT_NE(full, nullptr);
    // The first ring is still set, as endItem was not called. Replacing it has to release the old
    // ring and take a reference to the new one.
    s->setDirectionRing(full);
    EXPECT_EQ(ring->getRefCount(), 1);
    EXPECT_EQ(full->getRefCount(), 2);
    // One reference belongs to the test's list and one to the ring.
    EXPECT_EQ(textures[0]->getRefCount(), 2);
    // The fixture's list must forget the shader before it is released by hand, or the teardown
    // would release it a second time.
    shaders.pop_back();
    EXPECT_EQ(s->release(), 0);
    EXPECT_EQ(full->release(), 0);
    // With the ring gone its hold on the texture is gone too, leaving the test's own reference.
    EXPECT_EQ(textures[0]->getRefCount(), 1);
    // More entries than a ring holds, or an entry without a surface, make none.
    CDX9Texture* many[CFurDirectionRing::kMaxEntries + 1] = {};
    // The same usable texture fills all the places, so the number of entries is the sole reason
    // for the refusal.
    for (CDX9Texture*& t : many) t = textures[0];
    EXPECT_EQ(CFurDirectionRing::create(&allocator, many, CFurDirectionRing::kMaxEntries + 1),
              nullptr);
    CDX9Texture* none = nullptr;
    EXPECT_EQ(CFurDirectionRing::create(&allocator, &none, 1), nullptr);
    // Neither of the refused creations may leave a reference behind. One kept by mistake would
    // also make the release in the teardown return more than 0.
    EXPECT_EQ(textures[0]->getRefCount(), 1);
}

}  // namespace fur_shader_test
}  // namespace mgfx
