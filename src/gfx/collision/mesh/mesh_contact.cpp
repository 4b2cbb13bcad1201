// The mesh contact query: per-triangle tests with the thick-triangle refinement, the leaf visit,
// the walk, the front ends, and the features of triangle points and polyhedron simplices.
#include "gfx/collision/mesh/mesh_contact.h"

#include <cmath>

#include "gfx/collision/convex/collision_convex.h"
#include "gfx/collision/convex/collision_support_shape.h"
#include "gfx/collision/convex/convex_portal_solver.h"
#include "gfx/collision/convex/polyhedron_pair.h"
#include "gfx/collision/convex/polyhedron_support.h"
#include "gfx/collision/mesh/collision_mesh_data.h"
#include "gfx/collision/mesh/collision_mesh_instance.h"
#include "gfx/collision/mesh/mesh_query.h"
#include "gfx/collision/mesh/thick_triangle_support.h"
#include "gfx/collision/pair/box_triangle.h"
#include "gfx/collision/pair/capsule_pair.h"
#include "gfx/collision/pair/collision_feature.h"
#include "gfx/collision/pair/sphere_pair.h"
#include "gfx/collision/pair/triangle_pair.h"
#include "gfx/collision/shape/collision_vector.h"

namespace mgfx {

namespace {

constexpr float kMeshContactEps = kCollisionTolerance;

bool meshContactWithin(float value, float centre) {
    return centre - kMeshContactEps <= value && value <= centre + kMeshContactEps;
}

// The support adapter each query shape meets the prism through.
template <class Shape>
struct MeshContactAdapter;
template <>
struct MeshContactAdapter<SCollisionBox> {
    using Type = CBoxSupport;
};
template <>
struct MeshContactAdapter<SCollisionCapsule> {
    using Type = CCollisionSupportCapsule;
};
template <>
struct MeshContactAdapter<SCollisionCylinder> {
    using Type = CCollisionSupportCylinder;
};
template <>
struct MeshContactAdapter<SCollisionConvex> {
    using Type = CPolyhedronSupport;
};
template <>
struct MeshContactAdapter<SCollisionSphere> {
    using Type = CSphereSupport;
};
template <>
struct MeshContactAdapter<SCollisionTriangle> {
    using Type = CCollisionSupportTriangle;
};

// The first penetration of each shape against the triangle.
bool meshContactFirst(Vector4& p, Vector4& q, const SCollisionBox& s, const SCollisionTriangle& t) {
    return penetrationBoxTriangle(p, q, s, t, nullptr);
}
bool meshContactFirst(Vector4& p, Vector4& q, const SCollisionCapsule& s,
                      const SCollisionTriangle& t) {
    return penetrationCapsuleTriangle(p, q, s, t, nullptr);
}
bool meshContactFirst(Vector4& p, Vector4& q, const SCollisionCylinder& s,
                      const SCollisionTriangle& t) {
    return penetrationCylinderTriangle(p, q, s, t, nullptr);
}
bool meshContactFirst(Vector4& p, Vector4& q, const SCollisionSphere& s,
                      const SCollisionTriangle& t) {
    return penetrationSphereTriangle(p, q, s, t, nullptr);
}
bool meshContactFirst(Vector4& p, Vector4& q, const SCollisionTriangle& s,
                      const SCollisionTriangle& t) {
    return penetrationTriangleTriangle(p, q, s, t, nullptr);
}

// The solver on the shape and the prism; simplex, when given, receives the shape side's
// final simplex indices.
template <class Shape>
bool meshContactThickSolve(Vector4& onShape, Vector4& onPrism, const Shape& shape,
                           const SCollisionThickTriangle& thick, std::int32_t* simplex) {
    const typename MeshContactAdapter<Shape>::Type adapter(&shape);
    const CThickTriangleSupport prism(&thick);
    CConvexPortalSolver solver(adapter, prism);
    if (!solver.penetration(nullptr)) return false;
    onShape = Vector4{solver.pointA.x, solver.pointA.y, solver.pointA.z, 1.0f};
    onPrism = Vector4{solver.pointB.x, solver.pointB.y, solver.pointB.z, 1.0f};
    if (simplex != nullptr) {
        std::int32_t b0 = 0, b1 = 0, b2 = 0;
        solver.getSimplexIndices(simplex[0], simplex[1], simplex[2], b0, b1, b2);
    }
    return true;
}

// The unit direction from q to p lies on the face normal (each component within eps).
bool meshContactAlongNormal(const Vector4& p, const Vector4& q, const Vector4& plane) {
    const float dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (!(length > 0.0f)) return false;
    return meshContactWithin(plane.x, dx / length) && meshContactWithin(plane.y, dy / length) &&
           meshContactWithin(plane.z, dz / length);
}

void meshContactThick(SCollisionThickTriangle& thick, const SCollisionTriangle& triangle,
                      float reach) {
    thick.set(triangle.vertices[0], triangle.vertices[1], triangle.vertices[2], 2.0f * reach);
}

// Adds the entry when q lies on the triangle's plane.
void meshContactAdd(CMeshContactList& list, const SCollisionTriangle& triangle, const Vector4& p,
                    const Vector4& q, const std::uint16_t ids[3], std::uint32_t triangleIndex,
                    const SCollisionFeatureId& shapeFeature) {
    const float s = planeDistance(triangle.plane, q);
    if (!(-kMeshContactEps <= s && s <= kMeshContactEps)) return;
    const std::uint32_t wide[3] = {ids[0], ids[1], ids[2]};
    list.add(triangle, p, q, wide, triangleIndex, shapeFeature);
}

template <class Shape>
bool meshContactTriangle(SMeshContactLeaf<Shape>& context, const SCollisionTriangle& triangle,
                         const std::uint16_t ids[3], std::uint32_t triangleIndex) {
    const Shape& shape = *context.shape;
    Vector4 p{0, 0, 0, 0}, q{0, 0, 0, 0};
    if (!meshContactFirst(p, q, shape, triangle)) return false;
    if (meshContactAlongNormal(p, q, triangle.plane)) {
        SCollisionThickTriangle thick;
        meshContactThick(thick, triangle, context.reach);
        penetrationWithThickTriangle(p, q, shape, thick);
    }
    meshContactAdd(*context.list, triangle, p, q, ids, triangleIndex, SCollisionFeatureId{});
    return false;
}

template <class Shape>
bool meshContactLeaf(const CCollisionMeshData& data, SMeshContactLeaf<Shape>& context,
                     const SCollisionMeshNode& leaf, bool flip) {
    visitMeshLeaf(
        data, leaf, flip,
        [&](const SCollisionTriangle& triangle, const std::uint16_t* stored, std::uint32_t t) {
            // The ids follow the vertices they name.
            const std::uint16_t ids[3] = {stored[0], flip ? stored[2] : stored[1],
                                          flip ? stored[1] : stored[2]};
            meshTriangleContactTest(context, triangle, ids, t);
            return false;
        });
    return false;
}

template <class Shape>
void meshContactWalk(SMeshWalkState& state, const SCollisionMeshNode& node,
                     SMeshContactLeaf<Shape>& context) {
    const CCollisionMeshData& data = *state.instance->meshData;
    walkMeshTree(state, node, *context.shape, false,
                 [&](const SCollisionMeshNode& leaf, bool flip) {
                     return visitLeafContacts(data, context, leaf, flip);
                 });
}

// The copy's vector fields with w 0 (the triangle's plane keeps its d).
void meshContactClearW(SCollisionBox& s) {
    s.centre.w = 0.0f;
    for (Vector4& axis : s.axes) axis.w = 0.0f;
    s.halfExtents.w = 0.0f;
}
void meshContactClearW(SCollisionCapsule& s) {
    s.centre.w = 0.0f;
    s.axis.w = 0.0f;
}
void meshContactClearW(SCollisionCylinder& s) {
    s.centre.w = 0.0f;
    s.axis.w = 0.0f;
}
void meshContactClearW(SCollisionSphere& s) { s.centre.w = 0.0f; }
void meshContactClearW(SCollisionTriangle& s) {
    for (Vector4& v : s.vertices) v.w = 0.0f;
}
void meshContactClearW(SCollisionConvex&) {}

template <class Shape>
int meshContactGenerate(SCollisionContactSet& out, const Shape& shape,
                        const SCollisionMeshInstance& mesh) {
    if (mesh.meshData == nullptr) return 0;
    const SMeshQueryFrame frame(mesh);
    CMeshContactCollector<Shape> collector{frame.toMesh(shape), {}, &mesh};
    meshContactClearW(collector.shape);
    SMeshContactLeaf<Shape> context{&collector.shape, &collector.list,
                                    meshQueryReach(collector.shape)};
    const CCollisionMeshData& data = *mesh.meshData;
    const SCollisionMeshNode* root = data.rootNode();
    if (root->isLeaf()) {
        visitLeafContacts(data, context, *root, mesh.flipWinding != 0);
    } else if (meshNodeOverlap(collector.shape, root->bounds)) {
        SMeshWalkState state;
        state.instance = &mesh;
        collectMeshContacts(state, *root, context);
    }
    return reduceMeshContacts(collector, out) ? out.count : 0;
}

}  // namespace

void classifyTriangleFeature(SCollisionFeatureId& out, const SMeshContactEntry& entry,
                             const Vector4& point) {
    const SCollisionTriangle& triangle = entry.triangle;
    const Vector4& n = triangle.plane;
    setFeatureIdKind(out, kFeatureKindNone);
    setFeatureIdFace(out, entry.triangleIndex);
    const float s = planeDistance(n, point);
    if (!(-kMeshContactEps <= s && s <= kMeshContactEps)) return;
    const Vector4* v = triangle.vertices;
    const std::uint32_t* id = entry.vertexIds;
    for (int i = 0; i < 3; ++i) {
        if (nearlyEqual3(point, v[i], kMeshContactEps)) {
            setFeatureIdKind(out, kFeatureKindVertex);
            setFeatureIdFirst(out, id[i]);
            // The next vertex's id whole from bit 22, nothing above it.
            const std::uint32_t next = id[(i + 1) % 3];
            out.w0 = (out.w0 & 0x003FFFFFu) | (next & 0x3FFu) << 22;
            out.w1 = next >> 10;
            return;
        }
    }
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        const Vector4 e{v[j].x - v[i].x, v[j].y - v[i].y, v[j].z - v[i].z, 0.0f};
        const Vector4 c = cross(n, e);
        const float length = std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z);
        if (!(length > 0.0f)) continue;
        const Vector4 u{c.x / length, c.y / length, c.z / length, 0.0f};
        const float offset = (u.x * point.x + u.y * point.y + u.z * point.z) -
                             (u.x * v[i].x + u.y * v[i].y + u.z * v[i].z);
        if (-kMeshContactEps <= offset && offset <= kMeshContactEps) {
            setFeatureIdKind(out, kFeatureKindEdge);
            setFeatureIdFirst(out, id[i]);
            setFeatureIdSecond(out, id[j]);
            orderEdgeFeatureId(out);
            return;
        }
    }
    setFeatureIdKind(out, kFeatureKindFace);
    setFeatureIdFace(out, entry.triangleIndex);
}

