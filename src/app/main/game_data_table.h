// The game's start-up data loader steps: the table the application's load step runs in two
// halves, and the release of every table in one fixed order at the end.
#pragma once

#include "app/framework/game_data_loaders.h"

namespace vantor {

// The game's step table.
const GameDataStepTable& gameDataSteps();

// Runs the game's step table with the framework's exitRequested and the pause of
// setGameDataPause. Always true: a failed step leaves its table and the rest of its half empty.
bool loadGameData();
// Releases every table that exists, in the fixed release order, and clears its pointer; the
// textures of step 0 stay. Always true.
bool unloadGameData();
// Told the name of each release just before it runs (null: none). For tests.
void setGameDataReleaseTrace(void (*trace)(const char* name));

}  // namespace vantor
