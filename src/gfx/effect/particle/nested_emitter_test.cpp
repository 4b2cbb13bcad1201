// Tests of the nested groups' emitters inside real blocks: the owner's rate slot with its carry,
// the spread spawns moved back along the owner's motion, the spawn frame, the hand-off to each
// generator (frame, velocity, size factor, source record), the end of a step whose groups all
// refused, and the record check.
#include "gfx/effect/particle/nested_emitter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include "gfx/effect/particle/effect_random.h"
#include "gfx/effect/particle/emission_shape.h"
#include "gfx/effect/particle/particle_block_check.h"
#include "gfx/effect/particle/particle_effect.h"
#include "gfx/effect/particle/particle_group.h"
#include "gfx/effect/particle/particle_pool.h"
#include "gfx/effect/particle/particle_spawner.h"
#include "system/mgfx/system_test_support.h"
#include "testing/effect_random_reset.h"
#include "testing/expect_vector4.h"
#include "testing/failing_allocator.h"
#include "testing/particle_emitter_records.h"
#include "testing/particle_nested_emitter_records.h"

namespace mgfx {
namespace nested_emitter_test {

using Bytes = std::vector<std::uint8_t>;
using Frame = std::array<float, 16>;

// The target groups' particles (kind 0): age and lifetime, position Q, local matrix L, velocity
// V and the seed index.
constexpr std::int32_t kAgeAt = z64test::kSpriteAgeOffset;
// The position's 16 bytes end at 112 if it lies at 96 or below, where the matrix begins; no two of
// these fields may share bytes, because the tests read them back one by one.
constexpr std::int32_t kQAt = z64test::kSpritePositionOffset;
// The matrix takes 64 bytes, 112 to 175, so the velocity follows at 176. The seed index after it
// at 192 closes the record at 196 bytes, the particle size below. Moving one of these offsets
// means moving the ones behind it.
constexpr std::int32_t kLAt = 112;
constexpr std::int32_t kVAt = 176;
constexpr std::int32_t kSeedAt = 192;
constexpr std::uint32_t kTargetParticleBytes = 196;
// The owner particles: large enough for either kind's places, the size factor behind them.
constexpr std::uint32_t kOwnerBytes = 400;
// The float fills bytes 392 to 395, so an owner particle needs 396 bytes to hold it. It lies
// behind kind-3 slot 4 (380 to 391) and behind the kind-8 slot (368 to 379), so writing a rate
// slot of the tests cannot change the factor.
constexpr std::int32_t kSizeFactorAt = 392;

// Q := B x N, L := F with row 3 := B; V := the spawner's initial velocity.
const std::vector<z64test::ParticleCommandPair> kPlaceAtBirth = {{1, 5}, {2, 1}};
// L := F as it is.
const std::vector<z64test::ParticleCommandPair> kKeepFrame = {{1, 6}, {2, 1}};

// 'records' bounds how many particles the group can hold: with 4, the fifth spawn is refused. The
// tests of refusal depend on this, and the counting tests choose it large enough not to be cut
// short.
z64test::ParticleGroupPlan targetGroup(std::uint32_t records = 16, std::uint32_t flags = 0) {
    z64test::ParticleGroupPlan g;
    g.flags = flags | PARTICLE_GROUP_UPDATES;  // the first update ages by the time offset
    g.poolB = records;
    g.particleSize = kTargetParticleBytes;
    // Pairs of a field number and its byte offset in the particle. targetParticles reads through
    // the same constants, so an offset changes here and there together.
    g.fields = {{3, kAgeAt}, {4, z64test::kSpriteLifetimeOffset},
                {6, kQAt},   {12, kLAt},
                {10, kVAt},  {57, kSeedAt}};
    return g;
}

// The group whose emitters these are: its field table names the owners' size factor.
z64test::ParticleGroupPlan holderGroup(std::int32_t sizeFactorAt) {
    z64test::ParticleGroupPlan g;
    g.poolB = 1;
    g.particleSize = kOwnerBytes;
    // A negative offset leaves the field out of the table, which is how a test gets owners without
    // a size factor; buildEmission then spawns with a scale of 1.0.
    if (sizeFactorAt >= 0) g.fields = {{PARTICLE_FIELD_SIZE_FACTOR, sizeFactorAt}};
    return g;
}

// What one test block is made of. The defaults give one target group with one spawner and one
// generator, so a test sets just the parts it is about.
struct EmitSetup {
    std::vector<z64test::ParticleGroupPlan> targets = {targetGroup()};
    // Spawners by target index; empty: one default spawner per target.
    std::vector<z64test::ParticleSpawnerEntry> spawners;
    // Given to each target group alike; the holder group gets none. Tests of the frame swap in
    // kKeepFrame, since kPlaceAtBirth overwrites row 3 of the matrix.
    std::vector<z64test::ParticleCommandPair> commands = kPlaceAtBirth;
    // Generators default to every spawner in order.
    z64test::NestedEmitterPlan emitter;
    std::int32_t sizeFactorAt = kSizeFactorAt;
};

// The block: the holder group, the targets, the spawners; the emitter appended behind the
// tables. Answers the bytes and the emitter's places.
Bytes setupBlock(const EmitSetup& s, z64test::PlacedNestedEmitter* placed,
                 z64test::BuiltParticleBlock* built) {
    // The holder has to be group 0: the target index i of a test becomes group i + 1 here, in the
    // spawner entries below and in the fixture's target().
    z64test::ParticleBlockPlan plan;
    plan.groups.push_back(holderGroup(s.sizeFactorAt));
    // The command list runs parallel to the group list, so the holder needs an entry too, though
    // an empty one; without it each target would take its neighbour's commands.
    plan.commands.push_back(std::nullopt);
    for (const z64test::ParticleGroupPlan& g : s.targets) {
        plan.groups.push_back(g);
        plan.commands.push_back(s.commands);
    }
    if (s.spawners.empty()) {
        for (std::size_t i = 0; i < s.targets.size(); ++i)
            plan.spawners.push_back({z64test::ParticleSpawnerPlan{}, i + 1});
    } else {
        for (z64test::ParticleSpawnerEntry e : s.spawners) {
            // Test entries count targets from 0, while the block counts groups with the holder
            // first: target 0 is group 1.
            e.group += 1;
            plan.spawners.push_back(e);
        }
    }
    *built = z64test::buildParticleBlock(plan);
    z64test::NestedEmitterPlan e = s.emitter;
    // An empty generator list means "all spawners in order", so it cannot stand for an emitter
    // without generators; a test of that sets the generator count to 0 instead.
    if (e.generators.empty()) {
        for (std::size_t i = 0; i < plan.spawners.size(); ++i) e.generators.push_back(i);
    }
    // The emitter's table names spawners by where their records were placed, so the block has to
    // be built before the emitter can be.
    std::vector<std::size_t> spawners;
    for (const z64test::PlacedParticleSpawner& p : built->spawners) spawners.push_back(p.record);
    z64test::ParticleBlockWriter w;
    // The writer goes on from the finished bytes, which keeps the offsets in 'built' valid: the
    // emitter's parts are added behind them and nothing moves.
    w.bytes() = built->bytes;
    *placed = z64test::placeNestedEmitter(w, e, spawners, built->groups[0].record);
    // The first word holds the block's size. It was written before the emitter was appended, so it
    // is brought up to the new end here; with the old size the emitter would lie outside the
    // block.
    w.putWord(0, static_cast<std::uint32_t>(w.size()));
    return w.bytes();
}

// A copy of the fields under test, so that results can be compared after the effect that held the
// particles is released.
struct TargetParticle {
    float age;
    Vector4 q;
    Frame l;
    Vector4 v;
};

// Oldest first.
std::vector<TargetParticle> targetParticles(CParticleGroup* g) {
    std::vector<TargetParticle> out;
    // Walks each block of the group and each block's list of used particles. A group without
    // particles gives an empty vector.
    for (S_PARTICLE_BLOCK* b = g->firstBlock(); b != nullptr; b = b->next) {
        for (std::uint8_t* p = b->usedList; p != nullptr;) {
            TargetParticle t{};
            std::memcpy(&t.age, p + kAgeAt, 4);
            std::memcpy(&t.q, p + kQAt, 16);
            std::memcpy(t.l.data(), p + kLAt, 64);
            std::memcpy(&t.v, p + kVAt, 16);
            out.push_back(t);
            // The link to the next particle is a pointer stored inside the record's bytes, so it
            // is copied out rather than read through a cast. It replaces p, which makes it the
            // loop's step.
            std::memcpy(&p, p + kParticleRecordNextOffset, sizeof p);
        }
    }
    // The lists' own order says nothing certain about age, so the particles are sorted by it. The
    // sort is stable: particles of equal age, as in a step without spread, keep the order of the
    // walk.
    std::stable_sort(out.begin(), out.end(), [](const TargetParticle& a, const TargetParticle& b) {
        return a.age > b.age;
    });
    return out;
}

void expectFrame(const Frame& got, const Frame& want) {
    for (std::size_t i = 0; i < 16; ++i) EXPECT_NEAR(got[i], want[i], 1e-5f) << "entry " << i;
}

// The random state after a number of draws, computed apart from the generator under test: one draw
// takes 7 to 7 x 69069 + 1 = 483484. The unsigned product wraps at 2^32, which is part of the
// sequence.
std::uint32_t randomAfter(std::uint32_t seed, int steps) {
    for (int i = 0; i < steps; ++i) seed = seed * 69069u + 1u;
    return seed;
}

// Holds one live effect, the emitter inside that effect's block and a bare byte array that plays
// the carrying particle. Since the owner is no real particle, a test can put a rate, a matrix or a
// size factor exactly where the emitter will read it.
class NestedEmitterTest : public SystemFixture {
protected:
    void SetUp() override {
        SystemFixture::SetUp();
        // A fixed seed for each test, so the draws made while spawning do not depend on which
        // tests ran before.
        z64test::resetEffectRandom(7);
    }
    void TearDown() override {
        // The effect goes back first, because its memory comes from 'allocator': the count of live
        // allocations below must be 0 once it is released, and that is how each test also checks
        // for leaks.
        if (effect != nullptr) effect->release();
        effect = nullptr;
        EXPECT_EQ(allocator.live(), 0);
        SystemFixture::TearDown();
    }

