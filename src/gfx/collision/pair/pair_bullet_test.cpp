// Our pair tests beside Bullet's GJK and EPA on seeded random pairs of every size ratio and
// orientation: apart, touching, shallow and deep. Where the two disagree beyond tolerance, a
// brute-force support search decides.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "gfx/collision/convex/collision_support_shape.h"
#include "gfx/collision/pair/box_contact.h"
#include "gfx/collision/pair/box_cylinder.h"
#include "gfx/collision/pair/box_separation.h"
#include "gfx/collision/pair/capsule_pair.h"
#include "gfx/collision/pair/pair_bullet_support.h"

namespace {

using mgfx::bulletpeer::Body;
using mgfx::bulletpeer::BulletPairCase;
using mgfx::bulletpeer::bulletPairMake;
using mgfx::bulletpeer::Kind;
using mgfx::bulletpeer::Shape;

using BulletOverlapFn = bool (*)(const Shape&, const Shape&);
using BulletSeparationFn = bool (*)(Vector4&, Vector4&, const Shape&, const Shape&);
using BulletPenetrationFn = bool (*)(Vector4&, Vector4&, const Shape&, const Shape&, Vector4*);

struct BulletPairKind {
    const char* name;
    Kind a;
    Kind b;
    BulletOverlapFn overlap;
    BulletSeparationFn separation;    // null when the kind has none
    BulletPenetrationFn penetration;  // null when the kind has none
    // Allowances beyond the common tolerances, as fractions of the size: a separation's
    // distance above the true one, and the error of a penetration's depth.
    float distanceExcess = 0.0f;
    float depthError = 0.0f;
    // How far apart (relative to the size) a pair the kind calls overlapping may be, how deep
    // one it calls apart, and how deep a pair moved out along its normal by its depth may stay.
    float apartCalledOverlap = 1e-4f;
    float overlapCalledApart = 1e-4f;
    float moveOutResidual = 0.0f;
    bool pointCores = true;  // capsules of zero length among the pairs
};

// Counts and the worst relative errors met; Z64_PAIR_REPORT=1 prints them.
struct BulletPairStats {
    int pairs = 0;
    int apart = 0;
    int deep = 0;
    int decidedByBrute = 0;
    float distanceExcess = 0.0f;
    float depthError = 0.0f;
    float normalDegrees = 0.0f;
    float apartCalledOverlap = 0.0f;
    float overlapCalledApart = 0.0f;
    float moveOutResidual = 0.0f;
};

std::string bulletPairWhere(const BulletPairKind& kind, const BulletPairCase& c) {
    return std::string(kind.name) + " seed " + std::to_string(c.seed) + "\n  A " +
           mgfx::bulletpeer::describe(c.a) + "\n  B " + mgfx::bulletpeer::describe(c.b);
}

float bulletPairAngle(const Vector4& a, const Vector4& b) {
    const float c = mgfx::bulletpeer::dot3(a, b) /
                    (mgfx::bulletpeer::length3(a) * mgfx::bulletpeer::length3(b));
    return std::acos(std::fmax(-1.0f, std::fmin(1.0f, c))) * 57.2957795f;
}

// Checks one pair against Bullet; a disagreement beyond tolerance goes to the brute-force
// search, which has the last word.
void bulletPairCheck(const BulletPairKind& kind, const BulletPairCase& c, BulletPairStats& stats) {
    using namespace mgfx::bulletpeer;
    SCOPED_TRACE(bulletPairWhere(kind, c));
    const Body ba = makeBody(c.a);
    const Body bb = makeBody(c.b);
    const float size = c.size;
    const Answer peer = gjkEpa(ba, bb);
    float reference = peer.valid ? peer.distance : bruteSignedDistance(ba, bb);
    bool brute = !peer.valid;
    auto decide = [&]() {
        if (!brute) {
            reference = bruteSignedDistance(ba, bb);
            brute = true;
            ++stats.decidedByBrute;
        }
    };
    ++stats.pairs;

    // Verdicts, away from touching: true when the answer `overlapping` stands.
    auto verdict = [&](bool overlapping) {
        auto agrees = [&]() {
            if (std::fabs(reference) <= 1e-4f * size) return true;
            if (overlapping && reference > 0.0f) return reference <= kind.apartCalledOverlap * size;
            if (!overlapping && reference <= 0.0f)
                return -reference <= kind.overlapCalledApart * size;
            return true;
        };
        if (!agrees()) decide();
        if (overlapping && reference > 0.0f)
            stats.apartCalledOverlap = std::fmax(stats.apartCalledOverlap, reference / size);
        if (!overlapping && reference <= 0.0f)
            stats.overlapCalledApart = std::fmax(stats.overlapCalledApart, -reference / size);
        return agrees();
    };
    const bool overlap = kind.overlap(c.a, c.b);
    EXPECT_TRUE(verdict(overlap)) << "overlap " << overlap << ", signed distance " << reference;

    if (kind.separation) {
        Vector4 pa{0, 0, 0, 1};
        Vector4 pb{0, 0, 0, 1};
        const bool apart = kind.separation(pa, pb, c.a, c.b);
        EXPECT_TRUE(verdict(!apart)) << "apart " << apart << ", signed distance " << reference;
        if (apart && reference > 1e-4f * size) {
            ++stats.apart;
            EXPECT_LE(distanceToShape(c.a, pa), 1e-4f * size)
                << "point on A (" << pa.x << ", " << pa.y << ", " << pa.z << ")";
            EXPECT_LE(distanceToShape(c.b, pb), 1e-4f * size)
                << "point on B (" << pb.x << ", " << pb.y << ", " << pb.z << ")";
            const float d = length3(sub3(pa, pb));
            float expected = brute ? reference : pairDetector(ba, bb).distance;
            auto within = [&](float e) {
                return d >= e - 1e-4f * size &&
                       d <= e * 1.02f + (1e-3f + kind.distanceExcess) * size;
            };
            if (!within(expected)) {
                decide();
                expected = reference;
            }
            stats.distanceExcess = std::fmax(stats.distanceExcess, (d - expected * 1.02f) / size);
            EXPECT_TRUE(within(expected)) << "distance " << d << " against " << expected;
        }
    }

    if (kind.penetration) {
        Vector4 pa{0, 0, 0, 1};
        Vector4 pb{0, 0, 0, 1};
        Vector4 n{0, 0, 0, 0};
        const bool pen = kind.penetration(pa, pb, c.a, c.b, &n);
        EXPECT_TRUE(verdict(pen)) << "penetration " << pen << ", signed distance " << reference;
        if (pen && -reference > 1e-2f * size) {
            ++stats.deep;
            const float depth = dot3(sub3(pa, pb), n);
            const btVector3 bn = toBt(n);
            // How deep the pair is along our normal: what moving B along it must undo.
            const float alongOurs = -gapAlong(ba, bb, bn.normalized());
            auto depthOk = [&](float e) {
                return std::fabs(depth - e) <= 0.05f * e + (1e-3f + kind.depthError) * size;
            };
            const bool normalOk =
                !brute ? bulletPairAngle(n, peer.normal) <= 5.0f
                       : alongOurs <= -reference * 1.05f + (1e-3f + kind.depthError) * size;
            if (!depthOk(-reference) || !normalOk) decide();
            stats.depthError = std::fmax(stats.depthError,
                                         (std::fabs(depth + reference) + 0.05f * reference) / size);
            if (!brute) {
                stats.normalDegrees =
                    std::fmax(stats.normalDegrees, bulletPairAngle(n, peer.normal));
            }
            EXPECT_NEAR(length3(n), 1.0f, 1e-3f);
            EXPECT_TRUE(depthOk(-reference)) << "depth " << depth << " against " << -reference;
            if (!brute) {
                EXPECT_LE(bulletPairAngle(n, peer.normal), 5.0f) << "normal against Bullet's";
            } else {
                EXPECT_LE(alongOurs, -reference * 1.05f + (1e-3f + kind.depthError) * size)
                    << "depth along our normal " << alongOurs << ", least " << -reference;
            }
            // Moving B out along our normal by our depth leaves the pair apart.
            Shape moved = c.b;
            const float t = depth + 1e-3f * size;
            translate(moved, {n.x * t, n.y * t, n.z * t, 0});
            const Body bm = makeBody(moved);
            const Answer after = gjkEpa(ba, bm);
            float apartBy = after.valid ? after.distance : bruteSignedDistance(ba, bm);
            if (apartBy <= 0.0f) apartBy = bruteSignedDistance(ba, bm);
            stats.moveOutResidual = std::fmax(stats.moveOutResidual, -apartBy / size);
            EXPECT_GT(apartBy, -kind.moveOutResidual * size)
                << "still overlapping after moving out by " << t;
        }
    }
}

// Z64_PAIR_COUNT overrides the pairs per kind, for measuring.
int bulletPairCount(int count) {
    const char* text = std::getenv("Z64_PAIR_COUNT");
    return text ? std::atoi(text) : count;
}

// Pairs `firstSeed` on.
void bulletPairRun(const BulletPairKind& kind, int count, std::uint64_t firstSeed) {
    BulletPairStats stats;
    for (int i = 0; i < count; ++i) {
        const std::uint64_t seed = firstSeed + static_cast<std::uint64_t>(i);
        bulletPairCheck(kind, bulletPairMake(kind.a, kind.b, seed, kind.pointCores), stats);
        if (!std::getenv("Z64_PAIR_REPORT") && ::testing::Test::HasFailure()) return;
    }
    if (std::getenv("Z64_PAIR_REPORT")) {
        std::printf(
            "%s: %d pairs, %d apart, %d deep, %d decided by search; worst distance "
            "excess %.4f, depth error %.4f, normal %.2f degrees, overlap when apart by "
            "%.5f, apart when overlapping by %.5f, left overlapping by %.5f\n",
            kind.name, stats.pairs, stats.apart, stats.deep, stats.decidedByBrute,
            stats.distanceExcess, stats.depthError, stats.normalDegrees, stats.apartCalledOverlap,
            stats.overlapCalledApart, stats.moveOutResidual);
    }
    // Every class was reached.
    if (kind.separation) {
        EXPECT_GT(stats.apart, count / 8);
    }
    if (kind.penetration) {
        EXPECT_GT(stats.deep, count / 8);
    }
}

// A pair kind from its three free functions; A and B name the records of the two shapes.
#define BULLET_PAIR_KIND(label, kindA, kindB, recordA, recordB, overlapFn, separationFn,    \
                         penetrationFn)                                                     \
    BulletPairKind {                                                                        \
        label, kindA, kindB,                                                                \
            [](const Shape& a, const Shape& b) { return overlapFn(a.recordA, b.recordB); }, \
            [](Vector4& pa, Vector4& pb, const Shape& a, const Shape& b) {                  \
                return separationFn(pa, pb, a.recordA, b.recordB);                          \
            },                                                                              \
            [](Vector4& pa, Vector4& pb, const Shape& a, const Shape& b, Vector4* n) {      \
                return penetrationFn(pa, pb, a.recordA, b.recordB, n);                      \
            }                                                                               \
    }

