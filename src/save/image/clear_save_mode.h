// The clear-data save mode (game mode 10): after the ending, the event script runs it to ask
// whether to save clear data and to save it. Game thread only.
#pragma once

#include <cstdint>

#include "app/modes/game_mode.h"

class ClearSaveGameMode : public EventExecGameModeBase {
public:
    explicit ClearSaveGameMode(GameModeManager* manager);
    ~ClearSaveGameMode() override;

    bool preUpdate(float dt) override;
    bool update(float dt) override;
    bool postUpdate(float dt) override;
    bool draw() override;
    std::int32_t drawPriority() override { return 1000; }
};
