// The save-data status kept beside the five result flags: whether a user save existed when the
// title was set up, and whether the system file has been looked for. Both are 0 or 1, false at
// start, live for the whole process and are never cleared. Game thread only.
#pragma once

#include <cstdint>

// A user save slot file existed when initSaveDataStatus last ran.
extern std::uint8_t anySaveExists;
// The system file has been looked for, or the title has been set up.
extern std::uint8_t systemReady;

// Records whether any save slot file exists and sets systemReady; always 0.
std::int32_t initSaveDataStatus();