// The measured error bounds of a kind whose method is approximate, over the common tolerances
// (fractions of the size): apart pairs called overlapping, overlapping pairs called apart, a
// separation's distance above the true one, a depth's error, and the overlap left after moving
// B out along the normal by the depth.
BulletPairKind bulletPairAllowing(BulletPairKind kind, float apartCalledOverlap,
                                  float overlapCalledApart, float distanceExcess, float depthError,
                                  float moveOutResidual) {
    kind.apartCalledOverlap = std::fmax(kind.apartCalledOverlap, apartCalledOverlap);
    kind.overlapCalledApart = std::fmax(kind.overlapCalledApart, overlapCalledApart);
    kind.distanceExcess = distanceExcess;
    kind.depthError = depthError;
    kind.moveOutResidual = moveOutResidual;
    return kind;
}

// The box separations take the support point towards the other centre and two rounds of
// alternating closest points, not the exact closest pair. Measured over 1000 pairs each: the
// distance above the true one by up to 0.16 of the size.
const BulletPairKind kBulletPairBoxBox = bulletPairAllowing(
    BULLET_PAIR_KIND("box-box", Kind::Box, Kind::Box, box, box, mgfx::overlapBoxBox,
                     mgfx::separationBoxBox, mgfx::penetrationBoxBox),
    0.0f, 0.0f, 0.2f, 0.0f, 0.0f);
