// The progress conditions through the list walk: events and flags, knowledge, player values,
// money and quests, the calendar, the platform and the conditions that never hold, each family
// against game state set through the save data's setters.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <vector>

#include "data/items/recipe_table.h"
#include "event/script/event_index_tables.h"
#include "event/services/event_area_services.h"
#include "event/trigger/event_check_table.h"
#include "event/trigger/event_condition_descriptors.h"
#include "event/trigger/event_condition_evaluator.h"
#include "event/trigger/event_condition_families.h"
#include "mix/recipeidea/recipe_idea_state.h"
#include "save/state/event_state.h"
#include "save/state/game_clock.h"
#include "save/state/global_state.h"
#include "save/state/mix_state.h"
#include "save/state/quest_state.h"
#include "save/state/shop_state.h"
#include "save/state/user_data_knowledge.h"
#include "save/state/user_data_money.h"
#include "save/state/user_data_party.h"
#include "system/files/data/coded_file_test_support.h"

namespace event_condition_progress_test {

using Words = std::vector<std::int32_t>;

// The value playerParam gives for a kind other than 0 and 1. It also serves as an at-least operand
// that any total reaches, so a row that still fails with it was stopped by the index check and not
// by the comparison.
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

constexpr std::int32_t kOccurrence = 0x70000020;
constexpr std::int32_t kNotOccurrence = 0x70000021;
constexpr std::int32_t kEndAndBattle = 0x70000022;  // _MT, _LT, _EQ follow in this order
constexpr std::int32_t kPassage = 0x70000025;
constexpr std::int32_t kEventFlag = 0x70000028;
// The five knowledge families lie in a row, three opcodes each, and evaluate finds the start of a
// family by integer division. For 0x70000035 the distance from 0x7000002B is 10, 10 / 3 * 3 is 9,
// so the family starts at 0x70000034 and the opcode is its at-most form.
constexpr std::int32_t kKnowItem = 0x7000002B;
constexpr std::int32_t kKnowMix = 0x7000002E;
constexpr std::int32_t kKnowMap = 0x70000031;
constexpr std::int32_t kKnowArea = 0x70000034;
constexpr std::int32_t kKnowEnemy = 0x70000037;
constexpr std::int32_t kPlayerParam = 0x7000003A;
constexpr std::int32_t kDateIs = 0x7000003D;
constexpr std::int32_t kDateBetween = 0x7000003E;
// Both one-sided date conditions include the day itself: today may equal the operand's day in
// either of them.
constexpr std::int32_t kDateBefore = 0x7000003F;
constexpr std::int32_t kDateAfter = 0x70000040;
constexpr std::int32_t kQuestEval = 0x70000046;
constexpr std::int32_t kTickets = 0x70000049;
constexpr std::int32_t kFileExists = 0x70000063;
constexpr std::int32_t kFileNotExists = 0x70000064;
// This condition has no operand: it is decided by the event index handed to the evaluator, and
// holds for -1 alone.
constexpr std::int32_t kEnding = 0x70000068;
constexpr std::int32_t kMoneyMt = 0x7000006A;
constexpr std::int32_t kMoneyLt = 0x7000006B;
constexpr std::int32_t kTotalBuy = 0x7000006D;
constexpr std::int32_t kBonus = 0x70000079;
// Takes a plain day number in one word, where the date conditions above take year, month and day.
constexpr std::int32_t kManaClock = 0x70000080;
constexpr std::int32_t kTimeZone = 0x70000092;
constexpr std::int32_t kWeek = 0x70000093;
constexpr std::int32_t kIdeasMt = 0x70000094;
constexpr std::int32_t kMixTenMt = 0x70000095;
constexpr std::int32_t kConsoleB = 0x70000097;
constexpr std::int32_t kWin = 0x70000099;
// Offsets added to the first opcode of a family; kEndAndBattle + kEq is 0x70000024. They must keep
// the order of the Compare enum, because compareOf turns the same offset straight into a Compare.
constexpr std::int32_t kMt = 0;
constexpr std::int32_t kLt = 1;
constexpr std::int32_t kEq = 2;

// The conditions ignore the check's group; any will do.
EventTriggerParam anyGroup() {
    EventTriggerParam p;
    p.group = 11;
    p.values = {1};
    return p;
}

// One row of a table: a complete condition list, opcodes and operands together, and the answer
// expected for it. The name appears in the trace of a failure, since the rows share one EXPECT
// line.
struct Case {
    const char* name;
    Words words;
    bool holds;
};

// Evaluates each row against the state the caller has already set. Of the progress conditions only
// kEnding looks at the event index, so the default 5 stands for any candidate, and a row with
// kEnding needs the index chosen on purpose.
void expectCases(const std::vector<Case>& cases, std::int32_t event = 5) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(evaluateConditionList(anyGroup(), c.words, event), c.holds);
    }
}

