// The skin shader: tap count and variation keys, offsets and weights, targets, the run of its
// two passes with the blur between them (as a device call log), the material's kind-128 key, and
// the blur of one lit texel drawn by the stand-in rasteriser (testdata/skin_*.png;
// Z64_UPDATE_GOLDEN=1 rewrites it).
#include "gfx/shader/skin_shader.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "gfx/device/device_resources.h"
#include "gfx/device/formats.h"
#include "gfx/shader/shader_fixture_test_support.h"
#include "platform/d3d9/programs.h"
#include "system/mgfx/streams.h"
#include "testing/code_blob_writer.h"
#include "testing/golden_image.h"
#include "testing/known_answer.h"
#include "testing/shader_draw_state_writer.h"
#include "testing/shader_file_writer.h"
#include "testing/v9t_writer.h"

namespace mgfx {
namespace skin_shader_test {

using Keys = std::array<std::int32_t, 6>;

constexpr std::uint16_t kOffsetRegister = 10;  // "gbOff", vertex c10..c13
constexpr std::uint16_t kPixRegister = 14;     // "gbPix", vertex c14
constexpr std::uint16_t kWeightRegister = 10;  // "gbW", pixel c10..c17
constexpr std::uint16_t kHalfTexelRegister = 20;
constexpr std::uint32_t kTaps = 3;

std::vector<std::uint8_t> keyRecord(const Keys& keys) {
    std::vector<std::uint8_t> r(4 * keys.size());
    std::memcpy(r.data(), keys.data(), r.size());
    return r;
}

// Four techniques per variation: 0 the irradiance (a copy of sampler 0), 1 and 2 the blur (the
// tap-sum program over "gbOff" and "gbW", three pairs about the centre), 3 the final pass (a copy
// of the kind-128 texture on sampler 0). Variations: tap count 3 without and with the blur key.
// With oneVertexShader every technique runs the blur's vertex shader (the same registers).
z64test::ShaderFilePlan skinPlan(bool oneVertexShader = false) {
    z64test::ShaderFilePlan plan;
    plan.name = "skin";
    plan.vertexProfile = 32;
    plan.pixelProfile = 65568;
    plan.techniqueCount = 4;
    plan.variationBytes = 24;
    plan.variations = {keyRecord({kTaps, 0, 0, 0, 0, 0}), keyRecord({kTaps, 0, 1, 0, 0, 0})};
    plan.vertexCode = {
        z64test::codeBlobWithProgram(false, 3, 0, {}, {d3d9::kVertexPassThrough}),
        z64test::codeBlobWithProgram(false, 3, 0,
                                     {{"gbOff", 2, 1, 3, kOffsetRegister, 4, 1, 4, 4},
                                      {"gbPix", 2, 1, 3, kPixRegister, 1, 1, 2, 1}},
                                     {d3d9::kVertexPassThrough})};
    plan.pixelCode = {
        z64test::codeBlobWithProgram(true, 3, 0, {{"sTex", 3, 4, 12, 0, 1, 1, 1, 1}},
                                     {d3d9::kPixelCopy, 0}),
        z64test::codeBlobWithProgram(
            true, 3, 0,
            {{"gbW", 2, 1, 3, kWeightRegister, 8, 1, 4, 8}, {"sSrc", 3, 4, 12, 0, 1, 1, 1, 1}},
            {d3d9::kPixelTapSum, 0, kOffsetRegister, kWeightRegister, kTaps, d3d9::kNoRegister, 1}),
        z64test::codeBlobWithProgram(true, 3, 0,
                                     {{"vLMOf", 2, 1, 3, kHalfTexelRegister, 1, 1, 2, 1},
                                      {"sBlur", 3, 4, 12, 0, 1, 1, 1, 1}},
                                     {d3d9::kPixelCopy, 0})};
    const std::int16_t outer = oneVertexShader ? 1 : 0;
    const z64test::ShaderTechniqueRecord irradiance{outer, 0, {}};
    const z64test::ShaderTechniqueRecord blur{1, 1, {}};
    const z64test::ShaderTechniqueRecord final{
        outer, 2, z64test::shaderBindingList({{CSkinShader::kBlurredKind, 0, 0, -1, "sBlur"}})};
    for (std::size_t v = 0; v < plan.variations.size(); ++v)
        for (const auto* r : {&irradiance, &blur, &blur, &final}) plan.techniques.push_back(*r);
    return plan;
}

class SkinShaderTest : public testing::ShaderFixture {
protected:
    void releaseExtras() override {
        for (std::uint32_t i = 0; i < 16; ++i) device->setTextureStage(i, nullptr);
        device->setVertexStream(0, nullptr, 0, 0);
        device->setVertexDeclaration(nullptr);
        safeRelease(elementQuad);
        if (elementDeclaration) elementDeclaration->release();
        for (CDX9Texture*& t : targets) safeRelease(t);
        safeRelease(source);
    }