const BulletPairKind kBulletPairBoxAABB = bulletPairAllowing(
    BULLET_PAIR_KIND("box-aabb", Kind::Box, Kind::AABB, box, aabb, mgfx::overlapBoxAABB,
                     mgfx::separationBoxAABB, mgfx::penetrationBoxAABB),
    0.0f, 0.0f, 0.2f, 0.0f, 0.0f);

// The box against a cylinder scans five candidate axes (the core's closest direction, the
// cylinder's axis, the box's axes), refines the closest points by at most 8 alternating
// projections, and takes the depth along the candidate of least overlap. Measured over 2000
// pairs: called overlapping while apart by 0.026 of the size (a separating edge direction that
// no candidate reaches), distance 0.043 above the true one (the refinement's cap on nearly
// parallel faces) and depth 0.098 above the least.
const BulletPairKind kBulletPairBoxCylinder =
    bulletPairAllowing(BULLET_PAIR_KIND("box-cylinder", Kind::Box, Kind::Cylinder, box, cylinder,
                                        mgfx::overlapBoxCylinder, mgfx::separationBoxCylinder,
                                        mgfx::penetrationBoxCylinder),
                       0.035f, 0.0f, 0.06f, 0.13f, 0.0f);

BulletPairKind bulletPairCylinderCapsule() {
    return bulletPairAllowing(
        BULLET_PAIR_KIND("cylinder-capsule", Kind::Cylinder, Kind::Capsule, cylinder, capsule,
                         mgfx::overlapCylinderCapsule, mgfx::separationCylinderCapsule,
                         mgfx::penetrationCylinderCapsule),
        0.0002f, 0.0012f, 0.12f, 0.4f, 0.0012f);
}

