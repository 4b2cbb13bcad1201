// The least party member and monster with their guts, life points and death and revival
// additions, the effect characters and the launched weapons.
#include "battle/chara/btl_chara_kinds.h"

#include "battle/btl_globals.h"

#include <algorithm>

#include "app/memory/random.h"
#include "battle/btl_context.h"
#include "battle/chara/btl_chara_mgr.h"
#include "data/party/monster_data.h"
#include "data/party/party_member.h"
#include "data/party/party_services.h"
#include "event/services/event_area_services.h"
#include "save/achievement/achievement_manager.h"
#include "save/state/user_data_knowledge.h"

namespace btl_chara_kinds_detail {

// Upper bound for each base value setupFromData() copies: a record value of 1200 enters the battle
// as 999.
constexpr std::int32_t kPartyCap = 999;
// The record's parameter of its stun gauge (final stat 8).
constexpr std::int32_t kRecordStun = 81;

// The guts rule.
constexpr std::int32_t ACT_ADD_ALWAYS_GUTS = 215;
// Having this status makes the guts certain, and tryGuts() removes it in return.
constexpr std::int32_t kStatusGuts = 4;
// Limits only the sum of parameter and act; the guarantees are applied after it and still reach
// 100.
constexpr std::int32_t kGutsCap = 75;
// A defeated monster's knowledge level.
constexpr std::int32_t kDefeatedKnowledge = 10;

// The party member of the player character; null when it is not in the battle.
BtlChara* playerCharacter(const BtlCharaMgr* charas) {
    if (charas == nullptr) return nullptr;
    const std::int32_t player = vantor::partySaveServices().playerCharaId();
    for (std::size_t i = 0; i < charas->count(); ++i) {
        BtlChara* chara = charas->at(i);
        // The kind has to be checked too, because kindId holds a member for party characters but a
        // monster row for monsters, and the two can be the same number.
        if (chara->getKind() == kBtlCharaParty && chara->kindId == player) return chara;
    }
    return nullptr;
}

}  // namespace btl_chara_kinds_detail

// ---- Party member ---------------------------------------------------------------------------

BtlCharaParty::BtlCharaParty(BtlContext* battle, std::int32_t member) : BtlChara(battle) {
    kindId = member;
    stateFlags[kBtlFlagCombatant] = 1;
}

void BtlCharaParty::setupFromData() {
    // Provisional: the record's values as they stand, without its recalculation.
    const vantor::PartyMember* record = vantor::partySaveServices().partyData(kindId);
    // Without a record the character keeps the parameters it was constructed with.
    if (record == nullptr) return;
    const auto base = [this](std::int32_t index, std::int32_t value) {
        setBaseParam(index, std::min(value, btl_chara_kinds_detail::kPartyCap));
    };
    base(kLevel, record->level);
    base(kHp, record->params[0]);
    base(kMp, record->params[1]);
    base(kLp, record->params[2]);
    base(kStun, record->params[btl_chara_kinds_detail::kRecordStun]);
    // Entries 5..39 from the record's final block: maxima, attack, defence, speed, the damage
    // range and the rest.
    for (std::int32_t j = kMaxHp; j < kBase; ++j)
        base(j, record->params[vantor::partyFinalParam(0) - kMaxHp + j]);
    // At least 1, so a member whose record stands at 0 hit points does not enter the battle
    // already fallen.
    setParam(kHp, std::max(1, getBaseParam(kHp)));
    setParam(kMp, getBaseParam(kMp));
    setParam(kLp, getBaseParam(kLp));
    setParam(kStun, getBaseParam(kStun));
    recalcParams();
}

void BtlCharaParty::execFrontAction() {
    // The base makes this check as well, but the wait time is asked for before the base is
    // reached.
    if (frontAction() == nullptr) return;
    // The action settles its wait before it starts.
    static_cast<void>(frontActionWaitTime());
    BtlChara::execFrontAction();
}

// These three answer as a character without skills, whichever index is asked for: no id, a count
// of 0 and no column.
std::int32_t BtlCharaParty::getSkillId(std::int32_t) const { return -1; }
std::int32_t BtlCharaParty::getSkillCount() const { return 0; }
std::int32_t BtlCharaParty::findSkillColumn(std::int32_t) const { return -1; }

// Summed in 64 bits so a large amount cannot overflow before it is limited: 95 + 100 with a
// maximum of 100 gives 100. The maximum is raised to at least 0 because a clamp with its bounds
// reversed is undefined. The recalculation then lets the dependent statuses follow.
void BtlCharaParty::addLp(std::int32_t amount) {
    const std::int64_t lp = std::int64_t{getParam(kLp)} + amount;
    setParam(kLp, static_cast<std::int32_t>(
                      std::clamp<std::int64_t>(lp, 0, std::max(getParam(kMaxLp), 0))));
    recalcParams();
}

