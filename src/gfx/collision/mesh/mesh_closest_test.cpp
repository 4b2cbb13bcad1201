// Tests of the mesh closest-point and overlap queries: brute force over every triangle on
// random soups of every shape under plain, flipped, turned and scaled instances, the order of
// equal distances, the early stop at the first touching triangle and the forwarders.
#include "gfx/collision/mesh/mesh_closest.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "gfx/collision/collision_test_expect.h"
#include "gfx/collision/convex/collision_convex.h"
#include "gfx/collision/convex/collision_hull_test_support.h"
#include "gfx/collision/mesh/collision_mesh_data.h"
#include "gfx/collision/mesh/collision_mesh_instance.h"
#include "gfx/collision/mesh/collision_mesh_test_support.h"
#include "gfx/collision/mesh/mesh_overlap.h"
#include "gfx/collision/mesh/mesh_query.h"
#include "testing/collision_hull_writer.h"
#include "testing/collision_mesh_writer.h"

namespace mgfx {
namespace {

// ---------------------------------------------------------------- placements and shapes

enum class MeshClosestPlace { kPlain, kFlipped, kTurned, kScaled };
constexpr MeshClosestPlace kMeshClosestPlaces[] = {
    MeshClosestPlace::kPlain, MeshClosestPlace::kFlipped, MeshClosestPlace::kTurned,
    MeshClosestPlace::kScaled};

const char* meshClosestPlaceName(MeshClosestPlace place) {
    switch (place) {
        case MeshClosestPlace::kPlain:
            return "plain";
        case MeshClosestPlace::kFlipped:
            return "flipped";
        case MeshClosestPlace::kTurned:
            return "turned";
        case MeshClosestPlace::kScaled:
            return "scaled";
    }
    return "?";
}

float meshClosestPlaceScale(MeshClosestPlace place) {
    return place == MeshClosestPlace::kScaled ? 2.5f : 1.0f;
}

// Turned and scaled instances are also moved off the origin; flipped is turned too.
SCollisionMeshInstance meshClosestPlaced(const CollisionTestMesh& mesh, MeshClosestPlace place) {
    SCollisionMeshInstance inst = mesh.instance(place == MeshClosestPlace::kFlipped);
    if (place == MeshClosestPlace::kPlain) return inst;
    const float s = meshClosestPlaceScale(place);
    inst.matrix = matrixRotationXYZ(0.7f, -1.1f, 0.4f);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) inst.matrix(r, c) *= s;
    }
    inst.matrix(3, 0) = 3.0f;
    inst.matrix(3, 1) = -2.0f;
    inst.matrix(3, 2) = 5.0f;
    inst.scale = s;
    return inst;
}

using MeshClosestRandom = std::mt19937;

float meshClosestUniform(MeshClosestRandom& random, float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(random);
}

Vector4 meshClosestUnit(MeshClosestRandom& random) {
    for (;;) {
        const Vector4 v{meshClosestUniform(random, -1, 1), meshClosestUniform(random, -1, 1),
                        meshClosestUniform(random, -1, 1), 0.0f};
        const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        if (length > 0.1f && length <= 1.0f) return {v.x / length, v.y / length, v.z / length, 0};
    }
}

Vector4 meshClosestQuaternion(MeshClosestRandom& random) {
    const Vector4 axis = meshClosestUnit(random);
    const float half = meshClosestUniform(random, 0.0f, 3.14159265f);
    const float s = std::sin(half);
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
}

// Everything a random shape needs: where the soup lies in the world and the hull to place.
struct MeshClosestShapeMaker {
    const SCollisionMeshInstance* instance = nullptr;
    float scale = 1.0f;
    const CollisionTestHull* hull = nullptr;
    MeshClosestRandom random{1};
    bool nearTriangle = false;

