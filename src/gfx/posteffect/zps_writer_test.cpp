// Checks of the ".zps" test writer itself: its header agrees with the tables it writes, its hash
// is the library's, and its overrides land where the reader looks.
#include "testing/zps_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "system/mgfx/string_hash.h"

namespace {

using z64test::ZpsLayout;
using z64test::ZpsPlan;

std::uint16_t zpsWriterHalf(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes.at(at) | bytes.at(at + 1) << 8);
}

TEST(ZpsWriter, HashIsTheLibraryRule) {
    EXPECT_EQ(z64test::zpsNameHash("BrightnessAndContrast"), 0x2171F1BAu);
    EXPECT_EQ(z64test::zpsNameHash("PostEffectFunctorDefault"), 0x2613B08Fu);
    EXPECT_EQ(z64test::zpsNameHash(""), 0u);
    for (const char* name : {"INPUT_SCENE", "g_vColor", "\xE9\x80\x80", "a"})
        EXPECT_EQ(z64test::zpsNameHash(name), mgfx::hashPostEffectName(name)) << name;
}

// Every table starts where the previous one ends, the header's sizes and counts match, and
// the compiled shaders follow the data.
TEST(ZpsWriter, HeaderAgreesWithTheTables) {
    struct Case {
        const char* name;
        ZpsPlan plan;
    };
    std::vector<Case> cases = {{"small 4100", z64test::zpsSmallPlan("4100")},
                               {"small 3100", z64test::zpsSmallPlan("3100")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> bytes = z64test::zpsFile(c.plan);
        const ZpsLayout l = z64test::zpsLayout(c.plan);
        const std::size_t wide = c.plan.version == "3100" ? 8 : 16;
        const std::size_t p = c.plan.parameters.size(), s = c.plan.samplers.size();
        const std::size_t t = c.plan.techniques.size(), n = 1;
        EXPECT_EQ(l.maskEntryBytes, wide);
        EXPECT_EQ(l.strings, z64test::kZpsHeaderBytes);
        EXPECT_EQ(l.parameters, l.strings + z64test::zpsWord(bytes, z64test::kZpsStringAreaField));
        EXPECT_EQ(l.annotations, l.parameters + p * z64test::kZpsParameterBytes);
        EXPECT_EQ(l.textures - l.defaults, z64test::zpsWord(bytes, z64test::kZpsDefaultBlockField));
        EXPECT_EQ(l.samplerStates, l.samplers + s * z64test::kZpsSamplerBytes);
        EXPECT_EQ(l.parameterMasks, l.techniques + t * z64test::kZpsTechniqueBytes);
        EXPECT_EQ(l.samplerMasks, l.parameterMasks + t * p * wide);
        EXPECT_EQ(l.passes, l.samplerMasks + t * s * wide);
        EXPECT_EQ(l.renderStates, l.passSetups + n * z64test::kZpsPassSetupBytes);
        EXPECT_EQ(l.bodyEnd, l.renderStates + n * z64test::kZpsRenderStateBytes);
        EXPECT_EQ(z64test::zpsWord(bytes, z64test::kZpsDataSizeField), l.bodyEnd);
        EXPECT_EQ(zpsWriterHalf(bytes, z64test::kZpsCountsField), p);
        EXPECT_EQ(zpsWriterHalf(bytes, z64test::kZpsCountsField + 6), n);
        EXPECT_EQ(zpsWriterHalf(bytes, z64test::kZpsCountsField + 18), n);  // render states
        // Pass mask of (technique 0, parameter 0): the one pass uses it.
        EXPECT_EQ(z64test::zpsWord(bytes, l.parameterMasks + 4), 1u);
        // Pixel shader 0: its size word, then its code; the vertex head follows it.
        const std::uint32_t pixelBytes = z64test::zpsWord(bytes, l.shaders);
        EXPECT_EQ(pixelBytes, c.plan.pixelShaders[0].code.size());
        const std::size_t head = l.shaders + 4 + pixelBytes;
        EXPECT_EQ(z64test::zpsWord(bytes, head + 8), c.plan.vertexShaders[0].code.size());
        EXPECT_EQ(head + z64test::kZpsVertexHeadBytes + c.plan.vertexShaders[0].code.size(),
                  bytes.size());
        EXPECT_EQ(l.end, bytes.size());
        EXPECT_GE(z64test::zpsWord(bytes, z64test::kZpsLargestShaderField), pixelBytes);
    }
}

TEST(ZpsWriter, OverridesLandInTheirFields) {
    ZpsPlan plan = z64test::zpsSmallPlan("3100");
    plan.header.passes = 40;
    plan.techniques[0].passes[0].functorOffset = z64test::kZpsStringAreaEnd;
    plan.techniques[0].parameterMasks = {{0x80000001u, 5, 6}};
    plan.pixelShaders[0].size = 0x1234;
    const std::vector<std::uint8_t> bytes = z64test::zpsFile(plan);
    const ZpsLayout l = z64test::zpsLayout(plan);
    EXPECT_EQ(zpsWriterHalf(bytes, z64test::kZpsCountsField + 6), 40);
    EXPECT_EQ(z64test::zpsWord(bytes, l.passSetups), l.stringAreaSize);
    EXPECT_EQ(z64test::zpsWord(bytes, z64test::kZpsStringAreaField), l.stringAreaSize);
    // "3100" keeps only the first mask word.
    EXPECT_EQ(z64test::zpsWord(bytes, l.parameterMasks + 4), 0x80000001u);
    EXPECT_EQ(l.samplerMasks, l.parameterMasks + 8);
    EXPECT_EQ(z64test::zpsWord(bytes, l.shaders), 0x1234u);
}

// The corpus is the same on every call (the checked-in files stay current) and every valid
// file carries its payload.
TEST(ZpsWriter, CorpusIsRepeatable) {
    const std::vector<z64test::ZpsCorpusFile> first = z64test::zpsCorpus();
    const std::vector<z64test::ZpsCorpusFile> second = z64test::zpsCorpus();
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        SCOPED_TRACE(first[i].name);
        EXPECT_EQ(first[i].bytes, second[i].bytes);
        EXPECT_EQ(first[i].valid, !first[i].payload.empty());
    }
}

// The two base effects differ only in their technique name and blending.
TEST(ZpsWriter, SampleEffectsAreTheCopyPass) {
    const std::vector<z64test::ZpsSampleFile> files = z64test::zpsSampleEffects();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].name, "PostEffectBase.zps");
    EXPECT_EQ(files[1].name, "PostEffectAlphaBlendCsCd.zps");
    for (const z64test::ZpsSampleFile& f : files) {
        SCOPED_TRACE(f.name);
        ASSERT_GT(f.bytes.size(), z64test::kZpsHeaderBytes);
        const std::uint32_t dataSize = z64test::zpsWord(f.bytes, z64test::kZpsDataSizeField);
        const std::uint8_t blend = f.bytes.at(dataSize - z64test::kZpsRenderStateBytes);
        EXPECT_EQ(blend, f.name == "PostEffectBase.zps" ? 0 : 1);
    }
}

}  // namespace
