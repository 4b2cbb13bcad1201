// The order of one particle's step, seen from the motion's post-motion hook: the age and the
// lifetime test, the attribute operators and the transparency kill, the motion, the frame
// animation, the region test.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "gfx/effect/particle/particle_effect.h"
#include "gfx/effect/particle/particle_group.h"
#include "gfx/effect/particle/particle_messages.h"
#include "gfx/effect/particle/particle_test_support.h"
#include "testing/effect_random_reset.h"
#include "testing/failing_allocator.h"
#include "testing/particle_emitter_records.h"
#include "testing/particle_frame_records.h"
#include "testing/particle_motion_records.h"
#include "testing/particle_operator_records.h"
#include "testing/particle_region_records.h"

namespace mgfx {
namespace {

// The sprite layout (world position at 80, frame state at 96: frame at 100, lifetime at 104,
// age at 108), then the alpha float and the operator's copy of the age.
constexpr std::int32_t kOrderWorld = 80;
constexpr std::int32_t kOrderFrame = 100;
constexpr std::int32_t kOrderLifetime = 104;
constexpr std::int32_t kOrderAge = 108;
constexpr std::int32_t kOrderAlpha = 112;
constexpr std::int32_t kOrderCopy = 116;
constexpr std::int32_t kOrderColourAlpha = 51;
constexpr std::uint32_t kOrderBytes = 128;
constexpr float kOrderDt = 0.125f;

struct OrderSeen {
    float age, copy, frame;
};
std::vector<OrderSeen> g_orderSeen;
// Where the hook puts the particle: outside the region on odd calls, inside on even ones.
void orderHook(CParticleGroup*, std::uint8_t* particle, float) {
    OrderSeen seen;
    std::memcpy(&seen.age, particle + kOrderAge, 4);
    std::memcpy(&seen.copy, particle + kOrderCopy, 4);
    std::memcpy(&seen.frame, particle + kOrderFrame, 4);
    g_orderSeen.push_back(seen);
    const float world[4] = {g_orderSeen.size() % 2 == 1 ? 5.0f : 0.0f, 0.0f, 0.0f, 1.0f};
    std::memcpy(particle + kOrderWorld, world, sizeof world);
}

// One sprite group: lifetime from the spawner; the copy = clamp01(age); alpha = 1 - 2 age,
// written as the colour's alpha byte (the group kills it below 2); a static motion with the hook
// installed; 2 frames a second; a region test of action 1 (flag bit 0: inside the unit box).
std::vector<std::uint8_t> orderRecord(float lifetime) {
    using namespace z64test;
    ParticleBlockPlan plan;
    ParticleGroupPlan group;
    group.flags = 1u << 5;  // updates
    group.poolB = 4;
    group.drawFlags = 1 | 2;
    group.particleSize = kOrderBytes;
    group.fields = {{3, kOrderAge}, {4, kOrderLifetime}, {6, kOrderWorld}};
    group.frameAnimation =
        frameAnimationRecord(1, 2.0f, {{0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 1, 1}});
    group.modifiers = {
        operatorRecord(curveOperator(0, kOrderCopy, kOrderAge, 0.0f, 1.0f, 1.0f)),
        operatorRecord(nestedOperator(
            8, kOrderColourAlpha, curveOperator(0, kOrderAlpha, kOrderAge, 1.0f, -1.0f, 2.0f)))};
    group.motion = particleMotionRecord(ParticleMotionPlan{.kind = 3});
    ParticleRegionTestPlan region;
    region.action = 1;
    region.shape = EmissionShapeRecord{.kind = 1, .parameters = {2.0f, 2.0f, 2.0f}};
    group.regionTest = particleRegionTestLinkedRecord(region);
    plan.groups = {group};
    plan.commands = {std::vector<ParticleCommandPair>{{0, 0}, {5, 0}}};
    ParticleSpawnerEntry spawner;
    spawner.plan.valuePrograms[1] = constantScalarProgram(lifetime);
    plan.spawners = {spawner};
    ParticleEmitterPlan emitter;
    emitter.links = {0};
    plan.emitters = {emitter};
    const std::vector<std::uint8_t> block = buildParticleBlock(plan).bytes;
    std::vector<std::uint8_t> record(4 + 80 + block.size(), 0);  // kind 1, a zero head
    record[0] = 1;
    std::memcpy(record.data() + 84, block.data(), block.size());
    return record;
}

struct OrderRun {
    std::vector<OrderSeen> seen;
    std::vector<std::uint16_t> flags;  // after each step; 0xFFFF once the particle is gone
};

OrderRun orderRun(float lifetime, int steps) {
    OrderRun out;
    g_orderSeen.clear();
    z64test::resetEffectRandom(1);
    const std::vector<std::uint8_t> record = orderRecord(lifetime);
    z64test::FailingAllocator allocator;
    const std::uint8_t* cursor = record.data() + 4;
    CParticleEffect* e =
        CParticleEffect::createFromMemory(&cursor, record.size() - 4, &allocator, nullptr, nullptr);
    EXPECT_NE(e, nullptr);
    if (e == nullptr) return out;
    CParticleGroup* g = e->group(0);
    setSourceTarget(g, orderHook, 0, 0);
    e->burst(1.0f);
    for (int step = 0; step < steps; ++step) {
        e->advance(kOrderDt);
        const std::vector<std::uint8_t*> live = liveParticlesOf(g);
        std::uint16_t flags = 0xFFFF;
        if (!live.empty()) std::memcpy(&flags, live[0] + kParticleFlagByte, 2);
        out.flags.push_back(flags);
    }
    e->release();
    EXPECT_EQ(allocator.live(), 0);
    out.seen = g_orderSeen;
    return out;
}

TEST(ParticleUpdateOrder, AgeOperatorsMotionFrameAnimationRegionTest) {
    const OrderRun r = orderRun(10.0f, 6);
    // The birth steps the newborn by its time offset (0 s): the hook's first call. Alpha
    // 1 - 2 age reaches 0 at 0.5 s: the fourth step's operators make the alpha byte 0 and the
    // transparency kill comes before the motion, so the hook ran in three steps.
    ASSERT_EQ(r.seen.size(), 4u);
    EXPECT_EQ(r.seen[0].age, 0.0f);
    for (std::size_t k = 1; k < r.seen.size(); ++k) {
        SCOPED_TRACE(k);
        const float age = kOrderDt * static_cast<float>(k);
        EXPECT_EQ(r.seen[k].age, age);   // aged before the motion
        EXPECT_EQ(r.seen[k].copy, age);  // the operators ran on the new age
        // The frame animation has not yet run for this step: the frame of the previous age.
        EXPECT_EQ(r.seen[k].frame, 2.0f * (age - kOrderDt));
    }
    // The region test follows the hook's position of the same step: inside, outside, inside.
    ASSERT_GE(r.flags.size(), 4u);
    EXPECT_EQ(r.flags[0] & 1, 1);
    EXPECT_EQ(r.flags[1] & 1, 0);
    EXPECT_EQ(r.flags[2] & 1, 1);
    EXPECT_EQ(r.flags[3], 0xFFFF);
}

TEST(ParticleUpdateOrder, TheLifetimeTestComesBeforeTheMotion) {
    // A lifetime of 0.3 s: the third step ages it to 0.375 and it dies before anything else.
    const OrderRun r = orderRun(0.3f, 4);
    EXPECT_EQ(r.seen.size(), 3u);  // the birth and two steps
    ASSERT_GE(r.flags.size(), 3u);
    EXPECT_NE(r.flags[1], 0xFFFF);
    EXPECT_EQ(r.flags[2], 0xFFFF);
}

}  // namespace
}  // namespace mgfx
