// Knowledge levels: raise-only setters with force, the book and recipe cascades, item records,
// found recipe effects and alchemy levels, over small item, book and recipe tables made here.
#include "save/state/user_data_knowledge.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "data/items/item_data.h"
#include "data/items/item_instance.h"
#include "data/items/item_records.h"
#include "data/items/recipe_table.h"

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

        for (vantor::RecipeRecord& r : recipes) {
            r = vantor::RecipeRecord{};
            for (vantor::RecipeLine& line : r.lines) {
                line.ingredient = -1;
                for (vantor::RecipeStep& s : line.steps) s = {-1, -1};
            }
        }
        recipes[0].product = 10;
        recipes[1].product = 12;
        recipes[1].lines[0].ingredient = 3;
        recipes[1].lines[0].steps[0] = {300, 50};
        recipes[1].lines[0].steps[2] = {301, 999};
        recipes[1].lines[1].ingredient = 4;
        recipes[1].lines[1].steps[1] = {302, 999};
        vantor::setRecipeRecordsForTest(recipes, 2);
    }
    void TearDown() override {
        vantor::setRecipeRecordsForTest(nullptr, 0);
        ItemData::destroy();
        resetKnowledge();
    }

    vantor::RecipeRecord recipes[2];
};

TEST_F(KnowledgeTest, SettersRaiseOnlyUnlessForcedAndIgnoreIndicesOutsideTheirRange) {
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

TEST_F(KnowledgeTest, FoundRecipeEffectsMarkTheirPositionAndTeachTheEffect) {
    EXPECT_FALSE(isMixRecipeEffectFound(1, 301));
    setEffectKnowledge(302, 12, false);
    markMixRecipeEffectFound(1, 1);  // effect 301
    markMixRecipeEffectFound(1, 2);  // effect 302
    EXPECT_TRUE(isMixRecipeEffectFound(1, 301));
    EXPECT_TRUE(isMixRecipeEffectFound(1, 302));
    EXPECT_FALSE(isMixRecipeEffectFound(1, 300));
    EXPECT_EQ(getEffectKnowledge(301), 10);
    EXPECT_EQ(getEffectKnowledge(302), 12);
    EXPECT_EQ(getEffectKnowledge(300), 0);
    markMixRecipeEffectFound(1, 1);
    EXPECT_EQ(mixRecipeEffectCount(1, 1), 1);  // stays 1

    // A position without an effect is marked but teaches nothing.
    markMixRecipeEffectFound(1, 9);
    EXPECT_EQ(mixRecipeEffectCount(1, 9), 1);
    // Outside the ranges nothing happens; an effect the recipe lacks is never found.
    markMixRecipeEffectFound(738, 0);
    markMixRecipeEffectFound(1, 10);
    markMixRecipeEffectFound(-1, 0);
    EXPECT_EQ(mixRecipeEffectCount(738, 0), 0);
    EXPECT_EQ(mixRecipeEffectCount(1, 10), 0);
    EXPECT_FALSE(isMixRecipeEffectFound(1, 999));
    EXPECT_FALSE(isMixRecipeEffectFound(738, 301));
    EXPECT_FALSE(isMixRecipeEffectFound(0, 301));
}

TEST_F(KnowledgeTest, MixLevelsKeepTwoValues) {
    setMixLevel(0, 12);
    setMixLevel(1, 4);
    setMixLevel(2, 9);
    EXPECT_EQ(getMixLevel(0), 12);
    EXPECT_EQ(getMixLevel(1), 4);
    EXPECT_EQ(getMixLevel(2), 0);
    EXPECT_EQ(getMixLevel(-1), 0);
}

}  // namespace
