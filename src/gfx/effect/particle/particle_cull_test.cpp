// Particle culling: the tests and keys of the sprite, quad, trail and chain kinds, the walk that
// registers visible particles and kills those outside the view, and the group check's rules for
// the template's draw record.
#include "gfx/effect/particle/particle_cull.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "gfx/effect/effect_camera.h"
#include "gfx/effect/particle/effect_draw_record.h"
#include "gfx/effect/particle/particle_group.h"
#include "gfx/effect/particle/particle_pool.h"
#include "gfx/effect/particle/particle_test_support.h"
#include "testing/failing_allocator.h"
#include "testing/particle_block_writer.h"
#include "testing/particle_group_records.h"
#include "testing/recording_effect_engine.h"

namespace mgfx {
namespace {

using CullVec = std::array<float, 4>;

// The clamps as their bit patterns.
const float kCullQuadLimitBits = std::bit_cast<float>(0x3F7FFF38u);
// These are exact floats just below and just above 1: this one is 1 - 20000 / 2^24, about 0.99881,
// and the floor factor is 1 + 100 / 2^23, about 1.0000119. The tests compare keys with EXPECT_EQ,
// so a rounded decimal literal would not be good enough here.
const float kCullTrailLimitBits = std::bit_cast<float>(0x3F7FB1E0u);
const float kCullFloorFactorBits = std::bit_cast<float>(0x3F800064u);

// Record fields are reached by byte offset, and memcpy lets a float be written there without an
// aligned float object at that address. The caller must keep at + 4 within the record.
void cullPut(std::uint8_t* p, std::uint32_t at, float v) { std::memcpy(p + at, &v, sizeof v); }
// v is a reference to the array, so sizeof v is the 16 bytes of the four floats, not the size of a
// pointer.
void cullPutVec(std::uint8_t* p, std::uint32_t at, const CullVec& v) {
    std::memcpy(p + at, v.data(), sizeof v);
}
float cullGet(const std::uint8_t* p, std::uint32_t at) {
    float v;
    std::memcpy(&v, p + at, sizeof v);
    return v;
}
std::uint16_t cullHalf(const std::uint8_t* p, std::uint32_t at) {
    std::uint16_t v;
    std::memcpy(&v, p + at, sizeof v);
    return v;
}

// Clip coordinates of (x, y, z, w): X = x + w, Y = y, Z = z / 16 + w / 2, W = -z / 8 (the
// translation row makes a row / column mix-up visible). x scale 2, y scale 4, J = 0.5; near 1,
// far 2 (depth floor 0.5 x 1.0000119).
CEffectCamera cullCamera() {
    CEffectCamera camera;
    // Points are row vectors, so the last four numbers are the translation, scaled by w. The usual
    // test point (0, 0, -8, 1) becomes X = 0 + 1 = 1, Y = 0, Z = -0.5 + 0.5 = 0, W = 1. Note that
    // x = 0 does not land in the middle of the view: the bounds in x are lopsided, which is why
    // the left and right cases below use different distances.
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.0625f, -0.125f, 1, 0, 0.5f, 0};
    std::memcpy(camera.effectViewProjection, m, sizeof m);
    float projection[16] = {};
    projection[0] = 2.0f;
    projection[5] = 4.0f;
    projection[10] = -0.75f;
    projection[11] = -0.25f;
    std::memcpy(camera.effectProjection, projection, sizeof projection);
    camera.nearDistance = 1.0f;
    camera.farDistance = 2.0f;
    return camera;
}

// The shown and hidden flag bytes differ in PARTICLE_VISIBLE alone, so a different outcome between
// two particles at the same place comes from that bit. Both go into a particle's flag byte, while
// kCullKill is a flag of the group.
constexpr std::uint8_t kCullShown = PARTICLE_ALIVE | PARTICLE_VISIBLE | PARTICLE_EMITTING;
constexpr std::uint8_t kCullHidden = PARTICLE_ALIVE | PARTICLE_EMITTING;
constexpr std::uint8_t kCullKill = CParticleGroup::DRAW_CULL_OUTSIDE;

// A group record in a block of its own (with one emitter node particles may link to as their
// source) and standalone pool blocks added by the test.
class CullGroup {
public:
    // The writer hands out offsets, which stay valid when its finished bytes are copied into
    // m_bytes. The total size goes into word 0 last, because it is known only once the emitter
    // node and the group record have been placed.
    explicit CullGroup(const z64test::ParticleGroupPlan& plan) {
        z64test::ParticleBlockWriter w;
        m_emitter = placeTestNodeHead(w);
        m_record = z64test::placeParticleGroup(w, plan).record;
        w.putWord(0, static_cast<std::uint32_t>(w.size()));
        m_bytes = w.bytes();
    }
    // The blocks come from m_allocator and not from m_bytes, so they must be given back by hand.
    // Clearing the first block leaves no dangling pointer in the record, and the live count of 0
    // then proves that neither the test nor a kill lost an allocation.
    ~CullGroup() {
        freeBlockChain(group()->firstBlock());
        group()->setFirstBlock(nullptr);
        EXPECT_EQ(m_allocator.live(), 0);
    }
    // A copy would hold the same block pointers in its bytes, and both destructors would free that
    // chain.
    CullGroup(const CullGroup&) = delete;
    CullGroup& operator=(const CullGroup&) = delete;

