// The simple post-effect functors: the standard run order, their per-run state and the values
// they compute.
#include "gfx/posteffect/posteffect_functors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "gfx/device/device_test_support.h"
#include "gfx/posteffect/posteffect_core_test_support.h"
#include "platform/d3d9/d3d9.h"

namespace mgfx {
namespace {

// ---- Run order ------------------------------------------------------------------------------

// Records the steps of execute and answers scripted results.
class FunctorsStepProbe : public CPostEffectFunctorDefault {
public:
    // Each step appends its name and a space, so a single string shows both which steps ran and in
    // what order.
    bool preRender(CPostEffectParamContainer*, CDX9GraphicsDevice*, CPostEffectShader*) override {
        steps += "pre ";
        return results[0];
    }
    bool render(CPostEffectParamContainer*, CDX9GraphicsDevice*, CPostEffectShader*) override {
        steps += "render ";
        return results[1];
    }
    bool postRender(CPostEffectParamContainer*, CDX9GraphicsDevice*, CPostEffectShader*) override {
        steps += "post ";
        return results[2];
    }
    // Answers of preRender, render and postRender, in that order.
    bool results[3] = {true, true, true};
    std::string steps;
};

// Each row gives the three scripted answers, the steps that must then have run and the result of
// execute. In the last row all three steps run, yet the result is false, because the answer of
// postRender is the answer of the run.
TEST(PostEffectFunctors, DefaultRunStopsAtTheFirstFalse) {
    struct Case {
        bool pre, render, post;
        const char* steps;
        bool result;
    } cases[] = {
        {true, true, true, "pre render post ", true},
        {false, true, true, "pre ", false},
        {true, false, true, "pre render ", false},
        {true, true, false, "pre render post ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        FunctorsStepProbe probe;
        probe.results[0] = c.pre;
        probe.results[1] = c.render;
        probe.results[2] = c.post;
        EXPECT_EQ(probe.execute(nullptr, nullptr, nullptr), c.result);
        EXPECT_EQ(probe.steps, c.steps);
    }
}

// The two outer steps answer true even with null arguments, so the false from execute comes from
// render, which has no shader to draw with.
TEST(PostEffectFunctors, DefaultStepsWithoutAShaderFailTheRender) {
    CPostEffectFunctorDefault functor;
    EXPECT_TRUE(functor.preRender(nullptr, nullptr, nullptr));
    EXPECT_TRUE(functor.postRender(nullptr, nullptr, nullptr));
    EXPECT_FALSE(functor.execute(nullptr, nullptr, nullptr));
}

// Calling preRender and postRender directly plays through one finished run without a device:
// postRender marks the functor done, and the next preRender then refuses.
TEST(PostEffectFunctors, OnceRendersUntilResetOnly) {
    CPostEffectFunctorOnce once;
    EXPECT_TRUE(once.preRender(nullptr, nullptr, nullptr));
    EXPECT_TRUE(once.postRender(nullptr, nullptr, nullptr));
    EXPECT_FALSE(once.preRender(nullptr, nullptr, nullptr));
    // The refusal of preRender is enough to stop execute before it reaches render.
    EXPECT_FALSE(once.execute(nullptr, nullptr, nullptr));
    once.reset();
    EXPECT_TRUE(once.preRender(nullptr, nullptr, nullptr));
}

// Truncation goes toward zero on both sides, so 2.9 becomes 2 and -2.9 becomes -2, not -3. The
// value 3e9 is finite but above 2147483647, the largest int32, and takes the same result as NaN
// and the infinities.
TEST(PostEffectFunctors, ArgumentsTruncateAndOutOfRangeIsUnset) {
    struct Case {
        float in;
        std::int32_t out;
    } cases[] = {
        {0.0f, 0},
        {2.9f, 2},
        {-2.9f, -2},
        {4.0f, 4},
        {NAN, 0x7FFFFFFF},
        {INFINITY, 0x7FFFFFFF},
        {-INFINITY, 0x7FFFFFFF},
        {3e9f, 0x7FFFFFFF},
        {-3e9f, 0x7FFFFFFF},
    };
    for (const Case& c : cases) EXPECT_EQ(postEffectArgumentToInt(c.in), c.out) << c.in;

    CPostEffectFunctorSwitchTex sw;
    EXPECT_EQ(sw.keyA, CPostEffectFunctor::kUnset);
    // Only the first two arguments are keys here; the two 9.0 values must have no effect.
    const float args[4] = {3.7f, 1.2f, 9.0f, 9.0f};
    sw.setArguments(args);
    EXPECT_EQ(sw.keyA, 3u);
    EXPECT_EQ(sw.keyB, 1u);

    CPostEffectFunctorMRT mrt;
    // The first argument counts all targets including the pass output, so 3 leaves room for two
    // extra keys. The 7.0 lies beyond the count and its key must stay unset.
    const float mrtArgs[4] = {3.0f, 5.0f, 6.0f, 7.0f};
    mrt.setArguments(mrtArgs);
    EXPECT_EQ(mrt.targetCount, 3u);
    EXPECT_EQ(mrt.extraKeys[0], 5u);
    EXPECT_EQ(mrt.extraKeys[1], 6u);
    EXPECT_EQ(mrt.extraKeys[2], CPostEffectFunctor::kUnset);
}

// ---- Computations -----------------------------------------------------------------------------

SDofMergeInputs functorsDofInputs() {
    // A well-formed camera that the tests below change one field at a time. Its spread is 720 *
    // 0.05 / (10 * 2 * tan(0.4)), about 4.26, and with a depth range of 0 to 1 the texel position
    // equals the depth value.
    SDofMergeInputs in{};
    in.focusDistance = 10.0f;
    in.fieldOfView = 0.8f;
    in.aperture = 0.05f;
    in.nearZ = 1.0f;
    in.farZ = 1000.0f;
    in.screenHeight = 720.0f;
    in.minZ = 0.0f;
    in.maxZ = 1.0f;
    return in;
}

// Three codes are converted and the rest pass through. The rows for 1 and 15 also show that codes
// which are results of the conversion are left alone.
TEST(PostEffectFunctors, DofMergeWeightFormats) {
    const std::int32_t cases[][2] = {{9, 0}, {10, 1}, {24, 15}, {1, 1}, {15, 15}, {21, 21}};
    for (const auto& c : cases) EXPECT_EQ(dofMergeWeightFormat(c[0]), c[1]) << c[0];
}

// The ends must be the near and far planes plus the constant 0.00001 that the function adds. At
// the far end the sum is 1 - 0.999 = 0.001; in single precision its rounding error alone could
// move a depth of 1000 by hundredths of a unit, far outside the tolerance used here.
TEST(PostEffectFunctors, DofMergeDepthsSpanNearToFar) {
    const SDofMergeInputs in = functorsDofInputs();
    EXPECT_NEAR(dofMergeDepth(in, 0, 256), 1.00001, 1e-9);
    EXPECT_NEAR(dofMergeDepth(in, 255, 256), 1000.00001, 1e-6);
    double previous = 0.0;
    for (std::uint32_t i = 0; i < 256; ++i) {
        const double z = dofMergeDepth(in, i, 256);
        // Depth must rise strictly, or two texels could change sides of the focus plane out of
        // order.
        EXPECT_GT(z, previous) << i;
        previous = z;
    }
}

TEST(PostEffectFunctors, DofMergeWeightsAreSharpAtFocusAndSplitAroundIt) {
    SDofMergeInputs in = functorsDofInputs();
    const std::uint32_t focusTexel = 200;
    // Taking the focus distance from a texel puts the focus plane on it, at a depth of about 4.62.
    // The value is rounded to float, but the clamp in dofMergeWeight absorbs so small a difference
    // and the byte is still exactly 127.
    in.focusDistance = dofMergeDepth(in, focusTexel, 256);
    EXPECT_EQ(dofMergeWeight(in, focusTexel, 256), 127);
    // With this focus the spread is about 9.2. Texel 0 has a blur near 33 and comes out as 3;
    // texel 255 has a blur near 9.2 and comes out as 241. The limits leave some room around both.
    EXPECT_LT(dofMergeWeight(in, 0, 256), 10);     // far in front: nearly fully blurred
    EXPECT_GT(dofMergeWeight(in, 255, 256), 200);  // far behind
    // The comparisons allow equality because neighbours of the focus texel fall in the sharp band
    // and also give 127.
    for (std::uint32_t i = 0; i < focusTexel; ++i) EXPECT_LE(dofMergeWeight(in, i, 256), 127) << i;
    for (std::uint32_t i = focusTexel; i < 256; ++i)
        EXPECT_GE(dofMergeWeight(in, i, 256), 127) << i;
}

// Each row breaks one division: the texel position becomes 0 / 0, the spread divides by tan(0) or
// by a zero focus distance, or the depth scale divides by an empty range. The byte must be 127 for
// each sampled texel, since casting a NaN to an integer is undefined.
TEST(PostEffectFunctors, DofMergeWeightsNeverTurnNaNOrInfinityIntoBytes) {
    struct Case {
        const char* what;
        std::uint32_t width;
        float fov, focus, minZ, maxZ;
    } cases[] = {
        {"one texel wide", 1, 0.8f, 10.0f, 0.0f, 1.0f},
        {"zero field of view", 256, 0.0f, 10.0f, 0.0f, 1.0f},
        {"zero focus distance", 256, 0.8f, 0.0f, 0.0f, 1.0f},
        {"empty depth range", 256, 0.8f, 10.0f, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SDofMergeInputs in = functorsDofInputs();
        in.fieldOfView = c.fov;
        in.focusDistance = c.focus;
        in.minZ = c.minZ;
        in.maxZ = c.maxZ;
        // Steps of 17 sample a 256-texel row from 0 to 255 inclusive, as 255 is 15 * 17; a row of
        // one texel is tested once.
        for (std::uint32_t i = 0; i < c.width; i += 17)
            EXPECT_EQ(dofMergeWeight(in, i, c.width), 127) << i;
    }
}

// The rows cover zero, positive and negative contrast. At zero the average drops out and the
// offset is the brightness itself. At 0.5 the scale doubles and the offset is (0.1 - 0.2) / 0.5 =
// -0.2; at -0.5 the scale is 1.5 and the offset is -0.2 + 0.1 = -0.1.
TEST(PostEffectFunctors, BrightnessContrastChannels) {
    struct Case {
        float b, c, a, scale, offset;
    } cases[] = {
        {0.25f, 0.0f, 0.5f, 1.0f, 0.25f},
        {-0.5f, 0.0f, 0.7f, 1.0f, -0.5f},
        {0.1f, 0.5f, 0.4f, 2.0f, (0.1f - 0.5f * 0.4f) / 0.5f},
        {0.1f, -0.5f, 0.4f, 1.5f, 0.4f * -0.5f + 0.1f},
    };
    for (const Case& c : cases) {
        float scale = 0.0f;
        float offset = 0.0f;
        brightnessContrastChannel(c.b, c.c, c.a, &scale, &offset);
        EXPECT_FLOAT_EQ(scale, c.scale) << c.c;
        EXPECT_FLOAT_EQ(offset, c.offset) << c.c;
    }
}

// The planes are 100 apart, which keeps the expected values easy to check: 1.01 is 101 / 100 and
// -0.01 is 1 / -100.
TEST(PostEffectFunctors, ColorCorrectDepthVector) {
    float z2w[4];
    imageColorCorrectZ2W(1.0f, 101.0f, z2w);
    EXPECT_FLOAT_EQ(z2w[0], 101.0f);
    EXPECT_FLOAT_EQ(z2w[1], 1.01f);
    EXPECT_FLOAT_EQ(z2w[2], -100.0f);
    EXPECT_FLOAT_EQ(z2w[3], -0.01f);
}

// ---- Colour-write flags of MRT ----------------------------------------------------------------

class FunctorsMrtDevice : public testing::DeviceTest {
protected:
    // Keeps only the four Direct3D 9 colour-write states: 168 belongs to target 0, and 190, 191
    // and 192 to targets 1 to 3. In their values the bits 1, 2 and 4 are red, green and blue and 8
    // is alpha, so 7 means colour only, 8 alpha only and 15 both.
    std::vector<std::string> colorWrites() const {
        std::vector<std::string> out;
        for (const std::string& line : calls("SetRenderState(")) {
            // The bracket and comma are part of the match, so a state's value can't be mistaken
            // for its number.
            for (const char* state : {"(168,", "(190,", "(191,", "(192,"}) {
                if (line.find(state) != std::string::npos) out.push_back(line);
            }
        }
        return out;
    }
};

// Five is one above kMaxTargets. The refusal has to come in preRender, before anything is sent:
// the empty log shows that neither target nor flag was touched.
TEST_F(FunctorsMrtDevice, MoreThanFourTargetsRenderNothing) {
    CPostEffectFunctorMRT mrt;
    const float args[4] = {5.0f, 1.0f, 2.0f, 3.0f};
    mrt.setArguments(args);
    EXPECT_FALSE(mrt.preRender(nullptr, device, nullptr));
    EXPECT_FALSE(mrt.execute(nullptr, device, nullptr));
    EXPECT_TRUE(log().empty());
}

TEST_F(FunctorsMrtDevice, ExtraTargetsTakeTargetZeroFlagsAndGetThemBack) {
    // Target 0 writes colour without alpha, a value of 7, while targets 2 and 3 start at 0 and 15.
    // Since each differs from 7, taking over the flags must show up as a state change for both.
    device->setColorWriteEnable(0, true, false);
    device->setColorWriteEnable(2, false, false);
    device->setColorWriteEnable(3, true, true);
    // The set-up calls are dropped from the log so that it holds just what preRender sends.
    clearLog();
    CPostEffectFunctorMRT mrt;
    const float args[4] = {4.0f, 1.0f, 2.0f, 3.0f};
    mrt.setArguments(args);
    ASSERT_TRUE(mrt.preRender(nullptr, device, nullptr));
    EXPECT_EQ(colorWrites(),
              (std::vector<std::string>{"SetRenderState(190,7)", "SetRenderState(191,7)",
                                        "SetRenderState(192,7)"}));
    // Makes target 1 differ from what preRender gave it. postRender must go back to the flags
    // saved before the pass, here 0, whatever the flags are by then.
    device->setColorWriteEnable(1, false, true);  // the pass may change them
    clearLog();
    ASSERT_TRUE(mrt.postRender(nullptr, device, nullptr));
    EXPECT_EQ(colorWrites(),
              (std::vector<std::string>{"SetRenderState(190,0)", "SetRenderState(191,0)",
                                        "SetRenderState(192,15)"}));
}

// With a count of 1 there are no targets after target 0, so nothing is saved or sent, even though
// target 1's flags were set differently beforehand. The keys of 7 lie beyond the count and are
// ignored.
TEST_F(FunctorsMrtDevice, OneTargetChangesNoFlags) {
    device->setColorWriteEnable(1, false, true);
    clearLog();
    CPostEffectFunctorMRT mrt;
    const float args[4] = {1.0f, 7.0f, 7.0f, 7.0f};
    mrt.setArguments(args);
    EXPECT_TRUE(mrt.preRender(nullptr, device, nullptr));
    EXPECT_TRUE(mrt.postRender(nullptr, device, nullptr));
    EXPECT_TRUE(colorWrites().empty());
}

// ---- Through a built effect -------------------------------------------------------------------

std::vector<std::uint8_t> functorsFloatBytes(std::initializer_list<float> values) {
    // Parameter values in a plan are raw bytes, so the floats are copied in the machine's own
    // layout, one after another.
    std::vector<std::uint8_t> out(values.size() * sizeof(float));
    std::size_t at = 0;
    for (float v : values) {
        std::memcpy(out.data() + at, &v, sizeof(float));
        at += sizeof(float);
    }
    return out;
}

// The type code and the value are set independently: the byte size follows from the number of
// floats alone. The depth-of-field plan uses this to make a parameter with enough bytes but
// another type.
z64test::ZpsParameter functorsParam(const std::string& name, std::uint32_t type,
                                    std::initializer_list<float> value,
                                    const std::string& semantic = "") {
    z64test::ZpsParameter p;
    p.name = name;
    p.semantic = semantic;
    p.typeCode = type;
    p.value = functorsFloatBytes(value);
    return p;
}

// The small plan with the first pass's functor and arguments replaced.
z64test::ZpsPlan functorsPlan(const std::string& functor, std::array<float, 4> arguments = {}) {
    // Starting from a working plan keeps the rest of the effect the same in each test, so
    // differences in the log come from the functor and its arguments.
    z64test::ZpsPlan plan = z64test::zpsSmallPlan();
    plan.techniques[0].passes[0].functor = functor;
    plan.techniques[0].passes[0].arguments = arguments;
    return plan;
}

class FunctorsEffectTest : public testing::PostEffectCoreTest {
protected:
    void SetUp() override {
        PostEffectCoreTest::SetUp();
        input = device->createTexture(64, 32, 1, 1, 0, 0);
        ASSERT_NE(input, nullptr);
        // The scene stays open for the whole test, and TearDown ends it before the objects used in
        // it are released.
        ASSERT_TRUE(device->beginScene(0, 0, 1.0f, 0));
    }
    void TearDown() override {
        // TearDown also runs when SetUp stopped at a failed assertion, so the device may be null
        // here.
        if (device) device->endScene();
        safeRelease(container);
        safeRelease(effect);
        safeRelease(input);
        PostEffectCoreTest::TearDown();
    }
    // Builds the effect and its container; the pass's functor.
    CPostEffectFunctor* make(const z64test::ZpsPlan& plan) {
        // The effect and container go into the fixture's members without releasing what was there.
        // A test that calls this twice must release the first pair or move it elsewhere before the
        // second call. The returned functor belongs to the effect and must not be used after the
        // effect is released.
        effect = build(plan);
        if (!effect) return nullptr;
        container = effect->createParamContainer(0);
        if (!container || !effect->getTechnique(0)) return nullptr;
        return effect->getTechnique(0)->functors[0];
    }
    // Renders technique 0 once; the draws it made.
    std::size_t renderDraws() {
        // The result of render is not looked at; a run that is refused or fails shows up as zero
        // draws.
        clearLog();
        effect->render(input, 0, container);
        return calls("DrawPrimitive(").size();
    }
    // The log of one render with object numbers left out.
    std::vector<std::string> renderShape() {
        // Two effects own different device objects, so their logs can match only without the
        // numbers: "SetRenderTarget(0,#12)" and "SetRenderTarget(0,#7)" both become
        // "SetRenderTarget(0,#)".
        clearLog();
        effect->render(input, 0, container);
        std::vector<std::string> out;
        for (const std::string& line : log()) {
            std::string shape;
            for (std::size_t i = 0; i < line.size(); ++i) {
                shape += line[i];
                // The '#' itself is kept and the digits after it are skipped, so an object
                // argument still differs from a plain number.
                if (line[i] != '#') continue;
                while (i + 1 < line.size() && line[i + 1] >= '0' && line[i + 1] <= '9') ++i;
            }
            out.push_back(std::move(shape));
        }
        return out;
    }
    std::vector<float> floats(const char* name, std::uint32_t count) {
        std::uint32_t size = 0;
        const void* value = container->getParameter(name, &size, nullptr, nullptr);
        // A missing or too short parameter gives an empty vector, so the caller's comparison fails
        // instead of reading past the value.
        if (!value || size < count * sizeof(float)) return {};
        std::vector<float> out(count);
        std::memcpy(out.data(), value, count * sizeof(float));
        return out;
    }

    CDX9Texture* input = nullptr;
    CPostEffect* effect = nullptr;
    CPostEffectParamContainer* container = nullptr;
};

// Two runs in a row must both draw: the standard functor carries nothing over from one run to the
// next.
TEST_F(FunctorsEffectTest, DefaultDrawsEveryRun) {
    ASSERT_NE(
        dynamic_cast<CPostEffectFunctorDefault*>(make(functorsPlan("PostEffectFunctorDefault"))),
        nullptr);
    EXPECT_EQ(renderDraws(), 1u);
    EXPECT_EQ(renderDraws(), 1u);
}

TEST_F(FunctorsEffectTest, OnceDrawsOnceUntilReset) {
    auto* once = dynamic_cast<CPostEffectFunctorOnce*>(make(functorsPlan("PostEffectFunctorOnce")));
    ASSERT_NE(once, nullptr);
    EXPECT_EQ(renderDraws(), 1u);
    EXPECT_EQ(renderDraws(), 0u);
    // The third run shows that a refused run doesn't clear the done mark; only reset does.
    EXPECT_EQ(renderDraws(), 0u);
    once->reset();
    EXPECT_EQ(renderDraws(), 1u);
    EXPECT_EQ(renderDraws(), 0u);
}

TEST_F(FunctorsEffectTest, MrtOfOneTargetSendsWhatDefaultSends) {
    ASSERT_NE(make(functorsPlan("PostEffectFunctorDefault")), nullptr);
    // The first pair is moved into locals because make overwrites the members. From here on this
    // test has to release it itself, as TearDown sees only the members.
    CPostEffect* plain = effect;
    CPostEffectParamContainer* plainContainer = container;
    effect = nullptr;
    container = nullptr;
    auto* mrt = dynamic_cast<CPostEffectFunctorMRT*>(
        make(functorsPlan("PostEffectFunctorMRT", {1.0f, 0.0f, 0.0f, 0.0f})));
    ASSERT_NE(mrt, nullptr);
    EXPECT_EQ(mrt->targetCount, 1u);
    // Each run follows one of the other effect, so both find the device in the same state.
    std::swap(plain, effect);
    std::swap(plainContainer, container);
    renderShape();
    std::swap(plain, effect);
    std::swap(plainContainer, container);
    renderShape();
    std::swap(plain, effect);
    std::swap(plainContainer, container);
    const std::vector<std::string> expected = renderShape();
    std::swap(plain, effect);
    std::swap(plainContainer, container);
    EXPECT_EQ(renderShape(), expected);
    // Guards against two logs that match because neither drew. Primitive type 5 in Direct3D 9 is a
    // triangle strip, so the two primitives are one quad.
    EXPECT_EQ(std::count(expected.begin(), expected.end(), "DrawPrimitive(5,0,2)"), 1);
    plainContainer->release();
    plain->release();
    safeRelease(container);
    safeRelease(effect);
    // The same functor with a count of 5 refuses in preRender, seen here through a whole effect:
    // no draw is made.
    ASSERT_NE(make(functorsPlan("PostEffectFunctorMRT", {5.0f, 0.0f, 0.0f, 0.0f})), nullptr);
    EXPECT_EQ(renderDraws(), 0u);
}

TEST_F(FunctorsEffectTest, MrtDrawsIntoTheOutputAndItsExtraTargets) {
    // Two targets: the first 2.0 is the count and the second is the key of the extra target, which
    // is OutB. OutA gets key 1 because the small plan already has a texture at index 0.
    z64test::ZpsPlan plan = functorsPlan("PostEffectFunctorMRT", {2.0f, 2.0f, 0.0f, 0.0f});
    for (const char* name : {"OutA", "OutB"}) {
        z64test::ZpsTexture t;
        t.name = name;
        t.kind = 3;
        t.format = 0;
        plan.textures.push_back(t);
    }
    plan.techniques[0].passes[0].outputKey = 1;
    ASSERT_NE(make(plan), nullptr);
    CDX9Texture* a = effect->getTextureList()->getTexture(1);
    CDX9Texture* b = effect->getTextureList()->getTexture(2);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Builds the exact log line for binding a texture's top surface to a slot, so the test checks
    // which object was bound and not merely that something was.
    auto target = [](std::uint32_t slot, CDX9Texture* t) {
        return "SetRenderTarget(" + std::to_string(slot) + ",#" +
               std::to_string(t->surface(0)->m_surface->id()) + ")";
    };
    EXPECT_EQ(renderDraws(), 1u);
    EXPECT_EQ(calls(target(0, a)).size(), 1u);
    EXPECT_EQ(calls(target(1, b)).size(), 1u);
    // Target 1 writes what target 0 writes for the pass only.
    EXPECT_EQ(calls("SetRenderState(190,"),
              (std::vector<std::string>{"SetRenderState(190,15)", "SetRenderState(190,0)"}));
}

// Key 9 names no texture in this plan. The pass must still draw into its ordinary output in slot
// 0, with no surface bound to slot 1.
TEST_F(FunctorsEffectTest, MrtExtraKeyWithoutATextureLeavesItsSlotEmpty) {
    z64test::ZpsPlan plan = functorsPlan("PostEffectFunctorMRT", {2.0f, 9.0f, 0.0f, 0.0f});
    z64test::ZpsTexture out;
    out.name = "OutA";
    out.kind = 3;
    out.format = 0;
    plan.textures.push_back(out);
    plan.techniques[0].passes[0].outputKey = 1;
    ASSERT_NE(make(plan), nullptr);
    CDX9Texture* a = effect->getTextureList()->getTexture(1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(renderDraws(), 1u);
    EXPECT_EQ(
        calls("SetRenderTarget(0,#" + std::to_string(a->surface(0)->m_surface->id()) + ")").size(),
        1u);
    EXPECT_TRUE(calls("SetRenderTarget(1,#").empty());
}

TEST_F(FunctorsEffectTest, SwitchTexSwapsItsPrivateTexturesOrNothing) {
    // In the second case key 9 has no private render texture. A swap needs both, so the indices
    // must stay as they are, yet the toggle still flips on each run.
    struct Case {
        std::array<float, 4> arguments;
        bool swaps;
    } cases[] = {{{1.0f, 2.0f, 0.0f, 0.0f}, true}, {{1.0f, 9.0f, 0.0f, 0.0f}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.swaps);
        z64test::ZpsPlan plan = functorsPlan("PostEffectFunctorSwitchTex", c.arguments);
        for (const char* name : {"PingA", "PingB"}) {
            z64test::ZpsTexture t;
            t.name = name;
            t.kind = 4;
            t.format = 0;
            plan.textures.push_back(t);
        }
        auto* sw = dynamic_cast<CPostEffectFunctorSwitchTex*>(make(plan));
        ASSERT_NE(sw, nullptr);
        // Both added textures must be private to the container, since those are the ones the
        // functor swaps; the records at index 1 and 2 are PingA and PingB.
        ASSERT_EQ(container->getRenderTextureCount(), 2u);
        const CDX9Texture* first = container->getRenderTexture(0)->texture;
        ASSERT_EQ(container->getRenderTexture(0)->recordIndex, 1u);
        ASSERT_EQ(container->getRenderTexture(1)->recordIndex, 2u);
        EXPECT_EQ(renderDraws(), 1u);
        EXPECT_EQ(sw->toggle, 1);
        EXPECT_EQ(container->getRenderTexture(0)->recordIndex, c.swaps ? 2u : 1u);
        EXPECT_EQ(container->getRenderTexture(1)->recordIndex, c.swaps ? 1u : 2u);
        // Only the record index moves. The container's entries keep their textures, so after a
        // swap a look-up by key finds the other texture.
        EXPECT_EQ(container->getRenderTexture(0)->texture, first);
        EXPECT_EQ(renderDraws(), 1u);
        EXPECT_EQ(sw->toggle, 0);
        // The second run swaps back, so an even number of runs restores the starting order.
        EXPECT_EQ(container->getRenderTexture(0)->recordIndex, 1u);
        // Each case builds its own effect, and make would overwrite the members without releasing
        // them.
        safeRelease(container);
        safeRelease(effect);
    }
}

TEST_F(FunctorsEffectTest, BrightnessAndContrastWritesScaleAndOffset) {
    z64test::ZpsPlan plan = functorsPlan("BrightnessAndContrast");
    // Each of the three channels takes a different path: zero, positive and negative contrast. The
    // outputs start at 9.0, a value the computation doesn't give here, so an unwritten channel
    // would be noticed.
    plan.parameters.push_back(functorsParam("cBrightness", 3, {0.25f, 0.1f, -0.2f}));
    plan.parameters.push_back(functorsParam("cContrast", 3, {0.0f, 0.5f, -0.5f}));
    plan.parameters.push_back(functorsParam("cAverage", 3, {0.5f, 0.4f, 0.3f}));
    plan.parameters.push_back(functorsParam("ccSc", 3, {9.0f, 9.0f, 9.0f}));
    plan.parameters.push_back(functorsParam("ccOff", 3, {9.0f, 9.0f, 9.0f}));
    ASSERT_NE(dynamic_cast<CBrightnessAndContrastFunctor*>(make(plan)), nullptr);
    EXPECT_EQ(renderDraws(), 1u);
    // These scales are exact in binary floating point and can be compared directly; the offsets,
    // about 0.25, -0.2 and -0.35, need a tolerance.
    EXPECT_EQ(floats("ccSc", 3), (std::vector<float>{1.0f, 2.0f, 1.5f}));
    const std::vector<float> offset = floats("ccOff", 3);
    ASSERT_EQ(offset.size(), 3u);
    EXPECT_FLOAT_EQ(offset[0], 0.25f);
    EXPECT_FLOAT_EQ(offset[1], (0.1f - 0.5f * 0.4f) / 0.5f);
    EXPECT_FLOAT_EQ(offset[2], 0.3f * -0.5f + -0.2f);
}

// cAverage and ccOff are left out. The functor must then leave ccSc alone instead of writing half
// a result, and the standard pass still draws.
TEST_F(FunctorsEffectTest, BrightnessAndContrastSkipsItsStepWithoutAllInputs) {
    z64test::ZpsPlan plan = functorsPlan("BrightnessAndContrast");
    plan.parameters.push_back(functorsParam("cBrightness", 3, {0.25f, 0.1f, -0.2f}));
    plan.parameters.push_back(functorsParam("cContrast", 3, {0.0f, 0.5f, -0.5f}));
    plan.parameters.push_back(functorsParam("ccSc", 3, {9.0f, 9.0f, 9.0f}));
    ASSERT_NE(make(plan), nullptr);
    EXPECT_EQ(renderDraws(), 1u);
    EXPECT_EQ(floats("ccSc", 3), (std::vector<float>{9.0f, 9.0f, 9.0f}));
}

TEST_F(FunctorsEffectTest, ColorCorrectionWritesItsDepthVector) {
    // The functor is looked up by the hash of its name, so this spelling has to match the
    // registered one exactly.
    z64test::ZpsPlan plan = functorsPlan("ImabeBasedColorCorrect");
    plan.parameters.push_back(functorsParam("NearFar", 2, {1.0f, 101.0f}));
    plan.parameters.push_back(functorsParam("z2w", 4, {0.0f, 0.0f, 0.0f, 0.0f}));
    ASSERT_NE(dynamic_cast<CImageBasedColorCorrectFunctor*>(make(plan)), nullptr);
    EXPECT_EQ(renderDraws(), 1u);
    float expected[4];
    // The expected vector comes from the pure function, whose values have their own test. What is
    // checked here is that NearFar is read and the result lands in z2w.
    imageColorCorrectZ2W(1.0f, 101.0f, expected);
    EXPECT_EQ(floats("z2w", 4),
              (std::vector<float>{expected[0], expected[1], expected[2], expected[3]}));
}

// ---- Depth-of-field merge ---------------------------------------------------------------------

z64test::ZpsPlan functorsDofPlan(bool withWeight, std::uint32_t fovType = 21,
                                 std::uint32_t weightFormat = 24, std::uint32_t weightWidth = 256) {
    z64test::ZpsPlan plan = functorsPlan("PostEffectFunctorDOFMerge");
    plan.parameters.push_back(functorsParam("focus", 21, {5.0f}, "CAMERA_PARAM_EYE_TO_AT_LENGTH"));
    // With another type the value is four floats, so its size would be enough and only the type
    // code can cause the refusal.
    plan.parameters.push_back(
        fovType == 21
            ? functorsParam("fov", 21, {0.8f}, "CAMERA_PARAM_FOV")
            : functorsParam("fov", fovType, {0.8f, 0.0f, 0.0f, 0.0f}, "CAMERA_PARAM_FOV"));
    plan.parameters.push_back(functorsParam("aperture", 21, {1.0f}, "CAMERA_PARAM_APERTURE"));
    plan.parameters.push_back(functorsParam("near", 21, {1.0f}, "CAMERA_PARAM_NEAR"));
    plan.parameters.push_back(functorsParam("far", 21, {1000.0f}, "CAMERA_PARAM_FAR"));
    // Without this record prepare finds no texWeight and makes no weight textures.
    if (withWeight) {
        z64test::ZpsTextureFormat f;
        f.format = weightFormat;
        f.width = weightWidth;
        f.height = 1;
        plan.formats.push_back(f);
        z64test::ZpsTexture t;
        t.name = "texWeight";
        t.kind = 5;
        // The index refers to the format pushed just above, so the format has to be added first.
        t.format = static_cast<std::uint16_t>(plan.formats.size() - 1);
        plan.textures.push_back(t);
    }
    return plan;
}

SDofMergeInputs functorsDofEffectInputs() {
    // These values must match the parameters in functorsDofPlan, because the tests compare the
    // texture's bytes with weights computed from them. The spread is 32 * 1 / (5 * 2 * tan(0.4)),
    // about 7.57.
    SDofMergeInputs in{};
    in.focusDistance = 5.0f;
    in.fieldOfView = 0.8f;
    in.aperture = 1.0f;
    in.nearZ = 1.0f;
    in.farZ = 1000.0f;
    in.screenHeight = 32.0f;  // the test device's
    in.minZ = 0.0f;
    in.maxZ = 1.0f;
    return in;
}

TEST_F(FunctorsEffectTest, DofMergeAlternatesWeightTexturesAndDrawsOntoTheInput) {
    auto* dof = dynamic_cast<CPostEffectFunctorDOFMerge*>(make(functorsDofPlan(true)));
    ASSERT_NE(dof, nullptr);
    ASSERT_NE(dof->weights[0], nullptr);
    ASSERT_NE(dof->weights[1], nullptr);
    EXPECT_NE(dof->weights[0], dof->weights[1]);
    EXPECT_EQ(dof->weights[0]->m_record.formatCode(), 15);
    EXPECT_EQ(dof->weights[0]->m_record.width, 256);
    // The input image is itself the render target of this pass, so its own surface is what must be
    // bound.
    const std::string inputSurface =
        "SetRenderTarget(0,#" + std::to_string(input->surface(0)->m_surface->id()) + ")";

    // Three frames use textures 0, 1 and 0 again, so the test sees current both rise and wrap
    // back.
    for (std::uint32_t frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        CDX9Texture* weight = dof->weights[frame & 1];
        EXPECT_EQ(dof->current, frame & 1);
        EXPECT_EQ(renderDraws(), 1u);
        EXPECT_EQ(dof->current, (frame + 1) & 1);
        // The input becomes the target (sent once while it stays applied); nothing is cleared.
        for (const std::string& line : calls("SetRenderTarget(")) EXPECT_EQ(line, inputSurface);
        if (frame == 0) {
            EXPECT_EQ(calls(inputSurface).size(), 1u);
        }
        EXPECT_TRUE(calls("Clear(").empty());
        // Alpha only for the pass, then back.
        EXPECT_EQ(calls("SetRenderState(168,"),
                  (std::vector<std::string>{"SetRenderState(168,8)", "SetRenderState(168,15)"}));
        // The container's weight texture is this frame's.
        std::uint32_t size = 0;
        // For a texture parameter the value begins with a pointer to the texture's record, so the
        // bytes are copied into a pointer and compared by address.
        const void* node = container->getParameter("texWeight", &size, nullptr, nullptr);
        ASSERT_NE(node, nullptr);
        const S_DX9_GD_TEXTURE* record = nullptr;
        std::memcpy(&record, node, sizeof(record));
        EXPECT_EQ(record, &weight->m_record);
    }

    S_DX9_GD_LOCKED locked{};
    ASSERT_EQ(dof->weights[0]->lockLevel(0, 0, &locked), 0);
    ASSERT_NE(locked.data, nullptr);
    const auto* texels = static_cast<const std::uint8_t*>(locked.data);
    const SDofMergeInputs in = functorsDofEffectInputs();
    // Frame 2 was the last to fill weights[0]. The values run from 4 at the near end, in front of
    // the focus plane, to 238 at the far end.
    for (std::uint32_t i = 0; i < 256; ++i) ASSERT_EQ(texels[i], dofMergeWeight(in, i, 256)) << i;
    EXPECT_LT(texels[0], 127);
    EXPECT_GT(texels[255], 127);
    dof->weights[0]->unlockLevel(0);
}

// Format code 9 becomes 0, which takes four bytes per texel, so 64 texels fill 256 bytes. Texel i
// starts at i * 4 and all four of its bytes must hold the same weight.
TEST_F(FunctorsEffectTest, DofMergeWritesFourBytesPerTexelForWideFormats) {
    auto* dof = dynamic_cast<CPostEffectFunctorDOFMerge*>(make(functorsDofPlan(true, 21, 9, 64)));
    ASSERT_NE(dof, nullptr);
    ASSERT_NE(dof->weights[0], nullptr);
    EXPECT_EQ(dof->weights[0]->m_record.formatCode(), 0);
    EXPECT_EQ(renderDraws(), 1u);
    S_DX9_GD_LOCKED locked{};
    ASSERT_EQ(dof->weights[0]->lockLevel(0, 0, &locked), 0);
    ASSERT_NE(locked.data, nullptr);
    const auto* texels = static_cast<const std::uint8_t*>(locked.data);
    const SDofMergeInputs in = functorsDofEffectInputs();
    for (std::uint32_t i = 0; i < 64; ++i) {
        for (std::uint32_t b = 0; b < 4; ++b)
            ASSERT_EQ(texels[i * 4 + b], dofMergeWeight(in, i, 64)) << i;
    }
    dof->weights[0]->unlockLevel(0);
}

// The field of view has type code 4 here. computeWeights then fails before it locks a texture or
// changes a flag, so nothing is drawn, current stays at 0 and no colour-write state is sent.
TEST_F(FunctorsEffectTest, DofMergeSkipsAFrameWithoutAFloatFieldOfView) {
    auto* dof = dynamic_cast<CPostEffectFunctorDOFMerge*>(make(functorsDofPlan(true, 4)));
    ASSERT_NE(dof, nullptr);
    EXPECT_EQ(renderDraws(), 0u);
    EXPECT_EQ(dof->current, 0u);
    EXPECT_TRUE(calls("SetRenderState(168,").empty());
}

// Missing weight textures are no failure: computeWeights returns early with success and the pass
// is drawn with the colour-write flags it finds.
TEST_F(FunctorsEffectTest, DofMergeWithoutWeightRecordStillDraws) {
    auto* dof = dynamic_cast<CPostEffectFunctorDOFMerge*>(make(functorsDofPlan(false)));
    ASSERT_NE(dof, nullptr);
    EXPECT_EQ(dof->weights[0], nullptr);
    EXPECT_EQ(dof->weights[1], nullptr);
    EXPECT_EQ(renderDraws(), 1u);
    EXPECT_TRUE(calls("SetRenderState(168,").empty());
}

// A width of 1 makes the texel position 0 / 0. The frame must still draw, with the sharp value 127
// in the single texel.
TEST_F(FunctorsEffectTest, DofMergeOneTexelWideIsSharp) {
    auto* dof = dynamic_cast<CPostEffectFunctorDOFMerge*>(make(functorsDofPlan(true, 21, 24, 1)));
    ASSERT_NE(dof, nullptr);
    EXPECT_EQ(renderDraws(), 1u);
    S_DX9_GD_LOCKED locked{};
    ASSERT_EQ(dof->weights[0]->lockLevel(0, 0, &locked), 0);
    ASSERT_NE(locked.data, nullptr);
    EXPECT_EQ(*static_cast<const std::uint8_t*>(locked.data), 127);
    dof->weights[0]->unlockLevel(0);
}

}  // namespace
}  // namespace mgfx
