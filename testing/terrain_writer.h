// Writer of blend-map ("NQGM") and cover ("DQGM") terrain files for tests, the benchmark, the
// fuzz corpus and the sample data.
//
// A file is the 8-byte head (tag, version), the flag block (blend-map 28 bytes, 24 for
// 0x30323430; cover 20 bytes, 16 for 0x30303130), the eight counts, the 80-byte parameters, the
// 28-byte vertex format, the layers (32 bytes each), materials (48), nodes (60 bytes, 76 with
// children), patch heads (16), draw ranges (24), patch bases (8), the vertex data, the index data
// and the embedded files whose flags are set (blend-map: layer textures, first blend, second
// blend, height field, material textures; cover: layer textures, height field, material
// textures). Counts and flag words are derived from the plan unless overridden, so any of them
// can be written wrong. The writer keeps its own record layouts; functions keep no state.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace z64test {

inline constexpr std::uint32_t kTerrainBlendMapTag = 0x4D47514E;  // file bytes "NQGM"
inline constexpr std::uint32_t kTerrainCoverTag = 0x4D475144;     // file bytes "DQGM"
inline constexpr std::uint32_t kTerrainBlendMapVersionFirst = 0x30323430;
inline constexpr std::uint32_t kTerrainBlendMapVersionLast = 0x30323630;
inline constexpr std::uint32_t kTerrainCoverVersionFirst = 0x30303130;
inline constexpr std::uint32_t kTerrainCoverVersionLast = 0x30303330;

// The 80-byte parameters; the setters place the fields the terrain reads.
struct TerrainParameters {
    std::array<std::uint8_t, 80> bytes{};

    TerrainParameters& setDrawStateWord(std::uint32_t value);  // +28
    TerrainParameters& setMaterialValue(float value);          // +60
    TerrainParameters& setCellSize(float value);               // +64
    TerrainParameters& setSecondSize(float value);             // +68
    TerrainParameters& setLevelCount(std::uint8_t value);      // +76
    TerrainParameters& setIndexSize(std::uint8_t value);       // +78
    TerrainParameters& setPhysicallyBased(bool value);         // +79
    // +0..+15: the material colour a draw-state word with bit 0 brings.
    TerrainParameters& setDiffuseColour(float r, float g, float b, float a);
};

// One 8-byte vertex element as the device takes it.
struct TerrainVertexElement {
    std::uint16_t stream = 0;
    std::uint16_t offset = 0;
    std::uint8_t type = 0;  // 0 float1, 1 float2, 2 float3, 3 float4, ...
    std::uint8_t method = 0;
    std::uint8_t usage = 0;  // 0 position, 3 normal, 5 texture coordinate, ...
    std::uint8_t usageIndex = 0;
};

// The 28-byte vertex format; elementCount is written as given (elements beyond three are not
// written).
struct TerrainVertexFormat {
    std::uint8_t stride = 20;
    std::uint8_t elementCount = 2;
    std::vector<TerrainVertexElement> elements{{0, 0, 2, 0, 0, 0}, {0, 12, 1, 0, 5, 0}};
};

struct TerrainLayerRecord {
    std::int16_t baseTexture = 0;
    std::int16_t secondTexture = -1;
    std::uint8_t flags = 0;
    std::uint8_t rotation = 0;
    float uScale = 1.0f;
    float vScale = 1.0f;
    std::array<float, 4> parameter{};
};

struct TerrainMaterialRecord {
    float heightScale = 1.0f;
    float heightOffset = 0.0f;
    std::int16_t secondBlendIndex = 0;
    std::int16_t firstBlendIndex = 0;
    std::array<float, 4> texsizeFar{};
    std::array<float, 4> bmsize{};
};

// A node: 40 bytes of node data, 20 skipped bytes and, when flags bit 0 is set, four child
// indices (negative: no child).
struct TerrainNodeRecord {
    std::array<float, 4> centre{0, 0, 0, 1};
    std::array<float, 3> halfExtent{1, 1, 1};
    std::uint32_t patchIndex = 0;
    std::uint8_t flags = 0;  // bit 0 children; bit 2 no geometry
    std::array<std::int32_t, 4> children{-1, -1, -1, -1};
    std::uint8_t skippedFill = 0;  // the 20 skipped bytes

    bool hasChildren() const { return (flags & 1) != 0; }
};

// A patch head and its base offsets (bytes into the vertex and index data).
struct TerrainPatchRecord {
    std::uint32_t firstRange = 0;
    std::uint16_t rangeCount = 1;  // o4
    std::uint16_t endB = 1;        // o6
    std::uint16_t endC = 1;        // o8
    std::uint16_t endD = 1;        // o10
    std::int16_t material = 0;
    std::uint8_t level = 0;
    std::uint8_t flags = 0;
    std::uint32_t vertexOffset = 0;     // bytes
    std::uint32_t indexByteOffset = 0;  // bytes; the reader divides by the index size
};

struct TerrainRangeRecord {
    std::uint16_t key = 0;
    std::uint8_t flags = 0;
    std::uint8_t textureOffset = 0;
    std::uint8_t layerCount = 1;
    std::array<std::uint8_t, 3> layers{0, 0, 0};
    std::uint32_t minVertex = 0;
    std::uint32_t vertexSpan = 4;
    std::uint32_t startIndex = 0;  // relative to the patch's first index
    std::uint32_t indexCount = 4;
};