    // A fresh effect from the setup; the emitter restarted and carried by 'owner' (cleared).
    bool make(const EmitSetup& s) {
        // Lets a test call make once per case in a loop. The release ends the earlier effect's
        // block, so 'emitter' and any group or spawner pointer taken from it are stale until
        // fetched again.
        if (effect != nullptr) effect->release();
        effect = nullptr;
        z64test::PlacedNestedEmitter placed;
        z64test::BuiltParticleBlock built;
        // The block is placed behind 84 zero bytes. The cursor starts 4 bytes in, so the effect
        // reads 80 of them before the block, and the size passed along is shortened by the same 4.
        Bytes record(84, 0);
        const Bytes block = setupBlock(s, &placed, &built);
        record.insert(record.end(), block.begin(), block.end());
        const std::uint8_t* cursor = record.data() + 4;
        effect = CParticleEffect::createFromMemory(&cursor, record.size() - 4, &allocator, nullptr,
                                                   nullptr);
        if (effect == nullptr) return false;
        // The effect works on its own copy of the block, so the emitter is found by its offset in
        // that copy. Writing to the test's 'block' from here on would have no effect on it.
        emitter = const_cast<std::uint8_t*>(effect->block()) + placed.record;
        restartNestedEmitter(emitter);
        // Cleared for each case, so a carry, rate or matrix of the case before cannot leak into
        // this one. The carry matters most, as emitFromOwner adds to what it finds.
        owner.fill(0);
        setNestedEmitterOwner(emitter, owner.data());
        return true;
    }
    CParticleGroup* target(std::uint32_t i) const { return effect->group(i + 1); }
    S_PARTICLE_SPAWNER* generator(std::uint32_t i) const { return effect->spawner(i); }

    // The owner is raw bytes, so floats go in and out by memcpy; the offsets are those of the
    // particle, not of a slot.
    void putOwnerFloat(std::uint32_t at, float v) { std::memcpy(owner.data() + at, &v, 4); }
    float ownerFloat(std::uint32_t at) const {
        float v;
        std::memcpy(&v, owner.data() + at, 4);
        return v;
    }
    void putOwnerMatrix(std::uint32_t at, const Frame& m) {
        std::memcpy(owner.data() + at, m.data(), sizeof m);
    }

