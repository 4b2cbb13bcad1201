// The factory of every area's game modes: which class implements which game-mode type, and what
// each takes from the request. The application installs it in the game-mode managers
// (GameModeManager::setFactory) before the first mode is built.
#pragma once

class GameModeManager;
class IGameMode;
struct GAMEMODE_CREATE_DATA;

// The mode the request names, built for the manager; null for a type that builds nothing.
IGameMode* createGameMode(GameModeManager& manager, const GAMEMODE_CREATE_DATA& data);
