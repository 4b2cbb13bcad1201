// The applications that change statuses: buffs, ailments, cures, drains and deaths.
#include <algorithm>

#include "app/memory/random.h"
#include "battle/chara/btl_chara.h"
#include "battle/damage/btl_damage.h"
#include "battle/damage/btl_damage_mgr.h"
#include "battle/hud/btl_hud_damage.h"

namespace btl_damage_status_detail {

// Names starting with kStatus are status numbers, while those starting with ACT_ are effect kinds
// or acts. The two are numbered separately, which is why 42 appears as both a status and a kind.
constexpr std::int32_t kStatusMaxHp = 42;
constexpr std::int32_t kStatusNoBuff = 109;
constexpr std::int32_t kStatusAvenger = 114;
constexpr std::int32_t kStatusSleep = 17;
constexpr std::int32_t ACT_BAD_RANDOM = 42;
constexpr std::int32_t ACT_BAD_RANDOM3 = 312;
constexpr std::int32_t ACT_BAD_RANDOM5 = 313;
constexpr std::int32_t ACT_CANCEL_PLUS = 53;
constexpr std::int32_t ACT_CANCEL_MINUS = 54;
constexpr std::int32_t ACT_DRAIN_ATK = 87;
constexpr std::int32_t ACT_DRAIN_DEF = 88;
constexpr std::int32_t ACT_DRAIN_SPD = 89;
constexpr std::int32_t ACT_DRAIN_ALL = 90;
constexpr std::int32_t ACT_DRAIN_LEVEL = 91;
constexpr std::int32_t ACT_AUTO_RESIST_ALL = 157;
constexpr std::int32_t ACT_PERCENT_DEATH = 100;
constexpr std::int32_t kPoisonBit = 2;
// The single ailment bits a random kind may draw. Bit 256 is not among them, so that ailment comes
// only from its own kind.
constexpr std::int32_t kRandomPool[] = {1, 2, 4, 8, 16, 32, 64, 128};
constexpr std::int32_t kTagNoEffect = 69;
constexpr std::int32_t kTagResisted = 70;
constexpr std::int32_t kTagDied = 51;

void tag(BtlDamageMgr* manager, std::int32_t number, BtlChara* chara) {
    // Without a manager or a HUD the tag is dropped, so an application can still change the
    // characters when there is no display.
    if (manager != nullptr && manager->hud != nullptr) manager->hud->showTag(number, chara);
}

// Statuses that a target under status 109 refuses. The ranges also take in what buffStatusOfKind()
// computes for the resist kinds, 37 and 69 plus an argument, for arguments 0 to 4.
bool buffBlocked(std::int32_t status) {
    return (status >= 34 && status <= 42) || status == 60 || (status >= 66 && status <= 73);
}

// n different bits of the pool: each draw an index modulo what is left, taken out.
std::int32_t drawBits(std::int32_t n) {
    // A local copy, because every draw removes an element and the shared pool must stay whole.
    std::int32_t pool[8];
    std::copy(std::begin(kRandomPool), std::end(kRandomPool), pool);
    std::int32_t left = 8;
    std::int32_t bits = 0;
    for (std::int32_t i = 0; i < n && left > 0; ++i) {
        const std::int32_t pick = vantor::randomInt(left);
        bits |= pool[pick];
        // Closes the gap so the same bit cannot come up twice. If index 2 (value 4) is drawn
        // first, 8 to 128 move down one place and the next draw picks among seven.
        std::copy(pool + pick + 1, pool + left, pool + pick);
        --left;
    }
    return bits;
}

void markTraded(BtlChara* attacker, BtlChara* target, bool BtlCombatMarks::*mark) {
    // Characters of the same kind count as one side, and nothing is marked between them. The
    // target is dereferenced without a check, so it must not be null.
    if (attacker == nullptr || attacker->getKind() == target->getKind()) return;
    attacker->marks.*mark = true;
    target->marks.*mark = true;
}

}  // namespace btl_damage_status_detail

namespace bdsd = btl_damage_status_detail;

// ---- Buffs -----------------------------------------------------------------------------------

BtlDamageBuff::BtlDamageBuff(BtlDamageMgr* manager, BtlChara* attacker, BtlChara* target,
                             std::int32_t kind, std::int32_t amount, std::int32_t value2,
                             std::int32_t source)
    : BtlDamage(manager),
      attacker(attacker),
      target(target),
      buffType(buffStatusOfKind(kind)),
      amount(amount),
      value2(value2),
      source(source) {
    // The parameter hides the member, hence this->. Only the amount is cleared; value2 is kept,
    // and apply() stops only when both are 0.
    if (target->hasStatusKind(bdsd::kStatusNoBuff) && bdsd::buffBlocked(buffType)) this->amount = 0;
}

