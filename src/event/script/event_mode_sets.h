// The event mode sets that event command 0x75000002 opens (game-mode types by number, in the
// order opened) and the names of the shared parts scripts. Constant tables; any thread.
#pragma once

#include <cstdint>
#include <vector>

constexpr std::int32_t kEventModeSetCount = 12;
constexpr std::int32_t kPartsScriptCount = 25;

// Fills out (emptied first) with the game-mode types of set 0..11; nothing for other sets.
void getEventModeSet(std::int32_t set, std::vector<std::int32_t>& out);
// The name of parts script 0..24 ("BSP_TEST" ...); the empty name for any other index.
const char* getPartsScriptName(std::int32_t index);
