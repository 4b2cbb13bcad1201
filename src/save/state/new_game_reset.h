// The new-game reset of every group of the user data, in its fixed order: at application start,
// for the title screen's new game, and after a load that left the state half-read. Game thread
// only.
#pragma once

#include <span>

// Resets every group in order; the play-time counter only when 'withExtra' is set, and the party
// records only once the application's loading step has finished (the reset during start-up, before
// the game data is loaded, leaves them as they are).
void clearAllUserData(bool withExtra);

// The resets the last clearAllUserData ran, in order, by name (tests).
std::span<const char* const> newGameResetLog();
