// The battle's action scripts and presentation on a real battle pushed by a real game-mode
// manager: what a started script runs within the call, the attack and item presentations played
// through, and the lists run at once. A mode beside the battle logs the commands left to it.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/framework/active_object_registry.h"
#include "app/framework/battle_return.h"
#include "app/framework/framework.h"
#include "app/framework/now_loading.h"
#include "app/modes/core/object_heap.h"
#include "app/screens/screen_mode_test_support.h"
#include "battle/btl_action_script.h"
#include "battle/btl_globals.h"
#include "battle/btl_presentation.h"
#include "battle/chara/btl_chara_mgr.h"
#include "battle/damage/btl_damage_mgr.h"
#include "battle/damage/event_exec_btl_chara.h"
#include "battle/damage/encounter.h"
#include "battle/modes/battle_mode_test_support.h"
#include "battle/modes/game_mode_battle.h"
#include "data/items/item_instance.h"
#include "data/party/party_services_test_support.h"
#include "event/chara/chara_registry.h"
#include "event/chara/chara_services.h"
#include "event/script/event_runner.h"
#include "event/script/event_runner_test_support.h"
#include "save/state/event_bridge_services.h"
#include "scene/curve/curve_file.h"
#include "system/files/resource_service.h"
#include "testing/event_script_writer.h"

namespace btl_action_script_modes_test {
namespace {

using runner_test::Lines;
using runner_test::Words;

// Runs action scripts and battle presentations on a battle opened through the game-mode manager,
// and judges them by the lines a logging mode writes. The fixture pushes a requester, lets it ask
// for a battle against one monster, then adds the logging mode to the battle's group. Tests write
// event files made mostly of numbered marker commands, start them and compare the log, which shows
// both what ran and in which order. Battle globals, character registries and the load hook outlive
// a single test, so SetUp prepares them and TearDown clears them again.
constexpr std::int32_t kMember = 1;   // formation slot 0
constexpr std::int32_t kMonster = 5;
constexpr std::int32_t kLogType = GAME_MODE_TYPE_INFO_QUEST;

constexpr std::int32_t marker(std::int32_t n) { return runner_test::marker(n); }
// Builds the exact line the logging mode writes for a command, so expected and logged lines can be
// compared as text.
std::string cmdLine(std::int32_t code) { return "log cmd " + runner_test::hexWord(code); }

using battle_mode_test::QuietIndicator;
using battle_mode_test::Requester;

// Installed as the battle's load wait: it works through every resource channel until the scene is
// ready. The limit of 1000 rounds ends the wait even if the scene never gets there.
void drainLoads(BtlContext& battle) {
    for (int i = 0; i < 1000 && !battle.sceneReady(); ++i) {
        for (int channel = 0; channel < vantor::kResourceChannels; ++channel)
            vantor::drainResourceChannel(channel);
    }
}

// Runs both before and after each test, so that neither an earlier test nor this one passes battle
// state on.
void resetBattleGlobals() {
    resetBattleStateBlock();
    resetScriptedBattleGlobals();
    battleFastForward = false;
    battleNoOpening = false;
    activeObjectRegistry().battleStorage().first.clear();
    activeObjectRegistry().battleStorage().second.clear();
}

// The create hook captures nothing and reaches the fixture's log through this pointer. It must be
// set before the logging mode is created and stay set until the manager is gone.
Lines* g_log = nullptr;

// Member 1 against monster 5, opened into select-turn, with a logging mode in its group.
class BattleScriptsTest : public screens_test::ScreenModeTest {
protected:
    BattleScriptsTest() { framework.setNowLoadingDrawer(indicator); }
    // The destructor's body runs before the members are destroyed, so the framework is still alive
    // when it gives up its drawer.
    ~BattleScriptsTest() override { framework.setNowLoadingDrawer(nullptr); }

