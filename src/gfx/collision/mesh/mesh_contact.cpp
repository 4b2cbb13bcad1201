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
#include "gfx/collision/pair/collision_feature.h"
#include "gfx/collision/shape/collision_vector.h"

namespace mgfx {

namespace {

// One absolute tolerance, in mesh-frame units, serves the plane test, the vertex match and the
// edge distance below. It does not scale with triangle size, and a value exactly at the limit
// still counts as touching.
constexpr float kMeshContactEps = kCollisionTolerance;

// The support adapter each query shape meets the prism through.
template <class Shape>
struct MeshContactAdapter;
// The primary template is declared but never defined, so a query shape without a specialisation
// here fails to compile in the thick solve instead of picking up a wrong adapter.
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

// The solver on the shape and the prism; simplex, when given, receives the shape side's
// final simplex indices.
template <class Shape>
bool meshContactThickSolve(Vector4& onShape, Vector4& onPrism, const Shape& shape,
                           const SCollisionThickTriangle& thick, std::int32_t* simplex) {
    // The shape goes to the solver first, which makes pointA the point on the shape and pointB the
    // one on the prism. Exchanging the arguments would exchange the two outputs.
    const typename MeshContactAdapter<Shape>::Type adapter(&shape);
    const CThickTriangleSupport prism(&thick);
    CConvexPortalSolver solver(adapter, prism);
    // Failure leaves before anything is written. The triangle tests rely on this: they pass in the
    // points of their first test and keep them when the solver finds nothing.
    if (!solver.penetration(nullptr)) return false;
    onShape = Vector4{solver.pointA.x, solver.pointA.y, solver.pointA.z, 1.0f};
    onPrism = Vector4{solver.pointB.x, solver.pointB.y, solver.pointB.z, 1.0f};
    if (simplex != nullptr) {
        // The solver hands out indices for both sides; the three for the prism are received here
        // and dropped.
        std::int32_t b0 = 0, b1 = 0, b2 = 0;
        solver.getSimplexIndices(simplex[0], simplex[1], simplex[2], b0, b1, b2);
    }
    return true;
}

void meshContactThick(SCollisionThickTriangle& thick, const SCollisionTriangle& triangle,
                      float reach) {
    // The thickness follows the query shape, not the triangle: a reach of 0.5 gives a prism 1.0
    // thick.
    thick.set(triangle.vertices[0], triangle.vertices[1], triangle.vertices[2], 2.0f * reach);
}

// Adds the entry when q lies on the triangle's plane.
void meshContactAdd(CMeshContactList& list, const SCollisionTriangle& triangle, const Vector4& p,
                    const Vector4& q, const std::uint16_t ids[3], std::uint32_t triangleIndex,
                    const SCollisionFeatureId& shapeFeature) {
    // After a refinement q is a point of the prism, which also has surface away from the
    // triangle's plane. Such a pair is dropped here, so a triangle that was penetrated may still
    // add no entry. With the tolerance at 0.0011920929, s = 0.001 is kept and s = 0.002 is not;
    // the negated form also rejects a NaN distance.
    const float s = planeDistance(triangle.plane, q);
    if (!(-kMeshContactEps <= s && s <= kMeshContactEps)) return;
    const std::uint32_t wide[3] = {ids[0], ids[1], ids[2]};
    list.add(triangle, p, q, wide, triangleIndex, shapeFeature);
}

template <class Shape>
int meshContactGenerate(SCollisionContactSet& out, const Shape& shape,
                        const SCollisionMeshInstance& mesh) {
    // Must come before the root is fetched, and is the only null check on the mesh data: the walk
    // dereferences it unchecked.
    if (mesh.meshData == nullptr) return 0;
    const SMeshQueryFrame frame(mesh);
    // The shape is copied into the mesh frame once, so triangles and node bounds are used as
    // stored. The instance pointer is kept for the way back to world space.
    CMeshContactCollector<Shape> collector{frame.toMesh(shape), {}, &mesh};
    meshClearW(collector.shape);
    // The context points into the collector, so the collector has to stay in place until the
    // reduction has run.
    SMeshContactLeaf<Shape> context{&collector.shape, &collector.list,
                                    meshQueryReach(collector.shape)};
    const CCollisionMeshData& data = *mesh.meshData;
    const SCollisionMeshNode* root = data.rootNode();
    // A root that is itself a leaf has no inner node to walk from, so its triangles are tested
    // directly, without a bounds check. Otherwise the root's own bounds are checked here, because
    // the walk starts below the node it is given.
    if (root->isLeaf()) {
        visitLeafContacts(data, context, *root, mesh.flipWinding != 0);
    } else if (meshNodeOverlap(collector.shape, root->bounds)) {
        SMeshWalkState state;
        state.instance = &mesh;
        collectMeshContacts(state, *root, context);
    }
    // The count is read only after the reduction reports success. With no entries out is
    // untouched, and its count would be whatever the caller left there.
    return reduceMeshContacts(collector, out) ? out.count : 0;
}

}  // namespace

// The order of the tests matters: a corner also lies on two edge lines, and an edge point also
// lies on the plane, so the narrowest feature has to be tried first and the face is what remains.
void classifyTriangleFeature(SCollisionFeatureId& out, const SMeshContactEntry& entry,
                             const Vector4& point) {
    const SCollisionTriangle& triangle = entry.triangle;
    const Vector4& n = triangle.plane;
    // Written before the plane test so that the early return already leaves a complete id: no
    // feature kind, but the triangle index.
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
            // The second id straddles the two words: its low 10 bits fill bits 22 to 31 of w0, the
            // rest goes to w1. For next = 1500 that is 476 in w0 and 1 in w1. The mask keeps the
            // kind and first id set just before.
            out.w0 = (out.w0 & 0x003FFFFFu) | (next & 0x3FFu) << 22;
            out.w1 = next >> 10;
            return;
        }
    }
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        const Vector4 e{v[j].x - v[i].x, v[j].y - v[i].y, v[j].z - v[i].z, 0.0f};
        // The cross product lies in the triangle's plane at right angles to the edge. Edge (0,0,0)
        // to (2,0,0) with normal (0,0,1) gives (0,2,0), scaled to (0,1,0), so a point at y =
        // 0.0005 has offset 0.0005 and counts as on the edge. The offset is to the endless line,
        // not to the segment.
        const Vector4 c = cross(n, e);
        const float length = std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z);
        // An edge of zero length has no direction; skipping it avoids a division by zero and lets
        // the other edges or the face decide.
        if (!(length > 0.0f)) continue;
        const Vector4 u{c.x / length, c.y / length, c.z / length, 0.0f};
        const float offset = (u.x * point.x + u.y * point.y + u.z * point.z) -
                             (u.x * v[i].x + u.y * v[i].y + u.z * v[i].z);
        if (-kMeshContactEps <= offset && offset <= kMeshContactEps) {
            setFeatureIdKind(out, kFeatureKindEdge);
            setFeatureIdFirst(out, id[i]);
            setFeatureIdSecond(out, id[j]);
            // Neighbouring triangles with matching winding run through a shared edge in opposite
            // directions. Sorting the ids gives both the same feature, so 7, 3 and 3, 7 both end
            // as 3, 7.
            orderEdgeFeatureId(out);
            return;
        }
    }
    setFeatureIdKind(out, kFeatureKindFace);
    setFeatureIdFace(out, entry.triangleIndex);
}

