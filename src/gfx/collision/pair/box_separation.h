// The separating-axis test of two oriented boxes, the choice of the axis of least penetration,
// and the overlap queries of boxes and axis-aligned boxes.
//
// The record keeps every projection it computed so that the box contact queries can reuse it.
// Records live on the caller's stack and only read the boxes; no locks.
#pragma once

#include "gfx/collision/shape/collision_shape.h"

namespace mgfx {

// Separation of a cross-product axis skipped as degenerate; it never separates.
inline constexpr float kBoxSeparationSkipped = 3.4028235e38f;
// Scale on the cross-product separations so that an edge axis loses a near tie to a face axis.
inline constexpr float kBoxSeparationEdgeBias = 1.0005f;

// Axes 0-2 are A_0..A_2, 3-5 are B_0..B_2, 6 + 3i + j is A_i x B_j.
struct SBoxPairSeparation {
    const SCollisionBox* boxA = nullptr;
    const SCollisionBox* boxB = nullptr;
    float cosines[3][3] = {};     // A_i . B_j
    float centreInA[3] = {};      // d . A_i
    float absCosines[3][3] = {};  // |A_i . B_j|
    // Overlap of the projections per axis: >= 0 overlapping, < 0 separating, skipped (and not
    // yet reached) axes hold kBoxSeparationSkipped.
    float separations[15];
    unsigned axis = 0;
    Vector4 normal{0, 0, 0, 0};  // written by the contact queries

    SBoxPairSeparation(const SCollisionBox* a, const SCollisionBox* b);

    // True when no axis separates the boxes; d = centre of B - centre of A. Stops at the first
    // separating axis, leaving the later fields as they were.
    bool test(const Vector4& d);
    // Scales the cross-product separations to distances (once: call after a test that
    // returned true), sets axis to the least penetration (ties to the lower index) and
    // returns its separation.
    float chooseAxis();
};

// Touching boxes overlap; a NaN never separates.
bool overlapAABBAABB(const SCollisionAABB& a, const SCollisionAABB& b);
bool overlapBoxBox(const SCollisionBox& boxA, const SCollisionBox& boxB);
// The axis-aligned box is tested as an oriented box with the identity axes.
bool overlapBoxAABB(const SCollisionBox& box, const SCollisionAABB& aabb);
bool overlapAABBBox(const SCollisionAABB& aabb, const SCollisionBox& box);

// The index 0..3 of the largest of four values; ties go to the later index.
int indexOfLargest4(const float* v);

}  // namespace mgfx
