// Moving shape descriptions by a matrix, their axis-aligned bounding boxes and a box's faces.
//
// Matrices are row-vector form: a point is (x, y, z, 1) M, a direction (x, y, z) R with R the
// upper 3 x 3. The scale is the length of the first column; only rigid or uniformly scaled
// matrices keep a description true to its shape. Every rotated axis is renormalised, so the
// scale lands in radii, lengths and extents only. transform works in place; bounds writes x, y
// and z of both corners and leaves their w. Pure functions, no allocation, any thread.
#pragma once

#include "gfx/collision/shape/collision_shape.h"

namespace mgfx {

void transform(SCollisionBox& box, const Matrix4& m);
void transform(SCollisionCapsule& capsule, const Matrix4& m);
void transform(SCollisionCylinder& cylinder, const Matrix4& m);
void transform(SCollisionSphere& sphere, const Matrix4& m);
// Vertices end with w 0; the plane is recomputed.
void transform(SCollisionTriangle& triangle, const Matrix4& m);
// End points end with w 0.
void transform(SCollisionSegment& segment, const Matrix4& m);
// The origin ends with w 0; the direction is turned and renormalised, never scaled.
void transform(SCollisionRay& ray, const Matrix4& m);
// Each corner is multiplied with its own w (w 1 is moved, w 0 only turned); not re-sorted.
void transform(SCollisionAABB& box, const Matrix4& m);

// The exact extent of the box: centre +- sum |axis_i| halfExtent_i.
void bounds(const SCollisionBox& box, SCollisionAABB& out);
void bounds(const SCollisionCapsule& capsule, SCollisionAABB& out);
void bounds(const SCollisionCylinder& cylinder, SCollisionAABB& out);
void bounds(const SCollisionSphere& sphere, SCollisionAABB& out);
// Per axis the vertices' extremes; a flat triangle keeps min equal to max.
void bounds(const SCollisionTriangle& triangle, SCollisionAABB& out);
// Per axis the end points' extremes, then made non-degenerate.
void bounds(const SCollisionSegment& segment, SCollisionAABB& out);

// A shape placed by a matrix that contains a uniform scale (hulls, mesh instances).
// The world bounds of a local box: turned into an oriented box, moved by m, bounded.
void placedBounds(const SCollisionAABB& local, const Matrix4& m, SCollisionAABB& out);
// The rotation of m: its rows (translation included) divided by scale on x, y and z, the w
// column kept, as a quaternion, not normalised.
Vector4 placementOrientation(const Matrix4& m, float scale);
// m becomes scale, the rotation q (used as given) and m's own translation.
void setPlacementOrientation(Matrix4& m, float scale, const Vector4& q);
// scale *= s.x; m = scaling(s) m, the scaling applied in the shape's own frame first.
void scalePlacement(Matrix4& m, float& scale, const Vector4& s);

// The six outward face planes in the order +x, -x, +y, -y, +z, -z of the box's own axes.
void facePlanes(const SCollisionBox& box, Vector4 out[6]);

}  // namespace mgfx
