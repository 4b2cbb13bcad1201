// Frames per second of the collision space, beside Bullet.
//
// The broad-phase pass alone: 1,000 to 10,000 boxes of which a tenth move each frame along a
// seeded closed walk, serially and as OpenMP regions, beside btDbvtBroadphase over the same
// boxes (setAabb for the moved ones, then calculateOverlappingPairs). "pairs" is the mean count
// per frame of strictly overlapping pairs with a moved member, from Bullet's pair cache; ours
// check one untimed cycle against those sets ("mismatched": frames whose pairs differ). Bullet
// also reports the size of its cache ("cached"), which keeps unmoved and no longer touching
// pairs.
//
// One frame of a scene of 128 proxies (a mesh floor, a height-field hill, 6 fixed boxes, 100
// moving boxes and capsules, 20 characters): runPass and dispatchResults, serial and OpenMP,
// beside btCollisionWorld::performDiscreteCollisionDetection with btDbvtBroadphase over the same
// shapes (btBvhTriangleMeshShape, btHeightfieldTerrainShape, boxes, capsules). The "pass" runs
// move the bodies only; the "frame" runs also step the characters first (Bullet's: kinematic
// character controllers). "touching": our touching pairs per frame, Bullet's manifolds holding
// a point (its points reach past touching by the breaking threshold, and its characters' ghost
// pairs count too); "grounded": characters on ground after the frame.
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>
#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "bench_pairs.h"
#include "gfx/collision/collision_callback.h"
#include "gfx/collision/heightfield/height_field.h"
#include "gfx/collision/mesh/collision_mesh_data.h"
#include "gfx/collision/shape/collision_transform.h"
#include "gfx/collision/space/collision_broad_phase.h"
#include "gfx/collision/space/collision_character.h"
#include "gfx/collision/space/collision_space.h"
#include "gfx/collision/space/collision_space_desc.h"
#include "gfx/collision/world/collision_array.h"
#include "gfx/collision/world/collision_proxy.h"
#include "gfx/collision/world/collision_world.h"
#include "testing/collision_mesh_writer.h"
#include "testing/collision_world_fixture.h"
#include "testing/height_field_writer.h"

namespace {

// One world per process, parallel so that the OpenMP forms have their scratch; the serial
// forms turn the parallel flag off.
z64test::ScopedCollisionWorld& benchWorld() {
    // Made on first use and kept until the process ends, as nothing deletes it. The broad-phase
    // proxies and the scenes of all benchmarks come from this one world, so each of them has to
    // release what it created.
    static auto* world = new z64test::ScopedCollisionWorld(1024, 4, true);
    return *world;
}

// ---- the broad-phase pass alone

constexpr std::uint32_t kBoxHalfCycle = 32;
// 64 frames: 32 steps out and the same 32 back.
constexpr std::uint32_t kBoxFrames = 2 * kBoxHalfCycle;
// Used as a divisor of the count: 1000 / 10 = 100 boxes move in a frame, and 10000 / 10 = 1000.
constexpr std::uint32_t kBoxMovedShare = 10;  // one box in ten moves each frame
constexpr float kBoxRegionHeight = 4.0f;

// One box's state after a frame's step. It carries the box in both forms because the two sides
// take different input: ours is given the centre, Bullet the bounds.
struct BoxMove {
    std::uint32_t index;
    Vector4 centre;
    mgfx::SCollisionAABB bounds;
};

// Boxes on a square whose side grows with the root of their count (the density stays put), and
// a closed walk: each frame a tenth of them, drawn without repeats, step up to 0.2 per axis; the
// second half of the cycle walks the first back, so every cycle repeats the same frames.
struct BoxScene {
    std::vector<mgfx::SCollisionBox> start;
    // Parallel to start: entry i holds the bounds of box i.
    std::vector<mgfx::SCollisionAABB> startBounds;
    std::vector<std::vector<BoxMove>> frames;
};

// A scene is built once per count and then shared by our runs, the Bullet runs and the reference,
// so that all of them see the same walk. The map owns the scenes through pointers, and the
// references handed out stay good when another count is added.
const BoxScene& boxScene(std::uint32_t count) {
    static std::map<std::uint32_t, std::unique_ptr<BoxScene>> scenes;
    auto& slot = scenes[count];
    if (slot) return *slot;
    slot = std::make_unique<BoxScene>();
    BoxScene& s = *slot;
    // The seed depends on the count alone, so every run of the program with the same build walks
    // the same boxes.
    std::mt19937 random(108 + count);
    // 1000 boxes get a side of about 79 and 10000 a side of 250. Both come to 6.25 units of floor
    // area per box, so the pairs per box stay about level while the count grows.
    const float side = 2.5f * std::sqrt(static_cast<float>(count));
    std::uniform_real_distribution<float> across(0.0f, side);
    std::uniform_real_distribution<float> up(0.0f, kBoxRegionHeight);
    std::uniform_real_distribution<float> half(0.3f, 0.7f);
    std::uniform_real_distribution<float> step(-0.2f, 0.2f);
    for (std::uint32_t i = 0; i < count; ++i) {
        mgfx::SCollisionBox box;
        // The axes are those of the world, so the boxes are axis-aligned. Half extents of 0.3 to
        // 0.7 make edges 0.6 to 1.4 long.
        box.setFromAxes(Vector4{across(random), up(random), across(random), 0}, Vector4{1, 0, 0, 0},
                        Vector4{0, 1, 0, 0}, Vector4{0, 0, 1, 0},
                        Vector4{half(random), half(random), half(random), 0});
        s.start.push_back(box);
        mgfx::SCollisionAABB b;
        mgfx::bounds(box, b);
        s.startBounds.push_back(b);
    }
    // The walk moves a copy. The start has to stay as drawn, since both broad phases are built
    // from it and the cycle has to end on it.
    std::vector<mgfx::SCollisionBox> now = s.start;
    // Each frame's boxes as they were before it, for the walk back.
    std::vector<std::vector<BoxMove>> before;
    std::vector<std::uint32_t> order(count);
    for (std::uint32_t i = 0; i < count; ++i) order[i] = i;
    // The limits hold for the centres, so a box at the border can reach past the region by its
    // half extent.
    const float limit[3] = {side, kBoxRegionHeight, side};
    // Takes a snapshot: the bounds are computed from the box as it stands at the call. That is why
    // it is called once before the step and once after it.
    const auto moveOf = [](std::uint32_t index, const mgfx::SCollisionBox& box) {
        BoxMove move{index, box.centre, {}};
        mgfx::bounds(box, move.bounds);
        return move;
    };
    for (std::uint32_t f = 0; f < kBoxHalfCycle; ++f) {
        // Taking the first entries of a shuffled list of all indices gives a random tenth with no
        // index twice. Drawing each index on its own could pick a box twice in one frame.
        std::shuffle(order.begin(), order.end(), random);
        std::vector<BoxMove> frame, back;
        for (std::uint32_t k = 0; k < count / kBoxMovedShare; ++k) {
            mgfx::SCollisionBox& box = now[order[k]];
            // Has to come before the step, as it records where the box was. The whole position is
            // kept instead of the step, because a step cut short by the clamp, or rounded in the
            // addition, could not be undone by subtracting it.
            back.push_back(moveOf(order[k], box));
            float* c = box.centre.data();
            // The clamp keeps the centre in the region: from 0.1 a step of -0.2 gives 0, not -0.1.
            for (int a = 0; a < 3; ++a) c[a] = std::clamp(c[a] + step(random), 0.0f, limit[a]);
            frame.push_back(moveOf(order[k], box));
        }
        s.frames.push_back(std::move(frame));
        before.push_back(std::move(back));
    }
    // Frame 32 undoes frame 31, and so on until frame 63 undoes frame 0; after it every box is at
    // its start again. The test f-- > 0 makes the unsigned counter run from 31 down to 0 and stop
    // without wrapping into the body.
    for (std::uint32_t f = kBoxHalfCycle; f-- > 0;) s.frames.push_back(before[f]);
    return s;
}

// Packs a pair into one word with the smaller index in the upper half, so the order of the
// arguments does not matter: 5 and 3 give (3 << 16) | 5 = 196613, as do 3 and 5. Both indices must
// be below 65536; the largest count here is 10000.
std::uint32_t boxPairWord(std::uint32_t a, std::uint32_t b) {
    return (std::min(a, b) << 16) | std::max(a, b);
}

// Our broad phase over proxies made from the scene's start, after one pass over all of them.
class BoxBroadPhase {
public:
    // Failures do not throw. They end up in m_ready, and the caller has to check ready() before it
    // moves anything.
    explicit BoxBroadPhase(const BoxScene& scene) {
        mgfx::CCollisionWorld* world = benchWorld().world();
        bool made = true;
        for (const mgfx::SCollisionBox& box : scene.start) {
            mgfx::CCollisionProxy* proxy = world->createBoxProxy(box);
            if (proxy == nullptr) {
                made = false;
                break;
            }
            // The index is the array size before the append, so it equals the slot the proxy is
            // about to take. Proxy i is then box i of the scene, which move() and the comparison
            // with Bullet's pair words rely on.
            proxy->setSpace(nullptr, static_cast<std::int32_t>(m_proxies.size()));
            if (!m_proxies.append(proxy)) {
                // The destructor releases what is in m_proxies. A proxy that could not be appended
                // would be missed there, so it is released on the spot.
                proxy->release();
                made = false;
                break;
            }
        }
        mgfx::S_COLLISION_SPACE_DESC desc;
        m_bp.initialize(world->getAllocator(), &m_proxies, desc);
        m_ready = made && m_bp.reserve(m_proxies.size());
        // Marks and queues every proxy, so that the first pass pairs all boxes with one another.
        // Later passes get just the boxes that a frame has moved.
        for (std::uint32_t i = 0; i < m_proxies.size(); ++i) {
            m_proxies[i]->setDirty(true);
            m_bp.addMoved(m_proxies[i]);
        }
        m_ready = m_ready && pass();
    }
    ~BoxBroadPhase() {
        // The broad phase goes first, while the proxies it refers to still exist; then each proxy
        // gives up the reference taken at its creation.
        m_bp.release();
        for (std::uint32_t i = 0; i < m_proxies.size(); ++i) m_proxies[i]->release();
    }
    BoxBroadPhase(const BoxBroadPhase&) = delete;
    BoxBroadPhase& operator=(const BoxBroadPhase&) = delete;

