// Tests of the primitive ray tests and the closest approach of rays and segments.
#include "gfx/collision/ray/collision_ray.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "gfx/collision/collision_test_expect.h"

namespace mgfx {
namespace {

// Table-driven checks of ray casts against triangles, boxes, spheres, planes, segments, capsules
// and cylinders, and of the closest-approach parameters of two rays or a segment and a ray. The
// shape helpers build small figures near the origin so that expected points, normals and distances
// can be worked out by hand, and rayTestRay turns a table's origin and direction into a
// unit-length ray. Outputs of the shape tests are mostly preloaded with 7, a value the tables
// never expect, so a write on a miss shows up. Where a shape has both a cast and a yes-or-no form,
// the two are held to the same hit rules. The capsule and cylinder casts share one case type and
// one runner.
constexpr Vector4 kRayTestSentinel{7.0f, 7.0f, 7.0f, 7.0f};

// Origin w 1, direction normalised with w 0.
SCollisionRay rayTestRay(const Vector4& origin, const Vector4& direction) {
    // The direction must not be zero or infinite, since the division below would then give NaN.
    // Because the result has unit length, a ray's t is a distance: (1, -1, 0) becomes about
    // (0.7071, -0.7071, 0), and covering 1 along x takes t = 1.4142.
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y +
                                   direction.z * direction.z);
    SCollisionRay ray;
    ray.origin = {origin.x, origin.y, origin.z, 1.0f};
    ray.direction = {direction.x / length, direction.y / length, direction.z / length, 0.0f};
    return ray;
}

// Tolerance for points and normals. It is far below the 0.001 offsets used in the plane and
// segment tables, so it can tell a point on the shape from one merely close to it.
constexpr float kRayTestNear = 1e-5f;

// Exact comparison on purpose: 7 is representable in a float, so a component that was never
// written compares equal, and a recomputed value that is merely close does not pass.
void rayTestExpectUntouched(const Vector4& v, const std::string& what) {
    EXPECT_EQ(v.x, 7.0f) << what;
    EXPECT_EQ(v.y, 7.0f) << what;
    EXPECT_EQ(v.z, 7.0f) << what;
    EXPECT_EQ(v.w, 7.0f) << what;
}

// A right triangle in the plane y = 0 with its right angle at the origin and legs of length 1
// along x and z. A point of that plane is inside when x >= 0, z >= 0 and x + z <= 1.
SCollisionTriangle rayTestTriangle() {
    SCollisionTriangle triangle;
    triangle.setFromPoints({0, 0, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0});
    return triangle;
}

// The maximum corner is passed first and the minimum second. The cube runs from -1 to 1 on each
// axis.
SCollisionAABB rayTestUnitAABB() {
    SCollisionAABB box;
    box.set({1, 1, 1, 0}, {-1, -1, -1, 0});
    return box;
}

// Built from the same AABB, so both slab tests can be held to one set of expected values.
SCollisionBox rayTestUnitBox() {
    SCollisionBox box;
    box.fromAABB(rayTestUnitAABB());
    return box;
}

// Axis y, from y = -1 to y = 1.
SCollisionCapsule rayTestCapsule(float radius) {
    SCollisionCapsule capsule;
    // Centre, axis, half length, radius. The half length reaches the centres of the end spheres,
    // not the tips: with radius 0.5 the capsule spans y = -1.5 to 1.5.
    capsule.set({0, 0, 0, 0}, {0, 1, 0, 0}, 1.0f, radius);
    return capsule;
}

// Same centre, axis, half length and radius as the 0.5 capsule, but with flat ends at y = -1 and y
// = 1. Rays passing between 1 and 1.5 along y tell the two shapes apart.
SCollisionCylinder rayTestCylinder() {
    SCollisionCylinder cylinder;
    cylinder.set({0, 0, 0, 0}, {0, 1, 0, 0}, 1.0f, 0.5f);
    return cylinder;
}

TEST(CollisionRayUsable, EveryTestMissesAnUnusableRayAndWritesNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Holds a finished ray instead of an origin and a direction, because rayTestRay would change
    // the input: a zero or infinite direction would turn into NaN when divided by its length, and
    // those cases would no longer be distinct.
    struct Case {
        const char* name;
        SCollisionRay ray;
    };
    const Case cases[] = {
        {"nan origin", {{nan, 0.2f, 0.2f, 1}, {0, -1, 0, 0}}},
        {"infinite origin", {{0.2f, inf, 0.2f, 1}, {0, -1, 0, 0}}},
        {"nan direction", {{0.2f, 1, 0.2f, 1}, {0, nan, 0, 0}}},
        {"infinite direction", {{0.2f, 1, 0.2f, 1}, {0, -inf, 0, 0}}},
        {"zero direction", {{0.2f, 1, 0.2f, 1}, {0, 0, 0, 0}}},
    };
    // The shapes are ordinary and valid, so the ray is the sole reason for a miss.
    const SCollisionTriangle triangle = rayTestTriangle();
    const SCollisionSphere sphere{{0, 0, 0, 0}, 1.0f};
    const Vector4 planes[6] = {{0, 1, 0, 0}, {0, 1, 0, 0}, {0, 1, 0, 0},
                               {0, 1, 0, 0}, {0, 1, 0, 0}, {0, 1, 0, 0}};
    const SCollisionSegment segment{{0, -1, 0, 0}, {0, 1, 0, 0}};
    // Control case: the same position and heading with finite values is usable, so the refusals
    // below come from the bad component and not from the set-up.
    EXPECT_TRUE(isRayUsable(rayTestRay({0.2f, 1, 0.2f, 0}, {0, -1, 0, 0})));
    for (const Case& c : cases) {
        EXPECT_FALSE(isRayUsable(c.ray)) << c.name;
        // These outputs are handed to several calls in turn and checked once at the end of the
        // loop body. A write by any of those calls survives until then and is reported.
        Vector4 point = kRayTestSentinel;
        Vector4 normal = kRayTestSentinel;
        EXPECT_FALSE(intersectRayTriangle(point, triangle, c.ray)) << c.name;
        SCollisionSlabHit slab{7.0f, kRayTestSentinel};
        EXPECT_FALSE(intersectRayAABB(slab, rayTestUnitAABB(), c.ray)) << c.name;
        EXPECT_FALSE(intersectRayBox(slab, rayTestUnitBox(), c.ray)) << c.name;
        EXPECT_EQ(slab.t, 7.0f) << c.name;
        rayTestExpectUntouched(slab.normal, c.name);
        SCollisionRayHit hit{kRayTestSentinel, kRayTestSentinel, 7};
        EXPECT_FALSE(castRayCapsule(hit, rayTestCapsule(0.5f), c.ray)) << c.name;
        EXPECT_FALSE(castRayCylinder(hit, rayTestCylinder(), c.ray)) << c.name;
        EXPECT_FALSE(rayHitsCapsule(hit, rayTestCapsule(0.5f), c.ray)) << c.name;
        EXPECT_FALSE(rayHitsCylinder(hit, rayTestCylinder(), c.ray)) << c.name;
        rayTestExpectUntouched(hit.point, c.name);
        rayTestExpectUntouched(hit.normal, c.name);
        // The flag must stay 7 here even for the yes-or-no forms. With a usable ray those forms
        // store 0 on a miss, as their own tests require, so the usability check has to come before
        // the flag is written.
        EXPECT_EQ(hit.originInside, 7) << c.name;
        EXPECT_FALSE(castRaySphere(point, normal, sphere, c.ray)) << c.name;
        EXPECT_FALSE(rayHitsSphere(sphere, c.ray)) << c.name;
        EXPECT_FALSE(castRayPlane(point, normal, planes[0], c.ray)) << c.name;
        EXPECT_FALSE(rayHitsPlane(planes[0], c.ray)) << c.name;
        EXPECT_FALSE(rayHitsPlanes(planes, c.ray)) << c.name;
        EXPECT_FALSE(castRaySegment(point, normal, segment, c.ray)) << c.name;
        EXPECT_FALSE(rayHitsSegment(segment, c.ray)) << c.name;
        rayTestExpectUntouched(point, c.name);
        rayTestExpectUntouched(normal, c.name);
    }
}

TEST(CollisionRayTriangle, TwoSidedUnboundedWithInclusiveEdges) {
    struct Case {
        const char* name;
        Vector4 origin;
        Vector4 direction;
        bool hit;
        Vector4 point;
    };
    const Case cases[] = {
        {"vertex at t = 1", {0, 1, 0, 0}, {0, -1, 0, 0}, true, {0, 0, 0, 1}},
        {"parallel", {0, 1, 0, 0}, {1, 0, 0, 0}, false, {}},
        {"starts past it", {0.2f, -1, 0.2f, 0}, {0, -1, 0, 0}, false, {}},
        {"from behind", {0.2f, -1, 0.2f, 0}, {0, 1, 0, 0}, true, {0.2f, 0, 0.2f, 1}},
        {"far away", {0.2f, 1.0e6f, 0.2f, 0}, {0, -1, 0, 0}, true, {0.2f, 0, 0.2f, 1}},
        {"on an edge", {0.5f, 1, 0, 0}, {0, -1, 0, 0}, true, {0.5f, 0, 0, 1}},
        {"on the long edge", {0.5f, 1, 0.5f, 0}, {0, -1, 0, 0}, true, {0.5f, 0, 0.5f, 1}},
        {"beyond the long edge", {0.6f, 1, 0.6f, 0}, {0, -1, 0, 0}, false, {}},
        {"beside v0", {-0.1f, 1, 0.2f, 0}, {0, -1, 0, 0}, false, {}},
        {"slanted", {0, 1, 0, 0}, {0.25f, -1, 0.25f, 0}, true, {0.25f, 0, 0.25f, 1}},
    };
    const SCollisionTriangle triangle = rayTestTriangle();
    for (const Case& c : cases) {
        Vector4 point = kRayTestSentinel;
        EXPECT_EQ(intersectRayTriangle(point, triangle, rayTestRay(c.origin, c.direction)), c.hit)
            << c.name;
        if (c.hit)
            collisionExpectNear4(point, c.point, kRayTestNear, c.name);
        else
            rayTestExpectUntouched(point, c.name);
    }
}

TEST(CollisionRayBox, BothSlabTestsReportEntryOrExit) {
    // The t and normal describe the entry face when the origin is outside and the exit face when
    // it is inside. An exit normal still points out of the box, so it runs along with the ray:
    // from y = 0.5 going down, t = 0.5 + 1 = 1.5 with normal (0, -1, 0).
    struct Case {
        const char* name;
        Vector4 origin;
        Vector4 direction;
        bool hit;
        float t;
        Vector4 normal;
    };
    // Expected t for the tie case: from (-3, -3) along (0.7071, 0.7071), the faces x = -1 and y =
    // -1 are both reached after 2 / 0.7071 = 2.828. With equal entries the x face must supply the
    // normal.
    const float diagonal = 2.0f * std::sqrt(2.0f);
    const Case cases[] = {
        {"inside: the exit", {0, 0, 0, 0}, {1, 0, 0, 0}, true, 1.0f, {1, 0, 0, 0}},
        {"inside, going down", {0, 0.5f, 0, 0}, {0, -1, 0, 0}, true, 1.5f, {0, -1, 0, 0}},
        {"outside: the entry", {-3, 0, 0, 0}, {1, 0, 0, 0}, true, 2.0f, {-1, 0, 0, 0}},
        {"from above", {0.5f, 4, -0.5f, 0}, {0, -1, 0, 0}, true, 3.0f, {0, 1, 0, 0}},
        {"tie keeps the first axis", {-3, -3, 0, 0}, {1, 1, 0, 0}, true, diagonal, {-1, 0, 0, 0}},
        {"pointing away (+x)", {3, 0, 0, 0}, {1, 0, 0, 0}, false, 0, {}},
        {"pointing away (-x)", {-3, 0, 0, 0}, {-1, 0, 0, 0}, false, 0, {}},
        {"parallel beside", {-3, 2, 0, 0}, {1, 0, 0, 0}, false, 0, {}},
        {"passes a corner", {-3, 0, 0, 0}, {1, 1.2f, 0, 0}, false, 0, {}},
    };
    for (const Case& c : cases) {
        const SCollisionRay ray = rayTestRay(c.origin, c.direction);
        // Separate results for the two tests, so neither can pass on a value left behind by the
        // other.
        SCollisionSlabHit aabbHit{7.0f, kRayTestSentinel};
        SCollisionSlabHit boxHit{7.0f, kRayTestSentinel};
        EXPECT_EQ(intersectRayAABB(aabbHit, rayTestUnitAABB(), ray), c.hit) << c.name;
        EXPECT_EQ(intersectRayBox(boxHit, rayTestUnitBox(), ray), c.hit) << c.name;
        if (c.hit) {
            EXPECT_NEAR(aabbHit.t, c.t, 1e-5f) << c.name;
            EXPECT_NEAR(boxHit.t, c.t, 1e-5f) << c.name;
            collisionExpectNear4(aabbHit.normal, c.normal, kRayTestNear, c.name);
            collisionExpectNear4(boxHit.normal, c.normal, kRayTestNear, c.name);
        } else {
            EXPECT_EQ(aabbHit.t, 7.0f) << c.name;
            EXPECT_EQ(boxHit.t, 7.0f) << c.name;
        }
    }
}

TEST(CollisionRayBox, TurnedBoxUsesItsOwnAxes) {
    // Turned by 45 degrees about z and moved to (10, 0, 0): a diamond in the xy plane.
    const float c = std::sqrt(0.5f);
    SCollisionBox box;
    box.setFromAxes({10, 0, 0, 0}, {c, c, 0, 0}, {-c, c, 0, 0}, {0, 0, 1, 0}, {1, 1, 1, 0});
    SCollisionSlabHit hit;
    // Solving the face equation below gives x = 10.5 - 1.4142 = 9.0858, and as the ray starts at x
    // = 0 this is also t. An unturned box at the same place would be entered at x = 9 with normal
    // (-1, 0, 0).
    ASSERT_TRUE(intersectRayBox(hit, box, rayTestRay({0, 0.5f, 0, 0}, {1, 0, 0, 0})));
    // The face -c (x - 10) + c y = 1 at y = 0.5.
    EXPECT_NEAR(hit.t, 10.5f - std::sqrt(2.0f), 1e-4f);
    collisionExpectNear4(hit.normal, {-c, c, 0, 0}, kRayTestNear, "upper-left face");
    // Starts at the box centre and runs along the first axis, so the exit lies exactly one half
    // width away.
    ASSERT_TRUE(intersectRayBox(hit, box, rayTestRay({10, 0, 0, 0}, {c, c, 0, 0})));
    EXPECT_NEAR(hit.t, 1.0f, 1e-5f);
    collisionExpectNear4(hit.normal, {c, c, 0, 0}, kRayTestNear, "exit along axis 0");
    // The diamond's top corner is at y = 1.4142, so a ray at y = 1.5 passes just above it.
    EXPECT_FALSE(intersectRayBox(hit, box, rayTestRay({0, 1.5f, 0, 0}, {1, 0, 0, 0})));
}

TEST(CollisionRaySphere, EntryFromOutsideExitFromInside) {
    struct Case {
        const char* name;
        Vector4 origin;
        Vector4 direction;
        bool hit;
        Vector4 point;
        Vector4 normal;
    };
    // The tangent ray runs at a distance from the centre equal to the radius and still counts as a
    // hit, at the touching point (0, 1, 0). A centre behind the origin does not decide the matter:
    // from x = 0.5 the ray still leaves the sphere at x = 1, while from x = 3 the whole sphere
    // lies behind.
    const Case cases[] = {
        {"from outside", {-3, 0, 0, 0}, {1, 0, 0, 0}, true, {-1, 0, 0, 1}, {-1, 0, 0, 0}},
        {"from the centre", {0, 0, 0, 0}, {1, 0, 0, 0}, true, {1, 0, 0, 1}, {1, 0, 0, 0}},
        {"centre behind, outside", {3, 0, 0, 0}, {1, 0, 0, 0}, false, {}, {}},
        {"centre behind, inside", {0.5f, 0, 0, 0}, {1, 0, 0, 0}, true, {1, 0, 0, 1}, {1, 0, 0, 0}},
        {"tangent", {-3, 1, 0, 0}, {1, 0, 0, 0}, true, {0, 1, 0, 1}, {0, 1, 0, 0}},
        {"passes outside", {-3, 1.5f, 0, 0}, {1, 0, 0, 0}, false, {}, {}},
        {"from above", {0, 3, 0, 0}, {0, -1, 0, 0}, true, {0, 1, 0, 1}, {0, 1, 0, 0}},
    };
    const SCollisionSphere sphere{{0, 0, 0, 0}, 1.0f};
    for (const Case& c : cases) {
        const SCollisionRay ray = rayTestRay(c.origin, c.direction);
        Vector4 point = kRayTestSentinel;
        Vector4 normal = kRayTestSentinel;
        EXPECT_EQ(castRaySphere(point, normal, sphere, ray), c.hit) << c.name;
        EXPECT_EQ(rayHitsSphere(sphere, ray), c.hit) << c.name;
        if (c.hit) {
            collisionExpectNear4(point, c.point, kRayTestNear, c.name);
            collisionExpectNear4(normal, c.normal, kRayTestNear, c.name);
        } else {
            rayTestExpectUntouched(point, c.name);
            rayTestExpectUntouched(normal, c.name);
        }
    }
    // An off-centre sphere: the normal is taken from its own centre.
    Vector4 point;
    Vector4 normal;
    // The entry is at x = 5 - 2 = 3, so the unit normal is (3 - 5) / 2 = -1 along x. Taking the
    // point relative to the world origin, or leaving out the division by the radius, would fail
    // here.
    ASSERT_TRUE(
        castRaySphere(point, normal, {{5, 2, 0, 0}, 2.0f}, rayTestRay({0, 2, 0, 0}, {1, 0, 0, 0})));
    collisionExpectNear4(point, {3, 2, 0, 1}, kRayTestNear, "off-centre");
    collisionExpectNear4(normal, {-1, 0, 0, 0}, kRayTestNear, "off-centre");
}

TEST(CollisionRayPlane, HeadsTowardsFromEitherSideOrStartsOnIt) {
    struct Case {
        const char* name;
        Vector4 origin;
        Vector4 direction;
        bool hit;
        Vector4 point;
    };
    // The last two rows enclose the tolerance for an origin lying on the plane: 0.001 away is a
    // hit even when heading off, 0.0013 is a miss. In the accepted row the hit point is the origin
    // itself, with y still 0.001 and not moved onto the plane.
    const Case cases[] = {
        {"from above, down", {0, 2, 0, 0}, {0, -1, 0, 0}, true, {0, 0, 0, 1}},
        {"from above, up", {0, 2, 0, 0}, {0, 1, 0, 0}, false, {}},
        {"from below, up", {1, -2, 3, 0}, {0, 1, 0, 0}, true, {1, 0, 3, 1}},
        {"slanted", {0, 2, 0, 0}, {1, -1, 0, 0}, true, {2, 0, 0, 1}},
        {"parallel", {0, 2, 0, 0}, {1, 0, 0, 0}, false, {}},
        {"origin on it, going away", {0, 0.001f, 0, 0}, {0, 1, 0, 0}, true, {0, 0.001f, 0, 1}},
        {"just off it, going away", {0, 0.0013f, 0, 0}, {0, 1, 0, 0}, false, {}},
    };
    const Vector4 plane{0, 1, 0, 0};
    for (const Case& c : cases) {
        SCollisionRay ray = rayTestRay(c.origin, c.direction);
        ray.origin.w = 0.0f;  // the point's w is forced to 1 whatever the origin's
        Vector4 point = kRayTestSentinel;
        Vector4 normal = kRayTestSentinel;
        EXPECT_EQ(castRayPlane(point, normal, plane, ray), c.hit) << c.name;
        EXPECT_EQ(rayHitsPlane(plane, ray), c.hit) << c.name;
        if (c.hit) {
            collisionExpectNear4(point, c.point, kRayTestNear, c.name);
            // The plane's own normal is expected for each hit, including the ray that comes from
            // below, so it is not flipped to face the ray.
            collisionExpectNear4(normal, {0, 1, 0, 0}, kRayTestNear, c.name);
        } else {
            rayTestExpectUntouched(point, c.name);
        }
    }
    // The plane's d: y = 3 written as (0, -1, 0, 3) still faces (0, -1, 0) when met from below.
    Vector4 point;
    Vector4 normal;
    // A point lies on the plane when its dot product with the normal plus d is 0, here -y + 3 = 0.
    // The origin has signed distance 3 and the upward ray brings it to 0 at y = 3.
    ASSERT_TRUE(castRayPlane(point, normal, {0, -1, 0, 3}, rayTestRay({0, 0, 0, 0}, {0, 1, 0, 0})));
    collisionExpectNear4(point, {0, 3, 0, 1}, kRayTestNear, "offset plane");
    collisionExpectNear4(normal, {0, -1, 0, 0}, kRayTestNear, "offset plane");
}

TEST(CollisionRayPlane, SixPlaneFormNeedsEveryPlaneAndStopsAtTheFirstFailure) {
    // A ray from (0, 5, 0) going down: heads towards y = 0 from above and towards x = 1 and
    // x = -1 not at all (parallel), but starts on y = 5.
    const SCollisionRay ray = rayTestRay({0, 5, 0, 0}, {0, -1, 0, 0});
    const Vector4 towards{0, 1, 0, 0};
    // y - 5 = 0, so the ray's origin has distance 0 and passes by the rule for starting on a
    // plane.
    const Vector4 onIt{0, 1, 0, -5};
    const Vector4 below{0, -1, 0, -8};  // y = -8 from above: heads towards it
    // The plane x = 1. The ray goes straight down and never changes its distance of -1 to it, so
    // this plane fails.
    const Vector4 parallel{1, 0, 0, -1};
    const Vector4 all[6] = {towards, onIt, below, towards, onIt, below};
    EXPECT_TRUE(rayHitsPlanes(all, ray));
    // The failing plane sits in the last slot, so the result is false only if the sixth plane is
    // really looked at and one failure outweighs five passes.
    const Vector4 lastFails[6] = {towards, onIt, below, towards, onIt, parallel};
    EXPECT_FALSE(rayHitsPlanes(lastFails, ray));
    // Only two planes exist: a read past the failing first one is caught by the sanitiser.
    const std::vector<Vector4> firstFails = {parallel, towards};
    EXPECT_FALSE(rayHitsPlanes(firstFails.data(), ray));
}

TEST(CollisionRaySegment, HitWhereTheClosestPointsMeet) {
    struct Case {
        const char* name;
        Vector4 origin;
        Vector4 direction;
        bool hit;
        Vector4 point;
    };
    // The tolerance for meeting lies between a gap of 0.001, a hit, and 0.0013, a miss. For the
    // accepted gap the expected point has z = 0, which is the point on the segment and not the one
    // on the ray at z = 0.001. The ends belong to the segment, so y = 1 hits, and y = 1.5 is 0.5
    // past the end.
    const Case cases[] = {
        {"through the middle", {-3, 0, 0, 0}, {1, 0, 0, 0}, true, {0, 0, 0, 1}},
        {"through a point", {-3, 0.5f, 0, 0}, {1, 0, 0, 0}, true, {0, 0.5f, 0, 1}},
        {"through an end", {-3, 1, 0, 0}, {1, 0, 0, 0}, true, {0, 1, 0, 1}},
        {"within the tolerance", {-3, 0, 0.001f, 0}, {1, 0, 0, 0}, true, {0, 0, 0, 1}},
        {"just beside", {-3, 0, 0.0013f, 0}, {1, 0, 0, 0}, false, {}},
        {"beyond an end", {-3, 1.5f, 0, 0}, {1, 0, 0, 0}, false, {}},
        {"pointing away", {3, 0, 0, 0}, {1, 0, 0, 0}, false, {}},
        {"slanted", {-2, 2.5f, 0, 0}, {1, -1, 0, 0}, true, {0, 0.5f, 0, 1}},
    };
    const SCollisionSegment segment{{0, -1, 0, 0}, {0, 1, 0, 0}};
    for (const Case& c : cases) {
        const SCollisionRay ray = rayTestRay(c.origin, c.direction);
        Vector4 point = kRayTestSentinel;
        Vector4 normal = kRayTestSentinel;
        EXPECT_EQ(castRaySegment(point, normal, segment, ray), c.hit) << c.name;
        EXPECT_EQ(rayHitsSegment(segment, ray), c.hit) << c.name;
        if (c.hit) {
            collisionExpectNear4(point, c.point, 2e-5f, c.name);
            // A segment has no surface to take a normal from, so the cast reports the reversed ray
            // direction.
            const Vector4 back{-ray.direction.x, -ray.direction.y, -ray.direction.z, 0};
            collisionExpectNear4(normal, back, kRayTestNear, c.name);
        } else {
            rayTestExpectUntouched(point, c.name);
            rayTestExpectUntouched(normal, c.name);
        }
    }
}

// One row for the capsule and cylinder casts. The inside value is compared for hits alone; in rows
// that miss, it and the point and normal are just fillers.
struct SRayTestHitCase {
    const char* name;
    Vector4 origin;
    Vector4 direction;
    bool hit;
    Vector4 point;
    Vector4 normal;
    int inside;
};

// The cast is passed in as a callable taking the hit, the shape and the ray, so both casts run
// through the same checks. The count must not exceed the length of the table, as the rows arrive
// as a plain pointer.
template <typename Shape, typename Cast>
void rayTestRunHitCases(const Shape& shape, Cast cast, const SRayTestHitCase* cases, int count) {
    for (int i = 0; i < count; ++i) {
        const SRayTestHitCase& c = cases[i];
        // Fresh for each row, so a result from an earlier hit can't be taken for a write on a
        // later miss.
        SCollisionRayHit hit{kRayTestSentinel, kRayTestSentinel, 7};
        EXPECT_EQ(cast(hit, shape, rayTestRay(c.origin, c.direction)), c.hit) << c.name;
        if (c.hit) {
            collisionExpectNear4(hit.point, c.point, 2e-5f, c.name);
            collisionExpectNear4(hit.normal, c.normal, 2e-5f, c.name);
            EXPECT_EQ(hit.originInside, c.inside) << c.name;
        } else {
            rayTestExpectUntouched(hit.point, c.name);
            rayTestExpectUntouched(hit.normal, c.name);
        }
    }
}

// Radius 0.5; the end spheres sit at y = -1 and y = 1.
const SRayTestHitCase kRayTestCapsuleCases[] = {
    {"along the axis from below",
     {0, -3, 0, 0},
     {0, 1, 0, 0},
     true,
     {0, -1.5f, 0, 1},
     {0, -1, 0, 0},
     0},
    {"along the axis from above",
     {0, 3, 0, 0},
     {0, -1, 0, 0},
     true,
     {0, 1.5f, 0, 1},
     {0, 1, 0, 0},
     0},
    {"parallel off the axis",
     {0.2f, -3, 0, 0},
     {0, 1, 0, 0},
     true,
     {0.2f, -1.458258f, 0, 1},
     {0.4f, -0.916515f, 0, 0},
     0},
    {"parallel, pointing away", {0, -3, 0, 0}, {0, -1, 0, 0}, false, {}, {}, 0},
    {"side at right angles",
     {-3, 0.3f, 0, 0},
     {1, 0, 0, 0},
     true,
     {-0.5f, 0.3f, 0, 1},
     {-1, 0, 0, 0},
     0},
    {"beside the core, into the bottom sphere",
     {-3, -1.2f, 0, 0},
     {1, 0, 0, 0},
     true,
     {-0.458258f, -1.2f, 0, 1},
     {-0.916515f, -0.4f, 0, 0},
     0},
    {"beside the bottom sphere", {-3, -1.6f, 0, 0}, {1, 0, 0, 0}, false, {}, {}, 0},
    {"beside the side", {-3, 0, 0.6f, 0}, {1, 0, 0, 0}, false, {}, {}, 0},
    {"from inside, across", {0, 0, 0, 0}, {1, 0, 0, 0}, true, {0.5f, 0, 0, 1}, {1, 0, 0, 0}, 1},
    {"from inside, out through the top sphere",
     {0, 0.5f, 0, 0},
     {0.6f, 0.8f, 0, 0},
     true,
     {0.48f, 1.14f, 0, 1},
     {0.96f, 0.28f, 0, 0},
     1},
    {"from inside, parallel, down",
     {0.1f, 0.5f, 0, 0},
     {0, -1, 0, 0},
     true,
     {0.1f, -1.489898f, 0, 1},
     {0.2f, -0.979796f, 0, 0},
     1},
    {"from inside, parallel, up",
     {0, 0, 0, 0},
     {0, 1, 0, 0},
     true,
     {0, 1.5f, 0, 1},
     {0, 1, 0, 0},
     1},
    {"from inside the bottom sphere only",
     {0, -1.3f, 0, 0},
     {1, 0, 0, 0},
     true,
     {0.4f, -1.3f, 0, 1},
     {0.8f, -0.6f, 0, 0},
     0},
    {"crossings behind the origin", {0.3f, -1.5f, 0, 0}, {0.6f, -0.8f, 0, 0}, false, {}, {}, 0},
};

// The side between the end-sphere centres gives a radial normal, beyond them the nearer sphere
// decides. Leaving from (0, 0.5) along (0.6, 0.8), the side would be met at y = 1.1667, above 1,
// so the top sphere applies: t = 0.8 gives (0.48, 1.14) and the normal (0.48, 0.14) / 0.5 = (0.96,
// 0.28).
TEST(CollisionRayCapsule, CastTakesTheCoreOrAnEndSphere) {
    // The inside flag refers to the core between y = -1 and y = 1. An origin at y = -1.3 is within
    // the bottom sphere but reports 0, although the ray is still given its exit point at x =
    // sqrt(0.25 - 0.09) = 0.4.
    rayTestRunHitCases(rayTestCapsule(0.5f), castRayCapsule, kRayTestCapsuleCases,
                       static_cast<int>(std::size(kRayTestCapsuleCases)));
}

TEST(CollisionRayCapsule, FailedEndSphereHitIsAMiss) {
    // Radius 0.001; the origin sits 5e-6 below the bottom end, inside the core's tolerance but
    // just outside the bottom sphere, and the ray runs across: the finish picks the bottom end
    // sphere, which the ray misses.
    const float e = 5.0e-6f;
    // Chosen so that b is just under the radius, while b * b + e * e = 1e-6 + 1.5e-11 is just over
    // its square. The origin is thus within the radius of the axis but outside the bottom sphere,
    // and as the ray starts at its closest approach to the sphere's centre, it can't meet the
    // sphere later.
    const float b = std::sqrt(1.0e-6f - 1.0e-11f);
    const SCollisionRay ray = rayTestRay({0, -1.0f - e, b, 0}, {1, 0, 0, 0});
    SCollisionRayHit hit{kRayTestSentinel, kRayTestSentinel, 7};
    EXPECT_FALSE(castRayCapsule(hit, rayTestCapsule(0.001f), ray));
    // Point, normal and flag must all be as before the call, so the cast may not store any of them
    // until the end sphere has confirmed the hit.
    rayTestExpectUntouched(hit.point, "stale point");
    rayTestExpectUntouched(hit.normal, "stale normal");
    EXPECT_EQ(hit.originInside, 7);
}

TEST(CollisionRayCapsule, YesOrNoFormAgreesWithTheCastAndSetsTheInsideFlag) {
    struct Case {
        const char* name;
        Vector4 origin;
        Vector4 direction;
        bool hit;
        int inside;
    };
    const Case cases[] = {
        {"within the radius", {0, -3, 0, 0}, {0, 1, 0, 0}, true, 0},
        {"inside", {0, 0.5f, 0, 0}, {1, 0, 0, 0}, true, 1},
        {"side", {-3, 0.3f, 0, 0}, {1, 0, 0, 0}, true, 0},
        {"reaches the bottom sphere", {-3, -1.2f, 0, 0}, {1, 0, 0, 0}, true, 0},
        {"passes both end spheres", {-3, -1.6f, 0, 0}, {1, 0, 0, 0}, false, 0},
        {"passes the side", {-3, 0, 0.6f, 0}, {1, 0, 0, 0}, false, 0},
        {"pointing away", {-3, 0, 0, 0}, {-1, 0, 0, 0}, false, 0},
        {"within the radius, heading away", {0, -3, 0, 0}, {0, -1, 0, 0}, false, 0},
    };
    for (const Case& c : cases) {
        SCollisionRayHit flags{kRayTestSentinel, kRayTestSentinel, 7};
        const SCollisionRay ray = rayTestRay(c.origin, c.direction);
        EXPECT_EQ(rayHitsCapsule(flags, rayTestCapsule(0.5f), ray), c.hit) << c.name;
        // Checked for misses too: the flag starts at 7 and has to become 0, so callers can read it
        // after either answer when the ray is usable.
        EXPECT_EQ(flags.originInside, c.inside) << c.name;
        rayTestExpectUntouched(flags.point, c.name);
    }
}

// Radius 0.5; the caps at y = -1 and y = 1.
const SRayTestHitCase kRayTestCylinderCases[] = {
    {"side at right angles",
     {-3, 0.3f, 0, 0},
     {1, 0, 0, 0},
     true,
     {-0.5f, 0.3f, 0, 1},
     {-1, 0, 0, 0},
     0},
    {"slanted side", {-3, 0, 0, 0}, {1, 0.2f, 0, 0}, true, {-0.5f, 0.5f, 0, 1}, {-1, 0, 0, 0}, 0},
    {"through the top cap",
     {0, 2, 0, 0},
     {0.28f, -0.96f, 0, 0},
     true,
     {0.291667f, 1, 0, 1},
     {0, 1, 0, 0},
     0},
    {"through the bottom cap",
     {0, -2, 0, 0},
     {0.28f, 0.96f, 0, 0},
     true,
     {0.291667f, -1, 0, 1},
     {0, -1, 0, 0},
     0},
    {"parallel from below",
     {0.2f, -3, 0, 0},
     {0, 1, 0, 0},
     true,
     {0.2f, -1, 0, 1},
     {0, -1, 0, 0},
     0},
    {"parallel from above",
     {0.2f, 3, 0.1f, 0},
     {0, -1, 0, 0},
     true,
     {0.2f, 1, 0.1f, 1},
     {0, 1, 0, 0},
     0},
    {"parallel, pointing away", {0.2f, -3, 0, 0}, {0, -1, 0, 0}, false, {}, {}, 0},
    {"from inside, parallel, down",
     {0.2f, 0.5f, 0, 0},
     {0, -1, 0, 0},
     true,
     {0.2f, -1, 0, 1},
     {0, -1, 0, 0},
     1},
    {"from inside, parallel, up",
     {0.2f, 0.5f, 0, 0},
     {0, 1, 0, 0},
     true,
     {0.2f, 1, 0, 1},
     {0, 1, 0, 0},
     1},
    {"from inside, across", {0, 0, 0, 0}, {1, 0, 0, 0}, true, {0.5f, 0, 0, 1}, {1, 0, 0, 0}, 1},
    {"beside the top", {-3, 1.5f, 0, 0}, {1, 0, 0, 0}, false, {}, {}, 0},
    {"beside the side", {-3, 0, 0.6f, 0}, {1, 0, 0, 0}, false, {}, {}, 0},
    {"crossings behind the origin", {0.3f, -1.5f, 0, 0}, {0.6f, -0.8f, 0, 0}, false, {}, {}, 0},
};

// A side hit counts if it lies between the caps, otherwise a cap has to be crossed within the
// radius. The slanted ray travels 2.5 along x and rises 0.5, so it meets the side at y = 0.5 with
// a purely radial normal. From (0, 2) along (0.28, -0.96), the top cap is reached at t = 1 / 0.96,
// where x = 0.291667 is below 0.5.
TEST(CollisionRayCylinder, CastTakesTheSideOrACap) {
    rayTestRunHitCases(rayTestCylinder(), castRayCylinder, kRayTestCylinderCases,
                       static_cast<int>(std::size(kRayTestCylinderCases)));
}

TEST(CollisionRayCylinder, YesOrNoFormAgreesWithTheCast) {
    struct Case {
        const char* name;
        Vector4 origin;
        Vector4 direction;
        bool hit;
        int inside;
    };
    // The ray at y = -1.2 hits the capsule in the matching table but misses here, because the
    // cylinder ends flat at y = -1. Rays within the radius that head away must miss although their
    // line runs through both caps.
    const Case cases[] = {
        {"within the radius", {0.2f, -3, 0, 0}, {0, 1, 0, 0}, true, 0},
        {"inside", {0, 0.5f, 0, 0}, {1, 0, 0, 0}, true, 1},
        {"side", {-3, 0.3f, 0, 0}, {1, 0, 0, 0}, true, 0},
        {"through a cap", {0, 2, 0, 0}, {0.28f, -0.96f, 0, 0}, true, 0},
        {"beside the bottom", {-3, -1.2f, 0, 0}, {1, 0, 0, 0}, false, 0},
        {"passes the side", {-3, 0, 0.6f, 0}, {1, 0, 0, 0}, false, 0},
        {"pointing away", {-3, 0, 0, 0}, {-1, 0, 0, 0}, false, 0},
        {"within the radius, heading away", {0.2f, -3, 0, 0}, {0, -1, 0, 0}, false, 0},
        {"within the radius, above, heading up", {0.2f, 3, 0, 0}, {0, 1, 0, 0}, false, 0},
    };
    for (const Case& c : cases) {
        SCollisionRayHit flags{kRayTestSentinel, kRayTestSentinel, 7};
        const SCollisionRay ray = rayTestRay(c.origin, c.direction);
        EXPECT_EQ(rayHitsCylinder(flags, rayTestCylinder(), ray), c.hit) << c.name;
        EXPECT_EQ(flags.originInside, c.inside) << c.name;
    }
}

// The parameters are distances along each ray and can't be negative. When one is clamped to 0, the
// other has to be worked out again for the clamped point, as keeping the value from the unbounded
// lines would be wrong.
TEST(CollisionRayClosest, RayRayParameters) {
    struct Case {
        const char* name;
        Vector4 originB;
        Vector4 directionB;
        float s;
        float t;
    };
    const float r2 = std::sqrt(2.0f);
    // Ray A runs from the origin along +x.
    const Case cases[] = {
        {"skew", {2, -3, 1, 0}, {0, 1, 0, 0}, 2.0f, 3.0f},
        {"skew, s clamped", {-5, -3, 1, 0}, {1, 1, 0, 0}, 0.0f, 8.0f / r2},
        {"skew, t clamped", {4, 3, 1, 0}, {1, 1, 0, 0}, 4.0f, 0.0f},
        {"parallel ahead", {3, 1, 0, 0}, {1, 0, 0, 0}, 3.0f, 0.0f},
        {"parallel behind", {-3, 1, 0, 0}, {1, 0, 0, 0}, 0.0f, 3.0f},
        {"opposite ahead", {3, 1, 0, 0}, {-1, 0, 0, 0}, 3.0f, 0.0f},
        {"opposite behind", {-3, 1, 0, 0}, {-1, 0, 0, 0}, 0.0f, 0.0f},
    };
    const SCollisionRay a = rayTestRay({0, 0, 0, 0}, {1, 0, 0, 0});
    for (const Case& c : cases) {
        // Neither parameter can validly be -1, so an output left unset fails the comparison.
        float s = -1.0f;
        float t = -1.0f;
        closestRayRayParameters(s, t, a, rayTestRay(c.originB, c.directionB));
        EXPECT_NEAR(s, c.s, 1e-5f) << c.name;
        EXPECT_NEAR(t, c.t, 1e-5f) << c.name;
    }
}

// Here s is a fraction of the segment from 0 to 1, while t is a distance along the ray. On a
// segment of length 2, the point x = 1 is s = 0.5, and the reversed segment measures from its own
// first end: x = 0.5 gives 1.5 / 2 = 0.75.
TEST(CollisionRayClosest, SegmentRayParametersClampAtBothEnds) {
    struct Case {
        const char* name;
        SCollisionSegment segment;
        Vector4 origin;
        Vector4 direction;
        float s;
        float t;
    };
    const float r2 = std::sqrt(2.0f);
    const SCollisionSegment along{{0, 0, 0, 0}, {2, 0, 0, 0}};
    // Past p1, the lines come closest at x = 3, so s is held at 1 and t becomes the projection of
    // p1 on the ray, (4 + 3) / 1.4142 = 4.95 instead of 4.243. The last two rows use a segment of
    // zero length: s must be 0 and not the NaN of a division by that length, and t is the point's
    // projection, held at 0 when the point is behind.
    const Case cases[] = {
        {"inside the segment", along, {1, 3, 0, 0}, {0, -1, 0, 0}, 0.5f, 3.0f},
        {"past p1", along, {6, 3, 1, 0}, {-1, -1, 0, 0}, 1.0f, 7.0f / r2},
        {"before p0", along, {-4, 3, 1, 0}, {1, -1, 0, 0}, 0.0f, 7.0f / r2},
        {"reversed segment",
         {{2, 0, 0, 0}, {0, 0, 0, 0}},
         {0.5f, 3, 0, 0},
         {0, -1, 0, 0},
         0.75f,
         3.0f},
        {"point ahead", {{1, 1, 1, 0}, {1, 1, 1, 0}}, {0, 0, 0, 0}, {1, 0, 0, 0}, 0.0f, 1.0f},
        {"point behind", {{-1, 1, 1, 0}, {-1, 1, 1, 0}}, {0, 0, 0, 0}, {1, 0, 0, 0}, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        float s = -1.0f;
        float t = -1.0f;
        closestSegmentRayParameters(s, t, c.segment, rayTestRay(c.origin, c.direction));
        EXPECT_NEAR(s, c.s, 1e-5f) << c.name;
        EXPECT_NEAR(t, c.t, 1e-5f) << c.name;
    }
}

}  // namespace
}  // namespace mgfx
