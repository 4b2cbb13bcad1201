// Writer of nested particle groups and the sample fireworks block.
#include "testing/particle_nested_records.h"

#include <algorithm>
#include <cstring>

#include "testing/particle_chain_records.h"
#include "testing/particle_emitter_records.h"
#include "testing/particle_frame_records.h"
#include "testing/particle_motion_records.h"
#include "testing/particle_operator_records.h"

namespace z64test {
namespace {

// Rate slots: 12 bytes (initial rate, rate, carry).
constexpr std::uint32_t kNestedWriterSlotBytes = 12;

std::uint32_t nestedWriterBits(float f) {
    std::uint32_t v;
    std::memcpy(&v, &f, sizeof v);
    return v;
}

// The lists behind the record: children, spawners, emitters, forces; then counts and links.
void placeNestedLists(ParticleBlockWriter& w, std::size_t r, const NestedGroupPlan& plan) {
    PlacedNestedLists local;
    PlacedNestedLists& out = plan.placed != nullptr ? *plan.placed : local;
    out = PlacedNestedLists{};
    out.record = r;

    for (const ParticleGroupPlan& child : plan.children)
        out.children.push_back(placeParticleGroup(w, child).record);
    std::size_t childTable = 0;
    const std::size_t entries = std::max(
        plan.children.size(),
        plan.childEntriesToSelf.empty()
            ? std::size_t{0}
            : *std::max_element(plan.childEntriesToSelf.begin(), plan.childEntriesToSelf.end()) +
                  1);
    if (entries != 0) {
        childTable = w.reserve(4 * entries);
        for (std::size_t i = 0; i < out.children.size(); ++i)
            w.link(childTable + 4 * i, out.children[i]);
        for (const std::size_t i : plan.childEntriesToSelf) w.link(childTable + 4 * i, r);
        for (const auto& [i, raw] : plan.childEntries) {
            if (i < entries) w.putWord(childTable + 4 * i, static_cast<std::uint32_t>(raw));
        }
    }

    std::vector<std::size_t> spawners;
    for (const NestedSpawnerEntry& s : plan.spawners) {
        const std::size_t target = s.child < out.children.size() ? out.children[s.child] : r;
        out.spawners.push_back(placeParticleSpawner(w, s.plan, target));
        spawners.push_back(out.spawners.back().record);
    }
    std::size_t spawnerTable = 0;
    if (!spawners.empty()) {
        spawnerTable = w.reserve(4 * spawners.size());
        for (std::size_t i = 0; i < spawners.size(); ++i) w.link(spawnerTable + 4 * i, spawners[i]);
    }
    const std::size_t emitterTable =
        placeNestedEmitterTable(w, plan.emitters, spawners, r, &out.emitters);
    const std::size_t forceTable = placeRecordTable(w, plan.forces, &out.forces);
    if (!plan.textureAnimation.empty()) out.textureAnimation = w.place(plan.textureAnimation);

    const std::size_t counts[4] = {plan.emitters.size(), plan.spawners.size(), entries,
                                   plan.forces.size()};
    const std::size_t tables[4] = {emitterTable, spawnerTable, childTable, forceTable};
    for (std::size_t k = 0; k < 4; ++k) {
        w.putWord(r + kNestedGroupCountsAt + 4 * k,
                  plan.counts[k].value_or(static_cast<std::uint32_t>(counts[k])));
        if (plan.tableLinks[k]) {
            w.putWord(r + kNestedGroupTablesAt + 4 * k,
                      static_cast<std::uint32_t>(*plan.tableLinks[k]));
        } else if (tables[k] != 0) {
            w.link(r + kNestedGroupTablesAt + 4 * k, tables[k]);
        }
    }
    if (plan.kind == 8) {
        if (plan.textureAnimationLink) {
            w.putWord(r + kNestedGroupTextureAnimationAt,
                      static_cast<std::uint32_t>(*plan.textureAnimationLink));
        } else if (out.textureAnimation != 0) {
            w.link(r + kNestedGroupTextureAnimationAt, out.textureAnimation);
        }
    }
}

}  // namespace

ParticleGroupPlan nestedGroupPlan(const NestedGroupPlan& plan) {
    ParticleGroupPlan group = plan.group;
    group.kind = plan.kind;
    const std::uint32_t least =
        plan.kind == 8
            ? kNested8LeastParticleBytes
            : kNested3LeastParticleBytes +
                  kNestedWriterSlotBytes * static_cast<std::uint32_t>(plan.emitters.size());
    group.particleSize = std::max(group.particleSize, least);
    // The template's rate slots.
    if (plan.kind == 8) {
        if (!plan.slotRates.empty()) {
            group.templateWords.emplace_back(kNested8SlotAt, nestedWriterBits(plan.slotRates[0]));
            group.templateWords.emplace_back(kNested8SlotAt + 4,
                                             nestedWriterBits(plan.slotRates[0]));
        }
    } else {
        group.templateWords.emplace_back(kNested3SlotCountAt,
                                         static_cast<std::uint32_t>(plan.slotRates.size()));
        for (std::size_t i = 0; i < plan.slotRates.size(); ++i) {
            const auto at =
                static_cast<std::uint32_t>(kNested3SlotsAt + kNestedWriterSlotBytes * i);
            group.templateWords.emplace_back(at, nestedWriterBits(plan.slotRates[i]));
            group.templateWords.emplace_back(at + 4, nestedWriterBits(plan.slotRates[i]));
        }
    }
    group.placeKindRecords = [plan](ParticleBlockWriter& w, std::size_t record) {
        placeNestedLists(w, record, plan);
    };
    return group;
}

namespace {

// The fireworks' kind-3 rocket: the nested layout, then its velocity and mass.
constexpr std::int32_t kRocketVelocity = 344;
constexpr std::int32_t kRocketMass = 360;
constexpr std::uint32_t kRocketBytes = 364;
// The spark (kind 0): the sprite layout (UV 64, position 80, frame state 96 with its lifetime
// and age), then the velocity, mass, alpha float, the seed index and the rocket's source.
constexpr std::int32_t kSparkVelocity = 112;
constexpr std::int32_t kSparkMass = 128;
constexpr std::int32_t kSparkAlpha = 132;
constexpr std::int32_t kSparkSeed = 136;
constexpr std::int32_t kSparkSource = 144;  // pointer
constexpr std::uint32_t kSparkBytes = 152;
constexpr std::int32_t kSparkAlphaByte = 51;  // of the colour at 48

ProgramWords fireworksConstant(float v) { return constantScalarProgram(v); }

// The draw header's width and height (its bytes 20 and 24).
constexpr std::int32_t kSparkWidth = 52;
constexpr std::int32_t kSparkHeight = 56;
constexpr std::int32_t kCometWidth = 52;

ParticleGroupPlan fireworksSparks() {
    ParticleGroupPlan spark;
    spark.flags = 1u << 5 | 1u << 17;  // updates; template sizes as they are
    spark.poolA = 4;
    spark.poolB = 64;
    spark.drawFlags = 1 | 2;  // die of age and when transparent
    spark.particleSize = kSparkBytes;
    spark.fields = {
        {3, kSpriteAgeOffset},      {4, kSpriteLifetimeOffset}, {6, kSpritePositionOffset},
        {9, kSpritePositionOffset}, {10, kSparkVelocity},       {27, kSparkSource},
        {28, kSparkMass},           {39, kSparkAlpha},          {57, kSparkSeed},
        {33, kSparkWidth},          {34, kSparkHeight}};
    spark.drawHeader.kind = 0;  // a camera-facing sprite
    spark.drawHeader.renderType = 0;
    spark.drawHeader.textureSlot = 0;  // the round sprite
    spark.drawHeader.colour = 0xFFFFC040u;
    spark.drawHeader.size = 0.3f;
    spark.drawHeader.height = 0.3f;
    spark.frameAnimation = frameAnimationRecord(0, 0.0f, {{0.0f, 0.0f, 1.0f, 1.0f}});
    // Alpha from 1 to 0 over the life, written into the colour's alpha byte.
    OperatorRecord fade = curveOperator(1, kSparkAlpha, kSpriteAgeOffset, 1.0f, -1.0f, 1.0f);
    fade.life = kSpriteLifetimeOffset;
    spark.modifiers = {operatorRecord(nestedOperator(8, kSparkAlphaByte, fade))};
    AccelerationTermPlan gravity;
    gravity.kind = 0;
    gravity.values[1] = -4.0f;
    spark.motion = physicsMotionRecord({accelerationTermRecord(gravity)});
    // Head, frame and colour; lifetime and mass; at the rocket, moving in its frame, linked to
    // it.
    spark.commandList =
        particleCommandList({{0, 0}, {5, 0}, {5, 1}, {1, 0}, {2, 0}, {4, 0}, {6, 2}});
    return spark;
}

NestedGroupPlan fireworksRockets() {
    NestedGroupPlan rockets;
    rockets.kind = 3;
    ParticleGroupPlan& g = rockets.group;
    g.flags = 1u << 5;
    g.poolB = 8;
    g.drawFlags = 1;  // die of age
    g.particleSize = kRocketBytes;
    g.fields = {{3, kNested3AgeAt},      {4, kNested3LifetimeAt}, {5, kNested3WorldAt},
                {9, kNested3PositionAt}, {10, kRocketVelocity},   {28, kRocketMass}};
    AccelerationTermPlan gravity;
    gravity.kind = 0;
    gravity.values[1] = -3.0f;
    g.motion = physicsMotionRecord({accelerationTermRecord(gravity)});
    // Its source and slots; placed from the birth; lifetime, mass and velocity.
    g.commandList = particleCommandList({{0, 2}, {1, 8}, {5, 0}, {5, 1}, {2, 0}});
    rockets.slotRates = {40.0f};
    rockets.children = {fireworksSparks()};
    NestedSpawnerEntry sparkSpawner;
    sparkSpawner.child = 0;
    sparkSpawner.plan.valuePrograms[0] = fireworksConstant(1.0f);  // mass
    sparkSpawner.plan.valuePrograms[1] = fireworksConstant(0.8f);  // lifetime
    for (std::size_t c = 7; c < kSpawnerValueProgramCount; ++c)    // colour factors
        sparkSpawner.plan.valuePrograms[c] = fireworksConstant(1.0f);
    sparkSpawner.plan.velocityShape = EmissionShapeRecord{.kind = 3, .parameters = {1.2f}};
    rockets.spawners = {sparkSpawner};
    NestedEmitterPlan spray;
    spray.flags = kNestedEmitterRatePerSecond;
    spray.rateSlot = 0;
    spray.generators = {0};
    rockets.emitters = {spray};
    return rockets;
}

// The kind-8 comet: the nested layout, then its velocity and mass.
constexpr std::int32_t kCometVelocity = 384;
constexpr std::int32_t kCometMass = 400;
constexpr std::uint32_t kCometBytes = 404;
// The comet's tail links (kind 9): the chain layout, then the age and lifetime in the draw
// record's free words, the seed index and the comet's source.
constexpr std::int32_t kCometTailAge = 80;
constexpr std::int32_t kCometTailLifetime = 84;
constexpr std::int32_t kCometTailSeed = 212;
constexpr std::int32_t kCometTailSource = 224;  // pointer
constexpr std::uint32_t kCometTailBytes = 232;
constexpr std::uint32_t kCometSizeFree = 1u << 17;

// Twenty links a second that stay where they fall from the comet and live half a second: a
// camera-facing chain (mode 0) from the comet's head along its path.
ParticleGroupPlan fireworksCometTail() {
    ChainGroupPlan tail;
    ParticleGroupPlan& g = tail.group;
    g.flags = 1u << 5 | kCometSizeFree;
    g.poolB = 16;
    g.drawFlags = 1;  // die of age
    g.particleSize = kCometTailBytes;
    g.fields = {{3, kCometTailAge},     {4, kCometTailLifetime}, {6, kChainPositionAt},
                {27, kCometTailSource}, {33, kChainWidthAt},     {57, kCometTailSeed}};
    g.templateWords = {{kChainColourAt, 0xFFFFE0A0u}, {kChainWidthAt, nestedWriterBits(1.0f)}};
    // Head, colour and mode; lifetime; at the comet; linked to it; the head; the width factor.
    g.commandList = particleCommandList({{0, 8}, {5, 0}, {1, 0}, {4, 0}, {16, 2}, {6, 1}});
    tail.mode = 0;
    tail.limitAcross = 2;
    tail.limitAlong = 2;
    tail.frameAnimation = frameAnimationRecord(0, 0.0f, {{0.0f, 0.0f, 1.0f, 1.0f}});
    return chainGroupPlan(tail);
}

// One comet at a time (a pool of one): it arcs over under gravity for two seconds, its draw
// header giving its tail's look and width.
NestedGroupPlan fireworksComet() {
    NestedGroupPlan comet;
    comet.kind = 8;
    ParticleGroupPlan& g = comet.group;
    g.flags = 1u << 5 | kCometSizeFree;
    g.poolA = 1;
    g.poolB = 1;
    g.drawFlags = 1;  // die of age
    g.particleSize = kCometBytes;
    g.fields = {{3, kNested8AgeAt},      {4, kNested8LifetimeAt}, {5, kNested8WorldAt},
                {9, kNested8PositionAt}, {10, kCometVelocity},    {28, kCometMass},
                {33, kCometWidth}};
    g.drawHeader.kind = 0;
    g.drawHeader.renderType = 0;
    g.drawHeader.textureSlot = 0;  // the round sprite
    g.drawHeader.colour = 0xFFFFE0A0u;
    g.drawHeader.size = 0.2f;  // the tail's base width
    g.drawHeader.height = 0.2f;
    AccelerationTermPlan gravity;
    gravity.kind = 0;
    gravity.values[1] = -3.0f;
    g.motion = physicsMotionRecord({accelerationTermRecord(gravity)});
    // Its source, slot and frame; placed from the birth; lifetime, mass and velocity.
    g.commandList = particleCommandList({{0, 7}, {1, 8}, {5, 0}, {5, 1}, {2, 0}, {6, 1}});
    comet.textureAnimation = frameAnimationRecord(0, 0.0f, {{0.0f, 0.0f, 1.0f, 1.0f}});
    comet.slotRates = {20.0f};
    comet.children = {fireworksCometTail()};
    NestedSpawnerEntry links;
    links.child = 0;
    links.plan.valuePrograms[1] = fireworksConstant(0.5f);       // lifetime
    for (std::size_t c = 7; c < kSpawnerValueProgramCount; ++c)  // colour factors
        links.plan.valuePrograms[c] = fireworksConstant(1.0f);
    comet.spawners = {links};
    NestedEmitterPlan drop;
    drop.flags = kNestedEmitterRatePerSecond | kNestedEmitterKind8Owner;
    drop.generators = {0};
    comet.emitters = {drop};
    return comet;
}

}  // namespace

std::vector<std::uint8_t> sampleFireworksBlock() {
    ParticleBlockPlan plan;
    plan.groups = {nestedGroupPlan(fireworksRockets()), nestedGroupPlan(fireworksComet())};
    ParticleSpawnerEntry launcher;
    launcher.group = 0;
    launcher.plan.valuePrograms[0] = fireworksConstant(1.0f);  // mass
    launcher.plan.valuePrograms[1] = fireworksConstant(1.2f);  // lifetime
    for (std::size_t c = 7; c < kSpawnerValueProgramCount; ++c)  // colour factors
        launcher.plan.valuePrograms[c] = fireworksConstant(1.0f);
    EmissionShapeRecord upward{.kind = 1, .parameters = {0.8f, 0.6f, 0.8f}};
    upward.matrix[13] = 5.0f;  // about (0, 5, 0)
    launcher.plan.velocityShape = upward;
    ParticleSpawnerEntry cometLauncher = launcher;
    cometLauncher.group = 1;
    cometLauncher.plan.valuePrograms[1] = fireworksConstant(2.0f);  // lifetime
    EmissionShapeRecord over{.kind = 1, .parameters = {0.2f, 0.2f, 0.2f}};
    over.matrix[12] = 2.0f;  // about (2, 4, 0)
    over.matrix[13] = 4.0f;
    cometLauncher.plan.velocityShape = over;
    plan.spawners = {launcher, cometLauncher};
    ParticleEmitterPlan launch;
    launch.initialRate = 2.0f;
    launch.links = {0, 1};  // the comet's pool of one refuses while a comet flies
    plan.emitters = {launch};
    return buildParticleBlock(plan).bytes;
}

}  // namespace z64test
