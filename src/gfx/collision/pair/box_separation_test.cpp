// The box separating-axis test against corner projections, its skip rule, the choice of axis,
// and the axis-aligned overlap queries.
#include "gfx/collision/pair/box_separation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "gfx/collision/shape/collision_vector.h"

namespace {

// Checks the box separating-axis record against a second, slower calculation: the helpers build
// boxes, project their eight corners on an axis in double precision and measure how far the two
// intervals reach into each other. Tests that use the record build it from two boxes, run test()
// with the centre difference and then, if nothing separated them, chooseAxis(), which rescales the
// stored cross-axis values. Raw values must therefore be divided by the axis length before they
// are compared, scaled ones must not. The remaining tests cover the axis-aligned queries and the
// index helper with tables of cases.
constexpr float kBoxSepTestMax = 3.4028235e38f;

// The half angle goes into the vector part and cos into w, the x, y, z, w order setFromRotation
// receives here. Dividing by n lets callers pass axes of any length, such as (1, 2, 3); a zero
// axis would divide by zero.
Vector4 boxSepTestQuat(float ux, float uy, float uz, float angle) {
    const float n = std::sqrt(ux * ux + uy * uy + uz * uz);
    const float s = std::sin(angle * 0.5f) / n;
    return {ux * s, uy * s, uz * s, std::cos(angle * 0.5f)};
}

mgfx::SCollisionBox boxSepTestBox(const Vector4& centre, const Vector4& q, const Vector4& half) {
    mgfx::SCollisionBox box;
    box.setFromRotation(centre, q, half);
    return box;
}

// Half extents of 1 make a cube of side 2, so two of these touch when their centres are exactly 2
// apart along x, y or z.
mgfx::SCollisionBox boxSepTestUnit(float x, float y, float z) {
    return boxSepTestBox({x, y, z, 0}, {0, 0, 0, 1}, {1, 1, 1, 0});
}

// test() expects centre of B minus centre of A, so the argument order here must match the order
// given to the record.
Vector4 boxSepTestDiff(const mgfx::SCollisionBox& a, const mgfx::SCollisionBox& b) {
    return {b.centre.x - a.centre.x, b.centre.y - a.centre.y, b.centre.z - a.centre.z, 0};
}

// Widening to double before multiplying keeps the rounding of the reference value well below the
// 1e-4 and 1e-5 tolerances used on the float results.
double boxSepTestDot(const Vector4& a, const Vector4& b) {
    return double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z;
}

// Projects the eight corners of a box on an axis.
void boxSepTestProject(const mgfx::SCollisionBox& box, const Vector4& axis, double& lo,
                       double& hi) {
    // The interval starts inside out, lo at the largest double and hi at its negative, so the
    // first corner replaces both.
    lo = std::numeric_limits<double>::max();
    hi = -lo;
    for (int corner = 0; corner < 8; ++corner) {
        double p = boxSepTestDot(box.centre, axis);
        for (int k = 0; k < 3; ++k) {
            // Bit k of the corner number picks the side along box axis k: corner 5 is binary 101,
            // which gives +, -, + on axes 0, 1 and 2.
            const double sign = (corner >> k) & 1 ? 1.0 : -1.0;
            p += sign * box.halfExtents.data()[k] * boxSepTestDot(box.axes[k], axis);
        }
        lo = std::min(lo, p);
        hi = std::max(hi, p);
    }
}

// The length of the axis of separation k as the record's cosines give it.
double boxSepTestAxisLength(const mgfx::SBoxPairSeparation& pair, int k) {
    // Face axes are unit box axes. For A_i x B_j, the part of B_j along A_i adds nothing, so the
    // length comes from B_j's cosines with the two other axes of A. For k = 11, i = 1 and j = 2,
    // which reads cosines[2][2] and cosines[0][2].
    if (k < 6) return 1.0;
    const int i = (k - 6) / 3, j = (k - 6) % 3;
    const double c1 = pair.cosines[(i + 1) % 3][j], c2 = pair.cosines[(i + 2) % 3][j];
    return std::sqrt(c1 * c1 + c2 * c2);
}

// How far the boxes' projections on the unit axis k (the record's numbering) reach into each
// other: the distance one must move to separate them there; negative when apart.
double boxSepTestOverlap(const mgfx::SCollisionBox& a, const mgfx::SCollisionBox& b, int k) {
    // Parallel edges give a zero cross product, and the division by its length would then yield
    // NaN. Callers must leave such axes out, either by the record's skip value or by checking the
    // length themselves.
    Vector4 axis;
    if (k < 3) {
        axis = a.axes[k];
    } else if (k < 6) {
        axis = b.axes[k - 3];
    } else {
        axis = mgfx::cross(a.axes[(k - 6) / 3], b.axes[(k - 6) % 3]);
    }
    const double length = std::sqrt(boxSepTestDot(axis, axis));
    axis = {float(axis.x / length), float(axis.y / length), float(axis.z / length), 0};
    double loA, hiA, loB, hiB;
    boxSepTestProject(a, axis, loA, hiA);
    boxSepTestProject(b, axis, loB, hiB);
    // The smaller of the two exits is the overlap. With A on [-1, 1] and B on [0.5, 2.5] they are
    // 0.5 and 3.5, so 0.5; with B on [2, 4] the first is -1 and reports a gap of 1.
    return std::min(hiA - loB, hiB - loA);
}

TEST(BoxSeparationTest, FaceAxisOfUnitBoxes) {
    const mgfx::SCollisionBox a = boxSepTestUnit(0, 0, 0);
    struct Case {
        float distance;
        bool overlap;
    };
    // At distance 2 the separation is 1 + 1 - 2 = 0, which must count as overlap, and at 2.01 it
    // drops below 0. The negative distances show that the sign of d does not matter.
    for (const Case c :
         {Case{2.0f, true}, Case{2.01f, false}, Case{-2.0f, true}, Case{-2.01f, false}}) {
        SCOPED_TRACE(c.distance);
        const mgfx::SCollisionBox b = boxSepTestUnit(c.distance, 0, 0);
        mgfx::SBoxPairSeparation pair(&a, &b);
        EXPECT_EQ(pair.test(boxSepTestDiff(a, b)), c.overlap);
        if (c.overlap) {
            EXPECT_EQ(pair.separations[0], 0.0f);
        } else {
            EXPECT_LT(pair.separations[0], 0.0f);
            // Stopped at A_0: later axes never reached.
            for (int k = 1; k < 15; ++k) EXPECT_EQ(pair.separations[k], kBoxSepTestMax) << k;
        }
        EXPECT_EQ(mgfx::overlapBoxBox(a, b), c.overlap);
    }
}

// With d = 0 each face axis gives 1.5 + 1.5 = 3, a six-way tie that must go to axis 0. The cross
// products of parallel axes vanish or repeat a face axis and stay skipped. The last loop makes
// sure that chooseAxis does not rescale the skip value, since later code recognises it by exact
// comparison.
TEST(BoxSeparationTest, IdenticalCubesSkipEveryCrossAxis) {
    const mgfx::SCollisionBox a = boxSepTestBox({3, -1, 2, 0}, {0, 0, 0, 1}, {1.5f, 1.5f, 1.5f, 0});
    const mgfx::SCollisionBox b = a;
    mgfx::SBoxPairSeparation pair(&a, &b);
    EXPECT_EQ(pair.normal.w, 0.0f);
    ASSERT_TRUE(pair.test(boxSepTestDiff(a, b)));
    for (int k = 0; k < 6; ++k) EXPECT_EQ(pair.separations[k], 3.0f) << k;
    for (int k = 6; k < 15; ++k) EXPECT_EQ(pair.separations[k], kBoxSepTestMax) << k;
    EXPECT_EQ(pair.chooseAxis(), 3.0f);
    EXPECT_EQ(pair.axis, 0u);
    for (int k = 6; k < 15; ++k) EXPECT_EQ(pair.separations[k], kBoxSepTestMax) << k;
}

// The turn is 0.78539816 rad, 45 degrees, and leaves B_1 equal to A_1. A_1 x B_1 is zero, and the
// other cross axes repeat face directions: A_0 x B_0 runs along y, for example. The test pins
// which of them are still computed, 9 (A_1 x B_0) and 11 (A_1 x B_2).
TEST(BoxSeparationTest, QuarterTurnAboutYComputesTwoCrossAxes) {
    const mgfx::SCollisionBox a = boxSepTestUnit(0, 0, 0);
    const mgfx::SCollisionBox b =
        boxSepTestBox({0.5f, 0.25f, 0, 0}, boxSepTestQuat(0, 1, 0, 0.78539816f), {1, 1, 1, 0});
    mgfx::SBoxPairSeparation pair(&a, &b);
    ASSERT_TRUE(pair.test(boxSepTestDiff(a, b)));
    for (int k = 6; k < 15; ++k) {
        const bool computed = k == 6 + 3 * 1 + 0 || k == 6 + 3 * 1 + 2;
        EXPECT_EQ(pair.separations[k] != kBoxSepTestMax, computed) << k;
    }
    // The two computed axes lie in the xz plane and have unit length here.
    EXPECT_NEAR(pair.separations[9], boxSepTestOverlap(a, b, 9), 1e-5);
    // chooseAxis has not run, so these are raw values; they can be compared directly because the
    // axis length is 1, with neither division nor edge bias.
    EXPECT_NEAR(pair.separations[11], boxSepTestOverlap(a, b, 11), 1e-5);
}

// Every computed separation, once chooseAxis has scaled it, is the overlap of the corner
// projections; a false result means the first negative axis really separates the boxes.
TEST(BoxSeparationTest, SeparationsMatchCornerProjections) {
    // The half extents differ on all three axes of both boxes, so a mixed-up index changes the
    // result. Four rotations and five offsets give 20 pairs.
    const mgfx::SCollisionBox a =
        boxSepTestBox({0.2f, -0.1f, 0.3f, 0}, boxSepTestQuat(1, 2, 3, 0.7f), {1.0f, 0.5f, 2.0f, 0});
    const Vector4 rotations[] = {boxSepTestQuat(0, 0, 1, 0.3f), boxSepTestQuat(1, 1, 0, 1.1f),
                                 boxSepTestQuat(-2, 1, 3, 2.4f), boxSepTestQuat(3, -1, 1, 0.9f)};
    const Vector4 offsets[] = {{0.5f, 0.2f, -0.1f, 0},
                               {1.8f, 1.2f, 0.4f, 0},
                               {-2.2f, 0.9f, 1.7f, 0},
                               {3.0f, -2.5f, 2.0f, 0},
                               {0.1f, 2.6f, -2.9f, 0}};
    int overlaps = 0, separated = 0;
    for (const Vector4& q : rotations) {
        for (const Vector4& o : offsets) {
            const mgfx::SCollisionBox b =
                boxSepTestBox({a.centre.x + o.x, a.centre.y + o.y, a.centre.z + o.z, 0}, q,
                              {0.8f, 1.3f, 0.6f, 0});
            mgfx::SBoxPairSeparation pair(&a, &b);
            const bool overlap = pair.test(boxSepTestDiff(a, b));
            EXPECT_EQ(mgfx::overlapBoxBox(a, b), overlap);
            if (!overlap) {
                ++separated;
                // test() stopped early, so the first negative entry is the separating axis and the
                // entries after it still hold the large skip value. No scaling has happened
                // either, hence the division by the axis length, which is 1 for the face axes.
                int k = 0;
                while (k < 15 && !(pair.separations[k] < 0.0f)) ++k;
                ASSERT_LT(k, 15);
                EXPECT_NEAR(pair.separations[k] / boxSepTestAxisLength(pair, k),
                            boxSepTestOverlap(a, b, k), 1e-4);
                continue;
            }
            ++overlaps;
            // From here the cross-axis entries are true distances times the edge bias, so the
            // expected value carries the factor 1.0005 for k >= 6. Skipped entries are passed over
            // because their axis may have no length.
            const float best = pair.chooseAxis();
            double least = std::numeric_limits<double>::max();
            for (int k = 0; k < 15; ++k) {
                if (pair.separations[k] == kBoxSepTestMax) continue;
                const double expected =
                    boxSepTestOverlap(a, b, k) * (k < 6 ? 1.0 : double(1.0005f));
                EXPECT_NEAR(pair.separations[k], expected, 1e-4) << k;
                least = std::min(least, double(pair.separations[k]));
            }
            // Exact comparison is right here: best must be the stored entry itself, and widening a
            // float to double loses nothing.
            EXPECT_EQ(best, pair.separations[pair.axis]);
            EXPECT_EQ(double(best), least);
        }
    }
    // Guards the test data: if a change made nearly all pairs overlap or nearly all separate, one
    // of the two branches above would go almost unchecked.
    EXPECT_GT(overlaps, 3);
    EXPECT_GT(separated, 3);
}

// A turned about y and B about z touch only edge to edge along x, the axis A_1 x B_2.
TEST(BoxSeparationTest, EdgeToEdgeContact) {
    const Vector4 qa = boxSepTestQuat(0, 1, 0, 0.78539816f);
    const Vector4 qb = boxSepTestQuat(0, 0, 1, 0.78539816f);
    const mgfx::SCollisionBox a = boxSepTestBox({0, 0, 0, 0}, qa, {1, 1, 1, 0});
    // A_1 is y and B_2 is z, so the axis is x, index 11. Both cubes present an edge to it and
    // reach sqrt(2) along x, which puts contact near a distance of 2.8284.
    const int edgeAxis = 6 + 3 * 1 + 2;
    // Find the centre distance where that separation is exactly 0.
    float touching = 2.0f * std::sqrt(2.0f);
    bool found = false;
    // Rounding decides which float gives a separation of exactly 0, so it is searched for. These
    // steps go 65 floats below the estimate, and the loop then climbs through 128 consecutive
    // values, up to 62 above it.
    float d = std::nextafter(touching, 0.0f);
    for (int step = 0; step < 64; ++step) d = std::nextafter(d, 0.0f);
    // d still advances once after a hit, before the loop condition is checked, so the matching
    // distance is kept in touching.
    for (int step = 0; step < 128 && !found; ++step, d = std::nextafter(d, 10.0f)) {
        const mgfx::SCollisionBox b = boxSepTestBox({d, 0, 0, 0}, qb, {1, 1, 1, 0});
        mgfx::SBoxPairSeparation pair(&a, &b);
        pair.test(boxSepTestDiff(a, b));
        if (pair.separations[edgeAxis] == 0.0f) {
            touching = d;
            found = true;
        }
    }
    ASSERT_TRUE(found);
    EXPECT_NEAR(touching, 2.0 * std::sqrt(2.0), 1e-5);

    const mgfx::SCollisionBox b = boxSepTestBox({touching, 0, 0, 0}, qb, {1, 1, 1, 0});
    mgfx::SBoxPairSeparation pair(&a, &b);
    EXPECT_TRUE(pair.test(boxSepTestDiff(a, b)));
    // The face axes are clearly deeper: on A_0 the reach is 1 + 1.7071 against a centre distance
    // of 2, leaving about 0.707. The edge axis at 0 therefore wins by a wide margin, and scaling a
    // zero leaves it exactly 0.
    for (int k = 0; k < 6; ++k) EXPECT_GT(pair.separations[k], 0.5f) << k;
    EXPECT_EQ(pair.chooseAxis(), 0.0f);
    EXPECT_EQ(pair.axis, unsigned(edgeAxis));

    // Slightly further apart, only the edge axis separates them.
    const mgfx::SCollisionBox far = boxSepTestBox({touching + 1e-3f, 0, 0, 0}, qb, {1, 1, 1, 0});
    // One thousandth more distance turns the edge value negative while the axes before it stay at
    // 0 or above, skipped ones included, so a test of face axes alone would report an overlap
    // here.
    mgfx::SBoxPairSeparation apart(&a, &far);
    EXPECT_FALSE(apart.test(boxSepTestDiff(a, far)));
    for (int k = 0; k < edgeAxis; ++k) EXPECT_GE(apart.separations[k], 0.0f) << k;
    EXPECT_LT(apart.separations[edgeAxis], 0.0f);
}

// test() is not run; the fields that chooseAxis works from are written by hand. The other face
// axes are set to 5 and the other cross axes to the skip value, which leaves only axes 0 and 6 in
// competition.
TEST(BoxSeparationTest, ChooseAxisScalesAndBiasesEdgeAxes) {
    const mgfx::SCollisionBox box = boxSepTestUnit(0, 0, 0);
    struct Case {
        float face;    // separation of A_0
        float edge;    // raw separation of A_0 x B_0
        float cosine;  // C[1][0] = C[2][0]; the axis length is cosine * sqrt(2)
        unsigned axis;
        float best;
    };
    // With both cosines at r the length of axis 6 is sqrt(0.5 + 0.5) = 1. With r / 2 it is 0.5, so
    // a raw 0.4 becomes 0.8 before the bias.
    const float r = 1.0f / std::sqrt(2.0f);
    const Case cases[] = {
        {1.0f, 0.9996f, r, 0, 1.0f},             // 0.9996 * 1.0005 > 1: the face wins
        {1.0f, 0.999f, r, 6, 0.999f * 1.0005f},  // clearly deeper edge wins
        {1.0f, 0.4f, r / 2, 6, 0.8f * 1.0005f},  // scaled by 1 / 0.5
        {1.0f, 1.0f / 1.0005f, r, 0, 1.0f},      // exact tie after scaling: lower index
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edge);
        mgfx::SBoxPairSeparation pair(&box, &box);
        for (float& s : pair.separations) s = 5.0f;
        for (int k = 7; k < 15; ++k) pair.separations[k] = kBoxSepTestMax;
        pair.separations[0] = c.face;
        pair.separations[6] = c.edge;
        pair.cosines[1][0] = c.cosine;
        // The opposite sign shows that the length depends on the squares of the cosines and not on
        // their sum, which would be 0 here.
        pair.cosines[2][0] = -c.cosine;
        const float best = pair.chooseAxis();
        EXPECT_EQ(pair.axis, c.axis);
        EXPECT_NEAR(best, c.best, 1e-6f);
        for (int k = 7; k < 15; ++k) EXPECT_EQ(pair.separations[k], kBoxSepTestMax) << k;
    }
    // Equal face separations keep A's axis over B's.
    mgfx::SBoxPairSeparation pair(&box, &box);
    for (float& s : pair.separations) s = kBoxSepTestMax;
    pair.separations[1] = 0.5f;
    pair.separations[4] = 0.5f;
    EXPECT_EQ(pair.chooseAxis(), 0.5f);
    EXPECT_EQ(pair.axis, 1u);
}

