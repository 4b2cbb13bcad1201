// Post-effect plans of the star functors.
#include "testing/star_zps_plans.h"

#include <cstring>

#include "platform/d3d9/programs.h"

namespace z64test {

// Builds small one-pass star effects as plans and collects them, serialised, as corpus inputs.
// zpsStarPlan makes the base plan; addStarParameter then extends its parameter list and its single
// pass together; zpsStarCorpus combines the two and passes the plans to the writer. Textures,
// samplers and parameters refer to each other by their position in the plan's lists, so the order
// of the push_back calls matters.
ZpsPlan zpsStarPlan(const std::string& functor, float argument0, float argument1,
                    std::uint32_t width, std::uint32_t height, bool withWeights) {
    ZpsPlan plan;
    ZpsTextureFormat format;
    format.width = width;
    format.height = height;
    plan.formats.push_back(format);
    ZpsTexture scene;
    scene.name = "SceneTex";
    scene.semantic = "INPUT_SCENE";
    scene.format = 0;
    plan.textures.push_back(scene);
    ZpsTexture out;
    out.name = "StarTex";
    out.format = 0;
    plan.textures.push_back(out);
    ZpsSampler sampler;
    sampler.name = "s_star";
    sampler.texture = 0;
    plan.samplers.push_back(sampler);

    // These two must be the first parameters, because the pass names them by index as 0 and 1.
    // Without them, parameters added later start at index 0 instead of 2.
    if (withWeights) {
        ZpsParameter weights;
        weights.name = "g_vStarWeight";
        weights.typeCode = 25;
        weights.elements = 8;
        weights.inContainer = false;
        // Eight float4 values of 16 bytes each, 128 zero bytes in all.
        weights.value.assign(8 * 16, 0);
        plan.parameters.push_back(weights);
        ZpsParameter merge;
        merge.name = "g_fStarMergeWeight";
        merge.typeCode = 21;
        merge.inContainer = false;
        merge.value.assign(4, 0);
        plan.parameters.push_back(merge);
    }

    ZpsPass pass;
    pass.name = "Star";
    pass.functor = functor;
    pass.arguments = {argument0, argument1, 0.0f, 0.0f};
    // Keys are positions in plan.textures: 1 is the output pushed second, 0 the scene pushed
    // first.
    pass.outputKey = 1;
    pass.inputKey = 0;
    pass.clear = 1;
    if (withWeights) pass.parameters = {0, 1};
    pass.samplers = {0};
    ZpsTechnique technique;
    technique.name = "Star";
    technique.passes.push_back(pass);
    plan.techniques.push_back(technique);

    std::vector<BlobConstant> constants = {{"s_star", 3, 4, 12, 0, 1, 1, 1}};
    // The constant table must match the parameters above, so the same flag leaves out both sides.
    // The registers are the ones given to the tap-sum program below.
    if (withWeights) {
        constants.push_back({"g_vStarWeight", 2, 1, 3, kZpsStarWeightRegister, 8, 1, 4, 8});
        constants.push_back({"g_fStarMergeWeight", 2, 0, 3, kZpsStarMergeRegister, 1, 1, 1});
    }
    // The offset register is derived from the count 4, which must equal the count given to
    // zpsQuadVertexCode, or the pixel program would look for its offsets in another place than the
    // vertex code implies.
    plan.pixelShaders.push_back(
        {codeBlobWithProgram(true, 3, 0, constants,
                             {d3d9::kPixelTapSum, 0, zpsQuadOffsetRegister(4),
                              kZpsStarWeightRegister, 8, kZpsStarMergeRegister, 0}),
         std::nullopt});
    plan.vertexShaders.push_back({0, 2, zpsQuadVertexCode(4), std::nullopt});
    return plan;
}

// Stores each value in four bytes, then links the new parameter to the first pass of the first
// technique, which must already exist.
void addStarParameter(ZpsPlan& plan, const std::string& name, const std::string& semantic,
                      std::uint32_t typeCode, const std::vector<float>& values) {
    ZpsParameter p;
    p.name = name;
    p.semantic = semantic;
    p.typeCode = typeCode;
    p.value.resize(values.size() * 4);
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Codes in this range get integer bytes, cut toward zero: 5.0f is stored as the integer 5.
        // Other codes keep the float's own bits.
        if (typeCode >= 42 && typeCode <= 62) {
            const auto v = static_cast<std::int32_t>(values[i]);
            std::memcpy(p.value.data() + i * 4, &v, 4);
        } else {
            std::memcpy(p.value.data() + i * 4, &values[i], 4);
        }
    }
    plan.parameters.push_back(p);
    // Runs after the push, so size - 1 is the new parameter's index: 2 for the first one added to
    // a plan with weights.
    plan.techniques[0].passes[0].parameters.push_back(
        static_cast<std::uint16_t>(plan.parameters.size() - 1));
}

