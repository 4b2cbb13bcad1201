// Tests of the portal solver on upright cylinders and scripted adapters, and of the support
// adapters and their pair front ends.
#include "gfx/collision/convex/convex_portal_solver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>

#include "gfx/collision/convex/collision_support_shape.h"
#include "gfx/collision/shape/collision_point.h"
#include "gfx/collision/shape/collision_support.h"
#include "testing/expect_vector4.h"

namespace convex_portal_solver_test {

using mgfx::CCollisionSupportShape;
using mgfx::CConvexPortalSolver;
using mgfx::SCollisionCapsule;
using mgfx::SCollisionCylinder;
using mgfx::SCollisionSegment;
using mgfx::SCollisionTriangle;

// Radius and half-height are both 1 and the axis is y, so each cylinder reaches 1 from its centre
// in every direction across the axis and 1 up and down. Two of them overlap while their centres
// are less than 2 apart both across the axis and along y, and the expected depths in these tests
// are 2 minus one of those distances.
SCollisionCylinder portalTestCylinder(float x, float y = 0.0f, float z = 0.0f) {
    SCollisionCylinder c;
    c.set(Vector4{x, y, z, 0}, Vector4{0, 1, 0, 0}, 1.0f, 1.0f);
    return c;
}

// Leaves w out, so a point carrying w = 1 gives the same result as one carrying w = 0.
float portalTestDot(const Vector4& a, const Vector4& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// A cylinder adapter that records its support calls.
class PortalTestCountingCylinder : public mgfx::CCollisionSupportCylinder {
public:
    explicit PortalTestCountingCylinder(const SCollisionCylinder* c)
        : CCollisionSupportCylinder(c) {}
    // Only the first direction is kept, because it shows how the solver starts from v[0]. The
    // recording happens before forwarding, so the result is exactly what the plain cylinder
    // adapter would give.
    void support(Vector4& out, const Vector4& d, std::int32_t* feature) const override {
        if (calls == 0) first = d;
        ++calls;
        CCollisionSupportCylinder::support(out, d, feature);
    }
    // Mutable because support is const in the interface. The count belongs to the adapter, not to
    // a solver, so it keeps adding up when several solvers share one adapter.
    mutable int calls = 0;
    mutable Vector4 first{};
};

// An adapter whose three queries are scripted.
class PortalTestScripted : public CCollisionSupportShape {
public:
    void centre(Vector4& out) const override { out = centrePoint; }
    // The counter goes up before the script runs, so the first call sees 1, not 0. The feature
    // pointer is ignored, which leaves the solver's feature numbers at -1.
    void support(Vector4& out, const Vector4& d, std::int32_t*) const override {
        ++calls;
        out = supportOf(d, calls);
    }
    // Returns the query point itself, so a projection onto this adapter changes nothing.
    void closestPoint(Vector4& out, const Vector4& p) const override { out = p; }
    Vector4 centrePoint{0, 0, 0, 0};
    // The default script is a shape shrunk to the origin. An adapter left at it as A contributes
    // nothing to B - A, so B's script alone defines the difference shape.
    std::function<Vector4(const Vector4&, int)> supportOf = [](const Vector4&, int) {
        return Vector4{0, 0, 0, 0};
    };
    mutable int calls = 0;
};

TEST(ConvexPortalSolver, UprightCylinderTable) {
    const SCollisionCylinder a = portalTestCylinder(0.0f);

    // The first support point lies on the line through v[0]: the collinear answer.
    {
        // Here v[0] = (1.5, 0, 0), so B is asked along -x and A along +x. The answers are (0.5,
        // -1, 0) and (1, -1, 0), and their difference (-0.5, 0, 0) lies on the line through v[0].
        // Those two support points become the witnesses, 0.5 deep.
        const SCollisionCylinder b = portalTestCylinder(1.5f);
        const mgfx::CCollisionSupportCylinder sa(&a), sb(&b);
        CConvexPortalSolver solver(sa, sb);
        // Seeded with 9 in all four components so that the check below also proves w is written,
        // as 0.
        Vector4 n{9, 9, 9, 9};
        EXPECT_TRUE(solver.penetration(&n));
        Z64_EXPECT_VEC4_EQ(solver.pointA, 1.0f, -1.0f, 0.0f, 0.0f);
        Z64_EXPECT_VEC4_EQ(solver.pointB, 0.5f, -1.0f, 0.0f, 0.0f);
        Z64_EXPECT_VEC4_EQ(n, 1.0f, 0.0f, 0.0f, 0.0f);
        EXPECT_EQ(solver.hit, 1);
        // A fresh solver, since one object serves one query; the adapters can be shared because
        // they hold no solver state.
        CConvexPortalSolver again(sa, sb);
        EXPECT_TRUE(again.overlap());
    }
    // Apart: the first support step decides; separation projects onto the facing points.
    {
        // B's support point along -x is at x = 2 and A's along +x is at x = 1, so the difference
        // (1, 0, 0) has not reached the origin from B's side. That alone proves a gap, and one
        // support call on B is enough.
        const SCollisionCylinder b = portalTestCylinder(3.0f);
        const PortalTestCountingCylinder sa(&a), sb(&b);
        CConvexPortalSolver o(sa, sb);
        EXPECT_FALSE(o.overlap());
        EXPECT_EQ(sb.calls, 1);
        CConvexPortalSolver p(sa, sb);
        EXPECT_FALSE(p.penetration(nullptr));
        // The total is 2 because sb already counted one call from the overlap query; penetration
        // adds just one more before it gives up. The null normal is allowed on this path too.
        EXPECT_EQ(sb.calls, 2);
        CConvexPortalSolver s(sa, sb);
        EXPECT_TRUE(s.separation());
        Z64_EXPECT_VEC4_NEAR(s.pointA, 1.0f, -1.0f, 0.0f, 0.0f, 1e-6f);
        Z64_EXPECT_VEC4_NEAR(s.pointB, 2.0f, -1.0f, 0.0f, 0.0f, 1e-6f);
    }
}

TEST(ConvexPortalSolver, CoincidentCentresProbeAlongMinusX) {
    const SCollisionCylinder a = portalTestCylinder(0.0f);
    // All three offsets lie inside the band in which centres count as coincident. The band applies
    // to each component and not to the length: this offset is 0.0015 long, yet it is replaced,
    // while the 0.0012 offset along x further down is kept.
    const SCollisionCylinder b = portalTestCylinder(0.001f, -0.001f, 0.0005f);
    const PortalTestCountingCylinder sa(&a), sb(&b);
    CConvexPortalSolver solver(sa, sb);
    // A zero v[0] would give no direction to search in, so a tiny +x vector stands in for it. Only
    // v[0] is replaced: onB[0] keeps B's real centre, so v[0] = onB[0] - onA[0] does not hold for
    // slot 0 here.
    Z64_EXPECT_VEC4_EQ(solver.v[0], 0.00001f, 0.0f, 0.0f, 0.0f);
    Z64_EXPECT_VEC4_EQ(solver.onB[0], 0.001f, -0.001f, 0.0005f, 0.0f);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(solver.featureA[i], -1);
        EXPECT_EQ(solver.featureB[i], -1);
    }
    EXPECT_TRUE(solver.overlap());
    // The first probe goes from v[0] towards the origin, hence -x on B. A gets the opposite
    // direction, because the support point of B - A along d is B's along d minus A's along -d.
    Z64_EXPECT_VEC4_EQ(sb.first, -1.0f, 0.0f, 0.0f, 0.0f);
    Z64_EXPECT_VEC4_EQ(sa.first, 1.0f, 0.0f, 0.0f, 0.0f);
    // The adapters of this library write no feature number.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(solver.featureB[i], -1);

    // Just outside the band the centres are kept.
    const SCollisionCylinder c = portalTestCylinder(0.0012f);
    const mgfx::CCollisionSupportCylinder sc(&c);
    CConvexPortalSolver kept(sa, sc);
    // Exact equality is right here: A's centre is at 0, so the subtraction does not round.
    EXPECT_EQ(kept.v[0].x, 0.0012f);
}

TEST(ConvexPortalSolver, CollinearWitnessPointsTogetherGiveUp) {
    const SCollisionCylinder a = portalTestCylinder(0.0f);
    // The witnesses are 1 and 0.9995 along x, only 0.0005 apart. That is too short to take a
    // direction from, so the query still reports a hit but with the fixed normal (0, 1, 0), which
    // is not the x axis the shapes touch along.
    const SCollisionCylinder b = portalTestCylinder(1.9995f);
    const mgfx::CCollisionSupportCylinder sa(&a), sb(&b);
    CConvexPortalSolver solver(sa, sb);
    Vector4 n{};
    ASSERT_TRUE(solver.penetration(&n));
    Z64_EXPECT_VEC4_EQ(n, 0.0f, 1.0f, 0.0f, 0.0f);
    EXPECT_EQ(solver.pointA.x, 1.0f);
    // B's point needs a tolerance because 1.9995 - 1 rounds in float, while A's point is exactly
    // 1.
    EXPECT_NEAR(solver.pointB.x, 0.9995f, 1e-6f);
}

TEST(ConvexPortalSolver, PenetrationDepthAndNormalOffAxis) {
    struct Case {
        Vector4 centre;
        Vector4 expectedNormal;
        float expectedDepth;
    };
    // Distance between the centres across the axis, about 1.53, which gives a depth of about 0.47.
    // Going out along y instead would take 2 - 0.5 = 1.5, so the sideways normal is the shorter
    // way. In the other two cases the caps are nearer: 2 - 1.7 = 0.3 and 2 - 1.8 = 0.2.
    const float r = std::sqrt(1.5f * 1.5f + 0.3f * 0.3f);
    const Case cases[] = {
        {{1.5f, 0.5f, 0.3f, 0}, {1.5f / r, 0, 0.3f / r, 0}, 2.0f - r},
        {{0.2f, 1.7f, 0.1f, 0}, {0, 1, 0, 0}, 0.3f},
        {{-0.3f, -1.8f, 0.2f, 0}, {0, -1, 0, 0}, 0.2f},
    };
    const SCollisionCylinder a = portalTestCylinder(0.0f);
    for (const Case& c : cases) {
        const SCollisionCylinder b = portalTestCylinder(c.centre.x, c.centre.y, c.centre.z);
        const mgfx::CCollisionSupportCylinder sa(&a), sb(&b);
        CConvexPortalSolver solver(sa, sb);
        Vector4 n{};
        // An assert and not an expect, since the witness points and the normal mean nothing after
        // a miss.
        ASSERT_TRUE(solver.penetration(&n)) << c.centre.x;
        EXPECT_NEAR(portalTestDot(n, n), 1.0f, 1e-5f);
        // Both vectors are unit length, so this allows an angle of up to 0.05 radians, just under
        // 3 degrees. Round sides are approximated by a flat portal, so an exact normal cannot be
        // expected.
        EXPECT_GT(portalTestDot(n, c.expectedNormal), std::cos(0.05f)) << c.centre.x;
        // A minus B, because in an overlap the witness on A lies further along the normal than the
        // one on B. Its dot product with the normal is therefore a positive depth.
        const Vector4 d{solver.pointA.x - solver.pointB.x, solver.pointA.y - solver.pointB.y,
                        solver.pointA.z - solver.pointB.z, 0};
        EXPECT_NEAR(portalTestDot(d, n), c.expectedDepth, 0.02f * c.expectedDepth + 1e-3f);
        // The witness on A lies on A's surface, within the portal's accuracy.
        Vector4 onSurface{};
        mgfx::closestPoint(a, solver.pointA, onSurface);
        const Vector4 e{onSurface.x - solver.pointA.x, onSurface.y - solver.pointA.y,
                        onSurface.z - solver.pointA.z, 0};
        EXPECT_LT(std::sqrt(portalTestDot(e, e)), 0.02f);
    }
}

TEST(ConvexPortalSolver, SeparationOnOverlapLeavesPointsAlone) {
    const SCollisionCylinder a = portalTestCylinder(0.0f);
    const SCollisionCylinder b = portalTestCylinder(1.2f, 0.4f, 0.3f);
    const mgfx::CCollisionSupportCylinder sa(&a), sb(&b);
    CConvexPortalSolver solver(sa, sb);
    // The seeds include w, so a partial write would show as well. Callers may rely on their old
    // points surviving a false result.
    solver.pointA = Vector4{7, 7, 7, 7};
    solver.pointB = Vector4{8, 8, 8, 8};
    EXPECT_FALSE(solver.separation());
    Z64_EXPECT_VEC4_EQ(solver.pointA, 7.0f, 7.0f, 7.0f, 7.0f);
    Z64_EXPECT_VEC4_EQ(solver.pointB, 8.0f, 8.0f, 8.0f, 8.0f);
    // Set by hand so that the check on clearHit does not depend on what the separation query left
    // in the flag.
    solver.hit = 1;
    solver.clearHit();
    EXPECT_EQ(solver.hit, 0);
}

TEST(ConvexPortalSolver, RecentreMovesInteriorPointOntoNormalLine) {
    const SCollisionCylinder a = portalTestCylinder(0.0f);
    const mgfx::CCollisionSupportCylinder sa(&a);
    // Both sides use the same adapter only because the constructor needs two. The state that
    // matters is written by hand afterwards, into the solver's public fields.
    CConvexPortalSolver solver(sa, sa);
    solver.onA[0] = Vector4{1, 2, 3, 0};
    solver.v[0] = Vector4{0.5f, 0.25f, -2.0f, 0};
    // Projecting v[0] onto the line through the origin along this normal keeps 2 times (0, 0, -1),
    // which is (0, 0, -2). The x and y parts are dropped.
    solver.normal = Vector4{0, 0, -1, 0};
    // A portal at z = -1 whose projection misses the origin.
    solver.v[1] = Vector4{1, 1, -1, 0};
    solver.v[2] = Vector4{2, 1, -1, 0};
    solver.v[3] = Vector4{1, 2, -1, 0};
    EXPECT_FALSE(solver.recentre());
    Z64_EXPECT_VEC4_EQ(solver.v[0], 0.0f, 0.0f, -2.0f, 0.0f);
    // B's side of slot 0 follows the move so that v[0] = onB[0] - onA[0] still holds: (1, 2, 3) +
    // (0, 0, -2) = (1, 2, 1). A's point stays where it was.
    Z64_EXPECT_VEC4_EQ(solver.onB[0], 1.0f, 2.0f, 1.0f, 0.0f);
    // One that contains it (an edge counts) leaves v[0] alone.
    solver.v[1] = Vector4{-1, -1, -1, 0};
    solver.v[2] = Vector4{2, -1, -1, 0};
    solver.v[3] = Vector4{-1, 2, -1, 0};
    // Restored because the previous call moved it. If recentre moved it again, x would become 0
    // and the last check would fail.
    solver.v[0] = Vector4{0.5f, 0.25f, -2.0f, 0};
    EXPECT_TRUE(solver.recentre());
    EXPECT_EQ(solver.v[0].x, 0.5f);
}

TEST(ConvexPortalSolver, PortalMissingTheOriginRecentres) {
    // A pair found by a seeded search whose first final portal misses the origin's projection.
    const SCollisionCylinder a = portalTestCylinder(0.0f);
    SCollisionCylinder b;
    const Vector4 centre{-1.55015349f, -0.0164425373f, 0.193395376f, 0};
    // The digits must stay as they are: a slightly different pose may never reach the recentring
    // step, and the check on onB[0] would then fail.
    b.set(centre, Vector4{-0.702860773f, -0.70851016f, 0.0632457882f, 0}, 1.4698081f, 2.02005887f);
    const mgfx::CCollisionSupportCylinder sa(&a), sb(&b);
    CConvexPortalSolver solver(sa, sb);
    Vector4 n{};
    ASSERT_TRUE(solver.penetration(&n));
    // Recentring is the only step that moves onB[0] off B's centre.
    EXPECT_FALSE(solver.onB[0].x == centre.x && solver.onB[0].y == centre.y &&
                 solver.onB[0].z == centre.z);
    EXPECT_NEAR(portalTestDot(n, n), 1.0f, 1e-5f);
    // Moving B along the normal by the depth (and a little more) separates the pair.
    const Vector4 d{solver.pointA.x - solver.pointB.x, solver.pointA.y - solver.pointB.y,
                    solver.pointA.z - solver.pointB.z, 0};
    const float depth = portalTestDot(d, n);
    EXPECT_GT(depth, 0.0f);
    SCollisionCylinder moved = b;
    // Together with the shorter step below, this brackets the depth from both sides: B clears A
    // after depth + 0.01 but still overlaps after depth - 0.05. A depth that is too small fails
    // the first check and one that is too large fails the second.
    const float step = depth + 0.01f;
    moved.centre = Vector4{centre.x + n.x * step, centre.y + n.y * step, centre.z + n.z * step, 0};
    EXPECT_FALSE(mgfx::overlapCylinderCylinder(a, moved));
    moved.centre = Vector4{centre.x + n.x * (depth - 0.05f), centre.y + n.y * (depth - 0.05f),
                           centre.z + n.z * (depth - 0.05f), 0};
    EXPECT_TRUE(mgfx::overlapCylinderCylinder(a, moved));
}

TEST(ConvexPortalSolver, DegeneratePortalsEndAtAttemptCap) {
    // Every support point NaN: discovery "finds" a portal whose normal is NaN, each time.
    PortalTestScripted a, b;
    a.centrePoint = Vector4{0, 0, 0, 0};
    b.centrePoint = Vector4{0.5f, 0.0f, 0.0f, 0};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A's supports are all zero, so the NaN from B passes straight into v. Comparisons of order
    // with NaN are false, so tests on such points cannot be counted on to end the search, and the
    // attempt cap has to.
    b.supportOf = [nan](const Vector4&, int) { return Vector4{nan, nan, nan, 0}; };
    {
        CConvexPortalSolver solver(a, b);
        EXPECT_FALSE(solver.penetration(nullptr));
        // Each failed attempt costs three support calls, one for each of slots 1 to 3, so 128
        // attempts make 384 calls on each adapter.
        EXPECT_EQ(b.calls, 3 * CConvexPortalSolver::kMaxIterations);
        EXPECT_EQ(a.calls, 3 * CConvexPortalSolver::kMaxIterations);
    }
    b.calls = 0;
    {
        CConvexPortalSolver solver(a, b);
        EXPECT_FALSE(solver.overlap());
        EXPECT_EQ(b.calls, 3 * CConvexPortalSolver::kMaxIterations);
    }
    b.calls = 0;
    {
        CConvexPortalSolver solver(a, b);
        EXPECT_TRUE(solver.separation());
        // Separation spends the same 384 calls and one more, 385 in all. It returns true because
        // no overlap was found, so exhausting the attempts counts as apart.
        EXPECT_EQ(b.calls, 3 * CConvexPortalSolver::kMaxIterations + 1);
    }
}

TEST(ConvexPortalSolver, NeverConvergingShapeEndsAtRefinementCap) {
    // A box that grows with every support call, so the portal can always move further out.
    PortalTestScripted a, b;
    // A is the origin, so B - A is the box itself. Its centre is close to the origin and its half
    // sizes start at about 1, 1.2 and 0.8, so the origin is inside from the first call on.
    b.centrePoint = Vector4{0.25f, 0.1f, 0.05f, 0};
    b.supportOf = [](const Vector4& d, int call) {
        // With call counting from 1, k is 1.01 on the first call and 2 on the hundredth. Each new
        // support point lies beyond the earlier ones, so refinement does not settle.
        const float k = 1.0f + 0.01f * static_cast<float>(call);
        return Vector4{0.25f + (d.x > 0 ? k : -k), 0.1f + (d.y > 0 ? 1.2f * k : -1.2f * k),
                       0.05f + (d.z > 0 ? 0.8f * k : -0.8f * k), 0};
    };
    CConvexPortalSolver solver(a, b);
    Vector4 n{};
    // Reaching the cap is not a failure: the last portal still gives a hit and a finite normal.
    EXPECT_TRUE(solver.penetration(&n));
    const int cap = CConvexPortalSolver::kMaxIterations;
    // The upper bound is two single calls plus two loops of at most 128 each, 258 in all. The
    // lower bound shows the run did not stop early, which would leave the caps untested.
    EXPECT_LE(b.calls, 2 + cap + cap);
    EXPECT_GT(b.calls, cap);
    EXPECT_TRUE(std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z));
}

