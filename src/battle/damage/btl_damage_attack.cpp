// The attack-damage kinds of a hit and what a hit leaves on its target: the attribute factor, the
// damage formula with its kind terms, absorbing, accumulating, the follow-up and drain; then the
// target's tracker, stun gauge, knock-out and the burst points.
#include <algorithm>
#include <cmath>
#include <utility>

#include "app/memory/random.h"
#include "battle/btl_context.h"
#include "battle/btl_least_parts.h"
#include "battle/btl_timeline.h"
#include "battle/chara/btl_chara.h"
#include "battle/chara/btl_chara_mgr.h"
#include "battle/damage/btl_damage.h"
#include "battle/damage/btl_damage_compute_detail.h"
#include "battle/damage/btl_damage_mgr.h"
#include "battle/hud/btl_hud_burst.h"
#include "battle/hud/btl_hud_damage.h"
#include "battle/hud/btl_hud_message.h"
#include "battle/hud/btl_hud_mgr.h"
#include "data/items/item_data.h"
#include "data/kinds/attack_attributes.h"
#include "save/achievement/achievement_event.h"
#include "save/achievement/achievement_manager.h"

namespace bc = btl_compute;

namespace btl_damage_attack_local {

// The equipment trait whose value deals a follow-up hit.
constexpr std::int32_t kTraitFollowUp = 38;
// The item columns of an attacking item's damage range.
constexpr std::int32_t kItemDamageMin = 6;
constexpr std::int32_t kItemDamageMax = 7;

// The item's trait-table value for its potential; the item tables carry none.
std::int32_t itemTraitTableValue(const vantor::ItemInstance& /*item*/) { return 0; }

// Both ends are included, and a kind counts once however strong it is.
std::int32_t countStatusesIn(const BtlChara& chara, std::int32_t first, std::int32_t last) {
    std::int32_t n = 0;
    for (std::int32_t kind = first; kind <= last; ++kind) n += chara.hasStatusKind(kind) ? 1 : 0;
    return n;
}

// Both bounds through the same step.
template <class Step>
void both(std::int32_t& low, std::int32_t& high, Step step) {
    low = step(low);
    high = step(high);
}

}  // namespace btl_damage_attack_local

namespace bal = btl_damage_attack_local;

float BtlDamageMgr::attributeFactor(std::int32_t attack, const std::vector<std::int32_t>& defence) {
    return vantor::strongestResistanceMultiplier(attack, defence);
}

