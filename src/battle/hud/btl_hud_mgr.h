// Provisional: the least battle HUD, until the battle HUD lands. It draws nothing and counts the
// calls the battle makes of it; it holds the least parts the damage layer reaches. Game thread only.
#pragma once

#include <cstdint>

#include "battle/hud/btl_hud_parts.h"

class BtlHudMgr {
public:
    void startPieces() { ++started; }
    void showAll() { ++shown; }
    void hideAll() { ++hidden; }
    void update(float /*dt*/) { ++updates; }
    void draw() { ++draws; }
    // Every part but the result screen drops its layout.
    void releaseForResult() { ++releasedForResult; }
    void release() { ++released; }

    BtlHudDamage damage;
    BtlHudMessage message;
    BtlHudChain chain;
    BtlHudBurst burst;

    std::int32_t started = 0;
    std::int32_t shown = 0;
    std::int32_t hidden = 0;
    std::int32_t updates = 0;
    std::int32_t draws = 0;
    std::int32_t releasedForResult = 0;
    std::int32_t released = 0;
};
