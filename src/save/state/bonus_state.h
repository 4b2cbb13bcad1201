// The user data's bonus group besides the reward values (kept with the party values): the bonus
// skill level, the gathering-time bonus and the pending bonus experience of battle and
// synthesis. Game thread only.
#pragma once

#include <cstdint>

constexpr std::int32_t kBonusSkillMax = 4;
constexpr std::int32_t kCollectTimeBonuses = 25;

struct BonusBlock {
    std::uint8_t bonusSkill;
    std::uint8_t collectTimeBonus[kCollectTimeBonuses];
    std::int32_t battleExpBonus;
    std::int32_t mixExpBonus;  // added to the next synthesis result
};

BonusBlock& userDataBonus();

// Pending bonus experience: added without limit.
void addBattleExpBonus(std::int32_t v);
void addMixExpBonus(std::int32_t v);
std::int32_t getBattleExpBonus();
std::int32_t getMixExpBonus();
void setBattleExpBonus(std::int32_t v);
void setMixExpBonus(std::int32_t v);
// 0: the bonus skill level; 1: the events' done-today marker; 0 for anything else.
std::int32_t getBonusByte(std::int32_t i);
// 0: the bonus skill level rises by one up to 4; nothing for anything else.
void raiseBonusSkill(std::int32_t i);
// New game: skill, reward values, gathering-time bonus and both pending values 0.
void resetBonus();
