// The running battle's events: busy by the runner's count and the scripted word, idle without a
// battle; a scripted battle's end hands its result on as the last battle outcome.
#include "battle/modes/event_battle_mode.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "app/framework/battle_return.h"
#include "app/modes/core/object_heap.h"
#include "app/modes/game_mode_manager.h"
#include "battle/btl_globals.h"
#include "battle/modes/game_mode_battle.h"
#include "event/script/event.h"
#include "event/script/event_runner.h"
#include "save/state/battle_outcome.h"
#include "testing/engine_heaps.h"

namespace event_battle_mode_test {
namespace {

// Checks when a battle's events count as busy and what a battle's end leaves in the last battle
// outcome. The battle is created directly on a manager, without being pushed as a mode, and no
// frames are run, so pushed events stay on the runner. Both result values live outside the fixture
// and are set to -1 around each test, which makes an untouched value easy to recognise.
class EventBattleModeTest : public ::testing::Test {
protected:
    void SetUp() override {
        scriptedBattleResult = -1;
        setLastBattleOutcome(-1);
    }
    void TearDown() override {
        // The battle must end before the values below are reset, because ending a scripted battle
        // writes the outcome and the scripted result.
        endBattle();
        resetBattleStateBlock();
        resetScriptedBattleGlobals();
        scriptedBattleResult = -1;
        setLastBattleOutcome(-1);
    }

    // The result record may be null, which gives a battle without one.
    GameModeBattle* startBattle(BtlReturn* result) {
        battle = vantor::newObject<GameModeBattle>(&manager, nullptr, result);
        return battle;
    }
    void endBattle() {
        if (battle != nullptr) vantor::deleteObject(battle);
        // Clearing the pointer lets endBattle be called again, as TearDown does after tests that
        // already ended their battle.
        battle = nullptr;
    }
    // An event built in code that waits, on the manager's runner.
    void pushEvent() {
        EventRunner& runner = *manager.getEventRunner();
        auto* event = vantor::newObject<Event>(EventStartParam{}, &runner);
        const std::int32_t words[] = {0x70000001, 100000, 0x7F000000};
        event->addSequence(0, words);
        event->findSequence(0);
        ASSERT_TRUE(runner.pushEvent(event, 0));
    }

    // Declared first, so the heaps exist before the manager and outlive it.
    z64test::ScopedEngineHeaps heaps;
    GameModeManager manager;
    BtlReturn result;
    GameModeBattle* battle = nullptr;
};

TEST_F(EventBattleModeTest, BusyWhileTheBattlesEventsRun) {
    // Without a battle the manager's events do not count.
    pushEvent();
    EXPECT_FALSE(isBattleEventBusy());
    ASSERT_NE(startBattle(&result), nullptr);

    // The rows are in order of rising event count, because the loop below only adds events. Only
    // the value 1 sets one event aside: with one event, word 2 is busy just like word 0.
    const struct Case {
        std::size_t events;
        std::int32_t scripted;  // battleScriptVars word 8
        bool busy;
    } cases[] = {
        {1, 0, true}, {1, 1, false}, {1, 2, true}, {2, 0, true}, {2, 1, true}, {3, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.events << " events, word 8 " << c.scripted);
        while (manager.getEventRunner()->eventCount() < c.events) pushEvent();
        battleScriptVars[kBattleWordScripted] = c.scripted;
        EXPECT_EQ(isBattleEventBusy(), c.busy);
    }
    endBattle();
    EXPECT_FALSE(isBattleEventBusy());
}

// With no events the count of 0 exceeds neither idle count, 0 or 1.
TEST_F(EventBattleModeTest, NoEventsNoBusyBattle) {
    ASSERT_NE(startBattle(&result), nullptr);
    for (const std::int32_t scripted : {0, 1}) {
        battleScriptVars[kBattleWordScripted] = scripted;
        EXPECT_FALSE(isBattleEventBusy()) << scripted;
    }
}

TEST_F(EventBattleModeTest, AScriptedBattlesEndSetsTheLastBattleOutcome) {
    // An outcome of -1 means nothing was handed on. That needs both the scripted word at 1 and a
    // result record; the last two rows each lack one of them.
    const struct Case {
        const char* name;
        bool withRecord;
        std::int32_t scripted;
        std::int32_t code;
        std::int32_t outcome;  // the last battle outcome and the scripted result after it
    } cases[] = {
        {"a scripted defeat", true, 1, BtlReturn::kDefeat, BtlReturn::kDefeat},
        {"a scripted victory", true, 1, BtlReturn::kVictory, BtlReturn::kVictory},
        {"a scripted escape", true, 1, BtlReturn::kDraw, BtlReturn::kDraw},
        {"a battle of the field", true, 0, BtlReturn::kDefeat, -1},
        {"a scripted battle without a record", false, 1, BtlReturn::kDefeat, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset for each row, or the outcome of the row before could be taken for this one's.
        scriptedBattleResult = -1;
        setLastBattleOutcome(-1);
        ASSERT_NE(startBattle(c.withRecord ? &result : nullptr), nullptr);
        battleScriptVars[kBattleWordScripted] = c.scripted;
        result.result = c.code;
        // The outcome is handed on while the battle is being deleted, so the checks can only
        // follow this call.
        endBattle();
        EXPECT_EQ(getLastBattleOutcome(), c.outcome);
        EXPECT_EQ(scriptedBattleResult, c.outcome);
    }
}

}  // namespace
}  // namespace event_battle_mode_test