    void SetUp() override {
        ScreenModeTest::SetUp();
        if (HasFatalFailure()) return;
        resetBattleGlobals();
        framework.maxFrameTime = GameModeBattle::kFrameTimeLimit;
        vantor::loadCurveDocument(nullptr, 0);
        // The member has to stand in the roster and in formation slot 0; the attack test later
        // finds it as the character of slot 0.
        party.roster.roster[0] = kMember;
        party.roster.formation[0] = kMember;
        for (auto& member : party.members) {
            member.params[73] = 50;
            member.params[0] = 50;
        }
        // The load wait must be in place before open() pushes the battle.
        setBattleLoadWait(&drainLoads);
        g_log = &log;
        // Replaces only the field map and the logging type with test modes. Every other type goes
        // to the manager's own createMode, so the battle is the real one.
        manager->setCreateHook([](GameModeManager& m, const GAMEMODE_CREATE_DATA& data) {
            if (data.type == GAME_MODE_TYPE_INFO_FIELDMAP)
                return static_cast<IGameMode*>(vantor::newObject<Requester>(&m));
            if (data.type == kLogType)
                return static_cast<IGameMode*>(
                    vantor::newObject<runner_test::LogMode>(&m, kLogType, "log", g_log));
            return m.createMode(data);
        });
        manager->requestAdd(0, GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_INFO_FIELDMAP));
        // A request is only queued until it is processed, so the requester can be fetched from the
        // top of the stack only after this call.
        manager->processRequests();
        requester = dynamic_cast<Requester*>(manager->topMode(0));
        ASSERT_NE(requester, nullptr);
        battle = open();
        ASSERT_NE(battle, nullptr);
        // The logging mode joins the group on top, which is the battle's, so it must be added
        // after the battle has opened.
        ASSERT_TRUE(manager->addModeToTopGroup(0, kLogType));
        // Drops whatever was logged while setting up, so each test starts with an empty log.
        log.clear();
    }
    void TearDown() override {
        // The manager goes first, because its modes may still use the log, the load wait and the
        // registries that are taken away below.
        manager.reset();
        g_log = nullptr;
        setBattleLoadWait(nullptr);
        vantor::releaseCurveFile();
        emptyAllCharaRegistries();
        resetBattleGlobals();
        ScreenModeTest::TearDown();
    }

    // Opens a battle against a single monster and runs one frame of it. Returns null when the
    // battle did not become the top mode, which SetUp turns into a failure.
    GameModeBattle* open() {
        Encounter* encounter = Encounter::create(-1);
        EncounterMonster monster;
        monster.monsterId = kMonster;
        encounter->monsterList.push_back(monster);
        GAMEMODE_CREATE_DATA data;
        data.setBattle(encounter, &requester->result, true, true, true);
        // The request goes through the requester, whose own result record was handed to the
        // battle, so the requester must outlive it.
        requester->requestAdd(0, data);
        manager->processRequests();
        auto* opened = dynamic_cast<GameModeBattle*>(manager->topMode(0));
        if (opened != nullptr) runFrame();
        return opened;
    }
    // Writes a script of one sequence below "Event/". The closing ECT_END is added here, so
    // callers leave it out, unlike those who pass a list to runCommandListNow.
    void writeScript(const std::string& path, const Words& commands) {
        z64test::EventScript script;
        z64test::EventScriptSequence sequence;
        sequence.commands = commands;
        sequence.commands.push_back(ECT_END);
        script.sequences.push_back(sequence);
        writeHost("Event/" + path, z64test::eventScriptFile(script));
    }
    // The log's lines of marker commands only.
    Lines markers() const {
        // Leaves out dispatch lines and other commands, so unrelated battle traffic cannot upset a
        // comparison. The filter relies on marker codes starting with 73100 when written in hex.
        Lines lines;
        for (const std::string& line : log)
            if (line.rfind("log cmd 73100", 0) == 0) lines.push_back(line);
        return lines;
    }

