// Tests of shape transforms, bounding boxes and box face planes.
#include "gfx/collision/shape/collision_transform.h"

#include <gtest/gtest.h>

#include <cmath>

#include "gfx/collision/collision_test_expect.h"
#include "gfx/collision/shape/collision_vector.h"

namespace mgfx {
namespace {

// Half a turn in radians; the tests divide it, by 2 for a quarter turn and by 6 for 30 degrees. As
// a float it is slightly off, so turned results are compared with a tolerance.
constexpr float kXformTestHalfTurn = 3.14159265f;

// An absolute tolerance, suited to the small coordinates used here.
constexpr float kXformTestNear = 1e-5f;

// Leaves w out, so a stray w on an axis cannot hide in the length; the box test checks w
// separately.
float xformTestLength3(const Vector4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// Uniform scale s, then the turn of angle about the unit axis, then translation t.
Matrix4 xformTestMatrix(float s, const Vector4& axis, float angle, const Vector4& t) {
    // A quaternion holds the sine and cosine of half the angle. The axis must have unit length,
    // otherwise q is not a unit quaternion and the matrix is no pure rotation.
    const float h = std::sin(angle * 0.5f);
    const float q[4] = {axis.x * h, axis.y * h, axis.z * h, std::cos(angle * 0.5f)};
    Matrix4 m;
    rotationMatrixFromQuaternion(m.m, q);
    // Elements 0 to 11 are the first three rows. They are scaled before the translation goes into
    // row 3, so t moves points by exactly t whatever s is.
    for (int i = 0; i < 12; ++i) m.m[i] *= s;
    m.m[12] = t.x;
    m.m[13] = t.y;
    m.m[14] = t.z;
    m.m[15] = 1.0f;
    return m;
}

// Works on a copy, so m stays intact as the source while invertAffine writes its result into a
// separate matrix.
Matrix4 xformTestInverse(const Matrix4& m) {
    Matrix4 inverse = m;
    invertAffine(inverse.m, m.m);
    return inverse;
}

const Vector4 kXformTestZ{0, 0, 1, 0};
// 0.2304 + 0.36 + 0.4096 = 1. No component is zero, so a turn about this axis mixes x, y and z and
// would expose swapped rows or columns that a turn about z leaves unnoticed.
const Vector4 kXformTestTilt{0.48f, 0.6f, 0.64f, 0};  // unit

TEST(CollisionTransformTest, SphereCapsuleAndCylinderTakeTheScaleIntoTheirSizes) {
    SCollisionSphere sphere{{0, 0, 0, 0}, 1.0f};
    transform(sphere, xformTestMatrix(2.0f, kXformTestZ, 0.0f, {5, 0, 0, 0}));
    // The centre goes in with w 0 and must still be translated, coming out with w 1: the transform
    // treats it as a point whatever its w says.
    collisionExpectNear4(sphere.centre, {5, 0, 0, 1}, kXformTestNear);
    EXPECT_FLOAT_EQ(sphere.radius, 2.0f);

    // A quarter turn about z takes +y to -x; scale 3.
    const Matrix4 m = xformTestMatrix(3.0f, kXformTestZ, kXformTestHalfTurn / 2, {1, 2, 3, 0});
    SCollisionCapsule capsule;
    capsule.set({1, 0, 0, 0}, {0, 1, 0, 0}, 1.0f, 0.5f);
    transform(capsule, m);
    // Traced: (1, 0, 0) turns to (0, 1, 0), scales to (0, 3, 0) and moves by (1, 2, 3) to (1, 5,
    // 3). The axis only turns, and its factor 3 shows up in the half length and radius instead.
    collisionExpectNear4(capsule.centre, {1, 5, 3, 1}, kXformTestNear);
    collisionExpectNear4(capsule.axis, {-1, 0, 0, 0}, kXformTestNear);
    EXPECT_NEAR(capsule.halfLength, 3.0f, 1e-5f);
    EXPECT_NEAR(capsule.radius, 1.5f, 1e-5f);

    SCollisionCylinder cylinder;
    cylinder.set({1, 0, 0, 0}, {0, 1, 0, 0}, 2.0f, 0.25f);
    transform(cylinder, m);
    collisionExpectNear4(cylinder.centre, {1, 5, 3, 1}, kXformTestNear);
    collisionExpectNear4(cylinder.axis, {-1, 0, 0, 0}, kXformTestNear);
    // Both sizes take the factor 3: 2 becomes 6 and 0.25 becomes 0.75.
    EXPECT_NEAR(cylinder.halfHeight, 6.0f, 1e-5f);
    EXPECT_NEAR(cylinder.radius, 0.75f, 1e-5f);

    // A zero first column is a zero scale.
    Matrix4 flat = xformTestMatrix(1.0f, kXformTestZ, 0.0f, {0, 0, 0, 0});
    // Elements 0, 4 and 8 form the first column, the one the scale is read from. The other two
    // columns keep length 1, so a scale taken from them would leave the radius at 2 instead of 0.
    flat.m[0] = flat.m[4] = flat.m[8] = 0.0f;
    transform(sphere, flat);
    EXPECT_EQ(sphere.radius, 0.0f);
}

TEST(CollisionTransformTest, BoxKeepsUnitAxesAndComesBackThroughTheInverse) {
    SCollisionBox box;
    box.setFromAxes({1, 2, 3, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0.5f, 1, 2, 0});
    const SCollisionBox original = box;

    const Matrix4 turn = xformTestMatrix(1.0f, kXformTestTilt, 1.1f, {0, 0, 0, 0});
    transform(box, turn);
    // A pure turn has scale 1, so the extents must come through unchanged while the axes move.
    collisionExpectNear4(box.halfExtents, original.halfExtents, 1e-6f);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(xformTestLength3(box.axes[i]), 1.0f, 1e-6f) << i;
        // Exact, because an axis is a direction: any w left in it would let a later translation
        // leak in.
        EXPECT_EQ(box.axes[i].w, 0.0f) << i;
        collisionExpectNear4(box.axes[i], turn.rotateVector(original.axes[i]), 1e-6f);
    }
    EXPECT_TRUE(box.isValid());

    // Into another frame by the inverse of its matrix and back again.
    const Matrix4 frame = xformTestMatrix(2.0f, kXformTestTilt, 0.7f, {4, -1, 6, 0});
    // The inverse of a frame with scale 2 scales by one half, so the extents (0.5, 1, 2) become
    // (0.25, 0.5, 1). The second transform starts from that result and must undo scale, turn and
    // translation together.
    box = original;
    transform(box, xformTestInverse(frame));
    collisionExpectNear4(box.halfExtents, {0.25f, 0.5f, 1, 0}, kXformTestNear);
    transform(box, frame);
    collisionExpectNear4(box.centre, {1, 2, 3, 1}, kXformTestNear);
    for (int i = 0; i < 3; ++i) collisionExpectNear4(box.axes[i], original.axes[i], kXformTestNear);
    collisionExpectNear4(box.halfExtents, original.halfExtents, kXformTestNear);
}

TEST(CollisionTransformTest, TriangleSegmentAndRayEndWithPlainPoints) {
    // Counter-clockwise from above in y = 0; a quarter turn about z stands it in x = 0 facing -x.
    SCollisionTriangle triangle;
    triangle.vertices[0] = {0, 0, 0, 0};
    triangle.vertices[1] = {0, 0, 1, 0};
    triangle.vertices[2] = {1, 0, 0, 0};
    // The plane before the move is (0, 1, 0, 0), from (0, 0, 1) x (1, 0, 0).
    triangle.computePlane();
    transform(triangle, xformTestMatrix(1.0f, kXformTestZ, kXformTestHalfTurn / 2, {3, 0, 0, 0}));
    collisionExpectNear4(triangle.vertices[1], {3, 0, 1, 0}, kXformTestNear);
    collisionExpectNear4(triangle.vertices[2], {3, 1, 0, 0}, kXformTestNear);
    for (const Vector4& v : triangle.vertices) EXPECT_EQ(v.w, 0.0f);
    // The normal +y turns to -x, and d = -n . p0 = 3 with p0 at (3, 0, 0). A plane left stale
    // would still read (0, 1, 0, 0).
    collisionExpectNear4(triangle.plane, {-1, 0, 0, 3}, kXformTestNear);

    // The end points carry different w on purpose: both must be translated and both must end with
    // w 0.
    SCollisionSegment segment{{1, 0, 0, 0}, {0, 1, 0, 1}};
    transform(segment, xformTestMatrix(2.0f, kXformTestZ, 0.0f, {0, 0, 5, 0}));
    // Exact equality holds because an angle of 0 gives an exact identity rotation, and doubling
    // and adding these small integers does not round.
    EXPECT_TRUE(equals4(segment.p0, {2, 0, 5, 0}));
    EXPECT_TRUE(equals4(segment.p1, {0, 2, 5, 0}));

    // Scale 3 moves the origin but leaves a unit direction, w kept.
    SCollisionRay ray{{1, 0, 0, 1}, {1, 0, 0, 0.25f}};
    transform(ray, xformTestMatrix(3.0f, kXformTestZ, kXformTestHalfTurn / 2, {0, 0, 2, 0}));
    // The origin goes from (1, 0, 0) to (0, 1, 0), then to (0, 3, 0) by the scale and to (0, 3, 2)
    // by the translation.
    collisionExpectNear4(ray.origin, {0, 3, 2, 0}, kXformTestNear);
    collisionExpectNear4(ray.direction, {0, 1, 0, 0.25f}, 1e-6f);
}

TEST(CollisionTransformTest, BoundingBoxCornersFollowTheirOwnW) {
    const Matrix4 m = xformTestMatrix(2.0f, kXformTestZ, 0.0f, {5, 0, 0, 0});
    // The corners are given as max first, then min. With w 1 the x values become 1 * 2 + 5 = 7 and
    // -1 * 2 + 5 = 3.
    SCollisionAABB moved{{1, 1, 1, 1}, {-1, -1, -1, 1}};
    transform(moved, m);
    collisionExpectNear4(moved.max, {7, 2, 2, 1}, kXformTestNear);
    collisionExpectNear4(moved.min, {3, -2, -2, 1}, kXformTestNear);

    // With w 0 the translation row is multiplied by zero, so the 5 drops out and just the scale is
    // left.
    SCollisionAABB turnedOnly{{1, 1, 1, 0}, {-1, -1, -1, 0}};
    transform(turnedOnly, m);
    collisionExpectNear4(turnedOnly.max, {2, 2, 2, 0}, kXformTestNear);
    collisionExpectNear4(turnedOnly.min, {-2, -2, -2, 0}, kXformTestNear);

    // A half turn about z swaps the sides; the corners are not re-sorted.
    SCollisionAABB flipped{{1, 1, 1, 1}, {-1, -1, -1, 1}};
    transform(flipped, xformTestMatrix(1.0f, kXformTestZ, kXformTestHalfTurn, {0, 0, 0, 0}));
    // max.x is now about -1 and min.x about 1. Callers needing a proper box after a turn cannot
    // use this transform alone; placedBounds goes through an oriented box.
    EXPECT_LT(flipped.max.x, flipped.min.x);
    EXPECT_LT(flipped.max.y, flipped.min.y);
}

// One row of the bounds table: box is what bounds wrote, max and min are the expected corners, and
// name labels a failure.
struct XformBoundsCase {
    const char* name;
    SCollisionAABB box;
    Vector4 max;
    Vector4 min;
};

TEST(CollisionTransformTest, BoundsOfEveryShape) {
    const auto fresh = [] {
        // w 7 and junk corners: only x, y and z may be written.
        return SCollisionAABB{{9, 9, 9, 7}, {9, 9, 9, 7}};
    };

    SCollisionCapsule capsule;
    capsule.set({0, 0, 0, 0}, {0, 1, 0, 0}, 1.0f, 0.5f);
    XformBoundsCase capsuleCase{
        "capsule", fresh(), {0.5f, 1.5f, 0.5f, 7}, {-0.5f, -1.5f, -0.5f, 7}};
    // Called before the table is built, since the braced list in the loop below copies each case.
    bounds(capsule, capsuleCase.box);

    SCollisionCylinder cylinder;
    cylinder.set({0, 0, 0, 0}, {0, 1, 0, 0}, 1.0f, 0.5f);
    XformBoundsCase cylinderCase{"cylinder", fresh(), {0.5f, 1, 0.5f, 7}, {-0.5f, -1, -0.5f, 7}};
    bounds(cylinder, cylinderCase.box);

    // Tilted with a negative x: the rim reaches r sqrt(1 - a^2) + h |a| on each axis.
    const Vector4 tilt{-0.6f, 0.8f, 0, 0};
    SCollisionCylinder tilted;
    tilted.set({1, 0, 0, 0}, tilt, 2.0f, 0.5f);
    // With a = -0.6, sqrt(1 - a^2) is 0.8, so ex = 0.4 + 1.2 = 1.6; with a = 0.8, ey = 0.3 + 1.6 =
    // 1.9. On z, a is 0 and the full radius 0.5 remains.
    const float ex = 0.5f * 0.8f + 2.0f * 0.6f, ey = 0.5f * 0.6f + 2.0f * 0.8f;
    XformBoundsCase tiltedCase{
        "tilted cylinder", fresh(), {1 + ex, ey, 0.5f, 7}, {1 - ex, -ey, -0.5f, 7}};
    bounds(tilted, tiltedCase.box);

    SCollisionCapsule tiltedCapsule;
    tiltedCapsule.set({1, 0, 0, 0}, tilt, 2.0f, 0.5f);
    // The round caps add the whole radius on each axis, unlike the cylinder's rim: 1.2 + 0.5 = 1.7
    // on x and 1.6 + 0.5 = 2.1 on y.
    XformBoundsCase tiltedCapsuleCase{"tilted capsule",
                                      fresh(),
                                      {1 + 1.2f + 0.5f, 2.1f, 0.5f, 7},
                                      {1 - 1.2f - 0.5f, -2.1f, -0.5f, 7}};
    bounds(tiltedCapsule, tiltedCapsuleCase.box);

    // A box turned by 30 degrees about z.
    const float c = std::cos(kXformTestHalfTurn / 6), s = std::sin(kXformTestHalfTurn / 6);
    SCollisionBox box;
    box.setFromAxes({1, 2, 3, 0}, {c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {2, 1, 0.5f, 0});
    // The second axis has x = -s, so the sum needs absolute values: bx is about 1.732 + 0.5 =
    // 2.232, where a signed sum would give 1.232.
    const float bx = 2 * c + 1 * s, by = 2 * s + 1 * c;
    XformBoundsCase boxCase{"box", fresh(), {1 + bx, 2 + by, 3.5f, 7}, {1 - bx, 2 - by, 2.5f, 7}};
    bounds(box, boxCase.box);

    SCollisionSphere sphere{{1, -2, 3, 0}, 0.5f};
    XformBoundsCase sphereCase{"sphere", fresh(), {1.5f, -1.5f, 3.5f, 7}, {0.5f, -2.5f, 2.5f, 7}};
    bounds(sphere, sphereCase.box);

    // Flat in y: the triangle keeps max.y == min.y, the segment lowers min.y.
    SCollisionTriangle triangle;
    triangle.vertices[0] = {0, 3, 0, 0};
    triangle.vertices[1] = {-1, 3, 4, 0};
    triangle.vertices[2] = {2, 3, -1, 0};
    // The extremes come from different vertices: x 2 from the third, z 4 from the second.
    XformBoundsCase triangleCase{"triangle", fresh(), {2, 3, 4, 7}, {-1, 3, -1, 7}};
    bounds(triangle, triangleCase.box);

    SCollisionSegment segment{{2, 3, -1, 0}, {-1, 3, 4, 0}};
    XformBoundsCase segmentCase{
        "segment", fresh(), {2, 3, 4, 7}, {-1, 3 - kCollisionTolerance, -1, 7}};
    bounds(segment, segmentCase.box);

    for (const XformBoundsCase& k : {capsuleCase, cylinderCase, tiltedCase, tiltedCapsuleCase,
                                     boxCase, sphereCase, triangleCase, segmentCase}) {
        SCOPED_TRACE(k.name);
        collisionExpectNear4(k.box.max, k.max, kXformTestNear);
        collisionExpectNear4(k.box.min, k.min, kXformTestNear);
    }
    // Compared exactly, because the table's tolerance would accept a slightly widened triangle.
    EXPECT_EQ(triangleCase.box.max.y, triangleCase.box.min.y);
    EXPECT_EQ(segmentCase.box.max.y, 3.0f);
    EXPECT_EQ(segmentCase.box.min.y, 3.0f - kCollisionTolerance);
}

TEST(CollisionTransformTest, FacePlanesFaceOutwardInAxisOrder) {
    const float c = std::cos(0.4f), s = std::sin(0.4f);
    SCollisionBox box;
    box.setFromAxes({1, 2, 3, 0}, {c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {2, 1, 0.5f, 0});
    Vector4 planes[6];
    facePlanes(box, planes);
    for (int i = 0; i < 3; ++i) {
        // Extents 2, 1 and 0.5 all differ, so a plane built with another axis's extent fails.
        const float h = box.halfExtents.data()[i];
        for (int side = 0; side < 2; ++side) {
            SCOPED_TRACE(2 * i + side);
            const float sign = side == 0 ? 1.0f : -1.0f;
            const Vector4& plane = planes[2 * i + side];
            const Vector4& a = box.axes[i];
            // Only the normal is compared here; d is covered by the three distances below. For the
            // first axis, with h = 2, they are 0, -2 and 1.
            collisionExpectNear4({plane.x, plane.y, plane.z, 0},
                                 {sign * a.x, sign * a.y, sign * a.z, 0}, kXformTestNear);
            // The face centre lies on the plane, the box centre h inside, a point beyond outside.
            const Vector4 face{box.centre.x + sign * h * a.x, box.centre.y + sign * h * a.y,
                               box.centre.z + sign * h * a.z, 0};
            EXPECT_NEAR(planeDistance(plane, face), 0.0f, 1e-5f);
            EXPECT_NEAR(planeDistance(plane, box.centre), -h, 1e-5f);
            const Vector4 beyond{face.x + sign * a.x, face.y + sign * a.y, face.z + sign * a.z, 0};
            EXPECT_NEAR(planeDistance(plane, beyond), 1.0f, 1e-5f);
        }
    }
}

}  // namespace
}  // namespace mgfx
