// Tests of the mesh contact query: the thick-triangle prism, the contact list, the feature
// rules, the per-triangle test with its refinement, the reduction, and whole-mesh queries
// against a brute-force pass over every triangle and against the overlap query.
#include "gfx/collision/mesh/mesh_contact.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <type_traits>

#include "gfx/collision/collision_test_expect.h"
#include "gfx/collision/convex/collision_convex.h"
#include "gfx/collision/convex/collision_hull_test_support.h"
#include "gfx/collision/convex/collision_support_shape.h"
#include "gfx/collision/convex/convex_portal_solver.h"
#include "gfx/collision/convex/polyhedron_pair.h"
#include "gfx/collision/convex/polyhedron_support.h"
#include "gfx/collision/mesh/collision_mesh_test_support.h"
#include "gfx/collision/mesh/mesh_overlap.h"
#include "gfx/collision/mesh/mesh_query.h"
#include "gfx/collision/mesh/thick_triangle_support.h"
#include "gfx/collision/pair/box_triangle.h"
#include "gfx/collision/pair/capsule_pair.h"
#include "gfx/collision/pair/collision_feature.h"
#include "gfx/collision/shape/collision_vector.h"
#include "gfx/collision/pair/sphere_pair.h"
#include "gfx/collision/pair/triangle_pair.h"
#include "gfx/collision/shape/collision_point.h"
#include "gfx/collision/shape/collision_support.h"
#include "testing/collision_hull_writer.h"
#include "testing/collision_mesh_writer.h"