// Field maps 7 and 8 lie in area 3.
class AreaServices : public KnowledgeWorldServices {
public:
    // Every map but these two is in no area, which leaves area 4 empty for the row that expects
    // its knowledge to be 0.
    std::int32_t fieldMapArea(std::int32_t map) override { return map == 7 || map == 8 ? 3 : -1; }
};

// The save state is global and outlives a test, so the fixture runs this both before and after
// each one. A test that sets state not named here has to put it back itself.
void resetState() {
    resetEventProgress();
    resetGlobalBlock();
    resetKnowledge();
    resetMoney();
    resetMixLevels();
    setQuestPoint(0.0f);
    setNumOfTickets(0);
    // Slot 5 is the one bonus these tests write; a test that uses another slot must have it
    // cleared here too.
    userDataPartyValues().bonus[5] = 0;
    resetRecipeIdeaStates();
    resetCalendar();
    // The services object is a local of the test that registers it, so the pointer must not be
    // carried over into the next test.
    setKnowledgeWorldServices(nullptr);
}

class ProgressConditionTest : public ::testing::Test {
protected:
    void SetUp() override { resetState(); }
    void TearDown() override { resetState(); }
};

TEST_F(ProgressConditionTest, EventsAndWorkFlags) {
    // Event 10 ran on day 100 at battle 30, event 11 at battle 40; the counter is 35 now.
    setEventExecutedAt(10, true, GameDate{100, 0}, 30);
    // The stamp lies above the counter, so the difference is 35 - 40 = -5; evaluate drops the
    // sign, and the row for event 11 expects exactly 5.
    setEventExecutedAt(11, true, GameDate{100, 0}, 40);
    setGlobalWord(kGlobalBattleCount, 35);
    // Gives 103 - 100 = 3 days since event 10. Unlike the battle distance, the day difference
    // keeps its sign.
    setCalendarDay(103);
    setEventFlagSilently(20, 7);
    // The two rows for event 12 use a generous at-most operand. Their false shows that an event
    // which has not run fails before any distance is compared.
    expectCases({
        {"occurred", {kOccurrence, 10}, true},
        {"not occurred", {kOccurrence, 12}, false},
        {"occurred, outside the events", {kOccurrence, -1}, false},
        {"not occurrence of a run event", {kNotOccurrence, 10}, false},
        {"not occurrence", {kNotOccurrence, 12}, true},
        {"battles since: at least 5", {kEndAndBattle + kMt, 10, 5}, true},
        {"battles since: at least 6", {kEndAndBattle + kMt, 10, 6}, false},
        {"battles since: at most 5", {kEndAndBattle + kLt, 10, 5}, true},
        {"battles since: at most 4", {kEndAndBattle + kLt, 10, 4}, false},
        {"battles since: exactly 5", {kEndAndBattle + kEq, 10, 5}, true},
        {"battles: the stamp above the counter", {kEndAndBattle + kEq, 11, 5}, true},
        {"battles: event not run", {kEndAndBattle + kLt, 12, 100}, false},
        {"days since: at least 3", {kPassage + kMt, 10, 3}, true},
        {"days since: at least 4", {kPassage + kMt, 10, 4}, false},
        {"days since: at most 3", {kPassage + kLt, 10, 3}, true},
        {"days since: at most 2", {kPassage + kLt, 10, 2}, false},
        {"days since: exactly 3", {kPassage + kEq, 10, 3}, true},
        {"days since: event not run", {kPassage + kLt, 12, 1000}, false},
        {"flag at least 7", {kEventFlag + kMt, 20, 7}, true},
        {"flag at least 8", {kEventFlag + kMt, 20, 8}, false},
        {"flag at most 7", {kEventFlag + kLt, 20, 7}, true},
        {"flag at most 6", {kEventFlag + kLt, 20, 6}, false},
        {"flag exactly 7", {kEventFlag + kEq, 20, 7}, true},
        {"flag exactly 6", {kEventFlag + kEq, 20, 6}, false},
    });
    // The ending condition holds only for a check without a candidate.
    EXPECT_TRUE(evaluateConditionList(anyGroup(), Words{kEnding}, -1));
    // Index 0 is an ordinary candidate; only -1 means that there is none.
    EXPECT_FALSE(evaluateConditionList(anyGroup(), Words{kEnding}, 0));
}

