// The shop group: the daily restock as a table of cases, the goods item roll from a template on
// a seeded generator, the new-game stock and the goods accessors.
#include "save/state/shop_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "data/items/item_data.h"
#include "data/items/item_queries.h"
#include "data/items/item_records.h"
#include "platform/win32/win32.h"
#include "save/state/day_change_seams.h"
#include "save/state/event_state.h"
#include "save/state/retail_shelf.h"
#include "save/state/seam_call_log.h"
#include "save/state/world_state_test_support.h"

namespace {

// The shop block, event flags, retail shelf and seam logs are shared by the whole process, so each
// test clears them before and after itself.
class ShopStateTest : public ::testing::Test {
protected:
    void SetUp() override { clear(); }
    void TearDown() override {
        // The rows go before clear(), because resetShopStock() builds goods from whatever
        // definitions are present; with none left the records end up blank.
        services.goodsRows.clear();
        clear();
        vantor::ItemData::destroy();
    }
    // The logs are emptied last, so calls recorded by the resets above them cannot be counted by a
    // test.
    static void clear() {
        resetEventProgress();
        for (std::int32_t shop = 0; shop < kShops; ++shop) resetShopStock(shop);
        resetRetailShelf();
        clearDayChangeSeamLog();
        clearSeamCalls();
    }
    // Unlike the accessors this does no range check: shop must be 0..6 and goods 0..99, and shelf
    // indices from 100 up do not work here.
    static ShopGoods& goodsOf(std::int32_t shop, std::int32_t goods) {
        return shopBlock().shopData[shop].goods[goods];
    }

