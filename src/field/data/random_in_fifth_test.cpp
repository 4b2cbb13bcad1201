// A random integer in one fifth of a range: the fifth chosen, the equal-bounds and bad-index
// answers, and the clamp to the range over many seeds.
#include "field/data/random_in_fifth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "platform/win32/win32.h"

namespace {

TEST(RandomInFifth, DrawsFromTheChosenFifthOverManySeeds) {
    struct Case {
        std::int32_t a, b, k, low, high;
    };
    // Fifth 1 of -20..-10 truncates toward zero: -18.0..-15.99 gives -18..-15.
    const Case cases[] = {
        {40, 70, 0, 40, 46}, {40, 70, 2, 52, 58},     {40, 70, 4, 64, 70},
        {0, 50, 3, 30, 40},  {-20, -10, 1, -18, -15},
    };
    for (const Case& c : cases) {
        std::int32_t seenLow = c.high;
        std::int32_t seenHigh = c.low;
        // Spread seeds: the generator's first draw changes little between neighbouring ones.
        for (unsigned n = 1; n <= 400; ++n) {
            const unsigned seed = n * 104729u;
            win32::srand(seed);
            const std::int32_t x = randomInFifth(c.a, c.b, c.k);
            ASSERT_GE(x, c.low) << c.a << ".." << c.b << " k " << c.k << " seed " << seed;
            ASSERT_LE(x, c.high) << c.a << ".." << c.b << " k " << c.k << " seed " << seed;
            seenLow = std::min(seenLow, x);
            seenHigh = std::max(seenHigh, x);
        }
        EXPECT_LT(seenLow, seenHigh) << c.a << ".." << c.b << " k " << c.k;
    }
}

TEST(RandomInFifth, EqualBoundsAndIndicesAboveFour) {
    EXPECT_EQ(randomInFifth(50, 50, 4), 50);
    EXPECT_EQ(randomInFifth(50, 50, 9), 50);
    EXPECT_EQ(randomInFifth(40, 70, 5), -1);
    EXPECT_EQ(randomInFifth(40, 70, 200), -1);
    // The index is taken as a byte: 256 is fifth 0, -1 is 255.
    EXPECT_EQ(randomInFifth(40, 70, -1), -1);
    win32::srand(3);
    const std::int32_t x = randomInFifth(40, 70, 256);
    EXPECT_GE(x, 40);
    EXPECT_LE(x, 46);
}

TEST(RandomInFifth, NeverLeavesTheRange) {
    const std::int32_t ranges[][2] = {{0, 1}, {40, 70}, {-7, 3}, {1000, 1003}, {0, 999}};
    for (const auto& r : ranges) {
        for (std::int32_t k = 0; k <= 4; ++k) {
            for (unsigned n = 1; n <= 100; ++n) {
                win32::srand(n * 104729u);
                const std::int32_t x = randomInFifth(r[0], r[1], k);
                ASSERT_GE(x, r[0]) << r[0] << ".." << r[1] << " k " << k;
                ASSERT_LE(x, r[1]) << r[0] << ".." << r[1] << " k " << k;
            }
        }
    }
    // The whole 32-bit range does not overflow.
    for (std::int32_t k = 0; k <= 4; ++k) {
        win32::srand(11);
        const std::int32_t x = randomInFifth(INT32_MIN, INT32_MAX, k);
        EXPECT_GE(static_cast<std::int64_t>(x),
                  INT32_MIN + static_cast<std::int64_t>(k) * 858993458)
            << k;
    }
}

}  // namespace
