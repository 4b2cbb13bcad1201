// The sample data's effect pack index and effect packs.
#include "testing/gen/effect_pack_sample.h"

#include "testing/effect_data_writer.h"
#include "testing/effect_pack_writer.h"
#include "testing/effect_program_writer.h"
#include "testing/particle_emitter_records.h"
#include "testing/particle_frame_records.h"
#include "testing/particle_group_records.h"
#include "testing/resource_archive_writer.h"

namespace z64test {
namespace {

// The sample sprite particle: the sprite head, its UV rectangle, world position and frame state
// (lifetime and age inside it), then the seed index.
constexpr std::int32_t kSampleSeedOffset = 112;
constexpr std::uint32_t kSampleParticleBytes = 116;

// A sprite group (kind 0) of 64 particles that ages them and lets them die of age; its newborns take the template's head
// and colour, their lifetime from the spawner and their position from the birth (through the
// emitter's transform node).
ParticleGroupPlan sampleSpriteGroup() {
    ParticleGroupPlan sprite;
    sprite.flags = 1u << 5;  // updates
    sprite.poolB = 64;
    sprite.drawFlags = 1;  // dies of age
    sprite.particleSize = kSampleParticleBytes;
    sprite.fields = {{3, kSpriteAgeOffset},
                     {4, kSpriteLifetimeOffset},
                     {6, kSpritePositionOffset},
                     {57, kSampleSeedOffset}};
    sprite.frameAnimation = frameAnimationRecord(0, 0.0f, {{0.0f, 0.0f, 1.0f, 1.0f}});
    return sprite;
}

// A block of one sprite group and no emitter.
std::vector<std::uint8_t> sampleSpriteBlock() {
    return particleSystemBlock({}, [](ParticleBlockWriter& w) {
        ParticleGroupPlan sprite;
        sprite.fields = {{3, kSpriteAgeOffset}, {4, kSpriteLifetimeOffset}};
        return std::vector<std::size_t>{placeParticleGroup(w, sprite).record};
    });
}

// One sprite group fed by one spawner from one emitter with the given shape, rate and flags.
std::vector<std::uint8_t> sampleEmittingBlock(const EmissionShapeRecord& shape, float rate,
                                              std::uint32_t flags, const ProgramWords& count,
                                              bool attached) {
    ParticleBlockPlan plan;
    plan.groups = {sampleSpriteGroup()};
    // Head and frame, lifetime from the spawner, position from the birth.
    plan.commands = {std::vector<ParticleCommandPair>{{0, 0}, {5, 0}, {1, 0}}};
    ParticleSpawnerEntry spawner;
    spawner.plan.countProgram = count;
    spawner.plan.valuePrograms[1] = constantScalarProgram(1.5f);  // lifetime, seconds
    for (std::size_t c = 7; c < kSpawnerValueProgramCount; ++c)   // colour factors
        spawner.plan.valuePrograms[c] = constantScalarProgram(1.0f);
    plan.spawners = {spawner};
    ParticleEmitterPlan emitter;
    emitter.flags = kEmitterRatePerSecond | kEmitterEnabled | flags;
    emitter.initialRate = rate;
    emitter.shape = shape;
    emitter.links = {0};
    emitter.attached = attached;
    if (attached) {
        // Follows the container's first context slot: its position and rotation.
        emitter.node.node.source1Slot = 0;
        emitter.node.node.positionSource = 1;
        emitter.node.node.rotationMode = 1;
    }
    plan.emitters = {emitter};
    return buildParticleBlock(plan).bytes;
}

// Effect 000: a point that bursts ten sprites with its first emission, then emits 20 a second
// for one second. The count program reads the emitter's elapsed time (byte 8): 11 before
// 0.06 s, 1 before 1 s, then none.
std::vector<std::uint8_t> sampleBurstBlock() {
    const ExprNode count = exprScalar(
        ExprScalar::Select,
        {exprField(8), exprBlock({{exprFloat(0.06f), exprConst(11.0f)},
                                  {exprFloat(1.0f), exprConst(1.0f)}},
                                 exprConst(0.0f))});
    return sampleEmittingBlock(EmissionShapeRecord{.kind = 10}, 20.0f, 0, assembleExpr(count),
                               false);
}

// Effect 001: the side of a cylinder (radius 0.5, height 1) emitting 30 sprites a second with
// sub-frame placement, following the container's attachment.
std::vector<std::uint8_t> sampleCylinderBlock() {
    EmissionShapeRecord cylinder{.kind = 6};
    cylinder.parameters = {0.5f, -3.14159265f, 3.14159265f, 1.0f};
    return sampleEmittingBlock(cylinder, 30.0f, kEmitterSubFrame, constantScalarProgram(1.0f),
                               true);
}

}  // namespace

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> effectPackSampleFiles() {
    struct SamplePack {
        const char* path;  // under "RES:"
        const char* stem;
        std::vector<std::string> effects;
        std::vector<std::optional<std::int32_t>> numbers;
    };
    const SamplePack packs[] = {
        {"Effect/000_common.vantor.gz",
         "common",
         {"000_hit_spark", "001_dust_small", "002_heal_glow"},
         {0, 1, 2}},
        {"Effect/001_field.vantor.gz",
         "field",
         {"100_torch_fire", "101_chimney_smoke", "102_water_splash"},
         {100, 101, 102}},
    };
    std::vector<EffectIndexPack> index;
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> packFiles;
    for (const SamplePack& pack : packs) {
        index.push_back({pack.path, pack.numbers});
        EffectPackPlan plan;
        plan.effects = pack.effects;
        plan.stem = pack.stem;
        // Effect k: k + 1 containers of one particle effect (a sprite group) each, playing
        // 1 + k/2 seconds, the later containers starting a quarter second apart. The common
        // pack's first two effects emit.
        for (std::size_t k = 0; k < pack.effects.size(); ++k) {
            EffectDataPlan data;
            data.containers.resize(k + 1);
            for (std::size_t c = 0; c <= k; ++c) {
                data.containers[c].timer.startDelay = 0.25f * static_cast<float>(c);
                data.containers[c].timer.duration = 1.0f + 0.5f * static_cast<float>(k);
                data.containers[c].effects[0].block =
                    &pack == &packs[0] && k == 0   ? sampleBurstBlock()
                    : &pack == &packs[0] && k == 1 ? sampleCylinderBlock()
                                                   : sampleSpriteBlock();
            }
            plan.data.push_back(effectData(data));
        }
        packFiles.emplace_back(std::string("Data/Win32/") + pack.path,
                               resourceChunkStream(effectPack(plan)));
    }
    const std::string text = effectPackIndex(index);
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> out;
    out.emplace_back("Saves/effect/eff_pack_list.xml",
                     std::vector<std::uint8_t>(text.begin(), text.end()));
    for (auto& file : packFiles) out.push_back(std::move(file));
    return out;
}

}  // namespace z64test
