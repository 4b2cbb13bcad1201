// Writer of blend-map and cover terrain files.
#include "testing/terrain_writer.h"

#include <cstring>

#include "testing/byte_writer.h"
#include "testing/height_field_writer.h"
#include "testing/v9t_writer.h"

namespace z64test {
namespace terrain_writer_detail {

void putBytes(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// Stores the value low byte first whatever the host's byte order, so setters and append helpers
// need no struct overlay. Nothing checks the offset: at + 3 must stay below 80.
void setWordAt(std::array<std::uint8_t, 80>& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Copies the bit pattern rather than converting the value: 1.0f gives 0x3F800000, where a cast to
// an integer would give 1.
std::uint32_t floatBits(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    return bits;
}

std::uint32_t defaultVersion(const TerrainPlan& plan) {
    return plan.cover ? kTerrainCoverVersionLast : kTerrainBlendMapVersionLast;
}

// The flag words in file order for the plan's embedded files.
std::vector<std::uint32_t> defaultFlags(const TerrainPlan& plan) {
    // Both lists have the length of the kind's last version, 5 words for cover and 7 for
    // blend-map. For a first version terrainFile cuts the final word, which is the material
    // textures' flag, so that file is then not written either.
    auto has = [](const std::vector<std::uint8_t>& b) { return b.empty() ? 0u : 1u; };
    if (plan.cover)
        return {0, 0, has(plan.layerTextures), has(plan.heightField), has(plan.materialTextures)};
    return {0,
            0,
            has(plan.layerTextures),
            has(plan.firstBlendTextures),
            has(plan.secondBlendTextures),
            has(plan.heightField),
            has(plan.materialTextures)};
}

// The fixed part is 16 + 12 + 4 + 4 + 4 + 20 = 60 bytes; the four child indices make it 76.
void putNode(std::vector<std::uint8_t>& out, const TerrainNodeRecord& node) {
    for (float v : node.centre) appendFloat(out, v);
    for (float v : node.halfExtent) appendFloat(out, v);
    appendWord(out, 0);  // unread
    appendWord(out, node.patchIndex);
    out.push_back(0);
    out.push_back(node.flags);
    out.push_back(0);
    out.push_back(0);
    out.insert(out.end(), 20, node.skippedFill);
    // The record's length follows flag bit 0 alone. Child indices set on a node without that bit
    // are not written, and a node with the bit writes all four, -1 included.
    if (node.hasChildren())
        for (std::int32_t c : node.children) appendWord(out, static_cast<std::uint32_t>(c));
}

// One patch's strip grid over the square [x0, x0 + side) x [z0, z0 + side).
void putPatchGeometry(TerrainPlan& plan, const TerrainGridOptions& o, float gridSide, float x0,
                      float z0, float side, std::uint32_t& indexCount) {
    // Zero quads count as one. GridBuilder::add applies the same rule for vertexSpan, so the two
    // must change together.
    const std::uint32_t q = o.quadsPerSide == 0 ? 1 : o.quadsPerSide;
    // Vertices go row by row along x, so the vertex at column i of row j has index j * (q + 1) +
    // i, which the strip below relies on. Both loops include q because a side of q quads has q + 1
    // vertices.
    for (std::uint32_t j = 0; j <= q; ++j) {
        for (std::uint32_t i = 0; i <= q; ++i) {
            const float x = x0 + side * static_cast<float>(i) / static_cast<float>(q);
            const float z = z0 + side * static_cast<float>(j) / static_cast<float>(q);
            // Texture coordinates run from 0 to 1 over the whole grid, not over the patch, so
            // neighbouring patches agree on their shared edge. With a grid side of 16 and origin
            // 0, x = 4 gives u = 0.25.
            const float u = (x - o.originX) / gridSide;
            const float v = (z - o.originZ) / gridSide;
            if (o.normals)
                appendTerrainLitVertex(plan.vertexData, x, o.height, z, 0.0f, 1.0f, 0.0f, u, v);
            else
                appendTerrainVertex(plan.vertexData, x, o.height, z, u, v);
        }
    }
    indexCount = 0;
    // Indices count from the patch's own first vertex; the patch's vertexOffset supplies the base.
    // Two-byte indices therefore limit a patch to 65536 vertices, that is q up to 255.
    auto emit = [&](std::uint32_t index) {
        appendTerrainIndex(plan.indexData, index, o.indexSize);
        ++indexCount;
    };
    // Each row is a strip of 2 * (q + 1) indices zigzagging between vertex rows j and j + 1. The
    // two extra indices between rows make only zero-area triangles and, being an even number, keep
    // the winding. q = 1 gives 0 2 1 3; q = 2 gives 0 3 1 4 2 5, then 5 3, then 3 6 4 7 5 8, 14 in
    // all.
    for (std::uint32_t j = 0; j < q; ++j) {
        if (j > 0) {
            emit(j * (q + 1) + q);  // repeat the last row's end
            emit(j * (q + 1));      // and the next row's start
        }
        for (std::uint32_t i = 0; i <= q; ++i) {
            emit(j * (q + 1) + i);
            emit((j + 1) * (q + 1) + i);
        }
    }
}

// Appends a node, its patch and its subtree to the plan by recursion. It holds references, so the
// options and the plan must outlive it, and the plan's node, patch and range tables must start
// empty or consistent, as new indices come from their current sizes.
struct GridBuilder {
    const TerrainGridOptions& o;
    TerrainPlan& plan;
    float gridSide;
    std::uint32_t leafLevel;

    // With three levels and innerPatches, levels 1 and 2 have patches: 4 + 16 = 20. Without it
    // only the 16 leaves do.
    bool hasPatch(std::uint32_t level) const {
        return level == leafLevel || (o.innerPatches && level + 1 == leafLevel);
    }

    // Returns the new node's index. The node is appended before its children, so the root is 0 and
    // a subtree is contiguous: with three levels the root's children are nodes 1, 6, 11 and 16.
    std::int32_t add(std::uint32_t level, float x0, float z0, float side) {
        const auto self = static_cast<std::int32_t>(plan.nodes.size());
        plan.nodes.emplace_back();
        {
            // The reference lives only in this block: the recursive calls below grow plan.nodes
            // and may move its elements, so later code goes through the index.
            TerrainNodeRecord& n = plan.nodes.back();
            n.centre = {x0 + side * 0.5f, o.height, z0 + side * 0.5f, 1.0f};
            n.halfExtent = {side * 0.5f, o.halfHeight, side * 0.5f};
            // Gives 0 for a leaf, 1 for an inner node with a patch and 5 for an inner node without
            // geometry.
            n.flags =
                static_cast<std::uint8_t>((level < leafLevel ? 1 : 0) | (hasPatch(level) ? 0 : 4));
        }
        if (hasPatch(level)) {
            TerrainPatchRecord patch;
            // Taken before the range is pushed, so it is that range's index. As each patch adds
            // exactly one range, patch i uses range i.
            patch.firstRange = static_cast<std::uint32_t>(plan.ranges.size());
            patch.level = static_cast<std::uint8_t>(level);
            patch.flags = o.patchFlags;
            patch.endB = o.groupEnds[0];
            patch.endC = o.groupEnds[1];
            patch.endD = o.groupEnds[2];
            // Both offsets must be read before putPatchGeometry appends, since they mark where
            // this patch's data starts. With one quad, the default format and 2-byte indices, the
            // second patch starts at vertex byte 80 and index byte 8.
            patch.vertexOffset = static_cast<std::uint32_t>(plan.vertexData.size());
            patch.indexByteOffset = static_cast<std::uint32_t>(plan.indexData.size());
            TerrainRangeRecord range;
            range.key = o.rangeKey;
            range.flags = o.rangeFlags;
            const std::uint32_t q = o.quadsPerSide == 0 ? 1 : o.quadsPerSide;
            // Covers all of the patch's vertices: 4 for one quad per side, 9 for two. minVertex
            // and startIndex stay 0 because both are relative to the patch.
            range.vertexSpan = (q + 1) * (q + 1);
            putPatchGeometry(plan, o, gridSide, x0, z0, side, range.indexCount);
            // Set before the push, while the size is still the new patch's index. A node without a
            // patch keeps patchIndex 0, so only flag bit 2 tells it from a node that uses patch 0.
            plan.nodes[static_cast<std::size_t>(self)].patchIndex =
                static_cast<std::uint32_t>(plan.patches.size());
            plan.patches.push_back(patch);
            plan.ranges.push_back(range);
        }
        if (level < leafLevel) {
            const float half = side * 0.5f;
            for (int k = 0; k < 4; ++k) {
                // The result goes into a local first, so plan.nodes is indexed only after the
                // recursion has finished growing it. k = 1 moves by half a side in x, k = 2 in z
                // and k = 3 in both.
                const std::int32_t child = add(level + 1, x0 + ((k & 1) ? half : 0.0f),
                                               z0 + ((k & 2) ? half : 0.0f), half);
                plan.nodes[static_cast<std::size_t>(self)].children[static_cast<std::size_t>(k)] =
                    child;
            }
        }
        return self;
    }
};

}  // namespace terrain_writer_detail

// Like the other setters, returns the object so that calls can be chained, as regularTerrainPlan
// does.
TerrainParameters& TerrainParameters::setDrawStateWord(std::uint32_t value) {
    terrain_writer_detail::setWordAt(bytes, 28, value);
    return *this;
}
TerrainParameters& TerrainParameters::setDiffuseColour(float r, float g, float b, float a) {
    const float colour[4] = {r, g, b, a};
    for (int i = 0; i < 4; ++i)
        terrain_writer_detail::setWordAt(bytes, static_cast<std::size_t>(4 * i),
                                         terrain_writer_detail::floatBits(colour[i]));
    return *this;
}
TerrainParameters& TerrainParameters::setMaterialValue(float value) {
    terrain_writer_detail::setWordAt(bytes, 60, terrain_writer_detail::floatBits(value));
    return *this;
}
TerrainParameters& TerrainParameters::setCellSize(float value) {
    terrain_writer_detail::setWordAt(bytes, 64, terrain_writer_detail::floatBits(value));
    return *this;
}
TerrainParameters& TerrainParameters::setSecondSize(float value) {
    terrain_writer_detail::setWordAt(bytes, 68, terrain_writer_detail::floatBits(value));
    return *this;
}
TerrainParameters& TerrainParameters::setLevelCount(std::uint8_t value) {
    bytes[76] = value;
    return *this;
}
// Changes the parameter byte only. The index data must already be, or later be, written with the
// same size for the file to be consistent.
TerrainParameters& TerrainParameters::setIndexSize(std::uint8_t value) {
    bytes[78] = value;
    return *this;
}
TerrainParameters& TerrainParameters::setPhysicallyBased(bool value) {
    bytes[79] = value ? 1 : 0;
    return *this;
}

// Any version other than the kind's first gets the longer block, including unknown ones, so a file
// with a wrong version still has a well-formed layout after it.
std::uint32_t terrainFlagBlockBytes(bool cover, std::uint32_t version) {
    if (cover) return version == kTerrainCoverVersionFirst ? 16 : 20;
    return version == kTerrainBlendMapVersionFirst ? 24 : 28;
}

// Goes by the flag bit, not by the child indices, so a node marked as having children is no leaf
// even if all four are -1.
std::uint32_t terrainLeafCount(const TerrainPlan& plan) {
    std::uint32_t leaves = 0;
    for (const TerrainNodeRecord& n : plan.nodes)
        if (!n.hasChildren()) ++leaves;
    return leaves;
}

// The order here is the file's order of the eight counts. An override changes only the number
// written; terrainFile still writes every record the plan holds, which is how a count and its
// table can be made to disagree.
std::array<std::uint32_t, 8> terrainCounts(const TerrainPlan& plan) {
    const TerrainCountOverrides& c = plan.counts;
    auto size = [](std::size_t n) { return static_cast<std::uint32_t>(n); };
    return {c.layers.value_or(size(plan.layers.size())),
            c.materials.value_or(size(plan.materials.size())),
            c.nodes.value_or(size(plan.nodes.size())),
            c.leaves.value_or(terrainLeafCount(plan)),
            c.patches.value_or(size(plan.patches.size())),
            c.ranges.value_or(size(plan.ranges.size())),
            c.vertexBytes.value_or(size(plan.vertexData.size())),
            c.indexBytes.value_or(size(plan.indexData.size()))};
}

// Writes the sections strictly in file order, with no padding between them. The plan's cover
// member selects the kind throughout; overriding the tag changes the first word and nothing else.
std::vector<std::uint8_t> terrainFile(const TerrainPlan& plan) {
    using namespace terrain_writer_detail;
    std::vector<std::uint8_t> out;
    const std::uint32_t version = plan.version.value_or(defaultVersion(plan));
    appendWord(out, plan.tag.value_or(plan.cover ? kTerrainCoverTag : kTerrainBlendMapTag));
    appendWord(out, version);

    std::vector<std::uint32_t> flags = plan.flagWords.value_or(defaultFlags(plan));
    const std::uint32_t flagBytes =
        plan.flagBlockBytes.value_or(terrainFlagBlockBytes(plan.cover, version));
    // Fits the words to the block: surplus words are dropped and missing ones become 0. A 24-byte
    // block keeps 6 of the 7 blend-map words. A byte count that is no multiple of 4 is rounded
    // down.
    flags.resize(flagBytes / 4, 0);
    for (std::uint32_t w : flags) appendWord(out, w);

    for (std::uint32_t count : terrainCounts(plan)) appendWord(out, count);
    out.insert(out.end(), plan.parameters.bytes.begin(), plan.parameters.bytes.end());

    const TerrainVertexFormat& f = plan.vertexFormat;
    out.push_back(f.stride);
    out.push_back(f.elementCount);
    out.push_back(0);
    out.push_back(0);
    // Three 8-byte slots are always written, which with the 4-byte head makes 28 bytes. The
    // default format fills two and leaves the third all zero.
    for (std::size_t i = 0; i < 3; ++i) {
        TerrainVertexElement e{};
        if (i < f.elements.size()) e = f.elements[i];
        appendHalf(out, e.stream);
        appendHalf(out, e.offset);
        out.push_back(e.type);
        out.push_back(e.method);
        out.push_back(e.usage);
        out.push_back(e.usageIndex);
    }

    for (const TerrainLayerRecord& l : plan.layers) {
        // The cast keeps the two's complement bits, so a texture index of -1 is written as 0xFFFF.
        appendHalf(out, static_cast<std::uint16_t>(l.baseTexture));
        appendHalf(out, static_cast<std::uint16_t>(l.secondTexture));
        out.push_back(l.flags);
        out.push_back(l.rotation);
        out.push_back(0);
        out.push_back(0);
        appendFloat(out, l.uScale);
        appendFloat(out, l.vScale);
        for (float v : l.parameter) appendFloat(out, v);
    }
    for (const TerrainMaterialRecord& m : plan.materials) {
        appendFloat(out, m.heightScale);
        appendFloat(out, m.heightOffset);
        // The second blend index precedes the first in the record; swapping these lines would
        // exchange the two textures for a reader.
        appendHalf(out, static_cast<std::uint16_t>(m.secondBlendIndex));
        appendHalf(out, static_cast<std::uint16_t>(m.firstBlendIndex));
        appendWord(out, 0);
        for (float v : m.texsizeFar) appendFloat(out, v);
        for (float v : m.bmsize) appendFloat(out, v);
    }
    for (const TerrainNodeRecord& n : plan.nodes) putNode(out, n);
    for (const TerrainPatchRecord& p : plan.patches) {
        appendWord(out, p.firstRange);
        appendHalf(out, p.rangeCount);
        appendHalf(out, p.endB);
        appendHalf(out, p.endC);
        appendHalf(out, p.endD);
        appendHalf(out, static_cast<std::uint16_t>(p.material));
        out.push_back(p.level);
        out.push_back(p.flags);
    }
    for (const TerrainRangeRecord& r : plan.ranges) {
        appendHalf(out, r.key);
        out.push_back(r.flags);
        out.push_back(r.textureOffset);
        out.push_back(r.layerCount);
        for (std::uint8_t l : r.layers) out.push_back(l);
        appendWord(out, r.minVertex);
        appendWord(out, r.vertexSpan);
        appendWord(out, r.startIndex);
        appendWord(out, r.indexCount);
    }
    // The patches are walked a second time because their base offsets form a table of their own
    // after the ranges. It must keep the order of the patch heads, as entries match by position.
    for (const TerrainPatchRecord& p : plan.patches) {
        appendWord(out, p.vertexOffset);
        appendWord(out, p.indexByteOffset);
    }
    putBytes(out, plan.vertexData);
    putBytes(out, plan.indexData);

    // Tests the words as actually written, after overrides and resizing. A file whose word is 0 or
    // lies beyond the block is left out even if the plan has it, and a set word with an empty file
    // adds no bytes.
    auto flag = [&](std::size_t word) { return word < flags.size() && flags[word] != 0; };
    if (flag(2)) putBytes(out, plan.layerTextures);
    if (plan.cover) {
        if (flag(3)) putBytes(out, plan.heightField);
        if (flag(4)) putBytes(out, plan.materialTextures);
    } else {
        if (flag(3)) putBytes(out, plan.firstBlendTextures);
        if (flag(4)) putBytes(out, plan.secondBlendTextures);
        if (flag(5)) putBytes(out, plan.heightField);
        if (flag(6)) putBytes(out, plan.materialTextures);
    }
    putBytes(out, plan.trailing);
    // The comparison keeps the unsigned subtraction from wrapping: cutting as much as the file
    // holds or more gives an empty file. The cut comes after the trailing bytes, so it removes
    // those first.
    out.resize(plan.cutBytes >= out.size() ? 0 : out.size() - plan.cutBytes);
    return out;
}

void appendTerrainVertex(std::vector<std::uint8_t>& data, float x, float y, float z, float u,
                         float v) {
    appendFloat(data, x);
    appendFloat(data, y);
    appendFloat(data, z);
    appendFloat(data, u);
    appendFloat(data, v);
}

TerrainVertexFormat terrainLitVertexFormat() {
    TerrainVertexFormat format;
    format.stride = 32;
    format.elementCount = 3;
    // Each element is stream, offset, type, method, usage, usage index. Offsets 0, 12 and 24
    // follow from two three-float elements, and the last two floats end at the stride of 32.
    // appendTerrainLitVertex must write in this order.
    format.elements = {{0, 0, 2, 0, 0, 0}, {0, 12, 2, 0, 3, 0}, {0, 24, 1, 0, 5, 0}};
    return format;
}

void appendTerrainLitVertex(std::vector<std::uint8_t>& data, float x, float y, float z, float nx,
                            float ny, float nz, float u, float v) {
    for (const float f : {x, y, z, nx, ny, nz, u, v}) appendFloat(data, f);
}

// Any size other than 2 writes four bytes. With size 2 only the low 16 bits are kept, so the index
// must be below 65536.
void appendTerrainIndex(std::vector<std::uint8_t>& data, std::uint32_t index,
                        std::uint8_t indexSize) {
    if (indexSize == 2)
        appendHalf(data, static_cast<std::uint16_t>(index));
    else
        appendWord(data, index);
}

std::uint32_t regularTerrainLeafCount(std::uint32_t levels) {
    // Each level multiplies the leaves by four: 3 levels give 1 << 4 = 16. Levels must not exceed
    // 16, as 17 would shift a 32-bit value by 32.
    return levels == 0 ? 1 : std::uint32_t{1} << (2 * (levels - 1));
}

TerrainPlan regularTerrainPlan(const TerrainGridOptions& options) {
    TerrainPlan plan;
    plan.cover = options.cover;
    const std::uint32_t levels = options.levels == 0 ? 1 : options.levels;
    // The side doubles with each level above the leaves: 3 levels of cell size 4 give 4 * 4 = 16.
    const float gridSide = options.cellSize * static_cast<float>(std::uint32_t{1} << (levels - 1));
    plan.parameters.setLevelCount(static_cast<std::uint8_t>(levels))
        .setCellSize(options.cellSize)
        .setIndexSize(options.indexSize)
        .setMaterialValue(1.0f);
    // Must go with the vertex choice in putPatchGeometry, which tests the same option; otherwise
    // the stride would not fit the data.
    if (options.normals) plan.vertexFormat = terrainLitVertexFormat();
    // The default patch and range records refer to material 0 and layer 0, so one entry of each is
    // enough to make those indices valid.
    plan.layers.emplace_back();
    plan.materials.emplace_back();
    terrain_writer_detail::GridBuilder builder{options, plan, gridSide, levels - 1};
    builder.add(0, options.originX, options.originZ, gridSide);
    return plan;
}

namespace terrain_writer_detail {

// The payload takes the counts and data straight from the plan, not from the file bytes, so a
// reader is compared with the source. It stays empty for a file that must be refused.
TerrainCorpusFile corpusFile(const std::string& name, const TerrainPlan& plan, bool valid) {
    TerrainCorpusFile file{name, terrainFile(plan), valid, {}};
    if (valid) {
        for (std::uint32_t count : terrainCounts(plan)) appendWord(file.payload, count);
        putBytes(file.payload, plan.vertexData);
        putBytes(file.payload, plan.indexData);
    }
    return file;
}

std::vector<std::uint8_t> corpusHeightField() {
    HeightFieldSource source;
    source.cellsX = 2;
    source.cellsZ = 2;
    source.cellSize = 8.0f;
    // Two cells per side need 3 * 3 = 9 samples. Each height is its column plus its row, so the
    // table reads the same in either axis order.
    source.heights = {0, 1, 2, 1, 2, 3, 2, 3, 4};
    return heightFieldFile(source);
}

}  // namespace terrain_writer_detail

std::vector<TerrainCorpusFile> terrainCorpus() {
    using terrain_writer_detail::corpusFile;
    std::vector<TerrainCorpusFile> out;

    // This grid has 5 nodes (the root and leaves 1 to 4), 4 patches and 4 ranges of 4 vertices
    // each. The indices used in the refused files below depend on these numbers.
    TerrainGridOptions grid;
    grid.levels = 2;
    grid.rangeKey = 0x1000;
    out.push_back(corpusFile("blend_two_levels", regularTerrainPlan(grid), true));

    // Covers the larger shapes: 21 nodes and 20 patches on two levels, each with 9 vertices and 14
    // four-byte indices.
    TerrainGridOptions deep = grid;
    deep.levels = 3;
    deep.innerPatches = true;
    deep.indexSize = 4;
    deep.quadsPerSide = 2;
    deep.patchFlags = 7;
    TerrainPlan full = regularTerrainPlan(deep);
    full.layerTextures = v9tSingleTexture(1, 1);
    full.firstBlendTextures = v9tSingleTexture(0, 0);
    full.secondBlendTextures = v9tSingleTexture(0, 0);
    full.heightField = terrain_writer_detail::corpusHeightField();
    full.materialTextures = v9tSingleTexture(0, 0);
    out.push_back(corpusFile("blend_three_levels_files", full, true));

    TerrainPlan first = regularTerrainPlan(grid);
    // Shortens the flag block to 24 bytes. The layer textures' word, number 2, is still inside it,
    // so that file is written.
    first.version = kTerrainBlendMapVersionFirst;
    first.layerTextures = v9tSingleTexture(0, 0);
    out.push_back(corpusFile("blend_first_version", first, true));

    TerrainGridOptions cover = grid;
    cover.cover = true;
    cover.rangeKey = 256;
    cover.rangeFlags = 0x20;
    TerrainPlan coverPlan = regularTerrainPlan(cover);
    coverPlan.layerTextures = v9tSingleTexture(0, 0);
    coverPlan.heightField = terrain_writer_detail::corpusHeightField();
    out.push_back(corpusFile("cover_two_levels_files", coverPlan, true));

    TerrainPlan coverFirst = regularTerrainPlan(cover);
    coverFirst.version = kTerrainCoverVersionFirst;
    out.push_back(corpusFile("cover_first_version", coverFirst, true));

    // Refused files: one fault each.
    TerrainPlan bad = regularTerrainPlan(grid);
    // The root's children become 1, 1, 3, 4: every index is in range, but node 1 is reached twice
    // and node 2 not at all.
    bad.nodes[0].children[1] = 1;
    out.push_back(corpusFile("bad_node_twice", bad, false));
    // Starting again from a fresh plan drops the previous change, so the faults do not add up.
    bad = regularTerrainPlan(grid);
    // The table holds only nodes 0 to 4.
    bad.nodes[0].children[2] = 9;
    out.push_back(corpusFile("bad_child_index", bad, false));
    bad = regularTerrainPlan(grid);
    // The index data keeps its 2-byte entries; only the declared size is wrong.
    bad.parameters.setIndexSize(3);
    out.push_back(corpusFile("bad_index_size", bad, false));
    bad = regularTerrainPlan(grid);
    bad.counts.leaves = 5;
    out.push_back(corpusFile("bad_leaf_count", bad, false));
    bad = regularTerrainPlan(grid);
    // Range 3 belongs to the last patch, whose 4 vertices end the vertex data, so a span of 5
    // reaches past the end of the data and not merely into another patch.
    bad.ranges[3].vertexSpan = 5;
    out.push_back(corpusFile("bad_vertex_span", bad, false));
    bad = regularTerrainPlan(grid);
    // Patch 1 starts at range 1, so nine ranges would run far beyond the four in the table.
    bad.patches[1].rangeCount = 9;
    out.push_back(corpusFile("bad_range_count", bad, false));
    bad = regularTerrainPlan(grid);
    bad.version = kTerrainBlendMapVersionLast + 1;
    out.push_back(corpusFile("bad_version", bad, false));
    // Uses the plan with all embedded files, so the nine bytes are taken from the end of the file,
    // where the material textures are written last.
    bad = full;
    bad.cutBytes = 9;
    out.push_back(corpusFile("bad_short", bad, false));
    return out;
}

}  // namespace z64test
