// The effect kinds' handlers: one table names the handler of every kind 0..318, and each handler
// builds the application of an entry's rolled values and runs it.
#include "battle/damage/btl_damage_kinds.h"

#include <algorithm>
#include <array>
#include <initializer_list>

#include "battle/btl_context.h"
#include "battle/btl_least_parts.h"
#include "battle/chara/btl_chara.h"
#include "battle/chara/btl_chara_mgr.h"
#include "battle/damage/btl_damage.h"
#include "battle/damage/btl_damage_mgr.h"

namespace btl_damage_kinds_detail {

using H = BtlKindHandler;
// The array bound and the range check in btlKindHandler both rest on this. A kind of 319 or more
// in a group would make the table's constant evaluation fail, so adding one means raising this
// first.
constexpr std::int32_t kKinds = 319;

// The list refers to its elements without owning them, so a Group is only good inside buildTable,
// where the braces that fill it live just as long.
struct Group {
    H handler;
    std::initializer_list<std::int32_t> kinds;
};

// Turns the lists, which are easy to read by handler, into an array that is quick to read by kind.
// Kinds that no list names, such as 10 or 12, keep the zero value, which is None because None
// stands first in the enum.
constexpr std::array<H, kKinds> buildTable() {
    std::array<H, kKinds> table{};
    const Group groups[] = {
        {H::AttackDamage, {0, 1, 8, 9, 11, 13, 14, 15, 16, 17, 18, 20, 79, 278, 317}},
        {H::FixedDamage, {2}},
        {H::PercentDamage, {3}},
        {H::PercentMpDamage, {4}},
        {H::MpDamage, {5}},
        {H::SelfCost, {6}},
        {H::TurnDamage, {7}},
        {H::DamageOverTime, {21, 22}},
        {H::Heal, {23, 26, 27, 28, 30, 31, 309}},
        {H::MpHeal, {24}},
        {H::StunHeal, {32}},
        {H::Ailment, {33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 248, 249, 310, 312, 313}},
        {H::Cure, {43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 250, 251, 311}},
        {H::PlusBuff,
         {55, 56, 57, 59, 65,  66,  67,  70,  71,  72,  73,  74,  75,  76,  77,  92,  93,  94,
          95, 97, 98, 99, 209, 211, 212, 213, 214, 231, 242, 262, 304, 305, 306, 307, 308, 316}},
        {H::MinusBuff, {60, 61, 62, 64, 96, 299}},
        {H::AllUp, {58}},
        {H::AllDown, {63}},
        {H::SelfBuff, {69}},
        {H::ValueBuff,
         {78, 118, 234, 201, 202, 203, 204, 205, 206, 207, 300, 301, 302, 303, 208, 210, 241, 243}},
        {H::Assist, {80, 85}},
        {H::DirectAssist, {81, 82, 84, 86}},
        {H::Drain, {87, 88, 89, 90, 91}},
        {H::Death, {100, 101, 102}},
        {H::Revive, {103}},
        {H::ReviveSickness, {318}},
        {H::Summon, {104}},
        {H::ModeShift, {105, 106, 109}},
        {H::Runaway, {107}},
        {H::Gift, {111}},
        {H::FullRecovery, {227}},
        {H::Direct,
         {108, 110, 112, 116, 117, 119, 120, 121, 122, 123, 147, 200, 219, 220, 244, 245, 254, 263,
          298}},
    };
    for (const Group& group : groups) {
        // A kind listed in two groups would compile and silently keep the later group's handler.
        for (std::int32_t kind : group.kinds) table[static_cast<std::size_t>(kind)] = group.handler;
    }
    return table;
}

// Built at compile time, so the table is ready before any static initializer could ask for a
// handler.
constexpr std::array<H, kKinds> kHandlers = buildTable();

// Kind 58 is applied as the three raising kinds 55, 56 and 57, and kind 63 as the three lowering
// kinds 60, 61 and 62. The kinds 58 and 63 themselves are not passed to a buff.
constexpr std::int32_t ACT_PLUS_ATK = 55;
constexpr std::int32_t ACT_PLUS_DEF = 56;
constexpr std::int32_t ACT_PLUS_SPD = 57;
constexpr std::int32_t ACT_MINUS_ATK = 60;
constexpr std::int32_t ACT_MINUS_DEF = 61;
constexpr std::int32_t ACT_MINUS_SPD = 62;
// Tells the two assists apart: both 80 and 85 share one handler, and whatever is not 80 becomes
// the counter.
constexpr std::int32_t ACT_ASSIST_GUARD = 80;
constexpr std::int32_t kTagStunHeal = 1;

using btl_kind_values::buff;
using btl_kind_values::param;
using btl_kind_values::scaled;
using btl_kind_values::wrap;

// Runs three separate buffs with the same amount and source. The lowering counterpart needs other
// kinds and a negated amount, so dispatch loops over those itself.
void threeBuffs(BtlDamageMgr& m, BtlChara* attacker, BtlChara* target, std::int32_t amount,
                std::int32_t source) {
    for (std::int32_t kind : {ACT_PLUS_ATK, ACT_PLUS_DEF, ACT_PLUS_SPD})
        buff(m, attacker, target, kind, amount, 0, source);
}

// The shared end of the HP damage kinds that dispatch works out itself. The flag is set after run
// returns, so code inside run still sees its earlier value.
void hpDamage(BtlDamageMgr& m, BtlEntryContext& ctx, std::int32_t amount) {
    BtlDamageHp damage(&m, ctx.attacker, ctx.target, amount, m.work.voiceRow, ctx.entry->attribute,
                       ctx.lastHit);
    damage.run();
    m.work.damageRan = true;
}

void mpDamage(BtlDamageMgr& m, BtlEntryContext& ctx, std::int32_t amount) {
    BtlDamageMp damage(&m, ctx.attacker, ctx.target, amount, m.work.voiceRow, ctx.entry->attribute,
                       ctx.lastHit);
    damage.run();
    m.work.damageRan = true;
}

}  // namespace btl_damage_kinds_detail