TEST(CollisionSupportShape, CentresSupportAndClosestPoints) {
    SCollisionSegment segment;
    segment.p0 = Vector4{0, 0, 0, 0};
    segment.p1 = Vector4{2, 4, 6, 0};
    SCollisionTriangle triangle;
    triangle.setFromPoints(Vector4{0, 0, 0, 0}, Vector4{3, 0, 0, 0}, Vector4{0, 3, 0, 0});
    SCollisionCapsule capsule;
    capsule.set(Vector4{1, 2, 3, 0}, Vector4{0, 0, 1, 0}, 2.0f, 0.5f);
    const SCollisionCylinder cylinder = portalTestCylinder(-1.0f, 2.0f, 0.5f);

    const mgfx::CCollisionSupportSegment sSeg(&segment);
    // The centres checked below are the midpoint of the segment, the mean of the triangle's three
    // corners, and the stored centre of the capsule and cylinder.
    const mgfx::CCollisionSupportTriangle sTri(&triangle);
    const mgfx::CCollisionSupportCapsule sCap(&capsule);
    const mgfx::CCollisionSupportCylinder sCyl(&cylinder);
    Vector4 out{};
    sSeg.centre(out);
    Z64_EXPECT_VEC4_EQ(out, 1.0f, 2.0f, 3.0f, 0.0f);
    sTri.centre(out);
    Z64_EXPECT_VEC4_EQ(out, 1.0f, 1.0f, 0.0f, 0.0f);
    sCap.centre(out);
    Z64_EXPECT_VEC4_EQ(out, 1.0f, 2.0f, 3.0f, 0.0f);
    sCyl.centre(out);
    Z64_EXPECT_VEC4_EQ(out, -1.0f, 2.0f, 0.5f, 0.0f);

    // The base answers nothing.
    const CCollisionSupportShape base;
    Vector4 untouched{5, 6, 7, 8};
    base.centre(untouched);
    base.support(untouched, Vector4{1, 0, 0, 0}, nullptr);
    base.closestPoint(untouched, Vector4{0, 0, 0, 0});
    Z64_EXPECT_VEC4_EQ(untouched, 5.0f, 6.0f, 7.0f, 8.0f);

    // Along x or y several points of a shape can be equally far out. The adapter must then choose
    // the same one as the free function, which is why the results are compared without a
    // tolerance.
    const Vector4 directions[] = {{1, 0, 0, 0}, {0, -1, 0, 0}, {0.6f, 0.0f, -0.8f, 0}};
    // Outside all four shapes, so every closest point below is a real projection and not the query
    // point handed back.
    const Vector4 point{4, -3, 2, 0};
    for (const Vector4& d : directions) {
        std::int32_t feature = -1;
        Vector4 got{}, want{};
        sCyl.support(got, d, &feature);
        mgfx::support(cylinder, d, want);
        Z64_EXPECT_VEC4_EQ(got, want.x, want.y, want.z, want.w);
        sCap.support(got, d, &feature);
        mgfx::support(capsule, d, want);
        Z64_EXPECT_VEC4_EQ(got, want.x, want.y, want.z, want.w);
        sSeg.support(got, d, &feature);
        mgfx::support(segment, d, want);
        Z64_EXPECT_VEC4_EQ(got, want.x, want.y, want.z, want.w);
        sTri.support(got, d, &feature);
        mgfx::support(triangle, d, want);
        Z64_EXPECT_VEC4_EQ(got, want.x, want.y, want.z, want.w);
        EXPECT_EQ(feature, -1);
    }
    Vector4 got{}, want{};
    sTri.closestPoint(got, point);
    mgfx::closestPoint(triangle, point, want);
    Z64_EXPECT_VEC4_EQ(got, want.x, want.y, want.z, want.w);
    sSeg.closestPoint(got, point);
    mgfx::closestPoint(segment, point, want);
    Z64_EXPECT_VEC4_EQ(got, want.x, want.y, want.z, want.w);
    sCap.closestPoint(got, point);
    mgfx::closestPoint(capsule, point, want);
    Z64_EXPECT_VEC4_EQ(got, want.x, want.y, want.z, want.w);
    sCyl.closestPoint(got, point);
    mgfx::closestPoint(cylinder, point, want);
    Z64_EXPECT_VEC4_EQ(got, want.x, want.y, want.z, want.w);
}

