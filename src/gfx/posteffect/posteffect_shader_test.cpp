// The post-effect shader file: masks of both versions, binding lists, defaults, strings,
// shared vertex shaders, and one table of malformed streams.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gfx/posteffect/posteffect_core_test_support.h"
#include "gfx/posteffect/posteffect_vertex_shader.h"

namespace mgfx::testing {
namespace {

using PostEffectShaderTest = PostEffectCoreTest;
using z64test::ZpsPlan;

// One technique of count passes; pass j uses parameter p when (j + p) % 3 != 0.
ZpsPlan shaderTestManyPasses(const std::string& version, std::uint32_t count) {
    ZpsPlan plan = z64test::zpsSmallPlan(version);
    // Together with the single parameter of the small plan this makes three, matching the modulus
    // in the pass rule.
    for (int p = 1; p < 3; ++p) {
        z64test::ZpsParameter extra;
        extra.name = "g_vExtra";
        extra.name += std::to_string(p);
        extra.value = z64test::zpsFloat4(0, 0, 0, 0);
        plan.parameters.push_back(extra);
    }
    // Copied by value because the clear on the next line destroys the original pass.
    z64test::ZpsPass base = plan.techniques[0].passes[0];
    plan.techniques[0].passes.clear();
    for (std::uint32_t j = 0; j < count; ++j) {
        z64test::ZpsPass pass = base;
        pass.name = "P";
        pass.name += std::to_string(j);
        pass.parameters.clear();
        // The test runs before the decrement, so p takes 2, 1, 0 and the unsigned wrap at the end
        // never reaches the body. Pass 0 gets parameters 2 and 1, pass 1 gets 1 and 0, pass 2 gets
        // 2 and 0: always two per pass.
        for (std::uint16_t p = 3; p-- > 0;)
            if ((j + p) % 3 != 0) pass.parameters.push_back(p);  // descending on purpose
        plan.techniques[0].passes.push_back(pass);
    }
    return plan;
}

// Builds the same plan in both versions and compares what the loader makes of them. 32 passes is
// the most the old version accepts, so every bit of the first mask word is in play while the other
// words must stay zero.
TEST_F(PostEffectShaderTest, OldVersionMasksReadAsTheNewForm) {
    CPostEffectShader* oldForm = loadShader(z64test::zpsFile(shaderTestManyPasses("3100", 32)));
    CPostEffectShader* newForm = loadShader(z64test::zpsFile(shaderTestManyPasses("4100", 32)));
    ASSERT_NE(oldForm, nullptr);
    ASSERT_NE(newForm, nullptr);
    EXPECT_EQ(oldForm->getVersion(), kPostEffectVersion3100);
    for (std::uint32_t p = 0; p < 3; ++p) {
        std::uint32_t a[3], b[3];
        ASSERT_TRUE(oldForm->getParameterMask(0, p, a));
        ASSERT_TRUE(newForm->getParameterMask(0, p, b));
        // Bit j stands for pass j. Parameter 0 is used by passes 1, 2, 4, 5 and so on, so its
        // lowest six bits are 110110, or 0x36.
        EXPECT_EQ(a[0], b[0]) << p;
        EXPECT_NE(a[0], 0u);
        EXPECT_EQ(a[1], 0u);
        EXPECT_EQ(a[2], 0u);
        EXPECT_EQ(b[1], 0u);
    }
    // Binding lists ascending per pass.
    for (CPostEffectShader* s : {oldForm, newForm}) {
        for (std::uint32_t k = 0; k < 32; ++k) {
            const SPostEffectRuntimePass* rp = s->getRuntimePass(k);
            ASSERT_NE(rp, nullptr);
            EXPECT_EQ(rp->parameterCount, 2u) << k;
            // The plan lists the parameters in descending order, so this passes only if the loader
            // orders the bindings itself.
            for (std::uint32_t i = 1; i < rp->parameterCount; ++i)
                EXPECT_LT(rp->parameters[i - 1].parameter, rp->parameters[i].parameter);
            EXPECT_EQ(rp->samplerCount, 1u);
        }
    }
    oldForm->release();
    newForm->release();
}

// A parameter can exist in the shader without getting a node in the container. setParameters then
// has nothing to copy for it, and the value from the file has to survive the call.
TEST_F(PostEffectShaderTest, ParameterOutsideContainersKeepsItsDefault) {
    ZpsPlan plan = z64test::zpsSmallPlan();
    z64test::ZpsParameter fixed;
    fixed.name = "g_vFixed";
    fixed.inContainer = false;
    fixed.value = z64test::zpsFloat4(0.5f, 0.25f, 2.0f, 4.0f);
    plan.parameters.push_back(fixed);
    CPostEffect* effect = build(plan);
    ASSERT_NE(effect, nullptr);
    CPostEffectParamContainer* c = effect->createParamContainer(0);
    ASSERT_NE(c, nullptr);
    // The shader has two parameters, but only the one from the small plan is offered through the
    // container.
    EXPECT_EQ(c->getNodeCount(), 1u);
    EXPECT_EQ(c->findParameter("g_vFixed"), -1);
    const std::int32_t index = effect->getShader()->findParameter("g_vFixed");
    ASSERT_EQ(index, 1);
    effect->getShader()->setParameters(c);
    float v[4];
    std::memcpy(v, effect->getShader()->getParameterValue(1), sizeof v);
    EXPECT_EQ(v[2], 2.0f);
    c->release();
    effect->release();
}

TEST_F(PostEffectShaderTest, FunctorOffsetAtTheStringEndGivesNoFunctor) {
    ZpsPlan plan = z64test::zpsSmallPlan();
    // The offset is the first one past the string area, the tightest case of a bad offset. The
    // effect still loads; only the functor name and the functor are null.
    plan.techniques[0].passes[0].functorOffset = z64test::kZpsStringAreaEnd;
    CPostEffect* effect = build(plan);
    ASSERT_NE(effect, nullptr);
    SPostEffectPassSetup setup;
    ASSERT_TRUE(effect->getShader()->getPassSetup(0u, &setup));
    EXPECT_EQ(setup.functorName, nullptr);
    EXPECT_EQ(effect->getTechnique(0)->functors[0], nullptr);
    effect->release();
}

// A functor name that can't be resolved does not fail the build. The technique keeps a null entry
// for that pass.
TEST_F(PostEffectShaderTest, UnknownFunctorSkipsThePass) {
    ZpsPlan plan = z64test::zpsSmallPlan();
    plan.techniques[0].passes[0].functor = "ImageBasedColorCorrect";
    CPostEffect* effect = build(plan);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->getTechnique(0)->functors[0], nullptr);
    effect->release();
}

// Vertex shaders with a sampling index are cached across effects by kind and index. The build
// order matters: the first effect must fill the cache before the second, whose code bytes are
// garbage, can be built from it.
TEST_F(PostEffectShaderTest, SamplingShadersAreSharedPerBank) {
    ZpsPlan first = z64test::zpsSmallPlan();
    first.vertexShaders[0] = {4, 4, z64test::zpsVertexCode(true, 3), std::nullopt};
    ZpsPlan second = first;
    // Skipped because the cache has it: not even valid code.
    second.vertexShaders[0].code.assign(first.vertexShaders[0].code.size(), 0xEE);
    ZpsPlan otherBank = first;
    // The same index under another kind must give a separate shader, so the kind is part of the
    // cache key.
    otherBank.vertexShaders[0].kind = 2;
    CPostEffect* a = build(first);
    CPostEffect* b = build(second);
    CPostEffect* c = build(otherBank);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(c, nullptr);
    CPostEffectVertexShader* va = a->getShader()->getRuntimePass(0)->vertexShader;
    EXPECT_EQ(va, b->getShader()->getRuntimePass(0)->vertexShader);
    EXPECT_NE(va, c->getShader()->getRuntimePass(0)->vertexShader);
    EXPECT_EQ(va->samplingIndex, 4u);

    ZpsPlan user = z64test::zpsSmallPlan();
    // Sampling value 256 is not shared: two effects built from the same plan each get a vertex
    // shader of their own, with a single reference.
    user.vertexShaders[0].sampling = 256;
    CPostEffect* u1 = build(user);
    CPostEffect* u2 = build(user);
    ASSERT_NE(u1, nullptr);
    ASSERT_NE(u2, nullptr);
    EXPECT_NE(u1->getShader()->getRuntimePass(0)->vertexShader,
              u2->getShader()->getRuntimePass(0)->vertexShader);
    EXPECT_EQ(u1->getShader()->getRuntimePass(0)->vertexShader->getRefCount(), 1);
    // The effects are released in build order, so the one that created the shared shader goes
    // first while another still uses it.
    for (CPostEffect* e : {a, b, c, u1, u2}) EXPECT_EQ(e->release(), 0);
}

// These indices are optional links, so a bad one reads as absent and the load goes on.
// MalformedStreamsFail covers the values that must stop the load.
TEST_F(PostEffectShaderTest, BadIndicesCountAsNone) {
    ZpsPlan plan = z64test::zpsSmallPlan();
    plan.parameters[0].nameOffset = 100000;  // past the string area
    plan.samplers[0].stateIndex = 7;         // past the sampler states
    plan.techniques[0].passes[0].setupIndex = 9;
    plan.techniques[0].passes[0].linked = {0, 1, 200, 255};
    plan.techniques[0].passes[0].sampleOffsetParameter = 5;
    CPostEffect* effect = build(plan);
    ASSERT_NE(effect, nullptr);
    CPostEffectShader* s = effect->getShader();
    SPostEffectParamDesc d;
    ASSERT_TRUE(s->getParameterDesc(0, &d));
    EXPECT_EQ(d.name, nullptr);
    SPostEffectPassSetup setup;
    ASSERT_TRUE(s->getPassSetup(0u, &setup));
    // Parameter 5 doesn't exist in this plan. As kPostEffectNone it makes setSampleOffsets return
    // early instead of reading a foreign value.
    EXPECT_EQ(setup.sampleOffsetParam, kPostEffectNone);
    std::uint8_t links[4];
    ASSERT_TRUE(s->getPassLinks(0, 0, links));
    // The setup index is bad as well, so even link 0, which would be valid on its own, reads as
    // none.
    EXPECT_EQ(links[0], 255);  // setup index 9 names no record
    EXPECT_EQ(s->getLinkedOutputKey(0, 0, 0), -1);
    EXPECT_EQ(s->getOutputKey(0, 5), -1);
    effect->release();

    // Mask bits past the technique's passes name nothing.
    plan = z64test::zpsSmallPlan();
    // All 96 mask bits are set but the technique has one pass, so only bit 0 may produce a
    // binding.
    plan.techniques[0].parameterMasks = {{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}};
    // Here bit 0 is the only one clear, so the single pass must end up without samplers.
    plan.techniques[0].samplerMasks = {{0xFFFFFFFEu, 0, 0}};
    effect = build(plan);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->getShader()->getRuntimePass(0)->parameterCount, 1u);
    EXPECT_EQ(effect->getShader()->getRuntimePass(0)->samplerCount, 0u);
    effect->release();

