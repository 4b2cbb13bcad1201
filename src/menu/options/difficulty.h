// The options' difficulty setting, 0..4, kept in the option record of the save data (so the
// system file carries it). Game thread only.
#pragma once

#include <cstdint>

constexpr std::int16_t kDifficultyLevels = 5;

// The difficulty setting (the option record's value).
std::int16_t getDifficulty();
// A value outside 0..4 is ignored.
void setDifficulty(std::int16_t difficulty);
