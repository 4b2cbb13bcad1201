// The save point's system menu.
#include "save/screens/save_menu_mode.h"

// Sets up the menu's mode with its type, a link to the mode below and the request's value. The
// per-frame hooks ignore the time step and return true, and being pushed changes nothing.
GameModeSaveLoad::GameModeSaveLoad(GameModeManager* manager, GameModeBase* callerMode,
                                   std::int32_t value)
    : GameModeBase(manager, GAME_MODE_TYPE_INFO_SAVELOAD),
      caller(manager, callerMode),
      param(value) {}

GameModeSaveLoad::~GameModeSaveLoad() = default;

bool GameModeSaveLoad::preUpdate(float) { return true; }
bool GameModeSaveLoad::update(float) { return true; }
bool GameModeSaveLoad::postUpdate(float) { return true; }
bool GameModeSaveLoad::draw() { return true; }
void GameModeSaveLoad::onPushed() {}
