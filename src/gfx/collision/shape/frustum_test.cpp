// Frustum planes from camera matrices, the per-plane tests of every shape kind in both argument
// orders, axis-aligned boxes, planes, points, corners and bounds, and input that must never cull.
#include "gfx/collision/shape/frustum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "gfx/collision/convex/collision_convex.h"
#include "gfx/collision/mesh/collision_mesh_data.h"
#include "gfx/collision/mesh/collision_mesh_instance.h"
#include "gfx/collision/shape/collision_vector.h"
#include "gfx/collision/world/collision_data_loader.h"
#include "gfx/model/camera.h"
#include "testing/collision_hull_writer.h"
#include "testing/collision_mesh_writer.h"
#include "testing/failing_allocator.h"

namespace {

using mgfx::CFrustum;

// Half of this is the vertical view angle given to the cameras. The tangent of half that angle, 45
// degrees, is 1, which is why the visible half height equals the view depth and the expected
// planes below have simple coefficients.
constexpr float kFrustumTestPi = 3.14159265f;

// The straight-down view names -z as its up direction because +y would lie along the line of sight
// and fix no orientation. Only the last view has a non-zero roll, so it is the one that tilts the
// side planes about the view axis.
struct FrustumTestView {
    const char* name;
    float eye[3];
    float target[3];
    float up[3];
    float roll;
};

// Eye (0, 0, 10) looking at the origin first: 90 degrees vertically, aspect 2, near 1, far 100.
// At view depth t the visible half height is t and the half width 2t (orthographic: 10 and 20).
const FrustumTestView kFrustumTestViews[] = {
    {"down -z", {0, 0, 10}, {0, 0, 0}, {0, 1, 0}, 0.0f},
    {"along +x", {-10, 2, 0}, {0, 2, 0}, {0, 1, 0}, 0.0f},
    {"oblique", {3, 4, 5}, {-1, 0.5f, -2}, {0, 1, 0}, 0.0f},
    {"straight down", {0, 20, 0}, {0, 0, 0}, {0, 0, -1}, 0.0f},
    {"rolled", {1, 2, 8}, {0, 0, 0}, {0, 1, 0}, 0.7f},
};

// The flags are set before setup() runs, and callers read viewProjection right after it. In the
// first view the target is 10 away, where the perspective half height is 10, the same as the
// orthographic one.
mgfx::CCamera frustumTestCamera(const FrustumTestView& view, bool ortho, bool reversed) {
    mgfx::CCamera camera;
    if (ortho) camera.flags |= mgfx::S_CAMERA::kOrthographic;
    if (reversed) camera.flags |= mgfx::S_CAMERA::kReversedDepth;
    const float eye[4] = {view.eye[0], view.eye[1], view.eye[2], 1};
    const float target[4] = {view.target[0], view.target[1], view.target[2], 1};
    const float up[4] = {view.up[0], view.up[1], view.up[2], 0};
    camera.setup(eye, target, up, view.roll, kFrustumTestPi / 2, 1.0f, 100.0f, 2.0f, 1.0f);
    return camera;
}

// Passes on the camera's own reversed-depth flag, so the plane z = w gets the right label: near
// under the flag, far without it. The auto-depth test takes this result as its reference.
CFrustum frustumFromCamera(const mgfx::CCamera& camera, std::uint32_t flags) {
    CFrustum frustum;
    frustum.setFromMatrix(camera.viewProjection,
                          (camera.flags & mgfx::S_CAMERA::kReversedDepth) != 0, flags);
    return frustum;
}

// x in [-16, 16], y in [-8, 8], z in [-64, 0], with every plane exact in floats.
CFrustum frustumTestBoxVolume() {
    // With row vectors this gives clip x = x / 16, y / 8, z = -z / 64 and w = 1. The left limit x
    // >= -w becomes the plane (-1, 0, 0, -16), and the depth limits 0 and w become z = 0 and z =
    // -64. Each scale is a power of two, so distances in the touching tests carry no rounding.
    const float m[16] = {1.0f / 16, 0, 0, 0, 0, 1.0f / 8, 0, 0, 0, 0, -1.0f / 64, 0, 0, 0, 0, 1};
    CFrustum frustum;
    frustum.setFromMatrix(m, false, CFrustum::kZeroToOneDepth);
    return frustum;
}

// The rows are the box's unit axes, turned by turnZ radians about z, and h holds the half extents
// along them. At the default angle cos is 1 and sin is 0, so the box is exactly axis-aligned.
mgfx::SCollisionBox frustumTestBox(const Vector4& c, const Vector4& h, float turnZ = 0.0f) {
    mgfx::SCollisionBox box;
    const float cs = std::cos(turnZ);
    const float sn = std::sin(turnZ);
    const Vector4 rows[3] = {{cs, sn, 0, 0}, {-sn, cs, 0, 0}, {0, 0, 1, 0}};
    box.set(c, rows, h);
    return box;
}

mgfx::SCollisionTriangle frustumTestTriangle(const Vector4& a, const Vector4& b, const Vector4& c) {
    mgfx::SCollisionTriangle t;
    t.setFromPoints(a, b, c);
    return t;
}

// The two argument orders are separate overloads, so a correct answer from one says nothing about
// the other. The name only labels a failure.
template <class Shape>
void frustumExpectBothOrders(const CFrustum& f, const Shape& shape, bool expected,
                             const char* name) {
    EXPECT_EQ(CFrustum::intersectsShape(f, shape), expected) << name;
    EXPECT_EQ(CFrustum::intersectsShape(shape, f), expected) << name;
}

// Leaves w out, so a plane can be passed as it is and its offset added once by the caller. Code
// that needs the length of a quaternion has to add w * w itself.
float frustumTestDot(const Vector4& a, const Vector4& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

TEST(FrustumPlanes, FromPerspectiveAndOrthographicCamerasForEitherDepthDirectionAndRange) {
    const float r5 = std::sqrt(5.0f);
    const float r2 = std::sqrt(2.0f);
    // At view depth 10 - z the half width is 2(10 - z), so the right side is x + 2z - 20 <= 0;
    // dividing by the normal's length, sqrt(5), gives the second row. The top side is y + z - 10
    // <= 0, divided by sqrt(2).
    const Vector4 perspectiveSides[4] = {{-1 / r5, 0, 2 / r5, -20 / r5},
                                         {1 / r5, 0, 2 / r5, -20 / r5},
                                         {0, -1 / r2, 1 / r2, -10 / r2},
                                         {0, 1 / r2, 1 / r2, -10 / r2}};
    const Vector4 orthoSides[4] = {
        {-1, 0, 0, -20}, {1, 0, 0, -20}, {0, -1, 0, -10}, {0, 1, 0, -10}};
    // Flags value 2 is kZeroToOneDepth. Without it the plane opposite z = w is z = -w. Unreversed
    // perspective has clip z = 100(t - 1) / 99 and w = t at view depth t, so that plane sits at t
    // = 100 / 199. Reversed, z = (100 - t) / 99 meets -t at t = -100 / 98, behind the eye, so the
    // far normal there points along +z like the near one.
    struct Row {
        bool ortho;
        bool reversed;
        std::uint32_t flags;
        Vector4 nearPlane;
        Vector4 farPlane;
    };
    // The near plane of view depth 1 and the far one of depth 100 where the range is 0..w; with
    // -w..w the plane opposite z = w moves (behind the eye for a reversed projection).
    const Row rows[] = {
        {false, false, 2, {0, 0, 1, -9}, {0, 0, -1, -90}},
        {false, false, 0, {0, 0, 1, -(10 - 100.0f / 199)}, {0, 0, -1, -90}},
        {false, true, 2, {0, 0, 1, -9}, {0, 0, -1, -90}},
        {false, true, 0, {0, 0, 1, -9}, {0, 0, 1, -(10 + 100.0f / 98)}},
        {true, false, 2, {0, 0, 1, -9}, {0, 0, -1, -90}},
        {true, false, 0, {0, 0, 1, -108}, {0, 0, -1, -90}},
        {true, true, 2, {0, 0, 1, -9}, {0, 0, -1, -90}},
        {true, true, 0, {0, 0, 1, -9}, {0, 0, -1, -189}},
    };
    for (const Row& row : rows) {
        const CFrustum f = frustumFromCamera(
            frustumTestCamera(kFrustumTestViews[0], row.ortho, row.reversed), row.flags);
        Vector4 expected[6];
        for (int i = 0; i < 4; ++i) expected[i] = row.ortho ? orthoSides[i] : perspectiveSides[i];
        expected[4] = row.nearPlane;
        expected[5] = row.farPlane;
        for (int i = 0; i < 6; ++i) {
            const Vector4& p = f.planes[i];
            const Vector4& e = expected[i];
            const auto where = ::testing::Message()
                               << "ortho " << row.ortho << " reversed " << row.reversed << " flags "
                               << row.flags << " plane " << i;
            EXPECT_NEAR(p.x, e.x, 1e-5f) << where;
            EXPECT_NEAR(p.y, e.y, 1e-5f) << where;
            EXPECT_NEAR(p.z, e.z, 1e-5f) << where;
            // Offsets get a wider tolerance than normals. In the unreversed perspective z - w is
            // (t - 100) / 99, so its normal has length 1 / 99 before scaling, and bringing it to
            // unit length multiplies the rounding in the offset by 99.
            EXPECT_NEAR(p.w, e.w, 2e-3f) << where;
            // The sign flags have no tolerance. Where the expected component is 0 the flag must be
            // false, so even a tiny negative residue of rounding would fail here, while -0.0
            // passes because it is not below 0.
            EXPECT_EQ(f.negativeAxes[i][0], e.x < 0.0f) << where;
            EXPECT_EQ(f.negativeAxes[i][1], e.y < 0.0f) << where;
            EXPECT_EQ(f.negativeAxes[i][2], e.z < 0.0f) << where;
        }
    }
}

// The sign of the depth column is enough because clip depth grows with view depth in a normal
// projection and shrinks in a reversed one, for perspective (100 / 99 against -1 / 99) and
// orthographic alike.
TEST(FrustumPlanes, AutoDepthAgreesWithTheCamerasOwnFlag) {
    for (const FrustumTestView& view : kFrustumTestViews) {
        for (bool ortho : {false, true}) {
            for (bool reversed : {false, true}) {
                const mgfx::CCamera camera = frustumTestCamera(view, ortho, reversed);
                for (std::uint32_t flags : {0u, 2u}) {
                    const CFrustum expected = frustumFromCamera(camera, flags);
                    CFrustum automatic;
                    automatic.setFromMatrixAutoDepth(camera.viewProjection, flags);
                    for (int i = 0; i < 6; ++i) {
                        const Vector4& a = automatic.planes[i];
                        const Vector4& e = expected.planes[i];
                        // Exact equality, since both setters should take the same path once the
                        // depth direction is known. Comparing with == also makes a NaN plane fail.
                        EXPECT_TRUE(a.x == e.x && a.y == e.y && a.z == e.z && a.w == e.w)
                            << view.name << " ortho " << ortho << " reversed " << reversed
                            << " flags " << flags << " plane " << i;
                    }
                }
            }
        }
    }
}

TEST(FrustumShapes, TouchingRulesAndTheConservativeCorner) {
    const CFrustum f = frustumTestBoxVolume();
    // Centre exactly its radius outside the left plane: its deepest point is on the plane.
    frustumExpectBothOrders(f, mgfx::SCollisionSphere{{-17, 0, -10, 0}, 1.0f}, true, "touch");
    // Against the left plane the centre is 17.5 - 16 = 1.5 away, and less the radius 0.5 remains,
    // strictly outside. The sphere above leaves exactly 0, which counts as inside.
    frustumExpectBothOrders(f, mgfx::SCollisionSphere{{-17.5f, 0, -10, 0}, 1.0f}, false, "apart");

    // A box whose nearest face lies on the left plane: the support test keeps it, the
    // axis-aligned test rejects it.
    frustumExpectBothOrders(f, frustumTestBox({-17, 0, -10, 0}, {1, 1, 1, 0}), true, "box touch");
    mgfx::SCollisionAABB aabb;
    // set() takes the maximum corner first and the minimum second. The largest x is -16, so the
    // vertex most inside the left plane has distance 0, and the strict rule for axis-aligned boxes
    // rejects it.
    aabb.set({-16, 1, -9, 0}, {-17, -1, -11, 0});
    EXPECT_FALSE(CFrustum::intersectsAABB(f, aabb));
    EXPECT_FALSE(CFrustum::intersectsAABB(aabb, f));
    // Moving the face by 0.01 puts the same vertex at distance -0.01, strictly inside the left
    // plane, which is enough to keep the box.
    aabb.set({-15.99f, 1, -9, 0}, {-17, -1, -11, 0});
    EXPECT_TRUE(CFrustum::intersectsAABB(f, aabb));
    EXPECT_TRUE(CFrustum::intersectsAABB(aabb, f));

    // A diamond past the left-top edge (x -16, y 8) reaching over each plane alone but not the
    // volume: reported inside.
    const float half = 1.2f / std::sqrt(2.0f);
    // Turned 45 degrees, the box reaches half * sqrt(2) = 1.2 from its centre along x and y, to x
    // -15.8 and y 7.8, so it crosses both planes. The volume's edge is sqrt(2), about 1.41, from
    // the centre towards the box's face, which is only 0.85 out. No single plane separates them,
    // hence the conservative true.
    frustumExpectBothOrders(
        f, frustumTestBox({-17, 9, -10, 0}, {half, half, 1, 0}, kFrustumTestPi / 4), true,
        "past the corner");
    // Half extents of 0.6 reach only 0.6 * sqrt(2) = 0.85 along each axis, less than the 1 needed,
    // so the left plane alone already rejects the box.
    frustumExpectBothOrders(
        f, frustumTestBox({-17, 9, -10, 0}, {0.6f, 0.6f, 1, 0}, kFrustumTestPi / 4), false,
        "short of both planes");
}

TEST(FrustumShapes, EveryPrimitiveAgainstEverySide) {
    const CFrustum f = frustumTestBoxVolume();
    using mgfx::SCollisionCapsule;
    using mgfx::SCollisionCylinder;
    using mgfx::SCollisionSegment;
    using mgfx::SCollisionSphere;
    const Vector4 ax{1, 0, 0, 0};
    const Vector4 ay{0, 1, 0, 0};
    struct SphereCase {
        const char* name;
        SCollisionSphere shape;
        bool inside;
    };
    // Each outside sphere of radius 1 has its centre 1.5 beyond one plane, leaving a gap of 0.5.
    // The sphere over the far plane is 0.5 beyond it and reaches back in. The huge one has its
    // centre 100 in front of the near plane, but its radius of 200 covers the volume.
    const SphereCase spheres[] = {
        {"centre", {{0, 0, -10, 0}, 1}, true},      {"right", {{17.5f, 0, -10, 0}, 1}, false},
        {"top", {{0, 9.5f, -10, 0}, 1}, false},     {"bottom", {{0, -9.5f, -10, 0}, 1}, false},
        {"near", {{0, 0, 1.5f, 0}, 1}, false},      {"far", {{0, 0, -65.5f, 0}, 1}, false},
        {"over far", {{0, 0, -64.5f, 0}, 1}, true}, {"huge", {{0, 0, 100, 0}, 200}, true},
    };
    for (const SphereCase& c : spheres) frustumExpectBothOrders(f, c.shape, c.inside, c.name);

    SCollisionCapsule alongX;
    alongX.set({-18, 0, -10, 0}, ax, 1, 1);  // reaches x -16 exactly
    SCollisionCapsule alongY;
    alongY.set({-18, 0, -10, 0}, ay, 1, 1);  // reaches x -17
    frustumExpectBothOrders(f, alongX, true, "capsule touching the left plane");
    frustumExpectBothOrders(f, alongY, false, "capsule beside the left plane");

    SCollisionCylinder standing;
    // The third argument is the half height and the fourth the radius: standing, the cylinder
    // reaches down 1.5 from y 10, while lying at y 9 it reaches down only its radius of 1.
    standing.set({0, 10, -10, 0}, ay, 1.5f, 1);  // lowest cap at y 8.5
    SCollisionCylinder lying;
    lying.set({0, 9, -10, 0}, ax, 1.5f, 1);  // lowest rim at y 8
    SCollisionCylinder tilted;
    // The cap's centre stops at z 1 - 0.8 = 0.2, still outside the near plane. The rim adds radius
    // times the sine between axis and normal, 0.6, and gets to -0.4, so this case fails if the
    // support point ignores the rim.
    tilted.set({0, 0, 1, 0}, Vector4{0, 0.6f, 0.8f, 0}, 1, 1);  // rim reaches z -0.4
    frustumExpectBothOrders(f, standing, false, "cylinder above");
    frustumExpectBothOrders(f, lying, true, "cylinder rim on the top plane");
    frustumExpectBothOrders(f, tilted, true, "tilted cylinder reaching past the near plane");

    const SCollisionSegment reaching{{20, 0, -10, 0}, {15, 0, -10, 0}};
    const SCollisionSegment short_{{20, 0, -10, 0}, {17, 0, -10, 0}};
    // Both ends are outside, but beyond opposite planes. A shape is rejected only when one plane
    // has all of it outside, so the segment is kept.
    const SCollisionSegment across{{-20, 0, -10, 0}, {20, 0, -10, 0}};
    frustumExpectBothOrders(f, reaching, true, "segment reaching in");
    frustumExpectBothOrders(f, short_, false, "segment outside");
    frustumExpectBothOrders(f, across, true, "segment across");

    frustumExpectBothOrders(
        f, frustumTestTriangle({-20, 0, -10, 0}, {-17, 1, -10, 0}, {-17, -1, -10, 0}), false,
        "triangle outside");
    // The second vertex is at x -16 instead of -17, distance 0 from the left plane. One touching
    // vertex is enough to keep the triangle.
    frustumExpectBothOrders(
        f, frustumTestTriangle({-20, 0, -10, 0}, {-16, 1, -10, 0}, {-17, -1, -10, 0}), true,
        "triangle with a vertex on the plane");
}

// Per plane, the least signed distance over the shape, computed from its geometry.
float frustumLeast(const Vector4& n, const mgfx::SCollisionSphere& s) {
    // The normal has unit length, so the sphere reaches exactly its radius towards the plane
    // whatever the direction.
    return frustumTestDot(n, s.centre) + n.w - s.radius;
}
// Each axis adds its half extent times the size of its cosine with the normal. The absolute value
// picks the vertex lying most inside the plane without going through all eight.
float frustumLeast(const Vector4& n, const mgfx::SCollisionBox& b) {
    float reach = 0;
    for (int i = 0; i < 3; ++i)
        reach += b.halfExtents.data()[i] * std::fabs(frustumTestDot(n, b.axes[i]));
    return frustumTestDot(n, b.centre) + n.w - reach;
}
// A capsule is a segment widened by a radius: the segment's reach depends on the angle to the
// normal, the radius does not.
float frustumLeast(const Vector4& n, const mgfx::SCollisionCapsule& c) {
    const float along = c.halfLength * std::fabs(frustumTestDot(n, c.axis));
    return frustumTestDot(n, c.centre) + n.w - along - c.radius;
}
float frustumLeast(const Vector4& n, const mgfx::SCollisionCylinder& c) {
    const float cosine = frustumTestDot(n, c.axis);
    // Rounding can push the square of the cosine slightly above 1 when axis and normal are
    // parallel. Without the clamp the root would be NaN, and since NaN > 0 is false the oracle
    // would count the plane as passed.
    const float sine = std::sqrt(std::fmax(0.0f, 1.0f - cosine * cosine));
    return frustumTestDot(n, c.centre) + n.w - c.halfHeight * std::fabs(cosine) - c.radius * sine;
}
// Distance to a plane changes linearly along a segment, so its least value is at an end. The same
// reasoning lets the triangle version look at its vertices alone.
float frustumLeast(const Vector4& n, const mgfx::SCollisionSegment& s) {
    return std::fmin(frustumTestDot(n, s.p0), frustumTestDot(n, s.p1)) + n.w;
}
float frustumLeast(const Vector4& n, const mgfx::SCollisionTriangle& t) {
    float least = frustumTestDot(n, t.vertices[0]);
    for (int i = 1; i < 3; ++i) least = std::fmin(least, frustumTestDot(n, t.vertices[i]));
    return least + n.w;
}

// The expected answer, or -1 when some plane is too close to call.
template <class Shape>
int frustumOracle(const CFrustum& f, const Shape& shape) {
    bool inside = true;
    for (const Vector4& plane : f.planes) {
        const float least = frustumLeast(plane, shape);
        // Within a thousandth of a plane, rounding or the touching rule could decide the answer,
        // so the shape is not judged at all.
        if (std::fabs(least) < 1e-3f) return -1;
        // The loop goes on after a rejection because a later plane may still be too close to call,
        // and that makes the whole shape undecided.
        if (least > 0) inside = false;
    }
    return inside ? 1 : 0;
}

template <class Shape>
void frustumCheckOracle(const CFrustum& f, const Shape& shape, int counts[2]) {
    // The oracle's result doubles as an index: counts[0] collects outside shapes and counts[1]
    // inside ones. The -1 for an undecided shape therefore has to be dropped before the increment.
    const int expected = frustumOracle(f, shape);
    if (expected < 0) return;
    ++counts[expected];
    EXPECT_EQ(CFrustum::intersectsShape(f, shape), expected == 1);
    EXPECT_EQ(CFrustum::intersectsShape(shape, f), expected == 1);
}

// Three independent normal deviates give a direction with no preferred axis. Vectors no longer
// than 0.1 are drawn again, so the division works on a length well away from 0.
Vector4 frustumRandomUnit(std::mt19937& rng) {
    std::normal_distribution<float> g(0.0f, 1.0f);
    for (;;) {
        const Vector4 v{g(rng), g(rng), g(rng), 0};
        const float length = std::sqrt(frustumTestDot(v, v));
        if (length > 0.1f) return {v.x / length, v.y / length, v.z / length, 0};
    }
}

TEST(FrustumShapes, RandomShapesMatchTheirLeastDistancePerPlane) {
    const CFrustum f = frustumFromCamera(frustumTestCamera(kFrustumTestViews[2], false, false), 2);
    // The seed fixes the generator's raw output, but the standard distributions and the order in
    // which function arguments are evaluated differ between libraries and compilers. The shapes
    // may differ too, which is why the counts at the end are loose minimums.
    std::mt19937 rng(1031);
    std::uniform_real_distribution<float> position(-60.0f, 60.0f);
    std::uniform_real_distribution<float> size(0.1f, 10.0f);
    auto point = [&] { return Vector4{position(rng), position(rng), position(rng), 0}; };
    int counts[2] = {0, 0};
    for (int i = 0; i < 600; ++i) {
        frustumCheckOracle(f, mgfx::SCollisionSphere{point(), size(rng)}, counts);
        mgfx::SCollisionBox box;
        // Any four numbers scaled to unit length form a rotation. The dot product covers x, y and
        // z, so w is added by hand.
        const Vector4 q{position(rng), position(rng), position(rng), position(rng)};
        const float ql = std::sqrt(frustumTestDot(q, q) + q.w * q.w);
        box.setFromRotation(point(), Vector4{q.x / ql, q.y / ql, q.z / ql, q.w / ql},
                            Vector4{size(rng), size(rng), size(rng), 0});
        frustumCheckOracle(f, box, counts);
        mgfx::SCollisionCapsule capsule;
        capsule.set(point(), frustumRandomUnit(rng), size(rng), size(rng));
        frustumCheckOracle(f, capsule, counts);
        mgfx::SCollisionCylinder cylinder;
        cylinder.set(point(), frustumRandomUnit(rng), size(rng), size(rng));
        frustumCheckOracle(f, cylinder, counts);
        frustumCheckOracle(f, mgfx::SCollisionSegment{point(), point()}, counts);
        frustumCheckOracle(f, frustumTestTriangle(point(), point(), point()), counts);
    }
    // Up to 3600 shapes are judged. Without these minimums the test could pass with nearly all of
    // them undecided or all on one side.
    EXPECT_GT(counts[0], 300);
    EXPECT_GT(counts[1], 300);
}

// A hull or mesh instance and the box of the same shape and placement answer alike.
TEST(FrustumShapes, HullsAndMeshInstancesAnswerAsTheirEquivalentBox) {
    z64test::FailingAllocator allocator;
    const std::vector<std::uint8_t> hullBytes =
        z64test::collisionHullBlock(z64test::collisionHullCube());
    mgfx::CCollisionConvexData* hull =
        mgfx::createCollisionPolyhedronData(hullBytes.data(), hullBytes.size(), &allocator);
    const std::vector<std::uint8_t> meshBytes =
        z64test::collisionMeshBlock(z64test::collisionMeshFloor(1, 2.0f));
    mgfx::CCollisionMeshData* mesh =
        mgfx::createCollisionMeshData(meshBytes.data(), meshBytes.size(), &allocator, false);
    // ASSERT leaves the test at once, so the loop and the release() calls below do not run on a
    // null pointer.
    ASSERT_NE(hull, nullptr);
    ASSERT_NE(mesh, nullptr);

    const CFrustum f = frustumFromCamera(frustumTestCamera(kFrustumTestViews[0], false, false), 2);
    std::mt19937 rng(77);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    int counts[2] = {0, 0};
    for (int i = 0; i < 400; ++i) {
        // Around the frustum's sides and its near plane.
        const Vector4 centre{14 * unit(rng), 8 * unit(rng), 4.5f + 6.5f * unit(rng), 0};
        // Unlike the centre, the quaternion may come out close to zero length; such a draw is
        // skipped below rather than divided by a tiny number.
        Vector4 q{unit(rng), unit(rng), unit(rng), unit(rng)};
        const float ql = std::sqrt(frustumTestDot(q, q) + q.w * q.w);
        if (ql < 0.1f) continue;
        q = {q.x / ql, q.y / ql, q.z / ql, q.w / ql};
        Matrix4 placement;
        // The call reads four consecutive floats starting at q.x, so it relies on Vector4 storing
        // x, y, z, w side by side.
        mgfx::rotationMatrixFromQuaternion(placement.m, &q.x);
        // With row vectors the translation sits in the fourth row, elements 12 to 14. It is
        // written after the rotation call, so whatever that call puts there is replaced.
        placement.m[12] = centre.x;
        placement.m[13] = centre.y;
        placement.m[14] = centre.z;

        mgfx::SCollisionBox cubeBox;
        cubeBox.setFromRotation(centre, q, Vector4{0.5f, 0.5f, 0.5f, 0});
        // The floor mesh is flat, so its equivalent box has a half height of 0 and extends 2 along
        // local x and z. The hull's equivalent is the cube of half extent 0.5 above.
        mgfx::SCollisionBox floorBox;
        floorBox.setFromRotation(centre, q, Vector4{2, 0, 2, 0});
        mgfx::SCollisionConvex convex;
        convex.hullData = hull;
        convex.matrix = placement;
        mgfx::SCollisionMeshInstance instance;
        instance.meshData = mesh;
        // The placement is assigned after reset(), so whatever reset() leaves in the matrix does
        // not replace it.
        instance.reset();
        instance.matrix = placement;

        const int cube = frustumOracle(f, cubeBox);
        if (cube >= 0) {
            ++counts[cube];
            EXPECT_EQ(CFrustum::intersectsShape(f, convex), cube == 1) << i;
            EXPECT_EQ(CFrustum::intersectsShape(convex, f), cube == 1) << i;
        }
        const int floor = frustumOracle(f, floorBox);
        if (floor >= 0) {
            ++counts[floor];
            EXPECT_EQ(CFrustum::intersectsShape(f, instance), floor == 1) << i;
            EXPECT_EQ(CFrustum::intersectsShape(instance, f), floor == 1) << i;
        }
    }
    EXPECT_GT(counts[0], 100);
    EXPECT_GT(counts[1], 100);
    // Both objects must be released before the allocator is asked for its live count; the 0 then
    // shows that creating and testing them left nothing allocated.
    hull->release();
    mesh->release();
    EXPECT_EQ(allocator.live(), 0);
}

// The strict rule for axis-aligned boxes and the touching rule for oriented ones differ only at
// distance 0, and the oracle drops everything within a thousandth of a plane. One expected answer
// therefore serves both.
TEST(FrustumShapes, AxisAlignedBoxesAnswerAsOrientedBoxesAwayFromTouching) {
    const CFrustum f = frustumFromCamera(frustumTestCamera(kFrustumTestViews[2], false, true), 2);
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> position(-40.0f, 40.0f);
    std::uniform_real_distribution<float> size(0.1f, 8.0f);
    int counts[2] = {0, 0};
    for (int i = 0; i < 1000; ++i) {
        const Vector4 c{position(rng), position(rng), position(rng), 0};
        const Vector4 h{size(rng), size(rng), size(rng), 0};
        mgfx::SCollisionAABB aabb;
        aabb.set({c.x + h.x, c.y + h.y, c.z + h.z, 0}, {c.x - h.x, c.y - h.y, c.z - h.z, 0});
        const int expected = frustumOracle(f, frustumTestBox(c, h));
        if (expected < 0) continue;
        ++counts[expected];
        EXPECT_EQ(CFrustum::intersectsAABB(f, aabb), expected == 1) << i;
        EXPECT_EQ(CFrustum::intersectsAABB(aabb, f), expected == 1) << i;
    }
    EXPECT_GT(counts[0], 200);
    EXPECT_GT(counts[1], 200);
}

TEST(FrustumPlanesAndPoints, PlaneCrossingNeedsCornersOnBothSides) {
    const CFrustum f = frustumTestBoxVolume();
    struct Row {
        const char* name;
        Vector4 plane;
        bool crosses;
    };
    // The volume's largest x + y + z is 16 + 8 + 0 = 24, at one corner. Offset -24 puts that
    // corner at 0 and the rest below, so nothing crosses; offset -23 makes it 1 while the others
    // stay negative. These normals are not of unit length, which is fine because only the signs of
    // the distances count.
    const Row rows[] = {
        {"through one corner only", {1, 1, 1, -24}, false},
        {"just inside that corner", {1, 1, 1, -23}, true},
        {"on the right face", {1, 0, 0, -16}, false},
        {"through the middle", {1, 0, 0, 0}, true},
        {"beyond the right face", {1, 0, 0, -17}, false},
        {"beyond the left face", {-1, 0, 0, -17}, false},
        {"across the depth", {0, 0, 1, 32}, true},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(CFrustum::crossesPlane(f, row.plane), row.crosses) << row.name;
        EXPECT_EQ(CFrustum::crossesPlane(row.plane, f), row.crosses) << row.name;
    }
}

TEST(FrustumPlanesAndPoints, PointsOnTheBoundaryAreInside) {
    const CFrustum f = frustumTestBoxVolume();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(CFrustum::containsPoint(f, {0, 0, -10, 1}));
    // This corner lies on the right, top and near planes at once, each at distance exactly 0.
    EXPECT_TRUE(CFrustum::containsPoint(f, {16, 8, 0, 1}));
    EXPECT_TRUE(CFrustum::containsPoint(f, {-16, -8, -64, 1}));
    EXPECT_FALSE(CFrustum::containsPoint(f, {16.01f, 0, -10, 1}));
    EXPECT_FALSE(CFrustum::containsPoint(f, {0, 0, 0.01f, 1}));
    EXPECT_FALSE(CFrustum::containsPoint(f, {0, 0, -64.01f, 1}));
    // A NaN coordinate makes a point outside, the opposite of what it does for shapes. A point has
    // to prove distance <= 0, which NaN cannot, while a shape is dropped only on a proven distance
    // above 0.
    EXPECT_FALSE(CFrustum::containsPoint(f, {nan, 0, -10, 1}));
}

TEST(FrustumCorners, LieOnTheNearAndFarRectanglesOfTheView) {
    // The test camera: near rectangle at z 9 of half size 2 x 1, far one at z -90 of 200 x 100.
    const CFrustum f = frustumFromCamera(frustumTestCamera(kFrustumTestViews[0], false, false), 2);
    const float expected[8][3] = {{-2, 1, 9},  {2, 1, 9},  {200, 100, -90},  {-200, 100, -90},
                                  {-2, -1, 9}, {2, -1, 9}, {200, -100, -90}, {-200, -100, -90}};
    Vector4 corners[8];
    ASSERT_TRUE(CFrustum::corners(f, corners));
    for (int k = 0; k < 8; ++k) {
        // Indices 0, 1, 4 and 5 are the near corners. The far ones have coordinates up to 100
        // times as large and depend on the less precisely known far plane, so they get more room.
        const float tolerance = k == 0 || k == 1 || k == 4 || k == 5 ? 1e-4f : 2e-2f;
        EXPECT_NEAR(corners[k].x, expected[k][0], tolerance) << k;
        EXPECT_NEAR(corners[k].y, expected[k][1], tolerance) << k;
        EXPECT_NEAR(corners[k].z, expected[k][2], tolerance) << k;
        EXPECT_NEAR(corners[k].w, 1.0f, 1e-6f) << k;
    }

    // Every camera: each corner maps to its clip-space corner.
    for (const FrustumTestView& view : kFrustumTestViews) {
        for (bool ortho : {false, true}) {
            for (bool reversed : {false, true}) {
                for (std::uint32_t flags : {0u, 2u}) {
                    const mgfx::CCamera camera = frustumTestCamera(view, ortho, reversed);
                    ASSERT_TRUE(CFrustum::corners(frustumFromCamera(camera, flags), corners));
                    // The clip depth of the plane opposite z = w: 0 in the 0..w range and -1 in
                    // the -w..w range. Reversed depth swaps which of the two belongs to the near
                    // corners.
                    const float other = flags != 0 ? 0.0f : -1.0f;
                    const float nearDepth = reversed ? 1.0f : other;
                    const float farDepth = reversed ? other : 1.0f;
                    for (int k = 0; k < 8; ++k) {
                        const bool right = k == 1 || k == 2 || k == 5 || k == 6;
                        const bool isFar = k == 2 || k == 3 || k == 6 || k == 7;
                        const float* m = camera.viewProjection;
                        float clip[4];
                        for (int c = 0; c < 4; ++c) {
                            // The corner's w is 1, so the fourth row is added unscaled.
                            clip[c] = corners[k].x * m[c] + corners[k].y * m[4 + c] +
                                      corners[k].z * m[8 + c] + m[12 + c];
                        }
                        const auto where = ::testing::Message()
                                           << view.name << " ortho " << ortho << " reversed "
                                           << reversed << " flags " << flags << " corner " << k;
                        // For reversed perspective with the -w..w range the far corners lie behind
                        // the eye, where clip w is about -1.02. They still sit on the side planes,
                        // where x = w or x = -w, so the division gives the expected signs there
                        // too.
                        EXPECT_NEAR(clip[0] / clip[3], right ? 1.0f : -1.0f, 2e-3f) << where;
                        EXPECT_NEAR(clip[1] / clip[3], k < 4 ? 1.0f : -1.0f, 2e-3f) << where;
                        EXPECT_NEAR(clip[2] / clip[3], isFar ? farDepth : nearDepth, 2e-3f)
                            << where;
                    }
                }
            }
        }
    }
}

TEST(FrustumCorners, BoundsEncloseTheCornersAndStayNonDegenerate) {
    const CFrustum f = frustumFromCamera(frustumTestCamera(kFrustumTestViews[0], false, false), 2);
    Vector4 corners[8];
    ASSERT_TRUE(CFrustum::corners(f, corners));
    mgfx::SCollisionAABB box;
    Vector4 given[8];
    ASSERT_TRUE(mgfx::bounds(f, box, given));
    EXPECT_NEAR(box.max.x, 200, 2e-2f);
    EXPECT_NEAR(box.max.y, 100, 2e-2f);
    EXPECT_NEAR(box.max.z, 9, 1e-4f);
    EXPECT_NEAR(box.min.x, -200, 2e-2f);
    EXPECT_NEAR(box.min.y, -100, 2e-2f);
    EXPECT_NEAR(box.min.z, -90, 2e-2f);
    // The corners carry w 1 but the box has w 0, so the corners' w must not leak into the minimum
    // and maximum.
    EXPECT_EQ(box.max.w, 0.0f);
    EXPECT_EQ(box.min.w, 0.0f);
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(given[k].x, corners[k].x) << k;
        EXPECT_EQ(given[k].y, corners[k].y) << k;
        EXPECT_EQ(given[k].z, corners[k].z) << k;
        // No tolerance here: the box has to enclose the very floats it was built from.
        EXPECT_TRUE(box.min.x <= corners[k].x && corners[k].x <= box.max.x) << k;
        EXPECT_TRUE(box.min.y <= corners[k].y && corners[k].y <= box.max.y) << k;
        EXPECT_TRUE(box.min.z <= corners[k].z && corners[k].z <= box.max.z) << k;
    }
    mgfx::SCollisionAABB alone;
    ASSERT_TRUE(mgfx::bounds(f, alone));
    EXPECT_EQ(alone.max.x, box.max.x);
    EXPECT_EQ(alone.min.z, box.min.z);

    // A volume flat in x: the box still has a width.
    CFrustum flat = frustumTestBoxVolume();
    // Both planes now lie at x 0. The normals keep their signs, so negativeAxes still matches
    // without being set again.
    flat.planes[CFrustum::kLeft] = {-1, 0, 0, 0};
    flat.planes[CFrustum::kRight] = {1, 0, 0, 0};
    ASSERT_TRUE(mgfx::bounds(flat, box));
    // The width is added on the minimum side: the maximum stays at 0 and the minimum drops by the
    // tolerance. The y extent, which is not flat, stays exactly 8.
    EXPECT_EQ(box.max.x, 0.0f);
    EXPECT_FLOAT_EQ(box.min.x, -mgfx::kCollisionTolerance);
    EXPECT_EQ(box.max.y, 8.0f);
}

TEST(FrustumCorners, PlanesThatDoNotMeetGiveNoCornersAndWriteNothing) {
    // Clip x and y alike: the left and top planes are parallel.
    const float m[16] = {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    CFrustum f;
    f.setFromMatrix(m, false, CFrustum::kZeroToOneDepth);
    // Clip x and clip y both equal x here, so left is (-1, 0, 0, -1) and top is (1, 0, 0, -1). The
    // planes themselves are finite, which shows that the failure below comes from parallel normals
    // and not from NaN.
    for (const Vector4& plane : f.planes) EXPECT_TRUE(std::isfinite(plane.w));
    Vector4 corners[8];
    // The sevens here and the fives in the box are markers: a partial write before the failure is
    // noticed would replace them.
    for (Vector4& c : corners) c = {7, 7, 7, 7};
    EXPECT_FALSE(CFrustum::corners(f, corners));
    mgfx::SCollisionAABB box;
    box.max = {5, 5, 5, 5};
    EXPECT_FALSE(mgfx::bounds(f, box, corners));
    EXPECT_EQ(box.max.x, 5.0f);
    EXPECT_EQ(corners[0].x, 7.0f);
    EXPECT_EQ(corners[7].w, 7.0f);
    // Unknown corners cannot rule a plane out.
    EXPECT_TRUE(CFrustum::crossesPlane(f, Vector4{1, 0, 0, -1000}));
}

TEST(FrustumUnusable, NaNShapesAndZeroMatricesNeverCull) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const CFrustum f = frustumTestBoxVolume();
    frustumExpectBothOrders(f, frustumTestBox({nan, 0, 0, 0}, {1, 1, 1, 0}), true, "NaN centre");
    // The centre is 484 beyond the right plane, so with a usable size the box would be rejected.
    // The NaN half extent makes its reach NaN, and a NaN distance is not above 0.
    frustumExpectBothOrders(f, frustumTestBox({500, 0, 0, 0}, {nan, 1, 1, 0}), true, "NaN size");
    frustumExpectBothOrders(f, mgfx::SCollisionSphere{{500, 0, 0, 0}, nan}, true, "NaN radius");
    mgfx::SCollisionAABB aabb;
    // The fields are written directly, so the NaN values reach the test without passing through
    // set().
    aabb.max = {nan, nan, nan, 0};
    aabb.min = {nan, nan, nan, 0};
    EXPECT_TRUE(CFrustum::intersectsAABB(f, aabb));

    // A zero matrix: no plane has a normal, so none can reject anything.
    const float zero[16] = {};
    CFrustum empty;
    empty.setFromMatrix(zero, false, CFrustum::kZeroToOneDepth);
    for (int i = 0; i < 6; ++i) {
        // Each normal has length 0, so scaling it divides 0 by 0. The flags stay false because NaN
        // is not below 0.
        EXPECT_TRUE(std::isnan(empty.planes[i].x)) << i;
        EXPECT_FALSE(empty.negativeAxes[i][0] || empty.negativeAxes[i][1] ||
                     empty.negativeAxes[i][2])
            << i;
    }
    frustumExpectBothOrders(empty, frustumTestBox({500, 0, 0, 0}, {1, 1, 1, 0}), true, "zero");
    aabb.set({501, 1, 1, 0}, {499, -1, -1, 0});
    EXPECT_TRUE(CFrustum::intersectsAABB(empty, aabb));
    // With no usable plane the answers split: shapes and boxes are kept, but even the origin is
    // not contained, since containment needs six distances that compare as <= 0.
    EXPECT_FALSE(CFrustum::containsPoint(empty, {0, 0, 0, 1}));
    Vector4 corners[8];
    EXPECT_FALSE(CFrustum::corners(empty, corners));
    EXPECT_TRUE(CFrustum::crossesPlane(empty, Vector4{1, 0, 0, 0}));
}

}  // namespace
