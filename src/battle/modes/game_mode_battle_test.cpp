// The battle game mode on a real manager with the real factory.
#include "battle/modes/game_mode_battle.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/framework/active_object_registry.h"
#include "app/framework/battle_return.h"
#include "app/framework/framework.h"
#include "app/framework/now_loading.h"
#include "app/main/game_mode_factory_test_support.h"
#include "app/modes/core/event_query_result.h"
#include "app/modes/core/object_heap.h"
#include "app/screens/screen_mode_test_support.h"
#include "battle/btl_camera.h"
#include "battle/btl_globals.h"
#include "battle/hud/btl_hud_burst.h"
#include "battle/hud/btl_hud_damage.h"
#include "battle/chara/btl_chara_mgr.h"
#include "battle/modes/battle_mode_test_support.h"
#include "battle/damage/encounter.h"
#include "camera/camera/camera_controller.h"
#include "camera/camera/event_exec_camera.h"
#include "camera/effect/effect_manager.h"
#include "camera/posteffect/post_effect_glow.h"
#include "camera/posteffect/post_effect_manager.h"
#include "data/party/party_services_test_support.h"
#include "event/chara/chara.h"
#include "event/chara/chara_registry.h"
#include "event/chara/chara_services.h"
#include "event/script/event.h"
#include "event/script/event_runner.h"
#include "event/services/event_area_services.h"
#include "field/data/fm_data_infomation.h"
#include "field/env/effect_placement.h"
#include "field/world/field_trace.h"
#include "scene/curve/curve_file.h"
#include "widgets/screen/contrast.h"
#include "widgets/screen/ipu.h"

namespace game_mode_battle_test {
namespace {

using vantor::testing_support::RecordingPartyServices;
using vantor::testing_support::ScopedPartyServices;

constexpr float kDt = screens_test::kScreenFrame;
constexpr dinput::DWORD kSkipKey = dinput::DIK_0;            // logical button 11
constexpr dinput::DWORD kDecideKey = dinput::DIK_SEMICOLON;  // logical button 2
constexpr std::int32_t kMember = 1;                          // formation slot 0; character 1
constexpr std::int32_t kMonster = 5;                         // character 21
constexpr std::int32_t kFinalHp = 73;  // the member's parameter of its final HP

using battle_mode_test::QuietIndicator;
using battle_mode_test::Requester;

// The registry hands back an untyped pointer, so this cast is right only if the battle registered
// itself by its GameModeBattle address; with three base classes, a pointer to one of its bases
// could differ. The result is null while no battle is registered, and the callers below rely on
// that.
GameModeBattle* liveBattle() {
    return static_cast<GameModeBattle*>(activeObjectRegistry().top(kSlotBattle));
}

// What the battle tells the world map, with what the battle holds at that moment.
class WorldMapLog : public EventWorldMapServices {
public:
    // The suffix records order: it appears when the battle is already registered but has no camera
    // yet. A notice sent after the camera was made, or before registration, would leave the plain
    // word "start" and fail the comparison in the set-up test.
    void onBattleStart() override {
        const GameModeBattle* battle = liveBattle();
        calls.push_back(std::string("start") +
                        (battle && !battle->camera() ? " before camera" : ""));
    }
    // Two facts are sampled at the moment of the call. " registered" means the battle is still in
    // the registry; " released" means the scripted stage reads -1. The second tells something only
    // if a test first gave the stage another value, as the release test does with 5.
    void onBattleEnd() override {
        calls.push_back(std::string("end") + (liveBattle() ? " registered" : "") +
                        (scriptedBattleStage == -1 ? " released" : ""));
    }
    std::vector<std::string> calls;
};

// The state ids the battle enters, and whether the set-up had made its parts when state 0 came.
std::vector<std::int32_t>* g_states = nullptr;
// Sampled once per emptied state list and not reset by the fixture, so a test that reads it must
// clear its states before requesting the battle.
bool g_partsBeforeState0 = false;
// Installed as the field trace hook, so it sees other trace lines too and drops those without the
// prefix. The number is parsed from the text after the prefix: a line beginning "battle state 20"
// adds 20 to the list. With no list installed it does nothing.
void keepStateLine(const std::string& line) {
    const std::string prefix = "battle state ";
    if (g_states == nullptr || line.rfind(prefix, 0) != 0) return;
    const std::int32_t id = std::stoi(line.substr(prefix.size()));
    // The parts are looked at before the id is appended, and only for a state 0 that opens an
    // empty list. A later state 0 in the same list leaves the sample as it was.
    if (id == 0 && g_states->empty()) {
        const GameModeBattle* b = liveBattle();
        g_partsBeforeState0 = b && b->camera() && b->scene() && b->sceneEffects() &&
                              b->screenEffects() && b->overlay() && b->picture();
    }
    g_states->push_back(id);
}

// The opening's wait: the loading thread drained, bounded.
void drainLoads(BtlContext& battle) {
    // The scene is asked before each round over the channels, so a ready battle drains nothing.
    // The limit of 1000 rounds turns a scene that does not get ready into failed expectations in
    // the test instead of an endless loop.
    for (int i = 0; i < 1000 && !battle.sceneReady(); ++i) {
        for (int channel = 0; channel < vantor::kResourceChannels; ++channel)
            vantor::drainResourceChannel(channel);
    }
}

// These globals outlive the battle object, so the fixture resets them before and after a test, and
// looping tests reset them between cases. Otherwise a forced run outcome, an end request or a
// scripted setting from one battle would steer the next one.
void resetBattleGlobals() {
    resetBattleStateBlock();
    resetScriptedBattleGlobals();
    battleFastForward = false;
    scriptedBattleResult = -1;
    battleRunOutcome = -1;
    battleNoOpening = false;
    activeObjectRegistry().battleStorage().first.clear();
    activeObjectRegistry().battleStorage().second.clear();
}

// Word 0 is the command code and its arguments follow. An empty list gives a command without even
// a code, which the query test uses as its edge case.
EventCommand words(std::initializer_list<std::int32_t> list) {
    EventCommand cmd;
    for (const std::int32_t w : list) cmd.push_back(w);
    return cmd;
}

// A manager whose field-map requests build the requester and whose others go to the factory;
// a framework with a quiet indicator; member 1 in formation slot 0 with member 2 in the roster.
class GameModeBattleTest : public screens_test::ScreenModeTest {
protected:
    // The body runs after the members are built, so both the indicator and the framework exist
    // here. The destructor's body likewise runs before the members are destroyed, so the framework
    // is still alive when its drawer is taken away.
    GameModeBattleTest() { framework.setNowLoadingDrawer(indicator); }
    ~GameModeBattleTest() override { framework.setNowLoadingDrawer(nullptr); }