    CSkinShader* make(bool oneVertexShader = false) {
        return makeShader<CSkinShader>(skinPlan(oneVertexShader));
    }

    // Three render targets of w x h (irradiance, blur, result).
    void makeTargets(std::uint32_t w, std::uint32_t h) {
        for (CDX9Texture*& t : targets) {
            t = device->createTexture(w, h, 1, FORMAT_A8R8G8B8, 0, 0);
            ASSERT_NE(t, nullptr);
        }
    }
    // The element the tests draw: a quad over the target, laid out as the shader's own.
    void makeElement() {
        const float vertices[4][5] = {
            {-1, 1, 0.5f, 0, 0}, {1, 1, 0.5f, 1, 0}, {-1, -1, 0.5f, 0, 1}, {1, -1, 0.5f, 1, 1}};
        elementQuad = device->createVertexStream(vertices, sizeof vertices, 0);
        const S_DX9_GD_VERTEX_ELEMENT elements[2] = {{0, 0, 2, 0, 0, 0}, {0, 12, 1, 0, 5, 0}};
        elementDeclaration = device->getVertexDeclaration(elements, 2);
        ASSERT_NE(elementQuad, nullptr);
        ASSERT_NE(elementDeclaration, nullptr);
    }

    // A source texture of 2^lw x 2^lh from B, G, R, A texels, sampled by point.
    void makeSource(std::uint32_t lw, std::uint32_t lh, const std::vector<std::uint8_t>& texels) {
        const std::vector<std::uint8_t> file = z64test::v9tSingleTexture(lw, lh, texels);
        CByteArrayInputStream stream;
        stream.setBuffer(file.data(), 0, static_cast<std::uint32_t>(file.size()));
        source = device->loadTexture(&stream, 0, 16);
        ASSERT_NE(source, nullptr);
        source->m_textures[0]->sampler.filter = 0;
    }

    // One element drawn as the scene's element-major loop draws it: every pass from 0 until
    // one is refused, each selected, committed, drawn and cleared. Pass 0's material puts the
    // source texture on stage 0 when there is one. Answers the passes drawn.
    std::uint32_t drawElement(CShader* s) {
        EXPECT_TRUE(s->activate());
        const std::uint32_t passes = s->getTechniqueCount();
        std::uint32_t drawn = 0;
        for (std::uint32_t n = 0; n < passes; ++n) {
            if (!s->setTechnique(static_cast<std::int32_t>(n))) break;
            if (n == 0 && source) s->setTextureSlot(0, source->m_textures[0]);
            EXPECT_TRUE(s->commit());
            device->setVertexDeclaration(elementDeclaration);
            device->setVertexStream(0, elementQuad, 20, 0);
            device->drawPrimitive(4, 0, 4);
            s->clearTechnique();
            ++drawn;
        }
        s->endItem();
        return drawn;
    }

