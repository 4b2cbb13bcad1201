// Rendering a post effect: the input slot, the technique choice and what each pass sends to
// the device, read from the stand-in's call log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "gfx/posteffect/posteffect_core_test_support.h"
#include "gfx/posteffect/posteffect_functor.h"
#include "gfx/posteffect/posteffect_vertex_shader.h"
#include "platform/d3d9/d3dx9.h"

namespace mgfx::testing {
namespace {

class PostEffectRenderTest : public PostEffectCoreTest {
protected:
    void SetUp() override {
        PostEffectCoreTest::SetUp();
        input = device->createTexture(64, 32, 1, 1, 0, 0);
        ASSERT_NE(input, nullptr);
        ASSERT_TRUE(device->beginScene(0, 0, 1.0f, 0));
        // Drops the calls made by the setup, so that a test counts its own.
        clearLog();
    }
    void TearDown() override {
        if (effect) {
            // A result other than 0 means that a test left a reference to the effect behind.
            EXPECT_EQ(effect->release(), 0);
        }
        if (device) device->endScene();
        safeRelease(input);
        PostEffectCoreTest::TearDown();
    }
    // Counts log lines that contain the text, not occurrences within a line. A cut-off text such
    // as "SetRenderState(15," therefore matches that state with any value.
    std::size_t count(const std::string& text) const {
        const std::vector<std::string> lines = log();
        return static_cast<std::size_t>(
            std::count_if(lines.begin(), lines.end(),
                          [&](const std::string& l) { return l.find(text) != std::string::npos; }));
    }
    // Builds the plan and stores the input; the pass's functor for direct pass calls.
    CPostEffectFunctor* make(const z64test::ZpsPlan& plan) {
        effect = build(plan);
        if (!effect) return nullptr;
        // Passes begun directly do not go through render, which would otherwise store the input in
        // the slot, so it is put there by hand.
        effect->getTextureList()->setTexture(0, input, "SceneTex", "INPUT_SCENE");
        clearLog();
        // The functor belongs to the effect, so the pointer must not be used after that effect is
        // released.
        return effect->getTechnique(0)->functors[0];
    }
    // Needs a built effect; tests check the result of make before they call this.
    CPostEffectShader* shader() const { return effect->getShader(); }

