// Convex hulls (kind 5) against boxes, capsules, cylinders, spheres, segments, triangles,
// bounding boxes and other hulls: the partner is moved into the hull's own space, both are seen
// through support adapters and the portal solver answers there; results come back to the world.
//
// Partner-first forms take (partner out, hull out, partner, hull); the hull-first forms exchange
// shapes and points, and negate x, y and z of a normal they return (when asked for and true). A
// query that finds the shapes in the wrong state (closest points on overlapping shapes,
// penetration or contact on separated ones) returns false or 0 and writes nothing. Contacts fill
// slot 0 and set the count to 1. Points come back with w 1 (the hull's placement applied to the
// solver's points), normals unit from the first shape towards the second. Stateless: everything
// lives on the call's stack; any thread, inputs held stable.
#pragma once

#include <cstdint>

#include "gfx/collision/convex/collision_convex.h"
#include "gfx/collision/pair/collision_contact.h"
#include "gfx/collision/shape/collision_shape.h"

namespace mgfx {

// in expressed in the space that transform maps into the world: transform is inverted and the
// copy moved by the inverse. For a hull the copy's matrix becomes (its matrix) x inverse; its
// bounds stay as copied.
void boxToLocalFrame(const Matrix4& transform, SCollisionBox& out, const SCollisionBox& in);
void capsuleToLocalFrame(const Matrix4& transform, SCollisionCapsule& out,
                         const SCollisionCapsule& in);
void cylinderToLocalFrame(const Matrix4& transform, SCollisionCylinder& out,
                          const SCollisionCylinder& in);
void polyhedronToLocalFrame(const Matrix4& transform, SCollisionConvex& out,
                            const SCollisionConvex& in);
void segmentToLocalFrame(const Matrix4& transform, SCollisionSegment& out,
                         const SCollisionSegment& in);
void sphereToLocalFrame(const Matrix4& transform, SCollisionSphere& out,
                        const SCollisionSphere& in);
void triangleToLocalFrame(const Matrix4& transform, SCollisionTriangle& out,
                          const SCollisionTriangle& in);

// The hull feature of a final simplex with vertex indices i0, i1, i2 (in the solver's order):
// equal indices give a vertex or an edge, three different ones the triangle (kind 5) rotated so
// the smallest index leads. When those three vertices of data have no plane (collinear: the zero
// plane, or a NaN), both words are cleared and the longest of the edges (first, second), (first,
// third), (second, third) is taken, an earlier one on a tie. With absentAllowed a negative i1 or
// i2 counts as equal to the index it is compared with. Bits a kind does not name keep out's
// value; a triangle with an index outside data's vertex table is kept unchecked.
void hullFeatureFromSimplex(SCollisionFeatureId& out, const CCollisionConvexData& data,
                            std::int32_t i0, std::int32_t i1, std::int32_t i2, bool absentAllowed);

// Box.
bool closestPointsBoxPolyhedron(Vector4& outBox, Vector4& outHull, const SCollisionBox& box,
                                const SCollisionConvex& hull);
bool penetrationBoxPolyhedron(Vector4& outBox, Vector4& outHull, const SCollisionBox& box,
                              const SCollisionConvex& hull, Vector4* normal);
int contactBoxPolyhedron(SCollisionContactSet& out, const SCollisionBox& box,
                         const SCollisionConvex& hull);
bool overlapBoxPolyhedron(const SCollisionBox& box, const SCollisionConvex& hull);
bool closestPointsPolyhedronBox(Vector4& outHull, Vector4& outBox, const SCollisionConvex& hull,
                                const SCollisionBox& box);
bool penetrationPolyhedronBox(Vector4& outHull, Vector4& outBox, const SCollisionConvex& hull,
                              const SCollisionBox& box, Vector4* normal);
int contactPolyhedronBox(SCollisionContactSet& out, const SCollisionConvex& hull,
                         const SCollisionBox& box);
bool overlapPolyhedronBox(const SCollisionConvex& hull, const SCollisionBox& box);

// Capsule.
bool closestPointsCapsulePolyhedron(Vector4& outCapsule, Vector4& outHull,
                                    const SCollisionCapsule& capsule, const SCollisionConvex& hull);
bool penetrationCapsulePolyhedron(Vector4& outCapsule, Vector4& outHull,
                                  const SCollisionCapsule& capsule, const SCollisionConvex& hull,
                                  Vector4* normal);
int contactCapsulePolyhedron(SCollisionContactSet& out, const SCollisionCapsule& capsule,
                             const SCollisionConvex& hull);
bool overlapCapsulePolyhedron(const SCollisionCapsule& capsule, const SCollisionConvex& hull);
bool closestPointsPolyhedronCapsule(Vector4& outHull, Vector4& outCapsule,
                                    const SCollisionConvex& hull, const SCollisionCapsule& capsule);
bool penetrationPolyhedronCapsule(Vector4& outHull, Vector4& outCapsule,
                                  const SCollisionConvex& hull, const SCollisionCapsule& capsule,
                                  Vector4* normal);
int contactPolyhedronCapsule(SCollisionContactSet& out, const SCollisionConvex& hull,
                             const SCollisionCapsule& capsule);
bool overlapPolyhedronCapsule(const SCollisionConvex& hull, const SCollisionCapsule& capsule);

// Cylinder.
bool closestPointsCylinderPolyhedron(Vector4& outCylinder, Vector4& outHull,
                                     const SCollisionCylinder& cylinder,
                                     const SCollisionConvex& hull);
bool penetrationCylinderPolyhedron(Vector4& outCylinder, Vector4& outHull,
                                   const SCollisionCylinder& cylinder, const SCollisionConvex& hull,
                                   Vector4* normal);
int contactCylinderPolyhedron(SCollisionContactSet& out, const SCollisionCylinder& cylinder,
                              const SCollisionConvex& hull);
bool overlapCylinderPolyhedron(const SCollisionCylinder& cylinder, const SCollisionConvex& hull);
bool closestPointsPolyhedronCylinder(Vector4& outHull, Vector4& outCylinder,
                                     const SCollisionConvex& hull,
                                     const SCollisionCylinder& cylinder);
bool penetrationPolyhedronCylinder(Vector4& outHull, Vector4& outCylinder,
                                   const SCollisionConvex& hull, const SCollisionCylinder& cylinder,
                                   Vector4* normal);
int contactPolyhedronCylinder(SCollisionContactSet& out, const SCollisionConvex& hull,
                              const SCollisionCylinder& cylinder);
bool overlapPolyhedronCylinder(const SCollisionConvex& hull, const SCollisionCylinder& cylinder);

// Sphere: contact only (the closed-form sphere members answer the rest).
int contactSpherePolyhedron(SCollisionContactSet& out, const SCollisionSphere& sphere,
                            const SCollisionConvex& hull);
int contactPolyhedronSphere(SCollisionContactSet& out, const SCollisionConvex& hull,
                            const SCollisionSphere& sphere);

// Segment: no contact.
bool closestPointsSegmentPolyhedron(Vector4& outSegment, Vector4& outHull,
                                    const SCollisionSegment& segment, const SCollisionConvex& hull);
bool penetrationSegmentPolyhedron(Vector4& outSegment, Vector4& outHull,
                                  const SCollisionSegment& segment, const SCollisionConvex& hull,
                                  Vector4* normal);
bool overlapSegmentPolyhedron(const SCollisionSegment& segment, const SCollisionConvex& hull);
bool closestPointsPolyhedronSegment(Vector4& outHull, Vector4& outSegment,
                                    const SCollisionConvex& hull, const SCollisionSegment& segment);
bool penetrationPolyhedronSegment(Vector4& outHull, Vector4& outSegment,
                                  const SCollisionConvex& hull, const SCollisionSegment& segment,
                                  Vector4* normal);
bool overlapPolyhedronSegment(const SCollisionConvex& hull, const SCollisionSegment& segment);

// Triangle.
bool closestPointsTrianglePolyhedron(Vector4& outTriangle, Vector4& outHull,
                                     const SCollisionTriangle& triangle,
                                     const SCollisionConvex& hull);
bool penetrationTrianglePolyhedron(Vector4& outTriangle, Vector4& outHull,
                                   const SCollisionTriangle& triangle, const SCollisionConvex& hull,
                                   Vector4* normal);
int contactTrianglePolyhedron(SCollisionContactSet& out, const SCollisionTriangle& triangle,
                              const SCollisionConvex& hull);
bool overlapTrianglePolyhedron(const SCollisionTriangle& triangle, const SCollisionConvex& hull);
bool closestPointsPolyhedronTriangle(Vector4& outHull, Vector4& outTriangle,
                                     const SCollisionConvex& hull,
                                     const SCollisionTriangle& triangle);
bool penetrationPolyhedronTriangle(Vector4& outHull, Vector4& outTriangle,
                                   const SCollisionConvex& hull, const SCollisionTriangle& triangle,
                                   Vector4* normal);
int contactPolyhedronTriangle(SCollisionContactSet& out, const SCollisionConvex& hull,
                              const SCollisionTriangle& triangle);
bool overlapPolyhedronTriangle(const SCollisionConvex& hull, const SCollisionTriangle& triangle);

// Bounding box, answered as the oriented box it spans (identity axes); no contact.
bool closestPointsBoundsPolyhedron(Vector4& outBounds, Vector4& outHull,
                                   const SCollisionAABB& bounds, const SCollisionConvex& hull);
bool penetrationBoundsPolyhedron(Vector4& outBounds, Vector4& outHull, const SCollisionAABB& bounds,
                                 const SCollisionConvex& hull, Vector4* normal);
bool overlapBoundsPolyhedron(const SCollisionAABB& bounds, const SCollisionConvex& hull);
bool closestPointsPolyhedronBounds(Vector4& outHull, Vector4& outBounds,
                                   const SCollisionConvex& hull, const SCollisionAABB& bounds);
bool penetrationPolyhedronBounds(Vector4& outHull, Vector4& outBounds, const SCollisionConvex& hull,
                                 const SCollisionAABB& bounds, Vector4* normal);
bool overlapPolyhedronBounds(const SCollisionConvex& hull, const SCollisionAABB& bounds);

// Hull against hull: a is moved into b's space. Both contact features come from the simplex,
// negative indices counting as absent.
bool closestPointsPolyhedronPolyhedron(Vector4& outA, Vector4& outB, const SCollisionConvex& a,
                                       const SCollisionConvex& b);
bool penetrationPolyhedronPolyhedron(Vector4& outA, Vector4& outB, const SCollisionConvex& a,
                                     const SCollisionConvex& b, Vector4* normal);
int contactPolyhedronPolyhedron(SCollisionContactSet& out, const SCollisionConvex& a,
                                const SCollisionConvex& b);
bool overlapPolyhedronPolyhedron(const SCollisionConvex& a, const SCollisionConvex& b);

}  // namespace mgfx