    // The record lives inside m_bytes, so this pointer and the one from sourceNode hold only while
    // that vector keeps its storage. Nothing resizes it after the constructor.
    CParticleGroup* group() { return CParticleGroup::at(m_bytes.data() + m_record); }
    // A block of 'count' live particles behind the others; answers its particles in list order.
    std::vector<std::uint8_t*> addBlock(std::uint32_t count) {
        S_PARTICLE_BLOCK* block =
            createStandaloneBlock(&m_allocator, group()->renderDescription(), count);
        EXPECT_NE(block, nullptr);
        if (block == nullptr) return {};
        // New blocks go to the tail with both links set, so a second addBlock call yields
        // particles that come after those of the first. The tests that expect draws in walk order,
        // or expect only the first block to be walked, depend on this.
        S_PARTICLE_BLOCK* last = group()->firstBlock();
        if (last == nullptr) {
            group()->setFirstBlock(block);
        } else {
            while (last->next != nullptr) last = last->next;
            last->next = block;
            block->prev = last;
        }
        // Taking 'count' records from a block made for 'count' uses it up, so each of its records
        // is on the used list before that list is read.
        for (std::uint32_t i = 0; i < count; ++i) EXPECT_NE(takeRecord(block, nullptr), nullptr);
        // The order is read back from the used list and not from the order in which records were
        // taken, so index i in a test is the i-th particle a walk of this block meets. The next
        // link is copied out by memcpy since it sits at a byte offset in the record.
        std::vector<std::uint8_t*> out;
        for (std::uint8_t* p = block->usedList; p != nullptr;) {
            out.push_back(p);
            std::memcpy(&p, p + kParticleRecordNextOffset, sizeof p);
        }
        return out;
    }
    // The emitter node's reference count, the record a particle's source link may name.
    std::uint8_t* sourceNode() {
        return m_bytes.data() + m_emitter + offsetof(S_PARTICLE_EMITTER, node);
    }

private:
    z64test::FailingAllocator m_allocator;
    std::vector<std::uint8_t> m_bytes;
    std::size_t m_emitter = 0;
    std::size_t m_record = 0;
};

// Kinds 0 to 2 have a flag field of their own in the plan. For the higher kinds the record is made
// SPRITE_RECORD_BYTES long and the flags are written as a word at DRAW_FLAGS, so the same kill
// flag can be given to a trail or chain group.
z64test::ParticleGroupPlan cullPlan(std::uint32_t kind, std::uint32_t size, std::uint8_t flags) {
    z64test::ParticleGroupPlan plan;
    plan.kind = kind;
    plan.particleSize = size;
    plan.poolA = 0;
    plan.poolB = 0;
    if (kind <= 2) {
        plan.drawFlags = flags;
    } else {
        plan.recordBytes = CParticleGroup::SPRITE_RECORD_BYTES;
        plan.recordWords = {{CParticleGroup::DRAW_FLAGS, flags}};
    }
    return plan;
}

// Compares addresses only and never reads through p, so it can be asked about a particle that the
// walk has already killed.
bool cullIsLive(CParticleGroup* g, const std::uint8_t* p) {
    for (const std::uint8_t* q : liveParticlesOf(g))
        if (q == p) return true;
    return false;
}

// ---- Sprites ---------------------------------------------------------------------------------

TEST(ParticleCullSprite, MarginsOfKindsZeroAndOne) {
    // Width 1 and height 0.5: kind 0 allows |X| and |Y| one past W' (x scale 2, y scale 4);
    // kind 1 takes width + height for both, 1.5 along x and 3 along y.
    struct Case {
        const char* name;
        float x, y, z, width;
        bool in0, in1;
        float key;  // W'
    };
    // For kind 0 the bound is W' + 1 and touching it counts as outside. At x = 0.875, X is 1.875 <
    // 2 and passes; at x = 1, X is 2 and fails; at x = -3, X is -2 and fails as well. Kind 1 has 1
    // + 1.5 = 2.5 along x, so x = -3.5 is its first failure on the left. With width -1 its sum is
    // -0.5, which gives a margin of 0.5 at most, and 1.875 is past 1.5.
    const Case cases[] = {
        {"centre", 0, 0, -8, 1, true, true, 1},
        {"right, inside", 0.875f, 0, -8, 1, true, true, 1},
        {"right, on kind 0's bound", 1, 0, -8, 1, false, true, 1},
        {"left, on kind 0's bound", -3, 0, -8, 1, false, true, 1},
        {"left, on kind 1's bound", -3.5f, 0, -8, 1, false, false, 1},
        {"top, on kind 0's bound", 0, 2, -8, 1, false, true, 1},
        {"top, on kind 1's bound", 0, 4, -8, 1, false, false, 1},
        {"bottom, inside", 0, -1.75f, -8, 1, true, true, 1},
        {"negative width: kind 0 its size, kind 1 the signed sum", 0.875f, 0, -8, -1, true, false,
         1},
        {"far: the key is not clamped", 0, 0, -16, 1, true, true, 2},
        {"before the near side", 0, 0, -2, 1, false, false, 0.25f},
        {"on the camera plane (W = 0)", 0, 0, 0, 1, false, false, 0},
    };
    // The view depends on the camera alone, so one is enough for the whole table.
    const S_CULL_VIEW view = makeCullView(cullCamera());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::uint8_t p[kCullSpriteBytes] = {};
        cullPutVec(p, CULL_SPRITE_POSITION, {c.x, c.y, c.z, 1});
        cullPut(p, CULL_SPRITE_WIDTH, c.width);
        cullPut(p, CULL_SPRITE_HEIGHT, 0.5f);
        // No case expects a key of -1, so a test that answers true without writing the key is
        // caught by the comparison that follows. The key is not looked at when the particle is
        // out, as nothing is promised about it then.
        float key = -1.0f;
        EXPECT_EQ(cullSprite(view, p, false, &key), c.in0);
        if (c.in0) {
            EXPECT_EQ(key, c.key);
        }
        key = -1.0f;
        EXPECT_EQ(cullSprite(view, p, true, &key), c.in1);
        if (c.in1) {
            EXPECT_EQ(key, c.key);
        }
    }
}

