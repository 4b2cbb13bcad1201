// The effect kinds' tables: buff statuses and tags, ailment bits, statuses, resistances and tags.
#include "battle/damage/btl_damage.h"

std::int32_t buffStatusOfKind(std::int32_t, std::int32_t) { return -1; }
std::int32_t buffTagOf(std::int32_t, std::int32_t) { return -1; }
std::int32_t ailmentBitsOfKind(std::int32_t) { return 0; }
std::int32_t ailmentStatusOfBit(std::int32_t) { return -1; }
std::int32_t ailmentResistActOfBit(std::int32_t) { return -1; }
std::int32_t ailmentCompanionOfBit(std::int32_t) { return -1; }
std::int32_t ailmentTagOf(std::int32_t) { return -1; }
