// A sphere against every other shape, in closed form from the partner's point queries on the
// sphere's centre.
//
// Conventions of every pair query: outputs in argument order, points w 1, normals unit with w 0
// pointing from the first shape towards the second. The forms with the sphere first mirror the
// ones with the partner first (points exchanged, normal negated). separation is true when apart
// (the closest points); on false the points are witness points, or untouched when the centre
// lies inside the partner. penetration is true when they overlap; touching is neither
// penetration nor overlap. contact returns 1 and fills the record on overlap, 0 otherwise
// (points and features untouched). Pure functions, no allocation, any thread.
#pragma once

#include "gfx/collision/pair/collision_contact.h"
#include "gfx/collision/shape/collision_shape.h"

namespace mgfx {

struct SCollisionConvex;

// Bounding box.
bool separationAABBSphere(Vector4& outBox, Vector4& outSphere, const SCollisionAABB& box,
                          const SCollisionSphere& sphere);
bool separationSphereAABB(Vector4& outSphere, Vector4& outBox, const SCollisionSphere& sphere,
                          const SCollisionAABB& box);
bool penetrationAABBSphere(Vector4& outBox, Vector4& outSphere, const SCollisionAABB& box,
                           const SCollisionSphere& sphere, Vector4* normal);
bool penetrationSphereAABB(Vector4& outSphere, Vector4& outBox, const SCollisionSphere& sphere,
                           const SCollisionAABB& box, Vector4* normal);
bool overlapAABBSphere(const SCollisionAABB& box, const SCollisionSphere& sphere);
bool overlapSphereAABB(const SCollisionSphere& sphere, const SCollisionAABB& box);

// Oriented box.
bool separationBoxSphere(Vector4& outBox, Vector4& outSphere, const SCollisionBox& box,
                         const SCollisionSphere& sphere);
bool separationSphereBox(Vector4& outSphere, Vector4& outBox, const SCollisionSphere& sphere,
                         const SCollisionBox& box);
bool penetrationBoxSphere(Vector4& outBox, Vector4& outSphere, const SCollisionBox& box,
                          const SCollisionSphere& sphere, Vector4* normal);
bool penetrationSphereBox(Vector4& outSphere, Vector4& outBox, const SCollisionSphere& sphere,
                          const SCollisionBox& box, Vector4* normal);
bool overlapBoxSphere(const SCollisionBox& box, const SCollisionSphere& sphere);
bool overlapSphereBox(const SCollisionSphere& sphere, const SCollisionBox& box);

// Capsule.
bool separationCapsuleSphere(Vector4& outCapsule, Vector4& outSphere,
                             const SCollisionCapsule& capsule, const SCollisionSphere& sphere);
bool separationSphereCapsule(Vector4& outSphere, Vector4& outCapsule,
                             const SCollisionSphere& sphere, const SCollisionCapsule& capsule);
bool penetrationCapsuleSphere(Vector4& outCapsule, Vector4& outSphere,
                              const SCollisionCapsule& capsule, const SCollisionSphere& sphere,
                              Vector4* normal);
bool penetrationSphereCapsule(Vector4& outSphere, Vector4& outCapsule,
                              const SCollisionSphere& sphere, const SCollisionCapsule& capsule,
                              Vector4* normal);
bool overlapCapsuleSphere(const SCollisionCapsule& capsule, const SCollisionSphere& sphere);
bool overlapSphereCapsule(const SCollisionSphere& sphere, const SCollisionCapsule& capsule);

// Cylinder.
bool separationCylinderSphere(Vector4& outCylinder, Vector4& outSphere,
                              const SCollisionCylinder& cylinder, const SCollisionSphere& sphere);
bool separationSphereCylinder(Vector4& outSphere, Vector4& outCylinder,
                              const SCollisionSphere& sphere, const SCollisionCylinder& cylinder);
bool penetrationCylinderSphere(Vector4& outCylinder, Vector4& outSphere,
                               const SCollisionCylinder& cylinder, const SCollisionSphere& sphere,
                               Vector4* normal);
bool penetrationSphereCylinder(Vector4& outSphere, Vector4& outCylinder,
                               const SCollisionSphere& sphere, const SCollisionCylinder& cylinder,
                               Vector4* normal);
bool overlapCylinderSphere(const SCollisionCylinder& cylinder, const SCollisionSphere& sphere);
bool overlapSphereCylinder(const SCollisionSphere& sphere, const SCollisionCylinder& cylinder);

// Convex hull: its own containment and closest point; its centre is the matrix's translation.
bool separationConvexSphere(Vector4& outHull, Vector4& outSphere, const SCollisionConvex& hull,
                            const SCollisionSphere& sphere);
bool separationSphereConvex(Vector4& outSphere, Vector4& outHull, const SCollisionSphere& sphere,
                            const SCollisionConvex& hull);
bool penetrationConvexSphere(Vector4& outHull, Vector4& outSphere, const SCollisionConvex& hull,
                             const SCollisionSphere& sphere, Vector4* normal);
bool penetrationSphereConvex(Vector4& outSphere, Vector4& outHull, const SCollisionSphere& sphere,
                             const SCollisionConvex& hull, Vector4* normal);
bool overlapConvexSphere(const SCollisionConvex& hull, const SCollisionSphere& sphere);
bool overlapSphereConvex(const SCollisionSphere& sphere, const SCollisionConvex& hull);

// Segment: it has no inside, so only the distance from its closest point decides.
bool separationSegmentSphere(Vector4& outSegment, Vector4& outSphere,
                             const SCollisionSegment& segment, const SCollisionSphere& sphere);
bool separationSphereSegment(Vector4& outSphere, Vector4& outSegment,
                             const SCollisionSphere& sphere, const SCollisionSegment& segment);
bool penetrationSegmentSphere(Vector4& outSegment, Vector4& outSphere,
                              const SCollisionSegment& segment, const SCollisionSphere& sphere,
                              Vector4* normal);
bool penetrationSphereSegment(Vector4& outSphere, Vector4& outSegment,
                              const SCollisionSphere& sphere, const SCollisionSegment& segment,
                              Vector4* normal);
bool overlapSegmentSphere(const SCollisionSegment& segment, const SCollisionSphere& sphere);
bool overlapSphereSegment(const SCollisionSphere& sphere, const SCollisionSegment& segment);

// Triangle. The triangle-first penetration is penetrationTriangleSphere of segment_triangle.h;
// penetrationSphereTriangle mirrors it.
bool separationTriangleSphere(Vector4& outTriangle, Vector4& outSphere,
                              const SCollisionTriangle& triangle, const SCollisionSphere& sphere);
bool separationSphereTriangle(Vector4& outSphere, Vector4& outTriangle,
                              const SCollisionSphere& sphere, const SCollisionTriangle& triangle);
bool penetrationSphereTriangle(Vector4& outSphere, Vector4& outTriangle,
                               const SCollisionSphere& sphere, const SCollisionTriangle& triangle,
                               Vector4* normal);
bool overlapTriangleSphere(const SCollisionTriangle& triangle, const SCollisionSphere& sphere);
bool overlapSphereTriangle(const SCollisionSphere& sphere, const SCollisionTriangle& triangle);

// Two spheres; A plays the partner (inside when r_A^2 >= |c_B - c_A|^2).
bool separationSphereSphere(Vector4& outA, Vector4& outB, const SCollisionSphere& a,
                            const SCollisionSphere& b);
bool penetrationSphereSphere(Vector4& outA, Vector4& outB, const SCollisionSphere& a,
                             const SCollisionSphere& b, Vector4* normal);
bool overlapSphereSphere(const SCollisionSphere& a, const SCollisionSphere& b);

// Contacts of the pairs the world needs, lower kind first. A sphere's feature is the vertex
// (2, 0).
int contactBoxSphere(SCollisionContact& contact, const SCollisionBox& box,
                     const SCollisionSphere& sphere);
int contactSphereSphere(SCollisionContact& contact, const SCollisionSphere& a,
                        const SCollisionSphere& b);
int contactSphereCylinder(SCollisionContact& contact, const SCollisionSphere& sphere,
                          const SCollisionCylinder& cylinder);
int contactSphereCapsule(SCollisionContact& contact, const SCollisionSphere& sphere,
                         const SCollisionCapsule& capsule);

}  // namespace mgfx
