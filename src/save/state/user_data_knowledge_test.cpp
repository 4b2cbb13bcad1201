// Knowledge levels: raise-only setters with force, the book and recipe cascades, item records,
// and the item, recipe, category and area queries, over small item, book and recipe tables made
// here.
#include "save/state/user_data_knowledge.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "data/items/item_data.h"
#include "data/items/item_instance.h"
#include "data/items/item_records.h"
#include "data/items/recipe_table.h"
#include "save/state/recipe_fixture_test_support.h"

namespace {

using vantor::ItemData;

// Book 1's item is 40; it lists items 10, 11 and 12 (recipes 0 and 1 make 10 and 12). Recipe 1
// carries effects 300, 301 (line 0) and 302 (line 1).
class KnowledgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetKnowledge();
        ItemData::destroy();
        ItemData::create();
        vantor::itemData().items.resize(50);
        std::vector<vantor::ItemBookRecord>& books = vantor::itemData().books;
        books.resize(3);
        books[0].BookTag = 41;
        books[1].BookTag = 40;
        books[1].ItemTag = 10;
        books[1].ItemTag2 = 11;
        books[1].ItemTag3 = 12;
        books[1].ItemTag4 = -1;
        books[1].ItemTag5 = 5000;  // outside the item range: skipped
        books[2].BookTag = 40;     // a later book with the same item is never chosen
        books[2].ItemTag = 20;

        save_state_test::installTwoRecipes(recipes);
    }
    void TearDown() override {
        vantor::setRecipeRecordsForTest(nullptr, 0);
        ItemData::destroy();
        resetKnowledge();
    }

    vantor::RecipeRecord recipes[2];
};

TEST_F(KnowledgeTest, SettersRaiseOnlyUnlessForcedAndIgnoreIndicesOutsideTheirRange) {
    setItemKnowledge(5, 3, false);
    EXPECT_FALSE(setItemKnowledge(5, 2, false));
    EXPECT_EQ(getItemKnowledge(5), 3);
    EXPECT_TRUE(setItemKnowledge(5, 2, true));
    EXPECT_EQ(getItemKnowledge(5), 2);

    struct Setter {
        const char* name;
        std::function<bool(std::int32_t, std::int32_t, bool)> set;
        std::function<std::int32_t(std::int32_t)> get;
        std::int32_t count;
    };
    const Setter setters[] = {
        {"item", setItemKnowledge, getItemKnowledge, 947},
        {"recipe", setRecipeKnowledge, getRecipeKnowledge, 738},
        {"book", setBookKnowledge, getBookKnowledge, 99},
        {"field map", setFieldMapKnowledge, getFieldMapKnowledge, 336},
        {"monster", setMonsterKnowledge, getMonsterKnowledge, 177},
        {"trait", setPotentialKnowledge, getPotentialKnowledge, 733},
        {"effect", setEffectKnowledge, getEffectKnowledge, 1481},
    };
    for (const Setter& s : setters) {
        const std::int32_t last = s.count - 1;
        EXPECT_TRUE(s.set(last, 5, false)) << s.name;
        EXPECT_EQ(s.get(last), 5) << s.name;
        EXPECT_FALSE(s.set(last, 5, false)) << s.name;  // equal: no change
        EXPECT_FALSE(s.set(last, 2, false)) << s.name;
        EXPECT_EQ(s.get(last), 5) << s.name;
        EXPECT_TRUE(s.set(last, 2, true)) << s.name;  // force lowers
        EXPECT_EQ(s.get(last), 2) << s.name;
        EXPECT_TRUE(s.set(last, 2, true)) << s.name;  // force reports a change even when equal
        EXPECT_TRUE(s.set(0, 7, false)) << s.name;
        EXPECT_EQ(s.get(0), 7) << s.name;

        EXPECT_FALSE(s.set(s.count, 9, true)) << s.name;
        EXPECT_FALSE(s.set(-1, 9, true)) << s.name;
        EXPECT_EQ(s.get(s.count), 0) << s.name;
        EXPECT_EQ(s.get(-1), 0) << s.name;
    }
    resetKnowledge();
    EXPECT_EQ(getEffectKnowledge(1480), 0);
    EXPECT_EQ(getItemKnowledge(0), 0);
}

TEST_F(KnowledgeTest, BookLevelThreeTeachesItsItemsAndTheirRecipes) {
    // Below 3 nothing cascades.
    EXPECT_TRUE(setBookKnowledge(1, 2, false));
    EXPECT_EQ(getItemKnowledge(10), 0);
    EXPECT_EQ(getRecipeKnowledge(0), 0);

    setItemKnowledge(11, 6, false);
    setRecipeKnowledge(1, 8, false);
    EXPECT_TRUE(setBookKnowledge(1, 3, false));
    EXPECT_EQ(getBookKnowledge(1), 3);
    EXPECT_EQ(getItemKnowledge(10), 1);
    EXPECT_EQ(getItemKnowledge(11), 6);  // only raised
    EXPECT_EQ(getItemKnowledge(12), 1);
    EXPECT_EQ(getRecipeKnowledge(0), 3);  // recipe of item 10
    EXPECT_EQ(getRecipeKnowledge(1), 8);  // recipe of item 12, only raised
    EXPECT_EQ(getItemKnowledge(20), 0);   // another book's item

    // A refused raise cascades nothing.
    setItemKnowledge(10, 0, true);
    EXPECT_FALSE(setBookKnowledge(1, 3, false));
    EXPECT_EQ(getItemKnowledge(10), 0);
    // A book without a table row is still stored.
    EXPECT_TRUE(setBookKnowledge(90, 4, false));
    EXPECT_EQ(getBookKnowledge(90), 4);
}

