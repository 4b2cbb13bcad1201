// Tests of the hull pair queries: placement and scale, the reversed forms, contacts and their
// features, and the features named by a final simplex.
#include "gfx/collision/convex/polyhedron_pair.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/collision/convex/collision_hull_test_support.h"
#include "gfx/collision/pair/collision_feature.h"
#include "gfx/collision/shape/collision_vector.h"
#include "testing/collision_hull_writer.h"

namespace polyhedron_pair_test {

using mgfx::CollisionTestHull;
using mgfx::SCollisionAABB;
using mgfx::SCollisionBox;
using mgfx::SCollisionCapsule;
using mgfx::SCollisionContact;
using mgfx::SCollisionContactSet;
using mgfx::SCollisionConvex;
using mgfx::SCollisionCylinder;
using mgfx::SCollisionFeatureId;
using mgfx::SCollisionSegment;
using mgfx::SCollisionSphere;
using mgfx::SCollisionTriangle;
using z64test::CollisionHullSource;

// The hull placed by rows (scaled axes) and a translation, with its world bounds.
SCollisionConvex polyhedronPairTestPlaced(const CollisionTestHull& hull, const Vector4 rows[3],
                                          const Vector4& t) {
    // The copy keeps the source's hull data and gets a new placement. Points are row vectors here:
    // row r is where local axis r lands in the world, scale included, and row 3 is the
    // translation.
    SCollisionConvex c = hull.shape();
    for (int r = 0; r < 3; ++r) {
        c.matrix(r, 0) = rows[r].x;
        c.matrix(r, 1) = rows[r].y;
        c.matrix(r, 2) = rows[r].z;
        c.matrix(r, 3) = 0.0f;
    }
    c.matrix(3, 0) = t.x;
    c.matrix(3, 1) = t.y;
    c.matrix(3, 2) = t.z;
    c.matrix(3, 3) = 1.0f;
    // The length of the first row stands for all three, so the rows must share one scale. The
    // slab's first row (0, 0, -2) gives 2, the small cube's (0.5, 0, 0) gives 0.5.
    c.scale = std::sqrt(rows[0].x * rows[0].x + rows[0].y * rows[0].y + rows[0].z * rows[0].z);
    // Done last, once matrix and scale are in place, so that the world bounds describe the placed
    // hull and not the fixture as it was copied.
    c.computeBounds(c.worldBounds);
    return c;
}

// The cube fixture stretched to half extents (0.5, 0.25, 1).
CollisionHullSource polyhedronPairTestSlab() {
    // Three different half extents make a swapped or wrongly turned axis show up as a face in the
    // wrong place, which a plain cube would hide.
    CollisionHullSource s = z64test::collisionHullCube();
    // From the cube's 0.5, y becomes 0.5 x 0.5 = 0.25 and z becomes 0.5 x 2 = 1, while x stays.
    // Both factors are powers of two, so the results are exact and a later test can compare z with
    // 1.0 by equality.
    for (auto& v : s.vertices) {
        v[1] *= 0.5f;
        v[2] *= 2.0f;
    }
    return s;
}

// The slab at scale 2, local z turned onto world +x, local x onto world -z, centred at
// (5, -3, 2): world half extents (2, 0.5, 1), its +x face (local +z) at x = 7.
constexpr Vector4 kPolyhedronPairTestCentre{5.0f, -3.0f, 2.0f, 1.0f};
// Centre x 5 plus the slab's local z half extent 1 times scale 2. It has to be changed together
// with the centre, the rows or the slab's shape, because the partners and the expected points are
// measured from it.
constexpr float kPolyhedronPairTestFace = 7.0f;
// Rows are the images of local x, y and z. Local (0, 0, 1) goes to (2, 0, 0), so the long side
// lies along world x. The rows form a rotation times 2 without mirroring.
const Vector4 kPolyhedronPairTestRows[3] = {{0, 0, -2, 0}, {0, 2, 0, 0}, {2, 0, 0, 0}};

// Every partner kind on the hull's +x side, its nearest surface at x = face + gap.
struct PolyhedronPairTestPartners {
    SCollisionBox box;
    SCollisionCapsule capsule;
    SCollisionCylinder cylinder;
    SCollisionSphere sphere;
    SCollisionSegment segment;
    SCollisionTriangle triangle;
    SCollisionAABB bounds;

    // A negative gap sinks the partners into the hull by that depth, a positive one leaves them
    // clear of it. The offsets in y and z keep the shapes over the inside of the +x face, which
    // spans y -3.5 to -2.5 and z 1 to 3, so that face decides the answer and not an edge of the
    // hull.
    explicit PolyhedronPairTestPartners(float gap) {
        const float x = kPolyhedronPairTestFace + gap;
        const float y = kPolyhedronPairTestCentre.y;
        const float z = kPolyhedronPairTestCentre.z;
        // The centre sits one half extent beyond x, which puts the near face at x. Just centre and
        // extents are set, so this relies on the box's default axes lining up with the world's.
        box.centre = {x + 0.25f, y + 0.1f, z - 0.2f, 0};
        box.halfExtents = {0.25f, 0.25f, 0.25f, 0};
        // The axis runs along y, parallel to the hull's face, so the round side of radius 0.25
        // faces the hull and reaches x. The last argument is the radius, the one before it the
        // half length.
        capsule.set({x + 0.25f, y, z + 0.3f, 0}, {0, 1, 0, 0}, 0.2f, 0.25f);
        // The axis runs along z, so the curved side meets the face and not a cap: radius 0.25
        // brings it to x, and 0.3 is the half height.
        cylinder.set({x + 0.25f, y, z, 0}, {0, 0, 1, 0}, 0.3f, 0.25f);
        sphere.centre = {x + 0.25f, y + 0.2f, z, 0};
        sphere.radius = 0.25f;
        // p0 is the near end, at x, and p1 lies 0.5 further out. The segment points into the face
        // at a slant, so an end point makes the contact.
        segment.p0 = {x, y - 0.1f, z + 0.4f, 0};
        segment.p1 = {x + 0.5f, y + 0.1f, z + 0.6f, 0};
        // The first two vertices share x, so a whole edge lies along the face plane, while the
        // third is 0.6 further out.
        triangle.setFromPoints({x, y - 0.2f, z - 0.3f, 0}, {x, y + 0.2f, z, 0},
                               {x + 0.6f, y, z + 0.3f, 0});
        // The larger corner is passed first, the smaller one second; the smaller corner carries
        // the near face at x.
        bounds.set({x + 0.5f, y + 0.25f, z + 0.25f, 0}, {x, y - 0.25f, z - 0.25f, 0});
    }
};

// The cube fixture at scale 0.5, turned a quarter about x, nearest surface at x = face + gap.
SCollisionConvex polyhedronPairTestSmallCube(const CollisionTestHull& cube, float gap) {
    // Local y goes to world +z and local z to world -y, both at scale 0.5. The turn differs from
    // the big hull's, so a hull pair query has to combine two unlike matrices.
    const Vector4 rows[3] = {{0.5f, 0, 0, 0}, {0, 0, 0.5f, 0}, {0, -0.5f, 0, 0}};
    // Half extent 0.5 at scale 0.5 is 0.25 in the world, so a centre at face + gap + 0.25 puts the
    // near side at face + gap. With gap -0.01 the centre is at x = 7.24 and the side at 6.99.
    return polyhedronPairTestPlaced(
        cube, rows,
        {kPolyhedronPairTestFace + gap + 0.25f, kPolyhedronPairTestCentre.y + 0.1f,
         kPolyhedronPairTestCentre.z, 1});
}

// Owns the hull data for both shapes and places the slab before each test. hull is declared after
// the data it is built from, so it is destroyed first.
class CollisionPolyhedronPairTest : public ::testing::Test {
protected:
    CollisionTestHull slabData{polyhedronPairTestSlab()};
    CollisionTestHull cubeData{z64test::collisionHullCube()};
    SCollisionConvex hull;