// Repeated indices mean the simplex collapsed to fewer vertices. (4, 4, 9) leaves out as it was,
// (4, 7, 4) gives the edge 4, 7, and (4, 7, 2) gives the triangle 2, 4, 7. The edge keeps the
// order given, with no sorting here.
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

template <class Shape>
bool penetrationWithThickTriangle(Vector4& onShape, Vector4& onPrism, const Shape& shape,
                                  const SCollisionThickTriangle& thick) {
    return meshContactThickSolve(onShape, onPrism, shape, thick, nullptr);
}

template <class Shape>
bool meshTriangleContactTest(SMeshContactLeaf<Shape>& context, const SCollisionTriangle& triangle,
                             const std::uint16_t ids[3], std::uint32_t triangleIndex) {
    const Shape& shape = *context.shape;
    Vector4 p{0, 0, 0, 0}, q{0, 0, 0, 0};
    if (!meshTrianglePenetration(p, q, shape, triangle)) return false;
    if (meshAlongFaceNormal(p, q, triangle.plane)) {
        SCollisionThickTriangle thick;
        meshContactThick(thick, triangle, context.reach);
        // The result is ignored on purpose of the fallback: p and q then still hold the flat
        // triangle's answer, and that pair is offered to the list.
        meshContactThickSolve(p, q, shape, thick, nullptr);
    }
    meshContactAdd(*context.list, triangle, p, q, ids, triangleIndex, SCollisionFeatureId{});
    return false;
}

template <class Shape>
bool visitLeafContacts(const CCollisionMeshData& data, SMeshContactLeaf<Shape>& context,
                       const SCollisionMeshNode& leaf, bool flip) {
    visitMeshLeaf(
        data, leaf, flip,
        [&](const SCollisionTriangle& triangle, const std::uint16_t* stored, std::uint32_t t) {
            // The ids follow the vertices they name.
            const std::uint16_t ids[3] = {stored[0], flip ? stored[2] : stored[1],
                                          flip ? stored[1] : stored[2]};
            // For the polyhedron, overload resolution prefers the non-template test to this
            // template's generic one, so the same leaf visit serves both. The result is not
            // needed, as hits are recorded in the list.
            meshTriangleContactTest(context, triangle, ids, t);
            return false;
        });
    return false;
}

