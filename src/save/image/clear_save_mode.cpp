// The clear-data save mode.
#include "save/image/clear_save_mode.h"

// Passes its type info to the event-exec base and answers true from each update phase and from
// draw, without work of its own.
ClearSaveGameMode::ClearSaveGameMode(GameModeManager* manager)
    : EventExecGameModeBase(manager, GAME_MODE_TYPE_INFO_CLEAR_SAVE) {}

ClearSaveGameMode::~ClearSaveGameMode() = default;

bool ClearSaveGameMode::preUpdate(float) { return true; }
bool ClearSaveGameMode::update(float) { return true; }
bool ClearSaveGameMode::postUpdate(float) { return true; }
bool ClearSaveGameMode::draw() { return true; }
