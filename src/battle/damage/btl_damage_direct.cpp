// The effect kinds that change the characters, the turn order or the battle's values in place.
#include <algorithm>

#include "app/memory/random.h"
#include "battle/btl_context.h"
#include "battle/btl_field_act_mgr.h"
#include "battle/btl_least_parts.h"
#include "battle/btl_timeline.h"
#include "battle/chara/btl_chara.h"
#include "battle/chara/btl_chara_mgr.h"
#include "battle/damage/btl_damage.h"
#include "battle/damage/btl_damage_kinds.h"
#include "battle/damage/btl_damage_mgr.h"
#include "battle/hud/btl_hud_burst.h"
#include "battle/hud/btl_hud_damage.h"
#include "battle/hud/btl_hud_message.h"
#include "battle/hud/btl_hud_mgr.h"
#include "data/items/item_instance.h"

namespace btl_damage_direct_detail {

// Applies the effects that take hold at once, by writing to the characters' marks and gauges, the
// timeline, the HUD or the shared battle values. Two entry points, btlDirectEffect and
// btlDirectAssist, fetch the battle from the manager, give up without one, and switch on the
// entry's action; an action they don't list is ignored. The entry's main and sec amounts change
// meaning from case to case. Where hit points or buffs are involved, the cases build a damage,
// recovery or buff object and run it on the spot. Counters in the battle values and marks carry
// state from one call to the next.
constexpr std::int32_t ACT_CHANGE_DROPRATE = 108;
constexpr std::int32_t ACT_SUICIDE_SELF = 110;
constexpr std::int32_t ACT_COPY_EFFECT = 112;
constexpr std::int32_t ACT_RETURN_WT = 116;
constexpr std::int32_t ACT_ACCELARATE_WT = 117;
constexpr std::int32_t ACT_AREA_SPLIT_BREAK = 119;
constexpr std::int32_t ACT_ABSORB_CHARGE = 120;
constexpr std::int32_t ACT_DAMAGE_BURST = 121;
constexpr std::int32_t ACT_SUPPORT_DECRESAS = 122;
constexpr std::int32_t ACT_PERCENT_DOUBLE_ACTION = 123;
constexpr std::int32_t ACT_RESIST_KNOCKBACK = 141;
constexpr std::int32_t ACT_INSTANT_AVOID = 147;
constexpr std::int32_t ACT_FIELD_EFF_ADD = 200;
constexpr std::int32_t ACT_DISPELL_TIME_CARD = 219;
constexpr std::int32_t ACT_TIMECARD_INCREASE = 220;
constexpr std::int32_t ACT_ABSORB_DAMAGE_AND_REFLECT = 244;
constexpr std::int32_t ACT_ASSIST_GATHERING = 245;
constexpr std::int32_t ACT_SUPPORT_INCRESAS = 254;
constexpr std::int32_t ACT_CARD_MASK = 263;
constexpr std::int32_t ACT_ENEMY_BURST_DAMAGE = 298;
constexpr std::int32_t ACT_ASSIST_REDUCE_DAMAGE = 81;
constexpr std::int32_t ACT_ASSIST_EVADE_ATTACK = 82;
constexpr std::int32_t ACT_REDUCE_TIME_CARD = 84;
constexpr std::int32_t ACT_ASSIST_EVADE_AREA_ATTACK = 86;
constexpr std::int32_t ACT_PLUS_ATK = 55;
constexpr std::int32_t ACT_PLUS_DEF = 56;
constexpr std::int32_t ACT_PLUS_SPD = 57;

// Reduces a 64-bit result to its low 32 bits, so sums and products are worked out wide and wrap
// around here rather than overflow as signed arithmetic. For example, 3000000000 becomes
// -1294967296.
std::int32_t wrap(std::int64_t v) {
    return static_cast<std::int32_t>(static_cast<std::uint64_t>(v));
}

// The first empty assist-evader slot takes the id, else the second.
void takeEvaderSlot(BtlBattleValues& values, std::int32_t id) {
    // -1 marks an empty slot. When both are taken, the newcomer replaces the second and the first
    // is kept.
    if (values.assistEvaders[0] == -1) {
        values.assistEvaders[0] = id;
    } else {
        values.assistEvaders[1] = id;
    }
}

// Works out how far a return pushes the target back: main divided by the number of returns so far,
// then cut by the knockback resistance in percent. With main 60, the third return at resistance 25
// gives 60 / 3 x 0.75 = 15. The caller raises returnCounter first.
std::int32_t returnAmount(const BtlChara& target, std::int32_t main) {
    const std::int32_t resist =
        target.hasAct(ACT_RESIST_KNOCKBACK) ? target.actValue(ACT_RESIST_KNOCKBACK, 0) : 0;
    // At least 1, so a counter of zero or below can't upset the division.
    const float counter = static_cast<float>(std::max(target.marks.returnCounter, 1));
    const float v = 1.0f / counter * static_cast<float>(main) *
                    static_cast<float>(100 - std::int64_t{resist}) / 100.0f;
    // Converting a float outside the int range is undefined, so both ends are clamped before the
    // cast. The negated comparison also catches NaN, which becomes 0.
    if (!(v > -2147483648.0f)) return v != v ? 0 : INT32_MIN;
    if (v >= 2147483648.0f) return INT32_MAX;
    return static_cast<std::int32_t>(v);
}

// Runs once per target but rewards the attacker once, after the last one. The count lives in the
// battle values because it has to survive between those calls.
void absorbCharge(BtlDamageMgr& m, BtlEntryContext& ctx, BtlBattleValues& values) {
    // Counted before the alive check, so a target that is already down still adds to the reward.
    ++values.absorbChargeCount;
    if (ctx.target->alive()) ctx.target->knockOut();
    BtlChara* attacker = ctx.attacker;
    // The reward waits until targetsDone has reached the number of targets. Without an attacker
    // the targets are still knocked out and counted.
    if (attacker == nullptr || m.targetsDone < static_cast<std::int32_t>(m.targets.size())) return;
    const std::int32_t c = values.absorbChargeCount;
    // Two targets with main 15 and sec 4 heal the attacker by 30 and raise each of the three buffs
    // by 8.
    BtlDamageRecoveryHp(&m, attacker, wrap(std::int64_t{c} * ctx.main)).run();
    for (std::int32_t kind : {ACT_PLUS_ATK, ACT_PLUS_DEF, ACT_PLUS_SPD})
        BtlDamageBuff(&m, attacker, attacker, kind, wrap(std::int64_t{c} * ctx.sec), 0, 0).run();
}

// Gives the battle one found item. The field is asked first, and a random monster drop is taken
// only if the field yields nothing.
void gather(BtlContext& battle) {
    vantor::ItemInstance item;
    if (!battle.gatherFieldItem(item)) {
        BtlCharaMgr* charas = battle.parts().charas;
        if (charas == nullptr || !charas->takeRandomMonsterDrop(item)) return;
    }
    // A negative id means no real item, so neither the drops nor the message see it.
    if (item.itemId < 0) return;
    // The item is recorded before the HUD is looked up, so a missing HUD costs only the message.
    battle.addBattleDrop(item);
    BtlHudMgr* hud = battle.parts().hud;
    if (BtlHudMessage* message = hud != nullptr ? hud->message() : nullptr)
        message->showGathered(item.itemId);
}

}  // namespace btl_damage_direct_detail

