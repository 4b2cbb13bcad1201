// The party tables: initial and default rows, level stats, the 46-row skill lists and their row
// rule, the reaction list, the name texts and a member's initial set-up.
#include "data/party/party_data.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "data/items/item_data.h"
#include "data/items/item_instance.h"
#include "data/items/item_services_test_support.h"
#include "data/items/recipe_table.h"
#include "data/party/party_member.h"
#include "data/party/party_services_test_support.h"
#include "data/tables/tag_tables.h"

namespace {

using vantor::PartyDataManager;

// Written as its own number, so a changed row count in the content fails these tests.
constexpr std::int32_t kDataTestRows = 46;

// The expected rows are a second copy of the content, so a change to a starting value has to be
// made in both places.
TEST(PartyDataTables, InitialRowsAndDefaultRow) {
    // The fields follow the word order of the row: flag, level and exp are words 0..2, stats
    // 3..13, the two slots 14 and 15.
    struct Given {
        std::int32_t flag, level, exp;
        std::array<std::int32_t, 11> stats;
        std::int32_t slot0, slot1;
    };
    const Given given[9] = {
        {1, 1, 0, {30, 36, 20, 6, 3, 5, 1, 2, 250, 4, 1}, 576, 686},
        {1, 1, 0, {38, 23, 15, 8, 4, 4, 2, 3, 300, 4, 1}, 581, 698},
        {1, 1, 0, {40, 30, 18, 8, 5, 4, 2, 4, 350, 4, 1}, 586, 692},
        {0, 1, 0, {50, 16, 30, 10, 4, 3, 2, 3, 500, 4, 1}, 591, 686},
        {0, 6, 277, {84, 29, 34, 32, 19, 8, 8, 12, 450, 4, 1}, 596, 687},
        {0, 8, 695, {93, 25, 40, 32, 19, 23, 10, 17, 400, 4, 1}, 601, 700},
        {1, 4, 65, {51, 55, 20, 14, 9, 19, 3, 7, 300, 4, 1}, 606, 686},
        {0, 4, 65, {57, 15, 28, 14, 13, 13, 6, 11, 400, 4, 1}, 611, 686},
        {1, 5, 145, {64, 29, 27, 20, 14, 18, 6, 8, 350, 4, 1}, 616, 699},
    };
    for (std::int32_t i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        vantor::PartyInitialRow row{};
        PartyDataManager::copyInitialRow(i, row);
        EXPECT_EQ(row.words[0], given[i].flag);
        // groupFlag reads the content row directly, not through copyInitialRow, so both paths are
        // compared with the same value.
        EXPECT_EQ(PartyDataManager::groupFlag(i), given[i].flag);
        EXPECT_EQ(row.words[1], given[i].level);
        EXPECT_EQ(row.words[2], given[i].exp);
        for (std::int32_t p = 0; p < 11; ++p) EXPECT_EQ(row.words[3 + p], given[i].stats[p]);
        EXPECT_EQ(row.words[14], given[i].slot0);
        EXPECT_EQ(row.words[15], given[i].slot1);
        // Covers words 16..22, the seven empty slots; word 23 is not compared for members inside
        // the range.
        for (std::int32_t s = 2; s < 9; ++s) EXPECT_EQ(row.words[14 + s], -1);
    }

    // 9 is the first index past the end, and -1 exercises the unsigned comparison in isPartyIndex.
    for (const std::int32_t outside : {9, -1, 1000}) {
        SCOPED_TRACE(outside);
        vantor::PartyInitialRow row;
        // Fills the row with a non-zero pattern first, so a word that copyInitialRow failed to
        // write could not pass as 0.
        std::memset(&row, 0x5A, sizeof row);
        PartyDataManager::copyInitialRow(outside, row);
        const std::int32_t expected[24] = {1, 1, 0,  30, 10, 10, 10, 0, 0, 0, 0, 0,
                                           0, 0, -1, -1, -1, -1, 0,  0, 0, 0, 0, -1};
        for (std::int32_t w = 0; w < 24; ++w) EXPECT_EQ(row.words[w], expected[w]) << w;
        EXPECT_EQ(PartyDataManager::groupFlag(outside), -1);
        EXPECT_FALSE(PartyDataManager::isPartyIndex(outside));
    }
    EXPECT_TRUE(PartyDataManager::isPartyIndex(0));
    EXPECT_TRUE(PartyDataManager::isPartyIndex(8));
}

// Pins the rows of levels 1 and 20 exactly, but the levels between only by their order. Member 0's
// parameter 3 runs from 30 to 97: level 2 gives 30 + 67 * 1 / 19 = 33, and level 19 gives 30 + 67
// * 18 / 19 = 93.
TEST(PartyDataTables, LevelStats) {
    const std::int32_t level1[9][8] = {
        {30, 36, 20, 6, 3, 5, 1, 2},  {38, 23, 15, 8, 4, 4, 2, 3},  {40, 30, 18, 8, 5, 4, 2, 4},
        {50, 16, 30, 10, 4, 3, 2, 3}, {60, 24, 24, 12, 6, 3, 2, 4}, {55, 18, 26, 11, 5, 6, 2, 4},
        {35, 45, 17, 8, 3, 7, 1, 3},  {48, 15, 22, 8, 4, 4, 2, 5},  {43, 23, 19, 9, 4, 6, 2, 3},
    };
    const std::int32_t level20[9][8] = {
        {97, 94, 58, 55, 52, 84, 13, 20},    {115, 52, 34, 66, 62, 62, 11, 18},
        {120, 81, 46, 68, 72, 64, 20, 32},   {156, 34, 77, 98, 74, 60, 18, 27},
        {180, 60, 62, 105, 91, 43, 22, 34},  {171, 47, 64, 98, 72, 91, 24, 38},
        {109, 112, 37, 66, 51, 113, 15, 25}, {142, 41, 60, 66, 64, 61, 26, 41},
        {126, 58, 47, 76, 64, 93, 18, 25},
    };
    for (std::int32_t i = 0; i < 9; ++i) {
        for (std::int32_t n = 3; n <= 10; ++n) {
            SCOPED_TRACE(testing::Message() << "member " << i << " parameter " << n);
            EXPECT_EQ(PartyDataManager::levelStat(i, 1, n), level1[i][n - 3]);
            EXPECT_EQ(PartyDataManager::levelStat(i, 20, n), level20[i][n - 3]);
            // Goes up to 20 so that the step from the computed level 19 to the fixed row is
            // compared too.
            for (std::int32_t level = 2; level <= 20; ++level) {
                EXPECT_GE(PartyDataManager::levelStat(i, level, n),
                          PartyDataManager::levelStat(i, level - 1, n));
            }
            // From level 20 on the value stays flat, up to the highest level, 99.
            for (std::int32_t level = 21; level <= 99; ++level) {
                EXPECT_EQ(PartyDataManager::levelStat(i, level, n), level20[i][n - 3]);
            }
            // Levels past either end give 0, not the nearest fixed row.
            EXPECT_EQ(PartyDataManager::levelStat(i, 100, n), 0);
            EXPECT_EQ(PartyDataManager::levelStat(i, -1, n), 0);
        }
        // 2 and 11 are the neighbours of the accepted parameter range 3..10.
        EXPECT_EQ(PartyDataManager::levelStat(i, 20, 2), 0);
        EXPECT_EQ(PartyDataManager::levelStat(i, 20, 11), 0);
    }
    EXPECT_EQ(PartyDataManager::levelStat(9, 20, 3), 0);
    EXPECT_EQ(PartyDataManager::levelStat(-1, 20, 3), 0);
}

// Builds the expected kind and learn level for each row once, then holds all nine lists against
// them; only the costs, the ids and rows 40..45 depend on the member.
TEST(PartyDataTables, SkillListPattern) {
    const std::int32_t mpCosts[9][8] = {
        {7, 14, 20, 40, 20, 30, 15, 23},  {12, 24, 20, 40, 27, 41, 38, 57},
        {8, 16, 14, 21, 25, 38, 27, 54},  {5, 15, 8, 16, 11, 33, 6, 15},
        {8, 16, 20, 40, 17, 26, 24, 36},  {6, 12, 8, 12, 13, 20, 7, 14},
        {16, 24, 15, 23, 32, 64, 40, 60}, {7, 21, 6, 12, 10, 15, 13, 26},
        {9, 18, 13, 26, 19, 29, 19, 38},
    };
    // Kind and learn level of every row (-2: another member-dependent kind, checked apart).
    std::int32_t kinds[kDataTestRows];
    std::int32_t levels[kDataTestRows];
    for (std::int32_t r = 0; r < kDataTestRows; ++r) {
        // The first matching condition wins, so each bound closes one range: 0..1, 2..9, 10..13,
        // 14..30, 31..39, and the rest. Row 12 fails the first two tests and gets kind 1.
        kinds[r] = r <= 1 ? 0 : r <= 9 ? 2 : r <= 13 ? 1 : r <= 30 ? 0 : r <= 39 ? 1 : -2;
        levels[r] = -1;
    }
    // Has to come after the loop, which gave these four rows kind 0.
    for (const std::int32_t r : {14, 16, 22, 26}) kinds[r] = -1;
    levels[0] = 0;
    const std::int32_t commandLevels[8] = {1, -1, 4, -1, 8, -1, 13, -1};
    // The even entries open by level and the odd ones keep -1: row 4 opens at level 4, while row 5
    // has no level.
    for (std::int32_t c = 0; c < 8; ++c) levels[2 + c] = commandLevels[c];
    levels[14] = 1;
    levels[16] = 1;

    // Member 0's rows 35..39 (skills 36..40) serve as the reference, so the later comparison shows
    // that the lists agree, not which ids they hold.
    std::vector<std::int32_t> common;
    for (std::int32_t r = 35; r < 40; ++r) common.push_back(PartyDataManager::skillIdAt(0, r));
    for (std::int32_t i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        // An assertion that stops the test, because the row reads below rely on this length.
        ASSERT_EQ(PartyDataManager::skillRowCount(i), kDataTestRows);
        EXPECT_EQ(PartyDataManager::skillIdAt(i, kDataTestRows), -1);
        EXPECT_EQ(PartyDataManager::skillRow(i, kDataTestRows), nullptr);
        EXPECT_EQ(PartyDataManager::skillRow(i, -1), nullptr);
        // Reads the list directly, since skillRow answers null for the end row and would hide it.
        EXPECT_EQ(PartyDataManager::skillList(i)[kDataTestRows].skill, -1);
        for (std::int32_t r = 0; r < kDataTestRows; ++r) {
            SCOPED_TRACE(r);
            const vantor::PartySkillRow* row = PartyDataManager::skillRow(i, r);
            ASSERT_NE(row, nullptr);
            EXPECT_GE(row->skill, 0);
            // The highest id the layout yields is 355: member 8's block starts at 2 + 8 * 40 = 322
            // and its last own ability is 33 further on.
            EXPECT_LE(row->skill, 724);
            // The slot repeats the row's position, so rows moved within a list must be renumbered.
            EXPECT_EQ(row->slot, r);
            EXPECT_EQ(row->learnLevel, levels[r]);
            // Row 2 holds cost 0 of the table and row 9 holds cost 7; all other rows must cost
            // nothing.
            const std::int32_t cost = r >= 2 && r <= 9 ? mpCosts[i][r - 2] : 0;
            EXPECT_EQ(PartyDataManager::skillRowMpCost(i, r), cost);
            if (kinds[r] != -2) {
                EXPECT_EQ(row->kind, kinds[r]);
            }
            // Rows opened by events: the story abilities and six support rows.
            const bool byEvent = (r >= 10 && r <= 13) || r == 18 || r == 22 || r == 24 || r == 26 ||
                                 r == 28 || r == 29;
            // Compared as an equality, so an event on a row that should have none fails as well as
            // a missing one.
            EXPECT_EQ(row->eventRun != -1, byEvent);
        }
        // The same id for all members, although each has its own block: member 3's starts at 2 + 3
        // * 40 = 122.
        EXPECT_EQ(PartyDataManager::skillIdAt(i, 30), 2);
        for (const std::int32_t r : {18, 26, 28})
            EXPECT_EQ(PartyDataManager::skillRow(i, r)->eventRun, 189);
        for (const std::int32_t r : {22, 24, 29})
            EXPECT_EQ(PartyDataManager::skillRow(i, r)->eventRun, 190);
        for (std::int32_t r = 35; r < 40; ++r)
            EXPECT_EQ(PartyDataManager::skillIdAt(i, r), common[r - 35]);
        for (std::int32_t r = 40; r < 46; ++r) {
            const vantor::PartySkillRow* row = PartyDataManager::skillRow(i, r);
            // Member 1 holds skills 76..81 here, from 42 + 34 on, as unlisted rows; the other
            // members fill the places with skill 2 so that all lists keep 46 rows.
            if (i == 1) {
                EXPECT_EQ(row->kind, -1);
                EXPECT_NE(row->skill, 2);
            } else {
                EXPECT_EQ(row->kind, 1);
                EXPECT_EQ(row->skill, 2);
            }
        }
    }
    EXPECT_EQ(PartyDataManager::skillIdAt(0, 0), 2);

    for (const std::int32_t outside : {9, -1}) {
        EXPECT_EQ(PartyDataManager::skillList(outside), nullptr);
        EXPECT_EQ(PartyDataManager::skillRowCount(outside), 0);
        EXPECT_EQ(PartyDataManager::skillIdAt(outside, 0), -1);
        EXPECT_EQ(PartyDataManager::skillRowMpCost(outside, 2), 0);
        // Row 0 opens at level 0 for members inside the range, so the false here can come only
        // from the index.
        EXPECT_FALSE(PartyDataManager::skillRowOpen(outside, 0, 99));
    }
}

// The order of the checks matters: events are only ever added to the services, so the closed cases
// come before the inserts.
TEST(PartyDataTables, RowRule) {
    vantor::testing_support::RecordingPartyServices services;
    // Declared after the services it refers to, so it is destroyed before them.
    vantor::testing_support::ScopedPartyServices scoped(services);
    for (std::int32_t i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        // Row 0 has learn level 0, which is a real level and not the -1 that means events.
        EXPECT_TRUE(PartyDataManager::skillRowOpen(i, 0, 0));
        EXPECT_FALSE(PartyDataManager::skillRowOpen(i, 2, 0));
        EXPECT_TRUE(PartyDataManager::skillRowOpen(i, 2, 1));
        // Level 3 and level 4 sit on both sides of row 4's learn level, showing that reaching it
        // is enough.
        EXPECT_FALSE(PartyDataManager::skillRowOpen(i, 4, 3));
        EXPECT_TRUE(PartyDataManager::skillRowOpen(i, 4, 4));
        // No event has run yet, and even level 99 does not open a row that waits for one.
        EXPECT_FALSE(PartyDataManager::skillRowOpen(i, 18, 99));
        EXPECT_FALSE(PartyDataManager::skillRowOpen(i, kDataTestRows, 99));
    }
    // Rows 18 and 26 wait for 189 and open; row 22 waits for 190 and stays closed.
    services.events.insert(189);
    EXPECT_TRUE(PartyDataManager::skillRowOpen(3, 18, 1));
    EXPECT_TRUE(PartyDataManager::skillRowOpen(3, 26, 1));
    EXPECT_FALSE(PartyDataManager::skillRowOpen(3, 22, 99));
    // With every event run, the variants and the growth-only rows stay closed at every level.
    for (std::int32_t e = 0; e < 1000; ++e) services.events.insert(e);
    for (std::int32_t i = 0; i < 9; ++i) {
        for (std::int32_t level = 0; level <= 99; ++level) {
            // Each of these rows has -1 both as learn level and as eventRun, so neither way of
            // opening applies.
            for (const std::int32_t r : {1, 3, 5, 7, 9, 15, 30, 31, 35, 40, 45}) {
                EXPECT_FALSE(PartyDataManager::skillRowOpen(i, r, level)) << i << " " << r;
            }
        }
        // Row 10 waits for a story event of its own member, 191 + 4 * i, and row 29 for the shared
        // 190.
        EXPECT_TRUE(PartyDataManager::skillRowOpen(i, 10, 1));
        EXPECT_TRUE(PartyDataManager::skillRowOpen(i, 29, 1));
    }
}

TEST(PartyDataTables, ReactionsAndNames) {
    const std::int32_t given[13][7] = {
        {33, 14, 50, 1, 0, 0, 1}, {33, 15, 50, 1, 0, 0, 1},  {34, 16, 0, 1, 0, 1, 1},
        {34, 17, 0, 1, 0, 1, 1},  {33, 18, 50, 2, 0, 0, 1},  {33, 19, 50, 2, 0, 0, 1},
        {34, 26, 0, 2, 0, 1, 1},  {33, 22, 50, 3, 0, 0, 1},  {33, 23, 50, 3, 0, 0, 1},
        {34, 28, 0, 3, 0, 1, 1},  {33, 24, 100, 1, 1, 0, 1}, {33, 25, 100, 1, 1, 0, 1},
        {34, 29, 0, 1, 1, 1, 1},
    };
    // The party tag list comes from the tag tables, which gives the tag texts a check from outside
    // the party content.
    const vantor::TagEnumeration& tags = vantor::tagEnumeration(vantor::TagList::Party);
    std::vector<std::string> names;
    for (std::int32_t i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        const vantor::PartyReaction* list = PartyDataManager::reactionList(i);
        // Stops the test on null, since the entries are read right after.
        ASSERT_NE(list, nullptr);
        for (std::int32_t e = 0; e < 13; ++e) {
            for (std::int32_t w = 0; w < 7; ++w) EXPECT_EQ(list[e].words[w], given[e][w]);
        }
        // Entry 13 closes the list; a reader that stops at -1 depends on it.
        EXPECT_EQ(list[13].words[0], -1);

        // The tag must stand at the member's own index in the tag list, so reordering either table
        // breaks the match.
        EXPECT_EQ(vantor::findTag(tags, PartyDataManager::partyTag(i)), i);
        const std::string tag = PartyDataManager::partyTag(i);
        std::string upper = PartyDataManager::partyDisplayName(i);
        // The cast to unsigned char is needed because toupper is undefined for negative values
        // other than EOF, and char may be signed.
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // Ties the two name tables together: "Pc03" becomes "PC03" and must match "PARTY_PC03".
        EXPECT_EQ(tag, "PARTY_" + upper);
        // Shows that a text is there and is not the fallback; the wording itself is not compared.
        EXPECT_STRNE(PartyDataManager::partyDisplayNameJp(i), "MissingNumber");
        EXPECT_STRNE(PartyDataManager::partyDisplayNameJp(i), "");
        names.emplace_back(PartyDataManager::partyDisplayName(i));
    }
    // Compares each pair once, 36 pairs for nine names, so a duplicate display name is found.
    for (std::size_t a = 0; a < names.size(); ++a) {
        for (std::size_t b = a + 1; b < names.size(); ++b) EXPECT_NE(names[a], names[b]);
    }
    for (const std::int32_t outside : {9, -1}) {
        EXPECT_STREQ(PartyDataManager::partyDisplayName(outside), "MissingNumber");
        EXPECT_STREQ(PartyDataManager::partyDisplayNameJp(outside), "MissingNumber");
        EXPECT_STREQ(PartyDataManager::partyTag(outside), "MissingNumber");
        const vantor::PartyReaction* empty = PartyDataManager::reactionList(outside);
        // An outside index gives a list holding just the end entry, not null, so callers can read
        // entry 0 without a test.
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(empty[0].words[0], -1);
    }
}

// Builds a recipe whose line n has the wanted effect in its first step and a different one in its
// second. With 11 given, the second step holds 111, so an effect taken from the wrong step shows
// up in the comparison.
vantor::RecipeRecord dataTestRecipe(std::int32_t product, std::int32_t e0, std::int32_t e1,
                                    std::int32_t e2, std::int32_t e3) {
    vantor::RecipeRecord recipe{};
    recipe.product = product;
    recipe.uses = 1;
    const std::int32_t first[4] = {e0, e1, e2, e3};
    for (std::int32_t n = 0; n < 4; ++n) {
        vantor::RecipeLine& line = recipe.lines[n];
        line.ingredient = -1;
        line.word3 = -1;
        // The recipe starts zeroed, so all steps are set to -1 first; otherwise the steps not
        // filled below would hold 0.
        for (vantor::RecipeStep& step : line.steps) step = {-1, -1};
        line.steps[0] = {first[n], 50};
        line.steps[1] = {first[n] + 100, 999};
    }
    return recipe;
}

// Member 0's starting weapon (576) has a recipe, its armour (686) none.
class PartyDataInitialTest : public ::testing::Test {
protected:
    // Destroys the item data before creating it, so each test starts from a new table whatever ran
    // earlier.
    void SetUp() override {
        vantor::ItemData::destroy();
        vantor::ItemData::create();
        vantor::itemData().items.resize(vantor::ItemData::kItems);
        recipes_[0] = dataTestRecipe(576, 11, -1, 13, 14);
        vantor::setRecipeRecordsForTest(recipes_, 1);
        // A fixed start makes the serials predictable: the first item takes 40.
        itemServices_.serialCounter = 40;
    }
    // Removes the test recipes while recipes_ still exists, as the fixture's members are destroyed
    // after TearDown.
    void TearDown() override {
        vantor::setRecipeRecordsForTest(nullptr, 0);
        vantor::ItemData::destroy();
    }

