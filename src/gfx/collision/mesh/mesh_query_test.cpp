// Tests of the mesh query frame, the leaf visit, the reach per shape and the two tree walks.
#include "gfx/collision/mesh/mesh_query.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "gfx/collision/collision_test_expect.h"
#include "gfx/collision/convex/collision_convex.h"
#include "gfx/collision/convex/collision_hull_test_support.h"
#include "gfx/collision/mesh/collision_mesh_test_support.h"
#include "gfx/collision/pair/box_triangle.h"
#include "gfx/collision/pair/capsule_pair.h"
#include "gfx/collision/pair/sphere_pair.h"
#include "testing/collision_mesh_writer.h"

namespace mgfx {
namespace {

// One call of a leaf step, kept by value. visitMeshLeaf refills a single local triangle for each
// step and hands it out by reference, so a stored pointer or reference would show later triangles
// and then dangle. The three stored indices are copied out for the same reason of independence
// from the mesh block.
struct MeshQueryVisit {
    SCollisionTriangle triangle;
    std::array<std::uint16_t, 3> triple{};
    std::uint32_t index = 0;
};

// The step answers false each time, so the visit is never cut short and the result holds
// leaf.triangleCount entries in stored order. The tests compare entry i of two such lists directly
// and rely on that order.
std::vector<MeshQueryVisit> meshQueryCollectLeaf(const CCollisionMeshData& data,
                                                 const SCollisionMeshNode& leaf, bool flip) {
    std::vector<MeshQueryVisit> out;
    visitMeshLeaf(data, leaf, flip,
                  [&](const SCollisionTriangle& t, const std::uint16_t* triple, std::uint32_t i) {
                      out.push_back({t, {triple[0], triple[1], triple[2]}, i});
                      return false;
                  });
    return out;
}

// Every triangle of every leaf, in walk order, through a shape that reaches everything.
std::vector<MeshQueryVisit> meshQueryCollectAll(const SCollisionMeshInstance& instance) {
    // A million units of radius makes the sphere overlap every inner node of these small meshes,
    // so the walk's node tests prune nothing. Leaf children are visited without a test anyway.
    SCollisionSphere everything;
    everything.centre = {0, 0, 0, 0};
    everything.radius = 1.0e6f;
    std::vector<MeshQueryVisit> out;
    // With stopOnHit false the leaf answers are ignored and the walk's own result is always false,
    // so it is dropped here. The flip passed to the leaf is the one the walk read from the
    // instance, which lets the callers check that the winding byte reaches the triangles.
    walkMeshFromRoot(instance, everything, false, [&](const SCollisionMeshNode& leaf, bool flip) {
        for (const MeshQueryVisit& v : meshQueryCollectLeaf(*instance.meshData, leaf, flip))
            out.push_back(v);
        return false;
    });
    return out;
}

// Negating w along with the normal leaves the same set of points on the plane and turns its facing
// round: (0, 1, 0, -1) and (0, -1, 0, 1) both hold y = 1.
Vector4 meshQueryNegated(const Vector4& v) { return {-v.x, -v.y, -v.z, -v.w}; }

// Ignores w, as the descent's own distance does, so points with w 0 and w 1 can be compared. The
// terms are summed in the same order as there.
float meshQueryDistanceSquared(const Vector4& a, const Vector4& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// Scale 2, a turn of 0.7 about y, translation (1, 2, 3), written out by hand.
constexpr float kMeshQueryTurn = 0.7f;
// Points are row vectors multiplied from the left, so the rows are the images of the axes and the
// translation sits in the last four entries. For example (0, 0, 1) goes to (2s + 1, 2, 2c + 3).
Matrix4 meshQueryPlacement() {
    const float c = std::cos(kMeshQueryTurn), s = std::sin(kMeshQueryTurn);
    return Matrix4{{2 * c, 0, -2 * s, 0, 0, 2, 0, 0, 2 * s, 0, 2 * c, 0, 1, 2, 3, 1}};
}
// p x meshQueryPlacement(), also by hand.
Vector4 meshQueryPlaced(const Vector4& p) {
    // Written without the matrix code on purpose of independence: a mistake in the inverse or the
    // multiply cannot cancel itself out here. p.w is not read, so the translation is added even to
    // centres that carry w 0.
    const float c = std::cos(kMeshQueryTurn), s = std::sin(kMeshQueryTurn);
    return {2 * (c * p.x + s * p.z) + 1, 2 * p.y + 2, 2 * (-s * p.x + c * p.z) + 3, 1};
}
// A direction turned by the placement's rotation only.
Vector4 meshQueryTurned(const Vector4& d) {
    // Leaves out both the scale of 2 and the translation. A mesh-frame axis that was not
    // renormalised would have length 0.5 and fail the comparison with its unit world axis.
    const float c = std::cos(kMeshQueryTurn), s = std::sin(kMeshQueryTurn);
    return {c * d.x + s * d.z, d.y, -s * d.x + c * d.z, 0};
}

// The matrix already contains the factor 2, and the scale field is set to agree with it. The two
// have to be changed together.
SCollisionMeshInstance meshQueryPlacedInstance(const CollisionTestMesh& mesh, bool flip) {
    SCollisionMeshInstance instance = mesh.instance(flip);
    instance.matrix = meshQueryPlacement();
    instance.scale = 2.0f;
    return instance;
}

// The options not named here keep their defaults. A leaf size of 16 turns 12 triangles into a lone
// leaf root, while 4 gives 40 triangles an inner root; the tests that depend on the root's kind
// assert it first.
z64test::CollisionMeshBlockOptions meshQueryOptions(std::uint32_t leafSize,
                                                    std::uint32_t children) {
    z64test::CollisionMeshBlockOptions options;
    options.leafSize = leafSize;
    options.children = children;
    return options;
}

// ---------------------------------------------------------------- the frame and the leaf visit

TEST(CollisionMeshQueryFrame, FlippedLeafVisitsReversedTrianglesWithNegatedPlanes) {
    // Twelve triangles under a leaf size of 16 fit in one leaf, so the root can be handed straight
    // to the leaf visit with no walk in between.
    const z64test::CollisionMeshSource source = z64test::collisionMeshSoup(11, 12, 4.0f, 1.0f);
    // The visit has two sources for a plane: the stored table, negated on a flip, and a
    // computation from the three points. Both must follow the same rules, so every check runs once
    // for each source.
    for (bool planes : {true, false}) {
        SCOPED_TRACE(planes ? "plane table" : "no plane table");
        CollisionTestMesh mesh(source, meshQueryOptions(16, 2), planes);
        ASSERT_TRUE(mesh.ok());
        ASSERT_EQ(mesh.data()->hasPlanes(), planes);
        const SCollisionMeshNode& root = *mesh.data()->rootNode();
        ASSERT_TRUE(root.isLeaf());
        const std::vector<MeshQueryVisit> plain = meshQueryCollectLeaf(*mesh.data(), root, false);
        const std::vector<MeshQueryVisit> flipped = meshQueryCollectLeaf(*mesh.data(), root, true);
        ASSERT_EQ(plain.size(), 12u);
        ASSERT_EQ(flipped.size(), 12u);
        for (std::uint32_t i = 0; i < 12; ++i) {
            const MeshQueryVisit& a = plain[i];
            const MeshQueryVisit& b = flipped[i];
            // The index given to the step counts over the whole mesh, not within the leaf: it is
            // the leaf's first triangle plus i. It stays the same under a flip, so it can be used
            // to look the triangle up again.
            const std::uint32_t t = static_cast<std::uint32_t>(root.firstTriangle) + i;
            EXPECT_EQ(a.index, t);
            EXPECT_EQ(b.index, t);
            // The stored triple in stored order, also under the flip.
            const std::uint16_t* stored = mesh.data()->triangleIndices(t);
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(a.triple[k], stored[k]);
                EXPECT_EQ(b.triple[k], stored[k]);
                // Each corner must be the source vertex that the triple names, with w set to 0.
                // This ties corner k to index k for the plain winding.
                const auto& v = source.vertices[a.triple[k]];
                collisionExpectSame4(a.triangle.vertices[k], {v[0], v[1], v[2], 0.0f});
            }
            // A flip keeps corner 0 and swaps corners 1 and 2, while the triple above stays in
            // stored order. Under a flip, corner 1 therefore belongs to index 2 and corner 2 to
            // index 1; code that pairs corners with indices has to make that swap itself.
            collisionExpectSame4(b.triangle.vertices[0], a.triangle.vertices[0]);
            collisionExpectSame4(b.triangle.vertices[1], a.triangle.vertices[2]);
            collisionExpectSame4(b.triangle.vertices[2], a.triangle.vertices[1]);
            collisionExpectSame4(b.triangle.plane, meshQueryNegated(a.triangle.plane));
            // The unflipped plane faces along (v1 - v0) x (v2 - v0) and holds v0.
            const Vector4* v = a.triangle.vertices;
            // The edge vectors start at v0, so their cross product points to the side from which
            // the corners run counter-clockwise. For v0 (0,0,0), v1 (0,0,1), v2 (1,0,0) it gives
            // (0, 1, 0).
            const Vector4 e1{v[1].x - v[0].x, v[1].y - v[0].y, v[1].z - v[0].z, 0};
            const Vector4 e2{v[2].x - v[0].x, v[2].y - v[0].y, v[2].z - v[0].z, 0};
            const Vector4 n{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z,
                            e1.x * e2.y - e1.y * e2.x, 0};
            const Vector4& p = a.triangle.plane;
            // A positive dot product settles the facing alone; the cross product is not unit
            // length, so no size is compared. The next check fixes the sign convention of w: it is
            // added, so w equals minus the normal dotted with a point of the plane.
            EXPECT_GT(n.x * p.x + n.y * p.y + n.z * p.z, 0.0f);
            EXPECT_NEAR(p.x * v[0].x + p.y * v[0].y + p.z * v[0].z + p.w, 0.0f, 1e-5f);
        }
    }
}

// Ninety triangles do not fit a leaf size of 5, so this also takes the visit through inner nodes.
// Both meshes are built from the same source with the same options and differ only in the plane
// table, which is why entry i of one list can be set against entry i of the other.
TEST(CollisionMeshQueryFrame, PlaneTableAndComputedPlanesGiveTheSameTriangles) {
    const z64test::CollisionMeshSource source = z64test::collisionMeshSoup(5, 90, 6.0f, 1.5f);
    CollisionTestMesh withTable(source, meshQueryOptions(5, 3), true);
    CollisionTestMesh without(source, meshQueryOptions(5, 3), false);
    ASSERT_TRUE(withTable.ok() && without.ok());
    ASSERT_TRUE(withTable.data()->hasPlanes());
    ASSERT_FALSE(without.data()->hasPlanes());
    for (bool flip : {false, true}) {
        SCOPED_TRACE(flip ? "flipped" : "plain");
        // The temporary instance lives until the end of the full expression, which covers the
        // whole walk. That would not do for a SMeshQueryFrame, which keeps a pointer to its
        // instance.
        const std::vector<MeshQueryVisit> a = meshQueryCollectAll(withTable.instance(flip));
        const std::vector<MeshQueryVisit> b = meshQueryCollectAll(without.instance(flip));
        ASSERT_EQ(a.size(), 90u);
        ASSERT_EQ(b.size(), 90u);
        for (std::size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].index, b[i].index);
            EXPECT_EQ(a[i].triple, b[i].triple);
            for (int k = 0; k < 3; ++k)
                collisionExpectSame4(a[i].triangle.vertices[k], b[i].triangle.vertices[k]);
            // Planes get a tolerance, vertices none: the vertices come from the same data in both
            // meshes, whereas a table entry and a plane worked out from the points may differ by
            // rounding.
            collisionExpectNear4(a[i].triangle.plane, b[i].triangle.plane, 1e-5f);
        }
    }
}

