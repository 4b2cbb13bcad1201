// Tests of shapes against planes: separation, contact and overlap for every shape, the
// plane-first forms, and the per-kind tables.
#include "gfx/collision/shape/collision_plane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "gfx/collision/collision_test_expect.h"
#include "gfx/collision/convex/collision_convex.h"
#include "gfx/collision/convex/collision_hull_test_support.h"
#include "gfx/collision/mesh/collision_mesh_data.h"
#include "gfx/collision/mesh/collision_mesh_instance.h"
#include "gfx/collision/mesh/collision_mesh_test_support.h"
#include "gfx/collision/shape/collision_shape.h"
#include "testing/collision_hull_writer.h"
#include "testing/collision_mesh_writer.h"

namespace mgfx {
namespace {

// With the normal straight up and d 0, the signed distance of a point is simply its y, so expected
// values can be read off the shape's lowest point.
constexpr Vector4 kPlaneTestGround{0, 1, 0, 0};
// Fills the outputs before a call. Written points have w 1 and normals have w 0, so a w of 7 can
// only mean that the query left the output alone.
constexpr Vector4 kPlaneTestUnset{7, 7, 7, 7};

// Its lowest point is at y - 1, which is therefore also its signed distance from the ground.
SCollisionSphere planeTestSphere(float y) {
    SCollisionSphere s;
    s.centre = {0, y, 0, 0};
    s.radius = 1.0f;
    return s;
}

// The unit cube (half extent 0.5) turned by angle about z, then moved to (0, y, 0).
SCollisionConvex planeTestHullShape(const CollisionTestHull& hull, float angle, float y) {
    // Starts from the placement the hull helper supplies and overwrites only the entries for the
    // turn and the height, so the others keep the helper's values.
    SCollisionConvex c = hull.shape();
    const float cs = std::cos(angle);
    const float sn = std::sin(angle);
    // Points are row vectors here: row 0 is where the x axis goes, (cos, sin), and row 3 holds the
    // translation. A positive angle thus turns x towards y.
    c.matrix(0, 0) = cs;
    c.matrix(0, 1) = sn;
    c.matrix(1, 0) = -sn;
    c.matrix(1, 1) = cs;
    c.matrix(3, 1) = y;
    return c;
}

// Mesh data of a closed box room of half extent 1, through the loader.
z64test::CollisionMeshBlockOptions planeTestMeshOptions() {
    z64test::CollisionMeshBlockOptions options;
    options.leafSize = 2;
    return options;
}

// Holds the loaded room and hands out placed instances of it. Each test keeps this object in scope
// for as long as it uses an instance, and asserts ok() before it queries one.
class PlaneTestMesh {
public:
    PlaneTestMesh() : m_mesh(z64test::collisionMeshBoxRoom(1.0f), planeTestMeshOptions(), false) {}

