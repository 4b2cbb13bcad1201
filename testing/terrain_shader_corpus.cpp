// The terrain shader's fuzz corpus.
#include "testing/terrain_shader_corpus.h"

#include "testing/code_blob_writer.h"
#include "testing/shader_file_writer.h"

namespace z64test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Two techniques, two variations, the given number of fuzz accessories.
ShaderFilePlan terrainCorpusPlan(std::uint32_t accessories) {
    ShaderFilePlan plan = variedShaderPlan("terrain", "vLayer");
    plan.pixelCode = {codeBlob(true, 3, 0, {})};
    fillShaderTechniques(plan, std::vector<ShaderSamplerBinding>{{1, 0, 0, -1, "sLayer0"}});
    // The accessories share one name and differ only in their "Layer" value: 0, 1, 2 and so on.
    for (std::uint32_t i = 0; i < accessories; ++i)
        plan.accessories.push_back({kTerrainShaderFuzzAccessory, 0, {{"Layer", i}}});
    return plan;
}

// The option byte comes first, so the shader file starts at byte 1 of the input.
Bytes terrainCorpusInput(std::uint8_t options, const Bytes& file) {
    Bytes bytes;
    bytes.reserve(file.size() + 1);
    bytes.push_back(options);
    bytes.insert(bytes.end(), file.begin(), file.end());
    return bytes;
}

}  // namespace

std::uint8_t terrainShaderFuzzOptions(std::uint32_t extraBlocks, bool prepare, bool alternative,
                                      std::uint32_t failingRequest) {
    // Both numbers are masked to three bits, so 8 becomes 0 and cannot spill into the flags. One
    // extra block, prepare, alternative and request 2 give 0x01 + 0x08 + 0x10 + 0x40 = 0x59.
    return static_cast<std::uint8_t>((extraBlocks & 7u) | (prepare ? 0x08u : 0u) |
                                     (alternative ? 0x10u : 0u) | (failingRequest & 7u) << 5);
}

std::vector<std::uint8_t> terrainShaderFuzzPayload(bool decorated, std::uint32_t accessories,
                                                   std::uint32_t blocks, std::uint32_t techniques) {
    // The line order is fixed and each line ends in a newline, so payloads can be compared byte
    // for byte.
    std::string text = decorated ? "class decorated\n" : "class plain\n";
    text += "accessories " + std::to_string(accessories) + "\n";
    text += "blocks " + std::to_string(blocks) + "\n";
    text += "techniques " + std::to_string(techniques) + "\n";
    return Bytes(text.begin(), text.end());
}

std::vector<TerrainShaderCorpusFile> terrainShaderCorpus() {
    std::vector<TerrainShaderCorpusFile> files;
    auto valid = [&](const std::string& name, std::uint32_t accessories, std::uint32_t extra,
                     bool prepare, bool alternative) {
        // The same plan supplies the file and the payload's technique count, so the two cannot
        // drift apart. Blocks are the accessories plus the extra ones: one accessory and two extra
        // blocks give "blocks 3".
        const ShaderFilePlan plan = terrainCorpusPlan(accessories);
        files.push_back({name,
                         terrainCorpusInput(terrainShaderFuzzOptions(extra, prepare, alternative),
                                            shaderFile(plan)),
                         true,
                         terrainShaderFuzzPayload(accessories != 0, accessories,
                                                  accessories + extra, plan.techniqueCount)});
    };
    // These inputs are marked not valid and carry no payload.
    auto seed = [&](const std::string& name, std::uint8_t options, const Bytes& file) {
        files.push_back({name, terrainCorpusInput(options, file), false, {}});
    };

    valid("plain", 0, 0, false, false);
    valid("plain_four_blocks_prepared", 0, 4, true, true);
    valid("one_accessory_two_blocks", 1, 2, true, false);
    valid("four_accessories", 4, 0, true, true);

    // Shared base of the changed-tag, cut and failing-request inputs; the first two edit copies,
    // so it stays whole for the last.
    const Bytes two = shaderFile(terrainCorpusPlan(2));
    // This input and the next two reach five blocks in three ways, 5 + 0, 3 + 2 and 0 + 5, while
    // the valid inputs above stop at four.
    seed("five_accessories", terrainShaderFuzzOptions(0, true, false),
         shaderFile(terrainCorpusPlan(5)));
    seed("three_accessories_two_blocks", terrainShaderFuzzOptions(2, false, false),
         shaderFile(terrainCorpusPlan(3)));
    seed("five_blocks", terrainShaderFuzzOptions(5, false, false),
         shaderFile(terrainCorpusPlan(0)));
    Bytes tag = two;
    tag[0] = 'Z';
    tag[3] = 'B';
    seed("another_tag", terrainShaderFuzzOptions(0, true, false), tag);
    Bytes cut = two;
    // The cut is made before the option byte is put in front, so that byte always survives.
    cut.resize(cut.size() / 2);
    seed("cut_short", terrainShaderFuzzOptions(0, true, false), cut);
    ShaderFilePlan missing = terrainCorpusPlan(1);
    // The unknown name comes second in the list, after an accessory the target registers.
    missing.accessories.push_back({"Missing", 2, {}});
    seed("required_unknown", terrainShaderFuzzOptions(0, true, false), shaderFile(missing));
    ShaderFilePlan broken = terrainCorpusPlan(1);
    // The word is changed in the plan and not in the finished file, so shaderFile still writes a
    // regular file around the altered program.
    putBlobWord(broken.vertexCode[0], kBlobTagWord, 0x21212121u);
    seed("code_the_device_refuses", terrainShaderFuzzOptions(1, true, false), shaderFile(broken));
    // Starts at 1 because 0 means that no request fails. The four option bytes are 0x39, 0x59,
    // 0x79 and 0x99.
    for (std::uint32_t n = 1; n <= 4; ++n) {
        seed("fail_request_" + std::to_string(n), terrainShaderFuzzOptions(1, true, true, n), two);
    }
    return files;
}

}  // namespace z64test
