// Oriented and axis-aligned boxes against cylinders: a scan over five candidate axes, then
// either an alternating refinement of the closest points (apart) or witness points along the
// axis of least overlap (overlapping).
//
// Points come back with w 1, normals unit with w 0, pointing from the box towards the cylinder.
// Records live on the caller's stack for one query and only read the shapes; any thread.
#pragma once

#include "gfx/collision/shape/collision_shape.h"

namespace mgfx {

struct SCollisionContact;

// Most passes of the closest-point refinement of a pair that is apart.
inline constexpr int kBoxCylinderRefinePasses = 8;

struct CPairTestBoxCylinder {
    const SCollisionBox* box = nullptr;
    const SCollisionCylinder* cylinder = nullptr;
    // Passes the last apart answer's refinement ran (1 to kBoxCylinderRefinePasses).
    int refinePasses = 0;

    CPairTestBoxCylinder(const SCollisionBox* orientedBox, const SCollisionCylinder* cyl);

    // True when apart, with the closest points (normal untouched). False when they overlap,
    // with the witness points and, when normal is not null, the normal.
    bool test(Vector4& outBox, Vector4& outCylinder, Vector4* normal);
    bool penetration(Vector4& outBox, Vector4& outCylinder, Vector4* normal);
    bool overlaps();
};

// The bounding box answers as the oriented box it spans.
struct CPairTestAABBCylinder {
    const SCollisionAABB* box = nullptr;
    const SCollisionCylinder* cylinder = nullptr;
    int refinePasses = 0;

    CPairTestAABBCylinder(const SCollisionAABB* aabb, const SCollisionCylinder* cyl);

    bool test(Vector4& outBox, Vector4& outCylinder, Vector4* normal);
    bool penetration(Vector4& outBox, Vector4& outCylinder, Vector4* normal);
    bool overlaps();
};

// The separation of the two along axis, after turning axis in place (x, y, z) so that it
// points from the cylinder's centre towards the box's centre. Positive when apart along it.
float boxCylinderSeparationAlong(const SCollisionBox& box, const SCollisionCylinder& cylinder,
                                 Vector4& axis);

bool separationBoxCylinder(Vector4& outBox, Vector4& outCylinder, const SCollisionBox& box,
                           const SCollisionCylinder& cylinder);
bool penetrationBoxCylinder(Vector4& outBox, Vector4& outCylinder, const SCollisionBox& box,
                            const SCollisionCylinder& cylinder, Vector4* normal);
bool overlapBoxCylinder(const SCollisionBox& box, const SCollisionCylinder& cylinder);
bool separationCylinderBox(Vector4& outCylinder, Vector4& outBox,
                           const SCollisionCylinder& cylinder, const SCollisionBox& box);
bool penetrationCylinderBox(Vector4& outCylinder, Vector4& outBox,
                            const SCollisionCylinder& cylinder, const SCollisionBox& box,
                            Vector4* normal);
bool overlapCylinderBox(const SCollisionCylinder& cylinder, const SCollisionBox& box);

// 1 with the record filled (points, normal from the box towards the cylinder, features of both
// computed afresh) when they overlap; 0 with the record untouched otherwise.
int contactBoxCylinder(SCollisionContact& contact, const SCollisionBox& box,
                       const SCollisionCylinder& cylinder);

bool separationAABBCylinder(Vector4& outBox, Vector4& outCylinder, const SCollisionAABB& box,
                            const SCollisionCylinder& cylinder);
bool penetrationAABBCylinder(Vector4& outBox, Vector4& outCylinder, const SCollisionAABB& box,
                             const SCollisionCylinder& cylinder, Vector4* normal);
bool overlapAABBCylinder(const SCollisionAABB& box, const SCollisionCylinder& cylinder);
bool separationCylinderAABB(Vector4& outCylinder, Vector4& outBox,
                            const SCollisionCylinder& cylinder, const SCollisionAABB& box);
bool penetrationCylinderAABB(Vector4& outCylinder, Vector4& outBox,
                             const SCollisionCylinder& cylinder, const SCollisionAABB& box,
                             Vector4* normal);
bool overlapCylinderAABB(const SCollisionCylinder& cylinder, const SCollisionAABB& box);

}  // namespace mgfx
