// Point queries of the shape descriptions: whether a point lies inside a shape, and the point
// of the shape's surface nearest to it.
//
// containsPoint counts the surface as inside (the box kinds within 0.0011920929). closestPoint
// gives a point of the surface also for a point inside. Pure functions, no allocation, any thread.
#pragma once

#include "gfx/collision/shape/collision_shape.h"

namespace mgfx {

bool containsPoint(const SCollisionAABB& box, const Vector4& p);
bool containsPoint(const SCollisionBox& box, const Vector4& p);
bool containsPoint(const SCollisionCapsule& capsule, const Vector4& p);
bool containsPoint(const SCollisionCylinder& cylinder, const Vector4& p);
bool containsPoint(const SCollisionSphere& sphere, const Vector4& p);
// Within 0.0011920929 of the plane and inside the edges.
bool containsPoint(const SCollisionTriangle& triangle, const Vector4& p);

// Inside the infinite prism over the triangle (points on an edge count as inside); the
// distance from the plane is not looked at.
bool insideEdges(const SCollisionTriangle& triangle, const Vector4& p);
bool containsProjectedPoint(const SCollisionTriangle& triangle, const Vector4& p);

void closestPoint(const SCollisionAABB& box, const Vector4& p, Vector4& out);
void closestPoint(const SCollisionBox& box, const Vector4& p, Vector4& out);
void closestPoint(const SCollisionCapsule& capsule, const Vector4& p, Vector4& out);
void closestPoint(const SCollisionCylinder& cylinder, const Vector4& p, Vector4& out);
void closestPoint(const SCollisionSphere& sphere, const Vector4& p, Vector4& out);
void closestPoint(const SCollisionSegment& segment, const Vector4& p, Vector4& out);
void closestPoint(const SCollisionRay& ray, const Vector4& p, Vector4& out);
void closestPoint(const SCollisionTriangle& triangle, const Vector4& p, Vector4& out);

// A unit vector perpendicular to v over x, y, z, w 0.
Vector4 perpendicularTo(const Vector4& v);

}  // namespace mgfx