    bool ready() const { return m_ready; }
    void setParallel(bool parallel) { m_bp.setParallel(parallel); }
    // Moves the frame's proxies (clean ones are queued, as a space's queue does).
    void move(const std::vector<BoxMove>& frame) {
        for (const BoxMove& m : frame) {
            mgfx::CCollisionProxy* proxy = m_proxies[m.index];
            // Has to be read before setPosition, which may change it. A proxy that was dirty
            // already is in the queue, and queueing it again would put it there twice.
            const bool wasDirty = proxy->isDirty();
            proxy->setPosition(Vector4{m.centre.x, m.centre.y, m.centre.z, 1});
            if (!wasDirty) m_bp.appendMoved(proxy);
        }
    }
    // Runs one pass and, if words is given, copies the pairs out in sorted order. The timed loop
    // passes nothing, so copying and sorting are left to the untimed check.
    bool pass(std::vector<std::uint32_t>* words = nullptr) {
        if (!m_bp.update(nullptr)) return false;
        // The count and the pair words are read between update and endPass, while the pass's
        // result is still in place.
        m_lastPairs = m_bp.getPairCount();
        if (words != nullptr) {
            words->clear();
            // The pairs lie in separate lists, one per cell. Put end to end they follow the cells
            // and not the indices, so they are sorted before being compared with Bullet's sorted
            // list.
            for (std::uint32_t c = 0; c < mgfx::CCollisionBroadPhase::kCellCount; ++c)
                words->insert(words->end(), m_bp.pairs(c), m_bp.pairs(c) + m_bp.pairCount(c));
            std::sort(words->begin(), words->end());
        }
        m_bp.endPass(true);
        return true;
    }
    std::uint32_t lastPairs() const { return m_lastPairs; }

private:
    mgfx::CCollisionArray<mgfx::CCollisionProxy*> m_proxies;
    mgfx::CCollisionBroadPhase m_bp;
    // Remembered because the pass has been closed by the time the caller asks for the number.
    std::uint32_t m_lastPairs = 0;
    bool m_ready = false;
};

btVector3 bulletPoint(const Vector4& v) { return btVector3(v.x, v.y, v.z); }

// A box's index rides in the client pointer (the pair cache hashes the unique ids).
void* bulletIndexTag(std::size_t index) {
    // The pointer is just a carrier for the number and must not be dereferenced. Index 0 becomes a
    // null pointer, which is fine here, as bulletIndex turns it back into 0.
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(index));
}
std::uint32_t bulletIndex(const btBroadphaseProxy* proxy) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(proxy->m_clientObject));
}

