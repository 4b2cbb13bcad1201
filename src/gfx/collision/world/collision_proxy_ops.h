// The nine per-kind operation tables of the collision proxies, indexed by the shape kind (0 box
// .. 7 height field). Each entry works on the kind's description in place.
//
// 0 contains point, 1 bounds, 2 ray, 3 centre (w 1), 4 set position, 5 half extents (w 0),
// 6 set size, 7 scale (per component), 8 pose update after a new quaternion. Pure functions
// over the description; the proxy takes its lock around the writing ones.
#pragma once

#include <cstdint>

#include "gfx/collision/shape/collision_shape.h"

namespace mgfx {

struct SCollisionRayOptions;

inline constexpr int kCollisionShapeKindCount = 8;

using CollisionContainsOp = bool (*)(const void* description, const Vector4& point);
using CollisionBoundsOp = void (*)(const void* description, SCollisionAABB& out);
using CollisionRayOp = bool (*)(const void* description, Vector4& point, Vector4& normal,
                                const SCollisionRay& ray, const SCollisionRayOptions* options);
using CollisionCentreOp = Vector4 (*)(const void* description);
using CollisionSetPositionOp = void (*)(void* description, const Vector4& point);
using CollisionHalfExtentsOp = Vector4 (*)(const void* description);
using CollisionSetSizeOp = void (*)(void* description, const Vector4& size);
using CollisionScaleOp = void (*)(void* description, const Vector4& factors);
using CollisionPoseOp = void (*)(void* description, const Vector4& quaternion);

extern const CollisionContainsOp kCollisionContainsOps[kCollisionShapeKindCount];
extern const CollisionBoundsOp kCollisionBoundsOps[kCollisionShapeKindCount];
extern const CollisionRayOp kCollisionRayOps[kCollisionShapeKindCount];
extern const CollisionCentreOp kCollisionCentreOps[kCollisionShapeKindCount];
extern const CollisionSetPositionOp kCollisionSetPositionOps[kCollisionShapeKindCount];
extern const CollisionHalfExtentsOp kCollisionHalfExtentsOps[kCollisionShapeKindCount];
extern const CollisionSetSizeOp kCollisionSetSizeOps[kCollisionShapeKindCount];
extern const CollisionScaleOp kCollisionScaleOps[kCollisionShapeKindCount];
extern const CollisionPoseOp kCollisionPoseOps[kCollisionShapeKindCount];

// The description sizes in bytes, by kind.
extern const std::uint32_t kCollisionDescriptionSizes[kCollisionShapeKindCount];

}  // namespace mgfx
