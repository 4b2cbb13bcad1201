// Segments against axis-aligned and oriented boxes: the six-axis overlap test, the closest
// points of a pair that is apart and the witness points and normal of a pair that overlaps.
//
// Points come back with w 1, normals unit with w 0, pointing from the box towards the segment.
// A segment of zero length is a point. Records live on the caller's stack for one query and
// only read the shapes; any thread.
#pragma once

#include "gfx/collision/shape/collision_shape.h"

namespace mgfx {

struct CPairTestAABBSegment {
    Vector4 offset{0, 0, 0, 0};       // segment midpoint - box centre
    Vector4 halfSegment{0, 0, 0, 0};  // p1 - midpoint
    const SCollisionAABB* box = nullptr;
    const SCollisionSegment* segment = nullptr;
    float separations[6] = {};  // x, y, z, then x, y, z crossed with the segment
    float depth = 0.0f;

    CPairTestAABBSegment(const SCollisionAABB* aabb, const SCollisionSegment* seg);

    // True when apart, with the closest points. On overlap writes the witness points instead
    // and answers false.
    bool separation(Vector4& outBox, Vector4& outSegment);
    // False (nothing written) when apart; otherwise the witness points and, when normal is not
    // null, the normal.
    bool penetration(Vector4& outBox, Vector4& outSegment, Vector4* normal);
    // Stops at the first separating axis.
    bool overlaps();

    // All six separations into the record; true when none is above 0 (touching overlaps).
    bool testAxes();
    // After testAxes found overlap: the axis of least penetration, depth and witness points.
    void penetrationPoints(Vector4& outBox, Vector4& outSegment, Vector4* normal);
};

// The oriented box answers as the bounding box of its own frame.
struct CPairTestBoxSegment {
    SCollisionAABB localBox;
    SCollisionSegment localSegment;
    const SCollisionBox* box = nullptr;
    const SCollisionSegment* segment = nullptr;

    CPairTestBoxSegment(const SCollisionBox* orientedBox, const SCollisionSegment* seg);

    bool separation(Vector4& outBox, Vector4& outSegment);
    bool penetration(Vector4& outBox, Vector4& outSegment, Vector4* normal);
    bool overlaps();
};

// The closest points of a box and a segment assumed apart (w as computed, not forced).
void closestPointsAABBSegment(Vector4& outBox, Vector4& outSegment, const SCollisionAABB& box,
                              const SCollisionSegment& segment);

bool separationAABBSegment(Vector4& outBox, Vector4& outSegment, const SCollisionAABB& box,
                           const SCollisionSegment& segment);
bool penetrationAABBSegment(Vector4& outBox, Vector4& outSegment, const SCollisionAABB& box,
                            const SCollisionSegment& segment, Vector4* normal);
bool overlapAABBSegment(const SCollisionAABB& box, const SCollisionSegment& segment);
bool separationSegmentAABB(Vector4& outSegment, Vector4& outBox, const SCollisionSegment& segment,
                           const SCollisionAABB& box);
bool penetrationSegmentAABB(Vector4& outSegment, Vector4& outBox, const SCollisionSegment& segment,
                            const SCollisionAABB& box, Vector4* normal);
bool overlapSegmentAABB(const SCollisionSegment& segment, const SCollisionAABB& box);

bool separationBoxSegment(Vector4& outBox, Vector4& outSegment, const SCollisionBox& box,
                          const SCollisionSegment& segment);
bool penetrationBoxSegment(Vector4& outBox, Vector4& outSegment, const SCollisionBox& box,
                           const SCollisionSegment& segment, Vector4* normal);
bool overlapBoxSegment(const SCollisionBox& box, const SCollisionSegment& segment);
bool separationSegmentBox(Vector4& outSegment, Vector4& outBox, const SCollisionSegment& segment,
                          const SCollisionBox& box);
bool penetrationSegmentBox(Vector4& outSegment, Vector4& outBox, const SCollisionSegment& segment,
                           const SCollisionBox& box, Vector4* normal);
bool overlapSegmentBox(const SCollisionSegment& segment, const SCollisionBox& box);

}  // namespace mgfx