// Boxes that merely share a face do not count: with one ending at 1.0 and the other starting
// there, 1.0 < 1.0 is false. The test is needed because the tree works with enlarged bounds, so
// the cache can hold pairs whose own boxes do not meet.
bool strictlyOverlap(const btBroadphaseProxy* a, const btBroadphaseProxy* b) {
    for (int k = 0; k < 3; ++k) {
        if (!(a->m_aabbMin[k] < b->m_aabbMax[k] && b->m_aabbMin[k] < a->m_aabbMax[k])) return false;
    }
    return true;
}

// Drops every pair at once, so that destroying the proxies does not walk the cache each time.
struct BulletDropAll : btOverlapCallback {
    // True tells the pair cache to remove the pair it has just shown.
    bool processOverlap(btBroadphasePair&) override { return true; }
};

// Bullet's broad phase over the scene's start, after one pass.
class BulletBoxBroadPhase {
public:
    explicit BulletBoxBroadPhase(const BoxScene& scene) {
        for (std::size_t i = 0; i < scene.startBounds.size(); ++i) {
            const mgfx::SCollisionAABB& b = scene.startBounds[i];
            // Each proxy belongs to the default group and accepts all groups, so no pair is
            // filtered out. Box i becomes m_proxies[i] and carries i as its tag.
            btBroadphaseProxy* proxy = m_broadphase.createProxy(
                bulletPoint(b.min), bulletPoint(b.max), BOX_SHAPE_PROXYTYPE, bulletIndexTag(i),
                btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter, &m_dispatcher);
            m_proxies.push_back(proxy);
        }
        // Brings the cache up to date for the start, so that the first timed frame does not pay
        // for the initial pairs.
        m_broadphase.calculateOverlappingPairs(&m_dispatcher);
    }
    ~BulletBoxBroadPhase() {
        // The cache is emptied before the proxies go. Destroying a proxy searches the cache for
        // its pairs, which for thousands of boxes would mean thousands of walks over a long list.
        BulletDropAll drop;
        m_broadphase.getOverlappingPairCache()->processAllOverlappingPairs(&drop, &m_dispatcher);
        for (btBroadphaseProxy* proxy : m_proxies) m_broadphase.destroyProxy(proxy, &m_dispatcher);
    }
    BulletBoxBroadPhase(const BulletBoxBroadPhase&) = delete;
    BulletBoxBroadPhase& operator=(const BulletBoxBroadPhase&) = delete;

    void move(const std::vector<BoxMove>& frame) {
        for (const BoxMove& m : frame) {
            m_broadphase.setAabb(m_proxies[m.index], bulletPoint(m.bounds.min),
                                 bulletPoint(m.bounds.max), &m_dispatcher);
        }
    }
    void pass() { m_broadphase.calculateOverlappingPairs(&m_dispatcher); }
    // Counts everything in the cache, including pairs that strictPairs would leave out, so it is
    // normally above the figure for strict pairs.
    int cached() { return m_broadphase.getOverlappingPairCache()->getNumOverlappingPairs(); }
    // The cached pairs that overlap strictly and have a member in the frame, as pair words.
    void strictPairs(const std::vector<BoxMove>& frame, std::vector<std::uint32_t>& words) {
        // One flag per box, so that each cached pair is tested by two lookups instead of a search
        // through the frame's list.
        std::vector<std::uint8_t> moved(m_proxies.size(), 0);
        for (const BoxMove& m : frame) moved[m.index] = 1;
        words.clear();
        const btBroadphasePairArray& list =
            m_broadphase.getOverlappingPairCache()->getOverlappingPairArray();
        for (int k = 0; k < list.size(); ++k) {
            const std::uint32_t a = bulletIndex(list[k].m_pProxy0);
            const std::uint32_t b = bulletIndex(list[k].m_pProxy1);
            // One moved member is enough: flags 1 and 0 give 1. Pairs of two resting boxes are
            // skipped, because our pass reports just the pairs that involve a moved box.
            if ((moved[a] | moved[b]) != 0 && strictlyOverlap(list[k].m_pProxy0, list[k].m_pProxy1))
                words.push_back(boxPairWord(a, b));
        }
        // Sorted in the same way as our words, so that two equal sets also compare equal as
        // vectors.
        std::sort(words.begin(), words.end());
    }

private:
    // The order of the members matters: the dispatcher is built from the configuration, and
    // members are destroyed in reverse order, so it is gone before the configuration is.
    btDefaultCollisionConfiguration m_configuration;
    btCollisionDispatcher m_dispatcher{&m_configuration};
    btDbvtBroadphase m_broadphase;
    std::vector<btBroadphaseProxy*> m_proxies;
};

// Bullet's strict pairs of each frame of one cycle (computed once per count), and their mean.
struct BoxReference {
    std::vector<std::vector<std::uint32_t>> frames;
    double meanPairs = 0;
};

// Walks Bullet through one full cycle from the start. Each frame's pairs depend on all moves
// before it, so the frames have to be taken in order and none may be left out.
const BoxReference& boxReference(std::uint32_t count) {
    static std::map<std::uint32_t, std::unique_ptr<BoxReference>> references;
    auto& slot = references[count];
    if (slot) return *slot;
    slot = std::make_unique<BoxReference>();
    const BoxScene& scene = boxScene(count);
    BulletBoxBroadPhase bullet(scene);
    std::size_t total = 0;
    for (const auto& frame : scene.frames) {
        bullet.move(frame);
        bullet.pass();
        // The empty entry is added first and then filled in place, which saves copying the list.
        slot->frames.emplace_back();
        bullet.strictPairs(frame, slot->frames.back());
        total += slot->frames.back().size();
    }
    slot->meanPairs = static_cast<double>(total) / kBoxFrames;
    return *slot;
}

// The scene, the reference, the first pass and the check all come before the loop over state, so
// none of them is timed.
void runBoxBroadPhase(benchmark::State& state, bool parallel) {
    const auto count = static_cast<std::uint32_t>(state.range(0));
    const BoxScene& scene = boxScene(count);
    const BoxReference& reference = boxReference(count);
    BoxBroadPhase bp(scene);
    if (!bp.ready()) {
        state.SkipWithError("the first pass failed");
        return;
    }
    bp.setParallel(parallel);
    // One untimed cycle checked against Bullet's pairs; it ends where it started.
    int mismatched = 0;
    std::vector<std::uint32_t> words;
    // After the 64 frames every box is back at its start, so the timed loop can begin with frame 0
    // as if the check had not run. The cycle also lets the broad phase grow its storage before the
    // timing.
    for (std::uint32_t f = 0; f < kBoxFrames; ++f) {
        bp.move(scene.frames[f]);
        if (!bp.pass(&words)) {
            state.SkipWithError("a pass failed");
            return;
        }
        // Counts frames, not pairs: one missing or extra word marks the whole frame. 0 means that
        // the pairs of all 64 frames agree with Bullet's.
        mismatched += words == reference.frames[f] ? 0 : 1;
    }
    std::uint32_t frame = 0;
    for (auto _ : state) {
        bp.move(scene.frames[frame]);
        if (!bp.pass()) {
            state.SkipWithError("a pass failed");
            return;
        }
        benchmark::DoNotOptimize(bp.lastPairs());
        // Wraps after the last frame, 63 to 0. This is seamless because frame 63 leaves the boxes
        // where frame 0 expects them.
        frame = frame + 1 == kBoxFrames ? 0 : frame + 1;
    }
    state.counters["pairs"] = reference.meanPairs;
    state.counters["mismatched"] = mismatched;
}