// Fixes who does the node test. A leaf root reaches the leaf step even when the shape is far away,
// so a leaf step must cope with triangles nowhere near the shape; an inner root is tested before
// anything below it is touched.
TEST(CollisionMeshQueryFrame, RootLeafIsVisitedWithoutNodeTest) {
    SCollisionSphere far;
    far.centre = {1000, 1000, 1000, 0};
    far.radius = 1.0f;
    CollisionTestMesh leafRoot(z64test::collisionMeshSoup(2, 6, 3.0f, 1.0f),
                               meshQueryOptions(16, 2), false);
    CollisionTestMesh innerRoot(z64test::collisionMeshSoup(2, 40, 3.0f, 1.0f),
                                meshQueryOptions(4, 2), false);
    ASSERT_TRUE(leafRoot.ok() && innerRoot.ok());
    ASSERT_TRUE(leafRoot.data()->rootNode()->isLeaf());
    ASSERT_FALSE(innerRoot.data()->rootNode()->isLeaf());

    for (bool flip : {false, true}) {
        std::vector<const SCollisionMeshNode*> seen;
        std::vector<bool> flips;
        // Makes a leaf step with a chosen answer. The answer is captured by value because it is a
        // parameter of the outer lambda and is gone once that returns; the two lists outlive the
        // step and are captured by reference.
        const auto counting = [&](bool answer) {
            return [&, answer](const SCollisionMeshNode& leaf, bool leafFlip) {
                seen.push_back(&leaf);
                flips.push_back(leafFlip);
                return answer;
            };
        };
        // The three calls cover the result rule: true comes back only when stopOnHit is set and
        // the leaf answered true. A true answer without stopOnHit, or a false one with it, gives
        // false. Each call still visits the leaf once, hence three entries.
        EXPECT_FALSE(walkMeshFromRoot(leafRoot.instance(flip), far, false, counting(true)));
        EXPECT_TRUE(walkMeshFromRoot(leafRoot.instance(flip), far, true, counting(true)));
        EXPECT_FALSE(walkMeshFromRoot(leafRoot.instance(flip), far, true, counting(false)));
        ASSERT_EQ(seen.size(), 3u);
        for (std::size_t i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(seen[i], leafRoot.data()->rootNode());
            EXPECT_EQ(flips[i], flip);
        }
        // An inner root is node-tested first: the far shape reaches nothing.
        seen.clear();
        // The step would answer true if it were reached, so a false result together with an empty
        // list shows that the root's bounds stopped the walk.
        EXPECT_FALSE(walkMeshFromRoot(innerRoot.instance(flip), far, true, counting(true)));
        EXPECT_TRUE(seen.empty());
    }

    // The descent's front: a leaf root goes to the leaf at once.
    int calls = 0;
    SMeshClosestCandidate out;
    // A marker value that the leaf steps below never write. It has to survive the first call,
    // because a descent that meets an overlap must leave the caller's candidate as it was.
    out.distanceSquared = 42.0f;
    EXPECT_FALSE(findClosestInMesh(out, leafRoot.instance(), far,
                                   [&](const SCollisionMeshNode&, SMeshClosestCandidate& c) {
                                       ++calls;
                                       // For a leaf root no node distance is computed, so the
                                       // candidate arrives at the far value. Below an inner node
                                       // it arrives holding the distance to the leaf's box
                                       // instead.
                                       EXPECT_EQ(c.distanceSquared, kMeshQueryFar);
                                       return true;
                                   }));
    EXPECT_EQ(out.distanceSquared, 42.0f);
    EXPECT_TRUE(findClosestInMesh(out, leafRoot.instance(), far,
                                  [&](const SCollisionMeshNode& leaf, SMeshClosestCandidate& c) {
                                      ++calls;
                                      EXPECT_EQ(&leaf, leafRoot.data()->rootNode());
                                      // The step reports through the candidate it is given;
                                      // answering false then makes the descent copy that candidate
                                      // to the caller.
                                      c.distanceSquared = 7.0f;
                                      c.pointMesh = {1, 2, 3, 0};
                                      return false;
                                  }));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(out.distanceSquared, 7.0f);
    collisionExpectSame4(out.pointMesh, {1, 2, 3, 0});
}

