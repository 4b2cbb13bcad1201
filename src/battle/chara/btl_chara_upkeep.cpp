// A battle character's hit points, magic points, stun gauge and turn upkeep, the revival test and
// the reactions to a cured status. The changes the rules cause themselves go through the damage
// layer's applications, so that their numbers show like those of any hit.
#include <algorithm>
#include <cstdint>

#include "app/memory/random.h"
#include "battle/btl_context.h"
#include "battle/btl_field_act_mgr.h"
#include "battle/btl_least_parts.h"
#include "battle/btl_timeline.h"
#include "battle/chara/btl_chara.h"
#include "battle/chara/btl_chara_mgr.h"
#include "battle/damage/btl_damage.h"
#include "battle/damage/btl_damage_mgr.h"
#include "battle/hud/btl_hud_damage.h"
#include "battle/hud/btl_hud_mgr.h"
#include "sound/calls/sound_calls.h"

namespace cupk {
namespace {

// Applies gains and losses to a character's hit points, magic points and stun gauge, and runs its
// turn start. takeHpDamage, loseMp, healHp, addMp and damageStunGauge write the clamped parameters
// directly, while the upkeep, the revival and the cure reactions build damage-layer applications
// on the character and run them at once. startTurn sets the order: the statuses tick, tryRevive
// gets its chance, and a character then alive goes through hpUpkeep, mpUpkeep, the sleep cure, the
// stun gauge and poison. The HUD, the timeline and the field acts may be null, and the rules then
// run without them.
constexpr std::int32_t ACT_AUTO_HP_TURN = 126;
constexpr std::int32_t ACT_PASSIVE_AUTOCURE_REVIVE = 130;
constexpr std::int32_t ACT_EQUIP_HPTOMP_MPTOHP = 183;
constexpr std::int32_t ACT_PASSIVE_REVERSE_DAMAGE = 187;
constexpr std::int32_t ACT_EQUIP_HEALING_ACTION = 236;
constexpr std::int32_t ACT_REACTIVE_CUREHEAL = 283;
constexpr std::int32_t ACT_REACTIVE_CUREPLUS = 284;
constexpr std::int32_t ACT_AUTO_MP_TURN = 289;
constexpr std::int32_t ACT_PLUS_ATK = 55;
constexpr std::int32_t ACT_PLUS_DEF = 56;
constexpr std::int32_t ACT_PLUS_SPD = 57;
constexpr std::int32_t ACT_CURE_SLEEP = 43;
constexpr std::int32_t ACT_AUTOCURE_BAD_STATUS = 212;

constexpr std::int32_t kStatusAutoRevive = 1;
constexpr std::int32_t kStatusHpTurn = 2;
constexpr std::int32_t kStatusHpByMp = 9;
constexpr std::int32_t kStatusAutoCure = 10;
constexpr std::int32_t kStatusPoison = 18;
constexpr std::int32_t kStatusHpLoss = 81;
constexpr std::int32_t kStatusHpLossDifferential = 82;
constexpr std::int32_t kStatusAccumulateDamage = 105;
constexpr std::int32_t kStatusAccumulateHeal = 107;
constexpr std::int32_t kStatusNoRevive = 110;
constexpr std::int32_t kStatusNoHeal = 111;
constexpr std::int32_t kStatusHealAbsorb = 115;

constexpr std::int32_t kHitSoundFirst = 120;
constexpr std::int32_t kHitSoundCount = 4;
constexpr std::int32_t kTagDelayed = 58;
constexpr std::int32_t kTagStunned = 73;
// Written to stunTimer when the gauge empties; recoverStunGauge sets the timer back to 0 with the
// refill.
constexpr std::int32_t kStunTimerStunned = 100;

// Products may leave 32 bits: formed in 64 and wrapped back.
std::int32_t wrap(std::int64_t v) { return static_cast<std::int32_t>(v); }
// Integer division drops the fraction toward zero: 25 % of 40 is 10, and 50 % of 1 is 0.
std::int32_t percentOf(std::int32_t a, std::int32_t b) { return wrap(std::int64_t{a} * b / 100); }
// std::clamp needs its lower bound to be no greater than its upper one, so a negative maximum
// counts as 0 and the result is then 0.
std::int32_t clampTo(std::int64_t v, std::int32_t high) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, 0, std::max(high, 0)));
}
// The divisor is at least 1, so a maximum of 0 causes no division by zero.
float ratioOf(std::int32_t value, std::int32_t maximum) {
    return static_cast<float>(value) / static_cast<float>(std::max(maximum, 1));
}

