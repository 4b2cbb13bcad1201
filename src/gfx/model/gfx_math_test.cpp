// Matrix, quaternion and trigonometric helpers against exact cases and reference maths.
#include "gfx/model/gfx_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "platform/d3d9/d3d9.h"

namespace {

constexpr float kGfxMathPi = 3.14159265f;

Matrix4 gfxMathIdentity() { return Matrix4{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}; }

void gfxMathExpectNear(const float* got, const float* want, int n, float tolerance) {
    for (int i = 0; i < n; ++i) EXPECT_NEAR(got[i], want[i], tolerance) << "entry " << i;
}

// A random rotation (from a random unit quaternion), scale and translation.
Matrix4 gfxMathRandomAffine(std::mt19937& rng) {
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_real_distribution<float> scale(0.25f, 4.0f);
    float q[4];
    float n = 0;
    do {
        n = 0;
        for (float& c : q) {
            c = unit(rng);
            n += c * c;
        }
    } while (n < 0.01f);
    for (float& c : q) c /= std::sqrt(n);
    const float s[3] = {scale(rng), scale(rng), scale(rng)};
    const float t[3] = {10 * unit(rng), 10 * unit(rng), 10 * unit(rng)};
    Matrix4 m;
    mgfx::composeScaleRotationTranslation(m.m, s, q, t);
    return m;
}

TEST(GfxMathInvertAffine, SingularLeavesTheOutputAlone) {
    const float singular[][16] = {
        {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1},  // a zero axis
        {1, 2, 3, 0, 2, 4, 6, 0, 0, 0, 1, 0, 0, 0, 0, 1},  // two parallel axes
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const auto& m : singular) {
        float out[16];
        for (int i = 0; i < 16; ++i) out[i] = 42.0f + static_cast<float>(i);
        float before[16];
        std::memcpy(before, out, sizeof out);
        EXPECT_EQ(mgfx::invertAffine(out, m), out);
        EXPECT_EQ(std::memcmp(out, before, sizeof out), 0);
    }
}

TEST(GfxMathInvertAffine, ExactCases) {
    struct Case {
        float in[16];
        float want[16];
    };
    const Case cases[] = {
        // Pure translation.
        {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1},
         {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, -2, -3, 1}},
        // Scale (2, 4, 8) with translation; stray projective entries are dropped.
        {{2, 0, 0, 9, 0, 4, 0, 9, 0, 0, 8, 9, 2, 4, 8, 9},
         {0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 0.125f, 0, -1, -1, -1, 1}},
        // A quarter turn about z: x -> y, then translate (1, 0, 0).
        {{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1},
         {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1}},
    };
    for (const Case& c : cases) {
        float out[16];
        mgfx::invertAffine(out, c.in);
        gfxMathExpectNear(out, c.want, 16, 0.0f);
        // In place gives the same.
        float inPlace[16];
        std::memcpy(inPlace, c.in, sizeof inPlace);
        mgfx::invertAffine(inPlace, inPlace);
        gfxMathExpectNear(inPlace, c.want, 16, 0.0f);
    }
}

TEST(GfxMathInvertAffine, MatchesTheGeneralInverseOnRandomAffineMatrices) {
    std::mt19937 rng(19);
    for (int n = 0; n < 500; ++n) {
        const Matrix4 m = gfxMathRandomAffine(rng);
        float ours[16];
        mgfx::invertAffine(ours, m.m);
        d3d9::D3DXMATRIX in;
        std::memcpy(&in.m[0][0], m.m, sizeof m.m);
        d3d9::D3DXMATRIX ref;
        ASSERT_NE(d3d9::D3DXMatrixInverse(&ref, nullptr, &in), nullptr);
        gfxMathExpectNear(ours, &ref.m[0][0], 16, 2e-4f);
        // And m x inverse is the identity.
        float product[16];
        mgfx::multiplyMatrix(product, m.m, ours);
        gfxMathExpectNear(product, gfxMathIdentity().m, 16, 2e-5f);
    }
}

TEST(GfxMathCompose, RowsFollowScaleThenRotationThenTranslation) {
    const float identityQ[4] = {0, 0, 0, 1};
    const float s[3] = {2, 3, 4};
    const float t[3] = {5, 6, 7};
    float m[16];
    mgfx::composeScaleRotationTranslation(m, s, identityQ, t);
    const float diagonal[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 5, 6, 7, 1};
    gfxMathExpectNear(m, diagonal, 16, 0.0f);

    // A quarter turn about z carries x to y; scale (2, 1, 1) stretches the local x first.
    const float h = std::sqrt(0.5f);
    const float quarterZ[4] = {0, 0, h, h};
    mgfx::composeScaleRotationTranslation(m, s, quarterZ, t);
    const Matrix4 mm = [&] {
        Matrix4 r;
        std::memcpy(r.m, m, sizeof m);
        return r;
    }();
    const Vector4 p = mm.transform({1, 0, 0, 1});
    EXPECT_NEAR(p.x, 5.0f, 1e-6f);
    EXPECT_NEAR(p.y, 8.0f, 1e-6f);
    EXPECT_NEAR(p.z, 7.0f, 1e-6f);
    EXPECT_EQ(p.w, 1.0f);
    float r[16];
    mgfx::composeRotationTranslation(r, quarterZ, t);
    const float want[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    gfxMathExpectNear(r, want, 16, 1e-6f);
}

TEST(GfxMathProducts, RotationPartsAndFullProductsAlias) {
    std::mt19937 rng(7);
    const Matrix4 a = gfxMathRandomAffine(rng);
    const Matrix4 b = gfxMathRandomAffine(rng);
    float want[16];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += a(r, k) * b(k, c);
            want[4 * r + c] = sum;
        }
    }
    float out[16];
    mgfx::multiplyMatrix(out, a.m, b.m);
    gfxMathExpectNear(out, want, 16, 1e-4f);
    Matrix4 inA = a;
    mgfx::multiplyMatrix(inA.m, inA.m, b.m);
    gfxMathExpectNear(inA.m, want, 16, 1e-4f);
    Matrix4 inB = b;
    mgfx::multiplyMatrix(inB.m, a.m, inB.m);
    gfxMathExpectNear(inB.m, want, 16, 1e-4f);

    // Rotation parts: b's 3 x 3 times a's, the rest cleared, out may be b.
    float rot[16];
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            float sum = 0;
            for (int k = 0; k < 3; ++k) sum += b(r, k) * a(k, c);
            rot[4 * r + c] = sum;
        }
        rot[4 * r + 3] = 0;
    }
    rot[12] = rot[13] = rot[14] = 0;
    rot[15] = 1;
    Matrix4 parts = b;
    EXPECT_EQ(mgfx::multiplyRotationParts(parts.m, a.m, parts.m), parts.m);
    gfxMathExpectNear(parts.m, rot, 16, 1e-4f);
}

