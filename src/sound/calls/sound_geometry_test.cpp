// Tables of the sound calls' pure helpers, with expected values worked out by hand.
#include "sound/calls/sound_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using msnd::SVector4;

constexpr float kTolerance = 1e-5f;

void expectPoint(const SVector4& got, const SVector4& want) {
    EXPECT_NEAR(got.x, want.x, kTolerance);
    EXPECT_NEAR(got.y, want.y, kTolerance);
    EXPECT_NEAR(got.z, want.z, kTolerance);
    EXPECT_EQ(got.w, want.w);
}

TEST(SoundGeometry, PanFrom128ClampsOutsideTheRangeAndCentresAt64) {
    struct Case {
        float value;
        float pan;
    };
    const Case cases[] = {
        {-50.0f, -1.0f},                  // clamped (the formula would give -1.78125)
        {-0.001f, -1.0f}, {0.0f, -1.0f},  // (0 / 128 - 0.5) x 2
        {16.0f, -0.75f},                  // (0.125 - 0.5) x 2
        {32.0f, -0.5f},                   // (0.25 - 0.5) x 2
        {64.0f, 0.0f},                    // (0.5 - 0.5) x 2
        {96.0f, 0.5f},                    // (0.75 - 0.5) x 2
        {128.0f, 1.0f},                   // (1 - 0.5) x 2
        {128.5f, 1.0f},                   // clamped
        {200.0f, 1.0f},                   // clamped (the formula would give 2.125)
    };
    for (const Case& c : cases) EXPECT_EQ(panFrom128(c.value), c.pan) << c.value;
}

