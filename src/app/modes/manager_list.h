// The game-mode managers the game modes adopt: a loaded game's manager, made when its save-data
// manager had no owner, is kept here until shutdown. (The live managers themselves are in slot 0
// of the live-object registry, app/framework/active_object_registry.h.) Game thread only.
#pragma once

#include <cstddef>

class GameModeManager;

// A new manager that the list keeps for release at shutdown; null when out of memory.
GameModeManager* createAdoptedGameModeManager();
// Deletes the adopted managers, newest first.
void releaseAdoptedGameModeManagers();
std::size_t adoptedGameModeManagers();
