// The battle music by the encounter's music kind and, for kind 0, the level difference between
// the party's first character and the strongest monster, with the battle tension it sets.
#pragma once

#include <cstdint>

struct BattleMusicChoice {
    std::int32_t music = -1;   // -1 plays nothing
    std::int32_t tension = 0;  // 0 leaves the word as it is
};

BattleMusicChoice chooseBattleMusic(std::int32_t musicKind, std::int32_t levelDifference);
