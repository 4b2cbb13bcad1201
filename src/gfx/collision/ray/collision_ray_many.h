// Ray casts against the many-triangle shapes: mesh instances (nearest hit), convex hulls
// (first front face) and height fields (a march over the grid). Rays and hits are in world
// space: point w 1, unit normal w 0. A miss answers false and writes nothing. Any thread.
#pragma once

#include "gfx/collision/ray/collision_ray.h"

namespace mgfx {

struct SCollisionConvex;
struct SCollisionHeightField;
struct SCollisionMeshInstance;

bool castRayMesh(Vector4& point, Vector4& normal, const SCollisionMeshInstance& instance,
                 const SCollisionRay& ray, const SCollisionRayOptions* options);
bool castRayConvex(Vector4& point, Vector4& normal, const SCollisionConvex& convex,
                   const SCollisionRay& ray);
bool castRayHeightField(Vector4& point, Vector4& normal, const SCollisionHeightField& field,
                        const SCollisionRay& ray, const SCollisionRayOptions* options);

// The yes-or-no forms: the first triangle hit ends the walk.
bool rayHitsMesh(const SCollisionMeshInstance& instance, const SCollisionRay& ray,
                 bool cullBackFaces);
bool rayHitsConvex(const SCollisionConvex& convex, const SCollisionRay& ray);
bool rayHitsHeightField(const SCollisionHeightField& field, const SCollisionRay& ray,
                        const SCollisionRayOptions* options);

// Test hook: the height lookups made so far by this thread's height-field casts.
std::uint64_t heightFieldCastLookups();

}  // namespace mgfx
