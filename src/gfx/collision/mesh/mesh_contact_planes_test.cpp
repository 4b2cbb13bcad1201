// Tests of the mesh contact buffer collection, the capsule's contact planes and its sweep.
#include "gfx/collision/mesh/mesh_contact_planes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "gfx/collision/convex/collision_convex.h"
#include "gfx/collision/convex/collision_hull_test_support.h"
#include "gfx/collision/mesh/collision_mesh_test_support.h"
#include "gfx/collision/shape/collision_vector.h"
#include "testing/collision_hull_writer.h"
#include "testing/collision_mesh_writer.h"

namespace mgfx {
namespace {

float planesTestLength3(const Vector4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

void planesTestExpectNear3(const Vector4& got, const Vector4& want, float tol) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

// A quarter turn about y, uniform scale s, translation t.
Matrix4 planesTestPlacement(float s, const Vector4& t) {
    Matrix4 m = matrixRotationY(1.5707964f);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) m(r, c) *= s;
    }
    m(3, 0) = t.x;
    m(3, 1) = t.y;
    m(3, 2) = t.z;
    m(3, 3) = 1.0f;
    return m;
}

Vector4 planesTestMovePoint(const Matrix4& m, float x, float y, float z) {
    const Vector4 p = m.transform(Vector4{x, y, z, 1.0f});
    return {p.x, p.y, p.z, 0.0f};
}

SCollisionCapsule planesTestCapsule(const Vector4& centre, const Vector4& axis, float halfLength,
                                    float radius) {
    SCollisionCapsule c;
    c.centre = centre;
    c.axis = axis;
    c.halfLength = halfLength;
    c.radius = radius;
    return c;
}

z64test::CollisionMeshBlockOptions planesTestOneLeaf() {
    z64test::CollisionMeshBlockOptions o;
    o.leafSize = 1000;  // the whole mesh is one leaf: triangles are reached in their order
    return o;
}

// ---------------------------------------------------------------- the buffer

TEST(CollisionMeshPlanesBuffer, KeepsTheFirst63AndTheLastOne) {
    CCollisionContactBuffer buffer;
    EXPECT_EQ(buffer.count, 0u);
    for (int i = 0; i < 70; ++i) {
        SCollisionTriangle t;
        t.plane = {0, 1, 0, static_cast<float>(i)};
        buffer.add(t, Vector4{1, 2, 3, 1}, Vector4{4, 5, 6, 1});
    }
    EXPECT_EQ(buffer.count, 64u);
    for (std::uint32_t i = 0; i < 63; ++i) EXPECT_EQ(buffer.entries[i].triangle.plane.w, float(i));
    EXPECT_EQ(buffer.last().triangle.plane.w, 69.0f);
    EXPECT_EQ(buffer.entries[63].pointOnShape.w, 0.0f);
    EXPECT_EQ(buffer.entries[63].pointOnTriangle.w, 0.0f);
}

TEST(CollisionMeshPlanesBuffer, MeshWithMoreThan64TouchedTrianglesDropsTheMiddle) {
    // 8 x 8 cells: 128 triangles under one box that covers the whole floor.
    const z64test::CollisionMeshSource source = z64test::collisionMeshFloor(8, 2.0f);
    CollisionTestMesh mesh(source, planesTestOneLeaf(), false);
    ASSERT_TRUE(mesh.ok());
    const SCollisionMeshInstance inst = mesh.instance();
    SCollisionAABB box;
    box.max = {3, 0.2f, 3, 0};
    box.min = {-3, -0.2f, -3, 0};
    std::vector<SCollisionMeshContact> out(80);
    ASSERT_EQ(inst.collectContacts(out.data(), box, 80), 64u);
    const auto vertex = [&](std::size_t triangle, int k) {
        const auto& v = source.vertices[source.triangles[triangle][k]];
        return Vector4{v[0], v[1], v[2], 0.0f};
    };
    for (std::size_t i = 0; i < 64; ++i) {
        const std::size_t want = i < 63 ? i : source.triangles.size() - 1;
        for (int k = 0; k < 3; ++k)
            planesTestExpectNear3(out[i].triangle.vertices[k], vertex(want, k), 1e-5f);
    }
    // A capacity below the count cuts the list.
    EXPECT_EQ(inst.collectContacts(out.data(), box, 10), 10u);
}

// ---------------------------------------------------------------- collectContacts

// The floor [-2, 2]^2 placed by a quarter turn, scale 2 and a translation; every shape reaches
// 0.1 (world) below the floor over the middle of the first triangle only.
class CollisionMeshPlanesCollect : public ::testing::Test {
protected:
    CollisionMeshPlanesCollect()
        : m_mesh(z64test::collisionMeshFloor(1, 2.0f), planesTestOneLeaf(), false),
          m_hull(z64test::collisionHullCube()) {
        m_inst = m_mesh.instance();
        m_inst.matrix = planesTestPlacement(2.0f, Vector4{5, 1, 3, 1});
        m_inst.scale = 2.0f;
        m_w = planesTestMovePoint(m_inst.matrix, -1, 0, -1);
    }

