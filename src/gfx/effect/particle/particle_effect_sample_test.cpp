// The sample data's effect packs: every container of every effect loads through the resource
// service, and each of its particle effects passes the block check with its sprite group; the
// groups' templates draw with their render types from the packs' texture set; the common pack's
// first effect bursts and then emits its sprites; the field pack's marker glows keep glowing,
// and its aura, weather and splash sprites keep emitting where they should.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "gfx/device/device_resources.h"
#include "gfx/device/formats.h"
#include "gfx/effect/effect_container.h"
#include "gfx/effect/effect_data.h"
#include "gfx/effect/effect_loader_test_support.h"
#include "gfx/effect/particle/effect_draw_record.h"
#include "gfx/effect/particle/frame_animation.h"
#include "gfx/effect/particle/particle_block_check.h"
#include "gfx/effect/particle/particle_effect.h"
#include "gfx/effect/particle/particle_group.h"
#include "gfx/effect/particle/particle_pool.h"
#include "gfx/effect/particle/particle_test_support.h"
#include "system/files/resource_objects.h"
#include "system/files/resource_requests.h"
#include "testing/effect_random_reset.h"
#include "testing/failing_allocator.h"
#include "testing/known_answer.h"

namespace mgfx {
namespace particle_effect_sample_test {

class ParticleEffectSampleTest : public testing::EffectLoaderTest {};

TEST_F(ParticleEffectSampleTest, EverySampleContainerCreatesCheckedParticleEffects) {
    // Per effect: its containers, the kinds of its block's own groups and its emitters. The
    // field pack's effect k holds k + 1 containers of one sprite group.
    struct Effect {
        std::uint32_t containers;
        std::vector<std::uint32_t> kinds;
        std::uint32_t emitters;
    };
    struct Pack {
        const char* path;
        std::vector<Effect> effects;
    };
    const Pack packs[] = {
        {"Effect/000_common.vantor.gz",
         {{1, {0}, 1},        // the burst
          {2, {0}, 1},        // the dust
          {1, {4, 5, 6}, 1},  // the trails
          {1, {7}, 1},        // the mesh debris
          {1, {3, 8}, 1},     // the fireworks: rockets and a comet
          {1, {8}, 1},        // the chain's head
          {1, {2}, 1},        // the spinning quads
          {3, {0}, 0}}},      // the heal glow
        {"Effect/001_field.vantor.gz",
         {{1, {0}, 0},
          {2, {0}, 0},
          {3, {0}, 0},
          // the marker glows 628, 645, 661, 662, 667, 759 and 761
          {1, {0}, 1},
          {1, {0}, 1},
          {1, {0}, 1},
          {1, {0}, 1},
          {1, {0}, 1},
          {1, {0}, 1},
          {1, {0}, 1},
          // the aura's 663 and 664, the weather's 684 and 685, the rain splash 686
          {1, {0}, 1},
          {1, {0}, 1},
          {1, {0}, 1},
          {1, {0}, 1},
          {1, {0}, 1}}}};
    for (const Pack& p : packs) {
        SCOPED_TRACE(p.path);
        writeResource(p.path,
                      z64test::readKnownAnswer(std::string("sample-data/Data/Win32/") + p.path));
        vantor::VNResourceHandle* pack = vantor::requestEffectPack(p.path, 1);
        ASSERT_NE(pack, nullptr);
        ASSERT_EQ(pack->wait(), vantor::RESOURCE_LOADED);
        ASSERT_GE(pack->subHandles().size(), p.effects.size());
        for (std::uint32_t k = 0; k < p.effects.size(); ++k) {
            SCOPED_TRACE(k);
            const Effect& want = p.effects[k];
            const auto* data = dynamic_cast<const CEffectData*>(pack->subHandles()[k]->get());
            ASSERT_NE(data, nullptr);
            ASSERT_EQ(data->getContainerCount(), want.containers);
            for (std::uint32_t c = 0; c < data->getContainerCount(); ++c) {
                z64test::FailingAllocator allocator;
                {
                    CEffectContainer container;
                    ASSERT_NE(
                        container.loadFromMemory(data->getContainerRecord(c), &allocator, nullptr),
                        nullptr);
                    ASSERT_EQ(container.getEffectCount(), 1u);
                    auto* effect = dynamic_cast<CParticleEffect*>(container.getEffect(0));
                    ASSERT_NE(effect, nullptr);
                    // The kind block in the image, behind the container's and effect's heads.
                    const std::uint8_t* kindBlock = data->getContainerRecord(c) +
                                                    CEffectContainer::kRecordHeadBytes +
                                                    kEffectRecordHeadBytes;
                    const auto left = static_cast<std::size_t>(data->getImage() +
                                                               data->getTotalSize() - kindBlock);
                    EXPECT_TRUE(checkParticleSystemBlock(kindBlock, left));
                    EXPECT_EQ(std::memcmp(kindBlock, effect->block(), 4), 0);  // its size word
                    ASSERT_EQ(effect->groupCount(), want.kinds.size());
                    for (std::uint32_t g = 0; g < want.kinds.size(); ++g)
                        EXPECT_EQ(effect->group(g)->kind(), want.kinds[g]) << g;
                    std::int32_t live = 0, capacity = 0;
                    effect->countParticles(&live, &capacity);
                    EXPECT_EQ(live, 0);
                    EXPECT_GT(capacity, 0);
                    // An emitter is active until its first update.
                    EXPECT_EQ(effect->emitterCount(), want.emitters);
                    EXPECT_EQ(effect->isActive(), want.emitters != 0);
                }
                EXPECT_EQ(allocator.live(), 0);
            }
        }
        EXPECT_EQ(pack->release(), 0);
    }
}

// Between them the effects draw with render types 0, 2, 3, 6, 7 and 8 on layers 0 and 6, from
// the two textures of their pack's set: slot 0 the 64 x 64 round sprite, slot 1 the 128 x 64
// sheet of four by two frames, which the common pack's second effect steps through in order
// (left to right, then the next row, as the batcher's frame cross-fade steps).
TEST_F(ParticleEffectSampleTest, SampleTemplatesDrawWithTheirRenderTypesFromThePackTextures) {
    struct Draw {
        std::uint32_t effect;  // in the pack
        std::uint16_t kind, renderType, layer, slot;
        bool sheetFrames;
    };
    struct Pack {
        const char* path;
        std::uint32_t effects;
        std::vector<Draw> draws;  // the sprite and quad effects
    };
    const Pack packs[] = {{"Effect/000_common.vantor.gz",
                           8,
                           {{0, DRAW_KIND_SPRITE, 0, 0, 0, false},
                            {1, DRAW_KIND_SPRITE, 2, 0, 1, true},
                            {7, DRAW_KIND_SPRITE, 3, 0, 0, false},
                            {6, DRAW_KIND_QUAD, 6, kEffectOpaqueLayer, 1, false}}},
                          {"Effect/001_field.vantor.gz",
                           15,
                           {{0, DRAW_KIND_SPRITE, 7, 0, 0, false},
                            {1, DRAW_KIND_SPRITE, 8, 0, 0, false},
                            {2, DRAW_KIND_SPRITE, 0, 0, 0, false}}}};
    for (const Pack& p : packs) {
        SCOPED_TRACE(p.path);
        writeResource(p.path,
                      z64test::readKnownAnswer(std::string("sample-data/Data/Win32/") + p.path));
        vantor::VNResourceHandle* pack = vantor::requestEffectPack(p.path, 1);
        ASSERT_NE(pack, nullptr);
        ASSERT_EQ(pack->wait(), vantor::RESOURCE_LOADED);
        ASSERT_GT(pack->subHandles().size(), p.effects);

        // The entry behind the effects: the texture set.
        const auto* set =
            dynamic_cast<const CDX9TexContext*>(pack->subHandles()[p.effects]->get());
        ASSERT_NE(set, nullptr);
        ASSERT_EQ(set->m_count, 2u);
        const std::uint16_t sizes[2][2] = {{64, 64}, {128, 64}};
        for (std::uint32_t slot = 0; slot < 2; ++slot) {
            const S_DX9_GD_TEXTURE& t = *set->m_textures[slot];
            EXPECT_NE(t.texture, nullptr) << slot;
            EXPECT_EQ(t.width, sizes[slot][0]) << slot;
            EXPECT_EQ(t.height, sizes[slot][1]) << slot;
            EXPECT_EQ(t.formatCode(), FORMAT_A8R8G8B8) << slot;
            EXPECT_EQ(t.kind(), 0u) << slot;
        }

        for (std::uint32_t k = 0; k < p.draws.size(); ++k) {
            SCOPED_TRACE(k);
            const Draw& want = p.draws[k];
            const auto* data =
                dynamic_cast<const CEffectData*>(pack->subHandles()[want.effect]->get());
            ASSERT_NE(data, nullptr);
            z64test::FailingAllocator allocator;
            {
                CEffectContainer container;
                ASSERT_NE(
                    container.loadFromMemory(data->getContainerRecord(0), &allocator, nullptr),
                    nullptr);
                auto* effect = dynamic_cast<CParticleEffect*>(container.getEffect(0));
                ASSERT_NE(effect, nullptr);
                ASSERT_EQ(effect->groupCount(), 1u);
                CParticleGroup* group = effect->group(0);
                ASSERT_NE(group->renderDescription(), nullptr);
                const std::uint8_t* header = group->renderDescription() + 32;
                EXPECT_EQ(drawRecordU16(header, DRAW_KIND), want.kind);
                EXPECT_EQ(drawRecordU16(header, DRAW_MATERIAL), want.renderType);
                EXPECT_NE(techniqueOfRenderType(want.renderType), kNoTechnique);
                EXPECT_EQ(drawRecordU16(header, DRAW_LAYER), want.layer);
                EXPECT_EQ(drawRecordU16(header, DRAW_TEXTURE), want.slot);
                // Square, a fifth of a unit to one unit across.
                const float width = drawRecordFloat(header, DRAW_WIDTH);
                EXPECT_EQ(drawRecordFloat(header, DRAW_HEIGHT), width);
                EXPECT_GE(width, 0.2f);
                EXPECT_LE(width, 1.0f);

                const auto* animation = reinterpret_cast<const S_FRAME_ANIMATION*>(
                    group->resolve(CParticleGroup::FRAME_ANIMATION));
                if (want.sheetFrames) {
                    ASSERT_NE(animation, nullptr);
                    EXPECT_EQ(animation->kind, FRAME_ANIMATION_LOOP_LIFE);
                    EXPECT_EQ(animation->speed, 8.0f);  // all eight over a life
                    ASSERT_EQ(animation->frameCount, 8u);
                    for (std::uint32_t f = 0; f < 8; ++f) {
                        const float u = 0.25f * static_cast<float>(f % 4);
                        const float v = 0.5f * static_cast<float>(f / 4);
                        const float* r = animation->rect(f);
                        EXPECT_EQ(r[0], u) << f;
                        EXPECT_EQ(r[1], v) << f;
                        EXPECT_EQ(r[2], u + 0.25f) << f;
                        EXPECT_EQ(r[3], v + 0.5f) << f;
                    }
                } else if (want.slot == 1) {
                    // A fixed frame of the sheet: one cell.
                    ASSERT_NE(animation, nullptr);
                    const float* r = animation->rect(0);
                    EXPECT_EQ(r[2] - r[0], 0.25f);
                    EXPECT_EQ(r[3] - r[1], 0.5f);
                }
            }
            EXPECT_EQ(allocator.live(), 0);
        }
        EXPECT_EQ(pack->release(), 0);
    }
}

TEST_F(ParticleEffectSampleTest, TheBurstEffectEmitsItsBurstAndTwentySpritesInOneSecond) {
    const std::string path = "Effect/000_common.vantor.gz";
    const std::string file = "sample-data/Data/Win32/" + path;
    writeResource(path.c_str(), z64test::readKnownAnswer(file));
    vantor::VNResourceHandle* pack = vantor::requestEffectPack(path.c_str(), 1);
    ASSERT_NE(pack, nullptr);
    ASSERT_EQ(pack->wait(), vantor::RESOURCE_LOADED);
    const auto* data = dynamic_cast<const CEffectData*>(pack->subHandles()[0]->get());
    ASSERT_NE(data, nullptr);
    z64test::FailingAllocator allocator;
    {
        CEffectContainer container;
        ASSERT_NE(container.loadFromMemory(data->getContainerRecord(0), &allocator, nullptr),
                  nullptr);
        auto* effect = dynamic_cast<CParticleEffect*>(container.getEffect(0));
        ASSERT_NE(effect, nullptr);
        const auto liveAfter = [&](int steps) {
            for (int step = 0; step < steps; ++step) effect->advance(1.0f / 60.0f);
            std::int32_t live = 0, capacity = 0;
            effect->countParticles(&live, &capacity);
            return live;
        };
        // Ten with the first emission, then 20 a second (one fewer when the carry falls short).
        const std::int32_t first = liveAfter(60);
        EXPECT_GE(first, 29);
        EXPECT_LE(first, 30);
        EXPECT_TRUE(effect->isActive());
        // Past one second the count program gives nothing; two seconds later every sprite
        // (1.5 s) has died.
        EXPECT_EQ(liveAfter(120), 0);
    }
    EXPECT_EQ(allocator.live(), 0);
    EXPECT_EQ(pack->release(), 0);
}

// The field pack's marker glows (after its three own effects, in number order): each keeps a
// few sprites of its own size and colour alive for as long as it runs, in centimetres as the
// field places them, and never stops by itself.
TEST_F(ParticleEffectSampleTest, TheFieldPacksMarkerGlowsKeepGlowingWithLooksOfTheirOwn) {
    const std::string path = "Effect/001_field.vantor.gz";
    writeResource(path.c_str(), z64test::readKnownAnswer("sample-data/Data/Win32/" + path));
    vantor::VNResourceHandle* pack = vantor::requestEffectPack(path.c_str(), 1);
    ASSERT_NE(pack, nullptr);
    ASSERT_EQ(pack->wait(), vantor::RESOURCE_LOADED);
    const char* const kNumbers[] = {"628", "645", "661", "662", "667", "759", "761"};
    constexpr std::uint32_t kFirst = 3;
    ASSERT_GT(pack->subHandles().size(), kFirst + std::size(kNumbers));
    std::vector<std::pair<float, std::uint32_t>> looks;
    for (std::uint32_t k = 0; k < std::size(kNumbers); ++k) {
        SCOPED_TRACE(kNumbers[k]);
        const vantor::VNResourceHandle* entry = pack->subHandles()[kFirst + k];
        EXPECT_EQ(entry->name().rfind(kNumbers[k], 0), 0u) << entry->name();
        const auto* data = dynamic_cast<const CEffectData*>(entry->get());
        ASSERT_NE(data, nullptr);
        z64test::FailingAllocator allocator;
        {
            CEffectContainer container;
            ASSERT_NE(container.loadFromMemory(data->getContainerRecord(0), &allocator, nullptr),
                      nullptr);
            auto* effect = dynamic_cast<CParticleEffect*>(container.getEffect(0));
            ASSERT_NE(effect, nullptr);
            ASSERT_EQ(effect->groupCount(), 1u);
            const std::uint8_t* header = effect->group(0)->renderDescription() + 32;
            const float size = drawRecordFloat(header, DRAW_WIDTH);
            EXPECT_GE(size, 20.0f);
            EXPECT_LE(size, 100.0f);
            looks.emplace_back(size, drawRecordU32(header, DRAW_COLOUR));
            // Alive after ten seconds, never more than its pool.
            std::int32_t live = 0, capacity = 0;
            for (int second = 1; second <= 10; ++second) {
                for (int step = 0; step < 60; ++step) effect->advance(1.0f / 60.0f);
                effect->countParticles(&live, &capacity);
                EXPECT_GT(live, 0) << second;
                EXPECT_LE(live, capacity);
            }
            EXPECT_TRUE(effect->isActive());
        }
        EXPECT_EQ(allocator.live(), 0);
    }
    for (std::size_t a = 0; a < looks.size(); ++a)
        for (std::size_t b = a + 1; b < looks.size(); ++b)
            EXPECT_NE(looks[a], looks[b]) << kNumbers[a] << " and " << kNumbers[b];
    EXPECT_EQ(pack->release(), 0);
}

// The field pack's sprite effects after the marker glows, in number order: the aura's two, the
// rain and the storm (which fall through a 24 m square from 4 to 8 m above the effect, the
// storm's faster), and the rain's ground splash (which leaps up from a 3 m patch and falls
// back). Each keeps emitting, and each looks its own.
TEST_F(ParticleEffectSampleTest, TheFieldPacksAuraWeatherAndSplashKeepEmittingWhereTheyShould) {
    const std::string path = "Effect/001_field.vantor.gz";
    writeResource(path.c_str(), z64test::readKnownAnswer("sample-data/Data/Win32/" + path));
    vantor::VNResourceHandle* pack = vantor::requestEffectPack(path.c_str(), 1);
    ASSERT_NE(pack, nullptr);
    ASSERT_EQ(pack->wait(), vantor::RESOURCE_LOADED);
    z64test::resetEffectRandom(7);
    // Where the live sprites are after two seconds (centimetres about the effect), or no bound:
    // the splash's drops leap at most 12.5 cm and fall back at most 44 cm in their 0.45 s.
    struct Sprite {
        const char* number;
        bool falls;
        float halfWidth, top, bottom;
    };
    const Sprite kSprites[] = {{"663", false, 0.0f, 0.0f, 0.0f},
                               {"664", false, 0.0f, 0.0f, 0.0f},
                               {"684", true, 1250.0f, 800.0f, -1500.0f},
                               {"685", true, 1250.0f, 800.0f, -1500.0f},
                               {"686", false, 250.0f, 30.0f, -60.0f}};
    constexpr std::uint32_t kFirst = 10;
    ASSERT_GT(pack->subHandles().size(), kFirst + std::size(kSprites));
    std::vector<std::pair<float, std::uint32_t>> looks;
    std::vector<float> fall;  // the fastest downward speed of each
    for (std::uint32_t k = 0; k < std::size(kSprites); ++k) {
        const Sprite& want = kSprites[k];
        SCOPED_TRACE(want.number);
        const vantor::VNResourceHandle* entry = pack->subHandles()[kFirst + k];
        EXPECT_EQ(entry->name().rfind(want.number, 0), 0u) << entry->name();
        const auto* data = dynamic_cast<const CEffectData*>(entry->get());
        ASSERT_NE(data, nullptr);
        z64test::FailingAllocator allocator;
        {
            CEffectContainer container;
            ASSERT_NE(container.loadFromMemory(data->getContainerRecord(0), &allocator, nullptr),
                      nullptr);
            auto* effect = dynamic_cast<CParticleEffect*>(container.getEffect(0));
            ASSERT_NE(effect, nullptr);
            ASSERT_EQ(effect->groupCount(), 1u);
            CParticleGroup* group = effect->group(0);
            const std::uint8_t* header = group->renderDescription() + 32;
            looks.emplace_back(drawRecordFloat(header, DRAW_WIDTH),
                               drawRecordU32(header, DRAW_COLOUR));
            for (int step = 0; step < 120; ++step) effect->advance(1.0f / 60.0f);
            std::int32_t live = 0, capacity = 0;
            effect->countParticles(&live, &capacity);
            EXPECT_GT(live, 0);
            EXPECT_LE(live, capacity);
            EXPECT_TRUE(effect->isActive());
            float low = 1e9f, fastest = 0.0f;
            const std::int32_t at = group->fieldOffset(9);         // the moving position
            const std::int32_t velocity = group->fieldOffset(10);  // and its velocity
            ASSERT_GE(at, 0);
            ASSERT_GE(velocity, 0);
            for (const std::uint8_t* particle : liveParticlesOf(group)) {
                float p[3], v[3];
                std::memcpy(p, particle + at, sizeof p);
                std::memcpy(v, particle + velocity, sizeof v);
                low = std::min(low, p[1]);
                fastest = std::min(fastest, v[1]);
                if (want.halfWidth <= 0.0f) continue;
                EXPECT_LE(std::fabs(p[0]), want.halfWidth);
                EXPECT_LE(std::fabs(p[2]), want.halfWidth);
                EXPECT_LE(p[1], want.top);
                EXPECT_GE(p[1], want.bottom);
            }
            // The weather's drops have fallen well below where they start.
            if (want.falls) {
                EXPECT_LT(low, 0.0f);
            }
            fall.push_back(fastest);
        }
        EXPECT_EQ(allocator.live(), 0);
    }
    // The storm's drops fall faster than the rain's.
    EXPECT_LT(fall[3], fall[2]);
    for (std::size_t a = 0; a < looks.size(); ++a)
        for (std::size_t b = a + 1; b < looks.size(); ++b)
            EXPECT_NE(looks[a], looks[b]) << kSprites[a].number << " and " << kSprites[b].number;
    EXPECT_EQ(pack->release(), 0);
}

// The common pack's effects that move their particles, by index in the pack.
constexpr std::uint32_t kSampleBurst = 0, kSampleCylinder = 1, kSampleSpin = 3;
constexpr int kSampleFrames = 600;
constexpr const char* kSampleDigestChild = "Z64_SAMPLE_DIGEST_CHILD";

// FNV-1a over the bytes of every live particle record that are not pointers (the pool's links
// and the emitter's node), group by group in list order.
std::uint64_t sampleDigestOf(CParticleEffect* effect, std::uint64_t h) {
    for (std::uint32_t i = 0; i < effect->groupCount(); ++i) {
        CParticleGroup* g = effect->group(i);
        const std::int32_t node = g->fieldOffset(PARTICLE_FIELD_SOURCE);
        for (const std::uint8_t* p : liveParticlesOf(g)) {
            for (std::uint32_t b = kParticleRecordHeaderSize; b < g->particleSize(); ++b) {
                if (node >= 0 && b >= static_cast<std::uint32_t>(node) &&
                    b < static_cast<std::uint32_t>(node) + sizeof(void*))
                    continue;
                h = (h ^ p[b]) * 1099511628211ull;
            }
        }
    }
    return h;
}

struct SampleRun {
    std::uint64_t digest = 1469598103934665603ull;
    std::int32_t mostLive = 0;
    std::int32_t liveAtEnd = 0;
};

class ParticleEffectSampleRunTest : public testing::EffectLoaderTest {
protected:
    // Steps the common pack's effect 'index' for kSampleFrames frames of 1/60 s from seed 7;
    // 'each' sees the effect after every step.
    template <class Each>
    SampleRun run(std::uint32_t index, Each each) {
        SampleRun out;
        const std::string path = "Effect/000_common.vantor.gz";
        writeResource(path.c_str(), z64test::readKnownAnswer("sample-data/Data/Win32/" + path));
        vantor::VNResourceHandle* pack = vantor::requestEffectPack(path.c_str(), 1);
        EXPECT_NE(pack, nullptr);
        if (pack == nullptr) return out;
        EXPECT_EQ(pack->wait(), vantor::RESOURCE_LOADED);
        const auto* data = dynamic_cast<const CEffectData*>(pack->subHandles()[index]->get());
        EXPECT_NE(data, nullptr);
        z64test::resetEffectRandom(7);
        z64test::FailingAllocator allocator;
        if (data != nullptr) {
            CEffectContainer container;
            EXPECT_NE(container.loadFromMemory(data->getContainerRecord(0), &allocator, nullptr),
                      nullptr);
            auto* effect = dynamic_cast<CParticleEffect*>(container.getEffect(0));
            EXPECT_NE(effect, nullptr);
            for (int frame = 0; effect != nullptr && frame < kSampleFrames; ++frame) {
                effect->advance(1.0f / 60.0f);
                std::int32_t live = 0, capacity = 0;
                effect->countParticles(&live, &capacity);
                out.mostLive = std::max(out.mostLive, live);
                out.liveAtEnd = live;
                out.digest = sampleDigestOf(effect, out.digest);
                each(effect);
            }
        }
        EXPECT_EQ(allocator.live(), 0);
        EXPECT_EQ(pack->release(), 0);
        return out;
    }
    SampleRun run(std::uint32_t index) {
        return run(index, [](CParticleEffect*) {});
    }
};

TEST_F(ParticleEffectSampleRunTest, TheBurstFallsAndFadesOut) {
    float lowest = 0.0f;
    const SampleRun r = run(kSampleBurst, [&](CParticleEffect* e) {
        CParticleGroup* g = e->group(0);
        for (const std::uint8_t* p : liveParticlesOf(g)) {
            float y;
            std::memcpy(&y, p + g->fieldOffset(9) + 4, 4);
            lowest = std::min(lowest, y);
        }
    });
    EXPECT_GE(r.mostLive, 29);
    EXPECT_EQ(r.liveAtEnd, 0);  // the emission ends after one second
    EXPECT_LT(lowest, -1.0f);   // gravity wins over the drag and the upward starts
}

// The vortex carries the sprites out to a radius of about 1 within their life; the box's half
// width is 0.8.
TEST_F(ParticleEffectSampleRunTest, TheCylinderKeepsItsSpritesInsideItsBox) {
    std::int32_t outside = 0;
    const SampleRun r = run(kSampleCylinder, [&](CParticleEffect* e) {
        CParticleGroup* g = e->group(0);
        for (const std::uint8_t* p : liveParticlesOf(g)) {
            float w[3];
            std::memcpy(w, p + g->fieldOffset(PARTICLE_FIELD_COLLISION_POSITION), sizeof w);
            if (!(std::fabs(w[0]) < 0.8f && std::fabs(w[1]) < 1.5f && std::fabs(w[2]) < 0.8f))
                ++outside;
        }
    });
    EXPECT_GT(r.mostLive, 20);
    EXPECT_GT(r.liveAtEnd, 0);
    EXPECT_EQ(outside, 0);
}

TEST_F(ParticleEffectSampleRunTest, TheQuadsSpinWithUnitAxesAndTheirWorldMatrixFollows) {
    float worstAxis = 0.0f;
    float worstCopy = 0.0f;
    const SampleRun r = run(kSampleSpin, [&](CParticleEffect* e) {
        CParticleGroup* g = e->group(0);
        for (const std::uint8_t* p : liveParticlesOf(g)) {
            float orientation[16], world[16];
            std::memcpy(orientation, p + g->fieldOffset(7), sizeof orientation);
            std::memcpy(world, p + g->fieldOffset(5), sizeof world);
            for (int row = 0; row < 3; ++row) {
                const float* a = orientation + 4 * row;
                const float length = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
                worstAxis = std::max(worstAxis, std::fabs(length - 1.0f));
            }
            for (int k = 0; k < 16; ++k)
                worstCopy = std::max(worstCopy, std::fabs(world[k] - orientation[k]));
        }
    });
    EXPECT_GT(r.mostLive, 20);
    EXPECT_LT(worstAxis, 1e-3f);
    EXPECT_EQ(worstCopy, 0.0f);
}

// The same records twice in one process, and in a second process.
TEST_F(ParticleEffectSampleRunTest, SampleEffectsStepTheSameRecordsEveryTime) {
    const std::uint32_t effects[] = {kSampleBurst, kSampleCylinder, kSampleSpin};
    std::string digests;
    for (std::uint32_t index : effects) {
        const SampleRun first = run(index);
        const SampleRun second = run(index);
        EXPECT_EQ(first.digest, second.digest) << index;
        char line[32];
        std::snprintf(line, sizeof line, "%016llx\n",
                      static_cast<unsigned long long>(first.digest));
        digests += line;
    }
    if (std::getenv(kSampleDigestChild) != nullptr) {
        std::printf("digests:\n%s", digests.c_str());
        return;
    }
    // This program again (the shell's own /proc/self would be the shell's).
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string command = std::string(kSampleDigestChild) + "=1 '" + self +
                                "' --gtest_filter=ParticleEffectSampleRunTest."
                                "SampleEffectsStepTheSameRecordsEveryTime 2>/dev/null";
    FILE* child = popen(command.c_str(), "r");
    ASSERT_NE(child, nullptr);
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, child) != nullptr) output += buffer;
    EXPECT_EQ(pclose(child), 0);
    const std::size_t at = output.find("digests:\n");
    ASSERT_NE(at, std::string::npos) << output;
    EXPECT_EQ(output.substr(at + 9, digests.size()), digests);
}

}  // namespace particle_effect_sample_test
}  // namespace mgfx
