// The damage manager's set-up of an action and its hits over the targets.
#include "battle/damage/btl_damage_mgr.h"

#include <algorithm>

#include "app/memory/random.h"
#include "battle/btl_context.h"
#include "battle/btl_field_act_mgr.h"
#include "battle/btl_globals.h"
#include "battle/btl_least_parts.h"
#include "battle/btl_timeline.h"
#include "battle/chara/btl_chara.h"
#include "battle/chara/btl_chara_mgr.h"
#include "battle/damage/btl_damage_math.h"
#include "battle/hud/btl_hud_burst.h"
#include "battle/hud/btl_hud_damage.h"
#include "battle/hud/btl_hud_message.h"
#include "battle/hud/btl_hud_mgr.h"
#include "data/items/item_instance.h"
#include "data/kinds/effect_kind_table.h"
#include "data/tables/skill_data.h"
#include "field/world/field_trace.h"

namespace btl_damage_mgr_detail {

// Resolves a battle action in two stages. setupAction turns the record into entries, targeting and
// targets; each later call of hit then picks targets by the record's mode and sends them through
// hitTarget, which drops avoided ones, computes the rates and lets applyEffects run every entry.
// The lists stay in the manager between hits, so setupAction has to come first; hit reloads them
// itself only for a skill while reaimFlag is set. The work block is shared scratch for one target
// at a time, so targets must be resolved one after another.
constexpr std::int32_t kSkillAction = 0;
constexpr std::int32_t kItemAction = 1;
constexpr std::int32_t kFieldAct = 2;
// Field act ids run from 0 to 35; setupAction loads no entries for an id outside that range.
constexpr std::int32_t kFieldActCount = 36;
constexpr std::int32_t ACT_CURE_REVIVE = 103;
constexpr std::int32_t ACT_REVIVE_SICKNESS = 318;
constexpr std::int32_t ACT_ABSORB_DAMAGE_AND_REFLECT = 244;
constexpr std::int32_t ACT_EQUIP_REDUCE_CHECKRATE = 137;
constexpr std::int32_t kStatusNoArea = 29;
constexpr std::int32_t kTagAvoided = 69;

// The entry kinds whose min and max setupAction shifts by the attacker's chance bonus and the
// target's reduction.
bool isStatusKind(std::int32_t kind) {
    return (kind >= 33 && kind <= 42) || kind == 100 || kind == 310;
}

using btl_damage_math::wrapAdd;

// The last hit of every group of hitsDeclared / perTarget hits (each count at least 1).
bool isLastHit(const BtlHitRecord& record) {
    // Both clamps keep a count of 0 from ending up as a divisor. With fewer hits declared than
    // perTarget the quotient is 0, n becomes 1 and every hit counts as a last one.
    const std::int32_t perTarget = std::max(record.perTarget, 1);
    const std::int32_t n = std::max(record.hitsDeclared / perTarget, 1);
    // With 6 hits declared and 2 per target, n is 3: hitCount 2 gives 2 % 3 + 1 = 3 and is a last
    // hit, as is 5, while 3 gives 1 and is not.
    return record.hitCount % n + 1 == n;
}

}  // namespace btl_damage_mgr_detail

namespace dmd = btl_damage_mgr_detail;

BtlDamageMgr::BtlDamageMgr(BtlContext* battle) : m_battle(battle) {}

BtlDamageMgr::~BtlDamageMgr() = default;

// Does nothing until hud is set, so callers need no test of their own.
void BtlDamageMgr::notify(std::int32_t tag, BtlChara* chara, std::int32_t /*unused*/) {
    if (hud != nullptr) hud->showTag(tag, chara);
}

void BtlDamageMgr::loadSkillEntries(BtlChara& attacker, const BtlHitRecord& record) {
    // The attacker's column of the skill when it holds one, else the skill table's own row.
    const std::int32_t column = attacker.findSkillColumn(record.actionId);
    const vantor::SkillRecord* skill = column >= 0 ? attacker.getSkillRecord(column) : nullptr;
    if (skill == nullptr) skill = vantor::skillRecord(record.actionId);
    // Without a record targeting keeps its former values. The type becomes the side and the range
    // the area, which collectTargets uses later.
    if (skill != nullptr) targeting = {skill->type, skill->range, skill->summaryFlag};
    if (column >= 0) attacker.collectSkillEffects(column, entries);
    // Also covers a column that yields no effects. The test relies on the caller having cleared
    // entries; with old ones left in, the table's effects would never be built.
    if (entries.empty()) vantor::buildSkillEffects(record.actionId, entries);
}

