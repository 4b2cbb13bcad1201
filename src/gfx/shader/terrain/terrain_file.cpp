// Terrain files: the readers, the terrain's lifetime and the blend-map depth offset.
#include <bit>
#include <cstring>
#include <new>

#include "gfx/collision/heightfield/height_field.h"
#include "gfx/device/device_resources.h"
#include "gfx/device/graphics_device.h"
#include "gfx/shader/terrain/terrain.h"
#include "gfx/shader/shader.h"
#include "platform/d3d9/d3d9.h"
#include "system/mgfx/allocator.h"
#include "system/mgfx/streams.h"
#include "system/mgfx/system.h"

namespace mgfx {

namespace terrain_file_detail {

constexpr std::uint32_t kBlendMapTag = 0x4D47514E;  // "NQGM"
constexpr std::uint32_t kCoverTag = 0x4D475144;     // "DQGM"
// Both limits of each version range are inclusive. The first version of each kind has one flag
// word fewer, which readHeads allows for.
constexpr std::uint32_t kBlendMapFirst = 0x30323430;
constexpr std::uint32_t kBlendMapLast = 0x30323630;
constexpr std::uint32_t kCoverFirst = 0x30303130;
constexpr std::uint32_t kCoverLast = 0x30303330;

// A node takes 40 + 20 = 60 bytes in the file, or 76 with its four child indices. The flag byte at
// 37 lies in the first 40, so it is known before the reader decides how much more to read.
constexpr std::size_t kNodeDataBytes = 40;
constexpr std::size_t kNodeSkippedBytes = 20;
constexpr std::size_t kChildIndexBytes = 16;
constexpr std::size_t kNodeFlagsAt = 37;
constexpr std::size_t kPatchHeadBytes = 16;
// Bounds the recursion in checkTree, and with it the depth of any later walk down the tree.
constexpr std::uint32_t kMaxTreeDepth = 32;
// Also the size of the element array in readDeclaration, so a higher count in a file has to be
// refused.
constexpr std::uint32_t kMaxVertexElements = 3;
constexpr std::uint32_t kTextureKeepAll = 0x7FFFFFFF;
constexpr std::uint32_t kIndexFormat16 = 1;
constexpr std::uint32_t kIndexFormat32 = 2;

// One reader shared by all terrains. While it is null, files that contain a height field are
// refused.
TerrainHeightFieldReader g_heightFieldReader = nullptr;

// Rounds up to a multiple of 16: 100 becomes 112, and 96 stays 96.
constexpr std::size_t roundUp16(std::size_t n) { return (n + 15) & ~std::size_t{15}; }

// Whether a format code takes the larger depth offset.
bool coarseDepthFormat(std::uint32_t code) {
    switch (code) {
        case 5:
        case 19:
        case 31:
        case 32:
        case 74:
        case 75:
        case 78:
        case 79:
        case 108:
        case 109:
            return true;
        default:
            return false;
    }
}

}  // namespace terrain_file_detail

// Reads one body into a terrain of kind T; friend of the terrain classes.
struct TerrainReader {
    // The stream, device and allocators are borrowed for the length of one load. staging may be
    // null, in which case vertex and index bytes are read straight into the locked buffers.
    IInputStream* stream;
    CDX9GraphicsDevice* device;
    IMemoryAllocator* owner;
    IMemoryAllocator* staging;
    bool cover;
    std::uint32_t version;
    // Starts as zeros so that a flag word absent from the first version reads as "not present".
    std::uint32_t flags[7] = {};
    S_TERRAIN_COUNTS counts{};
    CTerrain* terrain = nullptr;
    std::uint8_t* nodeArea = nullptr;
    std::uint64_t nodeAreaBytes = 0;

    // Succeeds only when the full count arrives. A request for 0 bytes succeeds without touching
    // the stream, which is why empty tables may have a null pointer as their target.
    bool read(void* out, std::uint64_t bytes) {
        if (bytes == 0) return true;
        // The stream takes a 32-bit count, so a larger size is refused instead of being cut down.
        if (bytes > 0xFFFFFFFFu) return false;
        const auto n = static_cast<std::uint32_t>(bytes);
        return stream->read(out, 0, n) == n;
    }

    bool skip(std::uint32_t bytes) { return bytes == 0 || stream->skip(bytes) == bytes; }

