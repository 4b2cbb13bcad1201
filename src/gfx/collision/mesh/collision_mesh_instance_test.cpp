// Tests of mesh instances: triangle reads with the flip, bounds, orientation and scale, frame
// moves, the point-inside descent and the support mapping.
#include "gfx/collision/mesh/collision_mesh_instance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "gfx/collision/collision_test_expect.h"
#include "gfx/collision/convex/collision_convex.h"
#include "gfx/collision/mesh/collision_mesh_data.h"
#include "gfx/collision/mesh/collision_mesh_test_support.h"
#include "gfx/collision/shape/collision_support.h"
#include "gfx/collision/shape/collision_transform.h"
#include "gfx/collision/world/collision_data_loader.h"
#include "testing/collision_mesh_writer.h"
#include "testing/failing_allocator.h"

namespace mgfx {
namespace {

using MeshInstSource = z64test::CollisionMeshSource;
using MeshInstOptions = z64test::CollisionMeshBlockOptions;

// Mesh data made through the loader from a written block, with its own allocator.

MeshInstOptions meshInstOptions(std::uint32_t leafSize, std::uint32_t children = 2) {
    // leafSize and children go to the block writer, so a test picks its tree shape here: one
    // triangle with leaf size 4 gives a single leaf root, while leaf size 1 with two triangles
    // forces an interior root.
    MeshInstOptions options;
    options.leafSize = leafSize;
    options.children = children;
    return options;
}

// With row vectors the product turnY x turnX turns about y first, then about x. The scale
// multiplies the upper 3 x 3 alone, so t lands in the translation row unscaled; t.w is not read.
// The instance's scale field is separate: callers that pass a scale other than 1 also set
// inst.scale to the same value.
Matrix4 meshInstPlacement(float angleY, float angleX, float scale, const Vector4& t) {
    const Matrix4 turnY = matrixRotationY(angleY);
    const Matrix4 turnX = matrixRotationX(angleX);
    Matrix4 m;
    multiplyMatrix(m.data(), turnY.data(), turnX.data());
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) m(r, c) *= scale;
    }
    m(3, 0) = t.x;
    m(3, 1) = t.y;
    m(3, 2) = t.z;
    return m;
}

// Entries run row by row, so a failure at entry 13 is row 3, column 1, the y translation.
void meshInstExpectMatrixNear(const Matrix4& a, const Matrix4& b, float tol) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], tol) << "entry " << i;
}

// One triangle in the plane y = 3 whose stored plane is (0, 1, 0, -3).
MeshInstSource meshInstLevelTriangle() {
    // The edges (0, 0, 1) and (1, 0, 0) from the first vertex have the cross product (0, 1, 0),
    // hence the upward normal; 3 is the distance of the plane from the origin.
    MeshInstSource mesh;
    mesh.vertices = {{0, 3, 0}, {0, 3, 1}, {1, 3, 0}};
    mesh.triangles = {{0, 1, 2}};
    return mesh;
}

TEST(CollisionMeshInstanceTriangles, FlipReversesOrderAndStoredPlane) {
    for (bool planes : {true, false}) {
        SCOPED_TRACE(planes ? "plane table" : "no plane table");
        CollisionTestMesh mesh(meshInstLevelTriangle(), meshInstOptions(4), planes);
        // Fatal on purpose: the lines below dereference the data, so a block the loader refused
        // must end the test here.
        ASSERT_NE(mesh.data(), nullptr);
        ASSERT_EQ(mesh.data()->hasPlanes(), planes);
        SCollisionTriangle t;
        mesh.data()->leafTriangle(t, 0, false);
        collisionExpectNear4(t.plane, {0, 1, 0, -3}, 0.0f);
        // Flipping keeps vertex 0 and swaps the other two, and the whole plane is negated,
        // distance included: (0, 1, 0, -3) becomes (0, -1, 0, 3). This has to hold whether the
        // plane is read from the table or worked out from the vertices.
        mesh.data()->leafTriangle(t, 0, true);
        collisionExpectNear4(t.vertices[0], {0, 3, 0, 0}, 0.0f);
        collisionExpectNear4(t.vertices[1], {1, 3, 0, 0}, 0.0f);
        collisionExpectNear4(t.vertices[2], {0, 3, 1, 0}, 0.0f);
        collisionExpectNear4(t.plane, {0, -1, 0, 3}, 0.0f);

        // Above the plane: outside the plain instance's leaf, behind the flipped one's.
        const Vector4 above{0.2f, 4.0f, 0.2f, 1.0f};
        // At y = 4 the plain plane gives 4 - 3 = 1, in front, and the flipped one -4 + 3 = -1,
        // behind. The point is also a whole unit above the flat box at y = 3, so the second answer
        // needs a leaf root that is not gated by its box.
        EXPECT_FALSE(mesh.instance(false).containsPoint(above));
        EXPECT_TRUE(mesh.instance(true).containsPoint(above));

        // The support triangle comes back in the flipped order too.
        SCollisionTriangle chosen;
        Vector4 p;
        // Along +x the projections are 0, 0 and 1, so (1, 3, 0) wins. It is the third vertex as
        // written but stands at index 1 of the returned triangle, which shows that the flip was
        // applied to that read as well.
        mesh.instance(true).supportWithTriangle(p, chosen, {1, 0, 0, 0});
        collisionExpectNear4(p, {1, 3, 0, 0}, 0.0f);
        collisionExpectNear4(chosen.vertices[1], {1, 3, 0, 0}, 0.0f);
        collisionExpectNear4(chosen.plane, {0, -1, 0, 3}, 0.0f);
    }
}

