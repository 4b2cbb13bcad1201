// Our pair tests beside Bullet's GJK and EPA on seeded random pairs of every size ratio and
// orientation: apart, touching, shallow and deep. Where the two disagree beyond tolerance, a
// brute-force support search decides. Also the hull writer's hull of points that the hull
// pairs stand on.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "gfx/collision/convex/collision_support_shape.h"
#include "gfx/collision/convex/polyhedron_pair.h"
#include "gfx/collision/pair/box_contact.h"
#include "gfx/collision/pair/box_cylinder.h"
#include "gfx/collision/pair/box_separation.h"
#include "gfx/collision/pair/box_triangle.h"
#include "gfx/collision/pair/capsule_pair.h"
#include "gfx/collision/pair/pair_bullet_test_support.h"
#include "gfx/collision/pair/segment_triangle.h"
#include "gfx/collision/pair/sphere_pair.h"
#include "gfx/collision/pair/triangle_pair.h"
#include "testing/collision_hull_writer.h"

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
    // A separation that only approximates the closest points: its distance is only held to be
    // at least the true one, its points on their shapes.
    bool approximateSeparation = false;
    // Pairs where the method knowingly answers otherwise than the least translation, left out
    // of the comparison (counted; a fixture below shows them).
    bool (*outsideMethod)(const BulletPairCase&) = nullptr;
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
    int leftOut = 0;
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
    if (kind.outsideMethod && kind.outsideMethod(c)) {
        ++stats.leftOut;
        return;
    }
    const Body ba = makeBody(c.a);
    const Body bb = makeBody(c.b);
    const float size = c.size;
    const Answer peer = gjkEpa(ba, bb);
    std::vector<btVector3> candidates;
    auto search = [&]() {
        if (candidates.empty()) candidates = separatingCandidates(c.a, c.b);
        return bruteSignedDistance(ba, bb, nullptr, &candidates);
    };
    float reference = peer.valid ? peer.distance : search();
    bool brute = !peer.valid;
    auto decide = [&]() {
        if (!brute) {
            reference = search();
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
                       (kind.approximateSeparation ||
                        d <= e * 1.02f + (1e-3f + kind.distanceExcess) * size);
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
            float apartBy = after.valid ? after.distance : 0.0f;
            if (apartBy <= 0.0f) {
                const std::vector<btVector3> movedCandidates = separatingCandidates(c.a, moved);
                apartBy = bruteSignedDistance(ba, bm, nullptr, &movedCandidates);
            }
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
            "%s: %d pairs (%d left out), %d apart, %d deep, %d decided by search; worst distance "
            "excess %.4f, depth error %.4f, normal %.2f degrees, overlap when apart by "
            "%.5f, apart when overlapping by %.5f, left overlapping by %.5f\n",
            kind.name, stats.pairs, stats.leftOut, stats.apart, stats.deep, stats.decidedByBrute,
            stats.distanceExcess, stats.depthError, stats.normalDegrees, stats.apartCalledOverlap,
            stats.overlapCalledApart, stats.moveOutResidual);
    }
    // Every class was reached, and few pairs were left out.
    EXPECT_LE(stats.leftOut, count / 10);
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

// A sphere centre within 0.0011920929 (per axis) of the partner's surface counts as inside the
// boxes and triangles, and takes the direction towards the partner's centre in place of the
// closest point's: such pairs (a sphere centre Bullet finds within that much times sqrt 3 of
// the partner's surface) are left out.
bool bulletPairSphereOnSurface(const BulletPairCase& c) {
    using namespace mgfx::bulletpeer;
    const bool sphereIsB = c.b.kind == Kind::Sphere;
    const Shape& partner = sphereIsB ? c.a : c.b;
    Shape centre;
    centre.kind = Kind::Sphere;
    centre.sphere.centre = sphereIsB ? c.b.sphere.centre : c.a.sphere.centre;
    const Body bp = makeBody(partner);
    const Body bc = makeBody(centre);
    const Answer peer = gjkEpa(bp, bc);
    const float d = peer.valid ? peer.distance : bruteSignedDistance(bp, bc);
    return std::fabs(d) <= 0.0011920929f * 1.7320508f;
}