    // Flag words of the file's files, as the blend-map kind numbers them.
    bool layerFlag() const { return flags[2] != 0; }
    // The cover kind has no blend maps and uses words 3 and 4 for the height field and the
    // material textures. The two kinds must not be mixed up here, or a word would announce the
    // wrong file.
    bool firstBlendFlag() const { return !cover && flags[3] != 0; }
    bool secondBlendFlag() const { return !cover && flags[4] != 0; }
    bool heightFieldFlag() const { return cover ? flags[3] != 0 : flags[5] != 0; }
    bool materialFlag() const { return cover ? flags[4] != 0 : flags[6] != 0; }

    bool readHeads() {
        // The first blend-map version has 6 words and the first cover version has 4. The word left
        // out is the last one, so materialFlag() answers false for both.
        std::uint32_t words = cover ? 5 : 7;
        if (version ==
            (cover ? terrain_file_detail::kCoverFirst : terrain_file_detail::kBlendMapFirst))
            --words;
        if (!read(flags, std::uint64_t{words} * 4) || !read(&counts, sizeof counts)) return false;
        // Without a reader the height field's bytes would be taken for the next file.
        if (heightFieldFlag() && !CTerrain::hasHeightFieldReader()) return false;
        // Guarantees that nodes - leaves in allocate() cannot wrap below zero.
        return counts.leaves <= counts.nodes;
    }

    // Puts the object and all its tables into one block: the object rounded up to 16 bytes, then
    // layers, materials, nodes, patches and ranges. Freeing the object therefore frees the tables
    // too.
    template <class T>
    bool allocate() {
        // Nodes with children take more room than leaves, so the two are counted apart: 5 nodes
        // with 4 leaves need one branch and four leaf records.
        const std::uint64_t branches = counts.nodes - counts.leaves;
        nodeAreaBytes =
            branches * kTerrainBranchBytes + std::uint64_t{counts.leaves} * kTerrainLeafBytes;
        // Each product is a 32-bit count times a small record size, so the sum fits in 64 bits.
        // Adding in 32 bits could wrap and give a block too small for its tables.
        const std::uint64_t block = terrain_file_detail::roundUp16(sizeof(T)) +
                                    std::uint64_t{counts.layers} * sizeof(S_TERRAIN_LAYER) +
                                    std::uint64_t{counts.materials} * sizeof(S_TERRAIN_MATERIAL) +
                                    nodeAreaBytes +
                                    std::uint64_t{counts.patches} * sizeof(S_TERRAIN_PATCH) +
                                    std::uint64_t{counts.ranges} * sizeof(S_TERRAIN_DRAW_RANGE);
        // A block larger than the whole allocator is not asked for.
        if (block > owner->getCapacity()) return false;
        const S_ALLOCATION_INFO info{static_cast<std::int32_t>(CTerrain::kAllocationTag), 0};
        void* memory = owner->allocate(static_cast<std::size_t>(block), &info);
        if (!memory) return false;
        // Clears the tables as well, so fields the file doesn't supply start as zero.
        std::memset(memory, 0, static_cast<std::size_t>(block));
        T* object = new (memory) T();
        // This is the reference that load() hands to its caller, or drops when the body fails to
        // read. The allocator is stored before any step that can fail, because the final release
        // frees the block through it.
        object->addRef();
        object->m_allocator = owner;
        object->m_counts = counts;
        terrain = object;

        auto* at = static_cast<std::uint8_t*>(memory) + terrain_file_detail::roundUp16(sizeof(T));
        // Cuts the next piece off the block. The calls below must use the same sizes as the sum
        // above, or the last table would run past the end. An empty table gets a null pointer.
        auto take = [&at](std::uint64_t bytes) {
            std::uint8_t* p = bytes ? at : nullptr;
            at += bytes;
            return p;
        };
        object->m_layers = reinterpret_cast<S_TERRAIN_LAYER*>(
            take(std::uint64_t{counts.layers} * sizeof(S_TERRAIN_LAYER)));
        object->m_materials = reinterpret_cast<S_TERRAIN_MATERIAL*>(
            take(std::uint64_t{counts.materials} * sizeof(S_TERRAIN_MATERIAL)));
        nodeArea = take(nodeAreaBytes);
        object->m_nodes = reinterpret_cast<S_TERRAIN_NODE*>(nodeArea);
        object->m_patches = reinterpret_cast<S_TERRAIN_PATCH*>(
            take(std::uint64_t{counts.patches} * sizeof(S_TERRAIN_PATCH)));
        object->m_ranges = reinterpret_cast<S_TERRAIN_DRAW_RANGE*>(
            take(std::uint64_t{counts.ranges} * sizeof(S_TERRAIN_DRAW_RANGE)));
        return true;
    }

