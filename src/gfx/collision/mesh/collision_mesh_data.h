// Triangle-mesh data of the collision library: one "HVB_" block with its bounding-box tree,
// shared read-only by every mesh instance that shows it.
//
// The object is one allocation: this head and, behind it on a 16-byte boundary, the block
// copied byte for byte (and, when planes are built, the plane table behind the block on the
// next 16-byte boundary).
// Block layout, little-endian, offsets from the block's start:
//   48-byte header: "HVB_"; u32 version (50 or more); u32 reserved; u32 block length L (header
//   included); u32 reserved; u32 node-table offset (the root is the first node); u32 triangle
//   count; u32 triangle-table offset; u32 reserved; u32 vertex-table offset; u32 plane-table
//   offset (0: no planes; the loaders overwrite it); u32 reserved.
//   Node, 48 bytes (SCollisionMeshNode). Triangle, three u16 vertex indices. Vertex, 16 bytes
//   (w not read). Plane, 16 bytes per triangle, in triangle order.
// A block is checked once when the object is made (world/collision_data_loader.h): every table lies
// inside the block on its alignment (nodes, vertices and planes on 4 bytes, triangles on 2),
// every node reached from the root lies inside the block, has at most 8 children placed after
// it and is reached once, the tree is at most 64 levels deep, leaf ranges lie inside the
// triangle count, every index addresses a vertex inside the block, and the root holds at least
// one triangle. The queries trust a checked block. Any thread may query; the count changes
// without a lock.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gfx/collision/shape/collision_shape.h"
#include "system/mgfx/resource.h"

namespace mgfx {

class IMemoryAllocator;

inline constexpr std::uint32_t kCollisionFileTag = 0x5639434Fu;  // "OC9V"
inline constexpr std::uint32_t kCollisionMeshTag = 0x5F425648u;  // "HVB_"
inline constexpr std::uint32_t kCollisionFileVersion = 50;
inline constexpr std::uint32_t kCollisionFileHeaderBytes = 16;
inline constexpr std::uint32_t kCollisionMeshHeaderBytes = 48;
inline constexpr std::uint32_t kCollisionNodeBytes = 48;
inline constexpr std::uint32_t kCollisionMeshMaxChildren = 8;
inline constexpr std::uint32_t kCollisionMeshMaxDepth = 64;
// The readers refuse files and blocks longer than this.
inline constexpr std::uint32_t kCollisionFileMaxBytes = 64u << 20;
inline constexpr std::uint32_t kCollisionHullTag = 0x5F504C48u;  // "HLP_"
inline constexpr std::uint32_t kCollisionHullVersion = 51;
inline constexpr std::uint32_t kCollisionHullHeaderBytes = 80;
inline constexpr std::uint32_t kCollisionHullMaxBytes = 65535;

// A tree node in the mesh's own frame. An interior node (childCount > 0) has its children at
// this + firstChild .. + childCount - 1; a leaf has the triangles firstTriangle ..
// + triangleCount - 1.
struct SCollisionMeshNode {
    SCollisionAABB bounds;
    std::uint32_t childCount;
    std::int32_t firstChild;
    std::uint32_t triangleCount;
    std::int32_t firstTriangle;

    bool isLeaf() const { return childCount == 0; }
    const SCollisionMeshNode* child(std::uint32_t i) const { return this + firstChild + i; }
};
static_assert(sizeof(SCollisionMeshNode) == kCollisionNodeBytes);

class CCollisionMeshData : public CResource {
public:
    // The head in front of the block.
    static constexpr std::size_t kHeadSize = 32;
    static constexpr std::int32_t kAllocationTag = 28;

    // Places a head with one reference on memory, an allocation of kHeadSize bytes followed by
    // a checked block (the loaders' step); the last release frees memory through allocator.
    static CCollisionMeshData* construct(void* memory, IMemoryAllocator* allocator);

    const SCollisionMeshNode* rootNode() const;
    std::uint32_t triangleCount() const;
    // Three vertex indices per triangle.
    const std::uint16_t* indices() const;
    const std::uint16_t* triangleIndices(std::uint32_t triangle) const {
        return indices() + 3 * std::size_t{triangle};
    }
    const Vector4* vertices() const;
    // Null when the data carries no plane table.
    const Vector4* planes() const;
    bool hasPlanes() const { return planes() != nullptr; }

    // Vertices i0, i1, i2 (i0, i2, i1 when flip) as the triangle, plane from the points; the
    // plane table is not read.
    void getTriangle(SCollisionTriangle& out, const std::uint16_t* indexTriple, bool flip) const;
    // The triangle by the leaf-triangle rule: the stored plane when there is one (negated on
    // all four components when flip), else getTriangle.
    void leafTriangle(SCollisionTriangle& out, std::uint32_t triangle, bool flip) const;
    // Fills the plane table behind the block (the object must have been made with room for it).
    void buildPlanes();

    const std::uint8_t* block() const;
    std::uint32_t blockLength() const;
    IMemoryAllocator* allocator() const { return m_allocator; }

    void onFinalRelease() override;

private:
    CCollisionMeshData() = default;
    ~CCollisionMeshData() override = default;
    std::uint8_t* mutableBlock();

    IMemoryAllocator* m_allocator = nullptr;
};
static_assert(sizeof(CCollisionMeshData) <= CCollisionMeshData::kHeadSize);

}  // namespace mgfx
