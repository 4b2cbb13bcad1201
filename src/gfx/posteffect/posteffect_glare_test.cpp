// The multi-level glare: the pyramid's sizes, its textures from the creator's pool, a run's
// passes and additive merge, the texture list after a run, and the bloom of a bright spot.
#include "gfx/posteffect/posteffect_glare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "gfx/posteffect/device/texture_creator.h"
#include "gfx/posteffect/posteffect.h"
#include "gfx/posteffect/posteffect_core_test_support.h"
#include "gfx/posteffect/posteffect_picture_test_support.h"
#include "gfx/posteffect/posteffect_system.h"
#include "testing/glare_zps_plans.h"

namespace posteffect_glare_test {

using mgfx::CDX9Texture;
using mgfx::CPostEffect;
using mgfx::CPostEffectFunctorMGF;

// A texture's width and height compared as one value. The defaulted equality lets EXPECT_EQ check
// both sides at once, and lets a test tell an untouched result from a written one.
struct Size {
    std::uint32_t width, height;
    bool operator==(const Size&) const = default;
};

// A null texture gives 0 x 0, so a size check on a missing texture fails as a mismatch instead of
// dereferencing null.
Size sizeOf(const CDX9Texture* t) {
    return t ? Size{t->m_record.width, t->m_record.height} : Size{0, 0};
}

// The first format stays at 64 x 48 and the second takes the case's size. That second size is the
// one level 0's reduction output gets, so it decides how many levels prepare can build.
z64test::ZpsPlan glarePlan(std::uint32_t width, std::uint32_t height) {
    return z64test::zpsGlarePlan(z64test::zpsGlareFixedFormat(64, 48),
                                 z64test::zpsGlareFixedFormat(width, height));
}

// Searches technique 0 by dynamic type and returns the first match, or null when the effect, the
// technique or such a functor is missing. The pointer carries no reference of its own, so use it
// while the effect is alive.
CPostEffectFunctorMGF* glareOf(CPostEffect* effect) {
    const mgfx::CPostEffectTechnique* technique = effect ? effect->getTechnique(0) : nullptr;
    if (technique == nullptr) return nullptr;
    for (std::uint32_t i = 0; i < technique->functorCount; ++i)
        if (auto* glare = dynamic_cast<CPostEffectFunctorMGF*>(technique->functors[i]))
            return glare;
    return nullptr;
}

// Key and texture of every entry of the effect's texture list.
std::vector<std::pair<std::int32_t, CDX9Texture*>> entriesOf(CPostEffect* effect) {
    std::vector<std::pair<std::int32_t, CDX9Texture*>> out;
    const mgfx::CPostEffectTextureList* list = effect->getTextureList();
    // List order is kept, so comparing two results checks position, key and texture pointer
    // together. The pointers are not counted.
    for (std::uint32_t i = 0; i < list->getCount(); ++i)
        out.emplace_back(list->entry(i)->key, list->entry(i)->texture);
    return out;
}

// Keeps each effect a test builds until TearDown, so several glares can be alive at once and their
// functor pointers stay usable throughout the test.
class GlareEffect : public mgfx::testing::PostEffectCoreTest {
protected:
    void TearDown() override {
        // Release must return 0: a reference to the effect left behind by a test fails here. The
        // effects go before the base fixture is torn down.
        for (CPostEffect* e : effects) EXPECT_EQ(e->release(), 0);
        effects.clear();
        PostEffectCoreTest::TearDown();
    }
    CPostEffectFunctorMGF* make(const z64test::ZpsPlan& plan) {
        CPostEffect* effect = build(plan);
        if (effect == nullptr) return nullptr;
        // Stored before the functor is looked up, so the effect is still released in TearDown when
        // glareOf finds nothing.
        effects.push_back(effect);
        return glareOf(effect);
    }
    // One run of the functor alone, inside a scene, with the log cleared before it.
    bool run(CPostEffectFunctorMGF* glare) {
        // The container and shader come from the newest effect, so the glare passed in must be the
        // one the last make returned.
        CPostEffect* effect = effects.back();
        mgfx::CPostEffectParamContainer* container = effect->createParamContainer(0);
        if (container == nullptr || !device->beginScene(0, 0, 1.0f, 0)) return false;
        // Cleared after the container and the scene are set up, so the draw counts start with the
        // functor's own calls.
        clearLog();
        const bool ok = glare->execute(container, device, effect->getShader());
        device->endScene();
        container->release();
        return ok;
    }
    std::size_t count(const std::string& text) const {
        std::size_t n = 0;
        // Adds one for each line that contains the text, however often it occurs in that line.
        // "DrawPrimitive(5," does not match inside "DrawIndexedPrimitive(4,", so pass quads and
        // merge quads are counted apart.
        for (const std::string& line : log()) n += line.find(text) != std::string::npos;
        return n;
    }
    std::vector<CPostEffect*> effects;
};

// The first five rows follow one chain: 258 x 146 gives (258 - 2) / 2 = 128 by 72, the border
// makes that 130 x 74, and so on. 18 x 11 gives 8 x 4 because 9 / 2 is cut to 4. The 300 x 3 rows
// show that one short side is enough to stop.
TEST(GlareLevels, InteriorHalvesTheBorderedSizeUntilASideIsBelowOne) {
    struct Case {
        Size from;
        bool further;
        Size interior;
    } cases[] = {
        {{258, 146}, true, {128, 72}}, {{130, 74}, true, {64, 36}}, {{66, 38}, true, {32, 18}},
        {{34, 20}, true, {16, 9}},     {{18, 11}, true, {8, 4}},    {{4, 4}, true, {1, 1}},
        {{5, 5}, true, {1, 1}},        {{3, 3}, false, {}},         {{2, 2}, false, {}},
        {{1, 1}, false, {}},           {{0, 0}, false, {}},         {{300, 3}, false, {}},
        {{3, 300}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from.width) + " x " + std::to_string(c.from.height));
        // 77 is no expected interior size, so finding it afterwards shows that a false result left
        // both outputs unwritten.
        Size interior{77, 77};
        EXPECT_EQ(mgfx::glareLevelInterior(c.from.width, c.from.height, &interior.width,
                                           &interior.height),
                  c.further);
        const Size expected = c.further ? c.interior : Size{77, 77};  // untouched at the end
        EXPECT_EQ(interior, expected);
    }
}