// Appends to targets, so the caller clears the list first, and reads targeting.area, which must be
// final by then.
void BtlDamageMgr::collectTargets(BtlChara* target) {
    BtlTargetSelect* select = m_battle != nullptr ? m_battle->parts().targets : nullptr;
    if (select != nullptr) {
        select->collect(target, targeting.area, targets);
    } else if (target != nullptr) {
        targets.push_back(target);
    }
}

void BtlDamageMgr::setupAction(BtlHitRecord& record) {
    ++setups;
    BtlCharaMgr* charas = m_battle != nullptr ? m_battle->parts().charas : nullptr;
    if (charas == nullptr) return;
    BtlChara* attacker = charas->findById(record.attackerId);
    BtlChara* target = charas->findById(record.targetId);
    // Only a field act may go on without a target of its own.
    if (target == nullptr && record.actionKind != dmd::kFieldAct) return;
    // The loaders and collectTargets add to these lists, so leftovers of the previous action would
    // be applied again.
    entries.clear();
    targets.clear();
    if (record.actionKind == dmd::kSkillAction) {
        if (attacker == nullptr) return;
        loadSkillEntries(*attacker, record);
        // Runs after the entries are loaded, because it scales the first of them.
        setupSkillValues(attacker, target, record);
    } else if (record.actionKind == dmd::kItemAction) {
        if (attacker == nullptr) return;
        const vantor::ItemInstance& item = attacker->usedItem;
        item.buildUseEffects(entries, record.itemUse);
        std::int32_t spec[2] = {targeting.side, targeting.area};
        std::int32_t count = 0;
        item.getTargetSpec(spec, count, record.itemUse);
        // An item sets only side and area; the selector keeps what it held.
        targeting.side = spec[0];
        targeting.area = spec[1];
    } else if (record.actionKind == dmd::kFieldAct) {
        if (record.actionId >= 0 && record.actionId < dmd::kFieldActCount) {
            std::int32_t summary[3];
            vantor::fieldEffectSummary(record.actionId, summary);
            targeting = {summary[0], summary[1], summary[2]};
            vantor::buildFieldEffectEffects(record.actionId, entries);
        }
        collectTargets(target);
        // hitTarget skips anyone whose avoidResult is 1, so a mark left by an earlier action would
        // make the field act miss.
        for (BtlChara* listed : targets) listed->marks.avoidResult = 0;
        // Leaves before the code below, which reads the attacker; a field act may have none.
        return;
    }
    // Status entries are shifted by the attacker's chance bonus less the target's reduction.
    const std::int32_t shift =
        attacker->getParam(BtlChara::kStatusChance) -
        (target->hasAct(dmd::ACT_EQUIP_REDUCE_CHECKRATE)
             ? target->actValue(dmd::ACT_EQUIP_REDUCE_CHECKRATE, 0)
             : 0);
    // A bonus of 10 against a reduction of 25 gives a shift of -15, which turns an entry of 40..60
    // into 25..45. The bounds are not clamped here and may become negative.
    if (shift != 0) {
        for (ItemEffectEntry& entry : entries) {
            if (!dmd::isStatusKind(entry.action)) continue;
            entry.min = dmd::wrapAdd(entry.min, shift);
            entry.max = dmd::wrapAdd(entry.max, shift);
        }
    }
    // Has to come before collectTargets, which hands the area to the target selection.
    if (attacker->hasStatusKind(dmd::kStatusNoArea)) targeting.area = 0;
    collectTargets(target);
}

