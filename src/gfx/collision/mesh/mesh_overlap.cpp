// The mesh overlap query: leaf pass and the recursive walk that stops at the first hit.
#include "gfx/collision/mesh/mesh_overlap.h"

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

// Answers with a plain yes or no whether a world-space query shape touches a mesh instance. The
// shape is turned into the mesh frame once, the tree walk hands over leaves, and visitLeafOverlap
// runs their triangles through whichever meshTriangleOverlap overload fits the turned shape. The
// first touching triangle returns true through the leaf pass and the walk callback, and a hit flag
// set on the way carries the answer out. The plain and counted entry points share this path and
// differ only in the counter pointer they pass.
bool meshTriangleOverlap(const SCollisionBox& shape, const SCollisionTriangle& triangle) {
    return overlapBoxTriangle(shape, triangle);
}
bool meshTriangleOverlap(const SCollisionCapsule& shape, const SCollisionTriangle& triangle) {
    return overlapCapsuleTriangle(shape, triangle);
}
bool meshTriangleOverlap(const SCollisionCylinder& shape, const SCollisionTriangle& triangle) {
    return overlapCylinderTriangle(shape, triangle);
}
bool meshTriangleOverlap(const SCollisionConvex& shape, const SCollisionTriangle& triangle) {
    return overlapPolyhedronTriangle(shape, triangle);
}
bool meshTriangleOverlap(const SCollisionSegment& shape, const SCollisionTriangle& triangle) {
    return overlapSegmentTriangle(shape, triangle);
}
bool meshTriangleOverlap(const SCollisionSphere& shape, const SCollisionTriangle& triangle) {
    return overlapSphereTriangle(shape, triangle);
}
bool meshTriangleOverlap(const SCollisionTriangle& shape, const SCollisionTriangle& triangle) {
    return overlapTriangleTriangle(shape, triangle);
}

// The body lives only in this source file, so each shape needs its explicit instantiation at the
// bottom. A new shape also needs a meshTriangleOverlap overload for the lambda to compile.
template <class Shape>
bool visitLeafOverlap(const CCollisionMeshData& data, const SMeshOverlapQuery<Shape>& query,
                      const SCollisionMeshNode& leaf, bool flip, std::uint32_t* tested) {
    return visitMeshLeaf(
        data, leaf, flip,
        [&](const SCollisionTriangle& triangle, const std::uint16_t*, std::uint32_t) {
            // Counted before the test, so the touching triangle is included: a leaf whose third
            // triangle is the first to touch adds 3.
            if (tested != nullptr) ++*tested;
            return meshTriangleOverlap(query.shape, triangle);
        });
}

namespace {

template <class World>
bool meshOverlapQuery(const World& world, const SCollisionMeshInstance& mesh,
                      std::uint32_t* tested) {
    const SMeshQueryFrame frame(mesh);
    using Shape = std::remove_const_t<decltype(frame.toMesh(world))>;
    // Shape is whatever toMesh returns, which can differ from World: bounds come back as a box, so
    // no bounds overload of meshTriangleOverlap is needed.
    SMeshOverlapQuery<Shape> query{frame.toMesh(world)};
    const CCollisionMeshData& data = *mesh.meshData;
    walkMeshFromRoot(mesh, query.shape, true, [&](const SCollisionMeshNode& leaf, bool flip) {
        // False lets the walk go on to the next leaf; true ends it.
        if (!visitLeafOverlap(data, query, leaf, flip, tested)) return false;
        query.hit = 1;
        return true;
    });
    // The walk's own result is not used; the flag is still 0 when no leaf reported a touch.
    return query.hit != 0;
}

}  // namespace

// Adds to the caller's count without resetting it, so one counter can total several queries.
template <class World>
bool overlapsMeshCounted(const World& shape, const SCollisionMeshInstance& mesh,
                         std::uint32_t& tested) {
    return meshOverlapQuery(shape, mesh, &tested);
}

// Each use emits both argument orders over the same query, plus the counted instantiation that
// other source files link against.
#define Z64_MESH_OVERLAP_VARIANT(World)                                                   \
    bool overlapsMesh(const World& shape, const SCollisionMeshInstance& mesh) {           \
        return meshOverlapQuery(shape, mesh, nullptr);                                    \
    }                                                                                     \
    bool overlapsMesh(const SCollisionMeshInstance& mesh, const World& shape) {           \
        return meshOverlapQuery(shape, mesh, nullptr);                                    \
    }                                                                                     \
    template bool overlapsMeshCounted<World>(const World&, const SCollisionMeshInstance&, \
                                             std::uint32_t&);

// Eight world shapes here against seven in the leaf instantiations below, because bounds are
// already a box when a leaf is visited.
Z64_MESH_OVERLAP_VARIANT(SCollisionBox)
Z64_MESH_OVERLAP_VARIANT(SCollisionAABB)
Z64_MESH_OVERLAP_VARIANT(SCollisionCapsule)
Z64_MESH_OVERLAP_VARIANT(SCollisionCylinder)
Z64_MESH_OVERLAP_VARIANT(SCollisionConvex)
Z64_MESH_OVERLAP_VARIANT(SCollisionSegment)
Z64_MESH_OVERLAP_VARIANT(SCollisionSphere)
Z64_MESH_OVERLAP_VARIANT(SCollisionTriangle)
#undef Z64_MESH_OVERLAP_VARIANT

#define Z64_MESH_OVERLAP_SHAPE(Shape)                                      \
    template bool visitLeafOverlap<Shape>(const CCollisionMeshData&,       \
                                          const SMeshOverlapQuery<Shape>&, \
                                          const SCollisionMeshNode&, bool, std::uint32_t*);

Z64_MESH_OVERLAP_SHAPE(SCollisionBox)
Z64_MESH_OVERLAP_SHAPE(SCollisionCapsule)
Z64_MESH_OVERLAP_SHAPE(SCollisionCylinder)
Z64_MESH_OVERLAP_SHAPE(SCollisionConvex)
Z64_MESH_OVERLAP_SHAPE(SCollisionSegment)
Z64_MESH_OVERLAP_SHAPE(SCollisionSphere)
Z64_MESH_OVERLAP_SHAPE(SCollisionTriangle)
#undef Z64_MESH_OVERLAP_SHAPE

}  // namespace mgfx
