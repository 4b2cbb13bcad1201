// Capsules against bounding boxes, oriented boxes, triangles, segments and capsules: the core
// segment is tested against the other shape and the radius applied afterwards.
//
// Points come back with w 1, normals unit with w 0, pointing from the first shape towards the
// second (for X against a capsule: the way the capsule moves to leave X). A core of zero length
// is a point. Records live on the caller's stack for one query and only read the shapes; any
// thread, no allocation.
#pragma once

#include "gfx/collision/pair/collision_contact.h"
#include "gfx/collision/shape/collision_shape.h"

namespace mgfx {

struct CPairTestAABBCapsule {
    const SCollisionAABB* other = nullptr;
    const SCollisionCapsule* capsule = nullptr;
    SCollisionSegment core;

    CPairTestAABBCapsule(const SCollisionAABB* box, const SCollisionCapsule* cap);

    // True when apart, with the closest points; false (points not guaranteed) on overlap.
    bool separation(Vector4& outBox, Vector4& outCapsule);
    // True on overlap with witness points and, when normal is not null, the direction in which
    // the capsule leaves the box. False when apart; both points are still written.
    bool penetration(Vector4& outBox, Vector4& outCapsule, Vector4* normal);
    bool overlaps();
};

struct CPairTestBoxCapsule {
    const SCollisionBox* other = nullptr;
    const SCollisionCapsule* capsule = nullptr;
    SCollisionSegment core;

    CPairTestBoxCapsule(const SCollisionBox* box, const SCollisionCapsule* cap);

    bool separation(Vector4& outBox, Vector4& outCapsule);
    bool penetration(Vector4& outBox, Vector4& outCapsule, Vector4* normal);
    bool overlaps();
};

struct CPairTestTriangleCapsule {
    const SCollisionTriangle* other = nullptr;
    const SCollisionCapsule* capsule = nullptr;
    SCollisionSegment core;

    CPairTestTriangleCapsule(const SCollisionTriangle* triangle, const SCollisionCapsule* cap);

    bool separation(Vector4& outTriangle, Vector4& outCapsule);
    bool penetration(Vector4& outTriangle, Vector4& outCapsule, Vector4* normal);
    bool overlaps();
};

struct CPairTestCapsuleCapsule {
    const SCollisionCapsule* capsuleA = nullptr;
    const SCollisionCapsule* capsuleB = nullptr;

    CPairTestCapsuleCapsule(const SCollisionCapsule* a, const SCollisionCapsule* b)
        : capsuleA(a), capsuleB(b) {}

    // True when apart; the points are always written (each on its own surface, facing the
    // other). On overlap the normal (A towards B) is written when asked for.
    bool test(Vector4& outA, Vector4& outB, Vector4* normal);
    bool penetration(Vector4& outA, Vector4& outB, Vector4* normal);
    bool overlaps();
};

struct CPairTestCapsuleSegment {
    const SCollisionCapsule* capsule = nullptr;
    const SCollisionSegment* segment = nullptr;

    CPairTestCapsuleSegment(const SCollisionCapsule* cap, const SCollisionSegment* seg)
        : capsule(cap), segment(seg) {}