    bool readTables() {
        CTerrain& t = *terrain;
        if (!read(&t.m_parameters, sizeof t.m_parameters)) return false;
        // readPatches divides by this size and readIndexData picks the format from it, so it has
        // to be 2 or 4 before either runs.
        const std::uint8_t indexSize = t.m_parameters.indexSize();
        if (indexSize != 2 && indexSize != 4) return false;
        if (!read(&t.m_vertexFormat, sizeof t.m_vertexFormat) ||
            t.m_vertexFormat.elementCount > terrain_file_detail::kMaxVertexElements)
            return false;
        // The stride from the file is kept apart because the patch checks and the draw loop both
        // use it.
        t.m_stride = t.m_vertexFormat.stride;
        return read(t.m_layers, std::uint64_t{counts.layers} * sizeof(S_TERRAIN_LAYER)) &&
               read(t.m_materials, std::uint64_t{counts.materials} * sizeof(S_TERRAIN_MATERIAL));
    }

    // Lays the nodes out in file order; scratch holds each node's address.
    bool readNodes(S_TERRAIN_NODE** scratch) {
        using namespace terrain_file_detail;
        // Bytes of the node area used so far. It never passes nodeAreaBytes, so the subtraction in
        // the size check cannot wrap.
        std::uint64_t laid = 0;
        for (std::uint32_t i = 0; i < counts.nodes; ++i) {
            std::uint8_t record[kNodeDataBytes + kNodeSkippedBytes + kChildIndexBytes];
            if (!read(record, kNodeDataBytes)) return false;
            const bool children = (record[kNodeFlagsAt] & S_TERRAIN_NODE::kHasChildren) != 0;
            const std::size_t rest = kNodeSkippedBytes + (children ? kChildIndexBytes : 0);
            // The 20 bytes after the node data are read to move the stream on but are not stored.
            if (!read(record + kNodeDataBytes, rest)) return false;
            const std::uint64_t bytes = children ? kTerrainBranchBytes : kTerrainLeafBytes;
            // The area was sized from the counts in the head. A file with more branches than those
            // counts allow runs out of room here instead of writing into the patch table.
            if (bytes > nodeAreaBytes - laid) return false;
            auto* node = reinterpret_cast<S_TERRAIN_NODE*>(nodeArea + laid);
            std::memcpy(node, record, kNodeDataBytes);
            // Checked once at load, and only for nodes with geometry. Other nodes may hold any
            // patch index.
            if (node->hasGeometry() && node->patchIndex >= counts.patches) return false;
            if (children) {
                // Child indices stay in the pointer slots until every node has its address.
                for (int k = 0; k < 4; ++k) {
                    std::int32_t child;
                    // Copied bytewise because the record is a plain byte array with no alignment
                    // promised for a 32-bit read.
                    std::memcpy(&child, record + kNodeDataBytes + kNodeSkippedBytes + 4 * k, 4);
                    if (child >= 0 && static_cast<std::uint32_t>(child) >= counts.nodes)
                        return false;
                    // Every negative index becomes -1. Null can't mark a missing child yet, since
                    // index 0 is a valid node and has the same bits in the slot.
                    node->children()[k] = reinterpret_cast<S_TERRAIN_NODE*>(
                        static_cast<std::intptr_t>(child < 0 ? -1 : child));
                }
            }
            scratch[i] = node;
            laid += bytes;
        }
        // Catches the opposite mismatch, where fewer branches than announced leave part of the
        // area unused.
        if (laid != nodeAreaBytes) return false;
        // A second pass is needed because a child may come later in the file than its parent, so
        // its address is unknown during the first one.
        for (std::uint32_t i = 0; i < counts.nodes; ++i) {
            S_TERRAIN_NODE* node = scratch[i];
            if (!node->hasChildren()) continue;
            for (int k = 0; k < 4; ++k) {
                const auto index = reinterpret_cast<std::intptr_t>(node->children()[k]);
                // The index was checked against the node count when it was stored, so scratch can
                // be read directly.
                node->children()[k] = index < 0 ? nullptr : scratch[index];
            }
        }
        return true;
    }