namespace bdx = btl_damage_direct_detail;

// The entry and the target must be present, as the cases use them unchecked; the attacker,
// timeline and HUD may be missing and are tested where needed.
void btlDirectEffect(BtlDamageMgr& m, BtlEntryContext& ctx) {
    BtlContext* battle = m.battle();
    if (battle == nullptr) return;
    BtlChara* attacker = ctx.attacker;
    BtlChara* target = ctx.target;
    BtlTimeline* timeline = battle->parts().timeline;
    BtlBattleValues& values = battle->values();
    switch (ctx.entry->action) {
        case bdx::ACT_CHANGE_DROPRATE:
            target->marks.dropRate = ctx.main;
            m.notify(56, target);
            return;
        case bdx::ACT_SUICIDE_SELF:
            // A dead attacker ends the case before the tag, so a repeated effect shows nothing on
            // the target.
            if (attacker == nullptr || !attacker->alive()) return;
            attacker->knockOut();
            attacker->updateAliveFlag();
            attacker->die(false);
            m.notify(51, target);
            return;
        case bdx::ACT_COPY_EFFECT:
            m.notify(57, target);
            return;
        case bdx::ACT_RETURN_WT:
            // Raised before returnAmount reads it, so the first return divides by 1 and the second
            // by 2. It grows even without a timeline.
            ++target->marks.returnCounter;
            if (timeline != nullptr)
                timeline->delayChara(target, bdx::returnAmount(*target, ctx.main), true);
            m.notify(58, target);
            return;
        case bdx::ACT_ACCELARATE_WT:
            if (timeline != nullptr) timeline->advanceChara(target, ctx.main, true);
            m.notify(59, target);
            return;
        case bdx::ACT_AREA_SPLIT_BREAK: {
            // The amount is shared among the targets in whole numbers: 6 over three targets is 2
            // each, and 7 over two is 3. An empty list counts as one target.
            const std::int32_t count = std::max(static_cast<std::int32_t>(m.targets.size()), 1);
            target->damageStunGauge(ctx.main / count);
            return;
        }
        case bdx::ACT_ABSORB_CHARGE:
            bdx::absorbCharge(m, ctx, values);
            return;
        case bdx::ACT_DAMAGE_BURST: {
            BtlHudMgr* hud = battle->parts().hud;
            if (BtlHudBurst* burst = hud != nullptr ? hud->burst() : nullptr)
                burst->subtract(ctx.main);
            return;
        }
        case bdx::ACT_SUPPORT_DECRESAS:
            if (target->getKind() == kBtlCharaParty)
                target->changeSupportGauge(bdx::wrap(-std::int64_t{ctx.main}));
            return;
        case bdx::ACT_SUPPORT_INCRESAS:
            if (target->getKind() == kBtlCharaParty) target->changeSupportGauge(ctx.main);
            return;
        case bdx::ACT_PERCENT_DOUBLE_ACTION:
            // The mark's current value is added to main to form the chance: 40 stored and main 60
            // make 100 percent. A failed roll leaves the marks untouched.
            if (attacker == nullptr ||
                !vantor::chancePercent(
                    bdx::wrap(std::int64_t{attacker->marks.doubleActionValue} + ctx.main)))
                return;
            // Success costs sec, which lowers the chance of the next roll: 40 less 15 leaves 25.
            attacker->marks.doubleActionValue =
                bdx::wrap(std::int64_t{attacker->marks.doubleActionValue} - ctx.sec);
            attacker->marks.secondAction = true;
            if (timeline != nullptr) timeline->markDoubleAction(attacker);
            return;
        case bdx::ACT_INSTANT_AVOID:
            target->marks.instantAvoid = ctx.main;
            return;
        case bdx::ACT_FIELD_EFF_ADD:
            if (BtlFieldActMgr* acts = battle->parts().fieldActs) {
                // Without an attacker the field effect is not counted as the party's.
                acts->ownerParty = attacker != nullptr && attacker->getKind() == kBtlCharaParty;
                acts->number = ctx.main;
            }
            return;
        case bdx::ACT_DISPELL_TIME_CARD:
            // Clears the reserved cards of everyone of the target's kind, not just the target's
            // own.
            if (timeline != nullptr) timeline->clearReservedOfKind(target->getKind());
            m.notify(62, target);
            return;
        case bdx::ACT_TIMECARD_INCREASE:
            if (timeline != nullptr) timeline->addCards(ctx.main, ctx.sec);
            return;
        case bdx::ACT_ABSORB_DAMAGE_AND_REFLECT:
            // Outside a chain, or with no timeline, this sets the percentage and starts the
            // reflecting. Within a chain it deals the collected total plus sec instead: 30
            // collected and sec 5 make 35 damage, and main plays no part.
            if (timeline == nullptr || timeline->chainValue < 0) {
                values.absorbReflectPercent = ctx.main;
                if (BtlCharaMgr* charas = battle->parts().charas) charas->startReflect();
            } else if (attacker != nullptr) {
                BtlDamageHp(&m, attacker, target,
                            bdx::wrap(std::int64_t{values.absorbReflectTotal} + ctx.sec),
                            m.work.voiceRow, ctx.entry->attribute, ctx.lastHit)
                    .run();
                // Records in the manager's working state that damage was run from here.
                m.work.damageRan = true;
            }
            return;
        case bdx::ACT_ASSIST_GATHERING:
            bdx::gather(*battle);
            return;
        case bdx::ACT_CARD_MASK:
            if (timeline != nullptr) timeline->maskCards();
            return;
        case bdx::ACT_ENEMY_BURST_DAMAGE:
            // A full gauge is left alone and is not shown either.
            if (target->isGaugeFull()) return;
            target->addGauge(bdx::wrap(-std::int64_t{ctx.main}));
            target->showGauge();
            return;
        default:
            return;
    }
}

// Handles the assist kinds, which only leave marks or ids behind and send no tag.
void btlDirectAssist(BtlDamageMgr& m, BtlEntryContext& ctx) {
    BtlContext* battle = m.battle();
    if (battle == nullptr) return;
    BtlBattleValues& values = battle->values();
    switch (ctx.entry->action) {
        case bdx::ACT_ASSIST_REDUCE_DAMAGE:
            ctx.target->marks.guardPercent = ctx.main;
            return;
        case bdx::ACT_ASSIST_EVADE_ATTACK:
            // The attacker's id is stored here, while the area variant below stores the target's.
            if (ctx.attacker != nullptr) bdx::takeEvaderSlot(values, ctx.attacker->id);
            return;
        case bdx::ACT_REDUCE_TIME_CARD:
            ctx.target->marks.cardReduce = 1;
            return;
        case bdx::ACT_ASSIST_EVADE_AREA_ATTACK: {
            const BtlCharaMgr* charas = battle->parts().charas;
            // The partner takes no slot, so both stay free for others.
            if (charas != nullptr && charas->partner == ctx.target) return;
            bdx::takeEvaderSlot(values, ctx.target->id);
            return;
        }
        default:
            return;
    }
}