TEST(CollisionMeshInstanceTriangles, PlaneTableAndNoneGiveTheSameTriangles) {
    const MeshInstSource room = z64test::collisionMeshBoxRoom(2.0f);
    CollisionTestMesh withPlanes(room, meshInstOptions(2), true);
    CollisionTestMesh without(room, meshInstOptions(2), false);
    ASSERT_NE(withPlanes.data(), nullptr);
    ASSERT_NE(without.data(), nullptr);
    ASSERT_TRUE(withPlanes.data()->hasPlanes());
    ASSERT_FALSE(without.data()->hasPlanes());
    for (bool flip : {false, true}) {
        for (std::uint32_t i = 0; i < withPlanes.data()->triangleCount(); ++i) {
            SCollisionTriangle a, b;
            withPlanes.data()->leafTriangle(a, i, flip);
            without.data()->leafTriangle(b, i, flip);
            // Vertices come from the same source either way and must match exactly. Planes get a
            // small tolerance, because one side is stored and the other computed.
            for (int k = 0; k < 3; ++k) collisionExpectNear4(a.vertices[k], b.vertices[k], 0.0f);
            collisionExpectNear4(a.plane, b.plane, 1e-6f);
        }
        // And the queries over them agree.
        std::mt19937 rng(7);
        // The room's walls are at 2 on each axis, so coordinates up to 3 give points on both sides
        // of them. The fixed seed repeats the same points for both flips.
        std::uniform_real_distribution<float> coord(-3.0f, 3.0f);
        for (int n = 0; n < 64; ++n) {
            const Vector4 p{coord(rng), coord(rng), coord(rng), 1.0f};
            EXPECT_EQ(withPlanes.instance(flip).containsPoint(p),
                      without.instance(flip).containsPoint(p));
            Vector4 d{coord(rng), coord(rng), coord(rng), 0.0f}, sa, sb;
            withPlanes.instance(flip).support(sa, d);
            without.instance(flip).support(sb, d);
            // Support scores read vertices and not planes, so no tolerance is needed here.
            collisionExpectNear4(sa, sb, 0.0f);
        }
    }
}

// The three vertices span exactly -(1, 2, 3) to (1, 2, 3), so the half extents can be read off the
// input without rounding.
TEST(CollisionMeshInstanceShape, BoundsHalfSizeAndOrientation) {
    MeshInstSource mesh;
    mesh.vertices = {{-1, -2, -3}, {1, 2, 3}, {1, -2, 0}};
    mesh.triangles = {{0, 1, 2}};
    CollisionTestMesh m(mesh, meshInstOptions(4), false);
    ASSERT_NE(m.data(), nullptr);
    SCollisionMeshInstance inst = m.instance();
    collisionExpectNear4(inst.halfSize(), {1, 2, 3, 0}, 0.0f);
    SCollisionAABB box;
    // Marker values: if computeBounds wrote w, they would be lost.
    box.max.w = 7.0f;
    box.min.w = 5.0f;
    inst.computeBounds(box);
    EXPECT_EQ(box.max.w, 7.0f);  // only x, y, z are written
    EXPECT_EQ(box.min.w, 5.0f);

    // The quaternion is normalised before use: (0, 0, 0, 2) is the identity turn.
    inst.scale = 2.0f;
    inst.matrix(3, 0) = 1.0f;
    inst.matrix(3, 1) = 2.0f;
    inst.matrix(3, 2) = 3.0f;
    SCollisionMeshInstance unit = inst;
    // Both instances start from the same scale and translation, so an exact match means the length
    // of the quaternion had no influence on the matrix.
    inst.setOrientation({0, 0, 0, 2});
    unit.setOrientation({0, 0, 0, 1});
    meshInstExpectMatrixNear(inst.matrix, unit.matrix, 0.0f);
    // Scale 2 on the diagonal and the old translation in entries 12 to 14: setOrientation rebuilds
    // the 3 x 3 from the turn and the scale field, and leaves the last row alone.
    Matrix4 expected{};
    expected.m[0] = expected.m[5] = expected.m[10] = 2.0f;
    expected.m[12] = 1.0f;
    expected.m[13] = 2.0f;
    expected.m[14] = 3.0f;
    expected.m[15] = 1.0f;
    meshInstExpectMatrixNear(inst.matrix, expected, 0.0f);

    // orientation divides the scale out and gives the turn back.
    const float h = 0.5f * 0.8f;
    // A turn of 0.8 about y, given as a quaternion three times too long. The answer must have
    // length 1 again, with the scale of 2 divided out of the matrix.
    inst.setOrientation({0, 3.0f * std::sin(h), 0, 3.0f * std::cos(h)});
    const Vector4 q = inst.orientation();
    // q and -q describe the same turn, so the sign is settled by making w non-negative before
    // comparing.
    const float sign = q.w < 0.0f ? -1.0f : 1.0f;
    collisionExpectNear4({sign * q.x, sign * q.y, sign * q.z, sign * q.w},
                         {0, std::sin(h), 0, std::cos(h)}, 1e-6f);
    EXPECT_NEAR(inst.matrix(3, 1), 2.0f, 0.0f);  // the position stays
}

