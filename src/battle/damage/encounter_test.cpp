// The encounter table and the encounter of one battle: the table's build and its fixed rows, the
// lookups by index and by key (a content set through the seam), the chain-following monster
// query, the creation with the active party, and the filling from a row with seeded draws.
#include "battle/damage/encounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "data/party/monster_data.h"
#include "data/party/party_services_test_support.h"
#include "platform/win32/win32.h"

namespace encounter_test {
namespace {

using vantor::testing_support::RecordingPartyServices;
using vantor::testing_support::ScopedPartyServices;

// Checks the table and the encounter through their public calls, first on the built-in rows and
// then on small sets built by makeRow and installed with setEncounterRows. The fixture puts the
// built-in table back after each test, so the tests do not depend on their order. Tests of
// creation run against recording party services whose formation they write. Where a result depends
// on chance, the C runtime's generator is seeded first, and the test either predicts the draw or
// collects the outcomes over many seeds.
std::int32_t at(const EncounterRow& row, std::int32_t column) {
    return row[static_cast<std::size_t>(column)];
}

// A row of key, kind, fewest, most and up to three pairs; extras, chain and level values as in
// the table (-1, -1, 0, 0, 1, 2, 5, -1, 0, 0).
EncounterRow makeRow(std::int32_t key, std::int32_t fewest, std::int32_t most,
                     std::vector<std::pair<std::int32_t, std::int32_t>> pairs,
                     std::int32_t chain = -1) {
    // The kind is fixed at 0 and the three pairs start as (-1, 0), so a row given one pair has two
    // empty ones after it.
    EncounterRow row = {key, 1,  0,     fewest, most, -1, 0, -1, 0,  -1, 0, -1,
                        -1,  -1, chain, 0,      0,    1,  2, 5,  -1, 0,  0};
    // A fourth pair would land on column 5 + 2 * 3 = 11, where the extras begin, so pairs past the
    // third are dropped.
    for (std::size_t p = 0; p < pairs.size() && p < 3; ++p) {
        row[5 + 2 * p] = pairs[p].first;
        row[6 + 2 * p] = pairs[p].second;
    }
    return row;
}

// Tests that install a set need no clean-up of their own, even when an ASSERT ends them early.
class EncounterTest : public ::testing::Test {
protected:
    // The installed span points into an array local to the test body, so it must not stay in use
    // for the next test. An empty span brings the built-in rows back.
    void TearDown() override { setEncounterRows({}); }
};

// ---- The table --------------------------------------------------------------------------------

TEST_F(EncounterTest, EveryRowIsKeyedByItsIndexAndBuiltAsTheTableSays) {
    const std::span<const EncounterRow> rows = encounterRows();
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kEncounterTableRows));
    std::int32_t kinds[5] = {};
    for (std::int32_t r = 0; r < kEncounterTableRows; ++r) {
        SCOPED_TRACE(r);
        const EncounterRow& row = rows[static_cast<std::size_t>(r)];
        EXPECT_EQ(at(row, 0), r);
        EXPECT_EQ(at(row, 1), 1);
        const std::int32_t kind = at(row, 2);
        // An ASSERT, because kind is the index into the five counters on the next line.
        ASSERT_TRUE(kind == 0 || kind == 1 || kind == 4) << kind;
        ++kinds[kind];
        std::int32_t sum = 0;
        for (std::int32_t p = 0; p < 3; ++p) {
            const std::int32_t monster = at(row, 5 + 2 * p);
            const std::int32_t count = at(row, 6 + 2 * p);
            if (monster == -1) {
                EXPECT_EQ(count, 0) << "pair " << p;
                continue;
            }
            EXPECT_TRUE(vantor::MonsterDataManager::isMonsterIndex(monster)) << monster;
            EXPECT_GT(count, 0) << "pair " << p;
            sum += count;
        }
        EXPECT_NE(at(row, 5), -1) << "a first monster";
        EXPECT_GE(at(row, 3), 1);
        EXPECT_LE(at(row, 3), at(row, 4));
        // The largest count may not pass what the pairs supply, or filling would fall short of the
        // draw. Row 66 meets the limit exactly: its pairs give 1 + 2 + 3 = 6 and its most is 6.
        EXPECT_LE(at(row, 4), sum);
        // Columns 11 to 13 are the extras, 14 is the chain and 20 the sixth level value.
        for (const std::int32_t column : {11, 12, 13, 14, 20}) EXPECT_EQ(at(row, column), -1);
        EXPECT_EQ(at(row, 21), 0);
        EXPECT_EQ(at(row, 22), 0);
        // With a single match the draw has one possible result, so no seed is needed.
        EXPECT_EQ(Encounter::findByKey(r), r) << "the only row of its key";
    }
    // Rows 1 to 39 are of kind 4 and the last five of kind 1, which leaves 448 - 39 - 5 = 404 of
    // kind 0. The fixed rows and the plains rows do not change these counts.
    EXPECT_EQ(kinds[0], 404);
    EXPECT_EQ(kinds[1], 5);
    EXPECT_EQ(kinds[4], 39);
}

