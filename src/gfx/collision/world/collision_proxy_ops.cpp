// The per-kind proxy operations: thin adapters from the proxy's untyped description to the shape
// library's routines of each kind.
#include "gfx/collision/world/collision_proxy_ops.h"

#include "gfx/collision/convex/collision_convex.h"
#include "gfx/collision/heightfield/height_field.h"
#include "gfx/collision/mesh/collision_mesh_instance.h"
#include "gfx/collision/ray/collision_ray_cast.h"
#include "gfx/collision/shape/collision_point.h"
#include "gfx/collision/shape/collision_transform.h"
#include "gfx/collision/world/collision_proxy.h"

namespace mgfx {

namespace {

// The cast is unchecked: the table row alone ties the bytes to T, so a function put in another
// kind's row would read one record as another.
template <class T>
const T& opsDesc(const void* description) {
    return *static_cast<const T*>(description);
}

template <class T>
T& opsDesc(void* description) {
    return *static_cast<T*>(description);
}

// The incoming w is dropped in both helpers. With w 1 a matrix's translation applies to the
// vector, with w 0 it does not, so every centre leaves here as a point and every extent as a
// direction.
Vector4 opsPoint(const Vector4& v) { return Vector4{v.x, v.y, v.z, 1.0f}; }
Vector4 opsDirection(const Vector4& v) { return Vector4{v.x, v.y, v.z, 0.0f}; }

// The first of x, y, z that is not exactly 1, or 1 when all three are.
float opsFirstNotOne(const Vector4& v) {
    // The comparison is exact, so 0 and negative values count as "not 1" and are returned. {1, 2,
    // 3} gives 2, {1, 1, 3} gives 3, and {1, 1, 1} falls through to z and gives 1.
    if (v.x != 1.0f) return v.x;
    if (v.y != 1.0f) return v.y;
    return v.z;
}

// v.x, or v.z when v.x is exactly 1: the radial size of a cylinder or capsule.
float opsRadial(const Vector4& v) { return v.x != 1.0f ? v.x : v.z; }

// The shape library's bounds write x, y and z only.
template <class T>
void opsBounds(const void* description, SCollisionAABB& out) {
    // Starting from a default box keeps whatever the caller had in w from surviving the call.
    out = SCollisionAABB{};
    bounds(opsDesc<T>(description), out);
}

template <class T>
bool opsContains(const void* description, const Vector4& point) {
    // T picks the overload, so a kind with a plain record needs no adapter of its own.
    return containsPoint(opsDesc<T>(description), point);
}

template <class T>
bool opsRay(const void* description, Vector4& point, Vector4& normal, const SCollisionRay& ray,
            const SCollisionRayOptions* options) {
    // The options may be null and are passed on as they come; the result is the overload's own.
    return castRay(point, normal, opsDesc<T>(description), ray, options);
}

template <class T>
Vector4 opsCentre(const void* description) {
    return opsPoint(opsDesc<T>(description).centre);
}

template <class T>
void opsSetCentre(void* description, const Vector4& point) {
    // The stored centre has w 0 whatever the caller passes, so {10, 0, -5, 1} and {10, 0, -5, 0}
    // store the same; opsCentre puts the 1 back on reading.
    opsDesc<T>(description).centre = opsDirection(point);
}

template <class T>
void opsSetOrientation(void* description, const Vector4& q) {
    opsDesc<T>(description).setOrientation(q);
}

// Fills the pose entry of the sphere and the height field, so that indexing by kind yields a
// callable function for them too.
void opsNoPose(void*, const Vector4&) {}
// Fills the size entry of the polyhedron, mesh and height field: their description stays as it is,
// and only a scale resizes them.
void opsNoSize(void*, const Vector4&) {}

// ---- box

Vector4 opsBoxHalfExtents(const void* d) {
    return opsDirection(opsDesc<SCollisionBox>(d).halfExtents);
}

void opsBoxSetSize(void* d, const Vector4& v) {
    // Plain assignment: a component of 1 means 1 here, unlike the sphere, where it means "not
    // given".
    opsDesc<SCollisionBox>(d).halfExtents = opsDirection(v);
}

void opsBoxScale(void* d, const Vector4& v) {
    Vector4& h = opsDesc<SCollisionBox>(d).halfExtents;
    // The w product leaves a stored w of 0 at 0 for any finite factor.
    h = Vector4{h.x * v.x, h.y * v.y, h.z * v.z, h.w * v.w};
}

// ---- sphere

Vector4 opsSphereHalfExtents(const void* d) {
    const float r = opsDesc<SCollisionSphere>(d).radius;
    return Vector4{r, r, r, 0.0f};
}

void opsSphereSetSize(void* d, const Vector4& v) {
    // All ones leaves the radius alone. Without this test opsFirstNotOne would return 1 and a
    // radius of 5 would become 1.
    if (v.x == 1.0f && v.y == 1.0f && v.z == 1.0f) return;
    opsDesc<SCollisionSphere>(d).radius = opsFirstNotOne(v);
}

void opsSphereScale(void* d, const Vector4& v) {
    // No early return is needed, since all ones multiplies by 1. One factor is used: {2, 3, 4}
    // doubles the radius and ignores 3 and 4.
    opsDesc<SCollisionSphere>(d).radius *= opsFirstNotOne(v);
}

// ---- cylinder and capsule

Vector4 opsCylinderHalfExtents(const void* d) {
    const SCollisionCylinder& c = opsDesc<SCollisionCylinder>(d);
    // These are sizes in the cylinder's own frame, with y along its axis; a turned cylinder
    // reports the same values, while its bounds change.
    return Vector4{c.radius, c.halfHeight, c.radius, 0.0f};
}

void opsCylinderSetSize(void* d, const Vector4& v) {
    SCollisionCylinder& c = opsDesc<SCollisionCylinder>(d);
    // {1, 2, 3} gives radius 3 and half height 2, {4, 2, 3} gives radius 4. All ones is not
    // skipped as it is for the sphere: both sizes become 1.
    c.radius = opsRadial(v);
    c.halfHeight = v.y;
}

void opsCylinderScale(void* d, const Vector4& v) {
    SCollisionCylinder& c = opsDesc<SCollisionCylinder>(d);
    // {2, 3, 1} turns radius 1 and half height 2 into 2 and 6.
    c.radius *= opsRadial(v);
    c.halfHeight *= v.y;
}

Vector4 opsCapsuleHalfExtents(const void* d) {
    const SCollisionCapsule& c = opsDesc<SCollisionCapsule>(d);
    // y leaves out the round caps. Radius 1 and half length 2 give {1, 2, 1}, though the bounds
    // reach 3 along the axis.
    return Vector4{c.radius, c.halfLength, c.radius, 0.0f};
}

void opsCapsuleSetSize(void* d, const Vector4& v) {
    SCollisionCapsule& c = opsDesc<SCollisionCapsule>(d);
    // The half length is set without the caps: {3, 4, 1} gives radius 3 and half length 4, which
    // is 7 from the centre to the tip.
    c.radius = opsRadial(v);
    c.halfLength = v.y;
}

void opsCapsuleScale(void* d, const Vector4& v) {
    SCollisionCapsule& c = opsDesc<SCollisionCapsule>(d);
    // The caps grow with the radius and not with y: {2, 3, 1} on radius 1 and half length 2
    // reaches 6 + 2 = 8 along the axis.
    c.radius *= opsRadial(v);
    c.halfLength *= v.y;
}

// ---- triangle

Vector4 opsTriangleCentre(const void* d) {
    // No centre is stored for this kind; it is worked out from the vertices at each call.
    return opsPoint(opsDesc<SCollisionTriangle>(d).centroid());
}

// The mean moves onto the point; each w loses the mean w.
void opsTriangleSetCentre(void* d, const Vector4& point) {
    SCollisionTriangle& t = opsDesc<SCollisionTriangle>(d);
    const Vector4 c = t.centroid();
    t.translate(Vector4{point.x - c.x, point.y - c.y, point.z - c.z, -c.w});
    // Must come after the translation, because the plane's offset depends on where the vertices
    // are. Moving a flat triangle from y 1 to y 4 takes plane.w to -4.
    t.computePlane();
}

// A constant that does not depend on the vertices; the triangle's real extent comes from the
// bounds operation.
Vector4 opsTriangleHalfExtents(const void*) { return Vector4{1.0f, 1.0f, 1.0f, 0.0f}; }

void opsTriangleScale(void* d, const Vector4& v) {
    // The stored plane is not recomputed. As this also serves as the size operation, a size is
    // relative for triangles: setting {2, 1, 1} twice stretches x by 4.
    opsDesc<SCollisionTriangle>(d).scaleAboutCentroid(v);
}

// ---- polyhedron and mesh: the stored world bounds follow every change of the transform.

bool opsConvexContains(const void* d, const Vector4& point) {
    const SCollisionConvex& c = opsDesc<SCollisionConvex>(d);
    // The null test comes first, so a description without hull data contains no point.
    return c.hullData != nullptr && c.containsPoint(point);
}

void opsConvexBounds(const void* d, SCollisionAABB& out) {
    // Without hull data the caller gets the default box, not the contents it passed in.
    out = SCollisionAABB{};
    const SCollisionConvex& c = opsDesc<SCollisionConvex>(d);
    if (c.hullData != nullptr) c.computeBounds(out);
}

bool opsConvexRay(const void* d, Vector4& point, Vector4& normal, const SCollisionRay& ray,
                  const SCollisionRayOptions* options) {
    const SCollisionConvex& c = opsDesc<SCollisionConvex>(d);
    // With no hull data this is a miss, and point and normal stay untouched.
    return c.hullData != nullptr && castRay(point, normal, c, ray, options);
}

Vector4 opsConvexCentre(const void* d) { return opsPoint(opsDesc<SCollisionConvex>(d).centre()); }

Vector4 opsConvexHalfExtents(const void* d) {
    SCollisionAABB box;
    // The extents are those of the axis-aligned world box, computed anew, so they change when the
    // polyhedron turns, unlike those of the box, cylinder and capsule.
    opsConvexBounds(d, box);
    return opsDirection(box.halfExtent());
}

// worldBounds is a stored copy of what the transform implies, so each writer below calls this
// last. Without hull data the old bounds stay.
void opsConvexRefresh(SCollisionConvex& c) {
    if (c.hullData != nullptr) c.computeBounds(c.worldBounds);
}

void opsConvexSetCentre(void* d, const Vector4& point) {
    SCollisionConvex& c = opsDesc<SCollisionConvex>(d);
    // The transform changes first and the bounds after; the other way round would store the bounds
    // of the old place.
    c.setCentre(point);
    opsConvexRefresh(c);
}

void opsConvexScale(void* d, const Vector4& v) {
    SCollisionConvex& c = opsDesc<SCollisionConvex>(d);
    c.scaleBy(v);
    opsConvexRefresh(c);
}

void opsConvexPose(void* d, const Vector4& q) {
    SCollisionConvex& c = opsDesc<SCollisionConvex>(d);
    c.setOrientation(q);
    opsConvexRefresh(c);
}

// The instance's point test works in the mesh's own frame.
bool opsMeshContains(const void* d, const Vector4& point) {
    const SCollisionMeshInstance& m = opsDesc<SCollisionMeshInstance>(d);
    if (m.meshData == nullptr) return false;
    // Starts as all zeros so that m[15] can tell whether an inverse was written: the inverse of an
    // affine transform has 1 there.
    Matrix4 inverse{{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}};
    m.inverseMatrix(inverse);
    if (inverse.m[15] == 0.0f) return false;  // singular transform
    // The point goes in with w 1 so that the inverse translation applies. For a mesh moved to (1,
    // 2, 3), the world point (1, 3.5, 3) is tested as (0, 1.5, 0).
    return m.containsPoint(opsDirection(inverse.transform(opsPoint(point))));
}

void opsMeshBounds(const void* d, SCollisionAABB& out) {
    out = SCollisionAABB{};
    const SCollisionMeshInstance& m = opsDesc<SCollisionMeshInstance>(d);
    if (m.meshData != nullptr) m.computeBounds(out);
}

bool opsMeshRay(const void* d, Vector4& point, Vector4& normal, const SCollisionRay& ray,
                const SCollisionRayOptions* options) {
    const SCollisionMeshInstance& m = opsDesc<SCollisionMeshInstance>(d);
    // As for the polyhedron, no data means a miss that leaves the outputs alone.
    return m.meshData != nullptr && castRay(point, normal, m, ray, options);
}

Vector4 opsMeshCentre(const void* d) {
    return opsPoint(opsDesc<SCollisionMeshInstance>(d).centre());
}

Vector4 opsMeshHalfExtents(const void* d) {
    SCollisionAABB box;
    opsMeshBounds(d, box);
    return opsDirection(box.halfExtent());
}

// The mesh counterpart of opsConvexRefresh, with the same rule: call it after the change of the
// transform.
void opsMeshRefresh(SCollisionMeshInstance& m) {
    if (m.meshData != nullptr) m.computeBounds(m.worldBounds);
}

void opsMeshSetCentre(void* d, const Vector4& point) {
    SCollisionMeshInstance& m = opsDesc<SCollisionMeshInstance>(d);
    m.setCentre(point);
    opsMeshRefresh(m);
}

void opsMeshScale(void* d, const Vector4& v) {
    SCollisionMeshInstance& m = opsDesc<SCollisionMeshInstance>(d);
    m.scaleBy(v);
    opsMeshRefresh(m);
}

void opsMeshPose(void* d, const Vector4& q) {
    SCollisionMeshInstance& m = opsDesc<SCollisionMeshInstance>(d);
    m.setOrientation(q);
    opsMeshRefresh(m);
}

// ---- height field: the placement lives in the shared data, so the readers take it from there
// (a copy refreshed from the data) and see a move made through any proxy over that data.

SCollisionHeightField opsFieldFresh(const void* d) {
    // The refresh works on a local copy. Writing it back would change the description inside the
    // readers, which take no lock.
    SCollisionHeightField f = opsDesc<SCollisionHeightField>(d);
    f.refresh();
    return f;
}

// On or under the surface, within the grid's horizontal extent.
bool opsFieldContains(const void* d, const Vector4& point) {
    const SCollisionHeightField f = opsFieldFresh(d);
    if (f.data == nullptr) return false;
    // The grid's edges count as inside, and there is no lower limit: any depth under the surface
    // is contained. The surface is asked only for points over the grid, as the x and z tests come
    // first.
    const SCollisionAABB box = f.getBounds();
    return point.x >= box.min.x && point.x <= box.max.x && point.z >= box.min.z &&
           point.z <= box.max.z && f.isPointBelowSurface(point);
}

void opsFieldBounds(const void* d, SCollisionAABB& out) {
    const SCollisionHeightField f = opsFieldFresh(d);
    out = f.data != nullptr ? f.getBounds() : SCollisionAABB{};
}

bool opsFieldRay(const void* d, Vector4& point, Vector4& normal, const SCollisionRay& ray,
                 const SCollisionRayOptions* options) {
    // Hands over the stored description itself, not a refreshed copy as the other readers of this
    // kind use.
    return castRay(point, normal, opsDesc<SCollisionHeightField>(d), ray, options);
}

Vector4 opsFieldCentre(const void* d) { return opsPoint(opsFieldFresh(d).getCentre()); }

void opsFieldSetCentre(void* d, const Vector4& point) {
    // Writes through to the shared data, so one call moves the field for each proxy over that
    // data.
    opsDesc<SCollisionHeightField>(d).setCentre(point);
}

Vector4 opsFieldHalfExtents(const void* d) { return opsFieldFresh(d).halfSize(); }

// Scales the shared data as well, with the same reach as a move.
void opsFieldScale(void* d, const Vector4& v) { opsDesc<SCollisionHeightField>(d).scaleBy(v); }

}  // namespace

// The position in each table is the kind number. The array size is fixed, so a row left out at the
// end compiles and leaves a null pointer there.
const CollisionContainsOp kCollisionContainsOps[kCollisionShapeKindCount] = {
    opsContains<SCollisionBox>,
    opsContains<SCollisionSphere>,
    opsContains<SCollisionCylinder>,
    opsContains<SCollisionCapsule>,
    opsContains<SCollisionTriangle>,
    opsConvexContains,
    opsMeshContains,
    opsFieldContains,
};

const CollisionBoundsOp kCollisionBoundsOps[kCollisionShapeKindCount] = {
    opsBounds<SCollisionBox>,
    opsBounds<SCollisionSphere>,
    opsBounds<SCollisionCylinder>,
    opsBounds<SCollisionCapsule>,
    opsBounds<SCollisionTriangle>,
    opsConvexBounds,
    opsMeshBounds,
    opsFieldBounds,
};

const CollisionRayOp kCollisionRayOps[kCollisionShapeKindCount] = {
    opsRay<SCollisionBox>,
    opsRay<SCollisionSphere>,
    opsRay<SCollisionCylinder>,
    opsRay<SCollisionCapsule>,
    opsRay<SCollisionTriangle>,
    opsConvexRay,
    opsMeshRay,
    opsFieldRay,
};

const CollisionCentreOp kCollisionCentreOps[kCollisionShapeKindCount] = {
    opsCentre<SCollisionBox>,
    opsCentre<SCollisionSphere>,
    opsCentre<SCollisionCylinder>,
    opsCentre<SCollisionCapsule>,
    opsTriangleCentre,
    opsConvexCentre,
    opsMeshCentre,
    opsFieldCentre,
};

const CollisionSetPositionOp kCollisionSetPositionOps[kCollisionShapeKindCount] = {
    opsSetCentre<SCollisionBox>,
    opsSetCentre<SCollisionSphere>,
    opsSetCentre<SCollisionCylinder>,
    opsSetCentre<SCollisionCapsule>,
    opsTriangleSetCentre,
    opsConvexSetCentre,
    opsMeshSetCentre,
    opsFieldSetCentre,
};

// Three meanings share this table: own-frame sizes for kinds 0 to 3, a constant for the triangle,
// and world-box extents for the polyhedron and mesh.
const CollisionHalfExtentsOp kCollisionHalfExtentsOps[kCollisionShapeKindCount] = {
    opsBoxHalfExtents,      opsSphereHalfExtents, opsCylinderHalfExtents, opsCapsuleHalfExtents,
    opsTriangleHalfExtents, opsConvexHalfExtents, opsMeshHalfExtents,     opsFieldHalfExtents,
};

// The triangle's size and scale are the same per-axis scaling about its mean.
const CollisionSetSizeOp kCollisionSetSizeOps[kCollisionShapeKindCount] = {
    opsBoxSetSize,    opsSphereSetSize, opsCylinderSetSize, opsCapsuleSetSize,
    opsTriangleScale, opsNoSize,        opsNoSize,          opsNoSize,
};

// Unlike the size table this has no empty entry: the three kinds with shared data can be scaled
// though not sized.
const CollisionScaleOp kCollisionScaleOps[kCollisionShapeKindCount] = {
    opsBoxScale,      opsSphereScale, opsCylinderScale, opsCapsuleScale,
    opsTriangleScale, opsConvexScale, opsMeshScale,     opsFieldScale,
};

// The polyhedron and mesh use their own functions, as their stored world bounds must follow the
// turn.
const CollisionPoseOp kCollisionPoseOps[kCollisionShapeKindCount] = {
    opsSetOrientation<SCollisionBox>,
    opsNoPose,
    opsSetOrientation<SCollisionCylinder>,
    opsSetOrientation<SCollisionCapsule>,
    opsSetOrientation<SCollisionTriangle>,
    opsConvexPose,
    opsMeshPose,
    opsNoPose,
};

// Same order as the tables above; a new kind needs a row here too.
const std::uint32_t kCollisionDescriptionSizes[kCollisionShapeKindCount] = {
    sizeof(SCollisionBox),          sizeof(SCollisionSphere),      sizeof(SCollisionCylinder),
    sizeof(SCollisionCapsule),      sizeof(SCollisionTriangle),    sizeof(SCollisionConvex),
    sizeof(SCollisionMeshInstance), sizeof(SCollisionHeightField),
};

// Checks the two kinds the proxy's buffer is sized for; a field added to either that passes the
// limit stops the build here.
static_assert(sizeof(SCollisionConvex) <= CCollisionProxy::kMaxDescriptionSize &&
              sizeof(SCollisionMeshInstance) <= CCollisionProxy::kMaxDescriptionSize);

}  // namespace mgfx