TEST(CollisionMeshInstanceShape, ScaleByWorksInTheMeshFrameAndResetClears) {
    CollisionTestMesh m(meshInstLevelTriangle(), meshInstOptions(4), false);
    ASSERT_NE(m.data(), nullptr);
    SCollisionMeshInstance inst = m.instance();
    inst.matrix = meshInstPlacement(0.7f, 0.3f, 1.0f, {5, -1, 2, 1});
    const Matrix4 before = inst.matrix;
    inst.scaleBy({3, 3, 3, 0});
    EXPECT_EQ(inst.scale, 3.0f);
    const Vector4 p{0.5f, -2.0f, 1.5f, 1.0f};
    // diag(3) x matrix acts on the point before the placement, so the new matrix on p equals the
    // old matrix on 3p. Scaling on the other side would also triple the translation (5, -1, 2) and
    // fail here.
    collisionExpectNear4(inst.matrix.transform(p),
                         before.transform({3 * p.x, 3 * p.y, 3 * p.z, 1.0f}), 1e-5f);
    // Factors accumulate in the scale field: 3 x 0.5 = 1.5.
    inst.scaleBy({0.5f, 0.5f, 0.5f, 0});
    EXPECT_EQ(inst.scale, 1.5f);

    // Dirties the fields that reset has to clear; matrix and scale are already changed by the
    // steps above.
    inst.flipWinding = 1;
    inst.worldBounds.max.w = 4.0f;
    inst.worldBounds.min.w = 4.0f;
    inst.reset();
    Matrix4 identity{};
    identity.m[0] = identity.m[5] = identity.m[10] = identity.m[15] = 1.0f;
    meshInstExpectMatrixNear(inst.matrix, identity, 0.0f);
    EXPECT_EQ(inst.scale, 1.0f);
    EXPECT_EQ(inst.flipWinding, 0);
    EXPECT_EQ(inst.worldBounds.max.w, 0.0f);
    EXPECT_EQ(inst.worldBounds.min.w, 0.0f);
    // reset must not drop the mesh: the description still holds its reference on the data.
    EXPECT_EQ(inst.meshData, m.data());
}

TEST(CollisionMeshInstanceShape, BoundsOfATurnedScaledInstanceEncloseTheTurnedRootBox) {
    CollisionTestMesh m(z64test::collisionMeshTwoLevels(), meshInstOptions(4), false);
    ASSERT_NE(m.data(), nullptr);
    SCollisionMeshInstance inst = m.instance();
    // Two turns tilt the box against all the world axes, so bounds that moved just the min and max
    // corners would miss the other six and come out too small.
    inst.matrix = meshInstPlacement(0.5f, 0.35f, 1.5f, {10, -4, 2, 1});
    inst.scale = 1.5f;
    SCollisionAABB box;
    inst.computeBounds(box);
    const SCollisionAABB& root = m.data()->rootNode()->bounds;
    // The first three slots hold the running maximum for x, y and z, the last three the running
    // minimum.
    float reach[6] = {-1e30f, -1e30f, -1e30f, 1e30f, 1e30f, 1e30f};
    for (int corner = 0; corner < 8; ++corner) {
        // The bits of corner choose max or min for each axis: corner 5 is binary 101 and gives max
        // x, min y, max z.
        const Vector4 local{(corner & 1) ? root.max.x : root.min.x,
                            (corner & 2) ? root.max.y : root.min.y,
                            (corner & 4) ? root.max.z : root.min.z, 1.0f};
        const Vector4 w = inst.matrix.transform(local);
        for (int k = 0; k < 3; ++k) {
            const float v = w.data()[k];
            EXPECT_LE(v, box.max.data()[k] + 1e-4f);
            EXPECT_GE(v, box.min.data()[k] - 1e-4f);
            reach[k] = std::fmax(reach[k], v);
            reach[3 + k] = std::fmin(reach[3 + k], v);
        }
    }
    // Tight: every face of the bounds is touched by a turned corner.
    for (int k = 0; k < 3; ++k) {
        // The loop above proves that the bounds enclose the box; this proves they are no larger
        // than needed. A bounding sphere's box, for example, would pass the first check and fail
        // this one.
        EXPECT_NEAR(reach[k], box.max.data()[k], 1e-4f);
        EXPECT_NEAR(reach[3 + k], box.min.data()[k], 1e-4f);
    }
}

