// The item and synthesis conditions through the manager: item-use filters, items obtained and
// held, products by item, category, effect and trait, the different products of a category
// (its 64-recipe limit), synthesis skills and the alchemy level.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <vector>

#include "data/items/item_box.h"
#include "data/items/item_data.h"
#include "data/items/item_instance.h"
#include "data/items/item_records.h"
#include "data/items/item_services_test_support.h"
#include "data/items/recipe_table.h"
#include "save/achievement/conditions_item.h"
#include "save/achievement/conditions_mix.h"
#include "save/achievement/conditions_test_support.h"
#include "save/state/mix_state.h"
#include "save/state/user_data_item.h"

namespace {

using conditions_test::ConditionsFixture;
using vantor::ItemInstance;

constexpr std::int32_t kItemMixCategory = 5;
constexpr std::int32_t kItemMixOtherCategory = 6;
constexpr std::int32_t kItemMixRecipes = 80;  // products 200..279

class ItemMixConditionTest : public ConditionsFixture {
protected:
    void SetUp() override {
        // The base setup runs first because it clears the world services; installing world before
        // it would be undone.
        ConditionsFixture::SetUp();
        vantor::ItemData::destroy();
        vantor::ItemData::create();
        std::vector<vantor::ItemRecord>& items = vantor::itemData().items;
        // The list has to reach past item 300, the highest id the tests use.
        items.resize(947);
        // Items 100 and 101 carry category 19 in different category fields, so the category tests
        // also show that both fields are searched.
        items[100].category_00 = 19;
        items[100].level = 12;
        items[101].category_01 = 19;
        for (std::int32_t i = 200; i < 200 + kItemMixRecipes; ++i)
            items[static_cast<std::size_t>(i)].category_00 = kItemMixCategory;
        // This has to follow the loop, which would otherwise put 201 back in the main category. It
        // leaves 79 recipe products in that category, enough to run past the 64 bits.
        items[201].category_00 = kItemMixOtherCategory;
        items[300].category_00 = kItemMixCategory;  // no recipe makes it
        for (std::int32_t r = 0; r < kItemMixRecipes; ++r) {
            recipes[r] = vantor::RecipeRecord{};
            // Recipe r makes item 200 + r, so a product's recipe index is its id minus 200.
            recipes[r].product = 200 + r;
        }
        vantor::setRecipeRecordsForTest(recipes, kItemMixRecipes);
        resetItemBlock();
        setClockWorldServices(&world);
    }
    void TearDown() override {
        // The recipe array is a member of the fixture, so the table is detached from it while it
        // still exists.
        vantor::setRecipeRecordsForTest(nullptr, 0);
        resetItemBlock();
        resetMixLevels();
        vantor::ItemData::destroy();
        ConditionsFixture::TearDown();
    }

    // Builds a unit with just the given effects and traits. Slots not listed become -1, and the
    // lists must fit the unit's arrays because the copy doesn't check their length.
    static ItemInstance unit(std::int32_t item, std::initializer_list<std::int16_t> effects,
                             std::initializer_list<std::int16_t> traits) {
        ItemInstance u(item);
        for (std::int16_t& e : u.effects) e = -1;
        for (std::int16_t& t : u.traits) t = -1;
        int i = 0;
        for (const std::int16_t e : effects) u.effects[i++] = e;
        i = 0;
        for (const std::int16_t t : traits) u.traits[i++] = t;
        return u;
    }
    // Sends one finished synthesis. The event points at the product, so a temporary passed in is
    // fine: it lives until this call returns.
    static void mix(const ItemInstance& product) {
        AchievementEvent event;
        event.setMixFinished(&product);
        dispatch(event);
    }