void BtlDamageMgr::hit(BtlHitRecord& record) {
    ++hits;
    if (m_battle == nullptr) return;
    // Reset for each hit, before any of the returns that follow, so a hit that resolves nothing
    // does not keep the former flag.
    m_battle->values().hitSound = false;
    BtlCharaMgr* charas = m_battle->parts().charas;
    if (charas == nullptr) return;
    BtlChara* attacker = charas->findById(record.attackerId);
    // Without its attacker only a field act resolves.
    if (attacker == nullptr && record.actionKind != dmd::kFieldAct) return;
    // The attacker is not null in this branch: the return above lets a missing one pass only for a
    // field act, and this asks for a skill.
    if (m_battle->values().reaimFlag != 0 && record.actionKind == dmd::kSkillAction) {
        entries.clear();
        targets.clear();
        loadSkillEntries(*attacker, record);
        collectTargets(charas->findById(record.targetId));
    }
    targetsDone = 0;
    // Modes 0 and 2 go over the whole list, 1 takes the character manager's current target and not
    // the list, 3 draws one listed target at random; any other mode hits nobody.
    switch (record.targetMode) {
        case 0:
        case 2: {
            // A copy: a target's death may change what the list holds.
            const std::vector<BtlChara*> list = targets;
            for (BtlChara* target : list) {
                // Raised before the target is resolved, so code run by hitTarget sees 1 for the
                // first target. Modes 1 and 3 leave it at 0.
                ++targetsDone;
                hitTarget(attacker, target, record);
            }
            break;
        }
        case 1:
            if (charas->target != nullptr) hitTarget(attacker, charas->target, record);
            break;
        case 3:
            // An empty list would make the upper bound of the draw -1 and the index invalid.
            if (!targets.empty()) {
                const std::int32_t pick =
                    vantor::randomIntRange(0, static_cast<std::int32_t>(targets.size()) - 1);
                hitTarget(attacker, targets[static_cast<std::size_t>(pick)], record);
            }
            break;
        default:
            break;
    }
    BtlHudMgr* hudMgr = m_battle->parts().hud;
    BtlHudMessage* message = hudMgr != nullptr ? hudMgr->message() : nullptr;
    const bool last = dmd::isLastHit(record);
    // A field act shows its own message and ends here; the monster's skill description and the
    // reflect clean-up are for skills and items.
    if (record.actionKind == dmd::kFieldAct) {
        if (last && message != nullptr) message->showFieldActMessage(record.actionId);
        return;
    }
    if (attacker != nullptr && attacker->getKind() == kBtlCharaMonster && last &&
        message != nullptr)
        message->showSkillDescription(record.hudValue);
    BtlTimeline* timeline = m_battle->parts().timeline;
    BtlBattleValues& values = m_battle->values();
    // Runs once after all targets of the hit, and only with a chain value of 0 or more, a percent
    // that is not negative and an entry of kind 244.
    if (timeline != nullptr && timeline->chainValue >= 0 && values.absorbReflectPercent >= 0 &&
        std::any_of(entries.begin(), entries.end(), [](const ItemEffectEntry& e) {
            return e.action == dmd::ACT_ABSORB_DAMAGE_AND_REFLECT;
        })) {
        values.absorbReflectPercent = 0;
        values.absorbReflectTotal = 0;
        charas->finishReflect();
    }
}

void BtlDamageMgr::hitTarget(BtlChara* attacker, BtlChara* target, BtlHitRecord& record) {
    if (target == nullptr) return;
    // An avoided target leaves before the hit is counted, so it gets no hit effect, rates or
    // entries, just the tag, and the attacker is marked as having missed.
    if (target->marks.avoidResult == 1) {
        notify(dmd::kTagAvoided, target);
        if (attacker != nullptr) attacker->marks.missed = true;
        return;
    }
    ++battleHitsResolved;
    // hitEffect is stored one higher than the effect's number, with 0 for none: 5 plays effect 4.
    if (record.hitEffect != 0 && m_battle != nullptr)
        m_battle->playHitEffect(record.hitEffect - 1, record.hitEffectValue, *target);
    // Must precede applyEffects, whose rolls and factors work on the bounds and rates set here for
    // this target.
    computeRates(attacker, target, record, record.share);
    applyEffects(attacker, target, record);
}