BtlHudDamage* hudOf(const BtlChara& chara) {
    BtlHudMgr* hud = chara.battle()->parts().hud;
    return hud != nullptr ? hud->damage() : nullptr;
}
void showNumber(BtlChara& chara, std::int32_t value, std::int32_t type) {
    if (BtlHudDamage* hud = hudOf(chara)) hud->showNumber(value, type, &chara);
}
void showGauge(const BtlChara& chara, float ratio) {
    if (BtlTimeline* timeline = chara.battle()->parts().timeline)
        timeline->setBreakRatio(&chara, ratio);
}
std::int32_t actOr0(const BtlChara& chara, std::int32_t act) {
    return chara.hasAct(act) ? chara.actValue(act, 0) : 0;
}

// The character's own applications, built on itself and run at once; its critical mark goes
// before each.
BtlDamageMgr* prepare(BtlChara& chara) {
    // The argument is evaluated before the application is constructed, so a mark left by an
    // earlier hit is already cleared when the application starts.
    chara.stateFlags[kBtlFlagCritical] = 0;
    return chara.battle()->parts().damage;
}
void loseHp(BtlChara& chara, std::int32_t amount) {
    BtlDamageHpPoison damage(prepare(chara), &chara, &chara, amount, -1, -1, true);
    damage.run();
}
void recoverHp(BtlChara& chara, std::int32_t amount) {
    BtlDamageRecoveryHp damage(prepare(chara), &chara, amount);
    damage.run();
}
void loseMpBy(BtlChara& chara, std::int32_t amount) {
    BtlDamageMpPoison damage(prepare(chara), &chara, &chara, amount, -1, -1, true);
    damage.run();
}
void recoverMp(BtlChara& chara, std::int32_t amount) {
    BtlDamageRecoveryMp damage(prepare(chara), &chara, amount);
    damage.run();
}

}  // namespace
}  // namespace cupk

// Diverts the reverse-damage share first, then plays the sound, writes the hit points and last
// runs the reactions to the loss. It leaves kBtlFlagAlive as it is, even when the points reach 0.
void BtlChara::takeHpDamage(std::int32_t damage, bool flinch, std::int32_t soundRow) {
    BtlContext& battle = *m_battle;
    if (hasAct(cupk::ACT_PASSIVE_REVERSE_DAMAGE)) {
        // With 25 % and a hit of 40 the share is 10, which leaves 30 for the hit points. Value 1
        // of the act chooses where the share goes.
        const std::int32_t share =
            cupk::percentOf(actValue(cupk::ACT_PASSIVE_REVERSE_DAMAGE, 0), damage);
        switch (actValue(cupk::ACT_PASSIVE_REVERSE_DAMAGE, 1)) {
            case 0:
                loseMp(share);
                cupk::showNumber(*this, share, kBtlNumberMpDamage);
                break;
            case 1:
                if (BtlTimeline* timeline = battle.parts().timeline)
                    timeline->delayChara(this, share, true);
                if (BtlDamageMgr* manager = battle.parts().damage)
                    manager->notify(cupk::kTagDelayed, this);
                break;
            case 2:
                damageStunGauge(share);
                break;
            default:
                break;
        }
        // A share above the hit cancels it without healing: 150 % of 40 diverts 60 and leaves 0,
        // not -20.
        damage = cupk::wrap(std::max<std::int64_t>(0, std::int64_t{damage} - share));
    }
    // Read only after the switch, because loseMp can heal hit points through act 183 and an
    // earlier reading would overwrite that heal.
    std::int64_t hp = std::int64_t{getParam(kHp)} - damage;
    // A hit with its own sound leaves the hitSound flag untouched. Without one, the first hit sets
    // the flag and picks one of 120 to 123, and later ones stay silent until the flag is cleared.
    if (soundRow >= 0) {
        playSe(soundRow);
    } else if (!battle.values().hitSound) {
        battle.values().hitSound = true;
        playSe(cupk::kHitSoundFirst + vantor::randomInt(cupk::kHitSoundCount));
    }
    hp = std::max<std::int64_t>(hp, 0);
    setParam(kHp, cupk::wrap(hp));
    // A hit diverted completely and a hit that knocks the character out both end here, with no
    // flinch and no magic gain.
    if (damage <= 0 || hp <= 0) return;
    // The ratio uses the damage left after the share: 50 of a maximum of 200 gives 0.25. The last
    // argument tells whether the stun gauge is empty.
    if (getKind() == kBtlCharaParty && flinch)
        battle.onFlinch(*this, cupk::ratioOf(damage, getParam(kMaxHp)), getParam(kStun) <= 0);
    if (hasAct(cupk::ACT_EQUIP_HPTOMP_MPTOHP)) {
        const std::int32_t gain =
            cupk::percentOf(actValue(cupk::ACT_EQUIP_HPTOMP_MPTOHP, 0), damage);
        if (gain != 0) {
            setParam(kMp, cupk::clampTo(std::int64_t{getParam(kMp)} + gain, getParam(kMaxMp)));
            cupk::showNumber(*this, gain, kBtlNumberMpHeal);
        }
    }
}

