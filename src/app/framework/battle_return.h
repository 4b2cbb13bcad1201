// The result record of one battle, which the field hands to the battle mode with its request and
// reads back when the mode has ended: the result code and the nine flags the field copies into
// the last-battle flags. The battle area grows it in place. Game thread only.
#pragma once

#include <cstdint>

#include "app/framework/battle_request.h"

struct BtlReturn {
    static constexpr std::int32_t kVictory = 0;
    static constexpr std::int32_t kEscape = 1;
    static constexpr std::int32_t kDefeat = 2;
    static constexpr std::int32_t kDraw = 3;

    std::int32_t result = kVictory;
    std::uint8_t flags[kLastBattleFlagCount] = {};
};
