// The star and anamorphic star functors: colours, taps, arguments, parameter checks, the pass
// sequence of a run and the pictures they draw.
#include "gfx/posteffect/posteffect_star.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "gfx/model/gfx_math.h"
#include "gfx/posteffect/posteffect_core_test_support.h"
#include "gfx/posteffect/posteffect_picture_test_support.h"
#include "gfx/posteffect/posteffect_vertex_shader.h"
#include "testing/star_zps_plans.h"

namespace mgfx {
namespace star_test {

// Checks the star and streak functors on three levels. The plain tests call the tap and argument
// functions directly and compare them with worked values. The run tests build an effect from a
// plan, execute a functor and read the device's call log for draws, clears and targets; probe
// functors also record the weights and offsets each pass left in the shader. The picture tests
// render a whole effect over a bright spot and compare the output with a stored image.
constexpr const char* kStar = "PostEffectFunctorRenderStar";
constexpr const char* kAnamorphic = "PostEffectFunctorRenderAnamorphicStar";

// ---- Colours and taps -----------------------------------------------------------------------

TEST(PostEffectStar, ColourRowThreeIsFlatAndRowOneTheMostColoured) {
    // In row 3 the chromatic share is multiplied by 0, so every sample must give 0.315 + 0.315 =
    // 0.63.
    for (std::uint32_t s = 0; s < kStarTaps; ++s) {
        for (std::uint32_t c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(starColor(3, s, c), 0.63f);
        EXPECT_EQ(starColor(3, s, 3), 0.0f);
    }
    // Sample 2 is the reddest: (1.0, 0.2, 0.2).
    const float q = 1.0f / 3.0f;
    // About 0.753 for red and, on the next line, 0.487 for green.
    EXPECT_FLOAT_EQ(starColor(1, 2, 0), 0.315f + 0.5f * (1.0f * (1.0f - q) + 0.63f * q));
    EXPECT_FLOAT_EQ(starColor(1, 2, 1), 0.315f + 0.5f * (0.2f * (1.0f - q) + 0.63f * q));
    // The gap between red and green shrinks with the row: about 0.267 in row 1 and 0.133 in row 2.
    EXPECT_GT(starColor(1, 2, 0) - starColor(1, 2, 1), starColor(2, 2, 0) - starColor(2, 2, 1));
    // One step outside each end of the row range, then one past the last sample.
    EXPECT_EQ(starColor(0, 0, 0), 0.0f);
    EXPECT_EQ(starColor(4, 0, 0), 0.0f);
    EXPECT_EQ(starColor(1, 8, 0), 0.0f);
}

// The two ends of the attenuation range. At 1 the falloff disappears and only the flat colour
// times the pass factor is left, 0.63 * 0.5 = 0.315. At 0 every power with a positive exponent is
// 0, while tap 0 keeps its weight because its exponent is 0.
TEST(PostEffectStar, AttenuationOneGivesEqualTapsAndZeroOnlyTapZero) {
    const float k = starAttenuationScale();
    EXPECT_FLOAT_EQ(k, std::atan(0.39269909f) + 0.1f);
    float offsets[16];
    float weights[32];
    starTaps(0, 0.001f, 0.002f, k, 1.0f, offsets, weights);
    for (std::uint32_t i = 0; i < kStarTaps; ++i) {
        for (std::uint32_t c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(weights[i * 4 + c], 0.315f) << i;
        EXPECT_EQ(weights[i * 4 + 3], 0.0f);
        EXPECT_FLOAT_EQ(offsets[i * 2], 0.001f * static_cast<float>(i));
        EXPECT_FLOAT_EQ(offsets[i * 2 + 1], 0.002f * static_cast<float>(i));
    }
    starTaps(0, 0.001f, 0.002f, k, 0.0f, offsets, weights);
    EXPECT_FLOAT_EQ(weights[0], 0.315f);
    for (std::uint32_t i = 1; i < kStarTaps; ++i) EXPECT_EQ(weights[i * 4], 0.0f) << i;

    // Red 1 and green 0 side by side show that each channel uses its own attenuation.
    const float flat[4] = {1.0f, 0.0f, 1.0f, 1.0f};
    anamorphicStarTaps(0.001f, k, flat, offsets, weights);
    for (std::uint32_t j = 0; j < kStarTaps; ++j) {
        EXPECT_FLOAT_EQ(weights[j * 4], 0.63f);
        EXPECT_EQ(weights[j * 4 + 1], j == 0 ? 0.63f : 0.0f);
        EXPECT_EQ(weights[j * 4 + 3], 0.0f);
        EXPECT_EQ(offsets[j * 2 + 1], 0.0f);
    }
}

TEST(PostEffectStar, LaterPassesTakeTheirRowAndScale) {
    // The exponent scale that execute would pass for the second pass.
    const float k = starAttenuationScale() * 8.0f;
    float offsets[16];
    float weights[32];
    starTaps(1, 0.0f, 0.01f, k, 0.5f, offsets, weights);
    // Pass 1: row 2, times 2 x 0.5.
    EXPECT_FLOAT_EQ(weights[3 * 4 + 2], starColor(2, 3, 2) * std::pow(0.5f, k * 3.0f));
    // The same k is kept for pass 2, so only the colour row and the factor, now 3 * 0.5 = 1.5,
    // differ from the call before.
    starTaps(2, 0.0f, 0.01f, k, 0.5f, offsets, weights);
    EXPECT_FLOAT_EQ(weights[5 * 4 + 0], starColor(1, 5, 0) * std::pow(0.5f, k * 5.0f) * 1.5f);
}

// Covers the limit on x alone, on y alone, and in the negative direction. Attenuation 1 keeps
// every uncut weight above 0, so a weight of 0 can only come from the cut.
TEST(PostEffectStar, TapsReachingPointNineContributeNothing) {
    struct Case {
        float x, y;
    } cases[] = {{0.2f, 0.0f}, {0.0f, -0.2f}, {-0.2f, 0.1f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        float offsets[16];
        float weights[32];
        starTaps(2, c.x, c.y, 0.1f, 1.0f, offsets, weights);
        for (std::uint32_t i = 0; i < kStarTaps; ++i) {
            const bool kept = i <= 4;  // 0.8 is inside, 1.0 is not
            EXPECT_EQ(weights[i * 4] != 0.0f, kept) << i;
            EXPECT_EQ(offsets[i * 2], kept ? c.x * static_cast<float>(i) : 0.0f) << i;
            EXPECT_EQ(offsets[i * 2 + 1], kept ? c.y * static_cast<float>(i) : 0.0f) << i;
        }
        const float att[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        // The streak has only a horizontal step, so the case that steps along y lends its y value.
        anamorphicStarTaps(c.x != 0.0f ? c.x : c.y, 0.1f, att, offsets, weights);
        for (std::uint32_t j = 0; j < kStarTaps; ++j)
            EXPECT_EQ(weights[j * 4] != 0.0f, j <= 4) << j;
    }
    // A step that is not a number draws no tap anywhere.
    float offsets[16];
    float weights[32];
    // Even tap 0 is cut here, because 0 times not-a-number is still not a number.
    starTaps(0, std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.1f, 1.0f, offsets, weights);
    for (std::uint32_t i = 0; i < kStarTaps; ++i) {
        EXPECT_EQ(offsets[i * 2], 0.0f);
        EXPECT_EQ(weights[i * 4], 0.0f);
    }
}

// Values that are finite but too large are cut to 32, while infinity is refused and leaves the
// start value 4. The source key must arrive in every case, whether argument 0 was accepted or not.
TEST(PostEffectStar, ArgumentZeroSetsTheLineCountsOnlyWhenFiniteAndAtLeastOne) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float argument;
        std::int32_t lines;
    } cases[] = {{6.7f, 6}, {1.0f, 1},  {32.0f, 32}, {1.0e9f, 32}, {0.0f, 4},
                 {0.5f, 4}, {-3.0f, 4}, {nan, 4},    {inf, 4},     {-inf, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        CPostEffectFunctorRenderStarBase star;
        const float arguments[4] = {c.argument, 3.0f, 0.0f, 0.0f};
        star.setArguments(arguments);
        EXPECT_EQ(star.maxLineCount, c.lines);
        EXPECT_EQ(star.lineCount, c.lines);
        EXPECT_EQ(star.sourceKey, 3u);
    }
    CPostEffectFunctorRenderAnamorphicStarBase streak;
    // The streak takes its source key from argument 0, cut to a whole number: 2.9 gives 2. The 7
    // in the second place must be ignored.
    const float arguments[4] = {2.9f, 7.0f, 0.0f, 0.0f};
    streak.setArguments(arguments);
    EXPECT_EQ(streak.sourceKey, 2u);
    EXPECT_EQ(streak.attenuation[3], 1.0f);
}

// ---- Runs -----------------------------------------------------------------------------------

// What one pass handed the shader, read when the next pass sets its blend (and at the end).
struct PassRecord {
    std::vector<float> weights;  // eight float4
    float merge = 0.0f;
    std::vector<float> offsets;  // four registers
};

// Relies on the plan's order of parameters: index 0 holds the weights, index 1 the merge weight.
// If a value or the sampling vertex shader is missing, its part of the record stays empty or 0,
// and the comparison in the test fails.
PassRecord recordPass(CPostEffectShader* shader) {
    PassRecord r;
    const auto* w = static_cast<const float*>(shader->getParameterValue(0));
    const auto* m = static_cast<const float*>(shader->getParameterValue(1));
    if (w) r.weights.assign(w, w + 32);
    if (m) r.merge = *m;
    const SPostEffectRuntimePass* runtime = shader->getRuntimePass(0);
    if (runtime) {
        // The offsets are read back from the vertex shader object; four registers are 16 floats.
        if (auto* vs = dynamic_cast<CPostEffectVertexShaderSampling<8, 4>*>(runtime->vertexShader))
            r.offsets.assign(vs->offsets, vs->offsets + 16);
    }
    return r;
}

// A functor of the test's own that records every pass; it holds one reference of its own, as the
// registry's do, so that a pass's reference never ends it.
template <class Base>
class StarProbe : public Base {
public:
    StarProbe() { this->addRef(); }
    void setBlend(CPostEffectShader* shader) override {
        // At the first call no pass has been drawn yet, so nothing is recorded. Each later call
        // still finds the values of the pass before it: 12 passes give 11 records here and the
        // last one in finish.
        if (blends++ > 0) passes.push_back(recordPass(shader));
        Base::setBlend(shader);
    }
    bool finish() override {
        // execute calls finish only after every pass has succeeded, so a failed run lacks its last
        // record.
        passes.push_back(recordPass(lastShader));
        return Base::finish();
    }
    // finish takes no shader, so attachProbe stores it here; it must be set before a run.
    CPostEffectShader* lastShader = nullptr;
    int blends = 0;
    std::vector<PassRecord> passes;
};

class StarRunTest : public testing::PostEffectSceneTest {
protected:
    CPostEffectFunctor* make(const z64test::ZpsPlan& plan) { return makeEffect(plan); }
    // Runs a functor once: its answer; draws counts the quads it drew.
    bool run(CPostEffectFunctor* functor) {
        // Calls made while building the effect must not count as draws of this run.
        clearLog();
        const bool ok = functor->execute(container, device, effect->getShader());
        draws = calls("DrawPrimitive(").size();
        return ok;
    }
    // Attaches a probe to the effect's pass and prepares it as the system would.
    template <class Probe>
    void attachProbe(Probe& probe, float argument0, float argument1) {
        const float arguments[4] = {argument0, argument1, 0.0f, 0.0f};
        probe.setArguments(arguments);
        const std::uint8_t links[4] = {255, 255, 255, 255};
        // prepare looks up the source through the texture list and the source key, so attach and
        // setArguments have to come first.
        probe.attach(effect->getTextureList(), 0, 0, links);
        probe.lastShader = effect->getShader();
        // A failure here ends only this helper, not the test that called it.
        ASSERT_TRUE(probe.prepare(effect, effect->getShader(), creator, device));
    }
    // Per draw: whether its target was cleared since the previous draw, and the target's id.
    std::vector<std::pair<bool, std::string>> drawTargets() const {
        // Replays the log in order. A clear is remembered until the next draw uses it up, while
        // the target stays in force until another one is set, as on the device.
        std::vector<std::pair<bool, std::string>> out;
        bool cleared = false;
        std::string target;
        for (const std::string& line : log()) {
            if (line.rfind("Clear(", 0) == 0) cleared = true;
            if (line.rfind("SetRenderTarget(0,", 0) == 0) target = line;
            if (line.rfind("DrawPrimitive(", 0) == 0) {
                out.emplace_back(cleared, target);
                cleared = false;
            }
        }
        return out;
    }
    // Builds the very text the log holds for this texture's top surface, so targets can be
    // compared as strings.
    static std::string targetOf(CDX9Texture* t) {
        return "SetRenderTarget(0,#" + std::to_string(t->surface(0)->m_surface->id()) + ")";
    }

    std::size_t draws = 0;
};

TEST_F(StarRunTest, RegistryBuildsBothKindsWithTheirStartValues) {
    // Argument 0 is 0, which is below 1, so the line counts must keep their start value 4.
    auto* star = dynamic_cast<CPostEffectFunctorRenderStarBase*>(
        make(z64test::zpsStarPlan(kStar, 0.0f, 0.0f, 32, 16)));
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(star->maxLineCount, 4);
    EXPECT_EQ(star->lineCount, 4);
    EXPECT_EQ(star->length, 1.0f);
    EXPECT_EQ(star->attenuation, 0.95f);
    EXPECT_EQ(star->inclination, 25.0f);
    EXPECT_EQ(star->sourceKey, 0u);
    EXPECT_EQ(star->getWorkTextureCount(), 2u);
    // The plan's pass writes to texture 1 of the list and reads texture 0.
    EXPECT_EQ(star->getOutputTexture(effect->getShader()), effect->getTextureList()->getTexture(1));
    // Two distinct pooled work textures of the source's size and format; the rest empty.
    CDX9Texture* source = effect->getTextureList()->getTexture(0);
    ASSERT_NE(star->work[0], nullptr);
    ASSERT_NE(star->work[1], nullptr);
    EXPECT_NE(star->work[0], star->work[1]);
    for (CDX9Texture* w : {star->work[0], star->work[1]}) {
        EXPECT_EQ(w->m_record.width, source->m_record.width);
        EXPECT_EQ(w->m_record.height, source->m_record.height);
        EXPECT_EQ(w->m_record.formatCode(), source->m_record.formatCode());
    }
    for (int i = 2; i < 8; ++i) EXPECT_EQ(star->work[i], nullptr);

    // A second effect prepared afterwards takes the pooled textures of the first.
    CPostEffect* second = build(z64test::zpsStarPlan(kAnamorphic, 0.0f, 0.0f, 32, 16));
    ASSERT_NE(second, nullptr);
    auto* streak = dynamic_cast<CPostEffectFunctorRenderAnamorphicStarBase*>(
        second->getTechnique(0)->functors[0]);
    ASSERT_NE(streak, nullptr);
    EXPECT_EQ(streak->attenuation[0], 0.95f);
    EXPECT_EQ(streak->attenuation[3], 1.0f);
    EXPECT_EQ(streak->length, 1.0f);
    // The pool may hand the two textures out in either order.
    EXPECT_TRUE((streak->work[0] == star->work[0] && streak->work[1] == star->work[1]) ||
                (streak->work[0] == star->work[1] && streak->work[1] == star->work[0]));
    // A count of 0 shows that nothing else still holds the second effect.
    EXPECT_EQ(second->release(), 0);
}

// prepare finds no texture under key 7 and fails, and with it the whole build. The key is argument
// 1 for the star and argument 0 for the streak.
TEST_F(StarRunTest, SourceKeyWithoutATextureRefusesTheEffect) {
    EXPECT_EQ(build(z64test::zpsStarPlan(kStar, 4.0f, 7.0f, 32, 16)), nullptr);
    EXPECT_EQ(build(z64test::zpsStarPlan(kAnamorphic, 7.0f, 0.0f, 32, 16)), nullptr);
}

TEST_F(StarRunTest, MissingTexturesFailTheRunWithoutDrawing) {
    z64test::ZpsPlan plan = z64test::zpsStarPlan(kStar, 0.0f, 0.0f, 32, 16);
    // Only the output is missing: the source exists, so prepare succeeds and the failure has to
    // come from execute.
    plan.techniques[0].passes[0].outputKey = 5;
    ASSERT_NE(make(plan), nullptr);
    {
        // Probes hold the effect's texture list: they go before the effect.
        StarProbe<CPostEffectFunctorRenderStarBase> star;
        attachProbe(star, 0.0f, 0.0f);
        EXPECT_FALSE(run(&star));
        EXPECT_EQ(draws, 0u);
        // With no lines there would be nothing to draw, yet the run must still fail, because the
        // textures are checked before the line loop.
        star.lineCount = 0;
        EXPECT_FALSE(run(&star));
    }

    // Output present, source key moved to an empty slot after prepare.
    safeRelease(container);
    safeRelease(effect);
    ASSERT_NE(make(z64test::zpsStarPlan(kAnamorphic, 0.0f, 0.0f, 32, 16)), nullptr);
    StarProbe<CPostEffectFunctorRenderAnamorphicStarBase> streak;
    attachProbe(streak, 0.0f, 0.0f);
    // The work textures are already made, so only the lookup of the source in execute can fail.
    streak.sourceKey = 9;
    EXPECT_FALSE(run(&streak));
    EXPECT_EQ(draws, 0u);
    // Work textures never prepared.
    StarProbe<CPostEffectFunctorRenderAnamorphicStarBase> bare;
    const std::uint8_t links[4] = {255, 255, 255, 255};
    // Attached to valid textures but never prepared, so both work slots are still null.
    bare.attach(effect->getTextureList(), 0, 0, links);
    EXPECT_FALSE(run(&bare));
    EXPECT_EQ(draws, 0u);
}

// A line costs three draws, so 3 lines give 9 and 6 lines give 18. Six lines against the start
// maximum of 4 fail, and are allowed once argument 0 raises the maximum to 6. Counts of 0 and
// below succeed without a draw.
TEST_F(StarRunTest, LineCountParameterDecidesTheLinesWithinTheMaximum) {
    struct Case {
        float argument;   // argument 0
        float parameter;  // "STAR_PARAM_LINE_NUM"
        bool ok;
        std::size_t draws;
    } cases[] = {{0.0f, 0.0f, true, 0},
                 {0.0f, 6.0f, false, 0},
                 {0.0f, 3.0f, true, 9},
                 {6.0f, 6.0f, true, 18},
                 {0.0f, -2.0f, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameter);
        z64test::ZpsPlan plan = z64test::zpsStarPlan(kStar, c.argument, 0.0f, 32, 16);
        z64test::addStarParameter(plan, "nLines", "STAR_PARAM_LINE_NUM", 42, {c.parameter});
        CPostEffectFunctor* star = make(plan);
        ASSERT_NE(star, nullptr);
        EXPECT_EQ(run(star), c.ok);
        EXPECT_EQ(draws, c.draws);
        // -1 means that no pass is open, after failed runs as well as good ones.
        EXPECT_EQ(effect->getShader()->getCurrentPass(), -1);
        safeRelease(container);
        safeRelease(effect);
    }
}

// The first cases give a right value under a wrong type code (42 is int, 21 float, 25 float4); the
// others give the right type with values in and out of range. An attenuation of exactly 0 is
// allowed, and an inclination has no range. The fourth streak attenuation is checked although no
// weight uses it.
TEST_F(StarRunTest, ParametersOfTheWrongTypeOrOutOfRangeFailTheRun) {
    struct Case {
        const char* functor;
        const char* semantic;
        std::uint32_t type;
        std::vector<float> value;
        bool ok;
    } cases[] = {
        {kStar, "STAR_PARAM_LINE_NUM", 21, {2.0f}, false},
        {kStar, "STAR_PARAM_LENGTH", 42, {1.0f}, false},
        {kStar, "STAR_PARAM_ATTENUATION", 25, {0.5f, 0.5f, 0.5f, 0.5f}, false},
        {kStar, "STAR_PARAM_INCLINATION", 42, {10.0f}, false},
        {kStar, "STAR_PARAM_LENGTH", 21, {-0.5f}, false},
        {kStar, "STAR_PARAM_ATTENUATION", 21, {1.5f}, false},
        {kStar, "STAR_PARAM_ATTENUATION", 21, {0.0f}, true},
        {kStar, "STAR_PARAM_INCLINATION", 21, {90.0f}, true},
        {kAnamorphic, "STAR_PARAM_ANAMORPHIC_LENGTH", 42, {1.0f}, false},
        {kAnamorphic, "STAR_PARAM_ANAMORPHIC_ATTENUATION", 21, {0.5f}, false},
        {kAnamorphic, "STAR_PARAM_ANAMORPHIC_LENGTH", 21, {-1.0f}, false},
        {kAnamorphic, "STAR_PARAM_ANAMORPHIC_ATTENUATION", 25, {0.5f, 0.5f, 0.5f, 1.5f}, false},
        {kAnamorphic, "STAR_PARAM_ANAMORPHIC_ATTENUATION", 25, {0.5f, 0.0f, 1.0f, 0.2f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.functor) + " " + c.semantic);
        z64test::ZpsPlan plan = z64test::zpsStarPlan(c.functor, 0.0f, 0.0f, 32, 16);
        z64test::addStarParameter(plan, "value", c.semantic, c.type, c.value);
        CPostEffectFunctor* functor = make(plan);
        ASSERT_NE(functor, nullptr);
        EXPECT_EQ(run(functor), c.ok);
        // 4 lines or 2 sides, times three passes. The names are compared as pointers, which works
        // because the cases hold the constants themselves.
        EXPECT_EQ(draws, c.ok ? (c.functor == kStar ? 12u : 6u) : 0u);
        safeRelease(container);
        safeRelease(effect);
    }
}

TEST_F(StarRunTest, EveryLineBuildsThroughBothWorkTexturesIntoTheOutput) {
    ASSERT_NE(make(z64test::zpsStarPlan(kStar, 0.0f, 0.0f, 32, 16)), nullptr);
    StarProbe<CPostEffectFunctorRenderStarBase> star;
    attachProbe(star, 0.0f, 0.0f);
    // Without tilt the four lines point to 0, 90, 180 and 270 degrees.
    star.inclination = 0.0f;
    star.attenuation = 0.5f;
    ASSERT_TRUE(run(&star));
    ASSERT_EQ(draws, 12u);
    const std::string w0 = targetOf(star.work[0]);
    const std::string w1 = targetOf(star.work[1]);
    const std::string out = targetOf(effect->getTextureList()->getTexture(1));
    // One row holds two lines. Every draw into a work texture follows a clear; the output is
    // cleared before the first line only, and the other three add to it.
    const std::vector<std::pair<bool, std::string>> expected = {
        {true, w0}, {true, w1}, {true, out},  {true, w0}, {true, w1}, {false, out},
        {true, w0}, {true, w1}, {false, out}, {true, w0}, {true, w1}, {false, out}};
    EXPECT_EQ(drawTargets(), expected);
    // The functor's own blend, not the pass's (alpha blending off, word 0).
    EXPECT_EQ(device->getCachedBlend(), kStarBlendWord);
    EXPECT_EQ(device->getCachedAlphaBlendEnable(0), 1);

    ASSERT_EQ(star.passes.size(), 12u);
    const float k0 = starAttenuationScale();
    for (std::uint32_t e = 0; e < 4; ++e) {
        // Line e at e x 90 degrees: x follows the sine over width 32, y the cosine over 16.
        float sn = 0.0f, cs = 0.0f;
        // Uses the same sine and cosine function as the run, so the results can be compared
        // exactly rather than within a tolerance.
        fastSinCos(static_cast<float>(e) * 6.2831855f / 4.0f, &sn, &cs);
        float step[2] = {sn * 0.3f / 32.0f, cs * 0.3f / 16.0f};
        float k = k0;
        for (std::uint32_t p = 0; p < 3; ++p) {
            SCOPED_TRACE(::testing::Message() << "line " << e << " pass " << p);
            const PassRecord& r = star.passes[e * 3 + p];
            float offsets[16];
            float weights[32];
            // Feeds the expected step and exponent scale to starTaps. This checks what execute
            // passes on from pass to pass, not the tap formula, which has its own tests above.
            starTaps(p, step[0], step[1], k, 0.5f, offsets, weights);
            EXPECT_EQ(r.weights, std::vector<float>(weights, weights + 32));
            EXPECT_EQ(r.offsets, std::vector<float>(offsets, offsets + 16));
            // Only the last pass of a line is scaled down, by 1 / 4 lines.
            EXPECT_EQ(r.merge, p == 2 ? 0.25f : 1.0f);
            step[0] *= 8.0f;
            step[1] *= 8.0f;
            k *= 8.0f;
        }
    }
}

}  // namespace star_test
}  // namespace mgfx

namespace mgfx {
namespace star_test {

TEST_F(StarRunTest, AnamorphicDrawsTwoSidesOfThreePasses) {
    ASSERT_NE(make(z64test::zpsStarPlan(kAnamorphic, 0.0f, 0.0f, 32, 16)), nullptr);
    StarProbe<CPostEffectFunctorRenderAnamorphicStarBase> streak;
    attachProbe(streak, 0.0f, 0.0f);
    // Different values for red and green, with blue left at 0.95, reveal a mixed-up channel.
    streak.attenuation[0] = 0.5f;
    streak.attenuation[1] = 0.25f;
    streak.attenuation[3] = 0.0f;  // read, never used in a weight
    ASSERT_TRUE(run(&streak));
    const std::string w0 = targetOf(streak.work[0]);
    const std::string w1 = targetOf(streak.work[1]);
    const std::string out = targetOf(effect->getTextureList()->getTexture(1));
    // The first side clears the output, the second adds to it.
    const std::vector<std::pair<bool, std::string>> expected = {
        {true, w0}, {true, w1}, {true, out}, {true, w0}, {true, w1}, {false, out}};
    EXPECT_EQ(drawTargets(), expected);
    ASSERT_EQ(streak.passes.size(), 6u);
    const float k0 = starAttenuationScale();
    for (std::uint32_t side = 0; side < 2; ++side) {
        float k = k0;
        // Width 32 and length 1 give a step of 0.3 / 32, positive for the first side and negative
        // for the second.
        float step = (side == 0 ? 1.0f : -1.0f) * 0.3f / 32.0f;
        for (std::uint32_t p = 0; p < 3; ++p) {
            SCOPED_TRACE(::testing::Message() << "side " << side << " pass " << p);
            const PassRecord& r = streak.passes[side * 3 + p];
            ASSERT_EQ(r.weights.size(), 32u);
            ASSERT_EQ(r.offsets.size(), 16u);
            for (std::uint32_t j = 0; j < kStarTaps; ++j) {
                const float fj = static_cast<float>(j);
                // The limit is worked out anew here instead of through anamorphicStarTaps. In the
                // third pass the step is 0.3 / 32 * 64 = 0.6, so tap 1 stays and taps 2 to 7 are
                // cut.
                const bool cut = std::fabs(step * fj) >= 0.9f;
                EXPECT_FLOAT_EQ(r.weights[j * 4 + 0], cut ? 0.0f : std::pow(0.5f, k * fj) * 0.63f);
                EXPECT_FLOAT_EQ(r.weights[j * 4 + 1], cut ? 0.0f : std::pow(0.25f, k * fj) * 0.63f);
                EXPECT_FLOAT_EQ(r.weights[j * 4 + 2], cut ? 0.0f : std::pow(0.95f, k * fj) * 0.63f);
                EXPECT_EQ(r.weights[j * 4 + 3], 0.0f);
                EXPECT_FLOAT_EQ(r.offsets[j * 2], cut ? 0.0f : step * fj);
                EXPECT_EQ(r.offsets[j * 2 + 1], 0.0f);
            }
            // Each of the two sides adds half of its result to the output.
            EXPECT_EQ(r.merge, p == 2 ? 0.5f : 1.0f);
            step *= 8.0f;
            k *= 8.0f;
        }
    }
}

// Here the pass has already begun when the failure shows, so besides drawing nothing the run has
// to undo the target and the blend override.
TEST_F(StarRunTest, MissingWeightParametersFailThePassAndCloseIt) {
    struct Case {
        const char* functor;
        bool weights, merge;
    } cases[] = {{kStar, false, true}, {kStar, true, false}, {kAnamorphic, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.functor << " " << c.weights << c.merge);
        z64test::ZpsPlan plan = z64test::zpsStarPlan(c.functor, 0.0f, 0.0f, 32, 16);
        if (!c.merge) plan.parameters.erase(plan.parameters.begin() + 1);
        if (!c.weights) plan.parameters.erase(plan.parameters.begin());
        // Whichever of the two weight parameters was removed, the other one now stands at index 0.
        plan.techniques[0].passes[0].parameters = {0};
        CPostEffectFunctor* functor = make(plan);
        ASSERT_NE(functor, nullptr);
        // Noted before the run, to show afterwards that the old render target is back.
        CDX9Surface* target = device->getColorTarget(0);
        EXPECT_FALSE(run(functor));
        EXPECT_EQ(draws, 0u);
        // The pass is ended: its target popped, no override left for a later pass.
        CPostEffectShader* shader = effect->getShader();
        EXPECT_EQ(shader->getCurrentPass(), -1);
        EXPECT_EQ(shader->getOutputCount(), 0u);
        EXPECT_EQ(device->getColorTarget(0), target);
        // The pass's own blend word (0) applies again.
        ASSERT_TRUE(shader->beginPass(nullptr, 0, 0));
        EXPECT_EQ(device->getCachedBlend(), 0u);
        shader->endPass();
        safeRelease(container);
        safeRelease(effect);
    }
}

// ---- Pictures -------------------------------------------------------------------------------

class StarPictureTest : public testing::PostEffectPictureTest {
protected:
    // Renders the effect of the plan over a 128 x 72 source with a white spot; its output.
    CDX9Texture* draw(const z64test::ZpsPlan& plan) {
        effect = build(plan);
        if (!effect) return nullptr;
        CPostEffectParamContainer* container = effect->createParamContainer(0);
        if (!container) return nullptr;
        CDX9Texture* source = spotTexture(128, 72, 52, 30, 3, 0xFFFFFFFFu);
        const bool ok = source && effect->render(source, 0, container);
        // Released whether the render succeeded or not. The returned texture belongs to the
        // effect, which the fixture keeps, so it outlives this call.
        container->release();
        return ok ? effect->getTextureList()->getTexture(1) : nullptr;
    }
};

TEST_F(StarPictureTest, FourLineStar) {
    CDX9Texture* out = draw(z64test::zpsStarPlan(kStar, 0.0f, 0.0f));
    ASSERT_NE(out, nullptr);
    // Four lines of three passes: the start values hold, as the plan sets no line count.
    EXPECT_EQ(count("DrawPrimitive("), 12u);
    EXPECT_EQ(checkGolden("star_four_lines", out), "");
}

TEST_F(StarPictureTest, AnamorphicStreak) {
    CDX9Texture* out = draw(z64test::zpsStarPlan(kAnamorphic, 0.0f, 0.0f));
    ASSERT_NE(out, nullptr);
    // Two sides of three passes.
    EXPECT_EQ(count("DrawPrimitive("), 6u);
    EXPECT_EQ(checkGolden("star_anamorphic_streak", out), "");
}

}  // namespace star_test
}  // namespace mgfx