    vantor::RecipeRecord recipes_[1];
    // Must stay above scopedItems_: members are built in this order, and scopedItems_ is given a
    // reference to this one.
    vantor::testing_support::RecordingItemServices itemServices_;
    vantor::testing_support::ScopedItemServices scopedItems_{itemServices_};
};

TEST_F(PartyDataInitialTest, LoadsStatsItemsAndExperience) {
    vantor::PartyMember member;
    // Params, experience and slot 5 get old values first, to show that the load replaces the
    // member's state and does not add to it.
    for (std::int32_t& word : member.params) word = 777;
    member.exp = 5;
    member.items[5] = vantor::ItemInstance(3);
    PartyDataManager::loadInitialRow(0, member);

    const std::int32_t stats[11] = {30, 36, 20, 6, 3, 5, 1, 2, 250, 4, 1};
    // Params 3..13 hold the eleven stats, 0..2 repeat the first three of them, and the remaining
    // ones must be 0 instead of the old 777.
    for (std::int32_t n = 0; n < vantor::kPartyParams; ++n) {
        std::int32_t expected = 0;
        if (n >= 3 && n < 14) expected = stats[n - 3];
        if (n < 3) expected = stats[n];
        EXPECT_EQ(member.params[n], expected) << n;
    }
    EXPECT_EQ(member.exp, 0);

    const vantor::ItemInstance& weapon = member.items[0];
    EXPECT_EQ(weapon.itemId, 576);
    EXPECT_EQ(weapon.quality, 50.0f);
    EXPECT_EQ(weapon.effects[0], 11);
    EXPECT_EQ(weapon.effects[1], -1);
    EXPECT_EQ(weapon.effects[2], 13);
    EXPECT_EQ(weapon.effects[3], 14);
    const vantor::ItemInstance& armour = member.items[1];
    EXPECT_EQ(armour.itemId, 686);
    EXPECT_EQ(armour.quality, 50.0f);
    // Without a recipe for 686, all of its effects stay -1, while quality and serial are still
    // set.
    for (const std::int16_t effect : armour.effects) EXPECT_EQ(effect, -1);
    EXPECT_EQ(weapon.serial, 40);
    EXPECT_EQ(armour.serial, 41);
    // Two items moved the counter from 40 to 42, so the seven empty slots drew nothing.
    EXPECT_EQ(itemServices_.serialCounter, 42);
    // Includes slot 5, which held item 3 before the load.
    for (std::int32_t s = 2; s < vantor::kPartyItemSlots; ++s)
        EXPECT_EQ(member.items[s].itemId, -1);

    // A member that starts later keeps its starting experience and its own items.
    vantor::PartyMember later;
    // The second load continues the same counter, so its first item takes 42.
    PartyDataManager::loadInitialRow(5, later);
    EXPECT_EQ(later.exp, 695);
    EXPECT_EQ(later.params[vantor::partyBaseParam(0)], 93);
    EXPECT_EQ(later.params[0], 93);
    EXPECT_EQ(later.params[1], 25);
    EXPECT_EQ(later.params[2], 40);
    EXPECT_EQ(later.items[0].itemId, 601);
    EXPECT_EQ(later.items[1].itemId, 700);
    EXPECT_EQ(later.items[0].serial, 42);
}

// Marks params, experience and an item, then expects them unchanged, which holds only while
// loadInitialRow tests the row before it writes.
TEST_F(PartyDataInitialTest, OutsideIndexChangesNothing) {
    vantor::PartyMember member;
    for (std::int32_t& word : member.params) word = 9;
    member.exp = 123;
    member.items[0] = vantor::ItemInstance(2);
    for (const std::int32_t outside : {9, -1}) {
        PartyDataManager::loadInitialRow(outside, member);
        for (const std::int32_t word : member.params) EXPECT_EQ(word, 9);
        EXPECT_EQ(member.exp, 123);
        EXPECT_EQ(member.items[0].itemId, 2);
    }
    // Still the start value, so the refused loads drew no serial.
    EXPECT_EQ(itemServices_.serialCounter, 40);
}

}  // namespace