TEST(CollisionMeshQueryFrame, PolyhedronKeepsStoredBoundsAndOnlyItsMatrixChanges) {
    CollisionTestHull cube(z64test::collisionHullCube());
    ASSERT_TRUE(cube.ok());
    // The hull gets its own turn of 0.3 about x and an offset, unlike the instance's turn about y.
    // The order of the matrix product matters for such a pair, so a product taken the wrong way
    // round would show below.
    const float c = std::cos(0.3f), s = std::sin(0.3f);
    const Matrix4 placement{{1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 4, -1, 2, 1}};
    SCollisionConvex hull = cube.placed(placement, 1.0f);
    // Stored bounds unlike the hull's own: they must travel as stored.
    hull.worldBounds.max = {9, 8, 7, 0};
    // The half extents of these bounds are (9+1)/2 = 5, (8+2)/2 = 5 and (7+5)/2 = 6, so the reach
    // is 6. The box is off centre, so reading a corner instead of the half extent would give 9.
    hull.worldBounds.min = {-1, -2, -5, 0};

    CollisionTestMesh mesh(z64test::collisionMeshFloor(2, 3.0f), meshQueryOptions(4, 2), false);
    ASSERT_TRUE(mesh.ok());
    // The frame points at the instance: it must outlive the frame.
    const SCollisionMeshInstance placed = meshQueryPlacedInstance(mesh, false);
    const SMeshQueryFrame frame(placed);
    const SCollisionConvex moved = frame.toMesh(hull);
    // The bounds are not taken along into the mesh frame: the moved copy has a mesh-frame matrix
    // but still its world-space bounds. Its reach therefore stays 6 although the instance scale of
    // 2 halves the lengths of the other shapes.
    collisionExpectSame4(moved.worldBounds.max, hull.worldBounds.max);
    collisionExpectSame4(moved.worldBounds.min, hull.worldBounds.min);
    EXPECT_EQ(moved.scale, hull.scale);
    // The copy refers to the same hull data as the original, so that data has to outlive both.
    EXPECT_EQ(moved.hullData, hull.hullData);
    // Moved matrix x instance matrix gives the placement back.
    Matrix4 back;
    // The moved matrix is placement x inverse, so multiplying by the instance matrix on the right
    // must give the placement back. The tolerance covers the rounding of the inverse and of two
    // products.
    multiplyMatrix(back.data(), moved.matrix.data(), meshQueryPlacement().data());
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(back.m[i], placement.m[i], 1e-5f) << "entry " << i;
    // The reach reads the stored bounds, in either frame.
    EXPECT_EQ(meshQueryReach(moved), 6.0f);
    EXPECT_EQ(meshQueryReach(hull), 6.0f);
}

