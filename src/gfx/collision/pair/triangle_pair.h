// Triangle against triangle: the plane-side rejection and crossing test, approximate closest
// points, and the separating-axis penetration over the two face normals and nine edge pairs.
//
// Points come back with w 1, normals unit with w 0 from A towards B. A false result leaves the
// outputs as they were. The records live on the caller's stack for one query and only read
// the triangles; any thread, no allocation.
#pragma once

#include "gfx/collision/shape/collision_shape.h"

namespace mgfx {

struct STrianglePairTest {
    const SCollisionTriangle* triangleA = nullptr;
    const SCollisionTriangle* triangleB = nullptr;
    // A's vertices against B's plane, and B's vertices against A's plane, in vertex order.
    float distancesA[3] = {0.0f, 0.0f, 0.0f};
    float distancesB[3] = {0.0f, 0.0f, 0.0f};

    STrianglePairTest(const SCollisionTriangle* a, const SCollisionTriangle* b)
        : triangleA(a), triangleB(b) {}

    // False when all three vertices of one triangle lie strictly on one side of the other's
    // plane (a zero distance never rejects); else true with all six distances stored.
    bool rejectByPlanes();
    // Side 0: A's edges against B's plane; side 1: B's edges against A's plane, using the
    // stored distances. Writes (w 0) each edge's crossing point, or its start vertex when that
    // lies on the plane; returns the count, 0 to 3 (3 for a triangle lying in the plane).
    int planeCrossings(Vector4 points[3], int side) const;
    // Whether the triangles meet: B's crossing of A's plane (a point, a segment, or B itself
    // when it lies in the plane) clipped against A's edges, which count as inside.
    bool intersects();
    // False (nothing written) when intersects; else true with a point of A and a point of B
    // reached by alternating closest-point steps from A's vertex facing B.
    bool closestPoints(Vector4& outA, Vector4& outB);
};

// Turns axis (written back) to face along reference, then measures the gap between the
// triangles along it: positive when they are apart along the axis.
float triangleAxisSeparation(const SCollisionTriangle& a, const SCollisionTriangle& b,
                             const Vector4& centroidA, const Vector4& centroidB,
                             const Vector4& reference, Vector4& axis);

bool separationTriangleTriangle(Vector4& outA, Vector4& outB, const SCollisionTriangle& a,
                                const SCollisionTriangle& b);
// True on overlap with the witness points of the axis of least penetration and, when normal
// is not null, that axis from A towards B. Edge pairs whose cross product is within
// 0.0011920929 of zero on every axis are skipped.
bool penetrationTriangleTriangle(Vector4& outA, Vector4& outB, const SCollisionTriangle& a,
                                 const SCollisionTriangle& b, Vector4* normal);
bool overlapTriangleTriangle(const SCollisionTriangle& a, const SCollisionTriangle& b);

}  // namespace mgfx