    // Rows pushed here act as the shops' tables. A goods index is the row's position among the
    // rows of the same shop, so one row for shop 0 and one for shop 6 each describe goods 0.
    TableWorldServices services;
};

// One row of the restock table, run on goods 0 of shop 2. The initialisers are positional, so a
// field added or moved here shifts the values of every case.
struct ShopRestockCase {
    const char* name;
    // Definition.
    std::int32_t beginEvent, endEvent, stockMax, amount, interval, chance;
    // The definition names an item list, whereas hasList below says whether the goods already
    // carries the flag. Flag and list agree in every case here; the roll for a newly listed goods
    // has its own test.
    bool listed;
    // Goods before.
    std::int32_t stock, days, state;
    bool hasList;
    // Indices into the event execFlag array that are set before the restock; an event id of -1 in
    // the definition means no condition.
    std::vector<std::int32_t> eventsRun;
    std::int32_t elapsed;
    // After.
    std::int32_t wantStock, wantDays, wantState;
    bool wantRestockedNotice, wantStockedNotice;
};

// With a restock amount of 0 the stock and days stay put and the state becomes 1, with the
// restocked notice raised only when the state was 3. Goods at or above stockMax also keep their
// days: stock 7 with a maximum of 6 is not trimmed, and 9 elapsed days leave the counter at 1.
TEST_F(ShopStateTest, RestockCases) {
    // In "interval reached, kept", days 2 + 3 reach the interval of 5, chance 100 keeps the goods,
    // and stock 2 + 5 = 7 is capped at 6; days return to 0 and state 3 becomes -1 with both
    // notices. Chance 0 in the sold-out case empties the stock instead and raises no notice. With
    // 2 + 2 = 4 days the interval is not reached, so only the counter moves.
    const ShopRestockCase cases[] = {
        {"begin event not run",
         100,
         -1,
         9,
         0,
         5,
         100,
         false,
         3,
         0,
         -1,
         false,
         {},
         1,
         3,
         0,
         -1,
         false,
         false},
        {"begin event run",
         100,
         -1,
         9,
         0,
         5,
         100,
         false,
         3,
         0,
         -1,
         false,
         {100},
         1,
         3,
         0,
         1,
         false,
         false},
        {"end event run",
         -1,
         101,
         9,
         0,
         5,
         100,
         false,
         3,
         0,
         -1,
         false,
         {101},
         1,
         3,
         0,
         -1,
         false,
         false},
        {"no amount, state -1",
         -1,
         -1,
         9,
         0,
         5,
         100,
         false,
         3,
         0,
         -1,
         false,
         {},
         1,
         3,
         0,
         1,
         false,
         false},
        {"no amount, state 3",
         -1,
         -1,
         9,
         0,
         5,
         100,
         false,
         3,
         0,
         3,
         false,
         {},
         1,
         3,
         0,
         1,
         true,
         false},
        {"no amount, state 1",
         -1,
         -1,
         9,
         0,
         5,
         100,
         false,
         3,
         0,
         1,
         false,
         {},
         1,
         3,
         0,
         1,
         false,
         false},
        {"full, state 3",
         -1,
         -1,
         6,
         2,
         5,
         100,
         false,
         6,
         1,
         3,
         false,
         {},
         9,
         6,
         1,
         -1,
         true,
         false},
        {"full, state 1",
         -1,
         -1,
         6,
         2,
         5,
         100,
         false,
         7,
         1,
         1,
         false,
         {},
         9,
         7,
         1,
         1,
         false,
         false},
        {"interval not reached",
         -1,
         -1,
         6,
         2,
         5,
         100,
         false,
         1,
         2,
         3,
         false,
         {},
         2,
         1,
         4,
         3,
         false,
         false},
        {"interval reached, kept",
         -1,
         -1,
         6,
         5,
         5,
         100,
         false,
         2,
         2,
         3,
         false,
         {},
         3,
         6,
         0,
         -1,
         true,
         true},
        {"interval reached, sold out",
         -1,
         -1,
         6,
         5,
         5,
         0,
         false,
         2,
         2,
         -1,
         false,
         {},
         3,
         0,
         0,
         -1,
         false,
         false},
        {"no days after an event",
         -1,
         -1,
         6,
         5,
         5,
         100,
         false,
         2,
         2,
         -1,
         false,
         {},
         0,
         2,
         2,
         -1,
         false,
         false},
        {"full with an item list",
         -1,
         -1,
         6,
         2,
         1,
         100,
         true,
         6,
         0,
         -1,
         true,
         {},
         1,
         6,
         0,
         -1,
         false,
         false},
    };
    for (const ShopRestockCase& c : cases) {
        clear();
        services.goodsRows.clear();
        ShopGoodsDefinition definition;
        definition.shop = 2;
        definition.beginEvent = c.beginEvent;
        definition.endEvent = c.endEvent;
        definition.stockMax = c.stockMax;
        definition.restockAmount = c.amount;
        definition.restockInterval = c.interval;
        definition.restockChance = c.chance;
        if (c.listed) definition.itemList = "EMPTY_LIST";  // no rows: nothing to roll
        services.goodsRows.push_back(definition);
        ShopGoods& goods = goodsOf(2, 0);
        // clear() ran while the previous case's row was still in the table, so goods 0 may hold
        // values from it; these assignments give the restock its exact starting point.
        goods.stock = c.stock;
        goods.days = c.days;
        goods.restockState = c.state;
        goods.hasItemList = c.hasList ? 1 : 0;
        // This has to follow clear(), which resets the event progress.
        for (std::int32_t event : c.eventsRun) eventProgress().execFlag[event] = 1;

        restockShop(2, c.elapsed);
        EXPECT_EQ(goods.stock, c.wantStock) << c.name;
        EXPECT_EQ(goods.days, c.wantDays) << c.name;
        EXPECT_EQ(goods.restockState, c.wantState) << c.name;
        EXPECT_EQ(getShopByte(2, kShopFlagRestocked), c.wantRestockedNotice ? 1 : 0) << c.name;
        EXPECT_EQ(getShopByte(2, kShopFlagStocked), c.wantStockedNotice ? 1 : 0) << c.name;
        // Both bytes are unsigned, so a sum of 0 proves that neither was touched: the restock
        // writes notices only to bytes 2 and 3.
        EXPECT_EQ(getShopByte(2, 0) + getShopByte(2, 1), 0) << c.name;
    }
}

TEST_F(ShopStateTest, TheRestockChanceFollowsTheSeededGenerator) {
    ShopGoodsDefinition definition;
    definition.shop = 0;
    definition.stockMax = 10;
    definition.restockAmount = 4;
    definition.restockInterval = 1;
    definition.restockChance = 35;
    services.goodsRows.push_back(definition);
    bool kept = false, soldOut = false;
    for (unsigned seed = 1; seed <= 40; ++seed) {
        // The previous seed left 5 or 0 here, so stock and days are put back; 0 + 1 days then
        // reaches the interval of 1 on every pass.
        goodsOf(0, 0).stock = 1;
        goodsOf(0, 0).days = 0;
        win32::srand(seed);
        // This predicts the first draw of the restock. Values 0..34 keep the goods and give 1 + 4
        // = 5, values 35..99 sell it out to 0. A draw added before the chance roll in
        // restockShop() would break the match.
        const bool stays = win32::rand() % 100 < 35;
        // The prediction used up a draw, so the generator is seeded again to hand the same number
        // to restockShop().
        win32::srand(seed);
        restockShop(0, 1);
        EXPECT_EQ(goodsOf(0, 0).stock, stays ? 5 : 0) << seed;
        (stays ? kept : soldOut) = true;
    }
    // Guards against a run of seeds that exercises just one outcome.
    EXPECT_TRUE(kept && soldOut);
}

TEST_F(ShopStateTest, ClosedGoodsAreSkippedAndAMissingDefinitionStops) {
    // Three rows give shop 4 the goods 0..2. A restock amount of 0 turns state -1 into 1 as soon
    // as a goods is handled, which makes the state a marker of how far the restock got.
    for (std::int32_t i = 0; i < 3; ++i) {
        ShopGoodsDefinition definition;
        definition.shop = 4;
        definition.restockAmount = 0;
        definition.beginEvent = i == 0 ? 200 : -1;  // goods 0 not offered yet
        services.goodsRows.push_back(definition);
    }
    for (std::int32_t i = 0; i < 5; ++i) goodsOf(4, i).restockState = -1;
    restockShop(4, 1);
    EXPECT_EQ(goodsOf(4, 0).restockState, -1);
    EXPECT_EQ(goodsOf(4, 1).restockState, 1);
    EXPECT_EQ(goodsOf(4, 2).restockState, 1);
    EXPECT_EQ(goodsOf(4, 3).restockState, -1);  // no definition: the restock stopped
    EXPECT_EQ(goodsOf(4, 4).restockState, -1);

    // A shop without rows changes nothing.
    goodsOf(5, 0).restockState = -1;
    restockShop(5, 1);
    EXPECT_EQ(goodsOf(5, 0).restockState, -1);
    // Shop 7 is one past the last; the call only has to return.
    restockShop(7, 1);  // ignored
}

// Items 5 and 6 are of the kind trait column 0 allows; traits 0..5 have levels 5, 10, 15, 20,
// 25, 12, and trait 5 is not allowed on them, so the level range 10..20 leaves traits 1, 2, 3.
class ShopGoodsRollTest : public ShopStateTest {
protected:
    void SetUp() override {
        ShopStateTest::SetUp();
        // The item tables are global, so they are rebuilt from empty for each test; the base
        // TearDown() destroys them.
        vantor::ItemData::destroy();
        vantor::ItemData::create();
        vantor::itemData().items.resize(10);
        for (std::int32_t item : {5, 6})
            vantor::itemData().items[static_cast<std::size_t>(item)].base =
                vantor::traitFlagItemKind(0);
        std::vector<vantor::ItemTraitRecord>& traits = vantor::itemData().traits;
        traits.resize(6);
        const std::int32_t levels[6] = {5, 10, 15, 20, 25, 12};
        for (std::size_t t = 0; t < 6; ++t) {
            traits[t].potLv = levels[t];
            traits[t].mix = t != 5;
        }
        // Two rows under one list name are two candidates for the roll. They differ only in the
        // item id and the second range.
        for (std::int32_t item : {5, 6}) {
            ShopItemTemplate row;
            row.listName = "ROLL";
            row.itemId = item;
            row.valueMin = 40;
            row.valueMax = 60;
            // Item 6 gets the empty range 0..0, which makes the second value fall back to the
            // definition's default of 77.
            row.secondMin = item == 5 ? 5 : 0;
            row.secondMax = item == 5 ? 8 : 0;
            row.kindWord = 3;
            row.extraWord = 9;
            // A preset occupies trait slot 1, so a rolled trait aimed at that slot is dropped.
            row.traitPresets[1] = 500;
            row.traitLevelMin = 10;
            row.traitLevelMax = 20;
            row.traitCountMin = 2;
            row.traitCountMax = 3;
            // Chances of 100 and 0 have a fixed outcome; only the third effect, at 50, varies with
            // the seed.
            const std::int32_t chances[4] = {100, 0, 50, 100};
            for (std::int32_t k = 0; k < 4; ++k) {
                row.effectChance[k] = chances[k];
                row.effectId[k] = 11 + k;
            }
            services.itemLists.push_back(row);
        }
        definition.itemList = "ROLL";
        definition.defaultValue = 77;
    }

