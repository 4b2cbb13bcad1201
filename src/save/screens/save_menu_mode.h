// The save point's system menu (game mode 22): Save, Load, System Save, Rest, Change BGM,
// Dressing Room, Return to Title and Quit, each driven to its end. Game thread only.
#pragma once

#include <cstdint>

#include "app/modes/game_mode.h"
#include "app/modes/placeholder_modes.h"

class GameModeSaveLoad : public GameModeBase {
public:
    // caller: the field or world-map mode below the menu (not owned); param: the request's
    // value, carried.
    GameModeSaveLoad(GameModeManager* manager, GameModeBase* caller, std::int32_t param);
    ~GameModeSaveLoad() override;

    bool preUpdate(float dt) override;
    bool update(float dt) override;
    bool postUpdate(float dt) override;
    bool draw() override;
    void onPushed() override;

    // The mode below the menu, followed only while it lives.
    RequesterLink caller;
    std::int32_t param;
};
