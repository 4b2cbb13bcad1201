// The least party member and monster, the effect characters and the launched weapons.
#include "battle/chara/btl_chara_kinds.h"

#include <numbers>

#include "battle/btl_context.h"

BtlCharaParty::BtlCharaParty(BtlContext* battle, std::int32_t member) : BtlChara(battle) {
    kindId = member;
    stateFlags[kBtlFlagCombatant] = 1;
}
void BtlCharaParty::setupFromData() {}
void BtlCharaParty::execFrontAction() { BtlChara::execFrontAction(); }
std::int32_t BtlCharaParty::getSkillId(std::int32_t) const { return -1; }
std::int32_t BtlCharaParty::getSkillCount() const { return 0; }
std::int32_t BtlCharaParty::findSkillColumn(std::int32_t) const { return -1; }
bool BtlCharaParty::placeInScene() { return BtlChara::placeInScene(); }

BtlCharaMonster::BtlCharaMonster(BtlContext* battle, std::int32_t monsterRow)
    : BtlChara(battle), decision(monsterRow) {
    kindId = monsterRow;
    stateFlags[kBtlFlagCombatant] = 1;
}
void BtlCharaMonster::setupFromData() {}
std::int32_t BtlCharaMonster::getSkillId(std::int32_t) const { return -1; }
std::int32_t BtlCharaMonster::getSkillCount() const { return 0; }
std::int32_t BtlCharaMonster::findSkillColumn(std::int32_t) const { return -1; }
std::int32_t BtlCharaMonster::getRace() const { return -1; }
bool BtlCharaMonster::isStrong() const { return false; }
bool BtlCharaMonster::placeInScene() { return BtlChara::placeInScene(); }

BtlCharaEffect::BtlCharaEffect(BtlContext* battle, std::int32_t charaNo) : BtlChara(battle) {
    kindId = charaNo;
}

BtlCharaRefractionEffect::BtlCharaRefractionEffect(BtlContext* battle, std::int32_t source)
    : BtlChara(battle), source(source) {}

BtlCharaRemoteWeapon::BtlCharaRemoteWeapon(BtlContext* battle, std::int32_t charaNo,
                                           const BtlHitRecord& launcher)
    : BtlChara(battle) {
    kindId = charaNo;
    hitRecord = launcher;
}