    z64test::FailingAllocator allocator;
    CParticleEffect* effect = nullptr;
    std::uint8_t* emitter = nullptr;
    alignas(16) std::array<std::uint8_t, kOwnerBytes> owner{};
};

constexpr Frame kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
constexpr std::uint32_t kKind8 = z64test::kNestedEmitterKind8Owner;

// In the first case n . p is 2 and the result (1, 0, 3). The normal's w of 9 and the point's w of
// 7 are there to be ignored: in the product they would add 63. In the second, n . p is 2r, and 2r
// x r = 1 comes off both x and y, giving (1, -1, 5).
TEST(NestedEmitterPlane, ProjectOntoPlaneRemovesTheNormalPartAndKeepsW) {
    const float r = 1.0f / std::sqrt(2.0f);
    const struct {
        Vector4 n, p, want;
    } cases[] = {
        {{0, 1, 0, 9}, {1, 2, 3, 7}, {1, 0, 3, 7}},
        {{r, r, 0, 0}, {2, 0, 5, -1}, {1, -1, 5, -1}},
        {{0, 0, 1, 0}, {4, 5, 0, 1}, {4, 5, 0, 1}},
    };
    for (const auto& c : cases) {
        Vector4 out{};
        projectOntoPlane(&out, c.n, c.p);
        Z64_EXPECT_VEC4_NEAR(out, c.want.x, c.want.y, c.want.z, c.want.w, 1e-6f);
    }
}

TEST_F(NestedEmitterTest, CountsFromTheOwnersRateSlotWithItsCarry) {
    // Its measure is 3, so rate mode 2 gives 2 x 0.25 x 3 = 1.5 a step: one spawn with 0.5
    // carried, then 1.5 + 0.5 = 2 more, 3 in all.
    const z64test::EmissionShapeRecord box{.kind = 1, .parameters = {1.0f, 1.0f, 3.0f}};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::uint32_t flags;
        std::uint32_t rateSlot;
        float rate;
        float dt;
        z64test::EmissionShapeRecord shape;
        float fade;
        // Running totals, not the spawns of one step: no update runs between the steps, so
        // particles of earlier steps are still in the group.
        std::vector<std::size_t> live;  // after each step
        std::vector<float> carries;
    };
    // With mode 0 the time step plays no part: a rate of 2.9 spawns 2 and carries 0.9, then 2.9 +
    // 0.9 = 3.8 spawns 3 and carries 0.8. With mode 1 at 30 a second and dt 1/60, a step is worth
    // 0.5, so the first and third steps spawn nothing and just fill the carry.
    const Case cases[] = {
        {"rate mode 1, 30 at 1/60",
         1,
         0,
         30.0f,
         1.0f / 60.0f,
         {.kind = 10},
         1.0f,
         {0, 1, 1, 2},
         {0.5f, 0.0f, 0.5f, 0.0f}},
        {"a count of 2.9", 0, 0, 2.9f, 0.1f, {.kind = 10}, 1.0f, {2, 5}, {0.9f, 0.8f}},
        {"rate mode 2: times the shape's measure",
         2,
         0,
         2.0f,
         0.25f,
         box,
         1.0f,
         {1, 3},
         {0.5f, 0.0f}},
        {"bit 5: times the fade level",
         1 | z64test::kNestedEmitterFade,
         0,
         8.0f,
         0.25f,
         {.kind = 10},
         0.5f,
         {1, 2},
         {0.0f, 0.0f}},
        {"the fade level without bit 5",
         1,
         0,
         8.0f,
         0.25f,
         {.kind = 10},
         0.5f,
         {2, 4},
         {0.0f, 0.0f}},
        {"slot 2 of a kind-3 owner", 0, 2, 1.5f, 0.1f, {.kind = 10}, 1.0f, {1, 3}, {0.5f, 0.0f}},
        {"the one slot of a kind-8 owner",
         kKind8,
         1,
         1.5f,
         0.1f,
         {.kind = 10},
         1.0f,
         {1, 3},
         {0.5f, 0.0f}},
        {"NaN", 0, 0, nan, 0.1f, {.kind = 10}, 1.0f, {0, 0}, {0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EmitSetup s;
        // 64 places are more than any case spawns, so the totals measure the count and not a full
        // group.
        s.targets = {targetGroup(64)};
        s.emitter.flags = c.flags;
        s.emitter.rateSlot = c.rateSlot;
        s.emitter.shape = c.shape;
        ASSERT_TRUE(make(s));
        effect->setFade(c.fade);
        // Every other slot holds a rate that would show.
        for (std::uint32_t i = 0; i < 4; ++i) putOwnerFloat(332 + 12 * i + 4, 7.0f);
        // The kind-8 case has a slot index of 1 but reads the one slot at 368. Were the index
        // followed, it would meet the 7.0 at slot 1 and spawn 7. Bytes 368 to 379 are also kind-3
        // slot 3, so the case's own rate has to be written after the loop above.
        const bool kind8 = (c.flags & kKind8) != 0;
        const std::uint32_t slot = kind8 ? 368 : 332 + 12 * c.rateSlot;
        putOwnerFloat(slot + 4, c.rate);
        for (std::size_t k = 0; k < c.live.size(); ++k) {
            emitFromOwner(emitter, c.dt);
            EXPECT_EQ(targetParticles(target(0)).size(), c.live[k]) << "step " << k;
            EXPECT_NEAR(ownerFloat(slot + 8), c.carries[k], 1e-5f) << "step " << k;
        }
    }
}

TEST_F(NestedEmitterTest, NothingWithoutAnOwner) {
    EmitSetup s;
    ASSERT_TRUE(make(s));
    // If the step ran with the rate taken per second, 5 x 0.1 would spawn nothing yet but leave a
    // carry of 0.5. The carry checked below therefore tells more than the empty group does.
    putOwnerFloat(332 + 4, 5.0f);
    setNestedEmitterOwner(emitter, nullptr);
    emitFromOwner(emitter, 0.1f);
    EXPECT_TRUE(targetParticles(target(0)).empty());
    EXPECT_EQ(ownerFloat(332 + 8), 0.0f);
}

TEST_F(NestedEmitterTest, SpreadSpawnsAreAgedOldestFirstAndMovedBackAlongTheOwnersMotion) {
    const Vector4 s0{1.0f, 2.0f, 3.0f, 1.0f};
    // The owner moves by (2, 0, -1) a second: S x V = (2, 0, -1, 0) for a point.
    Frame motion{};
    // Entries 12 and 14 are x and z of row 3. Points are row vectors with w 1, so that row alone
    // gives the velocity, wherever the point is.
    motion[12] = 2.0f;
    motion[14] = -1.0f;
    struct Case {
        const char* what;
        std::uint32_t flags;
        float dt;
        bool spread;
        float time;
    };
    // 'time' is what the frame-time flag adds to the ages, on top of any spread. With dt 0 there
    // is no step to spread over, so the spawns take the same path as without the flag.
    const Case cases[] = {
        {"spread", z64test::kNestedEmitterSpread, 0.5f, true, 0.0f},
        {"spread with the frame time",
         z64test::kNestedEmitterSpread | z64test::kNestedEmitterFrameTime, 0.5f, true, 0.5f},
        {"dt 0 takes the plain case", z64test::kNestedEmitterSpread, 0.0f, false, 0.0f},
        {"the plain case starts at time 0", 0, 0.5f, false, 0.0f},
        {"the plain case with the frame time", z64test::kNestedEmitterFrameTime, 0.5f, false, 0.5f},
    };
    // Both owner kinds run the same cases; what differs is where the slot, the motion and the
    // source record lie, and the flag that selects them.
    for (const bool kind8 : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(kind8 ? "kind-8 owner" : "kind-3 owner");
            EmitSetup s;
            // The second group keeps its particles in the emitter's space.
            s.targets = {targetGroup(), targetGroup(16, PARTICLE_GROUP_NO_MOTION)};
            s.emitter.flags = c.flags | (kind8 ? kKind8 : 0);
            s.emitter.shape.matrix = z64test::shapeScaleTranslateMatrix(1, 1, 1, s0.x, s0.y, s0.z);
            ASSERT_TRUE(make(s));
            const std::uint32_t slot = kind8 ? 368 : 332;
            putOwnerFloat(slot + 4, 3.25f);  // 3 spawns, carry 0.25
            putOwnerMatrix(kind8 ? 288 : 240, motion);
            // The source record is the transform node: the identity places at the spawn point.
            putOwnerMatrix((kind8 ? 144 : 96) + 16, kIdentity);
            emitFromOwner(emitter, c.dt);
            EXPECT_FLOAT_EQ(ownerFloat(slot + 8), 0.25f);

            // Spawns lie dt / 3.25 apart, the whole count including its fraction, and the youngest
            // is already 0.25 of that gap old. With dt 0.5 the gap is 0.1538 and the ages are
            // 0.0385, 0.1923 and 0.3462.
            const float step = c.dt / 3.25f;
            const float offset0 = step * 0.25f;
            const std::vector<TargetParticle> moved = targetParticles(target(0));
            const std::vector<TargetParticle> kept = targetParticles(target(1));
            ASSERT_EQ(moved.size(), 3u);
            ASSERT_EQ(kept.size(), 3u);
            // j counts from the youngest spawn while the particles come oldest first, hence the
            // index 2 - j. The oldest, 0.3462 old, is expected at x = 1 - 2 x 0.3462 = 0.3077 and
            // z = 3 + 0.3462.
            for (int j = 2; j >= 0; --j) {
                SCOPED_TRACE(j);
                const float age = c.spread ? static_cast<float>(j) * step + offset0 : 0.0f;
                const TargetParticle& m = moved[static_cast<std::size_t>(2 - j)];
                EXPECT_NEAR(m.age, age + c.time, 1e-6f);
                Z64_EXPECT_VEC4_NEAR(m.q, s0.x - 2.0f * age, s0.y, s0.z + age, s0.w, 1e-5f);
                // The group without motion gets the same ages but no move back: its particles stay
                // at the shape's place.
                const TargetParticle& k = kept[static_cast<std::size_t>(2 - j)];
                EXPECT_NEAR(k.age, age + c.time, 1e-6f);
                Z64_EXPECT_VEC4_NEAR(k.q, s0.x, s0.y, s0.z, s0.w, 1e-5f);
            }
        }
    }
}

TEST_F(NestedEmitterTest, TheSpawnFrameIsTheShapesMatrixWithUnitAxesOrTheIdentityAtItsPlace) {
    // Axes (0, 2, 0), (-3, 0, 0), (0, 0, 4); the shape sits at (1, 2, 3).
    const z64test::ShapeMatrix m = {0, 2, 0, 0, -3, 0, 0, 0, 0, 0, 4, 0, 1, 2, 3, 1};
    // With bit 7 the rows are divided by their lengths 2, 3 and 4, which keeps the rotation and
    // drops the scale. Without it the rotation is dropped as well, and just the place (1, 2, 3)
    // remains.
    for (const bool shapeFrame : {false, true}) {
        SCOPED_TRACE(shapeFrame ? "bit 7" : "no bit 7");
        EmitSetup s;
        s.commands = kKeepFrame;
        s.emitter.flags = shapeFrame ? std::uint32_t{z64test::kNestedEmitterShapeFrame} : 0u;
        s.emitter.shape.matrix = m;
        ASSERT_TRUE(make(s));
        // The flags choose rate mode 0, so a rate of 1 is one spawn whatever dt is.
        putOwnerFloat(332 + 4, 1.0f);
        emitFromOwner(emitter, 0.1f);
        const std::vector<TargetParticle> got = targetParticles(target(0));
        ASSERT_EQ(got.size(), 1u);
        expectFrame(got[0].l, shapeFrame ? Frame{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}
                                         : Frame{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1});
    }
}

// What buildEmission adds to the frame: the origin is the shape's place, the generator's mode
// chooses, and the generators' form of mode 1 is taken.
TEST_F(NestedEmitterTest, BuildEmissionOrientsFromTheShapesPlaceByTheGeneratorsMode) {
    // The three references differ in row 2 alone, the one that decides between the cases. Their
    // row 3 of (5, 6, 7) is unlike the shape's place, which shows that the frame's position comes
    // from the reference.
    const Frame upright = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    const Frame leaning = {1, 0, 0, 0, 0, 1, 0, 0, 0, -0.5f, 1, 0, 5, 6, 7, 1};
    const Frame tall = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 0, 5, 6, 7, 1};
    const Vector4 origin{1, 1, 1, 1};
    const Vector4 up{1, 3, 1, 4};  // d = (0, 2, 0, 3): along R's up row
    // The direction d is the point minus the shape's place, scaled to unit length by its x, y and
    // z: (0, 2, 0, 3) becomes n = (0, 1, 0) with w still 3, as the wanted row 2 shows. A point at
    // the origin has no direction, and the reference comes back unchanged.
    const struct {
        const char* what;
        std::uint32_t mode;
        const Frame* reference;
        Vector4 point;
        Frame want;
    } cases[] = {
        {"mode 0", 0, &leaning, up, leaning},
        {"mode 1 at the origin", 1, &leaning, origin, leaning},
        {"mode 2 at the origin", 2, &leaning, origin, leaning},
        {"mode 9 at the origin", 9, &leaning, origin, leaning},
        {"mode 1 along up, R2 ahead: n x R0",
         1,
         &upright,
         up,
         {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 3, 5, 6, 7, 1}},
        {"mode 1 along up, R2 against: R0 x n",
         1,
         &leaning,
         up,
         {-1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 3, 5, 6, 7, 1}},
        {"mode 2 along up: Z is R2 as it is",
         2,
         &tall,
         up,
         {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 0, 5, 6, 7, 1}},
    };
    // Mode 1 makes n row 2 and picks row 1 by the sign of n . R2. For 'upright' that is 0, so n x
    // R0 = (0, 0, -1); for 'leaning' it is -0.5, so R0 x n = (0, 0, 1). Row 0 is row 1 x row 2,
    // (1, 0, 0) or (-1, 0, 0). Mode 2 keeps R2 = (0, 0, 2), so its row 0 has length 2.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EmitSetup s;
        s.commands = kKeepFrame;
        // The mode is in the low bits of the spawner's flags, so it can be given as the whole
        // flags word; the 0 behind it is the target index.
        s.spawners = {{z64test::ParticleSpawnerPlan{.flags = c.mode}, 0}};
        s.emitter.shape.matrix = z64test::shapeScaleTranslateMatrix(1, 1, 1, 1, 1, 1);
        ASSERT_TRUE(make(s));
        // Called directly, without a rate slot: one call is one spawn, and the point serves as
        // spawn position and as sample.
        EXPECT_TRUE(
            buildEmission(generator(0), c.point, c.point, emitter, c.reference->data(), 0.0f));
        const std::vector<TargetParticle> got = targetParticles(target(0));
        ASSERT_EQ(got.size(), 1u);
        expectFrame(got[0].l, c.want);
    }
}