// The portal solver's separation stops after three projection rounds and its depth is read
// from the final portal, which need not hold the least translation. Measured over 2000 pairs
// of each kind: distance above the true one by up to 0.12 of the size, depth off by up to
// 0.26 (cylinders), 0.31 (capsule), 0.95 (segment: a thin portal along the segment) and 0.50
// (triangle), verdicts wrong within 0.0008 of touching, and pairs left overlapping by 0.0013
// after moving out.
const BulletPairKind kBulletPairSolverKinds[] = {
    bulletPairAllowing(
        BULLET_PAIR_KIND("cylinder-cylinder", Kind::Cylinder, Kind::Cylinder, cylinder, cylinder,
                         mgfx::overlapCylinderCylinder, mgfx::separationCylinderCylinder,
                         mgfx::penetrationCylinderCylinder),
        0.0002f, 0.0012f, 0.16f, 0.34f, 0.002f),
    bulletPairCylinderCapsule(),
    bulletPairAllowing(
        BULLET_PAIR_KIND("cylinder-segment", Kind::Cylinder, Kind::Segment, cylinder, segment,
                         mgfx::overlapCylinderSegment, mgfx::separationCylinderSegment,
                         mgfx::penetrationCylinderSegment),
        0.0002f, 0.0006f, 0.16f, 1.0f, 0.0005f),
    bulletPairAllowing(
        BULLET_PAIR_KIND("triangle-cylinder", Kind::Triangle, Kind::Cylinder, triangle, cylinder,
                         mgfx::overlapTriangleCylinder, mgfx::separationTriangleCylinder,
                         mgfx::penetrationTriangleCylinder),
        0.0002f, 0.0004f, 0.14f, 0.65f, 0.0005f),
};