void meshPolyhedronSimplexFeature(SCollisionFeatureId& out, std::int32_t i0, std::int32_t i1,
                                  std::int32_t i2) {
    // A negative i0 names no vertex either.
    if (i0 < 0 || i1 < 0 || i1 == i0) return;
    if (i2 < 0 || i2 == i0 || i2 == i1) {
        setFeatureIdKind(out, kFeatureKindEdge);
        setFeatureIdFirst(out, static_cast<std::uint32_t>(i0));
        setFeatureIdSecond(out, static_cast<std::uint32_t>(i1));
        return;
    }
    setFeatureIdHullTriangle(out, i0, i1, i2);
}

bool penetrationWithThickTriangle(Vector4& onShape, Vector4& onPrism, const SCollisionBox& shape,
                                  const SCollisionThickTriangle& thick) {
    return meshContactThickSolve(onShape, onPrism, shape, thick, nullptr);
}
bool penetrationWithThickTriangle(Vector4& onShape, Vector4& onPrism,
                                  const SCollisionCapsule& shape,
                                  const SCollisionThickTriangle& thick) {
    return meshContactThickSolve(onShape, onPrism, shape, thick, nullptr);
}
bool penetrationWithThickTriangle(Vector4& onShape, Vector4& onPrism,
                                  const SCollisionCylinder& shape,
                                  const SCollisionThickTriangle& thick) {
    return meshContactThickSolve(onShape, onPrism, shape, thick, nullptr);
}
bool penetrationWithThickTriangle(Vector4& onShape, Vector4& onPrism, const SCollisionSphere& shape,
                                  const SCollisionThickTriangle& thick) {
    return meshContactThickSolve(onShape, onPrism, shape, thick, nullptr);
}
bool penetrationWithThickTriangle(Vector4& onShape, Vector4& onPrism,
                                  const SCollisionTriangle& shape,
                                  const SCollisionThickTriangle& thick) {
    return meshContactThickSolve(onShape, onPrism, shape, thick, nullptr);
}

