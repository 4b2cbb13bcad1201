// The condition factory against the type table, and the conditions over other achievements:
// all, either-or (closing the alternatives), summed shares, values and percents, ids outside the
// table and reference loops.
#include "save/achievement/achievement_conditions.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <typeinfo>

#include "save/achievement/conditions_achievement.h"
#include "save/achievement/conditions_battle.h"
#include "save/achievement/conditions_event.h"
#include "save/achievement/conditions_field.h"
#include "save/achievement/conditions_item.h"
#include "save/achievement/conditions_mix.h"
#include "save/achievement/conditions_test_support.h"
#include "save/achievement/conditions_trade.h"

namespace {

using conditions_test::ConditionsFixture;

class ConditionFactoryTest : public ConditionsFixture {};

// One expected row of the type table. The two -1 markers let a single loop check classes with and
// without a goal index or compare mode.
struct FactoryCase {
    std::int32_t type;
    const std::type_info* cls;
    std::int32_t eventKind;
    std::int32_t goalIndex;    // -1: not a counting kind
    std::int32_t compareMode;  // -1: not a value class
};

// typeid needs the class name itself, which a function argument can't carry, hence a macro. The
// address may be kept in a constant table because type_info objects last for the whole program.
#define Z64_COND(type, cls, kind, goal, mode) \
    { type, &typeid(cls), kind, goal, mode }

// The position matters as well as the content: row n becomes achievement n. Types 0 to 99
// therefore sit at ids 0 to 99, and the unknown types -1, 100 and 1000 at ids 100, 101 and 102,
// which the end of the test reads by number.
const FactoryCase kFactoryCases[] = {
    Z64_COND(0, ACAchievementClear, 0, -1, -1),
    Z64_COND(1, ACAchievementClearOr, 0, -1, -1),
    Z64_COND(2, ACAchievementClearOr2, 1, -1, -1),
    Z64_COND(3, ACAchievementValue, 1, -1, 0),
    Z64_COND(4, ACAchievementValue, 1, -1, 1),
    Z64_COND(5, ACAchievementValue, 1, -1, 2),
    Z64_COND(6, ACAchievementProgress, 1, -1, 0),
    Z64_COND(7, ACAchievementProgress, 1, -1, 1),
    Z64_COND(8, ACAchievementProgress, 1, -1, 2),
    Z64_COND(9, ACBattleMonsterKillCount, 2, 1, -1),
    Z64_COND(10, ACBattleRaceKillCount, 2, 1, -1),
    Z64_COND(11, ACBattleMonsterKillKind, 2, -1, -1),
    Z64_COND(12, ACBattleRaceKillKind, 2, -1, -1),
    Z64_COND(13, ACBattleCount, 3, 0, -1),
    Z64_COND(14, ACBattleWinCount, 3, 0, -1),
    Z64_COND(15, ACBattleLoseCount, 3, 0, -1),
    Z64_COND(16, ACBattleEscapeCount, 3, 0, -1),
    Z64_COND(17, ACBattleGEMasterAdvLv, 3, -1, -1),
    Z64_COND(18, ACBattleGEPartyAdvLv, 3, -1, -1),
    Z64_COND(19, ACBattleWinTargetEncount, 3, 0, -1),
    Z64_COND(20, ACBattleUPMasterAdvLv, 3, -1, -1),
    Z64_COND(21, ACBattleUseSkillCount, 4, 1, -1),
    Z64_COND(22, ACBattleBreakCount, 5, 0, -1),
    Z64_COND(23, ACBattleWeakCount, 7, 0, -1),
    Z64_COND(24, ACBattleBurstCount, 6, 0, -1),
    Z64_COND(25, ACBattleMaxDamage, 8, 0, -1),
    Z64_COND(26, ACBattleDamageTotalCount, 8, 0, -1),
    Z64_COND(27, ACBattleDamagePartyTotalCount, 8, 0, -1),
    Z64_COND(28, ACBattlePinchCount, 3, 0, -1),
    Z64_COND(29, ACItemUseItemExCount, 9, 4, -1),
    Z64_COND(30, ACItemUseCategoryExCount, 9, 4, -1),
    Z64_COND(31, ACItemGetItemCount, 10, 1, -1),
    Z64_COND(32, ACItemGetCategoryCount, 10, 1, -1),
    Z64_COND(33, ACItemHaveCheck, 10, -1, -1),
    Z64_COND(34, ACItemCategoryHaveCheck, 10, -1, -1),
    Z64_COND(35, ACExpEquiped, 30, -1, -1),
    Z64_COND(36, ACExpEquipedNum, 30, -1, -1),
    Z64_COND(37, ACMixCount, 11, 0, -1),
    Z64_COND(38, ACMixItemCount, 11, 1, -1),
    Z64_COND(39, ACMixCategoryCount, 11, 1, -1),
    Z64_COND(40, ACMixItemKind, 11, -1, -1),
    Z64_COND(41, ACMixEffectKind, 11, -1, -1),
    Z64_COND(42, ACMixPotentialKind, 11, -1, -1),
    Z64_COND(43, ACMixEffectItem, 11, 0, -1),
    Z64_COND(44, ACMixPotentialItem, 11, 0, -1),
    Z64_COND(45, ACMixGEMasterMixLv, 11, -1, -1),
    Z64_COND(46, ACMixUPMasterMixLv, 11, -1, -1),
    Z64_COND(47, ACMixUseSkillCount, 12, 1, -1),
    Z64_COND(48, ACMixUseSkillTypeCount, 12, 1, -1),
    Z64_COND(49, ACMixCategoryKindCount, 11, -1, -1),
    Z64_COND(50, ACFieldEnter, 13, 0, -1),
    Z64_COND(51, ACFieldEnterKind, 13, -1, -1),
    Z64_COND(52, ACFieldKillAllSymbolCount, 17, 0, -1),
    Z64_COND(53, ACFieldGimmickTypeCount, 14, 1, -1),
    Z64_COND(54, ACFieldGimmickEnumCount, 14, 1, -1),
    Z64_COND(55, ACFieldGimmickEffectCount, 14, 1, -1),
    Z64_COND(56, ACFieldGatherItemKind, 15, -1, -1),
    Z64_COND(57, ACFieldGatherAll, 16, 0, -1),
    Z64_COND(58, ACFieldGatherCount, 15, 0, -1),
    Z64_COND(59, ACFieldEventTotalCount, 22, 0, -1),
    Z64_COND(60, ACFieldEventCount, 22, 1, -1),
    Z64_COND(61, ACFieldGatherCategoryCount, 15, 1, -1),
    Z64_COND(62, ACFieldGatherLevelCount, 15, 1, -1),
    Z64_COND(63, ACFieldFirstAttack, 18, 0, -1),
    Z64_COND(64, ACFieldJumpCount, 19, 0, -1),
    Z64_COND(65, ACFieldNpcTalkKind, 23, -1, -1),
    Z64_COND(66, ACFieldNpcTalkKindCountTotal, 23, -1, -1),
    Z64_COND(67, ACFieldLevelUp, 20, 1, -1),
    Z64_COND(68, ACFieldSkyChange, 21, 1, -1),
    Z64_COND(69, ACEventExecKind, 25, -1, -1),
    Z64_COND(70, ACEventFlagValue, 26, -1, 0),
    Z64_COND(71, ACEventFlagValue, 26, -1, 1),
    Z64_COND(72, ACEventFlagValue, 26, -1, 2),
    Z64_COND(73, ACEventFlagValueCount, 26, -1, -1),
    Z64_COND(74, ACEventClock, 35, -1, -1),
    Z64_COND(75, ACQuestClearTotalCount, 27, 0, -1),
    Z64_COND(76, ACQuestFailedTotalCount, 27, 0, -1),
    Z64_COND(77, ACQuestClearKind, 27, -1, -1),
    Z64_COND(78, ACQuestGetMoneyCount, 27, 0, -1),
    Z64_COND(79, ACQuestVekPoint, 27, 0, -1),
    Z64_COND(80, ACShopBuyKind, 28, -1, -1),
    Z64_COND(81, ACShopBuyItemCount, 28, 1, -1),
    Z64_COND(82, ACShopBoughtMoney, 28, 0, -1),
    Z64_COND(83, ACShopBoughtMoneyShopKind, 28, 1, -1),
    Z64_COND(84, ACShopSellKind, 29, -1, -1),
    Z64_COND(85, ACShopSellItemCount, 29, 1, -1),
    Z64_COND(86, ACShopSoldMoney, 29, 0, -1),
    Z64_COND(87, AchievementNormalCount, 29, 0, -1),
    Z64_COND(88, ACMoneyValue, 34, -1, 0),
    Z64_COND(89, ACMoneyValue, 34, -1, 1),
    Z64_COND(90, ACMoneyValue, 34, -1, 2),
    Z64_COND(91, ACMoneyPlus, 34, -1, -1),
    Z64_COND(92, ACManaClockMove, 35, 0, -1),
    Z64_COND(93, ACRumorBoughtMoneyCount, 32, 0, -1),
    Z64_COND(94, ACRumorBuyKind, 32, -1, -1),
    Z64_COND(95, AchievementNormalCount, 33, 0, -1),
    Z64_COND(96, AchievementNormalCount, 33, 0, -1),
    Z64_COND(97, ACRecipeLearnCount, 37, -1, -1),
    Z64_COND(98, ACParamChangeLPUseCount, 31, 1, -1),
    Z64_COND(99, ACParamChangeLPZeroCount, 31, 1, -1),
    Z64_COND(-1, AchievementNormalCount, -1, 0, -1),
    Z64_COND(100, AchievementNormalCount, -1, 0, -1),
    Z64_COND(1000, AchievementNormalCount, -1, 0, -1),
};

#undef Z64_COND

// Every type builds its class with its goal and mode, and the manager records its event kind.
TEST_F(ConditionFactoryTest, BuildsTheClassEventKindGoalAndModeOfEveryType) {
    // The rows go in before the first manager() call, as in the other tests here, because the
    // manager builds its achievements from them.
    for (const FactoryCase& c : kFactoryCases) addRow(c.type);
    AchievementManager& built = manager();
    // The list has its full size even though only 103 rows were added.
    ASSERT_EQ(built.achievements().size(), static_cast<std::size_t>(kAchievementCount));

    // One counter for each known type, to prove that the expected table covers 0 to 99 without a
    // gap or a repeat.
    std::int32_t seen[101] = {};
    std::int32_t id = 0;
    for (const FactoryCase& c : kFactoryCases) {
        SCOPED_TRACE(c.type);
        AchievementBase* a = achievement(id);
        ASSERT_NE(a, nullptr);
        // typeid on the object gives its exact class. A dynamic_cast would also accept a derived
        // class and so miss a case that builds the wrong relative.
        EXPECT_TRUE(typeid(*a) == *c.cls) << typeid(*a).name();
        EXPECT_EQ(eventKindOfCondition(c.type), c.eventKind);
        EXPECT_EQ(a->eventKind(), c.eventKind);
        // Value 4 of the achievement's record holds the event kind, so the factory's table, the
        // object and the record must agree.
        EXPECT_EQ(getAchievementValue(id, 4), c.eventKind);

        // The casts ask for the shared base classes. A null result means the class has no such
        // field, which the table writes as -1.
        const auto* counting = dynamic_cast<const AchievementNormalCount*>(a);
        EXPECT_EQ(counting != nullptr ? counting->goalIndex : -1, c.goalIndex);
        const auto* value = dynamic_cast<const AchievementValueCheck*>(a);
        EXPECT_EQ(value != nullptr ? value->compareMode : -1, c.compareMode);

        // The object made by the factory alone has the same class and no id yet.
        AchievementBase* fresh = createAchievementCondition(c.type);
        // The calls below dereference the object, so a failed allocation has to end the test here.
        ASSERT_NE(fresh, nullptr);
        EXPECT_TRUE(typeid(*fresh) == *c.cls);
        EXPECT_EQ(fresh->id(), -1);
        // The test owns this object and must free it. The one in a belongs to the manager and is
        // left alone.
        deleteAchievementCondition(fresh);

        // The rows for -1 and 1000 would write outside the array, so only the known types are
        // counted.
        if (c.type >= 0 && c.type <= 99) ++seen[c.type];
        ++id;
    }
    // Exactly 1 is required: 0 means a type is missing from the expected table, 2 that it was
    // listed twice.
    for (std::int32_t type = 0; type < kAchievementConditionTypes; ++type)
        EXPECT_EQ(seen[type], 1) << "type " << type;

    // A plain count listening to nothing hears no event, however many are raised.
    for (std::int32_t kind = 0; kind <= 37; ++kind) {
        // A new event for each round, so nothing is carried over from the kind before. The loop
        // covers the table's whole range, 0 to 37.
        AchievementEvent event;
        event.kind = kind;
        dispatch(event);
    }
    // These are the rows of types -1, 100 and 1000. Their kind is -1, which no event of the loop
    // has, so their counts must still be 0.
    EXPECT_EQ(work0(100), 0);
    EXPECT_EQ(work0(101), 0);
    EXPECT_EQ(work0(102), 0);
}

class AchievementLinkTest : public ConditionsFixture {};

// Ends a battle with result 0, which type 14 counts as a win. It goes to the manager's instance
// directly, so a test calls manager() first.
void linkWinBattle() {
    AchievementEvent event;
    event.setBattleEnd(0, 0, -1);
    AchievementManager::instance().dispatchEvent(event);
}

// The same with result 2, which type 15 counts as a defeat and type 14 does not.
void linkLoseBattle() {
    AchievementEvent event;
    event.setBattleEnd(2, 0, -1);
    AchievementManager::instance().dispatchEvent(event);
}

// Type 0 measures how many of the listed achievements are unlocked. Five ids are listed but only
// two exist, so one win gives 1 of 2, stored as 5000 of 10000, and the defeat completes it.
TEST_F(AchievementLinkTest, ClearCountsGivenAchievementsOnly) {
    const std::int32_t win = addRow(14, {1});
    const std::int32_t lose = addRow(15, {1});
    const std::int32_t all = addRow(0, {win, lose, 5000, -1, -2});
    manager();
    EXPECT_EQ(measure(all).current, 0);
    EXPECT_EQ(measure(all).maximum, 2);  // ids outside 0..1022 are not given
    linkWinBattle();
    EXPECT_EQ(state(win), kAchievementUnlocked);
    // No second event is raised: the unlock of win has to reach the achievement that refers to it
    // within the same dispatch.
    EXPECT_EQ(storedProgress(all), 5000);
    linkLoseBattle();
    EXPECT_EQ(state(all), kAchievementUnlocked);
}

// Type 1 needs just one of its alternatives. When it unlocks, the ones still open are closed for
// good.
TEST_F(AchievementLinkTest, ClearOrUnlocksWithTheFirstAndClosesTheOther) {
    // This row names ids 1 and 2 before they exist, so the two assertions below make sure the next
    // rows really received them.
    const std::int32_t either = addRow(1, {1, 2});
    const std::int32_t win = addRow(14, {1});
    const std::int32_t lose = addRow(15, {1});
    ASSERT_EQ(win, 1);
    ASSERT_EQ(lose, 2);
    manager();
    linkWinBattle();
    EXPECT_EQ(state(win), kAchievementUnlocked);
    EXPECT_EQ(state(either), kAchievementUnlocked);
    EXPECT_EQ(state(lose), kAchievementClosed);
    // The closed alternative counts but never unlocks.
    linkLoseBattle();
    linkLoseBattle();
    EXPECT_EQ(state(lose), kAchievementClosed);
}

// None of the ids lies in the table, 1023 being the first past its end. That gives 0 of 0, which
// must not pass for complete.
TEST_F(AchievementLinkTest, ClearOrWithoutAGivenIdNeverCompletesAndClosesNothing) {
    const std::int32_t either = addRow(1, {5000, -7, 1023});
    manager();
    EXPECT_EQ(measure(either).current, 0);
    EXPECT_EQ(measure(either).maximum, 0);
    linkWinBattle();
    EXPECT_EQ(state(either), kAchievementOpen);
    // An unlock forced from outside touches no record.
    setAchievementState(either, kAchievementPending);
    // Turns the pending state into unlocked, which is also when a type 1 condition closes its
    // alternatives. With three invalid ids there is nothing to close, and the loop below proves
    // that no other record was touched.
    manager().evaluateAll();
    EXPECT_EQ(state(either), kAchievementUnlocked);
    for (std::int32_t id = 1; id < kAchievementCount; ++id) ASSERT_EQ(state(id), 0) << id;
}

// Type 2 adds up the percent of each listed achievement: 2 of 4 is 50 and 1 of 2 is 50, together
// 100. It unlocks and closes both, although neither reached its own goal.
TEST_F(AchievementLinkTest, ClearOr2SumsSharesOfTheGivenAchievements) {
    const std::int32_t four = addRow(14, {4});
    const std::int32_t two = addRow(15, {2});
    const std::int32_t sum = addRow(2, {four, two});
    manager();
    // The counts are written straight into the records, which raises no battle event. The changed
    // event then makes the sum measure again.
    setAchievementValue(four, 0, 2);
    setAchievementValue(two, 0, 1);
    AchievementEvent changed;
    changed.setChanged();
    dispatch(changed);
    EXPECT_EQ(storedProgress(sum), 10000);
    EXPECT_EQ(state(sum), kAchievementUnlocked);
    EXPECT_EQ(state(four), kAchievementClosed);
    EXPECT_EQ(state(two), kAchievementClosed);
}

// Only the first id can add a share. A maximum of 0, a goal of -1 and an id outside the table each
// add nothing, even though emptyGoal has a count of 3.
TEST_F(AchievementLinkTest, ClearOr2SkipsMaximumZeroAndIdsOutsideTheTable) {
    const std::int32_t four = addRow(14, {4});
    const std::int32_t noParams = addRow(11);       // bit field without parameters: maximum 0
    const std::int32_t emptyGoal = addRow(13, {});  // goal -1
    const std::int32_t sum = addRow(2, {four, noParams, emptyGoal, 5000});
    manager();
    setAchievementValue(four, 0, 2);
    setAchievementValue(emptyGoal, 0, 3);
    // 2 of 4 gives 50, and the maximum stays 100 however many ids are listed.
    EXPECT_EQ(measure(sum).current, 50);
    EXPECT_EQ(measure(sum).maximum, 100);
    AchievementEvent changed;
    changed.setChanged();
    dispatch(changed);
    EXPECT_EQ(storedProgress(sum), 5000);
    EXPECT_EQ(state(sum), kAchievementOpen);
}

// Each condition compares one referenced achievement with a number and answers 1 of 1 or 0 of 1.
// Types 4 and 5 look at the count 7, types 6 to 8 at the percent 35.
TEST_F(AchievementLinkTest, ValueAndProgressCompareTheReferencedCount) {
    const std::int32_t counted = addRow(14, {20});
    const std::int32_t atLeast50 = addRow(6, {counted, 50});
    const std::int32_t below50 = addRow(8, {counted, 50});
    const std::int32_t equal35 = addRow(7, {counted, 35});
    const std::int32_t valueEq7 = addRow(4, {counted, 7});
    const std::int32_t valueLt7 = addRow(5, {counted, 7});
    const std::int32_t noRef = addRow(5, {5000, 7});
    manager();
    setAchievementValue(counted, 0, 7);  // 7 of 20: percent 35
    struct Case {
        std::int32_t id;
        std::int32_t current;
        std::int32_t maximum;
    };
    // The count 7 is equal to 7 but not below it, and 35 percent is below 50. The row without a
    // valid reference gives 0 of 0: were a missing achievement read as count 0, it would wrongly
    // pass as below 7.
    const Case cases[] = {{atLeast50, 0, 1}, {below50, 1, 1},  {equal35, 1, 1},
                          {valueEq7, 1, 1},  {valueLt7, 0, 1}, {noRef, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(measure(c.id).current, c.current);
        EXPECT_EQ(measure(c.id).maximum, c.maximum);
    }
    AchievementEvent changed;
    changed.setChanged();
    dispatch(changed);
    EXPECT_EQ(state(atLeast50), kAchievementOpen);
    EXPECT_EQ(state(below50), kAchievementUnlocked);
    EXPECT_EQ(state(noRef), kAchievementOpen);
}

// Measuring a condition measures the ones it refers to, so a loop must be cut off instead of
// running without end. The test passes by returning at all as much as by its values.
TEST_F(AchievementLinkTest, ReferenceLoopsEndWithoutProgress) {
    // 0 and 1 take their shares from each other; 2 compares its own count.
    addRow(2, {1});
    addRow(2, {0});
    // This row has id 2 and names itself, the shortest possible loop. It still counts as a valid
    // reference, so its maximum is 1.
    const std::int32_t self = addRow(3, {2, 0});
    manager();
    EXPECT_EQ(measure(0).current, 0);
    EXPECT_EQ(measure(self).maximum, 1);
    AchievementEvent changed;
    changed.setChanged();
    // Dispatching measures the loop a second way, through the event path, and must end as well
    // with both achievements still open.
    dispatch(changed);
    EXPECT_EQ(state(0), kAchievementOpen);
    EXPECT_EQ(state(1), kAchievementOpen);
}

}  // namespace
