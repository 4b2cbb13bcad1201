// The enemy brain: its records, encounter row and scripts, missing records and the script-built
// brain, the start delay, the script chosen by mode, alert and wait byte, the stepping movers,
// the answers from the behaviour, the keyed emotion icons, the mode trace, and the two sample
// scripts on a symbol.
#include "field/script/fm_brain_enemy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "field/hud/fm_advertise_core.h"
#include "field/hud/fm_icon.h"
#include "field/script/fm_brain_enemy_test_support.h"
#include "testing/debug_output.h"

namespace fm_brain_enemy_test {

using namespace fm_brain_enemy_test_support;

constexpr Vector4 kZero{0.0f, 0.0f, 0.0f, 0.0f};

// Height is left out, so the distances below compare ground positions alone.
float horizontalDistance(const Vector4& a, const Vector4& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z));
}

// ---- records, encounter row and scripts

TEST_F(EnemyBrainTest, ASymbolTakesItsRecordsEncounterRowAndScriptsAndStandsAtItsPlacement) {
    // The period is set before any symbol is built, because the constructor draws the encounter
    // row with the period then in force.
    setTimeZone(2);
    struct Case {
        std::int32_t kind;
        bool forced;
    };
    // Kind 5 stands beside 0 and 1 to show that forcing is equality with 1 and not just a kind
    // other than zero.
    for (const Case c : {Case{0, false}, Case{1, true}, Case{5, false}}) {
        SCOPED_TRACE(c.kind);
        EnemyBehaviour b = behaviourOf(kSymbol, kCharaNumber);
        b.kind = c.kind;
        setRecords(placementOf(kSymbol, 12.5f, 0.25f, -7.0f, 30.0f), b);
        // Cleared on each pass, or the second symbol would find {42, 42} and the comparison with a
        // single key would fail.
        battle.keys.clear();
        FMEnemy& e = spawn(kSymbol);
        FMBrainEnemy& brain = brainOf(e);
        // The addresses are compared, not the contents: the brain points at the data's own records
        // and does not own them, so a private copy would fail here.
        EXPECT_EQ(brain.placement, data->getPlacement(kPlacementRow));
        EXPECT_EQ(brain.behaviour, data->getBehaviour(kSymbol));
        // The key of the period in force, 2.
        EXPECT_EQ(battle.keys, std::vector<std::int32_t>{42});
        EXPECT_EQ(brain.getEncounterId(), 421);
        EXPECT_EQ(e.getEncounterKey(), 421);
        EXPECT_EQ(brain.isForceEncount(), c.forced);
        // canInteract is the negation of query13, which this class fixes at false, so a forced
        // encounter can be interacted with as well.
        EXPECT_TRUE(brain.canInteract());
        EXPECT_EQ(brain.getAiMode(), 0);
        // The record's metres times 100: 12.5, 0.25 and -7 become 1250, 25 and -700. The height is
        // scaled here, whereas pickRangePoint hands it on as stored.
        expectNear(e.getPosition(), {1250.0f, 25.0f, -700.0f, 0.0f}, 1e-3f);
        EXPECT_NEAR(e.getBrainRotation().y, 30.0f * kDegrees, 1e-6f);
        expectNear(e.getBrainScale(), {1.5f, 1.5f, 1.5f, 0.0f}, 0.0f);
        // The delay is a random draw, so just its bounds can be checked.
        EXPECT_GE(brain.startDelay, 0.0f);
        EXPECT_LE(brain.startDelay, 2.5f);
    }
    for (const char* name : {"enemy_alert", "enemy_idle", "ai_move", "ai_break_out"}) {
        EXPECT_TRUE(core->isLoaded(name)) << name;
    }
    FMEnemy& last = *symbols.back();
    // The scale is moved away from 1.5 first; otherwise the check would hold even if
    // applyDataScale did nothing.
    brainOf(last).setScaleAtOnce({1.0f, 1.0f, 1.0f, 0.0f});
    brainOf(last).applyDataScale();
    expectNear(last.getBrainScale(), {1.5f, 1.5f, 1.5f, 0.0f}, 0.0f);
    // A new brain of the kind starts in mode 0 where the symbol stands.
    last.setAiMode(2);
    // The symbol is moved off its placement at (1250, -700), so a new brain that placed it again
    // would show in the position below.
    last.setPosition({10.0f, 0.0f, 20.0f, 0.0f});
    ASSERT_TRUE(last.setBrain(kBrainKindEnemy, true));
    EXPECT_EQ(last.getAiMode(), 0);
    expectNear(last.getPosition(), {10.0f, 0.0f, 20.0f, 0.0f}, 0.0f);
    // The brain's own scripts go with the field; the start-up ones stay.
    core->unloadTransientScripts();
    EXPECT_FALSE(core->isLoaded("ai_break_out"));
    EXPECT_TRUE(core->isLoaded("ai_move"));
}

