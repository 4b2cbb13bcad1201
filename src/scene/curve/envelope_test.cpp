// Keyed envelopes: interpolation rules, the length rule, looping, the end of a run and the
// spline segments against a natural cubic spline solved here.
#include "scene/curve/envelope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vantor {
namespace {

// Builds small key lists, steps or samples them, and compares the results with values worked out
// by hand. advance and evaluateAt are both checked because the first moves the envelope's state
// and the second must not. The spline cases state which neighbouring keys a segment should use,
// then compare with envelopeTestSpline, a separate solver in double precision over just those
// keys.
struct EnvelopeTestKey {
    float value;
    float time;
    std::int32_t kind;
};

// Going through addKey means that each key rewinds the envelope and the last one added sets the
// end value.
void envelopeTestFill(VNEnvelope& envelope, const std::vector<EnvelopeTestKey>& keys) {
    for (const EnvelopeTestKey& k : keys) envelope.addKey(k.value, k.time, k.kind);
}

TEST(Envelope, TwoKeysInterpolateLinearlyWhateverTheirKinds) {
    // 7 is none of the named kinds; valueAtTime handles a list of two before it looks at them.
    for (std::int32_t kind : {0, 1, 2, 7}) {
        SCOPED_TRACE(kind);
        VNEnvelope envelope;
        envelopeTestFill(envelope, {{1.0f, 0.0f, kind}, {3.0f, 1.0f, kind}});
        EXPECT_FALSE(envelope.isRunning());  // adding keys does not start it
        EXPECT_EQ(envelope.getValue(), 1.0f);
        envelope.advance(0.25f);
        EXPECT_TRUE(envelope.isRunning());
        EXPECT_FLOAT_EQ(envelope.getValue(), 1.5f);
        EXPECT_FLOAT_EQ(envelope.evaluateAt(0.75f), 2.5f);
    }
}

TEST(Envelope, KeyKindsOfLongerLists) {
    VNEnvelope envelope;
    envelopeTestFill(envelope,
                     {{4.0f, 0.0f, 2}, {1.0f, 1.0f, 1}, {3.0f, 2.0f, 7}, {5.0f, 3.0f, 1}});
    // The length is 3 s, so these fractions fall at 0.75 s, 1.5 s, 1 s and 2.4 s. At 1.5 s the
    // line from 1 to 3 is half way, which gives 2.
    EXPECT_EQ(envelope.evaluateAt(0.25f), 4.0f);        // hold
    EXPECT_FLOAT_EQ(envelope.evaluateAt(0.5f), 2.0f);   // linear
    EXPECT_EQ(envelope.evaluateAt(1.0f / 3.0f), 1.0f);  // exactly on a key
    EXPECT_EQ(envelope.evaluateAt(0.8f), 0.0f);         // an unknown kind answers 0 here ...
    envelope.advance(1.5f);
    EXPECT_FLOAT_EQ(envelope.getValue(), 2.0f);
    // 2.4 s lies in the segment whose kind is 7, so the value from 1.5 s stays.
    envelope.advance(0.9f);  // ... and keeps the current value while advancing
    EXPECT_FLOAT_EQ(envelope.getValue(), 2.0f);
    envelope.advance(1.0f);  // past the end: the last key's value
    EXPECT_EQ(envelope.getValue(), 5.0f);
}

TEST(Envelope, ANegativeKeyTimeEndsTheList) {
    VNEnvelope envelope;
    envelopeTestFill(envelope,
                     {{0.0f, 0.0f, 1}, {2.0f, 1.0f, 1}, {7.0f, -1.0f, 1}, {9.0f, 4.0f, 1}});
    EXPECT_EQ(envelope.getLength(), 1.0f);
    EXPECT_EQ(envelope.getEndValue(), 9.0f);  // the last key added
    envelope.advance(0.5f);
    EXPECT_FLOAT_EQ(envelope.getValue(), 1.0f);
    envelope.advance(1.0f);  // past the length: the key at 4 s is never reached
    EXPECT_EQ(envelope.getValue(), 9.0f);
    EXPECT_TRUE(envelope.isFinished());
}

TEST(Envelope, TheFinishingAdvanceStillReportsRunningAndTheNextDoesNot) {
    VNEnvelope envelope;
    envelopeTestFill(envelope, {{0.0f, 0.0f, 1}, {1.0f, 0.5f, 1}, {4.0f, 1.0f, 1}});
    // Set after the keys, because addKey would overwrite it; 6 differs from the last key's 4 and
    // so shows which of the two the end takes.
    envelope.setEndValue(6.0f);
    envelope.advance(0.75f);
    EXPECT_FLOAT_EQ(envelope.getValue(), 2.5f);
    // 1.25 s is past the length of 1 s. This call only marks the run as finished; the one after it
    // clears the running flag.
    envelope.advance(0.5f);
    EXPECT_EQ(envelope.getValue(), 6.0f);
    EXPECT_TRUE(envelope.isRunning());
    envelope.advance(0.1f);
    EXPECT_FALSE(envelope.isRunning());
    EXPECT_EQ(envelope.getValue(), 6.0f);
    EXPECT_FLOAT_EQ(envelope.getTime(), 1.35f);

    envelope.clearKeys();  // the value stays, length and time become -1
    EXPECT_EQ(envelope.getValue(), 6.0f);
    EXPECT_EQ(envelope.getLength(), -1.0f);
    EXPECT_EQ(envelope.getTime(), -1.0f);
    EXPECT_EQ(envelope.keyCount(), 0u);
    // Without keys, advance returns before it touches the time.
    envelope.advance(1.0f);
    EXPECT_FALSE(envelope.isRunning());
    EXPECT_EQ(envelope.getTime(), -1.0f);
}

TEST(Envelope, ALoopingEnvelopesTimeGrowsWhileItsValueWraps) {
    VNEnvelope envelope;
    envelopeTestFill(envelope, {{0.0f, 0.0f, 1}, {4.0f, 1.0f, 1}});
    envelope.setLoop(true);
    // Nine steps make 2.25 s; taking off the length of 1 s twice leaves 0.25 s, where the line
    // from 0 to 4 is at 1.
    for (int k = 0; k < 9; ++k) envelope.advance(0.25f);
    EXPECT_FLOAT_EQ(envelope.getTime(), 2.25f);
    EXPECT_FLOAT_EQ(envelope.getValue(), 1.0f);
    EXPECT_TRUE(envelope.isRunning());
    EXPECT_FALSE(envelope.isFinished());
}

TEST(Envelope, EvaluateAtChangesNothing) {
    VNEnvelope empty;
    EXPECT_EQ(empty.evaluateAt(0.5f), 0.0f);
    empty.setEndValue(3.0f);
    // A fraction outside 0..1 is answered before the test for keys.
    EXPECT_EQ(empty.evaluateAt(1.5f), 3.0f);

    VNEnvelope envelope;
    envelopeTestFill(envelope, {{2.0f, 1.0f, 1}, {4.0f, 3.0f, 1}});  // first key at 1 s
    EXPECT_EQ(envelope.evaluateAt(-0.01f), 4.0f);
    EXPECT_EQ(envelope.evaluateAt(1.01f), 4.0f);
    // A quarter of the 2 s length after the first key is 1.5 s, and 2 + 2 * 0.25 = 2.5.
    EXPECT_FLOAT_EQ(envelope.evaluateAt(0.25f), 2.5f);
    EXPECT_EQ(envelope.getValue(), 2.0f);
    EXPECT_EQ(envelope.getTime(), 0.0f);
    EXPECT_FALSE(envelope.isRunning());
}

TEST(Envelope, AddKeyFramesCountsSixtyFramesASecond) {
    VNEnvelope envelope;
    envelope.addKeyFrames(0.0f, 0, 1);
    envelope.addKeyFrames(1.0f, 90, 1);
    EXPECT_FLOAT_EQ(envelope.getLength(), 1.5f);
    EXPECT_FLOAT_EQ(envelope.key(1).time, 1.5f);
}

// The natural cubic spline through the points, by the textbook tridiagonal solve in double.
double envelopeTestSpline(const std::vector<double>& x, const std::vector<double>& y, double t) {
    // Needs three points or more. m holds full second derivatives, with m[0] and m[n - 1] left at
    // 0 for the natural ends; envelopeSpline keeps a sixth of these, so its right-hand side has no
    // factor 6.
    const std::size_t n = x.size();
    std::vector<double> h(n - 1), m(n, 0.0);
    for (std::size_t i = 0; i + 1 < n; ++i) h[i] = x[i + 1] - x[i];
    // Rows i = 1..n-2: h[i-1] M[i-1] + 2 (h[i-1] + h[i]) M[i] + h[i] M[i+1] = rhs[i].
    std::vector<double> diag(n, 0.0), rhs(n, 0.0);
    for (std::size_t i = 1; i + 1 < n; ++i) {
        diag[i] = 2.0 * (h[i - 1] + h[i]);
        rhs[i] = 6.0 * ((y[i + 1] - y[i]) / h[i] - (y[i] - y[i - 1]) / h[i - 1]);
    }
    for (std::size_t i = 2; i + 1 < n; ++i) {  // forward elimination
        const double w = h[i - 1] / diag[i - 1];
        diag[i] -= w * h[i - 1];
        rhs[i] -= w * rhs[i - 1];
    }
    for (std::size_t i = n - 2; i >= 1; --i)  // back substitution
        m[i] = (rhs[i] - (i + 2 < n ? h[i] * m[i + 1] : 0.0)) / diag[i];
    std::size_t k = 0;
    while (k + 2 < n && t > x[k + 1]) ++k;
    const double a = x[k + 1] - t, b = t - x[k];
    return m[k] * a * a * a / (6.0 * h[k]) + m[k + 1] * b * b * b / (6.0 * h[k]) +
           (y[k] / h[k] - m[k] * h[k] / 6.0) * a + (y[k + 1] / h[k] - m[k + 1] * h[k] / 6.0) * b;
}

TEST(Envelope, SplineSegmentsFollowANaturalCubicSpline) {
    // The spacing is uneven, so a spline that assumed equal widths would fail.
    const float times[] = {0.0f, 0.5f, 1.25f, 2.0f, 3.0f};
    const float values[] = {0.0f, 2.0f, -1.0f, 0.5f, 3.0f};
    struct Case {
        const char* what;
        std::int32_t kinds[5];
        float t;
        std::size_t first, count;  // the keys the spline passes through
    } cases[] = {
        {"first segment: it and the next two", {0, 0, 0, 0, 0}, 0.3f, 0, 3},
        {"inner segment: four keys", {0, 0, 0, 0, 0}, 0.9f, 0, 4},
        {"inner segment, near its end", {0, 0, 0, 0, 0}, 1.2f, 0, 4},
        {"next inner segment", {0, 0, 0, 0, 0}, 1.6f, 1, 4},
        {"last segment: three keys", {0, 0, 0, 0, 0}, 2.7f, 2, 3},
        {"a linear key before: starts at the segment", {0, 1, 0, 0, 0}, 1.6f, 2, 3},
        {"a linear next key: no fourth point", {0, 0, 1, 0, 0}, 0.9f, 0, 3},
        {"linear on both sides: a straight line", {1, 0, 1, 0, 0}, 0.9f, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VNEnvelope envelope;
        for (int k = 0; k < 5; ++k) envelope.addKey(values[k], times[k], c.kinds[k]);
        std::vector<double> x, y;
        // Only the keys the segment should use reach the reference. With kinds {0, 1, 0, 0, 0} at
        // 1.6 s the segment runs from key 2 to key 3; key 1 is linear and stays out, key 3 is a
        // spline key and brings in key 4, hence first 2 and count 3.
        for (std::size_t k = c.first; k < c.first + c.count; ++k) {
            x.push_back(times[k]);
            y.push_back(values[k]);
        }
        const double expected = c.count == 2 ? y[0] + (y[1] - y[0]) * (c.t - x[0]) / (x[1] - x[0])
                                             : envelopeTestSpline(x, y, c.t);
        // The keys span 0 to 3 s, so t / 3 is the fraction for the same time that advance reaches
        // below.
        EXPECT_NEAR(envelope.evaluateAt(c.t / 3.0f), expected, 2e-5);
        envelope.advance(c.t);
        EXPECT_NEAR(envelope.getValue(), expected, 2e-5);
    }
}

}  // namespace
}  // namespace vantor
