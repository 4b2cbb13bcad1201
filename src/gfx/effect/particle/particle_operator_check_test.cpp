// Tests of the operator check inside whole blocks: what a group's and an emitter's operators may
// reach, kind 24 and 25 targets, and the writable spans of their destinations.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "gfx/effect/particle/particle_block_check.h"
#include "gfx/effect/particle/particle_group.h"
#include "gfx/effect/particle/particle_operator.h"
#include "testing/particle_emitter_records.h"
#include "testing/particle_operator_records.h"

namespace mgfx {
namespace particle_operator_check_test {

using z64test::OperatorRecord;

// The group's age field and the input of the operators below share this offset, so an operator's
// input is in range unless a case moves it.
constexpr std::int32_t kOpCheckAgeAt = z64test::kSpriteAgeOffset;
constexpr std::int32_t kOpCheckSourceAt = 112;  // the source pointer field (8 bytes)
// The last float a particle can hold starts at byte 124, since 124 + 4 = 128.
constexpr std::uint32_t kOpCheckParticleBytes = 128;

// A kind 0 operator in which just the two offsets vary between cases. The curve arguments stay
// fixed, so an expected refusal turns on where the operator writes or reads.
OperatorRecord opCheckConstant(std::int32_t out, std::int32_t in) {
    return z64test::curveOperator(0, out, in, 1.0f, 0.0f, 1.0f);
}

// One group of 128-byte particles fed by one emitter, each with the given operators.
bool opCheckBlock(const std::vector<OperatorRecord>& groupOps,
                  const std::vector<OperatorRecord>& emitterOps,
                  std::vector<std::pair<std::uint32_t, std::uint32_t>> emitterWords = {},
                  bool sourceField = false) {
    z64test::ParticleBlockPlan plan;
    z64test::ParticleGroupPlan g;
    g.particleSize = kOpCheckParticleBytes;
    g.fields = {{PARTICLE_FIELD_AGE, kOpCheckAgeAt}};
    // The pointer field is declared only on request. Without its entry the group names no pointer
    // at bytes 112 to 119 for an operator to damage.
    if (sourceField) g.fields.push_back({PARTICLE_FIELD_SOURCE, kOpCheckSourceAt});
    for (const OperatorRecord& r : groupOps) g.modifiers.push_back(z64test::operatorRecord(r));
    plan.groups = {g};
    plan.spawners.push_back({z64test::ParticleSpawnerPlan{}, 0});
    z64test::ParticleEmitterPlan e;
    e.links = {0};
    e.shape = z64test::EmissionShapeRecord{.kind = 4};
    for (const OperatorRecord& r : emitterOps) e.operators.push_back(z64test::operatorRecord(r));
    // Each pair is a byte offset in the emitter's record and the word to put there, which lets a
    // case redirect a shape reference.
    e.recordWords = std::move(emitterWords);
    plan.emitters = {e};
    const std::vector<std::uint8_t> bytes = z64test::buildParticleBlock(plan).bytes;
    // The whole block is checked, not one operator, so a false result could come from elsewhere in
    // it. The accepted operators on the same plan show that the rest passes.
    return checkParticleSystemBlock(bytes.data(), bytes.size());
}

TEST(ParticleOperatorBlockCheck, GroupOperatorsWriteTheirParticlesOnly) {
    OperatorRecord fade;
    fade.kind = 27;
    fade.out = 51;
    // The float at 124 ends exactly at byte 128. Kind 27 writes a single byte, so its odd out of
    // 51 is acceptable.
    EXPECT_TRUE(opCheckBlock({opCheckConstant(124, kOpCheckAgeAt), fade}, {}));
    // The pointer covers bytes 112 to 119, so 120 is the first place after it that may be written.
    EXPECT_TRUE(opCheckBlock({opCheckConstant(kOpCheckSourceAt + 8, kOpCheckAgeAt)}, {}, {}, true));
    struct Case {
        const char* what;
        OperatorRecord record;
        bool sourceField = false;
    };
    // The range cases are small steps from accepted ones: 126 + 4 = 130 passes the end at 128, 112
    // + 4 = 116 hits the second half of the pointer, and an input at 128 starts just past the last
    // byte.
    const Case cases[] = {
        {"out crossing the particle's end", opCheckConstant(126, kOpCheckAgeAt)},
        {"out in the pool's record header", opCheckConstant(16, kOpCheckAgeAt)},
        {"out on the source pointer", opCheckConstant(kOpCheckSourceAt + 4, kOpCheckAgeAt), true},
        {"in past the particle", opCheckConstant(124, 128)},
        {"kind 24: a particle holds no shape",
         z64test::nestedOperator(24, 64, opCheckConstant(124, kOpCheckAgeAt))},
        {"kind 25: a particle holds no shape",
         z64test::nestedOperator(25, 64, opCheckConstant(124, kOpCheckAgeAt))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(opCheckBlock({c.record}, {}, {}, c.sourceField));
    }
}

TEST(ParticleOperatorBlockCheck, EmitterOperatorsAndShapeTargets) {
    const OperatorRecord rate =
        opCheckConstant(z64test::kEmitterRateAt, z64test::kEmitterElapsedAt);
    // The outer radius of the emitter's disc, through its live-shape reference (byte 128).
    const OperatorRecord radius = opCheckConstant(84, z64test::kEmitterElapsedAt);
    // The inner out counts from the start of the shape, but the inner in still counts from the
    // emitter: kinds 24 and 25 replace the destination and pass the source on unchanged.
    auto shapeOp = [&](std::uint32_t kind, std::int32_t out, OperatorRecord inner) {
        return z64test::nestedOperator(kind, out, inner);
    };
    EXPECT_TRUE(opCheckBlock({}, {rate}));
    EXPECT_TRUE(opCheckBlock({}, {shapeOp(24, z64test::kEmitterShapeAt, radius)}));
    EXPECT_TRUE(opCheckBlock({}, {shapeOp(25, z64test::kEmitterShapeAt, radius)}));
    // The word at 140 holds the shape's offset from it: the shape follows the emitter (400
    // bytes after the record's start).
    EXPECT_TRUE(opCheckBlock({}, {shapeOp(25, 140, radius)}, {{140, 400 - 140}}));

    OperatorRecord fade;
    fade.kind = 27;
    fade.out = 100;
    struct Case {
        const char* what;
        OperatorRecord record;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> words;
    };
    // References are signed and count from their own word. At 140, 0xFFF00000 is -1048576 and
    // lands before the block, while -140 leads back to byte 0 of the emitter. The references at
    // 108 and 208 fail for their place, outside bytes 120 to 159. Inside the shape, byte 8 lies
    // before the writable span, which starts at 16.
    const Case cases[] = {
        {"the node's words are not the operators'", opCheckConstant(160, 8), {}},
        {"the counts are not the operators'", opCheckConstant(124, 8), {}},
        {"kind 27 outside a group", fade, {}},
        {"a target outside the block", shapeOp(24, 140, radius), {{140, 0x100000}}},
        {"a target before the block", shapeOp(25, 140, radius), {{140, 0xFFF00000u}}},
        {"a target that is not a shape (the emitter itself)",
         shapeOp(24, 140, radius),
         {{140, static_cast<std::uint32_t>(-140)}}},
        {"a reference the operators may write (the rate)", shapeOp(24, 108, radius), {}},
        {"a reference in the node", shapeOp(24, 208, radius), {}},
        {"the nested chain writing the shape's row pointer",
         shapeOp(25, z64test::kEmitterShapeAt, opCheckConstant(8, 8)),
         {}},
        {"the nested chain writing past the shape",
         shapeOp(25, z64test::kEmitterShapeAt, opCheckConstant(108, 8)),
         {}},
        {"a shape target inside a shape target",
         shapeOp(24, z64test::kEmitterShapeAt, shapeOp(24, 80, radius)),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The group gets no operators here, so the record under test is the only one in the block.
        EXPECT_FALSE(opCheckBlock({}, {c.record}, c.words));
    }
}

}  // namespace particle_operator_check_test
}  // namespace mgfx