TEST_F(ProgressConditionTest, KnowledgeAndSynthesisProgress) {
    AreaServices areas;
    setKnowledgeWorldServices(&areas);
    setItemKnowledge(5, 4, true);
    setFieldMapKnowledge(7, 6, true);
    // Gives area 3 a second, lower map. The area's value is the highest of its maps, so the rows
    // expect 6, not the sum 8 or the last value set.
    setFieldMapKnowledge(8, 2, true);
    setMonsterKnowledge(9, 3, true);
    // Synthesis knowledge is stored by recipe but asked for by item, so the test needs the item
    // that recipe 0 makes. The two assertions keep it inside the item table; outside it the
    // condition would fail without looking at any recipe.
    const std::int32_t madeItem = vantor::recipeProductItem(0);
    ASSERT_GE(madeItem, 0);
    ASSERT_LT(madeItem, kKnowledgeItems);
    // Looks for the first item without a recipe; the loop stops there because unmadeItem is no
    // longer negative. Such an item is a valid index with knowledge 0, which differs from an index
    // outside the table, where even an at-most test fails.
    std::int32_t unmadeItem = -1;
    for (std::int32_t item = 0; item < kKnowledgeItems && unmadeItem < 0; ++item)
        if (vantor::recipeIndexOfItem(item) < 0) unmadeItem = item;
    ASSERT_GE(unmadeItem, 0);
    setRecipeKnowledge(0, 10, true);
    setRecipeKnowledge(1, 10, true);
    // One below the level that synthesisLevelsAtTen counts. It compares for exactly 10, so recipes
    // 0 and 1 make two and this one adds nothing.
    setRecipeKnowledge(2, 9, true);
    setRecipeIdeaState(0, 3);
    setRecipeIdeaState(1, 7);
    // Three ideas have a state set, but the rows expect a learned count of two, so a state other
    // than zero is not enough to count as learned.
    setRecipeIdeaState(2, 2);
    // The rows outside a table ask for at most 100, which a small value read by mistake would
    // satisfy. Their false therefore comes from the range check in knowledgeValue.
    expectCases({
        {"item at least 4", {kKnowItem + kMt, 5, 4}, true},
        {"item at least 5", {kKnowItem + kMt, 5, 5}, false},
        {"item at most 4", {kKnowItem + kLt, 5, 4}, true},
        {"item at most 3", {kKnowItem + kLt, 5, 3}, false},
        {"item exactly 4", {kKnowItem + kEq, 5, 4}, true},
        {"item past the table", {kKnowItem + kLt, kKnowledgeItems, 100}, false},
        {"item below the table", {kKnowItem + kLt, -1, 100}, false},
        {"synthesis of a made item", {kKnowMix + kEq, madeItem, 10}, true},
        {"synthesis at least 11", {kKnowMix + kMt, madeItem, 11}, false},
        {"synthesis at most 9", {kKnowMix + kLt, madeItem, 9}, false},
        {"synthesis of an item no recipe makes", {kKnowMix + kEq, unmadeItem, 0}, true},
        {"synthesis past the items", {kKnowMix + kLt, kKnowledgeItems, 100}, false},
        {"map at least 6", {kKnowMap + kMt, 7, 6}, true},
        {"map at least 7", {kKnowMap + kMt, 7, 7}, false},
        {"map at most 5", {kKnowMap + kLt, 7, 5}, false},
        {"map exactly 6", {kKnowMap + kEq, 7, 6}, true},
        {"map past the table", {kKnowMap + kLt, kKnowledgeFieldMaps, 100}, false},
        {"area: its best map", {kKnowArea + kEq, 3, 6}, true},
        {"area at least 7", {kKnowArea + kMt, 3, 7}, false},
        {"area at most 6", {kKnowArea + kLt, 3, 6}, true},
        {"area without maps", {kKnowArea + kEq, 4, 0}, true},
        {"area past the table", {kKnowArea + kLt, kKnowledgeAreas, 100}, false},
        {"enemy at least 3", {kKnowEnemy + kMt, 9, 3}, true},
        {"enemy at most 2", {kKnowEnemy + kLt, 9, 2}, false},
        {"enemy exactly 3", {kKnowEnemy + kEq, 9, 3}, true},
        {"enemy past the table", {kKnowEnemy + kLt, kKnowledgeMonsters, 100}, false},
        {"learned ideas at least 2", {kIdeasMt, 2}, true},
        {"learned ideas at least 3", {kIdeasMt, 3}, false},
        {"synthesis levels of 10: at least 2", {kMixTenMt, 2}, true},
        {"synthesis levels of 10: at least 3", {kMixTenMt, 3}, false},
    });
}