TEST_F(EnemyBrainTest, MissingRecordsGiveRowMinusOneNoScriptsNoPlacingAndNeutralAnswers) {
    struct Case {
        const char* what;
        std::int32_t placementMap;
        std::int32_t behaviourChara;
    };
    // The first two cases spoil one record and leave the other findable, and the brain must still
    // drop both. getPositionToPlayerEscape, for one, tests behaviour but not placement, so half a
    // pair would make it answer with a real point.
    const Case cases[] = {
        {"no placement on the map", kMap + 1, kCharaNumber},
        {"no behaviour of the character", kMap, kCharaNumber + 1},
        {"neither", kMap + 1, kCharaNumber + 1},
    };
    const Vector4 stand{123.0f, 4.0f, 56.0f, 0.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EnemyPlacement p = placementOf(kSymbol, 1.0f, 0.0f, 1.0f, 90.0f);
        p.map = c.placementMap;
        EnemyBehaviour b = behaviourOf(kSymbol, c.behaviourChara);
        // Kind 1 and script names of its own make a leak visible: a behaviour kept by mistake
        // would set the forced flag or load one of these names.
        b.kind = 1;
        b.chaseScript = "enemy_never_alert";
        b.moveScript = "enemy_never_idle";
        setRecords(p, b);
        battle.keys.clear();
        symbols.push_back(std::make_unique<FMEnemy>(kSymbol, kCharaNumber, kCharaNumber));
        FMEnemy& e = *symbols.back();
        characters->enemies.push_back(&e);
        e.setAiMode(0);
        // Set before activate, at a spot away from the placement's (100, 100), so that any placing
        // done from here on shows as a move.
        e.setPosition(stand);
        e.activate(false);
        FMBrainEnemy& brain = brainOf(e);
        EXPECT_EQ(brain.placement, nullptr);
        EXPECT_EQ(brain.behaviour, nullptr);
        EXPECT_EQ(brain.getEncounterId(), -1);
        // The row is -1 because no draw was made at all: the battle data was not even asked for a
        // key.
        EXPECT_TRUE(battle.keys.empty());
        EXPECT_FALSE(brain.isForceEncount());
        EXPECT_FALSE(core->isLoaded("enemy_never_alert"));
        EXPECT_FALSE(core->isLoaded("enemy_never_idle"));
        // resetState stops before its draw without both records, so the default 0 stands and the
        // steps below reach the choice of script on their first frame.
        EXPECT_EQ(brain.startDelay, 0.0f);
        brain.applyDataScale();
        expectNear(e.getPosition(), stand, 0.0f);
        expectNear(e.getBrainScale(), {1.0f, 1.0f, 1.0f, 0.0f}, 0.0f);

        const Vector4 ahead{stand.x, 0.0f, stand.z + 100.0f, 0.0f};
        EXPECT_EQ(brain.getWaitTime(), 0.0f);
        EXPECT_EQ(brain.getMoveSpeed(), 0.0f);
        // isRangeIn relies on isMaxRangeIn to refuse first: right after that call it reads
        // behaviour->sight with no null test of its own.
        EXPECT_FALSE(brain.isRangeIn(ahead));
        EXPECT_FALSE(brain.isMaxRangeIn(ahead));
        // getPositionToPlayerLeave is not among these zero answers, since it needs just the
        // character, and this brain has one.
        expectNear(brain.getRandomRangePosition(), kZero, 0.0f);
        expectNear(brain.getPositionToPlayerEscape(90.0f), kZero, 0.0f);
        expectNear(brain.getPositionToPlayerBehind(), kZero, 0.0f);
        expectNear(brain.getOriginPosition(), kZero, 0.0f);

        // Mode 0 runs nothing, except the waiting script while the field waits.
        printed.clear();
        // With the alert flag up, mode 0 wants the chase script, which has no name without a
        // behaviour, so the frame passes in silence.
        brain.isRange = 1;
        step(e, 0.1f);
        EXPECT_EQ(printed, "");
        // The waiting script does not come from the records, so the wait byte still has something
        // to run.
        brain.halted = 1;
        step(e, 0.1f);
        EXPECT_EQ(printed, "ai_wait ");
    }
}