namespace mgfx {
namespace {

// Tolerance for the direction and plane comparisons in these tests. The tables below are built
// around it: a point 0.001 off the plane still counts as on it, while 0.0013 and 0.002 count as
// off.
constexpr float kMeshContactTestEps = 0.0011920929f;

// A large triangle in y = 0 facing +y, and a small one.
SCollisionTriangle meshContactTestFloorTriangle(float size = 10.0f) {
    // The order of the vertices fixes the facing: (v1 - v0) x (v2 - v0) = (2s, 0, 0) x (s, 0, -2s)
    // has y = 4s * s, so the normal is +y. Exchanging two vertices would turn the face down and
    // invert the tests that rely on a front side. At the default size the edge v0-v1 lies at z =
    // 10 and v2 at z = -10, far from shapes of about unit size placed near the origin.
    return collisionTestTriangle({-size, 0, size, 0}, {size, 0, size, 0}, {0, 0, -size, 0});
}

SCollisionSphere meshContactTestSphere(const Vector4& c, float r) {
    SCollisionSphere s;
    s.centre = c;
    s.radius = r;
    return s;
}
SCollisionBox meshContactTestBox(const Vector4& c, const Vector4& h) {
    // The axes are not set here, so they keep the type's defaults. Tests that need a turned box
    // call setFromRotation.
    SCollisionBox b;
    b.centre = c;
    b.halfExtents = h;
    return b;
}
SCollisionCapsule meshContactTestCapsule(const Vector4& c, const Vector4& axis, float h, float r) {
    SCollisionCapsule s;
    s.set(c, axis, h, r);
    return s;
}
SCollisionCylinder meshContactTestCylinder(const Vector4& c, const Vector4& axis, float h,
                                           float r) {
    SCollisionCylinder s;
    s.set(c, axis, h, r);
    return s;
}
// The unit cube hull (half extent 0.5) scaled and moved.
SCollisionConvex meshContactTestHull(const CollisionTestHull& hull, const Vector4& c,
                                     float scale = 1.0f) {
    SCollisionConvex h = hull.shape();
    h.scaleBy({scale, scale, scale, 0});
    h.setCentre({c.x, c.y, c.z, 1});
    // The bounds are filled from the hull as it stands, so this comes after the scaling and the
    // move. A later change of scale or centre has to call it again, as grow and the room test do.
    h.computeBounds(h.worldBounds);
    return h;
}

// The first penetration of each shape against a triangle, as the query runs it.
bool meshContactTestFirst(Vector4& p, Vector4& q, const SCollisionBox& s,
                          const SCollisionTriangle& t) {
    return penetrationBoxTriangle(p, q, s, t, nullptr);
}
bool meshContactTestFirst(Vector4& p, Vector4& q, const SCollisionCapsule& s,
                          const SCollisionTriangle& t) {
    return penetrationCapsuleTriangle(p, q, s, t, nullptr);
}
bool meshContactTestFirst(Vector4& p, Vector4& q, const SCollisionCylinder& s,
                          const SCollisionTriangle& t) {
    return penetrationCylinderTriangle(p, q, s, t, nullptr);
}
bool meshContactTestFirst(Vector4& p, Vector4& q, const SCollisionSphere& s,
                          const SCollisionTriangle& t) {
    return penetrationSphereTriangle(p, q, s, t, nullptr);
}
bool meshContactTestFirst(Vector4& p, Vector4& q, const SCollisionTriangle& s,
                          const SCollisionTriangle& t) {
    return penetrationTriangleTriangle(p, q, s, t, nullptr);
}
bool meshContactTestFirst(Vector4& p, Vector4& q, const SCollisionConvex& s,
                          const SCollisionTriangle& t) {
    // The polyhedron routine fills a contact set instead of two points, so its first contact
    // stands for the answer. When nothing touches, p and q are left unwritten, which is why
    // callers assert the result before they use them.
    SCollisionContactSet set;
    if (contactPolyhedronTriangle(set, s, t) == 0) return false;
    p = set.contacts[0].pointA;
    q = set.contacts[0].pointB;
    return true;
}

Vector4 meshContactTestUnit(const Vector4& p, const Vector4& q) {
    // The direction runs from the triangle's point to the shape's point, the one that is compared
    // with the face normal. The two points must differ: equal points give l = 0 and a division by
    // zero.
    const float dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
    const float l = std::sqrt(dx * dx + dy * dy + dz * dz);
    return {dx / l, dy / l, dz / l, 0};
}
// The solver hands out points with w 1 while the contact list keeps them with w 0, so expected
// points pass through here before a four-component comparison.
Vector4 meshContactTestW0(const Vector4& v) { return {v.x, v.y, v.z, 0}; }

// One triangle through the per-triangle test into a fresh list.
template <class Shape>
CMeshContactList meshContactTestOne(const Shape& shape, const SCollisionTriangle& triangle,
                                    std::uint32_t index = 5) {
    CMeshContactList list;
    // The leaf record holds the addresses of the shape and of the local list, so it is good for
    // this one call. The list is returned by value and the record is not used again.
    SMeshContactLeaf<Shape> leaf{&shape, &list, meshQueryReach(shape)};
    const std::uint16_t ids[3] = {10, 11, 12};
    // The test is expected to answer false whether or not it added an entry, so callers judge the
    // outcome by the size of the list.
    EXPECT_FALSE(meshTriangleContactTest(leaf, triangle, ids, index));
    return list;
}

// A contact set whose every field is a recognisable sentinel.
SCollisionContactSet meshContactTestSentinel() {
    // Each field gets a value that no query here would produce, and the count 3 is not an answer
    // of these queries either. A test can then tell "left alone" from "written with zeros".
    SCollisionContactSet set;
    for (SCollisionContact& c : set.contacts) {
        c.pointA = {7, 7, 7, 7};
        c.pointB = {8, 8, 8, 8};
        c.normal = {9, 9, 9, 9};
        c.featureA.w0 = c.featureB.w0 = 0xDEADBEEFu;
        c.featureA.w1 = c.featureB.w1 = 0xFEEDu;
    }
    set.count = 3;
    return set;
}
void meshContactTestExpectSentinel(const SCollisionContactSet& set) {
    EXPECT_EQ(set.count, 3);
    for (const SCollisionContact& c : set.contacts) {
        collisionExpectSame4(c.pointA, {7, 7, 7, 7});
        collisionExpectSame4(c.pointB, {8, 8, 8, 8});
        collisionExpectSame4(c.normal, {9, 9, 9, 9});
        EXPECT_EQ(c.featureA.w0, 0xDEADBEEFu);
        EXPECT_EQ(c.featureB.w1, 0xFEEDu);
    }
}

SCollisionFeatureId meshContactTestFeature(std::uint32_t kind, std::uint32_t first,
                                           std::uint32_t second) {
    // The kind takes the low 8 bits of w0, the first id the 14 bits above them, and the second id
    // starts at bit 22 and runs on into w1. For (2, 300, 1000) the second id is below 1024 and
    // fits the top ten bits of w0, so w1 stays 0.
    SCollisionFeatureId id;
    setFeatureIdKind(id, kind);
    setFeatureIdFirst(id, first);
    setFeatureIdSecond(id, second);
    return id;
}

// Scale 2, a turn of 0.7 about y, translation (1, 2, 3).
constexpr float kMeshContactTestTurn = 0.7f;
Matrix4 meshContactTestPlacement() {
    const float c = std::cos(kMeshContactTestTurn), s = std::sin(kMeshContactTestTurn);
    // Points are row vectors here: the translation fills the last row and x' = 2c * x + 2s * z +
    // 1, which is what meshContactTestPlaced writes out.
    return Matrix4{{2 * c, 0, -2 * s, 0, 0, 2, 0, 0, 2 * s, 0, 2 * c, 0, 1, 2, 3, 1}};
}
Vector4 meshContactTestPlaced(const Vector4& p) {
    // The same placement worked out by hand, so expected world points don't depend on the matrix
    // code under test. For the height, y = -3 in the mesh gives 2 * -3 + 2 = -4 in the world. The
    // result has w 1 like the contact points it is compared with.
    const float c = std::cos(kMeshContactTestTurn), s = std::sin(kMeshContactTestTurn);
    return {2 * (c * p.x + s * p.z) + 1, 2 * p.y + 2, 2 * (-s * p.x + c * p.z) + 3, 1};
}
SCollisionMeshInstance meshContactTestPlacedInstance(const CollisionTestMesh& mesh, bool flip) {
    SCollisionMeshInstance instance = mesh.instance(flip);
    instance.matrix = meshContactTestPlacement();
    // The scale is a field of its own next to the matrix and has to state the same factor 2 as the
    // matrix rows. Change both together.
    instance.scale = 2.0f;
    return instance;
}

// ------------------------------------------------------------------------ the thick triangle

TEST(CollisionThickTriangle, SupportTakesTheBackVertexOnlyForDirectionsBehindTheFace) {
    SCollisionThickTriangle thick;
    thick.set({-1, 0, 1, 0}, {2, 0, 1, 0}, {0, 0, -3, 0}, 1.5f);
    ASSERT_EQ(thick.triangle.plane.y, 1.0f);
    const CThickTriangleSupport adapter(&thick);
    struct Case {
        Vector4 d;
        bool back;
    };
    // The choice depends on the sign of the direction against the face normal, here simply the
    // sign of d.y. Zero counts as the front, so a direction along the face keeps the front vertex,
    // while -0.001 is enough to switch to the back one.
    const Case cases[] = {
        {{1, 0, 0, 0}, false},       // parallel to the face: the front vertex
        {{-0.3f, 0, -1, 0}, false},  // parallel too
        {{0.2f, 1, 0.1f, 0}, false}, {{0.2f, -1, 0.1f, 0}, true},
        {{1, -0.001f, 0, 0}, true},  // barely behind
        {{0, -1, 0, 0}, true},
    };
    for (const Case& c : cases) {
        Vector4 front;
        support(thick.triangle, c.d, front);
        // The back face lies twice the thickness behind the front one, so a thickness of 1.5 moves
        // the vertex by 3 against the normal. The x, z and w of the front vertex are kept.
        const Vector4 want = c.back ? Vector4{front.x, front.y - 3.0f, front.z, front.w} : front;
        Vector4 got{5, 5, 5, 5};
        thick.support(got, c.d);
        collisionExpectSame4(got, want);
        // The adapter takes a feature pointer but must not write through it. The odd starting
        // value would show a write.
        std::int32_t feature = 1234;
        Vector4 viaAdapter{5, 5, 5, 5};
        adapter.support(viaAdapter, c.d, &feature);
        collisionExpectSame4(viaAdapter, want);
        EXPECT_EQ(feature, 1234);
    }
}

TEST(CollisionThickTriangle, CentreLiesThicknessBehindTheCentroidWithTheMeanW) {
    SCollisionThickTriangle thick;
    thick.set({0, 0, 0, 0}, {3, 0, 0, 0}, {0, 3, 0, 0}, 2.0f);  // normal +z
    // The vertices are given different w values after set, so that the mean (0.3 + 0.6 + 1.2) / 3
    // = 0.7 can be told from a copied or cleared w. The z of -2 is the middle of a prism that
    // reaches from 0 to -4.
    thick.triangle.vertices[0].w = 0.3f;
    thick.triangle.vertices[1].w = 0.6f;
    thick.triangle.vertices[2].w = 1.2f;
    Vector4 c;
    thick.centre(c);
    EXPECT_FLOAT_EQ(c.x, 1.0f);
    EXPECT_FLOAT_EQ(c.y, 1.0f);
    EXPECT_FLOAT_EQ(c.z, -2.0f);
    EXPECT_FLOAT_EQ(c.w, 0.7f);
    Vector4 viaAdapter;
    CThickTriangleSupport(&thick).centre(viaAdapter);
    collisionExpectSame4(viaAdapter, c);
}

TEST(CollisionThickTriangle, ZeroThicknessIsTheTriangleItself) {
    SCollisionThickTriangle thick;
    thick.set({-1, 0.5f, 1, 0}, {2, -0.25f, 1.5f, 0}, {0.5f, 1, -3, 0}, 0.0f);
    const CThickTriangleSupport prism(&thick);
    const CCollisionSupportTriangle flat(&thick.triangle);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    // With thickness 0 the back vertex falls on the front one, so the side chosen for a direction
    // makes no difference and both adapters must give the same vector.
    for (int i = 0; i < 50; ++i) {
        const Vector4 d{u(rng), u(rng), u(rng), 0};
        Vector4 a, b;
        prism.support(a, d, nullptr);
        flat.support(b, d, nullptr);
        collisionExpectSame4(a, b);
    }
    const Vector4* v = thick.triangle.vertices;
    Vector4 c;
    prism.centre(c);
    // The expected value uses the sum times 0.33333334f in this order because the comparison is
    // exact. Dividing by 3 could round differently and fail without any real difference.
    EXPECT_EQ(c.x, (v[0].x + v[1].x + v[2].x) * 0.33333334f);
    EXPECT_EQ(c.y, (v[0].y + v[1].y + v[2].y) * 0.33333334f);
    EXPECT_EQ(c.z, (v[0].z + v[1].z + v[2].z) * 0.33333334f);
    // The solver sees the same shape through either adapter.
    for (int i = 0; i < 40; ++i) {
        // Radii run from 0.3 to 1.3 and centres up to 2 along each axis, so the balls vary in size
        // and place. Both solvers get the same ball, and the two answers are compared with each
        // other and not with a fixed one.
        const SCollisionSphere s = meshContactTestSphere({u(rng) * 2, u(rng) * 2, u(rng) * 2, 0},
                                                         0.3f + 0.5f * (u(rng) + 1));
        const CSphereSupport ball(&s);
        CConvexPortalSolver withPrism(ball, prism);
        CConvexPortalSolver withTriangle(ball, flat);
        EXPECT_EQ(withPrism.overlap(), withTriangle.overlap());
    }
}

TEST(CollisionThickTriangle, NearestPointIgnoresTheThickness) {
    SCollisionThickTriangle thick;
    thick.set({-2, 0, 2, 0}, {2, 0, 2, 0}, {0, 0, -2, 0}, 5.0f);
    const CThickTriangleSupport adapter(&thick);
    // One point inside the slab, one in front of the face and one behind it beyond the outline.
    // With thickness 5 the slab reaches down to y = -10, so the first point would be its own
    // nearest point if the thickness counted.
    const Vector4 points[] = {{0.5f, -1, 0.5f, 0}, {0.5f, 3, 0.5f, 0}, {5, -4, 5, 0}};
    for (const Vector4& p : points) {
        Vector4 got, want;
        adapter.closestPoint(got, p);
        closestPoint(thick.triangle, p, want);
        collisionExpectSame4(got, want);
        EXPECT_NEAR(got.y, 0.0f, 1e-6f);  // on the face, not inside the slab
    }
}

TEST(CollisionThickTriangle, SolverPushesASunkShapeOutThroughTheFace) {
    SCollisionThickTriangle thick;
    const SCollisionTriangle face = meshContactTestFloorTriangle();
    thick.set(face.vertices[0], face.vertices[1], face.vertices[2], 2.0f);
    // The slab reaches from y = 0 down to -4. The ball spans -1.3 to 0.7, so leaving through the
    // front takes 1.3 and leaving through the back takes 4.7, and the front wins. Against the flat
    // triangle, moving down by 0.7 is shorter than moving up by 1.3, so there the ball's point is
    // its top.
    const SCollisionSphere sunk = meshContactTestSphere({0.5f, -0.3f, 0.2f, 0}, 1.0f);
    Vector4 onShape{5, 5, 5, 5}, onPrism{5, 5, 5, 5};
    ASSERT_TRUE(penetrationWithThickTriangle(onShape, onPrism, sunk, thick));
    EXPECT_NEAR(onShape.y, -1.3f, 1e-3f);  // the sphere's lowest point
    EXPECT_NEAR(onPrism.y, 0.0f, 1e-3f);   // on the front face
    EXPECT_EQ(onShape.w, 1.0f);
    EXPECT_EQ(onPrism.w, 1.0f);
    // The plain triangle would push it the other way.
    Vector4 p, q;
    ASSERT_TRUE(penetrationSphereTriangle(p, q, sunk, face, nullptr));
    EXPECT_GT(p.y, q.y);

    // The lowest point of this ball is at y = 1, clear of the face. On a miss both output points
    // must keep the values they came with.
    const SCollisionSphere apart = meshContactTestSphere({0, 2, 0, 0}, 1.0f);
    Vector4 a{5, 5, 5, 5}, b{6, 6, 6, 6};
    EXPECT_FALSE(penetrationWithThickTriangle(a, b, apart, thick));
    collisionExpectSame4(a, {5, 5, 5, 5});
    collisionExpectSame4(b, {6, 6, 6, 6});
    // Behind the whole slab (2 x thickness deep) is apart as well.
    EXPECT_FALSE(
        penetrationWithThickTriangle(a, b, meshContactTestSphere({0, -5.5f, 0, 0}, 1.0f), thick));
}

// ------------------------------------------------------------------------- the lists

TEST(CollisionMeshContactList, SixtyFifthEntryOverwritesTheLastAndTheCountStays) {
    CMeshContactList list;
    EXPECT_TRUE(list.empty());
    const SCollisionTriangle t = meshContactTestFloorTriangle();
    const std::uint32_t ids[3] = {1, 2, 3};
    // Two adds more than the list holds. Number 64 replaces number 63 in the last slot and number
    // 65 replaces it in turn, so slot 62 still has its own entry while slot 63 has 65. The newest
    // entry is the last one after each add, full or not.
    for (std::uint32_t i = 0; i < 66; ++i) {
        SCollisionFeatureId f;
        f.w0 = i;
        list.add(t, {float(i), 1, 2, 1}, {0, float(i), 0, 1}, ids, i, f);
        EXPECT_EQ(list.size(), i < 64 ? i + 1 : 64u);
        EXPECT_EQ(list.last().triangleIndex, i);
    }
    EXPECT_EQ(list[62].triangleIndex, 62u);
    EXPECT_EQ(list[63].triangleIndex, 65u);
    EXPECT_EQ(list[63].shapeFeature.w0, 65u);
    // Points are kept with w 0.
    collisionExpectSame4(list[10].pointShape, {10, 1, 2, 0});
    collisionExpectSame4(list[10].pointMesh, {0, 10, 0, 0});
    EXPECT_EQ(list[10].vertexIds[2], 3u);
}

TEST(CollisionMeshContactList, CandidateListAppendsSetsAndKnowsItsSecondVectors) {
    CMeshCandidateList list;
    list.append({1, 0, 0, 0}, {2, 0, 0, 0}, 7);
    list.append({3, 0, 0, 0}, {4, 0, 0, 0}, 8);
    list.set(0, {5, 0, 0, 0}, {6, 0, 0, 0}, 9);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].first.x, 5.0f);
    EXPECT_EQ(list[0].word, 9u);
    EXPECT_TRUE(list.contains(&list[1].second));
    EXPECT_FALSE(list.contains(&list[1].first));
    // The vector has the same components as list[1].second but lives elsewhere. The answer is
    // still false, so contains goes by address and not by value.
    const Vector4 elsewhere{4, 0, 0, 0};
    EXPECT_FALSE(list.contains(&elsewhere));
    // 2 + 70 entries are more than the list takes, and its size stops at 64.
    for (int i = 0; i < 70; ++i) list.append({0, 0, 0, 0}, {0, 0, 0, 0}, 0);
    EXPECT_EQ(list.size(), 64u);
}

