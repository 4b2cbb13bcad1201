// The quest, shop, money, rumor, party-parameter, field, event and clock conditions through the
// manager.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "data/items/item_data.h"
#include "data/items/item_instance.h"
#include "data/items/item_records.h"
#include "save/achievement/conditions_event.h"
#include "save/achievement/conditions_field.h"
#include "save/achievement/conditions_test_support.h"
#include "save/achievement/conditions_trade.h"
#include "save/state/event_state.h"
#include "save/state/game_clock.h"
#include "save/state/quest_state.h"
#include "save/state/user_data_money.h"

namespace {

using conditions_test::ConditionsFixture;
using vantor::ItemInstance;

// These tests drive the quest, shop, money, rumor, party, field, event and clock conditions
// through the real manager. Each test first adds its achievement rows with addRow, then calls
// manager(), and only then dispatches events or changes the game state. It reads back the work
// words, the measured progress and the unlock state. The money, quest points, calendar day and
// item data are shared by the whole program, so the fixture resets them around each test.
class TradeFieldConditionTest : public ConditionsFixture {
protected:
    void SetUp() override {
        ConditionsFixture::SetUp();
        resetMoney();
        setQuestPoint(0.0f);
        setCalendarDay(0);
        // Conditions that read the field map or the recipe ideas get them from this stand-alone
        // world, so a test steers them by writing to the members of world.
        setClockWorldServices(&world);
    }
    void TearDown() override {
        resetMoney();
        setQuestPoint(0.0f);
        setCalendarDay(0);
        // One test builds the item data itself; destroying it here keeps its altered records out
        // of the tests that follow.
        vantor::ItemData::destroy();
        ConditionsFixture::TearDown();
    }
    static ItemInstance unitOf(std::int32_t item, std::int16_t count = 1) {
        ItemInstance u;
        u.itemId = static_cast<std::int16_t>(item);
        u.count = count;
        return u;
    }
    static void buy(const ItemInstance* item, std::int32_t count, std::int32_t price,
                    std::int32_t shop) {
        AchievementEvent event;
        // The arguments are item, count, price and shop. The price is the total for the purchase
        // and is not multiplied by the count: the sums below add 400 for four pieces.
        event.setItemBought(item, count, price, shop);
        dispatch(event);
    }

