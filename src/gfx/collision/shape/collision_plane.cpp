// Shape against plane through the shape's support point in the direction into the half-space.
#include "gfx/collision/shape/collision_plane.h"

#include "gfx/collision/convex/collision_convex.h"
#include "gfx/collision/mesh/collision_mesh_instance.h"
#include "gfx/collision/shape/collision_shape.h"
#include "gfx/collision/shape/collision_support.h"

namespace mgfx {
namespace {

// Tests shapes against a plane by reducing each one to a single point, the one reaching furthest
// against the plane normal, and reading that point's signed distance. The overload chosen for the
// shape type fetches the point, one function turns it into a distance, and the separation, contact
// and overlap templates differ only in how they judge that distance and what they write. The named
// functions fix the shape type and argument order over those templates, and three tables reach the
// shape-first ones through an untyped pointer and a shape kind. No state is kept between calls,
// but the plane normal must have unit length for distances and points to be right.
Vector4 collisionPlaneQueryDeepest(const SCollisionAABB& s, const Vector4& u) {
    Vector4 p;
    support(s, u, p);
    return p;
}
// General case for shapes served by a free support function with a fourth argument, passed as null
// here. The non-template overloads around it win for their exact types, so the callers below need
// no special cases. An overload for a further shape has to stand above
// collisionPlaneQueryDistance: names in this unnamed namespace are looked up where that template
// is defined, and a later one would be passed over in favour of this template.
template <class Shape>
Vector4 collisionPlaneQueryDeepest(const Shape& s, const Vector4& u) {
    Vector4 p;
    support(s, u, p, nullptr);
    return p;
}
// The convex supplies its support point through a member that takes the output first and the
// direction second, the reverse of the free functions. Both are Vector4, so care is needed when
// copying a call from one overload to another.
Vector4 collisionPlaneQueryDeepest(const SCollisionConvex& s, const Vector4& u) {
    Vector4 p;
    s.support(p, u, nullptr);
    return p;
}
// A mesh instance need not be convex for this to work: the lowest point along one direction
// decides whether any part of it gets behind the plane.
Vector4 collisionPlaneQueryDeepest(const SCollisionMeshInstance& s, const Vector4& u) {
    Vector4 p;
    s.support(p, u);
    return p;
}

// The deepest point of the shape behind the plane and its signed distance.
template <class Shape>
float collisionPlaneQueryDistance(const Shape& shape, const Vector4& plane, Vector4& deepest) {
    // The plane is dot(n, x) + w = 0 with n pointing to the free side, so the point furthest along
    // -n has the smallest signed distance of the whole shape. Its w is 0 because it is a
    // direction, not a position.
    deepest = collisionPlaneQueryDeepest(shape, Vector4{-plane.x, -plane.y, -plane.z, 0.0f});
    // Negative means behind the plane. For plane {0, 1, 0, -2}, which is y = 2, and a sphere of
    // radius 1 centred at (0, 2.5, 0), the deepest point is (0, 1.5, 0) and the distance is 1.5 -
    // 2 = -0.5. With a normal that is not of unit length the sign still holds but the value is
    // scaled.
    return plane.x * deepest.x + plane.y * deepest.y + plane.z * deepest.z + plane.w;
}

// Writes the deepest point and its foot on the plane, both with w = 1 as positions. outShape is
// written before p and plane are read for outPlane, so neither output may be the same object as
// the plane; the callers here pass a local for p.
void collisionPlaneQueryWritePoints(Vector4& outShape, Vector4& outPlane, const Vector4& p,
                                    const Vector4& plane, float dist) {
    outShape = {p.x, p.y, p.z, 1.0f};
    // Stepping back along the normal by the signed distance lands on the plane from either side.
    // With p = (0, 1.5, 0), normal (0, 1, 0) and dist = -0.5, y becomes 1.5 + 0.5 = 2. A normal of
    // length 2 would scale both dist and the step, and the point would miss the plane.
    outPlane = {p.x - plane.x * dist, p.y - plane.y * dist, p.z - plane.z * dist, 1.0f};
}

// The points are written whatever the result, so after false they describe the deepest penetration
// rather than a gap. Touching, at distance 0, is not separation, and a NaN distance also gives
// false.
template <class Shape>
bool collisionPlaneQuerySeparation(Vector4& outShape, Vector4& outPlane, const Shape& shape,
                                   const Vector4& plane) {
    Vector4 p;
    const float dist = collisionPlaneQueryDistance(shape, plane, p);
    collisionPlaneQueryWritePoints(outShape, outPlane, p, plane, dist);
    return dist > 0.0f;
}

// Accepts touching as contact, so for an ordinary distance this is the exact opposite of the
// separation test; a NaN makes both return false. The result is one point pair even when a whole
// face or edge lies equally deep, in which case the support function decides which point is
// reported.
template <class Shape>
bool collisionPlaneQueryContact(Vector4& outShape, Vector4& outPlane, const Shape& shape,
                                const Vector4& plane, Vector4* normal) {
    Vector4 p;
    const float dist = collisionPlaneQueryDistance(shape, plane, p);
    // The test is written as a negated comparison because every comparison with NaN is false: dist
    // > 0.0f would let a NaN through as a contact. Returning here leaves the points and the normal
    // untouched, so callers may read them only after true.
    if (!(dist <= 0.0f)) return false;  // apart, or NaN
    collisionPlaneQueryWritePoints(outShape, outPlane, p, plane, dist);
    // The contact normal is the plane's own, pointing out of the half-space towards the shape.
    // Moving the shape along it by -dist, 0.5 in the sphere example, brings it to just touching.
    // Callers that don't need it pass null.
    if (normal != nullptr) *normal = {plane.x, plane.y, plane.z, 0.0f};
    return true;
}

// Contact with the plane as the first object. The two outputs trade places in the parameter list
// only, so they are handed on in shape, plane order; as both are Vector4, swapping them by mistake
// would still compile.
template <class Shape>
bool collisionPlaneQueryContactPlaneFirst(Vector4& outPlane, Vector4& outShape, const Shape& shape,
                                          const Vector4& plane, Vector4* normal) {
    if (!collisionPlaneQueryContact(outShape, outPlane, shape, plane, normal)) return false;
    // The normal is reversed because the roles of the two objects are: a plane facing (0, 1, 0)
    // reports (0, -1, 0) here. This runs only after a hit, since a miss leaves *normal unwritten
    // and there would be nothing valid to negate.
    if (normal != nullptr) *normal = {-normal->x, -normal->y, -normal->z, 0.0f};
    return true;
}

// Uses the same limit as the contact test, so touching counts as overlap and NaN does not. The two
// must agree, or a caller that checks overlap first could skip a contact or ask for one that isn't
// there.
template <class Shape>
bool collisionPlaneQueryOverlap(const Shape& shape, const Vector4& plane) {
    Vector4 p;
    return collisionPlaneQueryDistance(shape, plane, p) <= 0.0f;
}

// Gives a typed function the untyped signature the tables need. The cast is unchecked: shape must
// be non-null and point to an object of exactly this Shape, which holds only if the caller picks
// the table entry by the object's real kind. Member is a template argument, so each pairing
// becomes its own plain function.
template <class Shape, bool (*Member)(Vector4&, Vector4&, const Shape&, const Vector4&)>
bool collisionPlaneTableSeparation(Vector4& outShape, Vector4& outPlane, const void* shape,
                                   const Vector4& plane) {
    return Member(outShape, outPlane, *static_cast<const Shape*>(shape), plane);
}
// Passes normal on unchanged, so null keeps its meaning of not wanted when the call comes through
// the table.
template <class Shape, bool (*Member)(Vector4&, Vector4&, const Shape&, const Vector4&, Vector4*)>
bool collisionPlaneTableContact(Vector4& outShape, Vector4& outPlane, const void* shape,
                                const Vector4& plane, Vector4* normal) {
    return Member(outShape, outPlane, *static_cast<const Shape*>(shape), plane, normal);
}
template <class Shape, bool (*Member)(const Shape&, const Vector4&)>
bool collisionPlaneTableOverlap(const void* shape, const Vector4& plane) {
    return Member(*static_cast<const Shape*>(shape), plane);
}

// Kind 7 (the height field).
bool collisionPlaneTableNoSeparation(Vector4&, Vector4&, const void*, const Vector4&) {
    return false;
}
// Leaves both points and the normal unwritten. For this kind separation and contact both answer
// false, so a false from one must not be taken as a true from the other, as it can be for the
// other kinds with an ordinary distance.
bool collisionPlaneTableNoContact(Vector4&, Vector4&, const void*, const Vector4&, Vector4*) {
    return false;
}
// Having real functions for this kind lets a caller index the tables with 7 and call the entry
// without testing for null.
bool collisionPlaneTableNoOverlap(const void*, const Vector4&) { return false; }

}  // namespace

// The box aligned to the axes can be tested only by calling these functions directly, because the
// tables have no entry for it.
bool separationAABBPlane(Vector4& outShape, Vector4& outPlane, const SCollisionAABB& shape,
                         const Vector4& plane) {
    return collisionPlaneQuerySeparation(outShape, outPlane, shape, plane);
}
// Swapping the arguments is all that plane-first separation needs. It reports no normal, so
// nothing has to be negated, unlike the plane-first penetration functions.
bool separationPlaneAABB(Vector4& outPlane, Vector4& outShape, const Vector4& plane,
                         const SCollisionAABB& shape) {
    return collisionPlaneQuerySeparation(outShape, outPlane, shape, plane);
}
bool penetrationAABBPlane(Vector4& outShape, Vector4& outPlane, const SCollisionAABB& shape,
                          const Vector4& plane, Vector4* normal) {
    return collisionPlaneQueryContact(outShape, outPlane, shape, plane, normal);
}
// Gives the same result as penetrationAABBPlane. For the kinds held in the tables, the contact and
// overlap tables point to the Entry functions, so a change made to only one of such a pair would
// make direct calls and table calls disagree.
bool penetrationAABBPlaneEntry(Vector4& outShape, Vector4& outPlane, const SCollisionAABB& shape,
                               const Vector4& plane, Vector4* normal) {
    return collisionPlaneQueryContact(outShape, outPlane, shape, plane, normal);
}
bool penetrationPlaneAABB(Vector4& outPlane, Vector4& outShape, const Vector4& plane,
                          const SCollisionAABB& shape, Vector4* normal) {
    return collisionPlaneQueryContactPlaneFirst(outPlane, outShape, shape, plane, normal);
}
bool overlapAABBPlane(const SCollisionAABB& shape, const Vector4& plane) {
    return collisionPlaneQueryOverlap(shape, plane);
}
bool overlapAABBPlaneEntry(const SCollisionAABB& shape, const Vector4& plane) {
    return collisionPlaneQueryOverlap(shape, plane);
}
bool overlapPlaneAABB(const Vector4& plane, const SCollisionAABB& shape) {
    return collisionPlaneQueryOverlap(shape, plane);
}

// Kind 0 in the tables. The separation table points straight at this function, as separation has
// no Entry twin.
bool separationBoxPlane(Vector4& outShape, Vector4& outPlane, const SCollisionBox& shape,
                        const Vector4& plane) {
    return collisionPlaneQuerySeparation(outShape, outPlane, shape, plane);
}
bool separationPlaneBox(Vector4& outPlane, Vector4& outShape, const Vector4& plane,
                        const SCollisionBox& shape) {
    return collisionPlaneQuerySeparation(outShape, outPlane, shape, plane);
}
bool penetrationBoxPlane(Vector4& outShape, Vector4& outPlane, const SCollisionBox& shape,
                         const Vector4& plane, Vector4* normal) {
    return collisionPlaneQueryContact(outShape, outPlane, shape, plane, normal);
}
bool penetrationBoxPlaneEntry(Vector4& outShape, Vector4& outPlane, const SCollisionBox& shape,
                              const Vector4& plane, Vector4* normal) {
    return collisionPlaneQueryContact(outShape, outPlane, shape, plane, normal);
}
bool penetrationPlaneBox(Vector4& outPlane, Vector4& outShape, const Vector4& plane,
                         const SCollisionBox& shape, Vector4* normal) {
    return collisionPlaneQueryContactPlaneFirst(outPlane, outShape, shape, plane, normal);
}
bool overlapBoxPlane(const SCollisionBox& shape, const Vector4& plane) {
    return collisionPlaneQueryOverlap(shape, plane);
}
bool overlapBoxPlaneEntry(const SCollisionBox& shape, const Vector4& plane) {
    return collisionPlaneQueryOverlap(shape, plane);
}
bool overlapPlaneBox(const Vector4& plane, const SCollisionBox& shape) {
    return collisionPlaneQueryOverlap(shape, plane);
}

bool separationSpherePlane(Vector4& outShape, Vector4& outPlane, const SCollisionSphere& shape,
                           const Vector4& plane) {
    return collisionPlaneQuerySeparation(outShape, outPlane, shape, plane);
}
bool separationPlaneSphere(Vector4& outPlane, Vector4& outShape, const Vector4& plane,
                           const SCollisionSphere& shape) {
    return collisionPlaneQuerySeparation(outShape, outPlane, shape, plane);
}
// The deepest point of a sphere is its centre moved by the radius against the normal, so contact
// begins when the centre is no further from the plane than the radius. A centre far behind the
// plane is still a contact, with a depth that keeps growing.
bool penetrationSpherePlane(Vector4& outShape, Vector4& outPlane, const SCollisionSphere& shape,
                            const Vector4& plane, Vector4* normal) {
    return collisionPlaneQueryContact(outShape, outPlane, shape, plane, normal);
}
bool penetrationSpherePlaneEntry(Vector4& outShape, Vector4& outPlane,
                                 const SCollisionSphere& shape, const Vector4& plane,
                                 Vector4* normal) {
    return collisionPlaneQueryContact(outShape, outPlane, shape, plane, normal);
}
bool penetrationPlaneSphere(Vector4& outPlane, Vector4& outShape, const Vector4& plane,
                            const SCollisionSphere& shape, Vector4* normal) {
    return collisionPlaneQueryContactPlaneFirst(outPlane, outShape, shape, plane, normal);
}
bool overlapSpherePlane(const SCollisionSphere& shape, const Vector4& plane) {
    return collisionPlaneQueryOverlap(shape, plane);
}
bool overlapSpherePlaneEntry(const SCollisionSphere& shape, const Vector4& plane) {
    return collisionPlaneQueryOverlap(shape, plane);
}
bool overlapPlaneSphere(const Vector4& plane, const SCollisionSphere& shape) {
    return collisionPlaneQueryOverlap(shape, plane);
}

bool separationCylinderPlane(Vector4& outShape, Vector4& outPlane, const SCollisionCylinder& shape,
                             const Vector4& plane) {
    return collisionPlaneQuerySeparation(outShape, outPlane, shape, plane);
}
bool separationPlaneCylinder(Vector4& outPlane, Vector4& outShape, const Vector4& plane,
                             const SCollisionCylinder& shape) {
    return collisionPlaneQuerySeparation(outShape, outPlane, shape, plane);
}
// A cylinder standing flat on the plane has a whole cap at the same depth, yet only one point of
// it comes back. Code that needs a stable resting contact has to gather more points elsewhere.
bool penetrationCylinderPlane(Vector4& outShape, Vector4& outPlane, const SCollisionCylinder& shape,
                              const Vector4& plane, Vector4* normal) {
    return collisionPlaneQueryContact(outShape, outPlane, shape, plane, normal);
}
bool penetrationCylinderPlaneEntry(Vector4& outShape, Vector4& outPlane,
                                   const SCollisionCylinder& shape, const Vector4& plane,
                                   Vector4* normal) {
    return collisionPlaneQueryContact(outShape, outPlane, shape, plane, normal);
}
bool penetrationPlaneCylinder(Vector4& outPlane, Vector4& outShape, const Vector4& plane,
                              const SCollisionCylinder& shape, Vector4* normal) {
    return collisionPlaneQueryContactPlaneFirst(outPlane, outShape, shape, plane, normal);
}
bool overlapCylinderPlane(const SCollisionCylinder& shape, const Vector4& plane) {
    return collisionPlaneQueryOverlap(shape, plane);
}
bool overlapCylinderPlaneEntry(const SCollisionCylinder& shape, const Vector4& plane) {
    return collisionPlaneQueryOverlap(shape, plane);
}
bool overlapPlaneCylinder(const Vector4& plane, const SCollisionCylinder& shape) {
    return collisionPlaneQueryOverlap(shape, plane);
}

bool separationCapsulePlane(Vector4& outShape, Vector4& outPlane, const SCollisionCapsule& shape,
                            const Vector4& plane) {
    return collisionPlaneQuerySeparation(outShape, outPlane, shape, plane);
}
bool separationPlaneCapsule(Vector4& outPlane, Vector4& outShape, const Vector4& plane,
                            const SCollisionCapsule& shape) {
    return collisionPlaneQuerySeparation(outShape, outPlane, shape, plane);
}
// For a capsule the deepest point lies on the rounded end whose centre is lower along the normal;
// when the axis is parallel to the plane, both ends are equally deep and one point still stands
// for them.
bool penetrationCapsulePlane(Vector4& outShape, Vector4& outPlane, const SCollisionCapsule& shape,
                             const Vector4& plane, Vector4* normal) {
    return collisionPlaneQueryContact(outShape, outPlane, shape, plane, normal);
}
bool penetrationCapsulePlaneEntry(Vector4& outShape, Vector4& outPlane,
                                  const SCollisionCapsule& shape, const Vector4& plane,
                                  Vector4* normal) {
    return collisionPlaneQueryContact(outShape, outPlane, shape, plane, normal);
}
bool penetrationPlaneCapsule(Vector4& outPlane, Vector4& outShape, const Vector4& plane,
                             const SCollisionCapsule& shape, Vector4* normal) {
    return collisionPlaneQueryContactPlaneFirst(outPlane, outShape, shape, plane, normal);
}
bool overlapCapsulePlane(const SCollisionCapsule& shape, const Vector4& plane) {
    return collisionPlaneQueryOverlap(shape, plane);
}
bool overlapCapsulePlaneEntry(const SCollisionCapsule& shape, const Vector4& plane) {
    return collisionPlaneQueryOverlap(shape, plane);
}
bool overlapPlaneCapsule(const Vector4& plane, const SCollisionCapsule& shape) {
    return collisionPlaneQueryOverlap(shape, plane);
}

bool separationTrianglePlane(Vector4& outShape, Vector4& outPlane, const SCollisionTriangle& shape,
                             const Vector4& plane) {
    return collisionPlaneQuerySeparation(outShape, outPlane, shape, plane);
}
bool separationPlaneTriangle(Vector4& outPlane, Vector4& outShape, const Vector4& plane,
                             const SCollisionTriangle& shape) {
    return collisionPlaneQuerySeparation(outShape, outPlane, shape, plane);
}
// The plane bounds a solid half-space, so a triangle wholly behind it is a contact too, not only
// one that crosses it. The triangle's winding plays no part, and the normal is the plane's.
bool penetrationTrianglePlane(Vector4& outShape, Vector4& outPlane, const SCollisionTriangle& shape,
                              const Vector4& plane, Vector4* normal) {
    return collisionPlaneQueryContact(outShape, outPlane, shape, plane, normal);
}
bool penetrationTrianglePlaneEntry(Vector4& outShape, Vector4& outPlane,
                                   const SCollisionTriangle& shape, const Vector4& plane,
                                   Vector4* normal) {
    return collisionPlaneQueryContact(outShape, outPlane, shape, plane, normal);
}
bool penetrationPlaneTriangle(Vector4& outPlane, Vector4& outShape, const Vector4& plane,
                              const SCollisionTriangle& shape, Vector4* normal) {
    return collisionPlaneQueryContactPlaneFirst(outPlane, outShape, shape, plane, normal);
}
bool overlapTrianglePlane(const SCollisionTriangle& shape, const Vector4& plane) {
    return collisionPlaneQueryOverlap(shape, plane);
}
bool overlapTrianglePlaneEntry(const SCollisionTriangle& shape, const Vector4& plane) {
    return collisionPlaneQueryOverlap(shape, plane);
}
bool overlapPlaneTriangle(const Vector4& plane, const SCollisionTriangle& shape) {
    return collisionPlaneQueryOverlap(shape, plane);
}

bool separationSegmentPlane(Vector4& outShape, Vector4& outPlane, const SCollisionSegment& shape,
                            const Vector4& plane) {
    return collisionPlaneQuerySeparation(outShape, outPlane, shape, plane);
}
bool separationPlaneSegment(Vector4& outPlane, Vector4& outShape, const Vector4& plane,
                            const SCollisionSegment& shape) {
    return collisionPlaneQuerySeparation(outShape, outPlane, shape, plane);
}
// The plane point is the foot of the deeper endpoint, not where the segment crosses the plane.
// From (0, 3, 0) to (4, 1, 0) against y = 2, the points are (4, 1, 0) and (4, 2, 0), while the
// crossing is at (2, 2, 0). Like the AABB, the segment has no table entry.
bool penetrationSegmentPlane(Vector4& outShape, Vector4& outPlane, const SCollisionSegment& shape,
                             const Vector4& plane, Vector4* normal) {
    return collisionPlaneQueryContact(outShape, outPlane, shape, plane, normal);
}
bool penetrationSegmentPlaneEntry(Vector4& outShape, Vector4& outPlane,
                                  const SCollisionSegment& shape, const Vector4& plane,
                                  Vector4* normal) {
    return collisionPlaneQueryContact(outShape, outPlane, shape, plane, normal);
}
bool penetrationPlaneSegment(Vector4& outPlane, Vector4& outShape, const Vector4& plane,
                             const SCollisionSegment& shape, Vector4* normal) {
    return collisionPlaneQueryContactPlaneFirst(outPlane, outShape, shape, plane, normal);
}
bool overlapSegmentPlane(const SCollisionSegment& shape, const Vector4& plane) {
    return collisionPlaneQueryOverlap(shape, plane);
}
bool overlapSegmentPlaneEntry(const SCollisionSegment& shape, const Vector4& plane) {
    return collisionPlaneQueryOverlap(shape, plane);
}
bool overlapPlaneSegment(const Vector4& plane, const SCollisionSegment& shape) {
    return collisionPlaneQueryOverlap(shape, plane);
}

// Resolves to the overload that calls the convex's own support member; the distance and the rules
// for the outputs are the same as for the simpler shapes.
bool separationConvexPlane(Vector4& outShape, Vector4& outPlane, const SCollisionConvex& shape,
                           const Vector4& plane) {
    return collisionPlaneQuerySeparation(outShape, outPlane, shape, plane);
}
bool separationPlaneConvex(Vector4& outPlane, Vector4& outShape, const Vector4& plane,
                           const SCollisionConvex& shape) {
    return collisionPlaneQuerySeparation(outShape, outPlane, shape, plane);
}
bool penetrationConvexPlane(Vector4& outShape, Vector4& outPlane, const SCollisionConvex& shape,
                            const Vector4& plane, Vector4* normal) {
    return collisionPlaneQueryContact(outShape, outPlane, shape, plane, normal);
}
bool penetrationConvexPlaneEntry(Vector4& outShape, Vector4& outPlane,
                                 const SCollisionConvex& shape, const Vector4& plane,
                                 Vector4* normal) {
    return collisionPlaneQueryContact(outShape, outPlane, shape, plane, normal);
}
bool penetrationPlaneConvex(Vector4& outPlane, Vector4& outShape, const Vector4& plane,
                            const SCollisionConvex& shape, Vector4* normal) {
    return collisionPlaneQueryContactPlaneFirst(outPlane, outShape, shape, plane, normal);
}
bool overlapConvexPlane(const SCollisionConvex& shape, const Vector4& plane) {
    return collisionPlaneQueryOverlap(shape, plane);
}
bool overlapConvexPlaneEntry(const SCollisionConvex& shape, const Vector4& plane) {
    return collisionPlaneQueryOverlap(shape, plane);
}
bool overlapPlaneConvex(const Vector4& plane, const SCollisionConvex& shape) {
    return collisionPlaneQueryOverlap(shape, plane);
}

bool separationMeshInstancePlane(Vector4& outShape, Vector4& outPlane,
                                 const SCollisionMeshInstance& shape, const Vector4& plane) {
    return collisionPlaneQuerySeparation(outShape, outPlane, shape, plane);
}
bool separationPlaneMeshInstance(Vector4& outPlane, Vector4& outShape, const Vector4& plane,
                                 const SCollisionMeshInstance& shape) {
    return collisionPlaneQuerySeparation(outShape, outPlane, shape, plane);
}
// Only the deepest point of the mesh is reported. A mesh that dips through the plane in several
// places gives one contact for the lowest dip and no sign of the others.
bool penetrationMeshInstancePlane(Vector4& outShape, Vector4& outPlane,
                                  const SCollisionMeshInstance& shape, const Vector4& plane,
                                  Vector4* normal) {
    return collisionPlaneQueryContact(outShape, outPlane, shape, plane, normal);
}
bool penetrationMeshInstancePlaneEntry(Vector4& outShape, Vector4& outPlane,
                                       const SCollisionMeshInstance& shape, const Vector4& plane,
                                       Vector4* normal) {
    return collisionPlaneQueryContact(outShape, outPlane, shape, plane, normal);
}
bool penetrationPlaneMeshInstance(Vector4& outPlane, Vector4& outShape, const Vector4& plane,
                                  const SCollisionMeshInstance& shape, Vector4* normal) {
    return collisionPlaneQueryContactPlaneFirst(outPlane, outShape, shape, plane, normal);
}
bool overlapMeshInstancePlane(const SCollisionMeshInstance& shape, const Vector4& plane) {
    return collisionPlaneQueryOverlap(shape, plane);
}
bool overlapMeshInstancePlaneEntry(const SCollisionMeshInstance& shape, const Vector4& plane) {
    return collisionPlaneQueryOverlap(shape, plane);
}
bool overlapPlaneMeshInstance(const Vector4& plane, const SCollisionMeshInstance& shape) {
    return collisionPlaneQueryOverlap(shape, plane);
}

// Entries by shape kind; kind 7 has members of its own.
const CollisionPlaneSeparationFn CollisionPlaneSeparationTable[kCollisionPlaneTableSize] = {
    &collisionPlaneTableSeparation<SCollisionBox, &separationBoxPlane>,
    &collisionPlaneTableSeparation<SCollisionSphere, &separationSpherePlane>,
    &collisionPlaneTableSeparation<SCollisionCylinder, &separationCylinderPlane>,
    &collisionPlaneTableSeparation<SCollisionCapsule, &separationCapsulePlane>,
    &collisionPlaneTableSeparation<SCollisionTriangle, &separationTrianglePlane>,
    &collisionPlaneTableSeparation<SCollisionConvex, &separationConvexPlane>,
    &collisionPlaneTableSeparation<SCollisionMeshInstance, &separationMeshInstancePlane>,
    &collisionPlaneTableNoSeparation,
};
// The row order must match the other two tables and the shape kinds, because the adapter casts to
// the type named in its row: index 1 treats the pointer as a sphere. Entries are shape-first, so a
// caller holding the plane first must swap the two points and negate the normal itself, as
// collisionPlaneQueryContactPlaneFirst does.
const CollisionPlaneContactFn CollisionPlaneContactTable[kCollisionPlaneTableSize] = {
    &collisionPlaneTableContact<SCollisionBox, &penetrationBoxPlaneEntry>,
    &collisionPlaneTableContact<SCollisionSphere, &penetrationSpherePlaneEntry>,
    &collisionPlaneTableContact<SCollisionCylinder, &penetrationCylinderPlaneEntry>,
    &collisionPlaneTableContact<SCollisionCapsule, &penetrationCapsulePlaneEntry>,
    &collisionPlaneTableContact<SCollisionTriangle, &penetrationTrianglePlaneEntry>,
    &collisionPlaneTableContact<SCollisionConvex, &penetrationConvexPlaneEntry>,
    &collisionPlaneTableContact<SCollisionMeshInstance, &penetrationMeshInstancePlaneEntry>,
    &collisionPlaneTableNoContact,
};
// A new kind needs a row at the same index in each of the three tables. A row out of place still
// compiles, since the adapters share one signature, and would read the object as the wrong type.
const CollisionPlaneOverlapFn CollisionPlaneOverlapTable[kCollisionPlaneTableSize] = {
    &collisionPlaneTableOverlap<SCollisionBox, &overlapBoxPlaneEntry>,
    &collisionPlaneTableOverlap<SCollisionSphere, &overlapSpherePlaneEntry>,
    &collisionPlaneTableOverlap<SCollisionCylinder, &overlapCylinderPlaneEntry>,
    &collisionPlaneTableOverlap<SCollisionCapsule, &overlapCapsulePlaneEntry>,
    &collisionPlaneTableOverlap<SCollisionTriangle, &overlapTrianglePlaneEntry>,
    &collisionPlaneTableOverlap<SCollisionConvex, &overlapConvexPlaneEntry>,
    &collisionPlaneTableOverlap<SCollisionMeshInstance, &overlapMeshInstancePlaneEntry>,
    &collisionPlaneTableNoOverlap,
};

}  // namespace mgfx
