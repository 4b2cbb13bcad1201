// The normal-map switching: the variation follows the material's normal map at commit, and the
// acceptance rules of the normal-map forms.
#include "gfx/shader/normal_map_shader.h"

#include <gtest/gtest.h>

#include "gfx/shader/map_shader_test_support.h"
#include "gfx/shader/ndf_shader.h"

namespace mgfx::normal_map_shader_test {

using map_shader_test::expectAcceptance;
using map_shader_test::Keys;
using map_shader_test::kOptionBit8;
using map_shader_test::kOptions;
using map_shader_test::kSwitch;
using map_shader_test::MaterialEntry;

class NormalMapShaderTest : public map_shader_test::MapShaderTest {};

// Variations 0: no normal map; 1: a normal map; 2: a normal map of texture type 2.
const std::vector<Keys> kNormalVariations = {{0, 0, 0}, {0, 1, 0}, {0, 1, 1}};

struct SwitchCase {
    const char* name;
    std::uint32_t start;  // the variation selected before the commit
    std::uint16_t flags;
    std::vector<MaterialEntry> entries;
    std::uint32_t expected;  // the variation after it
};

TEST_F(NormalMapShaderTest, TheVariationFollowsTheMaterialsNormalMapAtCommit) {
    const MaterialEntry normal{3, 1, 0};
    const MaterialEntry normal2{3, 1, 2};
    const MaterialEntry diffuse{1, 0, 2};
    const std::vector<SwitchCase> cases = {
        {"a normal map switches it on", 0, kSwitch, {diffuse, normal}, 1},
        {"a normal map of type 2 sets key 2", 0, kSwitch, {normal2}, 2},
        {"the type follows the entry", 2, kSwitch, {normal}, 1},
        {"losing it switches it off", 2, kSwitch, {diffuse}, 0},
        {"option bit 8 keeps it", 2, kSwitch | kOptions | kOptionBit8, {diffuse}, 1},
        {"bit 8 without option flags counts as unset", 2, kSwitch | kOptionBit8, {}, 0},
        {"option flags without bit 8", 2, kSwitch | kOptions, {}, 0},
        {"losing a type-0 map switches it off too", 1, kSwitch, {diffuse}, 0},
        {"an entry without a texture is no normal map", 0, kSwitch, {{3, kMissing, 0}}, 0},
        {"a texture of another kind is no normal map", 0, kSwitch, {{5, 1, 2}}, 0},
        {"without the switching bit nothing changes", 0, kOptions, {normal2}, 0},
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.name);
        CNormalMapShader* s = make<CNormalMapShader>(map_shader_test::mapPlan(kNormalVariations));
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(s->selectVariationIndex(c.start));
        hand(s, c.flags, c.entries);
        ASSERT_TRUE(s->activate());
        EXPECT_TRUE(s->commit());
        EXPECT_EQ(s->selectedIndex(6), c.expected);
        EXPECT_EQ(current(s, 3), kNormalVariations[c.expected]);
        // A second commit of the same material keeps the choice.
        EXPECT_TRUE(s->commit());
        EXPECT_EQ(s->selectedIndex(6), c.expected);
    }
}

// A file whose variations all use a normal map: the normal-map variation serves a material
// without one.
TEST_F(NormalMapShaderTest, WithoutAPlainVariationTheNormalMapVariationServes) {
    const std::vector<Keys> variations = {{0, 1, 1}, {0, 1, 0}};
    CNormalMapShader* s = make<CNormalMapShader>(map_shader_test::mapPlan(variations));
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->selectVariationIndex(1));
    hand(s, kSwitch, {{1, 0, 2}});
    ASSERT_TRUE(s->activate());
    EXPECT_TRUE(s->commit());
    EXPECT_EQ(s->selectedIndex(6), 1u);
}

