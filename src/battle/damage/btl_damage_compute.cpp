// The numbers of a hit before the kinds see them: the set-up values of a skill, the hit check,
// the per-hit percentages and each entry's working bounds and rate, the rolls and the critical
// decision.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "app/memory/random.h"
#include "battle/btl_context.h"
#include "battle/btl_globals.h"
#include "battle/btl_least_parts.h"
#include "battle/btl_timeline.h"
#include "battle/chara/btl_chara.h"
#include "battle/chara/btl_chara_mgr.h"
#include "battle/damage/btl_damage_compute_detail.h"
#include "battle/damage/btl_damage_mgr.h"
#include "data/kinds/effect_kind_table.h"
#include "data/tables/skill_data.h"

namespace bc = btl_compute;

namespace btl_damage_compute_local {

constexpr std::int32_t kTagCritical = 71;
constexpr std::int32_t kPlainAttack = 0;
// The trait kind whose item turns the plain attack's first entry into a draining one.
constexpr std::int32_t kTraitDrainingAttack = 21;
// The floor is applied before the rate is split among the hits, so the share of one hit can still
// be smaller: 0.15 over two hits is 0.075 each.
constexpr float kLeastRate = 0.15f;

// Only for these kinds does computeRates add the item's status chance range to both bounds.
bool isStatusKind(std::int32_t kind) {
    return (kind >= 33 && kind <= 42) || kind == 100 || kind == 310;
}

// The attribute's modifier of the hit chance; the attribute table carries none.
std::int32_t attributeHitModifier(std::int32_t /*attribute*/) { return 0; }

// Status 8 is spent one use per hit: its value drops by 1 and the record goes at 1.
void spendStatus8(BtlChara& target) {
    // The target's own statuses are searched before the field ones, and the search ends at the
    // first match, so one hit spends one use even if both lists hold the status.
    for (BtlStatusList* list : {&target.statuses, &target.fieldStatuses}) {
        for (std::size_t i = 0; i < list->size(); ++i) {
            BtlStatus* record = list->at(i);
            if (record->kind != bc::kStatusAttackRateDown) continue;
            // With a value of 3 the status lasts three hits: 3 becomes 2, then 1, and the third
            // hit removes the record.
            if (record->intValue() <= 1) {
                list->removeAt(i);
            } else {
                record->value -= 1.0f;
            }
            return;
        }
    }
}

// The attack-rate percent s and the power percent p of the hit.
void hitPercents(BtlContext* battle, BtlChara* attacker, BtlChara& target,
                 const BtlHitRecord& record, std::int32_t& s, std::int32_t& p) {
    // The sum is kept in 64 bits, as many 32-bit values are added and subtracted, and is narrowed
    // once at the end.
    std::int64_t rate = 100;
    const std::int32_t aLevel = bc::param(attacker, BtlChara::kLevel);
    const std::int32_t tLevel = target.getBattleParam(BtlChara::kLevel);
    if (attacker != nullptr && attacker->hasAct(bc::ACT_PASSIVE_INNER_FIRE)) {
        // Value 1 of the act is the largest level lead at which the bonus holds. With 5, level 20
        // against 15 gets it and level 20 against 14 does not.
        if (!(attacker->actValue(bc::ACT_PASSIVE_INNER_FIRE, 1) < std::int64_t{aLevel} - tLevel))
            rate = 100 + std::int64_t{attacker->actValue(bc::ACT_PASSIVE_INNER_FIRE, 0)};
    }
    if (attacker != nullptr && attacker->hasAct(bc::ACT_PASSIVE_GREAT_BATTLE) && target.isStrong())
        rate += attacker->actValue(bc::ACT_PASSIVE_GREAT_BATTLE, 0);
    if (attacker != nullptr && attacker->hasAct(bc::ACT_PASSIVE_WT_PROPOTION)) {
        // A value of 0 would divide by zero: the term is left out.
        const std::int32_t v = attacker->actValue(bc::ACT_PASSIVE_WT_PROPOTION, 0);
        const BtlTimeline* timeline = battle != nullptr ? battle->parts().timeline : nullptr;
        if (v != 0 && timeline != nullptr) {
            // The term grows with the square of the wait: a wait of 70 and a value of 20 give 3.5
            // squared, 12.25, and so 12 more percent.
            const float q = static_cast<float>(timeline->waitOf(attacker)) / static_cast<float>(v);
            rate += bc::truncate(static_cast<double>(q) * static_cast<double>(q));
        }
    }
    if (target.hasAct(bc::ACT_PASSIVE_INNER_FIRE)) {
        // The mirror of the attacker's case: the target is protected as long as its own lead in
        // levels is no larger than value 1.
        if (!(target.actValue(bc::ACT_PASSIVE_INNER_FIRE, 1) < std::int64_t{tLevel} - aLevel))
            rate -= target.actValue(bc::ACT_PASSIVE_INNER_FIRE, 0);
    }
    rate -= bc::status(&target, bc::kStatusAttackRateGuard);
    // A target in a pinch is harder to hurt by its own pinch act, as it is harder to hit.
    if (target.hasAct(bc::ACT_PASSIVE_PINCH_HITTER) && target.inPinch())
        rate -= target.actValue(bc::ACT_PASSIVE_PINCH_HITTER, 0);
    // The act pairs character ids with percentages. Each listed character that is found and in a
    // pinch lowers the rate by its own value, so several of them add up.
    if (target.hasAct(bc::ACT_PASSIVE_PINCH_HITTER_PARTY)) {
        std::map<std::int32_t, std::int32_t> pairs;
        target.collectActValues(pairs, bc::ACT_PASSIVE_PINCH_HITTER_PARTY);
        const BtlCharaMgr* charas = battle != nullptr ? battle->parts().charas : nullptr;
        for (const auto& [id, value] : pairs) {
            const BtlChara* other = charas != nullptr ? charas->findById(id) : nullptr;
            if (other != nullptr && other->inPinch()) rate -= value;
        }
    }
    if (target.hasStatusKind(bc::kStatusAttackRateDown)) {
        // The percentage is read before the use is spent, because spending the last use removes
        // the record. This makes the whole function a step with a side effect, to be run once per
        // hit and target.
        rate -= target.statusValue2(bc::kStatusAttackRateDown);
        spendStatus8(target);
    }
    rate -= bc::act(&target, bc::ACT_AUTO_DAMAGE_REDUCE);
    // This protection holds only while the stun gauge is above 0.
    if (target.getBattleParam(BtlChara::kStun) > 0)
        rate -= bc::act(&target, bc::ACT_PASSIVE_SUPER_ARMOR);
    if (bc::stunned(target)) {
        rate += bc::act(attacker, bc::ACT_PASSIVE_BREAK_BONUS);
        rate += bc::status(attacker, bc::kStatusBreakBonus);
    }
    // No lower limit is set here, and many reductions can take the sum below 0. The floor comes
    // later, in computeRates, on the finished factor.
    s = bc::wrap(rate);

    std::int64_t power = 100;
    // Item power replaces the start value of 100 for party members, except on basic skills. A
    // power of 15 gives 115, and a power-up status of 10 makes it 125 on a skill.
    if (attacker != nullptr && attacker->getKind() == kBtlCharaParty &&
        !bc::isBasicSkill(record.actionId))
        power = std::int64_t{attacker->getBattleParam(BtlChara::kItemPower)} + 100;
    if (record.actionKind == bc::kSkillAction) power += bc::status(attacker, bc::kStatusPowerUp);
    if (record.actionKind == bc::kItemAction) {
        power += bc::status(&target, bc::kStatusItemPowerUp);
        power += bc::act(attacker, bc::ACT_PASSIVE_CHANGE_ITEM_POWER);
        power -= bc::status(attacker, bc::kStatusItemPowerDown);
    }
    p = bc::wrap(power);
}

// The item's power term t of an entry with flag 3 (rolled ranges, in the order they are named).
std::int32_t itemPowerTerm(BtlContext* battle, const BtlChara& attacker, const BtlChara& target,
                           std::int32_t targetCount) {
    const vantor::ItemInstance& u = attacker.usedItem;
    // Each call rolls anew, so a kind must be asked for once per term, and changing the order of
    // the calls changes which roll goes to which kind.
    auto range = [&u](std::int32_t kind) -> std::int64_t { return u.sumTraitRange(kind, false); };
    std::int64_t t = range(0);
    t += range(22) * u.rank();
    const std::int32_t levels = u.sumTraitLevels();
    // Without trait levels range 28 is not rolled at all, and the same goes for range 25 below
    // unless the uses are exactly 1.
    if (levels > 0) t += std::int64_t{bc::powerTerm(levels, 0.7)} * range(28);
    if (u.uses == 1) t += range(25);
    t += (std::int64_t{u.bonusUses} + u.baseUses) * range(31);
    t += std::int64_t{u.uses} * range(30);
    t += range(41) * u.getSize();
    const std::int64_t e = target.getKind() == kBtlCharaMonster ? target.sizeClass() + 1 : 1;
    // Both ranges are rolled into locals to fix their order, since C++ does not say which operand
    // of a sum is evaluated first.
    const std::int64_t r26 = range(26);
    const std::int64_t r27 = range(27);
    // Range 26 grows with the target's size and range 27 shrinks with it. Size class 2 gives e =
    // 3, so rolls of 10 and 60 add 30 + 20 = 50.
    t = e * r26 + t + r27 / (e < 1 ? 1 : e);
    // Only the divisor is raised to 1. Range 23 is multiplied by the real count, so an empty
    // target list adds nothing there, while range 24 counts in full.
    const std::int64_t targets = std::max(targetCount, 1);
    t += std::int64_t{targetCount} * range(23);
    t += range(24) / targets;
    const BtlTimeline* timeline = battle != nullptr ? battle->parts().timeline : nullptr;
    const std::int32_t wait = timeline != nullptr ? timeline->waitOf(&attacker) : 0;
    t += std::int64_t{u.equipCost()} * range(34);
    // Subtracting a negative quotient adds: a roll of 50 and a wait of 30 give -15, which raises
    // the term by 15.
    t -= bc::truncate(static_cast<double>(range(35)) * wait / -100.0);
    if (bc::stunned(target)) t += range(37);
    return bc::wrap(t);
}

}  // namespace btl_damage_compute_local