void BM_BroadPhaseSerial(benchmark::State& state) { runBoxBroadPhase(state, false); }
void BM_BroadPhaseOpenMp(benchmark::State& state) { runBoxBroadPhase(state, true); }

// Reports the same mean of strict pairs as our runs, taken from the shared reference, and beside
// it the mean size of the cache, which is summed up frame by frame.
void BM_BroadPhaseBullet(benchmark::State& state) {
    const auto count = static_cast<std::uint32_t>(state.range(0));
    const BoxScene& scene = boxScene(count);
    const BoxReference& reference = boxReference(count);
    BulletBoxBroadPhase bullet(scene);
    std::uint32_t frame = 0;
    std::int64_t cached = 0;
    for (auto _ : state) {
        bullet.move(scene.frames[frame]);
        bullet.pass();
        cached += bullet.cached();
        frame = frame + 1 == kBoxFrames ? 0 : frame + 1;
    }
    state.counters["pairs"] = reference.meanPairs;
    // The max keeps the division away from zero if no iteration was run.
    state.counters["cached"] = static_cast<double>(cached) /
                               static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
}

// Wall time is used because the library's CPU time covers the main thread by default and would
// miss the work of the other OpenMP threads. The argument and the wall time become part of the
// name, as in BM_BroadPhaseSerial/1000/real_time.
void boxCounts(benchmark::internal::Benchmark* b) {
    b->Arg(1000)->Arg(3000)->Arg(10000)->UseRealTime()->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_BroadPhaseSerial)->Apply(boxCounts);
BENCHMARK(BM_BroadPhaseOpenMp)->Apply(boxCounts);
BENCHMARK(BM_BroadPhaseBullet)->Apply(boxCounts);

// The names carry the suffixes that boxCounts brings about. A change to its sizes or to
// UseRealTime has to be repeated in these strings.
Z64_BENCH_PAIR("broad phase, 1000 boxes, serial vs btDbvtBroadphase",
               "BM_BroadPhaseSerial/1000/real_time", "BM_BroadPhaseBullet/1000/real_time");
Z64_BENCH_PAIR("broad phase, 1000 boxes, OpenMP vs btDbvtBroadphase",
               "BM_BroadPhaseOpenMp/1000/real_time", "BM_BroadPhaseBullet/1000/real_time");
Z64_BENCH_PAIR("broad phase, 3000 boxes, serial vs btDbvtBroadphase",
               "BM_BroadPhaseSerial/3000/real_time", "BM_BroadPhaseBullet/3000/real_time");
Z64_BENCH_PAIR("broad phase, 3000 boxes, OpenMP vs btDbvtBroadphase",
               "BM_BroadPhaseOpenMp/3000/real_time", "BM_BroadPhaseBullet/3000/real_time");
Z64_BENCH_PAIR("broad phase, 10000 boxes, serial vs btDbvtBroadphase",
               "BM_BroadPhaseSerial/10000/real_time", "BM_BroadPhaseBullet/10000/real_time");
Z64_BENCH_PAIR("broad phase, 10000 boxes, OpenMP vs btDbvtBroadphase",
               "BM_BroadPhaseOpenMp/10000/real_time", "BM_BroadPhaseBullet/10000/real_time");

// ---- one frame of a scene

constexpr float kFrameTime = 1.0f / 60.0f;
constexpr float kFloorHalf = 16.0f;        // the mesh floor: x and z in [-16, 16], y 0
constexpr std::uint16_t kFieldCells = 32;  // the height field: x in [16, 48], z in [-16, 16]
constexpr std::uint32_t kStaticBoxes = 6;
constexpr std::uint32_t kMovingBodies = 100;  // boxes and capsules, every one moves each frame
constexpr std::uint32_t kCharacters = 20;
// Half of the cycle; a scene has 64 frames.
constexpr std::uint32_t kSceneHalfCycle = 32;
constexpr float kCharacterRadius = 0.4f;
constexpr float kCharacterHalfLength = 0.5f;

// A smooth bump with its top of 2 at x 32, z 0. At the edge next to the floor, x 16 and z 0, it
// has fallen to 2 * exp(-3.2), about 0.08.
float hillHeight(float x, float z) {
    const float dx = x - 32.0f;
    return 2.0f * std::exp(-(dx * dx + z * z) / 80.0f);
}
// The floor ends where the hill begins, at x 16, so one comparison chooses the surface. At the
// seam the height goes from 0 to the small edge height of the hill.
float groundHeight(float x, float z) { return x < kFloorHalf ? 0.0f : hillHeight(x, z); }

// Unit rows of a random turn; Bullet's basis columns.
void sceneAxes(std::mt19937& random, Vector4 axes[3]) {
    // Four normal draws scaled to length 1 give a quaternion whose rotation favours no direction.
    // Four uniform draws would prefer some orientations.
    std::normal_distribution<float> n(0.0f, 1.0f);
    float q[4] = {n(random), n(random), n(random), n(random)};
    const float length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    for (float& c : q) c /= length;
    const btMatrix3x3 m(btQuaternion(q[0], q[1], q[2], q[3]));
    // m[row][column] is read down a column, so axes[k] is where the turn takes the unit vector of
    // axis k. scenePlacement puts the three back as columns and so gets the same rotation for
    // Bullet.
    for (int k = 0; k < 3; ++k) axes[k] = {m[0][k], m[1][k], m[2][k], 0.0f};
}
btTransform scenePlacement(const Vector4& centre, const Vector4 axes[3]) {
    const btMatrix3x3 basis(axes[0].x, axes[1].x, axes[2].x, axes[0].y, axes[1].y, axes[2].y,
                            axes[0].z, axes[1].z, axes[2].z);
    return btTransform(basis, btVector3(centre.x, centre.y, centre.z));
}