TEST_F(NestedEmitterTest, BuildEmissionVelocityAndSizeFactor) {
    // P x V = (2, 4, 6, 5) for P = (1, 2, 3, 1).
    Frame motion{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 5};
    const Vector4 p{1, 2, 3, 1};
    struct Case {
        const char* what;
        std::uint32_t spawnerFlags;
        std::uint32_t groupFlags;
        std::int32_t sizeFactorAt;
        bool carried;
        Vector4 velocity;  // the spawn velocity handed to the spawner
        float scale;       // the spawn scale the particle was made with
    };
    constexpr std::uint32_t inherit = S_PARTICLE_SPAWNER::INHERIT_VELOCITY;
    // Traced for the case with bit 4 and a size factor: P x V = (2, 4, 6, 5), x y z times the
    // inherit factor 0.5 gives (1, 2, 3, 5), and the shape adds (1, 0, 0) x 2.5, so the particle
    // moves at (3.5, 2, 3). Without an owner it is (1, 0, 0).
    const Case cases[] = {
        {"bit 4 clear", 0, 0, kSizeFactorAt, true, {0, 0, 0, 0}, 2.5f},
        {"bit 4 clear, the group without motion",
         0,
         PARTICLE_GROUP_NO_MOTION,
         kSizeFactorAt,
         true,
         {0, 0, 0, 0},
         2.5f},
        {"bit 4, the group without motion",
         inherit,
         PARTICLE_GROUP_NO_MOTION,
         kSizeFactorAt,
         true,
         {0, 0, 0, 0},
         2.5f},
        {"bit 4: P through V, x y z scaled", inherit, 0, kSizeFactorAt, true, {1, 2, 3, 5}, 2.5f},
        {"no size factor field", inherit, 0, -1, true, {1, 2, 3, 5}, 1.0f},
        {"no owner", inherit, 0, kSizeFactorAt, false, {0, 0, 0, 0}, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EmitSetup s;
        s.targets = {targetGroup(16, c.groupFlags)};
        z64test::ParticleSpawnerPlan spawner{.flags = c.spawnerFlags, .inheritFactor = 0.5f};
        // The particle's velocity is (1, 0, 0) x the spawn scale + the spawn velocity.
        spawner.velocityShape = z64test::EmissionShapeRecord{
            .kind = 10, .matrix = z64test::shapeScaleTranslateMatrix(1, 1, 1, 1, 0, 0)};
        s.spawners = {{spawner, 0}};
        s.sizeFactorAt = c.sizeFactorAt;
        ASSERT_TRUE(make(s));
        putOwnerMatrix(240, motion);
        putOwnerFloat(kSizeFactorAt, 2.5f);
        // Cleared after the motion and the factor are stored, so this case shows that they are
        // reached through the emitter's owner pointer and not otherwise.
        if (!c.carried) setNestedEmitterOwner(emitter, nullptr);
        S_PARTICLE_SPAWNER* g = generator(0);
        // A scale that no case expects. It shows that the call sets the scale itself even where no
        // factor is found; left standing, it would give a velocity of 9 along x.
        g->setReal(S_PARTICLE_SPAWNER::SPAWN_SCALE, 9.0f);
        EXPECT_TRUE(buildEmission(g, p, p, emitter, kIdentity.data(), 0.0f));
        const std::vector<TargetParticle> got = targetParticles(target(0));
        ASSERT_EQ(got.size(), 1u);
        Z64_EXPECT_VEC4_NEAR(got[0].v, c.scale + c.velocity.x, c.velocity.y, c.velocity.z, 0.0f,
                             1e-5f);
        // The spawn velocity keeps its w unscaled; the spawn scale is 1.0 again.
        EXPECT_FLOAT_EQ(g->real(S_PARTICLE_SPAWNER::SPAWN_VELOCITY + 12), c.velocity.w);
        EXPECT_EQ(g->real(S_PARTICLE_SPAWNER::SPAWN_SCALE), 1.0f);
    }
}

TEST_F(NestedEmitterTest, ASpawnPositionApartFromTheSampleMovesOnlyThePlace) {
    // Rows 0 to 2 are zero, so a point with w 1 gets the velocity (3, -1, 0) of row 3 whatever its
    // x, y and z.
    Frame motion{};
    motion[12] = 3.0f;
    motion[13] = -1.0f;
    const Vector4 sample{1, 4, 2, 1};
    const Vector4 apart{-6, 0, 9, 1};
    std::vector<TargetParticle> got;
    for (const bool same : {true, false}) {
        EmitSetup s;
        s.commands = kKeepFrame;
        s.spawners = {{z64test::ParticleSpawnerPlan{
                           .flags = 1 | S_PARTICLE_SPAWNER::INHERIT_VELOCITY, .inheritFactor = 1},
                       0}};
        ASSERT_TRUE(make(s));
        putOwnerMatrix(240, motion);
        // The place is the spawn position taken through the source record's matrix, 16 bytes into
        // that record. With the owner's cleared bytes there, both positions would collapse to
        // zero.
        putOwnerMatrix(96 + 16, kIdentity);
        EXPECT_TRUE(buildEmission(generator(0), same ? sample : apart, sample, emitter,
                                  kIdentity.data(), 0.0f));
        // Copied out in each round, because the next make releases the effect that holds the
        // particle.
        const std::vector<TargetParticle> one = targetParticles(target(0));
        ASSERT_EQ(one.size(), 1u);
        got.push_back(one[0]);
    }
    // Frame rows 0 to 2 and the velocity alike; the frame's row 3 is R's either way.
    expectFrame(got[1].l, got[0].l);
    Z64_EXPECT_VEC4_NEAR(got[1].v, got[0].v.x, got[0].v.y, got[0].v.z, got[0].v.w, 1e-6f);
    Z64_EXPECT_VEC4_NEAR(got[0].v, 3.0f, -1.0f, 0.0f, 0.0f, 1e-6f);
    Z64_EXPECT_VEC4_NEAR(got[0].q, sample.x, sample.y, sample.z, sample.w, 1e-6f);
    Z64_EXPECT_VEC4_NEAR(got[1].q, apart.x, apart.y, apart.z, apart.w, 1e-6f);
}

TEST_F(NestedEmitterTest, TheOwnersSourceRecordIsTheTransformNode) {
    const Vector4 p{1, 2, 3, 1};
    for (const bool kind8 : {false, true}) {
        SCOPED_TRACE(kind8 ? "kind-8 owner" : "kind-3 owner");
        EmitSetup s;
        s.emitter.flags = kind8 ? kKind8 : 0;
        ASSERT_TRUE(make(s));
        // Each kind's source record moves by its own translation: Q = S x N. The two matrices
        // overlap (112..175 and 160..223): the owner's kind is written last.
        Frame n3 = kIdentity, n8 = kIdentity;
        // Each kind moves along another axis, so a node read from the other kind's place cannot
        // give the wanted point: (1, 2, 3) goes to y = 12 for kind 3 and to x = -19 for kind 8.
        n3[13] = 10.0f;
        n8[12] = -20.0f;
        putOwnerMatrix(kind8 ? 96 + 16 : 144 + 16, kind8 ? n3 : n8);
        putOwnerMatrix(kind8 ? 144 + 16 : 96 + 16, kind8 ? n8 : n3);
        EXPECT_TRUE(buildEmission(generator(0), p, p, emitter, kIdentity.data(), 0.0f));
        const std::vector<TargetParticle> got = targetParticles(target(0));
        ASSERT_EQ(got.size(), 1u);
        if (kind8) {
            Z64_EXPECT_VEC4_NEAR(got[0].q, -19.0f, 2.0f, 3.0f, 1.0f, 1e-5f);
        } else {
            Z64_EXPECT_VEC4_NEAR(got[0].q, 1.0f, 12.0f, 3.0f, 1.0f, 1e-5f);
        }
    }
}

// Each request draws one value (its count's rounding) and a point shape none: the random state
// tells how many requests a step made.
TEST_F(NestedEmitterTest, AStepEndsOnceEveryGeneratorsGroupHasRefused) {
    const float inf = std::numeric_limits<float>::infinity();
    // A spawner whose count is 0 still draws for the rounding when asked, but takes no particle,
    // so its group is never the one to refuse.
    z64test::ParticleSpawnerPlan none;
    none.countProgram = z64test::constantScalarProgram(0.0f);
    struct Case {
        const char* what;
        float rate;
        std::vector<std::uint32_t> records;
        std::vector<z64test::ParticleSpawnerEntry> spawners;
        // Counts spawns times generators. A generator whose group has already refused is still
        // asked in later spawns, and its draw still counts, until the step ends.
        int requests;
        std::vector<std::size_t> live;
    };
    // With groups of 4 and 8 the small one refuses at spawn 5 and the large one at spawn 9, which
    // ends the step after 9 x 2 requests. With one shared group the refusal at spawn 5 is enough
    // for both generators, and the second is still asked in that spawn: 5 x 2. Where one group
    // never refuses, the bound of 65535 spawns ends the step.
    const Case cases[] = {
        // Groups of 4 and 8: the ninth spawn finds both full.
        {"infinite", inf, {4, 8}, {}, 9 * 2, {4, 8}},
        {"past 2^31", 3.0e9f, {4, 8}, {}, 9 * 2, {4, 8}},
        {"past 2^32", 1.0e20f, {4, 8}, {}, 9 * 2, {4, 8}},
        {"NaN", std::numeric_limits<float>::quiet_NaN(), {4, 8}, {}, 0, {0, 0}},
        // One group for two generators, one of which never asks: the group's refusal ends it.
        {"a shared group", inf, {4}, {{{}, 0}, {none, 0}}, 5 * 2, {4}},
        // A group that is never refused keeps the step going to its bound.
        {"a group never refused", inf, {4, 4}, {{{}, 0}, {none, 1}}, 0xFFFF * 2, {4, 0}},
        {"below the bound", 1000.0f, {4, 4}, {{{}, 0}, {none, 1}}, 1000 * 2, {4, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EmitSetup s;
        s.targets.clear();
        for (const std::uint32_t r : c.records) s.targets.push_back(targetGroup(r));
        s.spawners = c.spawners;
        s.emitter.flags = 0;
        ASSERT_TRUE(make(s));
        putOwnerFloat(332 + 4, c.rate);
        // Seeded after make, right before the step, so the difference between the two states is
        // made of this step's draws alone.
        z64test::resetEffectRandom(5);
        emitFromOwner(emitter, 0.1f);
        EXPECT_EQ(effectRandomState(), randomAfter(5, c.requests));
        for (std::size_t i = 0; i < c.live.size(); ++i)
            EXPECT_EQ(targetParticles(target(static_cast<std::uint32_t>(i))).size(), c.live[i]);
        // Infinity and NaN have no usable fraction; a NaN left in the carry would spoil the count
        // of each later step.
        if (!std::isfinite(c.rate)) {
            EXPECT_EQ(ownerFloat(332 + 8), 0.0f);
        }
    }
}

TEST_F(NestedEmitterTest, BuildEmissionAnswersTheGroupsRefusal) {
    EmitSetup s;
    // Room for one particle: the first call takes it and the second finds the group full.
    s.targets = {targetGroup(1)};
    ASSERT_TRUE(make(s));
    const Vector4 p{0, 0, 0, 1};
    EXPECT_TRUE(buildEmission(generator(0), p, p, emitter, kIdentity.data(), 0.0f));
    EXPECT_FALSE(buildEmission(generator(0), p, p, emitter, kIdentity.data(), 0.0f));
    // The scale has to be put back on the refused path too, or the next spawn through this spawner
    // would inherit it.
    EXPECT_EQ(generator(0)->real(S_PARTICLE_SPAWNER::SPAWN_SCALE), 1.0f);
}

TEST_F(NestedEmitterTest, RestartSetsBit3AndBindsTheShape) {
    EmitSetup s;
    // The word is filled with a pattern first, so that finding the operations of kind 1 afterwards
    // proves that the restart in make replaced it.
    s.emitter.shape = z64test::EmissionShapeRecord{.kind = 1, .operationWord = 0x5A5A5A5A};
    ASSERT_TRUE(make(s));
    std::uint32_t flags;
    std::memcpy(&flags, emitter + NESTED_EMITTER_FLAGS, 4);
    // The plan's own flags must survive: the restart adds its bit to the word and does not
    // overwrite it.
    EXPECT_EQ(flags, z64test::kNestedEmitterRatePerSecond | z64test::kNestedEmitterRestarted);
    std::int32_t link;
    std::memcpy(&link, emitter + NESTED_EMITTER_SHAPE, 4);
    // The link is self-relative, counted from the address of the link word and not from the start
    // of the emitter.
    const auto* shape =
        reinterpret_cast<const S_EMISSION_SHAPE*>(emitter + NESTED_EMITTER_SHAPE + link);
    EXPECT_EQ(shape->operations(), &emissionShapeOps(1));
}

// The check: records the spans it reports.
struct CheckSpans final : S_BLOCK_SPANS {
    void written(const std::uint8_t* begin, std::uint64_t bytes) override {
        writes.emplace_back(begin, bytes);
    }
    void readOnly(const std::uint8_t* begin, std::uint64_t bytes) override {
        reads.emplace_back(begin, bytes);
    }
    std::vector<std::pair<const std::uint8_t*, std::uint64_t>> writes, reads;
};

// One variation of a valid emitter. 'plan' changes the description before it is placed, 'damage'
// patches the finished bytes where a wrong value needs real addresses; either may be empty.
// 'accepted' defaults to false, so a case states it just when the check should pass.
struct CheckCase {
    const char* what;
    std::function<void(z64test::NestedEmitterPlan&)> plan;
    // After placement: the writer over the block, the emitter's places, the groups' records.
    std::function<void(z64test::ParticleBlockWriter&, const z64test::PlacedNestedEmitter&,
                       const z64test::BuiltParticleBlock&)>
        damage;
    std::uint32_t ownerKind = 3;
    std::uint32_t ownerBytes = kOwnerBytes;
    bool accepted = false;
};

bool runCheckCase(const CheckCase& c, CheckSpans* spans) {
    EmitSetup s;
    s.targets = {targetGroup(), targetGroup()};
    s.emitter.generators = {0, 1};
    // Set before 'plan' runs, so that a case can take the kind-8 flag away again.
    if (c.ownerKind == 8) s.emitter.flags |= kKind8;
    if (c.plan) c.plan(s.emitter);
    z64test::PlacedNestedEmitter placed;
    z64test::BuiltParticleBlock built;
    z64test::ParticleBlockWriter w;
    w.bytes() = setupBlock(s, &placed, &built);
    if (c.damage) c.damage(w, placed, built);
    // Taken after the damage, since a pointer into the writer's vector would not survive its
    // growth.
    const std::uint8_t* block = w.bytes().data();
    std::vector<const std::uint8_t*> spawners;
    for (const z64test::PlacedParticleSpawner& p : built.spawners)
        spawners.push_back(block + p.record);
    // The check runs on the plain bytes without an effect. The owner's size is passed apart from
    // the holder group's record, so a case can shorten the owner without rebuilding the block.
    return checkNestedEmitter(block + placed.record, block, block + w.size(), spawners.data(),
                              static_cast<std::uint32_t>(spawners.size()),
                              block + built.groups[0].record, c.ownerKind, c.ownerBytes, spans);
}

TEST(NestedEmitterCheck, AcceptsTheRecordsTheRuntimeCanUse) {
    using Plan = z64test::NestedEmitterPlan;
    using W = z64test::ParticleBlockWriter;
    using Placed = z64test::PlacedNestedEmitter;
    using Built = z64test::BuiltParticleBlock;
    const auto sizeFactorAt = [](std::int32_t at) {
        return [at](W& w, const Placed&, const Built& b) {
            // The offsets by field number start 32 bytes into the group record, 4 bytes each; -1
            // marks a field the particles lack.
            w.putWord(b.groups[0].record + 32 + 4 * PARTICLE_FIELD_SIZE_FACTOR,
                      static_cast<std::uint32_t>(at));
        };
    };
    // The limits follow from the ends of the places read. Kind-3 slot 0 ends at 332 + 12 = 344,
    // slot 4 at 392, slot 5 at 404, so 403 bytes are one too few. The kind-8 slot ends at 380.
    // Index 0xFFFFFFFF must be computed in more than 32 bits: wrapped, 332 + 12 x index would be
    // 320 and seem to fit.
    const CheckCase cases[] = {
        {"a kind-3 owner's emitter", nullptr, nullptr, 3, kOwnerBytes, true},
        {"a kind-8 owner's emitter", nullptr, nullptr, 8, kOwnerBytes, true},
        {"no generators",
         [](Plan& p) {
             p.generators = {0};
             // Zero generators are valid: such an emitter has nothing to hand its spawns to.
             p.generatorCount = 0;
         },
         nullptr, 3, kOwnerBytes, true},
        {"every flag the runtime knows", [](Plan& p) { p.flags = 0x1FF; }, nullptr, 3, kOwnerBytes,
         true},
        {"an unknown flag", [](Plan& p) { p.flags |= 1u << 10; }, nullptr, 3, kOwnerBytes},
        {"bit 9 for a kind-3 owner", [](Plan& p) { p.flags |= kKind8; }, nullptr, 3, kOwnerBytes},
        {"no bit 9 for a kind-8 owner", [](Plan& p) { p.flags = 0; }, nullptr, 8, kOwnerBytes},
        {"an owner of kind 5", nullptr, nullptr, 5, kOwnerBytes},
        // Rate slots: kind 3 at 332 + 12 i, kind 8 the one at 368.
        {"the last kind-3 slot that fits", [](Plan& p) { p.rateSlot = 4; }, nullptr, 3, 396, true},
        {"a kind-3 slot past the owner", [](Plan& p) { p.rateSlot = 5; }, nullptr, 3, 403},
        {"a slot index past 2^32 bytes", [](Plan& p) { p.rateSlot = 0xFFFFFFFFu; }, nullptr, 3,
         kOwnerBytes},
        {"a kind-8 slot index is not read", [](Plan& p) { p.rateSlot = 0xFFFFFFFFu; },
         sizeFactorAt(-1), 8, 380, true},
        {"a kind-8 owner short of its slot", nullptr, sizeFactorAt(-1), 8, 379},
        {"a kind-3 owner short of its first slot", nullptr, sizeFactorAt(-1), 3, 343},
        // The size factor the generators read.
        {"a size factor at the owner's end", nullptr, nullptr, 3, 396, true},
        {"a size factor past the owner", nullptr, nullptr, 3, 395},
        {"no size factor", nullptr, sizeFactorAt(-1), 3, 344, true},
        // The group: the one that holds the emitter.
        {"another group", nullptr,
         [](W& w, const Placed& e, const Built& b) {
             // Group 1 is a real group of the block, so the reference is refused because it is not
             // the holder, and not because it is out of range.
             w.link(e.record + z64test::kNestedEmitterGroupAt, b.groups[1].record);
         }},
        {"no group", [](Plan& p) { p.groupLink = 0; }},
        {"a group outside the block", [](Plan& p) { p.groupLink = 0x10000000; }},
        // The shape.
        {"no shape", [](Plan& p) { p.shapeLink = 0; }},
        {"a shape past the block", [](Plan& p) { p.shapeLink = 0x10000000; }},
        {"a shape of kind 12", [](Plan& p) { p.shape.kind = 12; }},
        {"a misaligned shape", nullptr,
         [](W& w, const Placed& e, const Built&) {
             // Two bytes further is still inside the block, but no longer on a 4-byte boundary.
             w.putWord(e.record + z64test::kNestedEmitterShapeAt,
                       w.word(e.record + z64test::kNestedEmitterShapeAt) + 2);
         }},
        // The generators: spawners of the group's list, their table inside the block.
        {"a generator that is a group", nullptr,
         [](W& w, const Placed& e, const Built& b) {
             // The second entry now names a valid record that is no spawner. The first entry stays
             // good, so the check has to go through the whole table.
             w.link(e.generatorTable + 4, b.groups[1].record);
         }},
        {"an empty generator entry",
         [](Plan& p) {
             p.generatorEntries = {{1, 0}};
         }},
        {"a count past the block", [](Plan& p) { p.generatorCount = 0x40000000; }},
        {"no table", [](Plan& p) { p.generatorTableLink = 0; }},
        // Only the runtime stores the owner.
        {"an owner in the data", [](Plan& p) { p.ownerWord = 0x1000; }},
        {"an owner's high word in the data", [](Plan& p) { p.ownerWord = 1ull << 40; }},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.what);
        // No span receiver is passed here, so these cases also cover the check running with a null
        // one.
        EXPECT_EQ(runCheckCase(c, nullptr), c.accepted);
    }
}

TEST(NestedEmitterCheck, RefusesRecordsOutsideTheBlockOrOffTheirWords) {
    EmitSetup s;
    s.emitter.generators = {0};
    z64test::PlacedNestedEmitter placed;
    z64test::BuiltParticleBlock built;
    const Bytes bytes = setupBlock(s, &placed, &built);
    const std::uint8_t* block = bytes.data();
    const std::uint8_t* spawner = block + built.spawners[0].record;
    const std::uint8_t* group = block + built.groups[0].record;
    const std::uint8_t* e = block + placed.record;
    // Varies the record and the block's end alone; the other arguments stay valid, so a refusal
    // can come from nothing else.
    auto check = [&](const std::uint8_t* record, const std::uint8_t* end) {
        return checkNestedEmitter(record, block, end, &spawner, 1, group, 3, kOwnerBytes, nullptr);
    };
    EXPECT_TRUE(check(e, block + bytes.size()));
    EXPECT_FALSE(check(e + 2, block + bytes.size()));
    // The record needs 40 bytes; an end 36 bytes behind its start cuts off the last word.
    EXPECT_FALSE(check(e, e + 36));
    EXPECT_FALSE(check(block + bytes.size(), block + bytes.size()));
    EXPECT_FALSE(check(nullptr, block + bytes.size()));
    EXPECT_FALSE(checkNestedEmitter(e, block, block + bytes.size(), &spawner, 1, nullptr, 3,
                                    kOwnerBytes, nullptr));
    // With a count of 0 the emitter's one generator names a spawner that is not in the list,
    // though the record is sound.
    EXPECT_FALSE(checkNestedEmitter(e, block, block + bytes.size(), &spawner, 0, group, 3,
                                    kOwnerBytes, nullptr));
}

TEST(NestedEmitterCheck, ReportsTheRecordAndShapeAsWrittenAndTheTableAsRead) {
    CheckSpans spans;
    EmitSetup s;
    s.targets = {targetGroup(), targetGroup()};
    // Naming a spawner twice is allowed. The table is then three entries of 4 bytes, the 12 bytes
    // expected as read.
    s.emitter.generators = {0, 1, 0};
    s.emitter.shape = z64test::EmissionShapeRecord{.kind = 0};
    z64test::PlacedNestedEmitter placed;
    z64test::BuiltParticleBlock built;
    const Bytes bytes = setupBlock(s, &placed, &built);
    const std::uint8_t* block = bytes.data();
    const std::uint8_t* spawners[] = {block + built.spawners[0].record,
                                      block + built.spawners[1].record};
    ASSERT_TRUE(checkNestedEmitter(block + placed.record, block, block + bytes.size(), spawners, 2,
                                   block + built.groups[0].record, 3, kOwnerBytes, &spans));
    using Span = std::pair<const std::uint8_t*, std::uint64_t>;
    // The order counts as well: the emitter's 40 bytes first, then the 124 of its shape. Both are
    // written at run time, the emitter for its flags and owner, the shape for its operations. The
    // generator table is just followed, so it belongs with the read-only spans.
    EXPECT_EQ(spans.writes,
              (std::vector<Span>{{block + placed.record, 40}, {block + placed.shape, 124}}));
    EXPECT_EQ(spans.reads, (std::vector<Span>{{block + placed.generatorTable, 12}}));
}

}  // namespace nested_emitter_test
}  // namespace mgfx
