// The event item selection (game-mode type 23): an event asks the player to pick items from the
// basket and the container, grades the pick for the script and takes the picked items away.
// Game thread only.
#pragma once

#include <cstdint>

#include "app/modes/game_mode.h"

class EventItemSelectGameMode : public EventExecGameModeBase {
public:
    explicit EventItemSelectGameMode(GameModeManager* manager);
    ~EventItemSelectGameMode() override;

    bool preUpdate(float) override { return true; }
    bool postUpdate(float) override { return true; }
    bool draw() override { return true; }
    std::int32_t drawPriority() override { return 200; }

    // Set once the player has decided.
    bool isDecided() const { return m_decided; }
    // Tests only: sets the decided flag.
    void setDecidedForTest(bool flag) { m_decided = flag; }

private:
    bool m_decided = false;
};