void BtlDamageMgr::applyEffects(BtlChara* attacker, BtlChara* target, BtlHitRecord& record) {
    const bool fieldAct = record.actionKind == dmd::kFieldAct;
    // A target that is down is skipped unless some entry revives. One such entry lets the whole
    // list run, the entries before it included. Field acts are not held back.
    if (!target->alive() && !fieldAct) {
        const bool revives = std::any_of(entries.begin(), entries.end(), [](const auto& e) {
            return e.action == dmd::ACT_CURE_REVIVE || e.action == dmd::ACT_REVIVE_SICKNESS;
        });
        if (!revives) return;
    }
    work.voiceRow = -1;
    if (record.actionKind == dmd::kSkillAction) {
        work.voiceRow = vantor::skillSeId(record.actionId);
    } else if (attacker != nullptr) {
        work.voiceRow = attacker->usedItem.hitSound();
    }
    // Taken before the first entry runs, because the entries change both values.
    work.hpBefore = target->getParam(BtlChara::kHp);
    work.aliveBefore = target->alive();
    work.damageRan = false;
    work.criticalShown = false;
    work.gaugeSum = 0;
    // Starts at 1 because factors are multiplied into it, while gaugeSum starts at 0 for a sum.
    // The attack rate, power, flat bonus and stun damage in work are not reset here.
    work.attributeProduct = 1.0f;
    work.defence.clear();
    target->collectAttributes(work.defence);
    BtlCharaMgr* charas = m_battle != nullptr ? m_battle->parts().charas : nullptr;
    // The record's own test: a field act has no attacker to ask.
    const bool lastHit = dmd::isLastHit(record);
    // Taken by reference: changes to an entry's action and rate are made in the manager's own list
    // and remain after this target.
    for (ItemEffectEntry& entry : entries) {
        if (entry.action < 0) continue;
        // Kinds carrying this flag take effect once per group of hits, on its last one, and not on
        // every hit.
        if (vantor::getEffectKindFlag(entry.action, 0) && !lastHit) continue;
        // A negative side fits everyone; otherwise it must equal the target's kind, so one action
        // can treat party and monsters differently.
        if (entry.side >= 0 && entry.side != target->getKind()) continue;
        BtlEntryContext ctx;
        ctx.attacker = attacker;
        ctx.target = target;
        ctx.record = &record;
        ctx.entry = &entry;
        ctx.lastHit = lastHit;
        // Rolled anew for each entry and each target, so two targets of the same hit can get
        // different values.
        rollValues(entry, ctx.main, ctx.sec);
        if (entry.action == 85 && attacker != nullptr && attacker->marks.counterPercent > 0) {
            // A counter carried out: the stored damage dealt back.
            entry.action = 0;
            // The stored damage plus 100 is scaled by the percent: 30 percent of 50 stored gives
            // 30 x 150 / 100 = 45. The entry is now of kind 0, so the gauge weight and the
            // dispatch below treat it as that kind.
            ctx.main = static_cast<std::int32_t>(
                std::int64_t{attacker->marks.counterPercent} *
                (std::int64_t{attacker->marks.storedDamage} + 100) / 100);
        }
        // The list starts with the entry's own attribute; skill 0 adds the attacker's attack
        // attributes, and each one contributes a factor.
        std::vector<std::int32_t> attacks{entry.attribute};
        if (record.actionId == 0 && record.actionKind == dmd::kSkillAction && attacker != nullptr)
            attacker->collectAttackAttributes(attacks);
        for (std::int32_t attack : attacks) {
            const float factor = attributeFactor(attack, work.defence);
            // Factors multiply, so 2 and 0.5 cancel out. This must happen before dispatch, which
            // works with the entry's rate.
            entry.rate *= factor;
            work.attributeProduct *= factor;
        }
        // Read after the counter above may have changed the action, so the weight is that of the
        // kind that really runs.
        work.gaugeSum = dmd::wrapAdd(work.gaugeSum, vantor::getEffectKindValue(entry.action));
        // Read again for every entry, so the trace gives the damage of that entry alone; a heal
        // comes out negative.
        const std::int32_t hp = target->getParam(BtlChara::kHp);
        dispatch(ctx);
        fieldTrace("battle hit " + std::to_string(attacker != nullptr ? attacker->id : -1) + " " +
                   std::to_string(target->id) + " kind " + std::to_string(entry.action) +
                   " result " + std::to_string(entry.hitResult) + " critical " +
                   std::to_string(target->stateFlags[kBtlFlagCritical]) + " damage " +
                   std::to_string(hp - target->getParam(BtlChara::kHp)));
    }
    // Follows the loop because it works on what all entries together left in work. Field acts skip
    // it.
    if (!fieldAct) afterTarget(attacker, target, record);
    BtlFieldActMgr* fieldActs = m_battle != nullptr ? m_battle->parts().fieldActs : nullptr;
    // The attacker's counts of shown numbers and tags start over after each target, except while a
    // field act is set (number other than -1) and this action is not one itself.
    if ((fieldActs == nullptr || fieldActs->number == -1) || fieldAct) {
        if (attacker != nullptr) {
            attacker->counters[kBtlCountNumbersShown] = 0;
            attacker->counters[kBtlCountTagsShown] = 0;
        }
        if (hud != nullptr) hud->sinceLastSpawn = 1.0f;
    }
    (void)charas;
}