// Walk order of the registered particles, and who survives.
struct CullWalkRole {
    // The two results are independent of each other. Registration needs a particle that is both in
    // view and visible; the kill looks at the view alone, so a hidden particle outside dies too,
    // while a hidden one inside is left in place without a draw.
    CullVec position;
    std::uint8_t flagByte;
    bool registered;
    bool killedWithBit3;
};

// Runs the whole walk through the kind's operation table, for kinds 0 and 1 and with the kill flag
// off and on. The draws must be the same with either flag value; only survival and the reference
// count may differ.
TEST(ParticleCullSprite, WalkRegistersVisibleAndKillsOutsideOnlyWithBit3) {
    // Two blocks: in view and visible, in view and hidden, out and visible | out and hidden, on
    // the camera plane, in view and visible.
    const CullWalkRole roles[] = {
        {{0, 0, -8, 1}, kCullShown, true, false},  {{0, 0, -16, 1}, kCullHidden, false, false},
        {{20, 0, -8, 1}, kCullShown, false, true}, {{0, 30, -8, 1}, kCullHidden, false, true},
        {{0, 0, 0, 1}, kCullShown, false, true},   {{0.5f, 0, -16, 1}, kCullShown, true, false},
    };
    // The source link is a pointer in the last 8 bytes of the 120-byte particle, clear of the
    // sprite's draw record, which covers bytes 32 to 111.
    constexpr std::int32_t kSource = 112;
    for (std::uint32_t kind : {0u, 1u}) {
        for (std::uint8_t flags : {std::uint8_t{0}, kCullKill}) {
            SCOPED_TRACE(::testing::Message() << "kind " << kind << " flags " << int{flags});
            z64test::ParticleGroupPlan plan = cullPlan(kind, 120, flags);
            plan.fields = {{PARTICLE_FIELD_SOURCE, kSource}};
            CullGroup cg(plan);
            CParticleGroup* g = cg.group();
            std::vector<std::uint8_t*> particles = cg.addBlock(3);
            for (std::uint8_t* p : cg.addBlock(3)) particles.push_back(p);
            // Every particle holds one reference on the source record.
            std::uint8_t* node = cg.sourceNode();
            // One reference for each of the six particles. With the kill flag the particles at
            // index 2, 3 and 4 die, so the count must end at 3; without it the count stays at 6.
            const std::int32_t refs = 6;
            std::memcpy(node + 8, &refs, sizeof refs);
            for (std::size_t i = 0; i < particles.size(); ++i) {
                std::uint8_t* p = particles[i];
                cullPutVec(p, CULL_SPRITE_POSITION, roles[i].position);
                cullPut(p, CULL_SPRITE_WIDTH, 1.0f);
                cullPut(p, CULL_SPRITE_HEIGHT, 0.5f);
                p[kParticleFlagByte] = roles[i].flagByte;
                std::memcpy(p + kSource, &node, sizeof node);
            }
            z64test::RecordingEffectEngine engine;
            CEffectCamera camera = cullCamera();
            particleGroupOps(kind)->drawParticles(g, &engine, &camera);

            // The expected draws are built in list order, first block and then second, which makes
            // the later comparison a check of the walk order as well. The depth is the unclamped
            // W: 1 for the first particle at z = -8 and 2 for the last one at z = -16.
            std::vector<z64test::RecordingEffectEngine::Draw> expected;
            std::int32_t killed = 0;
            for (std::size_t i = 0; i < particles.size(); ++i) {
                if (roles[i].registered)
                    expected.push_back({particles[i] + 32, -roles[i].position[2] / 8, 0});
                const bool dies = flags != 0 && roles[i].killedWithBit3;
                killed += dies ? 1 : 0;
                EXPECT_EQ(cullIsLive(g, particles[i]), !dies) << i;
            }
            // This must be an ASSERT, because the loop below indexes engine.draws by the expected
            // count and would run past its end if draws were absent.
            ASSERT_EQ(engine.draws.size(), expected.size());
            for (std::size_t i = 0; i < expected.size(); ++i) {
                EXPECT_EQ(engine.draws[i].record, expected[i].record) << i;
                EXPECT_EQ(engine.draws[i].depth, expected[i].depth) << i;
                EXPECT_EQ(engine.draws[i].extra, 0u) << i;
            }
            // Killed through the shared kill: each drops its source reference.
            std::int32_t after;
            std::memcpy(&after, node + 8, sizeof after);
            EXPECT_EQ(after, refs - killed);
        }
    }
}

