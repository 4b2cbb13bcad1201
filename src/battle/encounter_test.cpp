// The encounter lookup by key: a random row among those with the key, -1 for none, and the same
// answer through the event area's battle services; the encounter of a row and its words through
// the services, and a content set replacing our rows.
#include "battle/encounter.h"

#include <gtest/gtest.h>

#include <array>
#include <set>

#include "battle/event_battle.h"
#include "platform/win32/win32.h"

namespace {

class EncounterLookup : public ::testing::Test {
protected:
    void TearDown() override { Encounter::clearRows(); }
};

TEST_F(EncounterLookup, NoRowWithTheKeyAnswersMinusOne) {
    EXPECT_EQ(Encounter::findByKey(3), -1) << "no rows";
    Encounter::setRows({1, 2, 2, 4});
    EXPECT_EQ(Encounter::rowCount(), 4);
    EXPECT_EQ(Encounter::findByKey(3), -1);
    EXPECT_EQ(Encounter::findByKey(-1), -1);
    EXPECT_EQ(battleEventServices().findEncounterByKey(3), -1);
}

TEST_F(EncounterLookup, ARandomRowAmongThoseWithTheKey) {
    Encounter::setRows({7, 2, 7, 9, 7});
    EXPECT_EQ(Encounter::findByKey(9), 3) << "the only row";
    win32::srand(1);
    std::set<std::int32_t> seen;
    for (int draw = 0; draw < 200; ++draw) {
        const std::int32_t row = Encounter::findByKey(7);
        ASSERT_TRUE(row == 0 || row == 2 || row == 4) << row;
        seen.insert(row);
    }
    EXPECT_EQ(seen, (std::set<std::int32_t>{0, 2, 4})) << "every row with the key comes up";

    // One draw of the generator per lookup: the same seed gives the same rows.
    win32::srand(5);
    const std::int32_t first = Encounter::findByKey(7);
    const std::int32_t second = battleEventServices().findEncounterByKey(7);
    win32::srand(5);
    EXPECT_EQ(Encounter::findByKey(7), first);
    EXPECT_EQ(Encounter::findByKey(7), second);
}

TEST_F(EncounterLookup, TheTablesRowsAreKeyedByTheirIndex) {
    Encounter::useTableKeys();
    EXPECT_EQ(Encounter::rowCount(), Encounter::kTableRows);
    for (const std::int32_t key : {0, 173, 316, Encounter::kTableRows - 1})
        EXPECT_EQ(Encounter::findByKey(key), key);
    EXPECT_EQ(Encounter::findByKey(Encounter::kTableRows), -1);
    EXPECT_EQ(Encounter::findByKey(-1), -1);
}

// The services the field reaches: an encounter for a row of our table with the words it was
// given and the entry's first word, none for a row outside; the row's monsters for the wand test.
TEST(EncounterServices, AnEncounterForARowOfTheTableAndNoneOutsideIt) {
    EventBattleServices& services = battleEventServices();
    for (const std::int32_t outside : {-1, 0, 448, 100000}) {
        SCOPED_TRACE(outside);
        EXPECT_EQ(services.createEncounter(outside), nullptr);
        EventBattleServices::EncounterMonsters monsters;
        EXPECT_FALSE(services.encounterMonsters(outside, monsters));
        EXPECT_EQ(monsters.ids[0], -1) << "untouched";
    }
    services.releaseEncounter(nullptr);
    EXPECT_EQ(services.encounterWords(nullptr).entryFirst, 0);

    void* encounter = services.createEncounter(51);
    ASSERT_NE(encounter, nullptr);
    EXPECT_EQ(services.encounterWords(encounter).battleField, -1) << "none until set";
    services.setEncounterWords(encounter, {1, 4, 7, 12, 999});
    const EventBattleServices::EncounterWords words = services.encounterWords(encounter);
    EXPECT_EQ(words.firstStrike, 1);
    EXPECT_EQ(words.gatherLevel, 4);
    EXPECT_EQ(words.stage, 7);
    EXPECT_EQ(words.battleField, 12);
    EXPECT_EQ(words.entryFirst, 51) << "the entry's word is the row's, not the caller's";
    services.releaseEncounter(encounter);

    EventBattleServices::EncounterMonsters monsters;
    ASSERT_TRUE(services.encounterMonsters(51, monsters));
    EXPECT_EQ(monsters.ids[0], 33);
    EXPECT_EQ(monsters.counts[0], 1);
    EXPECT_EQ(monsters.ids[1], -1);
    EXPECT_EQ(monsters.ids[2], -1);
    EXPECT_EQ(monsters.countMin, 1);
    EXPECT_EQ(monsters.countMax, 1);
}

TEST(EncounterServices, AContentSetReplacesOurRowsWhole) {
    static constexpr std::array<EncounterRow, 1> kSet = {
        {{600, 77, {{5, 2}, {-1, 0}, {9, 3}}, 2, 4}}};
    setEncounterRows(kSet);
    EXPECT_EQ(findEncounterRow(51), nullptr) << "ours are gone";
    Encounter* encounter = Encounter::create(600);
    ASSERT_NE(encounter, nullptr);
    EXPECT_EQ(encounter->getEntry().entry, 77);
    Encounter::release(encounter);
    EventBattleServices::EncounterMonsters monsters;
    ASSERT_TRUE(battleEventServices().encounterMonsters(600, monsters));
    EXPECT_EQ(monsters.ids[2], 9);
    EXPECT_EQ(monsters.counts[2], 3);
    EXPECT_EQ(monsters.countMax, 4);
    setEncounterRows({});
    EXPECT_NE(findEncounterRow(51), nullptr) << "ours back";
    EXPECT_EQ(findEncounterRow(600), nullptr);
}

}  // namespace