TEST_F(ProgressConditionTest, PlayerValuesMoneyQuestsAndBonuses) {
    setMoney(500);
    setMixLevel(0, 12);
    // The fraction shows that the operand is turned into a float and the points are not cut to an
    // integer. 42.5 is at least 42 but neither at most nor exactly 42; cut to 42 it would pass all
    // three.
    setQuestPoint(42.5f);
    setNumOfTickets(3);
    userDataPartyValues().bonus[5] = 9;
    // Money is tested by two routes, as kind 0 of kPlayerParam and through its own pair of
    // opcodes, and both must agree at the same bounds.
    expectCases({
        {"money at least 500", {kPlayerParam + kMt, 0, 500}, true},
        {"money at least 501", {kPlayerParam + kMt, 0, 501}, false},
        {"money at most 500", {kPlayerParam + kLt, 0, 500}, true},
        {"money at most 499", {kPlayerParam + kLt, 0, 499}, false},
        {"money exactly 500", {kPlayerParam + kEq, 0, 500}, true},
        {"alchemy level exactly 12", {kPlayerParam + kEq, 1, 12}, true},
        {"alchemy level at least 13", {kPlayerParam + kMt, 1, 13}, false},
        {"alchemy level at most 12", {kPlayerParam + kLt, 1, 12}, true},
        // Any other kind is the smallest int.
        {"kind 2 at most the smallest int", {kPlayerParam + kLt, 2, kMin}, true},
        {"kind 2 at most 0", {kPlayerParam + kLt, 2, 0}, true},
        {"kind 2 at least 0", {kPlayerParam + kMt, 2, 0}, false},
        {"kind -1 exactly the smallest int", {kPlayerParam + kEq, -1, kMin}, true},
        {"money at least 500, own opcode", {kMoneyMt, 500}, true},
        {"money at least 501, own opcode", {kMoneyMt, 501}, false},
        {"money at most 500, own opcode", {kMoneyLt, 500}, true},
        {"money at most 499, own opcode", {kMoneyLt, 499}, false},
        {"evaluation at least 42", {kQuestEval + kMt, 42}, true},
        {"evaluation at least 43", {kQuestEval + kMt, 43}, false},
        {"evaluation at most 43", {kQuestEval + kLt, 43}, true},
        {"evaluation at most 42", {kQuestEval + kLt, 42}, false},
        {"evaluation exactly 42", {kQuestEval + kEq, 42}, false},
        {"tickets at least 3", {kTickets + kMt, 3}, true},
        {"tickets at least 4", {kTickets + kMt, 4}, false},
        {"tickets at most 2", {kTickets + kLt, 2}, false},
        {"tickets exactly 3", {kTickets + kEq, 3}, true},
        {"bonus at least 9", {kBonus + kMt, 5, 9}, true},
        {"bonus at least 10", {kBonus + kMt, 5, 10}, false},
        {"bonus at most 9", {kBonus + kLt, 5, 9}, true},
        {"bonus at most 8", {kBonus + kLt, 5, 8}, false},
        {"bonus exactly 9", {kBonus + kEq, 5, 9}, true},
        {"bonus past the table", {kBonus + kLt, kBonusValues, 100}, false},
        {"bonus below the table", {kBonus + kLt, -1, 100}, false},
        // No shop kind is known without the shops' services.
        {"total bought", {kTotalBuy, 0, 0}, false},
    });
    // With a whole number the exact comparison can succeed: 42 has an exact float form, so the
    // converted operand equals the stored points.
    setQuestPoint(42.0f);
    expectCases({{"evaluation exactly 42.0", {kQuestEval + kEq, 42}, true}});
}

