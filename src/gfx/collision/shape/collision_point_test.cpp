// Tests of the point queries: containment boundaries and the closest point of every shape.
#include "gfx/collision/shape/collision_point.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gfx/collision/collision_test_expect.h"

namespace mgfx {
namespace {

// Neighbouring floats near 10, where the turned box stands, are about 1e-6 apart, so this leaves
// room for several rounding steps.
constexpr float kPointTestNear = 1e-5f;

float pointTestDot3(const Vector4& a, const Vector4& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// A box turned by 40 degrees about (1, 2, 2)/3 and moved to (10, -4, 7).
SCollisionBox pointTestTurnedBox(const Vector4& half) {
    const float s = std::sin(0.349066f);  // half of 40 degrees
    // The axis (1, 2, 2)/3 has unit length because 1 + 4 + 4 is 9, so the quaternion is unit as
    // well. rotationMatrixFromQuaternion does not normalise, hence the care.
    const Vector4 q{s / 3.0f, 2.0f * s / 3.0f, 2.0f * s / 3.0f, std::cos(0.349066f)};
    SCollisionBox box;
    // Going through setFromRotation also brings the quaternion to matrix code into the tests that
    // use this box.
    box.setFromRotation({10, -4, 7, 0}, q, half);
    return box;
}

// centre + l.x axis0 + l.y axis1 + l.z axis2, written out here independently of the box.
Vector4 pointTestToWorld(const SCollisionBox& box, const Vector4& l) {
    // Starting from the centre gives the result the centre's w, which the setters of the box clear
    // to 0.
    Vector4 p = box.centre;
    for (int i = 0; i < 3; ++i) {
        const float k = l.data()[i];
        p.x += k * box.axes[i].x;
        p.y += k * box.axes[i].y;
        p.z += k * box.axes[i].z;
    }
    return p;
}

// Each case runs three times: on a box with the world axes, on the equal SCollisionAABB, and on a
// turned box. The expected local point is the same for the three, so a difference between them
// points at the frame change rather than at the face choice.
TEST(CollisionPointBox, ClosestPointPushesInsidePointsOntoTheNearestFace) {
    struct Case {
        const char* name;
        Vector4 half;
        Vector4 local;
        Vector4 want;
    };
    // At the centre of (1, 2, 3) the distances are 1, 2 and 3, so x wins, and the equal distances
    // to its two faces go to the max face. The two tie rows pin the order between axes: x before
    // y, but z before x. The outside row changes x and y only, as z 0.5 already lies within its
    // slab.
    const std::vector<Case> cases = {
        {"nearest +x face", {1, 2, 3, 0}, {0.5f, 0, 0, 0}, {1, 0, 0, 0}},
        {"centre: max face, x axis", {1, 2, 3, 0}, {0, 0, 0, 0}, {1, 0, 0, 0}},
        {"nearest -y face", {1, 2, 3, 0}, {0, -1.5f, 0, 0}, {0, -2, 0, 0}},
        {"nearest -z face", {1, 2, 3, 0}, {0.2f, 0.5f, -2.5f, 0}, {0.2f, 0.5f, -3, 0}},
        {"x and y tie: x", {1, 1, 3, 0}, {0, 0, 0, 0}, {1, 0, 0, 0}},
        {"x and z tie: z", {1, 2, 1, 0}, {0, 0, 0, 0}, {0, 0, 1, 0}},
        {"outside: clamped, not pushed", {1, 2, 3, 0}, {5, -7, 0.5f, 0}, {1, -2, 0.5f, 0}},
        {"on a face counts as inside", {1, 2, 3, 0}, {-1, 0.2f, 0.9f, 0}, {-1, 0.2f, 0.9f, 0}},
    };
    for (const Case& c : cases) {
        SCollisionBox axisBox;
        // With unit world axes and the centre at the origin, local and world coordinates are
        // equal, so c.local can be passed as it is.
        axisBox.setFromAxes({0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, c.half);
        Vector4 got;
        closestPoint(axisBox, c.local, got);
        // A tolerance of zero is possible because clamping copies stored numbers, and the identity
        // axes only multiply by 1 and add 0.
        collisionExpectNear4(got, c.want, 0.0f, std::string("box ") + c.name);

        SCollisionAABB aabb;
        aabb.set(c.half, Vector4{-c.half.x, -c.half.y, -c.half.z, 0});
        // The point carries w 1 here while the expected w is 0, so a w leaking from p into the
        // result would show.
        closestPoint(aabb, Vector4{c.local.x, c.local.y, c.local.z, 1.0f}, got);
        collisionExpectNear4(got, c.want, 0.0f, std::string("aabb ") + c.name);

        const SCollisionBox turned = pointTestTurnedBox(c.half);
        // The tie rows hold on the turned box too: their local point is zero, so p equals the
        // centre exactly and no rounding can break the tie.
        closestPoint(turned, pointTestToWorld(turned, c.local), got);
        collisionExpectNear4(got, pointTestToWorld(turned, c.want), kPointTestNear,
                             std::string("turned ") + c.name);
    }
}

// The rows come in pairs on either side of a boundary. The box kinds allow 0.0011920929 past a
// face, so 0.001 is in and 0.002 is out; spheres, cylinders and capsules have no such margin, and
// their rows on the surface use numbers that check the equality itself.
TEST(CollisionPointContains, BoundariesOfEveryShape) {
    SCollisionAABB aabb;
    aabb.set({1, 2, 3, 0}, {-1, -2, -3, 0});
    const SCollisionBox turned = pointTestTurnedBox({1, 2, 3, 0});
    SCollisionBox flat;  // zero height: made non-degenerate downwards
    // The z slab becomes -0.0011920929 to 0, and insideSlab widens it by the same amount again.
    // The lower limit is thus about -0.00238, between the -0.002 and -0.0025 of the cases.
    flat.setFromAxes({0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 1, 0, 0});
    const SCollisionSphere sphere{{1, 2, 3, 0}, 2.0f};
    SCollisionCylinder cylinder;
    cylinder.set({0, 0, 0, 0}, {0, 1, 0, 0}, 1.0f, 1.0f);
    SCollisionCapsule capsule;
    // The half length covers the core only, so the capsule reaches 1 + 0.5 = 1.5 along its axis.
    capsule.set({0, 0, 0, 0}, {0, 1, 0, 0}, 1.0f, 0.5f);
    SCollisionCapsule lying;
    lying.set({0, 0, 0, 0}, {1, 0, 0, 0}, 1.0f, 0.5f);
    SCollisionTriangle triangle;
    triangle.vertices[0] = {0, 0, 0, 0};
    triangle.vertices[1] = {1, 0, 0, 0};
    triangle.vertices[2] = {0, 1, 0, 0};
    // The vertices were written directly, so the plane has to be computed before a query reads it.
    // This winding gives the normal (0, 0, 1).
    triangle.computePlane();

    struct Case {
        const char* name;
        bool got;
        bool want;
    };
    // The queries run while this list is built, so the shapes above must be complete by now. Past
    // edge bc means x + y above 1: (0.5, 0.5) lies on it and (0.6, 0.6) outside. The rows 10 units
    // off the plane separate the prism tests, which accept them, from containsPoint, which does
    // not.
    const std::vector<Case> cases = {
        {"aabb 0.001 past +x", containsPoint(aabb, {1.001f, 0, 0, 0}), true},
        {"aabb 0.002 past +x", containsPoint(aabb, {1.002f, 0, 0, 0}), false},
        {"aabb 0.001 past -y", containsPoint(aabb, {0, -2.001f, 0, 0}), true},
        {"aabb 0.002 past -y", containsPoint(aabb, {0, -2.002f, 0, 0}), false},
        {"aabb 0.002 past +z", containsPoint(aabb, {0, 0, 3.002f, 0}), false},
        {"box 0.001 past +x", containsPoint(turned, pointTestToWorld(turned, {1.001f, 0, 0, 0})),
         true},
        {"box 0.002 past +x", containsPoint(turned, pointTestToWorld(turned, {1.002f, 0, 0, 0})),
         false},
        {"box 0.001 past -z", containsPoint(turned, pointTestToWorld(turned, {0, 0, -3.001f, 0})),
         true},
        {"box 0.002 past -z", containsPoint(turned, pointTestToWorld(turned, {0, 0, -3.002f, 0})),
         false},
        {"flat box on its plane", containsPoint(flat, {0.5f, 0.5f, 0, 0}), true},
        {"flat box below its plane", containsPoint(flat, {0.5f, 0.5f, -0.002f, 0}), true},
        {"flat box 0.0025 below", containsPoint(flat, {0.5f, 0.5f, -0.0025f, 0}), false},
        {"sphere on surface", containsPoint(sphere, {3, 2, 3, 0}), true},
        {"sphere on surface, w 1", containsPoint(sphere, {1, 2, 1, 1}), true},
        {"sphere just outside", containsPoint(sphere, {1, 4.01f, 3, 0}), false},
        {"cylinder top cap", containsPoint(cylinder, {0, 1, 0, 0}), true},
        {"cylinder bottom cap", containsPoint(cylinder, {0, -1, 0, 0}), true},
        {"cylinder wall", containsPoint(cylinder, {1, 0, 0, 0}), true},
        {"cylinder rim", containsPoint(cylinder, {0, 1, -1, 0}), true},
        {"cylinder above cap", containsPoint(cylinder, {0, 1.01f, 0, 0}), false},
        {"cylinder outside wall", containsPoint(cylinder, {0, 0, 1.01f, 0}), false},
        {"cylinder beyond rim, no rounding", containsPoint(cylinder, {0.8f, 1.1f, 0, 0}), false},
        {"capsule top", containsPoint(capsule, {0, 1.5f, 0, 0}), true},
        {"capsule bottom", containsPoint(capsule, {0, -1.5f, 0, 0}), true},
        {"capsule core wall", containsPoint(capsule, {0.5f, 0, 0, 0}), true},
        {"capsule wall at the end", containsPoint(capsule, {0, 1, 0.5f, 0}), true},
        {"capsule end sphere inside", containsPoint(capsule, {0.35f, 1.35f, 0, 0}), true},
        {"capsule end sphere outside", containsPoint(capsule, {0.36f, -1.36f, 0, 0}), false},
        {"capsule past top", containsPoint(capsule, {0, 1.51f, 0, 0}), false},
        {"capsule outside wall", containsPoint(capsule, {0.51f, 0, 0, 0}), false},
        {"lying capsule end", containsPoint(lying, {-1.5f, 0, 0, 0}), true},
        {"lying capsule wall", containsPoint(lying, {0.3f, 0, 0.5f, 0}), true},
        {"lying capsule outside", containsPoint(lying, {0.3f, 0.51f, 0, 0}), false},
        {"triangle interior", containsPoint(triangle, {0.25f, 0.25f, 0, 0}), true},
        {"triangle 0.001 off plane", containsPoint(triangle, {0.25f, 0.25f, 0.001f, 0}), true},
        {"triangle 0.002 off plane", containsPoint(triangle, {0.25f, 0.25f, -0.002f, 0}), false},
        {"triangle on edge bc", containsPoint(triangle, {0.5f, 0.5f, 0, 0}), true},
        {"triangle on vertex", containsPoint(triangle, {1, 0, 0, 0}), true},
        {"triangle past bc", containsPoint(triangle, {0.6f, 0.6f, 0, 0}), false},
        {"triangle past ca", containsPoint(triangle, {-0.1f, 0.5f, 0, 0}), false},
        {"triangle 10 above", containsPoint(triangle, {0.25f, 0.25f, 10, 0}), false},
        {"edges: 10 above", insideEdges(triangle, {0.25f, 0.25f, 10, 0}), true},
        {"edges: 10 below, on edge ab", insideEdges(triangle, {0.5f, 0, -10, 0}), true},
        {"edges: past ab", insideEdges(triangle, {0.5f, -0.1f, 10, 0}), false},
        {"edges: past bc", insideEdges(triangle, {0.6f, 0.6f, 3, 0}), false},
        {"projected: 10 above", containsProjectedPoint(triangle, {0.25f, 0.25f, 10, 0}), true},
        {"projected: past ca", containsProjectedPoint(triangle, {-0.1f, 0.5f, 10, 0}), false},
    };
    // EXPECT_EQ does not stop the test, so one run reports each failing row by its name.
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
}

TEST(CollisionPointCylinder, ClosestPointOfEveryBranch) {
    SCollisionCylinder upright;
    // Height and radius are equal here, which makes the centre a tie between cap and wall; the
    // code settles it for the wall.
    upright.set({0, 0, 0, 0}, {0, 1, 0, 0}, 1.0f, 1.0f);
    SCollisionCylinder lying;
    lying.set({10, 0, 0, 0}, {1, 0, 0, 0}, 1.0f, 1.0f);
    SCollisionCylinder tall;
    // Half height 2 and radius 0.5: at height 0.3 the cap is 1.7 away, so the wall is nearer even
    // on the axis.
    tall.set({0, 0, 0, 0}, {0, 1, 0, 0}, 2.0f, 0.5f);
    struct Case {
        const char* name;
        const SCollisionCylinder* cylinder;
        Vector4 p;
        Vector4 want;
    };
    // The rows follow the branches in order: on the axis, between the caps, then level with a cap
    // or beyond. In the last row p is 0.2 along the axis with the radial part (0.3, -0.4) of
    // length 0.5. The wall is 0.5 away and the cap 0.8, so the radial part is doubled to (0.6,
    // -0.8).
    const std::vector<Case> cases = {
        {"axis, cap nearer", &upright, {0, 0.5f, 0, 0}, {0, 1, 0, 0}},
        {"axis, bottom cap nearer", &upright, {0, -0.5f, 0, 0}, {0, -1, 0, 0}},
        // perpendicularTo (0, 1, 0) is (0, 0, -1).
        {"axis, cap as far as wall", &upright, {0, 0, 0, 0}, {0, 0, -1, 0}},
        {"axis, wall nearer", &tall, {0, 0.3f, 0, 0}, {0, 0.3f, -0.5f, 0}},
        {"axis within tolerance", &upright, {0.001f, 0.5f, 0, 0}, {0, 1, 0, 0}},
        {"axis beyond top", &upright, {0, 3, 0, 0}, {0, 1, 0, 0}},
        {"axis beyond bottom", &upright, {0, -3, 0, 0}, {0, -1, 0, 0}},
        {"inside, wall nearer", &upright, {0.8f, 0, 0, 0}, {1, 0, 0, 0}},
        {"inside, top cap nearer", &upright, {0.2f, 0.9f, 0, 0}, {0.2f, 1, 0, 0}},
        {"inside, bottom cap nearer", &upright, {0.2f, -0.9f, 0.1f, 0}, {0.2f, -1, 0.1f, 0}},
        {"outside the wall", &upright, {3, 0.5f, 0, 0}, {1, 0.5f, 0, 0}},
        {"outside the wall near a cap", &upright, {3, 0.9f, 0, 0}, {1, 0.9f, 0, 0}},
        {"beyond the cap, over it", &upright, {0.5f, 2, 0.25f, 0}, {0.5f, 1, 0.25f, 0}},
        {"beyond the cap, past the rim", &upright, {3, 2, 4, 0}, {0.6f, 1, 0.8f, 0}},
        {"below, past the rim", &upright, {0, -2, 5, 0}, {0, -1, 1, 0}},
        {"on the cap plane", &upright, {0.5f, 1, 0, 0}, {0.5f, 1, 0, 0}},
        {"lying, axis, cap nearer", &lying, {10.5f, 0, 0, 0}, {11, 0, 0, 0}},
        {"lying, inside, wall nearer", &lying, {10.2f, 0.3f, -0.4f, 0}, {10.2f, 0.6f, -0.8f, 0}},
    };
    for (const Case& c : cases) {
        Vector4 got;
        closestPoint(*c.cylinder, c.p, got);
        collisionExpectNear4(got, c.want, kPointTestNear, c.name);
    }
}

// The guards replace a direction that is too short to normalise. Rows with w 1 make sure that w
// does not hide a zero offset in x, y and z.
TEST(CollisionPointRound, SphereAndCapsuleGuardTheirCentreAndCore) {
    const SCollisionSphere sphere{{1, 2, 3, 0}, 2.0f};
    SCollisionCapsule capsule;
    capsule.set({0, 0, 0, 0}, {0, 1, 0, 0}, 1.0f, 0.5f);
    Vector4 got;
    struct Case {
        const char* name;
        Vector4 p;
        Vector4 want;
    };
    // The offsets 0.00001 and 0.00002 enclose the guard's limit: the first still gives the fixed
    // +x answer, the second already follows its own direction to (1, 4, 3). In the last row the
    // offset (0.3, 0.4) has length 0.5 and is scaled by 4 to (1.2, 1.6).
    const std::vector<Case> sphereCases = {
        {"centre", {1, 2, 3, 0}, {3, 2, 3, 0}},
        {"centre with w 1", {1, 2, 3, 1}, {3, 2, 3, 0}},
        {"within the guard", {1, 2.00001f, 3, 0}, {3, 2, 3, 0}},
        {"past the guard", {1, 2.00002f, 3, 0}, {1, 4, 3, 0}},
        {"outside", {1, 2, 13, 0}, {1, 2, 5, 0}},
        {"inside", {1.3f, 2.4f, 3, 0}, {2.2f, 3.6f, 3, 0}},
    };
    for (const Case& c : sphereCases) {
        closestPoint(sphere, c.p, got);
        collisionExpectNear4(got, c.want, kPointTestNear, std::string("sphere ") + c.name);
    }
    // The core runs from (0, -1, 0) to (0, 1, 0). For (0, 5, 0) the parameter is 6/2 = 3, clamped
    // to the upper end, and one radius further gives 1.5. At the core end the offset is zero, so
    // the sideways direction is used there as well.
    const std::vector<Case> capsuleCases = {
        // perpendicularTo (0, 1, 0) is (0, 0, -1).
        {"on the core", {0, 0.3f, 0, 0}, {0, 0.3f, -0.5f, 0}},
        {"on the core with w 1", {0, 0.3f, 0, 1}, {0, 0.3f, -0.5f, 0}},
        {"at a core end", {0, -1, 0, 0}, {0, -1, -0.5f, 0}},
        {"beside the core", {2, 0.3f, 0, 0}, {0.5f, 0.3f, 0, 0}},
        {"inside beside the core", {0, -0.2f, 0.1f, 0}, {0, -0.2f, 0.5f, 0}},
        {"past the top", {0, 5, 0, 0}, {0, 1.5f, 0, 0}},
        {"past the bottom, off axis", {0, -4, 4, 0}, {0, -1.3f, 0.4f, 0}},
    };
    for (const Case& c : capsuleCases) {
        closestPoint(capsule, c.p, got);
        collisionExpectNear4(got, c.want, kPointTestNear, std::string("capsule ") + c.name);
    }
}

TEST(CollisionPointPerpendicular, EveryBranchGivesAUnitPerpendicular) {
    struct Case {
        Vector4 v;
        int zeroComponent;  // the component each branch leaves out
    };
    // The first four rows reach the three return statements, the last by both of its ways in. The
    // others hold zeros and ties: equal sizes leave out z, while (0, 2, 2) leaves out x. The w of
    // 5 must not reach the result.
    const std::vector<Case> cases = {
        {{0.1f, 0.9f, 0.3f, 5}, 0},  {{0.3f, -0.9f, 0.1f, 5}, 2}, {{-0.9f, 0.1f, 0.3f, 5}, 1},
        {{0.9f, 0.3f, -0.1f, 5}, 2}, {{0, 1, 0, 0}, 0},           {{1, 0, 0, 0}, 2},
        {{0, 0, -1, 0}, 1},          {{0.5f, 0.5f, 0.5f, 0}, 2},  {{0, 2, 2, 0}, 0},
    };
    for (const Case& c : cases) {
        const Vector4 u = perpendicularTo(c.v);
        const std::string what =
            std::to_string(c.v.x) + " " + std::to_string(c.v.y) + " " + std::to_string(c.v.z);
        EXPECT_NEAR(pointTestDot3(u, u), 1.0f, 1e-6f) << what;
        EXPECT_NEAR(pointTestDot3(u, c.v), 0.0f, 1e-6f) << what;
        // Exact comparison is right for w and the dropped component, since perpendicularTo returns
        // them as literal zeros.
        EXPECT_EQ(u.w, 0.0f) << what;
        EXPECT_EQ(u.data()[c.zeroComponent], 0.0f) << what;
    }
}

TEST(CollisionPointTriangle, ClosestPointOfEveryRegion) {
    SCollisionTriangle flat;
    flat.vertices[0] = {0, 0, 0, 0};
    flat.vertices[1] = {1, 0, 0, 0};
    flat.vertices[2] = {0, 1, 0, 0};
    // The interior rows project onto the stored plane, so they would fail if it were not computed
    // here.
    flat.computePlane();
    SCollisionTriangle upright;  // in the plane y = 0, normal -y
    upright.vertices[0] = {0, 0, 0, 0};
    upright.vertices[1] = {2, 0, 0, 0};
    upright.vertices[2] = {0, 0, 2, 0};
    upright.computePlane();
    struct Case {
        const char* name;
        const SCollisionTriangle* triangle;
        Vector4 p;
        Vector4 want;
    };
    // One row or more per region. For vertex b the offset (1, -0.5, 1) gives 1 along ab and -1.5
    // along bc, so p lies past b on both edges. The upright edge row gives 4 and -4 along bc,
    // hence its midpoint (1, 0, 1). Heights such as 7 and -7 show that distance from the plane
    // does not change the region.
    const std::vector<Case> cases = {
        {"vertex a", &flat, {-1, -1, 2, 1}, {0, 0, 0, 0}},
        {"vertex b", &flat, {2, -0.5f, 1, 0}, {1, 0, 0, 0}},
        {"vertex c", &flat, {-0.5f, 2, -1, 0}, {0, 1, 0, 0}},
        {"edge bc", &flat, {2, 2, 5, 0}, {0.5f, 0.5f, 0, 0}},
        {"edge bc, off centre", &flat, {1, 0.5f, 0, 0}, {0.75f, 0.25f, 0, 0}},
        {"edge ac", &flat, {-1, 0.5f, 3, 0}, {0, 0.5f, 0, 0}},
        {"edge ab", &flat, {0.25f, -2, -1, 0}, {0.25f, 0, 0, 0}},
        {"interior", &flat, {0.2f, 0.3f, 7, 1}, {0.2f, 0.3f, 0, 0}},
        {"interior below", &flat, {0.2f, 0.3f, -7, 0}, {0.2f, 0.3f, 0, 0}},
        {"upright interior", &upright, {0.5f, 3, 0.5f, 0}, {0.5f, 0, 0.5f, 0}},
        {"upright edge bc", &upright, {2, -1, 2, 0}, {1, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        Vector4 got;
        closestPoint(*c.triangle, c.p, got);
        collisionExpectNear4(got, c.want, kPointTestNear, c.name);
    }
}

// The ray rows project to -1, 0 and 2 along the direction. The first two both return the origin,
// the zero through the equality in the test. The segment has length 2, so its rows have the
// parameters -0.5, 1.5 and 0.25, the first two being clamped to an end.
TEST(CollisionPointLinear, RayAndSegmentClampAtTheirEnds) {
    SCollisionRay ray;
    ray.origin = {1, 1, 1, 0};
    ray.direction = {0, 1, 0, 0};
    SCollisionSegment segment{{0, 0, 0, 0}, {0, 2, 0, 0}};
    Vector4 got;
    closestPoint(ray, {5, 0, 5, 0}, got);
    collisionExpectNear4(got, ray.origin, kPointTestNear, "ray: behind the origin");
    closestPoint(ray, {5, 1, 0, 0}, got);
    collisionExpectNear4(got, ray.origin, kPointTestNear, "ray: beside the origin");
    closestPoint(ray, {5, 3, 0, 0}, got);
    collisionExpectNear4(got, {1, 3, 1, 0}, kPointTestNear, "ray: ahead");
    closestPoint(segment, {1, -1, 0, 0}, got);
    collisionExpectNear4(got, segment.p0, kPointTestNear, "segment: before p0");
    closestPoint(segment, {1, 3, 0, 0}, got);
    collisionExpectNear4(got, segment.p1, kPointTestNear, "segment: after p1");
    closestPoint(segment, {1, 0.5f, -2, 0}, got);
    collisionExpectNear4(got, {0, 0.5f, 0, 0}, kPointTestNear, "segment: between");
}

}  // namespace
}  // namespace mgfx