// The gain in hit points follows the amount asked for, not the points really lost: at 50 %, a loss
// of 100 with 74 magic points left still heals 50. It goes through healHp, which gives no magic
// back, so the two exchanges of act 183 cannot feed each other.
void BtlChara::loseMp(std::int32_t amount) {
    setParam(kMp, cupk::clampTo(std::int64_t{getParam(kMp)} - amount, getParam(kMaxMp)));
    if (amount == 0 || !hasAct(cupk::ACT_EQUIP_HPTOMP_MPTOHP)) return;
    const std::int32_t gain = cupk::percentOf(amount, actValue(cupk::ACT_EQUIP_HPTOMP_MPTOHP, 0));
    if (gain <= 0) return;
    healHp(gain);
    cupk::showNumber(*this, gain, kBtlNumberHpHeal);
}

// Status 111 blocks healing only above 0 hit points, so a fallen character can still be raised. A
// blocked heal returns before the guts mark and the field acts, leaving both unchanged.
void BtlChara::healHp(std::int32_t amount) {
    if (hasStatusKind(cupk::kStatusNoHeal) && getParam(kHp) > 0) return;
    setParam(kHp, cupk::clampTo(std::int64_t{getParam(kHp)} + amount, getParam(kMaxHp)));
    stateFlags[kBtlFlagGutsUsed] = 0;
    // The field acts are told the full amount, including what the maximum cut off.
    if (BtlFieldActMgr* fieldActs = m_battle->parts().fieldActs) fieldActs->noteHeal(amount);
}

void BtlChara::addMp(std::int32_t amount) {
    setParam(kMp, cupk::clampTo(std::int64_t{getParam(kMp)} + amount, getParam(kMaxMp)));
}

// An empty gauge takes nothing, so a stunned character is not stunned a second time before the
// refill. A negative amount refills the gauge up to its maximum.
void BtlChara::damageStunGauge(std::int32_t amount) {
    const std::int32_t gauge = getParam(kStun);
    if (gauge < 1) return;
    // Once the gauge has been emptied, further damage is halved and rounded toward zero: 41 takes
    // 20. startTurn ends this by clearing the count.
    const std::int32_t taken = counters[kBtlCountStunCount] >= 1 ? amount / 2 : amount;
    const std::int32_t maximum = getParam(kMaxStun);
    const std::int32_t left = cupk::clampTo(std::int64_t{gauge} - taken, maximum);
    setParam(kStun, left);
    cupk::showGauge(*this, cupk::ratioOf(left, maximum));
    if (left != 0) return;
    counters[kBtlCountStunCount] = cupk::wrap(std::int64_t{counters[kBtlCountStunCount]} + 1);
    setParam(kStun, 0);
    stunTimer = cupk::kStunTimerStunned;
    stateFlags[kBtlFlagDefending] = 0;
    if (BtlHudDamage* hud = cupk::hudOf(*this)) hud->showTag(cupk::kTagStunned, this);
    clearActionQueue();
    if (getKind() == kBtlCharaParty) forgetChoice();
}