namespace bdk = btl_damage_kinds_detail;

// The range is checked before the cast, since a negative kind would turn into a huge index.
BtlKindHandler btlKindHandler(std::int32_t kind) {
    if (kind < 0 || kind >= bdk::kKinds) return BtlKindHandler::None;
    return bdk::kHandlers[static_cast<std::size_t>(kind)];
}

// Uses the values already rolled into the context, main and sec, and does not roll them here.
// Without an entry or a target nothing happens, even for effects that land on the attacker. The
// attacker may be null: cases that read it or aim at it check first, the others pass it on.
void BtlDamageMgr::dispatch(BtlEntryContext& ctx) {
    if (ctx.entry == nullptr || ctx.target == nullptr) return;
    const std::int32_t kind = ctx.entry->action;
    BtlChara* attacker = ctx.attacker;
    BtlChara* target = ctx.target;
    const float rate = ctx.entry->rate;
    // Added after the rate has been applied, so the rate does not scale it. The sums are made in
    // 64 bits and wrapped to 32 at the end.
    const std::int32_t flat = work.flat;
    using H = BtlKindHandler;
    switch (btlKindHandler(kind)) {
        case H::None:
            return;
        case H::AttackDamage:
            attackDamage(ctx);
            return;
        case H::FixedDamage:
            bdk::hpDamage(*this, ctx, bdk::wrap(std::int64_t{bdk::scaled(ctx.main, rate)} + flat));
            return;
        case H::PercentDamage: {
            // The product is taken in 64 bits before the division, so a large maximum does not
            // overflow. With 999 max HP and a main of 15 it is 14985 / 100, truncated to 149.
            const std::int64_t base =
                std::int64_t{bdk::param(target, BtlChara::kMaxHp)} * ctx.main / 100;
            bdk::hpDamage(*this, ctx, bdk::wrap(std::int64_t{bdk::scaled(base, rate)} + flat));
            return;
        }
        case H::PercentMpDamage: {
            const std::int64_t base =
                std::int64_t{bdk::param(target, BtlChara::kMaxMp)} * ctx.main / 100;
            bdk::mpDamage(*this, ctx, bdk::wrap(std::int64_t{bdk::scaled(base, rate)} + flat));
            return;
        }
        case H::MpDamage:
            bdk::mpDamage(*this, ctx, bdk::wrap(std::int64_t{bdk::scaled(ctx.main, rate)} + flat));
            return;
        // The cost is a percentage of the attacker's own max HP, and the attacker stands as both
        // source and target. It does not go through hpDamage, so work.damageRan stays as it was.
        case H::SelfCost: {
            if (attacker == nullptr) return;
            const std::int64_t base =
                std::int64_t{bdk::param(attacker, BtlChara::kMaxHp)} * ctx.main / 100;
            BtlDamageHpPoison(this, attacker, attacker,
                              bdk::wrap(std::int64_t{bdk::scaled(base, rate)} + flat), -1,
                              ctx.entry->attribute, ctx.lastHit)
                .run();
            return;
        }
        case H::TurnDamage: {
            // Without an attacker the count is 0, which leaves a factor of 100 and so a base equal
            // to main.
            const std::int64_t actions =
                attacker != nullptr ? attacker->counters[kBtlCountActions] : 0;
            // The factor is 100 percent plus sec for each counted action. Three actions with a sec
            // of 20 and a main of 50 give 160 * 50 / 100 = 80, before the rate and the flat value.
            const std::int64_t base =
                bdk::wrap(actions * ctx.sec + 100) * std::int64_t{ctx.main} / 100;
            bdk::hpDamage(*this, ctx, bdk::wrap(std::int64_t{bdk::scaled(base, rate)} + flat));
            return;
        }
        case H::DamageOverTime:
            // Here sec goes in as the buff's second value and the source is 0. The plus and minus
            // buffs do the reverse, so the last two arguments must not be swapped.
            bdk::buff(*this, attacker, target, kind, ctx.main, ctx.sec, 0);
            return;
        case H::Heal:
            btlHealKind(*this, ctx);
            return;
        case H::MpHeal:
            // The rate applies here, but the flat value does not.
            BtlDamageRecoveryMp(this, target, bdk::scaled(ctx.main, rate)).run();
            return;
        case H::StunHeal:
            // Healing is passed as negative stun damage. The negation is done in 64 bits because
            // the lowest 32-bit value has no positive counterpart, and the tag is shown whatever
            // the gauge did.
            target->damageStunGauge(bdk::wrap(-std::int64_t{ctx.main}));
            notify(bdk::kTagStunHeal, target);
            return;
        case H::Ailment:
            BtlDamageStatus(this, attacker, target, kind, ctx.main, ctx.sec).run();
            return;
        case H::Cure:
            BtlDamageCure(this, target, kind, ctx.main).run();
            return;
        case H::PlusBuff:
            bdk::buff(*this, attacker, target, kind, ctx.main, 0, ctx.sec);
            return;
        case H::MinusBuff:
            // Entries hold the size of a reduction as rolled, so the sign is turned here: a main
            // of 20 becomes an amount of -20.
            bdk::buff(*this, attacker, target, kind, bdk::wrap(-std::int64_t{ctx.main}), 0,
                      ctx.sec);
            return;
        case H::AllUp:
            bdk::threeBuffs(*this, attacker, target, ctx.main, ctx.sec);
            return;
        case H::AllDown:
            for (std::int32_t k : {bdk::ACT_MINUS_ATK, bdk::ACT_MINUS_DEF, bdk::ACT_MINUS_SPD})
                bdk::buff(*this, attacker, target, k, bdk::wrap(-std::int64_t{ctx.main}), 0,
                          ctx.sec);
            return;
        case H::SelfBuff:
            // The attacker is the one who receives the buff, and ctx.target is not used.
            if (attacker != nullptr)
                bdk::buff(*this, attacker, attacker, kind, ctx.main, 0, ctx.sec);
            return;
        case H::ValueBuff:
            btlValueBuff(*this, ctx);
            return;
        case H::Assist:
            // Both assists are built for the attacker alone.
            if (attacker == nullptr) return;
            if (kind == bdk::ACT_ASSIST_GUARD) {
                BtlDamageAssistGuard(this, attacker, ctx.main).run();
            } else {
                BtlDamageAssistCounter(this, attacker, ctx.main).run();
            }
            return;
        case H::DirectAssist:
            btlDirectAssist(*this, ctx);
            return;
        case H::Drain:
            BtlDamageDrainParam(this, attacker, target, kind, ctx.main).run();
            return;
        case H::Death:
            btlDeathKind(*this, ctx);
            return;
        case H::Revive:
            BtlDamageRevive(this, target, ctx.main).run();
            return;
        case H::ReviveSickness:
            BtlDamageReviveSickness(this, attacker, target, ctx.main, ctx.sec).run();
            return;
        case H::Summon: {
            if (attacker == nullptr || battle() == nullptr) return;
            // Without an action record the summon is built with -1 as its kind.
            const std::int32_t summonKind = ctx.record != nullptr ? ctx.record->actionId : -1;
            BtlDamageCall(this, summonKind, ctx.main, battle()->parts().charas,
                          battle()->parts().timeline, attacker)
                .run();
            return;
        }
        case H::ModeShift:
            btlModeShiftKind(*this, ctx);
            return;
        case H::Runaway:
            if (attacker != nullptr) BtlDamageEscape(this, attacker).run();
            return;
        case H::Gift:
            if (attacker != nullptr) BtlDamagePresentGift(this, attacker, ctx.main, ctx.sec).run();
            return;
        case H::FullRecovery:
            btlFullRecovery(*this, ctx);
            return;
        case H::Direct:
            btlDirectEffect(*this, ctx);
            return;
    }
}

