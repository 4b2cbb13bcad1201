// Convex polyhedron data built at run time from vertices and triangles, and upright prisms.
//
// The builder copies its input, moves the vertices so that their mean is the origin and the centre
// (unless the mean is already within 0.0011920929 of it on every axis: then nothing moves and the
// centre is the origin), optionally gathers the eight direction-octant lists, and writes one
// "HLP_" block behind a data head with one reference. The lists come from 144 x 144 sampled
// directions d (angles a and b in steps of 2.5 degrees: (cos a cos b, sin b, sin a cos b)): the
// support vertex of each d, and the faces that the ray from the centre along d crosses together
// with the faces that the hull's facing-feature query along d turns to (each new best face and
// each tie), so that the hull queries with the lists answer as over all faces for those d.
// Input is refused (null, nothing left allocated) when there are no vertices or no triangles, the
// index count is not a multiple of 3, an index is at or past the vertex count, or the block
// would pass 65,535 bytes. Every allocation comes from the given allocator with tag 28; a
// failed one ends the build with null. No shared state: any thread, one builder per thread.
#pragma once

#include <cstdint>

#include "gfx/collision/world/collision_index_list.h"
#include "gfx/model/gfx_math.h"

namespace mgfx {

class CCollisionConvexData;
class IMemoryAllocator;

using CCollisionPolyhedronData = CCollisionConvexData;

// The index of the vertex with the largest x, y, z dot product with direction: the first of
// equal ones, 0 for no vertices.
std::uint32_t findSupportVertex(const Vector4* vertices, std::uint32_t count,
                                const Vector4& direction);

// The work record of one build, kept on the caller's stack. Destroying it frees its copies and
// lists; the data that serialize answers is independent of it.
class CCollisionPolyhedronBuilder {
public:
    static constexpr std::int32_t kAllocationTag = 28;
    static constexpr float kAngleStep = 0.043633234f;  // 2.5 degrees
    static constexpr float kFullTurn = 6.2831855f;

    explicit CCollisionPolyhedronBuilder(IMemoryAllocator* allocator);
    ~CCollisionPolyhedronBuilder();
    CCollisionPolyhedronBuilder(const CCollisionPolyhedronBuilder&) = delete;
    CCollisionPolyhedronBuilder& operator=(const CCollisionPolyhedronBuilder&) = delete;

    // Whether the counts and indices are acceptable (see the file comment); the block size is
    // counted without octant lists.
    static bool isInputValid(std::uint32_t vertexCount, const std::uint16_t* indices,
                             std::uint32_t indexCount);
    // Room for the copies, contents unset; false (nothing kept) when the counts give a block past
    // 65,535 bytes, either count is 0, the index count is not a multiple of 3, or an allocation
    // fails. Call once.
    bool allocate(std::uint32_t vertexCount, std::uint32_t indexCount);
    // isInputValid, then allocate and copy x, y, z of each vertex (w 0) and the indices.
    bool copyInput(const Vector4* vertices, std::uint32_t vertexCount, const std::uint16_t* indices,
                   std::uint32_t indexCount);

    // Away from the origin, the mean of the vertices becomes the centre and is subtracted from
    // every vertex; otherwise the centre is the origin.
    void centre();
    // For every sampled direction, its support vertex into the list of the direction's octant.
    bool buildSupportLists();
    // For every sampled direction, addFaceHits.
    bool buildFaceLists();
    // Into the list of d's octant: every face whose plane does not face away from d and that the
    // ray from the origin along d crosses, and every face that a facing-feature query along d
    // takes as a new best face or a tie. False when a list could not grow.
    bool addFaceHits(const Vector4& d);
    // The block behind a data head (tag 28, alignment 16) with one reference; null when it would
    // pass 65,535 bytes or the allocation fails.
    CCollisionPolyhedronData* serialize() const;

    // Calls visit(d) for each sampled direction in order.
    template <class Visit>
    static void forEachSampleDirection(Visit&& visit);

    Vector4* vertices() { return m_vertices; }
    const Vector4* vertices() const { return m_vertices; }
    std::uint16_t* indices() { return m_indices; }
    const std::uint16_t* indices() const { return m_indices; }
    std::uint32_t vertexCount() const { return m_vertexCount; }
    std::uint32_t indexCount() const { return m_indexCount; }
    const Vector4& centrePoint() const { return m_centre; }
    const CCollisionIndexList& supportList(int octant) const { return m_supportLists[octant & 7]; }
    const CCollisionIndexList& faceList(int octant) const { return m_faceLists[octant & 7]; }

private:
    IMemoryAllocator* m_allocator;
    Vector4* m_vertices = nullptr;
    std::uint16_t* m_indices = nullptr;
    std::uint32_t m_vertexCount = 0;
    std::uint32_t m_indexCount = 0;
    CCollisionIndexList m_supportLists[8];
    CCollisionIndexList m_faceLists[8];
    Vector4 m_centre{0, 0, 0, 0};
};

template <class Visit>
void CCollisionPolyhedronBuilder::forEachSampleDirection(Visit&& visit) {
    for (float a = 0.0f; a < kFullTurn; a = a + kAngleStep) {
        const float ca = fastCos(a);
        const float sa = fastSin(a);
        for (float b = 0.0f; b < kFullTurn; b = b + kAngleStep) {
            const float cb = fastCos(b);
            const Vector4 d{ca * cb, fastSin(b), sa * cb, 0.0f};
            visit(d);
        }
    }
}

// Polyhedron data over vertices (x, y, z read from records of four floats) and triangles (three
// indices each), with one reference; null on refused input or a failed allocation.
CCollisionPolyhedronData* buildCollisionPolyhedronData(
    IMemoryAllocator* allocator, const Vector4* vertices, std::uint32_t vertexCount,
    const std::uint16_t* indices, std::uint32_t indexCount, bool buildOctantLists);

// An upright prism of sides faces about the y axis: vertex 2i on the top rim (y = halfHeight) and
// 2i + 1 below it, at angle 2 pi i / sides from +x towards +z; each side two triangles, each cap
// a fan from vertex 0 or 1; 2 sides vertices and 12 sides - 12 indices. Allocator null: the
// graphics system's. Null for fewer than 3 sides, a block past 65,535 bytes or a failed
// allocation.
CCollisionPolyhedronData* createCollisionPrismData(std::uint32_t sides, float radius,
                                                   float halfHeight, IMemoryAllocator* allocator,
                                                   bool buildOctantLists);

}  // namespace mgfx
