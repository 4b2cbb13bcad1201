// The options' difficulty setting, 0..4. Provisional: a value the option screen (and tests) set;
// the option screen and its saving come later. Game thread only.
#pragma once

#include <cstdint>

constexpr std::int16_t kDifficultyLevels = 5;

// The difficulty setting; 0 at start.
std::int16_t getDifficulty();
// A value outside 0..4 is ignored.
void setDifficulty(std::int16_t difficulty);