    // Every node reachable from the root once, within the depth limit; seen holds one byte
    // per node.
    bool checkTree(const S_TERRAIN_NODE* node, std::uint32_t depth, std::uint8_t* seen) const {
        // A missing child ends its branch and is valid.
        if (!node) return true;
        // The root counts as depth 1, so 32 levels pass and a node on the 33rd fails the load.
        if (depth > terrain_file_detail::kMaxTreeDepth) return false;
        const auto offset =
            static_cast<std::uint64_t>(reinterpret_cast<const std::uint8_t*>(node) - nodeArea);
        // Leaf and branch sizes differ, so the node's index is not its offset over a size;
        // the byte at its offset / 16 is unique per node (every node takes 48 bytes or more).
        std::uint8_t& mark = seen[offset / 16];
        // A second visit means that two parents share the node or that a child points back up.
        // Either would make a walk repeat nodes, and a loop would not end.
        if (mark) return false;
        mark = 1;
        if (!node->hasChildren()) return true;
        for (int k = 0; k < 4; ++k)
            if (!checkTree(node->children()[k], depth + 1, seen)) return false;
        return true;
    }

    bool readNodeTable() {
        if (counts.nodes == 0) {
            terrain->m_nodes = nullptr;
            return true;
        }
        // The scratch block holds one pointer per node followed by the mark bytes. Pointers come
        // first so that they keep the block's alignment.
        const S_ALLOCATION_INFO info{static_cast<std::int32_t>(CTerrain::kAllocationTag), 0};
        // One mark for every 16 bytes of node area, so 480 bytes of nodes need 30 marks.
        const std::uint64_t marks = nodeAreaBytes / 16;
        const std::uint64_t bytes = std::uint64_t{counts.nodes} * sizeof(S_TERRAIN_NODE*) + marks;
        if (bytes > owner->getCapacity()) return false;
        void* memory = owner->allocate(static_cast<std::size_t>(bytes), &info);
        if (!memory) return false;
        auto** scratch = static_cast<S_TERRAIN_NODE**>(memory);
        auto* seen = reinterpret_cast<std::uint8_t*>(scratch + counts.nodes);
        std::memset(seen, 0, static_cast<std::size_t>(marks));
        // The order matters: until readNodes has finished, the child slots hold indices, and
        // checkTree would follow them as addresses.
        const bool ok = readNodes(scratch) && checkTree(terrain->m_nodes, 1, seen);
        // Reached whether the nodes were accepted or not, so the scratch block does not outlive
        // this call.
        owner->free(memory);
        return ok;
    }

    // The file stores patches in two parts: all the 16-byte heads, then the range table, then a
    // pair of base offsets per patch. The reads have to keep that order.
    bool readPatches() {
        CTerrain& t = *terrain;
        for (std::uint32_t i = 0; i < counts.patches; ++i)
            if (!read(&t.m_patches[i], terrain_file_detail::kPatchHeadBytes)) return false;
        if (!read(t.m_ranges, std::uint64_t{counts.ranges} * sizeof(S_TERRAIN_DRAW_RANGE)))
            return false;
        const std::uint8_t indexSize = t.m_parameters.indexSize();
        for (std::uint32_t i = 0; i < counts.patches; ++i) {
            std::uint32_t base[2];
            if (!read(base, sizeof base)) return false;
            t.m_patches[i].vertexOffset = base[0];
            // The file gives a byte offset, while drawing needs an index number: 1200 bytes are
            // index 600 with 2-byte indices and index 300 with 4-byte ones.
            t.m_patches[i].firstIndex = base[1] / indexSize;
        }
        // The checks run last because they need the base offsets as well as the ranges.
        return checkRanges() && checkPatches();
    }

    bool checkRanges() const {
        for (std::uint32_t i = 0; i < counts.ranges; ++i) {
            const S_TERRAIN_DRAW_RANGE& r = terrain->m_ranges[i];
            // The count bounds the loop below as well as later readers of layers, which has room
            // for no more than this code reads.
            if (r.layerCount > 3) return false;
            for (std::uint32_t k = 0; k < r.layerCount; ++k)
                if (r.layers[k] >= counts.layers) return false;
        }
        return true;
    }