    // Links inside the technique's passes are kept; outside ones are none.
    plan = z64test::zpsSmallPlan();
    plan.techniques[0].passes[0].linked = {0, 1, 200, 255};
    plan.techniques[0].passes[0].outputKey = 0;
    effect = build(plan);
    ASSERT_NE(effect, nullptr);
    ASSERT_TRUE(effect->getShader()->getPassLinks(0, 0, links));
    // The technique has one pass, so link 0 is the only one in range. Link 1 is just past the end
    // and becomes 255 like the 200.
    EXPECT_EQ(links[0], 0);
    EXPECT_EQ(links[1], 255);
    EXPECT_EQ(links[2], 255);
    // Link 0 points at pass 0, whose output key was set to 0 above. Zero is a valid key; -1 is the
    // value for none.
    EXPECT_EQ(effect->getShader()->getLinkedOutputKey(0, 0, 0), 0);
    effect->release();
}

// Each case breaks one thing; the load fails and nothing leaks (the fixture checks the
// counts on tear-down, the sanitiser checks the reads).
TEST_F(PostEffectShaderTest, MalformedStreamsFail) {
    struct Case {
        const char* name;
        ZpsPlan plan;
        std::size_t truncateTo;  // 0: whole file
    };
    std::vector<Case> cases;
    // Each case starts from a fresh small plan, so the changes don't add up and a failure points
    // to one cause. Cases that only shorten the file pass an empty change and a length.
    auto add = [&](const char* name, auto change, std::size_t truncateTo = 0) {
        ZpsPlan plan = z64test::zpsSmallPlan();
        change(plan);
        cases.push_back({name, plan, truncateTo});
    };
    const ZpsPlan small = z64test::zpsSmallPlan();
    const z64test::ZpsLayout layout = z64test::zpsLayout(small);
    add("tag", [](ZpsPlan& p) { p.header.tag = 0x12345678; });
    add("version", [](ZpsPlan& p) { p.version = "5100"; });
    add(
        "short header", [](ZpsPlan&) {}, 60);
    add(
        "short body", [](ZpsPlan&) {}, layout.bodyEnd - 1);
    // The file keeps its full length here; only the header claims a body that ends 4 bytes early.
    // The loader has to check against the declared size, not just the end of the stream.
    add("tables past the body",
        [&](ZpsPlan& p) { p.header.dataSize = static_cast<std::uint32_t>(layout.bodyEnd - 4); });
    add("data size below header size", [](ZpsPlan& p) { p.header.dataSize = 10; });
    // The plan has one pass, so a first pass of 1 with the same count ends one past the table.
    add("pass range past the passes", [](ZpsPlan& p) { p.techniques[0].firstPass = 1; });
    add("pass count past the passes", [](ZpsPlan& p) { p.techniques[0].passCount = 2; });
    // One 32-bit mask word covers 32 passes in the old version, so 33 is the first count that
    // doesn't fit.
    add("old version past 32 passes", [](ZpsPlan& p) { p = shaderTestManyPasses("3100", 33); });
    // The new version has three mask words, 3 * 32 = 96 passes, so 97 is one too many.
    add("new version past 96 passes", [](ZpsPlan& p) { p = shaderTestManyPasses("4100", 97); });
    add("value past the default block", [](ZpsPlan& p) { p.parameters[0].valueOffset = 4; });
    add("value size past the default block",
        [](ZpsPlan& p) { p.parameters[0].valueSize = 0xFFFFFFF0u; });
    add("setup count", [](ZpsPlan& p) { p.header.passSetups = 2; });
    add("render-state count", [](ZpsPlan& p) { p.header.renderStates = 0; });
    // The header declares the size of the largest shader, and here it is smaller than the pixel
    // code that has to fit.
    add("pixel code past the scratch block", [](ZpsPlan& p) { p.header.largestShader = 8; });
    add("pixel size past the stream", [](ZpsPlan& p) { p.pixelShaders[0].size = 0x100000; });
    add("vertex kind 5", [](ZpsPlan& p) { p.vertexShaders[0].kind = 5; });
    add("sampling index 9", [](ZpsPlan& p) { p.vertexShaders[0].sampling = 9; });
    // Unlike the garbage code in SamplingShadersAreSharedPerBank, this code is really used, so the
    // load has to fail.
    add("broken pixel code", [](ZpsPlan& p) { p.pixelShaders[0].code.assign(16, 0xEE); });
    add("vertex count past the stream", [](ZpsPlan& p) { p.header.vertexCount = 3; });
    add(
        "short compiled shaders", [](ZpsPlan&) {}, layout.end - 1);
    add("texture format none", [](ZpsPlan& p) { p.textures[0].format = 7; });
    for (const Case& c : cases) {
        // Names the case in the failure message, since all cases share the same expectation.
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> bytes = z64test::zpsFile(c.plan);
        if (c.truncateTo) bytes.resize(c.truncateTo);
        CPostEffect* effect = build(bytes);
        EXPECT_EQ(effect, nullptr);
        // Released even when the load wrongly succeeds, so that the failure isn't followed by leak
        // reports from the fixture.
        if (effect) effect->release();
    }
    // The unbroken plan loads.
    CPostEffect* effect = build(small);
    ASSERT_NE(effect, nullptr);
    effect->release();
}