// The pattern for most shapes is a round trip: a shape in the mesh's frame is moved out by the
// free transform, brought back by toLocal and compared with the start. Scale 2 makes sizes as well
// as positions part of the check.
TEST(CollisionMeshInstanceShape, ToLocalUndoesThePlacementForEveryShape) {
    CollisionTestMesh m(meshInstLevelTriangle(), meshInstOptions(4), false);
    ASSERT_NE(m.data(), nullptr);
    SCollisionMeshInstance inst = m.instance();
    inst.matrix = meshInstPlacement(1.1f, -0.4f, 2.0f, {10, 0, -3, 1});
    inst.scale = 2.0f;
    const Matrix4& place = inst.matrix;
    constexpr float kTol = 2e-5f;

    Matrix4 inverse{};
    inst.inverseMatrix(inverse);
    Matrix4 product;
    // matrix x inverse must be the identity before any of the shape moves below can be trusted to
    // agree with it.
    multiplyMatrix(product.data(), place.data(), inverse.data());
    Matrix4 identity{};
    identity.m[0] = identity.m[5] = identity.m[10] = identity.m[15] = 1.0f;
    meshInstExpectMatrixNear(product, identity, 1e-6f);
    const Vector4 d{0.3f, -0.2f, 0.9f, 0.25f};
    const Vector4 dl = inst.directionToLocal(d);
    EXPECT_EQ(dl.w, 0.25f);
    // Directions take the 3 x 3 part without the translation, so the placement's rotateVector
    // undoes the move, including its scale of 2. The w of 0.25 passes through both ways.
    collisionExpectNear4(place.rotateVector(dl), d, 1e-6f);

    SCollisionSphere sphere{{1, 2, 3, 0}, 0.5f}, sphereW = sphere, sphereL;
    transform(sphereW, place);
    inst.toLocal(sphereL, sphereW);
    // Moved centres carry the w of the product; only x, y, z are compared.
    collisionExpectNear3(sphereL.centre, sphere.centre, kTol);
    EXPECT_NEAR(sphereL.radius, 0.5f, 1e-6f);

    SCollisionCapsule capsule, capsuleW, capsuleL;
    // The axis is a unit vector (0.36 + 0.64 = 1) and must come back as one; the scale belongs in
    // halfLength and radius.
    capsule.set({1, 0, 1, 0}, {0, 0.6f, 0.8f, 0}, 1.5f, 0.25f);
    capsuleW = capsule;
    transform(capsuleW, place);
    inst.toLocal(capsuleL, capsuleW);
    collisionExpectNear3(capsuleL.centre, capsule.centre, kTol);
    collisionExpectNear4(capsuleL.axis, capsule.axis, kTol);
    EXPECT_NEAR(capsuleL.halfLength, 1.5f, kTol);
    EXPECT_NEAR(capsuleL.radius, 0.25f, kTol);

    SCollisionCylinder cylinder, cylinderW, cylinderL;
    cylinder.set({-1, 2, 0, 0}, {0.8f, 0, 0.6f, 0}, 0.75f, 1.25f);
    cylinderW = cylinder;
    transform(cylinderW, place);
    inst.toLocal(cylinderL, cylinderW);
    collisionExpectNear3(cylinderL.centre, cylinder.centre, kTol);
    collisionExpectNear4(cylinderL.axis, cylinder.axis, kTol);
    EXPECT_NEAR(cylinderL.halfHeight, 0.75f, kTol);
    EXPECT_NEAR(cylinderL.radius, 1.25f, kTol);

    SCollisionSegment segment{{1, 1, 1, 0}, {-2, 0, 4, 0}}, segmentW = segment, segmentL;
    transform(segmentW, place);
    inst.toLocal(segmentL, segmentW);
    // Unlike the centres above, the end points are compared with w, so they have to return with w
    // 0.
    collisionExpectNear4(segmentL.p0, segment.p0, kTol);
    collisionExpectNear4(segmentL.p1, segment.p1, kTol);

    SCollisionTriangle triangle, triangleW, triangleL;
    triangle.setFromPoints({0, 0, 0, 0}, {1, 0, 2, 0}, {0, 3, 1, 0});
    triangleW = triangle;
    transform(triangleW, place);
    inst.toLocal(triangleL, triangleW);
    for (int k = 0; k < 3; ++k)
        collisionExpectNear4(triangleL.vertices[k], triangle.vertices[k], kTol);
    // The plane is compared too: moving the vertices alone would leave a plane that no longer fits
    // them.
    collisionExpectNear4(triangleL.plane, triangle.plane, kTol);

    // Box: toWorld is the placement, toLocal its inverse.
    SCollisionBox box, boxW, boxL;
    // The quaternion is of unit length: 0.04 + 0.96 = 1.
    box.setFromRotation({1, -1, 2, 0}, {0, 0.2f, 0, 0.9797959f}, {0.5f, 1, 1.5f, 0});
    inst.toWorld(boxW, box);
    SCollisionBox boxByTransform = box;
    transform(boxByTransform, place);
    // No tolerance: toWorld has to give the same centre as the free transform, bit for bit.
    collisionExpectNear4(boxW.centre, boxByTransform.centre, 0.0f);
    // Extents take the scale of 2, so (0.5, 1, 1.5) becomes (1, 2, 3), while the axes stay
    // directions of unit length, as the comparison after the way back shows.
    collisionExpectNear4(boxW.halfExtents, {1, 2, 3, 0}, kTol);
    inst.toLocal(boxL, boxW);
    collisionExpectNear3(boxL.centre, box.centre, kTol);
    collisionExpectNear4(boxL.halfExtents, box.halfExtents, kTol);
    for (int k = 0; k < 3; ++k) collisionExpectNear4(boxL.axes[k], box.axes[k], kTol);

    // Bounding box: corners moved as rows with their own w, not re-sorted.
    SCollisionAABB aabb, aabbL;
    // The placement turns these corners, so in the world they need not be a sorted max and min.
    // toLocal moves each one by itself, and that is why the original corners come back, with w 1.
    // Sorting them on the way would mix their coordinates.
    aabb.max = place.transform({2, 3, 4, 1});
    aabb.min = place.transform({-1, -2, -3, 1});
    inst.toLocal(aabbL, aabb);
    collisionExpectNear4(aabbL.max, {2, 3, 4, 1}, kTol);
    collisionExpectNear4(aabbL.min, {-1, -2, -3, 1}, kTol);

    // The convex shape by the matrix product: its matrix x the inverse.
    SCollisionConvex convex, convexL;
    convex.matrix = meshInstPlacement(-0.6f, 0.9f, 0.5f, {1, 2, 3, 1});
    convex.scale = 0.5f;
    convex.worldBounds.max = {9, 9, 9, 0};
    inst.toLocal(convexL, convex);
    // Multiplying by the placement again must cancel the inverse and leave the convex shape's own
    // matrix.
    Matrix4 back;
    multiplyMatrix(back.data(), convexL.matrix.data(), place.data());
    meshInstExpectMatrixNear(back, convex.matrix, kTol);
    // Just the matrix is rewritten. Scale, world bounds and hull pointer are copied as they were,
    // so in the copy scale no longer describes its matrix and worldBounds is still a world-space
    // box.
    EXPECT_EQ(convexL.scale, 0.5f);
    EXPECT_EQ(convexL.worldBounds.max.x, 9.0f);
    EXPECT_EQ(convexL.hullData, convex.hullData);
}