// Names the application class for a kind without building anything. It follows dispatch by hand,
// so a handler changed there needs the same change here. The names are string literals, which
// callers must not free.
const char* BtlDamageMgr::handlerClassOf(std::int32_t kind) {
    using H = BtlKindHandler;
    switch (btlKindHandler(kind)) {
        case H::None:
            return "";
        case H::AttackDamage:
        case H::FixedDamage:
        case H::PercentDamage:
        case H::TurnDamage:
            return "BtlDamageHp";
        case H::PercentMpDamage:
        case H::MpDamage:
            return "BtlDamageMp";
        case H::SelfCost:
            return "BtlDamageHpPoison";
        case H::DamageOverTime:
        case H::PlusBuff:
        case H::MinusBuff:
        case H::AllUp:
        case H::AllDown:
        case H::SelfBuff:
        case H::ValueBuff:
            return "BtlDamageBuff";
        case H::Heal:
            return "BtlDamageRecoveryHpWithEff";
        case H::MpHeal:
            return "BtlDamageRecoveryMp";
        case H::Ailment:
            return "BtlDamageStatus";
        case H::Cure:
            return "BtlDamageCure";
        case H::Assist:
            // The one handler whose answer also depends on the kind, with the same test as in
            // dispatch.
            return kind == bdk::ACT_ASSIST_GUARD ? "BtlDamageAssistGuard"
                                                 : "BtlDamageAssistCounter";
        case H::Drain:
            return "BtlDamageDrainParam";
        case H::Death:
            return "BtlDamageDeath";
        case H::Revive:
            return "BtlDamageRevive";
        case H::ReviveSickness:
            return "BtlDamageReviveSickness";
        case H::Summon:
            return "BtlDamageCall";
        case H::ModeShift:
            return "BtlDamageModeShift";
        case H::Runaway:
            return "BtlDamageEscape";
        case H::Gift:
            return "BtlDamagePresentGift";
        case H::FullRecovery:
            return "BtlDamageRecoveryHp";
        // Handled in place, without an application of their own.
        case H::StunHeal:
        case H::DirectAssist:
        case H::Direct:
            return "direct";
    }
    // The switch covers each enumerator, so this line only gives the function a result for a value
    // outside the enum.
    return "";
}
