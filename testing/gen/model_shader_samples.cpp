// The sample model shaders.
#include "testing/gen/model_shader_samples.h"

#include "platform/d3d9/programs.h"
#include "testing/code_blob_writer.h"
#include "testing/shader_file_writer.h"

namespace z64test {

// Named, not anonymous: the generator builds as one unit with its neighbours.
namespace model_shader_detail {

using Bytes = std::vector<std::uint8_t>;

// Vertex registers of the lit programs. The bone palette is the state manager's whole one. The
// lights sit past c20, clear of the terrain shader's own registers (c0..c20), which keep what
// the terrain last set when models draw after it.
constexpr std::uint16_t kW2P = 0, kW2S = 4, kLitDir = 40, kLitPos = 41, kLitCol = 45, kLitAtt = 50,
                        kAmbLit = 54, kDiff = 55, kFog = 56, kL2W = 64, kPaletteRegisters = 384;
// One directional light and four point lights.
constexpr std::uint32_t kPointLights = 4;
// Pixel registers and samplers of the lit programs: the shadow map takes the first sampler
// after the (absent) stage samplers, the colour texture the next.
constexpr std::uint16_t kFogColor = 0, kShadowBias = 1;
constexpr std::uint16_t kShadowSampler = 0, kColorSampler = 1;
// The colour texture's kind in a lighting record.
constexpr std::uint16_t kColorKind = 1;
// The palette's rows as the scene uploads bones: at most 128 bones of three rows.
constexpr std::uint32_t kMaxBones = kPaletteRegisters / 3;
// Table-2 flag bits: the request bit every primitive set sends, weights not compared, bone
// presence not compared.
constexpr std::uint32_t kSkinRequest = 0x20, kSkinAnyWeights = 0x1, kSkinAnyBones = 0x4;

constexpr float kDefaultShadowBias = 0.01f;

BlobConstant floatVectors(const char* name, std::uint16_t reg, std::uint16_t count) {
    return {name, 2, 1, 3, reg, count, 1, 4, count};
}
BlobConstant matrixColumns(const char* name, std::uint16_t reg) {
    return {name, 2, 3, 3, reg, 4, 4, 4, 1};
}
BlobConstant sampler(const char* name, std::uint16_t reg) {
    return {name, 3, 4, 12, reg, 1, 1, 1, 1};
}

// The lit vertex code: rigid (palette entry 0) or skinned over the palette.
Bytes litVertexCode(bool skinned) {
    const std::vector<BlobConstant> constants = {
        matrixColumns("mW2P", kW2P),
        matrixColumns("mW2S", kW2S),
        floatVectors("litDir", kLitDir, 1),
        floatVectors("litPos", kLitPos, kPointLights),
        floatVectors("litCol", kLitCol, 1 + kPointLights),
        floatVectors("litAtt", kLitAtt, kPointLights),
        floatVectors("ambLit", kAmbLit, 1),
        floatVectors("cDiff", kDiff, 1),
        floatVectors("fog", kFog, 1),
        floatVectors("mL2W", kL2W, kPaletteRegisters),
    };
    return codeBlobWithProgram(false, 3, 0, constants,
                               {d3d9::kVertexLit, kW2P, kL2W, skinned ? 1u : 0u, kLitDir, kLitPos,
                                kLitCol, kLitAtt, kAmbLit, kDiff, kFog, kW2S});
}

// The lit pixel code: the colour texture, the fog and the shadow map.
Bytes litPixelCode() {
    const std::vector<BlobConstant> constants = {
        floatVectors("cFog", kFogColor, 1),
        {"shadowBias", 2, 0, 3, kShadowBias, 1, 1, 1, 1},
        sampler("sShadow", kShadowSampler),
        sampler("sTex", kColorSampler),
    };
    return codeBlobWithProgram(
        true, 3, 0, constants,
        {d3d9::kPixelLitTextureShadow, kColorSampler, kFogColor, kShadowSampler, kShadowBias});
}

ShaderFilePlan modelPlan(const std::string& name) {
    ShaderFilePlan plan;
    plan.name = name;
    plan.vertexProfile = 32;
    plan.pixelProfile = 65568;
    plan.techniqueCount = 1;
    return plan;
}

// Table 2 of the lit shaders: entry 0 rigid (no weights, one bone), entries 1 to 4 skinned with
// that many weights per vertex, any bones up to the palette's.
std::vector<ShaderSkinEntry> litSkinningModes() {
    std::vector<ShaderSkinEntry> modes = {shaderSkinEntry({kSkinRequest, 0, 1, 0})};
    for (std::uint32_t weights = 1; weights <= 4; ++weights)
        modes.push_back(shaderSkinEntry({kSkinRequest, weights, kMaxBones, 0}));
    return modes;
}

// A lit model shader: one directional and four point lights, linear fog in the vertex program,
// the shadow map of the engine's mapper; the colour texture of kind 1 on its sampler. Table-2
// entry 0 draws with the rigid vertex code, the others with the skinned one. Table 3 lets the
// submesh's draw-state word bring the material colour.
ShaderFilePlan litModelPlan(const std::string& name) {
    ShaderFilePlan plan = modelPlan(name);
    ShaderLightingConfig lighting;
    lighting.flags = 0x3;  // more directional or point lights than asked for are not a miss
    lighting.directional = 1;
    lighting.point = kPointLights;
    lighting.fogMode = 1;    // linear
    lighting.fogTarget = 1;  // the shader's own fog terms
    lighting.shadowWord = 1;
    plan.table0 = {shaderLightEntry(lighting)};
    plan.table2 = litSkinningModes();
    plan.table3 = {shaderDrawEntry({0xF, 0x1})};
    plan.vertexCode = {litVertexCode(false), litVertexCode(true)};
    plan.pixelCode = {litPixelCode()};
    const std::vector<ShaderBinding> bindings =
        shaderBindingList({{kColorKind, 0, kColorSampler, -1, "sTex"}});
    for (std::size_t mode = 0; mode < plan.table2.size(); ++mode)
        plan.techniques.push_back({static_cast<std::int16_t>(mode == 0 ? 0 : 1), 0, bindings});
    plan.hasParameterTable = true;
    plan.parameterTable.parameters = {{1, 1, 0, "shadowBias", {kDefaultShadowBias}}};
    return plan;
}

// The sky dome: palette entry 0 then the projection, the colour texture times the vertex
// colour; no lights, fog or shadow.
ShaderFilePlan skyPlan() {
    ShaderFilePlan plan = modelPlan("MODEL_SKY");
    plan.table2 = {shaderSkinEntry({kSkinRequest | kSkinAnyWeights | kSkinAnyBones, 0, 1, 0})};
    plan.vertexCode = {
        codeBlobWithProgram(false, 3, 0, {matrixColumns("mW2P", kW2P), floatVectors("mL2W", 4, 3)},
                            {d3d9::kVertexTransform, kW2P, 4})};
    plan.pixelCode = {
        codeBlobWithProgram(true, 3, 0, {sampler("sTex", 0)}, {d3d9::kPixelTextureColor, 0})};
    fillShaderTechniques(plan, std::vector<ShaderSamplerBinding>{{kColorKind, 0, 0, -1, "sTex"}});
    return plan;
}

// The models' shadow casters: the shadow-map shader's variations under the lit shaders' table 2,
// so that every submesh's bone palette is sent and skinned casters are skinned. Techniques run
// over table 2, then over the variations (the file's record order).
ShaderFilePlan casterPlan() {
    ShaderFilePlan plan = shadowMapShaderPlan("MODEL_SHADOW_MAP", {0, 1, 2, 3, 6, 7, 8}, false);
    plan.table2 = litSkinningModes();
    plan.vertexCode.push_back(codeBlobWithProgram(
        false, 3, 0,
        {matrixColumns("mW2P", kW2P), floatVectors("mL2W", kL2W, kPaletteRegisters)},
        {d3d9::kVertexSkinnedDepth, kW2P, kL2W}));
    const std::vector<ShaderTechniqueRecord> variations = plan.techniques;
    plan.techniques.clear();
    for (std::size_t mode = 0; mode < plan.table2.size(); ++mode) {
        for (ShaderTechniqueRecord technique : variations) {
            technique.vertex = static_cast<std::int16_t>(mode == 0 ? 0 : 1);
            plan.techniques.push_back(technique);
        }
    }
    return plan;
}

}  // namespace model_shader_detail

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> modelShaderSampleFiles() {
    using namespace model_shader_detail;
    return {
        {"Data/Win32/Shader/model_general.zsb", shaderFile(litModelPlan("MODEL_GENERAL"))},
        {"Data/Win32/Shader/model_sky.zsb", shaderFile(skyPlan())},
        {"Data/Win32/Shader/chara_toon.zsb", shaderFile(litModelPlan("CHARA_TOON"))},
        {"Data/Win32/Shader/model_shadow_map.zsb", shaderFile(casterPlan())},
    };
}

}  // namespace z64test
