// Writer of effect mesh files ("ME9V") for tests, fuzz corpora and effect packs: the 16-byte
// header, mesh records (element count, 8-byte vertex elements, vertex and index descriptors,
// vertex and index data) and 16-byte sub-mesh records. On request the tag, the zero word, the
// counts, the descriptors and the sub-mesh mesh indices are written wrong, or the file is cut
// short. Functions keep no state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace z64test {

// One vertex element as the file holds it (library type and usage codes).
struct EffectMeshElementPlan {
    std::uint16_t stream = 0;
    std::uint16_t offset = 0;
    std::uint8_t type = 2;  // FLOAT3
    std::uint8_t method = 0;
    std::uint8_t usage = 0;  // position
    std::uint8_t usageIndex = 0;
};

// The closing element of a list (stream 0xFF).
EffectMeshElementPlan effectMeshEndElement();

struct EffectMeshPlan {
    // Position FLOAT3 and texture coordinate FLOAT2, then the end element.
    std::vector<EffectMeshElementPlan> elements = {
        {0, 0, 2, 0, 0, 0}, {0, 12, 1, 0, 5, 0}, effectMeshEndElement()};
    std::uint32_t stride = 20;
    std::uint32_t vertexCount = 3;
    std::uint32_t indexFormat = 1;  // 1: 16-bit, 2: 32-bit, other: one byte each
    std::vector<std::uint32_t> indices = {0, 1, 2};
    // Vertex data bytes; empty: vertexCount x stride bytes of a pattern.
    std::vector<std::uint8_t> vertexData;
    // Faults: written instead of the element count, the vertex count, the stride, the index
    // count.
    std::optional<std::uint32_t> elementCount;
    std::optional<std::uint32_t> vertexCountWord;
    std::optional<std::uint32_t> strideWord;
    std::optional<std::uint32_t> indexCountWord;
};

struct EffectMeshPartPlan {
    std::uint32_t mesh = 0;
    std::uint32_t primitiveType = 4;  // triangle list
    std::uint16_t minVertex = 0;
    std::uint16_t vertexCount = 3;
    std::uint16_t startIndex = 0;
    std::uint16_t indexCount = 3;
};

struct EffectMeshFilePlan {
    std::vector<EffectMeshPlan> meshes = {EffectMeshPlan{}};
    std::vector<EffectMeshPartPlan> parts = {EffectMeshPartPlan{}};
    std::uint32_t unreadWord = 0;  // the header word at +8
    // Faults.
    std::optional<std::uint32_t> tag;
    std::optional<std::uint32_t> zeroWord;
    std::optional<std::uint16_t> meshCount;
    std::optional<std::uint16_t> partCount;
    std::optional<std::size_t> cutAt;  // the file ends after this many bytes
};

// The vertex bytes a mesh plan writes.
std::vector<std::uint8_t> effectMeshVertexBytes(const EffectMeshPlan& mesh);
std::vector<std::uint8_t> effectMeshFile(const EffectMeshFilePlan& plan);

// Three meshes in the 16-bit, 32-bit and byte index formats (the last with one element on
// stream 3 and no end element) and four sub-meshes: the known-answer file's plan.
EffectMeshFilePlan effectMeshThreeFormats();

// The corpus of the effect mesh fuzz target. A valid file loads and decodes to its payload: a
// line "meshes M parts S", per mesh "mesh i elements E stride B vertices V indices N size K"
// (E the declaration's elements, K the bytes per index held: 4 for 32-bit indices, else 2,
// byte indices being widened), per part "part i mesh m
// primitive p min a vertices b start c indices d"; the others are damaged.
struct EffectMeshCorpusFile {
    const char* name;
    std::vector<std::uint8_t> bytes;
    bool valid = false;
    std::vector<std::uint8_t> payload;
};
std::vector<EffectMeshCorpusFile> effectMeshCorpus();

}  // namespace z64test
