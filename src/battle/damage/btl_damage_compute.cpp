// The numbers of a hit: the hit check, the rates, the rolls, the attribute factor, the attack
// damage and what a hit leaves behind.
#include <algorithm>

#include "app/memory/random.h"
#include "battle/chara/btl_chara.h"
#include "battle/damage/btl_damage.h"
#include "battle/damage/btl_damage_mgr.h"
#include "data/kinds/attack_attributes.h"
#include "data/kinds/effect_kind_table.h"

void BtlDamageMgr::setupSkillValues(BtlChara* attacker, BtlChara* /*target*/,
                                    BtlHitRecord& record) {
    record.accuracy = 100;
    record.attackerAttack = attacker != nullptr ? attacker->getParam(BtlChara::kAttack) : 0;
}

std::int32_t BtlDamageMgr::checkHit(BtlChara*, BtlChara*, BtlHitRecord&) { return 0; }

void BtlDamageMgr::computeRates(BtlChara*, BtlChara*, BtlHitRecord&, float share) {
    for (ItemEffectEntry& entry : entries) {
        entry.curMin = entry.min;
        entry.curMax = entry.max;
        entry.curMin2 = entry.min2;
        entry.curMax2 = entry.max2;
        entry.rate = vantor::getEffectKindFlag(entry.action, 0) ? 1.0f : share;
    }
}

void BtlDamageMgr::rollValues(const ItemEffectEntry& entry, std::int32_t& main,
                              std::int32_t& sec) const {
    main = vantor::randomIntRange(entry.curMin, entry.curMax);
    sec = vantor::randomIntRange(entry.curMin2, entry.curMax2);
}

float BtlDamageMgr::attributeFactor(std::int32_t attack, const std::vector<std::int32_t>& defence) {
    return vantor::strongestResistanceMultiplier(attack, defence);
}

void BtlDamageMgr::attackDamage(BtlEntryContext& ctx) {
    const std::int32_t amount = static_cast<std::int32_t>(static_cast<float>(ctx.main) *
                                                          ctx.entry->rate);
    BtlDamageHp damage(this, ctx.attacker, ctx.target, amount, work.voiceRow,
                       ctx.entry->attribute, ctx.lastHit);
    damage.run();
    work.damageRan = true;
}

void BtlDamageMgr::afterTarget(BtlChara*, BtlChara* target, BtlHitRecord&) {
    const bool wasAlive = work.aliveBefore;
    target->updateAliveFlag();
    if (wasAlive && !target->alive()) target->die(true);
}

bool BtlDamageMgr::decideCritical(BtlChara&, BtlChara&, std::int32_t, std::int32_t) {
    return false;
}
