// The forced encounter over a bare field world with a scripted battle, field mode and
// neighbours: the wait for the player, the pre-battle script by base tag, the battle request with
// the encounter's words, the result table with the draw's return point, the triggers, the chest
// of the overflow box, the white fade and a row outside the table.
#include "field/state/fm_state_force_encount.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "app/framework/battle_request.h"
#include "app/modes/core/object_heap.h"
#include "data/items/item_box.h"
#include "data/items/item_data.h"
#include "event/script/event.h"
#include "event/script/event_runner.h"
#include "event/services/event_area_services.h"
#include "field/chara/fm_enemy.h"
#include "field/chara/fm_player.h"
#include "field/gimmick/fm_gimmick_test_support.h"
#include "field/state/fm_state_core.h"
#include "field/state/fm_state_encount.h"
#include "field/state/fm_state_gimmick_test_support.h"
#include "field/state/fm_state_normal.h"
#include "save/state/event_bridge_services.h"
#include "save/state/event_state.h"
#include "save/state/user_data_item.h"
#include "sound/calls/sound_calls.h"
#include "system/files/data/coded_file_test_support.h"
#include "widgets/screen/contrast.h"

namespace fm_state_force_encount_test {
namespace {

using Lines = std::vector<std::string>;
using Words = std::vector<std::int32_t>;
using fm_state_gimmick_test_support::QuietNormalLink;
using fm_state_gimmick_test_support::StartingBridges;
using fm_state_gimmick_test_support::RecordingModeLink;

constexpr float kFrame = 1.0f / 60.0f;
constexpr std::int32_t kEnd = 0x7f000000;
// Symbol id and chara tag have different values, so a call that takes one for the other shows up
// in the logs: a removal reads 5, moving again reads 400.
constexpr std::int32_t kSymbol = 5;
constexpr std::int32_t kEnemyTag = 400;
constexpr std::int32_t kGimmick = 7;
constexpr std::int32_t kRow = 12;
// Differs from kRow, so a trigger asked with the row instead of the encounter's entry word fails
// the comparison.
constexpr std::int32_t kEntryWord = 1201;
constexpr std::int32_t kKillEvent = 50;
constexpr std::int32_t kLoseEvent = 51;
constexpr std::int32_t kDrawEvent = 52;

Lines& soundLines() {
    // A function-local static, because the sound hook is a plain function and cannot reach the
    // fixture. It outlives each test, so SetUp empties it.
    static Lines lines;
    return lines;
}
void keepSound(const char* line) { soundLines().emplace_back(line); }

// The battle area: rows in `rows` have an encounter whose entry word is kEntryWord.
class Battles : public EventBattleServices {
public:
    // One encounter as the battle services hold it. The released mark tells whether the state gave
    // it back instead of leaving it to the battle.
    struct Made {
        EncounterWords words;
        bool released = false;
    };
    // The returned pointer leads into the vector, so it holds until the next successful call,
    // which may move the elements. The tests let one forced state leave before they ask for
    // another battle.
    void* createEncounter(std::int32_t row) override {
        if (row != kRow) return nullptr;
        made.push_back(Made{});
        made.back().words.entryFirst = kEntryWord;
        made.back().words.battleField = 77;  // the row's own
        return &made.back();
    }
    void releaseEncounter(void* encounter) override {
        static_cast<Made*>(encounter)->released = true;
    }
    EncounterWords encounterWords(const void* encounter) override {
        return static_cast<const Made*>(encounter)->words;
    }
    // Keeps the entry word the row set, whatever the state writes back, and takes over all the
    // other words.
    void setEncounterWords(void* encounter, const EncounterWords& words) override {
        Made& m = *static_cast<Made*>(encounter);
        const std::int32_t entry = m.words.entryFirst;
        m.words = words;
        m.words.entryFirst = entry;
    }
    std::vector<Made> made = std::vector<Made>();
};

// The encounter state's neighbours: the battle, the triggers, the clock, the grace, the scripts.
class BattleLink : public FMEncountLink {
public:
    // Logs the call and, while sceneRuns holds, starts event 900 in the runner. That event stays
    // current until a test finishes it, which is what keeps the state in its scene step.
    void callScript2(const std::string& name, std::int32_t a, std::int32_t b) override {
        calls.push_back("script " + name + " " + std::to_string(a) + " " + std::to_string(b));
        if (runner != nullptr && sceneRuns)
            runner->pushEvent(vantor::newObject<Event>(EventStartParam{900, 1, 1, 0}, runner), 0);
    }
    EventStartParam checkTrigger(Trigger trigger, std::int32_t encounterId) override {
        // Indexed by the enum's value, so the names have to stand in the order of
        // FMEncountLink::Trigger. A trigger without an entry in answers gets the default
        // parameter, whose eventIndex of -1 means that no event was chosen.
        static const char* const names[] = {"lose", "draw", "kill", "fieldEnemy"};
        calls.push_back(std::string("trigger ") + names[static_cast<int>(trigger)] + " " +
                        std::to_string(encounterId));
        EventStartParam chosen;
        const auto found = answers.find(trigger);
        if (found != answers.end()) chosen.eventIndex = found->second;
        return chosen;
    }
    void advanceClock(std::int32_t hours) override {
        calls.push_back("clock " + std::to_string(hours));
    }
    void startBattleGrace(float seconds) override {
        calls.push_back("grace " + std::to_string(static_cast<int>(seconds)));
    }
    // No battle runs here. Both pointers are kept for comparison, and afterBattle plays the
    // battle's part by writing the result code.
    void requestBattle(void* encounter, BtlReturn* result) override {
        calls.push_back("battle");
        requested = encounter;
        record = result;
    }
    std::int32_t collectLevel() override { return 4; }
    std::int32_t stage() override { return 9; }
    std::int32_t battleField() override { return field; }
    float playerFacing() override { return facing; }
    Lines of(const std::string& prefix) const {
        Lines out;
        // rfind from position 0 can match at the start of the line alone, so this is a prefix
        // test.
        for (const std::string& line : calls)
            if (line.rfind(prefix, 0) == 0) out.push_back(line);
        return out;
    }

