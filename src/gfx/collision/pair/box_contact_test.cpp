// Box contact, penetration and separation on hand-built boxes whose answers follow from the
// geometry, and a seeded sweep that moves the pair apart along the reported normal.
#include "gfx/collision/pair/box_contact.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

#include "gfx/collision/pair/box_separation.h"
#include "gfx/collision/pair/collision_feature.h"
#include "gfx/collision/shape/collision_point.h"

namespace {

// Checks the box and bounding-box queries against answers worked out by hand from simple geometry,
// then against properties that must hold for random pairs. Small builders make the shapes and
// expected feature ids, and tolerance helpers compare the results, so a test body is mostly a
// fixture, a query and its expected numbers. Where the chosen axis matters, a test first drives
// the separating-axis record itself: test() with B's centre minus A's, then chooseAxis(), and only
// then a read of axis. Several cases repeat a query with the shapes swapped, which pins the
// direction of the normal and which output belongs to which shape.
constexpr float kBoxContactTestEps = 1e-4f;

// Leaves axes as SCollisionBox constructs them. The expected values of the unrotated cases hold
// only while that default is the world axes.
mgfx::SCollisionBox boxContactTestBox(const Vector4& centre, const Vector4& half) {
    mgfx::SCollisionBox box;
    box.centre = centre;
    box.halfExtents = half;
    return box;
}

// The extents are half lengths, so the cube reaches 1 to either side of its centre: x = 1.5 spans
// 0.5 to 2.5.
mgfx::SCollisionBox boxContactTestUnit(float x, float y, float z) {
    return boxContactTestBox({x, y, z, 0}, {1, 1, 1, 0});
}

// Takes half before q, whereas setFromRotation takes the rotation before the half extents.
mgfx::SCollisionBox boxContactTestRotated(const Vector4& centre, const Vector4& half,
                                          const Vector4& q) {
    mgfx::SCollisionBox box;
    box.setFromRotation(centre, q, half);
    return box;
}

// Unit quaternion for a turn of angle radians about (ux, uy, uz). The axis need not be unit, since
// its length is divided out, but it must not be zero. Example: (0, 0, 1) with pi/4 gives about (0,
// 0, 0.383, 0.924).
Vector4 boxContactTestQuat(float ux, float uy, float uz, float angle) {
    const float n = std::sqrt(ux * ux + uy * uy + uz * uz);
    const float s = std::sin(angle * 0.5f) / n;
    return {ux * s, uy * s, uz * s, std::cos(angle * 0.5f)};
}

// Compares x, y and z only; tests that care about w check it separately. A tol of 0 demands exact
// equality.
void boxContactTestNear(const Vector4& v, float x, float y, float z, float tol = 1e-4f) {
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

float boxContactTestDot(const Vector4& a, const Vector4& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

mgfx::SCollisionFeatureId boxContactTestFace(std::uint32_t bit) {
    mgfx::SCollisionFeatureId id;
    mgfx::setFeatureIdFace(id, bit);
    return id;
}

// Both words must match, so this is stricter than comparing the kind or a single vertex.
void boxContactTestSameId(const mgfx::SCollisionFeatureId& got,
                          const mgfx::SCollisionFeatureId& want) {
    EXPECT_EQ(got.w0, want.w0);
    EXPECT_EQ(got.w1, want.w1);
}

// A spans -1 to 1 on every axis. B spans 0.5 to 2.5 in x, -0.8 to 1.2 in y and -0.9 to 1.1 in z,
// so the overlaps are 0.5, 1.8 and 1.9 and x is the least.
TEST(CollisionBoxContactFace, OffsetCubesMeetFaceToFace) {
    const mgfx::SCollisionBox a = boxContactTestUnit(0, 0, 0);
    const mgfx::SCollisionBox b = boxContactTestUnit(1.5f, 0.2f, 0.1f);

    mgfx::SBoxPairSeparation record(&a, &b);
    ASSERT_TRUE(record.test({1.5f, 0.2f, 0.1f, 0}));
    EXPECT_FLOAT_EQ(record.chooseAxis(), 0.5f);
    // B's own x axis has the same 0.5 overlap, so this also pins the tie to A's axis, the lower
    // index.
    EXPECT_EQ(record.axis, 0u);

    mgfx::SCollisionContact c;
    ASSERT_EQ(mgfx::contactBoxBox(c, a, b), 1);
    boxContactTestNear(c.normal, 1, 0, 0);
    EXPECT_EQ(c.normal.w, 0.0f);
    // A's +x face against B's -x face, both reported as faces.
    boxContactTestSameId(c.featureA, boxContactTestFace(mgfx::kBoxFacePosX));
    boxContactTestSameId(c.featureB, boxContactTestFace(mgfx::kBoxFaceNegX));
    // B's support point in -x projected onto A's face plane.
    boxContactTestNear(c.pointA, 1, -0.8f, -0.9f);
    // The whole face of B is equally far in -x; the tie in y and z goes to the negative corner.
    // The two points differ by the 0.5 depth along the normal.
    boxContactTestNear(c.pointB, 0.5f, -0.8f, -0.9f);
    EXPECT_EQ(c.pointA.w, 1.0f);
    EXPECT_EQ(c.pointB.w, 1.0f);

    Vector4 pa, pb, n;
    ASSERT_TRUE(mgfx::penetrationBoxBox(pa, pb, a, b, &n));
    boxContactTestNear(n, 1, 0, 0);
    boxContactTestNear(pa, 1, -0.8f, -0.9f);
    boxContactTestNear(pb, 0.5f, -0.8f, -0.9f);
    EXPECT_EQ(pa.w, 1.0f);
    EXPECT_EQ(pb.w, 1.0f);

    // The mirrored pair: B owns the reference face, the normal still points from A to B.
    ASSERT_TRUE(mgfx::penetrationBoxBox(pb, pa, b, a, &n));
    // The output arguments were swapped along with the boxes, so pa still lies on a and pb on b.
    // The difference pa - pb along +x is therefore still +0.5 although the normal has flipped.
    boxContactTestNear(n, -1, 0, 0);
    EXPECT_NEAR(boxContactTestDot({pa.x - pb.x, pa.y - pb.y, pa.z - pb.z, 0}, {1, 0, 0, 0}), 0.5f,
                kBoxContactTestEps);
    ASSERT_EQ(mgfx::contactBoxBox(c, b, a), 1);
    boxContactTestNear(c.normal, -1, 0, 0);
    boxContactTestSameId(c.featureA, boxContactTestFace(mgfx::kBoxFaceNegX));
    boxContactTestSameId(c.featureB, boxContactTestFace(mgfx::kBoxFacePosX));
}

// With a zero centre offset nothing favours a side and every face axis overlaps by 2. The test
// pins the answer: the first axis, taken in its positive direction, with points 2 apart.
TEST(CollisionBoxContactFace, CoincidentCubesTakeThePositiveXFace) {
    const mgfx::SCollisionBox a = boxContactTestUnit(0, 0, 0);
    const mgfx::SCollisionBox b = boxContactTestUnit(0, 0, 0);
    mgfx::SCollisionContact c;
    ASSERT_EQ(mgfx::contactBoxBox(c, a, b), 1);
    boxContactTestNear(c.pointA, 1, -1, -1);
    boxContactTestNear(c.pointB, -1, -1, -1);
    boxContactTestNear(c.normal, 1, 0, 0);
    boxContactTestSameId(c.featureA, boxContactTestFace(mgfx::kBoxFacePosX));
    boxContactTestSameId(c.featureB, boxContactTestFace(mgfx::kBoxFaceNegX));
}

TEST(CollisionBoxContactVertex, CornerStandingOnTopFace) {
    // B's (-, -, -) corner points straight down, 0.1 into A's top face.
    const float r3 = 1.0f / std::sqrt(3.0f);
    const float r6 = 1.0f / std::sqrt(6.0f);
    const float r2 = 1.0f / std::sqrt(2.0f);
    const mgfx::SCollisionBox a = boxContactTestUnit(0, 0, 0);
    // Subtracting the three axes below from the centre moves it by (0, -sqrt(3), 0), so the lowest
    // corner lands at (0.2, 0.9, -0.3), 0.1 under A's top face at y = 1.
    mgfx::SCollisionBox b = boxContactTestUnit(0.2f, 1.0f + std::sqrt(3.0f) - 0.1f, -0.3f);
    // The three axes must stay unit length and mutually perpendicular. Their y parts are equal,
    // which is what puts the cube's diagonal upright; their x and z parts cancel in the sum.
    b.axes[0] = {2.0f * r6, r3, 0, 0};
    b.axes[1] = {-r6, r3, r2, 0};
    b.axes[2] = {-r6, r3, -r2, 0};

    mgfx::SCollisionContact c;
    ASSERT_EQ(mgfx::contactBoxBox(c, a, b), 1);
    boxContactTestSameId(c.featureA, boxContactTestFace(mgfx::kBoxFacePosY));
    EXPECT_EQ(c.featureB.kind(), mgfx::kFeatureKindVertex);
    // 7 has one bit set for each box axis and names the corner on the negative side of all three.
    EXPECT_EQ(mgfx::featureIdFirst(c.featureB), 7u);
    boxContactTestNear(c.pointB, 0.2f, 0.9f, -0.3f);
    boxContactTestNear(c.pointA, 0.2f, 1.0f, -0.3f);
    boxContactTestNear(c.normal, 0, 1, 0);

    // Mirrored, the vertex is on A and the normal points down towards the cube.
    ASSERT_EQ(mgfx::contactBoxBox(c, b, a), 1);
    EXPECT_EQ(c.featureA.kind(), mgfx::kFeatureKindVertex);
    EXPECT_EQ(mgfx::featureIdFirst(c.featureA), 7u);
    boxContactTestSameId(c.featureB, boxContactTestFace(mgfx::kBoxFacePosY));
    boxContactTestNear(c.normal, 0, -1, 0);
    boxContactTestNear(c.pointA, 0.2f, 0.9f, -0.3f);
}

TEST(CollisionBoxContactEdge, CrossedEdgesMeetEdgeToEdge) {
    // A stands on an edge along z, B hangs on an edge along x, 0.1 into each other.
    const float pi = 3.14159265f;
    const float top = std::sqrt(2.0f);
    // Turned 45 degrees about z, the cube has its top edge at x = 0, y = sqrt(2), running along z.
    const mgfx::SCollisionBox a =
        boxContactTestRotated({0, 0, 0, 0}, {1, 1, 1, 0}, boxContactTestQuat(0, 0, 1, pi / 4));
    // B's centre is sqrt(2) above its lowest edge, so that edge sits at y = sqrt(2) - 0.1 and z =
    // -0.2. It runs in x from -0.9 to 1.1 and so really crosses A's top edge.
    const mgfx::SCollisionBox b = boxContactTestRotated(
        {0.1f, 2.0f * top - 0.1f, -0.2f, 0}, {1, 1, 1, 0}, boxContactTestQuat(1, 0, 0, pi / 4));

    mgfx::SBoxPairSeparation record(&a, &b);
    ASSERT_TRUE(record.test({b.centre.x, b.centre.y, b.centre.z, 0}));
    // The geometric overlap is 0.1. The factor adds only 0.00005, which is inside the tolerance.
    EXPECT_NEAR(record.chooseAxis(), 0.1f * 1.0005f, 1e-4f);
    // Indices below 6 are the face axes. Above them, edge axes count as 6 + 3 * (A's axis) + (B's
    // axis), so A's z crossed with B's x is 12.
    EXPECT_EQ(record.axis, 6u + 3u * 2u + 0u);

    mgfx::SCollisionContact c;
    ASSERT_EQ(mgfx::contactBoxBox(c, a, b), 1);
    ASSERT_EQ(c.featureA.kind(), mgfx::kFeatureKindEdge);
    ASSERT_EQ(c.featureB.kind(), mgfx::kFeatureKindEdge);
    // The masks of each edge's two ends, lower first, are the edges the geometry gives.
    std::uint32_t wantA[2], wantB[2];
    std::uint32_t maskA = 0, maskB = 0;
    // The touching edge is the one furthest along the direction to the other box: up for A, down
    // for B.
    mgfx::classifyBoxDirection(a, {0, 1, 0, 0}, maskA);
    mgfx::classifyBoxDirection(b, {0, -1, 0, 0}, maskB);
    mgfx::boxEdgeVertices(maskA, wantA[0], wantA[1]);
    mgfx::boxEdgeVertices(maskB, wantB[0], wantB[1]);
    // boxEdgeVertices is not relied on for the order of the two ends, while the feature id holds
    // the lower one first, so the expected pair is sorted before comparing.
    const auto lo = [](const std::uint32_t* m) { return m[0] < m[1] ? m[0] : m[1]; };
    const auto hi = [](const std::uint32_t* m) { return m[0] < m[1] ? m[1] : m[0]; };
    EXPECT_EQ(mgfx::featureIdFirst(c.featureA), lo(wantA));
    EXPECT_EQ(mgfx::featureIdSecond(c.featureA), hi(wantA));
    EXPECT_EQ(mgfx::featureIdFirst(c.featureB), lo(wantB));
    EXPECT_EQ(mgfx::featureIdSecond(c.featureB), hi(wantB));
    // Strictly less, so the two ends must also be different vertices.
    EXPECT_LT(mgfx::featureIdFirst(c.featureB), mgfx::featureIdSecond(c.featureB));
    // A's top edge runs along z through (0, top); B's bottom edge along x through its centre.
    boxContactTestNear(c.pointA, 0, top, -0.2f);
    // The crossing edges are nearest where A's fixed x = 0 meets B's fixed z = -0.2; only y
    // differs, by the 0.1 depth.
    boxContactTestNear(c.pointB, 0, top - 0.1f, -0.2f);
    boxContactTestNear(c.normal, 0, 1, 0);

    Vector4 pa, pb, n;
    ASSERT_TRUE(mgfx::penetrationBoxBox(pa, pb, a, b, &n));
    boxContactTestNear(pa, 0, top, -0.2f);
    boxContactTestNear(pb, 0, top - 0.1f, -0.2f);
    boxContactTestNear(n, 0, 1, 0);
}

TEST(CollisionBoxContactSeparation, ApartCubesAndUntouchedOutputs) {
    const mgfx::SCollisionBox a = boxContactTestUnit(0, 0, 0);
    const mgfx::SCollisionBox b = boxContactTestUnit(3, 0, 0);
    Vector4 pa, pb;
    ASSERT_TRUE(mgfx::separationBoxBox(pa, pb, a, b));
    // A ends at x = 1 and B starts at x = 2. Faces are parallel, so y and z are ambiguous and the
    // negative corner is pinned, here with no tolerance.
    boxContactTestNear(pa, 1, -1, -1, 0);
    boxContactTestNear(pb, 2, -1, -1, 0);
    EXPECT_EQ(pa.w, 1.0f);
    EXPECT_EQ(pb.w, 1.0f);

    // Apart: no penetration and no contact, outputs as they were.
    const Vector4 mark{7, 8, 9, 5};
    // The marker's w of 5 is neither a point's 1 nor a normal's 0, so a write to any of these
    // vectors would show.
    Vector4 qa = mark, qb = mark, n = mark;
    EXPECT_FALSE(mgfx::penetrationBoxBox(qa, qb, a, b, &n));
    mgfx::SCollisionContact c;
    c.pointA = mark;
    EXPECT_EQ(mgfx::contactBoxBox(c, a, b), 0);
    EXPECT_EQ(c.pointA.x, mark.x);
    // Overlapping: no separation, outputs as they were.
    const mgfx::SCollisionBox near = boxContactTestUnit(1.5f, 0, 0);
    // Reuses qa and qb, so the loop below covers both this call and the failed penetration query
    // above.
    EXPECT_FALSE(mgfx::separationBoxBox(qa, qb, a, near));
    for (const Vector4* v : {&qa, &qb, &n}) {
        EXPECT_EQ(v->x, mark.x);
        EXPECT_EQ(v->w, mark.w);
    }

    // Rotated apart pair: the alternating closest points lie on their boxes and face each other.
    const mgfx::SCollisionBox r = boxContactTestRotated({3.2f, 0.4f, 0.1f, 0}, {1, 0.5f, 0.7f, 0},
                                                        boxContactTestQuat(1, 2, 3, 0.7f));
    // The pair is certain to be apart: r's corners lie about 1.32 from its centre, so its x stays
    // above 1.88 while a ends at 1.
    ASSERT_TRUE(mgfx::separationBoxBox(pa, pb, a, r));
    EXPECT_TRUE(mgfx::containsPoint(a, pa));
    EXPECT_TRUE(mgfx::containsPoint(r, pb));
    EXPECT_GT(pb.x - pa.x, 0.0f);
}

TEST(CollisionBoxContactAABB, TiesGoToZAndPointsTouch) {
    mgfx::SCollisionAABB a, b;
    a.max = {1, 1, 1, 0};
    a.min = {-1, -1, -1, 0};
    // Overlaps with a are 0.2 in x, 2 in y and 0.2 in z. The x and z bounds are identical so that
    // the tie is exact.
    b.max = {2.8f, 1, 2.8f, 0};
    b.min = {0.8f, -1, 0.8f, 0};
    Vector4 pa, pb, n;
    ASSERT_TRUE(mgfx::penetrationAABBAABB(pa, pb, a, b, &n));
    boxContactTestNear(n, 0, 0, 1, 0);
    // B moved 0.2 along +z touches A at (1, -1, 1); moved back, B's point is 0.2 lower.
    boxContactTestNear(pa, 1, -1, 1);
    boxContactTestNear(pb, 1, -1, 0.8f);
    EXPECT_EQ(pa.w, 1.0f);
    EXPECT_EQ(pb.w, 1.0f);

    // x against y ties go to x; the normal follows the centre difference.
    b.max = {-0.8f, -0.8f, 3, 0};
    // Now x and y both overlap by 0.2 and z by 2.5, which takes z out of the contest. B's centre
    // is at x = -1.8, hence a normal of -x.
    b.min = {-2.8f, -2.8f, 1.0f - 2.5f, 0};
    ASSERT_TRUE(mgfx::penetrationAABBAABB(pa, pb, a, b, &n));
    boxContactTestNear(n, -1, 0, 0, 0);
    // A's point is on its face at -1 and B's on its face at -0.8. The difference is negative in x
    // but is +0.2 along the normal.
    EXPECT_NEAR(pa.x - pb.x, -0.2f, kBoxContactTestEps);

    Vector4 sa, sb;
    EXPECT_FALSE(mgfx::separationAABBAABB(sa, sb, a, b));
    b.max = {5, 0.5f, 0.5f, 0};
    b.min = {3, -0.5f, -0.5f, 0};
    EXPECT_FALSE(mgfx::penetrationAABBAABB(pa, pb, a, b, &n));
    ASSERT_TRUE(mgfx::separationAABBAABB(sa, sb, a, b));
    // A's support in (3, 0, 0) is (1, -1, -1); B's closest point to it, then A's to that.
    boxContactTestNear(sa, 1, -0.5f, -0.5f, 0);
    // Worked through: (1, -1, -1) clamped into B gives (3, -0.5, -0.5), and that clamped into A
    // gives (1, -0.5, -0.5).
    boxContactTestNear(sb, 3, -0.5f, -0.5f, 0);
}

TEST(CollisionBoxContactAABB, BoxAgainstBoundingBoxMirrors) {
    mgfx::SCollisionAABB aabb;
    aabb.max = {1, 1, 1, 0};
    aabb.min = {-1, -1, -1, 0};
    const mgfx::SCollisionBox box = boxContactTestRotated(
        {1.7f, 0.3f, -0.2f, 0}, {1, 0.5f, 0.7f, 0}, boxContactTestQuat(0, 1, 1, 0.5f));
    Vector4 pBox, pAABB, n, qAABB, qBox, m;
    ASSERT_TRUE(mgfx::penetrationBoxAABB(pBox, pAABB, box, aabb, &n));
    ASSERT_TRUE(mgfx::penetrationAABBBox(qAABB, qBox, aabb, box, &m));
    // The bounding-box-first form is the box-first answer with its normal turned around.
    boxContactTestNear(qAABB, pAABB.x, pAABB.y, pAABB.z, 0);
    boxContactTestNear(qBox, pBox.x, pBox.y, pBox.z, 0);
    boxContactTestNear(m, -n.x, -n.y, -n.z, 0);
    EXPECT_LT(n.x, 0.0f);  // from the box towards the bounding box, at smaller x

    // Same box moved to x = 4. Its corners are about 1.32 from the centre, so it stays beyond x =
    // 2.6, clear of the bounding box's face at 1.
    const mgfx::SCollisionBox far = boxContactTestRotated({4, 0.3f, -0.2f, 0}, {1, 0.5f, 0.7f, 0},
                                                          boxContactTestQuat(0, 1, 1, 0.5f));
    EXPECT_FALSE(mgfx::penetrationBoxAABB(pBox, pAABB, far, aabb, &n));
    ASSERT_TRUE(mgfx::separationBoxAABB(pBox, pAABB, far, aabb));
    ASSERT_TRUE(mgfx::separationAABBBox(qAABB, qBox, aabb, far));
    EXPECT_NEAR(pAABB.x, 1.0f, kBoxContactTestEps);
    EXPECT_TRUE(mgfx::containsPoint(far, qBox));
    EXPECT_TRUE(mgfx::containsPoint(aabb, qAABB));
}

TEST(CollisionBoxContactSweep, NormalAndDepthSeparateThePair) {
    // The seed fixes the engine's output, but the distributions' mapping and the order in which
    // function arguments are evaluated are up to the implementation. A given index i need not mean
    // the same boxes on another toolchain.
    std::mt19937 rng(103144u);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_real_distribution<float> size(0.2f, 2.0f);
    int overlapping = 0;
    for (int i = 0; i < 400; ++i) {
        const Vector4 ha{size(rng), size(rng), size(rng), 0};
        const Vector4 hb{size(rng), size(rng), size(rng), 0};
        const float spread = ha.x + ha.y + hb.x + hb.y;
        const mgfx::SCollisionBox a = boxContactTestRotated(
            {0, 0, 0, 0}, ha, boxContactTestQuat(unit(rng), unit(rng), unit(rng), 3 * unit(rng)));
        const mgfx::SCollisionBox b = boxContactTestRotated(
            {spread * unit(rng) * 0.6f, spread * unit(rng) * 0.6f, spread * unit(rng) * 0.6f, 0},
            hb, boxContactTestQuat(unit(rng), unit(rng), unit(rng), 3 * unit(rng)));
        Vector4 pa, pb, n;
        // Pairs that are apart say nothing about normal or depth and are skipped; the count after
        // the loop keeps the sweep from passing with too few real cases.
        if (!mgfx::penetrationBoxBox(pa, pb, a, b, &n)) continue;
        ++overlapping;
        SCOPED_TRACE(i);
        EXPECT_NEAR(boxContactTestDot(n, n), 1.0f, 1e-4f);
        // Scales with the boxes, since rounding error grows with their size: a spread of 4 allows
        // 0.004.
        const float tol = 1e-3f * spread;
        // Witness points lie on the surface, where rounding can put them just outside, so
        // containment is tested on boxes enlarged by tol.
        mgfx::SCollisionBox grownA = a, grownB = b;
        for (mgfx::SCollisionBox* g : {&grownA, &grownB}) {
            g->halfExtents = {g->halfExtents.x + tol, g->halfExtents.y + tol,
                              g->halfExtents.z + tol, 0};
        }
        EXPECT_TRUE(mgfx::containsPoint(grownA, pa));
        EXPECT_TRUE(mgfx::containsPoint(grownB, pb));
        // pa lies deeper along n than pb when the boxes overlap, so the depth is positive; -tol
        // leaves room for barely touching pairs.
        const float depth = boxContactTestDot({pa.x - pb.x, pa.y - pb.y, pa.z - pb.z, 0}, n);
        EXPECT_GE(depth, -tol);
        // Checks normal and depth together: shifting B by depth plus a small margin along n must
        // end the overlap. A depth reported too short or a wrong direction would leave the boxes
        // overlapping.
        mgfx::SCollisionBox moved = b;
        moved.centre = {b.centre.x + n.x * (depth + tol), b.centre.y + n.y * (depth + tol),
                        b.centre.z + n.z * (depth + tol), 0};
        EXPECT_FALSE(mgfx::overlapBoxBox(a, moved));

        mgfx::SCollisionContact c;
        ASSERT_EQ(mgfx::contactBoxBox(c, a, b), 1);
        // Both queries must agree on the direction. Their points are not compared with each other,
        // only held to lie on their own boxes.
        EXPECT_NEAR(boxContactTestDot(c.normal, n), 1.0f, 1e-3f);
        EXPECT_TRUE(mgfx::containsPoint(grownA, c.pointA));
        EXPECT_TRUE(mgfx::containsPoint(grownB, c.pointB));
    }
    EXPECT_GT(overlapping, 100);
}

TEST(CollisionBoxContactEdge, FacesFoundThroughAnEdgeAxisUseTheFaceNormalAxis) {
    // Two slightly tilted boxes resting face on face whose least penetration is A_2 x B_0; the
    // contact plane must be A's +y face (half extent 0.35), not the far z face (2.64).
    mgfx::SCollisionBox a =
        boxContactTestBox({0, 0, 0, 0}, {0.821580887f, 0.354504347f, 2.63805056f, 0});
    // The outcome hangs on these small tilts: A's z crossed with B's x is almost A's y. Rounding
    // or tidying the digits can move the least overlap to another axis.
    a.axes[0] = {0.999954462f, 0.00954168197f, 0.000191673054f, 0};
    a.axes[1] = {-0.00953979883f, 0.999921143f, -0.00816347729f, 0};
    a.axes[2] = {-0.000269551238f, 0.00816127751f, 0.999966681f, 0};
    mgfx::SCollisionBox b = boxContactTestBox({-0.0219559111f, 1.07214355f, -1.07210112f, 0},
                                              {2.52771807f, 0.778813601f, 1.2184633f, 0});
    b.axes[0] = {0.999995172f, -0.00271124113f, -0.00148690166f, 0};
    b.axes[1] = {0.00271096174f, 0.999996305f, -0.000189799393f, 0};
    b.axes[2] = {0.00148741086f, 0.000185767552f, 0.999998868f, 0};

    mgfx::SBoxPairSeparation record(&a, &b);
    ASSERT_TRUE(record.test({b.centre.x, b.centre.y, b.centre.z, 0}));
    // Called for its effect on axis; the returned depth is not needed.
    record.chooseAxis();
    // Guards the fixture. With any other axis the checks below would no longer exercise faces
    // reached through an edge axis.
    ASSERT_EQ(record.axis, 12u);

    mgfx::SCollisionContact c;
    ASSERT_EQ(mgfx::contactBoxBox(c, a, b), 1);
    boxContactTestSameId(c.featureA, boxContactTestFace(mgfx::kBoxFacePosY));
    boxContactTestSameId(c.featureB, boxContactTestFace(mgfx::kBoxFaceNegY));
    const Vector4 rel{c.pointA.x - a.centre.x, c.pointA.y - a.centre.y, c.pointA.z - a.centre.z, 0};
    // The face plane has the edge axis as its normal, offset by the face's own half extent.
    EXPECT_NEAR(boxContactTestDot(rel, c.normal), a.halfExtents.y, 1e-4f);
    EXPECT_TRUE(mgfx::containsPoint(a, c.pointA));
    // B's point lies inside A too, because B's lower face has sunk below A's upper one.
    EXPECT_TRUE(mgfx::containsPoint(a, c.pointB));
    EXPECT_GT(c.normal.y, 0.999f);
    // A's point must be ahead of B's along the normal, which is a positive depth.
    EXPECT_GT(boxContactTestDot(
                  {c.pointA.x - c.pointB.x, c.pointA.y - c.pointB.y, c.pointA.z - c.pointB.z, 0},
                  c.normal),
              0.0f);
}

TEST(CollisionBoxContactSweep, NaNCentreAnswersWithoutFault) {
    const mgfx::SCollisionBox a = boxContactTestUnit(0, 0, 0);
    // One NaN component is enough: comparisons with NaN are false, so no axis it reaches can
    // report a gap.
    const mgfx::SCollisionBox b = boxContactTestUnit(std::nanf(""), 0.5f, 0);
    // A NaN never separates, so every query runs its whole path on the NaN.
    mgfx::SCollisionContact c;
    EXPECT_EQ(mgfx::contactBoxBox(c, a, b), 1);
    EXPECT_EQ(mgfx::contactBoxBox(c, b, a), 1);
    Vector4 pa, pb, n;
    // Only return values are checked here. The pair counts as overlapping, so penetration is true
    // and separation false, and the points carry no usable numbers.
    EXPECT_TRUE(mgfx::penetrationBoxBox(pa, pb, a, b, &n));
    EXPECT_FALSE(mgfx::separationBoxBox(pa, pb, a, b));
}

}  // namespace