TEST(CollisionMeshQueryFrame, ShapesMoveIntoTheScaledTurnedFrame) {
    CollisionTestMesh mesh(z64test::collisionMeshFloor(2, 3.0f), meshQueryOptions(4, 2), false);
    ASSERT_TRUE(mesh.ok());
    // The frame points at the instance: it must outlive the frame.
    const SCollisionMeshInstance placed = meshQueryPlacedInstance(mesh, false);
    const SMeshQueryFrame frame(placed);
    // The frame's scale belongs to the inverse matrix: an instance scaled by 2 gives 0.5, and
    // lengths are multiplied by it, not divided.
    EXPECT_NEAR(frame.scale, 0.5f, 1e-6f);
    const float tol = 1e-5f;
    // A mesh-frame point placed again must give the world point.
    const auto expectBack = [&](const Vector4& meshPoint, const Vector4& world) {
        // Checks by going back: the mesh-frame point is placed by the hand-written formula and
        // compared with the world point. This avoids writing down expected mesh coordinates.
        collisionExpectNear3(meshQueryPlaced(meshPoint), world, tol);
    };
    const auto expectAxis = [&](const Vector4& meshAxis, const Vector4& world) {
        collisionExpectNear4(meshQueryTurned(meshAxis), world, tol);
    };

    SCollisionSphere sphere;
    // The centre has w 0 but must still be moved as a point. If w were taken as given, the
    // inverse's translation would drop out and the way back would miss by the instance's offset.
    sphere.centre = {3, -1, 2, 0};
    sphere.radius = 1.5f;
    const SCollisionSphere s = frame.toMesh(sphere);
    expectBack(s.centre, sphere.centre);
    EXPECT_NEAR(s.radius, 0.75f, tol);

    const float h = std::sqrt(0.5f);
    SCollisionCapsule capsule;
    capsule.centre = {-2, 4, 1, 0};
    // The axis has length 1 in world space and must have length 1 again in the mesh frame. The
    // inverse alone would shrink it to 0.5, and the half length, scaled separately to 1.0, would
    // then be shortened twice.
    capsule.axis = {h, h, 0, 0};
    capsule.halfLength = 2.0f;
    capsule.radius = 0.5f;
    const SCollisionCapsule cap = frame.toMesh(capsule);
    expectBack(cap.centre, capsule.centre);
    expectAxis(cap.axis, capsule.axis);
    EXPECT_NEAR(cap.halfLength, 1.0f, tol);
    EXPECT_NEAR(cap.radius, 0.25f, tol);

    SCollisionCylinder cylinder;
    cylinder.centre = {1, 1, 1, 0};
    cylinder.axis = {0, 0, 1, 0};
    cylinder.halfHeight = 3.0f;
    cylinder.radius = 1.0f;
    const SCollisionCylinder cyl = frame.toMesh(cylinder);
    expectBack(cyl.centre, cylinder.centre);
    expectAxis(cyl.axis, cylinder.axis);
    EXPECT_NEAR(cyl.halfHeight, 1.5f, tol);
    EXPECT_NEAR(cyl.radius, 0.5f, tol);

    SCollisionBox box;
    box.centre = {0, 5, -3, 0};
    // A right-angled unit frame turned 45 degrees about y: (h, 0, h) dotted with (-h, 0, h) is 0.
    // Together with three different half extents it makes swapped or mirrored axes visible.
    box.axes[0] = {h, 0, h, 0};
    box.axes[1] = {0, 1, 0, 0};
    box.axes[2] = {-h, 0, h, 0};
    box.halfExtents = {1, 2, 3, 0};
    const SCollisionBox b = frame.toMesh(box);
    expectBack(b.centre, box.centre);
    for (int k = 0; k < 3; ++k) expectAxis(b.axes[k], box.axes[k]);
    collisionExpectNear3(b.halfExtents, {0.5f, 1.0f, 1.5f, 0}, tol);

    // Bounds become a box in world space first: identity axes turned into the mesh frame.
    SCollisionAABB bounds;
    // The world box has its centre at (3, 1, 1) and half extents (1, 2, 1), which become (0.5, 1,
    // 0.5). Turning the bounds into a box first keeps the fit: bounds refitted in the turned frame
    // would be larger than the shape.
    bounds.max = {4, 3, 2, 0};
    bounds.min = {2, -1, 0, 0};
    const SCollisionBox fromBounds = frame.toMesh(bounds);
    expectBack(fromBounds.centre, {3, 1, 1, 0});
    expectAxis(fromBounds.axes[0], {1, 0, 0, 0});
    expectAxis(fromBounds.axes[1], {0, 1, 0, 0});
    expectAxis(fromBounds.axes[2], {0, 0, 1, 0});
    collisionExpectNear3(fromBounds.halfExtents, {0.5f, 1.0f, 0.5f, 0}, tol);

    SCollisionSegment segment;
    // The end points go in with w 1 and must come out with w 0, the form that the leaf triangles'
    // vertices have as well.
    segment.p0 = {1, 2, 3, 1};
    segment.p1 = {-4, 0, 6, 1};
    const SCollisionSegment seg = frame.toMesh(segment);
    expectBack(seg.p0, segment.p0);
    expectBack(seg.p1, segment.p1);
    EXPECT_EQ(seg.p0.w, 0.0f);
    EXPECT_EQ(seg.p1.w, 0.0f);

    const SCollisionTriangle triangle =
        collisionTestTriangle({0, 1, 0, 1}, {0, 1, 2, 1}, {2, 1, 0, 1});  // faces +y
    // The plane cannot simply be turned like an axis, because its w depends on scale and
    // translation. In the world it is y = 1, so w is -1; in the mesh frame that height is (1 - 2)
    // / 2 = -0.5, so w becomes 0.5. The normal stays (0, 1, 0), as the turn is about y.
    const SCollisionTriangle tri = frame.toMesh(triangle);
    for (int k = 0; k < 3; ++k) {
        expectBack(tri.vertices[k], triangle.vertices[k]);
        EXPECT_EQ(tri.vertices[k].w, 0.0f);
    }
    // The plane recomputed in the mesh frame: through the moved vertices, normal turned back.
    expectAxis({tri.plane.x, tri.plane.y, tri.plane.z, 0}, {0, 1, 0, 0});
    const Vector4& v0 = tri.vertices[0];
    EXPECT_NEAR(tri.plane.x * v0.x + tri.plane.y * v0.y + tri.plane.z * v0.z + tri.plane.w, 0.0f,
                tol);
}

TEST(CollisionMeshQueryFrame, ResultPointsComeBackInWorldSpaceWithWOne) {
    CollisionTestMesh mesh(z64test::collisionMeshFloor(2, 3.0f), meshQueryOptions(4, 2), false);
    ASSERT_TRUE(mesh.ok());
    // The flip changes the winding and the planes of triangles, not positions, so both instances
    // must send a point to the same place.
    for (bool flip : {false, true}) {
        // The frame points at the instance: it must outlive the frame.
        const SCollisionMeshInstance placed = meshQueryPlacedInstance(mesh, flip);
        const SMeshQueryFrame frame(placed);
        // The w values 0, 3 and 1 are mixed on purpose of coverage: toWorld must disregard them
        // and add the translation exactly once. The origin shows it most plainly, as it has to
        // land on (1, 2, 3).
        for (const Vector4& p : {Vector4{0, 0, 0, 0}, Vector4{1, -2, 0.5f, 0},
                                 Vector4{-3, 4, 2, 3.0f}, Vector4{0.25f, 0, -1, 1}}) {
            const Vector4 world = frame.toWorld(p);
            collisionExpectNear3(world, meshQueryPlaced(p), 1e-5f);
            EXPECT_EQ(world.w, 1.0f);
        }
    }
}

// ---------------------------------------------------------------- reach