    conditions_test::FieldWorld world;
};

TEST_F(TradeFieldConditionTest, PurchasesAndSales) {
    const std::int32_t buyCount = addRow(81, {100, 10});
    const std::int32_t buyKinds = addRow(80, {100, 101, 102});
    const std::int32_t spent = addRow(82, {100000});
    const std::int32_t spentInShop = addRow(83, {3, 100000});
    const std::int32_t sellKinds = addRow(84, {100, 105});
    const std::int32_t sellCount = addRow(85, {105, 100});
    const std::int32_t sold = addRow(86, {100000});
    const std::int32_t sales = addRow(87, {100});
    manager();

    const ItemInstance item100 = unitOf(100);
    const ItemInstance item101 = unitOf(101);
    buy(&item100, 4, 400, 3);
    buy(&item100, 4, 400, 2);
    buy(&item101, 4, 0, 3);
    // Only 4 + 4 = 8 pieces of item 100 are bought so far, because the four of item 101 do not
    // count for this row, so the goal of 10 is still open.
    EXPECT_EQ(state(buyCount), kAchievementOpen);
    buy(&item100, 4, 400, 3);
    buy(nullptr, 1, 50, 3);
    // 4 + 4 + 4 held to the goal of 10.
    EXPECT_EQ(work0(buyCount), 10);
    // Stored progress is in ten-thousandths of the goal, so 10000 means complete.
    EXPECT_EQ(storedProgress(buyCount), 10000);
    EXPECT_EQ(state(buyCount), kAchievementUnlocked);
    EXPECT_EQ(measure(buyKinds).current, 2);
    // Every purchase adds its price, even the one without an item: 400 + 400 + 0 + 400 + 50 =
    // 1250. The row for shop 3 leaves out the 400 spent in shop 2 and ends at 850.
    EXPECT_EQ(work0(spent), 1250);
    EXPECT_EQ(work0(spentInShop), 850);

    const ItemInstance sold105 = unitOf(105, 7);
    const ItemInstance sold106 = unitOf(106, 2);
    const ItemInstance sold105b = unitOf(105, 3);
    // The list holds item 105 twice and a null entry in the middle. The null must be skipped
    // without ending the walk, since the count of 10 needs both 7 and 3.
    const ItemInstance* list[] = {&sold105, nullptr, &sold106, &sold105b};
    AchievementSoldItems soldItems{list, 4};
    AchievementEvent event;
    event.setItemsSold(&soldItems, 900, 1);
    dispatch(event);
    // A sale without a list still counts as a sale but adds no items and no money, so sales
    // reaches 2 while sold stays at 900.
    event.setItemsSold(nullptr, 0, 1);
    dispatch(event);
    EXPECT_EQ(measure(sellKinds).current, 1);
    EXPECT_EQ(measure(sellKinds).maximum, 2);
    EXPECT_EQ(work0(sellCount), 10);
    EXPECT_EQ(work0(sold), 900);
    EXPECT_EQ(work0(sales), 2);  // once per sale
}

TEST_F(TradeFieldConditionTest, MoneyValuesAndGainFromTheBase) {
    const std::int32_t plus = addRow(91, {5000});
    const std::int32_t atLeast = addRow(88, {1000000});
    const std::int32_t equal = addRow(89, {23000});
    const std::int32_t below = addRow(90, {100});
    manager();
    setMoney(20000);
    // The first money change seen by the row becomes its base. It is stored with the top bit set,
    // which tells a recorded base apart from an empty word even when the amount is 0.
    EXPECT_EQ(work1(plus), static_cast<std::int32_t>(0x80000000u | 20000u));
    setMoney(23000);
    EXPECT_EQ(measure(plus).current, 3000);
    EXPECT_EQ(measure(plus).maximum, 5000);
    // The gain is 23000 - 20000 = 3000, and 3000 of 5000 is 6000 ten-thousandths.
    EXPECT_EQ(storedProgress(plus), 6000);
    EXPECT_EQ(state(equal), kAchievementUnlocked);
    EXPECT_EQ(state(below), kAchievementOpen);
    setMoney(19000);
    EXPECT_EQ(measure(plus).current, 0);  // below the base counts 0

    // A base just below the cap: reaching the cap completes it.
    resetAchievementRecord(plus);
    // After the reset the next amount becomes the new base, here 999990. Only 9 more can be gained
    // before 999999, so the row could never reach 5000 by counting; at the cap it reports the full
    // goal instead.
    setMoney(999990);
    EXPECT_EQ(state(plus), kAchievementOpen);
    setMoney(999999);
    EXPECT_EQ(measure(plus).current, 5000);
    EXPECT_EQ(state(plus), kAchievementUnlocked);
    // 999999 is one short of the 1000000 this row asks for.
    EXPECT_EQ(state(atLeast), kAchievementOpen);
    setMoney(50);
    EXPECT_EQ(state(below), kAchievementUnlocked);
}

TEST_F(TradeFieldConditionTest, QuestsRumorsAndLifePoints) {
    const std::int32_t cleared = addRow(75, {10});
    const std::int32_t failed = addRow(76, {10});
    const std::int32_t quests = addRow(77, {7, 9});
    const std::int32_t questMoney = addRow(78, {10000});
    const std::int32_t reputation = addRow(79, {50});
    const std::int32_t rumorMoney = addRow(93, {10000});
    const std::int32_t rumors = addRow(94, {493, 494});
    const std::int32_t lpUsed = addRow(98, {1, 100});
    const std::int32_t lpZero = addRow(99, {1, 10});
    manager();

    setQuestPoint(42.7f);
    // Each line is cleared or failed, the quest, and the money received. Quest 8 is cleared but is
    // not listed in the row for 7 and 9, so it raises the clear count to 2 and the listed quests
    // only to 1.
    const std::int32_t ends[][3] = {{1, 7, 500}, {0, -1, 0}, {1, 8, 0}};
    for (const auto& e : ends) {
        AchievementEvent event;
        event.setQuestEnded(e[0], e[1], e[2]);
        dispatch(event);
    }
    EXPECT_EQ(work0(cleared), 2);
    EXPECT_EQ(work0(failed), 1);
    EXPECT_EQ(measure(quests).current, 1);
    EXPECT_EQ(work0(questMoney), 500);
    // The fraction is cut off, not rounded: 42.7 is kept as 42.
    EXPECT_EQ(work0(reputation), 42);

    for (const std::int32_t rumor : {494, -1, 1000, 493}) {
        AchievementEvent event;
        event.setRumorBought(rumor, 30);
        dispatch(event);
    }
    // The money is summed for all four events, 4 * 30 = 120, even where the rumor index is out of
    // range. Only the bit field checks the index.
    EXPECT_EQ(work0(rumorMoney), 120);
    EXPECT_EQ(work0(rumors), 1);  // only 493 is a rumor index
    EXPECT_EQ(measure(rumors).maximum, 2);

    struct Change {
        std::int32_t chara, param, from, to;
    };
    const Change changes[] = {{1, 2, 10, 7}, {1, 2, 7, 0}, {1, 2, 0, 0},
                              {1, 3, 9, 0},  {2, 2, 5, 0}, {1, 2, 0, 4}};
    for (const Change& c : changes) {
        AchievementEvent event;
        event.setPartyParamChanged(c.chara, c.param, c.from, c.to);
        dispatch(event);
    }
    EXPECT_EQ(work0(lpUsed), 14);
    // Only the step from 7 to 0 counts. The change from 0 to 0 is no new fall, and the other falls
    // to 0 belong to another parameter or another character.
    EXPECT_EQ(work0(lpZero), 1);
}

TEST_F(TradeFieldConditionTest, FieldMapsNeedAFieldWorld) {
    const std::int32_t maps = addRow(51, {12, 14});
    const std::int32_t entered = addRow(50, {10});
    manager();
    AchievementEvent event;
    event.setFieldEntered();
    dispatch(event);
    // Without a field world there is no map to compare, so the map row stays empty, while the
    // plain entry count still rises.
    EXPECT_EQ(work0(maps), 0);
    EXPECT_EQ(work0(entered), 1);
    world.exists = true;
    world.map = 12;
    dispatch(event);
    EXPECT_EQ(measure(maps).current, 1);
    world.map = 14;
    dispatch(event);
    EXPECT_EQ(state(maps), kAchievementUnlocked);
}

TEST_F(TradeFieldConditionTest, FieldCountsFilterTheirKeys) {
    vantor::ItemData::destroy();
    vantor::ItemData::create();
    std::vector<vantor::ItemRecord>& items = vantor::itemData().items;
    // The records must exist up to the highest item id used here, since the gather conditions look
    // up category and level by item id.
    items.resize(947);
    items[100].category_00 = 19;
    items[100].level = 12;
    items[101].level = 30;

    const std::int32_t gimmickType = addRow(53, {2, 10});
    const std::int32_t gimmickEnum = addRow(54, {1, 10});
    const std::int32_t gimmickEffect = addRow(55, {3, 10});
    const std::int32_t gatherKinds = addRow(56, {100, 101});
    const std::int32_t gathered = addRow(58, {10});
    const std::int32_t gatherCategory = addRow(61, {19, 10});
    const std::int32_t gatherAny = addRow(61, {-1, 10});
    const std::int32_t gatherLevel = addRow(62, {20, 10});
    const std::int32_t levelUp = addRow(67, {3, 10});
    const std::int32_t sky = addRow(68, {4, 10});
    const std::int32_t talked = addRow(65, {3, 700, 5});
    const std::int32_t talkedTotal = addRow(66, {2});
    manager();

    // Each line is the gimmick's enum, type and effect. Every row matches one column only: type 2
    // fits lines one and three, enum 1 and effect 3 fit lines one and two.
    const std::int32_t gimmicks[][3] = {{1, 2, 3}, {1, 5, 3}, {0, 2, 0}};
    for (const auto& g : gimmicks) {
        AchievementEvent event;
        event.setGimmickAccessed(g[0], g[1], g[2]);
        dispatch(event);
    }
    EXPECT_EQ(work0(gimmickType), 2);
    EXPECT_EQ(work0(gimmickEnum), 2);
    EXPECT_EQ(work0(gimmickEffect), 2);

    const ItemInstance herb = unitOf(100);
    const ItemInstance ore = unitOf(101);
    // The cast gives all three elements the same pointer type; a bare nullptr would keep the list
    // type from being deduced.
    for (const ItemInstance* item : {&herb, &ore, static_cast<const ItemInstance*>(nullptr)}) {
        AchievementEvent event;
        event.setItemObtained(item);
        dispatch(event);
    }
    EXPECT_EQ(state(gatherKinds), kAchievementUnlocked);
    // The event without an item counts for the plain total only. The category row with -1 accepts
    // any category but still needs an item, so it stops at 2.
    EXPECT_EQ(work0(gathered), 3);
    EXPECT_EQ(work0(gatherCategory), 1);
    EXPECT_EQ(work0(gatherAny), 2);
    EXPECT_EQ(work0(gatherLevel), 1);

    for (const std::int32_t level : {2, 3, 5}) {
        AchievementEvent event;
        event.setCollectLevel(level);
        dispatch(event);
    }
    // The row's 3 is a minimum level, so 3 and 5 count and 2 does not.
    EXPECT_EQ(work0(levelUp), 2);
    for (const std::int32_t s : {4, 1, 4}) {
        AchievementEvent event;
        event.setSkyChanged(s);
        dispatch(event);
    }
    EXPECT_EQ(work0(sky), 2);

    for (const std::int32_t message : {3, 9, 3}) {
        AchievementEvent event;
        event.setNpcMessageShown(0, message);
        dispatch(event);
    }
    // Message 3 is shown twice but fills its slot once, and 9 is not in the row.
    EXPECT_EQ(measure(talked).current, 1);
    EXPECT_EQ(measure(talked).maximum, 3);
    EXPECT_EQ(work0(talkedTotal), 2);
    EXPECT_EQ(state(talkedTotal), kAchievementUnlocked);
}

TEST_F(TradeFieldConditionTest, EventsFlagsAndTheClock) {
    const std::int32_t executed = addRow(69, {30, 31});
    const std::int32_t flagAtLeast = addRow(70, {20, 5});
    const std::int32_t flagEqual = addRow(71, {20, 4});
    const std::int32_t flagBelow = addRow(72, {20, 6});
    const std::int32_t flagCount = addRow(73, {20, 8});
    const std::int32_t sinceEvent = addRow(74, {30, 3});
    const std::int32_t days = addRow(92, {5});
    const std::int32_t ideas = addRow(97, {3});
    manager();

    setEventFlag(20, 5);
    EXPECT_EQ(state(flagAtLeast), kAchievementUnlocked);
    EXPECT_EQ(state(flagEqual), kAchievementOpen);
    EXPECT_EQ(state(flagBelow), kAchievementUnlocked);
    EXPECT_EQ(work0(flagCount), 5);
    // 5 of 8 gives 6250 ten-thousandths.
    EXPECT_EQ(storedProgress(flagCount), 6250);

    setCalendarDay(100);
    EXPECT_EQ(measure(sinceEvent).current, 0);  // not run yet
    GameDate date;
    date.day = 98;
    setEventExecutedAt(30, true, date, 0);
    EXPECT_EQ(storedProgress(executed), 5000);
    // Day 100 minus the run on day 98 gives 2 days.
    EXPECT_EQ(measure(sinceEvent).current, 2);

    for (const std::int32_t d : {2, 2}) {
        AchievementEvent event;
        event.setDaysPassed(d);
        dispatch(event);
    }
    EXPECT_EQ(state(days), kAchievementOpen);
    // The calendar moves before the event is dispatched. Then 101 - 98 = 3 meets the goal since
    // the event, and the single day brings the passed days from 4 to 5.
    setCalendarDay(101);
    AchievementEvent oneDay;
    oneDay.setDaysPassed(1);
    dispatch(oneDay);
    EXPECT_EQ(state(days), kAchievementUnlocked);
    EXPECT_EQ(state(sinceEvent), kAchievementUnlocked);

    world.ideas = 2;
    // The event carries no number; the condition reads the idea count from the world, so the same
    // event can be sent again after ideas changes.
    AchievementEvent announced;
    announced.setRecipeIdeasAnnounced();
    dispatch(announced);
    EXPECT_EQ(state(ideas), kAchievementOpen);
    world.ideas = 3;
    dispatch(announced);
    EXPECT_EQ(state(ideas), kAchievementUnlocked);
}

}  // namespace
