// Tests of the biquad filter design: coefficients against the formulas in double precision, the
// descriptor rule, and the responses the designs promise.
#include "sound/msnd/msnd_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <vector>

#include "sound/msnd/msnd_fx_kernel.h"

namespace msnd_filter_test {
namespace {

using msnd::SBiquadParams;
using msnd::SFilterDesc;

// Same order and signs as the block, with the feedback terms negated, so that expectNear can
// compare field by field.
struct Coeffs {
    double b0, b1, b2, a1n, a2n;
};

// The design formulas in double. The angle is taken as the code takes it (float sine and
// cosine of a float angle), so that the comparison measures the coefficient arithmetic alone.
Coeffs reference(std::uint32_t type, float f, double q, double gain) {
    const float w = 6.2831855f * f;
    const double s = std::sin(w);
    const double c = std::cos(w);
    const double A = std::sqrt(gain);
    // Types 3, 6 and 7 take no Q from the caller, and the tables pass 0 for it. It is replaced
    // here, before alpha divides by it.
    if (type == 3) q = A;
    if (type == 6 || type == 7) q = 0.70710677;
    // For types 9 and 10 the tables pass q = 0, so alpha becomes infinite here. That does no harm,
    // because those cases return without using alpha, a0, a1n or a2n.
    const double alpha = s / (2.0 * q);
    const double a0 = 1.0 + alpha;
    const double a1n = 2.0 * c / a0;
    const double a2n = -(1.0 - alpha) / a0;
    switch (type) {
        case 0:
            return {1, 0, 0, 0, 0};
        case 1:
            return {(1 - c) / 2 / a0, (1 - c) / a0, (1 - c) / 2 / a0, a1n, a2n};
        case 2:
            return {(1 + c) / 2 / a0, -(1 + c) / a0, (1 + c) / 2 / a0, a1n, a2n};
        case 3: {
            const double k = s / A;
            const double d = k + 2;
            return {s * A / d, 0, -s * A / d, 4 * c / d, -(2 - k) / d};
        }
        case 4:
            return {alpha / a0, 0, -alpha / a0, a1n, a2n};
        case 5:
            return {1 / a0, -2 * c / a0, 1 / a0, a1n, a2n};
        case 8: {
            const double p0 = 1 + alpha / A;
            return {(1 + alpha * A) / p0, -2 * c / p0, (1 - alpha * A) / p0, 2 * c / p0,
                    -(1 - alpha / A) / p0};
        }
        case 9:
        case 10: {
            const double d = 1 + c + s;
            const double first = (1 + c - s) / d;
            // The last value is plain zero although the design stores negative zero. The two
            // compare equal in expectNear, so the sign has a test of its own.
            if (type == 9) return {s / d, s / d, 0, first, 0};
            return {(1 + c) / d, -(1 + c) / d, 0, first, 0};
        }
        case 11:
            return {(1 - alpha) / a0, -2 * c / a0, 1, a1n, a2n};
        case 12: {
            // The float 0.70710677f widens to about 0.7071067691, just below this double literal.
            // The table row with exactly that Q therefore takes g = 1 here, as the strict
            // comparison in the design does.
            const double g = q > 0.70710677 ? 1 / std::sqrt(std::sqrt(q * 1.4285715)) : 1.0;
            return {g * (1 - c) / 2 / a0, g * (1 - c) / a0, g * (1 - c) / 2 / a0, a1n, a2n};
        }
        case 13:
            return {(s / 2) / a0, 0, -(s / 2) / a0, a1n, a2n};
        default:
            break;
    }
    // Shelves: 6 and 14 low, 7 and 15 high.
    const double beta = 2 * std::sqrt(A) * alpha;
    // The low shelf is handled first; the high shelf after it differs in the sign of each (A - 1)
    // * c or (A + 1) * c term and in the leading sign of b1 and a1n.
    if (type == 6 || type == 14) {
        const double d0 = (A + 1) + (A - 1) * c + beta;
        return {A * ((A + 1) - (A - 1) * c + beta) / d0, 2 * A * ((A - 1) - (A + 1) * c) / d0,
                A * ((A + 1) - (A - 1) * c - beta) / d0, 2 * ((A - 1) + (A + 1) * c) / d0,
                -((A + 1) + (A - 1) * c - beta) / d0};
    }
    const double d0 = (A + 1) - (A - 1) * c + beta;
    return {A * ((A + 1) + (A - 1) * c + beta) / d0, -2 * A * ((A - 1) + (A + 1) * c) / d0,
            A * ((A + 1) + (A - 1) * c - beta) / d0, -2 * ((A - 1) - (A + 1) * c) / d0,
            -((A + 1) - (A - 1) * c - beta) / d0};
}

// Within a few float roundings of the double value; an exact zero must come out exactly zero.
void expectNear(const SBiquadParams& got, const Coeffs& want) {
    const float values[] = {got.b0, got.b1, got.b2, got.a1n, got.a2n};
    const double wanted[] = {want.b0, want.b1, want.b2, want.a1n, want.a2n};
    const char* names[] = {"b0", "b1", "b2", "a1n", "a2n"};
    EXPECT_EQ(got.enabled, 1u);
    for (int i = 0; i < 5; ++i) {
        // The tolerance is relative, about 9.5e-7 of the wanted value: 4.8e-7 for a coefficient of
        // 0.5. A wanted 0 gives a tolerance of 0, which is what demands an exact zero.
        const double tolerance = 8.0 * FLT_EPSILON * std::fabs(wanted[i]);
        EXPECT_NEAR(values[i], wanted[i], tolerance) << names[i];
    }
}

// Fills every byte with a pattern that no design produces, so a field a design forgets to write
// shows up, and an untouched block can be recognised by its bytes.
SBiquadParams garbageBlock() {
    SBiquadParams block;
    std::memset(&block, 0xA5, sizeof block);
    return block;
}

// Compares bytes rather than values. Negative and positive zero therefore differ, and a field that
// happens to hold a NaN pattern still equals its own copy.
bool sameBytes(const SBiquadParams& a, const SBiquadParams& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// |H(e^jw)| of the block at angular frequency w (radians per sample).
double magnitudeAt(const SBiquadParams& p, double w) {
    const std::complex<double> z1 = std::polar(1.0, -w);
    const std::complex<double> z2 = z1 * z1;
    const std::complex<double> num = double(p.b0) + double(p.b1) * z1 + double(p.b2) * z2;
    // The feedback terms are subtracted because the block holds them negated: with a1n = -a1 this
    // is the usual 1 + a1 z^-1 + a2 z^-2.
    const std::complex<double> den = 1.0 - double(p.a1n) * z1 - double(p.a2n) * z2;
    return std::abs(num / den);
}

// One row of the table below; fields that the type ignores are mostly left at 0.
struct DesignCase {
    std::uint32_t type;
    float frequency;
    float q;
    float gain;
};

TEST(MsndFilterDesign, EveryTypeMatchesItsFormulas) {
    // Settings away from cancellations such as 1 - alpha A near 0, where one rounding of an
    // operand is no longer a few ulps of the result.
    const DesignCase cases[] = {
        {0, 1000.0f, 1.0f, 1.0f},   {1, 20.0f, 0.5f, 0.0f},    {1, 1000.0f, 0.7f, 0.0f},
        {1, 20000.0f, 10.0f, 0.0f}, {2, 20.0f, 0.7f, 0.0f},    {2, 5000.0f, 2.0f, 0.0f},
        {2, 20000.0f, 0.5f, 0.0f},  {3, 1000.0f, 0.0f, 4.0f},  {3, 12000.0f, 0.0f, 0.1f},
        {4, 440.0f, 3.0f, 0.0f},    {4, 18000.0f, 0.5f, 0.0f}, {5, 60.0f, 10.0f, 0.0f},
        {5, 8000.0f, 1.0f, 0.0f},   {6, 200.0f, 0.0f, 2.0f},   {6, 3000.0f, 0.0f, 0.25f},
        {7, 6000.0f, 0.0f, 2.0f},   {7, 16000.0f, 0.0f, 0.5f}, {8, 1000.0f, 1.0f, 1.0f},
        {8, 2500.0f, 2.0f, 10.0f},  {8, 150.0f, 4.0f, 0.1f},   {9, 20.0f, 0.0f, 0.0f},
        {9, 4000.0f, 0.0f, 0.0f},   {9, 20000.0f, 0.0f, 0.0f}, {10, 100.0f, 0.0f, 0.0f},
        {10, 15000.0f, 0.0f, 0.0f}, {11, 700.0f, 0.9f, 0.0f},  {11, 19000.0f, 5.0f, 0.0f},
        {12, 1500.0f, 0.6f, 0.0f},  {12, 1500.0f, 4.0f, 0.0f}, {12, 300.0f, 0.70710677f, 0.0f},
        {13, 2000.0f, 2.5f, 0.0f},  {13, 50.0f, 0.5f, 0.0f},   {14, 120.0f, 0.7f, 3.0f},
        {14, 5000.0f, 2.0f, 0.2f},  {15, 8000.0f, 0.8f, 6.0f}, {15, 2000.0f, 1.5f, 0.3f},
    };
    // Guards the table itself: a type left without a row fails the final loop instead of going
    // untested.
    bool seen[16] = {};
    for (const DesignCase& tc : cases) {
        SCOPED_TRACE(testing::Message() << "type " << tc.type << " at " << tc.frequency << " Hz");
        SBiquadParams block = garbageBlock();
        ASSERT_TRUE(msnd::designFilter(block, SFilterDesc{tc.type, tc.frequency, tc.q, tc.gain}));
        // The frequency is scaled by the same float constant and in the same float product as in
        // designFilter, so both sides start from an identical f.
        expectNear(block, reference(tc.type, tc.frequency * 2.0833333e-5f, tc.q, tc.gain));
        seen[tc.type] = true;
    }
    for (int type = 0; type < 16; ++type) EXPECT_TRUE(seen[type]) << "type " << type;
}

TEST(MsndFilterDesign, DescriptorRule) {
    const float nan = std::nanf("");
    // The expected verdict applies to isValidFilterDesc and designFilter alike, so a row also
    // proves that the two agree.
    struct Case {
        SFilterDesc desc;
        bool valid;
    };
    // Bounds are probed from both sides, such as 19.9 and 20 Hz or Q 0.49 and 0.5. NaN stands in
    // used fields, where it must be refused, and in unused ones, where it must not matter.
    const Case cases[] = {
        {{16, 1000.0f, 1.0f, 1.0f}, false},
        {{0xFFFFFFFFu, 1000.0f, 1.0f, 1.0f}, false},
        // Type 0 uses nothing.
        {{0, 0.0f, 0.0f, 0.0f}, true},
        {{0, nan, nan, nan}, true},
        // Frequency bounds.
        {{1, 19.9f, 1.0f, 1.0f}, false},
        {{1, 20.0f, 1.0f, 1.0f}, true},
        {{2, 20000.0f, 0.5f, 1.0f}, true},
        {{2, 20001.0f, 0.5f, 1.0f}, false},
        {{9, 19.9f, 0.0f, 0.0f}, false},
        {{5, nan, 1.0f, 1.0f}, false},
        // Q bounds, for the types that use it.
        {{4, 1000.0f, 0.49f, 1.0f}, false},
        {{4, 1000.0f, 0.5f, 1.0f}, true},
        {{11, 1000.0f, 10.0f, 1.0f}, true},
        {{12, 1000.0f, 10.01f, 1.0f}, false},
        {{13, 1000.0f, nan, 1.0f}, false},
        {{8, 1000.0f, 0.49f, 1.0f}, false},
        {{14, 1000.0f, 0.49f, 1.0f}, false},
        // Gain bounds, for the types that use it.
        {{3, 1000.0f, 1.0f, 0.1f}, true},
        {{3, 1000.0f, 1.0f, 10.1f}, false},
        {{6, 1000.0f, 1.0f, 10.0f}, true},
        {{7, 1000.0f, 1.0f, 0.09f}, false},
        {{8, 1000.0f, 1.0f, 10.1f}, false},
        {{15, 1000.0f, 1.0f, 0.1f}, true},
        {{15, 1000.0f, 1.0f, nan}, false},
        // Fields a type does not use are ignored.
        {{1, 1000.0f, 1.0f, 0.0f}, true},
        {{5, 1000.0f, 1.0f, 100.0f}, true},
        {{3, 1000.0f, 0.0f, 4.0f}, true},
        {{6, 1000.0f, 100.0f, 2.0f}, true},
        {{7, 1000.0f, nan, 2.0f}, true},
        {{9, 1000.0f, 0.0f, 0.0f}, true},
        {{10, 20000.0f, nan, nan}, true},
    };
    for (const Case& tc : cases) {
        const SFilterDesc& d = tc.desc;
        SCOPED_TRACE(testing::Message() << "type " << d.type << " f " << d.frequency << " q " << d.q
                                        << " gain " << d.gain);
        EXPECT_EQ(msnd::isValidFilterDesc(d), tc.valid);
        // The design follows the rule: a refused descriptor leaves the block as it was.
        const SBiquadParams before = garbageBlock();
        SBiquadParams block = before;
        EXPECT_EQ(msnd::designFilter(block, d), tc.valid);
        if (tc.valid) {
            EXPECT_EQ(block.enabled, 1u);
            // Some accepted rows carry NaN in a field their type ignores, such as Q for type 7.
            // Finite results show that the ignored value did not reach a coefficient.
            for (float v : {block.b0, block.b1, block.b2, block.a1n, block.a2n}) {
                EXPECT_TRUE(std::isfinite(v));
            }
        } else {
            EXPECT_TRUE(sameBytes(block, before));
        }
    }
}

TEST(MsndFilterDesign, TypeZeroIsAnEnabledPassThrough) {
    // None of these frequencies, not even NaN, may influence the result, because type 0 is settled
    // before any field is read.
    for (float frequency : {0.0f, 1000.0f, 1e9f, std::nanf("")}) {
        SBiquadParams block = garbageBlock();
        ASSERT_TRUE(msnd::designFilter(block, SFilterDesc{0, frequency, 0.0f, 0.0f}));
        // The byte comparison also requires the four zeros to be positive; a stored -0.0f would
        // fail it.
        const SBiquadParams flat{1, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
        EXPECT_TRUE(sameBytes(block, flat)) << frequency;
    }
}

TEST(MsndFilterDesign, PeakingAtUnityGainIsFlat) {
    for (float q : {0.5f, 1.0f, 10.0f}) {
        for (float frequency : {20.0f, 1000.0f, 20000.0f}) {
            SBiquadParams block = garbageBlock();
            ASSERT_TRUE(msnd::designFilter(block, SFilterDesc{8, frequency, q, 1.0f}));
            // Exact equality is justified: the square root of 1 is exactly 1, so alpha * A and
            // alpha / A are the same float and b0 divides a number by itself. The other two pairs
            // differ only in sign, so the numerator cancels the denominator.
            EXPECT_EQ(block.b0, 1.0f);
            EXPECT_EQ(block.b1, -block.a1n);
            EXPECT_EQ(block.b2, -block.a2n);
        }
    }
}

TEST(MsndFilterDesign, GainBandPassPeaksAtItsGain) {
    const float frequency = 1000.0f;
    SBiquadParams block = garbageBlock();
    ASSERT_TRUE(msnd::designFilter(block, SFilterDesc{3, frequency, 0.0f, 4.0f}));
    // Uses the rounded float product that designFilter uses, so the response is measured at the
    // centre the filter was really built for, about 0.1309 radians per sample.
    const double centre = 6.2831855 * (frequency * 2.0833333e-5f);
    EXPECT_NEAR(magnitudeAt(block, centre), 4.0, 4.0 * 1e-5);
    EXPECT_LT(magnitudeAt(block, centre * 0.9), 3.9);
    EXPECT_LT(magnitudeAt(block, centre * 1.1), 3.9);
    // Q = sqrt(4) = 2: the half-power points lie half a band apart, about f/Q in all.
    EXPECT_NEAR(magnitudeAt(block, centre * 1.28), 4.0 / std::sqrt(2.0), 0.1);
}

TEST(MsndFilterDesign, FirstOrderSectionsStoreNegativeZero) {
    for (std::uint32_t type : {9u, 10u}) {
        SBiquadParams block = garbageBlock();
        ASSERT_TRUE(msnd::designFilter(block, SFilterDesc{type, 1000.0f, 0.0f, 0.0f}));
        // This comparison accepts a zero of either sign, so the signbit check that follows is the
        // one that pins the negative zero.
        EXPECT_EQ(block.a2n, 0.0f) << type;
        EXPECT_TRUE(std::signbit(block.a2n)) << type;
        EXPECT_EQ(block.b2, 0.0f) << type;
    }
}

TEST(MsndFilterDesign, DirectDesignsMatchTheirFormulasOutsideTheDescriptorRanges) {
    // The parametric equaliser reaches the peaking design with Q and gain the descriptor rule
    // refuses; the source filters reach the low-pass up to half the engine rate.
    struct Case {
        std::uint32_t type;
        float f;
        float q;
        float gain;
    };
    // The first row has f = 0, where s = 0 and c = 1: the b terms are exactly 0, a1n is 2 and a2n
    // is -1. Only types 1, 2 and 8 appear, as only those designs can be called directly.
    const Case cases[] = {
        {1, 0.0f, 0.7071f, 0.0f}, {1, 0.5f, 0.7071f, 0.0f}, {1, 0.001f, 0.05f, 0.0f},
        {2, 0.25f, 20.0f, 0.0f},  {2, 0.0001f, 0.3f, 0.0f}, {8, 0.1f, 0.0887f, 7.94f},
        {8, 0.3f, 14.1f, 0.126f}, {8, 0.02f, 0.05f, 0.01f}, {8, 0.45f, 20.0f, 10.0f},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(testing::Message() << "type " << tc.type << " f " << tc.f << " q " << tc.q);
        SBiquadParams block = garbageBlock();
        // Stays false if a row names a type with no call below, so such a row fails instead of
        // comparing an untouched block.
        bool done = false;
        if (tc.type == 1) done = msnd::designLowPass(block, tc.f, tc.q);
        if (tc.type == 2) done = msnd::designHighPass(block, tc.f, tc.q);
        if (tc.type == 8) done = msnd::designPeaking(block, tc.f, tc.q, tc.gain);
        ASSERT_TRUE(done);
        expectNear(block, reference(tc.type, tc.f, tc.q, tc.gain));
    }
}

TEST(MsndFilterDesign, DirectDesignsRefuseOutOfRangeArguments) {
    const float nan = std::nanf("");
    struct Case {
        float f;
        float q;
        float gain;
        bool accepted;
    };
    // The gain is 1 in every row, so a refusal by the peaking design can come only from f or q,
    // and one expected verdict fits all three designs.
    const Case cases[] = {
        {0.0f, 1.0f, 1.0f, true},
        {0.5f, 1.0f, 1.0f, true},
        {-0.001f, 1.0f, 1.0f, false},
        // Above half the engine rate the poles leave the unit circle (at f = 0.75 with Q 0.5
        // a0 is zero).
        {0.75f, 0.5f, 1.0f, false},
        {0.51f, 1.0f, 1.0f, false},
        {1.0f, 1.0f, 1.0f, false},
        {nan, 1.0f, 1.0f, false},
        {0.1f, 0.05f, 1.0f, true},
        {0.1f, 20.0f, 1.0f, true},
        {0.1f, 0.049f, 1.0f, false},
        {0.1f, 20.01f, 1.0f, false},
        {0.1f, nan, 1.0f, false},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(testing::Message() << "f " << tc.f << " q " << tc.q);
        const SBiquadParams before = garbageBlock();
        // Each design gets its own copy, so a write by one that should have refused cannot be
        // hidden by another.
        SBiquadParams low = before;
        SBiquadParams high = before;
        SBiquadParams peak = before;
        EXPECT_EQ(msnd::designLowPass(low, tc.f, tc.q), tc.accepted);
        EXPECT_EQ(msnd::designHighPass(high, tc.f, tc.q), tc.accepted);
        EXPECT_EQ(msnd::designPeaking(peak, tc.f, tc.q, tc.gain), tc.accepted);
        if (!tc.accepted) {
            EXPECT_TRUE(sameBytes(low, before));
            EXPECT_TRUE(sameBytes(high, before));
            EXPECT_TRUE(sameBytes(peak, before));
        }
    }
    // The peaking gain: up to 10, and never 0, where A = 0 divides by zero.
    for (auto [gain, accepted] :
         {std::pair{10.0f, true}, std::pair{0.001f, true}, std::pair{10.01f, false},
          std::pair{0.0f, false}, std::pair{-1.0f, false}, std::pair{nan, false}}) {
        SBiquadParams block = garbageBlock();
        EXPECT_EQ(msnd::designPeaking(block, 0.1f, 1.0f, gain), accepted) << gain;
        if (accepted) {
            // The gain of 0.001 is the demanding row: A is 0.0316 and alpha / A about 9.29, which
            // puts a2n near 8.29 / 10.29 = 0.81.
            EXPECT_TRUE(std::isfinite(block.a2n)) << gain;
        }
    }
}

TEST(MsndFilterDesign, KernelRunsTheDesignedGainBandPass) {
    // The designed block in the effects' kernel: a 1 kHz tone through the gain-4 band-pass at
    // 1 kHz settles at four times its amplitude, in both forms of the kernel.
    SBiquadParams block = garbageBlock();
    ASSERT_TRUE(msnd::designFilter(block, SFilterDesc{3, 1000.0f, 0.0f, 4.0f}));
    for (bool simd : {false, true}) {
        const msnd::BiquadRoutine run = msnd::chooseBiquadRoutine(1, simd);
        ASSERT_NE(run, nullptr);
        // 4800 samples are 0.1 s, or 100 periods of the 48-sample tone.
        std::vector<float> samples(4800);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            // With amplitude 0.25 and a gain of 4 the settled output peaks at 1.0, the value
            // checked at the end.
            samples[i] = 0.25f * float(std::sin(6.283185307179586 * 1000.0 * double(i) / 48000.0));
        }
        // One state runs through all ten blocks of 480 samples, so the filter memory has to carry
        // over between calls. It is created anew for each form, so the second run does not start
        // from the first one's history.
        msnd::SBiquadState state{};
        for (std::size_t at = 0; at < samples.size(); at += 480)
            run(&samples[at], 480, 1, block, state);
        float peak = 0.0f;
        // Looks at the last 960 samples only, 20 whole periods. The 3840 samples before them give
        // the start-up transient time to die out: it shrinks by about 3 percent per sample.
        for (std::size_t i = samples.size() - 960; i < samples.size(); ++i) {
            peak = std::max(peak, std::fabs(samples[i]));
        }
        EXPECT_NEAR(peak, 1.0f, 0.01f) << (simd ? "simd" : "scalar");
    }
}

TEST(MsndFilterDesign, SetFilterCoefficientsNegatesTheFeedback) {
    SBiquadParams block = garbageBlock();
    // Cleared so that the 1 expected below proves that the call enables the block.
    block.enabled = 0;
    msnd::setFilterCoefficients(block, 0.25f, -0.5f, 0.125f, -1.5f, 0.75f);
    // The feedback inputs -1.5 and 0.75 come back as 1.5 and -0.75. Every value is exact in
    // binary, so comparing bytes is fair.
    const SBiquadParams want{1, 0.25f, -0.5f, 0.125f, 1.5f, -0.75f};
    EXPECT_TRUE(sameBytes(block, want));
}

}  // namespace
}  // namespace msnd_filter_test