TEST_F(EnemyBrainTest, AScriptBuiltEnemyAnswersNeutrallyAndPlacesNothing) {
    // Records exist for the symbol, so neutral answers below come from the brain having no
    // character, not from empty tables.
    setRecords(placementOf(kSymbol, 1.0f, 0.0f, 1.0f, 0.0f), behaviourOf(kSymbol, kCharaNumber));
    // The advertise core must be alive for the icon checks to mean anything: without one,
    // setEmotionIcon does nothing for a brain with a character either.
    FMAdvertiseCore advertise;
    FMBrainEnemy brain;
    brain.resetState();
    brain.applyDataScale();
    EXPECT_EQ(brain.placement, nullptr);
    EXPECT_EQ(brain.behaviour, nullptr);
    EXPECT_EQ(brain.getEncounterId(), -1);
    EXPECT_EQ(brain.startDelay, 0.0f);
    expectNear(brain.getScaleValue(), {1.0f, 1.0f, 1.0f, 0.0f}, 0.0f);
    expectNear(brain.getRotationValue(), kZero, 0.0f);
    const Vector4 point{100.0f, 0.0f, 100.0f, 0.0f};
    // The widest test there is: 100 m of range, the angle ignored, a point about 1.4 m from the
    // origin. That leaves the missing character as the reason for false.
    EXPECT_FALSE(brain.viewTest(point, 100.0f, 180.0f, true));
    EXPECT_FALSE(brain.isRangeIn(point));
    EXPECT_FALSE(brain.isMaxRangeIn(point));
    EXPECT_EQ(brain.getWaitTime(), 0.0f);
    EXPECT_EQ(brain.getMoveSpeed(), 0.0f);
    // Here getPositionToPlayerLeave is zero too, as there is no character to leave from.
    // pickEscapePoint also gives zero, not the starting point it was handed.
    const Vector4 vectors[] = {brain.getPositionToPlayerBehind(),
                               brain.getPositionToPlayerEscape(90.0f),
                               brain.getPositionToPlayerLeave(3.0f),
                               brain.getRandomRangePosition(),
                               brain.getOriginPosition(),
                               brain.getOriginRotation(),
                               brain.pickRangePoint(),
                               brain.pickEscapePoint(point, 90.0f, 5.0f, 10.0f),
                               brain.pointBehindPlayer()};
    for (const Vector4& v : vectors) expectNear(v, kZero, 0.0f);
    brain.setEmotionIcon(13);
    EXPECT_TRUE(advertise.enemyIcons().empty());
    EXPECT_TRUE(advertise.characterIcons().empty());
    brain.unsetEmotionIcon();
    // The mode does change from 0 to 1, but the trace is written just for a brain with a
    // character.
    brain.setAiMode(1);
    EXPECT_TRUE(traceLines().empty());
    EXPECT_TRUE(brain.update(0.1f));

    // The same through the script class.
    root.writeScript("enemy_made", R"(
local e = SQ.FMEnemy();
local p = SQ.getVector3(100.0, 0.0, 100.0);
local o = e.getRandomRangePosition();
print((e.getMoveSpeed() == 0.0) + " " + (e.getWaitTime() == 0.0) + " " + e.isRangeIn(p) + " " +
      e.isMaxRangeIn(p) + " " + (o.getX() == 0.0 && o.getZ() == 0.0) + " " + e.getCustomParam());
e.setEmotionIcon(EMOTION_ICON_ENEMY_EX);
)");
    ASSERT_EQ(core->loadScript("enemy_made", 0), 0);
    EXPECT_EQ(core->runScript("enemy_made"), 0);
    // In order: speed 0, wait 0, not in range, not in maximum range, a zero ground point, and a
    // custom parameter of 0.
    EXPECT_EQ(printed, "true true false false true 0");
    EXPECT_TRUE(advertise.enemyIcons().empty());
}

