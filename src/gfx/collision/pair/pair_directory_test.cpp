// The pair query directory: every pair's forms exist in both orders with their exact
// signatures, the five contact queries give features or leave the record alone, the mirrored
// box-capsule penetration, and the vertex trimming of the contact step.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "gfx/collision/convex/collision_support_shape.h"
#include "gfx/collision/pair/box_cylinder.h"
#include "gfx/collision/pair/box_segment.h"
#include "gfx/collision/pair/capsule_pair.h"
#include "gfx/collision/pair/collision_contact.h"
#include "gfx/collision/pair/collision_feature.h"
#include "gfx/collision/pair/segment_triangle.h"
#include "gfx/collision/pair/sphere_pair.h"
#include "gfx/collision/pair/triangle_contact.h"
#include "gfx/collision/shape/collision_plane.h"
#include "gfx/collision/shape/collision_shape.h"

namespace {

// The outputs come in the same order as the shapes, so outputs and shapes must swap together when
// a pair is written the other way round.
template <typename A, typename B>
using PairDirTestSeparation = bool (*)(Vector4&, Vector4&, const A&, const B&);
// The trailing pointer receives the contact normal and may be null, as the mirrored penetration
// test below relies on.
template <typename A, typename B>
using PairDirTestPenetration = bool (*)(Vector4&, Vector4&, const A&, const B&, Vector4*);
template <typename A, typename B>
using PairDirTestOverlap = bool (*)(const A&, const B&);
// Returns a count instead of a bool: the tests expect 1 with the record filled, or 0 with the
// record untouched.
template <typename A, typename B>
using PairDirTestContact = int (*)(mgfx::SCollisionContact&, const A&, const B&);

}  // namespace