// A gauge above 0 regains a part of the elapsed value: 80 + 50 * 20 / 100 = 90. An empty one is
// refilled completely whatever the elapsed value, which ends the stun.
void BtlChara::recoverStunGauge(std::int32_t elapsed) {
    const std::int32_t maximum = getParam(kMaxStun);
    const std::int32_t gauge = getParam(kStun);
    if (gauge > 0) {
        const std::int64_t regained = std::int64_t{elapsed} * getParam(kStunRecovery) / 100;
        setParam(kStun, cupk::clampTo(gauge + regained, maximum));
    } else {
        setParam(kStun, maximum);
        stunTimer = 0;
    }
    cupk::showGauge(*this, cupk::ratioOf(getParam(kStun), maximum));
}

void BtlChara::knockOut() { setParam(kHp, 0); }

// A character whose maximum is 0 or less counts as alive whatever its hit points.
void BtlChara::updateAliveFlag() {
    stateFlags[kBtlFlagAlive] = getParam(kMaxHp) <= 0 || getParam(kHp) > 0 ? 1 : 0;
}

bool BtlChara::startTurn(std::int32_t elapsed) {
    stateFlags[kBtlFlagDefending] = 0;
    // Must come before recoverStunGauge: a character that starts the turn stunned keeps its count
    // through the refill, so its stun damage stays halved until its next turn start.
    if (getParam(kStun) > 0) counters[kBtlCountStunCount] = 0;
    bool result = false;
    // The skip mark is used up by one turn start. The turn damage is still reset and the field
    // acts still get their report.
    if (stateFlags[kBtlFlagSkipUpkeep]) {
        stateFlags[kBtlFlagSkipUpkeep] = 0;
    } else {
        statuses.tick(elapsed);
        // Comes before the alive test, so a character revived here goes through its upkeep in the
        // same turn.
        result = tryRevive();
        if (alive()) {
            // The call stands left of ||, since an earlier true result would otherwise
            // short-circuit it away.
            result = hpUpkeep() || result;
            result = mpUpkeep() || result;
            statuses.cure(cupk::ACT_CURE_SLEEP, 0);
            recoverStunGauge(elapsed);
            if (hasStatusKind(cupk::kStatusPoison)) {
                // 5 % of the maximum but at least 1, then capped by the status value: with a
                // maximum of 200, a value of 4 takes 4 and a value of 50 takes 10. This loss does
                // not enter the result.
                const std::int32_t loss =
                    std::min(std::max(1, cupk::percentOf(getParam(kMaxHp), 5)),
                             statusValue(cupk::kStatusPoison));
                if (loss > 0) cupk::loseHp(*this, loss);
            }
        }
    }
    marks.turnDamage[0] = 0;
    marks.turnDamage[1] = 0;
    if (BtlFieldActMgr* fieldActs = m_battle->parts().fieldActs) fieldActs->report(this);
    return result;
}