    void SetUp() override {
        ScreenModeTest::SetUp();
        // A fatal assertion inside the base set-up leaves only that function, so control comes
        // back here. Going on would use a manager that may not have been made.
        if (HasFatalFailure()) return;
        resetBattleGlobals();
        // Starting from the battle's own limit lets tests tell the three values apart: the start
        // raises it to 1.0, and the release sets this constant rather than whatever value was
        // there before.
        framework.maxFrameTime = GameModeBattle::kFrameTimeLimit;
        vantor::loadCurveDocument(nullptr, 0);
        party.roster.roster[0] = kMember;
        party.roster.roster[1] = 2;
        party.roster.formation[0] = kMember;
        // Members start with 50 in parameter 0, the one later tests set to 0 or below to make a
        // member count as fallen. A test therefore has to lower it on purpose before the battle's
        // end can raise it to 1.
        for (auto& member : party.members) {
            member.params[kFinalHp] = 50;
            member.params[0] = 50;
        }
        // This and the following hooks are process-wide and point into the fixture or at functions
        // using its members. They must be in place before the first battle is requested and be
        // taken back in TearDown.
        setEventWorldMapServices(&worldMap);
        g_states = &states;
        setFieldTraceHook(&keepStateLine);
        setBattleLoadWait(&drainLoads);
        // The battle itself still comes from the real factory through createMode; only the mode
        // beneath it is replaced. The cast gives both returns the same type, which a lambda
        // without a declared return type needs.
        manager->setCreateHook([](GameModeManager& m, const GAMEMODE_CREATE_DATA& data) {
            if (data.type == GAME_MODE_TYPE_INFO_FIELDMAP)
                return static_cast<IGameMode*>(vantor::newObject<Requester>(&m));
            return m.createMode(data);
        });
        // A request is only queued until processRequests runs, so the requester can be looked up
        // only after that call. It sits in group 0, where the battles are later pushed above it.
        manager->requestAdd(0, GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_INFO_FIELDMAP));
        manager->processRequests();
        requester = dynamic_cast<Requester*>(manager->topMode(0));
        ASSERT_NE(requester, nullptr);
    }
    void TearDown() override {
        // The manager goes first, while the world map log, the trace hook and the load wait are
        // still installed, because a battle that is still running reports its end as it is
        // destroyed. The two checks after it show that neither a registered battle nor a character
        // outlived the manager.
        manager.reset();
        EXPECT_EQ(liveBattle(), nullptr);
        EXPECT_EQ(liveCharaCount(), 0u);
        setBattleLoadWait(nullptr);
        setFieldTraceHook(nullptr);
        g_states = nullptr;
        setEventWorldMapServices(nullptr);
        vantor::releaseCurveFile();
        emptyAllCharaRegistries();
        resetBattleGlobals();
        ScreenModeTest::TearDown();
    }

    // The requester's encounter: the formation, monster 5, key 7, next wave 9, music kind 4.
    static Encounter* makeEncounter() {
        // The battle takes over the encounter, so a caller hands it over and does not delete it.
        // Each call makes a new one, which lets a test build several battles.
        Encounter* encounter = Encounter::create(-1);
        EncounterMonster monster;
        monster.monsterId = kMonster;
        encounter->monsterList.push_back(monster);
        encounter->key = 7;
        encounter->nextWaveKey = 9;
        encounter->musicKind = 4;
        // The value is 3 rather than 1 so that the construction test can tell a normalised flag
        // from a copied byte: the state block is expected to hold 1 for it.
        encounter->flagBytes[1] = 3;
        return encounter;
    }
    // The battle the requester asks for, pushed above it.
    GameModeBattle* request(BtlReturn* result) {
        GAMEMODE_CREATE_DATA data;
        // The three flags are set here in one go; tests that need other flags fill the creation
        // data themselves. A null result is accepted and gives a battle that has no record to
        // write to.
        data.setBattle(makeEncounter(), result, true, true, true);
        requester->requestAdd(0, data);
        // Processing the request constructs the battle and runs its onPushed, so on return it is
        // in state 0 with its parts made, but the start has not happened yet. The cast gives null
        // if something other than a battle ended up on top.
        manager->processRequests();
        return dynamic_cast<GameModeBattle*>(manager->topMode(0));
    }
    // A requested battle through its opening's frame: it waits in select-turn.
    GameModeBattle* open() {
        GameModeBattle* battle = request(&requester->result);
        if (battle == nullptr) return nullptr;
        // One frame is enough because the load wait drains the resource channels inside it: the
        // opening finds the scene ready, starts the battle and moves on to select-turn. Tests that
        // need the state before the start use request() instead.
        runFrame();
        // The damage-letter textures are missing here: requests that failed count as done.
        EXPECT_TRUE(battle->resourcesLoaded());
        EXPECT_TRUE(battle->setUpComplete());
        EXPECT_FALSE(battle->sceneHidden());
        EXPECT_EQ(battle->states().top(), battle->states().getState(kGmStateSelectTurn));
        return battle;
    }
    // Asks the manager by type instead of through a battle pointer, so it can be called after the
    // battle was deleted. The loops below use it to stop before they would touch a dead object.
    bool battleRuns() const {
        return manager->findModeInAllGroups(GAME_MODE_TYPE_INFO_BATTLE, 2) != nullptr;
    }
    // A frame's input, the keys pressed in it; the test then runs the passes by hand.
    void pollWith(std::initializer_list<dinput::DWORD> keys) {
        // The labels are cleared before the poll, so a button label read afterwards was set by the
        // pass under test and not by an earlier one. With an empty list this is a poll without a
        // new press.
        for (const dinput::DWORD key : keys) pressKey(key);
        vantor::clearPadLabels();
        vantor::pollInput();
    }
    // The release must be polled as well, or the next press of the same key would not be seen as a
    // new one.
    void releaseKeys(std::initializer_list<dinput::DWORD> keys) {
        for (const dinput::DWORD key : keys) releaseKey(key);
        vantor::clearPadLabels();
        vantor::pollInput();
    }
    // The camera's field-of-view curve and the first character's colour curve run for a long
    // time from here; their clocks show the dt their owners were given.
    static void startClocks(GameModeBattle& battle) {
        // With 1000 seconds to run, the few tenths a test adds cannot reach the curve's end, so
        // the difference between two readings is the time that was passed in. The camera and the
        // character are measured separately because each has its own owner to hand it the dt.
        battle.camera()->startFov(1.0f, 1000.0f, vantor::getCurveEasingBase());
        Chara* chara = battle.charas().at(0)->sceneChara;
        ASSERT_NE(chara, nullptr);
        chara->fadeColor({0.0f, 0.0f, 0.0f, 1.0f}, 1000.0f, vantor::getCurveEasingBase());
    }
    static float cameraClock(GameModeBattle& battle) { return battle.camera()->fov()->getTime(); }
    static float charaClock(GameModeBattle& battle) {
        return battle.charas().at(0)->sceneChara->colorCurve.getTime();
    }