// Works only at 0 hit points and once per use of the flag. A success leaves 1 hit point; a failed
// roll changes neither hit points nor flag.
bool BtlCharaParty::tryGuts() {
    namespace d = btl_chara_kinds_detail;
    if (getParam(kHp) > 0 || stateFlags[kBtlFlagGutsUsed]) return false;
    std::int64_t a = getParam(kGuts);
    if (hasAct(d::ACT_ADD_ALWAYS_GUTS)) a += actValue(d::ACT_ADD_ALWAYS_GUTS, 0);
    // 30 from the parameter and 20 from the act roll at 50; a sum of 200 rolls at 75.
    std::int32_t c = static_cast<std::int32_t>(std::min<std::int64_t>(a, d::kGutsCap));
    if (hasStatusKind(d::kStatusGuts)) {
        // The status is used up from the character's own list first, and from the field only when
        // nothing was removed there.
        if (!removeStatus(d::kStatusGuts)) removeFieldStatus(d::kStatusGuts);
        c = 100;
    }
    // Must stay below the cap, or a guaranteed survival would roll at 75.
    if (counters[kBtlCountGutsOverride] > 0 || counters[kBtlCountGutsOverride2] > 0) c = 100;
    if (!vantor::chancePercent(c)) return false;
    stateFlags[kBtlFlagGutsUsed] = 1;
    setParam(kHp, 1);
    return true;
}

// Told before the base runs, so the battle hears of a party death even when a faded one ends
// without a further notice.
void BtlCharaParty::die(bool fade) {
    m_battle->onPartyDeath(*this);
    BtlChara::die(fade);
}

void BtlCharaParty::revive() {
    m_battle->onPartyRevive(*this);
    BtlChara::revive();
}

// The base may need several calls before it is ready. The flag makes the move home happen on the
// first ready call only, so later calls do not pull the character back.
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
    // The name is set before the variant check, so a monster without level data still has one; a
    // null name becomes an empty string.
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
    // The constructor knew only the monster row; the decision is loaded again now that the level
    // row is settled.
    decision.reload(kindId, dataRow);
    // The current values are set on top of the base ones, so the monster starts with full hit
    // points and a full stun gauge.
    setParam(kHp, hp);
    setParam(kStun, stun);
    recalcParams();
}

void BtlCharaMonster::die(bool fade) {
    namespace d = btl_chara_kinds_detail;
    // A monster flagged as gone counts as having left, not as defeated, so it skips all the
    // bookkeeping and gets only the common death.
    if (!stateFlags[kBtlFlagGone]) {
        BtlContext& battle = *m_battle;
        setMonsterKnowledge(kindId, d::kDefeatedKnowledge, true);
        eventQuestServices().countDefeatedMonster(eventFieldServices().currentFieldMapId(), kindId);
        AchievementEvent event;
        // The last argument is 1 for a special encounter and 0 otherwise; the race is whatever
        // getRace() answers, -1 for this class.
        event.setMonsterDefeated(kindId, getRace(), battle.values().specialEncounter ? 1 : 0);
        AchievementManager::instance().dispatchEvent(event);
        if (BtlTreasure* treasure = battle.parts().treasure)
            treasure->recordDefeat(this, d::playerCharacter(manager()));
        ++battleMonstersFelled;
    }
    BtlChara::die(fade);
}

std::int32_t BtlCharaMonster::getSkillId(std::int32_t) const { return -1; }
std::int32_t BtlCharaMonster::getSkillCount() const { return 0; }
std::int32_t BtlCharaMonster::findSkillColumn(std::int32_t) const { return -1; }
// -1 stands for no race, and the achievement event above receives it unchanged.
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
    // Unlike the party member and the monster, the auxiliary kinds do not set the combatant flag
    // in their constructors.
    kindId = charaNo;
}

BtlCharaRefractionEffect::BtlCharaRefractionEffect(BtlContext* battle, std::int32_t source)
    : BtlChara(battle), source(source) {
    kindId = source;
}

// The needed fields are copied from the launcher's record, so hits of the weapon are counted on
// its own record and leave the launcher's count alone.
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
    // With perTarget 1, a full share works out as 1 / 1 = 1.0 in hit(), and that single hit
    // already completes the series.
    hitRecord.hitsDeclared = 1;
}
