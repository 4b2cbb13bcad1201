// The applications and their protocol: hit-point and magic-point losses, heals and revivals.
#include "battle/damage/btl_damage.h"

#include <algorithm>

#include "battle/btl_context.h"
#include "battle/chara/btl_chara.h"
#include "battle/damage/btl_damage_math.h"
#include "battle/damage/btl_damage_mgr.h"
#include "battle/hud/btl_hud_burst.h"
#include "battle/hud/btl_hud_damage.h"
#include "battle/hud/btl_hud_message.h"
#include "battle/hud/btl_hud_mgr.h"
#include "save/achievement/achievement_manager.h"

namespace btl_damage_detail {

// The kStatus numbers go to hasStatusKind and statusValue; the ACT_ numbers go to hasAct and
// actValue or name the kind of a nested cure or status; kTagRevived is a HUD tag. The groups are
// separate number spaces, so a value is only meaningful with the call it is passed to.
constexpr std::int32_t kStatusSleep = 17;
constexpr std::int32_t kStatusCurse = 20;
constexpr std::int32_t kStatusAntiHeal = 23;
constexpr std::int32_t kStatusHealBonus = 59;
constexpr std::int32_t kStatusNoRevive = 110;
constexpr std::int32_t kStatusNoHeal = 111;
constexpr std::int32_t kStatusAvenger = 114;
constexpr std::int32_t ACT_CURE_COUNT = 51;
constexpr std::int32_t ACT_PASSIVE_BURST_POWER_UP = 162;
constexpr std::int32_t ACT_REACTIVE_HEALCURE = 285;
constexpr std::int32_t ACT_REACTIVE_HEALHEAL = 286;
constexpr std::int32_t ACT_BAD_SICKNESS = 310;
constexpr std::int32_t kTagRevived = 52;

using btl_damage_math::mulDiv;
using btl_damage_math::wrapAdd;

// A null manager gives a null HUD, so an application can run without one: its show then skips the
// number while apply still changes the character.
BtlHudDamage* hudOf(const BtlDamageMgr* manager) {
    return manager != nullptr ? manager->hud : nullptr;
}

BtlContext* battleOf(const BtlDamageMgr* manager) {
    return manager != nullptr ? manager->battle() : nullptr;
}

// Heals never leave hit or magic points below 0, a cursed heal included.
void clampAtZero(BtlChara& chara, std::int32_t param) {
    if (chara.getParam(param) < 0) chara.setParam(param, 0);
}

}  // namespace btl_damage_detail

namespace bdd = btl_damage_detail;

// The flags are read here, not at construction, so a caller may set them between building the
// object and running it. show and react come after apply because they present what apply settled,
// such as a poison amount capped to the hit points left.
void BtlDamage::run() {
    if (beforeFlag) before();
    apply();
    if (showFlag) show();
    if (reactFlag) react();
}

// ---- Hit-point and magic-point losses --------------------------------------------------------

BtlDamageHp::BtlDamageHp(BtlDamageMgr* manager, BtlChara* attacker, BtlChara* target,
                         std::int32_t amount, std::int32_t voiceRow, std::int32_t element,
                         bool lastHit)
    : BtlDamage(manager),
      attacker(attacker),
      target(target),
      amount(amount),
      voiceRow(voiceRow),
      element(element),
      lastHit(lastHit) {
    // A guard of 30 turns 200 into 140. A guard of 100 or more would give 0 or less, which the
    // floor of 1 below lifts again. Magic-point and poison losses inherit this constructor, so
    // guard lowers them too.
    if (target->marks.guardPercent > 0)
        this->amount =
            bdd::mulDiv(100 - std::int64_t{target->marks.guardPercent}, this->amount, 100);
    this->amount = std::max(1, this->amount);
    // Stored after guard and the floor, so the counter total holds the reduced amount. This
    // happens on construction, before run, so building the object already changes the target's
    // marks.
    if (target->marks.counterPercent > 0)
        target->marks.storedDamage = bdd::wrapAdd(target->marks.storedDamage, this->amount);
}

