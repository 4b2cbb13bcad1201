// The difficulty setting keeps a value of 0..4 in the option record.
#include "menu/options/difficulty.h"

#include <gtest/gtest.h>

#include "save/options/system_options.h"

namespace {

TEST(Difficulty, KeepsZeroToFourInTheOptionRecordAndIgnoresOtherValues) {
    const std::int16_t before = getOptionValue(kOptionDifficulty);
    EXPECT_EQ(getDifficulty(), before);
    setDifficulty(4);
    EXPECT_EQ(getDifficulty(), 4);
    EXPECT_EQ(getOptionValue(kOptionDifficulty), 4);
    setDifficulty(5);
    setDifficulty(-1);
    EXPECT_EQ(getDifficulty(), 4);
    setOptionValue(kOptionDifficulty, 2);
    EXPECT_EQ(getDifficulty(), 2);
    setDifficulty(before);
}

}  // namespace
