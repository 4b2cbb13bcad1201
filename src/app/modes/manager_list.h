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

// The application's registry of live objects: ten lists of object pointers (list 0 is the
// game-mode managers above; the clear-data save mode keeps itself in list 5 while it lives).
constexpr int kAppObjectLists = 10;
// Appends the object to the list; a list outside 0..9 or a null object is ignored.
void appObjectRegistryAdd(int list, void* object);
// Removes the first entry equal to the object.
void appObjectRegistryRemove(int list, const void* object);
bool appObjectRegistryContains(int list, const void* object);
std::size_t appObjectRegistryCount(int list);