// Here valid means that the effect loads, not that it runs. The one entry marked false uses source
// key 7 while the plan has just textures 0 and 1, and it carries no payload.
std::vector<ZpsCorpusFile> zpsStarCorpus() {
    std::vector<ZpsCorpusFile> out;
    auto valid = [&](const std::string& name, const ZpsPlan& plan) {
        out.push_back({name, zpsFile(plan), true, zpsPayload(plan)});
    };
    ZpsPlan star = zpsStarPlan("PostEffectFunctorRenderStar", 6.0f, 0.0f, 32, 16);
    addStarParameter(star, "nStarLines", "STAR_PARAM_LINE_NUM", 42, {5.0f});
    addStarParameter(star, "fStarLength", "STAR_PARAM_LENGTH", 21, {1.5f});
    addStarParameter(star, "fStarAttenuation", "STAR_PARAM_ATTENUATION", 21, {0.9f});
    addStarParameter(star, "fStarInclination", "STAR_PARAM_INCLINATION", 21, {10.0f});
    valid("star", star);

    ZpsPlan anamorphic = zpsStarPlan("PostEffectFunctorRenderAnamorphicStar", 0.0f, 0.0f, 32, 16);
    addStarParameter(anamorphic, "fStreakLength", "STAR_PARAM_ANAMORPHIC_LENGTH", 21, {2.0f});
    addStarParameter(anamorphic, "vStreakAttenuation", "STAR_PARAM_ANAMORPHIC_ATTENUATION", 25,
                     {0.9f, 0.8f, 0.7f, 1.0f});
    valid("anamorphic_star", anamorphic);

    // Loadable effects whose runs fail: a line count of the wrong type, a shader without the
    // weights, a source key that names no texture, and argument 0 far too large.
    ZpsPlan wrongType = zpsStarPlan("PostEffectFunctorRenderStar", 0.0f, 0.0f, 32, 16);
    // Type code 21 lies outside the integer range, so 2.0f is stored as float bits where the star
    // case above stores an integer line count.
    addStarParameter(wrongType, "fStarLines", "STAR_PARAM_LINE_NUM", 21, {2.0f});
    valid("star_wrong_type", wrongType);
    valid("star_no_weights", zpsStarPlan("PostEffectFunctorRenderStar", 0.0f, 0.0f, 32, 16, false));
    // The huge value goes into argument 0 with no line count parameter added, and the textures are
    // just 8 by 8.
    valid("star_many_lines", zpsStarPlan("PostEffectFunctorRenderStar", 1.0e9f, 0.0f, 8, 8));
    // One float with code 21 takes the place of the four with code 25 used in the anamorphic case
    // above.
    ZpsPlan attenuation = zpsStarPlan("PostEffectFunctorRenderAnamorphicStar", 0.0f, 0.0f, 32, 16);
    addStarParameter(attenuation, "vStreakAttenuation", "STAR_PARAM_ANAMORPHIC_ATTENUATION", 21,
                     {0.5f});
    valid("anamorphic_star_wrong_type", attenuation);

    // A source key that names no texture: the work textures cannot be sized, so the effect is
    // refused.
    out.push_back({"star_missing_source",
                   zpsFile(zpsStarPlan("PostEffectFunctorRenderStar", 4.0f, 7.0f, 32, 16)),
                   false,
                   {}});
    return out;
}

}  // namespace z64test
