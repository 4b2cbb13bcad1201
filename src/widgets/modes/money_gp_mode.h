// The money game mode (type 5): the money window beside an event scene, shown and hidden by the
// event command 0x75000028 (flag [0]). Game thread only.
#pragma once

#include <cstdint>

#include "app/modes/game_mode.h"

class MoneyWindow;

class MoneyGpGameMode : public EventExecGameModeBase {
public:
    static constexpr std::int32_t kCmdShowMoney = 0x75000028;
    static constexpr std::int32_t kDrawPriority = 200;

    // The window starts hidden.
    explicit MoneyGpGameMode(GameModeManager* manager);
    ~MoneyGpGameMode() override;

    bool preUpdate(float dt) override;
    bool update(float dt) override;
    bool postUpdate(float dt) override;
    bool draw() override;
    std::int32_t drawPriority() override { return kDrawPriority; }

    bool acceptsEventCommand(const EventCommand& cmd) override;
    bool execute(const EventCommand& cmd) override;

    // Null when it could not be made.
    MoneyWindow* window() const { return m_window; }

private:
    MoneyWindow* m_window = nullptr;  // owned
};
