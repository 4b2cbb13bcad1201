// Closest points between a convex query shape and a triangle-mesh instance, and the pieces the
// query is made of: the accumulator, the per-triangle step and the leaf pass.
//
// Shapes: box, bounds (as a box), capsule, cylinder, polyhedron, segment, sphere, triangle.
// The query answers true with the two nearest points (world space, w 1) when the shape and the
// mesh are apart, false when the shape touches or cuts any triangle (outputs then unwritten).
// Everything lives on the caller's stack; the mesh is only read, so any thread may query.
#pragma once

#include <cfloat>
#include <cstdint>

#include "gfx/collision/shape/collision_shape.h"

namespace mgfx {

class CCollisionMeshData;
struct SCollisionConvex;
struct SCollisionMeshInstance;
struct SCollisionMeshNode;

// The nearest pair found so far in the mesh frame and its squared distance (FLT_MAX before
// any triangle). Shape is the mesh-frame shape type (bounds are boxes there).
template <class Shape>
struct SMeshClosestResult {
    Vector4 pointShape{0, 0, 0, 0};
    Vector4 pointMesh{0, 0, 0, 0};
    float best = FLT_MAX;
    const Shape* shape = nullptr;

    explicit SMeshClosestResult(const Shape& queryShape) : shape(&queryShape) {}
};

// The closest-point routine of one shape against one triangle: false when they overlap, else
// true with the point on the shape and the point on the triangle.
bool meshTriangleClosest(Vector4& onShape, Vector4& onTriangle, const SCollisionBox& shape,
                         const SCollisionTriangle& triangle);
bool meshTriangleClosest(Vector4& onShape, Vector4& onTriangle, const SCollisionCapsule& shape,
                         const SCollisionTriangle& triangle);
bool meshTriangleClosest(Vector4& onShape, Vector4& onTriangle, const SCollisionCylinder& shape,
                         const SCollisionTriangle& triangle);
bool meshTriangleClosest(Vector4& onShape, Vector4& onTriangle, const SCollisionConvex& shape,
                         const SCollisionTriangle& triangle);
bool meshTriangleClosest(Vector4& onShape, Vector4& onTriangle, const SCollisionSegment& shape,
                         const SCollisionTriangle& triangle);
bool meshTriangleClosest(Vector4& onShape, Vector4& onTriangle, const SCollisionSphere& shape,
                         const SCollisionTriangle& triangle);
bool meshTriangleClosest(Vector4& onShape, Vector4& onTriangle, const SCollisionTriangle& shape,
                         const SCollisionTriangle& triangle);

// One triangle into the accumulator: true when it overlaps the shape (accumulator untouched);
// else the pair is kept when strictly nearer than the best so far.
template <class Shape>
bool meshClosestStep(SMeshClosestResult<Shape>& result, const SCollisionTriangle& triangle);

// The leaf pass (a free function over the data): each triangle of the leaf in order through
// meshClosestStep; true at the first overlap, the rest untested. tested, when given, is
// increased by the number of triangles handed to the step.
template <class Shape>
bool visitLeafClosest(const CCollisionMeshData& data, SMeshClosestResult<Shape>& result,
                      const SCollisionMeshNode& leaf, bool flip, std::uint32_t* tested = nullptr);

bool closestPointsToMesh(Vector4& pointOnShape, Vector4& pointOnMesh, const SCollisionBox& shape,
                         const SCollisionMeshInstance& mesh);
bool closestPointsToMesh(Vector4& pointOnShape, Vector4& pointOnMesh, const SCollisionAABB& shape,
                         const SCollisionMeshInstance& mesh);
bool closestPointsToMesh(Vector4& pointOnShape, Vector4& pointOnMesh,
                         const SCollisionCapsule& shape, const SCollisionMeshInstance& mesh);
bool closestPointsToMesh(Vector4& pointOnShape, Vector4& pointOnMesh,
                         const SCollisionCylinder& shape, const SCollisionMeshInstance& mesh);
bool closestPointsToMesh(Vector4& pointOnShape, Vector4& pointOnMesh, const SCollisionConvex& shape,
                         const SCollisionMeshInstance& mesh);
bool closestPointsToMesh(Vector4& pointOnShape, Vector4& pointOnMesh,
                         const SCollisionSegment& shape, const SCollisionMeshInstance& mesh);
bool closestPointsToMesh(Vector4& pointOnShape, Vector4& pointOnMesh, const SCollisionSphere& shape,
                         const SCollisionMeshInstance& mesh);
bool closestPointsToMesh(Vector4& pointOnShape, Vector4& pointOnMesh,
                         const SCollisionTriangle& shape, const SCollisionMeshInstance& mesh);

// Mesh first: the same query, the first output the mesh's point.
bool closestPointsToMesh(Vector4& pointOnMesh, Vector4& pointOnShape,
                         const SCollisionMeshInstance& mesh, const SCollisionBox& shape);
bool closestPointsToMesh(Vector4& pointOnMesh, Vector4& pointOnShape,
                         const SCollisionMeshInstance& mesh, const SCollisionAABB& shape);
bool closestPointsToMesh(Vector4& pointOnMesh, Vector4& pointOnShape,
                         const SCollisionMeshInstance& mesh, const SCollisionCapsule& shape);
bool closestPointsToMesh(Vector4& pointOnMesh, Vector4& pointOnShape,
                         const SCollisionMeshInstance& mesh, const SCollisionCylinder& shape);
bool closestPointsToMesh(Vector4& pointOnMesh, Vector4& pointOnShape,
                         const SCollisionMeshInstance& mesh, const SCollisionConvex& shape);
bool closestPointsToMesh(Vector4& pointOnMesh, Vector4& pointOnShape,
                         const SCollisionMeshInstance& mesh, const SCollisionSegment& shape);
bool closestPointsToMesh(Vector4& pointOnMesh, Vector4& pointOnShape,
                         const SCollisionMeshInstance& mesh, const SCollisionSphere& shape);
bool closestPointsToMesh(Vector4& pointOnMesh, Vector4& pointOnShape,
                         const SCollisionMeshInstance& mesh, const SCollisionTriangle& shape);

}  // namespace mgfx