    void SetUp() override {
        // A fixture that failed to build ends the test here, before any query can read vertices
        // through it.
        ASSERT_NE(slabData.data(), nullptr);
        ASSERT_NE(cubeData.data(), nullptr);
        hull =
            polyhedronPairTestPlaced(slabData, kPolyhedronPairTestRows, kPolyhedronPairTestCentre);
    }
};

// One query of every form, answered for the partners at one gap.
struct PolyhedronPairTestAnswer {
    // Names the partner kind in the failure trace, since the rows are checked in one loop with the
    // same expectations.
    std::string name;
    bool overlap;
    bool mirroredOverlap;
    bool penetration;
    // Expected to be the opposite of penetration: closest points exist for separated shapes,
    // penetration for overlapping ones.
    bool closest;
    int contact;  // -1 where the kind has none
};

// Collects return values and nothing else, so one loop can hold the different kinds to the same
// rule. The geometry written along the way is checked by the tests further down.
std::vector<PolyhedronPairTestAnswer> polyhedronPairTestAsk(const SCollisionConvex& hull,
                                                            const PolyhedronPairTestPartners& p,
                                                            const SCollisionConvex& other) {
    // Scratch outputs shared by the calls and overwritten from one to the next. Braced
    // initialisers run left to right, so the order of the calls is fixed.
    Vector4 a, b, n;
    SCollisionContactSet set;
    std::vector<PolyhedronPairTestAnswer> out;
    out.push_back({"box", mgfx::overlapBoxPolyhedron(p.box, hull),
                   mgfx::overlapPolyhedronBox(hull, p.box),
                   mgfx::penetrationBoxPolyhedron(a, b, p.box, hull, &n),
                   mgfx::closestPointsBoxPolyhedron(a, b, p.box, hull),
                   mgfx::contactBoxPolyhedron(set, p.box, hull)});
    out.push_back({"capsule", mgfx::overlapCapsulePolyhedron(p.capsule, hull),
                   mgfx::overlapPolyhedronCapsule(hull, p.capsule),
                   mgfx::penetrationCapsulePolyhedron(a, b, p.capsule, hull, &n),
                   mgfx::closestPointsCapsulePolyhedron(a, b, p.capsule, hull),
                   mgfx::contactCapsulePolyhedron(set, p.capsule, hull)});
    out.push_back({"cylinder", mgfx::overlapCylinderPolyhedron(p.cylinder, hull),
                   mgfx::overlapPolyhedronCylinder(hull, p.cylinder),
                   mgfx::penetrationCylinderPolyhedron(a, b, p.cylinder, hull, &n),
                   mgfx::closestPointsCylinderPolyhedron(a, b, p.cylinder, hull),
                   mgfx::contactCylinderPolyhedron(set, p.cylinder, hull)});
    // The sphere has just a contact query here. Its result fills the overlap, penetration and
    // closest columns too (closest being contact 0), so the common expectations hold for it
    // without extra cases. The hull-first contact gives the mirrored column.
    const int sphereContact = mgfx::contactSpherePolyhedron(set, p.sphere, hull);
    out.push_back({"sphere", sphereContact == 1,
                   mgfx::contactPolyhedronSphere(set, hull, p.sphere) == 1, sphereContact == 1,
                   sphereContact == 0, sphereContact});
    out.push_back({"segment", mgfx::overlapSegmentPolyhedron(p.segment, hull),
                   mgfx::overlapPolyhedronSegment(hull, p.segment),
                   mgfx::penetrationSegmentPolyhedron(a, b, p.segment, hull, &n),
                   mgfx::closestPointsSegmentPolyhedron(a, b, p.segment, hull), -1});
    out.push_back({"triangle", mgfx::overlapTrianglePolyhedron(p.triangle, hull),
                   mgfx::overlapPolyhedronTriangle(hull, p.triangle),
                   mgfx::penetrationTrianglePolyhedron(a, b, p.triangle, hull, &n),
                   mgfx::closestPointsTrianglePolyhedron(a, b, p.triangle, hull),
                   mgfx::contactTrianglePolyhedron(set, p.triangle, hull)});
    out.push_back({"bounds", mgfx::overlapBoundsPolyhedron(p.bounds, hull),
                   mgfx::overlapPolyhedronBounds(hull, p.bounds),
                   mgfx::penetrationBoundsPolyhedron(a, b, p.bounds, hull, &n),
                   mgfx::closestPointsBoundsPolyhedron(a, b, p.bounds, hull), -1});
    // Two hulls have one form for both orders, so the mirrored overlap is the same function with
    // its arguments exchanged. That moves the other hull into the local space of its partner.
    out.push_back({"hull", mgfx::overlapPolyhedronPolyhedron(other, hull),
                   mgfx::overlapPolyhedronPolyhedron(hull, other),
                   mgfx::penetrationPolyhedronPolyhedron(a, b, other, hull, &n),
                   mgfx::closestPointsPolyhedronPolyhedron(a, b, other, hull),
                   mgfx::contactPolyhedronPolyhedron(set, other, hull)});
    return out;
}

// The scaled, turned hull meets its partners exactly where its world shape is: 0.01 inside its
// +x face every form reports contact, 0.01 outside none does. Unscaled, or turned the wrong way,
// that face would lie at x = 6.
TEST_F(CollisionPolyhedronPairTest, ScaledHullCollidesWhereItsWorldShapeIs) {
    // The two gaps lie close on either side of the face, so an error in placement or scale of more
    // than 0.01 along x flips an answer.
    for (const float gap : {-0.01f, 0.01f}) {
        const bool touching = gap < 0.0f;
        const PolyhedronPairTestPartners partners(gap);
        const SCollisionConvex other = polyhedronPairTestSmallCube(cubeData, gap);
        for (const PolyhedronPairTestAnswer& r : polyhedronPairTestAsk(hull, partners, other)) {
            SCOPED_TRACE(r.name + (touching ? " inside" : " outside"));
            EXPECT_EQ(r.overlap, touching);
            EXPECT_EQ(r.mirroredOverlap, touching);
            EXPECT_EQ(r.penetration, touching);
            // Separated shapes must give closest points and overlapping ones must refuse them, so
            // this flag is the reverse of the three above it.
            EXPECT_EQ(r.closest, !touching);
            // -1 marks the kinds without a contact query (segment and bounds); they are passed
            // over and not compared with 0.
            if (r.contact >= 0) {
                EXPECT_EQ(r.contact, touching ? 1 : 0);
            }
        }
    }
}

// Apart by 0.01: the hull's point lies on its +x face, the partner's on the partner beyond it.
TEST_F(CollisionPolyhedronPairTest, ClosestPointsAreWorldPointsOnBothShapes) {
    // The shapes must be apart here, because on overlapping ones these queries return false and
    // write no points.
    const PolyhedronPairTestPartners p(0.01f);
    const SCollisionConvex other = polyhedronPairTestSmallCube(cubeData, 0.01f);
    struct Case {
        const char* name;
        bool found;
        Vector4 onPartner;
        Vector4 onHull;
    };
    // Six kinds: the sphere has no closest points query here, and the triangle's is exercised in
    // the exchange test further down.
    std::vector<Case> cases(6);
    cases[0].name = "box";
    cases[0].found =
        mgfx::closestPointsBoxPolyhedron(cases[0].onPartner, cases[0].onHull, p.box, hull);
    cases[1].name = "capsule";
    cases[1].found =
        mgfx::closestPointsCapsulePolyhedron(cases[1].onPartner, cases[1].onHull, p.capsule, hull);
    cases[2].name = "cylinder";
    cases[2].found = mgfx::closestPointsCylinderPolyhedron(cases[2].onPartner, cases[2].onHull,
                                                           p.cylinder, hull);
    cases[3].name = "segment";
    cases[3].found =
        mgfx::closestPointsSegmentPolyhedron(cases[3].onPartner, cases[3].onHull, p.segment, hull);
    cases[4].name = "bounds";
    cases[4].found =
        mgfx::closestPointsBoundsPolyhedron(cases[4].onPartner, cases[4].onHull, p.bounds, hull);
    cases[5].name = "hull";
    cases[5].found =
        mgfx::closestPointsPolyhedronPolyhedron(cases[5].onPartner, cases[5].onHull, other, hull);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stops before the points are read, since a query that returned false left them unwritten.
        ASSERT_TRUE(c.found);
        // x = 7 holds just for a world point. The same face is at z = 1 in the hull's own space,
        // so a point that was not carried back misses by far.
        EXPECT_NEAR(c.onHull.x, kPolyhedronPairTestFace, 2e-3f);
        // Approximate on round partners: beyond the face, near the hull point.
        EXPECT_GE(c.onPartner.x, kPolyhedronPairTestFace + 0.01f - 2e-3f);
        // Wider than the true gap of 0.01, to leave room for the solver's approximation on curved
        // partners, yet tight enough to reject a point on the far side of a partner.
        EXPECT_LE(std::sqrt(mgfx::distanceSquared3(c.onPartner, c.onHull)), 0.05f);
        // The hull point must also lie within the face: 0.5 is the world half extent in y (0.25 x
        // 2), and 1 the one in z on the next line (0.5 x 2).
        EXPECT_LE(std::fabs(c.onHull.y - kPolyhedronPairTestCentre.y), 0.5f + 1e-3f);
        EXPECT_LE(std::fabs(c.onHull.z - kPolyhedronPairTestCentre.z), 1.0f + 1e-3f);
        EXPECT_EQ(c.onHull.w, 1.0f);
        EXPECT_EQ(c.onPartner.w, 1.0f);
    }
}

