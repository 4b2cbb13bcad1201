// Triangles against axis-aligned and oriented boxes: the separating-axis overlap test, the
// test that records the gap on every axis, the deepest axis with its contact points, and the
// separation, penetration and overlap queries in both argument orders.
//
// Points come back with w 1, normals unit with w 0, pointing from the first shape towards the
// second. An oriented box is handled in its own frame, where it is an axis-aligned box centred
// at the origin. Records live on the caller's stack for one query and only read the shapes;
// any thread.
#pragma once

#include "gfx/collision/shape/collision_shape.h"

namespace mgfx {

// The gap of a cross-product axis that degenerates (an edge parallel to a box axis).
inline constexpr float kBoxTriangleSkipped = -3.4028235e38f;

// The plain early-out test.
struct STriangleAABBPair {
    const SCollisionAABB* aabb = nullptr;
    const SCollisionTriangle* triangle = nullptr;

    STriangleAABBPair(const SCollisionAABB* box, const SCollisionTriangle* tri)
        : aabb(box), triangle(tri) {}

    // Touching overlaps; a NaN never separates.
    bool overlaps() const;
};

// Axis order: 0-2 the box's x, y, z; 3-5 x crossed with e0, e1, e2, i.e. (0, -e.z, e.y); 6-8
// y crossed with them, (e.z, 0, -e.x); 9-11 z crossed with them, (-e.y, e.x, 0); 12 the
// triangle's plane normal. separations[i][0] belongs to the axis taken negative, [i][1] to the
// axis taken positive; both are 0 or less while the shapes overlap along the axis. The edge
// axes' values are not divided by the axis length until deepestAxis.
struct SBoxTriangleTest {
    const SCollisionAABB* bounds = nullptr;
    const SCollisionTriangle* triangle = nullptr;
    float separations[13][2] = {};
    Vector4 edges[3];  // V1 - V0, V2 - V1, V0 - V2

    SBoxTriangleTest(const SCollisionAABB* box, const SCollisionTriangle* tri);

    // The overlap test on the same axes as STriangleAABBPair::overlaps, storing each passing
    // axis's pair and then the edges. False at the first separating axis; later pairs are then
    // left as they were.
    bool test();
    // which 0: the first value of the axis's pair, 1: the second.
    void setSeparation(float value, int axis, int which);
    // Once, after test returned true: divides the edge axes' pairs by their axis lengths and
    // picks the largest value (ties to the earlier axis, and to the positive direction within
    // an axis). normal is the unit box axis, the unnormalised cross product or the plane
    // normal, turned from the box towards the triangle; an edge or plane normal whose other
    // two components are within 0.0011920929 of 0 becomes that box axis (axis 0-2, the
    // component +1 or -1, the small ones kept).
    void deepestAxis(Vector4& normal, float& separation, int& axis);
    // Casts the edges from vertex b to the next and to the previous vertex, then from the next
    // to the previous, against the bounds; the first hit within its edge is written to point.
    // False (point untouched) when none hits.
    bool edgeHit(Vector4& point, int b) const;
    // The contact points of deepestAxis's answer (w as computed) and, when asked for, the unit
    // normal from the box towards the triangle.
    void contact(Vector4& outBox, Vector4& outTriangle, Vector4* normal, const Vector4& axisNormal,
                 float separation, int axis) const;
};

// The larger and the smaller of three values.
float max3(float a, float b, float c);
float min3(float a, float b, float c);

// Moves the triangle into the box's frame (plane recomputed) and writes the box as bounds of
// its own frame: max = half extents, min = -half extents with w 0.
void triangleToBoxFrame(SCollisionTriangle& triangle, SCollisionAABB& bounds,
                        const SCollisionBox& box);

// Approximate closest points of bounds and a triangle that do not overlap, by alternate
// projection from the bounds' centre (w 0 on the bounds' point, the triangle's as stored).
void closestPointsBoundsTriangle(Vector4& outBounds, Vector4& outTriangle,
                                 const SCollisionAABB& bounds, const SCollisionTriangle& triangle);

bool overlapAABBTriangle(const SCollisionAABB& aabb, const SCollisionTriangle& triangle);
bool overlapTriangleAABB(const SCollisionTriangle& triangle, const SCollisionAABB& aabb);
bool overlapBoxTriangle(const SCollisionBox& box, const SCollisionTriangle& triangle);
bool overlapTriangleBox(const SCollisionTriangle& triangle, const SCollisionBox& box);

// True when apart, with the closest points; false (nothing written) when they overlap.
bool separationAABBTriangle(Vector4& outAABB, Vector4& outTriangle, const SCollisionAABB& aabb,
                            const SCollisionTriangle& triangle);
bool separationTriangleAABB(Vector4& outTriangle, Vector4& outAABB,
                            const SCollisionTriangle& triangle, const SCollisionAABB& aabb);
bool separationBoxTriangle(Vector4& outBox, Vector4& outTriangle, const SCollisionBox& box,
                           const SCollisionTriangle& triangle);
bool separationTriangleBox(Vector4& outTriangle, Vector4& outBox,
                           const SCollisionTriangle& triangle, const SCollisionBox& box);

// False (nothing written) when apart; otherwise the witness points and, when normal is not
// null, the normal.
bool penetrationAABBTriangle(Vector4& outAABB, Vector4& outTriangle, const SCollisionAABB& aabb,
                             const SCollisionTriangle& triangle, Vector4* normal);
bool penetrationTriangleAABB(Vector4& outTriangle, Vector4& outAABB,
                             const SCollisionTriangle& triangle, const SCollisionAABB& aabb,
                             Vector4* normal);
bool penetrationBoxTriangle(Vector4& outBox, Vector4& outTriangle, const SCollisionBox& box,
                            const SCollisionTriangle& triangle, Vector4* normal);
bool penetrationTriangleBox(Vector4& outTriangle, Vector4& outBox,
                            const SCollisionTriangle& triangle, const SCollisionBox& box,
                            Vector4* normal);

}  // namespace mgfx
