// The tab kinds and the list kinds' tab sets.
#include "widgets/items/item_tabs.h"

#include "data/items/item_data.h"
#include "data/items/recipe_table.h"

namespace {

// Sorts items into tabs by testing the item's base kind against the values below, except for tab
// kinds 8 and 14, which look at the box alone. Support items can also reach the attack or heal tab
// through their recipe's target. Label images and list kind setups are separate constant lookups.
enum ItemTabBase : std::int32_t {
    kBaseMaterial = 0,
    kBaseMix = 1,
    kBaseAttack = 2,
    kBaseHeal = 3,
    kBaseSupport = 4,
    kBaseField = 5,
    kBaseImportant = 7,
    kBaseBook = 8,
    kBaseWeapon = 10,
    kBaseArmor = 11,
    kBaseAccessory = 12,
    kBaseMachine = 13,
};

constexpr std::int32_t kBasketBox = 0;
constexpr std::int32_t kBattleItemBox = 5;
// Recipe targets: the user's party, the enemies.
constexpr std::int32_t kTargetParty = 1;
constexpr std::int32_t kTargetEnemies = 2;
// The context in which support items stay out of the attack and heal tabs.
constexpr std::int32_t kPlainContext = 3;

// A support item whose first recipe aims at the target.
bool supportAimsAt(std::int32_t base, std::int32_t itemId, std::int32_t target) {
    if (base != kBaseSupport) return false;
    // An item without a recipe gives null here and so aims at neither side. It still belongs to
    // tab kind 1, which looks at the base kind alone.
    const vantor::RecipeRecord* recipe = vantor::recipeByIndex(vantor::recipeIndexOfItem(itemId));
    return recipe != nullptr && recipe->targetSide == target;
}

// Indexed by list kind, so the row order matters. Unused tab places hold 0, which is itself a tab
// kind, so a reader has to stop at tabCount: row 1 has the two tabs 8 and 14, then three fillers.
constexpr ItemListKindTabs kListKindTabs[6] = {
    {5, {1, 4, 5, 6, 7}, -1, 2, true, 1},   {2, {8, 14, 0, 0, 0}, 8, 2, true, 1},
    {0, {0, 0, 0, 0, 0}, 8, 3, true, 0},    {4, {1, 4, 5, 6, 0}, -1, 2, false, 1},
    {0, {0, 0, 0, 0, 0}, -1, -1, false, 0}, {0, {0, 0, 0, 0, 0}, -1, -1, false, 1},
};

}  // namespace

bool itemMatchesTab(std::int32_t tabKind, std::int32_t tabContext, std::int32_t boxKind,
                    std::int32_t itemId) {
    // An id without a record passes none of the base kind tests: 5000 is held by tab kind 0 but
    // not by 1.
    const std::int32_t base = vantor::ItemData::getItemBase(itemId);
    switch (tabKind) {
        case 0:
            return true;
        case 1:
            return base >= kBaseAttack && base <= kBaseField;
        case 2:
            return base == kBaseAttack ||
                   (tabContext != kPlainContext && supportAimsAt(base, itemId, kTargetEnemies));
        case 3:
            return base == kBaseHeal ||
                   (tabContext != kPlainContext && supportAimsAt(base, itemId, kTargetParty));
        case 4:
            return base >= kBaseWeapon && base <= kBaseAccessory;
        case 5:
            return base == kBaseMaterial;
        case 6:
            return base == kBaseMix;
        case 7:
            return base == kBaseImportant || base == kBaseBook || base == kBaseMachine;
        case 8:
            return boxKind == kBasketBox;
        case 14:
            return boxKind == kBattleItemBox;
        default:
            return false;
    }
}

std::int32_t itemTabLabelImage(std::int32_t tabKind) {
    switch (tabKind) {
        case 4:
        case 14:
            return 1;
        case 5:
            return 2;
        case 6:
            return 3;
        case 7:
            return 4;
        case 8:
            return 5;
        default:
            return 0;
    }
}

const ItemListKindTabs* itemListKindTabs(std::int32_t listKind) {
    // The upper bound has to follow the number of rows in the table.
    if (listKind < 0 || listKind > 5) return nullptr;
    return &kListKindTabs[listKind];
}
