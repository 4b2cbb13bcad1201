// Fades, tints, blurs, gamma and hue curves and old-film toning over a test pack: presets and
// their clamps, command arguments, the parameters written over the fade clock, and the blur
// centre that follows a target through the current camera.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "app/modes/core/event_query_result.h"
#include "app/modes/core/object_heap.h"
#include "app/modes/create_data.h"
#include "app/modes/game_mode.h"
#include "app/modes/game_mode_manager.h"
#include "camera/camera/camera.h"
#include "camera/camera_event_services.h"
#include "camera/posteffect/post_effect_blur.h"
#include "camera/posteffect/post_effect_fade.h"
#include "camera/posteffect/post_effect_manager.h"
#include "camera/posteffect/post_effect_sepia_old.h"
#include "camera/posteffect/post_effect_test_support.h"
#include "camera/posteffect/post_effect_tone_curve.h"
#include "event/script/event.h"
#include "event/script/event_runner.h"
#include "save/state/event_bridges.h"
#include "scene/curve/curve_file.h"

namespace post_effect_kinds_test {
namespace {

using post_effect_test::PostEffectKindTest;

// Checks the fade, tint, blur, tone-curve and old-film effects against values worked out by hand,
// first each effect alone and then through the managers and the factory. PostEffectKinds supplies
// a pack with the parameters each shader file needs and a known base for curve numbers.
// BlurFollowing adds a game mode that answers queries, a bridge that carries them and a scripted
// source of target positions, so that a blur can be followed from its target to the centre it
// writes. The tests step time by hand through the dt values they pass.
float closeTo(float expected) { return std::max(1e-5f, std::fabs(expected) * 1e-6f); }

// The allowed error grows with the expected value: 1e-5 up to 10, and 1e-3 for an expected 1000.
// The trace text tells which vector failed.
void expectVector(const Vector4& v, float x, float y, float z, float w, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_NEAR(v.x, x, closeTo(x));
    EXPECT_NEAR(v.y, y, closeTo(y));
    EXPECT_NEAR(v.z, z, closeTo(z));
    EXPECT_NEAR(v.w, w, closeTo(w));
}

TEST(PostEffectArgumentReaders, NeverReadPastTheLastWord) {
    const EventCommand cmd{0x7500000d, 7, -250};
    // Starts behind the command code in word 0.
    std::size_t cursor = 1;
    std::int32_t word = 99;
    readNextArg(&cmd, cursor, word);
    EXPECT_EQ(word, 7);
    EXPECT_EQ(cursor, 2u);
    float value = 9.0f;
    // The word -250 is read as hundredths, giving -2.5.
    readNextArgHundredths(&cmd, cursor, value);
    EXPECT_FLOAT_EQ(value, -2.5f);
    EXPECT_EQ(cursor, 3u);
    // Past the end, far past it, or without a command: value and cursor stay.
    for (std::size_t start : {std::size_t{3}, std::size_t{1000}}) {
        cursor = start;
        // Values no read could produce from this command, so a write to either would show.
        word = 99;
        value = 9.0f;
        readNextArg(&cmd, cursor, word);
        readNextArgHundredths(&cmd, cursor, value);
        EXPECT_EQ(word, 99);
        EXPECT_FLOAT_EQ(value, 9.0f);
        EXPECT_EQ(cursor, start);
    }
    // The cursor is valid here; only the missing command stops the reads.
    cursor = 1;
    readNextArg(nullptr, cursor, word);
    readNextArgHundredths(nullptr, cursor, value);
    EXPECT_EQ(word, 99);
    EXPECT_FLOAT_EQ(value, 9.0f);
    EXPECT_EQ(cursor, 1u);
}

// Covers the ends of the time range: 0 is done from construction, a negative time never ends, and
// even 0.001 s needs the clock to run first.
TEST(PostEffectBaseObject, TimeZeroIsDoneAtOnceAndVectorsAreThree) {
    std::size_t cursor = 0;
    PostEffectFade zero(0, 0.0f, nullptr, cursor);
    EXPECT_TRUE(zero.isDone());
    PostEffectFade endless(0, -1.0f, nullptr, cursor);
    EXPECT_FALSE(endless.isDone());
    PostEffectFade tiny(0, 0.001f, nullptr, cursor);
    EXPECT_FALSE(tiny.isDone());

    // Indices -1 and 3 lie outside the three slots. Writing them must leave slots 0 to 2 alone, as
    // the next loop checks, and reading slot 3 gives zeros.
    for (std::int32_t i = -1; i <= 3; ++i)
        endless.setVector(i, {static_cast<float>(i), 1.0f, 2.0f, 3.0f});
    for (std::int32_t i = 0; i < 3; ++i)
        expectVector(endless.vector(i), static_cast<float>(i), 1.0f, 2.0f, 3.0f, "stored");
    expectVector(endless.vector(3), 0.0f, 0.0f, 0.0f, 0.0f, "outside");
}

// Effects that read curve numbers depend on the easing base, which is shared state; the fixture
// sets it for each test and puts the old one back.
class PostEffectKinds : public PostEffectKindTest {
protected:
    void SetUp() override {
        PostEffectKindTest::SetUp();
        // A fatal failure in the base SetUp does not stop this function by itself.
        if (HasFatalFailure()) return;
        // Curve numbers from 72 select easing functions, as after the program's curve load (an
        // empty table: no number is a table entry).
        m_previousEasingBase = vantor::getCurveEasingBase();
        // Must come after the old base was saved, since it replaces it. From here on, curve number
        // 72 is the first easing kind, the linear one.
        vantor::loadCurveDocument(nullptr, 72);
        loadPack(
            {{"PostEffectFade.zps", {{"fColorRate", 1}, {"f4StartColor", 4}, {"f4EndColor", 4}}},
             {"PostEffectColor.zps", {{"f4ColorRate", 4}}},
             {"PostEffectBlur.zps",
              {{"CX", 1}, {"CY", 1}, {"BlurWidth", 1}, {"BlurStart", 1}, {"BlurRate", 1}}},
             {"PostEffectBlurOld.zps", {{"CX", 1}, {"CY", 1}, {"BlurWidth", 1}}},
             {"PostEffectGamma.zps", {{"f4GammaParam", 4}}},
             {"PostEffectHue.zps", {{"f4HsvParam", 4}}},
             {"PostEffectSepiaOld.zps",
              {{"Desat", 1}, {"Toned", 1}, {"lColor", 4}, {"dColor", 4}}}});
    }
    void TearDown() override {
        // The old easing base is restored before the curve file and the base fixture's services
        // are released.
        vantor::loadCurveDocument(nullptr, m_previousEasingBase);
        vantor::releaseCurveFile();
        PostEffectKindTest::TearDown();
    }

private:
    std::int32_t m_previousEasingBase = 0;
};

// Follows a fade through its whole life in a manager, from joining the list to being dropped from
// it.
TEST_F(PostEffectKinds, FadeRunsItsRateOverItsTimeAndLeavesTheList) {
    vantor::VNPostEffectManager manager;
    std::size_t cursor = 0;
    // The manager takes the raw pointer over, so the test never deletes it.
    auto* fade = new PostEffectFade(2, 1.0f, nullptr, cursor);  // BlackOut
    ASSERT_TRUE(manager.addObject(fade, 1));
    fade->update(0.0f);
    // The test never calls initialize itself, so a loaded effect here shows that joining the list
    // did it.
    ASSERT_NE(fade->postEffect(), nullptr);
    EXPECT_FLOAT_EQ(scalar(*fade, "fColorRate"), 0.0f);
    expectVector(vector4(*fade, "f4StartColor"), 0, 0, 0, 0, "start");
    expectVector(vector4(*fade, "f4EndColor"), 0, 0, 0, 1, "end");
    // Steps of 0.25 s over a 1 s fade, each exact in binary, so the last one lands on exactly 1.0
    // s.
    const float expected[] = {0.25f, 0.5f, 0.75f, 1.0f};
    for (float rate : expected) {
        manager.update(0.25f);
        ASSERT_EQ(manager.list(1).size(), 1u);
        EXPECT_FLOAT_EQ(scalar(*fade, "fColorRate"), rate);
        EXPECT_FALSE(fade->isDone()) << "1.0 s is not past 1.0 s";
    }
    manager.update(0.25f);  // passes 1.0 s: done, still listed this frame
    EXPECT_TRUE(fade->isDone());
    // The rate stays at 1.0 although 1.25 s have passed.
    EXPECT_FLOAT_EQ(scalar(*fade, "fColorRate"), 1.0f);
    ASSERT_EQ(manager.list(1).size(), 1u);
    // The done effect leaves the list one update after it finished. The fade pointer must not be
    // used from here on.
    manager.update(0.25f);
    EXPECT_TRUE(manager.list(1).empty());
}

TEST_F(PostEffectKinds, FadeAndColorReadTheirColoursUnclamped) {
    // The last eight of the 13 words are the colours: all zero except the end alpha, 255, which
    // must come out above 1.0.
    const EventCommand cmd{0x7500000d, 0, -1, 100, 0, 0, 0, 0, 0, 0, 0, 0, 255};
    std::size_t cursor = 5;
    PostEffectFade fade(-1, 1.0f, &cmd, cursor);
    EXPECT_EQ(cursor, cmd.size());
    fade.initialize();
    expectVector(vector4(fade, "f4StartColor"), 0, 0, 0, 0, "start");
    expectVector(vector4(fade, "f4EndColor"), 0, 0, 0, 255.0f / 128.0f, "end");

    // Missing words keep 128 (1.0).
    const EventCommand shortCmd{0x7500000d, 0, -1, 100, 11, 64};
    // The cursor was moved to the end by the first effect and has to be set back. Only one word
    // follows: 64 gives a start red of 0.5.
    cursor = 5;
    PostEffectColor color(-1, 1.0f, &shortCmd, cursor);
    EXPECT_EQ(cursor, shortCmd.size());
    expectVector(color.startColor(), 0.5f, 1, 1, 1, "short start");
    expectVector(color.endColor(), 1, 1, 1, 1, "short end");
}

// An effect without a duration shows its start colour forever, and a timed one blends.
TEST_F(PostEffectKinds, ColorWithoutTimeKeepsItsStartColour) {
    std::size_t cursor = 0;
    PostEffectColor color(0, -1.0f, nullptr, cursor);  // HalfTone
    color.initialize();
    for (int frame = 0; frame < 5; ++frame) {
        color.update(0.5f);
        expectVector(vector4(color, "f4ColorRate"), 0.5f, 0.5f, 0.5f, 1, "held");
    }
    // Without a duration the clock never moves, and a negative time has no end.
    EXPECT_FALSE(color.isDone());
    PostEffectColor timed(0, 1.0f, nullptr, cursor);
    timed.initialize();
    timed.update(0.5f);
    // Half way from 0.5 to 0.0 is 0.25; alpha is 1 at both ends and so stays 1.
    expectVector(vector4(timed, "f4ColorRate"), 0.25f, 0.25f, 0.25f, 1, "half way");
}

// Start and end colours (and for blur and toning their values) of each type, clamped.
TEST_F(PostEffectKinds, TypesClampToThePresets) {
    struct FadeRow {
        std::int32_t type;
        Vector4 start, end;
    };
    // Without a command a negative type reads no words, so -5 lands on row 0, while 4 and 99 land
    // on row 3, the last.
    const FadeRow fades[] = {
        {-5, {1, 1, 1, 0}, {1, 1, 1, 1}}, {0, {1, 1, 1, 0}, {1, 1, 1, 1}},
        {1, {1, 1, 1, 1}, {1, 1, 1, 0}},  {2, {0, 0, 0, 0}, {0, 0, 0, 1}},
        {3, {0, 0, 0, 1}, {0, 0, 0, 0}},  {4, {0, 0, 0, 1}, {0, 0, 0, 0}},
        {99, {0, 0, 0, 1}, {0, 0, 0, 0}},
    };
    for (const FadeRow& row : fades) {
        SCOPED_TRACE(row.type);
        std::size_t cursor = 0;
        PostEffectFade fade(row.type, 1.0f, nullptr, cursor);
        expectVector(fade.startColor(), row.start.x, row.start.y, row.start.z, row.start.w, "s");
        expectVector(fade.endColor(), row.end.x, row.end.y, row.end.z, row.end.w, "e");
    }
    // There are only three tint presets, so type 3 already gives the last row again.
    const FadeRow colors[] = {
        {-1, {0.5f, 0.5f, 0.5f, 1}, {0, 0, 0, 1}}, {0, {0.5f, 0.5f, 0.5f, 1}, {0, 0, 0, 1}},
        {1, {1, 1, 1, 0}, {1, 1, 1, 1}},           {2, {1, 1, 1, 1}, {1, 1, 1, 0}},
        {3, {1, 1, 1, 1}, {1, 1, 1, 0}},
    };
    for (const FadeRow& row : colors) {
        SCOPED_TRACE(row.type);
        std::size_t cursor = 0;
        PostEffectColor color(row.type, 1.0f, nullptr, cursor);
        expectVector(color.startColor(), row.start.x, row.start.y, row.start.z, row.start.w, "s");
        expectVector(color.endColor(), row.end.x, row.end.y, row.end.z, row.end.w, "e");
    }
    struct ClampRow {
        std::int32_t type, expected;
    };
    // The blur has 23 presets, 0 to 22. Its type() reports the clamped number, so 23 and 1000 both
    // read 22.
    for (const ClampRow& row : {ClampRow{-3, 0}, ClampRow{0, 0}, ClampRow{22, 22}, ClampRow{23, 22},
                                ClampRow{1000, 22}}) {
        SCOPED_TRACE(row.type);
        std::size_t cursor = 0;
        PostEffectBlur blur(row.type, 1.0f, nullptr, cursor);
        EXPECT_EQ(blur.type(), row.expected);
    }
    struct SepiaRow {
        std::int32_t type;
        Vector4 light, dark;
    };
    // Two presets: -1 falls back to the first and 7 to the second.
    const SepiaRow sepias[] = {
        {-1, {1, 0.9f, 0.5f, 1}, {0.2f, 0.05f, 0, 1}},
        {0, {1, 0.9f, 0.5f, 1}, {0.2f, 0.05f, 0, 1}},
        {1, {1, 1, 1, 1}, {0, 0, 0, 1}},
        {7, {1, 1, 1, 1}, {0, 0, 0, 1}},
    };
    for (const SepiaRow& row : sepias) {
        SCOPED_TRACE(row.type);
        std::size_t cursor = 0;
        PostEffectSepiaOld sepia(row.type, 1.0f, nullptr, cursor);
        sepia.initialize();
        // Both presets share these two values; only the colours differ between them.
        EXPECT_FLOAT_EQ(scalar(sepia, "Desat"), 0.5f);
        EXPECT_FLOAT_EQ(scalar(sepia, "Toned"), 1.0f);
        const Vector4 l = vector4(sepia, "lColor");
        const Vector4 d = vector4(sepia, "dColor");
        expectVector(l, row.light.x, row.light.y, row.light.z, row.light.w, "light");
        expectVector(d, row.dark.x, row.dark.y, row.dark.z, row.dark.w, "dark");
    }
}

TEST_F(PostEffectKinds, SepiaOldReadsItsWords) {
    // From word 5 on: 25 and 75 are hundredths, then come three light and three dark colour words
    // where 128 is 1.0. The last dark word is left out.
    const EventCommand cmd{0x7500000d, 0, -1, 100, 2, 25, 75, 128, 64, 0, 32, 16};
    std::size_t cursor = 5;
    PostEffectSepiaOld sepia(-1, 1.0f, &cmd, cursor);
    EXPECT_EQ(cursor, cmd.size());  // the missing dark blue keeps 128
    sepia.initialize();
    EXPECT_FLOAT_EQ(scalar(sepia, "Desat"), 0.25f);
    EXPECT_FLOAT_EQ(scalar(sepia, "Toned"), 0.75f);
    // The light words 128, 64 and 0 give 1, 0.5 and 0. The fourth component has no word and is 1.
    expectVector(vector4(sepia, "lColor"), 1, 0.5f, 0, 1, "light");
    // 32 and 16 give 0.25 and 0.125; the missing third word gives 1.
    expectVector(vector4(sepia, "dColor"), 0.25f, 0.125f, 1, 1, "dark");
}

// Both effects pass through three keys: the first at the start, the second half way and the third
// at the end.
TEST_F(PostEffectKinds, GammaAndHueRunThroughTheirKeys) {
    std::size_t cursor = 0;
    PostEffectGamma gamma(0, 2.0f, nullptr, cursor);
    gamma.initialize();
    // A step of 0 writes the first key without moving the clock.
    gamma.update(0.0f);
    expectVector(vector4(gamma, "f4GammaParam"), 1, 1, 1, 1, "0 s");
    gamma.update(1.0f);
    // The middle key holds 3 for the colours, and the shader gets the inverse, 1/3. The fourth
    // component, 2, is passed on without inversion.
    expectVector(vector4(gamma, "f4GammaParam"), 1.0f / 3, 1.0f / 3, 1.0f / 3, 2, "1 s");
    gamma.update(1.0f);
    expectVector(vector4(gamma, "f4GammaParam"), 1, 1, 1, 1, "2 s");

    PostEffectHue hue(0, 2.0f, nullptr, cursor);
    hue.initialize();
    // Hue keys are fractions of a turn, written out in degrees.
    const float degrees[] = {0.0f, 180.0f, 360.0f};
    for (int step = 0; step < 3; ++step) {
        hue.update(step == 0 ? 0.0f : 1.0f);
        EXPECT_NEAR(vector4(hue, "f4HsvParam").x, degrees[step], 1e-3f) << step;
    }
    // A quarter of the way: the first half eases out of key0 (weight 1 - (1 - 0.5)^2).
    PostEffectHue quarter(0, 4.0f, nullptr, cursor);
    quarter.initialize();
    quarter.update(1.0f);
    // 1 s of 4 s is half of the first half: 1 - 0.25 = 0.75 of the way to 180 degrees, which is
    // 135.
    EXPECT_NEAR(vector4(quarter, "f4HsvParam").x, 0.75f * 180.0f, 1e-3f);
}

// A type with no preset takes its three keys from the vectors set on the object instead.
TEST_F(PostEffectKinds, GammaAndHueOutsideThePresetsUseTheVectors) {
    std::size_t cursor = 0;
    PostEffectGamma gamma(5, 2.0f, nullptr, cursor);
    // Chosen to show each rule: 2 and 4 invert to 0.5 and 0.25, the 0 must not divide by zero, and
    // the 7 must pass unchanged.
    gamma.setVector(0, {2, 4, 0, 7});
    gamma.setVector(1, {8, 8, 8, 8});
    gamma.setVector(2, {1, 1, 1, 1});
    gamma.initialize();
    gamma.update(0.0f);
    // Inverted; an exact 0 reads as 0.001; the fourth is left as it is.
    expectVector(vector4(gamma, "f4GammaParam"), 0.5f, 0.25f, 1000.0f, 7, "key0");
    // 1 s of 2 s lands exactly on the middle key, where 8 inverts to 0.125.
    gamma.update(1.0f);
    expectVector(vector4(gamma, "f4GammaParam"), 0.125f, 0.125f, 0.125f, 8, "key1");

    PostEffectHue hue(-1, 2.0f, nullptr, cursor);
    // Only the first component is an angle: 0.25 becomes 90 degrees, and 2, 3 and 4 pass through.
    hue.setVector(0, {0.25f, 2, 3, 4});
    hue.setVector(1, {0.5f, 1, 1, 1});
    hue.setVector(2, {1, 0, 0, 0});
    hue.initialize();
    hue.update(0.0f);
    expectVector(vector4(hue, "f4HsvParam"), 90, 2, 3, 4, "key0 in degrees");
    // Jumps straight to the end in one step and must land on the last key without passing the
    // middle one.
    hue.update(2.0f);
    expectVector(vector4(hue, "f4HsvParam"), 360, 0, 0, 0, "key2");
}

TEST_F(PostEffectKinds, ToneCurvesReadFourCurveNumbers) {
    // Numbers above 0 load a curve (here easing kinds 72 + k); 0 and below load none.
    const EventCommand cmd{0x7500000d, 0, 0, 200, 10, 72, 0, -4, 72};
    // The four words from here are one curve number per component: the first and fourth get a
    // curve, the second and third none.
    std::size_t cursor = 5;
    PostEffectGamma gamma(0, 2.0f, &cmd, cursor);
    EXPECT_EQ(cursor, cmd.size());
    gamma.initialize();
    gamma.update(0.5f);  // f 0.25: a linear curve gives 0.25, inverted 4
    const Vector4 v = vector4(gamma, "f4GammaParam");
    EXPECT_NEAR(v.x, 4.0f, 1e-4f);
    // The fourth component takes the curve's value as it is, without inversion.
    EXPECT_NEAR(v.w, 0.25f, 1e-4f);
    // Components without a curve keep the key blend: key0 1, key1 3 at weight 0.75.
    EXPECT_NEAR(v.y, 1.0f / 2.5f, 1e-4f);
    // Here f 0.25 eases to weight 0.75, so the blend is 1 + 2 * 0.75 = 2.5, inverted 0.4.
    EXPECT_NEAR(v.z, 1.0f / 2.5f, 1e-4f);
}

TEST_F(PostEffectKinds, BlurPresetsSetCentreRateAndWidthCurve) {
    // One row for each checked type. endWidth is compared only where curve is true.
    struct Row {
        std::int32_t type;
        float cx, cy, rate, startWidth, endWidth;
        bool curve;
    };
    const Row rows[] = {
        {0, 0.5f, 0.5f, 0.94f, -0.2f, -0.2f, false},  {1, 0.5f, 0.5f, 0.94f, 0, -1, true},
        {2, 0.5f, 0.5f, 0.94f, -1, 0, true},          {5, 0.6f, 0.35f, 0.94f, -0.15f, 0, true},
        {6, 0.9f, 0.85f, 0.94f, -0.01f, -0.2f, true}, {7, 0.5f, 0.5f, 0.94f, -0.5f, 0, true},
        {8, 0.55f, 0.6f, 0.94f, -0.05f, 0, true},     {9, 0.6f, 0.73f, 0.94f, -0.08f, 0, true},
        {10, 0.5f, 0.6f, 0.94f, -0.1f, 0, false},     {14, 0.5f, 0.5f, 0.94f, -0.015f, 0, false},
        {16, 0.5f, 0.75f, 0.94f, -0.08f, 0, false},   {18, 0.4f, 0.4f, 0.94f, -0.08f, 0, false},
        {20, 0.4f, 0.6f, 0.94f, -0.08f, 0, false},    {21, 0.5f, 0.3f, 0.94f, -0.08f, 0, false},
        {22, 0.5f, 0.4f, 0.94f, -0.08f, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        std::size_t cursor = 0;
        PostEffectBlur blur(row.type, 2.0f, nullptr, cursor);
        blur.initialize();
        EXPECT_FLOAT_EQ(scalar(blur, "CX"), row.cx);
        EXPECT_FLOAT_EQ(scalar(blur, "CY"), row.cy);
        EXPECT_FLOAT_EQ(scalar(blur, "BlurRate"), row.rate);
        EXPECT_FLOAT_EQ(scalar(blur, "BlurStart"), 1.0f);
        // The starting width is in the parameter right after initialize, whether or not a curve
        // drives it later.
        EXPECT_FLOAT_EQ(scalar(blur, "BlurWidth"), row.startWidth);
        if (row.curve) {
            // Curve 0 without a loaded curve table is no table entry: it keeps its values.
            EXPECT_FLOAT_EQ(blur.widthCurve().startValue(), row.startWidth);
            EXPECT_FLOAT_EQ(blur.widthCurve().endValue(), row.endWidth);
        } else {
            // Without a width curve the curve object keeps its default state, and the width above
            // comes from the preset alone.
            EXPECT_FLOAT_EQ(blur.widthCurve().startValue(), 0.0f);
            EXPECT_FALSE(blur.widthCurve().isRunning());
        }
    }
}

TEST_F(PostEffectKinds, BlurFromWordsRunsItsWidthCurve) {
    // Curve 72 + 0 (linear) from -0.5 to 0.5 over the time, rate 0.25.
    const EventCommand cmd{0x7500000d, 0, -1, 100, 1, 72, -50, 50, 25};
    std::size_t cursor = 5;
    PostEffectBlur blur(-1, 1.0f, &cmd, cursor);
    // The four words behind the cursor are curve number, start width, end width and rate, the last
    // three in hundredths.
    EXPECT_EQ(cursor, cmd.size());
    blur.initialize();
    EXPECT_FLOAT_EQ(scalar(blur, "BlurRate"), 0.25f);
    EXPECT_FLOAT_EQ(scalar(blur, "CX"), 0.5f);
    // The width is still the default -0.2 here, not the curve's -0.5: the curve reaches the
    // parameter only through update.
    EXPECT_FLOAT_EQ(scalar(blur, "BlurWidth"), -0.2f);
    blur.update(0.0f);
    blur.update(0.5f);
    // Half way along a linear curve from -0.5 to 0.5 is 0.
    EXPECT_NEAR(scalar(blur, "BlurWidth"), 0.0f, 1e-5f);
    blur.update(0.5f);
    // The full second has passed, so the width is at the curve's end value.
    EXPECT_NEAR(scalar(blur, "BlurWidth"), 0.5f, 1e-5f);
    // Defaults for missing words: no curve, rate 0.5.
    const EventCommand bare{0x7500000d, 0, -1, 100, 1};
    cursor = 5;
    PostEffectBlur plain(-1, 1.0f, &bare, cursor);
    plain.initialize();
    EXPECT_FLOAT_EQ(scalar(plain, "BlurRate"), 0.5f);
    EXPECT_FALSE(plain.widthCurve().isRunning());
    // A curve with no time to run over is not started.
    cursor = 5;
    PostEffectBlur endless(-1, -1.0f, &cmd, cursor);
    // The words name a curve just as before, but a time of -1 gives it no length to run over.
    EXPECT_FALSE(endless.widthCurve().isRunning());
}

// A camera mode: answers 0x76000003 with its camera and 0x76000007 with the target number plus
// 1000.
class CameraAnswerMode : public GameModeBase {
public:
    // The mode is of the title type, matching the type the fixture asks the manager to add.
    explicit CameraAnswerMode(GameModeManager* manager)
        : GameModeBase(manager, GAME_MODE_TYPE_INFO_TITLE) {}
    bool preUpdate(float) override { return true; }
    bool postUpdate(float) override { return true; }
    bool draw() override { return true; }
    bool queryValue(const EventCommand& cmd, EventQueryResult* result) override {
        // Guards the reads of word 0 below.
        if (cmd.empty()) return false;
        // With no camera set, the query goes unanswered, which is how a test plays a scene without
        // a current camera.
        if (cmd[0] == PostEffectBlur::kCameraQuery && camera != nullptr) {
            result->setAnswered(true);
            result->object = camera;
            return true;
        }
        // The size is checked because the target number is read from word 1.
        if (cmd[0] == PostEffectBlur::kTargetQuery && cmd.size() >= 2) {
            result->setAnswered(true);
            // Adding 1000 makes the answer differ from the question, so a test can tell that the
            // blur stored the answer and not the number in the command.
            result->setValue(cmd[1] + 1000);
            return true;
        }
        return false;
    }
    // Borrowed from the fixture, never deleted here.
    Camera* camera = nullptr;
};

// Value queries reach the manager as the program's bridge sends them.
class ManagerBridge : public EventBridgeServices {
public:
    // Keeps a plain pointer, so the bridge must be unregistered before the manager goes away.
    explicit ManagerBridge(GameModeManager* manager) : m_manager(manager) {}
    bool hasGameModeManager() override { return true; }
    GameModeQueryAnswer queryValue(const GameModeCommand& words) override {
        // Copies the result field by field; a query nobody answers comes back with found false.
        const EventQueryResult result = m_manager->queryEvent(words);
        GameModeQueryAnswer answer;
        answer.found = result.answered();
        answer.value = result.value();
        answer.object = result.object;
        return answer;
    }

private:
    GameModeManager* m_manager;
};

// Target positions by target number; records what the blur asked.
class ScriptedTargets : public CameraEventServices {
public:
    bool blurTargetPosition(std::int32_t kind, std::int32_t target, std::int32_t point,
                            const Vector4& offset, Vector4& position) override {
        // Recorded before the target is checked, so refused requests show up as well.
        asked.push_back({kind, target, point});
        lastOffset = offset;
        // Only the one known target has a position. For the others the output is left untouched.
        if (target != known) return false;
        position = at;
        return true;
    }
    std::int32_t known = -1;
    Vector4 at{0, 0, 0, 0};
    std::vector<std::vector<std::int32_t>> asked;
    Vector4 lastOffset{0, 0, 0, 0};
};

// Builds the whole path a following blur needs: the effect asks through the bridge, the manager
// passes the query to the mode, and the mode answers with the camera or target. Target positions
// come from the scripted services.
class BlurFollowing : public PostEffectKinds {
protected:
    void SetUp() override {
        PostEffectKinds::SetUp();
        if (HasFatalFailure()) return;
        manager = std::make_unique<GameModeManager>();
        // The hook builds the test's own mode whatever the create data says and keeps a pointer to
        // it, so tests can switch its camera on and off.
        manager->setCreateHook([this](GameModeManager& m, const GAMEMODE_CREATE_DATA&) {
            mode = vantor::newObject<CameraAnswerMode>(&m);
            return static_cast<IGameMode*>(mode);
        });
        manager->requestAdd(0, GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_INFO_TITLE));
        // The add is only a request until this call; the mode pointer is checked right after it.
        manager->processRequests();
        ASSERT_NE(mode, nullptr);
        bridge = std::make_unique<ManagerBridge>(manager.get());
        setEventBridgeServices(bridge.get());
        // The services are global, so the previous ones are kept for TearDown.
        previousTargets = setCameraEventServices(&targets);
        // Eye 10 units before the origin looking along +z, 90 degrees high, square.
        const float eye[4] = {0, 0, -10, 1}, at[4] = {0, 0, 0, 1}, up[4] = {0, 1, 0, 0};
        // With 90 degrees of height and the eye 10 units away, the view at the origin reaches 10
        // units up and 10 to each side.
        camera.setup(eye, at, up, 0.0f, 3.14159265f / 2.0f, 1.0f, 100.0f, 1.0f, 1.0f);
    }
    void TearDown() override {
        // Both global services are taken back before the manager is destroyed, so no query can
        // reach it through the bridge afterwards. The mode pointer is invalid once the manager is
        // reset.
        setCameraEventServices(previousTargets);
        setEventBridgeServices(nullptr);
        manager.reset();
        PostEffectKinds::TearDown();
    }

    std::unique_ptr<GameModeManager> manager;
    CameraAnswerMode* mode = nullptr;
    std::unique_ptr<ManagerBridge> bridge;
    ScriptedTargets targets;
    CameraEventServices* previousTargets = nullptr;
    Camera camera;
};

// Moves the target about and then breaks the path at one point after another. Each failure must
// leave the last good centre in place.
TEST_F(BlurFollowing, CentreFollowsTheProjectedTarget) {
    std::size_t cursor = 0;
    PostEffectBlur blur(0, -1.0f, nullptr, cursor);
    blur.initialize();
    // Target kind, target number, reference point and offset; the blur must hand all four to the
    // position service unchanged.
    blur.setTarget(3, 1005, 9, {1, 2, 3, 0});
    targets.known = 1005;
    // Half the way to the view's top edge and, the view being right-handed, its left edge.
    targets.at = {5, 5, 0, 0};
    mode->camera = &camera;
    blur.update(0.1f);
    ASSERT_FALSE(targets.asked.empty());
    EXPECT_EQ(targets.asked.back(), (std::vector<std::int32_t>{3, 1005, 9}));
    expectVector(targets.lastOffset, 1, 2, 3, 0, "offset");
    // The centre is measured from 0 to 1 with the middle at 0.5. Half way to the edge moves it by
    // a quarter, and up counts down: 0.5 - 0.25 = 0.25.
    EXPECT_NEAR(scalar(blur, "CY"), 0.25f, 1e-5f);
    EXPECT_NEAR(scalar(blur, "CX"), 0.25f, 1e-5f);
    EXPECT_NEAR(blur.centerY(), 0.25f, 1e-5f);

    // The target moves to the view's centre.
    targets.at = {0, 0, 20, 0};
    blur.update(0.1f);
    EXPECT_NEAR(scalar(blur, "CX"), 0.5f, 1e-5f);
    EXPECT_NEAR(scalar(blur, "CY"), 0.5f, 1e-5f);

    // No camera answers: the centre stays where it was.
    mode->camera = nullptr;
    // This position would give 0.25 again if a camera answered, so an unchanged 0.5 proves that
    // nothing was written.
    targets.at = {5, 5, 0, 0};
    blur.update(0.1f);
    EXPECT_NEAR(scalar(blur, "CX"), 0.5f, 1e-5f);
    EXPECT_NEAR(scalar(blur, "CY"), 0.5f, 1e-5f);

    // An unknown target leaves it too.
    mode->camera = &camera;
    // The blur still asks for 1005, which the service now refuses.
    targets.known = 7;
    blur.update(0.1f);
    EXPECT_NEAR(scalar(blur, "CY"), 0.5f, 1e-5f);

    // A point on the camera's plane has no projection (w 0): nothing is written.
    targets.known = 1005;
    // The eye stands at z -10, so this point has no depth in front of it, and dividing by w would
    // give no usable centre.
    targets.at = {3, 3, -10, 0};
    blur.update(0.1f);
    EXPECT_FALSE(std::isnan(scalar(blur, "CX")));
    EXPECT_NEAR(scalar(blur, "CY"), 0.5f, 1e-5f);
}

TEST_F(BlurFollowing, WithoutATargetNothingIsAsked) {
    std::size_t cursor = 0;
    PostEffectBlur blur(5, 1.0f, nullptr, cursor);
    blur.initialize();
    mode->camera = &camera;
    blur.update(0.1f);
    // The camera is available, yet a blur without a target makes no request, and the preset's
    // centre stays.
    EXPECT_TRUE(targets.asked.empty());
    EXPECT_FLOAT_EQ(scalar(blur, "CX"), 0.6f);
}

// Sends the retarget command through the manager with two blurs in the list, then checks how the
// blur reads short commands.
TEST_F(BlurFollowing, SetTargetRetargetsOnlyTheFirstBlur) {
    PostEffectManager effects;
    effects.initialize();
    PostEffectBase* first =
        effects.createPostEffect(POST_EFFECT_BLUR, 0, -1.0f, 1, nullptr, nullptr);
    PostEffectBase* second =
        effects.createPostEffect(POST_EFFECT_BLUR_OLD, 0, -1.0f, 1, nullptr, nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The casts are valid because both kinds build the same class; the shader file is what
    // differs, as checked next.
    auto* a = static_cast<PostEffectBlur*>(first);
    auto* b = static_cast<PostEffectBlur*>(second);
    EXPECT_EQ(a->postEffect(), vantor::findPostEffect("PostEffectBlur.zps"));
    EXPECT_EQ(b->postEffect(), vantor::findPostEffect("PostEffectBlurOld.zps"));

    // The words after the code are target kind, target number, reference point and a three-word
    // offset. The offset is in whole units, not hundredths.
    const EventCommand cmd{PostEffectBlur::kSetTargetCommand, 2, 5, 16, 10, -20, 30};
    EXPECT_TRUE(effects.executeCommand(0.0f, cmd));
    EXPECT_EQ(a->targetKind(), 2);
    EXPECT_EQ(a->target(), 1005);  // the answer to 0x76000007 for target number 5
    EXPECT_EQ(a->referencePoint(), 16);
    expectVector(a->offset(), 10, -20, 30, 0, "offset in world units");
    // The first blur took the command, so the second still has its initial target of -1.
    EXPECT_EQ(b->target(), -1);

    // A short offset is no offset; a missing kind reads 0.
    const EventCommand shortCmd{PostEffectBlur::kSetTargetCommand, 4, 6, 1, 10, 20};
    EXPECT_TRUE(a->executeCommand(0.0f, shortCmd));
    EXPECT_EQ(a->target(), 1006);
    expectVector(a->offset(), 0, 0, 0, 0, "no offset");
    const EventCommand bare{PostEffectBlur::kSetTargetCommand};
    EXPECT_TRUE(a->executeCommand(0.0f, bare));
    EXPECT_EQ(a->targetKind(), 0);
    // The missing target number is sent as -1, and the mode answers -1 + 1000 = 999.
    EXPECT_EQ(a->target(), 999);  // target number -1

    // Other codes are not the blur's.
    EXPECT_FALSE(a->executeCommand(0.0f, EventCommand{0x75000066, 1}));
    // An empty command has no code word to compare and must be refused without reading it.
    EXPECT_FALSE(a->executeCommand(0.0f, EventCommand{}));
    effects.finalize();
}

// Checks the mapping from kind number to class by the shader file each object loads, then the
// numbers that build nothing.
TEST_F(PostEffectKinds, FactoryBuildsEveryKindByNumber) {
    struct Row {
        std::int32_t kind;
        const char* file;
    };
    const Row rows[] = {{POST_EFFECT_FADE, "PostEffectFade.zps"},
                        {POST_EFFECT_BLUR, "PostEffectBlur.zps"},
                        {POST_EFFECT_SEPIA_OLD, "PostEffectSepiaOld.zps"},
                        {POST_EFFECT_HUE, "PostEffectHue.zps"},
                        {POST_EFFECT_GAMMA, "PostEffectGamma.zps"},
                        {POST_EFFECT_COLOR, "PostEffectColor.zps"},
                        {POST_EFFECT_BLUR_OLD, "PostEffectBlurOld.zps"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        std::size_t cursor = 1;
        // The factory returns a raw pointer, so the test takes ownership here.
        std::unique_ptr<PostEffectBase> object(
            newGamePostEffect(row.kind, 0, 1.0f, nullptr, cursor));
        ASSERT_NE(object, nullptr);
        object->initialize();
        EXPECT_EQ(object->postEffect(), vantor::findPostEffect(row.file));
        // Needed beside the comparison above, which would also hold if both sides were null.
        EXPECT_NE(object->postEffect(), nullptr);
        // No command was given, so no kind may move the cursor.
        EXPECT_EQ(cursor, 1u);
    }
    // The other kinds are built too (their own tests load them).
    for (std::int32_t kind : {3, 5, 6, 13, 14, 15, 16, 17}) {
        std::size_t cursor = 1;
        std::unique_ptr<PostEffectBase> object(newGamePostEffect(kind, 0, 1.0f, nullptr, cursor));
        EXPECT_NE(object, nullptr) << kind;
    }
    // The gaps in the numbering and the values outside it must all give null.
    for (std::int32_t kind : {-1, 4, 7, 8, 18, 1000}) {
        std::size_t cursor = 1;
        EXPECT_EQ(newGamePostEffect(kind, 0, 1.0f, nullptr, cursor), nullptr) << kind;
    }
    // A kind that reads its arguments advances the cursor.
    const EventCommand cmd{0x7500000d, 0, -1, 100, 0, 1, 2, 3, 4, 5, 6, 7, 8};
    std::size_t cursor = 5;
    std::unique_ptr<PostEffectBase> fade(
        newGamePostEffect(POST_EFFECT_FADE, -1, 1.0f, &cmd, cursor));
    // The fade took two colours of four words each: 5 + 8 = 13, the command's full size.
    EXPECT_EQ(cursor, cmd.size());
}

}  // namespace
}  // namespace post_effect_kinds_test
