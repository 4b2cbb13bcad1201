// Placements per second of the mesh contact and penetration queries: a capsule and a box at
// 1,000 seeded placements against a 20,000-triangle rolling terrain, beside Bullet's
// btBvhTriangleMeshShape over a btTriangleIndexVertexArray of the same triangles, asked through
// btCollisionWorld::contactPairTest. Each run also reports the share of placements that touch.
#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "bench_pairs.h"
#include "gfx/collision/mesh/collision_mesh_data.h"
#include "gfx/collision/mesh/collision_mesh_instance.h"
#include "gfx/collision/mesh/mesh_contact.h"
#include "gfx/collision/mesh/mesh_penetration.h"
#include "gfx/collision/pair/collision_contact.h"
#include "gfx/collision/world/collision_data_loader.h"
#include "testing/collision_mesh_writer.h"
#include "testing/failing_allocator.h"

namespace {

// Builds one terrain and one fixed list of placements, then asks our mesh queries and Bullet about
// the same shapes in the same places. runOurs() and runBullet() make one query per iteration and
// walk the list round and round, so items per second are placements per second. Both also report
// the share of queries that touched, which shows whether the two sides broadly agree on the work.
// Terrain and placements are built on first use, before the timed loops start.
constexpr std::uint32_t kCells = 100;  // 2 x 100 x 100 = 20,000 triangles
constexpr float kHalfSize = 50.0f;
constexpr std::size_t kPlacements = 1000;

// Stays within -1.9 to 1.9. It shapes the mesh vertices and also sets the height of the query
// centres; between vertices the mesh is flat, so there it only approximates the surface.
float terrainHeight(float x, float z) {
    return 1.5f * std::sin(0.21f * x) * std::cos(0.17f * z) + 0.4f * std::sin(0.9f * x + 0.3f * z);
}

// The terrain, our mesh over it and Bullet's over the same vertices and triangles.
struct Terrain {
    z64test::CollisionMeshSource source;
    z64test::FailingAllocator allocator;
    mgfx::CCollisionMeshData* data = nullptr;
    mgfx::SCollisionMeshInstance instance;

    // Bullet's vertex array points into these two vectors without copying them, so they must
    // outlive it and must not be resized once it is built.
    std::vector<int> indices;
    std::vector<btScalar> vertices;
    std::unique_ptr<btTriangleIndexVertexArray> array;
    std::unique_ptr<btBvhTriangleMeshShape> shape;
    btCollisionObject object;

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    // Takes the addresses of the three members above, so it is declared after them and destroyed
    // before them.
    btCollisionWorld world{&dispatcher, &broadphase, &configuration};

    Terrain() {
        source = z64test::collisionMeshFloor(kCells, kHalfSize);
        // Only the height changes, so the triangle list of the flat floor still holds.
        for (auto& v : source.vertices) v[1] = terrainHeight(v[0], v[2]);
        z64test::CollisionMeshBlockOptions options;
        options.leafSize = 8;
        options.children = 4;
        const std::vector<std::uint8_t> block = z64test::collisionMeshBlock(source, options);
        data = mgfx::createCollisionMeshData(block.data(), block.size(), &allocator, true);
        instance.meshData = data;
        instance.reset();

        // The 16-bit indices are widened to int, which this vertex array constructor expects:
        // 20,000 triangles become 60,000 entries at a stride of 12 bytes.
        for (const auto& t : source.triangles)
            for (std::uint16_t i : t) indices.push_back(i);
        for (const auto& v : source.vertices)
            for (float c : v) vertices.push_back(c);
        array = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(source.triangles.size()), indices.data(), 3 * int(sizeof(int)),
            static_cast<int>(source.vertices.size()), vertices.data(), 3 * int(sizeof(btScalar)));
        // The constructor builds the bounding volume tree here, with quantised boxes, so its cost
        // stays out of the timings.
        shape = std::make_unique<btBvhTriangleMeshShape>(array.get(), true);
        // The object is never added to the world. contactPairTest is handed both objects directly,
        // so the broadphase stays empty.
        object.setCollisionShape(shape.get());
        object.setWorldTransform(btTransform::getIdentity());
    }
    ~Terrain() {
        // Runs before the members are destroyed, so the allocator that was given to the mesh data
        // still exists.
        if (data != nullptr) data->release();
    }
};

// The one instance is never deleted, so nothing in it is torn down at exit.
Terrain& terrain() {
    static Terrain* t = new Terrain;
    return *t;
}

// Unit rows of a random turn.
void randomAxes(std::mt19937& random, Vector4 axes[3]) {
    // Four normal draws scaled to unit length form a quaternion that is spread evenly over all
    // rotations.
    std::normal_distribution<float> n(0.0f, 1.0f);
    float q[4] = {n(random), n(random), n(random), n(random)};
    const float length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    for (float& c : q) c /= length;
    const btMatrix3x3 m(btQuaternion(q[0], q[1], q[2], q[3]));
    // Takes column k of the matrix, the image of local axis k, and stores it as one of our rows.
    for (int k = 0; k < 3; ++k) axes[k] = {m[0][k], m[1][k], m[2][k], 0.0f};
}

