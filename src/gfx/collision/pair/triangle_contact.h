// The contacts of a box, sphere, cylinder, capsule or triangle against a triangle (always the
// second shape).
//
// Each runs the pair's penetration query and returns 1 with the record filled: pointA and
// pointB (w 1), the unit normal from A towards the triangle, A's feature at pointA and the
// triangle's face at pointB, a vertex feature trimmed to its kind and first code. Apart shapes
// return 0 and leave the record as it was. Pure over the caller's record; any thread.
#pragma once

#include "gfx/collision/pair/collision_contact.h"
#include "gfx/collision/shape/collision_shape.h"

namespace mgfx {

int contactBoxTriangle(SCollisionContact& contact, const SCollisionBox& box,
                       const SCollisionTriangle& triangle);
int contactSphereTriangle(SCollisionContact& contact, const SCollisionSphere& sphere,
                          const SCollisionTriangle& triangle);
int contactCylinderTriangle(SCollisionContact& contact, const SCollisionCylinder& cylinder,
                            const SCollisionTriangle& triangle);
int contactCapsuleTriangle(SCollisionContact& contact, const SCollisionCapsule& capsule,
                           const SCollisionTriangle& triangle);
int contactTriangleTriangle(SCollisionContact& contact, const SCollisionTriangle& a,
                            const SCollisionTriangle& b);

}  // namespace mgfx