    // The roll written out on the generator: item, values, traits, effects.
    static ShopGoods expectedRoll(unsigned seed) {
        // The draws must come in the same order and number as in fillGoodsFromDefinition(). Item 5
        // takes 11 draws: item, first value, second value, trait count, three picks and four
        // effects. Item 6 skips the second value and takes 10, so a misplaced draw shifts
        // everything after it.
        win32::srand(seed);
        ShopGoods goods{};
        goods.itemId = win32::rand() % 2 == 0 ? 5 : 6;
        // The lower bound is exclusive: 40 + 0..19 + 1 gives 41..60. The second value works alike,
        // 5 + 0..2 + 1 giving 6..8.
        goods.firstValue = 40 + win32::rand() % 20 + 1;
        goods.secondValue = goods.itemId == 5 ? 5 + win32::rand() % 3 + 1 : 77;
        goods.kindWord = 3;
        goods.extraWord = 9;
        goods.traits[0] = -1;
        goods.traits[1] = 500;
        goods.traits[2] = -1;
        std::vector<std::int32_t> candidates{1, 2, 3};
        // The remainder by 1 is always 0, so the count is 2 + 0 + 1 = 3, but the call still
        // advances the generator and cannot be dropped.
        const std::int32_t n = std::min(2 + win32::rand() % 1 + 1, 3);
        for (std::int32_t i = 0; i < n; ++i) {
            const std::int32_t pick = win32::rand() % static_cast<std::int32_t>(candidates.size());
            // The pick is drawn before the slot is tested. For slot 1, held by 500, the draw is
            // spent and the candidate stays in the list. For example, pick 0 puts trait 1 in slot
            // 0, slot 1 wastes a draw among {2, 3}, and slot 2 then takes 2 or 3.
            if (goods.traits[i] != -1) continue;
            goods.traits[i] = candidates[static_cast<std::size_t>(pick)];
            // Removing the chosen trait keeps the rolled traits distinct and shrinks the divisor
            // of the next pick.
            candidates.erase(candidates.begin() + pick);
        }
        const std::int32_t chances[4] = {100, 0, 50, 100};
        for (std::int32_t k = 0; k < 4; ++k)
            goods.effects[k] = win32::rand() % 100 < chances[k] ? 11 + k : -1;
        return goods;
    }