    CDX9Texture* targets[3] = {};
    CDX9VertexStream* elementQuad = nullptr;
    CDX9VertexDeclaration* elementDeclaration = nullptr;
    CDX9TexContext* source = nullptr;
};

std::string idOf(const d3d9::IUnknown* object) {
    return object ? "#" + std::to_string(object->id()) : std::string("null");
}

// Where each expected line stands in the log, in order; an empty answer names the first line
// not found after the one before it.
std::string missingInOrder(const std::vector<std::string>& log,
                           const std::vector<std::string>& expected) {
    std::size_t at = 0;
    for (const std::string& line : expected) {
        while (at < log.size() && log[at] != line) ++at;
        if (at == log.size()) return line;
        ++at;
    }
    return {};
}

// ---- Keys and variations --------------------------------------------------------------------

TEST_F(SkinShaderTest, TapCountIsClampedToOneToSeven) {
    CSkinShader* s = make();
    ASSERT_NE(s, nullptr);
    EXPECT_NE(s->status() & CShader::ITEM_MAJOR, 0u);
    const std::uint32_t cases[][2] = {{0, 1}, {1, 1}, {4, 4}, {7, 7}, {9, 7}, {0xFFFFFFFFu, 7}};
    for (const auto& c : cases) {
        s->setTapCount(c[0]);
        EXPECT_EQ(s->pendingKey(0), c[1]) << c[0];
    }
}

TEST_F(SkinShaderTest, VariationMatching) {
    CSkinShader* s = make();
    CSkinNormalMapShader* n = makeShader<CSkinNormalMapShader>(skinPlan());
    ASSERT_NE(s, nullptr);
    ASSERT_NE(n, nullptr);
    EXPECT_NE(n->status() & CShader::ITEM_MAJOR, 0u);
    struct Case {
        Keys candidate, required;
        bool skin, normalMap;
    };
    const Case cases[] = {
        {{3, 0, 0, 0, 0, 0}, {3, 0, 0, 0, 0, 0}, true, true},
        {{3, 0, 0, 0, 0, 0}, {2, 0, 0, 0, 0, 0}, false, false},  // key 0 equal
        {{3, 2, 0, 0, 0, 0}, {3, 1, 0, 0, 0, 0}, true, true},    // key 1 by truth
        {{3, 0, 0, 0, 0, 0}, {3, 1, 0, 0, 0, 0}, false, false},
        {{3, 0, 1, 0, 0, 0}, {3, 0, 0, 0, 0, 0}, true, true},  // blur serves no blur
        {{3, 0, 0, 0, 0, 0}, {3, 0, 1, 0, 0, 0}, false, false},
        {{3, 0, 2, 0, 0, 0}, {3, 0, 0, 0, 0, 0}, false, false},
        {{3, 0, 0, 1, 0, 0}, {3, 0, 0, 0, 0, 0}, true, false},  // key 3 equal
        {{3, 0, 0, 0, 1, 0}, {3, 0, 0, 0, 0, 0}, true, true},   // normal map serves none
        {{3, 0, 0, 0, 0, 0}, {3, 0, 0, 0, 1, 0}, true, false},
        {{3, 0, 0, 0, 2, 0}, {3, 0, 0, 0, 0, 0}, true, false},
        {{3, 0, 0, 0, 0, 3}, {3, 0, 0, 0, 0, 1}, true, true},  // key 5 by truth
        {{3, 0, 0, 0, 0, 0}, {3, 0, 0, 0, 0, 1}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.candidate) + " " +
                     ::testing::PrintToString(c.required));
        const std::vector<std::uint8_t> a = keyRecord(c.candidate);
        const std::vector<std::uint8_t> b = keyRecord(c.required);
        EXPECT_EQ(s->acceptVariation(a.data(), b.data()), c.skin);
        EXPECT_EQ(n->acceptVariation(a.data(), b.data()), c.normalMap);
    }
}

// With the material switching by its textures, key 2 follows the value of its kind-128 entry;
// a zero value keeps the key while option bit 8 is set.
TEST_F(SkinShaderTest, BlurKeyFollowsTheMaterialsKind128Value) {
    const std::uint16_t on = CShader::MATERIAL_SWITCH_BY_TEXTURES;
    const std::uint16_t bit8 = CShader::MATERIAL_HAS_OPTIONS | CShader::MATERIAL_OPTION_BIT8;
    struct Case {
        const char* what;
        std::uint16_t flags;
        std::vector<z64test::ShaderStageRecord> routed;
        std::uint32_t before, after;
    };
    const Case cases[] = {
        {"non-zero", on, {{2, 0, 128, 0, 0, 0}}, 0, 1},
        {"by the second code", on, {{5, 0, 0, 128, 0, 0}}, 0, 1},
        {"zero", on, {{0, 0, 128, 0, 0, 0}}, 1, 0},
        {"no entry", on, {}, 1, 0},
        {"zero with option bit 8", on | bit8, {{0, 0, 128, 0, 0, 0}}, 1, 1},
        {"zero with options but not bit 8", on | CShader::MATERIAL_HAS_OPTIONS, {}, 1, 0},
        {"not switching", 0, {{2, 0, 128, 0, 0, 0}}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSkinShader* s = make();
        ASSERT_NE(s, nullptr);
        s->setBlurKey(c.before != 0);
        s->commit();
        ASSERT_EQ(s->currentKey(2), c.before);
        z64test::ShaderStageLayout layout;
        layout.stageCount = 1;
        layout.word6 = c.flags;
        layout.records = {{3, 0, 0, 0, 0, 0}};
        for (const z64test::ShaderStageRecord& r : c.routed) layout.records.push_back(r);
        const auto bytes = z64test::shaderStageLayout(layout);
        s->applySceneState(bytes.data(), nullptr, 0);
        s->commit();
        EXPECT_EQ(s->pendingKey(2), c.after);
        // The variation without the blur is first: a request for the blur moves to the second.
        if (c.after == 1) {
            EXPECT_EQ(s->currentKey(2), 1u);
        }
    }
}

// ---- Targets ----------------------------------------------------------------------------------

TEST_F(SkinShaderTest, TargetsTakeReferencesPointSamplingAndTheHalfTexel) {
    CSkinShader* s = make();
    ASSERT_NE(s, nullptr);
    makeTargets(64, 32);
    CDX9Texture* result = device->createTexture(128, 16, 1, FORMAT_A8R8G8B8, 0, 0);
    ASSERT_NE(result, nullptr);
    targets[0]->m_record.sampler.addressing = 0x2222;
    targets[0]->m_record.sampler.filter = 0x0211;

    ASSERT_TRUE(s->setTargets(targets[0], targets[1], result));
    EXPECT_EQ(targets[0]->m_record.sampler.addressing, 0x2011);  // U, V clamp; W 0
    EXPECT_EQ(targets[0]->m_record.sampler.filter, 0x0200);      // point, mip filter kept
    EXPECT_EQ(result->m_record.sampler.filter & 0xFF, 0);
    EXPECT_EQ(targets[0]->getRefCount(), 2);
    EXPECT_EQ(result->getRefCount(), 2);
    const SShaderParamSlot* half = s->ownBlock()->slot(CSkinShader::V_LMOF);
    EXPECT_EQ(half->value.f[0], 0.5f / 128);
    EXPECT_EQ(half->value.f[1], 0.5f / 16);

    // The blur target may be neither of the others: refused, the old targets kept.
    EXPECT_FALSE(s->setTargets(targets[2], targets[2], targets[1]));
    EXPECT_FALSE(s->setTargets(targets[1], targets[1]));
    EXPECT_FALSE(s->setTargets(targets[1], targets[0], targets[0]));
    EXPECT_EQ(s->irradianceTarget(), targets[0]);
    EXPECT_EQ(s->blurTarget(), targets[1]);
    EXPECT_EQ(s->resultTexture(), result);
    EXPECT_EQ(targets[2]->getRefCount(), 1);

    // Two targets: the irradiance target takes the result; the old ones are released.
    ASSERT_TRUE(s->setTargets(targets[2], targets[1]));
    EXPECT_EQ(s->resultTexture(), targets[2]);
    EXPECT_EQ(targets[2]->getRefCount(), 3);
    EXPECT_EQ(targets[1]->getRefCount(), 2);
    EXPECT_EQ(targets[0]->getRefCount(), 1);
    EXPECT_EQ(result->getRefCount(), 1);
    EXPECT_EQ(half->value.f[0], 0.5f / 64);
    EXPECT_EQ(result->release(), 0);
}

// ---- Offsets and weights ------------------------------------------------------------------------

class SkinBlurTest : public SkinShaderTest {
protected:
    // One element of both passes through targets of w x h.
    CSkinShader* runOnce(std::uint32_t w, std::uint32_t h, bool bilinear = false,
                         const float* widths = nullptr, bool oneVertexShader = false) {
        CSkinShader* s = make(oneVertexShader);
        if (!s) return nullptr;
        makeTargets(w, h);
        makeElement();
        if (!s->setTargets(targets[0], targets[1], targets[2])) return nullptr;
        s->setBilinearTaps(bilinear);
        if (widths) s->setParameterByName("gbDis", SHADER_PARAM_FLOAT3, 0, widths);
        EXPECT_TRUE(device->beginScene(15, 0, 1.0f, 0));
        EXPECT_EQ(drawElement(s), 2u);
        device->endScene();
        return s;
    }
};

TEST_F(SkinBlurTest, WeightsOfTheWorkedCase) {
    const float widths[3] = {25.0f, 25.0f, 0.0f};
    CSkinShader* s = runOnce(1024, 8, false, widths);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->cachedWidth(), 1024);
    ASSERT_EQ(s->cachedHeight(), 8);
    // d = 0.25, 0.5, 0.75: exp(-d^2 / 50).
    const double w[3] = {std::exp(-0.00125), std::exp(-0.005), std::exp(-0.01125)};
    const double norm = 1.0 + 2.0 * (w[0] + w[1] + w[2]);
    EXPECT_NEAR(s->tapWeights(0)[0], 1.0 / norm, 1e-6);
    for (int j = 1; j <= 3; ++j) {
        SCOPED_TRACE(j);
        EXPECT_NEAR(s->tapWeights(j)[0], w[j - 1] / norm, 1e-6);
        EXPECT_EQ(s->tapWeights(j)[1], s->tapWeights(j)[0]);
        EXPECT_EQ(s->tapWeights(j)[2], 0.0f);                 // no width: only the centre
        EXPECT_EQ(s->tapWeights(j)[3], s->tapWeights(j)[0]);  // the widest channel
    }
    EXPECT_EQ(s->tapWeights(0)[2], 1.0f);
    EXPECT_EQ(s->tapWeights(4)[0], 0.0f);
    // What the blur passes sent: the weights to "gbW", the vertical offsets straight into
    // "gbOff"'s registers, a whole texel apart.
    const float* pixel = d3d()->pixelConstantsF() + 4 * kWeightRegister;
    for (int j = 0; j < 8; ++j)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(pixel[4 * j + c], s->tapWeights(j)[c]);
    const float* vertex = d3d()->vertexConstantsF() + 4 * kOffsetRegister;
    const std::vector<float> vertical(vertex, vertex + 8);
    EXPECT_EQ(vertical, (std::vector<float>{0, 1.0f / 8, 0, 2.0f / 8, 0, 3.0f / 8, 0, 0}));
    EXPECT_EQ(s->horizontalOffset(2)[0], 3.0f / 1024);
    const float* pix = s->ownBlock()->slot(CSkinShader::GB_PIX)->value.f;
    EXPECT_EQ(pix[0], 0.5f / 1024);
    EXPECT_EQ(pix[1], 0.5f / 8);
}

TEST_F(SkinBlurTest, BilinearTapsFallBetweenTexelPairs) {
    const float widths[3] = {25.0f, 5.0f, 0.0f};
    CSkinShader* s = runOnce(1024, 16, true, widths);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->bilinearTaps());
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s->horizontalOffset(i)[0], (2.0f * i + 1.5f) / 1024);
        EXPECT_EQ(s->horizontalOffset(i)[1], 0.0f);
        EXPECT_EQ(s->verticalOffset(i)[1], (2.0f * i + 1.5f) / 16);
    }
    // d = 0.375, 0.875, 1.375 for red (width 25).
    const double w[3] = {std::exp(-0.375 * 0.375 / 50), std::exp(-0.875 * 0.875 / 50),
                         std::exp(-1.375 * 1.375 / 50)};
    const double norm = 1.0 + 2.0 * (w[0] + w[1] + w[2]);
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(s->tapWeights(j)[0], w[j - 1] / norm, 1e-6);
    const float* half = s->ownBlock()->slot(CSkinShader::V_LMOF)->value.f;
    EXPECT_EQ(half[0], 0.5f / 1024);
    EXPECT_EQ(half[1], 0.5f / 16);

    // Whole texels again: the cached size is forgotten, the next blur recomputes.
    s->setBilinearTaps(false);
    EXPECT_EQ(s->cachedWidth(), 0);
    ASSERT_TRUE(device->beginScene(15, 0, 1.0f, 0));
    EXPECT_EQ(drawElement(s), 2u);
    device->endScene();
    EXPECT_EQ(s->horizontalOffset(1)[0], 2.0f / 1024);
    EXPECT_NEAR(
        s->tapWeights(1)[0],
        std::exp(-0.0625 / 50) /
            (1.0 + 2.0 * (std::exp(-0.0625 / 50) + std::exp(-0.25 / 50) + std::exp(-0.5625 / 50))),
        1e-6);
}

