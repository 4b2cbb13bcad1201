// Tests of the acceleration terms: each kind's contribution to the force, the rotation terms
// keeping the perpendicular length, and the turbulence keyed by the particle's slot.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "gfx/effect/particle/effect_random.h"
#include "gfx/effect/particle/particle_group.h"
#include "gfx/effect/particle/particle_motion.h"
#include "gfx/effect/particle/vector_source.h"
#include "testing/effect_program_writer.h"
#include "testing/effect_random_reset.h"
#include "testing/particle_group_records.h"
#include "testing/particle_motion_records.h"

namespace mgfx {
namespace {

using z64test::AccelerationTermPlan;

// Applies acceleration term records to a hand-built particle and compares the force that comes
// back with worked values. The fixture lays out a group record and raw particle bytes, and its
// apply helper turns a plan into a record, begins the term and lets it add to a starting force.
// Vector inputs come from the global g_sharedVectorSlots, so tests set them before applying and
// TearDown clears them. The rotation tests also integrate the force over one step, because what
// they check is the resulting velocity.
void termTestPut(std::uint8_t* at, const void* value, std::size_t bytes) {
    std::memcpy(at, value, bytes);
}

class AccelerationTermTest : public ::testing::Test {
protected:
    void SetUp() override {
        z64test::ParticleGroupPlan plan;
        plan.particleSize = z64test::kMotionParticleBytes;
        plan.fields = z64test::motionParticleFields();
        writer = z64test::ParticleBlockWriter{};
        const std::size_t at = z64test::placeParticleGroup(writer, plan).record;
        // The group is a view into the writer's buffer, which is why the writer is a fixture
        // member: the bytes have to live as long as the pointer.
        group = CParticleGroup::at(writer.bytes().data() + at);
        // Velocity (2, 0, 0, 1), mass 2, drag 1, strength 3; both frames a quarter turn about z.
        setVelocity({2.0f, 0.0f, 0.0f, 1.0f});
        setScalar(z64test::kMotionAttrMass, 2.0f);
        setScalar(z64test::kMotionAttrDrag, 1.0f);
        setScalar(z64test::kMotionAttrStrength, 3.0f);
        // Read as rows multiplying a row vector: (2, 0, 0) times back gives (0, -2, 0), and turn
        // brings it to (2, 0, 0) again. The two must stay inverses, or the frame-dependent kinds
        // 14 and 16 no longer match their expected values.
        const float turn[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        const float back[16] = {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        termTestPut(particle + z64test::kMotionAttrOrientation, turn, sizeof turn);
        termTestPut(particle + z64test::kMotionAttrInverse, back, sizeof back);
    }
    void TearDown() override {
        // The slots outlive the fixture. RotationTermsWithoutAnAxis starts by relying on a zero
        // slot, so an axis left over from another test would change its first check.
        for (Vector4& slot : g_sharedVectorSlots) slot = {0.0f, 0.0f, 0.0f, 0.0f};
    }
    void setVelocity(const Vector4& v) {
        termTestPut(particle + z64test::kMotionAttrVelocity, &v, sizeof v);
    }
    void setScalar(std::int32_t at, float v) { termTestPut(particle + at, &v, sizeof v); }
    // Begins the term and adds its contribution to 'force'.
    Vector4 apply(const AccelerationTermPlan& plan, Vector4 force, float dt,
                  const std::uint8_t* at = nullptr) {
        // The term is a view of these bytes, so they are held in a member. begin has to precede
        // apply: it stores the kind's operations row in the record and, for turbulence, fills the
        // noise table.
        record = z64test::accelerationTermRecord(plan).bytes;
        auto* term = reinterpret_cast<S_ACCELERATION_TERM*>(record.data());
        term->begin();
        term->apply(group, at != nullptr ? at : particle, &force, dt);
        return force;
    }

    z64test::ParticleBlockWriter writer;
    CParticleGroup* group = nullptr;
    alignas(16) std::uint8_t particle[z64test::kMotionParticleBytes] = {};
    std::vector<std::uint8_t> record;
};

void termTestExpect(const Vector4& actual, const Vector4& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
    EXPECT_NEAR(actual.w, expected.w, 1e-5f);
}

TEST_F(AccelerationTermTest, EachKindAddsItsContribution) {
    // Into F = (1, 1, 1, 1) with T = (0, 1, 0, 0), dt = 0.5: v = (2, 0, 0, 1), m = 2, k = 1,
    // K = 3; the particle frame turns x into y.
    g_sharedVectorSlots[0] = {0.0f, 1.0f, 0.0f, 0.0f};
    struct Case {
        std::uint32_t kind;
        Vector4 values;
        Vector4 expected;
    };
    // The speed is taken from x, y, z only: 2 times the coefficient 1 plus drag 1 gives h = 3,
    // then h m / (m + h dt) = 6 / 3.5. The factor still scales all four components, so w loses it
    // once and x twice.
    const float quadratic = 6.0f / 3.5f;                     // h = 3: 3m / (m + 1.5)
    // Same formula with h = sqrt 5 + 1, now on the difference T - v = (-2, 1, 0, -1), whose w
    // again stays out of the length but receives force.
    const float towards = (std::sqrt(5.0f) + 1.0f) * 2.0f /  // |T - v| = sqrt 5
                          (2.0f + (std::sqrt(5.0f) + 1.0f) * 0.5f);
    // Each expected value is the starting 1 plus the contribution. Kind 0 scales by mass, 1 - 9.8
    // * 2 = -18.6, while kind 1 adds its values as they are. Kinds 2 and 3 give -k v and k (T -
    // v); kinds 4 and 5 scale T by mass and by strength. In kinds 14 and 16 w takes the full a = 4
    // times -1, with no per-axis share. Kinds 6, 7, 9 and 15 are covered by the other tests.
    const Case cases[] = {
        {0, {0.0f, -9.8f, 0.0f, 0.0f}, {1.0f, -18.6f, 1.0f, 1.0f}},
        {1, {1.0f, 2.0f, 3.0f, 4.0f}, {2.0f, 3.0f, 4.0f, 5.0f}},
        {2, {}, {-1.0f, 1.0f, 1.0f, 0.0f}},
        {3, {}, {-1.0f, 2.0f, 1.0f, 0.0f}},
        {4, {}, {1.0f, 3.0f, 1.0f, 1.0f}},
        {5, {}, {1.0f, 4.0f, 1.0f, 1.0f}},
        {8, {}, {1.0f, 2.0f, 1.0f, 1.0f}},
        // k m / (k dt + m) = 0.8.
        {10, {}, {1.0f - 1.6f, 1.0f, 1.0f, 0.2f}},
        {11, {}, {1.0f - 1.6f, 1.8f, 1.0f, 0.2f}},
        {12, {1.0f, 0.0f, 0.0f, 0.0f}, {1.0f - 2.0f * quadratic, 1.0f, 1.0f, 1.0f - quadratic}},
        {13,
         {1.0f, 0.0f, 0.0f, 0.0f},
         {1.0f - 2.0f * towards, 1.0f + towards, 1.0f, 1.0f - towards}},
        // a = 4, l = 4; v in the particle frame (0, -2, 0) drags by ky / (ky + l) = 1/3 on y.
        {14, {1.0f, 2.0f, 3.0f, 0.0f}, {1.0f - 8.0f / 3.0f, 1.0f, 1.0f, -3.0f}},
        // T - v = (-2, 1, 0, -1) is (1, 2, 0) in the particle frame: (0.2, 2/3, 0) back.
        {16, {1.0f, 2.0f, 3.0f, 0.0f}, {1.0f - 8.0f / 3.0f, 1.8f, 1.0f, -3.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        AccelerationTermPlan plan;
        plan.kind = c.kind;
        plan.values[0] = c.values.x;
        plan.values[1] = c.values.y;
        plan.values[2] = c.values.z;
        plan.values[3] = c.values.w;
        termTestExpect(apply(plan, {1.0f, 1.0f, 1.0f, 1.0f}, 0.5f), c.expected);
    }
}

TEST_F(AccelerationTermTest, ProgramForceAddsWhatTheProgramWrites) {
    AccelerationTermPlan plan;
    plan.kind = 15;
    // The program's output is added without scaling by mass or dt: 1 + (1, 2, 3, 4) gives (2, 3,
    // 4, 5).
    plan.program = z64test::exprProgramRecord(z64test::assembleExpr(z64test::exprVector(
        z64test::ExprVector::Copy, {z64test::exprVectorConst(1.0f, 2.0f, 3.0f, 4.0f)})));
    termTestExpect(apply(plan, {1.0f, 1.0f, 1.0f, 1.0f}, 0.5f), {2.0f, 3.0f, 4.0f, 5.0f});
    // The program reads the particle: twice its velocity.
    plan.program = z64test::exprProgramRecord(z64test::assembleExpr(
        z64test::exprVector(z64test::ExprVector::ScaleConstant,
                            {z64test::exprVector(z64test::ExprVector::Field,
                                                 {z64test::exprWord(z64test::kMotionAttrVelocity)}),
                             z64test::exprFloat(2.0f)})));
    termTestExpect(apply(plan, {0.0f, 0.0f, 0.0f, 0.0f}, 0.5f), {4.0f, 0.0f, 0.0f, 2.0f});
}

// One physics step of the velocity under the term alone.
Vector4 termTestStep(const Vector4& v, const Vector4& force, float m, float dt) {
    // A force changes velocity by dt / m, so mass 2 and dt 0.5 apply a quarter of it.
    const float s = dt / m;
    return {v.x + force.x * s, v.y + force.y * s, v.z + force.z * s, v.w + force.w * s};
}

TEST_F(AccelerationTermTest, RotationTermsKeepThePerpendicularLength) {
    // Axis T = (0, 0, 2); v = (3, 0, 4): the perpendicular part (3, 0, 0) turns about z.
    g_sharedVectorSlots[0] = {0.0f, 0.0f, 2.0f, 0.0f};
    const Vector4 v{3.0f, 0.0f, 4.0f, 0.0f};
    setVelocity(v);
    struct Case {
        std::uint32_t kind;
        float m, dt;
    };
    for (const Case c : {Case{7, 2.0f, 0.5f}, Case{7, 0.5f, 0.1f}, Case{6, 1.0f, 1.0f}}) {
        SCOPED_TRACE(c.kind);
        // The particle's mass must equal the one handed to termTestStep, since the length is kept
        // only when term and step use the same m and dt.
        setScalar(z64test::kMotionAttrMass, c.m);
        AccelerationTermPlan plan;
        plan.kind = c.kind;
        const Vector4 after =
            termTestStep(v, apply(plan, {0.0f, 0.0f, 0.0f, 0.0f}, c.dt), c.m, c.dt);
        EXPECT_NEAR(std::hypot(after.x, after.y), 3.0f, 1e-5f);
        EXPECT_NEAR(after.z, 4.0f, 1e-5f);
        // v x T is (0, -6, 0), hence the negative y. Without this check a term that added nothing
        // would pass, as the length and z would be unchanged.
        EXPECT_LT(after.y, -0.1f);  // turned toward v x T
        EXPECT_EQ(after.w, 0.0f);
    }
}

TEST_F(AccelerationTermTest, RotationTermsWithoutAnAxis) {
    // Velocity rotation: nothing without an axis, or with v along it.
    AccelerationTermPlan plan;
    plan.kind = 7;
    termTestExpect(apply(plan, {1.0f, 2.0f, 3.0f, 4.0f}, 0.5f), {1.0f, 2.0f, 3.0f, 4.0f});
    g_sharedVectorSlots[0] = {4.0f, 0.0f, 0.0f, 0.0f};
    // Velocity and axis are parallel here, so the perpendicular part has zero length and gives no
    // direction to turn in.
    setVelocity({2.0f, 0.0f, 0.0f, 0.0f});
    termTestExpect(apply(plan, {1.0f, 2.0f, 3.0f, 4.0f}, 0.5f), {1.0f, 2.0f, 3.0f, 4.0f});
    // The step form has no guards: a zero axis and a resting particle add nothing, not NaN.
    g_sharedVectorSlots[0] = {0.0f, 0.0f, 0.0f, 0.0f};
    plan.kind = 6;
    setVelocity({0.0f, 0.0f, 0.0f, 0.0f});
    termTestExpect(apply(plan, {1.0f, 2.0f, 3.0f, 4.0f}, 0.5f), {1.0f, 2.0f, 3.0f, 4.0f});
    setVelocity({2.0f, 1.0f, 0.0f, 0.0f});
    termTestExpect(apply(plan, {1.0f, 2.0f, 3.0f, 4.0f}, 0.5f), {1.0f, 2.0f, 3.0f, 4.0f});
}

TEST_F(AccelerationTermTest, TurbulenceIsKeyedByTheSlot) {
    z64test::resetEffectRandom(7);
    const std::uint32_t size = z64test::kMotionParticleBytes;
    // Static storage starts zeroed, so only the age needs writing. The particles share one array
    // because a slot number comes from the distance to the first block divided by the particle
    // size.
    alignas(16) static std::uint8_t slots[3 * z64test::kMotionParticleBytes];
    for (int i = 0; i < 3; ++i) {
        const float age = 0.3f;
        std::memcpy(slots + i * size + z64test::kMotionAttrAge, &age, sizeof age);
    }
    group->setPointer(CParticleGroup::FIRST_BLOCK, slots);
    AccelerationTermPlan plan;
    plan.kind = 9;
    plan.octaves = 3;
    plan.values[1] = 2.0f;  // frequency
    plan.values[2] = 5.0f;  // strength
    Vector4 forces[3];
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        forces[i] = apply(plan, {1.0f, 1.0f, 1.0f, 1.0f}, 0.5f, slots + i * size);
        Vector4 n;
        // The noise parameter is age 0.3 times frequency 2, and the key is the hash of the slot
        // index. This runs after apply, whose begin has filled the noise table.
        curveVectorNoiseSum(n, 0.6f, 3, static_cast<std::int32_t>(noiseHash1(i)));
        termTestExpect(forces[i], {1.0f + 5.0f * n.x, 1.0f + 5.0f * n.y, 1.0f + 5.0f * n.z,
                                   1.0f + 5.0f * n.w});
    }
    // Both particles have the same age, so only the slot can make the forces differ.
    EXPECT_NE(forces[1].x, forces[2].x);
    EXPECT_NE(noiseVectorTable()[1].x, 0.0f);  // the term's begin filled the table

    // A particle before the first block, or a group without a particle size, still gets a
    // finite force.
    group->setPointer(CParticleGroup::FIRST_BLOCK, slots + 2 * size);
    const Vector4 before = apply(plan, {0.0f, 0.0f, 0.0f, 0.0f}, 0.5f, slots);
    EXPECT_TRUE(std::isfinite(before.x) && std::isfinite(before.w));
    const std::uint32_t zero = 0;
    // Zeroes the particle size at the start of the render description, leaving nothing to divide
    // the offset by. The expected force then uses the key of slot 0, whichever particle is passed.
    // This comes last because the group has no usable size afterwards.
    std::memcpy(group->renderDescription(), &zero, sizeof zero);
    Vector4 n;
    curveVectorNoiseSum(n, 0.6f, 3, static_cast<std::int32_t>(noiseHash1(0)));
    termTestExpect(apply(plan, {0.0f, 0.0f, 0.0f, 0.0f}, 0.5f, slots + size),
                   {5.0f * n.x, 5.0f * n.y, 5.0f * n.z, 5.0f * n.w});
}

TEST_F(AccelerationTermTest, BeginStoresTheKindsRow) {
    for (std::uint32_t kind = 0; kind < kAccelerationTermKindCount; ++kind) {
        AccelerationTermPlan plan;
        plan.kind = kind;
        record = z64test::accelerationTermRecord(plan).bytes;
        auto* term = reinterpret_cast<S_ACCELERATION_TERM*>(record.data());
        term->begin();
        const S_ACCELERATION_TERM_OPS* row;
        // The record holds the row pointer as raw bytes, so it is copied out rather than read in
        // place. The check compares addresses: begin must store a pointer to the table's own entry
        // for the kind.
        std::memcpy(&row, term->rowBytes, sizeof row);
        EXPECT_EQ(row, &g_accelerationTermOps[kind]) << kind;
    }
}

}  // namespace
}  // namespace mgfx
