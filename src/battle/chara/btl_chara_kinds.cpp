// The least party member and monster, the effect characters and the launched weapons.
#include "battle/chara/btl_chara_kinds.h"

#include <algorithm>

#include "battle/btl_context.h"
#include "data/party/monster_data.h"
#include "data/party/party_member.h"
#include "data/party/party_services.h"

namespace btl_chara_kinds_detail {

constexpr std::int32_t kPartyCap = 999;
// The record's parameter of its stun gauge (final stat 8).
constexpr std::int32_t kRecordStun = 81;

}  // namespace btl_chara_kinds_detail

// ---- Party member ---------------------------------------------------------------------------

BtlCharaParty::BtlCharaParty(BtlContext* battle, std::int32_t member) : BtlChara(battle) {
    kindId = member;
    stateFlags[kBtlFlagCombatant] = 1;
}

void BtlCharaParty::setupFromData() {
    // Provisional: the record's values as they stand, without its recalculation.
    const vantor::PartyMember* record = vantor::partySaveServices().partyData(kindId);
    if (record == nullptr) return;
    const auto base = [this](std::int32_t index, std::int32_t value) {
        setBaseParam(index, std::min(value, btl_chara_kinds_detail::kPartyCap));
    };
    base(kLevel, record->level);
    base(kHp, record->params[0]);
    base(kMp, record->params[1]);
    base(kLp, record->params[2]);
    base(kStun, record->params[btl_chara_kinds_detail::kRecordStun]);
    base(kMaxStun, record->params[btl_chara_kinds_detail::kRecordStun]);
    base(kMaxHp, record->params[vantor::partyFinalParam(0)]);
    base(kMaxMp, record->params[vantor::partyFinalParam(1)]);
    base(kMaxLp, record->params[vantor::partyFinalParam(2)]);
    base(kAttack, record->params[vantor::partyFinalParam(3)]);
    base(kDefence, record->params[vantor::partyFinalParam(4)]);
    base(kSpeed, record->params[vantor::partyFinalParam(5)]);
    setParam(kHp, std::max(1, getBaseParam(kHp)));
    setParam(kMp, getBaseParam(kMp));
    setParam(kLp, getBaseParam(kLp));
    setParam(kStun, getBaseParam(kStun));
    recalcParams();
}

void BtlCharaParty::execFrontAction() {
    if (frontAction() == nullptr) return;
    // The action settles its wait before it starts.
    static_cast<void>(frontActionWaitTime());
    BtlChara::execFrontAction();
}

std::int32_t BtlCharaParty::getSkillId(std::int32_t) const { return -1; }
std::int32_t BtlCharaParty::getSkillCount() const { return 0; }
std::int32_t BtlCharaParty::findSkillColumn(std::int32_t) const { return -1; }

bool BtlCharaParty::placeInScene() {
    const bool ready = BtlChara::placeInScene();
    if (ready && !m_homed) {
        m_homed = true;
        moveHome();
    }
    return ready;
}

// ---- Monster --------------------------------------------------------------------------------

BtlCharaMonster::BtlCharaMonster(BtlContext* battle, std::int32_t monsterRow)
    : BtlChara(battle), decision(monsterRow) {
    kindId = monsterRow;
    stateFlags[kBtlFlagCombatant] = 1;
}

void BtlCharaMonster::setupFromData() {
    using vantor::MonsterDataManager;
    const char* monsterName = MonsterDataManager::monsterName(kindId);
    name = monsterName != nullptr ? monsterName : "";
    // Provisional: level row 0 as it stands, without the strength and difficulty scaling.
    if (!MonsterDataManager::hasMonsterVariant(kindId, 0)) return;
    dataRow = 0;
    const std::int32_t hp = MonsterDataManager::monsterHp(kindId, dataRow);
    const std::int32_t stun = MonsterDataManager::monsterBreak(kindId, dataRow);
    setBaseParam(kLevel, MonsterDataManager::monsterStat(kindId, dataRow));
    setBaseParam(kHp, hp);
    setBaseParam(kMaxHp, hp);
    setBaseParam(kAttack, MonsterDataManager::monsterAtk(kindId, dataRow));
    setBaseParam(kDefence, MonsterDataManager::monsterDef(kindId, dataRow));
    setBaseParam(kSpeed, MonsterDataManager::monsterSpd(kindId, dataRow));
    setBaseParam(kStun, stun);
    setBaseParam(kMaxStun, stun);
    actionsPerTurn = MonsterDataManager::monsterActionCount(kindId, dataRow);
    decision.reload(kindId, dataRow);
    setParam(kHp, hp);
    setParam(kStun, stun);
    recalcParams();
}

std::int32_t BtlCharaMonster::getSkillId(std::int32_t) const { return -1; }
std::int32_t BtlCharaMonster::getSkillCount() const { return 0; }
std::int32_t BtlCharaMonster::findSkillColumn(std::int32_t) const { return -1; }
std::int32_t BtlCharaMonster::getRace() const { return -1; }
bool BtlCharaMonster::isStrong() const { return false; }

bool BtlCharaMonster::placeInScene() {
    const bool ready = BtlChara::placeInScene();
    if (ready && !m_homed) {
        m_homed = true;
        moveHome();
    }
    return ready;
}

// ---- Auxiliary kinds ------------------------------------------------------------------------

BtlCharaEffect::BtlCharaEffect(BtlContext* battle, std::int32_t charaNo) : BtlChara(battle) {
    kindId = charaNo;
}

BtlCharaRefractionEffect::BtlCharaRefractionEffect(BtlContext* battle, std::int32_t source)
    : BtlChara(battle), source(source) {
    kindId = source;
}

BtlCharaRemoteWeapon::BtlCharaRemoteWeapon(BtlContext* battle, std::int32_t charaNo,
                                           const BtlHitRecord& launcher)
    : BtlChara(battle) {
    kindId = charaNo;
    // The launcher's action, with one hit of this one's script; the rest of the record is its own.
    hitRecord.actionKind = launcher.actionKind;
    hitRecord.actionId = launcher.actionId;
    hitRecord.attackerId = launcher.attackerId;
    hitRecord.targetId = launcher.targetId;
    hitRecord.targetMode = launcher.targetMode;
    hitRecord.perTarget = launcher.perTarget;
    hitRecord.reserved = 0;
    hitRecord.hitsDeclared = 1;
}