    CDX9Texture* input = nullptr;
    CPostEffect* effect = nullptr;
};

z64test::ZpsPlan renderOutputPlan() {
    z64test::ZpsPlan plan = z64test::zpsSmallPlan();
    z64test::ZpsTexture out;
    out.name = "OutTex";
    out.kind = 3;
    out.format = 0;
    plan.textures.push_back(out);
    // Key 1 selects the texture just appended, which sits at index 1 behind the plan's scene
    // texture at index 0.
    plan.techniques[0].passes[0].outputKey = 1;
    return plan;
}

TEST_F(PostEffectRenderTest, InputSceneAndTechniqueChoice) {
    effect = build(z64test::zpsSmallPlan());
    ASSERT_NE(effect, nullptr);
    // No input and none stored: nothing is drawn.
    effect->getTextureList()->setTexture(0, nullptr, "SceneTex", "INPUT_SCENE");
    EXPECT_FALSE(effect->render(nullptr, 0, nullptr));
    EXPECT_EQ(count("DrawPrimitive"), 0u);
    EXPECT_FALSE(effect->render(input, 3, nullptr));
    // The refused index leaves lastTechnique at its starting value; the first successful render
    // sets it to 0.
    EXPECT_EQ(effect->lastTechnique, 0x7FFFFFFFu);
    EXPECT_EQ(effect->getTextureList()->getTexture(0), input);  // stored before the index check
    EXPECT_TRUE(effect->render(input, 0, nullptr));
    EXPECT_EQ(effect->lastTechnique, 0u);
    // One draw in total, so the two refused renders above sent none.
    EXPECT_EQ(count("DrawPrimitive"), 1u);
    EXPECT_TRUE(effect->render(nullptr, 0, nullptr));  // the stored input

    z64test::ZpsPlan plan = z64test::zpsSmallPlan();
    plan.textures[0].semantic = "";
    // Kept apart from the fixture's effect, which is still alive, and so released by hand at the
    // end.
    CPostEffect* noScene = build(plan);
    ASSERT_NE(noScene, nullptr);
    clearLog();
    // Passing an input is not enough: this plan differs from the first in its texture's semantic
    // alone, and render refuses it without drawing.
    EXPECT_FALSE(noScene->render(input, 0, nullptr));
    EXPECT_EQ(count("DrawPrimitive"), 0u);
    noScene->release();
}

// The sample data's two base effects on a rasterising device: every pixel of the 64 x 32 back
// buffer gets the input texel under it (the half-pixel offset puts texel centres on pixel
// centres, so their linear filtering changes nothing; opaque texels blend to themselves).
TEST_F(PostEffectRenderTest, TheSampleBaseEffectsCopyTheirInputTexelForPixel) {
    d3d9::IDirect3DDevice9* d3d = device->getD3DDevice();
    // The pixel comparison below needs draws that really write to the back buffer.
    d3d->script().rasterize = true;
    d3d9::IDirect3DSurface9* source = input->surface(0)->m_surface;
    ASSERT_NE(source, nullptr);
    // The texels are written as 32-bit ARGB words, which is right for this format only.
    ASSERT_EQ(source->format(), d3d9::D3DFMT_A8R8G8B8);
    // Gives neighbouring texels different colours, so a shift by one pixel shows. With x below 64
    // and y below 32, red reaches at most 252 and green 248, while blue wraps at 256. For example
    // (10, 3) gives red 40, green 24 and blue 85, which is 0xFF281855.
    const auto texel = [](std::uint32_t x, std::uint32_t y) {
        return 0xFF000000u | (x * 4) << 16 | (y * 8) << 8 | ((x * 7 + y * 5) & 0xFFu);
    };
    for (std::uint32_t y = 0; y < 32; ++y)
        for (std::uint32_t x = 0; x < 64; ++x) {
            const std::uint32_t c = texel(x, y);
            // Rows are stepped by the surface's pitch, which may be larger than 64 * 4 bytes.
            std::memcpy(source->bytes() + y * source->pitch() + x * 4, &c, 4);
        }
    d3d9::IDirect3DSurface9* back = device->getColorTarget(0)->m_surface;
    for (const z64test::ZpsSampleFile& file : z64test::zpsSampleEffects()) {
        SCOPED_TRACE(file.name);
        if (effect) effect->release();
        effect = build(file.bytes);
        ASSERT_NE(effect, nullptr);
        // Wipes the picture of the previous sample, which would otherwise let an effect that draws
        // nothing pass.
        d3d->Clear(0, nullptr, d3d9::D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        ASSERT_TRUE(effect->render(input, 0, nullptr));
        int wrong = 0;
        for (std::uint32_t y = 0; y < 32; ++y)
            for (std::uint32_t x = 0; x < 64; ++x) {
                std::uint32_t c;
                std::memcpy(&c, back->bytes() + y * back->pitch() + x * 4, 4);
                // Alpha is left out of the comparison. The counter is raised for each differing
                // pixel, since the increment runs only after the colours have differed, but just
                // the first four are printed.
                if ((c & 0xFFFFFFu) != (texel(x, y) & 0xFFFFFFu) && wrong++ < 4)
                    ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << c;
            }
        EXPECT_EQ(wrong, 0);
    }
    effect->release();
    // Cleared so that TearDown does not release the effect a second time.
    effect = nullptr;
}

TEST_F(PostEffectRenderTest, DepthOffAndOnlyChangedStatesRestored) {
    z64test::ZpsPlan plan = z64test::zpsSmallPlan();
    plan.techniques[0].passes[0].alphaBlend = 1;
    effect = build(plan);
    ASSERT_NE(effect, nullptr);
    CDX9Surface* target = device->getColorTarget(0);
    ASSERT_NE(target, nullptr);
    // A recognisable rectangle, read back at the end to show that rendering leaves the target's
    // scissor as it was.
    target->setScissor(S_DX9_GD_RECT{1, 2, 30, 20});
    clearLog();
    ASSERT_TRUE(effect->render(input, 0, nullptr));
    const std::vector<std::string> lines = log();
    ASSERT_FALSE(lines.empty());
    // State 14 is switched off before any other call, and the count below shows it switched on
    // again once.
    EXPECT_EQ(lines.front(), "SetRenderState(14,0)");
    EXPECT_EQ(count("SetRenderState(27,1)"), 4u);  // one per cached byte that differs
    EXPECT_EQ(count("SetRenderState(27,0)"), 4u);  // restored
    EXPECT_EQ(count("SetRenderState(14,1)"), 1u);
    EXPECT_EQ(count("SetRenderState(15,"), 0u);  // alpha test unchanged: never sent
    // Index of the first line that starts with DrawPrimitive; rfind with position 0 is a prefix
    // test.
    const std::size_t draw = static_cast<std::size_t>(
        std::find_if(lines.begin(), lines.end(),
                     [](const std::string& l) { return l.rfind("DrawPrimitive", 0) == 0; }) -
        lines.begin());
    // Without a draw the search ends at lines.size(), and the loop below would check nothing and
    // pass.
    ASSERT_LT(draw, lines.size());
    // What follows the draw is restoring of states; the pixel shader is not among the things put
    // back.
    for (std::size_t i = draw + 1; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].find("SetPixelShader"), std::string::npos) << lines[i];
    EXPECT_EQ(device->getColorTarget(0)->m_scissor.x, 1);
    EXPECT_EQ(device->getColorTarget(0)->m_scissor.height, 20);
}

TEST_F(PostEffectRenderTest, OutputByKeyOrTheCallersTarget) {
    CPostEffectFunctor* f = make(renderOutputPlan());
    ASSERT_NE(f, nullptr);
    CDX9Surface* back = device->getColorTarget(0);
    CDX9Texture* out = effect->getTextureList()->getTexture(1);
    ASSERT_NE(out, nullptr);
    // The plan's output key decides the target here: texture 1 is bound as colour target 0 until
    // endPass brings the back buffer back.
    ASSERT_TRUE(shader()->beginPass(f, 0, 0));
    EXPECT_EQ(shader()->getOutput(0), out);
    EXPECT_EQ(device->getColorTarget(0), out->surface(0));
    EXPECT_EQ(shader()->getCurrentPass(), 0);
    EXPECT_EQ(shader()->getCurrentFunctor(), f);
    EXPECT_TRUE(shader()->endPass());
    EXPECT_EQ(device->getColorTarget(0), back);
    EXPECT_EQ(shader()->getCurrentPass(), -1);
    EXPECT_EQ(shader()->getCurrentFunctor(), nullptr);

    CDX9Texture* mine = device->createTexture(32, 16, 1, 1, 0, 0);
    ASSERT_NE(mine, nullptr);
    // The same functor still names texture 1 as its output, but the target handed in by the caller
    // wins.
    ASSERT_TRUE(shader()->beginPassToTarget(f, 0, 0, &mine, 1, false));
    EXPECT_EQ(device->getColorTarget(0), mine->surface(0));
    // The pass ends before the texture is released, so the device is no longer drawing to it.
    shader()->endPass();
    mine->release();
    // With either index at 1 the pass is refused, so no endPass follows these two calls.
    EXPECT_FALSE(shader()->beginPass(f, 0, 1));
    EXPECT_FALSE(shader()->beginPass(f, 1, 0));
}

TEST_F(PostEffectRenderTest, ClearOnceClearsTheFirstFrameOnly) {
    // Both settings render the same effect twice. A new effect is built for each, so the second
    // round does not inherit the fact that a clear was already done.
    for (std::uint8_t once : {1, 0}) {
        SCOPED_TRACE(once);
        z64test::ZpsPlan plan = renderOutputPlan();
        plan.techniques[0].passes[0].clear = 1;
        plan.techniques[0].passes[0].clearOnce = once;
        plan.techniques[0].passes[0].clearColor = 0xFF102030u;
        if (effect) effect->release();
        effect = build(plan);
        ASSERT_NE(effect, nullptr);
        clearLog();
        ASSERT_TRUE(effect->render(input, 0, nullptr));
        // The plan's 0xFF102030 reaches the device as 0xff302010: the lowest and third bytes
        // change places, while alpha and the middle byte stay.
        EXPECT_EQ(count("Clear(0,0x1,0xff302010"), 1u);
        clearLog();
        ASSERT_TRUE(effect->render(input, 0, nullptr));
        // With clearOnce set the second frame keeps the earlier contents; without it the target is
        // cleared again.
        EXPECT_EQ(count("Clear("), once ? 0u : 1u);
    }
}

TEST_F(PostEffectRenderTest, BlendAndAlphaTestOverrides) {
    CPostEffectFunctor* f = make(z64test::zpsSmallPlan());
    ASSERT_NE(f, nullptr);
    // Overrides have to be set before beginPass, which is where the states are sent.
    shader()->setBlendOverride(1, 0x00123456u);
    shader()->setAlphaTestOverride(1, 64, 5);
    ASSERT_TRUE(shader()->beginPass(f, 0, 0));
    EXPECT_EQ(count("SetRenderState(27,1)"), 4u);
    EXPECT_EQ(count("SetRenderState(15,1)"), 1u);
    EXPECT_EQ(count("SetRenderState(24,64)"), 1u);
    shader()->endPass();
    // Also drops the calls made by endPass, so the counts below belong to the second beginPass.
    clearLog();
    ASSERT_TRUE(shader()->beginPass(f, 0, 0));  // overrides cleared by the end
    // The plan's own values are back: the states that the overrides had sent as 1 are now sent as
    // 0.
    EXPECT_EQ(count("SetRenderState(27,0)"), 4u);
    EXPECT_EQ(count("SetRenderState(15,0)"), 1u);
    shader()->endPass();
}

TEST_F(PostEffectRenderTest, ScissorOnlyForPartialTargets) {
    CPostEffectFunctor* f = make(z64test::zpsSmallPlan());
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(shader()->beginPass(f, 0, 0));
    // Without rectangles the pass covers the whole target, so state 174 is never touched, not even
    // by endPass.
    shader()->commitRects(nullptr, nullptr);
    shader()->endPass();
    EXPECT_EQ(count("SetRenderState(174,"), 0u);

    ASSERT_TRUE(shader()->beginPass(f, 0, 0));
    const S_DX9_GD_BOUNDS part{0, 0, 32, 32};
    // A 32 x 32 part of the 64 x 32 target is partial, so the scissor is narrowed and state 174 is
    // switched on, then off again by endPass.
    shader()->commitRects(nullptr, &part);
    EXPECT_EQ(device->getColorTarget(0)->m_scissor.width, 32);
    shader()->endPass();
    EXPECT_EQ(count("SetRenderState(174,1)"), 1u);
    EXPECT_EQ(count("SetRenderState(174,0)"), 1u);
}

TEST_F(PostEffectRenderTest, TexCoordRectangles) {
    // Margins count texels on both sides. A source margin of 2 on 32 rows widens v to 1 + 4/32 =
    // 1.125 and starts it at -2/32; a target margin of 1 on 64 columns narrows u to 1 - 2/64 and
    // starts it at 1/64.
    struct Case {
        const char* name;
        std::int16_t sx, sy, tx, ty;
        bool source, target;
        float expect[4];  // u scale, v scale, u offset, v offset
    } cases[] = {
        {"none", 0, 0, 0, 0, false, false, {1.0f, 1.0f, 0.0f, 0.0f}},
        {"source margin",
         0,
         2,
         0,
         0,
         false,
         false,
         {1.0f, 1.0f + 4.0f / 32.0f, 0.0f, -2.0f / 32.0f}},
        {"target margin",
         0,
         0,
         1,
         0,
         false,
         false,
         {1.0f - 2.0f / 64.0f, 1.0f, 1.0f / 64.0f, 0.0f}},
        {"given source", 0, 0, 0, 0, true, false, {0.75f, 0.75f, 8.0f / 64.0f, 4.0f / 32.0f}},
        {"given target", 0, 0, 0, 0, false, true, {1.0f + 0.5f, 1.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        z64test::ZpsPlan plan = z64test::zpsSmallPlan();
        z64test::ZpsPass& pass = plan.techniques[0].passes[0];
        pass.sourceMarginX = c.sx;
        pass.sourceMarginY = c.sy;
        pass.targetMarginX = c.tx;
        pass.targetMarginY = c.ty;
        // The old effect goes first because make overwrites the pointer without releasing it.
        if (effect) effect->release();
        CPostEffectFunctor* f = make(plan);
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(shader()->beginPass(f, 0, 0));
        // Bounds are left, top, right, bottom: 56 - 8 = 48 of 64 columns and 28 - 4 = 24 of 32
        // rows both give a scale of 0.75, with offsets 8/64 and 4/32.
        const S_DX9_GD_BOUNDS source{8, 4, 56, 28};
        // Half the width and the full height: the expected u scale is 1 + 32/64 = 1.5, and v stays
        // 1.
        const S_DX9_GD_BOUNDS target{0, 0, 32, 32};
        shader()->commitRects(c.source ? &source : nullptr, c.target ? &target : nullptr);
        const CPostEffectVertexShader* vs = shader()->getRuntimePass(0)->vertexShader;
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(vs->texParam[i], c.expect[i]) << i;
        shader()->endPass();
    }
}

TEST_F(PostEffectRenderTest, SampleOffsetsScaledAndClamped) {
    // The sampling code decides the class of the vertex shader object: 1 gives room for 8 floats,
    // 4 gives 12, and 0 sends no offsets.
    for (std::uint32_t sampling : {1u, 4u, 0u}) {
        SCOPED_TRACE(sampling);
        z64test::ZpsPlan plan = z64test::zpsSmallPlan();
        z64test::ZpsParameter offsets;
        offsets.name = "g_avSampleOffsets";
        offsets.elements = 4;  // more than the value holds
        for (float v : {1.0f, 2.0f, -1.0f, 0.0f, 4.0f, 1.0f, 0.0f, -1.0f}) {
            // Parameter values are stored as raw bytes, so the eight floats become 32 bytes,
            // enough for two of the four declared elements.
            unsigned char b[4];
            std::memcpy(b, &v, 4);
            offsets.value.insert(offsets.value.end(), b, b + 4);
        }
        plan.parameters.push_back(offsets);
        // Index 1 is the parameter just appended, behind the plan's own.
        plan.techniques[0].passes[0].sampleOffsetParameter = 1;
        plan.vertexShaders[0] = {0, sampling, z64test::zpsVertexCode(true, 3), std::nullopt};
        if (effect) effect->release();
        CPostEffectFunctor* f = make(plan);
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(shader()->beginPass(f, 0, 0));
        shader()->setSampleOffsets(64.0f, 32.0f);
        CPostEffectVertexShader* vs = shader()->getRuntimePass(0)->vertexShader;
        if (sampling == 1) {
            // The cast is unchecked, so the template arguments have to match the sampling code of
            // this round.
            auto* s = static_cast<CPostEffectVertexShaderSampling<4, 2>*>(vs);
            // The floats are taken in x, y pairs, x divided by 64 and y by 32: the pair (4, 1)
            // becomes 4/64 and 1/32.
            const float expect[8] = {1.0f / 64, 2.0f / 32, -1.0f / 64, 0.0f,
                                     4.0f / 64, 1.0f / 32, 0.0f,       -1.0f / 32};
            for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(s->offsets[i], expect[i]) << i;
        } else if (sampling == 4) {
            auto* s = static_cast<CPostEffectVertexShaderSampling<5, 3>*>(vs);
            EXPECT_FLOAT_EQ(s->offsets[4], 4.0f / 64);
            // The value ends after 8 floats while this class holds 12, so the last four must be
            // zero and not bytes read beyond the value.
            for (int i = 8; i < 12; ++i) EXPECT_EQ(s->offsets[i], 0.0f) << i;  // past the value
        }
        shader()->applyConstants();
        EXPECT_EQ(count("SetVectorArray(g_vUVOffsetSampling,"), sampling == 0 ? 0u : 1u);
        shader()->endPass();
    }
}

TEST_F(PostEffectRenderTest, ApplyConstantsPerTypeClass) {
    z64test::ZpsPlan plan = z64test::zpsSmallPlan();
    // Covers the type codes that choose different setter calls. The byte count is the size of the
    // stored value and comes back as the second argument in the log.
    struct P {
        const char* name;
        std::uint32_t type;
        std::size_t bytes;
    } params[] = {{"g_b", 64, 4}, {"g_i", 44, 8}, {"g_m", 41, 64},
                  {"g_f2", 2, 8}, {"g_f1", 1, 4}, {"g_short", 4, 8}};
    std::vector<std::string> names = {"g_vColor"};
    for (const P& p : params) {
        z64test::ZpsParameter q;
        q.name = p.name;
        q.typeCode = p.type;
        q.value.assign(p.bytes, 0);
        // The index is taken before the push_back below, so it is the position the new parameter
        // is about to get.
        plan.techniques[0].passes[0].parameters.push_back(
            static_cast<std::uint16_t>(plan.parameters.size()));
        plan.parameters.push_back(q);
        names.push_back(p.name);
    }
    // The pixel shader has to declare the same names as the pass lists, so that there is a
    // constant to set for each parameter.
    plan.pixelShaders[0].code = z64test::zpsPixelCode(names, {"s_scene"});
    CPostEffectFunctor* f = make(plan);
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(shader()->beginPass(f, 0, 0));
    shader()->applyConstants();
    EXPECT_EQ(count("SetVectorArray(g_vColor,16)"), 1u);
    EXPECT_EQ(count("SetBoolArray(g_b,4)"), 1u);
    EXPECT_EQ(count("SetIntArray(g_i,8)"), 1u);
    EXPECT_EQ(count("SetMatrixArray(g_m,64)"), 1u);
    EXPECT_EQ(count("SetValue(g_f2,8)"), 1u);
    EXPECT_EQ(count("SetFloatArray(g_f1,4)"), 1u);
    EXPECT_EQ(count("g_short"), 0u);  // 8 bytes cannot fill a float4
    shader()->endPass();
}

TEST_F(PostEffectRenderTest, SamplerCodesWrittenAndEndPassUnbinds) {
    z64test::ZpsPlan plan = z64test::zpsSmallPlan();
    plan.samplers[0].minFilter = 1;
    plan.samplers[0].magFilter = 2;
    plan.samplers[0].addressU = 3;
    plan.samplers[0].addressV = 4;
    CPostEffectFunctor* f = make(plan);
    ASSERT_NE(f, nullptr);
    // Start values with recognisable digits show which bits the pass replaces and which it keeps.
    input->m_record.sampler.addressing = 0xAB11;
    input->m_record.sampler.filter = 0xCF22;
    ASSERT_TRUE(shader()->beginPass(f, 0, 0));
    shader()->bindTextures(effect->getTextureList());
    shader()->applyConstants();
    // The low byte becomes 0x43, addressV 4 in the upper four bits and addressU 3 in the lower;
    // the high byte 0xAB survives.
    EXPECT_EQ(input->m_record.sampler.addressing, 0xAB43);
    // The minimum filter 1 and magnification filter 2 form the low byte 0x12. The next four bits
    // go from F to 0, and the top digit C is kept.
    EXPECT_EQ(input->m_record.sampler.filter, 0xC012);
    EXPECT_EQ(count("SetTexture(0,#"), 1u);
    shader()->endPass();
    // Ending the pass unbinds the input, so it does not stay set on the device after the pass.
    EXPECT_EQ(count("SetTexture(0,null)"), 1u);
}

TEST_F(PostEffectRenderTest, VertexShaderConstants) {
    for (bool texParam : {true, false}) {
        SCOPED_TRACE(texParam);
        z64test::ZpsPlan plan = z64test::zpsSmallPlan();
        plan.vertexShaders[0] = {0, 256, z64test::zpsVertexCode(texParam, 0), std::nullopt};
        if (effect) effect->release();
        CPostEffectFunctor* f = make(plan);
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(shader()->beginPass(f, 0, 0));
        shader()->applyConstants();
        shader()->drawQuad();
        // The constant is sent only when the vertex shader's code declares it.
        EXPECT_EQ(count("SetVector(g_vTexParam"), texParam ? 1u : 0u);
        // The last argument is the primitive count: two triangles make up the quad.
        EXPECT_EQ(count("DrawPrimitive(5,0,2)"), 1u);
        CPostEffectVertexShader* vs = shader()->getRuntimePass(0)->vertexShader;
        const std::vector<std::uint8_t> bytes =
            vs->shader->m_constants->currentValue("g_vPosOffset");
        // The copy below reads 16 bytes, so the size is checked first.
        ASSERT_EQ(bytes.size(), 16u);
        float v[4];
        std::memcpy(v, bytes.data(), 16);
        // Half a pixel of the 64 x 32 target, moved in the negative direction: -0.0078125 in x and
        // -0.015625 in y.
        EXPECT_EQ(v[0], -0.5f / 64.0f);
        EXPECT_EQ(v[1], -0.5f / 32.0f);
        EXPECT_EQ(v[2], 0.0f);
        shader()->endPass();
    }
    // On a 1280 x 720 target the offset is half a pixel of that target.
    CDX9Texture* big = device->createTexture(1280, 720, 1, 1, 0, 0);
    ASSERT_NE(big, nullptr);
    if (effect) effect->release();
    CPostEffectFunctor* f = make(z64test::zpsSmallPlan());
    ASSERT_NE(f, nullptr);
    // The input is still 64 x 32, so the values below can come only from the size of the target.
    ASSERT_TRUE(shader()->beginPassToTarget(f, 0, 0, &big, 1, false));
    shader()->applyConstants();
    const std::vector<std::uint8_t> bytes =
        shader()->getRuntimePass(0)->vertexShader->shader->m_constants->currentValue(
            "g_vPosOffset");
    ASSERT_EQ(bytes.size(), 16u);
    float v[4];
    std::memcpy(v, bytes.data(), 16);
    EXPECT_EQ(v[0], -0.5f / 1280.0f);
    EXPECT_EQ(v[1], -0.5f / 720.0f);
    EXPECT_EQ(v[3], 0.0f);
    // Ends the pass before the target texture is released.
    shader()->endPass();
    big->release();
}

}  // namespace
}  // namespace mgfx::testing
