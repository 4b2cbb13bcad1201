// The mesh penetration query: per-triangle entries, their resolution and the front ends.
#include "gfx/collision/mesh/mesh_penetration.h"

#include <cmath>

#include "gfx/collision/convex/collision_convex.h"
#include "gfx/collision/convex/collision_support_shape.h"
#include "gfx/collision/convex/polyhedron_pair.h"
#include "gfx/collision/pair/box_triangle.h"
#include "gfx/collision/pair/capsule_pair.h"
#include "gfx/collision/pair/segment_triangle.h"
#include "gfx/collision/pair/sphere_pair.h"
#include "gfx/collision/pair/triangle_pair.h"
#include "gfx/collision/shape/collision_plane.h"
#include "gfx/collision/shape/collision_point.h"
#include "gfx/collision/shape/collision_support.h"
#include "gfx/collision/shape/collision_vector.h"

namespace mgfx {

namespace {

constexpr float kMeshPenEps = kCollisionTolerance;
constexpr float kMeshPenBlend = 0.3f;

// ---- per-shape routines against a triangle and against its plane

bool meshPenTriangle(Vector4& p, Vector4& q, const SCollisionBox& s, const SCollisionTriangle& t) {
    return penetrationBoxTriangle(p, q, s, t, nullptr);
}
bool meshPenTriangle(Vector4& p, Vector4& q, const SCollisionCapsule& s,
                     const SCollisionTriangle& t) {
    return penetrationCapsuleTriangle(p, q, s, t, nullptr);
}
bool meshPenTriangle(Vector4& p, Vector4& q, const SCollisionCylinder& s,
                     const SCollisionTriangle& t) {
    return penetrationCylinderTriangle(p, q, s, t, nullptr);
}
bool meshPenTriangle(Vector4& p, Vector4& q, const SCollisionConvex& s,
                     const SCollisionTriangle& t) {
    return penetrationPolyhedronTriangle(p, q, s, t, nullptr);
}
bool meshPenTriangle(Vector4& p, Vector4& q, const SCollisionSegment& s,
                     const SCollisionTriangle& t) {
    return penetrationSegmentTriangle(p, q, s, t, nullptr);
}
bool meshPenTriangle(Vector4& p, Vector4& q, const SCollisionSphere& s,
                     const SCollisionTriangle& t) {
    return penetrationSphereTriangle(p, q, s, t, nullptr);
}
bool meshPenTriangle(Vector4& p, Vector4& q, const SCollisionTriangle& s,
                     const SCollisionTriangle& t) {
    return penetrationTriangleTriangle(p, q, s, t, nullptr);
}

bool meshPenPlane(Vector4& p, Vector4& q, const SCollisionBox& s, const Vector4& plane) {
    return penetrationBoxPlane(p, q, s, plane, nullptr);
}
bool meshPenPlane(Vector4& p, Vector4& q, const SCollisionCapsule& s, const Vector4& plane) {
    return penetrationCapsulePlane(p, q, s, plane, nullptr);
}
bool meshPenPlane(Vector4& p, Vector4& q, const SCollisionCylinder& s, const Vector4& plane) {
    return penetrationCylinderPlane(p, q, s, plane, nullptr);
}
bool meshPenPlane(Vector4& p, Vector4& q, const SCollisionConvex& s, const Vector4& plane) {
    return penetrationConvexPlane(p, q, s, plane, nullptr);
}
bool meshPenPlane(Vector4& p, Vector4& q, const SCollisionSegment& s, const Vector4& plane) {
    return penetrationSegmentPlane(p, q, s, plane, nullptr);
}
bool meshPenPlane(Vector4& p, Vector4& q, const SCollisionSphere& s, const Vector4& plane) {
    return penetrationSpherePlane(p, q, s, plane, nullptr);
}
bool meshPenPlane(Vector4& p, Vector4& q, const SCollisionTriangle& s, const Vector4& plane) {
    return penetrationTrianglePlane(p, q, s, plane, nullptr);
}

// ---- support and nearest point for the resolution

Vector4 meshPenSupport(const SCollisionBox& s, const Vector4& d) {
    Vector4 out{0, 0, 0, 0};
    support(s, d, out);
    return out;
}
Vector4 meshPenSupport(const SCollisionCapsule& s, const Vector4& d) {
    Vector4 out{0, 0, 0, 0};
    support(s, d, out);
    return out;
}
Vector4 meshPenSupport(const SCollisionCylinder& s, const Vector4& d) {
    Vector4 out{0, 0, 0, 0};
    support(s, d, out);
    return out;
}
Vector4 meshPenSupport(const SCollisionConvex& s, const Vector4& d) {
    Vector4 out{0, 0, 0, 0};
    s.support(out, d);
    return out;
}
Vector4 meshPenSupport(const SCollisionSegment& s, const Vector4& d) {
    Vector4 out{0, 0, 0, 0};
    support(s, d, out);
    return out;
}
Vector4 meshPenSupport(const SCollisionSphere& s, const Vector4& d) {
    Vector4 out{0, 0, 0, 0};
    support(s, d, out);
    return out;
}
Vector4 meshPenSupport(const SCollisionTriangle& s, const Vector4& d) {
    Vector4 out{0, 0, 0, 0};
    support(s, d, out);
    return out;
}

// The box clamps the point to its extents in its own frame (a point inside stays).
Vector4 meshPenNearest(const SCollisionBox& s, const Vector4& p) {
    Vector4 local = s.worldToLocalPoint(p);
    float* v = local.data();
    const float* h = s.halfExtents.data();
    for (int i = 0; i < 3; ++i) {
        if (v[i] > h[i]) v[i] = h[i];
        if (v[i] < -h[i]) v[i] = -h[i];
    }
    return s.localToWorldPoint(local);
}
template <class Shape>
Vector4 meshPenNearest(const Shape& s, const Vector4& p) {
    Vector4 out{0, 0, 0, 0};
    closestPoint(s, p, out);
    return out;
}
Vector4 meshPenNearest(const SCollisionConvex& s, const Vector4& p) {
    Vector4 out{0, 0, 0, 0};
    s.closestPoint(out, p);
    return out;
}

// ---- the query shape's vectors with w 0

void meshPenClearW(SCollisionBox& s) {
    s.centre.w = 0.0f;
    for (Vector4& axis : s.axes) axis.w = 0.0f;
    s.halfExtents.w = 0.0f;
}
void meshPenClearW(SCollisionCapsule& s) {
    s.centre.w = 0.0f;
    s.axis.w = 0.0f;
}
void meshPenClearW(SCollisionCylinder& s) {
    s.centre.w = 0.0f;
    s.axis.w = 0.0f;
}
void meshPenClearW(SCollisionConvex&) {}
void meshPenClearW(SCollisionSegment& s) {
    s.p0.w = 0.0f;
    s.p1.w = 0.0f;
}
void meshPenClearW(SCollisionSphere& s) { s.centre.w = 0.0f; }
void meshPenClearW(SCollisionTriangle& s) {
    for (Vector4& v : s.vertices) v.w = 0.0f;
}

// ---- small vector helpers (x, y, z unless said)

float meshPenDot3(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

bool meshPenNearZero(const Vector4& v) {
    return -kMeshPenEps < v.x && v.x < kMeshPenEps && -kMeshPenEps < v.y && v.y < kMeshPenEps &&
           -kMeshPenEps < v.z && v.z < kMeshPenEps;
}

void meshPenNormalise3(Vector4& v) {
    const float length = std::sqrt(meshPenDot3(v, v));
    if (length > 0.0f) {
        v.x /= length;
        v.y /= length;
        v.z /= length;
    }
}

// ---- the steps, once for every shape

template <class Shape>
bool meshPenTriangleStep(SMeshPenetrationLeaf<Shape>& leaf, const SCollisionTriangle& triangle) {
    Vector4 p{0, 0, 0, 0};
    Vector4 q{0, 0, 0, 0};
    if (!meshPenTriangle(p, q, *leaf.shape, triangle)) return false;
    // From the shape's deepest point out through the face: along the face normal when the shape
    // rests on the face, where the unbounded plane gives the same answer more cheaply.
    Vector4 u{q.x - p.x, q.y - p.y, q.z - p.z, 0.0f};
    meshPenNormalise3(u);
    const Vector4& n = triangle.plane;
    if (withinTolerance(n.x, u.x, kMeshPenEps) && withinTolerance(n.y, u.y, kMeshPenEps) &&
        withinTolerance(n.z, u.z, kMeshPenEps)) {
        meshPenPlane(p, q, *leaf.shape, triangle.plane);
    }
    leaf.list->add(triangle, p, q);
    return false;
}

template <class Shape>
bool meshPenVisitLeaf(const CCollisionMeshData& data, SMeshPenetrationLeaf<Shape>& leaf,
                      const SCollisionMeshNode& node, bool flip) {
    visitMeshLeaf(data, node, flip,
                  [&leaf](const SCollisionTriangle& triangle, const std::uint16_t*, std::uint32_t) {
                      meshTrianglePenetrationTest(leaf, triangle);
                      return false;
                  });
    return false;
}

template <class Shape>
bool meshPenResolve(CMeshPenetrationCollector<Shape>& collector, Vector4* normal) {
    const CMeshPenetrationList& list = collector.list;
    if (list.empty()) return false;

    Vector4 sumN{0, 0, 0, 0};
    Vector4 sumD{0, 0, 0, 0};
    for (std::uint32_t i = 0; i < list.count(); ++i) {
        const SMeshPenetrationEntry& e = list.entry(i);
        const Vector4 d{e.pointTriangle.x - e.pointShape.x, e.pointTriangle.y - e.pointShape.y,
                        e.pointTriangle.z - e.pointShape.z, e.pointTriangle.w - e.pointShape.w};
        const float length = std::sqrt(meshPenDot3(d, d));
        sumN.x += e.triangle.plane.x * length;
        sumN.y += e.triangle.plane.y * length;
        sumN.z += e.triangle.plane.z * length;
        sumD.x += d.x;
        sumD.y += d.y;
        sumD.z += d.z;
        sumD.w += d.w;
    }
    const bool zeroN = meshPenNearZero(sumN);
    const bool zeroD = meshPenNearZero(sumD);
    if (!zeroN) meshPenNormalise3(sumN);
    if (!zeroD) meshPenNormalise3(sumD);

    const float c = meshPenDot3(sumD, sumN);
    const bool blended = !(c < kMeshPenBlend);
    Vector4 u = sumN;
    if (blended) {
        u = Vector4{sumD.x + sumN.x, sumD.y + sumN.y, sumD.z + sumN.z, sumD.w + sumN.w};
    }
    if (meshPenNearZero(u)) {
        u = zeroN ? sumD : sumN;
        if (meshPenNearZero(u)) return false;
    }
    meshPenNormalise3(u);

    float lowestShape = kMeshQueryFar;
    float highestTriangle = -kMeshQueryFar;
    std::uint32_t k = 0;
    for (std::uint32_t i = 0; i < list.count(); ++i) {
        const SMeshPenetrationEntry& e = list.entry(i);
        const float a = meshPenDot3(u, e.pointShape);
        const float b = meshPenDot3(u, e.pointTriangle);
        if (a < lowestShape) lowestShape = a;
        if (b > highestTriangle) {
            highestTriangle = b;
            k = i;
        }
    }

    const Vector4 onMesh = list.entry(k).pointTriangle;
    Vector4 onShape{0, 0, 0, 0};
    if (blended) {
        const float depth = lowestShape - highestTriangle;
        onShape = Vector4{onMesh.x + u.x * depth, onMesh.y + u.y * depth, onMesh.z + u.z * depth,
                          onMesh.w};
    } else {
        Vector4 deepest = meshPenSupport(collector.shape, Vector4{-u.x, -u.y, -u.z, 0.0f});
        deepest.w = 0.0f;
        const float along = meshPenDot3(
            u, Vector4{deepest.x - onMesh.x, deepest.y - onMesh.y, deepest.z - onMesh.z, 0.0f});
        const Vector4 level{onMesh.x + u.x * along, onMesh.y + u.y * along, onMesh.z + u.z * along,
                            onMesh.w};
        onShape = meshPenNearest(collector.shape, level);
    }
    collector.pointShape = onShape;
    collector.pointMesh = onMesh;

    if (normal != nullptr) {
        const float* m = collector.instance->matrix.m;
        Vector4 turned{-(u.x * m[0] + u.y * m[4] + u.z * m[8]),
                       -(u.x * m[1] + u.y * m[5] + u.z * m[9]),
                       -(u.x * m[2] + u.y * m[6] + u.z * m[10]), 0.0f};
        meshPenNormalise3(turned);
        *normal = turned;
    }
    return true;
}

template <class Shape, class WorldShape>
bool meshPenQuery(Vector4& pointShape, Vector4& pointMesh, const WorldShape& worldShape,
                  const SCollisionMeshInstance& mesh, Vector4* normal) {
    const CCollisionMeshData* data = mesh.meshData;
    if (data == nullptr) return false;
    const SCollisionMeshNode* root = data->rootNode();
    if (root == nullptr) return false;

    const SMeshQueryFrame frame(mesh);
    CMeshPenetrationCollector<Shape> collector;
    collector.shape = frame.toMesh(worldShape);
    meshPenClearW(collector.shape);
    collector.instance = &mesh;

    SMeshPenetrationLeaf<Shape> leaf;
    leaf.shape = &collector.shape;
    leaf.list = &collector.list;
    leaf.reach = meshQueryReach(collector.shape);
    const bool flip = mesh.flipWinding != 0;
    if (root->isLeaf()) {
        meshPenVisitLeaf(*data, leaf, *root, flip);
    } else if (meshNodeOverlap(collector.shape, root->bounds)) {
        SMeshWalkState state{&mesh};
        walkMeshTree(state, *root, collector.shape, false,
                     [&](const SCollisionMeshNode& node, bool leafFlip) {
                         return meshPenVisitLeaf(*data, leaf, node, leafFlip);
                     });
    }

    if (!meshPenResolve(collector, normal)) return false;
    meshPenetrationToWorld(collector, pointShape, pointMesh, mesh.matrix);
    return true;
}

template <class WorldShape>
bool meshPenForward(Vector4& pointMesh, Vector4& pointShape, const SCollisionMeshInstance& mesh,
                    const WorldShape& shape, Vector4* normal) {
    if (!computeMeshPenetration(pointShape, pointMesh, shape, mesh, normal)) return false;
    if (normal != nullptr) negate3InPlace(*normal);
    return true;
}

}  // namespace

// ---------------------------------------------------------------- per triangle

bool meshTrianglePenetrationTest(SMeshPenetrationLeaf<SCollisionBox>& leaf,
                                 const SCollisionTriangle& triangle) {
    return meshPenTriangleStep(leaf, triangle);
}
bool meshTrianglePenetrationTest(SMeshPenetrationLeaf<SCollisionCapsule>& leaf,
                                 const SCollisionTriangle& triangle) {
    return meshPenTriangleStep(leaf, triangle);
}
bool meshTrianglePenetrationTest(SMeshPenetrationLeaf<SCollisionCylinder>& leaf,
                                 const SCollisionTriangle& triangle) {
    return meshPenTriangleStep(leaf, triangle);
}
bool meshTrianglePenetrationTest(SMeshPenetrationLeaf<SCollisionConvex>& leaf,
                                 const SCollisionTriangle& triangle) {
    return meshPenTriangleStep(leaf, triangle);
}
bool meshTrianglePenetrationTest(SMeshPenetrationLeaf<SCollisionSegment>& leaf,
                                 const SCollisionTriangle& triangle) {
    return meshPenTriangleStep(leaf, triangle);
}
bool meshTrianglePenetrationTest(SMeshPenetrationLeaf<SCollisionSphere>& leaf,
                                 const SCollisionTriangle& triangle) {
    return meshPenTriangleStep(leaf, triangle);
}
bool meshTrianglePenetrationTest(SMeshPenetrationLeaf<SCollisionTriangle>& leaf,
                                 const SCollisionTriangle& triangle) {
    return meshPenTriangleStep(leaf, triangle);
}

// ---------------------------------------------------------------- leaves

bool visitLeafPenetration(const CCollisionMeshData& data, SMeshPenetrationLeaf<SCollisionBox>& leaf,
                          const SCollisionMeshNode& node, bool flip) {
    return meshPenVisitLeaf(data, leaf, node, flip);
}
bool visitLeafPenetration(const CCollisionMeshData& data,
                          SMeshPenetrationLeaf<SCollisionCapsule>& leaf,
                          const SCollisionMeshNode& node, bool flip) {
    return meshPenVisitLeaf(data, leaf, node, flip);
}
bool visitLeafPenetration(const CCollisionMeshData& data,
                          SMeshPenetrationLeaf<SCollisionCylinder>& leaf,
                          const SCollisionMeshNode& node, bool flip) {
    return meshPenVisitLeaf(data, leaf, node, flip);
}
bool visitLeafPenetration(const CCollisionMeshData& data,
                          SMeshPenetrationLeaf<SCollisionConvex>& leaf,
                          const SCollisionMeshNode& node, bool flip) {
    return meshPenVisitLeaf(data, leaf, node, flip);
}
bool visitLeafPenetration(const CCollisionMeshData& data,
                          SMeshPenetrationLeaf<SCollisionSegment>& leaf,
                          const SCollisionMeshNode& node, bool flip) {
    return meshPenVisitLeaf(data, leaf, node, flip);
}
bool visitLeafPenetration(const CCollisionMeshData& data,
                          SMeshPenetrationLeaf<SCollisionSphere>& leaf,
                          const SCollisionMeshNode& node, bool flip) {
    return meshPenVisitLeaf(data, leaf, node, flip);
}
bool visitLeafPenetration(const CCollisionMeshData& data,
                          SMeshPenetrationLeaf<SCollisionTriangle>& leaf,
                          const SCollisionMeshNode& node, bool flip) {
    return meshPenVisitLeaf(data, leaf, node, flip);
}

// ---------------------------------------------------------------- resolution

bool resolveMeshPenetration(CMeshPenetrationCollector<SCollisionBox>& collector, Vector4* normal) {
    return meshPenResolve(collector, normal);
}
bool resolveMeshPenetration(CMeshPenetrationCollector<SCollisionCapsule>& collector,
                            Vector4* normal) {
    return meshPenResolve(collector, normal);
}
bool resolveMeshPenetration(CMeshPenetrationCollector<SCollisionCylinder>& collector,
                            Vector4* normal) {
    return meshPenResolve(collector, normal);
}
bool resolveMeshPenetration(CMeshPenetrationCollector<SCollisionConvex>& collector,
                            Vector4* normal) {
    return meshPenResolve(collector, normal);
}
bool resolveMeshPenetration(CMeshPenetrationCollector<SCollisionSegment>& collector,
                            Vector4* normal) {
    return meshPenResolve(collector, normal);
}
bool resolveMeshPenetration(CMeshPenetrationCollector<SCollisionSphere>& collector,
                            Vector4* normal) {
    return meshPenResolve(collector, normal);
}
bool resolveMeshPenetration(CMeshPenetrationCollector<SCollisionTriangle>& collector,
                            Vector4* normal) {
    return meshPenResolve(collector, normal);
}

// ---------------------------------------------------------------- queries

bool computeMeshPenetration(Vector4& pointShape, Vector4& pointMesh, const SCollisionBox& shape,
                            const SCollisionMeshInstance& mesh, Vector4* normal) {
    return meshPenQuery<SCollisionBox>(pointShape, pointMesh, shape, mesh, normal);
}
bool computeMeshPenetration(Vector4& pointShape, Vector4& pointMesh, const SCollisionAABB& shape,
                            const SCollisionMeshInstance& mesh, Vector4* normal) {
    return meshPenQuery<SCollisionBox>(pointShape, pointMesh, shape, mesh, normal);
}
bool computeMeshPenetration(Vector4& pointShape, Vector4& pointMesh, const SCollisionCapsule& shape,
                            const SCollisionMeshInstance& mesh, Vector4* normal) {
    return meshPenQuery<SCollisionCapsule>(pointShape, pointMesh, shape, mesh, normal);
}
bool computeMeshPenetration(Vector4& pointShape, Vector4& pointMesh,
                            const SCollisionCylinder& shape, const SCollisionMeshInstance& mesh,
                            Vector4* normal) {
    return meshPenQuery<SCollisionCylinder>(pointShape, pointMesh, shape, mesh, normal);
}
bool computeMeshPenetration(Vector4& pointShape, Vector4& pointMesh, const SCollisionConvex& shape,
                            const SCollisionMeshInstance& mesh, Vector4* normal) {
    return meshPenQuery<SCollisionConvex>(pointShape, pointMesh, shape, mesh, normal);
}
bool computeMeshPenetration(Vector4& pointShape, Vector4& pointMesh, const SCollisionSegment& shape,
                            const SCollisionMeshInstance& mesh, Vector4* normal) {
    return meshPenQuery<SCollisionSegment>(pointShape, pointMesh, shape, mesh, normal);
}
bool computeMeshPenetration(Vector4& pointShape, Vector4& pointMesh, const SCollisionSphere& shape,
                            const SCollisionMeshInstance& mesh, Vector4* normal) {
    return meshPenQuery<SCollisionSphere>(pointShape, pointMesh, shape, mesh, normal);
}
bool computeMeshPenetration(Vector4& pointShape, Vector4& pointMesh,
                            const SCollisionTriangle& shape, const SCollisionMeshInstance& mesh,
                            Vector4* normal) {
    return meshPenQuery<SCollisionTriangle>(pointShape, pointMesh, shape, mesh, normal);
}

bool computeMeshPenetration(Vector4& pointMesh, Vector4& pointShape,
                            const SCollisionMeshInstance& mesh, const SCollisionBox& shape,
                            Vector4* normal) {
    return meshPenForward(pointMesh, pointShape, mesh, shape, normal);
}
bool computeMeshPenetration(Vector4& pointMesh, Vector4& pointShape,
                            const SCollisionMeshInstance& mesh, const SCollisionAABB& shape,
                            Vector4* normal) {
    return meshPenForward(pointMesh, pointShape, mesh, shape, normal);
}
bool computeMeshPenetration(Vector4& pointMesh, Vector4& pointShape,
                            const SCollisionMeshInstance& mesh, const SCollisionCapsule& shape,
                            Vector4* normal) {
    return meshPenForward(pointMesh, pointShape, mesh, shape, normal);
}
bool computeMeshPenetration(Vector4& pointMesh, Vector4& pointShape,
                            const SCollisionMeshInstance& mesh, const SCollisionCylinder& shape,
                            Vector4* normal) {
    return meshPenForward(pointMesh, pointShape, mesh, shape, normal);
}
bool computeMeshPenetration(Vector4& pointMesh, Vector4& pointShape,
                            const SCollisionMeshInstance& mesh, const SCollisionConvex& shape,
                            Vector4* normal) {
    return meshPenForward(pointMesh, pointShape, mesh, shape, normal);
}
bool computeMeshPenetration(Vector4& pointMesh, Vector4& pointShape,
                            const SCollisionMeshInstance& mesh, const SCollisionSegment& shape,
                            Vector4* normal) {
    return meshPenForward(pointMesh, pointShape, mesh, shape, normal);
}
bool computeMeshPenetration(Vector4& pointMesh, Vector4& pointShape,
                            const SCollisionMeshInstance& mesh, const SCollisionSphere& shape,
                            Vector4* normal) {
    return meshPenForward(pointMesh, pointShape, mesh, shape, normal);
}
bool computeMeshPenetration(Vector4& pointMesh, Vector4& pointShape,
                            const SCollisionMeshInstance& mesh, const SCollisionTriangle& shape,
                            Vector4* normal) {
    return meshPenForward(pointMesh, pointShape, mesh, shape, normal);
}

}  // namespace mgfx