    Vector4 at(float x, float y, float z) const { return {m_w.x + x, m_w.y + y, m_w.z + z, 0}; }

    template <class Shape>
    void expectOneContact(const Shape& shape, const char* name) {
        SCOPED_TRACE(name);
        SCollisionMeshContact out[4];
        out[1].pointOnShape = {7, 7, 7, 7};
        ASSERT_EQ(m_inst.collectContacts(out, shape, 4), 1u);
        EXPECT_EQ(out[1].pointOnShape.x, 7.0f);  // nothing past the count
        const SCollisionMeshContact& c = out[0];
        // Triangle 0 of the floor: (-2, 0, -2), (-2, 0, 2), (2, 0, -2) moved by the matrix.
        planesTestExpectNear3(c.triangle.vertices[0], planesTestMovePoint(m_inst.matrix, -2, 0, -2),
                              1e-4f);
        planesTestExpectNear3(c.triangle.vertices[1], planesTestMovePoint(m_inst.matrix, -2, 0, 2),
                              1e-4f);
        planesTestExpectNear3(c.triangle.vertices[2], planesTestMovePoint(m_inst.matrix, 2, 0, -2),
                              1e-4f);
        planesTestExpectNear3(c.triangle.plane, Vector4{0, 1, 0, 0}, 1e-5f);
        EXPECT_NEAR(c.triangle.plane.w, -1.0f, 1e-4f);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(c.triangle.vertices[k].w, 0.0f);
        EXPECT_EQ(c.pointOnShape.w, 0.0f);
        EXPECT_EQ(c.pointOnTriangle.w, 0.0f);
        EXPECT_NEAR(c.pointOnTriangle.y, m_w.y, 1e-3f);
        EXPECT_LE(c.pointOnShape.y, m_w.y + 1e-3f);
        EXPECT_GE(c.pointOnShape.y, m_w.y - 0.1f - 1e-3f);
        for (const Vector4* p : {&c.pointOnShape, &c.pointOnTriangle}) {
            EXPECT_LT(std::fabs(p->x - m_w.x), 0.5f);
            EXPECT_LT(std::fabs(p->z - m_w.z), 0.5f);
        }
        // Capacity 0 gives none.
        EXPECT_EQ(m_inst.collectContacts(out, shape, 0), 0u);
    }