    QuietIndicator* indicator = new QuietIndicator();  // the framework's
    vantor::VNFramework framework;
    RecordingPartyServices party;
    // Declared after the services it refers to, so it is destroyed before them and the scope does
    // not outlive its object.
    ScopedPartyServices partyScope{party};
    WorldMapLog worldMap;
    std::vector<std::int32_t> states;
    Requester* requester = nullptr;
};

// ---- Construction -------------------------------------------------------------------------------

TEST_F(GameModeBattleTest, TheFactoryBuildsItRegisteredWithTheBlockResetAndTheFlagsCopied) {
    struct Case {
        bool flags[3];
        bool withResult;
    };
    // In both cases the middle flag differs from its two neighbours, so a factory that swapped it
    // with either would be caught. The second case also runs without a result record.
    const Case cases[] = {{{true, false, true}, true}, {{false, true, false}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.withResult ? "with a result record" : "without a result record");
        // The 7 marks words that construction leaves alone: where 0, -1, 100, 1 or 9 is expected
        // below, an untouched word would still read 7.
        for (std::int32_t& word : battleStateBlock) word = 7;
        BtlReturn result;
        // The record is given values that differ from the expected ones. Passed to the battle, it
        // goes from 2, 0 and 9 to 0, 1 and 0; in the second case it is not passed and must keep 2,
        // 0 and 9.
        result.result = 2;
        result.flags[3] = 0;
        result.turnRating = 9;
        Encounter* encounter = makeEncounter();
        GAMEMODE_CREATE_DATA data;
        data.setBattle(encounter, c.withResult ? &result : nullptr, c.flags[0], c.flags[1],
                       c.flags[2]);
        // Calling createMode directly constructs the battle without pushing it, so onPushed does
        // not run. That is why the camera and the scene are still null below, and why the test has
        // to delete the object itself.
        auto* battle = dynamic_cast<GameModeBattle*>(manager->createMode(data));
        ASSERT_NE(battle, nullptr);
        EXPECT_EQ(activeObjectRegistry().top(kSlotBattle), static_cast<void*>(battle));
        EXPECT_EQ(battle->getType(), GAME_MODE_TYPE_INFO_BATTLE);
        EXPECT_EQ(battle->encounter(), encounter);
        EXPECT_EQ(battle->battleReturn(), c.withResult ? &result : nullptr);
        EXPECT_EQ(battle->backgroundLoad, c.flags[0]);
        EXPECT_EQ(battle->musicFlag, c.flags[1]);
        EXPECT_EQ(battle->introFlag, c.flags[2]);
        for (int w = 0; w < kBattleStateBlockWords; ++w) {
            std::int32_t expected = 0;
            // Words not named here are expected to be 0. The ones after the list come from the
            // encounter, apart from the fixed 100, and so depend on the values makeEncounter sets.
            for (const int minus : {0, 1, 2, 4, 9, 16, 17, 18, 20, 26, 28, 30, 32})
                if (w == minus) expected = -1;
            if (w == 37) expected = 100;
            if (w == 42) expected = 1;  // the second flag byte is not 0
            if (w == 55) expected = 7;  // the key
            if (w == 6) expected = 9;   // the next wave's key
            EXPECT_EQ(battleStateBlock[w], expected) << "word " << w;
        }
        EXPECT_EQ(result.result, c.withResult ? 0 : 2);
        EXPECT_EQ(result.flags[3], c.withResult ? 1 : 0);
        EXPECT_EQ(result.turnRating, c.withResult ? 0 : 9);
        // Nothing of the scene exists before the set-up.
        EXPECT_EQ(battle->camera(), nullptr);
        EXPECT_EQ(battle->scene(), nullptr);
        // No manager group holds this battle, so the test is its owner. The next line shows that
        // destruction also takes it out of the registry.
        vantor::deleteObject(static_cast<IGameMode*>(battle));
        EXPECT_EQ(activeObjectRegistry().top(kSlotBattle), nullptr);
    }
}

// ---- Set-up -------------------------------------------------------------------------------------

TEST_F(GameModeBattleTest, OnPushedMakesItsPartsInOrderAndPushesTheOpening) {
    for (const bool scripted : {false, true}) {
        SCOPED_TRACE(scripted ? "scripted" : "field");
        states.clear();
        worldMap.calls.clear();
        PostEffectManager* postEffects = manager->getPostEffectManager();
        ASSERT_NE(postEffects, nullptr);
        if (postEffects->glow() == nullptr) postEffects->initialize();
        ASSERT_NE(postEffects->glow(), nullptr);
        // Each of these settings is moved away from the value expected later, so the checks prove
        // that the push sets them: mode 1 becomes 0, threshold 0.25 becomes 0.5, add rate 3
        // becomes 1, and the disabled manager is enabled.
        postEffects->setHdrMode(1);
        postEffects->glow()->setHdrThreshold(0.25f);
        postEffects->glow()->setGlowAddRate(3.0f);
        postEffects->setEnabled(false);
        // Music 150 has to be playing before the request, because the battle notes the current
        // number during its set-up and keeps it as the field's music.
        playBgm(150, 0, -1, -1, false, false);
        scriptedBattleActive = scripted;
        scriptedBattleShowResults = false;

        GameModeBattle* battle = request(&requester->result);
        ASSERT_NE(battle, nullptr);
        EXPECT_EQ(worldMap.calls, std::vector<std::string>{"start before camera"});
        EXPECT_EQ(postEffects->hdrMode(), 0);
        EXPECT_FLOAT_EQ(postEffects->glow()->hdrThreshold(), 0.5f);
        EXPECT_FLOAT_EQ(postEffects->glow()->glowAddRate(), 1.0f);
        EXPECT_TRUE(postEffects->isEnabled());
        ASSERT_NE(battle->camera(), nullptr);
        ASSERT_NE(battle->camera()->controller(), nullptr);
        EXPECT_EQ(battle->camera()->controller()->getKind(), 4);
        EXPECT_EQ(battle->camera()->charas(), &battle->charas());
        vantor::VNSceneManager* scene = battle->scene();
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(scene->camera, battle->camera());
        EXPECT_EQ(scene->recordCapacity, GameModeBattle::kSceneCapacity);
        // The listener is held as a pointer to one of the battle's base classes. The cast gives
        // that base's address, which need not be the same as the battle's own.
        EXPECT_EQ(scene->listener, static_cast<vantor::IVNSceneManagerListener*>(battle));
        EXPECT_EQ(scene->postEffectManager, postEffects);
        ASSERT_NE(battle->sceneEffects(), nullptr);
        EXPECT_EQ(scene->effectManager, battle->sceneEffects());
        EXPECT_NE(battle->screenEffects(), nullptr);
        EXPECT_EQ(battle->fieldMusic(), 150);
        // The kind comes from the encounter's musicKind of 4. It is copied into the script words
        // at the set-up, so it stays available after the start deletes the encounter.
        EXPECT_EQ(battleScriptVars[kBattleWordMusicKind], 4);
        ASSERT_NE(battle->overlay(), nullptr);
        EXPECT_EQ(battle->overlay()->typeId(), GameModeBattle::kOverlayId);
        ASSERT_NE(battle->picture(), nullptr);
        EXPECT_EQ(battle->picture()->shaderKind(), GameModeBattle::kPictureShader);
        // A scripted battle begins at phase 0 and a field battle at -1, so -1 stands for no script
        // running. The same value is expected again after a release.
        EXPECT_EQ(battleScriptPhase, scripted ? 0 : -1);
        EXPECT_EQ(battleScriptVars[kBattleWordScripted], scripted ? 1 : 0);
        EXPECT_EQ(battleScriptVars[kBattleWordShowResults], 0);
        // State 0 last, after every part: its enter hid the scene and set up the field.
        EXPECT_EQ(states, std::vector<std::int32_t>{kGmStateEnter});
        EXPECT_TRUE(g_partsBeforeState0);
        EXPECT_EQ(battle->states().top(), battle->states().getState(kGmStateEnter));
        EXPECT_TRUE(battle->sceneHidden());
        // One party member and one monster. Character 2 is in the roster but not in the formation,
        // so it does not take part.
        EXPECT_EQ(battle->charas().count(), 2u);

        // Both rounds share one manager and one set of globals, so the battle is popped, the music
        // stopped and the scripted settings reset before the next round.
        battle->requestPopGroup(0);
        manager->processRequests();
        ASSERT_FALSE(battleRuns());
        stopBgmNow(0);
        resetScriptedBattleGlobals();
    }
}

// ---- The update pass ----------------------------------------------------------------------------

TEST_F(GameModeBattleTest, TheStartHandsTheEncounterToItsPartsAndDeletesIt) {
    GameModeBattle* battle = request(&requester->result);
    ASSERT_NE(battle, nullptr);
    ASSERT_NE(battle->encounter(), nullptr);
    // Read now because the start deletes the encounter; after the frame below this pointer is
    // null.
    const std::size_t monsters = battle->encounter()->monsterList.size();
    EXPECT_EQ(battle->boss().classified, static_cast<std::int32_t>(monsters))
        << "every monster offered to the boss record at the field's set-up";
    EXPECT_EQ(battle->targets().modelsCreated, 1);
    EXPECT_EQ(battle->timeline().size(), 0u) << "not built before the start";
    // The start runs inside this frame. Everything above checks what the push alone did,
    // everything below what the start added.
    runFrame();
    ASSERT_TRUE(battle->setUpComplete());
    EXPECT_EQ(battle->encounter(), nullptr) << "deleted by the start";
    ASSERT_NE(battle->hud().damage(), nullptr) << "the HUD's parts made by the start";
    EXPECT_EQ(battle->damageMgr().hud, battle->hud().damage());
    EXPECT_EQ(battle->help().hud(), &battle->hud());
    EXPECT_EQ(battle->timeline().view(), battle->hud().turn());
    EXPECT_GE(battle->timeline().size(), 16u) << "built: a card per combatant, then fillers";
    EXPECT_EQ(battle->treasure().rolls, 1);
    const BtlHudBurst* burst = battle->hud().burst();
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(static_cast<std::int32_t>(burst->shown), burst->value)
        << "the HUD updated: the gauge's shown value caught up";
}

// The timeline's links are effect 901 of the scene's effects, from one member to the other.
TEST_F(GameModeBattleTest, ALinkEffectJoinsTwoPointsAndGoesWhenRemoved) {
    GameModeBattle* battle = request(&requester->result);
    ASSERT_NE(battle, nullptr);
    ASSERT_NE(battle->sceneEffects(), nullptr);
    // The scene may already hold effects, so the test compares with this count instead of
    // expecting 1. The handle's position is the first point, and removal takes effect at once,
    // without an update pass.
    const int before = battle->sceneEffects()->countEffects();
    const std::int32_t handle = battle->spawnLinkEffect({0.0f, 0.0f, 0.0f, 1.0f},
                                                        {100.0f, 0.0f, 0.0f, 1.0f}, 1, 0.3f);
    ASSERT_NE(handle, -1);
    EXPECT_EQ(battle->sceneEffects()->countEffects(), before + 1);
    EXPECT_FLOAT_EQ(battle->sceneEffects()->getPosition(handle).x, 0.0f);
    battle->removeLinkEffect(handle);
    EXPECT_EQ(battle->sceneEffects()->countEffects(), before);
}

TEST_F(GameModeBattleTest, ABossOfKindFiveFightsOnFieldSeventeenOrElseOnTheEncountersField) {
    const std::int32_t boss = kMonster + BtlChara::kMonsterCharaOffset;
    const struct {
        std::int32_t bossChara, bossKind, field;
    } cases[] = {{-1, -1, 1}, {boss, 5, 17}, {boss, 3, 1}, {boss + 1, 5, 1}};
    // Field 17 needs both conditions: the recorded boss is among the encounter's monsters and its
    // kind is 5. Monster 5 is character 21, so the record (21, 5) gives 17, while (21, 3), (22, 5)
    // and no record at all give the encounter's field 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bossChara);
        BtlBoss::setBossChara(c.bossChara, c.bossKind);
        GameModeBattle* battle = request(&requester->result);
        // The field is chosen during the request's set-up, so the record can be cleared right
        // away. It is static, and would otherwise be carried into later battles.
        BtlBoss::setBossChara(-1, -1);
        ASSERT_NE(battle, nullptr);
        ASSERT_NE(battle->field(), nullptr);
        EXPECT_EQ(battle->field()->number(), c.field);
        battle->requestPopGroup(0);
        manager->processRequests();
        ASSERT_EQ(liveBattle(), nullptr);
    }
}

