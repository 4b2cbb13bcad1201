// Tests of particle emitters inside real blocks: the amount by rate mode with its carry, the
// sub-frame placement, the birth frame and inherited velocity, isEmitting, the messages,
// the reset of the shape, counts past the range, and a whole emitting effect.
#include "gfx/effect/particle/particle_emitter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "gfx/device/device_resources.h"
#include "gfx/effect/effect_container.h"
#include "gfx/effect/particle/effect_random.h"
#include "gfx/effect/particle/effect_value.h"
#include "gfx/effect/particle/emission_frame.h"
#include "gfx/effect/particle/emission_shape.h"
#include "gfx/effect/particle/particle_effect.h"
#include "gfx/effect/particle/particle_group.h"
#include "gfx/effect/particle/particle_pool.h"
#include "gfx/effect/particle/particle_spawner.h"
#include "system/mgfx/system_test_support.h"
#include "testing/effect_random_reset.h"
#include "testing/expect_vector4.h"
#include "testing/failing_allocator.h"
#include "testing/particle_emitter_records.h"
#include "testing/particle_operator_records.h"

namespace mgfx {
namespace particle_emitter_test {

using Bytes = std::vector<std::uint8_t>;
using z64test::ParticleBlockPlan;
using z64test::ParticleEmitterPlan;
using z64test::ParticleSpawnerEntry;

// The particle layout of the test groups (kind 0): age and lifetime, world position Q, local
// matrix L, velocity V and the seed index.
constexpr std::int32_t kAgeAt = z64test::kSpriteAgeOffset;
constexpr std::int32_t kQAt = z64test::kSpritePositionOffset;
// The offsets are packed end to end: L takes 64 bytes from 112 to 176, V takes 16 from there to
// 192, and the seed index takes 4 up to 196, the record size. A field added or moved here has to
// be matched in the field list of emitterTestGroup and in the reads of emitterTestParticles.
constexpr std::int32_t kLAt = 112;
constexpr std::int32_t kVAt = 176;
constexpr std::int32_t kSeedAt = 192;
constexpr std::uint32_t kParticleBytes = 196;

// 'records' sets how many particles the group can hold at once: groups built with 4 and 8 stop at
// 4 and 8 live particles in the saturation test. Tests that count births without wanting a full
// group pass a larger number, such as 64 or 256.
z64test::ParticleGroupPlan emitterTestGroup(std::uint32_t records = 16, std::uint32_t flags = 0) {
    z64test::ParticleGroupPlan g;
    g.kind = 0;
    g.flags = flags | PARTICLE_GROUP_UPDATES;  // the group's update ages its particles
    g.poolA = 1;
    g.poolB = records;
    g.particleSize = kParticleBytes;
    // Pairs of a field id and its byte offset in the particle. Id 6 is the world position, 12 the
    // local matrix, 10 the velocity and 57 the seed index, so the commands and spawners write
    // where emitterTestParticles later reads.
    g.fields = {{3, kAgeAt}, {4, z64test::kSpriteLifetimeOffset},
                {6, kQAt},   {12, kLAt},
                {10, kVAt},  {57, kSeedAt}};
    return g;
}

// Q := B (x N), L := F with row 3 := B, V := the spawner's initial velocity.
const std::vector<z64test::ParticleCommandPair> kEmitterTestCommands = {{1, 5}, {2, 1}};

// A block of 'groups' groups with the test commands, one spawner per group and one emitter
// linking every spawner.
ParticleBlockPlan emitterTestPlan(
    const ParticleEmitterPlan& emitter,
    const std::vector<z64test::ParticleGroupPlan>& groups = {emitterTestGroup()},
    const z64test::ParticleSpawnerPlan& spawner = {}) {
    // Spawner i feeds group i, and all spawners share the one spawner plan given. The tests can
    // therefore read group(k) and know it was filled through link k.
    ParticleBlockPlan plan;
    plan.groups = groups;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        plan.commands.push_back(kEmitterTestCommands);
        plan.spawners.push_back(ParticleSpawnerEntry{spawner, i});
    }
    plan.emitters.push_back(emitter);
    // An empty link list is read as "link everything", so this helper cannot build an emitter that
    // has no links. The test of such an emitter puts its plan together by hand.
    if (plan.emitters[0].links.empty()) {
        for (std::size_t i = 0; i < groups.size(); ++i) plan.emitters[0].links.push_back(i);
    }
    return plan;
}

// A copy of one particle's fields, taken when the list is read. l holds the matrix row by row, so
// row 3, the birth point, is l[12] to l[15]. record points into the group's own memory and must
// not be used once the effect is released.
struct EmitterTestParticle {
    float age;
    Vector4 q;
    float l[16];
    Vector4 v;
    std::uint32_t seed;
    std::uint8_t* record;
};

// Walks each block of the group and the used list inside it, so what it returns are the particles
// alive at that moment, not the number of births asked for. The fields are copied out with memcpy
// because a record is raw bytes addressed by offset.
std::vector<EmitterTestParticle> emitterTestParticles(CParticleGroup* g) {
    std::vector<EmitterTestParticle> out;
    for (S_PARTICLE_BLOCK* b = g->firstBlock(); b != nullptr; b = b->next) {
        for (std::uint8_t* p = b->usedList; p != nullptr;) {
            EmitterTestParticle t{};
            std::memcpy(&t.age, p + kAgeAt, 4);
            std::memcpy(&t.q, p + kQAt, 16);
            std::memcpy(t.l, p + kLAt, 64);
            std::memcpy(&t.v, p + kVAt, 16);
            std::memcpy(&t.seed, p + kSeedAt, 4);
            t.record = p;
            out.push_back(t);
            // The link to the next particle is stored in the record itself. The source address is
            // worked out before the copy starts, so p can be overwritten by the very pointer being
            // read.
            std::memcpy(&p, p + kParticleRecordNextOffset, sizeof p);
        }
    }
    // The order of the used list says nothing about birth order, so the particles are sorted
    // oldest first and the tests can index them by age. The sort is not stable: particles of equal
    // age come in no fixed order, and tests that produce them expect the same values from every
    // one.
    std::sort(
        out.begin(), out.end(),
        [](const EmitterTestParticle& a, const EmitterTestParticle& b) { return a.age > b.age; });
    return out;
}

std::size_t emitterTestLive(CParticleGroup* g) { return emitterTestParticles(g).size(); }

// Compares as many entries as 'rows' has. Passing 12 values against a 16-float matrix checks rows
// 0 to 2 and leaves row 3 to a separate check.
void expectRows(const float* got, const std::vector<float>& rows) {
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_NEAR(got[i], rows[i], 1e-5f) << "entry " << i;
}

// Effects made from built blocks; every effect made is released at the end.
class ParticleEmitterTest : public SystemFixture {
protected:
    // The effect random generator is shared state outside the fixture. Seeding it here gives every
    // test the same draws whatever ran before it.
    void SetUp() override {
        SystemFixture::SetUp();
        z64test::resetEffectRandom(7);
    }
    // The effects have to be released before the allocator is asked for its live count, or their
    // own memory would show up as a leak. A test that releases its effect itself must also clear
    // 'made', otherwise the same effect would be released a second time here.
    void TearDown() override {
        for (CParticleEffect* e : made) e->release();
        made.clear();
        EXPECT_EQ(allocator.live(), 0);
        SystemFixture::TearDown();
    }

    // Builds the block's bytes, puts them behind a zeroed header and loads the effect from that
    // memory. A failed load is reported and returned as null without entering 'made', which is why
    // callers assert on the result before using it. 'built' is overwritten by each call and
    // describes the latest block.
    CParticleEffect* make(const ParticleBlockPlan& plan, CEffectContainer* owner = nullptr) {
        built = z64test::buildParticleBlock(plan);
        Bytes record(84, 0);
        record.insert(record.end(), built.bytes.begin(), built.bytes.end());
        // The cursor starts 4 bytes into the record and the size is cut by the same 4, so both end
        // at the same byte. The loader finds 80 zero bytes ahead of the block.
        const std::uint8_t* cursor = record.data() + 4;
        CParticleEffect* e = CParticleEffect::createFromMemory(&cursor, record.size() - 4,
                                                               &allocator, owner, nullptr);
        EXPECT_NE(e, nullptr);
        if (e != nullptr) made.push_back(e);
        return e;
    }

