// What the mesh queries share: the query shape moved into a mesh instance's frame, the leaf
// visit that assembles triangles one at a time, the node tests and reach per shape, each shape's
// penetration of a triangle or a plane, the best-first closest-point descent and the recursive
// walk over the bounding-box tree.
//
// Query shapes: box, bounds (turned into a box in world space first), capsule, cylinder,
// polyhedron, segment, sphere, triangle. Everything lives on the caller's stack; the mesh data
// is only read, so any number of threads may query one mesh at once. The walks rely on the
// mesh validation (at most 8 children, no cycles, depth at most 64).
#pragma once

#include <cstdint>

#include "gfx/collision/mesh/collision_mesh_data.h"
#include "gfx/collision/mesh/collision_mesh_instance.h"
#include "gfx/collision/shape/collision_shape.h"

namespace mgfx {

struct SCollisionConvex;

inline constexpr float kMeshQueryFar = 3.4028235e38f;
inline constexpr std::uint32_t kMeshMaxChildren = 8;

// ---- the query frame
// The inverse instance matrix and the scale (length of its first column), made once per query.
struct SMeshQueryFrame {
    Matrix4 inverse;
    float scale = 1.0f;
    const SCollisionMeshInstance* instance = nullptr;

    // Keeps a pointer to mesh, which must outlive the frame (no temporaries).
    explicit SMeshQueryFrame(const SCollisionMeshInstance& mesh);
    explicit SMeshQueryFrame(SCollisionMeshInstance&&) = delete;
    // Copies of the shape in the mesh frame: centres and points as points, axes as directions
    // renormalised, lengths times the scale; the triangle's plane recomputed; the polyhedron's
    // matrix times the inverse, its stored bounds kept.
    SCollisionBox toMesh(const SCollisionBox& box) const;
    SCollisionBox toMesh(const SCollisionAABB& bounds) const;  // as a box
    SCollisionCapsule toMesh(const SCollisionCapsule& capsule) const;
    SCollisionCylinder toMesh(const SCollisionCylinder& cylinder) const;
    SCollisionConvex toMesh(const SCollisionConvex& polyhedron) const;
    SCollisionSegment toMesh(const SCollisionSegment& segment) const;  // points with w 0
    SCollisionSphere toMesh(const SCollisionSphere& sphere) const;
    SCollisionTriangle toMesh(const SCollisionTriangle& triangle) const;
    // A mesh-frame point to world space: w 1, times the instance matrix (all four columns).
    Vector4 toWorld(const Vector4& point) const;
};

// The bounds as a box: identity axes, the mid point, half extents upper corner minus centre.
SCollisionBox meshBoundsToBox(const SCollisionAABB& bounds);

// ---- node tests and reach, per shape (in the mesh frame)
// Bounds against the node box: the contact-buffer walks, whose query is its bounds.
bool meshNodeOverlap(const SCollisionAABB& shape, const SCollisionAABB& bounds);
bool meshNodeOverlap(const SCollisionBox& shape, const SCollisionAABB& bounds);
bool meshNodeOverlap(const SCollisionCapsule& shape, const SCollisionAABB& bounds);
bool meshNodeOverlap(const SCollisionCylinder& shape, const SCollisionAABB& bounds);
bool meshNodeOverlap(const SCollisionConvex& shape, const SCollisionAABB& bounds);
bool meshNodeOverlap(const SCollisionSegment& shape, const SCollisionAABB& bounds);
bool meshNodeOverlap(const SCollisionSphere& shape, const SCollisionAABB& bounds);
bool meshNodeOverlap(const SCollisionTriangle& shape, const SCollisionAABB& bounds);
// True with the closest points (on the shape, on the bounds) when the two are apart; false
// when the shape reaches into the bounds (the points are then not meaningful).
bool meshNodeClosest(Vector4& onShape, Vector4& onBounds, const SCollisionBox& shape,
                     const SCollisionAABB& bounds);
bool meshNodeClosest(Vector4& onShape, Vector4& onBounds, const SCollisionCapsule& shape,
                     const SCollisionAABB& bounds);
bool meshNodeClosest(Vector4& onShape, Vector4& onBounds, const SCollisionCylinder& shape,
                     const SCollisionAABB& bounds);
bool meshNodeClosest(Vector4& onShape, Vector4& onBounds, const SCollisionConvex& shape,
                     const SCollisionAABB& bounds);
bool meshNodeClosest(Vector4& onShape, Vector4& onBounds, const SCollisionSegment& shape,
                     const SCollisionAABB& bounds);
bool meshNodeClosest(Vector4& onShape, Vector4& onBounds, const SCollisionSphere& shape,
                     const SCollisionAABB& bounds);
bool meshNodeClosest(Vector4& onShape, Vector4& onBounds, const SCollisionTriangle& shape,
                     const SCollisionAABB& bounds);
// The reach handed to the contact and penetration leaf steps: box the largest half extent,
// capsule max(half segment, radius), cylinder max(half height, radius), polyhedron the largest
// half extent of its stored bounds (worldBounds as stored, not recomputed), sphere the radius,
// triangle 1, segment half its length or 1 when that is 1 or less.
float meshQueryReach(const SCollisionBox& shape);
float meshQueryReach(const SCollisionCapsule& shape);
float meshQueryReach(const SCollisionCylinder& shape);
float meshQueryReach(const SCollisionConvex& shape);
float meshQueryReach(const SCollisionSegment& shape);
float meshQueryReach(const SCollisionSphere& shape);
float meshQueryReach(const SCollisionTriangle& shape);

// ---- per-shape steps of the contact and penetration leaves (in the mesh frame)
// The shape's penetration routine against the triangle, no normal asked.
bool meshTrianglePenetration(Vector4& onShape, Vector4& onTriangle, const SCollisionAABB& shape,
                             const SCollisionTriangle& triangle);
bool meshTrianglePenetration(Vector4& onShape, Vector4& onTriangle, const SCollisionBox& shape,
                             const SCollisionTriangle& triangle);
bool meshTrianglePenetration(Vector4& onShape, Vector4& onTriangle, const SCollisionCapsule& shape,
                             const SCollisionTriangle& triangle);
bool meshTrianglePenetration(Vector4& onShape, Vector4& onTriangle, const SCollisionCylinder& shape,
                             const SCollisionTriangle& triangle);
bool meshTrianglePenetration(Vector4& onShape, Vector4& onTriangle, const SCollisionConvex& shape,
                             const SCollisionTriangle& triangle);
bool meshTrianglePenetration(Vector4& onShape, Vector4& onTriangle, const SCollisionSegment& shape,
                             const SCollisionTriangle& triangle);
bool meshTrianglePenetration(Vector4& onShape, Vector4& onTriangle, const SCollisionSphere& shape,
                             const SCollisionTriangle& triangle);
bool meshTrianglePenetration(Vector4& onShape, Vector4& onTriangle, const SCollisionTriangle& shape,
                             const SCollisionTriangle& triangle);
// The shape's penetration routine against a plane, no normal asked; the points are written
// only on true.
bool meshPlanePenetration(Vector4& onShape, Vector4& onPlane, const SCollisionAABB& shape,
                          const Vector4& plane);
bool meshPlanePenetration(Vector4& onShape, Vector4& onPlane, const SCollisionBox& shape,
                          const Vector4& plane);
bool meshPlanePenetration(Vector4& onShape, Vector4& onPlane, const SCollisionCapsule& shape,
                          const Vector4& plane);
bool meshPlanePenetration(Vector4& onShape, Vector4& onPlane, const SCollisionCylinder& shape,
                          const Vector4& plane);
bool meshPlanePenetration(Vector4& onShape, Vector4& onPlane, const SCollisionConvex& shape,
                          const Vector4& plane);
bool meshPlanePenetration(Vector4& onShape, Vector4& onPlane, const SCollisionSegment& shape,
                          const Vector4& plane);
bool meshPlanePenetration(Vector4& onShape, Vector4& onPlane, const SCollisionSphere& shape,
                          const Vector4& plane);
bool meshPlanePenetration(Vector4& onShape, Vector4& onPlane, const SCollisionTriangle& shape,
                          const Vector4& plane);
// The copy's own vectors with w 0 (the triangle's plane keeps its d, the polyhedron is kept).
void meshClearW(SCollisionBox& shape);
void meshClearW(SCollisionCapsule& shape);
void meshClearW(SCollisionCylinder& shape);
void meshClearW(SCollisionConvex& shape);
void meshClearW(SCollisionSegment& shape);
void meshClearW(SCollisionSphere& shape);
void meshClearW(SCollisionTriangle& shape);
// The unit direction from q to p lies on the plane's normal (each component within
// 0.0011920929); false when p and q coincide.
bool meshAlongFaceNormal(const Vector4& p, const Vector4& q, const Vector4& plane);

// ---- leaf visiting
// Hands each triangle of the leaf to step (triangle, stored index triple, triangle index) in
// order: vertices i0, i1, i2 (i0, i2, i1 when flip), w 0, the plane from the table (negated
// on all four components when flip) or from the points. A true answer from step ends the visit
// and is answered; false when every triangle was visited.
template <class Step>
bool visitMeshLeaf(const CCollisionMeshData& data, const SCollisionMeshNode& leaf, bool flip,
                   Step&& step) {
    SCollisionTriangle triangle;
    for (std::uint32_t i = 0; i < leaf.triangleCount; ++i) {
        const std::uint32_t t = static_cast<std::uint32_t>(leaf.firstTriangle) + i;
        data.leafTriangle(triangle, t, flip);
        if (step(static_cast<const SCollisionTriangle&>(triangle), data.triangleIndices(t), t))
            return true;
    }
    return false;
}

// ---- the walks
// A closest-point candidate: squared distance, node (null once resolved), the point on the
// query shape and the point on the mesh side.
struct SMeshClosestCandidate {
    float distanceSquared = kMeshQueryFar;
    const SCollisionMeshNode* node = nullptr;
    Vector4 pointShape{0, 0, 0, 0};
    Vector4 pointMesh{0, 0, 0, 0};
};

// Sorts count (at most 8) candidates ascending by squared distance, equal ones in their order.
void sortClosestCandidates(SMeshClosestCandidate* candidates, std::uint32_t count);

// The state of the recursive walks: the instance (its flip byte goes to every leaf) and the stop
// flag.
struct SMeshWalkState {
    const SCollisionMeshInstance* instance = nullptr;
    std::uint8_t stop = 0;

