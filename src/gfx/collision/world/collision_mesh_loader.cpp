// Loaders of triangle-mesh data: the whole-block check, the creators and the block reader.
#include <cmath>
#include <cstring>

#include "gfx/collision/mesh/collision_mesh_data.h"
#include "gfx/collision/world/collision_data_loader.h"
#include "gfx/collision/world/collision_world.h"
#include "system/mgfx/allocator.h"
#include "system/mgfx/streams.h"
#include "system/mgfx/system.h"

namespace mgfx {
namespace {

constexpr std::size_t kMeshLoaderLengthAt = 12;
constexpr std::size_t kMeshLoaderNodeOffsetAt = 20;
constexpr std::size_t kMeshLoaderTriangleCountAt = 24;
constexpr std::size_t kMeshLoaderTriangleOffsetAt = 28;
constexpr std::size_t kMeshLoaderVertexOffsetAt = 36;
constexpr std::size_t kMeshLoaderPlaneOffsetAt = 40;
constexpr std::size_t kMeshLoaderChildCountAt = 32;  // inside a node
constexpr std::size_t kMeshLoaderFirstChildAt = 36;
constexpr std::size_t kMeshLoaderLeafCountAt = 40;
constexpr std::size_t kMeshLoaderFirstTriangleAt = 44;
// Set on a node's child count while the tree walk has reached it; a checked count is at most 8.
constexpr std::uint32_t kMeshLoaderReached = 0x80000000u;

std::uint32_t meshLoaderWord(const std::uint8_t* p) {
    std::uint32_t value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

void meshLoaderPutWord(std::uint8_t* p, std::uint32_t value) {
    std::memcpy(p, &value, sizeof value);
}

IMemoryAllocator* meshLoaderAllocator(IMemoryAllocator* allocator) {
    if (allocator != nullptr) return allocator;
    if (IMemoryAllocator* world = getCollisionAllocator()) return world;
    CDX9System* system = getSystem();
    return system != nullptr ? system->getAllocator() : nullptr;
}

void* meshLoaderAllocate(IMemoryAllocator* allocator, std::uint64_t bytes) {
    if (bytes > SIZE_MAX) return nullptr;
    const S_ALLOCATION_INFO info{CCollisionMeshData::kAllocationTag, 0};
    return allocator->allocateAligned(static_cast<std::size_t>(bytes), 16, &info);
}

bool meshLoaderTable(std::uint64_t offset, std::uint64_t bytes, std::uint64_t length,
                     std::uint32_t alignment) {
    return offset >= kCollisionMeshHeaderBytes && offset % alignment == 0 &&
           offset + bytes <= length;
}

// The header's tables: what can be checked before the block is copied.
bool meshLoaderHeaderTables(const std::uint8_t* block, std::uint64_t length) {
    const std::uint64_t count = meshLoaderWord(block + kMeshLoaderTriangleCountAt);
    const std::uint64_t planes = meshLoaderWord(block + kMeshLoaderPlaneOffsetAt);
    return count > 0 &&
           meshLoaderTable(meshLoaderWord(block + kMeshLoaderNodeOffsetAt), kCollisionNodeBytes,
                           length, 4) &&
           meshLoaderTable(meshLoaderWord(block + kMeshLoaderTriangleOffsetAt), 6 * count, length,
                           2) &&
           meshLoaderTable(meshLoaderWord(block + kMeshLoaderVertexOffsetAt), 0, length, 4) &&
           (planes == 0 || meshLoaderTable(planes, 16 * count, length, 4));
}

// Every index names a vertex inside the block, and every named vertex is finite.
bool meshLoaderIndices(const std::uint8_t* block, std::uint64_t length) {
    const std::uint64_t count = meshLoaderWord(block + kMeshLoaderTriangleCountAt);
    const std::uint8_t* table = block + meshLoaderWord(block + kMeshLoaderTriangleOffsetAt);
    const std::uint64_t vertices = meshLoaderWord(block + kMeshLoaderVertexOffsetAt);
    for (std::uint64_t i = 0; i < 3 * count; ++i) {
        std::uint16_t index;
        std::memcpy(&index, table + 2 * i, sizeof index);
        const std::uint64_t at = vertices + 16 * std::uint64_t{index};
        if (at + 16 > length) return false;
        for (int k = 0; k < 3; ++k) {
            float value;
            std::memcpy(&value, block + at + 4 * k, sizeof value);
            if (!std::isfinite(value)) return false;
        }
    }
    return true;
}

// Walks the tree from the root depth first. With check, every node must lie inside the block,
// have at most 8 children placed after it and be reached once (the walk marks each node's
// child count), no deeper than 64 levels, with its leaf range inside the triangle count;
// triangles counts the leaves' triangles. Without check, the walk over a checked tree takes the
// marks away again.
bool meshLoaderWalk(std::uint8_t* block, std::uint64_t length, bool check,
                    std::uint64_t& triangles) {
    struct Frame {
        std::uint64_t at;
        std::uint32_t next;
        std::uint32_t count;
    };
    Frame stack[kCollisionMeshMaxDepth];
    std::uint32_t depth = 0;
    const std::uint64_t triangleCount = meshLoaderWord(block + kMeshLoaderTriangleCountAt);
    triangles = 0;
    std::uint64_t at = meshLoaderWord(block + kMeshLoaderNodeOffsetAt);
    for (;;) {
        // depth counts the node's ancestors.
        if (depth == kCollisionMeshMaxDepth || at + kCollisionNodeBytes > length) return false;
        std::uint8_t* node = block + at;
        std::uint32_t children = meshLoaderWord(node + kMeshLoaderChildCountAt);
        if (check) {
            if (children > kCollisionMeshMaxChildren) return false;  // also: reached before
            meshLoaderPutWord(node + kMeshLoaderChildCountAt, children | kMeshLoaderReached);
        } else {
            children &= ~kMeshLoaderReached;
            meshLoaderPutWord(node + kMeshLoaderChildCountAt, children);
        }
        if (children == 0) {
            const std::uint64_t count = meshLoaderWord(node + kMeshLoaderLeafCountAt);
            const auto first =
                static_cast<std::int32_t>(meshLoaderWord(node + kMeshLoaderFirstTriangleAt));
            if (check && (first < 0 || static_cast<std::uint64_t>(first) + count > triangleCount))
                return false;
            triangles += count;
        } else {
            const auto first =
                static_cast<std::int32_t>(meshLoaderWord(node + kMeshLoaderFirstChildAt));
            if (first < 1) return false;
            stack[depth++] = Frame{at, 0, children};
        }
        // The next child still to visit, leaving finished nodes.
        while (depth > 0 && stack[depth - 1].next == stack[depth - 1].count) --depth;
        if (depth == 0) return true;
        Frame& top = stack[depth - 1];
        const auto first =
            static_cast<std::int32_t>(meshLoaderWord(block + top.at + kMeshLoaderFirstChildAt));
        at = top.at + kCollisionNodeBytes * (static_cast<std::uint64_t>(first) + top.next);
        ++top.next;
    }
}

// The full check of a copied block of length bytes (the copy's own bytes are read, so nothing
// can change between the check and the queries).
bool meshLoaderCheck(std::uint8_t* block, std::uint64_t length) {
    if (!meshLoaderHeaderTables(block, length) || !meshLoaderIndices(block, length)) return false;
    std::uint64_t triangles = 0;
    if (!meshLoaderWalk(block, length, true, triangles) || triangles == 0) return false;
    return meshLoaderWalk(block, length, false, triangles);
}

// A built plane table starts on the first 16-byte boundary behind the block, so that an odd
// block length cannot misalign it.
std::uint64_t meshLoaderPlaneTableAt(std::uint64_t length) {
    return (length + 15) & ~std::uint64_t{15};
}

// Checks the block behind the head of memory, names the plane table (behind the block when
// planes are built) and makes the object; on failure memory goes back to the allocator.
CCollisionMeshData* meshLoaderFinish(void* memory, std::uint64_t length,
                                     IMemoryAllocator* allocator, bool buildPlanes) {
    std::uint8_t* block = static_cast<std::uint8_t*>(memory) + CCollisionMeshData::kHeadSize;
    if (!meshLoaderCheck(block, length)) {
        allocator->free(memory);
        return nullptr;
    }
    meshLoaderPutWord(
        block + kMeshLoaderPlaneOffsetAt,
        buildPlanes ? static_cast<std::uint32_t>(meshLoaderPlaneTableAt(length)) : 0u);
    CCollisionMeshData* data = CCollisionMeshData::construct(memory, allocator);
    if (buildPlanes) data->buildPlanes();
    return data;
}

// The length field of a block header that passed isMeshDataHeader, or 0 when it is refused.
std::uint64_t meshLoaderLength(const std::uint8_t* header, std::uint64_t available) {
    const std::uint64_t length = meshLoaderWord(header + kMeshLoaderLengthAt);
    if (length < kCollisionMeshHeaderBytes || length > available || length > kCollisionFileMaxBytes)
        return 0;
    return length;
}

}  // namespace

bool isMeshDataHeader(const void* header) {
    if (header == nullptr) return false;
    const auto* h = static_cast<const std::uint8_t*>(header);
    return meshLoaderWord(h) == kCollisionMeshTag && meshLoaderWord(h + 4) >= kCollisionFileVersion;
}

CCollisionMeshData* createCollisionMeshData(const void* block, std::size_t bytes,
                                            IMemoryAllocator* allocator, bool buildPlanes) {
    if (block == nullptr || bytes < kCollisionMeshHeaderBytes || !isMeshDataHeader(block))
        return nullptr;
    const auto* source = static_cast<const std::uint8_t*>(block);
    const std::uint64_t length = meshLoaderLength(source, bytes);
    if (length == 0 || !meshLoaderHeaderTables(source, length)) return nullptr;
    allocator = meshLoaderAllocator(allocator);
    if (allocator == nullptr) return nullptr;
    const std::uint64_t planeBytes =
        buildPlanes ? 16 * std::uint64_t{meshLoaderWord(source + kMeshLoaderTriangleCountAt)} : 0;
    const std::uint64_t planesAt = buildPlanes ? meshLoaderPlaneTableAt(length) : length;
    void* memory =
        meshLoaderAllocate(allocator, CCollisionMeshData::kHeadSize + planesAt + planeBytes);
    if (memory == nullptr) return nullptr;
    std::memcpy(static_cast<std::uint8_t*>(memory) + CCollisionMeshData::kHeadSize, source,
                static_cast<std::size_t>(length));
    return meshLoaderFinish(memory, length, allocator, buildPlanes);
}

void* readMeshDataBlock(IInputStream& stream, IMemoryAllocator* allocator, std::size_t prefix) {
    allocator = meshLoaderAllocator(allocator);
    if (allocator == nullptr) return nullptr;
    std::uint8_t header[kCollisionMeshHeaderBytes];
    if (!readCollisionStreamBytes(stream, header, sizeof header) || !isMeshDataHeader(header))
        return nullptr;
    const std::uint64_t length = meshLoaderLength(header, kCollisionFileMaxBytes);
    if (length == 0) return nullptr;
    void* memory = meshLoaderAllocate(allocator, std::uint64_t{prefix} + length);
    if (memory == nullptr) return nullptr;
    std::uint8_t* block = static_cast<std::uint8_t*>(memory) + prefix;
    std::memcpy(block, header, sizeof header);
    if (!readCollisionStreamBytes(stream, block + sizeof header, length - sizeof header)) {
        allocator->free(memory);
        return nullptr;
    }
    return memory;
}

CCollisionMeshData* readCollisionMeshData(IInputStream& stream, IMemoryAllocator* allocator) {
    allocator = meshLoaderAllocator(allocator);
    if (allocator == nullptr) return nullptr;
    void* memory = readMeshDataBlock(stream, allocator, CCollisionMeshData::kHeadSize);
    if (memory == nullptr) return nullptr;
    const std::uint8_t* block = static_cast<std::uint8_t*>(memory) + CCollisionMeshData::kHeadSize;
    return meshLoaderFinish(memory, meshLoaderWord(block + kMeshLoaderLengthAt), allocator, false);
}

bool readCollisionStreamBytes(IInputStream& stream, std::uint8_t* out, std::uint64_t count) {
    std::uint64_t done = 0;
    while (done < count) {
        const std::uint64_t left = count - done;
        const auto want = static_cast<std::uint32_t>(left < (1u << 30) ? left : (1u << 30));
        const std::uint32_t got = stream.read(out + done, 0, want);
        if (got == 0 || got > want) return false;
        done += got;
    }
    return true;
}

}  // namespace mgfx