// 0.01 deep: the normal is unit, from the partner towards the hull (-x in the world, which is
// local -z of the hull: a normal left in hull space or not renormalised after the scale fails).
TEST_F(CollisionPolyhedronPairTest, PenetrationNormalIsWorldAndUnit) {
    const PolyhedronPairTestPartners p(-0.01f);
    const SCollisionConvex other = polyhedronPairTestSmallCube(cubeData, -0.01f);
    Vector4 a, b;
    // One slot for each call below, in call order, so the index in a failure trace tells which
    // partner it was: 0 box, 1 capsule, 2 cylinder, 3 segment, 4 triangle, 5 bounds, 6 hull.
    Vector4 normals[7];
    ASSERT_TRUE(mgfx::penetrationBoxPolyhedron(a, b, p.box, hull, &normals[0]));
    ASSERT_TRUE(mgfx::penetrationCapsulePolyhedron(a, b, p.capsule, hull, &normals[1]));
    ASSERT_TRUE(mgfx::penetrationCylinderPolyhedron(a, b, p.cylinder, hull, &normals[2]));
    ASSERT_TRUE(mgfx::penetrationSegmentPolyhedron(a, b, p.segment, hull, &normals[3]));
    ASSERT_TRUE(mgfx::penetrationTrianglePolyhedron(a, b, p.triangle, hull, &normals[4]));
    ASSERT_TRUE(mgfx::penetrationBoundsPolyhedron(a, b, p.bounds, hull, &normals[5]));
    ASSERT_TRUE(mgfx::penetrationPolyhedronPolyhedron(a, b, other, hull, &normals[6]));
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        const Vector4& n = normals[i];
        // The squared length exposes a scale left in the normal: a unit vector taken through the
        // hull's scale of 2 would give 4 here.
        EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1.0f, 1e-4f);
        // Partners sit on the +x side and are the first shape, so the direction towards the hull
        // is -x. The bound allows a tilt of about 8 degrees, since acos 0.99 is 8.1.
        EXPECT_LT(n.x, -0.99f);
    }
}

