// Attack attributes (0..17) and the defence attributes (18..53) with their compiled-in table:
// collecting them into lists and combining a defence list against one attack into a damage
// multiplier and a bonus. Constant data and pure functions; any thread.
#pragma once

#include <cstdint>
#include <vector>

namespace vantor {

bool isAttackAttribute(std::int32_t id);  // 0..17
bool isResistanceKind(std::int32_t id);   // above 17
// Appends the id when it is an attack attribute.
void addAttackAttribute(std::int32_t id, std::vector<std::int32_t>& list);
// Merges a defence attribute into a defence list: at most one per attribute group, the lowest
// multiplier of a group staying; ids below 18 ignored.
void mergeResistance(std::int32_t id, std::vector<std::int32_t>& list);
// The row's multiplier / bonus when the attack (0..17) is among the defence row's (18..53)
// attacks; 1.0 / 0 otherwise.
float resistanceMultiplier(std::int32_t attack, std::int32_t defence);
std::int32_t resistanceBonus(std::int32_t attack, std::int32_t defence);
// Combined over a defence list: a weakness overrides a reduction, the strongest of each wins.
float strongestResistanceMultiplier(std::int32_t attack, const std::vector<std::int32_t>& list);
std::int32_t strongestResistanceBonus(std::int32_t attack, const std::vector<std::int32_t>& list);

}  // namespace vantor
