// The effect kinds' handlers as the dispatch sees them: which handler each kind 0..318 uses,
// and the handlers that live apart from the dispatch. Private to the damage layer.
#pragma once

#include <climits>
#include <cstdint>

#include "battle/chara/btl_chara.h"
#include "battle/damage/btl_damage.h"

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

inline std::int32_t wrap(std::int64_t v) {
    return static_cast<std::int32_t>(static_cast<std::uint64_t>(v));
}

// int(v x rate), saturating outside the 32-bit range.
inline std::int32_t scaled(std::int64_t v, float rate) {
    const float product = static_cast<float>(v) * rate;
    if (!(product > -2147483648.0f)) return product != product ? 0 : INT32_MIN;
    if (product >= 2147483648.0f) return INT32_MAX;
    return static_cast<std::int32_t>(product);
}

inline std::int32_t param(const BtlChara* chara, std::int32_t index) {
    return chara != nullptr ? chara->getBattleParam(index) : 0;
}

inline void buff(BtlDamageMgr& m, BtlChara* attacker, BtlChara* target, std::int32_t kind,
                 std::int32_t amount, std::int32_t value2, std::int32_t source) {
    BtlDamageBuff damage(&m, attacker, target, kind, amount, value2, source);
    damage.run();
}

}  // namespace btl_kind_values