// From 258 x 146 the last level is 18 x 11, which could be halved again, but kLevels ends the
// pyramid. From 4 x 4 the interior is 1 x 1 and the bordered size 3 x 3, too small for another
// level. From 3 x 3 there is level 0 alone.
TEST_F(GlareEffect, PrepareBuildsBorderedLevelsFromTheReductionOutput) {
    struct Case {
        Size level0;
        std::vector<Size> bordered;  // T1 and T2 of levels 1.. (interior + 2)
    } cases[] = {
        {{258, 146}, {{130, 74}, {66, 38}, {34, 20}, {18, 11}}},
        {{4, 4}, {{3, 3}}},
        {{3, 3}, {}},
        {{2, 2}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level0.width) + " x " + std::to_string(c.level0.height));
        CPostEffectFunctorMGF* glare = make(glarePlan(c.level0.width, c.level0.height));
        ASSERT_NE(glare, nullptr);
        const mgfx::CPostEffectTextureList* list = effects.back()->getTextureList();
        const auto& l0 = glare->levels[0].steps;
        // Keys: the glare's source 1, level texture A 2, filter texture B 3 (also the final
        // target).
        const std::int32_t keys[4][2] = {{1, 2}, {2, 3}, {3, 2}, {2, 3}};
        for (int s = 0; s < 4; ++s) {
            EXPECT_EQ(l0[s].inputKey, keys[s][0]) << s;
            EXPECT_EQ(l0[s].outputKey, keys[s][1]) << s;
        }
        EXPECT_EQ(l0[0].input, list->getTexture(1));
        EXPECT_EQ(l0[0].output, list->getTexture(2));
        EXPECT_EQ(l0[1].input, list->getTexture(2));
        EXPECT_EQ(l0[1].output, list->getTexture(3));
        EXPECT_EQ(l0[2].input, list->getTexture(3));
        EXPECT_EQ(l0[2].output, list->getTexture(2));
        EXPECT_EQ(l0[3].input, list->getTexture(2));
        EXPECT_EQ(glare->finalTarget, list->getTexture(3));
        ASSERT_NE(l0[3].output, nullptr);
        // The merge samples this sum while it draws into finalTarget, so the two must differ
        // although step 3's output key names the final target's entry.
        EXPECT_NE(l0[3].output, glare->finalTarget) << "level 0's sum is a texture of its own";
        EXPECT_EQ(sizeOf(l0[3].output), c.level0);

        for (std::uint32_t l = 1; l < CPostEffectFunctorMGF::kLevels; ++l) {
            SCOPED_TRACE(l);
            const auto& steps = glare->levels[l].steps;
            // Past the pyramid's end all steps stay empty. The run relies on this: a null
            // reduction output is what stops its loops.
            if (l > c.bordered.size()) {
                for (const auto& step : steps) {
                    EXPECT_EQ(step.input, nullptr);
                    EXPECT_EQ(step.output, nullptr);
                }
                continue;
            }
            const Size t = c.bordered[l - 1];
            CDX9Texture* t1 = steps[0].output;
            CDX9Texture* t2 = steps[1].output;
            // Each level reduces the previous level's T1, not its filtered sum. T1 is written
            // again by step 2, so the run finishes the reductions of all levels before it filters
            // the first one.
            EXPECT_EQ(steps[0].input, glare->levels[l - 1].steps[0].output);
            EXPECT_EQ(sizeOf(t1), t);
            EXPECT_EQ(sizeOf(t2), t);
            // Steps 1 and 2 pass the picture from T1 to T2 and back. With a single texture, a pass
            // would read the target it writes.
            EXPECT_NE(t1, t2);
            EXPECT_EQ(steps[1].input, t1);
            EXPECT_EQ(steps[2].input, t2);
            EXPECT_EQ(steps[2].output, t1);
            EXPECT_EQ(steps[3].input, t1);
            // The sum has the interior size, without the border: 130 x 74 in T1 gives 128 x 72
            // here.
            EXPECT_EQ(sizeOf(steps[3].output), (Size{t.width - 2, t.height - 2}));
            EXPECT_EQ(steps[3].output->m_record.formatCode(), t1->m_record.formatCode());
        }
    }
}

