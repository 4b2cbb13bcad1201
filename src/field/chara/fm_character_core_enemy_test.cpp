// The enemy symbols a map shows: the candidates and their chance draw, the reappearance of gone
// and defeated symbols, the weather and rumour tests and the one symbol after a gathering.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/memory/random.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_character_core_enemy_test_support.h"
#include "field/chara/fm_enemy.h"
#include "save/state/user_data_rumor.h"

namespace fm_character_core_enemy_test {
namespace {

using Ids = std::vector<std::int32_t>;

// ---- candidates and the chance draw ------------------------------------------------------------

TEST_F(EnemySymbolsTest, FixedSymbolsBeyondTheLimitAreAllPlacedTheLimitBoundsOnlyTheDraw) {
    info.mapInfoForTest(kMap)->enemyLimit = 2;
    symbol(0, 11, 50, 1);  // fixed kinds 1..5
    symbol(1, 12, 30, 5);
    symbol(2, 13, 100, 0);  // a chance of 100 is always placed
    symbol(3, 14, 40, 0);   // bound to a rumour
    symbol(4, 15, 99, 0);   // drawn by chance
    symbol(5, 17, 60, 7);   // a kind outside 0..5 by chance: never
    EnemyPlacement rumoured = placementAt(3);
    rumoured.rumorA = 3;
    placement(3, rumoured);
    setRumorStatus(3, 2);

    core.buildEnemyCandidates(kMap);
    EXPECT_EQ(candidateIds(), (Ids{11, 12, 13, 14})) << "nothing is drawn past the limit";
    EXPECT_TRUE(core.calls.has("buildEnemyCandidates 20"));

    // Below the limit the draw fills it up.
    info.mapInfoForTest(kMap)->enemyLimit = 5;
    seedForDraws({{0, 98}});
    core.buildEnemyCandidates(kMap);
    EXPECT_EQ(candidateIds(), (Ids{11, 12, 13, 14, 15}));
    // Symbols on the field count against the limit too.
    ASSERT_TRUE(core.spawnEnemySymbol(90, 60, 60, 2, 0));
    core.buildEnemyCandidates(kMap);
    EXPECT_EQ(candidateIds(), (Ids{11, 12, 13, 14}));
}

TEST_F(EnemySymbolsTest, TheDrawTakesEachEntryOnceHighestChanceFirstTiesInTableOrder) {
    info.mapInfoForTest(kMap)->enemyLimit = 10;
    symbol(0, 21, 40, 0);
    symbol(1, 22, 70, 0);
    symbol(2, 23, 40, 0);
    // Every draw takes the entry under the cursor: the sorted order, each entry once, and the
    // draw ends with the pool although the limit is not reached.
    seedForDraws({{0, 39}, {0, 39}, {0, 39}});
    core.buildEnemyCandidates(kMap);
    EXPECT_EQ(candidateIds(), (Ids{22, 21, 23}));

    // A draw that misses moves the cursor on; taking an entry leaves the cursor on the next.
    info.mapInfoForTest(kMap)->enemyLimit = 2;
    seedForDraws({{70, 99}, {0, 39}, {0, 39}});
    core.buildEnemyCandidates(kMap);
    EXPECT_EQ(candidateIds(), (Ids{21, 23}));
    // Past the end the cursor wraps to the first entry.
    seedForDraws({{70, 99}, {40, 99}, {0, 39}, {0, 69}});
    core.buildEnemyCandidates(kMap);
    EXPECT_EQ(candidateIds(), (Ids{23, 22}));
}

TEST_F(EnemySymbolsTest, EntriesOfChanceZeroOrBelowAreNeverDrawnAndADrawOfNoneEnds) {
    info.mapInfoForTest(kMap)->enemyLimit = 5;
    symbol(0, 31, 0, 0);
    symbol(1, 32, -5, 0);
    core.buildEnemyCandidates(kMap);
    EXPECT_TRUE(core.enemyCandidates.empty());
    symbol(2, 33, 1, 0);
    core.buildEnemyCandidates(kMap);
    EXPECT_EQ(candidateIds(), (Ids{33}));

    // The one symbol after a gathering draws from a pool of chance 0 or below to no end either.
    symbol(2, 33, 0, 0);
    states({{31, 0}, {32, 0}, {33, 0}});
    EXPECT_FALSE(core.spawnRandomEnemySymbol());
    EXPECT_EQ(core.getEnemyCount(), 0);
}

TEST_F(EnemySymbolsTest, AMapWithoutARecordGetsNoCandidatesButItsStateEntry) {
    symbol(0, 41, 100, 1);
    core.enemyCandidates.push_back(table.getBehaviour(0));
    core.buildEnemyCandidates(-1);
    EXPECT_TRUE(core.enemyCandidates.empty());
    EXPECT_EQ(core.enemyStates.count(-1), 1u);
    EXPECT_EQ(core.enemyStates.count(kMap), 0u);
    core.buildEnemyCandidates(kMap);
    EXPECT_EQ(candidateIds(), (Ids{41}));
    EXPECT_EQ(core.enemyStates.count(kMap), 1u);
}

// ---- reappearance ------------------------------------------------------------------------------

TEST_F(EnemySymbolsTest, MayReappearByStatePeriodNoRespawnAndAnInclusiveRoll) {
    // A seed whose roll over 0..100 (inclusive) is neither end.
    unsigned seed = 1;
    std::int32_t roll = 0;
    for (; seed < 1000u; ++seed) {
        win32::srand(seed);
        roll = vantor::randomIntRange(0, 100);
        if (roll >= 1 && roll <= 99) break;
    }
    ASSERT_GE(roll, 1);
    ASSERT_LE(roll, 99);

    struct Case {
        const char* what;
        std::int32_t state;  // -1 no entry
        bool sameSymbol;     // the placement shows it in both periods
        std::int32_t noRespawn;
        std::int32_t chance;
        bool expected;
    };
    const Case cases[] = {
        {"never placed", -1, true, 1, 0, true},
        {"gone", 0, true, 1, 0, true},
        {"present", 1, false, 0, 100, false},
        {"defeated, same symbol", 2, true, 0, 100, false},
        {"defeated, no respawn", 2, false, 1, 100, false},
        {"defeated, roll at the chance", 2, false, 0, roll, true},
        {"defeated, roll above the chance", 2, false, 0, roll - 1, false},
        {"defeated, chance 100", 2, false, 0, 100, true},
        {"defeated, chance below 0", 2, false, 0, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        core.enemyStates.clear();
        if (c.state != -1) states({{51, c.state}});
        EnemyPlacement p = placementOf(51);
        if (!c.sameSymbol) p.behaviour[0] = 52;
        p.noRespawn = c.noRespawn;
        const EnemyBehaviour b = behaviourOf(51, c.chance, 0);
        win32::srand(seed);
        EXPECT_EQ(core.mayReappear(p, b, 1, 0), c.expected);
    }
}

TEST_F(EnemySymbolsTest, ADefeatedMorningSymbolStaysAwayInTheDayUnlessTheDayShowsAnother) {
    period(0, 1);
    symbol(0, 61, 100, 1);
    EnemyPlacement changing = placementOf(62);
    changing.behaviour[1] = changing.behaviour[2] = changing.behaviour[3] = 63;
    placement(1, changing);
    table.setBehaviour(1, behaviourOf(62, 100, 1));
    table.setBehaviour(2, behaviourOf(63, 100, 1));
    // Both morning symbols were defeated; the day symbol of the second placement was too.
    states({{61, 2}, {62, 2}, {63, 2}});
    core.buildEnemyCandidates(kMap);
    EXPECT_EQ(candidateIds(), (Ids{63}));
    // A symbol gone without a battle comes back in any case.
    states({{61, 0}});
    core.buildEnemyCandidates(kMap);
    EXPECT_EQ(candidateIds(), (Ids{61, 63}));
}

// ---- weather and rumours -----------------------------------------------------------------------

TEST_F(EnemySymbolsTest, TheWeatherTestByTheSkysWeatherBit) {
    struct Case {
        std::int32_t sky;  // -1 no sky
        std::int32_t only, never;
        bool expected;
    };
    const Case cases[] = {
        {kSkyClear, 0, 0, true},         {kSkyRain, 0, kRainBit, false},
        {kSkyRain, 0, kClearBit, true},  {kSkyRain, kRainBit | kClearBit, 0, true},
        {kSkyClear, kRainBit, 0, false}, {kSkyRain, kRainBit, kRainBit, false},
        {-1, 0, kRainBit, true},         {-1, kClearBit, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sky) + " " + std::to_string(c.only) + " " +
                     std::to_string(c.never));
        setCurrentFieldEnvironment(c.sky < 0 ? nullptr : &environment);
        if (c.sky >= 0) environment.setSkyImmediate(c.sky);
        EnemyPlacement p = placementOf(1);
        p.weatherOnly = c.only;
        p.weatherNot = c.never;
        EXPECT_EQ(FMCharacterCore::weatherAllows(p), c.expected);
    }
}

TEST_F(EnemySymbolsTest, TheRumourTestEnablingAndBlockingRumours) {
    struct Case {
        std::int32_t a, b, blocking;
        std::vector<std::int32_t> done;
        bool expected;
    };
    const Case cases[] = {
        {-1, -1, -1, {}, true},  {3, -1, -1, {}, false},   {3, -1, -1, {3}, true},
        {3, 4, -1, {4}, true},   {-1, 4, -1, {3}, false},  {-1, -1, 5, {}, true},
        {-1, -1, 5, {5}, false}, {3, 4, 5, {3, 5}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " " + std::to_string(c.b) + " " +
                     std::to_string(c.blocking));
        resetRumors();
        for (const std::int32_t id : c.done) setRumorStatus(id, 2);
        setRumorStatus(6, 1);  // under way, not done
        EnemyPlacement p = placementOf(1);
        p.rumorA = c.a;
        p.rumorB = c.b;
        p.rumorNot = c.blocking;
        EXPECT_EQ(FMCharacterCore::rumorsAllow(p), c.expected);
    }
}

TEST_F(EnemySymbolsTest, WeatherAndRumoursDecideWhichPlacementsGiveCandidates) {
    symbol(0, 71, 100, 1);
    symbol(1, 72, 100, 1);
    symbol(2, 73, 100, 1);
    EnemyPlacement dry = placementAt(1);
    dry.weatherNot = kRainBit;
    placement(1, dry);
    EnemyPlacement blocked = placementAt(2);
    blocked.rumorNot = 8;
    placement(2, blocked);
    setRumorStatus(8, 2);
    environment.setSkyImmediate(kSkyRain);
    core.buildEnemyCandidates(kMap);
    EXPECT_EQ(candidateIds(), (Ids{71}));
}

// ---- the one symbol after a gathering ----------------------------------------------------------

TEST_F(EnemySymbolsTest, ARandomSymbolComesOnlyFromGoneOrRespawningDefeatedOnes) {
    symbol(0, 81, 99, 0);
    symbol(1, 82, 99, 0);
    symbol(2, 83, 99, 0);
    symbol(3, 84, 99, 1);  // fixed kinds never come this way
    EnemyPlacement once = placementAt(2);
    once.noRespawn = 1;
    placement(2, once);

    // Present or never placed: nothing.
    states({{81, 1}, {84, 0}});
    EXPECT_FALSE(core.spawnRandomEnemySymbol());
    // Defeated where the placement forbids a respawn: nothing.
    states({{83, 2}});
    EXPECT_FALSE(core.spawnRandomEnemySymbol());
    EXPECT_EQ(core.getEnemyCount(), 0);

    // A defeated symbol that may respawn moves in.
    states({{82, 2}});
    seedForDraws({{0, 98}});
    EXPECT_TRUE(core.spawnRandomEnemySymbol());
    ASSERT_EQ(symbolIds(), (Ids{82}));
    EXPECT_EQ(core.enemies[0]->getAiMode(), 1) << "it starts with its move script";
    EXPECT_EQ(core.getEnemyState(kMap, 82), 1);
    EXPECT_TRUE(traced("field symbol 82 spawn chara 142 kind 0 ai 1"));

    // A full map takes no more.
    info.mapInfoForTest(kMap)->enemyLimit = 1;
    states({{81, 0}});
    EXPECT_FALSE(core.spawnRandomEnemySymbol());
    EXPECT_EQ(core.getEnemyCount(), 1);
}

}  // namespace
}  // namespace fm_character_core_enemy_test