// A root with two leaf children and an interior child of two leaves; the leaf children face
// -y (behind: y >= 0), the interior child's walls x = 4 facing -x and x = 7 facing +x.
MeshInstSource meshInstMixedLevels() {
    // Triangles 0 and 1 lie in y = 0; 2 and 3 are the walls, with y from -2 to 0. That puts the
    // interior child's box at x 4 to 7, away from both leaf children, and the root's box at x 0 to
    // 7, y -2 to 0, z 0 to 1.
    MeshInstSource mesh;
    mesh.vertices = {{0, 0, 0},  {1, 0, 0},  {0, 0, 1}, {2, 0, 0},  {3, 0, 0}, {2, 0, 1},
                     {4, -2, 0}, {4, -1, 1}, {4, 0, 0}, {7, -2, 0}, {7, 0, 0}, {7, -1, 1}};
    mesh.triangles = {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}, {9, 10, 11}};
    return mesh;
}

TEST(CollisionMeshInstanceContains, InteriorChildrenAreGatedByTheirBoxLeafChildrenAreNot) {
    CollisionTestMesh m(meshInstMixedLevels(), meshInstOptions(1, 3), false);
    ASSERT_NE(m.data(), nullptr);
    const SCollisionMeshNode* root = m.data()->rootNode();
    // The cases below rely on this exact layout, so a writer that groups the triangles differently
    // must stop the test here instead of failing in the cases.
    ASSERT_EQ(root->childCount, 3u);
    ASSERT_TRUE(root->child(0)->isLeaf());
    ASSERT_TRUE(root->child(1)->isLeaf());
    ASSERT_FALSE(root->child(2)->isLeaf());
    const SCollisionMeshInstance inst = m.instance();

    struct Case {
        Vector4 p;
        bool inside;
    };
    // Root margin: z may exceed 1 by less than 0.0011920929, so 1.001 is accepted and 1.002
    // refused. At (6, 0.001, 0.5) the root lets the point in by the same margin in y, and a leaf
    // child answers since y >= 0, though its triangle ends at x = 3.
    const Case cases[] = {
        // Behind the x <= 7 wall but outside the interior child's box: not descended.
        {{0.5f, -1.0f, 0.5f, 1}, false},
        // Inside the interior child's box and behind a wall below it.
        {{5.0f, -1.0f, 0.5f, 1}, true},
        // Behind a leaf child's plane far outside that leaf's own box: the leaf says inside.
        {{6.0f, 0.001f, 0.5f, 1}, true},
        // Outside the root's widened box.
        {{5.0f, -1.0f, 1.002f, 1}, false},
        {{5.0f, -1.0f, 1.001f, 1}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(inst.containsPoint(c.p), c.inside) << c.p.x << " " << c.p.y << " " << c.p.z;
    }

    // The three-way step.
    bool inside = false;
    // Answer 1 means descend and decides nothing yet, so inside must stay false. At x = 0.5 the
    // point misses the child's box, which starts at x = 4, and the answer is 0.
    EXPECT_EQ(inst.containsPointStep({5, -1, 0.5f, 1}, *root->child(2), inside), 1);
    EXPECT_EQ(inst.containsPointStep({0.5f, -1, 0.5f, 1}, *root->child(2), inside), 0);
    EXPECT_FALSE(inside);
    EXPECT_EQ(inst.containsPointStep({0.5f, -1, 0.5f, 1}, *root->child(0), inside), 0);
    EXPECT_FALSE(inside);
    // y = 1 lies well outside the flat box of this leaf, and the answer is still 2: for a leaf the
    // triangle planes decide and the box is not asked.
    EXPECT_EQ(inst.containsPointStep({0.5f, 1, 0.5f, 1}, *root->child(0), inside), 2);
    EXPECT_TRUE(inside);
}

TEST(CollisionMeshInstanceContains, WidenedBoxHoldsAThousandthNotTwo) {
    CollisionTestMesh m(z64test::collisionMeshTwoLevels(), meshInstOptions(4), false);
    ASSERT_NE(m.data(), nullptr);
    const SCollisionMeshNode* root = m.data()->rootNode();
    ASSERT_FALSE(root->isLeaf());
    const SCollisionMeshInstance inst = m.instance();
    const Vector4 centre = root->bounds.centre();
    for (int axis = 0; axis < 3; ++axis) {
        for (int side = 0; side < 2; ++side) {
            for (float gap : {0.001f, 0.002f}) {
                // The other two coordinates stay at the centre, so one face alone decides each
                // result.
                Vector4 p{centre.x, centre.y, centre.z, 1.0f};
                p.data()[axis] = side == 0 ? root->bounds.max.data()[axis] + gap
                                           : root->bounds.min.data()[axis] - gap;
                bool inside = false;
                // The margin of 0.0011920929 lies between the two gaps; 0.0015 merely tells them
                // apart, so that 0.001 expects 1 and 0.002 expects 0.
                EXPECT_EQ(inst.containsPointStep(p, *root, inside), gap < 0.0015f ? 1 : 0)
                    << "axis " << axis << " side " << side << " gap " << gap;
            }
        }
    }
    // Below the lower strip and within the widened root box: behind that leaf's triangles.
    EXPECT_TRUE(inst.containsPoint({-2.0f, -0.001f, 0.0f, 1.0f}));
    // Outside the root's margin the descent ends at once, whatever the leaf's planes would say.
    EXPECT_FALSE(inst.containsPoint({-2.0f, -0.002f, 0.0f, 1.0f}));
}

TEST(CollisionMeshInstanceContains, ClosedLeafHoldsItsSurface) {
    // The room's triangles face inwards; flipped they bound a convex cell.
    for (bool planes : {false, true}) {
        // Twelve triangles per leaf put the whole room in the root, so there is no box test and
        // the planes alone give the answers.
        CollisionTestMesh m(z64test::collisionMeshBoxRoom(2.0f), meshInstOptions(12), planes);
        ASSERT_NE(m.data(), nullptr);
        ASSERT_TRUE(m.data()->rootNode()->isLeaf());
        const SCollisionMeshInstance flipped = m.instance(true);
        EXPECT_TRUE(flipped.containsPoint({0, 0, 0, 1}));
        // A point on a face gives 0 against its planes, and on or behind counts as inside. The
        // corner below lies on three walls at once.
        EXPECT_TRUE(flipped.containsPoint({2, 0.3f, -0.7f, 1}));  // on a face
        EXPECT_TRUE(flipped.containsPoint({-2, -2, 2, 1}));       // on a corner
        EXPECT_FALSE(flipped.containsPoint({2.01f, 0, 0, 1}));
        EXPECT_FALSE(flipped.containsPoint({0, -2.01f, 0, 1}));
        // Unflipped, the normals point at the centre, which is then in front of all the walls.
        EXPECT_FALSE(m.instance(false).containsPoint({0, 0, 0, 1}));
    }
}

TEST(CollisionMeshInstanceContains, EmptyLeafHoldsNothing) {
    // A copy of a leaf with its triangles taken away.
    CollisionTestMesh m(z64test::collisionMeshTwoLevels(), meshInstOptions(4), false);
    ASSERT_NE(m.data(), nullptr);
    SCollisionMeshNode empty = *m.data()->rootNode()->child(0);
    ASSERT_TRUE(empty.isLeaf());
    empty.triangleCount = 0;
    // A loop over no triangles finds no plane that refuses the point, so the empty leaf needs a
    // rule of its own to answer false instead of true.
    EXPECT_FALSE(m.instance().isBehindLeafTriangles({-2, -5, 0, 1}, empty));
    bool inside = false;
    EXPECT_EQ(m.instance().containsPointStep({-2, -5, 0, 1}, empty, inside), 0);
    EXPECT_FALSE(inside);
}

// Brute force by the support score rule over every triangle in index order.
struct MeshInstBrute {
    // Starting from the lowest float lets the first finite score win, even a negative one.
    Vector4 vertex{0, 0, 0, 0};
    float score = -3.4028235e38f;
};

// d must not be zero over x, y, z, since the length is a divisor; w is passed through unchanged.
Vector4 meshInstUnit(const Vector4& d) {
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    return {d.x / length, d.y / length, d.z / length, d.w};
}

// Reference answer for the tree descent: no boxes and no pruning, just each triangle in turn. The
// vertex is returned in the mesh's frame and has to go through meshInstToWorld before it can be
// compared with support.
MeshInstBrute meshInstBruteSupport(const SCollisionMeshInstance& inst, const Vector4& d) {
    Matrix4 inverse{};
    inst.inverseMatrix(inverse);
    // Normalising a unit vector again can still change its last bits. The random-mesh test
    // compares results exactly, so a shorter expression here could choose another vertex when two
    // score almost alike.
    const Vector4 local = meshInstUnit(meshInstUnit(inverse.rotateVector(d)));
    MeshInstBrute best;
    for (std::uint32_t i = 0; i < inst.meshData->triangleCount(); ++i) {
        SCollisionTriangle t;
        inst.meshData->leafTriangle(t, i, inst.flipWinding != 0);
        // A triangle offers just its vertex of greatest projection, even if another of its
        // vertices has the better cosine. Scoring all three would be a different rule from the one
        // tested.
        const Vector4 v = t.vertices[supportIndex(t, local)];
        // local has length 1, so this is the cosine between vertex and direction. A vertex at the
        // mesh origin gives 0 / 0, and the comparison below is false for it, so it is never taken.
        const float score = (v.x * local.x + v.y * local.y + v.z * local.z) /
                            std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        // Strictly greater: on a tie the triangle with the lower index stays.
        if (score > best.score) {
            best.score = score;
            best.vertex = v;
        }
    }
    return best;
}

Vector4 meshInstToWorld(const SCollisionMeshInstance& inst, const Vector4& v) {
    // w 1 lets the translation act on the vertex; it is then cleared because support answers with
    // w 0.
    Vector4 p = inst.matrix.transform({v.x, v.y, v.z, 1.0f});
    p.w = 0.0f;
    return p;
}

TEST(CollisionMeshSupport, OneTriangleGivesItsSupportVertexPlaced) {
    CollisionTestMesh m(meshInstLevelTriangle(), meshInstOptions(4), false);
    ASSERT_NE(m.data(), nullptr);
    SCollisionMeshInstance inst = m.instance();
    inst.matrix = meshInstPlacement(0.9f, 0.2f, 2.0f, {1, 2, 3, 1});
    inst.scale = 2.0f;
    SCollisionTriangle t;
    m.data()->getTriangle(t, m.data()->triangleIndices(0), false);
    const Vector4 directions[] = {
        {1, 0, 0, 0}, {-1, 0.1f, 0.2f, 0}, {0, 0, 1, 0}, {0.3f, 5, -1, 0}, {-0.2f, -1, -2, 0}};
    for (const Vector4& d : directions) {
        // Choosing the vertex takes the direction in the mesh's frame, while the answer is a world
        // position, hence the way in by directionToLocal and out by meshInstToWorld.
        const Vector4 dl = meshInstUnit(inst.directionToLocal(d));
        const Vector4 expected = meshInstToWorld(inst, t.vertices[supportIndex(t, dl)]);
        Vector4 out;
        // The return value is the caller's own out, not a copy.
        EXPECT_EQ(&inst.support(out, d), &out);
        collisionExpectNear4(out, expected, 1e-5f);
    }
}

TEST(CollisionMeshSupport, ScoreIsTheCosineNotTheProjection) {
    // (10, 1, 0) leads one triangle, (1, 0, 0) the other; along +x the second scores 1.
    MeshInstSource mesh;
    mesh.vertices = {{10, 1, 0}, {5, 5, 0}, {4, 1, 3}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}};
    mesh.triangles = {{0, 1, 2}, {3, 4, 5}};
    // Leaf size 4 keeps both triangles in one leaf scan; leaf size 1 makes the descent choose
    // between two leaves. There the far leaf has key 10 and is visited first, scoring 10 /
    // sqrt(101), about 0.995, and the other leaf's key of 1 is still higher, so it must be visited
    // as well.
    for (std::uint32_t leafSize : {4u, 1u}) {
        for (bool flip : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "leaf size " << leafSize << " flip " << flip);
            CollisionTestMesh m(mesh, meshInstOptions(leafSize), true);
            ASSERT_NE(m.data(), nullptr);
            ASSERT_EQ(m.data()->rootNode()->isLeaf(), leafSize == 4u);
            SCollisionMeshInstance inst = m.instance(flip);
            inst.matrix = meshInstPlacement(0.4f, 0.0f, 1.0f, {0, 5, 0, 1});
            // The placement's own turn is applied to +x, so after the move into the mesh's frame
            // the direction is +x again and the scores stay easy to work out.
            const Vector4 d = inst.matrix.rotateVector({1, 0, 0, 0});
            Vector4 out;
            SCollisionTriangle chosen;
            inst.supportWithTriangle(out, chosen, d);
            collisionExpectNear4(out, meshInstToWorld(inst, {1, 0, 0, 0}), 1e-5f);
            // The triangle stays in the mesh frame, read with the instance's flip.
            SCollisionTriangle expected;
            // The index follows the order in the written block: with one triangle per leaf the
            // triangle of (1, 0, 0) comes first, in a single leaf it stays second.
            m.data()->leafTriangle(expected, leafSize == 4u ? 1u : 0u, flip);
            for (int k = 0; k < 3; ++k)
                collisionExpectNear4(chosen.vertices[k], expected.vertices[k], 0.0f);
            collisionExpectNear4(chosen.plane, expected.plane, 0.0f);
            // Holds for both flips, because flipping leaves vertex 0 in place.
            collisionExpectNear4(chosen.vertices[0], {1, 0, 0, 0}, 0.0f);
        }
    }
}

