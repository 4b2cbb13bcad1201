// The difficulty setting keeps a value of 0..4.
#include "menu/options/difficulty.h"

#include <gtest/gtest.h>

namespace {

TEST(Difficulty, KeepsZeroToFourAndIgnoresOtherValues) {
    EXPECT_EQ(getDifficulty(), 0);
    setDifficulty(4);
    EXPECT_EQ(getDifficulty(), 4);
    setDifficulty(5);
    setDifficulty(-1);
    EXPECT_EQ(getDifficulty(), 4);
    setDifficulty(0);
    EXPECT_EQ(getDifficulty(), 0);
}

}  // namespace