bool meshTriangleContactTest(SMeshContactLeaf<SCollisionBox>& context,
                             const SCollisionTriangle& triangle, const std::uint16_t ids[3],
                             std::uint32_t triangleIndex) {
    return meshContactTriangle(context, triangle, ids, triangleIndex);
}
bool meshTriangleContactTest(SMeshContactLeaf<SCollisionCapsule>& context,
                             const SCollisionTriangle& triangle, const std::uint16_t ids[3],
                             std::uint32_t triangleIndex) {
    return meshContactTriangle(context, triangle, ids, triangleIndex);
}
bool meshTriangleContactTest(SMeshContactLeaf<SCollisionCylinder>& context,
                             const SCollisionTriangle& triangle, const std::uint16_t ids[3],
                             std::uint32_t triangleIndex) {
    return meshContactTriangle(context, triangle, ids, triangleIndex);
}
bool meshTriangleContactTest(SMeshContactLeaf<SCollisionSphere>& context,
                             const SCollisionTriangle& triangle, const std::uint16_t ids[3],
                             std::uint32_t triangleIndex) {
    return meshContactTriangle(context, triangle, ids, triangleIndex);
}
bool meshTriangleContactTest(SMeshContactLeaf<SCollisionTriangle>& context,
                             const SCollisionTriangle& triangle, const std::uint16_t ids[3],
                             std::uint32_t triangleIndex) {
    return meshContactTriangle(context, triangle, ids, triangleIndex);
}

