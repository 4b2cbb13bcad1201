// Mesh instances (shape kind 6): the description that places shared triangle-mesh data in the
// world with a matrix, a uniform scale and a winding flag, its frame moves, point-inside test
// and support mapping.
//
// Pure queries over the description and its data; any thread while the description is not
// being written. Nothing allocates; working records live on the caller's stack.
#pragma once

#include <cstdint>

#include "gfx/collision/shape/collision_shape.h"

namespace mgfx {

class CCollisionMeshData;
struct SCollisionConvex;
struct SCollisionMeshContact;
struct SCollisionMeshNode;

// matrix places the mesh in the world (row vectors) and contains the uniform scale;
// worldBounds is computeBounds' answer, kept by the world. A non-zero flipWinding (the low byte
// of a 32-bit flags word whose other bytes stay 0) reverses every triangle of this instance.
// The description holds one reference on meshData. Every query below needs meshData set.
struct SCollisionMeshInstance {
    Matrix4 matrix;
    SCollisionAABB worldBounds;
    float scale = 1.0f;
    std::uint8_t flipWinding = 0;
    std::uint8_t flagBytes[3] = {};
    CCollisionMeshData* meshData = nullptr;

    // The root box moved by matrix as an oriented box, then bounded; writes x, y, z only.
    void computeBounds(SCollisionAABB& out) const;
    // Half the extent of computeBounds, w 0.
    Vector4 halfSize() const;
    // The quaternion of matrix with the scale divided out, not normalised.
    Vector4 orientation() const;
    // q is normalised; the translation and scale stay.
    void setOrientation(const Vector4& q);
    // scale *= s.x; matrix = diag(s) x matrix (the scaling happens in the mesh's frame).
    void scaleBy(const Vector4& s);
    // The translation row with w 0; writing it sets the row's w to 1.
    Vector4 centre() const;
    void setCentre(const Vector4& p);
    // Identity matrix, scale 1, no flip, w 0 on both bounds corners; meshData is kept.
    void reset();
    // out untouched when matrix is singular.
    void inverseMatrix(Matrix4& out) const;
    // (x, y, z) through the inverse's 3 x 3; w kept.
    Vector4 directionToLocal(const Vector4& d) const;

    // A copy of the description moved into this instance's frame.
    void toLocal(SCollisionAABB& out, const SCollisionAABB& in) const;
    void toLocal(SCollisionBox& out, const SCollisionBox& in) const;
    void toLocal(SCollisionCapsule& out, const SCollisionCapsule& in) const;
    void toLocal(SCollisionCylinder& out, const SCollisionCylinder& in) const;
    void toLocal(SCollisionSegment& out, const SCollisionSegment& in) const;
    void toLocal(SCollisionSphere& out, const SCollisionSphere& in) const;
    void toLocal(SCollisionTriangle& out, const SCollisionTriangle& in) const;
    // The copy's matrix becomes in.matrix x inverse(matrix).
    void toLocal(SCollisionConvex& out, const SCollisionConvex& in) const;
    // A box of this instance's frame moved by matrix into the world.
    void toWorld(SCollisionBox& out, const SCollisionBox& in) const;

    // p in the mesh's own frame: inside when some leaf reached through boxes widened by
    // 0.0011920929 (strict) has p on or behind every triangle plane. Leaf children of a node
    // are tested before its interior children are descended.
    bool containsPoint(const Vector4& p) const;
    // p on or behind every plane of the leaf (leaf-triangle rule); an empty leaf is false.
    bool isBehindLeafTriangles(const Vector4& p, const SCollisionMeshNode& leaf) const;
    // One descent step: an interior node answers 1 (descend) when its widened box holds p,
    // else 0; a leaf answers 2 and sets inside when p is behind its triangles, else 0.
    int containsPointStep(const Vector4& p, const SCollisionMeshNode& node, bool& inside) const;

    // The support point in world space (w 0): within a leaf the vertex whose direction from
    // the mesh origin is closest to d, found by a best-first descent of the tree.
    Vector4& support(Vector4& out, const Vector4& d) const;
    // The same point, and the triangle it was taken from in the mesh's own frame (left as it
    // was when no vertex scored: a mesh of degenerate triangles only).
    Vector4& supportWithTriangle(Vector4& out, SCollisionTriangle& triangle,
                                 const Vector4& d) const;

