// The caption layer of event scripts (game-mode type 8): full-screen captions of one layout that
// fade, move and play their parts' animations over any screen. Game thread only.
#pragma once

#include <cstdint>

#include "app/modes/game_mode.h"

class EventTelopGameMode : public GameModeBase {
public:
    explicit EventTelopGameMode(GameModeManager* manager);
    ~EventTelopGameMode() override;

    bool preUpdate(float) override { return true; }
    bool postUpdate(float) override { return true; }
    bool draw() override { return true; }
    std::int32_t drawPriority() override { return 1000; }
};