    // Declared before scoped, which refers to it: members are built in this order and destroyed in
    // reverse.
    vantor::testing_support::RecordingItemServices services;
    vantor::testing_support::ScopedItemServices scoped{services};
    conditions_test::FieldWorld world;
    vantor::RecipeRecord recipes[kItemMixRecipes];
};

TEST_F(ItemMixConditionTest, ItemUseFiltersEachSkippedWhenEmpty) {
    struct Case {
        std::int32_t type;
        // The value third is compared as an item id by type 29 and as a category by type 30.
        std::int32_t effect, trait, third, chara;
        std::int32_t counted;
    };
    const Case cases[] = {
        {29, -1, -1, -1, -1, 1},  // no filter
        {29, 5, -1, -1, -1, 1},  {29, 6, -1, -1, -1, 0},  {29, -1, 7, -1, -1, 1},
        {29, -1, 8, -1, -1, 0},  {29, -1, -1, 100, 3, 1}, {29, -1, -1, 101, -1, 0},
        {29, -1, -1, -1, 4, 0},  {29, 5, 7, 100, 2, 1},   {30, -1, -1, 19, -1, 1},
        {30, -1, -1, 20, -1, 0}, {30, 5, -1, 19, 3, 1},
    };
    // The table starts empty, so each row's id equals its index in cases, which the final loop
    // relies on. All rows must be added before manager() builds from them.
    for (const Case& c : cases) addRow(c.type, {c.effect, c.trait, c.third, c.chara, 10});
    manager();
    const ItemInstance used = unit(100, {5}, {7});
    // The trailing -1 ends the list. Characters 2 and 3 are targets, so the row asking for 4 stays
    // at 0.
    const std::int32_t targets[] = {2, 3, -1};
    AchievementEvent event;
    event.setItemUsed(&used, targets);
    dispatch(event);
    // The same event is sent again without an item; had it counted, the rows expecting 1 would
    // show 2.
    event.setItemUsed(nullptr, targets);  // no item: nothing counts
    dispatch(event);
    for (std::int32_t id = 0; id < static_cast<std::int32_t>(std::size(cases)); ++id)
        EXPECT_EQ(work0(id), cases[id].counted) << "case " << id;
}

TEST_F(ItemMixConditionTest, ItemsObtainedAndHeld) {
    const std::int32_t got = addRow(31, {100, 10});
    const std::int32_t gotCategory = addRow(32, {19, 10});
    const std::int32_t have = addRow(33, {100, 5});
    const std::int32_t haveCategory = addRow(34, {19, 7});
    manager();
    const std::int32_t adds[][2] = {{100, 3}, {100, 0}, {101, 2}, {102, -4}};
    for (const auto& a : adds) {
        AchievementEvent event;
        event.setItemAdded(a[0], a[1]);
        dispatch(event);
    }
    EXPECT_EQ(work0(got), 3);
    // Item 100 gives 3 and item 101 gives 2, both of category 19.
    EXPECT_EQ(work0(gotCategory), 5);

    vantor::itemContainer().add(ItemInstance(100), 3, false);
    vantor::itemBasket().add(ItemInstance(100), 2, false);
    vantor::itemBasket().add(ItemInstance(101), 1, false);
    vantor::itemBasket().add(ItemInstance(102), 4, false);
    EXPECT_EQ(measure(have).current, 5);
    EXPECT_EQ(measure(have).maximum, 5);
    // Five of item 100 and one of item 101 make 6; the four of item 102 are outside the category.
    EXPECT_EQ(measure(haveCategory).current, 6);
    AchievementEvent event;
    // Item 102 matches neither held row. The event only makes the manager measure them again, now
    // that the boxes are filled.
    event.setItemAdded(102, 1);
    dispatch(event);
    EXPECT_EQ(state(have), kAchievementUnlocked);
    // Progress is kept in ten-thousandths, rounded down: 6 of 7 gives 8571.
    EXPECT_EQ(storedProgress(haveCategory), 6 * 10000 / 7);
}

TEST_F(ItemMixConditionTest, ProductsByItemCategoryEffectAndTrait) {
    const std::int32_t count = addRow(37, {10});
    const std::int32_t byItem = addRow(38, {202, 10});
    const std::int32_t byCategory = addRow(39, {kItemMixCategory, 10});
    const std::int32_t itemKinds = addRow(40, {202, 203});
    const std::int32_t effectKinds = addRow(41, {6, 9});
    const std::int32_t traitKinds = addRow(42, {7});
    const std::int32_t effectItem = addRow(43, {202, 5, 6});
    const std::int32_t effectItemMissing = addRow(43, {202, 5, 9});
    const std::int32_t traitItem = addRow(44, {202, 7});
    const std::int32_t traitItemOther = addRow(44, {203, 7});
    manager();
    mix(unit(202, {5, 6}, {7}));
    // Item 201 is of the other category and has no effects or traits, so it raises only the total
    // count.
    mix(unit(201, {}, {}));
    EXPECT_EQ(work0(count), 2);
    EXPECT_EQ(work0(byItem), 1);
    EXPECT_EQ(work0(byCategory), 1);
    EXPECT_EQ(measure(itemKinds).current, 1);
    // Effect 6 was seen and 9 was not. Empty slots and unused parameters are both -1, yet they
    // don't match each other, or more than 1 would show here.
    EXPECT_EQ(measure(effectKinds).current, 1);
    EXPECT_EQ(measure(effectKinds).maximum, 2);
    EXPECT_EQ(state(traitKinds), kAchievementUnlocked);
    EXPECT_EQ(state(effectItem), kAchievementUnlocked);
    // Effect 5 is present but 9 is not, and one missing effect is enough to refuse the product.
    EXPECT_EQ(work0(effectItemMissing), 0);
    EXPECT_EQ(state(traitItem), kAchievementUnlocked);
    EXPECT_EQ(work0(traitItemOther), 0);
}

TEST_F(ItemMixConditionTest, CategoryKindsCountDifferentProductsOfTheFirst64Recipes) {
    const std::int32_t kinds = addRow(49, {kItemMixCategory, 4});
    // A category of -1 means no category here, not any category, so this row must stay at 0.
    const std::int32_t noCategory = addRow(49, {-1, 4});
    manager();
    struct Step {
        std::int32_t product;
        std::int32_t work0;
        std::uint32_t work1;
    };
    const Step steps[] = {
        {202, 0x2, 0},            // recipe 2: 200 is the only earlier one of the category
        {202, 0x2, 0},            // the same product again
        {200, 0x3, 0},            //
        {201, 0x3, 0},            // another category
        {300, 0x3, 0},            // no recipe makes it
        {265, 0x3, 0},            // 64th of the category: past the limit
        {266, 0x3, 0},            //
        {264, 0x3, 0x80000000u},  // 63rd: the top bit of work1
    };
    // The steps build on each other, so their order matters. Item 264 is recipe 64: of the 64
    // recipes before it all but 201's are in the category, giving bit 63. Item 265 would need bit
    // 64 and is refused.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.product);
        mix(unit(s.product, {}, {}));
        EXPECT_EQ(work0(kinds), s.work0);
        // Compared as unsigned because bit 31 makes the stored signed value negative.
        EXPECT_EQ(static_cast<std::uint32_t>(work1(kinds)), s.work1);
    }
    // Bits 0, 1 and 63 are set, for items 200, 202 and 264; 3 of 4 is stored as 7500.
    EXPECT_EQ(measure(kinds).current, 3);
    EXPECT_EQ(measure(kinds).maximum, 4);
    EXPECT_EQ(storedProgress(kinds), 7500);
    EXPECT_EQ(work0(noCategory), 0);
    // The count is capped at the goal.
    setAchievementValue(kinds, 0, -1);
    // All 32 bits of work0 plus the one in work1 make 33, which is cut to the goal of 4.
    EXPECT_EQ(measure(kinds).current, 4);
}