    bool checkPatches() const {
        const CTerrain& t = *terrain;
        const std::uint64_t indexSize = t.m_parameters.indexSize();
        for (std::uint32_t i = 0; i < counts.patches; ++i) {
            const S_TERRAIN_PATCH& p = t.m_patches[i];
            // The field is signed, so a negative value is refused before it is converted for the
            // comparison.
            if (p.material < 0 || static_cast<std::uint32_t>(p.material) >= counts.materials)
                return false;
            // Added in 64 bits, since a large first range plus the count could wrap in 32 bits and
            // appear to fit.
            if (std::uint64_t{p.firstRange} + p.rangeCount > counts.ranges) return false;
            // An end before its group's start is an empty group, left to the selection.
            if (p.endB > p.rangeCount || p.endC > p.rangeCount || p.endD > p.rangeCount)
                return false;
            for (std::uint32_t k = 0; k < p.rangeCount; ++k) {
                const S_TERRAIN_DRAW_RANGE& r = t.m_ranges[p.firstRange + k];
                // vertexOffset is in bytes and the range values are in vertices. An offset of
                // 1000, a first vertex of 10, a span of 20 and a stride of 16 end at 1000 + 30 *
                // 16 = 1480, which must lie within vertexBytes.
                const std::uint64_t vertexEnd =
                    p.vertexOffset + (std::uint64_t{r.minVertex} + r.vertexSpan) * t.m_stride;
                // Here everything is in indices until the final multiplication: (600 + 30 + 12) *
                // 2 = 1284 bytes for 2-byte indices.
                const std::uint64_t indexEnd =
                    (std::uint64_t{p.firstIndex} + r.startIndex + r.indexCount) * indexSize;
                if (vertexEnd > counts.vertexBytes || indexEnd > counts.indexBytes) return false;
            }
        }
        return true;
    }

    bool readDeclaration() {
        CTerrain& t = *terrain;
        S_DX9_GD_VERTEX_ELEMENT elements[terrain_file_detail::kMaxVertexElements];
        std::memcpy(elements, t.m_vertexFormat.elements, sizeof elements);
        // Reads nothing from the stream. The destructor releases the declaration, so the terrain
        // keeps the reference it gets here.
        t.m_declaration = device->getVertexDeclaration(elements, t.m_vertexFormat.elementCount);
        return t.m_declaration != nullptr;
    }

    // Reads size bytes into staging memory, or answers null for a failure.
    void* readStaged(std::uint32_t size) {
        // On success the caller has to free the memory. After a short read it is freed here, so
        // null means there is nothing to give back.
        const S_ALLOCATION_INFO info{static_cast<std::int32_t>(CTerrain::kAllocationTag), 0};
        void* memory = staging->allocate(size, &info);
        if (memory && !read(memory, size)) {
            staging->free(memory);
            return nullptr;
        }
        return memory;
    }

    bool readVertexData() {
        const std::uint32_t size = counts.vertexBytes;
        // A terrain without vertex bytes loads, but its stream stays null and the draw loop
        // returns early for it.
        if (size == 0) return true;
        CTerrain& t = *terrain;
        if (staging) {
            void* memory = readStaged(size);
            if (!memory) return false;
            t.m_vertexStream = device->createVertexStream(memory, size, 0);
            // Freed before the result is looked at, so a failed creation doesn't leak the staging
            // memory. The stream must not depend on these bytes afterwards.
            staging->free(memory);
            return t.m_vertexStream != nullptr;
        }
        // Without staging memory the stream is created empty and filled through a lock, which
        // avoids a second copy of the data.
        t.m_vertexStream = device->createVertexStream(nullptr, size, 0);
        if (!t.m_vertexStream) return false;
        void* target = t.m_vertexStream->lock(1);
        if (!target) return false;
        const bool ok = read(target, size);
        // Unlocked after a short read too, because the stream is still released normally when the
        // load fails.
        t.m_vertexStream->unlock();
        return ok;
    }