// A draw record changed after spawn (operators and spawn commands write particle bytes) is
// registered only while its kind is one the group may carry and fits the particle.
TEST(ParticleCullSprite, OnlyDrawRecordsThatStillFitAreRegistered) {
    // The particle has 160 bytes and its draw record starts at 32. A quad or mesh needs 32 + 136 =
    // 168 and a list of two needs 32 + 84 + 64 = 180, so both are refused. The count of 2^30
    // guards the arithmetic: 2^30 x 32 is 2^35, which is 0 in 32 bits, so a wrapped product would
    // look like an empty list and pass.
    struct Case {
        const char* name;
        std::uint16_t kind;
        std::uint32_t count;  // vertex lists
        bool registered;
    };
    const Case cases[] = {
        {"sprite", DRAW_KIND_SPRITE, 0, true},
        {"rotated sprite", DRAW_KIND_ROTATED_SPRITE, 0, true},
        {"quad past the record", DRAW_KIND_QUAD, 0, false},
        {"mesh past the record", DRAW_KIND_MESH, 0, false},
        {"list of none", DRAW_KIND_STRIP, 0, true},
        {"list of one", DRAW_KIND_LINE_LIST, 1, true},
        {"list of two past the record", DRAW_KIND_LINE_LIST, 2, false},
        {"list of 2^30", DRAW_KIND_STRIP, 1u << 30, false},
        {"callback", DRAW_KIND_CALLBACK, 0, false},
        {"indirect", DRAW_KIND_INDIRECT, 0, false},
        {"a matrix form", 9, 0, false},
        {"past the table", DRAW_KIND_COUNT, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CullGroup cg(cullPlan(0, 160, 0));  // a list of one vertex fits: 32 + 84 + 32 <= 160
        std::uint8_t* p = cg.addBlock(1).front();
        cullPutVec(p, CULL_SPRITE_POSITION, {0, 0, -8, 1});
        cullPut(p, CULL_SPRITE_WIDTH, 1.0f);
        cullPut(p, CULL_SPRITE_HEIGHT, 1.0f);
        p[kParticleFlagByte] = kCullShown;
        // The kind is changed after addBlock has taken the particle, so no check made on the group
        // beforehand can have seen it. Position, size and flags are all those of a visible
        // particle, which leaves the draw record as the only reason for a refusal.
        std::memcpy(p + 32 + DRAW_KIND, &c.kind, 2);
        if (c.kind == DRAW_KIND_STRIP || c.kind == DRAW_KIND_LINE_LIST)
            std::memcpy(p + 32 + DRAW_LIST_COUNT, &c.count, 4);
        // The predicate and the walk are checked against the same answer, so the two cannot drift
        // apart. The 160 must match the particle size given to cullPlan above.
        EXPECT_EQ(particleDrawRecordFits(0, p, 160), c.registered);
        z64test::RecordingEffectEngine engine;
        CEffectCamera camera = cullCamera();
        particleGroupOps(0)->drawParticles(cg.group(), &engine, &camera);
        EXPECT_EQ(engine.draws.size(), c.registered ? 1u : 0u);
    }
}

// ---- Quads -----------------------------------------------------------------------------------

TEST(ParticleCullQuad, OrientedExtentsAndClampedKey) {
    // Axis x scaled by width / 2 and axis z by height / 2 (width 2, height 4): extents 1 along X,
    // 0.125 along Z and 0.25 along W.
    struct Case {
        const char* name;
        CullVec centre, axisX, axisY;
        bool in;
        float key;
    };
    // Axes have w = 0, so the translation row adds nothing to them: axis x maps to X alone and
    // axis z to Z and W. With w = 1 each extent would pick up the offset meant for points.
    const CullVec x{1, 0, 0, 0};
    const CullVec y{0, 1, 0, 0};
    const CullVec z{0, 0, 1, 0};
    // The W extent widens the bounds too: at z = -8, W' is 1 + 0.25 = 1.25 and the x bound 1.25 +
    // 1 = 2.25. The first centre has X = 2 and passes; turning its axis to y takes the 1 away, and
    // 2 is past 1.25. A centre at x = 1.25 gives X = 2.25, on the bound and so out. The key is W'
    // held to the limit, 1.25 becoming the limit and 0.5 + 0.25 = 0.75 staying as it is.
    const Case cases[] = {
        {"in through its x extent", {1, 0, -8, 1}, x, z, true, kCullQuadLimitBits},
        {"turned: no x extent", {1, 0, -8, 1}, y, z, false, 0},
        {"on the right bound", {1.25f, 0, -8, 1}, x, z, false, 0},
        {"on the left bound", {-3.25f, 0, -8, 1}, x, z, false, 0},
        {"nearer: key below the limit", {0, 0, -4, 1}, x, z, true, 0.75f},
        {"on the camera plane", {0, 0, 0, 1}, x, z, false, 0},
    };
    const S_CULL_VIEW view = makeCullView(cullCamera());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::uint8_t p[kCullQuadBytes] = {};
        cullPutVec(p, CULL_QUAD_AXIS_X, c.axisX);
        cullPutVec(p, CULL_QUAD_AXIS_Y, c.axisY);
        cullPutVec(p, CULL_QUAD_CENTRE, c.centre);
        cullPut(p, CULL_SPRITE_WIDTH, 2.0f);
        cullPut(p, CULL_SPRITE_HEIGHT, 4.0f);
        float key = -1.0f;
        EXPECT_EQ(cullQuad(view, p, &key), c.in);
        if (c.in) {
            EXPECT_EQ(key, c.key);
        }
    }
}

// Takes one centre that passes and one that lies on the bound from the table above through the
// group's own operations. This shows that kind 2 is wired to the quad test, with its clamped key,
// and that the kill flag works for it.
TEST(ParticleCullQuad, KindTwoRowCullsAndKills) {
    CullGroup cg(cullPlan(2, 168, kCullKill));
    CParticleGroup* g = cg.group();
    const std::vector<std::uint8_t*> p = cg.addBlock(2);
    const CullVec centres[] = {{1, 0, -8, 1}, {1.25f, 0, -8, 1}};
    for (std::size_t i = 0; i < 2; ++i) {
        cullPutVec(p[i], CULL_QUAD_AXIS_X, {1, 0, 0, 0});
        cullPutVec(p[i], CULL_QUAD_AXIS_Y, {0, 0, 1, 0});
        cullPutVec(p[i], CULL_QUAD_CENTRE, centres[i]);
        cullPut(p[i], CULL_SPRITE_WIDTH, 2.0f);
        cullPut(p[i], CULL_SPRITE_HEIGHT, 4.0f);
        p[i][kParticleFlagByte] = kCullShown;
    }
    z64test::RecordingEffectEngine engine;
    CEffectCamera camera = cullCamera();
    opsOf(g).drawParticles(g, &engine, &camera);
    ASSERT_EQ(engine.draws.size(), 1u);
    EXPECT_EQ(engine.draws[0].record, p[0] + 32);
    EXPECT_EQ(engine.draws[0].depth, kCullQuadLimitBits);
    EXPECT_TRUE(cullIsLive(g, p[0]));
    EXPECT_FALSE(cullIsLive(g, p[1]));
}