TEST_F(ItemMixConditionTest, SkillsAndAlchemyLevel) {
    const std::int32_t skill = addRow(47, {1, 10});
    const std::int32_t skillType = addRow(48, {3, 10});
    const std::int32_t anyType = addRow(48, {-1, 10});
    const std::int32_t level = addRow(45, {20});
    const std::int32_t gain = addRow(46, {45});
    // The level is 10 before the manager exists and before any event, so the relative row counts
    // from 10.
    setMixLevel(0, 10);
    manager();
    // The world services give skill 0 type 3 and every other skill -1, meaning no data. Skill 1
    // therefore counts by its id, twice, but not by type.
    for (const std::int32_t s : {0, 1, 1}) {
        AchievementEvent event;
        event.setMixSkillUsed(s);
        dispatch(event);
    }
    EXPECT_EQ(work0(skill), 2);
    EXPECT_EQ(work0(skillType), 1);
    EXPECT_EQ(work0(anyType), 1);  // a skill without data counts nothing

    EXPECT_EQ(measure(level).current, 10);
    EXPECT_EQ(measure(level).maximum, 20);
    mix(unit(200, {}, {}));
    EXPECT_EQ(measure(gain).maximum, 50);  // 10 + 45 held to 50
    setMixLevel(0, 50);
    // The level change is followed by another synthesis so that the manager measures again; 50
    // meets both the goal of 50 and the goal of 20.
    mix(unit(200, {}, {}));
    EXPECT_EQ(state(gain), kAchievementUnlocked);
    EXPECT_EQ(state(level), kAchievementUnlocked);
}

}  // namespace
