// Tests of the particle motions: physics steps, the placed kinds and their size outputs, the
// wrappers, the hook row, and the motion check.
#include "gfx/effect/particle/particle_motion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "gfx/effect/particle/effect_transform.h"
#include "gfx/effect/particle/particle_block_check.h"
#include "gfx/effect/particle/particle_group.h"
#include "gfx/effect/particle/vector_source.h"
#include "gfx/effect/particle/particle_test_support.h"
#include "testing/effect_program_writer.h"
#include "testing/particle_group_records.h"
#include "testing/particle_motion_records.h"
#include "testing/particle_source_records.h"

namespace mgfx {
namespace {

using z64test::AccelerationTermPlan;
using z64test::ParticleLinkedRecord;
using z64test::ParticleMotionPlan;

// Particles are raw bytes with fields at byte offsets, so values go in and out by copying.
void motionTestPut(std::uint8_t* particle, std::int32_t at, const Vector4& v) {
    std::memcpy(particle + at, &v, sizeof v);
}
void motionTestPutFloat(std::uint8_t* particle, std::int32_t at, float v) {
    std::memcpy(particle + at, &v, sizeof v);
}
Vector4 motionTestGet(const std::uint8_t* particle, std::int32_t at) {
    Vector4 v;
    std::memcpy(&v, particle + at, sizeof v);
    return v;
}
float motionTestFloat(const std::uint8_t* particle, std::int32_t at) {
    float v;
    std::memcpy(&v, particle + at, sizeof v);
    return v;
}
// With a tolerance of 0 the components must be equal, which the tests use to show that a value was
// left alone.
void motionTestExpect(const Vector4& actual, const Vector4& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
    EXPECT_NEAR(actual.w, expected.w, tolerance);
}

// The four values are the kind's words in the writer's plan; kinds 2 and 10, which have no words,
// are built with the default zeros.
ParticleLinkedRecord motionTestTerm(std::uint32_t kind, Vector4 values = {0.0f, 0.0f, 0.0f, 0.0f}) {
    AccelerationTermPlan plan;
    plan.kind = kind;
    plan.values[0] = values.x;
    plan.values[1] = values.y;
    plan.values[2] = values.z;
    plan.values[3] = values.w;
    return z64test::accelerationTermRecord(plan);
}
// A program velocity (kind 4) of the constant v: the position moves by v dt.
ParticleLinkedRecord motionTestVelocity(const Vector4& v) {
    ParticleMotionPlan plan;
    plan.kind = 4;
    plan.program = z64test::exprProgramRecord(
        z64test::assembleExpr(z64test::exprVectorConst(v.x, v.y, v.z, v.w)));
    return z64test::particleMotionRecord(plan);
}

// Keeps what the particle looked like at the moment of the call, so a test can tell whether the
// hook ran before or after the move.
struct MotionTestHookCall {
    int calls = 0;
    Vector4 position{};
    float dt = 0.0f;
};
// Global because the hook is a plain function pointer and can carry no state. A test that uses it
// must reset it first.
MotionTestHookCall g_motionTestHook;
void motionTestHook(CParticleGroup*, std::uint8_t* particle, float dt) {
    ++g_motionTestHook.calls;
    g_motionTestHook.position = motionTestGet(particle, z64test::kMotionAttrLocal);
    g_motionTestHook.dt = dt;
}

class ParticleMotionTest : public ::testing::Test {
protected:
    void TearDown() override {
        // The shared slots outlive a test, so a value set in one would otherwise feed the sources
        // of the next.
        for (Vector4& slot : g_sharedVectorSlots) slot = {0.0f, 0.0f, 0.0f, 0.0f};
    }
    // A sprite group whose particles hold every attribute but 'omit', moved by 'motion' (begun).
    S_PARTICLE_MOTION* build(const ParticleLinkedRecord& motion,
                             const std::vector<std::uint32_t>& omit = {}) {
        z64test::ParticleGroupPlan plan;
        plan.particleSize = z64test::kMotionParticleBytes;
        plan.fields = z64test::motionParticleFields(omit);
        plan.motion = motion;
        // A fresh writer lets a test call build several times. The group and motion pointers of an
        // earlier build must not be used after this. The particle is not reset, so its values
        // carry over from one build to the next.
        writer = z64test::ParticleBlockWriter{};
        // Room for a node is reserved in the block before the group is placed, so a test can fill
        // it in later without moving anything.
        nodeArea = placeTestNodeHead(writer);
        const z64test::PlacedParticleGroup placed = z64test::placeParticleGroup(writer, plan);
        // Taken only after the last placement, because it points into the writer's bytes.
        group = CParticleGroup::at(writer.bytes().data() + placed.record);
        // Stores the row of the motion's kind; the hook test relies on it being in place after
        // build.
        group->motion()->begin();
        return group->motion();
    }
    void step(float dt) { group->motion()->apply(group, particle, dt); }
    Vector4 at(std::int32_t offset) const { return motionTestGet(particle, offset); }

