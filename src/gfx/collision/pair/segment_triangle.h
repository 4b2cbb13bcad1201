// Segment against segment, triangle against segment, and a sphere's penetration into a
// triangle.
//
// Normals are unit with w 0; a segment of zero length is a point. Records live on the caller's
// stack for one query and only read the shapes; any thread.
#pragma once

#include "gfx/collision/shape/collision_shape.h"

namespace mgfx {

// Segment B is walked as a ray from its start.
struct CPairTestSegmentSegment {
    const SCollisionSegment* segmentA = nullptr;
    const SCollisionSegment* segmentB = nullptr;

    CPairTestSegmentSegment(const SCollisionSegment* a, const SCollisionSegment* b)
        : segmentA(a), segmentB(b) {}

    // The closest points (w 1); true when apart. When they touch, false and, if normal is not
    // null, a unit normal (A's direction crossed with B's, or perpendicular to B when
    // parallel); when apart the normal is left alone.
    bool separation(Vector4& outA, Vector4& outB, Vector4* normal);
    bool penetration(Vector4& outA, Vector4& outB, Vector4* normal);
    bool overlaps();
};

struct CPairTestTriangleSegment {
    const SCollisionTriangle* triangle = nullptr;
    const SCollisionSegment* segment = nullptr;

    CPairTestTriangleSegment(const SCollisionTriangle* tri, const SCollisionSegment* seg)
        : triangle(tri), segment(seg) {}

    // True when apart; the points are the nearest pair among the edges and the end points'
    // projections, each with the w of the candidate that won. False when the segment crosses
    // the triangle; the normal (when asked for) is then the plane normal turned towards the
    // segment's midpoint.
    bool separation(Vector4& outTriangle, Vector4& outSegment, Vector4* normal);
    bool penetration(Vector4& outTriangle, Vector4& outSegment, Vector4* normal);
    bool overlaps();
};

bool separationSegmentSegment(Vector4& outA, Vector4& outB, const SCollisionSegment& a,
                              const SCollisionSegment& b);
bool penetrationSegmentSegment(Vector4& outA, Vector4& outB, const SCollisionSegment& a,
                               const SCollisionSegment& b, Vector4* normal);
bool overlapSegmentSegment(const SCollisionSegment& a, const SCollisionSegment& b);

bool separationTriangleSegment(Vector4& outTriangle, Vector4& outSegment,
                               const SCollisionTriangle& triangle,
                               const SCollisionSegment& segment);
bool separationSegmentTriangle(Vector4& outSegment, Vector4& outTriangle,
                               const SCollisionSegment& segment,
                               const SCollisionTriangle& triangle);
bool penetrationTriangleSegment(Vector4& outTriangle, Vector4& outSegment,
                                const SCollisionTriangle& triangle,
                                const SCollisionSegment& segment, Vector4* normal);
bool penetrationSegmentTriangle(Vector4& outSegment, Vector4& outTriangle,
                                const SCollisionSegment& segment,
                                const SCollisionTriangle& triangle, Vector4* normal);
bool overlapTriangleSegment(const SCollisionTriangle& triangle, const SCollisionSegment& segment);
bool overlapSegmentTriangle(const SCollisionSegment& segment, const SCollisionTriangle& triangle);

// False (nothing written) unless the sphere reaches the triangle; then the triangle's closest
// point, the sphere's deepest point towards it (w 1) and the normal from the triangle towards
// the sphere's centre.
bool penetrationTriangleSphere(Vector4& outTriangle, Vector4& outSphere,
                               const SCollisionTriangle& triangle, const SCollisionSphere& sphere,
                               Vector4* normal);

}  // namespace mgfx
