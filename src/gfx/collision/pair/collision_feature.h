// Feature identifiers of contacts: computing them for a shape at a contact point, the box
// feature facing a direction, and decoding an identifier back into the points of its feature.
//
// Box vertex masks are six bits: 1 -x, 2 -y, 4 -z, 8 +x, 16 +y, 32 +z (the box's own axes). A
// vertex is the mask of its three faces (7 the (-, -, -) corner, 56 the (+, +, +) one), a face
// its own bit, an edge the pair of its end vertices' masks. Every routine is pure over the
// caller's records; any thread. The decoders check each index against the data they read and
// answer 0 points for one out of range.
#pragma once

#include <cstdint>

#include "gfx/collision/pair/collision_contact.h"
#include "gfx/collision/shape/collision_shape.h"

namespace mgfx {

struct SCollisionConvex;
struct SCollisionMeshInstance;
struct SCollisionHeightField;

inline constexpr std::uint32_t kBoxFaceNegX = 1;
inline constexpr std::uint32_t kBoxFaceNegY = 2;
inline constexpr std::uint32_t kBoxFaceNegZ = 4;
inline constexpr std::uint32_t kBoxFacePosX = 8;
inline constexpr std::uint32_t kBoxFacePosY = 16;
inline constexpr std::uint32_t kBoxFacePosZ = 32;

// Identifier kinds (the low byte of w0).
inline constexpr std::uint32_t kFeatureKindFace = 0;
inline constexpr std::uint32_t kFeatureKindEdge = 1;
inline constexpr std::uint32_t kFeatureKindVertex = 2;
inline constexpr std::uint32_t kFeatureKindCap = 4;
inline constexpr std::uint32_t kFeatureKindHullTriangle = 5;
inline constexpr std::uint32_t kFeatureKindNone = 6;

// Fields: first = bits 8-21, second = bits 22-36, face = bits 8-36. The setters mask the value
// to the field's width and keep every other bit.
inline std::uint32_t featureIdFirst(const SCollisionFeatureId& id) {
    return (id.w0 >> 8) & 0x3FFFu;
}
inline std::uint32_t featureIdSecond(const SCollisionFeatureId& id) {
    return (id.w0 >> 22) | (id.w1 & 0x1Fu) << 10;
}
inline std::uint32_t featureIdFace(const SCollisionFeatureId& id) {
    return (id.w0 >> 8) | (id.w1 & 0x1Fu) << 24;
}
inline void setFeatureIdKind(SCollisionFeatureId& id, std::uint32_t kind) {
    id.w0 = (id.w0 & ~0xFFu) | (kind & 0xFFu);
}
inline void setFeatureIdFirst(SCollisionFeatureId& id, std::uint32_t v) {
    id.w0 = (id.w0 & ~0x003FFF00u) | (v & 0x3FFFu) << 8;
}
inline void setFeatureIdSecond(SCollisionFeatureId& id, std::uint32_t v) {
    id.w0 = (id.w0 & 0x003FFFFFu) | (v & 0x3FFu) << 22;
    id.w1 = (id.w1 & ~0x1Fu) | ((v >> 10) & 0x1Fu);
}
inline void setFeatureIdFace(SCollisionFeatureId& id, std::uint32_t v) {
    id.w0 = (id.w0 & 0xFFu) | (v & 0xFFFFFFu) << 8;
    id.w1 = (id.w1 & ~0x1Fu) | ((v >> 24) & 0x1Fu);
}
// Kind 5: vertex k (0..2) of the packed triangle, bits 8 + 16 k to 23 + 16 k.
inline std::uint32_t featureIdHullVertex(const SCollisionFeatureId& id, int k) {
    const std::uint64_t bits = std::uint64_t{id.w1} << 32 | id.w0;
    return static_cast<std::uint32_t>(bits >> (8 + 16 * k)) & 0xFFFFu;
}

// Three indices turned in their cyclic order so that the smallest comes first.
inline void rotateSmallestFirst(std::int32_t t[3]) {
    const std::int32_t i0 = t[0], i1 = t[1], i2 = t[2];
    if (i1 < i0 && i1 < i2) {
        t[0] = i1;
        t[1] = i2;
        t[2] = i0;
    } else if (i2 < i0 && i2 < i1) {
        t[0] = i2;
        t[1] = i0;
        t[2] = i1;
    }
}
// Kind 5 over three hull vertices, their cyclic order kept with the smallest first; the top
// byte of the id is kept.
inline void setFeatureIdHullTriangle(SCollisionFeatureId& id, std::int32_t i0, std::int32_t i1,
                                     std::int32_t i2) {
    std::int32_t t[3] = {i0, i1, i2};
    rotateSmallestFirst(t);
    std::uint64_t bits = (std::uint64_t{id.w1} << 32 | id.w0) & (std::uint64_t{0xFF000000u} << 32);
    bits |= kFeatureKindHullTriangle;
    for (int k = 0; k < 3; ++k)
        bits |= std::uint64_t{static_cast<std::uint32_t>(t[k]) & 0xFFFFu} << (8 + 16 * k);
    id.w0 = static_cast<std::uint32_t>(bits);
    id.w1 = static_cast<std::uint32_t>(bits >> 32);
}

// Numbered bits (0-31) of 32-bit feature and flag words.
inline bool testWordBit(std::uint32_t word, int bit) { return (word >> bit & 1u) != 0; }
inline void setWordBit(std::uint32_t& word, int bit) { word |= 1u << bit; }
inline void clearWordBit(std::uint32_t& word, int bit) { word &= ~(1u << bit); }

// The identifier of the shape's feature at point facing direction (towards the partner).
void featureIdOfBox(SCollisionFeatureId& out, const SCollisionBox& box, const Vector4& point,
                    const Vector4& direction);
void featureIdOfCapsule(SCollisionFeatureId& out, const SCollisionCapsule& capsule,
                        const Vector4& point, const Vector4& direction);
void featureIdOfCylinder(SCollisionFeatureId& out, const SCollisionCylinder& cylinder,
                         const Vector4& point, const Vector4& direction);
// Kind 2, first 0, second and w1 kept: the identifier of any single-point shape.
void featureIdOfSphere(SCollisionFeatureId& out);
inline void featureIdOfSphere(SCollisionFeatureId& out, const SCollisionSphere&, const Vector4&,
                              const Vector4&) {
    featureIdOfSphere(out);
}
// Kind 0, first 0, second and w1 kept.
void featureIdOfTriangle(SCollisionFeatureId& out, const SCollisionTriangle& triangle,
                         const Vector4& point, const Vector4& direction);

// The face bits of the axes that direction leans on beyond 0.0175 (used as given); returns the
// number of axes it does not: 0 a vertex, 1 an edge, 2 a face, 3 none.
int classifyBoxDirection(const SCollisionBox& box, const Vector4& direction, std::uint32_t& mask);
// The two vertex masks of an edge: the free axis's - side first, its + side second; both the
// mask itself when no axis is free.
void boxEdgeVertices(std::uint32_t edgeMask, std::uint32_t& first, std::uint32_t& second);
// The face's four corner masks in cyclic order, OR-ed into out (the caller zeroes it); the first
// of the bits 1, 8, 2, 16, 4, 32 set decides; no face bit leaves out as it was.
void boxFaceVertices(std::uint32_t faceBits, std::uint32_t out[4]);
// World corners (w 1) of n vertex masks.
void boxVertexPoints(Vector4* out, const SCollisionBox& box, const std::uint32_t* masks, int n);
void boxFacePoints(Vector4 out[4], const SCollisionBox& box, std::uint32_t faceBit);
// The same corners from a (max, min) pair alone, without any transform (w 1).
void boxVertexPointsRaw(Vector4* out, const Vector4& max, const Vector4& min,
                        const std::uint32_t* masks, int n);
void boxFacePointsRaw(Vector4 out[4], const Vector4& max, const Vector4& min,
                      std::uint32_t faceBit);
// The vertex (1), edge (2) or face (4 corners) facing direction with their masks; 0 when the
// direction meets no feature.
int boxFeatureInDirection(Vector4 points[4], std::uint32_t masks[4], const SCollisionBox& box,
                          const Vector4& direction);
// An edge (kind 1) is stored with its lower code first; other kinds are untouched.
void orderEdgeFeatureId(SCollisionFeatureId& id);

// The description type of each shape kind.
template <int Kind>
struct CollisionShapeOfKind;
template <>
struct CollisionShapeOfKind<kCollisionShapeBox> {
    using Type = SCollisionBox;
};
template <>
struct CollisionShapeOfKind<kCollisionShapeSphere> {
    using Type = SCollisionSphere;
};
template <>
struct CollisionShapeOfKind<kCollisionShapeCylinder> {
    using Type = SCollisionCylinder;
};
template <>
struct CollisionShapeOfKind<kCollisionShapeCapsule> {
    using Type = SCollisionCapsule;
};
template <>
struct CollisionShapeOfKind<kCollisionShapeTriangle> {
    using Type = SCollisionTriangle;
};
template <>
struct CollisionShapeOfKind<kCollisionShapeConvex> {
    using Type = SCollisionConvex;
};
template <>
struct CollisionShapeOfKind<kCollisionShapeMesh> {
    using Type = SCollisionMeshInstance;
};
template <>
struct CollisionShapeOfKind<kCollisionShapeHeightField> {
    using Type = SCollisionHeightField;
};

// Decodes id on a shape of kind Kind: up to four world points (w 1), their 16-bit codes (box
// masks, vertex indices, end numbers), the face normal where the kind has one, and the margin
// (the radius to add around the points; cleared to 0 first). Returns the number of points; 0
// when an index of id lies outside the shape's data. Defined for the eight kinds.
template <int Kind>
int featureGeometry(Vector4 points[4], std::uint16_t codes[4], Vector4& normal, float& margin,
                    const typename CollisionShapeOfKind<Kind>::Type& shape,
                    const SCollisionFeatureId& id);
extern template int featureGeometry<kCollisionShapeBox>(Vector4*, std::uint16_t*, Vector4&, float&,
                                                        const SCollisionBox&,
                                                        const SCollisionFeatureId&);
extern template int featureGeometry<kCollisionShapeSphere>(Vector4*, std::uint16_t*, Vector4&,
                                                           float&, const SCollisionSphere&,
                                                           const SCollisionFeatureId&);
extern template int featureGeometry<kCollisionShapeCylinder>(Vector4*, std::uint16_t*, Vector4&,
                                                             float&, const SCollisionCylinder&,
                                                             const SCollisionFeatureId&);
extern template int featureGeometry<kCollisionShapeCapsule>(Vector4*, std::uint16_t*, Vector4&,
                                                            float&, const SCollisionCapsule&,
                                                            const SCollisionFeatureId&);
extern template int featureGeometry<kCollisionShapeTriangle>(Vector4*, std::uint16_t*, Vector4&,
                                                             float&, const SCollisionTriangle&,
                                                             const SCollisionFeatureId&);
extern template int featureGeometry<kCollisionShapeConvex>(Vector4*, std::uint16_t*, Vector4&,
                                                           float&, const SCollisionConvex&,
                                                           const SCollisionFeatureId&);
extern template int featureGeometry<kCollisionShapeMesh>(Vector4*, std::uint16_t*, Vector4&, float&,
                                                         const SCollisionMeshInstance&,
                                                         const SCollisionFeatureId&);
extern template int featureGeometry<kCollisionShapeHeightField>(Vector4*, std::uint16_t*, Vector4&,
                                                                float&,
                                                                const SCollisionHeightField&,
                                                                const SCollisionFeatureId&);

// The world's feature decoding table, indexed by shape kind: the members above with the shape
// passed untyped.
using CollisionFeatureDecoder = int (*)(Vector4* points, std::uint16_t* codes, Vector4& normal,
                                        float& margin, const void* shape,
                                        const SCollisionFeatureId& id);
extern const CollisionFeatureDecoder CollisionFeatureDecodingTable[8];

}  // namespace mgfx