// Shops 10 and 11 are of kind 3, shop 12 of kind 7 (past the save's table), others unknown.
class ShopKinds : public EventShopServices {
public:
    std::int32_t shopKind(std::int32_t shop) override {
        if (shop == 10 || shop == 11) return 3;
        // kShops is the first index beyond the saved totals and tests the upper edge of the range
        // check, as -1 tests the lower.
        return shop == 12 ? kShops : -1;
    }
};

TEST_F(ProgressConditionTest, TheTotalBoughtIsTheSavedValueOfTheShopsKind) {
    setShopSavedValue(3, 250);
    // If an unknown shop were taken for kind 0, this total would make the row for shop 0 hold,
    // since 1000 is at least 0. The value is there to expose that mistake.
    setShopSavedValue(0, 1000);
    ShopKinds kinds;
    // The order of these two locals matters: they are destroyed in reverse, so the scope ends
    // while the object it refers to still exists.
    ScopedEventShopServices scoped(&kinds);
    expectCases({
        {"at least 250", {kTotalBuy, 10, 250}, true},
        {"another shop of the kind", {kTotalBuy, 11, 250}, true},
        {"at least 251", {kTotalBuy, 10, 251}, false},
        {"at least the smallest int", {kTotalBuy, 10, kMin}, true},
        // Shop 0 is unknown: kind 0's value is not read.
        {"an unknown shop", {kTotalBuy, 0, 0}, false},
        {"a negative shop", {kTotalBuy, -1, kMin}, false},
        {"a kind past the save's table", {kTotalBuy, 12, kMin}, false},
        {"cut short", {kTotalBuy, 10}, false},
    });
    // resetState makes no call on the shop state, so the totals are put back here. A failed row
    // does not skip this, because expectCases uses EXPECT and not ASSERT.
    setShopSavedValue(3, 0);
    setShopSavedValue(0, 0);
}

TEST_F(ProgressConditionTest, CalendarDatesTimeZonesAndWeekdays) {
    // Year 1, month 4, day 11 is day 100 (a weekday 0); the days after it are weekdays 1..4.
    struct DayCase {
        const char* name;
        std::int32_t today;
        Words words;
        bool holds;
    };
    // Today is given as a day number and the operands as dates, so the rows also fix the
    // conversion: 1, 4, 13 is day 102. The rows on day 0 need the clamp in dayOf, without which a
    // negative day number would be neither equal to 0 nor at or after it.
    const DayCase cases[] = {
        {"date is", 100, {kDateIs, 1, 4, 11}, true},
        {"date is not", 101, {kDateIs, 1, 4, 11}, false},
        {"between: first day", 100, {kDateBetween, 1, 4, 11, 1, 4, 13}, true},
        {"between: last day", 102, {kDateBetween, 1, 4, 11, 1, 4, 13}, true},
        {"between: before", 99, {kDateBetween, 1, 4, 11, 1, 4, 13}, false},
        {"between: after", 103, {kDateBetween, 1, 4, 11, 1, 4, 13}, false},
        {"before: on the day", 100, {kDateBefore, 1, 4, 11}, true},
        {"before: a day late", 101, {kDateBefore, 1, 4, 11}, false},
        {"after: on the day", 100, {kDateAfter, 1, 4, 11}, true},
        {"after: a day early", 99, {kDateAfter, 1, 4, 11}, false},
        // A date before the first day counts as day 0.
        {"before a date before day 0", 0, {kDateBefore, 0, 0, 0}, true},
        {"on a date before day 0", 0, {kDateIs, -1, -1, -1}, true},
        {"clock at least 100", 100, {kManaClock + kMt, 100}, true},
        {"clock at least 100, a day early", 99, {kManaClock + kMt, 100}, false},
        {"clock at most 100", 100, {kManaClock + kLt, 100}, true},
        {"clock at most 100, a day late", 101, {kManaClock + kLt, 100}, false},
        {"clock exactly 100", 100, {kManaClock + kEq, 100}, true},
        {"week 1..3 on weekday 0", 100, {kWeek, 1, 3}, false},
        {"week 1..3 on weekday 1", 101, {kWeek, 1, 3}, true},
        {"week 1..3 on weekday 2", 102, {kWeek, 1, 3}, true},
        {"week 1..3 on weekday 3", 103, {kWeek, 1, 3}, true},
        {"week 1..3 on weekday 4", 104, {kWeek, 1, 3}, false},
        // Wrapped: 5 is added to the weekday and the upper bound, so only weekday 0 fits.
        {"week 4..0 on weekday 0", 100, {kWeek, 4, 0}, true},
        {"week 4..0 on weekday 4", 104, {kWeek, 4, 0}, false},
    };
    for (const DayCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each row, so no row depends on the one before it.
        setCalendarDay(c.today);
        EXPECT_EQ(evaluateConditionList(anyGroup(), c.words, 5), c.holds);
    }

    // (3, 0): period 3 becomes 7 and the upper bound 4, so only period 0 fits.
    struct ZoneCase {
        Words words;
        // The expected answer for each period, indexed by the period number.
        bool holds[kTimeZones];
    };
    // The range 2..2 admits one period because both bounds are inclusive, and 0..3 admits them
    // all.
    const ZoneCase zones[] = {
        {{kTimeZone, 3, 0}, {true, false, false, false}},
        {{kTimeZone, 1, 2}, {false, true, true, false}},
        {{kTimeZone, 2, 2}, {false, false, true, false}},
        {{kTimeZone, 0, 3}, {true, true, true, true}},
    };
    for (const ZoneCase& z : zones) {
        for (std::int32_t period = 0; period < kTimeZones; ++period) {
            // These rows have no name, so the trace is built from the two bounds and the period.
            SCOPED_TRACE(testing::Message()
                         << z.words[1] << ".." << z.words[2] << " in period " << period);
            setTimeZone(period);
            EXPECT_EQ(evaluateConditionList(anyGroup(), z.words, 5), z.holds[period]);
        }
    }
}