// The capsule tests run the core segment against the other shape and apply the radius after.
// Once the core enters a box or crosses a triangle, the normal and depth come from the core's
// own penetration, not the capsule's least translation. Measured over 2000 pairs of each
// kind: depth above the least by up to 0.34 of the size (box), 0.19 (bounding box), and pairs
// left overlapping by up to 0.073 after moving out along the normal by the depth.
const BulletPairKind kBulletPairCapsuleKinds[] = {
    BULLET_PAIR_KIND("capsule-capsule", Kind::Capsule, Kind::Capsule, capsule, capsule,
                     mgfx::overlapCapsuleCapsule, mgfx::separationCapsuleCapsule,
                     mgfx::penetrationCapsuleCapsule),
    bulletPairAllowing(BULLET_PAIR_KIND("box-capsule", Kind::Box, Kind::Capsule, box, capsule,
                                        mgfx::overlapBoxCapsule, mgfx::separationBoxCapsule,
                                        mgfx::penetrationBoxCapsule),
                       0.0f, 0.0f, 0.0f, 0.44f, 0.085f),
    bulletPairAllowing(BULLET_PAIR_KIND("aabb-capsule", Kind::AABB, Kind::Capsule, aabb, capsule,
                                        mgfx::overlapAABBCapsule, mgfx::separationAABBCapsule,
                                        mgfx::penetrationAABBCapsule),
                       0.0f, 0.0f, 0.0f, 0.25f, 0.095f),
    bulletPairAllowing(
        BULLET_PAIR_KIND("triangle-capsule", Kind::Triangle, Kind::Capsule, triangle, capsule,
                         mgfx::overlapTriangleCapsule, mgfx::separationTriangleCapsule,
                         mgfx::penetrationTriangleCapsule),
        0.0f, 0.0f, 0.0f, 0.002f, 0.095f),
};

}  // namespace

// Each kind on its own seeds, apart, touching, shallow and deep in about equal parts.
TEST(CollisionPairBulletBox, BoxBox) {
    bulletPairRun(kBulletPairBoxBox, bulletPairCount(400), 1000);
}
TEST(CollisionPairBulletBox, BoxAABB) {
    bulletPairRun(kBulletPairBoxAABB, bulletPairCount(300), 2000);
}
TEST(CollisionPairBulletBox, BoxCylinder) {
    bulletPairRun(kBulletPairBoxCylinder, bulletPairCount(300), 3000);
}
TEST(CollisionPairBulletSolver, CylinderCylinder) {
    bulletPairRun(kBulletPairSolverKinds[0], bulletPairCount(200), 4000);
}
TEST(CollisionPairBulletSolver, CylinderCapsule) {
    bulletPairRun(kBulletPairSolverKinds[1], bulletPairCount(200), 5000);
}
TEST(CollisionPairBulletSolver, CylinderSegment) {
    bulletPairRun(kBulletPairSolverKinds[2], bulletPairCount(200), 6000);
}
TEST(CollisionPairBulletSolver, TriangleCylinder) {
    bulletPairRun(kBulletPairSolverKinds[3], bulletPairCount(200), 7000);
}
TEST(CollisionPairBulletCapsule, CapsuleCapsule) {
    bulletPairRun(kBulletPairCapsuleKinds[0], bulletPairCount(200), 9000);
}
TEST(CollisionPairBulletCapsule, BoxCapsule) {
    bulletPairRun(kBulletPairCapsuleKinds[1], bulletPairCount(200), 10000);
}
TEST(CollisionPairBulletCapsule, AABBCapsule) {
    bulletPairRun(kBulletPairCapsuleKinds[2], bulletPairCount(200), 11000);
}
TEST(CollisionPairBulletCapsule, TriangleCapsule) {
    bulletPairRun(kBulletPairCapsuleKinds[3], bulletPairCount(200), 12000);
}

