// Convex hulls (shape kind 5): the shared hull data made from an "HLP_" block, and the
// description that places it in the world with a matrix and a uniform scale.
//
// Hull block, little-endian, offsets from the block's start: "HLP_"; u32 version (51 or more;
// the copy carries 51); u32 not read; u32 size (at most 65,535); u32 face count; u32 face
// offset; u32 vertex count; u16 vertex offset (16-byte aligned); u16 face-octant table offset
// (0: none); eight vertex-octant entries (u16 list offset from the block, u16 length); at 64 the
// centre (not read by the queries). A face is three u16 vertex indices, a vertex four floats
// (w read as 0). The face-octant table is eight entries (u16 list offset from the table, u16
// length) of u16 face indices. The octant of v is (x > 0) + 2 (y > 0) + 4 (z > 0).
// A block is checked once when the object is made (world/collision_data_loader.h): its size,
// every table and list inside it, at least one vertex and one face, every index below its count.
// The queries trust those checks and the lists' completeness: a list that leaves out a vertex or
// face gives an approximate answer, never a read outside the block.
// Hull data is read-only once made; any thread may query.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gfx/collision/shape/collision_shape.h"
#include "gfx/collision/shape/collision_support.h"
#include "system/mgfx/resource.h"

namespace mgfx {

class IMemoryAllocator;

// Byte offsets of the hull block's header fields.
namespace collision_hull_block {
constexpr std::size_t kVersionAt = 4;
constexpr std::size_t kSizeAt = 12;
constexpr std::size_t kFaceCountAt = 16;
constexpr std::size_t kFaceOffsetAt = 20;
constexpr std::size_t kVertexCountAt = 24;
constexpr std::size_t kVertexOffsetAt = 28;
constexpr std::size_t kFaceOctantOffsetAt = 30;
constexpr std::size_t kVertexOctantsAt = 32;
constexpr std::size_t kOctantTableSize = 32;
}  // namespace collision_hull_block

// A run of little-endian u16 indices inside a hull block.
struct SCollisionIndexList {
    const std::uint8_t* data = nullptr;
    std::uint32_t length = 0;

    std::uint16_t operator[](std::uint32_t i) const {
        return static_cast<std::uint16_t>(data[2 * i] | data[2 * i + 1] << 8);
    }
};

class CCollisionConvexData : public CResource {
public:
    // The head in front of the block.
    static constexpr std::size_t kHeadSize = 32;
    static constexpr std::int32_t kAllocationTag = 28;
    static constexpr std::size_t kHeaderSize = 80;
    static constexpr std::uint32_t kMaxSize = 65535;
    static constexpr std::uint32_t kTag = 0x5F504C48u;  // "HLP_"
    static constexpr std::uint32_t kVersion = 51;
    static constexpr std::size_t kVertexStride = 16;
    static constexpr std::size_t kFaceStride = 6;

    // Places a head with one reference on memory, an allocation of kHeadSize bytes followed by
    // a checked block (the loaders' step); the last release frees memory through allocator.
    static CCollisionConvexData* construct(void* memory, IMemoryAllocator* allocator);

    const std::uint8_t* block() const;
    IMemoryAllocator* allocator() const { return m_allocator; }

    std::uint32_t size() const;
    std::uint32_t faceCount() const;
    std::uint32_t vertexCount() const;
    // The vertex table: vertexCount records of kVertexStride bytes (four floats).
    const std::uint8_t* vertexArray() const;
    // The face table: faceCount records of kFaceStride bytes (three u16 indices).
    const std::uint8_t* faceArray() const;
    // Vertex i with w 0; face i's three vertex indices.
    Vector4 vertex(std::uint32_t i) const;
    void face(std::uint32_t i, std::uint16_t out[3]) const;

    static int octantOf(const Vector4& v);
    // Present when the list of octant 0 is not empty.
    bool hasVertexOctants() const;
    SCollisionIndexList vertexOctantList(int octant) const;
    bool hasFaceOctants() const;
    // Empty when the block has no face-octant table.
    SCollisionIndexList faceOctantList(int octant) const;

    // Hands each face (its triangle with the plane of its vertices in stored order, its three
    // indices and its number) to visit (triangle, indices, number) until visit answers false:
    // the faces of the face-octant list of octant, or every face in order when octant is
    // negative or the block has no face-octant table. False when visit stopped the walk.
    template <class Visit>
    bool walkFaces(int octant, Visit&& visit) const;
    // The same visits over the face-octant list of direction's octant; nothing (true) when the
    // block has no face-octant table.
    template <class Visit>
    bool forEachFaceInOctant(const Vector4& direction, Visit&& visit) const;
    // The same visits over faces 0 to faceCount - 1.
    template <class Visit>
    bool forEachFace(Visit&& visit) const;