TEST(CollisionMeshQueryReach, PerShapeTable) {
    SCollisionBox box;
    // The largest value sits in the middle, so taking the first or the last component would not
    // pass.
    box.halfExtents = {1, 3, 2, 0};
    SCollisionCapsule longCapsule, fatCapsule;
    longCapsule.halfLength = 2.5f;
    longCapsule.radius = 0.5f;
    fatCapsule.halfLength = 0.5f;
    fatCapsule.radius = 1.5f;
    SCollisionCylinder tallCylinder, wideCylinder;
    tallCylinder.halfHeight = 4.0f;
    tallCylinder.radius = 1.0f;
    wideCylinder.halfHeight = 0.25f;
    wideCylinder.radius = 2.0f;
    SCollisionSphere sphere;
    sphere.radius = 0.125f;
    const SCollisionTriangle triangle =
        collisionTestTriangle({0, 0, 0, 0}, {50, 0, 0, 0}, {0, 0, 50, 0});
    SCollisionConvex hull;  // no data needed: the stored bounds alone
    // The half extents are 1, 1 and (10 - 3) / 2 = 3.5. As the z range does not straddle 0, the
    // upper corner's 10 cannot be mistaken for the reach.
    hull.worldBounds.max = {1, 2, 10, 0};
    hull.worldBounds.min = {-1, 0, 3, 0};
    // The segment starts away from the origin, so the reach has to come from its length and not
    // from where its end points lie.
    const auto segment = [](float length) {
        SCollisionSegment s;
        s.p0 = {1, 1, 1, 0};
        s.p1 = {1, 1 + length, 1, 0};
        return s;
    };
    const struct {
        const char* what;
        float got;
        float want;
    } cases[] = {
        {"box: largest half extent", meshQueryReach(box), 3.0f},
        {"capsule: half segment", meshQueryReach(longCapsule), 2.5f},
        {"capsule: radius", meshQueryReach(fatCapsule), 1.5f},
        {"cylinder: half height", meshQueryReach(tallCylinder), 4.0f},
        {"cylinder: radius", meshQueryReach(wideCylinder), 2.0f},
        {"sphere: radius", meshQueryReach(sphere), 0.125f},
        {"triangle: 1 whatever its size", meshQueryReach(triangle), 1.0f},
        {"polyhedron: stored bounds", meshQueryReach(hull), 3.5f},
        {"segment: half length", meshQueryReach(segment(5.0f)), 2.5f},
        {"segment: half length just above 1", meshQueryReach(segment(2.5f)), 1.25f},
        {"segment: half length exactly 1", meshQueryReach(segment(2.0f)), 1.0f},
        {"segment: short", meshQueryReach(segment(0.5f)), 1.0f},
        {"segment: point", meshQueryReach(segment(0.0f)), 1.0f},
    };
    // The comparison is exact because the inputs and results are small binary fractions. The
    // segment cases bracket the switch: length 2.5 gives 1.25, length 2 gives 1 by either rule,
    // and anything shorter, down to a single point, is raised to 1.
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

// ---------------------------------------------------------------- the walks over built nodes

void meshQueryNode(SCollisionMeshNode& node, std::uint32_t children, std::int32_t firstChild,
                   const Vector4& lower, const Vector4& upper) {
    node.bounds.max = upper;
    node.bounds.min = lower;
    node.childCount = children;
    // firstChild counts in nodes from the node itself, not from the start of the array: node 1
    // with firstChild 2 has its first child at node 3. The nodes of a hand-built tree must
    // therefore lie in one array with siblings side by side, and a node copied out on its own
    // loses its children.
    node.firstChild = firstChild;
    // These nodes own no triangles. The walk tests recognise a leaf by its place in the array, and
    // visitMeshLeaf on one of them would call its step zero times.
    node.triangleCount = 0;
    node.firstTriangle = 0;
}

SCollisionSphere meshQueryUnitSphere() {
    SCollisionSphere sphere;
    sphere.centre = {0, 0, 0, 0};
    sphere.radius = 0.5f;
    return sphere;
}

TEST(CollisionMeshQueryWalks, ShapeInsideEveryChildOpensAllChildrenInOrder) {
    // Five leaf children, each holding the sphere's centre.
    SCollisionMeshNode nodes[6];
    meshQueryNode(nodes[0], 5, 1, {-2, -2, -2, 0}, {2, 2, 2, 0});
    for (int i = 1; i <= 5; ++i) {
        // The boxes grow from child to child but all contain the origin, so each gets distance 0.
        // The order then depends on the sort leaving equal entries in place and not on the size of
        // the box.
        const float grow = 0.1f * static_cast<float>(i);
        meshQueryNode(nodes[i], 0, 0, {-1 - grow, -1, -1, 0}, {1, 1 + grow, 1, 0});
    }
    const SCollisionSphere sphere = meshQueryUnitSphere();
    std::vector<int> order;
    SMeshClosestCandidate out;
    // Each leaf answers a distance above the bounds' 0, the later ones nearer.
    ASSERT_TRUE(findClosestInMeshTree(
        out, nodes[0], sphere, [&](const SCollisionMeshNode& leaf, SMeshClosestCandidate& c) {
            // The nodes share one array and the descent passes on pointers into it, so the
            // difference is the node's index.
            const int i = static_cast<int>(&leaf - nodes);
            order.push_back(i);
            // Leaf 1 answers 9, which is above the 0 of the others, so it sinks behind them and
            // leaf 2 comes next. Leaf 2's answer of 8 then cuts off the resolved 9, and so on to
            // leaf 5, whose 5 leaves a single resolved candidate and ends the loop.
            c.distanceSquared = 10.0f - static_cast<float>(i);
            c.pointShape = {0, 0, 0, 0};
            c.pointMesh = {static_cast<float>(i), 0, 0, 0};
            return false;
        }));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(out.distanceSquared, 5.0f);
    EXPECT_EQ(out.pointMesh.x, 5.0f);
}

// The far child is stored first, so the sort has to move it behind the two nearer ones: its bound
// is 3.5, or 12.25 squared, against 1.5, or 2.25 squared, for the pair. Mirroring the pair shows
// that the child order decides the tie and not the side.
TEST(CollisionMeshQueryWalks, EqualBoundDistancesGoInChildOrderAndFartherOnesArePruned) {
    const SCollisionSphere sphere = meshQueryUnitSphere();
    // Children on either side of the sphere at the same bound distance, one farther away.
    for (bool swapped : {false, true}) {
        SCOPED_TRACE(swapped ? "+x child first" : "-x child first");
        const float side = swapped ? 1.0f : -1.0f;
        SCollisionMeshNode nodes[4];
        meshQueryNode(nodes[0], 3, 1, {-5, -1, -1, 0}, {5, 1, 1, 0});
        meshQueryNode(nodes[1], 0, 0, {4, -1, -1, 0}, {5, 1, 1, 0});
        meshQueryNode(nodes[2], 0, 0, {side > 0 ? 2.0f : -3.0f, -1, -1, 0},
                      {side > 0 ? 3.0f : -2.0f, 1, 1, 0});
        meshQueryNode(nodes[3], 0, 0, {side > 0 ? -3.0f : 2.0f, -1, -1, 0},
                      {side > 0 ? -2.0f : 3.0f, 1, 1, 0});
        Vector4 a{}, b{}, c{}, d{};
        ASSERT_TRUE(meshNodeClosest(a, b, sphere, nodes[2].bounds));
        ASSERT_TRUE(meshNodeClosest(c, d, sphere, nodes[3].bounds));
        // The tie has to be exact. If rounding made one bound slightly smaller, the sort would go
        // by that difference and the order checks below would say nothing about ties.
        ASSERT_EQ(meshQueryDistanceSquared(a, b), meshQueryDistanceSquared(c, d));

        // Leaves farther than every bound: all three open, ties in child order.
        std::vector<int> order;
        SMeshClosestCandidate out;
        // Builds a leaf step from a plain function pointer, which the lambdas without captures
        // below convert to. The pointer is captured by value because the parameter ends with this
        // call, while the step is used after it.
        const auto leafAt = [&](float (*distance)(int)) {
            return [&order, &nodes, distance](const SCollisionMeshNode& leaf,
                                              SMeshClosestCandidate& cand) {
                const int i = static_cast<int>(&leaf - nodes);
                order.push_back(i);
                cand.distanceSquared = distance(i);
                cand.pointMesh = {static_cast<float>(i), 0, 0, 0};
                return false;
            };
        };
        // The leaves answer 102, 103 and 101 in the order they are opened. None is below a waiting
        // bound, so nothing is pruned, and leaf 1 wins although its box was the farthest.
        ASSERT_TRUE(findClosestInMeshTree(out, nodes[0], sphere,
                                          leafAt([](int i) { return 100.0f + 1.0f * i; })));
        EXPECT_EQ(order, (std::vector<int>{2, 3, 1}));
        EXPECT_EQ(out.pointMesh.x, 1.0f);

        // A near leaf answer prunes the child whose bound lies beyond it.
        order.clear();
        // Leaf 2 answers 2.5, which drops leaf 1 with its bound of 12.25 but not leaf 3, whose
        // 2.25 is still smaller. Leaf 3 then answers 2.3 and becomes the result. Both answers stay
        // above the bound of 2.25, as a triangle inside the box would.
        ASSERT_TRUE(findClosestInMeshTree(out, nodes[0], sphere,
                                          leafAt([](int i) { return i == 2 ? 2.5f : 2.3f; })));
        EXPECT_EQ(order, (std::vector<int>{2, 3}));
        EXPECT_EQ(out.distanceSquared, 2.3f);
        EXPECT_EQ(out.pointMesh.x, 3.0f);
    }

    // The sort itself: ascending, equal distances in their order.
    SMeshClosestCandidate list[6];
    const float keys[6] = {3, 1, 3, 0, 1, 3};
    for (int i = 0; i < 6; ++i) {
        // pointMesh.x records the starting slot, so entries with equal keys can be told apart
        // after the sort. The key 0 comes from slot 3, the 1s from slots 1 and 4, and the 3s from
        // slots 0, 2 and 5.
        list[i].distanceSquared = keys[i];
        list[i].pointMesh.x = static_cast<float>(i);
    }
    sortClosestCandidates(list, 6);
    const float want[6] = {3, 1, 4, 0, 2, 5};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(list[i].pointMesh.x, want[i]) << "slot " << i;
}

// The overlap is found one level down, so the false answer has to pass through the recursive call
// as well as the outer loop. The inner call writes into the outer call's candidate array and not
// into the caller's result, which is why that stays as it was.
TEST(CollisionMeshQueryWalks, OverlappingLeafAbandonsTheDescent) {
    // root -> (inner A holding leaves C and D, leaf B far apart from the sphere)
    SCollisionMeshNode nodes[5];
    meshQueryNode(nodes[0], 2, 1, {-1, -1, -1, 0}, {11, 1, 1, 0});
    meshQueryNode(nodes[1], 2, 2, {-1, -1, -1, 0}, {1, 1, 1, 0});
    meshQueryNode(nodes[2], 0, 0, {10, -1, -1, 0}, {11, 1, 1, 0});
    meshQueryNode(nodes[3], 0, 0, {-1, -1, -1, 0}, {1, 1, 1, 0});
    meshQueryNode(nodes[4], 0, 0, {-1, -1, -1, 0}, {1, 1, 1, 0});
    const SCollisionSphere sphere = meshQueryUnitSphere();
    for (bool overlapAtD : {true, false}) {
        SCOPED_TRACE(overlapAtD ? "D overlaps" : "nothing overlaps");
        std::vector<int> order;
        SMeshClosestCandidate out;
        // Marker values that no leaf here reports: the distances are 1 or 2 and the points 3 or 4.
        out.distanceSquared = 42.0f;
        out.pointMesh = {-7, 0, 0, 0};
        const bool apart = findClosestInMeshTree(
            out, nodes[0], sphere, [&](const SCollisionMeshNode& leaf, SMeshClosestCandidate& c) {
                const int i = static_cast<int>(&leaf - nodes);
                order.push_back(i);
                // C's answer of 1 is above D's bound of 0, so D is opened too. D's 2 then sorts
                // behind C, and C's resolved candidate at the front ends the inner descent. Passed
                // up as 1, it also cuts off B in the outer loop.
                c.distanceSquared = i == 3 ? 1.0f : 2.0f;
                c.pointMesh = {static_cast<float>(i), 0, 0, 0};
                return overlapAtD && i == 4;
            });
        if (overlapAtD) {
            EXPECT_FALSE(apart);
            EXPECT_EQ(out.distanceSquared, 42.0f);
            EXPECT_EQ(out.pointMesh.x, -7.0f);
        } else {
            EXPECT_TRUE(apart);
            EXPECT_EQ(out.distanceSquared, 1.0f);
            EXPECT_EQ(out.pointMesh.x, 3.0f);
        }
        // B's bound (9.5^2) lies beyond both answers: never opened.
        EXPECT_EQ(order, (std::vector<int>{3, 4}));
    }
}

// 0: root -> 1 inner (-> 4, 5), 2 leaf (far from the shape), 3 inner (-> 6).
struct MeshQueryWalkNodes {
    // Child offsets are relative to each node: node 1 with offset 3 reaches nodes 4 and 5, and
    // node 3 with offset 3 reaches node 6.
    SCollisionMeshNode nodes[7];
    explicit MeshQueryWalkNodes(bool thirdReachable) {
        const Vector4 lo{-1, -1, -1, 0}, hi{1, 1, 1, 0};
        meshQueryNode(nodes[0], 3, 1, lo, hi);
        meshQueryNode(nodes[1], 2, 3, lo, hi);
        // A leaf far outside even the root's bounds. walkMeshTree does not test the node it is
        // handed, nor its leaf children, so this leaf must still turn up in the visiting order,
        // and first, as it is the root's only leaf child.
        meshQueryNode(nodes[2], 0, 0, {50, 50, 50, 0}, {51, 51, 51, 0});
        if (thirdReachable) {
            meshQueryNode(nodes[3], 1, 3, lo, hi);
        } else {
            // Moves inner node 3 out of the sphere's reach while leaf 6 below it keeps bounds that
            // the sphere overlaps. If leaf 6 is missed, it was the inner node's test that did it.
            meshQueryNode(nodes[3], 1, 3, {20, -1, -1, 0}, {21, 1, 1, 0});
        }
        meshQueryNode(nodes[4], 0, 0, lo, hi);
        meshQueryNode(nodes[5], 0, 0, lo, hi);
        meshQueryNode(nodes[6], 0, 0, lo, hi);
    }
    int at(const SCollisionMeshNode& n) const { return static_cast<int>(&n - nodes); }
};

TEST(CollisionMeshQueryWalks, RecursiveWalkOrderAndOverlapStop) {
    const SCollisionSphere sphere = meshQueryUnitSphere();
    const MeshQueryWalkNodes tree(true);
    const auto run = [&](bool stopOnHit, int hitAt, std::uint8_t& stop) {
        std::vector<int> order;
        // A state without an instance is allowed: flip() then answers false, which the leaf step
        // checks.
        SMeshWalkState state{nullptr};
        walkMeshTree(state, tree.nodes[0], sphere, stopOnHit,
                     [&](const SCollisionMeshNode& leaf, bool flip) {
                         EXPECT_FALSE(flip);
                         order.push_back(tree.at(leaf));
                         // A negative hitAt makes every leaf answer true, and an index that no
                         // leaf has makes every leaf answer false.
                         return hitAt < 0 || tree.at(leaf) == hitAt;
                     });
        stop = state.stop;
        return order;
    };
    std::uint8_t stop = 0;
    // Contact and penetration walks: answers ignored; leaf children before inner ones, and a
    // leaf child is visited without a node test of its own.
    EXPECT_EQ(run(false, -1, stop), (std::vector<int>{2, 4, 5, 6}));
    // Every leaf answered true in this run, yet the flag stays clear, because it is only set under
    // stopOnHit.
    EXPECT_EQ(stop, 0);
    // Overlap walk: stops at the first true leaf, before any inner sibling is entered.
    EXPECT_EQ(run(true, 2, stop), (std::vector<int>{2}));
    EXPECT_EQ(stop, 1);
    // Leaf 4 lies one level down. The flag is what carries its answer up: the inner call returns
    // at once, so leaf 5 is skipped, and the root's loop sees the flag and does not enter node 3.
    EXPECT_EQ(run(true, 4, stop), (std::vector<int>{2, 4}));
    EXPECT_EQ(stop, 1);
    // A hit at the last leaf gives the same order as a walk without a hit, so only the flag tells
    // the two apart.
    EXPECT_EQ(run(true, 6, stop), (std::vector<int>{2, 4, 5, 6}));
    EXPECT_EQ(stop, 1);
    EXPECT_EQ(run(true, 99, stop), (std::vector<int>{2, 4, 5, 6}));
    EXPECT_EQ(stop, 0);

    // An inner child the shape misses is not entered.
    const MeshQueryWalkNodes pruned(false);
    std::vector<int> order;
    SMeshWalkState state{nullptr};
    walkMeshTree(state, pruned.nodes[0], sphere, false, [&](const SCollisionMeshNode& leaf, bool) {
        order.push_back(pruned.at(leaf));
        return false;
    });
    EXPECT_EQ(order, (std::vector<int>{2, 4, 5}));
}

// ---------------------------------------------------------------- the walks over random soups

Vector4 meshQueryRandomPoint(std::mt19937& random, float extent) {
    std::uniform_real_distribution<float> d(-extent, extent);
    // The declarators are evaluated from left to right, so the coordinates are drawn in a fixed
    // order. With the draws placed as arguments of a function call, the order would be up to the
    // compiler and a failing seed might not repeat elsewhere.
    const float x = d(random), y = d(random), z = d(random);
    return {x, y, z, 0};
}

SCollisionSphere meshQueryRandomSphere(std::mt19937& random) {
    SCollisionSphere s;
    s.centre = meshQueryRandomPoint(random, 8.0f);
    s.radius = std::uniform_real_distribution<float>(0.1f, 2.5f)(random);
    return s;
}

SCollisionBox meshQueryRandomBox(std::mt19937& random) {
    const float a = std::uniform_real_distribution<float>(0.0f, 6.28f)(random);
    const float c = std::cos(a), s = std::sin(a);
    std::uniform_real_distribution<float> half(0.1f, 2.0f);
    SCollisionBox box;
    box.centre = meshQueryRandomPoint(random, 8.0f);
    // A turn about z only. The three axes stay unit length and at right angles for every angle.
    box.axes[0] = {c, s, 0, 0};
    box.axes[1] = {-s, c, 0, 0};
    box.axes[2] = {0, 0, 1, 0};
    const float hx = half(random), hy = half(random), hz = half(random);
    box.halfExtents = {hx, hy, hz, 0};
    return box;
}

SCollisionCapsule meshQueryRandomCapsule(std::mt19937& random) {
    Vector4 axis = meshQueryRandomPoint(random, 1.0f);
    const float length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    // A vector too short to divide by reliably is replaced by the y axis, so the axis has length 1
    // in either case.
    axis = length > 1e-3f ? Vector4{axis.x / length, axis.y / length, axis.z / length, 0}
                          : Vector4{0, 1, 0, 0};
    SCollisionCapsule capsule;
    capsule.centre = meshQueryRandomPoint(random, 8.0f);
    capsule.axis = axis;
    // The half length may come out as 0 or close to it, so capsules that are practically spheres
    // are covered too.
    capsule.halfLength = std::uniform_real_distribution<float>(0.0f, 2.0f)(random);
    capsule.radius = std::uniform_real_distribution<float>(0.1f, 1.5f)(random);
    return capsule;
}

// Oracle: every leaf whose inner ancestors, the root included, all pass the node test.
template <class Shape>
void meshQueryReachableLeaves(const SCollisionMeshNode& node, const Shape& shape,
                              std::vector<const SCollisionMeshNode*>& out) {
    // Leaves are taken before any test of their own bounds, a leaf root included, because the walk
    // does the same. Testing leaf bounds here would expect fewer leaves than the walk visits.
    if (node.isLeaf()) {
        out.push_back(&node);
        return;
    }
    // One failed test drops the whole subtree, so a leaf is listed only if each inner node above
    // it passed.
    if (!meshNodeOverlap(shape, node.bounds)) return;
    for (std::uint32_t i = 0; i < node.childCount; ++i)
        meshQueryReachableLeaves(*node.child(i), shape, out);
}

// Compares the full walk with the recursive oracle and then checks the early stop on the same
// instance and shape. stopAfter must be at least 1: the count is raised before it is compared, so
// 0 would not match.
template <class Shape>
void meshQueryCheckWalk(const SCollisionMeshInstance& instance, const Shape& shape,
                        std::uint32_t stopAfter) {
    std::vector<const SCollisionMeshNode*> want;
    meshQueryReachableLeaves(*instance.meshData->rootNode(), shape, want);
    std::vector<const SCollisionMeshNode*> got;
    const bool flip = instance.flipWinding != 0;
    // Gives the leaf step a random mix of true and false answers. Without stopOnHit they must
    // neither shorten the walk nor change its result, which is why false is expected whatever was
    // answered.
    std::mt19937 answers(stopAfter);
    EXPECT_FALSE(walkMeshFromRoot(instance, shape, false,
                                  [&](const SCollisionMeshNode& leaf, bool leafFlip) {
                                      EXPECT_EQ(leafFlip, flip);
                                      got.push_back(&leaf);
                                      return (answers() & 1) != 0;
                                  }));
    // The oracle goes depth first in child order, whereas the walk takes leaf children before
    // inner ones, so the lists are compared after sorting. Sorting keeps duplicates, so a leaf
    // visited twice would still show.
    std::sort(want.begin(), want.end());
    std::vector<const SCollisionMeshNode*> sorted = got;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, want);

    // The overlap walk ends at the stopAfter-th leaf, however deep.
    std::uint32_t count = 0;
    const bool hit = walkMeshFromRoot(instance, shape, true, [&](const SCollisionMeshNode&, bool) {
        return ++count == stopAfter;
    });
    // When the shape reaches fewer leaves than stopAfter, no step answers true: with 3 leaves and
    // stopAfter 4 the walk visits all 3 and returns false. Otherwise the count shows that no leaf
    // was visited after the hit.
    EXPECT_EQ(hit, stopAfter <= got.size());
    EXPECT_EQ(count, std::min<std::size_t>(stopAfter, got.size()));
}

