// Particle region tests: the frame mask, the five actions, the region frame through reset and
// update, the orthogonal inverse, a whole block removing the particles that leave, and the check.
#include "gfx/effect/particle/particle_region.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "gfx/effect/effect_container.h"
#include "gfx/effect/particle/effect.h"
#include "gfx/effect/particle/effect_transform.h"
#include "gfx/effect/particle/emission_shape.h"
#include "gfx/effect/particle/particle_block_check.h"
#include "gfx/effect/particle/particle_effect.h"
#include "gfx/effect/particle/particle_group.h"
#include "gfx/effect/particle/particle_motion.h"
#include "gfx/effect/particle/particle_pool.h"
#include "gfx/effect/particle/particle_spawner.h"
#include "gfx/effect/particle/particle_test_support.h"
#include "gfx/model/gfx_math.h"
#include "system/mgfx/system_test_support.h"
#include "testing/byte_writer.h"
#include "testing/failing_allocator.h"
#include "testing/particle_block_writer.h"
#include "testing/particle_emitter_records.h"
#include "testing/particle_group_records.h"
#include "testing/particle_region_records.h"
#include "testing/recording_attachment.h"

namespace mgfx {
namespace particle_region_test {

using Bytes = std::vector<std::uint8_t>;

// Particle layout of the test group: position (attribute 6), the test counter (57), the red
// float (36) and the packed colour (1) that the probe's record command writes from it.
constexpr std::int32_t kPositionAt = 80;
// The counter and the two colour words follow the 16 bytes of the position, 80 to 95, without
// overlap. The last word ends at 124, inside the 128 bytes of the record, so the attribute checks
// against the particle size pass.
constexpr std::int32_t kCounterAt = 112;
constexpr std::int32_t kRedAt = 116;
constexpr std::int32_t kPackedAt = 120;
constexpr std::uint32_t kParticleBytes = 128;
// The packed colour's red byte (blue, green, red, alpha in memory).
constexpr std::int32_t kPackedRedAt = kPackedAt + 2;

// The flag word is copied out with memcpy because a particle is a plain byte array here, with no
// 16-bit object to point at.
std::uint16_t flagWord(const std::uint8_t* p) {
    std::uint16_t v;
    std::memcpy(&v, p + kParticleFlagByte, 2);
    return v;
}
void putFlagWord(std::uint8_t* p, std::uint16_t v) { std::memcpy(p + kParticleFlagByte, &v, 2); }
std::uint32_t wordAt(const std::uint8_t* p, std::size_t at) {
    std::uint32_t v;
    std::memcpy(&v, p + at, 4);
    return v;
}
// Gives the bit pattern of a float, so that a plan can plant one through its list of raw 32-bit
// words.
std::uint32_t floatBits(float f) {
    std::uint32_t v;
    std::memcpy(&v, &f, 4);
    return v;
}
Vector4 positionOf(const std::uint8_t* p) {
    Vector4 v;
    std::memcpy(&v, p + kPositionAt, sizeof v);
    return v;
}
void putPosition(std::uint8_t* p, Vector4 v) { std::memcpy(p + kPositionAt, &v, sizeof v); }
Matrix4 matrixAt(const std::uint8_t* p) {
    Matrix4 m;
    std::memcpy(m.m, p, sizeof m.m);
    return m;
}
// Vectors multiply from the left, so the translation sits in elements 12 to 14. A point (1, 0, 0,
// 1) through translation(10, 0, 0) comes out at x = 11.
Matrix4 translation(float x, float y, float z) {
    return Matrix4{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1}};
}

// Builds the group around one region test. The region's record is generated here from the plan as
// it stands, so a later edit of the region plan has no effect on the group until regionTest is
// assigned again.
z64test::ParticleGroupPlan regionGroupPlan(const z64test::ParticleRegionTestPlan& region) {
    z64test::ParticleGroupPlan plan;
    plan.kind = 0;
    plan.particleSize = kParticleBytes;
    plan.poolA = 1;
    plan.poolB = 4;
    plan.fields = {{PARTICLE_FIELD_COLLISION_POSITION, kPositionAt},
                   {PARTICLE_FIELD_INDEX, kCounterAt},
                   {PARTICLE_FIELD_RED, kRedAt},
                   {1, kPackedAt}};
    // The finish step packs the red float: it shows each call of finishParticle.
    plan.commandList = z64test::particleCommandList({{10, 0}});
    plan.regionTest = z64test::particleRegionTestLinkedRecord(region);
    return plan;
}

// A particle-system block holding one group with its region test, the group at a 4-byte (not
// 8-byte) offset.
struct RegionBlock {
    // The placement is kept as offsets and the accessors add them to the current data pointer. A
    // RegionBlock can thus be returned or copied, but a pointer taken from it holds only while its
    // byte vector is neither resized nor replaced.
    Bytes bytes;
    z64test::PlacedParticleGroup placed;