// Overrides of the eight counts; unset counts are derived from the plan.
struct TerrainCountOverrides {
    std::optional<std::uint32_t> layers, materials, nodes, leaves, patches, ranges, vertexBytes,
        indexBytes;
};

struct TerrainPlan {
    bool cover = false;                    // "DQGM" instead of "NQGM"
    std::optional<std::uint32_t> tag;      // written instead of the kind's tag
    std::optional<std::uint32_t> version;  // default: the kind's last accepted version
    // Flag words as written (their count follows the version unless flagBlockBytes says
    // otherwise); unset: words 0 and 1 zero, the file words 1 where the plan has that file.
    std::optional<std::vector<std::uint32_t>> flagWords;
    std::optional<std::uint32_t> flagBlockBytes;
    TerrainCountOverrides counts;

    TerrainParameters parameters;
    TerrainVertexFormat vertexFormat;
    std::vector<TerrainLayerRecord> layers;
    std::vector<TerrainMaterialRecord> materials;
    std::vector<TerrainNodeRecord> nodes;  // root first
    std::vector<TerrainPatchRecord> patches;
    std::vector<TerrainRangeRecord> ranges;
    std::vector<std::uint8_t> vertexData;
    std::vector<std::uint8_t> indexData;

    // Embedded files, each complete (v9t files from testing/v9t_writer.h, the height field from
    // testing/height_field_writer.h); an empty one is absent and its flag word 0. The first and
    // second blend textures are written only for the blend-map kind.
    std::vector<std::uint8_t> layerTextures;
    std::vector<std::uint8_t> firstBlendTextures;
    std::vector<std::uint8_t> secondBlendTextures;
    std::vector<std::uint8_t> heightField;
    std::vector<std::uint8_t> materialTextures;

    // Bytes appended after everything, then bytes cut from the end (a short file).
    std::vector<std::uint8_t> trailing;
    std::uint32_t cutBytes = 0;
};

// Flag block bytes the kind and version take (28/24 blend-map, 20/16 cover).
std::uint32_t terrainFlagBlockBytes(bool cover, std::uint32_t version);
// The counts the plan's tables give (overrides applied).
std::array<std::uint32_t, 8> terrainCounts(const TerrainPlan& plan);
// Leaves of the plan's node table (nodes without flag bit 0).
std::uint32_t terrainLeafCount(const TerrainPlan& plan);

std::vector<std::uint8_t> terrainFile(const TerrainPlan& plan);

// Appends a vertex of the default format (position, texture coordinate; 20 bytes).
void appendTerrainVertex(std::vector<std::uint8_t>& data, float x, float y, float z, float u,
                         float v);
// The format of position, normal and texture coordinate (FLOAT3, FLOAT3, FLOAT2; 32 bytes).
TerrainVertexFormat terrainLitVertexFormat();
// Appends a vertex of that format.
void appendTerrainLitVertex(std::vector<std::uint8_t>& data, float x, float y, float z, float nx,
                            float ny, float nz, float u, float v);
// Appends an index of 2 or 4 bytes.
void appendTerrainIndex(std::vector<std::uint8_t>& data, std::uint32_t index,
                        std::uint8_t indexSize);

// A regular quadtree over a square grid in x and z (y up, height 0).
struct TerrainGridOptions {
    std::uint32_t levels = 3;  // level count: root level 0, leaves at level levels - 1
    float cellSize = 4.0f;     // side of one leaf square
    float originX = 0.0f;      // the grid covers [origin, origin + side) in x and z
    float originZ = 0.0f;
    float height = 0.0f;      // y of every vertex
    float halfHeight = 1.0f;  // half extent of every node box in y
    std::uint8_t indexSize = 2;
    bool cover = false;
    // Patches on the nodes one level above the leaves too (two detail levels); otherwise the
    // inner nodes have no geometry.
    bool innerPatches = false;
    std::uint16_t rangeKey = 0;   // every range's variation key
    std::uint8_t patchFlags = 0;  // every patch's group flags
    // Every patch's group ends (o6, o8, o10) over its one range; {0, 1, 1} puts the range in
    // the groups of variants 6 and 8 too.
    std::array<std::uint16_t, 3> groupEnds{1, 1, 1};
    std::uint8_t rangeFlags = 0;     // every range's flags
    std::uint32_t quadsPerSide = 1;  // quads of each patch's strip grid per side (1: 4 vertices)
    // Vertices of terrainLitVertexFormat with the normal (0, 1, 0) instead of the default format.
    bool normals = false;
};

// Nodes in depth-first order (children 0..3: +x bit 0, +z bit 1), each patch one range over a
// strip of (quadsPerSide + 1)^2 vertices covering its node's square, one layer and one material,
// parameters with the level count, cell size and index size set. No embedded files.
TerrainPlan regularTerrainPlan(const TerrainGridOptions& options);
// Leaves of a grid of the given level count: 4^(levels - 1).
std::uint32_t regularTerrainLeafCount(std::uint32_t levels);

// The fuzz corpus of the terrain readers. A valid file's payload is its eight counts (32 bytes),
// then its vertex data, then its index data, as the reader must hold them.
struct TerrainCorpusFile {
    std::string name;
    std::vector<std::uint8_t> bytes;
    bool valid = false;
    std::vector<std::uint8_t> payload;
};
std::vector<TerrainCorpusFile> terrainCorpus();

}  // namespace z64test
