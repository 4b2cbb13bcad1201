// The cover terrain shader file writer.
#include "testing/cover_shader_writer.h"

#include "platform/d3d9/programs.h"
#include "testing/code_blob_writer.h"

namespace z64test {

// Turns a cover plan into a shader file plan with one vertex code, one pixel code and a single
// technique record that is copied for each technique slot. The plan's samplers feed both the pixel
// constants and the bindings, and its keys become the variation records. coverShaderFile passes
// the result on to shaderFile for the bytes.
ShaderFilePlan coverShaderFilePlan(const CoverShaderPlan& plan) {
    ShaderFilePlan file;
    file.name = plan.name;
    file.vertexProfile = 32;
    file.pixelProfile = 65568;
    file.techniqueCount = plan.techniques;
    file.variationBytes = 4;
    file.vertexCode = {codeBlobWithProgram(false, 3, 0,
                                           {{"mW2P", 2, 3, 3, 0, 4, 4, 4, 1},
                                            {"mL2W", 2, 1, 3, 4, 3, 1, 4, 3},
                                            {"trsformU", 2, 1, 3, 7, 1, 1, 4, 1},
                                            {"trsformV", 2, 1, 3, 8, 1, 1, 4, 1}},
                                           {d3d9::kVertexTransform, 0, 4})};
    // A negative baseSampler still needs a register for sBase and the pixel program, so 0 stands
    // in; only the binding is then left out.
    const std::uint32_t sampler =
        plan.baseSampler >= 0 ? static_cast<std::uint32_t>(plan.baseSampler) : 0u;
    std::vector<BlobConstant> pixel = {
        {"sBase", 3, 4, 12, static_cast<std::uint16_t>(sampler), 1, 1, 1, 1}};
    if (plan.withTexsizeFar) pixel.push_back({"texsizeFar", 2, 1, 3, 0, 1, 1, 4, 1});
    file.pixelCode = {codeBlobWithProgram(true, 3, 0, pixel, {d3d9::kPixelTextureColor, sampler})};

    std::vector<ShaderSamplerBinding> bindings;
    if (plan.baseSampler >= 0)
        bindings.push_back({kCoverBaseUsageCode, 0, plan.baseSampler, -1, "sBase"});
    if (plan.secondSampler >= 0)
        bindings.push_back({kCoverAuxiliaryUsageCode, 0, plan.secondSampler, -1, "sSecond"});

    ShaderTechniqueRecord technique;
    technique.vertex = 0;
    technique.pixel = 0;
    technique.bindings = shaderBindingList(bindings);
    for (const std::uint32_t key : plan.keys) {
        std::vector<std::uint8_t> record(4);
        // Lowest byte first: key 0x70000100 becomes 00 01 00 70.
        for (int b = 0; b < 4; ++b) record[b] = static_cast<std::uint8_t>(key >> (8 * b));
        file.variations.push_back(record);
    }
    // One row of techniques per variation (one row without variations).
    const std::size_t rows = plan.keys.empty() ? 1 : plan.keys.size();
    // Records lie row by row, techniques adjacent within a variation: two keys with three
    // techniques give six records. Without keys one row remains, so the file still has its
    // techniques.
    for (std::size_t row = 0; row < rows; ++row)
        for (std::uint32_t t = 0; t < plan.techniques; ++t) file.techniques.push_back(technique);
    return file;
}

std::vector<std::uint8_t> coverShaderFile(const CoverShaderPlan& plan) {
    return shaderFile(coverShaderFilePlan(plan));
}

}  // namespace z64test
