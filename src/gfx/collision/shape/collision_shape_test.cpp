// Tests of the shape descriptions: setters, validity, orientations and the vector helpers.
#include "gfx/collision/shape/collision_shape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "gfx/collision/collision_test_expect.h"
#include "gfx/collision/shape/collision_vector.h"

namespace mgfx {
namespace {

// Tolerance for results that take a few rounded float steps. Checks that pass 0.0f instead demand
// the exact value, and chains of several transforms use 1e-5f.
constexpr float kShapeTestNear = 1e-6f;

// q or -q.
void shapeTestExpectSameTurn(const Vector4& got, const Vector4& want) {
    const float s = dot4(got, want) < 0.0f ? -1.0f : 1.0f;
    collisionExpectNear4(Vector4{s * got.x, s * got.y, s * got.z, s * got.w}, want, 2e-6f);
}

// Scales the four components to unit length, since the rotation setters are tested with unit
// quaternions. (1, 2, 3, 4) is divided by sqrt(30), about 5.477. An all-zero input would divide by
// zero and give NaN, so callers must pass at least one nonzero component.
Vector4 shapeTestUnit(float x, float y, float z, float w) {
    const float n = std::sqrt(x * x + y * y + z * z + w * w);
    return {x / n, y / n, z / n, w / n};
}

// Builds a box at the origin straight from the given axes, without normalising them here, so the
// validity cases can feed in axes that are slightly too long, too short or skewed.
SCollisionBox shapeTestBox(const Vector4& x, const Vector4& y, const Vector4& z,
                           const Vector4& half = {1, 1, 1, 0}) {
    SCollisionBox box;
    box.setFromAxes({0, 0, 0, 0}, x, y, z, half);
    return box;
}

TEST(CollisionShapeSetters, EveryStoredVectorGetsWZero) {
    // The inputs carry a w of 7, so a setter that merely copies its arguments fails the check
    // below.
    const Vector4 c{1, 2, 3, 7}, a{0, 1, 0, 7}, h{1, 2, 3, 7};
    const Vector4 rows[3] = {{1, 0, 0, 7}, {0, 1, 0, 7}, {0, 0, 1, 7}};
    // The end points have different w values on purpose: their mean is 8 and their difference 2. A
    // centre or an axis worked out from them without clearing w would therefore show a nonzero w.
    const SCollisionSegment segment{{0, 0, 0, 7}, {0, 4, 0, 9}};
    // Each entry builds one shape and returns copies of its stored vectors. The lambdas capture
    // the inputs by reference, which holds because they run inside this test while those locals
    // are alive. The triangle's plane is left out, as its w is the plane offset and may rightly be
    // nonzero.
    std::vector<std::pair<std::string, std::function<std::vector<Vector4>()>>> cases = {
        {"box set",
         [&] {
             SCollisionBox b;
             b.set(c, rows, h);
             return std::vector<Vector4>{b.centre, b.axes[0], b.axes[1], b.axes[2], b.halfExtents};
         }},
        {"box from axes",
         [&] {
             SCollisionBox b;
             b.setFromAxes(c, rows[0], rows[1], rows[2], h);
             return std::vector<Vector4>{b.centre, b.axes[0], b.axes[1], b.axes[2], b.halfExtents};
         }},
        {"box from rotation",
         [&] {
             SCollisionBox b;
             b.setFromRotation(c, shapeTestUnit(1, 2, 3, 4), h);
             return std::vector<Vector4>{b.centre, b.axes[0], b.axes[1], b.axes[2], b.halfExtents};
         }},
        {"cylinder set",
         [&] {
             SCollisionCylinder d;
             d.set(c, a, 1, 2);
             return std::vector<Vector4>{d.centre, d.axis};
         }},
        {"capsule from segment",
         [&] {
             SCollisionCapsule d;
             d.setFromSegment(segment, 1);
             return std::vector<Vector4>{d.centre, d.axis};
         }},
        {"cylinder from segment",
         [&] {
             SCollisionCylinder d;
             d.setFromSegment(segment, 1);
             return std::vector<Vector4>{d.centre, d.axis};
         }},
        {"triangle set",
         [&] {
             SCollisionTriangle t;
             t.set({0, 0, 0, 7}, {1, 0, 0, 7}, {0, 0, 1, 7}, {0, 1, 0, 7});
             return std::vector<Vector4>{t.vertices[0], t.vertices[1], t.vertices[2]};
         }},
        {"bounding box set",
         [&] {
             SCollisionAABB b;
             // The maximum corner comes first and the minimum second; swapping them would describe
             // an inverted box.
             b.set({1, 1, 1, 7}, {0, 0, 0, 7});
             return std::vector<Vector4>{b.max, b.min};
         }},
    };
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        for (const Vector4& v : make()) EXPECT_EQ(v.w, 0.0f);
    }
    // What the setters keep: the box's rows as given, the triangle's plane from the normal.
    SCollisionBox b;
    b.set(c, rows, h);
    EXPECT_EQ(b.centre.z, 3.0f);
    EXPECT_EQ(b.axes[2].z, 1.0f);
    SCollisionTriangle t;
    // The given normal (0, 2, 0) opposes the winding, whose cross product points along -Y, and it
    // is not of unit length. The expected plane keeps it unchanged, with offset -(2 * 5) = -10
    // from the first vertex, which shows that set uses the normal argument and not the vertex
    // order.
    t.set({0, 5, 0, 7}, {1, 5, 0, 7}, {0, 5, 1, 7}, {0, 2, 0, 0});
    collisionExpectNear4(t.plane, {0, 2, 0, -10}, kShapeTestNear);
}

TEST(CollisionShapeBox, ValidityAtItsEdges) {
    // Axis lengths are accepted from 1 - tol to 1 + tol, both ends included. The limits apply to
    // the length and not to its square: low squared is about 0.9976, which a test on squares with
    // the same limits would reject.
    const float low = 0.9988079f, high = 1.0011921f;
    const float tol = 0.0011920929f;
    // The neighbouring floats just outside each limit. Pairing each limit with its neighbour pins
    // the comparison down to one representable step, so changing an inclusive test to a strict one
    // is noticed.
    const float justLow = std::nextafter(low, 0.0f), justHigh = std::nextafter(high, 2.0f);
    const float justTol = std::nextafter(tol, 1.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        SCollisionBox box;
        bool valid;
    };
    // Each rejected case breaks one condition. In the skew cases the tilted axis has length sqrt(1
    // + tol * tol), about 1.0000007, well within the length limits, so the dot product with
    // another axis decides. The case with -justTol shows that its magnitude counts, not its sign.
    // NaN must be rejected too, although it compares false with everything.
    const Case cases[] = {
        {"unit", shapeTestBox({1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}), true},
        {"shortest axis", shapeTestBox({low, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}), true},
        {"longest axis", shapeTestBox({1, 0, 0, 0}, {0, high, 0, 0}, {0, 0, 1, 0}), true},
        {"too short", shapeTestBox({1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, justLow, 0}), false},
        {"too long", shapeTestBox({justHigh, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}), false},
        {"skew at the bound", shapeTestBox({1, 0, 0, 0}, {tol, 1, 0, 0}, {0, 0, 1, 0}), true},
        {"skew past the bound", shapeTestBox({1, 0, 0, 0}, {0, 1, 0, 0}, {justTol, 0, 1, 0}),
         false},
        {"skew of z and y", shapeTestBox({1, 0, 0, 0}, {0, 1, 0, 0}, {0, -justTol, 1, 0}), false},
        {"zero half extent", shapeTestBox({1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 0, 1, 0}),
         false},
        {"negative half extent",
         shapeTestBox({1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 1, -1, 0}), false},
        {"NaN half extent", shapeTestBox({1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {nan, 1, 1, 0}),
         false},
        {"NaN axis", shapeTestBox({1, 0, 0, 0}, {0, nan, 0, 0}, {0, 0, 1, 0}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.box.isValid(), c.valid);
    }
}

TEST(CollisionShapeBox, OrientationRoundTripsEveryUnitQuaternion) {
    // A quaternion with w = 0 gives a rotation matrix whose trace is -1, so a conversion back that
    // divides by w breaks down there. The half turns cover that case with each component as the
    // largest, and the last entry has a small negative w, about -0.03, close to it.
    const Vector4 turns[] = {
        {0, 0, 0, 1},
        {1, 0, 0, 0},  // half turns
        {0, 1, 0, 0},
        {0, 0, 1, 0},
        shapeTestUnit(0.6f, 0, -0.8f, 0),
        shapeTestUnit(1, 1, 0, 0),
        shapeTestUnit(0, 0, 1, 1),
        shapeTestUnit(0.5f, -0.5f, 0.5f, 0.5f),
        shapeTestUnit(1, 2, 3, 4),
        shapeTestUnit(-3, 0.2f, 1, -0.1f),
    };
    for (const Vector4& q : turns) {
        SCOPED_TRACE(::testing::Message() << q.x << " " << q.y << " " << q.z << " " << q.w);
        SCollisionBox box;
        box.setFromRotation({1, 2, 3, 0}, q, {1, 2, 3, 0});
        // The axes computed from the quaternion must stay unit length and mutually perpendicular
        // within the limits of isValid.
        EXPECT_TRUE(box.isValid());
        shapeTestExpectSameTurn(box.orientation(), q);
        // The axes are the images of the local axes: local and world agree both ways.
        const Vector4 local{0.5f, -2, 1, 0};
        // Points include the centre offset and directions do not, so both pairs of conversions are
        // checked. The looser tolerance leaves room for the rounding of two transforms in a row.
        const Vector4 world = box.localToWorldPoint(local);
        collisionExpectNear4(box.worldToLocalPoint(world), local, 1e-5f);
        collisionExpectNear4(box.worldToLocalDirection(box.localToWorldDirection(local)), local,
                             1e-5f);
    }
}

TEST(CollisionShapeBox, FromBoundingBoxAndLocalFrames) {
    SCollisionAABB bounds;
    bounds.set({4, 2, 1, 0}, {0, -2, -1, 0});
    SCollisionBox box;
    // The centre is the mean of the corners, (4 + 0) / 2 = 2 in x, and each half extent is half
    // the span, (2 - -2) / 2 = 2 in y.
    box.fromAABB(bounds);
    collisionExpectNear4(box.centre, {2, 0, 0, 0}, kShapeTestNear);
    collisionExpectNear4(box.halfExtents, {2, 2, 1, 0}, kShapeTestNear);
    EXPECT_TRUE(box.isValid());
    // A box turned a quarter about z: local x runs along world y; the point keeps the centre's w.
    const float h = std::sqrt(0.5f);
    // With z = w = sqrt(0.5) the half angle is 45 degrees, hence the quarter turn. Local (1, 0, 0)
    // becomes the offset (0, 1, 0), and adding the centre (1, 2, 3) gives (1, 3, 3).
    box.setFromRotation({1, 2, 3, 0}, {0, 0, h, h}, {1, 1, 1, 0});
    collisionExpectNear4(box.localToWorldPoint({1, 0, 0, 5}), {1, 3, 3, 0}, kShapeTestNear);
    collisionExpectNear4(box.worldToLocalPoint({1, 3, 3, 1}), {1, 0, 0, 0}, kShapeTestNear);
}

TEST(CollisionShapeAxial, OrientationsAndSegments) {
    // Identity turn: the axis is +Y and reads back as the identity.
    SCollisionCapsule capsule;
    // The axis starts as +X, so the +Y expected below can come only from setOrientation. The
    // centre and half length are then checked to confirm that turning leaves them alone.
    capsule.set({1, 2, 3, 0}, {1, 0, 0, 0}, 2, 0.5f);
    capsule.setOrientation({0, 0, 0, 1});
    collisionExpectNear4(capsule.axis, {0, 1, 0, 0}, 0.0f);
    collisionExpectNear4(capsule.orientation(), {0, 0, 0, 1}, 0.0f);
    EXPECT_EQ(capsule.centre.y, 2.0f);
    EXPECT_EQ(capsule.halfLength, 2.0f);

    // Exactly -Y takes the half turn about -X.
    SCollisionCylinder cylinder;
    // +Y and -Y are opposite, so their cross product is zero and cannot supply a turning axis.
    // This direction needs a fixed choice, which the test pins down exactly.
    cylinder.set({0, 0, 0, 0}, {0, -1, 0, 0}, 1, 1);
    collisionExpectNear4(cylinder.orientation(), {-1, 0, 0, 0}, 0.0f);
    cylinder.setOrientation(cylinder.orientation());
    collisionExpectNear4(cylinder.axis, {0, -1, 0, 0}, kShapeTestNear);

    // A turn read from an axis writes the same axis back.
    const float h = std::sqrt(0.5f);
    cylinder.set({0, 0, 0, 0}, {1, 0, 0, 0}, 1, 1);
    collisionExpectNear4(cylinder.orientation(), {0, 0, -h, h}, kShapeTestNear);
    // Junk in the axis makes sure that the value read back was written by setOrientation and is
    // not left over from set.
    cylinder.axis = Vector4{9, 9, 9, 9};
    cylinder.setOrientation({0, 0, -h, h});
    collisionExpectNear4(cylinder.axis, {1, 0, 0, 0}, kShapeTestNear);

    // From a segment: centre, unit axis, half length; radius kept.
    capsule.setFromSegment({{0, 0, 0, 0}, {0, 4, 0, 0}}, 9);
    collisionExpectNear4(capsule.centre, {0, 2, 0, 0}, 0.0f);
    collisionExpectNear4(capsule.axis, {0, 1, 0, 0}, 0.0f);
    EXPECT_EQ(capsule.halfLength, 2.0f);
    EXPECT_EQ(capsule.radius, 0.5f);
    // The flag false picks the end at centre - axis * halfLength, here the origin, and true the
    // end at y = 4. coreSegment runs in the same order, p0 to p1 along the axis.
    collisionExpectNear4(capsule.endPoint(false), {0, 0, 0, 0}, kShapeTestNear);
    const SCollisionSphere top = capsule.endSphere(true);
    collisionExpectNear4(top.centre, {0, 4, 0, 0}, kShapeTestNear);
    EXPECT_EQ(top.radius, 0.5f);
    const SCollisionSegment core = capsule.coreSegment();
    collisionExpectNear4(core.p0, {0, 0, 0, 0}, kShapeTestNear);
    collisionExpectNear4(core.p1, {0, 4, 0, 0}, kShapeTestNear);

    // Caps point outwards.
    cylinder.set({0, 1, 0, 0}, {0, 1, 0, 0}, 2, 1);
    collisionExpectNear4(cylinder.capPlane(true), {0, 1, 0, -3}, kShapeTestNear);
    collisionExpectNear4(cylinder.capPlane(false), {0, -1, 0, -1}, kShapeTestNear);
}

TEST(CollisionShapeTriangle, PlaneValidityAndFrame) {
    // Counter-clockwise seen from above in y = 0.
    SCollisionTriangle t;
    t.vertices[0] = {0, 0, 0, 0};
    t.vertices[1] = {0, 0, 1, 0};
    t.vertices[2] = {1, 0, 0, 0};
    // Writing the vertices directly leaves the plane stale, so computePlane has to run before
    // anything that reads it.
    t.computePlane();
    collisionExpectNear4(t.plane, {0, 1, 0, 0}, 0.0f);
    Matrix4 frame;
    // The three entries with first index 1 must equal the plane normal (0, 1, 0), so the
    // triangle's local y runs along its normal.
    rotationMatrixFromQuaternion(frame.data(), t.orientation().data());
    EXPECT_NEAR(frame(1, 0), 0.0f, 1e-6f);
    EXPECT_NEAR(frame(1, 1), 1.0f, 1e-6f);
    EXPECT_NEAR(frame(1, 2), 0.0f, 1e-6f);
    EXPECT_TRUE(t.isInFront({0, 0.001f, 0, 0}));
    // A point exactly on the plane does not count as in front. It also lies outside the triangle,
    // which makes no difference, as the test is against the whole plane.
    EXPECT_FALSE(t.isInFront({5, 0, 5, 0}));
    Vector4 inward[3];
    t.edgeNormals(inward);
    const Vector4 c = t.centroid();
    for (int i = 0; i < 3; ++i) {
        const SCollisionSegment e = t.edge(i);
        // Going from a point on the edge towards the centroid leads into the triangle, so a
        // positive dot product proves that the edge normal points inwards.
        EXPECT_GT(dot4(inward[i], Vector4{c.x - e.p0.x, 0, c.z - e.p0.z, 0}), 0.0f) << i;
    }

    struct Case {
        const char* name;
        Vector4 p0, p1, p2;
        bool valid;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // For edges of 1e-20 the cross product is about 1e-40, and its square, 1e-80, underflows to
    // zero in a float. A plain squared-length test would call that triangle degenerate, yet it
    // must be valid; collinear points are not.
    const Case cases[] = {
        {"collinear", {0, 0, 0, 0}, {1, 1, 1, 0}, {2, 2, 2, 0}, false},
        {"coincident", {1, 2, 3, 0}, {1, 2, 3, 0}, {1, 2, 3, 0}, false},
        {"NaN", {0, 0, 0, 0}, {nan, 0, 0, 0}, {0, 0, 1, 0}, false},
        {"ordinary", {0, 0, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, true},
        {"tiny", {0, 0, 0, 0}, {1e-6f, 0, 0, 0}, {0, 0, 1e-6f, 0}, true},
        {"tinier than a square can hold", {0, 0, 0, 0}, {1e-20f, 0, 0, 0}, {0, 1e-20f, 0, 0}, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(SCollisionTriangle::isValidTriangle(k.p0, k.p1, k.p2), k.valid);
    }
    // The plane of a tiny triangle is still a unit normal.
    collisionExpectNear4(planeFromPoints({0, 0, 0, 0}, {1e-20f, 0, 0, 0}, {0, 1e-20f, 0, 0}),
                         {0, 0, 1, 0}, kShapeTestNear);
}

TEST(CollisionShapeTriangle, SetOrientationTurnsAboutTheCentroid) {
    const Vector4 turns[] = {
        {0, 0, 0, 1},
        {1, 0, 0, 0},
        {0, 0, 1, 0},
        shapeTestUnit(1, 2, 3, 4),
        shapeTestUnit(0.3f, -0.7f, 0.1f, 0.2f),
    };
    for (const Vector4& q : turns) {
        SCOPED_TRACE(::testing::Message() << q.x << " " << q.y << " " << q.z << " " << q.w);
        SCollisionTriangle t;
        t.vertices[0] = {1, 2, 3, 0};
        t.vertices[1] = {4, 2.5f, 3, 0};
        t.vertices[2] = {2, 1, 6, 0};
        // Needed here because the vertices were assigned one by one.
        t.computePlane();
        const Vector4 before = t.centroid();
        t.setOrientation(q);
        shapeTestExpectSameTurn(t.orientation(), q);
        collisionExpectNear4(t.centroid(), before, 1e-5f);
        for (const Vector4& v : t.vertices) EXPECT_EQ(v.w, 0.0f);
        // The plane follows the turned vertices.
        const Vector4 fresh = planeFromPoints(t.vertices[0], t.vertices[1], t.vertices[2]);
        // Exact equality is intended: the stored plane has to be what planeFromPoints yields for
        // the final vertices in this order, not a separately rotated copy of the old plane.
        EXPECT_TRUE(equals4(t.plane, fresh));
        for (const Vector4& v : t.vertices) EXPECT_NEAR(planeDistance(t.plane, v), 0.0f, 1e-5f);
    }
}

TEST(CollisionShapeTriangle, MovesAndScales) {
    SCollisionTriangle t;
    t.vertices[0] = {0, 0, 0, 0};
    t.vertices[1] = {0, 0, 3, 0};
    t.vertices[2] = {3, 0, 0, 0};
    t.computePlane();
    // Moving by 2 along the normal keeps the normal and changes the offset from 0 to -2. The point
    // (5, 7, 5) is then 5 above the plane and projects to y = 2.
    t.translate({0, 2, 0, 0});
    collisionExpectNear4(t.plane, {0, 1, 0, -2}, 0.0f);
    collisionExpectNear4(t.projectOntoPlane({5, 7, 5, 1}), {5, 2, 5, 0}, kShapeTestNear);
    // The centroid is (1, 2, 1). Doubling x distances from it sends x = 3 to 1 + 2 * 2 = 5 and x =
    // 0 to 1 - 2 = -1, while y and z stay put.
    t.scaleAboutCentroid({2, 1, 1, 1});
    collisionExpectNear4(t.vertices[2], {5, 2, 0, 0}, kShapeTestNear);
    collisionExpectNear4(t.vertices[0], {-1, 2, 0, 0}, kShapeTestNear);
}

TEST(CollisionShapeSegment, ParametersAndPoints) {
    // The end points differ in w to show how it is treated: length ignores it, midpoint and lerp
    // interpolate it, and direction returns the w difference, 2, without dividing by the length.
    const SCollisionSegment s{{0, 0, 0, 0}, {0, 4, 0, 2}};
    collisionExpectNear4(s.direction(), {0, 1, 0, 2}, 0.0f);
    EXPECT_EQ(s.length(), 4.0f);
    collisionExpectNear4(s.midpoint(), {0, 2, 0, 1}, 0.0f);
    // The parameter comes from projecting onto the line, so the sideways 3 in x has no effect and
    // y = 1 gives 1 / 4. It is not clamped: y = 6 gives 1.5.
    EXPECT_FLOAT_EQ(s.parameterOf({3, 1, 0, 0}), 0.25f);
    EXPECT_FLOAT_EQ(s.parameterOf({0, 6, 0, 0}), 1.5f);
    struct Case {
        float t;
        Vector4 point;
    };
    // Parameters outside 0 to 1 must return the end points exactly, w included. The plain lerp
    // further down extrapolates instead.
    const Case cases[] = {
        {0.0f, s.p0}, {1.0f, s.p1}, {-0.5f, s.p0}, {1.5f, s.p1}, {0.25f, {0, 1, 0, 0.5f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_TRUE(equals4(s.pointAtClamped(c.t), c.point));
    }
    collisionExpectNear4(s.lerp(1.5f), {0, 6, 0, 3}, kShapeTestNear);
    collisionExpectNear4(s.orientation(), {0, 0, 0, 1}, kShapeTestNear);
    const SCollisionRay ray{{1, 0, 0, 1}, {0, 0, 1, 0}};
    collisionExpectNear4(ray.pointAt(2), {1, 0, 2, 1}, kShapeTestNear);
}

TEST(CollisionShapeHelpers, BoundsAndIndices) {
    // Only the axis whose corners meet is widened, and only min moves.
    SCollisionAABB box;
    box.set({2, 3, 4, 0}, {2, 1, 0, 0});
    EXPECT_EQ(box.min.x, 2.0f - 0.0011920929f);
    EXPECT_EQ(box.max.x, 2.0f);
    EXPECT_EQ(box.min.y, 1.0f);
    EXPECT_EQ(box.min.z, 0.0f);
    collisionExpectNear4(box.centre(), {(4.0f - 0.0011920929f) * 0.5f, 2, 2, 0}, kShapeTestNear);

    struct Case {
        Vector4 v;
        int largest, smallest;
    };
    // Ties are the point of these cases. Equal x and z resolve to z for both functions, while x
    // and y tied for smallest give x. The last case compares signed values: in (-1, 0, -1) the
    // largest is 0, not the entry of greatest magnitude.
    const Case cases[] = {{{1, 1, 1, 0}, 2, 2},  {{2, 1, 2, 0}, 2, 1}, {{3, 1, 2, 0}, 0, 1},
                          {{1, 3, 1, 0}, 1, 2},  {{1, 2, 1, 0}, 1, 2}, {{0, 0, 5, 0}, 2, 0},
                          {{-1, 0, -1, 0}, 1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.v.x << " " << c.v.y << " " << c.v.z);
        EXPECT_EQ(indexOfLargest3(c.v), c.largest);
        EXPECT_EQ(indexOfSmallest3(c.v), c.smallest);
    }

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Both limits are inclusive, and NaN is outside any tolerance.
    EXPECT_TRUE(withinTolerance(1.5f, 1.0f, 0.5f));
    EXPECT_TRUE(withinTolerance(0.5f, 1.0f, 0.5f));
    EXPECT_FALSE(withinTolerance(1.5001f, 1.0f, 0.5f));
    EXPECT_FALSE(withinTolerance(nan, 1.0f, 0.5f));
    EXPECT_FALSE(withinSymmetric(nan, 1.0f));
    const float tol = 0.0011920929f;
    SCollisionAABB slab;
    slab.set({1, 1, 1, 0}, {0, 0, 0, 0});
    EXPECT_TRUE(insideSlab(slab, 0.5f, 1));
    // The slab is widened by tol on both sides, but the widened limits themselves are outside; the
    // last float below 1 + tol is still inside.
    EXPECT_FALSE(insideSlab(slab, 0.0f - tol, 0));
    EXPECT_FALSE(insideSlab(slab, 1.0f + tol, 2));
    EXPECT_TRUE(insideSlab(slab, std::nextafter(1.0f + tol, 0.0f), 2));
    EXPECT_FALSE(insideSlab(slab, nan, 0));
    EXPECT_TRUE(equals4({1, 2, 3, 4}, {1, 2, 3, 4}));
    EXPECT_FALSE(equals4({1, 2, 3, 4}, {1, 2, 3, 5}));
    // Comparison follows float rules, so a vector holding NaN is not equal even to an identical
    // one. Use hasNaN4 to detect NaN; infinity is not reported as NaN.
    EXPECT_FALSE(equals4({nan, 2, 3, 4}, {nan, 2, 3, 4}));
    EXPECT_TRUE(hasNaN4({1, 2, 3, nan}));
    EXPECT_FALSE(isNaN(std::numeric_limits<float>::infinity()));
    EXPECT_FALSE(hasNaN4({1, 2, 3, 4}));
}

}  // namespace
}  // namespace mgfx