// Builds a damage range, bends it by the entry's kind and by attack against defence, rolls in it,
// then scales by the rate and adds work.flat. The result may be partly absorbed or pooled, and
// ends as a heal when negative or as a loss with its follow-up and drain. The final range is
// written back to the entry.
void BtlDamageMgr::attackDamage(BtlEntryContext& ctx) {
    ItemEffectEntry& entry = *ctx.entry;
    BtlChara* attacker = ctx.attacker;
    BtlChara& target = *ctx.target;
    const BtlHitRecord& record = *ctx.record;
    const float rate = entry.rate;
    // A rate of 0 ends the entry before the roll, leaving its range and work.damageRan as they
    // were.
    if (rate == 0.0f) return;
    const std::int32_t kind = entry.action;
    const std::int32_t sec = ctx.sec;
    const std::int32_t targetCount = std::max(static_cast<std::int32_t>(targets.size()), 1);

    std::int32_t atk = bc::param(attacker, BtlChara::kAttack);
    std::int32_t def = target.getBattleParam(BtlChara::kDefence);
    // A party member in row 0 attacks with 1.2 times the attack, cut to a whole number: 100
    // becomes 120. It counts only for skills, as other actions overwrite atk below.
    if (attacker != nullptr && attacker->getKind() == kBtlCharaParty &&
        attacker->formationRow() == 0)
        atk = bc::truncate(static_cast<float>(atk) * 1.2f);
    if (kind == bc::ACT_DAMAGE_IGNORE_DEFENSE) def = 0;

    std::int32_t bonus = 0;
    std::int32_t low = entry.curMin;
    std::int32_t high = entry.curMax;
    if (record.actionKind == bc::kSkillAction) {
        // A fifth of the difference, cut toward zero: attack 120 against 80 gives 8, and the
        // reverse gives -8. It is kept apart until after the kind switch so that the kind's
        // factors do not multiply it.
        bonus = bc::wrap((std::int64_t{atk} - def) / 5);
        // ctx.main is a percentage of the attacker's own range: 50 to 60 at 150 becomes 75 to 90.
        low = bc::mulDiv(bc::param(attacker, BtlChara::kRangeLow), ctx.main, 100);
        high = bc::mulDiv(bc::param(attacker, BtlChara::kRangeHigh), ctx.main, 100);
    } else {
        // Items and field acts have no attack and defence term.
        atk = def;
        const std::int32_t itemId = attacker != nullptr ? attacker->usedItem.itemId : -1;
        // An item action with no item id keeps the range already held in the entry. Acts that are
        // neither skill nor item get the fixed value ctx.main.
        if (record.actionKind == bc::kItemAction && itemId >= 0) {
            low = bc::mulDiv(vantor::ItemData::getItemParam(itemId, bal::kItemDamageMin), ctx.main,
                             100);
            high = bc::mulDiv(vantor::ItemData::getItemParam(itemId, bal::kItemDamageMax), ctx.main,
                              100);
        } else if (record.actionKind != bc::kItemAction) {
            low = high = ctx.main;
        }
    }

    switch (kind) {
        case bc::ACT_DAMAGE_IF_BADSTATUS: {
            // The four ranges do not overlap, so no status counts twice. The factor is the count
            // plus one: two ailments turn 10 into 30, and none leaves it at 10.
            const std::int64_t n =
                bal::countStatusesIn(target, 17, 32) + bal::countStatusesIn(target, 33, 41) +
                bal::countStatusesIn(target, 65, 73) + bal::countStatusesIn(target, 85, 102);
            bal::both(low, high, [n](std::int32_t b) { return bc::wrap(b * (n + 1)); });
            break;
        }
        case bc::ACT_DAMAGE_TIME_LEFT: {
            const BtlTimeline* timeline =
                m_battle != nullptr ? m_battle->parts().timeline : nullptr;
            // A missing timeline or a negative chain value counts as 0. At chain 3 and sec 10 a
            // bound of 100 drops to 70; a result below 1 is caught by the floor after the switch.
            const std::int64_t k = std::max(timeline != nullptr ? timeline->chainValue : 0, 0);
            bal::both(low, high, [k, sec](std::int32_t b) { return bc::wrap(b - k * sec); });
            break;
        }
        case bc::ACT_DAMAGE_COST_OVER: {
            const std::int32_t part = bc::mulDiv(bc::param(attacker, BtlChara::kMaxMp), sec, 100);
            // The cost is capped by the magic points the attacker has: a maximum of 200, sec 50,
            // rate 1 and no flat part give 100, but with 60 left only 60 enters the power term.
            const std::int64_t c = std::min<std::int64_t>(
                std::int64_t{bc::truncate(static_cast<float>(part) * rate)} + work.flat,
                bc::param(attacker, BtlChara::kMp));
            const std::int32_t add = bc::powerTerm(c, 0.8);
            bal::both(low, high, [add](std::int32_t b) { return bc::wrap(std::int64_t{b} + add); });
            break;
        }
        case bc::ACT_DAMAGE_HP_LEFT: {
            const std::int32_t hp = target.getBattleParam(BtlChara::kHp);
            // Guards the division by the hit points left.
            if (hp > 0) {
                const std::int32_t add =
                    bc::mulDiv(target.getBattleParam(BtlChara::kMaxHp), sec, hp);
                bal::both(low, high, [add](std::int32_t b) {
                    // The addition never exceeds a positive bound itself, so the kind at most
                    // doubles it. With 250 of 1000 hit points and sec 10 the addition is 40: a
                    // bound of 30 becomes 60, one of 100 becomes 140.
                    return bc::wrap(std::int64_t{b} + std::min(b, add));
                });
            }
            break;
        }
        case bc::ACT_DAMAGE_SPLASH:
            // The range is split among the targets in whole numbers: 90 over three gives 30 each.
            // targetCount is at least 1, so an empty list cannot divide by zero.
            bal::both(low, high, [targetCount](std::int32_t b) { return b / targetCount; });
            break;
        case bc::ACT_DAMEGE_TIMECARD_NUM: {
            const BtlTimeline* timeline =
                m_battle != nullptr ? m_battle->parts().timeline : nullptr;
            const std::int64_t cards = timeline != nullptr ? timeline->countReserved(-1) : 0;
            bal::both(low, high,
                      [cards, sec](std::int32_t b) { return bc::wrap(b + cards * sec); });
            break;
        }
        case bc::ACT_DAMAGE_TARGET_LEFT: {
            const std::int64_t factor =
                (std::int64_t{static_cast<std::int32_t>(targets.size())} - 1) * sec / 100;
            bal::both(low, high, [factor](std::int32_t b) { return bc::wrap(b * factor); });
            break;
        }
        case bc::ACT_DAMEGE_SIZE_LEFT: {
            // The factor is (k + 2) * 25 percent: 75 for size class 0 and for targets that are not
            // monsters, 100 for class 1, 125 for class 2.
            const std::int64_t k =
                target.getKind() == kBtlCharaMonster ? target.sizeClass() + 1 : 1;
            bal::both(low, high, [k](std::int32_t b) { return bc::mulDiv((k + 2) * 25, b, 100); });
            break;
        }
        case bc::ACT_DAMAGE_HP_TURN_PROPOTION: {
            // A damage over time of 40 with sec 1 gives g = 400, whose root 20 makes 120 percent.
            // The test on g keeps a negative value away from the square root.
            const std::int64_t g = std::int64_t{target.damageOverTimePerTurn()} * sec * 10;
            const std::int64_t f =
                (g > 0 ? bc::truncate(std::sqrt(static_cast<double>(g))) : 0) + 100;
            bal::both(low, high, [f](std::int32_t b) { return bc::mulDiv(f, b, 100); });
            break;
        }
        case bc::ACT_DAMEGE_BADSTATUS_LEFT: {
            // Multiplies by the plain count, so without bad statuses the range falls to 0 and only
            // the bonus and the attack term remain, unlike ACT_DAMAGE_IF_BADSTATUS above.
            const std::int64_t n = target.countBadStatuses();
            bal::both(low, high, [n](std::int32_t b) { return bc::wrap(b * n); });
            break;
        }
        case bc::ACT_POTENTIAL_DAMAGE:
            if (record.actionKind == bc::kItemAction && attacker != nullptr &&
                attacker->usedItem.itemId >= 0) {
                const std::int64_t f =
                    std::int64_t{bal::itemTraitTableValue(attacker->usedItem)} * sec + 100;
                bal::both(low, high, [f](std::int32_t b) { return bc::mulDiv(f, b, 100); });
            }
            break;
        default:
            break;
    }

    low = bc::wrap(std::int64_t{low} + bonus);
    high = bc::wrap(std::int64_t{high} + bonus);
    // Superior attack lifts only the lower bound, superior defence lowers only the upper one. When
    // a bound crosses the other they swap, so the roll still gets an ordered range: 50 to 60 with
    // a term of 30 becomes 60 to 80.
    if (atk > def) {
        low = bc::wrap(std::int64_t{low} + bc::powerTerm(std::int64_t{atk} - def, 0.8));
        if (low > high) std::swap(low, high);
    } else if (atk < def) {
        high = bc::wrap(std::int64_t{high} - bc::powerTerm(std::int64_t{def} - atk, 0.8));
        if (high < low) std::swap(low, high);
    }
    // The floors come before the bias, so its interpolation works on positive bounds. The bias is
    // the percentage of the span by which low moves up: 60 to 80 at 50 rolls from 70, and at 100
    // always gives 80.
    low = std::max(1, low);
    high = std::max(1, high);
    low = bc::wrap(std::int64_t{low} + (std::int64_t{high} - low) * entry.bias / 100);
    entry.curMin = low;
    entry.curMax = high;
    const std::int32_t roll = vantor::randomIntRange(low, high);
    // Only the roll is scaled and cut; the flat part is added whole. A roll of 75 at rate 1.5 with
    // flat 10 gives 112 + 10 = 122. A negative rate can make the damage negative, which the heal
    // branch below handles.
    std::int32_t damage =
        bc::wrap(std::int64_t{bc::truncate(static_cast<float>(roll) * rate)} + work.flat);

    BtlBattleValues* values = m_battle != nullptr ? &m_battle->values() : nullptr;
    if (values != nullptr && values->absorbReflectPercent > 0 &&
        target.getKind() == kBtlCharaParty) {
        // The absorbed part leaves the hit and goes into the battle's shared total: 25 percent of
        // 200 leaves 150 and adds 50.
        const std::int32_t part = bc::mulDiv(damage, values->absorbReflectPercent, 100);
        damage = bc::wrap(std::int64_t{damage} - part);
        values->absorbReflectTotal = bc::wrap(std::int64_t{values->absorbReflectTotal} + part);
        if (BtlCharaMgr* charas = m_battle->parts().charas) charas->recordReflectTarget(&target);
    }

    if (attacker != nullptr) {
        BtlCombatMarks& marks = attacker->marks;
        // Target mode 2 only collects: the damage goes into both totals and no loss runs, so
        // work.damageRan is not set by this entry.
        if (record.targetMode == 2) {
            marks.accumulatedTotal = bc::wrap(std::int64_t{marks.accumulatedTotal} + damage);
            marks.accumulatedRemainder =
                bc::wrap(std::int64_t{marks.accumulatedRemainder} + damage);
            return;
        }
        if (marks.accumulatedTotal >= 1) {
            // The collected total replaces the rolled damage. The added 1 makes up for the cut
            // fraction and the remainder caps the last share: 100 in three shares gives 34, 34 and
            // 32. The total stays unchanged so that each share is taken from the same base.
            damage = bc::wrap(std::int64_t{bc::truncate(static_cast<float>(marks.accumulatedTotal) *
                                                        record.share)} +
                              1);
            damage = std::min(damage, marks.accumulatedRemainder);
            marks.accumulatedRemainder -= damage;
        }
    }

    // A heal ends the entry here: no follow-up, no drain, and no damageRan, which afterTarget
    // needs for a flinch.
    if (damage < 0) {
        BtlDamageRecoveryHp heal(this, &target, -damage);
        heal.run();
        return;
    }
    // The loss applies the target's guard to its own copy, so the follow-up and drain below reckon
    // from the unguarded damage.
    BtlDamageHp loss(this, attacker, &target, damage, work.voiceRow, entry.attribute, ctx.lastHit);
    loss.run();
    work.damageRan = true;
    if (attacker == nullptr) return;

    if (attacker->getKind() == kBtlCharaParty && record.actionKind == bc::kSkillAction &&
        bc::isBasicSkill(record.actionId)) {
        const std::int32_t value = attacker->equipTraitValue(bal::kTraitFollowUp);
        // A trait value of 30 on a damage of 100 adds a loss of 30, which passes through the
        // target's guard by itself. It is never the last hit, and its voice row is -1.
        if (value > 0) {
            BtlDamageHp followUp(this, attacker, &target,
                                 std::max(1, bc::mulDiv(value, damage, 100)), -1, entry.attribute,
                                 false);
            followUp.run();
        }
    }

    // Asked after the losses have run. An attacker at 0 hit points drains nothing, as the drain is
    // a heal and could raise it from there.
    if (attacker->getBattleParam(BtlChara::kHp) <= 0) return;
    // The kind's own drain takes the place of the attacker's drain parameter, so the two never add
    // up. Either heal is at least 1 unless a status blocks or reverses it.
    if (kind == bc::ACT_DAMAGE_REDUCE) {
        BtlDamageRecoveryHp drain(this, attacker, bc::mulDiv(damage, sec, 100));
        drain.run();
    } else if (record.actionKind == bc::kSkillAction) {
        const std::int32_t p21 = attacker->getBattleParam(BtlChara::kDrain);
        if (p21 > 0) {
            BtlDamageRecoveryHp drain(this, attacker, bc::mulDiv(p21, damage, 100));
            drain.run();
        }
    }
}