    EventRunner* runner = nullptr;
    bool sceneRuns = true;
    std::map<Trigger, std::int32_t> answers;
    // -1 means that the map names no battle field, so the row's 77 stands.
    std::int32_t field = -1;
    float facing = 30.0f;
    void* requested = nullptr;
    BtlReturn* record = nullptr;
    Lines calls;
};

// The field world's missing calls, scripted.
class ForceLink : public FMForceEncountLink {
public:
    bool playerBodyReady() override { return bodyReady; }
    void updatePlayerCanAct() override { ++canActUpdates; }
    std::int32_t baseTagOf(std::int32_t tag) override { return tag == kEnemyTag ? baseTag : -1; }
    // 0.75 is exact in binary, so it can be compared with EXPECT_EQ, and it still reads 0.75 after
    // the log cuts the number to four characters.
    float cameraValue() override { return 0.75f; }
    void restoreFieldCamera(std::int32_t map, std::int32_t follow, float value) override {
        calls.push_back("camera " + std::to_string(map) + " " + std::to_string(follow) + " " +
                        std::to_string(value).substr(0, 4));
    }
    // Metres and degrees, as a gimmick's record gives them. Any other id, such as the -1 of a
    // script, has no record and leaves the outputs untouched.
    bool gimmickReturnPoint(std::int32_t gimmickId, Vector4& position, float& degrees) override {
        if (gimmickId != kGimmick) return false;
        position = Vector4{1.0f, 2.0f, 3.0f, 0.0f};
        degrees = 90.0f;
        return true;
    }
    void enemyMovesAgain(std::int32_t tag) override {
        calls.push_back("moves " + std::to_string(tag));
    }
    // Logs the call and leaves the enemy in the character core, so one enemy can serve all rounds
    // of the result table.
    void removeEnemy(std::int32_t id) override { calls.push_back("remove " + std::to_string(id)); }
    void appearBattleTreasure(std::int32_t map, const Vector4& at, float facing,
                              const std::vector<vantor::ItemInstance>& items) override {
        // Facing and position are cut to whole numbers, and of the position just x is logged.
        calls.push_back("chest " + std::to_string(map) + " " + std::to_string(int(at.x)) + " " +
                        std::to_string(int(facing)) + " items " + std::to_string(items.size()));
    }
    bool bodyReady = true;
    std::int32_t baseTag = 0;
    int canActUpdates = 0;
    Lines calls;
};

// Puts recording neighbours around a state stack and a character core. The links are members of
// the fixture and the setters are given their addresses, so TearDown has to uninstall them before
// the members die.
class ForceEncountTest : public fm_gimmick_test::GimmickFixture<z64test::RootFolderTest> {
protected:
    void SetUp() override {
        GimmickFixture::SetUp();
        // A fatal failure in the base SetUp returns from that function alone. Without this check
        // the lines below would run on a half-built field.
        if (HasFatalFailure()) return;
        soundLines().clear();
        setSoundCallHook(&keepSound);
        setFMStateNormalLink(&quiet);
        setFieldModeLink(&modeLink);
        setEventBridgeServices(&bridges);
        setEventBattleServices(&battles);
        setFMEncountLink(&battle);
        setFMForceEncountLink(&force);
        battle.runner = &modeLink.runner;
        resetEventProgress();
        // The item table is rebuilt for each test, with a size that takes in the item ids 10 and
        // 11 of the chest test.
        vantor::ItemData::destroy();
        vantor::ItemData::create();
        vantor::itemData().items.resize(947);
        setupItemBoxes();
        // Brings the request kind to -1, so the 0 set by a defeat can be told from no request.
        clearBattleRequestKind();
        enemy = vantor::newObject<FMEnemy>(kSymbol, kEnemyTag, kEnemyTag);
        ASSERT_NE(enemy, nullptr);
        enemy->setPosition(Vector4{50.0f, 0.0f, 60.0f, 0.0f});
        // From here on the character core owns the enemy; the fixture keeps a plain pointer and
        // does not delete it.
        characters().addEnemy(enemy);
        states->pushNormal();
    }
    void TearDown() override {
        // The states go first, while the links are still installed: a forced encounter left over
        // from a failed test sends commands in its destructor and may release its encounter.
        FMStateCore::destroy();
        states = nullptr;
        setupItemBoxes();
        vantor::ItemData::destroy();
        resetEventProgress();
        clearBattleRequestKind();
        setFMForceEncountLink(nullptr);
        setFMEncountLink(nullptr);
        setEventBattleServices(nullptr);
        setEventBridgeServices(nullptr);
        setFieldModeLink(nullptr);
        setFMStateNormalLink(nullptr);
        setSoundCallHook(nullptr);
        GimmickFixture::TearDown();
    }