struct SceneBody {
    bool capsule;
    Vector4 axes[3];
    Vector4 half;  // box half extents; capsule: x radius, y half length
};
struct SceneWalker {
    Vector4 start;
    // In radians in the x, z plane: 0 points along x.
    float heading;
};

// The shapes, a closed walk of the moving bodies (each frame all of them step up to 0.05 per
// axis; the second half walks the first back) and the characters' starts and headings.
struct SceneSetup {
    // The source serves both sides: ours gets the block built from it, Bullet the triangles and
    // vertices themselves.
    z64test::CollisionMeshSource floor;
    std::vector<std::uint8_t> floorBlock;
    // Has to live as long as any Bullet scene, because btHeightfieldTerrainShape keeps a pointer
    // to the heights and does not copy them.
    z64test::HeightFieldSource field;
    std::vector<SceneBody> bodies;              // static boxes first
    // 64 frames of 106 centres, in the order of bodies. The fixed boxes are listed in each frame
    // too, so one index serves both vectors.
    std::vector<std::vector<Vector4>> centres;  // per frame, per body
    std::vector<SceneWalker> walkers;
};

const SceneSetup& sceneSetup() {
    // Built by the first caller and not freed afterwards, so pointers into it stay good until the
    // process ends, for every scene made from it.
    static const SceneSetup* setup = [] {
        auto* s = new SceneSetup;
        s->floor = z64test::collisionMeshFloor(32, kFloorHalf);
        z64test::CollisionMeshBlockOptions options;
        options.leafSize = 8;
        options.children = 4;
        s->floorBlock = z64test::collisionMeshBlock(s->floor, options);
        s->field.cellsX = kFieldCells;
        s->field.cellsZ = kFieldCells;
        s->field.cellSize = 1.0f;
        // 32 cells need 33 samples a side, hence the <=, 1089 in all. Rows of x follow one another
        // in z: i 16 and j 16 give x 32 and z 0, the top of the hill.
        for (std::uint16_t j = 0; j <= kFieldCells; ++j) {
            for (std::uint16_t i = 0; i <= kFieldCells; ++i)
                s->field.heights.push_back(hillHeight(kFloorHalf + i, j - kFloorHalf));
        }

        std::mt19937 random(1080);
        // Starts are drawn from x -15 to 47 and z -15 to 15, one unit inside the outer edges of
        // floor and field together.
        std::uniform_real_distribution<float> acrossX(-kFloorHalf + 1, 3 * kFloorHalf - 1);
        std::uniform_real_distribution<float> acrossZ(-kFloorHalf + 1, kFloorHalf - 1);
        std::uniform_real_distribution<float> lift(0.0f, 1.5f);
        std::uniform_real_distribution<float> size(0.3f, 0.6f);
        std::uniform_real_distribution<float> step(-0.05f, 0.05f);
        std::vector<Vector4> now;
        for (std::uint32_t k = 0; k < kStaticBoxes + kMovingBodies; ++k) {
            SceneBody body;
            // After the six fixed boxes the odd indices become capsules, 7, 9 and so on to 105,
            // which makes 50 capsules and 50 boxes.
            body.capsule = k >= kStaticBoxes && k % 2 == 1;
            sceneAxes(random, body.axes);
            // The factor 0.7 makes the capsule radius 0.21 to 0.42, for a half length of 0.3 to
            // 0.6.
            body.half = body.capsule ? Vector4{size(random) * 0.7f, size(random), 0, 0}
                                     : Vector4{size(random), size(random), size(random), 0};
            const float x = acrossX(random), z = acrossZ(random);
            // A fixed box has its centre 0.3 above the ground and no half extent below 0.3, so on
            // the flat floor it reaches the surface however it is turned. The moving ones start up
            // to 1.5 above the ground, some in contact and some free.
            const float y = groundHeight(x, z) + (k < kStaticBoxes ? 0.3f : lift(random));
            s->bodies.push_back(body);
            now.push_back(Vector4{x, y, z, 1});
        }
        std::vector<std::vector<Vector4>> forward;
        for (std::uint32_t f = 0; f < kSceneHalfCycle; ++f) {
            // Stored before the step, so frame 0 is the start, the placement that both scenes are
            // built with.
            forward.push_back(now);
            for (std::uint32_t k = kStaticBoxes; k < now.size(); ++k) {
                now[k].x += step(random);
                // The max stops a run of downward steps from taking a centre through the floor:
                // from y 0.02 on the flat part a step of -0.05 gives 0, not -0.03.
                now[k].y = std::max(now[k].y + step(random), groundHeight(now[k].x, now[k].z));
                now[k].z += step(random);
            }
        }
        s->centres = forward;
        // The way back starts with the last stored frame. Frames 31 and 32 hold the same centres,
        // and so do 63 and 0, so the cycle closes without a jump.
        for (std::uint32_t f = kSceneHalfCycle; f-- > 0;) s->centres.push_back(forward[f]);

        std::uniform_real_distribution<float> heading(0.0f, 6.2831853f);
        for (std::uint32_t c = 0; c < kCharacters; ++c) {
            // The first ten characters start between x -14 and 10.8, all on the mesh floor. The
            // other ten start between 14 and 38.8, most of that range being the hill, so both
            // kinds of ground are walked on.
            const float x = c < kCharacters / 2 ? acrossX(random) * 0.4f - 8.0f
                                                : acrossX(random) * 0.4f + 20.0f;
            const float z = acrossZ(random);
            // Puts the lowest point of the upright capsule 0.01 above the ground height at its
            // centre; on the flat floor the centre is at 0.91. The gap lets a character start
            // clear of the floor.
            const float y = groundHeight(x, z) + kCharacterRadius + kCharacterHalfLength + 0.01f;
            s->walkers.push_back({Vector4{x, y, z, 1}, heading(random)});
        }
        return s;
    }();
    return *setup;
}

// A character's wanted motion in frame f: 3 m/s along a heading that turns once a cycle.
Vector4 walkOffset(const SceneWalker& w, std::uint32_t f) {
    // The angle advances by a 64th of a turn per frame. The 64 offsets, each 0.05 long, add up to
    // zero, so a character that nothing blocks walks a small circle and is back at its start after
    // a cycle.
    const float a = w.heading + 6.2831853f * static_cast<float>(f) / (2 * kSceneHalfCycle);
    return Vector4{3.0f * kFrameTime * std::cos(a), 0.0f, 3.0f * kFrameTime * std::sin(a), 0};
}

