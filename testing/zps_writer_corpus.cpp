// The writer's fixed plans: the fuzz corpus and the post effects of sample-data/.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/d3d9/programs.h"
#include "testing/byte_writer.h"
#include "testing/glare_zps_plans.h"
#include "testing/hexdof_zps_plans.h"
#include "testing/star_zps_plans.h"
#include "testing/zps_writer.h"

namespace z64test {

namespace {

// Builds effect plans in memory, has zpsFile turn them into bytes and, for the valid ones, derives
// the text a decoder must answer from the same plan. The small plan is widened into a full one
// with entries in every table, and the seeds to be refused are that full plan with small changes.
// Records refer to each other by index, so the order of the push_back calls is part of the data:
// an entry inserted in the middle shifts what later indices mean.
std::size_t zpsCorpusPassTotal(const ZpsPlan& plan) {
    std::size_t n = 0;
    for (const ZpsTechnique& t : plan.techniques) n += t.passes.size();
    return n;
}

// Two techniques over every table: a blur into a pooled half-size texture through a sampling
// vertex shader with sample offsets, a run-once pass back onto the caller's target, and an
// alpha-blended copy; a private (kind 4) and a user (kind 5) texture, a parameter outside the
// container, a semantic and an annotation.
ZpsPlan zpsFullPlan(const std::string& version) {
    // The small plan supplies entry 0, so what is appended starts at 1: parameters 1 to 3,
    // textures 1 to 3, formats 1 and 2, samplers 1 and 2, pixel shaders 1 and 2.
    ZpsPlan plan = zpsSmallPlan(version);
    ZpsParameter offsets;
    offsets.name = "g_avSampleOffsets";
    offsets.elements = 2;
    for (float v : {1.0f, 0.0f, -1.0f, 0.0f, 0.0f, 1.0f, 0.0f, -1.0f})
        appendFloat(offsets.value, v);
    plan.parameters.push_back(offsets);
    ZpsParameter fixed;
    fixed.name = "g_fFixed";
    fixed.typeCode = 0;
    fixed.inContainer = false;
    appendFloat(fixed.value, 0.5f);
    plan.parameters.push_back(fixed);
    ZpsParameter tint;
    tint.name = "g_vTint";
    tint.semantic = "TINT";
    tint.secondContainer = true;
    tint.inContainer = false;
    tint.annotation = 0;
    tint.value = zpsFloat4(0.25f, 0.5f, 0.75f, 1.0f);
    plan.parameters.push_back(tint);
    ZpsAnnotation note;
    note.strings = {"UIName", "Tint", ""};
    note.value = 7;
    plan.annotations.push_back(note);

    ZpsTexture half;
    half.name = "HalfTex";
    half.kind = 3;
    half.format = 1;
    plan.textures.push_back(half);
    ZpsTexture priv;
    priv.name = "WorkTex";
    priv.kind = 4;
    priv.format = 2;
    plan.textures.push_back(priv);
    ZpsTexture user;
    user.name = "UserTex";
    user.kind = 5;
    plan.textures.push_back(user);
    ZpsTextureFormat halfFormat;
    halfFormat.widthScale = 0.5f;
    halfFormat.heightScale = 0.5f;
    halfFormat.flags = {1, 0, 0};
    plan.formats.push_back(halfFormat);
    ZpsTextureFormat fixedFormat;
    fixedFormat.width = 16;
    fixedFormat.height = 8;
    fixedFormat.flags = {0, 1, 1};
    plan.formats.push_back(fixedFormat);
    ZpsSampler halfSampler;
    halfSampler.name = "s_half";
    halfSampler.texture = 1;
    halfSampler.minFilter = 1;
    halfSampler.addressU = 1;
    plan.samplers.push_back(halfSampler);
    ZpsSampler userSampler;
    userSampler.name = "s_user";
    userSampler.texture = 3;
    plan.samplers.push_back(userSampler);

    ZpsTechnique blur;
    blur.name = "Blur";
    ZpsPass down;
    down.name = "Down";
    down.vertexShader = 1;
    down.pixelShader = 1;
    down.inputKey = 0;
    down.outputKey = 1;
    down.clear = 1;
    down.clearOnce = 1;
    down.clearColor = 0xFF000000u;
    // Parameter 1 is g_avSampleOffsets; its eight floats fill two float4 elements, matching the
    // two offset registers of vertex shader 1.
    down.sampleOffsetParameter = 1;
    down.parameters = {1, 0};
    down.samplers = {0};
    down.linked = {1, 255, 255, 255};
    down.targetMarginX = 1;
    down.sourceMarginY = 2;
    blur.passes.push_back(down);
    ZpsPass up;
    up.name = "Up";
    up.functor = "PostEffectFunctorOnce";
    up.vertexShader = 0;
    up.pixelShader = 2;
    up.inputKey = 1;
    up.parameters = {3};
    up.samplers = {2, 1};
    up.alphaTest = 1;
    up.alphaRef = 64;
    up.alphaFunc = 4;
    blur.passes.push_back(up);
    plan.techniques.push_back(blur);
    // A copy, so the edits below leave technique 0 as it was. Its pass becomes number 3 of the
    // stream, after Main's 0 and Blur's 1 and 2.
    ZpsTechnique blend = plan.techniques[0];
    blend.name = "Blend";
    blend.passes[0].name = "BlendCopy";
    blend.passes[0].alphaBlend = 1;
    plan.techniques.push_back(blend);

    plan.pixelShaders.push_back(
        {zpsPixelCode({"g_avSampleOffsets", "g_vColor"}, {"s_half"}), std::nullopt});
    plan.pixelShaders.push_back({zpsPixelCode({"g_vTint"}, {"s_half", "s_user"}), std::nullopt});
    plan.vertexShaders.push_back({0, 1, zpsVertexCode(true, 2), std::nullopt});
    return plan;
}

// Takes the list by value because sorting would otherwise reorder the plan. Usage is stored as
// masks, which keep neither order nor repeats, so 2, 1, 2 gives " 1 2". An empty list gives an
// empty string.
std::string zpsUseList(std::vector<std::uint16_t> uses) {
    std::sort(uses.begin(), uses.end());
    uses.erase(std::unique(uses.begin(), uses.end()), uses.end());
    std::string out;
    for (std::uint16_t u : uses) out += " " + std::to_string(u);
    return out;
}

}  // namespace

// Predicts the decode by counting over the plan, without reading the written bytes. It looks at no
// override, so a plan with one could get a text that does not match its stream. The full plan
// gives "effect 3 4 4", "container 4 1" and a render line ending in 1 for each technique.
std::vector<std::uint8_t> zpsPayload(const ZpsPlan& plan) {
    bool input = false;
    std::size_t privates = 0, nodes = 0;
    for (const ZpsTexture& t : plan.textures) {
        input = input || t.semantic == "INPUT_SCENE";
        privates += t.kind == 4 ? 1 : 0;
        nodes += t.kind == 5 ? 1 : 0;
    }
    // Adds a bool, so a parameter in both containers still counts once. In the full plan g_vColor,
    // g_avSampleOffsets and g_vTint count and g_fFixed, in neither, does not; the kind 5 texture
    // is the fourth node.
    for (const ZpsParameter& p : plan.parameters) nodes += p.inContainer || p.secondContainer;
    std::string text = "effect " + std::to_string(plan.techniques.size()) + " " +
                       std::to_string(zpsCorpusPassTotal(plan)) + " " +
                       std::to_string(plan.textures.size()) + "\n";
    std::size_t first = 0;
    for (const ZpsTechnique& t : plan.techniques) {
        text += "technique " + t.name + " " + std::to_string(first) + " " +
                std::to_string(t.passes.size()) + "\n";
        // Passes are numbered in one run across techniques: with 1, 2 and 1 passes the full plan's
        // techniques start at 0, 1 and 3.
        first += t.passes.size();
    }
    std::size_t k = 0;
    for (const ZpsTechnique& t : plan.techniques)
        for (const ZpsPass& p : t.passes) {
            text += "pass " + std::to_string(k++) + " " + (p.functor.empty() ? "-" : p.functor) +
                    " " + std::to_string(p.outputKey) + " " + std::to_string(p.inputKey) + " p" +
                    zpsUseList(p.parameters) + " s" + zpsUseList(p.samplers) + "\n";
        }
    text += "container " + std::to_string(nodes) + " " + std::to_string(privates) + "\n";
    for (std::size_t t = 0; t < plan.techniques.size(); ++t) {
        bool functor = false;
        for (const ZpsPass& p : plan.techniques[t].passes) functor = functor || !p.functor.empty();
        text += "render " + std::to_string(t) + " " + (input && functor ? "1" : "0") + "\n";
    }
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// The base effects of sample-data/: INPUT_SCENE copied through one Default pass, with programs
// the stand-in runs (the quad's offset and texture rectangle in registers of their own, the
// scene on sampler 0).
ZpsPlan zpsCopyPlan(const std::string& technique, bool alphaBlend) {
    ZpsPlan plan;
    ZpsTexture scene;
    scene.name = "SceneTex";
    scene.semantic = "INPUT_SCENE";
    scene.kind = 3;
    scene.format = 0;
    plan.textures.push_back(scene);
    plan.formats.push_back(ZpsTextureFormat{});
    ZpsSampler sampler;
    sampler.name = "s_scene";
    plan.samplers.push_back(sampler);
    ZpsPass pass;
    pass.name = "Copy";
    pass.inputKey = 0;
    pass.samplers = {0};
    pass.alphaBlend = alphaBlend ? 1 : 0;
    pass.blendWord = 0x554400;
    pass.alphaFunc = 7;
    ZpsTechnique t;
    t.name = technique;
    t.passes.push_back(pass);
    plan.techniques.push_back(t);
    plan.pixelShaders.push_back(
        {zpsPixelCode({}, {"s_scene"}, {d3d9::kPixelCopy, 0}), std::nullopt});
    // The registers stand both in this constant table and in the program words below; the two must
    // agree, or the program reads registers other than the ones the table names.
    const std::vector<BlobConstant> quad = {
        {"g_vPosOffset", 2, 1, 3, kZpsCopyPosOffsetRegister, 1, 1, 4},
        {"g_vTexParam", 2, 1, 3, kZpsCopyTexParamRegister, 1, 1, 4}};
    plan.vertexShaders.push_back(
        {0, 0,
         codeBlobWithProgram(
             false, 3, 0, quad,
             {d3d9::kVertexScreenQuad, kZpsCopyPosOffsetRegister, kZpsCopyTexParamRegister}),
         std::nullopt});
    return plan;
}

std::vector<ZpsSampleFile> zpsSampleEffects() {
    return {
        {"PostEffectBase.zps", zpsFile(zpsCopyPlan("PostEffectBase", false))},
        {"PostEffectAlphaBlendCsCd.zps", zpsFile(zpsCopyPlan("PostEffectAlphaBlendCsCd", true))}};
}

std::vector<ZpsCorpusFile> zpsCorpus() {
    std::vector<ZpsCorpusFile> out;
    auto valid = [&](const std::string& name, const ZpsPlan& plan) {
        out.push_back({name, zpsFile(plan), true, zpsPayload(plan)});
    };
    valid("small_4100", zpsSmallPlan("4100"));
    valid("small_3100", zpsSmallPlan("3100"));
    valid("full_4100", zpsFullPlan("4100"));
    valid("full_3100", zpsFullPlan("3100"));
    valid("base", zpsCopyPlan("PostEffectBase", false));
    valid("alpha_blend", zpsCopyPlan("PostEffectAlphaBlendCsCd", true));
    // The braces deduce a single pointer type, so the three functions need the same signature.
    // Each returned vector lives until its inner loop ends, which lets the entries be moved out.
    for (auto* more : {&zpsGlareCorpus, &zpsStarCorpus, &zpsHexDofCorpus})
        for (ZpsCorpusFile& f : more()) out.push_back(std::move(f));

    auto broken = [&](const std::string& name, auto change) {
        // A new full plan for each seed keeps the changes from adding up.
        ZpsPlan plan = zpsFullPlan("4100");
        change(plan);
        out.push_back({name, zpsFile(plan), false, {}});
    };
    broken("bad_tag", [](ZpsPlan& p) { p.header.tag = 0x5F53505Au; });
    broken("bad_version", [](ZpsPlan& p) { p.version = "4200"; });
    // The parameter (4 x 44), annotation (68), texture (4 x 24) and texture-format (3 x 24)
    // records alone take 412 bytes, so 400 cannot hold the body.
    broken("tables_past_body", [](ZpsPlan& p) { p.header.dataSize = 400; });
    broken("string_offset_outside",
           [](ZpsPlan& p) { p.techniques[1].passes[0].functorOffset = 0x7FFFFFF0u; });
    broken("pass_range_outside", [](ZpsPlan& p) { p.techniques[1].passCount = 40; });
    // Parameter 2 is a single float, so its value would end at 0xFFFFFFF4, far past the block but
    // without wrapping at 32 bits.
    broken("value_past_block", [](ZpsPlan& p) { p.parameters[2].valueOffset = 0xFFFFFFF0u; });
    broken("indices_outside", [](ZpsPlan& p) {
        p.samplers[1].stateIndex = 9;
        p.textures[1].format = 7;
        p.parameters[0].annotation = 3;
        p.techniques[1].passes[0].setupIndex = 12;
        p.techniques[1].passes[0].linked = {200, 3, 255, 255};
        p.techniques[1].passes[0].sampleOffsetParameter = 77;
    });
    broken("mask_past_passes", [](ZpsPlan& p) {
        // One mask for each of the four parameters; samplerMasks stays empty, so the sampler masks
        // are still computed.
        p.techniques[0].parameterMasks = {{0xFFFFFFFFu, 1, 0}, {3, 0, 0}, {0, 0, 0}, {0, 0, 8}};
    });
    broken("shader_over_scratch", [](ZpsPlan& p) { p.pixelShaders[1].size = 0x10000; });
    broken("vertex_kind_5", [](ZpsPlan& p) { p.vertexShaders[1].kind = 5; });
    broken("sampling_index_9", [](ZpsPlan& p) { p.vertexShaders[1].sampling = 9; });
    broken("user_vertex_shader", [](ZpsPlan& p) { p.vertexShaders[1].sampling = 256; });
    broken("shader_index_outside", [](ZpsPlan& p) {
        p.techniques.at(1).passes.at(1).pixelShader = 9;
        p.techniques.at(1).passes.at(0).vertexShader = 9;
    });
    // Three pixel shaders are written. A reader that follows the count of 5 takes the first vertex
    // shader's kind and sampling index, both 0, for two more shader sizes.
    broken("short_shaders", [](ZpsPlan& p) { p.header.pixelCount = 5; });
    broken("huge_texture", [](ZpsPlan& p) {
        // Format 2 belongs to the private texture WorkTex. 0x10000 x 0x10000 is 2^32 texels, a
        // product that becomes 0 in 32-bit arithmetic.
        p.formats[2].width = 0x10000;
        p.formats[2].height = 0x10000;
    });
    return out;
}

}  // namespace z64test
