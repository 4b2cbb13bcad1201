// Light contexts: the one-block layout, the capped setters, the ambient slot, the light header
// and the mode bits.
#include "gfx/scene/scene_context.h"

#include <gtest/gtest.h>

#include <vector>

#include "system/mgfx/system_test_support.h"
#include "testing/failing_allocator.h"

namespace {

using mgfx::CSceneContext;

// Written out here rather than taken from the header's constants, so a changed record size there
// makes these tests fail.
constexpr std::uint32_t kContextFloats[4] = {8, 16, 24, 12};

// n records of a kind, every float distinct: record r, float f holds base + 100 r + f.
std::vector<float> contextRecords(std::uint32_t kind, std::uint32_t n, float base) {
    // A record has at most 24 floats, so the step of 100 keeps records apart. With kind 1 and base
    // 500, record 1 float 2 holds 602.
    std::vector<float> out;
    for (std::uint32_t r = 0; r < n; ++r)
        for (std::uint32_t f = 0; f < kContextFloats[kind]; ++f)
            out.push_back(base + 100.0f * static_cast<float>(r) + static_cast<float>(f));
    return out;
}

void setContextKind(CSceneContext* context, std::uint32_t kind, std::uint32_t n,
                    const float* records) {
    // The default branch stands for kind 3, so callers must keep the kind within 0 to 3.
    switch (kind) {
        case 0:
            context->setDirectionalLights(n, records);
            break;
        case 1:
            context->setPointLights(n, records);
            break;
        case 2:
            context->setSpotLights(n, records);
            break;
        default:
            context->setHemisphereLights(n, records);
            break;
    }
}

// Every float of the kind's first n records equals the source.
void expectContextRecords(const CSceneContext* context, std::uint32_t kind, std::uint32_t n,
                          const std::vector<float>& source) {
    // A failed ASSERT leaves only this helper; the calling test goes on with its next statement.
    const float* got = context->records(kind);
    ASSERT_NE(got, nullptr);
    for (std::size_t i = 0; i < std::size_t{n} * kContextFloats[kind]; ++i)
        ASSERT_EQ(got[i], source[i]) << "kind " << kind << " float " << i;
}

// Each case creates a context from one capacity word, checks where everything lies in the block,
// then fills it completely and reads it back, so both the address arithmetic and the copies are
// covered.
TEST(SceneContext, LayoutOfTheBlockFollowsTheCapacityWord) {
    struct Case {
        std::uint32_t capacityWord;
        std::uint32_t capacities[4];
        bool ambient;
        std::size_t dataBytes;  // hand-worked: 32, 64, 96, 48 bytes a record, 16 for ambient
    };
    // The hexadecimal digits read from the right as directional, point, spot and hemisphere:
    // 0x1234 means 4, 3, 2 and 1. The list takes in the largest counts of every kind, an ambient
    // colour alone and a block with no light data at all.
    const Case cases[] = {
        {0x8082, {2, 8, 0, 0}, true, 2 * 32 + 8 * 64 + 16},  // the engine's scenes: 592
        {0x1234, {4, 3, 2, 1}, false, 4 * 32 + 3 * 64 + 2 * 96 + 48},
        {0x7FFF, {15, 15, 15, 7}, false, 15 * 32 + 15 * 64 + 15 * 96 + 7 * 48},
        {0x8000, {0, 0, 0, 0}, true, 16},
        {0x0000, {0, 0, 0, 0}, false, 0},
        {0x02008082, {2, 8, 0, 0}, true, 592},  // bits above 15 describe no capacity
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capacityWord);
        // A new allocator for each case lets the request, tag and live counts start from nothing.
        z64test::FailingAllocator allocator;
        CSceneContext* context = mgfx::createSceneContext(c.capacityWord, &allocator);
        ASSERT_NE(context, nullptr);
        EXPECT_EQ(allocator.requests(), 1);
        EXPECT_EQ(context->getRefCount(), 1);
        EXPECT_EQ(context->capacityWord(), c.capacityWord & 0xFFFFu);
        EXPECT_EQ(context->countWord(), 0u);
        EXPECT_EQ(context->mode(), CSceneContext::MODE_REPLACE);

        // The light data starts the block and the object lies right behind it.
        const auto* object = reinterpret_cast<const unsigned char*>(context);
        // Stepping back by the hand-worked size must land on the block's start, where the
        // allocator knows the block. With no light data, block and object share one address.
        const unsigned char* block = object - c.dataBytes;
        EXPECT_EQ(allocator.getBlockSize(block), c.dataBytes + sizeof(CSceneContext));
        EXPECT_EQ(allocator.getTagUsedSize(7), c.dataBytes + sizeof(CSceneContext));

        // This pointer walks through the kinds as creation does. Kinds without capacity add
        // nothing, and after the last kind it stands where the ambient colour must be.
        const unsigned char* expected = block;
        for (std::uint32_t k = 0; k < 4; ++k) {
            EXPECT_EQ(context->capacity(k), c.capacities[k]) << k;
            if (c.capacities[k] == 0) {
                EXPECT_EQ(context->records(k), nullptr) << k;
            } else {
                EXPECT_EQ(reinterpret_cast<const unsigned char*>(context->records(k)), expected)
                    << k;
            }
            expected += std::size_t{c.capacities[k]} * kContextFloats[k] * sizeof(float);
        }
        if (c.ambient) {
            EXPECT_EQ(reinterpret_cast<const unsigned char*>(context->ambient()), expected);
        } else {
            EXPECT_EQ(context->ambient(), nullptr);
        }
        // Kind 4 is the first one out of range; the readers must answer 0 or null instead of
        // reaching past their four-entry tables.
        EXPECT_EQ(context->count(4), 0u);
        EXPECT_EQ(context->capacity(4), 0u);
        EXPECT_EQ(context->records(4), nullptr);

        // Filling every kind to its capacity stays inside the block and reads back.
        std::vector<float> sources[4];
        for (std::uint32_t k = 0; k < 4; ++k) {
            sources[k] = contextRecords(k, c.capacities[k], 1000.0f * static_cast<float>(k + 1));
            setContextKind(context, k, c.capacities[k], sources[k].data());
        }
        const float color[4] = {0.25f, 0.5f, 0.75f, 1.0f};
        // The colour is offered in every case, and hasAmbient below shows that it was kept only
        // where the word has the slot.
        context->setAmbientLight(color);
        // Reading starts only after every kind and the colour have been written, so a write that
        // ran into a neighbour's records would show here.
        for (std::uint32_t k = 0; k < 4; ++k) {
            EXPECT_EQ(context->count(k), c.capacities[k]) << k;
            if (c.capacities[k] != 0) expectContextRecords(context, k, c.capacities[k], sources[k]);
        }
        EXPECT_EQ(context->hasAmbient(), c.ambient);

        EXPECT_EQ(context->release(), 0);
        // Nothing may stay allocated: the light data and the object are one block and go back with
        // a single free.
        EXPECT_EQ(allocator.live(), 0);
    }
}

