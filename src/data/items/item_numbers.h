// Numbers of the effect actions, trait sub-entry kinds, categories and item kinds that the item
// rules test by value (indices of their tag lists).
#pragma once

#include <cstdint>

namespace vantor::item_numbers {

// Effect actions (ACT_ tags).
inline constexpr std::int32_t kActParamProportion = 164;       // ACT_PASSIVE_PARAM_PROPOTION
inline constexpr std::int32_t kActAddAttribute = 165;          // ACT_PASSIVE_ADD_ATTLIBUTE
inline constexpr std::int32_t kActChangeHpMp = 186;            // ACT_PASSIVE_CHANGE_HP_MP
inline constexpr std::int32_t kActParamBalanced = 194;         // ACT_EQUIP_PARAM_BALANCED
inline constexpr std::int32_t kActParamSpecialised = 195;      // ACT_EQUIP_PARAM_SPECILIZED
inline constexpr std::int32_t kActLevelProportion = 196;       // ACT_EQUIP_PARAM_LEVEL_PROPOTION
inline constexpr std::int32_t kActItemChangeRange = 282;       // ACT_ITEM_CHANGERANGE
inline constexpr std::int32_t kActDamageBonus = 288;           // ACT_PASSIVE_DAMAGE_BONUS
inline constexpr std::int32_t kActAttackConvert = 327;         // ACT_PASSIVE_ATTACK_CONVERT
inline constexpr std::int32_t kActLostPreserve = 319;          // ACT_LOST_PRESERVE
inline constexpr std::int32_t kActMixAddCategory = 338;        // ACT_MIX_ADD_CATEGORY
inline constexpr std::int32_t kActMixPlusCategoryValue = 339;  // ACT_MIX_PLUS_CATEGORY_VALUE
inline constexpr std::int32_t kActMixChangeColor = 340;        // ACT_MIX_CHANGE_COLOR

// Trait sub-entry kinds (ITEM_SUB_ tags).
inline constexpr std::int32_t kSubItmAddUseCount = 6;     // ITEM_SUB_ITM_ADD_USECOUNT
inline constexpr std::int32_t kSubBtlAddUseEffect = 7;    // ITEM_SUB_BTL_ADD_USEEFFECT
inline constexpr std::int32_t kSubItmAddPrice = 8;        // ITEM_SUB_ITM_ADD_PRICE
inline constexpr std::int32_t kSubItmAddPriceReal = 9;    // ITEM_SUB_ITM_ADD_PRICE_REAL
inline constexpr std::int32_t kSubBtlForcedLastUse = 30;  // ITEM_SUB_BTL_FORCED_LASTUSE
inline constexpr std::int32_t kSubItemAddSize = 42;       // ITEM_SUB_ITEM_ADD_SIZE

// The "(Important)" category.
inline constexpr std::int32_t kCategoryImportant = 29;

// Item kinds (base).
inline constexpr std::int32_t kKindImportant = 7;
inline constexpr std::int32_t kKindBook = 8;

// Item 364, the emergency bag of the explore equipment.
inline constexpr std::int32_t kItemEmergencyBag = 364;

}  // namespace vantor::item_numbers