TEST_F(SkinBlurTest, NoWidthPutsAllWeightOnTheCentre) {
    CSkinShader* s = runOnce(64, 32);
    ASSERT_NE(s, nullptr);
    ASSERT_GT(s->tapWeights(1)[0], 0.0f);  // the default widths (25, 5, 0)
    EXPECT_EQ(s->tapWeights(1)[2], 0.0f);
    const float zero[3] = {0, 0, 0};
    ASSERT_TRUE(s->setParameterByName("gbDis", SHADER_PARAM_FLOAT3, 0, zero));
    s->commit();  // a changed width recomputes at the commit
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(s->tapWeights(0)[c], 1.0f);
        for (int j = 1; j < 8; ++j) EXPECT_EQ(s->tapWeights(j)[c], 0.0f) << j;
    }
}

// The vertical pass writes its offsets over the horizontal ones in "gbOff"'s registers: they are
// sent again before the next horizontal pass, also when every technique keeps "gbOff" in the
// same registers (no new shader marks them).
TEST_F(SkinBlurTest, TheHorizontalOffsetsAreSentAgainAfterTheVerticalPass) {
    CSkinShader* s = runOnce(64, 32, false, nullptr, true);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(device->beginScene(15, 0, 1.0f, 0));
    clearLog();
    EXPECT_EQ(drawElement(s), 2u);
    EXPECT_EQ(drawElement(s), 2u);
    device->endScene();
    const std::string blurSurface = idOf(targets[1]->surface(0)->m_surface);
    EXPECT_EQ(
        missingInOrder(log(), {"SetVertexShaderConstantF(10,2)", "SetVectorArray(gbOff,32)",
                               "SetRenderTarget(0," + blurSurface + ")", "DrawPrimitive(5,0,2)"}),
        "");
}