TEST_F(KnowledgeTest, LearnBookOfItemFindsTheFirstBookAndLearnsItOnce) {
    EXPECT_EQ(learnBookOfItem(40), 1);
    EXPECT_EQ(getBookKnowledge(1), 3);
    EXPECT_EQ(getBookKnowledge(2), 0);
    EXPECT_EQ(getItemKnowledge(12), 1);
    EXPECT_EQ(getRecipeKnowledge(1), 3);

    // Already learned: no cascade again.
    setItemKnowledge(12, 0, true);
    EXPECT_EQ(learnBookOfItem(40), 1);
    EXPECT_EQ(getItemKnowledge(12), 0);
    // A higher level stays.
    setBookKnowledge(0, 5, false);
    EXPECT_EQ(learnBookOfItem(41), 0);
    EXPECT_EQ(getBookKnowledge(0), 5);

    for (const std::int32_t item : {12, -1, 947, 5000})
        EXPECT_EQ(learnBookOfItem(item), -1) << item;
}

TEST_F(KnowledgeTest, RecordItemKnowledgeRaisesTheItemItsEffectsAndTraitsSkippingEmptySlots) {
    vantor::ItemInstance item;
    item.itemId = 12;
    item.effects[0] = 300;
    item.effects[1] = -1;
    item.effects[2] = 1480;
    item.effects[3] = 7;
    item.traits[0] = -2;
    item.traits[1] = 732;
    item.traits[2] = 4;
    setEffectKnowledge(7, 10, false);
    recordItemKnowledge(item, 5);
    EXPECT_EQ(getItemKnowledge(12), 5);
    EXPECT_EQ(getEffectKnowledge(300), 5);
    EXPECT_EQ(getEffectKnowledge(1480), 5);
    EXPECT_EQ(getEffectKnowledge(7), 10);
    EXPECT_EQ(getPotentialKnowledge(732), 5);
    EXPECT_EQ(getPotentialKnowledge(4), 5);

    // A record without an item id in range changes nothing.
    resetKnowledge();
    for (const std::int16_t id : {std::int16_t{-1}, std::int16_t{947}}) {
        item.itemId = id;
        recordItemKnowledge(item, 5);
        EXPECT_EQ(getEffectKnowledge(300), 0) << id;
        EXPECT_EQ(getPotentialKnowledge(4), 0) << id;
    }
}

TEST_F(KnowledgeTest, ItemRecipeCategoryAndAreaQueries) {
    setRecipeKnowledge(1, 6, false);
    EXPECT_EQ(getRecipeKnowledgeOfItem(12), 6);
    EXPECT_EQ(getRecipeKnowledgeOfItem(11), 0);  // no recipe makes it
    EXPECT_EQ(getRecipeKnowledgeOfItem(947), 0);
    EXPECT_TRUE(setRecipeKnowledgeOfItem(10, 4, false));
    EXPECT_EQ(getRecipeKnowledge(0), 4);
    EXPECT_FALSE(setRecipeKnowledgeOfItem(11, 4, false));

    // Category 5: items 2, 3 and 4 (item 4 in its last category slot).
    std::vector<vantor::ItemRecord>& items = vantor::itemData().items;
    items[2].category_00 = 5;
    items[3].category_01 = 5;
    items[4].category_03 = 5;
    setItemKnowledge(2, 3, false);
    setItemKnowledge(4, 7, false);
    setItemKnowledge(6, 9, false);  // another category
    EXPECT_EQ(getMaxItemKnowledgeInCategory(5), 7);
    EXPECT_EQ(getMaxItemKnowledgeInCategory(6), 0);
    EXPECT_EQ(getMaxItemKnowledgeInCategory(-1), 0);

    // Maps 4 and 300 lie in area 2, map 5 in area 3.
    struct AreaWorld : KnowledgeWorldServices {
        std::int32_t fieldMapArea(std::int32_t map) override {
            return map == 4 || map == 300 ? 2 : map == 5 ? 3 : -1;
        }
    } world;
    setFieldMapKnowledge(4, 3, false);
    setFieldMapKnowledge(300, 8, false);
    setFieldMapKnowledge(5, 20, false);
    EXPECT_EQ(getAreaKnowledgeMax(2), 0);  // the neutral services know no areas
    setKnowledgeWorldServices(&world);
    EXPECT_EQ(getAreaKnowledgeMax(2), 8);
    EXPECT_EQ(getAreaKnowledgeMax(3), 20);
    EXPECT_EQ(getAreaKnowledgeMax(4), 0);
    EXPECT_EQ(getAreaKnowledgeMax(25), 0);
    EXPECT_EQ(getAreaKnowledgeMax(-1), 0);
    setKnowledgeWorldServices(nullptr);
}

}  // namespace
