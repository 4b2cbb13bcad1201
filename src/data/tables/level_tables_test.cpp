// The two level scales: thresholds, the level experience reaches, the party cap from bonus
// value 2 and the uncapped party scale.
#include "data/tables/level_tables.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "data/party/party_services_test_support.h"

namespace vantor {
namespace {

using testing_support::RecordingPartyServices;
using testing_support::ScopedPartyServices;

// capBonus becomes bonus value 2, so the cap under test is 20 + capBonus, held to at most 99;
// uncapped ignores it.
struct LevelPartyCase {
    std::int32_t capBonus;
    std::int32_t exp;
    bool uncapped;
    std::int32_t level;
};

TEST(LevelTables, PartyLevelForExperienceUnderTheCap) {
    // With bonus 3 the cap is 23, and 11999 and 12000 lie on either side of the level 22
    // threshold, 11000 + 1000 * (22 - 21). Bonuses -19 and -30 give caps of 1 and -10, yet both
    // reach level 1, because counting starts there once threshold 1 is met. Bonus 2147483647 plus
    // 20 needs the 64-bit sum.
    const LevelPartyCase cases[] = {
        {0, 9999, false, 19},
        {0, 10000, false, 20},
        {0, 20000, false, 20},
        {0, 20000, true, 30},
        {5, 10000000, false, 25},
        {90, 10000000, false, 99},
        {0, -1, false, 0},
        {0, -1, true, 0},
        {0, 0, false, 1},
        {0, 4, false, 1},
        {0, 5, false, 2},
        {0, 710000, true, 99},
        {0, 709999, true, 98},
        {0, 2147483647, true, 99},
        {79, 2147483647, false, 99},
        {-19, 10000, false, 1},
        {-30, 0, false, 1},
        {-2147483647, 5, false, 1},
        {2147483647, 30000, false, 31},
        {3, 11999, false, 21},
        {3, 12000, false, 22},
    };
    for (const LevelPartyCase& c : cases) {
        // Each case gets fresh services, so no bonus carries over. The scope object is declared
        // after them and is therefore destroyed first.
        RecordingPartyServices services;
        services.bonus[2] = c.capBonus;
        ScopedPartyServices scoped(services);
        EXPECT_EQ(partyLevelForExp(c.exp, c.uncapped), c.level)
            << "bonus " << c.capBonus << " exp " << c.exp << " uncapped " << c.uncapped;
    }
}

TEST(LevelTables, NeutralServicesCapAtTwenty) {
    // No services are installed here, so a cap of exactly 20 means bonus value 2 reads as 0.
    EXPECT_EQ(partyLevelForExp(710000, false), 20);
    EXPECT_EQ(partyLevelForExp(710000, true), 99);
}

TEST(LevelTables, AlchemyLevelForExperience) {
    // Alchemy levels 1 and 2 share threshold 0, so experience 0 gives level 2.
    const std::int32_t cases[][2] = {{-1, 0}, {0, 2},     {1, 3},     {3, 3},
                                     {4, 4},  {5593, 49}, {5594, 50}, {2147483647, 50}};
    for (const auto& c : cases) EXPECT_EQ(alchemyLevelForExp(c[0]), c[1]) << c[0];
}

TEST(LevelTables, ThresholdsOfBothScales) {
    // Columns are scale, level and threshold. Scales 7 and -1 show that only 0 selects the party.
    const std::int32_t cases[][3] = {
        {0, 100, -1},   {1, 51, -1},     {0, 0, -1},    {1, 0, -1},     {0, -1, -1},
        {1, 50, 5594},  {0, 99, 710000}, {0, 1, 0},     {0, 20, 10000}, {0, 21, 11000},
        {0, 30, 20000}, {0, 31, 30000},  {1, 1, 0},     {1, 2, 0},      {1, 3, 1},
        {1, 30, 1527},  {7, 50, 5594},   {-1, 49, 5310}};
    for (const auto& c : cases) {
        EXPECT_EQ(expForLevel(c[0], c[1]), c[2]) << c[0] << " " << c[1];
    }
    EXPECT_EQ(partyExpForLevel(0), -1);
    EXPECT_EQ(partyExpForLevel(100), -1);
    EXPECT_EQ(partyExpForLevel(99), 710000);
}

// Both columns never decrease, and each threshold reaches its own level (or a higher one that
// shares it) on the uncapped scales.
TEST(LevelTables, ThresholdsAreOrderedAndReachTheirLevel) {
    for (std::int32_t level = 1; level <= 99; ++level) {
        if (level > 1) {
            EXPECT_GE(partyExpForLevel(level), partyExpForLevel(level - 1)) << level;
        }
        EXPECT_EQ(partyLevelForExp(partyExpForLevel(level), true), level);
        // This needs strictly rising thresholds. At level 1 it asks for -1 experience, which gives
        // level 0.
        EXPECT_EQ(partyLevelForExp(partyExpForLevel(level) - 1, true), level - 1);
    }
    // Starts at 2 because level 1's threshold, 0, already reaches level 2.
    for (std::int32_t level = 2; level <= 50; ++level) {
        EXPECT_GE(expForLevel(1, level), expForLevel(1, level - 1)) << level;
        EXPECT_EQ(alchemyLevelForExp(expForLevel(1, level)), level);
    }
}

}  // namespace
}  // namespace vantor
