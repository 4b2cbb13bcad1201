// Triangle-mesh data: the block behind the head, triangle reads and the plane table.
#include "gfx/collision/mesh/collision_mesh_data.h"

#include <cstring>
#include <new>

#include "gfx/collision/shape/collision_vector.h"
#include "system/mgfx/allocator.h"

namespace mgfx {
namespace {

// Gives typed access to a mesh block that sits directly behind the object's head in the same
// allocation. Table accessors add a byte offset from the block's header to the block's start on
// each call, so the object caches no table pointers. Triangle reads combine the index, vertex and
// optional plane tables, and buildPlanes fills the plane table that leafTriangle later prefers.
static_assert(CCollisionMeshData::kHeadSize % 16 == 0);

constexpr std::size_t kMeshLengthAt = 12;
constexpr std::size_t kMeshNodeOffsetAt = 20;
constexpr std::size_t kMeshTriangleCountAt = 24;
constexpr std::size_t kMeshTriangleOffsetAt = 28;
constexpr std::size_t kMeshVertexOffsetAt = 36;
constexpr std::size_t kMeshPlaneOffsetAt = 40;

// Copying the bytes avoids any alignment demand on the address; the word is taken in the machine's
// own byte order.
std::uint32_t meshDataWord(const std::uint8_t* block, std::size_t at) {
    std::uint32_t value;
    std::memcpy(&value, block + at, sizeof value);
    return value;
}

// Clears w so that whatever the block stores there does not reach the triangle.
Vector4 meshDataPoint(const Vector4& v) { return {v.x, v.y, v.z, 0.0f}; }

}  // namespace

CCollisionMeshData* CCollisionMeshData::construct(void* memory, IMemoryAllocator* allocator) {
    if (memory == nullptr) return nullptr;
    auto* data = new (memory) CCollisionMeshData();
    data->m_allocator = allocator;
    data->addRef();
    return data;
}

const std::uint8_t* CCollisionMeshData::block() const {
    return reinterpret_cast<const std::uint8_t*>(this) + kHeadSize;
}

std::uint8_t* CCollisionMeshData::mutableBlock() {
    return reinterpret_cast<std::uint8_t*>(this) + kHeadSize;
}

std::uint32_t CCollisionMeshData::blockLength() const {
    return meshDataWord(block(), kMeshLengthAt);
}

const SCollisionMeshNode* CCollisionMeshData::rootNode() const {
    return reinterpret_cast<const SCollisionMeshNode*>(block() +
                                                       meshDataWord(block(), kMeshNodeOffsetAt));
}

std::uint32_t CCollisionMeshData::triangleCount() const {
    return meshDataWord(block(), kMeshTriangleCountAt);
}

const std::uint16_t* CCollisionMeshData::indices() const {
    return reinterpret_cast<const std::uint16_t*>(block() +
                                                  meshDataWord(block(), kMeshTriangleOffsetAt));
}

const Vector4* CCollisionMeshData::vertices() const {
    return reinterpret_cast<const Vector4*>(block() + meshDataWord(block(), kMeshVertexOffsetAt));
}

const Vector4* CCollisionMeshData::planes() const {
    const std::uint32_t at = meshDataWord(block(), kMeshPlaneOffsetAt);
    // Offset 0 would point at the block's own header, so it can stand for "no table".
    return at == 0 ? nullptr : reinterpret_cast<const Vector4*>(block() + at);
}

void CCollisionMeshData::getTriangle(SCollisionTriangle& out, const std::uint16_t* indexTriple,
                                     bool flip) const {
    const Vector4* v = vertices();
    // Swapping the last two corners reverses the winding: indices 4, 7, 9 are read as 4, 9, 7 when
    // flip is set.
    out.setFromPoints(v[indexTriple[0]], v[indexTriple[flip ? 2 : 1]],
                      v[indexTriple[flip ? 1 : 2]]);
}

void CCollisionMeshData::leafTriangle(SCollisionTriangle& out, std::uint32_t triangle,
                                      bool flip) const {
    const std::uint16_t* triple = triangleIndices(triangle);
    const Vector4* stored = planes();
    if (stored == nullptr) {
        getTriangle(out, triple, flip);
        return;
    }
    const Vector4* v = vertices();
    out.vertices[0] = meshDataPoint(v[triple[0]]);
    out.vertices[1] = meshDataPoint(v[triple[flip ? 2 : 1]]);
    out.vertices[2] = meshDataPoint(v[triple[flip ? 1 : 2]]);
    // Planes are indexed by triangle, not by index position: triangle 5 uses indices 15 to 17 but
    // plane 5.
    const Vector4& p = stored[triangle];
    // Negating w too keeps the same plane and only turns its side: (0, 1, 0, -2) becomes (0, -1,
    // 0, 2).
    out.plane = flip ? Vector4{-p.x, -p.y, -p.z, -p.w} : p;
}

// Writes into data that queries read without a lock, so it must finish before other threads use
// the object. The plane offset must already be set, or nothing is built.
void CCollisionMeshData::buildPlanes() {
    const std::uint32_t at = meshDataWord(block(), kMeshPlaneOffsetAt);
    if (at == 0) return;
    const Vector4* v = vertices();
    auto* out = reinterpret_cast<Vector4*>(mutableBlock() + at);
    const std::uint32_t count = triangleCount();
    for (std::uint32_t t = 0; t < count; ++t) {
        const std::uint16_t* triple = triangleIndices(t);
        // Stored in unflipped order, which leafTriangle relies on when it negates.
        out[t] = planeFromPoints(v[triple[0]], v[triple[1]], v[triple[2]]);
    }
}

void CCollisionMeshData::onFinalRelease() {
    // Copied out first, because the member may not be read once the destructor has run.
    IMemoryAllocator* allocator = m_allocator;
    this->~CCollisionMeshData();
    // Frees head and block together; with a null allocator the memory is left to its owner.
    if (allocator != nullptr) allocator->free(this);
}

}  // namespace mgfx