TEST_F(EncounterTest, TheFixedRowsStandAsWritten) {
    const EncounterRow fixed[] = {
        {0, 1, 0, 1, 1, 0, 1, -1, 0, -1, 0, -1, -1, -1, -1, 0, 0, 0, 0, 0, -1, 0, 0},
        {1, 1, 4, 3, 4, 5, 4, -1, 0, -1, 0, -1, -1, -1, -1, 0, 0, 0, 0, 0, -1, 0, 0},
        {24, 1, 4, 2, 2, 64, 1, 65, 1, -1, 0, -1, -1, -1, -1, 0, 0, 0, 0, 0, -1, 0, 0},
        {32, 1, 4, 1, 1, 74, 1, -1, 0, -1, 0, -1, -1, -1, -1, 0, 0, 0, 5, 5, -1, 0, 0},
        {44, 1, 0, 3, 3, 75, 2, 0, 1, -1, 0, -1, -1, -1, -1, 0, 0, 1, 2, 5, -1, 0, 0},
        {66, 1, 0, 5, 6, 2, 1, 1, 2, 0, 3, -1, -1, -1, -1, 0, 0, 1, 2, 5, -1, 0, 0},
        {290, 1, 0, 3, 4, 26, 2, 1, 2, -1, 0, -1, -1, -1, -1, 0, 0, 1, 2, 5, -1, 0, 0},
    };
    for (const EncounterRow& row : fixed) {
        SCOPED_TRACE(row[0]);
        // The key serves as the index here, since the table stores a fixed row at the place its
        // key names.
        const EncounterRow* entry = Encounter::getEntry(row[0]);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(*entry, row);
    }
}

TEST_F(EncounterTest, GetEntryAnswersTheRowsOfTheTableAndNoneOutside) {
    const std::span<const EncounterRow> rows = encounterRows();
    // Addresses are compared, not contents: getEntry has to point into the table in use and not at
    // a copy.
    EXPECT_EQ(Encounter::getEntry(0), &rows[0]);
    EXPECT_EQ(Encounter::getEntry(447), &rows[447]) << "the last row";
    EXPECT_EQ(at(*Encounter::getEntry(447), 0), 447);
    // 448 is the first index past the end and -1 the first below the start. The negative one needs
    // its own check before the cast to an unsigned size.
    for (const std::int32_t outside : {448, -1, 100000}) {
        SCOPED_TRACE(outside);
        EXPECT_EQ(Encounter::getEntry(outside), nullptr);
    }
}

// ---- Lookups by key, through a content set ----------------------------------------------------

TEST_F(EncounterTest, FindByKeyDrawsOnceAmongTheRowsOfTheKey) {
    // The built-in keys run from 0 to 447, so neither lookup finds a match and both return before
    // the draw.
    EXPECT_EQ(Encounter::findByKey(448), -1) << "no row of ours has it";
    EXPECT_EQ(Encounter::findByKey(-1), -1);

    const std::array<EncounterRow, 5> set = {
        makeRow(7, 1, 1, {{10, 1}}), makeRow(2, 1, 1, {{11, 1}}), makeRow(7, 1, 1, {{12, 1}}),
        makeRow(9, 1, 1, {{13, 1}}), makeRow(7, 1, 1, {{14, 1}})};
    setEncounterRows(set);
    // The set has rows 0 to 4, so index 5 is outside it although the built-in table has such a
    // row.
    EXPECT_EQ(Encounter::getEntry(5), nullptr) << "the set replaces the table whole";
    EXPECT_EQ(Encounter::findByKey(3), -1);
    EXPECT_EQ(Encounter::findByKey(9), 3) << "the only row";

    // The fixed seed makes the 200 draws the same in every run, so the check for all three rows
    // cannot fail by chance.
    win32::srand(1);
    std::set<std::int32_t> seen;
    for (int draw = 0; draw < 200; ++draw) {
        const std::int32_t row = Encounter::findByKey(7);
        ASSERT_TRUE(row == 0 || row == 2 || row == 4) << row;
        seen.insert(row);
    }
    EXPECT_EQ(seen, (std::set<std::int32_t>{0, 2, 4})) << "every row of the key comes up";

    // One draw of the generator per lookup, that draw modulo the rows of the key.
    win32::srand(5);
    // Reads two values ahead and then seeds again, so that the lookup below meets the same first
    // value.
    const int first = win32::rand();
    const int second = win32::rand();
    win32::srand(5);
    const std::int32_t rows[] = {0, 2, 4};
    EXPECT_EQ(Encounter::findByKey(7), rows[first % 3]);
    // The generator now stands at its second value, which shows that the lookup used exactly one.
    EXPECT_EQ(win32::rand(), second);

    // createByKey fills from the row drawn.
    win32::srand(5);
    Encounter* encounter = Encounter::createByKey(7);
    ASSERT_NE(encounter, nullptr);
    ASSERT_EQ(encounter->monsterList.size(), 1u);
    // The rows of key 7 are 0, 2 and 4 with monsters 10, 12 and 14, so the match at position 2
    // gives 10 + 2 * 2 = 14. The key's draw comes before any that filling makes, so first decides
    // the row here as well.
    EXPECT_EQ(encounter->monsterList[0].monsterId, 10 + 2 * (first % 3));
    EXPECT_EQ(encounter->key, 7);
    Encounter::release(encounter);
}