// A centre over the terrain within reach of its surface: most placements touch, some are clear.
Vector4 randomCentre(std::mt19937& random) {
    // Centres stay within 45 of the middle on x and z. The capsule reaches 1.1 from its centre and
    // the box about 1.12, so neither gets to the rim at 50.
    std::uniform_real_distribution<float> across(-0.9f * kHalfSize, 0.9f * kHalfSize);
    // Turn and lift together decide a touch. Over level ground at a lift of 0.8, an upright
    // capsule reaches down 1.1 and touches, while one lying flat reaches 0.5 and is clear.
    std::uniform_real_distribution<float> lift(-0.4f, 1.2f);
    const float x = across(random), z = across(random);
    return {x, terrainHeight(x, z) + lift(random), z, 0.0f};
}

// btMatrix3x3 takes its elements row by row, so passing the three x parts first puts each axis
// down a column. This undoes the transposition made in randomAxes().
btTransform bulletPlacement(const Vector4& centre, const Vector4 axes[3]) {
    // Our rows are the images of the local axes: Bullet's basis columns.
    const btMatrix3x3 basis(axes[0].x, axes[1].x, axes[2].x, axes[0].y, axes[1].y, axes[2].y,
                            axes[0].z, axes[1].z, axes[2].z);
    return btTransform(basis, btVector3(centre.x, centre.y, centre.z));
}

// Entry i of capsules and entry i of capsuleAt describe the same placement, as do boxes and boxAt;
// both sides rely on the lists staying in step.
struct Placements {
    std::vector<mgfx::SCollisionCapsule> capsules;
    std::vector<mgfx::SCollisionBox> boxes;
    std::vector<btTransform> capsuleAt, boxAt;
};

constexpr float kCapsuleRadius = 0.5f;
// Half the length of the inner segment, without the round ends: the whole capsule measures 2 x
// (0.6 + 0.5) = 2.2.
constexpr float kCapsuleHalfLength = 0.6f;
const Vector4 kBoxHalf{0.8f, 0.5f, 0.6f, 0.0f};

const Placements& placements() {
    static const Placements* p = [] {
        auto* out = new Placements;
        // Capsules and boxes draw in turn from this one seeded generator, so an extra draw
        // anywhere shifts all the placements after it.
        std::mt19937 random(106);
        for (std::size_t i = 0; i < kPlacements; ++i) {
            Vector4 axes[3];
            randomAxes(random, axes);
            mgfx::SCollisionCapsule capsule;
            capsule.centre = randomCentre(random);
            capsule.axis = axes[1];  // Bullet's capsule lies along its local y
            capsule.halfLength = kCapsuleHalfLength;
            capsule.radius = kCapsuleRadius;
            out->capsules.push_back(capsule);
            out->capsuleAt.push_back(bulletPlacement(capsule.centre, axes));

            // Reuses the array; the capsule and its Bullet transform were already stored from the
            // earlier turn.
            randomAxes(random, axes);
            mgfx::SCollisionBox box;
            box.centre = randomCentre(random);
            for (int k = 0; k < 3; ++k) box.axes[k] = axes[k];
            box.halfExtents = kBoxHalf;
            out->boxes.push_back(box);
            out->boxAt.push_back(bulletPlacement(box.centre, axes));
        }
        return out;
    }();
    return *p;
}

// query takes a shape and the mesh and answers whether they touch. The terrain is fetched ahead of
// the loop so that building it is not timed.
template <class Shape, class Query>
void runOurs(benchmark::State& state, const std::vector<Shape>& shapes, Query query) {
    const mgfx::SCollisionMeshInstance& mesh = terrain().instance;
    std::size_t i = 0;
    std::int64_t touching = 0;
    for (auto _ : state) {
        touching += query(shapes[i], mesh) ? 1 : 0;
        // Wraps by comparison instead of a division: after entry 999 comes 0.
        i = i + 1 == shapes.size() ? 0 : i + 1;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    // A share from 0 to 1. The iteration count need not be a multiple of 1000: with 2500, the
    // first 500 placements count three times and the rest twice, so it can vary slightly between
    // runs.
    state.counters["touching"] =
        static_cast<double>(touching) / static_cast<double>(state.iterations());
}

bool ourContacts(const mgfx::SCollisionCapsule& s, const mgfx::SCollisionMeshInstance& m) {
    mgfx::SCollisionContactSet set;
    const int count = mgfx::generateMeshContacts(set, s, m);
    // Marks the whole contact set as used, so the compiler cannot drop the work of filling it when
    // only the count is returned.
    benchmark::DoNotOptimize(set);
    return count > 0;
}
bool ourContacts(const mgfx::SCollisionBox& s, const mgfx::SCollisionMeshInstance& m) {
    mgfx::SCollisionContactSet set;
    const int count = mgfx::generateMeshContacts(set, s, m);
    benchmark::DoNotOptimize(set);
    return count > 0;
}
template <class Shape>
bool ourPenetration(const Shape& s, const mgfx::SCollisionMeshInstance& m) {
    // Receive the query's results; only its yes or no is counted as a touch.
    Vector4 a{0, 0, 0, 0}, b{0, 0, 0, 0}, n{0, 0, 0, 0};
    const bool deep = mgfx::computeMeshPenetration(a, b, s, m, &n);
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(n);
    return deep;
}

// Bullet's answer for one placement: any point at or below zero distance; the deepest kept.
struct BulletDeepest : btCollisionWorld::ContactResultCallback {
    btScalar deepest = BT_LARGE_FLOAT;
    int points = 0;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        // Bullet may also report points that are still slightly apart. They are left out, so a
        // near miss is not a touch, while a distance of exactly 0 is.
        if (cp.getDistance() <= 0) {
            ++points;
            if (cp.getDistance() < deepest) deepest = cp.getDistance();
        }
        return 0;
    }
};