BulletPairKind bulletPairSphereKind(BulletPairKind kind) {
    kind.outsideMethod = bulletPairSphereOnSurface;
    return kind;
}

// The sphere members, in the world's order (lower kind first), in closed form from the
// partner's containment and closest point.
const BulletPairKind kBulletPairSphereKinds[] = {
    bulletPairSphereKind(BULLET_PAIR_KIND("box-sphere", Kind::Box, Kind::Sphere, box, sphere,
                                          mgfx::overlapBoxSphere, mgfx::separationBoxSphere,
                                          mgfx::penetrationBoxSphere)),
    bulletPairSphereKind(BULLET_PAIR_KIND("aabb-sphere", Kind::AABB, Kind::Sphere, aabb, sphere,
                                          mgfx::overlapAABBSphere, mgfx::separationAABBSphere,
                                          mgfx::penetrationAABBSphere)),
    bulletPairSphereKind(BULLET_PAIR_KIND(
        "sphere-sphere", Kind::Sphere, Kind::Sphere, sphere, sphere, mgfx::overlapSphereSphere,
        mgfx::separationSphereSphere, mgfx::penetrationSphereSphere)),
    bulletPairSphereKind(BULLET_PAIR_KIND("sphere-cylinder", Kind::Sphere, Kind::Cylinder, sphere,
                                          cylinder, mgfx::overlapSphereCylinder,
                                          mgfx::separationSphereCylinder,
                                          mgfx::penetrationSphereCylinder)),
    bulletPairSphereKind(BULLET_PAIR_KIND(
        "sphere-capsule", Kind::Sphere, Kind::Capsule, sphere, capsule, mgfx::overlapSphereCapsule,
        mgfx::separationSphereCapsule, mgfx::penetrationSphereCapsule)),
    bulletPairSphereKind(BULLET_PAIR_KIND(
        "segment-sphere", Kind::Segment, Kind::Sphere, segment, sphere, mgfx::overlapSegmentSphere,
        mgfx::separationSegmentSphere, mgfx::penetrationSegmentSphere)),
    bulletPairSphereKind(BULLET_PAIR_KIND("sphere-triangle", Kind::Sphere, Kind::Triangle, sphere,
                                          triangle, mgfx::overlapSphereTriangle,
                                          mgfx::separationSphereTriangle,
                                          mgfx::penetrationSphereTriangle)),
    bulletPairSphereKind(BULLET_PAIR_KIND("sphere-hull", Kind::Sphere, Kind::Hull, sphere, hull,
                                          mgfx::overlapSphereConvex, mgfx::separationSphereConvex,
                                          mgfx::penetrationSphereConvex)),
};

// The two closest-point routines of triangles against triangles and bounding boxes are
// approximate by design (one and a half, or two, rounds of alternating closest points from the
// centres): their distance is held to be at least the true one.
BulletPairKind bulletPairApproximateSeparation(BulletPairKind kind) {
    kind.approximateSeparation = true;
    return kind;
}

// B's segment across A's plane against A, in doubles: whether the crossing test's counters
// (the first point inside A, or the first two points' counters differing) call it crossing
// A, and whether it does. Neither when one triangle lies strictly on one side of the other's
// plane.
struct BulletPairCrossing {
    bool counted = false;
    bool crosses = false;
};