TEST_F(GlareEffect, AKeyIsTakenOnlyFromTheEntryAtItsPosition) {
    // A program-set scene texture gets no entry: the glare's records sit one position early.
    z64test::ZpsPlan plan = glarePlan(32, 18);
    plan.textures[0].kind = 5;
    CPostEffectFunctorMGF* glare = make(plan);
    ASSERT_NE(glare, nullptr);
    const mgfx::CPostEffectTextureList* list = effects.back()->getTextureList();
    // Finding key 2 by search proves that the texture exists, so the nulls below come from the
    // position rule: the functor looks at position 2, where key 2 is not.
    ASSERT_NE(list->getTexture(2), nullptr) << "key 2 has an entry, at position 1";
    // The nulls spread: without step 2's output no sum is made for level 0, and without step 0's
    // output level 1 is not started.
    for (const auto& level : glare->levels) {
        for (const auto& step : level.steps) {
            EXPECT_EQ(step.input, nullptr);
            EXPECT_EQ(step.output, nullptr);
        }
    }
    EXPECT_EQ(glare->finalTarget, nullptr);
}

// 128 x 72 gives bordered levels of 65 x 37, 33 x 19, 17 x 10 and 9 x 6, so with level 0 there are
// five: 20 pass quads and 5 merge quads. 4 x 4 gives two levels, so 8 and 2.
TEST_F(GlareEffect, RunDrawsFourPassesALevelAndAddsTheLevelSums) {
    struct Case {
        Size level0;
        std::size_t levels;
    } cases[] = {{{128, 72}, 5}, {{4, 4}, 2}, {{3, 3}, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level0.width) + " x " + std::to_string(c.level0.height));
        CPostEffectFunctorMGF* glare = make(glarePlan(c.level0.width, c.level0.height));
        ASSERT_NE(glare, nullptr);
        ASSERT_TRUE(run(glare));
        EXPECT_EQ(count("DrawPrimitive(5,"), 4 * c.levels) << "the passes' quads";
        EXPECT_EQ(count("DrawIndexedPrimitive(4,"), c.levels) << "one additive quad a level";
        // The merge's states are left as it set them (the technique restores them).
        EXPECT_EQ(device->getCachedAlphaBlendEnable(0), 1);
        EXPECT_EQ(device->getCachedBlend(), CPostEffectFunctorMGF::kMergeBlend);
        EXPECT_EQ(device->getCachedAlphaTestEnable(), 0);
        EXPECT_EQ(device->getPixelShader(), nullptr);
        EXPECT_EQ(effects.back()->getShader()->getCurrentPass(), -1);
    }
}