    bool readIndexData() {
        const std::uint32_t size = counts.indexBytes;
        if (size == 0) return true;
        CTerrain& t = *terrain;
        // readTables has admitted only 2 and 4, so anything but 2 means 32-bit indices.
        const std::uint32_t format = t.m_parameters.indexSize() == 2
                                         ? terrain_file_detail::kIndexFormat16
                                         : terrain_file_detail::kIndexFormat32;
        if (staging) {
            void* memory = readStaged(size);
            if (!memory) return false;
            t.m_indexStream = device->createIndexStream(memory, size, format, 0);
            staging->free(memory);
            return t.m_indexStream != nullptr;
        }
        t.m_indexStream = device->createIndexStream(nullptr, size, format, 0);
        // This path locks the Direct3D buffer itself, so the stream object alone is not enough.
        if (!t.m_indexStream || !t.m_indexStream->m_buffer) return false;
        void* target = nullptr;
        // A null address is treated like a failed lock, since the read below writes to it.
        if (d3d9::FAILED(t.m_indexStream->m_buffer->Lock(0, size, &target, 0)) || !target)
            return false;
        const bool ok = read(target, size);
        t.m_indexStream->m_buffer->Unlock();
        return ok;
    }

    bool readTexture(CDX9TexContext*& slot) {
        // The texture goes straight into a member of the terrain, so a failure in a later file
        // still releases it through the destructor.
        slot = device->loadTexture(stream, 0, terrain_file_detail::kTextureKeepAll);
        return slot != nullptr;
    }

    bool readHeightField() {
        // The reader can be called without a null check because readHeads has refused such files
        // when none was set. The terrain owns the result.
        terrain->m_heightField = CTerrain::heightFieldReader()(stream, owner);
        return terrain->m_heightField != nullptr;
    }

    // The embedded files follow each other without being searched for: layer textures, first
    // blend, second blend, height field, material textures. Skipping a flagged one or changing the
    // order would feed one file's bytes to another's reader.
    bool readFiles() {
        CTerrain& t = *terrain;
        if (layerFlag() && !readTexture(t.m_layerTextures)) return false;
        if (!cover) {
            // The cast holds because loads with cover false are the ones that build a
            // CBlendMapTerrain.
            auto& blend = static_cast<CBlendMapTerrain&>(t);
            if (firstBlendFlag() && !readTexture(blend.m_firstBlend)) return false;
            if (secondBlendFlag() && !readTexture(blend.m_secondBlend)) return false;
        }
        if (heightFieldFlag() && !readHeightField()) return false;
        return !materialFlag() || readTexture(t.m_materialTextures);
    }

    // The stream is read front to back, so the order is that of the file, and the first failure
    // stops the chain. setup comes last, once all data is in place.
    bool readBody() {
        return readTables() && readNodeTable() && readPatches() && readDeclaration() &&
               readVertexData() && readIndexData() && readFiles() && terrain->setup(device);
    }

