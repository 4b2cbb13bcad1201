// The mesh penetration query: per-triangle entries, their resolution and the front ends.
#include "gfx/collision/mesh/mesh_penetration.h"

#include <cmath>

#include "gfx/collision/convex/collision_convex.h"
#include "gfx/collision/shape/collision_point.h"
#include "gfx/collision/shape/collision_support.h"
#include "gfx/collision/shape/collision_vector.h"

namespace mgfx {

namespace {

// Finds how a convex shape penetrates a mesh by gathering evidence from every penetrated triangle
// and then merging it. meshPenQuery turns the shape into the mesh frame and walks the tree without
// stopping early; each leaf triangle that is cut adds a point pair to the collector's list. Only
// after the walk does resolveMeshPenetration reduce the list to one direction and one pair of
// points, still in the mesh frame, which are then taken to world space. The leaf context points
// into the collector, so both work on the same shape and list.
constexpr float kMeshPenEps = kCollisionTolerance;
// Cosine limit, about 72.5 degrees: summed separations further than this from the summed normals
// do not bend the direction.
constexpr float kMeshPenBlend = 0.3f;

// ---- support and nearest point for the resolution

template <class Shape>
Vector4 meshPenSupport(const Shape& s, const Vector4& d) {
    Vector4 out{0, 0, 0, 0};
    support(s, d, out);
    return out;
}
// As a non-template overload this wins over the template above for polyhedra, whose support is a
// member function taking the output first.
Vector4 meshPenSupport(const SCollisionConvex& s, const Vector4& d) {
    Vector4 out{0, 0, 0, 0};
    s.support(out, d);
    return out;
}

// The box clamps the point to its extents in its own frame (a point inside stays).
Vector4 meshPenNearest(const SCollisionBox& s, const Vector4& p) {
    Vector4 local = s.worldToLocalPoint(p);
    float* v = local.data();
    const float* h = s.halfExtents.data();
    // Only x, y and z are clamped. With half extents (1, 2, 3), a local point (1.5, -4, 0) becomes
    // (1, -2, 0).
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

// ---- small vector helpers (x, y, z unless said)

float meshPenDot3(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Tests each axis separately rather than the length, with strict limits: a component equal to the
// tolerance already counts as non-zero.
bool meshPenNearZero(const Vector4& v) {
    return -kMeshPenEps < v.x && v.x < kMeshPenEps && -kMeshPenEps < v.y && v.y < kMeshPenEps &&
           -kMeshPenEps < v.z && v.z < kMeshPenEps;
}

// A zero vector is left as it is, which avoids dividing by zero; w is not touched.
void meshPenNormalise3(Vector4& v) {
    const float length = std::sqrt(meshPenDot3(v, v));
    if (length > 0.0f) {
        v.x /= length;
        v.y /= length;
        v.z /= length;
    }
}

// The query over a world-space shape (bounds are a box in the mesh frame).
template <class WorldShape>
bool meshPenQuery(Vector4& pointShape, Vector4& pointMesh, const WorldShape& worldShape,
                  const SCollisionMeshInstance& mesh, Vector4* normal) {
    // A mesh without data or without a root node has nothing to hit, so the answer is false before
    // any output is written.
    const CCollisionMeshData* data = mesh.meshData;
    if (data == nullptr) return false;
    if (data->rootNode() == nullptr) return false;

    const SMeshQueryFrame frame(mesh);
    using Shape = decltype(frame.toMesh(worldShape));
    CMeshPenetrationCollector<Shape> collector;
    collector.shape = frame.toMesh(worldShape);
    meshClearW(collector.shape);
    // Needed later by the resolution, which turns the normal by this instance's matrix.
    collector.instance = &mesh;

    SMeshPenetrationLeaf<Shape> leaf;
    // The shape must already be in the mesh frame here, since the walk tests through this pointer
    // and the reach below is computed from it.
    leaf.shape = &collector.shape;
    leaf.list = &collector.list;
    leaf.reach = meshQueryReach(collector.shape);
    walkMeshFromRoot(mesh, collector.shape, false, [&](const SCollisionMeshNode& node, bool flip) {
        return visitLeafPenetration(*data, leaf, node, flip);
    });

    // On failure the caller's points are still unwritten, and the resolution writes the normal
    // only on its way to returning true.
    if (!resolveMeshPenetration(collector, normal)) return false;
    meshPenetrationToWorld(collector, pointShape, pointMesh, mesh.matrix);
    return true;
}

}  // namespace

// ---------------------------------------------------------------- the steps

template <class Shape>
bool meshTrianglePenetrationTest(SMeshPenetrationLeaf<Shape>& leaf,
                                 const SCollisionTriangle& triangle) {
    Vector4 p{0, 0, 0, 0};
    Vector4 q{0, 0, 0, 0};
    if (!meshTrianglePenetration(p, q, *leaf.shape, triangle)) return false;
    // From the shape's deepest point out through the face: along the face normal when the shape
    // rests on the face, where the unbounded plane gives the same answer more cheaply.
    Vector4 u{q.x - p.x, q.y - p.y, q.z - p.z, 0.0f};
    // If p and q coincide, u stays zero and matches no unit normal, so the pair from the triangle
    // routine is kept. With p (0, -0.2, 0) and q at the origin, u is (0, 1, 0), and a plane facing
    // +y takes the cheaper route.
    meshPenNormalise3(u);
    const Vector4& n = triangle.plane;
    if (withinTolerance(n.x, u.x, kMeshPenEps) && withinTolerance(n.y, u.y, kMeshPenEps) &&
        withinTolerance(n.z, u.z, kMeshPenEps)) {
        meshPlanePenetration(p, q, *leaf.shape, triangle.plane);
    }
    leaf.list->add(triangle, p, q);
    return false;
}

template <class Shape>
bool visitLeafPenetration(const CCollisionMeshData& data, SMeshPenetrationLeaf<Shape>& leaf,
                          const SCollisionMeshNode& node, bool flip) {
    visitMeshLeaf(data, node, flip,
                  [&leaf](const SCollisionTriangle& triangle, const std::uint16_t*, std::uint32_t) {
                      // The step's result is dropped and false returned, so the remaining
                      // triangles of the leaf are still visited.
                      meshTrianglePenetrationTest(leaf, triangle);
                      return false;
                  });
    return false;
}

template <class Shape>
bool resolveMeshPenetration(CMeshPenetrationCollector<Shape>& collector, Vector4* normal) {
    const CMeshPenetrationList& list = collector.list;
    if (list.empty()) return false;

    Vector4 sumN{0, 0, 0, 0};
    Vector4 sumD{0, 0, 0, 0};
    for (std::uint32_t i = 0; i < list.count(); ++i) {
        const SMeshPenetrationEntry& e = list.entry(i);
        const Vector4 d{e.pointTriangle.x - e.pointShape.x, e.pointTriangle.y - e.pointShape.y,
                        e.pointTriangle.z - e.pointShape.z, e.pointTriangle.w - e.pointShape.w};
        // The distance is the weight of the face normal, so deep cuts dominate. Normals (0, 1, 0)
        // at 0.5 and (1, 0, 0) at 0.1 sum to (0.1, 0.5, 0), which normalises to about (0.196,
        // 0.981, 0).
        const float length = std::sqrt(meshPenDot3(d, d));
        sumN.x += e.triangle.plane.x * length;
        sumN.y += e.triangle.plane.y * length;
        sumN.z += e.triangle.plane.z * length;
        sumD.x += d.x;
        sumD.y += d.y;
        sumD.z += d.z;
        sumD.w += d.w;
    }
    // Both flags must be taken before normalising, which would stretch even a tiny sum to length 1
    // and hide that the contributions cancelled.
    const bool zeroN = meshPenNearZero(sumN);
    const bool zeroD = meshPenNearZero(sumD);
    if (!zeroN) meshPenNormalise3(sumN);
    if (!zeroD) meshPenNormalise3(sumD);

    // A near-zero sum was not normalised, so it gives a cosine near 0 and falls on the unblended
    // side.
    const float c = meshPenDot3(sumD, sumN);
    const bool blended = !(c < kMeshPenBlend);
    Vector4 u = sumN;
    if (blended) {
        u = Vector4{sumD.x + sumN.x, sumD.y + sumN.y, sumD.z + sumN.z, sumD.w + sumN.w};
    }
    // Two unit vectors with a cosine of at least 0.3 cannot cancel, so this is reached when the
    // normals do, as with equal cuts into opposite faces. The separations then supply the
    // direction, while blended stays false and the support route below is used.
    if (meshPenNearZero(u)) {
        u = zeroN ? sumD : sumN;
        if (meshPenNearZero(u)) return false;
    }
    meshPenNormalise3(u);

    // Starting values lie at opposite extremes so that the first entry replaces them. The two
    // limits may come from different entries, and on a tie for the highest triangle point the
    // earlier entry keeps k.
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
        // Negative when the shape lies behind the faces along u. Shape heights -0.2 and -0.5 with
        // triangle heights 0 and 0.1 give -0.5 - 0.1 = -0.6, so the shape's point is placed 0.6
        // behind the mesh point, against u.
        const float depth = lowestShape - highestTriangle;
        onShape = Vector4{onMesh.x + u.x * depth, onMesh.y + u.y * depth, onMesh.z + u.z * depth,
                          onMesh.w};
    } else {
        // Without blending, the depth comes from the shape itself: its furthest point against u
        // sets the level, and the mesh point is slid along u to that level. With u (0, 1, 0), the
        // mesh point (1, 0, 0) and deepest (0, -0.5, 0), level is (1, -0.5, 0).
        Vector4 deepest = meshPenSupport(collector.shape, Vector4{-u.x, -u.y, -u.z, 0.0f});
        deepest.w = 0.0f;
        const float along = meshPenDot3(
            u, Vector4{deepest.x - onMesh.x, deepest.y - onMesh.y, deepest.z - onMesh.z, 0.0f});
        const Vector4 level{onMesh.x + u.x * along, onMesh.y + u.y * along, onMesh.z + u.z * along,
                            onMesh.w};
        // The level point may lie beside the shape, so the nearest point on the shape is taken
        // instead.
        onShape = meshPenNearest(collector.shape, level);
    }
    collector.pointShape = onShape;
    collector.pointMesh = onMesh;

    if (normal != nullptr) {
        // u runs from the shape's deep point out through the face, so it is negated to point from
        // the shape towards the mesh, then normalised again because the matrix may change its
        // length.
        Vector4 turned = collector.instance->matrix.rotateVector(Vector4{u.x, u.y, u.z, 0.0f});
        negate3InPlace(turned);
        meshPenNormalise3(turned);
        *normal = turned;
    }
    return true;
}

// These template bodies exist only in this source file, so a mesh-frame shape missing from the
// list below would fail to link when used elsewhere.
#define MESH_PENETRATION_INSTANTIATE(Shape)                                                        \
    template bool meshTrianglePenetrationTest<Shape>(SMeshPenetrationLeaf<Shape>&,                 \
                                                     const SCollisionTriangle&);                   \
    template bool visitLeafPenetration<Shape>(                                                     \
        const CCollisionMeshData&, SMeshPenetrationLeaf<Shape>&, const SCollisionMeshNode&, bool); \
    template bool resolveMeshPenetration<Shape>(CMeshPenetrationCollector<Shape>&, Vector4*);

MESH_PENETRATION_INSTANTIATE(SCollisionBox)
MESH_PENETRATION_INSTANTIATE(SCollisionCapsule)
MESH_PENETRATION_INSTANTIATE(SCollisionCylinder)
MESH_PENETRATION_INSTANTIATE(SCollisionConvex)
MESH_PENETRATION_INSTANTIATE(SCollisionSegment)
MESH_PENETRATION_INSTANTIATE(SCollisionSphere)
MESH_PENETRATION_INSTANTIATE(SCollisionTriangle)
#undef MESH_PENETRATION_INSTANTIATE

// ---------------------------------------------------------------- queries

#define MESH_PENETRATION_QUERY(World)                                                        \
    bool computeMeshPenetration(Vector4& pointShape, Vector4& pointMesh, const World& shape, \
                                const SCollisionMeshInstance& mesh, Vector4* normal) {       \
        return meshPenQuery(pointShape, pointMesh, shape, mesh, normal);                     \
    }                                                                                        \
    bool computeMeshPenetration(Vector4& pointMesh, Vector4& pointShape,                     \
                                const SCollisionMeshInstance& mesh, const World& shape,      \
                                Vector4* normal) {                                           \
        if (!meshPenQuery(pointShape, pointMesh, shape, mesh, normal)) return false;         \
        if (normal != nullptr) negate3InPlace(*normal);                                      \
        return true;                                                                         \
    }

MESH_PENETRATION_QUERY(SCollisionBox)
MESH_PENETRATION_QUERY(SCollisionAABB)
MESH_PENETRATION_QUERY(SCollisionCapsule)
MESH_PENETRATION_QUERY(SCollisionCylinder)
MESH_PENETRATION_QUERY(SCollisionConvex)
MESH_PENETRATION_QUERY(SCollisionSegment)
MESH_PENETRATION_QUERY(SCollisionSphere)
MESH_PENETRATION_QUERY(SCollisionTriangle)
#undef MESH_PENETRATION_QUERY

}  // namespace mgfx
