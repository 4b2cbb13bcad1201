// Scripted battles: entries (three at most, -1 ignored), placements and layout, the start with
// the encounter value and the outcome reset, and the neutral services once uninstalled.
#include "battle/event_battle.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "event/script/event_world_state.h"
#include "save/state/battle_outcome.h"

namespace event_battle_test {

class EventBattleTest : public ::testing::Test {
protected:
    void SetUp() override { clearAll(); }
    void TearDown() override { clearAll(); }
    static void clearAll() {
        clearEventBattleSetup();
        clearEventBattleStarts();
        resetEventWorldState();
        setLastBattleOutcome(0);
    }
};

TEST_F(EventBattleTest, TheSetUpKeepsThreeEntriesAndIgnoresMinusOne) {
    const ScopedEventBattleServices installed(&battleEventServices());
    EventBattleServices& services = eventBattleServices();
    for (const std::int32_t id : {5, -1, 0, 7, 9, 11}) services.addEventBattleEntry(id);
    EXPECT_EQ(eventBattleSetup().entries, (std::vector<std::int32_t>{5, 0, 7}));

    services.addEventBattlePlacement(30, 1.5f, -0.25f, true);
    services.addEventBattlePlacement(-1, 9.0f, 9.0f, false);
    services.addEventBattlePlacement(0, 0.0f, 2.0f, false);
    ASSERT_EQ(eventBattleSetup().placements.size(), 2u);
    const EventBattlePlacement& first = eventBattleSetup().placements[0];
    EXPECT_EQ(first.id, 30);
    EXPECT_EQ(first.x, 1.5f);
    EXPECT_EQ(first.y, -0.25f);
    EXPECT_TRUE(first.flag);
    EXPECT_EQ(eventBattleSetup().placements[1].id, 0);
    EXPECT_FALSE(eventBattleSetup().placements[1].flag);

    EXPECT_EQ(eventBattleSetup().layout, -1);
    services.setEventBattleLayout(4);
    services.setEventBattleLayout(-1);
    EXPECT_EQ(eventBattleSetup().layout, 4);
    services.setEventBattleLayout(0);
    EXPECT_EQ(eventBattleSetup().layout, 0);
}

TEST_F(EventBattleTest, AStartTakesTheSetUpAndTheEncounterValueThenResetsBoth) {
    const ScopedEventBattleServices installed(&battleEventServices());
    EventBattleServices& services = eventBattleServices();
    services.addEventBattleEntry(2);
    services.addEventBattlePlacement(40, 3.0f, 4.0f, false);
    services.setEventBattleLayout(6);
    setEncounterValue(123);
    setLastBattleOutcome(2);

    services.startEventBattle(true, false);
    ASSERT_EQ(eventBattleStartCount(), 1);
    const EventBattleStart& start = lastEventBattleStart();
    EXPECT_TRUE(start.intro);
    EXPECT_FALSE(start.showResults);
    EXPECT_EQ(start.encounterValue, 123);
    EXPECT_EQ(start.setup.entries, (std::vector<std::int32_t>{2}));
    ASSERT_EQ(start.setup.placements.size(), 1u);
    EXPECT_EQ(start.setup.placements[0].id, 40);
    EXPECT_EQ(start.setup.layout, 6);
    EXPECT_EQ(getEncounterValue(), -1);
    EXPECT_EQ(getLastBattleOutcome(), -1);

    // A second start without a new value takes -1.
    services.startEventBattle(false, true);
    EXPECT_EQ(eventBattleStartCount(), 2);
    EXPECT_EQ(lastEventBattleStart().encounterValue, -1);
    EXPECT_TRUE(lastEventBattleStart().showResults);
}

TEST_F(EventBattleTest, TheNeutralServicesTouchNothing) {
    { const ScopedEventBattleServices installed(&battleEventServices()); }
    EventBattleServices& neutral = eventBattleServices();
    EXPECT_NE(&neutral, &battleEventServices());
    setEncounterValue(8);
    neutral.addEventBattleEntry(3);
    neutral.addEventBattlePlacement(3, 1.0f, 1.0f, true);
    neutral.setEventBattleLayout(2);
    neutral.startEventBattle(true, true);
    EXPECT_TRUE(eventBattleSetup().entries.empty());
    EXPECT_TRUE(eventBattleSetup().placements.empty());
    EXPECT_EQ(eventBattleSetup().layout, -1);
    EXPECT_EQ(eventBattleStartCount(), 0);
    EXPECT_EQ(getEncounterValue(), 8);
    EXPECT_EQ(getLastBattleOutcome(), 0);
}

}  // namespace event_battle_test
