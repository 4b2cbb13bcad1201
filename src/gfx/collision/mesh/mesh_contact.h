// The mesh contact query: every triangle the query shape penetrates adds one entry to the
// collector's list (refined against a thick triangle when the first answer lies along the face
// normal), and the reduction turns the list into at most one contact with feature ids, in world
// space. Also the feature of a point on a triangle and of a polyhedron's final simplex.
//
// Query shapes: box, capsule, cylinder, polyhedron, sphere, triangle. Everything lives on the
// caller's stack; the mesh data is only read, so any thread may query.
#pragma once

#include <cstdint>

#include "gfx/collision/mesh/mesh_contact_list.h"
#include "gfx/collision/mesh/mesh_query.h"
#include "gfx/collision/pair/collision_contact.h"
#include "gfx/collision/shape/collision_shape.h"

namespace mgfx {

struct SCollisionConvex;
struct SCollisionThickTriangle;

// The query shape in the mesh frame, the list, and the instance whose matrix takes the result
// back into world space.
template <class Shape>
struct CMeshContactCollector {
    Shape shape;
    CMeshContactList list;
    const SCollisionMeshInstance* instance = nullptr;
};

// What each leaf's triangles are tested with: the shape, the list to fill, the shape's reach
// (twice it is the thick triangle's thickness).
template <class Shape>
using SMeshContactLeaf = SMeshLeafContext<Shape, CMeshContactList>;

// Kind 6 with the triangle index when point lies off the entry's plane; else the first vertex
// within 0.0011920929 per axis (kind 2, its id and the next vertex's), the first edge whose line
// passes within that distance (kind 1, ids ascending) or the face (kind 0, the triangle index).
void classifyTriangleFeature(SCollisionFeatureId& out, const SMeshContactEntry& entry,
                             const Vector4& point);
// The polyhedron's feature from its final simplex i0, i1, i2: none when i1 is i0 or negative
// (or i0 is negative), the edge (i0, i1) when i2 is negative or repeats one of them, else kind
// 5 with the cycle rotated to start at its smallest index. Other bits of out are kept.
void meshPolyhedronSimplexFeature(SCollisionFeatureId& out, std::int32_t i0, std::int32_t i1,
                                  std::int32_t i2);

// The steps below are instantiated for box, capsule, cylinder, sphere and triangle; the walk
// steps also for the polyhedron, which has its own triangle test.
// The portal solver's penetration of the shape (A) and the prism (B): true with its point on
// each (w 1); false with both outputs untouched.
template <class Shape>
bool penetrationWithThickTriangle(Vector4& onShape, Vector4& onPrism, const Shape& shape,
                                  const SCollisionThickTriangle& thick);

// One triangle: adds an entry when the shape penetrates it and the point on the triangle lies
// on its plane. ids are the vertex ids in the order of the assembled vertices. Always false.
template <class Shape>
bool meshTriangleContactTest(SMeshContactLeaf<Shape>& context, const SCollisionTriangle& triangle,
                             const std::uint16_t ids[3], std::uint32_t triangleIndex);
bool meshTriangleContactTest(SMeshContactLeaf<SCollisionConvex>& context,
                             const SCollisionTriangle& triangle, const std::uint16_t ids[3],
                             std::uint32_t triangleIndex);

// Every triangle of the leaf through meshTriangleContactTest, with its index (the leaf's first
// + position) and its stored ids, the second and third exchanged under flip as the vertices
// are. Never stops early; false.
template <class Shape>
bool visitLeafContacts(const CCollisionMeshData& data, SMeshContactLeaf<Shape>& context,
                       const SCollisionMeshNode& leaf, bool flip);

// The contact walk below an inner node: every leaf whose ancestors all pass the node test.
template <class Shape>
void collectMeshContacts(SMeshWalkState& state, const SCollisionMeshNode& node,
                         SMeshContactLeaf<Shape>& context);

// The contact of a world-space shape (A) with the mesh instance (B) in out's slot 0: the count
// the reduction wrote (0 or 1), 0 also when no triangle was touched (out is then untouched).
int generateMeshContacts(SCollisionContactSet& out, const SCollisionBox& shape,
                         const SCollisionMeshInstance& mesh);
int generateMeshContacts(SCollisionContactSet& out, const SCollisionCapsule& shape,
                         const SCollisionMeshInstance& mesh);
int generateMeshContacts(SCollisionContactSet& out, const SCollisionCylinder& shape,
                         const SCollisionMeshInstance& mesh);
int generateMeshContacts(SCollisionContactSet& out, const SCollisionConvex& shape,
                         const SCollisionMeshInstance& mesh);
int generateMeshContacts(SCollisionContactSet& out, const SCollisionSphere& shape,
                         const SCollisionMeshInstance& mesh);
int generateMeshContacts(SCollisionContactSet& out, const SCollisionTriangle& shape,
                         const SCollisionMeshInstance& mesh);

}  // namespace mgfx
