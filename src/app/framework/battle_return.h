// The result record of one battle, which the requester hands to the battle mode with its request
// and reads back when the mode has ended: the result code, one standing flag per party member
// (copied by the field into the last-battle flags) and the turn rating. The battle resets it at
// its construction. Game thread only.
#pragma once

#include <cstdint>

#include "app/framework/battle_request.h"

struct BtlReturn {
    // The field's codes. The battle itself writes 0, 2 or 3 (its escape is code 3) and never 1.
    static constexpr std::int32_t kVictory = 0;
    static constexpr std::int32_t kEscape = 1;
    static constexpr std::int32_t kDefeat = 2;
    static constexpr std::int32_t kDraw = 3;

    BtlReturn() { reset(); }
    // Result 0, every standing flag 1, turn rating 0.
    void reset() {
        result = kVictory;
        for (std::uint8_t& flag : flags) flag = 1;
        turnRating = 0;
    }

    std::int32_t result = kVictory;
    std::uint8_t flags[kLastBattleFlagCount] = {};
    std::int32_t turnRating = 0;
};