TEST(SceneContext, SettersCutTheCountToTheCapacity) {
    z64test::FailingAllocator allocator;
    CSceneContext* context =
        mgfx::createSceneContext(mgfx::kEngineSceneContextCapacity, &allocator);
    ASSERT_NE(context, nullptr);
    const float color[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    // The block is filled from back to front: ambient colour, then point, then directional lights.
    // A copy that ran too far would therefore damage floats already written.
    context->setAmbientLight(color);
    // Nine point lights are one more than the capacity of 8, and five directional lights are three
    // more than the capacity of 2.
    const std::vector<float> points = contextRecords(1, 9, 500.0f);
    const std::vector<float> directions = contextRecords(0, 5, 10.0f);

    // Too many directional lights must not spill into the point records, nor point lights into
    // the ambient colour.
    context->setPointLights(9, points.data());
    context->setDirectionalLights(5, directions.data());
    EXPECT_EQ(context->count(0), 2u);
    EXPECT_EQ(context->count(1), 8u);
    expectContextRecords(context, 0, 2, directions);
    expectContextRecords(context, 1, 8, points);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(context->ambient()[i], color[i]) << i;
    // The value is 0x8082, the capacity word itself, because every field is now full and the
    // ambient bit is set.
    EXPECT_EQ(context->countWord(), 0x8000u | (8u << 4) | 2u);

    // Fewer lights replace the count; the records past it are left as they were.
    context->setPointLights(3, directions.data());
    EXPECT_EQ(context->count(1), 3u);
    EXPECT_EQ(context->records(1)[0], directions[0]);
    EXPECT_EQ(context->records(1)[3 * 16], points[3 * 16]);
    EXPECT_EQ(context->count(0), 2u);

    // Kinds without capacity store nothing.
    const std::vector<float> spots = contextRecords(2, 4, 1.0f);
    const std::vector<float> hemis = contextRecords(3, 4, 1.0f);
    context->setSpotLights(4, spots.data());
    context->setHemisphereLights(4, hemis.data());
    EXPECT_EQ(context->count(2), 0u);
    EXPECT_EQ(context->count(3), 0u);
    // The word is 0x8032: three point lights, two directional lights and the ambient bit. The
    // refused kinds left their fields at zero.
    EXPECT_EQ(context->countWord(), 0x8000u | (3u << 4) | 2u);

    // Null records copy nothing and count none.
    context->setDirectionalLights(2, nullptr);
    // A count of 2 with null records must not leave 2 in the word, or readers would take the old
    // floats for current lights.
    EXPECT_EQ(context->count(0), 0u);
    context->setPointLights(0, points.data());
    // A count of 0 empties the kind just as null records do, even with a valid pointer.
    EXPECT_EQ(context->count(1), 0u);

    context->release();
    EXPECT_EQ(allocator.live(), 0);
}

TEST(SceneContext, AmbientNeedsItsSlot) {
    const float color[4] = {0.5f, 0.25f, 0.125f, 1.0f};
    struct Case {
        std::uint32_t capacityWord;
        bool stored;
    };
    // The words come with and without bit 15, and with and without light capacity, so the result
    // is seen to depend on bit 15 alone.
    const Case cases[] = {{0x8082, true}, {0x0082, false}, {0x8000, true}, {0x0000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capacityWord);
        z64test::FailingAllocator allocator;
        CSceneContext* context = mgfx::createSceneContext(c.capacityWord, &allocator);
        ASSERT_NE(context, nullptr);
        EXPECT_FALSE(context->hasAmbient());
        context->setAmbientLight(color);
        EXPECT_EQ(context->hasAmbient(), c.stored);
        // No light was set, so the ambient bit is the only one that can appear in the count word.
        EXPECT_EQ(context->countWord(), c.stored ? 0x8000u : 0u);

        mgfx::SLightHeader header;
        // The filler differs from both possible results, so a header field left unwritten would be
        // noticed, including where zero is expected.
        for (float& f : header.ambient) f = -7.0f;
        context->getLightHeader(header);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(header.ambient[i], c.stored ? color[i] : 0.0f) << i;

        // Null neither clears the ambient bit nor sets it in a context without the slot.
        context->setAmbientLight(nullptr);  // ignored
        EXPECT_EQ(context->hasAmbient(), c.stored);
        context->release();
        EXPECT_EQ(allocator.live(), 0);
    }
}

TEST(SceneContext, LightHeaderShowsCountsPointersAndAmbient) {
    z64test::FailingAllocator allocator;
    // The top digit 9 is binary 1001: bit 15 for the ambient slot and a hemisphere capacity of 1.
    CSceneContext* context = mgfx::createSceneContext(0x9133, &allocator);  // 3, 3, 1, 1, ambient
    ASSERT_NE(context, nullptr);

    mgfx::SLightHeader header;
    // Counts, pointers and colour all start with wrong values, so the checks below pass only if
    // getLightHeader writes each field.
    for (auto& n : header.counts) n = 99;
    for (auto& p : header.lights) p = reinterpret_cast<const float*>(&header);
    for (float& f : header.ambient) f = 3.0f;
    context->getLightHeader(header);
    for (std::uint32_t k = 0; k < 4; ++k) {
        EXPECT_EQ(header.counts[k], 0u) << k;
        EXPECT_EQ(header.lights[k], context->records(k)) << k;
        // Every kind has capacity in this context, so its pointer is shown although no light has
        // been set yet.
        EXPECT_NE(header.lights[k], nullptr) << k;
        EXPECT_EQ(header.ambient[k], 0.0f) << k;
    }

    // Spot lights are left out on purpose: among filled kinds, theirs must still show count 0 with
    // a valid pointer.
    const std::vector<float> dir = contextRecords(0, 2, 1.0f);
    const std::vector<float> pt = contextRecords(1, 3, 2.0f);
    const std::vector<float> hemi = contextRecords(3, 1, 4.0f);
    context->setDirectionalLights(2, dir.data());
    context->setPointLights(3, pt.data());
    context->setHemisphereLights(1, hemi.data());
    const float color[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    context->setAmbientLight(color);
    context->getLightHeader(header);
    const std::uint32_t counts[4] = {2, 3, 0, 1};
    for (std::uint32_t k = 0; k < 4; ++k) {
        EXPECT_EQ(header.counts[k], counts[k]) << k;
        EXPECT_EQ(header.lights[k], context->records(k)) << k;
        EXPECT_EQ(header.ambient[k], color[k]) << k;
    }
    // Point records begin right after the three directional ones.
    EXPECT_EQ(header.lights[1], header.lights[0] + 3 * 8);
    // Float 16 is the first float of the second point record, 2 + 100 = 102 in the source, so this
    // also proves the record length of 16 floats.
    EXPECT_EQ(header.lights[1][16], pt[16]);

    // A kind without capacity shows no records.
    CSceneContext* engine = mgfx::createSceneContext(mgfx::kEngineSceneContextCapacity, &allocator);
    ASSERT_NE(engine, nullptr);
    // The header still holds the other context's four pointers, none of them null, so the two
    // nulls below must have been written by this call.
    engine->getLightHeader(header);
    EXPECT_NE(header.lights[0], nullptr);
    EXPECT_NE(header.lights[1], nullptr);
    EXPECT_EQ(header.lights[2], nullptr);
    EXPECT_EQ(header.lights[3], nullptr);

    engine->release();
    context->release();
    EXPECT_EQ(allocator.live(), 0);
}

TEST(SceneContext, ModeBitsSurviveTheSetters) {
    z64test::FailingAllocator allocator;
    // The word allows 15 directional, 15 point, 1 spot and 7 hemisphere lights plus the ambient
    // colour. The light fields are thus filled to their edges, where a wrong mask would touch a
    // neighbouring field.
    CSceneContext* context = mgfx::createSceneContext(0xF1FF, &allocator);
    ASSERT_NE(context, nullptr);
    context->setMode(CSceneContext::MODE_ADDITIVE);
    // The mode is set before any light, so the word holds the mode alone and every later setter
    // has to preserve it.
    EXPECT_EQ(context->countWord(), 1u << 25);

    // Twenty spot records make 480 floats. The largest copy below is 15 point records, 240 floats,
    // so no setter reads past the end.
    const std::vector<float> many = contextRecords(2, 20, 0.0f);  // large enough for every kind
    const float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    context->setDirectionalLights(20, many.data());  // cut to 15
    context->setPointLights(20, many.data());        // cut to 15
    context->setSpotLights(20, many.data());         // cut to 1
    context->setHemisphereLights(20, many.data());   // cut to 7
    context->setAmbientLight(color);
    EXPECT_EQ(context->mode(), CSceneContext::MODE_ADDITIVE);
    // 0x71FF is made of 0xF directional, 0xF0 point, 0x100 spot and 0x7000 hemisphere.
    EXPECT_EQ(context->countWord(), (1u << 25) | 0x8000u | 0x71FFu);

    context->setHemisphereLights(0, many.data());
    context->setDirectionalLights(0, many.data());
    // Emptying the lowest and the highest light field leaves 0xF0 for the point lights and 0x100
    // for the spot light, with ambient bit and mode unchanged.
    EXPECT_EQ(context->countWord(), (1u << 25) | 0x8000u | 0x01F0u);

    // Back to replacing keeps the counts.
    context->setMode(CSceneContext::MODE_REPLACE);
    EXPECT_EQ(context->mode(), CSceneContext::MODE_REPLACE);
    EXPECT_EQ(context->countWord(), 0x8000u | 0x01F0u);
    // A mode past seven bits keeps only its seven bits and never touches the counts.
    context->setMode(static_cast<CSceneContext::Mode>(0x1FFu));
    // 0x1FF has nine bits. Shifted by 25, its two upper ones fall off the 32-bit word, and 0x7F
    // remains in bits 25-31.
    EXPECT_EQ(context->countWord(), (0x7Fu << 25) | 0x8000u | 0x01F0u);

    context->release();
    EXPECT_EQ(allocator.live(), 0);
}

TEST(SceneContext, CreationFailsWithoutMemory) {
    z64test::FailingAllocator failing(0);
    EXPECT_EQ(mgfx::createSceneContext(mgfx::kEngineSceneContextCapacity, &failing), nullptr);
    // The single request shows that creation did ask the allocator, and that it gave up after the
    // refusal instead of trying again.
    EXPECT_EQ(failing.requests(), 1);
    EXPECT_EQ(failing.live(), 0);

    // No allocator and no library system: nothing to allocate from.
    ASSERT_EQ(mgfx::getSystem(), nullptr);
    EXPECT_EQ(mgfx::createSceneContext(mgfx::kEngineSceneContextCapacity, nullptr), nullptr);
}

class SceneContextSystemTest : public mgfx::SystemFixture {};

TEST_F(SceneContextSystemTest, NullAllocatorTakesTheSystemOne) {
    mgfx::IMemoryAllocator* heap = system->getAllocator();
    // The system's heap may already hold blocks with tag 7, so the test compares against this
    // starting figure rather than zero.
    const std::size_t before = heap->getTagUsedSize(7);
    CSceneContext* context = mgfx::createSceneContext(mgfx::kEngineSceneContextCapacity, nullptr);
    ASSERT_NE(context, nullptr);
    // 592 bytes are the light data of 0x8082. The check is a lower bound, which leaves room for a
    // heap that counts more than the bytes asked for.
    EXPECT_GE(heap->getTagUsedSize(7), before + 592 + sizeof(CSceneContext));
    const float color[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    context->setAmbientLight(color);
    EXPECT_TRUE(context->hasAmbient());
    EXPECT_EQ(context->release(), 0);
    // After the release the figure must match exactly, which shows that the block went back to the
    // heap it came from.
    EXPECT_EQ(heap->getTagUsedSize(7), before);
}

}  // namespace
