// The tab kinds over items of every base kind and both box kinds they test, support items by
// their recipe's target in either tab context, and the list kinds' tab sets.
#include "widgets/items/item_tabs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "data/items/item_data.h"
#include "data/items/recipe_table.h"

namespace item_tabs_test {
namespace {

class ItemTabsTest : public ::testing::Test {
protected:
    void SetUp() override {
        vantor::ItemData::destroy();
        vantor::ItemData::create();
        vantor::itemData().items.resize(vantor::ItemData::kItems);
        // Item n has base kind n (0..13); items 20 and 21 are support items aimed at the
        // enemies and at the party, item 22 a support item without a recipe.
        for (std::int32_t n = 0; n < 14; ++n) vantor::itemData().items[n].base = n;
        for (std::int32_t n : {20, 21, 22}) vantor::itemData().items[n].base = 4;
        recipes[0] = recipe(20, 2);
        recipes[1] = recipe(21, 1);
        vantor::setRecipeRecordsForTest(recipes, 2);
    }
    void TearDown() override {
        vantor::setRecipeRecordsForTest(nullptr, 0);
        vantor::ItemData::destroy();
    }
    static vantor::RecipeRecord recipe(std::int32_t product, std::int32_t target) {
        vantor::RecipeRecord r{product, 1, 0, target, 0, 0, 0, 1, 0, 1.0f, 0, 0, {}};
        for (vantor::RecipeLine& line : r.lines)
            line = {0, -1, 1, -1, {{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}}};
        return r;
    }
    vantor::RecipeRecord recipes[2];
};

// Which of items 0..13 (by base kind) each tab kind holds, from a container box (kind 1).
TEST_F(ItemTabsTest, KindsHoldTheirBaseKinds) {
    struct Case {
        std::int32_t tab;
        std::vector<std::int32_t> items;
    };
    const Case cases[] = {
        {0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
        {1, {2, 3, 4, 5}},
        {2, {2}},
        {3, {3}},
        {4, {10, 11, 12}},
        {5, {0}},
        {6, {1}},
        {7, {7, 8, 13}},
        {8, {}},
        {9, {}},
        {13, {}},
        {14, {}},
        {-1, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::int32_t> held;
        for (std::int32_t item = 0; item < 14; ++item)
            if (itemMatchesTab(c.tab, 2, 1, item)) held.push_back(item);
        EXPECT_EQ(held, c.items) << "tab kind " << c.tab;
    }
    // The box kinds (the basket for 8, the party's battle items for 14, whatever the item), and
    // an id without a record, which has no base kind.
    struct BoxCase {
        std::int32_t tab, box, item;
        bool held;
    };
    const BoxCase boxes[] = {{8, 0, 9, true},   {8, 5, 9, false},   {14, 5, 0, true},
                             {14, 0, 0, false}, {0, 1, 5000, true}, {1, 1, 5000, false},
                             {8, 0, -1, true}};
    for (const BoxCase& c : boxes)
        EXPECT_EQ(itemMatchesTab(c.tab, 2, c.box, c.item), c.held)
            << c.tab << " " << c.box << " " << c.item;
}

// Support items join the attack tab when their recipe aims at the enemies and the heal tab when
// it aims at the party, except in context 3; without a recipe they join neither.
TEST_F(ItemTabsTest, SupportItemsFollowTheirRecipesTargetOutsideContext3) {
    struct Case {
        std::int32_t tab, context, item;
        bool held;
    };
    const Case cases[] = {
        {2, 2, 20, true},
        {3, 2, 20, false},
        {3, 2, 21, true},
        {2, 2, 21, false},
        {2, 3, 20, false},
        {3, 3, 21, false},
        {2, 2, 22, false},
        {3, 2, 22, false},
        // The attack and heal kinds themselves are not held back by context 3.
        {2, 3, 2, true},
        {3, 3, 3, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(itemMatchesTab(c.tab, c.context, 1, c.item), c.held)
            << c.tab << " " << c.context << " " << c.item;
}

TEST_F(ItemTabsTest, LabelImagesAndListKindSets) {
    const std::int32_t labels[15] = {0, 0, 0, 0, 1, 2, 3, 4, 5, 0, 0, 0, 0, 0, 1};
    for (std::int32_t kind = 0; kind < 15; ++kind)
        EXPECT_EQ(itemTabLabelImage(kind), labels[kind]) << kind;

    const ItemListKindTabs* all = itemListKindTabs(0);
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->tabCount, 5);
    EXPECT_EQ((std::vector<std::int32_t>(all->tabKinds, all->tabKinds + 5)),
              (std::vector<std::int32_t>{1, 4, 5, 6, 7}));
    EXPECT_TRUE(all->reload);
    const ItemListKindTabs* battle = itemListKindTabs(1);
    ASSERT_NE(battle, nullptr);
    EXPECT_EQ(battle->tabCount, 2);
    EXPECT_EQ(battle->tabKinds[1], 14);
    EXPECT_EQ(battle->sourceKind, 8);
    const ItemListKindTabs* plain = itemListKindTabs(2);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->tabContext, 3);
    EXPECT_EQ(plain->tabMode, 0);
    const ItemListKindTabs* noReload = itemListKindTabs(3);
    ASSERT_NE(noReload, nullptr);
    EXPECT_FALSE(noReload->reload);
    EXPECT_EQ(noReload->tabCount, 4);
    EXPECT_EQ(itemListKindTabs(5)->tabMode, 1);
    EXPECT_EQ(itemListKindTabs(4)->tabMode, 0);
    EXPECT_EQ(itemListKindTabs(6), nullptr);
    EXPECT_EQ(itemListKindTabs(-1), nullptr);
}

}  // namespace
}  // namespace item_tabs_test