// Adds the terms up in 64 bits and applies only their net, so opposite terms cancel and one number
// at most is shown. The result tells whether the net was nonzero, not whether the hit points
// moved.
bool BtlChara::hpUpkeep() {
    std::int64_t h = hasStatusKind(cupk::kStatusHpTurn) ? statusValue(cupk::kStatusHpTurn) : 0;
    if (hasStatusKind(cupk::kStatusHpByMp))
        h += cupk::percentOf(getParam(kMaxMp), statusValue(cupk::kStatusHpByMp));
    h += cupk::actOr0(*this, cupk::ACT_AUTO_HP_TURN) +
         cupk::actOr0(*this, cupk::ACT_EQUIP_HEALING_ACTION);
    if (hasStatusKind(cupk::kStatusHpLoss)) h -= std::max(1, statusValue(cupk::kStatusHpLoss));
    if (hasStatusKind(cupk::kStatusHpLossDifferential)) {
        std::int32_t l = cupk::percentOf(getParam(kMaxHp) - getParam(kHp),
                                         statusValue(cupk::kStatusHpLossDifferential));
        // The cap is applied after the minimum of 1 and wins over it: 10 % of 100 missing points
        // is 10, a cap of 4 makes it 4, and a cap of 0 takes nothing.
        l = std::min(std::max(l, 1), statusValue2(cupk::kStatusHpLossDifferential));
        h -= l;
    }
    if (hasStatusKind(cupk::kStatusAccumulateDamage))
        h -= statusValue(cupk::kStatusAccumulateDamage);
    if (hasStatusKind(cupk::kStatusAccumulateHeal)) h += statusValue(cupk::kStatusAccumulateHeal);
    BtlFieldActMgr* fieldActs = m_battle->parts().fieldActs;
    std::int32_t f = 0;
    if (hasStatusKind(cupk::kStatusHealAbsorb) && fieldActs != nullptr) {
        f = fieldActs->accumulatedValue();
        if (f != 0) h += cupk::percentOf(statusValue(cupk::kStatusHealAbsorb), f);
    }
    const std::int32_t net = cupk::wrap(h);
    // Negated in 64 bits, because the lowest 32-bit value has no positive counterpart.
    if (net < 0) cupk::loseHp(*this, cupk::wrap(-std::int64_t{net}));
    if (net > 0) cupk::recoverHp(*this, net);
    // A nonzero value implies that fieldActs is not null. Clearing after the change also drops
    // whatever was gathered while it ran.
    if (f != 0) fieldActs->clearAccumulated();
    return net != 0;
}

bool BtlChara::mpUpkeep() {
    const std::int32_t v = cupk::actOr0(*this, cupk::ACT_AUTO_MP_TURN);
    if (v > 0) cupk::recoverMp(*this, v);
    if (v < 0) cupk::loseMpBy(*this, cupk::wrap(-std::int64_t{v}));
    return v != 0;
}

// True means a revival or a successful automatic cure, so a caller cannot take it for a revival
// alone.
bool BtlChara::tryRevive() {
    // Both are tested because the alive flag follows the hit points only when it is updated.
    const bool down = !alive() || getParam(kHp) <= 0;
    if (down && !hasStatusKind(cupk::kStatusNoRevive)) {
        bool source = true;
        std::int32_t c = 0;
        // The act goes before the status and is not used up, so a character with both keeps status
        // 1. The status is removed even when its value is too low to revive.
        if (hasAct(cupk::ACT_PASSIVE_AUTOCURE_REVIVE)) {
            c = actValue(cupk::ACT_PASSIVE_AUTOCURE_REVIVE, 0);
        } else if (hasStatusKind(cupk::kStatusAutoRevive)) {
            c = statusValue(cupk::kStatusAutoRevive);
            statuses.remove(cupk::kStatusAutoRevive);
        } else {
            source = false;
        }
        if (source && c > 0) {
            BtlDamageRevive revival(cupk::prepare(*this), this, c);
            revival.run();
            // Set here so that startTurn finds the character alive straight after this call.
            stateFlags[kBtlFlagAlive] = 1;
            if (BtlTimeline* timeline = m_battle->parts().timeline) timeline->readmit(this);
            if (BtlCharaMgr* charas = manager()) charas->target = this;
            m_battle->onRevival(*this);
            return true;
        }
    }
    // Reached by a standing character and by a fallen one that was not revived; a revival returns
    // before it.
    if (hasStatusKind(cupk::kStatusAutoCure))
        return statuses.cure(cupk::ACT_AUTOCURE_BAD_STATUS, 0);
    return false;
}

// The two acts are independent: one heals by its value, the other runs three buffs, attack,
// defence and speed, with the same amount.
void BtlChara::runCureReactions() {
    if (hasAct(cupk::ACT_REACTIVE_CUREHEAL))
        cupk::recoverHp(*this, actValue(cupk::ACT_REACTIVE_CUREHEAL, 0));
    if (!hasAct(cupk::ACT_REACTIVE_CUREPLUS)) return;
    const std::int32_t amount = actValue(cupk::ACT_REACTIVE_CUREPLUS, 0);
    for (const std::int32_t kind : {cupk::ACT_PLUS_ATK, cupk::ACT_PLUS_DEF, cupk::ACT_PLUS_SPD}) {
        BtlDamageBuff buff(cupk::prepare(*this), this, this, kind, amount, 0, 0);
        buff.run();
    }
}
