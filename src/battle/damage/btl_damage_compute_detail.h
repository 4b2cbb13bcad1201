// The damage computation's own helpers, shared by its two sources: 32-bit wrapping from 64-bit
// products, saturating truncation of floats, and the character values it reads (0 for a missing
// character). Not for other users.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "battle/chara/btl_chara.h"
#include "battle/damage/btl_damage_math.h"

namespace btl_compute {

constexpr std::int32_t kSkillAction = 0;
constexpr std::int32_t kItemAction = 1;
constexpr std::int32_t kFieldAct = 2;

// Effect kinds the computation names.
enum Act : std::int32_t {
    ACT_DAMAGE_HP = 0,
    ACT_DAMAGE_REDUCE = 1,
    ACT_DAMAGE_IF_BADSTATUS = 8,
    ACT_DAMAGE_TIME_LEFT = 9,
    ACT_DAMAGE_COST_OVER = 11,
    ACT_DAMAGE_HP_LEFT = 13,
    ACT_DAMAGE_SPLASH = 14,
    ACT_DAMEGE_TIMECARD_NUM = 15,
    ACT_DAMAGE_TARGET_LEFT = 16,
    ACT_DAMEGE_SIZE_LEFT = 17,
    ACT_DAMAGE_IGNORE_DEFENSE = 18,
    ACT_DAMAGE_HP_TURN_PROPOTION = 20,
    ACT_AUTO_DAMAGE_REDUCE = 125,
    ACT_PASSIVE_ADD_STUN = 127,
    ACT_PASSIVE_PINCH_HITTER = 133,
    ACT_EQUIP_ADD_CRITBONUS = 134,
    ACT_INSTANT_CRITICAL = 145,
    ACT_INSTANT_HITRATE = 146,
    ACT_PASSIVE_ITEM_RESIST = 158,
    ACT_PASSIVE_SUPER_ARMOR = 159,
    ACT_PASSIVE_WT_PROPOTION = 163,
    ACT_PASSIVE_ASSIST_ALLUP = 166,
    ACT_PASSIVE_ASSIST_DEFUP = 167,
    ACT_PASSIVE_INNER_FIRE = 168,
    ACT_PASSIVE_GREAT_BATTLE = 169,
    ACT_PASSIVE_PINCH_HITTER_PARTY = 184,
    ACT_PASSIVE_CHANGE_ITEM_POWER = 189,
    ACT_FIX_SKILL_BONUS = 198,
    ACT_PASSIVE_CATEGORY_UP = 199,
    ACT_DAMEGE_BADSTATUS_LEFT = 278,
    ACT_PASSIVE_BREAK_BONUS = 292,
    ACT_PASSIVE_GROW_TABLE = 294,
    ACT_POTENTIAL_DAMAGE = 317,
};

// Status kinds the computation reads.
enum Status : std::int32_t {
    kStatusAttackRateDown = 8,
    kStatusAddStun = 14,
    kStatusPowerDown = 22,
    kStatusCriticalRate = 43,
    kStatusAttackRateGuard = 46,
    kStatusCriticalBonus = 56,
    kStatusBreakBonus = 62,
    kStatusSpread = 63,
    kStatusFlatBonus = 75,
    kStatusItemPowerUp = 76,
    kStatusItemPowerDown = 80,
    kStatusPowerUp = 104,
};

// Trait sub-entry kinds of an item the computation reads.
enum ItemRange : std::int32_t {
    kRangeCriticalRate = 2,
    kRangeBias = 4,
    kRangeStatusChance = 5,
    kRangeFlat = 32,
    kRangeBurst = 55,
};

using btl_damage_math::act;
using btl_damage_math::mulDiv;
using btl_damage_math::param;
using btl_damage_math::powerTerm;
using btl_damage_math::status;
using btl_damage_math::truncate;
using btl_damage_math::wrap;
inline bool stunned(const BtlChara& chara) { return chara.getBattleParam(BtlChara::kStun) < 1; }

// The support skills, and the plain attack with the skills 14..29.
inline bool isSupportSkill(std::int32_t id) { return id >= 14 && id <= 25; }
inline bool isBasicSkill(std::int32_t id) { return id == 0 || (id >= 14 && id <= 29); }

}  // namespace btl_compute