    CParticleGroup* group() { return CParticleGroup::at(bytes.data() + placed.record); }
    S_PARTICLE_REGION_TEST* region() { return group()->regionTest(); }
    std::uint8_t* regionBytes() { return bytes.data() + placed.regionTest; }
    bool checkGroup() const {
        return checkParticleGroup(bytes.data() + placed.record, bytes.data(),
                                  bytes.data() + bytes.size());
    }
};

// The 4 reserved bytes push the group off the 8-byte boundary. Word 0 of the block holds the total
// size, so it can be filled in only after the group and its linked records have been placed.
RegionBlock regionBlock(const z64test::ParticleGroupPlan& plan) {
    z64test::ParticleBlockWriter w;
    w.place(z64test::emptyParticleSystemBlock());
    w.reserve(4);
    RegionBlock b;
    b.placed = z64test::placeParticleGroup(w, plan);
    w.putWord(0, static_cast<std::uint32_t>(w.size()));
    b.bytes = w.bytes();
    return b;
}

RegionBlock regionBlock(const z64test::ParticleRegionTestPlan& region) {
    return regionBlock(regionGroupPlan(region));
}

// A particle record outside any pool (the actions other than 0 never free it).
struct alignas(8) LoneParticle {
    // The bytes start at zero, so the flag word and the packed colour are clear. The red float is
    // 1, which packs to 255: a packed red byte that is still 0 means that the finish step has not
    // run.
    std::array<std::uint8_t, kParticleBytes> bytes{};
    explicit LoneParticle(Vector4 at, std::uint32_t counter = 0) {
        putPosition(bytes.data(), at);
        std::memcpy(bytes.data() + kCounterAt, &counter, 4);
        const float red = 1.0f;
        std::memcpy(bytes.data() + kRedAt, &red, 4);
    }
    std::uint8_t* data() { return bytes.data(); }
};

// The parameters are full side lengths with the box centred on the origin: side 2 holds |x| < 1
// and side 4 holds |x| < 2.
z64test::EmissionShapeRecord boxShape(float side) {
    return {.kind = EMISSION_BOX, .parameters = {side, side, side}};
}

// testParticle stores the counter plus one first and then masks the value it read. With mask 3 and
// counter 2 the frames read 2, 3, 4, 5, 6, 7, 8, so the test runs at 4 and 8, the third and
// seventh frames: "001000100".
TEST(ParticleRegionTest, FrameMaskTestsOnlyWhenTheCounterMasksToZero) {
    struct Case {
        std::uint32_t mask, counter;
        const char* tested;  // frame by frame, 1: tested
    };
    const Case cases[] = {
        {3, 0, "100010001"},
        {3, 2, "001000100"},
        {1, 1, "010101010"},
        {0, 5, "111111111"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mask " << c.mask << " counter " << c.counter);
        z64test::ParticleRegionTestPlan plan;
        // Action 1 sets bit 0 for an inside particle. The particle stays at the centre of the box,
        // so the bit depends only on whether the frame was tested.
        plan.action = 1;
        plan.frameMask = c.mask;
        plan.shape = boxShape(2.0f);
        RegionBlock b = regionBlock(plan);
        ASSERT_TRUE(b.checkGroup());
        b.region()->reset(nullptr);
        LoneParticle p({0.0f, 0.0f, 0.0f, 1.0f}, c.counter);
        std::string seen;
        for (std::size_t frame = 0; frame < 9; ++frame) {
            // Without this the bit from an earlier tested frame would still be set in the skipped
            // frames, and they would read as tested.
            putFlagWord(p.data(), 0);
            b.region()->testParticle(b.group(), p.data());
            seen += (flagWord(p.data()) & 1u) != 0 ? '1' : '0';
        }
        EXPECT_EQ(seen, c.tested);
        // The counter counts every frame while there is a mask; without one it is not read.
        EXPECT_EQ(wordAt(p.data(), kCounterAt), c.counter + (c.mask != 0 ? 9u : 0u));
    }
}

// Action 1 owns bit 0 and action 2 owns bit 1. From 0xA5F3 an outside particle goes to 0xA5F2
// under action 1 and to 0xA5F1 under action 2: the other action's bit and the upper bits survive.
TEST(ParticleRegionTest, InsideFlagsSetOrClearTheirBitAndKeepTheOthers) {
    struct Case {
        std::uint32_t action;
        float x;  // in the box of side 2 when |x| < 1
        std::uint16_t before, after;
    };
    const Case cases[] = {
        {1, 0.5f, 0xA5F0, 0xA5F1}, {1, 1.5f, 0xA5F3, 0xA5F2}, {1, 0.5f, 0x0001, 0x0001},
        {2, 0.5f, 0xA5F0, 0xA5F2}, {2, 1.5f, 0xA5F3, 0xA5F1}, {2, -1.5f, 0x0000, 0x0000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "action " << c.action << " x " << c.x);
        z64test::ParticleRegionTestPlan plan;
        plan.action = c.action;
        plan.shape = boxShape(2.0f);
        RegionBlock b = regionBlock(plan);
        ASSERT_TRUE(b.checkGroup());
        b.region()->reset(nullptr);
        LoneParticle p({c.x, 0.0f, 0.0f, 1.0f});
        putFlagWord(p.data(), c.before);
        // The copy is taken before the call and differs from it in the flag word alone, so the
        // comparison also catches a stray write to the position, the counter or the colours.
        auto expected = p.bytes;
        b.region()->testParticle(b.group(), p.data());
        putFlagWord(expected.data(), c.after);
        EXPECT_EQ(p.bytes, expected);
    }
}

// Bit 0 is the memory between frames: enableEmission sets it while the particle is inside, and
// finishing depends on it and then clears it. That is what limits the finish to one call per
// departure.
TEST(ParticleRegionTest, NotifyEveryTestedFrameInsideAndOnceOnLeaving) {
    z64test::ParticleRegionTestPlan plan;
    plan.action = 3;
    plan.frameMask = 1;  // frames 0, 2, 4, ... are tested
    plan.shape = boxShape(2.0f);
    RegionBlock b = regionBlock(plan);
    ASSERT_TRUE(b.checkGroup());
    b.region()->reset(nullptr);
    LoneParticle p({0.0f, 0.0f, 0.0f, 1.0f});
    // Inside: enableEmission sets bit 0 each tested frame (cleared here to see the next one);
    // finishParticle is not called.
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        // Bit 0 is cleared and a pattern put in the upper byte. Frames 0 and 2 read counters 0 and
        // 2, which mask to zero, and give 0xA501; frame 1 reads 1 and leaves 0xA500.
        putFlagWord(p.data(), 0xA500);
        b.region()->testParticle(b.group(), p.data());
        EXPECT_EQ(flagWord(p.data()), frame % 2 == 0 ? 0xA501 : 0xA500);
        EXPECT_EQ(p.bytes[kPackedRedAt], 0);
    }
    // Left, bit 0 still set from frame 2: nothing in the untested frame 3, finishParticle once in
    // frame 4 (bit 0 cleared), then no more calls.
    putPosition(p.data(), {5.0f, 0.0f, 0.0f, 1.0f});
    b.region()->testParticle(b.group(), p.data());
    EXPECT_EQ(flagWord(p.data()), 0xA501);
    EXPECT_EQ(p.bytes[kPackedRedAt], 0);
    // The counter is now 4, which passes the mask. The particle is outside with bit 0 set, so
    // finishParticle packs red 1 into 255 and the bit is dropped.
    b.region()->testParticle(b.group(), p.data());
    EXPECT_EQ(flagWord(p.data()), 0xA500);
    EXPECT_EQ(p.bytes[kPackedRedAt], 255);
    // Set back to 0 so that a second finish would show as 255. Frames 6 and 8 are tested as well,
    // but with bit 0 clear the notify action does nothing for an outside particle.
    p.bytes[kPackedRedAt] = 0;
    for (int frame = 5; frame < 9; ++frame) {
        b.region()->testParticle(b.group(), p.data());
        EXPECT_EQ(flagWord(p.data()), 0xA500) << frame;
        EXPECT_EQ(p.bytes[kPackedRedAt], 0) << frame;
    }
}

TEST(ParticleRegionTest, PushBackPutsAnOutsideParticleAtTheWrapPointInWorldSpace) {
    // A sphere of radius 1; the region frame is world x 2 + (4, 0, 0).
    z64test::ParticleRegionTestPlan plan;
    plan.action = 4;
    plan.shape = {.kind = EMISSION_SHELL_SECTOR, .parameters = {0.0f, 1.0f}};
    // With an identity transform the region frame equals the placement, x * 2 + 4. World x = -0.5
    // maps to 3, is wrapped to 1, and the inverse gives (1 - 4) / 2 = -1.5.
    plan.placement = z64test::shapeScaleTranslateMatrix(2.0f, 2.0f, 2.0f, 4.0f);
    RegionBlock b = regionBlock(plan);
    ASSERT_TRUE(b.checkGroup());
    S_PARTICLE_REGION_TEST* region = b.region();
    region->reset(nullptr);
    // The matrix is computed at run time, so it must be read after the reset.
    const Matrix4 frame = matrixAt(b.regionBytes() + kRegionTestWorldToRegionAt);

    LoneParticle out({-0.5f, 0.0f, 0.0f, 1.0f});  // (3, 0, 0, 1) in the region frame
    const Vector4 q = frame.transform(positionOf(out.data()));
    ASSERT_EQ(q.x, 3.0f);
    const auto* shape =
        reinterpret_cast<const S_EMISSION_SHAPE*>(b.regionBytes() + kRegionTestShapeAt);
    Vector4 wrapped;
    // The expected wrap point comes from the same row of shape operations that the action uses.
    // Mapping the moved particle through the frame again must return it, which checks the inverse
    // separately from the literal -1.5.
    emissionShapeOps(EMISSION_SHELL_SECTOR).wrapPoint(shape, &wrapped, q);
    region->testParticle(b.group(), out.data());
    const Vector4 moved = positionOf(out.data());
    EXPECT_FLOAT_EQ(moved.x, -1.5f);  // the wrap point (1, 0, 0, 1) back in the world
    EXPECT_EQ(moved.y, 0.0f);
    EXPECT_EQ(moved.z, 0.0f);
    EXPECT_EQ(moved.w, 1.0f);
    const Vector4 back = frame.transform(moved);
    EXPECT_FLOAT_EQ(back.x, wrapped.x);
    EXPECT_FLOAT_EQ(back.w, wrapped.w);

    // An inside particle stays.
    LoneParticle in({-1.75f, 0.25f, 0.0f, 1.0f});
    const auto before = in.bytes;
    region->testParticle(b.group(), in.data());
    EXPECT_EQ(in.bytes, before);
}

TEST(ParticleRegionTest, PushBackLeavesTheParticleWhenTheFrameHasNoInverse) {
    z64test::ParticleRegionTestPlan plan;
    plan.action = 4;
    plan.shape = {.kind = EMISSION_SHELL_SECTOR, .parameters = {0.0f, 1.0f}};
    // The zero x scale flattens the frame: whatever its world x, a particle lands at x = 4,
    // outside the sphere. The inverse matrix then stays all zero, its last element is not 1, and
    // the action returns before it writes the position.
    plan.placement = z64test::shapeScaleTranslateMatrix(0.0f, 1.0f, 1.0f, 4.0f);
    RegionBlock b = regionBlock(plan);
    b.region()->reset(nullptr);
    LoneParticle p({1.0f, 0.0f, 0.0f, 1.0f});  // (4, 0, 0, 1) in the region frame: outside
    const auto before = p.bytes;
    b.region()->testParticle(b.group(), p.data());
    EXPECT_EQ(p.bytes, before);
}

// Follows the last row of the region frame, which is the inverse of the model node's translation
// with the placement applied. A node at x = 10 and a placement of y + 1 give (-10, 1, 0, 1).
TEST(ParticleRegionTest, ResetAndUpdateRebindTheTransformAndRecomputeTheFrame) {
    z64test::RecordingAttachment first, second;
    first.setNode(3, translation(10.0f, 0.0f, 0.0f));
    second.setNode(3, translation(30.0f, 0.0f, 0.0f));
    CEffectContainer container;
    container.setContext(0, &first);

    z64test::ParticleRegionTestPlan plan;
    plan.transform.node.positionSource = 1;
    plan.transform.node.source1Slot = 0;
    plan.transform.node.source1Node = 3;
    // The use count 7 and the distance 5 are planted so that the reset is seen to overwrite them
    // with 1 and 0.
    plan.transform.useCount = 7;
    plan.recordWords = {{kRegionTestTransformAt + z64test::kNodeDistanceAt, floatBits(5.0f)}};
    plan.placement = z64test::shapeScaleTranslateMatrix(1.0f, 1.0f, 1.0f, 0.0f, 1.0f);
    RegionBlock b = regionBlock(plan);
    ASSERT_TRUE(b.checkGroup());
    S_PARTICLE_REGION_TEST* region = b.region();
    std::uint8_t* r = b.regionBytes();
    const auto* node = reinterpret_cast<const S_EFFECT_TRANSFORM*>(r + kRegionTestTransformAt);
    // Reads the record again at each call, since reset and update rewrite the matrix in place.
    const auto frameRow3 = [&] {
        const Matrix4 m = matrixAt(r + kRegionTestWorldToRegionAt);
        return std::array<float, 4>{m.m[12], m.m[13], m.m[14], m.m[15]};
    };
    using Row = std::array<float, 4>;

    region->reset(&container);
    EXPECT_EQ(node->source1(), &first);
    EXPECT_EQ(wordAt(r, kRegionTestTransformAt + z64test::kNodeUseCountAt), 1u);
    EXPECT_EQ(wordAt(r, kRegionTestTransformAt + z64test::kNodeDistanceAt), 0u);
    EXPECT_EQ(frameRow3(), (Row{-10.0f, 1.0f, 0.0f, 1.0f}));
    const auto* shape = reinterpret_cast<const S_EMISSION_SHAPE*>(r + kRegionTestShapeAt);
    // The reset binds the operations pointer stored in the shape, which must end up as the address
    // of the row for the shape's kind.
    EXPECT_EQ(shape->operations(), &emissionShapeOps(EMISSION_BOX));

    // The attachment moved, the binding did not: the update still follows it.
    first.setNode(3, translation(20.0f, 0.0f, 0.0f));
    region->update(&container, 0.5f);
    EXPECT_EQ(frameRow3(), (Row{-20.0f, 1.0f, 0.0f, 1.0f}));
    // A new attachment in the slot is bound by the next update.
    container.setContext(0, &second);
    // The update rebinds before it updates the transform and recomputes the frame last, so the new
    // attachment's 30 shows up in this same call.
    region->update(&container, 0.5f);
    EXPECT_EQ(node->source1(), &second);
    EXPECT_EQ(frameRow3(), (Row{-30.0f, 1.0f, 0.0f, 1.0f}));
    // Without a container the attachments are dropped.
    region->reset(nullptr);
    EXPECT_EQ(node->source1(), nullptr);
    EXPECT_EQ(frameRow3(), (Row{0.0f, 1.0f, 0.0f, 1.0f}));
    // Both pointers are already null, so the rebind returns early. The frame is still recomputed
    // and must come out the same.
    region->update(nullptr, 0.5f);
    EXPECT_EQ(frameRow3(), (Row{0.0f, 1.0f, 0.0f, 1.0f}));
}

TEST(ParticleRegionTest, InvertOrthogonalAffine) {
    // This matrix maps x to 2x + 4, so its inverse maps x to 0.5x - 2. The values are exact in
    // binary, hence the exact comparison; a negative zero would also equal 0.
    const Matrix4 scaled{{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 4, 0, 0, 1}};
    float out[16];
    invertOrthogonalAffine(out, scaled.m);
    const float expected[16] = {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, -2, 0, 0, 1};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(out[i], expected[i]) << i;

    // A quarter turn about z with scales 1, 2, 4 and a translation, inverted in place.
    Matrix4 m{{0, 1, 0, 0, -2, 0, 0, 0, 0, 0, 4, 0, 1, 2, 3, 1}};
    // The inversion below overwrites its own input, so the product needs a copy of the original.
    // Indices 0, 5, 10 and 15, the multiples of 5, are the diagonal of the expected identity.
    const Matrix4 original = m;
    invertOrthogonalAffine(m.m, m.m);
    float product[16];
    multiplyMatrix(product, original.m, m.m);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(product[i], i % 5 == 0 ? 1.0f : 0.0f, 1e-6f) << i;
}

// The block check's spans, as told.
struct RegionSpans final : S_BLOCK_SPANS {
    // Keeps the spans in the order they are reported. Read-only spans are dropped, because these
    // tests look at what the region test declares as written.
    std::vector<std::pair<const std::uint8_t*, std::uint64_t>> writes;
    void written(const std::uint8_t* begin, std::uint64_t bytes) override {
        writes.emplace_back(begin, bytes);
    }
    void readOnly(const std::uint8_t*, std::uint64_t) override {}
};

// Starts from a good plan in each case and spoils one thing. The direct check and the check of the
// whole group must agree, so a refused region test has to refuse its group too.
TEST(ParticleRegionCheck, RefusesWhatTheTestCannotUse) {
    using Plan = z64test::ParticleRegionTestPlan;
    using GroupPlan = z64test::ParticleGroupPlan;
    struct Case {
        const char* what;
        void (*edit)(Plan&, GroupPlan&);
        bool ok;
    };
    // A size of 300 has to fail before 384 is subtracted from it, since the unsigned result would
    // wrap to a huge shape size. The second pointer slot is set to 1 << 40, which leaves its low
    // four bytes zero, so the comparison has to cover all eight.
    const Case cases[] = {
        {"well formed", [](Plan&, GroupPlan&) {}, true},
        {"action 4", [](Plan& p, GroupPlan&) { p.action = 4; }, true},
        {"action 5", [](Plan& p, GroupPlan&) { p.action = 5; }, false},
        {"action 0xFFFFFFFF", [](Plan& p, GroupPlan&) { p.action = 0xFFFFFFFFu; }, false},
        {"shape size past the record",
         [](Plan& p, GroupPlan&) {
             p.shape.size = 96;
             p.shape.recordBytes = 92;
         },
         false},
        {"size word short of the shape",
         [](Plan& p, GroupPlan&) { p.size = kRegionTestShapeAt + 88; }, false},
        {"size word short of the head", [](Plan& p, GroupPlan&) { p.size = 300; }, false},
        {"size word past the block", [](Plan& p, GroupPlan&) { p.size = 0x10000; }, false},
        {"shape kind 12", [](Plan& p, GroupPlan&) { p.shape.kind = 12; }, false},
        {"transform pointer slot 1 set",
         [](Plan& p, GroupPlan&) { p.transform.sourceWords[0] = 0x1000; }, false},
        {"transform pointer slot 2 set",
         [](Plan& p, GroupPlan&) { p.transform.sourceWords[1] = 1ull << 40; }, false},
        {"no attribute 6",
         [](Plan&, GroupPlan& g) { g.fields = {{PARTICLE_FIELD_INDEX, kCounterAt}}; }, false},
        {"frame mask without attribute 57",
         [](Plan& p, GroupPlan& g) {
             // The counter would have no place in the particle, so the check refuses the mask.
             // Without a mask the same field list is accepted.
             p.frameMask = 3;
             g.fields = {{PARTICLE_FIELD_COLLISION_POSITION, kPositionAt}};
         },
         false},
        {"frame mask with attribute 57", [](Plan& p, GroupPlan&) { p.frameMask = 3; }, true},
        {"no frame mask, no attribute 57",
         [](Plan&, GroupPlan& g) { g.fields = {{PARTICLE_FIELD_COLLISION_POSITION, kPositionAt}}; },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Plan plan;
        plan.shape = boxShape(2.0f);
        GroupPlan group = regionGroupPlan(plan);
        // The finish command packs the red float, and the field list below leaves out both red and
        // the packed colour, so the command has to go with them.
        group.commandList.clear();
        group.fields = {{PARTICLE_FIELD_COLLISION_POSITION, kPositionAt},
                        {PARTICLE_FIELD_INDEX, kCounterAt}};
        c.edit(plan, group);
        // regionGroupPlan linked a record built before the edit. It is built again here, or the
        // changes to the region plan would not reach the block.
        group.regionTest = z64test::particleRegionTestLinkedRecord(plan);
        RegionBlock b = regionBlock(group);
        const std::uint8_t* end = b.bytes.data() + b.bytes.size();
        RegionSpans spans;
        // The bounds point into the bytes of b, which are not resized afterwards. The group in
        // them supplies the field offsets and, through its template, the particle size.
        const S_PARTICLE_MODULE_BOUNDS bounds{b.bytes.data(), end, b.group(), &spans, 0};
        const std::uint8_t* record = b.regionBytes();
        EXPECT_EQ(checkParticleRegionTest(record, static_cast<std::uint32_t>(end - record), bounds),
                  c.ok);
        EXPECT_EQ(b.checkGroup(), c.ok);
        if (c.ok) {
            // One span covers the whole record, as long as its size word says, because reset and
            // update write into it in place. The group check is not given this collector and adds
            // nothing to it.
            ASSERT_EQ(spans.writes.size(), 1u);
            EXPECT_EQ(spans.writes[0].first, record);
            EXPECT_EQ(spans.writes[0].second, wordAt(record, 0));
        }
    }
}

// Offset 2 is refused and offset 4 accepted: the record needs 4-byte alignment, not 8. The record
// lies outside the block here, which is fine because the bounds serve to find the particle size in
// the group's template.
TEST(ParticleRegionCheck, RefusesAnUnalignedRecordAndOneCutShort) {
    z64test::ParticleRegionTestPlan plan;
    plan.shape = boxShape(2.0f);
    RegionBlock b = regionBlock(plan);
    const Bytes record = z64test::particleRegionTestRecord(plan);
    const S_PARTICLE_MODULE_BOUNDS bounds{b.bytes.data(), b.bytes.data() + b.bytes.size(),
                                          b.group(), nullptr, 0};
    alignas(8) std::array<std::uint8_t, 600> buffer{};
    const auto size = static_cast<std::uint32_t>(record.size());
    for (std::size_t at : {0u, 2u, 4u}) {
        std::memcpy(buffer.data() + at, record.data(), record.size());
        EXPECT_EQ(checkParticleRegionTest(buffer.data() + at, size, bounds), at % 4 == 0) << at;
    }
    // The copies at offsets 2 and 4 overwrote the first one, so the record is put back before the
    // next calls. Otherwise they could fail for a broken record instead of the short length or the
    // missing group.
    std::memcpy(buffer.data(), record.data(), record.size());
    EXPECT_FALSE(checkParticleRegionTest(buffer.data(), size - 4, bounds));
    EXPECT_FALSE(checkParticleRegionTest(buffer.data(), size, {}));  // no group
}

// A whole block created as an effect: a box region that follows a model node, action 0.
class ParticleRegionEffectTest : public SystemFixture {};

// Writes the kind word, an identity matrix, three zero floats and one more word, 84 bytes in all,
// ahead of the particle block.
Bytes regionEffectRecord(const Bytes& block) {
    Bytes out;
    z64test::appendWord(out, kEffectKindParticle);
    for (int i = 0; i < 16; ++i) z64test::appendFloat(out, i % 5 == 0 ? 1.0f : 0.0f);
    for (int i = 0; i < 3; ++i) z64test::appendFloat(out, 0.0f);
    z64test::appendWord(out, 3);
    out.insert(out.end(), block.begin(), block.end());
    return out;
}


// Action 0 takes the particle out of the group's current block, so it needs a real effect with
// pools where the other actions manage with a lone particle.
TEST_F(ParticleRegionEffectTest, RemoveOutsideRemovesTheParticlesThatLeaveTheRegion) {
    z64test::RecordingAttachment model;
    CEffectContainer container;
    container.setContext(0, &model);

    z64test::ParticleRegionTestPlan region;
    region.action = 0;
    region.shape = boxShape(4.0f);  // |x| < 2 around the model's node 0
    region.transform.node.positionSource = 1;
    region.transform.node.source1Slot = 0;
    z64test::ParticleBlockPlan plan;
    z64test::ParticleGroupPlan g;
    g.kind = 0;
    g.flags = PARTICLE_GROUP_UPDATES;
    g.poolA = 1;
    g.poolB = 16;
    g.fields = {{PARTICLE_FIELD_COLLISION_POSITION, z64test::kSpritePositionOffset},
                {PARTICLE_FIELD_AGE, z64test::kSpriteAgeOffset}};
    g.regionTest = z64test::particleRegionTestLinkedRecord(region);
    plan.groups.push_back(g);
    plan.commands.push_back(std::vector<z64test::ParticleCommandPair>{{1, 0}});  // D[6] := birth
    plan.spawners.push_back({z64test::ParticleSpawnerPlan{}, 0});
    const Bytes record = regionEffectRecord(z64test::buildParticleBlock(plan).bytes);

    z64test::FailingAllocator allocator;
    // The cursor starts past the kind word, and the length passed on is shortened by the same 4
    // bytes.
    const std::uint8_t* cursor = record.data() + 4;
    CParticleEffect* e = CParticleEffect::createFromMemory(&cursor, record.size() - 4, &allocator,
                                                           &container, nullptr);
    ASSERT_NE(e, nullptr);
    CParticleGroup* group = e->group(0);
    // The request points at the local position array, so both are good only for the duration of
    // the message call.
    const auto emitAt = [&](std::uint32_t count, float x) {
        const float at[4] = {x, 0.0f, 0.0f, 1.0f};
        S_EMIT_REQUEST q;
        q.count = count;
        q.flags = EMIT_REQUEST_POSITION;
        q.first = at;
        e->sendMessage(0xFFFF8005u, reinterpret_cast<std::uintptr_t>(&q), 0);
    };
    emitAt(3, 0.0f);
    emitAt(2, 1.5f);
    emitAt(2, 2.5f);  // outside from birth
    std::vector<std::uint8_t*> live = liveParticlesOf(group);
    // Of the 7 particles requested, the 2 at x = 2.5 are gone before the first advance: the region
    // test already runs as part of the emission.
    ASSERT_EQ(live.size(), 5u);
    for (std::uint8_t* p : live) EXPECT_LT(positionOf(p).x, 2.0f);

    // The model moves the region to |x - 2.5| < 2: the particles at 0 have left it.
    model.setNode(0, translation(2.5f, 0.0f, 0.0f));
    // At x = 0 the distance to the new centre is 2.5, so three particles go; at 1.5 it is 1, so
    // two stay. The first advance must already show this, which needs the region to follow the
    // model before its particles are tested.
    for (int frame = 0; frame < 3; ++frame) {
        e->advance(1.0f / 60.0f);
        // The list is fetched again after the advance, since the earlier pointers include
        // particles that have been removed.
        live = liveParticlesOf(group);
        ASSERT_EQ(live.size(), 2u) << frame;
        for (std::uint8_t* p : live) EXPECT_EQ(positionOf(p).x, 1.5f) << frame;
    }
    // The effect is released while the container and the model still exist, and the allocator must
    // then count no live allocations.
    e->release();
    EXPECT_EQ(allocator.live(), 0);
}

}  // namespace particle_region_test
}  // namespace mgfx