TEST_F(ProgressConditionTest, PlatformAndConditionsThatNeverHold) {
    EXPECT_TRUE(evaluateConditionList(anyGroup(), Words{kWin}, 5));
    // A list holds only if all its conditions do. The first one holds, so the failure is due to
    // the second.
    EXPECT_FALSE(evaluateConditionList(anyGroup(), Words{kWin, kConsoleB}, 5));
    // The opcodes of neverHolds written out singly, its ranges included. An opcode added to or
    // taken from that function must be changed here as well.
    const std::int32_t never[] = {
        0x70000041, 0x70000042, 0x70000043, 0x70000044, 0x70000045, 0x7000004C, 0x7000004F,
        0x70000050, 0x70000051, 0x70000052, 0x70000053, 0x70000054, 0x70000055, 0x70000056,
        0x70000057, 0x70000058, 0x70000059, 0x7000005A, 0x7000005B, 0x7000005C, 0x7000005D,
        0x7000005E, 0x7000005F, 0x70000060, 0x70000061, 0x70000062, 0x70000065, 0x70000066,
        0x70000067, 0x70000069, 0x70000074, 0x70000075, 0x70000076, 0x70000077, 0x70000078,
        0x7000007C, 0x7000007D, 0x7000007E, 0x70000083, 0x70000084, 0x70000085, 0x70000086,
        0x70000087, 0x70000088, 0x70000089, 0x7000008A, 0x7000008B, 0x7000008C, 0x7000008D,
        0x7000008E, 0x70000096, 0x70000097, 0x70000098,
    };
    for (const std::int32_t opcode : never) {
        SCOPED_TRACE(testing::Message() << std::hex << opcode);
        const EventConditionDescriptor* descriptor = getConditionDescriptor(opcode);
        // The descriptor is read just below, so the test has to stop here if there is none.
        ASSERT_NE(descriptor, nullptr);
        // Operands of every sign: none of them makes the condition hold.
        for (const std::int32_t operand : {0, 1, -1, kConditionAnyValue}) {
            // The word count includes the opcode, so the list has its full length and the false
            // cannot come from a condition cut short.
            Words words(static_cast<std::size_t>(descriptor->wordCount), operand);
            words[0] = opcode;
            EXPECT_FALSE(evaluateConditionList(anyGroup(), words, -1));
        }
    }
}

