// Writer of "_M9V" model files for tests and fuzz corpora.
//
// A file is the 24-byte header (tag, version, an unused word, the header size, an unused word,
// the chunk count), padding up to the header size, the information chunk "V9MF" and then the
// planned chunks in order. Every chunk is a 12-byte head {tag, version, size} and a body. The
// information words are computed from what the plan writes (all blocks and chunks counted,
// even those a reader overwrites) unless overridden; chunk sizes likewise. Record heads hold
// their counts; the data behind them is a byte pattern of the size those counts give. The
// writer keeps its own tags and sizes and knows nothing of any reader. Functions keep no state.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace z64test {

// ---- "V9MS"

struct ModelBoneRecord {
    float scale[3] = {1.0f, 1.0f, 1.0f};
    std::int32_t parent = -1;
    float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float translation[3] = {0.0f, 0.0f, 0.0f};
    float w = 1.0f;
};

struct ModelSkeletonPlan {
    std::uint32_t flags = 0;  // bit 0 scale; bits 1..15 root segments - 1
    std::vector<std::int16_t> indexMap;
    std::vector<std::int16_t> segments;
    std::vector<ModelBoneRecord> bones;
    std::uint32_t gapBytes = 0;           // zero bytes between the tables and the bone records
    std::int32_t boneCountOverride = -1;  // >= 0: written as the bone count instead
};

// ---- "COLL"

