// Small look-ups. (Being built.)
#include "battle/btl_lookups.h"

std::int32_t itemSkillOf(std::int32_t) { return -1; }
float charaFactor(const BtlChara&) { return 1.0f; }
float distanceBeyond500(const float[4]) { return 0.0f; }
std::int32_t partyMemberFlag(std::int32_t) { return 0; }
void sumEquipParameters(const std::vector<const std::int32_t*>&, std::int32_t[40]) {}
std::int32_t battleMapValue(std::int32_t) { return 0; }
void setBattleMapValue(std::int32_t, std::int32_t) {}
void clearBattleMap() {}