TEST(SoundGeometry, DistanceAttenuationFollowsNearFarAndRolloff) {
    struct Case {
        float distance, nearDistance, farDistance, rolloff;
        float level;
    };
    const Case cases[] = {
        {500.0f, 100.0f, 1000.0f, 0.0f, 1.0f},           // no rolloff
        {500.0f, 100.0f, 1000.0f, -1.0f, 1.0f},          // negative rolloff (formula: 100 / -300)
        {50.0f, 100.0f, 1000.0f, 1.0f, 1.0f},            // inside near (formula: 100 / 50 = 2)
        {100.0f, 100.0f, 1000.0f, 3.0f, 1.0f},           // at near: 100 / (0 x 3 + 100)
        {300.0f, 100.0f, 1000.0f, 1.0f, 0.33333334f},    // 100 / (200 x 1 + 100)
        {300.0f, 100.0f, 1000.0f, 2.0f, 0.2f},           // 100 / (200 x 2 + 100)
        {1000.0f, 100.0f, 1000.0f, 0.5f, 0.18181819f},   // 100 / (900 x 0.5 + 100)
        {5000.0f, 100.0f, 1000.0f, 1.0f, 0.1f},          // far caps: 100 / (900 x 1 + 100)
        {5000.0f, 100.0f, 1000.0f, 4.0f, 0.027027028f},  // 100 / (900 x 4 + 100)
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(distanceAttenuation(c.distance, c.nearDistance, c.farDistance, c.rolloff),
                        c.level)
            << c.distance << " " << c.nearDistance << " " << c.farDistance << " " << c.rolloff;
}

TEST(SoundGeometry, LowPassCutoffTruncatesAndFallsBackBelowTheThreshold) {
    struct Case {
        float x, y, z;
        std::int32_t cutoff;
    };
    const Case cases[] = {
        {1.0f, 0.0f, 2.0f, 0},        // y <= 0
        {1.0f, -1.0f, 2.0f, 0},       // y <= 0
        {1.0f, 1.0f, 2.0f, 8000},     // w = (2 - 2) x 0.3 + 2 = 2: 16000 / 2
        {1.0f, 7.0f, 2.0f, 8000},     // x z = 2 cancels y: w = 2
        {2.0f, 1.0f, 2.0f, 6153},     // w = 2 x 0.3 + 2 = 2.6: 6153.85 truncated
        {0.0f, 1.0f, 0.0f, 11428},    // w = -2 x 0.3 + 2 = 1.4: 11428.57 truncated
        {0.0f, 2.2f, 0.0f, 23529},    // w = -2 x 0.66 + 2 = 0.68: 23529.41 truncated
        {0.0f, 3.0f, 0.0f, 23880},    // w = -2 x 0.9 + 2 = 0.2 <= 0.67
        {-10.0f, 1.0f, 1.0f, 23880},  // w = -12 x 0.3 + 2 = -1.6 <= 0.67
        {100.0f, 1.0f, 100.0f, 5},    // w = 9998 x 0.3 + 2 = 3001.4: 5.33 truncated
        {1e30f, 1.0f, 1.0f, 1},       // w = 3e29: the quotient truncates to 0, raised to 1
    };
    for (const Case& c : cases)
        EXPECT_EQ(lowPassCutoff(c.x, c.y, c.z), c.cutoff) << c.x << " " << c.y << " " << c.z;
}

TEST(SoundGeometry, NearestPointOnSegmentClampsTheProjection) {
    struct Case {
        const char* name;
        SVector4 p, a, b;
        SVector4 nearest;
    };
    const Case cases[] = {
        // a..b along x: t = ((p - a) . (b - a)) / |b - a|^2 = p.x / 10.
        {"inside", {5, 3, 0, 1}, {0, 0, 0, 1}, {10, 0, 0, 1}, {5, 0, 0, 1}},
        {"inside off the plane", {2.5f, 0, 9, 1}, {0, 0, 0, 1}, {10, 0, 0, 1}, {2.5f, 0, 0, 1}},
        {"before a", {-4, 2, 0, 1}, {0, 0, 0, 1}, {10, 0, 0, 1}, {0, 0, 0, 1}},
        {"t = 0", {0, 7, 0, 1}, {0, 0, 0, 1}, {10, 0, 0, 1}, {0, 0, 0, 1}},
        {"t = 1", {10, 1, 0, 1}, {0, 0, 0, 1}, {10, 0, 0, 1}, {10, 0, 0, 1}},
        {"past b", {14, -2, 5, 1}, {0, 0, 0, 1}, {10, 0, 0, 1}, {10, 0, 0, 1}},
        // b - a = (0, 4, 0), p - a = (3, 1, -4): t = 4 / 16 = 0.25, a + (0, 1, 0).
        {"along y", {4, 2, -3, 1}, {1, 1, 1, 1}, {1, 5, 1, 1}, {1, 2, 1, 1}},
        // Reversed ends: t = ((5, 3, 0) - (10, 0, 0)) . (-10, 0, 0) / 100 = 0.5.
        {"reversed", {5, 3, 0, 1}, {10, 0, 0, 1}, {0, 0, 0, 1}, {5, 0, 0, 1}},
        {"zero length", {9, 9, 9, 1}, {2, 3, 4, 1}, {2, 3, 4, 1}, {2, 3, 4, 1}},
        {"zero length at p", {2, 3, 4, 1}, {2, 3, 4, 1}, {2, 3, 4, 1}, {2, 3, 4, 1}},
        // Points come back with w = 1 whatever the inputs hold.
        {"w of the result", {5, 3, 0, 0}, {0, 0, 0, 0}, {10, 0, 0, 0}, {5, 0, 0, 1}},
        {"w at a clamp", {-5, 3, 0, 0}, {0, 0, 0, 0}, {10, 0, 0, 0}, {0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectPoint(nearestPointOnSegment(c.p, c.a, c.b), c.nearest);
    }
}

TEST(SoundGeometry, VectorOperationsScaleAllFourOrKeepW) {
    const SVector4 a{1, 2, 3, 4};
    const SVector4 b{2, -4, 8, 16};
    // a + b x 0.5 and a - b x 0.5, w included; the third keeps a's w.
    expectPoint(addScaled(a, b, 0.5f), {2, 0, 7, 12});
    expectPoint(subScaled(a, b, 0.5f), {0, 4, -1, -4});
    expectPoint(subScaled3(a, b, 0.5f), {0, 4, -1, 4});
}

TEST(SoundGeometry, LineSourcePositionCoversItsThreeCases) {
    struct Case {
        const char* name;
        SVector4 listener, front, s;
        float d2;
        SVector4 out;
    };
    const SVector4 front{0, 0, 1, 0};
    const SVector4 listener{10, 20, 30, 1};
    const Case cases[] = {
        // v = (0.5, 0, 0) x 2 = (1, 0, 0), e = 1 = d2: listener + v.
        {"e equals d2", listener, front, {0.5f, 0, 0, 0}, 1.0f, {11, 20, 30, 1}},
        // v = (0, 0, -0.5) x 2 = (0, 0, -1), e = 1 = d2: listener + v, behind the listener
        // (the third case would give t = sqrt (1 - 0) + 1 = 2 and a point in front).
        {"e equals d2, behind", listener, front, {0, 0, -0.5f, 0}, 1.0f, {10, 20, 29, 1}},
        // d2 one step above 1: v = (0, 0, -1.00000006) rounds to e = 1 < d2, but a single
        // segment's rounding still counts as equal (the third case would give z = 31).
        {"e a rounding below d2, behind",
         listener,
         front,
         {0, 0, -0.5f, 0},
         std::nextafter(1.0f, 2.0f),
         {10, 20, 29, 1}},
        // v = 0, e = 0 = d2: the listener itself.
        {"at the listener", listener, front, {0, 0, 0, 0}, 0.0f, {10, 20, 30, 1}},
        // v = (1.5, 0, 0) x 4 = (6, 0, 0), e = 36 > 3: v scaled to sqrt 3 = 1.7320508.
        {"e above d2", listener, front, {1.5f, 0, 0, 0}, 3.0f, {11.7320508f, 20, 30, 1}},
        // v = (0.75, 1, 0) x 4 = (3, 4, 0), e = 25 > 3: (3, 4, 0) x sqrt 3 / 5 =
        // (1.0392305, 1.3856406, 0).
        {"e above d2, slanted",
         listener,
         front,
         {0.75f, 1, 0, 0},
         3.0f,
         {11.0392305f, 21.3856406f, 30, 1}},
        // v = (0.1875, 0, 0) x 16 = (3, 0, 0), e = 9 < 15, m = 0: t = sqrt (15 - 9) = 2.4494897.
        {"e below d2, sideways",
         listener,
         front,
         {0.1875f, 0, 0, 0},
         15.0f,
         {13, 20, 32.4494897f, 1}},
        // v = (0, 0, 2), e = 4, m = 2: t = sqrt (15 - (4 - 4)) - 2 = 1.8729833; z = 2 + t.
        {"e below d2, ahead", listener, front, {0, 0, 0.125f, 0}, 15.0f, {10, 20, 33.8729833f, 1}},
        // v = (0, 0, -2), e = 4, m = -2: t = sqrt 15 + 2 = 5.8729833; z = -2 + t, in front.
        {"e below d2, behind",
         listener,
         front,
         {0, 0, -0.125f, 0},
         15.0f,
         {10, 20, 33.8729833f, 1}},
        // v = (0.25, 0, 0.25) x 4 = (1, 0, 1), e = 2 < 3, m = 1: t = sqrt (3 - 1) - 1 =
        // 0.4142136; out = listener + (1, 0, 1 + t).
        {"e below d2, diagonal",
         listener,
         front,
         {0.25f, 0, 0.25f, 0},
         3.0f,
         {11, 20, 31.4142136f, 1}},
        // The listener's w does not leak into the result.
        {"w of the result", {10, 20, 30, 0}, front, {0.5f, 0, 0, 0}, 1.0f, {11, 20, 30, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SVector4 out{-1, -1, -1, -1};
        ASSERT_TRUE(lineSourcePosition(&out, c.listener, c.front, c.s, c.d2));
        expectPoint(out, c.out);
    }
    SVector4 out{-1, -2, -3, -4};
    EXPECT_FALSE(lineSourcePosition(&out, listener, front, {1, 0, 0, 0}, -1.0f));
    expectPoint(out, {-1, -2, -3, -4});
}

// Segment 0 runs along x from the origin to (10, 0, 0), segment 1 up from (10, 0, 0) to (10,
// 10, 0); segment 2 has zero length at (3, 0, -1).
const SVector4 kPoints[] = {{0, 0, 0, 1}, {10, 0, 0, 1}, {10, 10, 0, 1}, {3, 0, -1, 1}};

TEST(SoundGeometry, AccumulateLineSourceWeightsEachSegmentByItsDistance) {
    struct Case {
        const char* name;
        std::vector<std::int32_t> segments;  // exactly 2 x count, so a read past count is caught
        SVector4 listener;
        SVector4 start;
        float least;
        SVector4 sum;
    };
    const Case cases[] = {
        {"no segments", {}, {4, 1, 0, 1}, {1, 2, 3, 7}, -1.0f, {1, 2, 3, 7}},
        // Nearest (4, 0, 0), r = (0, 1, 0), l = 1: subtract r / 2; w kept.
        {"one segment", {0, 1}, {4, 1, 0, 1}, {1, 2, 3, 7}, 1.0f, {1, 1.5f, 3, 7}},
        // Segment 2 (zero length): r = (4, 1, 0) - (3, 0, -1) = (1, 1, 1), l = 3: minus r / 4.
        {"zero-length segment",
         {3, 3},
         {4, 1, 0, 1},
         {0, 0, 0, 0},
         3.0f,
         {-0.25f, -0.25f, -0.25f, 0}},
        // Both: (0, -0.5, 0) + (-0.25, -0.25, -0.25); the least l is 1.
        {"two segments",
         {0, 1, 3, 3},
         {4, 1, 0, 1},
         {0, 0, 0, 0},
         1.0f,
         {-0.25f, -0.75f, -0.25f, 0}},
        // Listener (13, 5, 0): segment 0 gives (10, 0, 0), r = (3, 5, 0), l = 34: minus r / 35;
        // segment 1 gives (10, 5, 0), r = (3, 0, 0), l = 9: minus r / 10. Least 9.
        // x = -3 / 35 - 3 / 10 = -0.38571429, y = -5 / 35 = -0.14285714.
        {"polyline",
         {0, 1, 1, 2},
         {13, 5, 0, 1},
         {0, 0, 0, 0},
         9.0f,
         {-0.38571429f, -0.14285714f, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SVector4 sum = c.start;
        const auto count = static_cast<std::int32_t>(c.segments.size() / 2);
        EXPECT_FLOAT_EQ(accumulateLineSource(&sum, c.listener, kPoints, c.segments.data(), count),
                        c.least);
        expectPoint(sum, c.sum);
    }
}

TEST(SoundGeometry, PlaceLineSourcePutsTheSourceAtTheNearestDistance) {
    struct Case {
        const char* name;
        std::vector<std::int32_t> segments;
        SVector4 listener;
        SVector4 out;
    };
    const SVector4 front{0, 0, 1, 0};
    const Case cases[] = {
        // One segment: s = (0, -0.5, 0), d2 = 1, v = (0, -1, 0), e = d2: the nearest point.
        {"one segment", {0, 1}, {4, 1, 0, 1}, {4, 0, 0, 1}},
        // s = (-0.25, -0.75, -0.25), d2 = 1, v = (-0.5, -1.5, -0.5), e = 2.75 > 1:
        // v / sqrt 2.75 = (-0.30151134, -0.90453403, -0.30151134) from the listener.
        {"two segments", {0, 1, 3, 3}, {4, 1, 0, 1}, {3.69848866f, 0.09546597f, -0.30151134f, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SVector4 out{};
        ASSERT_TRUE(placeLineSource(&out, c.listener, front, kPoints, c.segments.data(),
                                    static_cast<std::int32_t>(c.segments.size() / 2)));
        expectPoint(out, c.out);
    }
    SVector4 out{-1, -2, -3, -4};
    EXPECT_FALSE(placeLineSource(&out, {4, 1, 0, 1}, front, kPoints, nullptr, 0));
    expectPoint(out, {-1, -2, -3, -4});
}

TEST(SoundGeometry, PolylineDistanceAndNearestPointTakeTheClosestSegment) {
    struct Case {
        const char* name;
        std::vector<std::int32_t> segments;
        SVector4 point;
        float distance;
        SVector4 nearest;
    };
    const Case cases[] = {
        // Segment 0: (10, 0, 0) at sqrt (4 + 25); segment 1: (10, 5, 0) at 2.
        {"second segment closer", {0, 1, 1, 2}, {12, 5, 0, 1}, 2.0f, {10, 5, 0, 1}},
        // Only segment 0 counted: sqrt 29 = 5.3851648.
        {"count stops the walk", {0, 1}, {12, 5, 0, 1}, 5.3851648f, {10, 0, 0, 1}},
        // Segment 0: the origin at 5; segment 1: (10, 0, 0) at sqrt (169 + 16).
        {"first segment closer", {0, 1, 1, 2}, {-3, -4, 0, 1}, 5.0f, {0, 0, 0, 1}},
        {"on a segment", {0, 1, 1, 2}, {5, 0, 0, 1}, 0.0f, {5, 0, 0, 1}},
        // Zero-length segment at (3, 0, -1): (3, 4, -1) is 4 away.
        {"zero-length segment", {3, 3}, {3, 4, -1, 1}, 4.0f, {3, 0, -1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto count = static_cast<std::int32_t>(c.segments.size() / 2);
        EXPECT_FLOAT_EQ(polylineDistance(c.point, kPoints, c.segments.data(), count), c.distance);
        SVector4 out{-1, -1, -1, -1};
        EXPECT_FLOAT_EQ(polylineNearestPoint(&out, c.point, kPoints, c.segments.data(), count),
                        c.distance);
        expectPoint(out, c.nearest);
    }
    SVector4 out{-1, -2, -3, -4};
    EXPECT_EQ(polylineDistance({1, 1, 1, 1}, kPoints, nullptr, 0), -1.0f);
    EXPECT_EQ(polylineNearestPoint(&out, {1, 1, 1, 1}, kPoints, nullptr, 0), -1.0f);
    expectPoint(out, {-1, -2, -3, -4});
}

}  // namespace