TEST(CollisionMeshContactReduce, DepthSortIsStableAndLeavesShortArraysAlone) {
    // Depths repeat on purpose: 1 stands at places 1 and 4, and 2 at places 0 and 2. A stable
    // ascending sort must give 3, 1, 4, 0, 2, 5. The candidates point at their entries, so the
    // sort moves candidates while the entries stay in place.
    const float depths[] = {2, 1, 2, 0, 1, 3};
    SMeshContactEntry entries[6];
    SMeshContactCandidate candidates[6];
    for (int i = 0; i < 6; ++i) {
        entries[i].pointShape = {0, -depths[i], 0, 0};
        candidates[i].entry = &entries[i];
    }
    // Counts 0 and 1 must return without touching the array. The full sort below relies on the
    // original order still being there.
    sortContactCandidatesByDepth(candidates, 0);
    sortContactCandidatesByDepth(candidates, 1);
    EXPECT_EQ(candidates[0].entry, &entries[0]);
    sortContactCandidatesByDepth(candidates, 6);
    const int order[] = {3, 1, 4, 0, 2, 5};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(candidates[i].entry, &entries[order[i]]) << i;
    // The key is the squared distance between the entry's two points: a depth of 3 gives 9. That
    // orders entries like the distance itself, without a square root.
    EXPECT_EQ(meshContactDepthKey(candidates[5]), 9.0f);
    EXPECT_TRUE(meshContactShallower(candidates[0], candidates[1]));
    // Candidates 3 and 4 both have depth 2. Both comparisons are strict and answer false for equal
    // keys, as a strict weak ordering requires.
    EXPECT_FALSE(meshContactShallower(candidates[3], candidates[4]));  // equal keys
    EXPECT_TRUE(meshContactDeeper(candidates[5], candidates[4]));
    EXPECT_FALSE(meshContactDeeper(candidates[3], candidates[4]));
}

// ------------------------------------------------------------------------- features

// v1 at the origin with a right angle between its edges, facing +y; ids 300, 200, 100.
SMeshContactEntry meshContactTestCornerEntry(std::uint32_t id0 = 300, std::uint32_t id1 = 200,
                                             std::uint32_t id2 = 100) {
    SMeshContactEntry e;
    e.triangle = collisionTestTriangle({-5, 0, 5, 0}, {0, 0, 0, 0}, {-5, 0, -5, 0});
    // The ids fall from v0 to v2, against the order of the corners. An edge feature, which lists
    // its smaller id first, can therefore be told from one that keeps the order of the corners.
    e.vertexIds[0] = id0;
    e.vertexIds[1] = id1;
    e.vertexIds[2] = id2;
    e.triangleIndex = 0x12345678u;
    return e;
}

TEST(CollisionMeshContactFeature, ClassificationTable) {
    struct Case {
        const char* what;
        Vector4 p;
        std::uint32_t kind, first, second;  // first is the face index for kinds 0 and 6
    };
    const std::uint32_t t = 0x12345678u;
    // The rules apply in order: off the plane gives kind 6, then a vertex, then an edge, then the
    // face. Vertices are compared axis by axis: (-5.001, 0, -4.999) is 0.0014 from v2 but 0.001 on
    // each axis, so it matches. Edges are measured against the whole line, so (3, 0, 3) beyond the
    // triangle still names v1-v2. At (0.0015, 0, 0) both lines are 0.00106 away while v1 is missed
    // in x, and the lower edge is taken.
    const Case cases[] = {
        {"off the plane at a vertex", {0, 0.002f, 0, 0}, 6, t, 0},
        {"off the plane inside", {-3, -0.0013f, 0, 0}, 6, t, 0},
        {"within eps of the plane inside", {-3, 0.001f, 0, 0}, 0, t, 0},
        {"on v0, also on two edge lines", {-5, 0, 5, 0}, 2, 300, 200},
        {"on v1", {0, 0, 0, 0}, 2, 200, 100},
        {"on v2, next is v0", {-5, 0, -5, 0}, 2, 100, 300},
        {"within eps of v2 per axis", {-5.001f, 0, -4.999f, 0}, 2, 100, 300},
        {"on edge v0-v1, ids ascending", {-2.5f, 0, 2.5f, 0}, 1, 200, 300},
        {"near the line v1-v2 only", {-2.5f, 0.0005f, -2.5008f, 0}, 1, 100, 200},
        {"on the line v1-v2 beyond the triangle", {3, 0, 3, 0}, 1, 100, 200},
        {"on edge v2-v0", {-5, 0, 1, 0}, 1, 100, 300},
        {"near both lines at v1 but not v1: the lower edge", {0.0015f, 0, 0, 0}, 1, 200, 300},
        {"inside", {-3, 0, 0.5f, 0}, 0, t, 0},
    };
    const SMeshContactEntry entry = meshContactTestCornerEntry();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SCollisionFeatureId f;
        classifyTriangleFeature(f, entry, c.p);
        ASSERT_EQ(f.kind(), c.kind);
        // Kinds 0 and 6 carry one triangle index over the bits in which vertices and edges keep
        // two ids, so the accessor depends on the kind.
        if (c.kind == 0 || c.kind == 6) {
            EXPECT_EQ(featureIdFace(f), c.first);
        } else {
            EXPECT_EQ(featureIdFirst(f), c.first);
            EXPECT_EQ(featureIdSecond(f), c.second);
        }
    }
    // A vertex id keeps its low 14 bits in the first field; the next vertex's id follows whole.
    SCollisionFeatureId big;
    // The low bits of w1 start dirty on purpose. Parts of the old value left in the second id's
    // field would show up in the last check below.
    big.w1 = 0xFFFFFF00u;
    // 16385 is 16384 + 1, so its low 14 bits leave 1. 40000 is 39 * 1024 + 64: the 64 goes into
    // the top ten bits of w0 and the 39 into w1, and the last check puts the two back together.
    classifyTriangleFeature(big, meshContactTestCornerEntry(16385, 40000, 5), {-5, 0, 5, 0});
    EXPECT_EQ(big.kind(), 2u);
    EXPECT_EQ(featureIdFirst(big), 1u);
    EXPECT_EQ(big.w0 >> 22 | big.w1 << 10, 40000u);
}