TEST_F(GameModeBattleTest, FastForwardFollowsSkipAllowedAndButton11) {
    struct Case {
        const char* name;
        bool skipAllowed;
        bool before;  // battleFastForward left by an earlier battle
        bool press;   // button 11 pressed in the pass
        bool after;
        float scale;        // of the pass's dt
        const char* label;  // of button 11 in the pass
    };
    // With skip not allowed, the button is ignored, the flag keeps its value and time runs at 1.0
    // even if the flag is set. With skip allowed, a press toggles first and the scale follows the
    // new value. The label is chosen from the value before the toggle: turning it on in this pass
    // still shows "Skip ON".
    const Case cases[] = {
        {"skip clear, flag left on, pressed", false, true, true, true, 1.0f, nullptr},
        {"skip clear, pressed", false, false, true, false, 1.0f, nullptr},
        {"skip set, flag left on", true, true, false, true, 1.5f, "Skip OFF"},
        {"skip set, flag clear", true, false, false, false, 1.0f, "Skip ON"},
        {"skip set, toggled on", true, false, true, true, 1.5f, "Skip ON"},
        {"skip set, toggled off", true, true, true, false, 1.0f, "Skip OFF"},
    };
    GameModeBattle* battle = open();
    ASSERT_NE(battle, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        battle->setSkipAllowed(c.skipAllowed);
        battleFastForward = c.before;
        startClocks(*battle);
        // Only differences are compared, because the clocks need not stand at zero. With dt 0.1 a
        // clock gains 0.1 at normal speed and 0.15 when fast-forwarding, and the camera and the
        // characters must agree.
        const float camera = cameraClock(*battle), chara = charaClock(*battle);
        if (c.press) {
            pollWith({kSkipKey});
        } else {
            pollWith({});
        }
        EXPECT_TRUE(battle->postUpdate(0.1f));
        EXPECT_EQ(battleFastForward, c.after);
        EXPECT_NEAR(cameraClock(*battle) - camera, 0.1f * c.scale, 1e-5f);
        EXPECT_NEAR(charaClock(*battle) - chara, 0.1f * c.scale, 1e-5f);
        const char* label = vantor::getPadButtonLabel(11);
        if (c.label == nullptr) {
            EXPECT_EQ(label, nullptr);
        } else {
            EXPECT_STREQ(label, c.label);
        }
        releaseKeys({kSkipKey});
    }

    // Two passes in one frame with the press still reported toggle twice.
    battle->setSkipAllowed(true);
    // A press stays reported until the next poll, and the toggle acts on it in each pass. Clear
    // becomes set in the first pass and clear again in the second, so the result depends on the
    // number of passes per poll.
    battleFastForward = false;
    pollWith({kSkipKey});
    battle->postUpdate(kDt);
    EXPECT_TRUE(battleFastForward);
    battle->postUpdate(kDt);
    EXPECT_FALSE(battleFastForward);
    releaseKeys({kSkipKey});

    // Continued commands run 1.5 times faster whenever the flag is set, skip allowed or not:
    // the camera's timed wait of 1 s, continued with 0.1 s.
    for (const bool flag : {false, true}) {
        battle->setSkipAllowed(false);
        battleFastForward = flag;
        // The queue is emptied and its state put back to 0 so that each round begins a new wait.
        // From 1 s, a step of 0.1 leaves 0.9; with the flag set, the step becomes 0.15 and leaves
        // 0.85.
        EventCommandQueue& queue = battle->camera()->eventExec()->rootQueue();
        queue.clear();
        queue.state = 0;
        EXPECT_TRUE(battle->continueCommand(0.1f, words({0x74000002, 100})));
        EXPECT_NEAR(queue.waitTime, flag ? 0.85f : 0.9f, 1e-5f) << flag;
        queue.clear();
    }
}

