// Installs the game's mode factory in every game-mode manager of a test program, as the
// application does at start-up: a test file that builds real modes through a manager includes it.
#pragma once

#include "app/main/game_mode_factory.h"
#include "app/modes/game_mode_manager.h"

namespace z64test {

inline const bool kGameModeFactoryInstalled = (GameModeManager::setFactory(createGameMode), true);

}  // namespace z64test