// The braces list max first and then min. Comparisons with NaN are false, so an axis holding NaN
// cannot report a gap, while a gap on another axis still decides: the row with x from 5 to 9 stays
// apart from a, which ends at 1.
TEST(BoxSeparationTest, AxisAlignedOverlap) {
    const mgfx::SCollisionAABB a{{1, 1, 1, 0}, {-1, -1, -1, 0}};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        mgfx::SCollisionAABB b;
        bool overlap;
    };
    const Case cases[] = {
        {{{3, 1, 1, 0}, {1, -1, -1, 0}}, true},  // shared faces on each side
        {{{-1, 1, 1, 0}, {-3, -1, -1, 0}}, true},
        {{{1, 3, 1, 0}, {-1, 1, -1, 0}}, true},
        {{{1, -1, 1, 0}, {-1, -3, -1, 0}}, true},
        {{{1, 1, 3, 0}, {-1, -1, 1, 0}}, true},
        {{{1, 1, -1, 0}, {-1, -1, -3, 0}}, true},
        {{{3, 1, 1, 0}, {1.01f, -1, -1, 0}}, false},  // a gap on each side
        {{{-1.01f, 1, 1, 0}, {-3, -1, -1, 0}}, false},
        {{{1, 3, 1, 0}, {-1, 1.01f, -1, 0}}, false},
        {{{1, -1.01f, 1, 0}, {-1, -3, -1, 0}}, false},
        {{{1, 1, 3, 0}, {-1, -1, 1.01f, 0}}, false},
        {{{1, 1, -1.01f, 0}, {-1, -1, -3, 0}}, false},
        {{{0.5f, 0.5f, 0.5f, 0}, {-0.5f, -0.5f, -0.5f, 0}}, true},  // inside
        {{{nan, 1, 1, 0}, {nan, -1, -1, 0}}, true},                 // a NaN never separates
        {{{9, 9, nan, 0}, {5, 5, nan, 0}}, false},                  // but other axes still do
        {{{nan, nan, nan, 0}, {nan, nan, nan, 0}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.b.min.x << " " << c.b.min.y << " " << c.b.min.z);
        // Both argument orders are checked, since a gap on the high side of one box is on the low
        // side of the other.
        EXPECT_EQ(mgfx::overlapAABBAABB(a, c.b), c.overlap);
        EXPECT_EQ(mgfx::overlapAABBAABB(c.b, a), c.overlap);
    }
}