// Every byte of a valid stream overwritten in turn: each load succeeds or fails cleanly, and
// what loads builds a container and renders every technique (the sanitiser checks the reads).
TEST_F(PostEffectShaderTest, OverwrittenBytesLoadOrFailCleanly) {
    ZpsPlan plan = z64test::zpsSmallPlan();
    // With 256 the vertex shader is not taken from the cache. A cached one would let the loader
    // skip the code bytes, and overwriting them would test nothing.
    plan.vertexShaders[0].sampling = 256;
    const std::vector<std::uint8_t> good = z64test::zpsFile(plan);
    CDX9Texture* input = device->createTexture(64, 32, 1, 1, 0, 0);
    ASSERT_NE(input, nullptr);
    // One scene spans all the loads, because render draws and Direct3D 9 expects draws between the
    // begin and end of a scene.
    ASSERT_TRUE(device->beginScene(0, 0, 1.0f, 0));
    std::size_t loaded = 0;
    for (std::size_t i = 0; i < good.size(); ++i) {
        for (std::uint8_t value : {std::uint8_t{0xFF}, std::uint8_t{0x00}, std::uint8_t{0x41}}) {
            std::vector<std::uint8_t> bytes = good;
            // Writing the value a byte already has would load the intact stream again and raise
            // the count without testing anything.
            if (bytes[i] == value) continue;
            bytes[i] = value;
            CPostEffect* effect = build(bytes);
            if (!effect) continue;
            ++loaded;
            CPostEffectParamContainer* c = effect->createParamContainer(0);
            // The technique count is read from the loaded effect, since the overwritten byte may
            // have changed it.
            for (std::uint32_t t = 0; t < effect->techniqueCount; ++t) effect->render(input, t, c);
            if (c) c->release();
            // A count of zero shows that rendering left no reference to the effect behind,
            // whichever byte was changed.
            EXPECT_EQ(effect->release(), 0) << i;
        }
    }
    device->endScene();
    input->release();
    EXPECT_GT(loaded, good.size());  // most uninterpreted bytes and values still load
}

}  // namespace
}  // namespace mgfx::testing
