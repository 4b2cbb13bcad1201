// The item rule numbers are the positions of their tags in the tag lists the data files use.
#include "data/items/item_numbers.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "data/items/item_builtin_tables.h"
#include "data/items/item_data.h"
#include "data/tables/tag_tables.h"

namespace {

namespace numbers = vantor::item_numbers;

// Checks the hand-written constants against the tag lists, so that a shifted list or a mistyped
// number fails a test instead of silently selecting another rule. Each case names a list, a tag
// and a constant; the test finds the tag in the list and compares its position with the constant.
// Categories are looked up through the item store instead, and a few constants are also turned
// back into display names.
struct ItemNumberCase {
    vantor::TagList list;
    const char* tag;
    std::int32_t value;
};

TEST(ItemNumbersTest, EachNumberIsItsTagsPosition) {
    // The strings keep the list's own spelling, such as PROPOTION, because they are what is looked
    // up; the constants' names play no part. A new constant is covered only once it has a case
    // here.
    const ItemNumberCase cases[] = {
        {vantor::TagList::Act, "ACT_PASSIVE_PARAM_PROPOTION", numbers::kActParamProportion},
        {vantor::TagList::Act, "ACT_PASSIVE_ADD_ATTLIBUTE", numbers::kActAddAttribute},
        {vantor::TagList::Act, "ACT_PASSIVE_CHANGE_HP_MP", numbers::kActChangeHpMp},
        {vantor::TagList::Act, "ACT_EQUIP_PARAM_BALANCED", numbers::kActParamBalanced},
        {vantor::TagList::Act, "ACT_EQUIP_PARAM_SPECILIZED", numbers::kActParamSpecialised},
        {vantor::TagList::Act, "ACT_EQUIP_PARAM_LEVEL_PROPOTION", numbers::kActLevelProportion},
        {vantor::TagList::Act, "ACT_ITEM_CHANGERANGE", numbers::kActItemChangeRange},
        {vantor::TagList::Act, "ACT_PASSIVE_DAMAGE_BONUS", numbers::kActDamageBonus},
        {vantor::TagList::Act, "ACT_PASSIVE_ATTACK_CONVERT", numbers::kActAttackConvert},
        {vantor::TagList::Act, "ACT_LOST_PRESERVE", numbers::kActLostPreserve},
        {vantor::TagList::Act, "ACT_MIX_ADD_CATEGORY", numbers::kActMixAddCategory},
        {vantor::TagList::Act, "ACT_MIX_PLUS_CATEGORY_VALUE", numbers::kActMixPlusCategoryValue},
        {vantor::TagList::Act, "ACT_MIX_CHANGE_COLOR", numbers::kActMixChangeColor},
        {vantor::TagList::ItemSub, "ITEM_SUB_ITM_ADD_USECOUNT", numbers::kSubItmAddUseCount},
        {vantor::TagList::ItemSub, "ITEM_SUB_BTL_ADD_USEEFFECT", numbers::kSubBtlAddUseEffect},
        {vantor::TagList::ItemSub, "ITEM_SUB_ITM_ADD_PRICE", numbers::kSubItmAddPrice},
        {vantor::TagList::ItemSub, "ITEM_SUB_ITM_ADD_PRICE_REAL", numbers::kSubItmAddPriceReal},
        {vantor::TagList::ItemSub, "ITEM_SUB_BTL_FORCED_LASTUSE", numbers::kSubBtlForcedLastUse},
        {vantor::TagList::ItemSub, "ITEM_SUB_ITEM_ADD_SIZE", numbers::kSubItemAddSize},
        {vantor::TagList::ItemKind, "ITEM_KIND_IMPORTANT", numbers::kKindImportant},
        {vantor::TagList::ItemKind, "ITEM_KIND_BOOK", numbers::kKindBook},
    };
    for (const ItemNumberCase& c : cases) {
        const vantor::TagEnumeration* list = vantor::vocabularyTags(c.list);
        // Ends the test before the next line dereferences a null list; the tag in the message
        // tells which case it was.
        ASSERT_NE(list, nullptr) << c.tag;
        EXPECT_EQ(vantor::findTag(*list, c.tag), c.value) << c.tag;
    }
    // The categories are the item store's own list; the last one is "(Important)".
    EXPECT_EQ(vantor::ItemData::findCategoryTag("ITEM_CATEGORY_KEY"), numbers::kCategoryImportant);
    // The opposite direction: from the number to the displayed name.
    EXPECT_STREQ(vantor::itemCategoryName(numbers::kCategoryImportant), "(Important)");
    EXPECT_STREQ(vantor::itemKindName(numbers::kKindImportant), "Important");
    EXPECT_STREQ(vantor::itemKindName(numbers::kKindBook), "Book");
}

}  // namespace
