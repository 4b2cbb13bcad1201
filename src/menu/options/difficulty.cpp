// The options' difficulty setting.
#include "menu/options/difficulty.h"

#include "save/options/system_options.h"

// Both functions go straight to the option record, so a value written there by other code is what
// the getter returns.
std::int16_t getDifficulty() { return getOptionValue(kOptionDifficulty); }

void setDifficulty(std::int16_t difficulty) {
    if (difficulty >= 0 && difficulty < kDifficultyLevels)
        setOptionValue(kOptionDifficulty, difficulty);
}