    // A point in the world, w 0: every other one anywhere in the soup's region (mesh frame
    // [-6, 6]^3), the others near a random point of a random triangle, where the shapes graze
    // or cut the triangles.
    Vector4 point() {
        Vector4 local{meshClosestUniform(random, -6, 6), meshClosestUniform(random, -6, 6),
                      meshClosestUniform(random, -6, 6), 1.0f};
        nearTriangle = !nearTriangle;
        if (nearTriangle) {
            const CCollisionMeshData& data = *instance->meshData;
            const std::uint32_t t =
                std::uniform_int_distribution<std::uint32_t>(0, data.triangleCount() - 1)(random);
            const std::uint16_t* index = data.triangleIndices(t);
            float u = meshClosestUniform(random, 0, 1);
            float v = meshClosestUniform(random, 0, 1);
            if (u + v > 1.0f) {
                u = 1.0f - u;
                v = 1.0f - v;
            }
            const Vector4& a = data.vertices()[index[0]];
            const Vector4& b = data.vertices()[index[1]];
            const Vector4& c = data.vertices()[index[2]];
            local = {
                a.x + u * (b.x - a.x) + v * (c.x - a.x) + meshClosestUniform(random, -0.5f, 0.5f),
                a.y + u * (b.y - a.y) + v * (c.y - a.y) + meshClosestUniform(random, -0.5f, 0.5f),
                a.z + u * (b.z - a.z) + v * (c.z - a.z) + meshClosestUniform(random, -0.5f, 0.5f),
                1.0f};
        }
        Vector4 p = instance->matrix.transform(local);
        p.w = 0.0f;
        return p;
    }
    float length(float lo, float hi) { return scale * meshClosestUniform(random, lo, hi); }
    Vector4 near(const Vector4& p, float reach) {
        const Vector4 d = meshClosestUnit(random);
        const float r = length(0.2f, reach);
        return {p.x + d.x * r, p.y + d.y * r, p.z + d.z * r, 0.0f};
    }

    void make(SCollisionBox& out) {
        out.setFromRotation(point(), meshClosestQuaternion(random),
                            {length(0.1f, 1.0f), length(0.1f, 1.0f), length(0.1f, 1.0f), 0});
    }
    void make(SCollisionAABB& out) {
        const Vector4 c = point();
        const Vector4 h{length(0.1f, 1.0f), length(0.1f, 1.0f), length(0.1f, 1.0f), 0};
        out.set({c.x + h.x, c.y + h.y, c.z + h.z, 0}, {c.x - h.x, c.y - h.y, c.z - h.z, 0});
    }
    void make(SCollisionCapsule& out) {
        out.set(point(), meshClosestUnit(random), length(0.1f, 1.0f), length(0.05f, 0.6f));
    }
    void make(SCollisionCylinder& out) {
        out.set(point(), meshClosestUnit(random), length(0.1f, 1.0f), length(0.05f, 0.6f));
    }
    void make(SCollisionConvex& out) {
        const Vector4 q = meshClosestQuaternion(random);
        Matrix4 m;
        rotationMatrixFromQuaternion(m.data(), &q.x);
        const float s = length(0.4f, 1.6f);
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) m(r, c) *= s;
        }
        const Vector4 c = point();
        m(3, 0) = c.x;
        m(3, 1) = c.y;
        m(3, 2) = c.z;
        out = hull->placed(m, s);
        out.computeBounds(out.worldBounds);
    }
    void make(SCollisionSegment& out) {
        const Vector4 c = point();
        const Vector4 d = meshClosestUnit(random);
        const float r = length(0.1f, 2.0f);
        out.p0 = {c.x - d.x * r, c.y - d.y * r, c.z - d.z * r, 0.0f};
        out.p1 = {c.x + d.x * r, c.y + d.y * r, c.z + d.z * r, 0.0f};
    }
    void make(SCollisionSphere& out) {
        out.centre = point();
        out.radius = length(0.1f, 1.0f);
    }
    void make(SCollisionTriangle& out) {
        for (;;) {
            const Vector4 a = point();
            const Vector4 b = near(a, 1.5f);
            const Vector4 c = near(a, 1.5f);
            if (!SCollisionTriangle::isValidTriangle(a, b, c)) continue;
            out.setFromPoints(a, b, c);
            return;
        }
    }
};

// ---------------------------------------------------------------- brute force