// ---- Passes -----------------------------------------------------------------------------------

TEST_F(SkinShaderTest, PassZeroWithoutATargetIsRefusedAndNothingIsDrawn) {
    CSkinShader* s = make();
    ASSERT_NE(s, nullptr);
    makeElement();
    ASSERT_TRUE(device->beginScene(15, 0, 1.0f, 0));
    clearLog();
    EXPECT_EQ(drawElement(s), 0u);
    EXPECT_EQ(calls("DrawPrimitive("), std::vector<std::string>{});
    EXPECT_EQ(calls("SetRenderTarget("), std::vector<std::string>{});
    EXPECT_EQ(s->technique(), -1);
    EXPECT_FALSE(s->setTechnique(2));
    EXPECT_FALSE(s->setTechnique(-1));
    device->endScene();
}

// One element: pass 0 into the irradiance target with the listed states switched, the two blur
// quads when it is cleared and every state as pass 0 found it, pass 1 with the result on the
// kind-128 stage.
TEST_F(SkinShaderTest, OneRunAsACallLog) {
    CSkinShader* s = make();
    ASSERT_NE(s, nullptr);
    makeTargets(64, 32);
    // An element laid out unlike the shader's quad, so that its restoration shows.
    const float vertices[4][6] = {};
    elementQuad = device->createVertexStream(vertices, sizeof vertices, 0);
    const S_DX9_GD_VERTEX_ELEMENT elements[2] = {{0, 0, 3, 0, 0, 0}, {0, 16, 1, 0, 5, 0}};
    elementDeclaration = device->getVertexDeclaration(elements, 2);
    ASSERT_NE(elementQuad, nullptr);
    makeSource(2, 2, std::vector<std::uint8_t>(64, 0x80));
    ASSERT_TRUE(s->setTargets(targets[0], targets[1], targets[2]));

    ASSERT_TRUE(device->beginScene(15, 0, 1.0f, 0));
    device->setZWriteEnable(true);
    setAlphaBlendEnableCached(device, 0, true);
    device->setAlphaTestEnable(true);
    device->setCullMode(2);
    device->setColorWriteEnable(0, true, false);
    clearLog();

    ASSERT_TRUE(s->activate());
    ASSERT_EQ(s->getTechniqueCount(), 2u);
    ASSERT_TRUE(s->setTechnique(0));
    s->setTextureSlot(0, source->m_textures[0]);
    ASSERT_TRUE(s->commit());
    const std::vector<std::string> pass0 = log();
    // Depth follows the colour-only target set; both stay off in the caches for the pass.
    EXPECT_EQ(device->getCachedZWriteEnable(), 0);
    EXPECT_EQ(device->getCachedZEnable(), 0);
    device->setVertexDeclaration(elementDeclaration);
    device->setVertexStream(0, elementQuad, 24, 0);
    device->drawPrimitive(4, 0, 2);
    clearLog();
    s->clearTechnique();
    const std::vector<std::string> blur = log();
    clearLog();
    ASSERT_TRUE(s->setTechnique(1));
    EXPECT_EQ(s->technique(), 3);
    ASSERT_TRUE(s->commit());
    const std::vector<std::string> pass1 = log();
    s->clearTechnique();
    EXPECT_FALSE(s->setTechnique(2));
    device->endScene();

    const std::string irradiance = idOf(targets[0]->surface(0)->m_surface);
    const std::string blurSurface = idOf(targets[1]->surface(0)->m_surface);
    const std::string resultSurface = idOf(targets[2]->surface(0)->m_surface);
    const std::string quad = idOf(s->quadVertices()->m_buffer);
    const std::string element = idOf(elementQuad->m_buffer);
    auto texture = [](const S_DX9_GD_TEXTURE* t) { return idOf(t->texture); };

    EXPECT_EQ(missingInOrder(
                  pass0, {"SetRenderTarget(0," + irradiance + ")", "Clear(0,0x1,0x00000000,0,0)",
                          "SetRenderState(27,0)", "SetRenderState(15,0)", "SetRenderState(22,1)",
                          "SetRenderState(168,15)"}),
              "");
    EXPECT_EQ(
        missingInOrder(
            blur, {"SetStreamSource(0," + quad + ",0,20)",
                   "SetVertexDeclaration(" + idOf(s->quadDeclaration()->m_declaration) + ")",
                   "SetTexture(0," + texture(&targets[0]->m_record) + ")",
                   "SetRenderTarget(0," + blurSurface + ")", "DrawPrimitive(5,0,2)",
                   "SetTexture(0,null)", "SetTexture(0," + texture(&targets[1]->m_record) + ")",
                   "SetVertexShaderConstantF(10,2)", "SetRenderTarget(0," + resultSurface + ")",
                   "DrawPrimitive(5,0,2)", "SetStreamSource(0," + element + ",0,24)",
                   "SetVertexDeclaration(" + idOf(elementDeclaration->m_declaration) + ")",
                   "SetTexture(0," + texture(source->m_textures[0]) + ")", "SetRenderState(14,1)",
                   "SetRenderState(27,1)", "SetRenderState(15,1)", "SetRenderState(22,2)",
                   "SetRenderState(168,7)"}),
        "");
    EXPECT_EQ(missingInOrder(pass1, {"SetTexture(0," + texture(&targets[2]->m_record) + ")"}), "");
    EXPECT_EQ(device->getCachedCullMode(), 2u);
    EXPECT_EQ(device->getCachedZWriteEnable(), 1);
    EXPECT_EQ(device->getCachedColorWriteAlpha(0), 0);
    EXPECT_EQ(s->textureSlot(0), &targets[2]->m_record);
}

}  // namespace skin_shader_test
}  // namespace mgfx

