// Expectations on four-component vectors (anything with x, y, z and w), for the tests.
#pragma once

#include <gtest/gtest.h>

// Each component equal.
#define Z64_EXPECT_VEC4_EQ(v, ex, ey, ez, ew) \
    do {                                      \
        const auto got_ = (v);                \
        EXPECT_EQ(got_.x, ex);                \
        EXPECT_EQ(got_.y, ey);                \
        EXPECT_EQ(got_.z, ez);                \
        EXPECT_EQ(got_.w, ew);                \
    } while (0)

// Each component within tolerance.
#define Z64_EXPECT_VEC4_NEAR(v, ex, ey, ez, ew, tolerance) \
    do {                                                   \
        const auto got_ = (v);                             \
        EXPECT_NEAR(got_.x, ex, tolerance);                \
        EXPECT_NEAR(got_.y, ey, tolerance);                \
        EXPECT_NEAR(got_.z, ez, tolerance);                \
        EXPECT_NEAR(got_.w, ew, tolerance);                \
    } while (0)
