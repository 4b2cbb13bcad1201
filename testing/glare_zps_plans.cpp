// Post-effect plans of the glare functors.
#include "testing/glare_zps_plans.h"

#include <string>

#include "platform/d3d9/programs.h"

namespace z64test {
namespace glare_zps_plans_local {

// Builds post-effect plans in memory by appending formats, textures, samplers, parameters, shaders
// and passes, which refer to each other by their index in the plan's vectors. Nearly everything
// goes through addGlarePasses: it reduces the source picture, blurs it across and down between two
// textures, sums the result and, on request, adds it over the caller's target. zpsGlarePlan wraps
// those passes in a plan of their own, while addGlowGlarePasses appends them to a plan the caller
// has already filled. Records are only appended, so indices taken earlier stay valid.
constexpr std::uint8_t kTypeFloat4 = 4;
constexpr std::uint16_t kOffsetRegisters = 4;
constexpr std::uint32_t kSamplingEight = 2;  // the member with four offset registers
constexpr std::uint16_t kWeightRegister = 1000;
// The four weights fill c1000 to c1003, so the scale takes the next register.
constexpr std::uint16_t kScaleRegister = 1004;
constexpr std::uint32_t kAddBlend = 0x111100;
// Colour: source minus destination, both whole; alpha: the source's.
constexpr std::uint32_t kSubtractBlend = 0x011101;
constexpr std::uint32_t kAlwaysPasses = 7;
constexpr std::uint32_t kLinear = 1;
constexpr std::uint32_t kBorder = 3;

// A float4 array parameter of four elements outside the container, from up to eight float2
// values (x, y pairs).
ZpsParameter float4Array(const std::string& name, const std::vector<float>& values) {
    ZpsParameter p;
    p.name = name;
    p.typeCode = kTypeFloat4;
    p.elements = 4;
    p.inContainer = false;
    // Always 16 floats, four per element: missing values become zero and values past the sixteenth
    // are dropped. The row offsets {1, 0, 2, 0, 3, 0} give (1, 0, 2, 0), (3, 0, 0, 0) and two zero
    // elements.
    std::vector<float> all(16, 0.0f);
    for (std::size_t i = 0; i < values.size() && i < all.size(); ++i) all[i] = values[i];
    for (std::size_t i = 0; i < all.size(); i += 4) {
        const std::vector<std::uint8_t> v = zpsFloat4(all[i], all[i + 1], all[i + 2], all[i + 3]);
        p.value.insert(p.value.end(), v.begin(), v.end());
    }
    return p;
}

// The same weight on every channel, one register per weight.
ZpsParameter weights(const std::string& name, const std::vector<float>& w) {
    std::vector<float> values;
    // Four weights fill the array exactly; a fifth would be dropped by float4Array. A single
    // weight lands in the first register and leaves the other three at zero.
    for (float x : w) values.insert(values.end(), {x, x, x, x});
    return float4Array(name, values);
}

// A tap-sum pixel shader on sampler register 0, with the weights at c1000 (when named) and the
// scale at c1004 (when named).
std::vector<std::uint8_t> tapShader(const std::string& sampler, const std::string& weightName,
                                    const std::string& scaleName, std::uint32_t taps,
                                    std::uint32_t mirror) {
    // The names given here repeat those of the plan's sampler and parameter records, so a rename
    // has to be made in both places.
    std::vector<BlobConstant> constants = {{sampler, 3, 4, 10, 0, 1, 1, 1}};
    if (!weightName.empty())
        constants.push_back({weightName, 2, 1, 3, kWeightRegister, 4, 1, 4, 4});
    if (!scaleName.empty()) constants.push_back({scaleName, 2, 0, 3, kScaleRegister, 1, 1, 1});
    // An empty name both leaves the constant out of the table and puts kNoRegister into the
    // program, so the two agree on which registers are in use.
    return codeBlobWithProgram(true, 3, 0, constants,
                               {d3d9::kPixelTapSum, 0, zpsQuadOffsetRegister(kOffsetRegisters),
                                weightName.empty() ? d3d9::kNoRegister : kWeightRegister, taps,
                                scaleName.empty() ? d3d9::kNoRegister : kScaleRegister, mirror});
}

// Indices must stay below 65535: larger ones wrap in the cast, and 0xFFFF itself stands for the
// caller's target as a pass output.
std::uint16_t index16(std::size_t i) { return static_cast<std::uint16_t>(i); }

}  // namespace glare_zps_plans_local

namespace gzl = glare_zps_plans_local;

// Sets the size alone; the other fields keep the defaults of ZpsTextureFormat.
ZpsTextureFormat zpsGlareFixedFormat(std::uint32_t width, std::uint32_t height) {
    ZpsTextureFormat f;
    f.width = width;
    f.height = height;
    return f;
}

// The plan must already hold technique 0 and the texture record `source`. Everything else is
// appended, including the glow's sampler and weight parameter, which are added even when addOver
// is false.
ZpsGlareLayout addGlarePasses(ZpsPlan& plan, std::uint16_t source,
                              const ZpsTextureFormat& levelFormat, const ZpsGlareLook& look,
                              bool addOver) {
    ZpsGlareLayout layout{};
    // Taken before the push, the size is the index levelFormat is about to get; all three textures
    // share that one record.
    const std::uint16_t format = gzl::index16(plan.formats.size());
    plan.formats.push_back(levelFormat);
    auto texture = [&](const char* name) {
        ZpsTexture t;
        t.name = name;
        t.kind = 3;
        t.format = format;
        plan.textures.push_back(t);
        return gzl::index16(plan.textures.size() - 1);
    };
    layout.sourceTexture = texture("GlareSource");
    layout.levelTexture = texture("GlareA");
    layout.filterTexture = texture("GlareB");

    auto sampler = [&](const char* name, std::uint16_t tex) {
        ZpsSampler s;
        s.name = name;
        s.texture = tex;
        s.minFilter = s.magFilter = gzl::kLinear;
        s.addressU = s.addressV = gzl::kBorder;  // black outside: edges do not smear inwards
        plan.samplers.push_back(s);
        return gzl::index16(plan.samplers.size() - 1);
    };
    const std::uint16_t sScene = sampler("s_glareScene", source);
    const std::uint16_t sSource = sampler("s_glareSource", layout.sourceTexture);
    const std::uint16_t sLevel = sampler("s_glareLevel", layout.levelTexture);
    const std::uint16_t sFilter = sampler("s_glareFilter", layout.filterTexture);
    // A second sampler on GlareB: FilterV reads that texture through s_glareFilter, GlowAdd
    // through s_glareSum.
    const std::uint16_t sSum = sampler("s_glareSum", layout.filterTexture);

    auto parameter = [&](const ZpsParameter& p) {
        plan.parameters.push_back(p);
        return gzl::index16(plan.parameters.size() - 1);
    };
    // Offsets in pixels of each pass's output.
    const std::uint16_t pBox = parameter(gzl::float4Array(
        "g_avGlareBox", {-0.25f, -0.25f, 0.25f, -0.25f, -0.25f, 0.25f, 0.25f, 0.25f}));
    // Only the positive side is listed. The blur shaders are made with mirror set, so 1, 2 and 3
    // pixels also serve as -1, -2 and -3.
    const std::uint16_t pRow =
        parameter(gzl::float4Array("g_avGlareRow", {1.0f, 0.0f, 2.0f, 0.0f, 3.0f, 0.0f}));
    const std::uint16_t pColumn =
        parameter(gzl::float4Array("g_avGlareColumn", {0.0f, 1.0f, 0.0f, 2.0f, 0.0f, 3.0f}));
    // No values means all offsets are zero: the single tap reads the pixel's own place.
    const std::uint16_t pCentre = parameter(gzl::float4Array("g_avGlareCentre", {}));
    // The first weight is the centre's and the others count twice through mirroring: 0.2 + 2 *
    // (0.18 + 0.13 + 0.09) = 1.0, so the blur keeps the overall brightness. Changed weights should
    // keep that sum.
    const std::uint16_t pBlur =
        parameter(gzl::weights("g_avGlareBlurWeight", {0.2f, 0.18f, 0.13f, 0.09f}));
    const std::uint16_t pLevel =
        parameter(gzl::weights("g_avGlareLevelWeight", {look.levelWeight}));
    const std::uint16_t pAdd = parameter(gzl::weights("g_avGlowWeight", {look.addWeight}));

    auto shader = [&](std::vector<std::uint8_t> code) {
        plan.pixelShaders.push_back({std::move(code), std::nullopt});
        return static_cast<std::uint32_t>(plan.pixelShaders.size() - 1);
    };
    const std::uint32_t psScene = shader(gzl::tapShader("s_glareScene", "", "", 4, 0));
    const std::uint32_t psBox = shader(gzl::tapShader("s_glareSource", "", "", 4, 0));
    const std::uint32_t psRow =
        shader(gzl::tapShader("s_glareLevel", "g_avGlareBlurWeight", "", 3, 1));
    const std::uint32_t psColumn =
        shader(gzl::tapShader("s_glareFilter", "g_avGlareBlurWeight", "", 3, 1));
    const std::uint32_t psSum =
        shader(gzl::tapShader("s_glareLevel", "g_avGlareLevelWeight", "", 1, 0));
    plan.vertexShaders.push_back(
        {0, gzl::kSamplingEight, zpsQuadVertexCode(gzl::kOffsetRegisters), std::nullopt});
    const auto vs = static_cast<std::uint32_t>(plan.vertexShaders.size() - 1);

    ZpsTechnique& technique = plan.techniques[0];
    // Appends a pass and returns a pointer into technique.passes. The next append may move the
    // vector's storage, so callers finish their changes through the pointer before adding another
    // pass.
    auto pass = [&](const char* name, const char* functor, std::uint16_t in, std::uint16_t out,
                    std::uint16_t samplerIndex, std::uint16_t offsets,
                    std::vector<std::uint16_t> parameters, std::uint32_t pixel) {
        ZpsPass p;
        p.name = name;
        p.functor = functor;
        p.inputKey = in;
        p.outputKey = out;
        p.samplers = {samplerIndex};
        p.parameters = std::move(parameters);
        p.sampleOffsetParameter = offsets;
        p.pixelShader = pixel;
        p.vertexShader = vs;
        p.blendWord = 0x554400;
        p.alphaFunc = gzl::kAlwaysPasses;
        technique.passes.push_back(p);
        return &technique.passes.back();
    };
    ZpsPass* bright = pass("GlareSource", "PostEffectFunctorDefault", source, layout.sourceTexture,
                           sScene, pBox, {}, psScene);
    // With a threshold of 0 the pass stays a plain reduction, without clear or blend.
    if (look.threshold > 0.0f) {
        // Rounds to the nearest byte: 0.85 * 255 + 0.5 = 217.25 gives 217, or 0xD9, and a clear
        // colour of 0xD9D9D9. The threshold must not exceed 1, since a level above 255 would spill
        // into the neighbouring channel.
        const auto level = static_cast<std::uint32_t>(look.threshold * 255.0f + 0.5f);
        bright->clear = 1;
        bright->clearColor = level | level << 8 | level << 16;
        bright->alphaBlend = 1;
        bright->blendWord = gzl::kSubtractBlend;
    }
    // The size before the push is the index of the Glare pass. In zpsGlarePlan GlareSource is pass
    // 0, so first is 1 and the links are 2, 3 and 4; the fourth slot holds 255 and links no pass.
    const auto first = static_cast<std::uint8_t>(technique.passes.size());
    layout.glarePass = first;
    pass("Glare", "PostEffectFunctorMGF", layout.sourceTexture, layout.levelTexture, sSource, pBox,
         {}, psBox)
        ->linked = {static_cast<std::uint8_t>(first + 1), static_cast<std::uint8_t>(first + 2),
                    static_cast<std::uint8_t>(first + 3), 255};
    // These three must directly follow Glare in this order, because its links were computed as
    // first + 1 to first + 3. No pass reads the texture it writes: A goes to B, back to A, then to
    // B, where the sum ends up.
    pass("FilterH", "", layout.levelTexture, layout.filterTexture, sLevel, pRow, {pBlur}, psRow);
    pass("FilterV", "", layout.filterTexture, layout.levelTexture, sFilter, pColumn, {pBlur},
         psColumn);
    pass("Sum", "", layout.levelTexture, layout.filterTexture, sLevel, pCentre, {pLevel}, psSum);

    if (addOver) {
        std::string scale;
        std::vector<std::uint16_t> used = {pAdd};
        // When the plan has fGlowAddRate, its name reaches the shader as the scale and its index
        // joins the pass's parameters. Otherwise scale stays empty and the shader is built without
        // a scale register.
        for (std::size_t i = 0; i < plan.parameters.size(); ++i) {
            if (plan.parameters[i].name == "fGlowAddRate") {
                scale = "fGlowAddRate";
                used.push_back(gzl::index16(i));
            }
        }
        const std::uint32_t psAdd =
            shader(gzl::tapShader("s_glareSum", "g_avGlowWeight", scale, 1, 0));
        ZpsPass* add = pass("GlowAdd", "PostEffectFunctorDefault", layout.filterTexture, 0xFFFF,
                            sSum, pCentre, used, psAdd);
        add->alphaBlend = 1;
        add->blendWord = gzl::kAddBlend;
    }
    return layout;
}

ZpsPlan zpsGlarePlan(const ZpsTextureFormat& sourceFormat, const ZpsTextureFormat& levelFormat) {
    ZpsPlan plan;
    ZpsTexture scene;
    scene.name = "SceneTex";
    scene.semantic = "INPUT_SCENE";
    scene.kind = 3;
    // Index 0 is sourceFormat, pushed just below; levelFormat then becomes format 1 inside
    // addGlarePasses.
    scene.format = 0;
    plan.textures.push_back(scene);
    plan.formats.push_back(sourceFormat);
    ZpsTechnique technique;
    technique.name = "Glare";
    plan.techniques.push_back(technique);
    // Source 0 is SceneTex. The default look has threshold 0, so nothing is subtracted, and
    // without addOver the result stays in GlareB.
    addGlarePasses(plan, 0, levelFormat, ZpsGlareLook{}, false);
    return plan;
}

// Texture 0 of the given plan is taken as the picture to bloom, and technique 0 receives the
// passes.
void addGlowGlarePasses(ZpsPlan& plan) {
    // A quarter of the screen each way keeps the pyramid cheap.
    ZpsTextureFormat quarter;
    quarter.widthScale = 0.25f;
    quarter.heightScale = 0.25f;
    // The glow adds its bloom at full rate until the game sets another.
    for (ZpsParameter& p : plan.parameters)
        if (p.name == "fGlowAddRate") p.value = {0x00, 0x00, 0x80, 0x3F};
    // The level and add weights are both 1, so fGlowAddRate alone scales the sum when the plan has
    // it. Its bytes above are 1.0f in little-endian order.
    addGlarePasses(plan, 0, quarter, ZpsGlareLook{0.85f, 1.0f, 1.0f}, true);
}

// Gives one entry, whose file and payload are both built from the same plan so that they match.
std::vector<ZpsCorpusFile> zpsGlareCorpus() {
    std::vector<ZpsCorpusFile> out;
    const ZpsPlan plan = zpsGlarePlan(zpsGlareFixedFormat(64, 48), zpsGlareFixedFormat(34, 20));
    out.push_back({"glare", zpsFile(plan), true, zpsPayload(plan)});
    return out;
}

}  // namespace z64test
