// The sample data's effect pack index and effect packs.
#include "testing/gen/effect_pack_sample.h"

#include "testing/effect_data_writer.h"
#include "testing/effect_pack_writer.h"
#include "testing/particle_group_records.h"
#include "testing/resource_archive_writer.h"

namespace z64test {
namespace {

// A particle block of one sprite group (kind 0, eight particles, no emitter yet).
std::vector<std::uint8_t> sampleSpriteBlock() {
    return particleSystemBlock({}, [](ParticleBlockWriter& w) {
        ParticleGroupPlan sprite;
        sprite.fields = {{3, kSpriteAgeOffset}, {4, kSpriteLifetimeOffset}};
        return std::vector<std::size_t>{placeParticleGroup(w, sprite).record};
    });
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
        // 1 + k/2 seconds, the later containers starting a quarter second apart.
        for (std::size_t k = 0; k < pack.effects.size(); ++k) {
            EffectDataPlan data;
            data.containers.resize(k + 1);
            for (std::size_t c = 0; c <= k; ++c) {
                data.containers[c].timer.startDelay = 0.25f * static_cast<float>(c);
                data.containers[c].timer.duration = 1.0f + 0.5f * static_cast<float>(k);
                data.containers[c].effects[0].block = sampleSpriteBlock();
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