struct ModelCollisionBox {
    float centre[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float extents[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    float axes[3][4] = {
        {1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}};
    float extra[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

struct ModelCollisionGroup {
    std::uint32_t word = 0;
    std::vector<ModelCollisionBox> boxes;
};

struct ModelCollisionPlan {
    std::uint32_t flag = 1;  // 0: no boxes (nothing more is written)
    std::vector<ModelCollisionGroup> groups;
};

// ---- frame chunks "NUNO", "NUNS", "NUNV", "HAIR", "EXTR"

// One record: its head words (written zero-padded or cut to the head size of the chunk kind,
// block kind and version). Counts sit at the head offsets of the format; the data behind the
// head is a pattern of the size they give.
struct ModelFrameRecord {
    std::vector<std::uint32_t> head;
};

struct ModelFrameEntry {
    std::uint32_t kind = 1;  // low 16 bits: kind; 1 (and 2 in "NUNO") carry a block
    std::vector<ModelFrameRecord> records;
    std::uint32_t blockPadding = 0;  // zero bytes at the block's end, counted in its size
    std::int64_t blockSizeOverride = -1;
    std::int64_t recordCountOverride = -1;
};

struct ModelFramePlan {
    std::vector<ModelFrameEntry> entries;
    std::int64_t entryCountOverride = -1;
};

// ---- "V9MG"

struct ModelVertexElement {
    std::uint16_t stream = 0;
    std::uint16_t offset = 0;
    std::uint8_t type = 2;  // FLOAT3
    std::uint8_t method = 0;
    std::uint8_t usage = 0;  // position
    std::uint8_t usageIndex = 0;
};

struct ModelVertexBufferPlan {
    std::uint32_t stride = 12;
    std::uint32_t count = 0;
    std::uint32_t usage = 0;
    std::vector<std::uint8_t> data;  // empty: a pattern of stride x count bytes
};

struct ModelIndexBufferPlan {
    std::uint32_t bits = 16;
    std::vector<std::uint32_t> indices;
    std::uint32_t usage = 0;
};

struct ModelAttributeSetPlan {
    std::vector<std::uint32_t> buffers;
    std::vector<ModelVertexElement> elements;
};

struct ModelParamPlan {
    std::string name;  // written with its zero; empty: no name (length 0)
    std::uint16_t kind = 0;
    std::uint16_t word1 = 0;
    std::uint16_t valueType = 0;
    std::uint16_t word2 = 0;
    std::vector<std::uint8_t> value;
};

struct ModelMaterialPlan {
    std::vector<ModelParamPlan> params;
};

struct ModelKind2Plan {
    std::uint32_t itemCount = 0;  // items are a pattern of 12 bytes each
    std::uint32_t word8 = 0;
    std::uint32_t word12 = 0;
    std::vector<std::uint8_t> items;  // non-empty: the items' bytes (cut or zero-padded)
};

struct ModelJointItem {
    std::uint32_t node = 0;  // bit 31: node of the second model
    std::uint32_t words[2] = {0, 0};
};

struct ModelSubmeshPlan {
    std::array<std::uint32_t, 8> head{};  // words +0..+28; +8 is the joint map index
    std::uint32_t itemCount = 0;          // word +32; items are a pattern of 20 bytes each
    std::vector<std::uint8_t> items;      // non-empty: the items' bytes (cut or zero-padded)
};

struct ModelMeshPlan {
    std::string name;  // at most 16 characters (the field's width; longer ones are cut)
    std::uint16_t kind = 0;
    std::uint8_t byteA = 0;
    std::uint8_t byteB = 0;
    std::uint16_t wordC = 0;
    std::vector<std::uint32_t> submeshes;
};

struct ModelGroupPlan {
    std::uint32_t skeleton = 0;
    std::uint32_t set = 0;  // bits 0..30 of the set word
    bool flag = false;      // bit 31
    std::vector<ModelMeshPlan> listOne;
    std::vector<ModelMeshPlan> listTwo;
    std::array<std::uint32_t, 4> ranges = {0xFFFFFFFFu, 0, 0xFFFFFFFFu, 0};  // newer versions
};

// One sub-chunk: kind picks the list written (kinds outside 1..9 write only the head).
struct ModelSubChunkPlan {
    std::uint16_t kind = 0;
    std::uint32_t kind1Count = 0;  // kind 1: records are a pattern of 64 bytes each
    std::vector<std::array<float, 16>> kind1Records;  // non-empty: written instead, counted
    std::vector<ModelKind2Plan> kind2;
    std::vector<ModelMaterialPlan> materials;
    std::vector<ModelVertexBufferPlan> vertexBuffers;
    std::vector<ModelAttributeSetPlan> attributeSets;
    std::vector<std::vector<ModelJointItem>> jointMaps;
    std::vector<ModelIndexBufferPlan> indexBuffers;
    std::vector<ModelSubmeshPlan> submeshes;
    std::vector<ModelGroupPlan> groups;
};

struct ModelGeometryPlan {
    float boundsA[3] = {-1.0f, -1.0f, -1.0f};
    float boundsB[3] = {1.0f, 1.0f, 1.0f};
    std::vector<ModelSubChunkPlan> subChunks;
    std::int64_t subChunkCountOverride = -1;
};

// ---- chunks and file

struct ModelChunkPlan {
    std::string tag;                              // four characters; what is written depends on it
    std::string version;                          // four digits
    ModelGeometryPlan geometry;                   // "V9MG"
    ModelSkeletonPlan skeleton;                   // "V9MS"
    std::vector<std::array<float, 16>> matrices;  // "V9MM"
    ModelCollisionPlan collision;                 // "COLL"
    ModelFramePlan frame;                         // "NUNO", "NUNS", "NUNV", "HAIR", "EXTR"
    std::vector<std::uint8_t> raw;                // any other tag: the body
    std::uint32_t trailingBytes = 0;              // zero bytes after the body, counted in the size
    std::int64_t sizeOverride = -1;
};

struct ModelFilePlan {
    std::string version = "0036";
    std::uint32_t headerSize = 24;     // bytes beyond 24 are zeros
    std::string infoVersion = "0023";  // "0020" 128, "0021" 132, "0022" 148, else 192 bytes
    std::map<int, std::uint32_t> infoOverrides;  // word index -> value
    std::int64_t chunkCountOverride = -1;
    std::vector<ModelChunkPlan> chunks;  // after the information chunk
};

// The 48 information words the plan's chunks call for (overrides not applied).
std::array<std::uint32_t, 48> modelInfoWords(const ModelFilePlan& plan);
std::vector<std::uint8_t> writeModelFile(const ModelFilePlan& plan);

// A small valid model: one skeleton of one bone, one "V9MG" chunk ("0044") with one vertex
// buffer of positions.size() / 3 vertices (stride bytes each, three floats at positionOffset,
// the other bytes zero), one attribute set (a FLOAT3 position element at positionOffset), one
// index buffer (0, 1, 2, ... over the vertices), a joint map of one item, one submesh and one
// set-0 mesh group with one mesh "body".
ModelFilePlan simpleModelPlan(const std::vector<float>& positions, std::uint32_t stride = 12,
                              std::uint32_t positionOffset = 0);

struct ModelCorpusFile {
    std::string name;  // file name under the corpus folder
    bool valid = false;
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint8_t> payload;  // valid files: modelReplayPayload of the plan
};

// What a loaded model shows of a plan with at most one geometry chunk: the bytes of every
// vertex buffer, then of every index buffer, then per mesh group in file order the name hash
// of each mesh (list one, then list two) as 32-bit words.
std::vector<std::uint8_t> modelReplayPayload(const ModelFilePlan& plan);

// Files of every chunk kind and version, valid ones and ones a reader refuses.
std::vector<ModelCorpusFile> modelFileCorpus();

}  // namespace z64test
