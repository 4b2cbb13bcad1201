// The bonus group: skill level, gathering-time bonus and pending bonus experience.
#include "save/state/bonus_state.h"

#include <cstring>

#include "save/state/event_state.h"
#include "save/state/user_data_party.h"

namespace {
// Holds the bonus group in one zero-initialised block that the accessors share. Two related values
// live elsewhere: the done-today marker in the event progress and the reward values in the party
// values.
BonusBlock g_bonus{};
}  // namespace

BonusBlock& userDataBonus() { return g_bonus; }

void addBattleExpBonus(std::int32_t v) {
    // Adding as unsigned makes an overflow wrap instead of being undefined: 2147483647 plus 1
    // becomes -2147483648.
    g_bonus.battleExpBonus = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(g_bonus.battleExpBonus) + static_cast<std::uint32_t>(v));
}

void addMixExpBonus(std::int32_t v) {
    g_bonus.mixExpBonus = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(g_bonus.mixExpBonus) + static_cast<std::uint32_t>(v));
}

std::int32_t getBattleExpBonus() { return g_bonus.battleExpBonus; }

std::int32_t getMixExpBonus() { return g_bonus.mixExpBonus; }

void setBattleExpBonus(std::int32_t v) { g_bonus.battleExpBonus = v; }

void setMixExpBonus(std::int32_t v) { g_bonus.mixExpBonus = v; }

std::int32_t getBonusByte(std::int32_t i) {
    if (i == 0) return g_bonus.bonusSkill;
    if (i == 1) return eventProgress().isDoneToday;
    return 0;
}

void raiseBonusSkill(std::int32_t i) {
    // The check comes before the increment, so level 3 rises to 4 and 4 stays.
    if (i == 0 && g_bonus.bonusSkill < kBonusSkillMax) ++g_bonus.bonusSkill;
}

void resetBonus() {
    std::memset(&g_bonus, 0, sizeof g_bonus);
    // The reward values are outside the block cleared above and need their own clear.
    std::memset(userDataPartyValues().bonus, 0, sizeof userDataPartyValues().bonus);
}