BulletPairCrossing bulletPairCrossing(const mgfx::SCollisionTriangle& a,
                                      const mgfx::SCollisionTriangle& b) {
    using D3 = std::array<double, 3>;
    auto d3 = [](const Vector4& v) { return D3{v.x, v.y, v.z}; };
    auto sub = [](const D3& p, const D3& q) { return D3{p[0] - q[0], p[1] - q[1], p[2] - q[2]}; };
    auto dot = [](const D3& p, const D3& q) { return p[0] * q[0] + p[1] * q[1] + p[2] * q[2]; };
    auto cross = [](const D3& p, const D3& q) {
        return D3{p[1] * q[2] - p[2] * q[1], p[2] * q[0] - p[0] * q[2], p[0] * q[1] - p[1] * q[0]};
    };
    const D3 va[3] = {d3(a.vertices[0]), d3(a.vertices[1]), d3(a.vertices[2])};
    const D3 vb[3] = {d3(b.vertices[0]), d3(b.vertices[1]), d3(b.vertices[2])};
    const D3 n = cross(sub(va[1], va[0]), sub(va[2], va[0]));
    D3 m[3];
    for (int k = 0; k < 3; ++k) m[k] = cross(n, sub(va[(k + 1) % 3], va[k]));
    double d[3];
    for (int i = 0; i < 3; ++i) d[i] = dot(n, sub(vb[i], va[0]));
    D3 points[3];
    int count = 0;
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        if (d[i] * d[j] < 0.0) {
            const double t = -d[i] / (d[j] - d[i]);
            points[count++] = {vb[i][0] + t * (vb[j][0] - vb[i][0]),
                               vb[i][1] + t * (vb[j][1] - vb[i][1]),
                               vb[i][2] + t * (vb[j][2] - vb[i][2])};
        } else if (d[i] == 0.0) {
            points[count++] = vb[i];
        }
    }
    BulletPairCrossing out;
    // The test first rejects a pair with one triangle strictly on one side of the other's plane.
    const D3 nb = cross(sub(vb[1], vb[0]), sub(vb[2], vb[0]));
    double e[3];
    for (int i = 0; i < 3; ++i) e[i] = dot(nb, sub(va[i], vb[0]));
    if (count == 0 || (e[0] * e[1] > 0.0 && e[0] * e[2] > 0.0)) return out;
    auto counter = [&](const D3& p) {
        int c = 0;
        while (c < 3 && dot(sub(p, va[c]), m[c]) >= 0.0) ++c;
        return c;
    };
    const int first = counter(points[0]);
    const int second = count > 1 ? counter(points[1]) : 0;
    out.counted = first == 3 || first != second;
    // The segment clipped by A's three inner half-planes.
    const D3 p0 = points[0];
    const D3 p1 = count > 1 ? points[1] : points[0];
    double lo = 0.0;
    double hi = 1.0;
    for (int k = 0; k < 3; ++k) {
        const double s0 = dot(sub(p0, va[k]), m[k]);
        const double s1 = dot(sub(p1, va[k]), m[k]);
        if (s0 < 0.0 && s1 < 0.0) return out;
        if (s0 < 0.0) lo = std::max(lo, s0 / (s0 - s1));
        if (s1 < 0.0) hi = std::min(hi, s0 / (s0 - s1));
    }
    out.crosses = lo <= hi;
    return out;
}