void BtlDamageBuff::apply() {
    // buffType is -1 when the kind has no status in the table. Returning here also keeps the trade
    // marks unset for a buff that adds nothing.
    if ((amount == 0 && value2 == 0) || buffType < 0) return;
    target->addStatus(buffType, amount, value2, source);
    bdsd::markTraded(attacker, target, &BtlCombatMarks::buffTraded);
    // A higher maximum also gives the same number of current hit points: 50 with a buff of 20
    // becomes 70. It comes after addStatus() so the raise is already in place, and a fallen target
    // is not healed.
    if (buffType == bdsd::kStatusMaxHp && amount > 0 && target->alive()) target->healHp(amount);
    // A fresh avenger status starts from an empty store, so damage gathered under an earlier one
    // is not paid back.
    if (buffType == bdsd::kStatusAvenger) target->marks.storedDamage = 0;
}

void BtlDamageBuff::show() {
    if (amount == 0) return;
    // The amount goes along because some statuses have a different tag for 0 or less. Tag 0 is
    // valid, so only negative numbers mean no tag.
    const std::int32_t number = buffTagOf(buffType, amount);
    if (number >= 0) bdsd::tag(manager, number, target);
}

// ---- Ailments --------------------------------------------------------------------------------

BtlDamageStatus::BtlDamageStatus(BtlDamageMgr* manager, BtlChara* attacker, BtlChara* target,
                                 std::int32_t kind, std::int32_t chance, std::int32_t value)
    : BtlDamage(manager), attacker(attacker), target(target) {
    // Resistances and rolls are settled here in the constructor; apply() and show() only work
    // through the resulting list. Building the object therefore already uses up random numbers.
    std::int32_t bits = ailmentBitsOfKind(kind);
    std::int32_t poisonValue = value;
    // The random kinds have no row in the ailment table, so their bits start at 0 and are drawn
    // here. The poison value is multiplied as unsigned, so a huge value wraps instead of
    // overflowing a signed integer.
    if (kind == bdsd::ACT_BAD_RANDOM) {
        bits = bdsd::drawBits(1);
        // A single draw of poison is five times as strong.
        poisonValue = static_cast<std::int32_t>(static_cast<std::uint32_t>(value) * 5u);
    } else if (kind == bdsd::ACT_BAD_RANDOM3) {
        bits = bdsd::drawBits(3);
    } else if (kind == bdsd::ACT_BAD_RANDOM5) {
        bits = bdsd::drawBits(5);
    }
    const bool strong = target->isStrong();
    // Integer division: against a strong target a chance of 95 becomes 9, and one below 10 becomes
    // 0.
    const std::int32_t percent = strong ? chance / 10 : chance;
    for (std::int32_t bit = 1; bit <= 256; bit <<= 1) {
        if ((bits & bit) == 0) continue;
        const std::int32_t resist = ailmentResistActOfBit(bit);
        // A resistance act of -1 means the ailment has none of its own, so only the resist-all act
        // stops it.
        if (target->hasAct(bdsd::ACT_AUTO_RESIST_ALL) || (resist >= 0 && target->hasAct(resist))) {
            resisted = true;
            continue;
        }
        const std::int32_t v = bit == bdsd::kPoisonBit ? poisonValue : value;
        const bool hits = vantor::chancePercent(percent);
        // An ailment that needs a value is dropped when the value is 0 or less, even if its roll
        // succeeded.
        if (!hits || (ailmentNeedsValue(bit) && v <= 0)) continue;
        statuses.emplace_back(ailmentStatusOfBit(bit), v);
        // A strong target also gets the companion status with value 0; bit 1 adds 17 and then 47.
        // Companions have no tag, so show() passes over them.
        if (strong) statuses.emplace_back(ailmentCompanionOfBit(bit), 0);
    }
}

void BtlDamageStatus::apply() {
    for (const auto& [status, value] : statuses) {
        target->addStatus(status, value, 0, 0);
        if (status == bdsd::kStatusSleep) target->marks.sleepInterrupt = true;
    }
    bdsd::markTraded(attacker, target, &BtlCombatMarks::ailmentTraded);
}

