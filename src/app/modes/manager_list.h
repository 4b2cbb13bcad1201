// The application's registry of live objects: ten lists of object pointers. List 0 holds the
// live game-mode managers, the newest being the current one; only the managers' own
// register/unregister calls change it. Game thread only.
#pragma once

#include <cstddef>

class GameModeManager;

// Lists of the object registry below: the game-mode managers, the clear-data save mode.
constexpr int kAppObjectManagerList = 0;
constexpr int kAppObjectClearSaveList = 5;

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

// The registry's lists (list 0 is the game-mode managers above; the clear-data save mode keeps
// itself in list 5 while it lives).
constexpr int kAppObjectLists = 10;
// Appends the object to the list; a list outside 1..9 or a null object is ignored (list 0 is
// the managers' own).
void appObjectRegistryAdd(int list, void* object);
// Removes the first entry equal to the object; list 0 and lists outside 0..9 are ignored.
void appObjectRegistryRemove(int list, const void* object);
// Lists 0..9 (list 0: the live managers); false and 0 outside them.
bool appObjectRegistryContains(int list, const void* object);
std::size_t appObjectRegistryCount(int list);