TEST(CollisionSupportShape, FrontEndOutputs) {
    const SCollisionCylinder a = portalTestCylinder(0.0f);
    const SCollisionCylinder near = portalTestCylinder(1.5f, 0.3f, 0.2f);
    const SCollisionCylinder far = portalTestCylinder(3.0f);

    Vector4 pa{7, 7, 7, 7}, pb{8, 8, 8, 8};
    // The output order is A's point, then B's, ahead of the shapes. A false result must leave both
    // alone, w included, and the penetration call below follows the same rule.
    EXPECT_FALSE(mgfx::separationCylinderCylinder(pa, pb, a, near));
    Z64_EXPECT_VEC4_EQ(pa, 7.0f, 7.0f, 7.0f, 7.0f);
    Z64_EXPECT_VEC4_EQ(pb, 8.0f, 8.0f, 8.0f, 8.0f);
    EXPECT_FALSE(mgfx::penetrationCylinderCylinder(pa, pb, a, far, nullptr));
    Z64_EXPECT_VEC4_EQ(pa, 7.0f, 7.0f, 7.0f, 7.0f);

    EXPECT_TRUE(mgfx::separationCylinderCylinder(pa, pb, a, far));
    // The front ends return points with w = 1, whereas the solver's own pointA and pointB carry w
    // = 0. The positions are the ones the solver gave for this pair.
    Z64_EXPECT_VEC4_NEAR(pa, 1.0f, -1.0f, 0.0f, 1.0f, 1e-6f);
    Z64_EXPECT_VEC4_NEAR(pb, 2.0f, -1.0f, 0.0f, 1.0f, 1e-6f);

    Vector4 qa{}, qb{}, n{};
    ASSERT_TRUE(mgfx::penetrationCylinderCylinder(qa, qb, a, near, &n));
    pa = Vector4{7, 7, 7, 7};
    pb = Vector4{8, 8, 8, 8};
    // Asking for no normal must not change the search: the points have to match the previous call,
    // which did ask for one.
    ASSERT_TRUE(mgfx::penetrationCylinderCylinder(pa, pb, a, near, nullptr));
    Z64_EXPECT_VEC4_EQ(pa, qa.x, qa.y, qa.z, 1.0f);
    Z64_EXPECT_VEC4_EQ(pb, qb.x, qb.y, qb.z, 1.0f);
    EXPECT_TRUE(mgfx::overlapCylinderCylinder(a, near));
    EXPECT_FALSE(mgfx::overlapCylinderCylinder(a, far));

    // The pair holds pointers, so both shapes must outlive it. It has to give the same result as
    // the free function, down to w.
    const mgfx::CPairTestConvex<SCollisionCylinder, SCollisionCylinder> pair{&a, &near};
    Vector4 ra{}, rb{}, rn{};
    EXPECT_TRUE(pair.penetration(ra, rb, &rn));
    Z64_EXPECT_VEC4_EQ(ra, qa.x, qa.y, qa.z, qa.w);
    Z64_EXPECT_VEC4_EQ(rn, n.x, n.y, n.z, n.w);
    EXPECT_TRUE(pair.overlaps());
    EXPECT_FALSE(pair.separation(ra, rb));
}