    bool flip() const { return instance != nullptr && instance->flipWinding != 0; }
};

// The leaf argument of the contact and penetration walks: the query shape in the mesh frame,
// the entry list the leaf step fills, and the shape's reach (meshQueryReach).
template <class Shape, class List>
struct SMeshLeafContext {
    const Shape* shape = nullptr;
    List* list = nullptr;
    float reach = 0.0f;
};

// Best-first descent below an inner node. leaf (leaf node, candidate to fill) answers true when
// a triangle overlaps the shape, which abandons the descent (false, out untouched); otherwise it
// writes the best squared distance and the two points into the candidate. True with the nearest
// pair under node in out.
template <class Shape, class Leaf>
bool findClosestInMeshTree(SMeshClosestCandidate& out, const SCollisionMeshNode& node,
                           const Shape& shape, Leaf&& leaf) {
    SMeshClosestCandidate candidates[kMeshMaxChildren];
    std::uint32_t n = node.childCount < kMeshMaxChildren ? node.childCount : kMeshMaxChildren;
    for (std::uint32_t i = 0; i < n; ++i) {
        const SCollisionMeshNode* child = node.child(i);
        SMeshClosestCandidate& c = candidates[i];
        c.node = child;
        if (meshNodeClosest(c.pointShape, c.pointMesh, shape, child->bounds)) {
            const float dx = c.pointShape.x - c.pointMesh.x;
            const float dy = c.pointShape.y - c.pointMesh.y;
            const float dz = c.pointShape.z - c.pointMesh.z;
            c.distanceSquared = dx * dx + dy * dy + dz * dz;
        } else {
            c.distanceSquared = 0.0f;
        }
    }
    sortClosestCandidates(candidates, n);
    while (n > 0 && candidates[0].node != nullptr) {
        SMeshClosestCandidate& first = candidates[0];
        if (first.node->isLeaf()) {
            if (leaf(*first.node, first)) return false;
        } else if (!findClosestInMeshTree(first, *first.node, shape, leaf)) {
            return false;
        }
        first.node = nullptr;
        std::uint32_t m = n;
        for (std::uint32_t j = 1; j < n; ++j) {
            if (candidates[j].distanceSquared > first.distanceSquared) {
                m = j;
                break;
            }
        }
        sortClosestCandidates(candidates, m);
        n = m;
    }
    out = candidates[0];
    return true;
}

// Recursive walk below an inner node: leaf children first, visited at once (leaf (leaf node,
// flip)); inner children whose bounds the shape overlaps are then entered in child order. With
// stopOnHit, a true answer of leaf sets the stop flag and ends the walk (the overlap walk);
// otherwise the answers are ignored (the contact and penetration walks).
template <class Shape, class Leaf>
void walkMeshTree(SMeshWalkState& state, const SCollisionMeshNode& node, const Shape& shape,
                  bool stopOnHit, Leaf&& leaf) {
    const SCollisionMeshNode* slots[kMeshMaxChildren] = {};
    const std::uint32_t n = node.childCount < kMeshMaxChildren ? node.childCount : kMeshMaxChildren;
    for (std::uint32_t i = 0; i < n; ++i) {
        const SCollisionMeshNode* child = node.child(i);
        if (child->isLeaf()) {
            if (leaf(*child, state.flip()) && stopOnHit) {
                state.stop = 1;
                return;
            }
        } else if (meshNodeOverlap(shape, child->bounds)) {
            slots[i] = child;
        }
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        if (slots[i] == nullptr) continue;
        walkMeshTree(state, *slots[i], shape, stopOnHit, leaf);
        if (state.stop != 0) return;
    }
}

// ---- starting from the root
// The recursive walk over the instance's mesh: a leaf root goes to leaf at once, with no node
// test; an inner root is walked with a fresh state only when the shape overlaps its bounds.
// True when stopOnHit and a leaf answered true.
template <class Shape, class Leaf>
bool walkMeshFromRoot(const SCollisionMeshInstance& instance, const Shape& shape, bool stopOnHit,
                      Leaf&& leaf) {
    const SCollisionMeshNode* root = instance.meshData->rootNode();
    SMeshWalkState state{&instance};
    if (root->isLeaf()) return leaf(*root, state.flip()) && stopOnHit;
    if (!meshNodeOverlap(shape, root->bounds)) return false;
    walkMeshTree(state, *root, shape, stopOnHit, leaf);
    return state.stop != 0;
}

// The closest-point descent over the instance's mesh: a leaf root goes to leaf at once (its
// candidate starts at kMeshQueryFar), an inner root to findClosestInMeshTree. The same answer
// and leaf as there; out untouched on false.
template <class Shape, class Leaf>
bool findClosestInMesh(SMeshClosestCandidate& out, const SCollisionMeshInstance& instance,
                       const Shape& shape, Leaf&& leaf) {
    const SCollisionMeshNode* root = instance.meshData->rootNode();
    if (!root->isLeaf()) return findClosestInMeshTree(out, *root, shape, leaf);
    SMeshClosestCandidate candidate;
    candidate.node = root;
    if (leaf(*root, candidate)) return false;
    out = candidate;
    out.node = nullptr;
    return true;
}

}  // namespace mgfx
