// Writer of chain groups and the sample chain effect's block.
#include "testing/particle_chain_records.h"

#include <cstring>
#include <utility>

#include "testing/particle_emitter_records.h"
#include "testing/particle_frame_records.h"
#include "testing/particle_motion_records.h"
#include "testing/particle_nested_records.h"

namespace z64test {
namespace {

constexpr std::size_t kChainParentGroupAt = 560;
constexpr std::size_t kChainParentParticleAt = 568;
constexpr std::size_t kChainFlagsAt = 576;
constexpr std::size_t kChainRepeatAt = 578;
constexpr std::size_t kChainAnimationAt = 580;
constexpr std::uint32_t kChainTemplateCallbackAt = 48;
constexpr std::uint32_t kChainTemplateContextAt = 56;
constexpr std::uint16_t kChainDrawKindCallback = 5;

}  // namespace

ParticleGroupPlan chainGroupPlan(const ChainGroupPlan& plan) {
    ParticleGroupPlan g = plan.group;
    g.kind = 9;
    g.drawHeader.kind = kChainDrawKindCallback;
    g.drawHeader.alpha = plan.limitAcross;
    g.drawHeader.byteB = plan.limitAlong;
    // The header's bytes 16..31 are the callback and its context, bound at run time.
    g.drawHeader.colour = 0;
    g.drawHeader.size = 0.0f;
    g.drawHeader.height = 0.0f;
    g.drawHeader.depth = 0.0f;
    g.templateWords.emplace_back(kChainModeAt, plan.mode);
    if (plan.templateCallbackWord)
        g.templateWords.emplace_back(kChainTemplateCallbackAt, *plan.templateCallbackWord);
    if (plan.templateContextWord)
        g.templateWords.emplace_back(kChainTemplateContextAt, *plan.templateContextWord);
    if (plan.templateHeadWord) g.templateWords.emplace_back(kChainHeadAt, *plan.templateHeadWord);
    auto own = g.placeKindRecords;
    g.placeKindRecords = [plan, own](ParticleBlockWriter& w, std::size_t r) {
        if (own) own(w, r);
        w.putHalf(r + kChainFlagsAt, plan.flags);
        w.putHalf(r + kChainRepeatAt, plan.repeat);
        if (plan.frameAnimationLink) {
            w.putWord(r + kChainAnimationAt, static_cast<std::uint32_t>(*plan.frameAnimationLink));
        } else if (!plan.frameAnimation.empty()) {
            const std::size_t animation = w.place(plan.frameAnimation);
            w.link(r + kChainAnimationAt, animation);
        }
        if (plan.parentGroupWord) w.putWord(r + kChainParentGroupAt, *plan.parentGroupWord);
        if (plan.parentParticleWord)
            w.putWord(r + kChainParentParticleAt, *plan.parentParticleWord);
    };
    return g;
}

namespace {

std::uint32_t chainSampleBits(float f) {
    std::uint32_t v;
    std::memcpy(&v, &f, sizeof v);
    return v;
}

// The sample's chain particle: the chain layout, then the age, lifetime and mass in the draw
// record's free words (80, 84, 88), the velocity at 112 (free as well), the seed index at 212 and
// the head's source at 224.
constexpr std::int32_t kChainSampleAge = 80;
constexpr std::int32_t kChainSampleLifetime = 84;
constexpr std::int32_t kChainSampleMass = 88;
constexpr std::int32_t kChainSampleVelocity = 112;
constexpr std::int32_t kChainSampleSeed = 212;
constexpr std::int32_t kChainSampleSource = 224;  // pointer
constexpr std::uint32_t kChainSampleBytes = 232;
// The head (kind 8): the nested layout, then its velocity and mass.
constexpr std::int32_t kChainSampleHeadVelocity = 384;
constexpr std::int32_t kChainSampleHeadMass = 400;
constexpr std::uint32_t kChainSampleHeadBytes = 404;
constexpr std::uint32_t kChainSampleGroupUpdates = 1u << 5;
constexpr std::uint32_t kChainSampleSizeFree = 1u << 17;

// Eight links a second, born at the head and flung off it in every direction, falling and
// living one second, each joined to the one born before it: the chain bends wherever they part.
// It faces the camera along itself (mode 0), its segments cut up to six times each way, the
// round texture repeated along every segment.
ChainGroupPlan chainSampleLinks() {
    ChainGroupPlan chain;
    ParticleGroupPlan& g = chain.group;
    g.flags = kChainSampleGroupUpdates | kChainSampleSizeFree;
    g.poolB = 16;
    g.drawFlags = 1;  // die of age
    g.particleSize = kChainSampleBytes;
    g.fields = {{3, kChainSampleAge},   {4, kChainSampleLifetime},  {6, kChainPositionAt},
                {9, kChainPositionAt},  {10, kChainSampleVelocity}, {27, kChainSampleSource},
                {28, kChainSampleMass}, {33, kChainWidthAt},        {57, kChainSampleSeed}};
    g.templateWords = {{kChainColourAt, 0xFFFFFFFFu}, {kChainWidthAt, chainSampleBits(1.0f)}};
    AccelerationTermPlan gravity;
    gravity.kind = 0;
    gravity.values[1] = -2.0f;
    g.motion = physicsMotionRecord({accelerationTermRecord(gravity)});
    // Head, colour and mode; lifetime and mass; at the birth in the head's frame, moving in it;
    // linked to the head's source; the head; the width factor.
    g.commandList =
        particleCommandList({{0, 8}, {5, 0}, {5, 1}, {1, 0}, {2, 0}, {4, 0}, {16, 2}, {6, 1}});
    chain.mode = 0;
    chain.limitAcross = 6;
    chain.limitAlong = 6;
    chain.flags = 0;  // the texture once along the whole chain
    chain.repeat = 1;
    chain.frameAnimation = frameAnimationRecord(0, 0.0f, {{0.0f, 0.0f, 1.0f, 1.0f}});
    return chain;
}

// One head at a time (a pool of one, asked for every update): a kind-8 particle that flies up
// and over under gravity for 2.5 seconds, shedding the links as it goes. Its draw header is the
// The head's draw-header width (its byte 20).
constexpr std::int32_t kChainSampleHeadWidth = 52;

// chain's look: render type 2, the round sprite, a warm colour and the base width 0.3.
NestedGroupPlan chainSampleHead() {
    NestedGroupPlan head;
    head.kind = 8;
    ParticleGroupPlan& g = head.group;
    g.flags = kChainSampleGroupUpdates | kChainSampleSizeFree;
    g.poolA = 1;
    g.poolB = 1;
    g.drawFlags = 1;  // die of age
    g.particleSize = kChainSampleHeadBytes;
    g.fields = {
        {3, kNested8AgeAt},      {4, kNested8LifetimeAt},        {5, kNested8WorldAt},
        {9, kNested8PositionAt}, {10, kChainSampleHeadVelocity}, {28, kChainSampleHeadMass},
        {33, kChainSampleHeadWidth}};
    g.drawHeader.kind = 0;
    g.drawHeader.renderType = 2;
    g.drawHeader.textureSlot = 0;  // the round sprite
    g.drawHeader.colour = 0xFFFFD080u;
    g.drawHeader.size = 0.3f;  // the chain's base width
    g.drawHeader.height = 0.3f;
    AccelerationTermPlan gravity;
    gravity.kind = 0;
    gravity.values[1] = -3.0f;
    g.motion = physicsMotionRecord({accelerationTermRecord(gravity)});
    // Its source, slot and frame; placed from the birth; lifetime, mass and velocity.
    g.commandList = particleCommandList({{0, 7}, {1, 8}, {5, 0}, {5, 1}, {2, 0}, {6, 1}});
    head.textureAnimation = frameAnimationRecord(0, 0.0f, {{0.0f, 0.0f, 1.0f, 1.0f}});
    head.slotRates = {8.0f};
    head.children = {chainGroupPlan(chainSampleLinks())};
    NestedSpawnerEntry links;
    links.child = 0;
    links.plan.valuePrograms[0] = constantScalarProgram(1.0f);  // mass
    links.plan.valuePrograms[1] = constantScalarProgram(1.0f);  // lifetime
    links.plan.velocityShape = EmissionShapeRecord{.kind = 3, .parameters = {1.5f}};
    for (std::size_t c = 7; c < kSpawnerValueProgramCount; ++c)  // colour factors
        links.plan.valuePrograms[c] = constantScalarProgram(1.0f);
    head.spawners = {links};
    NestedEmitterPlan drop;
    drop.flags = kNestedEmitterRatePerSecond | kNestedEmitterKind8Owner;
    drop.rateSlot = 0;
    drop.generators = {0};
    head.emitters = {drop};
    return head;
}

}  // namespace

std::vector<std::uint8_t> sampleChainBlock() {
    ParticleBlockPlan plan;
    plan.groups = {nestedGroupPlan(chainSampleHead())};
    ParticleSpawnerEntry launcher;
    launcher.group = 0;
    launcher.plan.valuePrograms[0] = constantScalarProgram(1.0f);  // mass
    launcher.plan.valuePrograms[1] = constantScalarProgram(2.5f);  // lifetime
    for (std::size_t c = 7; c < kSpawnerValueProgramCount; ++c)    // colour factors
        launcher.plan.valuePrograms[c] = constantScalarProgram(1.0f);
    EmissionShapeRecord upward{.kind = 1, .parameters = {0.2f, 0.2f, 0.2f}};
    upward.matrix[12] = 1.5f;  // about (1.5, 4, 0)
    upward.matrix[13] = 4.0f;
    launcher.plan.velocityShape = upward;
    plan.spawners = {launcher};
    ParticleEmitterPlan launch;
    launch.flags = kEmitterRatePerUpdate | kEmitterEnabled;
    launch.initialRate = 1.0f;  // the pool of one refuses all but the first
    launch.links = {0};
    plan.emitters = {launch};
    return buildParticleBlock(plan).bytes;
}

}  // namespace z64test