// Counts the touching pairs the space hands over.
class SceneTouchCounter final : public mgfx::CollisionCallback {
public:
    unsigned int invoke() override {
        ++touching;
        return 0;
    }
    // Hands the space the addresses of two pointers, through which it passes a pair's input and
    // output. The members exist to receive them; invoke() needs just the fact of the call. Any
    // index past 1 yields an empty argument.
    gp::FunctionoidArgument argument(std::size_t index) override {
        if (index == 0) return {&m_input, sizeof m_input};
        if (index == 1) return {&m_output, sizeof m_output};
        return {nullptr, 0};
    }
    // A running total that is not reset, so a user has to take the difference between two
    // readings.
    std::int64_t touching = 0;

private:
    const mgfx::S_CE_BNP_INPUT* m_input = nullptr;
    const void* m_output = nullptr;
};

class OurScene {
public:
    OurScene() {
        const SceneSetup& s = sceneSetup();
        mgfx::CCollisionWorld* world = benchWorld().world();
        // 128 is the exact number of proxies: floor and field, 106 bodies and 20 characters. A
        // larger scene needs a larger number here.
        m_space = world->createSpace(128, nullptr);
        // Leaves m_ok true, which is why ok() tests the space as well.
        if (m_space == nullptr) return;
        // Set before the first pass, so the counter also counts that pass. runOurScene subtracts
        // it again.
        m_space->setCallback(0, 1, 1, &m_counter);
        mgfx::CCollisionMeshData* mesh =
            world->createMeshData(s.floorBlock.data(), s.floorBlock.size());
        keep(world->createMeshProxyFromData(mesh));
        // Gives up this code's own hold on the mesh data once the proxy has been made from it. The
        // height-field data below is treated in the same way.
        if (mesh != nullptr) mesh->release();
        mgfx::CCollisionHeightFieldData* data = z64test::makeHeightField(s.field);
        if (data != nullptr) {
            mgfx::SCollisionHeightField field;
            field.data = data;
            // Runs after the data is set and before the centre is read, since the next line keeps
            // the y found here and replaces just x and z. With x at 32 the 32 cells cover 16 to
            // 48, next to the floor.
            field.refresh();
            field.setCentre(Vector4{2 * kFloorHalf, field.getCentre().y, 0, 0});
            keep(world->createHeightFieldProxy(field));
            data->release();
        }
        for (std::uint32_t k = 0; k < s.bodies.size(); ++k) {
            const SceneBody& b = s.bodies[k];
            const Vector4& c = s.centres[0][k];
            mgfx::CCollisionProxy* proxy = nullptr;
            if (b.capsule) {
                // The core segment runs along the second axis of the body. Bullet's capsule lies
                // along its local y, which is the same axis, so the two agree.
                proxy = world->createCapsuleProxy(
                    {Vector4{c.x, c.y, c.z, 0}, b.axes[1], b.half.y, b.half.x});
            } else {
                mgfx::SCollisionBox box;
                box.setFromAxes(Vector4{c.x, c.y, c.z, 0}, b.axes[0], b.axes[1], b.axes[2], b.half);
                proxy = world->createBoxProxy(box);
            }
            // Appended even when null, so that m_bodies[k] stays body k. keep() then clears m_ok,
            // and a scene that is not ok is not moved.
            m_bodies.push_back(proxy);
            keep(proxy);
        }
        for (const SceneWalker& w : s.walkers) {
            mgfx::CCollisionCharacter* character = world->createCharacter(
                {Vector4{w.start.x, w.start.y, w.start.z, 0}, Vector4{0, 1, 0, 0},
                 kCharacterHalfLength, kCharacterRadius});
            if (character == nullptr) {
                m_ok = false;
                continue;
            }
            character->setPosition(w.start);
            // The same limit of 45 degrees as the Bullet controllers get, there in radians.
            character->slopeLimit = 45.0f;
            character->addToSpace(m_space);
            // The result of addToSpace is not read, so the character's own space shows whether it
            // was taken in.
            m_ok = m_ok && character->space() == m_space;
            m_characters.push_back(character);
        }
        // A last check that everything arrived: 2 + 106 + 20 = 128.
        m_ok = m_ok && m_space->proxyCount() == 2 + s.bodies.size() + s.walkers.size();
        // The first pass pairs everything; the frames after it see only the moving ones.
        m_ok = m_ok && m_space->runPass(false, false, false, true, nullptr) &&
               m_space->dispatchResults();
    }
    ~OurScene() {
        // The characters leave the space while it still exists, then the space goes, and the
        // proxies come last. If there is no space there are no characters either, as the
        // constructor returns before making them.
        for (mgfx::CCollisionCharacter* c : m_characters) {
            c->removeFromSpace(m_space);
            c->release();
        }
        if (m_space != nullptr) m_space->release();
        for (mgfx::CCollisionProxy* p : m_owned) p->release();
    }
    OurScene(const OurScene&) = delete;
    OurScene& operator=(const OurScene&) = delete;

    bool ok() const { return m_ok && m_space != nullptr; }
    // The bodies are placed first, then the characters step against the new positions, and the
    // pass comes last and sees both. The parallel flag goes to the steps and to the pass alike.
    bool frame(std::uint32_t f, bool parallel, bool steps) {
        const SceneSetup& s = sceneSetup();
        // Starts after the fixed boxes. They are not touched again, so they do not count as moved.
        for (std::uint32_t k = kStaticBoxes; k < m_bodies.size(); ++k)
            m_bodies[k]->setPosition(s.centres[f][k]);
        for (std::uint32_t c = 0; steps && c < m_characters.size(); ++c) {
            Vector4 offset = walkOffset(s.walkers[c], f);
            // A small pull downwards that keeps a walker against the ground where it falls away.
            // The Bullet controller has a gravity of its own, so BulletScene passes no vertical
            // part.
            offset.y = -0.02f;
            m_characters[c]->pendingOffset() = offset;
            m_characters[c]->step(parallel);
        }
        return m_space->runPass(parallel, parallel, parallel, true, nullptr) &&
               m_space->dispatchResults();
    }
    std::int64_t touching() const { return m_counter.touching; }
    std::uint32_t onGround() const {
        std::uint32_t n = 0;
        for (const mgfx::CCollisionCharacter* c : m_characters) n += c->onGround() ? 1 : 0;
        return n;
    }

private:
    // Takes over the caller's reference. A proxy that the space refused is still recorded, so that
    // the destructor releases it; a null one just marks the scene as not ok.
    void keep(mgfx::CCollisionProxy* proxy) {
        if (proxy == nullptr || !m_space->addProxy(proxy)) m_ok = false;
        if (proxy != nullptr) m_owned.push_back(proxy);
    }

