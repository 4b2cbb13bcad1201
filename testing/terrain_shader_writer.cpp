// The blend-map terrain shader file writer.
#include "testing/terrain_shader_writer.h"

#include "platform/d3d9/programs.h"

namespace z64test {
namespace {

// Turns a terrain plan into a shader file: constant tables and program words become code blobs,
// the blobs are joined with variations, techniques and sampler bindings in a ShaderFilePlan, and
// shaderFile writes the bytes. The plan's lit flag selects the vertex and pixel programs together
// and adds the lighting and draw entries. Constant tables and program words name the same
// registers, so a register moved in one must move in the other. The keys' order matters as well,
// because the file plan finds a key's range by its position.
std::vector<BlobConstant> terrainVertexConstants(bool normalMatrix) {
    std::vector<BlobConstant> constants = {
        {"mW2P", 2, 3, 3, 0, 4, 4, 4, 1},       {"mL2W", 2, 1, 3, 4, 3, 1, 4, 3},
        {"scale", 2, 1, 3, 7, 1, 1, 4, 1},      {"gMrpRng", 2, 1, 3, 8, 1, 1, 4, 1},
        {"texsize0", 2, 1, 3, 9, 1, 1, 4, 1},   {"texsize1", 2, 1, 3, 10, 1, 1, 2, 1},
        {"bmsize", 2, 1, 3, 11, 1, 1, 4, 1},    {"clipToRTT", 2, 1, 3, 12, 1, 1, 4, 1},
        {"texsizeFar", 2, 1, 3, 13, 1, 1, 4, 1}};
    // Takes three registers from 14, just past texsizeFar at 13.
    if (normalMatrix) constants.push_back({"mNormalL2V", 2, 1, 3, 14, 3, 1, 4, 3});
    return constants;
}

std::vector<std::uint8_t> terrainVertexCode(const std::vector<BlobConstant>& constants) {
    // 0 and 4 are the registers that terrainVertexConstants gives mW2P and mL2W.
    return codeBlobWithProgram(false, 3, 0, constants, {d3d9::kVertexTransform, 0, 4});
}

// Registers of the lit programs, past the terrain's own and the stage decorations'.
constexpr std::uint16_t kLitW2S = 21, kLitDir = 25, kLitPos = 26, kLitCol = 30, kLitAtt = 35,
                        kLitAmb = 39, kLitDiff = 40, kLitFog = 41;
// Pixel constants and samplers are numbered apart from the vertex constants, so these low numbers
// do not collide with the vertex tables.
constexpr std::uint16_t kLitFogColor = 5, kLitBias = 0, kLitShadowSampler = 0;
// Sizes the light arrays and the lighting entry alike. The registers above leave no gap for more:
// litPos fills 26 to 29, litCol 30 to 34 with one colour more than there are point lights, and
// litAtt 35 to 38, right before kLitAmb at 39.
constexpr std::uint16_t kLitPointLights = 4;

// Takes the table by value, so appending the lit constants leaves the caller's table alone.
std::vector<std::uint8_t> terrainLitVertexCode(std::vector<BlobConstant> constants) {
    const std::vector<BlobConstant> lit = {
        {"mW2S", 2, 3, 3, kLitW2S, 4, 4, 4, 1},
        {"litDir", 2, 1, 3, kLitDir, 1, 1, 4, 1},
        {"litPos", 2, 1, 3, kLitPos, kLitPointLights, 1, 4, kLitPointLights},
        {"litCol", 2, 1, 3, kLitCol, 1 + kLitPointLights, 1, 4, 1 + kLitPointLights},
        {"litAtt", 2, 1, 3, kLitAtt, kLitPointLights, 1, 4, kLitPointLights},
        {"ambLit", 2, 1, 3, kLitAmb, 1, 1, 4, 1},
        {"cDiff", 2, 1, 3, kLitDiff, 1, 1, 4, 1},
        {"fog", 2, 1, 3, kLitFog, 1, 1, 4, 1}};
    constants.insert(constants.end(), lit.begin(), lit.end());
    return codeBlobWithProgram(false, 3, 0, constants,
                               {d3d9::kVertexLit, 0, 4, 0, kLitDir, kLitPos, kLitCol, kLitAtt,
                                kLitAmb, kLitDiff, kLitFog, kLitW2S});
}

std::vector<std::uint8_t> terrainPixelCode(const TerrainShaderPlan& plan) {
    // The layer's sampler number comes from the plan and goes into both the constant table and the
    // program words.
    const auto layer = static_cast<std::uint16_t>(plan.pixelSampler);
    std::vector<BlobConstant> constants = {{"spec0", 2, 1, 3, 0, 1, 1, 4, 1},
                                           {"spec1", 2, 1, 3, 1, 1, 1, 4, 1},
                                           {"sLayer", 3, 4, 12, layer, 1, 1, 1, 1}};
    if (!plan.lit)
        return codeBlobWithProgram(true, 3, 0, constants, {d3d9::kPixelTextureColor, layer});
    constants.push_back({"cFog", 2, 1, 3, kLitFogColor, 1, 1, 4, 1});
    // The shadow map sits at sampler 0, so a lit plan needs another number in pixelSampler to keep
    // the layer apart from it.
    constants.push_back({"sShadow", 3, 4, 12, kLitShadowSampler, 1, 1, 1, 1});
    return codeBlobWithProgram(
        true, 3, 0, constants,
        {d3d9::kPixelLitTextureShadow, layer, kLitFogColor, kLitShadowSampler, kLitBias});
}

// Serves the shared program and the ranges' own ones, so the ranges of a lit plan get the lit
// constants too.
std::vector<std::uint8_t> terrainVertexCodeOf(const TerrainShaderPlan& plan,
                                              const std::vector<BlobConstant>& constants) {
    return plan.lit ? terrainLitVertexCode(constants) : terrainVertexCode(constants);
}

// One directional and four point lights, linear fog in the program, the shadow map.
ShaderLightEntry terrainLitLighting() {
    ShaderLightingConfig lighting;
    lighting.flags = 0x3;  // more lights than asked for are not a miss
    lighting.directional = 1;
    lighting.point = kLitPointLights;
    lighting.fogMode = 1;
    lighting.fogTarget = 1;
    lighting.shadowWord = 1;
    return shaderLightEntry(lighting);
}

}  // namespace

std::vector<TerrainShaderVariation> terrainShaderRanges(const std::vector<std::uint32_t>& keys) {
    std::vector<TerrainShaderVariation> ranges;
    // With no vertex constants of their own, these ranges use the shared vertex program.
    for (const std::uint32_t key : keys) ranges.push_back({key, {}});
    return ranges;
}

// The two pass keys, if wanted, come before the ranges' keys; terrainShaderFilePlan relies on that
// order.
std::vector<std::uint32_t> terrainShaderKeys(const TerrainShaderPlan& plan) {
    std::vector<std::uint32_t> keys;
    if (plan.withPassVariations) keys = {kTerrainBaseKey, kTerrainLayerKey};
    for (const TerrainShaderVariation& v : plan.ranges) keys.push_back(v.key);
    return keys;
}

ShaderFilePlan terrainShaderFilePlan(const TerrainShaderPlan& plan) {
    ShaderFilePlan file;
    file.name = plan.name;
    file.vertexProfile = 32;
    file.pixelProfile = 65568;
    file.techniqueCount = plan.passes;
    // Must match the four-byte records built from the keys below.
    file.variationBytes = 4;
    // The shared vertex program is index 0; ranges with their own constants append theirs after
    // it.
    file.vertexCode = {terrainVertexCodeOf(plan, terrainVertexConstants(plan.withNormalMatrix))};
    file.pixelCode = {terrainPixelCode(plan)};
    if (plan.lit) {
        file.table0 = {terrainLitLighting()};
        file.table3 = {shaderDrawEntry({0xF, 0x1})};
    }

    std::vector<ShaderSamplerBinding> bindings;
    for (std::uint32_t u = 0; u < kTerrainUsageCount; ++u) {
        // A negative sampler leaves the usage without a binding.
        if (plan.usageSamplers[u] < 0) continue;
        const std::uint16_t code = u == kTerrainAuxiliaryUsage
                                       ? kTerrainAuxiliaryUsageCode
                                       : static_cast<std::uint16_t>(kTerrainUsageCode + u);
        bindings.push_back({code, 0, plan.usageSamplers[u], -1, "sUsage" + std::to_string(u)});
    }

    const std::vector<std::uint32_t> keys = terrainShaderKeys(plan);
    // Has to equal the number of keys terrainShaderKeys puts before the ranges: with pass
    // variations, key 2 belongs to ranges[0].
    const std::size_t passCount = plan.withPassVariations ? 2 : 0;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        std::vector<std::uint8_t> record(4);
        // The key is stored low byte first: 0x01020304 gives 04 03 02 01.
        for (int b = 0; b < 4; ++b) record[b] = static_cast<std::uint8_t>(keys[i] >> (8 * b));
        file.variations.push_back(record);
        std::int16_t vertex = 0;
        if (i >= passCount && !plan.ranges[i - passCount].vertexConstants.empty()) {
            // The size before the push is the index of the program about to be added, so the first
            // range with its own constants gets 1.
            vertex = static_cast<std::int16_t>(file.vertexCode.size());
            file.vertexCode.push_back(
                terrainVertexCodeOf(plan, plan.ranges[i - passCount].vertexConstants));
        }
        // Techniques are grouped by variation: technique t of variation i lands at i * passes + t.
        // Those of one variation share its vertex program, and all use the single pixel program
        // and the same bindings.
        for (std::uint32_t t = 0; t < plan.passes; ++t) {
            ShaderTechniqueRecord record_;
            record_.vertex = vertex;
            record_.pixel = 0;
            record_.bindings = shaderBindingList(bindings);
            file.techniques.push_back(record_);
        }
    }
    return file;
}

std::vector<std::uint8_t> terrainShaderFile(const TerrainShaderPlan& plan) {
    return shaderFile(terrainShaderFilePlan(plan));
}

}  // namespace z64test
