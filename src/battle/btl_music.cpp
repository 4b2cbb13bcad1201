// The battle music table.
#include "battle/btl_music.h"

// Maps the kind to a track, grading kind 0 by level difference; unlisted kinds return the
// defaults.
BattleMusicChoice chooseBattleMusic(std::int32_t musicKind, std::int32_t levelDifference) {
    switch (musicKind) {
        case 0:
            // Tested from high to low, so -3 gives 47 and -4 gives 48.
            if (levelDifference >= 5) return {45, 0};
            if (levelDifference >= 0) return {46, 1};
            if (levelDifference >= -3) return {47, 2};
            return {48, 2};
        case 1:
        case 4:
        case 5:
            return {50, 0};
        case 3:
            return {49, 0};
        default:
            return {};
    }
}