    mgfx::CCollisionSpace* m_space = nullptr;
    // The space holds the address of this member. The destructor releases the space in its body,
    // before the members are destroyed, and copying the scene is ruled out.
    SceneTouchCounter m_counter;
    std::vector<mgfx::CCollisionProxy*> m_owned;
    std::vector<mgfx::CCollisionProxy*> m_bodies;
    std::vector<mgfx::CCollisionCharacter*> m_characters;
    bool m_ok = true;
};

// Every entry makes a new scene, so no run starts from characters that an earlier one has moved.
void runOurScene(benchmark::State& state, bool parallel, bool steps) {
    OurScene scene;
    if (!scene.ok()) {
        state.SkipWithError("the scene could not be made");
        return;
    }
    // The constructor's pass has counted its touching pairs already; taking them off leaves those
    // of the timed frames.
    const std::int64_t before = scene.touching();
    std::uint32_t frame = 0;
    std::int64_t grounded = 0;
    for (auto _ : state) {
        if (!scene.frame(frame, parallel, steps)) {
            state.SkipWithError("a pass failed");
            return;
        }
        grounded += scene.onGround();
        frame = frame + 1 == 2 * kSceneHalfCycle ? 0 : frame + 1;
    }
    const double frames = static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
    state.counters["touching"] = static_cast<double>(scene.touching() - before) / frames;
    // Without steps the characters do not look for ground during the frames, so the figure would
    // say nothing about the run.
    if (steps) state.counters["grounded"] = static_cast<double>(grounded) / frames;
}

void BM_SceneFrameSerial(benchmark::State& state) { runOurScene(state, false, true); }
void BM_SceneFrameOpenMp(benchmark::State& state) { runOurScene(state, true, true); }
void BM_ScenePassSerial(benchmark::State& state) { runOurScene(state, false, false); }
void BM_ScenePassOpenMp(benchmark::State& state) { runOurScene(state, true, false); }

// The same shapes in a btCollisionWorld; the characters are kinematic character controllers.
class BulletScene {
public:
    BulletScene() {
        const SceneSetup& s = sceneSetup();
        // A btPairCachingGhostObject learns of its overlaps through this callback, and the
        // character controllers read them from there. It has to be in place before the first ghost
        // is added, or the pairs made until then would be missing.
        m_broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&m_ghostPairs);
        // The 16-bit indices are widened to int because the index array below is declared with a
        // stride of three ints.
        for (const auto& t : s.floor.triangles)
            for (std::uint16_t i : t) m_indices.push_back(i);
        for (const auto& v : s.floor.vertices)
            for (float c : v) m_vertices.push_back(c);
        // Keeps the pointers and copies nothing. Both vectors are therefore filled completely
        // before this and must not grow afterwards.
        m_array = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(s.floor.triangles.size()), m_indices.data(), 3 * int(sizeof(int)),
            static_cast<int>(s.floor.vertices.size()), m_vertices.data(),
            3 * int(sizeof(btScalar)));
        // True asks for a tree with quantized bounds, Bullet's compact form.
        m_shapes.push_back(std::make_unique<btBvhTriangleMeshShape>(m_array.get(), true));
        addStatic(m_shapes.back().get(), btTransform::getIdentity());

        // The shape wants the lowest and highest height for its box. They also give the height of
        // the box's middle, which the placement below needs.
        float lo = s.field.heights[0], hi = lo;
        for (float h : s.field.heights) {
            lo = std::min(lo, h);
            hi = std::max(hi, h);
        }
        m_shapes.push_back(std::make_unique<btHeightfieldTerrainShape>(
            kFieldCells + 1, kFieldCells + 1, s.field.heights.data(), lo, hi, 1, false));
        // Bullet centres the field on its box.
        addStatic(m_shapes.back().get(),
                  btTransform(btMatrix3x3::getIdentity(),
                              btVector3(2 * kFloorHalf, 0.5f * (lo + hi), 0)));

        for (std::uint32_t k = 0; k < s.bodies.size(); ++k) {
            const SceneBody& b = s.bodies[k];
            if (b.capsule) {
                // Bullet takes the radius first and then the full distance between the centres of
                // the two caps, hence twice the half length.
                m_shapes.push_back(std::make_unique<btCapsuleShape>(b.half.x, 2 * b.half.y));
            } else {
                auto box = std::make_unique<btBoxShape>(btVector3(b.half.x, b.half.y, b.half.z));
                // With no margin the core of the box has its full half extents. The default margin
                // would shrink the core and make up for it with a rounded shell in GJK.
                box->setMargin(0);
                m_shapes.push_back(std::move(box));
            }
            const btTransform at = scenePlacement(s.centres[0][k], b.axes);
            if (k < kStaticBoxes) {
                addStatic(m_shapes.back().get(), at);
                continue;
            }
            // Only moving bodies get here, so m_bodies[k] is scene body 6 + k. frame() counts on
            // that offset.
            m_objects.push_back(std::make_unique<btCollisionObject>());
            m_objects.back()->setCollisionShape(m_shapes.back().get());
            m_objects.back()->setWorldTransform(at);
            m_world.addCollisionObject(m_objects.back().get());
            m_bodies.push_back(m_objects.back().get());
        }
        m_capsule = std::make_unique<btCapsuleShape>(kCharacterRadius, 2 * kCharacterHalfLength);
        for (const SceneWalker& w : s.walkers) {
            auto ghost = std::make_unique<btPairCachingGhostObject>();
            const btTransform upright(btMatrix3x3::getIdentity(),
                                      btVector3(w.start.x, w.start.y, w.start.z));
            // Set before the ghost is added, because the world computes its first bounds from the
            // transform at that moment.
            ghost->setWorldTransform(upright);
            ghost->setCollisionShape(m_capsule.get());
            ghost->setCollisionFlags(btCollisionObject::CF_CHARACTER_OBJECT);
            // The mask names static and default objects but not characters, so the characters make
            // no pairs with one another. A pair needs the consent of both masks.
            m_world.addCollisionObject(
                ghost.get(), btBroadphaseProxy::CharacterFilter,
                btBroadphaseProxy::StaticFilter | btBroadphaseProxy::DefaultFilter);
            // 0.3 is the height of a step the controller may climb, and the last argument makes y
            // the up axis.
            auto controller = std::make_unique<btKinematicCharacterController>(
                ghost.get(), m_capsule.get(), 0.3f, btVector3(0, 1, 0));
            controller->setMaxSlope(btRadians(45.0f));
            // Turning the up axis from its default z to y turned the ghost too; stand it up.
            ghost->setWorldTransform(upright);
            // The controller holds a plain pointer to the ghost. Moving the unique_ptr leaves the
            // ghost where it is, so the pointer stays good.
            m_ghosts.push_back(std::move(ghost));
            m_controllers.push_back(std::move(controller));
        }
        // Makes the first pairs and manifolds outside the timed loop, as the first pass does in
        // OurScene.
        m_world.performDiscreteCollisionDetection();
    }
    // The objects are declared after the world and so are destroyed before it. Unless they are
    // taken out here, the world's destructor would reach for objects that no longer exist.
    ~BulletScene() {
        for (auto& ghost : m_ghosts) m_world.removeCollisionObject(ghost.get());
        for (auto& object : m_objects) m_world.removeCollisionObject(object.get());
    }
    BulletScene(const BulletScene&) = delete;
    BulletScene& operator=(const BulletScene&) = delete;

    void frame(std::uint32_t f, bool steps) {
        const SceneSetup& s = sceneSetup();
        for (std::uint32_t k = 0; k < m_bodies.size(); ++k) {
            const std::uint32_t body = kStaticBoxes + k;
            m_bodies[k]->setWorldTransform(scenePlacement(s.centres[f][body], s.bodies[body].axes));
        }
        for (std::uint32_t c = 0; steps && c < m_controllers.size(); ++c) {
            const Vector4 offset = walkOffset(s.walkers[c], f);
            // The walk direction is the distance for one step and not a speed, so the offset is
            // passed as it is, without dividing by the frame time.
            m_controllers[c]->setWalkDirection(btVector3(offset.x, 0, offset.z));
            // Called by hand because a plain btCollisionWorld runs no actions; the dynamics world
            // would do it as part of its own step.
            m_controllers[c]->updateAction(&m_world, kFrameTime);
        }
        m_world.performDiscreteCollisionDetection();
    }
    // Manifolds holding a point at or below zero distance.
    int touching() {
        int n = 0;
        for (int k = 0; k < m_dispatcher.getNumManifolds(); ++k) {
            const btPersistentManifold* m = m_dispatcher.getManifoldByIndexInternal(k);
            bool touch = false;
            for (int p = 0; p < m->getNumContacts(); ++p)
                touch = touch || m->getContactPoint(p).getDistance() <= 0;
            n += touch ? 1 : 0;
        }
        return n;
    }
    std::uint32_t onGround() const {
        std::uint32_t n = 0;
        for (const auto& c : m_controllers) n += c->onGround() ? 1 : 0;
        return n;
    }