TEST_F(GlareEffect, EveryListEntryHoldsItsTextureAfterARun) {
    z64test::ZpsPlan broken = glarePlan(32, 18);
    // Link 1 belongs to step 2, which comes after the reductions and level 0's first filter pass.
    // The run thus fails midway, and the borrowed entries must be given back on that path too.
    broken.techniques[0].passes[1].linked[1] = 255;  // the vertical filter's pass is missing
    const std::pair<z64test::ZpsPlan, bool> cases[] = {{glarePlan(32, 18), true}, {broken, false}};
    for (const auto& [plan, succeeds] : cases) {
        SCOPED_TRACE(succeeds);
        CPostEffectFunctorMGF* glare = make(plan);
        ASSERT_NE(glare, nullptr);
        const auto before = entriesOf(effects.back());
        std::vector<std::int32_t> counts;
        // The counts are taken as well as the pointers, since a loan could restore the right
        // pointer and still leak or drop a reference. Every entry must hold a texture here.
        for (const auto& entry : before) counts.push_back(entry.second->getRefCount());
        EXPECT_EQ(run(glare), succeeds);
        EXPECT_EQ(entriesOf(effects.back()), before);
        for (std::size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(before[i].second->getRefCount(), counts[i]) << i;
        EXPECT_EQ(effects.back()->getShader()->getCurrentPass(), -1);
    }
}

TEST_F(GlareEffect, RunOutsideASceneFailsAndLeavesTheTargets) {
    CPostEffectFunctorMGF* glare = make(glarePlan(16, 16));
    ASSERT_NE(glare, nullptr);
    mgfx::CPostEffectParamContainer* container = effects.back()->createParamContainer(0);
    ASSERT_NE(container, nullptr);
    mgfx::CDX9Surface* target = device->getColorTarget(0);
    // Called directly because run would open a scene first.
    EXPECT_FALSE(glare->execute(container, device, effects.back()->getShader()));
    EXPECT_EQ(device->getColorTarget(0), target);
    container->release();
}

TEST_F(GlareEffect, ASecondGlareTakesTheFirstOnesPooledTextures) {
    // Room in the pool for both effects' textures.
    mgfx::CPostEffectTextureCreator* roomy =
        mgfx::CPostEffectTextureCreator::create(nullptr, device, 32);
    ASSERT_NE(roomy, nullptr);
    peSystem->setTextureCreator(roomy);
    // The fixture's member now holds the larger creator, and the release below drops the reference
    // to the old one.
    std::swap(creator, roomy);
    roomy->release();

    CPostEffectFunctorMGF* first = make(glarePlan(66, 38));
    ASSERT_NE(first, nullptr);
    std::vector<CDX9Texture*> pooled;
    for (std::uint32_t i = 0; i < creator->poolSize(); ++i)
        if (CDX9Texture* t =
                creator->entry(mgfx::CPostEffectTextureCreator::kFixedSlots + i).texture)
            pooled.push_back(t);
    auto inPool = [&](const CDX9Texture* t) {
        return std::find(pooled.begin(), pooled.end(), t) != pooled.end();
    };
    for (const auto& level : first->levels) {
        for (const auto& step : level.steps) {
            if (step.output) {
                EXPECT_TRUE(inPool(step.output));
            }
        }
    }

    // Cleared once the first glare is built, so a CreateTexture line found later can come only
    // from the second.
    clearLog();
    CPostEffectFunctorMGF* second = make(glarePlan(66, 38));
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(calls("CreateTexture").empty()) << "no new texture";
    // The first glare is still alive, so equal pointers mean both functors hold the same textures
    // at once. Each counts its own references, and a run of either overwrites the contents.
    for (std::uint32_t l = 0; l < CPostEffectFunctorMGF::kLevels; ++l)
        for (std::uint32_t s = 0; s < CPostEffectFunctorMGF::kSteps; ++s)
            EXPECT_EQ(second->levels[l].steps[s].output, first->levels[l].steps[s].output)
                << l << " " << s;
}

// ---- Picture ----------------------------------------------------------------------------------

class GlarePicture : public mgfx::testing::PostEffectPictureTest {};

TEST_F(GlarePicture, BloomOfOneBrightSpot) {
    effect = build(z64test::zpsGlarePlan(z64test::zpsGlareFixedFormat(128, 72),
                                         z64test::zpsGlareFixedFormat(128, 72)));
    ASSERT_NE(effect, nullptr);
    CPostEffectFunctorMGF* glare = glareOf(effect);
    ASSERT_NE(glare, nullptr);
    CDX9Texture* source = spotTexture(128, 72, 40, 30, 4, 0xFFFFFFFFu);
    ASSERT_NE(source, nullptr);
    mgfx::CPostEffectParamContainer* container = effect->createParamContainer(0);
    ASSERT_NE(container, nullptr);
    // Renders through the effect rather than the functor alone, so the source texture takes the
    // path a normal render uses.
    EXPECT_TRUE(effect->render(source, 0, container));
    container->release();
    EXPECT_EQ(count("NoDraw"), 0u);
    ASSERT_NE(glare->finalTarget, nullptr);
    // Compares the merged sum of all levels. The functor counts finalTarget, so it outlives the
    // container released above.
    EXPECT_EQ(checkGolden("glare_bloom", glare->finalTarget), "");
}

}  // namespace posteffect_glare_test
