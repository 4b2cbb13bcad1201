// The application's list of live game-mode managers; the newest is the current one.
//
// Stands in for the manager slot of the active-object registry until that service exists.
// Game thread only.
#pragma once

#include <cstddef>

class GameModeManager;

// Appends a manager (its constructor calls this).
void registerGameModeManager(GameModeManager* manager);
// Removes the first entry equal to manager (its destructor calls this).
void unregisterGameModeManager(GameModeManager* manager);
// The newest live manager, or null.
GameModeManager* currentGameModeManager();

// A new manager that the list keeps for release at shutdown (a loaded game's, when its save-data
// manager had no owner); null when out of memory.
GameModeManager* createAdoptedGameModeManager();
// Deletes the adopted managers, newest first.
void releaseAdoptedGameModeManagers();
std::size_t adoptedGameModeManagers();
