// Typed curves: tweens of the easing ids, keyed starts from the curve table, unknown ids, int
// truncation, vector components and the start of a tween over a keyed curve.
#include <gtest/gtest.h>

#include <string>

#include "scene/curve/curve_file.h"
#include "scene/curve/curve_test_support.h"
#include "scene/curve/easing.h"
#include "scene/curve/envelope.h"
#include "scene/curve/global_float_curve.h"

namespace vantor {
namespace {

// Entry 3: two linear keys at frames 0 and 60 (0 to 1); entry 4: none; entry 6: looping.
const char* const kCurveTestFile =
    "<root>"
    "<CurveData id=\"curve_obj_3\"><CURVE_ENVELOPE_LINKER_DATA num=\"2\">"
    "<CURVE_ENVELOPE_DATA point=\"0\" frame=\"0\" liner=\"1\"/>"
    "<CURVE_ENVELOPE_DATA point=\"1\" frame=\"60\" liner=\"1\"/>"
    "</CURVE_ENVELOPE_LINKER_DATA></CurveData>"
    "<CurveData id=\"curve_obj_4\"><CURVE_ENVELOPE_LINKER_DATA num=\"0\">"
    "<CURVE_ENVELOPE_DATA point=\"5\" frame=\"5\" liner=\"1\"/>"
    "</CURVE_ENVELOPE_LINKER_DATA></CurveData>"
    "<CurveData id=\"curve_obj_6\"><CURVE_ENVELOPE_LINKER_DATA num=\"2\" bLoop=\"1\">"
    "<CURVE_ENVELOPE_DATA point=\"0\" frame=\"0\" liner=\"1\"/>"
    "<CURVE_ENVELOPE_DATA point=\"1\" frame=\"30\" liner=\"1\"/>"
    "</CURVE_ENVELOPE_LINKER_DATA></CurveData>"
    "</root>";

class CurveTest : public testing::CurveFolderTest {
protected:
    void SetUp() override {
        CurveFolderTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(loadText(kCurveTestFile));
    }
};

TEST_F(CurveTest, ALinearTweenOfTwoSecondsInHalfSecondSteps) {
    VNCurve<float> curve;
    EXPECT_EQ(curve.easing(), -1);
    EXPECT_FALSE(curve.isRunning());
    curve.start(72, 10.0f, 20.0f, 2.0f);
    EXPECT_TRUE(curve.isRunning());
    EXPECT_EQ(curve.evaluate(), 10.0f);
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        curve.advance(0.5f);
        EXPECT_FLOAT_EQ(curve.getTime(), 0.5f * static_cast<float>(k));
        EXPECT_FLOAT_EQ(curve.evaluate(), 10.0f + 2.5f * static_cast<float>(k));
        EXPECT_TRUE(curve.isRunning());
    }
    curve.advance(0.5f);
    EXPECT_FALSE(curve.isRunning());
    EXPECT_EQ(curve.getTime(), 2.0f);
    EXPECT_EQ(curve.evaluate(), 20.0f);
}

TEST_F(CurveTest, IntCurvesTruncateTowardZero) {
    struct Case {
        std::int32_t from, to, expected;
    } cases[] = {{0, 3, 2}, {0, -3, -2}, {-5, -2, -2}};
    for (const Case& c : cases) {
        VNCurve<std::int32_t> curve;
        curve.start(72, c.from, c.to, 1.0f);
        curve.advance(0.999f);
        EXPECT_EQ(curve.evaluate(), c.expected) << c.from << " to " << c.to;
    }
}

TEST_F(CurveTest, TheLastEasingId) {
    VNCurve<float> curve;
    curve.start(102, 0.0f, 8.0f, 1.0f);  // bounce in-out
    EXPECT_EQ(curve.easing(), 30);
    curve.advance(0.3f);
    EXPECT_FLOAT_EQ(curve.evaluate(), 8.0f * evaluateEasing(30, 0.3f, 0.0f, 1.0f, 1.0f));
}

// Ids that name neither an entry nor an easing kind give a curve that never runs: a fresh one,
// and one over a keyed start, whose keys would otherwise keep it running. The envelope's value
// stays where it was.
TEST_F(CurveTest, UnknownIdsGiveACurveThatNeverRuns) {
    VNCurve<float> fresh;
    fresh.start(103, 0.0f, 8.0f, 1.0f);
    EXPECT_EQ(fresh.easing(), 31);
    EXPECT_FALSE(fresh.isRunning());
    fresh.advance(0.5f);
    EXPECT_FALSE(fresh.isRunning());

    for (std::int32_t unknown : {103, -1, 5000}) {
        SCOPED_TRACE(unknown);
        VNCurve<float> keyed;
        keyed.start(3, 0.0f, 8.0f, 1.0f);
        keyed.advance(0.5f);
        ASSERT_TRUE(keyed.isRunning());
        const float before = keyed.getValue();
        keyed.start(unknown, 100.0f, 200.0f, 1.0f);
        EXPECT_EQ(keyed.easing(), unknown - 72);
        EXPECT_EQ(keyed.keyCount(), 0u);
        EXPECT_FALSE(keyed.isRunning());
        EXPECT_EQ(keyed.startValue(), 100.0f);
        EXPECT_EQ(keyed.endValue(), 200.0f);
        keyed.advance(0.25f);
        EXPECT_FALSE(keyed.isRunning());
        EXPECT_EQ(keyed.getValue(), before);
    }
}

// Easing 2 (sine out) over 0.5 s: the eased fraction at each step, and one more update at the
// end before the curve reports it has stopped.
TEST_F(CurveTest, AnEasedStartRunsOneUpdatePastItsEnd) {
    VNCurve<Vector3> curve;
    curve.start(72 + 2, {0.0f, 0.0f, 0.0f, 0.0f}, {2.0f, -4.0f, 1.0f, 8.0f}, 0.5f);
    EXPECT_EQ(curve.easing(), 2);
    EXPECT_FLOAT_EQ(curve.getLength(), 0.5f);
    curve.advance(0.125f);
    const float f = evaluateEasing(2, 0.125f, 0.0f, 1.0f, 0.5f);
    EXPECT_GT(f, 0.25f);  // sine out runs ahead of linear
    const Vector3 v = curve.evaluate();
    EXPECT_FLOAT_EQ(v.x, 2.0f * f);
    EXPECT_FLOAT_EQ(v.y, -4.0f * f);
    EXPECT_FLOAT_EQ(v.w, 8.0f * f);
    curve.advance(0.125f);
    curve.advance(0.25f);  // at the end: still running
    EXPECT_EQ(curve.getTime(), 0.5f);
    EXPECT_TRUE(curve.isRunning());
    EXPECT_FLOAT_EQ(curve.evaluate().y, -4.0f);
    curve.advance(0.125f);
    EXPECT_FALSE(curve.isRunning());
    EXPECT_FLOAT_EQ(curve.evaluate().y, -4.0f);
}

TEST_F(CurveTest, VectorCurvesMoveEveryComponent) {
    VNCurve<::Vector4> four;
    four.start(72, {0.0f, 0.0f, 0.0f, 0.0f}, {4.0f, 8.0f, -4.0f, 1.0f}, 1.0f);
    four.advance(0.25f);
    const ::Vector4 v = four.evaluate();
    EXPECT_FLOAT_EQ(v.x, 1.0f);
    EXPECT_FLOAT_EQ(v.y, 2.0f);
    EXPECT_FLOAT_EQ(v.z, -1.0f);
    EXPECT_FLOAT_EQ(v.w, 0.25f);

    VNCurve<Vector3> three;
    three.start(3, {1.0f, 1.0f, 1.0f, 0.0f}, {3.0f, -1.0f, 1.0f, 2.0f}, 1.0f);  // keyed
    three.advance(0.5f);
    const Vector3 w = three.evaluate();
    EXPECT_FLOAT_EQ(w.x, 2.0f);
    EXPECT_FLOAT_EQ(w.y, 0.0f);
    EXPECT_FLOAT_EQ(w.z, 1.0f);
    EXPECT_FLOAT_EQ(w.w, 1.0f);
}

TEST_F(CurveTest, AKeyedStartScalesTheKeyTimesByTheRate) {
    VNCurve<float> curve;
    curve.start(3, 10.0f, 20.0f, 2.0f);
    EXPECT_EQ(curve.easing(), -1);
    ASSERT_EQ(curve.keyCount(), 2u);
    EXPECT_FLOAT_EQ(curve.key(1).time, 2.0f);
    EXPECT_FLOAT_EQ(curve.getLength(), 2.0f);
    EXPECT_TRUE(curve.isRunning());  // running from the start
    EXPECT_FALSE(curve.isLooping());
    curve.advance(0.5f);
    EXPECT_FLOAT_EQ(curve.evaluate(), 12.5f);
    curve.advance(2.0f);  // past the end: the end value, still running
    EXPECT_EQ(curve.evaluate(), 20.0f);
    EXPECT_TRUE(curve.isRunning());
    curve.advance(0.5f);
    EXPECT_FALSE(curve.isRunning());

    VNCurve<float> looping;
    looping.start(6, 0.0f, 1.0f, 1.0f);
    EXPECT_TRUE(looping.isLooping());
    for (int k = 0; k < 6; ++k) looping.advance(0.2f);
    EXPECT_TRUE(looping.isRunning());
    EXPECT_FLOAT_EQ(looping.getTime(), 1.2f);
    EXPECT_NEAR(looping.evaluate(), 0.4f, 1e-5f);  // 1.2 s wraps twice over 0.5 s
}

TEST_F(CurveTest, AnEntryWithoutKeysLeavesTheCurveAsItWas) {
    VNCurve<float> curve;
    curve.start(72, 1.0f, 2.0f, 1.0f);
    curve.advance(0.5f);
    curve.start(4, 7.0f, 9.0f, 3.0f);
    EXPECT_EQ(curve.easing(), 0);
    EXPECT_EQ(curve.startValue(), 1.0f);
    EXPECT_EQ(curve.endValue(), 2.0f);
    EXPECT_FLOAT_EQ(curve.getTime(), 0.5f);
    EXPECT_FLOAT_EQ(curve.evaluate(), 1.5f);
}

TEST_F(CurveTest, ATweenOverAKeyedCurveDropsItsKeys) {
    VNCurve<float> curve;
    curve.start(3, 0.0f, 1.0f, 1.0f);
    curve.advance(0.5f);
    ASSERT_EQ(curve.keyCount(), 2u);
    curve.start(72, 0.0f, 4.0f, 2.0f);
    EXPECT_EQ(curve.keyCount(), 0u);
    curve.advance(0.5f);  // the time advances once per frame
    EXPECT_FLOAT_EQ(curve.getTime(), 0.5f);
    EXPECT_FLOAT_EQ(curve.evaluate(), 1.0f);
    curve.advance(0.5f);
    EXPECT_FLOAT_EQ(curve.getTime(), 1.0f);
}

TEST_F(CurveTest, TheGlobalFloatCurveStartsOnlyWhileItIsNotRunning) {
    releaseGlobalFloatCurve();
    EXPECT_FALSE(isGlobalFloatCurveRunning());
    // Stored curve 3 (0 to 1 over 60 frames): its first value is the start.
    setGlobalFloatCurve(2.0f, 6.0f, 3, 2.0f);
    EXPECT_TRUE(isGlobalFloatCurveRunning());
    EXPECT_EQ(getGlobalFloatCurveValue(), 2.0f);
    // Running: a second start changes nothing.
    setGlobalFloatCurve(10.0f, 20.0f, 72, 1.0f);
    EXPECT_EQ(getGlobalFloatCurveValue(), 2.0f);
    releaseGlobalFloatCurve();
    EXPECT_EQ(getGlobalFloatCurveValue(), 0.0f);
    // A number that names nothing gives a curve that never runs, so the next start takes.
    setGlobalFloatCurve(4.0f, 8.0f, 40, 1.0f);
    EXPECT_FALSE(isGlobalFloatCurveRunning());
    setGlobalFloatCurve(10.0f, 20.0f, 72, 1.0f);
    EXPECT_TRUE(isGlobalFloatCurveRunning());
    EXPECT_EQ(getGlobalFloatCurveValue(), 10.0f);
    releaseGlobalFloatCurve();
}

}  // namespace
}  // namespace vantor