bool meshTriangleContactTest(SMeshContactLeaf<SCollisionConvex>& context,
                             const SCollisionTriangle& triangle, const std::uint16_t ids[3],
                             std::uint32_t triangleIndex) {
    const SCollisionConvex& shape = *context.shape;
    SCollisionFeatureId feature;
    SCollisionContactSet first;
    if (contactPolyhedronTriangle(first, shape, triangle) == 0) return false;
    Vector4 p = first.contacts[0].pointA;
    Vector4 q = first.contacts[0].pointB;
    if (meshContactAlongNormal(p, q, triangle.plane)) {
        SCollisionThickTriangle thick;
        meshContactThick(thick, triangle, context.reach);
        std::int32_t simplex[3] = {-1, -1, -1};
        if (meshContactThickSolve(p, q, shape, thick, simplex))
            meshPolyhedronSimplexFeature(feature, simplex[0], simplex[1], simplex[2]);
    }
    meshContactAdd(*context.list, triangle, p, q, ids, triangleIndex, feature);
    return false;
}

bool visitLeafContacts(const CCollisionMeshData& data, SMeshContactLeaf<SCollisionBox>& context,
                       const SCollisionMeshNode& leaf, bool flip) {
    return meshContactLeaf(data, context, leaf, flip);
}
bool visitLeafContacts(const CCollisionMeshData& data, SMeshContactLeaf<SCollisionCapsule>& context,
                       const SCollisionMeshNode& leaf, bool flip) {
    return meshContactLeaf(data, context, leaf, flip);
}
bool visitLeafContacts(const CCollisionMeshData& data,
                       SMeshContactLeaf<SCollisionCylinder>& context,
                       const SCollisionMeshNode& leaf, bool flip) {
    return meshContactLeaf(data, context, leaf, flip);
}
bool visitLeafContacts(const CCollisionMeshData& data, SMeshContactLeaf<SCollisionConvex>& context,
                       const SCollisionMeshNode& leaf, bool flip) {
    return meshContactLeaf(data, context, leaf, flip);
}
bool visitLeafContacts(const CCollisionMeshData& data, SMeshContactLeaf<SCollisionSphere>& context,
                       const SCollisionMeshNode& leaf, bool flip) {
    return meshContactLeaf(data, context, leaf, flip);
}
bool visitLeafContacts(const CCollisionMeshData& data,
                       SMeshContactLeaf<SCollisionTriangle>& context,
                       const SCollisionMeshNode& leaf, bool flip) {
    return meshContactLeaf(data, context, leaf, flip);
}