TEST_F(ProgressConditionTest, ListsWalkByWordCountAndFailWhenCutShort) {
    setEventExecutedAt(10, true, GameDate{100, 0}, 0);
    setCalendarDay(100);
    // Conditions of 7, 2, 1 and 1 words. A wrong step from one to the next would take an operand
    // such as 4 for an opcode.
    const Words chain = {kDateBetween, 1, 4, 11, 1, 4, 13, kOccurrence, 10, kEnding, kWin};
    EXPECT_TRUE(evaluateConditionList(anyGroup(), chain, -1));
    // The candidate's index: the ending condition in the middle fails the list.
    EXPECT_FALSE(evaluateConditionList(anyGroup(), chain, 0));
    // The date range has six of its seven words. The first condition holds, so the list fails on
    // the incomplete one.
    EXPECT_FALSE(evaluateConditionList(anyGroup(), Words{kWin, kDateBetween, 1, 4, 11, 1, 4}, 5));
    // Called with fewer words than its opcode needs, a condition reads nothing and fails.
    bool result = true;
    // Three of the four words the opcode needs. The length is checked before evaluate is called,
    // which would otherwise read a day beyond the end of the vector.
    const Words shortDate = {kDateIs, 1, 4};
    // The return value says that the opcode belongs to this family, and result says whether the
    // condition holds. Result starts as true, so the false must have been written by the call.
    EXPECT_TRUE(testProgressCondition(anyGroup(), shortDate.data(), 3, 5, result));
    EXPECT_FALSE(result);
}

TEST_F(ProgressConditionTest, OnlyItsOwnOpcodesAreAnswered) {
    // The map, item and character conditions, the unused opcodes and the triggers are not.
    for (const std::int32_t opcode :
         {0x70000000, 0x7000000E, 0x7000001F, 0x7000004D, 0x7000004E, 0x7000006C, 0x7000006E,
          0x70000073, 0x7000007F, 0x7000008F, 0x70000091, 0x7000009A, 0x700000A7, 0x700000CA}) {
        SCOPED_TRACE(testing::Message() << std::hex << opcode);
        // Eight words are more than the longest condition here, the date range with seven, so the
        // length plays no part in the answer.
        Words words(8, 0);
        words[0] = opcode;
        bool result = false;
        EXPECT_FALSE(testProgressCondition(anyGroup(), words.data(), 8, 5, result));
    }
    // Mostly the edges of the accepted ranges. 0x70000041 and 0x70000069 can never hold, yet they
    // are still answered as this family's own, so only the return value is checked.
    for (const std::int32_t opcode : {0x70000020, 0x7000002A, 0x70000041, 0x70000069, 0x7000006B,
                                      0x7000006D, 0x70000074, 0x7000008E, 0x70000092, 0x70000099}) {
        SCOPED_TRACE(testing::Message() << std::hex << opcode);
        Words words(8, 0);
        words[0] = opcode;
        bool result = false;
        EXPECT_TRUE(testProgressCondition(anyGroup(), words.data(), 8, 5, result));
    }
}

// A separate fixture, because these conditions depend on files in a folder of the test's own. It
// does not run resetState.
class ScriptFileConditionTest : public z64test::RootFolderTest {
protected:
    void TearDown() override {
        releaseEventCheckTables();
        // The override replaces the base class's version, so the base has to be called explicitly.
        RootFolderTest::TearDown();
    }
};

TEST_F(ScriptFileConditionTest, ScriptFilesThatExistAndDoNot) {
    const std::filesystem::path script = folder / "Event" / getEventScriptPath(3);
    // Opening an output stream does not create missing folders, so they must be made first.
    std::filesystem::create_directories(script.parent_path());
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the scan.
    std::ofstream(script, std::ios::binary) << "x";
    // Without tables no script is known.
    releaseEventCheckTables();
    // The file is already on disk, yet the answer is no: the condition goes by the tables and not
    // by the disk.
    EXPECT_FALSE(evaluateConditionList(anyGroup(), Words{kFileExists, 3}, 5));
    EXPECT_TRUE(evaluateConditionList(anyGroup(), Words{kFileNotExists, 3}, 5));
    ASSERT_TRUE(createEventCheckTables());
    // Must follow both the writing of the file and the creation of the tables for script 3 to be
    // found.
    scanEventScriptFiles();
    // An index outside the events counts as a file that does not exist, so the negated condition
    // holds for -1.
    expectCases({
        {"exists", {kFileExists, 3}, true},
        {"does not exist", {kFileExists, 4}, false},
        {"not exists, but it does", {kFileNotExists, 3}, false},
        {"not exists", {kFileNotExists, 4}, true},
        {"outside the events", {kFileExists, EventCheckTables::kScriptFileCount}, false},
        {"outside the events, not exists", {kFileNotExists, -1}, true},
    });
}

}  // namespace event_condition_progress_test
