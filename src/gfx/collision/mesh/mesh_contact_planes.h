// Collecting the triangles of a mesh instance that a shape penetrates into a fixed buffer of 64
// contacts, and the two character queries built on it: the contact planes of a capsule resting
// on the mesh and the time of impact of a capsule moved by a displacement.
//
// The members themselves (collectContacts, capsuleContactPlanes, sweepCapsule) are declared on
// SCollisionMeshInstance. Everything lives on the caller's stack for one call; the mesh and the
// instance are only read, so any number of threads may query at once. Nothing allocates.
#pragma once

#include <cstdint>

#include "gfx/collision/mesh/collision_mesh_instance.h"
#include "gfx/collision/shape/collision_shape.h"

namespace mgfx {

struct SCollisionConvex;
struct SMeshWalkState;

inline constexpr std::uint32_t kMeshContactBufferSize = 64;
inline constexpr std::uint32_t kMeshContactPlanesMax = 15;

// One collected contact: the triangle as read from its leaf and a witness point on each side
// (w 0).
struct SCollisionMeshContact {
    SCollisionTriangle triangle;
    Vector4 pointOnShape{0, 0, 0, 0};
    Vector4 pointOnTriangle{0, 0, 0, 0};
};

// 64 entries and a count. Adding to a full buffer overwrites the last entry, so the buffer keeps
// the first 63 contacts and the latest one; count never exceeds 64.
struct CCollisionContactBuffer {
    SCollisionMeshContact entries[kMeshContactBufferSize];
    std::uint32_t count = 0;

    void add(const SCollisionTriangle& triangle, const Vector4& onShape, const Vector4& onTriangle);
    // The last filled entry; count must not be 0.
    SCollisionMeshContact& last() { return entries[count - 1]; }
};

// The working record of one collection: the query shape and its bounds in the mesh frame, the
// buffer, the instance's matrix and the caller's capacity.
template <class Shape>
struct SCollisionMeshQuery {
    Shape shape;
    CCollisionContactBuffer buffer;
    SCollisionAABB bounds;
    const Matrix4* matrix = nullptr;
    std::uint32_t capacity = 0;
};

// Set-up: the shape moved into the instance's frame and bounded there, an empty buffer.
// Instantiated for the query shapes other than the bounds, which have their own form.
void setUpMeshQuery(SCollisionMeshQuery<SCollisionAABB>& query,
                    const SCollisionMeshInstance& instance, const SCollisionAABB& shape,
                    std::uint32_t capacity);
template <class Shape>
void setUpMeshQuery(SCollisionMeshQuery<Shape>& query, const SCollisionMeshInstance& instance,
                    const Shape& shape, std::uint32_t capacity);

// The steps of the walk, for generic traversals. The root step visits a leaf root at once and
// an interior root when the query bounds touch it; the node step visits leaf children at once
// and then the interior children whose boxes touch the query bounds; the leaf step runs the
// triangle step on each triangle; the triangle step adds a contact when the shape penetrates
// the triangle (refined against its plane when the witness direction lies along the normal)
// and always answers 0. Instantiated for the eight query shapes.
template <class Shape>
void meshContactRootStep(SCollisionMeshQuery<Shape>& query, const SCollisionMeshInstance& instance);
template <class Shape>
void meshContactNodeStep(SCollisionMeshQuery<Shape>& query, SMeshWalkState& state,
                         const SCollisionMeshNode& node);
template <class Shape>
int meshContactLeafStep(SCollisionMeshQuery<Shape>& query, const SMeshWalkState& state,
                        const SCollisionMeshNode& leaf);
template <class Shape>
int meshContactTriangleStep(SCollisionMeshQuery<Shape>& query, const SCollisionTriangle& triangle);

// Time of impact of the capsule (mesh frame) moved by m against one triangle, by conservative
// advancement in at most five steps. True with t in [0, 1] and the contact normal (from the
// capsule's witness point towards its axis, w 0); false when the triangle is reached only
// after the whole displacement.
bool sweepCapsuleTriangle(float& t, Vector4& normal, const SCollisionCapsule& capsule,
                          const Vector4& m, const SCollisionTriangle& triangle);

}  // namespace mgfx
