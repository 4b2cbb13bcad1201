// Penetration of a convex shape into a triangle mesh: every penetrated triangle adds its pair of
// deepest points to a fixed list, and the list is merged into one direction, depth and point pair.
//
// computeMeshPenetration answers true when the shape cuts into the mesh, with the point on the
// shape and the point on the mesh in world space (w 1) and, when asked, the unit normal (w 0)
// from the shape towards the mesh. False leaves every output untouched. The mesh-first forms
// exchange the two points and negate the normal. Everything lives on the caller's stack; the
// mesh is only read, so any thread may query.
#pragma once

#include <cstdint>

#include "gfx/collision/mesh/mesh_query.h"
#include "gfx/collision/shape/collision_shape.h"

namespace mgfx {

struct SCollisionConvex;

// One penetrated triangle as its leaf built it (mesh frame), the point on the query shape and
// the point on the triangle (both stored with w 0).
struct SMeshPenetrationEntry {
    SCollisionTriangle triangle;
    Vector4 pointShape{0, 0, 0, 0};
    Vector4 pointTriangle{0, 0, 0, 0};
};

// 64 entries; once full, every further entry overwrites the last one and the count stays 64.
class CMeshPenetrationList {
public:
    static constexpr std::uint32_t kCapacity = 64;

    void add(const SCollisionTriangle& triangle, const Vector4& pointShape,
             const Vector4& pointTriangle) {
        if (m_count < kCapacity) ++m_count;
        SMeshPenetrationEntry& e = m_entries[m_count - 1];
        e.triangle = triangle;
        e.pointShape = Vector4{pointShape.x, pointShape.y, pointShape.z, 0.0f};
        e.pointTriangle = Vector4{pointTriangle.x, pointTriangle.y, pointTriangle.z, 0.0f};
    }
    std::uint32_t count() const { return m_count; }
    bool empty() const { return m_count == 0; }
    const SMeshPenetrationEntry& entry(std::uint32_t i) const { return m_entries[i]; }
    // The entry at count - 1 (entry 0 of an empty list).
    const SMeshPenetrationEntry& last() const { return m_entries[m_count > 0 ? m_count - 1 : 0]; }

private:
    SMeshPenetrationEntry m_entries[kCapacity];
    std::uint32_t m_count = 0;
};

// The query record: the resolved points (mesh frame), the query shape in the mesh frame, the
// entries and the instance whose matrix turns the results into world space.
template <class Shape>
struct CMeshPenetrationCollector {
    Vector4 pointShape{0, 0, 0, 0};
    Vector4 pointMesh{0, 0, 0, 0};
    Shape shape{};
    CMeshPenetrationList list;
    const SCollisionMeshInstance* instance = nullptr;
};

template <class Shape>
using SMeshPenetrationLeaf = SMeshLeafContext<Shape, CMeshPenetrationList>;

// ---- the steps, instantiated for every mesh-frame query shape (the bounds are a box there)
// The per-triangle step (always false: the walk never stops): the shape's penetration routine
// against the triangle; on a face contact (the plane normal within 0.0011920929 of the unit
// direction from the shape's point to the triangle's point on every axis) the points come from
// the routine against the triangle's plane instead. A penetrated triangle adds one entry.
template <class Shape>
bool meshTrianglePenetrationTest(SMeshPenetrationLeaf<Shape>& leaf,
                                 const SCollisionTriangle& triangle);

// The leaf visitor: every triangle of the leaf through the step; always false.
template <class Shape>
bool visitLeafPenetration(const CCollisionMeshData& data, SMeshPenetrationLeaf<Shape>& leaf,
                          const SCollisionMeshNode& node, bool flip);

// The resolution: merges the entries into one direction u: the plane normals weighted by each
// pair's distance (N), bent towards the summed separations (D) when the two agree (cosine 0.3
// or more), D when N cancels out. False when the list is empty or no direction can be formed.
// True with both points written into the record (mesh frame) and, when normal is given, -u
// turned by the instance matrix and normalised (w 0). The instance is read only for the normal.
template <class Shape>
bool resolveMeshPenetration(CMeshPenetrationCollector<Shape>& collector, Vector4* normal);

// The record's two points with w 1, each times matrix (all four columns).
template <class Shape>
void meshPenetrationToWorld(const CMeshPenetrationCollector<Shape>& collector, Vector4& pointShape,
                            Vector4& pointMesh, const Matrix4& matrix) {
    const Vector4& s = collector.pointShape;
    const Vector4& m = collector.pointMesh;
    pointShape = matrix.transform(Vector4{s.x, s.y, s.z, 1.0f});
    pointMesh = matrix.transform(Vector4{m.x, m.y, m.z, 1.0f});
}

// ---- the query, shape first (the bounds are answered as the box they span)
bool computeMeshPenetration(Vector4& pointShape, Vector4& pointMesh, const SCollisionBox& shape,
                            const SCollisionMeshInstance& mesh, Vector4* normal);
bool computeMeshPenetration(Vector4& pointShape, Vector4& pointMesh, const SCollisionAABB& shape,
                            const SCollisionMeshInstance& mesh, Vector4* normal);
bool computeMeshPenetration(Vector4& pointShape, Vector4& pointMesh, const SCollisionCapsule& shape,
                            const SCollisionMeshInstance& mesh, Vector4* normal);
bool computeMeshPenetration(Vector4& pointShape, Vector4& pointMesh,
                            const SCollisionCylinder& shape, const SCollisionMeshInstance& mesh,
                            Vector4* normal);
bool computeMeshPenetration(Vector4& pointShape, Vector4& pointMesh, const SCollisionConvex& shape,
                            const SCollisionMeshInstance& mesh, Vector4* normal);
bool computeMeshPenetration(Vector4& pointShape, Vector4& pointMesh, const SCollisionSegment& shape,
                            const SCollisionMeshInstance& mesh, Vector4* normal);
bool computeMeshPenetration(Vector4& pointShape, Vector4& pointMesh, const SCollisionSphere& shape,
                            const SCollisionMeshInstance& mesh, Vector4* normal);
bool computeMeshPenetration(Vector4& pointShape, Vector4& pointMesh,
                            const SCollisionTriangle& shape, const SCollisionMeshInstance& mesh,
                            Vector4* normal);

// ---- mesh first: the points exchanged, the normal (when given and true) negated
bool computeMeshPenetration(Vector4& pointMesh, Vector4& pointShape,
                            const SCollisionMeshInstance& mesh, const SCollisionBox& shape,
                            Vector4* normal);
bool computeMeshPenetration(Vector4& pointMesh, Vector4& pointShape,
                            const SCollisionMeshInstance& mesh, const SCollisionAABB& shape,
                            Vector4* normal);
bool computeMeshPenetration(Vector4& pointMesh, Vector4& pointShape,
                            const SCollisionMeshInstance& mesh, const SCollisionCapsule& shape,
                            Vector4* normal);
bool computeMeshPenetration(Vector4& pointMesh, Vector4& pointShape,
                            const SCollisionMeshInstance& mesh, const SCollisionCylinder& shape,
                            Vector4* normal);
bool computeMeshPenetration(Vector4& pointMesh, Vector4& pointShape,
                            const SCollisionMeshInstance& mesh, const SCollisionConvex& shape,
                            Vector4* normal);
bool computeMeshPenetration(Vector4& pointMesh, Vector4& pointShape,
                            const SCollisionMeshInstance& mesh, const SCollisionSegment& shape,
                            Vector4* normal);
bool computeMeshPenetration(Vector4& pointMesh, Vector4& pointShape,
                            const SCollisionMeshInstance& mesh, const SCollisionSphere& shape,
                            Vector4* normal);
bool computeMeshPenetration(Vector4& pointMesh, Vector4& pointShape,
                            const SCollisionMeshInstance& mesh, const SCollisionTriangle& shape,
                            Vector4* normal);

}  // namespace mgfx
