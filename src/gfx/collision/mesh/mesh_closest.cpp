// The mesh closest-point query: leaf pass, best-first descent and the world-space answer.
#include "gfx/collision/mesh/mesh_closest.h"

#include <type_traits>

#include "gfx/collision/convex/collision_convex.h"
#include "gfx/collision/convex/collision_support_shape.h"
#include "gfx/collision/convex/polyhedron_pair.h"
#include "gfx/collision/mesh/mesh_query.h"
#include "gfx/collision/pair/box_triangle.h"
#include "gfx/collision/pair/capsule_pair.h"
#include "gfx/collision/pair/segment_triangle.h"
#include "gfx/collision/pair/sphere_pair.h"
#include "gfx/collision/pair/triangle_pair.h"

namespace mgfx {

// Finds the nearest points of a shape and a mesh by moving the shape into the mesh frame,
// searching the box tree and moving the winning pair back to world space. The search calls a leaf
// callback, which passes each triangle to the step, and the step picks the pair routine through
// the meshTriangleClosest overloads. The meaning of true changes on the way: the pair routines and
// the public queries return true for apart, while the step, the leaf pass and the leaf callback
// return true for an overlap, which ends the work early.
bool meshTriangleClosest(Vector4& onShape, Vector4& onTriangle, const SCollisionBox& shape,
                         const SCollisionTriangle& triangle) {
    return separationBoxTriangle(onShape, onTriangle, shape, triangle);
}
bool meshTriangleClosest(Vector4& onShape, Vector4& onTriangle, const SCollisionCapsule& shape,
                         const SCollisionTriangle& triangle) {
    return separationCapsuleTriangle(onShape, onTriangle, shape, triangle);
}
bool meshTriangleClosest(Vector4& onShape, Vector4& onTriangle, const SCollisionCylinder& shape,
                         const SCollisionTriangle& triangle) {
    return separationCylinderTriangle(onShape, onTriangle, shape, triangle);
}
bool meshTriangleClosest(Vector4& onShape, Vector4& onTriangle, const SCollisionConvex& shape,
                         const SCollisionTriangle& triangle) {
    return closestPointsPolyhedronTriangle(onShape, onTriangle, shape, triangle);
}
bool meshTriangleClosest(Vector4& onShape, Vector4& onTriangle, const SCollisionSegment& shape,
                         const SCollisionTriangle& triangle) {
    return separationSegmentTriangle(onShape, onTriangle, shape, triangle);
}
bool meshTriangleClosest(Vector4& onShape, Vector4& onTriangle, const SCollisionSphere& shape,
                         const SCollisionTriangle& triangle) {
    return separationSphereTriangle(onShape, onTriangle, shape, triangle);
}
// Both arguments have the same type here, so order matters: the query triangle comes first and the
// mesh's second, matching the two outputs.
bool meshTriangleClosest(Vector4& onShape, Vector4& onTriangle, const SCollisionTriangle& shape,
                         const SCollisionTriangle& triangle) {
    return separationTriangleTriangle(onShape, onTriangle, shape, triangle);
}

template <class Shape>
bool meshClosestStep(SMeshClosestResult<Shape>& result, const SCollisionTriangle& triangle) {
    Vector4 onShape{0, 0, 0, 0};
    Vector4 onTriangle{0, 0, 0, 0};
    // The pair routine's false (overlap) becomes true (stop), and the accumulator keeps what
    // earlier triangles left in it.
    if (!meshTriangleClosest(onShape, onTriangle, *result.shape, triangle)) return true;
    const float dx = onShape.x - onTriangle.x;
    const float dy = onShape.y - onTriangle.y;
    const float dz = onShape.z - onTriangle.z;
    // Squared distance orders pairs just as distance does, without a root; w takes no part.
    // Offsets 1, 2, 2 give 9.
    const float d = dx * dx + dy * dy + dz * dz;
    // Strictly nearer, so squared distances 9, 4, 4 keep the second pair and the first of equals
    // wins.
    if (d < result.best) {
        result.best = d;
        result.pointShape = onShape;
        result.pointMesh = onTriangle;
    }
    return false;
}

template <class Shape>
bool visitLeafClosest(const CCollisionMeshData& data, SMeshClosestResult<Shape>& result,
                      const SCollisionMeshNode& leaf, bool flip, std::uint32_t* tested) {
    return visitMeshLeaf(
        data, leaf, flip,
        [&](const SCollisionTriangle& triangle, const std::uint16_t*, std::uint32_t) {
            // Counted before the step, so the overlapping triangle is included: an overlap at
            // position 2 adds 3. The caller sets the starting value, as nothing here resets it.
            if (tested != nullptr) ++*tested;
            return meshClosestStep(result, triangle);
        });
}

namespace {

// The query over a world-space shape: moved into the mesh frame, answered there, the points
// brought back.
template <class World>
bool meshClosestQuery(Vector4& pointOnShape, Vector4& pointOnMesh, const World& world,
                      const SCollisionMeshInstance& mesh) {
    const SMeshQueryFrame frame(mesh);
    // This local must outlive the search, because each leaf's accumulator holds a pointer to it.
    const auto shape = frame.toMesh(world);
    using Shape = std::remove_const_t<decltype(shape)>;
    const CCollisionMeshData& data = *mesh.meshData;
    const bool flip = mesh.flipWinding != 0;
    const auto leaf = [&](const SCollisionMeshNode& node, SMeshClosestCandidate& candidate) {
        // A new accumulator for each leaf, so the candidate reports that leaf's own nearest pair
        // and the choice between leaves is left to findClosestInMesh.
        SMeshClosestResult<Shape> result(shape);
        if (visitLeafClosest(data, result, node, flip)) return true;
        // Measured in the mesh frame and used only for ranking. In an instance scaled by 2.5, a
        // value of 4 is a mesh distance of 2 but a world distance of 5.
        candidate.distanceSquared = result.best;
        candidate.pointShape = result.pointShape;
        candidate.pointMesh = result.pointMesh;
        return false;
    };
    SMeshClosestCandidate found;
    // Leaving here before the outputs are assigned is what keeps them unwritten on an overlap.
    if (!findClosestInMesh(found, mesh, shape, leaf)) return false;
    pointOnShape = frame.toWorld(found.pointShape);
    pointOnMesh = frame.toWorld(found.pointMesh);
    return true;
}

}  // namespace

// Defines both argument orders for one world shape. The mesh-first form names its outputs the
// other way round and passes them on by name, so each point still lands in the right place.
#define Z64_MESH_CLOSEST_VARIANT(World)                                                       \
    bool closestPointsToMesh(Vector4& pointOnShape, Vector4& pointOnMesh, const World& shape, \
                             const SCollisionMeshInstance& mesh) {                            \
        return meshClosestQuery(pointOnShape, pointOnMesh, shape, mesh);                      \
    }                                                                                         \
    bool closestPointsToMesh(Vector4& pointOnMesh, Vector4& pointOnShape,                     \
                             const SCollisionMeshInstance& mesh, const World& shape) {        \
        return meshClosestQuery(pointOnShape, pointOnMesh, shape, mesh);                      \
    }

// Bounds appear in this list but not among the instantiations below, because toMesh turns them
// into a box and they share the box's step and leaf pass.
Z64_MESH_CLOSEST_VARIANT(SCollisionBox)
Z64_MESH_CLOSEST_VARIANT(SCollisionAABB)
Z64_MESH_CLOSEST_VARIANT(SCollisionCapsule)
Z64_MESH_CLOSEST_VARIANT(SCollisionCylinder)
Z64_MESH_CLOSEST_VARIANT(SCollisionConvex)
Z64_MESH_CLOSEST_VARIANT(SCollisionSegment)
Z64_MESH_CLOSEST_VARIANT(SCollisionSphere)
Z64_MESH_CLOSEST_VARIANT(SCollisionTriangle)
#undef Z64_MESH_CLOSEST_VARIANT

#define Z64_MESH_CLOSEST_SHAPE(Shape)                                                            \
    template bool meshClosestStep<Shape>(SMeshClosestResult<Shape>&, const SCollisionTriangle&); \
    template bool visitLeafClosest<Shape>(const CCollisionMeshData&, SMeshClosestResult<Shape>&, \
                                          const SCollisionMeshNode&, bool, std::uint32_t*);

Z64_MESH_CLOSEST_SHAPE(SCollisionBox)
Z64_MESH_CLOSEST_SHAPE(SCollisionCapsule)
Z64_MESH_CLOSEST_SHAPE(SCollisionCylinder)
Z64_MESH_CLOSEST_SHAPE(SCollisionConvex)
Z64_MESH_CLOSEST_SHAPE(SCollisionSegment)
Z64_MESH_CLOSEST_SHAPE(SCollisionSphere)
Z64_MESH_CLOSEST_SHAPE(SCollisionTriangle)
#undef Z64_MESH_CLOSEST_SHAPE

}  // namespace mgfx