TEST(GfxMathVectors, RotateIgnoresTranslationTransformDoesNot) {
    const Matrix4 m{{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1}};
    const Vector4 r = m.rotateVector({1, 2, 3, 7});
    EXPECT_EQ(r.x, -2.0f);
    EXPECT_EQ(r.y, 1.0f);
    EXPECT_EQ(r.z, 3.0f);
    EXPECT_EQ(r.w, 7.0f);
    const Vector4 p = m.transform({1, 2, 3, 1});
    EXPECT_EQ(p.x, 8.0f);
    EXPECT_EQ(p.y, 21.0f);
    EXPECT_EQ(p.z, 33.0f);
    EXPECT_EQ(p.w, 1.0f);
    const float* up = mgfx::getDefaultUpVector();
    EXPECT_EQ(up[0], 0.0f);
    EXPECT_EQ(up[1], 1.0f);
    EXPECT_EQ(up[2], 0.0f);
    EXPECT_EQ(up[3], 0.0f);
}

TEST(GfxMathFastCos, ExactPointsSymmetryAndReduction) {
    EXPECT_EQ(mgfx::fastCos(0.0f), 1.0f);
    EXPECT_EQ(mgfx::fastCos(-0.0f), 1.0f);
    EXPECT_NEAR(mgfx::fastCos(kGfxMathPi), -1.0f, 2e-5f);
    EXPECT_NEAR(mgfx::fastCos(kGfxMathPi / 2), 0.0f, 2e-5f);
    // 7 pi comes back to pi by repeated subtraction of 2 pi.
    EXPECT_NEAR(mgfx::fastCos(7.0f * kGfxMathPi), -1.0f, 2e-5f);
    EXPECT_NEAR(mgfx::fastCos(6.0f * kGfxMathPi), 1.0f, 2e-5f);
    for (float x : {0.1f, 0.9f, 0.9083185f, 1.3f, 2.0f, 3.0f, 4.5f, 7.0f, 13.0f, 19.9f}) {
        EXPECT_EQ(mgfx::fastCos(-x), mgfx::fastCos(x)) << x;
    }
    // Very large and non-finite angles end (no endless reduction).
    EXPECT_LE(std::fabs(mgfx::fastCos(1.0e9f)), 1.0001f);
    EXPECT_LE(std::fabs(mgfx::fastCos(-3.0e38f)), 1.0001f);
    EXPECT_TRUE(std::isnan(mgfx::fastCos(INFINITY)));
    EXPECT_TRUE(std::isnan(mgfx::fastCos(NAN)));
}

TEST(GfxMathFastCos, WithinTheStatedErrorOverASweep) {
    double worst = 0;
    for (int i = -200000; i <= 200000; ++i) {
        const float x = static_cast<float>(i) * 1e-4f;
        worst = std::fmax(worst, std::fabs(mgfx::fastCos(x) - std::cos(static_cast<double>(x))));
    }
    EXPECT_LT(worst, 2e-5);
    EXPECT_GT(worst, 1e-7);  // a polynomial, not the library cosine
}

}  // namespace