TEST(CollisionSupportShape, MirroredFormsExchangeAndNegate) {
    const SCollisionCylinder cylinder = portalTestCylinder(0.0f);
    struct Placement {
        float offset;  // along x, the other shape's position
    };
    // At 0.8 each shape reaches into the cylinder, and at 1.6 and 4 all of them are clear of its
    // side at x = 1. Both the hit and the miss branch of the check below therefore run for every
    // shape.
    const Placement placements[] = {{0.8f}, {1.6f}, {4.0f}};
    for (const Placement& p : placements) {
        SCollisionCapsule capsule;
        capsule.set(Vector4{p.offset, 0.3f, 0.2f, 0}, Vector4{0, 0.6f, 0.8f, 0}, 0.5f, 0.4f);
        SCollisionSegment segment;
        segment.p0 = Vector4{p.offset, -0.5f, 0.3f, 0};
        segment.p1 = Vector4{p.offset + 0.2f, 0.7f, -0.4f, 0};
        SCollisionTriangle triangle;
        triangle.setFromPoints(Vector4{p.offset, -0.5f, -0.5f, 0},
                               Vector4{p.offset + 0.5f, 0.8f, 0.0f, 0},
                               Vector4{p.offset - 0.3f, 0.1f, 0.9f, 0});

        // Generic parameters are needed because every lambda passed in has its own type. The first
        // of each pair of arguments is the form taken as reference, the second the one with the
        // shapes exchanged.
        auto check = [&](auto forward, auto mirrored, auto sepForward, auto sepMirrored,
                         auto overlapForward, auto overlapMirrored) {
            Vector4 fa{}, fb{}, fn{}, ma{}, mb{}, mn{};
            const bool f = forward(fa, fb, &fn);
            EXPECT_EQ(mirrored(ma, mb, &mn), f) << p.offset;
            EXPECT_EQ(overlapForward(), f);
            EXPECT_EQ(overlapMirrored(), f);
            if (f) {
                // Exchanging the shapes swaps the witness points and flips the normal's x, y and z
                // but not its w. No tolerance is given: a mirrored form that searched afresh with
                // the roles reversed could end on another portal and differ slightly.
                Z64_EXPECT_VEC4_EQ(ma, fb.x, fb.y, fb.z, fb.w);
                Z64_EXPECT_VEC4_EQ(mb, fa.x, fa.y, fa.z, fa.w);
                Z64_EXPECT_VEC4_EQ(mn, -fn.x, -fn.y, -fn.z, fn.w);
            }
            Vector4 sa{}, sb{}, ta{}, tb{};
            // Separation must be the exact opposite of penetration for the same pair, so no
            // placement may be reported as both or as neither.
            EXPECT_EQ(sepForward(sa, sb), !f);
            EXPECT_EQ(sepMirrored(ta, tb), !f);
            if (!f) {
                Z64_EXPECT_VEC4_EQ(ta, sb.x, sb.y, sb.z, sb.w);
                Z64_EXPECT_VEC4_EQ(tb, sa.x, sa.y, sa.z, sa.w);
            }
        };
        check(
            [&](Vector4& x, Vector4& y, Vector4* n) {
                return mgfx::penetrationCylinderCapsule(x, y, cylinder, capsule, n);
            },
            [&](Vector4& x, Vector4& y, Vector4* n) {
                return mgfx::penetrationCapsuleCylinder(x, y, capsule, cylinder, n);
            },
            [&](Vector4& x, Vector4& y) {
                return mgfx::separationCylinderCapsule(x, y, cylinder, capsule);
            },
            [&](Vector4& x, Vector4& y) {
                return mgfx::separationCapsuleCylinder(x, y, capsule, cylinder);
            },
            [&] { return mgfx::overlapCylinderCapsule(cylinder, capsule); },
            [&] { return mgfx::overlapCapsuleCylinder(capsule, cylinder); });
        check(
            [&](Vector4& x, Vector4& y, Vector4* n) {
                return mgfx::penetrationCylinderSegment(x, y, cylinder, segment, n);
            },
            [&](Vector4& x, Vector4& y, Vector4* n) {
                return mgfx::penetrationSegmentCylinder(x, y, segment, cylinder, n);
            },
            [&](Vector4& x, Vector4& y) {
                return mgfx::separationCylinderSegment(x, y, cylinder, segment);
            },
            [&](Vector4& x, Vector4& y) {
                return mgfx::separationSegmentCylinder(x, y, segment, cylinder);
            },
            [&] { return mgfx::overlapCylinderSegment(cylinder, segment); },
            [&] { return mgfx::overlapSegmentCylinder(segment, cylinder); });
        // The reference form here has the triangle first and the cylinder second, the reverse of
        // the two pairs above. The check treats both orders alike, so only the pairing of the
        // lambdas matters.
        check(
            [&](Vector4& x, Vector4& y, Vector4* n) {
                return mgfx::penetrationTriangleCylinder(x, y, triangle, cylinder, n);
            },
            [&](Vector4& x, Vector4& y, Vector4* n) {
                return mgfx::penetrationCylinderTriangle(x, y, cylinder, triangle, n);
            },
            [&](Vector4& x, Vector4& y) {
                return mgfx::separationTriangleCylinder(x, y, triangle, cylinder);
            },
            [&](Vector4& x, Vector4& y) {
                return mgfx::separationCylinderTriangle(x, y, cylinder, triangle);
            },
            [&] { return mgfx::overlapTriangleCylinder(triangle, cylinder); },
            [&] { return mgfx::overlapCylinderTriangle(cylinder, triangle); });
        // The mirrored penetration with no normal still fills its points.
        Vector4 xa{9, 9, 9, 9}, xb{9, 9, 9, 9};
        // The mirrored form has a normal to negate, so it must cope with a null one. No point of
        // either shape comes near x = 9, so a 9 left in place would mean the point was not
        // written.
        if (mgfx::penetrationCapsuleCylinder(xa, xb, capsule, cylinder, nullptr)) {
            EXPECT_EQ(xa.w, 1.0f);
            EXPECT_EQ(xb.w, 1.0f);
            EXPECT_NE(xa.x, 9.0f);
        }
    }
}

}  // namespace convex_portal_solver_test
