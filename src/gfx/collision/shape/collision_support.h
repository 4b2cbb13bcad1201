// Support mappings and contact features of the shape descriptions.
//
// support (shape, d) gives a point of the shape whose dot product with d is largest; the
// sphere and capsule add radius d, so their callers pass unit directions. The vertex index is
// filled only by the polyhedral kinds and ignored here. featureInDirection gives the face, edge
// or vertex facing d. A zero direction takes the negative-sign choice everywhere. Pure
// functions, no allocation, any thread.
#pragma once

#include <cstdint>

#include "gfx/collision/shape/collision_shape.h"

namespace mgfx {

// Up to four points: a vertex (1), an edge points[0] to points[1] (2), or a face, a closed
// quadrilateral in the order written (4).
struct SCollisionFeature {
    Vector4 points[4] = {};
    std::int32_t count = 0;
};

void support(const SCollisionAABB& box, const Vector4& d, Vector4& out);
void support(const SCollisionBox& box, const Vector4& d, Vector4& out,
             std::int32_t* vertexIndex = nullptr);
void support(const SCollisionCapsule& capsule, const Vector4& d, Vector4& out,
             std::int32_t* vertexIndex = nullptr);
void support(const SCollisionCylinder& cylinder, const Vector4& d, Vector4& out,
             std::int32_t* vertexIndex = nullptr);
void support(const SCollisionSegment& segment, const Vector4& d, Vector4& out,
             std::int32_t* vertexIndex = nullptr);
void support(const SCollisionSphere& sphere, const Vector4& d, Vector4& out,
             std::int32_t* vertexIndex = nullptr);
void support(const SCollisionTriangle& triangle, const Vector4& d, Vector4& out,
             std::int32_t* vertexIndex = nullptr);
// 0, 1 or 2 by the triangle's support rule (ties to V0 over V1, to V2 over either).
int supportIndex(const SCollisionTriangle& triangle, const Vector4& d);

void featureInDirection(const SCollisionBox& box, const Vector4& d, SCollisionFeature& out);
void featureInDirection(const SCollisionAABB& box, const Vector4& d, SCollisionFeature& out);
void featureInDirection(const SCollisionCapsule& capsule, const Vector4& d,
                        SCollisionFeature& out);
void featureInDirection(const SCollisionCylinder& cylinder, const Vector4& d,
                        SCollisionFeature& out);
void featureInDirection(const SCollisionSegment& segment, const Vector4& d,
                        SCollisionFeature& out);
void featureInDirection(const SCollisionSphere& sphere, const Vector4& d, SCollisionFeature& out);

// The face of the box most aligned with d: axis index 0..2 and sign +1 or -1 (ties to the
// earlier axis; a NaN gives axis 0, sign +1).
void boxFaceInDirection(const Vector4 axes[3], const Vector4& d, int& axis, float& sign);
// Whether a capsule or cylinder axis is level with respect to d: radius 0.034899 / (2 h) > |m|
// with m = axis . d, which is returned too.
bool isAxisLevel(const Vector4& axis, float halfLength, float radius, const Vector4& d,
                 float& m);

}  // namespace mgfx
