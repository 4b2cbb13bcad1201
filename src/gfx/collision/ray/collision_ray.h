// Ray tests against the primitive shapes, and the closest approach of rays and segments.
//
// A ray is origin + t direction (unit direction; all four components take part, so an origin
// of w 1 and a direction of w 0 give points of w 1). A miss answers false and leaves the
// outputs as they were. Pure functions, no allocation, any thread.
#pragma once

#include <cstdint>

#include "gfx/collision/shape/collision_shape.h"

namespace mgfx {

// cullBackFaces is read by the mesh cast only, maxLength by the height-field cast only (0 or
// less: unlimited).
struct SCollisionRayOptions {
    std::uint8_t cullBackFaces = 0;
    float maxLength = 0.0f;
};

// point (w 1 from the per-kind casts), unit normal, and the capsule's and cylinder's working
// flag.
struct SCollisionRayHit {
    Vector4 point{0, 0, 0, 0};
    Vector4 normal{0, 0, 0, 0};
    std::uint8_t originInside = 0;
};

// The box tests' answer: the ray parameter and the outward face normal.
struct SCollisionSlabHit {
    float t = 0.0f;
    Vector4 normal{0, 0, 0, 0};
};

// Origin and direction finite and the direction of non-zero length. Every cast and yes-or-no
// form answers a miss at once for a ray that fails it (no NaN point is ever a hit).
bool isRayUsable(const SCollisionRay& ray);

// Two-sided, no upper limit on t (t = 0 counts).
bool intersectRayTriangle(Vector4& point, const SCollisionTriangle& triangle,
                          const SCollisionRay& ray);
// From inside, the exit.
bool intersectRayAABB(SCollisionSlabHit& hit, const SCollisionAABB& box, const SCollisionRay& ray);
bool intersectRayBox(SCollisionSlabHit& hit, const SCollisionBox& box, const SCollisionRay& ray);
bool castRayCapsule(SCollisionRayHit& hit, const SCollisionCapsule& capsule,
                    const SCollisionRay& ray);
bool castRayCylinder(SCollisionRayHit& hit, const SCollisionCylinder& cylinder,
                     const SCollisionRay& ray);
// The yes-or-no forms; they set flags.originInside as the casts do.
bool rayHitsCapsule(SCollisionRayHit& flags, const SCollisionCapsule& capsule,
                    const SCollisionRay& ray);
bool rayHitsCylinder(SCollisionRayHit& flags, const SCollisionCylinder& cylinder,
                     const SCollisionRay& ray);

// From inside, the exit point. Point w as the ray's; normal unit over x, y, z.
bool castRaySphere(Vector4& point, Vector4& normal, const SCollisionSphere& sphere,
                   const SCollisionRay& ray);
bool rayHitsSphere(const SCollisionSphere& sphere, const SCollisionRay& ray);
// The plane (a, b, c, d); an origin within 0.0011920929 of it is the hit. Normal (a, b, c, 0).
bool castRayPlane(Vector4& point, Vector4& normal, const Vector4& plane, const SCollisionRay& ray);
bool rayHitsPlane(const Vector4& plane, const SCollisionRay& ray);
// Six consecutive planes: true when the ray starts on or heads towards every one of them.
bool rayHitsPlanes(const Vector4* planes, const SCollisionRay& ray);
// A hit when the closest points agree within 0.0011920929; the normal is -direction (w 0).
bool castRaySegment(Vector4& point, Vector4& normal, const SCollisionSegment& segment,
                    const SCollisionRay& ray);
bool rayHitsSegment(const SCollisionSegment& segment, const SCollisionRay& ray);

// s along ray a, t along ray b (both >= 0).
void closestRayRayParameters(float& s, float& t, const SCollisionRay& a, const SCollisionRay& b);
// s in [0, 1] along the segment, t >= 0 along the ray.
void closestSegmentRayParameters(float& s, float& t, const SCollisionSegment& segment,
                                 const SCollisionRay& ray);

}  // namespace mgfx
