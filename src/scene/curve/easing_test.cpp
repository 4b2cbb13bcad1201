// The easing table: end points, reference values worked out in double precision, overshoot and
// the bounce pieces.
#include "scene/curve/easing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace vantor {
namespace {

// From 1 to 3 over 2 s, at 0.5 s, 1 s and 1.5 s, computed once in double precision from the
// formulas.
struct EasingReference {
    int kind;
    double values[3];
};

const EasingReference kEasingReferences[] = {
    {0, {1.5, 2, 2.5}},                          // linear
    {1, {1.15224093, 1.58578644, 2.23463314}},   // sine_in
    {2, {1.76536686, 2.41421356, 2.84775907}},   // sine_out
    {3, {1.29289322, 2, 2.70710678}},            // sine_inout
    {4, {1.125, 1.5, 2.125}},                    // quad_in
    {5, {1.875, 2.5, 2.875}},                    // quad_out
    {6, {1.25, 2, 2.75}},                        // quad_inout
    {7, {1.03125, 1.25, 1.84375}},               // cubic_in
    {8, {2.15625, 2.75, 2.96875}},               // cubic_out
    {9, {1.125, 2, 2.875}},                      // cubic_inout
    {10, {1.0078125, 1.125, 1.6328125}},         // quart_in
    {11, {2.3671875, 2.875, 2.9921875}},         // quart_out
    {12, {1.0625, 2, 2.9375}},                   // quart_inout
    {13, {1.00195312, 1.0625, 1.47460938}},      // quint_in
    {14, {2.52539062, 2.9375, 2.99804688}},      // quint_out
    {15, {1.03125, 2, 2.96875}},                 // quint_inout
    {16, {1.01104854, 1.0625, 1.35355339}},      // expo_in
    {17, {2.64644661, 2.9375, 2.98895146}},      // expo_out
    {18, {1.03125, 2, 2.96875}},                 // expo_inout
    {19, {1.06350833, 1.26794919, 1.67712434}},  // circ_in
    {20, {2.32287566, 2.73205081, 2.93649167}},  // circ_out
    {21, {1.1339746, 2, 2.8660254}},             // circ_inout
    {22, {0.871726875, 0.824605, 1.36518062}},   // back_in
    {23, {2.63481938, 3.175395, 3.12827313}},    // back_out
    {24, {0.800636325, 2, 3.19936367}},          // back_inout
    {25, {0.988951457, 0.96875, 1.1767767}},     // elastic_in
    {26, {2.8232233, 3.03125, 3.01104854}},      // elastic_out
    {27, {1.02393889, 2, 2.97606111}},           // elastic_inout
    {28, {1.05468754, 1.46874998, 2.0546875}},   // bounce_in
    {29, {1.9453125, 2.53125002, 2.94531246}},   // bounce_out
    {30, {1.23437499, 2, 2.76562501}},           // bounce_inout
};

bool easingNear(double expected, float actual) {
    return std::fabs(static_cast<double>(actual) - expected) <=
           1e-5 * std::max(1.0, std::fabs(expected));
}

TEST(Easing, EveryKindRunsFromStartToEndThroughTheReferenceValues) {
    ASSERT_EQ(std::size(kEasingReferences), static_cast<std::size_t>(kEasingKinds));
    for (const EasingReference& ref : kEasingReferences) {
        SCOPED_TRACE(ref.kind);
        EXPECT_FLOAT_EQ(evaluateEasing(ref.kind, 0.0f, 1.0f, 3.0f, 2.0f), 1.0f);
        EXPECT_FLOAT_EQ(evaluateEasing(ref.kind, 2.0f, 1.0f, 3.0f, 2.0f), 3.0f);
        const float times[3] = {0.5f, 1.0f, 1.5f};
        for (int k = 0; k < 3; ++k) {
            const float value = evaluateEasing(ref.kind, times[k], 1.0f, 3.0f, 2.0f);
            EXPECT_TRUE(easingNear(ref.values[k], value))
                << "t " << times[k] << ": " << value << " against " << ref.values[k];
        }
        // A falling run mirrors the rising one: the third argument is the end value.
        EXPECT_NEAR(evaluateEasing(ref.kind, 0.5f, 3.0f, 1.0f, 2.0f), 4.0 - ref.values[0], 1e-5);
    }
}

TEST(Easing, BackAndElasticOvershoot) {
    float backInLow = 0.0f, backOutHigh = 0.0f, elasticOutHigh = 0.0f, elasticInLow = 0.0f;
    for (int step = 1; step < 100; ++step) {
        const float t = static_cast<float>(step) / 100.0f;
        backInLow = std::min(backInLow, evaluateEasing(22, t, 0.0f, 1.0f, 1.0f));
        backOutHigh = std::max(backOutHigh, evaluateEasing(23, t, 0.0f, 1.0f, 1.0f));
        elasticInLow = std::min(elasticInLow, evaluateEasing(25, t, 0.0f, 1.0f, 1.0f));
        elasticOutHigh = std::max(elasticOutHigh, evaluateEasing(26, t, 0.0f, 1.0f, 1.0f));
    }
    EXPECT_LT(backInLow, -0.05f);  // back in dips below the start near its beginning
    EXPECT_LT(evaluateEasing(22, 0.1f, 0.0f, 1.0f, 1.0f), 0.0f);
    EXPECT_GT(backOutHigh, 1.05f);
    EXPECT_LT(elasticInLow, -0.01f);
    EXPECT_GT(elasticOutHigh, 1.1f);  // elastic out passes the end ...
    EXPECT_NEAR(evaluateEasing(26, 0.99f, 0.0f, 1.0f, 1.0f), 1.0f, 0.01f);  // ... and settles
}

TEST(Easing, EachBouncePiece) {
    // Bounce out over 1 s from 0 to 1 is the bounce shape itself; one time inside each piece,
    // and the piece joins.
    struct Case {
        float t;
        double value;
    } cases[] = {
        {0.2f, 7.5625 * 0.04},
        {0.6f, 7.5625 * (0.6 - 0.54545456) * (0.6 - 0.54545456) + 0.75},
        {0.85f, 7.5625 * (0.85 - 0.8181818) * (0.85 - 0.8181818) + 0.9375},
        {0.95f, 7.5625 * (0.95 - 0.95454544) * (0.95 - 0.95454544) + 0.984375},
        {0.54545456f, 0.75},  // the lowest point of each later piece
        {0.8181818f, 0.9375},
        {0.95454544f, 0.984375},
        {0.36363637f, 1.0},  // the pieces meet at the end value
        {0.72727275f, 1.0},
        {0.90909094f, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_NEAR(evaluateEasing(29, c.t, 0.0f, 1.0f, 1.0f), c.value, 1e-5);
        // Bounce in is bounce out mirrored in time and value.
        EXPECT_NEAR(evaluateEasing(28, 1.0f - c.t, 0.0f, 1.0f, 1.0f), 1.0 - c.value, 1e-5);
    }
    // Bounce in-out: two halves of half height.
    const double atHalf = 7.5625 * (0.5 - 0.54545456) * (0.5 - 0.54545456) + 0.75;
    EXPECT_NEAR(evaluateEasing(30, 0.75f, 0.0f, 1.0f, 1.0f), 0.5 + 0.5 * atHalf, 1e-5);
    EXPECT_NEAR(evaluateEasing(30, 0.25f, 0.0f, 1.0f, 1.0f), 0.5 - 0.5 * atHalf, 1e-5);
}

}  // namespace
}  // namespace vantor