TEST(BoxSeparationTest, BoxAgainstAxisAlignedBoxBothOrders) {
    const mgfx::SCollisionAABB aabb{{2, 1, 3, 0}, {0, -1, 1, 0}};
    // The same region as an oriented box, centre (1, 0, 2) and half extents 1. It serves as the
    // first box of the reference query that both mixed overloads must agree with.
    mgfx::SCollisionBox same;
    same.fromAABB(aabb);
    const Vector4 rotations[] = {
        {0, 0, 0, 1}, boxSepTestQuat(0, 0, 1, 0.78539816f), boxSepTestQuat(1, 2, -1, 1.3f)};
    const Vector4 centres[] = {{1, 0, 2, 0},    {3.2f, 0, 2, 0},         {3.9f, 1.5f, 2, 0},
                               {1, 2.9f, 2, 0}, {-1.1f, -1.8f, 0.2f, 0}, {1, 0, 5.5f, 0}};
    int overlaps = 0, separated = 0;
    for (const Vector4& q : rotations) {
        for (const Vector4& c : centres) {
            const mgfx::SCollisionBox box = boxSepTestBox(c, q, {1.0f, 0.5f, 0.75f, 0});
            const bool expected = mgfx::overlapBoxBox(same, box);
            EXPECT_EQ(mgfx::overlapAABBBox(aabb, box), expected);
            EXPECT_EQ(mgfx::overlapBoxAABB(box, aabb), expected);
            // The true answer: any axis that separates them.
            double least = std::numeric_limits<double>::max();
            // The least overlap over the usable axes is negative exactly when one of them
            // separates the boxes. Near-parallel edge pairs are dropped because normalising an
            // almost zero cross product would give a meaningless direction.
            for (int k = 0; k < 15; ++k) {
                if (k >= 6) {
                    const Vector4 edge = mgfx::cross(same.axes[(k - 6) / 3], box.axes[(k - 6) % 3]);
                    if (boxSepTestDot(edge, edge) < 1e-10) continue;
                }
                least = std::min(least, boxSepTestOverlap(same, box, k));
            }
            EXPECT_EQ(expected, least >= 0.0) << least;
            (expected ? overlaps : separated)++;
        }
    }
    // Of the 18 pairs, more than two must fall on each side, so that neither answer goes untested.
    EXPECT_GT(overlaps, 2);
    EXPECT_GT(separated, 2);
}

// The tie rows expect the later index, as in {5, 5, 1, 1} giving 1. The all-negative row gives 3
// and would catch a search that starts from a best value of 0.
TEST(BoxSeparationTest, IndexOfLargest4) {
    struct Case {
        float v[4];
        int index;
    };
    const Case cases[] = {
        {{4, 1, 2, 3}, 0}, {{1, 4, 2, 3}, 1}, {{1, 2, 4, 3}, 2}, {{1, 2, 3, 4}, 3},
        {{5, 5, 1, 1}, 1}, {{2, 1, 2, 1}, 2}, {{7, 7, 7, 7}, 3}, {{-3, -1, -2, -1}, 3},
    };
    for (const Case& c : cases) EXPECT_EQ(mgfx::indexOfLargest4(c.v), c.index);
}

}  // namespace
