// The user save slots: files "SAVEDATA:SAVEDATA/GAMEDATA%02d" for slot numbers 0 to 99.
// Game thread only.
#pragma once

#include <cstdint>

constexpr std::int32_t kSaveSlotCount = 100;

// True when the file of any slot exists (checked in ascending slot order, stopping at the first).
bool anySaveSlotExists();
