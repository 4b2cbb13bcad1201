// Effect mesh file writer and the effect mesh fuzz corpus.
#include "testing/effect_mesh_writer.h"

#include <string>

#include "testing/byte_writer.h"

namespace z64test {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t meshWriterIndexSize(std::uint32_t format) {
    return format == 2 ? 4 : format == 1 ? 2 : 1;
}

void appendMesh(Bytes& out, const EffectMeshPlan& mesh) {
    appendWord(out, mesh.elementCount.value_or(static_cast<std::uint32_t>(mesh.elements.size())));
    for (const EffectMeshElementPlan& e : mesh.elements) {
        appendHalf(out, e.stream);
        appendHalf(out, e.offset);
        out.push_back(e.type);
        out.push_back(e.method);
        out.push_back(e.usage);
        out.push_back(e.usageIndex);
    }
    appendWord(out, mesh.vertexCountWord.value_or(mesh.vertexCount));
    appendWord(out, mesh.strideWord.value_or(mesh.stride));
    appendWord(out, mesh.indexCountWord.value_or(static_cast<std::uint32_t>(mesh.indices.size())));
    appendWord(out, mesh.indexFormat);
    const Bytes vertices = effectMeshVertexBytes(mesh);
    out.insert(out.end(), vertices.begin(), vertices.end());
    const std::uint32_t size = meshWriterIndexSize(mesh.indexFormat);
    for (const std::uint32_t index : mesh.indices) {
        for (std::uint32_t b = 0; b < size; ++b) out.push_back(static_cast<std::uint8_t>(index >> (8 * b)));
    }
}

std::string meshPayload(const EffectMeshFilePlan& plan) {
    std::string out = "meshes " + std::to_string(plan.meshes.size()) + " parts " +
                      std::to_string(plan.parts.size()) + "\n";
    for (std::size_t i = 0; i < plan.meshes.size(); ++i) {
        const EffectMeshPlan& m = plan.meshes[i];
        std::size_t used = 0;
        while (used < m.elements.size() && m.elements[used].stream != 0xFF) ++used;
        out += "mesh " + std::to_string(i) + " elements " + std::to_string(used + 5) + " stride " +
               std::to_string(m.stride) + " vertices " + std::to_string(m.vertexCount) +
               " indices " + std::to_string(m.indices.size()) + " size " +
               std::to_string(m.indexFormat == 2 ? 4 : 2) + "\n";
    }
    for (std::size_t i = 0; i < plan.parts.size(); ++i) {
        const EffectMeshPartPlan& p = plan.parts[i];
        out += "part " + std::to_string(i) + " mesh " + std::to_string(p.mesh) + " primitive " +
               std::to_string(p.primitiveType) + " min " + std::to_string(p.minVertex) +
               " vertices " + std::to_string(p.vertexCount) + " start " +
               std::to_string(p.startIndex) + " indices " + std::to_string(p.indexCount) + "\n";
    }
    return out;
}

}  // namespace

EffectMeshElementPlan effectMeshEndElement() { return {0xFF, 0, 17, 0, 0, 0}; }

Bytes effectMeshVertexBytes(const EffectMeshPlan& mesh) {
    if (!mesh.vertexData.empty()) return mesh.vertexData;
    const std::size_t bytes = std::size_t{mesh.vertexCount} * mesh.stride;
    Bytes out;
    out.reserve(bytes);
    for (std::size_t i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(i * 5 + 1));
    return out;
}

Bytes effectMeshFile(const EffectMeshFilePlan& plan) {
    Bytes out;
    appendWord(out, plan.tag.value_or(0x5639454Du));
    appendWord(out, plan.zeroWord.value_or(0));
    appendWord(out, plan.unreadWord);
    appendHalf(out, plan.meshCount.value_or(static_cast<std::uint16_t>(plan.meshes.size())));
    appendHalf(out, plan.partCount.value_or(static_cast<std::uint16_t>(plan.parts.size())));
    for (const EffectMeshPlan& mesh : plan.meshes) appendMesh(out, mesh);
    for (const EffectMeshPartPlan& part : plan.parts) {
        appendWord(out, part.mesh);
        appendWord(out, part.primitiveType);
        appendHalf(out, part.minVertex);
        appendHalf(out, part.vertexCount);
        appendHalf(out, part.startIndex);
        appendHalf(out, part.indexCount);
    }
    if (plan.cutAt && *plan.cutAt < out.size()) out.resize(*plan.cutAt);
    return out;
}

EffectMeshFilePlan effectMeshThreeFormats() {
    EffectMeshFilePlan plan;
    plan.meshes.resize(3);
    plan.meshes[1].indexFormat = 2;
    plan.meshes[1].indices = {2, 1, 0, 0x10002};
    plan.meshes[2].indexFormat = 0;
    plan.meshes[2].elements = {{3, 0, 2, 0, 0, 0}};
    plan.meshes[2].stride = 12;
    plan.meshes[2].vertexCount = 4;
    plan.meshes[2].indices = {3, 2, 0xFE, 0};
    plan.parts = {{0, 4, 0, 3, 0, 3}, {1, 5, 1, 2, 3, 1}, {2, 4, 0, 4, 0, 4}, {1, 4, 0, 3, 0, 4}};
    return plan;
}

std::vector<EffectMeshCorpusFile> effectMeshCorpus() {
    std::vector<EffectMeshCorpusFile> out;
    auto valid = [&](const char* name, const EffectMeshFilePlan& plan) {
        const std::string text = meshPayload(plan);
        out.push_back({name, effectMeshFile(plan), true, Bytes(text.begin(), text.end())});
    };
    auto damaged = [&](const char* name, const EffectMeshFilePlan& plan) {
        out.push_back({name, effectMeshFile(plan), false, {}});
    };

    valid("one_mesh", EffectMeshFilePlan{});
    EffectMeshFilePlan none;
    none.meshes.clear();
    none.parts.clear();
    valid("empty", none);
    const EffectMeshFilePlan three = effectMeshThreeFormats();
    valid("three_formats", three);

    EffectMeshFilePlan bad;
    bad.tag = 0x4D453956u;
    damaged("tag_reversed", bad);
    bad = {};
    bad.zeroWord = 1;
    damaged("nonzero_word", bad);
    bad = {};
    bad.meshes[0].elements.assign(12, EffectMeshElementPlan{});
    damaged("twelve_elements", bad);
    bad = {};
    bad.parts[0].mesh = 1;
    damaged("part_past_meshes", bad);
    bad = {};
    bad.meshes[0].vertexCountWord = 0x80000000u;
    bad.meshes[0].strideWord = 2;
    damaged("vertex_size_wraps", bad);
    bad = {};
    bad.meshes[0].indexCountWord = 1000;
    damaged("indices_past_end", bad);
    bad = {};
    bad.meshCount = 2;
    damaged("mesh_count_past_end", bad);
    bad = three;
    bad.cutAt = 100;
    damaged("cut_short", bad);
    return out;
}

}  // namespace z64test
