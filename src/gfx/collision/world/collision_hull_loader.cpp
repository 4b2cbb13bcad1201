// The loaders of hull data: an "HLP_" block checked whole, then copied behind its head.
#include <cstdint>
#include <cstring>

#include "gfx/collision/convex/collision_convex.h"
#include "gfx/collision/world/collision_data_loader.h"
#include "gfx/collision/world/collision_world.h"
#include "system/mgfx/allocator.h"
#include "system/mgfx/streams.h"
#include "system/mgfx/system.h"

namespace mgfx {

namespace collision_hull_loader_detail {

using Data = CCollisionConvexData;

using namespace collision_hull_block;

// Turns an untrusted hull block, from memory or a stream, into a collision data object whose
// tables can be indexed without further range checks. Both routes test the header, bound the size
// it states, allocate room for a head plus the block, and end in finish. The memory route runs
// BlockCheck on the source before it allocates; the stream route has to copy first, so it checks
// the copy and frees it on failure. Fields are read byte by byte, lowest byte first, so neither
// host byte order nor alignment matters.
std::uint32_t word(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

// Bytes 34 12 give 0x1234.
std::uint16_t half(const std::uint8_t* at) {
    return static_cast<std::uint16_t>(at[0] | at[1] << 8);
}

void putWord(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The checks of a whole block that the queries rely on.
class BlockCheck {
public:
    // Keeps the pointer without copying, so the block must outlive the check. At least kHeaderSize
    // bytes must be readable, because sound reads the header fields before it tests any range.
    BlockCheck(const std::uint8_t* block, std::uint32_t size) : m_block(block), m_size(size) {}

    // Past the header and inside the block.
    bool inside(std::uint64_t offset, std::uint64_t bytes) const {
        // The sum is taken in 64 bits so that it cannot wrap: offset 0xFFFFFFF0 plus 0x20 bytes
        // gives 0x100000010, which fails, where 32 bits would give 0x10 and pass.
        return offset >= Data::kHeaderSize && offset + bytes <= m_size;
    }

    // A list of u16 indices, each below limit; an empty list may sit anywhere.
    bool indexList(std::uint64_t offset, std::uint32_t length, std::uint32_t limit) const {
        if (length == 0) return true;
        if (offset % 2 != 0 || !inside(offset, std::uint64_t{length} * 2)) return false;
        for (std::uint32_t i = 0; i < length; ++i) {
            if (half(m_block + offset + 2 * i) >= limit) return false;
        }
        return true;
    }

    bool sound() const {
        const std::uint32_t faces = word(m_block + kFaceCountAt);
        const std::uint32_t faceOffset = word(m_block + kFaceOffsetAt);
        const std::uint32_t vertices = word(m_block + kVertexCountAt);
        const std::uint16_t vertexOffset = half(m_block + kVertexOffsetAt);
        const std::uint16_t faceOctants = half(m_block + kFaceOctantOffsetAt);
        if (faces == 0 || vertices == 0) return false;
        // Vertices need a 16-byte boundary within the block. As the allocation is aligned to 16
        // too, they stay aligned in memory when the space before the block is a multiple of 16.
        if (vertexOffset % 16 != 0 ||
            !inside(vertexOffset, std::uint64_t{vertices} * Data::kVertexStride))
            return false;
        // The face table is a list of 3 x faces vertex indices.
        if (faceOffset % 2 != 0 || !inside(faceOffset, std::uint64_t{faces} * Data::kFaceStride))
            return false;
        // With 100 vertices the highest index accepted is 99. Counting in 64 bits keeps 3 x faces
        // from wrapping for a large face count.
        for (std::uint64_t i = 0; i < std::uint64_t{faces} * 3; ++i) {
            if (half(m_block + faceOffset + 2 * i) >= vertices) return false;
        }
        // Each of the eight entries is a u16 offset from the start of the block followed by a u16
        // length, and its list holds vertex indices.
        for (std::size_t o = 0; o < 8; ++o) {
            const std::uint8_t* entry = m_block + kVertexOctantsAt + 4 * o;
            if (!indexList(half(entry), half(entry + 2), vertices)) return false;
        }
        // The face octant table is optional; offset 0 means the block has none, and everything
        // else has been checked by now.
        if (faceOctants == 0) return true;
        if (faceOctants % 2 != 0 || !inside(faceOctants, kOctantTableSize)) return false;
        for (std::size_t o = 0; o < 8; ++o) {
            const std::uint8_t* entry = m_block + faceOctants + 4 * o;
            // Unlike the vertex octants, these offsets count from the table itself: a table at 512
            // with an entry offset of 32 puts the list at 544. The lists hold face indices, hence
            // the other limit.
            if (!indexList(std::uint64_t{faceOctants} + half(entry), half(entry + 2), faces))
                return false;
        }
        return true;
    }

private:
    const std::uint8_t* m_block;
    std::uint32_t m_size;
};

// The caller's allocator wins, then the collision world's, then the system's. The result is null
// when none of them exists, so callers must test it.
IMemoryAllocator* defaultAllocator(IMemoryAllocator* allocator) {
    if (allocator != nullptr) return allocator;
    if (IMemoryAllocator* world = getCollisionAllocator()) return world;
    CDX9System* system = getSystem();
    return system != nullptr ? system->getAllocator() : nullptr;
}

std::uint8_t* allocateHull(IMemoryAllocator* allocator, std::size_t prefix, std::uint32_t size) {
    // Refuses a sum that would wrap size_t and yield a buffer smaller than the block.
    if (prefix > SIZE_MAX - size) return nullptr;
    const S_ALLOCATION_INFO info{Data::kAllocationTag, 0};
    return static_cast<std::uint8_t*>(allocator->allocateAligned(prefix + size, 16, &info));
}

// The copy carries the tag and version 51 again.
CCollisionConvexData* finish(std::uint8_t* memory, IMemoryAllocator* allocator) {
    std::uint8_t* block = memory + Data::kHeadSize;
    putWord(block, Data::kTag);
    putWord(block + kVersionAt, Data::kVersion);
    return Data::construct(memory, allocator);
}

}  // namespace collision_hull_loader_detail

namespace chl = collision_hull_loader_detail;

bool isPolyhedronDataHeader(const void* header, CollisionHeaderCheck check) {
    if (header == nullptr) return false;
    const auto* h = static_cast<const std::uint8_t*>(header);
    // TagAndVersion skips the size limit; the loaders here rely on that limit to bound what they
    // allocate.
    return (check == CollisionHeaderCheck::TagAndVersion ||
            chl::word(h + chl::kSizeAt) <= CCollisionConvexData::kMaxSize) &&
           chl::word(h) == CCollisionConvexData::kTag &&
           chl::word(h + chl::kVersionAt) >= CCollisionConvexData::kVersion;
}

CCollisionConvexData* createCollisionPolyhedronData(const void* block, std::size_t bytes,
                                                    IMemoryAllocator* allocator) {
    allocator = chl::defaultAllocator(allocator);
    if (block == nullptr || allocator == nullptr || bytes < CCollisionConvexData::kHeaderSize)
        return nullptr;
    const auto* source = static_cast<const std::uint8_t*>(block);
    if (!isPolyhedronDataHeader(source)) return nullptr;
    const std::uint32_t size = chl::word(source + chl::kSizeAt);
    // The stated size may be smaller than bytes, in which case the surplus is ignored and not
    // copied.
    if (size < CCollisionConvexData::kHeaderSize || size > bytes) return nullptr;
    if (!chl::BlockCheck(source, size).sound()) return nullptr;
    std::uint8_t* memory = chl::allocateHull(allocator, CCollisionConvexData::kHeadSize, size);
    if (memory == nullptr) return nullptr;
    std::memcpy(memory + CCollisionConvexData::kHeadSize, source, size);
    return chl::finish(memory, allocator);
}

// Returns raw memory with the block at prefix, or null. Only the header has been checked and the
// prefix bytes are not set, so the caller must check the tables before use and owns the memory. On
// failure the stream stays wherever reading stopped.
void* readPolyhedronDataBlock(IInputStream& stream, IMemoryAllocator* allocator,
                              std::size_t prefix) {
    allocator = chl::defaultAllocator(allocator);
    if (allocator == nullptr) return nullptr;
    std::uint8_t header[CCollisionConvexData::kHeaderSize];
    if (!readCollisionStreamBytes(stream, header, sizeof header) || !isPolyhedronDataHeader(header))
        return nullptr;
    const std::uint32_t size = chl::word(header + chl::kSizeAt);
    // Below the header, the rest of the block would be a wrapped count.
    if (size < CCollisionConvexData::kHeaderSize) return nullptr;
    std::uint8_t* memory = chl::allocateHull(allocator, prefix, size);
    if (memory == nullptr) return nullptr;
    std::memcpy(memory + prefix, header, sizeof header);
    // A block of exactly header size asks for 0 bytes here, which succeeds without touching the
    // stream.
    if (!readCollisionStreamBytes(stream, memory + prefix + sizeof header,
                                  size - static_cast<std::uint32_t>(sizeof header))) {
        allocator->free(memory);
        return nullptr;
    }
    return memory;
}

CCollisionConvexData* readCollisionPolyhedronData(IInputStream& stream,
                                                  IMemoryAllocator* allocator) {
    // Resolved here as well, so that the block reader, the free below and the finished object all
    // use the same allocator.
    allocator = chl::defaultAllocator(allocator);
    if (allocator == nullptr) return nullptr;
    auto* memory = static_cast<std::uint8_t*>(
        readPolyhedronDataBlock(stream, allocator, CCollisionConvexData::kHeadSize));
    if (memory == nullptr) return nullptr;
    const std::uint8_t* copy = memory + CCollisionConvexData::kHeadSize;
    if (!chl::BlockCheck(copy, chl::word(copy + chl::kSizeAt)).sound()) {
        allocator->free(memory);
        return nullptr;
    }
    return chl::finish(memory, allocator);
}

}  // namespace mgfx