TEST_F(GameModeBattleTest, AHiddenSceneStandsStillWhileStatesOverlayAndPictureRun) {
    GameModeBattle* battle = open();
    ASSERT_NE(battle, nullptr);
    startClocks(*battle);
    // Both run for one second, much longer than the passes below, so they are still moving when
    // they are compared with their values from before.
    battle->overlay()->start(1, 1.0f);
    battle->picture()->moveTo({0, 0, 0, 0}, {100, 0, 0, 0}, 1.0f);
    const float camera = cameraClock(*battle), chara = charaClock(*battle);
    const float rate = battle->overlay()->rate();
    const float x = battle->picture()->position().x;
    battle->setSceneHidden(true);
    battleEndRequested = true;  // select-turn sees it and goes to the end check
    states.clear();
    pollWith({});
    battle->postUpdate(kDt);
    battle->postUpdate(kDt);
    EXPECT_FLOAT_EQ(cameraClock(*battle), camera);
    EXPECT_FLOAT_EQ(charaClock(*battle), chara);
    BtlHudBurst* burst = battle->hud().burst();
    ASSERT_NE(burst, nullptr);
    // The shown value is pushed 100 below its target, because a gauge that has already caught up
    // would look the same whether or not the HUD was updated.
    burst->shown = static_cast<float>(burst->value) - 100.0f;
    battle->postUpdate(kDt);
    EXPECT_FLOAT_EQ(burst->shown, static_cast<float>(burst->value) - 100.0f)
        << "the HUD stands still too";
    EXPECT_GT(battle->overlay()->rate(), rate);
    EXPECT_NE(battle->picture()->position().x, x);
    // The state list was cleared after the scene was hidden, so its first entry proves that the
    // state machine kept running.
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.front(), kGmStateEndCheck);

    // Shown again, both run.
    battle->setSceneHidden(false);
    battle->postUpdate(kDt);
    EXPECT_GT(cameraClock(*battle), camera);
    EXPECT_GT(charaClock(*battle), chara);
}

TEST_F(GameModeBattleTest, AfterReleaseSceneOnlyTheBattlesOwnAnswersAndTheOverlayRemain) {
    GameModeBattle* battle = open();
    ASSERT_NE(battle, nullptr);
    const EventCommand cameraQuery = words({0x76000003});
    EventQueryResult answer;
    EXPECT_TRUE(battle->queryValue(cameraQuery, &answer));
    EXPECT_EQ(answer.object, static_cast<void*>(battle->camera()));

    // Member 2 does not fight here but is in the roster; releaseScene lifts it from 0 to 1 as the
    // battle's end does.
    party.members[2].params[0] = 0;
    battle->releaseScene();
    EXPECT_TRUE(battle->sceneReleased());
    EXPECT_EQ(party.members[2].getParam(0), 1);
    EXPECT_EQ(battle->camera(), nullptr);
    EXPECT_EQ(battle->getCamera(), nullptr);
    EXPECT_EQ(battle->sceneEffects(), nullptr);
    EXPECT_EQ(battle->screenEffects(), nullptr);
    EXPECT_EQ(battle->field(), nullptr);
    // The scene manager itself outlives this step, as the overlay and the release still need the
    // battle intact. Its pointer to the stage has to be cleared, since the field it belonged to is
    // gone.
    EXPECT_EQ(battle->scene()->fieldStage, nullptr);
    EXPECT_EQ(battle->charas().count(), 0u);
    EXPECT_EQ(liveCharaCount(), 0u);

    // The earlier answer still holds the camera pointer, so it is reset before the object is used
    // again. A query that only the camera could answer now returns false.
    answer.init();
    EXPECT_FALSE(battle->queryValue(cameraQuery, &answer));
    EXPECT_TRUE(battle->queryValue(words({0x76000010}), &answer));
    EXPECT_TRUE(battle->queryValue(words({0x76000019}), &answer));
    bool done = false;
    EXPECT_FALSE(battle->queryWait(words({0x70000002}), done));  // the camera's wait
    EXPECT_FALSE(battle->dispatchCommand(words({0x74000002, 100})));
    // The overlay still takes its commands and answers its waits.
    const std::int32_t id = GameModeBattle::kOverlayId;
    // The command carries the overlay's id as its first argument. It is accepted here and takes
    // effect when the command queue runs on the next line.
    EXPECT_TRUE(battle->dispatchCommand(words({ECT_CONTRAST_SET, id, 1, 100})));
    battle->runCommandQueue(kDt);
    EXPECT_TRUE(battle->overlay()->active());
    EXPECT_TRUE(battle->continueCommand(kDt, words({ECT_CONTRAST_SET, id, 1, 100})));
    EXPECT_TRUE(battle->queryWait(words({ECT_EVENT_CONTRAST_WAIT, id}), done));

    // Without characters the battle ends: the passes, the drawing and the release go on
    // without the scene.
    for (int i = 0; i < 10 && battleRuns(); ++i) runFrame();
    EXPECT_FALSE(battleRuns());
}

// ---- Outcome, translation, waits, queries -------------------------------------------------------

TEST_F(GameModeBattleTest, TheOutcomeIsTestedInItsOrder) {
    struct Case {
        const char* name;
        bool endRequested, escape, partyDown, monstersDown;
        std::int32_t outcome;
    };
    // The tests are ranked: an end request gives 0, then escape 3, then a fallen party 2, then no
    // monster standing 0, and otherwise -1. The cases overlap on purpose: with both sides down the
    // result is 2, because the party is looked at before the monsters.
    const Case cases[] = {
        {"end requested with the party fallen", true, false, true, false, 0},
        {"escape with everyone fallen", false, true, true, true, 3},
        {"everyone fallen at once", false, false, true, true, 2},
        {"no monster standing", false, false, false, true, 0},
        {"both sides standing", false, false, false, false, -1},
    };
    GameModeBattle* battle = open();
    ASSERT_NE(battle, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        battleEndRequested = c.endRequested;
        battleStateBlock[kBattleWordEscape] = c.escape ? 1 : 0;
        for (std::size_t i = 0; i < battle->charas().count(); ++i) {
            BtlChara* chara = battle->charas().at(i);
            // The alive flag is written directly for each character, so a case does not depend on
            // what the one before it left behind.
            chara->stateFlags[kBtlFlagAlive] = !(chara->getKind() == kBtlCharaParty ? c.partyDown : c.monstersDown);
        }
        EXPECT_EQ(battle->getOutcome(), c.outcome);
    }
    battleEndRequested = false;
    battleStateBlock[kBattleWordEscape] = 0;
}