// Each partner-first penetration against its hull-first form: points exchanged, normal negated;
// with a null normal both still write both points.
TEST_F(CollisionPolyhedronPairTest, ReversedPenetrationExchangesPointsAndNegatesNormal) {
    const PolyhedronPairTestPartners p(-0.01f);
    using Query = bool (*)(Vector4&, Vector4&, Vector4*, const PolyhedronPairTestPartners&,
                           const SCollisionConvex&);
    // The two queries are plain function pointers, which the lambdas below convert to because they
    // capture nothing. Shapes with different signatures can then share one loop.
    struct Case {
        const char* name;
        Query forward;
        // The lambda passes b before a to the hull-first function, so the partner's point lands in
        // a for both forms and the results compare directly.
        Query reversed;  // outputs given in the partner-first order
    };
    // The hull pair is left out because its two orders are one function and not a wrapper around a
    // partner-first form. The sphere has no penetration query here.
    const Case cases[] = {
        {"box",
         [](Vector4& a, Vector4& b, Vector4* n, const PolyhedronPairTestPartners& s,
            const SCollisionConvex& h) {
             return mgfx::penetrationBoxPolyhedron(a, b, s.box, h, n);
         },
         [](Vector4& a, Vector4& b, Vector4* n, const PolyhedronPairTestPartners& s,
            const SCollisionConvex& h) {
             return mgfx::penetrationPolyhedronBox(b, a, h, s.box, n);
         }},
        {"capsule",
         [](Vector4& a, Vector4& b, Vector4* n, const PolyhedronPairTestPartners& s,
            const SCollisionConvex& h) {
             return mgfx::penetrationCapsulePolyhedron(a, b, s.capsule, h, n);
         },
         [](Vector4& a, Vector4& b, Vector4* n, const PolyhedronPairTestPartners& s,
            const SCollisionConvex& h) {
             return mgfx::penetrationPolyhedronCapsule(b, a, h, s.capsule, n);
         }},
        {"cylinder",
         [](Vector4& a, Vector4& b, Vector4* n, const PolyhedronPairTestPartners& s,
            const SCollisionConvex& h) {
             return mgfx::penetrationCylinderPolyhedron(a, b, s.cylinder, h, n);
         },
         [](Vector4& a, Vector4& b, Vector4* n, const PolyhedronPairTestPartners& s,
            const SCollisionConvex& h) {
             return mgfx::penetrationPolyhedronCylinder(b, a, h, s.cylinder, n);
         }},
        {"segment",
         [](Vector4& a, Vector4& b, Vector4* n, const PolyhedronPairTestPartners& s,
            const SCollisionConvex& h) {
             return mgfx::penetrationSegmentPolyhedron(a, b, s.segment, h, n);
         },
         [](Vector4& a, Vector4& b, Vector4* n, const PolyhedronPairTestPartners& s,
            const SCollisionConvex& h) {
             return mgfx::penetrationPolyhedronSegment(b, a, h, s.segment, n);
         }},
        {"triangle",
         [](Vector4& a, Vector4& b, Vector4* n, const PolyhedronPairTestPartners& s,
            const SCollisionConvex& h) {
             return mgfx::penetrationTrianglePolyhedron(a, b, s.triangle, h, n);
         },
         [](Vector4& a, Vector4& b, Vector4* n, const PolyhedronPairTestPartners& s,
            const SCollisionConvex& h) {
             return mgfx::penetrationPolyhedronTriangle(b, a, h, s.triangle, n);
         }},
        {"bounds",
         [](Vector4& a, Vector4& b, Vector4* n, const PolyhedronPairTestPartners& s,
            const SCollisionConvex& h) {
             return mgfx::penetrationBoundsPolyhedron(a, b, s.bounds, h, n);
         },
         [](Vector4& a, Vector4& b, Vector4* n, const PolyhedronPairTestPartners& s,
            const SCollisionConvex& h) {
             return mgfx::penetrationPolyhedronBounds(b, a, h, s.bounds, n);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Zeroed at the start so that a component which neither form writes, such as w of a
        // normal, still compares equal.
        Vector4 a{}, b{}, n{}, ra{}, rb{}, rn{};
        ASSERT_TRUE(c.forward(a, b, &n, p, hull));
        ASSERT_TRUE(c.reversed(ra, rb, &rn, p, hull));
        // Bytes are compared, with no tolerance: the reversed form has to hand on the same solver
        // result. Solving again with the shapes in the other order could differ in the last bits.
        EXPECT_EQ(std::memcmp(&a, &ra, sizeof a), 0);
        EXPECT_EQ(std::memcmp(&b, &rb, sizeof b), 0);
        // The normals are compared as floats and not as bytes, so a zero component may be 0 in one
        // and -0 in the other. Only x, y and z change sign; w is passed on as it is.
        EXPECT_EQ(rn.x, -n.x);
        EXPECT_EQ(rn.y, -n.y);
        EXPECT_EQ(rn.z, -n.z);
        EXPECT_EQ(rn.w, n.w);
        for (const Query q : {c.forward, c.reversed}) {
            // A value no result can have in this scene. A query that skipped its points when no
            // normal is asked for would leave 99 behind and fail the comparison below.
            const Vector4 unset{99, 99, 99, 99};
            Vector4 na = unset, nb = unset;
            ASSERT_TRUE(q(na, nb, nullptr, p, hull));
            EXPECT_EQ(std::memcmp(&na, &a, sizeof a), 0);
            EXPECT_EQ(std::memcmp(&nb, &b, sizeof b), 0);
        }
    }
    // Apart, a reversed penetration leaves its outputs and its normal alone.
    const PolyhedronPairTestPartners apart(0.01f);
    // The hull-first form negates the normal after the query, so it must do so only on success: a
    // negation on the failure path would turn n.x from 9 into -9.
    Vector4 a{1, 2, 3, 4}, b{5, 6, 7, 8}, n{9, 10, 11, 12};
    EXPECT_FALSE(mgfx::penetrationPolyhedronBox(a, b, hull, apart.box, &n));
    EXPECT_EQ(a.x, 1.0f);
    EXPECT_EQ(b.x, 5.0f);
    EXPECT_EQ(n.x, 9.0f);
}

// Runs two of the hull-first forms against their partner-first ones and expects the same bytes.
// Here the caller exchanges the outputs: rb takes the hull's point and ra the partner's.
TEST_F(CollisionPolyhedronPairTest, ReversedClosestPointsExchangePoints) {
    const PolyhedronPairTestPartners p(0.01f);
    Vector4 a, b, ra, rb;
    ASSERT_TRUE(mgfx::closestPointsCapsulePolyhedron(a, b, p.capsule, hull));
    ASSERT_TRUE(mgfx::closestPointsPolyhedronCapsule(rb, ra, hull, p.capsule));
    EXPECT_EQ(std::memcmp(&a, &ra, sizeof a), 0);
    EXPECT_EQ(std::memcmp(&b, &rb, sizeof b), 0);
    ASSERT_TRUE(mgfx::closestPointsTrianglePolyhedron(a, b, p.triangle, hull));
    ASSERT_TRUE(mgfx::closestPointsPolyhedronTriangle(rb, ra, hull, p.triangle));
    EXPECT_EQ(std::memcmp(&a, &ra, sizeof a), 0);
    EXPECT_EQ(std::memcmp(&b, &rb, sizeof b), 0);
    // Overlapping: false, outputs kept.
    const PolyhedronPairTestPartners inside(-0.01f);
    // Distinct values in both points, so that a write to them or an exchange of the two on the
    // failure path would be seen.
    Vector4 keepA{1, 2, 3, 4}, keepB{5, 6, 7, 8};
    EXPECT_FALSE(mgfx::closestPointsPolyhedronBox(keepA, keepB, hull, inside.box));
    EXPECT_EQ(keepA.x, 1.0f);
    EXPECT_EQ(keepB.x, 5.0f);
}

// Compares bytes, which is stricter than float equality: 0 and -0 differ, and the bits of both
// features count as well.
bool polyhedronPairTestSameContact(const SCollisionContact& a, const SCollisionContact& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

using PolyhedronPairTestContactQuery = int (*)(SCollisionContactSet&,
                                               const PolyhedronPairTestPartners&,
                                               const SCollisionConvex&);
// A partner-first contact query and its hull-first form, wrapped to one signature. Both take the
// set first and pick their own shape from the partners.
struct PolyhedronPairTestContactCase {
    const char* name;
    PolyhedronPairTestContactQuery forward;
    PolyhedronPairTestContactQuery reversed;
};

// Holds the kinds that have both forms of contact. Segment and bounds have no contact query, and
// two hulls have a single form that is tested on its own.
const PolyhedronPairTestContactCase kPolyhedronPairTestContacts[] = {
    {"box",
     [](SCollisionContactSet& s, const PolyhedronPairTestPartners& p, const SCollisionConvex& h) {
         return mgfx::contactBoxPolyhedron(s, p.box, h);
     },
     [](SCollisionContactSet& s, const PolyhedronPairTestPartners& p, const SCollisionConvex& h) {
         return mgfx::contactPolyhedronBox(s, h, p.box);
     }},
    {"capsule",
     [](SCollisionContactSet& s, const PolyhedronPairTestPartners& p, const SCollisionConvex& h) {
         return mgfx::contactCapsulePolyhedron(s, p.capsule, h);
     },
     [](SCollisionContactSet& s, const PolyhedronPairTestPartners& p, const SCollisionConvex& h) {
         return mgfx::contactPolyhedronCapsule(s, h, p.capsule);
     }},
    {"cylinder",
     [](SCollisionContactSet& s, const PolyhedronPairTestPartners& p, const SCollisionConvex& h) {
         return mgfx::contactCylinderPolyhedron(s, p.cylinder, h);
     },
     [](SCollisionContactSet& s, const PolyhedronPairTestPartners& p, const SCollisionConvex& h) {
         return mgfx::contactPolyhedronCylinder(s, h, p.cylinder);
     }},
    {"sphere",
     [](SCollisionContactSet& s, const PolyhedronPairTestPartners& p, const SCollisionConvex& h) {
         return mgfx::contactSpherePolyhedron(s, p.sphere, h);
     },
     [](SCollisionContactSet& s, const PolyhedronPairTestPartners& p, const SCollisionConvex& h) {
         return mgfx::contactPolyhedronSphere(s, h, p.sphere);
     }},
    {"triangle",
     [](SCollisionContactSet& s, const PolyhedronPairTestPartners& p, const SCollisionConvex& h) {
         return mgfx::contactTrianglePolyhedron(s, p.triangle, h);
     },
     [](SCollisionContactSet& s, const PolyhedronPairTestPartners& p, const SCollisionConvex& h) {
         return mgfx::contactPolyhedronTriangle(s, h, p.triangle);
     }},
};

// A set whose every byte is known, count as given.
SCollisionContactSet polyhedronPairTestFilledSet(std::int32_t count) {
    SCollisionContactSet set;
    for (int i = 0; i < 4; ++i) {
        SCollisionContact& c = set.contacts[i];
        // Slot i is filled with multiples of i + 1, so no two slots look alike. Slot 2 gets pointA
        // (3, 6, 9, 12), pointB the negative of that and normal x 1.5; a contact copied to the
        // wrong slot is therefore noticed.
        const float f = static_cast<float>(i + 1);
        c.pointA = {f, 2 * f, 3 * f, 4 * f};
        c.pointB = {-f, -2 * f, -3 * f, -4 * f};
        c.normal = {0.5f * f, 0, 0, 0};
        // Patterns with bits set across both words, differing by slot in one word of each feature,
        // so that leftover bits in a feature can be told from written ones.
        c.featureA = {0xA5A5A5A5u + static_cast<std::uint32_t>(i), 0x5A5A5A5Au};
        c.featureB = {0x12345678u, 0x9ABCDEF0u + static_cast<std::uint32_t>(i)};
    }
    set.count = count;
    return set;
}

// Touching: one contact in slot 0, count 1, the reversed form its swapped copy; the other slots
// untouched. Apart: 0 and the whole set, count included, as the caller left it (the reversed
// forms swap nothing).
TEST_F(CollisionPolyhedronPairTest, ContactsFillSlotZeroAndReversedFormsSwapIt) {
    const PolyhedronPairTestPartners inside(-0.01f);
    const PolyhedronPairTestPartners apart(0.01f);
    for (const PolyhedronPairTestContactCase& c : kPolyhedronPairTestContacts) {
        SCOPED_TRACE(c.name);
        // Starting from 3 tells apart the ways a count could change: set to 1 as required, raised
        // to 4 by appending, or left as it was.
        const SCollisionContactSet before = polyhedronPairTestFilledSet(3);
        SCollisionContactSet forward = before;
        SCollisionContactSet reversed = before;
        ASSERT_EQ(c.forward(forward, inside, hull), 1);
        ASSERT_EQ(c.reversed(reversed, inside, hull), 1);
        EXPECT_EQ(forward.count, 1);
        EXPECT_EQ(reversed.count, 1);
        // The expectation is built from the forward result by swapping its sides, so the reversed
        // form must exchange points and features and turn the normal exactly as swapSides does.
        SCollisionContact swapped = forward.contacts[0];
        swapped.swapSides();
        EXPECT_TRUE(polyhedronPairTestSameContact(reversed.contacts[0], swapped));
        for (int i = 1; i < 4; ++i) {
            EXPECT_TRUE(polyhedronPairTestSameContact(forward.contacts[i], before.contacts[i]));
            EXPECT_TRUE(polyhedronPairTestSameContact(reversed.contacts[i], before.contacts[i]));
        }
        const SCollisionContact& k = forward.contacts[0];
        // pointB is the hull's point, since the hull is the second shape here. 0.02 covers the
        // depth of 0.01 with some room for round partners.
        EXPECT_NEAR(k.pointB.x, kPolyhedronPairTestFace, 0.02f);
        EXPECT_LT(k.normal.x, -0.99f);
        EXPECT_EQ(k.pointA.w, 1.0f);
        EXPECT_EQ(k.pointB.w, 1.0f);

        for (const PolyhedronPairTestContactQuery q : {c.forward, c.reversed}) {
            SCollisionContactSet untouched = before;
            EXPECT_EQ(q(untouched, apart, hull), 0);
            // The count is still 3 after a miss, so callers have to go by the returned 0 and
            // cannot read the set's count to learn whether there was a contact.
            EXPECT_EQ(std::memcmp(&untouched, &before, sizeof before), 0);
        }
    }
}

// The hull vertex indices a feature names; none for a kind that is not the hull's.
std::vector<std::uint32_t> polyhedronPairTestIndices(const SCollisionFeatureId& f) {
    // The kind decides how many indices may be read: one, two or three. Other kinds give an empty
    // list, and callers check for that, because a loop over no indices would pass without testing
    // anything.
    switch (f.kind()) {
        case mgfx::kFeatureKindVertex:
            return {mgfx::featureIdFirst(f)};
        case mgfx::kFeatureKindEdge:
            return {mgfx::featureIdFirst(f), mgfx::featureIdSecond(f)};
        case mgfx::kFeatureKindHullTriangle:
            return {mgfx::featureIdHullVertex(f, 0), mgfx::featureIdHullVertex(f, 1),
                    mgfx::featureIdHullVertex(f, 2)};
        default:
            return {};
    }
}

// The hull side's feature names only vertices of the touched face (local z = +1); the partner
// side's is the partner's own: vertex 0 for the sphere, face 0 for the triangle.
TEST_F(CollisionPolyhedronPairTest, ContactFeaturesNameTheTouchingFeatures) {
    const PolyhedronPairTestPartners inside(-0.01f);
    for (const PolyhedronPairTestContactCase& c : kPolyhedronPairTestContacts) {
        SCOPED_TRACE(c.name);
        SCollisionContactSet set = polyhedronPairTestFilledSet(0);
        ASSERT_EQ(c.forward(set, inside, hull), 1);
        // featureB belongs to the hull, the second shape in the partner-first forms.
        const SCollisionFeatureId hullFeature = set.contacts[0].featureB;
        const std::vector<std::uint32_t> indices = polyhedronPairTestIndices(hullFeature);
        EXPECT_FALSE(indices.empty()) << "hull feature kind " << hullFeature.kind();
        for (const std::uint32_t i : indices) {
            // Asserted before the lookup on the next line, so that a wrong index ends the test and
            // is not used to read the vertex table.
            ASSERT_LT(i, slabData.data()->vertexCount());
            // The touched face is world +x, which is local +z. Vertex positions are in the hull's
            // own space, so the face is at z = 1 whatever the placement.
            EXPECT_EQ(slabData.data()->vertex(i).z, 1.0f) << "vertex " << i;
        }
    }
    SCollisionContactSet set = polyhedronPairTestFilledSet(0);
    ASSERT_EQ(mgfx::contactSpherePolyhedron(set, inside.sphere, hull), 1);
    // The whole word is compared, not just its kind. The set was filled with patterns beforehand,
    // so this also shows that index 0 was written and the old bits are gone.
    EXPECT_EQ(set.contacts[0].featureA.w0, mgfx::kFeatureKindVertex);
    EXPECT_EQ(set.contacts[0].featureA.w1, 0u);
    set = polyhedronPairTestFilledSet(0);
    ASSERT_EQ(mgfx::contactTrianglePolyhedron(set, inside.triangle, hull), 1);
    EXPECT_EQ(set.contacts[0].featureA.kind(), mgfx::kFeatureKindFace);
}

// A box corner pushed into the face: the box side is a vertex carrying only its kind and mask.
TEST_F(CollisionPolyhedronPairTest, BoxVertexFeatureKeepsOnlyKindAndFirstIndex) {
    // Axes whose sum is sqrt(3) x: the corner (-, -, -) points at -x, towards the hull.
    const float r = 1.0f / std::sqrt(3.0f);
    // With r, 2t and s these make an orthonormal frame: r squared + 4 t squared = 1/3 + 2/3 = 1,
    // and r squared + t squared + s squared = 1/3 + 1/6 + 1/2 = 1.
    const float s = 1.0f / std::sqrt(2.0f);
    const float t = 1.0f / std::sqrt(6.0f);
    SCollisionBox box;
    // Equal half extents keep the corner on the diagonal: minus 0.25 times the sum of the axes is
    // (-0.433, 0, 0). With unequal ones the corner would move off the x axis. The centre is filled
    // in below, once the reach is known.
    box.setFromAxes({0, 0, 0, 0}, {r, 2 * t, 0, 0}, {r, -t, s, 0}, {r, -t, -s, 0},
                    {0.25f, 0.25f, 0.25f, 0});
    // That corner lies 0.25 sqrt(3) from the centre.
    const float reach = 0.25f * std::sqrt(3.0f);
    // The reach is about 0.433, so the centre lies at x = 7.423 and the corner at 6.99, 0.01 deep.
    // y and z are the hull's centre, which puts the corner in the middle of the face.
    box.centre = {kPolyhedronPairTestFace - 0.01f + reach, kPolyhedronPairTestCentre.y,
                  kPolyhedronPairTestCentre.z, 0};
    SCollisionContactSet set = polyhedronPairTestFilledSet(0);
    // All ones, so that a bit the query fails to clear shows up in the checks of the unused bits
    // below.
    set.contacts[0].featureA = {0xFFFFFFFFu, 0xFFFFFFFFu};
    ASSERT_EQ(mgfx::contactBoxPolyhedron(set, box, hull), 1);
    const SCollisionFeatureId f = set.contacts[0].featureA;
    ASSERT_EQ(f.kind(), mgfx::kFeatureKindVertex);
    // The vertex is named by a mask of the three negative faces that meet in it, not by a running
    // number.
    EXPECT_EQ(mgfx::featureIdFirst(f),
              mgfx::kBoxFaceNegX | mgfx::kBoxFaceNegY | mgfx::kBoxFaceNegZ);
    // The top ten bits of word 0 and the whole of word 1 began as ones, so zeros here mean they
    // were cleared.
    EXPECT_EQ(f.w0 >> 22, 0u);
    EXPECT_EQ(f.w1, 0u);
}

// Two hulls: both features come from the simplex (hull kinds, indices inside each hull).
TEST_F(CollisionPolyhedronPairTest, HullHullContactHasHullFeaturesOnBothSides) {
    const SCollisionConvex other = polyhedronPairTestSmallCube(cubeData, -0.01f);
    SCollisionContactSet set;
    ASSERT_EQ(mgfx::contactPolyhedronPolyhedron(set, other, hull), 1);
    const SCollisionContact& c = set.contacts[0];
    EXPECT_EQ(set.count, 1);
    EXPECT_LT(c.normal.x, -0.99f);
    for (const SCollisionFeatureId& f : {c.featureA, c.featureB}) {
        const std::vector<std::uint32_t> indices = polyhedronPairTestIndices(f);
        EXPECT_FALSE(indices.empty()) << "kind " << f.kind();
        // Both shapes come from the cube fixture with its 8 vertices (the slab is just a stretched
        // copy), so one limit serves both sides.
        for (const std::uint32_t i : indices) EXPECT_LT(i, 8u);
    }
    const SCollisionConvex apart = polyhedronPairTestSmallCube(cubeData, 0.01f);
    // A count of 2 differs from both 0 and 1, so a count written on the miss would be seen in the
    // byte comparison.
    SCollisionContactSet untouched = polyhedronPairTestFilledSet(2);
    const SCollisionContactSet before = untouched;
    EXPECT_EQ(mgfx::contactPolyhedronPolyhedron(untouched, apart, hull), 0);
    EXPECT_EQ(std::memcmp(&untouched, &before, sizeof before), 0);
}

// The local-frame preparations: mapped back through the transform, each copy is the original.
TEST_F(CollisionPolyhedronPairTest, LocalFrameCopiesMapBackToTheWorld) {
    const Matrix4& m = hull.matrix;
    // The gap plays no part in the result, since no query is run; the shapes merely have to lie
    // somewhere away from the origin, so that the translation matters.
    const PolyhedronPairTestPartners p(0.3f);
    // w is replaced by 1 because the partners' centres and points carry 0, with which the
    // translation would drop out.
    const auto toWorld = [&m](const Vector4& v) { return m.transform({v.x, v.y, v.z, 1.0f}); };
    const auto expectNear = [](const Vector4& got, const Vector4& want) {
        EXPECT_NEAR(got.x, want.x, 1e-5f);
        EXPECT_NEAR(got.y, want.y, 1e-5f);
        EXPECT_NEAR(got.z, want.z, 1e-5f);
    };
    SCollisionBox box;
    mgfx::boxToLocalFrame(m, box, p.box);
    expectNear(toWorld(box.centre), p.box.centre);
    // A length shrinks by the hull's scale on the way into its space: 0.25 / 2 = 0.125. Without
    // this a partner would be twice too large against the unscaled hull data.
    EXPECT_NEAR(box.halfExtents.x, 0.125f, 1e-6f);
    SCollisionSphere sphere;
    mgfx::sphereToLocalFrame(m, sphere, p.sphere);
    expectNear(toWorld(sphere.centre), p.sphere.centre);
    EXPECT_NEAR(sphere.radius, 0.125f, 1e-6f);
    SCollisionCapsule capsule;
    mgfx::capsuleToLocalFrame(m, capsule, p.capsule);
    expectNear(toWorld(capsule.centre), p.capsule.centre);
    EXPECT_NEAR(capsule.radius, 0.125f, 1e-6f);
    SCollisionCylinder cylinder;
    mgfx::cylinderToLocalFrame(m, cylinder, p.cylinder);
    expectNear(toWorld(cylinder.centre), p.cylinder.centre);
    // 0.3 / 2: the half height is divided by the scale just as a radius is.
    EXPECT_NEAR(cylinder.halfHeight, 0.15f, 1e-6f);
    SCollisionSegment segment;
    mgfx::segmentToLocalFrame(m, segment, p.segment);
    expectNear(toWorld(segment.p0), p.segment.p0);
    expectNear(toWorld(segment.p1), p.segment.p1);
    SCollisionTriangle triangle;
    mgfx::triangleToLocalFrame(m, triangle, p.triangle);
    for (int i = 0; i < 3; ++i) expectNear(toWorld(triangle.vertices[i]), p.triangle.vertices[i]);

    // A hull's copy maps its data through (its matrix) x inverse, so through m back to the world.
    const SCollisionConvex small = polyhedronPairTestSmallCube(cubeData, 0.3f);
    SCollisionConvex local;
    mgfx::polyhedronToLocalFrame(m, local, small);
    // The local copy refers to the same hull data; the move is expressed in the matrix alone.
    EXPECT_EQ(local.hullData, small.hullData);
    // The bounds remain those of the world placement, so they must not be read as bounds in the
    // local space.
    EXPECT_EQ(std::memcmp(&local.worldBounds, &small.worldBounds, sizeof local.worldBounds), 0);
    for (std::uint32_t i = 0; i < 8; ++i) {
        const Vector4 v = cubeData.data()->vertex(i);
        const Vector4 inHull = local.matrix.transform({v.x, v.y, v.z, 1.0f});
        // Points are multiplied from the left, so small's matrix acts first and the inverse of m
        // second. Applying m afterwards cancels the inverse and leaves small's own placement.
        expectNear(toWorld(inHull), small.matrix.transform({v.x, v.y, v.z, 1.0f}));
    }
}

// --- features from a final simplex ---

// Vertices 0-4 on the x axis at 0, 1, 3, -1 and 0 again, 5 and 6 off it.
CollisionHullSource polyhedronPairTestLine() {
    CollisionHullSource s;
    // Vertices 0 to 4 are collinear in any choice of three, which takes away the plane. Vertex 4
    // repeats the position of 0, so the pair 0 and 4 gives an edge of length 0.
    s.vertices = {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {-1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // The triangles use vertices 5 and 6 to get an area. Vertex 4 is in none of them; the simplex
    // rule goes by the vertex table and not by the triangle list.
    s.triangles = {{0, 5, 6}, {1, 5, 6}, {2, 5, 6}, {3, 6, 5}};
    return s;
}

// One call and its expected feature: the three indices and the flag go in; kind tells how many of
// first, second and third are compared. Unused ones are written as 0 in the tables.
struct PolyhedronPairTestSimplex {
    std::int32_t i0, i1, i2;
    bool absentAllowed;
    std::uint32_t kind;
    std::uint32_t first, second, third;  // third: kind 5 only
};

void polyhedronPairTestExpect(const SCollisionFeatureId& got, const PolyhedronPairTestSimplex& c) {
    // A wrong kind ends the helper here, because the index fields of one kind cannot be read as
    // those of another.
    ASSERT_EQ(got.kind(), c.kind);
    if (c.kind == mgfx::kFeatureKindHullTriangle) {
        EXPECT_EQ(mgfx::featureIdHullVertex(got, 0), c.first);
        EXPECT_EQ(mgfx::featureIdHullVertex(got, 1), c.second);
        EXPECT_EQ(mgfx::featureIdHullVertex(got, 2), c.third);
        return;
    }
    EXPECT_EQ(mgfx::featureIdFirst(got), c.first);
    if (c.kind == mgfx::kFeatureKindEdge) {
        EXPECT_EQ(mgfx::featureIdSecond(got), c.second);
    }
}

// Checks the naming rule without a solver: the indices are passed in directly, so repeated and
// absent ones can be covered case by case.
TEST(CollisionPolyhedronPairSimplex, IndicesNameVertexEdgeOrTriangle) {
    // The cases go up to index 9, more than the cube's 8 vertices offer, and vertices 2, 5 and 9
    // must not be collinear for the triangle cases to hold.
    CollisionTestHull prism(z64test::collisionHullPrism(8, 1.0f, 0.5f));
    ASSERT_NE(prism.data(), nullptr);
    constexpr std::uint32_t kV = mgfx::kFeatureKindVertex;
    constexpr std::uint32_t kE = mgfx::kFeatureKindEdge;
    constexpr std::uint32_t kT = mgfx::kFeatureKindHullTriangle;
    // Rotation keeps the winding: 9, 2, 5 and 5, 9, 2 both become 2, 5, 9, but 9, 5, 2 becomes 2,
    // 9, 5. In an edge the first index stays first, so 7, 3, 3 gives 7, 3 and 3, 7, 7 gives 3, 7.
    const PolyhedronPairTestSimplex cases[] = {
        {7, 7, 7, false, kV, 7, 0, 0},
        {7, 7, 3, false, kE, 7, 3, 0},
        {7, 3, 3, false, kE, 7, 3, 0},
        {7, 3, 7, false, kE, 7, 3, 0},
        {3, 7, 7, false, kE, 3, 7, 0},
        // Three different: the cyclic order kept with the smallest first.
        {9, 2, 5, false, kT, 2, 5, 9},
        {2, 5, 9, false, kT, 2, 5, 9},
        {5, 9, 2, false, kT, 2, 5, 9},
        {9, 5, 2, false, kT, 2, 9, 5},
        // A negative index counts as absent, equal to what it is compared with.
        {7, -1, -1, true, kV, 7, 0, 0},
        {7, -1, 3, true, kE, 7, 3, 0},
        {7, 7, -1, true, kV, 7, 0, 0},
        {7, 3, -1, true, kE, 7, 3, 0},
        {7, 3, 7, true, kE, 7, 3, 0},
        {9, 2, 5, true, kT, 2, 5, 9},
    };
    for (const PolyhedronPairTestSimplex& c : cases) {
        SCOPED_TRACE(std::to_string(c.i0) + "," + std::to_string(c.i1) + "," +
                     std::to_string(c.i2) + (c.absentAllowed ? " absent allowed" : ""));
        SCollisionFeatureId id;
        mgfx::hullFeatureFromSimplex(id, *prism.data(), c.i0, c.i1, c.i2, c.absentAllowed);
        polyhedronPairTestExpect(id, c);
    }
    // A triangle leaves the top byte of word 1 as it was.
    SCollisionFeatureId kept{0, 0xAB000000u};
    mgfx::hullFeatureFromSimplex(kept, *prism.data(), 9, 2, 5, false);
    // Only the low 24 bits of word 1 are the triangle's to write here, so a caller that needs a
    // known top byte has to set it beforehand.
    EXPECT_EQ(kept.w1 >> 24, 0xABu);
    // An absent first index among three different ones names no vertex and reads none.
    SCollisionFeatureId absentFirst;
    // -1 lies outside the vertex table, so the search for a plane is passed over and the triangle
    // kind stays. The flag makes no difference: it covers the second and third index, not the
    // first.
    mgfx::hullFeatureFromSimplex(absentFirst, *prism.data(), -1, 3, 5, true);
    EXPECT_EQ(absentFirst.kind(), kT);
}

// Collinear vertices have no plane: both words cleared, then the longest edge of (first,
// second), (first, third), (second, third) after the rotation, an earlier one kept on a tie.
TEST(CollisionPolyhedronPairSimplex, CollinearVerticesGiveTheirLongestEdge) {
    CollisionTestHull line(polyhedronPairTestLine());
    ASSERT_NE(line.data(), nullptr);
    constexpr std::uint32_t kE = mgfx::kFeatureKindEdge;
    // Example 1, 3, 2: the smallest index already leads, the x positions are 1, -1 and 3, and the
    // edges measure 2, 2 and 4. The last one wins and is named 3, 2 in simplex order, not sorted.
    const PolyhedronPairTestSimplex cases[] = {
        {0, 1, 2, false, kE, 0, 2, 0},  // lengths 1, 3, 2
        {2, 0, 1, false, kE, 0, 2, 0},  // the same after rotation
        {1, 2, 3, false, kE, 2, 3, 0},  // 2, 2, 4
        {1, 3, 2, false, kE, 3, 2, 0},  // 2, 2, 4: the edge keeps its order
        {0, 1, 3, false, kE, 1, 3, 0},  // 1, 1, 2
        {0, 1, 4, false, kE, 0, 1, 0},  // 1, 0, 1: the tie keeps (first, second)
        {4, 0, 1, true, kE, 0, 1, 0},
    };
    for (const PolyhedronPairTestSimplex& c : cases) {
        SCOPED_TRACE(std::to_string(c.i0) + "," + std::to_string(c.i1) + "," +
                     std::to_string(c.i2));
        // All ones at the start, so the test can tell that both words were cleared before the edge
        // was written.
        SCollisionFeatureId id{0xFFFFFFFFu, 0xFFFFFFFFu};
        mgfx::hullFeatureFromSimplex(id, *line.data(), c.i0, c.i1, c.i2, c.absentAllowed);
        polyhedronPairTestExpect(id, c);
        // An edge may use the low five bits of word 1 for its second index; the rest must be zero,
        // unlike a triangle, which keeps the top byte.
        EXPECT_EQ(id.w1 >> 5, 0u);
    }
    // Off the line, the same three-index rule gives the triangle.
    SCollisionFeatureId id;
    // Vertices 6, 0 and 5 span a right angle at the origin, so they do have a plane. The result is
    // the triangle, rotated to 0, 5, 6, on the same hull that gave edges above.
    mgfx::hullFeatureFromSimplex(id, *line.data(), 6, 0, 5, false);
    polyhedronPairTestExpect(id, {6, 0, 5, false, mgfx::kFeatureKindHullTriangle, 0, 5, 6});
}

}  // namespace polyhedron_pair_test
