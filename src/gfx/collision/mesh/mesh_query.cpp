// The mesh queries' frame, node tests, reach and candidate order.
#include "gfx/collision/mesh/mesh_query.h"

#include <algorithm>
#include <cmath>

#include "gfx/collision/convex/collision_convex.h"
#include "gfx/collision/convex/collision_support_shape.h"
#include "gfx/collision/convex/polyhedron_pair.h"
#include "gfx/collision/pair/box_contact.h"
#include "gfx/collision/pair/box_cylinder.h"
#include "gfx/collision/pair/box_segment.h"
#include "gfx/collision/pair/box_separation.h"
#include "gfx/collision/pair/box_triangle.h"
#include "gfx/collision/pair/capsule_pair.h"
#include "gfx/collision/pair/segment_triangle.h"
#include "gfx/collision/pair/sphere_pair.h"
#include "gfx/collision/pair/triangle_pair.h"
#include "gfx/collision/shape/collision_plane.h"
#include "gfx/collision/shape/collision_transform.h"
#include "gfx/collision/shape/collision_vector.h"

namespace mgfx {

namespace {

// Works on a copy because transform changes its argument in place and the caller's shape has to
// stay in the world. The overload of transform is chosen by the shape's type.
template <class Shape>
Shape meshQueryMoved(const Shape& shape, const Matrix4& inverse) {
    Shape copy = shape;
    transform(copy, inverse);
    return copy;
}

}  // namespace

// Keeps a pointer to the instance, which must outlive the frame. The inverse is computed once here
// while toWorld reads the instance's matrix at each call, so changing that matrix later would make
// the two directions disagree.
SMeshQueryFrame::SMeshQueryFrame(const SCollisionMeshInstance& mesh) : instance(&mesh) {
    // Identity comes first, so the inverse holds defined values whatever the call below writes.
    for (float& value : inverse.m) value = 0.0f;
    inverse.m[0] = inverse.m[5] = inverse.m[10] = inverse.m[15] = 1.0f;
    mesh.inverseMatrix(inverse);
    // The length of one axis of the inverse, which is the factor from world to mesh lengths: an
    // instance scaled by 1.6 gives 0.625. One axis stands for all three just as long as the scale
    // is uniform.
    scale = std::sqrt(inverse.m[0] * inverse.m[0] + inverse.m[4] * inverse.m[4] +
                      inverse.m[8] * inverse.m[8]);
}

SCollisionBox SMeshQueryFrame::toMesh(const SCollisionBox& box) const {
    return meshQueryMoved(box, inverse);
}

// Bounds turned by the inverse are no longer aligned to the axes, so they become a box first. This
// is why several overload sets below have no version for bounds.
SCollisionBox SMeshQueryFrame::toMesh(const SCollisionAABB& bounds) const {
    return meshQueryMoved(meshBoundsToBox(bounds), inverse);
}

SCollisionCapsule SMeshQueryFrame::toMesh(const SCollisionCapsule& capsule) const {
    return meshQueryMoved(capsule, inverse);
}

SCollisionCylinder SMeshQueryFrame::toMesh(const SCollisionCylinder& cylinder) const {
    return meshQueryMoved(cylinder, inverse);
}

SCollisionConvex SMeshQueryFrame::toMesh(const SCollisionConvex& polyhedron) const {
    SCollisionConvex copy = polyhedron;
    // A hull is placed by its matrix, so the world-to-mesh step is appended to that matrix, the
    // hull's own first because points are row vectors. The scale and worldBounds of the copy keep
    // their world values.
    multiplyMatrix(copy.matrix.data(), polyhedron.matrix.data(), inverse.data());
    return copy;
}

SCollisionSegment SMeshQueryFrame::toMesh(const SCollisionSegment& segment) const {
    return meshQueryMoved(segment, inverse);
}

SCollisionSphere SMeshQueryFrame::toMesh(const SCollisionSphere& sphere) const {
    return meshQueryMoved(sphere, inverse);
}

SCollisionTriangle SMeshQueryFrame::toMesh(const SCollisionTriangle& triangle) const {
    return meshQueryMoved(triangle, inverse);
}

Vector4 SMeshQueryFrame::toWorld(const Vector4& point) const {
    // w is forced to 1 so that the translation applies; the mesh-frame points of the penetration
    // list carry w 0.
    return instance->matrix.transform(Vector4{point.x, point.y, point.z, 1.0f});
}

// The half extents are measured from the rounded centre to the maximum. For min (0, 0, 0) and max
// (4, 2, 6) the centre is (2, 1, 3) and the half extents are (2, 1, 3). The axes stay as default
// constructed.
SCollisionBox meshBoundsToBox(const SCollisionAABB& bounds) {
    SCollisionBox box;
    box.centre = Vector4{(bounds.max.x + bounds.min.x) * 0.5f, (bounds.max.y + bounds.min.y) * 0.5f,
                         (bounds.max.z + bounds.min.z) * 0.5f, 0.0f};
    box.halfExtents = Vector4{bounds.max.x - box.centre.x, bounds.max.y - box.centre.y,
                              bounds.max.z - box.centre.z, 0.0f};
    return box;
}

// ---------------------------------------------------------------- node tests

bool meshNodeOverlap(const SCollisionAABB& shape, const SCollisionAABB& bounds) {
    // One name for all shapes lets templated code reach the right pair routine by overload. The
    // shape and the bounds have to be in the same frame.
    return overlapAABBAABB(shape, bounds);
}
bool meshNodeOverlap(const SCollisionBox& shape, const SCollisionAABB& bounds) {
    return overlapBoxAABB(shape, bounds);
}
bool meshNodeOverlap(const SCollisionCapsule& shape, const SCollisionAABB& bounds) {
    return overlapCapsuleAABB(shape, bounds);
}
bool meshNodeOverlap(const SCollisionCylinder& shape, const SCollisionAABB& bounds) {
    return overlapCylinderAABB(shape, bounds);
}
bool meshNodeOverlap(const SCollisionConvex& shape, const SCollisionAABB& bounds) {
    return overlapPolyhedronBounds(shape, bounds);
}
bool meshNodeOverlap(const SCollisionSegment& shape, const SCollisionAABB& bounds) {
    return overlapSegmentAABB(shape, bounds);
}
bool meshNodeOverlap(const SCollisionSphere& shape, const SCollisionAABB& bounds) {
    return overlapSphereAABB(shape, bounds);
}
bool meshNodeOverlap(const SCollisionTriangle& shape, const SCollisionAABB& bounds) {
    return overlapTriangleAABB(shape, bounds);
}

bool meshNodeClosest(Vector4& onShape, Vector4& onBounds, const SCollisionBox& shape,
                     const SCollisionAABB& bounds) {
    // The outputs keep the order shape, then bounds, in all these overloads. There is none for
    // SCollisionAABB, which toMesh has already turned into a box.
    return separationBoxAABB(onShape, onBounds, shape, bounds);
}
bool meshNodeClosest(Vector4& onShape, Vector4& onBounds, const SCollisionCapsule& shape,
                     const SCollisionAABB& bounds) {
    return separationCapsuleAABB(onShape, onBounds, shape, bounds);
}
bool meshNodeClosest(Vector4& onShape, Vector4& onBounds, const SCollisionCylinder& shape,
                     const SCollisionAABB& bounds) {
    return separationCylinderAABB(onShape, onBounds, shape, bounds);
}
bool meshNodeClosest(Vector4& onShape, Vector4& onBounds, const SCollisionConvex& shape,
                     const SCollisionAABB& bounds) {
    return closestPointsPolyhedronBounds(onShape, onBounds, shape, bounds);
}
bool meshNodeClosest(Vector4& onShape, Vector4& onBounds, const SCollisionSegment& shape,
                     const SCollisionAABB& bounds) {
    return separationSegmentAABB(onShape, onBounds, shape, bounds);
}
bool meshNodeClosest(Vector4& onShape, Vector4& onBounds, const SCollisionSphere& shape,
                     const SCollisionAABB& bounds) {
    return separationSphereAABB(onShape, onBounds, shape, bounds);
}
bool meshNodeClosest(Vector4& onShape, Vector4& onBounds, const SCollisionTriangle& shape,
                     const SCollisionAABB& bounds) {
    return separationTriangleAABB(onShape, onBounds, shape, bounds);
}

// ---------------------------------------------------------------- reach

float meshQueryReach(const SCollisionBox& shape) {
    // The largest half extent, not the half diagonal: (0.5, 2, 1) gives 2, although a corner lies
    // about 2.29 from the centre.
    return std::max({shape.halfExtents.x, shape.halfExtents.y, shape.halfExtents.z});
}
float meshQueryReach(const SCollisionCapsule& shape) {
    // The larger of the two, not their sum: halfLength 0.6 with radius 0.8 gives 0.8.
    return std::max(shape.halfLength, shape.radius);
}
float meshQueryReach(const SCollisionCylinder& shape) {
    return std::max(shape.halfHeight, shape.radius);
}
float meshQueryReach(const SCollisionConvex& shape) {
    // Reads the stored bounds, so they must be up to date with the matrix. For a hull returned by
    // toMesh they are still the world ones.
    const Vector4 h = shape.worldBounds.halfExtent();
    return std::max({h.x, h.y, h.z});
}
float meshQueryReach(const SCollisionSegment& shape) {
    const float half = shape.length() * 0.5f;
    // The reach of a segment does not fall below 1: length 1.2 gives 1, length 6 gives 3.
    return half <= 1.0f ? 1.0f : half;
}
float meshQueryReach(const SCollisionSphere& shape) { return shape.radius; }
// A fixed reach, whatever the size of the triangle.
float meshQueryReach(const SCollisionTriangle&) { return 1.0f; }

// ---------------------------------------------------------------- per-shape leaf steps

bool meshTrianglePenetration(Vector4& onShape, Vector4& onTriangle, const SCollisionAABB& shape,
                             const SCollisionTriangle& triangle) {
    // Only the two points are wanted from the pair routine, so its last argument is null in all
    // these overloads. The point on the shape comes first.
    return penetrationAABBTriangle(onShape, onTriangle, shape, triangle, nullptr);
}
bool meshTrianglePenetration(Vector4& onShape, Vector4& onTriangle, const SCollisionBox& shape,
                             const SCollisionTriangle& triangle) {
    return penetrationBoxTriangle(onShape, onTriangle, shape, triangle, nullptr);
}
bool meshTrianglePenetration(Vector4& onShape, Vector4& onTriangle, const SCollisionCapsule& shape,
                             const SCollisionTriangle& triangle) {
    return penetrationCapsuleTriangle(onShape, onTriangle, shape, triangle, nullptr);
}
bool meshTrianglePenetration(Vector4& onShape, Vector4& onTriangle, const SCollisionCylinder& shape,
                             const SCollisionTriangle& triangle) {
    return penetrationCylinderTriangle(onShape, onTriangle, shape, triangle, nullptr);
}
bool meshTrianglePenetration(Vector4& onShape, Vector4& onTriangle, const SCollisionConvex& shape,
                             const SCollisionTriangle& triangle) {
    return penetrationPolyhedronTriangle(onShape, onTriangle, shape, triangle, nullptr);
}
bool meshTrianglePenetration(Vector4& onShape, Vector4& onTriangle, const SCollisionSegment& shape,
                             const SCollisionTriangle& triangle) {
    return penetrationSegmentTriangle(onShape, onTriangle, shape, triangle, nullptr);
}
bool meshTrianglePenetration(Vector4& onShape, Vector4& onTriangle, const SCollisionSphere& shape,
                             const SCollisionTriangle& triangle) {
    return penetrationSphereTriangle(onShape, onTriangle, shape, triangle, nullptr);
}
bool meshTrianglePenetration(Vector4& onShape, Vector4& onTriangle, const SCollisionTriangle& shape,
                             const SCollisionTriangle& triangle) {
    return penetrationTriangleTriangle(onShape, onTriangle, shape, triangle, nullptr);
}

bool meshPlanePenetration(Vector4& onShape, Vector4& onPlane, const SCollisionAABB& shape,
                          const Vector4& plane) {
    // The plane has no edges, so these overloads report contact for a shape beside the triangle or
    // wholly behind it. The caller has to decide whether the plane's answer fits the triangle, as
    // with a box that touches the back of a face by 0.1 and would be given a depth of 1.9.
    return penetrationAABBPlane(onShape, onPlane, shape, plane, nullptr);
}
bool meshPlanePenetration(Vector4& onShape, Vector4& onPlane, const SCollisionBox& shape,
                          const Vector4& plane) {
    return penetrationBoxPlane(onShape, onPlane, shape, plane, nullptr);
}
bool meshPlanePenetration(Vector4& onShape, Vector4& onPlane, const SCollisionCapsule& shape,
                          const Vector4& plane) {
    return penetrationCapsulePlane(onShape, onPlane, shape, plane, nullptr);
}
bool meshPlanePenetration(Vector4& onShape, Vector4& onPlane, const SCollisionCylinder& shape,
                          const Vector4& plane) {
    return penetrationCylinderPlane(onShape, onPlane, shape, plane, nullptr);
}
bool meshPlanePenetration(Vector4& onShape, Vector4& onPlane, const SCollisionConvex& shape,
                          const Vector4& plane) {
    return penetrationConvexPlane(onShape, onPlane, shape, plane, nullptr);
}
bool meshPlanePenetration(Vector4& onShape, Vector4& onPlane, const SCollisionSegment& shape,
                          const Vector4& plane) {
    return penetrationSegmentPlane(onShape, onPlane, shape, plane, nullptr);
}
bool meshPlanePenetration(Vector4& onShape, Vector4& onPlane, const SCollisionSphere& shape,
                          const Vector4& plane) {
    return penetrationSpherePlane(onShape, onPlane, shape, plane, nullptr);
}
bool meshPlanePenetration(Vector4& onShape, Vector4& onPlane, const SCollisionTriangle& shape,
                          const Vector4& plane) {
    return penetrationTrianglePlane(onShape, onPlane, shape, plane, nullptr);
}

// Clears the unused fourth component of each vector the shape is made of, so leftover values there
// cannot enter later four-component arithmetic.
void meshClearW(SCollisionBox& shape) {
    shape.centre.w = 0.0f;
    for (Vector4& axis : shape.axes) axis.w = 0.0f;
    shape.halfExtents.w = 0.0f;
}
void meshClearW(SCollisionCapsule& shape) {
    shape.centre.w = 0.0f;
    shape.axis.w = 0.0f;
}
void meshClearW(SCollisionCylinder& shape) {
    shape.centre.w = 0.0f;
    shape.axis.w = 0.0f;
}
// Nothing to clear: the hull is placed by a matrix, whose last element has to stay 1 for points to
// be translated.
void meshClearW(SCollisionConvex&) {}
void meshClearW(SCollisionSegment& shape) {
    shape.p0.w = 0.0f;
    shape.p1.w = 0.0f;
}
void meshClearW(SCollisionSphere& shape) { shape.centre.w = 0.0f; }
void meshClearW(SCollisionTriangle& shape) {
    // The plane is left out on purpose, as its w is the plane's distance and not padding.
    for (Vector4& v : shape.vertices) v.w = 0.0f;
}

// Tests whether the direction from q to p equals the plane's normal, component by component. The
// sign counts: for the plane (0, 1, 0, 0), p = (0, 0.2, 0) and q = (0, 0, 0) give (0, 1, 0) and
// true, while exchanging p and q gives (0, -1, 0) and false. The normal must have unit length;
// plane.w is not used.
bool meshAlongFaceNormal(const Vector4& p, const Vector4& q, const Vector4& plane) {
    const float dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Written as a negated comparison so that a NaN length is refused together with a zero one,
    // before the divisions below.
    if (!(length > 0.0f)) return false;
    return withinTolerance(plane.x, dx / length, kCollisionTolerance) &&
           withinTolerance(plane.y, dy / length, kCollisionTolerance) &&
           withinTolerance(plane.z, dz / length, kCollisionTolerance);
}

// Puts the nearest candidates first: squared distances 4, 1, 4, 0 become 0, 1, 4, 4. A count of 0
// or 1 leaves the array as it is.
void sortClosestCandidates(SMeshClosestCandidate* candidates, std::uint32_t count) {
    // Insertion sort: stable, in place, at most eight entries.
    for (std::uint32_t i = 1; i < count; ++i) {
        // Copied out first, because the shifts below overwrite slot i.
        const SMeshClosestCandidate moving = candidates[i];
        std::uint32_t j = i;
        // j is checked before the element in front of it is read. The strict comparison stops at
        // an equal distance, which keeps ties in their incoming order.
        while (j > 0 && candidates[j - 1].distanceSquared > moving.distanceSquared) {
            candidates[j] = candidates[j - 1];
            --j;
        }
        candidates[j] = moving;
    }
}

}  // namespace mgfx