    // True when apart; the points are always written. On overlap the normal (capsule towards
    // segment) is written when asked for.
    bool test(Vector4& outCapsule, Vector4& outSegment, Vector4* normal);
    bool penetration(Vector4& outCapsule, Vector4& outSegment, Vector4* normal);
    bool overlaps();
};

bool separationAABBCapsule(Vector4& outBox, Vector4& outCapsule, const SCollisionAABB& box,
                           const SCollisionCapsule& capsule);
bool penetrationAABBCapsule(Vector4& outBox, Vector4& outCapsule, const SCollisionAABB& box,
                            const SCollisionCapsule& capsule, Vector4* normal);
bool overlapAABBCapsule(const SCollisionAABB& box, const SCollisionCapsule& capsule);
bool separationCapsuleAABB(Vector4& outCapsule, Vector4& outBox, const SCollisionCapsule& capsule,
                           const SCollisionAABB& box);
bool penetrationCapsuleAABB(Vector4& outCapsule, Vector4& outBox, const SCollisionCapsule& capsule,
                            const SCollisionAABB& box, Vector4* normal);
bool overlapCapsuleAABB(const SCollisionCapsule& capsule, const SCollisionAABB& box);

bool separationBoxCapsule(Vector4& outBox, Vector4& outCapsule, const SCollisionBox& box,
                          const SCollisionCapsule& capsule);
bool penetrationBoxCapsule(Vector4& outBox, Vector4& outCapsule, const SCollisionBox& box,
                           const SCollisionCapsule& capsule, Vector4* normal);
bool overlapBoxCapsule(const SCollisionBox& box, const SCollisionCapsule& capsule);
bool separationCapsuleBox(Vector4& outCapsule, Vector4& outBox, const SCollisionCapsule& capsule,
                          const SCollisionBox& box);
bool penetrationCapsuleBox(Vector4& outCapsule, Vector4& outBox, const SCollisionCapsule& capsule,
                           const SCollisionBox& box, Vector4* normal);
bool overlapCapsuleBox(const SCollisionCapsule& capsule, const SCollisionBox& box);
// 1 with the record filled (A the box, B the capsule) on overlap; 0 with it untouched.
int contactBoxCapsule(SCollisionContact& contact, const SCollisionBox& box,
                      const SCollisionCapsule& capsule);

bool separationTriangleCapsule(Vector4& outTriangle, Vector4& outCapsule,
                               const SCollisionTriangle& triangle,
                               const SCollisionCapsule& capsule);
bool penetrationTriangleCapsule(Vector4& outTriangle, Vector4& outCapsule,
                                const SCollisionTriangle& triangle,
                                const SCollisionCapsule& capsule, Vector4* normal);
bool overlapTriangleCapsule(const SCollisionTriangle& triangle, const SCollisionCapsule& capsule);
bool separationCapsuleTriangle(Vector4& outCapsule, Vector4& outTriangle,
                               const SCollisionCapsule& capsule,
                               const SCollisionTriangle& triangle);
bool penetrationCapsuleTriangle(Vector4& outCapsule, Vector4& outTriangle,
                                const SCollisionCapsule& capsule,
                                const SCollisionTriangle& triangle, Vector4* normal);
bool overlapCapsuleTriangle(const SCollisionCapsule& capsule, const SCollisionTriangle& triangle);

bool separationCapsuleCapsule(Vector4& outA, Vector4& outB, const SCollisionCapsule& a,
                              const SCollisionCapsule& b);
bool penetrationCapsuleCapsule(Vector4& outA, Vector4& outB, const SCollisionCapsule& a,
                               const SCollisionCapsule& b, Vector4* normal);
bool overlapCapsuleCapsule(const SCollisionCapsule& a, const SCollisionCapsule& b);
int contactCapsuleCapsule(SCollisionContact& contact, const SCollisionCapsule& a,
                          const SCollisionCapsule& b);

bool separationCapsuleSegment(Vector4& outCapsule, Vector4& outSegment,
                              const SCollisionCapsule& capsule, const SCollisionSegment& segment);
bool penetrationCapsuleSegment(Vector4& outCapsule, Vector4& outSegment,
                               const SCollisionCapsule& capsule, const SCollisionSegment& segment,
                               Vector4* normal);
bool overlapCapsuleSegment(const SCollisionCapsule& capsule, const SCollisionSegment& segment);
bool separationSegmentCapsule(Vector4& outSegment, Vector4& outCapsule,
                              const SCollisionSegment& segment, const SCollisionCapsule& capsule);
bool penetrationSegmentCapsule(Vector4& outSegment, Vector4& outCapsule,
                               const SCollisionSegment& segment, const SCollisionCapsule& capsule,
                               Vector4* normal);
bool overlapSegmentCapsule(const SCollisionSegment& segment, const SCollisionCapsule& capsule);

}  // namespace mgfx