    z64test::FailingAllocator allocator;
    z64test::BuiltParticleBlock built;
    std::vector<CParticleEffect*> made;
};

// The emission frame of both forms, worked by hand. R's rows: X (1, 0, 0), up (0, 1, 0), a third
// row that leans against or along up, and a position; the origin O = (1, 1, 1, 1).
TEST(EmissionFrame, ModesAndFormsByHand) {
    using Frame = std::array<float, 16>;
    const Frame upright = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    const Frame leaning = {1, 0, 0, 0, 0, 1, 0, 0, 0, -0.5f, 1, 0, 5, 6, 7, 1};
    // The third row has length 2 to show that mode 2 takes it without normalising: up x Z = (0, 1,
    // 0) x (0, 0, 2) = (2, 0, 0), so the length also turns up in X.
    const Frame tall = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 0, 5, 6, 7, 1};
    const float origin[4] = {1, 1, 1, 1};
    // Here n = (0, 1, 0). With R0 = (1, 0, 0) the generator form gets Y = n x R0 = (0, 0, -1) and
    // X = Y x Z = (1, 0, 0), while the link form has both signs turned round. The w of d, 4 - 1 =
    // 3, lands in entry 11 of the generator's frame.
    const float up[4] = {1, 3, 1, 4};        // d = (0, 2, 0, 3): along up
    const float atOrigin[4] = {1, 1, 1, 1};  // d = 0
    using F = EmissionFrameForm;
    const struct {
        const char* name;
        const Frame* reference;
        const float* point;
        std::uint32_t mode;
        F form;
        Frame want;
    } cases[] = {
        // Near up, R2 . n >= 0: the generators take n x R0, the links R0 x n; only the
        // generators keep d's w in Z.
        {"generator along up",
         &upright,
         up,
         1,
         F::GENERATOR,
         {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 3, 5, 6, 7, 1}},
        {"link along up",
         &upright,
         up,
         1,
         F::LINK,
         {-1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 5, 6, 7, 1}},
        // R2 . n < 0: the generators' Y flips.
        {"generator along up, R2 against",
         &leaning,
         up,
         1,
         F::GENERATOR,
         {-1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 3, 5, 6, 7, 1}},
        // Mode 2 with d along up: Z = R2 as it is, X = up x Z.
        {"mode 2 along up",
         &tall,
         up,
         2,
         F::GENERATOR,
         {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 0, 5, 6, 7, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Frame got{};
        buildEmissionFrame(got.data(), c.reference->data(), origin, c.point, c.mode, c.form);
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(got[i], c.want[i], 1e-6f) << i;
    }
    // A point at the origin keeps R in every mode and form.
    for (std::uint32_t mode = 0; mode < 16; ++mode) {
        for (const F form : {F::LINK, F::GENERATOR}) {
            Frame got{};
            buildEmissionFrame(got.data(), leaning.data(), origin, atOrigin, mode, form);
            // The comparison is exact, not near: with d = 0 there is no direction to normalise,
            // and the reference must come through untouched. The leaning frame is used because its
            // rows are not perpendicular, so a frame rebuilt from cross products would differ from
            // it.
            EXPECT_EQ(got, leaning) << mode;
        }
    }
}

// The low flag bits choose what the rate means: 0 is an amount per update, 1 is rate x dt, 2 is
// rate x dt x the shape's measure. The whole part of the amount plus the carry is born and the
// fraction becomes the new carry. For the box, 2 x 0.25 x 3 = 1.5 gives one birth and carry 0.5,
// then 2.0 gives two more.
TEST_F(ParticleEmitterTest, AmountByRateModeWithItsCarry) {
    z64test::EmissionShapeRecord box{.kind = 1, .parameters = {1.0f, 1.0f, 3.0f}};  // measure 3
    struct Case {
        const char* what;
        std::uint32_t flags;
        float rate;
        float dt;
        z64test::EmissionShapeRecord shape;
        float scale;  // the attachment's fade level; 0: unattached
        // Running totals of live particles after each update, not births per update. They only add
        // up because the test updates the emitter alone, so the group does not age its particles
        // in between.
        std::vector<std::size_t> counts;
        std::vector<float> carries;
    };
    const Case cases[] = {
        {"per second, 30 at 1/60",
         1,
         30.0f,
         1.0f / 60.0f,
         {.kind = 10},
         0.0f,
         {0, 1, 1, 2},
         {0.5f, 0.0f, 0.5f, 0.0f}},
        {"per update", 0, 2.5f, 1.0f / 60.0f, {.kind = 10}, 0.0f, {2, 5}, {0.5f, 0.0f}},
        {"per second per unit of measure", 2, 2.0f, 0.25f, box, 0.0f, {1, 3}, {0.5f, 0.0f}},
        {"per second without the measure", 1, 2.0f, 0.25f, box, 0.0f, {0, 1}, {0.5f, 0.0f}},
        {"times the attachment's scale",
         1 | z64test::kEmitterAttachmentScale,
         8.0f,
         0.25f,
         {.kind = 10},
         0.5f,
         {1, 2},
         {0.0f, 0.0f}},
        {"attached without bit 5", 1, 8.0f, 0.25f, {.kind = 10}, 0.5f, {2, 4}, {0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParticleEmitterPlan e;
        e.flags = c.flags | z64test::kEmitterEnabled;
        e.initialRate = c.rate;
        e.shape = c.shape;
        e.attached = c.scale != 0.0f;
        CParticleEffect* effect = make(emitterTestPlan(e, {emitterTestGroup(64)}));
        ASSERT_NE(effect, nullptr);
        // The fade has to be in place before the first update. With the scale flag the amount is 8
        // x 0.25 x 0.5 = 1 an update; without it the same attached emitter ignores the fade and
        // gives 2.
        if (c.scale != 0.0f) effect->setFade(c.scale);
        S_PARTICLE_EMITTER* em = effect->emitter(0);
        ASSERT_NE(em, nullptr);
        for (std::size_t k = 0; k < c.counts.size(); ++k) {
            em->update(c.dt);
            EXPECT_EQ(emitterTestLive(effect->group(0)), c.counts[k]) << "update " << k;
            EXPECT_NEAR(em->carry, c.carries[k], 1e-6f) << "update " << k;
            EXPECT_NEAR(em->elapsed, c.dt * static_cast<float>(k + 1), 1e-6f);
        }
    }
}

// A burst joins the same carry that the rate uses: 0.6 + 2.5 = 3.1 gives three births and leaves
// 0.1. The split truncates towards zero and the fraction keeps its sign, so -2.25 gives no birth
// and leaves -0.25, where rounding down would have left 0.75.
TEST_F(ParticleEmitterTest, BurstsAddTheirCountToTheCarry) {
    struct Case {
        const char* what;
        float carry;
        bool byMessage;
        float amount;
        std::size_t count;
        float carryAfter;
    };
    const Case cases[] = {
        {"burst of 3 with carry 0.4", 0.4f, false, 3.0f, 3, 0.4f},
        {"message 4 with 2.5", 0.0f, true, 2.5f, 2, 0.5f},
        {"message 4 with 2.5 after a carry of 0.6", 0.6f, true, 2.5f, 3, 0.1f},
        {"a fraction alone", 0.3f, true, 0.5f, 0, 0.8f},
        {"a negative amount", 0.0f, true, -2.25f, 0, -0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CParticleEffect* effect = make(emitterTestPlan(ParticleEmitterPlan{}));
        ASSERT_NE(effect, nullptr);
        S_PARTICLE_EMITTER* em = effect->emitter(0);
        em->carry = c.carry;
        if (c.byMessage) {
            // The message argument carries the bits of the float, not its value converted to an
            // integer. A plain cast would turn 2.5 into 2, which would be read back as a tiny
            // float.
            em->onMessage(0x9104, std::bit_cast<std::uint32_t>(c.amount), 0);
        } else {
            em->emit(c.amount, 0.0f);
        }
        EXPECT_EQ(emitterTestLive(effect->group(0)), c.count);
        EXPECT_NEAR(em->carry, c.carryAfter, 1e-6f);
        // Elapsed time belongs to update; neither a direct emission nor a message moves it.
        EXPECT_EQ(em->elapsed, 0.0f);
    }
}

TEST_F(ParticleEmitterTest, AnEmitterWithoutLinksStillDrawsItsBirthPoints) {
    ParticleEmitterPlan e;
    e.shape = z64test::EmissionShapeRecord{.kind = 1};  // a box: three draws a point
    // Built without emitterTestPlan, which would fill in the empty link list.
    ParticleBlockPlan plan;
    plan.groups = {emitterTestGroup()};
    plan.emitters = {e};
    CParticleEffect* effect = make(plan);
    ASSERT_NE(effect, nullptr);
    S_PARTICLE_EMITTER* em = effect->emitter(0);
    // The generator is seeded alike before the emission and before three direct calls of
    // samplePoint. Equal end states show that the emission drew the same number of values, so an
    // emitter that loses its links does not shift the random sequence of whatever draws after it.
    z64test::resetEffectRandom(11);
    em->emit(3.0f, 0.0f);
    const std::uint32_t afterEmission = effectRandomState();
    z64test::resetEffectRandom(11);
    Vector4 g{};
    for (int k = 0; k < 3; ++k) em->liveShape()->operations()->samplePoint(em->liveShape(), &g);
    EXPECT_EQ(effectRandomState(), afterEmission);
    // Guards the comparison above: if neither side had drawn anything, both states would still be
    // 11 and would match for no reason.
    EXPECT_NE(afterEmission, 11u);
}

// One emission feeds both links, and the groups hold 4 and 8. When the first is full the second
// still goes on to 8, so a refusal by one group does not end the emission; it ends when both
// refuse. NaN and negative infinity count as no births at all.
TEST_F(ParticleEmitterTest, CountsPastTheRangeSaturateAndEndWhenEveryGroupIsFull) {
    struct Case {
        const char* what;
        float amount;
        std::size_t first;
        std::size_t second;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {"NaN", std::numeric_limits<float>::quiet_NaN(), 0, 0},
        {"infinite", inf, 4, 8},
        {"past 2^31", 3.0e9f, 4, 8},
        {"past 2^32", 1.0e20f, 4, 8},
        {"negative infinity", -inf, 0, 0},
    };
    // Both placement paths are run because the sub-frame one also derives a time step from the
    // amount, and huge, infinite or NaN amounts must come through that division with the same
    // counts.
    for (const bool subFrame : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(subFrame ? "sub-frame" : "at once");
            ParticleEmitterPlan e;
            if (subFrame) e.flags |= z64test::kEmitterSubFrame;
            CParticleEffect* effect =
                make(emitterTestPlan(e, {emitterTestGroup(4), emitterTestGroup(8)}));
            ASSERT_NE(effect, nullptr);
            S_PARTICLE_EMITTER* em = effect->emitter(0);
            // The two finite amounts leave no carry either: a float of that size has no fractional
            // part. A carry that was NaN or infinite would spoil each later total, hence the check
            // for exactly 0.
            em->emit(c.amount, 0.1f);
            EXPECT_EQ(emitterTestLive(effect->group(0)), c.first);
            EXPECT_EQ(emitterTestLive(effect->group(1)), c.second);
            // A non-finite total carries nothing: the next emission starts afresh.
            EXPECT_EQ(em->carry, 0.0f);
        }
    }
}

TEST_F(ParticleEmitterTest, AnEmissionBornIntoNothingEndsAfter65535Births) {
    // A count program of 0 creates nothing and never refuses; each request draws one value.
    z64test::ParticleSpawnerPlan s;
    // As no particle is made, the group never fills, so fullness cannot end the loop and the cap
    // of 65535 births has to. The amounts lie above the cap: 70000 just past it, the others far
    // beyond.
    s.countProgram = z64test::constantScalarProgram(0.0f);
    CParticleEffect* effect = make(emitterTestPlan(ParticleEmitterPlan{}, {emitterTestGroup()}, s));
    ASSERT_NE(effect, nullptr);
    for (const float amount : {1.0e30f, std::numeric_limits<float>::infinity(), 70000.0f}) {
        SCOPED_TRACE(amount);
        z64test::resetEffectRandom(5);
        effect->emitter(0)->emit(amount, 0.0f);
        std::uint32_t seed = 5;
        // Replays the random generator one step per expected birth; the unsigned arithmetic wraps
        // at 2^32 by definition. Comparing the final state counts the requests exactly, although
        // none of them leaves a particle behind.
        for (int i = 0; i < 0xFFFF; ++i) seed = seed * 69069u + 1u;
        EXPECT_EQ(effectRandomState(), seed);
        EXPECT_EQ(emitterTestLive(effect->group(0)), 0u);
    }
    // Below the bound every birth is asked for.
    z64test::resetEffectRandom(5);
    // The same emitter is used throughout, so a carry left by an earlier amount would add to this
    // one. The earlier amounts leave none, and exactly 1000 births are asked for.
    effect->emitter(0)->emit(1000.0f, 0.0f);
    std::uint32_t seed = 5;
    for (int i = 0; i < 1000; ++i) seed = seed * 69069u + 1u;
    EXPECT_EQ(effectRandomState(), seed);
}

// The spacing is dt divided by the whole amount, fraction included: 0.1 / 4.5 = 0.0222. The newest
// birth lies carry x spacing = 0.0111 back and the oldest 3 x 0.0222 + 0.0111 = 0.0778, still
// inside the frame. With velocity (2, 0, -1) that oldest one is born at x = 1 - 0.1556 and z =
// 3.0778.
TEST_F(ParticleEmitterTest, SubFramePlacementSpreadsTheBirthsBackAlongTheMotion) {
    const float dt = 0.1f;
    const float amount = 4.5f;  // 4 particles, carry 0.5
    const Vector4 g{1.0f, 2.0f, 3.0f, 1.0f};
    for (const bool addFrameTime : {false, true}) {
        for (const bool subFrame : {true, false}) {
            SCOPED_TRACE(addFrameTime ? "bit 8" : "no bit 8");
            SCOPED_TRACE(subFrame ? "sub-frame" : "no sub-frame");
            ParticleEmitterPlan e;
            if (subFrame) e.flags |= z64test::kEmitterSubFrame;
            if (addFrameTime) e.flags |= z64test::kEmitterAddFrameTime;
            e.shape.matrix = z64test::shapeScaleTranslateMatrix(1, 1, 1, g.x, g.y, g.z);
            // The second group keeps its particles in the emitter's space.
            CParticleEffect* effect = make(emitterTestPlan(
                e, {emitterTestGroup(), emitterTestGroup(16, PARTICLE_GROUP_NO_MOTION)}));
            ASSERT_NE(effect, nullptr);
            S_PARTICLE_EMITTER* em = effect->emitter(0);
            // The node moves by (2, 0, -1) a second.
            em->node.velocity[12] = 2.0f;
            em->node.velocity[14] = -1.0f;
            em->emit(amount, dt);
            EXPECT_FLOAT_EQ(em->carry, 0.5f);

            const float step = dt / amount;
            const float f = step * 0.5f;
            // Bit 8 adds the whole frame time to the age and to nothing else: the positions below
            // depend on tau alone.
            const float base = addFrameTime ? dt : 0.0f;
            const std::vector<EmitterTestParticle> moved = emitterTestParticles(effect->group(0));
            const std::vector<EmitterTestParticle> kept = emitterTestParticles(effect->group(1));
            ASSERT_EQ(moved.size(), 4u);
            ASSERT_EQ(kept.size(), 4u);
            for (int k = 3; k >= 0; --k) {
                SCOPED_TRACE(k);
                // Oldest first: 3e + f, 2e + f, e + f, f.
                const float tau = subFrame ? static_cast<float>(k) * step + f : 0.0f;
                const EmitterTestParticle& m = moved[static_cast<std::size_t>(3 - k)];
                EXPECT_FLOAT_EQ(m.age, tau + base);
                Z64_EXPECT_VEC4_NEAR(m.q, g.x - 2.0f * tau, g.y, g.z + tau, g.w, 1e-5f);
                // The group in the emitter's space gets the same ages, but its births stay at g:
                // they move with the node, so there is no path behind them to be spread along.
                const EmitterTestParticle& p = kept[static_cast<std::size_t>(3 - k)];
                EXPECT_FLOAT_EQ(p.age, tau + base);
                Z64_EXPECT_VEC4_NEAR(p.q, g.x, g.y, g.z, g.w, 1e-5f);
            }
        }
    }
}

TEST_F(ParticleEmitterTest, BirthFrameByOrientationMode) {
    const float r = 1.0f / std::sqrt(2.0f);
    // A cone of half angle 0 and slant 50 gives the point 50 along its matrix's second row.
    auto cone = [](z64test::ShapeMatrix m) {
        // The least and greatest slant are equal and the half angle is 0, so the random draws
        // cannot move the point and the expected rows can be worked out by hand.
        return z64test::EmissionShapeRecord{
            .kind = 7, .matrix = m, .parameters = {50.0f, 50.0f, -3.1415927f, 3.1415927f, 0.0f}};
    };
    // Fills rows 0 to 2 and leaves the translation at zero with w = 1. The shape then sits at the
    // origin of the node, and the birth direction is simply the generated point.
    auto rows = [](std::vector<float> r012) {
        z64test::ShapeMatrix m{};
        for (int i = 0; i < 12; ++i)
            m[static_cast<std::size_t>(i)] = r012[static_cast<std::size_t>(i)];
        m[15] = 1.0f;
        return m;
    };
    struct Case {
        const char* what;
        std::uint32_t mode;
        bool shapeFrame;
        z64test::EmissionShapeRecord shape;
        std::vector<float> expected;  // rows 0..2 of L; row 3 is the birth point
    };
    // In "across the second row" the point lies along (1, 1, 0), so Z = (r, r, 0), X is up x Z
    // normalised = (0, 0, -1) and Y = Z x X = (-r, r, 0). Mode 2 flattens the same direction: Z
    // becomes (1, 0, 0), Y stays up and X is (0, 0, -1). The two "along" cases give the link
    // form's signs, with the third row choosing which way round.
    const Case cases[] = {
        {"mode 0 keeps F",
         0,
         false,
         cone(rows({0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0})),
         {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}},
        {"mode 1 at the shape's position keeps F (here the shape's unit axes)",
         1,
         true,
         {.kind = 10, .matrix = rows({0, 2, 0, 0, -3, 0, 0, 0, 0, 0, 4, 0})},
         {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0}},
        {"mode 1 along the second row, third row ahead",
         1,
         true,
         cone(rows({1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0})),
         {-1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0}},
        {"mode 1 along the second row, third row behind",
         1,
         true,
         cone(rows({1, 0, 0, 0, 0, 1, 0, 0, 0, -1, 1, 0})),
         {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0}},
        {"mode 1 across the second row",
         1,
         false,
         cone(rows({1, -1, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0})),
         {0, 0, -1, 0, -r, r, 0, 0, r, r, 0, 0}},
        {"mode 2, horizontal",
         2,
         false,
         cone(rows({1, -1, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0})),
         {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParticleEmitterPlan e;
        if (c.shapeFrame) e.flags |= z64test::kEmitterShapeFrame;
        e.shape = c.shape;
        z64test::ParticleSpawnerPlan s;
        // The orientation mode sits in the low bits of the spawner's flags, while the choice of
        // the shape's axes as the frame is a flag of the emitter.
        s.flags = c.mode;
        CParticleEffect* effect = make(emitterTestPlan(e, {emitterTestGroup()}, s));
        ASSERT_NE(effect, nullptr);
        S_PARTICLE_EMITTER* em = effect->emitter(0);
        em->emit(1.0f, 0.0f);
        const std::vector<EmitterTestParticle> ps = emitterTestParticles(effect->group(0));
        ASSERT_EQ(ps.size(), 1u);
        expectRows(ps[0].l, c.expected);
        // Row 3 is the birth point, the generated point here (the node does not move).
        Z64_EXPECT_VEC4_NEAR((Vector4{ps[0].l[12], ps[0].l[13], ps[0].l[14], ps[0].l[15]}),
                             ps[0].q.x, ps[0].q.y, ps[0].q.z, ps[0].q.w, 1e-5f);
    }
}

// The shape's velocity is scaled first and the inherited part added after: 3 x (1, 0, 0) + 0.5 x
// (2, 4, 6) = (4, 2, 3). The spawn scale does not touch the inherited part. A group in the
// emitter's space gets none of it even when the spawner asks.
TEST_F(ParticleEmitterTest, InheritedVelocityAndTheSpawnScale) {
    struct Case {
        const char* what;
        std::uint32_t spawnerFlags;
        std::uint32_t groupFlags;
        Vector4 expected;
    };
    // Point (1, 0, 0) as the velocity shape, times the spawn scale p5 = 3; the node moves by
    // (2, 4, 6) a second, half of it inherited.
    const Case cases[] = {
        {"inherited", S_PARTICLE_SPAWNER::INHERIT_VELOCITY, 0, {4.0f, 2.0f, 3.0f, 0.0f}},
        {"not asked", 0, 0, {3.0f, 0.0f, 0.0f, 0.0f}},
        {"kept in the emitter's space",
         S_PARTICLE_SPAWNER::INHERIT_VELOCITY,
         PARTICLE_GROUP_NO_MOTION,
         {3.0f, 0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParticleEmitterPlan e;
        // Set in the initial parameters, not the current ones, because the reset at creation
        // overwrites the current ones with these.
        e.initialParams[5] = 3.0f;
        z64test::ParticleSpawnerPlan s;
        s.flags = c.spawnerFlags;
        s.inheritFactor = 0.5f;
        s.velocityShape = z64test::EmissionShapeRecord{
            .kind = 10, .matrix = z64test::shapeScaleTranslateMatrix(1, 1, 1, 1, 0, 0)};
        CParticleEffect* effect = make(emitterTestPlan(e, {emitterTestGroup(16, c.groupFlags)}, s));
        ASSERT_NE(effect, nullptr);
        S_PARTICLE_EMITTER* em = effect->emitter(0);
        em->node.velocity[12] = 2.0f;
        em->node.velocity[13] = 4.0f;
        em->node.velocity[14] = 6.0f;
        em->emit(1.0f, 0.0f);
        const std::vector<EmitterTestParticle> ps = emitterTestParticles(effect->group(0));
        ASSERT_EQ(ps.size(), 1u);
        Z64_EXPECT_VEC4_NEAR(ps[0].v, c.expected.x, c.expected.y, c.expected.z, c.expected.w,
                             1e-5f);
        // The emitter's scale applies to the spawner for the length of the emission. Afterwards
        // the spawner reads 1 again, so the factor does not build up from one emission to the
        // next.
        EXPECT_EQ(effect->spawner(0)->real(S_PARTICLE_SPAWNER::SPAWN_SCALE), 1.0f);
    }
}

// Before its first update an emitter reports that it is emitting whatever its rate, so a new
// effect is not taken for a finished one. After that the rate decides, and the limit for the
// per-second mode is 100 times that of the other two. A disabled emitter skips its update and so
// stays in the first state.
TEST_F(ParticleEmitterTest, IsEmittingUntilTheFirstUpdateAndWhileTheRateIsAboveItsThreshold) {
    struct Case {
        const char* what;
        std::uint32_t mode;
        float rate;
        bool enabled;
        bool afterUpdate;
    };
    const Case cases[] = {
        {"rate 0", 1, 0.0f, true, false},
        {"rate 0, disabled: never updated", 1, 0.0f, false, true},
        {"per second above 0.0011920929", 1, 0.0012f, true, true},
        {"per second below", 1, 0.0011f, true, false},
        {"per update above 1.1920929e-05", 0, 0.000012f, true, true},
        {"per measure below", 2, 0.000011f, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParticleEmitterPlan e;
        e.flags = c.mode | (c.enabled ? z64test::kEmitterEnabled : 0u);
        e.initialRate = c.rate;
        e.rate = 99.0f;
        e.elapsed = 5.0f;  // both restart at the reset
        CParticleEffect* effect = make(emitterTestPlan(e));
        ASSERT_NE(effect, nullptr);
        S_PARTICLE_EMITTER* em = effect->emitter(0);
        EXPECT_TRUE(em->isEmitting());
        em->update(1.0f / 60.0f);
        EXPECT_EQ(em->isEmitting(), c.afterUpdate);
        // The reset also brings back the "not yet updated" state, so even an emitter with rate 0
        // reports true again.
        em->reset();
        EXPECT_TRUE(em->isEmitting());
    }
}

// The plan gives the current values and the initial ones different numbers, so a value that was
// merely loaded cannot pass for one that was reset. The check runs twice: once for the reset done
// at creation, once for the reset by message.
TEST_F(ParticleEmitterTest, ResetRestoresTheRecordAndPreparesTheNode) {
    ParticleEmitterPlan e;
    e.flags = z64test::kEmitterRatePerSecond;  // not enabled, bit 3 clear
    for (std::size_t i = 0; i < 12; ++i) {
        e.params[i] = -1.0f;
        e.initialParams[i] = static_cast<float>(i) + 0.5f;
    }
    e.rate = 9.0f;
    e.initialRate = 4.0f;
    e.carry = 0.75f;
    e.elapsed = 2.0f;
    e.node.useCount = 7;
    // A stale word where the live shape keeps its link to its operations. The reset has to replace
    // it with the table for the shape's kind before anything samples the shape.
    e.shape.operationWord = 0x1234;
    CParticleEffect* effect = make(emitterTestPlan(e));
    ASSERT_NE(effect, nullptr);
    S_PARTICLE_EMITTER* em = effect->emitter(0);
    auto check = [&] {
        EXPECT_NE(em->flags & S_PARTICLE_EMITTER::RESET_ONCE, 0u);
        for (std::size_t i = 0; i < 12; ++i) EXPECT_EQ(em->params[i], static_cast<float>(i) + 0.5f);
        EXPECT_EQ(em->rate, 4.0f);
        EXPECT_EQ(em->carry, 0.0f);
        EXPECT_EQ(em->elapsed, 0.0f);
        EXPECT_EQ(em->node.unused8, 1u);
        EXPECT_EQ(em->node.distance, 0.0f);
        EXPECT_EQ(em->liveShape()->operations(), &emissionShapeOps(EMISSION_POINT));
    };
    check();
    em->params[3] = 8.0f;
    em->carry = 0.5f;
    em->node.distance = 3.0f;
    // The upper half of the number is filled with ones, and the message still acts as 0x9101.
    em->onMessage(0xFFFF9101u, 0, 0);
    check();
}

// A texture object that counts its destruction instead of reaching a device.
class EmitterTestTexture : public CDX9Texture {
public:
    // The test textures live on the stack, so a last release must not free them. It is counted
    // instead, and the tests can then show that it was not reached.
    void onFinalRelease() override { ++destroyed; }
    int destroyed = 0;
};

TEST_F(ParticleEmitterTest, ResetCopiesThePristineShapeBackAndMovesItsReferences) {
    EmitterTestTexture a, b;
    // The test keeps one reference of its own on each texture. The counts below therefore start at
    // 1, and a shape giving back its references cannot bring them to zero.
    a.addRef();
    b.addRef();
    const z64test::ShapeMatrix start = z64test::shapeScaleTranslateMatrix(1, 1, 1, 4, 5, 6);
    ParticleEmitterPlan e;
    e.shape = {.kind = 11, .matrix = start};
    e.pristine = e.shape;
    CParticleEffect* effect = make(emitterTestPlan(e));
    ASSERT_NE(effect, nullptr);
    S_PARTICLE_EMITTER* em = effect->emitter(0);
    S_TEXTURE_SOURCE_MESSAGE m;
    m.primary = &a;
    em->onMessage(0x910B, reinterpret_cast<std::uintptr_t>(&m), 0);
    // One reference is the test's own, one the live shape's and one the pristine copy's. The
    // message binds both shapes; if it set the live one alone, the next reset would copy the old
    // texture back over it.
    EXPECT_EQ(a.getRefCount(), 3);  // live and pristine
    EXPECT_EQ(em->liveShape()->texture(0), &a);
    EXPECT_EQ(em->pristine()->texture(0), &a);

    const float moved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 9, 9, 9, 1};
    em->onMessage(0x9103, reinterpret_cast<std::uintptr_t>(moved), 0);
    EXPECT_EQ(em->liveShape()->matrix[12], 9.0f);
    // The matrix message moved the live shape only, so the reset finds x = 4 in the pristine copy.
    // As the copy also overwrites the texture pointer, the live shape's old reference must be
    // given back and a new one taken, which leaves the count at 3.
    em->onMessage(0x9101, 0, 0);
    EXPECT_EQ(em->liveShape()->matrix[12], 4.0f);
    EXPECT_EQ(em->liveShape()->texture(0), &a);
    EXPECT_EQ(a.getRefCount(), 3);

    // A clone holds references of its own, given back when it goes.
    CEffect* copy = effect->clone(nullptr, &allocator, nullptr);
    ASSERT_NE(copy, nullptr);
    // The clone adds two, one for each of its shapes: 3 + 2 = 5.
    EXPECT_EQ(a.getRefCount(), 5);
    copy->release();
    EXPECT_EQ(a.getRefCount(), 3);

    m.primary = &b;
    em->onMessage(0x910B, reinterpret_cast<std::uintptr_t>(&m), 0);
    EXPECT_EQ(a.getRefCount(), 1);
    EXPECT_EQ(b.getRefCount(), 3);
    effect->release();
    // The effect is released by hand so that its effect on the counts can be seen, and while the
    // textures on the stack still exist. Clearing the list keeps TearDown from releasing it again.
    made.clear();
    EXPECT_EQ(b.getRefCount(), 1);
    EXPECT_EQ(a.destroyed + b.destroyed, 0);
}

TEST_F(ParticleEmitterTest, TextureSourcesBindOnKind11ShapesOnly) {
    EmitterTestTexture a;
    a.addRef();
    struct Case {
        const char* what;
        z64test::EmissionShapeRecord live;
        std::optional<z64test::EmissionShapeRecord> pristine;
        // The count expected while bound: the test's own reference plus one for each kind 11 shape
        // the emitter has. A result of 1 means that nothing was bound, and the check below then
        // expects a null texture.
        int references;
    };
    const Case cases[] = {
        {"kind 11", {.kind = 11}, std::nullopt, 2},
        {"kind 11 with its pristine copy",
         {.kind = 11},
         z64test::EmissionShapeRecord{.kind = 11},
         3},
        {"kind 10", {.kind = 10}, std::nullopt, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParticleEmitterPlan e;
        e.shape = c.live;
        e.pristine = c.pristine;
        CParticleEffect* effect = make(emitterTestPlan(e));
        ASSERT_NE(effect, nullptr);
        S_PARTICLE_EMITTER* em = effect->emitter(0);
        S_TEXTURE_SOURCE_MESSAGE m;
        m.primary = &a;
        m.channelMode = 3;
        em->onMessage(0x910B, reinterpret_cast<std::uintptr_t>(&m), 0);
        EXPECT_EQ(a.getRefCount(), c.references);
        EXPECT_EQ(em->liveShape()->texture(0), c.references > 1 ? &a : nullptr);
        // The texture is a local of the test and would be gone by TearDown, so the effect has to
        // give back its references inside the loop.
        effect->release();
        made.clear();
        EXPECT_EQ(a.getRefCount(), 1);
    }
}

TEST_F(ParticleEmitterTest, MessagesEnableAndPlaceTheShape) {
    CParticleEffect* effect = make(emitterTestPlan(ParticleEmitterPlan{}));
    ASSERT_NE(effect, nullptr);
    S_PARTICLE_EMITTER* em = effect->emitter(0);
    em->onMessage(0x9100, 0, 0);
    EXPECT_EQ(em->flags & S_PARTICLE_EMITTER::ENABLED, 0u);
    em->onMessage(0x9100, 1, 0);
    EXPECT_NE(em->flags & S_PARTICLE_EMITTER::ENABLED, 0u);

    const float position[4] = {1, 2, 3, 1};
    em->onMessage(0x9102, reinterpret_cast<std::uintptr_t>(position), 0);
    EXPECT_EQ(std::vector<float>(em->liveShape()->matrix + 12, em->liveShape()->matrix + 16),
              std::vector<float>(position, position + 4));
    const float m[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    em->onMessage(0x9103, reinterpret_cast<std::uintptr_t>(m), 0);
    EXPECT_EQ(std::vector<float>(em->liveShape()->matrix, em->liveShape()->matrix + 16),
              std::vector<float>(m, m + 16));
    // Unknown numbers and null records change nothing.
    const Bytes before(reinterpret_cast<const std::uint8_t*>(em),
                       reinterpret_cast<const std::uint8_t*>(em) + em->size);
    // 2, 3, 5, 6 and 11 are known messages that expect a pointer and get null here; 7, 12 and 0xFF
    // have no meaning to the emitter. 0 is left out because with a zero argument it is a valid
    // request to disable, and 1 because it resets.
    for (const std::uint32_t number : {2u, 3u, 5u, 6u, 11u, 7u, 12u, 0xFFu})
        em->onMessage(0x9100 | number, 0, 0);
    EXPECT_EQ(Bytes(reinterpret_cast<const std::uint8_t*>(em),
                    reinterpret_cast<const std::uint8_t*>(em) + em->size),
              before);
}

TEST_F(ParticleEmitterTest, Message6SetsTheFieldOfItsType) {
    // (type, the float written where)
    struct Case {
        std::uint32_t type;
        std::size_t offset;
    };
    // The types do not follow the order of the record: type 4 writes byte 16, which is params[1],
    // and type 5 the float before it at byte 12. The table has to be spelt out where the order is
    // broken.
    std::vector<Case> cases = {{2, 108}, {3, 24},   {4, 16},  {5, 12},  {6, 20},  {7, 28},
                               {8, 32},  {21, 112}, {22, 72}, {23, 64}, {24, 60}, {25, 68}};
    // Two runs are regular: types 9 to 14 go to bytes 36 to 56 and types 26 to 33 to bytes 76 to
    // 104, four bytes a type. For example, type 12 gives 36 + 4 x 3 = 48.
    for (std::uint32_t t = 9; t <= 14; ++t) cases.push_back({t, 36 + 4 * std::size_t{t - 9}});
    for (std::uint32_t t = 26; t <= 33; ++t) cases.push_back({t, 76 + 4 * std::size_t{t - 26}});
    CParticleEffect* effect = make(emitterTestPlan(ParticleEmitterPlan{}));
    ASSERT_NE(effect, nullptr);
    S_PARTICLE_EMITTER* em = effect->emitter(0);
    auto* bytes = reinterpret_cast<std::uint8_t*>(em);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The expected image is the current record with one float patched. A message that writes
        // to the wrong place, or to a second place as well, fails the comparison. Earlier writes
        // stay in the record, so the image is taken afresh for each type.
        Bytes expected(bytes, bytes + em->size);
        const float v = 3.0f + static_cast<float>(c.type);
        std::memcpy(expected.data() + c.offset, &v, 4);
        S_EFFECT_VALUE value;
        value.id = c.type;
        value.format = kEffectValueFloatFormat;
        value.value.f = v;
        em->onMessage(0x9106, reinterpret_cast<std::uintptr_t>(&value), 0);
        EXPECT_EQ(Bytes(bytes, bytes + em->size), expected);
    }
    // An integer value converts.
    S_EFFECT_VALUE value;
    value.id = 4;
    value.format = kEffectValueIntFormat;
    value.value.i = -2;
    em->onMessage(0x9106, reinterpret_cast<std::uintptr_t>(&value), 0);
    EXPECT_EQ(em->params[1], -2.0f);
    // Types 15, 16, 34 and later write nothing.
    for (const std::uint32_t type : {15u, 16u, 34u, 0xFFFFFFFFu}) {
        const Bytes before(bytes, bytes + em->size);
        value.id = type;
        // 'value' still holds the integer -2, so a write by one of these types would show up in
        // the bytes.
        em->onMessage(0x9106, reinterpret_cast<std::uintptr_t>(&value), 0);
        EXPECT_EQ(Bytes(bytes, bytes + em->size), before);
    }

    // The shape's position and matrix through the vector and matrix readers.
    const float position[4] = {1, 2, 3, 1};
    value.id = 0;
    value.format = kEffectValueVectorFormat;
    value.value.pointer = position;
    em->onMessage(0x9106, reinterpret_cast<std::uintptr_t>(&value), 0);
    EXPECT_EQ(em->liveShape()->matrix[13], 2.0f);
    const float m[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 7, 8, 9, 1};
    value.id = 1;
    value.format = kEffectValueMatrixFormat;
    value.value.pointer = m;
    em->onMessage(0x9106, reinterpret_cast<std::uintptr_t>(&value), 0);
    EXPECT_EQ(std::vector<float>(em->liveShape()->matrix, em->liveShape()->matrix + 16),
              std::vector<float>(m, m + 16));
}

TEST_F(ParticleEmitterTest, Message6SlotsRebindAnAttachedNode) {
    CEffectContainer container;
    // Registers the container under slot 3 of its own context, so that a node naming slot 3
    // resolves to this very container.
    container.setContext(3, &container);
    ParticleEmitterPlan e;
    e.attached = true;
    CParticleEffect* effect = make(emitterTestPlan(e), &container);
    ASSERT_NE(effect, nullptr);
    S_PARTICLE_EMITTER* em = effect->emitter(0);
    EXPECT_EQ(em->attachmentContainer(), &container);
    EXPECT_EQ(em->node.source1(), nullptr);
    const std::int32_t expected[4] = {3, 5, 3, 6};
    // Types 17 to 20 are the slot and node of source 1, then the slot and node of source 2, all as
    // integers. Slot 3 can be resolved, so after the last of them both sources point to the
    // container, where source 1 was null before.
    for (std::uint32_t type = 17; type <= 20; ++type) {
        S_EFFECT_VALUE value;
        value.id = type;
        value.format = kEffectValueIntFormat;
        value.value.i = expected[type - 17];
        em->onMessage(0x9106, reinterpret_cast<std::uintptr_t>(&value), 0);
    }
    EXPECT_EQ(em->node.source1Slot, 3);
    EXPECT_EQ(em->node.source1Node, 5);
    EXPECT_EQ(em->node.source2Slot, 3);
    EXPECT_EQ(em->node.source2Node, 6);
    EXPECT_EQ(em->node.source1(), &container);
    EXPECT_EQ(em->node.source2(), &container);
    // The reset drops both and resolves them again.
    em->reset();
    EXPECT_EQ(em->node.source1(), &container);
    // The container is a local and ends with this test, before TearDown runs. The effect is
    // attached to it and has to be released first.
    effect->release();
    made.clear();
}

TEST_F(ParticleEmitterTest, Message5EmitsAtAPlaceInEachForm) {
    // The node sits at (10, 0, 0) and moves by (2, 0, 0) a second; the spawner inherits half of
    // the motion; the velocity shape is absent, so V is the inherited velocity alone unless the
    // request gives a direction.
    const float at[4] = {11, 2, 3, 1};
    const float place[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 11, 2, 3, 1};  // turn and move
    const float direction[4] = {5, 0, 0, 0};
    const float second[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 7, 0, 1};
    struct Case {
        const char* what;
        std::uint32_t flags;
        const float* first;
        const float* second;
        std::uint32_t spawnerFlags;
        std::uint32_t groupFlags;
        std::vector<float> rows;  // L rows 0..2
        Vector4 l3;               // L row 3
        Vector4 v;
    };
    const std::vector<float> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    const std::vector<float> turned = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0};
    // The node is a pure shift by 10, so the world place (11, 2, 3) becomes (1, 2, 3) in L and the
    // axes come through unchanged. A matrix without a direction brings in half the node's motion,
    // 0.5 x 2 = 1, if the group moves in the world or the link inherits. A plain position brings
    // none, and a given direction replaces it.
    const Case cases[] = {
        {"no place: through the shape", 0, nullptr, nullptr, 0, 0, identity, {0, 0, 0, 1}, {}},
        {"a position", EMIT_REQUEST_POSITION, at, nullptr, 0, 0, identity, {1, 2, 3, 1}, {}},
        {"a matrix", EMIT_REQUEST_MATRIX, place, nullptr, 0, 0, turned, {1, 2, 3, 1}, {1, 0, 0, 0}},
        {"a matrix into a group in the emitter's space",
         EMIT_REQUEST_MATRIX,
         place,
         nullptr,
         0,
         PARTICLE_GROUP_NO_MOTION,
         turned,
         {1, 2, 3, 1},
         {}},
        {"a matrix, in the emitter's space, the link inheriting",
         EMIT_REQUEST_MATRIX,
         place,
         nullptr,
         S_PARTICLE_SPAWNER::INHERIT_VELOCITY,
         PARTICLE_GROUP_NO_MOTION,
         turned,
         {1, 2, 3, 1},
         {1, 0, 0, 0}},
        // A direction and a second matrix start at P's own position; the direction is turned
        // into P's axes and back by the spawner's velocity.
        {"a position and a direction",
         EMIT_REQUEST_POSITION | EMIT_REQUEST_DIRECTION,
         at,
         direction,
         0,
         0,
         identity,
         {0, 0, 0, 1},
         {5, 0, 0, 0}},
        {"a matrix and a direction",
         EMIT_REQUEST_MATRIX | EMIT_REQUEST_DIRECTION,
         place,
         direction,
         0,
         0,
         turned,
         {1, 2, 3, 1},
         {5, 0, 0, 0}},
        {"a position and a second matrix",
         EMIT_REQUEST_POSITION | EMIT_REQUEST_SECOND_MATRIX,
         at,
         second,
         0,
         0,
         identity,
         {0, 0, 0, 1},
         {0, 7, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParticleEmitterPlan e;
        e.node.matrix = z64test::shapeScaleTranslateMatrix(1, 1, 1, 10, 0, 0);
        // The inverse is supplied alongside the matrix and must match it: it takes the request's
        // world place into the node's space, 11 - 10 = 1. Changing one without the other would
        // shift the expected rows.
        e.node.inverse = z64test::shapeScaleTranslateMatrix(1, 1, 1, -10, 0, 0);
        e.node.velocity[12] = 2.0f;
        z64test::ParticleSpawnerPlan s;
        s.flags = c.spawnerFlags;
        s.inheritFactor = 0.5f;
        CParticleEffect* effect =
            make(emitterTestPlan(e, {emitterTestGroup(16, c.groupFlags), emitterTestGroup()}, s));
        ASSERT_NE(effect, nullptr);
        S_PARTICLE_EMITTER* em = effect->emitter(0);
        S_EMIT_REQUEST q;
        // The count applies to each link, so both groups get three particles, not three between
        // them. It is a whole number outside the rate's sums, which is why the carry is still 0 at
        // the end.
        q.count = 3;
        q.flags = c.flags;
        q.first = c.first;
        q.second = c.second;
        em->onMessage(0x9105, reinterpret_cast<std::uintptr_t>(&q), 0);
        // Every link, count times.
        for (std::uint32_t g = 0; g < 2; ++g) {
            const std::vector<EmitterTestParticle> ps = emitterTestParticles(effect->group(g));
            ASSERT_EQ(ps.size(), 3u);
            // The second group always has plain flags, so its rows and velocity can differ from
            // the case's expectation; its count is all that is compared.
            if (g == 1) continue;
            for (const EmitterTestParticle& p : ps) {
                expectRows(p.l, c.rows);
                Z64_EXPECT_VEC4_NEAR((Vector4{p.l[12], p.l[13], p.l[14], p.l[15]}), c.l3.x, c.l3.y,
                                     c.l3.z, c.l3.w, 1e-5f);
                Z64_EXPECT_VEC4_NEAR(p.v, c.v.x, c.v.y, c.v.z, c.v.w, 1e-5f);
            }
        }
        EXPECT_EQ(em->carry, 0.0f);
    }
}

TEST_F(ParticleEmitterTest, AnAttachedEmitterPlacesItsBirthsBetweenTwoPositions) {
    CEffectContainer container;
    container.setContext(0, &container);
    ParticleEmitterPlan e;
    e.flags |= z64test::kEmitterSubFrame;
    e.initialRate = 100.0f;  // 10 a step
    e.attached = true;
    e.node.node.source1Slot = 0;
    e.node.node.positionSource = 1;
    CParticleEffect* effect = make(emitterTestPlan(e, {emitterTestGroup(64)}), &container);
    ASSERT_NE(effect, nullptr);
    S_PARTICLE_EMITTER* em = effect->emitter(0);
    ASSERT_EQ(em->node.source1(), &container);
    // The first step establishes the position x = 5. The second step moves to 6 in 0.1 seconds,
    // and the velocity follows as (6 - 5) / 0.1 = 10.
    container.localMatrix.m[12] = 5.0f;
    effect->advance(0.1f);
    ASSERT_EQ(emitterTestLive(effect->group(0)), 10u);
    container.localMatrix.m[12] = 6.0f;  // 10 units a second
    effect->advance(0.1f);
    EXPECT_NEAR(em->node.velocity[12], 10.0f, 1e-3f);
    // The ten births of the second step lie between x = 5 and 6, each back by its age.
    std::vector<EmitterTestParticle> ps = emitterTestParticles(effect->group(0));
    ASSERT_EQ(ps.size(), 20u);
    std::vector<float> xs;
    // The list is sorted oldest first, so entries 0 to 9 are the first step's births and 10 to 19
    // the second's. At 100 a second the births are 0.01 seconds apart with no carry: ages 0 to
    // 0.09 put them at x = 6 down to 5.1.
    for (std::size_t i = 10; i < 20; ++i) {
        EXPECT_NEAR(ps[i].q.x, 6.0f - 10.0f * ps[i].age, 1e-4f);
        xs.push_back(ps[i].q.x);
    }
    std::sort(xs.begin(), xs.end());
    for (std::size_t i = 0; i < xs.size(); ++i)
        EXPECT_NEAR(xs[i], 5.1f + 0.1f * static_cast<float>(i), 1e-4f);
    // The release comes before the container, a local, goes out of scope.
    effect->release();
    made.clear();
}

TEST_F(ParticleEmitterTest, AWholeEffectFillsItsGroupAtItsRate) {
    struct Case {
        const char* what;
        float rate;
        std::size_t expected;
    };
    // 30 a second over 120 steps of 1/60: 60 particles, one every other step; 90 a second: 180,
    // one and a half a step, their ages a third of a step apart.
    const Case cases[] = {{"30 a second", 30.0f, 60}, {"90 a second", 90.0f, 180}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParticleEmitterPlan e;
        // Sub-frame placement is what makes the ages evenly spaced. Without it the births of one
        // step would share an age, and the spacing check below would fail at 90 a second.
        e.flags |= z64test::kEmitterSubFrame;
        e.initialRate = c.rate;
        CParticleEffect* effect = make(emitterTestPlan(e, {emitterTestGroup(256)}));
        ASSERT_NE(effect, nullptr);
        const float dt = 1.0f / 60.0f;
        for (int i = 0; i < 120; ++i) effect->advance(dt);
        const std::vector<EmitterTestParticle> ps = emitterTestParticles(effect->group(0));
        // Over 120 float additions the carry can end just short of a whole, which leaves the last
        // birth still pending. One particle fewer is accepted for that reason, one more is not.
        ASSERT_GE(ps.size() + 1, c.expected);  // within the carry
        ASSERT_LE(ps.size(), c.expected);
        const float spacing = 1.0f / c.rate;
        const std::uint8_t* records = particleBlockRecords(effect->group(0)->firstBlock());
        for (std::size_t i = 0; i < ps.size(); ++i) {
            // The newest is aged by its offset alone, each older one by one spacing more.
            EXPECT_NEAR(ps[ps.size() - 1 - i].age, ps.back().age + spacing * static_cast<float>(i),
                        2e-4f);
            // The slot of a particle is its byte distance from the start of the block's records
            // divided by the record size. The seed index must be the permutation of that slot,
            // whatever the order of birth, so it is checked from the address and not from the
            // position in the sorted list.
            const auto slot = static_cast<std::int32_t>((ps[i].record - records) / kParticleBytes);
            EXPECT_EQ(ps[i].seed, noisePermutation(slot));
        }
        EXPECT_GE(ps.back().age, 0.0f);
        EXPECT_LT(ps.back().age, spacing);
    }
}

// Operators on the emitter: a constant written into field 'out' of their target (ramp
// base + 0 x clamp01(elapsed)).
z64test::OperatorRecord emitterTestConstant(std::int32_t out, float value, float slope = 1.0f) {
    // With a factor of 0 on the clamped input the curve writes 'value' at any time. The elapsed
    // time still matters, as the curve counts as active until its clamped input reaches 1; with
    // slope 1 that is after one second.
    return z64test::curveOperator(0, out, z64test::kEmitterElapsedAt, value, 0.0f, slope);
}

TEST_F(ParticleEmitterTest, AnEmitterWhoseRateAnOperatorStillDrivesKeepsEmitting) {
    // The rate stays 0, but its curve is active for one second of elapsed time.
    ParticleEmitterPlan e;
    e.operators = {z64test::operatorRecord(emitterTestConstant(z64test::kEmitterRateAt, 0.0f))};
    CParticleEffect* effect = make(emitterTestPlan(e));
    ASSERT_NE(effect, nullptr);
    S_PARTICLE_EMITTER* em = effect->emitter(0);
    effect->advance(0.5f);
    EXPECT_EQ(em->rate, 0.0f);
    // Given the block, isEmitting can also look at the operators that write the rate. The rate is
    // 0 in both checks, and only the curve's state changes: active at 0.5 seconds, over at 0.5 +
    // 0.6 = 1.1. The effect's own activity follows, since no particle is alive to keep it going.
    EXPECT_TRUE(em->isEmitting(effect->block()));
    EXPECT_TRUE(effect->isActive());
    effect->advance(0.6f);
    EXPECT_FALSE(em->isEmitting(effect->block()));
    EXPECT_FALSE(effect->isActive());

    // An operator on another field does not keep it.
    ParticleEmitterPlan other;
    other.operators = {
        z64test::operatorRecord(emitterTestConstant(z64test::kEmitterParamsAt, 0.0f))};
    CParticleEffect* quiet = make(emitterTestPlan(other));
    ASSERT_NE(quiet, nullptr);
    quiet->advance(0.5f);
    EXPECT_FALSE(quiet->emitter(0)->isEmitting(quiet->block()));
}

TEST_F(ParticleEmitterTest, ShapeOperatorsDriveTheLiveShapeAndKind25RecomputesItsDerivedValues) {
    // A disc: the outer radius (byte 84) set to 3 through the emitter's shape reference.
    constexpr std::int32_t kOuterRadiusAt = 84;
    // A shape keeps values derived from its parameters right behind them, at p[defaults.size()]
    // onwards. 'stale' is derived from the default radii and 'fresh' from the radius that the
    // operator writes, so they tell apart an operator that recomputes from one that does not.
    const std::vector<float> defaults = z64test::emissionShapeDefaultParameters(4);
    const std::vector<float> stale = z64test::emissionShapeDerivedValues(4, defaults);
    std::vector<float> moved = defaults;
    moved[1] = 3.0f;
    const std::vector<float> fresh = z64test::emissionShapeDerivedValues(4, moved);
    // If the two sets were equal, kinds 24 and 25 would give the same result and the loop below
    // would prove nothing.
    ASSERT_NE(stale[0], fresh[0]);
    for (const std::uint32_t kind : {24u, 25u}) {
        SCOPED_TRACE(kind);
        ParticleEmitterPlan e;
        e.shape = z64test::EmissionShapeRecord{.kind = 4};
        // Both kinds wrap the same inner operator and send it through the emitter's shape
        // reference, so its output offset counts from the shape, not from the emitter. Kind 24
        // leaves the derived values as they were; kind 25 brings them up to date.
        e.operators = {z64test::operatorRecord(z64test::nestedOperator(
            kind, z64test::kEmitterShapeAt, emitterTestConstant(kOuterRadiusAt, 3.0f)))};
        CParticleEffect* effect = make(emitterTestPlan(e));
        ASSERT_NE(effect, nullptr);
        effect->advance(0.1f);
        const float* p = effect->emitter(0)->liveShape()->parameters();
        EXPECT_FLOAT_EQ(p[1], 3.0f);
        EXPECT_FLOAT_EQ(p[0], defaults[0]);
        const std::vector<float>& derived = kind == 25 ? fresh : stale;
        for (std::size_t i = 0; i < derived.size(); ++i)
            EXPECT_NEAR(p[defaults.size() + i], derived[i], 1e-5f) << i;
    }
}

TEST_F(ParticleEmitterTest, Kind28DrivesTheBlocksRecordAtTheOffsetItReadsOnly) {
    // Emitter 0 drives parameter 0 of emitter 1 through the offset in its word at 152.
    constexpr std::uint32_t kTargetWordAt = 152;
    auto plan = [&](std::optional<std::uint32_t> target) {
        ParticleEmitterPlan driver;
        driver.operators = {z64test::operatorRecord(z64test::nestedOperator(
            28, kTargetWordAt, emitterTestConstant(z64test::kEmitterParamsAt, 5.0f)))};
        if (target) driver.recordWords = {{kTargetWordAt, *target}};
        ParticleBlockPlan p = emitterTestPlan(driver);
        p.emitters.push_back(ParticleEmitterPlan{});
        return p;
    };
    // The offset of emitter 1 is not known until a block has been built. This first build leaves
    // the word out and serves for its layout; filling in a word that is already part of the record
    // does not move anything.
    const z64test::BuiltParticleBlock layout = z64test::buildParticleBlock(plan(std::nullopt));
    const auto second = static_cast<std::uint32_t>(layout.emitters[1].record);
    struct Case {
        const char* what;
        std::uint32_t word;
        float expected;
    };
    // The word is accepted only when it is exactly the start of an emitter's record. An offset 4
    // bytes in, one that names a spawner and one outside the block leave the default of 1 in
    // place, so a bad offset writes nothing to emitter 1.
    const Case cases[] = {
        {"emitter 1", second, 5.0f},
        {"inside emitter 1, not its start", second + 4, 1.0f},
        {"a spawner", static_cast<std::uint32_t>(layout.spawners[0].record), 1.0f},
        {"past the block", 0xFFFFFFF0u, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CParticleEffect* effect = make(plan(c.word));
        ASSERT_NE(effect, nullptr);
        effect->advance(0.1f);
        EXPECT_FLOAT_EQ(effect->emitter(1)->params[0], c.expected);
        // The driver itself keeps its default: the inner operator's output goes to the target
        // record, not to the emitter that carries the operator.
        EXPECT_FLOAT_EQ(effect->emitter(0)->params[0], 1.0f);
    }
}

TEST_F(ParticleEmitterTest, OperatorsFadeTheAlphaAndTransparentParticlesDie) {
    // Alpha float = 1 - age; kind 27 writes alpha x fade x 255 into the colour's alpha byte.
    constexpr std::int32_t kAlphaAt = 196;
    constexpr std::uint32_t kAlphaByte = 51;
    struct Case {
        const char* what;
        std::uint8_t drawFlags;
        float fade;
        // At full fade the ages 0.25, 0.5 and 0.75 give 191.25, 127.5 and 63.75, cut to 191, 127
        // and 63; at half fade 0.5 x 0.75 x 255 = 95.6 becomes 95. At age 1 the byte is 0, which
        // kills the particle if the draw flag asks for it and is merely stored if not.
        std::vector<int> bytes;  // after each step of 0.25; -1: dead
    };
    const Case cases[] = {
        {"dies once the byte falls below 2",
         CParticleGroup::DRAW_DIE_TRANSPARENT,
         1.0f,
         {191, 127, 63, -1}},
        {"faded to a half", CParticleGroup::DRAW_DIE_TRANSPARENT, 0.5f, {95, 63, 31, -1}},
        {"kept without draw-flag bit 1", 0, 1.0f, {191, 127, 63, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        z64test::ParticleGroupPlan g = emitterTestGroup();
        // The alpha float is added behind the standard fields, at byte 196, so the record grows by
        // its 4 bytes.
        g.particleSize = kParticleBytes + 4;
        g.fields.push_back({PARTICLE_FIELD_ALPHA, kAlphaAt});
        g.drawFlags = c.drawFlags;
        z64test::OperatorRecord fade;
        fade.kind = 27;
        fade.out = kAlphaByte;
        // The order matters: the curve has to write this step's alpha before kind 27 turns it into
        // the byte. The other way round the byte would lag one step behind the values expected.
        g.modifiers = {
            z64test::operatorRecord(z64test::curveOperator(0, kAlphaAt, kAgeAt, 1.0f, -1.0f, 1.0f)),
            z64test::operatorRecord(fade)};
        ParticleEmitterPlan e;
        CParticleEffect* effect = make(emitterTestPlan(e, {g}));
        ASSERT_NE(effect, nullptr);
        effect->setFade(c.fade);
        // A single burst makes the one particle followed through all steps; the default plan's
        // rate must add no others, or the size check in the loop would fail.
        effect->burst(1.0f);
        for (const int expected : c.bytes) {
            effect->advance(0.25f);
            const std::vector<EmitterTestParticle> ps = emitterTestParticles(effect->group(0));
            if (expected < 0) {
                EXPECT_TRUE(ps.empty());
                continue;
            }
            ASSERT_EQ(ps.size(), 1u);
            EXPECT_EQ(ps[0].record[kAlphaByte], expected);
        }
    }
}

}  // namespace particle_emitter_test
}  // namespace mgfx