namespace bcl = btl_damage_compute_local;

// Runs on loaded entries and changes them in place, both for the draining attack and for the
// second item's factor. A second run on the same entries would scale them again.
void BtlDamageMgr::setupSkillValues(BtlChara* attacker, BtlChara* target, BtlHitRecord& record) {
    std::int64_t accuracy = 100;
    if (record.actionId == bcl::kPlainAttack && attacker != nullptr && target != nullptr) {
        const std::int64_t f = 3 * std::int64_t{attacker->getBattleParam(BtlChara::kLevel)} +
                               (std::int64_t{attacker->getBattleParam(BtlChara::kSpeed)} -
                                target->getBattleParam(BtlChara::kSpeed)) /
                                   3 -
                               3 * std::int64_t{target->getBattleParam(BtlChara::kLevel)} + 50;
        // Levels 10 against 8 and speeds 60 against 30 give f = 30 + 10 - 24 + 50 = 66, so an
        // accuracy of 166. A negative f falls back to 100, so being far below the target's level
        // costs no more than the bonus.
        accuracy = f < 0 ? 100 : f + 100;
        if (attacker->hasItemFlag(bcl::kTraitDrainingAttack) && !entries.empty()) {
            entries[0].action = bc::ACT_DAMAGE_REDUCE;
            // Both secondary bounds get the same value, which leaves nothing to roll: the drain
            // percentage is fixed.
            entries[0].min2 = entries[0].max2 =
                attacker->equipTraitValue(bcl::kTraitDrainingAttack);
        }
    }
    accuracy += vantor::skillEffectParam(record.actionId, bc::ACT_INSTANT_HITRATE, 0);
    record.accuracy = bc::wrap(accuracy);
    record.attackerAttack = bc::param(attacker, BtlChara::kAttack);
    // The rest applies only when a second item takes part, which a marker of 0 or more shows.
    if (battle() == nullptr || battle()->values().secondItemMarker < 0 || attacker == nullptr ||
        entries.empty())
        return;
    const std::int64_t s =
        std::int64_t{attacker->usedItem.sumTraitLevels()} + attacker->usedItem2.sumTraitLevels();
    if (s <= 0) return;
    // The gain flattens as the levels rise: 20 levels give 30 to the power of 0.65, about 9.1
    // percent, so a bound of 100 becomes 109. Only the first entry is scaled.
    const float factor =
        1.0f + static_cast<float>(std::pow(1.5 * static_cast<double>(s), 0.65)) / 100.0f;
    ItemEffectEntry& first = entries[0];
    first.min = bc::truncate(static_cast<float>(first.min) * factor);
    first.max = bc::truncate(static_cast<float>(first.max) * factor);
}