TEST_F(EnemyBrainTest, AScriptThatDoesNotLoadIsNamedOnceAndTheSymbolStands) {
    EnemyBehaviour b = behaviourOf(kSymbol, kCharaNumber);
    // The two names take the two ways to fail: one is reported with the loader's code, the other
    // as a missing file.
    b.chaseScript = "enemy_broken";
    b.moveScript = "enemy_absent";
    setRecords(placementOf(kSymbol, 2.0f, 0.0f, 3.0f, 0.0f), b);
    // Capturing starts before the symbol is built, because the constructor is what names the
    // scripts that fail.
    z64test::DebugOutputCapture capture;
    FMEnemy& e = spawn(kSymbol);
    EXPECT_EQ(
        capture.take(),
        "z64: the behaviour script ROOT:Script/enemy_broken.nut could not be loaded (code 1)\n"
        "z64: the behaviour script ROOT:Script/enemy_absent.nut could not be loaded (missing)\n");
    EXPECT_EQ(brainOf(e).getEncounterId(), 411) << "the records are there";
    // A second symbol of the behaviour says nothing more.
    symbols.push_back(std::make_unique<FMEnemy>(kSymbol, kCharaNumber, kCharaNumber));
    EXPECT_EQ(capture.take(), "");

    printed.clear();
    // Without this the ten frames, one second in all, could fall wholly inside a start delay of up
    // to 2.5 s, and the silence would prove nothing.
    brainOf(e).startDelay = 0.0f;
    const Vector4 before = e.getPosition();
    for (int f = 0; f < 10; ++f) {
        // The alert flag alternates so that both names are asked for: the move script on even
        // frames, the chase script on odd ones.
        brainOf(e).isRange = f % 2 != 0;
        e.update(0.1f);
    }
    EXPECT_EQ(printed, "");
    expectNear(e.getPosition(), before, 0.0f);
}

// ---- the frame

TEST_F(EnemyBrainTest, InItsFirstSecondsAStartedMoveAdvancesButNoScriptRuns) {
    setRecords(placementOf(kSymbol, 0.0f, 0.0f, 0.0f, 0.0f), behaviourOf(kSymbol, kCharaNumber));
    FMEnemy& e = spawn(kSymbol);
    FMBrainEnemy& brain = brainOf(e);
    ASSERT_GE(brain.startDelay, 0.0f);
    ASSERT_LE(brain.startDelay, 2.5f);
    brain.startDelay = 2.5f;  // the longest the draw gives
    // 1000 cm at 100 cm/s lasts 10 s, so the walk is still running throughout the 2.5 s delay and
    // adds 12.5 cm in each frame of 0.125 s.
    brain.movePositionXYZ(1000.0f, 0.0f, 0.0f, 100.0f);
    brain.moveRotationY(90.0f, 2.0f);
    brain.moveScale({2.5f, 2.5f, 2.5f, 0.0f}, 2.0f);
    printed.clear();
    // Eighths of a second, so that the delay runs out on the twentieth frame exactly.
    constexpr float kDt = 0.125f;
    for (int f = 1; f <= 20; ++f) {
        e.update(kDt);
        EXPECT_EQ(printed, "") << "frame " << f;
        EXPECT_NEAR(e.getPosition().x, 12.5f * static_cast<float>(f), 1e-3f) << "frame " << f;
        expectNear(brain.moveDelta, {12.5f, 0.0f, 0.0f, 0.0f}, 1e-4f);
    }
    EXPECT_EQ(brain.startDelay, 0.0f);
    // Rotation and scale stepped with it, to their ends after 2 s.
    EXPECT_NEAR(e.getBrainRotation().y, 90.0f * kDegrees, 1e-5f);
    // The 2 s were up on frame 16, so the four frames after it also show that the movers stop at
    // their ends.
    EXPECT_NEAR(e.getBrainScale().x, 2.5f, 1e-5f);
    // The frame that uses up the delay still runs no script; the twenty-first is the first that
    // does.
    e.update(kDt);
    EXPECT_EQ(printed, "idle ");
}

