// Whether a convex query shape touches any triangle of a triangle-mesh instance, stopping at
// the first touching triangle; no points are computed.
//
// Shapes: box, bounds (as a box), capsule, cylinder, polyhedron, segment, sphere, triangle.
// Everything lives on the caller's stack; the mesh is only read, so any thread may query.
#pragma once

#include <cstdint>

#include "gfx/collision/shape/collision_shape.h"

namespace mgfx {

class CCollisionMeshData;
struct SCollisionConvex;
struct SCollisionMeshInstance;
struct SCollisionMeshNode;

// The query shape in the mesh frame and the hit flag, cleared when the record is built.
template <class Shape>
struct SMeshOverlapQuery {
    Shape shape;
    std::uint8_t hit = 0;
};

// The overlap routine of one shape against one triangle.
bool meshTriangleOverlap(const SCollisionBox& shape, const SCollisionTriangle& triangle);
bool meshTriangleOverlap(const SCollisionCapsule& shape, const SCollisionTriangle& triangle);
bool meshTriangleOverlap(const SCollisionCylinder& shape, const SCollisionTriangle& triangle);
bool meshTriangleOverlap(const SCollisionConvex& shape, const SCollisionTriangle& triangle);
bool meshTriangleOverlap(const SCollisionSegment& shape, const SCollisionTriangle& triangle);
bool meshTriangleOverlap(const SCollisionSphere& shape, const SCollisionTriangle& triangle);
bool meshTriangleOverlap(const SCollisionTriangle& shape, const SCollisionTriangle& triangle);

// The leaf pass (a free function over the data): true at the first triangle of the leaf that
// overlaps the shape, the rest untested. tested, when given, is increased by the number of
// triangles tested.
template <class Shape>
bool visitLeafOverlap(const CCollisionMeshData& data, const SMeshOverlapQuery<Shape>& query,
                      const SCollisionMeshNode& leaf, bool flip, std::uint32_t* tested = nullptr);

bool overlapsMesh(const SCollisionBox& shape, const SCollisionMeshInstance& mesh);
bool overlapsMesh(const SCollisionAABB& shape, const SCollisionMeshInstance& mesh);
bool overlapsMesh(const SCollisionCapsule& shape, const SCollisionMeshInstance& mesh);
bool overlapsMesh(const SCollisionCylinder& shape, const SCollisionMeshInstance& mesh);
bool overlapsMesh(const SCollisionConvex& shape, const SCollisionMeshInstance& mesh);
bool overlapsMesh(const SCollisionSegment& shape, const SCollisionMeshInstance& mesh);
bool overlapsMesh(const SCollisionSphere& shape, const SCollisionMeshInstance& mesh);
bool overlapsMesh(const SCollisionTriangle& shape, const SCollisionMeshInstance& mesh);

// Mesh first: the same answer.
bool overlapsMesh(const SCollisionMeshInstance& mesh, const SCollisionBox& shape);
bool overlapsMesh(const SCollisionMeshInstance& mesh, const SCollisionAABB& shape);
bool overlapsMesh(const SCollisionMeshInstance& mesh, const SCollisionCapsule& shape);
bool overlapsMesh(const SCollisionMeshInstance& mesh, const SCollisionCylinder& shape);
bool overlapsMesh(const SCollisionMeshInstance& mesh, const SCollisionConvex& shape);
bool overlapsMesh(const SCollisionMeshInstance& mesh, const SCollisionSegment& shape);
bool overlapsMesh(const SCollisionMeshInstance& mesh, const SCollisionSphere& shape);
bool overlapsMesh(const SCollisionMeshInstance& mesh, const SCollisionTriangle& shape);

// overlapsMesh that also adds to tested the number of triangles it tested; World is one of the
// eight world-space shape types above.
template <class World>
bool overlapsMeshCounted(const World& shape, const SCollisionMeshInstance& mesh,
                         std::uint32_t& tested);

}  // namespace mgfx
