// Small look-ups the battle characters, states and presentation share: the item skills, the
// character factors, the distance beyond the field's edge, the party table's flag bytes, the sum
// of equipment parameters and the battle's key map. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

class BtlChara;

// Item ids 142..165, 221..228, 234..238 and 295 to their effect skills; -1 otherwise.
std::int32_t itemSkillOf(std::int32_t itemId);
float charaFactor(const BtlChara& chara);
// The x/z distance from the origin beyond 500, 0 within.
float distanceBeyond500(const float position[4]);
// A flag byte of the party table for positions 0..8; 0 otherwise.
std::int32_t partyMemberFlag(std::int32_t position);
// Adds each record's 8 x 5 parameter ints.
void sumEquipParameters(const std::vector<const std::int32_t*>& records, std::int32_t out[40]);
// The battle's key map; 0 when absent.
std::int32_t battleMapValue(std::int32_t key);
void setBattleMapValue(std::int32_t key, std::int32_t value);
void clearBattleMap();