TEST_F(GameModeBattleTest, ActorIdsAreTranslatedInTheWordsOfTheirCommands) {
    GameModeBattle* battle = open();
    ASSERT_NE(battle, nullptr);
    // The expected values below rest on this: character 21 has battle id 1, and the member in slot
    // 0 has id 0.
    ASSERT_EQ(battle->charas().findByCharaNo(kMonster + BtlChara::kMonsterCharaOffset)->id, 1);
    // The timeline made the first card's character the actor; these roles are the member's.
    battle->charas().actor = battle->charas().findBySlot(0);
    ASSERT_NE(battle->charas().actor, nullptr);
    ASSERT_EQ(battle->charas().actor->id, 0);
    struct Case {
        std::int32_t code;
        std::vector<std::size_t> translated;
        std::int32_t word1;  // word 1 when the command's own rule reads it
    };
    const std::int32_t monsterNo = kMonster + BtlChara::kMonsterCharaOffset;
    // Most commands name their actor in one fixed word, given here by its index. Code 0x74000009
    // has two such words, 2 and 8. Code 0x74000001 depends on word 1: with 2 or 3 its word 3 is
    // translated, with 1 or 4 nothing is.
    const Case cases[] = {
        {0x72000005, {1}, monsterNo}, {0x72000010, {3}, 0},    {0x73000004, {3}, 0},
        {0x73000012, {3}, 0},         {0x73000014, {3}, 0},    {0x73000018, {3}, 0},
        {0x73000019, {3}, 0},         {0x7300001b, {3}, 0},    {0x7300001c, {3}, 0},
        {0x73000034, {3}, 0},         {0x73000036, {3}, 0},    {0x73000038, {3}, 0},
        {0x73000044, {3}, 0},         {0x73000054, {3}, 0},    {0x73000055, {3}, 0},
        {0x73000056, {3}, 0},         {0x73000057, {3}, 0},    {0x73000061, {3}, 0},
        {0x73000026, {6}, 0},         {0x73000028, {6}, 0},    {0x73000029, {4}, 0},
        {0x73000045, {2}, 0},         {0x73000049, {2}, 0},    {0x7300004b, {2}, 0},
        {0x73000068, {2}, 0},         {0x74000001, {3}, 2},    {0x74000001, {3}, 3},
        {0x74000001, {}, 1},          {0x74000001, {}, 4},     {0x74000003, {2}, 0},
        {0x74000004, {2}, 0},         {0x74000006, {2}, 0},    {0x74000007, {2}, 0},
        {0x74000011, {2}, 0},         {0x74000009, {2, 8}, 0}, {0x73000013, {}, 0},
        {0x72000006, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code << " word 1 " << c.word1);
        EventCommand cmd = words({c.code, c.word1});
        // The remaining words up to index 9 all hold the monster's character number. A word
        // translated by mistake therefore shows up just as clearly as one that was missed.
        for (int w = 2; w < 10; ++w) cmd.push_back(monsterNo);
        battle->translateActorIds(cmd);
        for (std::size_t w = 1; w < cmd.size(); ++w) {
            bool named = false;
            for (const std::size_t t : c.translated) named = named || t == w;
            const std::int32_t given = w == 1 ? c.word1 : monsterNo;
            EXPECT_EQ(cmd[w], named ? 1 : given) << "word " << w;
        }
    }
    // The roles and an id nobody has; a command too short for its word is left.
    EventCommand roles =
        words({0x74000009, 0, BtlCharaMgr::kActorId, 0, 0, 0, 0, 0, BtlCharaMgr::kTargetId});
    // The two role ids go through the same words as character numbers, and resolve to whoever
    // holds the role at that moment: actor 0 and target 1. That is why the actor was set by hand
    // above.
    battle->translateActorIds(roles);
    EXPECT_EQ(roles[2], 0);
    EXPECT_EQ(roles[8], 1);
    EventCommand nobody = words({0x73000029, 0, 0, 0, 999});
    battle->translateActorIds(nobody);
    // An id that no character has becomes -1 instead of staying 999, so code that runs the command
    // can tell it from a battle id.
    EXPECT_EQ(nobody[4], -1);
    EventCommand shortCmd = words({0x73000026, 1, 2});
    battle->translateActorIds(shortCmd);
    EXPECT_EQ(shortCmd, words({0x73000026, 1, 2}));
}

