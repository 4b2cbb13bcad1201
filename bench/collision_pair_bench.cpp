// Queries per second of the collision pair tests (overlap, separation, penetration) on seeded
// random pairs of every size ratio and orientation, beside Bullet's GJK and EPA
// (btGjkEpaSolver2), its closest-point detector (btGjkPairDetector) and, for two boxes, its box
// detector (btBoxBoxDetector) on the same pairs.
#include <BulletCollision/CollisionDispatch/btBoxBoxDetector.h>
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bench_pairs.h"
#include "gfx/collision/convex/collision_support_shape.h"
#include "gfx/collision/convex/polyhedron_pair.h"
#include "gfx/collision/pair/box_contact.h"
#include "gfx/collision/pair/box_cylinder.h"
#include "gfx/collision/pair/box_separation.h"
#include "gfx/collision/pair/box_triangle.h"
#include "gfx/collision/pair/capsule_pair.h"
#include "gfx/collision/pair/pair_bullet_test_support.h"
#include "gfx/collision/pair/sphere_pair.h"

namespace {

using mgfx::bulletpeer::Body;
using mgfx::bulletpeer::Kind;
using mgfx::bulletpeer::Shape;

// The runners step their index with a mask of kPairs - 1, which visits every pair only for a power
// of two: 255 + 1 = 256 and 256 & 255 = 0. With 200 the mask would be 199, which turns 8 into 0,
// and the runs would repeat the first eight pairs.
constexpr std::size_t kPairs = 256;  // a power of two

// Four parallel vectors: entry i of each describes the same pair. Our queries read a and b, the
// Bullet runners read bodyA and bodyB, so both sides meet the same geometry in the same order.
struct PairSet {
    std::vector<Shape> a, b;
    // Made ahead of the runs, so that the timed loops do not pay for building Bullet shapes and
    // transforms.
    std::vector<Body> bodyA, bodyB;
};

// The pairs of one kind: apart, touching, shallow and deep in equal parts.
const PairSet& pairSet(Kind ka, Kind kb, std::uint64_t firstSeed) {
    // The sets outlive the call because the benchmark library enters a benchmark function several
    // times while it looks for an iteration count, and the six runs of a kind share one set. Only
    // the first request for a seed pays for the building, and it does so before the timed loop
    // starts.
    static std::vector<std::pair<std::uint64_t, PairSet>> sets;
    // The seed alone is the key; the kinds are not compared. Two rows with different kinds must
    // therefore have different first seeds, or the second row would be handed the shapes of the
    // first.
    for (const auto& entry : sets)
        if (entry.first == firstSeed) return entry.second;
    PairSet set;
    // Pair i is drawn from seed firstSeed + i, so a set started at 4000 uses 4000 to 4255. The
    // rows below start at least 1000 apart, which keeps their seeds from running into one another.
    for (std::size_t i = 0; i < kPairs; ++i) {
        const mgfx::bulletpeer::BulletPairCase c =
            mgfx::bulletpeer::bulletPairMake(ka, kb, firstSeed + i);
        set.a.push_back(c.a);
        set.b.push_back(c.b);
        // The bodies come from the very records stored above, not from a second draw, so Bullet is
        // asked about the same two shapes.
        set.bodyA.push_back(mgfx::bulletpeer::makeBody(c.a));
        set.bodyB.push_back(mgfx::bulletpeer::makeBody(c.b));
    }
    // Growing the vector can move the sets already in it. A reference handed out earlier holds
    // only until a call with a new seed; the runs keep to this by asking for one set, before their
    // loop, and for no other while it is in use.
    sets.emplace_back(firstSeed, std::move(set));
    return sets.back().second;
}

// The query is a template parameter rather than a function pointer, so the lambda from the macro
// can be inlined into the loop and no indirect call is added to the time of each query.
template <typename Query>
void runOurs(benchmark::State& state, const PairSet& set, Query query) {
    // Starts at 0 on every entry, so each measurement begins with the same pair, whatever number
    // of iterations the library picks.
    std::size_t i = 0;
    for (auto _ : state) {
        // The result is otherwise unused. Without DoNotOptimize the compiler could drop an inlined
        // query whose answer nobody reads, and the loop would time nothing.
        benchmark::DoNotOptimize(query(set.a[i], set.b[i]));
        i = (i + 1) & (kPairs - 1);
    }
    // One iteration is one query, so the items per second in the report are queries per second and
    // compare directly with the Bullet runners, which count the same way.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

// Stands beside our overlap queries. It goes further than a yes or no: for shapes that are apart,
// GJK also yields their distance and witness points, and the return value tells whether they were
// found apart.
void runBulletDistance(benchmark::State& state, const PairSet& set) {
    std::size_t i = 0;
    // One result record serves all iterations, so setting it up is not part of the timed work.
    btGjkEpaSolver2::sResults r;
    for (auto _ : state) {
        const Body& a = set.bodyA[i];
        const Body& b = set.bodyB[i];
        // The fifth argument is the first search direction for GJK, here from the origin of a to
        // the origin of b. It depends on the pair alone and carries nothing over from the query
        // before, so each query starts cold.
        benchmark::DoNotOptimize(
            btGjkEpaSolver2::Distance(a.shape.get(), a.transform, b.shape.get(), b.transform,
                                      b.transform.getOrigin() - a.transform.getOrigin(), r));
        benchmark::DoNotOptimize(r.distance);
        i = (i + 1) & (kPairs - 1);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

// Stands beside our penetration queries. GJK runs first and EPA follows only when it finds the
// shapes overlapping, so the pairs of the set that are apart cost less than the deep ones. The
// mean over all pairs is what the run reports.
void runBulletPenetration(benchmark::State& state, const PairSet& set) {
    std::size_t i = 0;
    btGjkEpaSolver2::sResults r;
    for (auto _ : state) {
        const Body& a = set.bodyA[i];
        const Body& b = set.bodyB[i];
        // The closing true asks for the shapes' collision margins to be included. A capsule needs
        // that, since its core in Bullet is a segment and its radius is the margin.
        benchmark::DoNotOptimize(btGjkEpaSolver2::Penetration(
            a.shape.get(), a.transform, b.shape.get(), b.transform,
            b.transform.getOrigin() - a.transform.getOrigin(), r, true));
        benchmark::DoNotOptimize(r.distance);
        i = (i + 1) & (kPairs - 1);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

// Stands beside our separation queries, as both produce closest points. The work is in the shared
// helper pairDetector, so whatever it sets up for a call is part of the time measured here.
void runBulletPairDetector(benchmark::State& state, const PairSet& set) {
    std::size_t i = 0;
    for (auto _ : state) {
        // Only the distance is kept alive here; the rest of the helper's result is dropped at the
        // end of the statement.
        benchmark::DoNotOptimize(
            mgfx::bulletpeer::pairDetector(set.bodyA[i], set.bodyB[i]).distance);
        i = (i + 1) & (kPairs - 1);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

// Both shapes of each pair must be btBoxShape, because the casts below are not checked at run
// time. The one caller passes a Box and Box set, which meets this.
void runBulletBoxBox(benchmark::State& state, const PairSet& set) {
    std::size_t i = 0;
    for (auto _ : state) {
        const Body& a = set.bodyA[i];
        const Body& b = set.bodyB[i];
        // The detector is built anew for each pair because it takes its two shapes in the
        // constructor. It stores little more than the two pointers, so this adds next to nothing
        // to the time.
        btBoxBoxDetector detector(static_cast<const btBoxShape*>(a.shape.get()),
                                  static_cast<const btBoxShape*>(b.shape.get()));
        // The distance limit keeps the large default of the input type, so no pair is turned away
        // for lying too far apart.
        btDiscreteCollisionDetectorInterface::ClosestPointInput input;
        input.m_transformA = a.transform;
        input.m_transformB = b.transform;
        // A collector keeps the deepest point reported to it, so it has to be fresh for each pair;
        // a reused one would hold on to the depth of an earlier pair. When the boxes are apart the
        // detector reports no point and m_distance stays at its large starting value.
        btPointCollector out;
        // The last argument is the debug drawer; null means that nothing is drawn.
        detector.getClosestPoints(input, out, nullptr);
        benchmark::DoNotOptimize(out.m_distance);
        i = (i + 1) & (kPairs - 1);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

}  // namespace

// Six runs per kind: our overlap, separation and penetration; Bullet's distance, closest points
// and penetration.
#define COLLISION_PAIR_BENCH(Name, kindA, kindB, recordA, recordB, seed, overlapFn, separationFn, \
                             penetrationFn)                                                       \
    void BM_##Name##Overlap(benchmark::State& state) {                                            \
        runOurs(state, pairSet(kindA, kindB, seed),                                               \
                [](const Shape& a, const Shape& b) { return overlapFn(a.recordA, b.recordB); });  \
    }                                                                                             \
    void BM_##Name##Separation(benchmark::State& state) {                                         \
        runOurs(state, pairSet(kindA, kindB, seed), [](const Shape& a, const Shape& b) {          \
            Vector4 pa, pb;                                                                       \
            const bool apart = separationFn(pa, pb, a.recordA, b.recordB);                        \
            benchmark::DoNotOptimize(pa);                                                         \
            benchmark::DoNotOptimize(pb);                                                         \
            return apart;                                                                         \
        });                                                                                       \
    }                                                                                             \
    void BM_##Name##Penetration(benchmark::State& state) {                                        \
        runOurs(state, pairSet(kindA, kindB, seed), [](const Shape& a, const Shape& b) {          \
            Vector4 pa, pb, n;                                                                    \
            const bool deep = penetrationFn(pa, pb, a.recordA, b.recordB, &n);                    \
            benchmark::DoNotOptimize(pa);                                                         \
            benchmark::DoNotOptimize(n);                                                          \
            return deep;                                                                          \
        });                                                                                       \
    }                                                                                             \
    void BM_##Name##BulletDistance(benchmark::State& state) {                                     \
        runBulletDistance(state, pairSet(kindA, kindB, seed));                                    \
    }                                                                                             \
    void BM_##Name##BulletPairDetector(benchmark::State& state) {                                 \
        runBulletPairDetector(state, pairSet(kindA, kindB, seed));                                \
    }                                                                                             \
    void BM_##Name##BulletPenetration(benchmark::State& state) {                                  \
        runBulletPenetration(state, pairSet(kindA, kindB, seed));                                 \
    }                                                                                             \
    BENCHMARK(BM_##Name##Overlap);                                                                \
    BENCHMARK(BM_##Name##Separation);                                                             \
    BENCHMARK(BM_##Name##Penetration);                                                            \
    BENCHMARK(BM_##Name##BulletDistance);                                                         \
    BENCHMARK(BM_##Name##BulletPairDetector);                                                     \
    BENCHMARK(BM_##Name##BulletPenetration)

// The macro pastes the first argument into six function names, so this row makes
// BM_CylinderCylinderOverlap and five more, which must be unique in the program. The lower-case
// arguments are member names of Shape: the queries here receive a.cylinder and b.cylinder. The
// number is the set's first seed and its cache key.
COLLISION_PAIR_BENCH(CylinderCylinder, Kind::Cylinder, Kind::Cylinder, cylinder, cylinder, 4000,
                     mgfx::overlapCylinderCylinder, mgfx::separationCylinderCylinder,
                     mgfx::penetrationCylinderCylinder);
// The kind, the member and the place in the query's name have to agree on each side. A is the
// cylinder in all three here, so a.cylinder goes to the first shape parameter and b.capsule to the
// second.
COLLISION_PAIR_BENCH(CylinderCapsule, Kind::Cylinder, Kind::Capsule, cylinder, capsule, 5000,
                     mgfx::overlapCylinderCapsule, mgfx::separationCylinderCapsule,
                     mgfx::penetrationCylinderCapsule);
COLLISION_PAIR_BENCH(CylinderSegment, Kind::Cylinder, Kind::Segment, cylinder, segment, 6000,
                     mgfx::overlapCylinderSegment, mgfx::separationCylinderSegment,
                     mgfx::penetrationCylinderSegment);
// The triangle comes first because the queries take it first. Swapping the kinds alone would leave
// the lambdas reading the triangle member of a shape made as a cylinder.
COLLISION_PAIR_BENCH(TriangleCylinder, Kind::Triangle, Kind::Cylinder, triangle, cylinder, 7000,
                     mgfx::overlapTriangleCylinder, mgfx::separationTriangleCylinder,
                     mgfx::penetrationTriangleCylinder);
COLLISION_PAIR_BENCH(CapsuleCapsule, Kind::Capsule, Kind::Capsule, capsule, capsule, 9000,
                     mgfx::overlapCapsuleCapsule, mgfx::separationCapsuleCapsule,
                     mgfx::penetrationCapsuleCapsule);
COLLISION_PAIR_BENCH(BoxCapsule, Kind::Box, Kind::Capsule, box, capsule, 10000,
                     mgfx::overlapBoxCapsule, mgfx::separationBoxCapsule,
                     mgfx::penetrationBoxCapsule);
// The axis-aligned box has a kind and a member of its own, apart from Box, so that the run reaches
// the queries written for it. The Bullet side has no such split in these runners: it gets a convex
// shape and a transform as for any other kind.
COLLISION_PAIR_BENCH(AABBCapsule, Kind::AABB, Kind::Capsule, aabb, capsule, 11000,
                     mgfx::overlapAABBCapsule, mgfx::separationAABBCapsule,
                     mgfx::penetrationAABBCapsule);
COLLISION_PAIR_BENCH(TriangleCapsule, Kind::Triangle, Kind::Capsule, triangle, capsule, 12000,
                     mgfx::overlapTriangleCapsule, mgfx::separationTriangleCapsule,
                     mgfx::penetrationTriangleCapsule);
// The seeds need not rise down the list. 3000 is as good as any value, as long as no other row of
// different kinds starts with it.
COLLISION_PAIR_BENCH(BoxCylinder, Kind::Box, Kind::Cylinder, box, cylinder, 3000,
                     mgfx::overlapBoxCylinder, mgfx::separationBoxCylinder,
                     mgfx::penetrationBoxCylinder);
COLLISION_PAIR_BENCH(SphereBox, Kind::Sphere, Kind::Box, sphere, box, 13000, mgfx::overlapSphereBox,
                     mgfx::separationSphereBox, mgfx::penetrationSphereBox);
COLLISION_PAIR_BENCH(BoxTriangle, Kind::Box, Kind::Triangle, box, triangle, 14000,
                     mgfx::overlapBoxTriangle, mgfx::separationBoxTriangle,
                     mgfx::penetrationBoxTriangle);
// Hulls: ours in the hull's own space, Bullet's btConvexHullShape over the same points.
COLLISION_PAIR_BENCH(BoxHull, Kind::Box, Kind::Hull, box, hull, 15000, mgfx::overlapBoxPolyhedron,
                     mgfx::closestPointsBoxPolyhedron, mgfx::penetrationBoxPolyhedron);
// In the hull rows a closestPoints function fills the separation slot, here and in the rows for
// boxes, cylinders, triangles and hull pairs. It fits because it is called with the same
// arguments, two output points and then the two shapes, and its result converts to bool.
COLLISION_PAIR_BENCH(CapsuleHull, Kind::Capsule, Kind::Hull, capsule, hull, 16000,
                     mgfx::overlapCapsulePolyhedron, mgfx::closestPointsCapsulePolyhedron,
                     mgfx::penetrationCapsulePolyhedron);
COLLISION_PAIR_BENCH(CylinderHull, Kind::Cylinder, Kind::Hull, cylinder, hull, 17000,
                     mgfx::overlapCylinderPolyhedron, mgfx::closestPointsCylinderPolyhedron,
                     mgfx::penetrationCylinderPolyhedron);
// The sphere row uses the Sphere and Convex queries instead of a Polyhedron set, with the same
// hull member as the rows around it. The run is still called Separation, as the name comes from
// the macro and not from the function.
COLLISION_PAIR_BENCH(SphereHull, Kind::Sphere, Kind::Hull, sphere, hull, 18000,
                     mgfx::overlapSphereConvex, mgfx::separationSphereConvex,
                     mgfx::penetrationSphereConvex);
COLLISION_PAIR_BENCH(TriangleHull, Kind::Triangle, Kind::Hull, triangle, hull, 19000,
                     mgfx::overlapTrianglePolyhedron, mgfx::closestPointsTrianglePolyhedron,
                     mgfx::penetrationTrianglePolyhedron);
// Both sides read the member hull, but from different records: a.hull and b.hull are the two
// shapes of one drawn pair.
COLLISION_PAIR_BENCH(HullHull, Kind::Hull, Kind::Hull, hull, hull, 20000,
                     mgfx::overlapPolyhedronPolyhedron, mgfx::closestPointsPolyhedronPolyhedron,
                     mgfx::penetrationPolyhedronPolyhedron);
// Seed 1000 is used again by BM_BoxBoxBulletBoxDetector at the end of the file. Change both
// together, or the box detector would be timed on other pairs than the queries it is set beside.
COLLISION_PAIR_BENCH(BoxBox, Kind::Box, Kind::Box, box, box, 1000, mgfx::overlapBoxBox,
                     mgfx::separationBoxBox, mgfx::penetrationBoxBox);
COLLISION_PAIR_BENCH(BoxAABB, Kind::Box, Kind::AABB, box, aabb, 2000, mgfx::overlapBoxAABB,
                     mgfx::separationBoxAABB, mgfx::penetrationBoxAABB);

// Each of our queries beside its Bullet counterpart.
Z64_BENCH_PAIR("cylinder-cylinder overlap vs btGjkEpaSolver2::Distance",
               "BM_CylinderCylinderOverlap", "BM_CylinderCylinderBulletDistance");
// Each name has to match a registered benchmark letter for letter. BENCHMARK registers under the
// function's name, so these are the names the macro pasted together: BM_, the row's first argument
// and the run's suffix.
Z64_BENCH_PAIR("cylinder-cylinder separation vs btGjkPairDetector", "BM_CylinderCylinderSeparation",
               "BM_CylinderCylinderBulletPairDetector");
// Penetration is set beside Penetration because both go on to a depth and a direction for
// overlapping shapes, where the overlap test can stop at the answer.
Z64_BENCH_PAIR("cylinder-cylinder penetration vs btGjkEpaSolver2::Penetration",
               "BM_CylinderCylinderPenetration", "BM_CylinderCylinderBulletPenetration");
Z64_BENCH_PAIR("cylinder-capsule overlap vs btGjkEpaSolver2::Distance", "BM_CylinderCapsuleOverlap",
               "BM_CylinderCapsuleBulletDistance");
Z64_BENCH_PAIR("cylinder-capsule separation vs btGjkPairDetector", "BM_CylinderCapsuleSeparation",
               "BM_CylinderCapsuleBulletPairDetector");
Z64_BENCH_PAIR("cylinder-capsule penetration vs btGjkEpaSolver2::Penetration",
               "BM_CylinderCapsulePenetration", "BM_CylinderCapsuleBulletPenetration");
Z64_BENCH_PAIR("cylinder-segment overlap vs btGjkEpaSolver2::Distance", "BM_CylinderSegmentOverlap",
               "BM_CylinderSegmentBulletDistance");
Z64_BENCH_PAIR("cylinder-segment separation vs btGjkPairDetector", "BM_CylinderSegmentSeparation",
               "BM_CylinderSegmentBulletPairDetector");
Z64_BENCH_PAIR("cylinder-segment penetration vs btGjkEpaSolver2::Penetration",
               "BM_CylinderSegmentPenetration", "BM_CylinderSegmentBulletPenetration");
// The order of the shapes in the names follows the row, triangle before cylinder. A name such as
// BM_CylinderTriangleOverlap is not registered by this file.
Z64_BENCH_PAIR("triangle-cylinder overlap vs btGjkEpaSolver2::Distance",
               "BM_TriangleCylinderOverlap", "BM_TriangleCylinderBulletDistance");
Z64_BENCH_PAIR("triangle-cylinder separation vs btGjkPairDetector", "BM_TriangleCylinderSeparation",
               "BM_TriangleCylinderBulletPairDetector");
Z64_BENCH_PAIR("triangle-cylinder penetration vs btGjkEpaSolver2::Penetration",
               "BM_TriangleCylinderPenetration", "BM_TriangleCylinderBulletPenetration");
Z64_BENCH_PAIR("capsule-capsule overlap vs btGjkEpaSolver2::Distance", "BM_CapsuleCapsuleOverlap",
               "BM_CapsuleCapsuleBulletDistance");
Z64_BENCH_PAIR("capsule-capsule separation vs btGjkPairDetector", "BM_CapsuleCapsuleSeparation",
               "BM_CapsuleCapsuleBulletPairDetector");
Z64_BENCH_PAIR("capsule-capsule penetration vs btGjkEpaSolver2::Penetration",
               "BM_CapsuleCapsulePenetration", "BM_CapsuleCapsuleBulletPenetration");
Z64_BENCH_PAIR("box-capsule overlap vs btGjkEpaSolver2::Distance", "BM_BoxCapsuleOverlap",
               "BM_BoxCapsuleBulletDistance");
Z64_BENCH_PAIR("box-capsule separation vs btGjkPairDetector", "BM_BoxCapsuleSeparation",
               "BM_BoxCapsuleBulletPairDetector");
Z64_BENCH_PAIR("box-capsule penetration vs btGjkEpaSolver2::Penetration",
               "BM_BoxCapsulePenetration", "BM_BoxCapsuleBulletPenetration");
Z64_BENCH_PAIR("aabb-capsule overlap vs btGjkEpaSolver2::Distance", "BM_AABBCapsuleOverlap",
               "BM_AABBCapsuleBulletDistance");
Z64_BENCH_PAIR("aabb-capsule separation vs btGjkPairDetector", "BM_AABBCapsuleSeparation",
               "BM_AABBCapsuleBulletPairDetector");
Z64_BENCH_PAIR("aabb-capsule penetration vs btGjkEpaSolver2::Penetration",
               "BM_AABBCapsulePenetration", "BM_AABBCapsuleBulletPenetration");
Z64_BENCH_PAIR("triangle-capsule overlap vs btGjkEpaSolver2::Distance", "BM_TriangleCapsuleOverlap",
               "BM_TriangleCapsuleBulletDistance");
Z64_BENCH_PAIR("triangle-capsule separation vs btGjkPairDetector", "BM_TriangleCapsuleSeparation",
               "BM_TriangleCapsuleBulletPairDetector");
Z64_BENCH_PAIR("triangle-capsule penetration vs btGjkEpaSolver2::Penetration",
               "BM_TriangleCapsulePenetration", "BM_TriangleCapsuleBulletPenetration");
Z64_BENCH_PAIR("box-cylinder overlap vs btGjkEpaSolver2::Distance", "BM_BoxCylinderOverlap",
               "BM_BoxCylinderBulletDistance");
Z64_BENCH_PAIR("box-cylinder separation vs btGjkPairDetector", "BM_BoxCylinderSeparation",
               "BM_BoxCylinderBulletPairDetector");
Z64_BENCH_PAIR("box-cylinder penetration vs btGjkEpaSolver2::Penetration",
               "BM_BoxCylinderPenetration", "BM_BoxCylinderBulletPenetration");
Z64_BENCH_PAIR("sphere-box overlap vs btGjkEpaSolver2::Distance", "BM_SphereBoxOverlap",
               "BM_SphereBoxBulletDistance");
Z64_BENCH_PAIR("sphere-box separation vs btGjkPairDetector", "BM_SphereBoxSeparation",
               "BM_SphereBoxBulletPairDetector");
Z64_BENCH_PAIR("sphere-box penetration vs btGjkEpaSolver2::Penetration", "BM_SphereBoxPenetration",
               "BM_SphereBoxBulletPenetration");
Z64_BENCH_PAIR("box-triangle overlap vs btGjkEpaSolver2::Distance", "BM_BoxTriangleOverlap",
               "BM_BoxTriangleBulletDistance");
Z64_BENCH_PAIR("box-triangle separation vs btGjkPairDetector", "BM_BoxTriangleSeparation",
               "BM_BoxTriangleBulletPairDetector");
Z64_BENCH_PAIR("box-triangle penetration vs btGjkEpaSolver2::Penetration",
               "BM_BoxTrianglePenetration", "BM_BoxTriangleBulletPenetration");
Z64_BENCH_PAIR("box-hull overlap vs btGjkEpaSolver2::Distance", "BM_BoxHullOverlap",
               "BM_BoxHullBulletDistance");
// The run is named Separation for the hulls as well, although closestPointsBoxPolyhedron does the
// work.
Z64_BENCH_PAIR("box-hull separation vs btGjkPairDetector", "BM_BoxHullSeparation",
               "BM_BoxHullBulletPairDetector");
Z64_BENCH_PAIR("box-hull penetration vs btGjkEpaSolver2::Penetration", "BM_BoxHullPenetration",
               "BM_BoxHullBulletPenetration");
Z64_BENCH_PAIR("capsule-hull overlap vs btGjkEpaSolver2::Distance", "BM_CapsuleHullOverlap",
               "BM_CapsuleHullBulletDistance");
Z64_BENCH_PAIR("capsule-hull separation vs btGjkPairDetector", "BM_CapsuleHullSeparation",
               "BM_CapsuleHullBulletPairDetector");
Z64_BENCH_PAIR("capsule-hull penetration vs btGjkEpaSolver2::Penetration",
               "BM_CapsuleHullPenetration", "BM_CapsuleHullBulletPenetration");
Z64_BENCH_PAIR("cylinder-hull overlap vs btGjkEpaSolver2::Distance", "BM_CylinderHullOverlap",
               "BM_CylinderHullBulletDistance");
Z64_BENCH_PAIR("cylinder-hull separation vs btGjkPairDetector", "BM_CylinderHullSeparation",
               "BM_CylinderHullBulletPairDetector");
Z64_BENCH_PAIR("cylinder-hull penetration vs btGjkEpaSolver2::Penetration",
               "BM_CylinderHullPenetration", "BM_CylinderHullBulletPenetration");
Z64_BENCH_PAIR("sphere-hull overlap vs btGjkEpaSolver2::Distance", "BM_SphereHullOverlap",
               "BM_SphereHullBulletDistance");
Z64_BENCH_PAIR("sphere-hull separation vs btGjkPairDetector", "BM_SphereHullSeparation",
               "BM_SphereHullBulletPairDetector");
Z64_BENCH_PAIR("sphere-hull penetration vs btGjkEpaSolver2::Penetration",
               "BM_SphereHullPenetration", "BM_SphereHullBulletPenetration");
Z64_BENCH_PAIR("triangle-hull overlap vs btGjkEpaSolver2::Distance", "BM_TriangleHullOverlap",
               "BM_TriangleHullBulletDistance");
Z64_BENCH_PAIR("triangle-hull separation vs btGjkPairDetector", "BM_TriangleHullSeparation",
               "BM_TriangleHullBulletPairDetector");
Z64_BENCH_PAIR("triangle-hull penetration vs btGjkEpaSolver2::Penetration",
               "BM_TriangleHullPenetration", "BM_TriangleHullBulletPenetration");
Z64_BENCH_PAIR("hull-hull overlap vs btGjkEpaSolver2::Distance", "BM_HullHullOverlap",
               "BM_HullHullBulletDistance");
Z64_BENCH_PAIR("hull-hull separation vs btGjkPairDetector", "BM_HullHullSeparation",
               "BM_HullHullBulletPairDetector");
Z64_BENCH_PAIR("hull-hull penetration vs btGjkEpaSolver2::Penetration", "BM_HullHullPenetration",
               "BM_HullHullBulletPenetration");
// The first of two comparisons for box overlap. The general solver is the rival here; the box
// detector follows at the end of the file.
Z64_BENCH_PAIR("box-box overlap vs btGjkEpaSolver2::Distance", "BM_BoxBoxOverlap",
               "BM_BoxBoxBulletDistance");
Z64_BENCH_PAIR("box-box separation vs btGjkPairDetector", "BM_BoxBoxSeparation",
               "BM_BoxBoxBulletPairDetector");
Z64_BENCH_PAIR("box-box penetration vs btGjkEpaSolver2::Penetration", "BM_BoxBoxPenetration",
               "BM_BoxBoxBulletPenetration");
Z64_BENCH_PAIR("box-aabb overlap vs btGjkEpaSolver2::Distance", "BM_BoxAABBOverlap",
               "BM_BoxAABBBulletDistance");
Z64_BENCH_PAIR("box-aabb separation vs btGjkPairDetector", "BM_BoxAABBSeparation",
               "BM_BoxAABBBulletPairDetector");
Z64_BENCH_PAIR("box-aabb penetration vs btGjkEpaSolver2::Penetration", "BM_BoxAABBPenetration",
               "BM_BoxAABBBulletPenetration");

// Written by hand because only two boxes can go through btBoxBoxDetector; the six runs of the
// macro have to work for every kind.
void BM_BoxBoxBulletBoxDetector(benchmark::State& state) {
    runBulletBoxBox(state, pairSet(Kind::Box, Kind::Box, 1000));
}
BENCHMARK(BM_BoxBoxBulletBoxDetector);
// One detector run serves as the rival of two of our queries. A single call settles whether the
// boxes touch and, if they do, gives contact points with their depth, so there is no separate
// overlap run to compare with.
Z64_BENCH_PAIR("box-box overlap vs btBoxBoxDetector", "BM_BoxBoxOverlap",
               "BM_BoxBoxBulletBoxDetector");
Z64_BENCH_PAIR("box-box penetration vs btBoxBoxDetector", "BM_BoxBoxPenetration",
               "BM_BoxBoxBulletBoxDetector");