// Each form named with the exact pointer type it must have; the cast fails to compile when the
// function is missing or its signature differs. Unevaluated, so nothing is linked.
#define PAIR_DIR_TEST_FORM(Alias, A, B, name)                                                   \
    static_assert(std::is_same_v<decltype(static_cast<Alias<A, B>>(&mgfx::name)), Alias<A, B>>, \
                  #name)

// separation, penetration and overlap in the order First, Second.
#define PAIR_DIR_TEST_ORDER(First, Second)                                                        \
    PAIR_DIR_TEST_FORM(PairDirTestSeparation, mgfx::SCollision##First, mgfx::SCollision##Second,  \
                       separation##First##Second);                                                \
    PAIR_DIR_TEST_FORM(PairDirTestPenetration, mgfx::SCollision##First, mgfx::SCollision##Second, \
                       penetration##First##Second);                                               \
    PAIR_DIR_TEST_FORM(PairDirTestOverlap, mgfx::SCollision##First, mgfx::SCollision##Second,     \
                       overlap##First##Second)

// For two different shapes. Because the names are pasted together, each order is a separate
// function that needs its own check.
#define PAIR_DIR_TEST_ROW(First, Second) \
    PAIR_DIR_TEST_ORDER(First, Second);  \
    PAIR_DIR_TEST_ORDER(Second, First)

// Checks only the order written here, unlike the row above, so the arguments must follow the
// function's name.
#define PAIR_DIR_TEST_CONTACT(First, Second)                                                  \
    PAIR_DIR_TEST_FORM(PairDirTestContact, mgfx::SCollision##First, mgfx::SCollision##Second, \
                       contact##First##Second)

// Expands to six assertions: separationAABBSegment, penetrationAABBSegment and overlapAABBSegment,
// then the same three with Segment first.
PAIR_DIR_TEST_ROW(AABB, Segment);
PAIR_DIR_TEST_ROW(Box, Segment);
PAIR_DIR_TEST_ROW(AABB, Capsule);
PAIR_DIR_TEST_ROW(Box, Capsule);
PAIR_DIR_TEST_CONTACT(Box, Capsule);
PAIR_DIR_TEST_ROW(Triangle, Capsule);
// The contact form takes the capsule first, although the row above starts with the triangle.
// Swapping the arguments would look for contactTriangleCapsule.
PAIR_DIR_TEST_CONTACT(Capsule, Triangle);
// A shape against itself needs one order only, since swapping the arguments gives the same three
// names.
PAIR_DIR_TEST_ORDER(Capsule, Capsule);
PAIR_DIR_TEST_CONTACT(Capsule, Capsule);
PAIR_DIR_TEST_ROW(Capsule, Segment);
PAIR_DIR_TEST_ROW(AABB, Cylinder);
PAIR_DIR_TEST_ROW(Box, Cylinder);
PAIR_DIR_TEST_CONTACT(Box, Cylinder);
PAIR_DIR_TEST_ORDER(Cylinder, Cylinder);
PAIR_DIR_TEST_CONTACT(Cylinder, Cylinder);
PAIR_DIR_TEST_ROW(Cylinder, Capsule);
PAIR_DIR_TEST_CONTACT(Cylinder, Capsule);
PAIR_DIR_TEST_ROW(Cylinder, Segment);
PAIR_DIR_TEST_ROW(Triangle, Cylinder);
PAIR_DIR_TEST_CONTACT(Cylinder, Triangle);
PAIR_DIR_TEST_ORDER(Segment, Segment);
PAIR_DIR_TEST_ROW(Triangle, Segment);
// For sphere and triangle just the penetration form is checked here, in both orders, so the
// single-form macro is used directly.
PAIR_DIR_TEST_FORM(PairDirTestPenetration, mgfx::SCollisionTriangle, mgfx::SCollisionSphere,
                   penetrationTriangleSphere);
PAIR_DIR_TEST_FORM(PairDirTestPenetration, mgfx::SCollisionSphere, mgfx::SCollisionTriangle,
                   penetrationSphereTriangle);

// A shape against a plane: separation only, in both orders.
#define PAIR_DIR_TEST_PLANE(Shape)                                              \
    PAIR_DIR_TEST_FORM(PairDirTestSeparation, mgfx::SCollision##Shape, Vector4, \
                       separation##Shape##Plane);                               \
    PAIR_DIR_TEST_FORM(PairDirTestSeparation, Vector4, mgfx::SCollision##Shape, \
                       separationPlane##Shape)

// The plane is passed as a plain Vector4, so the second assertion of this line expects
// separationPlaneAABB to take a Vector4 before the box.
PAIR_DIR_TEST_PLANE(AABB);
PAIR_DIR_TEST_PLANE(Box);
PAIR_DIR_TEST_PLANE(Sphere);
PAIR_DIR_TEST_PLANE(Cylinder);
PAIR_DIR_TEST_PLANE(Capsule);
PAIR_DIR_TEST_PLANE(Triangle);
PAIR_DIR_TEST_PLANE(Segment);
PAIR_DIR_TEST_PLANE(Convex);
PAIR_DIR_TEST_PLANE(MeshInstance);

#undef PAIR_DIR_TEST_PLANE
#undef PAIR_DIR_TEST_CONTACT
#undef PAIR_DIR_TEST_ROW
#undef PAIR_DIR_TEST_ORDER
#undef PAIR_DIR_TEST_FORM

namespace {

// Absolute tolerance for positions and normals. The overlaps in the contact table are 0.1 deep,
// fifty times this value, so swapping the two depths would be noticed.
constexpr float kPairDirTestEps = 2e-3f;

// Leaves w out, so points with w = 1 can be projected onto a normal without w adding to the
// result.
float pairDirTestDot3(const Vector4& a, const Vector4& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Compares raw bytes, which is stricter than comparing floats: 0.0f and -0.0f count as different
// here.
bool pairDirTestSameBits(const void* a, const void* b, std::size_t n) {
    return std::memcmp(a, b, n) == 0;
}

// The last argument holds the half extents, so the box covers -1 to 1 on every axis and its top
// face lies at y = 1.
mgfx::SCollisionBox pairDirTestUnitBox() {
    mgfx::SCollisionBox box;
    box.setFromAxes({0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 1, 1, 0});
    return box;
}
// The round ends add the radius to the half length, so the capsule reaches 0.5 + 0.5 = 1 above and
// below its centre.
mgfx::SCollisionCapsule pairDirTestCapsule(const Vector4& centre) {
    mgfx::SCollisionCapsule c;
    c.set(centre, {0, 1, 0, 0}, 0.5f, 0.5f);
    return c;
}
// The ends are flat, so this reaches only 0.5 above and below its centre, half as far as the
// capsule with the same numbers. The positions in the contact table depend on that difference.
mgfx::SCollisionCylinder pairDirTestCylinder(const Vector4& centre) {
    mgfx::SCollisionCylinder c;
    c.set(centre, {0, 1, 0, 0}, 0.5f, 0.5f);
    return c;
}

// A is fixed at the origin; B (an upright capsule or cylinder, half length and radius 0.5) is
// centred at `at`.
int pairDirTestBoxCapsule(mgfx::SCollisionContact& c, const Vector4& at) {
    return mgfx::contactBoxCapsule(c, pairDirTestUnitBox(), pairDirTestCapsule(at));
}
int pairDirTestBoxCylinder(mgfx::SCollisionContact& c, const Vector4& at) {
    return mgfx::contactBoxCylinder(c, pairDirTestUnitBox(), pairDirTestCylinder(at));
}
int pairDirTestCapsuleCapsule(mgfx::SCollisionContact& c, const Vector4& at) {
    return mgfx::contactCapsuleCapsule(c, pairDirTestCapsule({0, 0, 0, 0}), pairDirTestCapsule(at));
}
int pairDirTestCylinderCylinder(mgfx::SCollisionContact& c, const Vector4& at) {
    return mgfx::contactCylinderCylinder(c, pairDirTestCylinder({0, 0, 0, 0}),
                                         pairDirTestCylinder(at));
}
int pairDirTestCylinderCapsule(mgfx::SCollisionContact& c, const Vector4& at) {
    return mgfx::contactCylinderCapsule(c, pairDirTestCylinder({0, 0, 0, 0}),
                                        pairDirTestCapsule(at));
}

// Expected feature: its kind and its code (the face bits of a box face, else the first code).
struct PairDirTestFeature {
    std::uint32_t kind;
    std::uint32_t code;
};

// Box faces are decoded with their own accessor and the other kinds through the first code, so the
// meaning of the expected code depends on the kind.
void pairDirTestExpectFeature(const mgfx::SCollisionFeatureId& id, PairDirTestFeature want) {
    EXPECT_EQ(id.kind(), want.kind);
    if (want.kind == mgfx::kFeatureKindFace) {
        EXPECT_EQ(mgfx::featureIdFace(id), want.code);
    } else {
        EXPECT_EQ(mgfx::featureIdFirst(id), want.code);
    }
    // An edge carries two codes. The edges expected in this test all run from code 0 to code 1, so
    // the second is fixed here instead of being stored in each case.
    if (want.kind == mgfx::kFeatureKindEdge) {
        EXPECT_EQ(mgfx::featureIdSecond(id), 1u);
    }
    // A vertex has a single code, so everything from bit 22 of w0 upwards and the whole of w1 must
    // be zero. The caller fills both words with ones first, which makes a leftover bit visible.
    if (want.kind == mgfx::kFeatureKindVertex) {
        EXPECT_EQ(id.w0 >> 22, 0u);
        EXPECT_EQ(id.w1, 0u);
    }
}

struct PairDirTestContactCase {
    const char* name;
    // All the pair helpers share this signature, which lets one loop run every pair.
    int (*run)(mgfx::SCollisionContact&, const Vector4&);
    // Centre of B for the touching run; the next field is its centre for the run that must find
    // nothing.
    Vector4 overlapAt;
    Vector4 apartAt;
    // Unit direction from A towards B.
    Vector4 normal;
    // Positions along the normal, so depthA minus depthB is the overlap: 1.0 - 0.9 = 0.1 for the
    // box cases.
    float depthA;  // pointA . normal
    float depthB;  // pointB . normal
    PairDirTestFeature featureA;
    PairDirTestFeature featureB;
};

}  // namespace

// Each case runs twice, once overlapping to check the filled record and once apart to check that
// nothing was written. Cylinder against capsule has two cases, because a side contact and an end
// contact report different features.
TEST(CollisionPairDirectory, FiveContactPairsGiveFeaturesOnOverlapAndLeaveTheRecordWhenApart) {
    using namespace mgfx;
    const PairDirTestFeature boxTop{kFeatureKindFace, kBoxFacePosY};
    const PairDirTestFeature side{kFeatureKindEdge, 0};
    const PairDirTestFeature lowEnd{kFeatureKindVertex, 0};
    // Code 0 is the end at the negative side of the axis and code 1 the end at the positive side.
    // In the stacked cases A therefore touches with its high cap and B with its low end.
    const PairDirTestFeature lowCap{kFeatureKindCap, 0};
    const PairDirTestFeature highCap{kFeatureKindCap, 1};
    // The depths follow from the sizes. The capsule at y = 1.9 has its lowest point at 1.9 - 0.5 -
    // 0.5 = 0.9, and the cylinder at y = 1.4 has its lower cap at 1.4 - 0.5 = 0.9, both just under
    // the box top at 1.0. Side by side, centres 0.9 apart with radii of 0.5 put B's near side at
    // 0.4, inside A's side at 0.5; at 1.2 apart a gap of 0.2 remains.
    const PairDirTestContactCase cases[] = {
        // B rests 0.1 deep on the box's top face.
        {"box-capsule",
         pairDirTestBoxCapsule,
         {0.2f, 1.9f, 0.1f, 0},
         {0.2f, 2.5f, 0.1f, 0},
         {0, 1, 0, 0},
         1.0f,
         0.9f,
         boxTop,
         lowEnd},
        {"box-cylinder",
         pairDirTestBoxCylinder,
         {0.2f, 1.4f, 0.1f, 0},
         {0.2f, 2.0f, 0.1f, 0},
         {0, 1, 0, 0},
         1.0f,
         0.9f,
         boxTop,
         lowCap},
        // Side by side: both sides are edges.
        {"capsule-capsule",
         pairDirTestCapsuleCapsule,
         {0.9f, 0, 0, 0},
         {1.2f, 0, 0, 0},
         {1, 0, 0, 0},
         0.5f,
         0.4f,
         side,
         side},
        // Stacked: cap against cap.
        {"cylinder-cylinder",
         pairDirTestCylinderCylinder,
         {0, 0.9f, 0, 0},
         {0, 1.5f, 0, 0},
         {0, 1, 0, 0},
         0.5f,
         0.4f,
         highCap,
         lowCap},
        {"cylinder-capsule side",
         pairDirTestCylinderCapsule,
         {0.9f, 0, 0, 0},
         {1.2f, 0, 0, 0},
         {1, 0, 0, 0},
         0.5f,
         0.4f,
         side,
         side},
        {"cylinder-capsule stacked",
         pairDirTestCylinderCapsule,
         {0, 1.4f, 0, 0},
         {0, 2.0f, 0, 0},
         {0, 1, 0, 0},
         0.5f,
         0.4f,
         highCap,
         lowEnd},
    };
    for (const PairDirTestContactCase& k : cases) {
        SCOPED_TRACE(k.name);
        SCollisionContact contact;
        // Start with every bit set, so that a feature word the query forgets to write, or writes
        // only in part, cannot pass by luck.
        contact.featureA = {0xFFFFFFFFu, 0xFFFFFFFFu};
        contact.featureB = {0xFFFFFFFFu, 0xFFFFFFFFu};
        // Has to be an ASSERT: the checks below read fields that are only filled in when the query
        // returns 1.
        ASSERT_EQ(k.run(contact, k.overlapAt), 1);
        EXPECT_NEAR(contact.normal.x, k.normal.x, kPairDirTestEps);
        EXPECT_NEAR(contact.normal.y, k.normal.y, kPairDirTestEps);
        EXPECT_NEAR(contact.normal.z, k.normal.z, kPairDirTestEps);
        // The length is held to a tighter tolerance than the components, as a slightly short
        // normal would still pass the checks above.
        EXPECT_NEAR(pairDirTestDot3(contact.normal, contact.normal), 1.0f, 1e-5f);
        // The normal is a direction and has w = 0, while the two points below have w = 1. These
        // are compared exactly.
        EXPECT_EQ(contact.normal.w, 0.0f);
        // Only the position along the normal is fixed. Where flat faces or parallel sides meet,
        // many points are equally deep, so the sideways position is left open.
        EXPECT_NEAR(pairDirTestDot3(contact.pointA, k.normal), k.depthA, kPairDirTestEps);
        EXPECT_NEAR(pairDirTestDot3(contact.pointB, k.normal), k.depthB, kPairDirTestEps);
        EXPECT_EQ(contact.pointA.w, 1.0f);
        EXPECT_EQ(contact.pointB.w, 1.0f);
        pairDirTestExpectFeature(contact.featureA, k.featureA);
        pairDirTestExpectFeature(contact.featureB, k.featureB);

        // A different value in every field, so that a write to any one of them shows up in the
        // comparison with the copy.
        SCollisionContact before;
        before.pointA = {7, 8, 9, 10};
        before.pointB = {-7, -8, -9, -10};
        before.normal = {0.25f, 0.5f, 0.75f, 1.0f};
        before.featureA = {0xDEADBEEFu, 0x01234567u};
        before.featureB = {0xFEEDFACEu, 0x89ABCDEFu};
        SCollisionContact after = before;
        EXPECT_EQ(k.run(after, k.apartAt), 0);
        EXPECT_TRUE(pairDirTestSameBits(&after, &before, sizeof before));
    }
}

// Runs both argument orders on the same placement and expects the same result with the roles
// exchanged: the points swap places and the normal changes sign.
TEST(CollisionPairDirectory, CapsuleBoxPenetrationIsTheBoxCapsuleOneMirrored) {
    using namespace mgfx;
    // Sine and cosine of 45 degrees, used to turn the box about z and to tilt one capsule axis
    // while keeping both of unit length.
    const float s = std::sqrt(0.5f);
    mgfx::SCollisionBox turned;
    turned.setFromAxes({0.5f, -0.25f, 0.0f, 0}, {s, s, 0, 0}, {-s, s, 0, 0}, {0, 0, 1, 0},
                       {1.0f, 0.5f, 2.0f, 0});
    const SCollisionBox unit = pairDirTestUnitBox();
    struct Placement {
        const char* name;
        const SCollisionBox* box;
        Vector4 centre;
        Vector4 axis;
        float halfLength;
        float radius;
        bool overlaps;
    };
    // The placements reach different features of the box. Across an edge, the capsule's core
    // passes the edge at a distance of about 0.28, less than its radius of 0.4. Near the corner
    // (1, 1, 1), the tilted core comes closest at (1, 1.2, 1), 0.2 away with a radius of 0.5. A
    // half length of zero turns the capsule into a sphere, here reaching from z = 1.3 down to 0.8.
    const Placement placements[] = {
        {"on the top face", &unit, {0.2f, 1.9f, 0.1f, 0}, {0, 1, 0, 0}, 0.5f, 0.5f, true},
        {"across an edge", &unit, {1.2f, 1.2f, 0, 0}, {0, 0, 1, 0}, 2.0f, 0.4f, true},
        {"near a corner", &unit, {1.2f, 1.2f, 1.2f, 0}, {s, 0, s, 0}, 0.3f, 0.5f, true},
        {"core inside", &unit, {0.1f, 0.2f, -0.3f, 0}, {1, 0, 0, 0}, 0.4f, 0.2f, true},
        {"core a point", &unit, {0, 0, 1.3f, 0}, {0, 1, 0, 0}, 0.0f, 0.5f, true},
        {"turned box", &turned, {0.5f, 0.6f, 0.5f, 0}, {0, 0, 1, 0}, 1.0f, 0.3f, true},
        {"apart", &unit, {3, 0, 0, 0}, {0, 1, 0, 0}, 0.5f, 0.5f, false},
    };
    for (const Placement& p : placements) {
        SCOPED_TRACE(p.name);
        SCollisionCapsule capsule;
        capsule.set(p.centre, p.axis, p.halfLength, p.radius);
        Vector4 boxFirstA{}, boxFirstB{}, boxFirstN{};
        Vector4 capFirstA{}, capFirstB{}, capFirstN{};
        const bool boxFirst =
            penetrationBoxCapsule(boxFirstA, boxFirstB, *p.box, capsule, &boxFirstN);
        const bool capFirst =
            penetrationCapsuleBox(capFirstA, capFirstB, capsule, *p.box, &capFirstN);
        ASSERT_EQ(boxFirst, p.overlaps);
        ASSERT_EQ(capFirst, boxFirst);
        // Without an overlap only the return values are compared.
        if (!boxFirst) continue;
        // Compared bit for bit, so both orders must arrive at identical floats and not merely
        // close ones.
        EXPECT_TRUE(pairDirTestSameBits(&capFirstA, &boxFirstB, sizeof(Vector4)));
        EXPECT_TRUE(pairDirTestSameBits(&capFirstB, &boxFirstA, sizeof(Vector4)));
        // Uses float equality instead of raw bytes, because a zero component may come back as 0.0f
        // or -0.0f and both are correct.
        EXPECT_EQ(capFirstN.x, -boxFirstN.x);
        EXPECT_EQ(capFirstN.y, -boxFirstN.y);
        EXPECT_EQ(capFirstN.z, -boxFirstN.z);
        EXPECT_EQ(capFirstN.w, 0.0f);

        // Without a normal the points are the same.
        Vector4 bareA{}, bareB{};
        ASSERT_TRUE(penetrationCapsuleBox(bareA, bareB, capsule, *p.box, nullptr));
        EXPECT_TRUE(pairDirTestSameBits(&bareA, &capFirstA, sizeof(Vector4)));
        EXPECT_TRUE(pairDirTestSameBits(&bareB, &capFirstB, sizeof(Vector4)));
    }
}

// Checks the trimming function alone first, then the same identifiers passed through the contact
// step.
TEST(CollisionPairDirectory, VertexIdentifiersLoseTheirSecondCodeInTheContactStep) {
    using namespace mgfx;
    struct Case {
        const char* name;
        SCollisionFeatureId in;
        SCollisionFeatureId out;
    };
    // The low byte of w0 is the kind and the first code starts at bit 8. For a vertex only the low
    // 22 bits of w0 survive: 0xFFFFFF02 becomes 0x003FFF02, and 0x00400902 loses bit 22 to become
    // 0x00000902. The other kinds must keep every bit, including those above bit 21.
    const Case cases[] = {
        {"vertex, every bit", {0xFFFFFF02u, 0xFFFFFFFFu}, {0x003FFF02u, 0u}},
        {"vertex, bit 22 only", {0x00400002u | (9u << 8), 0x1Fu}, {0x00000902u, 0u}},
        {"vertex, bit 21 kept", {0x00200002u, 0u}, {0x00200002u, 0u}},
        {"face", {0xFFFFFF00u, 0x1Fu}, {0xFFFFFF00u, 0x1Fu}},
        {"edge", {0x00C00301u, 0x3u}, {0x00C00301u, 0x3u}},
        {"cap", {0xFFC00104u, 0xFFFFFFFFu}, {0xFFC00104u, 0xFFFFFFFFu}},
        {"hull triangle", {0xFFFFFF05u, 0xABCDu}, {0xFFFFFF05u, 0xABCDu}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Trimming works in place, so it gets a copy and k.in stays intact for the contact step.
        SCollisionFeatureId id = k.in;
        trimVertexFeatureId(id);
        EXPECT_EQ(id.w0, k.out.w0);
        EXPECT_EQ(id.w1, k.out.w1);

        // The contact step trims both sides alike and keeps the normal as given.
        SCollisionContact contact;
        // Points against the direction from the first point to the second, which is (3, 3, 3), so
        // a normal recomputed from the points would not match.
        const Vector4 normal{0, 0, -1, 0};
        EXPECT_EQ(fillPairContact(contact, {1, 2, 3, 0}, {4, 5, 6, 0}, normal, k.in, k.in), 1);
        EXPECT_EQ(contact.featureA.w0, k.out.w0);
        EXPECT_EQ(contact.featureA.w1, k.out.w1);
        EXPECT_EQ(contact.featureB.w0, k.out.w0);
        EXPECT_EQ(contact.featureB.w1, k.out.w1);
        // The points were passed with w = 0, so the step itself must set w to 1.
        EXPECT_EQ(contact.pointA.w, 1.0f);
        EXPECT_EQ(contact.pointB.w, 1.0f);
        EXPECT_EQ(contact.pointB.y, 5.0f);
        EXPECT_EQ(contact.normal.z, -1.0f);
    }
}
