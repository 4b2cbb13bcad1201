// The stream faders: the linear fader's set, update, freeze and resume on the millisecond clock,
// and the curve fader's shapes, accumulating form and clock start, against values computed here.
#include "sound/msnd/msnd_str_fader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace msnd_str_fader_test {

using namespace msnd;

// One call on a linear fader and what the fader holds after it.
enum class Op { Set, SetPaused, Update, Freeze, Resume, Finish };
struct LinearStep {
    Op op;
    std::uint32_t t;
    float target = 0.0f;     // Set, SetPaused
    std::uint32_t fade = 0;  // Set, SetPaused
    // After the call.
    float current;
    std::uint32_t duration;
    std::uint8_t waiting;
    bool changed = false;  // Update's answer
};
struct LinearCase {
    std::string name;
    float initial;
    std::vector<LinearStep> steps;
};

std::vector<LinearCase> linearCases() {
    return {
        {"FadeRunsToItsTarget",
         1.0f,
         {{Op::Set, 100, 0.0f, 1000, 1.0f, 1000, 0},
          {Op::Update, 350, 0, 0, 0.75f, 1000, 0, true},
          {Op::Update, 350, 0, 0, 0.75f, 1000, 0, false},
          {Op::Update, 1099, 0, 0, 0.001f, 1000, 0, true},
          {Op::Update, 1100, 0, 0, 0.0f, 0, 0, true},
          {Op::Update, 5000, 0, 0, 0.0f, 0, 0, false}}},
        {"TargetEqualToCurrentDoesNotFade",
         0.5f,
         {{Op::Set, 0, 0.5f, 1000, 0.5f, 0, 1}, {Op::Update, 500, 0, 0, 0.5f, 0, 1, false}}},
        {"FadeZeroJumpsAndWaits",
         1.0f,
         {{Op::Set, 10, 0.25f, 0, 0.25f, 0, 1},
          {Op::Update, 20, 0, 0, 0.25f, 0, 1, false},
          {Op::Resume, 30, 0, 0, 0.25f, 0, 0},
          {Op::Update, 40, 0, 0, 0.25f, 0, 0, false}}},
        {"PausedFadeWaitsForResume",
         1.0f,
         {{Op::SetPaused, 100, 0.0f, 1000, 1.0f, 1000, 1},
          {Op::Update, 600, 0, 0, 1.0f, 1000, 1, false},
          {Op::Freeze, 650, 0, 0, 1.0f, 1000, 1},
          {Op::Resume, 700, 0, 0, 1.0f, 1000, 0},
          {Op::Update, 950, 0, 0, 0.75f, 1000, 0, true}}},
        {"FreezeKeepsValueAndTimeLeft",
         1.0f,
         {{Op::Set, 0, 0.0f, 1000, 1.0f, 1000, 0},
          {Op::Update, 100, 0, 0, 0.9f, 1000, 0, true},
          {Op::Freeze, 400, 0, 0, 0.6f, 600, 1},
          {Op::Update, 800, 0, 0, 0.6f, 600, 1, false},
          {Op::Resume, 1000, 0, 0, 0.6f, 600, 0},
          {Op::Update, 1300, 0, 0, 0.3f, 600, 0, true},
          {Op::Update, 1600, 0, 0, 0.0f, 0, 0, true}}},
        {"FreezeAfterTheEndTakesTheTarget",
         1.0f,
         {{Op::Set, 0, 0.5f, 100, 1.0f, 100, 0},
          {Op::Freeze, 150, 0, 0, 0.5f, 0, 1},
          {Op::Resume, 200, 0, 0, 0.5f, 0, 0},
          {Op::Update, 300, 0, 0, 0.5f, 0, 0, false}}},
        // The outer volume: its fade starts at once while the stream is paused, and a
        // resume (which only touches waiting faders) leaves its start alone.
        {"FaderThatRunsWhilePaused",
         1.0f,
         {{Op::Set, 200, 0.0f, 400, 1.0f, 400, 0},
          {Op::Resume, 300, 0, 0, 1.0f, 400, 0},
          {Op::Update, 400, 0, 0, 0.5f, 400, 0, true}}},
        {"FinishJumpsToTarget",
         1.0f,
         {{Op::Set, 0, 0.2f, 1000, 1.0f, 1000, 0},
          {Op::Update, 500, 0, 0, 0.6f, 1000, 0, true},
          {Op::Finish, 0, 0, 0, 0.2f, 0, 0},
          {Op::Update, 900, 0, 0, 0.2f, 0, 0, false}}},
    };
}

TEST(StrFaderTest, LinearFaderTable) {
    for (const LinearCase& c : linearCases()) {
        SCOPED_TRACE(c.name);
        SLinearFader f;
        f.reset(c.initial);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            const LinearStep& s = c.steps[i];
            bool changed = false;
            switch (s.op) {
                case Op::Set:
                    f.setTarget(s.target, s.fade, s.t, true);
                    break;
                case Op::SetPaused:
                    f.setTarget(s.target, s.fade, s.t, false);
                    break;
                case Op::Update:
                    changed = f.update(s.t);
                    break;
                case Op::Freeze:
                    f.freeze(s.t);
                    break;
                case Op::Resume:
                    f.resume(s.t);
                    break;
                case Op::Finish:
                    f.finish();
                    break;
            }
            EXPECT_NEAR(f.current, s.current, 1e-6f);
            EXPECT_EQ(f.duration, s.duration);
            EXPECT_EQ(f.waiting, s.waiting);
            if (s.op == Op::Update) {
                EXPECT_EQ(changed, s.changed);
            }
        }
    }
}

