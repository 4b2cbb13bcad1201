// The blend-map terrain shader file writer.
#include "testing/terrain_shader_writer.h"

#include "platform/d3d9/programs.h"

namespace z64test {
namespace {

std::vector<BlobConstant> terrainVertexConstants(bool normalMatrix) {
    std::vector<BlobConstant> constants = {
        {"mW2P", 2, 3, 3, 0, 4, 4, 4, 1},       {"mL2W", 2, 1, 3, 4, 3, 1, 4, 3},
        {"scale", 2, 1, 3, 7, 1, 1, 4, 1},      {"gMrpRng", 2, 1, 3, 8, 1, 1, 4, 1},
        {"texsize0", 2, 1, 3, 9, 1, 1, 4, 1},   {"texsize1", 2, 1, 3, 10, 1, 1, 2, 1},
        {"bmsize", 2, 1, 3, 11, 1, 1, 4, 1},    {"clipToRTT", 2, 1, 3, 12, 1, 1, 4, 1},
        {"texsizeFar", 2, 1, 3, 13, 1, 1, 4, 1}};
    if (normalMatrix) constants.push_back({"mNormalL2V", 2, 1, 3, 14, 3, 1, 4, 3});
    return constants;
}

std::vector<std::uint8_t> terrainVertexCode(const std::vector<BlobConstant>& constants) {
    return codeBlobWithProgram(false, 3, 0, constants, {d3d9::kVertexTransform, 0, 4});
}

}  // namespace

std::vector<TerrainShaderVariation> terrainShaderRanges(const std::vector<std::uint32_t>& keys) {
    std::vector<TerrainShaderVariation> ranges;
    for (const std::uint32_t key : keys) ranges.push_back({key, {}});
    return ranges;
}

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
    file.variationBytes = 4;
    file.vertexCode = {terrainVertexCode(terrainVertexConstants(plan.withNormalMatrix))};
    file.pixelCode = {codeBlobWithProgram(
        true, 3, 0,
        {{"spec0", 2, 1, 3, 0, 1, 1, 4, 1},
         {"spec1", 2, 1, 3, 1, 1, 1, 4, 1},
         {"sLayer", 3, 4, 12, static_cast<std::uint16_t>(plan.pixelSampler), 1, 1, 1, 1}},
        {d3d9::kPixelTextureColor, plan.pixelSampler})};

    std::vector<ShaderSamplerBinding> bindings;
    for (std::uint32_t u = 0; u < kTerrainUsageCount; ++u) {
        if (plan.usageSamplers[u] < 0) continue;
        const std::uint16_t code = u == kTerrainAuxiliaryUsage
                                       ? kTerrainAuxiliaryUsageCode
                                       : static_cast<std::uint16_t>(kTerrainUsageCode + u);
        bindings.push_back({code, 0, plan.usageSamplers[u], -1, "sUsage" + std::to_string(u)});
    }

    const std::vector<std::uint32_t> keys = terrainShaderKeys(plan);
    const std::size_t passCount = plan.withPassVariations ? 2 : 0;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        std::vector<std::uint8_t> record(4);
        for (int b = 0; b < 4; ++b) record[b] = static_cast<std::uint8_t>(keys[i] >> (8 * b));
        file.variations.push_back(record);
        std::int16_t vertex = 0;
        if (i >= passCount && !plan.ranges[i - passCount].vertexConstants.empty()) {
            vertex = static_cast<std::int16_t>(file.vertexCode.size());
            file.vertexCode.push_back(
                terrainVertexCode(plan.ranges[i - passCount].vertexConstants));
        }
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