// Bullet's EPA on two aligned unit cubes 1.5 apart reports a depth of 0.29 along a diagonal;
// the brute-force search finds 0.5 along x and decides such pairs.
TEST(CollisionPairBulletSupport, BruteForceDecidesWhereBulletErrs) {
    Shape a;
    a.box.setFromAxes({0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 1, 1, 0});
    Shape b = a;
    mgfx::bulletpeer::translate(b, {1.5f, 0, 0, 0});
    const Body ba = mgfx::bulletpeer::makeBody(a);
    const Body bb = mgfx::bulletpeer::makeBody(b);
    btVector3 direction;
    EXPECT_NEAR(mgfx::bulletpeer::bruteSignedDistance(ba, bb, &direction), -0.5f, 1e-5f);
    EXPECT_NEAR(direction.x(), 1.0f, 1e-4f);
    // Apart by 1 along x, and a capsule (radius 0.5 on a core of length 2) whose margin the
    // distance query adds back.
    mgfx::bulletpeer::translate(b, {1.5f, 0, 0, 0});
    const Body far = mgfx::bulletpeer::makeBody(b);
    const mgfx::bulletpeer::Answer apart = mgfx::bulletpeer::gjkEpa(ba, far);
    ASSERT_TRUE(apart.valid);
    EXPECT_NEAR(apart.distance, 1.0f, 1e-5f);
    EXPECT_NEAR(apart.normal.x, 1.0f, 1e-5f);
    EXPECT_NEAR(mgfx::bulletpeer::bruteSignedDistance(ba, far), 1.0f, 1e-5f);
    // Bullet answers its normals in A's frame; ours come back in the world's, here with A turned
    // a quarter about z and B 2.5 along x.
    Shape turned;
    turned.box.setFromAxes({0, 0, 0, 0}, {0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {1, 1, 1, 0});
    Shape beside = turned;
    mgfx::bulletpeer::translate(beside, {1.5f, 0.2f, 0.1f, 0});
    const mgfx::bulletpeer::Answer deep = mgfx::bulletpeer::gjkEpa(
        mgfx::bulletpeer::makeBody(turned), mgfx::bulletpeer::makeBody(beside));
    ASSERT_TRUE(deep.valid);
    EXPECT_NEAR(deep.distance, -0.5f, 1e-4f);
    EXPECT_NEAR(deep.normal.x, 1.0f, 1e-4f);
    mgfx::bulletpeer::translate(beside, {1.0f, 0, 0, 0});
    const mgfx::bulletpeer::Answer gap = mgfx::bulletpeer::gjkEpa(
        mgfx::bulletpeer::makeBody(turned), mgfx::bulletpeer::makeBody(beside));
    EXPECT_NEAR(gap.distance, 0.5f, 1e-4f);
    EXPECT_NEAR(gap.normal.x, 1.0f, 1e-4f);
    Shape capsule;
    capsule.kind = Kind::Capsule;
    capsule.capsule.set({3, 0, 0, 0}, {0, 1, 0, 0}, 1.0f, 0.5f);
    const Body bc = mgfx::bulletpeer::makeBody(capsule);
    const mgfx::bulletpeer::Answer toCapsule = mgfx::bulletpeer::gjkEpa(ba, bc);
    EXPECT_NEAR(toCapsule.distance, 1.5f, 1e-5f);
    EXPECT_NEAR(toCapsule.pointB.x, 2.5f, 1e-5f);
    EXPECT_NEAR(mgfx::bulletpeer::pairDetector(ba, bc).distance, 1.5f, 1e-5f);
    EXPECT_NEAR(mgfx::bulletpeer::bruteSignedDistance(ba, bc), 1.5f, 1e-5f);
}

// A capsule of zero length (a sphere of radius 5.4) 0.53 from a cylinder: its core is a point.
TEST(CollisionPairBulletCylinder, PointCoreCapsuleApartFromCylinder) {
    const BulletPairCase c = bulletPairMake(Kind::Cylinder, Kind::Capsule, 5024);
    ASSERT_EQ(c.b.capsule.halfLength, 0.0f);
    BulletPairStats stats;
    bulletPairCheck(bulletPairCylinderCapsule(), c, stats);
    EXPECT_EQ(stats.apart, 1);
}