TEST(StrFaderTest, SetTargetKeepsFromAndStart) {
    SLinearFader f;
    f.reset(0.8f);
    f.setTarget(0.2f, 300, 70, true);
    EXPECT_EQ(f.from, 0.8f);
    EXPECT_EQ(f.to, 0.2f);
    EXPECT_EQ(f.start, 70u);
    // A fade 0 leaves nothing to fade from.
    f.setTarget(0.4f, 0, 90, true);
    EXPECT_EQ(f.from, 0.4f);
    EXPECT_EQ(f.to, 0.4f);
    EXPECT_EQ(f.current, 0.4f);
}

// The shapes as written, in double.
double shape(std::uint32_t curve, double x) {
    const double pi = 3.14159265358979323846;
    switch (curve) {
        case 2:
            return std::sin(x * pi / 2.0);
        case 3:
            return x * x;
        case 4:
            return (std::sin((x - 0.5) * pi) + 1.0) / 2.0;
        default:
            return x;
    }
}

TEST(StrFaderTest, CurveShapesUpAndDown) {
    // 0 and 9 are no curve: they count as linear.
    const std::uint32_t curves[] = {
        STR_CURVE_LINEAR, STR_CURVE_SINE, STR_CURVE_SQUARE, STR_CURVE_S, 0, 9};
    struct Span {
        float from;
        float to;
    };
    const Span spans[] = {{0.0f, 1.0f}, {1.0f, 0.0f}, {0.2f, 0.6f}, {0.6f, 0.2f}};
    for (const std::uint32_t curve : curves) {
        for (const Span& span : spans) {
            for (const double x : {0.25, 0.5, 0.75}) {
                SCOPED_TRACE("curve " + std::to_string(curve) + " from " +
                             std::to_string(span.from) + " to " + std::to_string(span.to) + " x " +
                             std::to_string(x));
                SCurveFader f;
                f.startFade(1000.0f, span.from, span.to, curve);
                f.startClock(500);
                ASSERT_TRUE(f.update(500 + static_cast<std::uint32_t>(x * 1000.0)));
                const double expected =
                    span.from <= span.to ? shape(curve, x) * (span.to - span.from) + span.from
                                         : shape(curve, 1.0 - x) * (span.from - span.to) + span.to;
                EXPECT_NEAR(f.current, expected, 2e-6);
                EXPECT_TRUE(f.fading());
            }
        }
    }
}

TEST(StrFaderTest, CurveReachesItsTargetAndStops) {
    SCurveFader f;
    f.startFade(200.0f, 1.0f, 0.0f, STR_CURVE_S);
    EXPECT_EQ(f.current, 1.0f);
    EXPECT_FALSE(f.update(100));  // the clock has not started
    f.startClock(100);
    EXPECT_FALSE(f.update(100));  // x = 0 of a fade down: still the start value
    EXPECT_TRUE(f.update(300));
    EXPECT_EQ(f.current, 0.0f);
    EXPECT_FALSE(f.fading());
    EXPECT_FALSE(f.update(400));

    // No duration: the target at once, nothing to fade.
    f.startFade(0.0f, 0.3f, 0.8f, STR_CURVE_SINE);
    EXPECT_EQ(f.current, 0.8f);
    f.startClock(0);
    EXPECT_FALSE(f.update(50));
    EXPECT_FALSE(f.fading());
}

TEST(StrFaderTest, AccumulatingCurveAddsEachArgument) {
    SCurveFader f;
    f.accumulate = 1;
    f.startFade(1000.0f, 0.0f, 1.0f, STR_CURVE_LINEAR);
    f.startClock(777);  // no start time for an accumulating fader
    EXPECT_EQ(f.waiting, 0);
    EXPECT_TRUE(f.update(250));
    EXPECT_FLOAT_EQ(f.current, 0.25f);
    EXPECT_TRUE(f.update(250));
    EXPECT_FLOAT_EQ(f.current, 0.5f);
    EXPECT_EQ(f.elapsed, 500u);
    EXPECT_TRUE(f.update(600));
    EXPECT_EQ(f.current, 1.0f);
    EXPECT_FALSE(f.fading());
}

TEST(StrFaderTest, ClockStartAfterWaitKeepsElapsed) {
    SCurveFader f;
    f.startFade(1000.0f, 0.0f, 1.0f, STR_CURVE_LINEAR);
    f.startClock(100);
    EXPECT_TRUE(f.update(400));
    EXPECT_FLOAT_EQ(f.current, 0.3f);
    // Frozen: time passes without moving it.
    f.waiting = 1;
    EXPECT_FALSE(f.update(1900));
    EXPECT_FLOAT_EQ(f.current, 0.3f);
    // The clock starts again where the fade stood.
    f.startClock(2000);
    EXPECT_EQ(f.start, 1700u);
    EXPECT_TRUE(f.update(2100));
    EXPECT_FLOAT_EQ(f.current, 0.4f);
    // A clock start while running leaves the start alone.
    f.startClock(5000);
    EXPECT_EQ(f.start, 1700u);
}

}  // namespace msnd_str_fader_test
