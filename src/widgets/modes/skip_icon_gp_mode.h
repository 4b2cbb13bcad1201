// The skip-icon game mode (type 9): takes the event command 0x75000032 and shows nothing (the
// icon the player sees belongs to the balloon frame window). Game thread only.
#pragma once

#include <cstdint>

#include "app/modes/game_mode.h"

class SkipIconGpGameMode : public EventExecGameModeBase {
public:
    static constexpr std::int32_t kCmdSkipIcon = 0x75000032;
    static constexpr std::int32_t kDrawPriority = 200;

    explicit SkipIconGpGameMode(GameModeManager* manager)
        : EventExecGameModeBase(manager, GAME_MODE_TYPE_INFO_SKIP_ICON) {}

    bool preUpdate(float) override { return true; }
    bool update(float) override { return true; }
    bool postUpdate(float) override { return true; }
    bool draw() override { return true; }
    std::int32_t drawPriority() override { return kDrawPriority; }

    bool acceptsEventCommand(const EventCommand& cmd) override {
        return !cmd.empty() && cmd[0] == kCmdSkipIcon;
    }
    bool execute(const EventCommand&) override { return true; }
};
