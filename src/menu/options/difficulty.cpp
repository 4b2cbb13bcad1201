// The options' difficulty setting.
#include "menu/options/difficulty.h"

namespace {
std::int16_t g_difficulty = 0;
}  // namespace

std::int16_t getDifficulty() { return g_difficulty; }

void setDifficulty(std::int16_t difficulty) {
    if (difficulty >= 0 && difficulty < kDifficultyLevels) g_difficulty = difficulty;
}
