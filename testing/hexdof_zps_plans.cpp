// Post-effect plans of the hexdof functors.
#include "testing/hexdof_zps_plans.h"

#include <cstring>
#include <string>

#include "platform/d3d9/programs.h"

namespace z64test {
namespace hexdof_plans {

// Builds post-effect plans in memory by appending records to a ZpsPlan's vectors and linking them
// by index. addHexDofPass is the shared step: it appends parameters, a sampler and two shaders,
// then a pass that names them by position. zpsHexDofPlan runs it on a fresh plan, addDofHexPass on
// an existing one behind a pass that makes a smaller copy. Because the links are positions, later
// changes may append records but must not insert or remove any in front of them.
constexpr std::uint32_t kFloatType = 21;     // one float
constexpr std::uint32_t kVectorType = 4;     // one float4
constexpr std::uint32_t kSamplingEight = 2;  // eight taps in four registers
constexpr unsigned kOffsetRegisters = 4;

// Repeats one float count times in the host's byte order; 32 copies make the 128 bytes of eight
// float4 values.
std::vector<std::uint8_t> floatBytes(float value, std::size_t count = 1) {
    std::vector<std::uint8_t> out(count * sizeof(float));
    for (std::size_t i = 0; i < count; ++i) std::memcpy(out.data() + i * sizeof(float), &value, 4);
    return out;
}

// The index of the parameter of name, made (float, in the container) when absent; a present
// one keeps its value.
std::uint16_t floatParameter(ZpsPlan& plan, const std::string& name, const std::string& semantic,
                             float value) {
    for (std::size_t i = 0; i < plan.parameters.size(); ++i) {
        if (plan.parameters[i].name != name) continue;
        plan.parameters[i].semantic = semantic;
        plan.parameters[i].typeCode = kFloatType;
        // A value that is not exactly one float is replaced, since the record's type has just
        // become a single float.
        if (plan.parameters[i].value.size() != sizeof(float))
            plan.parameters[i].value = floatBytes(value);
        return static_cast<std::uint16_t>(i);
    }
    ZpsParameter p;
    p.name = name;
    p.semantic = semantic;
    p.typeCode = kFloatType;
    p.value = floatBytes(value);
    plan.parameters.push_back(p);
    return static_cast<std::uint16_t>(plan.parameters.size() - 1);
}

// format is an index into plan.formats, so the caller must have pushed that format record too.
ZpsTexture texture(const std::string& name, const std::string& semantic, std::uint16_t format) {
    ZpsTexture t;
    t.name = name;
    t.semantic = semantic;
    t.kind = 3;
    t.format = format;
    return t;
}

}  // namespace hexdof_plans

// Technique 0 must exist beforehand, as the pass is pushed into it unchecked. The weight, taps,
// sampler and shaders are appended anew on each call, while the two named parameters are looked up
// first.
std::size_t addHexDofPass(ZpsPlan& plan, std::uint16_t input, std::uint16_t output,
                          std::uint16_t secondOutput) {
    using namespace hexdof_plans;
    floatParameter(plan, "fHexInclination", "HEX_DOF_PARAM_INCLINATION", 0.0f);
    floatParameter(plan, "fHexScale", "HEX_DOF_PARAM_SCALE", 1.0f);
    ZpsParameter weight;
    weight.name = "fHexRenderWeight";
    weight.semantic = "HEX_DOF_PARAM_RENDER_WEIGHT";
    weight.typeCode = kFloatType;
    weight.inContainer = false;
    weight.value = floatBytes(1.0f);
    plan.parameters.push_back(weight);
    // Taken right after the push, while the new record is still the last one.
    const auto weightIndex = static_cast<std::uint16_t>(plan.parameters.size() - 1);
    ZpsParameter taps;
    taps.name = "g_f4HexTapWeight";
    taps.typeCode = kVectorType;
    taps.elements = 8;
    taps.inContainer = false;
    // Eight elements of four floats each, so 32 ones; the count has to follow elements.
    taps.value = floatBytes(1.0f, 32);
    plan.parameters.push_back(taps);
    const auto tapsIndex = static_cast<std::uint16_t>(plan.parameters.size() - 1);

    ZpsSampler sampler;
    sampler.name = "s_hex";
    sampler.texture = input;
    plan.samplers.push_back(sampler);
    const auto samplerIndex = static_cast<std::uint16_t>(plan.samplers.size() - 1);

    // Names and registers here must agree with the parameters and sampler above and with the
    // program below. The tap weights fill registers 1001 to 1008, directly after the render weight
    // at 1000.
    const std::vector<BlobConstant> constants = {
        {"fHexRenderWeight", 2, 0, 3, kHexRenderWeightRegister, 1, 1, 1, 1},
        {"g_f4HexTapWeight", 2, 1, 3, kHexTapWeightRegister, 8, 1, 4, 8},
        {"s_hex", 3, 4, 10, 0, 1, 1, 1, 1}};
    // The program reads its tap offsets from the registers the vertex shader below writes, so both
    // use kOffsetRegisters: four registers of two taps each match the eight weights.
    plan.pixelShaders.push_back(
        {codeBlobWithProgram(true, 3, 0, constants,
                             {d3d9::kPixelTapSum, 0, zpsQuadOffsetRegister(kOffsetRegisters),
                              kHexTapWeightRegister, 8, kHexRenderWeightRegister, 0}),
         std::nullopt});
    plan.vertexShaders.push_back(
        {0, kSamplingEight, zpsQuadVertexCode(kOffsetRegisters), std::nullopt});

    ZpsPass pass;
    pass.name = "HexDOF";
    pass.functor = "PostEffectFunctorRenderHexDOF";
    // Texture indices travel as floats, which hold every 16-bit value exactly. Called with input
    // 0, output 1 and second output 2, this is {2, 0, 0, 0}; the first output goes only into
    // outputKey.
    pass.arguments = {static_cast<float>(secondOutput), static_cast<float>(input),
                      static_cast<float>(input), 0.0f};
    pass.outputKey = output;
    pass.inputKey = input;
    pass.clear = 1;
    pass.parameters = {weightIndex, tapsIndex};
    pass.samplers = {samplerIndex};
    pass.pixelShader = static_cast<std::uint32_t>(plan.pixelShaders.size() - 1);
    pass.vertexShader = static_cast<std::uint32_t>(plan.vertexShaders.size() - 1);
    pass.alphaBlend = 1;
    pass.blendWord = 0x111100;
    plan.techniques[0].passes.push_back(pass);
    // Valid as an index as long as no pass is inserted before it.
    return plan.techniques[0].passes.size() - 1;
}

ZpsPlan zpsHexDofPlan(float inclination, float scale) {
    using namespace hexdof_plans;
    ZpsPlan plan;
    plan.formats.push_back(ZpsTextureFormat{});
    // The order fixes the keys 0, 1 and 2 handed to addHexDofPass below.
    plan.textures = {texture("SceneTex", "INPUT_SCENE", 0), texture("HexOutA", "", 0),
                     texture("HexOutB", "", 0)};
    plan.techniques.push_back(ZpsTechnique{});
    plan.techniques[0].name = "HexDOF";
    // Made before addHexDofPass, which finds both by name and keeps their values; on its own it
    // would create them with 0 and 1.
    floatParameter(plan, "fHexInclination", "HEX_DOF_PARAM_INCLINATION", inclination);
    floatParameter(plan, "fHexScale", "HEX_DOF_PARAM_SCALE", scale);
    addHexDofPass(plan, 0, 1, 2);
    return plan;
}

ZpsPlan zpsLensFlarePlan() {
    using namespace hexdof_plans;
    ZpsPlan plan;
    plan.formats.push_back(ZpsTextureFormat{});
    plan.textures = {texture("SceneTex", "INPUT_SCENE", 0), texture("FlareOut", "", 0)};
    ZpsPass pass;
    pass.name = "LensFlare";
    pass.functor = "PostEffectFunctorRenderLensFlare";
    pass.arguments = {0.0f, 0.0f, 0.0f, 0.0f};
    pass.outputKey = 1;
    pass.inputKey = 0;
    ZpsTechnique t;
    t.name = "LensFlare";
    t.passes.push_back(pass);
    plan.techniques.push_back(t);
    // The pass draws with the device's immediate quads; its shaders stay unused.
    plan.pixelShaders.push_back({zpsPixelCode({}, {}), std::nullopt});
    plan.vertexShaders.push_back({0, 0, zpsQuadVertexCode(0), std::nullopt});
    return plan;
}

void addDofHexPass(ZpsPlan& plan) {
    using namespace hexdof_plans;
    // Leaves the plan untouched when there is no pass list to extend.
    if (plan.techniques.empty()) return;
    // A quarter-size copy of the scene is blurred, so that the six passes stay cheap.
    ZpsTextureFormat quarter;
    quarter.widthScale = 0.25f;
    quarter.heightScale = 0.25f;
    plan.formats.push_back(quarter);
    const auto format = static_cast<std::uint16_t>(plan.formats.size() - 1);
    // Read before the three pushes, so it is the index of the first: with 3 textures present,
    // HexSource is 3, HexOutA 4 and HexOutB 5.
    const auto source = static_cast<std::uint16_t>(plan.textures.size());
    plan.textures.push_back(texture("HexSource", "", format));
    plan.textures.push_back(texture("HexOutA", "", format));
    plan.textures.push_back(texture("HexOutB", "", format));
    // A copy of the technique's first pass, which must exist. It keeps that pass's input, shaders
    // and samplers and changes only the fields set below; being a copy, it also stays valid when
    // the push reallocates the vector.
    ZpsPass down = plan.techniques[0].passes[0];
    down.name = "HexDown";
    down.functor = "PostEffectFunctorDefault";
    down.outputKey = source;
    down.alphaBlend = 0;
    // Has to come before the hexagon pass, which reads the texture this one fills.
    plan.techniques[0].passes.push_back(down);
    addHexDofPass(plan, source, static_cast<std::uint16_t>(source + 1),
                  static_cast<std::uint16_t>(source + 2));
}

std::vector<ZpsCorpusFile> zpsHexDofCorpus() {
    std::vector<ZpsCorpusFile> out;
    const ZpsPlan hex = zpsHexDofPlan(15.0f, 0.15f);
    // File and payload come from the same plan object, so they cannot drift apart.
    out.push_back({"hex_dof", zpsFile(hex), true, zpsPayload(hex)});
    const ZpsPlan flare = zpsLensFlarePlan();
    out.push_back({"lens_flare", zpsFile(flare), true, zpsPayload(flare)});
    return out;
}

}  // namespace z64test