    // Searches the whole stack and not just the top, because an event started by a trigger puts
    // its own state above. Null means that the forced encounter has left, which tests can learn
    // this way without touching an old pointer.
    FMStateGimmickForceEncount* forced() const {
        for (std::size_t d = 0; d < states->depth(); ++d)
            if (auto* s = dynamic_cast<FMStateGimmickForceEncount*>(states->at(d))) return s;
        return nullptr;
    }
    void frame() {
        states->input(kFrame);
        states->update(kFrame);
        states->draw();
    }
    // The request, then frames through the scene and the battle step's frame (a step is entered
    // in the frame after the one that changed to it); null when the state has gone.
    FMStateGimmickForceEncount* toBattle(std::int32_t gimmick = kGimmick, std::int32_t row = kRow) {
        states->requestGimmickForceEncount(gimmick, kEnemyTag, kSymbol, row, 0);
        FMStateGimmickForceEncount* state = forced();
        if (state == nullptr) return nullptr;
        // With nothing held back this takes three frames: the stop, the scene entered, the scene
        // found over. Finishing the current event after each frame plays the scene's end. The
        // limit of 8 ends the loop if a step sticks. Reading state is allowed here, since no step
        // before kBattle finishes it.
        for (int n = 0; n < 8 && state->step() < FMStateGimmickForceEncount::kBattle; ++n) {
            frame();
            if (modeLink.runner.currentEvent() != nullptr) modeLink.runner.finishCurrentEvent();
        }
        // Enters the battle step. For a row outside the table the state finishes in this same
        // frame, hence the fresh lookup below instead of returning the old pointer.
        frame();
        return forced();
    }
    // The battle writes the code; the field then runs until the state has left.
    void afterBattle(FMStateGimmickForceEncount& state, std::int32_t code) {
        // Written before the next frame, because that one enters step 3 and reads the code. The
        // reference must not be used once the frames run, since they end the state.
        state.battleResult().result = code;
        for (int n = 0; n < 10 && forced() != nullptr; ++n) {
            // An event state started by a trigger lies above the forced encounter, so it is popped
            // as if its event were over.
            if (states->getCurrentStateType() == FMStateCore::kTypeEvent) states->popTop();
            frame();
        }
        EXPECT_EQ(forced(), nullptr);
    }

