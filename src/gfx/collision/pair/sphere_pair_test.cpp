// Sphere pair queries against every partner shape, in both argument orders, and the contacts.
#include "gfx/collision/pair/sphere_pair.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gfx/collision/convex/collision_convex.h"
#include "gfx/collision/convex/collision_hull_test_support.h"
#include "gfx/collision/pair/collision_feature.h"
#include "gfx/collision/pair/segment_triangle.h"
#include "testing/collision_hull_writer.h"
#include "testing/expect_vector4.h"

namespace sphere_pair_test {

using mgfx::CollisionTestHull;
using mgfx::SCollisionAABB;
using mgfx::SCollisionBox;
using mgfx::SCollisionCapsule;
using mgfx::SCollisionContact;
using mgfx::SCollisionConvex;
using mgfx::SCollisionCylinder;
using mgfx::SCollisionFeatureId;
using mgfx::SCollisionSegment;
using mgfx::SCollisionSphere;
using mgfx::SCollisionTriangle;

constexpr float kSpherePairTestTol = 2e-5f;
// Preset into outputs to show whether a query wrote them. A written point has w 1 and a written
// normal has w 0, so -7 cannot be mistaken for either.
const Vector4 kSpherePairTestSentinel{-7.0f, -7.0f, -7.0f, -7.0f};

// Adds w as well. Corners and offsets are given with w 0, so the sum keeps w 0.
Vector4 spherePairTestAdd(const Vector4& a, const Vector4& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
// Moves an expected point by the offset and sets w to 1 whatever the row holds, which is why the
// rows can write their points with w 0.
Vector4 spherePairTestPoint(const Vector4& v, const Vector4& t) {
    return {v.x + t.x, v.y + t.y, v.z + t.z, 1.0f};
}
// Leaves out w, so a point difference and a normal can be multiplied directly.
float spherePairTestDot(const Vector4& a, const Vector4& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
bool spherePairTestFinite(const Vector4& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

// The expected value is expanded four times, so it should be an expression without side effects. A
// bare brace list would be split at its commas, so literal values go straight to the underlying
// macro.
#define SPHERE_PAIR_TEST_NEAR(v, e) \
    Z64_EXPECT_VEC4_NEAR(v, (e).x, (e).y, (e).z, (e).w, kSpherePairTestTol)

// The writer's cube (vertices at +-0.5) scaled to half extent `half`, turned by q, centred on t.
SCollisionConvex spherePairTestPlaced(const CollisionTestHull& hull, float half, const Vector4& q,
                                      const Vector4& t) {
    SCollisionConvex c = hull.shape();
    // The factor is twice the half extent because the source cube has a half extent of 0.5: half 1
    // scales by 2 and puts the faces at +-1.
    c.scaleBy({2.0f * half, 2.0f * half, 2.0f * half, 0.0f});
    c.setOrientation(q);
    c.setCentre(t);
    return c;
}

// Every query of one partner in both orders, over the sphere alone.
struct SpherePairTestPartner {
    // Printed in the trace, since the same checks run for every shape and a bare failure would not
    // say which one failed.
    std::string name;
    // Also chooses the third row of the main test: centre inside for a solid, seen from behind for
    // a thin shape.
    bool solid = true;  // has an inside
    // The sphere pair has one body for both orders: with the other sphere as the partner, its
    // centre need not lie inside, so separation may write where the other order does not.
    bool oneBody = false;
    // Writes the partner's point first and the sphere's second. The mirror below writes them the
    // other way round, so the checks must swap the expected points too.
    std::function<bool(Vector4&, Vector4&, const SCollisionSphere&)> separation;
    std::function<bool(Vector4&, Vector4&, const SCollisionSphere&)> separationMirror;
    std::function<bool(Vector4&, Vector4&, const SCollisionSphere&, Vector4*)> penetration;
    std::function<bool(Vector4&, Vector4&, const SCollisionSphere&, Vector4*)> penetrationMirror;
    // Overlap has no outputs and has to agree with penetration's answer in each row.
    std::function<bool(const SCollisionSphere&)> overlap;
    std::function<bool(const SCollisionSphere&)> overlapMirror;
};

// S must come out the same from the shape and from all six function pointers, so a function for
// another shape or with its arguments in the wrong order does not compile.
template <class S>
SpherePairTestPartner spherePairTestMake(
    const char* name, bool solid, const S& shape,
    bool (*sep)(Vector4&, Vector4&, const S&, const SCollisionSphere&),
    bool (*sepMirror)(Vector4&, Vector4&, const SCollisionSphere&, const S&),
    bool (*pen)(Vector4&, Vector4&, const S&, const SCollisionSphere&, Vector4*),
    bool (*penMirror)(Vector4&, Vector4&, const SCollisionSphere&, const S&, Vector4*),
    bool (*ov)(const S&, const SCollisionSphere&),
    bool (*ovMirror)(const SCollisionSphere&, const S&)) {
    SpherePairTestPartner p;
    p.name = name;
    p.solid = solid;
    // The capture is by value and copies the shape itself, although the parameter is a reference.
    // The list of partners outlives the local shapes it is built from, so a reference capture
    // would dangle.
    p.separation = [=](Vector4& a, Vector4& b, const SCollisionSphere& s) {
        return sep(a, b, shape, s);
    };
    p.separationMirror = [=](Vector4& a, Vector4& b, const SCollisionSphere& s) {
        return sepMirror(a, b, s, shape);
    };
    p.penetration = [=](Vector4& a, Vector4& b, const SCollisionSphere& s, Vector4* n) {
        return pen(a, b, shape, s, n);
    };
    p.penetrationMirror = [=](Vector4& a, Vector4& b, const SCollisionSphere& s, Vector4* n) {
        return penMirror(a, b, s, shape, n);
    };
    p.overlap = [=](const SCollisionSphere& s) { return ov(shape, s); };
    p.overlapMirror = [=](const SCollisionSphere& s) { return ovMirror(s, shape); };
    return p;
}

// Pastes the shape's name into the six function names, so a partner can be added in one line when
// all six follow the naming pattern.
#define SPHERE_PAIR_TEST_PARTNER(Name, solid, shape)                                  \
    spherePairTestMake(#Name, solid, shape, mgfx::separation##Name##Sphere,           \
                       mgfx::separationSphere##Name, mgfx::penetration##Name##Sphere, \
                       mgfx::penetrationSphere##Name, mgfx::overlap##Name##Sphere,    \
                       mgfx::overlapSphere##Name)

// One of each partner kind, moved by t, each with (1, 0, 0) + t on its surface where the
// outward (or, for the thin ones, the +x facing) normal is +x.
std::vector<SpherePairTestPartner> spherePairTestPartners(const Vector4& t,
                                                          const CollisionTestHull& hull) {
    std::vector<SpherePairTestPartner> out;
    SCollisionAABB aabb;
    // The upper corner is passed first and the lower one second.
    aabb.set(spherePairTestAdd({1, 1, 1, 0}, t), spherePairTestAdd({-1, -1, -1, 0}, t));
    out.push_back(SPHERE_PAIR_TEST_PARTNER(AABB, true, aabb));

    // Long along world y: a frame mix-up moves the +x face.
    SCollisionBox box;
    // The first axis is world y with extent 2, and the second is world -x with extent 1. The +x
    // face is therefore the box's own negative second face at x 1, and confusing the axes would
    // put it at 2.
    box.setFromAxes(t, {0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {2, 1, 1, 0});
    out.push_back(SPHERE_PAIR_TEST_PARTNER(Box, true, box));

    SCollisionCapsule capsule;
    // The axis runs along y, so the round side crosses the x axis at the radius, 1.
    capsule.set(t, {0, 1, 0, 0}, 1.0f, 1.0f);
    out.push_back(SPHERE_PAIR_TEST_PARTNER(Capsule, true, capsule));

    SCollisionCylinder cylinder;
    cylinder.set(t, {0, 1, 0, 0}, 1.0f, 1.0f);
    out.push_back(SPHERE_PAIR_TEST_PARTNER(Cylinder, true, cylinder));

    // A hull that failed to load is left out of the list rather than placed. The tests assert that
    // it loaded before they ask for the partners.
    if (hull.ok()) {
        out.push_back(SPHERE_PAIR_TEST_PARTNER(Convex, true,
                                               spherePairTestPlaced(hull, 1.0f, {0, 0, 0, 1}, t)));
    }

    SCollisionSegment segment;
    // Parallel to y at x 1 with its midpoint at (1, 0, 0), which is also the closest point to a
    // sphere centre on the x axis.
    segment.p0 = spherePairTestAdd({1, -1, 0, 0}, t);
    segment.p1 = spherePairTestAdd({1, 1, 0, 0}, t);
    out.push_back(SPHERE_PAIR_TEST_PARTNER(Segment, false, segment));

    SCollisionTriangle triangle;
    // The triangle lies in the plane x 1. Edges (0, 2, 0) and (0, 1, 3) have the cross product (6,
    // 0, 0), so it faces +x, and its centroid is (1, 0, 0).
    triangle.setFromPoints(spherePairTestAdd({1, -1, -1, 0}, t),
                           spherePairTestAdd({1, 1, -1, 0}, t), spherePairTestAdd({1, 0, 2, 0}, t));
    out.push_back(spherePairTestMake(
        "Triangle", false, triangle, mgfx::separationTriangleSphere, mgfx::separationSphereTriangle,
        mgfx::penetrationTriangleSphere, mgfx::penetrationSphereTriangle,
        mgfx::overlapTriangleSphere, mgfx::overlapSphereTriangle));

    SCollisionSphere ball{t, 1.0f};
    ball.centre.w = 0.0f;
    // Both orders are the same function here, and the swap happens only in the wrappers, which
    // pass the row's sphere first for the mirror.
    out.push_back(spherePairTestMake("Sphere", true, ball, mgfx::separationSphereSphere,
                                     mgfx::separationSphereSphere, mgfx::penetrationSphereSphere,
                                     mgfx::penetrationSphereSphere, mgfx::overlapSphereSphere,
                                     mgfx::overlapSphereSphere));
    // Applies to the entry just added, so it has to follow that push directly.
    out.back().oneBody = true;
    return out;
}

// A sphere of radius 0.5 at (1 + gap, 0, 0) + t.
struct SpherePairTestRow {
    // Measured from the surface at x 1. A negative value puts the centre behind that surface: -0.3
    // means x 0.7 before the offset.
    float gap;
    bool apart;      // separation's answer
    // False only where the centre is inside a solid. The outputs must then still hold what the
    // caller put there.
    bool sepWrites;  // separation writes its points
    Vector4 sepA, sepB;
    bool hit;  // penetration's and overlap's answer
    // Points are stated before the offset is applied, with the partner's first. The normal is a
    // direction in partner-first order and is not moved.
    Vector4 penA, penB, normal;
};

// Puts one row through all six queries of a partner. The mirrored forms are checked against the
// same row with the points exchanged and the normal negated, so no second table is needed.
void spherePairTestCheckRow(const SpherePairTestPartner& p, const SpherePairTestRow& r,
                            const Vector4& t) {
    SCOPED_TRACE(p.name + " gap " + std::to_string(r.gap) + " t.x " + std::to_string(t.x));
    const SCollisionSphere sphere{{1.0f + r.gap + t.x, t.y, t.z, 0.0f}, 0.5f};

    // Both outputs start from the sentinel, so an untouched result can be told from a written one.
    Vector4 a = kSpherePairTestSentinel, b = kSpherePairTestSentinel;
    EXPECT_EQ(p.separation(a, b, sphere), r.apart);
    Vector4 ma = kSpherePairTestSentinel, mb = kSpherePairTestSentinel;
    EXPECT_EQ(p.separationMirror(ma, mb, sphere), r.apart);
    // This covers touching and overlapping answers as well as apart ones: separation can return
    // false and still write its witness points.
    if (r.sepWrites) {
        SPHERE_PAIR_TEST_NEAR(a, spherePairTestPoint(r.sepA, t));
        SPHERE_PAIR_TEST_NEAR(b, spherePairTestPoint(r.sepB, t));
        SPHERE_PAIR_TEST_NEAR(ma, spherePairTestPoint(r.sepB, t));
        SPHERE_PAIR_TEST_NEAR(mb, spherePairTestPoint(r.sepA, t));
    } else {
        Z64_EXPECT_VEC4_EQ(a, -7.0f, -7.0f, -7.0f, -7.0f);
        // For two spheres the mirror asks whether the unit ball's centre is inside the small
        // sphere. At gap -0.3 the distance is 0.7 against a radius of 0.5, so it is not, and the
        // points are written.
        if (!p.oneBody) {
            Z64_EXPECT_VEC4_EQ(mb, -7.0f, -7.0f, -7.0f, -7.0f);
        }
    }

    Vector4 n = kSpherePairTestSentinel;
    // The points are not reset between the queries, so after a miss they may hold separation's
    // values. Only the normals start again from the sentinel.
    EXPECT_EQ(p.penetration(a, b, sphere, &n), r.hit);
    Vector4 mn = kSpherePairTestSentinel;
    EXPECT_EQ(p.penetrationMirror(ma, mb, sphere, &mn), r.hit);
    if (r.hit) {
        SPHERE_PAIR_TEST_NEAR(a, spherePairTestPoint(r.penA, t));
        SPHERE_PAIR_TEST_NEAR(b, spherePairTestPoint(r.penB, t));
        SPHERE_PAIR_TEST_NEAR(n, r.normal);
        SPHERE_PAIR_TEST_NEAR(ma, spherePairTestPoint(r.penB, t));
        SPHERE_PAIR_TEST_NEAR(mb, spherePairTestPoint(r.penA, t));
        Z64_EXPECT_VEC4_NEAR(mn, -r.normal.x, -r.normal.y, -r.normal.z, 0.0f, kSpherePairTestTol);
        // Without a normal the points are the same.
        Vector4 a2, b2;
        // A null normal must skip both the computation and the mirror's negation.
        EXPECT_TRUE(p.penetrationMirror(a2, b2, sphere, nullptr));
        SPHERE_PAIR_TEST_NEAR(a2, spherePairTestPoint(r.penB, t));
    } else {
        // The mirrored form is the one to watch here: negating on a miss would turn -7 into 7.
        Z64_EXPECT_VEC4_EQ(mn, -7.0f, -7.0f, -7.0f, -7.0f);
    }
    EXPECT_EQ(p.overlap(sphere), r.hit);
    EXPECT_EQ(p.overlapMirror(sphere), r.hit);
}

TEST(CollisionSpherePairPartners, EveryPartnerInBothOrders) {
    const Vector4 px{1, 0, 0, 0};
    // These rows hold for thin and solid partners alike, since the centre is in front of the
    // surface in both.
    const SpherePairTestRow common[] = {
        // Apart: the closest points.
        {0.7f, true, true, {1, 0, 0, 0}, {1.2f, 0, 0, 0}, false, {}, {}, {}},
        // Reaching in by 0.3: the deepest point of the sphere, the normal out of the partner.
        {0.2f, false, true, {1, 0, 0, 0}, {0.7f, 0, 0, 0}, true, {1, 0, 0, 0}, {0.7f, 0, 0, 0}, px},
    };
    // The centre inside: separation leaves its outputs, the normal still points out through the
    // nearest surface.
    const SpherePairTestRow inside{-0.3f, false,        false,           {}, {},
                                   true,  {1, 0, 0, 0}, {0.2f, 0, 0, 0}, px};
    // A thin partner seen from its other side.
    const SpherePairTestRow behind{-0.3f,        false,           true,
                                   {1, 0, 0, 0}, {1.2f, 0, 0, 0}, true,
                                   {1, 0, 0, 0}, {1.2f, 0, 0, 0}, {-1, 0, 0, 0}};

    const CollisionTestHull hull(z64test::collisionHullCube());
    ASSERT_TRUE(hull.ok());
    // The second offset moves shape and sphere together. A direction taken from the world origin
    // instead of the partner's centre could pass at the first offset but not at this one.
    for (const Vector4& t : {Vector4{0, 0, 0, 0}, Vector4{5, -3, 2, 0}}) {
        for (const SpherePairTestPartner& p : spherePairTestPartners(t, hull)) {
            for (const SpherePairTestRow& r : common) spherePairTestCheckRow(p, r, t);
            // Both rows put the centre at x 0.7. A solid pushes the sphere out through x 1 with
            // normal +x, while a thin shape has the sphere on its -x side, so the sphere's point
            // is 0.7 + 0.5 = 1.2 and the normal is -x.
            spherePairTestCheckRow(p, p.solid ? inside : behind, t);
        }
    }
}

// With no radius the outside test becomes 0 > distance squared, which is never true, so only
// containment can produce a hit.
TEST(CollisionSpherePairPartners, RadiusZeroIsAPoint) {
    const CollisionTestHull hull(z64test::collisionHullCube());
    ASSERT_TRUE(hull.ok());
    for (const SpherePairTestPartner& p : spherePairTestPartners({0, 0, 0, 0}, hull)) {
        SCOPED_TRACE(p.name);
        // Outside: apart as soon as it leaves, the point itself on the sphere's side.
        const SCollisionSphere out{{1.01f, 0, 0, 0}, 0.0f};
        Vector4 a, b, n;
        EXPECT_TRUE(p.separation(a, b, out));
        Z64_EXPECT_VEC4_NEAR(a, 1.0f, 0.0f, 0.0f, 1.0f, kSpherePairTestTol);
        // Compared exactly: the radius scales the direction to 0, so the centre comes back without
        // rounding.
        Z64_EXPECT_VEC4_EQ(b, 1.01f, 0.0f, 0.0f, 1.0f);
        EXPECT_FALSE(p.penetration(a, b, out, &n));
        EXPECT_FALSE(p.overlap(out));
        // A thin shape has no inside to put the point in, so the second half does not apply to it.
        if (!p.solid) continue;
        // Inside: penetration, with the point as the sphere's deepest point.
        const SCollisionSphere in{{0.7f, 0, 0, 0}, 0.0f};
        // The containment answer comes first, so the zero radius does not prevent the hit. The
        // normal still leads out through the nearest surface.
        EXPECT_TRUE(p.penetration(a, b, in, &n));
        Z64_EXPECT_VEC4_EQ(b, 0.7f, 0.0f, 0.0f, 1.0f);
        Z64_EXPECT_VEC4_NEAR(n, 1.0f, 0.0f, 0.0f, 0.0f, kSpherePairTestTol);
        EXPECT_TRUE(p.overlap(in));
    }
}

// The unit box as an oriented box and as a bounding box, sphere radius 1.
TEST(CollisionSpherePairBox, UnitBoxCases) {
    SCollisionBox box;
    // The axes are the world axes and the extents 1, so this box fills the same space as the
    // bounding box and one table can serve both.
    box.setFromAxes({0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 1, 1, 0});
    SCollisionAABB aabb;
    aabb.set({1, 1, 1, 0}, {-1, -1, -1, 0});
    // The expected points belong to separation when there is no hit and to penetration when there
    // is one, since a row needs only one of the two sets.
    struct Row {
        float x;
        bool apart;
        bool hit;
        Vector4 a, b, normal;  // separation's points when apart, else penetration's
    };
    // At x 3 the gap is 2, 4 > 1 is apart, and the sphere's point is 3 - 1 = 2. At x 0.5 the
    // centre is inside, and the point on the far side is 0.5 - 1 = -0.5. At x 1 the substitute
    // direction is (-1, 0, 0), which gives 0.
    const Row rows[] = {
        {3.0f, true, false, {1, 0, 0, 1}, {2, 0, 0, 1}, {}},
        // Touching: neither apart nor overlapping; the witness points meet.
        {2.0f, false, false, {1, 0, 0, 1}, {1, 0, 0, 1}, {}},
        {0.5f, false, true, {1, 0, 0, 1}, {-0.5f, 0, 0, 1}, {1, 0, 0, 0}},
        // On the face: no gap, so the direction comes from the box's centre.
        {1.0f, false, true, {1, 0, 0, 1}, {0, 0, 0, 1}, {1, 0, 0, 0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.x);
        const SCollisionSphere sphere{{r.x, 0, 0, 0}, 1.0f};
        // Index 0 is the oriented box and index 1 the bounding box.
        Vector4 a[2], b[2], n[2];
        const bool apart[2] = {mgfx::separationBoxSphere(a[0], b[0], box, sphere),
                               mgfx::separationAABBSphere(a[1], b[1], aabb, sphere)};
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(apart[i], r.apart) << i;
            // Touching is checked here as well: separation returns false but leaves meeting
            // points, at 1 on the box and 2 - 1 = 1 on the sphere.
            if (!r.hit) {
                SPHERE_PAIR_TEST_NEAR(a[i], r.a);
                SPHERE_PAIR_TEST_NEAR(b[i], r.b);
            }
        }
        // Reuses the point arrays, so separation's results have to be checked before this call.
        const bool hit[2] = {mgfx::penetrationBoxSphere(a[0], b[0], box, sphere, &n[0]),
                             mgfx::penetrationAABBSphere(a[1], b[1], aabb, sphere, &n[1])};
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(hit[i], r.hit) << i;
            if (r.hit) {
                SPHERE_PAIR_TEST_NEAR(a[i], r.a);
                SPHERE_PAIR_TEST_NEAR(b[i], r.b);
                SPHERE_PAIR_TEST_NEAR(n[i], r.normal);
            }
        }
        EXPECT_EQ(mgfx::overlapBoxSphere(box, sphere), r.hit);
        EXPECT_EQ(mgfx::overlapAABBSphere(aabb, sphere), r.hit);
    }
}

TEST(CollisionSpherePairSphere, OverlapIsStrictAndDepthIsRadiiLessDistance) {
    const SCollisionSphere origin{{0, 0, 0, 0}, 1.0f};
    // At distance 2 the gap from the first sphere to the second centre is 1, and 1 > 1 is false.
    // Both argument orders are tried because only the second sphere's centre is tested for
    // containment.
    EXPECT_FALSE(mgfx::overlapSphereSphere(origin, {{2, 0, 0, 0}, 1.0f}));
    EXPECT_FALSE(mgfx::overlapSphereSphere({{2, 0, 0, 0}, 1.0f}, origin));
    EXPECT_TRUE(mgfx::overlapSphereSphere(origin, {{1.999f, 0, 0, 0}, 1.0f}));
    EXPECT_TRUE(mgfx::overlapSphereSphere({{1.999f, 0, 0, 0}, 1.0f}, origin));

    // The two radii and the distance along x between the centres. A sits at the origin, so the
    // expected normal is +x in each row.
    struct Row {
        float rA, rB, d;
    };
    // B outside A, B's centre inside A, A's centre inside B, concentric (A's fall-back +x).
    const Row rows[] = {{1, 1, 1.5f}, {2, 0.5f, 1}, {0.5f, 2, 1}, {1, 0.5f, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.d);
        const SCollisionSphere a{{0, 0, 0, 0}, r.rA};
        const SCollisionSphere b{{r.d, 0, 0, 0}, r.rB};
        Vector4 pa, pb, n;
        ASSERT_TRUE(mgfx::penetrationSphereSphere(pa, pb, a, b, &n));
        Z64_EXPECT_VEC4_NEAR(n, 1.0f, 0.0f, 0.0f, 0.0f, kSpherePairTestTol);
        Z64_EXPECT_VEC4_NEAR(pa, r.rA, 0.0f, 0.0f, 1.0f, kSpherePairTestTol);
        // Depth is the distance between the points along the normal. For radii 2 and 0.5 at
        // distance 1 the points are at 2 and 0.5, and 2 + 0.5 - 1 gives the same 1.5.
        EXPECT_NEAR(spherePairTestDot({pa.x - pb.x, pa.y - pb.y, pa.z - pb.z, 0}, n),
                    r.rA + r.rB - r.d, kSpherePairTestTol);
        // Only the answer is checked. With B's centre inside A these two stay unwritten, so they
        // must not be read.
        Vector4 sa, sb;
        EXPECT_FALSE(mgfx::separationSphereSphere(sa, sb, a, b));
    }
    Vector4 pa, pb;
    // The sphere's point is 3 - 0.5 = 2.5, and the gap of 2 is well beyond the radius of 0.5.
    ASSERT_TRUE(mgfx::separationSphereSphere(pa, pb, origin, {{3, 0, 0, 0}, 0.5f}));
    Z64_EXPECT_VEC4_NEAR(pa, 1.0f, 0.0f, 0.0f, 1.0f, kSpherePairTestTol);
    Z64_EXPECT_VEC4_NEAR(pb, 2.5f, 0.0f, 0.0f, 1.0f, kSpherePairTestTol);
}

// A cube hull answers as the box of the same size and placement.
TEST(CollisionSpherePairHull, HullAnswersAsTheMatchingBox) {
    const CollisionTestHull hull(z64test::collisionHullCube());
    ASSERT_TRUE(hull.ok());
    // A quaternion takes half the angle, so 0.25 here makes a turn of 0.5 radians.
    const float s = std::sin(0.25f), c = std::cos(0.25f);
    const Vector4 q{0.0f, s, 0.0f, c};  // half a radian about y
    const Vector4 centre{10, 0, 0, 0};
    const SCollisionConvex cube = spherePairTestPlaced(hull, 1.0f, q, centre);
    // Built from the same centre, rotation and half extent as the hull, so its answers can serve
    // as the expected ones.
    SCollisionBox box;
    box.setFromRotation(centre, q, {1, 1, 1, 0});

    // The first and fourth spheres are apart, and the third has its centre inside. The fifth comes
    // from below: its centre is 0.5 under the face at y -1, within its radius of 0.75.
    const SCollisionSphere spheres[] = {{{13, 0.5f, 0.2f, 0}, 1.0f},
                                        {{11.2f, 0.3f, 0.2f, 0}, 1.0f},
                                        {{10.2f, 0.1f, 0, 0}, 0.5f},
                                        {{12, 2, -1.5f, 0}, 1.0f},
                                        {{9.4f, -1.5f, 0.3f, 0}, 0.75f}};
    for (const SCollisionSphere& sphere : spheres) {
        SCOPED_TRACE(sphere.centre.x);
        Vector4 ha = kSpherePairTestSentinel, hb = kSpherePairTestSentinel;
        Vector4 ba = kSpherePairTestSentinel, bb = kSpherePairTestSentinel;
        // The box is asked partner first and the hull sphere first, so this comparison crosses the
        // two argument orders as well as the two shapes.
        const bool apart = mgfx::separationBoxSphere(ba, bb, box, sphere);
        EXPECT_EQ(mgfx::separationSphereConvex(hb, ha, sphere, cube), apart);
        // With the centre inside neither call writes its points, so they are compared only when
        // the answer is apart.
        if (apart) {
            SPHERE_PAIR_TEST_NEAR(ha, ba);
            SPHERE_PAIR_TEST_NEAR(hb, bb);
        }
        Vector4 hn, bn;
        const bool hit = mgfx::penetrationBoxSphere(ba, bb, box, sphere, &bn);
        EXPECT_EQ(mgfx::penetrationConvexSphere(ha, hb, cube, sphere, &hn), hit);
        // The normals have no starting value and are written only on a hit.
        if (hit) {
            SPHERE_PAIR_TEST_NEAR(ha, ba);
            SPHERE_PAIR_TEST_NEAR(hb, bb);
            SPHERE_PAIR_TEST_NEAR(hn, bn);
        }
        EXPECT_EQ(mgfx::overlapConvexSphere(cube, sphere), mgfx::overlapBoxSphere(box, sphere));
        EXPECT_EQ(mgfx::overlapSphereConvex(sphere, cube), mgfx::overlapBoxSphere(box, sphere));
    }

    // On the face the direction comes from the hull's placement, not its hull-space origin.
    const SCollisionConvex moved = spherePairTestPlaced(hull, 1.0f, {0, 0, 0, 1}, centre);
    // The centre (11, 0, 0.75) lies on the face x 11, so the gap is zero and the hull's own centre
    // has to supply the direction.
    Vector4 a, b, n;
    ASSERT_TRUE(mgfx::penetrationConvexSphere(a, b, moved, {{11, 0, 0.75f, 0}, 1.25f}, &n));
    // From the centre (10, 0, 0) to (11, 0, 0.75): length 1.25.
    Z64_EXPECT_VEC4_NEAR(b, 10.0f, 0.0f, 0.0f, 1.0f, kSpherePairTestTol);
    // The direction to the centre is (-1, 0, -0.75). Divided by 1.25 and reversed, it gives (0.8,
    // 0, 0.6).
    Z64_EXPECT_VEC4_NEAR(n, 0.8f, 0.0f, 0.6f, 0.0f, kSpherePairTestTol);
}

TEST(CollisionSpherePairSegment, NoInsideAndTheMidpointDirection) {
    SCollisionSegment segment;
    // The ends are symmetric about the origin, so the midpoint is (0, 0, 0).
    segment.p0 = {-1, 0, 0, 0};
    segment.p1 = {1, 0, 0, 0};
    Vector4 a, b, n;

    // A centre on the segment heads for its midpoint.
    const SCollisionSphere on{{0.5f, 0, 0, 0}, 1.0f};
    // The gap is zero and 1 > 0 is a hit. The direction to the midpoint is -x, so the sphere's
    // point is 0.5 - 1 = -0.5 and the normal is +x.
    ASSERT_TRUE(mgfx::penetrationSegmentSphere(a, b, segment, on, &n));
    Z64_EXPECT_VEC4_NEAR(a, 0.5f, 0.0f, 0.0f, 1.0f, kSpherePairTestTol);
    Z64_EXPECT_VEC4_NEAR(b, -0.5f, 0.0f, 0.0f, 1.0f, kSpherePairTestTol);
    Z64_EXPECT_VEC4_NEAR(n, 1.0f, 0.0f, 0.0f, 0.0f, kSpherePairTestTol);
    EXPECT_FALSE(mgfx::separationSphereSegment(b, a, on, segment));

    // At the midpoint itself there is no direction at all: the answer stays finite and unit.
    const SCollisionSphere mid{{0, 0, 0, 0}, 1.0f};
    // Both the gap and the way to the midpoint are zero, so the +x fallback decides. The outputs
    // are in sphere-first order, hence b before a.
    ASSERT_TRUE(mgfx::penetrationSphereSegment(b, a, mid, segment, &n));
    EXPECT_TRUE(spherePairTestFinite(a) && spherePairTestFinite(b) && spherePairTestFinite(n));
    // The checks ask for a unit normal and the right depth but not for a particular direction,
    // because any direction is equally valid here.
    EXPECT_NEAR(spherePairTestDot(n, n), 1.0f, kSpherePairTestTol);
    // The depth along the normal is the full radius, 1, as the centre lies on the segment.
    EXPECT_NEAR(spherePairTestDot({b.x - a.x, b.y - a.y, b.z - a.z, 0}, n), 1.0f,
                kSpherePairTestTol);
    EXPECT_FALSE(mgfx::separationSegmentSphere(a, b, segment, mid));
    EXPECT_TRUE(spherePairTestFinite(a) && spherePairTestFinite(b));

    // A point lying on the segment does not overlap it: a segment has no inside.
    const SCollisionSphere point{{0.5f, 0, 0, 0}, 0.0f};
    // Both the radius and the distance are 0, and the strict comparison 0 > 0 fails. A solid would
    // have answered true through containment.
    EXPECT_FALSE(mgfx::overlapSegmentSphere(segment, point));
    EXPECT_FALSE(mgfx::penetrationSegmentSphere(a, b, segment, point, &n));
}

// --- contacts ---

SCollisionContact spherePairTestFilledContact() {
    // Each field gets its own value, so a failure shows which one was overwritten. The same record
    // serves the hit tests, where leftover values would fail the checks.
    SCollisionContact c;
    c.pointA = {9, 9, 9, 9};
    c.pointB = {8, 8, 8, 8};
    c.normal = {7, 7, 7, 7};
    c.featureA = {0xFFFFFFFFu, 0xFFFFFFFFu};
    c.featureB = {0xFFFFFFFFu, 0xFFFFFFFFu};
    return c;
}

void spherePairTestExpectSphereFeature(const SCollisionFeatureId& id) {
    // Compares the whole word and not just the kind, so any extra bit set beside the vertex kind
    // would fail.
    EXPECT_EQ(id.w0, mgfx::kFeatureKindVertex);
    EXPECT_EQ(id.w1, 0u);
}

TEST(CollisionSpherePairContact, SpheresCarryTheBareVertex) {
    SCollisionContact c = spherePairTestFilledContact();
    // Asserted rather than expected, because the record is meaningful only after a return of 1.
    // The second sphere's point is 1.5 - 1 = 0.5.
    ASSERT_EQ(mgfx::contactSphereSphere(c, {{0, 0, 0, 0}, 1.0f}, {{1.5f, 0, 0, 0}, 1.0f}), 1);
    Z64_EXPECT_VEC4_NEAR(c.pointA, 1.0f, 0.0f, 0.0f, 1.0f, kSpherePairTestTol);
    Z64_EXPECT_VEC4_NEAR(c.pointB, 0.5f, 0.0f, 0.0f, 1.0f, kSpherePairTestTol);
    Z64_EXPECT_VEC4_NEAR(c.normal, 1.0f, 0.0f, 0.0f, 0.0f, kSpherePairTestTol);
    spherePairTestExpectSphereFeature(c.featureA);
    spherePairTestExpectSphereFeature(c.featureB);
}

TEST(CollisionSpherePairContact, BoxFaceAndCorner) {
    SCollisionBox box;
    box.setFromAxes({0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 1, 1, 0});

    SCollisionContact c = spherePairTestFilledContact();
    // The centre faces the +x side with y 0.2 inside the box's range, so the closest point keeps
    // that y and the contact lies on a face.
    ASSERT_EQ(mgfx::contactBoxSphere(c, box, {{1.5f, 0.2f, 0, 0}, 1.0f}), 1);
    Z64_EXPECT_VEC4_NEAR(c.pointA, 1.0f, 0.2f, 0.0f, 1.0f, kSpherePairTestTol);
    Z64_EXPECT_VEC4_NEAR(c.pointB, 0.5f, 0.2f, 0.0f, 1.0f, kSpherePairTestTol);
    Z64_EXPECT_VEC4_NEAR(c.normal, 1.0f, 0.0f, 0.0f, 0.0f, kSpherePairTestTol);
    EXPECT_EQ(c.featureA.kind(), mgfx::kFeatureKindFace);
    EXPECT_EQ(mgfx::featureIdFace(c.featureA), mgfx::kBoxFacePosX);
    spherePairTestExpectSphereFeature(c.featureB);

    // Filled again so that nothing from the face contact can satisfy the corner checks.
    c = spherePairTestFilledContact();
    // The closest point is the corner (1, 1, 1). The squared distance is 3 x 0.25 = 0.75, below
    // the squared radius of 1, so it is a hit, and the normal has three equal parts.
    ASSERT_EQ(mgfx::contactBoxSphere(c, box, {{1.5f, 1.5f, 1.5f, 0}, 1.0f}), 1);
    const float k = 1.0f / std::sqrt(3.0f);
    Z64_EXPECT_VEC4_NEAR(c.normal, k, k, k, 0.0f, kSpherePairTestTol);
    EXPECT_EQ(c.featureA.kind(), mgfx::kFeatureKindVertex);
    // A box corner is identified by the three faces that meet there, joined as bits.
    EXPECT_EQ(mgfx::featureIdFirst(c.featureA),
              mgfx::kBoxFacePosX | mgfx::kBoxFacePosY | mgfx::kBoxFacePosZ);
    // No bit is set from 22 upwards, so the identifier holds just the kind and the corner.
    EXPECT_EQ(c.featureA.w0 >> 22, 0u);
    EXPECT_EQ(c.featureA.w1, 0u);
}

TEST(CollisionSpherePairContact, SphereFirstAgainstCylinderAndCapsule) {
    SCollisionCylinder cylinder;
    // Axis y, half length 1 and radius 1: the cap is at y 1.
    cylinder.set({0, 0, 0, 0}, {0, 1, 0, 0}, 1.0f, 1.0f);
    SCollisionCapsule capsule;
    // Takes the same values as the cylinder, but the round end adds its radius, so the top is at y
    // 2.
    capsule.set({0, 0, 0, 0}, {0, 1, 0, 0}, 1.0f, 1.0f);
    // One table for both shapes. The flag selects the query, and the other fields are read the
    // same way for each.
    struct Row {
        bool capsule;
        Vector4 centre;
        Vector4 onShape;
        Vector4 normal;  // from the sphere towards the shape
        std::uint32_t kind;
        std::uint32_t end;  // for end features: 1 the + end
    };
    // Each centre is 0.3 outside the surface with radius 0.5, so each row is a hit: 1.3 against a
    // side or a cap at 1, and 2.3 against the capsule's top at 2. The side counts as an edge, the
    // flat end as a cap and the round end as a vertex.
    const Row rows[] = {
        {false, {1.3f, 0, 0, 0}, {1, 0, 0, 1}, {-1, 0, 0, 0}, mgfx::kFeatureKindEdge, 0},
        {false, {0, 1.3f, 0, 0}, {0, 1, 0, 1}, {0, -1, 0, 0}, mgfx::kFeatureKindCap, 1},
        {true, {1.3f, 0, 0, 0}, {1, 0, 0, 1}, {-1, 0, 0, 0}, mgfx::kFeatureKindEdge, 0},
        {true, {0, 2.3f, 0, 0}, {0, 2, 0, 1}, {0, -1, 0, 0}, mgfx::kFeatureKindVertex, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.capsule) + " " + std::to_string(r.centre.y));
        const SCollisionSphere sphere{r.centre, 0.5f};
        SCollisionContact c = spherePairTestFilledContact();
        ASSERT_EQ(r.capsule ? mgfx::contactSphereCapsule(c, sphere, capsule)
                            : mgfx::contactSphereCylinder(c, sphere, cylinder),
                  1);
        SPHERE_PAIR_TEST_NEAR(c.normal, r.normal);
        SPHERE_PAIR_TEST_NEAR(c.pointB, r.onShape);
        // The sphere's point is its centre moved by the radius along the normal, which leads into
        // the shape: 1.3 - 0.5 = 0.8.
        Z64_EXPECT_VEC4_NEAR(c.pointA, r.centre.x + 0.5f * r.normal.x,
                             r.centre.y + 0.5f * r.normal.y, 0.0f, 1.0f, kSpherePairTestTol);
        spherePairTestExpectSphereFeature(c.featureA);
        EXPECT_EQ(c.featureB.kind(), r.kind);
        // A side contact belongs to no particular end, so its first index is not checked.
        if (r.kind != mgfx::kFeatureKindEdge) {
            EXPECT_EQ(mgfx::featureIdFirst(c.featureB), r.end);
        }
        if (r.kind == mgfx::kFeatureKindVertex) {
            EXPECT_EQ(c.featureB.w1, 0u);
        }
    }
}

TEST(CollisionSpherePairContact, ApartOrTouchingLeavesTheRecord) {
    SCollisionBox box;
    box.setFromAxes({0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 1, 1, 0});
    SCollisionCylinder cylinder;
    cylinder.set({0, 0, 0, 0}, {0, 1, 0, 0}, 1.0f, 1.0f);
    SCollisionCapsule capsule;
    capsule.set({0, 0, 0, 0}, {0, 1, 0, 0}, 1.0f, 1.0f);
    // Each of the shapes reaches x 1, so a radius 1 sphere at x 3 is clearly apart and one at x 2
    // just touches, where 1 > 1 is false.
    const SCollisionSphere far{{3, 0, 0, 0}, 1.0f};
    const SCollisionSphere touching{{2, 0, 0, 0}, 1.0f};
    // The wrappers hide the different argument orders, box first in one and sphere first in
    // others. They hold the shapes by reference, and the shapes live until the end of the test.
    const std::function<int(SCollisionContact&, const SCollisionSphere&)> queries[] = {
        [&](SCollisionContact& c, const SCollisionSphere& s) {
            return mgfx::contactBoxSphere(c, box, s);
        },
        [&](SCollisionContact& c, const SCollisionSphere& s) {
            // A unit ball at the origin stands in as the first sphere, so it too reaches x 1.
            return mgfx::contactSphereSphere(c, {{0, 0, 0, 0}, 1.0f}, s);
        },
        [&](SCollisionContact& c, const SCollisionSphere& s) {
            return mgfx::contactSphereCylinder(c, s, cylinder);
        },
        [&](SCollisionContact& c, const SCollisionSphere& s) {
            return mgfx::contactSphereCapsule(c, s, capsule);
        },
    };
    for (const auto& query : queries) {
        for (const SCollisionSphere& s : {far, touching}) {
            // A fresh record for each query keeps one failure from affecting the next.
            SCollisionContact c = spherePairTestFilledContact();
            EXPECT_EQ(query(c, s), 0);
            Z64_EXPECT_VEC4_EQ(c.pointA, 9.0f, 9.0f, 9.0f, 9.0f);
            Z64_EXPECT_VEC4_EQ(c.pointB, 8.0f, 8.0f, 8.0f, 8.0f);
            Z64_EXPECT_VEC4_EQ(c.normal, 7.0f, 7.0f, 7.0f, 7.0f);
            // One word of each feature is sampled, enough to show that neither identifier was
            // replaced by a sphere's.
            EXPECT_EQ(c.featureA.w0, 0xFFFFFFFFu);
            EXPECT_EQ(c.featureB.w1, 0xFFFFFFFFu);
        }
    }
}

#undef SPHERE_PAIR_TEST_PARTNER
#undef SPHERE_PAIR_TEST_NEAR

}  // namespace sphere_pair_test