TEST_F(GameModeBattleTest, TheBattlesWaits) {
    GameModeBattle* battle = open();
    ASSERT_NE(battle, nullptr);
    ASSERT_NE(battle->field(), nullptr);
    EventRunner* runner = manager->getEventRunner();
    // Fills up to the given count rather than adding that many, so events already running are
    // included. The long wait in the sequence keeps each event from finishing while the cases are
    // checked.
    auto pushEvents = [&](std::size_t count) {
        while (runner->eventCount() < count) {
            auto* event = vantor::newObject<Event>(EventStartParam{}, runner);
            const std::int32_t wait[] = {0x70000001, 100000, 0x7F000000};
            event->addSequence(0, wait);
            event->findSequence(0);
            ASSERT_TRUE(runner->pushEvent(event, 1));
        }
    };
    const std::int32_t party = 0, monster = 1, nobody = 50;
    struct Case {
        const char* name;
        EventCommand cmd;
        std::function<void()> prepare;
        bool done;
        std::int32_t phaseAfter;  // -2: not looked at
    };
    const auto none = [] {};
    // The phase is captured by value, as the returned function runs later, when its case is
    // prepared.
    const auto phase = [](std::int32_t p) { return [p] { battleScriptPhase = p; }; };
    // The last two commands are judged only in phase 4; in 3 or 5 they wait and leave the phase
    // alone. If the condition fails in phase 4, they wait and set the phase back to 3. For
    // example, no action against a count of 1 gives not done and 3, against 0 it gives done and 4.
    // An absent character or argument counts as done, so a script cannot hang on it.
    const Case cases[] = {
        {"field fade running", words({0x7200000f}),
         [&] {
             // The fade takes a second and no pass runs before the query, so it is still going on.
             // The next case's zero duration sets the colour at once and ends it.
             battle->field()->fadeTo({0.5f, 0.5f, 0.5f, 1.0f}, 1.0f, 0);
         },
         false, -2},
        {"field fade over", words({0x7200000f}),
         [&] {
             battle->field()->fadeTo({1, 1, 1, 1}, 0.0f, 0);
         },
         true, -2},
        {"character fades", words({0x72000013, 8}), none, true, -2},
        {"character scales", words({0x72000017, 8}), none, true, -2},
        {"white reset, another event", words({0x7200001a}), [&] { pushEvents(1); }, false, -2},
        {"script phase 1", words({0x7500006e}), phase(1), true, -2},
        {"script phase 0", words({0x7500006e}), phase(0), false, -2},
        {"script phase 7", words({0x75000070}), phase(7), true, -2},
        {"script phase 6", words({0x75000070}), phase(6), false, -2},
        {"actions, phase 3", words({0x75000079, party, 1}), phase(3), false, 3},
        {"actions below the count", words({0x75000079, party, 1}), phase(4), false, 3},
        {"actions at the count", words({0x75000079, party, 0}), phase(4), true, 4},
        {"actions, the count missing", words({0x75000079, party}), phase(4), true, 4},
        {"actions of nobody", words({0x75000079, nobody, 5}), phase(4), true, 4},
        {"actions without arguments", words({0x75000079}), phase(4), true, 4},
        {"parameter, phase 5", words({0x7500007a, monster, 0, -1, 0}), phase(5), false, 5},
        {"parameter above the limit", words({0x7500007a, monster, 0, -1, 0}), phase(4), false, 3},
        {"parameter not above", words({0x7500007a, monster, 0, 0, 0}), phase(4), true, 4},
        {"parameter below the limit", words({0x7500007a, monster, 0, 1, 1}), phase(4), false, 3},
        {"parameter not below", words({0x7500007a, monster, 0, 0, 1}), phase(4), true, 4},
        {"parameter, the limit missing", words({0x7500007a, monster, 0}), phase(4), true, 4},
        {"parameter of nobody", words({0x7500007a, nobody, 0, -1, 0}), phase(4), true, 4},
        {"parameter without arguments", words({0x7500007a}), phase(4), true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        // Starts as the opposite of what is expected, so a query that returns true without writing
        // its answer fails the case.
        bool done = !c.done;
        EXPECT_TRUE(battle->queryWait(c.cmd, done));
        EXPECT_EQ(done, c.done);
        if (c.phaseAfter != -2) {
            EXPECT_EQ(battleScriptPhase, c.phaseAfter);
        }
    }
    bool done = false;
    // An unknown code returns false, which leaves the command to others; that differs from a wait
    // that was recognised but is not over yet.
    EXPECT_FALSE(battle->queryWait(words({0x72000099}), done));
}

TEST_F(GameModeBattleTest, TheWhiteResetWaitsForOtherEventsThenWhitensAndSendsHome) {
    GameModeBattle* battle = open();
    ASSERT_NE(battle, nullptr);
    ASSERT_NE(battle->field(), nullptr);
    EventRunner* runner = manager->getEventRunner();
    struct Case {
        const char* name;
        bool scripted;
        std::size_t events;
        bool done;
    };
    // The number of events tolerated depends on the battle: a scripted one allows a single event,
    // its own, while a field battle allows none. So one event blocks the field battle but not the
    // scripted one, and two block the scripted one.
    const Case cases[] = {
        {"field battle, an event", false, 1, false},
        {"scripted, its own event", true, 1, true},
        {"scripted, another event", true, 2, false},
        {"field battle, none", false, 0, true},
    };
    const Vector4 grey{0.5f, 0.5f, 0.5f, 1.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The wait reads the script word and not the global that was set before the battle, so the
        // same battle can play both kinds here.
        battleScriptVars[kBattleWordScripted] = c.scripted ? 1 : 0;
        while (runner->eventCount() > c.events) runner->finishCurrentEvent();
        while (runner->eventCount() < c.events) {
            auto* event = vantor::newObject<Event>(EventStartParam{}, runner);
            const std::int32_t wait[] = {0x70000001, 100000, 0x7F000000};
            event->addSequence(0, wait);
            event->findSequence(0);
            ASSERT_TRUE(runner->pushEvent(event, 1));
        }
        // The stage is made grey at once, and the characters below are made transparent and moved
        // off their places. Each effect of the reset is then visible, and so is its absence while
        // the wait is still blocked.
        battle->field()->fadeTo(grey, 0.0f, 0);
        for (std::size_t i = 0; i < battle->charas().count(); ++i) {
            Chara* chara = battle->charas().at(i)->sceneChara;
            ASSERT_NE(chara, nullptr);
            chara->fadeColor({0.0f, 0.0f, 0.0f, 0.0f}, 0.0f, 0);
            chara->setPosition({5.0f, 6.0f, 7.0f, 0.0f});
        }
        bool done = !c.done;
        EXPECT_TRUE(battle->queryWait(words({0x7200001a}), done));
        EXPECT_EQ(done, c.done);
        // Done: the stage fades from its colour to white over 0.25 s.
        EXPECT_EQ(battle->field()->isFading(), c.done);
        if (c.done) {
            // Half of the 0.25 s fade: from 0.5 towards 1.0 gives 0.75. The characters, by
            // contrast, are white and back home immediately, without an update.
            battle->field()->update(0.125f);
            EXPECT_NEAR(battle->field()->color().y, 0.75f, 1e-4f);
        }
        for (std::size_t i = 0; i < battle->charas().count(); ++i) {
            const BtlChara* chara = battle->charas().at(i);
            const Vector4 colour = chara->sceneChara->color;
            const Vector4 at = chara->sceneChara->position();
            EXPECT_FLOAT_EQ(colour.w, c.done ? 1.0f : 0.0f) << i;
            EXPECT_FLOAT_EQ(colour.x, c.done ? 1.0f : 0.0f) << i;
            EXPECT_FLOAT_EQ(at.x, c.done ? chara->home.x : 5.0f) << i;
            EXPECT_FLOAT_EQ(at.z, c.done ? chara->home.z : 7.0f) << i;
        }
    }
    battleScriptVars[kBattleWordScripted] = 0;
}

TEST_F(GameModeBattleTest, TheBattlesQueries) {
    GameModeBattle* battle = open();
    ASSERT_NE(battle, nullptr);
    requester->result.result = 3;
    GAMEMODE_CREATE_DATA data;
    data.setBattle(makeEncounter(), nullptr, true, true, true);
    // A second battle, only constructed, without a result record.
    auto* bare = dynamic_cast<GameModeBattle*>(manager->createMode(data));
    ASSERT_NE(bare, nullptr);
    // An untouched result to compare with, so the case that sets nothing need not spell out the
    // default words.
    const EventQueryResult fresh;
    struct Case {
        const char* name;
        GameModeBattle* mode;
        EventCommand cmd;
        bool handled;
        std::function<void(const EventQueryResult&)> check;
    };
    // The battle's result query reads the requester's record and gives 3, and -1 when there is no
    // record. The flag query picks its character by the argument: none or 0 is the actor, 1 the
    // target. Codes the battle does not know are passed on, as with the camera's.
    const Case cases[] = {
        {"scene effects", battle, words({0x76000001}), true,
         [&](const EventQueryResult& r) { EXPECT_EQ(r.object, battle->sceneEffects()); }},
        {"result", battle, words({0x76000010}), true,
         [](const EventQueryResult& r) { EXPECT_EQ(r.words[EventQueryResult::kKindWord], 3); }},
        {"result without a record", bare, words({0x76000010}), true,
         [](const EventQueryResult& r) { EXPECT_EQ(r.words[EventQueryResult::kKindWord], -1); }},
        {"handled, nothing set", battle, words({0x76000019}), true,
         [&](const EventQueryResult& r) {
             EXPECT_EQ(r.words, fresh.words);
             EXPECT_EQ(r.object, nullptr);
         }},
        {"actor's flag", battle, words({0x7600001d}), true,
         [](const EventQueryResult& r) { EXPECT_EQ(r.value(), 1); }},
        {"actor's flag, 0", battle, words({0x7600001d, 0}), true,
         [](const EventQueryResult& r) { EXPECT_EQ(r.value(), 1); }},
        {"target's flag", battle, words({0x7600001d, 1}), true,
         [](const EventQueryResult& r) { EXPECT_EQ(r.value(), 1); }},
        {"the camera's", battle, words({0x76000003}), true,
         [&](const EventQueryResult& r) { EXPECT_EQ(r.object, battle->camera()); }},
        {"nobody's", battle, words({0x76000099}), false, [](const EventQueryResult&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventQueryResult answer;
        EXPECT_EQ(c.mode->queryValue(c.cmd, &answer), c.handled);
        c.check(answer);
    }
    // With no code to look at, the query must return false before it touches the result, which is
    // null here.
    EXPECT_FALSE(battle->queryValue(words({}), nullptr));
    vantor::deleteObject(static_cast<IGameMode*>(bare));
}

// ---- The end ------------------------------------------------------------------------------------

TEST_F(GameModeBattleTest, TheLastStateEndsTheBattleAndItsGroupIsPopped) {
    GameModeBattle* battle = open();
    ASSERT_NE(battle, nullptr);
    // The end lifts roster members at 0 or below to 1: 0 and -5 both become 1. Member 3 has 0 as
    // well but is not in the roster, so it stays at 0.
    party.members[kMember].params[0] = 0;
    party.members[2].params[0] = -5;
    party.members[3].params[0] = 0;  // not in the roster
    manager->setUpdateDuringEvents(true);
    battleEndRequested = true;
    pollWith({});
    // The passes are run by hand so that the pop stays queued and the battle can still be
    // inspected; its states only ask for the pop. The loop ends at the first request or after 10
    // passes.
    for (int i = 0; i < 10 && manager->pendingRequests(0) == 0; ++i) battle->postUpdate(kDt);
    EXPECT_EQ(battle->states().top(), battle->states().getState(kGmStateAfterBattle));
    EXPECT_EQ(manager->pendingRequests(0), 1u);
    EXPECT_EQ(requester->result.result, 0);
    for (std::size_t i = 0; i < battle->charas().count(); ++i)
        EXPECT_EQ(battle->charas().at(i)->endBattleWorkCalls, 1) << i;
    EXPECT_EQ(party.members[kMember].getParam(0), 1);
    EXPECT_EQ(party.members[2].getParam(0), 1);
    EXPECT_EQ(party.members[3].getParam(0), 0);
    EXPECT_FALSE(manager->isUpdateDuringEvents());

    // From here on the battle pointer is dead, so the remaining checks go through the manager and
    // the requester.
    manager->processRequests();
    EXPECT_FALSE(battleRuns());
    EXPECT_EQ(manager->topMode(0), requester);
    EXPECT_EQ(layout(0), "[][0]");
}

TEST_F(GameModeBattleTest, TheReleaseRunsOnlyOnceTheStartHasCompleted) {
    for (const bool started : {true, false}) {
        SCOPED_TRACE(started ? "started" : "still in the opening");
        framework.maxFrameTime = 0.5f;
        // Taken before the battle is requested. Comparing it at the end finds anything the battle
        // left on the heap, including the encounter: the start deletes it, but in the second round
        // no start happens and the battle's destruction has to free it.
        const std::int32_t blocks = heaps->defaultHeap().getBlockCount();
        GameModeBattle* battle = started ? open() : request(&requester->result);
        ASSERT_NE(battle, nullptr);
        ASSERT_EQ(battle->setUpComplete(), started);
        worldMap.calls.clear();
        EXPECT_FLOAT_EQ(framework.maxFrameTime, started ? 1.0f : 0.5f);
        EXPECT_GT(liveCharaCount(), 0u);
        // Scripted, with the set-up a scripted battle start leaves.
        battleScriptVars[kBattleWordScripted] = 1;
        requester->result.result = 3;
        scriptedBattleActive = true;
        scriptedBattleIntro = false;
        scriptedBattleShowResults = false;
        scriptedBattleUseParty = 2;
        scriptedBattleUseMonsters = 3;
        scriptedBattleStage = 5;
        battleScriptPhase = 4;
        battleEndRequested = true;
        BattleStorage& lists = activeObjectRegistry().battleStorage();
        lists.first = {1, 2};
        lists.second = {3};
        PostEffectManager* postEffects = manager->getPostEffectManager();
        postEffects->createPostEffect(0, 0, 10.0f, 0, nullptr, nullptr);
        const std::size_t effects = postEffects->list(0).size();
        ASSERT_GT(effects, 0u);
        indicator->setRequested(false);

        battle->requestPopGroup(0);
        manager->processRequests();
        ASSERT_FALSE(battleRuns());
        EXPECT_TRUE(indicator->isRequested());
        EXPECT_EQ(scriptedBattleResult, 3);
        // The world map hears of the end in both rounds, and while the battle is still registered.
        // After a completed start the globals have already been reset by then; in the opening the
        // release is skipped and the stage is still 5.
        EXPECT_EQ(worldMap.calls,
                  std::vector<std::string>{started ? "end registered released" : "end registered"});
        // Started, the globals return to their defaults, the lists and post effects are emptied
        // and the frame limit is the battle's constant. Not started, everything keeps the values
        // set above, so the limit stays 0.5.
        EXPECT_EQ(scriptedBattleActive, !started);
        EXPECT_EQ(scriptedBattleIntro, started);
        EXPECT_EQ(scriptedBattleShowResults, started);
        EXPECT_EQ(scriptedBattleUseParty, started ? 0 : 2);
        EXPECT_EQ(scriptedBattleUseMonsters, started ? 0 : 3);
        EXPECT_EQ(scriptedBattleStage, started ? -1 : 5);
        EXPECT_EQ(battleScriptPhase, started ? -1 : 4);
        EXPECT_EQ(battleEndRequested, !started);
        EXPECT_EQ(lists.first.empty(), started);
        EXPECT_EQ(lists.second.empty(), started);
        EXPECT_EQ(postEffects->list(0).size(), started ? 0u : effects);
        EXPECT_FLOAT_EQ(framework.maxFrameTime, started ? GameModeBattle::kFrameTimeLimit : 0.5f);
        // Everything the battle made is gone, the encounter too.
        EXPECT_EQ(liveCharaCount(), 0u);
        EXPECT_EQ(liveBattle(), nullptr);
        EXPECT_EQ(heaps->defaultHeap().getBlockCount(), blocks);
        // In the second round nothing has reset the globals and post effects, so the test does it
        // before the fixture's checks.
        resetBattleGlobals();
        postEffects->clearAll();
    }
}

TEST_F(GameModeBattleTest, AFieldWithPlacedEffectsGoesBeforeItsEffectManager) {
    // Battle field 1's map with its rows and one placed effect, which the white reset places.
    FMDataInfomation table;
    table.load();
    // The file must be on disk before the battle opens, because the field reads its placements
    // while it is set up.
    const std::string placements = EffectPlacementSet::filePath(101);
    ASSERT_FALSE(placements.empty());
    writeHost(placements,
              vantor::files_test::bytesOf(
                  R"(<root><effect eff_no="300" pos="1,2,3" rot="0,0,0" scale="1,1,1"/></root>)"));
    for (const bool released : {false, true}) {
        SCOPED_TRACE(released ? "the scene released first" : "at the release");
        GameModeBattle* battle = open();
        ASSERT_NE(battle, nullptr);
        ASSERT_NE(battle->field(), nullptr);
        ASSERT_NE(battle->field()->placements(), nullptr);
        bool done = false;
        EXPECT_TRUE(battle->queryWait(words({0x7200001a}), done));
        // One handle for the one effect in the file shows that the reset placed it. Such a handle
        // refers to the scene's effect manager, so the field has to be torn down while that
        // manager still exists; both rounds go through this order, one by releaseScene and one by
        // the release.
        EXPECT_EQ(battle->field()->placements()->handles().size(), 1u);
        if (released) battle->releaseScene();
        battle->requestPopGroup(0);
        manager->processRequests();
        EXPECT_FALSE(battleRuns());
        resetBattleGlobals();
    }
}

// ---- A least battle -----------------------------------------------------------------------------

TEST_F(GameModeBattleTest, ARequestedBattleRunsFromItsOpeningToItsEndAndTheRequesterReadsIt) {
    struct Case {
        const char* name;
        std::int32_t runOutcome;  // the key-log runs' outcome line, -1 none
        bool endRequested;
        bool decide;
        std::int32_t result;
    };
    const Case cases[] = {
        {"end requested", -1, true, false, 0},
        {"decide", -1, false, true, 0},
        {"the party knocked out", 2, false, false, 2},
        {"escape", 3, false, false, 3},
    };
    // The same list of states is expected for all four cases: they differ in the result, not in
    // the path. In the decide case the attack takes place in between without adding a state.
    const std::vector<std::int32_t> flow = {0, 20, 2, 17, 18, 19, 22, 23, 24, 27};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        states.clear();
        battleRunOutcome = c.runOutcome;
        GameModeBattle* battle = request(&requester->result);
        ASSERT_NE(battle, nullptr);
        EXPECT_EQ(layout(0), "[][0][1]");
        runFrame();
        // Without a forced outcome the battle is still waiting after one frame and can be
        // inspected. The other cases are checked by their flow and result instead.
        if (c.runOutcome < 0) {
            ASSERT_TRUE(battle->setUpComplete());
            EXPECT_FLOAT_EQ(framework.maxFrameTime, 1.0f);
        }
        if (c.endRequested) battleEndRequested = true;
        if (c.decide) {
            // Decide attacks and no longer ends the battle: the outcome does, once every
            // monster has fallen.
            pressKey(kDecideKey);
            for (int i = 0; i < 20; ++i) runFrame();
            releaseKey(kDecideKey);
            EXPECT_TRUE(battleRuns());
            // With every monster fallen, the outcome test finds no monster standing and gives 0,
            // the result this case expects.
            battle->charas().killAll(7);
        }
        // The frame in which the battle ends also deletes it, so the loop asks battleRuns() and
        // the checks that follow read the requester's record, which outlives the battle.
        for (int i = 0; i < 20 && battleRuns(); ++i) runFrame();
        EXPECT_FALSE(battleRuns());
        EXPECT_EQ(states, flow);
        EXPECT_EQ(layout(0), "[][0]");
        EXPECT_EQ(requester->result.result, c.result);
        EXPECT_FLOAT_EQ(framework.maxFrameTime, GameModeBattle::kFrameTimeLimit);
        EXPECT_EQ(battleScriptPhase, -1);
        EXPECT_FALSE(battleEndRequested);
        resetBattleGlobals();
    }
}

}  // namespace
}  // namespace game_mode_battle_test