    QuietNormalLink quiet;
    RecordingModeLink modeLink;
    StartingBridges bridges;
    Battles battles;
    BattleLink battle;
    ForceLink force;
    FMEnemy* enemy = nullptr;  // the character core's
};

TEST(ForceEncountSceneTest, TheSceneFunctionFollowsTheBaseTag) {
    struct Case {
        std::int32_t tag;
        const char* function;
    };
    // Holds both ends of the range 57 to 61 with the neighbours 56 and 62, the single tags with
    // 130 just past them, and the -1 that stands for a missing enemy.
    const Case cases[] = {
        {57, "forceEncountSkySlug"},
        {59, "forceEncountSkySlug"},
        {61, "forceEncountSkySlug"},
        {56, "forceEncount"},
        {62, "forceEncount"},
        {92, "forceEncountRuler"},
        {125, "forceEncountDragon"},
        {126, "forceEncountDragon"},
        {127, "forceEncountBossElemental"},
        {128, "forceEncountBossElemental"},
        {129, "forceEncountTheDevilKing"},
        {130, "forceEncount"},
        {-1, "forceEncount"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(FMStateGimmickForceEncount::sceneFunctionOf(c.tag), c.function) << c.tag;
}

TEST_F(ForceEncountTest, TheStateWaitsForThePlayerThenPlaysTheSceneAndHandsTheEncounterOver) {
    force.baseTag = 125;
    battle.field = 33;
    states->requestGimmickForceEncount(kGimmick, kEnemyTag, kSymbol, kRow, 1);
    FMStateGimmickForceEncount* state = forced();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(states->getCurrentStateType(), FMStateCore::kTypeGimmickForceEncount);
    // begin has already run inside the request, so the enemy's place, the camera value and the
    // stopped voice are there before the first frame.
    EXPECT_EQ(state->enemyPosition().x, 50.0f);
    EXPECT_EQ(state->enemyPosition().z, 60.0f);
    EXPECT_EQ(state->savedCameraValue(), 0.75f);
    EXPECT_EQ(soundLines(), (Lines{"stopVoice 1"}));

    // The player's body and its commands: both are waited for.
    modeLink.waitHeld = true;
    force.bodyReady = false;
    frame();
    const std::int32_t player = getPlayerCharaId();
    ASSERT_GE(modeLink.executed.size(), 2u);
    EXPECT_EQ(modeLink.executed[0], (Words{0x71000007, player, kEnd}));
    // 47 and 30 stand where enterStop passes kMotionFWait and kStopBlendFrames.
    EXPECT_EQ(modeLink.executed[1], (Words{0x73000005, player, 47, 0, 30, kEnd}));
    // The wait is asked although the body is not ready, because updateStop does not make one
    // depend on the other.
    EXPECT_EQ(modeLink.asked.back(), (Words{0x70000003, player}));
    modeLink.waitDone = true;
    frame();
    EXPECT_EQ(state->step(), FMStateGimmickForceEncount::kStop) << "the body is not ready";
    force.bodyReady = true;
    modeLink.waitDone = false;
    frame();
    EXPECT_EQ(state->step(), FMStateGimmickForceEncount::kStop) << "the chara-wait holds";
    EXPECT_GE(force.canActUpdates, 3);
    modeLink.waitDone = true;
    frame();
    ASSERT_EQ(state->step(), FMStateGimmickForceEncount::kScene);
    // changeStep alters the step number at once, but the entry function runs in the next frame, so
    // the script has not been called yet.
    EXPECT_TRUE(battle.of("script").empty());
    frame();  // the scene's step entered
    EXPECT_TRUE(states->eventHandledByState);
    EXPECT_EQ(battle.of("script"), (Lines{"script forceEncountDragon " + std::to_string(player) +
                                          " " + std::to_string(kEnemyTag)}));
    frame();
    EXPECT_EQ(state->step(), FMStateGimmickForceEncount::kScene) << "the scene's event runs";
    modeLink.runner.finishCurrentEvent();
    frame();
    ASSERT_EQ(state->step(), FMStateGimmickForceEncount::kBattle);
    EXPECT_TRUE(battle.of("battle").empty());
    frame();  // the battle's step entered
    ASSERT_EQ(battles.made.size(), 1u);
    EXPECT_EQ(battle.requested, &battles.made[0]);
    // The battle is given the state's own record, not a copy, so a code written there is what
    // enterAfter reads.
    EXPECT_EQ(battle.record, &state->battleResult());
    const EventBattleServices::EncounterWords& words = battles.made[0].words;
    // Comes from the last argument of the request; the 4 and the 9 below are what BattleLink
    // returns.
    EXPECT_EQ(words.firstStrike, 1);
    EXPECT_EQ(words.gatherLevel, 4);
    EXPECT_EQ(words.stage, 9);
    EXPECT_EQ(words.battleField, 33) << "the map's battle field";
    EXPECT_TRUE(state->battleRequested());
}

TEST_F(ForceEncountTest, AMissingEnemyPlaysNoSceneAndAMapWithoutBattleFieldKeepsTheRows) {
    // Removed before the request, so both lookups fail: the one by symbol id in begin, which
    // leaves the position at the origin, and the one by tag in enterScene, which skips the script.
    // The battle is requested all the same.
    characters().removeEnemySymbol(kSymbol, 2);
    FMStateGimmickForceEncount* state = toBattle();
    ASSERT_NE(state, nullptr);
    EXPECT_TRUE(battle.of("script").empty());
    EXPECT_EQ(state->enemyPosition().x, 0.0f) << "not found in begin";
    ASSERT_EQ(battles.made.size(), 1u);
    EXPECT_EQ(battles.made[0].words.battleField, 77);
}

TEST_F(ForceEncountTest, TheResultDecidesEnemyPlayerClockAndTheTriggers) {
    struct Case {
        std::int32_t code;
        Lines force;   // enemy calls (after the camera)
        Lines battle;  // grace, clock and triggers, in order
        std::int32_t requestKind;
    };
    const std::string entry = std::to_string(kEntryWord);
    const std::string tag = std::to_string(kEnemyTag);
    // 0, 2 and 3 are victory, defeat and draw. 1 and 7 both take the default branch: the enemy
    // goes and the victory triggers are asked, but without grace or clock. No chest line is
    // expected, since the overflow box is empty.
    const Case cases[] = {
        {0,
         {"remove 5"},
         {"grace 3", "clock 1", "trigger kill " + entry, "trigger fieldEnemy " + entry},
         -1},
        {1, {"remove 5"}, {"trigger kill " + entry, "trigger fieldEnemy " + entry}, -1},
        {2, {"moves " + tag}, {"trigger lose " + entry}, 0},
        {3, {"moves " + tag}, {"grace 3", "clock 1", "trigger draw " + entry}, -1},
        {7, {"remove 5"}, {"trigger kill " + entry, "trigger fieldEnemy " + entry}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        force.calls.clear();
        battle.calls.clear();
        clearBattleRequestKind();
        FMStateGimmickForceEncount* state = toBattle();
        ASSERT_NE(state, nullptr);
        // Drops the script and battle lines logged on the way, so what remains comes from the
        // result.
        battle.calls.clear();
        afterBattle(*state, c.code);
        ASSERT_GE(force.calls.size(), 1u);
        // The camera line is first because enterAfter restores the camera before it applies the
        // result.
        EXPECT_EQ(force.calls[0], "camera " + std::to_string(fm_gimmick_test::kMap) + " " +
                                      std::to_string(getPlayerCharaId()) + " 0.75");
        EXPECT_EQ(Lines(force.calls.begin() + 1, force.calls.end()), c.force);
        EXPECT_EQ(battle.calls, c.battle);
        EXPECT_EQ(getBattleRequestKind(), c.requestKind);
        // The state has gone by now, so its destructor has already decided whether to release the
        // encounter.
        EXPECT_FALSE(battles.made.back().released) << "the battle took it with the request";
        EXPECT_EQ(world->contrast()->mode(), CONTRAST_MODE_WHITE_IN);
    }
}

TEST_F(ForceEncountTest, AKillEventRunsAboveAndTheFieldEnemyTriggerIsNotAsked) {
    battle.answers[FMEncountLink::Trigger::kEnemyKill] = kKillEvent;
    // Set although this battle is won: if a victory asked for the lose trigger, kLoseEvent would
    // turn up in bridges.started.
    battle.answers[FMEncountLink::Trigger::kBattleLose] = kLoseEvent;
    FMStateGimmickForceEncount* state = toBattle();
    ASSERT_NE(state, nullptr);
    battle.calls.clear();
    afterBattle(*state, BtlReturn::kVictory);
    EXPECT_EQ(bridges.started, (std::vector<std::int32_t>{kKillEvent}));
    EXPECT_TRUE(battle.of("trigger fieldEnemy").empty());

    // The same check for the defeat: kill and draw events are on offer too, yet the lose event
    // alone may be added. bridges.started keeps the first battle's entry.
    battle.answers[FMEncountLink::Trigger::kBattleDraw] = kDrawEvent;
    state = toBattle();
    ASSERT_NE(state, nullptr);
    afterBattle(*state, BtlReturn::kDefeat);
    EXPECT_EQ(bridges.started, (std::vector<std::int32_t>{kKillEvent, kLoseEvent}));
}

TEST_F(ForceEncountTest, ADrawPutsTheEnemyBackAndThePlayerAtTheGimmicksReturnPoint) {
    FMStateGimmickForceEncount* state = toBattle();
    ASSERT_NE(state, nullptr);
    enemy->setPosition(Vector4{5.0f, 0.0f, 5.0f, 0.0f});  // where the battle left it
    player->setPosition(Vector4{8.0f, 0.0f, 8.0f, 0.0f});
    afterBattle(*state, BtlReturn::kDraw);
    // The place recorded in begin, not the 5 and 5 set above.
    EXPECT_EQ(enemy->getPosition().x, 50.0f);
    EXPECT_EQ(enemy->getPosition().z, 60.0f);
    EXPECT_FLOAT_EQ(player->getPosition().x, 100.0f);
    EXPECT_FLOAT_EQ(player->getPosition().y, 200.0f);
    EXPECT_FLOAT_EQ(player->getPosition().z, 300.0f);
    // The link's 90 degrees in radians, with a tolerance for rounding in the conversion.
    EXPECT_NEAR(player->yaw(), std::numbers::pi_v<float> / 2.0f, 1e-5f);

    // Forced by a script: no gimmick, the player stays where the battle left it.
    state = toBattle(-1);
    ASSERT_NE(state, nullptr);
    player->setPosition(Vector4{8.0f, 0.0f, 8.0f, 0.0f});
    afterBattle(*state, BtlReturn::kDraw);
    EXPECT_FLOAT_EQ(player->getPosition().x, 8.0f);
    EXPECT_FLOAT_EQ(player->getPosition().z, 8.0f);
}

TEST_F(ForceEncountTest, TheOverflowBoxBecomesAChestAtTheEnemysPlaceFacingAwayOrNone) {
    FMStateGimmickForceEncount* state = toBattle();
    ASSERT_NE(state, nullptr);
    afterBattle(*state, BtlReturn::kVictory);
    // rfind gives 0 for a line that begins with chest, so any other result passes. The last call
    // in this round is the enemy's removal.
    EXPECT_TRUE(force.calls.back().rfind("chest", 0) != 0) << "an empty box makes no chest";

    struct Case {
        float facing;
        std::int32_t chest;
    };
    // Half a turn from the player's facing: 30 - 180 = -150, 0 + 180 = 180, -90 + 180 = 90. Zero
    // goes with the negative side, so 180 is expected and not -180.
    const Case cases[] = {{30.0f, -150}, {0.0f, 180}, {-90.0f, 90}};
    for (const Case& c : cases) {
        battle.facing = c.facing;
        vantor::ItemBoxGhost& overflow = vantor::itemBoxGhost();
        // Filled anew in each round, because the chest of the round before emptied the box.
        overflow.slots()[0].setItem(10);
        overflow.slots()[1].setItem(11);
        state = toBattle();
        ASSERT_NE(state, nullptr);
        afterBattle(*state, BtlReturn::kVictory);
        // 50 is the x the enemy had in begin; the 2 counts the two slots filled above.
        EXPECT_EQ(force.calls.back(), "chest " + std::to_string(fm_gimmick_test::kMap) + " 50 " +
                                          std::to_string(c.chest) + " items 2")
            << c.facing;
        EXPECT_EQ(overflow.usedCount(), 0);
    }
}

TEST_F(ForceEncountTest, TheWhiteFadeTakesHalfASecond) {
    FMStateGimmickForceEncount* state = toBattle();
    ASSERT_NE(state, nullptr);
    // A defeat is a short way out: the state finishes in step 3 without the victory step, and the
    // overlay can then be measured alone.
    state->battleResult().result = BtlReturn::kDefeat;
    frame();  // step 3 entered: the fade starts
    ASSERT_EQ(world->contrast()->mode(), CONTRAST_MODE_WHITE_IN);
    // The state has finished; the overlay runs on by itself.
    Contrast& overlay = *world->contrast();
    // 27 frames are 27 / 60 = 0.45 s, nine tenths of the fade, so the rate has to be high but not
    // complete. Six more make 33 / 60 = 0.55 s, past the 0.5 s, where it has to be exactly 1.
    for (int n = 0; n < 27; ++n) overlay.update(kFrame);
    EXPECT_GT(overlay.rate(), 0.8f) << "0.45 s";
    EXPECT_LT(overlay.rate(), 1.0f) << "0.45 s";
    for (int n = 0; n < 6; ++n) overlay.update(kFrame);
    EXPECT_EQ(overlay.rate(), 1.0f) << "0.55 s";
}

TEST_F(ForceEncountTest, ARowOutsideTheTableRequestsNoBattleAndEndsInTheBattleStep) {
    // createEncounter gives null for 9999, the state finishes in the last frame of toBattle, and
    // the lookup there finds nothing.
    EXPECT_EQ(toBattle(kGimmick, 9999), nullptr) << "finished in step 2";
    EXPECT_TRUE(battles.made.empty());
    EXPECT_TRUE(battle.of("battle").empty());
    // enterAfter would have logged a camera line, so the empty list shows that step 3 was not
    // entered.
    EXPECT_TRUE(force.calls.empty()) << "nothing put back";
}

}  // namespace
}  // namespace fm_state_force_encount_test