TEST(CollisionMeshQueryWalks, RecursiveWalksVisitEveryLeafWhoseAncestorsPass) {
    std::mt19937 random(106);
    for (std::uint32_t seed = 0; seed < 40; ++seed) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        // Spreads the sizes between 1 and 160, so very small meshes and deeper trees both occur:
        // seed 0 gives 1 triangle and seed 4 gives 149. Odd seeds are flipped below.
        const std::uint32_t triangles = 1 + (seed * 37) % 160;
        const z64test::CollisionMeshBlockOptions options = z64test::collisionMeshSoupOptions(seed);
        CollisionTestMesh mesh(z64test::collisionMeshSoup(seed, triangles, 7.0f, 1.5f), options,
                               options.planes);
        ASSERT_TRUE(mesh.ok());
        const SCollisionMeshInstance instance = mesh.instance((seed & 1) != 0);
        for (int round = 0; round < 4; ++round) {
            // Lies between 1 and 6, which keeps the precondition of the stop check and lets the
            // stop fall both within and beyond the leaves that are reached.
            const std::uint32_t stopAfter = 1 + random() % 6;
            meshQueryCheckWalk(instance, meshQueryRandomSphere(random), stopAfter);
            meshQueryCheckWalk(instance, meshQueryRandomBox(random), stopAfter);
            meshQueryCheckWalk(instance, meshQueryRandomCapsule(random), stopAfter);
        }
    }
}

