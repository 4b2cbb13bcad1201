// Contact, penetration and separation of two oriented boxes, of a box and an axis-aligned box,
// and of two axis-aligned boxes. Every box query runs the separating-axis test once and reuses
// its axis of least penetration.
//
// Points have w 1; a normal is unit (w 0) and points from the first shape towards the second.
// Pure over the caller's records; any thread.
#pragma once

#include "gfx/collision/pair/collision_contact.h"
#include "gfx/collision/shape/collision_shape.h"

namespace mgfx {

// 1 with one contact (pointA on A, pointB on B, the touching features) when the boxes overlap,
// else 0 with contact untouched.
int contactBoxBox(SCollisionContact& contact, const SCollisionBox& boxA, const SCollisionBox& boxB);

// True when the shapes overlap, with witness points and (when normal is not null) the direction
// in which the second shape must move to leave the first. False leaves the outputs untouched.
bool penetrationBoxBox(Vector4& pointA, Vector4& pointB, const SCollisionBox& boxA,
                       const SCollisionBox& boxB, Vector4* normal);
bool penetrationBoxAABB(Vector4& pointBox, Vector4& pointAABB, const SCollisionBox& box,
                        const SCollisionAABB& aabb, Vector4* normal);
bool penetrationAABBBox(Vector4& pointAABB, Vector4& pointBox, const SCollisionAABB& aabb,
                        const SCollisionBox& box, Vector4* normal);
bool penetrationAABBAABB(Vector4& pointA, Vector4& pointB, const SCollisionAABB& a,
                         const SCollisionAABB& b, Vector4* normal);

// True when the shapes are apart, with their closest points. False leaves the outputs untouched.
bool separationBoxBox(Vector4& pointA, Vector4& pointB, const SCollisionBox& boxA,
                      const SCollisionBox& boxB);
bool separationBoxAABB(Vector4& pointBox, Vector4& pointAABB, const SCollisionBox& box,
                       const SCollisionAABB& aabb);
bool separationAABBBox(Vector4& pointAABB, Vector4& pointBox, const SCollisionAABB& aabb,
                       const SCollisionBox& box);
bool separationAABBAABB(Vector4& pointA, Vector4& pointB, const SCollisionAABB& a,
                        const SCollisionAABB& b);

}  // namespace mgfx
