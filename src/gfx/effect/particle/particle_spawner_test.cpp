// Tests of particle spawners: counts and their rounding, per-instance frames, the picked values,
// the initial velocity, spin and rotation, direction requests, messages and the record check.
#include "gfx/effect/particle/particle_spawner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "gfx/effect/effect_container.h"
#include "gfx/effect/particle/effect_random.h"
#include "gfx/effect/particle/effect_transform.h"
#include "gfx/effect/particle/effect_value.h"
#include "gfx/effect/particle/emission_shape.h"
#include "gfx/effect/particle/particle_effect.h"
#include "gfx/effect/particle/particle_emitter.h"
#include "gfx/effect/particle/particle_group.h"
#include "gfx/effect/particle/particle_pool.h"
#include "system/mgfx/system_test_support.h"
#include "testing/effect_random_reset.h"
#include "testing/expect_vector4.h"
#include "testing/failing_allocator.h"
#include "testing/particle_block_writer.h"
#include "testing/particle_group_records.h"
#include "testing/particle_shape_records.h"
#include "testing/particle_spawner_records.h"

namespace mgfx {
namespace {

using SpawnerTestWords = z64test::ProgramWords;

// Particle layout of the test group: a sprite head, then world position, velocity and the
// angular velocity at offsets the spawn commands write.
constexpr std::int32_t kSpawnerTestPositionAt = 112;
constexpr std::int32_t kSpawnerTestVelocityAt = 128;
// The two vectors close the record: position takes bytes 112 to 127 and velocity 128 to 143, so
// the size is 128 + 16 = 144. Moving either offset means changing this as well.
constexpr std::uint32_t kSpawnerTestParticleBytes = 144;
// The default group of 64 particles needs 64 x 144 = 9,216 bytes plus its headers, so a block fits
// well inside these 65,536 bytes.
constexpr std::size_t kSpawnerTestPoolBytes = std::size_t{1} << 16;

std::uint32_t spawnerTestBits(float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// Program nodes: scalar op 0 (constant), scalar op 1 (field), vector op 19 (three scalars and a
// raw w), matrix op 12 (four row nodes), matrix op 1 (a constant behind its operand).
SpawnerTestWords spawnerTestConst(float f) { return {0u, spawnerTestBits(f)}; }
// The byte offset applies to whichever record the program runs on. Scalar programs run through
// evaluate() see the request's emitter, while the matrix program sees the spawner itself, so the
// same node reads different data in each.
SpawnerTestWords spawnerTestField(std::uint32_t at) { return {1u, at}; }
// Nodes carry their operands inline, right behind the opcode and without separators, so the order
// of the parts is the meaning of the program.
SpawnerTestWords spawnerTestJoin(std::initializer_list<SpawnerTestWords> parts) {
    SpawnerTestWords out;
    for (const SpawnerTestWords& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
// x, y and z are nodes of their own and may read fields, while w is a plain float and stays the
// same for each evaluation.
SpawnerTestWords spawnerTestVector(const SpawnerTestWords& x, const SpawnerTestWords& y,
                                   const SpawnerTestWords& z, float w) {
    return spawnerTestJoin({{19u}, x, y, z, {spawnerTestBits(w)}});
}
SpawnerTestWords spawnerTestMatrix(const float* m) {
    SpawnerTestWords out{1u, 4u};
    // The floats keep the order of m, so elements 12 to 14 remain the translation row that spawn
    // reads as the instance's offset.
    for (int i = 0; i < 16; ++i) out.push_back(spawnerTestBits(m[i]));
    return out;
}
// Sum of n scalar nodes (scalar op 16).
SpawnerTestWords spawnerTestSum(std::initializer_list<SpawnerTestWords> terms) {
    // The second word tells the program how many nodes follow. It counts terms, not words: four
    // field nodes give 4, although they take eight words.
    SpawnerTestWords out{16u, static_cast<std::uint32_t>(terms.size())};
    for (const SpawnerTestWords& t : terms) out.insert(out.end(), t.begin(), t.end());
    return out;
}

void spawnerTestIdentity(float* m) {
    for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}
// diag(s, s, s, 1) with row 3 = (tx, ty, tz, 1).
std::vector<float> spawnerTestScaleTranslate(float s, float tx, float ty, float tz) {
    // The layout is that of row vectors: the translation sits in elements 12 to 14, where
    // spawnerRow3 looks for a request's position.
    std::vector<float> m(16, 0.0f);
    m[0] = m[5] = m[10] = s;
    m[12] = tx;
    m[13] = ty;
    m[14] = tz;
    m[15] = 1.0f;
    return m;
}

// A point shape samples to row 3 of its matrix, here (x, y, z, 1). The 1 in w matters where the
// whole sample is used, as in the spin test.
z64test::EmissionShapeRecord spawnerTestPoint(float x, float y, float z) {
    z64test::EmissionShapeRecord shape;
    shape.kind = EMISSION_POINT;
    shape.matrix = z64test::shapeScaleTranslateMatrix(1.0f, 1.0f, 1.0f, x, y, z);
    shape.operationWord = 0x0123456789ABCDEFull;  // any value in the file
    return shape;
}

// Placement leaf (1, 0): world position := birth position; velocity leaf (2, 1).
const std::vector<z64test::ParticleCommandPair> kSpawnerTestPlaceAndMove = {{1, 0}, {2, 1}};

// A block: the header, one sprite group (capacity poolA x poolB, the given command list) and one
// spawner targeting it; the group takes particles from a storage pool of its own.
class ParticleSpawnerTest : public SystemFixture {
protected:
    void SetUp() override {
        SystemFixture::SetUp();
        pool = createParticlePool(&poolMemory, kSpawnerTestPoolBytes);
        // When the pool is missing this ends the set-up and the test body is skipped. TearDown
        // still runs, which is why group starts out null and is tested there.
        ASSERT_NE(pool, nullptr);
    }
    void TearDown() override {
        // The group's blocks go back while the pool still exists, then the pool goes back to the
        // allocator, and the live count of 0 shows that nothing leaked. A null group means the
        // test has already returned its blocks.
        if (group != nullptr) freeBlockChain(group->firstBlock());
        destroyParticlePool(pool);
        EXPECT_EQ(poolMemory.live(), 0);
        SystemFixture::TearDown();
    }

    // Writes a fresh block, then points group and spawner into it and resets the spawner. A test
    // that builds again after spawning must first free the group's chain, because the old group
    // record, which holds the link to it, is overwritten.
    void build(const z64test::ParticleSpawnerPlan& plan,
               const std::vector<z64test::ParticleCommandPair>& commands = {},
               std::uint32_t capacity = 64, std::uint32_t groupFlags = 0,
               const std::function<void(z64test::ParticleGroupPlan&)>& groupTweak = {}) {
        z64test::ParticleBlockWriter w;
        w.bytes() = z64test::emptyParticleSystemBlock();
        z64test::ParticleGroupPlan groupPlan;
        groupPlan.kind = 0;
        groupPlan.flags = groupFlags;
        groupPlan.poolA = 1;
        groupPlan.poolB = capacity;
        groupPlan.particleSize = kSpawnerTestParticleBytes;
        groupPlan.fields = {{6, kSpawnerTestPositionAt}, {10, kSpawnerTestVelocityAt}};
        // The tweak runs after the defaults and before the group is placed, so it can add fields
        // or replace any default, including the capacity.
        if (groupTweak) groupTweak(groupPlan);
        const z64test::PlacedParticleGroup placedGroup = z64test::placeParticleGroup(w, groupPlan);
        if (!commands.empty()) z64test::placeParticleCommandList(w, placedGroup.record, commands);
        placed = z64test::placeParticleSpawner(w, plan, placedGroup.record);
        // The size goes into the header last, once the group, its commands and the spawner have
        // been placed and the writer has stopped growing.
        w.putWord(0, static_cast<std::uint32_t>(w.size()));
        // group and spawner are pointers into this vector, so they are taken after the copy. A
        // later build may move the storage, and pointers kept from an earlier one must not be
        // used.
        bytes = w.bytes();
        group = CParticleGroup::at(bytes.data() + placedGroup.record);
        group->setPointer(CParticleGroup::HEAP, pool);
        spawner = S_PARTICLE_SPAWNER::at(bytes.data() + placed.record);
        // Reset binds the operations of the shapes the record refers to. Sampling goes through
        // those operations, so spawning or asking for a velocity has to wait until this has run.
        spawner->reset();
    }

    std::uint32_t live() const {
        // A group has no block before its first particle, which counts as 0 here. Otherwise the
        // first block alone is counted, so a test must keep its group within one block.
        const S_PARTICLE_BLOCK* first = group->firstBlock();
        return first != nullptr ? first->live : 0;
    }
    void clearParticles() {
        // This empties the block but leaves it with the group, so thousands of requests can run on
        // a capacity of 64 without filling it.
        if (group->firstBlock() != nullptr)
            resetBlockChain(group->firstBlock(), group->particleSize());
    }
    // The live particles of the group, in address order.
    std::vector<const std::uint8_t*> particles() {
        std::vector<const std::uint8_t*> out;
        S_PARTICLE_BLOCK* first = group->firstBlock();
        if (first == nullptr) return out;
        const std::uint8_t* records = particleBlockRecords(first);
        // The walk covers the capacity and not the live count, since the slots in use need not be
        // the first ones. The pointers returned lead into the pool and are good until the chain is
        // freed or cleared.
        for (std::uint32_t k = 0; k < first->capacity; ++k) {
            const std::uint8_t* p = records + std::size_t{k} * group->particleSize();
            std::uint16_t state;
            std::memcpy(&state, p + kParticleRecordStateOffset, sizeof state);
            if (state == kParticleRecordInUse) out.push_back(p);
        }
        return out;
    }
    static Vector4 vectorAt(const std::uint8_t* particle, std::int32_t at) {
        Vector4 v;
        std::memcpy(&v, particle + at, sizeof v);
        return v;
    }

    z64test::FailingAllocator poolMemory;
    S_PARTICLE_BLOCK* pool = nullptr;
    std::vector<std::uint8_t> bytes;
    z64test::PlacedParticleSpawner placed;
    CParticleGroup* group = nullptr;
    S_PARTICLE_SPAWNER* spawner = nullptr;
    float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const Vector4 origin{0.0f, 0.0f, 0.0f, 1.0f};
    const Vector4 still{0.0f, 0.0f, 0.0f, 0.0f};
};

// A fraction adds a particle when it exceeds the draw. For 2.25 that is about 1,000 of 4,000
// requests, with a standard deviation near 27, so the window of 150 either way is wide. Whole
// counts have the fraction 0, which exceeds no draw, and NaN or counts of 0 and less stop before
// the comparison.
TEST_F(ParticleSpawnerTest, CountsRoundTheirFractionAtRandomAndScaleReturnsToOne) {
    struct Case {
        float count;
        std::uint32_t low;     // particles when the fraction is not taken
        std::uint32_t upsMin;  // requests (of 4,000) rounded up
        std::uint32_t upsMax;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {2.25f, 2, 850, 1150},  // about a quarter
        {3.0f, 3, 0, 0},       {0.0f, 0, 0, 0}, {-1.5f, 0, 0, 0}, {-3.0f, 0, 0, 0}, {nan, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        z64test::ParticleSpawnerPlan plan;
        plan.countProgram = spawnerTestConst(c.count);
        build(plan);
        // The fixed seed makes the number of rounded-up requests the same in each run. The count
        // program is a constant, so a request takes one draw, the one for rounding.
        z64test::resetEffectRandom(12345);
        std::uint32_t ups = 0;
        for (int request = 0; request < 4000; ++request) {
            // The scale is moved away from 1 before each request, so that the check below sees
            // spawn write it back, also for requests that make no particle.
            spawner->setReal(S_PARTICLE_SPAWNER::SPAWN_SCALE, 0.25f);
            ASSERT_TRUE(spawner->spawn(identity, origin, still, nullptr, nullptr, 0.0f));
            ASSERT_EQ(spawner->real(S_PARTICLE_SPAWNER::SPAWN_SCALE), 1.0f);
            ASSERT_EQ(spawner->context(), nullptr);
            const std::uint32_t n = live();
            ASSERT_TRUE(n == c.low || n == c.low + 1) << n;
            // The assertion above has limited n to low or low + 1, so this unsigned difference is
            // 0 or 1 and cannot wrap.
            ups += n - c.low;
            clearParticles();
        }
        EXPECT_GE(ups, c.upsMin);
        EXPECT_LE(ups, c.upsMax);
        // The chain is reached through the group record inside bytes, so it must be returned
        // before the next build replaces them. The null tells TearDown that nothing is left to
        // free.
        freeBlockChain(group->firstBlock());
        group = nullptr;
    }
}

// With room for 4, the fifth particle is refused and the loop ends. The two huge counts are first
// cut to 65,536, because converting such floats to an integer directly would be undefined. The
// scale must return to 1 on this path too.
TEST_F(ParticleSpawnerTest, ARequestStopsAtTheFirstParticleItsGroupRefuses) {
    const float counts[] = {10.0f, 1e30f, std::numeric_limits<float>::infinity()};
    for (const float count : counts) {
        SCOPED_TRACE(count);
        z64test::ParticleSpawnerPlan plan;
        plan.countProgram = spawnerTestConst(count);
        build(plan, {}, 4);
        EXPECT_FALSE(spawner->spawn(identity, origin, still, nullptr, nullptr, 0.0f));
        EXPECT_EQ(live(), 4u);
        EXPECT_EQ(spawner->real(S_PARTICLE_SPAWNER::SPAWN_SCALE), 1.0f);
        freeBlockChain(group->firstBlock());
        group = nullptr;
    }
}

TEST_F(ParticleSpawnerTest, ARequestMakesAtMost65536ParticlesWhenNoneIsRefused) {
    // Every newborn dies in its first step (lifetime 0), so the group never refuses one. The
    // lifetime program draws once a particle (a + (2u - 1) x b with a = b = 0): the generator
    // counts the particles tried, after the request's one rounding draw.
    z64test::ParticleSpawnerPlan plan;
    plan.countProgram = spawnerTestConst(1e30f);
    // Value programs start at byte 64 and are 4 bytes apart, so index 1 is the lifetime program at
    // 68.
    plan.valuePrograms[1] = {2u, spawnerTestBits(0.0f), spawnerTestBits(0.0f)};
    build(plan, {{5, 0}}, 4, 0, [](z64test::ParticleGroupPlan& g) {
        // Dying of age needs this flag and the two fields below. They lie at bytes 96 and 100,
        // under the position at 112, so they overlap neither vector.
        g.drawFlags = CParticleGroup::DRAW_DIE_OF_AGE;
        g.fields.push_back({PARTICLE_FIELD_AGE, 0x60});
        g.fields.push_back({PARTICLE_FIELD_LIFETIME, 0x64});
    });
    z64test::resetEffectRandom(3);
    // The capacity is 4, yet 65,536 particles are accepted one after another, because each has
    // given its slot back before the next one asks.
    EXPECT_TRUE(spawner->spawn(identity, origin, still, nullptr, nullptr, 0.0f));
    EXPECT_EQ(live(), 0u);
    const std::uint32_t after = effectRandomState();
    z64test::resetEffectRandom(3);
    // The expected number of draws is 65,537. The rounding draw is an argument of
    // spawnerRoundCount, so it is taken even though the count saturates, and then comes one for
    // each particle tried.
    for (std::uint32_t k = 0; k < 1 + 0x10000; ++k) effectRandomUnit();
    EXPECT_EQ(after, effectRandomState());
}

TEST_F(ParticleSpawnerTest, AMatrixProgramPlacesEachInstance) {
    // Row 3 of L is (1, 0, 0): each instance at P + (1, 0, 0) x the 3 x 3 of M.
    float local[16];
    spawnerTestIdentity(local);
    // The offset goes through the frame's 3 x 3 alone. In the second case 1 x 2 = 2 is added to x
    // = 0, giving (2, 5, 0). Had the frame's translation been added as well, y would be 10 and not
    // 5.
    local[12] = 1.0f;
    struct Case {
        std::vector<float> frame;
        Vector4 point;
        Vector4 want;
    };
    const Case cases[] = {
        {spawnerTestScaleTranslate(1.0f, 0.0f, 5.0f, 0.0f), {0.0f, 5.0f, 0.0f, 1.0f}, {1, 5, 0, 1}},
        {spawnerTestScaleTranslate(2.0f, 0.0f, 5.0f, 0.0f), {0.0f, 5.0f, 0.0f, 1.0f}, {2, 5, 0, 1}},
    };
    for (const Case& c : cases) {
        z64test::ParticleSpawnerPlan plan;
        plan.countProgram = spawnerTestConst(3.0f);
        plan.matrixProgram = spawnerTestMatrix(local);
        build(plan, kSpawnerTestPlaceAndMove);
        ASSERT_TRUE(spawner->spawn(c.frame.data(), c.point, still, nullptr, nullptr, 0.0f));
        const std::vector<const std::uint8_t*> born = particles();
        ASSERT_EQ(born.size(), 3u);
        for (const std::uint8_t* p : born)
            Z64_EXPECT_VEC4_EQ(vectorAt(p, kSpawnerTestPositionAt), c.want.x, c.want.y, c.want.z,
                                c.want.w);
        // spawn leaves the instance count and index in the record when it ends. It restores the
        // scale and clears the context, so the 3 written before the loop can still be read here.
        EXPECT_EQ(spawner->real(S_PARTICLE_SPAWNER::INSTANCE_COUNT), 3.0f);
        freeBlockChain(group->firstBlock());
        group = nullptr;
    }
}

TEST_F(ParticleSpawnerTest, TheMatrixProgramReadsTheInstanceIndexFromTheSpawner) {
    // L = rows (1,0,0,0), (0,1,0,0), (0,0,1,0), (instanceIndex, instanceCount, 0, 1).
    const SpawnerTestWords zero = spawnerTestConst(0.0f);
    const SpawnerTestWords one = spawnerTestConst(1.0f);
    z64test::ParticleSpawnerPlan plan;
    plan.countProgram = spawnerTestConst(3.0f);
    // The program is evaluated again for each instance. The count field is set once before the
    // loop and the index field before each evaluation, so row 3 becomes (0, 3, 0), (1, 3, 0) and
    // (2, 3, 0).
    plan.matrixProgram = spawnerTestJoin(
        {{12u},
         spawnerTestVector(one, zero, zero, 0.0f),
         spawnerTestVector(zero, one, zero, 0.0f),
         spawnerTestVector(zero, zero, one, 0.0f),
         spawnerTestVector(spawnerTestField(S_PARTICLE_SPAWNER::INSTANCE_INDEX),
                           spawnerTestField(S_PARTICLE_SPAWNER::INSTANCE_COUNT), zero, 1.0f)});
    build(plan, kSpawnerTestPlaceAndMove);
    ASSERT_TRUE(spawner->spawn(identity, {0.0f, 0.0f, 7.0f, 1.0f}, still, nullptr, nullptr, 0.0f));
    const std::vector<const std::uint8_t*> born = particles();
    ASSERT_EQ(born.size(), 3u);
    std::vector<float> xs;
    for (const std::uint8_t* p : born) {
        const Vector4 q = vectorAt(p, kSpawnerTestPositionAt);
        // The instance count gives y = 0 + 3, and z = 7 + 0 is the request's own point.
        EXPECT_EQ(q.y, 3.0f);
        EXPECT_EQ(q.z, 7.0f);
        xs.push_back(q.x);
    }
    // Particles come in address order, which need not be the order of birth, so the indices are
    // sorted before they are compared.
    std::sort(xs.begin(), xs.end());
    EXPECT_EQ(xs, (std::vector<float>{0.0f, 1.0f, 2.0f}));
}

TEST_F(ParticleSpawnerTest, InitialVelocityTurnsTheShapeSampleByTheFrame) {
    struct Case {
        bool withShape;
        Vector4 want;
    };
    // Sample (1, 2, 3) through diag(2, 3, 4), times 0.5, plus (10, 20, 30).
    const Case cases[] = {{true, {11.0f, 23.0f, 36.0f, 0.0f}},
                          {false, {10.0f, 20.0f, 30.0f, 0.0f}}};
    // Step by step: (1, 2, 3) becomes (2, 6, 12) through the frame, (1, 6 x 0.5 = 3, 6) after the
    // scale, and (11, 23, 36) with the inherited part. Without a shape the sample is zero and the
    // inherited velocity remains.
    float frame[16];
    spawnerTestIdentity(frame);
    frame[0] = 2.0f;
    frame[5] = 3.0f;
    frame[10] = 4.0f;
    frame[12] = 100.0f;  // the translation plays no part
    for (const Case& c : cases) {
        z64test::ParticleSpawnerPlan plan;
        if (c.withShape) plan.velocityShape = spawnerTestPoint(1.0f, 2.0f, 3.0f);
        build(plan);
        // This has to follow build, whose reset sets the scale to 1 and clears the velocity slot
        // on a fresh record.
        spawner->setReal(S_PARTICLE_SPAWNER::SPAWN_SCALE, 0.5f);
        // The 40 in w must not reach the result: initialVelocity writes 0 there whatever the slot
        // holds.
        const Vector4 inherited{10.0f, 20.0f, 30.0f, 40.0f};
        std::memcpy(spawner->bytes() + S_PARTICLE_SPAWNER::SPAWN_VELOCITY, &inherited,
                    sizeof inherited);
        Vector4 v{};
        spawner->initialVelocity(&v, frame);
        Z64_EXPECT_VEC4_EQ(v, c.want.x, c.want.y, c.want.z, c.want.w);
    }
}

TEST_F(ParticleSpawnerTest, InitialSpinIsTheAxisSampleTimesTheSpeedProgram) {
    z64test::ParticleSpawnerPlan plan;
    plan.spinAxisShape = spawnerTestPoint(1.0f, 2.0f, 3.0f);
    plan.spinSpeedProgram = spawnerTestConst(2.0f);
    build(plan);
    Vector4 spin{};
    spawner->initialSpin(&spin);
    // All four components are multiplied, so the 1 in the sample's w comes out as 2. Unlike the
    // velocity, the spin is neither turned by a frame nor scaled by the spawn scale.
    Z64_EXPECT_VEC4_EQ(spin, 2.0f, 4.0f, 6.0f, 2.0f);
}

// The comparison is strict and made on the magnitude. An angle equal to 1.1920929e-05 still gives
// the identity, 1.2e-5 turns, and -2 turns like a positive angle does.
TEST_F(ParticleSpawnerTest, InitialRotationTurnsAboutTheAxisAboveTheThreshold) {
    struct Case {
        float angle;
        bool turns;
    };
    const Case cases[] = {
        {0.0f, false},   {1.0e-5f, false}, {-1.19e-5f, false}, {1.1920929e-05f, false},
        {1.2e-5f, true}, {1.5f, true},     {-2.0f, true}};
    const float axis[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        z64test::ParticleSpawnerPlan plan;
        plan.rotationAxisShape = spawnerTestPoint(axis[0], axis[1], axis[2]);
        plan.rotationAngleProgram = spawnerTestConst(c.angle);
        build(plan);
        float want[16];
        spawnerTestIdentity(want);
        if (c.turns) {
            float s = 0.0f, co = 1.0f;
            // The expected matrix comes from the same two functions the spawner calls, so the
            // elements can be compared exactly, without a tolerance.
            fastSinCos(c.angle, &s, &co);
            axisRotationMatrix(want, axis, s, co);
        }
        float got[16];
        // These bytes make each float a NaN, which equals nothing. An element that initialRotation
        // left unwritten would therefore fail the comparison.
        std::memset(got, 0xFF, sizeof got);
        spawner->initialRotation(got);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(got[i], want[i]) << i;
        if (c.turns) {
            // A turn about y puts the sine into elements 2 and 8. This makes sure the smallest
            // turning angle gives a real rotation, since the comparison above would also accept an
            // identity on both sides.
            EXPECT_TRUE(got[2] != 0.0f || got[8] != 0.0f);
        }
    }
}

TEST_F(ParticleSpawnerTest, PickedValuesAddTheRawRandomModuloTheRange) {
    struct Case {
        std::int32_t base;
        std::int32_t range;
    };
    const Case cases[] = {{100, 10}, {-5, 7}, {0, -7}, {3, 1}, {2147483647, 65536}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        z64test::ParticleSpawnerPlan plan;
        plan.baseValue = c.base;
        plan.valueRange = c.range;
        // Half the base keeps the two pickers apart: if pickValue3 read the first base or range by
        // mistake, most cases would show it.
        plan.baseValue3 = c.base / 2;
        plan.valueRange3 = c.range;
        build(plan);
        for (std::uint32_t seed : {1u, 77u, 0xDEADBEEFu}) {
            // This is one step of the shared generator, whose upper 16 bits are the raw value.
            // Seed 1 gives 69,070, and 69,070 >> 16 is 1, so base 100 with range 10 picks 101.
            // With base 2,147,483,647 the same 1 wraps to -2,147,483,648, hence the unsigned sums
            // below.
            const std::uint32_t next = seed * 69069u + 1u;
            // The raw value is 0 to 65,535 and a remainder takes the sign of the dividend, so even
            // the range -7 gives 0 to 6.
            const std::int32_t r = static_cast<std::int32_t>(next >> 16) % c.range;
            z64test::resetEffectRandom(seed);
            EXPECT_EQ(spawner->pickValue(),
                      static_cast<std::int32_t>(static_cast<std::uint32_t>(c.base) +
                                                static_cast<std::uint32_t>(r)));
            EXPECT_EQ(effectRandomState(), next);
            z64test::resetEffectRandom(seed);
            EXPECT_EQ(spawner->pickValue3(),
                      static_cast<std::int32_t>(static_cast<std::uint32_t>(c.base / 2) +
                                                static_cast<std::uint32_t>(r)));
        }
    }
}

TEST_F(ParticleSpawnerTest, MessageSixOfTypeSixteenSetsTheBaseAndDropsTheRange) {
    // The spawner's block belongs to an effect of a container whose integer is 5.
    z64test::FailingAllocator effectMemory;
    CEffectContainer container;
    container.spawnValue = 5;
    // An effect is read from its head followed by its particle-system block, so a zeroed head and
    // the empty block are enough to create one.
    std::vector<std::uint8_t> record(kEffectHeadBytes, 0);
    const std::vector<std::uint8_t> block = z64test::emptyParticleSystemBlock();
    record.insert(record.end(), block.begin(), block.end());
    const std::uint8_t* cursor = record.data();
    CParticleEffect* effect = CParticleEffect::createFromMemory(&cursor, record.size(),
                                                                &effectMemory, &container, nullptr);
    ASSERT_NE(effect, nullptr);

    struct Case {
        std::uint32_t type;
        std::uint32_t format;
        std::uint32_t bits;
        std::int32_t want;  // pickValue afterwards, without a random part
    };
    // A float is cut to an integer, so 7.9 sets the base to 7 and the pick is 7 + 5 = 12. The base
    // of -3 passes through the unsigned word unchanged and gives 2.
    const Case cases[] = {
        {16, kEffectValueIntFormat, 7u, 7 + 5},
        {16, kEffectValueFloatFormat, spawnerTestBits(7.9f), 7 + 5},
        {16, kEffectValueIntFormat, static_cast<std::uint32_t>(-3), -3 + 5},
    };
    for (const Case& c : cases) {
        z64test::ParticleSpawnerPlan plan;
        plan.baseValue = 1000;
        plan.valueRange = 50;
        build(plan);
        const CParticleEffect* owner = effect;
        // The spawner's system reference leads to the start of its block, where pickValue looks up
        // the owner. The pointer has to be written after build, which fills bytes anew.
        std::memcpy(bytes.data() + offsetof(S_PARTICLE_SYSTEM, owner), &owner, sizeof owner);
        S_EFFECT_VALUE value;
        value.id = c.type;
        value.format = c.format;
        value.value.bits = c.bits;
        spawner->onMessage(6, reinterpret_cast<std::uintptr_t>(&value));
        z64test::resetEffectRandom(99);
        EXPECT_EQ(spawner->pickValue(), c.want);
        EXPECT_EQ(spawner->word(S_PARTICLE_SPAWNER::VALUE_RANGE), 0u);
        EXPECT_EQ(effectRandomState(), 99u);  // no draw without a range
    }

    // Other parameter types and message numbers leave the values alone.
    for (const std::uint32_t type : {0u, 4u, 15u, 17u}) {
        z64test::ParticleSpawnerPlan plan;
        plan.baseValue = 1000;
        plan.valueRange = 50;
        build(plan);
        S_EFFECT_VALUE value;
        value.id = type;
        value.format = kEffectValueIntFormat;
        value.value.i = 7;
        spawner->onMessage(6, reinterpret_cast<std::uintptr_t>(&value));
        // Now the type is the accepted one and the message number is not, so the two conditions
        // are tested separately.
        value.id = 16;
        spawner->onMessage(7, reinterpret_cast<std::uintptr_t>(&value));
        EXPECT_EQ(spawner->word(S_PARTICLE_SPAWNER::BASE_VALUE), 1000u);
        EXPECT_EQ(spawner->word(S_PARTICLE_SPAWNER::VALUE_RANGE), 50u);
    }
    effect->release();
    EXPECT_EQ(effectMemory.live(), 0);
}

TEST_F(ParticleSpawnerTest, DirectionRequestsMoveAlongTheDirectionAndRestoreTheVelocityShape) {
    // d = (1, 2, 3) through diag(2) is (2, 4, 6); the emitter's velocity at row 3 of M,
    // (1, 5, 0, 1) x identity, is inherited at half strength when asked for.
    struct Case {
        std::uint32_t spawnerFlags;
        std::uint32_t groupFlags;
        Vector4 want;
    };
    const Case cases[] = {
        {0, 0, {2.0f, 4.0f, 6.0f, 0.0f}},
        {S_PARTICLE_SPAWNER::INHERIT_VELOCITY, 0, {2.5f, 6.5f, 6.0f, 0.0f}},
        {S_PARTICLE_SPAWNER::INHERIT_VELOCITY, PARTICLE_GROUP_NO_MOTION, {2.0f, 4.0f, 6.0f, 0.0f}},
    };
    // Row 3, (1, 5, 0), is both the place of the particles and the point where the emitter's
    // velocity is asked for. There it is (1, 5, 0), and half of it, (0.5, 2.5, 0), is added to (2,
    // 4, 6). A group without motion skips that step.
    const std::vector<float> frame = spawnerTestScaleTranslate(2.0f, 1.0f, 5.0f, 0.0f);
    for (const Case& c : cases) {
        z64test::ParticleSpawnerPlan plan;
        plan.flags = c.spawnerFlags;
        plan.inheritFactor = 0.5f;
        plan.countProgram = spawnerTestConst(2.0f);
        plan.velocityShape = spawnerTestPoint(7.0f, 8.0f, 9.0f);
        build(plan, kSpawnerTestPlaceAndMove, 64, c.groupFlags);
        alignas(S_PARTICLE_EMITTER) std::uint8_t record[S_PARTICLE_EMITTER::kDefaultBytes] = {};
        S_PARTICLE_EMITTER::initDefault(record);
        auto* emitter = reinterpret_cast<S_PARTICLE_EMITTER*>(record);
        spawnerTestIdentity(emitter->node.velocity);
        // The emitter's node places the particles (leaf (1, 0): B x N).
        spawnerTestIdentity(emitter->node.matrix);
        // The node shifts z by 10, so a place of (1, 5, 10) shows that spawnWithDirection hands
        // the emitter's node on to its particles.
        emitter->node.matrix[14] = 10.0f;
        const std::uint32_t shapeWord = spawner->word(S_PARTICLE_SPAWNER::VELOCITY_SHAPE);

        ASSERT_TRUE(spawner->spawnWithDirection(frame.data(), {1.0f, 2.0f, 3.0f, 0.0f}, emitter));
        const std::vector<const std::uint8_t*> born = particles();
        ASSERT_EQ(born.size(), 2u);
        for (const std::uint8_t* p : born) {
            Z64_EXPECT_VEC4_EQ(vectorAt(p, kSpawnerTestPositionAt), 1.0f, 5.0f, 10.0f, 1.0f);
            Z64_EXPECT_VEC4_EQ(vectorAt(p, kSpawnerTestVelocityAt), c.want.x, c.want.y, c.want.z,
                                c.want.w);
        }
        // The record's own velocity shape is back (the last request's inherited velocity is
        // scratch, cleared here).
        EXPECT_EQ(spawner->word(S_PARTICLE_SPAWNER::VELOCITY_SHAPE), shapeWord);
        std::memset(spawner->bytes() + S_PARTICLE_SPAWNER::SPAWN_VELOCITY, 0, sizeof(Vector4));
        Vector4 v{};
        spawner->initialVelocity(&v, identity);
        Z64_EXPECT_VEC4_EQ(v, 7.0f, 8.0f, 9.0f, 0.0f);
        freeBlockChain(group->firstBlock());
        group = nullptr;
    }
}

TEST_F(ParticleSpawnerTest, MessageFiveSpawnsOnTheTemporaryDefaultEmitter) {
    const float position[4] = {3.0f, 4.0f, 5.0f, 1.0f};
    // The diagonal of 2 separates the two ways to give a place: a position uses an identity frame
    // and keeps the velocity (1, 1, 1), while this matrix doubles it.
    const std::vector<float> first = spawnerTestScaleTranslate(2.0f, 6.0f, 7.0f, 8.0f);
    const float direction[4] = {1.0f, 0.0f, 0.5f, 0.0f};
    // Row 3 alone is used as the direction: (0, 3, 1) through the first matrix's diagonal of 2
    // gives (0, 6, 2). The 1 in its w is dropped by initialVelocity.
    const std::vector<float> second = spawnerTestScaleTranslate(1.0f, 0.0f, 3.0f, 1.0f);
    struct Case {
        const char* what;
        std::uint32_t flags;
        const float* first;
        const float* second;
        Vector4 place;
        Vector4 velocity;  // the velocity shape (1, 1, 1) unless a direction is given
        std::uint32_t particles;
    };
    const Case cases[] = {
        {"position", EMIT_REQUEST_POSITION, position, nullptr, {3, 4, 5, 1}, {1, 1, 1, 0}, 2},
        {"matrix", EMIT_REQUEST_MATRIX, first.data(), nullptr, {6, 7, 8, 1}, {2, 2, 2, 0}, 2},
        {"direction",
         EMIT_REQUEST_POSITION | EMIT_REQUEST_DIRECTION,
         position,
         direction,
         {3, 4, 5, 1},
         {1, 0, 0.5f, 0},
         2},
        {"second matrix",
         EMIT_REQUEST_MATRIX | EMIT_REQUEST_SECOND_MATRIX,
         first.data(),
         second.data(),
         {6, 7, 8, 1},
         {0, 6, 2, 0},
         2},
        {"neither place", EMIT_REQUEST_DIRECTION, position, direction, {}, {}, 0},
    };
    // The temporary emitter's node is never handed on: the places are the request's own.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One particle per request when the programs read the default emitter: p0 (byte 12) is
        // 1.0, the initial p8 to p10 (bytes 92, 96, 100) are zero.
        z64test::ParticleSpawnerPlan plan;
        // The sum is 1 + 0 + 0 + 0, a whole number, so the rounding draw has no effect. A
        // parameter left with stray bytes would change the number of particles.
        plan.countProgram = spawnerTestSum({spawnerTestField(12), spawnerTestField(92),
                                            spawnerTestField(96), spawnerTestField(100)});
        plan.velocityShape = spawnerTestPoint(1.0f, 1.0f, 1.0f);
        build(plan, kSpawnerTestPlaceAndMove);
        S_EMIT_REQUEST request;
        // This counts requests, not particles: each one evaluates the count program again, so the
        // total is 2 x 1.
        request.count = 2;
        request.flags = c.flags;
        request.first = c.first;
        request.second = c.second;
        spawner->onMessage(5, reinterpret_cast<std::uintptr_t>(&request));
        const std::vector<const std::uint8_t*> born = particles();
        ASSERT_EQ(born.size(), c.particles);
        for (const std::uint8_t* p : born) {
            Z64_EXPECT_VEC4_EQ(vectorAt(p, kSpawnerTestPositionAt), c.place.x, c.place.y,
                                c.place.z, c.place.w);
            Z64_EXPECT_VEC4_EQ(vectorAt(p, kSpawnerTestVelocityAt), c.velocity.x, c.velocity.y,
                                c.velocity.z, c.velocity.w);
        }
        // The emitter lived on the stack of the message call, so a pointer to it left in the
        // record would lead nowhere.
        EXPECT_EQ(spawner->context(), nullptr);
        freeBlockChain(group->firstBlock());
        group = nullptr;
    }
}

TEST_F(ParticleSpawnerTest, ResetBindsShapesOnceClearsTheRequestStateAndMessageOneResets) {
    z64test::ParticleSpawnerPlan plan;
    plan.velocityShape = spawnerTestPoint(1.0f, 2.0f, 3.0f);
    plan.spinAxisShape = spawnerTestPoint(4.0f, 5.0f, 6.0f);
    // The plan stores a velocity in the record itself, so that the first reset has something to
    // clear.
    plan.recordWords = {{S_PARTICLE_SPAWNER::SPAWN_VELOCITY, spawnerTestBits(9.0f)}};
    build(plan);  // resets once
    // The flag guards the clearing of the context and the velocity. Binding the shapes and setting
    // the scale happen on each reset, whether it is set or not.
    EXPECT_NE(spawner->flags() & S_PARTICLE_SPAWNER::RESET_ONCE, 0u);
    EXPECT_EQ(spawner->real(S_PARTICLE_SPAWNER::SPAWN_VELOCITY), 0.0f);
    EXPECT_EQ(spawner->real(S_PARTICLE_SPAWNER::SPAWN_SCALE), 1.0f);
    for (const std::uint32_t field :
         {S_PARTICLE_SPAWNER::VELOCITY_SHAPE, S_PARTICLE_SPAWNER::SPIN_AXIS_SHAPE}) {
        const auto* shape = reinterpret_cast<const S_EMISSION_SHAPE*>(spawner->resolve(field));
        EXPECT_EQ(shape->operations(), &emissionShapeOps(EMISSION_POINT));
    }

    // Later resets keep the request's velocity and restore only the scale.
    spawner->setReal(S_PARTICLE_SPAWNER::SPAWN_VELOCITY, 9.0f);
    spawner->setReal(S_PARTICLE_SPAWNER::SPAWN_SCALE, 3.0f);
    // Message 1 does not look at its argument, so 0 will do.
    spawner->onMessage(1, 0);
    EXPECT_EQ(spawner->real(S_PARTICLE_SPAWNER::SPAWN_VELOCITY), 9.0f);
    EXPECT_EQ(spawner->real(S_PARTICLE_SPAWNER::SPAWN_SCALE), 1.0f);
}

TEST_F(ParticleSpawnerTest, ProgramsReadTheRequestsEmitterAndTheSpawnerLeadsToIt) {
    z64test::ParticleSpawnerPlan plan;
    plan.valuePrograms[1] = spawnerTestField(16);  // lifetime: the emitter's p1
    build(plan);
    alignas(S_PARTICLE_EMITTER) std::uint8_t record[S_PARTICLE_EMITTER::kDefaultBytes] = {};
    S_PARTICLE_EMITTER::initDefault(record);
    auto* emitter = reinterpret_cast<S_PARTICLE_EMITTER*>(record);
    emitter->params[1] = 4.5f;

    // Without an emitter the program still runs, but on an empty context, where its field reads as
    // 0.
    EXPECT_EQ(spawner->evaluate(S_PARTICLE_SPAWNER::LIFETIME_PROGRAM), 0.0f);  // no context
    spawner->setContext(emitter);
    EXPECT_EQ(spawner->evaluate(S_PARTICLE_SPAWNER::LIFETIME_PROGRAM), 4.5f);
    // With no program at the reference, evaluate answers 0 before it looks at the context.
    EXPECT_EQ(spawner->evaluate(S_PARTICLE_SPAWNER::MASS_PROGRAM), 0.0f);  // none

    const S_EXPR_CONTEXT self = spawner->programContext();
    EXPECT_EQ(self.base, spawner->bytes());
    EXPECT_EQ(self.size, S_PARTICLE_SPAWNER::RECORD_BYTES);
    ASSERT_NE(self.follow, nullptr);
    // The follow function reads the pointer from the record's bytes at the time of the call. The
    // same context therefore leads to the emitter now and to nothing once the slot is cleared
    // below.
    const S_EXPR_CONTEXT followed = self.follow(self, S_PARTICLE_SPAWNER::CONTEXT);
    EXPECT_EQ(followed.base, emitter->programContext().base);
    EXPECT_EQ(followed.size, emitter->programContext().size);
    // The offset must match exactly: the middle of the pointer slot leads nowhere, and neither
    // does a self-relative reference such as the target group.
    EXPECT_EQ(self.follow(self, S_PARTICLE_SPAWNER::CONTEXT + 4).base, nullptr);
    EXPECT_EQ(self.follow(self, S_PARTICLE_SPAWNER::TARGET_GROUP).base, nullptr);
    spawner->setContext(nullptr);
    EXPECT_EQ(self.follow(self, S_PARTICLE_SPAWNER::CONTEXT).base, nullptr);
}

// --- The record check ---------------------------------------------------------------------------

TEST(ParticleSpawnerCheckTest, RefusesRecordsTheRuntimeCouldNotUse) {
    struct Case {
        const char* what;
        // Plain function pointers keep the table simple but accept lambdas without captures alone.
        // That is why the matrix and the full plan below are static, which such lambdas can name.
        void (*edit)(z64test::ParticleSpawnerPlan& plan);
        bool accepted;
        std::int64_t recordShift = 0;  // bytes added to the record's address
        std::int64_t endShift = 0;     // bytes added to the block's end
    };
    using Plan = z64test::ParticleSpawnerPlan;
    static const float kLocal[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1};
    static auto full = [](Plan& p) {
        p.matrixProgram = spawnerTestMatrix(kLocal);
        p.rotationAngleProgram = spawnerTestConst(1.0f);
        p.spinSpeedProgram = spawnerTestConst(2.0f);
        // There are eleven of these, at bytes 64 to 104, so the accepted case makes the check
        // visit each one.
        for (SpawnerTestWords& w : p.valuePrograms) w = spawnerTestConst(0.5f);
        p.velocityShape = spawnerTestPoint(1, 2, 3);
        z64test::EmissionShapeRecord texturePoint;
        texturePoint.kind = EMISSION_TEXTURE_POINT;
        p.rotationAxisShape = texturePoint;
        z64test::EmissionShapeRecord box;
        box.kind = EMISSION_BOX;
        p.spinAxisShape = box;
    };
    const Case cases[] = {
        {"every reference present", [](Plan& p) { full(p); }, true},
        {"only the count program", [](Plan&) {}, true},
        {"misaligned record", [](Plan&) {}, false, 2},
        {"record past the block's end", [](Plan&) {}, false, 0, -1},
        {"no target group", [](Plan& p) { p.targetLink = 0; }, false},
        {"target is not a group", [](Plan& p) { p.targetLink = -4; }, false},
        {"target outside the block", [](Plan& p) { p.targetLink = 1 << 20; }, false},
        {"no block link", [](Plan& p) { p.systemLink = 0; }, false},
        {"block link into the record", [](Plan& p) { p.systemLink = -64; }, false},
        {"no count program", [](Plan& p) { p.countProgram.clear(); }, false},
        {"count opcode past its section", [](Plan& p) { p.countProgram = {48u}; }, false},
        {"matrix program of scalar words",
         [](Plan& p) { p.matrixProgram = spawnerTestConst(3.0e9f); }, false},
        {"a broken value program",
         [](Plan& p) {
             full(p);
             // Index 10 is at 64 + 40 = 104, the last value program, so a loop that stopped one
             // field early would accept this record.
             p.valuePrograms[10] = {0u};  // a constant without its float
         },
         false},
        {"a broken spin speed program", [](Plan& p) { p.spinSpeedProgram = {99u}; }, false},
        {"program reference outside the block",
         [](Plan& p) {
             p.recordWords = {{S_PARTICLE_SPAWNER::ROTATION_ANGLE_PROGRAM, 1u << 24}};
         },
         false},
        {"misaligned program reference",
         [](Plan& p) {
             // The offset is 160 - 36 + 2 = 126, which leads to 36 + 126 = 162 bytes past the
             // record's start. As the record is aligned to 4, the target is not.
             p.recordWords = {
                 {S_PARTICLE_SPAWNER::COUNT_PROGRAM,
                  S_PARTICLE_SPAWNER::RECORD_BYTES - S_PARTICLE_SPAWNER::COUNT_PROGRAM + 2}};
         },
         false},
        {"velocity shape of kind 12",
         [](Plan& p) { p.velocityShape = z64test::EmissionShapeRecord{12}; }, false},
        {"rotation axis shape too small",
         [](Plan& p) {
             z64test::EmissionShapeRecord s;
             s.kind = EMISSION_BOX;
             s.size = 80;
             p.rotationAxisShape = s;
         },
         false},
        {"texture words set in a spin axis shape",
         [](Plan& p) {
             z64test::EmissionShapeRecord s;
             s.kind = EMISSION_TEXTURE_POINT;
             s.textureWords[1] = 0x1000;
             p.spinAxisShape = s;
         },
         false},
        {"shape reference outside the block",
         [](Plan& p) {
             // As a signed offset this is the lowest 32-bit value. The target is computed in 64
             // bits, so it comes out negative and is refused instead of wrapping back into the
             // block.
             p.recordWords = {{S_PARTICLE_SPAWNER::SPIN_AXIS_SHAPE, 0x80000000u}};
         },
         false},
        {"a stored context",
         [](Plan& p) {
             // The word at 148 is the second half of an 8-byte pointer. The check compares the
             // whole slot with zero, so one set word in either half is enough to refuse the
             // record.
             p.recordWords = {{S_PARTICLE_SPAWNER::CONTEXT + 4, 1u}};
         },
         false},
        {"run-time scratch words",
         [](Plan& p) {
             // Bytes 124 and 156 lie outside the pointer slot at 144. spawn and reset write them
             // before they are used, so their stored values do not matter to the check.
             p.recordWords = {{S_PARTICLE_SPAWNER::SPAWN_SCALE, spawnerTestBits(0.5f)},
                              {S_PARTICLE_SPAWNER::INSTANCE_INDEX, 7u}};
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        z64test::ParticleBlockWriter w;
        w.bytes() = z64test::emptyParticleSystemBlock();
        z64test::ParticleGroupPlan groupPlan;
        const std::size_t groupAt = z64test::placeParticleGroup(w, groupPlan).record;
        Plan plan;
        c.edit(plan);
        const std::size_t at = z64test::placeParticleSpawner(w, plan, groupAt).record;
        // Shifted records need room to move into.
        w.reserve(8);
        std::vector<std::uint8_t> block = w.bytes();
        if (c.recordShift != 0) {
            // The record and all that follows it move together by 2 bytes into the 8 reserved at
            // the end, hence the size less 8. The ranges overlap, which calls for memmove. Links
            // back to the group and the block are now off by 2, but the alignment test refuses the
            // record first.
            std::memmove(block.data() + at + c.recordShift, block.data() + at,
                         block.size() - at - 8);
        }
        // Groups are compared by address, so the list must point into the same copy of the block
        // that is passed to the check.
        const std::uint8_t* groups[] = {block.data() + groupAt};
        const std::uint8_t* record = block.data() + at + c.recordShift;
        // A shift of -1 puts the end 159 bytes after the record's start, one short of the 160 it
        // needs.
        const std::uint8_t* end = c.endShift != 0
                                      ? record + S_PARTICLE_SPAWNER::RECORD_BYTES + c.endShift
                                      : block.data() + block.size();
        EXPECT_EQ(checkParticleSpawner(record, block.data(), end, groups, 1), c.accepted);
    }
}

TEST(ParticleSpawnerCheckTest, TheTargetMustBeOneOfTheGroupsGiven) {
    z64test::ParticleBlockWriter w;
    w.bytes() = z64test::emptyParticleSystemBlock();
    const std::size_t first = z64test::placeParticleGroup(w, {}).record;
    const std::size_t second = z64test::placeParticleGroup(w, {}).record;
    const std::size_t at = z64test::placeParticleSpawner(w, {}, second).record;
    // The pointer is taken after the last placement, since a writer that grows may move its bytes.
    const std::uint8_t* b = w.bytes().data();
    const std::uint8_t* end = b + w.size();
    const std::uint8_t* both[] = {b + first, b + second};
    EXPECT_TRUE(checkParticleSpawner(b + at, b, end, both, 2));
    // The spawner targets the second group. With a count of 1 the list ends before it, so the
    // target is refused although it is a real group inside the block.
    EXPECT_FALSE(checkParticleSpawner(b + at, b, end, both, 1));
    // With no groups at all the search finds nothing, which refuses any spawner, because a target
    // is required.
    EXPECT_FALSE(checkParticleSpawner(b + at, b, end, nullptr, 0));
    EXPECT_FALSE(checkParticleSpawner(nullptr, b, end, both, 2));
}

}  // namespace
}  // namespace mgfx
