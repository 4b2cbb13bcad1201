// The ray-cast entry points of every shape kind in one form, and the closest point of a shape
// to a ray.
//
// castRay (point, normal, shape, ray [, options]) runs the kind's test and answers the hit point
// with w 1 and the normal; a miss answers false and writes nothing. rayHits is the yes-or-no
// form of the same test. closest<Shape>Ray always answers: the point of the shape nearest the
// ray (w 1) and the ray parameter of the ray's point nearest it. Pure functions, any thread.
#pragma once

#include "gfx/collision/ray/collision_ray.h"

namespace mgfx {

struct SCollisionConvex;
struct SCollisionHeightField;
struct SCollisionMeshInstance;

bool castRay(Vector4& point, Vector4& normal, const SCollisionAABB& box, const SCollisionRay& ray,
             const SCollisionRayOptions* options = nullptr);
bool castRay(Vector4& point, Vector4& normal, const SCollisionBox& box, const SCollisionRay& ray,
             const SCollisionRayOptions* options = nullptr);
bool castRay(Vector4& point, Vector4& normal, const SCollisionSphere& sphere,
             const SCollisionRay& ray, const SCollisionRayOptions* options = nullptr);
bool castRay(Vector4& point, Vector4& normal, const SCollisionCylinder& cylinder,
             const SCollisionRay& ray, const SCollisionRayOptions* options = nullptr);
bool castRay(Vector4& point, Vector4& normal, const SCollisionCapsule& capsule,
             const SCollisionRay& ray, const SCollisionRayOptions* options = nullptr);
bool castRay(Vector4& point, Vector4& normal, const SCollisionTriangle& triangle,
             const SCollisionRay& ray, const SCollisionRayOptions* options = nullptr);
bool castRay(Vector4& point, Vector4& normal, const SCollisionConvex& convex,
             const SCollisionRay& ray, const SCollisionRayOptions* options = nullptr);
bool castRay(Vector4& point, Vector4& normal, const SCollisionMeshInstance& instance,
             const SCollisionRay& ray, const SCollisionRayOptions* options = nullptr);
bool castRay(Vector4& point, Vector4& normal, const SCollisionHeightField& field,
             const SCollisionRay& ray, const SCollisionRayOptions* options = nullptr);

bool rayHits(const SCollisionAABB& box, const SCollisionRay& ray,
             const SCollisionRayOptions* options = nullptr);
bool rayHits(const SCollisionBox& box, const SCollisionRay& ray,
             const SCollisionRayOptions* options = nullptr);
bool rayHits(const SCollisionSphere& sphere, const SCollisionRay& ray,
             const SCollisionRayOptions* options = nullptr);
bool rayHits(const SCollisionCylinder& cylinder, const SCollisionRay& ray,
             const SCollisionRayOptions* options = nullptr);
bool rayHits(const SCollisionCapsule& capsule, const SCollisionRay& ray,
             const SCollisionRayOptions* options = nullptr);
bool rayHits(const SCollisionTriangle& triangle, const SCollisionRay& ray,
             const SCollisionRayOptions* options = nullptr);
bool rayHits(const SCollisionConvex& convex, const SCollisionRay& ray,
             const SCollisionRayOptions* options = nullptr);
bool rayHits(const SCollisionMeshInstance& instance, const SCollisionRay& ray,
             const SCollisionRayOptions* options = nullptr);
bool rayHits(const SCollisionHeightField& field, const SCollisionRay& ray,
             const SCollisionRayOptions* options = nullptr);

void closestBoxRay(Vector4& point, float& t, const SCollisionBox& box, const SCollisionRay& ray);
void closestAABBRay(Vector4& point, float& t, const SCollisionAABB& box, const SCollisionRay& ray);
void closestCapsuleRay(Vector4& point, float& t, const SCollisionCapsule& capsule,
                       const SCollisionRay& ray);
void closestCylinderRay(Vector4& point, float& t, const SCollisionCylinder& cylinder,
                        const SCollisionRay& ray);
void closestPlaneRay(Vector4& point, float& t, const Vector4& plane, const SCollisionRay& ray);
void closestSegmentRay(Vector4& point, float& t, const SCollisionSegment& segment,
                       const SCollisionRay& ray);
void closestSphereRay(Vector4& point, float& t, const SCollisionSphere& sphere,
                      const SCollisionRay& ray);
void closestTriangleRay(Vector4& point, float& t, const SCollisionTriangle& triangle,
                        const SCollisionRay& ray);

}  // namespace mgfx