void collectMeshContacts(SMeshWalkState& state, const SCollisionMeshNode& node,
                         SMeshContactLeaf<SCollisionBox>& context) {
    meshContactWalk(state, node, context);
}
void collectMeshContacts(SMeshWalkState& state, const SCollisionMeshNode& node,
                         SMeshContactLeaf<SCollisionCapsule>& context) {
    meshContactWalk(state, node, context);
}
void collectMeshContacts(SMeshWalkState& state, const SCollisionMeshNode& node,
                         SMeshContactLeaf<SCollisionCylinder>& context) {
    meshContactWalk(state, node, context);
}
void collectMeshContacts(SMeshWalkState& state, const SCollisionMeshNode& node,
                         SMeshContactLeaf<SCollisionConvex>& context) {
    meshContactWalk(state, node, context);
}
void collectMeshContacts(SMeshWalkState& state, const SCollisionMeshNode& node,
                         SMeshContactLeaf<SCollisionSphere>& context) {
    meshContactWalk(state, node, context);
}
void collectMeshContacts(SMeshWalkState& state, const SCollisionMeshNode& node,
                         SMeshContactLeaf<SCollisionTriangle>& context) {
    meshContactWalk(state, node, context);
}

int generateMeshContacts(SCollisionContactSet& out, const SCollisionBox& shape,
                         const SCollisionMeshInstance& mesh) {
    return meshContactGenerate(out, shape, mesh);
}
int generateMeshContacts(SCollisionContactSet& out, const SCollisionCapsule& shape,
                         const SCollisionMeshInstance& mesh) {
    return meshContactGenerate(out, shape, mesh);
}
int generateMeshContacts(SCollisionContactSet& out, const SCollisionCylinder& shape,
                         const SCollisionMeshInstance& mesh) {
    return meshContactGenerate(out, shape, mesh);
}
int generateMeshContacts(SCollisionContactSet& out, const SCollisionConvex& shape,
                         const SCollisionMeshInstance& mesh) {
    return meshContactGenerate(out, shape, mesh);
}
int generateMeshContacts(SCollisionContactSet& out, const SCollisionSphere& shape,
                         const SCollisionMeshInstance& mesh) {
    return meshContactGenerate(out, shape, mesh);
}
int generateMeshContacts(SCollisionContactSet& out, const SCollisionTriangle& shape,
                         const SCollisionMeshInstance& mesh) {
    return meshContactGenerate(out, shape, mesh);
}

}  // namespace mgfx
