// The applications and their protocol.
#include "battle/damage/btl_damage.h"

#include <algorithm>

#include "battle/chara/btl_chara.h"
#include "battle/damage/btl_damage_mgr.h"

void BtlDamage::run() {
    if (beforeFlag) before();
    apply();
    if (showFlag) show();
    if (reactFlag) react();
}

BtlDamageHp::BtlDamageHp(BtlDamageMgr* manager, BtlChara* attacker, BtlChara* target,
                         std::int32_t amount, std::int32_t voiceRow, std::int32_t element,
                         bool lastHit)
    : BtlDamage(manager), attacker(attacker), target(target), amount(amount),
      voiceRow(voiceRow), element(element), lastHit(lastHit) {
    if (target->marks.guardPercent > 0)
        this->amount = static_cast<std::int32_t>(
            std::int64_t{100 - target->marks.guardPercent} * this->amount / 100);
    this->amount = std::max(1, this->amount);
    if (target->marks.counterPercent > 0) target->marks.storedDamage += this->amount;
}

void BtlDamageHp::show() {}
void BtlDamageHp::react() {}
void BtlDamageHp::apply() { target->takeHpDamage(amount, true, voiceRow); }
void BtlDamageMp::show() {}
void BtlDamageMp::apply() { target->loseMp(amount); }
void BtlDamageHpPoison::apply() {
    amount = std::min(amount, target->getParam(BtlChara::kHp) - 1);
    target->takeHpDamage(amount, false, -1);
}
void BtlDamageMpPoison::apply() { target->loseMp(amount); }

BtlDamageRecovery::BtlDamageRecovery(BtlDamageMgr* manager, BtlChara* target, std::int32_t amount)
    : BtlDamage(manager), target(target), amount(std::max(1, amount)) {}
BtlDamageRecoveryHp::BtlDamageRecoveryHp(BtlDamageMgr* manager, BtlChara* target,
                                         std::int32_t amount)
    : BtlDamageRecovery(manager, target, amount) {}
void BtlDamageRecoveryHp::show() {}
void BtlDamageRecoveryHp::apply() { if (amount != 0) target->healHp(amount); }
BtlDamageRecoveryHpWithEff::BtlDamageRecoveryHpWithEff(BtlDamageMgr* manager, BtlChara* target,
                                                       std::int32_t amount)
    : BtlDamageRecoveryHp(manager, target, amount) {}
void BtlDamageRecoveryMp::show() {}
void BtlDamageRecoveryMp::apply() { target->addMp(amount); }

BtlDamageRevive::BtlDamageRevive(BtlDamageMgr* manager, BtlChara* target, std::int32_t percent)
    : BtlDamage(manager), target(target),
      amount(static_cast<std::int32_t>(std::int64_t{percent} * target->getParam(BtlChara::kMaxHp) /
                                       100)) {}
void BtlDamageRevive::show() {}
void BtlDamageRevive::apply() {}
BtlDamageReviveSickness::BtlDamageReviveSickness(BtlDamageMgr* manager, BtlChara* attacker,
                                                 BtlChara* target, std::int32_t percent,
                                                 std::int32_t sickness)
    : BtlDamageRevive(manager, target, percent), attacker(attacker), sickness(sickness) {}
void BtlDamageReviveSickness::apply() {}

BtlDamageBuff::BtlDamageBuff(BtlDamageMgr* manager, BtlChara* attacker, BtlChara* target,
                             std::int32_t kind, std::int32_t amount, std::int32_t value2,
                             std::int32_t source)
    : BtlDamage(manager), attacker(attacker), target(target), buffType(buffStatusOfKind(kind)),
      amount(amount), value2(value2), source(source) {}
void BtlDamageBuff::show() {}
void BtlDamageBuff::apply() {}

BtlDamageStatus::BtlDamageStatus(BtlDamageMgr* manager, BtlChara* attacker, BtlChara* target,
                                 std::int32_t, std::int32_t, std::int32_t)
    : BtlDamage(manager), attacker(attacker), target(target) {}
void BtlDamageStatus::show() {}
void BtlDamageStatus::apply() {}

BtlDamageCure::BtlDamageCure(BtlDamageMgr* manager, BtlChara* target, std::int32_t cureKind,
                             std::int32_t count)
    : BtlDamage(manager), target(target), cureKind(cureKind), count(count) {}
void BtlDamageCure::apply() {}

BtlDamageDrainParam::BtlDamageDrainParam(BtlDamageMgr* manager, BtlChara* attacker,
                                         BtlChara* target, std::int32_t kind, std::int32_t)
    : BtlDamage(manager), attacker(attacker), target(target), kind(kind) {}
void BtlDamageDrainParam::show() {}
void BtlDamageDrainParam::apply() {}

BtlDamageDeath::BtlDamageDeath(BtlDamageMgr* manager, BtlChara* target, std::int32_t, bool sure)
    : BtlDamage(manager), target(target), dies(sure) {}
void BtlDamageDeath::show() {}
void BtlDamageDeath::apply() {}

void BtlDamageEscape::show() {}
void BtlDamageEscape::apply() {}

BtlDamageCall::BtlDamageCall(BtlDamageMgr* manager, std::int32_t summonKind, std::int32_t summonId,
                             BtlCharaMgr* charas, BtlTimeline* timeline, BtlChara* caller)
    : BtlDamage(manager), summonKind(summonKind), summonId(summonId), charas(charas),
      timeline(timeline), caller(caller) {}
void BtlDamageCall::show() {}
void BtlDamageCall::apply() {}

void BtlDamageModeShift::show() {}
void BtlDamageModeShift::apply() {}
void BtlDamagePresentGift::apply() {}
void BtlDamageAssistGuard::apply() {}
void BtlDamageAssistCounter::apply() {}
