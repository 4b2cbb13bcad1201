// The compiled shader file writer.
#include "testing/shader_file_writer.h"

#include <algorithm>
#include <cstring>

#include "platform/d3d9/programs.h"
#include "testing/byte_writer.h"
#include "testing/code_blob_writer.h"
#include "testing/v9t_writer.h"

namespace z64test {

namespace {

using Bytes = std::vector<std::uint8_t>;

void alignSection(Bytes& out) {
    while (out.size() % 4 != 0) out.push_back(0);
}

void appendText(Bytes& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

void putHalf(Bytes& bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<std::uint8_t>(value);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

std::uint32_t at32(const Bytes& out) { return static_cast<std::uint32_t>(out.size()); }

std::uint32_t floatBits(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The parameter table at the end of 'out'; answers its offset.
std::uint32_t appendParameterTable(Bytes& out, const ShaderParameterTable& table) {
    alignSection(out);
    const std::size_t start = out.size();
    appendWord(out, 0);
    for (std::size_t i = 0; i < 4; ++i)
        out.push_back(i < table.version.size() ? static_cast<std::uint8_t>(table.version[i]) : 0);
    appendWord(out, static_cast<std::uint32_t>(table.parameters.size()));
    appendWord(out, static_cast<std::uint32_t>(table.textures.size()));
    appendWord(out, 0);
    const std::size_t parameterList = out.size() - start + 8;
    const std::size_t textureList = parameterList + 4 * table.parameters.size();
    appendWord(out, static_cast<std::uint32_t>(parameterList));
    appendWord(out, static_cast<std::uint32_t>(textureList));
    out.resize(start + textureList + 4 * table.textures.size(), 0);

    for (std::size_t i = 0; i < table.parameters.size(); ++i) {
        const ShaderParameterRecord& record = table.parameters[i];
        alignSection(out);
        const std::size_t at = out.size();
        putShaderWord(out, start + parameterList + 4 * i,
                      static_cast<std::uint32_t>(at - (start + parameterList)));
        out.resize(at + 36, 0);
        putShaderWord(out, at + 0, record.flags);
        putShaderWord(out, at + 4, record.type);
        putShaderWord(out, at + 8, record.count);
        putShaderWord(out, at + 16, static_cast<std::uint32_t>(out.size() - at));
        appendText(out, record.name);
        if (!record.defaults.empty()) {
            alignSection(out);
            putShaderWord(out, at + 32, static_cast<std::uint32_t>(out.size() - at));
            for (float value : record.defaults) appendWord(out, floatBits(value));
        }
    }
    for (std::size_t i = 0; i < table.textures.size(); ++i) {
        const ShaderTextureEntry& entry = table.textures[i];
        alignSection(out);
        const std::size_t at = out.size();
        putShaderWord(out, start + textureList + 4 * i,
                      static_cast<std::uint32_t>(at - (start + textureList)));
        out.resize(at + 32, 0);
        putShaderWord(out, at + 0, entry.flags);
        putShaderWord(out, at + 4, entry.code);
        putShaderWord(out, at + 8, entry.secondId);
        out[at + 20] = entry.byte20;
        putShaderWord(out, at + 24, static_cast<std::uint32_t>(entry.stage));
        putShaderWord(out, at + 28, static_cast<std::uint32_t>(out.size() - at));
        appendText(out, entry.name);
    }
    return static_cast<std::uint32_t>(start);
}

void appendText4(Bytes& out, const std::string& text) {
    for (std::size_t i = 0; i < 4; ++i)
        out.push_back(i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
}

// The accessory offset table and descriptors; answers the table's offset.
std::uint32_t appendAccessories(Bytes& out, const std::vector<ShaderAccessory>& accessories) {
    alignSection(out);
    const std::size_t table = out.size();
    out.resize(table + 4 * accessories.size(), 0);
    for (std::size_t i = 0; i < accessories.size(); ++i) {
        const ShaderAccessory& accessory = accessories[i];
        alignSection(out);
        putShaderWord(out, table + 4 * i, static_cast<std::uint32_t>(out.size() - table));
        appendWord(out, shaderNameHash(accessory.name));
        appendWord(out, accessory.flags);
        appendWord(out, static_cast<std::uint32_t>(accessory.settings.size()));
        for (const auto& setting : accessory.settings) {
            appendWord(out, shaderNameHash(setting.first));
            appendWord(out, setting.second);
        }
        appendText(out, accessory.name);
    }
    return static_cast<std::uint32_t>(table);
}

}  // namespace

void putShaderWord(Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t shaderWord(const Bytes& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value |= std::uint32_t{bytes[at + i]} << (8 * i);
    return value;
}

std::uint32_t shaderNameHash(const std::string& text) {
    std::uint32_t h = 0;
    for (char c : text)
        h = h * 27u +
            static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(c)));
    return h;
}

ShaderLightEntry shaderLightEntry(const ShaderLightingConfig& config) {
    ShaderLightEntry e;
    e.flags = config.flags;
    e.counts = {config.directional, config.point, config.spot, config.hemisphere};
    e.v5 = config.mainLightKind;
    e.v6 = config.fogMode;
    e.v7 = config.fogTarget;
    e.v8 = config.shadowWord;
    e.v9 = config.shadowMode;
    e.v10 = config.shadowValue;
    return e;
}

ShaderSkinEntry shaderSkinEntry(const ShaderSkinningMode& mode) {
    return {mode.flags, mode.weights, mode.boneLimit, mode.fourth};
}

ShaderDrawEntry shaderDrawEntry(const ShaderDrawState& state) {
    return {state.flags, state.drawStateWord};
}

ShaderStageEntry shaderStageEntry(const ShaderStageConfig& config) {
    ShaderStageEntry e;
    e.flags = config.flags;
    e.count = config.stageCount;
    e.h = config.specialStage;
    const std::size_t pairs = std::min<std::size_t>(config.stagePairs.size(), e.pairs.size() / 2);
    for (std::size_t i = 0; i < pairs; ++i) {
        e.pairs[2 * i] = config.stagePairs[i].first;
        e.pairs[2 * i + 1] = config.stagePairs[i].second;
    }
    return e;
}

ShaderBinding shaderBinding(const ShaderSamplerBinding& binding) {
    return {binding.firstCode, binding.secondCode, binding.samplerRegister, binding.coordinateSlot,
            binding.name};
}

std::vector<ShaderBinding> shaderBindingList(const std::vector<ShaderSamplerBinding>& bindings) {
    std::vector<ShaderBinding> list;
    for (const ShaderSamplerBinding& binding : bindings) list.push_back(shaderBinding(binding));
    return list;
}

std::uint16_t shaderBindingCode(unsigned entry) {
    return static_cast<std::uint16_t>(entry < 56 ? entry : 128 + (entry - 56));
}

void fillShaderTechniques(ShaderFilePlan& plan, const ShaderTechniqueRecord& record) {
    plan.techniques.assign(shaderTechniqueRecordCount(plan), record);
}

void fillShaderTechniques(ShaderFilePlan& plan, const std::vector<ShaderSamplerBinding>& bindings) {
    ShaderTechniqueRecord record;
    record.vertex = 0;
    record.pixel = 0;
    record.bindings = shaderBindingList(bindings);
    fillShaderTechniques(plan, record);
}

ShaderFilePlan plainShaderPlan(const std::string& name, std::uint32_t techniques) {
    ShaderFilePlan plan;
    plan.name = name;
    plan.vertexProfile = 32;
    plan.pixelProfile = 65568;
    plan.techniqueCount = techniques;
    plan.vertexCode = {codeBlob(false, 3, 0, {})};
    plan.pixelCode = {codeBlob(true, 3, 0, {})};
    fillShaderTechniques(plan, std::vector<ShaderSamplerBinding>{});
    return plan;
}

ShaderFilePlan variedShaderPlan(const std::string& name, const std::string& vertexConstant) {
    ShaderFilePlan plan;
    plan.name = name;
    plan.vertexProfile = 32;
    plan.pixelProfile = 65568;
    plan.techniqueCount = 2;
    plan.variationBytes = 4;
    plan.variations = {{1, 0, 0, 0}, {2, 0, 0, 0}};
    plan.vertexCode = {codeBlob(false, 3, 0, {{vertexConstant, 2, 1, 3, 10, 1, 1, 4}})};
    return plan;
}

std::size_t shaderTechniqueRecordCount(const ShaderFilePlan& plan) {
    const std::size_t counts[] = {plan.table0.size(),    plan.table1.size(), plan.table2.size(),
                                  plan.table3.size(),    plan.table4.size(), plan.table5.size(),
                                  plan.variations.size()};
    std::size_t records = plan.techniqueCount;
    for (std::size_t n : counts) records *= std::max<std::size_t>(n, 1);
    return records;
}

Bytes shaderFile(const ShaderFilePlan& plan) {
    Bytes out(kShaderHeaderBytes, 0);
    std::memcpy(out.data(), "BRSZ7110", 8);
    putHalf(out, kShaderKindField, plan.kindWord);
    std::memcpy(out.data() + 16, plan.name.data(), std::min<std::size_t>(plan.name.size(), 35));
    putShaderWord(out, 52, plan.vertexProfile);
    putShaderWord(out, 56, plan.pixelProfile);
    putShaderWord(out, 60, plan.techniqueCount);
    putShaderWord(out, 64, static_cast<std::uint32_t>(plan.globalMask));
    putShaderWord(out, 68, static_cast<std::uint32_t>(plan.globalMask >> 32));
    const std::size_t counts[] = {plan.table0.size(),    plan.table1.size(), plan.table2.size(),
                                  plan.table3.size(),    plan.table4.size(), plan.table5.size(),
                                  plan.variations.size()};
    for (std::size_t k = 0; k < 7; ++k)
        putShaderWord(out, kShaderCountsField + 4 * k, static_cast<std::uint32_t>(counts[k]));
    putShaderWord(out, kShaderVariationBytesField, plan.variationBytes);
    putShaderWord(out, kShaderVertexCountField, static_cast<std::uint32_t>(plan.vertexCode.size()));
    putShaderWord(out, kShaderPixelCountField, static_cast<std::uint32_t>(plan.pixelCode.size()));
    putShaderWord(out, kShaderAccessoryCountField,
                  static_cast<std::uint32_t>(plan.accessories.size()));

    if (!plan.longName.empty()) {
        putShaderWord(out, kShaderLongNameField, at32(out));
        appendText(out, plan.longName);
    }

    auto beginTable = [&](std::size_t k) {
        alignSection(out);
        putShaderWord(out, kShaderTablesField + 4 * k, at32(out));
    };
    beginTable(0);
    for (const ShaderLightEntry& e : plan.table0) {
        appendWord(out, e.flags);
        for (std::uint32_t c : e.counts) appendWord(out, c);
        for (std::uint32_t v : {e.v5, e.v6, e.v7, e.v8, e.v9, e.v10}) appendWord(out, v);
        appendWord(out, 0);
    }
    beginTable(1);
    for (std::uint32_t e : plan.table1) appendWord(out, e);
    beginTable(2);
    for (const ShaderSkinEntry& e : plan.table2)
        for (std::uint32_t v : {e.flags, e.a, e.b, e.c}) appendWord(out, v);
    beginTable(3);
    for (const ShaderDrawEntry& e : plan.table3) {
        appendWord(out, e.flags);
        appendWord(out, e.word);
    }
    beginTable(4);
    for (const ShaderStageEntry& e : plan.table4) {
        appendWord(out, e.flags);
        appendWord(out, e.count);
        appendHalf(out, 0);
        appendHalf(out, e.h);
        for (std::uint16_t v : e.pairs) appendHalf(out, v);
    }
    beginTable(5);
    for (const auto& e : plan.table5) {
        for (std::int8_t v : e) out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(0);
    }

    alignSection(out);
    putShaderWord(out, kShaderVariationsField, at32(out));
    for (const Bytes& record : plan.variations) {
        Bytes sized = record;
        sized.resize(plan.variationBytes, 0);
        out.insert(out.end(), sized.begin(), sized.end());
    }

    alignSection(out);
    const std::size_t techniques = out.size();
    putShaderWord(out, kShaderTechniquesField, at32(out));
    out.resize(techniques + 8 * plan.techniques.size(), 0);
    for (std::size_t i = 0; i < plan.techniques.size(); ++i) {
        const ShaderTechniqueRecord& record = plan.techniques[i];
        const std::size_t at = techniques + 8 * i;
        putHalf(out, at, static_cast<std::uint16_t>(record.vertex));
        putHalf(out, at + 2, static_cast<std::uint16_t>(record.pixel));
        alignSection(out);
        const std::size_t list = out.size();
        putShaderWord(out, at + 4, static_cast<std::uint32_t>(list));
        appendHalf(out, static_cast<std::uint16_t>(record.bindings.size()));
        appendHalf(out, 0);
        out.resize(list + 4 + 12 * record.bindings.size(), 0);
        for (std::size_t b = 0; b < record.bindings.size(); ++b) {
            const ShaderBinding& binding = record.bindings[b];
            const std::size_t entry = list + 4 + 12 * b;
            putHalf(out, entry, binding.codeA);
            putHalf(out, entry + 2, binding.codeB);
            putHalf(out, entry + 4, static_cast<std::uint16_t>(binding.value0));
            putHalf(out, entry + 6, static_cast<std::uint16_t>(binding.value1));
            putShaderWord(out, entry + 8, at32(out));
            appendText(out, binding.text);
        }
    }

    // Code tables now; their entries are filled once part B's layout is known.
    alignSection(out);
    const std::size_t vertexTable = out.size();
    putShaderWord(out, kShaderVertexTableField, at32(out));
    out.resize(vertexTable + 8 * plan.vertexCode.size(), 0);
    const std::size_t pixelTable = out.size();
    putShaderWord(out, kShaderPixelTableField, at32(out));
    out.resize(pixelTable + 8 * plan.pixelCode.size(), 0);

    putShaderWord(out, kShaderAccessoryTableField, appendAccessories(out, plan.accessories));
    if (plan.hasParameterTable)
        putShaderWord(out, kShaderParameterTableField,
                      appendParameterTable(out, plan.parameterTable));
    if (plan.hasBRDFBlock) {
        alignSection(out);
        const Bytes block = shaderBRDFBlock(plan.brdfBlock);
        putShaderWord(out, kShaderBRDFOffsetField, plan.brdfOffsetWord.value_or(at32(out)));
        putShaderWord(out, kShaderBRDFSizeField,
                      plan.brdfSizeWord.value_or(static_cast<std::uint32_t>(block.size())));
        if (!plan.hasParameterTable || plan.brdfNamesWord)
            putShaderWord(out, kShaderParameterTableField,
                          plan.brdfNamesWord.value_or(plan.brdfBlock.names ? 1 : 0));
        out.insert(out.end(), block.begin(), block.end());
    }
    out.resize(out.size() + plan.partAPadding, 0);
    const std::size_t sizeA = out.size();

    Bytes partB;
    auto placeCode = [&](const std::vector<Bytes>& blobs, std::size_t table) {
        for (std::size_t i = 0; i < blobs.size(); ++i) {
            alignSection(partB);
            putShaderWord(out, table + 8 * i, at32(partB));
            putShaderWord(out, table + 8 * i + 4, static_cast<std::uint32_t>(blobs[i].size()));
            partB.insert(partB.end(), blobs[i].begin(), blobs[i].end());
        }
    };
    placeCode(plan.vertexCode, vertexTable);
    placeCode(plan.pixelCode, pixelTable);

    putShaderWord(out, kShaderSizeAField, static_cast<std::uint32_t>(sizeA));
    putShaderWord(out, kShaderSizeBField, at32(partB));
    putShaderWord(out, kShaderTotalField, static_cast<std::uint32_t>(sizeA + partB.size()));
    out.insert(out.end(), partB.begin(), partB.end());
    return out;
}

Bytes shaderBRDFBlock(const ShaderBRDFBlock& block) {
    Bytes names;
    if (block.names)
        for (const ShaderBRDFEntry& e : block.entries) appendText(names, e.name);
    const auto entries = static_cast<std::uint32_t>(block.entries.size());
    const std::uint32_t nameOffset = 32 + 96 * entries;
    const auto nameSize = static_cast<std::uint32_t>(names.size());
    Bytes out;
    appendText4(out, block.tag);
    appendText4(out, block.version);
    appendWord(out, block.word8);
    appendWord(out, block.count.value_or(entries));
    appendWord(out, block.nameOffset.value_or(nameOffset));
    appendWord(out, block.nameSize.value_or(nameSize));
    appendWord(out, block.textureOffset.value_or(nameOffset + nameSize + block.gap));
    appendWord(out, block.word28);
    for (const ShaderBRDFEntry& e : block.entries) {
        appendWord(out, e.word0);
        for (float v : e.scale) appendWord(out, floatBits(v));
        for (float v : e.offset) appendWord(out, floatBits(v));
        for (float v : e.size) appendWord(out, floatBits(v));
        out.insert(out.end(), e.bytes48.begin(), e.bytes48.end());
        appendWord(out, e.nameOffset);
        out.insert(out.end(), e.bytes64.begin(), e.bytes64.end());
        for (float v : e.ambient) appendWord(out, floatBits(v));
    }
    out.insert(out.end(), names.begin(), names.end());
    out.resize(out.size() + block.gap, 0);
    if (!block.noTexture) {
        const Bytes texture = block.texture.empty() ? v9tSingleTexture(0, 0) : block.texture;
        out.insert(out.end(), texture.begin(), texture.end());
    }
    return out;
}

namespace {

void appendLine(Bytes& out, const std::string& line) {
    out.insert(out.end(), line.begin(), line.end());
    out.push_back('\n');
}

// The decode payload of a valid corpus file, from its description alone.
Bytes corpusPayload(const ShaderFilePlan& plan) {
    Bytes out;
    appendLine(out, "name " + (plan.longName.empty() ? plan.name : plan.longName));
    const std::size_t counts[] = {plan.table0.size(),    plan.table1.size(), plan.table2.size(),
                                  plan.table3.size(),    plan.table4.size(), plan.table5.size(),
                                  plan.variations.size()};
    std::string line = "counts";
    for (std::size_t n : counts) line += " " + std::to_string(n);
    appendLine(out, line + " " + std::to_string(plan.techniqueCount));
    for (std::size_t k = 0; k < 6; ++k)
        for (std::size_t i = 0; i < counts[k]; ++i)
            appendLine(out, "scan " + std::to_string(k) + " " + std::to_string(i) + " " +
                                std::to_string(i));
    for (std::size_t r = 0; r < plan.techniques.size(); ++r) {
        const ShaderTechniqueRecord& record = plan.techniques[r];
        line = "record " + std::to_string(r) + " " + std::to_string(record.vertex) + " " +
               std::to_string(record.pixel);
        for (const ShaderBinding& binding : record.bindings) line += " " + binding.text;
        appendLine(out, line);
    }
    for (std::size_t n = 0; n < plan.vertexCode.size(); ++n)
        appendLine(out,
                   "code v " + std::to_string(n) + " " + std::to_string(plan.vertexCode[n].size()));
    for (std::size_t n = 0; n < plan.pixelCode.size(); ++n)
        appendLine(out,
                   "code p " + std::to_string(n) + " " + std::to_string(plan.pixelCode[n].size()));
    for (const ShaderAccessory& accessory : plan.accessories)
        appendLine(out,
                   "accessory " + accessory.name + " " + std::to_string(accessory.settings.size()));
    return out;
}

// Entries that are each their own best match and no earlier entry's.
ShaderFilePlan corpusFull() {
    ShaderFilePlan plan;
    plan.name = "corpus";
    plan.longName = "corpus shader with every table";
    plan.vertexProfile = 32;
    plan.pixelProfile = 65568;
    plan.techniqueCount = 2;
    plan.globalMask = 0x3;
    plan.table0 = {{0x0, {1, 0, 0, 0}}, {0x0, {2, 0, 0, 0}, 1}, {0x10, {0, 1, 0, 0}, 0, 1, 2}};
    plan.table1 = {0x10, 0x31, 0xF0001};
    plan.table2 = {{0, 0, 0, 0}, {0x1, 2, 3, 1}};
    plan.table3 = {{1, 2}, {0, 0x100}};
    ShaderStageEntry stage0, stage1, stage2;
    stage0.count = 1;
    stage1.count = 2;
    stage1.h = 3;
    stage1.pairs = {1, 2, 3, 4};
    stage2.flags = 0x20;
    stage2.count = 3;
    stage2.h = 1;
    plan.table4 = {stage0, stage1, stage2};
    plan.table5 = {{1, 2, 3}, {-1, -2, -3}, {0, 0, 0}};
    plan.variationBytes = 4;
    plan.variations = {{1, 0, 0, 0}, {2, 0, 0, 0}};
    const std::size_t records = shaderTechniqueRecordCount(plan);
    for (std::size_t r = 0; r < records; ++r) {
        ShaderTechniqueRecord record;
        record.vertex = static_cast<std::int16_t>(r % 2);
        record.pixel = r % 3 == 0 ? std::int16_t{-1} : std::int16_t{0};
        if (r % 4 != 3) record.bindings = {{1, 0, 0, -1, "sBase"}};
        if (r % 5 == 0) record.bindings.push_back({129, 129, 2, 1, "sRecord" + std::to_string(r)});
        plan.techniques.push_back(record);
    }
    plan.vertexCode = {codeBlob(false, 3, 0, {{"mWVP", 2, 2, 3, 0, 4, 4, 4}}),
                       codeBlob(false, 3, 0, {}, 5)};
    plan.pixelCode = {codeBlob(true, 3, 0, {{"sBase", 3, 4, 10, 0, 1, 1, 1}})};
    plan.accessories = {{"ToneMap", 2, {{"Type", 1}, {"Exposure", 0}}}, {"Extra", 0, {}}};
    plan.hasParameterTable = true;
    plan.parameterTable.parameters = {{0, 4, 0, "vTint", {1, 2, 3, 4}},
                                      {0, 5, 5, "iSteps", {1, 2, 3, 4, 5}}};
    plan.parameterTable.textures = {{3, 1, 2, 0, -1, "tBase"}};
    return plan;
}

}  // namespace

std::vector<ShaderCorpusFile> shaderFileCorpus() {
    std::vector<ShaderCorpusFile> files;
    auto add = [&](const std::string& name, const ShaderFilePlan& plan, bool valid) {
        files.push_back({name, shaderFile(plan), valid, valid ? corpusPayload(plan) : Bytes{}});
    };
    const ShaderFilePlan full = corpusFull();
    add("full", full, true);
    ShaderFilePlan minimal;
    minimal.name = "minimal";
    minimal.partAPadding = 1;
    add("minimal", minimal, true);
    ShaderFilePlan one;
    one.name = "one row";
    one.techniqueCount = 1;
    one.table1 = {0x1};
    one.table5 = {{0, 0, 0}};
    one.techniques = {{0, 0, {{2, 0, 0, 0, "sOnly"}}}};
    one.vertexCode = {codeBlob(false, 2, 0, {})};
    one.pixelCode = {codeBlob(true, 2, 0, {})};
    add("one_row", one, true);

    // Seeds: each breaks one rule of the reader, or (the last) a code entry only.
    Bytes bytes = shaderFile(one);
    auto seed = [&](const std::string& name, Bytes b) { files.push_back({name, b, false, {}}); };
    Bytes b = bytes;
    std::memcpy(b.data() + 4, "8110", 4);
    seed("bad_version", b);
    b = shaderFile(minimal);
    b.resize(184);
    putShaderWord(b, kShaderSizeAField, 184);
    putShaderWord(b, kShaderTotalField, 184);
    seed("bad_size_a_184", b);
    b = bytes;
    b[kShaderKindField] = 1;
    putShaderWord(b, 68, 1u << 3);
    seed("bad_kind_global_35", b);
    b = bytes;
    putShaderWord(b, shaderWord(b, kShaderTechniquesField) + 4, shaderWord(b, kShaderSizeAField));
    seed("bad_binding_list", b);
    b = bytes;
    putShaderWord(b, 60, 0x10000u);
    putShaderWord(b, 96, 0x10000u);
    putShaderWord(b, kShaderVariationBytesField, 0);
    seed("bad_technique_product", b);
    b = bytes;
    b.pop_back();
    seed("bad_short_part_b", b);
    b = bytes;
    putShaderWord(b, shaderWord(b, kShaderVertexTableField) + 4, 0xFFFFFFF0u);
    seed("code_outside_part_b", b);
    return files;
}

// ---- Decorated general shader corpus --------------------------------------------------------

namespace {

// prefix followed by n in decimal.
std::string generalCorpusName(const char* prefix, unsigned n) {
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + n % 10));
        n /= 10;
    } while (n != 0);
    std::string name = prefix;
    name.append(digits);
    return name;
}

// Two techniques whose bindings route texture codes (and the tone map's 13..15) to registers.
ShaderFilePlan generalCorpusPlan() {
    ShaderFilePlan plan = variedShaderPlan("general", "vTint");
    plan.pixelCode = {codeBlob(true, 3, 0, {{"vTint", 2, 1, 3, 5, 1, 1, 4}})};
    const std::vector<ShaderSamplerBinding> bindings = {
        {5, 0, 2, -1, "sTech0"},    {6, 0, 3, -1, "sTech1"},   {7, 0, 4, 0, "sFixed"},
        {13, 0, 5, -1, "sCurveA"},  {14, 0, 6, -1, "sCurveB"}, {15, 0, 7, -1, "sLum"},
        {129, 129, 8, -1, "sHigh"}, {1, 0, 0x41, -1, "sBase"}};
    fillShaderTechniques(plan, bindings);
    plan.accessories = {{"ToneMap", 2, {{"Type", 4}, {"Exposure", 3}}}};
    plan.hasParameterTable = true;
    plan.parameterTable.parameters = {
        {0, 4, 0, "vTint", {9, 9, 9, 9}},     // already present
        {8, 4, 0, "vSkip", {7, 7, 7, 7}},     // skipped
        {1, 4, 4, "vArray", {1, 2, 3, 4}},    // float4 x 4
        {2, 1, 0, "fScale", {3.75f}},         // float
        {0, 5, 5, "iSteps", {3.75f, -1.5f}},  // int x 5
        {0, 6, 0, "bOn", {0.5f}},             // bool
        {0, 7, 0, "mWorld", {1, 0, 0, 0}},    // matrix, one row
        {0, 2, 0, "vNoDefault", {}},
    };
    plan.parameterTable.textures = {
        {0x001, 5, 40, 0, -1, "tTech0"},  {0x002, 6, 41, 0, -1, "tTech1"},
        {0x003, 7, 0, 0, 1, "tFixed"},    {0x103, 7, 0, 0, 2, "tForced"},
        {0x203, 1, 0, 0, -1, "tNever"},   {0x003, 1, 0, 0x10, -1, "tOwn"},
        {0x003, 0, 50, 0, -1, "tNoCode"}, {0x003, 69, 0, 0, -1, "tBadCode"},
        {0x003, 129, 42, 0, -1, "tHigh"}, {0x003, 1, 43, 0x20, 0, "tBase"},
    };
    return plan;
}

}  // namespace

std::vector<ShaderGeneralCorpusFile> shaderGeneralCorpus() {
    std::vector<ShaderGeneralCorpusFile> files;
    auto add = [&](const std::string& name, std::uint8_t options, const Bytes& file) {
        Bytes bytes;
        bytes.reserve(file.size() + 1);
        bytes.push_back(options);
        bytes.insert(bytes.end(), file.begin(), file.end());
        files.push_back({name, bytes});
    };
    const ShaderFilePlan base = generalCorpusPlan();
    add("tone_type4_lum3", 0x05, shaderFile(base));
    add("tone_type4_all_tables", 0x03, shaderFile(base));

    ShaderFilePlan plan = base;
    plan.accessories = {{"ToneMap", 2, {{"Type", 0}, {"Exposure", 1}}},
                        {"Optional", 0, {{"Level", 2}}}};
    plan.parameterTable.version = "5000";
    add("tone_type0_optional_5000", 0x04, shaderFile(plan));

    plan = base;
    plan.accessories = {{"ToneMap", 2, {{"Type", 2}, {"Exposure", 4}}},
                        {"ToneMap", 0, {{"Type", 3}, {"Exposure", 4}}}};
    add("tone_disagreeing", 0x01, shaderFile(plan));

    plan = base;
    plan.accessories = {{"Missing", 2, {}}};
    add("required_unknown", 0x01, shaderFile(plan));

    plan = base;
    plan.accessories = {{"Optional", 0, {}}, {"ToneMap", 2, {{"Type", 1}}}};
    add("tone_without_exposure", 0x00, shaderFile(plan));

    plan = base;
    plan.accessories.clear();
    plan.parameterTable.version = "3000";
    add("plain_other_version", 0x01, shaderFile(plan));

    plan = base;
    plan.accessories = {{"Optional", 0, {}}};
    for (unsigned i = 0; i < 70; ++i) {
        plan.parameterTable.parameters.push_back({0, 4, 0, generalCorpusName("vMany", i), {}});
    }
    add("too_many_slots", 0x01, shaderFile(plan));

    // Allocation failures at the first requests of the creation.
    for (std::uint8_t n = 1; n <= 2; ++n) {
        add(generalCorpusName("tone_fail_", n), static_cast<std::uint8_t>(0x05 | n << 4),
            shaderFile(base));
    }

    // A parameter record whose name leaves part A.
    Bytes b = shaderFile(base);
    const std::uint32_t table = shaderWord(b, kShaderParameterTableField);
    const std::uint32_t list = table + shaderWord(b, table + 20);
    const std::uint32_t record = list + shaderWord(b, list);
    putShaderWord(b, record + 16, 0x7FFFFFF0u);
    add("bad_parameter_name", 0x01, b);
    // An accessory descriptor with more settings than part A holds.
    b = shaderFile(base);
    const std::uint32_t accessories = shaderWord(b, kShaderAccessoryTableField);
    putShaderWord(b, accessories + shaderWord(b, accessories) + 8, 0x10000000u);
    add("bad_accessory_settings", 0x05, b);
    return files;
}

// ---- Shader kind factory corpus -------------------------------------------------------------

// In kind-table order; the last one is in no entry.
const char* const kShaderKindFuzzNames[kShaderKindFuzzNameCount] = {
    "SsC-body",    "RhL-tail", "PrrC",   "CmR",   "HAhQ",   "GljR",     "NcE",    "NcdM",
    "ExD",         "ExcS",     "SsbM",   "SsbQ",  "PrrbQ",  "SsblQ",    "SjM",    "SjlM",
    "BqbE",        "BqbM",     "MajsQ",  "WhdsQ", "FtpsS",  "LEAF-2",   "TqslJ",  "G3aqR",
    "uxaprB-lake", "irpcley",  "S8arcQ", "SM",    "SljDAF", "lkgpaF-2", "ascj30", "Unknown-kind"};

namespace {

constexpr std::uint8_t kKindCorpusShadowFirst = 27;
constexpr std::uint8_t kKindCorpusUnknown = 31;

std::uint8_t kindCorpusMapper(std::int32_t type) {
    for (std::uint8_t v = 0; v < 7; ++v)
        if (kShaderKindFuzzMapperTypes[v] == type) return static_cast<std::uint8_t>((v + 1) << 5);
    return 0;
}

// The kind name of entry n: its text up to the first '-'.
std::string kindCorpusKindName(std::uint8_t n) {
    const std::string name = kShaderKindFuzzNames[n];
    return name.substr(0, name.find('-'));
}

Bytes kindCorpusPayload(std::uint8_t n, std::uint32_t techniques, bool toneMap) {
    std::string text = "kind " + kindCorpusKindName(n) + "\ntechniques ";
    text += generalCorpusName("", techniques);
    text += "\n";
    if (n >= kKindCorpusShadowFirst) text += "shadow\n";
    if (toneMap) text += "accessory ToneMap\n";
    return Bytes(text.begin(), text.end());
}

// The line of a multi-BRDF shader handed 'text': each of the first lines names an entry (a
// carriage return before the line feed dropped) whose index replaces a 0.
std::string kindCorpusBRDFLine(const ShaderBRDFBlock& block, const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    lines.push_back(line);
    int idx[4] = {0, 0, 0, 0};
    for (std::size_t j = 0; block.names && j < kShaderKindFuzzBRDFIndices && j < lines.size(); ++j)
        for (std::size_t e = 0; e < block.entries.size(); ++e)
            if (block.entries[e].name == lines[j]) {
                idx[j] = static_cast<int>(e);
                break;
            }
    std::string out = "brdf " + std::to_string(block.entries.size()) + (block.names ? " 1" : " 0");
    for (int v : idx) out += " " + std::to_string(v);
    return out + "\n";
}

}  // namespace

std::vector<ShaderKindCorpusFile> shaderKindCorpus() {
    std::vector<ShaderKindCorpusFile> files;
    auto input = [](std::uint8_t first, std::uint8_t second, const Bytes& file) {
        Bytes bytes;
        bytes.reserve(file.size() + 2);
        bytes.push_back(first);
        bytes.push_back(second);
        bytes.insert(bytes.end(), file.begin(), file.end());
        return bytes;
    };
    // A valid input: name n with the mapper and flags given, accepted with the payload.
    auto valid = [&](const std::string& name, std::uint8_t n, std::uint8_t mapper,
                     std::uint8_t second, const ShaderFilePlan& plan, bool toneMap) {
        files.push_back({name,
                         input(static_cast<std::uint8_t>(n | mapper), second, shaderFile(plan)),
                         true, kindCorpusPayload(n, plan.techniqueCount, toneMap)});
    };
    auto seed = [&](const std::string& name, std::uint8_t first, std::uint8_t second,
                    const Bytes& file) {
        files.push_back({name, input(first, second, file), false, {}});
    };

    ShaderFilePlan tone = generalCorpusPlan();
    ShaderFilePlan plain = tone;
    plain.accessories.clear();
    plain.hasParameterTable = false;
    const std::uint8_t lsp = kindCorpusMapper(1);
    const std::uint8_t cube = kindCorpusMapper(2);

    valid("standard_plain", 0, 0, 0, plain, false);
    valid("hair_tone_map", 4, 0, 0x04, tone, true);
    ShaderFilePlan table = plain;
    table.hasParameterTable = true;
    valid("skin_table_4000", 14, 0, 0x00, table, false);
    table.parameterTable.version = "5000";
    valid("glow_table_5000", 5, 0, 0x04, table, false);
    valid("shadow_with_mapper", kKindCorpusShadowFirst, lsp, 0x00, tone, true);
    seed("shadow_without_mapper", kKindCorpusShadowFirst, 0x00, shaderFile(plain));
    valid("waving_shadow_cube", 29, cube, 0x01, plain, false);
    valid("water_share_wind", 24, 0, 0x01, plain, false);
    valid("water_share_both_kinds", 26, 0, 0x07, plain, false);
    seed("general_too_many_blocks", 0, 0x03, shaderFile(plain));
    seed("unknown_kind", kKindCorpusUnknown, 0x00, shaderFile(plain));
    // Multi-BRDF shaders with tables, handed name texts after the file.
    {
        ShaderFilePlan brdf = plain;
        brdf.hasBRDFBlock = true;
        brdf.brdfBlock.names = true;
        for (const char* name : {"red", "blue", "green"}) {
            ShaderBRDFEntry e;
            e.name = name;
            e.scale = {1, 2, 3};
            e.ambient = {0.5f, 0.5f, 0.5f, 1};
            brdf.brdfBlock.entries.push_back(e);
        }
        auto withText = [&](const std::string& name, std::uint8_t n, const ShaderFilePlan& plan,
                            const std::string& text) {
            Bytes bytes = input(n, 0x08, shaderFile(plan));
            bytes.insert(bytes.end(), text.begin(), text.end());
            Bytes payload = kindCorpusPayload(n, plan.techniqueCount, false);
            const std::string line = plan.hasBRDFBlock && plan.brdfBlock.version == "1000"
                                         ? kindCorpusBRDFLine(plan.brdfBlock, text)
                                         : std::string();
            payload.insert(payload.end(), line.begin(), line.end());
            files.push_back({name, bytes, true, payload});
        };
        withText("brdf_names", 16, brdf, "blue\r\nred");
        withText("brdf_normal_map_names", 17, brdf, "green\nviolet\nred");
        ShaderFilePlan unnamed = brdf;
        unnamed.brdfBlock.names = false;
        withText("brdf_without_names", 16, unnamed, "blue");
        ShaderFilePlan wrong = brdf;
        wrong.brdfBlock.version = "1001";
        withText("brdf_wrong_version", 16, wrong, "blue");
    }
    // Every entry of the kind table once, shadow kinds with a mapper of each class.
    const std::uint8_t mappers[] = {kindCorpusMapper(0), lsp, cube, kindCorpusMapper(8)};
    for (std::uint8_t n = 0; n < kKindCorpusUnknown; ++n) {
        const std::uint8_t mapper =
            n >= kKindCorpusShadowFirst ? mappers[n - kKindCorpusShadowFirst] : 0;
        // The waving shadow kinds (28 to 30) are never ready without the wind block.
        const std::uint8_t options = n >= 28 && n <= 30 ? 0x01 : 0x08;
        // The motion blur's draw run is one technique; the fur classes loop over their layers
        // until one is refused.
        const std::uint32_t techniques =
            n == 18 ? 1u : (n == 19 || n == 20 ? 65535u : plain.techniqueCount);
        files.push_back({generalCorpusName("entry_", n),
                         input(static_cast<std::uint8_t>(n | mapper), options, shaderFile(plain)),
                         true, kindCorpusPayload(n, techniques, false)});
    }

    // An accessory offset outside part A; a required accessory without a creator.
    Bytes b = shaderFile(tone);
    putShaderWord(b, shaderWord(b, kShaderAccessoryTableField), 0x7FFFFFF0u);
    seed("bad_accessory_offset", 4, 0x00, b);
    ShaderFilePlan plan = tone;
    plan.accessories = {{"Missing", 2, {}}};
    seed("required_unknown", 0, 0x00, shaderFile(plan));
    // Allocation failures at the first requests of the creation.
    for (std::uint8_t n = 1; n <= 3; ++n)
        seed(generalCorpusName("tone_fail_", n),
             static_cast<std::uint8_t>(kKindCorpusShadowFirst | lsp),
             static_cast<std::uint8_t>(n << 4), shaderFile(tone));
    return files;
}

// ---- Sample-data shaders -------------------------------------------------------------------

namespace {

// A one-technique plan of the sample shaders' profiles.
ShaderFilePlan sampleShaderPlan(const std::string& name) {
    ShaderFilePlan plan;
    plan.name = name;
    plan.vertexProfile = 32;
    plan.pixelProfile = 65568;
    plan.techniqueCount = 1;
    return plan;
}

// One 2D shader: a single technique over vertex and pixel code 0. The vertex program moves the
// position by the world palette's entry 0 ("mL2W", c4..c6) and then by "mW2P" (c0..c3, sent as
// matrix columns); the pixel program is the 2D one: material colour c0, mask flag b0, vertex
// colour switch b1, and the texture of sampler 0 unless the shader is colour only.
ShaderFilePlan sample2DShaderPlan(const std::string& name, bool textured) {
    ShaderFilePlan plan = sampleShaderPlan(name);
    plan.vertexCode = {codeBlobWithProgram(
        false, 3, 0, {{"mW2P", 2, 3, 3, 0, 4, 4, 4, 1}, {"mL2W", 2, 1, 3, 4, 3, 1, 4, 3}},
        {d3d9::kVertexTransform, 0, 4})};
    std::vector<BlobConstant> pixel = {{"materialColor", 2, 1, 3, 0, 1, 1, 4, 1},
                                       {"maskFlag", 0, 0, 1, 0, 1, 1, 1, 1},
                                       {"ignoreVtxColorFlag", 0, 0, 1, 1, 1, 1, 1, 1}};
    if (textured) pixel.push_back({"sTex", 3, 4, 12, 0, 1, 1, 1, 1});
    plan.pixelCode = {codeBlobWithProgram(
        true, 3, 0, pixel, {d3d9::kPixel2D, 0, 0, 1, textured ? 0u : d3d9::kNoRegister})};
    fillShaderTechniques(plan, std::vector<ShaderSamplerBinding>{});
    plan.hasParameterTable = true;
    // Pixel-shader parameters (flag 1: not read by vertex shaders).
    plan.parameterTable.parameters = {
        {1, 4, 0, "materialColor", {1, 1, 1, 1}},
        {1, 6, 0, "maskFlag", {0}},
        {1, 6, 0, "ignoreVtxColorFlag", {0}},
    };
    return plan;
}

}  // namespace

std::vector<ShaderSampleFile> shaderSampleFiles() {
    std::vector<ShaderSampleFile> files;
    files.push_back({"Shader/vertex_color_mod_tex_2d.zsb",
                     shaderFile(sample2DShaderPlan("VERTEX_COLOR_MOD_TEX_2D", true))});
    files.push_back({"Shader/vertex_color_only_2d.zsb",
                     shaderFile(sample2DShaderPlan("VERTEX_COLOR_ONLY_2D", false))});
    files.push_back({"Shader/vertex_color_mod_tex_hdr_off_2d.zsb",
                     shaderFile(sample2DShaderPlan("VERTEX_COLOR_MOD_TEX_HDR_OFF_2D", true))});
    return files;
}

ShaderSampleFile shaderEffectSampleFile() {
    ShaderFilePlan plan = sampleShaderPlan("V9E");
    plan.techniqueCount = kEffectSampleTechniques;
    // The effect constants at registers of their own; the programs read only "mW2P".
    const std::vector<BlobConstant> vertex = {
        {"mW2P", 2, 3, 3, 0, 4, 4, 4, 1},      {"zbias", 2, 0, 3, 4, 1, 1, 1, 1},
        {"vDPort", 2, 1, 3, 5, 1, 1, 4, 1},    {"vSPort", 2, 1, 3, 6, 1, 1, 4, 1},
        {"bZReverse", 0, 0, 1, 0, 1, 1, 1, 1}, {"bShadingCorrection", 0, 0, 1, 1, 1, 1, 1, 1}};
    plan.vertexCode = {
        codeBlobWithProgram(false, 3, 0, vertex, {d3d9::kVertexTransform, 0, d3d9::kNoRegister}),
        codeBlobWithProgram(false, 3, 0, vertex, {d3d9::kVertexInstancedMesh, 0})};
    const std::vector<BlobConstant> pixel = {
        {"vDDot", 2, 1, 3, 0, 1, 1, 4, 1},       {"envscale", 2, 0, 3, 1, 1, 1, 1, 1},
        {"vSPort", 2, 1, 3, 2, 1, 1, 4, 1},      {"fxdof", 2, 1, 3, 3, 1, 1, 2, 1},
        {"vColorScale", 2, 1, 3, 4, 1, 1, 4, 1}, {"HdrRangeInv", 2, 0, 3, 5, 1, 1, 1, 1},
        {"mV2W", 2, 3, 3, 8, 4, 4, 4, 1},        {"bShadingCorrection", 0, 0, 1, 0, 1, 1, 1, 1},
        {"sTex", 3, 4, 12, 0, 1, 1, 1, 1}};
    plan.pixelCode = {codeBlobWithProgram(true, 3, 0, pixel, {d3d9::kPixelTextureColor, 0})};
    for (std::uint32_t t = 0; t < kEffectSampleTechniques; ++t) {
        ShaderTechniqueRecord record;
        record.vertex = t < kEffectSampleFirstMesh ? 0 : 1;
        record.pixel = 0;
        plan.techniques.push_back(record);
    }
    plan.hasParameterTable = true;
    plan.parameterTable.parameters = {{1, 1, 0, "HdrRangeInv", {1}}};
    return {"Shader/v9e.zsb", shaderFile(plan)};
}

ShaderSampleFile shaderContrastSampleFile() {
    ShaderFilePlan plan = sampleShaderPlan("CONTRAST");
    plan.vertexCode = {codeBlobWithProgram(false, 3, 0, {}, {d3d9::kVertexPassThrough})};
    plan.pixelCode = {codeBlobWithProgram(true, 3, 0,
                                          {{"rate", 2, 0, 3, 0, 1, 1, 1, 1},
                                           {"sColor", 2, 1, 3, 1, 1, 1, 4, 1},
                                           {"eColor", 2, 1, 3, 2, 1, 1, 4, 1}},
                                          {d3d9::kPixelBlendRate, 1, 2, 0})};
    fillShaderTechniques(plan, std::vector<ShaderSamplerBinding>{});
    plan.hasParameterTable = true;
    plan.parameterTable.parameters = {{1, 1, 0, "rate", {0}},
                                      {1, 4, 0, "sColor", {0, 0, 0, 0}},
                                      {1, 4, 0, "eColor", {0, 0, 0, 0}}};
    return {"Shader/contrast.zsb", shaderFile(plan)};
}

ShaderSampleFile shaderPictureSampleFile(bool drive) {
    ShaderFilePlan plan = sampleShaderPlan(drive ? "IPU_DRIVE" : "IPU");
    plan.vertexCode = {codeBlobWithProgram(
        false, 3, 0, {{"mW2P", 2, 3, 3, 0, 4, 4, 4, 1}, {"mL2W", 2, 1, 3, 4, 3, 1, 4, 3}},
        {d3d9::kVertexTransform, 0, 4})};
    plan.pixelCode = {codeBlobWithProgram(
        true, 3, 0, {{"fAlphaRate", 2, 0, 3, 0, 1, 1, 1, 1}, {"sTex", 3, 4, 12, 0, 1, 1, 1, 1}},
        {d3d9::kPixelTextureAlphaRate, 0, 0})};
    fillShaderTechniques(plan, std::vector<ShaderSamplerBinding>{});
    plan.hasParameterTable = true;
    plan.parameterTable.parameters = {{1, 1, 0, "fAlphaRate", {1}}};
    if (drive) {
        for (const char* name : {"rate", "widthRate", "heightRate"})
            plan.parameterTable.parameters.push_back({1, 1, 0, name, {1}});
    }
    return {drive ? "Shader/ipu_drive.zsb" : "Shader/ipu.zsb", shaderFile(plan)};
}

ShaderFilePlan shadowMapShaderPlan(const std::string& name,
                                   const std::vector<std::uint32_t>& mapperKinds, bool terrain) {
    ShaderFilePlan plan = sampleShaderPlan(name);
    std::vector<BlobConstant> vertex = {{"mW2P", 2, 3, 3, 0, 4, 4, 4, 1},
                                        {"mL2W", 2, 1, 3, 4, 3, 1, 4, 3}};
    if (terrain) {
        vertex.push_back({"scale", 2, 1, 3, 7, 1, 1, 4, 1});
        vertex.push_back({"gMrpRng", 2, 1, 3, 8, 1, 1, 4, 1});
    }
    plan.vertexCode = {
        codeBlobWithProgram(false, 3, 0, vertex, {d3d9::kVertexTransformDepth, 0, 4})};
    plan.pixelCode = {
        codeBlobWithProgram(true, 3, 0, {}, {d3d9::kPixelDepthGrey, d3d9::kNoRegister}),
        codeBlobWithProgram(true, 3, 0, {{"sTex", 3, 4, 12, 0, 1, 1, 1, 1}},
                            {d3d9::kPixelDepthGrey, 0})};
    plan.variationBytes = 8;
    for (const std::uint32_t kind : mapperKinds) {
        for (const std::uint32_t alpha : {0u, kShadowMapAlphaTested}) {
            Bytes keys(8, 0);
            for (int b = 0; b < 4; ++b) {
                keys[b] = static_cast<std::uint8_t>(alpha >> (8 * b));
                keys[4 + b] = static_cast<std::uint8_t>(kind >> (8 * b));
            }
            plan.variations.push_back(keys);
            ShaderTechniqueRecord record;
            record.vertex = 0;
            record.pixel = alpha ? 1 : 0;
            plan.techniques.push_back(record);
        }
    }
    return plan;
}

ShaderSampleFile shaderShadowMapSampleFile() {
    return {"Shader/shadow_map.zsb",
            shaderFile(shadowMapShaderPlan("SHADOW_MAP", {0, 1, 2, 3, 6, 7, 8}, false))};
}

}  // namespace z64test

