// The trail spline: the natural cubic through unit-spaced keys, its segments and extrapolation.
#include "gfx/effect/particle/cubic_spline.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

namespace mgfx {
namespace {

// The caller's arrays of a spline over the given keys, solved.
struct SplineTestArrays {
    explicit SplineTestArrays(std::vector<std::array<float, 4>> values)
        : keys(std::move(values)),
          linear(keys.size()),
          quadratic(keys.size()),
          cubic(keys.size()),
          scratch(keys.size()) {
        spline = {static_cast<std::uint32_t>(keys.size()),
                  reinterpret_cast<const float(*)[4]>(keys.data()),
                  reinterpret_cast<float(*)[4]>(linear.data()),
                  reinterpret_cast<float(*)[4]>(quadratic.data()),
                  reinterpret_cast<float(*)[4]>(cubic.data()),
                  scratch.data()};
        solveSpline(spline);
    }
    std::array<float, 4> at(float x) const {
        std::array<float, 4> out{};
        evaluateSpline(spline, out.data(), x);
        return out;
    }
    std::vector<std::array<float, 4>> keys, linear, quadratic, cubic;
    std::vector<float> scratch;
    S_EFFECT_SPLINE spline{};
};

// Component j of a key of value v: v (j + 1) + j, so that the four run apart.
std::array<float, 4> splineTestKey(float v) { return {v, 2 * v + 1, 3 * v + 2, 4 * v + 3}; }

TEST(CubicSpline, TwoKeysAndKeysOnALineGiveStraightSegments) {
    const SplineTestArrays two({splineTestKey(1.0f), splineTestKey(4.0f)});
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(two.quadratic[0][j], 0.0f);
        EXPECT_EQ(two.quadratic[1][j], 0.0f);
        EXPECT_EQ(two.cubic[0][j], 0.0f);
        EXPECT_FLOAT_EQ(two.linear[0][j], 3.0f * static_cast<float>(j + 1));
    }
    EXPECT_FLOAT_EQ(two.at(0.5f)[2], splineTestKey(2.5f)[2]);

    std::vector<std::array<float, 4>> line;
    for (int k = 0; k < 7; ++k) line.push_back(splineTestKey(0.5f * static_cast<float>(k) - 1.0f));
    const SplineTestArrays straight(line);
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        for (int j = 0; j < 4; ++j) {
            EXPECT_NEAR(straight.quadratic[i][j], 0.0f, 1e-6f) << i << " " << j;
            EXPECT_NEAR(straight.cubic[i][j], 0.0f, 1e-6f) << i << " " << j;
        }
    }
}

// Keys 0, 1, 0 (times the component factors): by hand, the natural cubic is 1.5 t - 0.5 t^3 on
// the first segment and its mirror on the second; past either end the end cubic continues.
TEST(CubicSpline, ValuesInsideAndBeyondTheKeys) {
    const SplineTestArrays peak({splineTestKey(0.0f), splineTestKey(1.0f), splineTestKey(0.0f)});
    const struct {
        float x;
        float value;  // of the 0, 1, 0 curve
    } cases[] = {
        {0.0f, 0.0f},    {1.0f, 1.0f},     {2.0f, 0.0f},      {0.5f, 0.6875f},
        {1.5f, 0.6875f}, {2.5f, -0.6875f}, {-0.5f, -0.6875f}, {3.0f, -1.0f},
    };
    for (const auto& c : cases) {
        const std::array<float, 4> got = peak.at(c.x);
        for (int j = 0; j < 4; ++j) {
            EXPECT_NEAR(got[j], splineTestKey(c.value)[j], 1e-5f) << "x " << c.x << " j " << j;
        }
    }
}

// Any keys: every key is met, the first and second derivatives agree where segments meet, and
// the curvature is 0 at both ends.
TEST(CubicSpline, NaturalSplineThroughEveryKey) {
    const float values[] = {0.3f, -1.2f, 2.5f, 2.4f, 0.0f, 7.0f, -3.0f, 1.0f};
    std::vector<std::array<float, 4>> keys;
    for (float v : values) keys.push_back(splineTestKey(v));
    const SplineTestArrays s(keys);
    const std::size_t n = keys.size();
    for (std::size_t k = 0; k < n; ++k) {
        const std::array<float, 4> got = s.at(static_cast<float>(k));
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(got[j], keys[k][j], 1e-4f) << k << " " << j;
    }
    for (int j = 0; j < 4; ++j) {
        for (std::size_t i = 0; i + 2 < n; ++i) {
            // End of segment i against the start of segment i + 1.
            const float slopeEnd = s.linear[i][j] + 2 * s.quadratic[i][j] + 3 * s.cubic[i][j];
            const float bendEnd = 2 * s.quadratic[i][j] + 6 * s.cubic[i][j];
            EXPECT_NEAR(slopeEnd, s.linear[i + 1][j], 1e-4f) << i << " " << j;
            EXPECT_NEAR(bendEnd, 2 * s.quadratic[i + 1][j], 1e-4f) << i << " " << j;
        }
        EXPECT_EQ(s.quadratic[0][j], 0.0f);
        EXPECT_NEAR(2 * s.quadratic[n - 2][j] + 6 * s.cubic[n - 2][j], 0.0f, 1e-4f);
    }
}

}  // namespace
}  // namespace mgfx