    // Hull-space bounds, enlarged by 0.1 % about their centre.
    void localBounds(SCollisionAABB& out) const;
    // The three vertices with the largest dot products with d (hull space), best first, w 0;
    // count min(3, vertexCount).
    void extremeVertices(SCollisionFeature& out, const Vector4& d) const;
    // The index of the vertex of the largest x, y, z dot product with d (hull space): the first
    // of the octant's list when the vertex lists are present, else the first of all vertices.
    std::uint32_t supportIndex(const Vector4& d) const;

    void onFinalRelease() override;

private:
    CCollisionConvexData() = default;
    ~CCollisionConvexData() override = default;

    std::uint16_t half(std::size_t at) const;
    std::uint32_t word(std::size_t at) const;
    SCollisionTriangle faceTriangle(std::uint32_t i, std::uint16_t indices[3]) const;

    IMemoryAllocator* m_allocator = nullptr;
};
static_assert(sizeof(CCollisionConvexData) <= CCollisionConvexData::kHeadSize);

template <class Visit>
bool CCollisionConvexData::walkFaces(int octant, Visit&& visit) const {
    std::uint16_t indices[3];
    if (octant >= 0 && hasFaceOctants()) {
        const SCollisionIndexList list = faceOctantList(octant);
        for (std::uint32_t k = 0; k < list.length; ++k) {
            const std::uint32_t i = list[k];
            const SCollisionTriangle triangle = faceTriangle(i, indices);
            if (!visit(triangle, static_cast<const std::uint16_t*>(indices), i)) return false;
        }
        return true;
    }
    const std::uint32_t count = faceCount();
    for (std::uint32_t i = 0; i < count; ++i) {
        const SCollisionTriangle triangle = faceTriangle(i, indices);
        if (!visit(triangle, static_cast<const std::uint16_t*>(indices), i)) return false;
    }
    return true;
}

template <class Visit>
bool CCollisionConvexData::forEachFaceInOctant(const Vector4& direction, Visit&& visit) const {
    if (!hasFaceOctants()) return true;
    return walkFaces(octantOf(direction), visit);
}

template <class Visit>
bool CCollisionConvexData::forEachFace(Visit&& visit) const {
    return walkFaces(-1, visit);
}

// The kind-5 description. matrix places the hull in the world (row vectors) and contains the
// uniform scale; worldBounds is computeBounds' answer, kept by the world; the description holds
// one reference on hullData. World points go to hull space by the inverse of matrix, directions
// by the inverse of its upper 3 x 3; answers come back with w 0.
struct SCollisionConvex {
    Matrix4 matrix{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    SCollisionAABB worldBounds;
    float scale = 1.0f;
    CCollisionConvexData* hullData = nullptr;

    // The hull vertex farthest along d (not normalised); its index when asked.
    void support(Vector4& out, const Vector4& d, std::int32_t* vertexIndex = nullptr) const;
    // Inside or on the hull: no candidate face has p strictly in front of its plane.
    bool containsPoint(const Vector4& p) const;
    // The nearest point of the hull's surface, also for a point inside; its face when asked.
    void closestPoint(Vector4& out, const Vector4& p, std::int32_t* faceIndex = nullptr) const;
    // The face (3), edge (2) or vertex (1) facing d. When no candidate face faces d, the support
    // vertex along d (count 1).
    void featureInDirection(SCollisionFeature& out, const Vector4& d) const;
    // As above, with the count vertex indices of the feature's points.
    void featureInDirectionWithIndices(SCollisionFeature& out, const Vector4& d,
                                       std::int32_t indices[3]) const;
    // localBounds as a box moved by matrix, then bounded; writes x, y and z of both corners.
    void computeBounds(SCollisionAABB& out) const;
    // Half the world bounds' extent, w 0.
    Vector4 halfSize() const;
    // The rotation of matrix with the scale divided out, not normalised (a zero scale gives
    // non-finite values).
    Vector4 orientation() const;
    // matrix = scale, then q (used as given), then the translation row.
    void setOrientation(const Vector4& q);
    // scale *= s.x; the scaling s applies in hull space before the placement.
    void scaleBy(const Vector4& s);
    // The inverse of matrix; out untouched when matrix is singular.
    void inverseMatrix(Matrix4& out) const;
    // The world's per-kind operations: the translation row with w 1, writing it (w 1), and
    // halfSize.
    Vector4 centre() const;
    void setCentre(const Vector4& p);
    Vector4 size() const { return halfSize(); }
    // The hull in its own space: identity matrix, scale 1, data, bounds from the data (both
    // corners' w 0). Neither this nor setData touches the data's reference count.
    void initLocal(CCollisionConvexData* data);
    // hullData = data, then worldBounds from it.
    void setData(CCollisionConvexData* data);

private:
    // The inverse used by the queries; identity when matrix is singular.
    Matrix4 inverse() const;
    Vector4 toWorldPoint(const Vector4& hullPoint) const;
    void featureQuery(SCollisionFeature& out, const Vector4& d, std::int32_t indices[3]) const;
};

}  // namespace mgfx