    CollisionTestMesh m_mesh;
    CollisionTestHull m_hull;
    SCollisionMeshInstance m_inst;
    Vector4 m_w{0, 0, 0, 0};
};

TEST_F(CollisionMeshPlanesCollect, EachShapeGivesItsContactInWorldSpace) {
    ASSERT_TRUE(m_mesh.ok());
    ASSERT_TRUE(m_hull.ok());
    SCollisionAABB aabb;
    aabb.max = at(0.3f, 0.5f, 0.3f);
    aabb.min = at(-0.3f, -0.1f, -0.3f);
    expectOneContact(aabb, "aabb");

    SCollisionBox box;
    box.centre = at(0, 0.2f, 0);
    box.halfExtents = {0.3f, 0.3f, 0.3f, 0};
    expectOneContact(box, "box");

    expectOneContact(planesTestCapsule(at(0, 0.3f, 0), Vector4{0, 1, 0, 0}, 0.2f, 0.2f), "capsule");

    SCollisionCylinder cylinder;
    cylinder.set(at(0, 0.2f, 0), Vector4{0, 1, 0, 0}, 0.3f, 0.2f);
    expectOneContact(cylinder, "cylinder");

    Matrix4 place{{0.6f, 0, 0, 0, 0, 0.6f, 0, 0, 0, 0, 0.6f, 0, 0, 0, 0, 1}};
    const Vector4 hc = at(0, 0.2f, 0);
    place(3, 0) = hc.x;
    place(3, 1) = hc.y;
    place(3, 2) = hc.z;
    SCollisionConvex hull = m_hull.placed(place, 0.6f);
    hull.computeBounds(hull.worldBounds);
    expectOneContact(hull, "convex");

    SCollisionSegment segment;
    segment.p0 = at(0, -0.1f, 0);
    segment.p1 = at(0.1f, 0.5f, 0);
    expectOneContact(segment, "segment");

    SCollisionSphere sphere;
    sphere.centre = at(0, 0.2f, 0);
    sphere.radius = 0.3f;
    expectOneContact(sphere, "sphere");

    SCollisionTriangle triangle;
    triangle.setFromPoints(at(-0.2f, -0.1f, 0), at(0.2f, -0.1f, 0), at(0, 0.4f, 0));
    expectOneContact(triangle, "triangle");

    SCollisionMeshContact none[2];
    sphere.centre = at(0, 0.5f, 0);
    EXPECT_EQ(m_inst.collectContacts(none, sphere, 2), 0u);
}

// ---------------------------------------------------------------- contact planes

TEST(CollisionMeshPlanesCapsule, RestingOnTwoCoplanarTrianglesGivesTwoUpwardPlanes) {
    CollisionTestMesh mesh(z64test::collisionMeshFloor(1, 2.0f), planesTestOneLeaf(), false);
    ASSERT_TRUE(mesh.ok());
    const SCollisionMeshInstance inst = mesh.instance();
    // Lying along x across the diagonal, 0.05 into the floor.
    const SCollisionCapsule capsule =
        planesTestCapsule(Vector4{0, 0.2f, 0.3f, 0}, Vector4{1, 0, 0, 0}, 0.8f, 0.25f);
    Vector4 planes[16];
    ASSERT_EQ(inst.capsuleContactPlanes(planes, capsule), 2u);
    for (int i = 0; i < 2; ++i) {
        planesTestExpectNear3(planes[i], Vector4{0, 1, 0, 0}, 1e-5f);
        EXPECT_NEAR(planes[i].w, -0.05f, 1e-5f);
    }
    // Lifted clear: no plane.
    const SCollisionCapsule above =
        planesTestCapsule(Vector4{0, 0.3f, 0.3f, 0}, Vector4{1, 0, 0, 0}, 0.8f, 0.25f);
    EXPECT_EQ(inst.capsuleContactPlanes(planes, above), 0u);
    // A ball (core of length 0) over the first triangle's middle still gets a finite normal.
    const SCollisionCapsule ball =
        planesTestCapsule(Vector4{-1, 0.2f, -1, 0}, Vector4{0, 1, 0, 0}, 0.0f, 0.25f);
    ASSERT_EQ(inst.capsuleContactPlanes(planes, ball), 1u);
    planesTestExpectNear3(planes[0], Vector4{0, 1, 0, 0}, 1e-5f);
    EXPECT_NEAR(planes[0].w, -0.05f, 1e-5f);
}

TEST(CollisionMeshPlanesCapsule, NormalsAreTurnedAndScaledDepthStaysInTheMeshFrame) {
    CollisionTestMesh mesh(z64test::collisionMeshFloor(1, 2.0f), planesTestOneLeaf(), false);
    ASSERT_TRUE(mesh.ok());
    SCollisionMeshInstance inst = mesh.instance();
    // Upside down (the floor faces world -y), scale 2, floor at world y = 4.
    inst.matrix = Matrix4{{2, 0, 0, 0, 0, -2, 0, 0, 0, 0, -2, 0, 1, 4, 0, 1}};
    inst.scale = 2.0f;
    // Hanging below the floor, 0.1 (world) into it: 0.05 in the mesh frame.
    const SCollisionCapsule capsule =
        planesTestCapsule(Vector4{1 + -2.0f, 4 - 0.9f, 2.0f, 0}, Vector4{0, 1, 0, 0}, 0.2f, 0.8f);
    Vector4 planes[16];
    ASSERT_EQ(inst.capsuleContactPlanes(planes, capsule), 1u);
    planesTestExpectNear3(planes[0], Vector4{0, -2, 0, 0}, 1e-4f);
    EXPECT_NEAR(planes[0].w, -0.05f, 1e-4f);
}

TEST(CollisionMeshPlanesCapsule, MoreThan15TouchedTrianglesGiveExactly15) {
    CollisionTestMesh mesh(z64test::collisionMeshFloor(8, 2.0f), {}, false);
    ASSERT_TRUE(mesh.ok());
    const SCollisionMeshInstance inst = mesh.instance();
    // Along the diagonal cells over the whole floor: far more than 15 triangles.
    const SCollisionCapsule capsule =
        planesTestCapsule(Vector4{0, 0.4f, 0, 0}, Vector4{1, 0, 0, 0}, 1.8f, 0.5f);
    SCollisionMeshContact all[64];
    ASSERT_GT(inst.collectContacts(all, capsule, 64), 15u);
    Vector4 planes[16];
    planes[15] = {9, 9, 9, 9};
    ASSERT_EQ(inst.capsuleContactPlanes(planes, capsule), 15u);
    EXPECT_EQ(planes[15].x, 9.0f);
    // Under the axis the depth is 0.1 straight up; vertices near the ends are met at a slant.
    for (int i = 0; i < 15; ++i) {
        EXPECT_NEAR(planesTestLength3(planes[i]), 1.0f, 1e-5f);
        EXPECT_GT(planes[i].y, 0.9f);
        EXPECT_LT(planes[i].w, 0.0f);
        EXPECT_GE(planes[i].w, -0.1f - 1e-4f);
    }
}

// ---------------------------------------------------------------- sweeps

struct PlanesTestSweepCase {
    const char* name;
    Vector4 centre;
    Vector4 move;
    bool hit;
    float fraction;
    Vector4 normal;  // expected world normal
};

TEST(CollisionMeshPlanesSweep, FloorCases) {
    // Two triangles over [-4, 4]^2, split along x + z = 0; each case stays over one of them.
    CollisionTestMesh mesh(z64test::collisionMeshFloor(1, 4.0f), {}, false);
    ASSERT_TRUE(mesh.ok());
    const SCollisionMeshInstance inst = mesh.instance();
    const Vector4 callers{0, 0, 3, 0};
    const PlanesTestSweepCase cases[] = {
        // Lowest point 1 above the floor, moved down by 2: halfway.
        {"falling", {1, 1.5f, 1, 0}, {0, -2, 0, 0}, true, 0.5f, {0, 1, 0, 0}},
        // Already touching, moved along the floor: m . n is 0, no hit.
        {"parallel", {1, 0.45f, 1, 0}, {1.5f, 0, 0, 0}, false, 1.0f, {0, 0, 1, 0}},
        // Approach 0.05 < 2 x 0.04 + 0.0011920929 but still against the floor: hit at 1.
        {"grazing", {-3, 0.54f, -1, 0}, {2, -0.05f, 0, 0}, true, 1.0f, {0, 1, 0, 0}},
        // Moving away from the floor it rests on.
        {"leaving", {1, 0.45f, 1, 0}, {0, 1, 0, 0}, false, 1.0f, {0, 0, 1, 0}},
        // Nothing in reach of the swept box.
        {"clear", {1, 3, 1, 0}, {0, -1, 0, 0}, false, 1.0f, {0, 0, 1, 0}},
    };
    for (const PlanesTestSweepCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SCollisionCapsule capsule =
            planesTestCapsule(c.centre, Vector4{0, 1, 0, 0}, 0.25f, 0.25f);
        float fraction = -1.0f;
        Vector4 normal = callers;
        EXPECT_EQ(inst.sweepCapsule(fraction, normal, capsule, c.move), c.hit);
        EXPECT_NEAR(fraction, c.fraction, 1e-4f);
        planesTestExpectNear3(normal, c.normal, 1e-4f);
    }
}

TEST(CollisionMeshPlanesSweep, PlacedInstanceGivesWorldFractionAndUnitNormal) {
    CollisionTestMesh mesh(z64test::collisionMeshFloor(2, 2.0f), {}, false);
    ASSERT_TRUE(mesh.ok());
    SCollisionMeshInstance inst = mesh.instance();
    inst.matrix = planesTestPlacement(2.0f, Vector4{5, -1, 3, 1});
    inst.scale = 2.0f;
    // Lowest point 0.8 above the floor at world y = -1, moved down by 3.2.
    const SCollisionCapsule capsule =
        planesTestCapsule(Vector4{6.0f, 0.8f, 2.6f, 0}, Vector4{0, 1, 0, 0}, 0.3f, 0.7f);
    float fraction = -1.0f;
    Vector4 normal{1, 0, 0, 0};
    ASSERT_TRUE(inst.sweepCapsule(fraction, normal, capsule, Vector4{0, -3.2f, 0, 0}));
    EXPECT_NEAR(fraction, 0.25f, 1e-4f);
    planesTestExpectNear3(normal, Vector4{0, 1, 0, 0}, 1e-4f);
}

// One triangle in the plane x + y = 1.7, facing the origin.
z64test::CollisionMeshSource planesTestSlantedWall() {
    z64test::CollisionMeshSource s;
    s.vertices = {{6.7f, -5, -5}, {-5, 6.7f, -5}, {0.85f, 0.85f, 10}};
    s.triangles = {{0, 2, 1}};
    return s;
}

TEST(CollisionMeshPlanesSweep, TriangleReachedOnlyAfterTheWholeMoveIsNoHit) {
    CollisionTestMesh mesh(planesTestSlantedWall(), {}, false);
    ASSERT_TRUE(mesh.ok());
    const SCollisionMeshInstance inst = mesh.instance();
    // A ball (core of length 0) of radius 1 at the origin: 1.7 / sqrt 2 - 1 = 0.2021 from the wall.
    const SCollisionCapsule ball =
        planesTestCapsule(Vector4{0, 0, 0, 0}, Vector4{0, 1, 0, 0}, 0.0f, 1.0f);
    const float gap = 1.7f / std::sqrt(2.0f) - 1.0f;
    const Vector4 wallNormal{-1 / std::sqrt(2.0f), -1 / std::sqrt(2.0f), 0, 0};

    // The swept box's corner reaches the wall, the ball does not (needs t = 1.43).
    float fraction = -1.0f;
    Vector4 normal{0, 0, 1, 0};
    EXPECT_FALSE(inst.sweepCapsule(fraction, normal, ball, Vector4{0.1f, 0.1f, 0, 0}));
    EXPECT_EQ(fraction, 1.0f);
    planesTestExpectNear3(normal, Vector4{0, 0, 1, 0}, 1e-6f);

    // Twice the move reaches it at gap / |m|.
    EXPECT_TRUE(inst.sweepCapsule(fraction, normal, ball, Vector4{0.2f, 0.2f, 0, 0}));
    EXPECT_NEAR(fraction, gap / (0.2f * std::sqrt(2.0f)), 1e-4f);
    planesTestExpectNear3(normal, wallNormal, 1e-4f);

    // The triangle sweep on its own answers false with t 1 past the move.
    SCollisionTriangle wall;
    wall.setFromPoints(Vector4{6.7f, -5, -5, 0}, Vector4{0.85f, 0.85f, 10, 0},
                       Vector4{-5, 6.7f, -5, 0});
    float t = -1.0f;
    Vector4 n{0, 0, 0, 0};
    EXPECT_FALSE(sweepCapsuleTriangle(t, n, ball, Vector4{0.1f, 0.1f, 0, 0}, wall));
    EXPECT_EQ(t, 1.0f);
    EXPECT_TRUE(sweepCapsuleTriangle(t, n, ball, Vector4{0.2f, 0.2f, 0, 0}, wall));
    EXPECT_NEAR(t, gap / (0.2f * std::sqrt(2.0f)), 1e-4f);
    planesTestExpectNear3(n, wallNormal, 1e-4f);
    EXPECT_NEAR(planesTestLength3(n), 1.0f, 1e-5f);
}

}  // namespace
}  // namespace mgfx
