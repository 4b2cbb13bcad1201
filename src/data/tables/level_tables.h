// The built-in level thresholds of the two level scales: party levels 1..99 and alchemy levels
// 1..50, and the level an amount of experience reaches. Constant data; game thread (the party
// cap reads the save data's bonus value 2).
#pragma once

#include <cstdint>

namespace vantor {

// Scale 0: party levels 1..99; any other scale: alchemy levels 1..50. -1 outside.
std::int32_t expForLevel(std::int32_t scale, std::int32_t level);
// The party threshold of levels 1..99, else -1.
std::int32_t partyExpForLevel(std::int32_t level);
// The party level the experience reaches (0 for negative experience), up to the cap 20 + bonus
// value 2 (99 when above 99 or when uncapped).
std::int32_t partyLevelForExp(std::int32_t exp, bool uncapped);
// The alchemy level the experience reaches (0 for negative experience; at most 50).
std::int32_t alchemyLevelForExp(std::int32_t exp);

}  // namespace vantor