// Left out of the triangle pairs: the normal is oriented by the difference of the centroids,
// which is zero when they coincide (B placed back on A's centre; a fixture shows one).
bool bulletPairTriangleOutsideMethod(const BulletPairCase& c) {
    const Vector4 a = c.a.triangle.centroid();
    const Vector4 b = c.b.triangle.centroid();
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Triangle against triangle: the contact points of an edge axis are the two edges' closest
// points, and an edge axis replaces an earlier one while above 1.1 times its separation, so
// the depth read from the points can fall short of the axis's, or the axis not be the least.
// Measured over 4000 pairs: depth off by 0.018 of the size and pairs left overlapping by 0.020
// after moving out by it.
BulletPairKind bulletPairTriangleTriangle() {
    BulletPairKind kind = bulletPairAllowing(
        bulletPairApproximateSeparation(
            BULLET_PAIR_KIND("triangle-triangle", Kind::Triangle, Kind::Triangle, triangle,
                             triangle, mgfx::overlapTriangleTriangle,
                             mgfx::separationTriangleTriangle, mgfx::penetrationTriangleTriangle)),
        0.0f, 0.0f, 0.0f, 0.025f, 0.025f);
    kind.outsideMethod = bulletPairTriangleOutsideMethod;
    return kind;
}

const BulletPairKind kBulletPairTriangleKinds[] = {
    bulletPairTriangleTriangle(),
    bulletPairApproximateSeparation(BULLET_PAIR_KIND(
        "box-triangle", Kind::Box, Kind::Triangle, box, triangle, mgfx::overlapBoxTriangle,
        mgfx::separationBoxTriangle, mgfx::penetrationBoxTriangle)),
    bulletPairApproximateSeparation(BULLET_PAIR_KIND(
        "aabb-triangle", Kind::AABB, Kind::Triangle, aabb, triangle, mgfx::overlapAABBTriangle,
        mgfx::separationAABBTriangle, mgfx::penetrationAABBTriangle)),
};

// The sphere-hull contact runs the portal solver: its count decides overlap, its points and
// normal stand for a penetration.
BulletPairKind bulletPairSphereHullContact() {
    BulletPairKind kind{"sphere-hull contact",
                        Kind::Sphere,
                        Kind::Hull,
                        [](const Shape& a, const Shape& b) {
                            mgfx::SCollisionContactSet set;
                            return mgfx::contactSpherePolyhedron(set, a.sphere, b.hull) == 1;
                        },
                        nullptr,
                        [](Vector4& pa, Vector4& pb, const Shape& a, const Shape& b, Vector4* n) {
                            mgfx::SCollisionContactSet set;
                            if (mgfx::contactSpherePolyhedron(set, a.sphere, b.hull) != 1)
                                return false;
                            pa = set.contacts[0].pointA;
                            pb = set.contacts[0].pointB;
                            *n = set.contacts[0].normal;
                            return true;
                        }};
    return kind;
}

// Hulls through the portal solver in the hull's own space, partner first. As for the solver
// kinds above, the closest points stop after the solver's projection rounds and the depth is
// read from the final portal, which lies along the line between the two centres rather than
// across the least translation (deep spheres and flat triangles the most). Measured over 2000
// pairs of each kind: distance above the true one by up to 0.12 of the size, depth off by up
// to 0.29 (box), 0.33 (cylinder), 0.11 (capsule), 0.70 (sphere), 0.84 (triangle) and 0.16
// (hull), verdicts wrong within 0.0017 of touching (a point sphere against a small hull, where
// the solver's fixed tolerances are a larger part of the size; one such pair, far from
// touching, is a fixture below), and pairs left overlapping by 0.0001 after moving out.
const BulletPairKind kBulletPairHullKinds[] = {
    bulletPairAllowing(
        BULLET_PAIR_KIND("box-hull", Kind::Box, Kind::Hull, box, hull, mgfx::overlapBoxPolyhedron,
                         mgfx::closestPointsBoxPolyhedron, mgfx::penetrationBoxPolyhedron),
        0.0002f, 0.0002f, 0.15f, 0.3f, 0.0005f),
    bulletPairAllowing(
        BULLET_PAIR_KIND("cylinder-hull", Kind::Cylinder, Kind::Hull, cylinder, hull,
                         mgfx::overlapCylinderPolyhedron, mgfx::closestPointsCylinderPolyhedron,
                         mgfx::penetrationCylinderPolyhedron),
        0.0002f, 0.0002f, 0.15f, 0.35f, 0.0005f),
    bulletPairAllowing(
        BULLET_PAIR_KIND("capsule-hull", Kind::Capsule, Kind::Hull, capsule, hull,
                         mgfx::overlapCapsulePolyhedron, mgfx::closestPointsCapsulePolyhedron,
                         mgfx::penetrationCapsulePolyhedron),
        0.0002f, 0.0002f, 0.15f, 0.15f, 0.0005f),
    bulletPairAllowing(bulletPairSphereHullContact(), 0.002f, 0.0005f, 0.0f, 0.8f, 0.0005f),
    bulletPairAllowing(
        BULLET_PAIR_KIND("triangle-hull", Kind::Triangle, Kind::Hull, triangle, hull,
                         mgfx::overlapTrianglePolyhedron, mgfx::closestPointsTrianglePolyhedron,
                         mgfx::penetrationTrianglePolyhedron),
        0.0002f, 0.0002f, 0.15f, 0.95f, 0.0005f),
    bulletPairAllowing(
        BULLET_PAIR_KIND("hull-hull", Kind::Hull, Kind::Hull, hull, hull,
                         mgfx::overlapPolyhedronPolyhedron, mgfx::closestPointsPolyhedronPolyhedron,
                         mgfx::penetrationPolyhedronPolyhedron),
        0.0002f, 0.0002f, 0.15f, 0.2f, 0.0005f),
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
TEST(CollisionPairBulletSphere, EveryPartner) {
    std::uint64_t seed = 13000;
    for (const BulletPairKind& kind : kBulletPairSphereKinds) {
        bulletPairRun(kind, bulletPairCount(50), seed);
        seed += 1000;
    }
}
TEST(CollisionPairBulletTriangle, TriangleTriangle) {
    bulletPairRun(kBulletPairTriangleKinds[0], bulletPairCount(100), 21000);
}
TEST(CollisionPairBulletTriangle, BoxTriangle) {
    bulletPairRun(kBulletPairTriangleKinds[1], bulletPairCount(80), 22000);
}
TEST(CollisionPairBulletTriangle, AABBTriangle) {
    bulletPairRun(kBulletPairTriangleKinds[2], bulletPairCount(50), 23000);
}
TEST(CollisionPairBulletHull, BoxHull) {
    bulletPairRun(kBulletPairHullKinds[0], bulletPairCount(50), 24000);
}
TEST(CollisionPairBulletHull, CylinderHull) {
    bulletPairRun(kBulletPairHullKinds[1], bulletPairCount(50), 25000);
}
TEST(CollisionPairBulletHull, CapsuleHull) {
    bulletPairRun(kBulletPairHullKinds[2], bulletPairCount(50), 26000);
}
TEST(CollisionPairBulletHull, SphereHullContact) {
    bulletPairRun(kBulletPairHullKinds[3], bulletPairCount(50), 27000);
}
TEST(CollisionPairBulletHull, TriangleHull) {
    bulletPairRun(kBulletPairHullKinds[4], bulletPairCount(50), 28000);
}
TEST(CollisionPairBulletHull, HullHull) {
    bulletPairRun(kBulletPairHullKinds[5], bulletPairCount(50), 29000);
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

// --- the hull of points behind the hull pairs ---

namespace {

using BulletHullPoint = std::array<float, 3>;

double bulletHullDot(const BulletHullPoint& a, const BulletHullPoint& b, const BulletHullPoint& c) {
    return static_cast<double>(a[0] - b[0]) * c[0] + static_cast<double>(a[1] - b[1]) * c[1] +
           static_cast<double>(a[2] - b[2]) * c[2];
}

// The face's unnormalised outward normal from its winding.
BulletHullPoint bulletHullNormal(const BulletHullPoint& p0, const BulletHullPoint& p1,
                                 const BulletHullPoint& p2) {
    const BulletHullPoint e1{p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    const BulletHullPoint e2{p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
    return {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
            e1[0] * e2[1] - e1[1] * e2[0]};
}

// Points in general position: n random points, or a shape's corners, each moved by up to
// jitter per axis.
std::vector<BulletHullPoint> bulletHullCloud(std::uint64_t seed, int n, float jitter,
                                             std::vector<BulletHullPoint> base = {}) {
    mgfx::bulletpeer::BulletPairRandom rng(seed);
    if (base.empty()) {
        for (int i = 0; i < n; ++i) {
            base.push_back({rng.uniform(-1, 1), rng.uniform(-1, 1), rng.uniform(-1, 1)});
        }
    }
    for (auto& p : base) {
        for (float& c : p) c += rng.uniform(-jitter, jitter);
    }
    return base;
}

}  // namespace

// Every face has every point on or behind its plane, its winding faces away from the points'
// mean, and each edge is met once in each direction: a closed outward hull over the extreme
// points.
TEST(CollisionPairBulletHullWriter, HullOfPointsIsClosedAndFacesOutwards) {
    std::vector<BulletHullPoint> cubeCorners;
    for (int i = 0; i < 8; ++i)
        cubeCorners.push_back(
            {(i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f});
    std::vector<BulletHullPoint> cubeAndInside = cubeCorners;
    for (const BulletHullPoint& p : {BulletHullPoint{0, 0, 0}, BulletHullPoint{0.5f, -0.3f, 0.2f},
                                     BulletHullPoint{-0.6f, 0.6f, -0.6f}})
        cubeAndInside.push_back(p);
    struct Row {
        const char* name;
        std::vector<BulletHullPoint> points;
        std::size_t vertices;  // 0: not known beforehand
        std::size_t faces;
    };
    const Row rows[] = {
        {"tetrahedron", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 4, 4},
        {"cube corners jittered", bulletHullCloud(1, 0, 1e-3f, cubeCorners), 8, 12},
        {"cube with points inside", bulletHullCloud(2, 0, 1e-3f, cubeAndInside), 8, 12},
        {"8 random", bulletHullCloud(3, 8, 0), 0, 0},
        {"20 random", bulletHullCloud(4, 20, 0), 0, 0},
        {"32 random", bulletHullCloud(5, 32, 0), 0, 0},
        {"32 nearly flat",
         bulletHullCloud(6, 32, 1e-4f,
                         [] {
                             std::vector<BulletHullPoint> flat;
                             for (int i = 0; i < 32; ++i)
                                 flat.push_back({std::cos(0.7f * i) * 3.0f,
                                                 std::sin(0.7f * i) * 3.0f,
                                                 (i % 2) ? 0.01f : -0.01f});
                             return flat;
                         }()),
         0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const z64test::CollisionHullSource hull = z64test::collisionHullFromPoints(row.points);
        ASSERT_FALSE(hull.triangles.empty());
        if (row.vertices != 0) {
            EXPECT_EQ(hull.vertices.size(), row.vertices);
            EXPECT_EQ(hull.triangles.size(), row.faces);
        }
        BulletHullPoint mean{0, 0, 0};
        for (const auto& p : row.points) {
            for (int k = 0; k < 3; ++k) mean[k] += p[k] / static_cast<float>(row.points.size());
        }
        std::map<std::pair<int, int>, int> edges;
        for (const auto& t : hull.triangles) {
            const auto& p0 = hull.vertices[t[0]];
            const BulletHullPoint n =
                bulletHullNormal(p0, hull.vertices[t[1]], hull.vertices[t[2]]);
            const double length = std::sqrt(bulletHullDot(n, {0, 0, 0}, n));
            ASSERT_GT(length, 0.0);
            EXPECT_LT(bulletHullDot(mean, p0, n) / length, -1e-3) << "faces the points' mean";
            for (const auto& p : row.points) EXPECT_LE(bulletHullDot(p, p0, n) / length, 1e-5);
            for (int k = 0; k < 3; ++k) ++edges[{t[k], t[(k + 1) % 3]}];
        }
        for (const auto& [edge, count] : edges) {
            EXPECT_EQ(count, 1);
            EXPECT_EQ(edges.count({edge.second, edge.first}), 1u) << "edge without its twin";
        }
        // Euler's formula for a closed triangulated hull, and every vertex one of the points.
        EXPECT_EQ(hull.vertices.size() + hull.triangles.size(), edges.size() / 2 + 2);
        for (const auto& v : hull.vertices)
            EXPECT_NE(std::find(row.points.begin(), row.points.end(), v), row.points.end());
        // The block loads as hull data.
        const auto peer = mgfx::bulletpeer::makeHullPeer(row.points);
        ASSERT_TRUE(peer);
        EXPECT_EQ(peer->data->faceCount(), hull.triangles.size());
    }
}

TEST(CollisionPairBulletHullWriter, HullOfTooFewTooManyOrFlatPointsIsEmpty) {
    const std::vector<BulletHullPoint> rows[] = {
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
        bulletHullCloud(7, 33, 0),
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0.3f, 0.4f, 0}},
        {},
    };
    for (const auto& points : rows) {
        const z64test::CollisionHullSource hull = z64test::collisionHullFromPoints(points);
        EXPECT_TRUE(hull.vertices.empty());
        EXPECT_TRUE(hull.triangles.empty());
    }
}

// --- pairs where the methods knowingly differ from Bullet, kept as fixtures ---

// A sphere of radius 0.0117 whose centre lies within 0.0011920929 of a box face: the centre
// counts as on the surface, and the direction runs from the box's centre to the sphere's
// instead of out of the face. The depth is still about the radius.
TEST(CollisionPairBulletFixture, SphereCentreOnTheSurfaceTakesTheCentreDirection) {
    using namespace mgfx::bulletpeer;
    const BulletPairCase c = bulletPairMake(Kind::Box, Kind::Sphere, 13151);
    ASSERT_TRUE(bulletPairSphereOnSurface(c));
    const Answer peer = gjkEpa(makeBody(c.a), makeBody(c.b));
    ASSERT_TRUE(peer.valid);
    Vector4 pa{0, 0, 0, 1};
    Vector4 pb{0, 0, 0, 1};
    Vector4 n{0, 0, 0, 0};
    ASSERT_TRUE(mgfx::penetrationBoxSphere(pa, pb, c.a.box, c.b.sphere, &n));
    const Vector4 out = sub3(c.b.sphere.centre, c.a.box.centre);
    EXPECT_GT(dot3(n, out) / length3(out), 0.9999f);
    EXPECT_GT(bulletPairAngle(n, peer.normal), 20.0f);
    EXPECT_NEAR(dot3(sub3(pa, pb), n), c.b.sphere.radius, 0.0011920929f * 1.7320508f);
}

// A point 0.00048 outside a box is inside by the box's containment margin: overlapping, not
// apart.
TEST(CollisionPairBulletFixture, PointWithinTheBoxMarginOverlaps) {
    using namespace mgfx::bulletpeer;
    const BulletPairCase c = bulletPairMake(Kind::Box, Kind::Sphere, 13039);
    ASSERT_EQ(c.b.sphere.radius, 0.0f);
    const Answer peer = gjkEpa(makeBody(c.a), makeBody(c.b));
    ASSERT_TRUE(peer.valid);
    EXPECT_GT(peer.distance, 0.0f);
    EXPECT_LT(peer.distance, 0.0011920929f);
    EXPECT_TRUE(mgfx::overlapBoxSphere(c.a.box, c.b.sphere));
    Vector4 pa{0, 0, 0, 1};
    Vector4 pb{0, 0, 0, 1};
    EXPECT_FALSE(mgfx::separationBoxSphere(pa, pb, c.a.box, c.b.sphere));
}

// Two triangles 0.25 apart whose crossing segment passes outside A's corner, where the two
// crossing points' edge counters differ: they are apart, and the closest points say so.
TEST(CollisionPairBulletFixture, CrossingSegmentOutsideACornerIsApart) {
    using namespace mgfx::bulletpeer;
    const BulletPairCase c = bulletPairMake(Kind::Triangle, Kind::Triangle, 21144);
    const Answer peer = gjkEpa(makeBody(c.a), makeBody(c.b));
    ASSERT_TRUE(peer.valid);
    EXPECT_GT(peer.distance, 0.2f);
    const BulletPairCrossing crossing = bulletPairCrossing(c.a.triangle, c.b.triangle);
    EXPECT_TRUE(crossing.counted);
    EXPECT_FALSE(crossing.crosses);
    EXPECT_FALSE(mgfx::overlapTriangleTriangle(c.a.triangle, c.b.triangle));
    Vector4 pa{0, 0, 0, 1};
    Vector4 pb{0, 0, 0, 1};
    ASSERT_TRUE(mgfx::separationTriangleTriangle(pa, pb, c.a.triangle, c.b.triangle));
    EXPECT_GE(length3(sub3(pa, pb)), peer.distance - 1e-4f);
}

// Triangles sharing their centroid: the penetration's axis is A's face normal with Bullet's
// depth, but the centroids cannot orient it.
TEST(CollisionPairBulletFixture, TrianglesOnOneCentroidLeaveTheNormalUnoriented) {
    using namespace mgfx::bulletpeer;
    const BulletPairCase c = bulletPairMake(Kind::Triangle, Kind::Triangle, 21550);
    ASSERT_TRUE(bulletPairTriangleOutsideMethod(c));
    const Answer peer = gjkEpa(makeBody(c.a), makeBody(c.b));
    ASSERT_TRUE(peer.valid);
    Vector4 pa{0, 0, 0, 1};
    Vector4 pb{0, 0, 0, 1};
    Vector4 n{0, 0, 0, 0};
    ASSERT_TRUE(mgfx::penetrationTriangleTriangle(pa, pb, c.a.triangle, c.b.triangle, &n));
    const Vector4 face = c.a.triangle.normal();
    EXPECT_GT(std::fabs(dot3(n, face)) / length3(face), 0.9999f);
    EXPECT_GT(std::fabs(dot3(n, peer.normal)), 0.9999f);
    EXPECT_NEAR(std::fabs(dot3(sub3(pa, pb), n)), -peer.distance, 1e-5f);
}

// Two triangles 0.00025 apart along B's face normal: the gap peaks on a ridge too narrow for
// the search alone, which falls short of it; with the separating axes as candidates it finds
// Bullet's distance, and our penetration agrees.
TEST(CollisionPairBulletFixture, SearchFindsTheGapOfFlatShapesAmongTheirAxes) {
    using namespace mgfx::bulletpeer;
    const BulletPairCase c = bulletPairMake(Kind::Triangle, Kind::Triangle, 21110);
    const Body ba = makeBody(c.a);
    const Body bb = makeBody(c.b);
    const Answer peer = gjkEpa(ba, bb);
    ASSERT_TRUE(peer.valid);
    EXPECT_GT(peer.distance, 0.0002f);
    EXPECT_LT(bruteSignedDistance(ba, bb), peer.distance - 1e-5f);
    const std::vector<btVector3> candidates = separatingCandidates(c.a, c.b);
    EXPECT_NEAR(bruteSignedDistance(ba, bb, nullptr, &candidates), peer.distance, 1e-5f);
    Vector4 pa{0, 0, 0, 1};
    Vector4 pb{0, 0, 0, 1};
    EXPECT_FALSE(mgfx::penetrationTriangleTriangle(pa, pb, c.a.triangle, c.b.triangle, nullptr));
}

// A point 0.010 from a hull 0.09 across: in the hull's data space the first support point and
// the centre difference have a cross product within 0.0011920929 on every axis, which the
// portal solver takes for the origin on their line, so the contact reports an overlap.
TEST(CollisionPairBulletFixture, SmallHullMeetsTheSolversCollinearRule) {
    using namespace mgfx::bulletpeer;
    const BulletPairCase c = bulletPairMake(Kind::Sphere, Kind::Hull, 28169);
    ASSERT_EQ(c.a.sphere.radius, 0.0f);
    const Answer peer = gjkEpa(makeBody(c.a), makeBody(c.b));
    ASSERT_TRUE(peer.valid);
    EXPECT_GT(peer.distance, 0.1f * c.size);
    EXPECT_FALSE(mgfx::overlapSphereConvex(c.a.sphere, c.b.hull));
    mgfx::SCollisionContactSet set;
    EXPECT_EQ(mgfx::contactSpherePolyhedron(set, c.a.sphere, c.b.hull), 1);
}