TEST(CollisionMeshContactFeature, PolyhedronSimplexRules) {
    struct Case {
        std::int32_t i0, i1, i2;
        std::uint32_t kind;  // 0xFF: no feature
        std::uint32_t a, b, c;
    };
    // A missing or repeated index shrinks the simplex: without two different leading indices there
    // is no feature, with two it is an edge, with three a face. An edge keeps the solver's order
    // (7, 4 and not 4, 7). A face is rotated to start at its smallest index and not sorted, so 5,
    // 2, 9 becomes 2, 9, 5 and the cyclic order survives.
    const Case cases[] = {
        {3, 3, 5, 0xFF, 0, 0, 0},   // i1 = i0
        {3, -1, 5, 0xFF, 0, 0, 0},  // i1 missing
        {-1, 4, 5, 0xFF, 0, 0, 0},  // i0 missing
        {7, 4, 7, 1, 7, 4, 0},      // i2 = i0: the edge in solver order
        {7, 4, 4, 1, 7, 4, 0},      // i2 = i1
        {7, 4, -1, 1, 7, 4, 0},     // i2 missing
        {1, 9, 5, 5, 1, 9, 5},      // smallest first already
        {5, 2, 9, 5, 2, 9, 5},      // rotated to start at i1
        {5, 9, 2, 5, 2, 5, 9},      // rotated to start at i2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.i0 << " " << c.i1 << " " << c.i2);
        SCollisionFeatureId f;
        f.w1 = 0xAB000000u;  // above every field: kept
        meshPolyhedronSimplexFeature(f, c.i0, c.i1, c.i2);
        EXPECT_EQ(f.w1 & 0xFF000000u, 0xAB000000u);
        // Without a feature neither word may change: w0 is still 0 and w1 still holds its starting
        // bits.
        if (c.kind == 0xFF) {
            EXPECT_EQ(f.w0, 0u);
            EXPECT_EQ(f.w1, 0xAB000000u);
        } else if (c.kind == 1) {
            EXPECT_EQ(f.kind(), 1u);
            EXPECT_EQ(featureIdFirst(f), c.a);
            EXPECT_EQ(featureIdSecond(f), c.b);
        } else {
            EXPECT_EQ(f.kind(), 5u);
            EXPECT_EQ(featureIdHullVertex(f, 0), c.a);
            EXPECT_EQ(featureIdHullVertex(f, 1), c.b);
            EXPECT_EQ(featureIdHullVertex(f, 2), c.c);
        }
    }
}

TEST(CollisionMeshContactFeature, BoxReconciliationTable) {
    // The two ids of the box vertex stand in falling order, 56 before 48. Turning the vertex into
    // an edge then has to exchange them, which a pair in rising order would not show.
    const SCollisionFeatureId boxVertex = meshContactTestFeature(2, 56, 48);
    const SCollisionFeatureId boxEdge = meshContactTestFeature(1, 7, 15);
    SCollisionFeatureId boxFace;
    setFeatureIdFace(boxFace, 16);
    const SCollisionFeatureId meshEdge = meshContactTestFeature(1, 100, 200);
    SCollisionFeatureId meshVertex = meshContactTestFeature(2, 300, 200);
    // These top bits lie above the ids. They must survive each change of the mesh feature, and the
    // expected values below carry them as well.
    meshVertex.w1 |= 0xC0000000u;
    SCollisionFeatureId meshFace;
    setFeatureIdFace(meshFace, 77);
    SCollisionFeatureId meshNone = meshFace;
    setFeatureIdKind(meshNone, 6);
    SMeshContactEntry entry;
    // Differs from the 77 in meshFace, so a vertex that becomes a face can be seen to take its
    // index from the entry.
    entry.triangleIndex = 0x1ABCDEF1u;

    struct Case {
        const char* what;
        SCollisionFeatureId box, mesh, wantBox, wantMesh;
    };
    // Two kinds of change appear in the expected values. A vertex that becomes an edge gets its
    // ids in rising order, (56, 48) to (48, 56). An edge that becomes a vertex changes its kind
    // and keeps both ids where they are.
    SCollisionFeatureId boxVertexAsEdge = meshContactTestFeature(1, 48, 56);
    SCollisionFeatureId meshEdgeAsVertex = meshEdge;
    setFeatureIdKind(meshEdgeAsVertex, 2);
    SCollisionFeatureId meshVertexAsEdge = meshContactTestFeature(1, 200, 300);
    meshVertexAsEdge.w1 |= 0xC0000000u;
    SCollisionFeatureId meshVertexAsFace = meshVertex;
    setFeatureIdKind(meshVertexAsFace, 0);
    setFeatureIdFace(meshVertexAsFace, 0x1ABCDEF1u);
    SCollisionFeatureId boxEdgeAsVertex = boxEdge;
    setFeatureIdKind(boxEdgeAsVertex, 2);
    // The kind of the mesh feature picks the rule and the kind of the box feature decides which
    // side changes. In each row at most one of the two differs from its input, so a row that fails
    // points at one rule.
    const Case cases[] = {
        {"edge: box vertex becomes an edge", boxVertex, meshEdge, boxVertexAsEdge, meshEdge},
        {"edge: box edge stays", boxEdge, meshEdge, boxEdge, meshEdge},
        {"edge: box face makes the mesh a vertex", boxFace, meshEdge, boxFace, meshEdgeAsVertex},
        {"vertex: box edge makes the mesh an edge", boxEdge, meshVertex, boxEdge, meshVertexAsEdge},
        {"vertex: box vertex makes the mesh its face", boxVertex, meshVertex, boxVertex,
         meshVertexAsFace},
        {"vertex: box face stays", boxFace, meshVertex, boxFace, meshVertex},
        {"face: box edge becomes a vertex", boxEdge, meshFace, boxEdgeAsVertex, meshFace},
        {"none: box edge becomes a vertex", boxEdge, meshNone, boxEdgeAsVertex, meshNone},
        {"face: box vertex stays", boxVertex, meshFace, boxVertex, meshFace},
        {"face: box face stays", boxFace, meshFace, boxFace, meshFace},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Working copies, because the function rewrites both features in place and the table has
        // to stay as written.
        SCollisionFeatureId box = c.box, mesh = c.mesh;
        reconcileBoxTriangleFeatures(box, mesh, entry);
        EXPECT_EQ(box.w0, c.wantBox.w0);
        EXPECT_EQ(box.w1, c.wantBox.w1);
        EXPECT_EQ(mesh.w0, c.wantMesh.w0);
        EXPECT_EQ(mesh.w1, c.wantMesh.w1);
    }
    EXPECT_EQ(featureIdFace(meshVertexAsFace), 0x1ABCDEF1u);
    EXPECT_EQ(meshVertexAsFace.w1 & 0xC0000000u, 0xC0000000u);  // the rest of word 1 kept
}

TEST(CollisionMeshContactFeature, VertexNormalisationKeepsKindAndFirstId) {
    // For a vertex the second id goes: the 1000 in the top ten bits of w0 and all of w1 are
    // cleared, which leaves 2 | 300 << 8. The edge in b needs both ids and must come through
    // unchanged.
    SCollisionFeatureId a = meshContactTestFeature(2, 300, 1000);
    a.w1 = 0xFFFFFFFFu;
    SCollisionFeatureId b = meshContactTestFeature(1, 300, 1000);
    b.w1 |= 0xF00u;
    const SCollisionFeatureId edge = b;
    normaliseVertexFeatures(a, b);
    EXPECT_EQ(a.w0, 2u | 300u << 8);
    EXPECT_EQ(a.w1, 0u);
    EXPECT_EQ(b.w0, edge.w0);
    EXPECT_EQ(b.w1, edge.w1);
    // The same features in the other order, so an edge is shown to be left alone as the first
    // argument as well as the second.
    normaliseVertexFeatures(b, a);
    EXPECT_EQ(b.w1, edge.w1);
}

// ------------------------------------------------------------------------- one triangle

// Shapes whose first answer points along the face normal (their centres have sunk just behind
// the face) are refined against the thick triangle; the solver's points become the entry's.
template <class Shape>
void meshContactTestRefined(const Shape& shape, const SCollisionTriangle& face) {
    Vector4 p, q;
    // Checks the premise first: the plain routine must answer along the face normal, since that is
    // what triggers the refinement. Without this a badly placed shape would test the other path
    // and could still pass.
    ASSERT_TRUE(meshContactTestFirst(p, q, shape, face));
    ASSERT_TRUE(nearlyEqual3(face.normal(), meshContactTestUnit(p, q), kMeshContactTestEps));
    SCollisionThickTriangle thick;
    // The prism must be built as the per-triangle test builds it, with a thickness of twice the
    // shape's reach. Its back then lies four reaches behind the face, so a shape that has just
    // sunk in finds the front nearer than the back. Another factor here could move the expected
    // points.
    thick.set(face.vertices[0], face.vertices[1], face.vertices[2], 2.0f * meshQueryReach(shape));
    Vector4 a, b;
    // The polyhedron needs the solver itself and not the helper function, because its shape
    // feature comes from the solver's simplex. The first three of the six indices go through the
    // same simplex rule as in the feature test above.
    if constexpr (std::is_same_v<Shape, SCollisionConvex>) {
        const CPolyhedronSupport adapter(&shape);
        const CThickTriangleSupport prism(&thick);
        CConvexPortalSolver solver(adapter, prism);
        ASSERT_TRUE(solver.penetration(nullptr));
        a = solver.pointA;
        b = solver.pointB;
        std::int32_t s[6];
        solver.getSimplexIndices(s[0], s[1], s[2], s[3], s[4], s[5]);
        SCollisionFeatureId want;
        meshPolyhedronSimplexFeature(want, s[0], s[1], s[2]);
        const CMeshContactList list = meshContactTestOne(shape, face);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].shapeFeature.w0, want.w0);
        EXPECT_EQ(list[0].shapeFeature.w1, want.w1);
        // A blank feature on both sides would also compare equal, so the expected one must not be
        // empty.
        EXPECT_NE(want.w0, 0u);
    } else {
        ASSERT_TRUE(penetrationWithThickTriangle(a, b, shape, thick));
    }
    const CMeshContactList list = meshContactTestOne(shape, face);
    ASSERT_EQ(list.size(), 1u);
    const SMeshContactEntry& e = list[0];
    collisionExpectSame4(e.pointShape, meshContactTestW0(a));
    collisionExpectSame4(e.pointMesh, meshContactTestW0(b));
    // Pushed out of the front now: the shape's point lies behind the face.
    EXPECT_LT(e.pointShape.y, -0.1f);
    // The first answer had its point on the far side of the face, above it. For the sphere at y =
    // -0.2 with radius 1 that is its top near 0.8, while the refined point is its bottom near
    // -1.2.
    EXPECT_GT(p.y, 0.1f);
    EXPECT_EQ(e.triangleIndex, 5u);
    EXPECT_EQ(e.vertexIds[1], 11u);
    if constexpr (!std::is_same_v<Shape, SCollisionConvex>) {
        // The other shapes leave the per-triangle test with a blank feature. Theirs is worked out
        // in reduceMeshContacts.
        EXPECT_EQ(e.shapeFeature.w0, 0u);
    }
}