TEST_F(EnemyBrainTest, TheScriptFollowsTheModeTheAlertAndTheWaitByte) {
    setRecords(placementOf(kSymbol, 0.0f, 0.0f, 0.0f, 0.0f), behaviourOf(kSymbol, kCharaNumber));
    FMEnemy& e = spawn(kSymbol);
    FMBrainEnemy& brain = brainOf(e);
    ASSERT_EQ(core->loadScript("ai_break_out", 1), 0);
    struct Case {
        std::int32_t mode;
        bool alert;
        bool halted;
        const char* runs;
    };
    // The wait byte outranks the alert, and both count in mode 0 alone: modes 1 and 2 run the same
    // script whatever they say. A mode outside 0 to 2 runs nothing.
    const Case cases[] = {
        {0, false, false, "idle "},
        {0, true, false, "alert "},
        {0, false, true, "ai_wait "},
        {0, true, true, "ai_wait "},
        {1, false, false, "ai_move "},
        {1, true, true, "ai_move "},
        {2, false, false, "ai_break_out "},
        {2, true, true, "ai_break_out "},
        {3, false, false, ""},
        {-1, true, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.alert << " " << c.halted);
        brain.aiMode = c.mode;
        brain.isRange = c.alert ? 1 : 0;
        brain.halted = c.halted ? 1 : 0;
        brain.startDelay = 0.0f;
        // The move script raises the state with each run and mode 1 ends at state 2. If the state
        // carried over, the second case of mode 1 would reach 2 and fall back to mode 0, failing
        // the check on aiMode.
        brain.state = 0;
        printed.clear();
        step(e, 0.1f);
        EXPECT_EQ(printed, c.runs);
        EXPECT_EQ(brain.aiMode, c.mode) << "one run of the move script leaves state 1";
    }

    // The move script's second run leaves state 2: back to mode 0, traced.
    brain.halted = 0;
    brain.isRange = 0;
    brain.setAiMode(1);
    brain.state = 0;
    // Cleared after setAiMode(1), so the list holds just the change that the brain makes by
    // itself.
    traceLines().clear();
    printed.clear();
    step(e, 0.1f);
    EXPECT_EQ(brain.getAiMode(), 1);
    // The mode falls back in the same frame as the run that leaves state 2, so the next frame
    // already runs the idle script. The state stays at 2: a change of mode does not reset it.
    step(e, 0.1f);
    EXPECT_EQ(brain.state, 2);
    EXPECT_EQ(brain.getAiMode(), 0);
    step(e, 0.1f);
    EXPECT_EQ(printed, "ai_move ai_move idle ");
    EXPECT_EQ(traceLines(), std::vector<std::string>{"field symbol 330 ai 0"});
}

TEST_F(EnemyBrainTest, AMoveAScriptStartsAdvancesFrameByFrame) {
    EnemyBehaviour b = behaviourOf(kSymbol, kCharaNumber);
    b.moveScript = "enemy_walk";
    setRecords(placementOf(kSymbol, 1.0f, 0.0f, 2.0f, 0.0f), b);
    FMEnemy& e = spawn(kSymbol);
    FMBrainEnemy& brain = brainOf(e);
    brain.startDelay = 0.0f;
    e.update(0.1f);  // the script starts the walk
    ASSERT_TRUE(brain.isMovePosition());
    // update steps the movers before it runs the script, so the frame that starts the walk covers
    // no ground. Ten more frames of 10 cm take x from 100 to 200.
    for (int f = 1; f <= 10; ++f) e.update(0.1f);
    EXPECT_NEAR(e.getPosition().x, 200.0f, 1e-3f);
    expectNear(brain.moveDelta, {10.0f, 0.0f, 0.0f, 0.0f}, 1e-4f);
    // Twenty frames finish the remaining 200 cm; the last ten show that the symbol stays at the
    // end.
    for (int f = 0; f < 30; ++f) e.update(0.1f);
    EXPECT_NEAR(e.getPosition().x, 400.0f, 1e-3f);
    EXPECT_NEAR(e.getPosition().z, 200.0f, 1e-3f);
    EXPECT_FALSE(brain.isMovePosition());
}

