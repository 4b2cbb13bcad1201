// Every support-mapped shape against a plane: separation, contact and overlap, and the
// per-kind tables the collision world reaches them through.
//
// A plane (a, b, c, d) bounds the solid half-space a x + b y + c z + d <= 0; (a, b, c) is
// expected to be of unit length. Each query takes the shape's support point in (-a, -b, -c),
// its deepest point, and its signed distance dist:
// - separation is true when dist > 0 (strictly); both points are always written: the deepest
//   point and its foot on the plane (w 1).
// - contact (penetration) is true when dist <= 0 (touching counts); the points and the normal
//   (a, b, c, 0) are written only then. A NaN dist answers false and writes nothing.
// - overlap is true when dist <= 0; a NaN dist answers false.
// Plane-first forms exchange the two points; their contact normal is negated.
// Pure functions over the caller's records: no allocation, any thread.
#pragma once

#include "gfx/model/gfx_math.h"

namespace mgfx {

// The queries take every shape by reference, so forward declarations are enough here. Code that
// builds a shape or reads its fields must include the header that defines it.
struct SCollisionAABB;
struct SCollisionBox;
struct SCollisionSphere;
struct SCollisionCylinder;
struct SCollisionCapsule;
struct SCollisionTriangle;
struct SCollisionSegment;
struct SCollisionConvex;
struct SCollisionMeshInstance;

// The ...PlaneEntry forms are the same queries under the names the tables and the mesh
// traversals call.
bool separationAABBPlane(Vector4& outShape, Vector4& outPlane, const SCollisionAABB& shape,
                         const Vector4& plane);
// Both out points are Vector4&, so mixing up their order still compiles. The rule that keeps calls
// straight is that the out points stand in the same order as the inputs: plane first here, shape
// first in separationAABBPlane.
bool separationPlaneAABB(Vector4& outPlane, Vector4& outShape, const Vector4& plane,
                         const SCollisionAABB& shape);
// The half-space is solid all the way down, so contact is not limited to shapes that cross the
// surface: one lying wholly below it answers true as well. The depth is not returned, but follows
// from the points: (outPlane - outShape) dot (a, b, c) is -dist for a unit plane. A deepest point
// at y -0.5 over the ground (0, 1, 0, 0) has its foot at y 0 and so a depth of 0.5.
bool penetrationAABBPlane(Vector4& outShape, Vector4& outPlane, const SCollisionAABB& shape,
                          const Vector4& plane, Vector4* normal = nullptr);
// The default for normal works only in a direct call. A pointer to this function carries no
// default argument, so a call through one has to pass nullptr itself.
bool penetrationAABBPlaneEntry(Vector4& outShape, Vector4& outPlane, const SCollisionAABB& shape,
                               const Vector4& plane, Vector4* normal = nullptr);
// The normal is the plane's own, negated, and does not depend on the shape: the ground (0, 1, 0,
// 0) gives (0, -1, 0, 0).
bool penetrationPlaneAABB(Vector4& outPlane, Vector4& outShape, const Vector4& plane,
                          const SCollisionAABB& shape, Vector4* normal = nullptr);
// For ordinary numbers this is the exact opposite of separation. With a NaN distance both answer
// false, so code that must tell such input apart cannot derive one answer from the other.
bool overlapAABBPlane(const SCollisionAABB& shape, const Vector4& plane);
bool overlapAABBPlaneEntry(const SCollisionAABB& shape, const Vector4& plane);
bool overlapPlaneAABB(const Vector4& plane, const SCollisionAABB& shape);

// A false answer still leaves usable points. A box of half extents 1 centred on the ground plane
// gives a deepest y of -1 and a foot at y 0. When a face lies parallel to the plane, all of its
// points are equally deep, so callers should not rely on which x and z come back.
bool separationBoxPlane(Vector4& outShape, Vector4& outPlane, const SCollisionBox& shape,
                        const Vector4& plane);
bool separationPlaneBox(Vector4& outPlane, Vector4& outShape, const Vector4& plane,
                        const SCollisionBox& shape);
// On a false answer the out points and the normal keep whatever the caller had in them, unlike
// separationBoxPlane, which writes its points either way.
bool penetrationBoxPlane(Vector4& outShape, Vector4& outPlane, const SCollisionBox& shape,
                         const Vector4& plane, Vector4* normal = nullptr);
bool penetrationBoxPlaneEntry(Vector4& outShape, Vector4& outPlane, const SCollisionBox& shape,
                              const Vector4& plane, Vector4* normal = nullptr);
bool penetrationPlaneBox(Vector4& outPlane, Vector4& outShape, const Vector4& plane,
                         const SCollisionBox& shape, Vector4* normal = nullptr);
bool overlapBoxPlane(const SCollisionBox& shape, const Vector4& plane);
bool overlapBoxPlaneEntry(const SCollisionBox& shape, const Vector4& plane);
bool overlapPlaneBox(const Vector4& plane, const SCollisionBox& shape);

// The deepest point lies one radius from the centre against the plane normal. With the centre at y
// 3 and radius 1 over the ground it is at y 2, which is also the distance. At centre y 1 the
// distance is 0: separation is false and contact is true.
bool separationSpherePlane(Vector4& outShape, Vector4& outPlane, const SCollisionSphere& shape,
                           const Vector4& plane);
bool separationPlaneSphere(Vector4& outPlane, Vector4& outShape, const Vector4& plane,
                           const SCollisionSphere& shape);
// The plane's length matters: a x + b y + c z + d is a true distance only for a unit (a, b, c).
// Scaling all four numbers by a positive factor keeps its sign but scales its value, and the foot
// is found from that value.
bool penetrationSpherePlane(Vector4& outShape, Vector4& outPlane, const SCollisionSphere& shape,
                            const Vector4& plane, Vector4* normal = nullptr);
bool penetrationSpherePlaneEntry(Vector4& outShape, Vector4& outPlane,
                                 const SCollisionSphere& shape, const Vector4& plane,
                                 Vector4* normal = nullptr);
bool penetrationPlaneSphere(Vector4& outPlane, Vector4& outShape, const Vector4& plane,
                            const SCollisionSphere& shape, Vector4* normal = nullptr);
bool overlapSpherePlane(const SCollisionSphere& shape, const Vector4& plane);
bool overlapSpherePlaneEntry(const SCollisionSphere& shape, const Vector4& plane);
bool overlapPlaneSphere(const Vector4& plane, const SCollisionSphere& shape);

// The ends are flat, so an upright cylinder over level ground reaches down by its half length
// alone: centre y 0.5 and half length 1 give -0.5, whatever the radius. Once it tilts against the
// plane, the deepest point is on the rim and the radius counts too.
bool separationCylinderPlane(Vector4& outShape, Vector4& outPlane, const SCollisionCylinder& shape,
                             const Vector4& plane);
bool separationPlaneCylinder(Vector4& outPlane, Vector4& outShape, const Vector4& plane,
                             const SCollisionCylinder& shape);
bool penetrationCylinderPlane(Vector4& outShape, Vector4& outPlane, const SCollisionCylinder& shape,
                              const Vector4& plane, Vector4* normal = nullptr);
bool penetrationCylinderPlaneEntry(Vector4& outShape, Vector4& outPlane,
                                   const SCollisionCylinder& shape, const Vector4& plane,
                                   Vector4* normal = nullptr);
bool penetrationPlaneCylinder(Vector4& outPlane, Vector4& outShape, const Vector4& plane,
                              const SCollisionCylinder& shape, Vector4* normal = nullptr);
bool overlapCylinderPlane(const SCollisionCylinder& shape, const Vector4& plane);
bool overlapCylinderPlaneEntry(const SCollisionCylinder& shape, const Vector4& plane);
bool overlapPlaneCylinder(const Vector4& plane, const SCollisionCylinder& shape);

// The round ends add the radius in every direction. An upright capsule with centre y 3, half
// length 1 and radius 0.5 reaches down to 3 - 1 - 0.5 = 1.5.
bool separationCapsulePlane(Vector4& outShape, Vector4& outPlane, const SCollisionCapsule& shape,
                            const Vector4& plane);
bool separationPlaneCapsule(Vector4& outPlane, Vector4& outShape, const Vector4& plane,
                            const SCollisionCapsule& shape);
bool penetrationCapsulePlane(Vector4& outShape, Vector4& outPlane, const SCollisionCapsule& shape,
                             const Vector4& plane, Vector4* normal = nullptr);
bool penetrationCapsulePlaneEntry(Vector4& outShape, Vector4& outPlane,
                                  const SCollisionCapsule& shape, const Vector4& plane,
                                  Vector4* normal = nullptr);
bool penetrationPlaneCapsule(Vector4& outPlane, Vector4& outShape, const Vector4& plane,
                             const SCollisionCapsule& shape, Vector4* normal = nullptr);
bool overlapCapsulePlane(const SCollisionCapsule& shape, const Vector4& plane);
bool overlapCapsulePlaneEntry(const SCollisionCapsule& shape, const Vector4& plane);
bool overlapPlaneCapsule(const Vector4& plane, const SCollisionCapsule& shape);

// A triangle has no thickness, and its deepest point is enough to decide the answer, so neither
// its facing nor its winding plays a part. One lying exactly in the plane has distance 0 and is
// not separated.
bool separationTrianglePlane(Vector4& outShape, Vector4& outPlane, const SCollisionTriangle& shape,
                             const Vector4& plane);
bool separationPlaneTriangle(Vector4& outPlane, Vector4& outShape, const Vector4& plane,
                             const SCollisionTriangle& shape);
// For a triangle lying in the plane this answers true with two equal points, so a direction cannot
// be taken from their difference. Use the normal for that.
bool penetrationTrianglePlane(Vector4& outShape, Vector4& outPlane, const SCollisionTriangle& shape,
                              const Vector4& plane, Vector4* normal = nullptr);
bool penetrationTrianglePlaneEntry(Vector4& outShape, Vector4& outPlane,
                                   const SCollisionTriangle& shape, const Vector4& plane,
                                   Vector4* normal = nullptr);
bool penetrationPlaneTriangle(Vector4& outPlane, Vector4& outShape, const Vector4& plane,
                              const SCollisionTriangle& shape, Vector4* normal = nullptr);
bool overlapTrianglePlane(const SCollisionTriangle& shape, const Vector4& plane);
bool overlapTrianglePlaneEntry(const SCollisionTriangle& shape, const Vector4& plane);
bool overlapPlaneTriangle(const Vector4& plane, const SCollisionTriangle& shape);

// Segments, like the axis-aligned boxes above, have no shape kind in the tables below and are
// reached by these named functions alone.
bool separationSegmentPlane(Vector4& outShape, Vector4& outPlane, const SCollisionSegment& shape,
                            const Vector4& plane);
bool separationPlaneSegment(Vector4& outPlane, Vector4& outShape, const Vector4& plane,
                            const SCollisionSegment& shape);
// Only the end that lies deeper counts. A segment from y 1 to y -2 over the ground reports (0, -2,
// 0, 1) and the foot (0, 0, 0, 1), not the place where it crosses the plane.
bool penetrationSegmentPlane(Vector4& outShape, Vector4& outPlane, const SCollisionSegment& shape,
                             const Vector4& plane, Vector4* normal = nullptr);
bool penetrationSegmentPlaneEntry(Vector4& outShape, Vector4& outPlane,
                                  const SCollisionSegment& shape, const Vector4& plane,
                                  Vector4* normal = nullptr);
bool penetrationPlaneSegment(Vector4& outPlane, Vector4& outShape, const Vector4& plane,
                             const SCollisionSegment& shape, Vector4* normal = nullptr);
bool overlapSegmentPlane(const SCollisionSegment& shape, const Vector4& plane);
bool overlapSegmentPlaneEntry(const SCollisionSegment& shape, const Vector4& plane);
bool overlapPlaneSegment(const Vector4& plane, const SCollisionSegment& shape);

// The shape carries its own placement, and the points come back in the space of the plane. A unit
// cube at y 2 has its deepest y at 1.5 when upright, and at 2 - 0.5 sqrt 2, about 1.293, when
// turned 45 degrees about z.
bool separationConvexPlane(Vector4& outShape, Vector4& outPlane, const SCollisionConvex& shape,
                           const Vector4& plane);
bool separationPlaneConvex(Vector4& outPlane, Vector4& outShape, const Vector4& plane,
                           const SCollisionConvex& shape);
bool penetrationConvexPlane(Vector4& outShape, Vector4& outPlane, const SCollisionConvex& shape,
                            const Vector4& plane, Vector4* normal = nullptr);
bool penetrationConvexPlaneEntry(Vector4& outShape, Vector4& outPlane,
                                 const SCollisionConvex& shape, const Vector4& plane,
                                 Vector4* normal = nullptr);
bool penetrationPlaneConvex(Vector4& outPlane, Vector4& outShape, const Vector4& plane,
                            const SCollisionConvex& shape, Vector4* normal = nullptr);
bool overlapConvexPlane(const SCollisionConvex& shape, const Vector4& plane);
bool overlapConvexPlaneEntry(const SCollisionConvex& shape, const Vector4& plane);
bool overlapPlaneConvex(const Vector4& plane, const SCollisionConvex& shape);

// The single deepest point of the placed and scaled mesh decides the answer. A room of half extent
// 1, scaled by 2 and moved to y 5, spans y 3 to 7 and so is 3 away from the ground.
bool separationMeshInstancePlane(Vector4& outShape, Vector4& outPlane,
                                 const SCollisionMeshInstance& shape, const Vector4& plane);
bool separationPlaneMeshInstance(Vector4& outPlane, Vector4& outShape, const Vector4& plane,
                                 const SCollisionMeshInstance& shape);
// One pair of points is reported for the whole mesh, however many of its triangles reach below the
// plane.
bool penetrationMeshInstancePlane(Vector4& outShape, Vector4& outPlane,
                                  const SCollisionMeshInstance& shape, const Vector4& plane,
                                  Vector4* normal = nullptr);
bool penetrationMeshInstancePlaneEntry(Vector4& outShape, Vector4& outPlane,
                                       const SCollisionMeshInstance& shape, const Vector4& plane,
                                       Vector4* normal = nullptr);
bool penetrationPlaneMeshInstance(Vector4& outPlane, Vector4& outShape, const Vector4& plane,
                                  const SCollisionMeshInstance& shape, Vector4* normal = nullptr);
bool overlapMeshInstancePlane(const SCollisionMeshInstance& shape, const Vector4& plane);
bool overlapMeshInstancePlaneEntry(const SCollisionMeshInstance& shape, const Vector4& plane);
bool overlapPlaneMeshInstance(const Vector4& plane, const SCollisionMeshInstance& shape);

// Table entries take a proxy's description by shape kind (0 box, 1 sphere, 2 cylinder,
// 3 capsule, 4 triangle, 5 SCollisionConvex, 6 SCollisionMeshInstance). Kind 7, the height
// field, answers false and writes nothing.
using CollisionPlaneSeparationFn = bool (*)(Vector4& outShape, Vector4& outPlane, const void* shape,
                                            const Vector4& plane);
using CollisionPlaneContactFn = bool (*)(Vector4& outShape, Vector4& outPlane, const void* shape,
                                         const Vector4& plane, Vector4* normal);
using CollisionPlaneOverlapFn = bool (*)(const void* shape, const Vector4& plane);

// Covers kinds 0 to 7, so the height field has an entry too and every valid kind can be used as an
// index without a test. Indexing a plain array checks no bounds: the kind must already be in that
// range.
inline constexpr int kCollisionPlaneTableSize = 8;
// The description arrives as const void*, so the compiler cannot check it against the kind: the
// record must be of exactly the type that the index names. Give the out points a value first if
// kind 7 can occur, because that entry leaves them alone while the others write them on a false
// answer too.
extern const CollisionPlaneSeparationFn CollisionPlaneSeparationTable[kCollisionPlaneTableSize];
// The normal has no default here and must be passed on each call, as nullptr when it is not
// wanted.
extern const CollisionPlaneContactFn CollisionPlaneContactTable[kCollisionPlaneTableSize];
// A false from kind 7 says nothing about where the height field lies, so it must not be read as
// being clear of the plane.
extern const CollisionPlaneOverlapFn CollisionPlaneOverlapTable[kCollisionPlaneTableSize];

}  // namespace mgfx