// The descent with a leaf step through a per-triangle routine against every triangle. Where the
// node distances are only approximate (boxes: a few rounds of alternating projections), a
// nearer triangle may be pruned, so only the answer and a distance no nearer than the best are
// required.
template <class Shape, class Separation>
void meshQueryCheckDescent(const char* what, const SCollisionMeshInstance& instance,
                           const Shape& shape, bool exactBounds, Separation separation) {
    SCOPED_TRACE(what);
    const CCollisionMeshData& data = *instance.meshData;
    const bool flip = instance.flipWinding != 0;
    bool anyOverlap = false;
    float best = kMeshQueryFar;
    // The reference answer goes through every triangle of the mesh and uses no node at all, so
    // wrong pruning cannot hide in it. It uses the same flip and the same routine as the descent,
    // so a given triangle yields the same distance in both.
    for (std::uint32_t t = 0; t < data.triangleCount(); ++t) {
        SCollisionTriangle triangle;
        data.leafTriangle(triangle, t, flip);
        Vector4 a{}, b{};
        // The routine answers false when shape and triangle are not apart; the two points are then
        // left out of the minimum.
        if (!separation(a, b, shape, triangle)) {
            anyOverlap = true;
        } else {
            best = std::min(best, meshQueryDistanceSquared(a, b));
        }
    }
    SMeshClosestCandidate out;
    // A squared distance cannot be negative, so -1 still being there afterwards shows that the
    // descent left the result alone.
    out.distanceSquared = -1.0f;
    const bool apart = findClosestInMesh(
        out, instance, shape, [&](const SCollisionMeshNode& leaf, SMeshClosestCandidate& c) {
            // The reset is needed: below an inner node the candidate arrives with the distance to
            // the leaf's box, which is usually smaller than that to its triangles. Kept as the
            // starting minimum, say 2.25 against a triangle at 2.5, it would reject the triangle
            // and the points would remain those of the box.
            c.distanceSquared = kMeshQueryFar;
            return visitMeshLeaf(
                data, leaf, flip,
                [&](const SCollisionTriangle& triangle, const std::uint16_t*, std::uint32_t) {
                    Vector4 a{}, b{};
                    // True ends the leaf visit and is passed on as the leaf's answer, which
                    // abandons the whole descent.
                    if (!separation(a, b, shape, triangle)) return true;
                    const float d = meshQueryDistanceSquared(a, b);
                    if (d < c.distanceSquared) {
                        c.distanceSquared = d;
                        c.pointShape = a;
                        c.pointMesh = b;
                    }
                    return false;
                });
        });
    // Required for approximate node distances too. A box that the shape reaches into gets distance
    // 0, and pruning drops only candidates with a larger distance than the resolved one, so a
    // positive answer elsewhere cannot remove it.
    EXPECT_EQ(apart, !anyOverlap);
    if (apart && exactBounds) {
        // Exact equality is justified: the minimum is taken over the same computed values, and the
        // order in which they are met does not change it.
        EXPECT_EQ(out.distanceSquared, best);
        EXPECT_EQ(meshQueryDistanceSquared(out.pointShape, out.pointMesh), best);
    } else if (apart) {
        // The descent takes its minimum over some of the triangles, so it can miss the best one
        // but cannot go below it. The points must still belong to the distance that is reported.
        EXPECT_GE(out.distanceSquared, best);
        EXPECT_EQ(meshQueryDistanceSquared(out.pointShape, out.pointMesh), out.distanceSquared);
    } else {
        EXPECT_EQ(out.distanceSquared, -1.0f);
    }
}

