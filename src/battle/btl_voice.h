// Battle voices spread over the three voice slots in turn.
//
// Provisional in part: playBattleVoice alone, until the battle's voice cues land. Game thread
// only.
#pragma once

#include <cstdint>

// -1 for a negative number; else the voice on the current slot, and the slot moves on (0, 1, 2,
// 0 ...). Returns the voice number.
std::int32_t playBattleVoice(std::int32_t number);
// The slot the next battle voice takes.
std::int32_t battleVoiceSlot();