namespace z64test {

std::vector<ShaderBRDFCorpusFile> shaderBRDFCorpus() {
    std::vector<ShaderBRDFCorpusFile> files;
    auto input = [](bool names, const ShaderBRDFBlock& block) {
        Bytes bytes{static_cast<std::uint8_t>(names ? 1 : 0)};
        const Bytes table = shaderBRDFBlock(block);
        bytes.insert(bytes.end(), table.begin(), table.end());
        return bytes;
    };
    auto valid = [&](const std::string& name, bool names, const ShaderBRDFBlock& block) {
        std::string text = "count " + std::to_string(block.entries.size()) + "\n";
        if (names && block.names)
            for (std::size_t i = 0; i < block.entries.size(); ++i)
                text += "entry " + std::to_string(i) + " " +
                        std::to_string(block.entries[i].name.size()) + " " + block.entries[i].name +
                        "\n";
        text += "textures 1\n";
        files.push_back({name, input(names, block), true, Bytes(text.begin(), text.end())});
    };
    auto seed = [&](const std::string& name, bool names, const ShaderBRDFBlock& block) {
        files.push_back({name, input(names, block), false, {}});
    };
    ShaderBRDFBlock named;
    named.names = true;
    for (const char* name : {"red", "blue", "", "green"}) {
        ShaderBRDFEntry e;
        e.name = name;
        e.scale = {1, 2, 3};
        e.offset = {0.25f, 0.5f, 0, 0};
        e.size = {0.25f, 0.25f, 0, 0};
        named.entries.push_back(e);
    }
    ShaderBRDFBlock plain = named;
    plain.names = false;
    plain.entries.resize(2);

    valid("two_without_names", false, plain);
    valid("four_named", true, named);
    valid("names_not_asked", false, named);
    ShaderBRDFBlock gap = named;
    gap.gap = 12;
    valid("gap_before_texture", true, gap);

    ShaderBRDFBlock b = named;
    b.tag = "BCLZ";
    seed("bad_tag", true, b);
    b = named;
    b.version = "1001";
    seed("bad_version", true, b);
    b = named;
    b.count = 0;
    seed("no_entries", true, b);
    b = named;
    b.count = 0x02AAAAABu;
    seed("entries_wrap", true, b);
    b = named;
    b.nameOffset = 0xFFFFFFF0u;
    seed("names_wrap", true, b);
    b = named;
    b.nameSize = 4;
    seed("fewer_names", true, b);
    b = named;
    b.textureOffset = 40;
    seed("negative_skip", true, b);
    b = named;
    b.noTexture = true;
    seed("no_texture", true, b);
    b = named;
    b.nameSize = 7;
    b.gap = 2;
    seed("names_cut", true, b);
    return files;
}

}  // namespace z64test