TEST(CollisionMeshSupport, TriangleBelongsToTheChosenVertex) {
    // Leaf A (box key 10) is scanned first and wins with about 0.99995; leaf B (box key 1) is
    // scanned after it and scores only about 0.894.
    MeshInstSource mesh;
    mesh.vertices = {{10, 0.1f, 0}, {9, 0.1f, 1}, {9, 0, -1},
                     {1, 0.5f, 0},  {0, 0.5f, 1}, {0, 1, 0}};
    mesh.triangles = {{0, 1, 2}, {3, 4, 5}};
    CollisionTestMesh m(mesh, meshInstOptions(1), false);
    ASSERT_NE(m.data(), nullptr);
    ASSERT_FALSE(m.data()->rootNode()->isLeaf());
    const SCollisionMeshInstance inst = m.instance();
    Vector4 out;
    SCollisionTriangle chosen;
    // B's key of 1 is above A's score of 0.99995, so B cannot be pruned. Its scan must not replace
    // the triangle index recorded for A, or point and triangle would belong to different leaves.
    inst.supportWithTriangle(out, chosen, {1, 0, 0, 0});
    collisionExpectNear4(out, {10, 0.1f, 0, 0}, 0.0f);
    collisionExpectNear4(chosen.vertices[0], {10, 0.1f, 0, 0}, 0.0f);
    collisionExpectNear4(chosen.vertices[1], {9, 0.1f, 1, 0}, 0.0f);
}