TEST_F(EnemyBrainTest, ASetAiModeThatChangesTheModeIsTraced) {
    setRecords(placementOf(kSymbol, 0.0f, 0.0f, 0.0f, 0.0f), behaviourOf(kSymbol, kCharaNumber));
    FMEnemy& e = spawn(kSymbol);
    traceLines().clear();
    e.setAiMode(2);
    // Setting the mode already in force adds no line, hence two lines for three calls.
    e.setAiMode(2);
    e.setAiMode(0);
    EXPECT_EQ(traceLines(),
              (std::vector<std::string>{"field symbol 330 ai 2", "field symbol 330 ai 0"}));
    EXPECT_EQ(e.getAiMode(), 0);
}

// ---- answers

TEST_F(EnemyBrainTest, WaitTimeSpeedAndHomeComeFromTheRecords) {
    setRecords(placementOf(kSymbol, 3.0f, 0.5f, -4.0f, -60.0f), behaviourOf(kSymbol, kCharaNumber));
    FMEnemy& e = spawn(kSymbol);
    FMBrainEnemy& brain = brainOf(e);
    // Both start outside the expected band of 2 to 4 s, so the first draw replaces them.
    float lowest = 10.0f;
    float highest = 0.0f;
    // The outer 0.05 s at either end is a fortieth of the 2 s span. If the draws are spread
    // evenly, 500 of them miss one end about three times in a million.
    for (int i = 0; i < 500; ++i) {
        const float t = brain.getWaitTime();
        lowest = std::min(lowest, t);
        highest = std::max(highest, t);
    }
    EXPECT_GE(lowest, 2.0f);
    EXPECT_LT(lowest, 2.05f);
    EXPECT_LE(highest, 4.0001f);
    EXPECT_GT(highest, 3.95f);

    EXPECT_EQ(brain.getMoveSpeed(), 200.0f);
    brain.setIsRange(true);
    EXPECT_EQ(brain.getMoveSpeed(), 500.0f);

    // Still in metres, although the symbol itself stands at (300, 50, -400) cm; a script that
    // walks home has to multiply by 100.
    expectNear(brain.getOriginPosition(), {3.0f, 0.5f, -4.0f, 0.0f}, 0.0f);
    e.setRotation({0.25f, 1.0f, -0.5f, 0.0f});
    // The units are mixed: x and z come back as the rotation was set, while y is the placement's
    // facing in degrees, -60, and not the 1.0 just given.
    expectNear(brain.getOriginRotation(), {0.25f, -60.0f, -0.5f, 0.0f}, 0.0f);
}

TEST_F(EnemyBrainTest, LeavingAndBehindLieOnTheLineThroughThePlayer) {
    setRecords(placementOf(kSymbol, 0.0f, 0.0f, 0.0f, 0.0f), behaviourOf(kSymbol, kCharaNumber));
    FMEnemy& e = spawn(kSymbol);
    FMBrainEnemy& brain = brainOf(e);
    e.setPosition({100.0f, 0.0f, 0.0f, 0.0f});
    // From player to symbol is (300, 0, -400), 500 long, so 200 cm further on adds (120, 0, -160)
    // to (100, 0, 0).
    player->setPosition({-200.0f, 0.0f, 400.0f, 0.0f});
    // Two metres from the symbol, away from the player: along (3, 0, -4) / 5.
    expectNear(brain.getPositionToPlayerLeave(2.0f), {220.0f, 0.0f, -160.0f, 0.0f}, 1e-3f);
    for (int i = 0; i < 100; ++i) {
        const Vector4 behind = brain.getPositionToPlayerBehind();
        // Beyond the player on the line from the symbol, 1 to 3 m.
        const float beyond = horizontalDistance(behind, player->getPosition());
        EXPECT_GE(beyond, 100.0f - 1e-3f);
        EXPECT_LE(beyond, 300.0f + 0.02f);
        // This sum holds just for a point on the line and on the far side of the player; one short
        // of the player would give 500 less the distance.
        EXPECT_NEAR(horizontalDistance(behind, e.getPosition()), 500.0f + beyond, 1e-2f);
    }
    // On the player the line has no direction: the point stays where it is.
    e.setPosition(player->getPosition());
    // unitToward returns zero for coinciding points instead of dividing by a zero length, so the 2
    // m add nothing.
    expectNear(brain.getPositionToPlayerLeave(2.0f), player->getPosition(), 0.0f);
}