void BtlDamageHp::apply() {
    target->takeHpDamage(amount, true, voiceRow);
    target->marks.wasHit = true;
    // The sleep and stun counts are taken after the loss, from the state the target has then; a
    // stun parameter at 0 or below counts as stunned.
    if (target->hasStatusKind(bdd::kStatusSleep)) ++target->marks.sleepHits;
    if (target->getBattleParam(BtlChara::kStun) <= 0) ++target->marks.stunnedHits;
    if (attacker != nullptr && attacker->hasStatusKind(bdd::kStatusAvenger)) {
        // The attacker's stored damage comes back as a second loss: 300 stored with a status value
        // of 50 deals 150 more.
        const std::int32_t extra = bdd::mulDiv(attacker->marks.storedDamage,
                                               attacker->statusValue(bdd::kStatusAvenger), 100);
        if (extra > 0) {
            // Cleared before the nested run, whose apply comes back here with the same attacker
            // and would otherwise spend the same total again.
            attacker->marks.storedDamage = 0;
            BtlDamageHp avenged(manager, attacker, target, extra, -1, element, lastHit);
            // The extra loss follows the outer one's flags, so a hidden hit does not suddenly show
            // a number or play a reaction.
            avenged.showFlag = showFlag;
            avenged.reactFlag = reactFlag;
            avenged.run();
        }
    }
    // Runs after the attacker's release above, so the amount of this hit is kept for the target's
    // own later attacks.
    if (target->hasStatusKind(bdd::kStatusAvenger))
        target->marks.storedDamage = bdd::wrapAdd(target->marks.storedDamage, amount);
}

void BtlDamageHp::show() {
    // The constructor keeps the amount at 1 or more; 0 arises when the poison cap leaves nothing
    // to lose, and then there is no number, chain hit or achievement event.
    if (amount == 0) return;
    BtlHudDamage* hud = bdd::hudOf(manager);
    if (hud != nullptr && target->marks.showsNumbers)
        hud->showNumber(amount, kBtlNumberHpDamage, target, element);
    BtlContext* battle = bdd::battleOf(manager);
    BtlHudChain* chain = battle != nullptr && battle->parts().hud != nullptr
                             ? battle->parts().hud->chain()
                             : nullptr;
    if (chain != nullptr) chain->addHit(attacker, target, amount);
    const std::int32_t kind = target->getKind();
    if (kind == kBtlCharaParty || kind == kBtlCharaMonster) {
        AchievementEvent event;
        // A loss without an attacker reports kind -1.
        event.setDamage(amount, attacker != nullptr ? attacker->getKind() : -1);
        AchievementManager::instance().dispatchEvent(event);
    }
}

void BtlDamageHp::react() {
    if (BtlContext* battle = bdd::battleOf(manager)) battle->playHitReaction(*target, lastHit);
}

// Only apply and show differ from a hit-point loss; react is inherited, so a magic-point loss
// plays the hit reaction too unless reactFlag is cleared.
void BtlDamageMp::apply() { target->loseMp(amount); }

void BtlDamageMp::show() {
    if (BtlHudDamage* hud = bdd::hudOf(manager))
        hud->showNumber(amount, kBtlNumberMpDamage, target);
}

void BtlDamageHpPoison::apply() {
    // With 30 hit points left, a poison of 50 becomes 29; with 1 left it becomes 0. The outer max
    // covers a target already at 0, where the cap would be -1. The result is written back so that
    // show presents the capped loss.
    amount = std::max(0, std::min(amount, target->getParam(BtlChara::kHp) - 1));
    target->takeHpDamage(amount, false, -1);
}

void BtlDamageMpPoison::apply() { target->loseMp(amount); }

// ---- Heals -----------------------------------------------------------------------------------

BtlDamageRecovery::BtlDamageRecovery(BtlDamageMgr* manager, BtlChara* target, std::int32_t amount)
    : BtlDamage(manager), target(target), amount(std::max(1, amount)) {
    // Tested after the amount was raised to at least 1, so 0 afterwards means the heal was
    // blocked. The no-revive status blocks only a target at 0 hit points; the other two block in
    // any state.
    if (target->hasStatusKind(bdd::kStatusNoHeal) ||
        (target->hasStatusKind(bdd::kStatusNoRevive) && target->getParam(BtlChara::kHp) <= 0) ||
        target->hasStatusKind(bdd::kStatusAntiHeal)) {
        this->amount = 0;
    } else if (target->hasStatusKind(bdd::kStatusCurse)) {
        // A cursed heal keeps its size and changes sign, so the same apply path takes points away.
        this->amount = -this->amount;
    }
}

