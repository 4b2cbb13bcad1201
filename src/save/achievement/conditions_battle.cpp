// The battle conditions.
#include "save/achievement/conditions_battle.h"

#include <vector>

#include "data/party/party_member.h"
#include "save/achievement/conditions_common.h"
#include "save/state/event_state.h"
#include "save/state/party_accessors.h"

namespace {
constexpr std::int32_t kBattleWon = 0;
constexpr std::int32_t kBattleLost = 2;
constexpr std::int32_t kBattleEscaped = 3;
constexpr std::int32_t kBattleLevelCap = 99;
}  // namespace

std::int32_t playerCharacterLevel() {
    // Looked up afresh on each call, so a level change shows at once without any event.
    const vantor::PartyMember* member = getPartyDataByChara(getPlayerCharaId());
    return member != nullptr ? member->level : 0;
}

bool ACBattleMonsterKillCount::onEvent(const AchievementEvent& event) {
    // A defeat event carries the monster in i1 and its race in i2. A Prm1 of -1 matches every
    // monster.
    return countIfKey(event.i1(), params()[0], 1);
}

bool ACBattleRaceKillCount::onEvent(const AchievementEvent& event) {
    return countIfKey(event.i2(), params()[0], 1);
}

bool ACBattleMonsterKillKind::onEvent(const AchievementEvent& event) {
    // A repeated defeat of the same monster adds nothing: with Prm 40, 41, 42, defeating 40, 41
    // and 40 again gives 2 of 3.
    return matchKey(event.i1());
}

bool ACBattleRaceKillKind::onEvent(const AchievementEvent& event) { return matchKey(event.i2()); }

bool ACBattleWinCount::onEvent(const AchievementEvent& event) {
    return countIfKey(event.i1(), kBattleWon, 1);
}

bool ACBattleLoseCount::onEvent(const AchievementEvent& event) {
    return countIfKey(event.i1(), kBattleLost, 1);
}

bool ACBattleEscapeCount::onEvent(const AchievementEvent& event) {
    return countIfKey(event.i1(), kBattleEscaped, 1);
}

bool ACBattlePinchCount::onEvent(const AchievementEvent& event) {
    // The battle result in i1 is not looked at, so a loss or an escape in a pinch counts as well
    // as a win.
    if (event.i2() == 0) return false;
    // The amount comes first, then the work index: one more in work0.
    addWork(1, 0);
    return true;
}

bool ACBattleWinTargetEncount::onEvent(const AchievementEvent& event) {
    // The result needs its own test, since countIfKey below checks only the encounter.
    if (event.i1() != kBattleWon) return false;
    return countIfKey(event.i3(), params()[0], 1);
}

void ACBattleGEMasterAdvLv::progress(std::int32_t& current, std::int32_t& maximum) const {
    current = playerCharacterLevel();
    maximum = params()[0];
}

void ACBattleGEPartyAdvLv::progress(std::int32_t& current, std::int32_t& maximum) const {
    std::vector<vantor::PartyMember*> members;
    collectActivePartyMembers(members);
    std::int64_t sum = 0;
    std::int64_t count = 0;
    for (const vantor::PartyMember* member : members) {
        // A null entry is left out of the divisor too, so it does not pull the average down.
        if (member == nullptr) continue;
        sum += member->level;
        ++count;
    }
    // The count test avoids a division by zero when no member is in the party.
    current = count > 0 ? static_cast<std::int32_t>(sum / count) : 0;
    maximum = params()[0];
}

void ACBattleUPMasterAdvLv::progress(std::int32_t& current, std::int32_t& maximum) const {
    // Taken from work0 and not from the live level, so a level gained shows only after an event
    // has updated the work.
    current = getWork(0);
    // From base 40 with Prm1 10 the goal is 50; from base 95 it is 99 instead of 105.
    maximum = achievement_conditions::cappedGoal(baseValue(), params()[0], kBattleLevelCap);
}

std::int32_t ACBattleUPMasterAdvLv::currentValue() const { return playerCharacterLevel(); }

bool ACBattleUseSkillCount::onEvent(const AchievementEvent& event) {
    return countIfKey(event.i1(), params()[0], 1);
}

bool ACBattleMaxDamage::onEvent(const AchievementEvent& event) {
    // The bound is inclusive: with Prm1 500, a hit of 499 is ignored and one of 500 counts.
    if (event.i1() < params()[0]) return false;
    addWork(1, 0);
    return true;
}

bool ACBattleDamageTotalCount::onEvent(const AchievementEvent& event) {
    // i2 tells the side: 0 for damage the party deals, 1 for damage it takes. The two total
    // conditions each skip the other's hits.
    if (event.i2() != 0) return false;
    // The sum stops at the int maximum instead of wrapping to a negative total.
    achievement_conditions::addToWork0(*this, event.i1());
    return true;
}

bool ACBattleDamagePartyTotalCount::onEvent(const AchievementEvent& event) {
    if (event.i2() != 1) return false;
    achievement_conditions::addToWork0(*this, event.i1());
    return true;
}