void BtlDamageStatus::show() {
    // The resisted flag matters only when nothing landed. If one of several bits was resisted and
    // another took hold, just the tag of the latter appears.
    if (statuses.empty()) {
        bdsd::tag(manager, resisted ? bdsd::kTagResisted : bdsd::kTagNoEffect, target);
        return;
    }
    for (const auto& entry : statuses) {
        const std::int32_t number = ailmentTagOf(entry.first);
        if (number >= 0) bdsd::tag(manager, number, target);
    }
}

// ---- Cures -----------------------------------------------------------------------------------

BtlDamageCure::BtlDamageCure(BtlDamageMgr* manager, BtlChara* target, std::int32_t cureKind,
                             std::int32_t count)
    : BtlDamage(manager), target(target), cureKind(cureKind), count(count) {}

void BtlDamageCure::apply() {
    // The tag is shown from apply(), not show(), so clearing showFlag does not hide it. A cure
    // that cureStatuses() reports as false shows nothing.
    if (!target->cureStatuses(cureKind, count)) return;
    const std::int32_t number = cureKind == bdsd::ACT_CANCEL_PLUS    ? 11
                                : cureKind == bdsd::ACT_CANCEL_MINUS ? 12
                                                                     : 10;
    bdsd::tag(manager, number, target);
}

// ---- Drains ----------------------------------------------------------------------------------

BtlDamageDrainParam::BtlDamageDrainParam(BtlDamageMgr* manager, BtlChara* attacker,
                                         BtlChara* target, std::int32_t kind, std::int32_t amount)
    : BtlDamage(manager), attacker(attacker), target(target), kind(kind) {
    // Leaves both lists empty, so the attacker gains nothing either and show() stays silent.
    if (target->hasStatusKind(bdsd::kStatusNoBuff)) return;
    // Books one drain as two equal and opposite statuses: an amount of 10 gives the target -10 and
    // the attacker +10.
    auto pair = [&](std::int32_t loss, std::int32_t gain) {
        losses.emplace_back(loss, -amount);
        gains.emplace_back(gain, amount);
    };
    switch (kind) {
        case bdsd::ACT_DRAIN_ATK:
            pair(95, 86);
            break;
        case bdsd::ACT_DRAIN_DEF:
            pair(96, 87);
            break;
        case bdsd::ACT_DRAIN_SPD:
            pair(97, 88);
            break;
        case bdsd::ACT_DRAIN_ALL:
            pair(95, 86);
            pair(96, 87);
            pair(97, 88);
            break;
        case bdsd::ACT_DRAIN_LEVEL:
            pair(94, 85);
            break;
        default:
            break;
    }
}

void BtlDamageDrainParam::apply() {
    // With no attacker the gains are lost, but the target still pays.
    if (attacker != nullptr) {
        for (const auto& [status, value] : gains) attacker->addStatus(status, value, 0, 0);
    }
    for (const auto& [status, value] : losses) target->addStatus(status, value, 0, 0);
}

void BtlDamageDrainParam::show() {
    if (losses.empty()) return;
    // Stays -1 for the drain of all three values, which changes statuses but has no tag of its
    // own.
    std::int32_t number = -1;
    switch (kind) {
        case bdsd::ACT_DRAIN_ATK:
            number = 38;
            break;
        case bdsd::ACT_DRAIN_DEF:
            number = 39;
            break;
        case bdsd::ACT_DRAIN_SPD:
            number = 40;
            break;
        case bdsd::ACT_DRAIN_LEVEL:
            number = 41;
            break;
        default:
            break;
    }
    if (number >= 0) bdsd::tag(manager, number, target);
}

// ---- Deaths ----------------------------------------------------------------------------------

BtlDamageDeath::BtlDamageDeath(BtlDamageMgr* manager, BtlChara* target, std::int32_t chance,
                               bool sure)
    : BtlDamage(manager), target(target) {
    // A sure death skips both the resistance check and the roll, so even a strong target falls.
    if (sure) {
        dies = true;
    } else if (target->resistsStatus(bdsd::ACT_PERCENT_DEATH) || target->isStrong()) {
        resisted = true;
    } else {
        dies = vantor::chancePercent(chance);
    }
}

void BtlDamageDeath::apply() {
    if (dies) target->knockOut();
}

void BtlDamageDeath::show() {
    // The constructor sets at most one of resisted and dies; with neither, the roll failed and the
    // no-effect tag appears.
    bdsd::tag(manager,
              resisted ? bdsd::kTagResisted
              : dies   ? bdsd::kTagDied
                       : bdsd::kTagNoEffect,
              target);
}