    QuietIndicator* indicator = new QuietIndicator();  // the framework's
    vantor::VNFramework framework;
    vantor::testing_support::RecordingPartyServices party;
    // Holds a reference to the party services declared before it, so it is destroyed before them.
    vantor::testing_support::ScopedPartyServices partyScope{party};
    Requester* requester = nullptr;
    GameModeBattle* battle = nullptr;
    Lines log;
};

// The time wait between markers 2 and 3 splits the script: the first two must be logged when the
// call returns, the last two only after further frames.
TEST_F(BattleScriptsTest, AStartedScriptRunsUpToItsFirstWaitWithinTheCall) {
    EventRunner* runner = battle->eventRunner();
    ASSERT_NE(runner, nullptr);
    // The battle has no runner of its own; it uses the manager's.
    ASSERT_EQ(runner, manager->getEventRunner());
    ASSERT_FALSE(runner->isRunning());
    writeScript("skill/steps.ebd",
                {marker(1), marker(2), ECT_MACRO_TIME_WAIT, 100, marker(3), marker(4)});

    ASSERT_TRUE(startActionScript(battle, 0, kMember, 0, 0, "skill/steps.ebd"));
    // Two steps ran in the call; the script waits on the runner.
    EXPECT_EQ(markers(), (Lines{cmdLine(marker(1)), cmdLine(marker(2))}));
    // The waiting script is still held as the runner's one event.
    EXPECT_EQ(runner->eventCount(), 1u);
    // The rest follows in the frames after the wait.
    for (int frame = 0; frame < 300 && runner->isRunning(); ++frame) runFrame();
    EXPECT_FALSE(runner->isRunning());
    // The log was not cleared in between, so this also shows that the first two markers did not
    // run a second time.
    EXPECT_EQ(markers(), (Lines{cmdLine(marker(1)), cmdLine(marker(2)), cmdLine(marker(3)),
                                cmdLine(marker(4))}));
}

// Asks the battle code which scripts it would play, writes each as a single marker and checks that
// the presentation logs them all, in order, before it returns.
TEST_F(BattleScriptsTest, TheAttackAndTheItemUseHavePlayedWhenTheyReturn) {
    BtlCharaMgr& charas = battle->charas();
    ASSERT_NE(charas.target, nullptr);
    // The timeline made the first card's character the actor; the attack is the party member's.
    charas.actor = charas.findBySlot(0);
    ASSERT_NE(charas.actor, nullptr);
    BtlChara& actor = *charas.actor;
    ASSERT_EQ(actor.getKind(), kBtlCharaParty);

    // The attack of one hit: each of its scripts ran through before the call returned.
    const BtlAttackScripts attack = attackScripts(actor.getKind(), actor.kindId, 1, false);
    // With an empty list nothing would be written or expected, and the comparisons below would
    // pass without testing anything.
    ASSERT_FALSE(attack.numbers.empty());
    Lines expected;
    // Each script logs its own number, so the log shows the order in which the files were played.
    for (const std::int32_t number : attack.numbers) {
        writeScript(actionScriptPath(actor.getKind(), attack.row, number, -1, nullptr),
                    {marker(number)});
        expected.push_back(cmdLine(marker(number)));
    }
    EXPECT_EQ(presentAttack(battle, 1, false), attack.numbers);
    EXPECT_EQ(markers(), expected);
    EXPECT_FALSE(battle->eventRunner()->isRunning());
    EXPECT_TRUE(actor.getStateFlag(kBtlFlagAttackPlayed));

    // An item: its common scripts and the closing list, all played within the call.
    log.clear();
    vantor::ItemInstance item;
    item.itemId = 157;
    ASSERT_EQ(charas.target->getKind(), kBtlCharaMonster);
    const std::vector<std::int32_t> common =
        itemUseCommonScripts(item, actor.kindId, false, true, 0);
    ASSERT_EQ(common.size(), 2u);
    expected.clear();
    for (const std::int32_t index : common) {
        // The marker is derived from the script's index, so index 7 would log marker 107.
        writeScript(commonScriptPath(index), {marker(100 + index)});
        expected.push_back(cmdLine(marker(100 + index)));
    }
    // The item flag, as the item command raises it, leaves no row of item 157 out.
    battleStateBlock[24] = 1;
    // Words 24 and 26 start at 1 and 3 so that the checks after the call can see them return to 0
    // and -1.
    battleStateBlock[26] = 3;
    EXPECT_FALSE(presentItemUse(battle, item, 0));
    EXPECT_EQ(markers(), expected);
    EXPECT_FALSE(battle->eventRunner()->isRunning());
    EXPECT_EQ(battleStateBlock[24], 0);
    EXPECT_EQ(battleStateBlock[26], -1);
}

// The last argument chooses the path: false logs the commands as "dispatch", true as "cmd". Either
// way the commands run within the call, in list order, and ECT_END is not logged.
TEST_F(BattleScriptsTest, AListRunAtOnceReachesTheModesThroughEitherPath) {
    runCommandListNow(battle, {marker(5), marker(6), ECT_END}, 0.0f, false);
    EXPECT_EQ(log, (Lines{"log dispatch " + runner_test::hexWord(marker(5)),
                          "log dispatch " + runner_test::hexWord(marker(6))}));
    log.clear();
    runCommandListNow(battle, {marker(7), ECT_END}, 0.0f, true);
    EXPECT_EQ(log, (Lines{cmdLine(marker(7))}));
    EXPECT_FALSE(battle->eventRunner()->isRunning());
}

// A hit marker of the actor (special id 10000) with a share in percent.
Words hitMarker(std::int32_t share) {
    // The third word is the marker's sub, 0 for a hit; the marker wait test uses subs 1 and 2. The
    // last word is the share.
    return {ECT_CHARA_SET_MARKER, BtlCharaMgr::kActorId, 0, 0, 0, share};
}

// Plays scripts made only of hit markers and measures the target's lost HP. Everything the damage
// depends on is set again for each case, because a finished action changes the record, the entries
// and the HP.
TEST_F(BattleScriptsTest, AScriptsHitMarkersDealTheirSharesOfTheAction) {
    BtlCharaMgr& charas = battle->charas();
    ASSERT_NE(charas.actor, nullptr);
    ASSERT_NE(charas.target, nullptr);
    BtlChara& actor = *charas.actor;
    BtlChara& target = *charas.target;
    BtlDamageMgr& damage = *charas.battle()->parts().damage;
    struct Case {
        const char* what;
        std::vector<std::int32_t> shares;
        std::int32_t hitsDeclared;
        std::int32_t hpLost;
        std::int32_t hits;
    };
    // In the first case each of the four hits deals 100 / 4 = 25, so 100 in total and HP falls
    // from 900 to 800. With no hits declared the markers count no hit and the HP stays at 900.
    const Case cases[] = {
        {"four full shares of a four-hit action: four quarters", {100, 100, 100, 100}, 4, 100, 4},
        {"a half share: half the rate on that hit", {100, 50, 100, 100}, 4, 125, 4},
        {"no hits declared: nothing", {100, 100}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The plain attack on the target, one entry of 100 damage.
        BtlHitRecord& record = actor.hitRecord;
        record.actionKind = 0;
        record.actionId = 0;
        record.attackerId = actor.id;
        record.targetId = target.id;
        // Has to be set for every case, since the last hit of an action brings it back to 0.
        record.hitsDeclared = c.hitsDeclared;
        record.hitCount = 0;
        record.perTarget = 1;
        ItemEffectEntry entry;
        entry.action = 0;
        // Equal lower and upper bounds leave no spread, so the expected HP can be an exact number.
        entry.min = entry.max = 100;
        damage.entries = {entry};
        damage.targets = {&target};
        damage.hits = 0;
        // Attack equal to defence and a damage range of 100 %: the entry's 100 at full rate.
        const auto fix = [](BtlChara& chara, std::int32_t index, std::int32_t value) {
            // The base value and the current value are set together so that both hold the same
            // number.
            chara.setBaseParam(index, value);
            chara.setParam(index, value);
        };
        // Gives the target its full 900 HP back, so the cases do not add up.
        for (std::int32_t index : {BtlChara::kHp, BtlChara::kMaxHp}) fix(target, index, 900);
        fix(target, BtlChara::kDefence, 10);
        fix(actor, BtlChara::kAttack, 10);
        fix(actor, BtlChara::kRangeLow, 100);
        fix(actor, BtlChara::kRangeHigh, 100);
        Words words;
        for (const std::int32_t share : c.shares) {
            const Words hit = hitMarker(share);
            // All markers go into one sequence with no wait between them, so the whole script can
            // finish inside startActionScript, as the check on the runner confirms.
            words.insert(words.end(), hit.begin(), hit.end());
        }
        writeScript("skill/hits.ebd", words);
        ASSERT_TRUE(startActionScript(battle, 0, kMember, 0, 0, "skill/hits.ebd"));
        EXPECT_FALSE(battle->eventRunner()->isRunning());
        EXPECT_EQ(damage.hits, c.hits);
        EXPECT_EQ(target.getParam(BtlChara::kHp), 900 - c.hpLost);
        // The last hit was a quarter of a full share, and closed the action.
        if (c.hits > 0) {
            // The last share is 100 % in both cases that hit, and four hits are declared, so the
            // rate left on the entry is 1 / 4.
            EXPECT_FLOAT_EQ(damage.entries[0].rate, 0.25f);
            EXPECT_EQ(record.hitsDeclared, 0);
        }
    }
}

// The event bridges reach the test's manager while it lives: the script's mode waits ask it.
class ScopedManagerBridge {
public:
    // Must be created after the manager and destroyed before it. A local variable in the test body
    // does this, because TearDown resets the manager only after the body has ended.
    explicit ScopedManagerBridge(GameModeManager& manager) : m_bridge(manager) {
        setEventBridgeServices(&m_bridge);
    }
    ~ScopedManagerBridge() { setEventBridgeServices(nullptr); }
    // A copy would clear the global services when destroyed, while the first object still needed
    // them.
    ScopedManagerBridge(const ScopedManagerBridge&) = delete;
    ScopedManagerBridge& operator=(const ScopedManagerBridge&) = delete;

private:
    runner_test::ManagerBridge m_bridge;
};

// Two signals are sent from outside the waiting script: sub 1, which must not release it, and sub
// 2, which must. Each has its own state flag on the actor.
TEST_F(BattleScriptsTest, AMarkerWaitHoldsTheScriptUntilTheHitScriptIsDone) {
    // Has to be installed before the script starts, since the wait asks for the manager through
    // it.
    const ScopedManagerBridge bridge(*manager);
    EventRunner* runner = battle->eventRunner();
    BtlChara& actor = *battle->charas().actor;
    writeScript("skill/marker_wait.ebd",
                {marker(1), 0x70000004, BtlCharaMgr::kActorId, marker(2)});
    ASSERT_TRUE(startActionScript(battle, 0, kMember, 0, 0, "skill/marker_wait.ebd"));
    // Ten frames without any signal show that the wait does not simply run out within that time.
    for (int frame = 0; frame < 10; ++frame) runFrame();
    EXPECT_TRUE(runner->isRunning());
    EXPECT_EQ(markers(), (Lines{cmdLine(marker(1))}));
    // Another sub of the marker keeps it waiting; sub 2 releases it.
    runCommandListNow(battle, {ECT_CHARA_SET_MARKER, BtlCharaMgr::kActorId, 1, ECT_END}, 0.0f,
                      true);
    for (int frame = 0; frame < 10; ++frame) runFrame();
    EXPECT_TRUE(runner->isRunning());
    // Sub 1 did arrive and raised its own flag, so the script goes on waiting because of the sub
    // and not because the marker was lost.
    EXPECT_EQ(actor.stateFlags[kBtlFlagScriptFinished], 1);
    runCommandListNow(battle, {ECT_CHARA_SET_MARKER, BtlCharaMgr::kActorId, 2, ECT_END}, 0.0f,
                      true);
    // The flag is up as soon as the list has run; the script itself moves on in the frames that
    // follow.
    EXPECT_EQ(actor.stateFlags[kBtlFlagHitScriptDone], 1);
    for (int frame = 0; frame < 10 && runner->isRunning(); ++frame) runFrame();
    EXPECT_FALSE(runner->isRunning());
    EXPECT_EQ(markers(), (Lines{cmdLine(marker(1)), cmdLine(marker(2))}));
}

}  // namespace
}  // namespace btl_action_script_modes_test