namespace mgfx {
namespace skin_shader_test {

// ---- Picture ------------------------------------------------------------------------------------

constexpr unsigned kPictureSize = 64;

class SkinPictureTest : public SkinShaderTest {
protected:
    SkinPictureTest() {
        display.width = display.depthWidth = kPictureSize;
        display.height = display.depthHeight = kPictureSize;
    }
    void configure(S_DX9_GD_CREATE_PARAM&, d3d9::Script& script) override {
        script.rasterize = true;
    }
};

// A 64 x 64 irradiance of one white texel on black, blurred with the default widths (25, 5, 0)
// and three taps a side: red spreads widest, green less, blue stays on the texel.
TEST_F(SkinPictureTest, OneLitTexelBlursPerChannel) {
    std::vector<std::uint8_t> texels(std::size_t{kPictureSize} * kPictureSize * 4, 0);
    for (std::size_t i = 3; i < texels.size(); i += 4) texels[i] = 0xFF;
    const std::size_t lit = 4 * (std::size_t{24} * kPictureSize + 40);
    texels[lit] = texels[lit + 1] = texels[lit + 2] = 0xFF;
    makeSource(6, 6, texels);
    makeTargets(kPictureSize, kPictureSize);
    makeElement();
    CSkinShader* s = make();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->setTargets(targets[0], targets[1], targets[2]));

