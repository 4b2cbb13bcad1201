// The capsule sweep of a height field: how far a capsule may move along a displacement before it
// touches the surface around its start, and the contact normal there.
//
// CCollisionHeightFieldData::sweepCapsule and SCollisionHeightField::sweepCapsule (declared in
// height_field.h) take the eighteen triangles of the 3 x 3 cells around the capsule centre's x
// and z, move them so that the centre is the origin, and pass them to sweepCapsuleTriangles.
// Each triangle that faces against the motion is approached by conservative advancement (at most
// five closest-point tests); the earliest touch whose normal opposes the motion wins, the first
// in order among equal times. A motion whose approach towards a triangle is below 4% of its
// length (plus the tolerance) never hits that triangle. Displacements longer than about a cell
// can pass surface outside those cells. Everything is local: any thread, no allocation.
#pragma once

#include "gfx/model/gfx_math.h"

namespace mgfx {

struct SCollisionCapsule;
struct SCollisionTriangle;

// Advances after the first closest-point test; the next one ends the triangle.
inline constexpr int kHeightFieldSweepMaxAdvances = 4;
// Part of |displacement| the capsule must close per unit of time towards a triangle.
inline constexpr float kHeightFieldSweepApproach = 0.04f;

// start is the capsule at time 0; at time t its centre is start.centre + displacement t (all four
// components). Sets timeOfImpact to 1 first; on a hit (true) it holds the earliest time in
// [0, 1) and normal the unit contact normal (w 0), pointing from the surface towards the
// capsule's axis. The first three components of normal are normalised in every case (a zero
// vector stays zero). A zero or non-finite displacement hits nothing.
bool sweepCapsuleTriangles(float& timeOfImpact, Vector4& normal,
                           const SCollisionTriangle* triangles, int count,
                           const SCollisionCapsule& start, const Vector4& displacement);

}  // namespace mgfx