// ---- Trails ----------------------------------------------------------------------------------

constexpr std::uint32_t kCullTrailPoints = 4;
// The points are the last part of the layout used here, so the end of the fourth point is the size
// of the particle. The trail test gets this size and can tell from it whether a ring index leads
// outside.
std::uint32_t cullTrailBytes(const S_TRAIL_CULL_LAYOUT& layout) {
    return layout.pointsAt + layout.stride * kCullTrailPoints;
}

// The head, the point at 'ring' and decoy points elsewhere that would put it out of view.
void cullTrailParticle(std::uint8_t* p, const S_TRAIL_CULL_LAYOUT& layout, const CullVec& head,
                       std::uint8_t ring, const CullVec& point, float radius) {
    // When 'ring' is 4 or more no slot matches, and all four points are decoys. The index is still
    // stored in the particle, which is what the case with ring 255 needs.
    cullPutVec(p, layout.headAt, head);
    p[layout.ringAt] = ring;
    cullPut(p, layout.radiusAt, radius);
    for (std::uint32_t i = 0; i < kCullTrailPoints; ++i)
        cullPutVec(p, layout.pointsAt + layout.stride * i,
                   i == ring ? point : CullVec{100, 100, 100, 1});
}

TEST(ParticleCullTrail, RadiusAndKeyClamps) {
    const float depthFloor = 0.5f * kCullFloorFactorBits;
    struct Case {
        const char* name;
        CullVec head;
        std::uint8_t ring;
        CullVec point;
        float radius;
        bool in;
        float key;
    };
    // In the first case X and W are both 1, so without the length of 2 between head and point it
    // would sit on the bound and fail. At x = 1.25, X is 2.25 and the margin must exceed 1.25:
    // 0.75 falls short, 1.5 is enough. At z = -1, Z is 0.4375 and W 0.125: radius 1 gives 0.125 +
    // 0.5 = 0.625 and passes, radius 0.5 gives 0.375 and fails. The passing key, 0.125, is lifted
    // to the floor.
    const Case cases[] = {
        {"in through the head-to-point length",
         {0, 0, -8, 1},
         2,
         {2, 0, -8, 1},
         0,
         true,
         kCullTrailLimitBits},
        {"point at its head: extra radius only, too small",
         {1.25f, 0, -8, 1},
         1,
         {1.25f, 0, -8, 1},
         0.75f,
         false,
         0},
        {"point at its head: extra radius only, enough",
         {1.25f, 0, -8, 1},
         1,
         {1.25f, 0, -8, 1},
         1.5f,
         true,
         kCullTrailLimitBits},
        {"near: key raised to the floor", {0, 0, -1, 1}, 0, {0, 0, -1, 1}, 1, true, depthFloor},
        {"near: depth margin (radius x J) too small",
         {0, 0, -1, 1},
         0,
         {0, 0, -1, 1},
         0.5f,
         false,
         0},
        {"between floor and limit: key unclamped", {0, 0, -6, 1}, 3, {0, 0, -6, 1}, 1, true, 0.75f},
        {"ring index past the record", {0, 0, -8, 1}, 255, {0, 0, -8, 1}, 1, false, 0},
    };
    const S_CULL_VIEW view = makeCullView(cullCamera());
    // The cases are stated in terms of a layout's offsets, so the same table serves both layouts
    // and the results must not depend on which one is in use.
    for (const S_TRAIL_CULL_LAYOUT& layout : {kTrailCullLayout, kRibbonCullLayout}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.name << ", head at " << layout.headAt);
            std::vector<std::uint8_t> p(cullTrailBytes(layout));
            cullTrailParticle(p.data(), layout, c.head, c.ring, c.point, c.radius);
            float key = -1.0f;
            // The size is passed so that the point named by the ring byte can be checked before it
            // is read. With ring 255 the head and the radius alone would pass, so the refusal
            // comes from that check.
            EXPECT_EQ(cullTrail(view, p.data(), static_cast<std::uint32_t>(p.size()), layout, &key),
                      c.in);
            if (c.in) {
                EXPECT_EQ(key, c.key);
            }
        }
    }
}

TEST(ParticleCullTrail, KindsFourFiveAndSixReadTheirOwnLayout) {
    struct Case {
        std::uint32_t kind;
        S_TRAIL_CULL_LAYOUT layout;
    };
    // Kinds 4 and 5 share a layout and kind 6 has another. Each group holds one particle that
    // passes through its head-to-point length and one whose radius is too small, so picking the
    // wrong layout for a kind would read other bytes as head, ring and radius.
    for (const Case& c :
         {Case{4, kTrailCullLayout}, Case{5, kTrailCullLayout}, Case{6, kRibbonCullLayout}}) {
        SCOPED_TRACE(c.kind);
        CullGroup cg(cullPlan(c.kind, cullTrailBytes(c.layout), kCullKill));
        CParticleGroup* g = cg.group();
        const std::vector<std::uint8_t*> p = cg.addBlock(2);
        cullTrailParticle(p[0], c.layout, {0, 0, -8, 1}, 2, {2, 0, -8, 1}, 0);
        cullTrailParticle(p[1], c.layout, {1.25f, 0, -8, 1}, 1, {1.25f, 0, -8, 1}, 0.75f);
        p[0][kParticleFlagByte] = kCullShown;
        p[1][kParticleFlagByte] = kCullShown;
        z64test::RecordingEffectEngine engine;
        CEffectCamera camera = cullCamera();
        drawTrailParticles(g, &engine, &camera);
        ASSERT_EQ(engine.draws.size(), 1u);
        EXPECT_EQ(engine.draws[0].record, p[0] + 32);
        EXPECT_EQ(engine.draws[0].depth, kCullTrailLimitBits);
        EXPECT_TRUE(cullIsLive(g, p[0]));
        EXPECT_FALSE(cullIsLive(g, p[1]));
    }
}

