// The NDF shader's count and texture keys from the material, and the hair shader's settings.
#include "gfx/shader/ndf_shader.h"

#include <gtest/gtest.h>

#include "gfx/shader/map_shader_test_support.h"

namespace mgfx::ndf_shader_test {

using map_shader_test::expectAcceptance;
using map_shader_test::keyRecord;
using map_shader_test::Keys;
using map_shader_test::kSwitch;
using map_shader_test::mapPlan;
using map_shader_test::MaterialEntry;
using map_shader_test::Vec4;

class NDFShaderTest : public map_shader_test::MapShaderTest {
protected:
    static std::int32_t count(const CNDFShader* s) {
        return s->ownBlock()->slot(CNDFShader::kNDFNumSlot)->value.i[0];
    }
};

// Pairs of count and key 1; the row number is the variation index that the tests expect. Only
// counts 0 and 3 occur, so a test that selects a variation has to use one of them.
const std::vector<Keys> kNDFVariations = {{0, 0}, {3, 0}, {0, 1}, {3, 1}};

TEST_F(NDFShaderTest, ReadyWritesTheDefaults) {
    CNDFShader* s = make<CNDFShader>(mapPlan(kNDFVariations));
    ASSERT_NE(s, nullptr);
    const SShaderParamSlot* scales = s->ownBlock()->slot(CNDFShader::kNscSlot);
    // The slot refers to the shader's array, so the ones checked below are the very values it
    // supplies.
    EXPECT_EQ(scales->value.ref.data, s->ndfScales);
    EXPECT_EQ(scales->elementCount, 4);
    for (const auto& row : s->ndfScales)
        for (float f : row) EXPECT_EQ(f, 1.0f);
    EXPECT_EQ(count(s), 0);
}

TEST_F(NDFShaderTest, TheMaterialsTexturesGiveTheCountAndKey1) {
    struct Case {
        const char* name;
        std::uint16_t flags;
        std::vector<MaterialEntry> entries;
        std::int32_t count;
        std::uint32_t variation;
    };
    const MaterialEntry first{129, 0, 0};
    const MaterialEntry second{130, 1, 0};
    // Every case starts from a count of 3. Without a kind-129 texture the commit turns it into 0,
    // so a kind-130 texture alone gives (0, 1), row 2, and both together give (3, 1), row 3.
    // Without the switching bit the commit leaves the keys alone: the pair stays (3, 0), row 1,
    // although a kind-130 texture is there.
    const Case cases[] = {
        {"no kind-129 texture: none in use", kSwitch, {{1, 0, 0}}, 0, 0},
        {"a kind-129 texture keeps the count", kSwitch, {first}, 3, 1},
        {"a kind-130 texture turns key 1 on", kSwitch, {second}, 0, 2},
        {"both", kSwitch, {first, second}, 3, 3},
        {"without the switching bit the count stands", 0, {second}, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CNDFShader* s = make<CNDFShader>(mapPlan(kNDFVariations));
        ASSERT_NE(s, nullptr);
        // Set before the material is handed over, so that a count that was kept can be told from
        // one that was zeroed.
        s->setNDFCount(3);
        EXPECT_EQ(count(s), 3);
        EXPECT_EQ(s->pendingKey(0), 3u);
        hand(s, c.flags, c.entries);
        ASSERT_TRUE(s->activate());
        EXPECT_TRUE(s->commit());
        EXPECT_EQ(count(s), c.count);
        EXPECT_EQ(s->selectedIndex(6), c.variation);
        EXPECT_EQ(current(s, 2), kNDFVariations[c.variation]);
    }
}

TEST_F(NDFShaderTest, AKind130TextureAddedLaterTurnsKey1OnAtTheNextCommit) {
    CNDFShader* s = make<CNDFShader>(mapPlan(kNDFVariations));
    ASSERT_NE(s, nullptr);
    hand(s, kSwitch, {{1, 0, 0}});
    ASSERT_TRUE(s->activate());
    EXPECT_TRUE(s->commit());
    EXPECT_EQ(s->currentKey(1), 0u);
    // Only the material changes here; the shader is not activated again, so the commit alone has
    // to notice the new texture.
    hand(s, kSwitch, {{1, 0, 0}, {130, 2, 0}});
    EXPECT_TRUE(s->commit());
    EXPECT_EQ(s->currentKey(1), 1u);
    // The key must also go back to 0 once the texture is gone.
    hand(s, kSwitch, {{1, 0, 0}});
    EXPECT_TRUE(s->commit());
    EXPECT_EQ(s->currentKey(1), 0u);
}

TEST_F(NDFShaderTest, Acceptance) {
    CNDFShader* s = make<CNDFShader>(mapPlan(kNDFVariations));
    ASSERT_NE(s, nullptr);
    expectAcceptance(s, {
                            {{3, 1}, {3, 1}, true},
                            {{2, 1}, {3, 1}, false},
                            {{3, 0}, {3, 1}, false},
                            {{3, 2}, {3, 1}, false},  // key 1 equal, not by its truth
                        });
}

class HairShaderTest : public map_shader_test::MapShaderTest {};

TEST_F(HairShaderTest, ReadyWritesItsSettingsAndKey0GoesByTruth) {
    // Key 1 is 7 in both variations and the test never sets it; they can still be selected because
    // the hair shader matches key 0 alone.
    const std::vector<Keys> variations = {{0, 7}, {1, 7}};
    CHairShader* s = make<CHairShader>(mapPlan(variations));
    ASSERT_NE(s, nullptr);
    const CShaderParameterBlock* b = s->ownBlock();
    EXPECT_EQ(b->slot(CHairShader::kShiftSlot)->type, SHADER_PARAM_FLOAT2);
    // Exact comparison is fine, since the value is copied from the same float constant and not
    // computed.
    EXPECT_EQ(vec(b, CHairShader::kShiftSlot)[0], 0.1f);
    EXPECT_EQ(vec(b, CHairShader::kShiftSlot)[1], 0.7f);
    EXPECT_EQ(vec(b, CHairShader::kColorSlot), (Vec4{1, 1, 1, 5}));

    // The 5 is reduced to 1 as it is stored. Matching is by equality, so a pending 5 would find
    // neither variation.
    s->setKey0(5);
    EXPECT_EQ(s->pendingKey(0), 1u);
    ASSERT_TRUE(s->activate());
    EXPECT_TRUE(s->commit());
    EXPECT_EQ(s->selectedIndex(6), 1u);
    s->setKey0(0);
    EXPECT_TRUE(s->commit());
    EXPECT_EQ(s->selectedIndex(6), 0u);

    const auto one = keyRecord({1, 7});
    const auto two = keyRecord({2, 3});
    // Both keys 0 are non-zero, yet 2 does not serve 1: truth counts in setKey0, not when records
    // are matched.
    EXPECT_FALSE(s->acceptVariation(two.data(), one.data()));
    const auto oneOther = keyRecord({1, 3});
    EXPECT_TRUE(s->acceptVariation(oneOther.data(), one.data()));  // only key 0 is matched
}

}  // namespace mgfx::ndf_shader_test