// ---- emotion icons and the script class

TEST_F(EnemyBrainTest, EmotionIconsAreKeyedBySymbolAndScriptsReachTheEnemyAnswers) {
    setRecords(placementOf(kSymbol, 2.0f, 0.0f, 1.0f, 0.0f), behaviourOf(kSymbol, kCharaNumber));
    FMEnemy& e = spawn(kSymbol);
    FMBrainEnemy& brain = brainOf(e);
    brain.setEmotionIcon(13);  // no advertise core: nothing
    FMAdvertiseCore advertise;
    root.writeScript("enemy_probe", R"(
local c = SQ.getActiveChara();
local o = c.getOriginPosition();
local home = SQ.getVector3(o.getX() * 100.0, o.getY() * 100.0, o.getZ() * 100.0);
print((c.getMoveSpeed() == 200.0) + " " + (c.getWaitTime() >= 2.0) + " " + c.isMaxRangeIn(home) +
      " " + c.isRangeIn(home) + " " + (o.getX() == 2.0));
c.setEmotionIcon(EMOTION_ICON_ENEMY_EX);
)");
    ASSERT_EQ(core->loadScript("enemy_probe", 0), 0);
    printed.clear();
    // The script is run outside update here, so the flag is raised by hand while it asks for the
    // active character.
    e.updating = 1;
    EXPECT_EQ(core->runScript("enemy_probe"), 0);
    e.updating = 0;
    // The symbol stands exactly at home, which is inside the leash but not in range: viewTest
    // answers false at distance 0.
    EXPECT_EQ(printed, "true true true false true");
    ASSERT_EQ(advertise.enemyIcons().count(kSymbol), 1u);
    const FMAdvertiseCore::EmotionIcon& icon = advertise.enemyIcons().at(kSymbol);
    EXPECT_EQ(icon.type, 13);
    ASSERT_NE(icon.icon, nullptr);
    EXPECT_EQ(icon.icon->owner(), &e);
    EXPECT_TRUE(advertise.characterIcons().empty()) << "nothing under the character number";
    brain.unsetEmotionIcon();
    EXPECT_TRUE(advertise.enemyIcons().empty());
}

// ---- the sample scripts

class SampleEnemyScriptTest : public EnemyBrainTest {
protected:
    void SetUp() override {
        EnemyBrainTest::SetUp();
        // A fatal failure in the base's SetUp ends that function alone, so without this return the
        // loop would go on with a half-built fixture.
        if (HasFatalFailure()) return;
        for (const char* name : {"ai_wait_fish", "ai_break_out"}) {
            copyScript("sample-data/Script", name);
            ASSERT_EQ(core->loadScript(name, 0), 0) << name << ": " << printed;
        }
    }
};