    ShopGoodsDefinition definition;
};

TEST_F(ShopGoodsRollTest, TheTemplateRollsValuesTraitsAndEffects) {
    bool sawBoth[2] = {false, false};
    for (unsigned seed = 1; seed <= 30; ++seed) {
        const ShopGoods want = expectedRoll(seed);
        ShopGoods goods{};
        goods.hasItemList = 1;
        // expectedRoll() has consumed the generator, so the same seed is set again for the real
        // roll.
        win32::srand(seed);
        fillGoodsFromDefinition(goods, definition);
        EXPECT_EQ(goods.itemId, want.itemId) << seed;
        EXPECT_EQ(goods.firstValue, want.firstValue) << seed;
        EXPECT_GT(goods.firstValue, 40);
        EXPECT_LE(goods.firstValue, 60);
        EXPECT_EQ(goods.secondValue, want.secondValue) << seed;
        EXPECT_EQ(goods.kindWord, 3);
        EXPECT_EQ(goods.extraWord, 9);
        for (std::int32_t i = 0; i < 3; ++i) EXPECT_EQ(goods.traits[i], want.traits[i]) << seed;
        EXPECT_NE(goods.traits[0], goods.traits[2]);
        EXPECT_EQ(goods.traits[1], 500);
        for (std::int32_t k = 0; k < 4; ++k)
            EXPECT_EQ(goods.effects[k], want.effects[k]) << seed << " " << k;
        EXPECT_EQ(goods.effects[0], 11);
        EXPECT_EQ(goods.effects[1], -1);
        EXPECT_EQ(goods.effects[3], 14);
        // Item 5 maps to index 0 and item 6 to index 1, so the final check proves that both
        // candidates came up.
        sawBoth[goods.itemId - 5] = true;
    }
    EXPECT_TRUE(sawBoth[0] && sawBoth[1]);
}

TEST_F(ShopGoodsRollTest, NothingRollsWithoutTheFlagOrCandidates) {
    ShopGoods goods{};
    // Recognisable starting values, so that any write by a roll that should not happen would show.
    goods.itemId = -1;
    goods.firstValue = 3;
    fillGoodsFromDefinition(goods, definition);  // flag not set
    EXPECT_EQ(goods.itemId, -1);
    EXPECT_EQ(goods.firstValue, 3);

    goods.hasItemList = 1;
    ShopGoodsDefinition unlisted = definition;
    unlisted.itemList = "NO_SUCH_LIST";
    fillGoodsFromDefinition(goods, unlisted);
    EXPECT_EQ(goods.itemId, -1);
    EXPECT_EQ(goods.firstValue, 3);
}

TEST_F(ShopGoodsRollTest, AtMostThreeTraitsAreRolled) {
    for (ShopItemTemplate& row : services.itemLists) {
        // Levels 0..30 admit traits 0..4, while trait 5 stays barred from these items. Five traits
        // are asked for with all three slots free, so the slot count is what limits the roll.
        row.traitLevelMin = 0;
        row.traitLevelMax = 30;  // traits 0..4
        row.traitCountMin = row.traitCountMax = 5;
        row.traitPresets[1] = -1;
    }
    for (unsigned seed = 1; seed <= 10; ++seed) {
        ShopGoods goods{};
        goods.hasItemList = 1;
        win32::srand(seed);
        fillGoodsFromDefinition(goods, definition);
        EXPECT_TRUE(goods.itemId == 5 || goods.itemId == 6) << seed;
        EXPECT_EQ(goods.hasItemList, 1);
        std::vector<std::int32_t> traits(goods.traits, goods.traits + 3);
        // Sorting puts equal traits side by side for adjacent_find; the range check below also
        // rejects -1, so every slot must have been filled.
        std::sort(traits.begin(), traits.end());
        EXPECT_TRUE(std::adjacent_find(traits.begin(), traits.end()) == traits.end()) << seed;
        for (std::int32_t trait : traits) EXPECT_TRUE(trait >= 0 && trait <= 4) << trait;
    }
}

TEST_F(ShopGoodsRollTest, AListAppearingOnARestockRollsTheGoods) {
    definition.shop = 1;
    definition.stockMax = 5;
    definition.restockAmount = 1;
    // One elapsed day is short of this interval, so the roll seen below comes from the list being
    // new to the goods and not from a due restock. No chance draw precedes it either, which lets
    // expectedRoll() match from the first number.
    definition.restockInterval = 3;
    services.goodsRows.push_back(definition);
    win32::srand(4);
    const ShopGoods want = expectedRoll(4);
    win32::srand(4);
    restockShop(1, 1);
    EXPECT_EQ(goodsOf(1, 0).hasItemList, 1);
    EXPECT_EQ(goodsOf(1, 0).itemId, want.itemId);
    EXPECT_EQ(goodsOf(1, 0).firstValue, want.firstValue);
    EXPECT_EQ(goodsOf(1, 0).days, 1);
}

TEST_F(ShopStateTest, NewGameStockComesFromTheDefinitionsThenAdvances) {
    ShopGoodsDefinition pending;
    pending.shop = 3;
    pending.stockMax = 10;
    pending.restockAmount = 4;
    pending.restockInterval = 5;
    pending.initialStock = 2;
    // State 0 in the definition becomes restock state 3 on a new game. The closing advance leaves
    // it there, since 0 days do not reach the interval of 5 and stock 2 is below 10.
    pending.state = 0;
    pending.defaultValue = 31;
    ShopGoodsDefinition unpriced = pending;
    unpriced.state = -1;
    unpriced.restockAmount = 0;
    services.goodsRows = {pending, unpriced};
    // Leftovers of an earlier game that the reset must wipe: stock of a goods without a row, a
    // flag byte, the saved value and the shelf's points.
    goodsOf(3, 5).stock = 9;
    setShopByte(3, 1, 1);
    setShopSavedValue(3, 8);
    retailShelf().pointTotal = 12;

    resetShops();
    EXPECT_EQ(goodsOf(3, 0).stock, 2);
    EXPECT_EQ(goodsOf(3, 0).restockState, 3);
    EXPECT_EQ(goodsOf(3, 0).days, 0);
    EXPECT_EQ(goodsOf(3, 0).secondValue, 31);
    EXPECT_EQ(goodsOf(3, 0).itemId, -1);
    EXPECT_EQ(goodsOf(3, 0).hasItemList, 0);
    EXPECT_EQ(goodsOf(3, 0).effects[2], -1);
    // The advance with no days that ends the reset has seen the goods without restock amount.
    EXPECT_EQ(goodsOf(3, 1).restockState, 1);
    EXPECT_EQ(goodsOf(3, 5).stock, 0);  // not in the table
    EXPECT_EQ(getShopByte(3, 1), 0);
    EXPECT_EQ(getShopSavedValue(3), 0);
    EXPECT_EQ(retailShelf().pointTotal, 0);
    EXPECT_EQ(getRetailSlotItem(0)->itemId, -1);
    // An empty shelf slot holds quantity -1, distinct from 0, which is an item that has sold out.
    EXPECT_EQ(getRetailSlotQuantity(0), -1);
    // Fatal on failure, because the next line reads element 0.
    ASSERT_EQ(seamCalls().size(), 1u);
    EXPECT_STREQ(seamCalls()[0].name, "advanceShops");
    EXPECT_EQ(dayChangeSeamLog().shopAdvances, 1);
    EXPECT_EQ(dayChangeSeamLog().lastShopDays, 0);
}

TEST_F(ShopStateTest, AdvancingRestocksEveryShopThenTheShelf) {
    // The first and last shop, so a loop that stops short at either end is noticed.
    for (std::int32_t shop : {0, 6}) {
        ShopGoodsDefinition definition;
        definition.shop = shop;
        definition.stockMax = 8;
        definition.restockAmount = 3;
        definition.restockInterval = 7;
        services.goodsRows.push_back(definition);
    }
    // An item id other than -1 with quantity 0 makes the slot occupied but sold out, the state the
    // shelf's advance refills.
    retailShelf().slots[0].item.itemId = 5;
    retailShelf().slots[0].quantity = 0;
    advanceShops(7);
    EXPECT_EQ(getGoodsStock(0, 0), 3);
    EXPECT_EQ(getGoodsStock(6, 0), 3);
    EXPECT_EQ(getRetailSlotQuantity(0), 3);  // refilled with no points: quantity 3
    EXPECT_EQ(dayChangeSeamLog().lastShopDays, 7);
}

TEST_F(ShopStateTest, GoodsAccessorsAndShelfStock) {
    // Shop 6 and goods 99 are the last valid indices.
    setGoodsStock(6, 99, 10);
    decreaseGoodsStock(6, 99, 3);
    EXPECT_EQ(getGoodsStock(6, 99), 7);
    setGoodsStock(7, 0, 10);
    setGoodsStock(0, -1, 10);
    EXPECT_EQ(getGoodsStock(7, 0), 0);
    EXPECT_EQ(getGoodsStock(0, -1), 0);

    retailShelf().slots[1].quantity = 5;
    // Goods 101 is shelf slot 101 - 100 = 1, so its quantity goes from 5 to 3; 108 would be slot
    // 8, past the last slot 7.
    decreaseGoodsStock(0, 101, 2);
    EXPECT_EQ(getGoodsStock(0, 101), 3);
    EXPECT_EQ(getGoodsStock(0, 108), 0);
    decreaseGoodsStock(0, 108, 2);  // no such slot

    // Apart from the restock state and the list flag, each value written equals the byte offset of
    // its field, so one loop can check the layout. effects[3] lies at 28 + 3 * 4 = 40 and
    // traits[2] at 44 + 2 * 4 = 52.
    setGoodsRestockState(1, 2, 3);
    setGoodsFirstValue(1, 2, 12);
    setGoodsSecondValue(1, 2, 16);
    setGoodsExtraWord(1, 2, 20);
    setGoodsKindWord(1, 2, 24);
    setGoodsHasItemList(1, 2, true);
    setGoodsItemId(1, 2, 60);
    goodsEffects(1, 2)[3] = 40;
    goodsTraits(1, 2)[2] = 52;
    // Each value at its offset of the 64-byte record.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&goodsOf(1, 2));
    const auto wordAt = [bytes](std::size_t offset) {
        std::int32_t value;
        // Copying the bytes reads the word without casting the byte pointer to an integer pointer.
        std::memcpy(&value, bytes + offset, 4);
        return value;
    };
    for (std::int32_t offset : {12, 16, 20, 24, 40, 52, 60}) EXPECT_EQ(wordAt(offset), offset);
    EXPECT_EQ(wordAt(8), 3);
    EXPECT_EQ(bytes[56], 1);
    EXPECT_EQ(getGoodsRestockState(1, 2), 3);
    EXPECT_TRUE(goodsHasItemList(1, 2));
    EXPECT_EQ(getGoodsItemId(1, 2), 60);
    // Goods 100 names a shelf slot for the stock functions only; the effect and trait getters
    // answer null.
    EXPECT_EQ(goodsEffects(1, 100), nullptr);
    EXPECT_EQ(goodsTraits(-1, 0), nullptr);

    setShopByte(1, 3, 9);
    setShopByte(1, 4, 9);
    EXPECT_EQ(getShopByte(1, 3), 9);
    EXPECT_EQ(getShopByte(1, 4), 0);
    setShopSavedValue(1, 44);
    EXPECT_EQ(getShopSavedValue(1), 44);
    // The flag bytes open the record, and the saved value follows them and the goods at 4 + 100 *
    // 64 = 6404.
    const auto* record = reinterpret_cast<const std::uint8_t*>(&shopBlock().shopData[1]);
    EXPECT_EQ(record[3], 9);
    std::int32_t saved;
    std::memcpy(&saved, record + 6404, 4);
    EXPECT_EQ(saved, 44);
}

}  // namespace