TEST(CollisionMeshSupport, StepsAnswerAsEntryPoints) {
    SCollisionMeshNode node{};
    node.bounds.max = {1, 2, 3, 0};
    node.bounds.min = {-1, -2, -3, 0};
    Vector4 point;
    // y takes the max corner; the zero components of the direction take the min corner, which
    // gives x = -1 and z = -3.
    EXPECT_EQ(meshSupportNodeKey(node, {0, 1, 0, 0}, point), 2.0f);
    collisionExpectNear4(point, {-1, 2, -3, 0}, 0.0f);
    // x contributes 1 x 0.6 and z contributes -3 x -0.8; the expected value is written as that sum
    // so the floats match exactly.
    EXPECT_EQ(meshSupportNodeKey(node, {0.6f, 0, -0.8f, 0}, point), 0.6f + 2.4f);

    SCollisionTriangle t;
    t.setFromPoints({3, 0, 0, 0}, {0, 4, 0, 0}, {0, 0, 1, 0});
    Vector4 v;
    EXPECT_FLOAT_EQ(meshSupportTriangleScore(t, {1, 0, 0, 0}, v), 1.0f);
    collisionExpectNear4(v, {3, 0, 0, 0}, 0.0f);
    // Along the diagonal (3, 0, 0) and (0, 4, 0) have the same cosine, about 0.707. The second is
    // chosen because its projection is larger, 2.83 against 2.12.
    EXPECT_FLOAT_EQ(meshSupportTriangleScore(t, meshInstUnit({1, 1, 0, 0}), v),
                    4.0f / std::sqrt(2.0f) / 4.0f);
    collisionExpectNear4(v, {0, 4, 0, 0}, 0.0f);

    SCollisionMeshSupportEntry a, b;
    a.key = 1.0f;
    b.key = 1.0f;
    // Equal keys must answer false in both orders; an ordering that said true for equals would
    // break the standard sort and heap functions.
    EXPECT_FALSE(meshSupportKeyGreater(a, b));
    b.key = 0.5f;
    EXPECT_TRUE(meshSupportKeyGreater(a, b));
    EXPECT_FALSE(meshSupportKeyGreater(b, a));
}

