// The sample data's effect packs: every container of every effect loads through the resource
// service, and each of its particle effects passes the block check with its sprite group; the
// common pack's first effect bursts and then emits its sprites.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gfx/effect/effect_container.h"
#include "gfx/effect/effect_data.h"
#include "gfx/effect/effect_loader_test_support.h"
#include "gfx/effect/particle/particle_block_check.h"
#include "gfx/effect/particle/particle_effect.h"
#include "gfx/effect/particle/particle_group.h"
#include "system/files/resource_objects.h"
#include "system/files/resource_requests.h"
#include "testing/failing_allocator.h"
#include "testing/known_answer.h"

namespace mgfx {
namespace particle_effect_sample_test {

class ParticleEffectSampleTest : public testing::EffectLoaderTest {};

TEST_F(ParticleEffectSampleTest, EverySampleContainerCreatesCheckedParticleEffects) {
    // (pack, effects in it): effect k holds k + 1 containers.
    struct Pack {
        const char* path;
        std::uint32_t effects;
    };
    const Pack packs[] = {{"Effect/000_common.vantor.gz", 3}, {"Effect/001_field.vantor.gz", 3}};
    for (const Pack& p : packs) {
        SCOPED_TRACE(p.path);
        writeResource(p.path,
                      z64test::readKnownAnswer(std::string("sample-data/Data/Win32/") + p.path));
        vantor::VNResourceHandle* pack = vantor::requestEffectPack(p.path, 1);
        ASSERT_NE(pack, nullptr);
        ASSERT_EQ(pack->wait(), vantor::RESOURCE_LOADED);
        ASSERT_GE(pack->subHandles().size(), p.effects);
        for (std::uint32_t k = 0; k < p.effects; ++k) {
            SCOPED_TRACE(k);
            const auto* data = dynamic_cast<const CEffectData*>(pack->subHandles()[k]->get());
            ASSERT_NE(data, nullptr);
            ASSERT_EQ(data->getContainerCount(), k + 1);
            for (std::uint32_t c = 0; c <= k; ++c) {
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
                    ASSERT_EQ(effect->groupCount(), 1u);
                    EXPECT_EQ(effect->group(0)->kind(), 0u);
                    std::int32_t live = 0, capacity = 0;
                    effect->countParticles(&live, &capacity);
                    EXPECT_EQ(live, 0);
                    EXPECT_GT(capacity, 0);
                    // The common pack's first two effects emit; an emitter is active until
                    // its first update.
                    const bool emits = p.path == packs[0].path && k < 2;
                    EXPECT_EQ(effect->emitterCount(), emits ? 1u : 0u);
                    EXPECT_EQ(effect->isActive(), emits);
                }
                EXPECT_EQ(allocator.live(), 0);
            }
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

}  // namespace particle_effect_sample_test
}  // namespace mgfx