// ---- Chains ----------------------------------------------------------------------------------

constexpr std::uint32_t kCullChainSentinel = 0xA5A5A5A5u;

// A chain particle along axis z (width factor 2, colour by index).
void cullChainParticle(std::uint8_t* p, const CullVec& position, std::uint32_t index,
                       std::uint8_t flagByte) {
    cullPutVec(p, CULL_CHAIN_POSITION, position);
    cullPutVec(p, CULL_CHAIN_AXIS, {0, 0, 1, 0});
    // Each index gets a different width, so copying from the wrong neighbour shows up: index 3 has
    // 2.375 and index 4 has 2.5. The steps of an eighth are exact in binary, which keeps the
    // expected depth exact as well.
    cullPut(p, CULL_CHAIN_WIDTH, 2.0f + static_cast<float>(index) / 8.0f);
    const std::uint32_t colour = 0x11223300u + index;
    std::memcpy(p + CULL_CHAIN_COLOUR, &colour, 4);
    std::memcpy(p + CULL_CHAIN_END_COLOUR, &kCullChainSentinel, 4);
    p[kParticleFlagByte] = flagByte;
}

// The chain's mode in p0, and its head: a live particle of the group the chain hangs under, with
// the base width.
void cullChainHead(CParticleGroup* chain, CullGroup& parent, std::uint8_t* p0, std::uint32_t mode,
                   float baseWidth) {
    // The head belongs to the parent group, not to the chain, and only the chain's first particle
    // stores the link to it and the mode. The links are raw pointers, so the parent must outlive
    // the draw call; the tests keep it in the same scope for that reason.
    std::uint8_t* head = parent.addBlock(1).front();
    chain->setPointer(CParticleGroup::CHILD_PARENT_GROUP, parent.group());
    std::memcpy(p0 + CULL_CHAIN_MODE, &mode, 4);
    std::memcpy(p0 + CULL_CHAIN_BASE, &head, sizeof head);
    cullPut(head, CULL_CHAIN_BASE_WIDTH, baseWidth);
}

TEST(ParticleCullChain, SegmentsRegisterFromTheFirstBlockAndCarryTheirEnds) {
    // Pairs (0, 1) and (3, 4) are in view, (1, 2) and (2, 3) are not. A second block of two adds
    // to the count but is not walked.
    const CullVec positions[] = {
        {-1, 0, -8, 1}, {1, 0, -8, 1}, {20, 0, -8, 1}, {22, 0, -4, 1}, {-1, 0, -4, 1}};
    for (std::uint8_t flags : {std::uint8_t{0}, kCullKill}) {
        SCOPED_TRACE(int{flags});
        CullGroup cg(cullPlan(9, kCullChainBytes, flags));
        CParticleGroup* g = cg.group();
        const std::vector<std::uint8_t*> p = cg.addBlock(5);
        // These two lie far out of view. If the walk reached them, the kill flag would remove the
        // first of them, so finding both alive at the end shows that they are counted but not
        // walked.
        const std::vector<std::uint8_t*> other = cg.addBlock(2);
        for (std::uint32_t i = 0; i < 5; ++i) cullChainParticle(p[i], positions[i], i, kCullShown);
        for (std::uint8_t* q : other) cullChainParticle(q, {50, 0, -8, 1}, 9, kCullShown);
        CullGroup parent(cullPlan(0, 160, 0));
        cullChainHead(g, parent, p[0], 1, 1.0f);
        // The last particle of the first block starts no pair, so its count field must keep this
        // value. Writing it there would mean the walk had gone one step too far.
        const std::uint16_t untouched = 0xBEEF;
        std::memcpy(p[4] + CULL_CHAIN_COUNT, &untouched, 2);

        z64test::RecordingEffectEngine engine;
        CEffectCamera camera = cullCamera();
        drawChainParticles(g, &engine, &camera);

        ASSERT_EQ(engine.draws.size(), 2u);
        EXPECT_EQ(engine.draws[0].record, p[0] + 32);
        EXPECT_EQ(engine.draws[0].depth, kCullQuadLimitBits);
        EXPECT_EQ(engine.draws[1].record, p[3] + 32);
        // W 0.5 plus an eighth of the half widths 1.1875 and 1.25 (factors 2.375 and 2.5).
        EXPECT_EQ(engine.draws[1].depth, 0.8046875f);
        for (const auto& d : engine.draws) EXPECT_EQ(d.extra, 0u);
        // Every pair's first particle knows the chain's count (all blocks) and its pair number.
        for (std::uint16_t i = 0; i < 4; ++i) {
            EXPECT_EQ(cullHalf(p[i], CULL_CHAIN_COUNT), 7) << i;
            EXPECT_EQ(cullHalf(p[i], CULL_CHAIN_PAIR), i) << i;
        }
        EXPECT_EQ(cullHalf(p[4], CULL_CHAIN_COUNT), untouched);
        // A registered segment carries its end particle's colour, width and position.
        for (std::uint32_t s : {0u, 3u}) {
            EXPECT_EQ(std::memcmp(p[s] + CULL_CHAIN_END_COLOUR, p[s + 1] + CULL_CHAIN_COLOUR, 4),
                      0);
            EXPECT_EQ(cullGet(p[s], CULL_CHAIN_END_WIDTH), cullGet(p[s + 1], CULL_CHAIN_WIDTH));
            EXPECT_EQ(std::memcmp(p[s] + CULL_CHAIN_END_POSITION, positions[s + 1].data(), 16), 0);
        }
        // Pair (1, 2) is out of view, so nothing may be copied into its first particle. With the
        // kill flag that particle is already dead here, but its bytes can still be read because
        // the block is freed only in the destructor of CullGroup.
        std::uint32_t end;
        std::memcpy(&end, p[1] + CULL_CHAIN_END_COLOUR, 4);
        EXPECT_EQ(end, kCullChainSentinel);
        // With bit 3 the first particles of the failed pairs go; the last and the second block
        // stay.
        for (std::uint32_t i = 0; i < 5; ++i)
            EXPECT_EQ(cullIsLive(g, p[i]), flags == 0 || (i != 1 && i != 2)) << i;
        for (std::uint8_t* q : other) EXPECT_TRUE(cullIsLive(g, q));
    }
}

