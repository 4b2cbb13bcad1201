// Pair queries of a height field (kind 7) against the other shapes: closest points, overlap and
// penetration in both argument orders, and contacts with the shape first.
//
// Only the surface near the shape is looked at: closest points and overlap take the eighteen
// triangles of the 3 x 3 cells under the shape's lowest point, in a frame centred on the shape;
// penetration and contacts sample the surface height under the shape's lowest points. The tests
// are strict: a shape resting exactly on the surface neither penetrates nor touches. Shape-first
// forms give (point on the shape, point on the field); field-first forms exchange the points and
// negate x, y and z of a normal they return. Points come back with w 1, normals with w 0.
// Contacts fill the set from slot 0 and answer 0 or 1; the field's feature is kind 3 with the
// cell index and the triangle code. A description without data answers false or 0. Everything
// lives on the call's stack: any thread, the field data only read, no allocation.
#pragma once

#include <cstdint>

#include "gfx/collision/pair/collision_contact.h"
#include "gfx/collision/shape/collision_shape.h"
#include "gfx/model/gfx_math.h"

namespace mgfx {

struct SCollisionConvex;
struct SCollisionHeightField;
struct SCollisionMeshInstance;

// The height-field feature: kind 3, bits 0-23 of the cell index in w0 bits 8-31, bit 24 in w1
// bit 0 and the 4-bit triangle code in w1 bits 1-4.
inline constexpr std::uint32_t kFeatureKindHeightFieldCell = 3;
SCollisionFeatureId heightFieldFeatureId(std::uint32_t cellIndex, std::uint32_t triangleCode);

#define Z64_HEIGHT_FIELD_PAIR_FORMS(Shape)                                                     \
    bool closestPointsToHeightField(Vector4& onShape, Vector4& onField, const Shape& shape,    \
                                    const SCollisionHeightField& field);                       \
    bool closestPointsToHeightField(Vector4& onField, Vector4& onShape,                        \
                                    const SCollisionHeightField& field, const Shape& shape);   \
    bool overlapsHeightField(const Shape& shape, const SCollisionHeightField& field);          \
    bool overlapsHeightField(const SCollisionHeightField& field, const Shape& shape);          \
    bool computeHeightFieldPenetration(Vector4& onShape, Vector4& onField, const Shape& shape, \
                                       const SCollisionHeightField& field, Vector4* normal);   \
    bool computeHeightFieldPenetration(Vector4& onField, Vector4& onShape,                     \
                                       const SCollisionHeightField& field, const Shape& shape, \
                                       Vector4* normal)

Z64_HEIGHT_FIELD_PAIR_FORMS(SCollisionAABB);
Z64_HEIGHT_FIELD_PAIR_FORMS(SCollisionBox);
Z64_HEIGHT_FIELD_PAIR_FORMS(SCollisionMeshInstance);
Z64_HEIGHT_FIELD_PAIR_FORMS(SCollisionCapsule);
Z64_HEIGHT_FIELD_PAIR_FORMS(SCollisionCylinder);
Z64_HEIGHT_FIELD_PAIR_FORMS(SCollisionConvex);
Z64_HEIGHT_FIELD_PAIR_FORMS(SCollisionSegment);
Z64_HEIGHT_FIELD_PAIR_FORMS(SCollisionSphere);
Z64_HEIGHT_FIELD_PAIR_FORMS(SCollisionTriangle);

#undef Z64_HEIGHT_FIELD_PAIR_FORMS

// Contacts, the shape first: the number written (0 or 1), also stored as the set's count. Of
// several points below the surface the one whose two contact points lie farthest apart is kept.
int contactBoxHeightField(SCollisionContactSet& out, const SCollisionBox& box,
                          const SCollisionHeightField& field);
int contactCylinderHeightField(SCollisionContactSet& out, const SCollisionCylinder& cylinder,
                               const SCollisionHeightField& field);
int contactTriangleHeightField(SCollisionContactSet& out, const SCollisionTriangle& triangle,
                               const SCollisionHeightField& field);
int contactPolyhedronHeightField(SCollisionContactSet& out, const SCollisionConvex& hull,
                                 const SCollisionHeightField& field);
// Writes slot 0; the sphere index is the shape feature's code.
int contactSphereHeightField(SCollisionContactSet& out, const SCollisionSphere& sphere,
                             const SCollisionHeightField& field, std::uint32_t sphereIndex = 0);
// The deeper of the two end spheres' contacts (end 0 at centre - axis x halfLength).
int contactCapsuleHeightField(SCollisionContactSet& out, const SCollisionCapsule& capsule,
                              const SCollisionHeightField& field);
// Always 0, out untouched: a mesh instance gets no contacts with a height field.
int contactMeshInstanceHeightField(SCollisionContactSet& out, const SCollisionMeshInstance& mesh,
                                   const SCollisionHeightField& field);

}  // namespace mgfx