TEST(CollisionMeshContactTriangle, AlongTheFaceNormalTheThickTriangleRefines) {
    const SCollisionTriangle face = meshContactTestFloorTriangle();
    // The centre lies 0.2 behind the face, which makes down the shorter way out. The box spans
    // -1.0 to 0.6, so the flat triangle pushes it down by 0.6 and not up by 1.0. The hull spans
    // -0.7 to 0.3, which gives 0.3 against 0.7.
    const Vector4 c{0.3f, -0.2f, 0.1f, 0};
    {
        SCOPED_TRACE("sphere");
        meshContactTestRefined(meshContactTestSphere(c, 1.0f), face);
    }
    {
        SCOPED_TRACE("box");
        meshContactTestRefined(meshContactTestBox(c, {1, 0.8f, 1.2f, 0}), face);
    }
    {
        SCOPED_TRACE("capsule");
        meshContactTestRefined(meshContactTestCapsule(c, {1, 0, 0, 0}, 1.0f, 1.0f), face);
    }
    {
        SCOPED_TRACE("triangle");
        meshContactTestRefined(
            collisionTestTriangle({-1, -1.2f, 0, 0}, {1, -1.2f, 0, 0}, {0, 0.8f, 0, 0}), face);
    }
    {
        SCOPED_TRACE("polyhedron");
        const CollisionTestHull hull(z64test::collisionHullCube());
        ASSERT_TRUE(hull.ok());
        meshContactTestRefined(meshContactTestHull(hull, c), face);
    }
}

// Front contacts and edge or corner touches keep the first routine's points.
template <class Shape>
void meshContactTestKept(const Shape& shape, const SCollisionTriangle& face) {
    Vector4 p, q;
    ASSERT_TRUE(meshContactTestFirst(p, q, shape, face));
    // The counterpart of the premise in meshContactTestRefined: the direction must not match the
    // normal, or the entry would be refined and its points would differ from p and q.
    ASSERT_FALSE(nearlyEqual3(face.normal(), meshContactTestUnit(p, q), kMeshContactTestEps));
    const CMeshContactList list = meshContactTestOne(shape, face);
    ASSERT_EQ(list.size(), 1u);
    collisionExpectSame4(list[0].pointShape, meshContactTestW0(p));
    collisionExpectSame4(list[0].pointMesh, meshContactTestW0(q));
    // The feature stays blank for the polyhedron too. It is filled from the refining solver, which
    // does not run on this path.
    EXPECT_EQ(list[0].shapeFeature.w0, 0u);
    EXPECT_EQ(list[0].shapeFeature.w1, 0u);
}

TEST(CollisionMeshContactTriangle, EdgeCornerAndFrontTouchesKeepTheFirstPoints) {
    // Two ways to miss the normal are covered. At an edge or corner the direction is slanted or
    // sideways: the box reaches 0.1 past the edge in z and 0.2 below the face, so it leaves along
    // z. For a shape resting on the face the direction is the exact opposite of the normal.
    const SCollisionTriangle face = meshContactTestFloorTriangle();
    const CollisionTestHull hull(z64test::collisionHullCube());
    ASSERT_TRUE(hull.ok());
    {
        SCOPED_TRACE("sphere over the edge v0-v1");
        meshContactTestKept(meshContactTestSphere({0, 0.3f, 10.5f, 0}, 0.8f), face);
    }
    {
        SCOPED_TRACE("capsule at the corner v2");
        meshContactTestKept(meshContactTestCapsule({0, 0.4f, -10.6f, 0}, {1, 0, 0, 0}, 0.5f, 0.8f),
                            face);
    }
    {
        SCOPED_TRACE("box across the edge v0-v1");
        meshContactTestKept(meshContactTestBox({0, 0.8f, 10.9f, 0}, {1, 1, 1, 0}), face);
    }
    {
        SCOPED_TRACE("sphere resting on the face");
        meshContactTestKept(meshContactTestSphere({1, 0.9f, 1, 0}, 1.0f), face);
    }
    {
        SCOPED_TRACE("cylinder resting on the face");
        meshContactTestKept(meshContactTestCylinder({1, 0.9f, 1, 0}, {0, 1, 0, 0}, 1.0f, 0.5f),
                            face);
    }
    {
        SCOPED_TRACE("polyhedron resting on the face");
        meshContactTestKept(meshContactTestHull(hull, {1, 0.45f, 1, 0}), face);
    }
}

TEST(CollisionMeshContactTriangle, ApartOrAPointOffThePlaneAddsNothing) {
    EXPECT_EQ(meshContactTestOne(meshContactTestSphere({0, 1.5f, 0, 0}, 1.0f),
                                 meshContactTestFloorTriangle())
                  .size(),
              0u);
    // Sunk near an edge of a small triangle: the prism lets it out sideways, so the solver's
    // point on the triangle lies on a side wall, below the plane.
    const SCollisionTriangle small = meshContactTestFloorTriangle(0.5f);
    // The ball's centre is 0.05 inside the edge at z = 0.5. Leaving the prism sideways takes 0.5 +
    // 0.05 = 0.55 and leaving through the face 0.5 + 0.2 = 0.7, so the side wall wins and the
    // point on the prism lies near y = -0.2.
    const SCollisionSphere sunk = meshContactTestSphere({0, -0.2f, 0.45f, 0}, 0.5f);
    Vector4 p, q;
    ASSERT_TRUE(penetrationSphereTriangle(p, q, sunk, small, nullptr));
    ASSERT_TRUE(nearlyEqual3(small.normal(), meshContactTestUnit(p, q), kMeshContactTestEps));
    SCollisionThickTriangle thick;
    // Thickness 1.0 is twice the ball's radius of 0.5, in step with the thickness used in
    // meshContactTestRefined.
    thick.set(small.vertices[0], small.vertices[1], small.vertices[2], 1.0f);
    Vector4 a, b;
    ASSERT_TRUE(penetrationWithThickTriangle(a, b, sunk, thick));
    // Shows the reason for the drop: the refined point is farther below the plane than the
    // tolerance, so it does not lie on the triangle itself and the test adds no entry.
    ASSERT_LT(planeDistance(small.plane, b), -kMeshContactTestEps);
    EXPECT_EQ(meshContactTestOne(sunk, small).size(), 0u);
}

// ------------------------------------------------------------------------- the reduction

TEST(CollisionMeshContactReduce, EmptyListIsFalseAndLeavesTheOutputAlone) {
    CMeshContactCollector<SCollisionSphere> collector;
    SCollisionMeshInstance instance;
    instance.reset();
    collector.instance = &instance;
    SCollisionContactSet out = meshContactTestSentinel();
    // False stands for "no entries at all" and leaves even the count alone. A list whose entries
    // are all dropped answers true and sets the count to 0, as the next test shows.
    EXPECT_FALSE(reduceMeshContacts(collector, out));
    meshContactTestExpectSentinel(out);
}

TEST(CollisionMeshContactReduce, EntriesInFrontOrWithCoincidentPointsGiveTrueAndCountZero) {
    CMeshContactCollector<SCollisionSphere> collector;
    SCollisionMeshInstance instance;
    instance.reset();
    collector.instance = &instance;
    const SCollisionTriangle t = meshContactTestFloorTriangle();
    const std::uint32_t ids[3] = {0, 1, 2};
    // Each entry fails for its own reason. The third has no direction at all because its points
    // coincide, so no normal could be formed from it. The fourth is slanted but its shape point
    // still lies above the face.
    collector.list.add(t, {0, 0.5f, 0, 0}, {0, 0, 0, 0}, ids, 0, {});     // in front
    collector.list.add(t, {1, 0.0005f, 1, 0}, {1, 0, 1, 0}, ids, 1, {});  // within eps
    collector.list.add(t, {2, 0, 2, 0}, {2, 0, 2, 0}, ids, 2, {});        // the same point
    collector.list.add(t, {3, 0.2f, 3.5f, 0}, {3, 0, 3, 0}, ids, 3, {});  // in front, slanted
    SCollisionContactSet out = meshContactTestSentinel();
    EXPECT_TRUE(reduceMeshContacts(collector, out));
    // The count is written although the result is empty, while slot 0 keeps its old points.
    EXPECT_EQ(out.count, 0);
    collisionExpectSame4(out.contacts[0].pointA, {7, 7, 7, 7});
}