void runBullet(benchmark::State& state, btCollisionShape& shape,
               const std::vector<btTransform>& at) {
    Terrain& t = terrain();
    btCollisionObject query;
    query.setCollisionShape(&shape);
    std::size_t i = 0;
    std::int64_t touching = 0;
    for (auto _ : state) {
        query.setWorldTransform(at[i]);
        // A fresh result per query, so points starts from 0 and one placement's hits do not carry
        // into the next.
        BulletDeepest result;
        t.world.contactPairTest(&query, &t.object, result);
        benchmark::DoNotOptimize(result.deepest);
        touching += result.points > 0 ? 1 : 0;
        i = i + 1 == at.size() ? 0 : i + 1;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.counters["touching"] =
        static_cast<double>(touching) / static_cast<double>(state.iterations());
}

void BM_MeshCapsuleContacts(benchmark::State& state) {
    // ourContacts is overloaded, so its bare name cannot be deduced as the query argument; the
    // lambda picks the capsule form. The penetration template can be named with its shape type
    // instead.
    runOurs(state, placements().capsules,
            [](const mgfx::SCollisionCapsule& s, const mgfx::SCollisionMeshInstance& m) {
                return ourContacts(s, m);
            });
}
void BM_MeshCapsulePenetration(benchmark::State& state) {
    runOurs(state, placements().capsules, ourPenetration<mgfx::SCollisionCapsule>);
}
void BM_MeshBoxContacts(benchmark::State& state) {
    runOurs(state, placements().boxes,
            [](const mgfx::SCollisionBox& s, const mgfx::SCollisionMeshInstance& m) {
                return ourContacts(s, m);
            });
}
void BM_MeshBoxPenetration(benchmark::State& state) {
    runOurs(state, placements().boxes, ourPenetration<mgfx::SCollisionBox>);
}
void BM_MeshCapsuleBullet(benchmark::State& state) {
    // Bullet takes the full height between the cap centres, 2 x 0.6 = 1.2, where our capsule holds
    // half of it. The shape lies along local y, matching axes[1].
    btCapsuleShape capsule(kCapsuleRadius, 2.0f * kCapsuleHalfLength);
    runBullet(state, capsule, placements().capsuleAt);
}
void BM_MeshBoxBullet(benchmark::State& state) {
    btBoxShape box(btVector3(kBoxHalf.x, kBoxHalf.y, kBoxHalf.z));
    // Without a margin the box's core has the full half extents, not a smaller core grown by
    // Bullet's default margin.
    box.setMargin(0);
    runBullet(state, box, placements().boxAt);
}

BENCHMARK(BM_MeshCapsuleContacts);
BENCHMARK(BM_MeshCapsulePenetration);
BENCHMARK(BM_MeshCapsuleBullet);
BENCHMARK(BM_MeshBoxContacts);
BENCHMARK(BM_MeshBoxPenetration);
BENCHMARK(BM_MeshBoxBullet);

// Contacts and penetration are both set against the same Bullet run, as contactPairTest yields
// points and depths in one query. A ratio above 1 means ours handles more placements per second.
Z64_BENCH_PAIR("mesh capsule contacts vs btCollisionWorld::contactPairTest",
               "BM_MeshCapsuleContacts", "BM_MeshCapsuleBullet");
Z64_BENCH_PAIR("mesh capsule penetration vs btCollisionWorld::contactPairTest",
               "BM_MeshCapsulePenetration", "BM_MeshCapsuleBullet");
Z64_BENCH_PAIR("mesh box contacts vs btCollisionWorld::contactPairTest", "BM_MeshBoxContacts",
               "BM_MeshBoxBullet");
Z64_BENCH_PAIR("mesh box penetration vs btCollisionWorld::contactPairTest", "BM_MeshBoxPenetration",
               "BM_MeshBoxBullet");

}  // namespace