namespace gfx_math_sincos_test {

// The plain algorithm with its unbounded reduction loop, written out independently of the
// library (its literals, its sign handling), for a bit-for-bit comparison.
float referenceSin(float u) {
    const float d = u * u;
    return (d * d + 20.0f * (6.0f - d)) * u * 0.008333334f;
}
float referenceNegSin(float u) {
    const float d = u * u;
    return ((d - 6.0f) * 20.0f - d * d) * u * 0.008333334f;
}
float referenceCos(float u) {
    const float d = u * u;
    return ((d * d + 360.0f) * (30.0f - d) - 10080.0f) * 0.0013888889f;
}
float referenceNegCos(float u) {
    const float d = u * u;
    return ((d * d + 360.0f) * (d - 30.0f) + 10080.0f) * 0.0013888889f;
}

void referenceSinCos(float x, float* sine, float* cosine) {
    if (x == 0.0f) {
        *sine = 0.0f;
        *cosine = 1.0f;
        return;
    }
    float s = 1.0f;
    float c = 1.0f;
    if (x < 0.0f) {
        x = -x;
        s = -1.0f;
    }
    while (x >= 6.2831855f) x = x - 6.2831855f;
    if (x >= 3.1415927f) {
        s = -s;
        c = -1.0f;
        x = x - 3.1415927f;
    }
    if (x >= 1.5707964f) {
        x = 3.1415927f - x;
        c = -c;
    }
    const float y = 1.5707964f - x;
    const auto sinOf = [](float sign, float u) {
        return sign < 0 ? referenceNegSin(u) : referenceSin(u);
    };
    const auto cosOf = [](float sign, float u) {
        return sign < 0 ? referenceNegCos(u) : referenceCos(u);
    };
    if (x < 0.6683185f) {
        *sine = sinOf(s, x);
        *cosine = cosOf(c, x);
    } else if (x < 0.9083185f) {
        *sine = cosOf(s, y);
        *cosine = cosOf(c, x);
    } else {
        *sine = cosOf(s, y);
        *cosine = sinOf(c, y);
    }
}

std::uint32_t bitsOf(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

TEST(GfxMathFastSinCos, ConstantsHaveTheirBitPatterns) {
    EXPECT_EQ(bitsOf(mgfx::kFastTwoPi), 0x40C90FDBu);
    EXPECT_EQ(bitsOf(mgfx::kFastPi), 0x40490FDBu);
    EXPECT_EQ(bitsOf(mgfx::kFastHalfPi), 0x3FC90FDBu);
    EXPECT_EQ(bitsOf(mgfx::kFastLowSplit), 0x3F2B16ECu);
    EXPECT_EQ(bitsOf(mgfx::kFastHighSplit), 0x3F688790u);
    EXPECT_EQ(bitsOf(mgfx::kFastOver120), 0x3C088889u);
    EXPECT_EQ(bitsOf(mgfx::kFastOver720), 0x3AB60B61u);
    // The reference's literals are the same floats.
    EXPECT_EQ(bitsOf(6.2831855f), 0x40C90FDBu);
    EXPECT_EQ(bitsOf(0.6683185f), 0x3F2B16ECu);
    EXPECT_EQ(bitsOf(0.0013888889f), 0x3AB60B61u);
    EXPECT_GE(mgfx::kFastReduceBound, 1000.0f);
}

TEST(GfxMathFastSinCos, ExactPoints) {
    float s = 5;
    float c = 5;
    fastSinCos(0.0f, &s, &c);
    EXPECT_EQ(bitsOf(s), 0u);
    EXPECT_EQ(c, 1.0f);
    fastSinCos(-1.5707964f, &s, &c);
    EXPECT_NEAR(s, -1.0f, 2e-7f);
    EXPECT_NEAR(c, 0.0f, 1e-6f);
    // 7 is reduced by one subtraction of the float 2 pi, bit for bit.
    float s2 = 0;
    float c2 = 0;
    fastSinCos(7.0f, &s, &c);
    fastSinCos(7.0f - 6.2831855f, &s2, &c2);
    EXPECT_EQ(bitsOf(s), bitsOf(s2));
    EXPECT_EQ(bitsOf(c), bitsOf(c2));
}

// Below the reduction bound every result is the plain loop's, bit for bit: a dense sweep near 0,
// a coarse one out to the bound, and the neighbours of the branch points and of multiples of pi.
TEST(GfxMathFastSinCos, MatchesThePlainAlgorithmBitForBitBelowTheBound) {
    std::vector<float> xs;
    for (int i = -40000; i <= 40000; ++i) xs.push_back(static_cast<float>(i) * 5e-4f);
    for (int i = -20000; i <= 20000; ++i) xs.push_back(static_cast<float>(i) * 0.05113f);
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> wide(-1023.9f, 1023.9f);
    for (int i = 0; i < 20000; ++i) xs.push_back(wide(rng));
    for (float edge : {0.6683185f, 0.9083185f, 1.5707964f, 3.1415927f, 6.2831855f, 12.566371f,
                       999.0f, 1000.0f, 1024.0f}) {
        float f = edge;
        for (int k = 0; k < 4; ++k) f = std::nextafter(f, 0.0f);
        for (int k = 0; k < 9 && f < 1024.0f; ++k) {
            xs.push_back(f);
            xs.push_back(-f);
            f = std::nextafter(f, 2000.0f);
        }
    }
    int mismatches = 0;
    for (float x : xs) {
        float s, c, rs, rc;
        fastSinCos(x, &s, &c);
        referenceSinCos(x, &rs, &rc);
        if (bitsOf(s) != bitsOf(rs) || bitsOf(c) != bitsOf(rc)) {
            if (++mismatches <= 5) ADD_FAILURE() << "x = " << x << ": " << s << ", " << c;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(GfxMathFastSinCos, WithinTheStatedErrorUpToTwenty) {
    double worst = 0;
    for (int i = -200000; i <= 200000; ++i) {
        const float x = static_cast<float>(i) * 1e-4f;
        float s, c;
        fastSinCos(x, &s, &c);
        const double xd = x;
        worst = std::fmax(worst, std::fabs(s - std::sin(xd)));
        worst = std::fmax(worst, std::fabs(c - std::cos(xd)));
    }
    EXPECT_LT(worst, 1.4e-5);
    EXPECT_GT(worst, 1e-6);  // the short polynomials, not the library functions
}

// Huge and non-finite angles answer at once: one remainder by the float 2 pi past the bound,
// NaN for both outputs when there is no angle.
TEST(GfxMathFastSinCos, HugeAndNonFiniteAnglesEnd) {
    for (float x : {1073741824.0f, -1073741824.0f, 1.0e6f, 3.0e38f, 1024.0f, -5000.5f}) {
        float s, c;
        fastSinCos(x, &s, &c);
        const double r =
            std::fmod(static_cast<double>(std::fabs(x)), static_cast<double>(6.2831855f));
        const double sign = x < 0 ? -1.0 : 1.0;
        EXPECT_NEAR(s, sign * std::sin(r), 1.4e-5) << x;
        EXPECT_NEAR(c, std::cos(r), 1.4e-5) << x;
    }
    for (float x : {INFINITY, -INFINITY, NAN}) {
        float s = 0;
        float c = 0;
        fastSinCos(x, &s, &c);
        EXPECT_TRUE(std::isnan(s)) << x;
        EXPECT_TRUE(std::isnan(c)) << x;
    }
}

// R of the angles, rows as written out by hand from the sines and cosines.
TEST(GfxMathRotateMatrixEuler, RowsOfTheRotationAndTheFourthColumnKept) {
    const float h = std::sqrt(0.5f);
    const float r3 = std::sqrt(3.0f);
    struct Case {
        Vector4 angles;
        float r[3][3];
    };
    const Case cases[] = {
        {{kGfxMathPi / 2, 0, 0, 9}, {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}}},
        {{0, kGfxMathPi / 2, 0, 0}, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}},
        {{0, 0, kGfxMathPi / 2, 0}, {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}},
        // x = pi/3, y = pi/6, z = pi/4.
        {{kGfxMathPi / 3, kGfxMathPi / 6, kGfxMathPi / 4, 0},
         {{r3 / 2 * h, r3 / 2 * h, -0.5f},
          {h * (r3 / 4 - 0.5f), h * (r3 / 4 + 0.5f), 0.75f},
          {h * (0.25f + r3 / 2), h * (0.25f - r3 / 2), r3 / 4}}},
    };
    // Identity: out is R with the last row and column of the identity.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angles.z);
        Matrix4 out;
        rotateMatrixEuler(out, gfxMathIdentity(), c.angles);
        for (int row = 0; row < 3; ++row) {
            gfxMathExpectNear(&out(row, 0), c.r[row], 3, 5e-5f);
            EXPECT_EQ(out(row, 3), 0.0f);
        }
        const float last[4] = {0, 0, 0, 1};
        gfxMathExpectNear(&out(3, 0), last, 4, 0.0f);
    }
    // A general matrix with an unusual fourth column: out = m x R, fourth column m's; aliased.
    const Matrix4 m{{1, 2, 3, 0.5f, -1, 0, 4, -2, 0.5f, 0.25f, -3, 7, 10, 20, 30, 1}};
    const Case& c = cases[3];
    float r4[16] = {c.r[0][0], c.r[0][1], c.r[0][2], 0, c.r[1][0], c.r[1][1], c.r[1][2], 0,
                    c.r[2][0], c.r[2][1], c.r[2][2], 0, 0,         0,         0,         1};
    float want[16];
    mgfx::multiplyMatrix(want, m.m, r4);
    Matrix4 out;
    rotateMatrixEuler(out, m, c.angles);
    gfxMathExpectNear(out.m, want, 16, 1e-3f);
    for (int row = 0; row < 4; ++row) EXPECT_EQ(out(row, 3), m(row, 3));
    Matrix4 aliased = m;
    rotateMatrixEuler(aliased, aliased, c.angles);
    EXPECT_EQ(std::memcmp(aliased.m, out.m, sizeof out.m), 0);
}

TEST(GfxMathToRadians4, EveryComponentIncludingW) {
    const Vector4 r = toRadians4({180.0f, -90.0f, 0.0f, 360.0f});
    EXPECT_FLOAT_EQ(r.x, 3.1415927f);
    EXPECT_FLOAT_EQ(r.y, -1.5707964f);
    EXPECT_EQ(r.z, 0.0f);
    EXPECT_FLOAT_EQ(r.w, 6.2831855f);
}

}  // namespace gfx_math_sincos_test

namespace {

// The true slerp in double precision along the shorter arc.
void gfxMathReferenceSlerp(double* out, const float* a, const float* b, double t) {
    double d = 0;
    for (int k = 0; k < 4; ++k) d += static_cast<double>(a[k]) * b[k];
    const double sign = d < 0 ? -1.0 : 1.0;
    const double theta = std::acos(std::fmin(1.0, std::fabs(d)));
    const double wa = std::sin((1 - t) * theta) / std::sin(theta);
    const double wb = std::sin(t * theta) / std::sin(theta) * sign;
    for (int k = 0; k < 4; ++k) out[k] = wa * a[k] + wb * b[k];
}

TEST(GfxMathQuatSlerpFast, BothSidesOfTheBlendThreshold) {
    // a = identity, b = a turn of angle phi about a slanted axis: a . b = cos(phi / 2) * sign.
    struct Case {
        double dot;   // wanted a . b
        bool linear;  // the plain blend branch
    };
    const Case cases[] = {{0.2, false},  {0.89, false}, {0.8999, false}, {0.9001, true},
                          {0.91, true},  {0.999, true}, {-0.89, false},  {-0.91, true},
                          {-0.3, false}, {0.0, false}};
    const float axis[3] = {0.48f, 0.6f, 0.64f};  // unit
    for (const Case& c : cases) {
        const float a[4] = {0, 0, 0, 1};
        const double half = std::acos(c.dot);
        const float b[4] = {static_cast<float>(axis[0] * std::sin(half)),
                            static_cast<float>(axis[1] * std::sin(half)),
                            static_cast<float>(axis[2] * std::sin(half)),
                            static_cast<float>(std::cos(half))};
        for (double t : {0.0, 0.1, 0.25, 0.5, 0.8, 1.0}) {
            float out[4];
            quatSlerpFast(out, a, b, static_cast<float>(t));
            double want[4];
            gfxMathReferenceSlerp(want, a, b, t);
            if (!c.linear) {
                for (int k = 0; k < 4; ++k) EXPECT_NEAR(out[k], want[k], 2e-5) << c.dot << " " << t;
            } else {
                // Not normalised: (1 - t) a + t b (b negated for a negative dot).
                const float sign = c.dot < 0 ? -1.0f : 1.0f;
                double norm = 0;
                double along = 0;
                for (int k = 0; k < 4; ++k) {
                    EXPECT_FLOAT_EQ(out[k], static_cast<float>(1 - t) * a[k] +
                                                static_cast<float>(t) * sign * b[k]);
                    norm += static_cast<double>(out[k]) * out[k];
                    along += out[k] * want[k];
                }
                EXPECT_LT(std::acos(std::fmin(1.0, along / std::sqrt(norm))), 0.002);
            }
        }
        // The ends are exact: a at t = 0, b (or -b on the other arc) at t = 1.
        float out[4];
        quatSlerpFast(out, a, b, 0.0f);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(out[k], a[k]);
        quatSlerpFast(out, a, b, 1.0f);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(out[k], c.dot < 0 ? -b[k] : b[k]) << c.dot;
        // The shorter arc: the midpoint leans to a, never through the far side.
        quatSlerpFast(out, a, b, 0.5f);
        EXPECT_GT(out[3], 0.0f);
    }
}

TEST(GfxMathQuatSlerpFast, OutputMayAliasAnInput) {
    const float a[4] = {0, 0, 0, 1};
    float b[4] = {0, std::sin(0.4f), 0, std::cos(0.4f)};
    float separate[4];
    quatSlerpFast(separate, a, b, 0.3f);
    quatSlerpFast(b, a, b, 0.3f);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(b[k], separate[k]);
}

}  // namespace

namespace gfx_math_euler_test {

// The upper 3 x 3 given row by row over the identity.
Matrix4 gfxMathRows(float m00, float m01, float m02, float m10, float m11, float m12, float m20,
                    float m21, float m22) {
    return Matrix4{{m00, m01, m02, 0, m10, m11, m12, 0, m20, m21, m22, 0, 0, 0, 0, 1}};
}

float gfxMathBelow(float v) { return std::nextafter(v, 0.0f); }
float gfxMathAbove(float v) { return std::nextafter(v, 2.0f); }

TEST(GfxMathEuler, RowsFromFastSinCosAndAnglesRecovered) {
    const Matrix4 zero = matrixRotationXYZ(0.0f, 0.0f, 0.0f);
    const Matrix4 id = gfxMathIdentity();
    for (int i = 0; i < 16; ++i) EXPECT_EQ(zero.m[i], id.m[i]) << i;

    const float angles[][3] = {
        {0.3f, 0.5f, -0.2f}, {0.3f, -0.2f, 0.1f}, {1.2f, 0.7f, -2.5f},
        {-3.0f, 1.5f, 3.0f}, {2.0f, -1.4f, 0.4f}, {0.0f, 0.0f, 3.1f},
    };
    for (const auto& a : angles) {
        SCOPED_TRACE(testing::Message() << a[0] << " " << a[1] << " " << a[2]);
        const Matrix4 m = matrixRotationXYZ(a[0], a[1], a[2]);
        float sx, cx, sy, cy, sz, cz;
        fastSinCos(a[0], &sx, &cx);
        fastSinCos(a[1], &sy, &cy);
        fastSinCos(a[2], &sz, &cz);
        const float rows[16] = {cz * cy,
                                sz * cy,
                                -sy,
                                0,
                                sx * sy * cz - cx * sz,
                                sx * sy * sz + cx * cz,
                                sx * cy,
                                0,
                                cx * sy * cz + sx * sz,
                                cx * sy * sz - sx * cz,
                                cx * cy,
                                0,
                                0,
                                0,
                                0,
                                1};
        for (int i = 0; i < 16; ++i) EXPECT_EQ(m.m[i], rows[i]) << "entry " << i;
        const Vector4 e = matrixToEulerXYZ(m);
        // The polynomial sines differ from the true ones by up to 1.4e-5.
        EXPECT_NEAR(e.x, a[0], 1e-4f);
        EXPECT_NEAR(e.y, a[1], 1e-4f);
        EXPECT_NEAR(e.z, a[2], 1e-4f);
        EXPECT_EQ(e.w, 0.0f);
    }
    // Small angles, where the polynomials are nearly exact, come back to float precision.
    const Vector4 e = matrixToEulerXYZ(matrixRotationXYZ(0.3f, 0.5f, -0.2f));
    EXPECT_NEAR(e.x, 0.3f, 2e-6f);
    EXPECT_NEAR(e.y, 0.5f, 2e-6f);
    EXPECT_NEAR(e.z, -0.2f, 2e-6f);
}

TEST(GfxMathEuler, PoleBandGivesExactYAndNoZ) {
    // y = +90 degrees: row 0 (0, 0, -1), rows 1 and 2 a turn of x - z = 0.5 in the yz plane.
    const float s5 = std::sin(0.5f), c5 = std::cos(0.5f);
    Vector4 e = matrixToEulerXYZ(gfxMathRows(0, 0, -1, s5, c5, 0, c5, -s5, 0));
    EXPECT_EQ(e.y, 1.5707964f);
    EXPECT_EQ(e.z, 0.0f);
    EXPECT_EQ(e.x, std::atan2(s5, c5));
    // Rebuilt from fastSinCos angles the matrix comes back to the same pole.
    for (float y : {1.5707964f, -1.5707964f}) {
        const Matrix4 m = matrixRotationXYZ(0.7f, y, 0.2f);
        e = matrixToEulerXYZ(m);
        EXPECT_EQ(e.y, y);
        EXPECT_EQ(e.z, 0.0f);
        EXPECT_NEAR(e.x, y > 0 ? 0.5f : 0.9f, 1e-4f);
        gfxMathExpectNear(matrixRotationXYZ(e.x, e.y, e.z).m, m.m, 16, 1e-4f);
    }

    // The band starts at |m02| = 0.9999881 and takes values beyond 1 (limited to 1).
    struct Case {
        float m02;
        bool pole;
    };
    const Case cases[] = {
        {-0.9999881f, true},
        {0.9999881f, true},
        {-1.5f, true},
        {gfxMathBelow(-0.9999881f), false},
        {gfxMathBelow(0.9999881f), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m02);
        e = matrixToEulerXYZ(gfxMathRows(0.003f, 0.002f, c.m02, s5, c5, 0, c5, -s5, 0));
        if (c.pole) {
            EXPECT_EQ(e.y, c.m02 < 0 ? 1.5707964f : -1.5707964f);
            EXPECT_EQ(e.z, 0.0f);
            EXPECT_EQ(e.x, std::atan2(s5, c5));
        } else {
            EXPECT_EQ(e.y, std::asin(-c.m02));
            EXPECT_EQ(e.z, std::atan2(0.002f, 0.003f));
        }
    }

    // At the pole x falls to +-pi/2 by the sign of -m21 once |m11| is at most 1.1920929e-5.
    e = matrixToEulerXYZ(gfxMathRows(0, 0, -1, 1, 1.1920929e-5f, 0, 0, -1, 0));
    EXPECT_EQ(e.x, 1.5707964f);
    e = matrixToEulerXYZ(gfxMathRows(0, 0, -1, 1, -1.1920929e-5f, 0, 0, 1, 0));
    EXPECT_EQ(e.x, -1.5707964f);
    e = matrixToEulerXYZ(gfxMathRows(0, 0, -1, 1, 0, 0, 0, 0, 0));
    EXPECT_EQ(e.x, 1.5707964f);  // -m21 = -0 counts as non-negative
    const float past = gfxMathAbove(1.1920929e-5f);
    e = matrixToEulerXYZ(gfxMathRows(0, 0, -1, 1, past, 0, 0, -1, 0));
    EXPECT_EQ(e.x, std::atan2(1.0f, past));
    EXPECT_NE(e.x, 1.5707964f);
}

TEST(GfxMathEuler, SmallEntriesAndTheSmallM22Branch) {
    const float s = 0.5f;  // m02 = -s
    // |m00| at most 1.1920929e-5: z is +-pi/2 by the sign of m01.
    Vector4 e = matrixToEulerXYZ(gfxMathRows(1.1920929e-5f, -0.8f, -s, 0, 1, 0, 0, 0, 1));
    EXPECT_EQ(e.z, -1.5707964f);
    EXPECT_EQ(e.y, std::asin(s));
    e = matrixToEulerXYZ(gfxMathRows(gfxMathAbove(1.1920929e-5f), -0.8f, -s, 0, 1, 0, 0, 0, 1));
    EXPECT_EQ(e.z, std::atan2(-0.8f, gfxMathAbove(1.1920929e-5f)));

    // |m22| at most 1.1920929e-5: x is +-pi/2 by the sign of m12.
    e = matrixToEulerXYZ(gfxMathRows(1, 0, -s, 0, 0, -1, 0, 0, -1.1920929e-5f));
    EXPECT_EQ(e.x, -1.5707964f);
    e = matrixToEulerXYZ(gfxMathRows(1, 0, -s, 0, 0, 0.25f, 0, 0, 1.1920929e-5f));
    EXPECT_EQ(e.x, 1.5707964f);
    e = matrixToEulerXYZ(gfxMathRows(1, 0, -s, 0, 0, -1, 0, 0, gfxMathAbove(1.1920929e-5f)));
    EXPECT_EQ(e.x, std::atan2(-1.0f, gfxMathAbove(1.1920929e-5f)));

    // m12^2 + m22^2 at most 0.0011920929: x from m10 and m20. With m12 = 0 the plain branch
    // would answer 0; rows 1 and 2 say a quarter turn (z = 0, so x = atan2(m10 s, m20 s)).
    const float limit = 0.0011920929f;
    float v = std::sqrt(limit);
    while (v * v > limit) v = gfxMathBelow(v);
    while (gfxMathAbove(v) * gfxMathAbove(v) <= limit) v = gfxMathAbove(v);
    ASSERT_LE(v * v, limit);
    ASSERT_GT(gfxMathAbove(v) * gfxMathAbove(v), limit);
    e = matrixToEulerXYZ(gfxMathRows(1, 0, -s, 1, 0, 0, 0, 0, v));
    EXPECT_EQ(e.z, 0.0f);
    EXPECT_EQ(e.x, 1.5707964f);
    e = matrixToEulerXYZ(gfxMathRows(1, 0, -s, 1, 0, 0, 0, 0, gfxMathAbove(v)));
    EXPECT_EQ(e.x, 0.0f);
    // With z not 0 the branch turns rows 1 and 2 back by z: a true rotation's x comes out.
    const Matrix4 r = matrixRotationXYZ(0.8f, 1.2f, 0.6f);
    Matrix4 shrunk = r;
    shrunk.m[6] *= 0.05f;
    shrunk.m[10] *= 0.05f;
    ASSERT_LE(shrunk.m[6] * shrunk.m[6] + shrunk.m[10] * shrunk.m[10], limit);
    e = matrixToEulerXYZ(shrunk);
    EXPECT_NEAR(e.x, 0.8f, 1e-4f);
    EXPECT_NEAR(e.z, 0.6f, 1e-4f);
}

}  // namespace gfx_math_euler_test

namespace {

TEST(GfxMathLookDirection, FramesAndDegenerateInputs) {
    const Vector4 p{4, 5, 6, 0};
    Matrix4 m = matrixLookDirection({0, 0, 1, 0}, {0, 1, 0, 0}, p);
    const Matrix4 id = gfxMathIdentity();
    for (int i = 0; i < 12; ++i) EXPECT_EQ(m.m[i], id.m[i]) << i;
    const float wantRow3[4] = {4, 5, 6, 1};
    gfxMathExpectNear(m.m + 12, wantRow3, 4, 0.0f);

    // Unnormalised inputs give an orthonormal right-handed frame with row 2 along d.
    m = matrixLookDirection({3, 0, 4, 0}, {0, 2, 1, 0}, p);
    const float wantRow2[4] = {0.6f, 0, 0.8f, 0};
    gfxMathExpectNear(m.m + 8, wantRow2, 4, 1e-6f);
    for (int r = 0; r < 3; ++r) {
        for (int s = 0; s < 3; ++s) {
            const float dot = m.m[4 * r] * m.m[4 * s] + m.m[4 * r + 1] * m.m[4 * s + 1] +
                              m.m[4 * r + 2] * m.m[4 * s + 2];
            EXPECT_NEAR(dot, r == s ? 1.0f : 0.0f, 1e-6f) << r << s;
        }
    }
    // Right-handed: row 0 x row 1 = row 2.
    EXPECT_NEAR(m.m[1] * m.m[6] - m.m[2] * m.m[5], m.m[8], 1e-6f);
    EXPECT_NEAR(m.m[2] * m.m[4] - m.m[0] * m.m[6], m.m[9], 1e-6f);
    EXPECT_NEAR(m.m[0] * m.m[5] - m.m[1] * m.m[4], m.m[10], 1e-6f);

    // An up parallel to the direction, and a zero direction, still give unit frames.
    for (const Vector4& d : {Vector4{0, 1, 0, 0}, Vector4{0, 0, 0, 0}}) {
        m = matrixLookDirection(d, {0, 1, 0, 0}, p);
        for (int r = 0; r < 3; ++r) {
            const float len = std::sqrt(m.m[4 * r] * m.m[4 * r] + m.m[4 * r + 1] * m.m[4 * r + 1] +
                                        m.m[4 * r + 2] * m.m[4 * r + 2]);
            EXPECT_NEAR(len, 1.0f, 1e-6f);
        }
    }
}

TEST(GfxMathComposeSRT, ScaledRotationRowsAndTranslation) {
    struct Case {
        float scale[3], angles[3], t[3];
    };
    const Case cases[] = {
        {{1, 1, 1}, {0, 0, 0}, {0, 0, 0}},
        {{2, 3, 4}, {0.3f, -0.7f, 1.1f}, {5, -6, 7}},
        {{0.5f, 1, -1}, {-2.5f, 1.2f, 3.0f}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        float out[16];
        for (float& v : out) v = 99.0f;
        EXPECT_EQ(mgfx::composeMatrixSRT(out, c.scale, c.angles, c.t), out);
        const Matrix4 r = matrixRotationXYZ(c.angles[0], c.angles[1], c.angles[2]);
        for (int row = 0; row < 3; ++row) {
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(out[4 * row + k], r.m[4 * row + k] * c.scale[row]) << row << k;
            }
            EXPECT_EQ(out[4 * row + 3], 0.0f);
        }
        const float wantRow3[4] = {c.t[0], c.t[1], c.t[2], 1};
        gfxMathExpectNear(out + 12, wantRow3, 4, 0.0f);
    }
    // A point is scaled first, then rotated, then moved: (1, 0, 0) scaled by 2 and turned a
    // quarter about z lands on (0, 2, 0) + t.
    const float s[3] = {2, 1, 1}, a[3] = {0, 0, kGfxMathPi / 2}, t[3] = {1, 2, 3};
    float m[16];
    mgfx::composeMatrixSRT(m, s, a, t);
    Matrix4 mm;
    std::memcpy(mm.m, m, sizeof m);
    const Vector4 p = mm.transform({1, 0, 0, 1});
    const float want[4] = {1, 4, 3, 1};
    gfxMathExpectNear(&p.x, want, 4, 1e-6f);
}

TEST(GfxMathAxisRotations, SingleAxisFormsMatchTheEulerRotation) {
    const float angles[] = {0.0f, 0.4f, -1.3f, kGfxMathPi / 2, 2.9f, -kGfxMathPi};
    for (float a : angles) {
        const Matrix4 x = matrixRotationX(a);
        const Matrix4 y = matrixRotationY(a);
        const Matrix4 z = makeRotationZ(a);
        // The Euler rotation takes fastSinCos's values, within 1.4e-5 of the true ones.
        gfxMathExpectNear(x.m, matrixRotationXYZ(a, 0, 0).m, 16, 1.4e-5f);
        gfxMathExpectNear(y.m, matrixRotationXYZ(0, a, 0).m, 16, 1.4e-5f);
        gfxMathExpectNear(z.m, matrixRotationXYZ(0, 0, a).m, 16, 1.4e-5f);
        // The rows about y as written out: (c, 0, -s), (0, 1, 0), (s, 0, c).
        const float c = std::cos(a), sn = std::sin(a);
        const float wantY[16] = {c, 0, -sn, 0, 0, 1, 0, 0, sn, 0, c, 0, 0, 0, 0, 1};
        gfxMathExpectNear(y.m, wantY, 16, 0.0f);
    }
    // The Euler rotation is x, then y, then z. An entry sums products of up to three sines and
    // cosines, each within 1.4e-5: within five times that.
    const float triples[][3] = {{0.3f, -0.7f, 1.1f}, {-2.5f, 1.2f, 3.0f}, {1.0f, 0.0f, -0.5f}};
    for (const auto& t : triples) {
        Matrix4 product;
        const Matrix4 x = matrixRotationX(t[0]), y = matrixRotationY(t[1]);
        const Matrix4 z = makeRotationZ(t[2]);
        mgfx::multiplyMatrix(product.m, x.m, y.m);
        mgfx::multiplyMatrix(product.m, product.m, z.m);
        gfxMathExpectNear(product.m, matrixRotationXYZ(t[0], t[1], t[2]).m, 16, 7e-5f);
    }
    // Quarter turns are right-handed: y to z about x, z to x about y, x to y about z.
    struct Turn {
        Matrix4 m;
        Vector4 from, to;
    };
    const Turn turns[] = {
        {matrixRotationX(kGfxMathPi / 2), {0, 1, 0, 1}, {0, 0, 1, 1}},
        {matrixRotationY(kGfxMathPi / 2), {0, 0, 1, 1}, {1, 0, 0, 1}},
        {makeRotationZ(kGfxMathPi / 2), {1, 0, 0, 1}, {0, 1, 0, 1}},
    };
    for (const Turn& turn : turns) {
        const Vector4 got = turn.m.transform(turn.from);
        gfxMathExpectNear(&got.x, &turn.to.x, 4, 1e-6f);
    }
}

TEST(GfxMathAngleYFromTo, HeadingInTheGroundPlaneWithAFallback) {
    struct Case {
        Vector4 from, to;
        float expected;
    };
    const Vector4 o{0.0f, 0.0f, 0.0f, 0.0f};
    const Vector4 p{1.0f, 5.0f, 2.0f, 0.0f};
    // The axis directions are exact, -x is pi (not -pi), and height is ignored.
    const Case cases[] = {
        {o, {0.0f, 0.0f, 5.0f, 0.0f}, -1.5707964f},  {o, {-3.0f, 0.0f, 0.0f, 0.0f}, 3.1415927f},
        {p, {2.0f, 5.0f, 2.0f, 0.0f}, 0.0f},         {p, {1.0f, 9.0f, 1.0f, 0.0f}, 1.5707964f},
        {p, {0.0f, -4.0f, 2.0f, 0.0f}, 3.1415927f},  {p, {1.0f, 5.0f, 3.0f, 0.0f}, -1.5707964f},
        {o, {-3.0f, 7.0f, -0.0f, 0.0f}, 3.1415927f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.to.x << " " << c.to.z);
        EXPECT_EQ(angleYFromTo(c.from, c.to, 7.0f), c.expected);
    }
    // Other headings are atan2 of the normalised differences.
    const float dx = -3.0f, dz = 7.0f, length = std::sqrt(dx * dx + dz * dz);
    EXPECT_EQ(angleYFromTo(o, {dx, 0.0f, dz, 0.0f}, 7.0f), std::atan2(-dz / length, dx / length));
    EXPECT_NEAR(angleYFromTo(p, {2.0f, 0.0f, 1.0f, 0.0f}, 7.0f), 0.7853982f, 1e-6f);
    // No ground distance: the fallback, also when the squares vanish below the float range.
    EXPECT_EQ(angleYFromTo(p, {1.0f, -3.0f, 2.0f, 0.0f}, 7.0f), 7.0f);
    EXPECT_EQ(angleYFromTo(o, {1e-30f, 0.0f, -1e-30f, 0.0f}, -2.5f), -2.5f);
}

TEST(GfxMathDirAll, PitchAndYawFromOnePointToAnother) {
    const Vector4 from{1.0f, 2.0f, 3.0f, 0.0f};
    struct Case {
        Vector4 delta;
        float pitch;
        float yaw;
    };
    const Case cases[] = {
        {{0.001f, -0.001f, 0.001f, 0.0f}, 0.0f, 0.0f},   // below the threshold
        {{0.0f, 50.0f, 0.0f, 0.0f}, 1.5707964f, 0.0f},   // straight above
        {{0.0f, -50.0f, 0.0f, 0.0f}, 1.5707964f, 0.0f},  // straight below: the same
        {{0.0f, 0.0f, 10.0f, 0.0f}, 0.0f, 0.0f},
        {{10.0f, 0.0f, 0.0f, 0.0f}, 0.0f, 1.5707964f},
        {{0.0f, 0.0f, -10.0f, 0.0f}, 0.0f, 3.1415927f},
        {{3.0f, -5.0f, 4.0f, 0.0f}, std::atan2(5.0f, 5.0f), std::atan2(3.0f, 4.0f)},
        {{0.0f, 10.0f, 0.002f, 0.0f}, std::atan2(-10.0f, 0.002f), 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.delta.x << " " << c.delta.y << " " << c.delta.z);
        const Vector4 to{from.x + c.delta.x, from.y + c.delta.y, from.z + c.delta.z, 0.0f};
        const Vector4 dir = getDirAll(from, to);
        EXPECT_NEAR(dir.x, c.pitch, 1e-4f);
        EXPECT_NEAR(dir.y, c.yaw, 1e-4f);
        EXPECT_EQ(dir.z, 0.0f);
        EXPECT_EQ(dir.w, 0.0f);
    }
}

}  // namespace

namespace gfx_math_fast_sin_test {

// The sine's steps written out on their own, with the unbounded subtraction loop, for angles
// small enough that the loop ends quickly.
float stepsSin(float x) {
    if (x == 0.0f) return 0.0f;
    float sign = x > 0.0f ? 1.0f : -1.0f;
    float a = x > 0.0f ? x : -x;
    while (a >= 6.2831855f) a -= 6.2831855f;
    if (a >= 3.1415927f) {
        a -= 3.1415927f;
        sign = -sign;
    }
    if (a >= 1.5707964f) a = 3.1415927f - a;
    float r;
    if (a >= 0.6683185f) {
        const float c = (1.5707964f - a) * (1.5707964f - a);
        r = ((c * c + 360.0f) * (30.0f - c) - 10080.0f) * 0.0013888889f;
    } else {
        const float c = a * a;
        r = ((6.0f - c) * 20.0f + c * c) * a * 0.008333334f;
    }
    return sign * r;
}

TEST(GfxMathFastSin, OrdinaryAnglesFollowTheStepsBitForBit) {
    const float below = std::nextafter(0.6683185f, 0.0f);
    for (float x : {0.25f, -0.25f, below, 0.6683185f, 1.0f, 1.5707964f, 2.5f, 3.1415927f, 4.0f,
                    6.2831855f, 7.0f, -7.0f, 100.0f, -1234.5f, 65535.0f, 65536.0f}) {
        const float got = fastSin(x);
        const float want = stepsSin(x);
        EXPECT_EQ(got, want) << x;
    }
    EXPECT_EQ(fastSin(0.0f), 0.0f);
    EXPECT_EQ(fastSin(-0.0f), 0.0f);
    EXPECT_EQ(fastSin(7.0f), fastSin(7.0f - 6.2831855f));
    EXPECT_NEAR(fastSin(-1.5707964f), -1.0f, 1e-6f);
    // Each branch is its Taylor series: sine to the fifth power, cosine of the rest to the sixth.
    const double u = 0.5;
    EXPECT_NEAR(fastSin(0.5f), u - u * u * u / 6 + u * u * u * u * u / 120, 1e-6);
    const double y = 1.5707963267948966 - 1.0;
    EXPECT_NEAR(fastSin(1.0f), 1 - y * y / 2 + y * y * y * y / 24 - y * y * y * y * y * y / 720,
                1e-6);
}

TEST(GfxMathFastSin, OddAndWithinTheSeriesErrorOverASweep) {
    double worst = 0;
    for (int i = -20000; i <= 20000; ++i) {
        const float x = static_cast<float>(i) * 1e-3f;
        const float s = fastSin(x);
        EXPECT_EQ(fastSin(-x), -s) << x;
        worst = std::fmax(worst, std::fabs(s - std::sin(static_cast<double>(x))));
    }
    EXPECT_LT(worst, 1.4e-5);
    EXPECT_GT(worst, 1e-6);  // the short polynomials, not the library sine
}

// Past 65536 one remainder by the float 2 pi replaces the subtraction, which would take
// millions of rounds (and from 2^27 on never end); no angle gives NaN.
TEST(GfxMathFastSin, HugeAndNonFiniteAnglesEnd) {
    for (float x : {65537.5f, -70000.25f, 1.0e9f, -1.0e9f, 3.0e38f, -3.4028235e38f}) {
        const double r =
            std::fmod(static_cast<double>(std::fabs(x)), static_cast<double>(6.2831855f));
        const double sign = x < 0 ? -1.0 : 1.0;
        EXPECT_NEAR(fastSin(x), sign * std::sin(r), 1.4e-5) << x;
    }
    for (float x : {INFINITY, -INFINITY, NAN}) EXPECT_TRUE(std::isnan(fastSin(x))) << x;
}

}  // namespace gfx_math_fast_sin_test

namespace gfx_math_scale_test {

// Only the three diagonal places take the scale; the fourth component is never read.
TEST(GfxMathScale, DiagonalFromTheFirstThreeComponents) {
    float out[16];
    for (float& v : out) v = 9.0f;
    const float s[4] = {2.0f, -3.0f, 0.5f, 7.0f};
    EXPECT_EQ(mgfx::matrix4Scale(out, s), out);
    const float want[16] = {2, 0, 0, 0, 0, -3, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(out[i], want[i]) << i;
    const Matrix4 m = Matrix4{{1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 1, 1, 1, 1}};
    const Vector4 p = m.transform(Vector4{1, 1, 1, 1});
    Matrix4 scale;
    mgfx::matrix4Scale(scale.m, s);
    const Vector4 q = scale.transform(p);
    EXPECT_EQ(q.x, 2.0f * p.x);
    EXPECT_EQ(q.y, -3.0f * p.y);
    EXPECT_EQ(q.z, 0.5f * p.z);
    EXPECT_EQ(q.w, p.w);
}

}  // namespace gfx_math_scale_test