    // Contacts with every triangle the shape penetrates (at most 64 collected), in world space:
    // writes min(capacity, collected) entries to out and answers their number.
    std::uint32_t collectContacts(SCollisionMeshContact* out, const SCollisionAABB& shape,
                                  std::uint32_t capacity) const;
    std::uint32_t collectContacts(SCollisionMeshContact* out, const SCollisionBox& shape,
                                  std::uint32_t capacity) const;
    std::uint32_t collectContacts(SCollisionMeshContact* out, const SCollisionCapsule& shape,
                                  std::uint32_t capacity) const;
    std::uint32_t collectContacts(SCollisionMeshContact* out, const SCollisionCylinder& shape,
                                  std::uint32_t capacity) const;
    std::uint32_t collectContacts(SCollisionMeshContact* out, const SCollisionConvex& shape,
                                  std::uint32_t capacity) const;
    std::uint32_t collectContacts(SCollisionMeshContact* out, const SCollisionSegment& shape,
                                  std::uint32_t capacity) const;
    std::uint32_t collectContacts(SCollisionMeshContact* out, const SCollisionSphere& shape,
                                  std::uint32_t capacity) const;
    std::uint32_t collectContacts(SCollisionMeshContact* out, const SCollisionTriangle& shape,
                                  std::uint32_t capacity) const;
    // A resting capsule's contact planes (at most 15; pass room for 16): the world normal (its
    // length is the instance's scale) and minus the depth in the mesh's frame.
    std::uint32_t capsuleContactPlanes(Vector4* planes, const SCollisionCapsule& capsule) const;
    // Time of impact of the capsule moved by displacement (world space) as a fraction in
    // [0, 1]; normal keeps the caller's value unless a triangle is hit, and is then moved by
    // matrix and normalised over x, y, z either way.
    bool sweepCapsule(float& fraction, Vector4& normal, const SCollisionCapsule& capsule,
                      const Vector4& displacement) const;
};

// Working records of the support descent, exposed for generic traversals.
//
// An entry is one child of the node being descended: before its visit key is the projection on
// the direction of its box's support point (point); after it, node is null, key the best score
// below it, point the vertex that scored it (w 1) and triangle that vertex's triangle index
// (kMeshSupportNoTriangle while no vertex has scored).
inline constexpr std::uint32_t kMeshSupportNoTriangle = 0xFFFFFFFFu;

struct SCollisionMeshSupportEntry {
    float key = 0.0f;
    const SCollisionMeshNode* node = nullptr;
    Vector4 point{0, 0, 0, 0};
    std::uint32_t triangle = kMeshSupportNoTriangle;
};

// The best of a leaf scan: score starts at the lowest float; direction is unit over x, y, z.
struct SCollisionMeshSupportLeaf {
    Vector4 best{0, 0, 0, 0};
    float bestScore = -3.4028235e38f;
    Vector4 direction{0, 0, 0, 0};
    std::uint32_t triangle = kMeshSupportNoTriangle;
};

// Best-first descent below an interior node; d in the mesh frame, unit over x, y, z. The
// answer is the first entry of the node's final candidate list.
SCollisionMeshSupportEntry meshSupportDescend(const SCollisionMeshInstance& instance,
                                              const SCollisionMeshNode& node, const Vector4& d);
// Scores every triangle of a leaf (read with the instance's flip) into record.
void meshSupportScanLeaf(const SCollisionMeshInstance& instance, const SCollisionMeshNode& leaf,
                         SCollisionMeshSupportLeaf& record);
// The triangle's support vertex in d and its score (v . d) / |v| over x, y, z.
float meshSupportTriangleScore(const SCollisionTriangle& triangle, const Vector4& d,
                               Vector4& vertex);
// The support point of the node's box in d (w 0) and its projection on d.
float meshSupportNodeKey(const SCollisionMeshNode& node, const Vector4& d, Vector4& point);
// a's key strictly greater than b's.
bool meshSupportKeyGreater(const SCollisionMeshSupportEntry& a,
                           const SCollisionMeshSupportEntry& b);

}  // namespace mgfx