TEST_F(EncounterTest, CollectByKeyAppendsTheRowsInTableOrder) {
    const std::array<EncounterRow, 5> set = {makeRow(7, 1, 1, {{0, 1}}), makeRow(2, 1, 1, {{0, 1}}),
                                             makeRow(7, 1, 1, {{0, 1}}), makeRow(9, 1, 1, {{0, 1}}),
                                             makeRow(7, 1, 1, {{0, 1}})};
    setEncounterRows(set);
    // The 99 has to stay in front, as matches are added behind what the list already holds.
    std::vector<std::int32_t> list = {99};
    EXPECT_TRUE(Encounter::collectByKey(7, list));
    EXPECT_EQ(list, (std::vector<std::int32_t>{99, 0, 2, 4}));
    EXPECT_TRUE(Encounter::collectByKey(5, list)) << "the list was not empty";
    EXPECT_EQ(list.size(), 4u);
    std::vector<std::int32_t> empty;
    // The same missing key gives false once the list starts empty, which is the case findByKey
    // turns into -1.
    EXPECT_FALSE(Encounter::collectByKey(5, empty));
    EXPECT_TRUE(empty.empty());
}

TEST_F(EncounterTest, HasKeyWithMonsterAsksTheFirstMonsterOfTheRowsOfTheKey) {
    const std::array<EncounterRow, 3> set = {
        makeRow(4, 1, 2, {{6, 1}, {8, 1}}), makeRow(4, 1, 1, {{0, 1}}), makeRow(5, 1, 1, {{9, 1}})};
    setEncounterRows(set);
    // Key 4 has two rows, with first monsters 6 and 0, and both count. Monster 8 stands only in a
    // second pair and monster 9 only under key 5, so asking key 4 for either gives false.
    const struct {
        std::int32_t key, monster;
        bool has;
    } cases[] = {{4, 6, true}, {4, 0, true},  {4, 8, false}, {4, 9, false},
                 {5, 9, true}, {5, 6, false}, {7, 6, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(Encounter::hasKeyWithMonster(c.key, c.monster), c.has)
            << c.key << " " << c.monster;
    }
}

TEST_F(EncounterTest, ContainsMonsterFollowsTheChainAndEndsOnALoop) {
    // Rows 0, 2 and 3 form a ring. Row 1 carries key 5 and so can neither start a walk nor be
    // reached by one, and row 4 chains to it.
    const std::array<EncounterRow, 5> set = {
        makeRow(0, 1, 2, {{1, 1}, {-1, 0}, {6, 1}}, 2),
        makeRow(5, 1, 1, {{8, 1}}),  // not keyed by its index
        makeRow(2, 1, 3, {{3, 1}, {4, 2}}, 3),
        makeRow(3, 1, 2, {{7, 1}, {-1, 0}, {0, 1}}, 0),  // back to the first: a loop
        makeRow(4, 1, 1, {{9, 1}}, 1),                   // its chain leads to a row of another key
    };
    setEncounterRows(set);
    // From row 0, monster 4 is found in row 2 and monster 7 in row 3. Monster 9 is in none of the
    // ring's rows, so that walk visits 0, 2, 3, 0, 2 and stops at the table's size of five. {4, 8}
    // ends at row 1 before its pairs are read, though they name 8. {0, -1} is false even though
    // row 0 has an empty pair holding -1.
    const struct {
        std::int32_t index, monster;
        bool contains;
    } cases[] = {
        {0, 1, true}, {0, 6, true},  {0, 4, true},  {0, 7, true},   {0, 0, true},
        {2, 1, true}, {0, 9, false}, {0, 8, false}, {0, -1, false}, {1, 8, false},
        {4, 9, true}, {4, 8, false}, {3, 3, true},  {5, 9, false},  {-1, 1, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Encounter::containsMonster(c.index, c.monster), c.contains)
            << c.index << " " << c.monster;
    }
}

// ---- Creation ----------------------------------------------------------------------------------

TEST_F(EncounterTest, AnIndexOutsideTheTableGivesOnlyTheActiveParty) {
    // Declared ahead of scope so that it is destroyed after it.
    RecordingPartyServices party;
    const ScopedPartyServices scope(party);
    // A -1 leaves its slot out without moving the later ones, so {2, -1, 0, 5} keeps slots 0, 2
    // and 3, and member 0 counts as a real member. The 9 in the last formation gives no pair at
    // all.
    const struct {
        std::array<std::int32_t, 4> formation;
        std::vector<std::pair<std::int32_t, std::int32_t>> list;
    } cases[] = {
        {{2, -1, 0, 5}, {{2, 0}, {0, 2}, {5, 3}}},
        {{3, 1, 8, 0}, {{3, 0}, {1, 1}, {8, 2}, {0, 3}}},
        {{-1, -1, -1, 9}, {}},
    };
    for (const auto& c : cases) {
        std::copy(c.formation.begin(), c.formation.end(), party.roster.formation);
        // The nearest indices outside 0..447 on either side. getEntry gives null for both, so
        // fillFromRow is not called and the fields checked below keep their initial values.
        for (const std::int32_t index : {-1, 448}) {
            SCOPED_TRACE(index);
            Encounter* encounter = Encounter::create(index);
            ASSERT_NE(encounter, nullptr);
            EXPECT_EQ(encounter->partyList, c.list);
            EXPECT_TRUE(encounter->monsterList.empty());
            EXPECT_EQ(encounter->battleFieldNumber, 1);
            EXPECT_EQ(encounter->reserved, -1);
            EXPECT_EQ(encounter->startKind, 0);
            EXPECT_EQ(encounter->musicKind, 0);
            EXPECT_EQ(encounter->key, -1);
            EXPECT_EQ(encounter->nextWaveKey, -1);
            for (const std::int32_t value : encounter->levelValues) EXPECT_EQ(value, 0);
            EXPECT_EQ(encounter->flagBytes[0], 0);
            EXPECT_EQ(encounter->flagBytes[1], 0);
            EXPECT_TRUE(encounter->turnEvents.empty());
            EXPECT_EQ(encounter->presetIndex, 0);
            EXPECT_EQ(encounter->gatheringLevel, 0);
            Encounter::release(encounter);
        }
    }
    EXPECT_EQ(Encounter::findByKey(1000), -1);
    // The failed lookup passes -1 on to create, so an unknown key still gives an encounter that
    // has to be released. Its party is empty because the last case's formation is still in the
    // roster.
    Encounter* none = Encounter::createByKey(1000);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->partyList.size(), 0u);
    EXPECT_TRUE(none->monsterList.empty());
    Encounter::release(none);
}

