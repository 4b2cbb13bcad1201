// The enemy symbols' life on the map: spawning, leaving after a change of period or weather, the
// removal of faded symbols, the repopulation and spawn timers, removal, waiting and the per-map
// states.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "event/chara/chara.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_character_core_enemy_test_support.h"
#include "field/chara/fm_enemy.h"
#include "field/element/fm_element_core.h"
#include "field/script/fm_brain.h"
#include "field/world/field_time.h"
#include "testing/expect_vector4.h"

namespace fm_character_core_enemy_test {
namespace {

using Ids = std::vector<std::int32_t>;

// Two fixed symbols on the map: 91 only in dry weather, 92 in any.
class EnemyLeaveTest : public EnemySymbolsTest {
protected:
    void SetUp() override {
        EnemySymbolsTest::SetUp();
        // The id comes second and the kind last: 91 gets kind 1 and 92 gets kind 2, as the spawn
        // trace shows.
        symbol(0, 91, 100, 1);
        symbol(1, 92, 100, 2);
        EnemyPlacement dry = placementAt(0);
        dry.weatherNot = kRainBit;
        placement(0, dry);
        // Spawning draws on the candidate list, so that list has to be built first, after the
        // placements are final.
        core.buildEnemyCandidates(kMap);
        core.spawnEnemyCandidates(true);
        ASSERT_EQ(symbolIds(), (Ids{91, 92}));
        // Shown already.
        for (FMEnemy* e : core.enemies) {
            e->activate(true);
            // Any state other than 0 would do: a symbol that leaves has its brain put back to 0,
            // and the 5 shows which symbols were left alone.
            e->brain->setState(5);
        }
    }
    FMEnemy* symbolOf(std::int32_t id) { return core.findEnemyBySymbolId(id); }
};

TEST_F(EnemyLeaveTest, SpawningRefusesAPresentIdAndRecordsThePresentState) {
    // Spawning writes state 1, present, for the symbol. The other values met here are 0 for one
    // that left, 2 for a defeated one and -1 for no record.
    EXPECT_EQ(core.getEnemyState(kMap, 91), 1);
    EXPECT_EQ(core.getEnemyState(kMap, 92), 1);
    EXPECT_TRUE(traced("field symbol 91 spawn chara 151 kind 1 ai 0"));
    EXPECT_TRUE(traced("field symbol 92 spawn chara 152 kind 2 ai 0"));
    EXPECT_EQ(symbolOf(91)->charaId, 151);
    EXPECT_EQ(symbolOf(91)->getModelChara(), 151);
    EXPECT_EQ(symbolOf(91)->getKind(), 1);
    // Symbol 91 is on the map already, so the call is refused and the count stays at 2, whatever
    // character is asked for.
    EXPECT_FALSE(core.spawnEnemySymbol(91, 1, 1, 0, 0));
    EXPECT_EQ(core.getEnemyCount(), 2);

    // Defeated symbols come back only when asked to.
    core.removeAllEnemySymbols();
    // Removing all symbols keeps their states, so 91 is marked as defeated by hand. With false it
    // is passed over; with true it comes back behind 92, which is already there and is not spawned
    // twice.
    states({{91, 2}});
    core.spawnEnemyCandidates(false);
    EXPECT_EQ(symbolIds(), (Ids{92}));
    core.spawnEnemyCandidates(true);
    EXPECT_EQ(symbolIds(), (Ids{92, 91}));
}

TEST_F(EnemyLeaveTest, ASymbolSpawnedInPlayIsShownByItsFirstFrameFadingInFromGrey) {
    core.removeAllEnemySymbols();
    ASSERT_TRUE(core.spawnEnemySymbol(92, 152, 152, 2, 0));
    FMEnemy* symbol = symbolOf(92);
    EXPECT_EQ(symbol->activated, 0);
    // A step of 0 shows the symbol without moving its fade on, so the colour is still the starting
    // grey 0.3 with full alpha.
    core.update(0.0f);
    EXPECT_EQ(symbol->activated, 1);
    ASSERT_NE(symbol->chara, nullptr);
    EXPECT_TRUE(symbol->chara->colorCurve.isRunning());
    Z64_EXPECT_VEC4_NEAR(symbol->getColor(), 0.3f, 0.3f, 0.3f, 1.0f, 1e-6f);

    // During an event with an id a new symbol is shown at once and stays unfaded.
    core.removeAllEnemySymbols();
    // With event 4 running, the spawn itself activates the symbol. No colour curve is started, and
    // it is plain white from the first frame.
    link.start(4);
    ASSERT_TRUE(core.spawnEnemySymbol(92, 152, 152, 2, 0));
    symbol = symbolOf(92);
    EXPECT_EQ(symbol->activated, 1);
    core.update(0.1f);
    EXPECT_FALSE(symbol->chara->colorCurve.isRunning());
    Z64_EXPECT_VEC4_NEAR(symbol->getColor(), 1.0f, 1.0f, 1.0f, 1.0f, 1e-6f);
}

TEST_F(EnemyLeaveTest, AWeatherTurningOnANeverBitMakesItsSymbolLeaveInThePeriodsColour) {
    environment.setSkyImmediate(kSkyRain);
    // With false, only symbols whose placement no longer fits have to leave. Rain is ruled out in
    // the placement of 91, while 92 has no such condition.
    core.refreshEnemySymbols(false);
    FMEnemy* leaving = symbolOf(91);
    FMEnemy* staying = symbolOf(92);
    EXPECT_EQ(leaving->getAiMode(), 2);
    EXPECT_EQ(leaving->brain->getState(), 0);
    Z64_EXPECT_VEC4_NEAR(leaving->getColor(), 0.0f, 0.0f, 1.0f, 1.0f, 1e-6f);
    const auto& curve = leaving->chara->colorCurve;
    EXPECT_TRUE(curve.isRunning());
    Z64_EXPECT_VEC4_NEAR(curve.startValue(), 0.0f, 0.0f, 1.0f, 1.0f, 1e-6f);
    // The curve keeps the blue and takes only the alpha from 1 to 0; the alpha is what the removal
    // waits for.
    Z64_EXPECT_VEC4_NEAR(curve.endValue(), 0.0f, 0.0f, 1.0f, 0.0f, 1e-6f);
    EXPECT_EQ(staying->getAiMode(), 0);
    EXPECT_EQ(staying->brain->getState(), 5);
    EXPECT_EQ(core.repopulatePending, 1);
    EXPECT_TRUE(traced("field symbol 91 leaves"));

    // It fades over 3 s: at 1.6 s it is still there, and the repopulation waits for it.
    core.update(1.6f);
    ASSERT_EQ(symbolIds(), (Ids{91, 92}));
    EXPECT_NEAR(leaving->getColor().w, 1.0f - 1.6f / 3.0f, 1e-4f);
    EXPECT_FALSE(traced("field symbol 91 removed state 0"));
    core.calls.clear();
    // 1.6 + 1.6 = 3.2 s, past the 3 s of the fade. The symbol goes in this frame, but it was still
    // there when the repopulation was considered, so that follows one update later.
    core.update(1.6f);
    EXPECT_EQ(symbolIds(), (Ids{92})) << "removed at alpha 0";
    EXPECT_EQ(core.getEnemyState(kMap, 91), 0);
    EXPECT_TRUE(traced("field symbol 91 removed state 0"));
    EXPECT_FALSE(core.calls.has("buildEnemyCandidates 20")) << "it left in this frame";
    EXPECT_EQ(core.repopulatePending, 1);
    core.update(0.1f);
    EXPECT_TRUE(core.calls.has("buildEnemyCandidates 20"));
    EXPECT_TRUE(core.calls.has("spawnEnemyCandidates 1"));
    EXPECT_EQ(core.repopulatePending, 0);
    EXPECT_EQ(core.repopulateTimer, 0.0f);
    // Its state 0 would let 91 return; the weather condition is what stops it.
    EXPECT_EQ(symbolIds(), (Ids{92})) << "the rain keeps it away";
}

TEST_F(EnemyLeaveTest, AllLeaveThatHaveAPlacementForThePreviousPeriod) {
    // Symbol 93 has no placement, so there is nothing to compare for the previous period, and it
    // stays even when all are told to leave.
    ASSERT_TRUE(core.spawnEnemySymbol(93, 153, 153, 0, 0));  // placed nowhere
    // Into the evening: the colour of period 2.
    period(1, 2);
    core.refreshEnemySymbols(true);
    EXPECT_EQ(symbolOf(91)->getAiMode(), 2);
    EXPECT_EQ(symbolOf(92)->getAiMode(), 2);
    Z64_EXPECT_VEC4_NEAR(symbolOf(92)->getColor(), 1.0f, 0.64f, 0.0f, 1.0f, 1e-6f);
    EXPECT_EQ(symbolOf(93)->getAiMode(), 0);
    EXPECT_EQ(core.repopulatePending, 0) << "no repopulation after all left";

    // A change of period to a placement showing another symbol makes the old one leave.
    core.removeAllEnemySymbols();
    core.spawnEnemyCandidates(true);
    EnemyPlacement night = placementAt(1);
    // Entry 3 belongs to period 3, so the step from period 2 to 3 changes the symbol of this
    // placement from 92 to 94. The placement of 91 names the same symbol in both periods.
    night.behaviour[3] = 94;
    placement(1, night);
    period(2, 3);
    core.refreshEnemySymbols(false);
    EXPECT_EQ(symbolOf(91)->getAiMode(), 0);
    EXPECT_EQ(symbolOf(92)->getAiMode(), 2);
    Z64_EXPECT_VEC4_NEAR(symbolOf(92)->getColor(), 0.0f, 0.0f, 0.0f, 1.0f, 1e-6f);
}

TEST_F(EnemyLeaveTest, ALeavingSymbolWithColourLeftHoldsTheRepopulation) {
    FMEnemy* leaving = symbolOf(91);
    leaving->setAiMode(2);
    // Set by hand without a colour curve, so the alpha stays at 0.5 over the updates and the
    // symbol neither fades on nor goes away.
    leaving->setColor({1.0f, 1.0f, 1.0f, 0.5f});
    core.repopulatePending = 1;
    core.repopulateTimer = 2.9f;
    core.calls.clear();
    // The timer itself runs on, 2.9 + 0.2 = 3.1, but the repopulation does not start while a
    // leaving symbol still has colour.
    core.update(0.2f);
    EXPECT_FLOAT_EQ(core.repopulateTimer, 3.1f);
    EXPECT_EQ(core.getEnemyCount(), 2);
    EXPECT_FALSE(core.calls.has("buildEnemyCandidates 20"));

    // No timer runs while an event runs.
    link.start(-1);
    core.update(1.0f);
    EXPECT_FLOAT_EQ(core.repopulateTimer, 3.1f);
    link.running = false;

    leaving->setColor({1.0f, 1.0f, 1.0f, 0.0f});
    // The removal takes this update and the repopulation the next one, the same two steps as after
    // a real fade.
    core.update(0.1f);
    EXPECT_EQ(core.getEnemyCount(), 1);
    EXPECT_FALSE(core.calls.has("buildEnemyCandidates 20"));
    core.update(0.1f);
    EXPECT_TRUE(core.calls.has("buildEnemyCandidates 20"));
    // The state 0 it left with lets it come back.
    EXPECT_EQ(symbolIds(), (Ids{92, 91}));
}

TEST_F(EnemyLeaveTest, OneSymbolComesOutASecondAfterAGathering) {
    symbol(2, 95, 99, 0);
    states({{95, 0}});
    // The pending flag starts the timer: 0.6 s is too early, and 1.2 s is past the one second.
    core.spawnPending = 1;
    core.update(0.6f);
    EXPECT_EQ(core.getEnemyCount(), 2);
    // The spawn draws random numbers, so the generator is seeded just before the update that uses
    // them.
    seedForDraws({{0, 98}});
    core.update(0.6f);
    EXPECT_EQ(symbolIds(), (Ids{91, 92, 95}));
    // A symbol that comes out this way gets AI mode 1, while those spawned from the candidates in
    // SetUp have 0.
    EXPECT_EQ(symbolOf(95)->getAiMode(), 1);
    EXPECT_EQ(core.spawnPending, 0);
    EXPECT_EQ(core.spawnTimer, 0.0f);
}

TEST(EnemySpawningReset, PreparingAMapStopsTheTimersAndEmptiesTheCandidates) {
    FMElementCore elements;
    FMCharacterCore& core = *elements.characterCore();
    const EnemyBehaviour behaviour{};
    // The list holds pointers, not copies. The prepare call below drops this one while the local
    // it points to still exists.
    core.enemyCandidates.push_back(&behaviour);
    core.spawnPending = core.repopulatePending = 1;
    core.spawnTimer = 0.5f;
    core.repopulateTimer = 2.0f;
    elements.prepare();
    EXPECT_EQ(core.spawnPending, 0);
    EXPECT_EQ(core.repopulatePending, 0);
    EXPECT_EQ(core.spawnTimer, 0.0f);
    EXPECT_EQ(core.repopulateTimer, 0.0f);
    EXPECT_TRUE(core.enemyCandidates.empty());
}

TEST_F(EnemyLeaveTest, RemovalsWritingTheirStateOrKeepingTheStates) {
    // The second argument is the state to record. The second call finds no such symbol and returns
    // false.
    EXPECT_TRUE(core.removeEnemySymbol(91, 2));
    EXPECT_FALSE(core.removeEnemySymbol(91, 2));
    EXPECT_EQ(core.getEnemyState(kMap, 91), 2);
    EXPECT_TRUE(traced("field symbol 91 removed state 2"));

    // The item that clears the field keeps kinds other than 0 and characters 421 to 430.
    struct Spawn {
        std::int32_t id, chara, kind;
    };
    // 420 and 431 lie just outside the kept range, 421 and 430 are its two ends. Character 100 is
    // outside too but has kind 3, which keeps it, just as kind 2 keeps 92.
    for (const Spawn& s : {Spawn{101, 420, 0}, Spawn{102, 421, 0}, Spawn{103, 430, 0},
                           Spawn{104, 431, 0}, Spawn{105, 100, 3}})
        ASSERT_TRUE(core.spawnEnemySymbol(s.id, s.chara, s.chara, s.kind, 0));
    EXPECT_TRUE(core.removeOrdinaryEnemySymbols());
    EXPECT_EQ(symbolIds(), (Ids{92, 102, 103, 105}));
    EXPECT_EQ(core.getEnemyState(kMap, 101), 1) << "states stay";

    EXPECT_TRUE(core.removeAllEnemySymbols());
    EXPECT_EQ(core.getEnemyCount(), 0);
    EXPECT_EQ(core.getEnemyState(kMap, 92), 1);
    // Unlike the removal above, the reset empties the states too, so 92 reads -1, no record,
    // instead of 1.
    EXPECT_TRUE(core.resetEnemySymbols());
    EXPECT_EQ(core.getEnemyState(kMap, 92), -1);
    EXPECT_TRUE(core.enemyStates.empty());
}

TEST_F(EnemyLeaveTest, WaitingRaisesAndLowersEveryBrainsWaitByte) {
    core.setEnemiesWaiting(true);
    for (const FMEnemy* e : core.enemies) EXPECT_EQ(e->brain->halted, 1);
    EXPECT_TRUE(core.enemiesWaiting());
    core.setEnemiesWaiting(false);
    for (const FMEnemy* e : core.enemies) EXPECT_EQ(e->brain->halted, 0);
    EXPECT_EQ(core.calls.countOf("setEnemiesWaiting 1"), 1u);
}

TEST_F(EnemyLeaveTest, ABattleSuspendsAndResumesEverySymbol) {
    // Each symbol is caught in the middle of a fade. Suspending has to settle it, with no fade
    // state and the alpha back at 1, so that none is left half faded.
    for (FMEnemy* e : core.enemies) {
        e->fadeState = 3;
        e->alphaMove = UtilMove<float>{1.0f, 0.0f, 0.2f, 0.1f};
    }
    core.suspendCharacters();
    for (const FMEnemy* e : core.enemies) {
        EXPECT_EQ(e->fadeState, 0);
        EXPECT_EQ(e->alphaMove.current, 1.0f);
    }
    core.resumeCharacters();
    for (const FMEnemy* e : core.enemies) EXPECT_EQ(e->chara->charaId, e->charaId);
    EXPECT_TRUE(core.calls.has("suspendCharacters"));
    EXPECT_TRUE(core.calls.has("resumeCharacters"));
}

TEST_F(EnemyLeaveTest, TheClocksRefreshReachesTheSymbolsOutsideTownsAndSpecialMaps) {
    // The counter checked at the end is global, so it starts from a reset and is reset again
    // afterwards.
    resetFieldTimeState();
    environment.setSkyImmediate(kSkyRain);
    // In town the call is counted but does not reach the symbols, so 91 stays despite the rain.
    // The second call, with another map kind, does reach them, and the counter stands at 2.
    setCurrentFieldMap(kMap, 19);
    refreshEnemySymbols();
    EXPECT_EQ(symbolOf(91)->getAiMode(), 0);
    setCurrentFieldMap(kMap, 3);
    refreshEnemySymbols();
    EXPECT_EQ(symbolOf(91)->getAiMode(), 2);
    EXPECT_EQ(fieldTimeState().enemySymbolRefreshes, 2);
    resetFieldTimeState();
}

// ---- per-map states ----------------------------------------------------------------------------

TEST_F(EnemySymbolsTest, StatesAreWrittenOnlyWithAnEntryAndEmptiedForAnotherMap) {
    EXPECT_EQ(core.getEnemyState(kMap, 7), -1);
    core.setEnemyState(kMap, 7, 2);
    EXPECT_EQ(core.getEnemyState(kMap, 7), -1) << "no entry yet";
    EXPECT_FALSE(core.isMapCleared(kMap));
    // Building the candidates creates the entry of the map; until then a written state is dropped.
    core.buildEnemyCandidates(kMap);
    EXPECT_FALSE(core.isMapCleared(kMap)) << "nothing recorded";
    core.setEnemyState(kMap, 7, 2);
    // Left (0) and defeated (2) both count as gone, so the map is cleared. A single symbol with
    // state 1 is enough to undo that.
    core.setEnemyState(kMap, 8, 0);
    EXPECT_EQ(core.getEnemyState(kMap, 7), 2);
    EXPECT_TRUE(core.isMapCleared(kMap));
    core.setEnemyState(kMap, 9, 1);
    EXPECT_FALSE(core.isMapCleared(kMap)) << "one is present";

    // The area form: every map of the kind.
    const std::int32_t kind = info.getAreaKind(kMap);
    EXPECT_FALSE(core.isAreaCleared(kind));
    core.setEnemyState(kMap, 9, 2);
    for (std::int32_t map = 0; map < kFieldMapCount; ++map) {
        if (info.getAreaKind(map) != kind || map == kMap) continue;
        EXPECT_FALSE(core.isAreaCleared(kind));
        // Written into the map directly, because setEnemyState does nothing for a map without an
        // entry. The area counts as cleared only once the last map of its kind has a record, so
        // the check before this line fails to clear in every round.
        core.enemyStates[map][1] = 0;
    }
    EXPECT_TRUE(core.isAreaCleared(kind));

    // The twin empties one map; entering another map empties them all.
    core.clearEnemyStates(kMap);
    EXPECT_EQ(core.getEnemyState(kMap, 7), -1);
    core.setEnemyState(kMap, 7, 2);
    EXPECT_EQ(core.getEnemyState(kMap, 7), 2) << "the entry stays";
    core.clearEnemyStates();
    core.buildEnemyCandidates(kMap + 1);
    EXPECT_EQ(core.getEnemyState(kMap, 7), -1);
    // The one entry left is that of the new map, created by the build.
    EXPECT_EQ(core.enemyStates.size(), 1u);
    EXPECT_EQ(core.calls.countOf("clearEnemyStates"), 1u);
}

}  // namespace
}  // namespace fm_character_core_enemy_test