    ASSERT_TRUE(device->beginScene(15, 0xFF202020u, 1.0f, 0));
    setZEnableCached(device, false);
    setAlphaBlendEnableCached(device, 0, false);
    EXPECT_EQ(drawElement(s), 2u);
    EXPECT_EQ(calls("NoDraw("), std::vector<std::string>{});
    device->endScene();

    std::vector<std::uint8_t> rgb(std::size_t{kPictureSize} * kPictureSize * 3);
    ASSERT_TRUE(device->captureBackBuffer(rgb.data()));
    z64test::GoldenFrame frame;
    frame.name = "skin_blur_one_texel";
    frame.width = frame.height = kPictureSize;
    frame.bgra.resize(std::size_t{kPictureSize} * kPictureSize * 4);
    for (unsigned y = 0; y < kPictureSize; ++y)
        for (unsigned x = 0; x < kPictureSize; ++x) {
            const std::uint8_t* p = &rgb[3 * ((kPictureSize - 1 - y) * kPictureSize + x)];
            std::uint8_t* q = &frame.bgra[4 * (y * kPictureSize + x)];
            q[0] = p[2];
            q[1] = p[1];
            q[2] = p[0];
            q[3] = 0xFF;
        }
    // The lit texel's neighbourhood, read without the golden file: blue only on the texel,
    // red on both sides of it in both directions.
    auto at = [&](unsigned x, unsigned y) { return &frame.bgra[4 * (y * kPictureSize + x)]; };
    EXPECT_GT(at(40, 24)[0], 0);
    EXPECT_EQ(at(41, 24)[0], 0);
    EXPECT_EQ(at(40, 25)[0], 0);
    for (const auto& [x, y] : {std::pair{37u, 24u}, {43u, 24u}, {40u, 21u}, {40u, 27u}})
        EXPECT_GT(at(x, y)[2], 0) << x << "," << y;
    EXPECT_EQ(at(36, 24)[2], 0);
    const std::string failure = z64test::goldenCheck(
        frame, z64test::sourceRoot() / "src/gfx/shader/testdata" / (frame.name + ".png"),
        std::filesystem::current_path() / "golden_output");
    EXPECT_TRUE(failure.empty()) << failure;
}

}  // namespace skin_shader_test
}  // namespace mgfx
