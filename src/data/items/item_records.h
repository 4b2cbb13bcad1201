// The records of the item data store's tables read so far: items and item effects. Tag columns
// hold the number their tag converts to (-1 for an empty or unknown tag).
#pragma once

#include <cstdint>
#include <string>

namespace vantor {

// One item id (0..946).
struct ItemRecord {
    std::string ItemName;
    std::int32_t ImageNo = 0;
    std::int32_t AbcOrder = 0;
    std::int32_t cost = 0;
    std::string indeterminacyName;
    std::int32_t UseType = -1;  // item use 0..10
    std::int32_t base = -1;     // item kind 0..13
    std::int32_t level = 0;
    std::int32_t equipCost = 0;
    std::int32_t rarity = -1;  // 0..3
    std::int32_t potentialCount = 0;
    std::int32_t shapeType = -1;  // 0..28
    std::int32_t baseSize = 0;
    std::int32_t qualityName = -1;        // 0..17
    std::int32_t sizeName = -1;           // 0..1
    std::int32_t nameConventionTag = -1;  // 0..455
    std::int32_t color = -1;              // 0..4
    std::int32_t category_00 = -1, category_01 = -1, category_02 = -1, category_03 = -1;
    std::int32_t reasonable_00 = 0, reasonable_01 = 0, reasonable_02 = 0, reasonable_03 = 0;
    // Party member n may equip the item.
    bool PC00 = false, PC01 = false, PC02 = false, PC03 = false, PC04 = false, PC05 = false,
         PC06 = false, PC07 = false, PC08 = false;
    std::int32_t strengthening = 0;
    std::int32_t HP = 0, MP = 0, LP = 0, ATK = 0, DEF = 0, SPD = 0, DamageMin = 0, DamageMax = 0;
    std::int32_t DOLL_TENDENCY_WISE = 0, DOLL_TENDENCY_CUTE = 0, DOLL_TENDENCY_BRAVE = 0,
                 DOLL_TENDENCY_FOOL = 0;

    // Category slot 0..3 and its value (-1 and 0 outside).
    std::int32_t category(std::int32_t slot) const;
    std::int32_t reasonable(std::int32_t slot) const;
    // Whether party member 0..8 may equip the item (false outside).
    bool equippableBy(std::int32_t member) const;
};

// One line of an effect: an action, an attribute and two parameters as minimum and maximum.
struct ItemEffectLine {
    std::int32_t act = -1;  // the line is present when 0 or more
    std::int32_t attribute = -1;
    std::int32_t min1 = -1, max1 = -1, min2 = -1, max2 = -1;
};

// One item effect (0..1480).
struct ItemEffectRecord {
    std::string ItemEffectName;
    std::int32_t HitSE = -1;  // sound-effect id
    std::int32_t g_tag = -1;  // effect group 0..59
    std::int32_t value = 0;
    // Line 1.
    std::int32_t actTag = -1, attributeTag = -1, min_1 = -1, max_1 = -1, min_2 = -1, max_2 = -1;
    // Line 2.
    std::int32_t actTag2 = -1, attributeTag2 = -1, min_3 = -1, max_3 = -1, min_4 = -1, max_4 = -1;

    // Line 0 or 1 (an absent line, act -1, outside).
    ItemEffectLine line(std::int32_t n) const;
};

}  // namespace vantor
