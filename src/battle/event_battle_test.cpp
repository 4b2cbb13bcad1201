// Scripted battles: entries (three at most, -1 ignored), placements and layout, the start with
// the encounter value and the outcome reset, and the neutral services once uninstalled; the
// encounters the field reaches through the same services.
#include "battle/event_battle.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "battle/damage/encounter.h"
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

// The field's encounters: none for a row outside the table, the row's key as the entry word,
// the words it writes, and the row's monsters for the wand test, from ours or a content set.
TEST(EncounterServicesTest, AnEncounterForARowOfTheTableAndNoneOutsideIt) {
    EventBattleServices& services = battleEventServices();
    for (const std::int32_t outside : {-1, 448, 100000}) {
        SCOPED_TRACE(outside);
        EXPECT_EQ(services.createEncounter(outside), nullptr);
        EventBattleServices::EncounterMonsters monsters;
        EXPECT_FALSE(services.encounterMonsters(outside, monsters));
        EXPECT_EQ(monsters.ids[0], -1) << "untouched";
    }
    services.releaseEncounter(nullptr);
    EXPECT_EQ(services.encounterWords(nullptr).entryFirst, 0);
    EXPECT_EQ(services.findEncounterByKey(173), 173);
    EXPECT_EQ(services.findEncounterByKey(448), -1);

    void* encounter = services.createEncounter(290);
    ASSERT_NE(encounter, nullptr);
    EventBattleServices::EncounterWords words = services.encounterWords(encounter);
    EXPECT_EQ(words.battleField, 1) << "the encounter's default battle field";
    EXPECT_EQ(words.firstStrike, 0);
    EXPECT_EQ(words.entryFirst, 290);
    services.setEncounterWords(encounter, {1, 4, 7, 12, 999});
    const auto* record = static_cast<const Encounter*>(encounter);
    EXPECT_EQ(record->startKind, 1);
    EXPECT_EQ(record->gatheringLevel, 4);
    EXPECT_EQ(record->presetIndex, 7);
    EXPECT_EQ(record->battleFieldNumber, 12);
    EXPECT_EQ(record->key, 290) << "the entry's word is the row's, not the caller's";
    words = services.encounterWords(encounter);
    EXPECT_EQ(words.firstStrike, 1);
    EXPECT_EQ(words.gatherLevel, 4);
    EXPECT_EQ(words.stage, 7);
    EXPECT_EQ(words.battleField, 12);
    EXPECT_EQ(words.entryFirst, 290);
    services.releaseEncounter(encounter);

    EventBattleServices::EncounterMonsters monsters;
    ASSERT_TRUE(services.encounterMonsters(290, monsters));
    EXPECT_EQ(monsters.ids[0], 26);
    EXPECT_EQ(monsters.counts[0], 2);
    EXPECT_EQ(monsters.ids[1], 1);
    EXPECT_EQ(monsters.counts[1], 2);
    EXPECT_EQ(monsters.ids[2], -1);
    EXPECT_EQ(monsters.counts[2], 0);
    EXPECT_EQ(monsters.countMin, 3);
    EXPECT_EQ(monsters.countMax, 4);
}

TEST(EncounterServicesTest, AContentSetReplacesTheTableWhole) {
    static constexpr std::array<EncounterRow, 1> kSet = {
        {{77, 1, 0, 2, 4, 5, 2, -1, 0, 9, 3, -1, -1, -1, -1, 0, 0, 1, 2, 5, -1, 0, 0}}};
    setEncounterRows(kSet);
    EventBattleServices& services = battleEventServices();
    EXPECT_EQ(services.createEncounter(1), nullptr) << "ours are gone";
    EXPECT_EQ(services.findEncounterByKey(77), 0);
    void* encounter = services.createEncounter(0);
    ASSERT_NE(encounter, nullptr);
    EXPECT_EQ(services.encounterWords(encounter).entryFirst, 77);
    services.releaseEncounter(encounter);
    EventBattleServices::EncounterMonsters monsters;
    ASSERT_TRUE(services.encounterMonsters(0, monsters));
    EXPECT_EQ(monsters.ids[2], 9);
    EXPECT_EQ(monsters.counts[2], 3);
    EXPECT_EQ(monsters.countMax, 4);
    setEncounterRows({});
    EXPECT_TRUE(services.encounterMonsters(447, monsters)) << "ours back";
    EXPECT_EQ(services.findEncounterByKey(77), 77);
}

}  // namespace event_battle_test