TEST_F(EncounterTest, ARowOfTheTableFillsTheEncounterBesideTheParty) {
    RecordingPartyServices party;
    const ScopedPartyServices scope(party);
    party.roster.formation[0] = 4;
    Encounter* encounter = Encounter::create(44);
    ASSERT_NE(encounter, nullptr);
    EXPECT_EQ(encounter->partyList, (std::vector<std::pair<std::int32_t, std::int32_t>>{{4, 0}}));
    // Row 44 has 3 as both fewest and most, and its pairs (75, 2) and (0, 1) supply just that
    // many, so the list is the same whatever the generator gives.
    ASSERT_EQ(encounter->monsterList.size(), 3u);
    EXPECT_EQ(encounter->monsterList[0].monsterId, 75);
    EXPECT_EQ(encounter->monsterList[1].monsterId, 75);
    EXPECT_EQ(encounter->monsterList[2].monsterId, 0);
    EXPECT_EQ(encounter->key, 44);
    EXPECT_EQ(encounter->battleFieldNumber, 1) << "the row leaves the construction's words";
    EXPECT_EQ(encounter->reserved, -1);
    Encounter::release(encounter);
}

// ---- Filling from a row, with seeded draws -----------------------------------------------------

TEST_F(EncounterTest, FillingTakesTheDrawnCountFromThePairsInOrder) {
    using Monsters = std::vector<std::int32_t>;
    // Each case names every monster list its row can produce. With pairs (5, 2), (6, 2), (7, 2)
    // and a count of 2 to 3, a draw of 2 ends within the first pair and a draw of 3 takes one 6.
    // With the single pair (18, 1) a draw of 1 to 5 still gives one monster.
    const struct Case {
        const char* what;
        EncounterRow row;
        std::set<Monsters> outcomes;  // every one comes up over the seeds
    } cases[] = {
        {"row 290", *Encounter::getEntry(290), {{26, 26, 1}, {26, 26, 1, 1}}},
        {"row 66", *Encounter::getEntry(66), {{2, 1, 1, 0, 0}, {2, 1, 1, 0, 0, 0}}},
        {"fewest 1, most 5, the single pair (18, 1)", makeRow(9, 1, 5, {{18, 1}}), {{18}}},
        {"a count above the pairs' sum", makeRow(9, 6, 6, {{3, 1}, {-1, 0}, {4, 2}}), {{3, 4, 4}}},
        {"empty pairs and counts of 0 skipped, monster 0 kept",
         makeRow(9, 2, 2, {{-1, 3}, {7, 0}, {0, 2}}),
         {{0, 0}}},
        {"the drawn count stops the pairs",
         makeRow(9, 2, 3, {{5, 2}, {6, 2}, {7, 2}}),
         {{5, 5}, {5, 5, 6}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::set<Monsters> seen;
        // Enough seeds for both ends of a two-value range to come up, and fixed ones, so the
        // result repeats.
        for (unsigned seed = 1; seed <= 40; ++seed) {
            win32::srand(seed);
            // A new object for each seed, because filling appends to monsterList. Built on the
            // stack without create, it needs no party services and no release.
            Encounter encounter;
            encounter.fillFromRow(c.row);
            Monsters monsters;
            for (const EncounterMonster& entry : encounter.monsterList) {
                monsters.push_back(entry.monsterId);
                EXPECT_EQ(entry.formation, 0);
                EXPECT_EQ(entry.position[0], 0.0f);
                EXPECT_EQ(entry.position[1], -1.0f) << "placed by the formation";
                EXPECT_EQ(entry.position[2], 0.0f);
                EXPECT_EQ(entry.position[3], 0.0f);
            }
            // Stops at the seed that gave a list outside the expected ones; the comparison after
            // the loop finds an expected list that no seed gave.
            ASSERT_EQ(c.outcomes.count(monsters), 1u) << "seed " << seed;
            seen.insert(monsters);
        }
        EXPECT_EQ(seen, c.outcomes);
    }
}

TEST_F(EncounterTest, FillingCopiesTheKindTheKeysTheLevelValuesAndTheTurnEvents) {
    // The level values in columns 15 to 22 are 1 to 8, all different, so a shifted or swapped copy
    // would show. Columns 11 to 13 mix a -1 between two real events, and 33 is the chain.
    const EncounterRow row = {12, 1,   4,  1, 1, 18, 1, -1, 0, -1, 0, 501,
                              -1, 502, 33, 1, 2, 3,  4, 5,  6, 7,  8};
    Encounter encounter;
    // An event from before the fill, to show that the row's events are added behind it.
    encounter.turnEvents.push_back(77);
    encounter.fillFromRow(row);
    EXPECT_EQ(encounter.musicKind, 4);
    EXPECT_EQ(encounter.key, 12);
    EXPECT_EQ(encounter.nextWaveKey, 33);
    for (std::int32_t v = 0; v < Encounter::kLevelValues; ++v)
        EXPECT_EQ(encounter.levelValues[v], v + 1);
    // The -1 between 501 and 502 is kept: extras are copied as they stand, while a pair with
    // monster -1 is skipped.
    EXPECT_EQ(encounter.turnEvents, (std::vector<std::int32_t>{77, 501, -1, 502}));
    // The remaining fields are not set by a row and keep the values of construction.
    EXPECT_EQ(encounter.battleFieldNumber, 1);
    EXPECT_EQ(encounter.startKind, 0);
    EXPECT_EQ(encounter.presetIndex, 0);
    EXPECT_EQ(encounter.gatheringLevel, 0);
    // Filling leaves the party alone; create adds it in a separate step through addActiveParty.
    EXPECT_TRUE(encounter.partyList.empty());
}

}  // namespace
}  // namespace encounter_test