TEST(CollisionMeshContactReduce, DeepestEntryWinsLaterOfEqualsAndComesBackInWorldSpace) {
    CMeshContactCollector<SCollisionSphere> collector;
    const CollisionTestMesh mesh(z64test::collisionMeshFloor(1, 10.0f), {}, false);
    ASSERT_TRUE(mesh.ok());
    const SCollisionMeshInstance instance = meshContactTestPlacedInstance(mesh, false);
    collector.instance = &instance;
    const SCollisionTriangle t = meshContactTestFloorTriangle();
    const std::uint32_t ids[3] = {0, 1, 2};
    // Depth is the distance between the two points and not the height under the plane. Entry 13
    // lies 3 below the face but 4 away in z, so its squared depth is 9 + 16 = 25, equal to that of
    // entry 11. The later one wins. Entry 12 has 81 but lies in front and is out.
    collector.list.add(t, {0, -2, 0, 0}, {0, 0, 0, 0}, ids, 10, {});
    collector.list.add(t, {1, -5, 1, 0}, {1, 0, 1, 0}, ids, 11, {});
    collector.list.add(t, {0, 9, 0, 0}, {0, 0, 0, 0}, ids, 12, {});     // deeper, but in front
    collector.list.add(t, {-1, -3, 1, 0}, {-1, 0, 5, 0}, ids, 13, {});  // 5 deep as well
    collector.list.add(t, {2, -1, 2, 0}, {2, 0, 2, 0}, ids, 14, {});
    SCollisionContactSet out = meshContactTestSentinel();
    ASSERT_TRUE(reduceMeshContacts(collector, out));
    ASSERT_EQ(out.count, 1);
    const SCollisionContact& c = out.contacts[0];
    collisionExpectNear4(c.pointA, meshContactTestPlaced({-1, -3, 1, 0}), 1e-5f);
    collisionExpectNear4(c.pointB, meshContactTestPlaced({-1, 0, 5, 0}), 1e-5f);
    // The normal is the unit vector from B to A taken in the world. The mesh offset (0, -3, -4)
    // has length 5 and the scale makes it 10, so its y is -6 / 10 = -0.6.
    const Vector4 n = meshContactTestUnit(c.pointA, c.pointB);
    collisionExpectNear4(c.normal, n, 1e-6f);
    EXPECT_LT(c.normal.y, 0.0f);  // against the face
    EXPECT_EQ(c.featureA.kind(), 2u);
    EXPECT_EQ(c.featureA.w1, 0u);
    // The point (-1, 0, 5) lies well inside the triangle, away from its edges and corners, so the
    // mesh side names the face by the entry's index.
    EXPECT_EQ(c.featureB.kind(), 0u);
    EXPECT_EQ(featureIdFace(c.featureB), 13u);
    // Slot 1 and beyond are not written.
    collisionExpectSame4(out.contacts[1].pointA, {7, 7, 7, 7});
}

TEST(CollisionMeshContactReduce, BoxVertexOnATriangleVertexNamesTheTrianglesFace) {
    CMeshContactCollector<SCollisionBox> collector;
    collector.shape = meshContactTestBox({0, 1, 0, 0}, {1, 1, 1, 0});
    SCollisionMeshInstance instance;
    instance.reset();
    collector.instance = &instance;
    const Vector4 corner{-1, 0, -1, 0};  // the box's (-, -, -) corner
    // The triangle's first vertex is the contact point and its plane lies at y = 0.1, so the box
    // corner is 0.1 behind the face and the entry is kept. Both sides are vertices at first, and
    // the reconciliation then turns the mesh side into its face.
    const Vector4 q{-0.9f, 0.1f, -0.9f, 0};
    const SCollisionTriangle t =
        collisionTestTriangle(q, {q.x + 3, q.y, q.z, 0}, {q.x, q.y, q.z - 3, 0});
    const std::uint32_t ids[3] = {40, 41, 42};
    collector.list.add(t, corner, q, ids, 0x0ABCDEFu, {});
    SCollisionContactSet out;
    ASSERT_TRUE(reduceMeshContacts(collector, out));
    ASSERT_EQ(out.count, 1);
    const SCollisionContact& c = out.contacts[0];
    EXPECT_EQ(c.featureA.kind(), 2u);
    // A box corner is named by the three faces that meet there, as a union of their bits.
    EXPECT_EQ(featureIdFirst(c.featureA), kBoxFaceNegX | kBoxFaceNegY | kBoxFaceNegZ);
    EXPECT_EQ(c.featureA.w0 >> 22, 0u);  // normalised
    EXPECT_EQ(c.featureB.kind(), 0u);
    EXPECT_EQ(featureIdFace(c.featureB), 0x0ABCDEFu);
}

// ------------------------------------------------------------------------- whole meshes

TEST(CollisionMeshContactQuery, EveryShapeSunkIntoAPlacedFloor) {
    // The floor y = 0 of the mesh is y = 2 in the world; every shape sinks 0.1 into it.
    const CollisionTestMesh mesh(z64test::collisionMeshFloor(4, 10.0f), {4, 3, false}, true);
    ASSERT_TRUE(mesh.ok());
    const SCollisionMeshInstance instance = meshContactTestPlacedInstance(mesh, false);
    const CollisionTestHull hull(z64test::collisionHullCube());
    ASSERT_TRUE(hull.ok());
    SCollisionBox box = meshContactTestBox({0, 0, 0, 0}, {1, 1, 0.5f, 0});
    // The quaternion turns the box about y, which leaves its height alone: it still reaches from
    // 1.9 to 3.9. The other shapes are placed with their lowest point at 1.9 too, so a single
    // check serves them all.
    box.setFromRotation({1, 2.9f, 2, 0}, {0, std::sin(0.3f), 0, std::cos(0.3f)}, {1, 1, 0.5f, 0});
    auto check = [&](const char* what, int count, const SCollisionContactSet& out) {
        SCOPED_TRACE(what);
        ASSERT_EQ(count, 1);
        ASSERT_EQ(out.count, 1);
        const SCollisionContact& c = out.contacts[0];
        // The mesh point lies on the floor at 2 and the shape's point 0.1 below it, so the normal
        // from B to A points down.
        EXPECT_NEAR(c.pointB.y, 2.0f, 1e-3f);
        EXPECT_NEAR(c.pointA.y, 1.9f, 1e-3f);
        EXPECT_EQ(c.pointA.w, 1.0f);
        EXPECT_EQ(c.pointB.w, 1.0f);
        collisionExpectNear4(c.normal, {0, -1, 0, 0}, 1e-3f);
    };
    SCollisionContactSet out;
    check("sphere",
          generateMeshContacts(out, meshContactTestSphere({1, 2.9f, 2, 0}, 1.0f), instance), out);
    EXPECT_EQ(out.contacts[0].featureA.kind(), 2u);
    // A sphere has no corners or edges to name, so the ids next to its kind are 0.
    EXPECT_EQ(out.contacts[0].featureA.w0 >> 8, 0u);
    check("box", generateMeshContacts(out, box, instance), out);
    check("capsule",
          generateMeshContacts(
              out, meshContactTestCapsule({1, 2.9f, 2, 0}, {0.6f, 0, 0.8f, 0}, 1, 1), instance),
          out);
    check("cylinder",
          generateMeshContacts(out, meshContactTestCylinder({1, 2.9f, 2, 0}, {0, 1, 0, 0}, 1, 0.7f),
                               instance),
          out);
    check("triangle",
          generateMeshContacts(
              out, collisionTestTriangle({1, 1.9f, 2, 0}, {2, 3, 2, 0}, {0, 3, 2.5f, 0}), instance),
          out);
    check("polyhedron",
          generateMeshContacts(out, meshContactTestHull(hull, {1, 2.9f, 2, 0}, 2.0f), instance),
          out);
}

TEST(CollisionMeshContactQuery, NothingTouchedAnswersZeroAndLeavesTheSetAlone) {
    const CollisionTestMesh mesh(z64test::collisionMeshFloor(4, 10.0f), {4, 3, false}, false);
    const CollisionTestMesh leaf(z64test::collisionMeshFloor(1, 10.0f), {16, 2, false}, false);
    ASSERT_TRUE(mesh.ok() && leaf.ok());
    // The two checks make sure that both ways into the tree are taken: a root that is itself a
    // leaf and a root with children. If the options or the builder change, they fail before the
    // test loses its point.
    ASSERT_TRUE(leaf.data()->rootNode()->isLeaf());
    ASSERT_FALSE(mesh.data()->rootNode()->isLeaf());
    for (const CollisionTestMesh* m : {&mesh, &leaf}) {
        SCollisionContactSet out = meshContactTestSentinel();
        EXPECT_EQ(
            generateMeshContacts(out, meshContactTestSphere({0, 3, 0, 0}, 1.0f), m->instance()), 0);
        meshContactTestExpectSentinel(out);
    }
}

