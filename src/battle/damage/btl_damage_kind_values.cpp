// The handlers that work out their amounts: the heals, the buffs of a share or a count, the
// deaths, the mode shifts and the full recovery.
#include <algorithm>
#include <cstdlib>

#include "battle/btl_context.h"
#include "battle/btl_least_parts.h"
#include "battle/btl_timeline.h"
#include "battle/chara/btl_chara.h"
#include "battle/chara/btl_chara_mgr.h"
#include "battle/damage/btl_damage.h"
#include "battle/damage/btl_damage_kinds.h"
#include "battle/damage/btl_damage_mgr.h"
#include "save/state/game_clock.h"

namespace btl_damage_kind_values_detail {

using btl_kind_values::param;
using btl_kind_values::scaled;
using btl_kind_values::wrap;

// Works out amounts from hit points, levels, the clock, the timeline or the number of living
// members, then hands them to the recovery, buff, death, mode or cure objects that apply them. The
// five functions at the end are the entry points, and each forwards to one handler, which picks
// its formula by the entry's action. Products and sums are formed in 64 bits and wrapped to 32
// before they are passed on. Percentages multiply before dividing, so whole-number rounding costs
// as little as possible.
constexpr std::int32_t ACT_PLUS_ATK = 55;
constexpr std::int32_t ACT_PLUS_DEF = 56;
constexpr std::int32_t ACT_PLUS_SPD = 57;
constexpr std::int32_t ACT_HEAL_HP_BY_ATK = 26;
constexpr std::int32_t ACT_HEAL_HP_TIME_LEFT = 27;
constexpr std::int32_t ACT_HEAL_HP_COMPARE = 28;
constexpr std::int32_t ACT_HEAL_HP_INV_PROPOTION = 30;
constexpr std::int32_t ACT_HEAL_HP_UNITE = 31;
constexpr std::int32_t ACT_HEAL_TIME_PROPOTION = 309;
constexpr std::int32_t ACT_CURE_ALL = 52;
constexpr std::int32_t ACT_PERCENT_DEATH = 100;
constexpr std::int32_t ACT_DEATH_PERCENT = 101;
constexpr std::int32_t ACT_MODE_ADD = 106;
constexpr std::int32_t ACT_ESCAPE_BATTLE = 109;
constexpr std::int32_t ACT_FIELD_RACE_STRENGTH = 201;
constexpr std::int32_t ACT_PLUS_PARAM_PROPOTION = 208;
constexpr std::int32_t ACT_ADD_TIME_CARD_BONUS = 210;
constexpr std::int32_t ACT_PLUS_LEVEL_HP_RATIO = 241;
constexpr std::int32_t ACT_PLUS_LEVEL_STATUS = 243;
constexpr std::int32_t ACT_ADD_PERCENT_QUICK = 78;
constexpr std::int32_t kFullRecovery = 999;
constexpr std::int32_t kTagNoEffect = 69;

// The heal kinds' amount before the rate.
std::int64_t healBase(const BtlDamageMgr& m, const BtlEntryContext& ctx) {
    const std::int32_t kind = ctx.entry->action;
    const BtlChara* target = ctx.target;
    switch (kind) {
        case ACT_HEAL_HP_BY_ATK:
            return std::int64_t{param(ctx.attacker, BtlChara::kAttack)} * ctx.main / 100;
        case ACT_HEAL_HP_TIME_LEFT: {
            const BtlContext* battle = m.battle();
            const BtlTimeline* timeline = battle != nullptr ? battle->parts().timeline : nullptr;
            std::int64_t k = timeline != nullptr ? timeline->chainValue : -1;
            // Without a timeline or a running chain the value counts as 5. With main 100 and sec
            // 10, a chain value of 2 gives 80 and no chain gives 50.
            if (k < 0) k = 5;
            return ctx.main - k * ctx.sec;
        }
        case ACT_HEAL_HP_COMPARE:
            // The larger of a fixed amount and a share of the maximum: with main 100, sec 30 and
            // 400 maximum hit points, 120 wins.
            return std::max<std::int64_t>(
                ctx.main, std::int64_t{param(target, BtlChara::kMaxHp)} * ctx.sec / 100);
        case ACT_HEAL_HP_INV_PROPOTION: {
            const float hp = static_cast<float>(param(target, BtlChara::kHp));
            // At least 1, so that the division below is defined.
            const float maxHp = static_cast<float>(std::max(param(target, BtlChara::kMaxHp), 1));
            // The fewer hit points are left, the more of sec is added: at 25 of 100, with sec 40
            // and main 10, the value is 0.75 x 40 + 10 = 40. At full hit points only main remains.
            return scaled(1, (1.0f - hp / maxHp) * static_cast<float>(ctx.sec) +
                                 static_cast<float>(ctx.main));
        }
        case ACT_HEAL_TIME_PROPOTION: {
            // The distance between the hour in sec and the current one, before midnight is
            // considered.
            const std::int64_t d = std::llabs(std::int64_t{ctx.sec} - getClockTime().hour);
            // Distances above 12 are taken the other way round the clock: from 22 to 3 is 19
            // apart, thus 5. The floor of 0 covers an hour more than 24 away.
            const std::int64_t near = d < 13 ? d : std::max<std::int64_t>(0, 24 - d);
            // Double main at the exact hour, falling to plain main 12 hours away. With main 60 and
            // a distance of 5 it is 60 + 7 x 60 / 12 = 95.
            return ctx.main + (12 - near) * ctx.main / 12;
        }
        default:
            return ctx.main;
    }
}

using btl_kind_values::buff;

void heal(BtlDamageMgr& m, BtlEntryContext& ctx) {
    std::int32_t amount = 0;
    // Lifts the target to the highest hit points among all targets; with 30 and 80, the weaker
    // gets 50 and the stronger 0. The entry's rate is not applied, as it would miss that level.
    if (ctx.entry->action == ACT_HEAL_HP_UNITE) {
        std::int32_t highest = 0;
        for (const BtlChara* chara : m.targets)
            highest = std::max(highest, param(chara, BtlChara::kHp));
        amount = wrap(std::int64_t{highest} - param(ctx.target, BtlChara::kHp));
    } else {
        amount = scaled(wrap(healBase(m, ctx)), ctx.entry->rate);
    }
    BtlDamageRecoveryHpWithEff recovery(&m, ctx.target, amount);
    recovery.run();
}

// Chooses the amount and often the kind of the buff. Where sec goes matters: the quick kind passes
// it as the last argument, the default case as the one before.
void valueBuff(BtlDamageMgr& m, BtlEntryContext& ctx) {
    const std::int32_t kind = ctx.entry->action;
    BtlChara* target = ctx.target;
    switch (kind) {
        case ACT_ADD_PERCENT_QUICK:
            buff(m, ctx.attacker, target, kind, ctx.main, 0, ctx.sec);
            return;
        case ACT_FIELD_RACE_STRENGTH:
            // A negative main matches every race. Main is used up by this test, so the amount
            // comes from sec.
            if (ctx.main < 0 || ctx.main == target->getRace())
                buff(m, ctx.attacker, target, kind, ctx.sec, 0, 0);
            return;
        case ACT_PLUS_PARAM_PROPOTION: {
            // The bounds keep the kind computed below within attack, defence and speed; anything
            // else does nothing.
            if (ctx.main < BtlChara::kAttack || ctx.main > BtlChara::kSpeed) return;
            const std::int32_t amount = wrap(std::int64_t{param(target, ctx.main)} * ctx.sec / 100);
            // The offset from kAttack selects the buff kind, so the parameters must keep the same
            // order as kinds 55 to 57. A parameter of 80 with sec 25 gives a buff of 20.
            buff(m, ctx.attacker, target, ACT_PLUS_ATK + ctx.main - BtlChara::kAttack, amount, 0,
                 0);
            return;
        }
        case ACT_ADD_TIME_CARD_BONUS: {
            const BtlContext* battle = m.battle();
            const BtlTimeline* timeline = battle != nullptr ? battle->parts().timeline : nullptr;
            // No timeline means no cards, and the buff still runs with an amount of 0. Four cards
            // with main 5 give 20.
            const std::int32_t cards = timeline != nullptr ? timeline->countReserved(-1) : 0;
            buff(m, ctx.attacker, target, kind, wrap(std::int64_t{cards} * ctx.main), 0, 0);
            return;
        }
        case ACT_PLUS_LEVEL_HP_RATIO: {
            // A target without hit points (revived by the same action) gets none.
            const std::int32_t hp = param(target, BtlChara::kHp);
            // This also guards the division by hp that follows.
            if (hp <= 0) return;
            // Grows as hit points fall, up to the limit in sec: at 25 of 100 with main 10 it is
            // 40, which a sec of 30 cuts to 30.
            const std::int64_t j = std::min<std::int64_t>(
                std::int64_t{param(target, BtlChara::kMaxHp)} * ctx.main / hp, ctx.sec);
            for (std::int32_t k : {ACT_PLUS_ATK, ACT_PLUS_DEF, ACT_PLUS_SPD})
                buff(m, ctx.attacker, target, k, wrap(j), 0, 0);
            return;
        }
        case ACT_PLUS_LEVEL_STATUS: {
            // Stays 0 for an attacker outside the party, and both buffs then run with an amount of
            // 0.
            std::int32_t n = 0;
            if (ctx.attacker != nullptr && ctx.attacker->getKind() == kBtlCharaParty) {
                const BtlContext* battle = m.battle();
                const BtlCharaMgr* charas = battle != nullptr ? battle->parts().charas : nullptr;
                if (charas != nullptr) n = charas->countAlive(kBtlCharaParty);
            }
            // Main is in hundredths per living member: three members with main 50 give 150 / 100,
            // cut to 1.
            const std::int32_t amount = wrap(std::int64_t{n} * ctx.main / 100);
            buff(m, ctx.attacker, target, ACT_PLUS_ATK, amount, 0, 0);
            buff(m, ctx.attacker, target, ACT_PLUS_SPD, amount, 0, 0);
            return;
        }
        default:
            // The protection count, the double-action chance and the field kinds.
            buff(m, ctx.attacker, target, kind, ctx.main, ctx.sec, 0);
            return;
    }
}

void death(BtlDamageMgr& m, BtlEntryContext& ctx) {
    BtlChara* target = ctx.target;
    const std::int32_t kind = ctx.entry->action;
    if (kind == ACT_PERCENT_DEATH) {
        // Each level the attacker is ahead adds 5 to the chance and each level behind takes 5 off.
        // Main 30 with level 20 against level 24 gives 10.
        const std::int32_t chance =
            wrap(std::int64_t{ctx.main} + 5 * std::int64_t{param(ctx.attacker, BtlChara::kLevel)} -
                 5 * std::int64_t{param(target, BtlChara::kLevel)});
        BtlDamageDeath(&m, target, chance, false).run();
    } else if (kind == ACT_DEATH_PERCENT) {
        // Strong targets are measured against sec, others against main.
        const std::int64_t threshold = target->isStrong() ? ctx.sec : ctx.main;
        const std::int64_t percent = std::int64_t{param(target, BtlChara::kHp)} * 100 /
                                     std::max(param(target, BtlChara::kMaxHp), 1);
        // Equality counts: 20 of 80 hit points is 25 percent, so a threshold of 25 is enough. The
        // percentage is cut to a whole number first, so 25.9 also passes as 25.
        if (threshold >= percent) BtlDamageDeath(&m, target, 100, false).run();
    } else {
        BtlDamageDeath(&m, target, 0, true).run();
    }
}

// Acts on the attacker, not the target, and does nothing without one.
void modeShift(BtlDamageMgr& m, BtlEntryContext& ctx) {
    BtlChara* attacker = ctx.attacker;
    if (attacker == nullptr) return;
    std::int32_t argument = ctx.main;
    // This kind is relative: mode 2 with main 1 asks for mode 3. The others pass main as it is.
    if (ctx.entry->action == ACT_MODE_ADD)
        argument = wrap(std::int64_t{attacker->marks.mode} + ctx.main);
    // Set before the shift runs, so the mark is already in place while it is applied.
    if (ctx.entry->action == ACT_ESCAPE_BATTLE) attacker->marks.leftBattle = ctx.sec != 0;
    BtlDamageModeShift(&m, attacker, argument, ctx.entry->action).run();
}

void fullRecovery(BtlDamageMgr& m, BtlEntryContext& ctx) {
    BtlChara* target = ctx.target;
    // Only a target whose number equals main or sec is restored; another gets the no-effect tag
    // and nothing else.
    if (target->charaNo() != ctx.main && target->charaNo() != ctx.sec) {
        m.notify(kTagNoEffect, target);
        return;
    }
    BtlDamageRecoveryHp(&m, target, kFullRecovery).run();
    BtlDamageRecoveryMp(&m, target, kFullRecovery).run();
    BtlDamageCure(&m, target, ACT_CURE_ALL, 0).run();
}

}  // namespace btl_damage_kind_values_detail

namespace bkv = btl_damage_kind_values_detail;

void btlHealKind(BtlDamageMgr& manager, BtlEntryContext& ctx) { bkv::heal(manager, ctx); }
void btlValueBuff(BtlDamageMgr& manager, BtlEntryContext& ctx) { bkv::valueBuff(manager, ctx); }
void btlDeathKind(BtlDamageMgr& manager, BtlEntryContext& ctx) { bkv::death(manager, ctx); }
void btlModeShiftKind(BtlDamageMgr& manager, BtlEntryContext& ctx) { bkv::modeShift(manager, ctx); }
void btlFullRecovery(BtlDamageMgr& manager, BtlEntryContext& ctx) {
    bkv::fullRecovery(manager, ctx);
}