TEST(ParticleCullChain, WhatDrawsNothing) {
    // Each with bit 3 and every pair out of view: nothing registered, nothing killed.
    struct Case {
        const char* name;
        std::uint32_t particles;
        std::uint32_t mode;
        std::size_t draws;
    };
    // One particle makes no pair. Mode 4 is the first value past the modes 0 to 3 that do draw.
    // The mode with its top bit set would be negative as a signed number and slip through a signed
    // "less than 4", so it tells whether the comparison is unsigned.
    const Case cases[] = {
        {"one particle", 1, 1, 0},
        {"mode 4", 3, 4, 0},
        {"mode with its top bit set", 3, 0x80000000u, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CullGroup cg(cullPlan(9, kCullChainBytes, kCullKill));
        CParticleGroup* g = cg.group();
        const std::vector<std::uint8_t*> p = cg.addBlock(c.particles);
        // The points start at x = 40, so a walk that did take place would fail the view test and
        // kill with this flag. That makes the unchanged particle count proof that the pairs were
        // never tested, and not just that nothing was visible.
        for (std::uint32_t i = 0; i < c.particles; ++i)
            cullChainParticle(p[i], {40.0f * static_cast<float>(i + 1), 0, -8, 1}, i, kCullShown);
        CullGroup parent(cullPlan(0, 160, 0));
        cullChainHead(g, parent, p[0], c.mode, 1.0f);
        z64test::RecordingEffectEngine engine;
        CEffectCamera camera = cullCamera();
        drawChainParticles(g, &engine, &camera);
        EXPECT_EQ(engine.draws.size(), c.draws);
        EXPECT_EQ(liveParticlesOf(g).size(), c.particles);
    }
}

TEST(ParticleCullChain, EveryModeCullsAlikeAndHiddenSegmentsStay) {
    // Two particles at one point, their own axes along x: only the width the base gives them
    // (base width x width factor / 2 each side) reaches into the view.
    struct Case {
        std::uint32_t mode;
        float baseWidth;
        std::uint8_t flagByte;
        bool registered, killed;
    };
    // Both ends have X = 4 and W = 1. With base width 2 and factor 2 each end adds a half width of
    // 2, so the bound is 1 + 2 + 2 = 5 and the segment is in; with base width 1 it is 1 + 1 + 1 =
    // 3 and the segment is out. Hidden segments use the wide base, so they are in view and must be
    // neither registered nor killed.
    const Case cases[] = {
        {0, 2.0f, kCullShown, true, false},   {1, 2.0f, kCullShown, true, false},
        {2, 2.0f, kCullShown, true, false},   {3, 2.0f, kCullShown, true, false},
        {1, 1.0f, kCullShown, false, true},   {0, 1.0f, kCullShown, false, true},
        {1, 2.0f, kCullHidden, false, false}, {0, 2.0f, kCullHidden, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " base " << c.baseWidth
                                          << " flags " << int{c.flagByte});
        CullGroup cg(cullPlan(9, kCullChainBytes, kCullKill));
        CParticleGroup* g = cg.group();
        const std::vector<std::uint8_t*> p = cg.addBlock(2);
        for (std::uint32_t i = 0; i < 2; ++i) {
            cullChainParticle(p[i], {3, 0, -8, 1}, 0, c.flagByte);
            // Replaces the z axis and the width set by the helper. Along x the width widens the
            // segment sideways into the view, whereas along z it would change only Z and W.
            cullPutVec(p[i], CULL_CHAIN_AXIS, {1, 0, 0, 0});
            cullPut(p[i], CULL_CHAIN_WIDTH, 2.0f);
        }
        CullGroup parent(cullPlan(0, 160, 0));
        cullChainHead(g, parent, p[0], c.mode, c.baseWidth);
        z64test::RecordingEffectEngine engine;
        CEffectCamera camera = cullCamera();
        drawChainParticles(g, &engine, &camera);
        ASSERT_EQ(engine.draws.size(), c.registered ? 1u : 0u);
        if (c.registered) {
            EXPECT_EQ(engine.draws[0].record, p[0] + 32);
        }
        EXPECT_EQ(cullIsLive(g, p[0]), !c.killed);
        // A kill removes the first particle of a pair. The second one starts no pair here, so it
        // must survive in each of the cases.
        EXPECT_TRUE(cullIsLive(g, p[1]));
        std::uint32_t end;
        std::memcpy(&end, p[0] + CULL_CHAIN_END_COLOUR, 4);
        // The end data is written only for a registered segment. A hidden segment in view
        // therefore keeps the mark, just like one that was culled.
        EXPECT_EQ(end == kCullChainSentinel, !c.registered);
    }
}

// ---- The group check's draw record -----------------------------------------------------------

TEST(ParticleCullDrawRecordCheck, KindAndLengthOfTheTemplatesDrawRecord) {
    struct Case {
        const char* name;
        std::uint32_t groupKind;
        std::uint16_t drawKind;
        std::uint32_t size;
        std::uint32_t listCount;
        std::int32_t span;
        bool ok;
    };
    // Sizes come in pairs around each limit: 167 and 168 for 32 + 136, 179 and 180 for 32 + 84 + 2
    // x 32. The count of 2^28 would need 2^33 bytes, which is 0 in 32 bits, so a wrapped product
    // would pass for an empty list within 400 bytes. The row with span 288 has a count of 0 and
    // ample size, so only the template's span can be the cause of its refusal.
    const Case cases[] = {
        {"sprite, 32 + 80", 0, DRAW_KIND_SPRITE, 112, 0, 0, true},
        {"rotated sprite, 32 + 80", 1, DRAW_KIND_ROTATED_SPRITE, 112, 0, 0, true},
        {"own-frame quad on a short record", 0, DRAW_KIND_QUAD, 167, 0, 0, false},
        {"own-frame quad, 32 + 136", 0, DRAW_KIND_QUAD, 168, 0, 0, true},
        {"mesh instance on a short record", 1, DRAW_KIND_MESH, 167, 0, 0, false},
        {"mesh instance, 32 + 136", 1, DRAW_KIND_MESH, 168, 0, 0, true},
        {"quad group's own-frame quad on its least record", 2, DRAW_KIND_QUAD, 160, 0, 0, false},
        {"quad group's own-frame quad", 2, DRAW_KIND_QUAD, 168, 0, 0, true},
        {"quad group with a sprite record", 2, DRAW_KIND_SPRITE, 160, 0, 0, true},
        {"strip of 2 vertices, 32 + 84 + 64", 0, DRAW_KIND_STRIP, 180, 2, 0, true},
        {"strip of 2 vertices, one byte short", 0, DRAW_KIND_STRIP, 179, 2, 0, false},
        {"line list of none", 1, DRAW_KIND_LINE_LIST, 116, 0, 0, true},
        {"line list of 2^28 vertices", 0, DRAW_KIND_LINE_LIST, 400, 0x10000000u, 0, false},
        {"line list count outside the template", 0, DRAW_KIND_LINE_LIST, 400, 0, 288, false},
        {"nothing to draw", 0, DRAW_KIND_NOTHING, 112, 0, 0, true},
        {"callback outside the strip kinds", 0, DRAW_KIND_CALLBACK, 400, 0, 0, false},
        {"indirect", 0, DRAW_KIND_INDIRECT, 400, 0, 0, false},
        {"matrix sprite", 0, DRAW_KIND_MATRIX_BASE, 400, 0, 0, false},
        {"matrix callback", 0, DRAW_KIND_MATRIX_BASE + DRAW_KIND_CALLBACK, 400, 0, 0, false},
        {"last matrix form", 1, DRAW_KIND_COUNT - 1, 400, 0, 0, false},
        {"past the kinds", 0, DRAW_KIND_COUNT, 400, 0, 0, false},
        {"past the kinds, u16 top", 2, 0xFFFF, 400, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        z64test::ParticleGroupPlan plan = cullPlan(c.groupKind, c.size, 0);
        plan.templateSpan = c.span;
        // The template's draw record starts at byte 32, as in a live particle. The count is
        // written for each kind, not only for the lists, and is 0 in the rows that are not lists.
        plan.templateWords = {{32, c.drawKind}, {32 + DRAW_LIST_COUNT, c.listCount}};
        z64test::ParticleBlockWriter w;
        // The record is kept as an offset and turned into a pointer only when the writer is done,
        // since the check takes the record together with the bounds of the finished block.
        const std::size_t at = z64test::placeParticleGroup(w, plan).record;
        const std::vector<std::uint8_t>& b = w.bytes();
        EXPECT_EQ(checkParticleGroup(b.data() + at, b.data(), b.data() + b.size()), c.ok);
    }
}

TEST(ParticleCullDrawRecordCheck, GroupsWithoutParticlesKeepNoDrawRecord) {
    // Kinds 10 and 11 hold their own words where a draw record would be; nothing draws them.
    for (std::uint32_t kind : {10u, 11u}) {
        z64test::ParticleGroupPlan plan;
        plan.kind = kind;
        plan.particleSize = kind == 10 ? 76 : 100;
        plan.poolA = 0;
        plan.poolB = 0;
        // In a group of kind 0 this same word is refused, as the "indirect" row above shows.
        // Passing here means that the check does not read byte 32 as a draw kind for groups 10 and
        // 11.
        plan.templateWords = {{32, DRAW_KIND_INDIRECT}};
        z64test::ParticleBlockWriter w;
        const std::size_t at = z64test::placeParticleGroup(w, plan).record;
        const std::vector<std::uint8_t>& b = w.bytes();
        EXPECT_TRUE(checkParticleGroup(b.data() + at, b.data(), b.data() + b.size())) << kind;
    }
}

}  // namespace
}  // namespace mgfx