private:
    void addStatic(btCollisionShape* shape, const btTransform& at) {
        m_objects.push_back(std::make_unique<btCollisionObject>());
        m_objects.back()->setCollisionShape(shape);
        m_objects.back()->setWorldTransform(at);
        m_objects.back()->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        // The xor takes the static bit out of the full mask, so the floor, the field and the fixed
        // boxes make no pairs among themselves. Shape and transform are set before this call,
        // which computes the bounds from them.
        m_world.addCollisionObject(m_objects.back().get(), btBroadphaseProxy::StaticFilter,
                                   btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    }

    btDefaultCollisionConfiguration m_configuration;
    btCollisionDispatcher m_dispatcher{&m_configuration};
    btDbvtBroadphase m_broadphase;
    // Keeps pointers to the three members above it, so they have to be declared first; they are
    // then built earlier and destroyed later.
    btCollisionWorld m_world{&m_dispatcher, &m_broadphase, &m_configuration};
    btGhostPairCallback m_ghostPairs;
    std::vector<int> m_indices;
    std::vector<btScalar> m_vertices;
    std::unique_ptr<btTriangleIndexVertexArray> m_array;
    std::vector<std::unique_ptr<btCollisionShape>> m_shapes;
    // One shape shared by all ghosts and controllers, as the characters are of one size.
    std::unique_ptr<btCapsuleShape> m_capsule;
    std::vector<std::unique_ptr<btCollisionObject>> m_objects;
    // Plain pointers to the moving entries of m_objects, which owns them.
    std::vector<btCollisionObject*> m_bodies;
    std::vector<std::unique_ptr<btPairCachingGhostObject>> m_ghosts;
    std::vector<std::unique_ptr<btKinematicCharacterController>> m_controllers;
};

void runBulletScene(benchmark::State& state, bool steps) {
    BulletScene scene;
    std::uint32_t frame = 0;
    std::int64_t touching = 0;
    std::int64_t grounded = 0;
    for (auto _ : state) {
        scene.frame(frame, steps);
        // Read after each frame because the manifolds show just the present state. Our counter
        // adds up by itself, so runOurScene can take a difference at the end.
        touching += scene.touching();
        grounded += scene.onGround();
        frame = frame + 1 == 2 * kSceneHalfCycle ? 0 : frame + 1;
    }
    const double frames = static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
    state.counters["touching"] = static_cast<double>(touching) / frames;
    if (steps) state.counters["grounded"] = static_cast<double>(grounded) / frames;
}

void BM_SceneFrameBullet(benchmark::State& state) { runBulletScene(state, true); }
void BM_ScenePassBullet(benchmark::State& state) { runBulletScene(state, false); }

// Wall time again, for the sake of the OpenMP runs; the serial and Bullet runs use it too, so that
// like is compared with like. It adds /real_time to each name, which the strings below repeat.
BENCHMARK(BM_ScenePassSerial)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScenePassOpenMp)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScenePassBullet)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneFrameSerial)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneFrameOpenMp)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneFrameBullet)->UseRealTime()->Unit(benchmark::kMicrosecond);

Z64_BENCH_PAIR("scene pass, serial vs btCollisionWorld::performDiscreteCollisionDetection",
               "BM_ScenePassSerial/real_time", "BM_ScenePassBullet/real_time");
Z64_BENCH_PAIR("scene pass, OpenMP vs btCollisionWorld::performDiscreteCollisionDetection",
               "BM_ScenePassOpenMp/real_time", "BM_ScenePassBullet/real_time");
// The frame runs include the character steps on both sides. Our characters and Bullet's
// controllers follow different algorithms, so this pair compares whole frames, while the pass
// pairs above compare detection alone.
Z64_BENCH_PAIR("scene frame, serial vs btCollisionWorld::performDiscreteCollisionDetection",
               "BM_SceneFrameSerial/real_time", "BM_SceneFrameBullet/real_time");
Z64_BENCH_PAIR("scene frame, OpenMP vs btCollisionWorld::performDiscreteCollisionDetection",
               "BM_SceneFrameOpenMp/real_time", "BM_SceneFrameBullet/real_time");

}  // namespace