BtlDamageRecoveryHp::BtlDamageRecoveryHp(BtlDamageMgr* manager, BtlChara* target,
                                         std::int32_t amount)
    : BtlDamageRecovery(manager, target, amount) {
    // Both bonuses add up before scaling: 20 and 30 turn a heal of 100 into 150. The base has
    // already blocked or reversed the amount, so 0 stays 0 and a cursed -100 becomes -150.
    std::int64_t bonus = 0;
    if (target->hasStatusKind(bdd::kStatusHealBonus))
        bonus += target->statusValue(bdd::kStatusHealBonus);
    if (target->getKind() == kBtlCharaMonster && target->isGaugeFull() &&
        target->hasAct(bdd::ACT_PASSIVE_BURST_POWER_UP))
        bonus += target->actValue(bdd::ACT_PASSIVE_BURST_POWER_UP, 0);
    this->amount = bdd::mulDiv(bonus + 100, this->amount, 100);
}

void BtlDamageRecoveryHp::apply() {
    if (amount == 0) return;
    target->healHp(amount);
    bdd::clampAtZero(*target, BtlChara::kHp);
}

void BtlDamageRecoveryHp::show() {
    if (BtlHudDamage* hud = bdd::hudOf(manager)) hud->showNumber(amount, kBtlNumberHpHeal, target);
}

BtlDamageRecoveryHpWithEff::BtlDamageRecoveryHpWithEff(BtlDamageMgr* manager, BtlChara* target,
                                                       std::int32_t amount)
    : BtlDamageRecoveryHp(manager, target, amount) {
    // These effects run during construction, before the main heal is run and whether or not it
    // ever is. The extra heal is a plain BtlDamageRecoveryHp, since one of this class would
    // trigger itself without end.
    if (target->hasAct(bdd::ACT_REACTIVE_HEALCURE)) {
        BtlDamageCure cure(manager, target, bdd::ACT_CURE_COUNT,
                           target->actValue(bdd::ACT_REACTIVE_HEALCURE, 0));
        cure.run();
    }
    if (target->hasAct(bdd::ACT_REACTIVE_HEALHEAL)) {
        BtlDamageRecoveryHp heal(manager, target, target->actValue(bdd::ACT_REACTIVE_HEALHEAL, 0));
        heal.run();
    }
}

void BtlDamageRecoveryMp::apply() {
    target->addMp(amount);
    bdd::clampAtZero(*target, BtlChara::kMp);
}

void BtlDamageRecoveryMp::show() {
    if (BtlHudDamage* hud = bdd::hudOf(manager)) hud->showNumber(amount, kBtlNumberMpHeal, target);
}

// ---- Revival ---------------------------------------------------------------------------------

BtlDamageRevive::BtlDamageRevive(BtlDamageMgr* manager, BtlChara* target, std::int32_t percent)
    : BtlDamage(manager),
      target(target),
      amount(bdd::mulDiv(percent, target->getParam(BtlChara::kMaxHp), 100)) {
    // The conditions mirror the plain heal's: here no-revive blocks in any state, while no-heal
    // blocks only a target that still has hit points. Half of 800 maximum hit points gives 400;
    // unlike a heal there is no floor of 1, so 0 percent stays 0.
    if (target->hasStatusKind(bdd::kStatusNoRevive) ||
        (target->hasStatusKind(bdd::kStatusNoHeal) && target->getParam(BtlChara::kHp) > 0) ||
        target->hasStatusKind(bdd::kStatusAntiHeal)) {
        amount = 0;
    } else if (target->hasStatusKind(bdd::kStatusCurse)) {
        amount = -amount;
    }
}

void BtlDamageRevive::apply() {
    // Read before the heal, which can change the answer, and before the early return, because the
    // sickness variant tests it after this method even when the amount is 0.
    wasDown = !target->alive();
    if (amount == 0) return;
    target->healHp(amount);
    bdd::clampAtZero(*target, BtlChara::kHp);
    if (wasDown) target->marks.revived = true;
}

void BtlDamageRevive::show() {
    if (amount == 0) return;
    BtlHudDamage* hud = bdd::hudOf(manager);
    if (hud == nullptr) return;
    hud->showTag(bdd::kTagRevived, target);
    hud->showNumber(amount, kBtlNumberHpHeal, target);
}

BtlDamageReviveSickness::BtlDamageReviveSickness(BtlDamageMgr* manager, BtlChara* attacker,
                                                 BtlChara* target, std::int32_t percent,
                                                 std::int32_t sickness)
    : BtlDamageRevive(manager, target, percent), attacker(attacker), sickness(sickness) {}

void BtlDamageReviveSickness::apply() {
    // The qualified call runs the base revival first, which also sets wasDown; a target that was
    // already up gets no sickness.
    BtlDamageRevive::apply();
    if (!wasDown) return;
    BtlDamageStatus status(manager, attacker, target, bdd::ACT_BAD_SICKNESS, 100, sickness);
    status.showFlag = showFlag;
    status.run();
}