TEST(CollisionMeshContactQuery, ASunkShapeIsPushedBackOutThroughTheFace) {
    // The centre lies 0.5 below a floor face: the triangle alone would push the sphere down,
    // the thick triangle pushes it up through the face.
    const CollisionTestMesh mesh(z64test::collisionMeshFloor(4, 10.0f), {4, 3, false}, true);
    ASSERT_TRUE(mesh.ok());
    const SCollisionMeshInstance instance = meshContactTestPlacedInstance(mesh, false);
    // World radius 2 is radius 1 in the mesh frame, so the ball's lowest point is at mesh height
    // -0.5 - 1 = -1.5. The placed centre carries w 1, which is cleared before it goes into the
    // shape.
    const SCollisionSphere sunk = meshContactTestSphere(
        meshContactTestW0(meshContactTestPlaced({2.5f, -0.5f, 1.5f, 0})), 2.0f);
    SCollisionContactSet out;
    ASSERT_EQ(generateMeshContacts(out, sunk, instance), 1);
    const SCollisionContact& c = out.contacts[0];
    collisionExpectNear4(c.pointA, meshContactTestPlaced({2.5f, -1.5f, 1.5f, 0}), 2e-3f);
    collisionExpectNear4(c.pointB, meshContactTestPlaced({2.5f, 0, 1.5f, 0}), 2e-3f);
    collisionExpectNear4(c.normal, {0, -1, 0, 0}, 1e-3f);
    // Flipped, the floor faces down: a sphere sunk into it from above is pushed back up.
    SCollisionContactSet flipped;
    ASSERT_EQ(generateMeshContacts(flipped, meshContactTestSphere({2.5f, 0.5f, 1.5f, 0}, 1.0f),
                                   mesh.instance(true)),
              1);
    // With the face turned to -y the case is mirrored: the shape's point is the top of the ball,
    // 0.5 + 1 = 1.5, and the normal is +y.
    collisionExpectNear4(flipped.contacts[0].pointA, {2.5f, 1.5f, 1.5f, 1}, 2e-3f);
    collisionExpectNear4(flipped.contacts[0].normal, {0, 1, 0, 0}, 1e-3f);
}