// Gives each active entry its own result and then reduces them to one value by the targeting
// selector. A missing target ends with 0 before any entry is touched.
std::int32_t BtlDamageMgr::checkHit(BtlChara* attacker, BtlChara* target, BtlHitRecord& record) {
    if (target == nullptr) return 0;
    const bool skill = record.actionKind == bc::kSkillAction;
    std::int32_t accuracy = record.accuracy;
    // The adjusted accuracy stays local. The record keeps the value from the set-up, so repeated
    // checks do not adjust it twice.
    if (skill && attacker != nullptr) accuracy = attacker->adjustAccuracy(accuracy);
    const bool hostile = vantor::skillHasFlaggedAction(record.actionId);
    const std::int32_t firstKind = entries.empty() ? -1 : entries[0].action;
    for (ItemEffectEntry& entry : entries) {
        if (entry.action < 0) continue;
        // Only hostile skills ask the target whether it evades. Items, support skills and skills
        // without a flagged action get 0 outright.
        if (!skill || bc::isSupportSkill(record.actionId) || !hostile) {
            entry.hitResult = 0;
            continue;
        }
        BtlHitQuery query;
        query.accuracy =
            bc::wrap(std::int64_t{accuracy} + bcl::attributeHitModifier(entry.attribute));
        // Every query carries the kind of the first entry, whichever entry it is made for.
        query.firstEffectKind = firstKind;
        entry.hitResult = target->evades(query);
    }
    auto resultOf = [this](std::size_t index) {
        // An index past the last entry and a negative result both count as 0, so a selector may
        // point at a second entry that does not exist.
        return index < entries.size() ? std::max(entries[index].hitResult, 0) : 0;
    };
    // Selectors 0 and 1 read one entry, 2 takes the larger of both (0 and 1 give 1), and any other
    // selector answers 1 whatever the entries hold.
    switch (targeting.selector) {
        case 0:
            return resultOf(0);
        case 1:
            return resultOf(1);
        case 2:
            return std::max(resultOf(0), resultOf(1));
        default:
            return 1;
    }
}

