// The caption layer of event scripts (game-mode type 8): full-screen captions of one layout that
// fade, move and play their parts' animations over any screen. The mode owns its caption
// receiver, hands it the manager's event commands, steps it in the late update and draws it.
// While it lives the mode is in slot 8 of the live-object registry. Game thread only.
#pragma once

#include <cstdint>

#include "app/modes/game_mode.h"

class EventTelop;

class EventTelopGameMode : public GameModeBase {
public:
    static constexpr std::int32_t kDrawPriority = 1000;

    explicit EventTelopGameMode(GameModeManager* manager);
    ~EventTelopGameMode() override;

    bool preUpdate(float) override { return true; }
    bool update(float) override { return true; }
    bool postUpdate(float dt) override;
    bool draw() override;
    std::int32_t drawPriority() override { return kDrawPriority; }

    bool dispatchCommand(const EventCommand& cmd) override;
    bool continueCommand(float dt, const EventCommand& cmd) override;
    bool acceptsCommand(const EventCommand& cmd) override;
    void runCommandQueue(float dt) override;
    bool queryWait(const EventCommand& cmd, bool& done) override;
    bool queryValue(const EventCommand& cmd, EventQueryResult* result) override;

    // Null only when it could not be allocated.
    EventTelop* telop() const { return m_telop; }

private:
    EventTelop* m_telop = nullptr;  // owned
};
