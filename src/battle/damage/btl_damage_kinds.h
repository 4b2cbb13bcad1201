// The effect kinds' handlers as the dispatch sees them: which handler each kind 0..318 uses,
// and the handlers that live apart from the dispatch. Private to the damage layer.
#pragma once

#include <climits>
#include <cstdint>

#include "battle/chara/btl_chara.h"
#include "battle/damage/btl_damage.h"
#include "battle/damage/btl_damage_math.h"

class BtlDamageMgr;
struct BtlEntryContext;

enum class BtlKindHandler : std::uint8_t {
    None,
    AttackDamage,
    FixedDamage,
    PercentDamage,
    PercentMpDamage,
    MpDamage,
    SelfCost,
    TurnDamage,
    DamageOverTime,
    Heal,
    MpHeal,
    StunHeal,
    Ailment,
    Cure,
    PlusBuff,
    MinusBuff,
    AllUp,
    AllDown,
    SelfBuff,
    ValueBuff,
    Assist,
    DirectAssist,
    Drain,
    Death,
    Revive,
    ReviveSickness,
    Summon,
    ModeShift,
    Runaway,
    Gift,
    FullRecovery,
    Direct,
};

// None for a kind without a handler or outside 0..318.
BtlKindHandler btlKindHandler(std::int32_t kind);

// The direct effects and the direct assists: they change the characters, the timeline or the
// battle's values without an application of their own.
void btlDirectEffect(BtlDamageMgr& manager, BtlEntryContext& ctx);
void btlDirectAssist(BtlDamageMgr& manager, BtlEntryContext& ctx);

// The heal kinds, the buffs that work out their amount, the deaths, the mode shifts and the full
// recovery.
void btlHealKind(BtlDamageMgr& manager, BtlEntryContext& ctx);
void btlValueBuff(BtlDamageMgr& manager, BtlEntryContext& ctx);
void btlDeathKind(BtlDamageMgr& manager, BtlEntryContext& ctx);
void btlModeShiftKind(BtlDamageMgr& manager, BtlEntryContext& ctx);
void btlFullRecovery(BtlDamageMgr& manager, BtlEntryContext& ctx);

// The handlers' arithmetic: 64-bit values wrapped back to 32 bits, a value by a rate truncated,
// a character's parameter (0 without one), and one buff built and run.
namespace btl_kind_values {

using btl_damage_math::param;
using btl_damage_math::scaled;
using btl_damage_math::wrap;

inline void buff(BtlDamageMgr& m, BtlChara* attacker, BtlChara* target, std::int32_t kind,
                 std::int32_t amount, std::int32_t value2, std::int32_t source) {
    BtlDamageBuff damage(&m, attacker, target, kind, amount, value2, source);
    damage.run();
}

}  // namespace btl_kind_values