template <class Shape>
void collectMeshContacts(SMeshWalkState& state, const SCollisionMeshNode& node,
                         SMeshContactLeaf<Shape>& context) {
    // Needs state.instance set and its mesh data non-null, which the front end sees to before it
    // calls.
    const CCollisionMeshData& data = *state.instance->meshData;
    walkMeshTree(state, node, *context.shape, false,
                 [&](const SCollisionMeshNode& leaf, bool flip) {
                     return visitLeafContacts(data, context, leaf, flip);
                 });
}

bool meshTriangleContactTest(SMeshContactLeaf<SCollisionConvex>& context,
                             const SCollisionTriangle& triangle, const std::uint16_t ids[3],
                             std::uint32_t triangleIndex) {
    const SCollisionConvex& shape = *context.shape;
    SCollisionFeatureId feature;
    SCollisionContactSet first;
    // Only the first contact of the pair test is used, however many it returns, since each
    // triangle adds at most one entry.
    if (contactPolyhedronTriangle(first, shape, triangle) == 0) return false;
    Vector4 p = first.contacts[0].pointA;
    Vector4 q = first.contacts[0].pointB;
    if (meshAlongFaceNormal(p, q, triangle.plane)) {
        SCollisionThickTriangle thick;
        meshContactThick(thick, triangle, context.reach);
        // The indices are filled only by a successful solve. If it fails, or no refinement was
        // needed, the feature stays default and the entry is still offered with the first test's
        // points.
        std::int32_t simplex[3] = {-1, -1, -1};
        if (meshContactThickSolve(p, q, shape, thick, simplex))
            meshPolyhedronSimplexFeature(feature, simplex[0], simplex[1], simplex[2]);
    }
    meshContactAdd(*context.list, triangle, p, q, ids, triangleIndex, feature);
    return false;
}

// The template bodies live in this source file, so other sources can link only to the shapes
// instantiated here.
#define MESH_CONTACT_INSTANTIATE_WALK(Shape)                                                    \
    template bool visitLeafContacts<Shape>(const CCollisionMeshData&, SMeshContactLeaf<Shape>&, \
                                           const SCollisionMeshNode&, bool);                    \
    template void collectMeshContacts<Shape>(SMeshWalkState&, const SCollisionMeshNode&,        \
                                             SMeshContactLeaf<Shape>&);
// The polyhedron has its own triangle test.
#define MESH_CONTACT_INSTANTIATE(Shape)                                                 \
    MESH_CONTACT_INSTANTIATE_WALK(Shape)                                                \
    template bool penetrationWithThickTriangle<Shape>(Vector4&, Vector4&, const Shape&, \
                                                      const SCollisionThickTriangle&);  \
    template bool meshTriangleContactTest<Shape>(                                       \
        SMeshContactLeaf<Shape>&, const SCollisionTriangle&, const std::uint16_t*, std::uint32_t);

// A further query shape needs an adapter specialisation, a line in this list, and a front end from
// the macro below with its declaration in the header.
MESH_CONTACT_INSTANTIATE(SCollisionBox)
MESH_CONTACT_INSTANTIATE(SCollisionCapsule)
MESH_CONTACT_INSTANTIATE(SCollisionCylinder)
MESH_CONTACT_INSTANTIATE_WALK(SCollisionConvex)
MESH_CONTACT_INSTANTIATE(SCollisionSphere)
MESH_CONTACT_INSTANTIATE(SCollisionTriangle)
#undef MESH_CONTACT_INSTANTIATE
#undef MESH_CONTACT_INSTANTIATE_WALK

#define MESH_CONTACT_QUERY(Shape)                                           \
    int generateMeshContacts(SCollisionContactSet& out, const Shape& shape, \
                             const SCollisionMeshInstance& mesh) {          \
        return meshContactGenerate(out, shape, mesh);                       \
    }

MESH_CONTACT_QUERY(SCollisionBox)
MESH_CONTACT_QUERY(SCollisionCapsule)
MESH_CONTACT_QUERY(SCollisionCylinder)
MESH_CONTACT_QUERY(SCollisionConvex)
MESH_CONTACT_QUERY(SCollisionSphere)
MESH_CONTACT_QUERY(SCollisionTriangle)
#undef MESH_CONTACT_QUERY

}  // namespace mgfx
