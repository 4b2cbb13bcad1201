// Whether a character wears its default costume (read by the item windows and the loading icon).
// Game thread, or a thread that runs while the game thread is stalled.
#pragma once

#include <cstdint>

// True unless the character has a costume slot in the costume table and the costume it wears
// differs from that slot's default.
bool isWearingDefaultCostume(std::int32_t character);