TEST_F(SampleEnemyScriptTest, TheWandererTurnsOnThePlayerAndTheLeaverWalksOff) {
    EnemyBehaviour b = behaviourOf(kSymbol, kCharaNumber);
    // One script serves both as chase and as move script, so a change of the alert flag does not
    // switch scripts and the sample handles both situations itself.
    b.chaseScript = "ai_wait_fish";
    b.moveScript = "ai_wait_fish";
    b.idle = 1.0f;
    b.roamRadius = 3.0f;
    b.leashRadius = 12.0f;
    b.sight = 6.0f;
    // isRangeIn halves this, giving 60 degrees to either side. The player placed 40 degrees off
    // and 300 cm away below is therefore inside both the angle and the 6 m sight.
    b.viewAngle = 120.0f;
    setRecords(placementOf(kSymbol, 5.0f, 0.0f, 5.0f, 0.0f), b);
    FMAdvertiseCore advertise;
    FMEnemy& e = spawn(kSymbol);
    FMBrainEnemy& brain = brainOf(e);
    const Vector4 home{500.0f, 0.0f, 500.0f, 0.0f};
    constexpr float kDt = 1.0f / 30.0f;
    printed.clear();

    // Alone: it wanders within its ground and shows no icon.
    float farthest = 0.0f;
    // Ten seconds, which leaves at least 7.5 s of wandering after the longest start delay.
    for (int f = 0; f < 300; ++f) {
        e.update(kDt);
        farthest = std::max(farthest, horizontalDistance(e.getPosition(), home));
    }
    EXPECT_GT(farthest, 50.0f);
    // The ground is a square, not a circle: x and z may each be 300 cm off, so a corner lies about
    // 424 cm from home.
    EXPECT_LE(farthest, 300.0f * std::sqrt(2.0f) + 1.0f);
    EXPECT_TRUE(advertise.enemyIcons().empty());
    EXPECT_FALSE(brain.getIsRange());

    // The player three metres off, 40 degrees from its facing: the icon, and it turns and runs.
    const float facing = e.getBrainRotation().y;
    const Vector4 at = e.getPosition();
    const float toward = facing + 40.0f * kDegrees;
    player->setPosition(
        {at.x + std::sin(toward) * 300.0f, 0.0f, at.z + std::cos(toward) * 300.0f, 0.0f});
    e.update(kDt);
    ASSERT_EQ(advertise.enemyIcons().count(kSymbol), 1u);
    EXPECT_EQ(advertise.enemyIcons().at(kSymbol).type, 13);
    EXPECT_TRUE(brain.getIsRange());
    for (int f = 0; f < 10; ++f) e.update(kDt);
    // Ten frames are a third of a second: running at 500 cm/s covers about 167 cm, walking at 200
    // about 67. More than 100 cm gained therefore means that it ran.
    EXPECT_LT(horizontalDistance(e.getPosition(), player->getPosition()), 300.0f - 100.0f);
    // The remainder folds the difference into half a turn either way, so angles a whole turn apart
    // count as equal.
    EXPECT_NEAR(std::remainder(e.getBrainRotation().y - toward, 6.2831855f), 0.0f, 0.05f);
    EXPECT_EQ(advertise.enemyIcons().count(kSymbol), 1u);

    // The player gone: the icon goes and it walks home.
    player->setPosition({50000.0f, 0.0f, 50000.0f, 0.0f});
    e.update(kDt);
    EXPECT_TRUE(advertise.enemyIcons().empty());
    EXPECT_FALSE(brain.getIsRange());
    ASSERT_TRUE(brain.isMovePosition());
    // The target of the move is read instead of waiting for the arrival; it is home itself, not
    // another random point of the ground.
    const Vector4 heading = brain.positionMover->getMoveData()->getEnd();
    EXPECT_NEAR(heading.x, home.x, 1e-3f);
    EXPECT_NEAR(heading.z, home.z, 1e-3f);

    // Leaving: two metres away from the player, then it stands.
    player->setPosition({e.getPosition().x, 0.0f, e.getPosition().z - 100.0f, 0.0f});
    brain.setAiMode(2);
    // The other script may have left any state behind and setAiMode does not clear it, so the
    // leaving script is given state 0 to begin from.
    brain.setState(0);
    const Vector4 start = e.getPosition();
    for (int f = 0; f < 90; ++f) e.update(kDt);
    EXPECT_EQ(brain.getState(), 2);
    EXPECT_NEAR(e.getPosition().z - start.z, 200.0f, 1.0f);
    EXPECT_NEAR(e.getPosition().x, start.x, 1.0f);
    const Vector4 standing = e.getPosition();
    // The mode is still 2 and the script goes on running, but at state 2 it must not start a
    // second walk.
    for (int f = 0; f < 10; ++f) e.update(kDt);
    expectNear(e.getPosition(), standing, 0.0f);

    EXPECT_EQ(printed, "") << "no script error";
    e.updating = 1;
    // Run directly, because update does not hand on a script's result; 0 here shows that it also
    // runs without error once it has finished.
    EXPECT_EQ(core->runScript("ai_break_out"), 0);
    brain.setAiMode(0);
    EXPECT_EQ(core->runScript("ai_wait_fish"), 0);
    e.updating = 0;
}

}  // namespace fm_brain_enemy_test