    // Scaled by scale, then moved to (0, y, 0).
    SCollisionMeshInstance instance(float scale, float y) const {
        SCollisionMeshInstance inst = m_mesh.instance();
        // The scale is stored twice, on the matrix diagonal and in the scale field. The two must
        // stay equal, or the instance would describe two different sizes.
        for (int i = 0; i < 3; ++i) inst.matrix(i, i) = scale;
        inst.matrix(3, 1) = y;
        inst.scale = scale;
        return inst;
    }
    bool ok() const { return m_mesh.ok(); }

private:
    CollisionTestMesh m_mesh;
};

// A unit sphere against the ground plane: apart, touching, crossing and just apart.
TEST(CollisionPlaneSphere, AllQueriesAtFourHeights) {
    // onShape is the expected deepest point. For rows that are not apart it is also what the
    // contact queries must write.
    struct Row {
        float y;
        bool apart;
        Vector4 onShape;
    };
    // The last row spells its y as 1.0001f - 1.0f because 1.0001f is rounded: the float difference
    // is not the same number as 0.0001f, and the points are compared without a tolerance.
    const Row rows[] = {
        {3.0f, true, {0, 2, 0, 1}},
        {1.0f, false, {0, 0, 0, 1}},  // touching
        {0.5f, false, {0, -0.5f, 0, 1}},
        {1.0001f, true, {0, 1.0001f - 1.0f, 0, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("centre y " + std::to_string(row.y));
        const SCollisionSphere sphere = planeTestSphere(row.y);
        // The centre stays on the y axis, so the foot of the deepest point is the origin at all
        // four heights.
        const Vector4 onPlane{0, 0, 0, 1};

        Vector4 a = kPlaneTestUnset, b = kPlaneTestUnset;
        // The points are checked whatever the answer is, since separation writes them on false
        // too.
        EXPECT_EQ(separationSpherePlane(a, b, sphere, kPlaneTestGround), row.apart);
        collisionExpectSame4(a, row.onShape);
        collisionExpectSame4(b, onPlane);
        // Reset before the second form, so that values left by the first cannot hide an output it
        // fails to write.
        a = b = kPlaneTestUnset;
        EXPECT_EQ(separationPlaneSphere(a, b, kPlaneTestGround, sphere), row.apart);
        collisionExpectSame4(a, onPlane);
        collisionExpectSame4(b, row.onShape);

        // Plain negation is right because no row holds a NaN; CollisionPlaneNaN covers the case
        // where both answers are false.
        EXPECT_EQ(overlapSpherePlane(sphere, kPlaneTestGround), !row.apart);
        EXPECT_EQ(overlapSpherePlaneEntry(sphere, kPlaneTestGround), !row.apart);
        EXPECT_EQ(overlapPlaneSphere(kPlaneTestGround, sphere), !row.apart);

        using Contact = std::function<bool(Vector4&, Vector4&, Vector4*)>;
        // The two shape-first contact functions sit behind one signature, so both go through the
        // same checks with and without a normal.
        const Contact shapeFirst[] = {
            [&](Vector4& s, Vector4& p, Vector4* n) {
                return penetrationSpherePlane(s, p, sphere, kPlaneTestGround, n);
            },
            [&](Vector4& s, Vector4& p, Vector4* n) {
                return penetrationSpherePlaneEntry(s, p, sphere, kPlaneTestGround, n);
            },
        };
        for (const Contact& contact : shapeFirst) {
            Vector4 s = kPlaneTestUnset, p = kPlaneTestUnset, n = kPlaneTestUnset;
            EXPECT_EQ(contact(s, p, &n), !row.apart);
            // When the sphere is apart, all three outputs must still hold the fill value: contact
            // writes nothing on false.
            collisionExpectSame4(s, row.apart ? kPlaneTestUnset : row.onShape);
            collisionExpectSame4(p, row.apart ? kPlaneTestUnset : onPlane);
            collisionExpectSame4(n, row.apart ? kPlaneTestUnset : Vector4{0, 1, 0, 0});
            s = p = kPlaneTestUnset;
            // Passing nullptr must change neither the answer nor the point on the shape. Contact
            // has to test the pointer before writing through it.
            EXPECT_EQ(contact(s, p, nullptr), !row.apart);
            collisionExpectSame4(s, row.apart ? kPlaneTestUnset : row.onShape);
        }

        Vector4 p = kPlaneTestUnset, s = kPlaneTestUnset, n = kPlaneTestUnset;
        // The out points are exchanged as well as the inputs, hence p before s, and the normal now
        // points down, from the plane's side.
        EXPECT_EQ(penetrationPlaneSphere(p, s, kPlaneTestGround, sphere, &n), !row.apart);
        collisionExpectSame4(p, row.apart ? kPlaneTestUnset : onPlane);
        collisionExpectSame4(s, row.apart ? kPlaneTestUnset : row.onShape);
        collisionExpectSame4(n, row.apart ? kPlaneTestUnset : Vector4{0, -1, 0, 0});
    }
}

// Known answers of the other primitives against the ground plane.
TEST(CollisionPlanePrimitive, DeepestPointsAndFeet) {
    // The ends lie on both sides of the ground, so the test shows that the lower end is reported.
    // They are given with w 0, yet the result must have w 1.
    SCollisionSegment segment;
    segment.p0 = {0, 1, 0, 0};
    segment.p1 = {0, -2, 0, 0};
    Vector4 s = kPlaneTestUnset, p = kPlaneTestUnset, n = kPlaneTestUnset;
    ASSERT_TRUE(penetrationSegmentPlane(s, p, segment, kPlaneTestGround, &n));
    collisionExpectSame4(s, {0, -2, 0, 1});
    collisionExpectSame4(p, {0, 0, 0, 1});  // dist -2 moved back onto the plane
    collisionExpectSame4(n, {0, 1, 0, 0});

    SCollisionTriangle flat;
    // All three corners lie in the plane and are equally deep, so the test does not say which one
    // is chosen. It checks that y is 0 and that the point and its foot coincide.
    flat.setFromPoints({0, 0, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0});
    s = p = kPlaneTestUnset;
    EXPECT_TRUE(penetrationTrianglePlane(s, p, flat, kPlaneTestGround, nullptr));
    EXPECT_EQ(s.y, 0.0f);
    collisionExpectSame4(s, p);
    EXPECT_TRUE(overlapTrianglePlane(flat, kPlaneTestGround));
    // Distance 0 is the boundary case: contact and overlap count it, while separation, being
    // strict, does not.
    EXPECT_FALSE(separationTrianglePlane(s, p, flat, kPlaneTestGround));

    // Only the half extents are set; the placement is the default one. The four bottom corners
    // tie, so x and z are compared between the two points and not with fixed numbers.
    SCollisionBox box;
    box.halfExtents = {1, 1, 1, 0};
    s = p = kPlaneTestUnset;
    EXPECT_FALSE(separationBoxPlane(s, p, box, kPlaneTestGround));
    EXPECT_EQ(s.y, -1.0f);
    // The distance is -1, and the foot is the deepest point minus distance times normal, which
    // raises y by 1.
    EXPECT_EQ(p.y, s.y + 1.0f);
    EXPECT_EQ(p.x, s.x);
    EXPECT_EQ(p.z, s.z);
    EXPECT_EQ(s.w, 1.0f);
    EXPECT_EQ(p.w, 1.0f);

    SCollisionAABB aabb;
    // The upper corner goes first: the box spans y 2 to 3 and -1 to 1 in x and z.
    aabb.set({1, 3, 1, 0}, {-1, 2, -1, 0});
    s = p = kPlaneTestUnset;
    EXPECT_TRUE(separationAABBPlane(s, p, aabb, kPlaneTestGround));
    EXPECT_EQ(s.y, 2.0f);
    EXPECT_EQ(p.y, 0.0f);
    // A tilted plane: the deepest corner of the bounding box is the one along -n.
    const float r = std::sqrt(0.5f);
    // The normal (r, r, 0) has unit length, as r squared is 0.5. Being level in z, it makes the
    // corners at z -1 and 1 equally deep, so the checks below take z from the result itself.
    const Vector4 tilted{r, r, 0, -2.0f};
    s = p = kPlaneTestUnset;
    EXPECT_TRUE(penetrationAABBPlane(s, p, aabb, tilted, nullptr));
    collisionExpectSame4(s, {-1, 2, s.z, 1});
    // About 0.707 * (-1 + 2) - 2 = -1.293. The foot then moves by 0.914 in both x and y, to about
    // (-0.086, 2.914). A small tolerance is used because the query may round its sums in another
    // order.
    const float dist = r * -1.0f + r * 2.0f - 2.0f;
    collisionExpectNear4(p, {-1 - r * dist, 2 - r * dist, s.z, 1}, 1e-6f);

    // Capsule and cylinder stand upright: the capsule reaches its end sphere, the cylinder its
    // bottom rim.
    SCollisionCapsule capsule;
    // The deepest y is 3 - 1 - 0.5: centre, less half length, less radius.
    capsule.set({0, 3, 0, 0}, {0, 1, 0, 0}, 1.0f, 0.5f);
    s = p = kPlaneTestUnset;
    EXPECT_TRUE(separationCapsulePlane(s, p, capsule, kPlaneTestGround));
    EXPECT_FLOAT_EQ(s.y, 1.5f);
    SCollisionCylinder cylinder;
    // The deepest y is 0.5 - 1 = -0.5. The radius plays no part, since the axis is parallel to the
    // plane normal.
    cylinder.set({0, 0.5f, 0, 0}, {0, 1, 0, 0}, 1.0f, 0.5f);
    EXPECT_TRUE(overlapCylinderPlane(cylinder, kPlaneTestGround));
    EXPECT_FALSE(separationCylinderPlane(s, p, cylinder, kPlaneTestGround));
    EXPECT_FLOAT_EQ(s.y, -0.5f);
    EXPECT_FLOAT_EQ(p.y, 0.0f);
}

// Any comparison with NaN is false, so both dist > 0 and dist <= 0 fail. This is the one case in
// which separation and overlap give the same answer.
TEST(CollisionPlaneNaN, SupportPointNaNAnswersFalseEverywhere) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    SCollisionSphere sphere = planeTestSphere(0.0f);
    sphere.centre.y = nan;
    Vector4 s = kPlaneTestUnset, p = kPlaneTestUnset, n = kPlaneTestUnset;
    EXPECT_FALSE(penetrationSpherePlane(s, p, sphere, kPlaneTestGround, &n));
    EXPECT_FALSE(penetrationSpherePlaneEntry(s, p, sphere, kPlaneTestGround, &n));
    EXPECT_FALSE(penetrationPlaneSphere(p, s, kPlaneTestGround, sphere, &n));
    // These checks must come before the separation call below: separation writes its points even
    // when it answers false, and would replace the fill values.
    collisionExpectSame4(s, kPlaneTestUnset);
    collisionExpectSame4(p, kPlaneTestUnset);
    collisionExpectSame4(n, kPlaneTestUnset);
    EXPECT_FALSE(overlapSpherePlane(sphere, kPlaneTestGround));
    EXPECT_FALSE(overlapPlaneSphere(kPlaneTestGround, sphere));
    EXPECT_FALSE(separationSpherePlane(s, p, sphere, kPlaneTestGround));
    EXPECT_FALSE(CollisionPlaneOverlapTable[kCollisionShapeSphere](&sphere, kPlaneTestGround));

    // A NaN plane says no as well.
    const SCollisionSphere plain = planeTestSphere(0.0f);
    // Only d is NaN, so the support direction is sound and the distance turns NaN when d is added.
    // From here on just n is compared, as s and p already hold what separation wrote.
    const Vector4 nanPlane{0, 1, 0, nan};
    EXPECT_FALSE(overlapSpherePlane(plain, nanPlane));
    EXPECT_FALSE(penetrationSpherePlane(s, p, plain, nanPlane, &n));
    collisionExpectSame4(n, kPlaneTestUnset);
}

TEST(CollisionPlaneHull, RunsThroughTheHullSupport) {
    const CollisionTestHull hull(z64test::collisionHullCube());
    // Stops the test if the hull did not load; the queries below need its data.
    ASSERT_TRUE(hull.ok());
    // Upright at y 2: the bottom face at 1.5.
    const SCollisionConvex upright = planeTestHullShape(hull, 0.0f, 2.0f);
    Vector4 s = kPlaneTestUnset, p = kPlaneTestUnset, n = kPlaneTestUnset;
    EXPECT_TRUE(separationConvexPlane(s, p, upright, kPlaneTestGround));
    EXPECT_FLOAT_EQ(s.y, 1.5f);
    EXPECT_EQ(p.y, 0.0f);
    EXPECT_FALSE(overlapConvexPlane(upright, kPlaneTestGround));
    // The plane lies at y 1.75, above the bottom face at 1.5. The distance is -0.25, and the foot
    // is raised to 1.75.
    const Vector4 raised{0, 1, 0, -1.75f};
    ASSERT_TRUE(penetrationConvexPlane(s, p, upright, raised, &n));
    EXPECT_FLOAT_EQ(s.y, 1.5f);
    EXPECT_FLOAT_EQ(p.y, 1.75f);
    collisionExpectSame4(n, {0, 1, 0, 0});

    // Turned 45 degrees about z, a bottom edge points down: 2 - 0.5 sqrt 2.
    const SCollisionConvex turned = planeTestHullShape(hull, 0.78539816f, 2.0f);
    const float edge = 2.0f - 0.5f * std::sqrt(2.0f);
    EXPECT_TRUE(separationConvexPlane(s, p, turned, kPlaneTestGround));
    EXPECT_NEAR(s.x, 0.0f, 1e-5f);
    EXPECT_NEAR(s.y, edge, 1e-5f);
    // Two planes bracket the edge: 0.01 above it they overlap, 0.01 below it they do not. This
    // pins the height through the overlap answer alone, which returns no points.
    EXPECT_TRUE(overlapConvexPlane(turned, {0, 1, 0, -(edge + 0.01f)}));
    EXPECT_FALSE(overlapConvexPlane(turned, {0, 1, 0, -(edge - 0.01f)}));
    // A plane facing down: the solid side is above, the deepest point is on top.
    EXPECT_TRUE(penetrationPlaneConvex(p, s, {0, -1, 0, 2.5f}, turned, &n));
    EXPECT_NEAR(s.y, 4.0f - edge, 1e-5f);
    collisionExpectSame4(n, {0, 1, 0, 0});
}

TEST(CollisionPlaneMeshInstance, RunsThroughTheMeshSupport) {
    const PlaneTestMesh mesh;
    ASSERT_TRUE(mesh.ok());
    const SCollisionMeshInstance inst = mesh.instance(2.0f, 5.0f);  // world y from 3 to 7
    Vector4 s = kPlaneTestUnset, p = kPlaneTestUnset, n = kPlaneTestUnset;
    EXPECT_TRUE(separationMeshInstancePlane(s, p, inst, kPlaneTestGround));
    EXPECT_FLOAT_EQ(s.y, 3.0f);
    EXPECT_EQ(p.y, 0.0f);
    EXPECT_EQ(s.w, 1.0f);
    // The four bottom corners tie, so only the size of x and z is fixed, not their sign.
    EXPECT_FLOAT_EQ(std::fabs(s.x), 2.0f);  // a corner of the scaled room
    EXPECT_FLOAT_EQ(std::fabs(s.z), 2.0f);
    // The distance is 3 - 3 = 0, and touching counts as contact, so the foot is the deepest point
    // itself.
    EXPECT_TRUE(penetrationMeshInstancePlane(s, p, inst, {0, 1, 0, -3.0f}, &n));  // touching
    EXPECT_FLOAT_EQ(p.y, 3.0f);
    // With the plane at y 2.9, the lowest corner at 3 is 0.1 clear of it.
    EXPECT_FALSE(overlapMeshInstancePlane(inst, {0, 1, 0, -2.9f}));
    // A plane facing down makes the ceiling the deepest part. For y >= 6.9 the distance is -7 +
    // 6.9 = -0.1 and they overlap; for y >= 7.1 it is 0.1 and they do not.
    EXPECT_TRUE(overlapPlaneMeshInstance({0, -1, 0, 6.9f}, inst));  // the ceiling at 7
    EXPECT_FALSE(overlapPlaneMeshInstance({0, -1, 0, 7.1f}, inst));
}

// One shape of every kind and the nine named families against a set of planes: the tables,
// the entry points and the plane-first forms agree with the shape-first members.
TEST(CollisionPlaneTable, KindTablesAndFormsAgreeWithTheMembers) {
    const CollisionTestHull hull(z64test::collisionHullCube());
    const PlaneTestMesh mesh;
    ASSERT_TRUE(hull.ok());
    ASSERT_TRUE(mesh.ok());

    SCollisionBox box;
    box.setFromRotation({0.5f, 1.0f, -0.2f, 0}, {0.2f, 0.3f, 0.1f, 0.927f}, {1, 0.5f, 0.25f, 0});
    const SCollisionSphere sphere = planeTestSphere(0.8f);
    SCollisionCylinder cylinder;
    // The axes given to the cylinder and the capsule have unit length (0.36 + 0.64 = 1), so their
    // lengths are not stretched. They are tilted so that the planes below do not meet only
    // symmetric poses.
    cylinder.set({0, 1.2f, 0, 0}, {0.6f, 0.8f, 0, 0}, 1.0f, 0.4f);
    SCollisionCapsule capsule;
    capsule.set({0.3f, 0.9f, 0, 0}, {0, 0.6f, 0.8f, 0}, 0.7f, 0.3f);
    SCollisionTriangle triangle;
    triangle.setFromPoints({0, 0.2f, 0, 0}, {1, 1.4f, 0, 0}, {0, 0.9f, 1, 0});
    const SCollisionConvex convex = planeTestHullShape(hull, 0.4f, 1.0f);
    const SCollisionMeshInstance inst = mesh.instance(0.75f, 1.0f);
    SCollisionAABB aabb;
    aabb.set({1, 1.5f, 1, 0}, {-1, 0.3f, -1, 0});
    SCollisionSegment segment;
    segment.p0 = {0, 0.4f, 0, 0};
    segment.p1 = {1, 1.6f, -1, 0};

    // One row per shape family. The shape is held as const void* so that families of different
    // types fit one array; each function casts it back to its own type. Lambdas without captures
    // convert to these plain function pointers.
    struct Member {
        const char* name;
        int kind;  // -1: not in the tables
        const void* shape;
        bool (*separation)(Vector4&, Vector4&, const void*, const Vector4&);
        bool (*separationPlaneFirst)(Vector4&, Vector4&, const Vector4&, const void*);
        bool (*contact)(Vector4&, Vector4&, const void*, const Vector4&, Vector4*);
        bool (*contactEntry)(Vector4&, Vector4&, const void*, const Vector4&, Vector4*);
        bool (*contactPlaneFirst)(Vector4&, Vector4&, const Vector4&, const void*, Vector4*);
        bool (*overlap)(const void*, const Vector4&);
        bool (*overlapEntry)(const void*, const Vector4&);
        bool (*overlapPlaneFirst)(const Vector4&, const void*);
    };
// Builds the row by pasting Name into the function names, so a family that lacks one of the eight
// forms does not compile. Type must be the true type of object, because the static_cast from const
// void* is unchecked. The row keeps only the address, so object must outlive it.
#define PLANE_TEST_MEMBER(Name, Type, kind, object)                                        \
    Member {                                                                               \
#Name, kind, &object,                                                                    \
            [](Vector4& a, Vector4& b, const void* s, const Vector4& q) {                        \
                return separation##Name##Plane(a, b, *static_cast<const Type*>(s), q);           \
            },                                                                                   \
            [](Vector4& a, Vector4& b, const Vector4& q, const void* s) {                        \
                return separationPlane##Name(a, b, q, *static_cast<const Type*>(s));             \
            },                                                                                   \
            [](Vector4& a, Vector4& b, const void* s, const Vector4& q, Vector4* n) {            \
                return penetration##Name##Plane(a, b, *static_cast<const Type*>(s), q, n);       \
            },                                                                                   \
            [](Vector4& a, Vector4& b, const void* s, const Vector4& q, Vector4* n) {            \
                return penetration##Name##PlaneEntry(a, b, *static_cast<const Type*>(s), q, n);  \
            },                                                                                   \
            [](Vector4& a, Vector4& b, const Vector4& q, const void* s, Vector4* n) {            \
                return penetrationPlane##Name(a, b, q, *static_cast<const Type*>(s), n);         \
            },                                                                                   \
            [](const void* s, const Vector4& q) {                                                \
                return overlap##Name##Plane(*static_cast<const Type*>(s), q);                    \
            },                                                                                   \
            [](const void* s, const Vector4& q) {                                                \
                return overlap##Name##PlaneEntry(*static_cast<const Type*>(s), q);               \
            },                                                                                   \
            [](const Vector4& q, const void* s) {                                                \
                return overlapPlane##Name(q, *static_cast<const Type*>(s));                      \
            }, \
    }
    // The order of the rows does not matter: the tables are indexed by the kind stored in the row.
    // AABB and Segment have no table entry and carry -1.
    const Member members[] = {
        PLANE_TEST_MEMBER(Box, SCollisionBox, kCollisionShapeBox, box),
        PLANE_TEST_MEMBER(Sphere, SCollisionSphere, kCollisionShapeSphere, sphere),
        PLANE_TEST_MEMBER(Cylinder, SCollisionCylinder, kCollisionShapeCylinder, cylinder),
        PLANE_TEST_MEMBER(Capsule, SCollisionCapsule, kCollisionShapeCapsule, capsule),
        PLANE_TEST_MEMBER(Triangle, SCollisionTriangle, kCollisionShapeTriangle, triangle),
        PLANE_TEST_MEMBER(Convex, SCollisionConvex, kCollisionShapeConvex, convex),
        PLANE_TEST_MEMBER(MeshInstance, SCollisionMeshInstance, kCollisionShapeMesh, inst),
        PLANE_TEST_MEMBER(AABB, SCollisionAABB, -1, aabb),
        PLANE_TEST_MEMBER(Segment, SCollisionSegment, -1, segment),
    };
#undef PLANE_TEST_MEMBER

    // Three equal components of sqrt(1/3) give the slanted normal unit length, so its distances
    // are true lengths.
    const float r = std::sqrt(1.0f / 3.0f);
    std::vector<Vector4> planes;
    // Seven offsets for three directions make 21 planes. The upward ones lie at y = -d, from -1.5
    // to 3. The downward ones are solid above y = d + 1, from 2.5 down to -2.
    for (float d : {1.5f, 0.5f, 0.0f, -0.3f, -0.8f, -1.5f, -3.0f}) {
        planes.push_back({0, 1, 0, d});
        planes.push_back({r, r, -r, d});
        planes.push_back({0, -1, 0, d + 1.0f});
    }

    // Here touching counts every pair that is not separated, deep overlaps included.
    int apart = 0, touching = 0;
    for (const Member& m : members) {
        for (const Vector4& plane : planes) {
            SCOPED_TRACE(std::string(m.name) + " d " + std::to_string(plane.w));
            Vector4 s = kPlaneTestUnset, p = kPlaneTestUnset;
            // The shape-first separation is the reference: its answer and its two points are what
            // all other forms are compared with.
            const bool separated = m.separation(s, p, m.shape, plane);
            EXPECT_EQ(s.w, 1.0f);
            EXPECT_EQ(p.w, 1.0f);
            // Puts the foot back into the plane equation. The result must be 0 up to rounding,
            // which ties the reference itself to the plane and not just to the other forms.
            EXPECT_NEAR(plane.x * p.x + plane.y * p.y + plane.z * p.z + plane.w, 0.0f, 1e-5f);
            (separated ? apart : touching) += 1;

            // The plane-first form writes the plane's point first, so p2 goes before s2.
            Vector4 s2 = kPlaneTestUnset, p2 = kPlaneTestUnset;
            EXPECT_EQ(m.separationPlaneFirst(p2, s2, plane, m.shape), separated);
            collisionExpectSame4(s2, s);
            collisionExpectSame4(p2, p);

            // No shape or plane here holds a NaN, so overlap must be the opposite of separation.
            EXPECT_EQ(m.overlap(m.shape, plane), !separated);
            EXPECT_EQ(m.overlapEntry(m.shape, plane), !separated);
            EXPECT_EQ(m.overlapPlaneFirst(plane, m.shape), !separated);

            // Checks one contact function against the reference. The call always fills the shape's
            // point first and the plane's second, so planeFirst affects only the expected sign of
            // the normal.
            const auto contactForm = [&](auto call, bool planeFirst) {
                Vector4 cs = kPlaneTestUnset, cp = kPlaneTestUnset, n = kPlaneTestUnset;
                EXPECT_EQ(call(cs, cp, &n), !separated);
                const Vector4 want = planeFirst ? Vector4{-plane.x, -plane.y, -plane.z, 0}
                                                : Vector4{plane.x, plane.y, plane.z, 0};
                // Contact must report the same two points as separation when it is true, and leave
                // the fill values when it is false.
                collisionExpectSame4(cs, separated ? kPlaneTestUnset : s);
                collisionExpectSame4(cp, separated ? kPlaneTestUnset : p);
                collisionExpectSame4(n, separated ? kPlaneTestUnset : want);
            };
            contactForm([&](Vector4& a, Vector4& b,
                            Vector4* n) { return m.contact(a, b, m.shape, plane, n); },
                        false);
            contactForm([&](Vector4& a, Vector4& b,
                            Vector4* n) { return m.contactEntry(a, b, m.shape, plane, n); },
                        false);
            // Passes b before a to undo the exchange of the plane-first form, so that contactForm
            // still sees the shape's point first.
            contactForm([&](Vector4& a, Vector4& b,
                            Vector4* n) { return m.contactPlaneFirst(b, a, plane, m.shape, n); },
                        true);

            // Must come before the table checks: -1 would index in front of the arrays.
            if (m.kind < 0) continue;
            Vector4 ts = kPlaneTestUnset, tp = kPlaneTestUnset;
            // The table entry receives the untyped pointer directly, so a kind wired to the wrong
            // shape type would show up as a different answer or point.
            EXPECT_EQ(CollisionPlaneSeparationTable[m.kind](ts, tp, m.shape, plane), separated);
            collisionExpectSame4(ts, s);
            collisionExpectSame4(tp, p);
            EXPECT_EQ(CollisionPlaneOverlapTable[m.kind](m.shape, plane), !separated);
            contactForm(
                [&](Vector4& a, Vector4& b, Vector4* n) {
                    return CollisionPlaneContactTable[m.kind](a, b, m.shape, plane, n);
                },
                false);
        }
    }
    // The planes put every shape on both sides.
    EXPECT_GT(apart, 20);
    EXPECT_GT(touching, 20);
}

TEST(CollisionPlaneTable, HeightFieldEntriesAnswerFalseAndWriteNothing) {
    const int kind = kCollisionShapeHeightField;
    // Asserted before the arrays are indexed, so a kind beyond the table ends the test without an
    // access past its end.
    ASSERT_LT(kind, kCollisionPlaneTableSize);
    // The entries must not read the description: none is given.
    Vector4 s = kPlaneTestUnset, p = kPlaneTestUnset, n = kPlaneTestUnset;
    // The null description makes any read of the shape fail at once. The points must keep their
    // fill values here, although the separation entries of the other kinds write them on false
    // too.
    EXPECT_FALSE(CollisionPlaneSeparationTable[kind](s, p, nullptr, kPlaneTestGround));
    EXPECT_FALSE(CollisionPlaneContactTable[kind](s, p, nullptr, kPlaneTestGround, &n));
    EXPECT_FALSE(CollisionPlaneOverlapTable[kind](nullptr, kPlaneTestGround));
    collisionExpectSame4(s, kPlaneTestUnset);
    collisionExpectSame4(p, kPlaneTestUnset);
    collisionExpectSame4(n, kPlaneTestUnset);
}

}  // namespace
}  // namespace mgfx