    template <class T>
    T* load() {
        // If the head or the allocation fails there is no terrain yet, so there is nothing to
        // release.
        if (!readHeads() || !allocate<T>()) return nullptr;
        if (!readBody()) {
            // Drops the only reference. The destructor then releases whatever had been loaded by
            // that point, and the block is freed.
            terrain->release();
            return nullptr;
        }
        return static_cast<T*>(terrain);
    }
};

namespace terrain_file_detail {

// An explicit allocator wins. The answer is null when there is none and no graphics system exists
// either, and loadBody then gives up.
IMemoryAllocator* defaultAllocator(IMemoryAllocator* allocator) {
    if (allocator) return allocator;
    CDX9System* system = getSystem();
    return system ? system->getAllocator() : nullptr;
}

// Reads the head; false for a short read. The tag is left for the caller to judge.
bool readHead(IInputStream* stream, std::uint32_t head[2]) { return stream->read(head, 0, 8) == 8; }

bool versionFits(bool cover, std::uint32_t version) {
    return cover ? version >= kCoverFirst && version <= kCoverLast
                 : version >= kBlendMapFirst && version <= kBlendMapLast;
}

// The body reader of the kind the tag names, or null when the tag, version or arguments fail.
template <class T>
T* loadBody(IInputStream* stream, CDX9GraphicsDevice* device, IMemoryAllocator* allocator,
            IMemoryAllocator* staging, bool cover, std::uint32_t version) {
    IMemoryAllocator* owner = defaultAllocator(allocator);
    if (!owner || !versionFits(cover, version)) return nullptr;
    // The fields are filled by position, so their order in TerrainReader has to stay as it is
    // here.
    TerrainReader reader{stream, device, owner, staging, cover, version};
    return reader.load<T>();
}

}  // namespace terrain_file_detail

// The tag in the first word decides which class is built and how the flag words are read. The
// second word is the version.
CTerrain* loadTerrainData(IInputStream* stream, CDX9GraphicsDevice* device,
                          IMemoryAllocator* allocator, IMemoryAllocator* staging) {
    using namespace terrain_file_detail;
    std::uint32_t head[2];
    if (!stream || !device || !readHead(stream, head)) return nullptr;
    if (head[0] == kBlendMapTag)
        return loadBody<CBlendMapTerrain>(stream, device, allocator, staging, false, head[1]);
    if (head[0] == kCoverTag)
        return loadBody<CCoverTerrain>(stream, device, allocator, staging, true, head[1]);
    return nullptr;
}

CBlendMapTerrain* loadBlendMapTerrainData(IInputStream* stream, CDX9GraphicsDevice* device,
                                          IMemoryAllocator* allocator, IMemoryAllocator* staging) {
    using namespace terrain_file_detail;
    std::uint32_t head[2];
    // The 8 bytes of the head have been consumed even when the tag doesn't match, so a caller who
    // wants to try another kind has to rewind the stream.
    if (!stream || !device || !readHead(stream, head) || head[0] != kBlendMapTag) return nullptr;
    return loadBody<CBlendMapTerrain>(stream, device, allocator, staging, false, head[1]);
}

CCoverTerrain* loadCoverTerrainData(IInputStream* stream, CDX9GraphicsDevice* device,
                                    IMemoryAllocator* allocator, IMemoryAllocator* staging) {
    using namespace terrain_file_detail;
    std::uint32_t head[2];
    if (!stream || !device || !readHead(stream, head) || head[0] != kCoverTag) return nullptr;
    return loadBody<CCoverTerrain>(stream, device, allocator, staging, true, head[1]);
}

// ---- The terrain's lifetime ---------------------------------------------------------------------

void CTerrain::setHeightFieldReader(TerrainHeightFieldReader reader) {
    terrain_file_detail::g_heightFieldReader = reader;
}
TerrainHeightFieldReader CTerrain::heightFieldReader() {
    return terrain_file_detail::g_heightFieldReader;
}

// Also runs for terrains whose load stopped halfway, so any of these members may still be null.
CTerrain::~CTerrain() {
    safeRelease(m_secondShader);
    safeRelease(m_layerTextures);
    safeRelease(m_materialTextures);
    safeRelease(m_heightField);
    safeRelease(m_declaration);
    safeRelease(m_vertexStream);
    safeRelease(m_indexStream);
}

// The object lives at the front of its own block.
void CTerrain::onFinalRelease() {
    // The allocator is copied out first, because the member may not be read once the destructor
    // has run. The destructor is called directly since the object was built in memory from this
    // allocator, not by a plain new.
    IMemoryAllocator* owner = m_allocator;
    this->~CTerrain();
    if (owner) owner->free(this);
}

bool CTerrain::setSecondShader(CShader* shader) {
    // The new reference is taken before the old one is dropped. When the same shader is set again,
    // the other order could destroy it in between.
    if (shader) shader->addRef();
    safeRelease(m_secondShader);
    m_secondShader = shader;
    return true;
}

bool CTerrain::setDefaultTexture(CDX9TexContext* textures) {
    // Fills in only when the file brought no layer textures. Once any are set, further calls are
    // refused and take no reference.
    if (m_layerTextures || !textures) return false;
    textures->addRef();
    m_layerTextures = textures;
    return true;
}

CBlendMapTerrain::~CBlendMapTerrain() {
    safeRelease(m_shader);
    safeRelease(m_firstBlend);
    safeRelease(m_secondBlend);
}

bool CBlendMapTerrain::setup(CDX9GraphicsDevice* device) {
    // Without a device the code falls back to 5, which is in the coarse list and so gives the
    // larger offset.
    const std::int32_t format = device ? device->getDisplaySetting().depthFormat : 5;
    m_depthOffset = terrainDepthOffsetFor(static_cast<std::uint32_t>(format));
    setDepthOffsetEnabled(true);
    return true;
}

CCoverTerrain::~CCoverTerrain() { safeRelease(m_shader); }

// The offsets are given as bits to be exact. They are about 0.000209 for the coarse formats and
// about 0.0000153 for all others, including codes the list doesn't know.
float terrainDepthOffsetFor(std::uint32_t formatCode) {
    return terrain_file_detail::coarseDepthFormat(formatCode) ? std::bit_cast<float>(0x395AC000u)
                                                              : std::bit_cast<float>(0x37800080u);
}

}  // namespace mgfx