TEST(CollisionMeshSupport, EqualsABruteForceScanOnRandomMeshes) {
    std::mt19937 rng(20240611);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_real_distribution<float> radius(1.0f, 20.0f);
    const auto randomDirection = [&] {
        Vector4 d;
        // Drops vectors shorter than 0.1, so that the division by the length stays well behaved.
        do {
            d = {unit(rng), unit(rng), unit(rng), 0.0f};
        } while (d.x * d.x + d.y * d.y + d.z * d.z < 0.01f);
        return meshInstUnit(d);
    };
    int compared = 0;
    for (int round = 0; round < 12; ++round) {
        // Vertices at least 1 from the mesh origin: there a box's projection bounds every score
        // of its vertices, and the pruned descent finds the scan's best.
        MeshInstSource mesh;
        // From 20 vertices in the first round to 97 in the last, so the indices fit the 16-bit
        // triangle entries.
        const int vertexCount = 20 + round * 7;
        for (int i = 0; i < vertexCount; ++i) {
            const Vector4 dir = randomDirection();
            // The lower limit of 1 matters. A vertex 0.5 away straight along d would score 1 while
            // its box could have a key of just 0.5, and the descent might prune the winner.
            const float r = radius(rng);
            mesh.vertices.push_back({dir.x * r, dir.y * r, dir.z * r});
        }
        std::uniform_int_distribution<int> pick(0, vertexCount - 1);
        for (int i = 0; i < 10 + round * 9; ++i) {
            // The three indices are kept distinct, so no triangle uses a vertex twice.
            const int a = pick(rng);
            int b = pick(rng), c = pick(rng);
            while (b == a) b = pick(rng);
            while (c == a || c == b) c = pick(rng);
            mesh.triangles.push_back({static_cast<std::uint16_t>(a), static_cast<std::uint16_t>(b),
                                      static_cast<std::uint16_t>(c)});
        }
        // Leaf sizes cycle through 1 to 4 and child counts through 1 to 8, so deep narrow trees
        // and flat wide ones both occur. The plane table and the flip alternate at other periods,
        // 2 and 3.
        const MeshInstOptions options = meshInstOptions(1 + static_cast<std::uint32_t>(round % 4),
                                                        1 + static_cast<std::uint32_t>(round % 8));
        CollisionTestMesh m(mesh, options, round % 2 == 0);
        ASSERT_NE(m.data(), nullptr) << "round " << round;
        SCollisionMeshInstance inst = m.instance(round % 3 == 0);
        inst.matrix = meshInstPlacement(unit(rng) * 3.0f, unit(rng) * 3.0f, 0.5f + round * 0.25f,
                                        {unit(rng) * 50, unit(rng) * 50, unit(rng) * 50, 1});
        // Kept equal to the scale inside the matrix, as the description requires.
        inst.scale = 0.5f + round * 0.25f;
        for (int n = 0; n < 40; ++n) {
            const Vector4 d = randomDirection();
            const MeshInstBrute brute = meshInstBruteSupport(inst, d);
            // The bound by the box key needs a non-negative score: dividing a negative projection
            // by a length above 1 raises it above the projection, and pruning could then lose the
            // best vertex.
            ASSERT_GE(brute.score, 0.0f);
            Vector4 out;
            SCollisionTriangle chosen;
            inst.supportWithTriangle(out, chosen, d);
            const Vector4 expected = meshInstToWorld(inst, brute.vertex);
            // Exact equality works because both sides pick a vertex from the same data and place
            // it with the same matrix; any difference means another vertex was chosen.
            EXPECT_EQ(out.x, expected.x) << "round " << round << " direction " << n;
            EXPECT_EQ(out.y, expected.y);
            EXPECT_EQ(out.z, expected.z);
            EXPECT_EQ(out.w, 0.0f);
            // Several triangles can share the winning vertex, so the check asks whether the
            // returned one contains it, not whether it has a certain index.
            bool holds = false;
            for (const Vector4& v : chosen.vertices) {
                holds = holds ||
                        (v.x == brute.vertex.x && v.y == brute.vertex.y && v.z == brute.vertex.z);
            }
            EXPECT_TRUE(holds) << "round " << round << " direction " << n;
            ++compared;
        }
    }
    // 480 directions in all, which shows that no round or direction was skipped.
    EXPECT_EQ(compared, 12 * 40);
}

}  // namespace
}  // namespace mgfx