// Adds up the hit points lost by the target over its hits, and on its last hit settles the outcome
// once: stun, flinch, revival or knock-out, then achievements and burst points. It relies on
// work.hpBefore and work.aliveBefore holding the state from before the hit.
void BtlDamageMgr::afterTarget(BtlChara* attacker, BtlChara* target, BtlHitRecord& record) {
    // Stays -1 when this hit does no stun damage, which keeps it apart from a stun damage of 0.
    work.stunDamage = -1;
    if (target == nullptr) return;
    BtlCombatMarks& marks = target->marks;
    marks.damageTracker = bc::wrap(std::int64_t{marks.damageTracker} + work.hpBefore -
                                   target->getParam(BtlChara::kHp));
    // Both floors of 1 keep the division and the remainder defined. With 6 declared hits and
    // perTarget 2, n is 3, so hit counts 2 and 5 are the last of their groups.
    const std::int32_t perTarget = std::max(record.perTarget, 1);
    const std::int32_t n = std::max(record.hitsDeclared / perTarget, 1);
    const bool last = record.hitCount % n + 1 == n;
    BtlBattleValues* values = m_battle != nullptr ? &m_battle->values() : nullptr;
    // The tracker is left standing here, so the next hit goes on adding to it.
    if (!last || (values != nullptr && values->phase == 2)) return;
    // A flag of 1 is used up once: it turns to 2, and the damage tracked so far is dropped without
    // stun, knock-out or points.
    if (values != nullptr && values->reaimFlag == 1) {
        values->reaimFlag = 2;
        marks.damageTracker = 0;
        return;
    }

    if (values != nullptr) values->mpSufficiency = 100;
    target->recalcParams();
    marks.sleepInterrupt = false;
    // Refreshed before alive is asked. The answer against work.aliveBefore picks the branch:
    // unchanged leads to stun and flinch, newly alive to revive, newly down to die.
    target->updateAliveFlag();
    const bool sameKind = attacker != nullptr && attacker->getKind() == target->getKind();
    const bool alive = target->alive();
    if (alive == work.aliveBefore) {
        if (target->getParam(BtlChara::kStun) > 0) {
            std::int64_t amount = record.stunBonus;
            // The hit's own stun bonus counts against anyone; the attacker's act and status add to
            // it only against the other kind.
            if (!sameKind)
                amount += std::int64_t{bc::act(attacker, bc::ACT_PASSIVE_ADD_STUN)} +
                          bc::status(attacker, bc::kStatusAddStun);
            work.stunDamage = bc::wrap(amount);
            target->damageStunGauge(work.stunDamage);
        }
        // The guard flag is spent by this settlement and stands in for the flinch. Otherwise a
        // flinch needs a real loss, dealt by someone else, on a target holding no counter.
        if (target->stateFlags[kBtlFlagGuard] != 0) {
            target->stateFlags[kBtlFlagGuard] = 0;
        } else if (work.damageRan && attacker != target && marks.counterPercent <= 0) {
            target->flinch();
        }
    } else if (alive) {
        target->revive();
    } else {
        // A knock-out by one's own side, or without an attacker, is not credited; the attacker's
        // id is noted only for party members.
        if (attacker != nullptr && !sameKind) {
            marks.killedByOpponent = true;
            if (values != nullptr) {
                values->lastDefeatedKind = target->getKind();
                if (attacker->getKind() == kBtlCharaParty)
                    values->lastKnockOutAttackerId = attacker->id;
            }
        }
        // Without the fade: the battle's own death handling (or a boss's fall) takes it.
        target->die(false);
    }

    if (marks.cardReduce > 0) {
        if (BtlTimeline* timeline = m_battle != nullptr ? m_battle->parts().timeline : nullptr)
            timeline->reduceCard(target);
    }

    // The tracker is a net value, so a target healed by as much as it lost earns neither
    // achievement events nor burst points.
    if (marks.damageTracker > 0) {
        const bool isStunned = bc::stunned(*target);
        if (isStunned) {
            AchievementEvent event;
            event.setBreak();
            AchievementManager::instance().dispatchEvent(event);
        }
        if (work.attributeProduct > 1.0f && target->getKind() == kBtlCharaMonster) {
            AchievementEvent event;
            event.setWeakHit();
            AchievementManager::instance().dispatchEvent(event);
        }
        if (attacker != nullptr) {
            std::int64_t points = attacker->burstPoints(
                record.chainValue, attacker->getKind(), target->getKind(), work.attributeProduct,
                static_cast<std::int32_t>(targets.size()), isStunned, work.gaugeSum);
            // An item adds its burst traits once per declared hit: 3 hits with a sum of 5 give 15
            // more points.
            if (record.actionKind == bc::kItemAction)
                points += std::int64_t{record.hitsDeclared} *
                          attacker->usedItem.sumTraitRange(bc::kRangeBurst, false);
            BtlHudMgr* hudMgr = m_battle != nullptr ? m_battle->parts().hud : nullptr;
            if (BtlHudBurst* burst = hudMgr != nullptr ? hudMgr->burst() : nullptr)
                burst->add(bc::wrap(points));
        }
    }
    // Cleared only after the points were reckoned, so the target's next group of hits starts from
    // 0.
    marks.damageTracker = 0;
}
