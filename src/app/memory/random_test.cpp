// Random helpers against the generator's own sequence, and their edge cases.
#include "app/memory/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <ctime>
#include <utility>
#include <vector>

#include "platform/win32/win32.h"

namespace {

// Checks the vantor random helpers against the raw draws of win32::rand. Most tests go through
// overSequences, which records the draws a seed produces, reseeds with the same seed and pairs
// each helper result with the draw it must have consumed. The generator's state is shared by the
// helpers and the tests, so a sequence is reseeded before it is replayed and no test relies on
// what another left behind. The remaining tests cover hand-computed float values, calls that must
// not draw at all, and seeding from the clock.
constexpr unsigned kSeeds[] = {1u, 7u, 12345u, 0xDEADBEEFu};
// With four seeds, one overSequences call makes 800 comparisons.
constexpr int kDraws = 200;

// The first kDraws values of the calling thread's generator after srand(seed).
std::vector<int> sequence(unsigned seed) {
    win32::srand(seed);
    std::vector<int> values;
    for (int i = 0; i < kDraws; ++i) {
        values.push_back(win32::rand());
    }
    return values;
}

// Runs 'check' (value drawn by the helper, the generator value it used) over the sequences.
template <class Draw, class Check>
void overSequences(Draw draw, Check check) {
    // The expected draws are collected first and the generator is then rewound, so the helper has
    // to take exactly one draw per call. A helper that took none or two would fall out of step
    // with values from then on.
    for (unsigned seed : kSeeds) {
        const std::vector<int> values = sequence(seed);
        win32::srand(seed);
        for (int r : values) {
            // An ASSERT inside check returns from the check lambda only, so the loop goes on to
            // the later draws after a failure.
            check(draw(), r);
        }
    }
}

TEST(Random, IntegerFormsTakeTheRemainderOfEachDraw) {
    // For draws up to 32767, 32768 and 40000 leave the draw unchanged. The remainder takes the
    // sign of the draw, not of n, so -5 behaves like 5: a draw of 7 gives 2.
    for (int n : {1, 7, 100, 32768, 40000, -5}) {
        overSequences([n] { return vantor::randomInt(n); },
                      [n](int v, int r) { ASSERT_EQ(v, r % n) << n; });
        overSequences([n] { return vantor::randomIntFrom1(n); },
                      [n](int v, int r) { ASSERT_EQ(v, r % n + 1) << n; });
    }
    for (int n : {1, 3, 50}) {
        overSequences([n] { return vantor::randomIntSigned(n); },
                      [n](int v, int r) {
                          // For n = 3 this is r % 7 - 3, which covers -3 to 3.
                          ASSERT_EQ(v, r % (2 * n + 1) - n);
                          ASSERT_GE(v, -n);
                          ASSERT_LE(v, n);
                      });
        overSequences([n] { return vantor::randomIntSignedOpen(n); },
                      [n](int v, int r) {
                          // The open form leaves out both ends: for n = 3 it is r % 5 - 2,
                          // covering -2 to 2, and for n = 1 the result is 0 for every draw.
                          ASSERT_EQ(v, r % (2 * n - 1) - n + 1);
                          ASSERT_GE(v, -(n - 1));
                          ASSERT_LE(v, n - 1);
                      });
    }
    overSequences([] { return vantor::randomIntSigned(0); }, [](int v, int) { ASSERT_EQ(v, 0); });
    // With n = 0 the divisor is -1 and the remainder 0, so the formula gives 0 - 0 + 1 = 1, which
    // lies outside the usual bounds and is therefore checked apart from the loop.
    overSequences([] { return vantor::randomIntSignedOpen(0); },
                  [](int v, int) { ASSERT_EQ(v, 1); });
}

TEST(Random, RangesIncludeBothBoundsInEitherOrder) {
    struct Case {
        int a, b, low;
        // The span is high - low + 1. It is 64-bit because the full int range holds 2^32 values,
        // one more than an unsigned int can express.
        long long span;
    } cases[] = {{3, 7, 3, 5},
                 {7, 3, 3, 5},
                 {-10, 10, -10, 21},
                 {INT_MIN, INT_MAX, INT_MIN, 1LL << 32},
                 {0, 40000, 0, 40001}};
    for (const Case& c : cases) {
        overSequences([&c] { return vantor::randomIntRange(c.a, c.b); },
                      [&c](int v, int r) {
                          ASSERT_EQ(v, c.low + r % c.span);
                          ASSERT_GE(v, std::min(c.a, c.b));
                          ASSERT_LE(v, std::max(c.a, c.b));
                      });
    }
}

// The float forms in single precision, one rounding per operation: r = float(rand) * unit.
float randomTestUnitOf(int r) { return static_cast<float>(r) * 0x1.0002p-15f; }

TEST(Random, FloatFormsScaleTheUnitValue) {
    EXPECT_EQ(vantor::kRandomUnit, 3.0518509e-05f);
    EXPECT_EQ(vantor::kRandomUnit, 0x1.0002p-15f);
    EXPECT_EQ(0 * vantor::kRandomUnit, 0.0f);
    // The unit is slightly above 1/32768, so 32767 times it is 1 - 2^-30, which rounds to exactly
    // 1.0f. That is why the upper bound of randomFloat01 is inclusive.
    EXPECT_EQ(32767 * vantor::kRandomUnit, 1.0f);

    overSequences([] { return vantor::randomFloat01(); },
                  [](float v, int r) {
                      ASSERT_EQ(v, randomTestUnitOf(r)) << r;
                      ASSERT_GE(v, 0.0f);
                      ASSERT_LE(v, 1.0f);
                  });
    overSequences([] { return vantor::randomFloatScaled(8.0f); },
                  [](float v, int r) { ASSERT_EQ(v, randomTestUnitOf(r) * 8.0f) << r; });
    overSequences([] { return vantor::randomFloatScaled(0.3f); },
                  [](float v, int r) { ASSERT_EQ(v, randomTestUnitOf(r) * 0.3f) << r; });
    overSequences([] { return vantor::randomFloatSigned(2.0f); },
                  [](float v, int r) {
                      const float x = 2.0f;
                      // The result runs from -2.0001 to 1.9999, not symmetrically around 0. Exact
                      // equality holds only if the helper rounds in this order: double x, scale,
                      // then subtract the widened x.
                      ASSERT_EQ(v, randomTestUnitOf(r) * (x + x) - (x + 0.0001f)) << r;
                      ASSERT_GE(v, -2.0001f - 1e-6f);
                      ASSERT_LE(v, 2.0f - 0.0001f + 1e-6f);
                  });
    for (auto bounds : {std::pair{1.0f, 0.0f}, std::pair{0.0f, 1.0f}, std::pair{-3.0f, 5.0f},
                        std::pair{0.7f, 0.1f}}) {
        const float a = bounds.first, b = bounds.second;
        const float low = std::min(a, b), high = std::max(a, b);
        overSequences([a, b] { return vantor::randomFloatRange(a, b); },
                      [low, high](float v, int r) {
                          // The 0.0001f widens the span, so the largest draw lands just above
                          // high: for 0 and 1 the top result is about 1.0001.
                          ASSERT_EQ(v, low + randomTestUnitOf(r) * (high + 0.0001f - low)) << r;
                          ASSERT_GE(v, low);
                          ASSERT_LE(v, high + 0.0001f + 1e-6f);
                      });
    }
}

// Exact results for chosen generator values, worked out by hand in single precision. Each seed
// is one whose first draw is the value in the row; the row checks that draw before using it.
TEST(Random, FloatFormsGiveTheSinglePrecisionValues) {
    struct Case {
        unsigned seed;
        int drawn;
        float unit;       // r = float(drawn) * 0x1.0002p-15f
        float scaled3;    // r * 3
        float signed2;    // r * (2 + 2) - (2 + 0.0001f)
        float rangeM3P5;  // -3 + r * ((5 + 0.0001f) - -3)
    } cases[] = {
        {20057u, 0, 0x0p+0f, 0x0p+0f, -0x1.000346p+1f, -0x1.8p+1f},
        {10023u, 1, 0x1.0002p-15f, 0x1.8003p-14f, -0x1.fffe8cp+0f, -0x1.7ff8p+1f},
        {1u, 41, 0x1.48029p-10f, 0x1.ec03d8p-9f, -0x1.febe8ap+0f, -0x1.7eb7fcp+1f},
        {25074u, 16383, 0x1.fffcp-2f, 0x1.7ffdp+0f, -0x1.518p-13f, 0x1.fff69p-1f},
        {15040u, 16384, 0x1.0002p-1f, 0x1.8003p+0f, -0x1.46p-15f, 0x1.000b48p+0f},
        {10022u, 32766, 0x1.fffcp-1f, 0x1.7ffdp+1f, 0x1.fff174p+0f, 0x1.3ffda4p+2f},
        {30091u, 32767, 0x1p+0f, 0x1.8p+1f, 0x1.fff974p+0f, 0x1.4001a4p+2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drawn);
        win32::srand(c.seed);
        // Stops the test if the seed no longer yields the row's draw, since the expected values
        // below would then mean nothing. The check uses up the draw, hence the reseeding before
        // each helper.
        ASSERT_EQ(win32::rand(), c.drawn);
        win32::srand(c.seed);
        EXPECT_EQ(vantor::randomFloat01(), c.unit);
        win32::srand(c.seed);
        EXPECT_EQ(vantor::randomFloatScaled(3.0f), c.scaled3);
        win32::srand(c.seed);
        EXPECT_EQ(vantor::randomFloatSigned(2.0f), c.signed2);
        win32::srand(c.seed);
        EXPECT_EQ(vantor::randomFloatRange(-3.0f, 5.0f), c.rangeM3P5);
        win32::srand(c.seed);
        // Swapped bounds must give the same value from the same draw.
        EXPECT_EQ(vantor::randomFloatRange(5.0f, -3.0f), c.rangeM3P5);
    }
}

TEST(Random, EqualOrEmptyBoundsAnswerWithoutDrawing) {
    // These cases cannot use the remainder formula, which would divide by zero for n = 0.
    const int first = sequence(99)[0];
    struct Case {
        const char* name;
        bool (*check)();
    } cases[] = {
        {"randomInt(0)", [] { return vantor::randomInt(0) == 0; }},
        {"randomIntFrom1(0)", [] { return vantor::randomIntFrom1(0) == 0; }},
        {"randomIntRange(5, 5)", [] { return vantor::randomIntRange(5, 5) == 5; }},
        {"randomFloatRange(2, 2)", [] { return vantor::randomFloatRange(2.0f, 2.0f) == 2.0f; }},
    };
    for (const Case& c : cases) {
        win32::srand(99);
        EXPECT_TRUE(c.check()) << c.name;
        // A helper that had drawn would leave the generator at the second value of the sequence.
        EXPECT_EQ(win32::rand(), first) << c.name << " advanced the generator";
    }
}

TEST(Random, Chances) {
    for (int p : {0, 1, 37, 99, 100}) {
        // The remainder is 0 to 99, so 0 never succeeds, 100 always does, and 37 succeeds for
        // remainders 0 to 36.
        overSequences([p] { return vantor::chancePercent(p); },
                      [p](bool v, int r) { ASSERT_EQ(v, r % 100 < p) << p; });
    }
    struct Case {
        float rate;
        // The product is rate * 100, so 0.259f gives 25. For 21474836.0f the single-precision
        // product rounds up to 2147483648, one past INT_MAX. A limit of INT_MIN makes the chance
        // fail for every draw, even for a huge positive rate.
        int limit;  // the truncated product; INT_MIN when outside the 32-bit range
    } cases[] = {{1.0f, 100},       {0.0f, 0},      {0.5f, 50},
                 {0.259f, 25},      {-0.5f, -50},   {1e10f, INT_MIN},
                 {-1e10f, INT_MIN}, {NAN, INT_MIN}, {21474836.0f, INT_MIN}};
    for (const Case& c : cases) {
        overSequences([&c] { return vantor::chanceRate(c.rate); },
                      [&c](bool v, int r) { ASSERT_EQ(v, r % 100 < c.limit) << c.rate; });
    }
}

TEST(Random, SeedRandomUsesTheCalendarTime) {
    // The second may change during the call, so the time is taken on both sides and every second
    // between them is tried as the seed.
    const auto before = static_cast<unsigned>(std::time(nullptr));
    vantor::seedRandom();
    const int drawn = win32::rand();
    const auto after = static_cast<unsigned>(std::time(nullptr));
    bool matched = false;
    for (unsigned t = before; t <= after; ++t) {
        win32::srand(t);
        matched = matched || win32::rand() == drawn;
    }
    EXPECT_TRUE(matched);
}

}  // namespace