TEST(CollisionMeshContactQuery, FlippedInstanceNamesEachVertexByItsOwnId) {
    // One triangle, stored (0, 1, 2) facing +y; flipped it faces -y with v1, v2 exchanged.
    z64test::CollisionMeshSource source;
    source.vertices = {{0, 0, 0}, {4, 0, 0}, {0, 0, -4}};
    source.triangles = {{0, 1, 2}};
    const CollisionTestMesh mesh(source, {}, false);
    ASSERT_TRUE(mesh.ok());
    struct Case {
        bool flip;
        Vector4 centre;
        std::uint32_t id;
    };
    // Each ball sits outside one corner of the triangle and reaches it: the one near vertex 2 is
    // 0.52 away and the one near vertex 1 is 0.45, against a radius of 0.6. The flipped cases
    // mirror y so that the ball stays in front of the turned face.
    const Case cases[] = {
        {false, {-0.3f, 0.3f, -4.3f, 0}, 2},
        {true, {-0.3f, -0.3f, -4.3f, 0}, 2},
        {false, {4.3f, 0.3f, 0.15f, 0}, 1},
        {true, {4.3f, -0.3f, 0.15f, 0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flip " << c.flip << " vertex " << c.id);
        SCollisionContactSet out;
        ASSERT_EQ(
            generateMeshContacts(out, meshContactTestSphere(c.centre, 0.6f), mesh.instance(c.flip)),
            1);
        EXPECT_EQ(out.contacts[0].featureB.kind(), 2u);
        // A flip exchanges the second and third corners, and the ids have to be exchanged with
        // them. If they stayed behind, the flipped cases would report 1 for 2 and 2 for 1. The
        // position of the source vertex below confirms the id independently.
        EXPECT_EQ(featureIdFirst(out.contacts[0].featureB), c.id);
        const auto& v = source.vertices[c.id];
        collisionExpectNear4(out.contacts[0].pointB, {v[0], v[1], v[2], 1}, 1e-6f);
    }
}

// Random shapes of one variant around the origin; grow scales its size about its centre.
struct MeshContactTestShapes {
    const CollisionTestHull* hull = nullptr;
    float extent = 3.0f;
    // Centres at most extent and at least minRadius from the origin; lowerHalf keeps them at
    // y <= 0.
    float minRadius = 0.0f;
    bool lowerHalf = false;

    static Vector4 axis(std::mt19937& rng) {
        std::uniform_real_distribution<float> u(-1.0f, 1.0f);
        for (;;) {
            const Vector4 a{u(rng), u(rng), u(rng), 0};
            const float l = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
            // Points outside the unit ball are thrown away so that the directions don't crowd
            // towards the cube's corners. Very short vectors go too, since dividing by a tiny
            // length loses precision.
            if (l > 0.2f && l <= 1.0f) return {a.x / l, a.y / l, a.z / l, 0};
        }
    }
    Vector4 point(std::mt19937& rng) const {
        std::uniform_real_distribution<float> u(-extent, extent);
        for (;;) {
            Vector4 p{u(rng), u(rng), u(rng), 0};
            if (lowerHalf) p.y = -std::fabs(p.y);
            const float r2 = p.x * p.x + p.y * p.y + p.z * p.z;
            // Draws again until the point falls in the shell, so minRadius must be clearly below
            // extent: a thin shell takes many draws and an empty one would never end.
            if (r2 >= minRadius * minRadius && r2 <= extent * extent) return p;
        }
    }
    static float size(std::mt19937& rng) {
        return std::uniform_real_distribution<float>(0.2f, 1.5f)(rng);
    }
    void make(SCollisionSphere& s, std::mt19937& rng) const {
        s = meshContactTestSphere(point(rng), size(rng));
    }
    void make(SCollisionBox& s, std::mt19937& rng) const {
        const Vector4 a = axis(rng), c = point(rng);
        const Vector4 h{size(rng), size(rng), size(rng), 0};
        // The axis is a unit vector, so 0.6 * 0.6 + 0.8 * 0.8 = 1 makes this a unit quaternion.
        s.setFromRotation(c, {a.x * 0.6f, a.y * 0.6f, a.z * 0.6f, 0.8f}, h);
    }
    void make(SCollisionCapsule& s, std::mt19937& rng) const {
        const Vector4 c = point(rng), a = axis(rng);
        // Drawn in a statement of its own, so that the half length takes the earlier random number
        // and the radius the next. As two arguments of one call the order would be up to the
        // compiler, and a seed could give different shapes.
        const float h = size(rng);
        s.set(c, a, h, size(rng));
    }
    void make(SCollisionCylinder& s, std::mt19937& rng) const {
        const Vector4 c = point(rng), a = axis(rng);
        const float h = size(rng);
        s.set(c, a, h, size(rng));
    }
    void make(SCollisionTriangle& s, std::mt19937& rng) const {
        const Vector4 c = point(rng);
        std::uniform_real_distribution<float> u(-1.5f, 1.5f);
        Vector4 v[3];
        for (Vector4& p : v) p = {c.x + u(rng), c.y + u(rng), c.z + u(rng), 0};
        s.setFromPoints(v[0], v[1], v[2]);
    }
    void make(SCollisionConvex& s, std::mt19937& rng) const {
        const Vector4 a = axis(rng), c = point(rng);
        // Needs the hull pointer to be set; the other variants do not use it.
        s = hull->shape();
        s.setOrientation({a.x * 0.6f, a.y * 0.6f, a.z * 0.6f, 0.8f});
        // The cube hull has half extent 0.5, so a factor of twice the size gives a half extent
        // from 0.2 to 1.5, like the sizes of the other shapes.
        const float k = 2.0f * size(rng);
        s.scaleBy({k, k, k, 0});
        s.setCentre({c.x, c.y, c.z, 1});
        s.computeBounds(s.worldBounds);
    }
    static SCollisionSphere grow(SCollisionSphere s, float f) {
        s.radius *= f;
        return s;
    }
    static SCollisionBox grow(SCollisionBox s, float f) {
        s.halfExtents = {s.halfExtents.x * f, s.halfExtents.y * f, s.halfExtents.z * f, 0};
        return s;
    }
    static SCollisionCapsule grow(SCollisionCapsule s, float f) {
        s.radius *= f;
        s.halfLength *= f;
        return s;
    }
    static SCollisionCylinder grow(SCollisionCylinder s, float f) {
        s.radius *= f;
        s.halfHeight *= f;
        return s;
    }
    static SCollisionTriangle grow(SCollisionTriangle s, float f) {
        const Vector4 k = s.centroid();
        for (Vector4& v : s.vertices)
            v = {k.x + (v.x - k.x) * f, k.y + (v.y - k.y) * f, k.z + (v.z - k.z) * f, 0};
        // The vertices were moved directly, so the stored plane is computed again from them.
        s.computePlane();
        return s;
    }
    static SCollisionConvex grow(SCollisionConvex s, float f) {
        s.scaleBy({f, f, f, 0});
        s.computeBounds(s.worldBounds);
        return s;
    }
};

// A shape counts as away from touching when 2 % more and 2 % less of it give one answer.
template <class Shape>
bool meshContactTestClear(const Shape& s, const SCollisionMeshInstance& instance) {
    // Near the touching point, rounding can decide the overlap and contact tests differently. A
    // sphere of radius 1 is tried with 1.02 and 0.98: if one overlaps and the other does not, the
    // surface lies within that margin and the shape is not used.
    return overlapsMesh(MeshContactTestShapes::grow(s, 1.02f), instance) ==
           overlapsMesh(MeshContactTestShapes::grow(s, 0.98f), instance);
}

// Inside a convex room every solid shape stands in front of every face, so a contact exists
// exactly when the shape overlaps the mesh. A flat triangle crossing a face may have its
// deepest points facing out of the face, which the reduction drops: for it a contact still
// implies an overlap.
template <class Shape>
void meshContactTestAgree(const Shape& s, const SCollisionMeshInstance& instance, int& touching,
                          int& apart) {
    // Shapes that are too close to call count as neither touching nor apart, so the totals can be
    // lower than the number of shapes drawn.
    if (!meshContactTestClear(s, instance)) return;
    const bool overlap = overlapsMesh(s, instance);
    SCollisionContactSet out;
    const int n = generateMeshContacts(out, s, instance);
    if constexpr (std::is_same_v<Shape, SCollisionTriangle>) {
        if (n == 1) {
            EXPECT_TRUE(overlap);
        }
    } else {
        EXPECT_EQ(n, overlap ? 1 : 0);
    }
    (overlap ? touching : apart) += 1;
}

template <class Shape>
void meshContactTestAgreement(const MeshContactTestShapes& shapes,
                              const SCollisionMeshInstance& instance, std::uint32_t seed) {
    std::mt19937 rng(seed);
    int touching = 0, apart = 0;
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        Shape s;
        shapes.make(s, rng);
        meshContactTestAgree(s, instance, touching, apart);
    }
    // Keeps the comparison from passing on nothing. Skipped shapes are not counted, so at least
    // six clear cases of each answer must remain among the 40.
    EXPECT_GT(touching, 5);
    EXPECT_GT(apart, 5);
}

template <class Run>
void meshContactTestEveryShape(Run&& run) {
    // The objects passed on serve as type tags: the callers read the type with decltype and build
    // their own shapes.
    run(SCollisionSphere{}, "sphere");
    run(SCollisionBox{}, "box");
    run(SCollisionCapsule{}, "capsule");
    run(SCollisionCylinder{}, "cylinder");
    run(SCollisionTriangle{}, "triangle");
    run(SCollisionConvex{}, "polyhedron");
}

TEST(CollisionMeshContactQuery, AgreesWithOverlapInsideABowl) {
    const CollisionTestMesh bowl(z64test::collisionMeshBowl(6, 12, 5.0f), {4, 3, false}, true);
    const CollisionTestHull hull(z64test::collisionHullCube());
    ASSERT_TRUE(bowl.ok() && hull.ok());
    // Centres lie 3 to 4.5 from the origin in the lower half. With sizes between 0.2 and 1.5, some
    // shapes reach the bowl and others stay clear, which the counts at the end need.
    const MeshContactTestShapes shapes{&hull, 4.5f, 3.0f, true};
    meshContactTestEveryShape([&](auto tag, const char* what) {
        SCOPED_TRACE(what);
        meshContactTestAgreement<decltype(tag)>(shapes, bowl.instance(), 7);
    });
}

TEST(CollisionMeshContactQuery, AgreesWithOverlapInsideAPlacedRoom) {
    const CollisionTestMesh room(z64test::collisionMeshBoxRoom(2.5f), {2, 2, false}, false);
    const CollisionTestHull hull(z64test::collisionHullCube());
    ASSERT_TRUE(room.ok() && hull.ok());
    // The room spans [-5, 5] placed around (1, 2, 3).
    const MeshContactTestShapes shapes{&hull, 4.8f, 3.5f};
    const SCollisionMeshInstance instance = meshContactTestPlacedInstance(room, false);
    meshContactTestEveryShape([&](auto tag, const char* what) {
        SCOPED_TRACE(what);
        using Shape = decltype(tag);
        std::mt19937 rng(11);
        int touching = 0, apart = 0;
        for (int i = 0; i < 40; ++i) {
            Shape s;
            shapes.make(s, rng);
            // Moved to the room's centre in the world.
            if constexpr (std::is_same_v<Shape, SCollisionTriangle>) {
                // How a shape moves depends on its type: a triangle shifts its corners, a hull
                // also needs new bounds, and the remaining shapes have a plain centre. The offset
                // is the translation of the placement.
                s.translate({1, 2, 3, 0});
            } else if constexpr (std::is_same_v<Shape, SCollisionConvex>) {
                const Vector4 c = s.centre();
                s.setCentre({c.x + 1, c.y + 2, c.z + 3, 1});
                s.computeBounds(s.worldBounds);
            } else {
                s.centre = {s.centre.x + 1, s.centre.y + 2, s.centre.z + 3, 0};
            }
            SCOPED_TRACE(i);
            meshContactTestAgree(s, instance, touching, apart);
        }
        EXPECT_GT(touching, 5);
        EXPECT_GT(apart, 5);
    });
}

// The shape as the query moves it, with the w of its vectors cleared.
template <class Shape>
Shape meshContactTestInMesh(const SMeshQueryFrame& frame, const Shape& s) {
    Shape m = frame.toMesh(s);
    // Each branch clears the vectors its own type has. Triangles and hulls match none of them and
    // are used just as toMesh returns them.
    if constexpr (std::is_same_v<Shape, SCollisionBox>) {
        m.centre.w = 0;
        for (Vector4& a : m.axes) a.w = 0;
        m.halfExtents.w = 0;
    } else if constexpr (std::is_same_v<Shape, SCollisionCapsule> ||
                         std::is_same_v<Shape, SCollisionCylinder>) {
        m.centre.w = 0;
        m.axis.w = 0;
    } else if constexpr (std::is_same_v<Shape, SCollisionSphere>) {
        m.centre.w = 0;
    }
    return m;
}

// Every triangle in index order, without the tree, through the same per-triangle test.
template <class Shape>
int meshContactTestBruteForce(SCollisionContactSet& out, const Shape& s,
                              const SCollisionMeshInstance& instance) {
    const SMeshQueryFrame frame(instance);
    CMeshContactCollector<Shape> collector{meshContactTestInMesh(frame, s), {}, &instance};
    // The leaf points into the collector, so the collector must stay where it is until the loop is
    // done. The reach is taken from the shape in the mesh frame, the frame in which the triangles
    // are tested.
    SMeshContactLeaf<Shape> leaf{&collector.shape, &collector.list,
                                 meshQueryReach(collector.shape)};
    const bool flip = instance.flipWinding != 0;
    const CCollisionMeshData& data = *instance.meshData;
    for (std::uint32_t t = 0; t < data.triangleCount(); ++t) {
        SCollisionTriangle triangle;
        data.leafTriangle(triangle, t, flip);
        const std::uint16_t* stored = data.triangleIndices(t);
        // A flipped triangle comes with its second and third corners exchanged, so the ids are
        // exchanged in the same way. Otherwise vertex and edge features would name the wrong
        // corners.
        const std::uint16_t ids[3] = {stored[0], flip ? stored[2] : stored[1],
                                      flip ? stored[1] : stored[2]};
        // The index t becomes the entry's triangle index and so ends up in face features. The
        // order of the calls matters between equally deep entries, of which the later one wins.
        meshTriangleContactTest(leaf, triangle, ids, t);
    }
    // Turned into the form generateMeshContacts answers with, so the two results can be compared
    // directly: an empty list gives 0 and so does a list whose entries were all dropped.
    return reduceMeshContacts(collector, out) ? out.count : 0;
}

TEST(CollisionMeshContactQuery, RandomSoupsMatchTheBruteForcePassAndImplyOverlap) {
    const CollisionTestHull hull(z64test::collisionHullCube());
    ASSERT_TRUE(hull.ok());
    const MeshContactTestShapes shapes{&hull, 4.0f};
    for (std::uint32_t seed : {21u, 22u, 23u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        const CollisionTestMesh mesh(z64test::collisionMeshSoup(seed, 40, 4.0f, 2.0f),
                                     z64test::collisionMeshSoupOptions(seed), seed == 22);
        ASSERT_TRUE(mesh.ok());
        // The seeds also choose the instance: 21 is plain, 22 flipped, 23 placed and flipped. A
        // failure under one seed therefore hints at the winding or at the change of frame.
        const SCollisionMeshInstance instance =
            seed == 23 ? meshContactTestPlacedInstance(mesh, true) : mesh.instance(seed == 22);
        meshContactTestEveryShape([&](auto tag, const char* what) {
            SCOPED_TRACE(what);
            using Shape = decltype(tag);
            std::mt19937 rng(seed * 7);
            int contacts = 0;
            for (int i = 0; i < 25; ++i) {
                Shape s;
                shapes.make(s, rng);
                // The placed mesh is twice as large in the world, so the shapes are doubled to
                // keep their size in proportion. Their centres stay near the origin.
                if (seed == 23) s = MeshContactTestShapes::grow(s, 2.0f);
                SCollisionContactSet got, want;
                const int n = generateMeshContacts(got, s, instance);
                ASSERT_EQ(n, meshContactTestBruteForce(want, s, instance)) << i;
                if (n == 0) continue;
                ++contacts;
                // Checked for contacts alone. The reverse does not hold in a soup: a shape may
                // overlap a triangle whose entry the reduction drops for facing the wrong way.
                EXPECT_TRUE(overlapsMesh(s, instance)) << i;
                const SCollisionContact& a = got.contacts[0];
                const SCollisionContact& b = want.contacts[0];
                // Both passes run the same per-triangle test and reduction, so the chosen contact
                // must be identical and no tolerance is allowed. A difference points at the walk
                // through the tree, such as a triangle it missed.
                collisionExpectSame4(a.pointA, b.pointA);
                collisionExpectSame4(a.pointB, b.pointB);
                collisionExpectSame4(a.normal, b.normal);
                EXPECT_EQ(a.featureA.w0, b.featureA.w0);
                EXPECT_EQ(a.featureB.w0, b.featureB.w0);
                EXPECT_EQ(a.featureB.w1, b.featureB.w1);
            }
            // At least three of the 25 shapes must give a contact, or the comparisons above would
            // have had too little to compare.
            EXPECT_GT(contacts, 2);
        });
    }
}

}  // namespace
}  // namespace mgfx