TEST(CollisionMeshQueryWalks, DescentFindsTheNearestTriangleOfRandomSoups) {
    std::mt19937 random(1060);
    int overlaps = 0;
    for (std::uint32_t seed = 100; seed < 130; ++seed) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        const std::uint32_t triangles = 1 + (seed * 53) % 140;
        const z64test::CollisionMeshBlockOptions options = z64test::collisionMeshSoupOptions(seed);
        CollisionTestMesh mesh(z64test::collisionMeshSoup(seed, triangles, 7.0f, 1.5f), options,
                               options.planes);
        ASSERT_TRUE(mesh.ok());
        const SCollisionMeshInstance instance = mesh.instance((seed & 1) != 0);
        for (int round = 0; round < 4; ++round) {
            // Held in a variable because the overlap count further down needs the same sphere
            // again; the box and the capsule are used once.
            const SCollisionSphere sphere = meshQueryRandomSphere(random);
            meshQueryCheckDescent(
                "sphere", instance, sphere, true,
                [](Vector4& a, Vector4& b, const SCollisionSphere& s, const SCollisionTriangle& t) {
                    return separationSphereTriangle(a, b, s, t);
                });
            meshQueryCheckDescent(
                "box", instance, meshQueryRandomBox(random), false,
                [](Vector4& a, Vector4& b, const SCollisionBox& s, const SCollisionTriangle& t) {
                    return separationBoxTriangle(a, b, s, t);
                });
            meshQueryCheckDescent(
                "capsule", instance, meshQueryRandomCapsule(random), true,
                [](Vector4& a, Vector4& b, const SCollisionCapsule& s,
                   const SCollisionTriangle& t) { return separationCapsuleTriangle(a, b, s, t); });
            Vector4 a{}, b{};
            for (std::uint32_t t = 0; t < mesh.data()->triangleCount(); ++t) {
                SCollisionTriangle tri;
                mesh.data()->leafTriangle(tri, t, false);
                if (!separationSphereTriangle(a, b, sphere, tri)) {
                    ++overlaps;
                    // Stops at the first triangle touched, so each sphere counts at most once,
                    // however many triangles it overlaps.
                    break;
                }
            }
        }
    }
    // The sweep has to meet both answers.
    EXPECT_GT(overlaps, 5);
    // The sweep uses 30 seeds with 4 spheres each, 120 in all. The two limits require at least 6
    // spheres that overlap a triangle and at least 6 that are apart from all of them, so neither
    // branch of the descent check goes untried.
    EXPECT_LT(overlaps, 115);
}

}  // namespace
}  // namespace mgfx