float meshClosestDistanceSquared(const Vector4& a, const Vector4& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// Every leaf's triangles through the same per-triangle routines, in no search order. The
// overlap walk tests the bounds of every inner node it enters (the root included) and of no
// leaf; the closest-point descent always opens a leaf whose own bounds the shape reaches and may
// open others. Some per-triangle routines are approximations that can call an apart triangle
// overlapping (the triangle pair's fast crossing test), so the closest-point oracle keeps what
// the descent must meet and what it may meet.
struct MeshClosestPair {
    float distanceSquared;  // mesh frame
    Vector4 onShape;        // world
    Vector4 onMesh;
};
struct MeshClosestOracle {
    // The closest-point routine finds an overlap in a leaf whose bounds the shape reaches / in
    // any leaf.
    bool overlapMust = false;
    bool overlapMay = false;
    float best = 3.4028235e38f;
    std::vector<MeshClosestPair> pairs;  // every triangle found apart
    // The overlap routine finds an overlap in a leaf whose inner ancestors all pass the node
    // test.
    bool touches = false;
};

template <class World>
MeshClosestOracle meshClosestBruteForce(const World& world, const SCollisionMeshInstance& inst,
                                        bool closest) {
    const SMeshQueryFrame frame(inst);
    const auto shape = frame.toMesh(world);
    const CCollisionMeshData& data = *inst.meshData;
    const bool flip = inst.flipWinding != 0;
    MeshClosestOracle oracle;
    struct Entry {
        const SCollisionMeshNode* node;
        bool ancestorsPass;
    };
    std::vector<Entry> nodes{{data.rootNode(), true}};
    while (!nodes.empty()) {
        const Entry entry = nodes.back();
        nodes.pop_back();
        const SCollisionMeshNode& node = *entry.node;
        if (!node.isLeaf()) {
            const bool pass = entry.ancestorsPass && meshNodeOverlap(shape, node.bounds);
            for (std::uint32_t i = 0; i < node.childCount; ++i)
                nodes.push_back({node.child(i), pass});
            continue;
        }
        Vector4 onShape{0, 0, 0, 0};
        Vector4 onBounds{0, 0, 0, 0};
        const bool reached = !meshNodeClosest(onShape, onBounds, shape, node.bounds);
        for (std::uint32_t i = 0; i < node.triangleCount; ++i) {
            SCollisionTriangle triangle;
            data.leafTriangle(triangle, static_cast<std::uint32_t>(node.firstTriangle) + i, flip);
            if (!closest) {
                if (entry.ancestorsPass && meshTriangleOverlap(shape, triangle))
                    oracle.touches = true;
                continue;
            }
            Vector4 a{0, 0, 0, 0};
            Vector4 b{0, 0, 0, 0};
            if (!meshTriangleClosest(a, b, shape, triangle)) {
                oracle.overlapMay = true;
                if (reached) oracle.overlapMust = true;
                continue;
            }
            const float d = meshClosestDistanceSquared(a, b);
            if (d < oracle.best) oracle.best = d;
            oracle.pairs.push_back({d, frame.toWorld(a), frame.toWorld(b)});
        }
    }
    return oracle;
}

bool meshClosestSame(const Vector4& a, const Vector4& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

// The soups of the sweeps: the writer's random tree shapes, and one root leaf over all.
struct MeshClosestSoupCase {
    std::uint32_t seed;
    bool rootLeaf;
};
constexpr MeshClosestSoupCase kMeshClosestSoups[] = {
    {11, false}, {12, false}, {13, false}, {14, false}, {15, true}};

z64test::CollisionMeshBlockOptions meshClosestSoupOptions(const MeshClosestSoupCase& soup) {
    z64test::CollisionMeshBlockOptions options = z64test::collisionMeshSoupOptions(soup.seed);
    if (soup.rootLeaf) options.leafSize = 1000;
    return options;
}

// Shapes per soup and placement; the polyhedron's routines are the slow ones.
template <class World>
constexpr int kMeshClosestShapesPerPlace = 10;
template <>
constexpr int kMeshClosestShapesPerPlace<SCollisionConvex> = 3;

template <class World>
class CollisionMeshClosestSoup : public ::testing::Test {};
template <class World>
class CollisionMeshOverlapSoup : public ::testing::Test {};

using MeshClosestWorldTypes =
    ::testing::Types<SCollisionBox, SCollisionAABB, SCollisionCapsule, SCollisionCylinder,
                     SCollisionConvex, SCollisionSegment, SCollisionSphere, SCollisionTriangle>;

class MeshClosestTypeNames {
public:
    template <class T>
    static std::string GetName(int) {
        if (std::is_same_v<T, SCollisionBox>) return "Box";
        if (std::is_same_v<T, SCollisionAABB>) return "Bounds";
        if (std::is_same_v<T, SCollisionCapsule>) return "Capsule";
        if (std::is_same_v<T, SCollisionCylinder>) return "Cylinder";
        if (std::is_same_v<T, SCollisionConvex>) return "Polyhedron";
        if (std::is_same_v<T, SCollisionSegment>) return "Segment";
        if (std::is_same_v<T, SCollisionSphere>) return "Sphere";
        return "Triangle";
    }
};

TYPED_TEST_SUITE(CollisionMeshClosestSoup, MeshClosestWorldTypes, MeshClosestTypeNames);
TYPED_TEST_SUITE(CollisionMeshOverlapSoup, MeshClosestWorldTypes, MeshClosestTypeNames);

// Runs check(world shape, instance, oracle, label) over every soup, placement and shape.
template <class World, class Check>
void meshClosestSweep(bool closest, Check&& check) {
    const CollisionTestHull hull(z64test::collisionHullCube());
    ASSERT_TRUE(hull.ok());
    for (const MeshClosestSoupCase& soup : kMeshClosestSoups) {
        const z64test::CollisionMeshBlockOptions options = meshClosestSoupOptions(soup);
        const CollisionTestMesh mesh(z64test::collisionMeshSoup(soup.seed, 40, 4.0f, 1.5f), options,
                                     options.planes);
        ASSERT_TRUE(mesh.ok());
        ASSERT_EQ(mesh.data()->rootNode()->isLeaf(), soup.rootLeaf);
        for (MeshClosestPlace place : kMeshClosestPlaces) {
            const SCollisionMeshInstance inst = meshClosestPlaced(mesh, place);
            MeshClosestShapeMaker maker;
            maker.instance = &inst;
            maker.scale = meshClosestPlaceScale(place);
            maker.hull = &hull;
            maker.random.seed(soup.seed * 977u + static_cast<std::uint32_t>(place));
            for (int i = 0; i < kMeshClosestShapesPerPlace<World>; ++i) {
                World world;
                maker.make(world);
                const std::string label = "soup " + std::to_string(soup.seed) + " " +
                                          meshClosestPlaceName(place) + " shape " +
                                          std::to_string(i);
                check(world, inst, meshClosestBruteForce(world, inst, closest), label);
            }
        }
    }
}

// ---------------------------------------------------------------- closest points

TYPED_TEST(CollisionMeshClosestSoup, EqualsBruteForceAndForwarderExchanges) {
    using World = TypeParam;
    int apart = 0;
    int nearest = 0;
    int overlapping = 0;
    int undecided = 0;
    meshClosestSweep<World>(true, [&](const World& world, const SCollisionMeshInstance& inst,
                                      const MeshClosestOracle& oracle, const std::string& label) {
        const Vector4 untouched{-7, -7, -7, -7};
        Vector4 onShape = untouched;
        Vector4 onMesh = untouched;
        const bool answer = closestPointsToMesh(onShape, onMesh, world, inst);
        ASSERT_FALSE(answer && oracle.overlapMust) << label;
        ASSERT_FALSE(!answer && !oracle.overlapMay) << label;
        if (oracle.overlapMay && !oracle.overlapMust) ++undecided;
        Vector4 swappedMesh = untouched;
        Vector4 swappedShape = untouched;
        ASSERT_EQ(closestPointsToMesh(swappedMesh, swappedShape, inst, world), answer) << label;
        collisionExpectSame4(swappedMesh, onMesh);
        collisionExpectSame4(swappedShape, onShape);
        if (!answer) {
            ++overlapping;
            collisionExpectSame4(onShape, untouched);
            collisionExpectSame4(onMesh, untouched);
            return;
        }
        ++apart;
        EXPECT_EQ(onShape.w, 1.0f) << label;
        EXPECT_EQ(onMesh.w, 1.0f) << label;
        // The answer is one triangle's own pair, and nearly always the nearest of all: the
        // box's bounds routine is approximate and may prune the subtree of the nearest one.
        const MeshClosestPair* found = nullptr;
        for (const MeshClosestPair& pair : oracle.pairs) {
            if (meshClosestSame(pair.onShape, onShape) && meshClosestSame(pair.onMesh, onMesh))
                found = &pair;
        }
        ASSERT_NE(found, nullptr) << label;
        if (found->distanceSquared == oracle.best) ++nearest;
    });
    // Both answers occur, so neither side of the comparison is vacuous.
    EXPECT_GT(apart, (apart + overlapping) / 8);
    EXPECT_GT(overlapping, (apart + overlapping) / 8);
    // The approximations decide only a few answers.
    EXPECT_GE(nearest, apart - apart / 50);
    EXPECT_LE(undecided, (apart + overlapping) / 50);
}

// A floor of 32 triangles in a root leaf and in a tree, and one sphere resting into one
// triangle while the rest of the floor lies apart.
TEST(CollisionMeshClosest, OverlapWithAnyTriangleAnswersFalse) {
    for (std::uint32_t leafSize : {64u, 2u}) {
        z64test::CollisionMeshBlockOptions options;
        options.leafSize = leafSize;
        options.children = 3;
        const CollisionTestMesh mesh(z64test::collisionMeshFloor(4, 4.0f), options, true);
        ASSERT_TRUE(mesh.ok());
        const CCollisionMeshData& data = *mesh.data();
        for (MeshClosestPlace place : kMeshClosestPlaces) {
            const SCollisionMeshInstance inst = meshClosestPlaced(mesh, place);
            for (std::uint32_t t : {0u, 13u, 31u}) {
                SCollisionTriangle local;
                data.getTriangle(local, data.triangleIndices(t), false);
                const Vector4 c = local.centroid();
                SCollisionSphere sphere;
                sphere.centre = inst.matrix.transform({c.x, c.y + 0.05f, c.z, 1.0f});
                sphere.centre.w = 0.0f;
                sphere.radius = 0.1f * inst.scale;
                Vector4 a{5, 5, 5, 5};
                Vector4 b{6, 6, 6, 6};
                EXPECT_FALSE(closestPointsToMesh(a, b, sphere, inst))
                    << meshClosestPlaceName(place) << " triangle " << t;
                collisionExpectSame4(a, {5, 5, 5, 5});
                collisionExpectSame4(b, {6, 6, 6, 6});
                // Lifted clear of the floor the same sphere is apart, straight above the
                // centroid.
                sphere.centre = inst.matrix.transform({c.x, c.y + 1.0f, c.z, 1.0f});
                sphere.centre.w = 0.0f;
                ASSERT_TRUE(closestPointsToMesh(a, b, sphere, inst));
                EXPECT_NEAR(std::sqrt(meshClosestDistanceSquared(a, b)), 0.9f * inst.scale,
                            1e-4f * inst.scale);
                collisionExpectNear3(b, inst.matrix.transform({c.x, c.y, c.z, 1.0f}),
                                     1e-4f * inst.scale);
            }
        }
    }
}

// Two triangles facing a unit sphere at the origin from x = +3 and x = -3: both exactly at
// squared distance 4. The one stored first wins, in a root leaf and across two leaves.
TEST(CollisionMeshClosest, EqualDistancesKeepTheFirstInLeafOrder) {
    z64test::CollisionMeshSource source;
    source.vertices = {{3, -1, -1}, {3, -1, 2}, {3, 2, -1}, {-3, -1, -1}, {-3, 2, -1}, {-3, -1, 2}};
    SCollisionSphere sphere;
    sphere.radius = 1.0f;
    for (bool plusFirst : {true, false}) {
        source.triangles = plusFirst
                               ? std::vector<std::array<std::uint16_t, 3>>{{0, 1, 2}, {3, 4, 5}}
                               : std::vector<std::array<std::uint16_t, 3>>{{3, 4, 5}, {0, 1, 2}};
        for (std::uint32_t leafSize : {4u, 1u}) {
            z64test::CollisionMeshBlockOptions options;
            options.leafSize = leafSize;
            const CollisionTestMesh mesh(source, options, false);
            ASSERT_TRUE(mesh.ok());
            const CCollisionMeshData& data = *mesh.data();
            ASSERT_EQ(data.rootNode()->isLeaf(), leafSize == 4u);
            // The stored order decides, whatever the writer's split did.
            const float firstX = data.vertices()[data.triangleIndices(0)[0]].x;
            const SCollisionMeshInstance inst = mesh.instance();
            Vector4 onShape{0, 0, 0, 0};
            Vector4 onMesh{0, 0, 0, 0};
            ASSERT_TRUE(closestPointsToMesh(onShape, onMesh, sphere, inst));
            collisionExpectSame4(onMesh, {firstX, 0, 0, 1});
            collisionExpectSame4(onShape, {firstX / 3.0f, 0, 0, 1});
        }
    }
}

// The leaf pass stops at the first overlapping triangle: a small sphere at the centroid of
// the triangle at position k of a root leaf is met after exactly k + 1 triangles.
TEST(CollisionMeshClosest, LeafPassStopsAtTheFirstOverlap) {
    z64test::CollisionMeshBlockOptions options;
    options.leafSize = 64;
    const CollisionTestMesh mesh(z64test::collisionMeshFloor(3, 3.0f), options, true);
    ASSERT_TRUE(mesh.ok());
    const CCollisionMeshData& data = *mesh.data();
    const SCollisionMeshNode& root = *data.rootNode();
    ASSERT_TRUE(root.isLeaf());
    ASSERT_EQ(root.triangleCount, 18u);
    for (std::uint32_t k : {0u, 7u, 17u}) {
        SCollisionTriangle local;
        data.getTriangle(local, data.triangleIndices(k), false);
        SCollisionSphere sphere;
        sphere.centre = local.centroid();
        sphere.centre.w = 0.0f;
        sphere.radius = 0.05f;
        SMeshClosestResult<SCollisionSphere> result(sphere);
        std::uint32_t tested = 0;
        EXPECT_TRUE(visitLeafClosest(data, result, root, false, &tested));
        EXPECT_EQ(tested, k + 1) << "position " << k;
        // The triangles before it were apart and one of them is kept.
        EXPECT_EQ(result.best<3.4028235e38f, k> 0) << "position " << k;
    }
    // Lifted clear, every triangle is tested and the nearest kept.
    SCollisionSphere above;
    above.centre = {0.5f, 2.0f, 0.5f, 0.0f};
    above.radius = 0.5f;
    SMeshClosestResult<SCollisionSphere> result(above);
    std::uint32_t tested = 0;
    EXPECT_FALSE(visitLeafClosest(data, result, root, false, &tested));
    EXPECT_EQ(tested, 18u);
    EXPECT_NEAR(result.best, 1.5f * 1.5f, 1e-4f);
    collisionExpectNear3(result.pointMesh, {0.5f, 0.0f, 0.5f, 0.0f}, 1e-5f);
}

// ---------------------------------------------------------------- overlap

TYPED_TEST(CollisionMeshOverlapSoup, EqualsBruteForceInBothOrders) {
    using World = TypeParam;
    int touching = 0;
    int clear = 0;
    meshClosestSweep<World>(false, [&](const World& world, const SCollisionMeshInstance& inst,
                                       const MeshClosestOracle& oracle, const std::string& label) {
        const bool answer = overlapsMesh(world, inst);
        EXPECT_EQ(answer, oracle.touches) << label;
        EXPECT_EQ(overlapsMesh(inst, world), answer) << label;
        (answer ? touching : clear) += 1;
    });
    EXPECT_GT(touching, (touching + clear) / 8);
    EXPECT_GT(clear, (touching + clear) / 8);
}

// A closed box room: a shape floating in the middle lies inside the root bounds and touches no
// wall; moved into a wall it touches.
TEST(CollisionMeshOverlap, InsideTheRootBoundsTouchingNothingIsFalse) {
    for (std::uint32_t leafSize : {64u, 2u}) {
        z64test::CollisionMeshBlockOptions options;
        options.leafSize = leafSize;
        const CollisionTestMesh mesh(z64test::collisionMeshBoxRoom(3.0f), options, leafSize == 2);
        ASSERT_TRUE(mesh.ok());
        const SCollisionAABB& rootBounds = mesh.data()->rootNode()->bounds;
        for (MeshClosestPlace place : kMeshClosestPlaces) {
            const SCollisionMeshInstance inst = meshClosestPlaced(mesh, place);
            const float s = inst.scale;
            const auto world = [&](float x, float y, float z) {
                Vector4 p = inst.matrix.transform({x, y, z, 1.0f});
                p.w = 0.0f;
                return p;
            };
            const SMeshQueryFrame frame(inst);
            SCollisionSphere sphere;
            sphere.centre = world(0.5f, -0.5f, 1.0f);
            sphere.radius = 1.0f * s;
            SCollisionBox box;
            const float qn = std::sqrt(0.2f * 0.2f + 0.3f * 0.3f + 0.1f * 0.1f + 0.9f * 0.9f);
            box.setFromRotation(world(-1, 0, 0), {0.2f / qn, 0.3f / qn, 0.1f / qn, 0.9f / qn},
                                {s, 0.8f * s, 0.5f * s, 0});
            SCollisionCapsule capsule;
            capsule.set(world(0, 1, 0), {0.6f, 0.0f, 0.8f, 0}, 1.0f * s, 0.5f * s);
            ASSERT_TRUE(meshNodeOverlap(frame.toMesh(sphere), rootBounds));
            ASSERT_TRUE(meshNodeOverlap(frame.toMesh(box), rootBounds));
            ASSERT_TRUE(meshNodeOverlap(frame.toMesh(capsule), rootBounds));
            EXPECT_FALSE(overlapsMesh(sphere, inst)) << meshClosestPlaceName(place);
            EXPECT_FALSE(overlapsMesh(box, inst)) << meshClosestPlaceName(place);
            EXPECT_FALSE(overlapsMesh(capsule, inst)) << meshClosestPlaceName(place);
            // The closest-point query agrees: apart, the nearest wall (z = 3) 1 away.
            Vector4 a{0, 0, 0, 0};
            Vector4 b{0, 0, 0, 0};
            ASSERT_TRUE(closestPointsToMesh(a, b, sphere, inst));
            EXPECT_NEAR(std::sqrt(meshClosestDistanceSquared(a, b)), 1.0f * s, 1e-4f * s);
            sphere.centre = world(2.5f, -0.5f, 1.0f);
            EXPECT_TRUE(overlapsMesh(sphere, inst)) << meshClosestPlaceName(place);
            EXPECT_TRUE(overlapsMesh(inst, sphere)) << meshClosestPlaceName(place);
        }
    }
}

// A floor whose root has eight leaf children of four triangles: the walk visits child 0 first,
// and a sphere touching its triangle at position k ends the query after k + 1 triangles.
TEST(CollisionMeshOverlap, HitInTheFirstLeafTestsNoFurtherTriangle) {
    z64test::CollisionMeshBlockOptions options;
    options.leafSize = 4;
    options.children = 8;
    const CollisionTestMesh mesh(z64test::collisionMeshFloor(4, 4.0f), options, false);
    ASSERT_TRUE(mesh.ok());
    const CCollisionMeshData& data = *mesh.data();
    const SCollisionMeshNode& root = *data.rootNode();
    ASSERT_EQ(root.childCount, 8u);
    const SCollisionMeshNode& first = *root.child(0);
    ASSERT_TRUE(first.isLeaf());
    ASSERT_EQ(first.triangleCount, 4u);
    for (MeshClosestPlace place : kMeshClosestPlaces) {
        const SCollisionMeshInstance inst = meshClosestPlaced(mesh, place);
        for (std::uint32_t k = 0; k < first.triangleCount; ++k) {
            SCollisionTriangle local;
            const std::uint32_t t = static_cast<std::uint32_t>(first.firstTriangle) + k;
            data.getTriangle(local, data.triangleIndices(t), false);
            const Vector4 c = local.centroid();
            SCollisionSphere sphere;
            sphere.centre = inst.matrix.transform({c.x, c.y, c.z, 1.0f});
            sphere.centre.w = 0.0f;
            sphere.radius = 0.05f * inst.scale;
            std::uint32_t tested = 0;
            EXPECT_TRUE(overlapsMeshCounted(sphere, inst, tested));
            EXPECT_EQ(tested, k + 1) << meshClosestPlaceName(place) << " position " << k;
        }
    }
}

}  // namespace
}  // namespace mgfx