// Turns the loaded entries into working bounds and a rate for one target. It reads the critical
// flag, so decideCritical has to run first for that flag to belong to this hit.
void BtlDamageMgr::computeRates(BtlChara* attacker, BtlChara* target, BtlHitRecord& record,
                                float share) {
    const bool fieldAct = record.actionKind == bc::kFieldAct;
    const bool item = record.actionKind == bc::kItemAction;
    work.criticalShown = false;
    // The work values are reset before the check for a target, so nothing of an earlier target is
    // left in them when the method ends early.
    work.attackRate = 100;
    work.power = 100;
    work.flat = 0;
    if (target == nullptr) return;
    // Called once, ahead of the entry loop, so that an action with several entries still spends a
    // single use of status 8. Field acts skip it and spend none.
    if (!fieldAct)
        bcl::hitPercents(m_battle, attacker, *target, record, work.attackRate, work.power);
    if (record.actionKind == bc::kSkillAction) work.flat = bc::status(target, bc::kStatusFlatBonus);
    const std::int32_t targetCount = static_cast<std::int32_t>(targets.size());
    for (ItemEffectEntry& entry : entries) {
        if (entry.action < 0) continue;
        auto flag = [&entry](std::int32_t f) { return vantor::getEffectKindFlag(entry.action, f); };
        // The working copies start again from the entry's own bounds on each call, so the
        // percentages below do not pile up from hit to hit.
        entry.curMin = entry.min;
        entry.curMax = entry.max;
        entry.curMin2 = entry.min2;
        entry.curMax2 = entry.max2;
        std::int32_t d = 0;
        std::int32_t flat = 0;
        if (item && attacker != nullptr) {
            const vantor::ItemInstance& u = attacker->usedItem;
            std::int32_t t = 0;
            if (flag(3)) t = bcl::itemPowerTerm(m_battle, *attacker, *target, targetCount);
            if (flag(4)) {
                std::int64_t v = u.sumTraitRange(bc::kRangeFlat, false);
                if (v > 0) {
                    // A flat value below the upper bound is scaled down: 20 against 80 adds 20 x
                    // 20 / 80 = 5, while 80 or more is added in full. The comparison also keeps
                    // the divisor above 0.
                    if (v < entry.curMax) v = v * v / entry.curMax;
                    flat = bc::wrap(v);
                }
            }
            if (u.hasTraitAction(bc::kRangeBias))
                entry.bias = std::min(u.sumTraitRange(bc::kRangeBias, false), 100);
            if (u.hasTraitAction(bc::kRangeStatusChance) && bcl::isStatusKind(entry.action)) {
                const std::int32_t add = u.sumTraitRange(bc::kRangeStatusChance, false);
                // The chance is added before the percentage below, which therefore raises it along
                // with the bounds.
                entry.curMin = bc::wrap(std::int64_t{entry.curMin} + add);
                entry.curMax = bc::wrap(std::int64_t{entry.curMax} + add);
            }
            d = t;
        } else if (record.actionKind == bc::kSkillAction && attacker != nullptr) {
            const std::int32_t id = record.actionId;
            if (attacker->hasAct(bc::ACT_PASSIVE_ASSIST_ALLUP) && bc::isSupportSkill(id))
                d = attacker->actValue(bc::ACT_PASSIVE_ASSIST_ALLUP, 0);
            // For ids 16 and 17 this value replaces the general support bonus, while the fixed
            // skill bonus is added to whatever stands. 20, then 30, then 10 more gives 40.
            if (attacker->hasAct(bc::ACT_PASSIVE_ASSIST_DEFUP) && (id == 16 || id == 17))
                d = attacker->actValue(bc::ACT_PASSIVE_ASSIST_DEFUP, 0);
            if (attacker->hasAct(bc::ACT_FIX_SKILL_BONUS))
                d = bc::wrap(std::int64_t{d} + attacker->actValueFor(bc::ACT_FIX_SKILL_BONUS, id));
        }
        if (d != 0 || flat != 0) {
            const std::int64_t u =
                std::int64_t{std::min(vantor::getEffectKindCap(entry.action), d)} + 100;
            // With bounds of 100, d = 50, a cap of 30 and a flat value of 5 the result is 100 x
            // 130 / 100 + 5 = 135. The secondary bounds take the percentage but not the flat
            // value.
            entry.curMin = bc::wrap(std::int64_t{bc::mulDiv(entry.curMin, u, 100)} + flat);
            entry.curMax = bc::wrap(std::int64_t{bc::mulDiv(entry.curMax, u, 100)} + flat);
            entry.curMin2 = bc::mulDiv(entry.curMin2, u, 100);
            entry.curMax2 = bc::mulDiv(entry.curMax2, u, 100);
        }

        float t = 1.0f;
        if (!fieldAct) {
            if (attacker != nullptr && attacker->marks.rateOverride > 0)
                t = static_cast<float>(attacker->marks.rateOverride) / 100.0f;
            if (flag(1) && target->stateFlags[kBtlFlagCritical] != 0) {
                // A critical hit starts at 125 percent. A status of 10 and an equipment bonus of
                // 15 make it 150, so the rate is multiplied by 1.5.
                const std::int64_t bonus =
                    std::int64_t{bc::status(attacker, bc::kStatusCriticalBonus)} +
                    bc::act(attacker, bc::ACT_EQUIP_ADD_CRITBONUS) + 125;
                t *= static_cast<float>(bonus) / 100.0f;
                // Several entries may carry the critical factor, but the notice goes out once per
                // call.
                if (!work.criticalShown) {
                    notify(bcl::kTagCritical, target);
                    work.criticalShown = true;
                }
            }
            if (flag(2)) {
                // The two reductions multiply: a defending party member in row 1 takes 0.5 x 0.8 =
                // 0.4 of the rate.
                if (target->stateFlags[kBtlFlagDefending] != 0) t *= 0.5f;
                if (target->getKind() == kBtlCharaParty && target->formationRow() == 1) t *= 0.8f;
            }
            if (flag(5) && work.attackRate != 100)
                t *= static_cast<float>(work.attackRate) / 100.0f;
            if (flag(6) && item && attacker != nullptr &&
                attacker->hasAct(bc::ACT_PASSIVE_CATEGORY_UP)) {
                std::map<std::int32_t, std::int32_t> values;
                attacker->collectActValues(values, bc::ACT_PASSIVE_CATEGORY_UP);
                std::vector<std::int32_t> list;
                attacker->usedItem.collectCategories(list);
                // The set drops repeated categories, so an item that names one twice still gets
                // its bonus once.
                const std::set<std::int32_t> categories(list.begin(), list.end());
                std::int64_t f = 0;
                for (std::int32_t category : categories) {
                    const auto it = values.find(category);
                    if (it != values.end()) f += it->second;
                }
                if (f != 0) t = static_cast<float>(f + 100) * t / 100.0f;
            }
            if (flag(7) && work.power != 100) t *= static_cast<float>(work.power) / 100.0f;
        }
        // From here on the factors apply to field acts as well. A chain bonus of 20 gives 1.2.
        t *= static_cast<float>(100 + std::int64_t{battleStateBlock[kBattleWordChainBonus]}) /
             100.0f;
        const std::int32_t sufficiency =
            m_battle != nullptr ? m_battle->values().mpSufficiency : 100;
        t *= static_cast<float>(sufficiency) / 100.0f;
        if (attacker != nullptr) {
            if (attacker->hasStatusKind(bc::kStatusPowerDown))
                t *= static_cast<float>(100 -
                                        std::int64_t{attacker->statusValue(bc::kStatusPowerDown)}) /
                     100.0f;
            if (attacker->hasAct(bc::ACT_PASSIVE_GROW_TABLE))
                entry.spread = bc::wrap(std::min<std::int64_t>(
                    std::int64_t{entry.spread} + attacker->actValue(bc::ACT_PASSIVE_GROW_TABLE, 0),
                    100));
            if (attacker->hasStatusKind(bc::kStatusSpread))
                entry.spread = bc::wrap(std::min<std::int64_t>(
                    std::int64_t{entry.spread} + attacker->statusValue(bc::kStatusSpread), 100));
        }
        if (item && target->hasAct(bc::ACT_PASSIVE_ITEM_RESIST) && m_battle != nullptr) {
            const std::int32_t n = m_battle->itemUseCount(record.actionId);
            // Repeated use of the same item weakens it: a count of 4 leaves a quarter. The check
            // for 0 keeps the division defined.
            if (n > 0) t /= static_cast<float>(n);
        }
        t = std::max(t, bcl::kLeastRate);
        // Kinds with flag 0 act at the full rate on every hit. The others are split, so that three
        // declared hits with a share of a third add up to one whole.
        entry.rate = flag(0) ? t : t * share;
    }
}

