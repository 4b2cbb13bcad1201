// The records of the item data store's ten tables. Tag columns hold the number their tag converts
// to (-1 for an empty or unknown tag).
#pragma once

#include <cstdint>
#include <string>

#include "data/kinds/effect_kind_table.h"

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
    ItemEffectEntry line(std::int32_t n) const;
};

// The three traits a fresh instance of item n carries (row n; -1 for none).
struct ItemDefaultTraits {
    std::int32_t POT_00 = -1, POT_01 = -1, POT_02 = -1;

    // Slot 0..2 (-1 outside).
    std::int32_t trait(std::int32_t slot) const;
};

// The ten kind flags of the trait and material property tables, in flag-position order.
struct ItemKindFlags {
    bool mix = false, atk = false, heal = false, supEne = false, supPar = false, wep = false,
         arm = false, acc = false, mat = false, etc = false;

    // Flag at position 0..9 (false outside).
    bool flag(std::int32_t position) const;
    // True when a set flag stands for the item kind.
    bool allowsKind(std::int32_t kind) const;
};

// One trait (0..732): name, level, the item kinds it may sit on, group, two sub-entries
// (kind -1: absent), a change of look and what shop exercise adds.
struct ItemTraitRecord : ItemKindFlags {
    std::string PotName;
    std::int32_t potLv = 0;
    std::int32_t PotGrpTag = -1;  // effect group 0..59
    std::int32_t PotBase = -1;    // sub-entry 1 kind 0..62
    std::int32_t min = -1, max = -1;
    std::int32_t PotBase2 = -1;  // sub-entry 2 kind
    std::int32_t min2 = -1, max2 = -1;
    std::int32_t changeGraphicsTag = -1;  // 0..7
    std::int32_t exerciseParam = -1;      // parameter 0..7; -1: the first six
    float exercisePower = 0.0f;
};

// One result of a material property: kind 0..4 (-1 unused) and two values.
struct ItemEspResult {
    std::int32_t kind = -1;
    std::int32_t value1 = 0, value2 = 0;
};

// One material property (0..89).
struct ItemEspRecord : ItemKindFlags {
    std::string EspName;
    std::int32_t condTag = -1;  // 0 always, 1 category match, 2 attribute match
    std::int32_t prm = 0, prm2 = 0;
    std::int32_t resultTag = -1, prm_re1 = 0, prm_re12 = 0;
    std::int32_t resultTag2 = -1, prm_re2 = 0, prm_re22 = 0;
    std::int32_t resultTag3 = -1, prm_re3 = 0, prm_re32 = 0;
    std::int32_t resultTag4 = -1, prm_re4 = 0, prm_re42 = 0;
    std::int32_t resultTag5 = -1, prm_re5 = 0, prm_re52 = 0;

    // Result 0..4 (an unused result, kind -1, outside).
    ItemEspResult result(std::int32_t n) const;
};

// One recipe book (row 0..98): its own item id and the six items whose recipes it teaches.
struct ItemBookRecord {
    std::string BookName;
    std::int32_t BookTag = -1;
    std::int32_t ItemTag = -1, ItemTag2 = -1, ItemTag3 = -1, ItemTag4 = -1, ItemTag5 = -1,
                 ItemTag6 = -1;

    // Item slot 0..5 (-1 outside).
    std::int32_t item(std::int32_t slot) const;
};

// Two name halves of an item, joined when two items are named together.
struct ItemMixName {
    std::int32_t itemTag = -1;  // item id
    std::string name1, name2;
};

// A name-convention row (0..455): the first and second extra name parts.
struct ItemNameConvention {
    std::string prefix, suffix;
};

// A quality-name type (0..17): five (text, threshold) pairs.
struct ItemQualityNameType {
    std::string ptn00, ptn01, ptn02, ptn03, ptn04;
    std::int32_t Th0 = 0, Th1 = 0, Th2 = 0, Th3 = 0, Th4 = 0;

    // Pair 0..4 (empty text and 0 outside).
    const char* text(std::int32_t pair) const;
    std::int32_t threshold(std::int32_t pair) const;
};

// A size-name type (0..1): text i names size i.
struct ItemSizeNameType {
    std::string size0, size1, size2, size3, size4, size5, size6, size7, size8;

    // Size 0..8 (empty outside).
    const char* text(std::int32_t size) const;
};

}  // namespace vantor