    z64test::ParticleBlockWriter writer;
    std::size_t nodeArea = 0;
    CParticleGroup* group = nullptr;
    // Starts as zeros, so fields a test does not set read as 0 in its first build.
    alignas(16) std::uint8_t particle[z64test::kMotionParticleBytes] = {};
};

TEST_F(ParticleMotionTest, GravityMovesWithTheNewVelocityInTheSameStep) {
    // The force is mass times acceleration, 2 x -9.8 = -19.6, and the mass divides out again: the
    // velocity becomes -9.8 x 0.5 = -4.9.
    build(z64test::physicsMotionRecord({motionTestTerm(0, {0.0f, -9.8f, 0.0f, 0.0f})}));
    motionTestPutFloat(particle, z64test::kMotionAttrMass, 2.0f);
    motionTestPut(particle, z64test::kMotionAttrLocal, {1.0f, 2.0f, 3.0f, 1.0f});
    step(0.5f);
    motionTestExpect(at(z64test::kMotionAttrVelocity), {0.0f, -4.9f, 0.0f, 0.0f});
    // The move is -4.9 x 0.5 = -2.45. Using the velocity from before the step would have left y at
    // 2.
    motionTestExpect(at(z64test::kMotionAttrLocal), {1.0f, 2.0f - 2.45f, 3.0f, 1.0f});
}

TEST_F(ParticleMotionTest, StepsAtMostTheLeastChangeNothing) {
    // The limit itself is among the steps, so the comparison has to include it; 1e-05 lies just
    // below.
    for (const float dt : {1e-05f, kParticleMotionMinStep, 0.0f, -1.0f}) {
        SCOPED_TRACE(dt);
        build(z64test::physicsMotionRecord({motionTestTerm(0, {0.0f, -9.8f, 0.0f, 0.0f})}));
        motionTestPutFloat(particle, z64test::kMotionAttrMass, 2.0f);
        // A velocity that would move the particle, so an unchanged position also shows that the
        // integration was skipped, not only the force.
        motionTestPut(particle, z64test::kMotionAttrVelocity, {1.0f, 0.0f, 0.0f, 0.0f});
        motionTestPut(particle, z64test::kMotionAttrLocal, {1.0f, 2.0f, 3.0f, 1.0f});
        step(dt);
        motionTestExpect(at(z64test::kMotionAttrVelocity), {1.0f, 0.0f, 0.0f, 0.0f}, 0.0f);
        motionTestExpect(at(z64test::kMotionAttrLocal), {1.0f, 2.0f, 3.0f, 1.0f}, 0.0f);
    }
}

TEST_F(ParticleMotionTest, ImplicitDragHalvesAndNeverReverses) {
    struct Case {
        float dt;
        float kept;  // v after / v before
    };
    // With mass and drag of 1 the factor is 1 / (1 + dt): 0.5 for a step of 1 and 0.1 for 9. An
    // explicit step of 9 would turn 4 into 4 - 36 = -32.
    for (const Case c : {Case{1.0f, 0.5f}, Case{9.0f, 0.1f}, Case{1e6f, 1.0f / (1e6f + 1.0f)}}) {
        SCOPED_TRACE(c.dt);
        build(z64test::physicsMotionRecord({motionTestTerm(10)}));
        motionTestPutFloat(particle, z64test::kMotionAttrMass, 1.0f);
        motionTestPutFloat(particle, z64test::kMotionAttrDrag, 1.0f);
        motionTestPut(particle, z64test::kMotionAttrVelocity, {4.0f, -2.0f, 8.0f, 1.0f});
        step(c.dt);
        const Vector4 v = at(z64test::kMotionAttrVelocity);
        motionTestExpect(v, {4.0f * c.kept, -2.0f * c.kept, 8.0f * c.kept, c.kept}, 1e-5f);
        // At a step of 1e6 the expected x is about 4e-6, below the tolerance above, which would
        // let a small reversal pass. The sign checks settle that case.
        EXPECT_GT(v.x, 0.0f);
        EXPECT_LT(v.y, 0.0f);
    }
}

TEST_F(ParticleMotionTest, TermsSumInOrderBeforeTheStep) {
    // Term 0 is scaled by the mass (-10 x 2 = -20), term 1 is added as it stands, and term 2 takes
    // 0.5 x 2 = 1 off x, from the velocity before the step.
    build(z64test::physicsMotionRecord({motionTestTerm(0, {0.0f, -10.0f, 0.0f, 0.0f}),
                                        motionTestTerm(1, {4.0f, 0.0f, 0.0f, 2.0f}),
                                        motionTestTerm(2)}));
    motionTestPutFloat(particle, z64test::kMotionAttrMass, 2.0f);
    motionTestPutFloat(particle, z64test::kMotionAttrDrag, 0.5f);
    motionTestPut(particle, z64test::kMotionAttrVelocity, {2.0f, 0.0f, 0.0f, 0.0f});
    step(0.5f);
    // F = (0, -20, 0, 0) + (4, 0, 0, 2) - (1, 0, 0, 0); v += F / 4.
    motionTestExpect(at(z64test::kMotionAttrVelocity), {2.75f, -5.0f, 0.0f, 0.5f});
    // The new velocity times 0.5, starting from zero. The w component is integrated like the
    // others, so the 2 in term 1 ends as 0.25 here.
    motionTestExpect(at(z64test::kMotionAttrLocal), {1.375f, -2.5f, 0.0f, 0.25f});
}

TEST_F(ParticleMotionTest, VelocityEstimateFromTheInnerMove) {
    build(z64test::wrappedMotionRecord(8, motionTestVelocity({2.0f, 0.0f, 0.0f, 0.0f})));
    motionTestPut(particle, z64test::kMotionAttrLocal, {5.0f, 1.0f, 0.0f, 1.0f});
    step(0.5f);
    motionTestExpect(at(z64test::kMotionAttrLocal), {6.0f, 1.0f, 0.0f, 1.0f});
    // Estimated from the move, (6 - 5) / 0.5 = 2. The inner motion writes only the position, so
    // the velocity must come from the wrapper.
    motionTestExpect(at(z64test::kMotionAttrVelocity), {2.0f, 0.0f, 0.0f, 0.0f});

    // A tiny step moves without estimating; a held particle does not move, so it stands still.
    motionTestPut(particle, z64test::kMotionAttrVelocity, {9.0f, 9.0f, 9.0f, 9.0f});
    step(1e-05f);
    motionTestExpect(at(z64test::kMotionAttrVelocity), {9.0f, 9.0f, 9.0f, 9.0f}, 0.0f);
    // The move is 2 x 1e-05. The tolerance is finer than that, so a position left at 6 would fail.
    EXPECT_NEAR(at(z64test::kMotionAttrLocal).x, 6.00002f, 1e-6f);
    particle[kParticleFlagByte] |= PARTICLE_SKIP_SOURCE;
    step(0.5f);
    // Held, the inner motion moves nothing, and the estimate of 0 / 0.5 replaces the nines.
    motionTestExpect(at(z64test::kMotionAttrVelocity), {0.0f, 0.0f, 0.0f, 0.0f}, 0.0f);
}

TEST_F(ParticleMotionTest, ProgramPositionWritesOnlyWhatTheProgramWrites) {
    ParticleMotionPlan plan;
    plan.kind = 2;
    // The copy node writes its result into the buffer it is given, which is how the program
    // reaches the position.
    plan.program = z64test::exprProgramRecord(z64test::assembleExpr(z64test::exprVector(
        z64test::ExprVector::Copy, {z64test::exprVectorConst(4.0f, 5.0f, 6.0f, 7.0f)})));
    build(z64test::particleMotionRecord(plan));
    step(0.5f);
    motionTestExpect(at(z64test::kMotionAttrLocal), {4.0f, 5.0f, 6.0f, 7.0f}, 0.0f);

    // A constant node answers a pointer and writes no buffer: the position stays.
    plan.program = {};
    build(z64test::particleMotionRecord(plan));
    // Set to values the first program did not produce, because the particle still holds 4, 5, 6, 7
    // from above.
    motionTestPut(particle, z64test::kMotionAttrLocal, {1.0f, 2.0f, 3.0f, 4.0f});
    step(0.5f);
    motionTestExpect(at(z64test::kMotionAttrLocal), {1.0f, 2.0f, 3.0f, 4.0f}, 0.0f);
}

TEST_F(ParticleMotionTest, SourceVelocityMovesByTheSource) {
    // The default source of the plan takes its vector from this slot; w is 1 so that the test also
    // sees w being moved.
    g_sharedVectorSlots[0] = {2.0f, -4.0f, 0.0f, 1.0f};
    ParticleMotionPlan plan;
    plan.kind = 1;
    build(z64test::particleMotionRecord(plan));
    step(0.25f);
    motionTestExpect(at(z64test::kMotionAttrLocal), {0.5f, -1.0f, 0.0f, 0.25f});
}

// Rows: scale 2, 3, 1 and a translation.
void motionTestPlacement(std::uint8_t* particle) {
    // Points are row vectors, so the last row is the translation: (1, 1, 1, 1) becomes (2 + 10, 3
    // + 20, 1 + 30, 1) = (12, 23, 31, 1).
    const float m[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};
    std::memcpy(particle + z64test::kMotionAttrPlacement, m, sizeof m);
}

TEST_F(ParticleMotionTest, PlacedKindsAndTheirSizeOutputs) {
    S_EFFECT_TRANSFORM node{};
    // Turns x into y and y into -4x, then adds 5 to x. The first two rows have different lengths,
    // 1 and 4, so swapped size outputs would show.
    const float nodeMatrix[16] = {0, 1, 0, 0, -4, 0, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1};
    std::memcpy(node.matrix, nodeMatrix, sizeof nodeMatrix);
    struct Case {
        std::uint32_t kind;
        bool withNode;
        Vector4 world;
        // Each output is a row length times the particle's factor. Kind 5 measures the placement
        // (2 and 3), kind 6 the node (1 and 4, or 1 and 1 without one) and kind 7 their product.
        float size0, size1;  // |row 0| x 0.5, |row 1| x 2
    };
    const Case cases[] = {
        {5, true, {12.0f, 23.0f, 31.0f, 1.0f}, 1.0f, 6.0f},
        // (1, 1, 1, 1) x node: (0 - 4 + 5, 1, 1, 1).
        {6, true, {1.0f, 1.0f, 1.0f, 1.0f}, 0.5f, 8.0f},
        {6, false, {1.0f, 1.0f, 1.0f, 1.0f}, 0.5f, 2.0f},
        // (12, 23, 31, 1) x node: (-92 + 5, 12, 31, 1); rows of placement x node: 2, 12.
        {7, true, {-87.0f, 12.0f, 31.0f, 1.0f}, 1.0f, 24.0f},
        {7, false, {12.0f, 23.0f, 31.0f, 1.0f}, 1.0f, 6.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " node " << c.withNode);
        // A zero velocity keeps the local position at (1, 1, 1, 1), so only the placement is
        // measured.
        build(z64test::wrappedMotionRecord(c.kind, motionTestVelocity({0.0f, 0.0f, 0.0f, 0.0f})));
        // Bit 0 of this byte turns the size outputs on. It is set after build, which makes a new
        // group record each time.
        group->bytes()[10] |= 1u;
        // The buffer is shared by the cases, so the world position and sizes of the last one are
        // wiped before the fields are set.
        std::memset(particle, 0, sizeof particle);
        motionTestPut(particle, z64test::kMotionAttrLocal, {1.0f, 1.0f, 1.0f, 1.0f});
        motionTestPlacement(particle);
        const S_EFFECT_TRANSFORM* pointer = c.withNode ? putTestNode(writer.bytes(), nodeArea, node) : nullptr;
        // The attribute holds the pointer itself. A null one is the case of a particle without a
        // node.
        std::memcpy(particle + z64test::kMotionAttrNode, &pointer, sizeof pointer);
        motionTestPutFloat(particle, z64test::kMotionAttrSizeFactor0, 0.5f);
        motionTestPutFloat(particle, z64test::kMotionAttrSizeFactor1, 2.0f);
        step(0.5f);
        motionTestExpect(at(z64test::kMotionAttrWorld), c.world);
        EXPECT_NEAR(motionTestFloat(particle, z64test::kMotionAttrSizeOut0), c.size0, 1e-5f);
        EXPECT_NEAR(motionTestFloat(particle, z64test::kMotionAttrSizeOut1), c.size1, 1e-5f);
    }
}

TEST_F(ParticleMotionTest, SizeOutputsOnlyWhenEnabledAndPresent) {
    struct Case {
        bool enabled;
        // Attributes left out of the field table. Either 34 or 62 missing stops the second output,
        // and 61 missing stops the first; the outputs do not depend on each other.
        std::vector<std::uint32_t> omit;
        bool first, second;
    };
    const Case cases[] = {
        {false, {}, false, false},
        {true, {61}, false, true},
        {true, {34}, true, false},
        {true, {27, 62}, true, false},  // no node attribute: the identity
    };
    for (const Case& c : cases) {
        build(z64test::wrappedMotionRecord(6, motionTestVelocity({0.0f, 0.0f, 0.0f, 0.0f})),
              c.omit);
        if (c.enabled) group->bytes()[10] |= 1u;
        std::memset(particle, 0, sizeof particle);
        // A marker no case can produce, so an output that was skipped is told from one that was
        // written.
        motionTestPutFloat(particle, z64test::kMotionAttrSizeOut0, -7.0f);
        motionTestPutFloat(particle, z64test::kMotionAttrSizeOut1, -7.0f);
        motionTestPutFloat(particle, z64test::kMotionAttrSizeFactor0, 0.5f);
        motionTestPutFloat(particle, z64test::kMotionAttrSizeFactor1, 2.0f);
        motionTestPut(particle, z64test::kMotionAttrLocal, {3.0f, 4.0f, 5.0f, 1.0f});
        step(0.5f);
        motionTestExpect(at(z64test::kMotionAttrWorld), {3.0f, 4.0f, 5.0f, 1.0f}, 0.0f);
        // The offset in the buffer is fixed, so the bytes can be read even when the table omits
        // the attribute. With the identity the row length is 1, and the output equals the factor
        // exactly.
        EXPECT_EQ(motionTestFloat(particle, z64test::kMotionAttrSizeOut0), c.first ? 0.5f : -7.0f);
        EXPECT_EQ(motionTestFloat(particle, z64test::kMotionAttrSizeOut1), c.second ? 2.0f : -7.0f);
    }
}

TEST_F(ParticleMotionTest, HeldParticleKeepsItsLocalPositionButFollowsItsPlacement) {
    build(z64test::wrappedMotionRecord(5, motionTestVelocity({8.0f, 0.0f, 0.0f, 0.0f})));
    // Without the flag the inner motion would add 8 x 0.5 = 4 to x, giving a local x of 5 and a
    // world x of 20.
    particle[kParticleFlagByte] |= PARTICLE_SKIP_SOURCE;
    motionTestPut(particle, z64test::kMotionAttrLocal, {1.0f, 1.0f, 1.0f, 1.0f});
    motionTestPlacement(particle);
    step(0.5f);
    motionTestExpect(at(z64test::kMotionAttrLocal), {1.0f, 1.0f, 1.0f, 1.0f}, 0.0f);
    // The world position started at zero, so the wrapper must have computed it although the
    // particle is held.
    motionTestExpect(at(z64test::kMotionAttrWorld), {12.0f, 23.0f, 31.0f, 1.0f});
}

TEST_F(ParticleMotionTest, InverseWrapperWritesTheRigidInverse) {
    build(z64test::wrappedMotionRecord(10, motionTestVelocity({1.0f, 0.0f, 0.0f, 0.0f})));
    const float c = std::cos(0.7f), s = std::sin(0.7f);
    // A pure rotation about z with a translation and no scale, the kind of matrix a rigid inverse,
    // with its transposed rotation, is valid for.
    const float orientation[16] = {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    std::memcpy(particle + z64test::kMotionAttrOrientation, orientation, sizeof orientation);
    step(0.5f);
    EXPECT_NEAR(at(z64test::kMotionAttrLocal).x, 0.5f, 1e-6f);  // the inner motion ran
    float inverse[16];
    std::memcpy(inverse, particle + z64test::kMotionAttrInverse, sizeof inverse);
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            float sum = 0.0f;
            // The product with the orientation must be the identity. That tests the translation
            // row along with the rotation and needs no expected entries written out.
            for (int k = 0; k < 4; ++k) sum += orientation[4 * row + k] * inverse[4 * k + col];
            EXPECT_NEAR(sum, row == col ? 1.0f : 0.0f, 1e-5f) << row << "," << col;
        }
    }
}

TEST_F(ParticleMotionTest, RotationWrapperRunsTheInnerMotionAt32) {
    ParticleMotionPlan plan;
    plan.kind = 9;
    plan.embedded = motionTestVelocity({2.0f, 0.0f, 0.0f, 0.0f});
    S_PARTICLE_MOTION* motion = build(z64test::particleMotionRecord(plan));
    std::int32_t link;
    // The link is relative to its own word at 16, so the module record lies at 16 + link, and its
    // row bytes 8 further on.
    std::memcpy(&link, motion->bytes() + 16, sizeof link);
    std::uint64_t rowWord;
    std::memcpy(&rowWord, motion->bytes() + 16 + link + 8, sizeof rowWord);
    // Build begins only the outer motion, so a stored row here shows that the wrapper passed begin
    // on to the linked module.
    EXPECT_NE(rowWord, 0u);  // the module was begun
    step(0.5f);
    EXPECT_NEAR(at(z64test::kMotionAttrLocal).x, 1.0f, 1e-6f);
    // The flag must reach the inner motion through the wrapper; otherwise this step would take x
    // from 1 to 2.
    particle[kParticleFlagByte] |= PARTICLE_SKIP_SOURCE;
    step(0.5f);
    EXPECT_NEAR(at(z64test::kMotionAttrLocal).x, 1.0f, 1e-6f);
}

TEST_F(ParticleMotionTest, HookRowRunsTheKindThenTheHook) {
    S_PARTICLE_MOTION* motion = build(motionTestVelocity({2.0f, 0.0f, 0.0f, 0.0f}));
    // The hook's address is kept in the group's SOURCE_TARGET pointer. Having it there is not
    // enough to get it called; the stored row decides.
    group->setPointer(CParticleGroup::SOURCE_TARGET,
                      reinterpret_cast<const void*>(&motionTestHook));
    const S_PARTICLE_MOTION_OPS* row;
    // Copied out because the record promises only 4-byte alignment and holds the row as bytes.
    std::memcpy(&row, motion->rowBytes, sizeof row);
    // The row of kind 4, stored when build called begin.
    EXPECT_EQ(row, &g_particleMotionOps[4]);

    g_motionTestHook = {};
    motion->selectRow(true);
    std::memcpy(&row, motion->rowBytes, sizeof row);
    EXPECT_EQ(row, &g_particleMotionOps[11]);
    step(0.5f);
    EXPECT_EQ(g_motionTestHook.calls, 1);
    // The move is 2 x 0.5 = 1; a hook called before it would have seen 0.
    EXPECT_EQ(g_motionTestHook.position.x, 1.0f);  // after the kind's own step
    EXPECT_EQ(g_motionTestHook.dt, 0.5f);

    motion->selectRow(false);
    step(0.5f);
    // The hook is still set in the group, but the kind's row is stored again, so the count stays
    // at 1 while the particle moves on to 2.
    EXPECT_EQ(g_motionTestHook.calls, 1);
    EXPECT_EQ(at(z64test::kMotionAttrLocal).x, 2.0f);

    // Any other stored value dispatches by the kind.
    std::memset(motion->rowBytes, 0xA5, sizeof motion->rowBytes);
    step(0.5f);
    EXPECT_EQ(at(z64test::kMotionAttrLocal).x, 3.0f);
    EXPECT_EQ(g_motionTestHook.calls, 1);
}

// The motion check.

struct MotionCheckTestBlock {
    // Offsets, not pointers, are kept beside the bytes, so they stay valid when the block is
    // copied or returned.
    std::vector<std::uint8_t> bytes;
    std::size_t group = 0;
    std::size_t motion = 0;
};
MotionCheckTestBlock motionCheckTestBlock(const ParticleLinkedRecord& motion,
                                          const std::vector<std::uint32_t>& omit = {}) {
    z64test::ParticleGroupPlan plan;
    plan.particleSize = z64test::kMotionParticleBytes;
    plan.fields = z64test::motionParticleFields(omit);
    plan.motion = motion;
    MotionCheckTestBlock out;
    // The group is placed from within the block builder, and the callback hands back the offsets
    // of its groups. The two offsets noted here are relative to the finished block.
    out.bytes = z64test::particleSystemBlock({}, [&](z64test::ParticleBlockWriter& w) {
        const z64test::PlacedParticleGroup placed = z64test::placeParticleGroup(w, plan);
        out.group = placed.record;
        out.motion = placed.motion;
        return std::vector<std::size_t>{placed.record};
    });
    return out;
}
bool motionCheckTestAccepts(const ParticleLinkedRecord& motion,
                            const std::vector<std::uint32_t>& omit = {}) {
    const MotionCheckTestBlock block = motionCheckTestBlock(motion, omit);
    // Goes through the check of the whole block, so a record is judged as it is reached from its
    // group and not in isolation.
    return checkParticleSystemBlock(block.bytes.data(), block.bytes.size());
}

ParticleLinkedRecord motionCheckTestEveryTerm() {
    std::vector<ParticleLinkedRecord> terms;
    // One term of each kind the writer knows, all in one table.
    for (std::uint32_t kind = 0; kind < z64test::kAccelerationTermWriterKinds; ++kind)
        terms.push_back(motionTestTerm(kind, {1.0f, 1.0f, 1.0f, 1.0f}));
    return z64test::physicsMotionRecord(terms);
}

ParticleLinkedRecord motionCheckTestNested(std::uint32_t levels) {
    ParticleLinkedRecord motion = motionTestVelocity({1.0f, 0.0f, 0.0f, 0.0f});
    // The innermost motion counts as the first level: 8 levels are a program velocity in seven
    // wrappers, which puts it at depth 7.
    for (std::uint32_t i = 1; i < levels; ++i) motion = z64test::wrappedMotionRecord(5, motion);
    return motion;
}

TEST(ParticleMotionCheckTest, AcceptsEveryKindInABlock) {
    ParticleMotionPlan rotated;
    rotated.kind = 9;
    ParticleMotionPlan program;
    program.kind = 2;
    ParticleMotionPlan source;
    source.kind = 1;
    const std::pair<const char*, ParticleLinkedRecord> cases[] = {
        {"physics over every term", motionCheckTestEveryTerm()},
        {"source velocity", z64test::particleMotionRecord(source)},
        {"program position", z64test::particleMotionRecord(program)},
        {"static", z64test::particleMotionRecord({})},
        {"program velocity", motionTestVelocity({1.0f, 0.0f, 0.0f, 0.0f})},
        {"placed", z64test::wrappedMotionRecord(5, motionCheckTestEveryTerm())},
        {"node placed", z64test::wrappedMotionRecord(6, {})},
        {"both placed", z64test::wrappedMotionRecord(7, {})},
        {"estimate", z64test::wrappedMotionRecord(8, {})},
        {"rotated", z64test::particleMotionRecord(rotated)},
        {"inverse", z64test::wrappedMotionRecord(10, {})},
        {"eight levels", motionCheckTestNested(kParticleModuleMaxDepth)},
    };
    // The name is printed on a failure, as the cases share one line.
    for (const auto& [name, motion] : cases) EXPECT_TRUE(motionCheckTestAccepts(motion)) << name;
}

TEST(ParticleMotionCheckTest, RefusesDamagedRecords) {
    // The edit is applied to a plan that is otherwise sound, so a refusal can be put down to that
    // one change.
    auto plan = [](std::uint32_t kind, auto edit) {
        ParticleMotionPlan p;
        p.kind = kind;
        // Two terms, so the edits can aim at entry 0 or entry 1.
        if (kind == 0) p.terms = {motionTestTerm(0), motionTestTerm(1)};
        edit(p);
        return z64test::particleMotionRecord(p);
    };
    auto term = [](std::uint32_t kind, auto edit) {
        AccelerationTermPlan p;
        p.kind = kind;
        // A count within the limit for kind 9, so only the case that sets 17 fails because of it.
        p.octaves = 4;
        edit(p);
        return z64test::physicsMotionRecord({z64test::accelerationTermRecord(p)});
    };
    auto none = [](auto&) {};
    ParticleLinkedRecord longInner = motionTestVelocity({1.0f, 0.0f, 0.0f, 0.0f});
    // The size word grows by 4 while no bytes are added. The inner motion then claims more than
    // its wrapper has left, even though the block itself may go on.
    const std::uint32_t innerBytes = static_cast<std::uint32_t>(longInner.bytes.size()) + 4;
    std::memcpy(longInner.bytes.data(), &innerBytes, 4);
    ParticleLinkedRecord longSource = z64test::vectorSourceRecord({.kind = 13});
    // The same for an embedded source, used below once inside a motion and once inside a term.
    const std::uint32_t sourceBytes = static_cast<std::uint32_t>(longSource.bytes.size()) + 8;
    std::memcpy(longSource.bytes.data(), &sourceBytes, 4);

    const std::pair<const char*, ParticleLinkedRecord> cases[] = {
        {"motion kind 11", plan(11, none)},
        {"motion kind 0x80000000", plan(0x80000000u, none)},
        {"term kind 17", term(17, none)},
        {"size past the block", plan(3, [](ParticleMotionPlan& p) { p.size = 1u << 20; })},
        {"size below the kind's words", plan(5, [](ParticleMotionPlan& p) { p.size = 24; })},
        {"inner motion past its parent", z64test::wrappedMotionRecord(8, longInner)},
        {"inner source past its parent",
         plan(1, [&](ParticleMotionPlan& p) { p.embedded = longSource; })},
        {"term source past its term",
         term(3, [&](AccelerationTermPlan& p) { p.source = longSource; })},
        {"term count past the table", plan(0, [](ParticleMotionPlan& p) { p.termCount = 4096; })},
        {"term entry zero", plan(0,
                                 [](ParticleMotionPlan& p) {
                                     // The pair is the entry's index and the word put there. Only
                                     // the second entry is zero, so the check must get past a good
                                     // first one.
                                     p.entryWords = {{1, 0}};
                                 })},
        {"term entry past the block", plan(0,
                                           [](ParticleMotionPlan& p) {
                                               // An offset of 1048576, far more than these small
                                               // blocks hold.
                                               p.entryWords = {{0, 1 << 20}};
                                           })},
        {"term entry before the block", plan(0,
                                             [](ParticleMotionPlan& p) {
                                                 // Entries are signed, so the range has to be checked
                                                 // towards the start of the block as well.
                                                 p.entryWords = {{0, -(1 << 20)}};
                                             })},
        {"term size past the block", term(0, [](AccelerationTermPlan& p) { p.size = 1u << 20; })},
        {"turbulence of 17 octaves", term(9, [](AccelerationTermPlan& p) { p.octaves = 17; })},
        {"rotation link zero", plan(9, [](ParticleMotionPlan& p) { p.rotationLink = 0; })},
        {"rotation link past the block",
         plan(9, [](ParticleMotionPlan& p) { p.rotationLink = 1 << 20; })},
        {"program past its motion",
         plan(4,
              [](ParticleMotionPlan& p) {
                  p.program = z64test::exprProgramRecord(
                      z64test::assembleExpr(z64test::exprVectorConst(1.0f, 0.0f, 0.0f, 0.0f)),
                      4096);
              })},
        {"nine levels", motionCheckTestNested(kParticleModuleMaxDepth + 1)},
    };
    // Only the answer is tested; the check does not say why it refused.
    for (const auto& [name, motion] : cases) EXPECT_FALSE(motionCheckTestAccepts(motion)) << name;
    // The records the damage starts from are accepted.
    for (const std::uint32_t kind : {0u, 1u, 3u, 4u, 9u})
        EXPECT_TRUE(motionCheckTestAccepts(plan(kind, none))) << kind;
    for (const std::uint32_t kind : {0u, 3u, 9u})
        EXPECT_TRUE(motionCheckTestAccepts(term(kind, none))) << kind;
    EXPECT_TRUE(motionCheckTestAccepts(
        z64test::wrappedMotionRecord(8, motionTestVelocity({1.0f, 0.0f, 0.0f, 0.0f}))));
}

TEST(ParticleMotionCheckTest, RefusesMissingAttributes) {
    struct Case {
        const char* name;
        ParticleLinkedRecord motion;
        // The id taken out of the field table; all other attributes stay.
        std::uint32_t missing;
    };
    const Case cases[] = {
        {"physics without mass", z64test::physicsMotionRecord({}), 28},
        {"physics without velocity", z64test::physicsMotionRecord({}), 10},
        {"program velocity without position", motionTestVelocity({}), 9},
        {"placed without placement", z64test::wrappedMotionRecord(5, {}), 12},
        {"node placed without world position", z64test::wrappedMotionRecord(6, {}), 6},
        {"estimate without velocity", z64test::wrappedMotionRecord(8, {}), 10},
        {"inverse without orientation", z64test::wrappedMotionRecord(10, {}), 7},
        {"inverse without its inverse", z64test::wrappedMotionRecord(10, {}), 8},
        {"drag without drag", z64test::physicsMotionRecord({motionTestTerm(2)}), 29},
        {"strength source without strength", z64test::physicsMotionRecord({motionTestTerm(5)}), 30},
        {"turbulence without its input", z64test::physicsMotionRecord({motionTestTerm(9)}), 3},
        {"anisotropic drag without the frame", z64test::physicsMotionRecord({motionTestTerm(16)}),
         8},
    };
    for (const Case& c : cases) {
        // The same motion is accepted with the full table first, so the refusal below can come
        // only from the missing attribute.
        EXPECT_TRUE(motionCheckTestAccepts(c.motion)) << c.name;
        EXPECT_FALSE(motionCheckTestAccepts(c.motion, {c.missing})) << c.name;
    }
    // The node and the size attributes are optional.
    EXPECT_TRUE(motionCheckTestAccepts(z64test::wrappedMotionRecord(7, {}), {27, 33, 34, 61, 62}));
}

// Records the reports in the order they arrive, so a test can compare sequence as well as content.
struct MotionCheckTestSpans final : S_BLOCK_SPANS {
    void written(const std::uint8_t* begin, std::uint64_t bytes) override {
        writes.emplace_back(begin, bytes);
    }
    void readOnly(const std::uint8_t* begin, std::uint64_t bytes) override {
        reads.emplace_back(begin, bytes);
    }
    std::vector<std::pair<const std::uint8_t*, std::uint64_t>> writes;
    std::vector<std::pair<const std::uint8_t*, std::uint64_t>> reads;
};

TEST(ParticleMotionCheckTest, TellsTheRowWordsWrittenAndTheTablesRead) {
    // Placed over physics with two terms: the heads written, the term table read.
    const ParticleLinkedRecord motion = z64test::wrappedMotionRecord(
        5, z64test::physicsMotionRecord({motionTestTerm(2), motionTestTerm(10)}));
    const MotionCheckTestBlock block = motionCheckTestBlock(motion);
    MotionCheckTestSpans spans;
    const std::uint8_t* begin = block.bytes.data();
    const std::uint8_t* record = begin + block.motion;
    const std::uint8_t* groupRecord = begin + block.group;
    // Built by hand at depth 0, so that the motion is checked directly and nothing but its own
    // records reaches the spans.
    S_PARTICLE_MODULE_BOUNDS bounds{begin, begin + block.bytes.size(),
                                    reinterpret_cast<const CParticleGroup*>(groupRecord), &spans,
                                    0};
    ASSERT_TRUE(
        checkParticleMotion(record, static_cast<std::uint32_t>(motion.bytes.size()), bounds));
    const std::uint8_t* inner = record + 16;
    // Entry 0 is the word at 20 and entry 1 the word at 24 of the physics record. Each offset
    // counts from its own word, which is why the sums below differ in their base.
    std::int32_t first, second;
    std::memcpy(&first, inner + 20, 4);
    std::memcpy(&second, inner + 24, 4);
    using Span = std::pair<const std::uint8_t*, std::uint64_t>;
    // Terms come first, then the physics, then the wrapper, because each record is reported after
    // everything in it was accepted. Each range is the 16-byte head that holds the row.
    EXPECT_EQ(spans.writes,
              (std::vector<Span>{
                  {inner + 20 + first, 16}, {inner + 24 + second, 16}, {inner, 16}, {record, 16}}));
    // The count and two entries, 4 + 2 x 4 = 12 bytes. Term kinds 2 and 10 have no words of their
    // own, so nothing else is read.
    EXPECT_EQ(spans.reads, (std::vector<Span>{{inner + 16, 12}}));

    // Depth: a record already at the last level may hold no other.
    bounds.spans = nullptr;
    // At depth 7 the wrapper itself is still allowed, but its inner motion would need an eighth
    // depth.
    bounds.depth = kParticleModuleMaxDepth - 1;
    EXPECT_FALSE(
        checkParticleMotion(record, static_cast<std::uint32_t>(motion.bytes.size()), bounds));
    // The same depth is fine for a term of kind 2, which holds no other record. The 16 bytes
    // offered are exactly its head.
    EXPECT_TRUE(checkAccelerationTerm(inner + 20 + first, 16, bounds));
    // Misaligned, or outside the block.
    bounds.depth = 0;
    EXPECT_FALSE(checkParticleMotion(record + 2, 64, bounds));
    // Only 8 bytes are left up to the block's end, less than a head, so it is refused before its
    // size word is read.
    EXPECT_FALSE(checkParticleMotion(begin + block.bytes.size() - 8, 8, bounds));
}

}  // namespace
}  // namespace mgfx