void BtlDamageMgr::rollValues(const ItemEffectEntry& entry, std::int32_t& main,
                              std::int32_t& sec) const {
    std::int32_t low = entry.curMin;
    std::int32_t high = entry.curMax;
    // The bias lifts the lower bound towards the upper one and the spread shifts both by a part of
    // the lower. Bounds of 100 and 200 with a bias of 50 and a spread of 10 roll between 160 and
    // 210.
    if (vantor::getEffectKindFlag(entry.action, 5)) {
        const std::int64_t base = entry.curMin;
        const std::int64_t biased =
            (std::int64_t{entry.curMax} - entry.curMin) * entry.bias / 100 + entry.curMin;
        const std::int64_t widen = base * entry.spread / 100;
        high = bc::wrap(widen + entry.curMax);
        low = bc::wrap(biased + widen);
    }
    // Both values are drawn every time, the main one first, so the number of draws does not depend
    // on whether the kind uses its secondary.
    main = vantor::randomIntRange(low, high);
    sec = vantor::randomIntRange(entry.curMin2, entry.curMax2);
}

// Decides the critical for one attacker and target and leaves the answer in their flags, where
// computeRates picks it up from the target.
bool BtlDamageMgr::decideCritical(BtlChara& attacker, BtlChara& target, std::int32_t actionKind,
                                  std::int32_t actionId) {
    std::int64_t chance = 0;
    if (actionKind == bc::kSkillAction) {
        chance = attacker.getCriticalRate(false, attacker.findSkillColumn(actionId));
    } else {
        chance = attacker.getCriticalRate(true, 0);
    }
    // Every action starts with 5 percent on top of the attacker's own rate. Race bonuses count for
    // skills only, the item's range and effect parameter for items only.
    chance += 5 + std::int64_t{bc::status(&attacker, bc::kStatusCriticalRate)};
    if (actionKind == bc::kSkillAction) {
        chance += attacker.raceBonus(target.getRace());
    } else if (actionKind == bc::kItemAction) {
        chance += attacker.usedItem.sumTraitRange(bc::kRangeCriticalRate, false);
        chance += attacker.usedItem.sumEffectParam(bc::ACT_INSTANT_CRITICAL, 0);
    }
    // The roll is made even if a stunned target makes the critical certain, so the sequence of
    // random numbers is the same in both cases.
    const bool rolled = vantor::chancePercent(bc::wrap(chance));
    const bool critical = rolled || bc::stunned(target);
    // A 0 is written as well, which clears the flags of an earlier critical hit on both sides.
    attacker.stateFlags[kBtlFlagCritical] = critical ? 1 : 0;
    target.stateFlags[kBtlFlagCritical] = critical ? 1 : 0;
    // Unlike the flags, this mark is only ever set here, so a later plain hit leaves it standing.
    if (critical) attacker.marks.scoredCritical = true;
    return critical;
}