TEST_F(NormalMapShaderTest, KeySettersMarkTheKeysOnlyOnAChange) {
    CNormalMapShader* s = make<CNormalMapShader>(map_shader_test::mapPlan(kNormalVariations));
    ASSERT_NE(s, nullptr);
    s->setNormalMapKey(0);
    s->setNormalMapTypeKey(false);
    EXPECT_FALSE(s->status() & CShader::VARIATION_PENDING);
    s->setNormalMapTypeKey(true);
    EXPECT_TRUE(s->status() & CShader::VARIATION_PENDING);
    EXPECT_TRUE(s->normalMapTypeKeyOn());
    EXPECT_FALSE(s->normalMapKeyOn());
    s->setNormalMapKey(2);
    EXPECT_FALSE(s->normalMapKeyOn());  // the reader answers key 1 == 1 only
    s->setNormalMapKey(1);
    EXPECT_TRUE(s->normalMapKeyOn());
    EXPECT_EQ(pending(s, 3), (Keys{0, 1, 1}));
    // The keys are settled at the next commit without a material of its own.
    ASSERT_TRUE(s->activate());
    EXPECT_TRUE(s->commit());
    EXPECT_EQ(s->selectedIndex(6), 2u);
}

TEST_F(NormalMapShaderTest, AcceptanceOfTheStandardForm) {
    CNormalMapShader* s = make<CNormalMapShader>(map_shader_test::mapPlan({{0, 0, 0}}));
    ASSERT_NE(s, nullptr);
    expectAcceptance(s, {
                            {{0, 0, 0}, {0, 0, 0}, true},
                            {{0, 1, 0}, {0, 0, 0}, true},   // normal mapping serves without
                            {{0, 0, 0}, {0, 1, 0}, false},  // but not the other way
                            {{0, 2, 0}, {0, 0, 0}, false},  // only a candidate's 1 serves
                            {{0, 2, 0}, {0, 2, 0}, true},
                            {{0, 1, 3}, {0, 1, 1}, true},  // key 2 by its truth
                            {{0, 1, 0}, {0, 1, 1}, false},
                            {{1, 1, 0}, {0, 1, 0}, false},  // key 0 equal
                        });
}

TEST_F(NormalMapShaderTest, AcceptanceOfTheNDFFormUsesKeys3And4) {
    CNDFNormalMapShader* s = make<CNDFNormalMapShader>(map_shader_test::mapPlan({{0, 0, 0, 0, 0}}));
    ASSERT_NE(s, nullptr);
    expectAcceptance(s, {
                            {{2, 1, 0, 0, 0}, {2, 1, 0, 0, 0}, true},
                            {{2, 1, 0, 1, 0}, {2, 1, 0, 0, 0}, true},
                            {{2, 1, 0, 0, 0}, {2, 1, 0, 1, 0}, false},
                            {{2, 1, 0, 1, 5}, {2, 1, 0, 1, 1}, true},
                            {{2, 1, 0, 1, 0}, {2, 1, 0, 1, 1}, false},
                            {{1, 1, 0, 1, 0}, {2, 1, 0, 1, 0}, false},  // key 0 equal
                            {{2, 0, 0, 1, 0}, {2, 1, 0, 1, 0}, false},  // key 1 equal
                            {{2, 1, 1, 1, 0}, {2, 1, 0, 1, 0}, false},  // key 2 equal
                            // Keys 1 and 2 are not normal-map keys here.
                            {{2, 1, 0, 0, 0}, {2, 0, 0, 0, 0}, false},
                        });
}

TEST_F(NormalMapShaderTest, TheNDFFormSwitchesKeys3And4) {
    const std::vector<Keys> variations = {{0, 0, 0, 0, 0}, {0, 0, 0, 1, 0}, {0, 0, 0, 1, 1}};
    CNDFNormalMapShader* s = make<CNDFNormalMapShader>(map_shader_test::mapPlan(variations));
    ASSERT_NE(s, nullptr);
    hand(s, kSwitch, {{3, 2, 2}});
    ASSERT_TRUE(s->activate());
    EXPECT_TRUE(s->commit());
    EXPECT_EQ(current(s, 5), variations[2]);
    hand(s, kSwitch, {});
    EXPECT_TRUE(s->commit());
    EXPECT_EQ(current(s, 5), variations[0]);
}

}  // namespace mgfx::normal_map_shader_test
